/*
 * Builds the reply callbacks for account forms sent under a loading message. Each block holds the
 * screen through a QPointer, so once the screen is destroyed it is never touched; in
 * keptAfterLoading the keep step still runs. The failure blocks split on whether the text is an
 * unknown-outcome sentence. A real failure goes to the screen's own failure message. An unknown
 * one only clears the loading message, and in failedOrNoted it also shows the sentence over the
 * screen.
 */
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"

#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include <QPointer>

namespace BXAccountReply {

BXSuccessBlock afterLoading(BXCustomViewController *screen,
                            std::function<void(int apiStatus, const BXData &data)> then)
{
    // An empty keep makes this the plain form of keptAfterLoading.
    return keptAfterLoading(screen, {}, std::move(then));
}

BXSuccessBlock keptAfterLoading(BXCustomViewController *screen,
                                std::function<void(int apiStatus, const BXData &data)> keep,
                                std::function<void(int apiStatus, const BXData &data)> then)
{
    QPointer<BXCustomViewController> self(screen);
    return [self, keep = std::move(keep), then = std::move(then)](int apiStatus, const QString &info, const BXData &data) {
        // Runs before the liveness test, so the application's record is updated even when the
        // screen has already closed.
        if (keep)
            keep(apiStatus, data);
        if (!self)
            return;
        self->removLoadingMessage();
        // An empty info shows nothing, but the loading message is still removed.
        if (!info.isEmpty())
            self->showProgressHUDString(info);
        if (then)
            then(apiStatus, data);
    };
}

BXHttpFailureBlock failedOrUnknown(BXCustomViewController *screen, std::function<void()> after, const QString &fixedText)
{
    QPointer<BXCustomViewController> self(screen);
    // Built now from the screen, so screen must be non-null when the block is made. Inside the
    // block the screen is reached only through the guarded pointer.
    const BXHttpFailureBlock said = screen->httpFailureMessage(fixedText);
    return [self, said, after = std::move(after)](const QString &text) {
        if (!self)
            return;
        if (BXUnknownWrites::isOutcomeText(text))
            self->removLoadingMessage();
        else
            said(text);
        if (after)
            after();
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
        // Unlike failedOrUnknown, the sentence is put over the screen and stays there until
        // noteGone takes it down.
        if (unknown) {
            self->removLoadingMessage();
            BXshowOutcomeNote(self, text);
        } else {
            said(text);
        }
        // after learns which branch was taken, so the form can decide whether to offer the write
        // again.
        if (after)
            after(unknown);
    };
}

void noteGone(BXCustomViewController *screen)
{
    BXhideOutcomeNote(screen);
}

}
