#pragma once

#include <QString>

namespace lookup {

// One call of the registry service each: the envelope, one request through a fresh
// TGUS_WEB, and the operation's result cut out of the reply by text search. A reply
// without the result element (a fault, an error page, an empty body) gives empty
// text, except for the log-out. Transport and search-argument errors pass through.

// How a document result (escaped XML inside the result element) is turned back into
// XML before it is cut out.
enum class TGUSUnescape {
    None, // a plain value: nothing is replaced
    KeepLineBreaks, // "&lt;", "&gt;", "&#xD;" (to CR), then "&amp;"
    RemoveLineBreaks, // as above, but "&#xD;" and every line feed are removed
};

// The text between the first "<Element>" and the first "</Element>" after it (to the
// end when that is missing), unescaped first as Mode says. Empty when Reply holds no
// "<Element>" (a self-closing "<Element/>" does not count).
QString CutGUSResult(const QString& Reply, const QString& Element, TGUSUnescape Mode);

// The REGON a report is asked for: fifteen "0" appended, then the first 14 characters.
QString GUSReportRegon(const QString& Regon);

QString CallZaloguj(const QString& UserKey);
// Raises EGUSError "Błąd zakończenia sesji GUS" when the reply has no result.
QString CallWyloguj(const QString& SessionId);
QString CallGetValue(const QString& ParameterName, const QString& SessionId);
QString CallDaneSzukaj(const QString& Regon, const QString& Krs, const QString& Nip, const QString& SessionId);
QString CallDaneSzukajWiele(const QString& Regony9zn, const QString& Regony14zn, const QString& Krsy,
                            const QString& Nipy, const QString& SessionId);
QString CallDanePobierzPelnyRaport(const QString& ReportName, const QString& Regon, const QString& SessionId);

} // namespace lookup
