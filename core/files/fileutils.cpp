#include "core/files/fileutils.h"

#include "core/base/diagnostics.h"
#include "core/registry/reginifile.h"
#include "platform/os/fileio.h"
#include "platform/os/library.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace core {

using namespace platform;

namespace {

struct FolderCache
{
    std::optional<QString> appDir;
    std::optional<QString> personalDir;
    std::optional<QString> appDataDir;
    std::optional<QString> commonDocumentsDir;
    std::optional<QString> stateDir;
    QString tempFolder;
    QString assignedTempFolder;
};

FolderCache& Cache()
{
    static FolderCache cache;
    return cache;
}

uint64_t g_idCounter = 1;

std::vector<TObject*>*& FinalizationList()
{
    static std::vector<TObject*>* list = nullptr;
    return list;
}

// A folder text taken from the registry or the environment counts only when it is an
// absolute path: a relative one would be taken in the current folder.
QString AbsoluteFolder(const QString& folder)
{
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

bool IsFolder(const QString& path)
{
    return FileKind(path) == TFileKind::Folder;
}

// --- The private temporary folder ---------------------------------------------------

// "<base>/formularze-<uid>" when it can be made or is safely ours, otherwise a fresh
// "<base>/formularze-<uid>-XXXXXX"; empty when base allows neither.
QString PrivateFolderIn(const QString& base)
{
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !IsFolder(base))
        return QString();
    const QString name = QDir::cleanPath(base) + QStringLiteral("/formularze-") + QString::number(CurrentUserId());
    if (MakePrivateFolder(name))
        return name + u'/';
    const QString unique = MakeUniquePrivateFolder(name + QStringLiteral("-XXXXXX"));
    return unique.isEmpty() ? QString() : unique + u'/';
}

QString MakePrivateTempFolder()
{
    QString folder = PrivateFolderIn(qEnvironmentVariable("TMPDIR"));
    if (folder.isEmpty())
        folder = PrivateFolderIn(QStringLiteral("/tmp"));
    if (folder.isEmpty()) {
        // No usable temporary file system: a folder in the user's cache.
        QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        if (!QDir::isAbsolutePath(cache))
            cache = QDir::homePath() + QStringLiteral("/.cache");
        QDir().mkpath(cache);
        folder = PrivateFolderIn(cache);
    }
    return folder;
}

// --- File search ---------------------------------------------------------------------

// Items between commas; blanks stay part of the items.
QStringList StrictCommaList(const QString& text)
{
    return text.split(u',');
}

bool WildMatch(QStringView name, QStringView mask)
{
    // Iterative matching with one backtrack point for the last "*".
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

struct FolderId
{
    uint64_t dev;
    uint64_t ino;
    bool operator<(const FolderId& o) const { return std::pair(dev, ino) < std::pair(o.dev, o.ino); }
};

struct Entry
{
    QString name;
    bool isFile = false; // a regular file, links followed
    bool isFolder = false; // a folder, links followed
};

std::vector<Entry> ListFolder(const QString& dir)
{
    std::vector<Entry> entries;
    QDir d(dir);
    const QStringList names =
        d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    entries.reserve(names.size());
    for (const QString& name : names) {
        Entry e{name};
        const TFileKind kind = FileKind(dir + name);
        e.isFile = kind == TFileKind::File;
        e.isFolder = kind == TFileKind::Folder;
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = AnsiCompareText(a.name, b.name);
        return c != 0 ? c < 0 : CompareStr(a.name, b.name) < 0;
    });
    return entries;
}

class FileSearch
{
public:
    FileSearch(TStringList& list, bool recursive, const TFindFilesCallback& callback)
        : list_(list), recursive_(recursive), callback_(callback)
    { }

