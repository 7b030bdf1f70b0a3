/*
 * Holds the catalogue of form modules in one owning list, with two sorted indexes over it, by file
 * name and by symbol, that point at the same items. Items come from the stored text, from the
 * server's answer and from a scan of the forms folder. The folder update unpacks archives first,
 * then loads the modules that are new or changed, drops absent items whose symbol a present module
 * carries, and marks the newest versions. Look-ups repair a stale index, so code that changes the
 * list must either keep the indexes in step or clear their valid flags. Both updates must run on
 * the main thread.
 */
#include "store/catalogue/offlinefiles.h"

#include "core/files/applog.h"
#include "core/files/fileutils.h"
#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "abi/updateprogress.h"
#include "interfaces/formmoduleloader.h"
#include "platform/os/fileio.h"
#include "platform/os/folderfiles.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/services.h"
#include "platform/runtime/text.h"
#include "store/catalogue/archive.h"
#include "store/catalogue/dosdatetime.h"
#include "store/catalogue/offlinefile.h"
#include "store/diagnostics.h"
#include "store/storelimits.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace store {

namespace {

// Name of the line that carries the three dates in the catalogue text; it shares the name space of
// the file names, so no item may bear it.
const QString kActualDate = QStringLiteral("ActualDate");

// The extension is passed with its dot; without it a name that merely ends in those letters would
// match too.
bool HasExtension(const QString& name, QStringView extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The family symbol without the characters that would split it in the chooser's paths.
QString CleanGroupSymbol(QString symbol)
{
    // For example "A/B.1" becomes "AB1".
    symbol.remove(u',');
    symbol.remove(u'.');
    symbol.remove(u'/');
    symbol.remove(u'\\');
    return symbol;
}

QString DateText(platform::TDateTime date)
{
    return platform::FormatDateTime(QStringLiteral("yyyy-mm-dd"), date, platform::TFormatSettings::Invariant());
}

platform::TDateTime ReadDate(const QString& text)
{
    // Text that is no date gives 0, which the date fields take as "none", so a damaged value does
    // not stop the reading.
    platform::TDateTime value = 0;
    return platform::TryStrToDate(text, value, platform::TFormatSettings::Invariant()) ? value : 0;
}

// Duplicates are accepted so that SortList can hold one entry for each entry of List. If a second
// item of the same name were dropped, the two counts would differ and every look-up would sort the
// list again.
void MakeSortedList(platform::TStringList& list)
{
    list.SetCaseSensitive(false);
    list.SetDuplicates(platform::TDuplicates::dupAccept);
    list.SetSorted(true);
}

} // namespace

// The root of the section tree is made with the item, because SectionCount and Sections use it
// without a test.
TROffLineFile::TROffLineFile(const QString& AFileName)
    : FFileName(AFileName), FSections(core::New<TFormSection_ver1_0>())
{ }

// List owns the items and frees them on deletion; the two sorted lists hold plain pointers to
// them, so an entry must leave the indexes no later than its item leaves List.
TOffLineFiles::TOffLineFiles() : List(true)
{
    MakeSortedList(SortList);
    MakeSortedList(SortListBySymbol);
}

TOffLineFiles::~TOffLineFiles()
{
    // The handler runs while the items still exist, as the members are destroyed after this body.
    // An exception from it is logged and must not leave the destructor.
    if (FOnDestroy)
        platform::LogNeverThrow(lcStore(), "leaving the catalogue cache", [this] { FOnDestroy(this); });
}

void TOffLineFiles::Clear()
{
    // The indexes go first, since their pointers would dangle once List frees the items. Empty
    // indexes match an empty list, hence both flags become true.
    SortList.Clear();
    SortListBySymbol.Clear();
    List.Clear();
    FSortListValid = FSymbolListValid = true;
}

int32_t TOffLineFiles::Count() const
{
    return List.Count();
}

TROffLineFile* TOffLineFiles::GetItems(int32_t Index) const
{
    return static_cast<TROffLineFile*>(List.Objects(Index));
}

void TOffLineFiles::RebuildSortLists()
{
    // The count is compared as well as the flag because ReadItem adds to List without clearing
    // FSortListValid; the difference in length is what gives the new items away.
    if (!FSortListValid || SortList.Count() != List.Count()) {
        // Filled unsorted and sorted once: a catalogue of thousands of items.
        SortList.SetSorted(false);
        SortList.Clear();
        for (int i = 0; i < List.Count(); ++i)
            SortList.AddObject(List.Strings(i), List.Objects(i));
        SortList.SetSorted(true);
        FSortListValid = true;
    }
    // This index holds present items alone, one per symbol in any letter case. The folded keys in
    // the set pick the first of them in list order, a choice that could not be made once the
    // entries are sorted.
    if (!FSymbolListValid) {
        SortListBySymbol.SetSorted(false);
        SortListBySymbol.Clear();
        QSet<QString> seen;
        for (int i = 0; i < List.Count(); ++i) {
            TROffLineFile* item = GetItems(i);
            if (!item->FFileExists)
                continue;
            const QString key = item->FSymbol.toCaseFolded();
            if (seen.contains(key))
                continue; // the first item in list order wins
            seen.insert(key);
            SortListBySymbol.AddObject(item->FSymbol, item);
        }
        SortListBySymbol.SetSorted(true);
        FSymbolListValid = true;
    }
}

TROffLineFile* TOffLineFiles::DataOfFileName(const QString& Name)
{
    if (!FSortListValid || SortList.Count() != List.Count())
        RebuildSortLists();
    int index = -1;
    return SortList.Find(Name, index) ? static_cast<TROffLineFile*>(SortList.Objects(index)) : nullptr;
}

TROffLineFile* TOffLineFiles::DataOfSymbol(const QString& Symbol)
{
    if (!FSymbolListValid || !FSortListValid || SortList.Count() != List.Count())
        RebuildSortLists();
    int index = -1;
    return SortListBySymbol.Find(Symbol, index) ? static_cast<TROffLineFile*>(SortListBySymbol.Objects(index))
                                                : nullptr;
}

// Puts an item that has just become present into the symbol index without a rebuild. The item must
// already be in List with its symbol set, since its position there decides between two items of
// one symbol.
void TOffLineFiles::EnterPresent(TROffLineFile* AData)
{
    if (!FSymbolListValid)
        return; // rebuilt whole at the next look-up
    int index = -1;
    if (!SortListBySymbol.Find(AData->FSymbol, index)) {
        SortListBySymbol.AddObject(AData->FSymbol, AData);
        return;
    }
    // The first item in list order carries the symbol.
    TROffLineFile* holder = static_cast<TROffLineFile*>(SortListBySymbol.Objects(index));
    // An item at position 2 takes the symbol from a holder at position 5, but not the other way
    // round. This is the same choice RebuildSortLists makes, so the index does not depend on which
    // way it was filled.
    if (holder != AData && List.IndexOfObject(AData) < List.IndexOfObject(holder)) {
        SortListBySymbol.Delete(index);
        SortListBySymbol.AddObject(AData->FSymbol, AData);
    }
}

// Takes the item out of both indexes and then frees it through List; the caller's pointer is dead
// afterwards. Null is accepted, which the failure path of ScanModuleFile relies on when no item
// was made yet.
void TOffLineFiles::RemoveByData(TROffLineFile* AData)
{
    if (!AData)
        return;
    if (const int i = SortList.IndexOfObject(AData); i >= 0)
        SortList.Delete(i);
    if (const int i = SortListBySymbol.IndexOfObject(AData); i >= 0) {
        SortListBySymbol.Delete(i);
        FSymbolListValid = false; // another present item of that symbol may come forward
    }
    if (const int i = List.IndexOfObject(AData); i >= 0)
        List.Delete(i); // frees the item
}

QString TOffLineFiles::GetErrorText(int32_t Index) const
{
    return Index >= 0 && Index < FErrors.size() ? FErrors[Index] : QString();
}

void TOffLineFiles::AddErrorText(const QString& Text)
{
    // A text already noted is not added again, so the same failure in repeated updates takes one
    // entry.
    if (!FErrors.contains(Text))
        FErrors << Text;
}

void TOffLineFiles::SetInternetSettings(const core::TTarn2LIBInternetSettings* Value)
{
    if (!Value) {
        FInternetSettings.reset();
        return;
    }
    // The settings are copied by way of their text form, so the caller keeps its own object and
    // may change or free it. After a null value UpdateFromInternet works with default settings.
    if (!FInternetSettings)
        FInternetSettings = std::make_unique<core::TTarn2LIBInternetSettings>();
    FInternetSettings->SetAsString(Value->asString());
}

// --- The catalogue text ---------------------------------------------------------------

QString TOffLineFiles::AsString() const
{
    // Dates and numbers are written with invariant settings, as SetAsString reads them with the
    // same ones; the user's regional settings must not change the stored text.
    const platform::TFormatSettings& fs = platform::TFormatSettings::Invariant();
    platform::TStringList lines;
    if (FActualDate != 0 || FLastDirDate != 0 || FLastOnlineDate != 0) {
        platform::TStringList dates;
        dates.Add(QString::number(FActualDate));
        // In this pattern nn is the minutes, since mm is the month.
        dates.Add(platform::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), FLastDirDate, fs));
        // The online time is the optional third value; a line with two values reads back as 0.
        if (FLastOnlineDate != 0)
            dates.Add(platform::FloatToStr(platform::Extended(FLastOnlineDate), fs));
        lines.Add(kActualDate + u'=' + dates.CommaText());
    }
    for (int i = 0; i < List.Count(); ++i) {
        const TROffLineFile* item = GetItems(i);
        if (item->FFileName == kActualDate)
            continue; // it would read back as the dates line
        // The pairs are joined as comma text, which quotes a value holding commas, blanks or
        // quotes: the title "Tax, annual" stays one value. Flags, dates and numbers left out here
        // when zero read back as the defaults of a new item.
        platform::TStringList values;
        values.Add(u"SY="_qs + item->FSymbol);
        if (item->FFileExists)
            values.Add(u"OL=1"_qs);
        values.Add(u"FS="_qs + QString::number(item->FFileSize));
        values.Add(u"FT="_qs + QString::number(item->FFileTime));
        values.Add(u"AFT="_qs + QString::number(item->FActualFileTime));
        values.Add(u"FE="_qs + QString::number(item->FFormType));
        values.Add(u"IV="_qs + QString::number(item->FIntVersion));
        if (item->FTestVersion != 0)
            values.Add(u"TV="_qs + QString::number(item->FTestVersion));
        if (item->FTechnology != 0)
            values.Add(u"TC="_qs + QString::number(item->FTechnology));
        values.Add(u"GN="_qs + item->FGroupName);
        values.Add(u"GS="_qs + item->FGroupSymbol);
        values.Add(u"TI="_qs + item->FTitle);
        values.Add(u"ST="_qs + item->FShortTitle);
        if (item->FDateStart != 0)
            values.Add(u"DS="_qs + DateText(item->FDateStart));
        if (item->FDateEnd != 0)
            values.Add(u"DE="_qs + DateText(item->FDateEnd));
        if (item->FIsNotCurrent)
            values.Add(u"NC=1"_qs);
        values.Add(u"SE="_qs + item->FSections->AsString());
        values.Add(u"MV="_qs + QString::number(item->FModuleVersion));
        lines.Add(item->FFileName + u'=' + values.CommaText());
    }
    return lines.Text();
}

