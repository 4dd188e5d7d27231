#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIViewController.h"
#include "ShareExtension/QVShareIntake.h"
#include "ShareExtension/QVShareRecords.h"
#include "Source/Shared/QVPublishForm.h"

#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <functional>

class QVReleaseShareViewItem;
class QVShareOutbox;
class QVShareRequest;

// The extension's one screen: checks the sign-in state that Quiv left in the group store,
// finds the shared link, has the service prepare it, shows the form (title, link,
// recommendation, one magazine, one category) over a light backdrop and posts the link.
// Every refusal and a successful post close the sheet 1.5 s after their message.
class QVShareViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate
{
    Q_OBJECT
public:
    enum class HudKind { None, Spinner, Info, Error, Success };
    Q_ENUM(HudKind)
    // What became of the link's post: none sent, added, not added, or sent with no answer.
    enum class PostOutcome { None, Posted, Failed, Unknown };
    Q_ENUM(PostOutcome)
    // The texts of a close asked for while the post is on its way.
    static QString sendingText();
    static QString unknownOutcomeText();

    explicit QVShareViewController(const QList<QVShareItem> &items, QObject *parent = nullptr);
    ~QVShareViewController() override;

    // What the checks kept.
    QString launchURL() const { return _launchURL; }
    QString baseLink() const { return _base_url; }
    QVAddPreparePtr addPrepare() const { return m_addPrepare; }
    UIButton *doneButton() const { return _doneButton; }
    UIButton *closeButton() const { return _closeButton; }
    UIView *shadowView() const { return _shadowView; }
    UIView *navBar() const { return _navBar; }
    UIScrollView *mainScrollView() const { return m_formView->scrollView(); }
    QJsonValue chosenMagazineId() const { return _base_id; }
    QJsonValue chosenCategoryId() const { return _channel_id; }
    bool isPosting() const { return m_posting; }
    bool isClosing() const { return m_closing; }
    bool didPost() const { return m_posted; }
    PostOutcome postOutcome() const { return m_outcome; }
    // A close was asked for while the post was on its way: the sheet waits for its answer.
    bool isClosingAfterPost() const { return m_closeAfterPost; }
    // The chosen magazine has a post of this link whose outcome nobody knows (this sheet's, another
    // sheet's or Quiv's): it says so and ✓ stays off.
    bool isHeldBack() const { return m_held; }
    // The message on screen now.
    HudKind hudKind() const { return m_hudKind; }
    QString hudText() const { return m_hudText; }

    void loadText();
    void requestReleasehttpdata();
    void updateToQuiv();
    void touchBtns(QVReleaseShareViewItem *item);
    void selectMagazineRow(int row);
    void textViewDidChange();
    // Closes 1.5 s from now.
    void dispatchTimeCancel();
    // Fades out and ends; the close button's action. While the post is on its way the sheet
    // says it is sending and ends once the answer is known (or the request gives up).
    void cancelView();

    // The flow of the category items (the form's flow).
    static QList<QRectF> flowFrames(const QList<QSizeF> &sizes, double areaWidth, double *areaHeight = nullptr)
    {
        return QVPublishForm::flowFrames(sizes, areaWidth, areaHeight);
    }

    int tableViewNumberOfRowsInSection(UITableView *table, int section) override;
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

signals:
    // Each message as it is shown (the command line prints them).
    void messageShown(QVShareViewController::HudKind kind, const QString &text);
    // The form is built and on screen.
    void formShown();
    // The sheet has closed; posted tells whether the link was added.
    void closed(bool posted);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void initUI();
    void initMainView();
    void settingView();
    void showHud(HudKind kind, const QString &text, double hideAfter = -1);
    void dismissHud();
    // The unknown outcome's sentence in a band of its own under the bar, the form moved down under it.
    void sayUnknown(bool on);
    void refuse(HudKind kind, const QString &text);
    void updateDoneButton();
    QVShareOutbox *outbox();
    // Where the user's articles are read, from the service's launch document (read once a sheet);
    // `read` false when it could not be asked.
    void readArticleList(std::function<void(bool read, const QUrl &articles)> then);
    // The post ends before it is sent: said, and the form is offered again.
    void postNotSent(const QString &text);
    // Kept first, then sent.
    void post(const QList<QPair<QString, QString>> &fields, const QList<qint64> &before);
    void send(const QUrl &url, const QList<QPair<QString, QString>> &fields, qint64 kept);
    QVReleaseShareViewItem *itemForCategory(const QJsonValue &id) const;
    QList<QVMagazinePtr> magazines() const;

    QList<QVShareItem> m_items;
    QString _launchURL;
    QUrl m_baseUrl;
    QString _user_Token;
    QString _base_url;
    QVAddPreparePtr m_addPrepare;
    QVShareRequest *m_request = nullptr;
    QJsonValue _base_id = QJsonValue(QJsonValue::Null);
    QJsonValue _channel_id = QJsonValue(QJsonValue::Null);
    bool m_posting = false;
    bool m_posted = false;
    bool m_closing = false;
    bool m_closeAfterPost = false;
    bool m_ended = false;
    bool m_held = false;
    std::unique_ptr<QVShareOutbox> m_outbox;
    bool m_articleListRead = false;
    QUrl m_articleList;
    PostOutcome m_outcome = PostOutcome::None;
    QPointer<QWidget> m_watchedWindow;
    HudKind m_hudKind = HudKind::None;
    QString m_hudText;
    QPointer<UIProgressHUD> m_hud;

    QPointer<UIView> _shadowView;
    QPointer<UIView> _navBar;
    QPointer<UIButton> _doneButton;
    QPointer<UIButton> _closeButton;
    QVPublishForm *m_formView = nullptr;
};
