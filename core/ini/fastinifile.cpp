#include "core/ini/fastinifile.h"
#include "core/ini/fastinifile_p.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/lists/faststringlist.h"
#include "core/lists/lineform.h"
#include "core/lists/stringlistintf.h"
#include "core/ui/messages.h"
#include "platform/os/fileio.h"
#include "platform/os/mappedfile.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace core {

using namespace ini_detail;
using namespace lineform;
using platform::TStringList;
using platform::TTextEncoding;

namespace ini_detail {

TLockFileOpened& LockFileOpenedHook()
{
    static TLockFileOpened hook;
    return hook;
}

// One file's parsed sections, shared by every object of the process that opened it.
struct TPoolEntry
{
    TPoolEntry()
    {
        unsavedErasures.SetSorted(true);
        unsavedErasures.SetDuplicates(platform::TDuplicates::dupIgnore);
    }

    TFastStringList sections{false}; // its use count counts the objects
    TFileStamp stamp; // the file content the sections were read from
    bool loaded = false; // false until a load (or a save) succeeded
    std::optional<TTextEncoding> encoding; // the encoding of the last load
    // Changes merged into the shared sections that no save has written yet (a save
    // that went to a recovery copy, Refresh): the keys, put back on top of the file as
    // the shared sections hold them when it is reloaded, and the erased sections,
    // dropped then when nothing is left in them.
    std::map<QString, TNameSet, TNameLess> unsavedKeys;
    TStringList unsavedErasures;
    bool unsavedClear = false;
    // A large file whose sections were listed by their headers only: its mapped bytes,
    // and how many sections were parsed on demand since they were last folded.
    QByteArray folded;
    std::shared_ptr<const void> foldedKeeper;
    int unfolded = 0;
};

void SetLockFileOpenedHook(TLockFileOpened Hook)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    LockFileOpenedHook() = std::move(Hook);
}

} // namespace ini_detail