void TOffLineFiles::SetAsString(const QString& Value)
{
    // Text equal to the present state changes nothing, which spares adding the same items twice.
    // Other text is added to what the list holds, as nothing is cleared here.
    if (Value == AsString())
        return;
    platform::TStringList lines;
    lines.SetText(Value);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        if (line.isEmpty())
            continue;
        const QString name = lines.Names(i);
        const QString value = lines.ValueFromIndex(i);
        if (name != kActualDate) {
            // Drops a folder in front of the name, with either slash: "C:\forms\A.q3m" gives
            // "A.q3m". Without a slash the position is -1 and the name is taken from 0, thus
            // whole.
            const qsizetype slash = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
            // An item of that name would come back as the dates line: no module has it.
            if (const QString fileName = name.mid(slash + 1); fileName != kActualDate)
                ReadItem(fileName, value);
            continue;
        }
        const platform::TFormatSettings& fs = platform::TFormatSettings::Invariant();
        // Reset before reading, because the third value is missing when there was no online
        // update.
        FLastOnlineDate = 0;
        platform::TStringList dates;
        dates.SetCommaText(value);
        if (dates.Count() > 0)
            FActualDate = platform::StrToIntDef(platform::Trim(dates.Strings(0)), 0);
        if (dates.Count() > 1) {
            platform::TDateTime date = 0;
            FLastDirDate = platform::TryStrToDateTime(platform::Trim(dates.Strings(1)), date, fs) ? date : 0;
        }
        if (dates.Count() > 2) {
            double online = 0;
            FLastOnlineDate = platform::TryStrToFloat(platform::Trim(dates.Strings(2)), online, fs) ? online : 0;
        }
    }
}

