#include "modules/tecla3dll.h"

#include "modules/drawing/szukaniewmf.h"

#include "core/files/fileutils.h"
#include "modules/diagnostics.h"
#include "modules/moduleunit.h"
#include "platform/os/fileio.h"
#include "platform/os/library.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/text.h"
#include "platform/runtime/winerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace modules {

using namespace interfaces;

namespace {

// --- Registers ------------------------------------------------------------------------

std::unique_ptr<std::vector<TTecla3DLL*>> g_moduleObjects;
std::unique_ptr<platform::TStringList> g_loadedModules;
std::unique_ptr<platform::TStringList> g_pageCaches;
std::unique_ptr<platform::TStringList> g_projectArrLists;
bool g_tempModuleCopies = false;

std::vector<TTecla3DLL*>& ModuleObjects()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!g_moduleObjects)
        g_moduleObjects = std::make_unique<std::vector<TTecla3DLL*>>();
    return *g_moduleObjects;
}

platform::TStringList& LoadedModules()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!g_loadedModules) {
        g_loadedModules = std::make_unique<platform::TStringList>();
        g_loadedModules->SetSorted(true);
        g_loadedModules->SetDuplicates(platform::TDuplicates::dupAccept);
    }
    return *g_loadedModules;
}

platform::TStringList* SortedRegister(std::unique_ptr<platform::TStringList>& reg, bool create)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!reg && create) {
        reg = std::make_unique<platform::TStringList>();
        reg->SetSorted(true);
    }
    return reg.get();
}

// --- Current folder ---------------------------------------------------------------------

// Makes the program's folder current for one scope and restores the previous one, also
// when the scope is left by an exception.
class TProgramFolderScope
{
public:
    TProgramFolderScope() : previous_(QDir::currentPath()) { QDir::setCurrent(core::GetAppDir()); }
    ~TProgramFolderScope() { QDir::setCurrent(previous_); }
    TProgramFolderScope(const TProgramFolderScope&) = delete;
    TProgramFolderScope& operator=(const TProgramFolderScope&) = delete;

private:
    QString previous_;
};

// --- Loading ------------------------------------------------------------------------------

// Loads the library by its absolute name and runs its initialisation export; a refusal
// unloads it again and reports 1114, as a Windows library whose initialisation fails.
// Like a Windows library, a module is initialised once while it stays loaded: a library
// that another adapter already holds is not initialised again (that would reset the
// state the other adapter's documents work with).
platform::HMODULE LoadModuleLibrary(const QString& fileName, uint32_t& error)
{
    platform::HMODULE handle = platform::LoadLibrary(fileName);
    if (!handle) {
        error = platform::GetLastLibraryError();
        return nullptr;
    }
    // The program's allocator first: a module may free strings from its initialisation on.
    static const interfaces::TFzHostFunctions host{sizeof(interfaces::TFzHostFunctions),
                                                   &FzWideStrAlloc,
                                                   &FzWideStrFree,
                                                   &FzArrayAlloc,
                                                   &FzArrayFree,
                                                   &FzWideStrArrayFree};
    if (auto setHost = reinterpret_cast<interfaces::TFzSetHostFunctions>(
            platform::GetProcAddress(handle, interfaces::kExportSetHostFunctions)))
        setHost(&host);
    auto initialize = reinterpret_cast<TFzModuleInitialize>(platform::GetProcAddress(handle, kExportInitialize));
    if (initialize && !FindAdapterByLibrary(handle) && !initialize()) {
        platform::FreeLibrary(handle);
        error = platform::ERROR_DLL_INIT_FAILED;
        return nullptr;
    }
    error = platform::ERROR_SUCCESS;
    return handle;
}

// --- Temporary copies -----------------------------------------------------------------

// SHA-256 of the file's content; empty when it cannot be read.
QByteArray ContentHash(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// The copy may be reused: a regular file of ours (not a link) with the source's size,
// modification time and content.
bool CopyMatchesSource(const QString& source, const platform::TFileStamp& sourceStamp, const QString& copy)
{
    if (!platform::IsOwnRegularFile(copy))
        return false;
    const platform::TFileStamp copyStamp = platform::FileStamp(copy);
    if (copyStamp.size != sourceStamp.size || copyStamp.mtimeNs != sourceStamp.mtimeNs)
        return false;
    const QByteArray sourceHash = ContentHash(source);
    return !sourceHash.isEmpty() && sourceHash == ContentHash(copy);
}

// Writes the source into a new file next to the copy, gives it the source's
// modification time and moves it over the copy in one step, so that nobody ever loads
// a half-written or foreign file under the copy's name.
bool WriteCopy(const QString& source, const platform::TFileStamp& sourceStamp, const QString& copy)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    if (content.size() != sourceStamp.size)
        return false;
    return platform::ReplaceFile(copy, content, 0600, sourceStamp.mtimeNs) == 0;
}

