#include "Source/Views/BXChangeNotice.h"

#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/BXUnknownState.h"

#include <QEvent>
#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <cmath>
#include <optional>
#include <QWidget>

namespace {
// What kind of object a record shows, whatever its class.
enum class Entity { None, Magazine, Special, User, Article, Comment, Message };

Entity entityOf(const BXModel &r)
{
    const BXMeta &m = r.meta();
    if (m.inherits(BXMagazineModel::staticMeta()) || m.inherits(BXDingYue_Recommend::staticMeta()))
        return Entity::Magazine;
    if (m.inherits(BXSpecialModel::staticMeta()) || m.inherits(QVSpecialDetailsHeaderModel::staticMeta())
        || m.inherits(GRecommendModel::staticMeta()))
        return Entity::Special;
    if (m.inherits(BXUser::staticMeta()))
        return Entity::User;
    if (m.inherits(BXArticleModel::staticMeta()) || m.inherits(QVSpecialDetailsItemModel::staticMeta()))
        return Entity::Article;
    if (m.inherits(BXCommentModel::staticMeta()))
        return Entity::Comment;
    if (m.inherits(BXMessageContent::staticMeta()))
        return Entity::Message;
    return Entity::None;
}

qint64 idOf(const BXModel &r)
{
    // A special topic's article row names the article apart from its own id.
    const QString field = r.meta().inherits(QVSpecialDetailsItemModel::staticMeta()) ? QStringLiteral("article_id")
                                                                                     : QStringLiteral("base_id");
    if (!r.hasField(field) || r.fieldValue(field).isNull() || r.fieldValue(field).isUndefined())
        return 0;
    return r.fieldNumber(field).longLongValue();
}

Entity targetOf(const BXChange &c)
{
    switch (c.kind) {
    case BXChangeKind::Subscription:
        return c.info.value(QStringLiteral("special")).toBool() ? Entity::Special : Entity::Magazine;
    case BXChangeKind::Follow:
    case BXChangeKind::User:
        return Entity::User;
    case BXChangeKind::Like:
    case BXChangeKind::Article:
        return Entity::Article;
    case BXChangeKind::Magazine:
        return Entity::Magazine;
    case BXChangeKind::Special:
        return Entity::Special;
    case BXChangeKind::Comment:
        // A deleted comment leaves the lists that show it. An added one changes no row of an article
        // list (none shows a comment count); the comment list loads as it opens.
        return c.info.value(QStringLiteral("deleted")).toBool() ? Entity::Comment : Entity::None;
    case BXChangeKind::Message:
        return Entity::Message;
    case BXChangeKind::Account:
        break;
    }
    return Entity::None;
}

bool isAbout(const BXModel &r, const BXChange &c)
{
    const Entity e = targetOf(c);
    return e != Entity::None && entityOf(r) == e && idOf(r) == c.id;
}

// The records a record holds: nested records, a few entries of nested lists, wrapped records.
void forEachHeld(const BXModelPtr &r, int depth, const std::function<void(const BXModelPtr &, int)> &visit)
{
    if (!r || depth > 3)
        return;
    visit(r, depth);
    for (const BXModelPtr &w : r->wrappedRecords())
        forEachHeld(w, depth + 1, visit);
    for (const BXFieldSpec &f : r->meta().fields) {
        if (f.kind == BXKind::Record) {
            forEachHeld(r->fieldRecord(f.name), depth + 1, visit);
        } else if (f.kind == BXKind::List && depth < 2) {
            // Lists a row shows a glimpse of (a magazine's latest articles); bounded, as rows show few.
            for (const BXModelPtr &e : r->fieldListHead(f.name, 50))
                forEachHeld(e, depth + 1, visit);
        }
    }
}

void setCount(BXModel &r, const QString &field, int delta)
{
    if (!r.hasField(field) || r.fieldValue(field).isNull() || r.fieldValue(field).isUndefined())
        return;
    r.setFieldValue(field, std::max<qint64>(0, r.fieldNumber(field).longLongValue() + delta));
}

// The state field a toggle writes and the count that follows it.
struct Toggle {
    QString field;
    QString count;
};

Toggle toggleOf(const BXChange &c)
{
    switch (c.kind) {
    case BXChangeKind::Subscription:
        return {QStringLiteral("is_subscribed"), QStringLiteral("subscribe_count")};
    case BXChangeKind::Follow:
        return {QStringLiteral("following_status"), QStringLiteral("follower_count")};
    case BXChangeKind::Like:
        return {QStringLiteral("is_like"), QStringLiteral("like_count")};
    default:
        return {};
    }
}

const QStringList &marks()
{
    static const QStringList m{QStringLiteral("special"), QStringLiteral("deleted"), QStringLiteral("created"),
                               QStringLiteral("collected"), QStringLiteral("moved"), QStringLiteral("signed_in"),
                               QStringLiteral("article"), QStringLiteral("unknown"), QStringLiteral("replay"),
                               QStringLiteral("stale_reads"), QStringLiteral("write")};
    return m;
}

// Writes the change's fields into a record about it; true when any value differed.
bool write(BXModel &r, const BXChange &c)
{
    bool changed = false;
    const Toggle t = toggleOf(c);
    for (auto it = c.info.constBegin(); it != c.info.constEnd(); ++it) {
        const QString &field = it.key();
        if (marks().contains(field) || !r.hasField(field))
            continue;
        const int index = r.meta().indexOf(field);
        const BXFieldSpec &spec = r.meta().fields[size_t(index)];
        if (field == t.field) {
            // A flag field (a special topic's head) keeps its kind; counts move only on a real flip.
            const bool on = it.value().toInt() != 0;
            const bool was = spec.kind == BXKind::Flag ? r.fieldFlag(field) : r.fieldNumber(field).intValue() != 0;
            if (spec.kind == BXKind::Flag)
                r.setFieldFlag(field, on);
            else if (was != on || r.fieldNumber(field).intValue() != it.value().toInt())
                r.setFieldValue(field, it.value().toInt());
            if (was != on) {
                setCount(r, t.count, on ? 1 : -1);
                changed = true;
            }
            continue;
        }
        if (spec.kind == BXKind::Record) {
            const QJsonValue v = QJsonValue::fromVariant(it.value());
            if (v.isObject() && spec.cls) {
                r.setFieldRecord(field, BXModel::fill(spec.cls(), v));
                changed = true;
            }
            continue;
        }
        if (spec.kind == BXKind::List || spec.kind == BXKind::Dict)
            continue;
        if (spec.kind == BXKind::Flag) {
            if (r.fieldFlag(field) != it.value().toBool()) {
                r.setFieldFlag(field, it.value().toBool());
                changed = true;
            }
            continue;
        }
        const QJsonValue v = QJsonValue::fromVariant(it.value());
        if (r.fieldValue(field) != v) {
            r.setFieldValue(field, v);
            changed = true;
        }
    }
    return changed;
}

bool removes(const BXChange &c)
{
    // A deletion whose answer never came may not have been made: its rows stay until the service says.
    return c.info.value(QStringLiteral("deleted")).toBool() && !c.info.value(QStringLiteral("unknown")).toBool()
           && (c.kind == BXChangeKind::Article || c.kind == BXChangeKind::Magazine || c.kind == BXChangeKind::Comment
               || c.kind == BXChangeKind::Message);
}

// A change whose outcome is more than new values in the records shown: rows come or go
// elsewhere, or the whole picture depends on who is signed in.
bool reshapes(const BXChange &c)
{
    if (c.kind == BXChangeKind::Account || c.kind == BXChangeKind::Special || c.kind == BXChangeKind::Comment)
        return true;
    for (const char *m : {"created", "collected", "moved", "unknown"})
        if (c.info.value(QString::fromLatin1(m)).toBool())
            return true;
    return false;
}

// A row goes with a deleted record when it is (or wraps) that record, or is an article of a
// deleted magazine.
bool rowGoes(const BXModelPtr &row, const BXChange &c)
{
    if (!row)
        return false;
    QList<BXModelPtr> selves{row};
    selves << row->wrappedRecords();
    for (const BXFieldSpec &f : row->meta().fields)
        if (f.kind == BXKind::Record && f.name == QLatin1String("article"))
            selves << row->fieldRecord(f.name);
    for (const BXModelPtr &s : selves) {
        if (!s)
            continue;
        if (isAbout(*s, c))
            return true;
        if (c.kind == BXChangeKind::Magazine && entityOf(*s) == Entity::Article) {
            const BXModelPtr m = s->hasField(QStringLiteral("magazine")) ? s->fieldRecord(QStringLiteral("magazine")) : nullptr;
            const qint64 in = m ? idOf(*m)
                                : (s->hasField(QStringLiteral("magazine_id")) ? s->fieldNumber(QStringLiteral("magazine_id")).longLongValue() : 0);
            if (in == c.id)
                return true;
        }
    }
    return false;
}
}

