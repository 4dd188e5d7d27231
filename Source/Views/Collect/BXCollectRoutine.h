#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "Platform/UI/UIView.h"

#include <QList>
#include <QObject>
#include <QPointer>

class BXCustomViewController;
class BXHeldSheet;
class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;

// The panel of the collect routine: the signed-in user's magazines as rows with
// a check mark, a cancel and a confirm part, and (where the host offers it) a
// new-magazine button. 250 points high (and a note's height more while it says one), the screen's
// width.
class BXCollectPickerPanel : public UIView
{
    Q_OBJECT
public:
    static constexpr double kHeight = 250;
    // The title and its rule; a note of the picker goes under them (BXOutcomeNote::showInSheet),
    // and the picker grows by its height.
    static constexpr double kTitleHeight = 40.5;
    BXCollectPickerPanel(bool newMagazineButton, QWidget *parent = nullptr);

    UIScrollView *scrollView() const { return m_scroll; }
    QWidget *contentArea() const { return m_content; }
    UIButton *confirmButton() const { return m_confirm; }
    UIButton *cancelButton() const { return m_cancel; }
    UIButton *newMagazineButton() const { return m_new; }

private:
    QWidget *m_content = nullptr;
    UIScrollView *m_scroll = nullptr;
    UIButton *m_confirm = nullptr;
    UIButton *m_cancel = nullptr;
    UIButton *m_new = nullptr;
};

// Collecting an article into one of the signed-in user's magazines, for every
// screen that collects. The host gives its screen, the container the panel
// slides in (with that container's y on the screen), the answer's actions in
// which magazine.user_magazine_list and article.add_to_magazine are looked up,
// and the article. The routine asks for the user's magazines, opens the panel
// with the first one chosen, and adds the article to the chosen one; a user
// without magazines is offered the create-magazine screen.
class BXCollectRoutine : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // The panel's own "新建荟页" button.
        bool newMagazineButton = true;
        // A last row "新建荟页" instead: confirming it opens the create screen.
        bool newMagazineRow = false;
        // A collect that fails (server or transport) leaves confirm off until the picker closes.
        bool confirmOffAfterFailure = false;
    };
    BXCollectRoutine(BXCustomViewController *host, QWidget *container, double containerY, Options options);
    BXCollectRoutine(BXCustomViewController *host, QWidget *container, double containerY)
        : BXCollectRoutine(host, container, containerY, Options())
    {
    }

    // Builds the panel out of sight (the host calls it 0.1 s after building; collect builds it when needed).
    void createShouruMagazinelist();
    // Starts the routine. Ignored while the panel is open or the magazines are being asked for.
    void OnClickShouruHuiYe(const QList<BXActionPtr> &actions, const BXArticleModelPtr &article);
    // Fills and opens the panel from the last answer (nothing while it is open).
    void WenzhangOpenMagazinelistview();
    void OnSelectWenzhangShouRuHuiYeClick(int index);
    void OnShouRuQuedingClick();
    void OnShouRuQuxiaoClick() { CloseWzMagazinelistview(); }
    void OnClickNewQuiv();
    void CloseWzMagazinelistview();

    bool isOpen() const;
    // The collect of the article into the chosen magazine, as 确定 sends it.
    BXParamDic collectParams() const;
    // Whether that collect was sent and no answer came: the service may have made it, so 确定 is off
    // (with the note the sender was handed) until a read of the user's articles says.
    bool collectUnknown() const;
    // 确定 as the choice and the unknown collects allow (a host that sends the collect itself calls it
    // once its answer is handled).
    void updateConfirm();
    // Tells the request road what the collect's copy will show (a host that sends it calls it first).
    void describeCollect() const;
    BXCollectPickerPanel *picker() const { return m_picker; }
    QWidget *dimLayer() const { return m_dim; }
    BXArticleModelPtr bxSelect_Article() const { return m_article; }
    BXMagazine_listPtr bxMagazine_list() const { return m_list; }
    BXMagazineModelPtr bxSelect_Magazine() const { return m_selected; }
    QList<UIImageView *> select_imagearray() const;
    // The rows' heights: screen width / 320 × 34.
    static double rowHeight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pushCreateScreen();
    void moveTo(bool up, bool animated = true);
    // Down over 0.3 s, or at once when its page was left.
    void close(bool animated);
    // The host is the root of the selected tab and on top of it: its tab bar steps aside for the picker.
    bool hostIsShownTabRoot() const;
    void setTabBarHiddenForPicker(bool hidden);
    void say(const QString &text);
    QPointer<BXCustomViewController> m_host;
    QPointer<QWidget> m_container;
    double m_containerY;
    Options m_options;
    QPointer<BXCollectPickerPanel> m_picker;
    QPointer<QWidget> m_dim;
    QList<BXActionPtr> m_actions;
    BXArticleModelPtr m_article;
    BXMagazine_listPtr m_list;
    QList<BXMagazineModelPtr> m_entries;
    BXMagazineModelPtr m_selected;
    QList<QPointer<UIImageView>> m_marks;
    bool m_listing = false;
    bool m_adding = false;
    // 确定 is off because the chosen collect's outcome is unknown.
    bool m_offWhileUnknown = false;
    BXHeldSheet *m_held = nullptr;
    // The picker is up (or on its way up).
    bool m_up = false;
};
