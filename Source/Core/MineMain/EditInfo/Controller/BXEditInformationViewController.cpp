/*
 * Runs the profile editor for avatar, nickname, sex and description. viewHasBeenLoad builds the
 * widgets and fills them from the stored account through configCurrentView, refilling whenever the
 * account changes but never over a field the user touched. The touched flags, together with
 * m_filling, decide which values count as the user's. While an account write's outcome is unknown,
 * untouched fields show as waiting and the service is asked to settle. A picked image is shrunk,
 * saved as JPEG and uploaded to get a file id. onClickDone then sends every field through my.edit,
 * with BXHeldSend keeping ✓ off while an earlier save of unknown outcome is held.
 */
#include "Source/Core/MineMain/EditInfo/Controller/BXEditInformationViewController.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextInput.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountForm.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountSession.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountReply.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Views/PublicController/BXPictureSource.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/PublicController/BXHeldSend.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/UI/UIImageCache.h"

#include <QBuffer>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace {
// textFieldDidChange enforces this limit by cutting any longer nickname down to 14 characters.
const int kNicknameLimit = 14;
// The upload file is named from this base plus an extension taken from the image bytes, for
// example "[headimage].jpg" in the documents folder.
const QString kUploadBase = QStringLiteral("[headimage]");

BXActionPtr launchAction(const QString &rel)
{
    // Before the lunch data exists, the action is looked up in an empty list, so the result is
    // whatever actionWithRel gives for no match.
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    return BXApiHelper::actionWithRel(rel, lunch ? lunch->actions() : QList<BXActionPtr>());
}
}

BXEditInformationViewController::BXEditInformationViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXEditInformationViewController::~BXEditInformationViewController() = default;

QString BXEditInformationViewController::uploadFilePath() const
{
    // The value is empty until a picked image has been written, because the key is only inserted
    // after a successful write.
    const QString path = _uploadImageIDDictionary.value(QStringLiteral("headimage")).toString();
    return path;
}

void BXEditInformationViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    BXAccountViews::loadImages();
    BXAccountViews::setUpNaviBar(this, QStringLiteral("编辑资料"));
    setNaviBarRightBtn(navBarRightView(), nullptr);
}

QWidget *BXEditInformationViewController::navBarRightView()
{
    // The view is 88 wide and placed at screenWidth - 96, leaving 8 points to the right edge. The
    // tappable button fills its right half, from x 44 to 88.
    auto *v = new UIView(QRectF(UI::screenWidth() - 96, 20, 88, 44));
    v->setObjectName(QStringLiteral("navBarRightView"));
    auto *btn = BXAccountViews::button(v, QStringLiteral("saveBtn"), QString(), QRectF(44, 0, 44, 44));
    btn->setExclusiveTouch(true);
    btn->addAction([this]() { onClickDone(); });
    const QPixmap img = UIImage::named(QStringLiteral("导航确认"));
    auto *iv = new UIImageView(img, v);
    iv->setObjectName(QStringLiteral("saveImage"));
    const QSizeF is(img.size());
    // The image is vertically centred in the 44-point bar: a 20-point tall image gets y = (44 -
    // 20) / 2 = 12.
    iv->setFrame(QRectF(44 + is.width() / 2, (44 - is.height()) / 2, is.width(), is.height()));
    // The image sits above the button it was created after, so it must ignore clicks for them to
    // reach the button.
    UI::setUserInteractionEnabled(iv, false);
    // The image is kept so drawSave can swap it between the normal and grey check.
    m_saveImage = iv;
    return v;
}

