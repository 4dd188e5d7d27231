#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

// A face slot inside an attributed text: the placeholder "-" carrying the
// face's metrics and image name.
struct BXFaceSlot {
    double width = 20;
    double height = 16;  // above the baseline
    double descent = 4;  // below the baseline
    QString image;
};

// An attributed text: plain runs and face slots, in order.
struct BXAttributedSegment {
    QString text;
    std::optional<BXFaceSlot> face;
};
using BXAttributedText = QList<BXAttributedSegment>;

// The attributed label: lays a text out line by line in the label's font and
// colour, with known face codes shown inline as their images.
class BXAttributedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit BXAttributedLabel(QWidget *parent = nullptr);

    // Plain text goes through setAssembleText.
    void setText(const QString &text);
    void setAssembleText(const QString &text);
    // The label's usual path for an attributed text.
    void setAttributedText(const BXAttributedText &text);
    const BXAttributedText &attributedText() const { return m_text; }
    QString plainText() const;

    // The text cut after max characters with "…" (never inside a surrogate pair); shorter texts as they are.
    static QString cutText(const QString &text, qsizetype max);

    // Builds the attributed text of a plain text, known codes as face slots.
    static BXAttributedText assembleText(const QString &text);

    void setTextColor(const QColor &c);
    QColor textColor() const { return m_color; }
    void setNumberOfLines(int n);
    int numberOfLines() const { return m_lines; }

    // Where faces and lines land for a given width (for drawing and sizing).
    struct PlacedFace {
        QString image;
        QRectF rect;     // the face's box: 20 wide, from 16 above to 4 below the baseline
        double baseline;
    };
    struct Layout {
        QList<PlacedFace> faces;
        QList<double> baselines;
        double height = 0;
    };
    Layout layoutForWidth(double width) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    struct Item {
        QString text;
        std::optional<BXFaceSlot> face;
        double width = 0;
        bool hardBreak = false;
        bool space = false;
    };
    struct Line {
        QList<Item> items;
        double width = 0;
        double ascent = 0;
        double descent = 0;
    };
    QList<Item> items() const;
    QList<Line> breakLines(double width) const;
    // The lines for a width, broken once while text, font and width stay the same.
    const QList<Line> &linesFor(double width) const;

    BXAttributedText m_text;
    mutable QList<Line> m_lineCache;
    mutable double m_linesWidth = -1;
    mutable QFont m_linesFont;
    QColor m_color = Qt::black;
    int m_lines = 0;
};
