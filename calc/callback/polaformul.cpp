/*
 * Implements the call-back object through which a form's calculation module reads and writes the
 * document's fields, reports errors and keeps its own objects. Module calls mostly enter through
 * noexcept slots whose bodies run inside Guarded, find a field through the indexes over FListaPol,
 * and then read it or write it. Results go to obliczanePole: a normal run stores them, a test run
 * (FCzyTest) compares them with what the field holds and records mismatches. DocumentDestroyed
 * clears the document pointer while this object may live on, so slots test FTecla3Fields before
 * using it.
 */
#include "calc/callback/polaformul.h"

#include "calc/callback/amounttexts.h"
#include "calc/callback/peselcheck.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/tecla3field_.h"
#include "calc/fields/tecla3fieldalias.h"
#include "calc/fields/textfield.h"
#include "calc/text/amountwords.h"
#include "calc/text/numbertext.h"
#include "calc/text/textchecks.h"
#include "core/base/diagnostics.h"
#include "abi/newcalc.h"
#include "interfaces/enginedocument.h"
#include "interfaces/registrylookup.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/services.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <typeinfo>

namespace calc {

using interfaces::TWideStr;

namespace {

using platform::FromWide;

// The answer is a newly allocated string that the receiver has to free; Short, for one, does so
// after converting it.
TWideStr ToWide(const QString& text) noexcept
{
    return FzWideStrAlloc(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// The list of a module's open array (pointer and highest index).
std::vector<uint16_t> ReadArray(const uint16_t* items, int32_t high)
{
    // The second value is the highest index, not the count: high 2 means three items, and -1 is
    // the empty array.
    if (!items || high < 0)
        return {};
    return std::vector<uint16_t>(items, items + high + 1);
}

bool InSet(const interfaces::tTakNie& set, int value)
{
    // One bit for each element: 13 is bit 5 of byte 1. A value outside 0 to 255 is simply not in
    // the set, so callers may pass a negative difference.
    return value >= 0 && value <= 255 && ((set.Bits[value / 8] >> (value % 8)) & 1u);
}

// Unlike InSet this does not test the range; the caller must make sure that value lies between 0
// and 255, or the write goes outside Bits.
void Include(interfaces::tTakNie& set, int value)
{
    set.Bits[value / 8] = uint8_t(set.Bits[value / 8] | (1u << (value % 8)));
}

// The message clients of the whole process: the objects' identities and the clients.
struct TRMsgObjects
{
    // Used only for comparing, never for calls; the reference that keeps the client alive is in
    // obj.
    void* objid = nullptr;
    platform::IntfPtr<interfaces::IMsgClient> obj;
};

std::vector<TRMsgObjects>& MsgClients()
{
    // Built on first use and shared by the call-back objects of all documents, so an entry has to
    // be removed by the object that added it.
    static std::vector<TRMsgObjects> list;
    return list;
}

// Deletes the first message-client entry of that identity; true when there was one.
bool RemoveMsgClient(void* objid, bool tellGone)
{
    auto& list = MsgClients();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->objid == objid) {
            // The client is taken out of the list before it is told: its Message call may come
            // back here and change the list, and the iterator is not used after the erase.
            platform::IntfPtr<interfaces::IMsgClient> client = std::move(it->obj);
            list.erase(it);
            if (tellGone && client)
                client->Message(nullptr);
            return true;
        }
    return false;
}

bool IsMsgClient(void* objid)
{
    for (const auto& e : MsgClients())
        if (e.objid == objid)
            return true;
    return false;
}

// Two interface pointers to one object can differ in address, so objects are compared by the
// pointer they answer for the base interface. The reference from the query is given back at once:
// the result is a key for comparing and does not keep the object alive.
void* Identity(platform::IInterface* obj)
{
    if (!obj)
        return nullptr;
    platform::IInterface* unk = nullptr;
    if (obj->QueryInterface(platform::IInterface::IID, reinterpret_cast<void**>(&unk)) == 0 && unk) {
        unk->_Release();
        return unk;
    }
    // An object that does not answer the base interface is known by the pointer it was given with.
    return obj;
}

template <class I>
platform::IntfPtr<I> Query(platform::IInterface* obj)
{
    I* result = nullptr;
    if (obj && obj->QueryInterface(I::IID, reinterpret_cast<void**>(&result)) == 0 && result) {
        platform::IntfPtr<I> held(result);
        // The query already counted one reference and held counts its own; the first one is given
        // back so that exactly one remains with the caller.
        result->_Release();
        return held;
    }
    return nullptr;
}

// The marks of a switch text from its second position to Length: "o" for "0" or
// nothing, "x" for anything else.
QString SwitchPattern(const QString& text, qsizetype length)
{
    // For "010" and length 4 the result is "xoo": position 1 holds "1", position 2 holds "0", and
    // position 3 lies past the end of the text. Both texts of a message are written to the longer
    // length so that their marks line up.
    QString pattern;
    for (qsizetype i = 1; i < length; ++i)
        pattern += i >= text.size() || text[i] == u'0' ? u'o' : u'x';
    return pattern;
}

bool IsAliasField(TTecla3Field& f)
{
    // Alias fields are kept out of the user-symbol index and out of the duplicate marks, since
    // they stand for another field.
    return dynamic_cast<TTecla3FieldAlias*>(&f) != nullptr;
}

// The largest signed 64-bit integer divided by 10000, the bound answered for a field that has no
// amount limits of its own.
constexpr long double kKwotaMax = 922337203685477.5807L;

// A limit as the fields keep it: to ten-thousandths, halves to even.
long double LimitOf(long double Value)
{
    // In the default rounding mode a half goes to the even neighbour: 0.03125 becomes 312.5
    // ten-thousandths, then 312, and the limit is 0.0312.
    return std::nearbyint(Value * 10000.0L) / 10000.0L;
}

} // namespace

TPolaFormul_implement::TPolaFormul_implement(TTecla3Fields* Document, interfaces::IRObjectPolaFormul* Settings)
    : FTecla3Fields(Document), FRObject(Settings)
{ }

TPolaFormul_implement::~TPolaFormul_implement()
{
    // Set first, because the steps below look at it: with it set, RemoveObject does nothing and no
    // given-away reference is taken back, as this object must not be counted up again while it is
    // being destroyed.
    FDestroying = true;
    // Goes before the general clearing so that the new-calculation set is released while the field
    // list and the settings object still exist.
    UsunZestawNewCalc();
    FTax.reset();
    FKolejki = {};
    WyczyscListyPol();
    FRObject = nullptr;
    // Message clients still registered by this object are told here that it is gone.
    ClearObjects();
    // Last: the outside libraries this object used are given back.
    FExtProcs.reset();
}

// Runs one slot's body; a failure never reaches the module: it is recorded as a
// system error of the high level (the log without a document) and the slot answers
// the fallback.
template <class R, class F>
R TPolaFormul_implement::Guarded(const char* slot, R fallback, F&& body) noexcept
{
    // The slots are noexcept, so an exception that got past this point would end the process. The
    // body must return something convertible to R, which is why slots without a result return 0
    // from their lambdas.
    try {
        return body();
    } catch (...) {
        SlotFailed(slot);
    }
    return fallback;
}

// What Guarded does when a slot fails, out of the slots' own code.
void TPolaFormul_implement::SlotFailed(const char* slot) noexcept
{
    QString message;
    try {
        // Rethrows the exception being handled to learn its type. This works only while a handler
        // is active, so the method may be called only from inside a catch block, as Guarded does.
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown exception");
    }
    message = QString::fromLatin1(slot) + QStringLiteral(": ") + message;
    try {
        // Logging and recording can themselves throw; such a second failure is dropped, because
        // there is no place left to report it and the method is noexcept.
        core::LogFailure(core::lcCore(), message);
        if (FTecla3Fields) {
            // The entry has field number 0, so PrzekazBledyDoPol leaves it in this list and does
            // not move it to a field.
            FListaBledow.push_back({0, rb_BladSysHigh, message});
            FBylBlad = true;
        }
    } catch (...) { }
}

void TPolaFormul_implement::SetTecla3DLL(interfaces::ITecla3DLL* Value)
{
    // Setting the same module again keeps the procedure pointers already fetched.
    if (FTecla3DLL.Get() == Value)
        return;
    // The procedures point into the old module's library.
    ProcDajParamF = ProcObliczenia = ProcFormatowanie = ProcInfo = nullptr;
    // The four pointers are fetched again from the new module when their getters are next called.
    FTecla3DLL = Value;
}

// --- Commands and queues -------------------------------------------------------------

namespace {

// A queue line read as a field number; 0 when it is not one.
uint16_t QueueNumber(const QString& line)
{
    // Surrounding blanks are allowed. "12" gives 12, while "abc", "-1" and "70000" give 0 and
    // still take a place in the queue.
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 65535 ? uint16_t(value) : 0;
}

std::vector<uint16_t> QueueOfText(const QString& text)
{
    QString t = text;
    // Both line endings are accepted. "3\r\n1\r\n" splits into "3", "1" and an empty last piece;
    // that piece only marks the end of the text and is removed, leaving the queue 3, 1. An empty
    // line in the middle stays and counts as 0.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<uint16_t> queue;
    queue.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        queue.push_back(QueueNumber(line));
    return queue;
}

QString FiveDigits(int value)
{
    // Padding makes the order of texts the same as the order of numbers: 9 becomes "00009" and
    // sorts before "00012".
    return QStringLiteral("%1").arg(value, 5, 10, QChar(u'0'));
}

} // namespace

// Takes a freshly made command and queues it. The command is held from the first line, so one that
// is not queued is released on return.
void TPolaFormul_implement::Post(document::TRozkaz* Command)
{
    platform::IntfPtr<document::IRozkaz> command(Command);
    // Commands raised while the queue is being carried out, or while the module blocks them, are
    // dropped and not kept for later.
    if (trwaWykonywanieRozkazow || (FTecla3DLL && FTecla3DLL->TrwaBlokadaRozkazow()))
        return;
    FKolejki.FListaRozkazow.push_back(command);
}

void TPolaFormul_implement::ObliczajPola(uint16_t nrOdPola, uint16_t nrDoPola) noexcept
{
    // Post returns nothing, so the comma gives the lambda the 0 that Guarded needs as a result.
    Guarded("ObliczajPola", 0, [&] { return Post(core::New<document::TRozkaz_ObliczajPola>(nrOdPola, nrDoPola)), 0; });
}

void TPolaFormul_implement::ZmianaKolObliczen() noexcept
{
    Guarded("ZmianaKolObliczen", 0, [&] { return Post(core::New<document::TRozkaz_WezKolObliczen>()), 0; });
}

void TPolaFormul_implement::ZmianaKolPoruszania() noexcept
{
    Guarded("ZmianaKolPoruszania", 0, [&] { return Post(core::New<document::TRozkaz_WezKolPoruszania>()), 0; });
}

void TPolaFormul_implement::ZmianaPodpol() noexcept
{
    Guarded("ZmianaPodpol", 0, [&] { return Post(core::New<document::TRozkaz_WezPodpola>()), 0; });
}

// Fills the queue once; a queue that already has entries is left alone. The module's own order
// comes first, and the fields' numbers in ascending order serve when there is no module or its
// text gives no lines.
void TPolaFormul_implement::WypelnijKolejkeObliczen()
{
    auto& queue = FKolejki.FKolejkaObliczen;
    if (queue.empty() && FTecla3DLL) {
        queue = QueueOfText(FTecla3DLL->GetFieldCalcQueue(this));
        // Set whenever the module was asked, even if its answer turns out empty and the numeric
        // order is used below.
        FKolejki.FIgnorujKoniecObliczen = true;
    }
    if (queue.empty()) {
        // Five-digit texts sorted are the numbers ascending.
        queue.reserve(FListaPol.size());
        for (const auto& f : FListaPol)
            queue.push_back(f->GetnrPola());
        std::sort(queue.begin(), queue.end());
    }
}

int32_t TPolaFormul_implement::KolejkaObliczenCount()
{
    WypelnijKolejkeObliczen();
    return int32_t(FKolejki.FKolejkaObliczen.size());
}

// Gives the order in which the fields are visited. Entries from the module have only their key
// text and a null field; entries built from the field list have both, so a caller must test the
// field before using it.
std::vector<TPolaFormul_implement::TPozycjaPoruszania> TPolaFormul_implement::ListaPoruszania(bool AllFields)
{
    std::vector<TPozycjaPoruszania> list;
    if (!AllFields && FTecla3DLL) {
        QString text = FTecla3DLL->GetFieldTabsQueue(this);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = text.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString& line : lines)
            list.push_back({line, nullptr});
        // An empty answer of the module falls through to the order built from the fields.
        if (!list.empty())
            return list;
    }
    // The map's order is the visiting order. A sub-field's key extends its field's key, so "00012"
    // comes first, then "00012_00001", then "00013": sub-fields follow their own field and precede
    // the next one.
    std::map<QString, TTecla3Field*> sorted;
    for (const auto& entry : FListaPol) {
        TTecla3Field* f = entry.Get();
        // Hidden and read-only fields are left out, and so is a field that belongs to a main
        // field.
        if (f->GetHide() || f->GetNoEdit() || f->GetPoleGlowne())
            continue;
        const QString key = FiveDigits(f->GetnrPola());
        // When two fields have the same number, the first one in the list keeps the place.
        sorted.emplace(key, f);
        if (TSubFieldList* subs = f->GetSubFieldList())
            for (int32_t i = 0; i < subs->Count(); ++i)
                sorted.emplace(key + u'_' + FiveDigits(i + 1), subs->Items(i));
    }
    list.reserve(sorted.size());
    for (const auto& [key, field] : sorted)
        list.push_back({key, field});
    return list;
}

void TPolaFormul_implement::WypelnijKolejkePoruszania()
{
    auto& queue = FKolejki.FKolejkaPoruszania;
    if (!queue.empty())
        return;
    // Only plain numbers survive the conversion; a sub-field key such as "00012_00001" is not a
    // number and enters the queue as 0.
    for (const TPozycjaPoruszania& entry : ListaPoruszania(false))
        queue.push_back(QueueNumber(entry.key));
}

int32_t TPolaFormul_implement::KolejkaPoruszaniaCount()
{
    WypelnijKolejkePoruszania();
    return int32_t(FKolejki.FKolejkaPoruszania.size());
}

// --- The module's procedures ----------------------------------------------------------

void* TPolaFormul_implement::GetProcDajParamF() noexcept
{
    // The pointer is fetched from the module at the first request and kept until SetTecla3DLL
    // changes the module. The three getters below work the same way.
    return Guarded("ProcDajParamF", static_cast<void*>(nullptr), [&] {
        if (!ProcDajParamF && FTecla3DLL)
            ProcDajParamF = reinterpret_cast<void*>(FTecla3DLL->GetProcDajParam());
        return ProcDajParamF;
    });
}

void* TPolaFormul_implement::GetProcObliczenia() noexcept
{
    return Guarded("ProcObliczenia", static_cast<void*>(nullptr), [&] {
        if (!ProcObliczenia && FTecla3DLL)
            ProcObliczenia = FTecla3DLL->GetProcObliczenia();
        return ProcObliczenia;
    });
}

void* TPolaFormul_implement::GetProcFormatowanie() noexcept
{
    return Guarded("ProcFormatowanie", static_cast<void*>(nullptr), [&] {
        if (!ProcFormatowanie && FTecla3DLL)
            ProcFormatowanie = FTecla3DLL->GetProcFormatowanie();
        return ProcFormatowanie;
    });
}

void* TPolaFormul_implement::GetProcInfo() noexcept
{
    return Guarded("ProcInfo", static_cast<void*>(nullptr), [&] {
        if (!ProcInfo && FTecla3DLL)
            ProcInfo = FTecla3DLL->GetProcInfo();
        return ProcInfo;
    });
}

// Called when the document goes before this object does. With these pointers cleared, the readers
// that test FTecla3Fields answer as for a missing field, and the related-document calls find
// nothing.
void TPolaFormul_implement::DocumentDestroyed() noexcept
{
    FTecla3Fields = nullptr;
    FTecla3DLL = nullptr;
    obliczanePole = nullptr;
    FpoleNadawca = nullptr;
    FAppEvents = nullptr;
    try {
        // Releasing the fields may throw, and the method is noexcept.
        WyczyscListyPol();
    } catch (...) { }
}

// --- The field list ----------------------------------------------------------------

void TPolaFormul_implement::IndexEntry(int32_t Index)
{
    TTecla3Field* f = FListaPol[size_t(Index)].Get();
    const QString symbol = f->Symbol().toUpper();
    FListaPol_sorted.emplace_hint(FListaPol_sorted.lower_bound(symbol), symbol, Index);
    bool ok = false;
    const uint32_t nr = symbol.toUInt(&ok);
    // Only the plain decimal spelling counts: "7" enters the number table, while "007", "+7" and
    // "7_1" are found through their symbol alone.
    if (ok && nr <= 65535 && QString::number(nr) == symbol) {
        if (FByNumber.size() <= nr)
            FByNumber.resize(size_t(nr) + 1, -1);
        // Position and class share one integer: position 7 is stored as 15 for a field that is
        // exactly a TKwotaField and as 14 for any other class, derived ones included. ExactAmount
        // takes the two apart again.
        FByNumber[nr] = Index * 2 + (typeid(*f) == typeid(TKwotaField) ? 1 : 0);
    }
    const QString user = f->UserSymbol().toUpper();
    if (!IsAliasField(*f) && !user.isEmpty())
        FListaPolUserSymbol_sorted.emplace_hint(FListaPolUserSymbol_sorted.lower_bound(user), user, Index);
}

void TPolaFormul_implement::RebuildIndexes()
{
    // The indexes hold positions in FListaPol, so after a removal each later position is wrong and
    // all of them are built anew.
    FListaPol_sorted.clear();
    FListaPolUserSymbol_sorted.clear();
    FByNumber.clear();
    for (int32_t i = 0; i < int32_t(FListaPol.size()); ++i)
        IndexEntry(i);
}

// Appends the field, holds it by a counted pointer and gives its position. The field must carry
// its final number and symbols before this call, because the indexes are filled from them here.
int32_t TPolaFormul_implement::DodajPole(TTecla3Field* Field)
{
    FListaPol.emplace_back(Field);
    ++FListVersion;
    const int32_t index = int32_t(FListaPol.size()) - 1;
    IndexEntry(index);
    const QString user = Field->UserSymbol();
    if (!IsAliasField(*Field) && !user.isEmpty()) {
        // The new field is already indexed, so a result of one means that the symbol is its own.
        // With more, the fields of the new field's class are marked as duplicates; a field of
        // another class sharing the symbol keeps its mark.
        const auto same = FieldsByUserSymbol(user);
        if (same.size() > 1)
            for (TTecla3Field* f : same)
                if (typeid(*f) == typeid(*Field))
                    f->SetIsDuplicateField(true);
    }
    // From here on the field works with the same settings object as this call-back object.
    Field->SetRObject(FRObject.Get());
    return index;
}

void TPolaFormul_implement::UsunPole(TTecla3Field* Field)
{
    // The list may hold the last reference, and the field is still used after it has been erased.
    platform::IntfPtr<TTecla3Field> keep(Field);
    for (auto i = FListaPol.size(); i-- > 0;)
        if (FListaPol[i].Get() == Field) {
            FListaPol.erase(FListaPol.begin() + std::ptrdiff_t(i));
            ++FListVersion;
            break;
        }
    RebuildIndexes();
    const QString user = Field->UserSymbol();
    if (!IsAliasField(*Field) && !user.isEmpty()) {
        std::vector<TTecla3Field*> same;
        for (TTecla3Field* f : FieldsByUserSymbol(user))
            if (typeid(*f) == typeid(*Field))
                same.push_back(f);
        // A mark needs at least two fields of that class. When one is left it is unmarked; with
        // three fields and one removed, the other two stay marked.
        if (same.size() < 2)
            for (TTecla3Field* f : same)
                f->SetIsDuplicateField(false);
    }
}

void TPolaFormul_implement::WyczyscListyPol()
{
    FListaPol_sorted.clear();
    FListaPolUserSymbol_sorted.clear();
    FByNumber.clear();
    // The list is emptied before its fields are released. The fields go when gone leaves the
    // scope, so anything their destruction calls back into sees an empty list and empty indexes.
    auto gone = std::move(FListaPol);
    FListaPol.clear();
    ++FListVersion;
}

TTecla3Field* TPolaFormul_implement::FieldZero()
{
    return FieldBySymbol(QStringLiteral("0"), false);
}

// Finds a field that is exactly a TKwotaField without a dynamic cast. Since derived classes such
// as the percent field are excluded, callers may call TKwotaField's own functions directly without
// missing an override.
inline TKwotaField* TPolaFormul_implement::ExactAmount(uint16_t nrPola)
{
    const int32_t e = FTecla3Fields ? NumberEntry(nrPola) : -1;
    // An odd entry is an exact amount field and its upper bits are the position: 15 gives position
    // 7. A gap of -1 is excluded first, as it is odd too.
    return e >= 0 && (e & 1) != 0 ? static_cast<TKwotaField*>(FListaPol[size_t(e >> 1)].Get()) : nullptr;
}

// Finds a field by number, or one of its sub-fields when podpole is not 0, and can make a
// placeholder when there is none.
TTecla3Field* TPolaFormul_implement::FieldByNrPola(uint16_t nrPola, uint16_t podpole, bool ACreatingNonExistField)
{
    if (!FTecla3Fields)
        return nullptr;
    if (podpole == 0) {
        if (TTecla3Field* f = Field(nrPola))
            return f;
    } else {
        // A sub-field is stored under a joined symbol: field 12, sub-field 3 is "12_3".
        const QString symbol = QString::number(nrPola) + u'_' + QString::number(podpole);
        auto it = FListaPol_sorted.find(symbol.toUpper());
        if (it != FListaPol_sorted.end())
            return FListaPol[size_t(it->second)].Get();
    }
    if (!ACreatingNonExistField)
        return nullptr;
    // The placeholder is a text field that the user can neither reach with Tab nor edit, marked as
    // made in code.
    auto* f = core::New<TTekstField>(FTecla3Fields);
    f->SetnrPola(nrPola);
    f->SetCreatedInCode(true);
    f->SetTabStop(false);
    f->SetNoEdit(true);
    // Making the placeholder does not count as a change of the document.
    f->SetModified(false);
    DodajPole(f);
    return f;
}

TTecla3Field* TPolaFormul_implement::FieldBySymbol(const QString& ASymbol, bool ACreatingNonExistField)
{
    if (!FTecla3Fields)
        return nullptr;
    // The lookup ignores case, because IndexEntry stores symbols in upper case.
    auto it = FListaPol_sorted.find(ASymbol.toUpper());
    if (it != FListaPol_sorted.end())
        return FListaPol[size_t(it->second)].Get();
    if (!ACreatingNonExistField)
        return nullptr;
    // Only a number a field can carry makes a field: a larger one would wrap onto
    // another field's number.
    bool ok = false;
    // A leading "#" means hexadecimal: "#1F" asks for field 31. Number 0 is refused below, so such
    // a field can be found but not made here.
    const qulonglong nr = ASymbol.startsWith(u'#') ? ASymbol.mid(1).toULongLong(&ok, 16) : ASymbol.toULongLong(&ok, 10);
    if (!ok || nr < 1 || nr > 65535)
        return nullptr;
    // Searches by number once more before making anything: "007" is not a stored symbol, yet it
    // leads to an existing field 7.
    return FieldByNrPola(uint16_t(nr), 0, true);
}

// Alias fields are not in this index and so are not in the result.
std::vector<TTecla3Field*> TPolaFormul_implement::FieldsByUserSymbol(const QString& AUserSymbol)
{
    std::vector<TTecla3Field*> result;
    auto range = FListaPolUserSymbol_sorted.equal_range(AUserSymbol.toUpper());
    for (auto it = range.first; it != range.second; ++it)
        result.push_back(FListaPol[size_t(it->second)].Get());
    return result;
}

// --- Reading values ----------------------------------------------------------------

long double TPolaFormul_implement::GetKwota(uint16_t nrPola) noexcept
{
    // Amounts are read very often in a calculation, so an exact amount field is read by a direct
    // call; other classes go through the virtual one. A missing field reads as 0.
    return Guarded("GetKwota", 0.0L, [&] {
        if (TKwotaField* amount = ExactAmount(nrPola))
            return amount->TKwotaField::GetAsKwota();
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        return f ? f->GetAsKwota() : 0.0L;
    });
}

long double TPolaFormul_implement::GetProcent(uint16_t nrPola) noexcept
{
    return Guarded("GetProcent", 0.0L, [&] {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        return f ? f->GetAsProcent() : 0.0L;
    });
}

int32_t TPolaFormul_implement::GetNumer(uint16_t nrPola) noexcept
{
    return Guarded("GetNumer", int32_t(0), [&] {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        return f ? int32_t(f->GetAsNumer()) : 0;
    });
}

double TPolaFormul_implement::GetData(uint16_t nrPola) noexcept
{
    return Guarded("GetData", 0.0, [&] {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        return f ? double(f->GetAsData()) : 0.0;
    });
}

uint16_t TPolaFormul_implement::GetData_Skladnik(uint16_t nrPola, int32_t czesc) noexcept
{
    return Guarded("GetData_Skladnik", uint16_t(0), [&]() -> uint16_t {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        // The value, not its text: a date field made in code has no format to write
        // its text with, and still holds its date.
        if (!f || f->GetEmptyValue() || f->IsNull())
            return 0;
        int year = 0, month = 0, day = 0;
        if (!platform::DecodeDate(f->GetAsData(), year, month, day))
            return 0;
        // The part wanted: 1 is the year, 2 the month, 3 the day; any other number gives 0, like a
        // missing date.
        switch (czesc) {
        case 1:
            return uint16_t(year);
        case 2:
            return uint16_t(month);
        case 3:
            return uint16_t(day);
        default:
            return 0;
        }
    });
}

bool TPolaFormul_implement::GetPuste(uint16_t nrPola) noexcept
{
    return Guarded("GetPuste", true, [&] {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        // A missing field counts as empty, and the fallback after a failure is the same answer.
        return !f || f->GetAsTekst().isEmpty();
    });
}

bool TPolaFormul_implement::JestPole(uint16_t nrPola) noexcept
{
    return Guarded("JestPole", false, [&] { return FTecla3Fields && Field(nrPola) != nullptr; });
}

// Chooses between the two texts of a field. The displayed text is the normal answer; the value
// text is given when the settings object asks for it through OrgValue.
QString TPolaFormul_implement::GetTekstQ(uint16_t nrPola)
{
    TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
    if (!f)
        return {};
    QString result;
    if (!FRObject || !FRObject->Get_OrgValue())
        result = f->GetTekstWyswietlany();
    else if (f->GetBylZapisWyniku() && CzyTrwaFormatowanieTekstowWyswietlanych)
        result = f->GetTekstWyswietlany();
    else
        result = f->GetAsTekst();
    // For such fields no-break spaces are turned into ordinary blanks, so the text the module gets
    // can be compared and searched with plain blanks.
    if (f->GetConvert32To160())
        result.replace(QChar(0x00A0), QChar(u' '));
    return result;
}

TWideStr TPolaFormul_implement::GetTekst(uint16_t nrPola) noexcept
{
    return Guarded("GetTekst", TWideStr(nullptr), [&] { return ToWide(GetTekstQ(nrPola)); });
}

char16_t* TPolaFormul_implement::GetTekstBuf(uint16_t nrPola, char16_t* buf, int32_t maxLen) noexcept
{
    return Guarded("GetTekstBuf", buf, [&]() -> char16_t* {
        if (!buf)
            return nullptr;
        // The buffer must have room for maxLen characters and a terminating zero. With maxLen 5,
        // "abcdefgh" gives "abcde" and the zero; a negative maxLen is taken as 0 and gives an
        // empty text.
        const QString text = GetTekstQ(nrPola).left(std::max(maxLen, 0));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), buf);
        buf[text.size()] = 0;
        return buf;
    });
}

