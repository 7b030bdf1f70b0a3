/*
 * Groups data fields into sections by the section identifier in each field's default link, and
 * finds fields again by their own or their link symbols. AddDataField is the way in: it finds the
 * section or makes it through NewSection, then AddFieldToSection enters the field's symbol and its
 * link symbols. Sections keep symbols and not fields, so a lookup needs the document to search in.
 * The sorted lists carry positions in the lists kept in order of entry, so entries there must not
 * be moved or removed. UpdateSectionMaxNums counts the sections present when it is called.
 */
#include "calc/links/datalink.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <QMap>

namespace calc {

using platform::IntfPtr;

namespace {

// The index a sorted list carries as its object.
platform::TObject* IndexObject(int32_t Index)
{
    // The number itself is stored in the pointer, which must never be dereferenced or freed. Index
    // 0 becomes a null pointer, so a null object is a valid position and not a sign of a missing
    // one.
    return reinterpret_cast<platform::TObject*>(intptr_t(Index));
}

int32_t ObjectIndex(platform::TObject* Object)
{
    return int32_t(reinterpret_cast<intptr_t>(Object));
}

void MakeSortedLookup(platform::TStringList& List)
{
    // A text entered again is ignored, so its first entry keeps its index. The setting takes
    // effect only in a sorted list.
    List.SetDuplicates(platform::TDuplicates::dupIgnore);
    List.SetSorted(true);
}

// A text through the 8-bit code page and back, as the links keep their symbols.
QString ThroughAnsi(const QString& Text)
{
    // Characters the code page lacks are lost here already, so the stored text equals what a later
    // reading through GetLinkSymbols gives back.
    return platform::DecodeCp1250(platform::EncodeCp1250(Text));
}

// The maker NewSection falls back on when no section class service is installed.
IntfPtr<TFormularzeZUV_DataLinkSection> NewPlainSection(const QString& ASectionName, const QString& ASectionID,
                                                        int32_t ADefaultDataSourceVariant,
                                                        int32_t ADefaultDataSourceType)
{
    return IntfPtr<TFormularzeZUV_DataLinkSection>(core::New<TFormularzeZUV_DataLinkSection>(
        ASectionName, ASectionID, ADefaultDataSourceVariant, ADefaultDataSourceType));
}

QString JoinLines(const QStringList& Lines)
{
    return Lines.join(QStringLiteral("\r\n"));
}

} // namespace

// --- TDataLink -------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    FListaSymboli.clear();
}

// Encodes the stored text at each call; an index out of range gives an empty array, while
// SetLinkSymbols raises for it.
QByteArray TDataLink::GetLinkSymbols(int32_t Index)
{
    if (Index < 0 || Index >= LinkSymbolCount())
        return {};
    return platform::EncodeCp1250(FListaSymboli[size_t(Index)]);
}

// Kept as given, without the code page round trip of AddLinkSymbols; GetLinkSymbols encodes it on
// reading.
void TDataLink::AddLinkSymbol(const QString& ALinkSymbol)
{
    FListaSymboli.push_back(ALinkSymbol);
}

void TDataLink::AddLinkSymbols(const QStringList& ALinkSymbols)
{
    for (const QString& symbol : ALinkSymbols)
        FListaSymboli.push_back(ThroughAnsi(symbol));
}

void TDataLink::SetLinkSymbols(int32_t Index, const QByteArray& Value)
{
    // Replaces existing symbols only: an Index equal to the count raises too, and appending is
    // left to AddLinkSymbol.
    if (Index < 0 || Index >= LinkSymbolCount())
        throw platform::Exception(QStringLiteral("Zapisanie LinkSymbol poza zakresem"));
    FListaSymboli[size_t(Index)] = platform::DecodeCp1250(Value);
}

// --- TFormularzeZUV_DataLinkSection ----------------------------------------------------

TFormularzeZUV_DataLinkSection::TFormularzeZUV_DataLinkSection(const QString& ASectionName, const QString& ASectionID,
                                                               int32_t ADefaultDataSourceVariant,
                                                               int32_t ADefaultDataSourceType)
    : FSectionName(ASectionName),
      FSectionID(ASectionID),
      FNrWar(ADefaultDataSourceVariant),
      FTypWar(ADefaultDataSourceType)
{
    // Both lookups must be sorted before the first field is entered, because Find relies on the
    // order.
    MakeSortedLookup(FDataFieldsSymbolSort);
    MakeSortedLookup(FDataLinkSymbols);
}

TFormularzeZUV_DataLinkSection::~TFormularzeZUV_DataLinkSection() = default;

bool TFormularzeZUV_DataLinkSection::DataFieldExists(const QString& Symbol)
{
    int index = 0;
    return FDataFieldsSymbolSort.Find(Symbol, index);
}

