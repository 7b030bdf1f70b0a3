/*
 * Keeps an ordered list of sheets, each entry pairing a counted TRLargePages with a document ID,
 * and turns a sheet into comma text and back. Getters and setters reach the shared sheet through
 * the entry, so a setter on one index also changes every other entry that holds the same sheet;
 * only the document ID belongs to the entry itself. An index outside the list gives a neutral
 * value on reading and is ignored on writing. Change tests compare a sheet with the snapshot taken
 * at the last clear. A second, simpler list keeps plain pointers to page panels and frees none of
 * them.
 */
#include "print/engine/pagesetup.h"

#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

#include <algorithm>
#include <cmath>

namespace print {

// A sheet starts with a count of 0, so each holder must have called AddRef before it releases.
// After this call the caller must not touch the sheet, since it may have deleted itself; for the
// same reason a counted sheet has to be created with new.
void TRLargePages::ReleaseRef()
{
    if (--RefCount == 0)
        delete this;
}

// Form symbol, version and IsDataLoaded are not part of the snapshot, so changing them alone never
// makes a sheet count as modified.
TRLargePageRec TRLargePages::Snapshot() const
{
    return {PageAngle, Scale, ScaleMethod, SmallPages, FieldCorrectID};
}

// Copies values, not identity: the count, both snapshots and IsDataLoaded of Dest stay as they
// were, so Dest usually counts as modified afterwards if the values differ from its last snapshot.
void TRLargePages::AssignTo(TRLargePages& Dest) const
{
    Dest.FormulDefSymbol = FormulDefSymbol;
    Dest.FormulDefVersion = FormulDefVersion;
    Dest.PageAngle = PageAngle;
    Dest.Scale = Scale;
    Dest.ScaleMethod = ScaleMethod;
    Dest.FieldCorrectID = FieldCorrectID;
    Dest.SmallPages = SmallPages;
}

TPagesSetup::~TPagesSetup()
{
    Clear();
}

int TPagesSetup::New()
{
    auto* sheet = new TRLargePages;
    // The entry's own reference; without it the first Delete would take the count from 0 to -1 and
    // the sheet would never be freed.
    sheet->AddRef();
    FLargePages.push_back({sheet, QString()});
    return Count() - 1;
}

int TPagesSetup::Add(TRLargePages* PageSetup)
{
    if (!PageSetup)
        return -1;
    PageSetup->AddRef();
    FLargePages.push_back({PageSetup, QString()});
    return Count() - 1;
}

// The entry leaves the list before the reference is given up, so the list never holds a pointer to
// a freed sheet. The indexes of all later entries drop by one.
void TPagesSetup::Delete(int Index)
{
    if (!InRange(Index))
        return;
    TRLargePages* sheet = FLargePages[size_t(Index)].Sheet;
    FLargePages.erase(FLargePages.begin() + Index);
    sheet->ReleaseRef();
}

void TPagesSetup::Clear()
{
    // The entries are moved to a local list first, so this list is already empty while the sheets
    // are released. A sheet held by several entries is released once for each of them and freed
    // with the last, unless another holder remains.
    std::vector<Entry> entries;
    entries.swap(FLargePages);
    for (const Entry& entry : entries)
        entry.Sheet->ReleaseRef();
}

int TPagesSetup::PageCount(int Index) const
{
    return InRange(Index) ? int(FLargePages[size_t(Index)].Sheet->SmallPages.size()) : 0;
}

void TPagesSetup::AssignTo(TPagesSetup& Dest) const
{
    // Clearing Dest would otherwise empty the source before it is copied.
    if (&Dest == this)
        return;
    Dest.Clear();
    for (const Entry& entry : FLargePages) {
        // Each copied entry needs its own reference, because the copy of the struct carries only
        // the raw pointer. Afterwards a change made through either list is seen in both.
        entry.Sheet->AddRef();
        Dest.FLargePages.push_back(entry);
    }
}

// Makes the present state the reference for both LastModified and OrgModified. A shared sheet is
// simply done more than once, with the same result.
void TPagesSetup::ClearModified()
{
    for (const Entry& entry : FLargePages) {
        entry.Sheet->ClearLastModified();
        entry.Sheet->ClearOrgModified();
    }
}

// Tests against the last snapshot only, not the original one. An empty list is not modified.
bool TPagesSetup::Modified() const
{
    return std::any_of(FLargePages.begin(), FLargePages.end(),
                       [](const Entry& entry) { return entry.Sheet->LastModified(); });
}

QString TPagesSetup::GetFormulDataID(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].FormulDataID : QString();
}

void TPagesSetup::SetFormulDataID(int Index, const QString& Value)
{
    if (InRange(Index))
        FLargePages[size_t(Index)].FormulDataID = Value;
}