void BXEditInformationViewController::viewHasBeenLoad()
{
    const double w = UI::screenWidth();
    const double top = 20 + 44;
    _mainScrollView = new UIScrollView(QRectF(0, top, w, UI::screenHeight() - top), view());
    _mainScrollView->setObjectName(QStringLiteral("_mainScrollView"));
    _mainScrollView->show();
    // The content view is 400 tall, and the scroll content size is set to the screen height
    // further down.
    mainView_ = new UIView(QRectF(0, 0, w, 400), _mainScrollView->contentView());
    mainView_->setObjectName(QStringLiteral("mainView_"));
    mainView_->show();

    BXAccountViews::label(mainView_, QStringLiteral("头像"), QRectF(15, 20, 60, 60));
    headerImg_ = new UIImageView(mainView_);
    headerImg_->setObjectName(QStringLiteral("headerImg_"));
    headerImg_->setFrame(QRectF(w - 15 - 60, 20, 60, 60));
    headerImg_->setContentMode(UIViewContentMode::ScaleAspectFill);
    BXAccountViews::roundCorners(headerImg_, 6);
    headerImg_->setImage(UIImage::named(QStringLiteral("icon_touxiang")));
    headerImg_->show();
    // The button spans the whole row from y 10 to 90 and lies above the label and avatar, so a
    // click anywhere on the row opens the picture sheet.
    headerBtn_ = BXAccountViews::button(mainView_, QStringLiteral("headerBtn_"), QString(), QRectF(0, 10, w, 80));
    headerBtn_->addAction([this]() { onClickHeaderImg(); });

    auto *nickRow = new UIView(QRectF(0, 100, w, 44), mainView_);
    nickRow->setObjectName(QStringLiteral("nickNameRow"));
    BXAccountViews::label(nickRow, QStringLiteral("昵称"), QRectF(15, 0, 60, 44));
    nickNameTextField_ = BXAccountViews::textField(nickRow, QStringLiteral("nickNameTextField_"),
                                                   QStringLiteral("请输入昵称"), QRectF(80, 0, w - 95, 44));
    BXAccountViews::label(mainView_, QStringLiteral("性别"), QRectF(15, 150, 60, 44));
    maleBtn_ = BXAccountViews::button(mainView_, QStringLiteral("maleBtn_"), QStringLiteral("男"),
                                      QRectF(80, 150, 60, 44), QColor(), QColor(51, 51, 51));
    femaleBtn_ = BXAccountViews::button(mainView_, QStringLiteral("femaleBtn_"), QStringLiteral("女"),
                                        QRectF(150, 150, 60, 44), QColor(), QColor(51, 51, 51));
    // The selected title turns red to mark the chosen sex; configCurrentView and fillFromSent
    // select a button without a click.
    maleBtn_->setTitleColor(QColor(255, 70, 70), UIButton::Selected);
    femaleBtn_->setTitleColor(QColor(255, 70, 70), UIButton::Selected);
    maleBtn_->addAction([this]() {
        // Only a real click marks sex as the user's. Programmatic calls to onClickMale or
        // onClickFemale leave the flag alone.
        m_sexTouched = true;
        onClickMale();
        showUnknownFields();
    });
    femaleBtn_->addAction([this]() {
        m_sexTouched = true;
        onClickFemale();
        showUnknownFields();
    });
    auto *descRow = new UIView(QRectF(0, 200, w, 140), mainView_);
    descRow->setObjectName(QStringLiteral("descriptionRow"));
    BXAccountViews::label(descRow, QStringLiteral("简介"), QRectF(15, 0, 60, 30));
    descriptionTextView_ = new UITextView(descRow);
    descriptionTextView_->setObjectName(QStringLiteral("descriptionTextView_"));
    descriptionTextView_->setFont(descRow->font()); // the font a plain text box would take from its row
    descriptionTextView_->setFrameShape(QFrame::NoFrame);
    UI::setFrame(descriptionTextView_, QRectF(15, 35, w - 30, 100));
    BXAccountViews::roundCorners(descriptionTextView_, 5, 0.5, QColor(193, 193, 193));
    descriptionTextView_->show();
    _mainScrollView->setContentSize(QSizeF(0, UI::screenHeight()));

    // The form stays put while typing: a desktop has no on-screen keyboard to make room for.
    m_keyboard = new UIKeyboardWatcher(this);
    // The watcher registers the two text inputs; the sex buttons and avatar take no typing.
    m_keyboard->watch(nickNameTextField_);
    m_keyboard->watch(descriptionTextView_);
    // A tap on the empty form takes focus from both text inputs.
    BXAccountViews::onTap(mainView_, this, [this]() { endEditing(); });

    // textChanged also fires on setText, so the nickname limit also applies to text filled from
    // the account or a sent save.
    connect(nickNameTextField_, &QLineEdit::textChanged, this, [this]() { textFieldDidChange(); });
    // textEdited fires only for user typing, not for setText. So filling from the account never
    // marks the nickname as touched.
    connect(nickNameTextField_, &QLineEdit::textEdited, this, [this]() {
        m_nickTouched = true;
        showUnknownFields();
    });
    connect(descriptionTextView_, &QPlainTextEdit::textChanged, this, [this]() {
        // QPlainTextEdit has no user-only signal, so fills run with m_filling true and do not
        // count. The |= keeps the flag true once the user has typed.
        m_descriptionTouched |= !m_filling;
        showUnknownFields();
    });
    // Whatever changes the form (the user, or the service's word on a field the user left) changes
    // what ✓ would send.
    connect(nickNameTextField_, &QLineEdit::textChanged, this, [this]() {
        if (m_held)
            m_held->update();
    });
    connect(descriptionTextView_, &QPlainTextEdit::textChanged, this, [this]() {
        if (m_held)
            m_held->update();
    });
    // The form is filled once from the stored account before the observer below starts.
    configCurrentView();
    // The service's word on the account, when it comes, fills what the user has not changed.
    BXChanges::observe(this, {BXChangeKind::User, BXChangeKind::Account}, [this](const BXChange &c) {
        // Replayed changes are skipped, since the form was already filled just above.
        if (!c.isReplay())
            configCurrentView();
    });
    // An account write whose outcome is unknown: the form is not to offer what the service may no
    // longer hold, so the service is asked now, and again while the form shows and it gives no word.
    m_askWhileUnsettled = new BXAskWhileUnknown(this, [] { return BXCDataHelper::accountUnsettled(); }, [this] {
        // The service is asked only while the form is visible, but the waiting marks are refreshed
        // in either case.
        if (isVisible())
            BXAccountSession::settleWithService({});
        showUnknownFields();
    });
    BXAccountSession::asksWhileShown(this, [this] { return isVisible(); });
    NotificationCenter::defaultCenter().addObserver(this, BXCDataHelper::kAskAccountNotice,
                                                    [this](const QVariant &, const QVariantMap &) {
                                                        // On each ask notice, the waiting marks are redrawn
                                                        // and the asker re-checks whether the account is
                                                        // still unsettled.
                                                        showUnknownFields();
                                                        m_askWhileUnsettled->update();
                                                    });
    // The service is asked once right away, without waiting for the asker's first round.
    if (BXCDataHelper::accountUnsettled())
        BXAccountSession::settleWithService({});
    m_askWhileUnsettled->update();

    // A save whose outcome is unknown: opened again, the form shows what was sent, says so and does
    // not send it again.
    const QList<QVariantMap> sent = BXHeldWrites::unknownSent(QStringLiteral("my.edit"));
    // Only the first unknown my.edit save is restored into the form.
    if (!sent.isEmpty())
        fillFromSent(sent.first());
    QPointer<BXEditInformationViewController> self(this);
    // The write builder gives nothing until the action and widgets exist, because editParams reads
    // the text widgets. Otherwise it packs rel, current fields, href and action params. The second
    // callback redraws ✓ for the held state.
    m_held = new BXHeldSend(
        this,
        [self]() -> std::optional<BXHeldSend::Write> {
            const BXActionPtr action = self ? self->m_action() : nullptr;
            if (!action || !self->nickNameTextField_)
                return std::nullopt;
            return BXHeldSend::Write{action->rel(), self->editParams(), action->href(), action->params()};
        },
        [self](bool held) {
            if (self)
                self->drawSave(held);
        });
    // The service said what it holds while the form still holds what was sent: taken, the editor
    // closes as after its answer; not, ✓ is on again with what the user wrote.
    m_held->setSettled([self] {
        // The editor closes only if the stored account now matches the fields as they stand.
        if (self && self->holdsSent(self->editParams()))
            BXcloseSelf(self);
    });
    // This first update sets ✓ from the start, including for a save restored from a lost send.
    m_held->update();
}

