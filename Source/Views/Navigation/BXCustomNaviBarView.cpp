/*
 * Builds the custom navigation bar: a background chosen by type, a title label, and three sides
 * (left, right, centre), each holding either a view or a button through setSide. Static factories
 * build bar items with frames already in bar coordinates: 20 points of status area, then a
 * 44-point row, sized from the screen width. Cover views lay over the bar while
 * hideOriginalBarItem hides the side buttons and title, and hideCoverView brings them back.
 */
#include "Source/Views/Navigation/BXCustomNaviBarView.h"

#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Category/UIcolortool.h"

BXCustomNaviBarView::BXCustomNaviBarView(const QRectF &frame, int narType, QWidget *parent)
    : UIView(frame, parent)
{
    setObjectName(QStringLiteral("m_viewNaviBar"));
    setBackgroundColor(Qt::transparent);
    // Type 1 gets a tinted plain view and type 0 an image view filled later by setNarImagebg. Any
    // other type gets neither, so both pointers stay null.
    if (narType == 1) {
        // The extra-light blur: a milky, nearly opaque white.
        m_viewBg = new UIView(bounds(), this);
        m_viewBg->setObjectName(QStringLiteral("m_ViewBg"));
        m_viewBg->setBackgroundColor(QColor(248, 248, 248, 240));
        m_viewBg->show();
    } else if (narType == 0) {
        m_imgBg = new UIImageView(this);
        m_imgBg->setObjectName(QStringLiteral("m_imgViewBg"));
        UI::setFrame(m_imgBg, bounds());
        m_imgBg->show();
    }
    m_title = new UILabel(titleViewFrame(), this);
    m_title->setObjectName(QStringLiteral("m_labelTitle"));
    m_title->setTextColor(BXColorUtil::colorWithHexString(QStringLiteral("000000")));
    m_title->setFont(UIFont::boldSystemFont(16));
    m_title->setTextAlignment(Qt::AlignHCenter);
    m_title->show();
}

// The width follows the screen, not the frame given to the constructor.
QSizeF BXCustomNaviBarView::barSize() { return QSizeF(UI::screenWidth(), 64); }
QSizeF BXCustomNaviBarView::barBtnSize() { return QSizeF(64, 64); }
QSizeF BXCustomNaviBarView::barCenterBtnSize() { return QSizeF(160, 64); }
QRectF BXCustomNaviBarView::rightBtnFrame()
{
    const QSizeF s = barBtnSize();
    // For a 375-wide screen: x = 375 - 64 - 20 = 291, y = (64 - 64) / 2 = 0.
    return QRectF(UI::screenWidth() - s.width() - 20, (64 - s.height()) / 2, s.width(), s.height());
}
// For a 375-wide screen: x 70, width 235, leaving 70 points on each side for the 66-wide side
// items.
QRectF BXCustomNaviBarView::titleViewFrame() { return QRectF(70, 27, UI::screenWidth() - 140, 30); }

void BXCustomNaviBarView::setTitle(const QString &text)
{
    // Only the width is reset, so a shift from setlabeltitleframe survives, while a width set by
    // setTitleframeWidth is replaced.
    QRectF f = UI::frame(m_title);
    f.setWidth(UI::screenWidth() - 140);
    UI::setFrame(m_title, f);
    m_title->setText(text);
}

void BXCustomNaviBarView::setlabeltitleframe(double dx)
{
    // Shifts are relative to the current frame, so repeated calls add up.
    UI::setFrame(m_title, UI::frame(m_title).translated(dx, 0));
}

void BXCustomNaviBarView::setTitleframeWidth(double w)
{
    QRectF f = UI::frame(m_title);
    f.setWidth(w);
    UI::setFrame(m_title, f);
}

void BXCustomNaviBarView::setSide(Side &side, QWidget *view, UIButton *button, const QRectF &standard)
{
    if (side.view && side.view != view)
        UI::removeFromSuperview(side.view);
    // With a view the button argument is ignored, so the current button goes in any case.
    if (side.button && (view || side.button != button))
        UI::removeFromSuperview(side.button);
    // Both fields are cleared first, so the side ends holding one item or none. Passing two nulls
    // simply empties it.
    side.view = nullptr;
    side.button = nullptr;
    if (view) {
        side.view = view;
        // A view with no width of its own gets the side's standard frame; one with a width keeps
        // its frame.
        if (UI::frame(view).width() <= 0)
            UI::setFrame(view, standard);
        UI::addSubview(this, view);
        // The early return means a view always wins over a button passed with it.
        return;
    }
    if (button) {
        side.button = button;
        button->setExclusiveTouch(true);
        UI::addSubview(this, button);
    }
}