namespace BXChanges {

Applied apply(const BXModelList &records, const BXChange &change, bool)
{
    Applied out;
    if (change.kind == BXChangeKind::Account) {
        out.touched = out.needsReload = !records.isEmpty();
        return out;
    }
    const bool reshape = reshapes(change);
    for (const BXModelPtr &row : records)
        forEachHeld(row, 0, [&](const BXModelPtr &r, int depth) {
            if (!isAbout(*r, change))
                return;
            out.touched = true;
            // A write whose outcome is not known: the record is asked for again, not guessed at.
            if (change.info.value(QStringLiteral("unknown")).toBool()) {
                out.needsReload = true;
                return;
            }
            if (removes(change)) {
                // Nested inside a row that stays (an article in a magazine's glimpse): the row is redrawn
                // from a new answer.
                if (depth > 0)
                    out.needsReload = true;
                return;
            }
            if (write(*r, change))
                out.patched = true;
            // Text measured once per row (a feed card's magazine name) is measured again from a new answer.
            if (reshape || (depth > 0 && change.kind != BXChangeKind::Like && change.kind != BXChangeKind::Follow
                            && change.kind != BXChangeKind::Subscription))
                out.needsReload = true;
        });
    return out;
}

void Held::add(const BXModelList &records)
{
    m_any = m_any || !records.isEmpty();
    for (const BXModelPtr &row : records)
        forEachHeld(row, 0, [this](const BXModelPtr &r, int) {
            if (const Entity e = entityOf(*r); e != Entity::None)
                m_records.insert({int(e), idOf(*r)});
        });
}

bool Held::mayTouch(const BXChange &change) const
{
    if (change.kind == BXChangeKind::Account)
        return m_any;
    const Entity e = targetOf(change);
    return e != Entity::None && m_records.contains({int(e), change.id});
}

Applied apply(BXModelList &rows, const BXChange &change)
{
    Applied out = apply(static_cast<const BXModelList &>(rows), change, true);
    if (removes(change)) {
        const auto before = rows.size();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const BXModelPtr &r) { return rowGoes(r, change); }),
                   rows.end());
        if (rows.size() != before)
            out.touched = out.removed = true;
    }
    return out;
}

