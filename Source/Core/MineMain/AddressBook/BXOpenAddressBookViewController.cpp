/*
 * Shows the intro page of the address-book friends. viewDidLoad sets up the navigation bar.
 * viewHasBeenLoad places a picture, an explaining text and a button, each measured from the one
 * above it. A tap on the button pushes a new BXAddFriendViewController.
 */
#include "Source/Core/MineMain/AddressBook/BXOpenAddressBookViewController.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"

// The page's picture lives in a resource of the static library: it is registered before use.
// Outside any namespace, as resource initialisation requires.
static void initMeResources()
{
    Q_INIT_RESOURCE(me);
}

BXOpenAddressBookViewController::BXOpenAddressBookViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // A function-local static runs the resource registration only on the first construction.
    static const bool registered = (initMeResources(), true);
    Q_UNUSED(registered);
}

void BXOpenAddressBookViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("通讯录朋友"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), this,
                                                                  "BXleftNavButtonClicked"),
                      nullptr);
}

void BXOpenAddressBookViewController::viewHasBeenLoad()
{
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const QPixmap img = UIImage::named(QStringLiteral("add_friend_mobile"));
    // Dividing by the device pixel ratio gives the picture's size in logical units.
    const double w = img.width() / img.devicePixelRatio();
    const double h = img.height() / img.devicePixelRatio();
    auto *image = new UIImageView(img, view());
    image->setObjectName(QStringLiteral("add_friend_mobile"));
    // The picture sits half its height above the centre. With a screen height of 600 and h of 100,
    // y is 200, so it spans 200–300 instead of 250–350.
    image->setFrame(QRectF((W - w) / 2, (UI::screenHeight() - h) / 2 - h / 2, w, h));
    image->show();
    const QRectF imageFrame = UI::frame(image);
    auto *text = BXAccountViews::label(view(),
                                       QStringLiteral("启用手机通讯录，你可以找到通讯录中使用荟页的好友，可以相互关注，分享好文章"),
                                       QRectF(20, imageFrame.bottom() + 5, W - 40, 50), 11.5 * k, QColor(75, 75, 75));
    text->setNumberOfLines(0);
    text->setTextAlignment(Qt::AlignCenter);
    text->show();
    auto *button = BXAccountViews::button(view(), QStringLiteral("openAddressBookBtn"), QStringLiteral("启用"),
                                          QRectF((W - 232 * k) / 2, imageFrame.bottom() + 5 + 50 + 5, 232 * k, 31.5 * k),
                                          QColor(255, 84, 84));
    BXAccountViews::roundCorners(button, 5);
    button->addAction([this]() { onClickOpenAddressBook(); });
    button->show();
}

void BXOpenAddressBookViewController::onClickOpenAddressBook()
{
    // Each tap builds a new friends page.
    BXpushViewController(new BXAddFriendViewController());
}