    void Search(const QString& dir, const QStringList& masks)
    {
        if (!IsFolder(dir))
            return;
        // A link back to a folder on the way down would never end.
        const TFileStamp stamp = FileStamp(dir);
        const FolderId id{stamp.device, stamp.inode};
        if (!path_.insert(id).second)
            return;
        const std::vector<Entry> entries = ListFolder(dir);
        for (const QString& mask : masks) {
            for (const Entry& e : entries) {
                if (!MatchesFileMask(e.name, mask))
                    continue;
                if (e.isFile && !e.name.startsWith(u'.'))
                    list_.Add(dir + e.name);
                Notify(dir + e.name);
            }
            if (!recursive_)
                continue;
            QStringList subfolders;
            for (const Entry& e : entries) {
                if (e.isFolder) {
                    if (!e.name.startsWith(u'.'))
                        subfolders << e.name;
                    Notify(dir + e.name);
                } else {
                    Notify(dir);
                }
            }
            for (const QString& sub : subfolders)
                Search(dir + sub + u'/', QStringList{mask});
        }
        path_.erase(id);
    }

private:
    void Notify(const QString& path)
    {
        if (callback_ && callback_(path))
            throw EAbort();
    }

    TStringList& list_;
    bool recursive_;
    const TFindFilesCallback& callback_;
    std::set<FolderId> path_;
};

} // namespace

// --- Folders ---------------------------------------------------------------------------

QString GetAppDir()
{
    FolderCache& cache = Cache();
    if (!cache.appDir)
        cache.appDir = AddPathDelimiter(ProgramFolder());
    return *cache.appDir;
}

QString GetTempFolder()
{
    FolderCache& cache = Cache();
    if (!cache.assignedTempFolder.isEmpty() && IsFolder(cache.assignedTempFolder))
        return cache.assignedTempFolder;
    if (cache.tempFolder.isEmpty() || !IsFolder(cache.tempFolder))
        cache.tempFolder = MakePrivateTempFolder();
    return cache.tempFolder;
}

void SetTempFolder(const QString& Folder)
{
    // A relative folder would depend on the current folder: it counts as none.
    Cache().assignedTempFolder = QDir::isAbsolutePath(Folder) ? AddPathDelimiter(Folder) : QString();
}

QString ReadShellFolder(const QString& Ident, HKEY RootKey, const QString& Default)
{
    QString result = Default;
    try {
        TRegIniFile reg(QString(), KEY_READ);
        reg.SetRootKey(RootKey);
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer")))
            result = reg.ReadString(QStringLiteral("Shell Folders"), Ident, QString());
    } catch (const std::exception&) {
        // A damaged or unreadable value counts as no value: the caller's fallback applies.
        platform::LogCurrentException(lcCore(), "reading a shell folder");
        result = Default;
    }
    return AddPathDelimiter(result);
}

QString ExpandEnvFolder(const QString& Name, const QString& Default)
{
    const QString value = qEnvironmentVariable(UpperCase(Name).toLocal8Bit().constData());
    return AddPathDelimiter(value.isEmpty() ? Default : value);
}

QString GetPersonalDir()
{
    FolderCache& cache = Cache();
    if (!cache.personalDir) {
        QString dir = AbsoluteFolder(ReadShellFolder(QStringLiteral("Personal"), HKEY_CURRENT_USER, QString()));
        if (dir.isEmpty()) {
            const QString documents =
                AbsoluteFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            dir = IsFolder(documents) ? AddPathDelimiter(documents)
                                      : AbsoluteFolder(ExpandEnvFolder(QStringLiteral("HOME"), QString()));
        }
        if (dir.isEmpty())
            dir = GetAppDir();
        cache.personalDir = dir;
    }
    return *cache.personalDir;
}

QString GetAppDataDir()
{
    FolderCache& cache = Cache();
    if (!cache.appDataDir) {
        QString dir = AbsoluteFolder(ReadShellFolder(QStringLiteral("AppData"), HKEY_CURRENT_USER, QString()));
        if (dir.isEmpty()) {
            const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
            const QString home = qEnvironmentVariable("HOME");
            if (QDir::isAbsolutePath(dataHome))
                dir = AddPathDelimiter(dataHome);
            else if (QDir::isAbsolutePath(home))
                dir = AddPathDelimiter(home) + QStringLiteral(".local/share/");
            else
                dir = GetAppDir();
        }
        cache.appDataDir = dir;
    }
    return *cache.appDataDir;
}