QString TPagesSetup::GetFormulDefSymbol(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].Sheet->FormulDefSymbol : QString();
}

void TPagesSetup::SetFormulDefSymbol(int Index, const QString& Value)
{
    if (InRange(Index))
        FLargePages[size_t(Index)].Sheet->FormulDefSymbol = Value;
}

QString TPagesSetup::GetFormulDefVersion(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].Sheet->FormulDefVersion : QString();
}

void TPagesSetup::SetFormulDefVersion(int Index, const QString& Value)
{
    if (InRange(Index))
        FLargePages[size_t(Index)].Sheet->FormulDefVersion = Value;
}

TRLargePages* TPagesSetup::GetLargePage(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].Sheet : nullptr;
}

int32_t TPagesSetup::GetLargePageAngle(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].Sheet->PageAngle : 0;
}

void TPagesSetup::SetLargePageAngle(int Index, int32_t Value)
{
    if (InRange(Index))
        FLargePages[size_t(Index)].Sheet->PageAngle = Value;
}

TScaleXY TPagesSetup::GetLargePageScale(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].Sheet->Scale : TScaleXY{0, 0};
}

void TPagesSetup::SetLargePageScale(int Index, TScaleXY Value)
{
    if (InRange(Index))
        FLargePages[size_t(Index)].Sheet->Scale = Value;
}

TPageScaleMethod TPagesSetup::GetPageScaleMethod(int Index) const
{
    return InRange(Index) ? FLargePages[size_t(Index)].Sheet->ScaleMethod : psm_auto;
}

void TPagesSetup::SetPageScaleMethod(int Index, TPageScaleMethod Value)
{
    if (InRange(Index))
        FLargePages[size_t(Index)].Sheet->ScaleMethod = Value;
}

// Read access that never extends the list: a small page that does not exist gives nil, and the
// getters turn that into 0, an empty point, false or a font scale of 100.
const TRPageSetup_* TPagesSetup::Small(int Index, int smallPageIndex) const
{
    if (!InRange(Index) || smallPageIndex < 0)
        return nullptr;
    const TRPageSetup& pages = FLargePages[size_t(Index)].Sheet->SmallPages;
    return size_t(smallPageIndex) < pages.size() ? &pages[size_t(smallPageIndex)] : nullptr;
}

// Writing to small page 1 of a sheet without any creates pages 0 and 1, page 0 keeping its
// defaults with PageDefID 0. The resize may move the whole vector, so a pointer from an earlier
// call must not be kept across this one.
TRPageSetup_* TPagesSetup::SmallForWrite(int Index, int smallPageIndex)
{
    if (!InRange(Index) || smallPageIndex < 0)
        return nullptr;
    TRPageSetup& pages = FLargePages[size_t(Index)].Sheet->SmallPages;
    if (size_t(smallPageIndex) >= pages.size())
        pages.resize(size_t(smallPageIndex) + 1);
    return &pages[size_t(smallPageIndex)];
}

int32_t TPagesSetup::GetPageDefID(int Index, int smallPageIndex) const
{
    const TRPageSetup_* page = Small(Index, smallPageIndex);
    return page ? page->PageDefID : 0;
}

void TPagesSetup::SetPageDefID(int Index, int smallPageIndex, int32_t Value)
{
    if (TRPageSetup_* page = SmallForWrite(Index, smallPageIndex))
        page->PageDefID = Value;
}

int32_t TPagesSetup::GetPageAngle(int Index, int smallPageIndex) const
{
    const TRPageSetup_* page = Small(Index, smallPageIndex);
    return page ? page->PageAngle : 0;
}

void TPagesSetup::SetPageAngle(int Index, int smallPageIndex, int32_t Value)
{
    if (TRPageSetup_* page = SmallForWrite(Index, smallPageIndex))
        page->PageAngle = Value;
}

TPoint TPagesSetup::GetPagePos(int Index, int smallPageIndex) const
{
    const TRPageSetup_* page = Small(Index, smallPageIndex);
    return page ? page->PagePos : TPoint{};
}

void TPagesSetup::SetPagePos(int Index, int smallPageIndex, TPoint Value)
{
    if (TRPageSetup_* page = SmallForWrite(Index, smallPageIndex))
        page->PagePos = Value;
}

TPoint TPagesSetup::GetPagePosCorrect(int Index, int smallPageIndex) const
{
    const TRPageSetup_* page = Small(Index, smallPageIndex);
    return page ? page->PagePosCorrect : TPoint{};
}

void TPagesSetup::SetPagePosCorrect(int Index, int smallPageIndex, TPoint Value)
{
    if (TRPageSetup_* page = SmallForWrite(Index, smallPageIndex))
        page->PagePosCorrect = Value;
}

