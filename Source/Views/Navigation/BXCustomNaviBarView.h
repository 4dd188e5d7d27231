#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIViewController.h"

#include <QPointer>


// The bar every screen shows instead of the system bar: 64 points high (20 under
// the status bar), a left item, a centred title, a right item, an optional centre
// item; each side holds either a view or a button.
class BXCustomNaviBarView : public UIView
{
    Q_OBJECT
public:
    // Type 1: blurred background; type 0: background image; other: none.
    BXCustomNaviBarView(const QRectF &frame, int narType, QWidget *parent = nullptr);

    static QSizeF barSize();
    static QSizeF barBtnSize();
    static QSizeF barCenterBtnSize();
    static QRectF rightBtnFrame();
    static QRectF titleViewFrame();

    UILabel *m_labelTitle() const { return m_title; }
    UIImageView *m_imgViewBg() const { return m_imgBg; }
    UIView *m_ViewBg() const { return m_viewBg; }
    UIButton *m_btnLeft() const { return m_left.button; }
    UIButton *m_btnRight() const { return m_right.button; }
    UIButton *m_btnCenter() const { return m_center.button; }
    QWidget *m_LeftView() const { return m_left.view; }
    QWidget *m_RightView() const { return m_right.view; }
    QWidget *m_CenterView() const { return m_center.view; }
    UIViewController *m_viewCtrlParent() const { return m_parent; }
    void setM_viewCtrlParent(UIViewController *c) { m_parent = c; }

    void setTitle(const QString &text);
    void setlabeltitleframe(double dx);
    void setTitleframeWidth(double w);
    // A side is replaced as a whole: its previous view and button leave the bar and are freed.
    void setLeftView(QWidget *view, UIButton *button);
    void setRightBtn(QWidget *view, UIButton *button);
    void setCenterBtn(QWidget *view, UIButton *button);
    void setNarImagebg(const QPixmap &image);
    // Kept for the screens that call it; the bar keeps its own background.
    void setNarviewColorbg(const QColor &) {}

    void showCoverView(QWidget *view);
    void showCoverView(QWidget *view, bool animation);
    void showCoverViewOnTitleView(QWidget *view);
    // A cover taken away stays a hidden child of the bar until shown again or freed.
    void hideCoverView(QWidget *view);
    void hideOriginalBarItem(bool hide);
    Q_INVOKABLE void btnBack(QObject *sender);

    // Bar items. `action` names a slot/Q_INVOKABLE (or a screen-wide action) taking
    // (QObject *sender) or nothing; with no target it travels up the responder chain.
    static QWidget *createLeftNavViewNormal(const QString &imageName, QObject *target, const char *action);
    static QWidget *createRightNavViewNormal(const QString &imageName, QObject *target, const char *action);
    static UIButton *createLeftNaviBarBtnByTitle(const QString &title, const QSizeF &size, QObject *target,
                                                 const char *action, double fontSize = 16);
    static UIButton *createRightNaviBarBtnByTitle(const QString &title, const QSizeF &size, QObject *target,
                                                  const char *action, double fontSize = 16);
    static UIButton *createImgLeftNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                        const QString &selected, QObject *target, const char *action);
    static UIButton *createImgRightNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                         const QString &selected, QObject *target, const char *action);
    static UIButton *createLeftImgNaviBarBtnByImgNormal(const QString &normal, const QString &highlight, QObject *target,
                                                        const char *action);
    static UIButton *createRightImgNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                         QObject *target, const char *action);
    static UIButton *createImgCenterNaviBarBtnByImgNormal(const QString &normal, const QString &highlight,
                                                          const QString &selected, const QSizeF &size, QObject *target,
                                                          const char *action);

private:
    struct Side {
        QPointer<QWidget> view;
        QPointer<UIButton> button;
    };
    void setSide(Side &side, QWidget *view, UIButton *button, const QRectF &standard);
    static UIButton *imageButton(const QString &normal, const QString &highlight, const QString &selected, bool right,
                                 QObject *target, const char *action);
    static UIButton *titleButton(const QString &title, const QSizeF &size, bool right, QObject *target,
                                 const char *action, double fontSize);
    UILabel *m_title = nullptr;
    UIImageView *m_imgBg = nullptr;
    UIView *m_viewBg = nullptr;
    Side m_left, m_right, m_center;
    QPointer<UIViewController> m_parent;
};
