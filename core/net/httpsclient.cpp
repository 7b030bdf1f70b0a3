#include "core/net/httpsclient.h"

#include "core/base/diagnostics.h"
#include "core/net/internetsettings.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QBuffer>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

namespace core {

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// OpenSSL's verification results, by the reason bit each one stands for.
struct VerifyReason
{
    long code;
    uint32_t reason;
};
constexpr VerifyReason kVerifyReasons[] = {
    {2, crUnknownCA}, // unable to get issuer certificate
    {3, crCRLNotVerified}, // unable to get CRL
    {4, crInvalidSignature}, // unable to decrypt certificate signature
    {5, crCRLNotVerified}, // unable to decrypt CRL signature
    {6, crBadData}, // unable to decode issuer public key
    {7, crInvalidSignature}, // certificate signature failure
    {8, crCRLNotVerified}, // CRL signature failure
    {9, crNotYetValid}, // certificate is not yet valid
    {10, crExpired}, // certificate has expired
    {11, crCRLNotVerified}, // CRL is not yet valid
    {12, crCRLNotVerified}, // CRL has expired
    {13, crBadData}, // format error in notBefore
    {14, crBadData}, // format error in notAfter
    {18, crUnknownCA}, // self-signed certificate
    {19, crUnknownCA}, // self-signed certificate in the chain
    {20, crUnknownCA}, // unable to get local issuer certificate
    {21, crUnknownCA}, // unable to verify the first certificate
    {23, crRevoked}, // certificate revoked
    {24, crCAUnauthorized}, // invalid CA certificate
    {25, crCAUnauthorized}, // path length constraint exceeded
    {26, crNoKeyUsage}, // unsupported certificate purpose
    {27, crCAUnauthorized}, // certificate not trusted
    {28, crBlocked}, // certificate rejected
    {32, crNoKeyUsage}, // key usage does not include certificate signing
    {62, crIdentityMismatch}, // host name mismatch
    {64, crIdentityMismatch}, // IP address mismatch
};

uint32_t ReasonsOfVerifyResult(long code, const char* curlError)
{
    for (const VerifyReason& r : kVerifyReasons)
        if (r.code == code)
            return r.reason;
    // libcurl checks the host name itself once the chain verified, and then reports
    // no particular verification result.
    if (code == 0 || (code == 1 && std::strstr(curlError, "name")))
        return crIdentityMismatch;
    return crBadData;
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

QString CertificateReasonsText(uint32_t ReasonBits)
{
    static const char* const names[] = {"Bad Data",          "Revoked",           "Not yet valid",   "Expiried",
                                        "Invalid signature", "Unknown CA",        "CA unauthorized", "CRL not verified",
                                        "OCSP not verified", "Identity mismatch", "No key usage",    "Blocked"};
    QStringList parts;
    for (int i = 0; i < 12; ++i)
        if (ReasonBits & (1u << i))
            parts << QString::fromLatin1(names[i]);
    return parts.join(QStringLiteral(", "));
}

// The state of one request, reached from libcurl's callbacks. No exception crosses
// libcurl: a callback that fails keeps what it caught, makes libcurl stop the transfer
// and the request raises it afterwards.
struct TMainElHTTPSClient::Transfer
{
    TMainElHTTPSClient* client;
    QIODevice* sink;
    QByteArray headers; // every header line of every reply, for the proxy check
    bool bodyStarted = false;
    bool sinkFailed = false;
    std::exception_ptr failure;

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        try {
            const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
            t->headers += line + '\n';
            if (line.startsWith("HTTP/")) {
                t->client->FStatusLine = QString::fromLatin1(line);
                t->bodyStarted = false;
                if (t->client->OnDocumentBegin)
                    t->client->OnDocumentBegin();
            }
            return n;
        } catch (...) {
            t->failure = std::current_exception();
            return 0; // stops the transfer
        }
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* user) noexcept
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        try {
            if (!t->bodyStarted) {
                t->bodyStarted = true;
                if (t->client->OnDocumentBegin)
                    t->client->OnDocumentBegin();
            }
            if (t->sink && t->sink->write(data, qint64(n)) != qint64(n)) {
                t->sinkFailed = true;
                return 0; // stops the transfer
            }
            return n;
        } catch (...) {
            t->failure = std::current_exception();
            return 0;
        }
    }