// The copy's name: the module's file name, the process id (standing for the program's
// instance handle) and a digest of the module's full path and content, so that two
// modules of one file name never meet in one copy, and a module file changed since
// its copy was loaded gets a copy of its own instead of overwriting the loaded one.
QString TempCopyName(const QString& source)
{
    const QFileInfo info(source);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(path.toUtf8());
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(ContentHash(source));
    return core::GetTempFolder() + source.mid(source.lastIndexOf(u'/') + 1) + u'.'
        + QString::number(platform::CurrentProcessId()) + u'.' + QString::fromLatin1(digest.result().toHex().left(16));
}

// "Arial CE" for codes 9 and 10; static, because a module may keep the pointer.
intptr_t ArialCE(bool modeW)
{
    static const char16_t wide[] = u"Arial CE";
    static const char ansi[] = "Arial CE";
    return modeW ? reinterpret_cast<intptr_t>(wide) : reinterpret_cast<intptr_t>(ansi);
}

int32_t AsInteger(intptr_t answer)
{
    return int32_t(answer);
}

} // namespace

// --- Registers ----------------------------------------------------------------------------

const std::vector<TTecla3DLL*>& ModuleObjectList()
{
    return ModuleObjects();
}

platform::TStringList* LoadedModuleRegister()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return g_loadedModules.get();
}

platform::TStringList* PageCacheRegister(bool Create)
{
    return SortedRegister(g_pageCaches, Create);
}

platform::TStringList* ProjectArrListRegister(bool Create)
{
    return SortedRegister(g_projectArrLists, Create);
}

TTecla3DLL* FindAdapterByLibrary(platform::HMODULE Handle)
{
    if (!Handle || !g_moduleObjects)
        return nullptr;
    for (TTecla3DLL* adapter : *g_moduleObjects)
        if (adapter->LibHandle() == Handle)
            return adapter;
    return nullptr;
}

bool TempModuleCopies()
{
    return g_tempModuleCopies;
}

void SetTempModuleCopies(bool Value)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    g_tempModuleCopies = Value;
}

void FreeModuleRegisters()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    g_pageCaches.reset();
    g_projectArrLists.reset();
    g_loadedModules.reset();
    g_moduleObjects.reset();
    g_tempModuleCopies = false;
}

// --- Life cycle ---------------------------------------------------------------------------

TTecla3DLL::TTecla3DLL()
{
    listaDataField_sort.SetSorted(true);
    listaDataField_sort.SetDuplicates(platform::TDuplicates::dupAccept);
    ModuleObjects().push_back(this);
}

TTecla3DLL::~TTecla3DLL()
{
    // A handler of the owner must not stop the adapter from releasing its module.
    platform::LogNeverThrow(lcModules(), "TTecla3DLL: the destroy handler", [this] {
        if (FOnDestroy)
            FOnDestroy(this);
    });
    FListaOpisowPol.Clear();
    ListaPodpol.reset();
    FProjectArrList.Reset();
    FListaSymboliPol.Clear();
    FListaSekcjiFormularza.Clear();
    platform::LogNeverThrow(lcModules(), "TTecla3DLL: stopping the calculation", [this] { StopObliczenia(nullptr); });
    UnloadModule();
    FPolaformul.Reset();
    Errors.reset();
    TypyPolList.Clear();
    // Definitions of cached pages belong to their shared sets.
    std::unordered_set<const platform::TObject*> shared;
    for (const auto& set : FSharedPageFields)
        for (const auto& field : set->Fields)
            shared.insert(field.get());
    for (int i = listaDataField.Count() - 1; i >= 0; --i)
        if (!shared.contains(listaDataField.Objects(i)))
            delete listaDataField.Objects(i);
    listaDataField.Clear();
    listaDataField_sort.Clear();
    if (g_moduleObjects) {
        auto& objects = *g_moduleObjects;
        objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
    }
}

void TTecla3DLL::SetActive(bool Value)
{
    if (Value == GetActive())
        return;
    if (GetActive())
        UnloadModule();
    FActive = Value;
    if (Value) {
        try {
            LoadModule();
        } catch (...) {
            FActive = false;
            throw;
        }
    }
}

bool TTecla3DLL::GetActive()
{
    return FActive;
}

