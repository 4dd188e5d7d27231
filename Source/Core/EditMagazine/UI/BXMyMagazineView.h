#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UIView.h"

#include <QPointer>
#include <functional>

class UIImageView;

// A tile of a grid of the user's magazines: the cover with a menu icon, or an
// add tile; on demand an overlay with "分享", "编辑", "置顶" and "删除". It
// reports every tap to its owner and changes no data itself.
class BXMyMagazineView : public UIView
{
    Q_OBJECT
public:
    using TileCallback = std::function<void(const BXMagazineModelPtr &, BXMyMagazineView *)>;

    explicit BXMyMagazineView(const QRectF &frame, QWidget *parent = nullptr);

    void loadView(const BXMagazineModelPtr &magazine, bool addStatus, int tagIndex, bool hiddenMenuView);
    void CreatemenuView(const QRectF &rect, int tagIndex);

    BXMagazineModelPtr bxMagazineModel() const { return m_magazine; }
    UIImageView *menuimageview() const { return m_menuimageview; }

    std::function<void(const BXMagazineModelPtr &)> onClickMagazineInfoBack;
    std::function<void()> onClickAddMagazineViewBack;
    TileCallback onClickMagazineOpenMenuViewBack;
    TileCallback onClickMagazineCloseMenuViewBack;
    TileCallback onClickMagazineShareViewBack;
    TileCallback onClickMagazineEditViewBack;
    TileCallback onClickMagazineMoveOneViewBack;
    TileCallback onClickMagazineDeleteViewBack;

    // The overlay's sizes for a screen height: top inset, entry height, font size.
    struct MenuMetrics {
        double top;
        double entry;
        double font;
    };
    static MenuMetrics menuMetrics(double screenHeight);

private:
    void fire(const TileCallback &cb, bool needsMagazine);
    BXMagazineModelPtr m_magazine;
    QPointer<UIImageView> m_menuimageview;
};
