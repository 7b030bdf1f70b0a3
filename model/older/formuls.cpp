/*
 * Loads form definitions and filled documents from one XML text, keeps both, joins them and writes
 * them back; it also keeps a process-wide index of form files. LoadFromStrings sends each child of
 * the root to ReadDefinition or ReadDocument, and BindFieldValues then ties the values to the
 * fields. A document looks its definition up as soon as it is read, so definitions belong before
 * documents. Definitions are shared by reference count, and the definition list records the
 * references it holds so that they can be given back one by one.
 */
#include "model/older/formuls.h"

#include "core/files/fileutils.h"
#include "core/xml/xmldom.h"
#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/fieldbridge_p.h"
#include "model/older/paramtext.h"
#include "model/older/xmlnode.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QMap>
#include <algorithm>
#include <utility>

namespace model {

namespace {

QString WithName(const char* AMessage, const QString& AName)
{
    return QString::fromUtf8(AMessage).replace(QStringLiteral("%s"), AName);
}

void DropUnheld(TVKD2Basic* AObject)
{
    // Used on paths where an object may or may not have been taken: a counted one survives, and
    // null is accepted.
    if (AObject && AObject->RefCount() <= 0)
        delete AObject;
}

// An empty list and a leading null both read as an empty text, so header fields need no separate
// case for a missing value.
QString FirstText(const TVariants& AValues)
{
    return AValues.empty() || AValues.front().Type() == platform::varNull ? QString() : AValues.front().AsString();
}

// Blanks around the number are allowed and other text counts as 0: " 12 " gives 12, "abc" gives 0.
int ToInt(const QString& AText)
{
    return platform::StrToIntDef(AText.trimmed(), 0);
}

// Symbol + "_" + Version, compared without regard to letter case.
QString DefinitionKey(const QString& ASymbol, const QString& AVersion)
{
    // Symbol "Abc" with version "2" gives "abc_2", and an empty version leaves "abc_". The
    // definition list sorts by this text and the file index looks up by it, so a change here
    // affects both.
    return (ASymbol + u'_' + AVersion).toCaseFolded();
}

// A header value as the empty document writes it: in double quotes, inner quotes
// doubled, so that the comma-text reading gives it back whole.
QString QuotedHeaderValue(const QString& AValue)
{
    // Example: a"b becomes "a""b". A value holding a comma stays one value when it is read,
    // because the comma stands inside the quotes.
    return u'"' + QString(AValue).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// A field value's parameters in the order they are read back: a text value, then the
// visible text (which carries numbers and dates: the value key reads texts only)
// and the formula when it was set. Each is one text, quoted when it would not
// survive the comma list.
void WriteFieldValue(TXMLNode ANode, TVKD2CustomFieldData& AValue)
{
    const auto add = [&ANode](const char* key, const QString& text) {
        ANode.AddChild(QString::fromLatin1(key)).SetText(ParamValueToText(platform::Variant(text)));
    };
    const platform::Variant value = AValue.GetValue(0);
    // Empty and null both mean that no value was given, and neither leads to a value or visible
    // text on its own account.
    const bool empty = value.Type() == platform::varEmpty || value.Type() == platform::varNull;
    const bool text = value.Type() == platform::varUString;
    if (text)
        add("V", value.AsString());
    // The text abc gives V, and VV as well only if a visible text was set. The number 12.5 gives
    // just VV, with the text shown for it. An empty value gives VV only when a visible text was
    // set explicitly.
    if (AValue.Has(ds_SetValueVisible) || (!empty && !text))
        add("VV", AValue.GetValueVisible(0));
    if (AValue.Has(ds_SetFormula))
        add("F", AValue.Formula(0));
}

// Numbers process-wide in order of request.
int gNextDefinitionID = 0;

} // namespace

// ---------------------------------------------------------------------------
// TVKD2FormulDefinition

VKD2_GRAPH_IMPL(TVKD2FormulDefinition)

TVKD2FormulDefinition::TVKD2FormulDefinition(TVKD2BasicComponent* AOwner) : TVKD2CustomFormulDefinition(AOwner)
{ }

// The definition owns its design, and passing nullptr to the setter deletes it.
TVKD2FormulDefinition::~TVKD2FormulDefinition()
{
    SetFormulDesign(nullptr);
}

// The number is drawn at the first request, starting from 1, and then stays. The flag rather than
// the value tells whether there is one, so an ID of 0 given through SetID is kept too.
int TVKD2FormulDefinition::ID()
{
    if (!FHasID) {
        FID = ++gNextDefinitionID;
        FHasID = true;
    }
    return FID;
}

void TVKD2FormulDefinition::SetID(int Value)
{
    TVKD2CustomFormulDefinition::SetID(Value);
    // Stops ID() from replacing the given value with the next number of the counter.
    FHasID = true;
}

// Takes ownership and deletes the former design outright, so pointers to it or into it end here.
// Setting the current design again is left without effect, as it would otherwise be deleted and
// then kept.
void TVKD2FormulDefinition::SetFormulDesign(TVKD2FormulDesign* ADesign)
{
    if (ADesign == FFormulDesign)
        return;
    delete FFormulDesign;
    FFormulDesign = ADesign;
}

// An existing design is not told of the change. LoadFromNode passes the value on when it creates
// one, so set it before loading.
void TVKD2FormulDefinition::SetResInstance(uintptr_t ResInstance)
{
    TVKD2CustomFormulDefinition::SetResInstance(ResInstance);
    FResInstance = ResInstance;
}

// Kept for a design loaded later and passed at once to the present one. A null handler disconnects
// both, which TVKD2Formuls::Clear relies on.
void TVKD2FormulDefinition::SetOnGetTextForField(TGetTextAndParamForFieldEvent Value)
{
    FOnGetTextForField = std::move(Value);
    if (FFormulDesign)
        FFormulDesign->SetOnGetTextForField(FOnGetTextForField);
}

// Separators and formats that the header left empty do not overwrite what the caller already has
// in the parameters.
void TVKD2FormulDefinition::DesignDefaultParams(TRDefaultParams& AParams) const
{
    if (!FDecimalChar.isEmpty())
        AParams.DecimalChar = FDecimalChar;
    if (!FThousandChar.isEmpty())
        AParams.ThousandChar = FThousandChar;
    if (!FDateFormat.isEmpty())
        AParams.DateFormat = FDateFormat;
    if (!FDateChar.isEmpty())
        AParams.DateChar = FDateChar;
}

bool TVKD2FormulDefinition::LoadFromStrings(const platform::TStringList& AStrings)
{
    // Stored before parsing, so that LoadFromNode finds it filled and keeps the text as it was
    // given instead of the node's own XML.
    FLoadedXML = AStrings.Text();
    return TVKD2CustomFormulDefinition::LoadFromStrings(AStrings);
}

// False is answered only for a missing SYMBOL, before the version and the children are read.
// Unknown or misplaced children are recorded as errors and the result is still true.
bool TVKD2FormulDefinition::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    // 1.
    if (FLoadedXML.isEmpty())
        FLoadedXML = ActualNode.XML();
    // 2.
    FSymbol = ActualNode.Attribute(QStringLiteral("SYMBOL"));
    if (FSymbol.isEmpty()) {
        // The message names the parser's current node when it has one, and the node passed in
        // otherwise.
        const TXMLNode current = XMLParser.ActualNode() ? XMLParser.ActualNode() : ActualNode;
        AddErr(WithName("Brak symbolu strony w definicji NodeName=%s w zbiorze XML", current.NodeName()));
        return false;
    }
    // 3.
    FVersion = ActualNode.Attribute(QStringLiteral("VERSION"));
    // 4.
    TVKD2ClassesRegister* reg = FormulClassesRegister();
    TUnknownElements unknown;
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        // The register is asked for a class first; a name without one is tried as a header
        // parameter and counts as unknown after that.
        if (reg && reg->ClassByKeyName(name)) {
            TVKD2Basic* object = reg->CreateByKeyName(name);
            auto* design = dynamic_cast<TVKD2FormulDesign*>(object);
            // A design is the one kind of object allowed here. Others of a registered class are
            // dropped and reported, and reading goes on with the next child.
            if (!design) {
                DropUnheld(object);
                AddErr(WithName("Nieprawidłowe miejsce elementu %s.", name));
                continue;
            }
            // Resources, handlers, symbol and version are handed over before the design reads its
            // node. It gets the version known at this point, so a version in the header has to
            // stand ahead of the design to reach it.
            design->SetResInstance(FResInstance);
            design->SetOnGetTextForField(FOnGetTextForField);
            // The handler keeps a bare pointer to this definition. That holds because the
            // definition owns the design and deletes it in its destructor.
            design->SetOnGetDefaultParams([this](platform::TObject*, TVKD2BasicGraph*, const QString&,
                                                 TRDefaultParams& params) { DesignDefaultParams(params); });
            design->SetFormulSymbol(FSymbol);
            design->SetFormulVersion(FVersion);
            // Ownership passes before loading, so the design is already held if reading throws. A
            // second design element deletes and replaces the first.
            SetFormulDesign(design);
            design->LoadFromNode(XMLParser, child);
            RegisterID(design->ID());
            continue;
        }
        if (!LoadParamsFromNode(child, reg))
            unknown.Add(name);
    }
    unknown.Report([&](const QString& name) { return WithName("Nieznany element o nazwie %s.", name); },
                   [&](const QString& text) { AddErr(text); });
    // 5.
    return true;
}