namespace {

// Values at least this long (in bytes) are kept decoded after a read.
constexpr qsizetype kCachedValueSize = 1024;

// Sections of a large file parsed on demand that stay parsed (a document's record and
// its neighbours); past this many (or a thirty-second of the file's sections, if more)
// they are folded again at the next read.
constexpr int kUnfoldedKept = 256;

using TPool = std::map<QString, std::unique_ptr<TPoolEntry>>;

TPool& Pool()
{
    static TPool pool;
    return pool;
}

// The pool key: the same file gives the same key however it was named.
QString CanonicalPath(const QString& FileName)
{
    const QFileInfo info(platform::NativePath(FileName));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!dir.isEmpty())
        return dir + u'/' + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// The text of a failed open, as the runtime words it.
// What a user is told when the file cannot be opened for writing: the file, and
// either the lock beside it that another program holds or the system's reason.
QString OpenErrorText(const QString& FileName, const QString& LockName, int error, bool lockConflict, bool creating)
{
    if (lockConflict)
        return QStringLiteral("Nie można zapisać pliku \"%1\": używa go inny program (blokada \"%2\" nie została "
                              "zwolniona w wyznaczonym czasie).")
            .arg(FileName, LockName);
    if (creating)
        return QStringLiteral("Nie można utworzyć pliku \"%1\". %2").arg(FileName, platform::ErrnoText(error));
    return QStringLiteral("Nie można otworzyć pliku \"%1\". %2").arg(FileName, platform::ErrnoText(error));
}

// From this size on a file is mapped rather than read (platform::MapWholeFile): the
// data files of a large database, whose copy would cost more than parsing them.
constexpr int64_t kMapFrom = int64_t(16) << 20;

// What a user is told when FileName cannot be read.
QString ReadErrorText(const QString& FileName, int error)
{
    return QStringLiteral("Nie można odczytać pliku \"%1\": %2").arg(FileName, platform::ErrnoText(error));
}

// Reads the whole file FileName from position 0; a large one is mapped, kept by Keeper.
QByteArray ReadAll(int fd, const QString& FileName, int64_t size, std::shared_ptr<const void>& Keeper)
{
    if (size >= kMapFrom) {
        platform::TMappedFile mapped;
        if (platform::MapWholeFile(fd, mapped)) {
            Keeper = std::move(mapped.Keeper);
            return mapped.Bytes;
        }
    }
    QByteArray bytes;
    if (!platform::ReadAllAt0(fd, bytes))
        throw platform::EStreamError(ReadErrorText(FileName, errno));
    return bytes;
}

void LockFileOpened(const QString& LockName)
{
    if (const TLockFileOpened& hook = LockFileOpenedHook())
        hook(LockName);
}

bool LockFd(int fd, bool exclusive)
{
    return platform::TryLockFile(fd, exclusive ? platform::TLockKind::Exclusive : platform::TLockKind::Shared);
}

// Gives a lock file made just now the permissions of the data file it guards, so
// that whoever may write the data may also lock it.
void CopyPermissions(const QString& dataFile, const QString& lockFile)
{
    const uint32_t mode = platform::ModeForReplacing(dataFile);
    using P = QFileDevice::Permission;
    QFileDevice::Permissions permissions;
    const std::pair<uint32_t, QFileDevice::Permissions> bits[] = {{0400, P::ReadOwner | P::ReadUser},
                                                                  {0200, P::WriteOwner | P::WriteUser},
                                                                  {0040, P::ReadGroup},
                                                                  {0020, P::WriteGroup},
                                                                  {0004, P::ReadOther},
                                                                  {0002, P::WriteOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            permissions |= permission;
    QFile::setPermissions(lockFile, permissions);
}

// The bytes of a file as valid UTF-8 (into storage when they had to be converted).
// Without an encoding, a byte-order mark decides and Windows-1250 is the fallback;
// encoding then holds the one used.
QByteArrayView FileBytesToUtf8(QByteArrayView bytes, std::optional<TTextEncoding>& encoding, QByteArray& storage)
{
    int bom = 0;
    TTextEncoding used;
    if (encoding) {
        used = *encoding;
        const QByteArray preamble = platform::TextEncodingPreamble(used);
        if (!preamble.isEmpty() && bytes.startsWith(preamble))
            bom = int(preamble.size());
    } else {
        used = platform::DetectTextEncoding(bytes, &bom, TTextEncoding::Ansi);
        encoding = used;
    }
    const QByteArrayView body = bytes.sliced(bom);
    if (used == TTextEncoding::UTF8) {
        if (body.isValidUtf8())
            return body;
        storage = platform::Utf8ToText(body).toUtf8();
        return storage;
    }
    storage = platform::DecodeText(body, used).toUtf8();
    return storage;
}

bool IsBlankOnly(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) > 0x20)
            return false;
    return true;
}

QByteArrayView TrimBytes(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

} // namespace

// Parses INI text (valid UTF-8) into Target, a list of sections whose objects are
// their key lists: the line grammar of the file format. Text lies inside Buffer,
// whose bytes the sections' lines keep pointing into. With Image, Buffer is the
// file's bytes, and every section whose bytes are exactly what the writer would write
// for it keeps them as its written text.
bool TFastMemIniFile::ParseUtf8(const QByteArray& Buffer, const std::shared_ptr<const void>& Keeper,
                                QByteArrayView Text, TFastStringList& Target, bool Image, bool KeepTrailingParts,
                                bool Fold)
{
    const char* p = Text.data();
    const char* const end = p + Text.size();
    const char* nextLF = nullptr; // the first LF at or after p (end when none)
    TFastStringList* current = nullptr;
    const char* sectionStart = nullptr;
    bool canonical = false; // the section's bytes are the writer's
    int empties = 0; // empty lines since the section's last line
    // Blank-only lines that start with a blank, right after a value: parts of it only
    // when a continuation of the same value follows (the writer's inner empty lines).
    std::vector<QByteArrayView> heldParts;
    // An empty target keeps the section names where they lie, as the sections do their
    // lines.
    // Folded, the names are copied: read from where they lie, spread over the file, the
    // first look-up would bring the whole file back into memory.
    const bool namesInBase = Target.Count() == 0 && !Fold;
    if (namesInBase)
        Target.SetBase(Buffer, Keeper);
    // The sections of one file mostly hold as many lines as the one before: room for
    // that many at once instead of growing line by line.
    size_t lastCount = 0;
    auto dropHeldParts = [&] {
        if (KeepTrailingParts)
            for (QByteArrayView part : heldParts)
                current->AppendContinuationUnindexed(part);
        else if (!heldParts.empty())
            canonical = false;
        heldParts.clear();
    };
    auto finishSection = [&](const char* sectionEnd) {
        if (Fold) {
            if (current)
                current->SetFolded(sectionStart - Buffer.constData(), sectionEnd - sectionStart);
            return;
        }
        dropHeldParts();
        if (current) {
            lastCount = current->FList.size();
            current->DeferIndex();
        }
        if (current && Image && canonical && empties == 1) {
            current->SetImageInBase(sectionStart - Buffer.constData(), sectionEnd - sectionStart);
        }
    };
    while (p < end) {
        if (!nextLF || nextLF < p) {
            const void* lf = std::memchr(p, '\n', size_t(end - p));
            nextLF = lf ? static_cast<const char*>(lf) : end;
        }
        const void* cr = std::memchr(p, '\r', size_t(nextLF - p));
        const char* e = cr ? static_cast<const char*>(cr) : nextLF;
        const char* next = e;
        if (e < end)
            next = (*e == '\r' && e + 1 < end && e[1] == '\n') ? e + 2 : e + 1;
        const bool crlf = next - e == 2;
        const qsizetype len = e - p;
        const char* line = p;
        p = next;
        if (len == 0) {
            dropHeldParts();
            canonical = canonical && crlf && empties == 0;
            ++empties;
            continue;
        }
        const char first = line[0];
        if (first == '[' && line[len - 1] == ']') {
            finishSection(line);
            const QByteArrayView name = TrimBytes(QByteArrayView(line + 1, len - 2));
            if (Fold && !name.isValidUtf8())
                return false;
            current = new TFastStringList();
            current->SetBase(Buffer, Keeper);
            current->FList.reserve(lastCount);
            if (namesInBase)
                Target.AppendBaseHeaded(name.data() - Buffer.constData(), name.size(), current);
            else
                Target.AppendUnindexed(name, current);
            sectionStart = line;
            canonical = crlf && name.size() == len - 2;
            empties = 0;
            continue;
        }
        if (!current || Fold)
            continue;
        canonical = canonical && crlf && empties == 0;
        const bool blankOnly = IsBlankOnly(line, len);
        if (first == ' ' && current->Count() > 0) {
            if (blankOnly) {
                heldParts.emplace_back(line, len);
                continue;
            }
            for (QByteArrayView part : heldParts)
                current->AppendContinuationUnindexed(part);
            heldParts.clear();
            current->AppendContinuationUnindexed(QByteArrayView(line, len));
            continue;
        }
        dropHeldParts();
        if (first == ';' || blankOnly) {
            canonical = false;
            continue;
        }
        current->AppendBaseUnindexed(line - Buffer.constData(), len, nullptr);
    }
    finishSection(end);
    return true;
}

void TFastMemIniFile::Unfold(TFastStringList* Section) const
{
    if (!Section || !Section->FFolded)
        return;
    const QByteArrayView text(Section->FBase.constData() + Section->FFoldOffset, Section->FFoldLength);
    // The text starts with the section's header: it parses into that one section.
    TFastStringList parsed(false);
    const bool valid = text.isValidUtf8();
    if (valid) {
        ParseUtf8(Section->FBase, Section->FBaseKeeper, text, parsed, true);
    } else {
        // Converted as a whole file's text would be (no sequence spans a line break).
        const QByteArray storage = platform::Utf8ToText(text).toUtf8();
        ParseUtf8(storage, {}, storage, parsed, false);
    }
    TFastStringList empty;
    TFastStringList* lines = parsed.Count() > 0 ? static_cast<TFastStringList*>(parsed.GetObjects(0)) : &empty;
    Section->TakeParsed(*lines, valid);
    FreeSections(parsed);
    if (valid && FEntry)
        ++FEntry->unfolded;
}

int TFastMemIniFile::ParsedSectionCount() const
{
    int count = 0;
    for (int i = 0; i < FSections->Count(); ++i) {
        const auto* section = static_cast<const TFastStringList*>(FSections->GetObjects(i));
        count += section && !section->FFolded ? 1 : 0;
    }
    return count;
}

void TFastMemIniFile::FoldIdle()
{
    // Folding walks every section, so the number kept grows with the file: a walk then
    // comes once per a thirty-second of the sections read, and reading them all (the
    // index rebuild) stays linear.
    if (!FEntry || FEntry->unfolded <= std::max(kUnfoldedKept, FSections->Count() / 32))
        return;
    for (int i = 0; i < FSections->Count(); ++i)
        if (auto* section = static_cast<TFastStringList*>(FSections->GetObjects(i)))
            section->Fold();
    FEntry->unfolded = 0;
    platform::ReleaseMappedPages(FEntry->folded);
}

namespace {

QString LockedMessage(const QString& FileName)
{
    return QStringLiteral("Nie można zapisać pliku \"%1\" ponieważ jest zablokowany!").arg(FileName);
}

QString CreateDirMessage(const QString& Dir)
{
    return QStringLiteral("Odmowa utworzenia katalogu:\r\n\r\n \"%1\" !").arg(Dir);
}

QString TimeoutMessage(const QString& FileName)
{
    return QStringLiteral("Zbyt długi czas oczekiwania na dostęp dopliku:\r\n\r\n \"%1\" !").arg(FileName);
}

QString CreateFileMessage(const QString& FileName)
{
    return QStringLiteral("Błąd utworzenia pliku: \r\n\r\n \"%1\" !").arg(FileName);
}

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A key the file format cannot give back: a line break, "=" (the key would end
// there), a first character that makes the line a comment or a continuation, or a
// first line of the written line (key, "=", value) that reads as a section header.
void CheckKey(QStringView Section, QStringView Ident, QStringView Line)
{
    bool bad = Ident.contains(u'=') || std::any_of(Ident.begin(), Ident.end(), IsLineBreak);
    if (!Ident.isEmpty()) {
        const QChar first = Ident.front();
        bad = bad || first == u';' || first == u' ';
    }
    if (Line.startsWith(u'[')) {
        const QStringView firstLine = Line.first(std::find_if(Line.begin(), Line.end(), IsLineBreak) - Line.begin());
        bad = bad || firstLine.endsWith(u']');
    }
    if (bad)
        throw EIniFileError(QStringLiteral("Nieprawidłowa nazwa klucza \"%1\" w sekcji \"%2\".")
                                .arg(Ident.toString(), Section.toString()));
}

// A section name the file format cannot give back: a line break, or a blank or
// control character at either end (a header's name is read trimmed).
void CheckSection(QStringView Section)
{
    const auto trimmed = [](QChar c) { return c.unicode() <= 0x20; };
    if (std::any_of(Section.begin(), Section.end(), IsLineBreak)
        || (!Section.isEmpty() && (trimmed(Section.front()) || trimmed(Section.back()))))
        throw EIniFileError(QStringLiteral("Nieprawidłowa nazwa sekcji \"%1\".").arg(Section.toString()));
}

QStringView NameOfLine(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.first(eq);
}

} // namespace

// ---------------------------------------------------------------------------
// Default formats

namespace {

platform::TFormatSettings MakeDefaultIniFormatSettings()
{
    platform::TFormatSettings fs;
    fs.ThousandSeparator = QChar(0);
    fs.DecimalSeparator = u'.';
    fs.CurrencyDecimals = 3;
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("dd-MM-yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:mm:ss");
    fs.LongTimeFormat = QStringLiteral("hh:mm:ss");
    fs.LongDateFormat.clear();
    fs.TimeAMString.clear();
    fs.TimePMString.clear();
    fs.CurrencyString.clear();
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.TwoDigitYearCenturyWindow = 0;
    for (auto* names : {&fs.ShortMonthNames, &fs.LongMonthNames})
        for (QString& n : *names)
            n.clear();
    for (auto* names : {&fs.ShortDayNames, &fs.LongDayNames})
        for (QString& n : *names)
            n.clear();
    return fs;
}

} // namespace

platform::TFormatSettings& DefaultIniFormatSettings()
{
    static platform::TFormatSettings settings = MakeDefaultIniFormatSettings();
    return settings;
}

void ResetDefaultIniFormatSettings()
{
    DefaultIniFormatSettings() = MakeDefaultIniFormatSettings();
}

// ---------------------------------------------------------------------------
// Creation and destruction

TFastMemIniFile::TFastMemIniFile()
    : platform::TCustomIniFile(GetTempFolder() + QStringLiteral("ini") + QUuid::createUuid().toString(QUuid::Id128)
                               + QStringLiteral(".tmp"))
{
    Init(FileName(), false, std::nullopt);
    FMemoryMode = true;
}

TFastMemIniFile::TFastMemIniFile(const QString& FileName, bool NoWriteBOM, std::optional<TTextEncoding> AEncoding)
    : platform::TCustomIniFile(FileName)
{
    Init(FileName, NoWriteBOM, AEncoding);
}

std::unique_ptr<TFastMemIniFile> TFastMemIniFile::CreateFromString(const QString& AString)
{
    auto ini = std::make_unique<TFastMemIniFile>(QString(), true, TTextEncoding::UTF8);
    ini->SetText(AString);
    return ini;
}

void TFastMemIniFile::Init(const QString& FileName, bool NoWriteBOM, std::optional<TTextEncoding> AEncoding)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    FFormatSettings = DefaultIniFormatSettings();
    FSectionsNew = std::make_unique<TFastStringList>(false);
    FSectionsToDelete = std::make_unique<TStringList>();
    FSectionsToDelete->SetSorted(true);
    FSectionsToDelete->SetDuplicates(platform::TDuplicates::dupIgnore);
    FInternalEncoding = AEncoding;
    FNoWriteBOM = NoWriteBOM;
    if (NoWriteBOM && !AEncoding)
        FInternalEncoding = TTextEncoding::UTF8;
    if (FileName.isEmpty()) {
        FMemoryMode = true;
        FSections = new TFastStringList(false);
        return;
    }
    FPoolKey = CanonicalPath(FileName);
    std::unique_ptr<TPoolEntry>& entry = Pool()[FPoolKey];
    if (!entry)
        entry = std::make_unique<TPoolEntry>();
    FEntry = entry.get();
    FSections = &FEntry->sections;
    FSections->Use(true);
    if (FSections->UseCount() == 1 || SharedCopyStale()) {
        try {
            LoadFromFile();
        } catch (const platform::EStreamError&) {
            // Unreadable now: start empty; the first save loads again and reports it.
            FEntry->loaded = false;
        }
    }
    if (!FInternalEncoding)
        FInternalEncoding = FEntry->encoding;
    FFileStamp = ReadFileStamp();
}

TFastMemIniFile::~TFastMemIniFile()
{
    const std::vector<TIniSubDataLink*> subData = FSubDataList;
    for (TIniSubDataLink* link : subData) {
        try {
            link->WriteBackToParent();
        } catch (const std::exception& e) {
            LogFailure(lcCore(),
                       QStringLiteral("Błąd zapisu danych zagnieżdżonych pliku \"%1\": %2")
                           .arg(FileName(), QString::fromUtf8(e.what())));
        } catch (...) {
            LogFailure(lcCore(), QStringLiteral("Błąd zapisu danych zagnieżdżonych pliku \"%1\"").arg(FileName()));
        }
        link->DetachFromParent();
    }
    FSubDataList.clear();
    try {
        UpdateFile();
    } catch (const std::exception& e) {
        LogFailure(lcCore(),
                   QStringLiteral("Błąd zapisu pliku \"%1\": %2").arg(FileName(), QString::fromUtf8(e.what())));
    } catch (...) {
        LogFailure(lcCore(), QStringLiteral("Błąd zapisu pliku \"%1\"").arg(FileName()));
    }
    CloseStream();
    if (FEntry) {
        FSections->Use(false);
        if (!FSections->Used()) {
            FreeSections(*FSections);
            Pool().erase(FPoolKey);
        }
    } else {
        FreeSections(*FSections);
        delete FSections;
    }
    FreeSections(*FSectionsNew);
}

void TFastMemIniFile::Flush()
{
    WriteSubDataBack();
    UpdateFile();
}

void TFastMemIniFile::FreeSections(TFastStringList& Sections)
{
    for (int i = 0; i < Sections.Count(); ++i)
        delete Sections.GetObjects(i);
    Sections.Clear();
}

QString TFastMemIniFile::CurrentFileName() const
{
    return FNewFileName.isEmpty() ? FileName() : FNewFileName;
}

// ---------------------------------------------------------------------------
// File stamp, loading, the stream and its locks

TFileStamp TFastMemIniFile::ReadFileStamp() const
{
    return platform::FileStamp(platform::NativePath(CurrentFileName()));
}

bool TFastMemIniFile::SameContent(const TFileStamp& a, const TFileStamp& b)
{
    // A missing file and an empty one hold the same (no) sections.
    const bool aEmpty = !a.exists || a.size == 0;
    const bool bEmpty = !b.exists || b.size == 0;
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    return a == b;
}

bool TFastMemIniFile::SharedCopyStale() const
{
    return FEntry && (!FEntry->loaded || !SameContent(ReadFileStamp(), FEntry->stamp));
}

void TFastMemIniFile::LoadFromFile()
{
    if (!FEntry)
        return;
    if (!OpenForRead(LockDeadline())) {
        // Locked by someone else for too long: the sections stay as they are, and the
        // next save loads the file again under its own lock before merging.
        FEntry->loaded = false;
        return;
    }
    struct TRelease
    {
        TFastMemIniFile* self;
        ~TRelease() { self->ReleaseFile(); }
    } release{this};

    // A save renames a whole new file into place, so whatever opens here is whole.
    QByteArray bytes;
    std::shared_ptr<const void> keeper; // of a mapped file's bytes
    TFileStamp stamp;
    const QString path = platform::NativePath(CurrentFileName());
    const int fd = platform::OpenFile(path, platform::TOpenMode::Read);
    if (fd >= 0) {
        struct TClose
        {
            int fd;
            ~TClose() { platform::CloseFile(fd); }
        } close{fd};
        stamp = platform::FileStampOf(fd);
        bytes = ReadAll(fd, CurrentFileName(), stamp.size, keeper);
    } else if (const int error = errno; platform::FileKind(path) != platform::TFileKind::None) {
        throw platform::EStreamError(ReadErrorText(CurrentFileName(), error));
    }

    // Keep what this process merged but has not saved yet, key by key.
    struct TKept
    {
        QString section;
        QString key;
        std::optional<QByteArray> line; // none: deleted
    };
    std::vector<TKept> unsaved;
    for (const auto& [name, keys] : FEntry->unsavedKeys) {
        const TFastStringList* section = LoadedSection(name);
        for (const QString& key : keys) {
            const int i = section ? section->IndexOfName(key) : -1;
            unsaved.push_back(
                {name, key, i >= 0 ? std::optional<QByteArray>(section->RawLine(i).toByteArray()) : std::nullopt});
        }
    }

    FreeSections(*FSections);
    FEntry->folded.clear();
    FEntry->foldedKeeper.reset();
    FEntry->unfolded = 0;
    // A large UTF-8 file (a data file of many documents) is listed by its section
    // headers only, and a section is parsed when first used: opening one document of
    // it reads that document's lines, not every document's. The pages read while
    // listing are given back at once.
    const QByteArray utf8Bom = platform::TextEncodingPreamble(TTextEncoding::UTF8);
    bool folded = false;
    if (keeper && bytes.startsWith(utf8Bom) && (!FInternalEncoding || *FInternalEncoding == TTextEncoding::UTF8)) {
        FIsLoadValues = true;
        folded = ParseUtf8(bytes, keeper, QByteArrayView(bytes).sliced(utf8Bom.size()), *FSections, true, false, true);
        FIsLoadValues = false;
        if (folded) {
            FSections->DeferIndex();
            if (!FInternalEncoding)
                FInternalEncoding = TTextEncoding::UTF8;
            FEntry->encoding = TTextEncoding::UTF8;
            FEntry->folded = bytes;
            FEntry->foldedKeeper = keeper;
            platform::ReleaseMappedPages(bytes);
        } else {
            FreeSections(*FSections);
        }
    }
    if (!bytes.isEmpty() && !folded) {
        std::optional<TTextEncoding> encoding = FInternalEncoding;
        QByteArray storage;
        const QByteArrayView text = FileBytesToUtf8(bytes, encoding, storage);
        if (!FInternalEncoding)
            FInternalEncoding = encoding;
        FEntry->encoding = encoding;
        FIsLoadValues = true;
        // Valid UTF-8 is parsed where it was read, and sections keep those bytes.
        const bool inPlace = storage.isNull();
        ParseUtf8(inPlace ? bytes : storage, inPlace ? keeper : std::shared_ptr<const void>(), text, *FSections,
                  inPlace);
        FSections->DeferIndex();
        FIsLoadValues = false;
    }

    if (FEntry->unsavedClear)
        FreeSections(*FSections);
    for (const TKept& kept : unsaved) {
        TFastStringList* section = LoadedSection(kept.section);
        if (!kept.line) {
            if (section)
                ApplyKey(*section, nullptr, kept.key);
            continue;
        }
        if (!section) {
            section = new TFastStringList();
            FSections->AddObject(kept.section, section);
        }
        TFastStringList line;
        line.AddRaw(*kept.line, nullptr);
        ApplyKey(*section, &line, kept.key);
    }
    for (int i = 0; i < FEntry->unsavedErasures.Count(); ++i) {
        const QString& name = FEntry->unsavedErasures.Strings(i);
        if (const TFastStringList* section = LoadedSection(name); section && section->Count() == 0)
            RemoveLoadedSection(name);
    }

    FEntry->stamp = stamp;
    FEntry->loaded = true;
}

TFastMemIniFile::TDeadline TFastMemIniFile::LockDeadline()
{
    return std::chrono::steady_clock::now() + platform::LockTimeout();
}

QString TFastMemIniFile::TargetFileName() const
{
    // A link is followed: the file it leads to is replaced (the link stays), and every
    // name of one file locks the same lock file.
    const QString path = platform::NativePath(CurrentFileName());
    if (platform::FileKind(path, false) != platform::TFileKind::Link)
        return path;
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? path : target;
}

QString TFastMemIniFile::LockFileName() const
{
    return TargetFileName() + QStringLiteral(".lock");
}

bool TFastMemIniFile::OpenForRead(TDeadline Deadline)
{
    if (FUseCountFileStream < 0)
        FUseCountFileStream = 0;
    if (FUseCountFileStream > 0) {
        ++FUseCountFileStream; // under our own lock (or reading without one) already
        return true;
    }
    const QString lockName = LockFileName();
    for (;;) {
        int fd = platform::OpenFile(lockName, platform::TOpenMode::ReadWrite);
        if (fd < 0 && errno != ENOENT)
            fd = platform::OpenFile(lockName, platform::TOpenMode::Read);
        if (fd < 0) {
            // Never saved under a lock here (or not ours to lock): a save is one
            // rename, so the file reads whole without a lock.
            ++FUseCountFileStream;
            return true;
        }
        LockFileOpened(lockName);
        if (LockFd(fd, false)) {
            if (!platform::IsSameFile(fd, lockName, false)) {
                // Its holder removed it on release: the lock of a removed file keeps
                // no one out. Look again.
                platform::CloseFile(fd);
                continue;
            }
            FFileStream = TLockFile{fd, false};
            ++FUseCountFileStream;
            return true;
        }
        platform::CloseFile(fd);
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
        std::this_thread::sleep_for(platform::LockRetryStep());
    }
}

bool TFastMemIniFile::OpenForWrite(TDeadline Deadline)
{
    if (FUseCountFileStream < 0)
        FUseCountFileStream = 0;
    if (FUseCountFileStream > 0 && FFileStream.fd < 0)
        CloseStream(); // reading without a lock: a save takes a real one
    const QString path = platform::NativePath(CurrentFileName());
    const QString lockName = LockFileName();
    bool waitCursor = false;
    for (;;) {
        int error = 0;
        bool lockConflict = false;
        bool creating = false;
        if (FFileStream.fd >= 0) {
            // Our own lock, shared for reading: make it exclusive.
            if (FFileStream.exclusive || LockFd(FFileStream.fd, true)) {
                FFileStream.exclusive = true;
                break;
            }
            error = errno;
            lockConflict = true;
        } else {
            const QString dir = QFileInfo(path).absolutePath();
            if (!QDir(dir).exists() && !QDir().mkpath(dir)) {
                if (waitCursor)
                    EndWaitCursor();
                FErrNum = ErrCreateDir;
                FErrTx = CreateDirMessage(QDir::toNativeSeparators(dir));
                return false;
            }
            creating = platform::FileKind(path) == platform::TFileKind::None;
            const bool newLockFile = platform::FileKind(lockName, false) == platform::TFileKind::None;
            const int fd = platform::OpenFile(lockName, platform::TOpenMode::ReadWriteCreate);
            if (fd >= 0) {
                if (newLockFile)
                    CopyPermissions(path, lockName);
                LockFileOpened(lockName);
                if (LockFd(fd, true)) {
                    if (platform::IsSameFile(fd, lockName, false)) {
                        FFileStream = TLockFile{fd, true};
                        break;
                    }
                    // Removed by its last holder meanwhile: lock the one that stands now.
                    platform::CloseFile(fd);
                    continue;
                }
                error = errno;
                lockConflict = true;
                platform::CloseFile(fd);
            } else {
                error = errno;
            }
        }
        // Only a lock that someone else holds ends by waiting; a file that cannot be
        // opened or made at all (a name too long, no permission) fails at once.
        const bool timedOut = std::chrono::steady_clock::now() >= Deadline;
        if (!lockConflict || timedOut) {
            FErrNum = lockConflict ? ErrTimeout : ErrCreateFile;
            FErrTx = lockConflict ? TimeoutMessage(CurrentFileName()) : CreateFileMessage(CurrentFileName());
            if (waitCursor)
                EndWaitCursor();
            const QString message = OpenErrorText(CurrentFileName(), lockName, error, lockConflict, creating);
            if (creating && !lockConflict)
                throw platform::EFCreateError(message);
            throw platform::EFOpenError(message);
        }
        if (!waitCursor) {
            BeginWaitCursor();
            waitCursor = true;
        }
        std::this_thread::sleep_for(platform::LockRetryStep());
    }
    if (waitCursor)
        EndWaitCursor();
    // A lock stands for the file: a missing one is made, empty, until the lock ends.
    if (platform::FileKind(path) == platform::TFileKind::None) {
        const int fd = platform::OpenFile(path, platform::TOpenMode::ReadWriteCreate);
        if (fd >= 0)
            platform::CloseFile(fd);
        FFileStamp = ReadFileStamp();
    }
    ++FUseCountFileStream;
    return true;
}

bool TFastMemIniFile::ReleaseFile()
{
    --FUseCountFileStream;
    if (FUseCountFileStream <= 0) {
        CloseStream();
        return true;
    }
    return false;
}

void TFastMemIniFile::CloseStream()
{
    FUseCountFileStream = 0;
    if (FFileStream.fd < 0)
        return;
    // A file that holds nothing (made only to stand for a lock) is removed while the
    // lock still keeps others out. So is the lock file, which no one should find left
    // beside the data: whoever waits on it sees after locking that it is gone and takes
    // the one that stands then (OpenForRead, OpenForWrite).
    if (FFileStream.exclusive) {
        const QString path = platform::NativePath(CurrentFileName());
        if (platform::FileKind(path, false) == platform::TFileKind::File) { // never a link's name
            const platform::TFileStamp stamp = platform::FileStamp(path);
            if (stamp.exists && stamp.size == 0)
                platform::RemoveFile(path);
        }
        const QString lockName = LockFileName();
        if (platform::IsSameFile(FFileStream.fd, lockName, false))
            platform::RemoveFile(lockName);
    }
    platform::CloseFile(FFileStream.fd);
    FFileStream = TLockFile();
}

bool TFastMemIniFile::Lock()
{
    return Lock(LockDeadline());
}

bool TFastMemIniFile::Lock(TDeadline Deadline)
{
    bool result = true;
    if (FLockCount <= 0)
        result = OpenForWrite(Deadline);
    if (result)
        ++FLockCount;
    return result;
}

void TFastMemIniFile::Unlock()
{
    // An Unlock after a Lock that failed (callers of the database unlock whatever the
    // lock gave) must not leave the count below 0, or later locks would look released.
    if (FLockCount <= 0)
        return;
    --FLockCount;
    if (FLockCount == 0)
        ReleaseFile();
}

// ---------------------------------------------------------------------------
// Sections

TFastStringList* TFastMemIniFile::LoadedSection(QStringView Section) const
{
    const int i = FSections->IndexOf(Section);
    if (i < 0)
        return nullptr;
    auto* section = static_cast<TFastStringList*>(FSections->GetObjects(i));
    Unfold(section);
    return section;
}

TFastStringList* TFastMemIniFile::PendingSection(QStringView Section) const
{
    const int i = FSectionsNew->IndexOf(Section);
    return i < 0 ? nullptr : static_cast<TFastStringList*>(FSectionsNew->GetObjects(i));
}

bool TFastMemIniFile::IsErased(QStringView Section) const
{
    return FSectionsToDelete->Count() > 0 && FSectionsToDelete->IndexOf(Section) >= 0;
}

const TFastStringList* TFastMemIniFile::VisibleSection(const QString& Section) const
{
    if (FSectionsNew->Count() == 0 && FSectionsToDelete->Count() == 0) {
        TSectionCache& cache = const_cast<TFastMemIniFile*>(this)->FSectionCache;
        if (cache.generation != FSections->FGeneration || cache.name != Section) {
            cache.section = LoadedSection(Section);
            cache.name = Section; // shared, not copied
            cache.generation = FSections->FGeneration;
        }
        Unfold(cache.section); // folded again since
        return cache.section;
    }
    return VisibleSection(QStringView(Section));
}

const TFastStringList* TFastMemIniFile::VisibleSection(QStringView Section) const
{
    if (TFastStringList* pending = PendingSection(Section))
        return pending;
    if (IsErased(Section))
        return nullptr;
    return LoadedSection(Section);
}

void TFastMemIniFile::RemoveLoadedSection(QStringView Section)
{
    for (int i = FSections->IndexOf(Section); i >= 0; i = FSections->IndexOf(Section)) {
        delete FSections->GetObjects(i);
        FSections->Delete(i);
    }
}

void TFastMemIniFile::RemovePendingSection(QStringView Section)
{
    for (int i = FSectionsNew->IndexOf(Section); i >= 0; i = FSectionsNew->IndexOf(Section)) {
        delete FSectionsNew->GetObjects(i);
        FSectionsNew->Delete(i);
    }
}

TFastStringList& TFastMemIniFile::MakePending(const QString& Section)
{
    if (TFastStringList* pending = PendingSection(Section))
        return *pending;
    auto copy = std::make_unique<TFastStringList>();
    // The copy takes the section's written text: lines added to it extend the text in
    // place, and the save gives it back. Meanwhile a save of the loaded section (by
    // another object) rebuilds its text.
    TFastStringList* loaded = LoadedSection(Section);
    if (loaded)
        copy->AssignSection(*loaded, true);
    TSectionChanges& changes = ChangesOf(Section);
    if (changes.keys.empty() && !changes.whole)
        changes.baseGeneration = loaded ? loaded->FGeneration : 0;
    TFastStringList* result = copy.release();
    FSectionsNew->AddObject(Section, result);
    return *result;
}

void TFastMemIniFile::ApplyErasureFirst(const QString& Section)
{
    if (IsErased(Section))
        UpdateSections();
}

void TFastMemIniFile::PutLine(TFastStringList& Target, QStringView Ident, QByteArray Line)
{
    const int i = Target.IndexOfName(Ident);
    if (i >= 0)
        Target.ReplaceValueLine(i, Line);
    else
        Target.AddRaw(Line, nullptr);
}

// ---------------------------------------------------------------------------
// Values

QString TFastMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    FoldIdle();
    const TFastStringList* section = VisibleSection(Section);
    if (!section)
        return Default;
    const int i = section->IndexOfName(Ident);
    if (i < 0)
        return Default;
    if (section->Raw(i).size() < kCachedValueSize)
        return section->GetValue(i);
    TReadCache& cache = FReadCache;
    if (cache.list != section || cache.generation != section->FGeneration || cache.index != i) {
        // Into the buffer of the value read before, once its reader let it go: long
        // values read one after the other reuse one buffer instead of each allocating
        // and freeing its own.
        cache.list = nullptr;
        section->GetValueInto(i, cache.value);
        cache.generation = section->FGeneration;
        cache.index = i;
        cache.list = section;
    }
    return cache.value;
}

