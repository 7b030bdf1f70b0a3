#pragma once

// The recorded drawing calls of a module's pages, the converted page texts, and the
// two process-wide registers through which adapters of one module version share them.

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"
#include "interfaces/formmoduleadapter.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/object.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace modules {

using interfaces::TMode;
using interfaces::TProjectArrTypeId;
using interfaces::TRProjectArr;

// The size of the header block of a kind (TRInfoHdr... of interfaces/formmoduleadapter.h).
size_t InfoHdrSize(TProjectArrTypeId Kind);

// The recorded calls of one page, in call order. The list owns every entry, its header
// block and the copies of the records and texts the header points at, all in memory of
// its own; nothing points into a module. A page is recorded again and again, so Clear
// keeps the standard blocks for the next recording (only what outgrew one goes).
class TProjectArr
{
public:
    TProjectArr();
    ~TProjectArr();
    TProjectArr(const TProjectArr&) = delete;
    TProjectArr& operator=(const TProjectArr&) = delete;

    int32_t Count() const { return int32_t(items_.size()); }
    TRProjectArr* Items(int32_t Index) const { return items_[size_t(Index)]; }

    // Appends an entry of that kind with a zero-filled header block.
    TRProjectArr* Add(TProjectArrTypeId Kind);
    // Copies of Count records; null for no records.
    void* CopyRecords(const void* Tab, int32_t Count, size_t RecordSize);
    // Zero-terminated copies of a module's text; null stays null.
    const char16_t* CopyText(const char16_t* Text);
    const char* CopyText(const char* Text);
    const char16_t* CopyText(QStringView Text);
    // Drops every entry; the copies made so far are no longer valid.
    void Clear();

private:
    void* Allocate(size_t Size);

    std::vector<TRProjectArr*> items_;
    // Standard blocks, kept across Clear; blocks_[0 .. used_) hold this recording.
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t used_ = 0;
    // Requests larger than a standard block, each in memory of its own until Clear.
    std::vector<std::unique_ptr<std::byte[]>> large_;
    std::byte* cursor_ = nullptr;
    size_t left_ = 0;
};

// The page lists of one module version, index = page number - 1. Entered in
// ProjectArrListRegister by whoever creates it; takes its own key out when destroyed.
class IProjectArrList : public platform::IInterface
{
    FZ_INTERFACE(IProjectArrList, platform::IInterface)
public:
    // Frees every page list; no page is left.
    virtual void Clear() = 0;
    virtual QString GetFormulSymbol() = 0;
    virtual int32_t GetFormulVersion() = 0;
    // The list of the page of that 0-based index; pages up to it are added empty when
    // missing. Owned by this object.
    virtual TProjectArr* GetProjectArr(int32_t Index) = 0;
    virtual void SetFormulSymbol(const QString& Value) = 0;
    virtual void SetFormulVersion(int32_t Value) = 0;
    // Number of pages held.
    virtual int32_t PageCount() = 0;
};

class TProjectArrList : public platform::Implements<core::TTarn2LibInterfacedObject, IProjectArrList>
{
public:
    ~TProjectArrList() override;

    void Clear() override;
    QString GetFormulSymbol() override { return FFormulSymbol; }
    int32_t GetFormulVersion() override { return FFormulVersion; }
    TProjectArr* GetProjectArr(int32_t Index) override;
    void SetFormulSymbol(const QString& Value) override { FFormulSymbol = Value; }
    void SetFormulVersion(int32_t Value) override { FFormulVersion = Value; }
    int32_t PageCount() override { return int32_t(FLista.size()); }

    // "<symbol>_<version>", the key in ProjectArrListRegister.
    QString RegisterKey() const;

private:
    QString FFormulSymbol;
    int32_t FFormulVersion = 0;
    std::vector<std::unique_ptr<TProjectArr>> FLista;
};

// What the conversion of a page left in its adapter besides the page's text: the
// data-field definitions it made, in creation order, with their look-up keys, and the
// last element ID it used. Kept with the cached text, so that an adapter that takes the
// page from the cache gets the same definitions (shared, never changed) and gives no
// element ID twice.
struct TCachedPageFields
{
    TCachedPageFields() = default;
    TCachedPageFields(const TCachedPageFields&) = delete;
    TCachedPageFields& operator=(const TCachedPageFields&) = delete;

    std::vector<std::unique_ptr<platform::TObject>> Fields;
    std::vector<std::pair<QString, platform::TObject*>> SortedKeys;
    int32_t LastID = 0;
};

// The converted page texts of one module version in one dialect, in the order added.
class IXMLMem : public platform::IInterface
{
    FZ_INTERFACE(IXMLMem, platform::IInterface)
public:
    virtual void AddPage(const QString& XML) = 0;
    // The same with what the page's conversion left besides its text.
    virtual void AddPage(const QString& XML, std::shared_ptr<TCachedPageFields> Fields) = 0;
    // What page Index's conversion left; null when nothing was kept with it.
    virtual std::shared_ptr<TCachedPageFields> GetPageFields(int32_t Index) = 0;
    // The highest element ID any cached page used (0 for none).
    virtual int32_t LastID() = 0;
    virtual QString GetFormulSymbol() = 0;
    virtual int32_t GetFormulVersion() = 0;
    virtual TMode GetMode() = 0;
    // Empty for an index outside 0 .. PagesCount - 1.
    virtual QString GetPage(int32_t Index) = 0;
    virtual int32_t PagesCount() = 0;
    virtual void SetFormulSymbol(const QString& Value) = 0;
    virtual void SetFormulVersion(int32_t Value) = 0;
    virtual void SetMode(TMode Value) = 0;
};

class TXMLMem : public platform::Implements<core::TTarn2LibInterfacedObject, IXMLMem>
{
public:
    ~TXMLMem() override;

    void AddPage(const QString& XML) override { AddPage(XML, nullptr); }
    void AddPage(const QString& XML, std::shared_ptr<TCachedPageFields> Fields) override;
    std::shared_ptr<TCachedPageFields> GetPageFields(int32_t Index) override;
    int32_t LastID() override { return FLastID; }
    QString GetFormulSymbol() override { return FFormulSymbol; }
    int32_t GetFormulVersion() override { return FFormulVersion; }
    TMode GetMode() override { return FMode; }
    QString GetPage(int32_t Index) override;
    int32_t PagesCount() override { return int32_t(FPages.size()); }
    void SetFormulSymbol(const QString& Value) override { FFormulSymbol = Value; }
    void SetFormulVersion(int32_t Value) override { FFormulVersion = Value; }
    void SetMode(TMode Value) override { FMode = Value; }

    // "<mode number>_<symbol>_<version>", the key in PageCacheRegister.
    QString RegisterKey() const;

private:
    QString FFormulSymbol;
    int32_t FFormulVersion = 0;
    TMode FMode = interfaces::f3m_VKD2;
    std::vector<QString> FPages;
    std::vector<std::shared_ptr<TCachedPageFields>> FPageFields; // by page, as FPages
    int32_t FLastID = 0;
};

// The page lists of that module version: the live one of ProjectArrListRegister, else a
// new one entered there. The register holds no reference; the caller's keeps it alive.
platform::IntfPtr<IProjectArrList> SharedProjectArrList(const QString& Symbol, int32_t Version);
// The same for the page texts of a dialect in PageCacheRegister.
platform::IntfPtr<IXMLMem> SharedPageCache(TMode Mode, const QString& Symbol, int32_t Version);

} // namespace modules
