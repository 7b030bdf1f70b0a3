/*
 * Gives record-style access to single INI sections and lets one value of an INI file hold a
 * complete INI document of its own. Records forward to a file under a fixed section name, while
 * nested documents work on a private in-memory file. GetSubdata parses the value into that file
 * and remembers the resulting text. Edits stay inside until WriteBackToParent or the last release
 * compares the current text with the remembered one and stores it if it changed. The parent is
 * held by bare pointer, so a nested document must be detached before its parent goes.
 */
#include "core/ini/inisubdata.h"

#include <algorithm>

#include "core/base/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"

namespace core {

using platform::Currency;
using platform::IntfPtr;
using platform::TDateTime;
using platform::TStringList;

namespace {

// Currency kept as a float: the float read, times 10000, rounded halves to even.
// The double read, as currency; a number outside the currency range gives the
// default, as the file engine's own ReadCurr does.
Currency FloatToCurr(double Value, Currency Default)
{
    Currency result;
    // Currency counts ten-thousandths in 64 bits. 1.23456 becomes 12345.6, rounded to 12346, which
    // is 1.2346. 1e15 would need 1e19 units, above the limit of about 9.22e18, so Default comes
    // back.
    return Currency::TryFromExtended(Value, result) ? result : Default;
}

// A record over one section of a nested document, handed out through IIniSubData.
// It keeps the document alive: a caller holding only the interface may drop it
// first ("sub->GetRecord(...)" on a temporary), and the record must not be left
// over a freed inner document.
class TNestedRecord final : public TIniRecord
{
public:
    // TIniRecord gets a bare pointer to the inner file, which does not keep it alive. The counted
    // reference in FIniSubData does that.
    TNestedRecord(TCustomIniSubData* IniSubData, const QString& Section)
        : TIniRecord(&IniSubData->Ini(), Section), FIniSubData(IniSubData)
    { }

private:
    IntfPtr<IIniSubData> FIniSubData;
};

} // namespace

// ---------------------------------------------------------------------------
// Records and sub-data handed out by the INI file itself

IntfPtr<IIniRecord> TFastMemIniFile::GetRecord(const QString& Section)
{
    // The record holds no data, only this file and the section name, so the section need not exist
    // yet.
    return NewIntf<IIniRecord, TIniRecord>(this, Section);
}

// Each call makes a separate document, even for the same value. Two views do not see each other's
// edits, and the one put back last replaces the whole value.
IntfPtr<IIniSubData> TFastMemIniFile::GetSubdata(const QString& Section, const QString& Ident)
{
    auto* subData = New<TIniSubData>(this, Section, Ident);
    // A reference is taken before anything can throw. It is declared outside the try block, so the
    // object still exists in the handler and is freed only as the exception leaves.
    IntfPtr<IIniSubData> result(subData);
    // With no value, both the inner document and the remembered text stay empty. A view that is
    // opened and dropped unused therefore creates no key.
    if (ValueExists(Section, Ident)) {
        try {
            TStringList lines;
            lines.SetText(ReadString(Section, Ident, QString()));
            subData->LoadFromParent(lines);
        } catch (...) {
            // A half-loaded document must never be written over the value.
            RemoveSubData(subData);
            // Clearing the attached flag makes the destructor's ReleaseFromParent return at once,
            // so it neither writes nor leaves the list a second time.
            subData->DetachFromParent();
            throw;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// TIniRecord

TIniRecord::TIniRecord(TFastMemIniFile* Ini, const QString& Section) : FIni(Ini), FSection(Section)
{ }

bool TIniRecord::Exists()
{
    return FIni->SectionExists(FSection);
}

QString TIniRecord::ReadString(const QString& Ident, const QString& Default)
{
    return FIni->ReadString(FSection, Ident, Default);
}

void TIniRecord::WriteString(const QString& Ident, const QString& Value)
{
    FIni->WriteString(FSection, Ident, Value);
}

int32_t TIniRecord::ReadInteger(const QString& Ident, int32_t Default)
{
    return FIni->ReadInteger(FSection, Ident, Default);
}

void TIniRecord::WriteInteger(const QString& Ident, int32_t Value)
{
    FIni->WriteInteger(FSection, Ident, Value);
}

bool TIniRecord::ReadBool(const QString& Ident, bool Default)
{
    return FIni->ReadBool(FSection, Ident, Default);
}

void TIniRecord::WriteBool(const QString& Ident, bool Value)
{
    FIni->WriteBool(FSection, Ident, Value);
}

int TIniRecord::ReadBinaryStream(const QString& Ident, QIODevice& Value)
{
    return FIni->ReadBinaryStream(FSection, Ident, Value);
}

TDateTime TIniRecord::ReadDate(const QString& Ident, TDateTime Default)
{
    return FIni->ReadDate(FSection, Ident, Default);
}

TDateTime TIniRecord::ReadDateTime(const QString& Ident, TDateTime Default)
{
    return FIni->ReadDateTime(FSection, Ident, Default);
}

double TIniRecord::ReadFloat(const QString& Ident, double Default)
{
    return FIni->ReadFloat(FSection, Ident, Default);
}

Currency TIniRecord::ReadCurr(const QString& Ident, Currency Default)
{
    // Default serves twice: ReadFloat uses it for a missing or unreadable value, FloatToCurr for a
    // number that does not fit.
    return FloatToCurr(FIni->ReadFloat(FSection, Ident, Default.ToDouble()), Default);
}

TDateTime TIniRecord::ReadTime(const QString& Ident, TDateTime Default)
{
    return FIni->ReadTime(FSection, Ident, Default);
}

void TIniRecord::WriteBinaryStream(const QString& Ident, QIODevice& Value)
{
    FIni->WriteBinaryStream(FSection, Ident, Value);
}

void TIniRecord::WriteDate(const QString& Ident, TDateTime Value)
{
    FIni->WriteDate(FSection, Ident, Value);
}

void TIniRecord::WriteDateTime(const QString& Ident, TDateTime Value)
{
    FIni->WriteDateTime(FSection, Ident, Value);
}

void TIniRecord::WriteFloat(const QString& Ident, double Value)
{
    FIni->WriteFloat(FSection, Ident, Value);
}

void TIniRecord::WriteCurr(const QString& Ident, double Value)
{
    // No rounding to four decimals happens here. ReadCurr applies it when the value is read back.
    FIni->WriteFloat(FSection, Ident, Value);
}

void TIniRecord::WriteTime(const QString& Ident, TDateTime Value)
{
    FIni->WriteTime(FSection, Ident, Value);
}

void TIniRecord::ReadSection(TStringList& Strings)
{
    FIni->ReadSection(FSection, Strings);
}

void TIniRecord::ReadSubSections(TStringList& Strings, bool Recurse)
{
    FIni->ReadSubSections(FSection, Strings, Recurse);
}

void TIniRecord::ReadSectionValues(TStringList& Strings)
{
    FIni->ReadSectionValues(FSection, Strings);
}

void TIniRecord::EraseSection()
{
    FIni->EraseSection(FSection);
}

void TIniRecord::DeleteKey(const QString& Ident)
{
    FIni->DeleteKey(FSection, Ident);
}

bool TIniRecord::ValueExists(const QString& Ident)
{
    return FIni->ValueExists(FSection, Ident);
}

IntfPtr<IIniSubData> TIniRecord::GetSubData(const QString& Ident)
{
    // The new document is registered with the file, not with this record, so it does not depend on
    // the record staying alive.
    return FIni->GetSubdata(FSection, Ident);
}

// ---------------------------------------------------------------------------
// TCustomIniSubData

TCustomIniSubData::TCustomIniSubData() : FIni(std::make_unique<TFastMemIniFile>(QString()))
{ }

// No write-back can happen here: the derived part is already gone, and PutText and Unregister are
// pure virtual at this level. Concrete classes must release in their own destructors.
TCustomIniSubData::~TCustomIniSubData() = default;

void TCustomIniSubData::WriteSectionValues(const TStringList& Strings)
{
    // Pending sections are kept apart from the loaded ones. Any left over would be appended to the
    // new content by NestedText.
    FIni->ClearNew();
    FIni->SetStrings(Strings);
}

QString TCustomIniSubData::NestedText() const
{
    TStringList lines;
    FIni->GetStrings(lines);
    QString text = lines.Count() > 0 ? lines.Text() : QString();
    // The same list is filled again, so the text of the loaded sections has to be taken before
    // this call.
    FIni->GetStringsNew(lines);
    if (lines.Count() > 0)
        text += lines.Text();
    return text;
}

void TCustomIniSubData::LoadFromParent(const TStringList& Strings)
{
    WriteSectionValues(Strings);
    // The remembered text is the regenerated form, not the raw value. Differences in layout
    // between the two, such as line ends, therefore do not count as a change.
    FParentText = NestedText();
}

void TCustomIniSubData::PutChangedText()
{
    // A view that was only read leaves the value as it stands, whatever its text.
    QString text = NestedText();
    if (text == FParentText)
        return;
    PutText(text);
    // Set only after PutText has returned. If it throws, the old text stays remembered and the
    // next write-back tries again.
    FParentText = std::move(text);
}

void TCustomIniSubData::WriteBackToParent()
{
    // Unlike ReleaseFromParent, this lets an exception from the write reach the caller.
    if (FAttached)
        PutChangedText();
}

void TCustomIniSubData::ReleaseFromParent() noexcept
{
    // Once detached, the parent may no longer exist, so nothing below may touch it.
    if (!FAttached)
        return;
    try {
        // This runs from a destructor and the method is noexcept, so an escaping exception would
        // end the program.
        PutChangedText();
    } catch (const std::exception& e) {
        LogFailure(lcCore(), QStringLiteral("Błąd zapisu danych zagnieżdżonych: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        LogFailure(lcCore(), QStringLiteral("Błąd zapisu danych zagnieżdżonych"));
    }
    // Done even when the write failed, or the parent would keep a pointer to a destroyed object.
    // It follows the write because it ends the link to the parent.
    Unregister();
    FAttached = false;
}

IntfPtr<IIniRecord> TCustomIniSubData::GetRecord(QStringView Section)
{
    // The view is copied into a string because the record keeps the name beyond this call.
    return NewIntf<IIniRecord, TIniRecord2>(this, Section.toString());
}

bool TCustomIniSubData::SectionExists(const QString& Section)
{
    return FIni->SectionExists(Section);
}

QString TCustomIniSubData::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    return FIni->ReadString(Section, Ident, Default);
}

void TCustomIniSubData::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // Changes the inner document alone. The parent's value keeps its old text until the next
    // write-back.
    FIni->WriteString(Section, Ident, Value);
}

int32_t TCustomIniSubData::ReadInteger(const QString& Section, const QString& Ident, int32_t Default)
{
    return FIni->ReadInteger(Section, Ident, Default);
}

void TCustomIniSubData::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    FIni->WriteInteger(Section, Ident, Value);
}

bool TCustomIniSubData::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    return FIni->ReadBool(Section, Ident, Default);
}

void TCustomIniSubData::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    FIni->WriteBool(Section, Ident, Value);
}

int TCustomIniSubData::ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    return FIni->ReadBinaryStream(Section, Name, Value);
}