bool patch(const BXModelList &rows, const BXChange &change)
{
    return apply(rows, change, false).patched;
}

}

namespace BXChanges {

QString identityOf(const BXModelPtr &row)
{
    if (!row)
        return {};
    QList<BXModelPtr> selves{row};
    selves << row->wrappedRecords();
    for (const BXModelPtr &s : selves) {
        if (!s)
            continue;
        const Entity e = entityOf(*s);
        const qint64 id = idOf(*s);
        if (e != Entity::None && id != 0)
            return QStringLiteral("%1:%2").arg(int(e)).arg(id);
    }
    return {};
}

}

namespace BXChanges {

namespace {
bool deletionUnknown(BXChangeKind kind, qint64 id)
{
    return BXUnknownWrites::isUnknown(kind, id, false, QStringLiteral("deleted"));
}

// The kind of write that deletes what `r` shows (false: nothing a list row may delete).
bool deletedAs(const BXModel &r, BXChangeKind &kind)
{
    switch (entityOf(r)) {
    case Entity::Comment: kind = BXChangeKind::Comment; return true;
    case Entity::Message: kind = BXChangeKind::Message; return true;
    case Entity::Article: kind = BXChangeKind::Article; return true;
    case Entity::Magazine: kind = BXChangeKind::Magazine; return true;
    default: return false;
    }
}

bool ownStateUnknown(const BXModel &r)
{
    const qint64 id = idOf(r);
    if (!id)
        return false;
    switch (entityOf(r)) {
    case Entity::Article:
        return BXUnknownWrites::isUnknown(BXChangeKind::Like, id) || BXUnknownWrites::isUnknown(BXChangeKind::Article, id);
    case Entity::Magazine:
        return BXUnknownWrites::isUnknown(BXChangeKind::Subscription, id) || deletionUnknown(BXChangeKind::Magazine, id);
    case Entity::Special:
        return BXUnknownWrites::isUnknown(BXChangeKind::Subscription, id, true);
    case Entity::User:
        return BXUnknownWrites::isUnknown(BXChangeKind::Follow, id);
    case Entity::Comment:
        return deletionUnknown(BXChangeKind::Comment, id);
    case Entity::Message:
        return deletionUnknown(BXChangeKind::Message, id);
    default:
        return false;
    }
}
}

bool stateUnknown(const BXModelPtr &record, bool held)
{
    if (!record || !BXUnknownWrites::any())
        return false;
    if (!held)
        return ownStateUnknown(*record);
    bool unknown = false;
    forEachHeld(record, 0, [&](const BXModelPtr &r, int) { unknown = unknown || ownStateUnknown(*r); });
    return unknown;
}

bool stateUnknown(const BXModelList &records)
{
    return std::any_of(records.begin(), records.end(), [](const BXModelPtr &r) { return stateUnknown(r, true); });
}

bool isAskedRecord(const BXModelPtr &record, qint64 id)
{
    if (!record)
        return false;
    const qint64 own = idOf(*record);
    if (!own || (id && own != id))
        return false;
    const QStringList &states = BXUnknownWrites::stateFields();
    return std::all_of(states.begin(), states.end(),
                       [&record](const QString &f) { return BXUnknownWrites::saysState(record->fieldValue(f)); });
}

qint64 askedId(const BXActionPtr &action, const BXParamDic &params)
{
    return action ? BXReads::keyOf(action->rel(), params, action->href(), action->params()).id : 0;
}

qint64 askedId(const BXActionPtr &action, const QVariantMap &params)
{
    BXParamDic sent;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        sent.insert(it.key(), it.value());
    return askedId(action, sent);
}

void settleDeletions(const BXModelList &before, const BXModelList &now, bool whole, quint64 asked)
{
    QSet<QString> listed;
    for (const BXModelPtr &r : now)
        listed.insert(identityOf(r));
    for (const BXModelPtr &row : before) {
        QList<BXModelPtr> selves{row};
        if (row)
            selves << row->wrappedRecords();
        for (const BXModelPtr &s : selves) {
            if (!s)
                continue;
            BXChangeKind kind;
            if (!deletedAs(*s, kind))
                continue;
            const qint64 id = idOf(*s);
            if (!id || !deletionUnknown(kind, id))
                continue;
            const bool still = listed.contains(identityOf(row));
            if (still || whole)
                BXUnknownWrites::deletionSeen(kind, id, !still, asked);
        }
    }
}

}

