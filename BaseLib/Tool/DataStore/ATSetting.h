/*
 * Typed accessors over the settings row. Each member maps to a Column index and uses the access
 * that fits its storage: text, raw bytes for the push token, numbers for the switch and times, and
 * flags for the Wi-Fi choices.
 */
#pragma once
#include "BaseLib/Tool/DataStore/BXCDataRow.h"

// The settings row.
class ATSetting : public BXCDataRow
{
public:
    ATSetting();

    QString token() const { return text(Token); }
    void setToken(const QString &v) { setText(Token, v); }
    // The push token as the push client delivered it; null when none.
    QByteArray pushtoken() const { return data(PushToken); }
    void setPushtoken(const QByteArray &v) { setData(PushToken, v); }
    // 1 push messages on, 0 off.
    qint64 pushswitch() const { return number(PushSwitch); }
    void setPushswitch(qint64 v) { setNumber(PushSwitch, v); }
    QString app_version() const { return text(AppVersion); }
    void setApp_version(const QString &v) { setText(AppVersion, v); }
    qint64 backgroundtime() const { return number(BackgroundTime); }
    void setBackgroundtime(qint64 v) { setNumber(BackgroundTime, v); }
    qint64 current_time() const { return number(CurrentTime); }
    void setCurrent_time(qint64 v) { setNumber(CurrentTime, v); }
    // wifidownload and videowifiplay are INTEGER columns read as flags, and both are true in a new
    // row.
    bool wifidownload() const { return flag(WifiDownload); }
    void setWifidownload(bool v) { setFlag(WifiDownload, v); }
    bool videowifiplay() const { return flag(VideoWifiPlay); }
    void setVideowifiplay(bool v) { setFlag(VideoWifiPlay, v); }
    // The web link last published from the copied link.
    QString pastboard() const { return text(Pastboard); }
    void setPastboard(const QString &v) { setText(Pastboard, v); }

    static const char *tableName();
    static QStringList columnNames();
    static QString createStatement();

private:
    // Indexes 0 to 8, in the order of columnNames(). PushToken is a BLOB column, so it is read
    // with data() rather than text().
    enum Column { Token, PushToken, PushSwitch, AppVersion, BackgroundTime, CurrentTime, WifiDownload, VideoWifiPlay, Pastboard };
};