// The register turns the name into a number from 1 to 12, the same numbers GetParamValues uses, so
// the two switches must change together. Without a register the code is 0 and the base class
// decides.
bool TVKD2FormulDefinition::AddParamValues(const QString& AName, const TVariants& AValues)
{
    TVKD2ClassesRegister* reg = FormulClassesRegister();
    const int code = reg ? reg->ValueIDByName(StaticClass(), AName) : 0;
    const QString first = FirstText(AValues);
    switch (code) {
    case 1:
        FCaption = first;
        return true;
    case 2:
        FShortCaption = first;
        return true;
    case 3:
        FFormulFamilyShortCaption = first;
        return true;
    case 4:
        FFormulFamilySymbol = first;
        return true;
    case 5:
        FFormulVersion = AValues.empty() ? 0 : ToInt(first);
        return true;
    case 6:
        // The list is replaced, not extended, when the parameter occurs again.
        FDefaultPages.clear();
        for (const platform::Variant& value : AValues) {
            // The value "7,2" gives ID 7 and page number 2. With any other number of parts the
            // entry keeps its defaults but is still added, so later entries keep their positions.
            const QStringList parts = SplitParamText(value.AsString());
            TRDefaultPage page;
            if (parts.size() == 2) {
                page.ID = ToInt(parts[0]);
                page.PageNum = ToInt(parts[1]);
            }
            FDefaultPages.push_back(page);
        }
        return true;
    case 7:
        FDualPagesList.clear();
        for (const platform::Variant& value : AValues) {
            const QString text = value.AsString();
            // The value "1=4,5" gives page number 1 with the page IDs 4 and 5. Without an equals
            // sign the whole text is the page number.
            const qsizetype eq = text.indexOf(u'=');
            TRDualPages pages;
            pages.PageNum = ToInt(eq < 0 ? text : text.left(eq));
            const QStringList ids = SplitParamText(eq < 0 ? QString() : text.mid(eq + 1));
            if (ids.size() == 2) {
                pages.Page1ID = ToInt(ids[0]);
                pages.Page2ID = ToInt(ids[1]);
            }
            FDualPagesList.push_back(pages);
        }
        return true;
    case 8:
        // This overwrites the version taken from the VERSION attribute, which is why
        // ReadDefinition looks the definition up again after loading it.
        FVersion = first;
        return true;
    case 9:
        FDecimalChar = first;
        return true;
    case 10:
        FThousandChar = first;
        return true;
    case 11:
        FDateChar = first;
        return true;
    case 12:
        FDateFormat = first;
        return true;
    default:
        return TVKD2CustomFormulDefinition::AddParamValues(AName, AValues);
    }
}

// The counterpart of AddParamValues: parameters are numbered from 1, and false past 12 ends a
// caller's loop.
bool TVKD2FormulDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    Values.clear();
    IsNull = false;
    if (Index < 1 || Index > 12)
        return false;
    TVKD2ClassesRegister* reg = FormulClassesRegister();
    ASymbol = reg ? reg->ValueNameByID(StaticClass(), Index) : QString();
    const auto text = [&](const QString& value, bool emptyIsNull) {
        Values.emplace_back(value);
        // Separators and the date format count as null when empty, meaning not set. Captions,
        // symbols and the version come back as empty texts instead.
        IsNull = emptyIsNull && value.isEmpty();
    };
    switch (Index) {
    case 1:
        text(FCaption, false);
        break;
    case 2:
        text(FShortCaption, false);
        break;
    case 3:
        text(FFormulFamilyShortCaption, false);
        break;
    case 4:
        text(FFormulFamilySymbol, false);
        break;
    case 5:
        Values.emplace_back(int32_t(FFormulVersion));
        break;
    case 6:
        // Builds "ID,page number", the form AddParamValues splits again; the dual pages below
        // follow the same rule with their "number=ID,ID".
        for (const TRDefaultPage& page : FDefaultPages)
            Values.emplace_back(platform::IntToStr(page.ID) + u',' + platform::IntToStr(page.PageNum));
        break;
    case 7:
        for (const TRDualPages& pages : FDualPagesList)
            Values.emplace_back(platform::IntToStr(pages.PageNum) + u'=' + platform::IntToStr(pages.Page1ID) + u','
                                + platform::IntToStr(pages.Page2ID));
        break;
    case 8:
        text(FVersion, false);
        break;
    case 9:
        text(FDecimalChar, true);
        break;
    case 10:
        text(FThousandChar, true);
        break;
    case 11:
        text(FDateChar, true);
        break;
    // The range check above leaves only 12 for this branch. A further parameter needs its own case
    // and a higher limit there.
    default:
        text(FDateFormat, true);
        break;
    }
    return true;
}

