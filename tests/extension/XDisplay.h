#pragma once
// A display of the test's own (Xvfb) on which the real executable shows its window: clicks and
// keys go in through XTEST (xdotool), the window's pixels come back through xwd. Each call
// blocks without running the test's event loop, so a test service on that loop answers nothing
// meanwhile.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <bit>

class XDisplay
{
public:
    ~XDisplay() { stop(); }

    static bool toolsPresent()
    {
        for (const char *tool : {"Xvfb", "xdotool", "xwd"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return false;
        return true;
    }

    // Starts the server on a free display; false when it does not come up.
    bool start()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({"-displayfd", "1", "-screen", "0", "640x800x24", "-nolisten", "tcp", "-noreset"});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        if (!m_server.waitForStarted(QuivTest::kWaitMs))
            return false;
        // The server writes the display number it took once it accepts clients.
        QByteArray out;
        const QDeadlineTimer deadline(QuivTest::kWaitMs);
        while (!out.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            out += m_server.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_name = QStringLiteral(":%1").arg(number);
        return true;
    }
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(QuivTest::kWaitMs)) {
            m_server.kill();
            m_server.waitForFinished(QuivTest::kWaitMs);
        }
    }
    QString name() const { return m_name; }

    // Runs one of the X tools on this display; its standard output.
    QByteArray tool(const QString &program, const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(QuivTest::kWaitMs)) {
            p.kill();
            p.waitForFinished(QuivTest::kWaitMs);
        }
        return p.readAllStandardOutput();
    }
    QByteArray xdotool(const QStringList &args) const { return tool(QStringLiteral("xdotool"), args); }

    // The visible window of a process, or an empty text.
    QString windowOf(qint64 pid) const
    {
        const QList<QByteArray> ids =
            xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).trimmed().split('\n');
        return QString::fromLatin1(ids.last());
    }

    // The window's pixels (a null image when they cannot be read).
    QImage grab(const QString &window) const
    {
        return fromXwd(tool(QStringLiteral("xwd"), {"-silent", "-id", window}));
    }

private:
    // A ZPixmap dump of 24 or 32 bits a pixel, the kinds a 24-bit display gives.
    static QImage fromXwd(const QByteArray &d)
    {
        if (d.size() < 100)
            return QImage();
        const auto field = [&d](int i) { return qFromBigEndian<quint32>(d.constData() + 4 * i); };
        const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), red = field(14),
                      green = field(15), blue = field(16), colours = field(19);
        const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
        const quint32 stride = bitsPerPixel / 8;
        if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < stride * width || !red || !green
            || !blue || d.size() < offset + qint64(bytesPerLine) * height)
            return QImage();
        const auto channel = [](quint32 v, quint32 mask) { return int((v & mask) >> std::countr_zero(mask)); };
        QImage image(int(width), int(height), QImage::Format_RGB32);
        for (quint32 y = 0; y < height; ++y) {
            const char *line = d.constData() + offset + qint64(y) * bytesPerLine;
            for (quint32 x = 0; x < width; ++x) {
                const uchar *p = reinterpret_cast<const uchar *>(line) + stride * x;
                quint32 v = 0;
                for (quint32 b = 0; b < stride; ++b)
                    v |= quint32(p[byteOrder == 0 ? b : stride - 1 - b]) << (8 * b);
                image.setPixel(int(x), int(y), qRgb(channel(v, red), channel(v, green), channel(v, blue)));
            }
        }
        return image;
    }

    QProcess m_server;
    QString m_name;
};
