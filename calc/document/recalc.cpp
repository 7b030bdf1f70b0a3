/*
 * Runs a document's recalculation by driving the form module field by field. Calculate prepares
 * the shared call-back object, RunPasses walks the module's queue in up to three passes
 * (calculate, format, test), and the per-field methods reset state, call the module and carry out
 * the commands it posted. When the module answers that another field must come first, the method
 * recurses to that field and then back, with TFieldsInProgress ending cycles. The field being
 * calculated, the queue and the command list are shared state on the call-back object, so a run
 * puts back what it disturbs.
 */
#include "calc/document/recalc.h"

#include "calc/callback/polaformul.h"
#include "calc/document/commands.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/tecla3fieldalias.h"
#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"

#include <QDir>
#include <algorithm>
#include <deque>
#include <exception>
#include <utility>

namespace calc::document {

using interfaces::vt_Bool;

QString CalculationErrorText(const QString& Message)
{
    return QStringLiteral("Wystąpił błąd: \"") + Message + QStringLiteral("\" !");
}

QString CalculationCycleText(uint16_t NrPola, uint16_t NrPolaPierwsze)
{
    return QStringLiteral("Pole %1 czeka na obliczenie pola %2, które nie może być obliczone przed nim "
                          "(zależność cykliczna w module formularza).")
        .arg(NrPola)
        .arg(NrPolaPierwsze);
}

// Positions in FWaiting follow the nesting of the calls. Say field 10 asks for 20: an entry for 10
// with asked {20} is pushed and Entered is true. If 20 then asks for 10, 10 is found waiting and
// the answer is false. If 20 finishes and 10, calculated again, asks for 30, its entry is reused
// and Entered stays false, so only the call that pushed the entry removes it.
bool TFieldsInProgress::Ask(uint16_t NrPola, uint16_t NrPierwsze, bool& Entered)
{
    Entered = false;
    if (NrPierwsze == NrPola)
        return false;
    int own = -1;
    for (int i = 0; i < int(FWaiting.size()); ++i) {
        if (FWaiting[size_t(i)].nrPola == NrPierwsze)
            return false; // it waits for this very field, directly or through others
        if (FWaiting[size_t(i)].nrPola == NrPola)
            own = i;
    }
    // The depth limit applies to new entries; a field already waiting may ask for further numbers
    // even at 512 entries. Done pops the back of the list, which fits because a nested field is
    // released before the one that waits for it.
    if (own < 0) {
        if (int(FWaiting.size()) >= kMaxDepth)
            return false;
        FWaiting.push_back({NrPola, {}});
        own = int(FWaiting.size()) - 1;
        Entered = true;
    }
    std::vector<uint16_t>& asked = FWaiting[size_t(own)].asked;
    if (std::find(asked.begin(), asked.end(), NrPierwsze) != asked.end()) {
        // Calculated for it already, and asked again: it would be asked for ever.
        if (Entered)
            FWaiting.pop_back();
        Entered = false;
        return false;
    }
    asked.push_back(NrPierwsze);
    return true;
}

namespace {

// Runs F on leaving the scope, also when an exception passes.
template <class F>
class TOnExit
{
public:
    explicit TOnExit(F f) : f_(std::move(f)) { }
    ~TOnExit() { f_(); }
    TOnExit(const TOnExit&) = delete;
    TOnExit& operator=(const TOnExit&) = delete;

private:
    F f_;
};

QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const platform::Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// --- The calculation level -------------------------------------------------------------

void TTecla3Fields::EnterCalculateLevel()
{
    // Only the outermost level touches the current directory, so nested runs cannot overwrite
    // FOrgDir with the program's folder. Each Enter needs a matching Leave; the directory belongs
    // to the whole process, not to this document.
    if (FCalculateLevel == 0) {
        FOrgDir = QDir::currentPath();
        // Modules and their outside libraries are found relative to the program.
        QDir::setCurrent(core::GetAppDir());
    }
    ++FCalculateLevel;
}

// Restores the directory when the counter reaches 0; a surplus call does nothing. Observers are
// told after the folder is back, and FRunToTell is lowered before the call, so a run started by an
// observer does not find the old request still pending. Being noexcept lets it run from TOnExit
// during stack unwinding.
void TTecla3Fields::LeaveCalculateLevel() noexcept
{
    if (FCalculateLevel <= 0)
        return;
    if (--FCalculateLevel != 0)
        return;
    QDir::setCurrent(FOrgDir);
    if (FRunToTell) {
        FRunToTell = false;
        NotifyObservers(interfaces::dek_Calculated);
    }
}

// --- Entry points ----------------------------------------------------------------------

void TTecla3Fields::Calculate(interfaces::IFormularzeZUV_DataField* ASenderDataField, bool TestOnly,
                              bool CheckingDetailed, bool FormatOnly, bool FullCalc)
{
    // This level surrounds the inner Calculate's own, so that one finishes with the counter still
    // above 0 and only sets FRunToTell; the observers hear of the run when leave brings the
    // counter down to 0. A sender that is null or not a TTecla3Field becomes null by the cast, and
    // the run then has no changed field.
    EnterCalculateLevel();
    TOnExit leave([this] { LeaveCalculateLevel(); });
    Calculate(dynamic_cast<TTecla3Field*>(ASenderDataField), false, TestOnly, CheckingDetailed, FormatOnly, false,
              FullCalc);
}

void TTecla3Fields::CalculateDocs(const TDocs& Docs, interfaces::IFormularzeZUV_DataField* ASenderDataField,
                                  bool TestOnly, bool CheckingDetailed, bool FormatOnly, bool FullCalc)
{
    EnterCalculateLevel();
    TOnExit leave([this] { LeaveCalculateLevel(); });
    for (const auto& doc : Docs)
        if (doc)
            doc->Calculate(ASenderDataField, TestOnly, CheckingDetailed, FormatOnly, FullCalc);
}

TTecla3Field* TTecla3Fields::RunField(uint16_t NrPola)
{
    // Field 0 stands for the whole form; the build keeps it apart from the list.
    if (NrPola == 0 && FPole0)
        return FPole0.Get();
    return FPolaFormul->FieldByNrPola(NrPola, 0, false);
}

void TTecla3Fields::SetObliczanePole(TTecla3Field* Field)
{
    if (FPolaFormul)
        FPolaFormul->obliczanePole = Field;
}

// Records the failure twice: as an outside error with no ID, which AddError appends instead of
// replacing an older one, and as a module error that ErrorRange can see. The separate try blocks
// keep a failure in the first from losing the second.
void TTecla3Fields::ReportCalculationFailure(const QString& Message) noexcept
{
    const QString text = CalculationErrorText(Message);
    try {
        AddError(QString(), interfaces::er_High, text, QString(), QString());
    } catch (...) {
        core::LogFailure(core::lcCore(), text);
    }
    try {
        if (FPolaFormul) {
            // The failure is a module error too, so that the document's error range
            // shows it; the module's system-error level records it when one is set.
            const int32_t before = FPolaFormul->ErrCount();
            FPolaFormul->SetBladSys(reinterpret_cast<const char16_t*>(text.utf16()));
            // An unchanged count means that SetBladSys recorded nothing itself; only then is an
            // entry added here, so the failure is not listed twice among the module's errors.
            if (FPolaFormul->ErrCount() == before)
                AddModuleError(0, rb_BladSysHigh, text);
        }
    } catch (...) { }
}

// Sets up a run, lets RunPasses do the work and restores the shared state afterwards. While a run
// is on, another call returns at once unless Allways is set; such a nested run works on the same
// call-back object, hence the saved field and number. A standard exception in the passes is kept
// as text, the finish still runs, and the failure is reported only after the module was stopped
// and the calculation level left.
void TTecla3Fields::Calculate(TTecla3Field* ASenderDataField, bool CalculateOnly, bool TestOnly, bool CheckingDetailed,
                              bool formatOnly, bool Allways, bool /*AllFormuls*/)
{
    if ((FTrwajaObliczenia && !Allways) || TrwaDestroy)
        return;
    platform::IntfPtr<TPolaFormul_implement> pf(FPolaFormul);
    if (!pf)
        return;
    // The sender and the call-back object live through the run whatever the module does.
    platform::IntfPtr<TTecla3Field> sender(ASenderDataField);
    // A run inside a run (Allways) gives the outer run its field being calculated back.
    const platform::IntfPtr<TTecla3Field> outerField(pf->obliczanePole);
    const uint16_t outerTempNr = pf->FObliczanePoleTempNrPola;
    const bool nested = FTrwajaObliczenia;

    FSettings->Set_OrgValue(true);
    // The flag is off for the length of the run. Its old value comes back in the finish or, when
    // the setup failed before running was set, at the check of running further down.
    const bool crossedFieldsBlank = FCrossedFieldsBlank;
    FCrossedFieldsBlank = false;
    bool started = false;
    bool running = false;
    QString failure;
    bool failed = false;
    EnterCalculateLevel();
    try {
        if (FTecla3DLL) {
            // Set before the call, so that StopObliczenia is called also when StartObliczenia
            // itself throws.
            started = true;
            FTecla3DLL->StartObliczenia(pf.Get());
        }
        if (!FieldsBuilt())
            UpdatePolaFormul();

        pf->SetKoniecObliczen(false);
        pf->ClearIsModified();
        // Commands left over from a run that ended in an exception must not be carried out in this
        // one. The queue, by contrast, is kept between runs and filled only when empty.
        pf->Kolejki().FListaRozkazow.clear();
        if (pf->Kolejki().FKolejkaObliczen.empty())
            pf->WypelnijKolejkeObliczen();
        pf->ErrClear();
        pf->FsprawdzanieBledow = CheckingDetailed;
        FTrwajaObliczenia = true;
        ++TrwajaObliczeniaCount;
        running = true;

        try {
            RunPasses(sender.Get(), CalculateOnly, TestOnly, formatOnly, Allways);
        } catch (const std::exception& e) {
            failed = true;
            failure = MessageOf(e);
        }

        // The finish, also after a failure of the passes.
        if (!TestOnly && pf->GetIsModified())
            FModifiedFlag = true;
        pf->FpoleNadawca = nullptr;
        FTrwajaObliczenia = false;
        --TrwajaObliczeniaCount;
        FCzyByloPierwszeObliczenia = true;
        FCrossedFieldsBlank = crossedFieldsBlank;
        pf->FCzyTest = false;
        FFStates &= ~(1u << fs_TworzenieFormularza);
        pf->nrPolaZmienianego = 0;
        SetObliczanePole(outerField.Get());
        pf->FObliczanePoleTempNrPola = outerTempNr;
        // The movement order follows the module's tab queue and the field list; the
        // commands that take a new queue and the sub-field rebuild set it again at
        // once, so it is built here only when the list changed in the run (or never
        // was): a keystroke on a large form does not walk every field again.
        if (!TestOnly && !Allways && MovementOrderStale()) {
            pf->KolejkaPoruszaniaClear();
            KolejkaPoruszaniaClear();
            BuildMovementOrder();
        }
    } catch (const std::exception& e) {
        if (!failed) {
            failed = true;
            failure = MessageOf(e);
        }
    }
    if (!running)
        FCrossedFieldsBlank = crossedFieldsBlank;
    // Whatever failed, no run leaves a field behind as the one being calculated, nor
    // the module started.
    SetObliczanePole(outerField.Get());
    pf->FObliczanePoleTempNrPola = outerTempNr;
    // A nested run shares these lists with the run around it, whose fields may still be waiting;
    // only the outermost run may empty them.
    if (!nested) {
        FCalcInProgress.Clear();
        FTestInProgress.Clear();
    }
    if (started) {
        try {
            FTecla3DLL->StopObliczenia(pf.Get());
        } catch (const std::exception& e) {
            core::LogFailure(core::lcCore(), QStringLiteral("StopObliczenia: ") + MessageOf(e));
        } catch (...) {
            core::LogFailure(core::lcCore(), QStringLiteral("StopObliczenia: unknown exception"));
        }
    }
    LeaveCalculateLevel();
    if (failed)
        ReportCalculationFailure(failure);
    // A run inside a run or a load is told with that one; the observers hear of it
    // once the document has left its calculation level (and the program's folder).
    if (!nested && FObservedLoads == 0 && FObservers) {
        if (FCalculateLevel == 0)
            NotifyObservers(interfaces::dek_Calculated);
        else
            FRunToTell = true;
    }
}

// With TestOnly false the order is calculate (left out for formatOnly), format, then test (left
// out for CalculateOnly); with TestOnly true only the tests run. PrzekazBledyDoPol follows the
// tests because they can still add module errors. A sub-field rebuild asked for by a command comes
// last, when no pass is walking the queue any more.
void TTecla3Fields::RunPasses(TTecla3Field* Sender, bool CalculateOnly, bool TestOnly, bool formatOnly, bool Allways)
{
    TPolaFormul_implement& pf = *FPolaFormul;
    pf.nrPolaZmienianego = 0;
    platform::IntfPtr<TTecla3Field> sender(Sender);
    if (sender) {
        // A single switch stands for its switch group.
        if (sender->ValueType() == vt_Bool)
            if (auto* one = dynamic_cast<TPrzelacznikField*>(sender.Get()); one && one->Przelaczniki())
                sender = one->Przelaczniki();
        pf.FpoleNadawca = Allways ? nullptr : sender.Get();
        pf.nrPolaZmienianego = sender->GetnrPola();
    }
    const uint16_t changed = pf.nrPolaZmienianego;
    std::vector<uint16_t>& queue = pf.Kolejki().FKolejkaObliczen;

    if (!TestOnly) {
        if (!formatOnly) {
            // The calculation pass works on the queue as it is now; commands may take a
            // new one meanwhile, which the next run gets.
            const std::vector<uint16_t> saved = queue;
            // Put back when the calculation block ends, also on an exception, so that formatting
            // and testing walk the order this pass started with. The loop below reads queue.size()
            // afresh on each turn, because a command may replace the queue's contents while it
            // runs.
            TOnExit restore([&pf, &saved] { pf.Kolejki().FKolejkaObliczen = saved; });
            {
                if (Allways && FTecla3DLL)
                    FTecla3DLL->SetTrwaBlokadaRozkazow(true);
                TOnExit unlock([this, Allways] {
                    if (Allways && FTecla3DLL)
                        FTecla3DLL->SetTrwaBlokadaRozkazow(false);
                });
                CalculateFieldByNumber(0, false);
            }
            size_t start = 0;
            // Starts at the sender instead of the front: with a queue of 0, 5, 12, 7 and sender
            // 12, start becomes 2 and only 12 and 7 are calculated. A symbol that matches no queue
            // entry leaves start at the queue's size, so that this loop calculates nothing and
            // field 0 alone has been run.
            if (ObliczeniaOdPolaNadawcy && sender) {
                const QString symbol = sender->Symbol();
                start = queue.size();
                for (size_t i = 0; i < queue.size(); ++i) {
                    if (QString::number(queue[i]) != symbol)
                        continue;
                    TTecla3Field* f = pf.FieldByNrPola(queue[i], 0, false);
                    if (f && f->ValueType() != vt_Bool) {
                        start = i;
                        break;
                    }
                }
            }
            for (size_t i = start; i < queue.size(); ++i) {
                if (queue[i] == 0)
                    continue;
                CalculateFieldByNumber(queue[i], true);
                if (pf.CzyKoniecObliczen())
                    break;
            }
        }

        // The calculation pass may have ended early through this flag; left set, it would keep the
        // queue's fields from being formatted.
        pf.SetKoniecObliczen(false);
        FSettings->Set_OrgValue(true);
        auto formatOne = [&pf, this, changed](uint16_t nr) {
            pf.CzyTrwaFormatowanieTekstowWyswietlanych = true;
            TOnExit off([&pf] { pf.CzyTrwaFormatowanieTekstowWyswietlanych = false; });
            FormatField(nr, changed);
        };
        formatOne(0);
        for (size_t i = 0; i < queue.size(); ++i)
            if (queue[i] != 0 && !pf.CzyKoniecObliczen())
                formatOne(queue[i]);

        if (!CalculateOnly) {
            pf.SetKoniecObliczen(false);
            // A copy, because commands carried out during a test may replace the queue while it is
            // walked.
            const std::vector<uint16_t> copy = queue;
            for (const uint16_t nr : copy)
                if (nr != 0)
                    TestField(nr, changed);
            TestInvalidTexts(copy);
        }
    } else if (!CalculateOnly) {
        // Tested "in this run": what a run before tested is tested again.
        for (int32_t i = 0; i < pf.Count(); ++i)
            pf.GetPole(i)->SetPrzetestowane(false);
        TestField(0, changed);
        const std::vector<uint16_t> copy = queue;
        for (const uint16_t nr : copy)
            if (nr != 0)
                TestField(nr, changed);
        TestInvalidTexts(copy);
    }
    if (!TestOnly)
        pf.FCzyTest = false;

    pf.PrzekazBledyDoPol();

    if (!TestOnly && FZmienPodpolaPoObliczeniach) {
        TOnExit clear([this] { FZmienPodpolaPoObliczeniach = false; });
        if (FTecla3DLL && FTecla3DLL->CzyZmianaPodpol(&pf)) {
            // The rebuild may take fields out: none of them stays the field being calculated.
            SetObliczanePole(nullptr);
            pf.FObliczanePoleTempNrPola = 0;
            SetUaktualnijPodpola(true);
            FKolejkaPoruszaniaAllFields.reset();
            UpdatePolaFormul();
            SetUaktualnijPodpola(false);
            if (OnSubfieldsUpdate)
                OnSubfieldsUpdate(this);
            BuildMovementOrder();
        }
    }
}

// --- One field -------------------------------------------------------------------------

void TTecla3Fields::CalculateFieldByNumber(uint16_t NrPola, bool TempAllowed)
{
    TPolaFormul_implement& pf = *FPolaFormul;
    platform::IntfPtr<TTecla3Field> field;
    bool created = false;
    if (NrPola != 0) {
        field = pf.FieldByNrPola(NrPola, 0, false);
        if (!field && TempAllowed) {
            // With TempAllowed an unknown number gets a field made for this calculation. It stays
            // only if a result was written to it or it was modified; otherwise it is removed
            // below, after the call-back object has stopped pointing to it. When no field could be
            // made, the number alone is recorded in FObliczanePoleTempNrPola.
            field = pf.FieldByNrPola(NrPola, 0, true);
            created = bool(field);
        }
    }
    pf.FObliczanePoleTempNrPola = (!field && TempAllowed) ? NrPola : 0;
    CalculateField(field.Get(), NrPola, pf.nrPolaZmienianego);
    if (created && !field->GetBylZapisWyniku() && !field->GetModified()) {
        if (pf.obliczanePole.Get() == field.Get())
            SetObliczanePole(nullptr);
        pf.UsunPole(field.Get());
    }
}

// Resets the state that belongs to one calculation, on the field and on the call-back object, then
// asks the module to calculate. Field may be null, as it is for field 0, and the module is still
// called with the number. A vt_Bool field is reset but not passed to the module.
void TTecla3Fields::CalculateField(TTecla3Field* Field, uint16_t NrPola, uint16_t nrPolaZmienianego)
{
    TPolaFormul_implement& pf = *FPolaFormul;
    SetObliczanePole(Field);
    if (Field) {
        Field->SetPrzetestowane(false);
        if (!FNieZerujWynikowe) {
            Field->SetWynikowe(false);
            Field->SetCzyZeraWidoczne(false);
        }
        Field->SetObliczone(false);
        Field->SetModified(false);
        Field->SetZmienioneObliczane(NrPola == nrPolaZmienianego);
        Field->SetBylZapisWyniku(false);
        Field->SetBylZapisWynikuWFormatujPole(false);
    }
    pf.SetNieDajBleduNiezgodnosci(false);
    pf.SetniePokazujBleduPola(false);
    FSettings->Set_bladSys(0);
    FSettings->Set_OrgValue(true);
    FSettings->Set_orgValueWrite(true);
    pf.FCzyTest = false;
    FSettings->Set_czyTest(false);
    pf.SetBylBlad(false);
    pf.SetWszystkieKwotyNZ(false);
    if (Field && Field->ValueType() == vt_Bool)
        return;
    if (!FTecla3DLL)
        return;
    uint16_t first = 0;
    if (FTecla3DLL->ObliczPole(&pf, NrPola, nrPolaZmienianego, first)) {
        RunCommands(false);
        if (TTecla3Field* now = pf.obliczanePole.Get())
            now->SetZmienioneObliczane(false);
        return;
    }
    bool entered = false;
    // The module returned false and named in first a field that must be calculated before this
    // one. If 10 needs 20, then 20 is calculated and 10 again from the start, reset included; 10
    // may next name 30, and so on until the module returns true. A cycle becomes a module error
    // and ends this field, not the run.
    if (!FCalcInProgress.Ask(NrPola, first, entered)) {
        pf.AddError(NrPola, rb_BladSysHigh, CalculationCycleText(NrPola, first));
        return;
    }
    TOnExit done([this, entered] {
        if (entered)
            FCalcInProgress.Done();
    });
    CalculateFieldByNumber(first, false);
    CalculateFieldByNumber(NrPola, false);
}

// Turns orgValueWrite off, which CalculateField and TestField turn on again for their own work.
// Field 0 is looked up through RunField, so FPole0 is formatted if there is one; without a field
// object the module is not called.
void TTecla3Fields::FormatField(uint16_t NrPola, uint16_t nrPolaZmienianego)
{
    TPolaFormul_implement& pf = *FPolaFormul;
    FSettings->Set_orgValueWrite(false);
    platform::IntfPtr<TTecla3Field> field(RunField(NrPola));
    SetObliczanePole(field.Get());
    pf.FCzyTest = false;
    FSettings->Set_czyTest(false);
    if (field) {
        field->SetBylZapisWyniku(false);
        field->SetBylZapisWynikuWFormatujPole(false);
        field->SetPrzetestowane(false);
    }
    pf.SetBylBlad(false);
    if (field && field->ValueType() != vt_Bool && FTecla3DLL) {
        FTecla3DLL->FormatujPole(&pf, NrPola, nrPolaZmienianego);
        field->ApplyOutputTextSeparators();
    }
}

// Runs the module's calculation once more with the test flag on, then the field's own Test. A
// field already marked as tested is passed over, which keeps one reached earlier through a range
// command from being tested twice; field 0 is exempt from that check. The module is given 0 as the
// changed number, while nrPolaZmienianego is merely handed down to the recursive calls.
void TTecla3Fields::TestField(uint16_t NrPola, uint16_t nrPolaZmienianego)
{
    TPolaFormul_implement& pf = *FPolaFormul;
    platform::IntfPtr<TTecla3Field> field(RunField(NrPola));
    SetObliczanePole(field.Get());
    if (field && field->GetPrzetestowane() && NrPola != 0)
        return;
    pf.SetNieDajBleduNiezgodnosci(false);
    pf.SetniePokazujBleduPola(false);
    FSettings->Set_bladSys(0);
    FSettings->Set_OrgValue(true);
    FSettings->Set_orgValueWrite(true);
    pf.SetWszystkieKwotyNZ(false);
    pf.FCzyTest = true;
    FSettings->Set_czyTest(true);
    pf.SetBylBlad(false);
    if (!field || field->ValueType() == vt_Bool || !FTecla3DLL)
        return;
    uint16_t first = 0;
    if (FTecla3DLL->ObliczPole(&pf, NrPola, 0, first)) {
        RunCommands(true);
        if (!pf.GetniePokazujBleduPola())
            if (platform::IntfPtr<TTecla3Field> now(pf.obliczanePole); now) {
                now->Test();
                now->SetPrzetestowane(true);
                if (now->GetnrPola() != 0 && now->GetModified()) {
                    pf.MarkIsModified();
                    FModifiedFlag = true;
                }
            }
        return;
    }
    bool entered = false;
    // Kept apart from FCalcInProgress, so that a number asked for while calculating is not taken
    // for a repeat when it is asked for again while testing.
    if (!FTestInProgress.Ask(NrPola, first, entered)) {
        pf.AddError(NrPola, rb_BladSysHigh, CalculationCycleText(NrPola, first));
        return;
    }
    TOnExit done([this, entered] {
        if (entered)
            FTestInProgress.Done();
    });
    TestField(first, nrPolaZmienianego);
    TestField(NrPola, nrPolaZmienianego);
}

void TTecla3Fields::TestInvalidTexts(const std::vector<uint16_t>& Tested)
{
    TPolaFormul_implement& pf = *FPolaFormul;
    std::vector<uint16_t> queued = Tested;
    std::sort(queued.begin(), queued.end());
    for (int32_t i = 0; i < pf.Count(); ++i) {
        platform::IntfPtr<TTecla3Field> field(pf.GetPole(i));
        // An alias answers for the field it stands for, which is in the list itself.
        if (!field || dynamic_cast<TTecla3FieldAlias*>(field.Get()) || field->ValueType() == vt_Bool
            || field->GetInvalidTextValue().isEmpty())
            continue;
        // The queue's own fields had their test with the module's word on them.
        const uint16_t nr = field->GetnrPola();
        // RunField finds one field per number, so a further field with a queued number had no test
        // from the queue; comparing the pointers lets it through to its own Test.
        if (nr == 0 || (std::binary_search(queued.begin(), queued.end(), nr) && RunField(nr) == field.Get()))
            continue;
        SetObliczanePole(field.Get());
        pf.SetniePokazujBleduPola(false);
        pf.FCzyTest = true;
        FSettings->Set_czyTest(true);
        field->Test();
        field->SetPrzetestowane(true);
    }
}

// --- Commands ------------------------------------------------------------------------

void TTecla3Fields::RunCommands(bool Testing)
{
    // Carries out the posted commands, first in, first out. Calculating a range calls the module
    // again, which may post more; the nested RunCommands returns at once because of the flag, and
    // this loop picks the new commands up from the same list.
    TPolaFormul_implement& pf = *FPolaFormul;
    if (pf.trwaWykonywanieRozkazow)
        return;
    pf.trwaWykonywanieRozkazow = true;
    TOnExit clear([&pf] { pf.trwaWykonywanieRozkazow = false; });
    std::vector<uint16_t> marks;
    std::deque<platform::IntfPtr<IRozkaz>>& commands = pf.Kolejki().FListaRozkazow;
    const std::vector<uint16_t>& queue = pf.Kolejki().FKolejkaObliczen;
    while (!commands.empty()) {
        const platform::IntfPtr<IRozkaz> command = commands.front();
        switch (command->GetTypRozkazu()) {
        case rz_ObliczajPola: {
            const auto* range = dynamic_cast<const TRozkaz_ObliczajPola*>(command.Get());
            if (!range)
                break;
            if (Testing) {
                TTecla3Field* sender = pf.FpoleNadawca;
                pf.FpoleNadawca = nullptr;
                TOnExit back([&pf, sender] { pf.FpoleNadawca = sender; });
                MarkQueueRange(range->nrPolaOd, range->nrPolaDo, nullptr, true);
                break;
            }
            // One slot per queue position, so consecutive ranges that overlap mark a field once
            // and the calculation follows the queue's order: with queue 3, 5, 8, 9 the ranges 5 to
            // 8 and 3 to 5 give 3, 5, 8. A change of queue length starts the marks afresh.
            if (marks.size() != queue.size())
                marks.assign(queue.size(), 0);
            MarkQueueRange(range->nrPolaOd, range->nrPolaDo, &marks, false);
            // Consecutive ranges are gathered, so that a field is calculated once.
            if (commands.size() > 1 && commands[1]->GetTypRozkazu() == rz_ObliczajPola)
                break;
            TTecla3Field* sender = pf.FpoleNadawca;
            pf.FpoleNadawca = nullptr;
            TOnExit back([&pf, sender] { pf.FpoleNadawca = sender; });
            for (size_t i = 0; i < marks.size(); ++i)
                if (marks[i] != 0) {
                    const uint16_t nr = marks[i];
                    marks[i] = 0;
                    CalculateFieldByNumber(nr, true);
                }
            break;
        }
        case rz_WezKolPoruszania:
            pf.KolejkaPoruszaniaClear();
            KolejkaPoruszaniaClear();
            BuildMovementOrder();
            break;
        case rz_WezKolObliczen:
            pf.KolejkaObliczenClear();
            pf.WypelnijKolejkeObliczen();
            break;
        case rz_WezPodpola:
            FZmienPodpolaPoObliczeniach = true;
            break;
        default:
            break;
        }
        // A nested Calculate clears the command list, so the front is removed only if it still is
        // the command just handled.
        if (!commands.empty() && commands.front() == command)
            commands.pop_front();
    }
}

// The range runs by queue position, not by number. If From is not in the queue nothing happens; if
// To does not occur at or after From, the range runs to the queue's end. The local copy keeps the
// iterators valid when a test changes the queue, and the size check skips positions beyond Marks.
void TTecla3Fields::MarkQueueRange(uint16_t From, uint16_t To, std::vector<uint16_t>* Marks, bool Testing)
{
    const std::vector<uint16_t> queue = FPolaFormul->Kolejki().FKolejkaObliczen;
    const auto first = std::find(queue.begin(), queue.end(), From);
    if (first == queue.end())
        return;
    auto last = std::find(first, queue.end(), To);
    if (last != queue.end())
        ++last;
    const uint16_t changed = FPolaFormul->nrPolaZmienianego;
    for (auto it = first; it != last; ++it) {
        if (Testing)
            TestField(*it, changed);
        else if (Marks && size_t(it - queue.begin()) < Marks->size())
            (*Marks)[size_t(it - queue.begin())] = *it;
    }
}

} // namespace calc::document