TWideStr TPolaFormul_implement::NrPolaTx(uint16_t nrPola) noexcept
{
    return Guarded("NrPolaTx", TWideStr(nullptr), [&] {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        const QString user = f ? f->GetNrPolaUzytkownika() : QString();
        // The number the user sees on the form if there is one, otherwise the plain field number,
        // also for a field that does not exist.
        return ToWide(user.isEmpty() ? QString::number(nrPola) : user);
    });
}

long double TPolaFormul_implement::GetKwotaMax(uint16_t nrPola) noexcept
{
    return Guarded("GetKwotaMax", kKwotaMax, [&] {
        auto* f = dynamic_cast<TKwotaField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        // A percent field passes the cast to TKwotaField but does not answer here; its limits are
        // served by GetProcentMax and GetProcentMin.
        return f && !dynamic_cast<TProcentField*>(f) ? f->MaxUnits() : kKwotaMax;
    });
}

long double TPolaFormul_implement::GetKwotaMin(uint16_t nrPola) noexcept
{
    return Guarded("GetKwotaMin", -kKwotaMax, [&] {
        auto* f = dynamic_cast<TKwotaField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        return f && !dynamic_cast<TProcentField*>(f) ? f->MinUnits() : -kKwotaMax;
    });
}

void TPolaFormul_implement::SetKwotaMax(uint16_t nrPola, long double Value) noexcept
{
    Guarded("SetKwotaMax", 0, [&] {
        auto* f = dynamic_cast<TKwotaField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        // The limit is rounded to ten-thousandths before it is stored. For a missing field, a
        // percent field or another class the call does nothing.
        if (f && !dynamic_cast<TProcentField*>(f))
            f->SetMaxUnits(LimitOf(Value));
        return 0;
    });
}

