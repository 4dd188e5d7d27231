#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"

#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include <QPointer>
#include <memory>

namespace BXAccountReply {

BXSuccessBlock afterLoading(BXCustomViewController *screen,
                            std::function<void(int apiStatus, const BXData &data)> then)
{
    return keptAfterLoading(screen, {}, std::move(then));
}

BXSuccessBlock keptAfterLoading(BXCustomViewController *screen,
                                std::function<void(int apiStatus, const BXData &data)> keep,
                                std::function<void(int apiStatus, const BXData &data)> then)
{
    QPointer<BXCustomViewController> self(screen);
    return [self, keep = std::move(keep), then = std::move(then)](int apiStatus, const QString &info, const BXData &data) {
        if (keep)
            keep(apiStatus, data);
        if (!self)
            return;
        self->removLoadingMessage();
        if (!info.isEmpty())
            self->showProgressHUDString(info);
        if (then)
            then(apiStatus, data);
    };
}

namespace {
// One unknown account write of `screen`: ends (and is deleted) once nothing is kept.
class SettleWait : public QObject
{
public:
    SettleWait(BXCustomViewController *screen, std::function<void(bool)> waiting)
        : QObject(screen)
        , m_screen(screen)
        , m_waiting(std::move(waiting))
    {
        QPointer<SettleWait> self(this);
        m_ask = new BXAskWhileUnknown(this, [] { return BXCDataHelper::accountUnsettled(); }, [self] {
            if (!self)
                return;
            if (self->m_screen && self->m_screen->isVisible())
                BXAccountSession::settleWithService([self](bool) {
                    if (self)
                        self->check();
                });
            self->check();
        });
        NotificationCenter::defaultCenter().addObserver(this, BXCDataHelper::kAskAccountNotice,
                                                        [self](const QVariant &, const QVariantMap &) {
                                                            if (self)
                                                                self->m_ask->update();
                                                        });
        // After the settle has run whole (its announcement included).
        NotificationCenter::defaultCenter().addObserver(this, BXAccountSession::kAccountSettledNotice,
                                                        [self](const QVariant &, const QVariantMap &) {
                                                            if (self)
                                                                QMetaObject::invokeMethod(
                                                                    self.data(), [self] {
                                                                        if (self)
                                                                            self->check();
                                                                    },
                                                                    Qt::QueuedConnection);
                                                        });
        m_ask->update();
    }

    void check()
    {
        if (m_done || BXCDataHelper::accountUnsettled())
            return;
        m_done = true;
        if (m_screen)
            BXOutcomeNote::hide(m_screen->view());
        if (m_waiting)
            m_waiting(false);
        deleteLater();
    }

private:
    QPointer<BXCustomViewController> m_screen;
    std::function<void(bool)> m_waiting;
    BXAskWhileUnknown *m_ask = nullptr;
    bool m_done = false;
};
}

BXHttpFailureBlock failedOrUnknown(BXCustomViewController *screen, std::function<void(bool waiting)> waiting,
                                   const QString &fixedText)
{
    QPointer<BXCustomViewController> self(screen);
    const BXHttpFailureBlock said = screen->httpFailureMessage(fixedText);
    return [self, said, waiting = std::move(waiting)](const QString &text) {
        if (!self)
            return;
        if (!BXUnknownWrites::isOutcomeText(text) || !BXCDataHelper::accountUnsettled()) {
            said(text);
            return;
        }
        self->removLoadingMessage();
        BXOutcomeNote::show(self->view(), text);
        if (waiting)
            waiting(true);
        new SettleWait(self, waiting);
    };
}

BXHttpFailureBlock failedOrNoted(BXCustomViewController *screen, std::function<void(bool unknown)> after,
                                 const QString &fixedText)
{
    QPointer<BXCustomViewController> self(screen);
    const BXHttpFailureBlock said = screen->httpFailureMessage(fixedText);
    return [self, said, after = std::move(after)](const QString &text) {
        if (!self)
            return;
        const bool unknown = BXUnknownWrites::isOutcomeText(text);
        if (unknown) {
            self->removLoadingMessage();
            BXOutcomeNote::show(self->view(), text);
        } else {
            said(text);
        }
        if (after)
            after(unknown);
    };
}

void noteGone(BXCustomViewController *screen)
{
    if (screen)
        BXOutcomeNote::hide(screen->view());
}

}
