// Pastes into the text boxes of the whole shell, on an X server of the test's own. With nothing on
// the clipboard (no program has owned it since the display started) a paste by the keys, the
// menu, a middle click or a drop leaves what was typed, and Quiv runs on. What a paste, a drop or
// a middle click brings into a bounded box is cut at the bound, never inside a surrogate pair, as
// is an emoji typed at the bound; what a bounded box takes, its form can send.
#include "Platform/Foundation/OutboxStore.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Shared/QVInputBound.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"
#include "tests/journeys/OwnDisplay.h"
#include "tests/journeys/ReloadPlace.h"
#include "tests/journeys/SaidMessages.h"
#include "tests/journeys/ShellJourney.h"
#include "tests/support/ClientAnswers.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace {
// A text box of a screen, the most a paste fills it to, and whether what is typed is held to that
// too (a text view without a bound of its own takes any length typed).
struct Box {
    QPointer<QWidget> widget;
    int bound = UIText::kMaxLength;
    bool typedToo = true;
};

QString textOf(QWidget *w)
{
    if (auto *field = qobject_cast<QLineEdit *>(w))
        return field->text();
    if (auto *view = qobject_cast<QPlainTextEdit *>(w))
        return view->toPlainText();
    return QString();
}

void clearBox(QWidget *w)
{
    if (auto *field = qobject_cast<QLineEdit *>(w))
        field->clear();
    else if (auto *view = qobject_cast<QPlainTextEdit *>(w))
        view->clear();
}

