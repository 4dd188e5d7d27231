#pragma once
#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>

class QLineEdit;
class QObject;
class QWidget;
class UIButton;
class UILabel;
class UIScrollView;
class UIView;
class BXCustomViewController;

// Small builders for the account forms (the phone drew these in interface files).
namespace BXAccountViews {
// A one-line field, taking at most QVInputBound::kTitle units (typed or pasted).
QLineEdit *textField(QWidget *parent, const QString &name, const QString &placeholder, const QRectF &frame,
                     bool secure = false);
UIButton *button(QWidget *parent, const QString &name, const QString &title, const QRectF &frame,
                 const QColor &background = QColor(), const QColor &titleColor = QColor(Qt::white));
UILabel *label(QWidget *parent, const QString &text, const QRectF &frame, double fontSize = 14,
               const QColor &color = QColor(51, 51, 51));
// The standard back item: "icon_fanhui", 44 x 44.
UIButton *backButton(std::function<void()> action);
// The bar of the settings-side screens: title, grey bottom line and the back item.
void setUpNaviBar(BXCustomViewController *screen, const QString &title);
// Rounded corners with clipping, and an optional border.
void roundCorners(QWidget *w, double radius, double borderWidth = 0, const QColor &borderColor = QColor());
// A click on the view itself (not on a child that takes it) runs fn, for as long as owner lives.
void onTap(QWidget *view, QObject *owner, std::function<void()> fn);
// The foot of a scrolling form: the done button rounded and sending, the scroll as tall as the
// form, and a click on the form beside its fields closing the keyboard.
void finishForm(UIScrollView *scroll, UIView *form, UIButton *done, QObject *owner, std::function<void()> send,
                std::function<void()> closeKeyboard);
// Makes the account screens' own images ("icon_jiantou", "选中", "选中框", "导航确认") known by name.
void loadImages();
// The scale of layouts drawn for a 320-point-wide screen.
double designScale();
}