void TVKD2FormulDefinition::SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData)
{
    // The symbol and version find the definition again, the header keys keep its
    // pages and separators, and the field definitions bind documents to it.
    QString text = QStringLiteral("<FDEF");
    if (!FSymbol.isEmpty())
        text += QStringLiteral(" SYMBOL=\"") + core::XMLEscape(FSymbol) + u'"';
    if (!FVersion.isEmpty())
        text += QStringLiteral(" VERSION=\"") + core::XMLEscape(FVersion) + u'"';
    text += QStringLiteral(">\r\n");
    for (int index = 1;; ++index) {
        QString key;
        TVariants values;
        bool isNull = false;
        if (!GetParamValues(index, key, values, isNull))
            break;
        // Parameter 8 is the version, which already stands in the VERSION attribute of the opening
        // tag.
        if (isNull || key.isEmpty() || index == 8)
            continue;
        QStringList quoted;
        // Each value is quoted on its own and then joined with commas. The default pages 7,2 and
        // 8,1 become "7,2","8,1", so the commas inside a pair are not taken for separators between
        // pairs.
        for (const platform::Variant& value : values)
            quoted << QuotedHeaderValue(value.AsString());
        // A number of 0 stands for no number, the value AddParamValues gives for an empty list,
        // and is left out.
        if (index == 5 && FFormulVersion == 0)
            continue;
        if (values.empty() || (values.size() == 1 && values.front().AsString().isEmpty()))
            continue;
        key = platform::UpperCase(key);
        text += u'<' + key + u'>' + core::XMLEscape(quoted.join(u',')) + QStringLiteral("</") + key + u'>';
    }
    platform::TStringList design;
    if (FFormulDesign) {
        FFormulDesign->SaveToStrings(design, AFormulsDefinitions, AFormulData);
        // The design writes its graphics only; the fields and the correction sets go
        // beside them, inside it.
        platform::TStringList fieldLines;
        if (TVKD2BasicGraph* fields = FFormulDesign->FieldsDefinitions())
            fields->SaveToStrings(fieldLines, AFormulsDefinitions, AFormulData);
        // Only the design's own sets: the user's sets of the same form are kept elsewhere.
        const TVKD2BasicGraphList& corrections = FFormulDesign->OwnFieldsCorrect();
        for (int i = 0; i < corrections.Count(); ++i)
            corrections.Items(i)->SaveToStrings(fieldLines, AFormulsDefinitions, AFormulData);
        {
            // Both sides must have lines: the fields go inside the graphics element, so there has
            // to be one to hold them.
            if (fieldLines.Count() != 0 && design.Count() != 0) {
                QString graphics = design.Text().trimmed();
                // In the trimmed text of one element the last "<" opens its closing tag, so text
                // inserted there becomes the last content of the root.
                const qsizetype close = graphics.lastIndexOf(u'<');
                // An element without children may come as "<GRAPH/>". The slash is cut off and a
                // closing tag is added: "<GRAPH>", the fields, then "</GRAPH>". The added name has
                // to be the one the design used for its root.
                if (graphics.endsWith(QStringLiteral("/>"))) {
                    const qsizetype end = graphics.size() - 2;
                    graphics = graphics.left(end).trimmed() + u'>' + fieldLines.Text() + QStringLiteral("</")
                        + platform::UpperCase(FormulClassesRegister()->KeyNameByClass(TVKD2FormulDesign::StaticClass()))
                        + u'>';
                } else if (close > 0) {
                    graphics = graphics.left(close) + fieldLines.Text() + graphics.mid(close);
                }
                design.SetText(graphics);
            }
        }
    }
    text += design.Text() + QStringLiteral("\r\n</FDEF>");
    // Split into lines again so that the result is appended to what AStrings already holds.
    platform::TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i)
        AStrings.Add(lines.Strings(i));
}

// Worked out anew from the pages, so the maximum falls again after the highest page is deleted. It
// is 0 without a design.
void TVKD2FormulDefinition::UpdateMaxID()
{
    FMaxID = 0;
    if (!FFormulDesign)
        return;
    for (int i = 0; i < FFormulDesign->PageDefCount(); ++i)
        FMaxID = std::max(FMaxID, FFormulDesign->PageDefinition(i)->ID());
}

// Pages given by the header win: the list is filled from the design only while it is empty. Design
// pages 11 and 12 give the entries 11 as page 1 and 12 as page 2, neither marked as a filler.
void TVKD2FormulDefinition::UpdateDefaultPages()
{
    if (!FDefaultPages.empty() || !FFormulDesign)
        return;
    for (int i = 0; i < FFormulDesign->PageDefCount(); ++i)
        FDefaultPages.push_back({FFormulDesign->PageDefinition(i)->ID(), i + 1, false});
}

int TVKD2FormulDefinition::DefaultPageCount()
{
    UpdateDefaultPages();
    const int count = int(FDefaultPages.size());
    // With the flag set, an odd count is raised by one: 3 stored pages count as 4, while 4 stay 4.
    // The extra page is never stored; GetDefaultPage makes it up.
    return count + (FUzupelnijNieparzysteStrony && count % 2 != 0 ? 1 : 0);
}

TRDefaultPage TVKD2FormulDefinition::GetDefaultPage(int Index)
{
    // DefaultPageCount also fills the list from the design, so it has to run before the size is
    // read below.
    if (Index < 0 || Index >= DefaultPageCount())
        throw platform::Exception(QStringLiteral("Przekroczenie zakresu."));
    if (size_t(Index) < FDefaultPages.size())
        return FDefaultPages[size_t(Index)];
    // The filler page: with 3 stored pages, index 3 gives ID 0, page number 4 and the mark true.
    return {0, int(FDefaultPages.size()) + 1, true};
}

int TVKD2FormulDefinition::DualPagesCount() const
{
    const int count = int(FDualPagesList.size());
    // Rounded up to an even number by the same rule as the default pages, but nothing is taken
    // from the design when the list is empty.
    return count + (FUzupelnijNieparzysteStrony && count % 2 != 0 ? 1 : 0);
}

