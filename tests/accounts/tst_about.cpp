/*
 * Tests the about screen and the feedback form against the fixture's fake server. Each test pushes
 * a controller through the fixture, finds its child widgets by object name, drives them with taps,
 * typing or focus changes, and then checks the HUD texts, what reached the server and which screen
 * is on top. init prepares the fixture and the scheduler's time scale before every test, and
 * cleanup tears the fixture down after it. feedbackSent and feedbackNotSent give the feedback path
 * its answer before the form opens.
 */
#include "AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include "Source/Core/MineMain/About/Controller/BXAboutViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIImage.h"
#include "Source/Views/Emoticon/XLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

class TestAbout : public QObject
{
    Q_OBJECT
    AccountsFixture f;

    // Looks up the feedback action by its rel in the action list of the launch that is installed
    // at the time. A launch set up without that rel leaves the controller with no usable action,
    // which is what feedbackWithoutActionFails relies on. f.push shows the screen and hands back
    // the same controller.
    BXFeedBackViewController *openFeedback(bool withAction = true)
    {
        auto *s = new BXFeedBackViewController();
        if (withAction)
            s->setM_action(BXApiHelper::actionWithRel("main.feedback",
                                                      BXApiHelper::defaultBXApiHelper()->bxLunch()->actions()));
        return f.push(s);
    }
    void fill(BXFeedBackViewController *s, const QString &content, const QString &contact)
    {
        // The content is set in one step, while the contact goes through the fixture's typing
        // helper.
        f.find<QPlainTextEdit>(s, "contentTextView_")->setPlainText(content);
        f.type(f.find<QLineEdit>(s, "mobileTextField_"), contact);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        Scheduler::instance().setTimeScale(100);
    }
    void cleanup() { f.tearDown(); }

    void aboutShowsVersionAndCopiesLines()
    {
        auto *s = f.push(new BXAboutViewController());
        // The literal "V" is joined at compile time with the string macro, so the label must read
        // "V" directly followed by the short version.
        QCOMPARE(f.find<QLabel>(s, "version_label_")->text(), QString("V" QUIV_SHORT_VERSION));
        auto *site = f.find<XLabel>(s, "guangwang_content_label_");
        // Horizontal positions are laid out for a 320-wide design and scaled by k, while y (243)
        // and height (21) stay fixed. On a 375-wide screen k is 1.171875, x is 96.09 and the width
        // is min(173.44, 375 − 96.09 − 10 = 268.91), which gives 173.44.
        const double k = UI::screenWidth() / 320.0;
        QCOMPARE(UI::frame(site), QRectF(82 * k, 243, std::min(148 * k, UI::screenWidth() - 82 * k - 10), 21));
        QCOMPARE(site->text(), BXAboutViewController::contactLines().first());
        site->copy();
        QCOMPARE(QApplication::clipboard()->text(), site->text());
        // The HUD shows the copy notice followed by the copied text, and it is the only HUD text.
        QCOMPARE(f.hudTexts(), QStringList{"已复制" + site->text()});
        // The other contact lines only have to be filled in; their wording is not checked.
        for (const char *name : {"weibo_content_label_", "gongzhong_content_lab_", "fankui_qq_lab_", "qun_qq_lab_",
                                 "jiaoliu_lab_"})
            QVERIFY(!f.find<XLabel>(s, name)->text().isEmpty());
    }