void TTecla3DLL::SetLibFileName(const QString& Value)
{
    if (Value == FLibFileName)
        return;
    ListaPodpol.reset();
    FLibFileName = Value;
    FFieldsCorrectFile.reset();
    DropPageCache();
    // The definition of the module that was named before is not this one's.
    FXML = {};
    if (GetActive()) {
        SetActive(false);
        SetActive(true);
    }
}

QString TTecla3DLL::GetLibFileName()
{
    return FLibFileName;
}

void TTecla3DLL::SetMode(TMode Value)
{
    if (Value != FMode) {
        DropPageCache();
        // A definition written in the old dialect is not one of the new.
        FXML = {};
    }
    FMode = Value;
}

TMode TTecla3DLL::GetMode()
{
    return FMode;
}

void TTecla3DLL::SetOnDestroy(platform::TNotifyEvent Value)
{
    FOnDestroy = std::move(Value);
}

void TTecla3DLL::SetPolaFormul_(IPolaFormulEx* Value)
{
    FPolaformul = Value;
}

IPolaFormulEx* TTecla3DLL::GetPolaFormul_()
{
    return FPolaformul.Get();
}

void TTecla3DLL::LoadModule()
{
    if (lib)
        return;
    // 1.
    if (FLibFileName.isEmpty())
        throw platform::Exception(QStringLiteral("Brak nazwy modułu."));
    // 2. The module's start-up code may open files relative to the current folder.
    TProgramFolderScope folder;
    // 3. Linux shows no system error boxes while loading, so there is no error mode to set.
    // 4.
    QString fileName = FLibFileName;
    if (TempModuleCopies() && CreateTempQ3MDLL()) {
        fileName = GetLibFileNameTemp();
        platform::SetAllowedLibraryFolders(QStringLiteral("modulecopies"), {QFileInfo(fileName).absolutePath()});
    }
    // 5. Only the file named, by its absolute path; the loader never searches.
    uint32_t error = 0;
    platform::HMODULE handle = LoadModuleLibrary(fileName, error);
    if (!handle) {
        FLastError = error;
        if (error == platform::ERROR_DLL_INIT_FAILED)
            throw TRuntimeError226(QStringLiteral("LoadLibrary(") + FLibFileName + QStringLiteral(") error: ")
                                   + QString::number(error) + QStringLiteral(" Ilość otwartych modułów: ")
                                   + QString::number(ModuleObjects().size()));
        throw platform::Exception(QStringLiteral("LoadLibrary(") + FLibFileName + QStringLiteral(") error: ")
                                  + QString::number(error) + u'.');
    }
    lib = handle;
    // The questions of the load go to this library's own export: a bound call-back
    // object may still hold the procedure of a library loaded before.
    FLoading = true;
    struct TLoadingEnd
    {
        bool& loading;
        ~TLoadingEnd() { loading = false; }
    } loadingEnd{FLoading};
    // Whatever fails from here on (a missing export, the defaults) must not leave a
    // half-loaded module behind that a later activation would take for a loaded one.
    try {
        BindExports(); // 6., 7.
        TellModuleFileName(); // 8.
        FSetPolaFormul = reinterpret_cast<TSetPolaFormul>(platform::GetProcAddress(lib, kExportSetPolaFormul)); // 9.
        LoadedModules().AddObject(GetFormulSymbol(), this); // 10.
        LoadDefParams(); // 11.
    } catch (...) {
        UnloadModule();
        throw;
    }
}

void TTecla3DLL::BindExports()
{
    const auto missing = [this](const char* name) {
        return platform::Exception(QStringLiteral("Brak ") + QLatin1String(name) + QStringLiteral(" w: ") + FLibFileName
                                   + u'.');
    };
    if (!DajParamFOnly) {
        GetPageProc = reinterpret_cast<TGetPageProc>(platform::GetProcAddress(lib, kExportGetPageProc));
        if (!GetPageProc)
            throw missing(kExportGetPageProc);
        ZerujDruk = reinterpret_cast<TZerujDruk>(platform::GetProcAddress(lib, kExportZerujDruk));
        if (!ZerujDruk)
            throw missing(kExportZerujDruk);
    }
    DajParamF_ = reinterpret_cast<tDajParamF>(platform::GetProcAddress(lib, kExportDajParamF));
    if (!DajParamF_)
        throw missing(kExportDajParamF);
}