QList<QWidget *> BXEditInformationViewController::formViews() const
{
    return {_mainScrollView.data()};
}

void BXEditInformationViewController::drawSave(bool held)
{
    // The save button is found by object name under view(). If it is not found, only the check
    // image changes.
    if (auto *save = view()->findChild<UIButton *>(QStringLiteral("saveBtn")))
        save->setEnabled(!held);
    if (m_saveImage)
        m_saveImage->setImage(UIImage::named(held ? QStringLiteral("huiduihao") : QStringLiteral("导航确认")));
}

void BXEditInformationViewController::fillFromSent(const QVariantMap &sent)
{
    // m_filling stays true until this function returns, then goes back to its earlier value.
    const QScopedValueRollback filling(m_filling, true);
    nickNameTextField_->setText(sent.value(QStringLiteral("nickname")).toString());
    descriptionTextView_->setPlainText(sent.value(QStringLiteral("description")).toString());
    const int sex = sent.value(QStringLiteral("sex")).toInt();
    // Sex 1 selects male and 0 female; any other value sets 2 with neither selected. A missing key
    // reads as 0 through toInt.
    if (sex == 1)
        onClickMale();
    else if (sex == 0)
        onClickFemale();
    else {
        _sex = 2;
        maleBtn_->setSelected(false);
        femaleBtn_->setSelected(false);
    }
    bool ok = false;
    // head_img arrives as text. For example "0" parses to 0 and is ignored. _file_id is set only
    // for a positive id that differs from the stored account's file id, which means a new picture.
    const qint64 head = sent.value(QStringLiteral("head_img")).toString().toLongLong(&ok);
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    if (ok && head > 0 && !(account && account->file_id() && *account->file_id() == head))
        _file_id = head;
    // What was sent is the user's: it no longer follows the stored account.
    m_nickTouched = m_sexTouched = m_descriptionTouched = m_headSent = true;
    // The touched flags are now all true, so no field of the restored save is marked as waiting.
    showUnknownFields();
}

