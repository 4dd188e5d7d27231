/*
 * Search home: a search bar of field and button over a table of magazines from search.home,
 * grouped three to a row. viewDidLoad builds the bar in 320-point design units. viewHasBeenLoad
 * scales the bar by the design factor, puts the table under it and loads the data. rows() regroups
 * the model on every call, so the row count and the cells read the same grouping. A magazine tap
 * opens its cover screen. The button or the return key opens the search result screen. The
 * keyboard closes on scrolling, on search and on a touch of the container.
 */
#include "Source/Core/TakeMain/Controller/BXSearchHomeViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIcolortool.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineCoverViewController.h"
#include "Source/Core/TakeMain/Controller/BXSearchViewController.h"
#include "Source/Core/TakeMain/UI/BXArrangeArray.h"
#include "Source/Core/TakeMain/UI/BXSearchHomeTableCell.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"

#include <QEvent>

namespace {
// Closes the keyboard on a touch of the screen outside the controls.
class OutsideTouch : public QObject
{
public:
    // The filter watches root and is owned by owner, so it goes away with the controller.
    OutsideTouch(QWidget *root, QObject *owner) : QObject(owner), m_root(root) { root->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only events sent to the root itself, not to its children, close the keyboard. Returning
        // false lets every event go on as usual.
        if (UIKeyboard::endsEditing(e) && o == m_root)
            UIKeyboard::endEditing(m_root);
        return false;
    }

private:
    QWidget *m_root;
};
}

BXSearchHomeViewController::BXSearchHomeViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // The shared search images are loaded when the controller is built, before any cell is made.
    BXSearchViews::loadImages();
}

BXSearchHomeViewController::~BXSearchHomeViewController() = default;

void BXSearchHomeViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    setNaviBarTitle(QStringLiteral("搜索"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                   "BXleftNavButtonClicked"),
                      nullptr);
    mainview_ = new UIView(view());
    mainview_->setObjectName(QStringLiteral("mainview_"));
    mainview_->setBackgroundColor(Qt::white);
    // These frames are in 320-wide design units; viewHasBeenLoad scales them to the screen.
    serchview_ = new UIView(QRectF(0, 0, 320, 50), mainview_);
    serchview_->setObjectName(QStringLiteral("serchview_"));
    serchimageview_bg_ = new UIImageView(UIImage::named(QStringLiteral("search_field_bg")), serchview_);
    serchimageview_bg_->setObjectName(QStringLiteral("serchimageview_bg_"));
    serchimageview_bg_->setFrame(QRectF(10, 10, 240, 30));
    serchlogo_ = new UIImageView(UIImage::named(QStringLiteral("icon_sousuo")), serchview_);
    serchlogo_->setObjectName(QStringLiteral("serchlogo_"));
    serchlogo_->setFrame(QRectF(20, 17.5, 15, 15));
    serchtextfield_ = new UITextField(serchview_);
    serchtextfield_->setObjectName(QStringLiteral("serchtextfield_"));
    // setFrame(false) here removes the line edit's border, so the background image shows through.
    serchtextfield_->setFrame(false);
    serchtextfield_->setStyleSheet(QStringLiteral("background: transparent;"));
    serchtextfield_->setPlaceholder(QStringLiteral("请输入荟页/文章/关键字"));
    serchtextfield_->setFont(UIFont::systemFont(14));
    UI::setFrame(serchtextfield_, QRectF(40, 10, 205, 30));
    serch_btn_ = new UIButton(serchview_);
    serch_btn_->setObjectName(QStringLiteral("serch_btn_"));
    serch_btn_->setTitle(QStringLiteral("搜索"));
    serch_btn_->setTitleColor(Qt::white);
    serch_btn_->setTitleFont(UIFont::systemFont(14));
    UI::setBackgroundColor(serch_btn_, QColor(221, 27, 56));
    serch_btn_->setFrame(QRectF(258, 10, 52, 30));
    // The button and the return key both go through SerchBtnClick.
    serch_btn_->addAction([this]() { SerchBtnClick(); });
    connect(serchtextfield_, &QLineEdit::returnPressed, this, [this]() { SerchBtnClick(); });
    for (QWidget *w : std::initializer_list<QWidget *>{serchimageview_bg_.data(), serchlogo_.data(), serchtextfield_.data(),
                                                       serch_btn_.data(), serchview_.data(), mainview_.data()})
        w->show();
    // The filter is owned by the controller; the pointer is not kept.
    new OutsideTouch(mainview_, this);
}

void BXSearchHomeViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double k = UI::designScale();
    const double top = 20 + 44;
    // The container sits 64 points down and takes the rest of the screen height.
    UI::setFrame(mainview_, QRectF(0, top, W, UI::screenHeight() - top));
    UI::setFrame(serchview_, QRectF(0, 0, W, 50 * k));
    // The flags are in the order x, width, height, y. With k = 1.2, the button (258, 10, 52, 30)
    // becomes (309.6, 12, 62.4, 36). The field keeps x 40, and the logo moves only its y, from
    // 17.5 to 21.
    auto scale = [k](QWidget *w, bool x, bool width, bool height, bool y) {
        QRectF f = UI::frame(w);
        UI::setFrame(w, QRectF(x ? f.x() * k : f.x(), y ? f.y() * k : f.y(), width ? f.width() * k : f.width(),
                               height ? f.height() * k : f.height()));
    };
    scale(serchtextfield_, false, true, true, true);
    scale(serchimageview_bg_, false, true, true, true);
    scale(serch_btn_, true, true, true, true);
    scale(serchlogo_, false, false, false, true);
    // The table starts where the scaled bar ends, at 50 * k, and fills the rest of the container.
    const double tableTop = UI::frame(serchview_).bottom();
    m_table = new UITableView(QRectF(0, tableTop, W, UI::frame(mainview_).height() - tableTop), mainview_);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setTableDelegate(this);
    m_table->show();
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    // The loading message shown above is removed by finish on every answer path.
    loadSearhHomeData();
}

void BXSearchHomeViewController::loadSearhHomeData()
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    // The action is looked up by rel among the launch data's actions; without launch data the list
    // is empty.
    const BXActionPtr action =
        BXApiHelper::actionWithRel(QStringLiteral("search.home"), lunch ? lunch->actions() : QList<BXActionPtr>());
    QPointer<BXSearchHomeViewController> self(this);
    // Shared by the success, failure and error callbacks: it drops the loading message and shows
    // any non-empty text.
    auto finish = [self](const QString &text) {
        if (!self)
            return;
        self->removLoadingMessage();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiSearchHome(
        action, {}, {},
        [self, finish](int apiStatus, const QString &info, const BXData &data) {
            // The model is replaced only on status 1; otherwise the old magazines stay and only
            // the message shows.
            if (self && apiStatus == 1) {
                self->m_model = data.as<BXMagazineListModel>();
                if (self->m_table)
                    self->m_table->reloadData();
            }
            finish(info);
        },
        [finish](int, const QString &info) { finish(info); }, [finish](const QString &text) { finish(text); });
}

QList<QList<BXMagazineModelPtr>> BXSearchHomeViewController::rows() const
{
    // Each call rebuilds the grouping from the current model, so no grouped copy has to be kept in
    // sync.
    return BXArrangeArray::defaultArrangeArray()->arrangeListDataWithArray(
        m_model ? m_model->magazine_list() : QList<BXMagazineModelPtr>(), 3);
}

int BXSearchHomeViewController::tableViewNumberOfRowsInSection(UITableView *, int)
{
    return int(rows().size());
}

double BXSearchHomeViewController::tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &)
{
    // The row height keeps the 134:320 design ratio; on a 375-point screen it is 157.03.
    return UI::screenWidth() * 134 / 320;
}

