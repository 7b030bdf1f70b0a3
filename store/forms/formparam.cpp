#include "store/forms/formparam.h"

#include "interfaces/enginedocument.h"
#include "interfaces/formmoduleloader.h"
#include "interfaces/managerfeedback.h"
#include "platform/os/library.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "store/forms/formsmanager.h"
#include "store/forms/modulebuffer.h"
#include "store/sections/datastream.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace store {

namespace {

using platform::IntfPtr;

constexpr uint32_t kErrorDllInitFailed = 1114;

// The live entries, so that a module's destruction and a manager's end reach every
// entry that points at them. No references.
std::vector<TFormParam_ver1_0*>& LiveEntries()
{
    platform::CheckMainThread("form entries");
    static std::vector<TFormParam_ver1_0*> entries;
    return entries;
}

void ModuleDestroyedEverywhere(interfaces::ITecla3DLL* Module)
{
    // A copy: clearing an entry runs no code that could add or remove entries, but the
    // list is process-wide and a copy costs little.
    const std::vector<TFormParam_ver1_0*> entries = LiveEntries();
    for (TFormParam_ver1_0* entry : entries)
        entry->ModuleDestroyed(Module);
}

interfaces::IFormModuleLoader* Loader()
{
    return platform::Service<interfaces::IFormModuleLoader>();
}

// The file Name in Folder in any letter case (the exact spelling first); empty when
// none. Only a bare name counts: a name with a folder in it is never looked for.
QString FileInFolder(const QString& Folder, const QString& Name)
{
    if (Name.isEmpty() || Name.contains(u'/') || Name.contains(u'\\') || Name == u"." || Name == u"..")
        return {};
    const QDir dir(Folder);
    const QString exact = dir.filePath(Name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& candidate : names)
        if (candidate.compare(Name, Qt::CaseInsensitive) == 0)
            return dir.filePath(candidate);
    return {};
}

} // namespace

void ForgetManagerInEntries(TMainVovuVOZOvi_ver1_0* Manager)
{
    for (TFormParam_ver1_0* entry : LiveEntries())
        if (entry->Manager() == Manager)
            entry->SetManager(nullptr);
}

TFormParam_ver1_0::TFormParam_ver1_0() : FSections(core::New<TFormSection_ver1_0>())
{
    LiveEntries().push_back(this);
}

TFormParam_ver1_0::~TFormParam_ver1_0()
{
    auto& entries = LiveEntries();
    entries.erase(std::remove(entries.begin(), entries.end(), this), entries.end());
    // The module's destruction handler is shared by every entry and finds this one
    // no longer listed: nothing to clear on the module.
    FTecla3DLL = nullptr;
    FDataStreamList.clear();
    FSections.Reset();
}