    static int OnProgressInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) noexcept
    {
        auto* t = static_cast<Transfer*>(user);
        if (t->client->FCancelled.load())
            return 1;
        try {
            if (t->client->OnProgress && (total > 0 || now > 0)) {
                bool cancel = false;
                t->client->OnProgress(int64_t(total), int64_t(now), cancel);
                if (cancel)
                    return 1;
            }
            return 0;
        } catch (...) {
            t->failure = std::current_exception();
            return 1;
        }
    }

    // What a callback caught, as the request's error: the program's own exceptions as
    // they are, anything else with a message of its own.
    [[noreturn]] void RaiseFailure(const QString& URL) const
    {
        try {
            std::rethrow_exception(failure);
        } catch (const platform::Exception&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw platform::Exception(
                QStringLiteral("Brak pamięci na dane odbierane z %1").arg(QUrl(URL).toDisplayString()));
        } catch (const std::exception& e) {
            throw platform::Exception(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            throw platform::Exception(QStringLiteral("Nieznany błąd przy odbieraniu danych z %1").arg(URL));
        }
    }
};

TMainElHTTPSClient::TMainElHTTPSClient()
{
    InitCurlOnce();
}

TMainElHTTPSClient::~TMainElHTTPSClient()
{
    Disconnect();
}

void TMainElHTTPSClient::Disconnect()
{
    if (FHandle) {
        curl_easy_cleanup(static_cast<CURL*>(FHandle));
        FHandle = nullptr;
    }
    FConnected = false;
}

void TMainElHTTPSClient::PrepareProxyLogin()
{
    // The handler is bound only beside the remembered log-in, which it reaches on the
    // main thread; the client's own thread never touches it.
    if (!UseHTTPProxy || !OnProxyAuthorization)
        return;
    if (ProxyUserName.isEmpty() && ProxyPassword.isEmpty()) {
        QString user, pass;
        if (OnProxyAuthorization(user, pass)) {
            ProxyUserName = user;
            ProxyPassword = pass;
        }
    }
    if (ProxyUserName == QStringLiteral("*") && ProxyPassword == QStringLiteral("*")) {
        ProxyUserName.clear();
        ProxyPassword.clear();
    }
}

int32_t TMainElHTTPSClient::Perform(const QString& URL, const QByteArray* PostBody, QIODevice* Sink)
{
    if (!FHandle)
        FHandle = curl_easy_init();
    CURL* curl = static_cast<CURL*>(FHandle);
    if (!curl)
        throw platform::Exception(QStringLiteral("Out of memory"));
    curl_easy_reset(curl);
    FCancelled.store(false);
    FShortBody = false;
    FStatusLine.clear();

    Transfer transfer{this, Sink, {}};
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = Utf8(URL);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(TotalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgressInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // Certificates: the chain and the host name are always checked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = Utf8(CAFile);
    if (!CAFile.isEmpty()) {
        // The given authorities in addition to the system's.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // Revocation is checked (and required) only when neither revocation setting is
    // off. libcurl fetches no revocation lists and asks no responder: the one check
    // it offers is the server's stapled OCSP answer, which then stands for both.
    if (!IgnoreOCSP && !IgnoreCLR)
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYSTATUS, 1L);

    if (FProbeOnly)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (RedirectionOn) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }

    const QByteArray proxyHost = Utf8(ProxyHost);
    const QByteArray proxyUser = Utf8(ProxyUserName);
    const QByteArray proxyPass = Utf8(ProxyPassword);
    const QByteArray noProxy = Utf8(NoProxy);
    if (UseHTTPProxy && !ProxyHost.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(ProxyPort));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        if (!ProxyUserName.isEmpty() || !ProxyPassword.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
        if (!NoProxy.isEmpty())
            curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.constData());
    } else {
        // Not the environment's proxy either: the settings decide.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    struct curl_slist* headerList = nullptr;
    QList<QByteArray> headers = ExtraHeaders;
    const QByteArray contentType = "Content-Type: " + Utf8(ContentType);
    if (PostBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, PostBody->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(PostBody->size()));
        if (!ContentType.isEmpty())
            headers << contentType;
    }
    for (const QByteArray& h : headers)
        headerList = curl_slist_append(headerList, h.constData());
    if (headerList)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headerList);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long connectStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    const bool viaProxy = UseHTTPProxy && !ProxyHost.isEmpty();

    if (viaProxy
        && (transfer.headers.toLower().contains("proxy authentication") || status == 407 || connectStatus == 407)) {
        // A refused log-in is forgotten, so the next request asks again.
        if (OnProxyStatus)
            OnProxyStatus(0, FStatusLine);
    }

    if (transfer.failure) {
        FConnected = false;
        transfer.RaiseFailure(URL);
    }
    if (rc != CURLE_OK) {
        FConnected = false;
        FShortBody = rc == CURLE_PARTIAL_FILE;
        if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE) {
            long verify = 0;
            curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify);
            char* effective = nullptr;
            curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
            const QString host = QUrl(QString::fromUtf8(effective ? effective : url.constData())).host();
            const QString message = QStringLiteral("Wystąpił problem \"%1\" z certyfikatem strony %2.")
                                        .arg(CertificateReasonsText(ReasonsOfVerifyResult(verify, errorText)), host);
            if (IsMainThread())
                platform::UIServices().MessageBox(message, QStringLiteral("Uwaga!"),
                                                  platform::MB_ICONERROR | platform::MB_OK);
            throw platform::Exception(message);
        }
        if (rc == CURLE_SSL_INVALIDCERTSTATUS) {
            throw platform::Exception(QStringLiteral("Wystąpił problem \"%1\" z certyfikatem strony %2.")
                                          .arg(CertificateReasonsText(crOCSPNotVerified), QUrl(URL).host()));
        }
        if (viaProxy && connectStatus >= 300 && !FStatusLine.isEmpty())
            throw platform::Exception(FStatusLine);
        QString text = QString::fromUtf8(errorText);
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(rc));
        throw platform::Exception(text);
    }
    FConnected = true;
    if (viaProxy && (status < 200 || status > 299))
        throw platform::Exception(FStatusLine.isEmpty() ? QString::number(status) : FStatusLine);
    return int32_t(status);
}

