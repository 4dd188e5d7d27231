#pragma once
// What tests of writes whose answer never came do on the screens of the whole shell: the publish tab
// and its note, the comment bar's note, the share sheet of sendToQuiv in a window of its own, and
// what the service settles of a new record or a deletion.
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseArticleViewItem.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareViewController.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/ShellJourney.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

class LostWriteScreens : public ShellJourney
{
protected:
    static constexpr qint64 kArticle = 3016;

    int requests(const QString &rel) const { return m_server->requestCount(ReloadPlace::pathOf(rel)); }
    qint64 me() const { return DevWorld::kMe; }

    // The publish tab with the form of `link`, once prepared.
    QVReleaseArticleViewController *publishForm(const QString &link) { return publishTab(link); }
    // The first magazine and a column chosen, then ✓ (which must be offered).
    static void publishIntoFirstMagazine(QVReleaseArticleViewController *publish)
    {
        tap(find<QVReleaseArticleCell>(publish, "magazineRow_0"));
        tap(find<QVReleaseArticleViewItem>(publish, "categoryItem_8"));
        QVERIFY(publish->doneButton()->isEnabled());
        tap(publish->doneButton());
    }
    // ✓ into the first magazine with the add cut before the service (the `sent`th add it hears): the
    // tab then says the outcome is unknown.
    void dropPublish(QVReleaseArticleViewController *publish, int sent = 1)
    {
        m_server->failFirst(ReloadPlace::pathOf("article.add"), 1, TestReply::closeUnanswered());
        publishIntoFirstMagazine(publish);
        sentTimes("article.add", sent);
        QTRY_VERIFY(publishWaits(publish));
    }
    // The comment bar of an article or a comment list, opened from its closed bar unless it is open.
    static void openBar(UIViewController *screen)
    {
        if (!UI::isVisibleInTree(find(screen, "commentBarView_")))
            tap(find<UIButton>(screen, "btnComment_"));
        QTRY_VERIFY(UI::isVisibleInTree(find(screen, "commentBarView_")));
    }
    // The publish tab says the outcome of its link's add is unknown and does not offer ✓.
    static bool publishWaits(QVReleaseArticleViewController *publish)
    {
        auto *hud = publish->view()->findChild<QWidget *>("outcomeNote");
        if (!hud || !hud->isVisible() || BXOutcomeNote::said(publish->view()) != QStringLiteral("发布结果未知，请转到荟页查看"))
            return false;
        // Seen: nothing drawn over it (a form built after it).
        QWidget *parent = hud->parentWidget();
        const QObjectList siblings = parent->children();
        for (qsizetype i = siblings.indexOf(hud) + 1; i < siblings.size(); ++i)
            if (auto *w = qobject_cast<QWidget *>(siblings.at(i)); w && w->isVisible() && w->geometry().contains(hud->geometry().center()))
                return false;
        return publish->addUnknown() && !publish->doneButton()->isEnabled();
    }
    void lookAtMyArticles()
    {
        BXMyHuiYeViewController *mine = myMagazines();
        tap(find<UIButton>(mine, "mywenzhang_btn_"));
    }
    int articlesWithLink(const QString &link)
    {
        return m_world->count("SELECT count(*) FROM articles WHERE link = ? AND deleted = 0", {link});
    }
    // Waits until the service has had write `rel` `n` times in all and its answer (or the lack of one) is in.
    void sentTimes(const QString &rel, int n)
    {
        QTRY_VERIFY(requests(rel) == n && ReloadPlace::inFlight(ReloadPlace::pathOf(rel)) == 0);
    }
    // The choice a form's note offers (to send again at the user's word), when it offers one.
    static UIButton *sendAgainChoice(UIViewController *screen)
    {
        auto *choice = screen->view()->findChild<UIButton *>(QStringLiteral("outcomeChoice"));
        return choice && UI::isVisibleInTree(choice) ? choice : nullptr;
    }
    // 意见反馈 from the me tab, signed in or a guest.
    BXFeedBackViewController *feedbackForm()
    {
        if (BXCDataHelper::sharedInstance()->account() && BXCDataHelper::sharedInstance()->account()->active()) {
            tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
        } else {
            selectTab(4);
            tap(find<UIButton>(top(4), "fack_btn_"));
        }
        return shown<BXFeedBackViewController>(4);
    }
    static QString barNote(UIViewController *screen)
    {
        auto *label = find<UILabel>(screen, "commentNote_");
        return label && UI::isVisibleInTree(label) ? label->text() : QString();
    }

