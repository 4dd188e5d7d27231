/*
 * Table-driven tests of BXAccountForm's static checks, which return an empty string for valid
 * input and otherwise the one message to show. They also cover the cache size text and the image
 * kind read from leading bytes. Each slot reads its row's columns through QFETCH by the names its
 * _data function declares.
 */
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"

#include <QtTest>

// The form checks of the account screens, their order, and the small rules they share.
class TestAccountForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void login_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // loginCheck reports the first failure. An empty account beats an empty password, and the
        // account's format is checked before the password.
        QTest::newRow("empty account first") << "" << "" << "请输入账号";
        // Eleven characters with a non-digit get the "correct number" message, while a leading 2
        // or a wrong length (ten or twelve digits) get the other message.
        QTest::newRow("letter in eleven chars") << "1380013800a" << "pw" << "请输入正确的电话号码";
        QTest::newRow("begins with 2") << "23800138000" << "pw" << "手机号码输入不正确,请重新输入";
        QTest::newRow("ten digits") << "1380013800" << "pw" << "手机号码输入不正确,请重新输入";
        QTest::newRow("twelve digits") << "138001380001" << "pw" << "手机号码输入不正确,请重新输入";
        QTest::newRow("empty password") << "13800138000" << "" << "请输入密码";
        QTest::newRow("valid") << "13800138000" << "x" << "";
    }
    void login()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(BXAccountForm::loginCheck(account, password), message);
    }

    void registration_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // registerCheck stops at the first failure, in this order: code, mobile, agreement, empty
        // password, length.
        QTest::newRow("code before all") << "" << "" << false << "" << "请输入验证码";
        QTest::newRow("mobile") << "1234" << "" << false << "" << "请输入手机号码";
        QTest::newRow("agreement after code and mobile") << "1234" << "13800138000" << false << "" << "请接受用户使用协议";
        QTest::newRow("password empty") << "1234" << "13800138000" << true << "" << "请设置密码";
        // The length bounds 6 and 16 are both inclusive, so 5 and 17 characters fail.
        QTest::newRow("5 chars") << "1234" << "13800138000" << true << "12345" << "密码为6-16位字母、数字或符号";
        QTest::newRow("17 chars") << "1234" << "13800138000" << true << QString(17, 'a') << "密码为6-16位字母、数字或符号";
        QTest::newRow("6 chars") << "1234" << "13800138000" << true << "123456" << "";
        QTest::newRow("16 chars") << "1234" << "13800138000" << true << QString(16, 'a') << "";
        // registerCheck only asks that the mobile be non-empty; "abc" passes.
        QTest::newRow("mobile format not tested again") << "1234" << "abc" << true << "123456" << "";
    }
    void registration()
    {
        QFETCH(QString, code);
        QFETCH(QString, mobile);
        QFETCH(bool, agreed);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(BXAccountForm::registerCheck(code, mobile, agreed, password), message);
    }

    void recovery_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << "" << "13800138000" << "abcdef" << "abcdef" << "请输入验证码";
        QTest::newRow("mobile") << "1" << "" << "abcdef" << "abcdef" << "请输入手机号码";
        QTest::newRow("new") << "1" << "13800138000" << "" << "" << "请输入新密码";
        // An empty repeat is reported before any mismatch, and the length is only checked once the
        // two passwords match, so "abc"/"abc" reaches the length rule.
        QTest::newRow("repeat empty before mismatch") << "1" << "13800138000" << "abcdef" << "" << "请确认新密码";
        QTest::newRow("mismatch") << "1" << "13800138000" << "abcdef" << "abcdeg" << "密码输入不一致，请重新输入";
        QTest::newRow("short after match") << "1" << "13800138000" << "abc" << "abc" << "密码为6-16位字母、数字或符号";
        QTest::newRow("ok") << "1" << "13800138000" << "abcdef" << "abcdef" << "";
    }
    void recovery()
    {
        QFETCH(QString, code);
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QCOMPARE(BXAccountForm::recoveryCheck(code, mobile, password, again), message);
    }

    void mobile_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("message");
        // mobileCheck uses the mobile message when the field is empty, not loginCheck's account
        // message. The format messages are the same as in loginCheck.
        QTest::newRow("empty") << "" << "请输入手机号码";
        QTest::newRow("letter") << "1380013800x" << "请输入正确的电话号码";
        QTest::newRow("begins with 2") << "23800138000" << "手机号码输入不正确,请重新输入";
        QTest::newRow("ok") << "13800138000" << "";
    }
    void mobile()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, message);
        QCOMPARE(BXAccountForm::mobileCheck(mobile), message);
    }

    // The checks tested here run every rule, and the message of the last rule that fails is
    // returned, so a later rule's message hides an earlier one's.
    void lastFailureWins_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        // Profile: the sex check runs after the nickname check, so an empty nickname together with
        // sex 2 reports sex. Sex 0 and 1 pass.
        QTest::newRow("profile: both fail -> sex") << "profile" << QStringList{"", "2"} << "请选择性别";
        QTest::newRow("profile: nickname") << "profile" << QStringList{"", "0"} << "请输入昵称";
        QTest::newRow("profile: ok") << "profile" << QStringList{"n", "1"} << "";
        // The rows fit the order current, mismatch, new, repeat. An empty new password with the
        // repeat set to "x" reports the new password, and three empty values report the repeat.
        QTest::newRow("pwd: current and new empty") << "pwd" << QStringList{"", "", "x"} << "请输入新密码";
        QTest::newRow("pwd: all empty") << "pwd" << QStringList{"", "", ""} << "请确认新密码";
        QTest::newRow("pwd: mismatch with empty current") << "pwd" << QStringList{"", "a", "b"} << "密码输入不一致，请重新输入";
        // A password change has no length rule, so a one-character new password passes.
        QTest::newRow("pwd: one char accepted") << "pwd" << QStringList{"old", "a", "a"} << "";
        QTest::newRow("feedback: both empty") << "feedback" << QStringList{"", ""} << "请输入联系方式";
        QTest::newRow("feedback: 301 and no contact") << "feedback" << QStringList{QString(301, u'字'), ""} << "反馈内容最多300字";
        QTest::newRow("feedback: 300 passes") << "feedback" << QStringList{QString(300, u'字'), "qq"} << "";
        QTest::newRow("feedback: content") << "feedback" << QStringList{"", "qq"} << "请输入反馈内容";
    }
    void lastFailureWins()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QString got;
        // The sex value comes in as a string and is turned into an int for profileCheck.
        if (form == "profile")
            got = BXAccountForm::profileCheck(values[0], values[1].toInt());
        else if (form == "pwd")
            got = BXAccountForm::passwordChangeCheck(values[0], values[1], values[2]);
        else
            got = BXAccountForm::feedbackCheck(values[0], values[1]);
        QCOMPARE(got, message);
    }

    void cacheSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero bytes shows the "cleared" text rather than 0.00K.
        QTest::newRow("empty") << qint64(0) << "已清除";
        // 1,572,864 bytes divided by 1,048,576 is 1.5, printed with two decimals as 1.50M.
        QTest::newRow("1.5 MB") << qint64(1.5 * 1024 * 1024) << "1.50M";
        QTest::newRow("500 KB") << qint64(500 * 1024) << "500.00K";
        // Exactly 1,048,576 bytes already switches to megabytes, so the unit boundary counts as
        // megabytes.
        QTest::newRow("exactly 1 MB") << qint64(1024 * 1024) << "1.00M";
        // One byte is 1/1024 K, which rounds to 0.00K.
        QTest::newRow("one byte") << qint64(1) << "0.00K";
    }
    void cacheSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(BXAccountForm::cacheSizeText(bytes), text);
    }

    void imageKind()
    {
        // Recognised leading bytes give a content type and extension, unrecognised bytes give an
        // empty extension, and empty data falls back to application/octet-stream.
        QCOMPARE(BXAccountForm::imageKindOfBytes(QByteArray("\x89PNG\r\n\x1a\nrest", 12)).contentType, "image/png");
        QCOMPARE(BXAccountForm::imageKindOfBytes(QByteArray("\xFF\xD8\xFF\xE0", 4)).extension, "jpg");
        QCOMPARE(BXAccountForm::imageKindOfBytes(QByteArray("GIF89a")).extension, QString());
        QCOMPARE(BXAccountForm::imageKindOfBytes(QByteArray()).contentType, "application/octet-stream");
    }
};

QTEST_MAIN(TestAccountForms)
#include "tst_account_forms.moc"
