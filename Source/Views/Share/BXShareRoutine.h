#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class BXCustomViewController;

// The share routine that a screen runs when a target of its share sheet is
// chosen, the report operation after a share, and the report confirmation.
class BXShareRoutine
{
public:
    enum Tag { WechatSession = 0, WechatTimeline = 1, QQ = 2, Sina = 3, Email = 4, CopyLink = 5 };
    static constexpr int kTextLimit = 200;

    // The first `limit` UTF-16 units, one fewer when the cut would split a surrogate pair.
    static QString cutToLimit(const QString &s, int limit = kTextLimit);

    // What one share record becomes for the kit.
    struct Texts {
        QString kitTitle;                // the common share title (empty: not set)
        QString title;                   // the title after the mail step
        QString text;                    // the cut text, posted as content
        QString link;
        std::optional<QString> mailText; // text of the e-mail and SMS shares; none when absent
        QString weiboText;
        QString resourceUrl;             // the picture resource's address
        bool attachDefaultImage = false; // "image_default" goes with the post
    };
    static Texts composeTexts(const BXShare &share);

    // What the routine needs of the screen that runs it.
    struct Host {
        QObject *presenter = nullptr;                    // the presenting screen
        std::function<void(const QString &)> showMessage; // its brief message
        std::function<void()> report;                    // its report operation; empty: none
        bool reportsCopiedLink = false;                  // a copied link runs the report too
        std::function<void()> closeSheet;                // closes the screen's own sheet, if any
    };

    // The usual host: the screen presents and shows the brief messages.
    static Host hostForScreen(BXCustomViewController *screen, std::function<void()> report = {},
                              bool reportsCopiedLink = false);

    // Runs the routine for a tapped tag: with a record, the sheet closes first.
    static void fasongshare(const BXSharePtr &share, int tag, const Host &host);

    // The report operation: the action `rel` from `actions`, sent with {"id": baseId};
    // answers are ignored. Returns whether the action was there.
    static bool submitShare(const QString &rel, const QList<BXActionPtr> &actions, const QJsonValue &baseId);

    // The report confirmation ("确认举报"). Index 0 ("确定") sends `rel` from `actions`
    // with {"id": baseId}; a report the server accepts shows its info or "举报成功",
    // one it refuses or that fails shows its info or the failure's text.
    static void confirmReport(QWidget *screen, const QString &rel, const QList<BXActionPtr> &actions,
                              const QJsonValue &baseId, std::function<void(const QString &)> showMessage);
    static void reportConfirmed(int index, QObject *screen, const QString &rel, const QList<BXActionPtr> &actions,
                                const QJsonValue &baseId, std::function<void(const QString &)> showMessage);
};