TDateTime TCustomIniSubData::ReadDate(const QString& Section, const QString& Name, TDateTime Default)
{
    return FIni->ReadDate(Section, Name, Default);
}

TDateTime TCustomIniSubData::ReadDateTime(const QString& Section, const QString& Name, TDateTime Default)
{
    return FIni->ReadDateTime(Section, Name, Default);
}

double TCustomIniSubData::ReadFloat(const QString& Section, const QString& Name, double Default)
{
    return FIni->ReadFloat(Section, Name, Default);
}

Currency TCustomIniSubData::ReadCurr(const QString& Section, const QString& Name, Currency Default)
{
    // Same rounding and fallback as TIniRecord::ReadCurr, so both routes give the same currency
    // for the same stored number.
    return FloatToCurr(FIni->ReadFloat(Section, Name, Default.ToDouble()), Default);
}

TDateTime TCustomIniSubData::ReadTime(const QString& Section, const QString& Name, TDateTime Default)
{
    return FIni->ReadTime(Section, Name, Default);
}

void TCustomIniSubData::WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    FIni->WriteBinaryStream(Section, Name, Value);
}

void TCustomIniSubData::WriteDate(const QString& Section, const QString& Name, TDateTime Value)
{
    FIni->WriteDate(Section, Name, Value);
}

