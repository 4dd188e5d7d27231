/*
 * Builds the development service on a TestServer in a fixed order: it checks the options, opens a
 * DevWorld in its data folder, loads the fixture files as fixed answers, installs the DevRoutes
 * handlers, and only then applies refusals, holds and closes. Action names (rels) are the shared
 * key: DevRoutes::apiPath turns each into the path it is served on, and every rel a switch names
 * must be handed out by a route or appear somewhere in a fixture JSON file. Holds and closes are
 * kept in the world and read on each request by a single answer filter, so holdAnswers and
 * closeUnanswered still take effect after start. The handlers and the filter refer to the world,
 * so the returned pointer must outlive the server's use of them.
 */
#include "DevService.h"

#include "DevRoutes.h"
#include "tests/support/BuildTree.h"
#include "tests/support/FixtureWorld.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

namespace DevService {

// The per-user writable data location, so the world file stays between runs of the service.
QString defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quiv/devserver");
}

// The fixture folder kept with this tool's sources; start uses it whenever Options::fixtures is
// empty.
QString bundledFixtures() { return BuildTree::source(QStringLiteral("tools/devserver/fixtures")); }

namespace {
// Walks any JSON value depth-first and appends the string of every "rel" key found in an object at
// any depth, including objects nested in arrays. Duplicates are kept and scalars add nothing. For
// example, {"a":[{"rel":"x.y"}]} yields ["x.y"].
void collectRels(const QJsonValue &v, QStringList *out)
{
    // An array falls through to the object check below, which returns for it.
    if (v.isArray())
        for (const QJsonValue &e : v.toArray())
            collectRels(e, out);
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("rel")).isString())
        out->append(o.value(QStringLiteral("rel")).toString());
    for (const QJsonValue &e : o)
        collectRels(e, out);
}

// Every action the fixed answers (the launch document among them) hand out.
QStringList fixtureRels(const QString &dir)
{
    QStringList out;
    // Only *.json files directly in the folder are read, not subfolders. An unreadable file is
    // skipped, and one that is not a JSON object parses to an empty object that contributes
    // nothing.
    for (const QFileInfo &f : QDir(dir).entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            collectRels(QJsonDocument::fromJson(file.readAll()).object(), &out);
    }
    return out;
}

const QRegularExpression &relPattern()
{
    // Two or more dot-joined segments of lowercase letters, digits and underscores.
    // "account.login" matches; "login" and "Account.Login" do not. It is built once and shared.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+(\\.[a-z0-9_]+)+$"));
    return pattern;
}

QString badHold(const QString &value)
{
    return QStringLiteral("--hold %1: give an action and milliseconds from 1 to %2, such as account.login:3000")
        .arg(value)
        .arg(kHoldMaxMs);
}
// The one rule for a hold, used both when a --hold value is read and again by start, so holds put
// into Options directly are checked too.
bool holdIsGood(const QString &rel, int ms) { return relPattern().match(rel).hasMatch() && ms >= 1 && ms <= kHoldMaxMs; }
}

bool addHold(Options &options, const QString &value, QString *error)
{
    // Splits at the last colon. For "account.login:3000" this gives rel "account.login" and ms
    // 3000. "a.b:1:2" leaves rel "a.b:1", which fails the pattern.
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // With no colon, ok stays false. Text that is not a whole number, such as "3s" or an empty
    // tail, also leaves ok false, so both cases are rejected.
    const int ms = colon < 0 ? 0 : value.mid(colon + 1).toInt(&ok);
    if (!ok || !holdIsGood(value.left(colon), ms)) {
        if (error)
            *error = badHold(value);
        return false;
    }
    // A second hold for the same rel replaces the first.
    options.holds.insert(value.left(colon), ms);
    return true;
}

// Holds are keyed by API path, so every request to that action's path is delayed, whichever route
// answers it.
void holdAnswers(DevWorld &world, const QString &rel, int ms) { world.setHold(DevRoutes::apiPath(rel), ms); }

void closeUnanswered(DevWorld &world, const QString &rel, bool on)
{
    world.setCloseUnanswered(DevRoutes::apiPath(rel), on);
}

void articlesOldestFirst(DevWorld &world, bool on) { world.setArticlesOldestFirst(on); }

