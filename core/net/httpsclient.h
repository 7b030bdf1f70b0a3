#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace platform {
class TStringList;
}

namespace core {

// The names of the reasons a server certificate is refused, in the order the refusal
// box lists them.
QString CertificateReasonsText(uint32_t ReasonBits);
enum TCertificateReason : uint32_t {
    crBadData = 1u << 0,
    crRevoked = 1u << 1,
    crNotYetValid = 1u << 2,
    crExpired = 1u << 3,
    crInvalidSignature = 1u << 4,
    crUnknownCA = 1u << 5,
    crCAUnauthorized = 1u << 6,
    crCRLNotVerified = 1u << 7,
    crOCSPNotVerified = 1u << 8,
    crIdentityMismatch = 1u << 9,
    crNoKeyUsage = 1u << 10,
    crBlocked = 1u << 11,
};

// The program's HTTP and HTTPS client (over libcurl). Certificates are always checked
// against the system's trusted authorities (plus CAFile, when set) and the host name;
// nothing switches that off. A refused certificate fails the request with "Wystąpił
// problem "reasons" z certyfikatem strony host." (shown in a box as well when the
// request runs on the main thread). Redirections are followed only when RedirectionOn
// is set, only to https addresses and at most 10 times. Every request has a connect
// and a total time-out. A client is used on the thread that made it; Cancel may be
// called from any thread.
//
// Failures (no connection, time-out, refused certificate, a cancelled transfer, a
// reply through a proxy whose status is not 2xx) raise platform::Exception.
class TMainElHTTPSClient
{
public:
    TMainElHTTPSClient();
    ~TMainElHTTPSClient();
    TMainElHTTPSClient(const TMainElHTTPSClient&) = delete;
    TMainElHTTPSClient& operator=(const TMainElHTTPSClient&) = delete;

    // GET into Stream; the HTTP status (also ResponseCode). OnGetEnd fires afterwards,
    // also when the request failed.
    int32_t Get(const QString& URL, QIODevice& Stream);
    // GET as text: the body in Windows-1250 for status 200, empty otherwise.
    QString Get(const QString& URL);
    // POST of a text (UTF-8) or of a list's text (no list: 0); the status. ContentType
    // names the body's type (empty: the form type libcurl sends).
    int32_t Post(const QString& URL, const QString& Data);
    int32_t Post(const QString& URL, const platform::TStringList* Data);
    // The size a server announces for URL (Content-Length of a request whose body is
    // not read) when its status is below 400; 0 when unknown or on any failure.
    int64_t ProbeContentLength(const QString& URL);
    // The last transfer ended before the body the server announced was complete.
    bool ShortBody() const { return FShortBody; }
    // The reply body of the last POST.
    const QByteArray& PostReply() const { return FPostReply; }
    int32_t ResponseCode() const { return FLastGetCode; }

    bool Connected() const { return FConnected; }
    void Disconnect();
    // Aborts the running transfer at its next progress step (any thread).
    void Cancel() { FCancelled.store(true); }

    // Connection settings.
    bool SSLEnabled = false;
    bool UseHTTPProxy = false;
    QString ProxyHost;
    int32_t ProxyPort = 0;
    QString ProxyUserName;
    QString ProxyPassword;
    QString NoProxy; // hosts reached directly (system proxy settings)
    QString ContentType; // of POST bodies
    QList<QByteArray> ExtraHeaders; // further request header lines
    QString CAFile; // further trusted authorities (PEM), for private CAs
    int32_t ConnectTimeoutSeconds = 15;
    int32_t TotalTimeoutSeconds = 300;

    // Proxy log-in prompt: fills user name and password, true when handled.
    std::function<bool(QString& UserName, QString& Password)> OnProxyAuthorization;
    // Proxy status: code 0 with the status line when the proxy refused the log-in.
    std::function<void(int32_t Code, const QString& Text)> OnProxyStatus;
    bool RedirectionOn = false;
    std::function<void()> OnGetEnd;
    bool IgnoreCABasicConstraints = false;
    // Revocation: checked only when both are off, and then only through the server's
    // stapled OCSP answer (required); revocation lists are never fetched.
    bool IgnoreOCSP = true;
    bool IgnoreCLR = true;

    // Transfer events (the downloader's throttling): the start of each received
    // document, and progress as total and current byte counts with a cancel flag.
    std::function<void()> OnDocumentBegin;
    std::function<void(int64_t Total, int64_t Current, bool& Cancel)> OnProgress;

    // The status line of the last reply.
    const QString& StatusLine() const { return FStatusLine; }

    struct Transfer; // one request's state (private)

private:
    int32_t Perform(const QString& URL, const QByteArray* PostBody, QIODevice* Sink);
    void PrepareProxyLogin();

    int32_t FLastGetCode = 0;
    bool FConnected = false;
    bool FProbeOnly = false;
    bool FShortBody = false;
    std::atomic<bool> FCancelled{false};
    QString FStatusLine;
    QByteArray FPostReply;
    void* FHandle = nullptr; // the libcurl easy handle, kept for connection reuse
};

} // namespace core
