/*
 * Qt Test cases for the profile-edit and password-change screens, run against the fake server and
 * stored account that the AccountsFixture f holds. Each screen is pushed with a POST action whose
 * href is the fixture server's URL for a rel, and is then driven by widgets that are found by
 * object name and tapped or typed into. The checks read HUD texts, the requests the server
 * recorded and the saved account. Before every test function and data row, init sets up the
 * fixture; afterwards cleanup removes the picker override and tears the fixture down, so no test
 * sees another's state.
 */
#include "AccountsFixture.h"
#include "tests/support/ClientAnswers.h"

#include <QBuffer>
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/UI/Input/UIImagePickerController.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXChangePassWordViewController.h"
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"

#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

// Profile editing with the head-image upload, and the password change.
class TestProfile : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    // Holds the PNGs that picture() and cameraAndCancelDoNothing write; QTemporaryDir deletes it
    // with its contents when the test object is destroyed.
    QTemporaryDir pictures;

    // Every screen posts to the fixture server, at whatever path f.pathOf gives for the rel, so
    // the tests can script replies and read back requests.
    BXActionPtr action(const QString &rel)
    {
        return BXAction::fromJson(QJsonObject{{"rel", rel}, {"method", "POST"}, {"href", f.server->url(f.pathOf(rel))}});
    }
    BXEditInformationViewController *openProfile()
    {
        auto *s = new BXEditInformationViewController();
        s->setM_action(action("my.edit"));
        return f.push(s);
    }
    BXChangePassWordViewController *openPassword()
    {
        auto *s = new BXChangePassWordViewController();
        s->setM_action(action("account.change_pwd"));
        return f.push(s);
    }
    // Writes a solid red w×h PNG named after its size, so picture(300, 600) gives "p300x600.png";
    // a second call with the same size writes over the same file.
    QString picture(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = QDir(pictures.path()).filePath(QString("p%1x%2.png").arg(w).arg(h));
        img.save(path);
        return path;
    }
    // Picks a picture through the action sheet and the photo library.
    void pickHeadImage(BXEditInformationViewController *s, const QString &path)
    {
        // The chooser must be set before the tap, because choosing the library entry below opens
        // the picker, which then returns this path instead of showing a dialog; the path is
        // captured by value.
        UIImagePickerController::setChooserForTests([path]() { return path; });
        f.tap(f.find<UIButton>(s, "headerBtn_"));
        UIActionSheet *sheet = UIActionSheet::topSheet();
        QVERIFY(sheet);
        // The titles are checked in order because the click below relies on index 1 being the
        // library entry; index 0 is the camera.
        QCOMPARE(sheet->buttonTitles(), (QStringList{"拍照", "从手机相册选择", "取消"}));
        sheet->dismissWithClickedButtonIndex(1);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Set after f.setUp for every test and data row, so each one starts with the same time
        // scale.
        Scheduler::instance().setTimeScale(100);
    }
    void cleanup()
    {
        // Cleared before teardown so that a later test never picks up this test's path.
        UIImagePickerController::setChooserForTests({});
        f.tearDown();
    }

    // The stored sex value maps to the buttons this way: 1 selects male, 0 selects female, and 2
    // selects neither.
    void formFilledFromTheAccount_data()
    {
        QTest::addColumn<QJsonValue>("sex");
        QTest::addColumn<bool>("male");
        QTest::addColumn<bool>("female");
        QTest::newRow("male") << QJsonValue(1) << true << false;
        QTest::newRow("female") << QJsonValue(0) << false << true;
        QTest::newRow("not given") << QJsonValue(2) << false << false;
    }
    void formFilledFromTheAccount()
    {
        QFETCH(QJsonValue, sex);
        QFETCH(bool, male);
        QFETCH(bool, female);
        // The expected nickname "昵称" comes from f.user's own record, since only sex and
        // description are overridden here.
        BXCDataHelper::sharedInstance()->saveCopyAccountInfo(f.user(8, {{"sex", sex}, {"description", "你好"}}));
        auto *s = openProfile();
        QCOMPARE(f.find<QLineEdit>(s, "nickNameTextField_")->text(), QString("昵称"));
        QCOMPARE(f.find<UIButton>(s, "maleBtn_")->isSelected(), male);
        QCOMPARE(f.find<UIButton>(s, "femaleBtn_")->isSelected(), female);
        QCOMPARE(f.find<QPlainTextEdit>(s, "descriptionTextView_")->toPlainText(), QString("你好"));
        if (!male && !female) {
            // Saving needs a sex; with an empty nickname too, the sex is what is asked for.
            f.find<QLineEdit>(s, "nickNameTextField_")->clear();
            s->onClickDone();
            QCOMPARE(f.hudTexts(), QStringList{"请选择性别"});
            f.clearHuds();
            // Once a sex is chosen, the empty nickname becomes the next complaint, which shows the
            // sex check runs before the nickname check.
            f.tap(f.find<UIButton>(s, "femaleBtn_"));
            s->onClickDone();
            QCOMPARE(f.hudTexts(), QStringList{"请输入昵称"});
        }
    }

    void nicknameKeepsFourteenCharacters()
    {
        f.signIn(8);
        auto *s = openProfile();
        auto *nick = f.find<QLineEdit>(s, "nickNameTextField_");
        nick->clear();
        // Fourteen letters fill the field and the fifteenth key is refused.
        QTest::keyClicks(nick, "abcdefghijklmn");
        QTest::keyClicks(nick, "o");
        QCOMPARE(nick->text(), QString("abcdefghijklmn"));
        nick->clear();
        // An inserted string of sixteen characters is cut to its first fourteen, so the limit
        // holds for pasted text as well as for typed keys.
        nick->insert(QString::fromUtf8("一二三四五六七八九十一二三四五六"));
        QCOMPARE(nick->text(), QString::fromUtf8("一二三四五六七八九十一二三四"));
    }

    // A stored file id of 77 is sent as head_img "77"; with no img_info the form still sends
    // head_img, as "0".
    void saveSendsTheForm_data()
    {
        QTest::addColumn<QJsonValue>("storedFileId");
        QTest::addColumn<QString>("headImg");
        QTest::newRow("stored file id") << QJsonValue(77) << "77";
        QTest::newRow("no file id") << QJsonValue() << "0";
    }
    void saveSendsTheForm()
    {
        QFETCH(QJsonValue, storedFileId);
        QFETCH(QString, headImg);
        QJsonObject u = f.user(8);
        // QJsonValue() is Null, so only the second row removes img_info.
        if (storedFileId.isNull())
            u.remove("img_info");
        BXCDataHelper::sharedInstance()->saveCopyAccountInfo(u);
        // Login type 2 is saved before the screen opens, so that the check below shows saving the
        // server's answer keeps it.
        f.account()->setLogin_type(2);
        f.account()->save();
        QJsonObject answer = f.user(8, {{"nickname", "新名字"}});
        f.server->setJson("/api.php/my/edit", envelope(answer, 1, 1, "修改成功"));
        auto *s = openProfile();
        f.type(f.find<QLineEdit>(s, "nickNameTextField_"), "新名字");
        f.tap(f.find<UIButton>(s, "saveBtn"));
        // Checked right after the tap, before the reply has been handled.
        QVERIFY(f.hudTexts().contains("修改中..."));
        QTRY_COMPARE(f.top(), f.root.data());
        // The whole form is compared, so an extra, missing or reordered field fails the test; an
        // untouched description is sent empty.
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"head_img", headImg}, {"nickname", "新名字"},
                                                           {"sex", "1"}, {"description", ""}}));
        QCOMPARE(f.account()->nickname(), QString("新名字"));
        QCOMPARE(f.account()->login_type(), 2);
        QVERIFY(f.account()->active());
    }

    // A sign-in's take-back of the kept rows that its store's end cut short (the store dropped before
    // its read came back, as between two tests) leaves no later save waiting for it.
    void aTakeBackCutShortHoldsNoLaterSave()
    {
        f.signIn(8);
        // The first sign-in leaves a restore running when the store is reset on the next line.
        QVERIFY(BXUnknownWrites::restoring());
        BXCDataHelper::resetForTests();
        f.signIn(8);
        f.server->setJson("/api.php/my/edit", envelope(f.user(8, {{"nickname", "新名字"}}), 1, 1, "修改成功"));
        auto *s = openProfile();
        f.type(f.find<QLineEdit>(s, "nickNameTextField_"), "新名字");
        f.tap(f.find<UIButton>(s, "saveBtn"));
        QTRY_COMPARE(f.top(), f.root.data());
        // Exactly one edit request went out: the save was neither held back nor sent twice.
        QCOMPARE(f.server->requestCount("/api.php/my/edit"), 1);
    }

    void saveNotAccepted_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        // The second row carries a record without an id and still fails, showing its message "好".
        // The 500 row has an empty body and no message to check.
        QTest::newRow("refused") << TestReply::json(envelope({}, 1, 0, "昵称已存在")) << "昵称已存在";
        QTest::newRow("record without id") << TestReply::json(envelope(QJsonObject{{"nickname", "x"}}, 1, 1, "好")) << "好";
        QTest::newRow("transport") << TestReply::raw("", "text/plain", 500) << "";
    }
    void saveNotAccepted()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.signIn(8);
        f.server->setReply("/api.php/my/edit", reply);
        auto *s = openProfile();
        f.tap(f.find<UIButton>(s, "saveBtn"));
        // Waits until the progress HUD is gone and something was shown after it.
        QTRY_VERIFY(!f.hudTexts().contains("修改中..."));
        QTRY_VERIFY(f.saidAfter("修改中..."));
        if (!message.isEmpty())
            QVERIFY2(f.said(message), qPrintable(f.huds->seen.join('|')));
        // A failed save leaves the screen open and the signed-in account unchanged.
        QCOMPARE(f.top(), s);
        QVERIFY(f.account()->active());
        QCOMPARE(f.account()->base_id(), 8);
    }

    // Any picture format gives a correct head image: transparent parts white, colours kept.
    // Each password field is a visible box on the white page.
    void passwordFieldsAreVisibleBoxes()
    {
        auto *s = openPassword();
        for (const char *name : {"oldPwdTextField_", "newPwdTextField_", "makeSurePwdTextField_"}) {
            auto *field = f.find<QLineEdit>(s, name);
            // Each field's box has the field's name plus "Box", and must wrap the field.
            auto *box = f.find<QWidget>(s, QString::fromLatin1(name) + "Box");
            QVERIFY(box && UI::isVisibleInTree(box));
            QVERIFY(box->geometry().contains(field->geometry()));
            // Grabs the box's area from its parent and samples the middle of its left edge; a
            // lightness under 240 means a border darker than the white page, while pure white at
            // 255 would fail.
            const QImage shot = box->parentWidget()->grab(box->geometry()).toImage();
            const QColor edge = shot.pixelColor(0, shot.height() / 2);
            QVERIFY2(edge.lightness() < 240, qPrintable(QString(name) + " " + edge.name()));
        }
    }

    void headImageFromAnyFormat_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QColor>("left");  // the left half as sent
        QTest::addColumn<QColor>("right"); // the right half as sent
        // Every picture has a left half and a right half, split at x = 45 of 90.
        QImage mono(90, 90, QImage::Format_Mono);
        mono.setColor(0, qRgb(0, 0, 0));
        mono.setColor(1, qRgb(255, 255, 255));
        QImage palette(90, 90, QImage::Format_Indexed8);
        // Entry 1 is fully transparent, so the right half must come out white.
        palette.setColorTable({qRgb(200, 0, 0), qRgba(0, 0, 0, 0)});
        QImage grey(90, 90, QImage::Format_Grayscale8);
        QImage alpha(90, 90, QImage::Format_ARGB32);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x) {
                const bool l = x < 45;
                mono.setPixel(x, y, l ? 0 : 1);
                palette.setPixel(x, y, l ? 0 : 1);
                grey.setPixel(x, y, l ? qRgb(60, 60, 60) : qRgb(230, 230, 230));
                // The right half is fully transparent, so it is expected as white.
                alpha.setPixel(x, y, l ? qRgba(0, 0, 200, 255) : qRgba(0, 0, 0, 0));
            }
        QTest::newRow("1-bit") << mono << QColor(0, 0, 0) << QColor(255, 255, 255);
        QTest::newRow("palette with a transparent entry") << palette << QColor(200, 0, 0) << QColor(255, 255, 255);
        QTest::newRow("grey") << grey << QColor(60, 60, 60) << QColor(230, 230, 230);
        QTest::newRow("alpha") << alpha << QColor(0, 0, 200) << QColor(255, 255, 255);
    }
    void headImageFromAnyFormat()
    {
        QFETCH(QImage, picture);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        // Any 90×90 input becomes a 30×30 head with no alpha channel.
        const QImage head = BXEditInformationViewController::headImageFromPicked(picture);
        QCOMPARE(head.size(), QSize(30, 30));
        QVERIFY(!head.hasAlphaChannel());
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoding at quality 90 and decoding again checks the colours as a JPEG would carry them.
        QVERIFY(head.save(&buffer, "JPEG", 90));
        const QImage sent = QImage::fromData(jpeg, "JPEG");
        // JPEG shifts colours slightly, so each channel may differ by up to 29.
        auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 30 && qAbs(a.green() - b.green()) < 30 && qAbs(a.blue() - b.blue()) < 30;
        };
        // Pixels (5, 15) and (25, 15) lie inside the left and right halves of the 30-wide head,
        // away from the seam at x = 15.
        QVERIFY2(near(sent.pixelColor(5, 15), left), qPrintable(sent.pixelColor(5, 15).name()));
        QVERIFY2(near(sent.pixelColor(25, 15), right), qPrintable(sent.pixelColor(25, 15).name()));
    }

    void headImageUploadThenSave()
    {
        f.signIn(8);
        // The upload reply gives file_id 555 and a new src, and the save answer below repeats both
        // in img_info.
        f.server->setJson("/api.php/main/upload_img",
                          envelope(QJsonObject{{"imgs", QJsonArray{QJsonObject{{"src", "http://img/new.jpg"}, {"file_id", 555}}}}}));
        QJsonObject answer = f.user(8, {{"img_info", QJsonObject{{"src", "http://img/new.jpg"}, {"file_id", 555}}}});
        f.server->setJson("/api.php/my/edit", envelope(answer));
        auto *s = openProfile();
        pickHeadImage(s, picture(300, 600));
        QTRY_COMPARE(f.server->requestCount("/api.php/main/upload_img"), 1);
        const TestRequest up = f.server->lastRequest();
        QCOMPARE(up.files.size(), 1);
        const TestFilePart part = up.files.first();
        QCOMPARE(part.field, QString("headimage"));
        QCOMPARE(part.fileName, QString("[headimage].jpg"));
        QCOMPARE(part.contentType, QString("image/jpeg"));
        // FF D8 FF is the JPEG start-of-image marker, so the part carries JPEG data whatever the
        // picked file's format was.
        QVERIFY(part.data.startsWith("\xFF\xD8\xFF"));
        // The centred square, a third of its side.
        QCOMPARE(QImage::fromData(part.data).size(), QSize(100, 100));
        // The upload carries only the file part, with no form fields.
        QCOMPARE(up.form, TestPairs());

        // The screen keeps the uploaded id and leaves no upload file behind in documents.
        QTRY_COMPARE(s->uploadedFileId().value_or(-1), 555);
        QVERIFY(!QFile::exists(QDir(AppPaths::documents()).filePath("[headimage].jpg")));
        // The account keeps its address until the profile is saved.
        QCOMPARE(f.account()->head_url(), QString("http://img/h.jpg"));
        // The preview shows the 100×100 upload.
        QCOMPARE(f.find<UIImageView>(s, "headerImg_")->image().size(), QSize(100, 100));

        f.tap(f.find<UIButton>(s, "saveBtn"));
        QTRY_COMPARE(f.top(), f.root.data());
        // The kept id 555 goes out as head_img, and only the save's answer updates the account's
        // address and file id.
        QCOMPARE(f.server->lastRequest().formValue("head_img"), QString("555"));
        QCOMPARE(f.account()->head_url(), QString("http://img/new.jpg"));
        QCOMPARE(f.account()->file_id().value_or(-1), 555);
    }

    void failedUploadChangesNothing_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        // In both rows the server's message is shown, and the file id, the documents folder and
        // the account's head address stay as they were.
        QTest::newRow("refused") << TestReply::json(envelope({}, 1, 0, "图片太大")) << "图片太大";
        QTest::newRow("server failure") << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护";
    }
    void failedUploadChangesNothing()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        f.signIn(8);
        f.server->setReply("/api.php/main/upload_img", reply);
        auto *s = openProfile();
        pickHeadImage(s, picture(90, 90));
        QTRY_VERIFY(f.said(message));
        QVERIFY(!s->uploadedFileId());
        QVERIFY(!QFile::exists(QDir(AppPaths::documents()).filePath("[headimage].jpg")));
        QCOMPARE(f.account()->head_url(), QString("http://img/h.jpg"));
    }

    void cameraAndCancelDoNothing()
    {
        f.signIn(8);
        auto *s = openProfile();
        f.tap(f.find<UIButton>(s, "headerBtn_"));
        // Index 0 is the camera, which presents nothing.
        UIActionSheet::topSheet()->dismissWithClickedButtonIndex(0);
        f.settle();
        QVERIFY(!s->presentedViewController());
        // Cancelling the file choice, and a file that is no image, upload nothing.
        const QString notImage = QDir(pictures.path()).filePath("notes.png");
        QFile file(notImage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not really a picture");
        file.close();
        // An empty path stands for a cancelled choice and notImage for a file that is not a
        // picture; in both cases the picker is shown and then dismissed.
        for (const QString &chosen : {QString(), notImage}) {
            UIImagePickerController::setChooserForTests([chosen]() { return chosen; });
            f.tap(f.find<UIButton>(s, "headerBtn_"));
            UIActionSheet::topSheet()->dismissWithClickedButtonIndex(1);
            QTRY_VERIFY(s->presentedViewController());
            QTRY_VERIFY(!s->presentedViewController());
        }
        QVERIFY(settleSent());
        // Once sends have settled, the server has seen no request at all.
        QCOMPARE(f.server->requestCount(), 0);
    }

    // The forms stay where they are while a field has the caret (a desktop has no on-screen
    // keyboard to make room for), so a click aimed at a button lands on it; a tap on the form
    // ends typing.
    void editingLeavesTheFormsInPlace_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("profile") << "profile";
        QTest::newRow("password change") << "password";
    }
    void editingLeavesTheFormsInPlace()
    {
        QFETCH(QString, form);
        f.signIn(8);
        // Only the password row sends a request; its reply just needs to be a valid envelope.
        f.server->setJson("/api.php/account/change_pwd", envelope({}, 1, 1, ""));
        const bool profile = form == "profile";
        UIViewController *s = profile ? static_cast<UIViewController *>(openProfile()) : openPassword();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get(), QuivTest::kWaitMs));
        UIScrollView *scroll = profile ? static_cast<BXEditInformationViewController *>(s)->mainScrollView()
                                       : static_cast<BXChangePassWordViewController *>(s)->mainScrollView();
        UIButton *button = f.find<UIButton>(s, profile ? "maleBtn_" : "doneBtn_");
        // Uses whichever sex button is not yet selected, so that the click below visibly changes
        // its state.
        if (profile && button->isSelected())
            button = f.find<UIButton>(s, "femaleBtn_");
        QVERIFY(!button->isSelected());
        // The button's position in the window is recorded before any typing, to prove the typing
        // does not move it.
        const QPoint at = button->mapTo(f.window.get(), button->rect().center());
        QWidget *last = nullptr;
        const QStringList fields = profile ? QStringList{"nickNameTextField_", "descriptionTextView_"}
                                           : QStringList{"oldPwdTextField_", "newPwdTextField_", "makeSurePwdTextField_"};
        for (const QString &name : fields) {
            last = f.find<QWidget>(s, name);
            last->setFocus();
            QTRY_VERIFY(last->hasFocus());
            // Password fields get "old123" for the current one and "new456" for both new ones, so
            // the done click passes the match check.
            QTest::keyClicks(last, profile ? "x" : name == "oldPwdTextField_" ? "old123" : "new456");
            QCoreApplication::processEvents();
            QCOMPARE(scroll->contentOffset(), QPointF(0, 0));
        }
        QCOMPARE(button->mapTo(f.window.get(), button->rect().center()), at);
        // The click goes to whatever widget is at that point, so a layer covering the button would
        // take it instead.
        QWidget *hit = f.window->childAt(at);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(f.window.get(), at));
        if (profile) {
            QVERIFY(button->isSelected());
            // A click at (5, 395) on the form ends typing without moving the scroll view.
            QTest::mouseClick(f.find<QWidget>(s, "mainView_"), Qt::LeftButton, {}, QPoint(5, 395));
            QTRY_VERIFY(!last->hasFocus());
            QCOMPARE(scroll->contentOffset(), QPointF(0, 0));
        } else {
            QTRY_COMPARE(f.server->requestCount("/api.php/account/change_pwd"), 1);
            QCOMPARE(f.server->lastRequest().formValue("old_password"), QString("old123"));
            QCOMPARE(f.server->lastRequest().formValue("password"), QString("new456"));
        }
    }

    void passwordChecksOnScreen_data()
    {
        // Neither row complains about the empty current password, so the new-password and match
        // checks come before any check on it.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("current and new empty") << QStringList{"", "", "x"} << "请输入新密码";
        QTest::newRow("mismatch, current empty") << QStringList{"", "a", "b"} << "密码输入不一致，请重新输入";
    }
    void passwordChecksOnScreen()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        auto *s = openPassword();
        f.type(f.find<QLineEdit>(s, "oldPwdTextField_"), values[0]);
        f.type(f.find<QLineEdit>(s, "newPwdTextField_"), values[1]);
        f.type(f.find<QLineEdit>(s, "makeSurePwdTextField_"), values[2]);
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        QCOMPARE(f.hudTexts(), QStringList{message});
        // No request is sent when an on-screen check fails.
        QVERIFY(settleSent());
        QCOMPARE(f.server->requestCount(), 0);
    }

    void passwordChange_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        // Only the accepted reply pops the screen.
        QTest::addColumn<bool>("leaves");
        QTest::newRow("accepted") << TestReply::json(envelope({}, 1, 1, "修改成功")) << "修改成功" << true;
        QTest::newRow("refused") << TestReply::json(envelope({}, 1, 0, "当前密码错误")) << "当前密码错误" << false;
        QTest::newRow("server failure") << TestReply::json(envelope({}, 0, 0, "系统维护")) << "系统维护" << false;
    }
    void passwordChange()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, leaves);
        f.server->setReply("/api.php/account/change_pwd", reply);
        auto *s = openPassword();
        f.type(f.find<QLineEdit>(s, "oldPwdTextField_"), "old-pw");
        f.type(f.find<QLineEdit>(s, "newPwdTextField_"), "n");
        f.type(f.find<QLineEdit>(s, "makeSurePwdTextField_"), "n");
        f.tap(f.find<UIButton>(s, "doneBtn_"));
        // The loading HUD is shown as soon as the tap happens.
        QVERIFY(f.hudTexts().contains("加载中..."));
        QTRY_COMPARE(f.server->requestCount("/api.php/account/change_pwd"), 1);
        // Only the current and new passwords are sent; the confirmation stays on the device.
        QCOMPARE(f.server->lastRequest().form, (TestPairs{{"old_password", "old-pw"}, {"password", "n"}}));
        if (leaves) {
            QTRY_COMPARE(f.top(), f.root.data());
            // The accepted row ends once the screen has popped, without checking its message.
            return;
        }
        QTRY_VERIFY(f.said(message));
        QCOMPARE(f.top(), s);
    }
};

// Builds the application and runs each private slot as a test, with its _data rows; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