BXParamDic BXEditInformationViewController::editParams() const
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // head_img is the new upload's id as a number if there is one, else the stored id as text,
    // else "0". For example, _file_id 42 sends 42, while no upload with stored id 7 sends "7".
    QVariant headImg = QStringLiteral("0");
    if (_file_id)
        headImg = *_file_id;
    else if (account && account->file_id())
        headImg = QString::number(*account->file_id());
    BXParamDic params;
    params.insert(QStringLiteral("head_img"), headImg);
    params.insert(QStringLiteral("nickname"), nickNameTextField_->text());
    // _sex holds 1 for male, 0 for female or 2 for unset.
    params.insert(QStringLiteral("sex"), _sex);
    params.insert(QStringLiteral("description"), descriptionTextView_->toPlainText());
    return params;
}

void BXEditInformationViewController::showUnknownFields()
{
    // A field waits only while the account is unsettled and the user has not made it theirs. Both
    // sex buttons share m_sexTouched, and the avatar stops waiting once a new id or a sent save
    // exists.
    const bool unknown = BXCDataHelper::accountUnsettled();
    BXChanges::showWaiting(nickNameTextField_, unknown && !m_nickTouched);
    BXChanges::showWaiting(maleBtn_, unknown && !m_sexTouched);
    BXChanges::showWaiting(femaleBtn_, unknown && !m_sexTouched);
    BXChanges::showWaiting(descriptionTextView_, unknown && !m_descriptionTouched);
    BXChanges::showWaiting(headerImg_, unknown && !_file_id && !m_headSent);
}

QStringList BXEditInformationViewController::untouchedValues() const
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Touched fields give an empty string and untouched ones their shown value. onClickDone
    // compares these lists from before and after settling to see whether the service changed
    // something the user saw.
    return {m_nickTouched || !nickNameTextField_ ? QString() : nickNameTextField_->text(),
            m_sexTouched ? QString() : QString::number(_sex),
            m_descriptionTouched || !descriptionTextView_ ? QString() : descriptionTextView_->toPlainText(),
            _file_id || !account || !account->file_id() ? QString() : QString::number(*account->file_id())};
}

