// The yardstick: a plain Qt Widgets window of the same size, with a line of text.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 375,
                        argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 667);
    window.setStyleSheet(QStringLiteral("background: white"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Quiv"), &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.show();
    return app.exec();
}