int32_t TPagesSetup::GetFontScale(int Index, int smallPageIndex) const
{
    const TRPageSetup_* page = Small(Index, smallPageIndex);
    return page && page->FontScalePercent != 0 ? page->FontScalePercent : 100;
}

void TPagesSetup::SetFontScale(int Index, int smallPageIndex, int32_t Value)
{
    if (TRPageSetup_* page = SmallForWrite(Index, smallPageIndex))
        page->FontScalePercent = Value;
}

bool TPagesSetup::GetPageBlackFonts(int Index, int smallPageIndex) const
{
    const TRPageSetup_* page = Small(Index, smallPageIndex);
    return page && page->Blackfonts;
}

void TPagesSetup::SetPageBlackFonts(int Index, int smallPageIndex, bool Value)
{
    if (TRPageSetup_* page = SmallForWrite(Index, smallPageIndex))
        page->Blackfonts = Value;
}

// Only the first matching entry counts; an unknown document gives an empty string.
QString TPagesSetup::GetFieldCorrectID(const QString& AFormulDataID) const
{
    for (const Entry& entry : FLargePages)
        if (entry.FormulDataID == AFormulDataID)
            return entry.Sheet->FieldCorrectID;
    return {};
}

// Unlike the getter this does not stop at the first match, so all sheets of the document get the
// value. Other documents sharing one of these sheets get it too.
void TPagesSetup::SetFieldCorrectID(const QString& AFormulDataID, const QString& Value)
{
    for (const Entry& entry : FLargePages)
        if (entry.FormulDataID == AFormulDataID)
            entry.Sheet->FieldCorrectID = Value;
}

namespace {

// Scales are written with "." whatever the locale, in the runtime's 15 significant
// digits (87.5, 100).
platform::TFormatSettings PointFormat()
{
    platform::TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar();
    return fs;
}

// A scale as stored: not a number, or beyond a double's range, reads as 0.
double ScaleOf(const QString& text, const platform::TFormatSettings& fs)
{
    // The check comes after the conversion to double, because a value that fits the wider type can
    // become infinite there.
    const double value = double(platform::StrToFloatDef(text, 0, fs));
    return std::isfinite(value) ? value : 0;
}

QString IntText(int32_t v)
{
    return QString::number(v);
}

} // namespace

