/*
 * Edits a magazine. It loads the editor data with the action from m_action(), fills a form of
 * background picture, name and description, and saves with the magazine.edit action found among
 * that data's actions. A new background is taken through an action sheet and picker, written to a
 * private JPEG file and uploaded; the server's file id is kept in m_bg for the save. m_saving,
 * m_saveUnknown and m_changed hold the save state, and drawSave turns them into the 保存 item's
 * enabled state and colour. While a save's outcome is unknown, m_askSave keeps calling
 * readsChanged, whose fresh editor data settles the save in saveSettled by comparing the form with
 * what the service holds.
 */
#include "Source/Core/EditMagazine/Controller/BXFoundMainViewController.h"
#include "Source/Shared/QVInputBound.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/EditMagazine/Controller/BXFormBarItem.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/PublicController/BXPictureSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QTextDocument>

namespace {
// Colours of the 保存 label: grey while a tap would not send or nothing changed, red while it would
// send a changed form.
const QColor kGrey(74, 74, 74);
const QColor kRed(255, 70, 70);

// Finds an action by rel among the launch data's actions; with no launch data the lookup runs over
// an empty list. Used for the picture upload.
BXActionPtr launchAction(const QString &rel)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}

// Caption label of a band, 16-point near-black text in the given frame.
UILabel *infoLabel(QWidget *parent, const QString &name, const QString &text, const QRectF &r)
{
    auto *l = new UILabel(r, parent);
    l->setObjectName(name);
    l->setText(text);
    l->setFont(UIFont::systemFont(16));
    l->setTextColor(QColor(21, 21, 21));
    return l;
}

// A box with a rounded grey border around an input.
class BorderBox : public UIView
{
public:
    BorderBox(const QRectF &frame, QWidget *parent)
        : UIView(frame, parent)
    {
    }

protected:
    // The border is painted after the base view's own painting, so it lies over the background.
    // The half-point inset puts the 1-point pen on pixel centres, so no edge is clipped by the
    // widget's bounds.
    void paintEvent(QPaintEvent *e) override
    {
        UIView::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(164, 164, 164), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// A 0.5-high grey rule across the given width at y.
UIView *line(QWidget *parent, const QString &name, double y, double w)
{
    auto *v = new UIView(QRectF(0, y, w, 0.5), parent);
    v->setObjectName(name);
    v->setBackgroundColor(QColor(156, 156, 156));
    return v;
}

// A white band with a caption and a framed box under it that holds one field of the form.
BorderBox *fieldBand(QWidget *parent, const QString &key, const QString &caption, double y, double h, double w)
{
    // Object names come from the key; "title" gives "header_title_View_",
    // "header_title_edit_view_" and so on.
    auto *band = new UIView(QRectF(0, y, w, h), parent);
    band->setObjectName(QStringLiteral("header_%1_View_").arg(key));
    band->setBackgroundColor(Qt::white);
    line(band, QStringLiteral("header_%1_label_line1_").arg(key), 0, w);
    // The bottom rule starts at h - 0.5 so that it falls inside the band.
    line(band, QStringLiteral("header_%1_label_line2_").arg(key), h - 0.5, w);
    infoLabel(band, QStringLiteral("header_%1_info_lable_").arg(key), caption, QRectF(15, 5, 200, 30));
    // The box starts under the caption (which spans 5 to 35) and leaves 12 points below it: a
    // 90-high band gets a 40-high box, a 140-high band a 90-high one, each inset 15 on both sides.
    auto *box = new BorderBox(QRectF(15, 38, w - 30, h - 50), band);
    box->setObjectName(QStringLiteral("header_%1_edit_view_").arg(key));
    return box;
}
}

BXFoundMainViewController::BXFoundMainViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // While a save's outcome is unknown, the editor data is asked again until it answers.
    m_askSave = new BXAskWhileUnknown(this, [this] { return m_saveUnknown; }, [this] {
        // Only a visible screen asks; readsChanged also does nothing before the form was ever
        // shown.
        if (isVisible())
            readsChanged();
    });
}

