/*
 * Typed accessors over one BXCDataRow. Each getter and setter reads or writes one column by its
 * Column index, through flag, number, optionalNumber or text to match how that column is stored.
 * Table name, column names and schema are static, so the store can create and read the table
 * before any row exists.
 */
#pragma once
#include "BaseLib/Tool/DataStore/BXCDataRow.h"

// The account row: the signed-in user, or the signed-out row after a reset.
// Texts are nil when null; sex, file_id and title are nil when unset.
class ATAccount : public BXCDataRow
{
public:
    ATAccount();

    // Stored as an INTEGER column and read as a flag. A new or reset row has it false and base_id
    // 0.
    bool active() const { return flag(Active); }
    void setActive(bool v) { setFlag(Active, v); }
    qint64 base_id() const { return number(BaseId); }
    void setBase_id(qint64 v) { setNumber(BaseId, v); }
    QString username() const { return text(Username); }
    void setUsername(const QString &v) { setText(Username, v); }
    QString mobile() const { return text(Mobile); }
    void setMobile(const QString &v) { setText(Mobile, v); }
    QString nickname() const { return text(Nickname); }
    void setNickname(const QString &v) { setText(Nickname, v); }
    // sex, file_id and title go through the optional form, so an unset value stays apart from a
    // stored 0.
    std::optional<qint64> sex() const { return optionalNumber(Sex); }
    void setSex(std::optional<qint64> v) { setOptionalNumber(Sex, v); }
    QString head_url() const { return text(HeadUrl); }
    void setHead_url(const QString &v) { setText(HeadUrl, v); }
    std::optional<qint64> file_id() const { return optionalNumber(FileId); }
    void setFile_id(std::optional<qint64> v) { setOptionalNumber(FileId, v); }
    std::optional<qint64> title() const { return optionalNumber(Title); }
    void setTitle(std::optional<qint64> v) { setOptionalNumber(Title, v); }
    QString title_text() const { return text(TitleText); }
    void setTitle_text(const QString &v) { setText(TitleText, v); }
    qint64 status() const { return number(Status); }
    void setStatus(qint64 v) { setNumber(Status, v); }
    QString status_text() const { return text(StatusText); }
    void setStatus_text(const QString &v) { setText(StatusText, v); }
    QString base_description() const { return text(BaseDescription); }
    void setBase_description(const QString &v) { setText(BaseDescription, v); }
    QString create_time() const { return text(CreateTime); }
    void setCreate_time(const QString &v) { setText(CreateTime, v); }
    QString change_time() const { return text(ChangeTime); }
    void setChange_time(const QString &v) { setText(ChangeTime, v); }
    QString token() const { return text(Token); }
    void setToken(const QString &v) { setText(Token, v); }
    // 0 signed out, 1 password login or registration, 2 WeChat, QQ or Weibo.
    qint64 login_type() const { return number(LoginType); }
    void setLogin_type(qint64 v) { setNumber(LoginType, v); }

    static const char *tableName();
    static QStringList columnNames();
    static QString createStatement();

private:
    // The enumerator values are column indexes, Active = 0 through LoginType = 16. Their order
    // must match columnNames() and the constructor's defaults.
    enum Column {
        Active, BaseId, Username, Mobile, Nickname, Sex, HeadUrl, FileId, Title, TitleText, Status, StatusText,
        BaseDescription, CreateTime, ChangeTime, Token, LoginType
    };
};