QString TFastMemIniFile::ReadString(const QString& Section, const QString& Ident)
{
    return ReadString(Section, Ident, QString());
}

void TFastMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    CheckSection(Section);
    CheckKey(Section, Ident, Ident.startsWith(u'[') ? QString(Ident + u'=' + Value) : QString());
    WriteStringUnchecked(Section, Ident, Value);
}

void TFastMemIniFile::WriteStringUnchecked(const QString& Section, const QString& Ident, const QString& Value)
{
    ApplyErasureFirst(Section);
    if (const TFastStringList* section = VisibleSection(Section)) {
        const int i = section->IndexOfName(Ident);
        if (i >= 0 && section->ValueEquals(i, Value))
            return;
    }
    TFastStringList& pending = MakePending(Section);
    QByteArray line;
    AppendEncoded(line, Ident);
    line.append('=');
    AppendEncoded(line, Value);
    PutLine(pending, Ident, std::move(line));
    ChangesOf(Section).keys.insert(Ident);
}

platform::TDateTime TFastMemIniFile::ReadDate(const QString& Section, const QString& Name, platform::TDateTime Default)
{
    const QString text = ReadString(Section, Name, QString());
    platform::TDateTime value;
    if (!text.isEmpty() && platform::TryStrToDate(text, value, FFormatSettings))
        return value;
    return Default;
}

