/*
 * Builds the picture rows that show a picture and a title, and the magazine rows that add a
 * two-line description and a subscribe button. The base constructor makes the main view, the
 * picture and the title. A subclass then makes its own labels and calls addListButtonAndLine, so
 * the full-size button lies over them. setModel_source keeps the record only when it is a magazine
 * and hands it to setcontrollerdate to fill the views. layoutRow and layoutMagazineRow multiply
 * design frames by the design scale. A tap passes a copy of the record to the host's callback, and
 * subclasses decide through isOwn when the subscribe button hides.
 */
#include "Source/Core/TakeMain/UI/BXPictureRowCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"
#include "Source/Views/BXUnknownState.h"

using BXSubscribeViews::scaled;

BXPictureRowCell::BXPictureRowCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent,
                                   const QString &pictureName, bool whiteMain)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    // With whiteMain the shared helper gives a white main view; otherwise the row itself is white
    // and the main view gets no background here.
    if (whiteMain) {
        m_main = BXRowParts::addRowMain(contentView());
    } else {
        setBackgroundColor(Qt::white);
        m_main = new UIView(contentView());
        m_main->setObjectName(QStringLiteral("mainview_"));
    }
    m_cover = new BXRoundImageView(m_main);
    m_cover->setObjectName(pictureName);
    m_cover->setCornerRadius(6);
    m_title = new UILabel(m_main);
    m_title->setObjectName(QStringLiteral("title_label_"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_main, m_cover, m_title})
        w->show();
}

// Call this after the subclass's labels exist, because a later child of m_main is drawn over
// earlier ones, so the button covers the labels and takes their taps. It must also run before the
// first layout, since layoutRow uses m_list and m_line.
void BXPictureRowCell::addListButtonAndLine()
{
    m_list = new UIButton(m_main);
    m_list->setObjectName(QStringLiteral("list_btn_"));
    m_list->show();
    // The rule goes into the content view rather than m_main, so it can sit at the row's bottom
    // edge even when m_main is shorter.
    m_line = BXRowParts::addRowLine(contentView());
    m_line->show();
}

void BXPictureRowCell::layoutRow(double height, const QRectF &picture, const QRectF &title, double listWidth)
{
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    // h is the row's current height, which can differ from height * k; the rule follows h, while
    // the main view and button follow the design height.
    const double h = UI::frame(this).height();
    UI::setFrame(contentView(), QRectF(0, 0, W, h));
    m_main->setFrame(QRectF(0, 0, W, height * k));
    // A half-point rule on the bottom edge: for h = 78 it spans y 77.5 to 78.
    m_line->setFrame(QRectF(0, h - 0.5, W, 0.5));
    // A listWidth of 0 makes the button span the screen; otherwise it is scaled, so listWidth 200
    // at k = 1.5 gives 300 points.
    m_list->setFrame(QRectF(0, 0, listWidth > 0 ? listWidth * k : W, height * k));
    m_cover->setFrame(scaled(picture, k));
    UI::setFrame(m_title, scaled(title, k));
    // Raised last so no sibling in the content view covers the rule.
    m_line->raise();
}

// ---------------------------------------------------------------- magazine rows

BXMagazineRowCell::BXMagazineRowCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent,
                                     const QString &coverName, bool whiteMain)
    : BXPictureRowCell(style, reuseIdentifier, parent, coverName, whiteMain)
{
    // BXRoundImageView paints aspect-fill pictures centred and cropped to the rounded frame.
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_desc = new UILabel(m_main);
    m_desc->setObjectName(QStringLiteral("take_description_label_"));
    m_desc->setNumberOfLines(2);
    m_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_desc->show();
    // Made after m_desc, so the full-size button covers the description. Made before m_subscribe,
    // so the subscribe button lies over the full-size button and gets its own taps.
    addListButtonAndLine();
    m_subscribe = new UIButton(m_main);
    m_subscribe->setObjectName(QStringLiteral("take_dingyue_btn_"));
    m_subscribe->setTitleFont(UIFont::systemFont(13));
    m_subscribe->show();
    m_list->addAction([this]() { onClickListBtn(); });
    m_subscribe->addAction([this]() { onClickSubscribeBtn(); });
}

void BXMagazineRowCell::onClickListBtn()
{
    const BXMagazineModelPtr m = m_magazine; // a copy: the row may be reused while the callback runs
    if (m && m_onList)
        m_onList(m);
}

void BXMagazineRowCell::onClickSubscribeBtn()
{
    const BXMagazineModelPtr m = m_magazine;
    if (m && m_onDingYue)
        m_onDingYue(m);
}

void BXMagazineRowCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    // A missing or non-magazine record leaves m_magazine null, so setcontrollerdate shows the
    // placeholder image, empty texts and no subscribe button.
    m_magazine = model && model->meta().inherits(BXMagazineModel::staticMeta())
                     ? std::static_pointer_cast<BXMagazineModel>(model)
                     : nullptr;
    setcontrollerdate(m_magazine);
    setNeedsLayout();
}

void BXMagazineRowCell::setcontrollerdate(const BXMagazineModelPtr &magazine)
{
    // With no picture the cache gets an empty address and falls back to the placeholder image.
    const BXPicturePtr pic = magazine ? magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(m_cover, pic ? pic->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(magazine ? magazine->title() : QString());
    m_desc->setText(magazine ? magazine->base_description() : QString());
    // The early return hides the button but leaves its previous title and background in place.
    if (!magazine || isOwn(*magazine)) {
        m_subscribe->setHidden(true);
        return;
    }
    m_subscribe->setHidden(false);
    // The toggle's look depends only on is_subscribed. Subscribed uses the "yi_dingyue_btn"
    // background and a grey title; otherwise it uses "dingyue_btn" and a black title.
    const bool subscribed = magazine->is_subscribed().boolValue();
    m_subscribe->setBackgroundImage(UIImage::named(subscribed ? QStringLiteral("yi_dingyue_btn") : QStringLiteral("dingyue_btn")));
    m_subscribe->setTitle(subscribed ? QStringLiteral("已订阅") : QStringLiteral("订阅"));
    m_subscribe->setTitleColor(subscribed ? QColor(127, 127, 127) : QColor(Qt::black));
    BXChanges::showWaiting(m_subscribe, BXChanges::waitingNote(magazine));
}

void BXMagazineRowCell::layoutMagazineRow(double height, const QRectF &cover, const QRectF &title, const QRectF &desc,
                                          const QRectF &subscribe, double listWidth)
{
    const double k = UI::designScale();
    // layoutRow sets the main view, button, rule, picture and title first; then the description
    // and subscribe frames are scaled by the same k.
    layoutRow(height, cover, title, listWidth);
    UI::setFrame(m_desc, scaled(desc, k));
    m_subscribe->setFrame(scaled(subscribe, k));
}
