// quiv-devserver: the local development service. Serves the development world on 127.0.0.1.
#include "DevService.h"
#include "tests/support/TestServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Pictures are drawn with QPainter; the service never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quiv-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local development service for Quiv"));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 8642)."),
                               QStringLiteral("N"), QStringLiteral("8642"));
    QCommandLineOption dirOpt(QStringLiteral("fixtures"), QStringLiteral("Fixture folder."), QStringLiteral("DIR"),
                              DevService::bundledFixtures());
    QCommandLineOption dataOpt(QStringLiteral("data"),
                               QStringLiteral("Folder the world is kept in (default %1).").arg(DevService::defaultDataDir()),
                               QStringLiteral("DIR"), DevService::defaultDataDir());
    QCommandLineOption resetOpt(QStringLiteral("reset"), QStringLiteral("Start the world again from its seed."));
    QCommandLineOption refuseOpt(QStringLiteral("refuse"),
                                 QStringLiteral("Refuse the action REL with the text INFO (repeatable)."),
                                 QStringLiteral("REL[:INFO]"));
    QCommandLineOption holdOpt(QStringLiteral("hold"),
                               QStringLiteral("Send the answers of the action REL MS milliseconds late; what it writes is "
                                              "written at once (repeatable)."),
                               QStringLiteral("REL:MS"));
    QCommandLineOption closeOpt(QStringLiteral("close"),
                                QStringLiteral("Carry out the action REL, then close the connection without an answer "
                                               "(repeatable)."),
                                QStringLiteral("REL"));
    parser.addOptions({portOpt, dirOpt, dataOpt, resetOpt, refuseOpt, holdOpt, closeOpt});
    // process() answers --help and rejects unknown options itself, exiting before the checks
    // below.
    parser.process(app);

    bool ok = false;
    // toUInt fails on text such as "abc", leaving ok false. "0" and anything above 65535 are
    // refused too, so the quint16 cast below cannot wrap. A bad port exits with 2, other startup
    // failures with 1.
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        std::fprintf(stderr, "quiv-devserver: bad port %s\n", qPrintable(parser.value(portOpt)));
        return 2;
    }
    DevService::Options options;
    options.dataDir = parser.value(dataOpt);
    options.reset = parser.isSet(resetOpt);
    options.fixtures = parser.value(dirOpt);
    // Refusals and closes are handed over as raw REL[:INFO] and REL strings; only holds are parsed
    // here.
    options.refusals = parser.values(refuseOpt);
    options.closes = parser.values(closeOpt);
    QString error;
    for (const QString &hold : parser.values(holdOpt))
        if (!DevService::addHold(options, hold, &error)) {
            std::fprintf(stderr, "quiv-devserver: %s\n", qPrintable(error));
            return 1;
        }
    TestServer server(quint16(port), nullptr);
    server.setRecording(false); // the request log is for tests; a running service keeps nothing
    if (!server.isListening()) {
        std::fprintf(stderr, "quiv-devserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Start failures, such as a world file that cannot be opened, come back as a null pointer with
    // the reason in error.
    const std::unique_ptr<DevWorld> world = DevService::start(server, options, &error);
    if (!world) {
        std::fprintf(stderr, "quiv-devserver: %s\n", qPrintable(error));
        return 1;
    }
    // A status of 0 stands for a connection closed without an answer. The flush makes each line
    // appear at once when standard output is a pipe rather than a terminal.
    server.setAnswerLog([](const TestRequest &req, int status) {
        if (status == 0)
            std::printf("%s %s closed without an answer\n", req.method.constData(), req.path.toUtf8().constData());
        else
            std::printf("%s %s %d\n", req.method.constData(), req.path.toUtf8().constData(), status);
        std::fflush(stdout);
    });
    // Printed only after every step above succeeded, so this line marks the service as ready.
    std::printf("quiv-devserver listening on %s (world: %s)\n", qPrintable(server.baseUrl()), qPrintable(world->file()));
    std::fflush(stdout);
    return app.exec();
}