    // The share sheet of sendToQuiv on `link`, in a window of its own, once its form is in.
    struct Sheet {
        UIWindow window;
        QPointer<QVShareViewController> vc;
        bool closed = false;
        explicit Sheet(const QString &link)
        {
            vc = new QVShareViewController({QVShareItem::url(link)});
            QObject::connect(vc, &QVShareViewController::closed, vc, [this](bool) { closed = true; });
            window.setRootViewController(vc);
            window.makeKeyAndVisible();
            [&] { QTRY_VERIFY(vc->mainScrollView() && vc->addPrepare()); }();
            settle();
        }
        // Magazine row `row`, and the first column (once).
        void choose(int row, bool column = true)
        {
            auto *table = vc->view()->findChild<UITableView *>(QStringLiteral("_bottomTableView"));
            QVERIFY(table);
            UITableViewCell *cell = table->cellForRowAtIndexPath(IndexPath{0, row});
            QVERIFY(cell);
            tap(cell);
            if (column)
                tap(vc->view()->findChild<QWidget *>(QStringLiteral("categoryItem_%1").arg(vc->addPrepare()->category_list.value(0)->base_id.toInt())));
        }
        void close()
        {
            tap(vc->closeButton());
            [&] { QTRY_VERIFY(closed); }();
        }
    };

    // What the service last settled of a new record or a deletion of `rel`: made (or gone) (1), not
    // made (or kept) (0), or nothing yet (-1), and what the user had sent.
    struct Settled {
        int made = -1;
        QVariantMap key;
    };
    std::shared_ptr<Settled> watchSettles(const QString &rel)
    {
        auto last = std::make_shared<Settled>();
        m_watch = std::make_unique<QObject>();
        BXUnknownWrites::observe(m_watch.get(), [last, rel](const BXChange &record, bool known) {
            if (known && (record.info.value("created").toBool() || record.info.value("deleted").toBool())
                && record.info.value("rel").toString() == rel) {
                last->made = record.info.value("made").toBool() ? 1 : 0;
                last->key = record.info.value("key").toMap();
            }
        });
        return last;
    }
    std::unique_ptr<QObject> m_watch;

    // This program run again as a Quiv of its own on this home, with `extra` in its environment,
    // until it says `sent` on its standard output (it goes on running).
    void startChild(QProcess &child, const QProcessEnvironment &extra, const char *sent)
    {
        QProcessEnvironment env = m_home->childEnvironment();
        for (const QString &name : extra.keys())
            env.insert(name, extra.value(name));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(QuivTest::kWaitMs));
        QString out;
        QVERIFY2(waitUntil([&] {
                     out += QString::fromUtf8(child.readAllStandardOutput());
                     return out.contains(QLatin1String(sent)) || child.state() != QProcess::Running;
                 }) && out.contains(QLatin1String(sent)),
                 qPrintable(out));
    }

    // Data rows of each write at both sizes (columns "screen" and "write").
    static void writesAtBothSizes(std::initializer_list<const char *> writes)
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("write");
        for (const char *write : writes)
            for (const auto &[name, size] : QList<QPair<QString, QSize>>{{"375x667", QSize(375, 667)}, {"320x480", QSize(320, 480)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(write), name)))
                    << size << QString::fromLatin1(write);
    }
};