void BXEditInformationViewController::configCurrentView()
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    ATAccountPtr account = store->account();
    // With no active account nothing is filled, and the form keeps what it shows.
    if (!account || !account->active())
        return;
    BXUserDataPtr data = store->AccountTransformationBxuser(account);
    BXUserPtr user = data ? data->user() : nullptr;
    if (!user || !nickNameTextField_)
        return;
    // Filled from the stored account, again whenever it changes, but for what the user changed here.
    const QScopedValueRollback filling(m_filling, true);
    const QString src = user->img_info() ? user->img_info()->src() : QString();
    // A new upload's preview is never replaced by the stored avatar. An empty src falls back to
    // the placeholder icon.
    if (!_file_id)
        UIImageCache::shared().setImage(headerImg_, src, UIImage::named(QStringLiteral("icon_touxiang")));
    // The comparison avoids a needless setText, which would fire textChanged and with it the cut
    // and the held-send update.
    if (!m_nickTouched && nickNameTextField_->text() != user->nickname())
        nickNameTextField_->setText(user->nickname());
    const BXValue sex = user->sex();
    if (!m_sexTouched) {
        // A null sex or any value other than 1 or 0 clears both buttons and stores 2.
        if (!sex.isNull() && sex.longLongValue() == 1)
            onClickMale();
        else if (!sex.isNull() && sex.longLongValue() == 0)
            onClickFemale();
        else {
            _sex = 2;
            maleBtn_->setSelected(false);
            femaleBtn_->setSelected(false);
        }
    }
    // setPlainText fires textChanged, but m_filling keeps it from counting as the user's edit.
    if (!m_descriptionTouched && descriptionTextView_->toPlainText() != user->base_description())
        descriptionTextView_->setPlainText(user->base_description());
    showUnknownFields();
}

void BXEditInformationViewController::endEditing()
{
    UIKeyboardWatcher::resignFirstResponder(nickNameTextField_);
    UIKeyboardWatcher::resignFirstResponder(descriptionTextView_);
}

void BXEditInformationViewController::onClickMale()
{
    maleBtn_->setSelected(true);
    femaleBtn_->setSelected(false);
    _sex = 1;
    // The guard is needed because configCurrentView runs during viewHasBeenLoad before m_held is
    // created.
    if (m_held)
        m_held->update();
}

void BXEditInformationViewController::onClickFemale()
{
    maleBtn_->setSelected(false);
    femaleBtn_->setSelected(true);
    _sex = 0;
    if (m_held)
        m_held->update();
}

void BXEditInformationViewController::textFieldDidChange()
{
    const QString t = nickNameTextField_->text();
    // Text of 20 characters is cut to 14. The setText fires textChanged again, and the second pass
    // finds 14 or fewer and stops. size() counts UTF-16 units.
    if (t.size() > kNicknameLimit)
        nickNameTextField_->setText(UIText::cut(t, kNicknameLimit));
}

void BXEditInformationViewController::onClickHeaderImg()
{
    auto *sheet = new UIActionSheet(QString(), this, QStringLiteral("取消"), QString(),
                                    {QStringLiteral("拍照"), QStringLiteral("从手机相册选择")});
    sheet->showInView(view());
}

void BXEditInformationViewController::actionSheetClickedButtonAtIndex(UIActionSheet *, int index)
{
    // Index 0 takes a photo and 1 opens the album; any other index does nothing.
    if (index == 0)
        takeByCamera();
    else if (index == 1)
        takeByPhotoLibrary();
}

// The two wrappers differ only in the last flag: true here, false for the album.
void BXEditInformationViewController::takeByCamera() { BXPictureSource::take(this, this, true); }

void BXEditInformationViewController::takeByPhotoLibrary() { BXPictureSource::take(this, this, false); }

void BXEditInformationViewController::imagePickerControllerDidCancel(UIImagePickerController *)
{
    BXdismissView();
}

