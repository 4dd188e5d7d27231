/*
 * Shows a tinted band of wrapped text at a given top inside a view, with an optional choice button
 * under it, and moves the listed form widgets down to make room. show and showInSheet reuse or
 * create one band, found by object name among the view's direct children. In a sheet the band also
 * grows the sheet, and its form is every direct child at or below top. Each band records how far
 * it moved every widget, so a new sentence moves them only by the change in height. hide moves
 * them back before the band is deleted.
 */
#include "Source/Shared/BXOutcomeNote.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"

#include <QPainter>
#include <algorithm>
#include <QPointer>
#include <QWidget>

namespace BXOutcomeNote {

namespace {
// bandOf finds a band by this object name; hide clears the name so a band waiting for deletion is
// no longer found.
constexpr const char *kName = "outcomeNote";
// kSide is the horizontal margin of the text and kPad the padding above and below it.
constexpr double kSide = 15;
constexpr double kPad = 8;
// The row of a choice under the sentence: why it is offered, and its button.
constexpr double kChoiceRow = 30;
constexpr double kChoiceWidth = 76;

class NoteBand : public QWidget
{
public:
    explicit NoteBand(QWidget *view)
        : QWidget(view)
    {
        setObjectName(QLatin1String(kName));
        // The band lets mouse events through until offer adds a button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFont(UIFont::systemFont(13));
    }

    // A sheet's band grows the sheet by its height rather than shorten a list.
    void growsItsView() { m_grows = true; }

    // A choice under the sentence (none: `label` empty): `why` at the left, a button reading `label`.
    void offer(const QString &why, const QString &label, std::function<void()> chosen)
    {
        // The reason is kept only alongside a label, so an empty label clears both.
        m_why = label.isEmpty() ? QString() : why;
        m_chosen = std::move(chosen);
        if (label.isEmpty()) {
            delete m_choice;
        } else if (!m_choice) {
            m_choice = new UIButton(this);
            m_choice->setObjectName(QStringLiteral("outcomeChoice"));
            m_choice->setTitleFont(UIFont::systemFont(13));
            m_choice->setTitleColor(QColor(200, 80, 30));
            m_choice->setFocusPolicy(Qt::NoFocus);
            // The button calls whatever m_chosen holds at tap time, so a later offer replaces the
            // action without a new connection.
            m_choice->addAction([this] {
                if (m_chosen)
                    m_chosen();
            });
        }
        if (m_choice) {
            m_choice->setTitle(label);
            m_choice->show();
        }
        // Taps reach the band only while it offers something.
        setAttribute(Qt::WA_TransparentForMouseEvents, m_choice == nullptr);
        if (!isHidden())
            say(property("note").toString(), UI::frame(this).top(), {});
    }

    void say(const QString &text, double top, const QList<QWidget *> &form)
    {
        setProperty("note", text);
        QWidget *view = parentWidget();
        const double w = view->width();
        // The text wraps to the view width less both margins; 10000 only gives the measurement a
        // tall enough limit.
        const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, int(w - 2 * kSide), 10000), Qt::TextWordWrap, text);
        m_textHeight = textRect.height();
        // For example, text measuring 32 gives 32 + 16 = 48, or 78 with a choice row.
        const double h = m_textHeight + 2 * kPad + (m_choice ? kChoiceRow : 0);
        UI::setFrame(this, QRectF(0, top, w, h));
        if (m_choice)
            UI::setFrame(m_choice, QRectF(w - kSide - kChoiceWidth, kPad + m_textHeight + 2, kChoiceWidth, kChoiceRow - 4));
        // What was made room for already follows a new height.
        const double grow = h - m_height;
        m_height = h;
        for (Moved &m : m_moved)
            if (m.widget && grow != 0)
                shift(m, grow);
        for (QWidget *f : form) {
            // Skips null entries, the band itself and widgets already moved, so repeated calls
            // never move a widget twice.
            if (!f || f == this || std::any_of(m_moved.begin(), m_moved.end(), [f](const Moved &m) { return m.widget == f; }))
                continue;
            // Outside a sheet, a scroll view also shrinks by what it moves, so its bottom edge
            // stays put. In a sheet the view grows instead, so nothing shrinks.
            Moved m{f, 0, !m_grows && qobject_cast<UIScrollView *>(f) != nullptr};
            // A newly listed widget moves by the full band height, for example 78.
            shift(m, h);
            m_moved << m;
        }
        // A sheet grows only by the change, so a second, shorter sentence shrinks it again.
        if (m_grows && grow != 0)
            growView(grow);
        show();
        raise();
        update();
    }

