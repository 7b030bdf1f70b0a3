/*
 * Builds the form service's query addresses, fetches an answer into a bounded buffer and turns its
 * text into records. A catalogue body goes from GetServerAnswer through InflateCatalogueAnswer to
 * ReadCatalogueAnswer, while form information is read from plain text by ReadFormInfoAnswer. The
 * functions that rewrite an address, test its host and test its file name do not call each other,
 * so the caller has to combine them. The host and CA file settings are static strings shared by
 * all callers, without a lock.
 */
#include "store/update/serveranswers.h"

#include "core/net/httpsclient.h"
#include "core/ui/shellutils.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "store/catalogue/dosdatetime.h"

#include <QBuffer>
#include <QUrl>
#include <zlib.h>

namespace store {

namespace {

QString Encoded(const QString& Text)
{
    // Percent-encoded text is plain ASCII, so reading it as Latin-1 loses nothing. An "&" or "="
    // inside a value is encoded too and cannot split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(Text));
}

QString QueryUrl(const QString& Host, const QString& Query)
{
    return QStringLiteral("https://") + Host + kFormServicePath + u'?' + Query;
}

// A decimal Integer; nullopt when the text is not one.
std::optional<int32_t> Decimal(const QString& Text)
{
    bool ok = false;
    const int32_t value = Text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

platform::TDateTime PackedDate(const QString& Text)
{
    const auto packed = Decimal(Text);
    // Zero means no date and is not handed to the DOS conversion; text that is not a number ends
    // the same way.
    return packed && *packed != 0 ? DosDateTimeToDateTime(*packed) : 0;
}

QStringList Lines(const QString& Text)
{
    platform::TStringList lines;
    lines.SetText(Text);
    return lines.ToStringArray();
}

QStringList CommaItems(const QString& Line)
{
    platform::TStringList items;
    items.SetCommaText(Line);
    return items.ToStringArray();
}

bool IsNameChar(QChar C)
{
    // Spelled out as ASCII ranges because QChar's own letter test would also admit letters of
    // other alphabets.
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_' || C == u'-'
        || C == u'.';
}

QString& FormServiceHostSetting()
{
    static QString host;
    return host;
}

QString& FormServiceCAFileSetting()
{
    static QString file;
    return file;
}

} // namespace

QString CatalogueQueryUrl(const QString& Host, const QString& UniqueID)
{
    // The quotes are added before encoding and so travel as %22: the identifier A1 is sent as
    // ID=%22A1%22.
    return QueryUrl(Host, QStringLiteral("ask=1&p1=0&arch=zip&ID=") + Encoded(u'"' + UniqueID + u'"'));
}

QString FormInfoQueryUrl(const QString& Host, const QString& Symbol, const QString& UniqueID)
{
    return QueryUrl(
        Host, QStringLiteral("ask=3&p1=") + Encoded(Symbol) + QStringLiteral("&ID=") + Encoded(u'"' + UniqueID + u'"'));
}

namespace {

// A body kept in memory that takes no byte beyond its limit: the write that would pass
// it fails, and with it the transfer.
class TBoundedBody : public QBuffer
{
public:
    explicit TBoundedBody(qint64 Limit) : FLimit(Limit) { open(QIODevice::WriteOnly); }
    bool Exceeded() const { return FExceeded; }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        // Subtracting from the limit avoids overflow in a sum with a large len. With a limit of 10
        // and 8 bytes held, a write of 2 passes and a write of 3 is refused whole.
        if (len > FLimit - size()) {
            FExceeded = true;
            return -1;
        }
        return QBuffer::writeData(data, len);
    }

private:
    qint64 FLimit;
    bool FExceeded = false;
};

} // namespace

int32_t GetServerAnswer(core::TMainElHTTPSClient& Client, const QString& URL, qint64 Limit, QByteArray& Body)
{
    TBoundedBody body(Limit);
    int32_t status = 0;
    try {
        status = Client.Get(URL, body);
    } catch (const std::exception&) {
        // Once the limit was passed, the exception is taken as the result of the refused write and
        // gives way to the clearer message below; other failures go on unchanged.
        if (!body.Exceeded())
            throw;
    }
    // Tested after a normal return as well, so a cut body is not handed out even if the client did
    // not raise. Body is assigned only afterwards and keeps its old content on failure.
    if (body.Exceeded())
        throw platform::Exception(
            QStringLiteral("Odpowiedź serwera jest większa niż %1 kB i nie została odczytana.").arg(Limit / 1024));
    Body = body.data();
    return status;
}

QString InflateCatalogueAnswer(const QByteArray& Body)
{
    // The zeroed fields make zlib use its default allocators; inflateInit reads them, so they must
    // be set beforehand.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw platform::Exception(QStringLiteral("inflateInit"));
    QByteArray out;
    char buffer[64 * 1024];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Body.constData()));
    z.avail_in = uInt(Body.size());
    int rc = Z_OK;
    // Each round offers zlib an empty 64 KB buffer and appends the part it filled, so 150 KB of
    // text takes three rounds. A truncated body stops making progress, leaves the loop without
    // Z_STREAM_END and is refused below.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        // Checked after every append, so out exceeds the limit by at most one buffer before the
        // refusal. The stream must be ended before the throw, as z_stream has no destructor to
        // free its memory.
        if (out.size() > kMaxCatalogueAnswerBytes) {
            inflateEnd(&z);
            throw platform::Exception(QStringLiteral("Odpowiedź serwera jest zbyt duża."));
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw platform::Exception(QStringLiteral("Odpowiedź serwera nie jest strumieniem zlib."));
    return QString::fromUtf8(out);
}

