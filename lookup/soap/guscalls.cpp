/*
 * Carries out each operation of the registry service as one exchange: build the envelope, send it,
 * and cut the result element out of the reply as text. The session identifier is passed in by the
 * caller and nothing is kept between calls. Plain values are returned as they arrive, while search
 * results and reports come as escaped XML and are unescaped before the cut.
 */
#include "lookup/soap/guscalls.h"

#include "lookup/soap/gusxmldefs.h"
#include "lookup/web/guserror.h"
#include "lookup/web/gusweb.h"

namespace lookup {

namespace {

QString Unescape(QString text, TGUSUnescape mode)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    if (mode == TGUSUnescape::RemoveLineBreaks) {
        text.remove(QLatin1String("&#xD;"));
        text.remove(QLatin1Char('\n'));
    } else {
        text.replace(QLatin1String("&#xD;"), QLatin1String("\r"));
    }
    // Must stay last: a doubly escaped "&amp;lt;" then ends as "&lt;", still valid text in the
    // inner document. Done first, it would go on to become "<" and break the markup.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString Call(const QString& envelope, const QString& sessionId)
{
    TGUS_WEB web;
    return web.CallApiFunction(envelope.toUtf8(), sessionId);
}

} // namespace

QString CutGUSResult(const QString& Reply, const QString& Element, TGUSUnescape Mode)
{
    const QString open = QLatin1Char('<') + Element + QLatin1Char('>');
    const QString close = QStringLiteral("</") + Element + QLatin1Char('>');
    // Tested on the raw reply, so an escaped tag of the same name inside other text does not count
    // as the result.
    if (!Reply.contains(open))
        return QString();
    const QString text = Mode == TGUSUnescape::None ? Reply : Unescape(Reply, Mode);
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return QString();
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

QString GUSReportRegon(const QString& Regon)
{
    // A 9-digit "123456789" becomes "12345678900000"; a 14-digit number comes back unchanged, a
    // longer one is cut, and an empty one gives fourteen zeros.
    return (Regon + QString(15, QLatin1Char('0'))).left(14);
}

QString CallZaloguj(const QString& UserKey)
{
    // There is no session yet, so none is sent along with the request.
    return CutGUSResult(Call(EnvelopeZaloguj(UserKey), QString()), QStringLiteral("ZalogujResult"), TGUSUnescape::None);
}

QString CallWyloguj(const QString& SessionId)
{
    const QString reply = Call(EnvelopeWyloguj(SessionId), QString());
    const QString element = QStringLiteral("WylogujResult");
    // Checked here because CutGUSResult returns empty text both for a missing element and for an
    // empty one; only the missing one is an error.
    if (!reply.contains(QLatin1Char('<') + element + QLatin1Char('>')))
        throw EGUSError(QStringLiteral("Błąd zakończenia sesji GUS"));
    return CutGUSResult(reply, element, TGUSUnescape::None);
}

QString CallGetValue(const QString& ParameterName, const QString& SessionId)
{
    return CutGUSResult(Call(EnvelopeGetValue(ParameterName), SessionId), QStringLiteral("GetValueResult"),
                        TGUSUnescape::None);
}

QString CallDaneSzukaj(const QString& Regon, const QString& Krs, const QString& Nip, const QString& SessionId)
{
    // The four list arguments stay empty and so are left out of the envelope. With no search value
    // at all this raises before anything is sent.
    const QString envelope = EnvelopeDaneSzukaj(Regon, Krs, Nip, QString(), QString(), QString(), QString());
    return CutGUSResult(Call(envelope, SessionId), QStringLiteral("DaneSzukajResult"), TGUSUnescape::KeepLineBreaks);
}

QString CallDaneSzukajWiele(const QString& Regony9zn, const QString& Regony14zn, const QString& Krsy,
                            const QString& Nipy, const QString& SessionId)
{
    const QString envelope = EnvelopeDaneSzukaj(QString(), QString(), QString(), Regony9zn, Regony14zn, Krsy, Nipy);
    // A record text "a&#xD;", a line feed and "b" comes back as "ab" here, whereas the single
    // search keeps CR and LF.
    return CutGUSResult(Call(envelope, SessionId), QStringLiteral("DaneSzukajResult"), TGUSUnescape::RemoveLineBreaks);
}

QString CallDanePobierzPelnyRaport(const QString& ReportName, const QString& Regon, const QString& SessionId)
{
    const QString envelope = EnvelopeDanePobierzPelnyRaport(GUSReportRegon(Regon), ReportName);
    return CutGUSResult(Call(envelope, SessionId), QStringLiteral("DanePobierzPelnyRaportResult"),
                        TGUSUnescape::KeepLineBreaks);
}

} // namespace lookup
