#pragma once
// What a user reads of a write whose answer never came: the sentence a waiting row or control
// shows, and the brief messages over the window.
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIProgressHUD.h"

#include <QWidget>

namespace WaitingNotes {
// The sentence the row shows while it waits (empty when it shows none).
inline QString ofRow(QWidget *row)
{
    const QWidget *note = row ? row->findChild<QWidget *>(QStringLiteral("_bx_row_waits"), Qt::FindDirectChildrenOnly) : nullptr;
    return note && note->isVisible() ? note->property("note").toString() : QString();
}

// Where the row's pill lies, in the row.
inline QRect pillOfRow(QWidget *row)
{
    const QWidget *note = row ? row->findChild<QWidget *>(QStringLiteral("_bx_row_waits"), Qt::FindDirectChildrenOnly) : nullptr;
    return note ? note->property("noteRect").toRect() : QRect();
}

// The lines the row's pill shows its sentence in.
inline QStringList linesOfRow(QWidget *row)
{
    const QWidget *note = row ? row->findChild<QWidget *>(QStringLiteral("_bx_row_waits"), Qt::FindDirectChildrenOnly) : nullptr;
    return note ? note->property("noteLines").toStringList() : QStringList();
}

// Where the labels of `row` draw their text, in the row (the text's own width, by its alignment).
inline QList<QPair<QString, QRect>> textsOf(QWidget *row)
{
    QList<QPair<QString, QRect>> out;
    for (UILabel *l : row->findChildren<UILabel *>()) {
        if (!l->isVisibleTo(row) || l->text().isEmpty())
            continue;
        const QRect at(l->mapTo(row, QPoint(0, 0)), l->size());
        const int advance = std::min(at.width(), l->fontMetrics().horizontalAdvance(l->text()));
        const int x = l->alignment() & Qt::AlignRight     ? at.right() - advance
                      : l->alignment() & Qt::AlignHCenter ? at.center().x() - advance / 2
                                                          : at.left();
        out << qMakePair(l->text(), QRect(x, at.top(), advance, at.height()));
    }
    return out;
}

// The sentence shown beside a control outside a list's rows, in view.
inline QWidget *besideControl(QWidget *control)
{
    return control ? qobject_cast<QWidget *>(control->property("_bx_control_note").value<QObject *>()) : nullptr;
}
inline QString ofControl(QWidget *control)
{
    const QWidget *note = besideControl(control);
    return note && note->isVisible() ? note->property("note").toString() : QString();
}

// The brief messages shown now.
inline QStringList messages()
{
    QStringList out;
    for (UIProgressHUD *h : UIProgressHUD::visibleHUDs())
        if (!h->labelText().isEmpty())
            out << h->labelText();
    return out;
}

// The texts of the labels of `row` a user reads, with where they lie in the row.
inline QList<QPair<QString, QRect>> labelsOf(QWidget *row)
{
    QList<QPair<QString, QRect>> out;
    for (UILabel *l : row->findChildren<UILabel *>())
        if (l->isVisibleTo(row) && !l->text().isEmpty())
            out << qMakePair(l->text(), QRect(l->mapTo(row, QPoint(0, 0)), l->size()));
    return out;
}
}
