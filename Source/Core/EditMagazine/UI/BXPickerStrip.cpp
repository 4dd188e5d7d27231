/*
 * Base of the tile picker strips, which keeps their title label and scroll row. A subclass calls
 * startRow to retitle and clear the row before drawing its tiles. It maps a tap back to its tile
 * with tileIndex.
 */
#include "Source/Core/EditMagazine/UI/BXPickerStrip.h"

#include "Source/Core/EditMagazine/UI/BXStripParts.h"

BXPickerStrip::BXPickerStrip(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    setBackgroundColor(Qt::white);
}

bool BXPickerStrip::startRow(const QString &title)
{
    if (m_titleLab)
        m_titleLab->setText(title);
    if (!m_scrollView)
        return false;
    BXStripParts::emptyRow(m_scrollView);
    return true;
}

int BXPickerStrip::tileIndex(QObject *sender, int tagBase)
{
    auto *b = qobject_cast<QWidget *>(sender);
    // Example: tagBase 100 and a button tag of 97 give tile 3. A sender that is not a widget gives
    // -1.
    return b ? tagBase - UI::tag(b) : -1;
}
