/*
 * Looks up business entities in the GUS register through one service session and turns the XML
 * answers into plain records or ini sections. Zaloguj trades the user key for a session ID, and
 * the searches, GetValue and the reports all send that ID, so it has to run before them. A search
 * answer is parsed, bound to typed records and copied into TDanePodmiotu values. The search record
 * supplies the street, while the house and flat numbers come from separate activity reports
 * fetched by REGON. LoadXMLDocumentToIniFile takes a more generic path, writing the fields of an
 * answer under their own node names.
 */
#include "lookup/connection/gusconnection.h"

#include "lookup/records/raportceidg.h"
#include "lookup/records/raportpozostala.h"
#include "lookup/records/raportrolnicza.h"
#include "lookup/records/xmlszukaj.h"
#include "lookup/soap/guscalls.h"
#include "lookup/web/guserror.h"
#include "platform/runtime/custominifile.h"
#include "platform/runtime/text.h"

#include <QRegularExpression>

#include <utility>

namespace lookup {

using platform::IntfPtr;
using platform::Trim;

// Ulica receives the street alone here; the searches append house and flat afterwards.
// MiejsceProwadzenia is filled from the record's SilosID.
TDanePodmiotu DanePodmiotuFromRecord(IXMLSzukajRoot_dane& Record)
{
    TDanePodmiotu d;
    d.Regon = Record.Get_Regon();
    d.Nazwa = Record.Get_Nazwa();
    d.Wojewodztwo = Record.Get_Wojewodztwo();
    d.Powiat = Record.Get_Powiat();
    d.Gmina = Record.Get_Gmina();
    d.Miejscowosc = Record.Get_Miejscowosc();
    d.KodPocztowy = Record.Get_KodPocztowy();
    d.Ulica = Record.Get_Ulica();
    d.TypJednostki = Record.Get_Typ();
    d.MiejsceProwadzenia = Record.Get_SilosID();
    return d;
}

TGUS_Connection::TGUS_Connection(const QString& UserKey) : FUserKey(UserKey)
{ }

TGUS_Connection::~TGUS_Connection() = default;

// The answer replaces the stored session before it is checked, so a failed login also drops the
// session held until then.
QString TGUS_Connection::Zaloguj()
{
    SessionId = CallZaloguj(FUserKey);
    // Without a session every later search would only say "not found".
    if (SessionId.isEmpty())
        throw EGUSError(QStringLiteral("Błąd rozpoczęcia sesji GUS"));
    return SessionId;
}

QString TGUS_Connection::Wyloguj()
{
    SessionId = CallWyloguj(SessionId);
    return SessionId;
}

QString TGUS_Connection::GetValue(GUSValueType ValueType)
{
    const char* name = nullptr;
    switch (ValueType) {
    case GUSValueType::StanDanych:
        name = "StanDanych";
        break;
    case GUSValueType::KomunikatKod:
        name = "KomunikatKod";
        break;
    case GUSValueType::KomunikatTresc:
        name = "KomunikatTresc";
        break;
    case GUSValueType::StatusSesji:
        name = "StatusSesji";
        break;
    case GUSValueType::StatusUslugi:
        name = "StatusUslugi";
        break;
    case GUSValueType::KomunikatUslugi:
        name = "KomunikatUslugi";
        break;
    }
    // The switch has no default, so a value cast from outside the enumeration leaves the name null
    // and is refused before anything is sent.
    if (!name)
        throw EGUSError(QStringLiteral("Nieprawidłowy parametr funkcji \"GetValue\""));
    return CallGetValue(QString::fromLatin1(name), SessionId);
}

// Kind must name the report type the text came from, since it selects the binding that reads it.
// Report must not be empty, because CreateXMLDoc would then hand the binding a null document. The
// result starts with a space so that it can be appended straight to a street: house 12 and flat 3
// give " 12 3".
QString TGUS_Connection::HouseAndFlat(const QString& Report, TReportKind Kind)
{
    const IntfPtr<IXMLDocument> doc = CreateXMLDoc(Report);
    QString house;
    QString flat;
    switch (Kind) {
    case TReportKind::Ceidg: {
        const auto dane = BindCeidgRoot(doc.Get())->Get_dane();
        house = dane->Get_fiz_adSiedzNumerNieruchomosci();
        flat = dane->Get_fiz_adSiedzNumerLokalu();
        break;
    }
    case TReportKind::Rolnicza: {
        const auto dane = BindRolniczaRoot(doc.Get())->Get_dane();
        house = dane->Get_fiz_adSiedzNumerNieruchomosci();
        flat = dane->Get_fiz_adSiedzNumerLokalu();
        break;
    }
    case TReportKind::Pozostala: {
        const auto dane = BindPozostalaRoot(doc.Get())->Get_dane();
        house = dane->Get_fiz_adSiedzNumerNieruchomosci();
        flat = dane->Get_fiz_adSiedzNumerLokalu();
        break;
    }
    }
    return QLatin1Char(' ') + house + QLatin1Char(' ') + flat;
}

// Finding nothing is reported as a default record, so callers can test for an empty Regon. When
// several records come back, the first one is taken.
TDanePodmiotu TGUS_Connection::SzukajPojedynczy(const QString& Regon, const QString& Krs, const QString& NIP)
{
    TDanePodmiotu result;
    const QString found = CallDaneSzukaj(Trim(Regon), Trim(Krs), Trim(NIP), SessionId);
    if (found.isEmpty())
        return result;

    const IntfPtr<IXMLDocument> doc = CreateXMLDoc(found);
    const IntfPtr<IXMLSzukajRoot> root = BindSzukajRoot(doc.Get());
    // A result without records found nothing, like an empty one.
    if (root->Count() == 0)
        return result;
    result = DanePodmiotuFromRecord(*root->Get_dane(0));
    // The service answers an error (an entry of ErrorCode and its messages) in the
    // same shape as a found entity; an entry without a REGON found nothing.
    if (Trim(result.Regon).isEmpty())
        return TDanePodmiotu();

    // House and flat number: from the first activity report that has anything.
    QString report = Raport_DzialalnoscFizycznejCeig(result.Regon);
    // The kind has to change together with the report text, as HouseAndFlat parses by it. Each
    // further report is requested only when the previous ones were empty, so a lookup costs one to
    // three report calls.
    TReportKind kind = TReportKind::Ceidg;
    if (report.isEmpty()) {
        report = Raport_DzialalnoscFizycznejRolnicza(result.Regon);
        kind = TReportKind::Rolnicza;
    }
    if (report.isEmpty()) {
        report = Raport_DzialalnoscFizycznejPozostala(result.Regon);
        kind = TReportKind::Pozostala;
    }
    // With all three reports empty the street stays as the search gave it.
    if (!report.isEmpty())
        result.Ulica += HouseAndFlat(report, kind);
    return result;
}

// Entries keep the order of the answer, but those without a REGON are dropped, so positions in the
// result need not match the identifiers passed in.
TDanePodmiotuArray TGUS_Connection::SzukajWiele(const QString& Regony9, const QString& Regony14, const QString& Krsy,
                                                const QString& NIPy)
{
    TDanePodmiotuArray result;
    const QString found = CallDaneSzukajWiele(Trim(Regony9), Trim(Regony14), Trim(Krsy), Trim(NIPy), SessionId);
    if (found.isEmpty())
        return result;

    const IntfPtr<IXMLDocument> doc = CreateXMLDoc(found);
    const IntfPtr<IXMLSzukajRoot> root = BindSzukajRoot(doc.Get());
    const int32_t count = root->Count();
    result.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        TDanePodmiotu d = DanePodmiotuFromRecord(*root->Get_dane(i));
        // An entry without a REGON is the service's error, not an entity.
        if (!Trim(d.Regon).isEmpty())
            result.append(std::move(d));
    }