void TPolaFormul_implement::SetKwotaMin(uint16_t nrPola, long double Value) noexcept
{
    Guarded("SetKwotaMin", 0, [&] {
        auto* f = dynamic_cast<TKwotaField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        if (f && !dynamic_cast<TProcentField*>(f))
            f->SetMinUnits(LimitOf(Value));
        return 0;
    });
}

long double TPolaFormul_implement::Suma(const uint16_t* pola, int32_t polaHigh) noexcept
{
    return Guarded("Suma", 0.0L, [&] {
        long double sum = 0;
        if (FTecla3Fields)
            for (uint16_t nr : ReadArray(pola, polaHigh))
                if (TTecla3Field* f = Field(nr))
                    sum += f->GetAsKwota();
        return sum;
    });
}

TWideStr TPolaFormul_implement::SumaTx(const uint16_t* pola, int32_t polaHigh) noexcept
{
    return Guarded("SumaTx", TWideStr(nullptr), [&] {
        QString text;
        if (FTecla3Fields)
            for (uint16_t nr : ReadArray(pola, polaHigh))
                if (TTecla3Field* f = Field(nr))
                    text += f->GetAsTekst();
        return ToWide(text);
    });
}

int32_t TPolaFormul_implement::IleWypelnionych(const uint16_t* pola, int32_t polaHigh) noexcept
{
    return Guarded("IleWypelnionych", int32_t(0), [&] {
        int32_t n = 0;
        for (uint16_t nr : ReadArray(pola, polaHigh))
            if (!GetTekstQ(nr).isEmpty())
                ++n;
        return n;
    });
}

