#pragma once
// The page setup of a print run or a preview: the ordered sheets (large pages), each a
// shared, counted object holding the sheet's rotation, scale and scale method, the
// field-position correction set and per small page (one form page; two on a dual
// sheet) its page definition, rotation, position, correction, font scale and
// black-fonts flag. All documents of one form symbol and version share the object of
// their n-th sheet, so a change made for one applies to all. One sheet is stored as the
// page-setup text (comma text of name=value lines).
//
// Positions in hundredths of a millimetre, angles in tenths of a degree, scales and
// font scales in per cent.
#include "render/canvas/gditypes.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace print {

class TVKD2VCLCustomPagePanel;

using render::TPoint;
using render::TScaleXY;

// One small page of a sheet. PageDefID 0: no page (the empty half of a dual sheet).
struct TRPageSetup_
{
    int32_t PageDefID = 0;
    int32_t PageAngle = 0;
    TPoint PagePos;
    TPoint PagePosCorrect;
    int32_t FontScalePercent = 0; // 0 counts as 100
    bool Blackfonts = false;

    bool operator==(const TRPageSetup_&) const = default;
};
using TRPageSetup = std::vector<TRPageSetup_>;

enum TPageScaleMethod : int32_t {
    psm_auto, // 100 %, shrunk proportionally when it does not fit, else nudged inside
    psm_orginal, // 100 % as placed
    psm_scale, // the sheet's Scale
    psm_Justify, // fills the printable area, each axis by itself
    psm_ProportionalJustify, // fills it keeping the proportions
};

// A snapshot of a sheet, for the modification tests.
struct TRLargePageRec
{
    int32_t PageAngle = 0;
    TScaleXY Scale;
    TPageScaleMethod ScaleMethod = psm_auto;
    TRPageSetup SmallPages;
    QString FieldCorrectID;

    bool operator==(const TRLargePageRec&) const = default;
};

// One sheet, shared by a plain count: AddRef when held, ReleaseRef when let go; the
// release from 1 to 0 frees it.
class TRLargePages
{
public:
    TRLargePages() = default;
    TRLargePages(const TRLargePages&) = delete;
    TRLargePages& operator=(const TRLargePages&) = delete;

    void AddRef() { ++RefCount; }
    void ReleaseRef();
    void ClearLastModified() { FLastRec = Snapshot(); }
    void ClearOrgModified() { FOrgRec = Snapshot(); }
    bool LastModified() const { return !(Snapshot() == FLastRec); }
    bool OrgModified() const { return !(Snapshot() == FOrgRec); }
    // Symbol, version, angle, scale, scale method, correction ID and small pages.
    void AssignTo(TRLargePages& Dest) const;

    TRLargePageRec FLastRec;
    TRLargePageRec FOrgRec;
    int RefCount = 0;
    QString FieldCorrectID;
    QString FormulDefSymbol;
    QString FormulDefVersion;
    bool IsDataLoaded = false;
    int32_t PageAngle = 0;
    TScaleXY Scale;
    TPageScaleMethod ScaleMethod = psm_auto;
    TRPageSetup SmallPages;

private:
    TRLargePageRec Snapshot() const;
};

// Most small pages a stored text may ask for: a sheet holds one or two form pages, so
// anything above this is a bad value (read as no small pages).
inline constexpr int MaxStoredSmallPages = 16;

class TPagesSetup
{
public:
    TPagesSetup() = default;
    ~TPagesSetup();
    TPagesSetup(const TPagesSetup&) = delete;
    TPagesSetup& operator=(const TPagesSetup&) = delete;

    // A new sheet (count 1) with no document; its index.
    int New();
    // An entry for an existing sheet (one more reference); -1 for nil.
    int Add(TRLargePages* PageSetup);
    void Delete(int Index);
    void Clear();
    int Count() const { return int(FLargePages.size()); }
    int PageCount(int Index) const;
    // Clears Dest and copies the entries into it, sharing the sheets.
    void AssignTo(TPagesSetup& Dest) const;
    void ClearModified();
    bool Modified() const;

    QString GetFormulDataID(int Index) const;
    void SetFormulDataID(int Index, const QString& Value);
    QString GetFormulDefSymbol(int Index) const;
    void SetFormulDefSymbol(int Index, const QString& Value);
    QString GetFormulDefVersion(int Index) const;
    void SetFormulDefVersion(int Index, const QString& Value);
    TRLargePages* GetLargePage(int Index) const;
    int32_t GetLargePageAngle(int Index) const;
    void SetLargePageAngle(int Index, int32_t Value);
    TScaleXY GetLargePageScale(int Index) const;
    void SetLargePageScale(int Index, TScaleXY Value);
    TPageScaleMethod GetPageScaleMethod(int Index) const;
    void SetPageScaleMethod(int Index, TPageScaleMethod Value);

    int32_t GetPageDefID(int Index, int smallPageIndex) const;
    void SetPageDefID(int Index, int smallPageIndex, int32_t Value);
    int32_t GetPageAngle(int Index, int smallPageIndex) const;
    void SetPageAngle(int Index, int smallPageIndex, int32_t Value);
    TPoint GetPagePos(int Index, int smallPageIndex) const;
    void SetPagePos(int Index, int smallPageIndex, TPoint Value);
    TPoint GetPagePosCorrect(int Index, int smallPageIndex) const;
    void SetPagePosCorrect(int Index, int smallPageIndex, TPoint Value);
    // 100 outside the sheet and for a stored 0.
    int32_t GetFontScale(int Index, int smallPageIndex) const;
    void SetFontScale(int Index, int smallPageIndex, int32_t Value);
    bool GetPageBlackFonts(int Index, int smallPageIndex) const;
    void SetPageBlackFonts(int Index, int smallPageIndex, bool Value);

    // The correction ID of the first sheet of the document (exact comparison).
    QString GetFieldCorrectID(const QString& AFormulDataID) const;
    void SetFieldCorrectID(const QString& AFormulDataID, const QString& Value);

    // The page-setup text of one sheet; empty outside the list.
    QString GetPagesSetupData(int Index) const;
    // Reads a stored text into the sheet: bad numbers read as the defaults, a missing
    // or bad SPC (also above MaxStoredSmallPages) as no small pages.
    void SetPagesSetupData(int Index, const QString& Value);

private:
    struct Entry
    {
        TRLargePages* Sheet = nullptr;
        QString FormulDataID;
    };
    const TRPageSetup_* Small(int Index, int smallPageIndex) const;
    // The small page, the list extended when the index is at or past its end; nil for
    // a sheet outside the list or a negative index.
    TRPageSetup_* SmallForWrite(int Index, int smallPageIndex);
    bool InRange(int Index) const { return Index >= 0 && Index < Count(); }

    std::vector<Entry> FLargePages;
};

// The page panels of a preview or a print run, in order; never owns them.
class TPagePanelList
{
public:
    int Add(TVKD2VCLCustomPagePanel* Panel);
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    void Delete(int Index);
    int IndexOf(const TVKD2VCLCustomPagePanel* Panel) const;
    void Insert(int Index, TVKD2VCLCustomPagePanel* Panel);
    void Move(int CurIndex, int NewIndex);
    void Remove(const TVKD2VCLCustomPagePanel* Panel);
    TVKD2VCLCustomPagePanel* GetItems(int Index) const;

private:
    std::vector<TVKD2VCLCustomPagePanel*> FList;
};

} // namespace print
