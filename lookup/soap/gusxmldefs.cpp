/*
 * Builds the SOAP 1.2 request texts for the registry service by joining strings, without an XML
 * library. Each public function describes its operation and prepares parameter lines, and Envelope
 * puts the shared header and body around them. Values pass through Escape on the way in, whereas
 * names and namespaces are constants written as they stand. No request is sent from here.
 */
#include "lookup/soap/gusxmldefs.h"

#include "lookup/web/guserror.h"
#include "lookup/web/gussettings.h"
#include "platform/runtime/text.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace lookup {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kPublNs = QStringLiteral("http://CIS/BIR/PUBL/2014/07");
const QString kBirNs = QStringLiteral("http://CIS/BIR/2014/07");
// Ends in a slash, so that Publ can append the bare operation name to form the action.
const QString kPublAction = QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/");
const QString kDataContractNs = QStringLiteral("http://CIS/BIR/PUBL/2014/07/DataContract");

// Works in one pass, so the "&" of an entity it writes is not escaped again: "A<B & C" gives
// "A&lt;B &amp; C". Text that is already escaped gets escaped once more, so callers pass raw
// values. Quotes are left alone, which is enough for element content but not for an attribute
// value.
QString Escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        switch (ch.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// "<name>value</name>" with the value escaped.
QString Element(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + Escape(value) + QStringLiteral("</") + name + QLatin1Char('>');
}

// What differs between operations; the name is used for both the opening and the closing tag, so
// the two cannot disagree.
struct Operation
{
    QString ns; // the operation namespace
    QString action; // wsa:Action
    QString name; // the operation element without prefix
    bool dataContract; // declares the dat prefix (search only)
};

// The skeleton around the parameter lines (each already a whole line, without CR LF).
QString Envelope(const Operation& op, const QStringList& parameterLines)
{
    // Stays empty for operations without the dat prefix, leaving the opening tag with just the
    // soap and ns prefixes.
    QString extra;
    if (op.dataContract)
        extra = QStringLiteral(" xmlns:dat=\"") + kDataContractNs + QLatin1Char('"');
    QStringList lines;
    lines << QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns=\"") + op.ns
            + QLatin1Char('"') + extra + QLatin1Char('>')
          << QStringLiteral("<soap:Header xmlns:wsa=\"http://www.w3.org/2005/08/addressing\">")
          << Element(QStringLiteral("wsa:To"), GUSServiceAddress()) << Element(QStringLiteral("wsa:Action"), op.action)
          << QStringLiteral("</soap:Header>") << QStringLiteral("<soap:Body>")
          << QStringLiteral("<ns:") + op.name + QLatin1Char('>');
    // Added verbatim, so a line must already be well-formed, with its values escaped by Element.
    lines << parameterLines;
    lines << QStringLiteral("</ns:") + op.name + QLatin1Char('>') << QStringLiteral("</soap:Body>")
          << QStringLiteral("</soap:Envelope>");
    // CR LF goes between lines only; the text does not end with one.
    return lines.join(kCrLf);
}

Operation Publ(const QString& name)
{
    return {kPublNs, kPublAction + name, name, false};
}

} // namespace

QString EnvelopeZaloguj(const QString& UserKey)
{
    // Of the envelopes here only this one has an XML declaration and a final CR LF. The others
    // rely on UTF-8 being the XML default, so the text must be sent in that encoding.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCrLf
        + Envelope(Publ(QStringLiteral("Zaloguj")), {Element(QStringLiteral("ns:pKluczUzytkownika"), UserKey)}) + kCrLf;
}

QString EnvelopeWyloguj(const QString& SessionId)
{
    return Envelope(Publ(QStringLiteral("Wyloguj")), {Element(QStringLiteral("ns:pIdentyfikatorSesji"), SessionId)});
}

QString EnvelopeGetValue(const QString& ParameterName)
{
    // Not made by Publ, because this operation has its own namespace and action prefix.
    const Operation op{kBirNs, QStringLiteral("http://CIS/BIR/2014/07/IUslugaBIR/GetValue"), QStringLiteral("GetValue"),
                       false};
    return Envelope(op, {Element(QStringLiteral("ns:pNazwaParametru"), ParameterName)});
}

QString EnvelopeDaneSzukaj(const QString& Regon, const QString& Krs, const QString& Nip, const QString& Regony9zn,
                           const QString& Regony14zn, const QString& Krsy, const QString& Nipy)
{
    // Joining the values first makes one test do for all seven: the call fails only if together
    // they hold nothing but white space.
    if (platform::Trim(Regon + Krs + Nip + Regony9zn + Regony14zn + Krsy + Nipy).isEmpty())
        throw EGUSError(QStringLiteral("Nie podano parametrów wyszukiwania!"));

    QStringList lines{QStringLiteral("<ns:pParametryWyszukiwania>")};
    // The order is alphabetical by element name, the default member order of .NET data contracts,
    // and not the order of the parameters; a new element belongs in its alphabetical place. The
    // pairs hold the addresses of the arguments, which outlive the loop.
    const std::initializer_list<std::pair<const char*, const QString*>> order{{"dat:Krs", &Krs},
                                                                              {"dat:Krsy", &Krsy},
                                                                              {"dat:Nip", &Nip},
                                                                              {"dat:Nipy", &Nipy},
                                                                              {"dat:Regon", &Regon},
                                                                              {"dat:Regony14zn", &Regony14zn},
                                                                              {"dat:Regony9zn", &Regony9zn}};
    for (const auto& [name, value] : order)
        if (!value->isEmpty())
            lines << Element(QString::fromLatin1(name), *value);
    lines << QStringLiteral("</ns:pParametryWyszukiwania>");

    Operation op = Publ(QStringLiteral("DaneSzukaj"));
    // Needed because the lines above use the dat prefix, which would otherwise be undeclared and
    // make the request ill-formed.
    op.dataContract = true;
    return Envelope(op, lines);
}

// Takes the REGON first, while CallDanePobierzPelnyRaport takes the report name first; both are
// QString, so swapped arguments would still compile. The number is written as given, the padding
// to 14 digits being done by the caller.
QString EnvelopeDanePobierzPelnyRaport(const QString& Regon, const QString& ReportName)
{
    return Envelope(
        Publ(QStringLiteral("DanePobierzPelnyRaport")),
        {Element(QStringLiteral("ns:pRegon"), Regon), Element(QStringLiteral("ns:pNazwaRaportu"), ReportName)});
}

} // namespace lookup
