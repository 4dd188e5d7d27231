/*
 * The feed row builds all its card widgets once in the constructor, then for each record either
 * shows a suggested-magazines strip or places those widgets from frames the record already
 * measured. setBxArticleModel is the one entry for a new record: it drops any earlier strip, picks
 * the mode, calls layoutArticle to apply frames, texts and pictures, then layoutSubviews to size
 * the strip against the cell. Pictures go through BXHomeImages, so a reused row keeps only its
 * latest address. Taps end in the two callbacks, and the strip's close button reaches the row's
 * delegate through clickCloseBtn.
 */
#include "Source/Core/HomeMain/UI/BXHomeRunQuivTableViewCell.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/HomeMain/UI/BXHomeImages.h"

#include <QPainter>
#include <QRegion>

namespace {
// Parses a hex colour text such as "555555" through the shared colour tool.
QColor hex(const char *h) { return UIcolortool::colorWithHexString(QString::fromLatin1(h)); }

// Sets the Qt object name and hands the same pointer back, so a widget can be created, named and
// stored in one expression; the template keeps the caller's concrete type.
template<class T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A thin grey frame around a picture.
class BXBorderedImageView : public UIImageView
{
public:
    using UIImageView::UIImageView;
    // When set, resizeEvent clips the view to an inscribed ellipse and paintEvent strokes an
    // ellipse instead of a rectangle; the mask is only rebuilt on a resize, so set it before the
    // first one.
    bool round = false;

protected:
    // The mask must follow the size, so it is rebuilt on every resize; a 35 by 35 avatar becomes a
    // circle.
    void resizeEvent(QResizeEvent *e) override
    {
        UIImageView::resizeEvent(e);
        if (round)
            setMask(QRegion(rect(), QRegion::Ellipse));
    }
    // The frame is drawn after the picture so it lies on top; insetting by a quarter point keeps
    // the half-point stroke inside the widget, e.g. a 35-point view is stroked from 0.25 to 34.75.
    void paintEvent(QPaintEvent *e) override
    {
        UIImageView::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE7, 0xE7, 0xE7), 0.5));
        const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        if (round)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
};
}