void BXCustomNaviBarView::setLeftView(QWidget *view, UIButton *button)
{
    // For a 375-wide screen the right side lands at x = 375 - 66 - 15 = 294, and the centre spans
    // x 66 with width 243.
    setSide(m_left, view, button, QRectF(0, 20, 66, 44));
}

void BXCustomNaviBarView::setRightBtn(QWidget *view, UIButton *button)
{
    setSide(m_right, view, button, QRectF(UI::screenWidth() - 66 - 15, 20, 66, 44));
}

void BXCustomNaviBarView::setCenterBtn(QWidget *view, UIButton *button)
{
    setSide(m_center, view, button, QRectF(66, 20, UI::screenWidth() - 132, 44));
}

void BXCustomNaviBarView::setNarImagebg(const QPixmap &image)
{
    // Only a type-0 bar has an image view; on other bars this does nothing.
    if (m_imgBg)
        m_imgBg->setImage(image);
}

void BXCustomNaviBarView::showCoverView(QWidget *view) { showCoverView(view, false); }

void BXCustomNaviBarView::showCoverView(QWidget *view, bool animation)
{
    if (!view)
        return;
    hideOriginalBarItem(true);
    // The frame is read before reparenting and set again afterwards, so the view keeps the same
    // numbers, now in bar coordinates.
    const QRectF f = UI::frame(view);
    view->setParent(this);
    UI::setFrame(view, f);
    UI::setAlpha(view, 0.4);
    view->raise();
    view->show();
    // The QPointer lets animation frames after the view is deleted do nothing. The fade runs from
    // alpha 0.4 to 1 over 0.2.
    QPointer<QWidget> v(view);
    if (animation)
        UI::animate(view, 0.2, [v](double t) {
            if (v)
                UI::setAlpha(v, 0.4 + 0.6 * t);
        });
    else
        UI::setAlpha(view, 1.0);
}

void BXCustomNaviBarView::showCoverViewOnTitleView(QWidget *view)
{
    if (!view)
        return;
    // Only the title is hidden; side buttons stay. A later hideCoverView shows the title again
    // through hideOriginalBarItem(false).
    m_title->hide();
    view->setParent(this);
    UI::setFrame(view, UI::frame(m_title));
    view->raise();
    view->show();
}

void BXCustomNaviBarView::hideCoverView(QWidget *view)
{
    hideOriginalBarItem(false);
    // The items are shown again in every case; the cover is hidden only if it is still the bar's
    // child.
    if (view && view->parentWidget() == this)
        view->hide();
}

void BXCustomNaviBarView::hideOriginalBarItem(bool hide)
{
    // Only side buttons are toggled. Side views stay as they are.
    for (UIButton *b : {m_left.button.data(), m_right.button.data(), m_center.button.data()})
        if (b)
            b->setHidden(hide);
    m_title->setHidden(hide);
}

void BXCustomNaviBarView::btnBack(QObject *)
{
    // With no parent controller, or one outside a navigation controller, nothing happens.
    if (m_parent)
        if (UINavigationController *nav = m_parent->navigationController())
            nav->popViewController(true);
}

// ---------------------------------------------------------------- items

QWidget *BXCustomNaviBarView::createLeftNavViewNormal(const QString &imageName, QObject *target, const char *action)
{
    // The holder has no parent and uses a bar-coordinate frame. The image sits centred at (33,
    // 22), under a full-size button showing the same image when normal and when highlighted.
    auto *holder = new UIView(QRectF(0, 20, 66, 44));
    holder->setObjectName(QStringLiteral("leftNavView"));
    const QPixmap img = UIImage::named(imageName);
    auto *iv = new UIImageView(img, holder);
    UI::setCenter(iv, QPointF(33, 22));
    iv->show();
    auto *button = new UIButton(holder);
    button->setObjectName(QStringLiteral("leftNavButton"));
    UI::setFrame(button, QRectF(0, 0, 66, 44));
    button->setImage(img, UIButton::Normal);
    button->setImage(img, UIButton::Highlighted);
    button->setExclusiveTouch(true);
    button->addTarget(target, action);
    button->show();
    return holder;
}