std::unique_ptr<DevWorld> start(TestServer &server, const Options &options, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<DevWorld>();
    };
    // Refusals, holds and closes are checked first, so a mistyped switch never starts a half-refusing service.
    for (auto it = options.holds.begin(); it != options.holds.end(); ++it)
        if (!holdIsGood(it.key(), it.value()))
            return fail(badHold(it.key() + QLatin1Char(':') + QString::number(it.value())));
    for (const QString &rel : options.closes)
        if (!relPattern().match(rel).hasMatch())
            return fail(QStringLiteral("--close %1: not an action name such as article.like").arg(rel));
    // Each refusal is "REL" or "REL:INFO", split at the first colon so INFO may itself contain
    // colons. An empty or missing INFO gets the default refusal text.
    QList<QPair<QString, QString>> refusals;
    for (const QString &r : options.refusals) {
        const int colon = r.indexOf(QLatin1Char(':'));
        const QString rel = colon < 0 ? r : r.left(colon);
        if (!relPattern().match(rel).hasMatch())
            return fail(QStringLiteral("--refuse %1: not an action name such as magazine.subscribe").arg(r));
        const QString info = colon < 0 ? QString() : r.mid(colon + 1);
        refusals.append({rel, info.isEmpty() ? QStringLiteral("服务暂时不可用，请稍后再试") : info});
    }

    auto world = std::make_unique<DevWorld>();
    // Every address the world builds (images, pages, action hrefs) starts from this base.
    world->setBase(server.baseUrl());
    QString why;
    if (!world->open(options.dataDir.isEmpty() ? defaultDataDir() : options.dataDir, options.reset, &why))
        return fail(why);
    if (!FixtureWorld::load(server, options.fixtures.isEmpty() ? bundledFixtures() : options.fixtures, &why,
                            FixtureWorld::Mode::Once))
        return fail(why);
    // A path the world does not serve is not found, never an empty success.
    server.setFallback(nullptr);
    // installAll fills the two trailing lists: the rels its routes hand out and the errors it met.
    // Both are read below.
    DevRoutes::Context context{server, *world, {}, {}};
    // The handlers hold the world: a start that fails once they are in takes them out again.
    auto failInstalled = [&](const QString &text) {
        // Only reached after installAll has run, so the handlers that refer to the world are
        // removed before the world is destroyed with the failed start.
        server.clearRoutes();
        return fail(text);
    };
    if (!DevRoutes::installAll(context))
        return failInstalled(context.errors.join(QStringLiteral("; ")));
    // Only an action the service hands out can be refused: a mistyped one would refuse nothing.
    const QStringList known = context.rels + fixtureRels(options.fixtures.isEmpty() ? bundledFixtures() : options.fixtures);
    for (const auto &r : refusals)
        if (!known.contains(r.first))
            return failInstalled(QStringLiteral("--refuse %1: the service hands out no action of that name").arg(r.first));
    for (auto it = options.holds.begin(); it != options.holds.end(); ++it)
        if (!known.contains(it.key()))
            return failInstalled(QStringLiteral("--hold %1: the service hands out no action of that name").arg(it.key()));
    for (const QString &rel : options.closes)
        if (!known.contains(rel))
            return failInstalled(QStringLiteral("--close %1: the service hands out no action of that name").arg(rel));
    // A refused action answers with the service's refusal wherever the screens send it.
    for (const auto &r : refusals)
        server.setReply(DevRoutes::apiPath(r.first), devRefuse(r.second));
    // Every answer, fixed, computed or refused, waits as long as its path is held; on a path told
    // to close, what the handler did stays done and no answer goes.
    DevWorld &w = *world;
    // Runs on every answer. The delay becomes the larger of the reply's own delay and the path's
    // hold, so a hold never shortens a slower fixed answer. A close only replaces the reply kind
    // after the handler has already run.
    server.setAnswerFilter([&w](const TestRequest &req, TestReply &reply) {
        reply.delayMs = qMax(reply.delayMs, w.hold(req.path));
        if (w.closesUnanswered(req.path))
            reply.kind = TestReply::Kind::Close;
    });
    // Applied only after every name has been checked, so a failed start leaves no hold or close in
    // the world.
    for (auto it = options.holds.begin(); it != options.holds.end(); ++it)
        holdAnswers(w, it.key(), it.value());
    for (const QString &rel : options.closes)
        closeUnanswered(w, rel);
    return world;
}

// If issuing fails, the token is empty, bindToken refuses it, and the empty string is returned.
QString signedInToken(DevWorld &world)
{
    const QString token = world.issueToken();
    world.bindToken(token.toUtf8(), DevWorld::kMe);
    return token;
}
}