QImage BXEditInformationViewController::imageWithImage(const QImage &image, const QSize &size)
{
    // A null image or an empty size gives a null image.
    if (image.isNull() || size.isEmpty())
        return {};
    // The aspect ratio is not kept here. headImageFromPicked passes a third of each side, so
    // proportions hold up to rounding.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage BXEditInformationViewController::headImageFromPicked(const QImage &picked)
{
    if (picked.isNull())
        return {};
    // JPEG has no alpha: transparent parts would turn black, so they go on white first.
    QImage flat(picked.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, picked.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // For example 1200x900 becomes 400x300; qMax keeps a 2x2 image at 1x1 instead of 0x0.
    const QSize third(qMax(1, picked.width() / 3), qMax(1, picked.height() / 3));
    return imageWithImage(flat, third);
}

void BXEditInformationViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController *,
                                                                                        const QVariantMap &info)
{
    // The edited image is preferred, with the original as fallback.
    QImage picked = info.value(QString::fromLatin1(UIImagePickerController::kEditedImage)).value<QImage>();
    if (picked.isNull())
        picked = info.value(QString::fromLatin1(UIImagePickerController::kOriginalImage)).value<QImage>();
    // The path is cleared first, so a failed write leaves no earlier path for upload or
    // deleteFile.
    _uploadImageIDDictionary = BXParamDic();
    const QImage small = headImageFromPicked(picked);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // JPEG quality 0 is the lowest on Qt's 0–100 scale, which gives the smallest file.
        small.save(&buffer, "JPEG", 0);
    }
    // The preview is decoded back from the JPEG bytes, so it shows the image that is uploaded.
    m_pickedImage = QImage::fromData(jpeg, "JPEG");
    // The file carries the name and type of what it holds.
    const BXAccountForm::ImageKind kind = BXAccountForm::imageKindOfBytes(jpeg);
    // The extension comes from the bytes, with jpg as fallback, for example
    // documents/[headimage].jpg.
    const QString path = QDir(AppPaths::documents()).filePath(kUploadBase + QLatin1Char('.') +
                                                              (kind.extension.isEmpty() ? QStringLiteral("jpg") : kind.extension));
    QPointer<BXEditInformationViewController> self(this);
    // A null pick produces no JPEG bytes. With no bytes or a failed write, the picker is dismissed
    // and nothing is uploaded.
    if (jpeg.isEmpty() || !AppPaths::writePrivateFile(path, jpeg)) {
        BXLog(QStringLiteral("head image could not be written"));
        BXdismissView();
        return;
    }
    _uploadImageIDDictionary.insert(QStringLiteral("headimage"), path);
    // The upload starts only after the picker is gone and only if the editor still exists.
    dismissViewController(true, [self]() {
        if (self)
            self->upload();
    });
}

void BXEditInformationViewController::upload()
{
    showLoadingClearcolorWithTitle(QStringLiteral("上传中..."), QString());
    QPointer<BXEditInformationViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiMainuploadimg(
        launchAction(QStringLiteral("main.upload_img")), BXParamDic(), _uploadImageIDDictionary,
        [self](int apiStatus, const QString &info, const BXData &data) {
            if (!self)
                return;
            // The temporary file is deleted on every outcome, since its bytes have already been
            // sent.
            self->deleteFile();
            self->removLoadingMessage();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
            if (apiStatus != 1)
                return;
            const QJsonObject img = data.json().toObject();
            const QJsonValue fileId = img.value(QStringLiteral("file_id"));
            // A numeric id or a non-empty string id is accepted, for example "123" becomes 123.
            // Otherwise _file_id keeps its earlier value.
            if (fileId.isDouble() || (fileId.isString() && !fileId.toString().isEmpty()))
                self->_file_id = fileId.isDouble() ? qint64(fileId.toDouble()) : fileId.toString().toLongLong();
            // The account's address changes once the profile is saved.
            self->_uploadedSrc = img.value(QStringLiteral("src")).toString();
            // The preview changes only on status 1, so a failed upload keeps the earlier avatar.
            self->headerImg_->setImage(QPixmap::fromImage(self->m_pickedImage));
        },
        [self](int, const QString &info) {
            if (!self)
                return;
            // The two failure callbacks do the same work: they drop the overlay, delete the file
            // and show any message.
            self->removLoadingMessage();
            self->deleteFile();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self](const QString &text) {
            if (!self)
                return;
            self->removLoadingMessage();
            self->deleteFile();
            if (!text.isEmpty())
                self->showProgressHUDString(text);
        });
}

void BXEditInformationViewController::deleteFile()
{
    const QString path = uploadFilePath();
    // This branch only logs; a missing file is not an error here.
    if (!path.isEmpty() && QFile::exists(path)) {
        BXLog(QStringLiteral(" have"));
        BXLog(QFile::remove(path) ? QStringLiteral("dele success") : QStringLiteral("dele fail"));
    } else {
        BXLog(QStringLiteral("no  have"));
    }
}

bool BXEditInformationViewController::checkText()
{
    // Only the nickname and sex are checked; the description and avatar pass as they are.
    return passesCheck(BXAccountForm::profileCheck(nickNameTextField_->text(), _sex));
}