    // The lines show their own colours, the footer lies inside the drawn content on
    // every screen height, the logo is drawn for twice its size, and no text runs
    // into its neighbour.
    void aboutLayout_data()
    {
        QTest::addColumn<QSize>("screen");
        // Four screen sizes, from the short 480-high screen up to 414x736, so the footer and row
        // checks run on each.
        QTest::newRow("320x480") << QSize(320, 480);
        QTest::newRow("320x568") << QSize(320, 568);
        QTest::newRow("375x667") << QSize(375, 667);
        QTest::newRow("414x736") << QSize(414, 736);
    }
    void aboutLayout()
    {
        QFETCH(QSize, screen);
        // The screen size is global, so the size in force before this test is put back at the end
        // for later tests.
        const QSize saved = UI::screenSize();
        UI::setScreenSize(screen);
        auto *s = f.push(new BXAboutViewController());
        const QColor link(49, 96, 254);
        const QList<QPair<const char *, QColor>> colours{
            {"guangwang_content_label_", link}, {"weibo_content_label_", link},
            {"gongzhong_content_lab_", QColor(51, 51, 51)}, {"fankui_qq_lab_", QColor(102, 102, 102)},
            {"qun_qq_lab_", QColor(102, 102, 102)}, {"jiaoliu_lab_", QColor(102, 102, 102)}};
        for (const auto &c : colours) {
            auto *l = f.find<XLabel>(s, c.first);
            QCOMPARE(l->textColor(), c.second);
            // What is drawn has that colour.
            const QImage img = l->grab().toImage();
            bool found = false;
            for (int y = 0; y < img.height() && !found; ++y)
                for (int x = 0; x < img.width() && !found; ++x) {
                    const QColor px = img.pixelColor(x, y);
                    found = qAbs(px.red() - c.second.red()) < 12 && qAbs(px.green() - c.second.green()) < 12
                            && qAbs(px.blue() - c.second.blue()) < 12;
                }
            QVERIFY2(found, c.first);
        }
        auto *main = f.find<QWidget>(s, "MainView_");
        auto *scroll = f.find<UIScrollView>(s, "scrollview");
        QLabel *footer = nullptr;
        // The footer is picked by its text prefix; if several labels match, the last one found is
        // kept.
        for (QLabel *l : main->findChildren<QLabel *>())
            if (l->text().startsWith("Copyright"))
                footer = l;
        QVERIFY(footer);
        QVERIFY(main->rect().contains(footer->geometry()));
        // The footer's bottom must not pass the scroll view's content height, or scrolling could
        // not bring it into view.
        QVERIFY(footer->geometry().bottom() <= scroll->contentSize().height());
        auto *logo = f.find<UIImageView>(s, "logo_imageview_");
        // A ratio of 2 together with a pixel width of at least twice the frame means the logo has
        // enough pixels for a 2x display.
        QCOMPARE(logo->image().devicePixelRatio(), 2.0);
        QVERIFY(logo->image().width() >= 2 * logo->frame().width());

        // Texts on one row do not meet.
        QList<QLabel *> labels;
        // Only shown labels that have text take part in the overlap check.
        for (QLabel *l : main->findChildren<QLabel *>())
            if (!l->isHidden() && !l->text().isEmpty())
                labels << l;
        // Returns the horizontal span of the drawn text rather than of the widget. Centred text
        // may spread past the geometry, for example 60 wide centred at x 159 gives 129–189. Other
        // text starts at the left edge and is cut at the label's width.
        auto extent = [](QLabel *l) {
            const double adv = QFontMetricsF(l->font()).horizontalAdvance(l->text());
            const QRect g = l->geometry();
            if (l->alignment() & Qt::AlignHCenter)
                return QPair<double, double>(g.center().x() - adv / 2, g.center().x() + adv / 2);
            return QPair<double, double>(g.x(), g.x() + std::min<double>(adv, g.width()));
        };
        for (QLabel *a : labels)
            for (QLabel *b : labels) {
                // Pairs that do not share any vertical range are skipped. Each remaining pair is
                // checked in both orders, and spans that touch still pass.
                if (a == b || a->geometry().top() >= b->geometry().bottom() || b->geometry().top() >= a->geometry().bottom())
                    continue;
                const auto ea = extent(a), eb = extent(b);
                QVERIFY2(ea.second <= eb.first || eb.second <= ea.first,
                         qPrintable(a->text() + " / " + b->text()));
            }
        UI::setScreenSize(saved);
    }