// True when at least one of the listed choices is marked in the field. For a field with choices 2
// and 5 marked, the list 1, 5 is true and the list 1, 3 is false.
bool TPolaFormul_implement::Tak(uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept
{
    return Guarded("Tak", false, [&] {
        TTecla3Field* f = FTecla3Fields ? Field(nrPola) : nullptr;
        if (!f || !wybory || wyboryHigh < 0)
            return false;
        const TBitsValue bits = f->GetAsBits();
        if (bits.none())
            return false;
        // Choice 0 in the list is passed over and can never make the answer true.
        for (int32_t i = 0; i <= wyboryHigh; ++i)
            if (wybory[i] != 0 && bits.test(wybory[i]))
                return true;
        return false;
    });
}

// --- Writing values -----------------------------------------------------------------

void TPolaFormul_implement::LockedError(TTecla3Field& F, const QString& Format)
{
    F.AddErr(rb_blad1, Format.arg(F.GetNrPolaUzytkownika()));
}

inline bool TPolaFormul_implement::AllModified() const
{
    // Both the own flag and the document's must be set; without a document the own flag is enough.
    return FIsModified && (!FTecla3Fields || FTecla3Fields->ModifiedNoted());
}

// Sets the own flag and passes the change on to the document unless it has already noted one.
inline void TPolaFormul_implement::ModifiedByModule()
{
    FIsModified = true;
    if (FTecla3Fields && !FTecla3Fields->ModifiedNoted())
        FTecla3Fields->SetModifiedFlag(true);
}

void TPolaFormul_implement::MarkModified(TTecla3Field& F)
{
    // Once everything is marked, the field need not be asked.
    if (!AllModified() && F.GetModified())
        ModifiedByModule();
}

void TPolaFormul_implement::SetKwota(uint16_t nrPola, long double Value) noexcept
{
    Guarded("SetKwota", 0, [&] {
        // In a test run nothing is written: the direct way is closed here, and WriteTarget below
        // answers null.
        TKwotaField* amount = FCzyTest ? nullptr : ExactAmount(nrPola);
        if (amount) {
            // WriteTarget's and WriteValue's steps with the amount field's own
            // functions, called directly.
            if (amount->TKwotaField::GetObliczeniaZablokowane()) {
                LockedError(*amount, QStringLiteral("Przeliczanie poz.%1 jest zablokowane."));
                return 0;
            }
            // After the store only the modified flag is checked, and that only until the whole
            // document is known to be modified.
            amount->StoreKwotaExact(Value);
            if (!AllModified() && amount->TKwotaField::GetModified())
                ModifiedByModule();
        } else if (TTecla3Field* f = WriteTarget<TKwotaField>(nrPola)) {
            WriteValue(*f, [&](TTecla3Field& t) { t.SetAsKwota(Value); });
        }
        return 0;
    });
}

void TPolaFormul_implement::SetTekst(uint16_t nrPola, const char16_t* Value) noexcept
{
    // Handles text differently from the typed setters: it also works in a test run, but only for
    // existing fields that are not saved with the document, and a field it makes is the
    // placeholder of FieldByNrPola.
    Guarded("SetTekst", 0, [&] {
        if (!FTecla3Fields)
            return 0;
        if (!CzyTrwaFormatowanieTekstowWyswietlanych && obliczanePole && obliczanePole->GetnrPola() == nrPola
            && nrPola == nrPolaZmienianego && !dynamic_cast<TPrzelacznikiField*>(obliczanePole.Get()))
            return 0;
        TTecla3Field* f = FieldByNrPola(nrPola, 0, !FCzyTest);
        if (!f || (FCzyTest && !f->GetNoSave()))
            return 0;
        if (f->GetObliczeniaZablokowane()) {
            LockedError(*f, QStringLiteral("Przeliczanie poz.%1 jest zablokowane."));
            return 0;
        }
        const QString text = FromWide(Value);
        f->SetAsTekst(text);
        // During formatting the displayed text is set as well, otherwise the field would go on
        // showing its earlier text.
        if (CzyTrwaFormatowanieTekstowWyswietlanych)
            f->SetTekstWyswietlany(text);
        MarkModified(*f);
        return 0;
    });
}

// --- Errors -------------------------------------------------------------------------

void TPolaFormul_implement::DodajBlad(TRodzajBledu Kind, const QString& Text)
{
    // In a normal run, errors raised while a field is being calculated are not kept; they are
    // collected in a test run or when no field is being calculated.
    if (!FCzyTest && obliczanePole)
        return;
    const uint16_t nr =
        obliczanePole ? obliczanePole->GetnrPola() : (FListaBledow.empty() ? 0 : FListaBledow.back().nrPola);
    for (auto& e : FListaBledow)
        if (e.tresc == Text && e.nrPola == nr) {
            // The same text for the same number is kept once, and only its kind is changed to the
            // latest.
            e.ranga = Kind;
            return;
        }
    FListaBledow.push_back({uint16_t(obliczanePole ? obliczanePole->GetnrPola() : 0), Kind, Text});
    FBylBlad = true;
}

// Appends without DodajBlad's filters: it also records in a normal run and keeps duplicates.
void TPolaFormul_implement::AddError(uint16_t NrPola, TRodzajBledu Kind, const QString& Text)
{
    FListaBledow.push_back({NrPola, Kind, Text});
    FBylBlad = true;
}

void TPolaFormul_implement::ErrClear()
{
    FListaBledow.clear();
    FBylBlad = false;
    // The fields' errors go too: a run reports again what still holds, so an error
    // the module no longer reports does not stay on its field.
    for (const auto& f : FListaPol)
        if (f)
            f->ErrClear();
}

// Records a system error of a level. Levels 1 and 2 become the high kind, 3 the middle and 4 the
// low; another level adds no entry but is still stored in the settings object.
void TPolaFormul_implement::DodajBladSys(uint8_t Level, const QString& Text)
{
    if (!FRObject)
        return;
    if (FRObject->Get_bladSys() != 0) {
        FBylBlad = true;
        const uint16_t nr = obliczanePole ? obliczanePole->GetnrPola() : 0;
        // When a system error is already pending, an existing entry for the same field gets the
        // new text instead of a second entry, and the stored level stays as it was.
        for (auto& e : FListaBledow)
            if (e.nrPola == nr && (e.ranga == rb_BladSysLow || e.ranga == rb_BladSysMid || e.ranga == rb_BladSysHigh)) {
                e.tresc = Text;
                return;
            }
    }
    if (Level == 1 || Level == 2)
        DodajBlad(rb_BladSysHigh, Text);
    else if (Level == 3)
        DodajBlad(rb_BladSysMid, Text);
    else if (Level == 4)
        DodajBlad(rb_BladSysLow, Text);
    FRObject->Set_bladSys(Level);
}

void TPolaFormul_implement::WriteError(TRodzajBledu Kind, const char16_t* Value) noexcept
{
    Guarded("Blad", 0, [&] { return DodajBlad(Kind, FromWide(Value)), 0; });
}

TWideStr TPolaFormul_implement::LastOfKind(TRodzajBledu Kind) noexcept
{
    return Guarded("Blad", TWideStr(nullptr), [&] {
        // Searched from the end, so the latest error of the kind is given; null when there is
        // none.
        for (auto i = FListaBledow.size(); i-- > 0;)
            if (FListaBledow[i].ranga == Kind)
                return ToWide(FListaBledow[i].tresc);
        return TWideStr(nullptr);
    });
}

TWideStr TPolaFormul_implement::GetBladSys() noexcept
{
    return Guarded("BladSys", TWideStr(nullptr), [&] {
        for (auto i = FListaBledow.size(); i-- > 0;) {
            const auto r = FListaBledow[i].ranga;
            if (r == rb_BladSysLow || r == rb_BladSysMid || r == rb_BladSysHigh)
                return ToWide(FListaBledow[i].tresc);
        }
        return TWideStr(nullptr);
    });
}

void TPolaFormul_implement::SetBladSys(const char16_t* Value) noexcept
{
    Guarded("BladSys", 0, [&] {
        if (FRObject && FRObject->Get_bladSys() != 0) {
            // Changes the text of a pending system error; with level 0 the call has no effect. A
            // stored level of 5 or more has no kind of its own and is handled as level 2.
            const uint8_t level = FRObject->Get_bladSys();
            DodajBladSys(level >= 5 ? 2 : level, FromWide(Value));
        }
        return 0;
    });
}

int32_t TPolaFormul_implement::GetNumerPolaOstBledu() noexcept
{
    return FListaBledow.empty() ? 0 : FListaBledow.back().nrPola;
}

void TPolaFormul_implement::SetNumerPolaOstBledu(int32_t Value) noexcept
{
    Guarded("NumerPolaOstBledu", 0, [&] {
        if (FListaBledow.empty())
            return 0;
        // Moves the latest error to another field. If that field already has an error with the
        // same text, the moved one is removed, which keeps the rule of one entry for each number
        // and text.
        FListaBledow.back().nrPola = uint16_t(Value);
        const QString text = FListaBledow.back().tresc;
        for (size_t i = 0; i + 1 < FListaBledow.size(); ++i)
            if (FListaBledow[i].nrPola == uint16_t(Value) && FListaBledow[i].tresc == text) {
                FListaBledow.pop_back();
                break;
            }
        return 0;
    });
}

TRListaBledowPF TPolaFormul_implement::GetTRListaBledow(int32_t Index) const
{
    if (Index < 0 || Index >= int32_t(FListaBledow.size()))
        return {};
    return FListaBledow[size_t(Index)];
}

// Hands the collected errors over to their fields. Entries with number 0, with a number that has
// no field, or without a document stay here in their order.
void TPolaFormul_implement::PrzekazBledyDoPol()
{
    std::vector<TRListaBledowPF> kept;
    for (const auto& e : FListaBledow) {
        TTecla3Field* f = (e.nrPola != 0 && FTecla3Fields) ? Field(e.nrPola) : nullptr;
        if (f)
            f->AddErr(e.ranga, e.tresc);
        else
            kept.push_back(e);
    }
    FListaBledow = std::move(kept);
}

// --- Results ------------------------------------------------------------------------

TTecla3Field* TPolaFormul_implement::ResultTarget()
{
    if (!FTecla3Fields)
        return nullptr;
    // A number the engine calculates without a field object gets a text field for the
    // result.
    if (!obliczanePole && FObliczanePoleTempNrPola != 0)
        obliczanePole = FieldByNrPola(FObliczanePoleTempNrPola, 0, true);
    return obliczanePole.Get();
}

// Removes both forms in which a mismatch is reported: system error 1 and the first-kind error of a
// locked field.
void TPolaFormul_implement::RemoveMismatch(TTecla3Field& F)
{
    F.RemoveSysErr(1);
    F.RemoveErr(rb_blad1);
}

// Stores the module's amount as the result, or in a test run compares it with the field. The marks
// set at the end apply to both runs, so a compared field also counts as written.
void TPolaFormul_implement::SetWynikKwota(long double Value) noexcept
{
    Guarded("WynikKwota", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        if (FCzyTest) {
            f->SetWynikowe(true);
            // A difference of exactly 0 is agreement; there is no tolerance here beyond what the
            // field's own comparison applies.
            const long double diff = f->CompareAsKwota(Value);
            if (diff == 0)
                RemoveMismatch(*f);
            else if (FRObject && FRObject->Get_nieDajBleduNiezgodnosci()) {
                f->SetWynikowe(false);
                RemoveMismatch(*f);
            } else if (f->GetObliczeniaZablokowane())
                LockedError(
                    *f, QStringLiteral("Przeliczanie poz.%1 jest zablokowane (wartość jest niezgodna z obliczoną)."));
            else
                f->AddSysErr(1,
                             QStringLiteral("Wartość w poz.%1 jest niezgodna z obliczoną o %2.")
                                 .arg(f->GetNrPolaUzytkownika(), AmountText(diff)));
        } else if (f != FpoleNadawca && !f->GetObliczeniaZablokowane()) {
            // The field that started the calculation is not overwritten by its own result, and a
            // locked field keeps its value; both still get the marks below.
            f->SetAsKwota(Value);
            f->SetWynikowe(true);
        }
        const bool nz = FRObject && FRObject->Get_wszystkieKwotyNZ();
        // Zeros are hidden only when the settings ask for amounts without zeros and also say that
        // amount zeros are not visible; in the other combinations they show.
        f->SetCzyZeraWidoczne(!(nz && FRObject && !FRObject->Get_czyZeraKwotWidoczne()));
        if (nz || !FTecla3Fields->AlwaysNullVisibleInCurrencyResult())
            f->SetWartoscPelna(false);
        f->SetBylZapisWyniku(true);
        if (CzyTrwaFormatowanieTekstowWyswietlanych)
            f->SetBylZapisWynikuWFormatujPole(true);
        return 0;
    });
}

long double TPolaFormul_implement::GetWynikKwota() noexcept
{
    return Guarded("WynikKwota", 0.0L, [&] {
        TTecla3Field* f = ResultTarget();
        return f ? f->GetAsKwota() : 0.0L;
    });
}

void TPolaFormul_implement::SetWynikNumer(int32_t Value) noexcept
{
    Guarded("WynikNumer", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        if (FCzyTest) {
            f->SetWynikowe(true);
            // The difference is taken in 64 bits, so two 32-bit extremes cannot overflow it. A
            // field holding 12 against a calculated 10 is reported as off by 2.
            const int64_t have = f->GetAsNumer();
            if (have == Value)
                RemoveMismatch(*f);
            else if (FRObject && FRObject->Get_nieDajBleduNiezgodnosci()) {
                f->SetWynikowe(false);
                RemoveMismatch(*f);
            } else if (f->GetObliczeniaZablokowane())
                LockedError(
                    *f, QStringLiteral("Przeliczanie poz.%1 jest zablokowane (wartość jest niezgodna z obliczoną)."));
            else
                f->AddSysErr(1,
                             QStringLiteral("Wartość w poz.%1 jest niezgodna z obliczoną o %2.")
                                 .arg(f->GetNrPolaUzytkownika(), QString::number(have - Value)));
        } else if (f != FpoleNadawca && !f->GetObliczeniaZablokowane()) {
            f->SetAsNumer(Value);
            f->SetWynikowe(true);
        }
        // Unlike amounts, numbers show zeros only when the settings object says so, and not at all
        // without one.
        f->SetCzyZeraWidoczne(FRObject && FRObject->Get_czyZeraNumerowWidoczne());
        if (!FTecla3Fields->AlwaysNullVisibleInNumbersResult())
            f->SetWartoscPelna(false);
        f->SetBylZapisWyniku(true);
        if (CzyTrwaFormatowanieTekstowWyswietlanych)
            f->SetBylZapisWynikuWFormatujPole(true);
        return 0;
    });
}

void TPolaFormul_implement::SetWynikTekst(const char16_t* Value) noexcept
{
    Guarded("WynikTekst", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        const QString text = FromWide(Value);
        // While displayed texts are being formatted, the module's text changes only what is shown;
        // the value is left alone unless the settings ask for original values to be written.
        if (CzyTrwaFormatowanieTekstowWyswietlanych && !(FRObject && FRObject->Get_orgValueWrite())) {
            if (!f->GetObliczeniaZablokowane() && text != f->GetTekstWyswietlany())
                f->SetTekstWyswietlany(text);
            ResultWritten(*f);
            return 0;
        }
        if (FCzyTest) {
            f->SetWynikowe(true);
            const QString have = f->GetAsTekst();
            // Earlier mismatch errors go first; one is added again below only if the texts still
            // differ.
            RemoveMismatch(*f);
            // Spacing alone is no difference. Only texts that fail this cheap test are compared by
            // the rules of the field's value type.
            if (!TextsEqualIgnoringSpacing(have, text) && TextDiffers(*f, have, text)) {
                if (FRObject && FRObject->Get_nieDajBleduNiezgodnosci())
                    f->SetWynikowe(false);
                else if (f->GetObliczeniaZablokowane())
                    LockedError(*f, QStringLiteral("Przeliczanie poz.%1 jest zablokowane."));
                else if (f->ValueType() == interfaces::vt_Bits) {
                    // The shorter mark text is filled up to the longer one so that both patterns
                    // in the message have the same number of positions.
                    const qsizetype length = std::max(have.size(), text.size());
                    f->AddSysErr(
                        1,
                        QStringLiteral("Zaznaczenie \"%1\" w poz.%2 jest niezgodne z proponowanym \"%3\".")
                            .arg(SwitchPattern(have, length), f->GetNrPolaUzytkownika(), SwitchPattern(text, length)));
                } else
                    f->AddSysErr(1,
                                 QStringLiteral("Tekst \"%1\" w poz.%2 jest niezgodny z proponowanym \"%3\".")
                                     .arg(have, f->GetNrPolaUzytkownika(), text));
            }
        } else if (!(FpoleNadawca && FpoleNadawca->SymbolAbsolute() == f->SymbolAbsolute())
                   && !f->GetObliczeniaZablokowane()) {
            // The starting field is recognised here by its absolute symbol and not by its address,
            // so another object with the same symbol is left unwritten as well.
            f->SetAsTekst(text);
            f->SetWynikowe(true);
        }
        f->SetBylZapisWyniku(true);
        if (CzyTrwaFormatowanieTekstowWyswietlanych)
            f->SetBylZapisWynikuWFormatujPole(true);
        return 0;
    });
}

// Whether a proposed text P differs from a field's value text T that is not equal to it
// even ignoring the spacing: a switch group compares its marks ("1" leading the proposal
// stands for "0"), an empty number field differs only from a non-zero number.
bool TPolaFormul_implement::TextDiffers(TTecla3Field& F, const QString& T, const QString& P)
{
    switch (F.ValueType()) {
    case interfaces::vt_Bits: {
        QString q;
        bool d = true;
        if (P.startsWith(u'1')) {
            // Proposal "101" is compared as "001": the first character is not a mark of its own.
            q = u'0' + P.mid(1);
            d = T != q;
        } else
            q = P;
        // An empty proposal or a lone "0" also agrees with "00", that is, with a group in which
        // nothing is marked.
        if (d && (q.isEmpty() || q == u"0"))
            d = T != u"00";
        return d;
    }
    case interfaces::vt_Int: {
        // A field that holds text was already found unequal, so it differs. An empty one is equal
        // to a proposed zero: "0" and "#0" are no difference, while "5" and "abc" are.
        if (!T.isEmpty())
            return true;
        bool ok = false;
        const qlonglong value = P.startsWith(u'#') ? P.mid(1).toLongLong(&ok, 16) : P.toLongLong(&ok, 10);
        return !ok || value != 0;
    }
    case interfaces::vt_Float:
    case interfaces::vt_Currency:
    case interfaces::vt_Date: {
        if (!T.isEmpty())
            return true;
        interfaces::IFormularzeZUV_Doc* doc = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
        int error = 0;
        bool dash = false;
        // The proposal is read with the document's decimal and thousands signs, or without a
        // document with those of the settings object. Text that cannot be read as a number counts
        // as a difference.
        const long double value = doc
            ? ParseNumberText(P, error, doc->GetDecimalSeparator(), doc->GetThousandSeparator(), dash)
            : ParseNumberForSettings(FRObject.Get(), P, error, dash);
        return error != 0 || value != 0;
    }
    default:
        return true;
    }
}

