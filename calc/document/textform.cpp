// The document's text form (one "symbol=value text" line per field after a header),
// the copy into and out of the data-exchange form, the notes of the fields and the
// outside data given as a comma text.

#include "calc/document/tecla3document.h"

#include "calc/fields/tecla3field_.h"
#include "calc/fields/textfield.h"
#include "core/base/diagnostics.h"
#include "interfaces/dataformrw.h"
#include "platform/runtime/stringlist.h"

#include <QSet>

#include <exception>
#include <functional>

namespace calc::document {

using platform::IntfPtr;

namespace {

// Put between lines and not after the last one, so neither the text form nor the notes text ends
// with a line break.
const QString kCrLf = QStringLiteral("\r\n");

// The lines of a text as the framework's string list reads them: CR LF, LF or CR end
// a line; a break at the very end does not start another one.
QList<QStringView> SplitLines(QStringView text)
{
    // The views point into the text passed in, so that text must outlive the list. "a", CR LF, CR
    // LF, "b" gives three lines, "a", an empty one and "b"; an empty text gives no lines.
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        // Steps over the LF of a CR LF pair; without this the pair would count as two breaks and
        // add an empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // After "a" and CR LF, start equals n, so nothing more is added.
    if (start < n)
        lines.append(text.sliced(start));
    return lines;
}

// The name (before the first "=") and the value of a line; a line without "=" is all
// value with an empty name.
void SplitLine(QStringView line, QStringView& name, QStringView& value)
{
    // Later "=" signs stay in the value: "7=a=b" gives the name "7" and the value "a=b".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        name = {};
        value = line;
        return;
    }
    name = line.first(eq);
    value = line.sliced(eq + 1);
}

// A value text never holds a bare CR or LF (the field writes CR LF pairs as the
// substitute); one that does would split its line, so it is written as the
// substitute too.
void AppendValueText(QString& out, const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        out += text;
        return;
    }
    // Goes character by character, so each CR and each LF becomes a substitute of its own and the
    // field stays on one line.
    for (const QChar c : text)
        out += c == u'\r' || c == u'\n' ? QChar(interfaces::kLineBreakSubstituteAnsi) : c;
}

// Where the flags a load or a write sets are given back, on every way out.
class TFlagScope
{
public:
    // The flags themselves are set by the caller; the scope only holds what to do at the end of
    // the block.
    explicit TFlagScope(std::function<void()> restore) : FRestore(std::move(restore)) { }
    ~TFlagScope()
    {
        // An exception leaving a destructor would end the program, so a failing restore is logged
        // and swallowed here.
        try {
            FRestore();
        } catch (const std::exception& e) {
            core::LogFailure(core::lcCore(), QString::fromUtf8(e.what()));
        } catch (...) {
            core::LogFailure(core::lcCore(), QStringLiteral("restoring the document's load flags failed"));
        }
    }
    // A copy would run the restore a second time, at a moment of its own.
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    std::function<void()> FRestore;
};

} // namespace

// The section lists of one call, names turned into identifiers.
struct TTecla3Fields::TSectionFilter
{
    // False when both section lists came in empty: each field then passes, even one without a data
    // link, and a write follows the document's field order instead of the sections.
    bool active = false;
    // An empty set means no limit by inclusion, not that nothing is included.
    QSet<QString> only;
    QSet<QString> exclude;
    // Set only for reading, by a line "*" in the exclusion list.
    bool excludeAll = false;

    // The reading test of a field (step 5 of a load).
    bool Passes(TTecla3Field& field) const
    {
        if (!active)
            return true;
        // With an active filter a field needs a section to be judged by, so one without a default
        // data link stays out even when only exclusions were given.
        const IntfPtr<interfaces::IFormularzeZUV_DataLink> link = field.DefaultDataLink();
        if (!link)
            return false;
        const QString id = link->GetSectionID();
        if (!only.isEmpty() && !only.contains(id))
            return false;
        // Exclusion is tested last and wins over inclusion: a section named in both lists is not
        // read.
        if (excludeAll || exclude.contains(id))
            return false;
        return true;
    }
};

