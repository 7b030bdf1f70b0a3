#include "loopbackserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <openssl/crypto.h>

namespace testnet {

QString CertFolder()
{
    return QString::fromLocal8Bit(qgetenv("FZ_TEST_DATA")) + QStringLiteral("/net");
}

struct LoopbackServer::Impl
{
    Mode mode;
    QByteArray proxyCredentials;
    QThread thread;
    QTcpServer* server = nullptr; // lives in thread
    quint16 port = 0;
    QMutex mutex;
    Handler handler;
    std::atomic<int> requests{0};

    Reply Answer(const Request& r)
    {
        Handler h;
        {
            QMutexLocker lock(&mutex);
            h = handler;
        }
        ++requests;
        return h ? h(r) : Reply{404, "Not Found", "no handler"};
    }

    // Reads one request from the socket's buffer; false until it is complete.
    static bool TakeRequest(QByteArray& buffer, Request& r)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = r.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return false;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        return true;
    }

    void SendReply(QTcpSocket* socket, const Reply& reply)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
        head += "Content-Length: "
            + QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        for (const QByteArray& h : reply.headers)
            head += h + "\r\n";
        head += "\r\n";
        auto send = [socket, head, reply]() {
            socket->write(head);
            if (reply.chunkDelayMs <= 0) {
                socket->write(reply.body);
                socket->disconnectFromHost();
                return;
            }
            auto offset = std::make_shared<qsizetype>(0);
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, reply, offset, timer] {
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                socket->write(reply.body.mid(*offset, 16384));
                *offset += 16384;
                if (*offset >= reply.body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(reply.chunkDelayMs);
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    void Serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer, done] {
            if (*done)
                return;
            *buffer += socket->readAll();
            Request r;
            if (!TakeRequest(*buffer, r))
                return;
            *done = true;
            if (mode == Mode::Proxy)
                Proxy(socket, r, *buffer);
            else
                SendReply(socket, Answer(r));
        });
    }

    void Proxy(QTcpSocket* socket, const Request& r, const QByteArray& rest)
    {
        ++requests;
        if (!proxyCredentials.isEmpty()
            && r.headers.value("proxy-authorization") != "Basic " + proxyCredentials.toBase64()) {
            Reply refuse{407, "Proxy Authentication Required", {}};
            refuse.headers << "Proxy-Authenticate: Basic realm=\"test\"";
            SendReply(socket, refuse);
            return;
        }
        if (r.method != "CONNECT") {
            SendReply(socket, Reply{501, "Not Implemented", {}});
            return;
        }
        const quint16 targetPort = quint16(r.target.mid(r.target.lastIndexOf(':') + 1).toUInt());
        auto* upstream = new QTcpSocket(socket);
        QObject::connect(upstream, &QTcpSocket::connected, socket, [socket, upstream, rest] {
            socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            if (!rest.isEmpty())
                upstream->write(rest);
        });
        QObject::connect(upstream, &QIODevice::readyRead, socket,
                         [socket, upstream] { socket->write(upstream->readAll()); });
        QObject::connect(socket, &QIODevice::readyRead, upstream,
                         [socket, upstream] { upstream->write(socket->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, socket, [socket] { socket->disconnectFromHost(); });
        upstream->connectToHost(QHostAddress::LocalHost, targetPort);
    }
};

LoopbackServer::LoopbackServer(Mode mode, const QString& certFile, const QString& keyFile,
                               const QByteArray& proxyCredentials)
    : d(std::make_unique<Impl>())
{
    d->mode = mode;
    d->proxyCredentials = proxyCredentials;
    d->thread.start();
    QSemaphore ready;
    auto* starter = new QObject;
    starter->moveToThread(&d->thread);
    QMetaObject::invokeMethod(
        starter,
        [this, starter, &ready, certFile, keyFile] {
            if (d->mode == Mode::Https) {
                auto* ssl = new QSslServer;
                QSslConfiguration config = QSslConfiguration::defaultConfiguration();
                QFile cert(certFile), key(keyFile);
                cert.open(QIODevice::ReadOnly);
                key.open(QIODevice::ReadOnly);
                config.setLocalCertificate(QSslCertificate(cert.readAll()));
                config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
                config.setPeerVerifyMode(QSslSocket::VerifyNone);
                ssl->setSslConfiguration(config);
                d->server = ssl;
            } else {
                d->server = new QTcpServer;
            }
            QObject::connect(d->server, &QTcpServer::pendingConnectionAvailable, d->server, [this] {
                while (QTcpSocket* s = d->server->nextPendingConnection())
                    d->Serve(s);
            });
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
            delete starter;
            ready.release();
        },
        Qt::QueuedConnection);
    ready.acquire();
}

LoopbackServer::~LoopbackServer()
{
    QSemaphore done;
    auto* stopper = new QObject;
    stopper->moveToThread(&d->thread);
    QMetaObject::invokeMethod(
        stopper,
        [this, stopper, &done] {
            delete d->server;
            d->server = nullptr;
            delete stopper;
            // OpenSSL frees a thread's random generators and error state when it
            // learns that the thread ends, which for a Qt thread can come after the
            // process's leak check; the server's thread says so itself.
            OPENSSL_thread_stop();
            done.release();
        },
        Qt::QueuedConnection);
    done.acquire();
    d->thread.quit();
    d->thread.wait();
}

quint16 LoopbackServer::Port() const
{
    return d->port;
}

QString LoopbackServer::Url(const QString& path) const
{
    const QString scheme = d->mode == Mode::Https ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(d->port).arg(path);
}

void LoopbackServer::SetHandler(Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->handler = std::move(handler);
}

int LoopbackServer::Requests() const
{
    return d->requests.load();
}

} // namespace testnet