namespace BXChanges {
namespace {
// The sentence of the first write of `r` itself whose answer never came: its deletion first, then
// the states it shows (a like, a recommendation, a subscription, a follow).
QString ownNote(const BXModel &r)
{
    const qint64 id = idOf(r);
    if (!id)
        return {};
    auto of = [id](BXChangeKind kind, bool special = false, const QString &field = QString()) {
        return BXUnknownWrites::outcomeTextOf(kind, id, special, field);
    };
    const QString deleted = QStringLiteral("deleted");
    QString note;
    switch (entityOf(r)) {
    case Entity::Article:
        note = of(BXChangeKind::Article, false, deleted);
        if (note.isEmpty())
            note = of(BXChangeKind::Like);
        if (note.isEmpty())
            note = of(BXChangeKind::Article);
        break;
    case Entity::Magazine:
        note = of(BXChangeKind::Magazine, false, deleted);
        if (note.isEmpty())
            note = of(BXChangeKind::Subscription);
        break;
    case Entity::Special: note = of(BXChangeKind::Subscription, true); break;
    case Entity::User: note = of(BXChangeKind::Follow); break;
    case Entity::Comment: note = of(BXChangeKind::Comment, false, deleted); break;
    case Entity::Message: note = of(BXChangeKind::Message, false, deleted); break;
    default: break;
    }
    return note;
}

// A note's pill: small white text on a dark rounded ground, the look of every waiting note.
void paintPill(QPainter &p, const QRectF &pill, const QString &text)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    const double radius = std::min(pill.height(), double(p.fontMetrics().height() + 4)) / 2.0;
    p.drawRoundedRect(pill, radius, radius);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, text);
}