platform::TDateTime TFastMemIniFile::ReadDateTime(const QString& Section, const QString& Name,
                                                  platform::TDateTime Default)
{
    const QString text = ReadString(Section, Name, QString());
    platform::TDateTime value;
    if (!text.isEmpty() && platform::TryStrToDateTime(text, value, FFormatSettings))
        return value;
    return Default;
}

double TFastMemIniFile::ReadFloat(const QString& Section, const QString& Name, double Default)
{
    const QString text = ReadString(Section, Name, QString());
    double value;
    if (!text.isEmpty() && platform::TryStrToFloat(text, value, FFormatSettings))
        return value;
    return Default;
}

platform::TDateTime TFastMemIniFile::ReadTime(const QString& Section, const QString& Name, platform::TDateTime Default)
{
    const QString text = ReadString(Section, Name, QString());
    platform::TDateTime value;
    if (!text.isEmpty() && platform::TryStrToTime(text, value, FFormatSettings))
        return value;
    return Default;
}

void TFastMemIniFile::WriteDate(const QString& Section, const QString& Name, platform::TDateTime Value)
{
    WriteString(Section, Name, platform::DateToStr(Value, FFormatSettings));
}

void TFastMemIniFile::WriteDateTime(const QString& Section, const QString& Name, platform::TDateTime Value)
{
    WriteString(Section, Name, platform::DateTimeToStr(Value, FFormatSettings));
}

