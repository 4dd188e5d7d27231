#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Views/PublicController/BXScreenOutcome.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Core/EditMagazine/Controller/BXFormBarItem.h"
#include "Source/Shared/QVPublishForm.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/BXChangeNotice.h"

namespace {
const QColor kIdle(74, 74, 74);
const QColor kReady(255, 70, 70);
const QColor kGrey168(168, 168, 168);
}

BXCreateHuiYeViewController::BXCreateHuiYeViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // The create whose answer never came is settled by a read of the user's magazines, on any screen.
    BXUnknownWrites::observe(this, [this](const BXChange &record, bool known) {
        if (known && m_unknownCreate && record.info.value(QStringLiteral("created")).toBool()
            && !BXUnknownWrites::outcomeUnknown(QStringLiteral("magazine.add"), m_unknownCreate->params,
                                                m_unknownCreate->href, m_unknownCreate->idKey))
            createSettled(record.info.value(QStringLiteral("made")).toBool());
    });
}

BXCreateHuiYeViewController::~BXCreateHuiYeViewController() = default;

void BXCreateHuiYeViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    initUI();
}

void BXCreateHuiYeViewController::initUI()
{
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("创建荟页"));
    setNarLineLabelColor(QColor(156, 156, 156));
    const BXFormBarItem create = BXFormBarItem::make(QStringLiteral("创建"), QStringLiteral("createlabel"),
                                                     QStringLiteral("createButton"), Qt::AlignHCenter,
                                                     [this] { onClickDone(); });
    m_createlabel = create.label;
    m_createButton = create.button;
    setNaviBarRightBtn(create.view, nullptr);
    QWidget *back = BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), this, "BXleftNavButtonClicked");
    back->setObjectName(QStringLiteral("backItem"));
    setNaviBarLeftBtn(back, nullptr);
    auto *main = new UIView(view());
    main->setObjectName(QStringLiteral("mainview_"));
    main->setBackgroundColor(Qt::transparent);
    mainview_ = main;
    UI::addSubview(view(), main);
}

void BXCreateHuiYeViewController::viewHasBeenLoad()
{
    BXCustomViewController::viewHasBeenLoad();
    const double W = UI::screenWidth();
    const double top = BXUtilityFunc::statusBarHeight() + 44;
    UI::setFrame(mainview_, QRectF(0, top, W, UI::screenHeight() - top));
    const double mw = W;

    auto *header = new UIView(QRectF(0, 0, W, 130), mainview_);
    header->setObjectName(QStringLiteral("headerview_"));
    header->setBackgroundColor(Qt::transparent);
    headerview_ = header;

    auto *field = new UITextField(header);
    field->setObjectName(QStringLiteral("Textfield_title_"));
    UI::setFrame(field, QRectF(10, 24, mw - 20, 40));
    field->setFont(UIFont::systemFont(16));
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    connect(field, &QLineEdit::textChanged, this, [this]() { textFieldDidChange(); });
    connect(field, &QLineEdit::returnPressed, this, [this]() { endEditing(); });
    field->show();
    m_title = field;

    auto *hint = new UILabel(QRectF(10, 24, mw - 20, 40), header);
    hint->setObjectName(QStringLiteral("title_info_label_"));
    hint->setText(QStringLiteral("请输入荟页标题"));
    hint->setTextColor(QColor(99, 99, 99));
    hint->setFont(UIFont::systemFont(16));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_info_label_ = hint;

    auto *line = new UIView(QRectF(10, 64, mw - 20, 1), header);
    line->setObjectName(QStringLiteral("line_label_"));
    line->setBackgroundColor(kGrey168);
    line_label_ = line;

    auto *des = new UILabel(QRectF(10, 74, mw - 20, 44), header);
    des->setObjectName(QStringLiteral("des_label_"));
    des->setText(QStringLiteral("给荟页起个名字，把喜欢的文章收进来"));
    des->setTextColor(kGrey168);
    des->setFont(UIFont::systemFont(16));
    des->setNumberOfLines(0);
    des->setWordWrap(true);
    des_label_ = des;

    // A tap beside the input puts the keyboard away.
    QPointer<BXCreateHuiYeViewController> self(this);
    new UITapGestureRecognizer(mainview_, [self](UITapGestureRecognizer *) {
        if (self)
            self->endEditing();
    });
    textFieldDidChange();
}

