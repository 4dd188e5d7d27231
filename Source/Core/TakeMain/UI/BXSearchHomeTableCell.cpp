/*
 * Fills a grid row with up to three magazine covers. Each loadCellWithdata call first removes the
 * views it added before. It then sizes the row to 134/320 of the screen's width and builds two
 * side lines, a box and, for each magazine, a picture with a button over it. Each button carries
 * 2000 minus its index, and a tap maps that back to the index in the kept group and calls the
 * host's callback.
 */
#include "Source/Core/TakeMain/UI/BXSearchHomeTableCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Category/UIcolortool.h"

#include <QPointer>

BXSearchHomeTableCell::BXSearchHomeTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent)
    : UITableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
}

void BXSearchHomeTableCell::loadCellWithdata(const QList<BXMagazineModelPtr> &group)
{
    // A reused row first drops the covers of its previous group.
    for (QWidget *w : std::as_const(m_added))
        UI::removeFromSuperview(w);
    m_added.clear();
    m_group = group;
    const double W = UI::screenWidth();
    // For example, W = 320 gives ch = 134, and W = 375 gives about 157.
    const double ch = W * 134 / 320;
    UI::setFrame(this, QRectF(UI::frame(this).topLeft(), QSizeF(W, ch)));
    UI::setFrame(contentView(), QRectF(0, 0, W, ch));
    const QColor lineColor = UIcolortool::colorWithHexString(QStringLiteral("e8e8e8"));
    for (double x : {10.0, W - 11}) {
        auto *l = new UIView(QRectF(x, 0, 1, ch), contentView());
        l->setBackgroundColor(lineColor);
        l->show();
        m_added << l;
    }
    auto *box = new UIView(QRectF(10, 0, W - 20, ch), contentView());
    box->setObjectName(QStringLiteral("coverBox"));
    box->show();
    m_added << box;
    const double cw = W - 20;
    for (int i = 0; i < group.size() && i < 3; ++i) {
        // Three equal covers in a box cw wide, with 20-point margins and gaps (80 in all). At W =
        // 320, cw = 300, so each cover is about 73.3 wide at x = 20, 113.3 and 206.7, 17 down and
        // 100 tall.
        const QRectF f(i * ((cw - 80) / 3 + 20) + 20, 17, (cw - 80) / 3, ch - 34);
        auto *iv = new UIImageView(box);
        iv->setFrame(f);
        iv->setContentMode(UIViewContentMode::ScaleAspectFill);
        const BXPicturePtr pic = group[i] ? group[i]->img_info() : nullptr;
        UIImageCache::shared().setImage(iv, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
        iv->show();
        auto *b = new UIButton(box);
        b->setObjectName(QStringLiteral("cover_%1").arg(i));
        b->setFrame(f);
        UI::setTag(b, 2000 - i);
        const int tag = 2000 - i;
        // The tag is captured by value, so the tap does not read the button's tag back.
        b->addAction([this, tag]() { onClickMagazineBtn(tag); });
        b->show();
    }
}

void BXSearchHomeTableCell::onClickMagazineBtn(int tag)
{
    const int index = 2000 - tag;
    // A tag whose index falls outside the current group is ignored, and so is a null record.
    if (index < 0 || index >= m_group.size())
        return;
    if (m_group[index] && m_onMagazine)
        m_onMagazine(m_group[index]);
}
