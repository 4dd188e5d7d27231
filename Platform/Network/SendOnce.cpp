#include "Platform/Network/SendOnce.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <cstring>

namespace {
// Read once from the start, never rewound. Not sequential and of a known size, so Qt reads it as
// it sends instead of copying it into a buffer of its own that it could rewind.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray body)
        : m_body(std::move(body))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_body.size(); }
    bool reset() override { return false; }
    bool seek(qint64 pos) override { return pos >= QIODevice::pos() && QIODevice::seek(pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_body.size()) - pos());
        if (n <= 0)
            return 0;
        std::memcpy(data, m_body.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_body;
};
}

namespace SendOnce {
QNetworkReply *send(QNetworkAccessManager *nam, const QNetworkRequest &request, const QByteArray &method,
                    const QByteArray &body)
{
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = nam->sendCustomRequest(request, method, device);
    device->setParent(reply);
    return reply;
}
}
