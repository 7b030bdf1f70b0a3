// The forms chooser over a catalogue of 2,000 forms under one section node, as the
// user meets it: "LATENCY chooseropen_ms", the median wall time from showing a new
// chooser (the section tree built, the list filled and sorted) to its first paint,
// over 11 choosers; "LATENCY chooserfilter_ms", the median time of the refill that
// one more typed character starts (the search key of every title, the list filled
// again and painted), over the characters of several searches. Each refill's count
// is checked against the same filter computed directly. Targets: 100 ms and 16 ms.
#include "app/dialogs/wyborformularzyform.h"

#include "core/base/interfacedobject.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formcatalogueaccess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds one synthetic catalogue and drives a real chooser over it in two passes. MakeForms fills
// a shared list of TBenchForm objects, and TBenchChooser supplies a section tree of TBenchEntry
// objects with the same symbols, so list and tree describe the same forms. main first opens a
// fresh chooser per run, then keeps a single chooser and types searches into it, calling the timer
// handler itself. Row counts are checked outside the timed spans, and one mismatch makes the exit
// code 1.
constexpr int kForms = 2000;

// A catalogue entry as the chooser reads it.
class TBenchForm final : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormParam_ver1_0>
{
public:
    QString FSymbol, FTitle;
    bool FOffLine = true;
    // The counts of children, data streams and sections are 0, so a caller that loops up to them
    // never reaches the null pointers of the indexed getters.
    int32_t ChildFormParamCount() override { return 0; }
    int32_t DataStreamDefaultCount() override { return 0; }
    QString GetAttachedFiles(bool) override { return {}; }
    platform::IntfPtr<interfaces::IFormParam_ver1_0> GetChildFormParam(int32_t) override { return {}; }
    int32_t CountMax() override { return 0; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> DataDoc() override { return {}; }
    bool GetForDownload() override { return false; }
    QString ModuleFileName() override { return {}; }
    QString ModuleName() override { return {}; }
    int32_t GetModuleSize() override { return 0; }
    int32_t GetModuleTime() override { return 5; }
    int32_t NewModuleTime() override { return FSymbol.size() % 7 == 0 ? 6 : 5; }
    bool Current() override { return true; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> Get_DataStream(int32_t) override { return {}; }
    platform::TDateTime DateEnd() override { return 0; }
    platform::TDateTime DateStart() override { return 0; }
    int32_t FormType() override { return 0; }
    QString GroupName() override { return {}; }
    QString GroupSymbol() override { return {}; }
    int32_t IntVersion() override { return 1; }
    bool LastCurrent() override { return true; }
    bool OffLine() override { return FOffLine; }
    bool HiddenModule() override { return false; }
    int32_t SectionCount() override { return 0; }
    platform::IntfPtr<interfaces::IFormSection_ver1_0> Get_Sections(int32_t) override { return {}; }
    QString ShortTitle() override { return {}; }
    QString Symbol() override { return FSymbol; }
    int32_t Technology() override { return 0; }
    bool TestVersion() override { return false; }
    QString Title() override { return FTitle; }
    QString MakeAlias(int32_t) override { return {}; }
    void SetForDownload(bool) override { }
    interfaces::TModuleVersionActual ModuleVersionActual() override { return interfaces::mva_aktualny; }
    QString GetFileName() override { return {}; }
};

// The same entry as the forms tree holds it.
class TBenchEntry final : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormEntryAccess>
{
public:
    explicit TBenchEntry(const QString& Symbol) : FSymbol(Symbol) { }
    QString Get_Symbol() override { return FSymbol; }
    int32_t DataStreamDefaultCount() override { return 0; }
    platform::IntfPtr<interfaces::IDataStreamAccess> Get_DataStream(int32_t) override { return {}; }
    bool Get_Current() override { return true; }
    platform::TDateTime Get_EndDate() override { return 0; }
    bool Get_OffLine() override { return true; }
    int32_t Get_SectionsCount() override { return 0; }
    platform::IntfPtr<interfaces::IFormSectionAccess> Get_Sections(int32_t) override { return {}; }
    bool Get_TestVersion() override { return false; }

private:
    QString FSymbol;
};

// UTF-8 fragments, some with Polish letters and some of two words, so titles and searches also
// exercise non-ASCII text.
const char* const kWords[] = {"Zeznanie", "Deklaracja",  "Informacja",  "Wniosek",         "Zawiadomienie", "Załącznik",
                              "podatku",  "dochodów",    "składek",     "osoby",           "fizycznej",     "prawnej",
                              "rocznej",  "miesięcznej", "o wysokości", "zryczałtowanego", "od towarów",    "i usług"};

app::TFormsListPtr MakeForms()
{
    auto list = std::make_shared<app::TFormsList>();
    for (int i = 0; i < kForms; ++i) {
        auto form = core::NewIntf<TBenchForm>();
        form->FSymbol = QStringLiteral("F-%1").arg(i);
        // The number keeps titles distinct while the letter repeats every 26 forms: form 27 starts
        // with "B-27".
        QString title = QStringLiteral("%1-%2").arg(QChar(u'A' + i % 26)).arg(i);
        // Steps of 5 modulo the 18 fragments give six different ones per title, and the factor 7
        // shifts the start from form to form. Form 0 takes fragments 0, 5, 10, 15, 2 and 7, form 1
        // starts at 7.
        for (int w = 0; w < 6; ++w)
            title += u' ' + QString::fromUtf8(kWords[(i * 7 + w * 5) % std::size(kWords)]);
        form->FTitle = title;
        // Every ninth form, starting with form 0, is not off-line: 223 of the 2,000.
        form->FOffLine = i % 9 != 0;
        list->push_back({platform::IntfPtr<interfaces::IFormParam_ver1_0>(form.Get()), false});
    }
    return list;
}

// A chooser whose tree holds the bench's forms under "Wszystkie" and a few sections.
class TBenchChooser final : public app::TWyborFormularzyForm
{
public:
    explicit TBenchChooser(const app::TFormsListPtr& Forms) : FForms(Forms) { }
    std::unique_ptr<model::TSectionFormsTreeNode> CreateFormsTree(bool& ANotOffLine) override
    {
        auto root = std::make_unique<model::TSectionFormsTreeNode>();
        // All entries go into this one node; its siblings and the 20 sections below it stay
        // without forms and only add nodes to the tree.
        model::TSectionFormsTreeNode* all = root->NewNode({false, false, QStringLiteral("Wszystkie"), {}});
        for (const char* name : {"Najaktualniejsze", "Nieaktualne", "Testowe"})
            root->NewNode({false, false, QString::fromUtf8(name), {}});
        for (int s = 0; s < 20; ++s)
            all->NewNode({false, false, QStringLiteral("Sekcja %1").arg(s), {}});
        // Each call makes new entry objects from the shared list. The symbol is what ties an entry
        // to its form, so it must be taken from the list and not generated again.
        for (const app::TRFormsList& entry : *FForms) {
            const auto access = core::NewIntf<interfaces::IFormEntryAccess, TBenchEntry>(entry.FParam->Symbol());
            all->Value().FormsParam.push_back(access);
        }
        ANotOffLine = true;
        return root;
    }

private:
    // Shared with main and the other choosers; the catalogue is built once, outside the
    // measurements.
    app::TFormsListPtr FForms;
};

int Expected(const app::TFormsList& AForms, const QString& ASearch)
{
    // The search and the titles go through the same key function, so they compare in the same
    // form. A search whose key is empty matches every form, which is also what an empty field must
    // show.
    const QString key = app::MakeSearchKey(ASearch);
    return int(std::count_if(AForms.begin(), AForms.end(), [&key](const app::TRFormsList& Entry) {
        return key.isEmpty() || app::MakeSearchKey(Entry.FParam->Title()).contains(key);
    }));
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty. With
// 11 samples the result is the sixth smallest; with an even count it is the upper of the two
// middle ones, for 36 samples the 19th.
double Median(std::vector<double> ATimes)
{
    std::sort(ATimes.begin(), ATimes.end());
    return ATimes[ATimes.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const app::TFormsListPtr forms = MakeForms();
    // Once false it stays false, and the && then skips the later checks too.
    bool correct = true;

    std::vector<double> opens;
    // Twelve runs give the 11 samples, as the first is dropped. Each run has its own chooser,
    // since a second show of the same one would not be a first opening.
    for (int run = 0; run < 12; ++run) {
        TBenchChooser chooser(forms);
        chooser.SetFormsList(forms);
        // Started after the construction and SetFormsList, so neither counts towards the opening
        // time.
        QElapsedTimer timer;
        timer.start();
        chooser.show();
        // repaint paints at once instead of queueing, and processEvents delivers what show left in
        // the queue, so the first paint falls inside the timed span.
        chooser.repaint();
        QCoreApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // Nothing has been typed yet, so the whole catalogue must be listed.
        correct = correct && chooser.FormsListBox->count() == kForms;
        if (run > 0) // the first one warms the caches up
            opens.push_back(ms);
    }

    std::vector<double> refills;
    {
        // One chooser serves all the searches, and its opening is not timed.
        TBenchChooser chooser(forms);
        chooser.SetFormsList(forms);
        chooser.show();
        QCoreApplication::processEvents();
        for (const QString& search : {QStringLiteral("zezna"), QStringLiteral("deklaracja po"), QStringLiteral("a-1"),
                                      QStringLiteral("informacja"), QStringLiteral("złącz")}) {
            // Back to the full list before each search, untimed, so that its first character
            // always narrows from all the forms.
            chooser.EditFind->clear();
            chooser.EditFindTimerTimer();
            QString typed;
            for (const QChar c : search) {
                typed += c;
                // Set before the timer starts: the sample covers the refill and the paint, not the
                // edit field's own reaction to the text.
                chooser.EditFind->setText(typed);
                QElapsedTimer timer;
                timer.start();
                // Called directly, so the typing delay is not part of the sample. No events are
                // processed in this loop, so a pending timer does not get to refill the list in
                // between.
                chooser.EditFindTimerTimer();
                chooser.FormsListBox->repaint();
                refills.push_back(double(timer.nsecsElapsed()) / 1e6);
                // Expected makes the key of every title again, which is slow, so it runs only
                // after the sample is taken.
                correct = correct && chooser.FormsListBox->count() == Expected(*forms, typed);
            }
        }
    }
    // The five searches have 5, 13, 3, 10 and 5 characters, which makes 36 refill samples against
    // 11 openings.
    const double open = Median(opens);
    const double filter = Median(refills);
    std::printf("forms chooser over %d forms: open median %.2f ms, one typed character median %.2f ms "
                "(slowest %.2f ms)%s\n",
                kForms, open, filter, *std::max_element(refills.begin(), refills.end()),
                correct ? "" : " (LISTS DIFFER FROM THE DIRECT FILTER)");
    std::printf("LATENCY chooseropen_ms %.3f\n", open);
    std::printf("LATENCY chooserfilter_ms %.3f\n", filter);
    // The figures are printed even when a count was wrong; only the exit code and the note in the
    // summary tell.
    return correct ? 0 : 1;
}
