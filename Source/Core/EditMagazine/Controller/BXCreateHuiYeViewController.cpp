#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Shared/QVInputBound.h"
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
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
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
    // A create whose answer never came is settled by a read of the user's magazines, on any screen:
    // made while the form still holds its title, the form goes as after its answer (sent again, it
    // would make a second one); not made, 创建 is offered again.
    BXUnknownWrites::observe(this, [this](const BXChange &record, bool known) {
        if (known && record.info.value(QStringLiteral("made")).toBool()
            && record.info.value(QStringLiteral("rel")).toString() == QLatin1String("magazine.add") && m_title
            && record.info.value(QStringLiteral("key")).toMap().value(QStringLiteral("title")).toString() == m_title->text().trimmed()
            && !m_creating) {
            m_creating = true;
            drawCreate();
            BXcloseSelf(this);
        }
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
    // A title as long as a create can be kept with.
    QVInputBound::bound(field);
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
    // A magazine whose create has an outcome nobody knows: the form opens again with the title sent,
    // says so and does not send it again; another title is another magazine, and goes.
    const QList<QVariantMap> sent = BXHeldWrites::unknownSent(QStringLiteral("magazine.add"));
    if (!sent.isEmpty())
        field->setText(sent.first().value(QStringLiteral("title")).toString());
    m_held = new BXHeldSend(
        this, [self] { return self ? self->createWrite() : std::nullopt; },
        [self](bool) {
            if (self)
                self->drawCreate();
        });
    m_held->setSendAgain([self] {
        if (self)
            self->onClickDone();
    });
    textFieldDidChange();
}

QList<QWidget *> BXCreateHuiYeViewController::formViews() const
{
    return {mainview_.data()};
}

std::optional<BXHeldSend::Write> BXCreateHuiYeViewController::createWrite() const
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    const BXActionPtr action =
        BXApiHelper::actionWithRel(QStringLiteral("magazine.add"), lunch ? lunch->actions() : QList<BXActionPtr>());
    if (!action || !m_title || m_title->text().isEmpty())
        return std::nullopt;
    BXParamDic params;
    params.insert(QStringLiteral("title"), m_title->text());
    return BXHeldSend::Write{action->rel(), params, action->href(), action->params()};
}

bool BXCreateHuiYeViewController::createUnknown() const
{
    return m_held && m_held->held();
}

void BXCreateHuiYeViewController::textFieldDidChange()
{
    const bool any = m_title && !m_title->text().isEmpty();
    if (title_info_label_)
        title_info_label_->setVisible(!any);
    if (m_held)
        m_held->update();
    drawCreate();
}

void BXCreateHuiYeViewController::drawCreate()
{
    // Drawn as offered only when a tap sends something: a title, no create on its way, and none of
    // that title whose outcome is unknown.
    const bool held = createUnknown();
    const bool any = m_title && !m_title->text().isEmpty();
    if (m_createButton)
        m_createButton->setEnabled(!m_creating && !held);
    if (m_createlabel)
        m_createlabel->setTextColor(any && !m_creating && !held ? kReady : kIdle);
}

void BXCreateHuiYeViewController::endEditing()
{
    if (m_title)
        m_title->clearFocus();
}

void BXCreateHuiYeViewController::onClickDone()
{
    endEditing();
    if (m_creating || (m_held && m_held->update()))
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
    drawCreate();
    QPointer<BXCreateHuiYeViewController> self(this);
    auto finished = [self]() {
        if (!self)
            return false;
        self->removLoadingMessage();
        return true;
    };
    auto again = [self]() {
        self->m_creating = false;
        self->drawCreate();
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
        [self, finished, again](const QString &text) {
            if (!finished())
                return;
            again();
            // Sent and no answer came: the magazine may have been made. 创建 is not offered again for
            // that title, where it would make a second one, until the user's magazines say.
            if (self->m_held->update())
                return;
            if (!text.isEmpty())
                self->showProgressHUDString(text);
        });
}