// Writes the selected fields once each: into the text form or the exchange form.
class TTecla3Fields::TFieldWriter
{
public:
    virtual ~TFieldWriter() = default;
    // A skipped field is not marked as written and its sub-fields are not visited from it.
    virtual bool Skips(TTecla3Field& field) = 0;
    virtual void Write(TTecla3Field& field, const QString& symbol) = 0;

    // Accepts null, because the symbols a section lists are looked up one by one and a lookup may
    // find no field.
    void Visit(TTecla3Field* field)
    {
        if (!field || field->GetNoSave())
            return;
        const QString symbol = field->Symbol();
        // A field can be met through several sections or again as a sub-field; the first meeting
        // writes it and fixes its place in the output.
        if (FWritten.contains(symbol))
            return;
        // Both conditions must hold: an empty field that was not created in code is still written.
        if (field->GetCreatedInCode() && field->GetEmptyValue())
            return;
        if (Skips(*field))
            return;
        Write(*field, symbol);
        // Marked before the sub-fields are visited, so a chain of sub-fields leading back to this
        // symbol stops at the test above instead of recursing without end.
        FWritten.insert(symbol);
        if (TSubFieldList* subFields = field->GetSubFieldList())
            for (int32_t i = 0; i < subFields->Count(); ++i)
                Visit(subFields->Items(i));
    }

private:
    QSet<QString> FWritten;
};

// Turns the two line lists into sets of section identifiers. Reading decides only what "*" means
// in the exclusion list; the rest is the same for loads and writes.
TTecla3Fields::TSectionFilter TTecla3Fields::PrepareSectionFilter(const QString& Only, const QString& Exclude,
                                                                  bool Reading)
{
    TSectionFilter filter;
    if (Only.isEmpty() && Exclude.isEmpty())
        return filter;
    filter.active = true;
    const IntfPtr<interfaces::IFormularzeZUV_DataLinkSectionList> sections = DataLinkSections();
    // The identifier is tried before the name, so a line that is one section's identifier and
    // another's name means the first. A line that is neither is kept as it stands.
    auto idOf = [&](const QString& line) {
        if (sections->FindDataLinkSectionById(line))
            return line;
        const auto named = sections->FindDataLinkSectionByName(line);
        return named ? named->GetSectionID() : line;
    };
    QStringList onlyLines;
    for (QStringView line : SplitLines(Only))
        onlyLines << line.toString();
    // The two marks count only as the sole line; next to other lines "*" is looked up like an
    // ordinary section. The list made for them replaces the mark, with true passed for "*-".
    if (onlyLines.size() == 1 && (onlyLines[0] == u"*" || onlyLines[0] == u"*-"))
        onlyLines = sections->MakeSectionsIDArray(onlyLines[0] == u"*-");
    for (const QString& line : onlyLines)
        filter.only.insert(idOf(line));
    // When writing, "*" is not special and goes through the same lookup as other lines.
    for (QStringView line : SplitLines(Exclude)) {
        if (Reading && line == u"*")
            filter.excludeAll = true;
        else
            filter.exclude.insert(idOf(line.toString()));
    }
    return filter;
}

// Chooses the fields and their order; the writer decides on repeats and on what is left out. With
// a filter the fields come section by section, so the same document can give its lines in another
// order than without one.
void TTecla3Fields::SelectFieldsToWrite(const TSectionFilter& Filter, TFieldWriter& Writer)
{
    UpdatePolaFormul();
    if (!Filter.active) {
        for (int32_t i = 0; i < FieldCount(); ++i)
            Writer.Visit(Field(i));
        return;
    }
    const IntfPtr<interfaces::IFormularzeZUV_DataLinkSectionList> sections = DataLinkSections();
    for (int32_t s = 0; s < sections->Count(); ++s) {
        const auto section = sections->GetFormularzeZUV_DataLinkSection(s);
        const QString id = section->GetSectionID();
        // With exclusions alone the inclusion set is empty, and each section not excluded is
        // written.
        if (!Filter.only.isEmpty() && !Filter.only.contains(id))
            continue;
        // excludeAll needs no test here, because both writers prepare their filter with Reading
        // false, which leaves it unset.
        if (Filter.exclude.contains(id))
            continue;
        for (int32_t i = 0; i < section->DataFieldCount(); ++i)
            Writer.Visit(FieldBySymbol(section->GetDataFieldSymbol(i)));
    }
}