// Writes the sheet's values first, then the small-page count and one group of keys per page,
// numbered from 0: with two pages SPC=2 is followed by SPA_0 to BF_0 and SPA_1 to BF_1. PageDefID,
// form symbol and version are not written. The method goes out as its ordinal, so reordering
// TPageScaleMethod would change the meaning of stored texts.
QString TPagesSetup::GetPagesSetupData(int Index) const
{
    if (!InRange(Index))
        return {};
    const TRLargePages& sheet = *FLargePages[size_t(Index)].Sheet;
    const platform::TFormatSettings fs = PointFormat();
    platform::TStringList lines;
    const auto add = [&lines](const QString& key, const QString& value) { lines.Add(key + u'=' + value); };
    add(QStringLiteral("PA"), IntText(sheet.PageAngle));
    add(QStringLiteral("SM"), IntText(sheet.ScaleMethod));
    add(QStringLiteral("SCX"), platform::FloatToStr(sheet.Scale.scaleX, fs));
    add(QStringLiteral("SCY"), platform::FloatToStr(sheet.Scale.scaleY, fs));
    add(QStringLiteral("FCID"), sheet.FieldCorrectID);
    add(QStringLiteral("SPC"), IntText(int32_t(sheet.SmallPages.size())));
    for (size_t i = 0; i < sheet.SmallPages.size(); ++i) {
        const TRPageSetup_& page = sheet.SmallPages[i];
        const QString n = QString::number(i);
        add(QStringLiteral("SPA_") + n, IntText(page.PageAngle));
        add(QStringLiteral("SPPX_") + n, IntText(page.PagePos.X));
        add(QStringLiteral("SPPY_") + n, IntText(page.PagePos.Y));
        add(QStringLiteral("SPPCX_") + n, IntText(page.PagePosCorrect.X));
        add(QStringLiteral("SPPCY_") + n, IntText(page.PagePosCorrect.Y));
        add(QStringLiteral("FSP_") + n, IntText(page.FontScalePercent));
        add(QStringLiteral("BF_") + n, page.Blackfonts ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return lines.CommaText();
}

// A key that is absent leaves its field as it is, while a key with a bad number sets the default.
// SPC is the exception: when it is absent the small pages are dropped.
void TPagesSetup::SetPagesSetupData(int Index, const QString& Value)
{
    if (!InRange(Index))
        return;
    TRLargePages& sheet = *FLargePages[size_t(Index)].Sheet;
    const platform::TFormatSettings fs = PointFormat();
    platform::TStringList lines;
    lines.SetCommaText(Value);
    const auto has = [&lines](const QString& key) { return lines.IndexOfName(key) >= 0; };
    const auto intOf = [&lines](const QString& key, int32_t def) {
        return platform::StrToIntDef(lines.Values(key), def);
    };
    if (has(QStringLiteral("PA")))
        sheet.PageAngle = intOf(QStringLiteral("PA"), 0);
    if (has(QStringLiteral("SM"))) {
        // An ordinal outside the method list is a bad number too.
        const int32_t method = intOf(QStringLiteral("SM"), 0);
        // The stored ordinal is checked before the cast: 4 gives psm_ProportionalJustify, while 5
        // or -1 gives psm_auto.
        sheet.ScaleMethod =
            method >= psm_auto && method <= psm_ProportionalJustify ? TPageScaleMethod(method) : psm_auto;
    }
    if (has(QStringLiteral("SCX")))
        sheet.Scale.scaleX = ScaleOf(lines.Values(QStringLiteral("SCX")), fs);
    if (has(QStringLiteral("SCY")))
        sheet.Scale.scaleY = ScaleOf(lines.Values(QStringLiteral("SCY")), fs);
    if (has(QStringLiteral("FCID")))
        sheet.FieldCorrectID = lines.Values(QStringLiteral("FCID"));
    int32_t count = intOf(QStringLiteral("SPC"), 0);
    // Checked before the resize, so that a damaged count cannot ask for a huge list or turn into a
    // very large unsigned size.
    if (count < 0 || count > MaxStoredSmallPages)
        count = 0;
    // Pages that already exist keep their values, among them PageDefID, which the text does not
    // carry. Pages past the new count are lost together with their PageDefID.
    sheet.SmallPages.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TRPageSetup_& page = sheet.SmallPages[size_t(i)];
        const QString n = QString::number(i);
        const auto apply = [&](const QString& key, int32_t& field, int32_t def) {
            if (has(key + n))
                field = intOf(key + n, def);
        };
        apply(QStringLiteral("SPA_"), page.PageAngle, 0);
        apply(QStringLiteral("SPPX_"), page.PagePos.X, 0);
        apply(QStringLiteral("SPPY_"), page.PagePos.Y, 0);
        apply(QStringLiteral("SPPCX_"), page.PagePosCorrect.X, 0);
        apply(QStringLiteral("SPPCY_"), page.PagePosCorrect.Y, 0);
        apply(QStringLiteral("FSP_"), page.FontScalePercent, 100);
        if (has(QStringLiteral("BF_") + n))
            page.Blackfonts = intOf(QStringLiteral("BF_") + n, 0) != 0;
        // Also covers a page just added whose FSP key is missing, which still has the initial 0.
        // The stored value then agrees with what GetFontScale reports.
        if (page.FontScalePercent == 0)
            page.FontScalePercent = 100;
    }
    sheet.IsDataLoaded = true;
    // Comes after the last field is set, so that loading does not count as a change. The original
    // snapshot is left alone, so OrgModified may still report a difference.
    sheet.ClearLastModified();
}

int TPagePanelList::Add(TVKD2VCLCustomPagePanel* Panel)
{
    FList.push_back(Panel);
    return Count() - 1;
}

void TPagePanelList::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        FList.erase(FList.begin() + Index);
}

int TPagePanelList::IndexOf(const TVKD2VCLCustomPagePanel* Panel) const
{
    const auto it = std::find(FList.begin(), FList.end(), Panel);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

// An index out of range is moved to the nearest end: in a list of 3, index 9 appends and -1 puts
// the panel first.
void TPagePanelList::Insert(int Index, TVKD2VCLCustomPagePanel* Panel)
{
    Index = std::clamp(Index, 0, Count());
    FList.insert(FList.begin() + Index, Panel);
}

// NewIndex is the panel's place in the finished list. Moving 0 to 2 in A, B, C, D first leaves B,
// C, D and then gives B, C, A, D, so no correction for the removed item is needed.
void TPagePanelList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex)
        return;
    TVKD2VCLCustomPagePanel* panel = FList[size_t(CurIndex)];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, panel);
}

// Takes out the first occurrence only. For an unknown panel IndexOf gives -1, which Delete
// ignores.
void TPagePanelList::Remove(const TVKD2VCLCustomPagePanel* Panel)
{
    Delete(IndexOf(Panel));
}

TVKD2VCLCustomPagePanel* TPagePanelList::GetItems(int Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)] : nullptr;
}

} // namespace print
