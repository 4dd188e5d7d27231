/*
 * Measures one special-topic article row at the current screen width. setModel stores the record
 * and runs settingFrame at once, so the rects and cellHeight follow the width of that moment and
 * change only on the next setModel. The text getters read the record through null checks, so a
 * missing record, article or contributor gives empty text. settingFrame lays out from those texts
 * and the three fixed fonts.
 */
#include "Source/Core/TakeMain/UI/QVSpecialDetailsItemFrameModel.h"

#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/NSStringSizeCalculate.h"

#include <QFontMetricsF>
#include <algorithm>

BX_DEFINE_MODEL(QVSpecialDetailsItemFrameModel, BXModel)

namespace {
const double kTuijianWidth = 25.3;
}

std::shared_ptr<QVSpecialDetailsItemFrameModel> QVSpecialDetailsItemFrameModel::make(const QVSpecialDetailsItemModelPtr &model)
{
    auto f = std::make_shared<QVSpecialDetailsItemFrameModel>();
    f->setModel(model);
    return f;
}

void QVSpecialDetailsItemFrameModel::setModel(const QVSpecialDetailsItemModelPtr &model)
{
    m_model = model;
    settingFrame();
}

QFont QVSpecialDetailsItemFrameModel::recommendFont() { return UIFont::systemFont(13); }
// The designed face is a Heiti; the CJK system family stands in for it.
QFont QVSpecialDetailsItemFrameModel::titleFont() { return UIFont::systemFont(16); }
QFont QVSpecialDetailsItemFrameModel::smallFont() { return UIFont::systemFont(11); }

QString QVSpecialDetailsItemFrameModel::recommendText() const
{
    const BXArticleModelPtr a = m_model ? m_model->article() : nullptr;
    return a ? a->base_description() : QString();
}

QString QVSpecialDetailsItemFrameModel::titleText() const { return m_model ? m_model->title() : QString(); }

QString QVSpecialDetailsItemFrameModel::imageUrl() const
{
    const BXArticleModelPtr a = m_model ? m_model->article() : nullptr;
    return a ? a->img_url() : QString();
}

QString QVSpecialDetailsItemFrameModel::seeNumberText() const
{
    const BXArticleModelPtr a = m_model ? m_model->article() : nullptr;
    // With no article the count reads 0 rather than being left out.
    return QStringLiteral("浏览 %1").arg(a ? a->view_count().longLongValue() : 0);
}

bool QVSpecialDetailsItemFrameModel::hasContributor() const { return m_model && m_model->commit_user(); }

QString QVSpecialDetailsItemFrameModel::nickname() const
{
    return hasContributor() ? m_model->commit_user()->nickname() : QString();
}

void QVSpecialDetailsItemFrameModel::settingFrame()
{
    const double W = UI::screenWidth();
    const QString recommend = recommendText();
    m_recommend = QRectF();
    // Empty recommendation text leaves a null rect, so the title starts at y 5.
    if (!recommend.isEmpty())
        m_recommend = QRectF(10, 5, W - 20, SizeCalculate::sc_calculateHeightInFont(recommend, recommendFont(), W - 20));
    const double y0 = (m_recommend.isNull() ? 0 : m_recommend.bottom()) + 5;
    double t = W - 20;
    m_pic = QRectF();
    if (!imageUrl().isEmpty()) {
        // With a picture, it takes a third of the width at the right and the title narrows. At W
        // 375 the picture is 125 by 97.66 at x 240, and the title width t is 220.
        const double u = W / 3;
        m_pic = QRectF(W - u - 10, y0, u, u * 0.78125);
        t = W - u - 30;
    }
    m_title = QRectF(10, y0, t, SizeCalculate::sc_calculateHeightInFont(titleText(), titleFont(), t));
    // The line sits 5 below whichever of title and picture ends lower.
    const double lineY = std::max(m_title.bottom(), m_pic.isNull() ? 0.0 : m_pic.bottom()) + 5;
    m_line = QRectF(10, lineY, W - 20, 0.5);
    const QString see = seeNumberText();
    const QFontMetricsF fm(smallFont());
    const double seeW = fm.horizontalAdvance(see);
    const double h = SizeCalculate::sc_calculateHeightInFont(see, smallFont(), t);
    m_seeNumber = QRectF(10, 5, std::min(seeW, t), h);
    m_tuijian = QRectF();
    m_userName = QRectF();
    if (hasContributor()) {
        // Both are right-aligned. At W 375 the fixed-width label starts at 339.7, and the name
        // ends exactly there.
        m_tuijian = QRectF(W - kTuijianWidth - 10, 5, kTuijianWidth, h);
        const double n = fm.horizontalAdvance(nickname());
        m_userName = QRectF(W - kTuijianWidth - n - 10, 5, n, h);
    }
    // The strip's inner rects use y 5 inside a strip that is h plus 10 tall, so the texts get 5
    // above and 5 below.
    m_strip = QRectF(0, m_line.bottom(), W, h + 10);
    m_magin = QRectF(0, m_strip.bottom(), W, 10);
    m_cellHeight = m_magin.bottom();
}
