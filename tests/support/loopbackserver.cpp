#include "tests/support/loopbackserver.h"

#include "tests/support/testdata.h"

#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <openssl/crypto.h>

#include <condition_variable>
#include <mutex>

namespace testsupport {

QString CertFolder()
{
    return TestDataPath(u"net");
}

ServerIdentity FixtureIdentity(const QString& name)
{
    QFile cert(CertFolder() + u'/' + name + QStringLiteral(".pem"));
    QFile key(CertFolder() + u'/' + name + QStringLiteral(".key"));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return {};
    return {cert.readAll(), key.readAll()};
}

QList<QByteArray> Request::HeaderValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            values << v;
    return values;
}

QByteArray Request::Header(const QByteArray& name) const
{
    return HeaderValues(name).value(0);
}

namespace {

// The host name a TLS ClientHello asks for (its server_name extension); empty when the
// bytes are not a whole ClientHello record or name no host.
QByteArray ServerNameOf(const QByteArray& hello)
{
    const auto byte = [&](qsizetype at) { return at < hello.size() ? int(uchar(hello[at])) : -1; };
    const auto u16 = [&](qsizetype at) { return byte(at) < 0 || byte(at + 1) < 0 ? -1 : byte(at) << 8 | byte(at + 1); };
    if (byte(0) != 0x16 || byte(5) != 0x01) // a handshake record holding a ClientHello
        return {};
    qsizetype at = 5 + 4 + 2 + 32; // handshake header, version, random
    if (byte(at) < 0)
        return {};
    at += 1 + byte(at); // session id
    if (u16(at) < 0)
        return {};
    at += 2 + u16(at); // cipher suites
    if (byte(at) < 0)
        return {};
    at += 1 + byte(at); // compression methods
    if (u16(at) < 0)
        return {};
    const qsizetype end = at + 2 + u16(at);
    for (at += 2; at + 4 <= end && u16(at + 2) >= 0;) {
        const int type = u16(at);
        const int length = u16(at + 2);
        if (type == 0) { // server_name: list length, name type 0, name length, name
            if (byte(at + 6) != 0 || u16(at + 7) < 0)
                return {};
            return hello.mid(at + 9, u16(at + 7));
        }
        at += 4 + length;
    }
    return {};
}

// Hands over each connection as a QSslSocket that has not started TLS yet, so that
// the server can read the ClientHello first.
class SslListener : public QTcpServer
{
public:
    QSslConfiguration config;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSslConfiguration(config);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }
};

} // namespace

// The server's thread: makes the server, runs its event loop until quit, then frees it
// there. What the test thread and the server's thread share is handed over through
// the standard library's locks only (and the thread's start and end), never through
// Qt's event queue, so that thread checkers see every hand-over.
class ServerThread final : public QThread
{
public:
    explicit ServerThread(std::function<void(ServerThread&)> body) : body_(std::move(body)) { }
    int RunEventLoop() { return exec(); }

protected:
    void run() override { body_(*this); }

private:
    std::function<void(ServerThread&)> body_;
};

struct LoopbackServer::Impl
{
    Mode mode;
    QByteArray proxyCredentials;
    std::unique_ptr<ServerThread> thread;
    QTcpServer* server = nullptr; // lives in thread
    mutable std::mutex mutex;
    // The server's thread started serving, and stopped (QThread's own end is
    // signalled through Qt's locks).
    std::condition_variable stateSignal;
    bool started = false;
    bool stopped = false;
    quint16 port = 0;
    Handler handler;
    QList<Request> requests;

    void Record(const Request& r)
    {
        std::lock_guard lock(mutex);
        requests.append(r);
    }

    Reply Answer(const Request& r)
    {
        Handler h;
        {
            std::lock_guard lock(mutex);
            requests.append(r);
            h = handler;
        }
        return h ? h(r) : Reply{404, "Not Found", "no handler"};
    }

