/*
 * Fetches an application's version history, unpacks it into a version list, and turns that list
 * into an upgrade decision and an HTML page. GetAppVersionHistory builds the address, asks for a
 * bounded answer, inflates it under the same bound and fills the caller's list. That list is the
 * state the steps share: UpgradeStateOf filters it and takes its first entry as the newest, and
 * UpgradeHistoryHTML labels the first entry the same way, so both rely on the sort order set
 * during the fetch. The address checks stand apart and keep no state.
 */
#include "app/news/appupdate.h"

#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"
#include "store/update/serveranswers.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <zlib.h>

namespace app {

// Symbol "A B" and UniqueID "x1" give p1=A%20B and ID=%22x1%22. The encoding keeps a blank, a
// quote or an & inside a value from breaking the query; Host is inserted as it is.
QString VersionHistoryUrl(const QString& Host, const QString& Symbol, const QString& UniqueID)
{
    auto encoded = [](const QString& Text) { return QString::fromLatin1(QUrl::toPercentEncoding(Text)); };
    return QStringLiteral("https://") + Host + store::kFormServicePath + QStringLiteral("?ask=4&p1=") + encoded(Symbol)
        + QStringLiteral("&p2=0&arch=zip&ID=") + encoded(QLatin1Char('"') + UniqueID + QLatin1Char('"'));
}

bool InflateBounded(const QByteArray& Packed, qsizetype Limit, QByteArray& Out)
{
    Out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    char buffer[16 * 1024];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.constData()));
    // zlib counts its input in a uInt, so Packed has to fit in one.
    z.avail_in = uInt(Packed.size());
    int rc = Z_OK;
    bool ok = true;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // Empty input ends here too: inflate can make no progress and answers Z_BUF_ERROR.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            ok = false;
            break;
        }
        const qsizetype got = qsizetype(sizeof buffer - z.avail_out);
        // Checked before appending, so Out never exceeds Limit. With 1048576 bytes allowed, 64
        // full buffers of 16384 fit exactly and one byte more fails.
        if (Out.size() + got > Limit) {
            ok = false;
            break;
        }
        Out.append(buffer, got);
        if (rc == Z_OK && got == 0 && z.avail_in == 0) {
            ok = false; // a stream cut short
            break;
        }
    }
    inflateEnd(&z);
    if (!ok)
        Out.clear();
    return ok;
}

bool GetAppVersionHistory(const QString& Symbol, const QString& UniqueID, core::TListVersions& List,
                          const QString& InternetSettings, const QString& OwnVersion)
{
    try {
        const QString host = store::FormServiceHost();
        if (host.isEmpty())
            return false;
        std::unique_ptr<core::TMainElHTTPSClient> client =
            core::TTarn2LIBInternetSettings::CreateHTTPClientFromSettings(InternetSettings, true);
        client->CAFile = store::FormServiceCAFile();
        QByteArray body;
        const int32_t status =
            store::GetServerAnswer(*client, VersionHistoryUrl(host, Symbol, UniqueID), kMaxVersionHistoryBytes, body);
        if (status != 200)
            return false;
        QByteArray plain;
        if (!InflateBounded(body, kMaxVersionHistoryBytes, plain))
            return false;
        const QString text = platform::Utf8ToText(plain);
        // An empty history still counts as success: the answer is true and the list stays as it
        // was.
        if (!text.isEmpty()) {
            List.SetSortType(core::stVersion);
            List.SetAsString(text);
            List.Filtr().FromVersion = OwnVersion;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TUpgradeState UpgradeStateOf(core::TListVersions& List, QString* NewestUrl)
{
    List.Filtruj();
    if (List.Count() == 0)
        return TUpgradeState::NoUpgrade;
    const core::TRecordVersion newest = List.GetItems(0);
    // Written even when the address is blank and the state is Error; for an empty list NewestUrl
    // is left untouched.
    if (NewestUrl)
        *NewestUrl = newest.url;
    return newest.url.trimmed().isEmpty() ? TUpgradeState::Error : TUpgradeState::Upgrade;
}

bool IsHttpsAddress(const QString& Address)
{
    const QUrl url(Address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
}

bool IsWebAddress(const QString& Address)
{
    const QUrl url(Address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

QString MakerWebAddress(store::TParametryAplikacji::TMakerAddress Which)
{
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    if (!settings)
        return {};
    const QString address = settings->MakerAddress(Which);
    if (Which == store::TParametryAplikacji::TMakerAddress::SupportMail) {
        // Exactly one @, with no blank, colon, slash, ? or & around it: a bare address passes, one
        // with a mailto: prefix gives an empty string.
        static const QRegularExpression mail(QStringLiteral("^[^\\s@:/?&]+@[^\\s@:/?&]+$"));
        return mail.match(address).hasMatch() ? address : QString();
    }
    return IsWebAddress(address) ? address : QString();
}

QString UpgradeHistoryHTML(core::TListVersions& List)
{
    QString html = QStringLiteral("<html><head><title>Co nowego?</title><link rel=\"stylesheet\" "
                                  "href=\"UpgradeHistory.css\" type=\"text/css\"></head><body><small>"
                                  "<h3>Co nowego w programie?</h3><ul>");
    for (int i = 0; i < List.Count(); ++i) {
        const core::TRecordVersion entry = List.GetItems(i);
        html += QStringLiteral("<li>");
        html += i == 0 ? QStringLiteral("<b>Najnowsza wersja</b> ") : QStringLiteral("wersja ");
        platform::TDateTime date = 0;
        const QStringList parts = entry.data.split(QLatin1Char('-'));
        // Expects year-month-day, so "2020-03-05" gives 2020, 3 and 5. Other text falls back to
        // day 0, and the entry is still listed.
        if (parts.size() != 3 || !platform::TryEncodeDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), date))
            date = 0;
        html += entry.wersja.toHtmlEscaped() + QStringLiteral(" z dnia ")
            + platform::FormatDateTime(QStringLiteral("ddddd"), date).toHtmlEscaped() + QStringLiteral(": <ul>");
        html += entry.opis;
        html += QStringLiteral("</ul></li>");
    }
    html += QStringLiteral("</ul></body></html>");
    return html;
}

} // namespace app