// Without the call-back object each name counts as having no field, so the loads call
// UpdatePolaFormul before they look up their first line.
TTecla3Field* TTecla3Fields::FieldForLine(const QString& Name)
{
    // The call-back object makes a text field in code for a number no field carries,
    // and only for a number a field can carry (1..65535): a larger one would wrap
    // onto another field's number.
    return FPolaFormul ? FPolaFormul->FieldBySymbol(Name, true) : nullptr;
}

// Records the error and returns, and the loads then go on with their next line: one unknown symbol
// does not stop the rest. Without the call-back object nothing is recorded.
void TTecla3Fields::ReportNoField(const QString& Name)
{
    if (FPolaFormul)
        FPolaFormul->DodajBlad(rb_BladSysHigh,
                               QStringLiteral("Wystąpił błąd w czytaniu danych o symbolu \"%1\".").arg(Name));
}

// --- The text form ---------------------------------------------------------------------

QString TTecla3Fields::GetAsString(const QString& OnlyDataLinkSectionsID, const QString& ExcludeDataLinkSectionsID)
{
    // The header stands in the buffer from the start and each field puts the line break in front
    // of itself, so a document with no field to write gives the header alone.
    class TTextWriter final : public TFieldWriter
    {
    public:
        QString out = QStringLiteral("#DataVersion=1");
        // Fields of type vt_Bool get no line in the text form, and their sub-fields are not
        // reached through them; the exchange form writes both.
        bool Skips(TTecla3Field& field) override { return field.ValueType() == interfaces::vt_Bool; }
        void Write(TTecla3Field& field, const QString& symbol) override
        {
            out += kCrLf;
            out += symbol;
            out += u'=';
            AppendValueText(out, field.GetAsString());
        }
    };
    // Stays set while the values are fetched; the scope below clears it even when a field throws.
    FSysValues = true;
    TFlagScope restore([this] { FSysValues = false; });
    TTextWriter writer;
    // An estimate that saves reallocations, not a limit: ten fields reserve 496 characters, and a
    // longer text simply grows the buffer.
    writer.out.reserve(qsizetype(FieldCount()) * 48 + 16);
    SelectFieldsToWrite(PrepareSectionFilter(OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID, false), writer);
    return writer.out;
}

void TTecla3Fields::SetAsString(const QString& OnlyDataLinkSectionsID, const QString& ExcludeDataLinkSectionsID,
                                const QString& Value)
{
    // The work itself is handed over as a callback; the four loads that change field values (text,
    // added text, exchange form, outside data) all start this way.
    ObservedLoad([&] { LoadAsString(OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID, Value); });
}

