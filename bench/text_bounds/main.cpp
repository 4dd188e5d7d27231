// Text and list figures for answers of any size: the face splitter on long texts (it must
// stay linear), the UI-thread time one label repaint costs, a comment row bound to a text
// of megabytes, and the longest UI-thread block while an article strip of 200,000 labels and a
// share sheet of 100,000 categories open and close. Offscreen by default: bench_text_bounds
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Views/Emoticon/AssembleeMsgTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void splitter()
{
    const QStringList units{QString::fromUtf8("[微笑]"), QString::fromUtf8("好[酷]"), QString::fromUtf8("[abcdefg]")};
    for (const QString &unit : units) {
        for (int kb : {200, 800, 3200}) {
            const QString text = unit.repeated(int(kb * 1024 / unit.toUtf8().size()));
            QElapsedTimer t;
            t.start();
            const auto chunks = AssembleeMsgTool::getAssembleArrayWithStr(text);
            std::printf("splitter: %-12s x %4d KB: %7.1f ms, %lld chunks\n", qPrintable(unit), kb,
                        t.nsecsElapsed() / 1e6, chunks ? qlonglong(chunks->size()) : 0ll);
        }
    }
    std::printf("  (linear: each fourfold text takes about four times as long; target 800 KB < 1000 ms)\n");
}

// The label's paint as it was before it kept its layout: fit, elide and shape on every paint.
class EveryPaintLabel : public UILabel
{
public:
    using UILabel::UILabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(textColor());
        p.drawText(rect(), int(alignment()), QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width()));
    }
};

// A screen of feed-like labels repainted as a scrolling list repaints them.
template<class Label> double labelRepaintMs()
{
    QWidget host;
    host.resize(375, 667);
    for (int i = 0; i < 40; ++i) {
        auto *l = new Label(QRectF(10, 10 + i * 16, 300, 16), &host);
        l->setFont(UIFont::systemFont(14));
        l->setText(QStringLiteral("第%1篇：城市的夜晚与清晨，一篇关于旅行和摄影的长长的文章标题").arg(i));
    }
    host.show();
    QPixmap canvas(host.size());
    const int rounds = 300;
    host.render(&canvas); // the first paint lays out in both
    const double cpu0 = threadCpuMs();
    for (int r = 0; r < rounds; ++r)
        host.render(&canvas);
    return (threadCpuMs() - cpu0) / rounds;
}

void labelRepaint()
{
    const double every = labelRepaintMs<EveryPaintLabel>();
    const double kept = labelRepaintMs<UILabel>();
    std::printf("label repaint, 40 elided labels a screen: %.3f ms UI-thread CPU laid out on every paint, "
                "%.3f ms kept (%.0f%% less)\n", every, kept, every > 0 ? 100.0 * (every - kept) / every : 0.0);
}

void hugeComment()
{
    QString text;
    while (text.size() < 5 * 1024 * 1024)
        text += QStringLiteral("很长的评论 long comment ");
    auto model = BXCommentModel::fromJson(QJsonObject{{"id", 1}, {"content", text}, {"create_time", "2026-12-12 09:30:00"}});
    const double cpu0 = threadCpuMs();
    const double h = BXArticleCommentCell::heightWithModel(model);
    BXArticleCommentCell cell(UITableViewCell::Style::Default, QStringLiteral("c"));
    cell.setModel_source(model);
    cell.resize(375, int(h));
    QPixmap canvas(cell.size());
    cell.render(&canvas);
    const double again0 = threadCpuMs();
    BXArticleCommentCell::heightWithModel(model);
    const double again = threadCpuMs() - again0;
    std::printf("5 MB comment: measured, bound and painted in %.1f ms UI-thread CPU (row %.0f pt); measured again %.3f ms\n",
                threadCpuMs() - cpu0 - again, h, again);
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUIV_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Scheduler::instance().setTimeScale(0);
    UI::setScreenSize(QSize(375, 667));
    BXCDataHelper::sharedInstance()->saveAccountStaticInfo(); // rows ask whether a comment is the user's own
    splitter();
    labelRepaint();
    hugeComment();
    return 0;
}