void TFastMemIniFile::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, platform::FloatToStr(Value, FFormatSettings));
}

void TFastMemIniFile::WriteTime(const QString& Section, const QString& Name, platform::TDateTime Value)
{
    WriteString(Section, Name, platform::TimeToStr(Value, FFormatSettings));
}

platform::Currency TFastMemIniFile::ReadCurr(const QString& Section, const QString& Name, platform::Currency Default)
{
    const QString text = ReadString(Section, Name, QString());
    platform::Extended value;
    platform::Currency result;
    if (!text.isEmpty() && platform::TryStrToFloat(text, value, FFormatSettings)
        && platform::Currency::TryFromExtended(value, result))
        return result;
    return Default;
}

void TFastMemIniFile::WriteCurr(const QString& Section, const QString& Name, platform::Currency Value)
{
    platform::TFormatSettings fs = FFormatSettings;
    fs.ThousandSeparator = QChar(0);
    WriteString(Section, Name, platform::CurrToStr(Value, fs));
}

// ---------------------------------------------------------------------------
// Section operations

void TFastMemIniFile::ReadSection(const QString& Section, TStringList& Strings)
{
    FoldIdle();
    Strings.BeginUpdate();
    Strings.Clear();
    if (const TFastStringList* section = VisibleSection(Section))
        for (int i = 0; i < section->Count(); ++i)
            Strings.Add(section->GetName(i));
    Strings.EndUpdate();
}