// Goes over the lines twice, first for the "#" headers and then for the fields, so a header takes
// effect wherever it stands in the text. Of a repeated header the last one counts.
void TTecla3Fields::LoadAsString(const QString& OnlyDataLinkSectionsID, const QString& ExcludeDataLinkSectionsID,
                                 const QString& Value)
{
    FIsDataLoad = true;
    FSysValues = true;
    TFlagScope restore([this] {
        // Back to the engine's own internal format.
        FInternalDecimalSeparator_ = QChar();
        FInternalThousandSeparator_ = QChar();
        FInternalDateSeparator_ = QChar();
        FInternalShortDateFormat_.clear();
        FSysValues = false;
        FIsDataLoad = false;
    });
    const QList<QStringView> lines = SplitLines(Value);
    QChar decimal, thousands, dateSeparator;
    QString dateFormat;
    bool userSymbols = false;
    QStringView name, value;
    for (QStringView line : lines) {
        if (!line.startsWith(u'#'))
            continue;
        SplitLine(line, name, value);
        // Only the first character of a separator header counts. An empty value gives the null
        // character, the same as when the header is absent.
        const QChar first = value.isEmpty() ? QChar() : value[0];
        // Header names match in any case, and the value of "#SymFormat" does too. Other headers,
        // "#DataVersion" among them, have no effect.
        if (name.compare(u"#DecChar", Qt::CaseInsensitive) == 0)
            decimal = first;
        else if (name.compare(u"#ThChar", Qt::CaseInsensitive) == 0)
            thousands = first;
        else if (name.compare(u"#DateChar", Qt::CaseInsensitive) == 0)
            dateSeparator = first;
        else if (name.compare(u"#DateFormat", Qt::CaseInsensitive) == 0)
            dateFormat = value.toString();
        else if (name.compare(u"#SymFormat", Qt::CaseInsensitive) == 0)
            userSymbols = value.toString().toLower() == u"user";
    }
    // Assigned before the first field line, so each value of this text is set under the same
    // format. A header that was absent leaves its member null or empty for this load.
    FInternalDecimalSeparator_ = decimal;
    FInternalThousandSeparator_ = thousands;
    FInternalDateSeparator_ = dateSeparator;
    FInternalShortDateFormat_ = dateFormat;

    UpdatePolaFormul();
    // Comes before the field lines; cleared later, the errors that ReportNoField adds during this
    // load could be lost.
    ClearModuleErrors();
    const TSectionFilter filter = PrepareSectionFilter(OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID, true);
    for (QStringView line : lines) {
        if (line.startsWith(u'#'))
            continue;
        SplitLine(line, name, value);
        const QString fieldName = name.toString();
        const QString text = value.toString();
        // A user symbol may belong to several fields, and each one that passes the filter gets the
        // same text.
        if (userSymbols) {
            // Copied first: setting a value may change the list of duplicates.
            const int32_t count = FieldsByUserSymbolCount(fieldName);
            std::vector<TTecla3Field*> found;
            for (int32_t i = 0; i < count; ++i)
                found.push_back(FieldsByUserSymbol(fieldName, i));
            // Reported only when no field carries the symbol; fields held back by the filter are
            // no error.
            if (found.empty())
                ReportNoField(fieldName);
            for (TTecla3Field* field : found)
                if (field && filter.Passes(*field)) {
                    field->Clear();
                    field->SetAsString(text);
                }
            continue;
        }
        TTecla3Field* field = FieldForLine(fieldName);
        if (!field) {
            ReportNoField(fieldName);
            continue;
        }
        // Tested before Clear, so a field outside the chosen sections keeps its present value.
        if (!filter.Passes(*field))
            continue;
        // The old content goes first because a load replaces; the adding load below leaves this
        // step out.
        field->Clear();
        field->SetAsString(text);
    }
}

void TTecla3Fields::AddAsString(const QString& Value)
{
    ObservedLoad([&] { LoadAddedString(Value); });
}

// Adds to the fields instead of replacing them: there is no Clear, no section filter and no change
// of separators, and FIsDataLoad is not set.
void TTecla3Fields::LoadAddedString(const QString& Value)
{
    FSysValues = true;
    TFlagScope restore([this] { FSysValues = false; });
    const QList<QStringView> lines = SplitLines(Value);
    UpdatePolaFormul();
    ClearModuleErrors();
    QStringView name, value;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SplitLine(lines[i], name, value);
        // The version header is passed over only as the very first line, which is why the loop
        // keeps an index. Other "#" lines are not treated as headers here.
        if (i == 0 && name == u"#DataVersion")
            continue;
        const QString fieldName = name.toString();
        TTecla3Field* field = FieldForLine(fieldName);
        if (!field) {
            ReportNoField(fieldName);
            continue;
        }
        field->AddAsString(value.toString());
    }
}

// --- The data exchange -------------------------------------------------------------------