bool TFormularzeZUV_DataLinkSection::DataFieldExists(interfaces::IFormularzeZUV_DataField* ADataField)
{
    return ADataField && DataFieldExists(ADataField->Symbol());
}

IntfPtr<interfaces::IFormularzeZUV_DataField>
TFormularzeZUV_DataLinkSection::DataFieldBySymbol(interfaces::IFormularzeZUV_Doc* Doc, const QString& ASymbol)
{
    // The section is asked first, so a field that the document has but this section does not gives
    // null.
    if (!Doc || ASymbol.isEmpty() || !DataFieldExists(ASymbol))
        return nullptr;
    return Doc->DataFieldBySymbol(ASymbol, false, interfaces::vt_Text);
}

IntfPtr<interfaces::IFormularzeZUV_DataField>
TFormularzeZUV_DataLinkSection::GetDataField(interfaces::IFormularzeZUV_Doc* Doc, int32_t Index)
{
    if (!Doc || Index < 0 || Index >= DataFieldCount())
        return nullptr;
    return DataFieldBySymbol(Doc, FDataFieldsSymbol.Strings(Index));
}

bool TFormularzeZUV_DataLinkSection::FindDataFieldsymbolByDataLink(const QString& DartaLinkSymbol,
                                                                   QString& DataFieldSymbol)
{
    // The entry found carries the position of its field: if the third field entered has the links
    // "A" and "B", both carry 2 and both lead to Strings(2).
    int index = 0;
    if (FDataLinkSymbols.Find(DartaLinkSymbol, index)) {
        DataFieldSymbol = FDataFieldsSymbol.Strings(ObjectIndex(FDataLinkSymbols.Objects(index)));
        return true;
    }
    DataFieldSymbol.clear();
    return false;
}

// Returns the position of the field's symbol in the section, or -1 when the field is missing or
// has no link symbols; AddDataField takes 0 and above as success.
int32_t TFormularzeZUV_DataLinkSection::AddFieldToSection(interfaces::IFormularzeZUV_DataField* ADataField)
{
    if (!ADataField)
        return -1;
    const IntfPtr<interfaces::IFormularzeZUV_DataLink> link = ADataField->DefaultDataLink();
    if (!link || link->LinkSymbolCount() == 0)
        return -1;
    const QString symbol = ADataField->Symbol();
    const int32_t result = FDataFieldsSymbol.Add(symbol);
    FDataFieldsSymbolSort.Add(symbol);
    // Decoded to text, the form in which FindDataFieldsymbolByDataLink searches. A link symbol
    // that an earlier field entered goes on leading to that field.
    for (int32_t i = 0; i < link->LinkSymbolCount(); ++i)
        FDataLinkSymbols.AddObject(platform::DecodeCp1250(link->GetLinkSymbols(i)), IndexObject(result));
    return result;
}

// Copies value and output texts between fields of the same symbol, passing over those that either
// document lacks. True means only that both documents were given, even if nothing was copied.
bool TFormularzeZUV_DataLinkSection::CopyValues(interfaces::IFormularzeZUV_Doc* SourceDoc,
                                                interfaces::IFormularzeZUV_Doc* DestDoc)
{
    if (!SourceDoc || !DestDoc)
        return false;
    for (int32_t i = 0; i < DataFieldCount(); ++i) {
        const IntfPtr<interfaces::IFormularzeZUV_DataField> source = GetDataField(SourceDoc, i);
        if (!source)
            continue;
        const IntfPtr<interfaces::IFormularzeZUV_DataField> dest =
            DestDoc->DataFieldBySymbol(source->Symbol(), false, interfaces::vt_Text);
        if (!dest)
            continue;
        dest->SetValueAsText(source->GetValueAsText());
        dest->SetOutputText(source->GetOutputText());
    }
    return true;
}

// --- TDataLinkSectionList --------------------------------------------------------------

TDataLinkSectionList::TDataLinkSectionList()
{
    MakeSortedLookup(FSectionListSortByID);
}

TDataLinkSectionList::~TDataLinkSectionList() = default;

IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
TDataLinkSectionList::GetFormularzeZUV_DataLinkSection(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FSectionList[size_t(Index)];
}

IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> TDataLinkSectionList::NewSection(const QString& ASectionName,
                                                                                     const QString& ASectionID,
                                                                                     int32_t ADefaultDataSourceVariant,
                                                                                     int32_t ADefaultDataSourceType)
{
    // An installed service can supply a derived section class; the rest of the list works with the
    // base class.
    TDataLinkSectionClass make = platform::Service<DataLinkSectionClassService>();
    if (!make)
        make = &NewPlainSection;
    IntfPtr<TFormularzeZUV_DataLinkSection> section =
        make(ASectionName, ASectionID, ADefaultDataSourceVariant, ADefaultDataSourceType);
    // Stored before the identifier is entered, because Count() - 1 must be the new section's
    // position: 0 for the first.
    FSectionList.push_back(section);
    // A second section of an identifier already entered stays unfound by identifier.
    FSectionListSortByID.AddObject(ASectionID, IndexObject(Count() - 1));
    return section;
}

IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
TDataLinkSectionList::FindDataLinkSectionById(const QString& ASectionID)
{
    int index = 0;
    if (!FSectionListSortByID.Find(ASectionID, index))
        return nullptr;
    return GetFormularzeZUV_DataLinkSection(ObjectIndex(FSectionListSortByID.Objects(index)));
}

// Compares names exactly, in order of creation, so the first of several sections with one name is
// returned.
IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
TDataLinkSectionList::FindDataLinkSectionByName(const QString& ASectionName)
{
    for (const auto& section : FSectionList)
        if (section->GetSectionName() == ASectionName)
            return section;
    return nullptr;
}

bool TDataLinkSectionList::AddDataField(interfaces::IFormularzeZUV_DataField* ADataField)
{
    // 1.
    if (!ADataField)
        return false;
    const IntfPtr<interfaces::IFormularzeZUV_DataLink> link = ADataField->DefaultDataLink();
    // Checked before any section is made, so that a field that cannot be entered leaves no empty
    // section behind.
    if (!link || link->LinkSymbolCount() == 0 || link->GetSectionID().isEmpty())
        return false;
    // 2.
    IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> section = FindDataLinkSectionById(link->GetSectionID());
    if (!section) {
        // Only the link that creates a section needs a name. Its name, variant and type stay with
        // the section, and later fields join by identifier alone.
        if (link->GetSectionName().isEmpty())
            return false;
        section = NewSection(link->GetSectionName(), link->GetSectionID(), link->DefaultDataSourceVariant(),
                             link->DefaultDataSourceType());
    }
    // 3. The list holds only its own sections.
    return static_cast<TFormularzeZUV_DataLinkSection*>(section.Get())->AddFieldToSection(ADataField) >= 0;
}

QStringList TDataLinkSectionList::MakeSectionsIDArray(bool WithoutFormDates)
{
    QStringList result;
    for (const auto& section : FSectionList) {
        if (WithoutFormDates) {
            const QString name = section->GetSectionName();
            if (name == u"DATADEKLAR" || name == u"DATAWYPEL" || name == u"EDEKLARACJE")
                continue;
        }
        result << section->GetSectionID();
    }
    return result;
}

QString TDataLinkSectionList::MakeSectionsIDListString(bool WithoutFormDates)
{
    return JoinLines(MakeSectionsIDArray(WithoutFormDates));
}

// Names without a section are left out, so the result can be shorter than SectionNames and its
// positions need not match.
QStringList TDataLinkSectionList::MakeSectionsIDArray(const QStringList& SectionNames)
{
    QStringList result;
    for (const QString& name : SectionNames)
        if (const auto section = FindDataLinkSectionByName(name))
            result << section->GetSectionID();
    return result;
}

QString TDataLinkSectionList::MakeSectionsIDListString(const QStringList& SectionNames)
{
    return JoinLines(MakeSectionsIDArray(SectionNames));
}

// Takes two passes, since a group's highest number is known only after all sections are seen. With
// variant 2 and type 1, "A#1" and "A#3" share the key "2_1": both get the maximum 3, and their own
// numbers 1 and 3. Sections without a number above 0 keep their fields unchanged.
void TDataLinkSectionList::UpdateSectionMaxNums()
{
    // The number after the first "#" of a section's name; 0 without one.
    const auto number = [](const TFormularzeZUV_DataLinkSection& section) {
        const qsizetype hash = section.FSectionName.indexOf(u'#');
        // All the text after "#" must be a number: "A#2x" gives 0, like a name without "#".
        return hash < 0 ? 0 : platform::StrToIntDef(QStringView(section.FSectionName).mid(hash + 1), 0);
    };
    const auto key = [](const TFormularzeZUV_DataLinkSection& section) {
        // The underscore keeps pairs apart: variant 1 with type 12 and variant 11 with type 2
        // would both read "112" without it. The name before "#" plays no part in the grouping.
        return platform::IntToStr(section.FNrWar) + u'_' + platform::IntToStr(section.FTypWar);
    };
    // 1.
    QMap<QString, int32_t> maxima;
    for (const auto& section : FSectionList) {
        const int32_t n = number(*section);
        if (n > 0) {
            // A key seen for the first time starts at 0, so its first number becomes the maximum.
            int32_t& max = maxima[key(*section)];
            max = std::max(max, n);
        }
    }
    // 2.
    for (const auto& section : FSectionList) {
        const int32_t n = number(*section);
        if (n > 0) {
            section->FDefaultDataMaxCount = maxima.value(key(*section));
            section->FDefaultDataNum = n;
        }
    }
}

} // namespace calc
