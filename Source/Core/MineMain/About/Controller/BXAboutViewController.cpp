/*
 * Builds the About page in two stages. viewDidLoad lays out the title, logo, version and
 * contact-title labels and eight separator lines on MainView_, in coordinates for a 320-point-wide
 * screen. viewHasBeenLoad then creates the scroll view below the bar and moves MainView_ into it.
 * It stretches the content to the real screen width, moves the labels right by the width scale,
 * and redraws the logo from an SVG. It also adds one copyable XLabel per contact line, taking the
 * texts from contactLines by position. Copying a line shows a HUD through showCopySuccess.
 */
#include "Source/Core/MineMain/About/Controller/BXAboutViewController.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Views/Emoticon/XLabel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

BXAboutViewController::BXAboutViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

QStringList BXAboutViewController::contactLines()
{
    return {QStringLiteral("www.quiv.example"), QStringLiteral("@Quiv荟页"), QStringLiteral("荟页Quiv"),
            QStringLiteral("800012345"), QStringLiteral("300012345"), QStringLiteral("quiv_app")};
}

void BXAboutViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    BXAccountViews::setUpNaviBar(this, QStringLiteral("关于我们"));

    // The content as the interface file drew it for a 320-point-wide screen.
    MainView_ = new UIView(QRectF(0, 0, 320, 520));
    MainView_->setObjectName(QStringLiteral("MainView_"));
    title_label_ = BXAccountViews::label(MainView_, QStringLiteral("荟页 · 收集好文章"), QRectF(0, 140, 320, 24), 16);
    title_label_->setTextAlignment(Qt::AlignHCenter);
    logo_imageview_ = new UIImageView(UIImage::named(QStringLiteral("bexo_logo")), MainView_);
    logo_imageview_->setObjectName(QStringLiteral("logo_imageview_"));
    logo_imageview_->setFrame(QRectF(120, 30, 80, 80));
    version_title_label_ = BXAccountViews::label(MainView_, QStringLiteral("版本"), QRectF(20, 190, 60, 21));
    version_label_ = BXAccountViews::label(MainView_, QString(), QRectF(82, 190, 148, 21));
    version_label_->setObjectName(QStringLiteral("version_label_"));
    guangwang_label_ = BXAccountViews::label(MainView_, QStringLiteral("官网"), QRectF(20, 243, 60, 21));
    weibo_label_ = BXAccountViews::label(MainView_, QStringLiteral("微博"), QRectF(20, 288, 60, 21));
    weixin_content_label_ = BXAccountViews::label(MainView_, QStringLiteral("微信公众号"), QRectF(20, 328, 74, 30),
                                                  14, QColor(51, 51, 51));
    qq_label_ = BXAccountViews::label(MainView_, QStringLiteral("反馈QQ"), QRectF(20, 372, 90, 30), 14,
                                      QColor(102, 102, 102));
    qq_qun_label_ = BXAccountViews::label(MainView_, QStringLiteral("QQ交流群"), QRectF(20, 418, 90, 30), 14,
                                          QColor(102, 102, 102));
    weixin_label_ = BXAccountViews::label(MainView_, QStringLiteral("微信号"), QRectF(20, 463, 90, 30), 14,
                                          QColor(102, 102, 102));
    // Eight separators 45 points apart, at y 180, 225, … 495, each 0.5 high; their colour and full
    // width are set in viewHasBeenLoad.
    for (int i = 0; i < 8; ++i) {
        auto *line = BXAccountViews::label(MainView_, QString(), QRectF(0, 180 + i * 45, 320, 0.5));
        line->setObjectName(QStringLiteral("line_label_%1").arg(i + 1));
        m_lines << line;
    }
    // The (0, 0) frame is only a placeholder; viewHasBeenLoad puts the footer 30 points above the
    // content's end.
    banquan_label_ = BXAccountViews::label(MainView_, QStringLiteral("Copyright © Quiv"), QRectF(0, 0, 320, 20), 11,
                                           QColor(154, 154, 154));
    banquan_label_->setTextAlignment(Qt::AlignHCenter);
    // QStringLiteral needs QUIV_SHORT_VERSION to expand to a string literal.
    version_label_->setText(QStringLiteral("V%1").arg(QStringLiteral(QUIV_SHORT_VERSION)));
}

void BXAboutViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    const double s = W / 320.0;
    // The top 64 points are left to the navigation bar; on a 568-high screen the scroll view is
    // 504 high.
    scrollview = new UIScrollView(QRectF(0, 64, W, H - 64), view());
    scrollview->setObjectName(QStringLiteral("scrollview"));
    scrollview->setBackgroundColor(Qt::white);
    // The content is as long as the rows and the footer need, and at least the page:
    // the footer ends the content, never below the part that is drawn.
    const double pageH = H - 64;
    // 520 is the design content height and 40 is room for the footer. For H 568 the content is
    // max(504, 560) = 560; for H 812 it is 748.
    const double contentH = std::max(pageH, 520.0 + 40.0);
    scrollview->setContentSize(QSizeF(0, contentH));
    scrollview->show();
    MainView_->setParent(scrollview->contentView());
    MainView_->setFrame(QRectF(0, 0, W, contentH));
    MainView_->show();
    // A logo drawn for the size it is shown at, at twice the pixels, stays sharp.
    {
        // If the SVG cannot be loaded, the "bexo_logo" image set earlier stays.
        QSvgRenderer logo(QStringLiteral(":/images/about_logo.svg"));
        if (logo.isValid()) {
            const QSizeF shown = logo_imageview_->frame().size();
            // An 80 x 80 frame gives a 160 x 160 image; a device pixel ratio of 2 makes it paint
            // at 80 x 80 logical points.
            QImage img((shown * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            logo.render(&p);
            p.end();
            img.setDevicePixelRatio(2);
            logo_imageview_->setImage(QPixmap::fromImage(img));
        }
    }

    for (const auto &line : m_lines) {
        QRectF f = UI::frame(line);
        // Each separator keeps its y and is widened to the screen.
        UI::setFrame(line, QRectF(f.x(), f.y(), W, 0.5));
        UI::setBackgroundColor(line, QColor(177, 177, 177));
        UI::setAlpha(line, 0.5);
    }
    UI::setFrame(banquan_label_, QRectF(0, contentH - 30, W, UI::frame(banquan_label_).height()));
    for (UILabel *l : {qq_label_.data(), qq_qun_label_.data(), weixin_label_.data(), version_title_label_.data(),
                       guangwang_label_.data(), weibo_label_.data(), weixin_content_label_.data()}) {
        QRectF f = UI::frame(l);
        // Only x is scaled and widths stay as drawn: at W 375, x 20 becomes 23.4.
        f.moveLeft(f.x() * s);
        UI::setFrame(l, f);
    }
    QRectF tf = UI::frame(title_label_);
    // The title starts at x 0, so scaling its width to 320 * s spans the screen and keeps the
    // centred text in the middle.
    UI::setFrame(title_label_, QRectF(tf.x(), tf.y(), tf.width() * s, tf.height()));
    QRectF lf = logo_imageview_->frame();
    // Centred without scaling: at W 375 an 80-wide logo sits at x 147.5.
    logo_imageview_->setFrame(QRectF((W - lf.width()) / 2, lf.y(), lf.width(), lf.height()));

    const QStringList texts = contactLines();
    struct Line {
        QPointer<XLabel> *member;
        const char *name;
        QRectF frame;
        QColor color;
    };
    const QColor link(49, 96, 254);
    // The rows must stay in contactLines' order, since each takes its text by index;
    // QStringList::value gives an empty string past the list's end.
    const Line lines[] = {
        {&guangwang_content_label_, "guangwang_content_label_", QRectF(82, 243, 148, 21), link},
        {&weibo_content_label_, "weibo_content_label_", QRectF(82, 288, 148, 21), link},
        {&gongzhong_content_lab_, "gongzhong_content_lab_", QRectF(94, 328, 82, 30), weixin_content_label_->textColor()},
        {&fankui_qq_lab_, "fankui_qq_lab_", QRectF(115, 372, 82, 30), qq_label_->textColor()},
        {&qun_qq_lab_, "qun_qq_lab_", QRectF(116, 418, 82, 30), qq_qun_label_->textColor()},
        {&jiaoliu_lab_, "jiaoliu_lab_", QRectF(122, 463, 82, 30), weixin_label_->textColor()},
    };
    QPointer<BXAboutViewController> self(this);
    int i = 0;
    // Each width is the scaled design width, capped 10 points short of the right edge. At W 375
    // the website row starts at about 96.1 and gets min(173.4, 268.9) = 173.4.
    for (const Line &line : lines) {
        auto *l = new XLabel(MainView_);
        l->setObjectName(QString::fromLatin1(line.name));
        l->setFont(UIFont::systemFont(14));
        // QColor::name() is #rrggbb, so any alpha in the colour is not carried into the style
        // sheet.
        l->setStyleSheet(QStringLiteral("color: %1").arg(line.color.name()));
        l->setText(texts.value(i++));
        // Moved right as their titles are, so a title never runs into its line.
        UI::setFrame(l, QRectF(line.frame.x() * s, line.frame.y(), std::min(line.frame.width() * s, W - line.frame.x() * s - 10),
                               line.frame.height()));
        // The weak pointer makes a copy reported after the page is destroyed do nothing.
        l->setOnCopyStringCallBack([self](const QString &copied) {
            if (self)
                self->showCopySuccess(copied);
        });
        l->show();
        *line.member = l;
    }
}

void BXAboutViewController::showCopySuccess(const QString &text)
{
    // The HUD shows a fixed prefix followed by the copied text itself.
    showProgressHUDString(QStringLiteral("已复制%1").arg(text));
}
