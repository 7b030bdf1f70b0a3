/*
 * Wraps the forms-module manager, its entries, their default data streams and their sections in
 * small read-only views, so that a reader needs only the interfaces. A reader starts at the
 * catalogue view, takes an entry view by index and goes down from there to streams and sections.
 * Each view holds a counted reference to the object it reads and asks it again at each call, so no
 * value is cached here. Stream and section views are made anew for each request, while an entry
 * view is shared through the entry's own FAccess pointer.
 */
#include "store/forms/formcatalogueaccess.h"

#include "core/base/interfacedobject.h"
#include "store/forms/formparam.h"
#include "store/sections/datastream.h"
#include "store/sections/formsection.h"
#include "store/services/serviceloaders.h"

namespace store {

namespace {

using platform::IntfPtr;

class TDataStreamAccess final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDataStreamAccess>
{
public:
    explicit TDataStreamAccess(TDataStream* AStream) : FStream(AStream) { }
    QString GetDataStream() override { return FStream->DataStream(); }
    QString GetDataStreamSymbol() override { return FStream->DataStreamSymbol(); }

private:
    // Counted, so a view handed out earlier stays usable after the entry has dropped the stream
    // from its list.
    IntfPtr<TDataStream> FStream;
};

class TFormSectionAccess final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormSectionAccess>
{
public:
    explicit TFormSectionAccess(TFormSection_ver1_0* ASection) : FSection(ASection) { }
    QString Get_Name() override { return FSection->GetName(); }
    int32_t Get_SubsectionsCount() override { return FSection->SubSectionCount(); }
    IntfPtr<interfaces::IFormSectionAccess> Get_Subsections(int32_t Index) override
    {
        TFormSection_ver1_0* child = FSection->GetSubSectionObject(Index);
        return child ? core::NewIntf<interfaces::IFormSectionAccess, TFormSectionAccess>(child) : nullptr;
    }

private:
    IntfPtr<TFormSection_ver1_0> FSection;
};

class TFormCatalogueAccess final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormCatalogueAccess>
{
public:
    explicit TFormCatalogueAccess(interfaces::IMainVovuVOZOvi_ver1_0* AManager) : FManager(AManager) { }
    int32_t Get_FormsCount() override { return FManager->FormCount(); }
    IntfPtr<interfaces::IFormEntryAccess> Get_Forms(int32_t Index) override
    {
        const auto entry = FManager->Get_Forms(Index);
        // Get_Forms answers null for an index outside the list, and the cast gives null for an
        // entry of another class; both end as a null view.
        return FormEntryAccess(dynamic_cast<TFormParam_ver1_0*>(entry.Get()));
    }

private:
    IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> FManager;
};

} // namespace

// The view of one entry; the entry remembers it (no reference) while it lives.
class TFormEntryAccess final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormEntryAccess>
{
public:
    // The view counts a reference to the entry, but the entry keeps a bare pointer back: counting
    // both ways would keep the pair alive for good.
    explicit TFormEntryAccess(TFormParam_ver1_0* AEntry) : FEntry(AEntry) { FEntry->FAccess = this; }
    // This body runs before the FEntry member lets go, so the entry still exists when its pointer
    // is cleared.
    ~TFormEntryAccess() override { FEntry->FAccess = nullptr; }

    QString Get_Symbol() override { return FEntry->FSymbol; }
    int32_t DataStreamDefaultCount() override { return FEntry->DataStreamDefaultCount(); }
    IntfPtr<interfaces::IDataStreamAccess> Get_DataStream(int32_t Index) override
    {
        TDataStream* stream = FEntry->DataStreamObject(Index);
        return stream ? core::NewIntf<interfaces::IDataStreamAccess, TDataStreamAccess>(stream) : nullptr;
    }
    bool Get_Current() override { return FEntry->FCurrent; }
    platform::TDateTime Get_EndDate() override { return FEntry->FDateEnd; }
    bool Get_OffLine() override { return FEntry->FOffLine; }
    int32_t Get_SectionsCount() override { return FEntry->SectionCount(); }
    IntfPtr<interfaces::IFormSectionAccess> Get_Sections(int32_t Index) override
    {
        // The root itself is not shown: Index counts its children, the same ones SectionCount
        // counts.
        TFormSection_ver1_0* root = FEntry->SectionsRoot();
        TFormSection_ver1_0* section = root ? root->GetSubSectionObject(Index) : nullptr;
        return section ? core::NewIntf<interfaces::IFormSectionAccess, TFormSectionAccess>(section) : nullptr;
    }
    bool Get_TestVersion() override { return FEntry->FTestVersion; }

    static IntfPtr<interfaces::IFormEntryAccess> Of(TFormParam_ver1_0* Entry)
    {
        // Views must be made through here. A second view of the same entry would overwrite FAccess
        // and, at its own end, clear it while the first still lived.
        if (Entry->FAccess)
            return IntfPtr<interfaces::IFormEntryAccess>(Entry->FAccess);
        return core::NewIntf<interfaces::IFormEntryAccess, TFormEntryAccess>(Entry);
    }

private:
    IntfPtr<TFormParam_ver1_0> FEntry;
};

platform::IntfPtr<interfaces::IFormCatalogueAccess> FormCatalogueAccess(interfaces::IMainVovuVOZOvi_ver1_0* Manager)
{
    if (!Manager)
        return {};
    return core::NewIntf<interfaces::IFormCatalogueAccess, TFormCatalogueAccess>(Manager);
}

platform::IntfPtr<interfaces::IFormEntryAccess> FormEntryAccess(TFormParam_ver1_0* Entry)
{
    return Entry ? TFormEntryAccess::Of(Entry) : nullptr;
}

platform::IntfPtr<interfaces::IFormCatalogueAccess> ApplicationFormCatalogue()
{
    // The local keeps the manager alive until the view has taken its own reference.
    const auto setup = GetFormManagerModule();
    return FormCatalogueAccess(dynamic_cast<interfaces::IMainVovuVOZOvi_ver1_0*>(setup.Get()));
}

} // namespace store