    // One further report call is made per entity: 20 entities found mean 20 calls. Unlike the
    // single search there is no fallback to the other two reports, so an entity without this one
    // keeps its street without numbers.
    for (TDanePodmiotu& d : result) {
        const QString report = Raport_DzialalnoscFizycznejCeig(d.Regon);
        if (!report.isEmpty())
            d.Ulica += HouseAndFlat(report, TReportKind::Ceidg);
    }
    return result;
}

IntfPtr<IXMLDocument> TGUS_Connection::CreateXMLDoc(const QString& XML)
{
    if (XML.isEmpty())
        return nullptr;
    return LoadXMLDocument(XML);
}

// Follows first children downwards and stops at the first node named Dane, in any letter case, or
// at a node without children, whatever its name. The starting node's name is not compared when it
// has children. Each pass returns or goes one level deeper, which ends the loop.
IntfPtr<IXMLNode> TGUS_Connection::GetFirstNode_Dane(IXMLDocument* XMLDOC)
{
    if (!XMLDOC)
        return nullptr;
    IntfPtr<IXMLNode> node = XMLDOC->Node();
    for (;;) {
        if (node->HasChildNodes())
            node = node->FirstChild();
        if (!node->HasChildNodes())
            return node;
        if (platform::SameText(node->NodeName(), u"Dane"))
            return node;
    }
}

namespace {

// The section of the Number-th record: a name with one integer placeholder ("%d", with
// an optional zero flag and width, as "Firma%d" or "Firma%03d") gets the number in its
// place; any other name is a prefix the number follows, and a "%" in it stays as it
// is. Nothing of the name ever reaches a formatting routine.
QString NumberedSection(const QString& Name, int Number)
{
    // Excluding "%" on both sides of the placeholder allows exactly one, and the width is limited
    // to 1 to 99. "Firma%100d" therefore does not match and is treated as a prefix.
    static const QRegularExpression pattern(QStringLiteral("^([^%]*)%(0?)([1-9][0-9]?)?d([^%]*)$"));
    const QRegularExpressionMatch m = pattern.match(Name);
    if (!m.hasMatch())
        return Name + QString::number(Number);
    const int width = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QChar fill = m.captured(2).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0');
    // The width is a minimum: "Firma%03d" gives "Firma007" for 7 and "Firma1000" for 1000, while
    // "Firma%3d" pads 7 with two spaces.
    return m.captured(1) + QStringLiteral("%1").arg(Number, width, 10, fill) + m.captured(4);
}

} // namespace