TRDualPages TVKD2FormulDefinition::GetDualPages(int Index) const
{
    if (Index < 0 || Index >= DualPagesCount())
        throw platform::Exception(QStringLiteral("Przekroczenie zakresu."));
    if (size_t(Index) < FDualPagesList.size())
        return FDualPagesList[size_t(Index)];
    // Reached only for the filler behind an odd list: with 3 stored entries, index 3 is answered
    // with zeros, the number 4 and the mark true.
    return {0, 0, int(FDualPagesList.size()) + 1, true};
}

int TVKD2FormulDefinition::PageDefCount() const
{
    return FFormulDesign ? FFormulDesign->PageDefCount() : 0;
}

TVKD2PageDefinition* TVKD2FormulDefinition::GetPageDef(int index) const
{
    return FFormulDesign ? FFormulDesign->PageDefinition(index) : nullptr;
}

TVKD2PageDefinition* TVKD2FormulDefinition::PageDefByID(int APageID) const
{
    return FFormulDesign ? FFormulDesign->PageDefByID(APageID) : nullptr;
}

// With ASeq the clone goes right behind its source: a source at position 2 gives index 3.
// Otherwise the index stays -1 and the clone is appended. The answer 0 means that no clone was
// made.
int TVKD2FormulDefinition::ClonePageDefinition(int ASourcePageDefID, int AClonePageDefID, bool ASeq)
{
    if (!FFormulDesign || ASourcePageDefID == 0)
        return 0;
    int index = -1;
    if (ASeq)
        if (TVKD2PageDefinition* source = FFormulDesign->PageDefByID(ASourcePageDefID))
            index = FFormulDesign->PageDefIndex(source) + 1;
    return FFormulDesign->ClonePageDefinition(ASourcePageDefID, AClonePageDefID, index);
}

bool TVKD2FormulDefinition::DeletePageDefinition(int APageDefID)
{
    return FFormulDesign && FFormulDesign->DeletePageDefinition(APageDefID);
}

// ---------------------------------------------------------------------------
// TVKD2FormulDefinitionList

TVKD2FormulDefinitionList::TVKD2FormulDefinitionList(TVKD2BasicComponent* AOwner) : TVKD2BasicComponent(AOwner)
{ }

TVKD2FormulDefinitionList::~TVKD2FormulDefinitionList()
{
    Clear();
}

// Binary search, so FList must stay sorted by key. When the key is missing, the result is the
// place to insert it: with a_1 and c_1 listed, b_1 gives 1 and not found.
int TVKD2FormulDefinitionList::IndexOfKey(const QString& AKey, bool& AFound) const
{
    const auto it = std::lower_bound(FList.begin(), FList.end(), AKey,
                                     [](const Entry& e, const QString& key) { return e.key < key; });
    AFound = it != FList.end() && it->key == AKey;
    return int(it - FList.begin());
}

// Answers -1 for null and for a symbol and version already listed; in both cases no reference is
// taken and the caller still has to deal with the object.
int TVKD2FormulDefinitionList::Add(TVKD2FormulDefinition* AFormulDefinition)
{
    if (!AFormulDefinition)
        return -1;
    const QString key = DefinitionKey(AFormulDefinition->Symbol(), AFormulDefinition->Version());
    bool found = false;
    const int index = IndexOfKey(key, found);
    if (found)
        return -1;
    // The key is worked out once, here. A definition's symbol and version must not change while it
    // is listed, or it would be searched for under a key it does not have.
    FList.insert(FList.begin() + index, Entry{key, AFormulDefinition});
    AddRef(AFormulDefinition);
    return index;
}

// Each call takes one reference and leaves one record in FRefList, so a definition used three
// times stands there three times. It does not list the definition; Add does that.
void TVKD2FormulDefinitionList::AddRef(TVKD2FormulDefinition* AFormulDefinition)
{
    if (!AFormulDefinition)
        return;
    BasicAddRef(AFormulDefinition);
    FRefList.push_back(AFormulDefinition);
}

// Gives back one reference taken through AddRef. Without a record nothing is released, so the list
// cannot give up references that belong to others.
void TVKD2FormulDefinitionList::ReleaseRef(TVKD2FormulDefinition* AFormulDefinition)
{
    if (!AFormulDefinition)
        return;
    const auto record = std::find(FRefList.rbegin(), FRefList.rend(), AFormulDefinition);
    bool freed = false;
    if (record != FRefList.rend()) {
        // A reverse iterator's base lies one place further on, so the step forward makes it point
        // at the record itself. With the records A, B, A, releasing A erases the last one.
        FRefList.erase(std::next(record).base());
        freed = BasicRelease(AFormulDefinition, true) == nullptr;
    }
    const bool recorded = std::find(FRefList.begin(), FRefList.end(), AFormulDefinition) != FRefList.end();
    // The entry goes when the object is gone or the last record is, even if someone else still
    // holds the definition. After a release that freed it, the pointer is used for comparing
    // addresses and nothing more.
    if (freed || !recorded)
        FList.erase(std::remove_if(FList.begin(), FList.end(),
                                   [AFormulDefinition](const Entry& e) { return e.item == AFormulDefinition; }),
                    FList.end());
}

void TVKD2FormulDefinitionList::Clear()
{
    // The list goes first, so that nothing found in it is being freed.
    FList.clear();
    while (!FRefList.empty()) {
        TVKD2FormulDefinition* item = FRefList.back();
        // Taken off the list before the release, one reference per record, so the loop ends even
        // for a definition recorded several times.
        FRefList.pop_back();
        BasicRelease(item, true);
    }
}

TVKD2FormulDefinition* TVKD2FormulDefinitionList::GetFormulDefinition(const QString& ASymbol,
                                                                      const QString& AVersion) const
{
    // Without a version the first definition of that symbol in key order is taken, and the symbol
    // must match in letter case. Keys sort as text, so of the versions 10 and 2 it is 10 that
    // comes first. With a version the folded key is used and case does not matter.
    if (AVersion.isEmpty()) {
        for (const Entry& e : FList)
            if (e.item->Symbol() == ASymbol)
                return e.item;
        return nullptr;
    }
    bool found = false;
    const int index = IndexOfKey(DefinitionKey(ASymbol, AVersion), found);
    return found ? FList[size_t(index)].item : nullptr;
}

TVKD2FormulDefinition* TVKD2FormulDefinitionList::GetItemByID(int AID) const
{
    // ID() draws a number for a definition that has none yet, so a search can number the
    // definitions it passes.
    for (const Entry& e : FList)
        if (e.item->ID() == AID)
            return e.item;
    return nullptr;
}

TVKD2FormulDefinition* TVKD2FormulDefinitionList::GetItems(int Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].item : nullptr;
}

// Counts the references held through this list, not the object's whole count, which also includes
// those held by documents.
int TVKD2FormulDefinitionList::RefCountOf(const TVKD2FormulDefinition* AFormulDefinition) const
{
    return int(std::count(FRefList.begin(), FRefList.end(), AFormulDefinition));
}

