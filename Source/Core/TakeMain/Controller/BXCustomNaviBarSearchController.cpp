/*
 * Puts a search field in an owner screen's navigation bar and moves it between an idle state and a
 * working state. The show methods add the strip to the bar, either full width or in the title
 * slot, and record which mode was used in m_fixation and m_onTitle. Focusing the field, or calling
 * startSearch, starts working: the field narrows to make room for the cancel button, a dark cover
 * fades in over the owner's view, and the table of recent keywords slides up. Search, cancel and a
 * tap on the cover each end working before the delegate hears about it.
 */
#include "Source/Core/TakeMain/Controller/BXCustomNaviBarSearchController.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QEvent>

namespace {
double statusBar() { return BXUtilityFunc::statusBarHeight(); }
// The bar spans the screen (the cancel button sits at the right of any width).
double barWidth() { return UI::screenWidth(); }
}

BXCustomNaviBarSearchController::BXCustomNaviBarSearchController(BXCustomViewController *parentViewCtrl)
    : QObject(parentViewCtrl)
    , m_parent(parentViewCtrl)
{
    BXSearchViews::loadImages();
    initUI();
}

// Once the strip has been added to the navigation bar, its parent widget deletes it, so the strip
// is only deleted here while it has no parent.
BXCustomNaviBarSearchController::~BXCustomNaviBarSearchController()
{
    if (m_cover)
        m_cover->deleteLater();
    if (m_table)
        m_table->deleteLater();
    if (m_container && m_container->parentWidget() == nullptr)
        m_container->deleteLater();
}

void BXCustomNaviBarSearchController::initUI()
{
    // The strip sits just below the status bar and is 44 high. The field fills it while idle and
    // narrows only while working.
    m_container = new UIView(QRectF(0, statusBar(), barWidth(), 44));
    m_container->setObjectName(QStringLiteral("m_viewNaviBar"));
    m_bar = new UITextField(m_container);
    m_bar->setObjectName(QStringLiteral("m_searchBar"));
    m_bar->setFrame(true);
    m_bar->setPlaceholder(QStringLiteral("请输入"));
    m_bar->setClearButtonEnabled(true);
    UI::setFrame(m_bar, QRectF(0, 0, barWidth(), 44));
    // The filter is how the controller sees focus arriving, which is what starts the working
    // state.
    m_bar->installEventFilter(this);
    connect(m_bar, &QLineEdit::returnPressed, this, [this]() { searchBarSearchButtonClicked(); });
    m_bar->show();

    const QRectF right = BXCustomNaviBarView::rightBtnFrame();
    m_cancel = BXCustomNaviBarView::createRightNaviBarBtnByTitle(QStringLiteral("取消"), QSizeF(50, 44), this, "btnCancel", 16);
    m_cancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_cancel->setTitleColor(QColor(51, 51, 51));
    m_cancel->setParent(m_container);
    // The cancel button takes its x and width from the bar's right button frame. Its y is 0
    // because it lies inside the strip, not the bar.
    m_cancel->setFrame(QRectF(right.x(), 0, right.width(), 44));
    m_cancel->hide();

    // The cover has no parent until startWorking lays it over the owner's view. A tap on it closes
    // the search as a cancel does.
    m_cover = new UIImageView();
    m_cover->setObjectName(QStringLiteral("m_viewBlackCover"));
    QColor black(Qt::black);
    black.setAlphaF(0.8);
    m_cover->setBackgroundColor(black);
    new UITapGestureRecognizer(m_cover, [this](UITapGestureRecognizer *) { handleTapToClose(); });
}

// A temporary search starts working at once. The fixed variants stay idle until the field gets
// focus.
void BXCustomNaviBarSearchController::showTempSearchCtrl()
{
    if (m_parent)
        m_parent->naviBarAddCoverView(m_container);
    m_fixation = false;
    m_onTitle = false;
    startSearch();
}

void BXCustomNaviBarSearchController::showFixationSearchCtrl()
{
    if (m_parent)
        m_parent->naviBarAddCoverView(m_container);
    m_fixation = true;
    m_onTitle = false;
}

void BXCustomNaviBarSearchController::showFixationSearchCtrlOnTitleView()
{
    // The strip is set to the title frame before the add, so the field can be sized to it. It is
    // set again after the add, so the title frame is the one that stays.
    UI::setFrame(m_container, BXCustomNaviBarView::titleViewFrame());
    UI::setFrame(m_bar, UI::bounds(m_container));
    if (m_parent)
        m_parent->naviBarAddCoverViewOnTitleView(m_container);
    UI::setFrame(m_container, BXCustomNaviBarView::titleViewFrame());
    m_fixation = true;
    m_onTitle = true;
}