constexpr int kNoteFont = 11;
constexpr int kNotePad = 12; // beside the text, both sides together
constexpr int kNoteRight = 8;  // from the row's right edge
constexpr int kNoteBottom = 5; // from the row's bottom edge
constexpr int kNoteGap = 3;    // above a line of its own, under the row's texts

// What a waiting row says: the sentence of its write, or that it waits.
QString rowSays(bool waiting, const QString &note)
{
    return note.isEmpty() && waiting ? QStringLiteral("确认中") : note;
}

// What a row's pill shows and where, in the row.
struct Pill {
    QRect rect;
    QStringList lines;
};

// Where the labels of `row` draw their text, in the row; `firstLine`: the bottom of its first line.
QList<QRect> textsOfRow(const QWidget *row, int *firstLine)
{
    QList<QRect> out;
    QList<QRect> labels;
    int first = row->height();
    for (const UILabel *l : row->findChildren<UILabel *>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(row))
            continue;
        const QRect at(l->mapTo(row, QPoint(0, 0)), l->size());
        if (!at.intersects(row->rect()))
            continue;
        first = std::min(first, at.top());
        labels << at;
        const int advance = std::min(at.width(), l->fontMetrics().horizontalAdvance(l->text()) + 2);
        const Qt::Alignment a = l->alignment();
        const int x = a & Qt::AlignRight ? at.right() - advance : a & Qt::AlignHCenter ? at.center().x() - advance / 2 : at.left();
        out << QRect(x, at.top(), advance, at.height());
    }
    for (const QRect &at : std::as_const(labels))
        if (at.top() < first + 8)
            *firstLine = std::max(*firstLine, at.bottom() + 1);
    return out;
}