void TTecla3DLL::TellModuleFileName()
{
    FModeW = Query(dpf::TextMode, false) == 1;
    // The block holds the name as UTF-16 in both modes; 4 bytes per character leave room
    // for the terminating zero.
    const qsizetype length = FLibFileName.size();
    void* block = std::calloc(size_t(length) * 4, 1);
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, FLibFileName.utf16(), size_t(length) * sizeof(char16_t));
    try {
        Query(dpf::ModuleFileName, false, reinterpret_cast<intptr_t>(block));
    } catch (...) {
        std::free(block);
        throw;
    }
    std::free(block);
}

void TTecla3DLL::UnloadModule()
{
    if (FSekcje)
        FSekcje->Clear();
    if (FSubsekcje)
        FSubsekcje->Clear();
    DajParamF_ = nullptr;
    GetPageProc = nullptr;
    ZerujDruk = nullptr;
    if (lib && FPolaformul) {
        // The call-back object's procedures point into this library: it takes them
        // from the adapter again once a library is loaded.
        FPolaformul->SetProcDajParamF(nullptr);
        FPolaformul->SetProcObliczenia(nullptr);
        FPolaformul->SetProcFormatowanie(nullptr);
        FPolaformul->SetProcInfo(nullptr);
    }
    if (lib) {
        platform::FreeLibrary(lib);
        if (TempModuleCopies())
            DeleteTempQ3MDLL();
    }
    if (g_loadedModules) {
        const int index = g_loadedModules->IndexOfObject(this);
        if (index >= 0)
            g_loadedModules->Delete(index);
    }
    lib = nullptr;
}

void TTecla3DLL::LoadDefParams()
{
    if (DefParamsLoaded)
        return;
    // 1.
    if (!GetActive())
        RaiseInactive();
    try {
        // 2.
        for (int i = 0; i < 4; ++i)
            ColorDefArr[size_t(i)] = AsInteger(Query(dpf::DefaultColors, false, i + 1));
        // 3., 4.
        const int64_t count = int64_t(AsInteger(Query(dpf::ColorCountMinusOne, false))) + 1;
        ColorArr.assign(size_t(std::max<int64_t>(count, 0)), 0);
        for (size_t i = 0; i < ColorArr.size(); ++i)
            ColorArr[i] = AsInteger(Query(dpf::ColorValue, false, intptr_t(i) + 1));
        if (ColorArr.empty())
            throw platform::Exception(QStringLiteral("Brak definicji tablicy kolorów."));
        // 5.
        const int32_t length = int32_t(ColorArr.size());
        const auto limited = [length](int32_t colour) { return colour < 1 || colour > length ? length : colour; };
        Color_KreskiDef = limited(ColorDefArr[0]);
        Color_ObszaryDef = Color_KreskiDef;
        Color_TekstyDef = limited(ColorDefArr[2]);
        // 6.
        if (const intptr_t font = Query(dpf::DefaultFontName1, false)) {
            NazwaFontowDef = ModuleText(font, FModeW);
            Query(dpf::SetFontName1, false, ArialCE(FModeW));
        }
        if (const intptr_t font = Query(dpf::DefaultFontName2, false)) {
            NazwaFontow2Def = ModuleText(font, FModeW);
            Query(dpf::SetFontName2, false, ArialCE(FModeW));
        }
        // 7.
        DefParamsLoaded = true;
        // 8., 9.
        FFormatDaty = QueryHandleText(dpf::DateFormat, false);
        FSeparatorDaty = u'-';
        for (QChar& c : FFormatDaty) {
            if (!platform::IsAsciiLetter(c) && !platform::IsAsciiDigit(c)) {
                FSeparatorDaty = c;
                c = u'-';
            }
        }
        // 10.
        DajZnakDziesietnyITysieczny(FSeparatorDec, FSeparatorTh, FUseSeparatorTh, FZakanczanieKwotBezDec);
        // 11.
        FTabOrientation.SetText(QueryHandleText(dpf::PageOrientation, false));
    } catch (...) {
        // Half-read defaults are read again by the next successful load.
        DefParamsLoaded = false;
        throw;
    }
}

QString TTecla3DLL::GetLibFileNameTemp()
{
    if (!FLibFileNameTemp.isEmpty())
        return FLibFileNameTemp;
    return TempCopyName(platform::NativePath(FLibFileName));
}

bool TTecla3DLL::TempCopyInUseByOthers(const QString& Copy) const
{
    for (const TTecla3DLL* adapter : ModuleObjects())
        if (adapter != this && adapter->lib && adapter->FLibFileNameTemp == Copy)
            return true;
    return false;
}