void TOffLineFiles::ReadItem(const QString& FileName, const QString& Value)
{
    // The item stays in the smart pointer while its values are read, so an exception on the way
    // frees it. Missing keys keep the defaults, unknown keys are skipped, and a number that cannot
    // be read gives 0.
    auto owned = std::make_unique<TROffLineFile>(FileName);
    TROffLineFile* item = owned.get();
    platform::TStringList values;
    values.SetCommaText(Value);
    for (int j = 0; j < values.Count(); ++j) {
        const QString& pair = values.Strings(j);
        // The pair is split at its first equals sign, so the value itself may contain more of
        // them.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = QStringView(pair).left(eq);
        const QString v = pair.mid(eq + 1);
        const auto number = [&v] { return platform::StrToIntDef(v, 0); };
        if (key == u"SY")
            item->FSymbol = v;
        else if (key == u"OL")
            item->FFileExists = v == u"1";
        else if (key == u"FS")
            item->FFileSize = number();
        else if (key == u"FT")
            item->FFileTime = number();
        else if (key == u"AFT")
            item->FActualFileTime = number();
        else if (key == u"FE")
            item->FFormType = number();
        else if (key == u"IV")
            item->FIntVersion = number();
        else if (key == u"TV")
            item->FTestVersion = uint8_t(number());
        else if (key == u"TC")
            item->FTechnology = number();
        else if (key == u"GN")
            item->FGroupName = v;
        else if (key == u"GS")
            item->FGroupSymbol = v;
        else if (key == u"TI")
            item->FTitle = v;
        else if (key == u"ST")
            item->FShortTitle = v;
        else if (key == u"DS")
            item->FDateStart = ReadDate(v);
        else if (key == u"DE")
            item->FDateEnd = ReadDate(v);
        else if (key == u"NC")
            item->FIsNotCurrent = v == u"1";
        else if (key == u"SE")
            item->FSections->SetAsString(v);
        else if (key == u"MV")
            item->FModuleVersion = number();
    }
    List.AddObject(FileName, owned.release());
    // The sorted lists are rebuilt at the next look-up (their count differs).
    FSymbolListValid = false;
}