    // Gives back the room: each view moves up by what it was moved.
    void giveBack()
    {
        for (Moved &m : m_moved)
            if (m.widget)
                shift(m, -m.by);
        m_moved.clear();
        if (m_grows)
            growView(-m_height);
        m_height = 0;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 243, 224));
        // A half-point rule marks the bottom edge of the band.
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), QColor(240, 200, 150));
        p.setPen(QColor(200, 80, 30));
        const double choice = m_choice ? kChoiceRow : 0;
        // The sentence is centred in the space above the choice row.
        p.drawText(QRectF(kSide, kPad, width() - 2 * kSide, height() - 2 * kPad - choice), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                   property("note").toString());
        if (!m_choice)
            return;
        p.setPen(QColor(150, 110, 80));
        p.drawText(QRectF(kSide, kPad + m_textHeight + 2, width() - 3 * kSide - kChoiceWidth, kChoiceRow - 4),
                   Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_why, Qt::ElideRight, int(width() - 3 * kSide - kChoiceWidth)));
        p.setPen(QColor(200, 80, 30));
        p.setBrush(Qt::NoBrush);
        // The band draws the button's rounded outline itself, inset by half a point.
        p.drawRoundedRect(QRectF(UI::frame(m_choice)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    struct Moved {
        QPointer<QWidget> widget;
        double by = 0;
        // Set only for scroll views in a band that does not grow its view.
        bool shrinks = false;
    };
    static void shift(Moved &m, double dy)
    {
        QRectF f = UI::frame(m.widget);
        f.translate(0, dy);
        if (m.shrinks)
            f.setHeight(std::max(0.0, f.height() - dy));
        UI::setFrame(m.widget, f);
        m.by += dy;
    }
    void growView(double by)
    {
        QRectF f = UI::frame(parentWidget());
        f.setHeight(std::max(0.0, f.height() + by));
        UI::setFrame(parentWidget(), f);
    }
    double m_height = 0;
    double m_textHeight = 0;
    bool m_grows = false;
    QPointer<UIButton> m_choice;
    QString m_why;
    std::function<void()> m_chosen;
    QList<Moved> m_moved;
};

NoteBand *bandOf(const QWidget *view)
{
    // Only direct children count, so a band inside a nested child view is not found.
    return view ? view->findChild<NoteBand *>(QLatin1String(kName), Qt::FindDirectChildrenOnly) : nullptr;
}
}

QWidget *show(QWidget *view, const QString &text, const QList<QWidget *> &form, double top)
{
    // A null view gets no band and returns nullptr.
    if (!view)
        return nullptr;
    NoteBand *band = bandOf(view);
    if (!band)
        band = new NoteBand(view);
    band->say(text, top, form);
    return band;
}

QWidget *showInSheet(QWidget *sheet, const QString &text, double top)
{
    if (!sheet)
        return nullptr;
    NoteBand *band = bandOf(sheet);
    if (!band) {
        band = new NoteBand(sheet);
        band->growsItsView();
    }
    QList<QWidget *> below;
    for (QWidget *w : sheet->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != band && UI::frame(w).top() >= top - 0.01)
            below << w;
    band->say(text, top, below);
    return band;
}

void offer(QWidget *view, const QString &why, const QString &label, std::function<void()> chosen)
{
    // Does nothing when the view has no band, so offer only takes effect after show or
    // showInSheet.
    if (NoteBand *band = bandOf(view))
        band->offer(why, label, std::move(chosen));
}

void hide(QWidget *view)
{
    if (NoteBand *band = bandOf(view)) {
        band->giveBack();
        // Clearing the name before deleteLater makes a show right after this create a fresh band
        // rather than reuse the dying one.
        band->setObjectName(QString());
        band->hide();
        band->deleteLater();
    }
}

QString said(const QWidget *view)
{
    const NoteBand *band = bandOf(view);
    // Returns an empty string when there is no band or it is hidden.
    return band && !band->isHidden() ? band->property("note").toString() : QString();
}

}
