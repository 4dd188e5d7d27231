// quiv-devserver: the local development service. Serves the fixture world on 127.0.0.1.
#include "DevRoutes.h"
#include "tests/support/FixtureWorld.h"
#include "tests/support/TestServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

#ifndef QUIV_FIXTURE_DIR
#define QUIV_FIXTURE_DIR "fixtures"
#endif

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
                              QStringLiteral(QUIV_FIXTURE_DIR));
    parser.addOption(portOpt);
    parser.addOption(dirOpt);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        std::fprintf(stderr, "quiv-devserver: bad port %s\n", qPrintable(parser.value(portOpt)));
        return 2;
    }
    TestServer server(quint16(port), nullptr);
    if (!server.isListening()) {
        std::fprintf(stderr, "quiv-devserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    QString error;
    if (!FixtureWorld::load(server, parser.value(dirOpt), &error)) {
        std::fprintf(stderr, "quiv-devserver: %s\n", qPrintable(error));
        return 1;
    }
    DevRoutes::installAll(server);
    server.setAnswerLog([](const TestRequest &req, int status) {
        std::printf("%s %s %d\n", req.method.constData(), req.path.toUtf8().constData(), status);
        std::fflush(stdout);
    });
    std::printf("quiv-devserver listening on %s (fixtures: %s)\n", qPrintable(server.baseUrl()),
                qPrintable(parser.value(dirOpt)));
    std::fflush(stdout);
    return app.exec();
}
