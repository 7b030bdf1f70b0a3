#pragma once

// Procedures of outside libraries for form modules: one process-wide cache of loaded
// libraries and found procedures, and a per-name count of the call-back objects that
// use each library, so that the last one to go frees it.
//
// A library is named by a bare file name only (no folder, no ".."); it is looked for
// in the module's own folder, then in the program's folder, and loaded from there by
// absolute path, never through the system's search. Main thread only.

#include "abi/extproc.h"
#include "platform/os/library.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace calc {

class TGlobalRec
{
public:
    struct TRDLL
    {
        QString DLLName; // as the module gave it
        platform::HMODULE lib = nullptr;
    };
    struct TRProc
    {
        QString DLLName;
        QString ProcName;
        platform::HMODULE lib = nullptr;
        TExtProcIn proc = nullptr;
    };

    // The procedure, from the cache or loaded now; null when the library or the
    // procedure is not there (a library loaded for this request alone is freed).
    TExtProcIn PobierzProcedure(const QString& DLLName, const QString& ProcName, const QString& ModuleFolder);
    // The library from the program's folder, else the module's folder (bare names
    // only); null when none.
    static platform::HMODULE ZaladujBiblioteke(const QString& DLLName, const QString& ModuleFolder);
    // Drops the library's procedures and unloads it.
    void ZwolnijBiblioteke(const QString& DLLName);
    // Unloads every library (end of the program).
    void ZwolnijBiblioteki();

    const std::vector<TRDLL>& Libraries() const { return libraries_; }
    const std::vector<TRProc>& Procedures() const { return procedures_; }

private:
    std::vector<TRDLL> libraries_;
    std::vector<TRProc> procedures_;
};

// Per library name (ignoring case): how many call-back objects use it, minus one.
class TGlobalLoadedModules
{
public:
    void Add(const QString& name);
    // Counts one user down; the last one frees the library from the cache.
    void Remove(const QString& name);
    // Remove for each name, last first.
    void Remove(const QStringList& names);
    // The users of the name (0 when not listed).
    int Users(const QString& name) const;

private:
    struct Item
    {
        QString name;
        int counter = 0;
    };
    std::vector<Item> FList;
};

// The process-wide instances; created by StartUpExtProcs, gone after ShutDownExtProcs
// (which unloads every library).
TGlobalRec& GlobalRec();
TGlobalLoadedModules& GlobalLoadedModules();
void StartUpExtProcs();
void ShutDownExtProcs();

// A call-back object's share: the library names it obtained procedures from, given
// back to the process-wide count when it goes.
class TExtProcUser
{
public:
    // ModuleFolder: the folder of the document's module file (empty when none).
    explicit TExtProcUser(QString ModuleFolder) : moduleFolder_(std::move(ModuleFolder)) { }
    ~TExtProcUser();
    TExtProcUser(const TExtProcUser&) = delete;
    TExtProcUser& operator=(const TExtProcUser&) = delete;

    // The procedure for the module, or null. Never throws.
    void* GetProc(const QString& ModuleName, const QString& ProcName) noexcept;
    const QStringList& LoadedModules() const { return FLoadedModules; }

private:
    QString moduleFolder_;
    QStringList FLoadedModules; // sorted, no repeats (ignoring case)
};

} // namespace calc