void TFastMemIniFile::ReadSections(TStringList& Strings)
{
    Strings.BeginUpdate();
    Strings.Clear();
    for (int i = 0; i < FSections->Count(); ++i) {
        const QString name = FSections->GetStrings(i);
        if (!IsErased(name))
            Strings.Add(name);
    }
    for (int i = 0; i < FSectionsNew->Count(); ++i) {
        const QString name = FSectionsNew->GetStrings(i);
        if (!LoadedSection(name))
            Strings.Add(name);
    }
    Strings.EndUpdate();
}

void TFastMemIniFile::ReadSectionValues(const QString& Section, TStringList& Strings)
{
    FoldIdle();
    Strings.BeginUpdate();
    Strings.Clear();
    if (const TFastStringList* section = VisibleSection(Section))
        for (int i = 0; i < section->Count(); ++i)
            Strings.Add(section->GetStrings(i));
    Strings.EndUpdate();
}

platform::IntfPtr<IStringList> TFastMemIniFile::ReadSection(const QString& Section)
{
    TStringList_* list = New<TStringList_>();
    platform::IntfPtr<IStringList> result(list);
    ReadSection(Section, list->StringList());
    return result;
}

platform::IntfPtr<IStringList> TFastMemIniFile::ReadSectionValues(const QString& Section)
{
    TStringList_* list = New<TStringList_>();
    platform::IntfPtr<IStringList> result(list);
    ReadSectionValues(Section, list->StringList());
    return result;
}

bool TFastMemIniFile::SectionExists(const QString& Section)
{
    FoldIdle();
    const TFastStringList* section = VisibleSection(Section);
    return section && section->Count() > 0;
}

bool TFastMemIniFile::ValueExists(const QString& Section, const QString& Ident)
{
    FoldIdle();
    const TFastStringList* section = VisibleSection(Section);
    return section && section->IndexOfName(Ident) >= 0;
}

uint64_t TFastMemIniFile::SectionGeneration(const QString& Section) const
{
    const TFastStringList* section = VisibleSection(Section);
    return section ? section->FGeneration : 0;
}

void TFastMemIniFile::EraseSection(const QString& Section)
{
    if (!SectionExists(Section))
        return;
    // The keys it held as this object sees them go; the loaded section's number is
    // the one taken with the pending copy, else the current one.
    const TFastStringList* seen = VisibleSection(Section);
    const bool hadPending = PendingSection(Section) != nullptr;
    TSectionChanges& changes = ChangesOf(Section);
    if (!hadPending && changes.keys.empty()) {
        const TFastStringList* loaded = LoadedSection(Section);
        changes.baseGeneration = loaded ? loaded->FGeneration : 0;
    }
    for (int i = 0; i < seen->Count(); ++i)
        changes.keys.insert(seen->GetName(i));
    RemovePendingSection(Section);
    FSectionsToDelete->Add(Section);
}

void TFastMemIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    if (!ValueExists(Section, Ident))
        return;
    TFastStringList& pending = MakePending(Section);
    const int i = pending.IndexOfName(Ident);
    if (i >= 0)
        pending.Delete(i);
    ChangesOf(Section).keys.insert(Ident);
}

void TFastMemIniFile::WriteSectionValues(const QString& Section, const TStringList& Strings)
{
    CheckSection(Section);
    for (int i = 0; i < Strings.Count(); ++i)
        CheckKey(Section, NameOfLine(Strings.Strings(i)), Strings.Strings(i));
    WriteSectionValuesUnchecked(Section, Strings);
}

void TFastMemIniFile::WriteSectionValuesUnchecked(const QString& Section, const TStringList& Strings)
{
    ApplyErasureFirst(Section);
    // What the object saw, to tell the keys that change from those written as they were.
    TFastStringList before;
    if (const TFastStringList* seen = VisibleSection(Section))
        before.Assign(*seen);
    TFastStringList& pending = MakePending(Section);
    std::vector<QByteArray> lines;
    lines.reserve(size_t(Strings.Count()));
    for (int i = 0; i < Strings.Count(); ++i)
        lines.push_back(EncodeLine(Strings.Strings(i)));
    pending.AssignLastWins(lines);
    RecordWrittenLines(Section, &before, pending);
}

TFastMemIniFile::TSectionChanges& TFastMemIniFile::ChangesOf(const QString& Section)
{
    return FChanges[Section];
}

void TFastMemIniFile::RecordWrittenLines(const QString& Section, const TFastStringList* Before,
                                         const TFastStringList& After)
{
    TSectionChanges& changes = ChangesOf(Section);
    for (int j = 0; j < After.Count(); ++j) {
        const int i = Before ? Before->IndexOfName(After.GetName(j)) : -1;
        if (i < 0 || Before->RawLine(i) != After.RawLine(j))
            changes.keys.insert(After.GetName(j));
    }
    for (int i = 0; Before && i < Before->Count(); ++i) {
        const QString name = Before->GetName(i);
        if (After.IndexOfName(name) < 0)
            changes.keys.insert(name);
    }
}

void TFastMemIniFile::ApplyKey(TFastStringList& Target, const TFastStringList* Source, const QString& Key)
{
    const int j = Source ? Source->IndexOfName(Key) : -1;
    int i = Target.IndexOfName(Key);
    if (j < 0) {
        for (; i >= 0; i = Target.IndexOfName(Key))
            Target.Delete(i);
        return;
    }
    const QByteArrayView line = Source->RawLine(j);
    if (i < 0)
        Target.AddRaw(line, nullptr);
    else if (Target.RawLine(i) != line)
        Target.ReplaceValueLine(i, line);
}