void BXCreateHuiYeViewController::textFieldDidChange()
{
    const bool any = m_title && !m_title->text().isEmpty();
    if (title_info_label_)
        title_info_label_->setVisible(!any);
    if (m_createlabel)
        m_createlabel->setTextColor(any ? kReady : kIdle);
}

void BXCreateHuiYeViewController::endEditing()
{
    if (m_title)
        m_title->clearFocus();
}

void BXCreateHuiYeViewController::onClickDone()
{
    endEditing();
    if (m_creating)
        return;
    if (!m_title || m_title->text().isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入荟页标题"));
        return;
    }
    PostCreateMaganine();
}

void BXCreateHuiYeViewController::PostCreateMaganine()
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    const BXActionPtr action =
        BXApiHelper::actionWithRel(QStringLiteral("magazine.add"), lunch ? lunch->actions() : QList<BXActionPtr>());
    // Without the action nothing is sent, and no spinner waits for an answer that cannot come.
    if (!action)
        return;
    BXParamDic params;
    params.insert(QStringLiteral("title"), m_title ? m_title->text() : QString());
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("荟页创建中..."));
    // The spinner covers the form, never the bar: the user can still go back.
    bringNaviBarToTopmost();
    m_creating = true;
    if (m_createButton)
        m_createButton->setEnabled(false);
    QPointer<BXCreateHuiYeViewController> self(this);
    auto finished = [self]() {
        if (!self)
            return false;
        self->removLoadingMessage();
        return true;
    };
    auto again = [self]() {
        self->m_creating = false;
        if (self->m_createButton)
            self->m_createButton->setEnabled(true);
    };
    // Whether the asker wants the magazine back is fixed now: a magazine created after the
    // user went back still reaches the screen that asked for it.
    const bool handBack = m_addMagazineSucess;
    BXApiHelper::defaultBXApiHelper()->apiAddMagazine(
        action, params, {},
        [self, finished, again, handBack](int apiStatus, const QString &info, const BXData &data) {
            if (apiStatus == 1 && handBack) {
                if (BXMagazineModelPtr magazine = data.as<BXMagazineModel>())
                    AppDelegate::shared()->setAddmagazineModel(magazine);
            }
            if (!finished())
                return;
            if (apiStatus != 1) {
                again();
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
                return;
            }
            if (handBack)
                self->m_addMagazineSucess = false;
            self->showSynProgressHUDString(info.isEmpty() ? QStringLiteral("创建成功") : info, 2.0, [self]() {
                if (self)
                    BXcloseSelf(self);
            });
        },
        [self, finished, again](int, const QString &info) {
            if (!finished())
                return;
            again();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
        },
        [self, finished, again, params, href = action->href(), idKey = action->params()](const QString &text) {
            if (!finished())
                return;
            // Sent and no answer came: the magazine may have been made. ✓ is not offered again, where
            // it would make a second one, until the user's magazines say.
            if (BXUnknownWrites::outcomeUnknown(QStringLiteral("magazine.add"), params, href, idKey)) {
                self->waitForUnknownCreate(params, href, idKey);
                return;
            }
            again();
            if (!text.isEmpty())
                self->showProgressHUDString(text);
        });
}

void BXCreateHuiYeViewController::waitForUnknownCreate(const BXParamDic &params, const QString &href,
                                                       const QString &idKey)
{
    m_unknownCreate = SentCreate{params, href, idKey};
    if (!m_unknownHud)
        m_unknownHud = QVPublishForm::showUnknownOutcome(view());
}

void BXCreateHuiYeViewController::createSettled(bool made)
{
    m_unknownCreate.reset();
    if (m_unknownHud) {
        m_unknownHud->hide(false);
        m_unknownHud = nullptr;
    }
    // Made: as after its answer, it is not offered again; not made: it may be sent now.
    if (made)
        return;
    m_creating = false;
    if (m_createButton)
        m_createButton->setEnabled(true);
}