// m_uploadPath is cleared when its upload ends, so only an upload still outstanding leaves a path
// to delete here; an empty path deletes nothing.
BXFoundMainViewController::~BXFoundMainViewController()
{
    // An upload cut short by the screen's end leaves no picture behind.
    deleteFile(m_uploadPath);
}

void BXFoundMainViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    initUI();
    QPointer<BXFoundMainViewController> self(this);
    // Deferred with a zero delay, so the load starts after viewDidLoad has returned; the guard
    // drops it if the screen is gone by then.
    MainQueue::after(0, this, [self] {
        if (self)
            self->loadMagazineCreateData();
    });
}

void BXFoundMainViewController::initUI()
{
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("编辑荟页"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr, "backbtn"),
                      nullptr);
    // A tap on 保存 runs onClickDone; drawSave enables and colours the button and label kept here.
    const BXFormBarItem save = BXFormBarItem::make(QStringLiteral("保存"), QStringLiteral("editlabel"),
                                                   QStringLiteral("saveButton"), Qt::AlignCenter, [this] { onClickDone(); });
    m_editLabel = save.label;
    m_saveButton = save.button;
    setNaviBarRightBtn(save.view, nullptr);

    const double W = UI::screenWidth();
    m_mainview = new UIView(view());
    m_mainview->setObjectName(QStringLiteral("mainview_"));
    m_scroll = new UIScrollView(m_mainview);
    m_scroll->setObjectName(QStringLiteral("_mainScrollView"));
    m_scroll->setDelegate(nullptr);

    // The form, shown once the editor data has arrived.
    m_headerView = new UIView(QRectF(0, 0, W, 330));
    // Having no parent yet, the header shows nowhere until configCurrentViewWith adds it to the
    // scroll content.
    m_headerView->setObjectName(QStringLiteral("headerView_"));
    // The background band runs from y 10 to 80, the title band from 90 to 180 and the description
    // band from 190 to 330, filling the 330-high header.
    auto *bg = new UIView(QRectF(0, 10, W, 70), m_headerView);
    bg->setObjectName(QStringLiteral("header_bg_View_"));
    bg->setBackgroundColor(Qt::white);
    line(bg, QStringLiteral("header_bg_label_line1_"), 0, W);
    line(bg, QStringLiteral("header_bg_label_line2_"), 69.5, W);
    infoLabel(bg, QStringLiteral("header_bg_info_lable_"), QStringLiteral("荟页背景"), QRectF(15, 0, 120, 70));
    m_thumb = new UIImageView(bg);
    m_thumb->setObjectName(QStringLiteral("header_bg_image_"));
    UI::setFrame(m_thumb, QRectF(W - 110, 8, 72, 54));
    m_thumb->setStyleSheet(QStringLiteral("border-radius: 6px;"));
    auto *arrow = new UIImageView(UIImage::named(QStringLiteral("icon_jiantou")), bg);
    arrow->setObjectName(QStringLiteral("header_bg_jiantouimage_"));
    UI::setFrame(arrow, QRectF(W - 28, 27, 9, 16));
    auto *bgBtn = new UIButton(bg);
    bgBtn->setObjectName(QStringLiteral("header_bg_btn_"));
    // The button covers the whole band and is added last, so a tap anywhere on it, thumbnail
    // included, opens the picture sheet.
    UI::setFrame(bgBtn, QRectF(0, 0, W, 70));
    bgBtn->addAction([this] { OnclickUpdateBgImage(); });

    auto *titleBox = fieldBand(m_headerView, QStringLiteral("title"), QStringLiteral("荟页名称"), 90, 90, W);
    m_titleField = new UITextField(titleBox);
    m_titleField->setObjectName(QStringLiteral("titleTextField_"));
    UI::setFrame(m_titleField, QRectF(8, 4, W - 46, 32));
    m_titleField->setFont(UIFont::systemFont(16));
    m_titleField->setFrame(false);
    m_titleField->setPlaceholder(QStringLiteral("请输入荟页名称"));
    // A non-empty title marks a change and an emptied one turns it grey; while the loaded title is
    // filled in, the QSignalBlocker in configCurrentViewWith keeps this from firing.
    connect(m_titleField, &QLineEdit::textChanged, this, [this](const QString &t) { setSaveColor(!t.isEmpty()); });
    connect(m_titleField, &QLineEdit::returnPressed, this, [this] { m_titleField->clearFocus(); });
    // A name and a description as long as a save can be kept with.
    QVInputBound::bound(m_titleField);

    auto *descBox = fieldBand(m_headerView, QStringLiteral("desc"), QStringLiteral("荟页简介"), 190, 140, W);
    m_descView = new UITextView(descBox);
    m_descView->setObjectName(QStringLiteral("descriptionTextView_"));
    UI::setFrame(m_descView, QRectF(4, 4, W - 38, 82));
    m_descView->setFont(UIFont::systemFont(16));
    m_descView->setFrameStyle(0);
    QVInputBound::bound(m_descView);
    // The blocker only covers the title field, so the description's loaded text is kept from
    // marking a change by m_filling instead.
    connect(m_descView->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        // Typing or pasting marks a change; deleting turns the mark grey again.
        if (!m_filling && (added > 0 || removed > 0))
            setSaveColor(added > 0);
    });
    for (QWidget *w : m_headerView->findChildren<QWidget *>())
        w->show();
    // A tap beside the fields ends editing.
    new UITapGestureRecognizer(view(), [this](UITapGestureRecognizer *) { UIKeyboard::endEditing(view()); });
}