// The test-run steps shared by the percent, date and choice results. Locked still holds its place
// for the field number, while Mismatch must arrive complete.
void TPolaFormul_implement::CompareResult(TTecla3Field& F, bool Equal, const QString& Locked, const QString& Mismatch)
{
    F.SetWynikowe(true);
    if (Equal)
        RemoveMismatch(F);
    else if (FRObject && FRObject->Get_nieDajBleduNiezgodnosci()) {
        // The calculated mark set above is taken back when the settings switch mismatch errors
        // off.
        F.SetWynikowe(false);
        RemoveMismatch(F);
    } else if (F.GetObliczeniaZablokowane())
        F.AddErr(rb_blad1, Locked.arg(F.GetNrPolaUzytkownika()));
    else
        F.AddSysErr(1, Mismatch);
}

void TPolaFormul_implement::ResultWritten(TTecla3Field& F)
{
    F.SetBylZapisWyniku(true);
    if (CzyTrwaFormatowanieTekstowWyswietlanych)
        F.SetBylZapisWynikuWFormatujPole(true);
}

void TPolaFormul_implement::AmountZeroDisplay(TTecla3Field& F)
{
    const bool nz = FRObject && FRObject->Get_wszystkieKwotyNZ();
    F.SetCzyZeraWidoczne(!(nz && FRObject && !FRObject->Get_czyZeraKwotWidoczne()));
    if (nz || !FTecla3Fields->AlwaysNullVisibleInCurrencyResult())
        F.SetWartoscPelna(false);
}

void TPolaFormul_implement::SetWynikKwotaNZ(long double Value) noexcept
{
    Guarded("WynikKwotaNZ", 0, [&] {
        TTecla3Field* f = ResultTarget();
        const bool zera = FRObject && FRObject->Get_czyZeraKwotWidoczne();
        if (f)
            f->SetCzyZeraWidoczne(zera);
        SetWynikKwota(Value);
        if (f) {
            // SetWynikKwota decides the zero display from the settings and may turn zeros on, so
            // the wishes of this variant are set again after it; setting them only before would
            // lose them.
            f->SetWartoscPelna(false);
            f->SetCzyZeraWidoczne(zera);
        }
        return 0;
    });
}

void TPolaFormul_implement::SetWynikProcent(long double Value) noexcept
{
    Guarded("WynikProcent", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        if (FCzyTest) {
            // The comparison is the percent one, but the difference is written in the message by
            // the same AmountText as for amounts.
            const long double diff = f->CompareAsProcent(Value);
            CompareResult(*f, diff == 0,
                          QStringLiteral("Przeliczanie poz.%1 jest zablokowane (wartość jest niezgodna z obliczoną)."),
                          QStringLiteral("Wartość w poz.%1 jest niezgodna z obliczoną o %2.")
                              .arg(f->GetNrPolaUzytkownika(), AmountText(diff)));
        } else if (f != FpoleNadawca && !f->GetObliczeniaZablokowane()) {
            f->SetAsProcent(Value);
            f->SetWynikowe(true);
        }
        AmountZeroDisplay(*f);
        ResultWritten(*f);
        return 0;
    });
}

void TPolaFormul_implement::SetWynikProcentNZ(long double Value) noexcept
{
    Guarded("WynikProcentNZ", 0, [&] {
        SetWynikProcent(Value);
        if (TTecla3Field* f = ResultTarget()) {
            // Must follow SetWynikProcent, whose AmountZeroDisplay sets the zero display from the
            // general settings.
            f->SetWartoscPelna(false);
            f->SetCzyZeraWidoczne(FRObject && FRObject->Get_czyZeraKwotWidoczne());
        }
        return 0;
    });
}

void TPolaFormul_implement::SetWynikData(double Value) noexcept
{
    Guarded("WynikData", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        if (FCzyTest)
            CompareResult(*f, double(f->GetAsData()) == Value,
                          QStringLiteral("Przeliczanie poz.%1 jest zablokowane (data jest niezgodna z obliczoną)."),
                          QStringLiteral("Data w poz.%1 jest niezgodna z obliczoną.").arg(f->GetNrPolaUzytkownika()));
        else if (f != FpoleNadawca && !f->GetObliczeniaZablokowane()) {
            // A date value of 0 stands for no date and empties the field, unless FUseData0 makes 0
            // a date like any other.
            if (Value != 0 || FUseData0)
                f->SetAsData(platform::TDateTime(Value));
            else
                f->SetAsTekst(QString());
            f->SetWynikowe(true);
        }
        ResultWritten(*f);
        return 0;
    });
}

void TPolaFormul_implement::SetWynikTak(const tTakNie* Value) noexcept
{
    Guarded("WynikTak", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        // The module's set is copied element by element into the field's own kind of bit set; a
        // null set is taken as the empty one.
        TBitsValue bits;
        if (Value)
            for (int i = 0; i < 256; ++i)
                if (InSet(*Value, i))
                    bits.set(size_t(i));
        // A set of only the element 0 is the empty set.
        if (bits.count() == 1 && bits.test(0))
            bits.reset();
        if (FCzyTest) {
            const bool equal = f->GetAsBits() == bits;
            CompareResult(
                *f, equal, QStringLiteral("Przeliczanie poz.%1 jest zablokowane."),
                QStringLiteral("Zaznaczenia poz.%1 są niezgodne z obliczonymi na podstawie aktualnych danych.")
                    .arg(f->GetNrPolaUzytkownika()));
            // With mismatch errors switched off even an equal field is not marked as calculated;
            // CompareResult clears the mark only for unequal ones.
            if (equal && FRObject && FRObject->Get_nieDajBleduNiezgodnosci())
                f->SetWynikowe(false);
        } else if (f != FpoleNadawca && !f->GetObliczeniaZablokowane()) {
            f->SetAsBits(bits);
            f->SetWynikowe(true);
        }
        ResultWritten(*f);
        return 0;
    });
}

void TPolaFormul_implement::SetWynikWzor(const char16_t* Value) noexcept
{
    Guarded("WynikWzor", 0, [&] {
        TTecla3Field* f = ResultTarget();
        if (!f)
            return 0;
        // A pattern is written in a normal run only; a test run compares nothing and just marks
        // the result as written.
        if (!FCzyTest && f != FpoleNadawca && !f->GetObliczeniaZablokowane())
            f->SetAsWzor(FromWide(Value));
        ResultWritten(*f);
        return 0;
    });
}

// --- Choice checks ------------------------------------------------------------------

bool TPolaFormul_implement::Check(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx,
                                  const char* none, const char* all, const char* many)
{
    // With three fields of which one may be chosen: none filled gives the first message, three the
    // second, two the third, and one is correct. With two fields and two allowed, filling both is
    // correct as well.
    const int32_t count = polaHigh + 1;
    const uint8_t n = uint8_t(IleWypelnionych(pola, polaHigh));
    const QString tail = FromWide(tx) + QStringLiteral(" .");
    QString message;
    if (n == 0)
        message = QString::fromUtf8(none);
    // "all filled" is wrong only when the list offers more choices than may be made.
    else if (n == count && count > ile)
        message = QString::fromUtf8(all);
    else if (n > ile)
        message = QString::fromUtf8(many);
    else
        return false;
    // The report goes through DodajBlad and can be filtered there; the answer is true for a wrong
    // count whether or not an entry was kept.
    DodajBlad(rb_blad0, message + tail);
    return true;
}