void BXEditInformationViewController::onClickDone()
{
    // m_held is updated before the checks so the held state is current. A true result stops the
    // press, like an entry that fails its check.
    if ((m_held && m_held->update()) || !checkText())
        return;
    // Opened before the account read had answered: the form asks it for its action first.
    if (!m_action()) {
        BXAccountSession::askSettingAction(this, QStringLiteral("my.edit"), QStringLiteral("修改中..."), [this] { onClickDone(); });
        return;
    }
    // The form sends every field: while an account write's outcome is unknown, the fields the user did
    // not change are the service's only once it has said what it holds (what a lost save sent is the
    // user's own).
    if (BXCDataHelper::accountUnsettled() && !(m_nickTouched && m_sexTouched && m_descriptionTouched && (_file_id || m_headSent))) {
        showLoadingClearcolorWithTitle(QStringLiteral("修改中..."), QString());
        QPointer<BXEditInformationViewController> self(this);
        // What the user saw as ✓ was pressed: a field the service's word changes is shown, not sent.
        BXAccountSession::settleWithService([self, seen = untouchedValues()](bool settled) {
            // The fields' values are captured as they looked when ✓ was pressed, before the
            // service answers.
            if (!self)
                return;
            self->removLoadingMessage();
            if (!settled) {
                self->showProgressHUDString(QStringLiteral("网络异常"));
                return;
            }
            self->configCurrentView();
            // The press repeats only if settling changed no untouched value. Otherwise the user
            // sees the new values and must press ✓ again.
            if (self->untouchedValues() == seen)
                self->onClickDone();
        });
        return;
    }
    const BXParamDic params = editParams();
    showLoadingClearcolorWithTitle(QStringLiteral("修改中..."), QString());
    QPointer<BXEditInformationViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiMyEdit(
        m_action(), params, BXParamDic(),
        BXAccountReply::keptAfterLoading(
            this,
            // The service keeps the new profile even when the editor is left while it saves.
            [uploadedSrc = _uploadedSrc, fileId = _file_id](int apiStatus, const BXData &data) {
                // Everything is captured by value, so this callback works after the editor is
                // gone.
                const BXUserPtr user = data.as<BXUser>();
                // A record that names no account would sign the user out: keep the stored one.
                if (apiStatus != 1 || !user || user->base_id().longLongValue() < 1)
                    return;
                // The copy is saved only for a reply with status 1 and a user whose id is 1 or
                // more.
                BXCDataHelper *store = BXCDataHelper::sharedInstance();
                store->saveCopyAccountInfo(user->toDictionary());
                ATAccountPtr account = store->account();
                // If the reply's user has no image src but an image was uploaded, the stored
                // account takes the uploaded src and file id.
                if (account && !uploadedSrc.isEmpty() && (!user->img_info() || user->img_info()->src().isEmpty())) {
                    account->setHead_url(uploadedSrc);
                    if (fileId)
                        account->setFile_id(*fileId);
                    account->save();
                }
            },
            [self](int apiStatus, const BXData &data) {
                const BXUserPtr user = data.as<BXUser>();
                // The editor leaves only on the same success test that the saving callback uses.
                if (apiStatus == 1 && user && user->base_id().longLongValue() >= 1)
                    self->BXleftNavButtonClicked();
            }),
        sysFailureMessage(),
        // No answer: what was sent is the user's (it no longer follows the stored account), and the
        // form says so with ✓ off while it holds it.
        BXAccountReply::failedOrUnknown(this, [self, params] {
            if (!self)
                return;
            // If update returns false, nothing is held and the flags stay as they were.
            if (!self->m_held->update())
                return;
            // If the user edited anything after pressing ✓, the fields differ from what was sent
            // and the flags are left alone.
            if (const BXParamDic now = self->editParams(); now == params)
                self->m_nickTouched = self->m_sexTouched = self->m_descriptionTouched = self->m_headSent = true;
            self->showUnknownFields();
        }));
}

bool BXEditInformationViewController::holdsSent(const BXParamDic &sent) const
{
    BXCDataHelper *store = BXCDataHelper::sharedInstance();
    const ATAccountPtr account = store->account();
    // Without an active account and its user, nothing counts as held.
    const BXUserDataPtr data = account && account->active() ? store->AccountTransformationBxuser(account) : nullptr;
    const BXUserPtr user = data ? data->user() : nullptr;
    if (!user)
        return false;
    const BXValue sex = user->sex();
    // Nickname, description and sex are compared, with a null stored sex counting as 2; head_img
    // is not compared.
    return user->nickname() == sent.value(QStringLiteral("nickname")).toString()
           && user->base_description() == sent.value(QStringLiteral("description")).toString()
           && (sex.isNull() ? 2 : sex.longLongValue()) == sent.value(QStringLiteral("sex")).toLongLong();
}
