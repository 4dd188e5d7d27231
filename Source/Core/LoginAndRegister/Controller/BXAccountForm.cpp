/*
 * Form checks for the account screens, plus two small formatting helpers. Each check tests its
 * fields in a fixed order and returns the message to show, or an empty string when the form may go
 * ahead. The early-return checks report the first problem found. profileCheck, passwordChangeCheck
 * and feedbackCheck instead overwrite one message as they go, so the last failing test is the one
 * reported. Nothing here touches a screen or keeps any state.
 */
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"

#include "BaseLib/Tool/BXUserPrefs.h"

namespace BXAccountForm {

namespace {
// Mobile numbers: 11 characters beginning with "1".
bool wellFormedMobile(const QString &m)
{
    // Only tests for a leading "1" and exactly 11 UTF-16 units, so "12345678901" passes; the
    // callers' isPureInt step comes before it.
    return m.startsWith(u'1') && m.size() == 11;
}
bool passwordLengthOk(const QString &p)
{
    // Both bounds are inclusive: 6 and 16 characters pass, while 5 and 17 fail.
    return p.size() >= 6 && p.size() <= 16;
}
}

QString loginCheck(const QString &account, const QString &password)
{
    if (account.isEmpty())
        return QStringLiteral("请输入账号");
    if (!BXUserPrefs::isPureInt(account))
        return QStringLiteral("请输入正确的电话号码");
    if (!wellFormedMobile(account))
        return QStringLiteral("手机号码输入不正确,请重新输入");
    if (password.isEmpty())
        return QStringLiteral("请输入密码");
    return {};
}

QString mobileCheck(const QString &mobile)
{
    if (mobile.isEmpty())
        return QStringLiteral("请输入手机号码");
    if (!BXUserPrefs::isPureInt(mobile))
        return QStringLiteral("请输入正确的电话号码");
    if (!wellFormedMobile(mobile))
        return QStringLiteral("手机号码输入不正确,请重新输入");
    return {};
}

QString registerCheck(const QString &code, const QString &mobile, bool agreed, const QString &password)
{
    if (code.isEmpty())
        return QStringLiteral("请输入验证码");
    if (mobile.isEmpty())
        return QStringLiteral("请输入手机号码");
    if (!agreed)
        return QStringLiteral("请接受用户使用协议");
    if (password.isEmpty())
        return QStringLiteral("请设置密码");
    if (!passwordLengthOk(password))
        return QStringLiteral("密码为6-16位字母、数字或符号");
    return {};
}

QString recoveryCheck(const QString &code, const QString &mobile, const QString &password, const QString &again)
{
    if (code.isEmpty())
        return QStringLiteral("请输入验证码");
    if (mobile.isEmpty())
        return QStringLiteral("请输入手机号码");
    if (password.isEmpty())
        return QStringLiteral("请输入新密码");
    if (again.isEmpty())
        return QStringLiteral("请确认新密码");
    // Mismatch is tested before length, so two different 3-character entries report the mismatch
    // rather than the length rule.
    if (password != again)
        return QStringLiteral("密码输入不一致，请重新输入");
    if (!passwordLengthOk(password))
        return QStringLiteral("密码为6-16位字母、数字或符号");
    return {};
}

QString profileCheck(const QString &nickname, int sex)
{
    QString msg;
    if (nickname.isEmpty())
        msg = QStringLiteral("请输入昵称");
    // Any value above 1 counts as not chosen. Because this test comes after the nickname test, it
    // replaces that message when both fail.
    if (sex > 1)
        msg = QStringLiteral("请选择性别");
    return msg;
}

QString passwordChangeCheck(const QString &current, const QString &password, const QString &again)
{
    QString msg;
    if (current.isEmpty())
        msg = QStringLiteral("请输入当前密码");
    if (password.isEmpty())
        msg = QStringLiteral("请输入新密码");
    if (again.isEmpty())
        msg = QStringLiteral("请确认新密码");
    // Reported only when both new fields are filled, so an empty repetition keeps the "请确认新密码"
    // message.
    if (!password.isEmpty() && !again.isEmpty() && password != again)
        msg = QStringLiteral("密码输入不一致，请重新输入");
    return msg;
}

QString feedbackCheck(const QString &content, const QString &contact)
{
    QString msg;
    if (content.isEmpty())
        msg = QStringLiteral("请输入反馈内容");
    if (contact.isEmpty())
        msg = QStringLiteral("请输入联系方式");
    // Tested last, so a 301-unit content with an empty contact reports the length limit rather
    // than the missing contact.
    if (content.size() > 300)
        msg = QStringLiteral("反馈内容最多300字");
    return msg;
}

QString cacheSizeText(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("已清除");
    // Example: 1572864 bytes is 1.5 MB and gives "1.50M". 512000 bytes is about 0.49 MB, which is
    // below 1, so the K branch multiplies back by 1024 and gives "500.00K".
    const float mb = float(bytes) / 1024.0f / 1024.0f;
    if (mb >= 1.0f)
        return QString::asprintf("%.2fM", double(mb));
    return QString::asprintf("%.2fK", double(mb * 1024.0f));
}

ImageKind imageKindOfBytes(const QByteArray &bytes)
{
    // The eight-byte PNG file signature. startsWith is simply false for shorter input.
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(png))
        return {QStringLiteral("png"), QStringLiteral("image/png")};
    // The size test keeps the three index reads inside the array. FF D8 FF opens a JPEG stream.
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF)
        return {QStringLiteral("jpg"), QStringLiteral("image/jpeg")};
    // Unknown bytes get an empty extension and a generic binary content type.
    return {QString(), QStringLiteral("application/octet-stream")};
}

}
