#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <optional>

class UILabel;
class UITextField;
class UIView;
class UIButton;

// The create-magazine screen ("创建荟页"): creates a magazine with magazine.add and goes back by
// itself. Opened from the publish form with add_magazine_Sucess set, it leaves the new magazine
// in the application delegate's addmagazineModel for that form.
class BXCreateHuiYeViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXCreateHuiYeViewController(QObject *parent = nullptr);
    ~BXCreateHuiYeViewController() override;

    bool add_magazine_Sucess() const { return m_addMagazineSucess; }
    void setAdd_magazine_Sucess(bool on) { m_addMagazineSucess = on; }

    UITextField *Textfield_title_() const { return m_title; }
    UILabel *createlabel() const { return m_createlabel; }
    UIButton *createButton() const { return m_createButton; }
    bool isCreating() const { return m_creating; }
    // The create the form would send has an outcome nobody knows yet (sent from this form or an
    // earlier one), until the user's magazines say whether it was made.
    bool createUnknown() const;
    QList<QWidget *> formViews() const override;

    Q_INVOKABLE void onClickDone();
    void PostCreateMaganine();
    void textFieldDidChange();

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    void initUI();
    void endEditing();
    // What 创建 would send now (none without a title or the action).
    std::optional<BXHeldSend::Write> createWrite() const;
    void drawCreate();

    bool m_addMagazineSucess = false;
    bool m_creating = false;
    QPointer<UIView> mainview_;
    QPointer<UIView> headerview_;
    QPointer<UITextField> m_title;
    QPointer<UILabel> title_info_label_;
    QPointer<UILabel> des_label_;
    QPointer<UIView> line_label_;
    QPointer<UILabel> m_createlabel;
    QPointer<UIButton> m_createButton;
    BXHeldSend *m_held = nullptr;
};
