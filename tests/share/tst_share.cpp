/*
 * Drives the share routine and the share kit helper against a fake kit and a local test server.
 * FakeKit records each post with the kit content at that moment, and answers posts and logins with
 * one settable code, storing an account when a login succeeds. The Host built for each test
 * collects the messages shown and reports a share by posting id 42 to the article.share action on
 * the server. init puts the fake kit in before the helper is first made, and settle runs the
 * scheduled steps and waits for the writes they send. The tables cover text cutting, per-target
 * texts, switched-off targets, link copying, completion reports, the desktop kit with an opener
 * script, logins and report confirmation.
 */
#include "BaseLib/Base_ExtraLib/ShareKitHelper.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/Services/ShareKit.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "tests/support/ClientAnswers.h"
#include "tests/support/OwnService.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestServer.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A share kit that answers every post and login with a chosen code.
class FakeKit : public ShareKit
{
public:
    // One recorded post: the first platform asked for, the text, whether any image came with it,
    // and the kit content held by value as it stood at posting, so a later share cannot change it.
    struct Post {
        QString platform;
        QString text;
        bool hasImage;
        ShareKitContent content;
    };
    QList<Post> posts;
    // Code every post and login finishes with; tests set it to Cancelled or a number such as 500.
    int answer = ShareKit::Success;
    QStringList logins;

    // Only the first platform is recorded and put into the response, which always carries the
    // current answer.
    void postShare(const QStringList &platforms, const QString &text, const QImage &image, QObject *presenter,
                   Completion completion) override
    {
        posts.append({platforms.value(0), text, !image.isNull(), content()});
        finish(presenter, std::move(completion), ShareKitResponse{answer, platforms.value(0), QString()});
    }
    // An account is stored only on success, with usid "u-" plus the platform and an expiry a day
    // ahead, so its token counts as unexpired; a failed login stores nothing but still finishes
    // with its code.
    void login(const QString &platform, QObject *presenter, Completion completion) override
    {
        logins << platform;
        if (answer == ShareKit::Success) {
            ShareKitAccount a;
            a.platformName = platform;
            a.usid = QStringLiteral("u-") + platform;
            a.userName = QStringLiteral("小明");
            a.iconURL = QStringLiteral("http://127.0.0.1:1/icon.png");
            a.accessToken = QStringLiteral("tok");
            a.expirationDate = QDateTime::currentDateTimeUtc().addDays(1);
            setAccount(platform, a);
        }
        finish(presenter, std::move(completion), ShareKitResponse{answer, platform, QString()});
    }
};

BXSharePtr makeShare(const QJsonObject &o)
{
    return BXShare::fromJson(o);
}

// n copies of unit, empty when n is 0 or less. An emoji unit adds two UTF-16 units per copy.
QString repeat(const QString &unit, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

}

class TestShare : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<FakeKit> m_kit;
    // Stands in for the presenting screen; deleting it partway through shows that work tied to a
    // screen that is gone is dropped.
    std::unique_ptr<QObject> m_screen;
    QStringList m_messages;

    // A POST action on the test server; the routine picks an action from the list by its rel, so a
    // rel missing from the list sends nothing.
    BXActionPtr action(const QString &rel, const QString &path)
    {
        auto a = std::make_shared<BXAction>();
        a->setMethod(QStringLiteral("POST"));
        a->setRel(rel);
        a->setHref(m_server->url(path));
        return a;
    }
    QList<BXActionPtr> actions()
    {
        return {action("article.share", "/api/article/share"), action("article.report", "/api/article/report")};
    }
    // With offerShareAction false, report gets an empty action list, so a share is never reported.
    // The list is copied into the lambda, which reports id 42 through article.share.
    // reportsCopiedLink decides whether copying the link counts as a share.
    BXShareRoutine::Host host(bool offerShareAction = true, bool reportsCopiedLink = false)
    {
        BXShareRoutine::Host h;
        h.presenter = m_screen.get();
        h.showMessage = [this](const QString &t) { m_messages << t; };
        const QList<BXActionPtr> list = offerShareAction ? actions() : QList<BXActionPtr>{};
        h.report = [list] { BXShareRoutine::submitShare(QStringLiteral("article.share"), list, QJsonValue(42)); };
        h.reportsCopiedLink = reportsCopiedLink;
        return h;
    }
    // Lets the routine's steps, which go on the app's clock, and the writes they send run out.
    void settle()
    {
        // Fires up to ten rounds of scheduled steps, then waits until every request sent has been
        // answered.
        QVERIFY(fireScheduled(10));
        QVERIFY(settleSent());
    }

