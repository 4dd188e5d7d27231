#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"

#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>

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

}