bool TPolaFormul_implement::SprWybory(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept
{
    return Guarded("SprWybory", false, [&] {
        return Check(pola, polaHigh, ile, tx,
                     "Nie wybrano żadnej możliwości: ", "Wybrano żadnej możliwości: ", "Wybrano za dużo możliwości: ");
    });
}

bool TPolaFormul_implement::SprMozliwosciSkr(const uint16_t* pola, int32_t polaHigh, uint8_t ile,
                                             const char16_t* tx) noexcept
{
    return Guarded("SprMozliwosciSkr", false, [&] {
        return Check(pola, polaHigh, ile, tx,
                     "Nie skreślono: ", "Skreślono wszystkie możliwości: ", "Skreślono za dużo możliwości: ");
    });
}

// Copies the field numbers that are not struck out into tab, packed from its start. With fields
// 10, 11, 12, offset 9 and a struck-out set holding 2, field 11 is left out and tab starts with
// 10, 12.
void TPolaFormul_implement::WypelnijTabPol(const uint16_t* pola, int32_t polaHigh, uint16_t* tab, int32_t tabHigh,
                                           const tTakNie* skreslone, uint16_t przesuniecie) noexcept
{
    Guarded("WypelnijTabPol", 0, [&] {
        if (!tab || tabHigh < 0)
            return 0;
        // The table is cleared only for offset 0; with another offset the places after the last
        // copied number keep what they held.
        if (przesuniecie == 0)
            std::fill(tab, tab + tabHigh + 1, uint16_t(0));
        int32_t next = 0;
        for (uint16_t nr : ReadArray(pola, polaHigh)) {
            // Numbers that no longer fit into tab are left out.
            if (next > tabHigh)
                break;
            const int pos = int(nr) - int(przesuniecie);
            if (skreslone && InSet(*skreslone, pos))
                continue;
            tab[next++] = nr;
        }
        return 0;
    });
}

// When exactly ile of the fields are filled, adds the positions of the unfilled ones to skreslone.
// Fields 10, 11, 12 with offset 9, ile 1 and only 11 filled add positions 1 and 3; WypelnijTabPol
// with that set then keeps just field 11.
void TPolaFormul_implement::WylaczPolaSkreslen(const uint16_t* pola, int32_t polaHigh, uint8_t ile, tTakNie* skreslone,
                                               uint16_t przesuniecie) noexcept
{
    Guarded("WylaczPolaSkreslen", 0, [&] {
        interfaces::tTakNie collected{};
        int32_t filled = 0;
        for (uint16_t nr : ReadArray(pola, polaHigh)) {
            // Filled as IleWypelnionych counts it.
            if (!GetTekstQ(nr).isEmpty()) {
                ++filled;
                continue;
            }
            const int pos = int(nr) - int(przesuniecie);
            // Include has no range test, so positions outside the set are dropped here.
            if (pos >= 0 && pos <= 255)
                Include(collected, pos);
        }
        // With any other count the caller's set stays untouched. Positions are joined to it, so
        // those struck out earlier remain.
        if (filled == ile && skreslone)
            for (int i = 0; i < 32; ++i)
                skreslone->Bits[i] = uint8_t(skreslone->Bits[i] | collected.Bits[i]);
        return 0;
    });
}

// --- Flags and amounts ------------------------------------------------------------------

bool TPolaFormul_implement::GetNieDajBleduNiezgodnosci() noexcept
{
    return FRObject && FRObject->Get_nieDajBleduNiezgodnosci();
}

void TPolaFormul_implement::SetNieDajBleduNiezgodnosci(bool Value) noexcept
{
    Guarded("NieDajBleduNiezgodnosci", 0, [&] {
        if (FRObject)
            FRObject->Set_nieDajBleduNiezgodnosci(Value);
        // Switching the errors off also acts on the result under way: a mismatch recorded before
        // this call is withdrawn. Switching them on changes no field.
        if (TTecla3Field* f = Value ? ResultTarget() : nullptr) {
            f->SetWynikowe(false);
            RemoveMismatch(*f);
        }
        return 0;
    });
}

bool TPolaFormul_implement::GetniePokazujBleduPola() noexcept
{
    TTecla3Field* f = ResultTarget();
    return f && f->GetNiePokazujBleduPola();
}

void TPolaFormul_implement::SetniePokazujBleduPola(bool Value) noexcept
{
    if (TTecla3Field* f = ResultTarget())
        f->SetNiePokazujBleduPola(Value);
}

void TPolaFormul_implement::SetOrgValue(bool Value) noexcept
{
    if (FRObject)
        FRObject->Set_OrgValue(Value);
}

void TPolaFormul_implement::SetWszystkieKwotyNZ(bool Value) noexcept
{
    if (FRObject)
        FRObject->Set_wszystkieKwotyNZ(Value);
}

void TPolaFormul_implement::SetIsModified(bool Value) noexcept
{
    Guarded("SetIsModified", 0, [&] {
        // The own flag and the flag of each field are set together, so both stay in step for
        // AllModified.
        FIsModified = Value;
        for (auto& f : FListaPol)
            f->SetModified(Value);
        return 0;
    });
}

bool TPolaFormul_implement::CzyJestAlias(const char16_t* Alias) noexcept
{
    return Guarded("CzyJestAlias", false, [&] {
        const QString own = FRObject ? FromWide(FRObject->Get_alias()) : QString();
        // Compares with the alias in the settings object and ignores case, unlike CzyWlasnyAlias,
        // which compares the document's alias exactly. An empty own alias matches nothing.
        return !own.isEmpty() && own.compare(FromWide(Alias), Qt::CaseInsensitive) == 0;
    });
}

bool TPolaFormul_implement::GetNoSaveField(const char16_t* Symbol) noexcept
{
    return Guarded("GetNoSaveField", true, [&] {
        TTecla3Field* f = FieldBySymbol(FromWide(Symbol), false);
        // A symbol without a field is reported as not saved.
        return f ? f->GetNoSave() : true;
    });
}

void TPolaFormul_implement::SetNoSaveField(const char16_t* Symbol, bool Value) noexcept
{
    Guarded("SetNoSaveField", 0, [&] {
        if (TTecla3Field* f = FieldBySymbol(FromWide(Symbol), false))
            f->SetNoSave(Value);
        return 0;
    });
}

QString TPolaFormul_implement::AmountText(long double AKwota)
{
    // An amount or percent field being calculated writes the amount as it shows its
    // own: its decimals, the signs of its settings object.
    TTecla3Field* f = obliczanePole.Get();
    // An alias has no decimals of its own here; the field it stands for supplies them.
    if (f && IsAliasField(*f))
        f = static_cast<TTecla3FieldAlias*>(f)->ParentDataField();
    if (auto* amount = dynamic_cast<TKwotaField*>(f)) {
        // The field's own settings object goes before this object's, since the two may differ.
        interfaces::IRObjectPolaFormul* settings = amount->GetRObject() ? amount->GetRObject() : FRObject.Get();
        if (settings)
            return calc::KwotaNaTekst(*settings, AKwota, amount->Dec());
    }
    return FRObject ? calc::KwotaNaTekst(*FRObject, AKwota) : QString::number(double(AKwota));
}

TWideStr TPolaFormul_implement::KwotaNaTekst(long double AKwota) noexcept
{
    return Guarded("KwotaNaTekst", TWideStr(nullptr), [&] { return ToWide(AmountText(AKwota)); });
}

TWideStr TPolaFormul_implement::KwotaSlownie(long double kwota, uint8_t dec, const char16_t* symbolWaluty,
                                             const char16_t* symbolWalutyDec) noexcept
{
    return Guarded("KwotaSlownie", TWideStr(nullptr), [&] {
        return ToWide(calc::KwotaSlownie(kwota, dec, FromWide(symbolWaluty), FromWide(symbolWalutyDec)));
    });
}

interfaces::TShortString TPolaFormul_implement::KwotaSlownieA(long double kwota, uint8_t dec,
                                                              const TShortString* symbolWaluty,
                                                              const TShortString* symbolWalutyDec) noexcept
{
    return Guarded("KwotaSlownieA", TShortString{},
                   [&] { return calc::KwotaSlownieA(kwota, dec, symbolWaluty, symbolWalutyDec); });
}

long double TPolaFormul_implement::TekstNaKwote(const char16_t* tx, int32_t* code, bool* ZKwotBezDec) noexcept
{
    return Guarded("TekstNaKwote", 0.0L, [&] {
        int32_t c = 0;
        bool dash = false;
        // Both output pointers may be null; the local variables take the values first, and a
        // failure therefore leaves the caller's variables unchanged.
        const long double value = calc::TekstNaKwote(FRObject.Get(), FromWide(tx), c, dash);
        if (code)
            *code = c;
        if (ZKwotBezDec)
            *ZKwotBezDec = dash;
        return value;
    });
}

long double TPolaFormul_implement::Zaokraglij(long double ex) noexcept
{
    return Guarded("Zaokraglij", ex, [&] { return FRObject ? calc::Zaokraglij(*FRObject, ex) : ex; });
}

void TPolaFormul_implement::SprPESEL(IPolaFormul* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr,
                                     const char16_t* kogo, bool testWypelnienia) noexcept
{
    Guarded("SprPESEL", 0, [&] {
        // Without another call-back object the check reads the fields of this one and reports to
        // it.
        calc::SprPESEL(APolaformul ? APolaformul : this, nrPolaPESEL, nrPolaDataUr, FromWide(kogo), testWypelnienia);
        return 0;
    });
}

void TPolaFormul_implement::SprPESELA(IPolaFormulA* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr,
                                      const TShortString* kogo, bool testWypelnienia) noexcept
{
    Guarded("SprPESELA", 0, [&] {
        calc::SprPESELA(APolaformul ? APolaformul : this, nrPolaPESEL, nrPolaDataUr, kogo, testWypelnienia);
        return 0;
    });
}

// --- The 8-bit twins ------------------------------------------------------------------

TPolaFormul_implement::TWideArg TPolaFormul_implement::Wide(const TShortString* Value) noexcept
{
    try {
        return {Value ? platform::DecodeCp1250(QByteArrayView(Value->Text, Value->Length)) : QString()};
    } catch (...) {
        return {};
    }
}

// Takes over Value: the wide string is freed here after conversion, also when converting failed,
// so the caller must not use it again.
interfaces::TShortString TPolaFormul_implement::Short(TWideStr Value) noexcept
{
    TShortString result{};
    try {
        const QByteArray bytes = platform::EncodeCp1250(FromWide(Value));
        // The length is a single byte, so a text of 300 characters is cut to its first 255.
        result.Length = uint8_t(std::min<qsizetype>(bytes.size(), 255));
        std::memcpy(result.Text, bytes.constData(), result.Length);
    } catch (...) {
        result.Length = 0;
    }
    FzWideStrFree(Value);
    return result;
}

char* TPolaFormul_implement::GetTekstBufA(uint16_t nrPola, char* buf, int32_t maxLen) noexcept
{
    return Guarded("GetTekstBufA", buf, [&]() -> char* {
        if (!buf)
            return nullptr;
        // The text is cut after conversion, so maxLen counts bytes of the 8-bit text; buf needs
        // maxLen + 1 bytes.
        const QByteArray bytes = platform::EncodeCp1250(GetTekstQ(nrPola)).left(std::max(maxLen, 0));
        std::memcpy(buf, bytes.constData(), size_t(bytes.size()));
        buf[bytes.size()] = 0;
        return buf;
    });
}

// --- Fields as objects --------------------------------------------------------------

interfaces::IFormulField* TPolaFormul_implement::GetField(int32_t index) noexcept
{
    return Guarded("GetField", static_cast<IFormulField*>(nullptr), [&]() -> IFormulField* {
        // The exception does not reach the module: Guarded records it as a system error and the
        // slot answers null.
        if (index < 0 || index >= Count())
            throw std::out_of_range("field index out of range");
        IFormulField* f = FListaPol[size_t(index)]->AsTecla3Field();
        // The field list keeps its own reference; this one belongs to the caller, who has to
        // release it.
        f->_AddRef();
        return f;
    });
}

interfaces::IFormulField* TPolaFormul_implement::GetFieldBySymbol(const char16_t* symbol) noexcept
{
    return Guarded("GetFieldBySymbol", static_cast<IFormulField*>(nullptr), [&]() -> IFormulField* {
        TTecla3Field* f = FieldBySymbol(FromWide(symbol), false);
        if (!f)
            return nullptr;
        IFormulField* r = f->AsTecla3Field();
        r->_AddRef();
        return r;
    });
}

interfaces::IPolaFormulEx* TPolaFormul_implement::PolaFormulEx() noexcept
{
    IPolaFormulEx* self = this;
    // The module receives a counted reference to this same object and has to release it.
    self->_AddRef();
    return self;
}

interfaces::IRObjectPolaFormul* TPolaFormul_implement::GetRObject() noexcept
{
    if (FRObject)
        FRObject->_AddRef();
    return FRObject.Get();
}

interfaces::IRObjectPolaFormulA* TPolaFormul_implement::GetRObjectA() noexcept
{
    // A successful query counts the reference that the caller receives, so none is added here as
    // GetRObject does.
    void* answer = nullptr;
    if (FRObject && FRObject->QueryInterface(IRObjectPolaFormulA::IID, &answer) != 0)
        answer = nullptr;
    return static_cast<IRObjectPolaFormulA*>(answer);
}

void TPolaFormul_implement::SetRObject(IRObjectPolaFormul* Value) noexcept
{
    FRObject = Value;
}

void TPolaFormul_implement::SetRObjectA(IRObjectPolaFormulA* Value) noexcept
{
    void* wide = nullptr;
    if (Value && Value->QueryInterface(IRObjectPolaFormul::IID, &wide) != 0)
        wide = nullptr;
    // The member counts its own reference, therefore the one from the query is given back just
    // below. A null Value, or one without the wide interface, leaves no settings object.
    FRObject = static_cast<IRObjectPolaFormul*>(wide);
    if (wide)
        static_cast<IRObjectPolaFormul*>(wide)->_Release();
}

// --- Objects a module keeps in the document ------------------------------------------

void TPolaFormul_implement::TakeBack(int32_t n)
{
    // Counts back in references given away in AddObject. SelfRelease is the number still given
    // away, so no more can be taken back than were given.
    for (int32_t i = 0; i < n && SelfRelease > 0; ++i) {
        --SelfRelease;
        _AddRef();
    }
}

void TPolaFormul_implement::AddObject(const char16_t* id, IInterface* obj) noexcept
{
    Guarded("AddObject", 0, [&] {
        // The list is made when the first object is added; the other methods take a null list as
        // an empty one.
        if (!FObjects)
            FObjects = new std::vector<TRObjects>();
        void* objid = Identity(obj);
        // Identifiers are not checked for repetition, and a null object is stored as well, with
        // nothing to register for it.
        FObjects->push_back({FromWide(id), objid, platform::IntfPtr<IInterface>(obj)});
        if (!obj)
            return 0;
        bool msg = false;
        if (auto client = Query<interfaces::IMsgClient>(obj)) {
            // The list of the process keeps its own reference and the same identity, by which the
            // entry is found again on removal.
            MsgClients().push_back({objid, client});
            msg = true;
        } else if (auto form = Query<interfaces::newcalc::INewCalcForm>(obj)) {
            // The module's new-calculation set: the document's new-calculation form,
            // removed first when this object goes.
            if (FTecla3Fields && FTecla3Fields->NewCalcForm() != form.Get())
                FTecla3Fields->SetNewCalcForm(form.Get());
            // Remembered so that UsunZestawNewCalc can find the set by its identifier and remove
            // it ahead of the other objects.
            FNewCalcZestawSymbol = FObjects->back().ID;
        }
        if (auto source = Query<interfaces::IInterfaceEventsSource>(obj)) {
            source->SetEventsReceiver(static_cast<interfaces::ITarn2LibInterfaceEvents*>(this));
            // The object now holds this one; give those references back so that the
            // document can go while the module's objects still hold it.
            if (RefCount() > 1) {
                // The numbers must match the removal: 1 is taken back for the object and 2 more
                // for a message client, 3 in all. The last reference is kept whatever the number,
                // and SelfRelease records how many were really given away.
                const int32_t n = msg ? 3 : 1;
                for (int32_t i = 0; i < n && RefCount() > 1; ++i) {
                    ++SelfRelease;
                    _Release();
                }
            }
        }
        return 0;
    });
}

interfaces::IInterface* TPolaFormul_implement::GetObject(const char16_t* id) noexcept
{
    return Guarded("GetObject", static_cast<IInterface*>(nullptr), [&]() -> IInterface* {
        if (!FObjects)
            return nullptr;
        const QString key = FromWide(id);
        for (auto& e : *FObjects)
            if (e.ID == key) {
                // The caller gets its own reference and has to release it; a stored null object is
                // answered as null, like an unknown identifier.
                if (e.obj)
                    e.obj->_AddRef();
                return e.obj.Get();
            }
        return nullptr;
    });
}

void TPolaFormul_implement::RemoveObject(const char16_t* id) noexcept
{
    Guarded("RemoveObject", 0, [&] {
        // Objects released by the destructor may ask for their removal; the destructor clears the
        // list itself, so the request is ignored then.
        if (!FDestroying)
            RemoveObjectEntry(FromWide(id), true);
        return 0;
    });
}

bool TPolaFormul_implement::RemoveObjectEntry(const QString& ID, bool TakeBackReferences)
{
    if (!FObjects)
        return false;
    // Searched from the end: of several objects with one identifier the latest goes, and only that
    // one.
    for (auto i = FObjects->size(); i-- > 0;) {
        if ((*FObjects)[i].ID != ID)
            continue;
        if (RemoveMsgClient((*FObjects)[i].objid, false) && TakeBackReferences)
            TakeBack(2);
        // Kept in a local variable so that the object is released only on return, after the
        // references were taken back. Released earlier, it could drop its reference to this object
        // before that reference was counted again.
        TRObjects gone = std::move((*FObjects)[i]);
        FObjects->erase(FObjects->begin() + std::ptrdiff_t(i));
        if (TakeBackReferences)
            TakeBack(1);
        return true;
    }
    return false;
}

void TPolaFormul_implement::UsunZestawNewCalc() noexcept
{
    Guarded("UsunZestawNewCalc", 0, [&] {
        // While the destructor runs, references are not taken back, since counting up an object
        // that is being destroyed would have no meaning.
        if (!FNewCalcZestawSymbol.isEmpty())
            RemoveObjectEntry(FNewCalcZestawSymbol, !FDestroying);
        FNewCalcZestawSymbol.clear();
        return 0;
    });
}

void TPolaFormul_implement::OnDestroyEvent(IInterface* Sender) noexcept
{
    Guarded("OnDestroyEvent", 0, [&] {
        if (!FObjects)
            return 0;
        void* objid = Identity(Sender);
        // The process-wide entry goes first, as it also holds a reference to the client.
        if (RemoveMsgClient(objid, false))
            TakeBack(2);
        for (auto it = FObjects->begin(); it != FObjects->end(); ++it)
            if (it->objid == objid) {
                // The object is going: do not touch it through the reference.
                (void)it->obj.Detach();
                FObjects->erase(it);
                // The reference given away for this object is counted in again, now that the
                // object no longer holds this one as its receiver.
                TakeBack(1);
                break;
            }
        return 0;
    });
}

void TPolaFormul_implement::ClearObjects() noexcept
{
    Guarded("ClearObjects", 0, [&] {
        if (!FObjects)
            return 0;
        for (auto i = FObjects->size(); i-- > 0;) {
            if (IsMsgClient((*FObjects)[i].objid)) {
                // Only a message client gets the closing message, and only when this object is
                // being destroyed.
                RemoveMsgClient((*FObjects)[i].objid, FDestroying);
                if (!FDestroying)
                    TakeBack(2);
            }
            if (!FDestroying)
                TakeBack(1);
        }
        // Deleting the list releases the objects, after the references have been counted back in.
        delete FObjects;
        FObjects = nullptr;
        return 0;
    });
}

int32_t TPolaFormul_implement::MsgClientCount()
{
    return int32_t(MsgClients().size());
}

// --- The window's services ------------------------------------------------------------

void TPolaFormul_implement::RefreshUserinterface(bool Allways) noexcept
{
    Guarded("RefreshUserinterface", 0, [&] {
        if (FAppEvents)
            FAppEvents->OnRefreshUserinterface(Allways);
        return 0;
    });
}

void TPolaFormul_implement::CloseUserinterface() noexcept
{
    Guarded("CloseUserinterface", 0, [&] {
        if (FAppEvents) {
            interfaces::IFormularzeZUV_Doc* doc = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
            // The document's own identifier is used while there is a document; afterwards the
            // stored one still tells the window which document to close.
            FAppEvents->OnCloseUserinterface(doc ? doc->GetID() : FDocumentID);
        }
        return 0;
    });
}

intptr_t TPolaFormul_implement::WindowHandleUserInterface() noexcept
{
    return Guarded("WindowHandleUserInterface", intptr_t(0),
                   [&] { return FAppEvents ? FAppEvents->OnGetWindowHandle() : intptr_t(0); });
}

intptr_t TPolaFormul_implement::AppHandle() noexcept
{
    return Guarded("AppHandle", intptr_t(0), [&] { return FAppEvents ? FAppEvents->OnGetAppHandle() : intptr_t(0); });
}

interfaces::TSaveFormulsResult TPolaFormul_implement::SaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept
{
    return Guarded("SaveFormuls", interfaces::sfr_NoSave, [&] {
        if (!FAppEvents)
            return interfaces::sfr_NoSave;
        // The answer is read as a plain number: 0 is not saved, 1 is saved, and anything else
        // counts as cancelled.
        switch (uint8_t(FAppEvents->OnSaveFormuls(SaveAs, ParentWindowHandle))) {
        case 0:
            return interfaces::sfr_NoSave;
        case 1:
            return interfaces::sfr_Saved;
        default:
            return interfaces::sfr_Cancel;
        }
    });
}

int32_t TPolaFormul_implement::MessageBox(const char16_t* Text, const char16_t* Caption, uint32_t uType) noexcept
{
    return Guarded("MessageBox", int32_t(0),
                   [&] { return FAppEvents ? FAppEvents->OnMessageBox(FromWide(Text), FromWide(Caption), uType) : 0; });
}

void TPolaFormul_implement::OpenWWW(const char16_t* url) noexcept
{
    Guarded("OpenWWW", 0, [&] {
        // Only web addresses go on to the desktop opener, never a module's file or
        // command.
        const QUrl address(FromWide(url), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        if (FAppEvents && address.isValid() && (scheme == u"http" || scheme == u"https") && !address.host().isEmpty())
            FAppEvents->OnOpenWWW(address.toString(), QString());
        return 0;
    });
}

} // namespace calc

namespace calc {

// --- The document, related documents, fonts ------------------------------------------------

TPolaFormul_implement::TWideArg TPolaFormul_implement::WideZ(const char* Value) noexcept
{
    try {
        return {Value ? platform::DecodeCp1250(QByteArrayView(Value, qsizetype(std::strlen(Value)))) : QString()};
    } catch (...) {
        return {};
    }
}

int32_t TPolaFormul_implement::DajStanFormul() noexcept
{
    return Guarded("DajStanFormul", int32_t(0), [&] { return FTecla3Fields ? FTecla3Fields->FormStates() : 0; });
}

TWideStr TPolaFormul_implement::Symbol() noexcept
{
    return Guarded("Symbol", TWideStr(nullptr),
                   [&] { return ToWide(FTecla3Fields ? FTecla3Fields->FormSymbol() : QString()); });
}

TWideStr TPolaFormul_implement::Alias() noexcept
{
    return Guarded("Alias", TWideStr(nullptr), [&] {
        interfaces::IFormularzeZUV_Doc* doc = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
        return ToWide(doc ? doc->GetAlias() : QString());
    });
}

bool TPolaFormul_implement::CzyWlasnyAlias(const char16_t* AAlias) noexcept
{
    return Guarded("CzyWlasnyAlias", false, [&] {
        interfaces::IFormularzeZUV_Doc* doc = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
        // Exact comparison with the document's alias, upper and lower case being different.
        return doc && doc->GetAlias() == FromWide(AAlias);
    });
}

int32_t TPolaFormul_implement::ZalacznikiCount() noexcept
{
    return Guarded("ZalacznikiCount", int32_t(0), [&] {
        interfaces::IFormularzeZUV_Doc* doc = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
        return doc ? doc->ChildDocCount() : 0;
    });
}

interfaces::IPolaFormulEx* TPolaFormul_implement::GetZalacznik(int32_t index) noexcept
{
    return Guarded("GetZalacznik", static_cast<IPolaFormulEx*>(nullptr), [&]() -> IPolaFormulEx* {
        // The count is 0 without a document, so an index that passes this test also proves that
        // FTecla3Fields is set.
        if (index < 0 || index >= ZalacznikiCount())
            return nullptr;
        IPolaFormulEx* other = FTecla3Fields->ChildPolaFormul(index);
        // The document hands out the pointer without a reference for the module, so one is added
        // before it goes out.
        if (other)
            other->_AddRef();
        return other;
    });
}

int32_t TPolaFormul_implement::ParentsCount() noexcept
{
    return Guarded("ParentsCount", int32_t(0), [&] {
        interfaces::IFormularzeZUV_Doc* doc = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
        return doc ? doc->ParentDocCount() : 0;
    });
}

interfaces::IPolaFormulEx* TPolaFormul_implement::GetParent(int32_t index) noexcept
{
    return Guarded("GetParent", static_cast<IPolaFormulEx*>(nullptr), [&]() -> IPolaFormulEx* {
        if (index < 0 || index >= ParentsCount())
            return nullptr;
        IPolaFormulEx* other = FTecla3Fields->ParentPolaFormul(index);
        if (other)
            other->_AddRef();
        return other;
    });
}

// The pointer is borrowed: callers here use it at once, and GetPolaFormulEx adds a reference
// before passing it on. Null means no document or no related one with that alias, and the calls
// below then answer 0, false or an empty text, or do nothing.
interfaces::IPolaFormulEx* TPolaFormul_implement::Related(const char16_t* alias)
{
    return FTecla3Fields ? FTecla3Fields->RelatedPolaFormul(FromWide(alias)) : nullptr;
}

interfaces::IPolaFormul* TPolaFormul_implement::GetPolaFormulEx(const char16_t* Alias) noexcept
{
    return Guarded("GetPolaFormulEx", static_cast<IPolaFormul*>(nullptr), [&]() -> IPolaFormul* {
        IPolaFormulEx* other = Related(Alias);
        if (other)
            other->_AddRef();
        return other;
    });
}

long double TPolaFormul_implement::GetKwotaEx(const char16_t* alias, uint16_t nrPola) noexcept
{
    return Guarded("GetKwotaEx", 0.0L, [&] {
        IPolaFormulEx* other = Related(alias);
        // The read runs in the other document's object, with its own fields and settings.
        return other ? other->GetKwota(nrPola) : 0.0L;
    });
}

void TPolaFormul_implement::SetKwotaEx(const char16_t* alias, uint16_t nrPola, long double Value) noexcept
{
    Guarded("SetKwotaEx", 0, [&] {
        if (IPolaFormulEx* other = Related(alias))
            other->SetKwota(nrPola, Value);
        return 0;
    });
}

int32_t TPolaFormul_implement::GetNumerEx(const char16_t* alias, uint16_t nrPola) noexcept
{
    return Guarded("GetNumerEx", int32_t(0), [&] {
        IPolaFormulEx* other = Related(alias);
        return other ? other->GetNumer(nrPola) : 0;
    });
}

long double TPolaFormul_implement::GetProcentEx(const char16_t* alias, uint16_t nrPola) noexcept
{
    return Guarded("GetProcentEx", 0.0L, [&] {
        IPolaFormulEx* other = Related(alias);
        return other ? other->GetProcent(nrPola) : 0.0L;
    });
}

double TPolaFormul_implement::GetDataEx(const char16_t* alias, uint16_t nrPola) noexcept
{
    return Guarded("GetDataEx", 0.0, [&] {
        IPolaFormulEx* other = Related(alias);
        return other ? other->GetData(nrPola) : 0.0;
    });
}

uint16_t TPolaFormul_implement::GetData_SkladnikEx(const char16_t* alias, uint16_t nrPola, int32_t czesc) noexcept
{
    // No empty-value test here: the date GetDataEx gives is split as it is.
    return Guarded("GetData_SkladnikEx", uint16_t(0), [&]() -> uint16_t {
        IPolaFormulEx* other = Related(alias);
        if (!other)
            return 0;
        int year = 0, month = 0, day = 0;
        if (!platform::DecodeDate(other->GetData(nrPola), year, month, day))
            return 0;
        return czesc == 1 ? uint16_t(year) : czesc == 2 ? uint16_t(month) : czesc == 3 ? uint16_t(day) : 0;
    });
}

TWideStr TPolaFormul_implement::GetTekstEx(const char16_t* alias, uint16_t nrPola) noexcept
{
    return Guarded("GetTekstEx", TWideStr(nullptr), [&]() -> TWideStr {
        IPolaFormulEx* other = Related(alias);
        if (!other)
            return ToWide(QString());
        // The other document's value text, not its display text.
        const bool org = other->GetOrgValue();
        // The switch belongs to the other document's settings and affects its own reads too, so
        // the earlier value is put back straight after the text is read.
        other->SetOrgValue(true);
        TWideStr text = other->GetTekst(nrPola);
        other->SetOrgValue(org);
        return text;
    });
}

long double TPolaFormul_implement::SumaEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept
{
    return Guarded("SumaEx", 0.0L, [&] {
        IPolaFormulEx* other = Related(alias);
        return other ? other->Suma(pola, polaHigh) : 0.0L;
    });
}

TWideStr TPolaFormul_implement::SumaTxEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept
{
    return Guarded("SumaTxEx", TWideStr(nullptr), [&] {
        IPolaFormulEx* other = Related(alias);
        return other ? other->SumaTx(pola, polaHigh) : ToWide(QString());
    });
}

bool TPolaFormul_implement::TakEx(const char16_t* alias, uint16_t nrPola, const uint8_t* wybory,
                                  int32_t wyboryHigh) noexcept
{
    return Guarded("TakEx", false, [&] {
        IPolaFormulEx* other = Related(alias);
        return other && other->Tak(nrPola, wybory, wyboryHigh);
    });
}

void TPolaFormul_implement::AddObjectEx(const char16_t* alias, const char16_t* id, IInterface* obj) noexcept
{
    Guarded("AddObjectEx", 0, [&] {
        if (IPolaFormulEx* other = Related(alias))
            other->AddObject(id, obj);
        return 0;
    });
}

interfaces::IInterface* TPolaFormul_implement::GetObjectEx(const char16_t* alias, const char16_t* id) noexcept
{
    return Guarded("GetObjectEx", static_cast<IInterface*>(nullptr), [&]() -> IInterface* {
        IPolaFormulEx* other = Related(alias);
        // GetObject's answer already carries the caller's reference, so none is added here.
        return other ? other->GetObject(id) : nullptr;
    });
}

void TPolaFormul_implement::RemoveObjectEx(const char16_t* alias, const char16_t* id) noexcept
{
    Guarded("RemoveObjectEx", 0, [&] {
        if (IPolaFormulEx* other = Related(alias))
            other->RemoveObject(id);
        return 0;
    });
}

void TPolaFormul_implement::DodajCzcionke(const char16_t* nPl) noexcept
{
    Guarded("DodajCzcionke", 0, [&] {
        if (!FTecla3DLL)
            return 0;
        const QString module = FTecla3DLL->GetLibFileName();
        // The module's folder with its closing slash: "/a/b/m.so" gives "/a/b/". A name without a
        // slash gives an empty folder, because the position -1 becomes a length of 0.
        const QString folder = module.left(module.lastIndexOf(u'/') + 1);
        QStringList errors;
        platform::IntfPtr<TRDodanaCzcionka> font = DodajCzcionkeModulu(folder, FromWide(nPl), errors);
        for (const QString& e : errors) {
            core::LogFailure(core::lcCore(), e);
            // The font errors go to the log and into the list with number 0, so they are not moved
            // to a field.
            AddError(0, rb_bladProgramisty, e);
        }
        // The list holds a reference to each added font, and a font asked for twice is kept once.
        if (font && std::find(FDodaneCZcionki.begin(), FDodaneCZcionki.end(), font) == FDodaneCZcionki.end())
            FDodaneCZcionki.push_back(font);
        return 0;
    });
}

// --- Typed writes and limits --------------------------------------------------------------------

template <class FieldClass>
TTecla3Field* TPolaFormul_implement::WriteTarget(uint16_t nrPola)
{
    if (!FTecla3Fields)
        return nullptr;
    TTecla3Field* f = Field(nrPola);
    if (!FCzyTest && !f) {
        // A missing field is made in the class that fits the value written, so its value keeps its
        // type; FieldByNrPola would make a text field instead.
        auto* made = core::New<FieldClass>(FTecla3Fields);
        made->SetnrPola(nrPola);
        DodajPole(made);
        f = made;
    }
    // In a test run the answer is null even for an existing field, and that alone keeps the typed
    // setters from writing.
    return FCzyTest ? nullptr : f;
}

// Does one write to a field: a locked field gets an error in place of the value, otherwise Write
// stores it and the modified flag is passed on.
template <class F>
void TPolaFormul_implement::WriteValue(TTecla3Field& Field, F&& Write)
{
    if (Field.GetObliczeniaZablokowane()) {
        LockedError(Field, QStringLiteral("Przeliczanie poz.%1 jest zablokowane."));
        return;
    }
    Write(Field);
    MarkModified(Field);
}

void TPolaFormul_implement::SetNumer(uint16_t nrPola, int32_t Value) noexcept
{
    Guarded("SetNumer", 0, [&] {
        if (TTecla3Field* f = WriteTarget<TNumerField>(nrPola))
            WriteValue(*f, [&](TTecla3Field& t) { t.SetAsNumer(int64_t(Value)); });
        return 0;
    });
}

void TPolaFormul_implement::SetData(uint16_t nrPola, double Value) noexcept
{
    Guarded("SetData", 0, [&] {
        if (TTecla3Field* f = WriteTarget<TDataField>(nrPola))
            WriteValue(*f, [&](TTecla3Field& t) { t.SetAsData(Value); });
        return 0;
    });
}

namespace {

constexpr long double kProcentMax = std::numeric_limits<long double>::max() / 10;
constexpr long double kProcentMin = -std::numeric_limits<long double>::max();

} // namespace

long double TPolaFormul_implement::GetProcentMax(uint16_t nrPola) noexcept
{
    return Guarded("GetProcentMax", kProcentMax, [&] {
        auto* f = dynamic_cast<TProcentField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        // Percent limits come only from a percent field; any other field, or none, gives the
        // widest bound.
        return f ? f->MaxUnits() : kProcentMax;
    });
}

long double TPolaFormul_implement::GetProcentMin(uint16_t nrPola) noexcept
{
    return Guarded("GetProcentMin", kProcentMin, [&] {
        auto* f = dynamic_cast<TProcentField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        return f ? f->MinUnits() : kProcentMin;
    });
}

void TPolaFormul_implement::SetProcentMax(uint16_t nrPola, long double Value) noexcept
{
    Guarded("SetProcentMax", 0, [&] {
        if (auto* f = dynamic_cast<TProcentField*>(FTecla3Fields ? Field(nrPola) : nullptr))
            f->SetMaxUnits(LimitOf(Value));
        return 0;
    });
}

void TPolaFormul_implement::SetProcentMin(uint16_t nrPola, long double Value) noexcept
{
    Guarded("SetProcentMin", 0, [&] {
        if (auto* f = dynamic_cast<TProcentField*>(FTecla3Fields ? Field(nrPola) : nullptr))
            f->SetMinUnits(LimitOf(Value));
        return 0;
    });
}

namespace {

// Number fields keep 64-bit limits while the module reads 32 bits; the value is held at the
// nearest end, so 3000000000 becomes 2147483647 and does not wrap to a negative number.
int32_t ToInteger(int64_t Value)
{
    return int32_t(
        std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t TPolaFormul_implement::GetNumerMax(uint16_t nrPola) noexcept
{
    return Guarded("GetNumerMax", int32_t(2147483647), [&] {
        auto* f = dynamic_cast<TNumerField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        return f ? ToInteger(f->GetMax()) : 2147483647;
    });
}

int32_t TPolaFormul_implement::GetNumerMin(uint16_t nrPola) noexcept
{
    return Guarded("GetNumerMin", int32_t(-2147483647), [&] {
        auto* f = dynamic_cast<TNumerField*>(FTecla3Fields ? Field(nrPola) : nullptr);
        return f ? ToInteger(f->GetMin()) : -2147483647;
    });
}

void TPolaFormul_implement::SetNumerMax(uint16_t nrPola, int32_t Value) noexcept
{
    Guarded("SetNumerMax", 0, [&] {
        if (auto* f = dynamic_cast<TNumerField*>(FTecla3Fields ? Field(nrPola) : nullptr))
            f->SetMax(Value);
        return 0;
    });
}

void TPolaFormul_implement::SetNumerMin(uint16_t nrPola, int32_t Value) noexcept
{
    Guarded("SetNumerMin", 0, [&] {
        if (auto* f = dynamic_cast<TNumerField*>(FTecla3Fields ? Field(nrPola) : nullptr))
            f->SetMin(Value);
        return 0;
    });
}

} // namespace calc

namespace calc {

// --- Tax, contributions, outside procedures, the registry channel --------------------------

QString TPolaFormul_implement::TTaxStreams::DataStreamText(const QString& symbol, int maxLen)
{
    if (!FOwner.FTecla3Fields)
        return {};
    // At most maxLen characters are given; a longer stream is cut.
    return FOwner.FTecla3Fields->DataStreamTextBySymbol(symbol).left(maxLen);
}

uint64_t TPolaFormul_implement::TTaxStreams::DataStreamsVersion()
{
    return FOwner.FTecla3Fields ? FOwner.FTecla3Fields->DataStreamsVersion() : 0;
}

void TPolaFormul_implement::TTaxStreams::AddModuleError(const QString& text)
{
    // The error is tied to the field being calculated, or to number 0 when there is none.
    FOwner.AddError(FOwner.obliczanePole ? FOwner.obliczanePole->GetnrPola() : 0, rb_bladProgramisty, text);
}

TTaxAndContributions& TPolaFormul_implement::Tax()
{
    // The calculator is made at first use and kept for later calls, until the destructor drops it.
    if (!FTax)
        FTax = std::make_unique<TTaxAndContributions>(FTaxStreams);
    return *FTax;
}

long double TPolaFormul_implement::OblPodDoch(long double kwota, uint16_t rok) noexcept
{
    return Guarded("OblPodDoch", 0.0L, [&] {
        // Stays 1 when there is no document to calculate with; the tax is then 0, and the settings
        // object still receives this result code.
        uint8_t result = 1;
        const long double tax = FTecla3Fields ? Tax().OblPodDoch(kwota, rok, result) : 0.0L;
        if (FRObject)
            FRObject->Set_resultOblPodDoch(result);
        return tax;
    });
}

long double TPolaFormul_implement::OblSkladkeZUS(long double podstawa, uint16_t rok, uint16_t mies,
                                                 TRodzUbezpZUS rodzUbezp, TWynikZUS typWyniku, uint16_t LpPrac) noexcept
{
    return Guarded("OblSkladkeZUS", 0.0L, [&] {
        return FTecla3Fields ? Tax().OblSkladkeZUS(podstawa, rok, mies, rodzUbezp, typWyniku, LpPrac) : 0.0L;
    });
}

void* TPolaFormul_implement::GetProc(const char16_t* ModuleName, const char16_t* ProcName) noexcept
{
    return Guarded("GetProc", static_cast<void*>(nullptr), [&]() -> void* {
        // The folder is taken once, from the module set at the first call, and the user object
        // then keeps the outside libraries it loaded until the destructor drops it last.
        if (!FExtProcs) {
            const QString module = FTecla3DLL ? FTecla3DLL->GetLibFileName() : QString();
            FExtProcs = std::make_unique<TExtProcUser>(module.left(module.lastIndexOf(u'/') + 1));
        }
        return FExtProcs->GetProc(FromWide(ModuleName), FromWide(ProcName));
    });
}

QString TPolaFormul_implement::TDaneGusHost::RegistryUserKey()
{
    const interfaces::TRegistryUserKey key = platform::Service<interfaces::RegistryUserKeyService>();
    // The registered service supplies the key when there is one; otherwise the default stands.
    return key ? key() : kDaneGusUserKeyDefault;
}

int32_t TPolaFormul_implement::TDaneGusHost::MessageBox(const QString& Text, const QString& Caption, uint32_t Flags)
{
    return FOwner.MessageBox(reinterpret_cast<const char16_t*>(Text.utf16()),
                             reinterpret_cast<const char16_t*>(Caption.utf16()), Flags);
}

int16_t TPolaFormul_implement::KanalKomunikacji(const char16_t* id, const char16_t* Text, TWideStr* OutText) noexcept
{
    return Guarded("KanalKomunikacji", int16_t(0), [&]() -> int16_t {
        // OutText must hold null or a valid wide string on entry, because the old string is freed
        // here. It is set to null at once, so a failure later on leaves no pointer to freed
        // memory.
        if (OutText) {
            FzWideStrFree(*OutText);
            *OutText = nullptr;
        }
        TDaneGusHost host(*this);
        QString answer;
        const bool ok = calc::KanalKomunikacji(host, FromWide(id), FromWide(Text), answer);
        // The answer text is given back for a refused request too, and the caller has to free it.
        if (OutText)
            *OutText = ToWide(answer);
        // Success is -1 and not 1, so a module should test the result for being different from 0.
        return ok ? int16_t(-1) : int16_t(0);
    });
}

} // namespace calc
