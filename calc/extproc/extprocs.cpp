/*
 * Finds procedures in outside libraries and unloads a library when its last user goes.
 * TExtProcUser::GetProc asks the shared TGlobalRec, which answers from its cache or loads the
 * library, and on success the user counts itself once per library in TGlobalLoadedModules. The
 * user's destructor gives those names back, and the last Remove of a name makes TGlobalRec drop
 * its procedures and free it. Both shared objects appear at start-up or on first use, and after
 * ShutDownExtProcs the procedure pointers handed out are no longer valid.
 */
#include "calc/extproc/extprocs.h"

#include "core/base/diagnostics.h"
#include "platform/runtime/text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace calc {

namespace {

std::unique_ptr<TGlobalRec> gGlobalRec;
std::unique_ptr<TGlobalLoadedModules> gLoadedModules;

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A bare file name: no folder part, not "." or "..", no NUL.
bool IsBareFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') && !name.contains(QChar(0));
}

// The file of that name in the folder, matched without regard to case; empty when none.
QString FindInFolder(const QString& folder, const QString& name)
{
    // A relative folder would depend on the current directory, so only an absolute one is
    // searched.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    const QDir dir(folder);
    const QString exact = dir.absoluteFilePath(name);
    // The exact spelling goes first: it spares listing the folder and, where file names differ by
    // case, prefers the precise match.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (SameName(entry, name))
            return dir.absoluteFilePath(entry);
    return {};
}

} // namespace

// ---- TGlobalRec ----

platform::HMODULE TGlobalRec::ZaladujBiblioteke(const QString& DLLName, const QString& ModuleFolder)
{
    if (!IsBareFileName(DLLName))
        return nullptr;
    // The program's own folder first, as the system would search it, then the module's.
    for (const QString& folder : {platform::ProgramFolder(), ModuleFolder}) {
        const QString path = FindInFolder(folder, DLLName);
        if (path.isEmpty())
            continue;
        // A file that is found but does not load is no final answer; the next folder is still
        // tried.
        if (platform::HMODULE lib = platform::LoadLibrary(path))
            return lib;
    }
    return nullptr;
}

TExtProcIn TGlobalRec::PobierzProcedure(const QString& DLLName, const QString& ProcName, const QString& ModuleFolder)
{
    // An empty name skips the cache and ends below as a procedure that was not found.
    if (!ProcName.isEmpty()) {
        for (const TRProc& p : procedures_)
            if (SameName(p.ProcName, ProcName) && SameName(p.DLLName, DLLName))
                return p.proc;
    }
    platform::HMODULE lib = nullptr;
    bool loadedNow = false;
    // The name alone decides, so ModuleFolder matters only for a library that is not loaded yet.
    for (const TRDLL& d : libraries_)
        if (SameName(d.DLLName, DLLName)) {
            lib = d.lib;
            break;
        }
    if (!lib) {
        lib = ZaladujBiblioteke(DLLName, ModuleFolder);
        if (!lib)
            return nullptr;
        libraries_.push_back({DLLName, lib});
        loadedNow = true;
    }
    const QByteArray name = platform::EncodeCp1250(ProcName);
    auto* proc =
        reinterpret_cast<TExtProcIn>(ProcName.isEmpty() ? nullptr : platform::GetProcAddress(lib, name.constData()));
    if (!proc) {
        // Only a library loaded for this request is freed, and it is the last entry, so pop_back
        // removes the right one. One loaded earlier may have procedures in use.
        if (loadedNow) {
            platform::FreeLibrary(lib);
            libraries_.pop_back();
        }
        return nullptr;
    }
    procedures_.push_back({DLLName, ProcName, lib, proc});
    return proc;
}

void TGlobalRec::ZwolnijBiblioteke(const QString& DLLName)
{
    // Their cached pointers lead into the library, so they go together with it; a later request
    // has to load it anew.
    procedures_.erase(std::remove_if(procedures_.begin(), procedures_.end(),
                                     [&](const TRProc& p) { return SameName(p.DLLName, DLLName); }),
                      procedures_.end());
    const auto it = std::find_if(libraries_.begin(), libraries_.end(),
                                 [&](const TRDLL& d) { return SameName(d.DLLName, DLLName); });
    if (it != libraries_.end()) {
        platform::FreeLibrary(it->lib);
        libraries_.erase(it);
    }
}

