#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace app {

// One running program per user and settings folder. The first start listens on a
// local socket in a folder private to the user (mode 0700; the socket itself for the
// user only); a later start connects, sends its request and ends. A socket left by a
// crashed instance is removed and taken over.
//
// The request is the line "activate", then one line per file the later start was given
// (an absolute path, UTF-8), then an empty line. Anything else (another first line, a
// relative path, more than kMaxRequest bytes) is ignored as a whole.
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
    // FilesToForward: what a later start hands the running one to open (absolute paths).
    TResult Start(const QStringList& FilesToForward = {});

    // The socket's file name.
    QString SocketName() const { return FSocketName; }
    // The folder of the sockets: $XDG_RUNTIME_DIR/formularze, else one in the
    // temporary folder named after the user's home; made private.
    static QString SocketFolder();
    // The socket's name for a key: a hash, so that any folder name fits.
    static QString SocketFileName(const QString& Key);

    // The request's first line.
    static inline const QByteArray kActivate = QByteArrayLiteral("activate\n");
    static constexpr int kMaxRequest = 64 * 1024;
    // The request for Files; ParseRequest reads one back (false: not a request).
    static QByteArray MakeRequest(const QStringList& Files);
    static bool ParseRequest(const QByteArray& Request, QStringList& Files);

signals:
    // A second start asked this instance to come to the front...
    void ActivateRequested();
    // ...and to open these files, after ActivateRequested; not sent without files.
    void OpenRequested(const QStringList& Files);

private:
    void Accept();
    void Answer(const QByteArray& Request);
    QString FSocketName;
    QLocalServer* FServer = nullptr;
};

} // namespace app