bool TTecla3DLL::CreateTempQ3MDLL()
{
    const QString source = platform::NativePath(FLibFileName);
    // A copy must never let in a module that its own folder keeps out: what the direct
    // load would refuse is not copied, and the load then refuses it with the same code.
    if (platform::CheckLibraryFile(source) != platform::ERROR_SUCCESS)
        return false;
    const QString copy = TempCopyName(source);
    // Without a temporary folder the name would be taken in the current folder.
    if (!QDir::isAbsolutePath(copy))
        return false;
    // Loaded by another adapter: the name holds this very content, and the loader
    // answers with the library it holds whatever lies on the disk.
    if (TempCopyInUseByOthers(copy) && platform::IsOwnRegularFile(copy)) {
        FLibFileNameTemp = copy;
        return true;
    }
    const platform::TFileStamp sourceState = platform::FileStamp(source);
    if (!CopyMatchesSource(source, sourceState, copy) && !WriteCopy(source, sourceState, copy))
        return false;
    FLibFileNameTemp = copy;
    return true;
}

void TTecla3DLL::DeleteTempQ3MDLL()
{
    if (FLibFileNameTemp.isEmpty())
        return;
    if (!TempCopyInUseByOthers(FLibFileNameTemp))
        platform::RemoveFile(FLibFileNameTemp);
    FLibFileNameTemp.clear();
}

void TTecla3DLL::AddError(const QString& Text)
{
    if (Text.isEmpty())
        return;
    if (!Errors)
        Errors = std::make_unique<platform::TStringList>();
    Errors->Add(Text);
}

int32_t TTecla3DLL::NextID()
{
    return ++FID;
}

uint32_t TTecla3DLL::GetLastError()
{
    return std::exchange(FLastError, 0);
}

QString TTecla3DLL::FileNextToModule(const QString& Name)
{
    const QString name = platform::NativePath(Name);
    const QString module = platform::NativePath(FLibFileName);
    const QString candidate =
        core::ExpandLongPathName(module.left(module.lastIndexOf(u'/') + 1) + name.mid(name.lastIndexOf(u'/') + 1));
    return platform::FileKind(candidate) == platform::TFileKind::File ? candidate : Name;
}

void TTecla3DLL::RaiseInactive()
{
    throw platform::Exception(QStringLiteral("Moduł \"") + FLibFileName + QStringLiteral("\" jest nieaktywny."));
}

// --- Selectors ----------------------------------------------------------------------------

tDajParamF TTecla3DLL::DajParamFW()
{
    if (FPolaformul)
        if (void* proc = FPolaformul->GetProcDajParamF())
            return reinterpret_cast<tDajParamF>(proc);
    return DajParamF_;
}

tDajParamF TTecla3DLL::DajParamFA()
{
    return DajParamFW();
}

// The program's own call-back objects are those that answer IPolaFormulInt; an
// IPolaFormulEx of any other origin is never handed to the module as its fields.
IPolaFormul* TTecla3DLL::PolaFormulW()
{
    if (!FPolaformul || !platform::Supports<IPolaFormulInt>(FPolaformul.Get()))
        return nullptr;
    return FPolaformul.Get();
}

IPolaFormulA* TTecla3DLL::PolaFormulA()
{
    if (!FPolaformul || !platform::Supports<IPolaFormulInt>(FPolaformul.Get()))
        return nullptr;
    platform::IntfPtr<IPolaFormulA> ansi;
    if (!platform::Supports(FPolaformul.Get(), ansi))
        return nullptr;
    return ansi.Get(); // lent: FPolaformul keeps the object alive
}

tDajParamF TTecla3DLL::QueryProc()
{
    tDajParamF proc = FLoading ? DajParamF_ : FModeW ? DajParamFW() : DajParamFA();
    if (!proc)
        RaiseInactive();
    return proc;
}

TPolaFormulArg TTecla3DLL::FieldsArg()
{
    if (FModeW)
        return PolaFormulW();
    return PolaFormulA();
}

intptr_t TTecla3DLL::Query(uint8_t code, bool withFields, intptr_t param)
{
    tDajParamF proc = QueryProc();
    return proc(withFields ? FieldsArg() : nullptr, code, param);
}

QString TTecla3DLL::QueryText(uint8_t code, bool withFields, intptr_t param)
{
    return ModuleText(Query(code, withFields, param), FModeW);
}

QString TTecla3DLL::QueryHandleText(uint8_t code, bool withFields, intptr_t param)
{
    return ModuleHandleText(Query(code, withFields, param), FModeW);
}

QString TTecla3DLL::QueryHandleTextInProgramFolder(uint8_t code, bool withFields, intptr_t param)
{
    TProgramFolderScope folder;
    return QueryHandleText(code, withFields, param);
}