QString GetCommonDocumentsDir()
{
    FolderCache& cache = Cache();
    if (!cache.commonDocumentsDir) {
        // Only an administrator writes the machine's shell folders: a folder named there
        // is shared by every user, so it serves only when this user can write into it.
        // The system's data folders never serve: an ordinary user cannot write them.
        QString dir =
            AbsoluteFolder(ReadShellFolder(QStringLiteral("Common Documents"), HKEY_LOCAL_MACHINE, QString()));
        if (!dir.isEmpty()) {
            const QFileInfo info(dir);
            if (!info.isDir() || !info.isWritable()) {
                qCWarning(lcCore).noquote() << QStringLiteral(
                                                   "Folder wspólny \"%1\" nie istnieje lub nie można w nim "
                                                   "zapisywać; program używa folderu danych użytkownika.")
                                                   .arg(dir);
                dir.clear();
            }
        }
        if (dir.isEmpty())
            dir = GetAppDataDir();
        cache.commonDocumentsDir = dir;
    }
    return *cache.commonDocumentsDir;
}

QString GetStateDir()
{
    FolderCache& cache = Cache();
    if (!cache.stateDir) {
        QString dir;
        const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
        const QString home = qEnvironmentVariable("HOME");
        if (QDir::isAbsolutePath(stateHome))
            dir = AddPathDelimiter(stateHome);
        else if (QDir::isAbsolutePath(home))
            dir = AddPathDelimiter(home) + QStringLiteral(".local/state/");
        else
            dir = GetAppDataDir();
        cache.stateDir = dir;
    }
    return *cache.stateDir;
}

QString GetLogDir()
{
    return GetStateDir() + QStringLiteral("formularze/");
}

// --- Paths ---------------------------------------------------------------------------

QString AddPathDelimiter(const QString& S)
{
    if (S.isEmpty() || S.endsWith(u'/'))
        return S;
    return S + u'/';
}

namespace {

// Each part of an absolute path that does not exist as spelled takes the spelling of
// the first entry of its folder, by name, that matches it without regard to case.
QString ExpandEachPart(const QString& Path)
{
    const QStringList parts = Path.split(u'/');
    QString result; // the path rebuilt so far; parts[0] is the empty text before the root
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString folder = result + u'/';
        QString spelled = part;
        if (!part.isEmpty() && part != u"." && part != u".." && FileKind(folder + part, false) == TFileKind::None) {
            const QStringList names = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& name : names) {
                if (AnsiSameText(name, part)) {
                    spelled = name;
                    break;
                }
            }
        }
        result = folder + spelled;
    }
    return result;
}

// A folder text ending in "/" with no empty, "." or ".." parts. The quick lookup keeps
// to such folders; any other path goes part by part, as it always did.
bool IsPlainFolder(QStringView folder)
{
    return !folder.contains(u"//") && !folder.contains(u"/./") && !folder.contains(u"/../");
}

// The first entry of folder, in the order of a listing sorted by name (code units),
// that matches part without regard to case; part itself when none does.
QString SpellingInFolder(const QString& folder, const QString& part)
{
    QString spelled;
    bool found = false;
    ForEachFolderName(folder, [&](const QString& name) {
        if ((!found || name < spelled) && AnsiSameText(name, part)) {
            spelled = name;
            found = true;
        }
    });
    return found ? spelled : part;
}

} // namespace

QString ExpandLongPathName(const QString& Path)
{
    if (!QDir::isAbsolutePath(Path))
        return Path;
    if (Path.startsWith(u'/')) {
        // A path that exists as spelled keeps every part: the system found each on its
        // way to the last one.
        if (FileKind(Path, false) != TFileKind::None)
            return Path;
        // Only the last part missing: the parts before it stay, the last one is looked
        // for in its folder.
        const qsizetype slash = Path.lastIndexOf(u'/');
        const QString folder = Path.left(slash + 1);
        if (IsPlainFolder(folder) && (slash == 0 || FileKind(Path.left(slash), false) != TFileKind::None)) {
            const QString part = Path.mid(slash + 1);
            if (part.isEmpty() || part == u"." || part == u"..")
                return Path;
            return folder + SpellingInFolder(folder, part);
        }
    }
    return ExpandEachPart(Path);
}

