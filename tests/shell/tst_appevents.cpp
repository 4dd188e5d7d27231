/*
 * Table-driven checks of the application delegate's rules, called mostly as static functions on
 * plain input. Only the clipboard part of pasteboardRule and readList touch the shared delegate.
 * init replaces the home, paths, defaults and delegate before each test, so the read list and the
 * stored clipboard link start empty.
 */
#include "AppDelegate/AppDelegate.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

// The application delegate's rules: copied link, read list, version answer,
// base address, push account name, intro version.
class TestAppEvents : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        AppPaths::resetForTests();
        UserDefaults::resetForTests();
        // With scheduler time at zero, no test here waits on a real timer.
        Scheduler::instance().setTimeScale(0);
        AppDelegate::resetForTests();
    }

    void pasteboardRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain link") << "http://a.com/x" << true << "http://a.com/x";
        QTest::newRow("https with query") << "https://a.com/p?id=3&t=q#f" << true << "https://a.com/p?id=3&t=q#f";
        QTest::newRow("words before the link") << QString::fromUtf8("看看这篇 http://a.com/x") << true << "http://a.com/x";
        // The first "http" starts the link and everything after it belongs to the link, including
        // a second address in the query.
        QTest::newRow("first http wins") << "xx http://a.com/?u=http://b.com" << true << "http://a.com/?u=http://b.com";
        QTest::newRow("longer scheme") << "httpx://a.com" << false << "";
        QTest::newRow("https-like longer scheme") << "httpsfoo://a.com" << false << "";
        // Matching is case-sensitive: any capital letter in the scheme refuses the text.
        QTest::newRow("capital scheme") << "HTTP://A.COM" << false << "";
        QTest::newRow("capital after http") << "Https://a.com" << false << "";
        // Whitespace after the link refuses the whole text; the link is not cut short at the
        // space.
        QTest::newRow("words after a space") << "http://a.com/x more words" << false << "";
        // Chinese characters can stand in a link: taken, and written in percent escapes.
        QTest::newRow("chinese path") << QString::fromUtf8("看 https://a.com/文章/1") << true
                                      << "https://a.com/%E6%96%87%E7%AB%A0/1";
        QTest::newRow("chinese after link") << QString::fromUtf8("http://a.com/x复制打开") << true
                                            << "http://a.com/x%E5%A4%8D%E5%88%B6%E6%89%93%E5%BC%80";
        // A non-ASCII host comes out in its ASCII-compatible encoded form, while the path stays as
        // it was.
        QTest::newRow("chinese host") << QString::fromUtf8("http://例子.中国/a") << true << "http://xn--fsqu00a.xn--fiqs8s/a";
        // Full-width punctuation and the ideographic space count as breaks like an ASCII space, so
        // these texts are refused.
        QTest::newRow("full-width comma") << QString::fromUtf8("http://a.com/x，好") << false << "";
        QTest::newRow("ideographic space") << QString::fromUtf8("http://a.com/x\u3000好") << false << "";
        QTest::newRow("no http") << "ftp://a.com" << false << "";
        QTest::newRow("empty") << "" << false << "";
        // A malformed percent escape makes the link invalid, so nothing is taken.
        QTest::newRow("bad escape") << "http://a.com/%zz" << false << "";
        // "http" is found even inside a word, and the link starts there.
        QTest::newRow("http inside a word") << "nothttp://a.com" << true << "http://a.com";
    }

    void pasteboardRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, link);
        const auto got = AppDelegate::linkFromPasteboardText(text);
        QCOMPARE(got.has_value(), taken);
        if (taken)
            QCOMPARE(*got, link);

        // Through the clipboard: a text without "http" keeps the earlier link; a link that is
        // refused forgets it, so the older one is never published in its place.
        AppDelegate *d = AppDelegate::shared();
        // Seed an earlier link so the test can see whether reading the clipboard keeps it,
        // replaces it or clears it.
        d->setPasteboardStr("http://earlier.com/");
        QGuiApplication::clipboard()->setText(text);
        // SetpastBoardStr reads the clipboard text and reports whether a link was taken from it.
        QCOMPARE(d->SetpastBoardStr(), taken);
        const QString after = taken ? link : text.contains("http") ? QString() : QStringLiteral("http://earlier.com/");
        QCOMPARE(d->pasteboardStr(), after);
    }

    void readList()
    {
        AppDelegate *d = AppDelegate::shared();
        QVERIFY(!d->checkReadflage(12));
        // The same id given as a number and as a string is stored only once.
        d->addReadArticle(12);
        d->addReadArticle(QStringLiteral("12"));
        QCOMPARE(d->articlereadflage().size(), 1);
        QVERIFY(d->checkReadflage(QStringLiteral("12")));
        // Lookups match across int, string and double forms of an id, so 12, "12" and 12.0 find
        // the same entry.
        QVERIFY(d->checkReadflage(12.0));
        QVERIFY(!d->checkReadflage(13));
    }

    void versionAnswer_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("buttons");
        // An optional update offers two buttons, and a forced one offers only the first.
        const QStringList both{QString::fromUtf8("立即更新"), QString::fromUtf8("暂不更新")};
        const QStringList only{QString::fromUtf8("立即更新")};
        QTest::newRow("newer, not forced")
            << QByteArray("{\"update_description\":\"d\",\"link\":\"http://x/\",\"version\":6,\"version_string\":\"6.0\",\"ios\":{\"is_force\":false}}") << both;
        QTest::newRow("newer, forced")
            << QByteArray("{\"update_description\":\"d\",\"link\":\"http://x/\",\"version\":\"7\",\"version_string\":\"7.0\",\"ios\":{\"is_force\":1}}") << only;
        QTest::newRow("newer, no ios")
            << QByteArray("{\"update_description\":\"d\",\"link\":\"http://x/\",\"version\":6,\"version_string\":\"6.0\"}") << both;
        QTest::newRow("same version")
            << QByteArray("{\"update_description\":\"d\",\"link\":\"http://x/\",\"version\":5,\"version_string\":\"5.0\"}") << QStringList();
        // An answer missing version_string or link gives no prompt, even with a newer version.
        QTest::newRow("no version_string")
            << QByteArray("{\"update_description\":\"d\",\"link\":\"http://x/\",\"version\":9}") << QStringList();
        QTest::newRow("no link") << QByteArray("{\"update_description\":\"d\",\"version\":9,\"version_string\":\"9\"}") << QStringList();
        QTest::newRow("not an object") << QByteArray("[1]") << QStringList();
    }

    void versionAnswer()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, buttons);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // A non-object document is passed on as an array value, so the "[1]" row reaches the
        // function instead of an empty object.
        const QJsonValue data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        const auto p = AppDelegate::versionPromptFromAnswer(data);
        // A prompt exists exactly when the row expects buttons, and every prompt shares the same
        // title, message and link.
        QCOMPARE(p.has_value(), !buttons.isEmpty());
        if (p) {
            QCOMPARE(p->title, QString::fromUtf8("升级提示"));
            QCOMPARE(p->message, QStringLiteral("d"));
            QCOMPARE(p->buttons, buttons);
            QCOMPARE(p->link, QStringLiteral("http://x/"));
        }
    }

    void externalLinksOnlyHttp()
    {
        // Only refusals are checked: a file URL, a javascript URL and an empty string all return
        // false.
        QVERIFY(!AppDelegate::openExternalLink("file:///etc/passwd"));
        QVERIFY(!AppDelegate::openExternalLink("javascript:alert(1)"));
        QVERIFY(!AppDelegate::openExternalLink(""));
    }

    void baseAddress_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("base");
        // "/launch" is dropped only when it is the whole last path segment. "/launcher" and an
        // inner "/launch/" stay as they are.
        QTest::newRow("trailing segment") << "http://h:1/api.php/launch" << "http://h:1/api.php";
        QTest::newRow("longer segment kept") << "http://h/launcher/launch" << "http://h/launcher";
        QTest::newRow("inner segment kept") << "http://h/launch/api" << "http://h/launch/api";
        QTest::newRow("query kept") << "http://h/api/launch?x=1" << "http://h/api?x=1";
        QTest::newRow("nothing to drop") << "http://h/api" << "http://h/api";
        QTest::newRow("empty") << "" << "";
    }

    void baseAddress()
    {
        QFETCH(QString, href);
        QFETCH(QString, base);
        QCOMPARE(AppDelegate::baseAddressFromLaunchHref(href), base);
    }

    void smallRules()
    {
        // Signed in, the id is appended to "00000", so "123" gives "00000123". Signed out, the
        // name is "00000" and the id is ignored.
        QCOMPARE(AppDelegate::pushAccountName(true, "123"), QStringLiteral("00000123"));
        QCOMPARE(AppDelegate::pushAccountName(false, "123"), QStringLiteral("00000"));
        // A missing value or 4 counts as not seen; 5 and the string "6" count as seen, so the
        // stored value is read as a number and compared with 5.
        QVERIFY(!AppDelegate::introSeen(QVariant()));
        QVERIFY(!AppDelegate::introSeen(4));
        QVERIFY(AppDelegate::introSeen(5));
        QVERIFY(AppDelegate::introSeen(QStringLiteral("6")));
    }
};

QTEST_MAIN(TestAppEvents)
#include "tst_appevents.moc"