// Merges the server's lines into the catalogue: a line whose file name is known updates that item,
// another one adds an item. New items are not marked present, so they stay out of the symbol index
// until a scan finds their files.
void TOffLineFiles::ApplyServerCatalogue(const QList<TServerCatalogueLine>& Lines)
{
    // The index is made once; items this answer adds are found again through a map of
    // their own, and the index takes them in one sort at the next look-up.
    RebuildSortLists();
    // Ignores letter case, so two lines of one answer that differ just in the case of the file
    // name end in one item.
    const auto less = [](const QString& a, const QString& b) { return platform::AnsiCompareText(a, b) < 0; };
    std::map<QString, TROffLineFile*, decltype(less)> added(less);
    for (const TServerCatalogueLine& line : Lines) {
        TROffLineFile* item = nullptr;
        if (int index = -1; SortList.Find(line.FileName, index))
            item = static_cast<TROffLineFile*>(SortList.Objects(index));
        else if (const auto it = added.find(line.FileName); it != added.end())
            item = it->second;
        if (!item) {
            auto owned = std::make_unique<TROffLineFile>(line.FileName);
            item = owned.get();
            List.AddObject(line.FileName, owned.release());
            added.emplace(line.FileName, item);
        }
        item->FSymbol = line.Symbol;
        item->FGroupSymbol = line.GroupSymbol;
        item->FTitle = line.Title;
        item->FURL = line.URL;
        // A line without a symbol falls back on the module name, as look-ups and the scan's
        // clean-up go by the symbol.
        if (item->FSymbol.isEmpty())
            item->FSymbol = line.ModuleName;
        // A short line leaves the later attributes as they were: with seven items the file time is
        // taken over, while both dates and the sections keep their values.
        if (line.ItemCount > 6)
            item->FActualFileTime = line.ActualFileTime;
        if (line.ItemCount > 7)
            item->FDateStart = line.DateStart;
        if (line.ItemCount > 8)
            item->FDateEnd = line.DateEnd;
        if (line.Status) {
            // Status 0 gives not current, 1 current, 2 not current and test, 3 current and test.
            // Just bit 0 of FTestVersion is replaced; without a status both fields stay.
            item->FIsNotCurrent = *line.Status == 0 || *line.Status == 2;
            item->FTestVersion = uint8_t((item->FTestVersion & ~1u) | (*line.Status >= 2 ? 1u : 0u));
        }
        if (line.ItemCount > 10) {
            // Cleared first, so that a line whose section field is empty removes the old sections.
            item->FSections->Clear();
            if (!line.Sections.isEmpty())
                item->FSections->SetAsString(line.Sections);
        }
    }
    // Symbols may have changed and items been added: the indexes follow at the next look-up.
    FSymbolListValid = false;
    if (!added.empty())
        FSortListValid = false;
}