// Nothing here depends on a record: frames, texts and pictures all come later from layoutArticle.
BXHomeRunQuivTableViewCell::BXHomeRunQuivTableViewCell(Style style, const QString &reuseIdentifier)
    : BXBindableCell(style, reuseIdentifier)
{
    setSelectionStyleNone(true);
    // Cheap after its first call, so every new row may call it.
    BXHomeImages::loadImages();
    QWidget *c = contentView();
    MainView_ = named(new UIView(c), "MainView_");
    UI::setBackgroundColor(MainView_, Qt::white);
    auto *avatar = new BXBorderedImageView(MainView_);
    // Set before any resize, so the avatar's first resizeEvent already masks it round.
    avatar->round = true;
    Quiv_Imageview_ = named<UIImageView>(avatar, "Quiv_Imageview_");
    Quiv_Imageview_->setContentMode(UIViewContentMode::ScaleAspectFill);
    Magazine_title_label_ = named(new UILabel(MainView_), "Magazine_title_label_");
    Magazine_title_label_->setTextColor(hex("555555"));
    const double H = UI::screenHeight();
    const bool small = BXHomeRunQuivTableViewCellFrameModel::isSmallScreen();
    // Steps by screen height: 736 points gives 15, a small screen (568 high, or 480 and below) 14,
    // any other 13.
    Magazine_title_label_->setFont(UIFont::systemFont(H == 736 ? 15 : small ? 14 : 13));
    Magazine_UserName_label_ = named(new UILabel(MainView_), "Magazine_UserName_label_");
    Magazine_UserName_label_->setTextColor(QColor::fromRgbF(0.6, 0.6, 0.6));
    // 736-point screens get 12, every other screen 10, whether small or not.
    Magazine_UserName_label_->setFont(UIFont::systemFont(H == 736 ? 12 : 10));
    Cell_line_label_ = named(new UIView(MainView_), "Cell_line_label_");
    // Black at 38 of 255 alpha for the half-point divider under the header.
    UI::setBackgroundColor(Cell_line_label_, QColor(0, 0, 0, 38));
    Magazine_btn_ = named(new UIButton(MainView_), "Magazine_btn_");
    // The header button leads to the article's magazine through OnClickMagazine.
    Magazine_btn_->addAction([this] { OnClickMagazine(); });
    Quiv_Imageview_V = named(new UIImageView(MainView_), "Quiv_Imageview_V");
    Quiv_Imageview_V->setImage(UIImage::named(QStringLiteral("icon_home_v")));
    Article_editor_btn_ = named(new UIButton(MainView_), "Article_editor_btn_");
    Article_editor_btn_->setTitleColor(QColor(0xFF, 0x46, 0x46));
    // The tag is only shown; the button takes no taps of its own.
    UI::setUserInteractionEnabled(Article_editor_btn_, false);
    Article_recommend_label_ = named(new UILabel(MainView_), "Article_recommend_label_");
    // Zero lines lifts the line limit, so the height measured in settingFrame decides how much of
    // the description shows.
    Article_recommend_label_->setNumberOfLines(0);
    Article_recommend_label_->setTextColor(hex("666666"));
    Article_Imageview_ = named<UIImageView>(new BXBorderedImageView(MainView_), "Article_Imageview_");
    Article_Imageview_->setContentMode(UIViewContentMode::ScaleAspectFill);
    Article_content_label_ = named(new UILabel(MainView_), "Article_content_label_");
    Article_content_label_->setNumberOfLines(0);
    Article_content_label_->setWordWrap(true);
    Article_content_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Article_click_btn_ = named(new UIButton(MainView_), "Article_click_btn_");
    Article_click_btn_->addAction([this] { OnClickArticle(); });
    Article_view_btn_ = named(new UIButton(MainView_), "Article_view_btn_");
    Article_view_btn_->setImage(UIImage::named(QStringLiteral("icon_home_view")));
    Article_like_btn_ = named(new UIButton(MainView_), "Article_like_btn_");
    Article_like_btn_->setImage(UIImage::named(QStringLiteral("icon_home_like")));
    // View and like counts are icon-plus-text buttons used only for display.
    for (UIButton *b : {Article_view_btn_, Article_like_btn_}) {
        b->setTitleColor(hex("999999"));
        b->setTitleFont(UIFont::systemFont(11));
        UI::setUserInteractionEnabled(b, false);
    }
    Magazine_time_Lab_ = named(new UILabel(MainView_), "Magazine_time_Lab_");
    Magazine_time_Lab_->setTextColor(hex("999999"));
    Magazine_time_Lab_->setFont(UIFont::systemFont(11));
    // Shows every direct child of MainView_ explicitly; layoutArticle later hides the optional
    // ones whose frame is empty.
    for (QWidget *w : MainView_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->show();
    MainView_->show();
}

// Static, so the table can ask with the record alone. A record that is not a frame model gets 0.
// The strip's height follows the screen width: 375 wide gives (375 - 40) / 3 + 86 = 197.67; an
// article card uses cellHeight measured in settingFrame.
double BXHomeRunQuivTableViewCell::heightWithModel(const BXModelPtr &model)
{
    auto *f = dynamic_cast<BXHomeRunQuivTableViewCellFrameModel *>(model.get());
    if (!f)
        return 0;
    if (f->isSuggestMagazine())
        return (UI::screenWidth() - 40) / 3 + 86;
    return f->cellHeight;
}

// The cast yields null for a record of another type; setBxArticleModel then shows the card part
// without a strip.
void BXHomeRunQuivTableViewCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    setBxArticleModel(std::dynamic_pointer_cast<BXHomeRunQuivTableViewCellFrameModel>(model));
}

void BXHomeRunQuivTableViewCell::setBxArticleModel(const BXHomeRunQuivTableViewCellFrameModelPtr &frame)
{
    m_frame = frame;
    // A null frame counts as an article card.
    const bool suggest = frame && frame->isSuggestMagazine();
    if (m_guessView) {
        // One strip at most; a reused row builds it anew for its record.
        m_guessView->hide();
        // Hidden at once but deleted later, so a strip still inside its own event handling is not
        // destroyed under it; the QPointer reads null after the deferred deletion.
        m_guessView->deleteLater();
        m_guessView = nullptr;
    }
    if (suggest) {
        m_guessView = new QVGuessULikeView(contentView());
        // bxArticleModel is non-null here, since isSuggestMagazine tested it.
        m_guessView->setQuivArray(frame->bxArticleModel()->list());
        m_guessView->setDelegate(this);
        m_guessView->show();
    }
    // Card and strip are never shown together; the card widgets are only placed for a card.
    MainView_->setVisible(!suggest);
    if (!suggest)
        layoutArticle();
    // Called directly so a new strip gets its frame now rather than at the next layout pass.
    layoutSubviews();
}

void BXHomeRunQuivTableViewCell::layoutSubviews()
{
    BXBindableCell::layoutSubviews();
    // The strip is inset 10 on each side and stops 10 short of the bottom, e.g. a 375 by 197.67
    // row gives a 355 by 187.67 strip at x 10.
    if (m_guessView)
        UI::setFrame(m_guessView, QRectF(10, 0, width() - 20, height() - 10));
}

