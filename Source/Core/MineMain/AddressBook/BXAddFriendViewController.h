#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Platform/Services/AddressBook.h"
#include "Source/Core/MineMain/AddressBook/BXAIMTableViewIndex.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <functional>

#include <QLineEdit>
class UIPullingTableView;
class BXAskWhileUnknown;

// Friends from the address book (a vCard file on the desktop): the contacts'
// numbers go up with contacts.check_data, the answer shows in sections A–Z and
// "#" with the index bar, a search by number, name, pinyin or initials, and
// follow buttons. The answer is kept for a day.
class BXAddFriendViewController : public BXCustomViewController, public AIMTableViewIndexDelegate
{
    Q_OBJECT
public:
    explicit BXAddFriendViewController(QObject *parent = nullptr);
    ~BXAddFriendViewController() override;

    // Whole days since the kept answer; 0 up to 86400 s; a date in the future counts as expired.
    static int returnUploadTime(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Tests: answers the file choice instead of the file dialog (an empty path cancels).
    static void setFileChooserForTests(std::function<QString()> chooser);
    // The address-book file given by QUIV_CONTACTS, else the one kept from the last choice.
    static QString contactsFile();
    // Writes a change into the contacts of an answer (a friend followed or not); what it did.
    static BXChanges::Applied applyChange(const BXAddressBookListPtr &list, const BXChange &change);

    void tableViewRefresh();
    void loadSystemAddressBook();
    void doArrangeAddressBookList();
    void searchWithString(const QString &q);
    // By value: the table reloads (and rebinds its rows) before the answer comes.
    void startAction(BXAddressBookModelPtr m);
    void tableViewIndexBar(BXAIMTableViewIndex *bar, int index) override;

    BXAddressBookListPtr bxAddressBookList() const { return _bxAddressBookList; }
    QList<AddressBook::Entry> addressBookTemp() const { return m_addressBookTemp; }
    QList<BXAddressBookModelPtr> searchResults() const { return iSerchABRecordRefListArray; }
    QMap<QString, QList<BXAddressBookModelPtr>> sectionDic() const { return _sectionDic; }
    BXAIMTableViewIndex *indexBar() const { return m_indexBar; }
    UIPullingTableView *tableView() const { return _tableView; }
    QLineEdit *searchField() const { return _searchTextField; }
    bool isSearchMode() const;

protected:
    // Signed in or out with the list open: its rows show the service's answer for the new state.
    void signInChanged() override;
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    int numberOfSectionsInTableView(UITableView *table) override;
    int tableViewNumberOfRowsInSection(UITableView *table, int section) override;
    double tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    double tableViewHeightForHeaderInSection(UITableView *table, int section) override;
    QWidget *tableViewViewForHeaderInSection(UITableView *table, int section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView *scrollView) override;
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;

private:
    // Signed out while the list was open: a follow goes to the login gate.
    bool m_signedOut = false;
    // The list is asked for again for another sign-in: until it comes, its rows are the previous one's.
    bool m_askedForNewSignIn = false;
    void showRefusalForNewSignIn(const QString &text);
    // Rows whose follow got no answer: they wait, and the service is asked again for the list
    // (at once, then on BXAskWhileUnknown's pauses while the list shows) until it says.
    bool rowsWait() const;
    static bool rowWaits(const BXAddressBookModelPtr &m);
    void followUnknown(const BXChange &record, bool known);
    void askAgainWhenShown();
    void askServiceAgain();
    QJsonArray contactsToUpload() const;
    BXAskWhileUnknown *m_askAgain = nullptr;
    // The list's upload is on its way (or the file is being read for it); a re-ask meanwhile goes
    // once it has answered.
    bool m_uploading = false;
    bool m_askAfterUpload = false;
    // Asked by Quiv itself, not the user: a failure waits for the next ask without a message.
    bool m_quietUpload = false;
    bool m_askOnShow = false;
    // Answers of the upload taken so far, and the writes accepted when the last upload went.
    int m_answers = 0;
    quint64 m_uploadAsked = 0;
    void askConsent();
    void chooseFileThenRead();
    QString askForFile();
    void keepFile(const QString &path);
    void chooseAnotherFile();
    void showNothingToTake(const QString &text);
    void readFile(const QString &path);
    void removeaddress();
    void loadHuiYeAddressBook(bool quiet = false);
    void uploadEnded();
    void uploadFailed(const QString &text);
    void endLoading();
    void showOverlay(const QString &text, bool withImage);
    void onReturnPressed();
    void onTextChanged(const QString &text);
    void doFollow(BXAddressBookModelPtr m, bool follow);
    void doInviteWith(const BXAddressBookModelPtr &m);
    BXAddressBookModelPtr recordAt(const IndexPath &p) const;
    QRectF indexBarFrame() const;

    QPointer<QLineEdit> _searchTextField;
    QPointer<UIPullingTableView> _tableView;
    QPointer<BXAIMTableViewIndex> m_indexBar;
    AddressBook::Reader *m_reader = nullptr;
    QList<AddressBook::Entry> m_addressBookTemp;
    BXAddressBookListPtr _bxAddressBookList;
    QMap<QString, QList<BXAddressBookModelPtr>> _sectionDic;
    QStringList _keyArr;
    QList<BXAddressBookModelPtr> iSerchABRecordRefListArray;
    BXAddressBookSections::SearchIndex m_search;
    QString m_lastText;
    bool m_clearing = false;
    QSet<const BXModel *> m_sending;
    QString m_chosenFile;
};