QList<TServerCatalogueLine> ReadCatalogueAnswer(const QString& Text)
{
    QList<TServerCatalogueLine> result;
    const QStringList lines = Lines(Text);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList items = CommaItems(lines.at(i));
        // Six items let 0 to 5 be read below without further tests. Later items are tested one by
        // one, so a shorter line keeps the defaults for what it lacks.
        if (items.size() < 6)
            continue;
        TServerCatalogueLine line;
        line.ItemCount = int32_t(items.size());
        line.Symbol = items.at(0);
        line.GroupSymbol = items.at(1);
        line.Title = items.at(2);
        line.URL = items.at(3) + QStringLiteral(".q3m");
        line.ModuleName = items.at(5);
        line.FileName = items.at(5) + QStringLiteral(".q3m");
        if (items.size() > 6)
            line.ActualFileTime = Decimal(items.at(6)).value_or(0);
        if (items.size() > 7)
            line.DateStart = PackedDate(items.at(7));
        if (items.size() > 8)
            line.DateEnd = PackedDate(items.at(8));
        if (items.size() > 9) {
            const auto status = Decimal(items.at(9));
            // A value such as 7 leaves Status unset instead of becoming 0, which has a meaning of
            // its own.
            if (status && *status >= 0 && *status <= 3)
                line.Status = *status;
        }
        if (items.size() > 10)
            line.Sections = items.at(10);
        result.append(line);
    }
    return result;
}

TFormInfoAnswer ReadFormInfoAnswer(const QString& Text)
{
    TFormInfoAnswer answer;
    // Kind starts as NoAnswer, so empty text needs no assignment.
    if (Text.isEmpty())
        return answer;
    const QStringList lines = Lines(Text);
    if (lines.size() < 2) {
        answer.Kind = TFormInfoAnswer::TooFewLines;
        return answer;
    }
    const QStringList items = CommaItems(lines.at(1));
    if (items.size() < 2 || items.at(1).isEmpty()) {
        answer.Kind = TFormInfoAnswer::NoAddress;
        return answer;
    }
    answer.Kind = TFormInfoAnswer::Ok;
    answer.URL = items.at(1);
    if (items.size() >= 3) {
        bool ok = false;
        const int64_t size = items.at(2).trimmed().toLongLong(&ok, 10);
        // A negative or unreadable size becomes 0 and does not spoil the answer: the address is
        // enough for Ok.
        answer.Size = ok && size > 0 ? size : 0;
    }
    return answer;
}

QString RewriteDownloadAddress(const QString& URL)
{
    QString address = URL;
    qsizetype at = address.indexOf(QStringLiteral(".pliki/"));
    // This can change the host part, so a host check made before the rewrite would be about a
    // different address. For example, x.pliki/a.q_p ends as x.pl/pliki/a.q3p.
    if (at >= 0)
        address.replace(at, 7, QStringLiteral(".pl/pliki/"));
    // Searched afresh, because the first replacement lengthens the text by three characters and
    // shifts what follows.
    at = address.indexOf(QStringLiteral(".q_p"));
    if (at >= 0)
        address.replace(at, 4, QStringLiteral(".q3p"));
    return address;
}

bool IsAddressOnHost(const QString& URL, const QString& Host)
{
    // Strict mode makes a malformed address invalid, where QUrl's tolerant default would try to
    // repair it.
    const QUrl url(URL, QUrl::StrictMode);
    const QUrl host(QStringLiteral("https://") + Host, QUrl::StrictMode);
    // Host is parsed as an address of its own, so a setting that carries a path or user
    // information shows itself and matches nothing.
    if (Host.isEmpty() || !host.isValid() || !host.userInfo().isEmpty() || host.path().size() > 0)
        return false;
    // Passing 443 as the default makes an address without a port equal to one that writes :443,
    // while :8443 matches only a host set with that port.
    return url.isValid() && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0
        && url.userInfo().isEmpty() && url.port(443) == host.port(443)
        && url.host().compare(host.host(), Qt::CaseInsensitive) == 0;
}

QString FormServiceHost()
{
    const QString& host = FormServiceHostSetting();
    if (!host.isEmpty())
        return host;
    // Only the host and an explicitly written port are taken from the shop address; port() gives
    // -1 when none is written.
    const QUrl shop(core::ShopHost());
    return shop.port() == -1 ? shop.host() : shop.host() + u':' + QString::number(shop.port());
}

void SetFormServiceHost(const QString& Host)
{
    FormServiceHostSetting() = Host;
}

QString FormServiceCAFile()
{
    return FormServiceCAFileSetting();
}

void SetFormServiceCAFile(const QString& File)
{
    FormServiceCAFileSetting() = File;
}

bool IsAcceptedServerFileName(const QString& Name)
{
    // Five characters are the least that leave one before the extension, so a bare ".q3m" fails.
    if (Name.size() < 5 || Name.size() > 255 || Name == u"." || Name == u"..")
        return false;
    // Slashes, backslashes and colons fail here, which keeps paths and drive prefixes out.
    for (const QChar c : Name)
        if (!IsNameChar(c))
            return false;
    return Name.endsWith(QStringLiteral(".q3m"), Qt::CaseInsensitive)
        || Name.endsWith(QStringLiteral(".q3p"), Qt::CaseInsensitive);
}

QString ServerFileName(const QString& URL)
{
    QString path = URL;
    path.replace(u'\\', u'/');
    // The query is cut before the last slash is sought, since it may hold slashes itself:
    // a/b.q3m?x=/c gives b.q3m.
    const qsizetype query = path.indexOf(u'?');
    if (query >= 0)
        path.truncate(query);
    // Without a slash lastIndexOf gives -1, so the whole text is returned; an address ending in a
    // slash gives an empty name, which IsAcceptedServerFileName refuses.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace store
