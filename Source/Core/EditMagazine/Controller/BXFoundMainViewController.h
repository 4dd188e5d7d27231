#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Platform/UI/Input/UIImagePickerController.h"
#include "Platform/UI/UIAlertView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIControls.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class UIButton;
class UIImageView;
class BXAskWhileUnknown;
class UILabel;
class UIScrollView;
class UIView;

// The magazine editor ("编辑荟页"), opened with magazine.edit_config as m_action and the magazine's id:
// title, description and background picture, saved with magazine.edit.
class BXFoundMainViewController : public BXCustomViewController,
                                  public UIActionSheetDelegate,
                                  public UIImagePickerControllerDelegate
{
    Q_OBJECT
public:
    explicit BXFoundMainViewController(QObject *parent = nullptr);
    ~BXFoundMainViewController() override;
    QString magazineid() const { return m_magazineid; }
    void setMagazineid(const QString &id) { m_magazineid = id; }

    BXMagazineCreatePtr bxMagazineCreate() const { return m_create; }
    BXPicturePtr select_Magazine_bg() const { return m_bg; }
    UITextField *titleTextField_() const { return m_titleField; }
    UITextView *descriptionTextView_() const { return m_descView; }
    UILabel *editlabel() const { return m_editLabel; }
    UIView *headerView_() const { return m_headerView; }
    QList<QWidget *> formViews() const override;
    // The path of the picture file of the upload under way (empty when none).
    QString uploadFilePath() const { return m_uploadPath; }

    void loadMagazineCreateData();
    void configCurrentViewWith(const BXMagazineCreatePtr &record);
    void LoadingDefaultImage();
    Q_INVOKABLE void OnclickUpdateBgImage(QObject *sender = nullptr);
    void takeByCamera();
    void takeByPhotoLibrary();
    Q_INVOKABLE void onClickDone();
    void PostCreateMaganine();
    Q_INVOKABLE void backbtn(QObject *sender = nullptr);

    void actionSheetClickedButtonAtIndex(UIActionSheet *sheet, int index) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController *picker,
                                                            const QVariantMap &info) override;
    void imagePickerControllerDidCancel(UIImagePickerController *picker) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    // The magazine the editor data gave: a save whose answer never came makes the editor ask for it again.
    BXModelList headerRecords() const override;
    void readsChanged() override;

private:
    void initUI();
    void loadFailed(const QString &text);
    void upload(const QString &path);
    void deleteFile(const QString &path);
    // The form was changed (保存's colour while a tap sends).
    void setSaveColor(bool changed);
    void drawSave();
    bool serviceHoldsTheForm() const;

    QString m_magazineid;
    BXMagazineCreatePtr m_create;
    BXPicturePtr m_bg;
    QString m_uploadPath;
    int m_uploads = 0;
    bool m_saving = false;
    bool m_changed = false;
    // After a save whose answer never came, the editor data asked again has answered: what the
    // service holds is known, and going back loses nothing when the form shows just that.
    bool m_settled = false;
    bool m_filling = false;
    QPointer<UIView> m_mainview;
    QPointer<UIScrollView> m_scroll;
    QPointer<UIView> m_headerView;
    QPointer<UIImageView> m_thumb;
    QPointer<UITextField> m_titleField;
    QPointer<UITextView> m_descView;
    QString m_givenDescription; // as the editor data gave it
    QString m_shownDescription; // as the text view gave it back right after
    QString descriptionAsLeft() const;
    QPointer<UILabel> m_editLabel;
    QPointer<UIButton> m_saveButton;
    // A save whose answer never came: 保存 is off under the note until the editor data asked again
    // says; the editor then closes when the service holds the form, else 保存 is on again.
    bool m_saveUnknown = false;
    BXAskWhileUnknown *m_askSave = nullptr;
    void saveSettled();
};
