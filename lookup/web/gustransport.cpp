/*
 * Sends one HTTPS POST through a libcurl easy handle and collects the reply in memory up to a
 * limit. Post builds the header and resolve lists, sets the options through Set and runs the
 * transfer; libcurl hands the reply piece by piece to WriteReply, which fills a TReplyBuffer on
 * Post's stack. A failed transfer comes out as EGUSTransportError. CreateGUSTransport prefers an
 * installed factory to this transport.
 */
#include "lookup/web/gustransport.h"

#include "lookup/diagnostics.h"

#include <curl/curl.h>

#include <mutex>
#include <new>
#include <utility>

namespace lookup {

namespace {

void InitCurl()
{
    // When the lambda throws, call_once leaves the flag unset, so a failed initialisation is tried
    // again by the next request.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw EGUSTransportError(QStringLiteral("libcurl initialisation failed"));
    });
}

struct EasyDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct SListDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using SListPtr = std::unique_ptr<curl_slist, SListDeleter>;

void Append(SListPtr& list, const QByteArray& line)
{
    curl_slist* next = curl_slist_append(list.get(), line.constData());
    if (!next)
        throw std::bad_alloc();
    // curl_slist_append returns the head of the list, which stays the same once the list has an
    // entry. The old pointer must be given up without freeing, since reset alone would free the
    // list that next still points to.
    list.release();
    list.reset(next);
}

// Where the reply goes, up to its limit.
struct TReplyBuffer
{
    QByteArray bytes;
    qint64 limit = 0;
    bool tooLarge = false;
};

// Called by libcurl; must not throw. Returning less than given aborts the transfer.
size_t WriteReply(char* data, size_t size, size_t count, void* userData) noexcept
{
    const size_t n = size * count;
    auto* reply = static_cast<TReplyBuffer*>(userData);
    // Compares with the room left: at a limit of 100 with 90 bytes held, 10 more are kept and 11
    // abort the transfer. A limit of 0 or less means none.
    if (reply->limit > 0 && qint64(n) > reply->limit - reply->bytes.size()) {
        reply->tooLarge = true;
        return 0;
    }
    try {
        reply->bytes.append(data, qsizetype(n));
        return n;
    } catch (...) {
        platform::LogCurrentException(lcLookup(), "registry call: keeping the reply");
        return 0;
    }
}

QString TooLargeMessage(qint64 Limit)
{
    return QStringLiteral("Odpowiedź usługi jest większa niż %1 B").arg(Limit);
}

// Sets an option; an option libcurl refuses ends the request rather than letting it go
// out with weaker settings.
template <class T>
void Set(CURL* c, CURLoption option, T value)
{
    // curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
    // expects; hence 1L and the curl_off_t casts at the calls.
    if (curl_easy_setopt(c, option, value) != CURLE_OK)
        throw EGUSTransportError(QStringLiteral("libcurl refused option %1").arg(int(option)));
}

bool IsHeaderSafe(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

} // namespace

TCurlGUSTransport::TCurlGUSTransport(TCurlTransportOptions Options) : FOptions(std::move(Options))
{ }

QByteArray TCurlGUSTransport::Post(const QString& Address, const QList<TGUSHeader>& Headers, const QByteArray& Body)
{
    InitCurl();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        throw EGUSTransportError(QStringLiteral("libcurl could not start a request"));

    SListPtr headers;
    for (const TGUSHeader& h : Headers) {
        // A line break inside a header would let a value add lines of its own.
        if (!IsHeaderSafe(h.Name) || !IsHeaderSafe(h.Value))
            throw EGUSTransportError(QStringLiteral("Invalid header value"));
        Append(headers, h.Name + ": " + h.Value);
    }
    // No "100-continue" round trip for large bodies.
    Append(headers, "Expect:");

    SListPtr resolve;
    for (const QString& entry : FOptions.Resolve)
        Append(resolve, entry.toUtf8());

    const QByteArray url = Address.toUtf8();
    const QByteArray caFile = FOptions.CAFile.toUtf8();
    TReplyBuffer reply;
    reply.limit = FOptions.MaxReplyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    Set(c, CURLOPT_ERRORBUFFER, errorBuffer);
    Set(c, CURLOPT_URL, url.constData());
    Set(c, CURLOPT_PROTOCOLS_STR, "https");
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    Set(c, CURLOPT_NOSIGNAL, 1L);
    Set(c, CURLOPT_PROXY, "");
    Set(c, CURLOPT_FOLLOWLOCATION, 0L);
    Set(c, CURLOPT_SSL_VERIFYPEER, 1L);
    Set(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        Set(c, CURLOPT_CAINFO, caFile.constData());
    if (resolve)
        Set(c, CURLOPT_RESOLVE, resolve.get());
    Set(c, CURLOPT_CONNECTTIMEOUT_MS, FOptions.ConnectTimeoutMs);
    Set(c, CURLOPT_TIMEOUT_MS, FOptions.TotalTimeoutMs);
    Set(c, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer to the body, so Body must stay alive until curl_easy_perform
    // returns. The size is set separately, so a zero byte does not end the body.
    Set(c, CURLOPT_POSTFIELDS, Body.constData());
    Set(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Body.size()));
    Set(c, CURLOPT_HTTPHEADER, headers.get());
    Set(c, CURLOPT_WRITEFUNCTION, WriteReply);
    Set(c, CURLOPT_WRITEDATA, &reply);

    // Lets libcurl give up early on a reply that declares too great a length; WriteReply catches
    // those that declare none.
    if (reply.limit > 0)
        Set(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(reply.limit));

    const CURLcode rc = curl_easy_perform(c);
    // After WriteReply refuses data, libcurl reports just a write error, so the flag is looked at
    // first to give the real reason.
    if (reply.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        throw EGUSTransportError(TooLargeMessage(reply.limit));
    if (rc != CURLE_OK) {
        // The buffer can stay empty after a failure; then libcurl's general text for the code is
        // used.
        const QString message =
            errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
        throw EGUSTransportError(message);
    }
    return std::move(reply.bytes);
}

TGUSTransportFactory& GUSTransportFactory()
{
    static TGUSTransportFactory factory;
    return factory;
}

std::unique_ptr<IGUSTransport> CreateGUSTransport()
{
    if (const TGUSTransportFactory& factory = GUSTransportFactory())
        return factory();
    return std::make_unique<TCurlGUSTransport>();
}

} // namespace lookup