// Typed: as the keyboard's input method commits it (a password field takes no input method).
void type(QWidget *w, const QString &text)
{
    if (auto *field = qobject_cast<QLineEdit *>(w); field && field->echoMode() != QLineEdit::Normal) {
        field->insert(text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

// Where a box takes the pointer: a text view's viewport.
QWidget *pointerTarget(QWidget *w)
{
    if (auto *view = qobject_cast<QPlainTextEdit *>(w))
        return view->viewport();
    return w;
}

bool nothingOn(QClipboard::Mode mode)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
    QClipboard *c = QGuiApplication::clipboard();
    const bool owned = mode == QClipboard::Selection ? c->ownsSelection() : c->ownsClipboard();
    return !owned && (!data || data->formats().isEmpty());
}

// One way of pasting into `w` what the clipboard (or, for a middle click, the X selection) holds;
// a drop brings `dropped`.
void pasteBy(const QString &way, QWidget *w, const QMimeData *dropped)
{
    // Where the caret is (at the end of what was typed): a click or a drop there leaves it there.
    QWidget *at = pointerTarget(w);
    const QPoint caret = at->mapFrom(w, w->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().toPoint());
    if (way == "Ctrl+V") {
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "Shift+Insert") {
        QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == "middle click") {
        QTest::mouseClick(at, Qt::MiddleButton, {}, caret);
    } else if (way == "menu") {
        QContextMenuEvent open(QContextMenuEvent::Mouse, caret, at->mapToGlobal(caret));
        QApplication::sendEvent(at, &open);
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste")
                || a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                paste = a;
        QVERIFY2(paste, "no paste in the menu");
        paste->trigger();
        if (menu)
            menu->close();
    } else if (way == "drop") {
        // As a drag from another program ends: it enters, moves, and drops.
        QDragEnterEvent enter(caret, Qt::CopyAction, dropped, Qt::LeftButton, {});
        QApplication::sendEvent(at, &enter);
        QDragMoveEvent move(caret, Qt::CopyAction, dropped, Qt::LeftButton, {});
        QApplication::sendEvent(at, &move);
        QDropEvent drop(QPointF(caret), Qt::CopyAction, dropped, Qt::LeftButton, {});
        QApplication::sendEvent(at, &drop);
    }
    QCoreApplication::processEvents();
}
}

class TestPaste : public QObject, public ShellJourney
{
    Q_OBJECT

    static constexpr qint64 kArticle = 3016;

    static bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // The text boxes of `screen`, opened as a user opens it, each with the most a paste fills it to.
    QList<Box> openScreen(const QString &screen)
    {
        QList<Box> boxes;
        // The comment bars show as their box takes the caret, which only an active window gives.
        UIWindow *window = AppDelegate::shared()->window();
        window->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(window, QuivTest::kWaitMs)); }();
        // No box of an earlier run of the shell in this process has the caret.
        window->setFocus();
        if (screen == "comments") {
            homeScreen();
            BXWenZhangCommentViewController *comments = openComments(0, kArticle);
            tap(find<UIButton>(comments, "btnComment_"));
            boxes << Box{find<UITextView>(comments, "textViewComment_"), QVInputBound::kText};
        } else if (screen == "article's comment bar") {
            homeScreen();
            BXWenZhangInfoViewController *article = pushArticle(0, kArticle);
            tap(find<UIButton>(article, "btnComment_"));
            boxes << Box{find<UITextView>(article, "textViewComment_"), QVInputBound::kText};
        } else if (screen == "feedback") {
            BXMineMainViewController *me = signedInMeTab();
            me->BXpushViewController(new BXFeedBackViewController());
            auto *feedback = shown<BXFeedBackViewController>(4);
            boxes << Box{find(feedback, "contentTextView_"), UIText::kMaxLength, false}
                  << Box{find(feedback, "mobileTextField_"), QVInputBound::kTitle};
        } else if (screen == "profile") {
            signedInMeTab()->onClickEditInfo();
            auto *profile = shown<BXEditInformationViewController>(4);
            [&] { QTRY_VERIFY(!find<QLineEdit>(profile, "nickNameTextField_")->text().isEmpty()); }();
            boxes << Box{find(profile, "nickNameTextField_"), 14}
                  << Box{find(profile, "descriptionTextView_"), UIText::kMaxLength, false};
        } else if (screen == "publish") {
            QVReleaseArticleViewController *publish = publishTab(QStringLiteral("https://blog.example.com/a-paste"));
            boxes << Box{find(publish, "_titleField"), QVInputBound::kTitle}
                  << Box{find(publish, "_recommendTextView"), QVInputBound::kText};
        } else if (screen == "create magazine") {
            QVReleaseArticleViewController *publish = publishTab(QStringLiteral("https://blog.example.com/a-paste"));
            tap(find<UIButton>(publish, "_newQuivBtn"));
            auto *create = shown<BXCreateHuiYeViewController>(2);
            boxes << Box{create->Textfield_title_(), QVInputBound::kTitle};
        } else if (screen == "magazine editor") {
            BXMyHuiYeViewController *mine = myMagazines();
            const BXModelAryPtr own = PullingTable(mine->tableView()).getDataAryInSectionTag(QStringLiteral("1"));
            [&] { QVERIFY(own && own->count() > 0); }();
            if (!own || own->count() == 0)
                return boxes;
            BXMagazineCoverViewController *magazine =
                pushMagazine(3, own->at(0)->fieldNumber(QStringLiteral("base_id")).longLongValue());
            tap(find<UIButton>(magazine, "actionBtn"));
            auto *editor = shown<BXFoundMainViewController>(3);
            [&] { QTRY_VERIFY(editor->bxMagazineCreate()); }();
            settle();
            boxes << Box{editor->titleTextField_(), QVInputBound::kTitle}
                  << Box{find(editor, "descriptionTextView_"), QVInputBound::kText};
        } else if (screen == "sign-in") {
            selectTab(4);
            auto *me = qobject_cast<BXMineMainViewController *>(top(4));
            [&] { QTRY_VERIFY(find(me, "Header_login_btn_") && UI::isVisibleInTree(find(me, "Header_login_btn_"))); }();
            tap(find<UIButton>(me, "Header_login_btn_"));
            auto *login = shown<QVLoginViewController>(4);
            boxes << Box{find(login, "accountTextField_")} << Box{find(login, "passwordTextField_")};
        }
        // The publish tab reads a copied link: the clipboard is left as a fresh display has it.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        for (const Box &b : std::as_const(boxes))
            [&] { QTRY_VERIFY2(b.widget && UI::isVisibleInTree(b.widget), qPrintable(screen)); }();
        return boxes;
    }

    void screens(bool boundedOnly)
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("comments, 375x667") << QSize(375, 667) << "comments" << true;
        // The article's bar is the comments screen's bar (the same box and bound).
        if (!boundedOnly)
            QTest::newRow("article's comment bar, 320x480") << QSize(320, 480) << "article's comment bar" << true;
        QTest::newRow("feedback, 320x480") << QSize(320, 480) << "feedback" << true;
        QTest::newRow("profile, 375x667") << QSize(375, 667) << "profile" << true;
        QTest::newRow("publish, 375x667") << QSize(375, 667) << "publish" << true;
        QTest::newRow("create magazine, 320x480") << QSize(320, 480) << "create magazine" << true;
        QTest::newRow("magazine editor, 375x667") << QSize(375, 667) << "magazine editor" << true;
        if (!boundedOnly)
            QTest::newRow("sign-in, 320x480") << QSize(320, 480) << "sign-in" << false;
    }