// Applies the frames settingFrame measured and fills texts and pictures; nothing is measured here.
void BXHomeRunQuivTableViewCell::layoutArticle()
{
    if (!m_frame)
        return;
    const BXHomeRunQuivTableViewCellFrameModel &f = *m_frame;
    // A missing article becomes an empty one, so every accessor below can be called without null
    // checks and yields empty labels.
    const BXArticleModelPtr a = f.bxArticleModel() ? f.bxArticleModel() : std::make_shared<BXArticleModel>();
    const BXUserPtr user = a->user();

    UI::setFrame(MainView_, f.mainView_Frame);
    // The optional parts (verified mark, tag, description, picture) are hidden when settingFrame
    // left their rect empty; their frame is only set when they show.
    auto place = [](QWidget *w, const QRectF &r) {
        w->setVisible(!r.isEmpty());
        if (!r.isEmpty())
            UI::setFrame(w, r);
    };
    UI::setFrame(Quiv_Imageview_, f.Quiv_Imageview_Frame);
    place(Quiv_Imageview_V, f.Quiv_Imageview_V_Frame);
    place(Article_editor_btn_, f.Article_editor_btn_Frame);
    UI::setFrame(Magazine_title_label_, f.Magazine_title_label_Frame);
    UI::setFrame(Magazine_UserName_label_, f.Magazine_UserName_label_Frame);
    UI::setFrame(Cell_line_label_, f.Cell_line_label_Frame);
    UI::setFrame(Magazine_btn_, f.Magazine_btn_Frame);
    place(Article_recommend_label_, f.Article_recommend_label_Frame);
    place(Article_Imageview_, f.Article_Imageview_Frame);
    UI::setFrame(Article_content_label_, f.Article_content_label_Frame);
    UI::setFrame(Article_click_btn_, f.Article_click_btn_Frame);
    UI::setFrame(Article_view_btn_, f.Article_view_btn_Frame);
    UI::setFrame(Article_like_btn_, f.Article_like_btn_Frame);
    UI::setFrame(Magazine_time_Lab_, f.Magazine_time_Lab_Frame);
    // Raised last so the two tap buttons lie above the labels and pictures they overlap: the
    // header button over the top 45 points, the click button over the body below the divider.
    Article_click_btn_->raise();
    Magazine_btn_->raise();

    // An empty address is passed when the user or its image info is missing.
    BXHomeImages::setImage(Quiv_Imageview_, user && user->img_info() ? user->img_info()->src() : QString(),
                           UIImage::named(QStringLiteral("icon_touxiang")));
    Article_editor_btn_->setTitle(a->tag());
    Article_editor_btn_->setTitleFont(f.tagFont);
    Magazine_title_label_->setText(user ? user->nickname() : QString());
    Magazine_UserName_label_->setText(a->publishedInText());
    Article_recommend_label_->setFont(f.recommendFont);
    // Uses the same test and the same quoted text that settingFrame measured, so the label fits
    // its frame.
    Article_recommend_label_->setText(a->base_description().isEmpty() ? QString() : a->quotedDescription());
    // An empty picture frame means the article had no img_url, so an empty address is passed.
    BXHomeImages::setImage(Article_Imageview_, f.Article_Imageview_Frame.isEmpty() ? QString() : a->img_url(),
                           UIImage::named(QStringLiteral("image_default")));
    Article_content_label_->setFont(f.titleFont);
    Article_content_label_->setText(a->title());
    // Read state is looked up by the article id's JSON text; read titles turn grey (115, 115,
    // 115), unread stay black.
    const bool read = AppDelegate::shared()->checkReadflage(a->base_id().json());
    Article_content_label_->setTextColor(read ? QColor(115, 115, 115) : Qt::black);
    // The leading space separates the count from the button's icon.
    Article_view_btn_->setTitle(QStringLiteral(" %1").arg(a->view_count().stringValue()));
    Article_like_btn_->setTitle(QStringLiteral(" %1").arg(a->like_count().stringValue()));
    // An empty create_time gives an empty label; otherwise the time is shown relative to now.
    Magazine_time_Lab_->setText(a->create_time().isEmpty()
                                    ? QString()
                                    : BXHomeRunQuivTableViewCellFrameModel::returnUploadTime(a->create_time()));
}

// Hands the callback the article itself, not the frame record; does nothing without a record, an
// article or a callback.
void BXHomeRunQuivTableViewCell::OnClickArticle()
{
    if (m_frame && m_frame->bxArticleModel() && onClickHomeWenZhangListCallBack)
        onClickHomeWenZhangListCallBack(m_frame->bxArticleModel());
}

void BXHomeRunQuivTableViewCell::OnClickMagazine()
{
    if (!m_frame || !m_frame->bxArticleModel())
        return;
    const BXMagazineModelPtr magazine = m_frame->bxArticleModel()->magazine();
    // An article without a magazine, or no callback, leaves the tap unanswered.
    if (magazine && onClickHomeMagazineCallBack)
        onClickHomeMagazineCallBack(magazine);
}

// Reached from the strip's close button; gives this row to the delegate so it can remove it, and
// does nothing when no delegate is set.
void BXHomeRunQuivTableViewCell::clickCloseBtn()
{
    if (m_delegate)
        m_delegate->clickCloseRemoveCellWithCell(this);
}