void TTecla3DLL::Bind(IPolaFormulEx* APolaFormul)
{
    FPolaformul = APolaFormul;
}

// --- Queries ------------------------------------------------------------------------------

int32_t TTecla3DLL::ModuleVersion()
{
    return AsInteger(Query(dpf::ModuleVersion, false));
}

bool TTecla3DLL::CzyPustePolaPrzekreslone()
{
    return AsInteger(Query(dpf::EmptyFieldsCrossedOut, false)) != 0;
}

TFunkcjaPola TTecla3DLL::DajFunkcjePola(IPolaFormulEx* APolaFormul, uint16_t nrPola)
{
    Bind(APolaFormul);
    const QString name = QueryText(dpf::FieldFunctionName, true, intptr_t(nrPola) << 16);
    if (name.isEmpty())
        return nullptr;
    const QByteArray symbol = name.toUtf8();
    void* address = lib ? platform::GetProcAddress(lib, symbol.constData()) : nullptr;
    if (!address)
        address = reinterpret_cast<void*>(FindProgramFieldFunction(symbol));
    return reinterpret_cast<TFunkcjaPola>(address);
}

void TTecla3DLL::DajZnakDziesietnyITysieczny(QChar& ZnakDec, QChar& ZnakTys, bool& JestZnakTys,
                                             bool& ZakanczanieKwotBezDec)
{
    const int32_t answer = AsInteger(Query(dpf::Separators, false));
    const auto byte = [answer](int n) { return uint8_t(uint32_t(answer) >> (8 * n)); };
    ZnakDec = QChar(char16_t(byte(0)));
    ZnakTys = QChar(char16_t(byte(1)));
    if (answer < 65536) {
        JestZnakTys = true;
        ZakanczanieKwotBezDec = false;
    } else {
        JestZnakTys = uint8_t(byte(2) - 1) != 0;
        ZakanczanieKwotBezDec = uint8_t(byte(3) - 1) != 0;
    }
}

platform::TObject* TTecla3DLL::DataFieldByNrPola(int32_t nrPola)
{
    const int index = listaDataField_sort.IndexOf(QString::number(nrPola));
    return index >= 0 ? listaDataField_sort.Objects(index) : nullptr;
}

QString TTecla3DLL::GetDataStream(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return platform::Trim(QueryHandleText(dpf::DataStream, true));
}

QString TTecla3DLL::GetDataStreamDefault()
{
    return platform::Trim(QueryHandleText(dpf::DataStreamDefault, false));
}

core::TPoint TTecla3DLL::GetDefaultPrintMargins(int32_t PageNum, bool TwoPagesOption)
{
    const uint32_t answer =
        uint32_t(AsInteger(Query(dpf::PrintMargins, false, intptr_t(PageNum) + (TwoPagesOption ? 65536 : 0))));
    return MakePoint(int32_t(answer >> 16), int32_t(answer & 0xFFFF));
}

QString TTecla3DLL::GetFormatDaty()
{
    return FFormatDaty;
}

QString TTecla3DLL::GetFormulCaption()
{
    return QueryText(dpf::FormulCaption, false);
}

QString TTecla3DLL::GetFormulFamilyCaption()
{
    return QueryText(dpf::FormulFamilyCaption, false);
}

QString TTecla3DLL::GetFormulFamilySymbol()
{
    return QueryText(dpf::FormulFamilySymbol, false);
}

platform::TStringList* TTecla3DLL::GetFormulGroups()
{
    if (!FSekcje)
        FSekcje = std::make_unique<platform::TStringList>();
    if (FSekcje->Count() == 0) {
        const QString text = QueryText(dpf::FormulGroups, false);
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u';' || text[i] == u'\\') {
                FSekcje->Add(text.mid(start, i - start));
                start = i + 1;
            }
        }
        if (start < text.size())
            FSekcje->Add(text.mid(start));
    }
    return FSekcje.get();
}

QString TTecla3DLL::GetFormulShortCaption()
{
    return QueryText(dpf::FormulShortCaption, false);
}