// Remembers the loader's setting and switches temporary copies off for the life of this object.
// Without a loader it does nothing.
TTempModuleCopiesOff::TTempModuleCopiesOff(interfaces::IFormModuleLoader* Loader)
    : loader(Loader), copies(Loader && Loader->TempModuleCopies())
{
    if (loader)
        loader->SetTempModuleCopies(false);
}

// Gives back the remembered setting rather than switching copies on, so nested uses leave the
// outermost setting as it was.
TTempModuleCopiesOff::~TTempModuleCopiesOff()
{
    if (loader)
        loader->SetTempModuleCopies(copies);
}

bool TOffLineFiles::UpdateFromInternet(bool UseActualDate, const QString& UniqueID)
{
    platform::CheckMainThread("TOffLineFiles::UpdateFromInternet");
    // 1.
    core::TryWriteToLogFile(
        QStringLiteral("TOffLineFiles.UpdateFromInternet(UseActualDate=%1)").arg(BoolText(UseActualDate)));
    interfaces::IFormModuleLoader* loader = platform::Service<interfaces::IFormModuleLoader>();
    // Stands outside the try block, so the setting is restored after success and after a caught
    // failure alike.
    const TTempModuleCopiesOff copiesOff(loader);
    try {
        // Must live as long as the reference below, which is bound to it when no settings were
        // given.
        const core::TTarn2LIBInternetSettings none;
        const core::TTarn2LIBInternetSettings& settings = FInternetSettings ? *FInternetSettings : none;
        std::unique_ptr<core::TMainElHTTPSClient> client = settings.CreateHTTPClient(true);
        client->CAFile = FormServiceCAFile();
        // 2.
        const platform::TDateTime dt = UseActualDate ? DosDateTimeToDateTime(FActualDate) : 0;
        core::TryWriteToLogFile(QStringLiteral("dt=%1").arg(platform::DateTimeToStr(dt)));
        // 3. An error page is no catalogue, whatever its body.
        QByteArray body;
        const int32_t status = GetServerAnswer(*client, CatalogueQueryUrl(FormServiceHost(), UniqueID),
                                               StoreLimits().CatalogueAnswerBytes, body);
        core::TryWriteToLogFile(QStringLiteral("httpres=%1").arg(status));
        // Thrown to reach the handler below, so that a refused request ends like a failed
        // connection: logged, with false as the answer.
        if (status != 200)
            throw platform::Exception(QStringLiteral("HTTP %1").arg(status));
        // 4.
        const QString text = InflateCatalogueAnswer(body);
        core::TryWriteToLogFile(QStringLiteral("httpData=%1").arg(text));
        // 5.
        const QDate today = platform::ToQDate(platform::Today());
        // Today's date goes in with time 0, so 2024-03-15 is stored as 22639 in the upper 16 bits
        // and 0 in the lower ones.
        FActualDate = PackDosDateTime(today.year(), today.month(), today.day(), 0, 0, 0);
        core::TryWriteToLogFile(QStringLiteral("ActualDate=%1").arg(FActualDate));
        // 6.
        QStringList refused;
        ApplyServerCatalogue(ReadCatalogueAnswer(text, &refused));
        for (const QString& message : refused)
            core::TryWriteToLogFile(message);
        // 7.
        FLastOnlineDate = platform::Now();
        return true;
    } catch (const std::exception& e) {
        // 8.
        core::TryWriteToLogFile(QStringLiteral("Except: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

// --- The folder update --------------------------------------------------------------

void TOffLineFiles::Report(bool OffLineUpdate, bool UnZIP, int32_t MaxValue, int32_t Progress)
{
    // Without a listener nothing is reported. With one, FBreakAll goes along to Work, and the
    // loops look at it after their report to see whether to stop.
    if (!FProgressEvent)
        return;
    bool internetUpdate = false; // the scan and the unpacking have no online step
    FProgressEvent->Work(OffLineUpdate, UnZIP, internetUpdate, MaxValue, Progress, FBreakAll);
}

void TOffLineFiles::Update(const QString& Dir, const QString& TempDir, const QString& FileMask, bool FullUpdate,
                           bool UnZIP, interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent)
{
    platform::CheckMainThread("TOffLineFiles::Update");
    core::TryWriteToLogFile(QStringLiteral("Update(Dir=%1, TempDir=%2, FileMask=%3, FullUpdate=%4, UnZIP=%5)")
                             .arg(Dir, TempDir, FileMask, BoolText(FullUpdate), BoolText(UnZIP)));
    // No module may be loaded from a temporary copy while its file is scanned, and no
    // buffered module may keep a file of the folder open.
    interfaces::IFormModuleLoader* loader = platform::Service<interfaces::IFormModuleLoader>();
    // The event pointer is borrowed for this one run. The guard clears it on each way out, early
    // returns and exceptions included, so no later report reaches an object that may be gone.
    struct TDropProgress
    {
        TOffLineFiles* self;
        ~TDropProgress() { self->FProgressEvent = nullptr; }
    } dropProgress{this};
    const TTempModuleCopiesOff copiesOff(loader);
    if (FFreeModuleBuffer)
        FFreeModuleBuffer();

    // A relative folder would be looked for in the current folder: it never counts.
    if (Dir.isEmpty() || QDir::isRelativePath(Dir)) {
        core::TryWriteToLogFile(QStringLiteral("not an absolute folder: ") + Dir);
        return;
    }
    const QString dir = QDir::cleanPath(Dir);
    // An unusable temporary folder becomes an empty one, for which the extraction takes the
    // process's temporary folder.
    const QString tempDir = TempDir.isEmpty() || QDir::isRelativePath(TempDir) ? QString() : QDir::cleanPath(TempDir);
    if (platform::FileKind(dir) != platform::TFileKind::Folder) {
        core::TryWriteToLogFile(QStringLiteral("not ForceDirectories(%1)").arg(dir));
        if (!QDir().mkpath(dir))
            return;
    }
    if (FullUpdate) {
        // A full update starts from "no file is there" and lets the scan set the flag again; what
        // remains unset afterwards has no scanned file. A partial update keeps the flags, as it
        // looks at unpacked modules alone.
        for (int i = 0; i < List.Count(); ++i)
            GetItems(i)->FFileExists = false;
        SortListBySymbol.Clear(); // no item is present: the index stays true
        FSymbolListValid = true;
    }
    FFilesExtractedCount = 0;
    // The previous run ended with this set, so it has to be cleared before the hooks and loops
    // below test it.
    FBreakAll = false;
    int32_t progress = 0;
    FMaxFiles = 0;
    FProgressEvent = ProgressEvent;
    int32_t stage = 0;

    // A full update unpacks archives too, whatever UnZIP says, so that their modules are already
    // in the folder when it is scanned.
    if (UnZIP || FullUpdate) {
        RemoveStaleExtractionFolders(tempDir);
        QStringList archives;
        platform::ForEachRegularFile(
            dir, [&archives](const platform::TFolderFile& f) { archives << f.name; },
            [](const QString& name) { return HasExtension(name, u".Q3P"); });
        if (!archives.isEmpty()) {
            QStringList listed;
            for (const QString& archive : archives)
                ListArchive(QDir(dir).filePath(archive), listed);
            // The module files of all archives are counted beforehand as the total for the
            // progress. When there are none, the archives are neither unpacked nor deleted.
            FMaxFiles = int32_t(
                std::count_if(listed.begin(), listed.end(), [](const QString& n) { return HasExtension(n, u".q3m"); }));
            if (FMaxFiles > 0) {
                Report(false, true, FMaxFiles, 0);
                TArchiveHooks hooks;
                // Other files are extracted and reported too but do not raise the count, which
                // therefore keeps to the total of module files. A break makes this return false,
                // which fails the archive in hand.
                hooks.FileExtracted = [this](const QString& name) {
                    if (HasExtension(name, u".q3m"))
                        ++FFilesExtractedCount;
                    Report(false, true, FMaxFiles, FFilesExtractedCount);
                    return !FBreakAll;
                };
                hooks.BreakRequested = [this] { return FProgressEvent && FBreakAll; };
                hooks.AddErrorText = [this](const QString& text) { AddErrorText(text); };
                QStringList names;
                for (const QString& archive : archives)
                    if (!ExtractArchive(QDir(dir).filePath(archive), dir, tempDir, true, names, hooks))
                        core::TryWriteToLogFile(QStringLiteral("archive skipped: ") + archive);
                // The names gathered over all archives hold the other moved files as well; these
                // are in the folder but are not form modules to load.
                names.erase(std::remove_if(names.begin(), names.end(),
                                           [](const QString& n) { return !HasExtension(n, u".Q3M"); }),
                            names.end());
                // In a full update the folder scan below meets the unpacked modules anyway, so
                // they are scanned here just in a partial one.
                if (!FullUpdate) {
                    stage = int32_t(names.size());
                    for (const QString& name : names) {
                        const platform::TFileStamp stamp = platform::FileStamp(QDir(dir).filePath(name));
                        if (stamp.exists)
                            ScanModuleFile(dir, platform::TFolderFile{name, stamp.size, stamp.mtimeNs});
                        if (FProgressEvent) {
                            ++progress;
                            Report(true, false, stage, progress);
                            if (FBreakAll)
                                break;
                        }
                    }
                }
            }
        }
    }

    if (FullUpdate) {
        const QString mask = FileMask.isEmpty() ? QStringLiteral("*.Q3M") : FileMask;
        // The files are listed completely before the first module is loaded, which gives the
        // progress its total.
        std::vector<platform::TFolderFile> files;
        platform::ForEachRegularFile(
            dir, [&files](const platform::TFolderFile& f) { files.push_back(f); },
            [&mask](const QString& name) { return core::MatchesFileMask(name, mask); });
        stage = int32_t(files.size());
        std::vector<TROffLineFile*> collected;
        for (const platform::TFolderFile& file : files) {
            if (TROffLineFile* other = ScanModuleFile(dir, file))
                collected.push_back(other);
            if (FProgressEvent) {
                ++progress;
                Report(true, false, stage, progress);
                if (FBreakAll)
                    break;
            }
        }
        // Items another scan already removed are no longer in the list: each is looked
        // up before it is touched.
        const std::set<TROffLineFile*> others(collected.begin(), collected.end());
        for (TROffLineFile* other : others)
            if (List.IndexOfObject(other) >= 0 && !other->FFileExists)
                RemoveByData(other);
        RebuildSortLists();
        // Runs backwards because a removal shifts the items behind it. Absent items are not in the
        // symbol index, so removing them leaves it valid and costs no new sort. An absent item
        // whose symbol no present module has stays, such as one that just the server offers.
        for (int i = List.Count() - 1; i >= 0; --i) {
            TROffLineFile* item = GetItems(i);
            if (!item->FFileExists && DataOfSymbol(item->FSymbol))
                RemoveByData(item);
        }
        MarkCurrentVersions();
    }

    FBreakAll = true;
    if (FProgressEvent && stage > 0)
        Report(true, false, stage, progress);
}

// Brings the item of one module file up to date, loading the module if need be. Returns the
// present item that already carried the symbol of a newly added module; nullptr when there was
// none, when the file was known or unchanged, and when reading failed.
TROffLineFile* TOffLineFiles::ScanModuleFile(const QString& Dir, const platform::TFolderFile& File)
{
    core::TryWriteToLogFile(QStringLiteral("Dir:%1, DirInfo=%2; ").arg(Dir, File.name));
    TROffLineFile* item = DataOfFileName(File.name);
    const int32_t fileTime = DosDateTimeFromFileTime(File.mtimeNs);
    if (item) {
        // Done before the test for an unchanged file, which returns early: after a full update
        // cleared the flags, an unchanged module must count as present too.
        if (!item->FFileExists) {
            item->FFileExists = true;
            EnterPresent(item);
        }
        // Version 0 means the module was never read, as with an item from the server, so it is
        // loaded even if time and size agree. The size is compared as well because writes at
        // 10:00:04 and 10:00:05 pack to the same stamp.
        if (item->FModuleVersion != 0 && item->FFileTime == fileTime && int64_t(item->FFileSize) == File.size)
            return nullptr; // unchanged: not loaded again
    }
    TROffLineFile* other = nullptr;
    platform::IntfPtr<interfaces::ITecla3DLL> module;
    try {
        interfaces::IFormModuleLoader* loader = platform::Service<interfaces::IFormModuleLoader>();
        if (!loader)
            throw platform::Exception(QStringLiteral("no module loader"));
        module = loader->CreateTecla3DLLForQueries(QDir(Dir).filePath(File.name));
        module->SetActive(true);
        if (!item) {
            auto owned = std::make_unique<TROffLineFile>(File.name);
            owned->FFileExists = true;
            owned->FSymbol = module->GetFormulSymbol();
            // Asked before the new item joins the list. The look-up also rebuilds a stale symbol
            // index, so EnterPresent below finds it valid and can add the item directly.
            other = DataOfSymbol(owned->FSymbol);
            item = owned.get();
            List.AddObject(File.name, owned.release());
            // Added to both lists, so their counts stay equal and the next file's look-up needs no
            // rebuild.
            SortList.AddObject(File.name, item);
            EnterPresent(item);
        }
        item->FModuleVersion = module->ModuleVersion();
        item->FFormType = 0;
        item->FTechnology = 0;
        item->FFileSize = int32_t(File.size);
        item->FFileTime = fileTime;
        item->FGroupSymbol = CleanGroupSymbol(module->GetFormulFamilySymbol());
        item->FGroupName = module->GetFormulFamilyCaption();
        item->FShortTitle = module->GetFormulShortCaption();
        item->FTitle = module->GetFormulCaption();
        // One number carries three facts: a negative sign means a test version, an amount above
        // 10000 means not current, and the rest is the version. So -10012 gives test version, not
        // current and version 12, while 10000 itself is plain version 10000.
        const int32_t version = module->GetFormulVersion();
        item->FTestVersion = version < 0 ? 1 : 0;
        item->FDateStart = module->GetFormulDataWaznosciOd();
        item->FDateEnd = module->GetFormulDataWaznosciDo();
        const int32_t absolute = std::abs(version);
        if (absolute <= 10000) {
            item->FIntVersion = absolute;
        } else {
            item->FIntVersion = absolute - 10000;
            item->FIsNotCurrent = true;
        }
        item->FDataStreamDefault = module->GetDataStreamDefault();
        item->FSections->Clear();
        const QStringList groups = module->GetFormulGroups()->ToStringArray();
        const QStringList subgroups = module->GetFormulSubgroups()->ToStringArray();
        // The subgroups go under each of the groups: groups A and B with subgroups x and y give x
        // and y below A and again below B.
        for (const QString& group : groups) {
            TFormSection_ver1_0* section = item->FSections->AddSectionPath(group);
            for (const QString& subgroup : subgroups)
                section->AddSectionPath(subgroup);
        }
        module->SetActive(false);
    } catch (...) {
        platform::LogCurrentException(lcStore(), "reading a form module for the catalogue");
        // The failure may have come while the module was active, so it is switched off here; a
        // second exception is logged and cannot keep the item from being removed.
        platform::LogNeverThrow(lcStore(), "unloading a form module", [&module] {
            if (module)
                module->SetActive(false);
        });
        // A file that cannot be read loses its item, also one known before, so no half-filled
        // entry stays. If the failure came before an item was made, this is null and nothing
        // happens.
        RemoveByData(item);
        return nullptr;
    }
    return other;
}

// Sets the version marks within each family. Families are found as runs of neighbours in symbol
// order, so items of one family symbol with another family's symbol between them form two groups.
void TOffLineFiles::MarkCurrentVersions()
{
    RebuildSortLists();
    // Present items by descending symbol, one per symbol; consecutive items of one
    // family symbol form a group. Every item, the one with the smallest symbol too,
    // belongs to its group.
    const int n = SortListBySymbol.Count();
    int end = n;
    while (end > 0) {
        TROffLineFile* last = static_cast<TROffLineFile*>(SortListBySymbol.Objects(end - 1));
        int begin = end - 1;
        while (begin > 0
               && static_cast<TROffLineFile*>(SortListBySymbol.Objects(begin - 1))->FGroupSymbol == last->FGroupSymbol)
            --begin;
        // With versions 3, 7 and 7 the maximum is 7: the first item becomes not current, and both
        // others are marked as last current.
        int32_t max = 0;
        for (int i = begin; i < end; ++i)
            max = std::max(max, std::abs(static_cast<TROffLineFile*>(SortListBySymbol.Objects(i))->FIntVersion));
        for (int i = begin; i < end; ++i) {
            TROffLineFile* item = static_cast<TROffLineFile*>(SortListBySymbol.Objects(i));
            const int32_t version = std::abs(item->FIntVersion);
            // The flag is just raised here, so a mark set by the scan or by the server survives
            // even for the highest version.
            if (version > 10000 || version < max)
                item->FIsNotCurrent = true;
            // Assigned either way, so a mark from an earlier run goes when a newer version has
            // appeared. A group whose maximum is 10000 or more gets none here.
            item->FIsLastCurrent = max < 10000 && version == max;
        }
        // A family with a single present module still needs a newest one, so that module is marked
        // even when it is not current.
        if (end - begin == 1) {
            TROffLineFile* only = static_cast<TROffLineFile*>(SortListBySymbol.Objects(begin));
            if (only->FIsNotCurrent)
                only->FIsLastCurrent = true;
        }
        end = begin;
    }
}

} // namespace store
