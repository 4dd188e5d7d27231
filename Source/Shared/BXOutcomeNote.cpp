#include "Source/Shared/BXOutcomeNote.h"

#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"

#include <QPainter>
#include <algorithm>
#include <QPointer>
#include <QWidget>

namespace BXOutcomeNote {

namespace {
constexpr const char *kName = "outcomeNote";
constexpr double kSide = 15;
constexpr double kPad = 8;

class NoteBand : public QWidget
{
public:
    explicit NoteBand(QWidget *view)
        : QWidget(view)
    {
        setObjectName(QLatin1String(kName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFont(UIFont::systemFont(13));
    }

    // A sheet's band grows the sheet by its height rather than shorten a list.
    void growsItsView() { m_grows = true; }

    void say(const QString &text, double top, const QList<QWidget *> &form)
    {
        setProperty("note", text);
        QWidget *view = parentWidget();
        const double w = view->width();
        const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, int(w - 2 * kSide), 10000), Qt::TextWordWrap, text);
        const double h = textRect.height() + 2 * kPad;
        UI::setFrame(this, QRectF(0, top, w, h));
        // What was made room for already follows a new height.
        const double grow = h - m_height;
        m_height = h;
        for (Moved &m : m_moved)
            if (m.widget && grow != 0)
                shift(m, grow);
        for (QWidget *f : form) {
            if (!f || f == this || std::any_of(m_moved.begin(), m_moved.end(), [f](const Moved &m) { return m.widget == f; }))
                continue;
            Moved m{f, 0, !m_grows && qobject_cast<UIScrollView *>(f) != nullptr};
            shift(m, h);
            m_moved << m;
        }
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
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), QColor(240, 200, 150));
        p.setPen(QColor(200, 80, 30));
        p.drawText(QRectF(kSide, kPad, width() - 2 * kSide, height() - 2 * kPad), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                   property("note").toString());
    }

private:
    struct Moved {
        QPointer<QWidget> widget;
        double by = 0;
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
    bool m_grows = false;
    QList<Moved> m_moved;
};

NoteBand *bandOf(const QWidget *view)
{
    return view ? view->findChild<NoteBand *>(QLatin1String(kName), Qt::FindDirectChildrenOnly) : nullptr;
}
}

QWidget *show(QWidget *view, const QString &text, const QList<QWidget *> &form, double top)
{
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

void hide(QWidget *view)
{
    if (NoteBand *band = bandOf(view)) {
        band->giveBack();
        band->setObjectName(QString());
        band->hide();
        band->deleteLater();
    }
}

QString said(const QWidget *view)
{
    const NoteBand *band = bandOf(view);
    return band && !band->isHidden() ? band->property("note").toString() : QString();
}

}