void TFastMemIniFile::RecordUnsaved(const QString& Section, const TNameSet& Keys)
{
    if (!FEntry || Keys.empty())
        return;
    FEntry->unsavedKeys[Section].insert(Keys.begin(), Keys.end());
}

void TFastMemIniFile::RenameSection(const QString& OldName, const QString& NewName)
{
    if (platform::AnsiSameText(OldName, NewName))
        return; // copying onto itself and erasing would lose the section
    TStringList lines;
    ReadSectionValues(OldName, lines);
    if (!NewName.isEmpty()) {
        CheckSection(NewName);
        WriteSectionValuesUnchecked(NewName, lines);
    }
    EraseSection(OldName);
}

void TFastMemIniFile::AddSubData(TIniSubDataLink* SubData)
{
    if (SubData && std::find(FSubDataList.begin(), FSubDataList.end(), SubData) == FSubDataList.end())
        FSubDataList.push_back(SubData);
}

void TFastMemIniFile::RemoveSubData(TIniSubDataLink* SubData)
{
    FSubDataList.erase(std::remove(FSubDataList.begin(), FSubDataList.end(), SubData), FSubDataList.end());
}

void TFastMemIniFile::WriteSubDataBack()
{
    const std::vector<TIniSubDataLink*> subData = FSubDataList;
    for (TIniSubDataLink* link : subData)
        link->WriteBackToParent();
}

// ---------------------------------------------------------------------------
// Modification state

bool TFastMemIniFile::GetModified() const
{
    return FSectionsNew->Count() > 0 || FSectionsToDelete->Count() > 0;
}

void TFastMemIniFile::SetModified(bool Value)
{
    if (!Value)
        return;
    TStringList names;
    ReadSections(names);
    TStringList lines;
    for (int i = 0; i < names.Count(); ++i) {
        ReadSectionValues(names.Strings(i), lines);
        WriteSectionValuesUnchecked(names.Strings(i), lines);
        // The object's view of the section is what the save writes (also into a file
        // renamed to a new name).
        ChangesOf(names.Strings(i)).whole = true;
    }
}

void TFastMemIniFile::ModifiedClear()
{
    ClearNew();
}

void TFastMemIniFile::Clear()
{
    FreeSections(*FSections);
    if (FEntry) {
        FEntry->unsavedClear = true;
        FEntry->unsavedKeys.clear();
        FEntry->unsavedErasures.Clear();
    }
}

void TFastMemIniFile::ClearNew()
{
    FreeSections(*FSectionsNew);
    FSectionsToDelete->Clear();
    FChanges.clear();
}

bool TFastMemIniFile::Refresh()
{
    if (SameContent(ReadFileStamp(), FFileStamp))
        return false;
    UpdateSections();
    return true;
}

void TFastMemIniFile::Rename(const QString& ANewFileName)
{
    FNewFileName = ANewFileName;
}

// ---------------------------------------------------------------------------
// Merging and saving

void TFastMemIniFile::UpdateSections()
{
    if (SharedCopyStale())
        LoadFromFile();
    for (int i = 0; i < FSectionsToDelete->Count(); ++i) {
        const QString& name = FSectionsToDelete->Strings(i);
        TSectionChanges& changes = ChangesOf(name);
        if (TFastStringList* loaded = LoadedSection(name)) {
            if (loaded->FGeneration == changes.baseGeneration) {
                // Nobody changed it since this object saw it: every key it holds goes,
                // so the section goes whole (key by key, a large one took a time that
                // grew with the square of its keys).
                for (int k = 0; k < loaded->Count(); ++k)
                    changes.keys.insert(loaded->GetName(k));
                RemoveLoadedSection(name);
            } else {
                for (const QString& key : changes.keys)
                    ApplyKey(*loaded, nullptr, key);
                if (loaded->Count() == 0)
                    RemoveLoadedSection(name);
            }
        }
        RemovePendingSection(name);
        RecordUnsaved(name, changes.keys);
        if (FEntry)
            FEntry->unsavedErasures.Add(name);
        FChanges.erase(name);
    }
    FSectionsToDelete->Clear();
    TStringList done;
    done.SetSorted(true);
    done.SetDuplicates(platform::TDuplicates::dupIgnore);
    for (int i = 0; i < FSectionsNew->Count(); ++i) {
        const QString name = FSectionsNew->GetStrings(i);
        if (done.IndexOf(name) >= 0)
            continue;
        done.Add(name);
        TFastStringList* pending = PendingSection(name); // the later of equal names
        TFastStringList* loaded = LoadedSection(name);
        // The changes stay pending (a Refresh merges them before the save does), so a
        // later merge applies them again.
        auto found = FChanges.find(name);
        if (found == FChanges.end())
            found = FChanges.emplace(name, TSectionChanges{{}, true, 0}).first;
        TSectionChanges& changes = found->second;
        const bool unchangedSince =
            loaded ? loaded->FGeneration == changes.baseGeneration : changes.baseGeneration == 0;
        if (changes.whole) {
            for (int k = 0; loaded && k < loaded->Count(); ++k)
                changes.keys.insert(loaded->GetName(k));
            for (int k = 0; k < pending->Count(); ++k)
                changes.keys.insert(pending->GetName(k));
        }
        if (!loaded) {
            loaded = new TFastStringList();
            FSections->AddObject(name, loaded);
        }
        if (changes.whole || unchangedSince) {
            loaded->AssignSection(*pending, false);
            // The copy and the section are one again: a later merge may take it whole
            // as long as nobody else changes the section.
            changes.baseGeneration = loaded->FGeneration;
        } else {
            // Changed by someone else meanwhile: only this object's keys go in.
            for (const QString& key : changes.keys)
                ApplyKey(*loaded, pending, key);
        }
        RecordUnsaved(name, changes.keys);
    }
}

void TFastMemIniFile::UpdateFile()
{
    WriteSubDataBack();
    if (!GetModified() || FMemoryMode || !FEntry)
        return;
    if (!OpenForWrite(LockDeadline()))
        throw EIniFileError(LockedMessage(CurrentFileName()));
    struct TRelease
    {
        TFastMemIniFile* self;
        ~TRelease() { self->ReleaseFile(); }
    } release{this};
    UpdateSections();
    WriteToStream();
    ClearNew();
    FFileStamp = ReadFileStamp(); // ours: nobody else replaces it while we hold the lock
    if (FEntry) {
        FEntry->stamp = FFileStamp;
        FEntry->loaded = true;
        FEntry->unsavedKeys.clear();
        FEntry->unsavedErasures.Clear();
        FEntry->unsavedClear = false;
    }
}

QByteArray TFastMemIniFile::SectionText(QByteArrayView Name, const TFastStringList* Lines)
{
    qsizetype size = Name.size() + 6;
    for (int j = 0; Lines && j < Lines->Count(); ++j)
        size += Lines->RawLine(j).size() + 2;
    QByteArray out;
    out.reserve(size);
    out.append('[').append(Name).append("]\r\n", 3);
    for (int j = 0; Lines && j < Lines->Count(); ++j)
        out.append(Lines->RawLine(j)).append("\r\n", 2);
    out.append("\r\n", 2);
    return out;
}

bool TFastMemIniFile::HeadedBy(const TFastStringList& Section, QByteArrayView Name)
{
    const QByteArrayView text(Section.ImageData() + Section.FImageOffset, Section.FImageLength);
    return text.size() >= Name.size() + 4 && text.front() == '[' && text.sliced(1).startsWith(Name)
        && text.sliced(1 + Name.size()).startsWith("]\r\n");
}

QByteArray TFastMemIniFile::OutputUtf8(const TFastStringList& Sections) const
{
    QByteArray out;
    for (int i = 0; i < Sections.Count(); ++i) {
        auto* section = static_cast<TFastStringList*>(Sections.GetObjects(i));
        Unfold(section);
        out += SectionText(Sections.RawLine(i), section);
    }
    return out;
}

