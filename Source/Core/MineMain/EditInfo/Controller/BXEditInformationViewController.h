#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "Platform/UI/Input/UIImagePickerController.h"
#include "Platform/UI/UIAlertView.h"
#include "Source/Core/LoginAndRegister/Controller/BXAccountScreenBase.h"

#include <QImage>
#include <QPointer>
#include <optional>

class BXAskWhileUnknown;
class BXHeldSend;
class QLineEdit;
class QPlainTextEdit;
class UIButton;
class UIImageView;
class UIKeyboardWatcher;
class UIScrollView;

// Profile editing: head image (uploaded at once), nickname, sex and description,
// saved with the screen's action (my.edit).
class BXEditInformationViewController : public BXCustomViewController,
                                        public UIActionSheetDelegate,
                                        public UIImagePickerControllerDelegate
{
    Q_OBJECT
public:
    explicit BXEditInformationViewController(QObject *parent = nullptr);
    ~BXEditInformationViewController() override;

    QWidget *navBarRightView();
    void configCurrentView();
    Q_INVOKABLE void onClickMale();
    Q_INVOKABLE void onClickFemale();
    Q_INVOKABLE void onClickHeaderImg();
    void actionSheetClickedButtonAtIndex(UIActionSheet *sheet, int index) override;
    void takeByCamera();
    void takeByPhotoLibrary();
    void imagePickerControllerDidCancel(UIImagePickerController *picker) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController *picker,
                                                            const QVariantMap &info) override;
    // The picked picture as the head image is sent: any format (1-bit, palette, grey,
    // with alpha) becomes opaque RGB, transparent parts white, a third of its size.
    static QImage headImageFromPicked(const QImage &picked);
    static QImage imageWithImage(const QImage &image, const QSize &size);
    void deleteFile();
    bool checkText();
    Q_INVOKABLE void onClickDone();
    void textFieldDidChange();

    int sex() const { return _sex; }
    std::optional<qint64> uploadedFileId() const { return _file_id; }
    // Where the picked image waits for its upload (inside Documents).
    QString uploadFilePath() const;
    UIScrollView *mainScrollView() const { return _mainScrollView; }
    void endEditing();
    QList<QWidget *> formViews() const override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void upload();

    QPointer<UIScrollView> _mainScrollView;
    QPointer<UIView> mainView_;
    QPointer<UIImageView> headerImg_;
    QPointer<UIButton> headerBtn_;
    QPointer<QLineEdit> nickNameTextField_;
    QPointer<UIButton> maleBtn_;
    QPointer<UIButton> femaleBtn_;
    QPointer<QPlainTextEdit> descriptionTextView_;
    BXParamDic _uploadImageIDDictionary;
    std::optional<qint64> _file_id;
    QString _uploadedSrc;
    QImage m_pickedImage;
    int _sex = 2;
    // What the user changed on this screen; the rest follows the stored account (the service's word
    // on it may come while the form is open).
    bool m_nickTouched = false;
    bool m_sexTouched = false;
    bool m_descriptionTouched = false;
    // The head image a save whose outcome is unknown sent (the one on file): the user's too.
    bool m_headSent = false;
    bool m_filling = false;
    UIKeyboardWatcher *m_keyboard = nullptr;
    // While an account write's outcome is unknown, the fields the user did not change wait for the
    // service's word (drawn waiting), and the service is asked again while the form shows.
    void showUnknownFields();
    // What the form would send of the fields the user did not change.
    QStringList untouchedValues() const;
    BXAskWhileUnknown *m_askWhileUnsettled = nullptr;
    // What ✓ would send now.
    BXParamDic editParams() const;
    // The form as a save whose outcome is unknown sent it: every field is then the user's own.
    void fillFromSent(const QVariantMap &sent);
    // A save whose outcome is unknown (from this editor or an earlier one) with what the form holds:
    // said, and ✓ off, until the service's account read says; then the editor closes when the
    // account holds what was sent, else ✓ is on again. Another value is another save, and goes.
    BXHeldSend *m_held = nullptr;
    QPointer<UIImageView> m_saveImage;
    void drawSave(bool held);
    bool holdsSent(const BXParamDic &sent) const;
};