platform::TStringList* TTecla3DLL::GetFormulSubgroups()
{
    if (!FSubsekcje)
        FSubsekcje = std::make_unique<platform::TStringList>();
    FSubsekcje->Clear();
    const QString text = QueryText(dpf::FormulSubgroups, false);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u';') {
            FSubsekcje->Add(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        FSubsekcje->Add(text.mid(start));
    return FSubsekcje.get();
}

QString TTecla3DLL::GetFormulSymbol()
{
    return platform::AnsiUpperCase(QueryText(dpf::FormulSymbol, true));
}

int32_t TTecla3DLL::GetFormulVersion()
{
    return AsInteger(Query(dpf::FormulVersion, false));
}

platform::TDateTime TTecla3DLL::GetFormulDataWaznosciOd()
{
    bool valid = false;
    const platform::TDateTime date = PackedDateToDate(uint32_t(AsInteger(Query(dpf::DataWaznosciOd, false))), valid);
    return valid ? date : 0;
}

platform::TDateTime TTecla3DLL::GetFormulDataWaznosciDo()
{
    bool valid = false;
    const platform::TDateTime date = PackedDateToDate(uint32_t(AsInteger(Query(dpf::DataWaznosciDo, false))), valid);
    return valid ? date : 0;
}

int32_t TTecla3DLL::GetFormulStopienKontroli()
{
    return AsInteger(Query(dpf::StopienKontroli, false));
}

int32_t TTecla3DLL::PageCount(bool ADualPagesMode)
{
    const tDajParamF proc = FModeW ? DajParamFW() : DajParamFA();
    if (!proc)
        return 0;
    if (!GetActive())
        RaiseInactive();
    return AsInteger(proc(nullptr, dpf::PageCount, ADualPagesMode ? 1 : 0));
}

platform::IntfPtr<IProjectArrList> TTecla3DLL::GetProjectArrList()
{
    if (FProjectArrList)
        return FProjectArrList;
    const QString symbol = GetFormulSymbol();
    const int32_t version = GetFormulVersion();
    const QString key = symbol + u'_' + QString::number(version);
    int index = -1;
    if (platform::TStringList* reg = ProjectArrListRegister(); reg && reg->Find(key, index))
        return platform::IntfPtr<IProjectArrList>(static_cast<TProjectArrList*>(reg->Objects(index)));
    FProjectArrList = SharedProjectArrList(symbol, version);
    return FProjectArrList;
}

// A copy of a recorded entry; its header block and records stay the page list's. An
// entry that does not exist is an empty one.
TRProjectArr TTecla3DLL::GetProjectArrItems(int32_t PageIndex, int32_t Index)
{
    if (PageIndex < 0)
        return TRProjectArr{};
    TProjectArr* page = GetProjectArrList()->GetProjectArr(PageIndex);
    if (Index < 0 || Index >= page->Count())
        return TRProjectArr{};
    return *page->Items(Index);
}

int32_t TTecla3DLL::ProjectArrCount(int32_t Index)
{
    if (Index < 0)
        return 0;
    return GetProjectArrList()->GetProjectArr(Index)->Count();
}

QChar TTecla3DLL::GetSeparatorDaty()
{
    return FSeparatorDaty;
}

QChar TTecla3DLL::GetSeparatorDec()
{
    return FSeparatorDec;
}

QChar TTecla3DLL::GetSeparatorTh()
{
    return FSeparatorTh;
}

QString TTecla3DLL::GetTabPomocy()
{
    TProgramFolderScope folder;
    return QueryHandleText(dpf::TabPomocy, false);
}

QString TTecla3DLL::GetTabWyboru(IPolaFormulEx* APolaFormul, uint16_t ANrPola)
{
    Bind(APolaFormul);
    TProgramFolderScope folder;
    return QueryHandleText(dpf::TabWyboru, true, intptr_t(ANrPola) << 16);
}

bool TTecla3DLL::GetUseSeparatorTh()
{
    return FUseSeparatorTh;
}

bool TTecla3DLL::GetZakanczanieKwotBezDec()
{
    return FZakanczanieKwotBezDec;
}

QString TTecla3DLL::GetDigXName(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    QString name;
    {
        TProgramFolderScope folder;
        name = QueryHandleText(dpf::DigXName, true);
    }
    return name.isEmpty() ? GetFormulSymbol() : name;
}

QString TTecla3DLL::ProponowanyOpis(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return QueryHandleText(dpf::ProponowanyOpis, true);
}

void TTecla3DLL::SetFormatDaty(const QString& Value)
{
    FFormatDaty = Value;
}

void TTecla3DLL::SetSeparatorDaty(QChar Value)
{
    FSeparatorDaty = Value;
}

void TTecla3DLL::SetSeparatorDec(QChar Value)
{
    FSeparatorDec = Value;
}

void TTecla3DLL::SetSeparatorTh(QChar Value)
{
    FSeparatorTh = Value;
}

void TTecla3DLL::SetUseSeparatorTh(bool Value)
{
    FUseSeparatorTh = Value;
}

void TTecla3DLL::SetZakanczanieKwotBezDec(bool Value)
{
    FZakanczanieKwotBezDec = Value;
}

void TTecla3DLL::UruchomFunkcjePola(IPolaFormulEx* APolaFormul, uint16_t nrPola, intptr_t AParentWindowHandle)
{
    FParentWindowHandle = AParentWindowHandle;
    Bind(APolaFormul);
    const TFunkcjaPola fn = DajFunkcjePola(FPolaformul.Get(), nrPola);
    if (!fn)
        return;
    if (FModeW)
        fn(&ProcPytanieDoProgW, TClassProcPytanieDoProg{&ClassProcPytanieDoProgW, this}, 0, nrPola, u"");
    else
        fn(&ProcPytanieDoProgA, TClassProcPytanieDoProg{&ClassProcPytanieDoProgA, this}, 0, nrPola, u"");
}

bool TTecla3DLL::KontrolaUjemnychWartosci()
{
    return AsInteger(Query(dpf::KontrolaUjemnychWartosci, false)) == 1;
}

// Filled by the picture-name collector once the pages have been walked for pictures.
QString TTecla3DLL::GetWMFFilesRequired()
{
    if (FWMFFilesRequired.isEmpty())
        FWMFFilesRequired = CollectPictureNames(*this);
    return FWMFFilesRequired;
}

void TTecla3DLL::StartObliczenia(IPolaFormulEx* APolaFormul)
{
    // A module that is not loaded any more cannot be called, whatever it exported.
    if (!FSetPolaFormul || !lib)
        return;
    if (FModeW) {
        platform::IntfPtr<IPolaFormul> fields;
        if (platform::Supports(APolaFormul, fields))
            FSetPolaFormul(fields.Get(), false);
    } else {
        platform::IntfPtr<IPolaFormulA> fields;
        if (platform::Supports(APolaFormul, fields))
            FSetPolaFormul(fields.Get(), false);
    }
    FStartObliczenia = true;
}

void TTecla3DLL::StopObliczenia(IPolaFormulEx*)
{
    if (FStartObliczenia && FSetPolaFormul && lib)
        FSetPolaFormul(nullptr, false);
}

bool TTecla3DLL::ModeW()
{
    return FModeW;
}

void TTecla3DLL::UpdateBeforeClose(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    Query(dpf::UpdateBeforeClose, true);
}

void TTecla3DLL::UpdateBeforeSave(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    Query(dpf::UpdateBeforeSave, true);
}

// --- Questions of field functions -----------------------------------------------------------

intptr_t TTecla3DLL::ProcPytanieDoProgW(TClassProcPytanieDoProg classProc, int32_t id, const char16_t* pytanie) noexcept
{
    intptr_t odp = 0;
    if (classProc.Code)
        classProc.Code(classProc.Data, id, pytanie, &odp);
    return odp;
}

intptr_t TTecla3DLL::ProcPytanieDoProgA(TClassProcPytanieDoProg classProc, int32_t id, const char16_t* pytanie) noexcept
{
    intptr_t odp = 0;
    if (classProc.Code)
        classProc.Code(classProc.Data, id, pytanie, &odp);
    return odp;
}

void TTecla3DLL::ClassProcPytanieDoProgW(void* self, int32_t id, const char16_t* pytanie, intptr_t* odp) noexcept
{
    try {
        const QByteArray ansi = platform::EncodeCp1250(WideModuleText(pytanie));
        ClassProcPytanieDoProgA(self, id, reinterpret_cast<const char16_t*>(ansi.constData()), odp);
    } catch (...) {
        platform::LogCurrentException(lcModules(), "TTecla3DLL: a module's question");
        if (odp)
            *odp = 0;
    }
}

void TTecla3DLL::ClassProcPytanieDoProgA(void* self, int32_t, const char16_t* pytanie, intptr_t* odp) noexcept
{
    if (!odp)
        return;
    try {
        *odp = static_cast<TTecla3DLL*>(self)->Answer(AnsiModuleText(reinterpret_cast<const char*>(pytanie)));
    } catch (...) {
        platform::LogCurrentException(lcModules(), "TTecla3DLL: a module's question");
        *odp = 0;
    }
}

intptr_t TTecla3DLL::Answer(const QString& question)
{
    if (question == QLatin1String(kQuestionDPF) || question == QLatin1String(kQuestionGPF))
        return FModeW ? reinterpret_cast<intptr_t>(PolaFormulW()) : reinterpret_cast<intptr_t>(PolaFormulA());
    if (question == QLatin1String(kQuestionGFWH))
        return FParentWindowHandle;
    return 0;
}

} // namespace modules