UITableViewCell *BXSearchHomeViewController::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    const QString id = QStringLiteral("BXSearchHomeTableCell");
    auto *cell = qobject_cast<BXSearchHomeTableCell *>(table->dequeueReusableCellWithIdentifier(id));
    if (!cell) {
        cell = new BXSearchHomeTableCell(UITableViewCell::Style::Default, id);
        table->noteCellCreated();
    }
    // value() gives an empty group for a row past the end.
    cell->loadCellWithdata(rows().value(indexPath.row));
    QPointer<BXSearchHomeViewController> self(this);
    // The callback is set again each time a cell is filled, so a reused cell opens the magazine of
    // its current row.
    cell->setOnClickMagazineCallBack([self](const BXMagazineModelPtr &m) {
        if (!self || !m)
            return;
        BXLog(QStringLiteral("杂志标题：%1").arg(m->title()));
        auto *screen = new BXMagazineCoverViewController();
        screen->setIs_backRootView(false);
        screen->setParams({{QStringLiteral("id"), BXSearchViews::idText(m->base_id().json())}});
        // The list type is 0 when the magazine belongs to the signed-in user and 1 otherwise.
        screen->setMagazineListType(BXSearchViews::isSignedInUser(m->user_id().longLongValue()) ? 0 : 1);
        self->BXpushViewController(screen);
    });
    return cell;
}

// A fresh header is built for each call: a box inset 10 points with grey 1-point left, top and
// right edges. It has a red bottom edge and a red 3-point bar over the left edge.
QWidget *BXSearchHomeViewController::tableViewViewForHeaderInSection(UITableView *, int)
{
    const double W = UI::screenWidth();
    const QColor line = UIcolortool::colorWithHexString(QStringLiteral("e8e8e8"));
    const QColor red(221, 27, 56);
    auto *header = new UIView(QRectF(0, 0, W, 43));
    header->setObjectName(QStringLiteral("searchHomeHeader"));
    header->setBackgroundColor(Qt::white);
    auto *box = new UIView(QRectF(10, 0, W - 20, 43), header);
    const double bw = W - 20, bh = 43;
    auto add = [box](const QRectF &f, const QColor &c) {
        auto *v = new UIView(f, box);
        v->setBackgroundColor(c);
        v->show();
    };
    add(QRectF(0, 0, 1, bh), line);
    add(QRectF(0, 0, bw, 1), line);
    add(QRectF(bw - 1, 0, 1, bh), line);
    add(QRectF(0, bh - 1, bw, 1), red);
    add(QRectF(0, 1, 3, bh - 2), red);
    auto *label = new UILabel(QRectF(10, 0, bw - 10, bh), box);
    label->setObjectName(QStringLiteral("headerTitle"));
    label->setText(QStringLiteral("大家都在看"));
    label->setFont(UIFont::systemFont(14));
    label->setTextColor(Qt::black);
    label->show();
    box->show();
    return header;
}

QWidget *BXSearchHomeViewController::tableViewViewForFooterInSection(UITableView *, int)
{
    const double W = UI::screenWidth();
    // A 1-point grey line, inset like the header box, closes the section's box.
    auto *footer = new UIView(QRectF(0, 0, W, 1));
    footer->setBackgroundColor(Qt::white);
    auto *box = new UIView(QRectF(10, 0, W - 20, 1), footer);
    box->setBackgroundColor(UIcolortool::colorWithHexString(QStringLiteral("e8e8e8")));
    box->show();
    return footer;
}

void BXSearchHomeViewController::scrollViewDidScroll(UIScrollView *)
{
    // Any scroll of the table closes the keyboard.
    UIKeyboard::endEditing(view());
}

void BXSearchHomeViewController::SerchBtnClick()
{
    UIKeyboard::endEditing(view());
    const QString text = serchtextfield_ ? serchtextfield_->text() : QString();
    // Only an empty string is refused; other text, spaces included, goes to the search screen as
    // typed.
    if (text.isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入荟页/文章/关键字"));
        return;
    }
    auto *search = new BXSearchViewController();
    search->setSearchText(text);
    BXpushViewController(search);
}
