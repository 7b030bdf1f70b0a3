#pragma once

// The program's update check: the version history asked of the maker's form service,
// the decision it leads to, and the "Co nowego?" page of the history.

#include "core/versions/versionlist.h"
#include "store/settings/parametryaplikacji.h"

#include <QString>

namespace app {

// Largest history accepted, packed and inflated.
inline constexpr qsizetype kMaxVersionHistoryBytes = 1024 * 1024;

// https://Host/external/ask.php?ask=4&p1=Symbol&p2=0&arch=zip&ID="UniqueID", the
// symbol and the quoted identifier percent-encoded.
QString VersionHistoryUrl(const QString& Host, const QString& Symbol, const QString& UniqueID);

// A zlib stream inflated to at most Limit bytes; false for a stream that does not
// inflate or inflates beyond it.
bool InflateBounded(const QByteArray& Packed, qsizetype Limit, QByteArray& Out);

// Asks the form service (https only, its host and trusted authorities) for the version
// history of the application and stores it in List: sorted by version, filtered from
// OwnVersion on. False on any failure (the list is then left as it was).
bool GetAppVersionHistory(const QString& Symbol, const QString& UniqueID, core::TListVersions& List,
                          const QString& InternetSettings, const QString& OwnVersion);

// What the filtered history says.
enum class TUpgradeState { NoUpgrade, Upgrade, Error };
// The newest entry decides: none, no newer version; without its address, faulty data.
TUpgradeState UpgradeStateOf(core::TListVersions& List, QString* NewestUrl = nullptr);

// An address the upgrade may open: https with a host.
bool IsHttpsAddress(const QString& Address);

// A maker's web address a command may open: http or https with a host.
bool IsWebAddress(const QString& Address);
// The maker's address Which from the settings when it is a web address (the support
// mail: an address with "@" and no blanks), else empty: its command stays hidden.
QString MakerWebAddress(store::TParametryAplikacji::TMakerAddress Which);

// The "Co nowego?" page: newest first, versions and dates escaped, descriptions as the
// server's HTML.
QString UpgradeHistoryHTML(core::TListVersions& List);

} // namespace app
