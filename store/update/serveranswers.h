#pragma once

// The maker's form service as the catalogue and module updates talk to it: the query
// addresses, the answers' readers, the address rewrites and the checks that keep the
// server's choices to safe names on the configured host. The answers are outside
// input: every reader bounds what it accepts and never raises for bad text, except
// where noted.

#include "platform/runtime/datetime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace core {
class TMainElHTTPSClient;
}

namespace store {

// The maker's server the form service is asked on: "host" or "host:port" (https),
// the host of the shop address (core::ShopHost) unless set. Every query goes there,
// and the server's download addresses are accepted only on it.
QString FormServiceHost();
// Sets the host; empty restores the default.
void SetFormServiceHost(const QString& Host);
// Further trusted authorities for the form service (a private CA's PEM file); empty
// for the system's only.
QString FormServiceCAFile();
void SetFormServiceCAFile(const QString& File);

// The service's path on the server.
inline const QString kFormServicePath = QStringLiteral("/external/ask.php");

// https://Host/external/ask.php?ask=1&p1=0&arch=zip&ID="UniqueID", the identifier
// between double quotes and, with the quotes, percent-encoded.
QString CatalogueQueryUrl(const QString& Host, const QString& UniqueID);
// ...?ask=3&p1=Symbol&ID="UniqueID", both percent-encoded.
QString FormInfoQueryUrl(const QString& Host, const QString& Symbol, const QString& UniqueID);

// GET of one of the service's answers, read as it arrives into Body and no further than
// Limit bytes: a longer body stops the transfer and raises platform::Exception saying
// so. The HTTP status; the client's own failures raise as the client raises them.
int32_t GetServerAnswer(core::TMainElHTTPSClient& Client, const QString& URL, qint64 Limit, QByteArray& Body);

// Largest catalogue body accepted after inflating.
inline constexpr qsizetype kMaxCatalogueAnswerBytes = 32 * 1024 * 1024;
// The catalogue answer's text: the body inflated as a zlib stream, read as UTF-8.
// Raises platform::Exception for a body that does not inflate or inflates beyond the
// limit.
QString InflateCatalogueAnswer(const QByteArray& Body);

// One line of the catalogue answer (lines after the first, six items or more).
struct TServerCatalogueLine
{
    QString Symbol; // item 0
    QString GroupSymbol; // item 1
    QString Title; // item 2
    QString URL; // item 3 + ".q3m"
    QString FileName; // item 5 + ".q3m"
    QString ModuleName; // item 5
    int32_t ActualFileTime = 0; // item 6, packed DOS date and time; 0 when not a number
    platform::TDateTime DateStart = 0; // item 7; 0 when 0 or not a packed date
    platform::TDateTime DateEnd = 0; // item 8; likewise
    // Item 9: 0 not current, 1 current, 2 not current test version, 3 current test
    // version; anything else is nullopt (the item keeps its flags).
    std::optional<int> Status;
    QString Sections; // item 10; empty when absent
    int32_t ItemCount = 0; // items on the line: those beyond it change nothing
};
// The lines of a catalogue text; the first line is skipped, and lines with fewer than
// six items.
QList<TServerCatalogueLine> ReadCatalogueAnswer(const QString& Text);

// The form-information answer.
struct TFormInfoAnswer
{
    enum TKind {
        NoAnswer, // empty: no connection
        TooFewLines, // fewer than two lines
        NoAddress, // line 1 has no address
        Ok
    } Kind = NoAnswer;
    QString URL; // item 1 of line 1
    int64_t Size = 0; // item 2; 0 when absent or not a number
};
TFormInfoAnswer ReadFormInfoAnswer(const QString& Text);

// The address as it is fetched: the first ".pliki/" becomes ".pl/pliki/", then the first
// ".q_p" becomes ".q3p" (letter case as written).
QString RewriteDownloadAddress(const QString& URL);

// True for an https address of exactly that host (any letter case), without user
// information, on the host's port ("host:port"; the default port when Host has none).
bool IsAddressOnHost(const QString& URL, const QString& Host);

// True for a bare name of a module file or archive: letters, digits, "_", "-" and "."
// ending in ".q3m" or ".q3p" (any letter case); never "." or "..", never a path.
bool IsAcceptedServerFileName(const QString& Name);
// The file-name part of an address (after the last "/", "\" taken as "/"), without query.
QString ServerFileName(const QString& URL);

} // namespace store