void TCustomIniSubData::WriteDateTime(const QString& Section, const QString& Name, TDateTime Value)
{
    FIni->WriteDateTime(Section, Name, Value);
}

void TCustomIniSubData::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    FIni->WriteFloat(Section, Name, Value);
}

void TCustomIniSubData::WriteCurr(const QString& Section, const QString& Name, double Value)
{
    FIni->WriteFloat(Section, Name, Value);
}

void TCustomIniSubData::WriteTime(const QString& Section, const QString& Name, TDateTime Value)
{
    FIni->WriteTime(Section, Name, Value);
}

void TCustomIniSubData::ReadSection(const QString& Section, TStringList& Strings)
{
    FIni->ReadSection(Section, Strings);
}

void TCustomIniSubData::ReadSections(TStringList& Strings)
{
    FIni->ReadSections(Strings);
}

void TCustomIniSubData::ReadSections(const QString& Section, TStringList& Strings)
{
    FIni->ReadSections(Section, Strings);
}

void TCustomIniSubData::ReadSubSections(const QString& Section, TStringList& Strings, bool Recurse)
{
    FIni->ReadSubSections(Section, Strings, Recurse);
}

void TCustomIniSubData::ReadSectionValues(const QString& Section, TStringList& Strings)
{
    FIni->ReadSectionValues(Section, Strings);
}