// ---------------------------------------------------------------------------
// TVKD2FormulData

VKD2_GRAPH_IMPL(TVKD2FormulData)

TVKD2FormulData::TVKD2FormulData(TVKD2BasicComponent* AOwner)
    : TVKD2CustomFormulData(AOwner), FFieldDataList(std::make_unique<TVKD2DataList>())
{ }

// The values go before the definition is released, because BindFieldValues has pointed them at
// that definition's fields.
TVKD2FormulData::~TVKD2FormulData()
{
    FFieldDataList.reset();
    SetFormulDefinition(nullptr);
}

// The new definition gains its reference before the old one is released, and the old one may be
// freed by that. Null detaches the document.
void TVKD2FormulData::SetFormulDefinition(TVKD2FormulDefinition* Value)
{
    if (Value == FFormulDefinition)
        return;
    BasicAddRef(Value);
    TVKD2FormulDefinition* old = FFormulDefinition;
    FFormulDefinition = Value;
    BasicRelease(old, true);
}

TVKD2FormulDesign* TVKD2FormulData::FormulDesign() const
{
    return FFormulDefinition ? FFormulDefinition->FormulDesign() : nullptr;
}

TVKD2CustomFieldData* TVKD2FormulData::GetFieldData(int Index) const
{
    return Index >= 0 && Index < FFieldDataList->Count() ? FFieldDataList->Items(Index) : nullptr;
}

void TVKD2FormulData::SetFieldData(int Index, TVKD2CustomFieldData* Value)
{
    // An index out of range, a null value or the value already there is ignored. The last case
    // matters: deleting it first could free the very object to be inserted.
    if (Index < 0 || Index >= FFieldDataList->Count() || FFieldDataList->Items(Index) == Value || !Value)
        return;
    FFieldDataList->Delete(Index);
    FFieldDataList->Insert(Index, Value);
}

void TVKD2FormulData::ClearModified()
{
    for (int i = 0; i < FFieldDataList->Count(); ++i)
        FFieldDataList->Items(i)->ClearModified();
}

// All four values are taken over even when empty, unlike the definition's DesignDefaultParams,
// which leaves the caller's values where it has none.
void TVKD2FormulData::GetDefaultParams(TRDefaultParams& RDefaultParams)
{
    RDefaultParams = {};
    RDefaultParams.DecimalChar = FDecimalChar;
    RDefaultParams.ThousandChar = FThousandChar;
    RDefaultParams.DateChar = FDateChar;
    RDefaultParams.DateFormat = FDateFormat;
}

QString TVKD2FormulData::GetEmptyDataXML()
{
    TRDefaultParams params;
    GetDefaultParams(params);
    // A bound definition has the first say about symbol and version; an unbound document falls
    // back on what its own header said.
    const QString symbol = FFormulDefinition ? FFormulDefinition->Symbol() : FFormulDefSymbol;
    const QString version = FFormulDefinition ? FFormulDefinition->Version() : FFormulDefVersion;
    return MakeEmptyDocDataXML(QString(), symbol, version, params.DecimalChar, params.ThousandChar, params.DateChar,
                               params.DateFormat);
}

bool TVKD2FormulData::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    // 1.
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        FID = ActualNode.Attribute(QStringLiteral("ID"));
    // A document without an ID gets a new unique one, since the set finds, replaces and removes
    // documents by ID.
    if (FID.isEmpty())
        FID = core::NewUniqueID(true);
    // 2.
    TVKD2ClassesRegister* data = DataClassesRegister();
    TVKD2ClassesRegister* formul = FormulClassesRegister();
    TUnknownElements unknown;
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        // Two registers take part: the one for data creates field values, and the one for forms
        // names the header parameters tried afterwards.
        TVKD2Basic* object = data ? data->CreateByKeyName(name) : nullptr;
        if (auto* value = dynamic_cast<TVKD2CustomFieldData*>(object)) {
            // The value learns its document before it reads its node, so the link is there during
            // loading.
            value->SetFormulData(this);
            try {
                value->LoadFromNode(XMLParser, child);
            } catch (...) {
                // The value is not in the list yet, so nobody else would delete it if reading
                // fails.
                DropUnheld(value);
                throw;
            }
            FFieldDataList->Add(value);
            continue;
        }
        // An object that is no field value has no place here; it is dropped and the element is
        // tried as a parameter.
        DropUnheld(object);
        if (!LoadParamsFromNode(child, formul))
            unknown.Add(name);
    }
    unknown.Report([&](const QString& name) { return WithName("Nieznany element o nazwie %s.", name); },
                   [&](const QString& text) { AddErr(text); });
    // 3.
    return true;
}

bool TVKD2FormulData::AddParamValues(const QString& AName, const TVariants& AValues)
{
    TVKD2ClassesRegister* reg = FormulClassesRegister();
    const int code = reg ? reg->ValueIDByName(StaticClass(), AName) : 0;
    // The order of this table is the register's numbering: code 5 stores into the decimal
    // separator. GetParamValues has the same table, and both must be changed together.
    QString* targets[] = {&FFormulDefSymbol, &FFormulDefVersion, &FAlias,    &FMainDataID,
                          &FDecimalChar,     &FThousandChar,     &FDateChar, &FDateFormat};
    if (code < 1 || code > 8)
        return TVKD2CustomFormulData::AddParamValues(AName, AValues);
    *targets[code - 1] = FirstText(AValues);
    return true;
}

bool TVKD2FormulData::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    Values.clear();
    IsNull = false;
    if (Index < 1 || Index > 8)
        return false;
    TVKD2ClassesRegister* reg = FormulClassesRegister();
    ASymbol = reg ? reg->ValueNameByID(StaticClass(), Index) : QString();
    const QString* sources[] = {&FFormulDefSymbol, &FFormulDefVersion, &FAlias,    &FMainDataID,
                                &FDecimalChar,     &FThousandChar,     &FDateChar, &FDateFormat};
    const QString& value = *sources[Index - 1];
    Values.emplace_back(value);
    // From 5 on come the separators and the date format, where empty means not set. The first four
    // are reported even when empty, so SaveToStrings writes them in any case.
    IsNull = Index >= 5 && value.isEmpty();
    return true;
}

