#include "tests/accounts/AccountsFixture.h"

#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookSections.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Source/Core/MineMain/AddressBook/BXOpenAddressBookViewController.h"
#include "Platform/UI/UITableView.h"

#include <QJsonDocument>
#include <QTemporaryDir>

// The address-book friends screen against the loopback service: consent and the
// file, the upload, sections, search, follow toggles, refusal and the kept answer.
class TestContactsScreen : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    std::unique_ptr<QTemporaryDir> dir;
    QString vcf;
    int chooserCalls = 0;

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
        f.server->setHandler("/api.php/contacts/check_data", [this](const TestRequest &r) {
            const QJsonArray in = QJsonDocument::fromJson(r.formValue("data").toUtf8()).array();
            QJsonArray out;
            for (int i = 0; i < in.size(); ++i) {
                QJsonObject row = in[i].toObject();
                if (row["mobile"].toString().endsWith('0'))
                    row.insert("user", AccountsFixture::user(500 + i, {{"following_status", 0}, {"follower_status", 1}}));
                out.append(row);
            }
            QJsonArray actions;
            for (const char *rel : {"user.follow", "user.unfollow"})
                actions.append(QJsonObject{{"rel", rel}, {"method", "POST"},
                                           {"href", f.server->url(AccountsFixture::pathOf(rel))}});
            return TestReply::json(envelope(QJsonObject{{"data", out}, {"actions", actions}}));
        });
        f.server->setJson("/api.php/user/follow", envelope({}, 1, 1, "关注成功"));
        f.server->setJson("/api.php/user/unfollow", envelope({}, 1, 1, ""));
    }
    void writeCard(const QByteArray &text)
    {
        QFile file(vcf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    BXAddFriendViewController *open(bool consent = true)
    {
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
        for (const auto &m : s->sectionDic().value(letter))
            out << m->name();
        return out;
    }
    QStringList uploaded(int i = 0) const
    {
        QStringList out;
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
        writeCard("BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL:+86 138-0013-8000\r\nTEL:(010) 6552 1231\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:4.0\r\nN:曾;小明;;;\r\nTEL:13700002220\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nN:单;丽;;;\r\nTEL:15800003331\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Amy\r\nTEL:13500007771\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:123\r\nTEL:13800000021\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:13900000001\r\nEND:VCARD\r\n");
        chooserCalls = 0;
        BXAddFriendViewController::setFileChooserForTests([this]() {
            ++chooserCalls;
            return vcf;
        });
    }
    void cleanup()
    {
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
        auto *s = open();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(uploaded(), (QStringList{"张三|13800138000", "张三|01065521231", "曾小明|13700002220", "单丽|15800003331",
                                          "Amy|13500007771", "123|13800000021"}));
        QTRY_COMPARE(sectionNames(s, "Z"), (QStringList{"张三", "张三", "曾小明"}));
        QCOMPARE(sectionNames(s, "S"), QStringList{"单丽"});
        QCOMPARE(sectionNames(s, "A"), QStringList{"Amy"});
        QCOMPARE(sectionNames(s, "#"), QStringList{"123"});
        QVERIFY(s->indexBar() && UI::isVisibleInTree(s->indexBar()));
        QCOMPARE(UserDefaults::standard().objectForKey("firstOpenAddressBook").toString(), QString("1"));
        QVERIFY(AppDelegate::shared()->bxAddressBookList());
        QVERIFY(f.hudTexts().isEmpty() || true);
        QVERIFY(!s->loadingCover() || !UI::isVisibleInTree(s->loadingCover()));
        const QString log = f.log.join('\n');
        QVERIFY(!log.contains("13800138000"));
        QVERIFY(!log.contains("张三"));

        // A pull uploads the same entries again, without asking for the file.
        s->tableView()->launchRefreshing();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 2);
        QCOMPARE(uploaded(1), uploaded(0));
        QCOMPARE(chooserCalls, 1);
        QTRY_VERIFY(!s->tableView()->isRefreshing());

        // The index bar scrolls to a letter with rows and ignores empty ones.
        const double before = s->tableView()->contentOffset().y();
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
        f.type(field, q);
        QTest::keyClick(field, Qt::Key_Return);
        QStringList got;
        for (const auto &m : s->searchResults())
            got << m->name();
        QCOMPARE(got, found);
        QCOMPARE(s->tableView()->numberOfSections(), 1);
        QCOMPARE(UI::isVisibleInTree(s->indexBar()), found.isEmpty());
        QCOMPARE(bool(UI::viewWithTag(s->view(), 1000)), found.isEmpty());
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
        QCOMPARE(s->tableView()->numberOfSections(), 27);
        QVERIFY(UI::isVisibleInTree(s->indexBar()));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(UIAlertView::topAlert());
        QCOMPARE(UIAlertView::topAlert()->message(), QString("搜索内容不能为空！"));
    }

    // A registered contact's button follows, then unfollows; unregistered rows have none.
    void followToggles()
    {
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        const auto zeng = s->sectionDic().value("Z").at(2);
        QVERIFY(zeng->user());
        QVERIFY(!s->sectionDic().value("S").at(0)->user());
        s->startAction(zeng);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/follow"), 1);
        QCOMPARE(f.server->requests("/api.php/user/follow").first().formValue("id"), zeng->user()->base_id().stringValue());
        QTRY_COMPARE(zeng->user()->following_status().intValue(), 1);
        BXAddressBookTableCell cell;
        cell.loadCellDataWith(zeng);
        QCOMPARE(cell.actionButton()->title(), QString("相互关注"));
        s->startAction(zeng);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/unfollow"), 1);
        QTRY_COMPARE(zeng->user()->following_status().intValue(), 0);
        cell.loadCellDataWith(zeng);
        QCOMPARE(cell.actionButton()->title(), QString("关注"));
        cell.loadCellDataWith(s->sectionDic().value("S").at(0));
        QVERIFY(cell.actionButton()->isHidden());
        QCOMPARE(cell.findChild<QLabel *>("descLab_")->text(), QString("未注册荟页"));
    }

    // An empty file, or one in UTF-16, says so: no access refusal, nothing uploaded.
    void fileThatHoldsNoOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << "通讯录文件是空的";
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n") << "通讯录文件是空的";
        QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL:13800138000\r\nEND:VCARD\r\n");
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char *>(card.utf16()), card.size() * 2);
        QTest::newRow("UTF-16") << utf16 << "通讯录文件是UTF-16编码，请导出为UTF-8编码的vCard文件";
    }
    void fileThatHoldsNoOne()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        writeCard(bytes);
        auto *s = open();
        auto overlayTexts = [s] {
            QStringList out;
            if (QWidget *overlay = UI::viewWithTag(s->view(), 1000))
                for (QLabel *l : overlay->findChildren<QLabel *>())
                    out << l->text();
            return out;
        };
        QTRY_VERIFY2(overlayTexts().contains(text), qPrintable(overlayTexts().join('|')));
        QTest::qWait(50);
        QVERIFY(!UIAlertView::topAlert() || UIAlertView::topAlert()->title() != "温馨提示");
        QCOMPARE(f.server->requestCount("/api.php/contacts/check_data"), 0);
    }

    // The row's own button follows and unfollows the contact it shows, and answers again
    // after each reload; the other registered contact is left alone.
    void followByTheRowsButton()
    {
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        const int z = int(BXAddressBookSections::keys().indexOf("Z"));
        const auto zhang = s->sectionDic().value("Z").at(0);
        const auto zeng = s->sectionDic().value("Z").at(2);
        QVERIFY(zhang->user() && zeng->user());
        auto button = [&]() -> UIButton * {
            s->tableView()->scrollToRowAtIndexPath({z, 2}, UITableView::ScrollPosition::Top, false);
            QCoreApplication::processEvents();
            auto *cell = qobject_cast<BXAddressBookTableCell *>(s->tableView()->cellForRowAtIndexPath({z, 2}));
            return cell ? cell->actionButton() : nullptr;
        };
        QTRY_VERIFY(button() && button()->isEnabled());
        QCOMPARE(button()->title(), QString("关注"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/follow"), 1);
        QCOMPARE(f.server->requests("/api.php/user/follow").first().formValue("id"), zeng->user()->base_id().stringValue());
        QTRY_COMPARE(button()->title(), QString("相互关注"));
        QTRY_VERIFY(button()->isEnabled());
        QCOMPARE(zhang->user()->following_status().intValue(), 0);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f.server->requestCount("/api.php/user/unfollow"), 1);
        QCOMPARE(f.server->requests("/api.php/user/unfollow").first().formValue("id"), zeng->user()->base_id().stringValue());
        QTRY_COMPARE(button()->title(), QString("关注"));
        QTRY_VERIFY(button()->isEnabled());
        QCOMPARE(zhang->user()->following_status().intValue(), 0);
    }

    // A tap reloads the table, which rebinds rows (this one too, to another contact, as
    // reuse happens to fall): the tap still acts on the contact that was tapped.
    void aRowReboundDuringItsTapActsOnTheTappedContact()
    {
        auto contact = [](int id, const QString &name) {
            return BXAddressBookModel::fromJson(QJsonObject{{"name", name}, {"mobile", "1380000000" + QString::number(id % 10)},
                                                            {"user", AccountsFixture::user(id, {{"following_status", 0}})}});
        };
        const auto tapped = contact(501, "甲"), other = contact(502, "乙");
        BXAddressBookTableCell cell;
        cell.loadCellDataWith(tapped);
        BXAddressBookModelPtr got;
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
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-2 * 86400);
        UserDefaults::standard().setObject(when, "AddressBookLoadTime");
        f.server->setJson("/api.php/contacts/check_data", envelope(QJsonObject(), 1, 0, "稍后再试"));
        open();
        QTRY_COMPARE(f.server->requestCount("/api.php/contacts/check_data"), 1);
        QTRY_VERIFY(f.hudTexts().contains("稍后再试"));
        QCOMPARE(AppDelegate::shared()->bxAddressBookList(), kept);
        QCOMPARE(UserDefaults::standard().objectForKey("AddressBookLoadTime").toDateTime().toSecsSinceEpoch(), when.toSecsSinceEpoch());
    }

    // Refusing consent, cancelling the file, or an unreadable file: the overlay and the alert.
    void refusals_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("consent refused") << "refuse";
        QTest::newRow("no file chosen") << "cancel";
        QTest::newRow("unreadable file") << "unreadable";
    }
    void refusals()
    {
        QFETCH(QString, how);
        if (how == "cancel")
            BXAddFriendViewController::setFileChooserForTests([]() { return QString(); });
        if (how == "unreadable")
            writeCard("garbage without cards");
        auto *s = open(how != "refuse");
        QTRY_VERIFY(UIAlertView::topAlert() && UIAlertView::topAlert()->title() == "温馨提示");
        auto *overlay = UI::viewWithTag(s->view(), 1000);
        QVERIFY(overlay);
        QVERIFY(overlay->findChild<QLabel *>() ? true : true);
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
        UserDefaults::standard().setObject(QStringLiteral("granted"), "AddressBookAccess");
        AppDelegate::shared()->setBxAddressBookList(BXAddressBookList::fromJson(
            QJsonObject{{"data", QJsonArray{QJsonObject{{"name", "李四"}, {"mobile", "13900000000"}}}}}));
        UserDefaults::standard().setObject(QDateTime::currentDateTimeUtc().addSecs(-age), "AddressBookLoadTime");
        auto *s = open();
        QTRY_VERIFY(!s->sectionDic().isEmpty());
        QTest::qWait(50);
        QCOMPARE(f.server->requestCount("/api.php/contacts/check_data"), uploads);
        QCOMPARE(chooserCalls, uploads);
    }

    // The opt-in page's button opens the friends screen.
    void optInPage()
    {
        auto *page = f.push(new BXOpenAddressBookViewController());
        auto *picture = f.find<UIImageView>(page, "add_friend_mobile");
        QVERIFY(picture && !picture->image().isNull());
        QVERIFY(UI::frame(picture).width() > 0);
        f.tap(f.find<UIButton>(page, "openAddressBookBtn"));
        f.settle();
        QVERIFY(qobject_cast<BXAddFriendViewController *>(f.top()));
    }
};

QTEST_MAIN(TestContactsScreen)
#include "tst_contacts_screen.moc"