// The only place m_changed is set; every change of it redraws 保存 at once.
void BXFoundMainViewController::setSaveColor(bool changed)
{
    m_changed = changed;
    drawSave();
}

// 保存 is drawn live only while a tap sends: not while a save is on its way, nor while one's outcome
// is unknown (the note says so). Live, its colour tells whether the form was changed.
void BXFoundMainViewController::drawSave()
{
    // For example, with a save on its way the button is disabled and the label grey, whatever
    // m_changed says.
    const bool live = !m_saving && !m_saveUnknown;
    if (m_saveButton)
        m_saveButton->setEnabled(live);
    if (m_editLabel)
        m_editLabel->setTextColor(live && m_changed ? kRed : kGrey);
}

// A 20-point status bar and a 44-point bar are assumed: the main view starts at y 64 and takes the
// rest of the screen, and the scroll view fills it.
void BXFoundMainViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    const double s = 20;
    UI::setFrame(m_mainview, QRectF(0, s + 44, W, H - 44 - s));
    UI::setFrame(m_scroll, QRectF(0, 0, W, H - 44 - s));
    m_mainview->show();
    m_scroll->show();
}

void BXFoundMainViewController::loadMagazineCreateData()
{
    // Without the action nothing is sent and no spinner is shown.
    const BXActionPtr action = m_action();
    if (!action)
        return;
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    BXParamDic params;
    // The id is sent only when one is set, both here and in readsChanged and the save.
    if (!m_magazineid.isEmpty())
        params.insert(QStringLiteral("id"), m_magazineid);
    QPointer<BXFoundMainViewController> self(this);
    // One handler for both failure callbacks; each reaches loadFailed only while the screen
    // exists.
    auto failed = [self](const QString &text) {
        if (self)
            self->loadFailed(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiMagazineCreate(
        action, params, BXParamDic(),
        [self](int status, const QString &info, const BXData &data) {
            if (!self)
                return;
            auto record = data.as<BXMagazineCreate>();
            // A status of 1 without a usable record counts as a failure too, so a blank form is
            // never shown.
            if (status != 1 || !record) {
                self->loadFailed(info);
                return;
            }
            self->removLoadingMessage();
            // Clears a load-failed view left by an earlier attempt before the form is drawn.
            self->Removehttperrorview();
            self->m_create = record;
            self->configCurrentViewWith(record);
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

// The editor data did not come (refused, failed): before the form was ever shown, the load-failed
// view says why under the bar and loads it again, rather than a blank screen; over a form it is said
// briefly and the form stays.
void BXFoundMainViewController::loadFailed(const QString &text)
{
    removLoadingMessage();
    // m_create is set once the form has been shown, so its presence tells the two cases apart.
    if (m_create) {
        if (!text.isEmpty())
            showProgressHUDString(text);
        return;
    }
    const double top = 20 + 44;
    QPointer<BXFoundMainViewController> self(this);
    // The view sits under the bar, at the same 64-point top as the main view, and its retry runs
    // the whole load again.
    Loadinghttperrorview(text, QRectF(0, top, UI::screenWidth(), UI::screenHeight() - top), [self] {
        if (self)
            self->loadMagazineCreateData();
    });
}

BXModelList BXFoundMainViewController::headerRecords() const
{
    // The loaded magazine as the single record; an empty list before the data arrives or when it
    // holds no magazine.
    if (const BXMagazineModelPtr m = m_create ? m_create->magazine() : nullptr)
        return {m};
    return {};
}

// A write about the magazine got no answer (the editor's own save, say): the editor data is asked
// for again, quietly. The form stays as the user left it; what the service holds is kept beside it.
void BXFoundMainViewController::readsChanged()
{
    // Before the form was shown there is nothing to settle: its load (or the load-failed view's) shows it.
    const BXActionPtr action = m_action();
    // Without an action, or before the form was shown, no read is sent.
    if (!action || !m_create)
        return;
    BXParamDic params;
    if (!m_magazineid.isEmpty())
        params.insert(QStringLiteral("id"), m_magazineid);
    QPointer<BXFoundMainViewController> self(this);
    // Bound to the screen: it goes with it.
    bindReads(this, [&] {
        BXApiHelper::defaultBXApiHelper()->apiMagazineCreate(
            action, params, BXParamDic(),
            [self](int status, const QString &, const BXData &data) {
                auto record = data.as<BXMagazineCreate>();
                // An answer without a magazine cannot be compared with the form, so it settles
                // nothing.
                if (!self || status != 1 || !record || !record->magazine())
                    return;
                self->m_create = record;
                // m_settled records that m_create now reflects what the service holds; backbtn
                // leaves without asking only while it is set and the form matches.
                self->m_settled = true;
                self->saveSettled();
            },
            {}, {});
    });
}

void BXFoundMainViewController::saveSettled()
{
    // A read that arrives with no save in doubt changes nothing more than the stored record.
    if (!m_saveUnknown)
        return;
    m_saveUnknown = false;
    // m_saveUnknown is cleared first, so the update sees nothing in doubt and the asking stops.
    m_askSave->update();
    BXhideOutcomeNote(this);
    // Taken: closed as after its answer. Not: the form stays as the user left it, to be saved.
    if (serviceHoldsTheForm()) {
        BXcloseSelf(this);
        return;
    }
    // Not taken: the save is live again and drawn red, since the form still differs from the
    // service.
    m_saving = false;
    setSaveColor(true);
}

QList<QWidget *> BXFoundMainViewController::formViews() const
{
    return {m_scroll.data()};
}

// Whether the form shows what the service holds: the title, the description and the background.
bool BXFoundMainViewController::serviceHoldsTheForm() const
{
    // Title and description must match exactly, the description as descriptionAsLeft would send
    // it; pictures compare by file id string, so with no picture on either side both are empty and
    // match. For example, a form picture with id 57 against a held 42 keeps the form open.
    const BXMagazineModelPtr m = m_create ? m_create->magazine() : nullptr;
    if (!m || !m_titleField)
        return false;
    const BXPicturePtr held = m->img_info();
    const QString heldPicture = held ? held->file_id().stringValue() : QString();
    const QString formPicture = m_bg ? m_bg->file_id().stringValue() : QString();
    return m_titleField->text() == m->title() && descriptionAsLeft() == m->base_description() && formPicture == heldPicture;
}

void BXFoundMainViewController::configCurrentViewWith(const BXMagazineCreatePtr &record)
{
    // Nothing is drawn once either view is gone.
    if (!m_scroll || !m_headerView)
        return;
    UI::addSubview(m_scroll->contentView(), m_headerView);
    m_headerView->show();
    if (const BXMagazineModelPtr m = record ? record->magazine() : nullptr) {
        // The title's textChanged would call setSaveColor(true); blocking it keeps a freshly
        // loaded form grey.
        QSignalBlocker block(m_titleField);
        m_filling = true;
        m_titleField->setText(m->title());
        m_descView->setText(m->base_description());
        // The given text and the text view's plain rendering of it are kept so descriptionAsLeft
        // can tell whether the user touched it.
        m_givenDescription = m->base_description();
        m_shownDescription = m_descView->text();
        m_filling = false;
        // Sets m_bg to the held picture, so a save without a new picture sends the held file id.
        LoadingDefaultImage();
    }
    const double H = UI::screenHeight();
    const double h = UI::frame(m_headerView).height();
    // The content is at least H - 54 high; a taller header gets 10 points below it. With H 667,
    // the 330-high header gives 613.
    m_scroll->setContentSize(QSizeF(0, h > H - 54 ? h + 10 : H - 54));
}

void BXFoundMainViewController::LoadingDefaultImage()
{
    const BXMagazineModelPtr m = m_create ? m_create->magazine() : nullptr;
    m_bg = m ? m->img_info() : nullptr;
    // The thumbnail loads the picture's source, with image_default as its placeholder.
    UIImageCache::shared().setImage(m_thumb, m_bg ? m_bg->src() : QString(), UIImage::named(QStringLiteral("image_default")));
}

void BXFoundMainViewController::OnclickUpdateBgImage(QObject *)
{
    // The keyboard is put away first so the sheet is not covered.
    UIKeyboard::endEditing(view());
    auto *sheet = new UIActionSheet(QString(), this, QStringLiteral("取消"), QString(),
                                    {QStringLiteral("拍照"), QStringLiteral("从手机相册选择")});
    sheet->setObjectName(QStringLiteral("pictureSourceSheet"));
    sheet->showInView(view());
}

void BXFoundMainViewController::actionSheetClickedButtonAtIndex(UIActionSheet *, int index)
{
    // Index 0 is 拍照 and 1 is 从手机相册选择; any other index does nothing.
    if (index == 0)
        takeByCamera();
    else if (index == 1)
        takeByPhotoLibrary();
}

// The last argument chooses the camera (true) or the photo library (false).
void BXFoundMainViewController::takeByCamera() { BXPictureSource::take(this, this, true); }

void BXFoundMainViewController::takeByPhotoLibrary() { BXPictureSource::take(this, this, false); }

void BXFoundMainViewController::imagePickerControllerDidCancel(UIImagePickerController *)
{
    // A cancelled pick dismisses the picker and leaves the form and m_bg as they were.
    BXdismissView();
}

void BXFoundMainViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController *,
                                                                                  const QVariantMap &info)
{
    // The picker hands the picture upright already.
    const QImage picked = info.value(QString::fromLatin1(UIImagePickerController::kEditedImage)).value<QImage>();
    if (picked.isNull())
        return;
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded at full JPEG quality into memory before anything touches the disk.
        picked.save(&buffer, "JPEG", 100);
    }
    // Each upload has a file of its own, owner-only, removed when that upload ends.
    const QString path = QDir(AppPaths::documents())
                             .filePath(QStringLiteral("[headimage]-%1-%2.jpg")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(++m_uploads));
    // Neither an empty encoding nor a failed write is uploaded; the picker closes and a note says
    // the picture could not be saved.
    if (jpeg.isEmpty() || !AppPaths::writePrivateFile(path, jpeg)) {
        BXLog(QStringLiteral("background picture could not be written"));
        BXdismissView();
        showProgressHUDString(QStringLiteral("图片保存失败"));
        return;
    }
    QPointer<BXFoundMainViewController> self(this);
    // The upload starts only after the picker has gone; a screen gone by then owns no upload, so
    // its file is removed at once.
    dismissViewController(true, [self, path]() {
        if (self)
            self->upload(path);
        else
            QFile::remove(path);
    });
}

void BXFoundMainViewController::upload(const QString &path)
{
    // Recorded so the destructor removes the file if this upload is still outstanding.
    m_uploadPath = path;
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("上传中..."));
    BXParamDic files;
    files.insert(QStringLiteral("headimage"), path);
    QPointer<BXFoundMainViewController> self(this);
    // Runs at the end of every outcome: removes this upload's file and clears m_uploadPath only if
    // it still names this upload. For example, with uploads 1 and 2 both started, upload 1 ending
    // leaves path 2 in place.
    auto end = [self, path] {
        if (!self) {
            QFile::remove(path);
            return;
        }
        self->deleteFile(path);
        if (self->m_uploadPath == path)
            self->m_uploadPath.clear();
        self->removLoadingMessage();
    };
    // The upload action is looked up again for each upload, and the file goes under the
    // "headimage" key.
    BXApiHelper::defaultBXApiHelper()->apiMainuploadimg(
        launchAction(QStringLiteral("main.upload_img")), BXParamDic(), files,
        [self, end](int, const QString &info, const BXData &data) {
            if (self) {
                const QJsonObject img = data.json().toObject();
                const QJsonValue fileId = img.value(QStringLiteral("file_id"));
                // The id may come as a number or as a non-empty string; a string "57" is stored as
                // 57 through toLongLong.
                const bool hasId = fileId.isDouble() || (fileId.isString() && !fileId.toString().isEmpty());
                // Only a picture the server numbered can be sent with the save.
                if (!img.isEmpty() && hasId) {
                    auto picture = std::make_shared<BXPicture>();
                    picture->setSrc(img.value(QStringLiteral("src")).toString());
                    picture->setFile_id(fileId.isDouble() ? qint64(fileId.toDouble()) : fileId.toString().toLongLong());
                    self->m_bg = picture;
                    // A new picture marks a change, so 保存 turns red while live.
                    self->setSaveColor(true);
                    UIImageCache::shared().setImage(self->m_thumb, picture->src(),
                                                    UIImage::named(QStringLiteral("image_default")));
                }
            }
            end();
            if (self && !info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self, end](int, const QString &info) {
            end();
            if (self && !info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self, end](const QString &text) {
            end();
            if (self && !text.isEmpty())
                self->showProgressHUDString(text);
        });
}

// Does nothing for an empty path or a missing file; otherwise logs whether the removal worked.
void BXFoundMainViewController::deleteFile(const QString &path)
{
    if (!path.isEmpty() && QFile::exists(path))
        BXLog(QFile::remove(path) ? QStringLiteral("dele success") : QStringLiteral("dele fail"));
}

void BXFoundMainViewController::onClickDone()
{
    UIKeyboard::endEditing(view());
    // Taps during a save are ignored; drawSave has also disabled the button then.
    if (m_saving)
        return;
    if (!m_titleField || m_titleField->text().isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入标题"));
        return;
    }
    // A held picture without a file id cannot be saved; a new picture must be uploaded first.
    if (!m_bg || m_bg->file_id().isNull()) {
        showProgressHUDString(QStringLiteral("请选择背景"));
        return;
    }
    // The spinner is removed by every outcome of PostCreateMaganine.
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("荟页编辑中..."));
    PostCreateMaganine();
}

// The text view shows no-break spaces and line separators as plain spaces and line breaks
// in its plain text: a description the user did not touch goes back exactly as it came, and
// an edited one keeps those characters where they still stand.
QString BXFoundMainViewController::descriptionAsLeft() const
{
    if (!m_descView)
        return QString();
    // An untouched description returns the given text itself, special characters and all.
    if (m_descView->text() == m_shownDescription)
        return m_givenDescription;
    // The raw text keeps no-break spaces and line separators; only the paragraph separators
    // between blocks become plain line breaks.
    QString raw = m_descView->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

void BXFoundMainViewController::PostCreateMaganine()
{
    BXParamDic params;
    if (!m_magazineid.isEmpty())
        params.insert(QStringLiteral("id"), m_magazineid);
    params.insert(QStringLiteral("img_id"), m_bg ? m_bg->file_id().stringValue() : QString());
    params.insert(QStringLiteral("title"), m_titleField ? m_titleField->text() : QString());
    params.insert(QStringLiteral("description"), descriptionAsLeft());
    // magazine.edit is looked up only with an id and loaded editor data; otherwise a null action
    // is passed on.
    const BXActionPtr action = !m_magazineid.isEmpty() && m_create
                                   ? BXApiHelper::actionWithRel(QStringLiteral("magazine.edit"), m_create->actions())
                                   : nullptr;
    // Set before the request: 保存 goes dead, and backbtn leaves without asking while a save is on
    // its way.
    m_saving = true;
    drawSave();
    QPointer<BXFoundMainViewController> self(this);
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        // m_saving stays set until saveSettled, keeping 保存 dead and letting back leave without the
        // alert; m_settled is cleared so an earlier read cannot close or release the form.
        if (BXUnknownWrites::isOutcomeText(text)) {
            // The service may hold it: not offered again until the editor data says.
            self->m_saveUnknown = true;
            self->m_settled = false;
            self->setSaveColor(false);
            self->removLoadingMessage();
            BXshowOutcomeNote(self, text);
            self->m_askSave->update();
            return;
        }
        // A plain failure makes 保存 live again with m_changed as it was, so the user's edits can be
        // sent again.
        self->m_saving = false;
        self->drawSave();
        self->removLoadingMessage();
        if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    const QString id = m_magazineid;
    BXApiHelper::defaultBXApiHelper()->apiAddMagazine(
        action, params, BXParamDic(),
        [self, id](int status, const QString &info, const BXData &) {
            if (!self)
                return;
            self->removLoadingMessage();
            // Success closes the screen after a two-second note; any other status makes 保存 live
            // again and shows the service's text.
            if (status == 1) {
                self->showSynProgressHUDString(info.isEmpty() ? QStringLiteral("编辑成功") : info, 2, [self] {
                    if (self)
                        BXcloseSelf(self);
                });
                return;
            }
            self->m_saving = false;
            self->drawSave();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

void BXFoundMainViewController::backbtn(QObject *)
{
    // A save on its way is made whether or not the screen stays, and once the service is known to
    // hold what the form shows, nothing would be lost; nor before the form was ever shown.
    if (m_saving || !m_create || (m_settled && serviceHoldsTheForm())) {
        BXleftNavButtonClicked();
        return;
    }
    auto *alert = new UIAlertView(QString(), QStringLiteral("确定返回后,编辑资料将不被保存！"), nullptr,
                                  QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->setObjectName(QStringLiteral("backAlert"));
    // 取消 is the default, and BXAlertCancelKey maps the cancel key to index 0; only index 1, 确定,
    // leaves.
    alert->setSafeDefault(true);
    BXAlertCancelKey::install(alert, 0);
    QPointer<BXFoundMainViewController> self(this);
    showWithCompletionHandler(alert, [self](int index) {
        if (self && index == 1)
            self->BXleftNavButtonClicked();
    });
}
