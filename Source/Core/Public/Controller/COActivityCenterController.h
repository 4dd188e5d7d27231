#pragma once
#include "Source/Core/Public/Controller/BXWebViewController.h"

#include "Source/Views/Share/BXShareView.h"

// The activity web page: titled by its action's page_title, loads the action's href
// each time it comes into view. Its page may offer itself for sharing
// ("share_content") or ask the router to open something.
class COActivityCenterController : public BXWebViewController
{
    Q_OBJECT
public:
    explicit COActivityCenterController(QObject *parent = nullptr);
    ~COActivityCenterController() override;

    bool share_content() const { return m_shareContent; }
    BXSharePtr bxShare() const { return m_bxShare; }
    BXShareView *bxshareview() const { return m_shareView; }
    QWidget *shareButtonView() const { return m_shareButtonView; }
    Q_INVOKABLE void shareOnClick();
    void Onclickshare(int tag);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void getMethodFromJs(const QJsonObject &message) override;
    QRectF webViewFrame() const override;

private:
    void loadUI();
    QWidget *navBarRightView();
    bool m_shareContent = false;
    BXSharePtr m_bxShare;
    QPointer<BXShareView> m_shareView;
    QPointer<QWidget> m_shareButtonView;
};
