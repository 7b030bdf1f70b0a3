#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace app {

// One running program per user and settings folder. The first start listens on a
// local socket in a folder private to the user (mode 0700; the socket itself for the
// user only); a later start connects, sends the one request "activate" and ends. A
// socket left by a crashed instance is removed and taken over. Requests other than
// "activate" are ignored.
class TSingleInstance final : public QObject
{
    Q_OBJECT

public:
    // Key: what tells instances apart (the settings folder); the user's part comes
    // from the private folder.
    explicit TSingleInstance(const QString& Key, QObject* Parent = nullptr);
    ~TSingleInstance() override;

    enum class TResult {
        First, // this process listens now
        Forwarded, // another instance runs and was asked to come to the front
        Unavailable // no private folder or socket could be made: run without the check
    };
    TResult Start();

    // The socket's file name.
    QString SocketName() const { return FSocketName; }
    // The folder of the sockets: $XDG_RUNTIME_DIR/formularze, else one in the
    // temporary folder named after the user's home; made private.
    static QString SocketFolder();
    // The socket's name for a key: a hash, so that any folder name fits.
    static QString SocketFileName(const QString& Key);

    // The fixed request.
    static inline const QByteArray kActivate = QByteArrayLiteral("activate\n");

signals:
    // A second start asked this instance to come to the front.
    void ActivateRequested();

private:
    void Accept();
    QString FSocketName;
    QLocalServer* FServer = nullptr;
};

} // namespace app
