/*
 * Builds a request's two failure blocks around one shared closure, so that the HTTP path and the
 * system path react alike.
 */
#include "Source/Views/PublicController/BXSayFailure.h"

#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>

BXSayFailure BXSayFailure::on(BXCustomViewController *screen, std::function<void()> first)
{
    // Through the QPointer, a failure that arrives after the screen is destroyed still runs
    // `first` but shows no message.
    QPointer<BXCustomViewController> self(screen);
    auto say = [self, first = std::move(first)](const QString &text) {
        if (first)
            first();
        if (self && !text.isEmpty())
            self->showProgressHUDString(text);
    };
    // The HTTP block drops the status code and passes on only the text.
    return {[say](int, const QString &info) { say(info); }, say};
}
