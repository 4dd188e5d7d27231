// The yardstick for the article as a user meets it: a bare QWebEngineView program with rows
// and a back button, set up the way Qt documents it. A row's click shows the view loading the
// row's page (the view, and with it the engine, made at the first click and kept); the back
// button or Escape shows the rows again and leaves the page, as Quiv's back takes its article
// screen away, so every later click loads its page again rather than showing it still there.
// Usage: bench_article_screen_bare [--size WxH] URL...
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

namespace {
constexpr int kBar = 64;
constexpr int kRow = 100;
}

class Window : public QWidget
{
public:
    explicit Window(const QStringList &urls)
        : m_urls(urls)
    {
        setStyleSheet(QStringLiteral("background: white;"));
        m_back = new QPushButton(QStringLiteral("返回"), this);
        m_back->setGeometry(8, 20, 60, 36);
        connect(m_back, &QPushButton::clicked, this, &Window::back);
        m_rows = new QWidget(this);
        m_rows->setAttribute(Qt::WA_StyledBackground); // white, and opaque over the view beneath
        for (int i = 0; i < urls.size(); ++i) {
            auto *row = new QPushButton(QStringLiteral("文章 %1  %2").arg(i + 1).arg(urls[i].section('/', -1)), m_rows);
            row->setGeometry(0, i * kRow, 375, kRow - 1);
            row->setFlat(true);
            connect(row, &QPushButton::clicked, this, [this, i] { open(i); });
        }
    }
    void layOut()
    {
        m_rows->setGeometry(0, kBar, width(), height() - kBar);
        if (m_view)
            m_view->setGeometry(0, kBar, width(), height() - kBar);
    }

protected:
    void resizeEvent(QResizeEvent *) override { layOut(); }
    // Escape goes back wherever the focus is (the page takes it).
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && m_view && m_rows->isHidden()) {
            back();
            return true;
        }
        return false;
    }

private:
    void open(int i)
    {
        if (!m_view) {
            m_view = new QWebEngineView(this);
            layOut();
        }
        m_view->load(QUrl(m_urls.value(i)));
        m_rows->hide();
        m_view->show();
        m_view->raise();
    }
    void back()
    {
        // The view stays shown under the rows while it goes blank, so the next click starts from
        // a blank page rather than a last frame of this one.
        if (m_view)
            m_view->setUrl(QUrl(QStringLiteral("about:blank")));
        m_rows->show();
        m_rows->raise();
        setFocus();
    }
    QStringList m_urls;
    QPushButton *m_back = nullptr;
    QWidget *m_rows = nullptr;
    QWebEngineView *m_view = nullptr;
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QSize size(375, 667);
    if (args.value(0) == QLatin1String("--size")) {
        const QStringList wh = args.value(1).split('x');
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        args = args.mid(2);
    }
    Window w(args);
    app.installEventFilter(&w);
    w.resize(size);
    w.show();
    w.setFocus();
    return app.exec();
}
