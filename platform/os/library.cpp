#include "platform/os/library.h"
#include "platform/os/fileio.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr uint32_t ERROR_GEN_FAILURE = 31;

thread_local uint32_t lastError = ERROR_SUCCESS;

std::mutex& FoldersMutex()
{
    static std::mutex m;
    return m;
}

std::map<QString, QStringList>& RegisteredFolders()
{
    static std::map<QString, QStringList> folders;
    return folders;
}

HMODULE Fail(uint32_t code)
{
    lastError = code;
    return nullptr;
}

// realpath of an existing path; empty (errno set) when it cannot be resolved.
QByteArray RealPath(const QByteArray& path)
{
    char buf[PATH_MAX];
    if (!::realpath(path.constData(), buf))
        return {};
    return QByteArray(buf);
}

bool IsInsideFolder(const QByteArray& file, const QByteArray& folder)
{
    if (folder == "/")
        return true;
    return file.size() > folder.size() && file.startsWith(folder) && file[folder.size()] == '/';
}

bool IsAllowed(const QByteArray& canonicalFile)
{
    for (const QString& folder : AllowedLibraryFolders()) {
        const QByteArray real = RealPath(QFile::encodeName(folder));
        if (!real.isEmpty() && IsInsideFolder(canonicalFile, real))
            return true;
    }
    return false;
}

// Our own check of the ELF header, so that a file of another kind gets the Windows
// "bad format" answer instead of whatever text the dynamic loader produces.
uint32_t CheckElfHeader(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return WindowsErrorFromErrno(errno);
    Elf64_Ehdr header;
    std::memset(&header, 0, sizeof header);
    ssize_t got = 0;
    int readErrno = 0;
    while (got < ssize_t(sizeof header)) {
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&header) + got, sizeof header - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readErrno = errno;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (readErrno != 0)
        return WindowsErrorFromErrno(readErrno);
    if (got < ssize_t(sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_type != ET_DYN)
        return ERROR_BAD_EXE_FORMAT;
#if defined(__x86_64__)
    if (header.e_machine != EM_X86_64)
        return ERROR_BAD_EXE_FORMAT;
#elif defined(__aarch64__)
    if (header.e_machine != EM_AARCH64)
        return ERROR_BAD_EXE_FORMAT;
#endif
    return ERROR_SUCCESS;
}

} // namespace

uint32_t WindowsErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

void SetAllowedLibraryFolders(const QString& purpose, const QStringList& folders)
{
    std::lock_guard lock(FoldersMutex());
    if (folders.isEmpty())
        RegisteredFolders().erase(purpose);
    else
        RegisteredFolders()[purpose] = folders;
}

QStringList AllowedLibraryFolders()
{
    QStringList result;
    // An unknown program folder allows nothing rather than everything.
    if (const QString program = ProgramFolder(); !program.isEmpty())
        result.append(program);
    std::lock_guard lock(FoldersMutex());
    for (const auto& entry : RegisteredFolders()) {
        for (const QString& folder : entry.second) {
            // A relative folder would be resolved in the current folder: never allowed.
            const QString path = NativePath(folder);
            if (path.startsWith(u'/'))
                result.append(path);
        }
    }
    return result;
}

void ResetAllowedLibraryFolders()
{
    std::lock_guard lock(FoldersMutex());
    RegisteredFolders().clear();
}

QString ProgramFileName()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buf, int(n)));
}

QString ProgramFolder()
{
    QString file = ProgramFileName();
    const qsizetype slash = file.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    file.truncate(slash);
    return file;
}

namespace {

// Every check LoadLibrary makes before the dynamic loader sees the file: ERROR_SUCCESS
// with the file's resolved name in real, else the error code.
uint32_t CheckLibrary(const QString& fileName, QByteArray& real)
{
    const QString name = NativePath(fileName);
    // Never a search: a bare name or a relative path would reach the current folder
    // or the system's library path.
    if (name.isEmpty() || !name.startsWith(u'/'))
        return ERROR_MOD_NOT_FOUND;

    const QByteArray path = QFile::encodeName(name);
    real = RealPath(path);
    if (real.isEmpty()) {
        const int err = errno;
        if (err == ENOENT) {
            // Tell a missing file from a missing folder on its way.
            const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
            struct stat st;
            if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ERROR_PATH_NOT_FOUND;
            return ERROR_MOD_NOT_FOUND;
        }
        return WindowsErrorFromErrno(err);
    }

    struct stat st;
    if (::stat(real.constData(), &st) != 0)
        return WindowsErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    if (!IsAllowed(real))
        return ERROR_ACCESS_DENIED;
    return CheckElfHeader(real);
}

} // namespace

uint32_t CheckLibraryFile(const QString& fileName)
{
    QByteArray real;
    return CheckLibrary(fileName, real);
}

HMODULE LoadLibrary(const QString& fileName)
{
    QByteArray real;
    if (const uint32_t code = CheckLibrary(fileName, real); code != ERROR_SUCCESS)
        return Fail(code);

    ::dlerror();
    HMODULE handle = ::dlopen(real.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = ::dlerror();
        // A dependency that cannot be found is what Windows reports as a missing module.
        if (message && std::strstr(message, "cannot open shared object file"))
            return Fail(ERROR_MOD_NOT_FOUND);
        return Fail(ERROR_DLL_INIT_FAILED);
    }
    lastError = ERROR_SUCCESS;
    return handle;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) {
        lastError = ERROR_PROC_NOT_FOUND;
        return nullptr;
    }
    ::dlerror();
    void* symbol = ::dlsym(module, name);
    // dlsym also searches the library's dependencies; an export is the library's own
    // only when the address lies in the library itself, as the design's lookup gives.
    if (symbol) {
        link_map* own = nullptr;
        link_map* holder = nullptr;
        Dl_info info;
        if (::dlinfo(module, RTLD_DI_LINKMAP, &own) != 0
            || ::dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own)
            symbol = nullptr;
    }
    lastError = symbol ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND;
    return symbol;
}

HMODULE ProgramModule()
{
    static const HMODULE program = ::dlopen(nullptr, RTLD_NOW);
    return program;
}

namespace {

int CollectMainProgram(dl_phdr_info* info, size_t, void* data)
{
    *static_cast<uint64_t*>(data) = uint64_t(info->dlpi_addr);
    return 1; // the first object is the program itself
}

} // namespace

uint64_t ProgramLoadAddress()
{
    static const uint64_t address = [] {
        uint64_t first = 0;
        dl_iterate_phdr(CollectMainProgram, &first);
        return first;
    }();
    return address;
}

bool FreeLibrary(HMODULE module)
{
    if (!module)
        return false;
    return ::dlclose(module) == 0;
}

QString GetModuleFileName(HMODULE module)
{
    if (!module)
        return ProgramFileName();
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    if (!map->l_name || !*map->l_name)
        return ProgramFileName(); // the handle of the program itself
    return QFile::decodeName(QByteArray(map->l_name));
}

uint32_t GetLastLibraryError()
{
    return lastError;
}

} // namespace platform