private Q_SLOTS:
    void init() { startTest(); }
    void cleanup() { endTest(); }

    // Nothing on the clipboard, nor in the X selection: every way of pasting into every box of
    // the screen leaves what was typed there.
    void aPasteOfNothingKeepsWhatWasTyped_data() { screens(false); }
    void aPasteOfNothingKeepsWhatWasTyped()
    {
        QFETCH(QString, which);
        QFETCH(bool, signedIn);
        if (!onX())
            QSKIP("Xvfb is not installed (scripts/setup installs it): the X clipboard is not there to be empty");
        launch(true, signedIn);
        const QList<Box> boxes = openScreen(which);
        QVERIFY(!boxes.isEmpty());
        QTRY_VERIFY(nothingOn(QClipboard::Clipboard));
        QVERIFY(nothingOn(QClipboard::Selection));
        const QMimeData noFormats;
        for (const Box &box : boxes) {
            QWidget *w = box.widget;
            clearBox(w);
            type(w, QStringLiteral("已经写的"));
            for (const QString way : {"Ctrl+V", "Shift+Insert", "middle click", "menu", "drop"}) {
                pasteBy(way, w, &noFormats);
                QVERIFY2(box.widget, qPrintable(way));
                QCOMPARE(textOf(w), QStringLiteral("已经写的"));
            }
        }
    }

    // A paste, a drop or a middle click into a box two units short of its bound, of a text with an
    // emoji across the bound: the box holds what was there and what fits before the emoji, wherever
    // the caret is. An emoji typed one unit short of the bound does not go in either.
    void aPasteIsCutAtTheBound_data() { screens(true); }
    void aPasteIsCutAtTheBound()
    {
        QFETCH(QString, which);
        QFETCH(bool, signedIn);
        launch(true, signedIn);
        const QList<Box> boxes = openScreen(which);
        QVERIFY(!boxes.isEmpty());
        const QString emoji = QStringLiteral("😀");
        const QString pasted = QStringLiteral("字") + emoji + QStringLiteral("尾");
        QMimeData dropped;
        dropped.setText(pasted);
        QStringList ways{"Ctrl+V", "menu", "drop"};
        if (QGuiApplication::clipboard()->supportsSelection())
            ways << "middle click";
        for (const Box &box : boxes) {
            QWidget *w = box.widget;
            // One character over and over: where the caret is does not change what the box holds.
            const QString kept = QString(box.bound - 1, QChar(u'字'));
            auto holds = [&](const QString &how) {
                const QString now = textOf(w);
                return std::pair(now == kept, QStringLiteral("%1, %2: %3 units, ending in %4")
                                                  .arg(w->objectName(), how)
                                                  .arg(now.size())
                                                  .arg(QString::fromLatin1(now.right(3).toUtf8().toHex(' '))));
            };
            for (const QString &way : std::as_const(ways)) {
                clearBox(w);
                type(w, kept.left(box.bound - 2));
                QCOMPARE(textOf(w).size(), box.bound - 2);
                QGuiApplication::clipboard()->setText(pasted, way == "middle click" ? QClipboard::Selection : QClipboard::Clipboard);
                pasteBy(way, w, &dropped);
                QVERIFY2(box.widget, qPrintable(way));
                const auto [same, said] = holds(way);
                QVERIFY2(same, qPrintable(said));
            }
            if (!box.typedToo)
                continue;
            clearBox(w);
            type(w, kept);
            type(w, emoji);
            const auto [same, said] = holds(QStringLiteral("typed"));
            QVERIFY2(same, qPrintable(said));
        }
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
    }

    // 意见反馈's contact field filled by one paste of far more than a write can be kept with (an emoji
    // across the field's bound): 提交 sends the feedback once, with the field's text up to the bound
    // and no half of the emoji, and never says it could not be saved.
    void aHugePasteInTheContactFieldIsSentOnce_data() { sizes(); }
    void aHugePasteInTheContactFieldIsSentOnce()
    {
        launch(true);
        // As the me tab opens it, with the launch document's action.
        tap(find<UIButton>(signedInMeTab(), "fack_btn_"));
        auto *form = shown<BXFeedBackViewController>(4);
        const QString content = QStringLiteral("联系方式是粘贴的");
        type(find(form, "contentTextView_"), content);
        const QString kept(QVInputBound::kTitle - 1, QChar(u'号'));
        QGuiApplication::clipboard()->setText(kept + QStringLiteral("😀") + QString(70000, QChar(u'号')));
        pasteBy(QStringLiteral("Ctrl+V"), find(form, "mobileTextField_"), nullptr);
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);

        SaidMessages said;
        const QString path = ReloadPlace::pathOf(QStringLiteral("main.feedback"));
        tap(find<UIButton>(form, "doneBtn_"));
        QTRY_COMPARE(m_server->requestCount(path), 1);
        QVERIFY(waitForAnswers(QString()));
        // Answered: the form goes back by itself.
        QTRY_VERIFY(top(4) != form);
        QCOMPARE(m_server->requestCount(path), 1);
        const TestRequest sent = m_server->requests(path).value(0);
        QCOMPARE(sent.formValue(QStringLiteral("content")), content);
        QCOMPARE(sent.formValue(QStringLiteral("contact")).size(), kept.size());
        QCOMPARE(sent.formValue(QStringLiteral("contact")), kept);
        QVERIFY2(!said.said.contains(OutboxStore::notKeptText()), qPrintable(said.said.join('|')));
    }
};

// The tests run on an X server of their own, in a process of their own, so that a paste that ends
// the process fails them. Without the X tools they run on the platform the suite names.
int main(int argc, char **argv)
{
    return runOnOwnDisplay(argc, argv, [](int argc, char **argv) {
        QApplication app(argc, argv);
        TestPaste tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    });
}

#include "tst_paste.moc"