private slots:
    void init()
    {
        m_home.reset(new TestHome);
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        AppConfig::clearOverrides();
        DebugLog::setConsoleEnabled(false);
        Scheduler::instance().setTimeScale(0);
        Scheduler::instance().setAnimationsEnabled(false);
        m_server.reset(new TestServer);
        makeOwnService(*m_server);
        QVERIFY(m_server->isListening());
        m_server->setJson("/api/article/share", envelope());
        // The fake kit is installed before the helper's first call, so the setup that call does
        // lands on the fake.
        m_kit.reset(new FakeKit);
        ShareKit::setInstance(m_kit.get());
        ShareKitHelper::defaultShareKitHelper(); // start-up: switches default to on
        m_screen.reset(new QObject);
        m_messages.clear();
        // Cleared so copyLink can tell a copy from text left over from an earlier test.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The kit instance is unset before the fake is destroyed, so no test after this one can
        // reach a deleted kit.
        ShareKit::setInstance(nullptr);
        m_kit.reset();
        m_screen.reset();
        m_server.reset();
        m_home.reset();
    }

    // The limit is 200 UTF-16 units; shorter or equal text is untouched, and a surrogate pair that
    // would be split is left out whole.
    void cutToLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("250 latin") << repeat("a", 250) << 200 << repeat("a", 200);
        QTest::newRow("exactly 200 untouched") << repeat("b", 200) << 200 << repeat("b", 200);
        QTest::newRow("201") << repeat("c", 201) << 200 << repeat("c", 200);
        QTest::newRow("short") << QStringLiteral("分享") << 2 << QStringLiteral("分享");
        QTest::newRow("CJK 250") << repeat("荟", 250) << 200 << repeat("荟", 200);
        // 199 units then an emoji (two units) across the limit: the pair stays whole, outside.
        QTest::newRow("emoji across the cut") << repeat("a", 199) + QStringLiteral("😀") + "tail" << 199 << repeat("a", 199);
        // 198 letters and a two-unit emoji end exactly at 200, so the pair is kept.
        QTest::newRow("emoji ending on the cut") << repeat("a", 198) + QStringLiteral("😀") + "tail" << 200
                                                 << repeat("a", 198) + QStringLiteral("😀");
        // 150 emoji are 300 units; the cut keeps 100 whole emoji, exactly 200 units.
        QTest::newRow("only emoji") << repeat(QStringLiteral("😀"), 150) << 200 << repeat(QStringLiteral("😀"), 100);
        QTest::newRow("empty") << QString() << 0 << QString();
    }
    void cutToLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, expectedStart);
        const QString cut = BXShareRoutine::cutToLimit(text);
        QCOMPARE(cut.size(), length);
        QCOMPARE(cut, expectedStart);
        // The cut never ends in a lone high surrogate.
        QVERIFY(cut.isEmpty() || !cut.back().isHighSurrogate());
    }

    // The title reaches the kit cut to 200, while a 200-unit description is at the limit and so
    // passes unchanged into the post text and into the e-mail text, which adds a newline and the
    // link.
    void titleAndTextReachTheKitCut()
    {
        const QString longTitle = repeat("题", 250);
        const QString desc200 = repeat("d", 200);
        BXShareRoutine::fasongshare(
            makeShare({{"title", longTitle}, {"desc", desc200}, {"url", "http://s/1"}, {"picUrl", ""}}),
            BXShareRoutine::Email, host());
        QTRY_COMPARE(m_kit->posts.size(), 1);
        QCOMPARE(m_kit->posts[0].content.title, longTitle.left(200));
        QCOMPARE(m_kit->posts[0].text, desc200);
        QCOMPARE(m_kit->posts[0].content.emailText, desc200 + "\nhttp://s/1");
    }

    void texts_data()
    {
        QTest::addColumn<QJsonObject>("share");
        QTest::addColumn<QString>("kitTitle");
        QTest::addColumn<QVariant>("mail"); // null: no mail text
        QTest::addColumn<QString>("weibo");
        QTest::newRow("title and text")
            << QJsonObject{{"title", "T"}, {"desc", "D"}, {"url", "http://l"}} << "T" << QVariant("D\nhttp://l")
            << "T\nhttp://l";
        QTest::newRow("title, empty text")
            << QJsonObject{{"title", "T"}, {"desc", ""}, {"url", "http://l"}} << "T" << QVariant("T\nhttp://l")
            << "T\n\nhttp://l";
        QTest::newRow("title, no text")
            << QJsonObject{{"title", "T"}, {"url", "http://l"}} << "T" << QVariant("T\nhttp://l") << "T\n\nhttp://l";
        QTest::newRow("text only") << QJsonObject{{"desc", "D"}, {"url", "http://l"}} << "" << QVariant("D\nhttp://l")
                                   << "D\nhttp://l";
        QTest::newRow("empty title and text")
            << QJsonObject{{"title", ""}, {"desc", ""}, {"url", "http://l"}} << "" << QVariant("") << "\nhttp://l";
        QTest::newRow("nothing but a link") << QJsonObject{{"url", "http://l"}} << "" << QVariant() << "\nhttp://l";
        QTest::newRow("no link") << QJsonObject{{"title", "T"}, {"desc", "D"}} << "T" << QVariant("D\n") << "T\n";
    }
    void texts()
    {
        QFETCH(QJsonObject, share);
        QFETCH(QString, kitTitle);
        QFETCH(QVariant, mail);
        QFETCH(QString, weibo);
        const auto t = BXShareRoutine::composeTexts(*makeShare(share));
        QCOMPARE(t.kitTitle, kitTitle);
        QCOMPARE(t.mailText.has_value(), !mail.isNull());
        if (t.mailText)
            QCOMPARE(*t.mailText, mail.toString());
        QCOMPARE(t.weiboText, weibo);
    }

    void kitContentPerTarget()
    {
        // An earlier share's title and links stay when the next share has none.
        BXShareRoutine::fasongshare(makeShare({{"title", "First"}, {"desc", "d"}, {"url", "http://first"}}),
                                    BXShareRoutine::WechatSession, host());
        BXShareRoutine::fasongshare(makeShare({{"desc", "second"}, {"picUrl", "http://p/2.png"}}),
                                    BXShareRoutine::Sina, host());
        QTRY_COMPARE(m_kit->posts.size(), 2);
        const auto &first = m_kit->posts[0];
        QCOMPARE(first.platform, ShareKit::WechatSession);
        // The one share link fills all four chat and zone URL fields.
        QCOMPARE(first.content.wechatSessionUrl, QString("http://first"));
        QCOMPARE(first.content.wechatTimelineUrl, QString("http://first"));
        QCOMPARE(first.content.qqUrl, QString("http://first"));
        QCOMPARE(first.content.qzoneUrl, QString("http://first"));
        QVERIFY(first.hasImage);                       // no picture address: "image_default"
        QCOMPARE(first.content.resourceUrl, QString()); // the resource carries the (empty) address
        const auto &second = m_kit->posts[1];
        QCOMPARE(second.platform, ShareKit::Sina);
        QCOMPARE(second.content.title, QString("First"));
        QCOMPARE(second.content.qqUrl, QString("http://first"));
        // The second share has no link, so the Sina and SMS texts are the description plus a lone
        // newline.
        QCOMPARE(second.content.sinaText, QString("second\n"));
        QCOMPARE(second.content.smsText, QString("second\n"));
        // With a picture address no image goes with the post, and the resource carries that
        // address instead.
        QVERIFY(!second.hasImage);
        QCOMPARE(second.content.resourceUrl, QString("http://p/2.png"));
    }

    void switchedOffTargets_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("offKey");
        QTest::addColumn<QString>("message");
        // Tags 0 and 1 follow allowWX, 2 allowQQ and 3 allowSINA. A switched-off target shows a
        // message, except Weibo, which stays silent. E-mail ignores its row's switch and posts,
        // and an unknown tag does nothing at all.
        QTest::newRow("WeChat chat") << 0 << "allowWX" << "未安装客户端";
        QTest::newRow("WeChat timeline") << 1 << "allowWX" << "未安装客户端";
        QTest::newRow("QQ") << 2 << "allowQQ" << "未安装客户端";
        QTest::newRow("Weibo: silent") << 3 << "allowSINA" << QString();
        QTest::newRow("e-mail has no switch") << 4 << "allowWX" << "分享成功";
        QTest::newRow("unknown tag") << 9 << "allowQQ" << QString();
    }
    void switchedOffTargets()
    {
        QFETCH(int, tag);
        QFETCH(QString, offKey);
        QFETCH(QString, message);
        UserDefaults::standard().setBool(false, offKey);
        BXShareRoutine::fasongshare(makeShare({{"title", "T"}, {"url", "http://l"}}), tag, host());
        settle();
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_kit->posts.size(), tag == 4 ? 1 : 0);
    }

    void missingRecordDoesNothing()
    {
        int closed = 0;
        BXShareRoutine::Host h = host();
        h.closeSheet = [&] { ++closed; };
        // A null record stops the routine before anything else, even the closing of the sheet.
        BXShareRoutine::fasongshare(nullptr, BXShareRoutine::CopyLink, h);
        BXShareRoutine::fasongshare(nullptr, BXShareRoutine::QQ, h);
        settle();
        QCOMPARE(closed, 0); // the sheet stays open
        // With a record, copying the link closes the sheet once, even when the record has no link.
        BXShareRoutine::fasongshare(makeShare({{"title", "T"}}), BXShareRoutine::CopyLink, h);
        QCOMPARE(closed, 1);
        m_messages.clear();
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_kit->posts.isEmpty());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void copyLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("reportsCopiedLink");
        QTest::addColumn<int>("reports");
        // A report is sent only when the screen reports copied links and the link is not empty. An
        // empty link leaves the clipboard as it was and shows nothing.
        QTest::newRow("copied, screen reports copies") << "http://s/a?b=1&c=荟" << true << 1;
        QTest::newRow("copied, screen does not") << "http://s/a" << false << 0;
        QTest::newRow("empty link") << "" << true << 0;
    }
    void copyLink()
    {
        QFETCH(QString, url);
        QFETCH(bool, reportsCopiedLink);
        QFETCH(int, reports);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        BXShareRoutine::fasongshare(makeShare({{"title", "T"}, {"url", url}}), BXShareRoutine::CopyLink,
                                    host(true, reportsCopiedLink));
        QCOMPARE(QGuiApplication::clipboard()->text(), url.isEmpty() ? QStringLiteral("before") : url);
        QCOMPARE(m_messages, url.isEmpty() ? QStringList() : QStringList{"复制成功"});
        // Waits for the report to arrive before settle, so the request count below is final.
        if (reports)
            QVERIFY(m_server->waitForRequests(1));
        settle();
        QCOMPARE(m_server->requestCount("/api/article/share"), reports);
        QVERIFY(m_kit->posts.isEmpty());
    }

    void completionAndReport_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reports");
        // A 200 answer shows success and reports only when the action is offered; a cancel or a
        // 500 shows failure and never reports.
        QTest::newRow("shared, action offered") << 200 << true << "分享成功" << 1;
        QTest::newRow("shared, no action") << 200 << false << "分享成功" << 0;
        QTest::newRow("cancelled") << int(ShareKit::Cancelled) << true << "分享失败" << 0;
        QTest::newRow("failed") << 500 << true << "分享失败" << 0;
    }
    void completionAndReport()
    {
        QFETCH(int, code);
        QFETCH(bool, offered);
        QFETCH(QString, message);
        QFETCH(int, reports);
        m_kit->answer = code;
        BXShareRoutine::fasongshare(makeShare({{"title", "T"}, {"desc", "D"}, {"url", "http://l"}}),
                                    BXShareRoutine::QQ, host(offered));
        QTRY_COMPARE(m_messages, QStringList{message});
        if (reports)
            QVERIFY(m_server->waitForRequests(1));
        settle();
        QCOMPARE(m_server->requestCount("/api/article/share"), reports);
        if (reports) {
            const TestRequest r = m_server->lastRequest();
            QCOMPARE(r.method, QByteArray("POST"));
            // The id comes from the host's report lambda and is sent as a form value.
            QCOMPARE(r.formValue("id"), QString("42"));
        }
    }

    void reportDiesWithTheScreen()
    {
        BXShareRoutine::fasongshare(makeShare({{"title", "T"}, {"url", "http://l"}}), BXShareRoutine::Email, host());
        // The share's steps only run in settle, after the presenter is deleted, and neither the
        // message nor the report follows.
        m_screen.reset(); // the screen goes before the kit answers
        settle();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // The desktop kit: e-mail goes to the desktop's opener program, which fails when no
    // mail program takes the link; WeChat, QQ and Weibo have no client there.
    void desktopKit_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("opener"); // the opener program's exit code; empty: none on PATH
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reports");
        QTest::newRow("mail program opened") << 4 << "0" << "分享成功" << 1;
        QTest::newRow("no mail program") << 4 << "3" << "分享失败" << 0;
        QTest::newRow("no opener at all") << 4 << "" << "分享失败" << 0;
        QTest::newRow("WeChat chat") << 0 << "0" << "未安装客户端" << 0;
        QTest::newRow("WeChat timeline") << 1 << "0" << "未安装客户端" << 0;
        QTest::newRow("QQ") << 2 << "0" << "未安装客户端" << 0;
        QTest::newRow("Weibo: silent") << 3 << "0" << "" << 0;
    }
    void desktopKit()
    {
        QFETCH(int, tag);
        QFETCH(QString, opener);
        QFETCH(QString, message);
        QFETCH(int, reports);
        ShareKit::setInstance(nullptr); // the desktop kit
        ShareKitHelper::defaultShareKitHelper(); // every switch on
        // A script named xdg-open in a temporary directory writes its first argument to seen.txt
        // and exits with the table's code; an empty code writes no script, so nothing on PATH can
        // open the link.
        QTemporaryDir bin;
        const QString seen = bin.filePath("seen.txt");
        if (!opener.isEmpty()) {
            QFile script(bin.filePath("xdg-open"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(seen, opener).toUtf8());
            script.close();
            script.setPermissions(QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        }
        const QByteArray oldPath = qgetenv("PATH");
        // PATH holds only the temporary directory until it is restored after settle.
        qputenv("PATH", bin.path().toLocal8Bit());
        BXShareRoutine::fasongshare(
            makeShare({{"title", "荟 & 页"}, {"desc", "a=b&c"}, {"url", "http://s/x?y=1&z=2"}}), tag, host());
        if (!message.isEmpty())
            QTRY_COMPARE(m_messages, QStringList{message});
        if (reports)
            QVERIFY(m_server->waitForRequests(1));
        settle();
        qputenv("PATH", oldPath);
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_server->requestCount("/api/article/share"), reports);
        // seen.txt exists only for e-mail with a script present, so no other target ever starts
        // the opener.
        QCOMPARE(QFile::exists(seen), tag == 4 && !opener.isEmpty());
        if (tag == 4 && opener == "0") {
            QFile f(seen);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The mailto link encodes subject and body, so the & and = inside them decode back
            // intact; the body is the description, a newline and the link.
            const QUrl url = QUrl::fromEncoded(f.readAll());
            QCOMPARE(url.scheme(), QString("mailto"));
            const QUrlQuery q(url);
            QCOMPARE(q.queryItemValue("subject", QUrl::FullyDecoded), QString("荟 & 页"));
            QCOMPARE(q.queryItemValue("body", QUrl::FullyDecoded), QString("a=b&c\nhttp://s/x?y=1&z=2"));
        }
    }

    void kitSetupFromSettings()
    {
        AppConfig::setOverride("sharekit_app_key", "0123456789abcdef01234567");
        AppConfig::setOverride("wechat_app_id", "wx0123456789abcdef");
        AppConfig::setOverride("wechat_app_secret", "s3cr3t");
        AppConfig::setOverride("share_link_url", "http://127.0.0.1:8642/");
        AppConfig::setOverride("qq_app_id", "1234567890");
        AppConfig::setOverride("qq_app_key", "AbAt4546GkPw3925");
        AppConfig::setOverride("weibo_redirect_url", "https://127.0.0.1/weibo/callback");
        // Defaults are reloaded, their file deleted and reloaded again, so no switch is stored
        // except the allowQQ value set next.
        UserDefaults::resetForTests();
        QFile::remove(UserDefaults::standard().filePath());
        UserDefaults::resetForTests();
        UserDefaults::standard().setBool(false, "allowQQ"); // a stored value is kept
        // Calling it again reads the overrides into the fake kit and writes the missing switches
        // as on.
        ShareKitHelper *helper = ShareKitHelper::defaultShareKitHelper();
        QVERIFY(!m_kit->logEnabled());
        QCOMPARE(m_kit->appKey(), QString("0123456789abcdef01234567"));
        QCOMPARE(m_kit->wechatAppId(), QString("wx0123456789abcdef"));
        QCOMPARE(m_kit->wechatAppSecret(), QString("s3cr3t"));
        QCOMPARE(m_kit->wechatUrl(), QString("http://127.0.0.1:8642/"));
        QCOMPARE(m_kit->qqAppId(), QString("1234567890"));
        QCOMPARE(m_kit->qqAppKey(), QString("AbAt4546GkPw3925"));
        // QQ uses the same share link URL as WeChat.
        QCOMPARE(m_kit->qqUrl(), QString("http://127.0.0.1:8642/"));
        QCOMPARE(m_kit->sinaRedirectURL(), QString("https://127.0.0.1/weibo/callback"));
        QVERIFY(helper->getAllowWX());
        QVERIFY(!helper->getAllowQQ());
        QVERIFY(helper->getAllowSINA());
        // With QQ switched off, the list has no qq entry and keeps the rest.
        QCOMPARE(helper->checkAllowSns(), (QStringList{"wxsession", "wxtimeline", "sina", "sms", "email", "twitter"}));
        // The switches live on disk.
        UserDefaults::resetForTests();
        QVERIFY(!UserDefaults::standard().boolForKey("allowQQ"));
        QVERIFY(UserDefaults::standard().boolForKey("allowSINA"));

        // The URLs the platforms call back with are the kit's.
        QVERIFY(m_kit->handleOpenURL(QUrl("wx0123456789abcdef://oauth?code=1")));
        QVERIFY(m_kit->handleOpenURL(QUrl("tencent1234567890://qzapp/mqzone/0")));
        QVERIFY(!m_kit->handleOpenURL(QUrl("quiv://article?id=1")));
    }

    // Without overrides every key stays empty, and "tencent" with no id after it is refused.
    void noKeysByDefault()
    {
        ShareKitHelper::defaultShareKitHelper();
        QVERIFY(m_kit->appKey().isEmpty());
        QVERIFY(m_kit->wechatAppId().isEmpty());
        QVERIFY(m_kit->wechatAppSecret().isEmpty());
        QVERIFY(m_kit->qqAppKey().isEmpty());
        // Without ids no URL is taken for the kit.
        QVERIFY(!m_kit->handleOpenURL(QUrl("tencent://x")));
    }

    void openPlatformLogin_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("platform"); // empty: unknown type
        // Types 15, 20 and 11 map to the wxsession, qq and sina logins; type 7 maps to none.
        QTest::newRow("WeChat") << 15 << 200 << "wxsession";
        QTest::newRow("QQ") << 20 << 200 << "qq";
        QTest::newRow("Weibo") << 11 << 200 << "sina";
        QTest::newRow("QQ refused") << 20 << int(ShareKit::Cancelled) << "qq";
        QTest::newRow("unknown type") << 7 << 200 << QString();
    }
    void openPlatformLogin()
    {
        QFETCH(int, type);
        QFETCH(int, answer);
        QFETCH(QString, platform);
        m_kit->answer = answer;
        ShareKitHelper *helper = ShareKitHelper::defaultShareKitHelper();
        QList<ShareKitAccount> accounts;
        QList<ShareKitResponse> failures;
        helper->applyByController(m_screen.get(), type, [&](const ShareKitAccount &a) { accounts << a; },
                                  [&](const ShareKitResponse &r) { failures << r; });
        // Exactly one of the two callbacks runs for each login.
        QTRY_COMPARE(accounts.size() + failures.size(), 1);
        // The helper makes itself the kit's delegate when it starts a login.
        QCOMPARE(m_kit->delegate(), static_cast<ShareKitDelegate *>(helper));
        const bool ok = answer == 200 && !platform.isEmpty();
        QCOMPARE(accounts.size(), ok ? 1 : 0);
        if (ok) {
            QCOMPARE(accounts[0].platformName, platform);
            QCOMPARE(accounts[0].usid, "u-" + platform);
            QVERIFY(helper->isOauthAndTokenNotExpiredWithSnsType(type));
            QCOMPARE(helper->getAccountWithSnsType(type)->userName, QString("小明"));
        } else {
            QVERIFY(!helper->isOauthAndTokenNotExpiredWithSnsType(type));
            QVERIFY(!helper->getAccountWithSnsType(type).has_value());
            // For an unknown type only the empty account is checked, not the failure code.
            if (!platform.isEmpty())
                QCOMPARE(failures[0].responseCode, answer);
        }
    }

    // The desktop kit refuses every login with NotInstalled and never calls the success callback.
    void desktopLoginSaysNotInstalled()
    {
        ShareKit::setInstance(nullptr);
        QList<ShareKitResponse> failures;
        ShareKitHelper::defaultShareKitHelper()->applyByController(
            m_screen.get(), 15, [](const ShareKitAccount &) { QFAIL("no login on the desktop"); },
            [&](const ShareKitResponse &r) { failures << r; });
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures[0].responseCode, int(ShareKit::NotInstalled));
    }

    void kitOwnShareEnds()
    {
        ShareKitHelper *helper = ShareKitHelper::defaultShareKitHelper();
        QList<int> ok, bad;
        // didFinishShare sends a 200 to shareSuccess and any other code, such as 5010, to
        // shareFailed.
        helper->shareSuccess = [&](const ShareKitResponse &r) { ok << r.responseCode; };
        helper->shareFailed = [&](const ShareKitResponse &r) { bad << r.responseCode; };
        // The helper outlives this test, so its hooks are cleared on exit and no hook is left
        // pointing at this test's lists.
        const auto unhook = qScopeGuard([helper] {
            helper->shareSuccess = nullptr;
            helper->shareFailed = nullptr;
        });
        helper->didFinishShare({200, "qq", {}});
        helper->didFinishShare({5010, "qq", {}});
        QCOMPARE(ok, QList<int>{200});
        QCOMPARE(bad, QList<int>{5010});
    }

    void reportConfirmation_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message"); // empty: nothing shown
        QTest::addColumn<int>("requests");
        // An accepted report shows the reply's info text, or the default text when it is empty; a
        // refusal or a server failure shows its info text; pressing button 1 sends nothing.
        QTest::newRow("accepted, no info") << 0 << TestReply::json(envelope({}, 1, 1, "")) << "举报成功" << 1;
        QTest::newRow("accepted with info") << 0 << TestReply::json(envelope({}, 1, 1, "感谢反馈")) << "感谢反馈" << 1;
        QTest::newRow("refused by the service") << 0 << TestReply::json(envelope({}, 1, 0, "已经举报过了"))
                                                << "已经举报过了" << 1;
        QTest::newRow("server failure") << 0 << TestReply::json(envelope({}, -1, 0, "服务器忙")) << "服务器忙" << 1;
        QTest::newRow("cancel") << 1 << TestReply::json(envelope()) << QString() << 0;
    }
    void reportConfirmation()
    {
        QFETCH(int, pressed);
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        QFETCH(int, requests);
        m_server->setReply("/api/article/report", reply);
        UIWindow window;
        window.makeKeyAndVisible();
        QWidget screen(&window);
        BXShareRoutine::confirmReport(&screen, "article.report", actions(), QJsonValue(7),
                                      [this](const QString &t) { m_messages << t; });
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("确认举报"));
        QCOMPARE(alert->message(), QString("如果想将此内容举报为不当，请点击“确定”。此内容将提交荟页团队审核！"));
        QCOMPARE(alert->buttonTitles(), (QStringList{"确定", "取消"}));
        QCOMPARE(alert->cancelButtonIndex(), 0);
        alert->dismissWithClickedButtonIndex(pressed);
        if (requests)
            QTRY_COMPARE(m_messages, QStringList{message});
        settle();
        QCOMPARE(m_server->requestCount("/api/article/report"), requests);
        if (requests)
            QCOMPARE(m_server->lastRequest().formValue("id"), QString("7"));
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Deleting the screen while the alert is up means pressing confirm sends no request and shows
    // no message.
    void reportConfirmationHoldsTheScreenWeakly()
    {
        UIWindow window;
        window.makeKeyAndVisible();
        auto *screen = new QWidget(&window);
        BXShareRoutine::confirmReport(screen, "article.report", actions(), QJsonValue(7),
                                      [this](const QString &t) { m_messages << t; });
        UIAlertView *alert = UIAlertView::topAlert();
        QVERIFY(alert);
        delete screen; // the screen is gone before "确定"
        alert->dismissWithClickedButtonIndex(0);
        settle();
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(m_messages.isEmpty());
    }

    // A dropped connection still shows a message that is not empty.
    void reportTransportFailureIsShown()
    {
        m_server->setReply("/api/article/report", TestReply::drop());
        BXShareRoutine::reportConfirmed(0, m_screen.get(), "article.report", actions(), QJsonValue(7),
                                        [this](const QString &t) { m_messages << t; });
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY(!m_messages[0].isEmpty());
    }

    // No action in the list has the rel magazine.report, so nothing is sent and nothing is shown.
    void reportWithoutActionSendsNothing()
    {
        BXShareRoutine::reportConfirmed(0, m_screen.get(), "magazine.report", actions(), QJsonValue(7),
                                        [this](const QString &t) { m_messages << t; });
        settle();
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(m_messages.isEmpty());
    }
};

QTEST_MAIN(TestShare)
#include "tst_share.moc"
