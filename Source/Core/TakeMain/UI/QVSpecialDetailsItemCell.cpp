/*
 * Draws one item of a special topic's page from a precomputed QVSpecialDetailsItemFrameModel.
 * Every frame and text comes from that model, and the row height is its cellHeight.
 * setModel_source accepts only that model type; setModel applies it, or hides the main views when
 * there is none. layoutSubviews applies the same model again on every pass. Taps on the bottom
 * strip and on the contributor's name reach a delegate, with the matching tag, through
 * specialDetailsItemCellActions.
 */
#include "Source/Core/TakeMain/UI/QVSpecialDetailsItemCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Category/UIcolortool.h"
#include <QPainter>

namespace {
QColor hex(const char *h) { return UIcolortool::colorWithHexString(QString::fromLatin1(h)); }

// The picture with its thin grey frame.
class BorderedImageView : public UIImageView
{
public:
    using UIImageView::UIImageView;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        UIImageView::paintEvent(e);
        QPainter p(this);
        p.setPen(QPen(hex("B8B8B8"), 0.5));
        // The half-point stroke is centred on a rectangle inset by a quarter point, so the whole
        // line falls inside the view's bounds.
        p.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    }
};
}

QVSpecialDetailsItemCell::QVSpecialDetailsItemCell(UITableViewCell::Style style, const QString &reuseIdentifier,
                                                   QWidget *parent)
    : BXBindableCell(style, reuseIdentifier, parent)
{
    setSelectionStyleNone(true);
    setBackgroundColor(Qt::white);
    UIView *c = contentView();
    m_recommend = new UILabel(c);
    m_recommend->setObjectName(QStringLiteral("recommendLabel"));
    m_recommend->setFont(QVSpecialDetailsItemFrameModel::recommendFont());
    m_recommend->setTextColor(Qt::lightGray);
    m_recommend->setNumberOfLines(0);
    m_title = new UILabel(c);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(QVSpecialDetailsItemFrameModel::titleFont());
    m_title->setTextColor(Qt::black);
    m_title->setNumberOfLines(0);
    m_pic = new BorderedImageView(c);
    m_pic->setObjectName(QStringLiteral("picView"));
    m_pic->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_line = new UIView(c);
    m_line->setObjectName(QStringLiteral("lineView"));
    m_line->setBackgroundColor(QColor(211, 211, 211, 128));
    m_line->hide();
    m_strip = new UIButton(c);
    m_strip->setObjectName(QStringLiteral("toQuivPageView"));
    UI::setBackgroundColor(m_strip, Qt::white);
    UI::setTag(m_strip, kStripTag);
    m_strip->addAction([this] { specialDetailsItemCellActions(kStripTag); });
    // The name button, the "推荐" label and the view count are children of the strip, so their
    // frames are relative to it and they hide along with it.
    m_userName = new UIButton(m_strip);
    m_userName->setObjectName(QStringLiteral("userNameBtn"));
    m_userName->setTitleFont(QVSpecialDetailsItemFrameModel::smallFont());
    m_userName->setTitleColor(hex("5F81FF"));
    UI::setTag(m_userName, kUserNameTag);
    m_userName->addAction([this] { specialDetailsItemCellActions(kUserNameTag); });
    m_tuijian = new UILabel(m_strip);
    m_tuijian->setObjectName(QStringLiteral("tuijianStrLabel"));
    m_tuijian->setFont(QVSpecialDetailsItemFrameModel::smallFont());
    m_tuijian->setTextColor(hex("A2A2A2"));
    m_tuijian->setText(QStringLiteral(" 推荐"));
    m_seeNumber = new UILabel(m_strip);
    m_seeNumber->setObjectName(QStringLiteral("seeNumberLabel"));
    m_seeNumber->setFont(QVSpecialDetailsItemFrameModel::smallFont());
    m_seeNumber->setTextColor(hex("A2A2A2"));
    m_magin = new UIView(c);
    m_magin->setObjectName(QStringLiteral("maginView"));
    m_magin->setBackgroundColor(QColor(242, 242, 242));
    for (QWidget *w : std::initializer_list<QWidget *>{m_recommend, m_title, m_pic, m_strip, m_userName, m_tuijian,
                                                       m_seeNumber, m_magin})
        w->show();
}