bool TTecla3Fields::GetAsDataRW(interfaces::IDataFormRW* DataRW, bool ASysFormat, const QString& OnlyDataLinkSectionsID,
                                const QString& ExcludeDataLinkSectionsID)
{
    class TExchangeWriter final : public TFieldWriter
    {
    public:
        explicit TExchangeWriter(interfaces::IDataFormRW& form) : FForm(form) { }
        bool Skips(TTecla3Field&) override { return false; }
        void Write(TTecla3Field& field, const QString& symbol) override
        {
            const interfaces::TFormularzeZUV_ValueType type = field.ValueType();
            // Types from vt_Int to vt_Bits are passed on by their number, so both enumerations
            // must agree over that range; a type outside it travels as text.
            const auto code = type >= interfaces::vt_Int && type <= interfaces::vt_Bits
                ? interfaces::TDataFormReadWrite_ValueType(type)
                : interfaces::TDataFormReadWrite_ValueType::vt_Text;
            // When the form hands back no record the field's value is left out and the writing
            // goes on, sub-fields included.
            const IntfPtr<interfaces::IDataFieldRW> record = FForm.AddField(symbol, field.UserSymbol(), {}, code);
            if (record)
                field.GetAsDataRW(record.Get());
        }

    private:
        interfaces::IDataFormRW& FForm;
    };
    FSysValues = ASysFormat;
    TFlagScope restore([this] { FSysValues = false; });
    DataRW->SetFormSymbol(GetSymbol());
    // An empty alias is not sent, so the form keeps whatever alias it had.
    const QString alias = GetAlias();
    if (!alias.isEmpty())
        DataRW->SetAlias(alias);
    DataRW->SetPackID(GetDigXPackID());
    TExchangeWriter writer(*DataRW);
    SelectFieldsToWrite(PrepareSectionFilter(OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID, false), writer);
    // There is no false result: a field without a record is passed over, and an exception leaves
    // through the scope.
    return true;
}

void TTecla3Fields::SetAsDataRW(interfaces::IDataFormRW* DataRW, const QString& OnlyDataLinkSectionsID,
                                const QString& ExcludeDataLinkSectionsID)
{
    ObservedLoad([&] { LoadAsDataRW(DataRW, OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID); });
}

void TTecla3Fields::LoadAsDataRW(interfaces::IDataFormRW* DataRW, const QString& OnlyDataLinkSectionsID,
                                 const QString& ExcludeDataLinkSectionsID)
{
    // The exchange form's separators and date format serve each field's copy only:
    // the document's own come back however the load ends.
    const QChar decimal = FInternalDecimalSeparator_, thousands = FInternalThousandSeparator_,
                dateSeparator = FInternalDateSeparator_;
    const QString dateFormat = FInternalShortDateFormat_;
    FIsDataLoad = true;
    // The old separators are captured by value before anything is changed, so the restore does not
    // depend on what the fields' copies do to the members.
    TFlagScope restore([=, this] {
        FInternalDecimalSeparator_ = decimal;
        FInternalThousandSeparator_ = thousands;
        FInternalDateSeparator_ = dateSeparator;
        FInternalShortDateFormat_ = dateFormat;
        FSysValues = false;
        FIsDataLoad = false;
    });
    // Asked after the scope exists, so FIsDataLoad is taken back even if this call throws.
    FSysValues = DataRW->SysFormat();
    UpdatePolaFormul();
    ClearModuleErrors();
    const TSectionFilter filter = PrepareSectionFilter(OnlyDataLinkSectionsID, ExcludeDataLinkSectionsID, true);
    // Taken over from the form regardless of the section filter and of how many fields are found.
    FDigXPackIDExt = DataRW->GetPackID();
    const int32_t count = DataRW->DataFieldCount();
    for (int32_t i = 0; i < count; ++i) {
        const IntfPtr<interfaces::IDataFieldRW> record = DataRW->GetDataField(i);
        if (!record)
            continue;
        // The record is matched by this symbol alone; the user symbol that the export also passes
        // is not consulted.
        const QString name = record->GetnrP();
        TTecla3Field* field = FieldForLine(name);
        if (!field) {
            ReportNoField(name);
            continue;
        }
        if (!filter.Passes(*field))
            continue;
        field->Clear();
        field->SetAsDataRW(record.Get());
    }
}

