#include "AccountsFixture.h"

#include "Source/Core/MineMain/About/Controller/BXAboutViewController.h"
#include "Source/Core/MineMain/About/Controller/BXFeedBackViewController.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Views/Emoticon/XLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

class TestAbout : public QObject
{
    Q_OBJECT
    AccountsFixture f;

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
        QCOMPARE(f.find<QLabel>(s, "version_label_")->text(), QString("V" QUIV_SHORT_VERSION));
        auto *site = f.find<XLabel>(s, "guangwang_content_label_");
        QCOMPARE(UI::frame(site), QRectF(82, 243, 148, 21));
        QCOMPARE(site->text(), BXAboutViewController::contactLines().first());
        site->copy();
        QCOMPARE(QApplication::clipboard()->text(), site->text());
        QCOMPARE(f.hudTexts(), QStringList{"已复制" + site->text()});
        for (const char *name : {"weibo_content_label_", "gongzhong_content_lab_", "fankui_qq_lab_", "qun_qq_lab_",
                                 "jiaoliu_lab_"})
            QVERIFY(!f.find<XLabel>(s, name)->text().isEmpty());
    }

    void feedbackChecks_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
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
        QTest::qWait(20);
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
        f.server->setJson("/api.php/main/feedback", envelope({}, 1, 1, info));
        auto *s = openFeedback();
        const QString content(300, u'好');
        fill(s, content, "qq 123");
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        QVERIFY(f.hudTexts().contains("加载中..."));
        QTRY_COMPARE(f.server->requestCount("/api.php/main/feedback"), 1);
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"content", content}, {"contact", "qq 123"}}));
        if (!info.isEmpty())
            QTRY_VERIFY(f.hudTexts().contains(info));
        // One second later the form is left.
        QTRY_COMPARE(f.top(), f.root.data());
    }

    void feedbackNotSent_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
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
        QTRY_VERIFY(f.hudTexts().contains(message));
        QCOMPARE(f.top(), s);
        QCOMPARE(f.find<QPlainTextEdit>(s, "contentTextView_")->toPlainText(), QString("很好"));
    }

    void feedbackEditingMovesPlaceholderAndForm()
    {
        auto *s = openFeedback();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto *content = f.find<QPlainTextEdit>(s, "contentTextView_");
        auto *placeholder = f.find<QLabel>(s, "contentLabel_");
        auto *contact = f.find<QLineEdit>(s, "mobileTextField_");
        QVERIFY(!placeholder->isHidden());
        content->setFocus();
        QTRY_VERIFY(placeholder->isHidden());
        contact->setFocus();
        // Ending the edit with nothing typed shows the placeholder again.
        QTRY_VERIFY(!placeholder->isHidden());
        QTRY_COMPARE(s->mainScrollView()->contentOffset(), QPointF(0, UI::frame(contact).y() + 50));
        content->setFocus();
        QTest::keyClicks(content, "abc");
        contact->setFocus();
        QTRY_VERIFY(!content->hasFocus());
        QVERIFY(placeholder->isHidden());
        QTest::mouseClick(f.find<QWidget>(s, "mainView_"), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(s->mainScrollView()->contentOffset(), QPointF(0, 0));
        QVERIFY(!contact->hasFocus());
    }

    void feedbackWithoutActionFails()
    {
        f.setLaunch({}, {"main.feedback"});
        auto *s = openFeedback();
        fill(s, "很好", "qq");
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        QTRY_VERIFY(f.hudTexts().contains("网络异常"));
        QCOMPARE(f.server->requestCount(), 0);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