double QVSpecialDetailsItemCell::heightWithModel(const BXModelPtr &model)
{
    // Returns 0 for a null model or any other type, so such a row takes no height.
    if (!model || !model->meta().inherits(QVSpecialDetailsItemFrameModel::staticMeta()))
        return 0;
    return std::static_pointer_cast<QVSpecialDetailsItemFrameModel>(model)->cellHeight();
}

void QVSpecialDetailsItemCell::setDelegate(QVSpecialDetailsItemCellDelegate *d)
{
    m_delegate = d;
    // A delegate that is also a QObject is kept in m_delegateObject as well, and delegate() checks
    // that copy.
    QObject *o = dynamic_cast<QObject *>(d);
    m_delegateObject = o;
    m_delegateIsObject = o != nullptr;
}

QVSpecialDetailsItemCellDelegate *QVSpecialDetailsItemCell::delegate() const
{
    // For a QObject delegate, once m_delegateObject reads null, nullptr is returned instead of the
    // raw m_delegate. A delegate that is not a QObject is returned as set.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void QVSpecialDetailsItemCell::specialDetailsItemCellActions(int tag)
{
    // Does nothing without a delegate; the tag tells the delegate which control was tapped.
    if (QVSpecialDetailsItemCellDelegate *d = delegate())
        d->clickCellBtnsActionWithCell(this, tag);
}

void QVSpecialDetailsItemCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    if (model && model->meta().inherits(QVSpecialDetailsItemFrameModel::staticMeta()))
        setModel(std::static_pointer_cast<QVSpecialDetailsItemFrameModel>(model));
    else
        setModel(nullptr);
}

void QVSpecialDetailsItemCell::setModel(const QVSpecialDetailsItemFrameModelPtr &f)
{
    m_model = f;
    if (!f) {
        // The line starts hidden and the name, "推荐" and view count live inside the strip, so
        // hiding these five blanks the row.
        for (QWidget *w : std::initializer_list<QWidget *>{m_recommend, m_title, m_pic, m_strip, m_magin})
            w->hide();
        return;
    }
    m_recommend->setText(f->recommendText());
    UI::setFrame(m_recommend, f->recommendLabel_Frame());
    // Each optional part is hidden when its data is empty, so a reused row never keeps a previous
    // item's recommendation, picture or contributor.
    m_recommend->setVisible(!f->recommendText().isEmpty());
    m_title->setText(f->titleText());
    UI::setFrame(m_title, f->titleLabel_Frame());
    m_title->show();
    if (!f->imageUrl().isEmpty()) {
        UIImageCache::shared().setImage(m_pic, f->imageUrl(), UIImage::named(QStringLiteral("image_default")));
        UI::setFrame(m_pic, f->picView_Frame());
        m_pic->show();
    } else {
        m_pic->hide();
    }
    UI::setFrame(m_line, f->lineView_Frame());
    UI::setFrame(m_strip, f->toQuivPageView_Frame());
    m_strip->show();
    // Without a contributor, only the view count is left in the strip.
    if (f->hasContributor()) {
        m_userName->setTitle(f->nickname());
        UI::setFrame(m_userName, f->userNameBtn_Frame());
        UI::setFrame(m_tuijian, f->tuijianStrLabel_Frame());
        m_userName->show();
        m_tuijian->show();
    } else {
        m_userName->hide();
        m_tuijian->hide();
    }
    m_seeNumber->setText(f->seeNumberText());
    UI::setFrame(m_seeNumber, f->seeNumberLabel_Frame());
    UI::setFrame(m_magin, f->maginView_Frame());
    m_magin->show();
}

void QVSpecialDetailsItemCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    // Reapplies the model after the base layout, so the row ends each pass with the frame model's
    // frames.
    setModel(m_model);
}