void TGlobalRec::ZwolnijBiblioteki()
{
    for (const TRDLL& d : libraries_)
        platform::FreeLibrary(d.lib);
    libraries_.clear();
    procedures_.clear();
}

// ---- TGlobalLoadedModules ----

void TGlobalLoadedModules::Add(const QString& name)
{
    for (Item& item : FList)
        if (SameName(item.name, name)) {
            ++item.counter;
            return;
        }
    // Counts from zero: two users store 1, the first Remove brings it to 0, and the second erases
    // the entry and frees the library.
    FList.push_back({name, 0});
}

void TGlobalLoadedModules::Remove(const QString& name)
{
    const auto it =
        std::find_if(FList.begin(), FList.end(), [&](const Item& item) { return SameName(item.name, name); });
    if (it == FList.end())
        return;
    if (it->counter > 0) {
        --it->counter;
        return;
    }
    FList.erase(it);
    // Tested directly, because GlobalRec() would create a new, empty cache just to free nothing.
    if (gGlobalRec)
        gGlobalRec->ZwolnijBiblioteke(name);
}

void TGlobalLoadedModules::Remove(const QStringList& names)
{
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        Remove(names[i]);
}

int TGlobalLoadedModules::Users(const QString& name) const
{
    for (const Item& item : FList)
        if (SameName(item.name, name))
            return item.counter + 1;
    return 0;
}

// ---- process-wide ----

TGlobalRec& GlobalRec()
{
    if (!gGlobalRec)
        gGlobalRec = std::make_unique<TGlobalRec>();
    return *gGlobalRec;
}

TGlobalLoadedModules& GlobalLoadedModules()
{
    if (!gLoadedModules)
        gLoadedModules = std::make_unique<TGlobalLoadedModules>();
    return *gLoadedModules;
}

void StartUpExtProcs()
{
    // A repeated start first unloads what the previous one had loaded, so no library handle is
    // lost.
    ShutDownExtProcs();
    gGlobalRec = std::make_unique<TGlobalRec>();
    gLoadedModules = std::make_unique<TGlobalLoadedModules>();
}

void ShutDownExtProcs()
{
    // TGlobalRec has no destructor that unloads, so this must come before the reset.
    if (gGlobalRec)
        gGlobalRec->ZwolnijBiblioteki();
    gLoadedModules.reset();
    gGlobalRec.reset();
}

// ---- TExtProcUser ----

TExtProcUser::~TExtProcUser()
{
    try {
        // A user may outlive ShutDownExtProcs; its libraries are unloaded by then and there is no
        // count to give back.
        if (gLoadedModules)
            gLoadedModules->Remove(FLoadedModules);
    } catch (...) {
        core::LogFailure(core::lcCore(), QStringLiteral("outside libraries: a use count could not be given back"));
    }
}

void* TExtProcUser::GetProc(const QString& ModuleName, const QString& ProcName) noexcept
{
    try {
        TExtProcIn proc = GlobalRec().PobierzProcedure(ModuleName, ProcName, moduleFolder_);
        if (!proc)
            return nullptr;
        // The search uses the same caseless order the list is kept in, and inserting at the found
        // place keeps it sorted. A library counts once per user, however many procedures are asked
        // of it.
        const auto pos =
            std::lower_bound(FLoadedModules.begin(), FLoadedModules.end(), ModuleName,
                             [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (pos == FLoadedModules.end() || !SameName(*pos, ModuleName)) {
            FLoadedModules.insert(pos, ModuleName);
            GlobalLoadedModules().Add(ModuleName);
        }
        return reinterpret_cast<void*>(proc);
    } catch (...) {
        // The method is noexcept, so an exception getting out would end the program; the caller
        // sees a missing procedure instead.
        return nullptr;
    }
}

} // namespace calc