namespace {

bool InvalidInPath(QChar c)
{
    return c.unicode() < 32 || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

bool InvalidInFileName(QChar c)
{
    static const QString kInvalid = QStringLiteral("\"*/:<>?\\|");
    return c.unicode() < 32 || kInvalid.contains(c);
}

} // namespace

QString RemoveInvalidPathChars(const QString& FileName)
{
    const qsizetype split = FileName.lastIndexOf(u'/') + 1;
    QString result;
    result.reserve(FileName.size());
    for (qsizetype i = 0; i < FileName.size(); ++i) {
        const QChar c = FileName[i];
        if (!(i < split ? InvalidInPath(c) : InvalidInFileName(c)))
            result += c;
    }
    return result;
}

QString ReplaceInvalidFileNameChars(const QString& S)
{
    QString result = S;
    for (QChar& c : result)
        if (InvalidInFileName(c))
            c = u'_';
    return result;
}

// --- File search ---------------------------------------------------------------------

bool MatchesFileMask(const QString& Name, const QString& Mask)
{
    if (Mask.isEmpty())
        return false;
    if (Mask.endsWith(QStringLiteral(".*")) && WildMatch(Name, QStringView(Mask).chopped(2)))
        return true;
    if (Mask.endsWith(u'.') && !Mask.endsWith(QStringLiteral(".*")))
        return !Name.contains(u'.') && WildMatch(Name, QStringView(Mask).chopped(1));
    return WildMatch(Name, Mask);
}

void FindFilesInDirs(const QString& Masks, const QString& Dirs, TStringList* List, bool Recursive,
                     const TFindFilesCallback& Callback)
{
    if (!List || Masks.isEmpty())
        return;
    const QStringList masks = StrictCommaList(Masks);
    FileSearch search(*List, Recursive, Callback);
    for (const QString& dir : StrictCommaList(Dirs)) {
        // An empty or relative item would be searched in the current folder: never.
        if (QDir::isAbsolutePath(dir))
            search.Search(AddPathDelimiter(dir), masks);
    }
}

// --- Lifetime ---------------------------------------------------------------------------

void FreeOnFinalization(TObject* Obj)
{
    std::vector<TObject*>*& list = FinalizationList();
    if (!list)
        list = new std::vector<TObject*>;
    list->push_back(Obj);
}

void FreeFinalizationList()
{
    std::vector<TObject*>*& list = FinalizationList();
    if (!list)
        return;
    while (!list->empty()) {
        TObject* obj = list->back();
        list->pop_back();
        delete obj;
    }
    delete std::exchange(list, nullptr);
}

// --- Identifiers -----------------------------------------------------------------------

QString NewUniqueID(bool Readable)
{
    const uint64_t handle = ProgramLoadAddress();
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.ThousandSeparator = QChar();
    const QString dateTime = FloatToStrF(Now(), TFloatFormat::ffFixed, 18, 10, fs);
    const uint64_t counter = g_idCounter++;
    if (Readable)
        return UIntToStr(handle) + u'-' + dateTime + u'-' + UIntToStr(counter);

    const qsizetype point = dateTime.indexOf(u'.');
    const uint64_t days = uint64_t(StrToInt64Def(dateTime.left(point), 0));
    const uint64_t fraction = uint64_t(StrToInt64Def(dateTime.mid(point + 1), 0));
    return IntToHex(handle, 16) + IntToHex(days, 8) + IntToHex(fraction, 9) + IntToHex(counter, 8);
}

void ResetFileUtils()
{
    Cache() = FolderCache{};
    g_idCounter = 1;
}

} // namespace core