void BXCustomNaviBarSearchController::removeSearchCtrl()
{
    if (m_bar)
        m_bar->clearFocus();
    if (m_parent)
        m_parent->naviBarRemoveCoverView(m_container);
    if (m_cover)
        m_cover->hide(), m_cover->setParent(nullptr);
}

void BXCustomNaviBarSearchController::setRecentKeyword(const QStringList &keywords)
{
    m_recent = keywords;
    if (m_table)
        m_table->reloadData();
}

void BXCustomNaviBarSearchController::setKeyword(const QString &keyword)
{
    if (m_bar)
        m_bar->setText(keyword);
}

void BXCustomNaviBarSearchController::resetPlaceHolder(const QString &placeholder)
{
    if (m_bar)
        m_bar->setPlaceholder(placeholder);
}

bool BXCustomNaviBarSearchController::eventFilter(QObject *o, QEvent *e)
{
    // The bar beginning to edit enters the working state.
    // The type first: a bar being destroyed loses its focus and is no text field any more.
    if (e->type() == QEvent::FocusIn && o == m_bar && !m_working)
        startWorking();
    // Returns false, so the field still receives its focus event.
    return false;
}

void BXCustomNaviBarSearchController::startWorking()
{
    // Does nothing without an owner, because the cover and table are laid over the owner's view.
    if (!m_parent)
        return;
    m_cancel->show();
    m_cancel->raise();
    if (m_onTitle)
        UI::setFrame(m_container, QRectF(0, statusBar(), barWidth(), 44));
    // The field ends 2 points left of the cancel button. For example, if the button starts at x
    // 270, the field is 268 wide.
    UI::setFrame(m_bar, QRectF(0, 0, BXCustomNaviBarView::rightBtnFrame().x() - 2, 44));
    QWidget *owner = m_parent->view();
    UI::setFrame(m_cover, UI::bounds(owner));
    UI::setAlpha(m_cover, 0);
    m_cover->setParent(owner);
    m_cover->show();
    m_cover->raise();
    // The animation holds a guarded pointer, so a cover deleted mid-fade is skipped. Its alpha
    // rises from 0 to 1 over 0.4 s.
    QPointer<UIImageView> cover = m_cover;
    UI::animate(m_cover, 0.4, [cover](double t) {
        if (cover)
            UI::setAlpha(cover, t);
    });
    m_working = true; // set before focusing, so the focus does not start again
    if (!m_bar->hasFocus())
        m_bar->setFocus(Qt::OtherFocusReason);
    showRecentTable(true);
    // The bar is raised last, after the cover and the table were raised.
    m_parent->bringNaviBarToTopmost();
}

// Restores the idle layout for the mode the strip was shown in. Unlike startWorking, this does not
// check for an owner.
void BXCustomNaviBarSearchController::endWorking()
{
    m_cancel->hide();
    if (m_onTitle) {
        UI::setFrame(m_container, BXCustomNaviBarView::titleViewFrame());
        UI::setFrame(m_bar, UI::bounds(m_container));
    } else {
        UI::setFrame(m_bar, QRectF(0, 0, barWidth(), 44));
    }
    if (m_bar->hasFocus())
        m_bar->clearFocus();
    if (m_cover) {
        m_cover->hide();
        m_cover->setParent(nullptr);
    }
    showRecentTable(false);
    m_working = false;
}

