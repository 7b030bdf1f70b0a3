/*
 * Copies a page's drawing calls into block memory, keeps converted page texts with their field
 * definitions, and lets callers with the same key share one object. SharedProjectArrList and
 * SharedPageCache look in a register first, and create and enter an object only on a miss. The
 * registers hold plain pointers without a reference, so each destructor removes its own entry.
 * That key is rebuilt from the object's current values, so symbol, version and mode must stay
 * unchanged once it is entered.
 */
#include "modules/records/projectarr.h"

#include "modules/tecla3dll.h"

#include <algorithm>
#include <cstring>

namespace modules {

namespace {

using namespace interfaces;

// Page memory comes in blocks of this size (or one block of a larger request).
constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kAlign = alignof(std::max_align_t);

// Takes the entry with that object out of a register, when both exist.
void Unregister(platform::TStringList* Register, const QString& Key, platform::TObject* Object)
{
    // The register is null before its first use and after FreeModuleRegisters, and objects may be
    // destroyed later than that.
    if (!Register)
        return;
    int index = -1;
    if (!Register->Find(Key, index))
        return;
    // The key alone does not decide: an entry of another object under the same key must stay.
    for (int i = index; i < Register->Count() && platform::AnsiSameText(Register->Strings(i), Key); ++i)
        if (Register->Objects(i) == Object) {
            Register->Delete(i);
            return;
        }
}

} // namespace

size_t InfoHdrSize(TProjectArrTypeId Kind)
{
    switch (Kind) {
    case pat_Kreski:
    case pat_Rectangle:
        return sizeof(TRInfoHdrKreski);
    case pat_Obszary:
        return sizeof(TRInfoHdrObszary);
    case pat_Ramki:
        return sizeof(TRInfoHdrRamki);
    case pat_Teksty:
    case pat_OpisyPol:
        return sizeof(TRInfoHdrTeksty);
    case pat_Pola:
        return sizeof(TRInfoHdrPola);
    case pat_TypyPol:
        return sizeof(TRInfoHdrTypyPol);
    case pat_Rysunki:
        return sizeof(TRInfoHdrRysunki);
    }
    return sizeof(TRInfoHdrPola); // the largest block
}

// --- TProjectArr -------------------------------------------------------------------------

TProjectArr::TProjectArr() = default;
TProjectArr::~TProjectArr() = default;

void* TProjectArr::Allocate(size_t Size)
{
    // Rounding every size keeps cursor_ aligned for the next request; with an alignment of 16, 13
    // bytes take 16.
    Size = (Size + kAlign - 1) & ~(kAlign - 1);
    if (Size > left_) {
        // Every byte handed out is written by the caller: no block is zero-filled.
        if (Size > kBlockSize) {
            // cursor_ and left_ stay as they are, so the current standard block goes on being
            // filled afterwards.
            large_.push_back(std::make_unique_for_overwrite<std::byte[]>(Size));
            return large_.back().get();
        }
        // After Clear used_ is 0 while blocks_ is still full, so old blocks are used again before
        // a new one is made. The unused tail of the block before is given up.
        if (used_ == blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
        cursor_ = blocks_[used_++].get();
        left_ = kBlockSize;
    }
    void* p = cursor_;
    cursor_ += Size;
    left_ -= Size;
    return p;
}

TRProjectArr* TProjectArr::Add(TProjectArrTypeId Kind)
{
    const size_t hdrSize = InfoHdrSize(Kind);
    // Room first, so that the push below cannot throw; doubling keeps adds linear.
    if (items_.size() == items_.capacity())
        items_.reserve(std::max<size_t>(64, items_.capacity() * 2));
    auto* entry = new (Allocate(sizeof(TRProjectArr))) TRProjectArr{};
    entry->IdType = Kind;
    // The memset is needed because a block reused after Clear still holds bytes of the previous
    // recording.
    entry->InfoHdr = std::memset(Allocate(hdrSize), 0, hdrSize);
    items_.push_back(entry);
    return entry;
}

// The copy is bytewise: a pointer inside a record still points where the module's did until the
// caller replaces it.
void* TProjectArr::CopyRecords(const void* Tab, int32_t Count, size_t RecordSize)
{
    if (!Tab || Count <= 0)
        return nullptr;
    // Widened before multiplying, so the product is not computed in 32 bits.
    const size_t bytes = size_t(Count) * RecordSize;
    return std::memcpy(Allocate(bytes), Tab, bytes);
}

const char16_t* TProjectArr::CopyText(const char16_t* Text)
{
    if (!Text)
        return nullptr;
    return CopyText(QStringView(Text));
}

// The length comes from the view, which needs no terminator; an empty view gives a lone zero, not
// null.
const char16_t* TProjectArr::CopyText(QStringView Text)
{
    const size_t n = size_t(Text.size());
    auto* copy = static_cast<char16_t*>(Allocate((n + 1) * sizeof(char16_t)));
    if (n)
        std::memcpy(copy, Text.utf16(), n * sizeof(char16_t));
    copy[n] = 0;
    return copy;
}

const char* TProjectArr::CopyText(const char* Text)
{
    if (!Text)
        return nullptr;
    const size_t n = std::strlen(Text);
    return static_cast<const char*>(std::memcpy(Allocate(n + 1), Text, n + 1));
}

// No destructors run for the entries. With left_ at 0 the next Allocate starts again at
// blocks_[0].
void TProjectArr::Clear()
{
    items_.clear();
    large_.clear();
    used_ = 0;
    cursor_ = nullptr;
    left_ = 0;
}

// --- TProjectArrList ---------------------------------------------------------------------

TProjectArrList::~TProjectArrList()
{
    Unregister(ProjectArrListRegister(), RegisterKey(), this);
    Clear();
}

void TProjectArrList::Clear()
{
    FLista.clear();
}

TProjectArr* TProjectArrList::GetProjectArr(int32_t Index)
{
    // Index 2 on an empty list adds three pages. Index must not be negative. Pages are held by
    // pointer, so their addresses survive this growth.
    while (int32_t(FLista.size()) <= Index)
        FLista.push_back(std::make_unique<TProjectArr>());
    return FLista[size_t(Index)].get();
}

QString TProjectArrList::RegisterKey() const
{
    return FFormulSymbol + u'_' + QString::number(FFormulVersion);
}

// --- TXMLMem -----------------------------------------------------------------------------

TXMLMem::~TXMLMem()
{
    Unregister(PageCacheRegister(), RegisterKey(), this);
}

QString TXMLMem::GetPage(int32_t Index)
{
    if (Index < 0 || Index >= PagesCount())
        return {};
    return FPages[size_t(Index)];
}

void TXMLMem::AddPage(const QString& XML, std::shared_ptr<TCachedPageFields> Fields)
{
    // The maximum only rises: pages ending at 40 and then 25 leave 40.
    if (Fields)
        FLastID = std::max(FLastID, Fields->LastID);
    FPages.push_back(XML);
    // Pushed even when null, so that both vectors keep the same index for a page.
    FPageFields.push_back(std::move(Fields));
}

std::shared_ptr<TCachedPageFields> TXMLMem::GetPageFields(int32_t Index)
{
    if (Index < 0 || Index >= int32_t(FPageFields.size()))
        return nullptr;
    return FPageFields[size_t(Index)];
}

QString TXMLMem::RegisterKey() const
{
    return QString::number(int(FMode)) + u'_' + FFormulSymbol + u'_' + QString::number(FFormulVersion);
}

// --- Shared objects ----------------------------------------------------------------------

platform::IntfPtr<IProjectArrList> SharedProjectArrList(const QString& Symbol, int32_t Version)
{
    platform::TStringList* reg = ProjectArrListRegister(true);
    // Must match RegisterKey character for character, or the destructor would not find the entry.
    const QString key = Symbol + u'_' + QString::number(Version);
    int index = -1;
    if (reg->Find(key, index))
        return platform::IntfPtr<IProjectArrList>(static_cast<TProjectArrList*>(reg->Objects(index)));
    auto list = core::NewIntf<IProjectArrList, TProjectArrList>();
    list->SetFormulSymbol(Symbol);
    list->SetFormulVersion(Version);
    // Entered through the class pointer, because the look-up above casts the stored TObject back
    // to TProjectArrList.
    reg->AddObject(key, static_cast<TProjectArrList*>(list.Get()));
    return list;
}

platform::IntfPtr<IXMLMem> SharedPageCache(TMode Mode, const QString& Symbol, int32_t Version)
{
    platform::TStringList* reg = PageCacheRegister(true);
    const QString key = QString::number(int(Mode)) + u'_' + Symbol + u'_' + QString::number(Version);
    int index = -1;
    if (reg->Find(key, index))
        return platform::IntfPtr<IXMLMem>(static_cast<TXMLMem*>(reg->Objects(index)));
    auto cache = core::NewIntf<IXMLMem, TXMLMem>();
    // All three parts of the key are set before the object is entered.
    cache->SetMode(Mode);
    cache->SetFormulSymbol(Symbol);
    cache->SetFormulVersion(Version);
    reg->AddObject(key, static_cast<TXMLMem*>(cache.Get()));
    return cache;
}

} // namespace modules
