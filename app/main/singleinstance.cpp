#include "app/main/singleinstance.h"
#include "app/main/applog.h"

#include "platform/os/fileio.h"
#include "platform/runtime/diagnostics.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <memory>

namespace app {

namespace {

constexpr int kConnectTimeoutMs = 2000;

// Another instance listens on Name: it gets the request, true once it is written.
bool Forward(const QString& Name, const QStringList& Files)
{
    QLocalSocket socket;
    socket.connectToServer(Name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(TSingleInstance::MakeRequest(Files));
    const bool written = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& Key, QObject* Parent) : QObject(Parent)
{
    const QString folder = SocketFolder();
    if (!folder.isEmpty())
        FSocketName = QDir(folder).filePath(SocketFileName(Key));
}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close(); // removes the socket file
}

QString TSingleInstance::SocketFolder()
{
    QString folder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && platform::IsPrivateFolder(runtime))
        folder = QDir(runtime).filePath(QStringLiteral("formularze"));
    else {
        const QByteArray home = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256);
        folder =
            QDir(QDir::tempPath()).filePath(QStringLiteral("formularze-") + QString::fromLatin1(home.toHex().left(12)));
    }
    return platform::MakePrivateFolder(folder) ? folder : QString();
}

QString TSingleInstance::SocketFileName(const QString& Key)
{
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(Key).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(24)) + QStringLiteral(".socket");
}

QByteArray TSingleInstance::MakeRequest(const QStringList& Files)
{
    QByteArray request = kActivate;
    for (const QString& file : Files)
        request += file.toUtf8() + '\n';
    return request + '\n';
}

bool TSingleInstance::ParseRequest(const QByteArray& Request, QStringList& Files)
{
    Files.clear();
    if (!Request.startsWith(kActivate) || !Request.endsWith("\n\n") || Request.size() > kMaxRequest)
        return false;
    const QByteArray body = Request.mid(kActivate.size(), Request.size() - kActivate.size() - 1);
    for (const QByteArray& line : body.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString file = QString::fromUtf8(line);
        // Only whole, absolute paths: nothing relative to this process's folder.
        if (line.contains('\0') || line.contains('\r') || !QDir::isAbsolutePath(file)
            || file.toUtf8() != line) {
            Files.clear();
            return false;
        }
        Files << file;
    }
    return true;
}

TSingleInstance::TResult TSingleInstance::Start(const QStringList& FilesToForward)
{
    if (FSocketName.isEmpty()) {
        qCWarning(lcApp) << "no private folder for the single-instance socket";
        return TResult::Unavailable;
    }
    // Two starts at the same moment take turns here. The lock is the opening's own
    // (closing, or a crash, lets it go), so nothing is written or synced for it:
    // every start passes here before its window shows.
    QFile lock(FSocketName + QStringLiteral(".lock"));
    if (!lock.open(QIODevice::ReadWrite))
        qCWarning(lcApp) << "single-instance lock file not opened:" << lock.errorString();
    else if (!platform::LockFileWithinTimeout(lock.handle(), platform::TLockKind::Exclusive))
        qCWarning(lcApp) << "single-instance lock not taken:" << platform::ErrnoText(errno);
    if (Forward(FSocketName, FilesToForward))
        return TResult::Forwarded;
    // Nobody answers: a socket file left there is a crashed instance's.
    QLocalServer::removeServer(FSocketName);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    FServer->setMaxPendingConnections(4);
    if (!FServer->listen(FSocketName)) {
        qCWarning(lcApp) << "single-instance socket:" << FServer->errorString();
        delete FServer;
        FServer = nullptr;
        return TResult::Unavailable;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    return TResult::First;
}

void TSingleInstance::Accept()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A request is read once it is whole (it ends with an empty line); anything
        // longer is dropped.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(kMaxRequest + 1 - buffer->size());
            if (buffer->size() > kMaxRequest) {
                socket->abort();
                return;
            }
            if (!buffer->endsWith("\n\n"))
                return;
            const QByteArray request = *buffer;
            buffer->clear();
            socket->disconnectFromServer();
            Answer(request);
        });
        // A peer that connects and sends nothing is let go.
        QTimer::singleShot(kConnectTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void TSingleInstance::Answer(const QByteArray& Request)
{
    QStringList files;
    if (!ParseRequest(Request, files))
        return;
    emit ActivateRequested();
    if (!files.isEmpty())
        emit OpenRequested(files);
}

} // namespace app
