#pragma once
// The development world: users, magazines, articles, special topics and everything users do to
// them, kept in one SQLite file. Every route of the development service is a view of it, so an id
// names the same thing on every screen and every write shows wherever it is read.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVariant>

struct sqlite3;
class TestServer;
struct TestRequest;

class DevWorld
{
public:
    static constexpr qint64 kMe = 1001; // the development account, the one a device signs in as

    DevWorld() = default;
    ~DevWorld();
    DevWorld(const DevWorld &) = delete;
    DevWorld &operator=(const DevWorld &) = delete;

    // Opens (or creates from the seed) the world in `dir`; `reset` starts again from the seed.
    bool open(const QString &dir, bool reset, QString *error);
    QString file() const { return m_file; }

    void setBase(const QString &base) { m_base = base; }
    QString base() const { return m_base; }

    // SQL with bound parameters.
    bool exec(const QString &sql, const QVariantList &args = {});
    QList<QJsonObject> rows(const QString &sql, const QVariantList &args = {});
    QJsonObject row(const QString &sql, const QVariantList &args = {});
    QVariant value(const QString &sql, const QVariantList &args = {});
    QByteArray blob(const QString &sql, const QVariantList &args = {});
    qint64 insert(const QString &sql, const QVariantList &args = {});
    qint64 count(const QString &sql, const QVariantList &args = {}) { return value(sql, args).toLongLong(); }
    void begin() { exec(QStringLiteral("BEGIN")); }
    // Commits, or rolls back when a statement since begin() failed.
    void commit();
    QString lastError() const { return m_error; }
    // Whether a statement failed since the last clearFailure() (a busy file, a full disk).
    bool failed() const { return m_failed; }
    void clearFailure();

    // Devices are told apart by their request token; a token is bound to the account while the
    // device is signed in. The viewer is the account of the request being answered (0: a guest),
    // the one whose likes, subscriptions and follows the records show.
    QString issueToken();
    qint64 accountOf(const QByteArray &token);
    bool bindToken(const QByteArray &token, qint64 account);
    qint64 viewer() const { return m_viewer; }
    void setViewer(qint64 account) { m_viewer = account; }

    // Answers of a path sent `ms` late (0: at once); what the request writes is written at once.
    void setHold(const QString &path, int ms);
    int hold(const QString &path) const { return m_holds.value(path); }
    // Requests of a path are carried out, then their connection closes without an answer.
    void setCloseUnanswered(const QString &path, bool on);
    bool closesUnanswered(const QString &path) const { return m_closes.contains(path); }
    // The account's articles (my.article) listed oldest first instead of newest first.
    void setArticlesOldestFirst(bool on) { m_oldestFirst = on; }
    bool articlesOldestFirst() const { return m_oldestFirst; }

    // Records as the screens read them.
    QJsonObject article(qint64 id);
    QJsonObject magazine(qint64 id);
    QJsonObject user(qint64 id);
    QJsonObject special(qint64 id);
    QJsonArray articles(const QList<qint64> &ids);
    QJsonArray magazines(const QList<qint64> &ids);
    QJsonArray users(const QList<qint64> &ids);
    QJsonArray specials(const QList<qint64> &ids);
    QList<qint64> ids(const QString &sql, const QVariantList &args = {});

    bool articleExists(qint64 id);
    bool magazineExists(qint64 id);
    bool userExists(qint64 id);
    bool specialExists(qint64 id);

    // Addresses of the world's pages and pictures on this service.
    QString img(const QString &name, int w, int h) const;
    QString page(const QString &kind, qint64 id) const;
    QJsonObject action(const QString &rel, const QString &method = QStringLiteral("GET"),
                       const QString &query = QString()) const;
    QJsonArray actions(const QStringList &rels) const; // reads GET, writes POST as in the launch document
    static QString now();

private:
    bool createSchema();
    bool upgrade();
    QList<QJsonObject> keptSessions();
    bool seed();
    QJsonObject picture(const QString &name, int w, int h, qint64 fileId = 0) const;

    sqlite3 *m_db = nullptr;
    QString m_file;
    QString m_base;
    QString m_error;
    bool m_failed = false;
    qint64 m_viewer = 0;
    QHash<QString, int> m_holds;
    QSet<QString> m_closes;
    bool m_oldestFirst = false;
};

// A request's parameter, whether it came in the query or the form.
QString devParam(const TestRequest &r, const QString &key);
int devPage(const TestRequest &r);
