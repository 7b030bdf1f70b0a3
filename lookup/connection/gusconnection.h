#pragma once

#include "interfaces/registrylookup.h"
#include "lookup/xml/xmldom.h"

#include <QList>
#include <QString>

namespace platform {
class TCustomIniFile;
}

namespace lookup {

class IXMLSzukajRoot_dane;

using TDanePodmiotu = interfaces::TDanePodmiotu;
using TDanePodmiotuArray = QList<TDanePodmiotu>;

// The service values that GetValue reads; the name sent is the enumerator's.
enum class GUSValueType {
    StanDanych,
    KomunikatKod,
    KomunikatTresc,
    StatusSesji,
    StatusUslugi,
    KomunikatUslugi,
};

// The ten search values of a record copied as they stand (Ulica without numbers).
TDanePodmiotu DanePodmiotuFromRecord(IXMLSzukajRoot_dane& Record);

// The one way into the statistics office's business registry: holds the user key and
// the session, logs in and out, searches entities and fetches full reports. Every
// operation makes fresh requests; nothing is cached. The key is kept in memory only
// and never written anywhere. Freeing the object does not log out.
class TGUS_Connection
{
public:
    // Stores the key; no traffic.
    explicit TGUS_Connection(const QString& UserKey);
    virtual ~TGUS_Connection();

    // Opens a session and returns its identifier. Raises EGUSError "Błąd rozpoczęcia
    // sesji GUS" when the service gives no session (a wrong or expired key, a fault).
    QString Zaloguj();
    // Ends the session; the service's answer replaces SessionId and is returned.
    QString Wyloguj();
    QString GetValue(GUSValueType ValueType);
    // One entity by REGON, KRS or NIP (trimmed); the first record found, with the
    // house and flat number of its first non-empty activity report (CEIDG, farming,
    // other) appended to Ulica. Nothing found: every field empty.
    TDanePodmiotu SzukajPojedynczy(const QString& Regon, const QString& Krs, const QString& NIP);
    // Entities by lists; one element per record, each with the numbers of its CEIDG
    // report when there is one.
    TDanePodmiotuArray SzukajWiele(const QString& Regony9, const QString& Regony14, const QString& Krsy,
                                   const QString& NIPy);

    // Null for empty text, else the parsed document (core::EXMLParseError when it is
    // not well-formed).
    virtual platform::IntfPtr<IXMLDocument> CreateXMLDoc(const QString& XML);
    // The first node named "dane" (any letter case) on the chain of first children
    // from the document node, or the first childless node on that chain; null for no
    // document.
    virtual platform::IntfPtr<IXMLNode> GetFirstNode_Dane(IXMLDocument* XMLDOC);
    // Writes each record from the first "dane" on (it and its following siblings) to
    // the section SectionName + its number from 1, one key per child element with the
    // child's text. False when XML is empty or no record was met.
    bool LoadXMLDocumentToIniFile(const QString& SectionName, platform::TCustomIniFile& Data, const QString& XML);

    // The full reports of an entity, as XML text (empty when the service gives none).
    QString Raport_FizycznaOsoba(const QString& Regon);
    QString Raport_DzialalnoscFizycznejCeig(const QString& Regon);
    QString Raport_DzialalnoscFizycznejRolnicza(const QString& Regon);
    QString Raport_DzialalnoscFizycznejPozostala(const QString& Regon);
    QString Raport_DzialalnoscFizycznejWKrupgn(const QString& Regon);
    QString Raport_LokalneFizycznej(const QString& Regon);
    QString Raport_LokalnaFizycznej(const QString& Regon);
    QString Raport_DzialalnosciFizycznej(const QString& Regon);
    QString Raport_DzialanosciLokalnejFizycznej(const QString& Regon);
    QString Raport_Prawna(const QString& Regon);
    QString Raport_DzialalnosciPrawnej(const QString& Regon);
    QString Raport_LokalnePrawnej(const QString& Regon);
    QString Raport_LokalnaPrawnej(const QString& Regon);
    QString Raport_DzialalnosciLokalnejPrawnej(const QString& Regon);
    QString Raport_WspolnicyPrawnej(const QString& Regon);
    QString Raport_TypJednostki(const QString& Regon);

    QString SessionId;

private:
    QString Raport(const char* ReportPart, const QString& Regon);
    // " " + house number + " " + flat number of the report's record.
    enum class TReportKind { Ceidg, Rolnicza, Pozostala };
    QString HouseAndFlat(const QString& Report, TReportKind Kind);

    QString FUserKey;
};

} // namespace lookup