// --- Notes -------------------------------------------------------------------------------------

QString TTecla3Fields::GetAllNotes()
{
    // One "symbol=text" line for each note, in the order of FNotesList.
    QString out;
    for (const auto& [symbol, note] : FNotesList) {
        if (!out.isEmpty())
            out += kCrLf;
        QString text = note.FText;
        // A CR LF inside a note would split its line, so it travels as one substitute character;
        // SetAllNotes turns it back.
        text.replace(kCrLf, QString(QChar(interfaces::kLineBreakSubstituteAnsi)));
        out += symbol + u'=' + text;
    }
    return out;
}

// Replaces all notes, so an empty text leaves none. A line without "=" is dropped, since it names
// no symbol.
void TTecla3Fields::SetAllNotes(const QString& Value)
{
    ClearNotes();
    QStringView name, value;
    for (QStringView line : SplitLines(Value)) {
        if (!line.contains(u'='))
            continue;
        SplitLine(line, name, value);
        QString text = value.toString();
        text.replace(QChar(interfaces::kLineBreakSubstituteAnsi), kCrLf);
        // Creates the entry when it is missing. The symbol is not checked against the document's
        // fields, so a note for an absent field is kept as well.
        FNotesList[name.toString()].SetText(text);
    }
}

// Gives the field's existing note or creates an empty one. The entry belongs to FNotesList, so the
// caller must not delete it; null comes back only for a null field.
TRNotes* TTecla3Fields::NewNotes(TTecla3Field* AField)
{
    if (!AField)
        return nullptr;
    return &FNotesList[AField->Symbol()];
}

// --- Outside data ----------------------------------------------------------------------------------

void TTecla3Fields::LoadExtData(const QString& Data)
{
    ObservedLoad([&] { LoadExtDataItems(Data); });
}

void TTecla3Fields::LoadExtDataItems(const QString& Data)
{
    platform::TStringList items;
    // Both settings must precede SetDelimitedText, which splits at once. Strict means that blanks
    // do not split: "12=a b,13=5" gives "a b" to field 12 and "5" to field 13.
    items.SetDelimiter(u',');
    items.SetStrictDelimiter(true);
    items.SetDelimitedText(Data);
    // The former value is put back, not plain false, so a call made while the flag is already set
    // leaves it set.
    const bool previous = FSysValues;
    FSysValues = true;
    TFlagScope restore([=, this] { FSysValues = previous; });
    for (int i = 0; i < items.Count(); ++i) {
        // A symbol without a field is passed over without an error, and unlike in the other loads
        // FieldForLine is not asked.
        if (TTecla3Field* field = FieldBySymbol(items.Names(i)))
            field->SetAsTekst(items.ValueFromIndex(i));
    }
}

// --- Streams for the module's buffers and files ---------------------------------------------

bool TTecla3Fields::ModuleStreamText(const QString& Symbol, QString& Text)
{
    // When there is no such stream the result is false and Text keeps what the caller had in it.
    const IntfPtr<interfaces::IFormularzeZUV_DataStream> stream = DataStreamBySymbol(Symbol);
    if (!stream)
        return false;
    Text = DataStreamText(stream.Get());
    return true;
}

void TTecla3Fields::SetModuleStreamText(const QString& Symbol, const QString& Text)
{
    AddDataStream(Symbol, Text);
}

void TTecla3Fields::SaveModuleStream(const QString& Symbol)
{
    // An unknown symbol saves nothing and is not reported.
    if (const IntfPtr<interfaces::IFormularzeZUV_DataStream> stream = DataStreamBySymbol(Symbol))
        SaveDataStream(stream.Get());
}

} // namespace calc::document
