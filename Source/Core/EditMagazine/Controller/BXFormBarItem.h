#pragma once
#include <QString>
#include <QtCore/qnamespace.h>
#include <functional>

class QWidget;
class UIButton;
class UILabel;

// The bar's right item of the magazine forms (create, edit): a label naming what the form sends, grey until
// there is something to send, under a 44-point button that sends it, one touch at a time.
struct BXFormBarItem {
    QWidget *view = nullptr;
    UILabel *label = nullptr;
    UIButton *button = nullptr;

    static BXFormBarItem make(const QString &text, const QString &labelName, const QString &buttonName,
                              Qt::Alignment labelAlignment, std::function<void()> send);
};