int32_t TMainElHTTPSClient::Get(const QString& URL, QIODevice& Stream)
{
    struct EndGuard
    {
        TMainElHTTPSClient* c;
        ~EndGuard()
        {
            if (c->OnGetEnd)
                c->OnGetEnd();
        }
    } guard{this};
    PrepareProxyLogin();
    FLastGetCode = 0;
    FLastGetCode = Perform(URL, nullptr, &Stream);
    return FLastGetCode;
}

QString TMainElHTTPSClient::Get(const QString& URL)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int32_t status = Get(URL, buffer);
    if (status != 200)
        return QString();
    return platform::DecodeCp1250(buffer.data());
}

int64_t TMainElHTTPSClient::ProbeContentLength(const QString& URL)
{
    try {
        // A probe is no transfer: the transfer events stay quiet.
        FProbeOnly = true;
        struct Reset
        {
            TMainElHTTPSClient& c;
            decltype(OnDocumentBegin) begin = std::exchange(c.OnDocumentBegin, nullptr);
            decltype(OnProgress) progress = std::exchange(c.OnProgress, nullptr);
            ~Reset()
            {
                c.FProbeOnly = false;
                c.OnDocumentBegin = std::move(begin);
                c.OnProgress = std::move(progress);
            }
        } reset{*this};
        const int32_t status = Perform(URL, nullptr, nullptr);
        if (status <= 0 || status >= 400)
            return 0;
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(FHandle), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length > 0 && length <= INT32_MAX ? int64_t(length) : 0;
    } catch (const std::exception&) {
        // The size stays unknown; the transfer itself reports what went wrong.
        platform::LogCurrentException(lcCore(), "HTTP size probe");
        return 0;
    }
}

int32_t TMainElHTTPSClient::Post(const QString& URL, const QString& Data)
{
    QBuffer reply;
    reply.open(QIODevice::WriteOnly);
    const QByteArray body = Data.toUtf8();
    FPostReply.clear();
    const int32_t status = Perform(URL, &body, &reply);
    FPostReply = reply.data();
    return status;
}

int32_t TMainElHTTPSClient::Post(const QString& URL, const platform::TStringList* Data)
{
    if (!Data)
        return 0;
    return Post(URL, Data->Text());
}

} // namespace core