QString TFormParam_ver1_0::ModuleName()
{
    return QFileInfo(QString(FFileName).replace(u'\\', u'/')).completeBaseName();
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> TFormParam_ver1_0::Get_DataStream(int32_t index)
{
    if (index < 0 || index >= int32_t(FDataStreamList.size()))
        return {};
    return FDataStreamList[size_t(index)];
}

TDataStream* TFormParam_ver1_0::DataStreamObject(int32_t Index) const
{
    return Index >= 0 && Index < int32_t(FDataStreamList.size()) ? FDataStreamList[size_t(Index)].Get() : nullptr;
}

int32_t TFormParam_ver1_0::SectionCount()
{
    return FSections ? FSections->SubSectionCount() : 0;
}

platform::IntfPtr<interfaces::IFormSection_ver1_0> TFormParam_ver1_0::Get_Sections(int32_t Index)
{
    return FSections ? FSections->GetSubSectionObject(Index) : nullptr;
}

void TFormParam_ver1_0::AddDataStreamDefault(const platform::IntfPtr<TDataStream>& ADataStream)
{
    FDataStreamList.push_back(ADataStream);
}

void TFormParam_ver1_0::ModuleDestroyed(interfaces::ITecla3DLL* Module)
{
    if (FTecla3DLL == Module)
        FTecla3DLL = nullptr;
}

void TFormParam_ver1_0::SetEvents(interfaces::IMainVovuVOZOvi_Events_ver1_0* Value)
{
    FFeedBack = Value;
}

platform::IntfPtr<interfaces::ITecla3DLL> TFormParam_ver1_0::CreateTecla3DLL()
{
    // 1.
    if (FTecla3DLL)
        return IntfPtr<interfaces::ITecla3DLL>(FTecla3DLL);
    if (FHeldModule)
        return FHeldModule;
    // 2.
    if (ModuleBufferExists())
        if (IntfPtr<interfaces::ITecla3DLL> buffered = BufferedModule(FSymbol))
            return buffered;
    // 3.
    interfaces::IFormModuleLoader* loader = Loader();
    IntfPtr<interfaces::ITecla3DLL> module;
    uint32_t code = 0;
    try {
        if (!loader)
            throw platform::Exception(QStringLiteral("Brak modułu ładującego formularze."));
        module = loader->CreateTecla3DLL(FFileName, interfaces::f3m_VKD5Res);
        loader->SetOnDestroy(*module, &ModuleDestroyedEverywhere);
        // 4.
        try {
            module->SetActive(true);
            if (FormBuffer() != 0)
                BufferModule(module);
        } catch (const std::exception&) {
            code = loader->TakeLastError(*module);
            // 5. Other modules' libraries may hold what this one's initialisation
            // needs: the buffer lets them go and the load is tried once more.
            if (code != kErrorDllInitFailed || !ModuleBufferExists())
                throw;
            EmptyModuleBuffer();
            module->SetActive(true);
        }
        // 6.
        const QString defaults = module->GetDataStreamDefault();
        if (FMainVovuVOZOvi)
            FMainVovuVOZOvi->SetDataStreamDefaults(*this, defaults);
        else
            store::SetDataStreamDefaults(defaults, [this](const IntfPtr<TDataStream>& s) { AddDataStreamDefault(s); });
    } catch (const std::exception&) {
        // 7. A module the buffer already holds leaves it: the references go, and the
        // object with them, never an object something still points at.
        if (module && loader)
            if (const uint32_t again = loader->TakeLastError(*module))
                code = again;
        if (FMainVovuVOZOvi)
            FMainVovuVOZOvi->AddError(
                interfaces::er_High, 0, true,
                QStringLiteral("Nie znaleziono modułu formularza o symbolu %1. Kod błędu (%2)").arg(FSymbol).arg(code),
                QString());
        if (module) {
            RemoveBufferedModule(module.Get());
            module.Reset();
        }
        throw;
    }
    return module;
}

platform::IntfPtr<interfaces::IFormularzeZUV_Doc> TFormParam_ver1_0::DataDoc()
{
    // 1.
    if (FTechnology != 0)
        return {};
    try {
        // 2.
        interfaces::ITecla3DLL* old = FTecla3DLL;
        IntfPtr<interfaces::ITecla3DLL> module = CreateTecla3DLL();
        // The entry keeps a pointer only while the module tells of its end; otherwise
        // it holds the module.
        interfaces::IFormModuleLoader* loader = Loader();
        if (module && loader && loader->SetOnDestroy(*module, &ModuleDestroyedEverywhere))
            FTecla3DLL = module.Get();
        else
            FHeldModule = module;
        interfaces::ITecla3DLL* now = FTecla3DLL ? FTecla3DLL : FHeldModule.Get();
        if (now && now != old)
            BuildSectionsFromModule();
        // 3.
        // The engine's factory, installed by its start-up.
        interfaces::IEngineDocumentFactory* factory = platform::Service<interfaces::IEngineDocumentFactory>();
        if (!factory || !module)
            return {};
        return factory->CreateDocument(module.Get());
    } catch (const std::exception&) {
        // 4. The failure was recorded as the manager's error.
        return {};
    }
}

void TFormParam_ver1_0::BuildSectionsFromModule()
{
    if (!FSections)
        FSections = core::New<TFormSection_ver1_0>();
    FSections->Clear();
    interfaces::ITecla3DLL* module = FTecla3DLL ? FTecla3DLL : FHeldModule.Get();
    if (!module)
        return;
    const platform::TStringList* groups = module->GetFormulGroups();
    const platform::TStringList* subgroups = module->GetFormulSubgroups();
    if (!groups)
        return;
    for (int i = 0; i < groups->Count(); ++i) {
        TFormSection_ver1_0* group = FSections->AddSectionPath(groups->Strings(i));
        if (!group || !subgroups)
            continue;
        for (int j = 0; j < subgroups->Count(); ++j)
            group->AddSectionPath(subgroups->Strings(j));
    }
}

QString TFormParam_ver1_0::GetAttachedFiles(bool OldVersion)
{
    // 1.
    if (FBylOdczytAttachedFiles)
        return FAttachedFiles;
    // 2. Without the module nothing is known yet: a later call tries again.
    if (!FOffLine)
        return FAttachedFiles;
    IntfPtr<interfaces::ITecla3DLL> module;
    try {
        module = CreateTecla3DLL();
    } catch (const std::exception&) {
        return FAttachedFiles;
    }
    if (!module)
        return FAttachedFiles;
    const QString folder = QFileInfo(QString(FFileName).replace(u'\\', u'/')).absolutePath();
    QStringList files;
    try {
        // 3.
        if (OldVersion) {
            platform::TStringList wmf;
            wmf.SetText(module->GetWMFFilesRequired());
            files << wmf.ToStringArray();
        }
        // 4.
        platform::TStringList help;
        help.SetText(module->GetTabPomocy());
        const QString helpFile = FileInFolder(folder, help.Values(QStringLiteral("nPl")));
        if (!helpFile.isEmpty())
            files << helpFile;
        // 5.
        const QString corrections = FileInFolder(folder, ModuleName() + QStringLiteral(".KOR"));
        if (!corrections.isEmpty())
            files << corrections;
    } catch (const std::exception&) {
        return FAttachedFiles;
    }
    // 6.
    if (!files.isEmpty())
        FAttachedFiles = files.join(QStringLiteral("\r\n"));
    FBylOdczytAttachedFiles = true;
    return FAttachedFiles;
}

QString TFormParam_ver1_0::GetFormInfo()
{
    interfaces::ITecla3DLL* module = FTecla3DLL ? FTecla3DLL : FHeldModule.Get();
    if (!module)
        return {};
    interfaces::IFormModuleLoader* loader = Loader();
    // A module object without its library would name the program itself.
    const intptr_t handle = module->ResourceHandle();
    const QString library =
        handle ? platform::GetModuleFileName(reinterpret_cast<platform::HMODULE>(handle)) : module->GetLibFileName();
    return QStringLiteral("moduł: ") + library + QStringLiteral("\r\n")
        + (loader ? loader->MakeformulInfo(*module) : QString());
}

} // namespace store