void BXCustomNaviBarSearchController::showRecentTable(bool show)
{
    // Hiding, or having no keywords, removes the table and forgets it, so the next show builds a
    // new one.
    if (!show || m_recent.isEmpty()) {
        if (m_table)
            UI::removeFromSuperview(m_table);
        m_table = nullptr;
        return;
    }
    QWidget *owner = m_parent ? m_parent->view() : nullptr;
    if (!owner)
        return;
    const QRectF bounds = UI::bounds(owner);
    if (!m_table) {
        m_table = new UITableView(bounds, owner);
        m_table->setObjectName(QStringLiteral("m_tableView"));
        BXUtilityFunc::resetScrlView(m_table, true, false);
        m_table->setBackgroundColor(QColor(235, 235, 235));
        m_table->setDataSource(this);
        m_table->setTableDelegate(this);
        auto *footer = new UIView(QRectF(0, 0, barWidth(), 240));
        auto *clear = new UIButton(footer);
        clear->setObjectName(QStringLiteral("btnClearSearchRecord"));
        clear->setFrame(QRectF(0, 20, barWidth(), 50));
        clear->setTitle(QStringLiteral("清除搜索记录"));
        clear->setTitleColor(QColor(200, 200, 200), UIButton::Normal);
        clear->setTitleColor(QColor(224, 83, 51), UIButton::Highlighted);
        clear->addAction([this]() { btnClearSearchRecord(); });
        clear->show();
        m_table->setTableFooterView(footer);
        m_table->reloadData();
    }
    m_table->show();
    m_table->raise();
    QPointer<UITableView> table = m_table;
    // The table starts one full height below its place and slides up over 0.3 s. For example, with
    // a height of 568 it starts at y 568, is at 284 when t is 0.5, and is at 0 when t is 1.
    const QRectF start = bounds.translated(0, bounds.height());
    UI::setFrame(table, start);
    UI::animate(m_table, 0.3, [table, start, bounds](double t) {
        if (table)
            UI::setFrame(table, QRectF(0, start.y() + (bounds.y() - start.y()) * t, bounds.width(), bounds.height()));
    });
}

UITableViewCell *BXCustomNaviBarSearchController::tableViewCellForRowAtIndexPath(UITableView *, const IndexPath &indexPath)
{
    // Each call builds a new cell. value() gives an empty text for a row outside the list.
    auto *cell = new UITableViewCell(UITableViewCell::Style::Default, QStringLiteral("SearchTypeCell"));
    cell->setSelectionStyleNone(true);
    cell->textLabel()->setText(m_recent.value(indexPath.row));
    return cell;
}

void BXCustomNaviBarSearchController::tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &indexPath)
{
    // Picking a keyword only fills the field; the search waits for the return key.
    if (m_bar)
        m_bar->setText(m_recent.value(indexPath.row));
}

void BXCustomNaviBarSearchController::tellDelegate(int operation, const QString &keyword)
{
    // operation is a single flag, and it is skipped unless respondsTo() has that bit. For example,
    // respondsTo 5 (SearchKeyword | ClearKeywordRecord) & Cancel 2 gives 0, so Cancel is not sent.
    if (!m_delegate || !(m_delegate->respondsTo() & operation))
        return;
    switch (operation) {
    case BXCustomNaviBarSearchControllerDelegate::SearchKeyword: m_delegate->naviBarSearchCtrl(this, keyword); break;
    case BXCustomNaviBarSearchControllerDelegate::Cancel: m_delegate->naviBarSearchCtrlCancel(this); break;
    case BXCustomNaviBarSearchControllerDelegate::ClearKeywordRecord:
        m_delegate->naviBarSearchCtrlClearKeywordRecord(this);
        break;
    default: break;
    }
}

void BXCustomNaviBarSearchController::searchBarSearchButtonClicked()
{
    // An empty field is left as it is and stays working.
    if (!m_bar || m_bar->text().isEmpty())
        return;
    QString keyword = m_bar->text();
    // Blanks and tabs are trimmed from both ends only.
    while (!keyword.isEmpty() && (keyword.front() == QLatin1Char(' ') || keyword.front() == QLatin1Char('\t')))
        keyword.remove(0, 1);
    while (!keyword.isEmpty() && (keyword.back() == QLatin1Char(' ') || keyword.back() == QLatin1Char('\t')))
        keyword.chop(1);
    // The field is cleared before the blank check, so input such as " \t " empties the field but
    // stays in the working state and tells no one. Input " cat\t" searches for "cat".
    m_bar->clear();
    if (keyword.isEmpty())
        return;
    endWorking();
    tellDelegate(BXCustomNaviBarSearchControllerDelegate::SearchKeyword, keyword);
}

void BXCustomNaviBarSearchController::btnCancel()
{
    if (m_bar)
        m_bar->clear();
    // The field is cleared first, so the next search starts empty. A tap on the cover, below,
    // keeps the text.
    endWorking();
    tellDelegate(BXCustomNaviBarSearchControllerDelegate::Cancel);
}

void BXCustomNaviBarSearchController::handleTapToClose()
{
    endWorking();
    tellDelegate(BXCustomNaviBarSearchControllerDelegate::Cancel);
}

void BXCustomNaviBarSearchController::btnClearSearchRecord()
{
    // The controller changes no keywords itself; the table changes only when the owner calls
    // setRecentKeyword.
    tellDelegate(BXCustomNaviBarSearchControllerDelegate::ClearKeywordRecord);
}