// A place for `note` in `row` that covers none of its texts: at the row's right edge below its
// first line (its title), as low as it lies clear of the texts there (a description, a count); in
// one line (cut to the row's width), else in two broken after the sentence's comma. None where
// neither lies clear.
std::optional<Pill> clearPill(const QWidget *row, const QFontMetrics &fm, const QString &note)
{
    int below = 2;
    const QList<QRect> texts = textsOfRow(row, &below);
    auto lowestClear = [&](const QStringList &lines) -> std::optional<Pill> {
        int w = 0;
        for (const QString &l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        const QRect bottom(row->width() - w - kNotePad - kNoteRight, 0, w + kNotePad, int(lines.size()) * fm.height() + 4);
        for (QRect r = bottom.translated(0, row->height() - bottom.height() - kNoteBottom); r.top() >= below; r.translate(0, -1))
            if (std::none_of(texts.begin(), texts.end(), [&](const QRect &t) { return t.intersects(r); }))
                return Pill{r, lines};
        return std::nullopt;
    };
    if (const auto p = lowestClear({fm.elidedText(note, Qt::ElideRight, std::max(0, row->width() - 16 - kNotePad))}))
        return p;
    if (const qsizetype comma = note.indexOf(QChar(0xFF0C)); comma > 0 && comma < note.size() - 1)
        return lowestClear({note.left(comma + 1), note.mid(comma + 1)});
    return std::nullopt;
}

// The colour a row is drawn on: its own, its content's or its list's, else white.
QColor groundOf(const QWidget *row)
{
    if (const auto *cell = qobject_cast<const UITableViewCell *>(row))
        for (const UIView *v : {static_cast<const UIView *>(cell), qobject_cast<const UIView *>(cell->contentView())})
            if (v && v->backgroundColor().alpha() == 255)
                return v->backgroundColor();
    for (const QWidget *w = row; w; w = w->parentWidget()) {
        if (const auto *v = qobject_cast<const UIView *>(w); v && v->backgroundColor().alpha() == 255)
            return v->backgroundColor();
        if (qobject_cast<const UITableView *>(w))
            break;
    }
    return Qt::white;
}

// Over a row whose record's deletion got no answer: a light veil; over it, or over a row whose
// record's state is unknown (a like, a subscription, a follow), the write's sentence in a small
// pill at the row's right edge, below its title, clear of its texts (a list gives a row whose texts
// leave no such place a line of its own under them: BXChanges::noteRoom). It takes no input, so the
// row opens, swipes and answers its menu as any row does.
class RowWaitVeil : public QWidget
{
public:
    static constexpr const char *kName = "_bx_row_waits";

    explicit RowWaitVeil(QWidget *row)
        : QWidget(row)
    {
        setObjectName(QLatin1String(kName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFont(UIFont::systemFont(kNoteFont));
        setGeometry(row->rect());
        row->installEventFilter(this);
    }
    void say(bool veiled, const QString &note)
    {
        m_veiled = veiled;
        // What the pill says (the sentence itself, also when it is cut to the row's width).
        setProperty("note", note);
        const Pill at = pill();
        setProperty("noteRect", at.rect);
        setProperty("noteLines", at.lines);
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    // Where no place is clear (a row outside a list's care, not given its line), at the bottom right.
    Pill pill() const
    {
        const QString note = property("note").toString();
        if (const QWidget *row = parentWidget())
            if (const auto p = clearPill(row, fontMetrics(), note))
                return *p;
        const QString one = fontMetrics().elidedText(note, Qt::ElideRight, std::max(0, width() - 16 - kNotePad));
        const int w = fontMetrics().horizontalAdvance(one) + kNotePad;
        const int h = fontMetrics().height() + 4;
        return Pill{QRect(width() - w - kNoteRight, height() - h - kNoteBottom, w, h), {one}};
    }
    void resizeEvent(QResizeEvent *) override { setProperty("noteRect", pill().rect); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The line its list gave the note: the row's ground down from over its own bottom rule, and
        // the rule under the line.
        if (const double room = parentWidget()->property("noteRoom").toDouble(); room > 0) {
            const double px = 1.0 / std::max(1.0, devicePixelRatioF());
            p.fillRect(QRectF(0, height() - room - 1, width(), room + 1), groundOf(parentWidget()));
            p.fillRect(QRectF(0, height() - px, width(), px), QColor(0xc8, 0xc7, 0xcc));
        }
        if (m_veiled)
            p.fillRect(rect(), QColor(255, 255, 255, 140));
        const Pill at = pill();
        setProperty("noteRect", at.rect);
        setProperty("noteLines", at.lines);
        paintPill(p, QRectF(at.rect), at.lines.join(QLatin1Char('\n')));
    }

private:
    bool m_veiled = false;
};

// Beside a control drawn waiting outside a list's rows (a detail's 订阅, 关注, heart): the write's
// sentence in the same pill, under the control, or over it where the screen has no room below. It
// lies on the control's screen, follows the control as it or what holds it moves (a header
// scrolled), shows only while the control is in sight, and takes no input.
class ControlNote : public QWidget
{
public:
    static constexpr const char *kName = "_bx_control_note";

    ControlNote(QWidget *control, const QString &note)
        : m_control(control)
    {
        setObjectName(QLatin1String(kName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFont(UIFont::systemFont(kNoteFont));
        setProperty("note", note);
        control->setProperty("_bx_control_note", QVariant::fromValue<QObject *>(this));
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
        place();
    }
    ~ControlNote() override
    {
        if (m_control)
            m_control->setProperty("_bx_control_note", QVariant());
    }
    static ControlNote *of(QWidget *control)
    {
        return dynamic_cast<ControlNote *>(control->property("_bx_control_note").value<QObject *>());
    }
    void say(const QString &note)
    {
        setProperty("note", note);
        place();
    }
    void place()
    {
        QWidget *c = m_control;
        if (!c)
            return;
        UIViewController *screen = UIViewController::enclosingController(c);
        QWidget *host = screen ? screen->view() : c->window();
        if (!host)
            return;
        if (parentWidget() != host)
            setParent(host);
        watch();
        const int w = fontMetrics().horizontalAdvance(property("note").toString()) + kNotePad;
        const int h = fontMetrics().height() + 4;
        const QRect control(c->mapTo(host, QPoint(0, 0)), c->size());
        const int x = std::clamp(control.center().x() - w / 2, 4, std::max(4, host->width() - w - 4));
        const bool under = control.bottom() + 4 + h <= host->height() || control.top() - 4 - h < 0;
        setGeometry(x, under ? control.bottom() + 4 : control.top() - 4 - h, w, h);
        setVisible(c->isVisible() && !c->visibleRegion().isEmpty());
        raise();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (!m_placing) {
                m_placing = true;
                QMetaObject::invokeMethod(this, [this] {
                    m_placing = false;
                    place();
                }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintPill(p, QRectF(rect()), property("note").toString());
    }

private:
    // The control and every view that holds it, up to the screen: a move of any moves the control.
    void watch()
    {
        for (QWidget *w = m_control; w && w != parentWidget(); w = w->parentWidget())
            if (!m_watched.contains(w)) {
                m_watched << w;
                w->installEventFilter(this);
            }
        if (parentWidget() && !m_watched.contains(parentWidget())) {
            m_watched << parentWidget();
            parentWidget()->installEventFilter(this);
        }
    }
    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_watched;
    bool m_placing = false;
};

QWidget *rowOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<UITableViewCell *>(w))
            return w;
    return nullptr;
}
}

QString waitingNote(const BXModelPtr &record, bool held)
{
    if (!record || !BXUnknownWrites::any())
        return {};
    if (!held)
        return ownNote(*record);
    QString note;
    forEachHeld(record, 0, [&](const BXModelPtr &r, int) {
        if (note.isEmpty())
            note = ownNote(*r);
    });
    return note;
}

QString waitingNote(const BXModelList &records)
{
    for (const BXModelPtr &r : records)
        if (QString note = waitingNote(r, true); !note.isEmpty())
            return note;
    return {};
}

bool rowWaits(const BXModelPtr &row)
{
    if (!row || !BXUnknownWrites::any())
        return false;
    QList<BXModelPtr> selves{row};
    selves << row->wrappedRecords();
    for (const BXModelPtr &s : selves) {
        BXChangeKind kind;
        if (s && deletedAs(*s, kind) && idOf(*s) && deletionUnknown(kind, idOf(*s)))
            return true;
    }
    return false;
}

QString rowNote(const BXModelPtr &row)
{
    if (!row || !BXUnknownWrites::any())
        return {};
    QList<BXModelPtr> selves{row};
    selves << row->wrappedRecords();
    for (const BXModelPtr &s : selves) {
        BXChangeKind kind;
        if (s && deletedAs(*s, kind) && idOf(*s) && deletionUnknown(kind, idOf(*s)))
            return BXUnknownWrites::outcomeTextOf(kind, idOf(*s), false, QStringLiteral("deleted"));
    }
    for (const BXModelPtr &s : selves)
        if (QString note = s ? ownNote(*s) : QString(); !note.isEmpty())
            return note;
    return {};
}

double noteRoom(const QWidget *row, bool waiting, const QString &note)
{
    const QString says = rowSays(waiting, note);
    const QFontMetrics fm(UIFont::systemFont(kNoteFont));
    if (!row || says.isEmpty() || clearPill(row, fm, says))
        return 0;
    // One line under the lowest of its texts.
    int lowest = 2;
    for (const QRect &t : textsOfRow(row, &lowest))
        lowest = std::max(lowest, t.bottom() + 1);
    return std::max(0, lowest + kNoteGap + fm.height() + 4 + kNoteBottom - row->height());
}

void showRowWaiting(QWidget *row, bool waiting, const QString &note)
{
    if (!row)
        return;
    auto *veil = row->findChild<RowWaitVeil *>(QLatin1String(RowWaitVeil::kName), Qt::FindDirectChildrenOnly);
    row->setProperty("stateUnknown", waiting);
    if (!waiting && note.isEmpty()) {
        delete veil;
        return;
    }
    if (!veil)
        veil = new RowWaitVeil(row);
    veil->say(waiting, rowSays(waiting, note));
    // Above whatever the row placed or raised since.
    veil->setGeometry(row->rect());
    veil->show();
    veil->raise();
}

void showWaiting(QWidget *control, bool waiting)
{
    if (!control || control->property("stateUnknown").toBool() == waiting)
        return;
    control->setProperty("stateUnknown", waiting);
    UI::setAlpha(control, waiting ? 0.35 : 1.0);
}

void showWaiting(QWidget *control, const QString &note)
{
    if (!control)
        return;
    showWaiting(control, !note.isEmpty());
    ControlNote *said = ControlNote::of(control);
    // In a list's row the row says it, unless it waits on its deletion, which it says first.
    if (QWidget *row = rowOf(control)) {
        delete said;
        if (!row->property("stateUnknown").toBool())
            showRowWaiting(row, false, note);
        return;
    }
    if (note.isEmpty()) {
        delete said;
        return;
    }
    if (said)
        said->say(note);
    else
        new ControlNote(control, note);
}

bool notesSay(const QWidget *view, const QString &text)
{
    if (!view || text.isEmpty())
        return false;
    // A row's pill, a control's, or the band of a form or a sheet (BXOutcomeNote).
    for (const char *name : {RowWaitVeil::kName, ControlNote::kName, "outcomeNote"})
        for (const QWidget *n : view->findChildren<QWidget *>(QLatin1String(name)))
            if (n->property("note").toString() == text && n->isVisibleTo(view->window()) && view->isVisible())
                return true;
    return false;
}

}

namespace {
// Every schedule that lives: a pause that would end close to another's ends with it.
QList<BXAskWhileUnknown *> &schedules()
{
    static QList<BXAskWhileUnknown *> all;
    return all;
}
}

BXAskWhileUnknown::BXAskWhileUnknown(QObject *parent, std::function<bool()> waiting, std::function<void()> ask)
    : QObject(parent), m_waiting(std::move(waiting)), m_ask(std::move(ask))
{
    schedules() << this;
    m_timer.setObjectName(QStringLiteral("_bx_ask_while_unknown"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { askTogether(); });
}

void BXAskWhileUnknown::askTogether()
{
    // Every schedule whose ask is due within the moment asks now, with this one: their timers would
    // end apart (a coarse timer ends up to a twentieth of its pause early or late), and a read the
    // first asked could be answered before the next asks the same.
    QList<QPointer<BXAskWhileUnknown>> due{this};
    for (BXAskWhileUnknown *other : std::as_const(schedules()))
        if (other != this && other->m_timer.isActive() && other->m_timer.remainingTime() < kTogetherMs) {
            other->m_timer.stop();
            due << other;
        }
    QList<QPointer<BXAskWhileUnknown>> asking;
    for (const QPointer<BXAskWhileUnknown> &s : std::as_const(due)) {
        if (!s)
            continue;
        if (!s->m_waiting()) {
            s->m_pauseMs = 0;
            continue;
        }
        // The next pause first: asking may look at the schedule.
        s->m_pauseMs = std::min(s->m_pauseMs * 2, 30000);
        s->wait();
        asking << s;
    }
    // Asked one after the other in this turn: identical reads join the first on its way.
    for (const QPointer<BXAskWhileUnknown> &s : std::as_const(asking))
        if (s)
            s->m_ask();
}

BXAskWhileUnknown::~BXAskWhileUnknown()
{
    schedules().removeOne(this);
}

void BXAskWhileUnknown::wait()
{
    // Another schedule asks from half this pause on to a second past it: this one asks with it, so
    // the two ask at one moment from then on (a schedule started later joins the earlier one at its
    // next ask, rather than keeping its own moments beside it), and identical reads are one.
    int pause = m_pauseMs;
    int nearest = -1;
    for (const BXAskWhileUnknown *other : std::as_const(schedules())) {
        const int left = other != this && other->m_timer.isActive() ? other->m_timer.remainingTime() : -1;
        if (left >= m_pauseMs / 2 && left < m_pauseMs + kTogetherMs
            && (nearest < 0 || std::abs(left - m_pauseMs) < std::abs(nearest - m_pauseMs)))
            nearest = left;
    }
    if (nearest >= 0)
        pause = nearest;
    m_timer.start(pause);
}

void BXAskWhileUnknown::update()
{
    if (!m_waiting()) {
        m_pauseMs = 0;
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        m_pauseMs = 2000;
        wait();
    }
}