void TFastMemIniFile::WriteToStream()
{
    const TTextEncoding encoding = FInternalEncoding.value_or(TTextEncoding::Ansi);
    const QByteArray bom = FNoWriteBOM ? QByteArray() : platform::TextEncodingPreamble(encoding);

    std::vector<QByteArrayView> parts;
    QByteArray converted;
    if (!bom.isEmpty())
        parts.push_back(bom);
    if (encoding == TTextEncoding::UTF8) {
        // Each section's written text: the bytes read for a section that did not
        // change (neighbours in the file go out as one piece), or its new text.
        for (int i = 0; i < FSections->Count(); ++i) {
            auto* section = static_cast<TFastStringList*>(FSections->GetObjects(i));
            if (!section) {
                section = new TFastStringList();
                FSections->SetObjects(i, section);
            }
            if (section->FFolded || section->Foldable()) {
                // Not parsed, or parsed and unchanged: its text as the file holds it,
                // ended by a line break so that the next header stays a line of its own.
                const QByteArrayView text(section->FBase.constData() + section->FFoldOffset, section->FFoldLength);
                if (parts.size() > (bom.isEmpty() ? 0u : 1u) && parts.back().data() + parts.back().size() == text.data())
                    parts.back() = QByteArrayView(parts.back().data(), parts.back().size() + text.size());
                else
                    parts.push_back(text);
                if (!text.endsWith('\n') && !text.endsWith('\r'))
                    parts.push_back(QByteArrayView("\r\n", 2));
                continue;
            }
            // A text carried over from a copy of the section may head it with another
            // spelling of its name (the file reloaded meanwhile): the name is written
            // as the loaded section has it.
            if (section->FImageOffset < 0 || !HeadedBy(*section, FSections->RawLine(i)))
                section->SetImage(SectionText(FSections->RawLine(i), section));
            const char* data = section->ImageData() + section->FImageOffset;
            const qsizetype size = qsizetype(section->FImageLength);
            if (parts.size() > (bom.isEmpty() ? 0u : 1u) && parts.back().data() + parts.back().size() == data)
                parts.back() = QByteArrayView(parts.back().data(), parts.back().size() + size); // same image
            else
                parts.push_back(QByteArrayView(data, size));
        }
    } else {
        converted = platform::EncodeText(platform::Utf8ToText(OutputUtf8(*FSections)), encoding);
        parts.push_back(converted);
    }

    // The old text stays under the name until the new one is whole on the disk.
    const QString path = TargetFileName();
    platform::TFileReplacement replacement(path, platform::ModeForReplacing(path));
    for (const QByteArrayView part : parts)
        if (!replacement.Write(part))
            break;
    const int error = replacement.Error() != 0 ? replacement.Error() : replacement.Commit();
    if (FEntry)
        platform::ReleaseMappedPages(FEntry->folded); // the unchanged sections just written
    if (error != 0)
        throw platform::EWriteError(QStringLiteral("Nie można zapisać pliku \"%1\": %2")
                                        .arg(CurrentFileName(), platform::ErrnoText(error)));
}

// ---------------------------------------------------------------------------
// Lines in and out

void TFastMemIniFile::GetOutputLines(const TFastStringList& Sections, TStringList& List) const
{
    List.BeginUpdate();
    List.Clear();
    for (int i = 0; i < Sections.Count(); ++i) {
        auto* section = static_cast<TFastStringList*>(Sections.GetObjects(i));
        Unfold(section);
        List.Add(u'[' + DecodeLine(Sections.RawLine(i)) + u']');
        for (int j = 0; section && j < section->Count(); ++j)
            List.Add(platform::Utf8ToText(section->RawLine(j)));
        List.Add(QString());
    }
    List.EndUpdate();
}

void TFastMemIniFile::GetStrings(TStringList& List) const
{
    GetOutputLines(*FSections, List);
}

void TFastMemIniFile::GetStringsNew(TStringList& List) const
{
    GetOutputLines(*FSectionsNew, List);
}

void TFastMemIniFile::ParseIntoPending(const QByteArray& Utf8)
{
    ParseUtf8(Utf8, {}, Utf8, *FSectionsNew, false);
    FSectionsNew->DeferIndex();
    for (int i = 0; i < FSectionsNew->Count(); ++i)
        ChangesOf(FSectionsNew->GetStrings(i)).whole = true;
}

void TFastMemIniFile::SetStrings(const TStringList& List)
{
    Clear();
    const QByteArray utf8 = List.Text().toUtf8();
    ParseIntoPending(utf8);
}

void TFastMemIniFile::SetText(const QString& AText)
{
    Clear();
    const QByteArray utf8 = AText.toUtf8();
    ParseIntoPending(utf8);
}

QString TFastMemIniFile::Text() const
{
    auto* self = const_cast<TFastMemIniFile*>(this);
    TStringList names;
    self->ReadSections(names);
    QString text;
    TStringList lines;
    for (int i = 0; i < names.Count(); ++i) {
        text += u'[' + names.Strings(i) + QStringLiteral("]\r\n");
        self->ReadSectionValues(names.Strings(i), lines);
        for (int j = 0; j < lines.Count(); ++j)
            text += lines.Strings(j) + QStringLiteral("\r\n");
    }
    return text;
}

void TFastMemIniFile::SetStringsNew(const TStringList& List, bool AClear)
{
    if (AClear)
        Clear();
    // The same grammar as a file read, so values come back exactly as the file
    // reader gives them.
    const QByteArray utf8 = List.Text().toUtf8();
    TFastStringList parsed(false);
    ParseUtf8(utf8, {}, utf8, parsed, false, true);
    struct TFree
    {
        TFastStringList& list;
        ~TFree() { TFastMemIniFile::FreeSections(list); }
    } free{parsed};
    for (int i = 0; i < parsed.Count(); ++i) {
        const QString section = parsed.GetStrings(i);
        const auto* lines = static_cast<const TFastStringList*>(parsed.GetObjects(i));
        for (int j = 0; j < lines->Count(); ++j)
            WriteStringUnchecked(section, lines->GetName(j), lines->GetValue(j));
    }
}

bool TFastMemIniFile::UpdateFileNew(const QString& AFileName)
{
    if (FMemoryMode)
        return true;
    const QString path = platform::NativePath(AFileName);
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    if (!QDir(dir).exists() && !QDir().mkpath(dir)) {
        FErrNum = ErrCreateDir;
        FErrTx = CreateDirMessage(QDir::toNativeSeparators(dir));
        return false;
    }
    const TTextEncoding encoding = FInternalEncoding.value_or(TTextEncoding::Ansi);
    const QByteArray bom = FNoWriteBOM ? QByteArray() : platform::TextEncodingPreamble(encoding);
    const QByteArray bytes = bom
        + (encoding == TTextEncoding::UTF8
               ? OutputUtf8(*FSectionsNew)
               : platform::EncodeText(platform::Utf8ToText(OutputUtf8(*FSectionsNew)), encoding));
    // A new file of our own, never one that a link points to, put in place at once.
    const bool written = platform::ReplaceFile(info.absoluteFilePath(), bytes, 0600) == 0;
    if (!written) {
        FErrNum = ErrCreateFile;
        FErrTx = CreateFileMessage(AFileName);
        return false;
    }
    FFileStamp = ReadFileStamp();
    return true;
}

void TFastMemIniFile::LoadValuesNew(const QString& AFileName)
{
    QFile file(platform::NativePath(AFileName));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw platform::EFOpenError(
            QStringLiteral("Nie można odczytać pliku \"%1\". %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    std::optional<TTextEncoding> encoding = FInternalEncoding;
    QByteArray storage;
    const QByteArrayView utf8 = FileBytesToUtf8(bytes, encoding, storage);
    if (!FInternalEncoding)
        FInternalEncoding = encoding;
    TStringList lines;
    lines.SetText(platform::Utf8ToText(utf8));
    SetStringsNew(lines, false);
}

} // namespace core
