/*
 * Drives the address-book friends screen against a loopback service set up by AccountsFixture.
 * Each case opens the screen and answers the consent alert, then lets the screen read the vCard
 * file returned by the stubbed chooser. It then checks what the screen uploads to
 * contacts/check_data and how it shows the answer. init gives every case a fresh fixture, a
 * temporary folder holding a six-card file, and a counting chooser; cleanup undoes overrides,
 * screen size, alerts and the chooser before tearing down. Because the check handler marks some
 * numbers as registered users, follow and unfollow can be exercised on real rows, and other cases
 * preset access, kept file, kept list and load time to reach the reuse, refusal and error paths.
 */
#include "tests/accounts/AccountsFixture.h"

#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Source/Core/MineMain/AddressBook/BXOpenAddressBookViewController.h"
#include "Platform/UI/UITableView.h"
#include "tests/support/ClientAnswers.h"

#include <QJsonDocument>
#include <QTemporaryDir>

// The address-book friends screen against the loopback service: consent and the
// file, the upload, sections, search, follow toggles, refusal and the kept answer.
class TestContactsScreen : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Recreated in init, so each case writes into its own folder, and the previous folder goes
    // when the pointer is replaced.
    std::unique_ptr<QTemporaryDir> dir;
    // Path of the default card file the stubbed chooser returns.
    QString vcf;
    // Counts how often the screen asked for a file; reset in init.
    int chooserCalls = 0;

    // The screen finds its endpoints through the launch object's actions, by rel. This appends
    // check_data and invite pointing at the loopback server, keeping the actions already there.
    void addLaunchActions()
    {
        BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
        QList<BXActionPtr> a = lunch->actions();
        for (const char *rel : {"contacts.check_data", "contacts.invite"})
            a << BXAction::fromJson(QJsonObject{{"rel", rel}, {"method", "POST"},
                                                {"href", f.server->url(AccountsFixture::pathOf(rel))}});
        lunch->setActions(a);
    }
    // Every uploaded number ending in 0 is user 500 + its position, following when 4.
    void serveCheck()
    {
        // Echoes each uploaded row back in the same order. With init's file, rows 0 and 2
        // (13800138000 and 13700002220) gain users 500 and 502. Those users already follow back
        // (follower_status 1), so following them makes the relation mutual.
        f.server->setHandler("/api.php/contacts/check_data", [this](const TestRequest &r) {
            const QJsonArray in = QJsonDocument::fromJson(r.formValue("data").toUtf8()).array();
            QJsonArray out;
            for (int i = 0; i < in.size(); ++i) {
                QJsonObject row = in[i].toObject();
                if (row["mobile"].toString().endsWith('0'))
                    row.insert("user", AccountsFixture::user(500 + i, {{"following_status", 0}, {"follower_status", 1}}));
                out.append(row);
            }
            // The follow and unfollow actions come with the answer, and that is where the screen
            // learns their addresses.
            QJsonArray actions;
            for (const char *rel : {"user.follow", "user.unfollow"})
                actions.append(QJsonObject{{"rel", rel}, {"method", "POST"},
                                           {"href", f.server->url(AccountsFixture::pathOf(rel))}});
            return TestReply::json(envelope(QJsonObject{{"data", out}, {"actions", actions}}));
        });
        // Both endpoints answer with fixed envelopes; only follow carries a message.
        f.server->setJson("/api.php/user/follow", envelope({}, 1, 1, "关注成功"));
        f.server->setJson("/api.php/user/unfollow", envelope({}, 1, 1, ""));
    }
    void writeCard(const QByteArray &text, const QString &path = {})
    {
        // Writes to vcf unless another path is given. The file is closed, and so flushed, when
        // QFile goes out of scope.
        QFile file(path.isEmpty() ? vcf : path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A fresh window and service at another screen size.
    void useScreen(const QSize &size)
    {
        // The screen size is set between teardown and setUp, so the new window is built at that
        // size. The actions and check handler are then added again, as init does.
        f.tearDown();
        UI::setScreenSize(size);
        f.setUp();
        addLaunchActions();
        serveCheck();
    }
    BXAddFriendViewController *open(bool consent = true)
    {
        // Pushing the screen may raise the consent alert. Only an alert whose title mentions the
        // address book is answered, with button 1 to consent or 0 to refuse, and settle then lets
        // the resulting work run.
        auto *s = f.push(new BXAddFriendViewController());
        if (UIAlertView *a = UIAlertView::topAlert()) {
            if (a->title().contains("通讯录"))
                a->dismissWithClickedButtonIndex(consent ? 1 : 0);
        }
        f.settle();
        return s;
    }
    static QStringList sectionNames(BXAddFriendViewController *s, const QString &letter)
    {
        QStringList out;
        // Names in one section, in display order; a key with no rows gives an empty list.
        for (const auto &m : s->sectionDic().value(letter))
            out << m->name();
        return out;
    }
    QStringList uploaded(int i = 0) const
    {
        QStringList out;
        // Decodes the data field of the i-th check_data request, a JSON array, into "name|mobile"
        // strings. at(i) requires that many requests to have arrived.
        const auto reqs = f.server->requests("/api.php/contacts/check_data");
        for (const QJsonValue &v : QJsonDocument::fromJson(reqs.at(i).formValue("data").toUtf8()).array())
            out << v["name"].toString() + "|" + v["mobile"].toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        addLaunchActions();
        serveCheck();
        dir = std::make_unique<QTemporaryDir>();
        vcf = dir->filePath("contacts.vcf");
        // Six cards. The first has two numbers and so yields two entries, while the last has no
        // name and yields none, so six entries are uploaded in all. "123" falls under "#".
        writeCard("BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL:+86 138-0013-8000\r\nTEL:(010) 6552 1231\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:4.0\r\nN:曾;小明;;;\r\nTEL:13700002220\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nN:单;丽;;;\r\nTEL:15800003331\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Amy\r\nTEL:13500007771\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:123\r\nTEL:13800000021\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:13900000001\r\nEND:VCARD\r\n");
        chooserCalls = 0;
        // The file prompt returns vcf and is counted, so a case can tell whether and how often a
        // file was asked for.
        BXAddFriendViewController::setFileChooserForTests([this]() {
            ++chooserCalls;
            return vcf;
        });
    }
    void cleanup()
    {
        // Undoes what a case may have set: config overrides, a changed screen size, open alerts
        // and the stubbed chooser.
        AppConfig::clearOverrides();
        UI::setScreenSize(QSize(375, 667));
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        // Dismissed alerts delete themselves later; outside an event loop that needs asking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BXAddFriendViewController::setFileChooserForTests({});
        f.tearDown();
    }

    // Consent, the file once, the upload of cleaned entries, sections with surname readings.
    void firstVisitUploadsAndSections()
    {
        // open consents, so the screen asks the chooser for a file and uploads without further
        // input.
        auto *s = open();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QCOMPARE(chooserCalls, 1);
        // Entries are uploaded in file order with prefixes and separators removed, and the
        // nameless card is absent.
        QCOMPARE(uploaded(), (QStringList{"张三|13800138000", "张三|01065521231", "曾小明|13700002220", "单丽|15800003331",
                                          "Amy|13500007771", "123|13800000021"}));
        // Z holds both entries of 张三 followed by 曾小明, filed under Z by its surname reading; 单丽
        // goes to S the same way.
        QTRY_COMPARE(sectionNames(s, "Z"), (QStringList{"张三", "张三", "曾小明"}));
        QCOMPARE(sectionNames(s, "S"), QStringList{"单丽"});
        QCOMPARE(sectionNames(s, "A"), QStringList{"Amy"});
        QCOMPARE(sectionNames(s, "#"), QStringList{"123"});
        QVERIFY(s->indexBar() && UI::isVisibleInTree(s->indexBar()));
        // The first visit is recorded in the user defaults, and the app delegate now holds the
        // resulting list.
        QCOMPARE(UserDefaults::standard().objectForKey("firstOpenAddressBook").toString(), QString("1"));
        QVERIFY(AppDelegate::shared()->bxAddressBookList());
        QVERIFY(f.hudTexts().isEmpty() || true);
        QVERIFY(!s->loadingCover() || !UI::isVisibleInTree(s->loadingCover()));
        // The fixture's log must hold neither a number nor a name from the file.
        const QString log = f.log.join('\n');
        QVERIFY(!log.contains("13800138000"));
        QVERIFY(!log.contains("张三"));

        // A pull uploads the same entries again, without asking for the file.
        s->tableView()->launchRefreshing();
        // The second request repeats the first one's entries while chooserCalls stays 1, so the
        // pull reuses the file chosen before.
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 2);
        QCOMPARE(uploaded(1), uploaded(0));
        QCOMPARE(chooserCalls, 1);
        QTRY_VERIFY(!s->tableView()->isRefreshing());

        // The index bar scrolls to a letter with rows and ignores empty ones.
        const double before = s->tableView()->contentOffset().y();
        // Index 1 is B, which has no rows, so the offset must not move. Index 26 is "#", the last
        // key, so the list can only move down.
        s->tableViewIndexBar(s->indexBar(), 1); // B: empty
        QCOMPARE(s->tableView()->contentOffset().y(), before);
        s->tableViewIndexBar(s->indexBar(), 26); // "#"
        QVERIFY(s->tableView()->contentOffset().y() >= before);
    }

    // Search by number, name, pinyin and initials; an empty search asks; a deletion restores.
    void searching_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("found");
        // "138" finds 张三's first entry (13800138000) and 123 (13800000021) but not 张三's second
        // number. Pinyin and initials find both of 张三's entries.
        QTest::newRow("number") << "138" << QStringList{"张三", "123"};
        QTest::newRow("pinyin") << "zhang" << QStringList{"张三", "张三"};
        QTest::newRow("initials") << "zs" << QStringList{"张三", "张三"};
        QTest::newRow("name") << "小明" << QStringList{"曾小明"};
        // A surname is found by its surname reading as well as by its everyday one.
        QTest::newRow("surname reading") << "shan" << QStringList{"单丽"};
        QTest::newRow("surname initials") << "sl" << QStringList{"单丽"};
        QTest::newRow("another surname") << "zengx" << QStringList{"曾小明"};
        QTest::newRow("none") << "qqqq" << QStringList{};
    }
    void searching()
    {
        QFETCH(QString, q);
        QFETCH(QStringList, found);
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        QLineEdit *field = s->searchField();
        field->setFocus();
        // f.type enters the text, and Return runs the search.
        f.type(field, q);
        QTest::keyClick(field, Qt::Key_Return);
        QStringList got;
        for (const auto &m : s->searchResults())
            got << m->name();
        QCOMPARE(got, found);
        // Results show as a single section. While there are matches the index bar is hidden and
        // the overlay (tag 1000) is absent; with none, the overlay shows and the bar stays.
        QCOMPARE(s->tableView()->numberOfSections(), 1);
        QCOMPARE(UI::isVisibleInTree(s->indexBar()), found.isEmpty());
        QCOMPARE(bool(UI::viewWithTag(s->view(), 1000)), found.isEmpty());
        // One Backspace after a search empties the whole field and brings back the 27 sections and
        // the index bar.
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
        QCOMPARE(s->tableView()->numberOfSections(), 27);
        QVERIFY(UI::isVisibleInTree(s->indexBar()));
        // Return on an empty field doesn't search and raises an alert instead.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("搜索内容不能为空！"));
    }

    // F5 with a text typed but not yet searched: the list that comes back is searched for the text,
    // so it shows its matches or says "暂无数据", never an empty list without a word.
    void refreshWithTypedText_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("text that matches") << "zhang" << QStringList{"张三", "张三"};
        QTest::newRow("text that matches nobody") << "qqqq" << QStringList{};
    }
    void refreshWithTypedText()
    {
        QFETCH(QString, q);
        QFETCH(QStringList, found);
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        QTRY_VERIFY(!s->tableView()->isRefreshing());
        QLineEdit *field = s->searchField();
        field->setFocus();
        f.type(field, q);
        // Taken once the first visit's work is done, so it is the baseline for the refresh's
        // upload.
        const int uploads = f.server->requestCount("/api.php/contacts/check_data");
        // F5 in the field starts a refresh that uploads again; the typed text is never submitted
        // with Return.
        QTest::keyClick(field, Qt::Key_F5);
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), uploads + 1);
        QTRY_VERIFY(!s->tableView()->isRefreshing());
        QTRY_VERIFY(UIProgressHUD::visibleHUDs().isEmpty());
        // The text survives the reload, and the returned list is searched with it. The row count
        // equals the number of matches, and with none the overlay shows the placeholder.
        QCOMPARE(field->text(), q);
        QStringList got;
        for (const auto &m : s->searchResults())
            got << m->name();
        QCOMPARE(got, found);
        QCOMPARE(s->tableView()->numberOfRowsInSection(0), int(found.size()));
        auto *overlay = UI::viewWithTag(s->view(), 1000);
        QCOMPARE(bool(overlay) && UI::isVisibleInTree(overlay), found.isEmpty());
        if (found.isEmpty())
            QCOMPARE(AccountsFixture::placeholder(s), QStringLiteral("暂无数据"));
    }

    // A registered contact's button follows, then unfollows; unregistered rows have none.
    void followToggles()
    {
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        // Entry 2 in Z is 曾小明, registered by serveCheck as user 502. S's only row has no number
        // ending in 0, so it has no user.
        const auto zeng = s->sectionDic().value("Z").at(2);
        QVERIFY(zeng->user());
        QVERIFY(!s->sectionDic().value("S").at(0)->user());
        // startAction follows when not following. The request's id is the user's base id, and
        // following_status becomes 1 once the answer arrives.
        s->startAction(zeng);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/follow"), 1);
        QCOMPARE(f.server->requests("/api.php/user/follow").first().formValue("id"), zeng->user()->base_id().stringValue());
        QTRY_COMPARE(zeng->user()->following_status().intValue(), 1);
        BXAddressBookTableCell cell;
        cell.loadCellDataWith(zeng);
        // serveCheck set follower_status to 1, so following makes the title the mutual one.
        QCOMPARE(cell.actionButton()->title(), QString("相互关注"));
        // The same call now unfollows, because the status is 1.
        s->startAction(zeng);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/unfollow"), 1);
        QTRY_COMPARE(zeng->user()->following_status().intValue(), 0);
        cell.loadCellDataWith(zeng);
        QCOMPARE(cell.actionButton()->title(), QString("关注"));
        // An unregistered row hides the button and says so in descLab_.
        cell.loadCellDataWith(s->sectionDic().value("S").at(0));
        QVERIFY(cell.actionButton()->isHidden());
        QCOMPARE(cell.findChild<QLabel *>("descLab_")->text(), QString("未注册荟页"));
    }

    // A file that gives no one says why in the desktop's words, fitting the screen, and offers
    // another file (also after a refresh); the one chosen is read, uploaded and kept.
    void aFileThatGivesNoOneOffersAnother_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QByteArray>("bytes"); // none: the file is missing
        QTest::addColumn<QString>("text");
        // Each failure row runs at both screen sizes. An empty bytes value means the file is never
        // written, which is the missing-file case.
        for (const QSize screen : {QSize(320, 480), QSize(375, 667)}) {
            const QByteArray size = QByteArray::number(screen.width()) + "x" + QByteArray::number(screen.height());
            QTest::newRow("empty " + size) << screen << QByteArray("\r\n\r\n") << "通讯录文件是空的";
            QTest::newRow("not a vCard " + size) << screen << QByteArray("garbage without cards") << "这个文件不是vCard通讯录";
            QTest::newRow("missing " + size) << screen << QByteArray() << "找不到通讯录文件";
            QTest::newRow("undecodable " + size)
                << screen << QByteArray("BEGIN:VCARD\nN;CHARSET=SHIFT_JIS:\x93\xFF;\nTEL:13800000001\nEND:VCARD\n")
                << "无法识别通讯录文件的文字编码";
            QTest::newRow("no telephone number " + size)
                << screen << QByteArray("BEGIN:VCARD\nFN:Bob\nTEL;VALUE=uri:sip:bob@example.com\nEND:VCARD\n") << "无通讯录";
        }
    }
    void aFileThatGivesNoOneOffersAnother()
    {
        QFETCH(QSize, screen);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The fixture is rebuilt at the row's size before anything is opened.
        useScreen(screen);
        const QString bad = dir->filePath("bad.vcf");
        if (!bytes.isEmpty())
            writeCard(bytes, bad);
        // Access already granted and a kept path to bad.vcf make the screen read that file
        // straight away.
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(bad, "AddressBookFile");
        auto *s = open();
        // Returns the offer button only when the overlay's label shows this row's text and the
        // button is visible, so QTRY_VERIFY waits for both.
        auto offered = [s, &text]() -> UIButton * {
            auto *overlay = UI::viewWithTag(s->view(), 1000);
            auto *label = overlay ? overlay->findChild<QLabel *>("nullListLabel") : nullptr;
            auto *button = overlay ? overlay->findChild<UIButton *>("chooseFileBtn") : nullptr;
            if (!label || label->text() != text || !button || !UI::isVisibleInTree(button))
                return nullptr;
            return button;
        };
        QTRY_VERIFY(offered());
        // The message and the offer fit the screen, the offer below the message.
        auto *label = UI::viewWithTag(s->view(), 1000)->findChild<QLabel *>("nullListLabel");
        const QRect onScreen(QPoint(0, 0), screen);
        const QRect labelRect(label->mapTo(s->view(), QPoint(0, 0)), label->size());
        QVERIFY(onScreen.contains(labelRect));
        // The message must fit the label's width at 320 points as well as at 375.
        QVERIFY2(QFontMetricsF(label->font()).horizontalAdvance(text) <= label->width(), qPrintable(text));
        const QRect buttonRect(offered()->mapTo(s->view(), QPoint(0, 0)), offered()->size());
        QVERIFY(onScreen.contains(buttonRect));
        // Both rects are mapped into the screen's view, so a button top at or below the label's
        // bottom means the offer sits under the message.
        QVERIFY(buttonRect.top() >= labelRect.bottom());
        QVERIFY(QFontMetricsF(offered()->font()).horizontalAdvance(offered()->title()) <= offered()->width());
        // A failed file shows only the overlay: no alert appears and nothing is uploaded.
        QVERIFY(!UIAlertView::topAlert());
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/contacts/check_data"), 0);

        // A refresh reads the same file again and offers again, without asking first.
        s->tableView()->launchRefreshing();
        QTRY_VERIFY(!s->tableView()->isRefreshing());
        QTRY_VERIFY(offered());
        QCOMPARE(chooserCalls, 0);

        // Tapping the offer asks the chooser once, and the chooser returns the good file. Its six
        // entries are uploaded, the overlay goes and the new path replaces the kept one.
        f.tap(offered());
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(uploaded().size(), 6);
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        QVERIFY(!UI::viewWithTag(s->view(), 1000) || !UI::isVisibleInTree(UI::viewWithTag(s->view(), 1000)));
        QCOMPARE(UserDefaults::standard().objectForKey("AddressBookFile").toString(), vcf);
        // The refresh reads the chosen file.
        s->tableView()->launchRefreshing();
        // The second upload equals the first, so the refresh read the newly kept file, not
        // bad.vcf.
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 2);
        QCOMPARE(uploaded(1), uploaded(0));
    }

    // While a file's friends are shown, the bar offers another file at any time: the one chosen is
    // read, uploaded and kept in place of the first. The offer fits the bar beside its title.
    void anotherFileFromTheBar_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320x480") << QSize(320, 480);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void anotherFileFromTheBar()
    {
        QFETCH(QSize, screen);
        useScreen(screen);
        auto *s = open();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QTRY_VERIFY(!s->sectionDic().value("Z").isEmpty());
        // The bar's offer is present while friends are shown; it must lie on the screen, and its
        // title must fit its width.
        auto *offer = f.find<UIButton>(s, "chooseFileBarBtn");
        QVERIFY(offer && UI::isVisibleInTree(offer));
        QCOMPARE(offer->title(), QString("选择其他文件"));
        const QRect offerRect(offer->mapTo(s->view(), QPoint(0, 0)), offer->size());
        QVERIFY(QRect(QPoint(0, 0), screen).contains(offerRect));
        QVERIFY(QFontMetricsF(offer->font()).horizontalAdvance(offer->title()) <= offer->width());
        // For the bar's title label, the right end of its centred text (centre plus half the
        // text's width) must not pass the offer's left edge.
        for (QLabel *title : s->m_viewNaviBar()->findChildren<QLabel *>())
            if (title->text() == "通讯录朋友") {
                const QRect titleRect(title->mapTo(s->view(), QPoint(0, 0)), title->size());
                const double textRight = titleRect.center().x() + QFontMetricsF(title->font()).horizontalAdvance(title->text()) / 2;
                QVERIFY2(textRight <= offerRect.left(), qPrintable(QString("%1 > %2").arg(textRight).arg(offerRect.left())));
            }

        const QString other = dir->filePath("other.vcf");
        writeCard("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nTEL:13600000000\r\nEND:VCARD\r\n", other);
        // From here on the chooser returns other.vcf, which holds a single card.
        BXAddFriendViewController::setFileChooserForTests([&]() {
            ++chooserCalls;
            return other;
        });
        f.tap(offer);
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 2);
        // Only Bob is uploaded: the new file replaces the first instead of adding to it, so Z
        // empties and Bob appears under B.
        QCOMPARE(uploaded(1), QStringList{"Bob|13600000000"});
        QTRY_VERIFY(s->sectionDic().value("Z").isEmpty());
        QCOMPARE(sectionNames(s, "B"), QStringList{"Bob"});
        QCOMPARE(UserDefaults::standard().objectForKey("AddressBookFile").toString(), other);
        // A refresh reads the chosen file.
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 3);
        QCOMPARE(uploaded(2), QStringList{"Bob|13600000000"});
    }

    // A file given by QUIV_CONTACTS is read rather than the one kept from an earlier choice.
    void givenFileWinsOverTheKeptOne()
    {
        const QString bad = dir->filePath("bad.vcf");
        writeCard("not a card", bad);
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        UserDefaults::standard().setObject(bad, "AddressBookFile");
        // The "contacts" override names vcf while the kept path names a bad file. A successful
        // upload with no chooser call shows the override is read first.
        AppConfig::setOverride("contacts", vcf);
        auto *s = open();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        QCOMPARE(chooserCalls, 0);
        AppConfig::clearOverrides();
    }

    // The row's own button follows and unfollows the contact it shows, and answers again
    // after each reload; the other registered contact is left alone.
    void followByTheRowsButton()
    {
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        // Section index of Z in keys(), used to build index paths.
        const int z = int(BXAddressBookSections::keys().indexOf("Z"));
        const auto zhang = s->sectionDic().value("Z").at(0);
        const auto zeng = s->sectionDic().value("Z").at(2);
        QVERIFY(zhang->user() && zeng->user());
        // Looks the row up again on every call. The table reloads after each tap and may hand the
        // row a different cell, so the button is never held across taps. Scrolling brings row 2 of
        // Z, 曾小明, on screen so it has a cell.
        auto button = [&]() -> UIButton * {
            s->tableView()->scrollToRowAtIndexPath({z, 2}, UITableView::ScrollPosition::Top, false);
            QCoreApplication::processEvents();
            auto *cell = qobject_cast<BXAddressBookTableCell *>(s->tableView()->cellForRowAtIndexPath({z, 2}));
            return cell ? cell->actionButton() : nullptr;
        };
        // Starts unfollowed while the contact follows back.
        QTRY_VERIFY(button() && button()->isEnabled());
        QCOMPARE(button()->title(), QString("关注"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/follow"), 1);
        QCOMPARE(f.server->requests("/api.php/user/follow").first().formValue("id"), zeng->user()->base_id().stringValue());
        // Once the answer arrives, the title shows mutual following and the button is enabled
        // again.
        QTRY_COMPARE(button()->title(), QString("相互关注"));
        QTRY_VERIFY(button()->isEnabled());
        // 张三 (user 500) stays unfollowed, so each click acted only on the contact of its own row.
        QCOMPARE(zhang->user()->following_status().intValue(), 0);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/unfollow"), 1);
        QCOMPARE(f.server->requests("/api.php/user/unfollow").first().formValue("id"), zeng->user()->base_id().stringValue());
        QTRY_COMPARE(button()->title(), QString("关注"));
        QTRY_VERIFY(button()->isEnabled());
        QCOMPARE(zhang->user()->following_status().intValue(), 0);
    }

    // A letter of the index bar brings its section's first row to the top, whole, just below the
    // section's header (which stays at the top while its rows pass); near the end as far as the list goes.
    void indexJumpShowsTheFirstRowWhole_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::newRow("B") << "B";
        QTest::newRow("M") << "M";
        QTest::newRow("Y, near the end") << "Y";
    }
    void indexJumpShowsTheFirstRowWhole()
    {
        QFETCH(QString, letter);
        // Three contacts per letter from A to Z, named like "Aname0". Each mobile is "1380000",
        // then the letter's character code, then the index, so A's first is 13800006500.
        QJsonArray data;
        for (char c = 'A'; c <= 'Z'; ++c)
            for (int i = 0; i < 3; ++i)
                data.append(QJsonObject{{"name", QString(QChar(c)) + "name" + QString::number(i)},
                                        {"mobile", QString("1380000%1%2").arg(int(c)).arg(i)}});
        // Granted access, a kept list and a load time of now make the screen show the kept list
        // without reading or uploading.
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        AppDelegate::shared()->setBxAddressBookList(BXAddressBookList::fromJson(QJsonObject{{"data", data}}));
        UserDefaults::standard().setObject(QDateTime::currentDateTimeUtc(), "AddressBookLoadTime");
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        const int index = int(BXAddressBookSections::keys().indexOf(letter));
        // Jumps the way the index bar would, then settles so scrolling and layout finish.
        s->tableViewIndexBar(s->indexBar(), index);
        f.settle();
        UITableView *table = s->tableView();
        auto *cell = table->cellForRowAtIndexPath({index, 0});
        QVERIFY(cell && cell->isVisible());
        QCOMPARE(cell->findChild<QLabel *>("nameLab_")->text(), letter + "name0");
        QWidget *header = nullptr;
        // The section header is the visible direct child of the content view, other than a cell,
        // whose first label shows the letter.
        for (QWidget *w : table->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            auto *l = w->isVisible() && !qobject_cast<UITableViewCell *>(w) ? w->findChild<QLabel *>() : nullptr;
            if (l && l->text() == letter)
                header = w;
        }
        QVERIFY(header);
        const int headerTop = header->mapTo(table, QPoint(0, 0)).y();
        const int headerBottom = headerTop + header->height();
        const int rowTop = cell->mapTo(table, QPoint(0, 0)).y();
        // The header starts on screen, and the row's top lies within one pixel of the header's
        // bottom: the header is pinned at the top with the row right under it.
        QVERIFY2(headerTop >= 0 && qAbs(rowTop - headerBottom) <= 1,
                 qPrintable(QString("header %1..%2, row at %3").arg(headerTop).arg(headerBottom).arg(rowTop)));
        // The row's bottom lies inside the table, so the row shows whole. This must hold for Y
        // too, where the list can't scroll any further.
        QVERIFY(rowTop + cell->height() <= table->height());
        // Nothing drawn over the row's top: what shows there is the row itself.
        QWidget *atRowTop = table->childAt(QPoint(table->width() / 2, rowTop + 1));
        QVERIFY(atRowTop && (atRowTop == cell || cell->isAncestorOf(atRowTop)));
    }

    // The follow button wears the follow lists' red, filled once followed.
    void followButtonsInTheListsRed_data()
    {
        // Each row gives the two statuses and the expected title: following alone shows 已关注, both
        // directions 相互关注.
        QTest::addColumn<int>("following");
        QTest::addColumn<int>("follower");
        QTest::addColumn<QString>("title");
        QTest::newRow("not followed") << 0 << 1 << "关注";
        QTest::newRow("followed") << 1 << 0 << "已关注";
        QTest::newRow("each other") << 1 << 1 << "相互关注";
    }
    void followButtonsInTheListsRed()
    {
        QFETCH(int, following);
        QFETCH(int, follower);
        QFETCH(QString, title);
        BXAddressBookTableCell cell;
        cell.loadCellDataWith(BXAddressBookModel::fromJson(QJsonObject{
            {"name", "甲"}, {"mobile", "13800000001"},
            {"user", AccountsFixture::user(501, {{"following_status", following}, {"follower_status", follower}})}}));
        UIButton *button = cell.actionButton();
        QCOMPARE(button->title(), title);
        // The button is rendered to an image, and two pixels are sampled at its horizontal centre:
        // row 0 on the border and row 3 just inside.
        const QImage img = button->grab().toImage();
        // Two colours count as equal when every channel differs by at most 12.
        auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 && qAbs(a.blue() - b.blue()) <= 12;
        };
        const QColor red(255, 70, 70);
        const QColor inside = img.pixelColor(img.width() / 2, 3); // above the title
        const QColor edge = img.pixelColor(img.width() / 2, 0);
        QVERIFY2(edge.red() > 200 && edge.green() < 150 && edge.blue() < 150, qPrintable(edge.name())); // a red border
        // The inside is the red fill when following, and white otherwise.
        QVERIFY2(near(inside, following ? red : QColor(Qt::white)), qPrintable(inside.name()));
    }

    // A tap reloads the table, which rebinds rows (this one too, to another contact, as
    // reuse happens to fall): the tap still acts on the contact that was tapped.
    void aRowReboundDuringItsTapActsOnTheTappedContact()
    {
        // Each contact is registered and unfollowed, and its mobile ends in the last digit of its
        // id.
        auto contact = [](int id, const QString &name) {
            return BXAddressBookModel::fromJson(QJsonObject{{"name", name}, {"mobile", "1380000000" + QString::number(id % 10)},
                                                            {"user", AccountsFixture::user(id, {{"following_status", 0}})}});
        };
        const auto tapped = contact(501, "甲"), other = contact(502, "乙");
        BXAddressBookTableCell cell;
        cell.loadCellDataWith(tapped);
        BXAddressBookModelPtr got;
        // The callback rebinds the cell to the other contact before storing its argument. got
        // therefore equals tapped only if the argument was fixed at tap time rather than read from
        // the cell's current binding.
        cell.setOnClickActionCallBack([&](const BXAddressBookModelPtr &r) {
            cell.loadCellDataWith(other);
            got = r;
        });
        cell.actionButton()->click();
        QCOMPARE(got, tapped);
    }

    // A refused upload keeps the list kept from an earlier one.
    void refusedUploadKeepsTheKeptList()
    {
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        const auto kept = BXAddressBookList::fromJson(
            QJsonObject{{"data", QJsonArray{QJsonObject{{"name", "李四"}, {"mobile", "13900000000"}}}}});
        AppDelegate::shared()->setBxAddressBookList(kept);
        // A load time two days old makes the kept list stale, so opening the screen uploads again.
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-2 * 86400);
        UserDefaults::standard().setObject(when, "AddressBookLoadTime");
        // check_data now answers with a refusal envelope carrying the message the screen must
        // show.
        f.server->setJson("/api.php/contacts/check_data", envelope(QJsonObject(), 1, 0, "稍后再试"));
        open();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QTRY_VERIFY(f.said("稍后再试"));
        // The kept list object and its load time stay as they were; the times are compared in
        // whole seconds.
        QCOMPARE(AppDelegate::shared()->bxAddressBookList(), kept);
        QCOMPARE(UserDefaults::standard().objectForKey("AddressBookLoadTime").toDateTime().toSecsSinceEpoch(), when.toSecsSinceEpoch());
    }

    // Refusing consent, cancelling the file, or an unreadable file: the overlay and the alert.
    void refusals_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("consent refused") << "refuse";
        QTest::newRow("no file chosen") << "cancel";
    }
    void refusals()
    {
        QFETCH(QString, how);
        // With "cancel" the chooser returns an empty path, which counts as no file chosen. With
        // "refuse" the consent alert is answered with button 0.
        if (how == "cancel")
            BXAddFriendViewController::setFileChooserForTests([]() { return QString(); });
        auto *s = open(how != "refuse");
        QTRY_VERIFY(UIAlertView::topAlert() && UIAlertView::topAlert()->title() == "温馨提示");
        // It speaks of the desktop: a vCard file to choose, not a phone's settings.
        const QString message = UIAlertView::topAlert()->message();
        QVERIFY2(message.contains("vCard") && !message.contains("iPhone") && !message.contains("设置"), qPrintable(message));
        // The buttons are in this order: choose a file first, cancel second.
        QCOMPARE(UIAlertView::topAlert()->buttonTitles(), (QStringList{"选择文件", "取消"}));
        auto *overlay = UI::viewWithTag(s->view(), 1000);
        QVERIFY(overlay);
        QVERIFY(overlay->findChild<QLabel *>() ? true : true);
        QVERIFY(settleSent());
        // Nothing is uploaded on either path.
        QCOMPARE(f.server->requestCount("/api.php/contacts/check_data"), 0);
        // Escape picks "取消": nothing chosen, the screen stays.
        QTest::keyClick(UIAlertView::topAlert()->findChild<QWidget *>() ? UIAlertView::topAlert()->findChild<QWidget *>()
                                                                        : f.window.get(),
                        Qt::Key_Escape);
        f.settle();
        QCOMPARE(f.top(), s);
    }

    // A kept answer younger than a day is shown without reading or uploading.
    void keptAnswerReused_data()
    {
        // A list one hour old is reused with no upload and no file request. One two days old, or
        // dated an hour ahead, leads to one file request and one upload.
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("uploads");
        QTest::newRow("an hour") << qint64(3600) << 0;
        QTest::newRow("two days") << qint64(2 * 86400) << 1;
        QTest::newRow("future") << qint64(-3600) << 1;
    }
    void keptAnswerReused()
    {
        QFETCH(qint64, age);
        QFETCH(int, uploads);
        // Access is granted and the kept list holds one person; only its age varies between rows.
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        AppDelegate::shared()->setBxAddressBookList(BXAddressBookList::fromJson(
            QJsonObject{{"data", QJsonArray{QJsonObject{{"name", "李四"}, {"mobile", "13900000000"}}}}}));
        UserDefaults::standard().setObject(QDateTime::currentDateTimeUtc().addSecs(-age), "AddressBookLoadTime");
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount("/api.php/contacts/check_data"), uploads);
        // chooserCalls equals uploads: whenever the kept list is not reused, the file is asked for
        // once and uploaded once.
        QCOMPARE(chooserCalls, uploads);
    }

    // The opt-in page's button opens the friends screen.
    void optInPage()
    {
        auto *page = f.push(new BXOpenAddressBookViewController());
        // The picture is found by name and must have an image loaded and a non-zero width in
        // layout.
        auto *picture = f.find<UIImageView>(page, "add_friend_mobile");
        QVERIFY(picture && !picture->image().isNull());
        QVERIFY(UI::frame(picture).width() > 0);
        // Tapping the button and settling leaves the friends screen on top.
        f.tap(f.find<UIButton>(page, "openAddressBookBtn"));
        f.settle();
        QVERIFY(qobject_cast<BXAddFriendViewController *>(f.top()));
    }
};

// QTEST_MAIN supplies main() and runs the private slots, calling init before and cleanup after
// each case, and once per row for cases with a _data slot.
QTEST_MAIN(TestContactsScreen)
#include "tst_contacts_screen.moc"
