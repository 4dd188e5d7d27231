/*
 * Tests the magazine editor against the loopback service through the my-magazines fixture. Each
 * test starts from init, which sets up the tab and a success answer for magazine/edit. The editor
 * is opened through open, which serves edit_config for magazine 2005 with a chosen background and
 * description and waits for the model or the answer. The tests then type, pick a generated picture
 * through the test chooser and the action sheet, or press save and back. They check the form
 * fields of the edit and upload requests, the messages said, the files left behind and whether the
 * editor stays on top.
 */
#include "tests/mymagazines/MyMagazinesFixture.h"

#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"

#include <QDir>
#include <QTemporaryDir>

// The magazine editor: its data, the save checks, the picture upload and the save.
class TestMagazineEditor : public QObject
{
    Q_OBJECT
    MyMagazinesFixture f;
    // Holds the generated background picture. The directory is removed together with the test
    // object.
    QTemporaryDir pictures;

    // The edit_config answer body: magazine 2005 with the given img_info and description, plus a
    // magazine.edit action.
    QJsonObject config(const QJsonObject &img, const QString &description) const
    {
        return QJsonObject{{"magazine", QJsonObject{{"id", 2005}, {"title", "周末厨房"}, {"description", description}, {"img_info", img}}},
                           {"actions", QJsonArray{f.act("magazine.edit")}}};
    }
    // The defaults give a background with file_id 77, so the picture check passes unless a test
    // passes another img. The answer is set before push so that the first read gets it. The count
    // taken before push lets readAnswered tell the new answer apart.
    BXFoundMainViewController *open(const QJsonObject &img = QJsonObject{{"src", ""}, {"file_id", 77}},
                                    const QString &description = QStringLiteral("一周一道家常菜。"))
    {
        f.server->setJson("/api.php/magazine/edit_config", envelope(config(img, description)));
        auto *s = new BXFoundMainViewController();
        // The id and the edit_config action are set before push. withoutAnActionOrData shows that
        // without them no edit_config request is made.
        s->setMagazineid("2005");
        s->setM_action(BXAction::fromJson(f.act("magazine.edit_config")));
        const int before = f.count("/api.php/magazine/edit_config");
        f.push(s);
        // Refused editor data never comes: then its read is over.
        (void)waitUntil([&] { return s->bxMagazineCreate() != nullptr || readAnswered(*f.server, "/api.php/magazine/edit_config", before); });
        f.wait();
        return s;
    }
    void save(BXFoundMainViewController *s) { f.tap(f.find<UIButton>(s, "saveButton")); }
    // A 60×40 solid PNG in the temporary directory. Each call overwrites bg.png.
    QString picture()
    {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString path = QDir(pictures.path()).filePath("bg.png");
        img.save(path);
        return path;
    }
    // The chooser returns path in place of a real picker. The sheet's three titles are checked
    // before index 1, the second title, is clicked.
    void pick(BXFoundMainViewController *s, const QString &path)
    {
        UIImagePickerController::setChooserForTests([path]() { return path; });
        f.tap(f.find<UIButton>(s, "header_bg_btn_"));
        UIActionSheet *sheet = UIActionSheet::topSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->buttonTitles(), (QStringList{"拍照", "从手机相册选择", "取消"}));
        sheet->dismissWithClickedButtonIndex(1);
    }
    // Lists the files in the documents directory whose names contain headimage. The upload tests
    // expect none to be left once an upload ends, whatever its answer.
    static QStringList uploadFiles()
    {
        return QDir(AppPaths::documents()).entryList({"*headimage*"}, QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        f.setUpTab();
        f.server->setJson("/api.php/magazine/edit", envelope(QJsonObject(), 1, 1, ""));
    }
    // Resetting the chooser keeps one test's picture out of the next. Open alerts are dismissed
    // with button 0 without animation before tearDown.
    void cleanup()
    {
        UIImagePickerController::setChooserForTests({});
        for (UIAlertView *a : UIAlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        f.tearDown();
    }

    void showsTheEditorData()
    {
        auto *s = open();
        const TestRequest r = f.server->requests("/api.php/magazine/edit_config").last();
        // The id may come as a form field or in the query, so either one is accepted.
        QCOMPARE(r.formValue("id").isEmpty() ? r.queryValue("id") : r.formValue("id"), QString("2005"));
        QCOMPARE(s->titleTextField_()->text(), QString("周末厨房"));
        QCOMPARE(s->descriptionTextView_()->text(), QString("一周一道家常菜。"));
        QVERIFY(s->headerView_()->isVisible());
        QCOMPARE(s->editlabel()->text(), QString("保存"));
        // The label colour marks unsaved changes: grey (74,74,74) on load, red (255,70,70) once
        // the title is typed into.
        QCOMPARE(s->editlabel()->textColor(), QColor(74, 74, 74));
        f.type(s->titleTextField_(), "新名字");
        QCOMPARE(s->editlabel()->textColor(), QColor(255, 70, 70));
    }

    void withoutAnActionOrData()
    {
        auto *s = new BXFoundMainViewController();
        f.push(s);
        f.wait();
        QCOMPARE(f.count("/api.php/magazine/edit_config"), 0);
        QVERIFY(!s->headerView_()->isVisible());
        // With an empty form, save stops at the title check before any request.
        save(s);
        QVERIFY(f.said("请输入标题"));
        QCOMPARE(f.count("/api.php/magazine/edit"), 0);
    }

    // A picture counts only when it has a file_id: no img_info and a src alone both fail. A title
    // of spaces is neither trimmed nor refused.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QJsonObject>("img");
        QTest::addColumn<QString>("message"); // "" sent
        QTest::newRow("empty title") << "" << QJsonObject{{"src", ""}, {"file_id", 77}} << "请输入标题";
        QTest::newRow("no picture") << "周末厨房" << QJsonObject() << "请选择背景";
        QTest::newRow("picture without a number") << "周末厨房" << QJsonObject{{"src", "http://x/a.png"}} << "请选择背景";
        QTest::newRow("spaces are a title") << "   " << QJsonObject{{"src", ""}, {"file_id", 77}} << "";
    }
    void saveChecks()
    {
        QFETCH(QString, title);
        QFETCH(QJsonObject, img);
        QFETCH(QString, message);
        auto *s = open(img);
        // type replaces the loaded title. Typing "" leaves it empty, which the empty-title row
        // relies on.
        f.type(s->titleTextField_(), title);
        save(s);
        f.wait();
        // An expected message means save stopped before sending. An empty one means the edit goes
        // out carrying the title exactly as typed, spaces included.
        if (!message.isEmpty()) {
            QVERIFY(f.said(message));
            QCOMPARE(f.count("/api.php/magazine/edit"), 0);
            return;
        }
        QTRY_COMPARE(f.count("/api.php/magazine/edit"), 1);
        QCOMPARE(f.server->requests("/api.php/magazine/edit").last().formValue("title"), title);
    }

    void savesAndGoesBack()
    {
        auto *s = open();
        f.type(s->titleTextField_(), "周末厨房2");
        s->descriptionTextView_()->setPlainText(QString());
        // The QPointer becomes null when the editor is deleted, so the later top check never
        // compares against a freed address.
        QPointer<BXFoundMainViewController> guard(s);
        save(s);
        QTRY_COMPARE(f.count("/api.php/magazine/edit"), 1);
        const TestRequest r = f.server->requests("/api.php/magazine/edit").last();
        QCOMPARE(r.formValue("id"), QString("2005"));
        QCOMPARE(r.formValue("img_id"), QString("77"));
        QCOMPARE(r.formValue("title"), QString("周末厨房2"));
        // An emptied description is still sent, as an empty description field rather than being
        // left out.
        QVERIFY(r.form.contains(qMakePair(QString("description"), QString())));
        QTRY_VERIFY(f.said("编辑成功"));
        save(s); // a second press while the first save ends sends nothing
        QTRY_VERIFY(f.top() != guard.data());
        QCOMPARE(f.count("/api.php/magazine/edit"), 1);
    }

    // The description goes back as the user left it: untouched, byte for byte (no-break
    // spaces and line separators included); edited, with those characters where they stand.
    void descriptionSentAsLeft_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("typed"); // appended at the end; empty: untouched
        QTest::addColumn<QString>("sent");
        // Holds a no-break space, a line separator and a newline together, so one string covers
        // all three characters.
        const QString nbsp = QStringLiteral("一周\u00A0一道\u2028家常菜\n每周五更新");
        QTest::newRow("untouched") << nbsp << QString() << nbsp;
        QTest::newRow("edited at the end") << nbsp << QString("!") << nbsp + "!";
        // A CRLF pair must come back unchanged when the field is left untouched.
        QTest::newRow("carriage return untouched") << QString("第一行\r\n第二行") << QString() << QString("第一行\r\n第二行");
    }
    void descriptionSentAsLeft()
    {
        QFETCH(QString, given);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto *s = open(QJsonObject{{"src", ""}, {"file_id", 77}}, given);
        // The cursor is moved to End before the key clicks, so the sent value is given followed by
        // typed.
        if (!typed.isEmpty()) {
            UITextView *desc = s->descriptionTextView_();
            desc->setFocus();
            desc->moveCursor(QTextCursor::End);
            QTest::keyClicks(desc, typed);
        }
        save(s);
        QTRY_COMPARE(f.count("/api.php/magazine/edit"), 1);
        QCOMPARE(f.server->requests("/api.php/magazine/edit").last().formValue("description"), sent);
    }

    void refusedSaveStays()
    {
        // The refusing answer for edit. Its message must be said and the form must stay.
        f.server->setJson("/api.php/magazine/edit", envelope(QJsonObject(), 1, 0, "标题不能超过20个字"));
        auto *s = open();
        const QPointer<UIViewController> form(s);
        save(s);
        QTRY_VERIFY(f.said("标题不能超过20个字"));
        // A taken save closes the form as its message goes: this one's message has gone.
        QPointer<UIProgressHUD> note = UIProgressHUD::HUDForView(s->view());
        QVERIFY(note);
        // Waiting for the HUD to be destroyed gives a save that was taken time to close the form,
        // so the top check below can tell the two apart.
        QTRY_VERIFY(!note);
        f.wait();
        QCOMPARE(f.top(), form.data());
        // A second save with an accepting answer is still sent, taking the count from 1 to 2,
        // which shows the refusal left the form usable.
        f.server->setJson("/api.php/magazine/edit", envelope(QJsonObject(), 1, 1, "改好了"));
        save(s);
        QTRY_COMPARE(f.count("/api.php/magazine/edit"), 2);
    }

    void uploadsAPicture()
    {
        f.server->setJson("/api.php/main/upload_img",
                          envelope(QJsonObject{{"imgs", QJsonArray{QJsonObject{{"src", "http://img.test/new.jpg"}, {"file_id", 9002}}}}}, 1, 1, "上传成功"));
        // Opens with no img_info, so the only file_id the edit can carry comes from the upload.
        auto *s = open(QJsonObject());
        pick(s, picture());
        QTRY_COMPARE(f.count("/api.php/main/upload_img"), 1);
        const TestRequest r = f.server->requests("/api.php/main/upload_img").last();
        QCOMPARE(r.files.size(), 1);
        QCOMPARE(r.files.first().field, QString("headimage"));
        QVERIFY(r.files.first().data.startsWith("\xFF\xD8")); // JPEG
        // select_Magazine_bg may be null while the upload runs; 0 stands in until it is set.
        QTRY_COMPARE(s->select_Magazine_bg() ? s->select_Magazine_bg()->file_id().intValue() : 0, 9002);
        QVERIFY(uploadFiles().isEmpty()); // the file is gone once the upload ended
        QCOMPARE(s->editlabel()->textColor(), QColor(255, 70, 70));
        save(s);
        QTRY_COMPARE(f.count("/api.php/magazine/edit"), 1);
        // The edit sends the uploaded id, 9002.
        QCOMPARE(f.server->requests("/api.php/magazine/edit").last().formValue("img_id"), QString("9002"));
    }

    void uploadWithoutAPicture_data()
    {
        // Three answers that give no usable picture: no imgs, an image without a file_id, and a
        // refusal. Each carries the same message.
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("no imgs") << envelope(QJsonObject(), 1, 1, "图片太大");
        QTest::newRow("no number") << envelope(QJsonObject{{"imgs", QJsonArray{QJsonObject{{"src", "http://img.test/a.jpg"}}}}}, 1, 1, "图片太大");
        QTest::newRow("refused") << envelope(QJsonObject(), 1, 0, "图片太大");
    }
    void uploadWithoutAPicture()
    {
        QFETCH(QJsonObject, answer);
        f.server->setJson("/api.php/main/upload_img", answer);
        auto *s = open();
        pick(s, picture());
        QTRY_VERIFY(f.said("图片太大"));
        QCOMPARE(s->select_Magazine_bg()->file_id().intValue(), 77); // the old background stays
        QVERIFY(uploadFiles().isEmpty());
    }

    void failedUploadRemovesItsFile()
    {
        // The upload gets the drop reply. The test needs a HUD shown, no headimage file left and
        // file_id 77 kept.
        f.server->setReply("/api.php/main/upload_img", TestReply::drop());
        auto *s = open();
        pick(s, picture());
        QTRY_VERIFY(f.count("/api.php/main/upload_img") >= 1); // the request road may retry a dropped one
        QTRY_VERIFY(!f.huds->seen.isEmpty());
        QTRY_VERIFY(uploadFiles().isEmpty());
        QCOMPARE(s->select_Magazine_bg()->file_id().intValue(), 77);
    }

    void backAsksFirst()
    {
        // Back after an edit asks first. Button 0 keeps the screen and the typed title; button 1
        // leaves without sending an edit.
        auto *s = open();
        f.type(s->titleTextField_(), "改了");
        QPointer<BXFoundMainViewController> guard(s);
        s->backbtn();
        QCOMPARE(UIAlertView::topAlert()->message(), QString("确定返回后,编辑资料将不被保存！"));
        MyMagazinesFixture::clickAlert(0);
        f.wait();
        QCOMPARE(f.top(), static_cast<UIViewController *>(s));
        QCOMPARE(s->titleTextField_()->text(), QString("改了"));
        s->backbtn();
        MyMagazinesFixture::clickAlert(1);
        QTRY_VERIFY(f.top() != guard.data());
        QCOMPARE(f.count("/api.php/magazine/edit"), 0);
    }

    // Back while the save is on its way: it is being saved, so no alert says it will not be; the
    // screen goes and the edit reaches the service.
    void backWhileSavingLeavesWithoutTheAlert()
    {
        f.server->setJson("/api.php/magazine/edit", envelope(QJsonObject(), 1, 1, "编辑成功"));
        f.server->holdAnswers([](const TestRequest &r) { return r.path == QLatin1String("/api.php/magazine/edit"); });
        auto *s = open();
        f.type(s->titleTextField_(), "改了");
        const QString title = s->titleTextField_()->text();
        QPointer<BXFoundMainViewController> guard(s);
        save(s);
        // A held count of 1 shows the edit request is out before back is pressed.
        QTRY_COMPARE(f.server->heldCount(), 1);
        s->backbtn();
        QVERIFY(!UIAlertView::topAlert());
        QTRY_VERIFY(f.top() != guard.data());
        // Stops holding new answers, then releases the held one. waitForAnswers lets it be served
        // before its form is read.
        f.server->holdAnswers({});
        QVERIFY(f.server->releaseHeld());
        QVERIFY(waitForAnswers("/api.php/magazine/edit"));
        QCOMPARE(f.server->requests("/api.php/magazine/edit").last().formValue("title"), title);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init before and
// cleanup after each.
QTEST_MAIN(TestMagazineEditor)
#include "tst_magazine_editor.moc"