void TCustomIniSubData::EraseSection(const QString& Section)
{
    FIni->EraseSection(Section);
}

void TCustomIniSubData::DeleteKey(const QString& Section, const QString& Ident)
{
    FIni->DeleteKey(Section, Ident);
}

void TCustomIniSubData::UpdateFile()
{
    FIni->UpdateFile();
}

bool TCustomIniSubData::ValueExists(const QString& Section, const QString& Ident)
{
    return FIni->ValueExists(Section, Ident);
}

IntfPtr<IIniRecord> TCustomIniSubData::GetInnerRecord(const QString& Section)
{
    // Such a record inherits GetSubData unchanged, so it can open a document one level deeper,
    // whose parent is then the inner file. TIniRecord2 refuses this.
    return NewIntf<IIniRecord, TNestedRecord>(this, Section);
}

// ---------------------------------------------------------------------------
// TIniSubData

TIniSubData::TIniSubData(TFastMemIniFile* IniParent, const QString& Section, const QString& Ident)
    : FIniParent(IniParent), FSection(Section), FIdent(Ident)
{
    // The parent knows the object before its content is loaded, which is why GetSubdata must take
    // it off the list when loading fails.
    FIniParent->AddSubData(this);
}

TIniSubData::~TIniSubData()
{
    // Called while this class is still whole, so the virtual calls inside reach its own PutText
    // and Unregister.
    ReleaseFromParent();
}

namespace {

// The value as a save and a reload give it back: trailing parts that hold only
// blanks (the empty line after the last nested section among them) are not read.
QStringView WithoutTrailingBlankParts(QStringView text)
{
    // Each pass drops one blank last part with the break before it. "[A]\r\nx=1\r\n\r\n" has 12
    // characters: the first pass cuts it to 10, the second to 8, and the third stops at "x=1".
    for (;;) {
        const qsizetype brk = std::max(text.lastIndexOf(u'\r'), text.lastIndexOf(u'\n'));
        // The first part is kept even when blank, since there is no break before it to cut at.
        if (brk < 0)
            return text;
        const QStringView part = text.sliced(brk + 1);
        // Spaces, tabs and other control characters up to 0x20 count as blank. One character above
        // that ends the trimming.
        if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.unicode() > 0x20; }))
            return text;
        // A CR LF pair is removed as one break. Cutting only the LF would leave a CR that the next
        // pass takes for another break.
        const bool crlf = text[brk] == u'\n' && brk > 0 && text[brk - 1] == u'\r';
        text.truncate(crlf ? brk - 1 : brk);
    }
}

} // namespace

void TIniSubData::PutText(const QString& Text)
{
    // A text that differs from the held value only by what a reload drops is the
    // same nested document: writing it would only mark the parent changed.
    if (FIniParent->ValueExists(FSection, FIdent)
        && FIniParent->ReadString(FSection, FIdent, QString()) == WithoutTrailingBlankParts(Text))
        return;
    // The text is stored in full, trailing empty lines included. The trimming serves the
    // comparison only.
    FIniParent->WriteString(FSection, FIdent, Text);
}

void TIniSubData::Unregister()
{
    FIniParent->RemoveSubData(this);
}

// ---------------------------------------------------------------------------
// TIniRecord2

TIniRecord2::TIniRecord2(TCustomIniSubData* IniSubData, const QString& Section)
    : TIniRecord(&IniSubData->Ini(), Section), FIniSubData(IniSubData)
{ }

// Without this override the inherited version would open a nested document through the inner file.
IntfPtr<IIniSubData> TIniRecord2::GetSubData(const QString&)
{
    throw platform::Exception(QStringLiteral("nie oprogramowane"));
}

} // namespace core