    // On the server's thread.
    void Run(ServerThread& self, const ServerIdentity& identity)
    {
        if (mode == Mode::Https) {
            auto* ssl = new SslListener;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(identity.certificatePem));
            QSslKey key(identity.keyPem, QSsl::Rsa);
            if (key.isNull())
                key = QSslKey(identity.keyPem, QSsl::Ec);
            config.setPrivateKey(key);
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->config = config;
            server = ssl;
        } else {
            server = new QTcpServer;
        }
        QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this] {
            while (QTcpSocket* s = server->nextPendingConnection())
                Serve(s);
        });
        server->listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard lock(mutex);
            port = server->serverPort();
            started = true;
            stateSignal.notify_all();
        }
        self.RunEventLoop();
        delete server;
        server = nullptr;
        // OpenSSL frees a thread's random generators and error state when it learns
        // that the thread ends, which for a Qt thread can come after the process's
        // leak check; the server's thread says so itself.
        OPENSSL_thread_stop();
        {
            std::lock_guard lock(mutex);
            // Signalled under the lock: the waiter frees the signal as soon as it
            // sees the flag.
            stopped = true;
            stateSignal.notify_all();
        }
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
        r.headers.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = r.Header("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return false;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        return true;
    }

    void SendReply(QTcpSocket* socket, const Reply& reply)
    {
        if (reply.stall)
            return; // the socket closes when the server goes
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
        head += "Content-Length: "
            + QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        for (const QByteArray& h : reply.headers)
            head += h + "\r\n";
        head += "\r\n";
        auto send = [socket, head, reply]() {
            // The head goes out before the body is queued (and, over TLS, encrypted
            // whole), so a client that stops at the head does not wait for a large body.
            socket->write(head);
            socket->flush();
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
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket))
            AwaitHello(ssl);
        else
            ServeRequest(socket, {});
    }

    // Notes the host the ClientHello names (it stays unread for the handshake), then
    // starts TLS and serves the request.
    void AwaitHello(QSslSocket* socket)
    {
        auto waiting = std::make_shared<QMetaObject::Connection>();
        const auto look = [this, socket, waiting] {
            const QByteArray head = socket->peek(5);
            if (head.size() < 5)
                return;
            qsizetype needed = 5;
            if (head[0] == 0x16) // a handshake record: its length follows
                needed += qsizetype(uchar(head[3])) << 8 | uchar(head[4]);
            if (socket->bytesAvailable() < needed)
                return;
            QObject::disconnect(*waiting);
            const QByteArray serverName = ServerNameOf(socket->peek(needed));
            socket->startServerEncryption();
            ServeRequest(socket, serverName);
        };
        *waiting = QObject::connect(socket, &QIODevice::readyRead, socket, look);
        if (socket->bytesAvailable() > 0)
            look();
    }

    void ServeRequest(QTcpSocket* socket, const QByteArray& serverName)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer, done, serverName] {
            if (*done)
                return;
            *buffer += socket->readAll();
            Request r;
            r.serverName = serverName;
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
        Record(r);
        if (!proxyCredentials.isEmpty() && r.Header("proxy-authorization") != "Basic " + proxyCredentials.toBase64()) {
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

LoopbackServer::LoopbackServer(Mode mode, const ServerIdentity& identity, const QByteArray& proxyCredentials)
    : d(std::make_unique<Impl>())
{
    d->mode = mode;
    d->proxyCredentials = proxyCredentials;
    d->thread = std::make_unique<ServerThread>([this, identity](ServerThread& self) { d->Run(self, identity); });
    d->thread->start();
    std::unique_lock lock(d->mutex);
    d->stateSignal.wait(lock, [this] { return d->started; });
}

LoopbackServer::~LoopbackServer()
{
    // A quit that comes before the event loop runs ends it as soon as it starts.
    d->thread->quit();
    {
        std::unique_lock lock(d->mutex);
        d->stateSignal.wait(lock, [this] { return d->stopped; });
    }
    d->thread->wait();
}

quint16 LoopbackServer::Port() const
{
    std::lock_guard lock(d->mutex);
    return d->port;
}

QString LoopbackServer::Url(const QString& path) const
{
    const QString scheme = d->mode == Mode::Https ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(Port()).arg(path);
}

void LoopbackServer::SetHandler(Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->handler = std::move(handler);
}

QList<Request> LoopbackServer::Requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

} // namespace testsupport