    void feedbackChecks_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        // The rows follow feedbackCheck's order, where the last failing check decides. With both
        // fields empty the contact message wins, 301 characters with no contact gives the length
        // message, and a contact with no content gives the content message.
        QTest::newRow("both empty") << "" << "" << "请输入联系方式";
        QTest::newRow("301 without contact") << QString(301, u'好') << "" << "反馈内容最多300字";
        QTest::newRow("content empty") << "" << "qq" << "请输入反馈内容";
    }
    void feedbackChecks()
    {
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        auto *s = openFeedback();
        fill(s, content, contact);
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        QCOMPARE(f.hudTexts(), QStringList{message});
        // Anything that would have been sent must have had its chance before the request count is
        // read, so that zero means nothing was sent.
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    void feedbackSent_data()
    {
        QTest::addColumn<QString>("info");
        QTest::newRow("with info") << "感谢反馈";
        QTest::newRow("empty info") << "";
    }
    void feedbackSent()
    {
        QFETCH(QString, info);
        Scheduler::instance().setTimeScale(0.05);
        // Same envelope shape as in feedbackNotSent: the third value accepts the feedback and the
        // fourth is the info text the app shows.
        f.server->setJson("/api.php/main/feedback", envelope({}, 1, 1, info));
        auto *s = openFeedback();
        // 300 characters is the longest content that passes, whereas the 301 row in feedbackChecks
        // is rejected.
        const QString content(300, u'好');
        fill(s, content, "qq 123");
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        // The loading HUD is already up right after the tap, before the request is seen.
        QVERIFY(f.hudTexts().contains("加载中..."));
        QTRY_COMPARE(f.server->requestCount("/api.php/main/feedback"), 1);
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"content", content}, {"contact", "qq 123"}}));
        // An empty info string shows no message, so it is only looked for when present.
        if (!info.isEmpty())
            QTRY_VERIFY(f.said(info));
        // One second later the form is left.
        QTRY_COMPARE(f.top(), f.root.data());
    }

    void feedbackNotSent_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        // Both a refusal and a server failure show the reply's info text, and the form stays as it
        // was.
        QTest::newRow("refused") << TestReply::json(envelope({}, 1, 0, "内容不合规")) << "内容不合规";
        QTest::newRow("server failure") << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护";
    }
    void feedbackNotSent()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.server->setReply("/api.php/main/feedback", reply);
        auto *s = openFeedback();
        fill(s, "很好", "qq");
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        QTRY_VERIFY(f.said(message));
        // The form stays on top with its content untouched, so the user can send it again.
        QCOMPARE(f.top(), s);
        QCOMPARE(f.find<QPlainTextEdit>(s, "contentTextView_")->toPlainText(), QString("很好"));
    }

    // Editing moves the placeholder (back when the edit ends with nothing typed); the form stays
    // where it is (a desktop has no on-screen keyboard to make room for), so a click aimed at "提交"
    // while the contact has the caret lands on it; a tap on the form ends typing.
    void feedbackEditingMovesPlaceholderNotTheForm()
    {
        f.server->setJson("/api.php/main/feedback", envelope({}, 1, 1, ""));
        auto *s = openFeedback();
        // The window has to be active for setFocus to give real focus and fire the placeholder and
        // end-of-editing handlers.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get(), QuivTest::kWaitMs));
        auto *content = f.find<QPlainTextEdit>(s, "contentTextView_");
        auto *placeholder = f.find<QLabel>(s, "contentLabel_");
        auto *contact = f.find<QLineEdit>(s, "mobileTextField_");
        auto *done = f.find<UIButton>(s, "doneBtn_");
        // The button's centre in window coordinates is taken before any editing, so that the form
        // can later be shown not to have moved.
        const QPoint doneAt = done->mapTo(f.window.get(), done->rect().center());
        QVERIFY(!placeholder->isHidden());
        content->setFocus();
        QTRY_VERIFY(placeholder->isHidden());
        contact->setFocus();
        QTRY_VERIFY(!placeholder->isHidden());
        // A click on an empty corner of the form ends editing of the contact field.
        QTest::mouseClick(f.find<QWidget>(s, "mainView_"), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!contact->hasFocus());

        content->setFocus();
        QTest::keyClicks(content, "abc");
        contact->setFocus();
        QTRY_VERIFY(!content->hasFocus());
        // Once the content has text, moving focus away leaves the placeholder hidden.
        QVERIFY(placeholder->isHidden());
        QTest::keyClicks(contact, "qq 1");
        f.settle();
        QCOMPARE(s->mainScrollView()->contentOffset(), QPointF(0, 0));
        QCOMPARE(done->mapTo(f.window.get(), done->rect().center()), doneAt);
        // childAt returns the widget actually under the point, which may be a child of the button.
        // The click goes there, so a request only proves that nothing covers "提交".
        QWidget *hit = f.window->childAt(doneAt);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(f.window.get(), doneAt));
        QTRY_COMPARE(f.server->requestCount("/api.php/main/feedback"), 1);
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"content", "abc"}, {"contact", "qq 1"}}));
    }

    void feedbackWithoutActionFails()
    {
        // The second argument lists rels left out of the launch, so the feedback action cannot be
        // found; the tap shows the network error and nothing is sent.
        f.setLaunch({}, {"main.feedback"});
        auto *s = openFeedback();
        fill(s, "很好", "qq");
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        QTRY_VERIFY(f.said("网络异常"));
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
