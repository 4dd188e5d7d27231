// The yardsticks: a bare Qt Widgets program that makes a two-field window from one GET, and with
// --window the same window at once, without the GET (the floor of a Widgets window alone).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

static double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int main(int argc, char **argv)
{
    // The clock starts before QApplication is built, so its construction counts toward the time to
    // the form.
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    // Without an argument the program exits with 2 before showing anything.
    if (argc < 2)
        return 2;
    const bool windowOnly = qstrcmp(argv[1], "--window") == 0;
    QWidget window;
    window.resize(375, 667);
    auto *layout = new QVBoxLayout(&window);
    auto *title = new QLineEdit(&window);
    auto *link = new QLineEdit(&window);
    layout->addWidget(title);
    layout->addWidget(link);
    layout->addStretch();
    window.show();
    auto onScreen = [&]() {
        // A zero timer lets the pending show and layout events run first; repaint then paints at
        // once, the printed line is what the harness waits for, and the program exits with code 3.
        QTimer::singleShot(0, &window, [&]() {
            window.repaint();
            std::printf("%8.1f ms  form on screen\nresident memory: %.1f MB\n", double(clock.nsecsElapsed()) / 1e6,
                        residentMegabytes());
            std::fflush(stdout);
            QApplication::exit(3);
        });
    };
    if (windowOnly) {
        onScreen();
        return app.exec();
    }
    QNetworkAccessManager nam;
    // Any argument other than --window is taken as the URL to fetch.
    QNetworkRequest req(QUrl(QString::fromLocal8Bit(argv[1])));
    req.setRawHeader("Token", "bench");
    QNetworkReply *reply = nam.get(req);
    QObject::connect(reply, &QNetworkReply::finished, &app, [&]() {
        // Missing keys yield empty strings, so a malformed answer still puts the form on screen.
        const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
        const QJsonObject content = data.value("url_content").toObject();
        title->setText(content.value("title").toString());
        link->setPlaceholderText(content.value("url").toString());
        onScreen();
    });
    return app.exec();
}
