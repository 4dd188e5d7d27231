#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVariantAnimation;

// The bottom sheet with the row of six share targets (tags 0 WeChat chat,
// 1 WeChat timeline, 2 QQ, 3 Weibo, 4 e-mail, 5 copy link), a report row for
// type 0 and a cancel row. The owner adds it over the whole window, opens it,
// and removes it in answer to the close callback (deleteLater, or after the
// 0.3 s closing slide).
class BXShareView : public QWidget
{
    Q_OBJECT
public:
    BXShareView(const QRect &frame, int bxShareViewType, QWidget *parent = nullptr);

    int bxShareViewType() const { return m_type; }

    void setOnClickBxShareCallBack(std::function<void(int tag)> cb) { m_onShare = std::move(cb); }
    void setOnClickJuBaoCallBack(std::function<void()> cb) { m_onJuBao = std::move(cb); }
    void setOnClickCloseViewCallBack(std::function<void()> cb) { m_onClose = std::move(cb); }

    void openview();
    void CloseShareview();

    // Without a share record the targets would do nothing: the row says so instead.
    void setShareAvailable(bool available);
    bool shareAvailable() const { return m_shareAvailable; }
    // The report row shows for type 0 when a report callback is set.
    bool showsReport() const;

    // The height of the rows shown and where the open sheet rests.
    int sheetHeight() const;
    double openSheetY() const;

    QWidget *sheet() const { return m_sheet; }
    QWidget *backdrop() const { return m_backdrop; }
    double backdropLevel() const { return m_backdropLevel; }

    // The target row, the same for screens that build their own sheet: a scroll
    // view of `width` × 60 holding cells tagged 600 + i with buttons tagged i.
    static QScrollArea *createTargetRow(int width, QWidget *parent, std::function<void(int tag)> onTap);
    // What the target row says instead when there is nothing to share ("暂无可分享的内容"), hidden.
    static QLabel *createNothingLabel(QWidget *row);
    static QString iconNameForTag(int tag);

private:
    void tapTarget(int tag);
    void tapReport();
    void animateTo(double sheetY, double backdropLevel);
    void applyBackdrop(double level);
    void layoutRows();

    int m_type;
    int m_screenW;
    int m_screenH;
    QWidget *m_backdrop = nullptr;
    QWidget *m_sheet = nullptr;
    QWidget *m_targets = nullptr;
    QScrollArea *m_targetScroll = nullptr;
    QLabel *m_nothingLabel = nullptr;
    QWidget *m_report = nullptr;
    QWidget *m_cancel = nullptr;
    bool m_shareAvailable = true;
    double m_backdropLevel = 0;
    bool m_open = false;
    QPointer<QVariantAnimation> m_anim;
    std::function<void(int)> m_onShare;
    std::function<void()> m_onJuBao;
    std::function<void()> m_onClose;
};