// Builds the header as text, parses it and then adds the field values as nodes behind it. The two
// flags play no part: a document writes itself whole.
void TVKD2FormulData::SaveToStrings(platform::TStringList& AStrings, bool, bool)
{
    QString text = QStringLiteral("<DOCDATA ID=\"") + core::XMLEscape(ID()) + QStringLiteral("\">");
    for (int index = 1;; ++index) {
        QString key;
        TVariants values;
        bool isNull = false;
        if (!GetParamValues(index, key, values, isNull))
            break;
        if (isNull || key.isEmpty())
            continue;
        key = platform::UpperCase(key);
        // The value is quoted first and escaped second, so that parsing the XML gives back the
        // quoted form expected for header values.
        text += u'<' + key + u'>' + core::XMLEscape(QuotedHeaderValue(FirstText(values))) + QStringLiteral("</") + key
            + u'>';
    }
    text += QStringLiteral("</DOCDATA>");
    // The values are written through the document tree, which escapes them.
    TVKD2XMLParser parser;
    parser.SetXML(text);
    TXMLNode root = parser.DocumentElement();
    if (TVKD2ClassesRegister* data = DataClassesRegister())
        for (int i = 0; i < FFieldDataList->Count(); ++i) {
            TVKD2CustomFieldData* value = FFieldDataList->Items(i);
            const QString name = platform::UpperCase(data->KeyNameByClass(value->ClassType()));
            // A value whose class has no name in the register could not be created again on
            // loading, so no node is written for it.
            if (name.isEmpty())
                continue;
            TXMLNode node = root.AddChild(name);
            node.SetAttribute(QStringLiteral("S"), value->Symbol());
            WriteFieldValue(node, *value);
        }
    platform::TStringList lines;
    lines.SetText(root.XML());
    for (int i = 0; i < lines.Count(); ++i)
        AStrings.Add(lines.Strings(i));
}

// ---------------------------------------------------------------------------
// TVKD2Formuls

VKD2_ABSTRACT_IMPL(TVKD2Formuls)

TVKD2Formuls::TVKD2Formuls(TVKD2BasicComponent* AOwner)
    : TVKD2BasicManager(AOwner), FFormulDefinitionList(std::make_unique<TVKD2FormulDefinitionList>())
{ }

TVKD2Formuls::~TVKD2Formuls()
{
    Clear();
}

void TVKD2Formuls::Clear()
{
    // Documents go before definitions because they hold references to them and their values point
    // at the definitions' fields.
    while (!FFormulDataList.empty()) {
        TVKD2FormulData* data = FFormulDataList.back();
        FFormulDataList.pop_back();
        BasicRelease(data, true);
    }
    // Definitions held elsewhere must not call back into a set that is gone.
    for (int i = 0; i < FFormulDefinitionList->Count(); ++i)
        FFormulDefinitionList->GetItems(i)->SetOnGetTextForField(nullptr);
    FFormulDefinitionList->Clear();
}

TVKD2FormulDefinition* TVKD2Formuls::FormulDefinitionBySymbol(const QString& ASymbol, const QString& AVersion) const
{
    return FFormulDefinitionList->GetFormulDefinition(ASymbol, AVersion);
}

TVKD2FormulData* TVKD2Formuls::GetFormulData(int Index) const
{
    return Index >= 0 && Index < FormulDataCount() ? FFormulDataList[size_t(Index)] : nullptr;
}

namespace {

// Whether two document IDs are equal after case folding, without folding them whole:
// folding maps each code point to one, so texts of different lengths differ, and units
// are compared from the end, where identifiers made in one run differ. A difference
// beside a surrogate is settled by folding the texts.
bool SameDataID(QStringView a, QStringView b)
{
    // Lengths are compared first because it costs least and settles many pairs at once.
    if (a.size() != b.size())
        return false;
    // "doc-01" and "DOC-02" are told apart by the first comparison, 1 against 2, while a run from
    // the front would go through the shared part first.
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (QChar::isSurrogate(x) || QChar::isSurrogate(y))
            return a.toString().toCaseFolded() == b.toString().toCaseFolded();
        if (QChar::toCaseFolded(x) != QChar::toCaseFolded(y))
            return false;
    }
    return true;
}

} // namespace

// A search from the front, ignoring letter case; -1 when there is no such document. GetFormulData
// turns that -1 into null for FormulDataByID.
int TVKD2Formuls::IndexOfData(const QString& AID) const
{
    for (size_t i = 0; i < FFormulDataList.size(); ++i)
        if (SameDataID(FFormulDataList[i]->ID(), AID))
            return int(i);
    return -1;
}

TVKD2FormulData* TVKD2Formuls::FormulDataByID(const QString& AID) const
{
    return GetFormulData(IndexOfData(AID));
}

// Undoes what ReadDocument did: off the list, one definition record back, one document reference
// back. The ID is last used in the search, so a caller may pass the document's own.
bool TVKD2Formuls::FormulDataRemove(const QString& AFormulDataID)
{
    const int index = IndexOfData(AFormulDataID);
    if (index < 0)
        return false;
    TVKD2FormulData* data = FFormulDataList[size_t(index)];
    FFormulDataList.erase(FFormulDataList.begin() + index);
    // Done before the document is released, as its symbol and version are needed to find the
    // definition. If none is found, ReleaseRef receives null and does nothing.
    FFormulDefinitionList->ReleaseRef(
        FFormulDefinitionList->GetFormulDefinition(data->FormulDefSymbol(), data->FormulDefVersion()));
    BasicRelease(data, true);
    return true;
}

// The handler captures this set, so it must be taken back before the set goes. Clear does that for
// the listed definitions.
TGetTextAndParamForFieldEvent TVKD2Formuls::FieldTextHandler()
{
    return [this](platform::TObject*, const QString& symbol, int subField, const QString& dataID, bool& exist,
                  QString& text,
                  TRParamForFieldData& param) { GetTextForField(symbol, subField, dataID, exist, text, param); };
}

void TVKD2Formuls::GetTextForField(const QString& DataSymbol, int ASubFieldID, const QString& AFormulDataID,
                                   bool& exist, QString& Text, TRParamForFieldData& Param) const
{
    // The outputs are reset first, so an unknown document or symbol leaves an empty text and exist
    // false rather than the caller's old values.
    exist = false;
    Text.clear();
    Param = {};
    TVKD2FormulData* data = FormulDataByID(AFormulDataID);
    TVKD2CustomFieldData* value = data ? data->FieldDataList().ItemBySymbol(DataSymbol) : nullptr;
    if (!value)
        return;
    Text = value->GetValueVisible(ASubFieldID);
    Param = value->ParamForFieldData();
    exist = true;
}

