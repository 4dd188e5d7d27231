#pragma once
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QPointer>

class UIImageView;
class UILabel;
class XLabel;
class UIScrollView;

// About: the application's version and the service's contact lines, each copyable.
class BXAboutViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXAboutViewController(QObject *parent = nullptr);
    void showCopySuccess(const QString &text);

    // The contact lines shown (website, Weibo name, WeChat public account name,
    // feedback QQ, QQ group, WeChat public account id).
    static QStringList contactLines();

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    QPointer<UIView> MainView_;
    QPointer<UIScrollView> scrollview;
    QPointer<UILabel> title_label_;
    QPointer<UIImageView> logo_imageview_;
    QPointer<UILabel> version_title_label_;
    QPointer<UILabel> version_label_;
    QPointer<UILabel> guangwang_label_;
    QPointer<UILabel> weibo_label_;
    QPointer<UILabel> weixin_label_;
    QPointer<UILabel> qq_label_;
    QPointer<UILabel> qq_qun_label_;
    QPointer<UILabel> weixin_content_label_;
    QList<QPointer<UILabel>> m_lines;
    QPointer<UILabel> banquan_label_;
    QPointer<XLabel> guangwang_content_label_;
    QPointer<XLabel> weibo_content_label_;
    QPointer<XLabel> gongzhong_content_lab_;
    QPointer<XLabel> fankui_qq_lab_;
    QPointer<XLabel> qun_qq_lab_;
    QPointer<XLabel> jiaoliu_lab_;
};
