#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"

#include <QPointer>

// The white strips that pick one record out of a row of tiles (pictures, templates,
// magazines): a title over the row, tile buttons tagged down from a base, and the chosen
// mark found again by its tags. Each strip draws its own tiles.
class BXPickerStrip : public UIView
{
    Q_OBJECT
public:
    UILabel *titleLab() const { return m_titleLab; }
    void setTitleLab(UILabel *l) { m_titleLab = l; }
    UIScrollView *scrollView() const { return m_scrollView; }
    void setScrollView(UIScrollView *s) { m_scrollView = s; }

    static constexpr int kOverlayTag = 20000;
    static constexpr int kCheckTag = 10000;

protected:
    BXPickerStrip(const QRectF &frame, QWidget *parent);
    // Shows `title` and empties the row for new tiles; false when the strip has no row.
    bool startRow(const QString &title);
    // The index of the tile whose button sent a tap (tags count down from `tagBase`), or -1.
    static int tileIndex(QObject *sender, int tagBase);

    QPointer<UILabel> m_titleLab;
    QPointer<UIScrollView> m_scrollView;
};
