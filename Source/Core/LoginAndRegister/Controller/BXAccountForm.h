#pragma once
#include <QByteArray>
#include <QString>

// The form checks of the account screens and the small rules they share.
// Each check answers the text to show, or an empty text when the form may go.
// Login, registration and recovery stop at the first failing check; profile,
// password change and feedback show the last one that failed.
namespace BXAccountForm {

// Login: account (mobile number) and password.
QString loginCheck(const QString &account, const QString &password);
// The mobile number before an SMS code is asked for.
QString mobileCheck(const QString &mobile);
// Registration: code, mobile, agreement ticked, password.
QString registerCheck(const QString &code, const QString &mobile, bool agreed, const QString &password);
// Password recovery: code, mobile, new password and its repetition.
QString recoveryCheck(const QString &code, const QString &mobile, const QString &password, const QString &again);
// Profile: nickname and sex (1 male, 0 female, 2 not chosen).
QString profileCheck(const QString &nickname, int sex);
// Password change: current, new and repeated password.
QString passwordChangeCheck(const QString &current, const QString &password, const QString &again);
// Feedback: content (at most 300 UTF-16 units) and contact.
QString feedbackCheck(const QString &content, const QString &contact);

// The cache size as the settings screen shows it: "已清除", "1.50M", "500.00K".
QString cacheSizeText(qint64 bytes);

// What an uploaded image's bytes are, for its file name and content type.
struct ImageKind {
    QString extension;   // "png", "jpg", or empty when unknown
    QString contentType; // "image/png", "image/jpeg", or "application/octet-stream"
};
ImageKind imageKindOfBytes(const QByteArray &bytes);

}