QWidget *BXCustomNaviBarView::createRightNavViewNormal(const QString &imageName, QObject *target, const char *action)
{
    // Built as the left item, then renamed and moved to the screen's right edge, for example x =
    // 375 - 66 = 309.
    QWidget *w = createLeftNavViewNormal(imageName, target, action);
    w->setObjectName(QStringLiteral("rightNavView"));
    if (auto *b = w->findChild<UIButton *>(QStringLiteral("leftNavButton")))
        b->setObjectName(QStringLiteral("rightNavButton"));
    UI::setFrame(w, QRectF(UI::screenWidth() - 66, 20, 66, 44));
    return w;
}

UIButton *BXCustomNaviBarView::titleButton(const QString &title, const QSizeF &size, bool right, QObject *target,
                                           const char *action, double fontSize)
{
    auto *b = new UIButton();
    b->setTitle(title);
    b->setTitleColor(Qt::white);
    b->setTitleFont(UIFont::systemFont(fontSize));
    BXUtilityFunc::label(b, 8, 1);
    // The button sits 15 points from the chosen edge and is centred in the 44-point row: a height
    // of 30 gives y = 7 + 20 = 27.
    const double x = right ? UI::screenWidth() - size.width() - 15 : 15;
    b->setFrame(QRectF(x, (44 - size.height()) / 2 + 20, size.width(), size.height()));
    b->setExclusiveTouch(true);
    b->addTarget(target, action);
    return b;
}

UIButton *BXCustomNaviBarView::createLeftNaviBarBtnByTitle(const QString &title, const QSizeF &size, QObject *target,
                                                           const char *action, double fontSize)
{
    return titleButton(title, size, false, target, action, fontSize);
}

UIButton *BXCustomNaviBarView::createRightNaviBarBtnByTitle(const QString &title, const QSizeF &size, QObject *target,
                                                            const char *action, double fontSize)
{
    return titleButton(title, size, true, target, action, fontSize);
}

UIButton *BXCustomNaviBarView::imageButton(const QString &normal, const QString &highlight, const QString &selected,
                                           bool right, QObject *target, const char *action)
{
    auto *b = new UIButton();
    const QPixmap n = UIImage::named(normal);
    b->setImage(n, UIButton::Normal);
    // Empty highlight or selected names fall back to the normal image, and the frame takes the
    // normal image's size.
    b->setImage(highlight.isEmpty() ? n : UIImage::named(highlight), UIButton::Highlighted);
    b->setImage(selected.isEmpty() ? n : UIImage::named(selected), UIButton::Selected);
    // A 24×24 image on a 375-wide screen gives, on the right, x = 336 and y = 10 + 20 = 30.
    const double x = right ? UI::screenWidth() - n.width() - 15 : 15;
    b->setFrame(QRectF(x, (44 - n.height()) / 2.0 + 20, n.width(), n.height()));
    b->setExclusiveTouch(true);
    b->addTarget(target, action);
    return b;
}

UIButton *BXCustomNaviBarView::createImgLeftNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                                  const QString &selected, QObject *target,
                                                                  const char *action)
{
    return imageButton(normal, highlight, selected, false, target, action);
}

UIButton *BXCustomNaviBarView::createImgRightNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                                   const QString &selected, QObject *target,
                                                                   const char *action)
{
    return imageButton(normal, highlight, selected, true, target, action);
}

UIButton *BXCustomNaviBarView::createLeftImgNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                                  QObject *target, const char *action)
{
    // The normal name is passed as the selected one, so the selected state shows the normal image.
    return imageButton(normal, highlight, normal, false, target, action);
}

UIButton *BXCustomNaviBarView::createRightImgNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                                   QObject *target, const char *action)
{
    return imageButton(normal, highlight, normal, true, target, action);
}

UIButton *BXCustomNaviBarView::createImgCenterNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                                    const QString &selected, const QSizeF &,
                                                                    QObject *target, const char *action)
{
    // Built as a left image button, then moved to x = screenWidth - 66 while keeping the image's
    // size and vertical centring.
    UIButton *b = imageButton(normal, highlight, selected, false, target, action);
    const QPixmap n = UIImage::named(normal);
    b->setFrame(QRectF(UI::screenWidth() - 66, (44 - n.height()) / 2.0 + 20, n.width(), n.height()));
    return b;
}