// Takes charge of ADefinition: it ends up listed or dropped. A node without a symbol is dropped
// with no error recorded here.
void TVKD2Formuls::ReadDefinition(TVKD2XMLParser& AParser, const TXMLNode& ANode, TVKD2FormulDefinition* ADefinition)
{
    const QString symbol = ANode.Attribute(QStringLiteral("SYMBOL"));
    if (symbol.isEmpty()) {
        DropUnheld(ADefinition);
        return;
    }
    const QString version = ANode.Attribute(QStringLiteral("VERSION"));
    TVKD2FormulDefinition* listed = FFormulDefinitionList->GetFormulDefinition(symbol, version);
    // A symbol and version already listed need no reading; the listed definition just gains a
    // reference. Without a version the node must be read first, since its header may supply one.
    if (!listed || version.isEmpty()) {
        if (FResInstance != 0)
            ADefinition->SetResInstance(FResInstance);
        try {
            ADefinition->LoadFromNode(AParser, ANode);
        } catch (...) {
            DropUnheld(ADefinition);
            throw;
        }
        // A version given by the header may name a definition listed already.
        listed = FFormulDefinitionList->GetFormulDefinition(ADefinition->Symbol(), ADefinition->Version());
        // A new definition ends with two records, one from Add and one from AddRef below; reading
        // the same one again brings it to three. The records of documents come on top.
        if (!listed) {
            ADefinition->SetOnGetTextForField(FieldTextHandler());
            FFormulDefinitionList->Add(ADefinition);
            listed = ADefinition;
        }
    }
    if (listed != ADefinition)
        DropUnheld(ADefinition);
    FFormulDefinitionList->AddRef(listed);
}

// Reads the document, replaces one with the same ID and finds its definition. A missing definition
// is noted in the document's own errors, and the document stays in the set.
void TVKD2Formuls::ReadDocument(TVKD2XMLParser& AParser, const TXMLNode& ANode, TVKD2FormulData* AData)
{
    try {
        AData->LoadFromNode(AParser, ANode);
    } catch (...) {
        DropUnheld(AData);
        throw;
    }
    // The ID is known only after loading. The older document is removed before the new one is
    // listed, so the search cannot find the new one instead.
    const int old = IndexOfData(AData->ID());
    if (old >= 0)
        FormulDataRemove(FFormulDataList[size_t(old)]->ID());
    BasicAddRef(AData);
    FFormulDataList.push_back(AData);
    // BindFieldValues compares these pointers by address and does not follow them, which matters
    // because a later document with the same ID may free this one during the same load.
    FLoadRead.push_back(AData);
    const QString symbol = AData->FormulDefSymbol();
    const QString version = AData->FormulDefVersion();
    TVKD2FormulDefinition* definition = FFormulDefinitionList->GetFormulDefinition(symbol, version);
    if (definition) {
        // Taken in the document's name; FormulDataRemove gives it back. The document holds another
        // reference of its own through SetFormulDefinition.
        FFormulDefinitionList->AddRef(definition);
    } else if (FOnGetFormulDefinition) {
        FOnGetFormulDefinition(this, symbol, version, definition);
        if (definition) {
            if (FResInstance != 0)
                definition->SetResInstance(FResInstance);
            // Add makes a record itself, and that one stands for this document, so AddRef is
            // called only when Add refuses.
            if (FFormulDefinitionList->Add(definition) < 0) {
                // One of that symbol and version is listed already: it serves.
                TVKD2FormulDefinition* listed =
                    FFormulDefinitionList->GetFormulDefinition(definition->Symbol(), definition->Version());
                DropUnheld(definition);
                definition = listed;
                FFormulDefinitionList->AddRef(definition);
            }
            // Set on whichever definition is used in the end, so that its design asks this set for
            // field texts.
            definition->SetOnGetTextForField(FieldTextHandler());
        }
    }
    if (!definition)
        AData->AddErr(QStringLiteral("Nie znaleziono definicji formularza %1 ver.%2").arg(symbol, version));
    // Also called with null, in which case the document stays unbound and BindFieldValues
    // considers it again at every later load.
    AData->SetFormulDefinition(definition);
}

// False means that an exception ended the reading; its message is in the error list. Definitions
// and documents read before that remain in the set, but this load binds no values.
bool TVKD2Formuls::LoadFromStrings(const platform::TStringList& AStrings)
{
    // A set that gains its documents one load at a time binds each document once, not
    // all of them at every load. A load started from a definition call-back keeps its
    // own list.
    std::vector<TVKD2FormulData*> outerLoad = std::exchange(FLoadRead, {});
    try {
        // 1.
        TVKD2XMLParser parser;
        parser.CheckXML(AStrings);
        // Without a "root" element the outermost one stands in, when it has children.
        const TXMLNode root = parser.FindNode(QStringLiteral("root"));
        if (!root)
            throw platform::Exception(QStringLiteral("Brak ROOT"));
        // 2.
        TVKD2ClassesRegister* reg = FormulClassesRegister();
        for (TXMLNode child = root.FirstElement(); child; child = child.NextElement()) {
            // Element names are looked up in upper case, so the children of the root may be
            // written in any letter case.
            const QString name = platform::UpperCase(child.NodeName());
            TVKD2Basic* object = reg ? reg->CreateByKeyName(name) : nullptr;
            if (auto* definition = dynamic_cast<TVKD2FormulDefinition*>(object)) {
                ReadDefinition(parser, child, definition);
            } else if (auto* data = dynamic_cast<TVKD2FormulData*>(object)) {
                ReadDocument(parser, child, data);
            } else {
                // Other elements are reported and skipped and do not make the load fail.
                DropUnheld(object);
                AddErr(WithName("Nie zidentyfikowana wartość o NodeName=%s w zbiorze XML", name));
            }
        }
    } catch (const platform::Exception& e) {
        // 4.
        AddErr(QStringLiteral("XML Parser: Błąd w pliku XML: \r\n\r\n") + e.Message());
        FLoadRead = std::move(outerLoad);
        return false;
    }
    // 3.
    BindFieldValues();
    // Gives the enclosing load its list back, so that it can still bind its own documents after a
    // nested one has finished.
    FLoadRead = std::move(outerLoad);
    return true;
}

// Gives each document value the field definition of the same symbol and adds values for fields the
// document lacks, where the field can create one.
void TVKD2Formuls::BindFieldValues()
{
    // Sorted by address just to allow the binary search below; the order has no other meaning.
    std::sort(FLoadRead.begin(), FLoadRead.end());
    for (TVKD2FormulData* data : FFormulDataList) {
        // A document that has a definition and was not read now was bound by an earlier load. One
        // without a definition is tried at each load, because its definition may have arrived
        // since.
        if (data->FormulDefinition() && !std::binary_search(FLoadRead.begin(), FLoadRead.end(), data))
            continue;
        TVKD2FormulDefinition* definition =
            FFormulDefinitionList->GetFormulDefinition(data->FormulDefSymbol(), data->FormulDefVersion());
        TVKD2FormulDesign* design = definition ? definition->FormulDesign() : nullptr;
        TVKD2BasicGraph* fields = design ? design->FieldsDefinitions() : nullptr;
        if (!fields)
            continue;
        for (int i = 0; i < TVKD2FieldAccess::FieldCount(fields); ++i) {
            TVKD2BasicGraph* field = TVKD2FieldAccess::FieldAt(fields, i);
            if (!field)
                continue;
            // A value from the document keeps its content and just learns its field. Only a
            // missing symbol leads to a new value, so running this again adds no second one.
            if (TVKD2CustomFieldData* value =
                    data->FieldDataList().ItemBySymbol(TVKD2FieldAccess::FieldSymbol(field))) {
                value->SetFieldDef(field);
            } else if (TVKD2CustomFieldData* created = TVKD2FieldAccess::CreateDataField(field, data)) {
                data->FieldDataList().Add(created);
            }
        }
    }
}

