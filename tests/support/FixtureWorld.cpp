/*
 * Turns a folder of fixture files into a test server's routes. `load` first sets a fallback for
 * unknown paths, then reads each *.json file in name order. It runs every route through
 * `substitute`, builds a path-and-query key and a reply, and registers it. `Mode` decides whether
 * a repeated key replaces the earlier route or stops the load with an error.
 */
#include "tests/support/FixtureWorld.h"

#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {
// Rebuilds the value recursively. Only string values get the placeholder replaced; object keys are
// copied as they are, and numbers, booleans and null come back unchanged.
QJsonValue substitute(const QJsonValue &v, const QString &base)
{
    switch (v.type()) {
    case QJsonValue::String:
        return QString(v.toString()).replace(FixtureWorld::placeholder(), base);
    case QJsonValue::Array: {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(substitute(e, base));
        return out;
    }
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), substitute(it.value(), base));
        return out;
    }
    default:
        return v;
    }
}

// Always returns false, so a caller can write `return fail(...)`; the text is kept only when the
// caller passed somewhere to keep it.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
}

namespace FixtureWorld {

QString placeholder() { return QStringLiteral("{{base}}"); }

bool load(TestServer &server, const QString &dir, QString *error, Mode mode)
{
    const QDir d(dir);
    if (!d.exists())
        return fail(error, QStringLiteral("no fixture folder %1").arg(dir));
    // Set before any file is read, so a load that fails part-way still has this fallback and the
    // routes of files read before the bad one.
    server.setFallback([](const TestRequest &) { return TestReply::json(envelope(QJsonObject())); });

    const QStringList files = d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("%1: cannot read").arg(name));
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
        if (perr.error != QJsonParseError::NoError)
            return fail(error, QStringLiteral("%1: %2 at %3").arg(name, perr.errorString()).arg(perr.offset));
        const QJsonArray routes = doc.object().value(QStringLiteral("routes")).toArray();
        for (const QJsonValue &rv : routes) {
            // The placeholder is substituted before the path is read, so "{{base}}" inside "path"
            // or "query" is replaced too.
            const QJsonObject r = substitute(rv, server.baseUrl()).toObject();
            const QString path = r.value(QStringLiteral("path")).toString();
            if (!path.startsWith(QLatin1Char('/')))
                return fail(error, QStringLiteral("%1: a route without a \"/path\"").arg(name));
            QString route = path;
            const QJsonObject query = r.value(QStringLiteral("query")).toObject();
            // QJsonObject walks its keys in sorted order, so {"b":2,"a":"x"} becomes "?a=x&b=2"
            // whatever order the file used.
            if (!query.isEmpty()) {
                QUrlQuery q;
                for (auto it = query.begin(); it != query.end(); ++it)
                    q.addQueryItem(it.key(), it.value().toVariant().toString());
                route += QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
            }
            TestReply reply;
            // A "body" is sent verbatim; otherwise an envelope is built, with sys_status and
            // api_status defaulting to 1.
            if (r.contains(QStringLiteral("body"))) {
                reply = TestReply::json(r.value(QStringLiteral("body")));
            } else {
                QJsonObject env = envelope(r.value(QStringLiteral("data")),
                                           r.value(QStringLiteral("sys_status")).toInt(1),
                                           r.value(QStringLiteral("api_status")).toInt(1),
                                           r.value(QStringLiteral("info")).toString());
                reply = TestReply::json(env);
            }
            // Overrides the status on both branches, defaulting to 200.
            reply.status = r.value(QStringLiteral("status")).toInt(200);
            reply.delayMs = r.value(QStringLiteral("delay_ms")).toInt(0);
            // addHandler also refuses a key that an earlier file registered, and the load stops at
            // that route.
            if (mode == Mode::Once) {
                if (!server.addHandler(route, [reply](const TestRequest &) { return reply; }))
                    return fail(error, QStringLiteral("%1: a second handler for %2").arg(name, route));
            } else {
                server.setReply(route, reply);
            }
        }
    }
    return true;
}

}
