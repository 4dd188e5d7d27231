#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Shared/QVPublishForm.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/PublicController/BXHeldSend.h"

class BXAskWhileUnknown;

#include <QJsonValue>
#include <QPointer>
#include <QVariantMap>
#include <optional>

class QVReleaseArticleViewItem;
class UIButton;
class UIProgressHUD;

// The publish tab root (style 0: the copied link) and the edit-article screen (style 1): the
// server prepares the form (title, link, recommendation, one magazine, one category) and the
// confirm button adds or edits the article.
class QVReleaseArticleViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit QVReleaseArticleViewController(QObject *parent = nullptr);
    ~QVReleaseArticleViewController() override;

    // 0: publish a copied link (the tab); 1: edit an article ("编辑文章").
    int controllerStyle() const { return m_controllerStyle; }
    void setControllerStyle(int s) { m_controllerStyle = s; }
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

    BXAddPreparePtr bxAddPrepare() const { return m_bxAddPrepare; }
    UIButton *doneButton() const { return m_doneButton; }
    // The chosen magazine and category by id (null while none is chosen).
    QJsonValue chosenMagazineId() const { return m_base_id; }
    QJsonValue chosenCategoryId() const { return m_channel_id; }
    bool isBeforChannel() const { return m_isBeforChannel; }
    bool isSending() const { return m_sending; }
    // The link the form on screen was prepared with; confirm adds this one.
    QString preparedLink() const { return m_preparedLink; }
    // Whether the form's link was sent to be added into the chosen magazine and no answer came (in
    // this run or an earlier one): the service may hold it, so it is not offered again until a read
    // of the user's articles says. The same link into another magazine is another add, and goes.
    bool addUnknown() const;
    QList<QWidget *> formViews() const override;
    static QString unknownOutcomeText() { return QVPublishForm::unknownOutcomeText(); }

    void requestReleasehttpdata();
    Q_INVOKABLE void onClickDone();
    void touchBtns(QVReleaseArticleViewItem *item);
    Q_INVOKABLE void touchNewQuis();
    void insertHuiYeView(const BXMagazineModelPtr &magazine);
    void textViewDidChange();
    // Chooses or forgets the magazine of a row, as a tap on it does.
    void selectMagazineRow(int row);

    // Where the category items stand (the form's flow).
    static QList<QRectF> flowFrames(const QList<QSizeF> &sizes, double areaWidth, double *areaHeight = nullptr)
    {
        return QVPublishForm::flowFrames(sizes, areaWidth, areaHeight);
    }

    // The magazine table (other tables go to the screen base's table kit).
    int numberOfSectionsInTableView(UITableView *table) override;
    int tableViewNumberOfRowsInSection(UITableView *table, int section) override;
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initui();
    QWidget *navBarRightView();
    void settingView();
    void loadHeaderdata();
    void settingSelcetData();
    void showNoMagazines();
    // A prepare of `link` failed: says why, then goes to the home tab.
    void prepareFailed(const QString &text, const QString &link);
    // Prepares again when the copied link is not the one the form shows; forgets the form
    // when there is no link any more.
    void followCopiedLink();
    void dropForm();
    // Takes the form, its record and the choice away.
    void forgetForm();
    void updateDoneButton();
    void drawDone();
    // What ✓ would add now (none without a link and a magazine).
    std::optional<BXHeldSend::Write> addWrite() const;
    // The choice goes once the link is added, so a second tap cannot add it again.
    void clearAfterAdd(const QString &link);
    // The add of `link` into `magazine` whose answer never came was (`added`) made or not.
    void addSettled(const QString &link, qint64 magazine, bool added);
    void forgetChoice();
    QList<BXMagazineModelPtr> magazines() const;
    QVReleaseArticleViewItem *itemForCategory(const QJsonValue &id) const;
    // The choice made on a form of the same link, again on the form prepared anew.
    void keepChoice(const QJsonValue &magazine, const QJsonValue &column);
    BXActionPtr prepareAction() const;

    int m_controllerStyle = 0;
    QVariantMap m_params;
    BXAddPreparePtr m_bxAddPrepare;
    BXAddPreparePtr m_form; // the record the form on screen was built from
    QString m_preparedLink;  // the link m_form was prepared with (style 0)
    QString m_requestedLink; // the link of the prepare under way
    int m_prepareGeneration = 0;
    QPointer<UIButton> m_doneButton;
    QJsonValue m_base_id = QJsonValue(QJsonValue::Null);
    QJsonValue m_channel_id = QJsonValue(QJsonValue::Null);
    bool m_isBeforChannel = false;
    bool m_sending = false;
    QVPublishForm *m_formView = nullptr;
    QPointer<UIButton> _newQuivBtn;
    BXHeldSend *m_addHeld = nullptr;

    // An edit whose answer never came: ✓ stays off under the note, and the article's edit data is
    // asked again while the editor shows, until it says whether the article holds what was sent.
    bool editHeld(const BXArticleModelPtr &article) const;
    void askEditSettled();
    void editSettled(bool held);
    bool m_editUnknown = false;
    BXParamDic m_editSent;
    BXAskWhileUnknown *m_askEdit = nullptr;
};