void TVKD2Formuls::SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData)
{
    platform::TStringList lines;
    // Definitions are written before documents, since loading looks a definition up at the moment
    // a document is read.
    if (AFormulsDefinitions)
        for (int i = 0; i < FormulDefinitionCount(); ++i)
            GetFormulDefinition(i)->SaveToStrings(lines, AFormulsDefinitions, AFormulData);
    if (AFormulData)
        for (TVKD2FormulData* data : FFormulDataList)
            data->SaveToStrings(lines, AFormulsDefinitions, AFormulData);
    // The collected lines are wrapped by FormulsText and passed through AppendParsedXML as one
    // text, not element by element.
    AppendParsedXML(FormulsText(lines.Text()), AStrings);
}

// ---------------------------------------------------------------------------

QString MakeEmptyDocDataXML(const QString& AID, const QString& AFormDefSymbol, const QString& AFormDefVersion,
                            const QString& ADecimalChar, const QString& AThousandChar, const QString& ADateChar,
                            const QString& ADateFormat)
{
    // A value in double quotes keeps a quote of its own by doubling it.
    const auto value = [](const QString& v) {
        // Quotes are doubled before the XML escaping, so they are still doubled once the XML has
        // been read.
        return core::XMLEscape(QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")));
    };
    // The quotes around each value matter for separators: a decimal comma written as "," stays one
    // value, where a bare comma would be read as a list divider.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\"?><root><DOCDATA ID=\"") + core::XMLEscape(AID)
        + QStringLiteral("\"><FORMDEFSYMBOL>\"") + value(AFormDefSymbol)
        + QStringLiteral("\"</FORMDEFSYMBOL><FORMDEFVERSION>\"") + value(AFormDefVersion)
        + QStringLiteral("\"</FORMDEFVERSION><DECIMALCHAR>\"") + value(ADecimalChar)
        + QStringLiteral("\"</DECIMALCHAR><THOUSANDCHAR>\"") + value(AThousandChar)
        + QStringLiteral("\"</THOUSANDCHAR><DATECHAR>\"") + value(ADateChar)
        + QStringLiteral("\"</DATECHAR><DATEFORMAT>\"") + value(ADateFormat)
        + QStringLiteral("\"</DATEFORMAT></DOCDATA></root>");
}

// ---------------------------------------------------------------------------
// TVKD2RegisteredFormulFiles

struct TVKD2RegisteredFormulFiles::Private
{
    // Keys folded; records owned by the symbol list.
    QMap<QString, TVKD2RegisteredFormulFilesRecord*> bySymbol;
    // A second index to the same records, by file name without its directory. It owns nothing, so
    // records must be deleted through bySymbol alone.
    QMap<QString, TVKD2RegisteredFormulFilesRecord*> byFileName;
};

namespace {
QString NamePart(const QString& AFileName)
{
    // Both kinds of slash count: "a\b/Form.xml" gives "Form.xml". With no slash both searches give
    // -1, and the cut at 0 keeps the whole name.
    const qsizetype slash = std::max(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\'));
    return AFileName.mid(slash + 1);
}
} // namespace

TVKD2RegisteredFormulFiles::TVKD2RegisteredFormulFiles() : d(std::make_unique<Private>())
{ }

TVKD2RegisteredFormulFiles::~TVKD2RegisteredFormulFiles()
{
    Clear();
}

// The first file registered for a symbol and version stays; a later call changes nothing and
// answers the position of the existing entry. Positions follow key order, so they shift when a
// smaller key is added.
int TVKD2RegisteredFormulFiles::Add(const QString& AFileName, const QString& AFormulSymbol,
                                    const QString& AFormulVersion, TVKD2FileType AFileType)
{
    const QString key = DefinitionKey(AFormulSymbol, AFormulVersion);
    if (!d->bySymbol.contains(key)) {
        auto* record = new TVKD2RegisteredFormulFilesRecord{AFileName, AFileType, AFormulSymbol, AFormulVersion};
        d->bySymbol.insert(key, record);
        // Files of the same name in different directories share one key here, and the later one
        // takes it; both are still found by symbol.
        d->byFileName.insert(NamePart(AFileName).toCaseFolded(), record);
    }
    return int(std::distance(d->bySymbol.begin(), d->bySymbol.find(key)));
}

QString TVKD2RegisteredFormulFiles::GetFileName(const QString& AFormulSymbol, const QString& AFormulVersion) const
{
    // A missing key gives a null record, answered with an empty name.
    const TVKD2RegisteredFormulFilesRecord* record = d->bySymbol.value(DefinitionKey(AFormulSymbol, AFormulVersion));
    return record ? record->FileNamePath : QString();
}

// The directory and letter case of the name asked for do not matter. The record belongs to this
// object and is valid until Clear, so callers should not keep or delete it.
const TVKD2RegisteredFormulFilesRecord* TVKD2RegisteredFormulFiles::GetItemByFileName(const QString& AFileName) const
{
    return d->byFileName.value(NamePart(AFileName).toCaseFolded());
}

int TVKD2RegisteredFormulFiles::Count() const
{
    return int(d->bySymbol.size());
}

void TVKD2RegisteredFormulFiles::Clear()
{
    // Every record is in bySymbol exactly once, so this deletes each one once. The file name index
    // then holds dead pointers and must be emptied as well.
    qDeleteAll(d->bySymbol);
    d->bySymbol.clear();
    d->byFileName.clear();
}

namespace {
// The pointer lives inside the function, so it is ready at the first call whatever the start-up
// order of other static objects.
std::unique_ptr<TVKD2RegisteredFormulFiles>& RegisteredFilesInstance()
{
    static std::unique_ptr<TVKD2RegisteredFormulFiles> instance;
    return instance;
}
} // namespace

// Creates the index at first use, and again after FreeRegisteredFormulFiles; it then starts empty.
TVKD2RegisteredFormulFiles& RegisteredFormulFiles()
{
    std::unique_ptr<TVKD2RegisteredFormulFiles>& instance = RegisteredFilesInstance();
    if (!instance)
        instance = std::make_unique<TVKD2RegisteredFormulFiles>();
    return *instance;
}

// Deletes the index and its records, so references and record pointers obtained earlier must not
// be used after this.
void FreeRegisteredFormulFiles()
{
    RegisteredFilesInstance().reset();
}

} // namespace model