// Returns false for empty XML. Otherwise the first record and its following siblings each get a
// section, numbered from 1.
bool TGUS_Connection::LoadXMLDocumentToIniFile(const QString& SectionName, platform::TCustomIniFile& Data,
                                               const QString& XML)
{
    const IntfPtr<IXMLDocument> doc = CreateXMLDoc(XML);
    if (!doc)
        return false;
    bool result = false;
    int counter = 0;
    for (IntfPtr<IXMLNode> node = GetFirstNode_Dane(doc.Get()); node; node = node->NextSibling()) {
        ++counter;
        const QString section = NumberedSection(SectionName, counter);
        // Text between the elements, such as indentation, is also a child node and must not become
        // a key.
        for (IntfPtr<IXMLNode> child = node->FirstChild(); child; child = child->NextSibling())
            if (child->IsElement())
                Data.WriteString(section, child->NodeName(), child->Text());
        result = true;
    }
    return result;
}

// Builds the full report name from the part, so "Prawna" asks for "PublDaneRaportPrawna". The
// REGON goes out as given, without the trimming the searches apply.
QString TGUS_Connection::Raport(const char* ReportPart, const QString& Regon)
{
    return CallDanePobierzPelnyRaport(QStringLiteral("PublDaneRaport") + QLatin1String(ReportPart), Regon, SessionId);
}

// The operations' spellings and the names they send differ in two places, as the
// service's callers have always had them.
QString TGUS_Connection::Raport_FizycznaOsoba(const QString& Regon)
{
    return Raport("FizycznaOsoba", Regon);
}
// The method name ends in Ceig, but the name sent ends in Ceidg.
QString TGUS_Connection::Raport_DzialalnoscFizycznejCeig(const QString& Regon)
{
    return Raport("DzialalnoscFizycznejCeidg", Regon);
}
QString TGUS_Connection::Raport_DzialalnoscFizycznejRolnicza(const QString& Regon)
{
    return Raport("DzialalnoscFizycznejRolnicza", Regon);
}
QString TGUS_Connection::Raport_DzialalnoscFizycznejPozostala(const QString& Regon)
{
    return Raport("DzialalnoscFizycznejPozostala", Regon);
}
QString TGUS_Connection::Raport_DzialalnoscFizycznejWKrupgn(const QString& Regon)
{
    return Raport("DzialalnoscFizycznejWKrupgn", Regon);
}
// This and the next method differ by one letter and request different reports, so they cannot be
// merged; the Prawnej pair below works the same way.
QString TGUS_Connection::Raport_LokalneFizycznej(const QString& Regon)
{
    return Raport("LokalneFizycznej", Regon);
}
QString TGUS_Connection::Raport_LokalnaFizycznej(const QString& Regon)
{
    return Raport("LokalnaFizycznej", Regon);
}
QString TGUS_Connection::Raport_DzialalnosciFizycznej(const QString& Regon)
{
    return Raport("DzialalnosciFizycznej", Regon);
}
// Sends the shorter "LokalnejFizycznej", without the leading word of the method's name; its
// Prawnej counterpart sends the full form.
QString TGUS_Connection::Raport_DzialanosciLokalnejFizycznej(const QString& Regon)
{
    return Raport("LokalnejFizycznej", Regon);
}
QString TGUS_Connection::Raport_Prawna(const QString& Regon)
{
    return Raport("Prawna", Regon);
}
QString TGUS_Connection::Raport_DzialalnosciPrawnej(const QString& Regon)
{
    return Raport("DzialalnosciPrawnej", Regon);
}
QString TGUS_Connection::Raport_LokalnePrawnej(const QString& Regon)
{
    return Raport("LokalnePrawnej", Regon);
}
QString TGUS_Connection::Raport_LokalnaPrawnej(const QString& Regon)
{
    return Raport("LokalnaPrawnej", Regon);
}
QString TGUS_Connection::Raport_DzialalnosciLokalnejPrawnej(const QString& Regon)
{
    return Raport("DzialalnosciLokalnejPrawnej", Regon);
}
QString TGUS_Connection::Raport_WspolnicyPrawnej(const QString& Regon)
{
    return Raport("WspolnicyPrawnej", Regon);
}
QString TGUS_Connection::Raport_TypJednostki(const QString& Regon)
{
    return Raport("TypJednostki", Regon);
}

} // namespace lookup
