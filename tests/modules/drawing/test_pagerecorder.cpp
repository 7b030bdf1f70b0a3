/*
 * Runs drawing scripts through a scripted module and checks what the recorder keeps of them. Load
 * writes a script beside a copy of the sample module and activates an adapter on it; RecordPage
 * then plays one page, and the tests read back the page's entries, the adapter's field lists and
 * the module's call log. The log must be cleared after loading where a test looks at the calls of
 * recording alone. The parameterised tests run once with a wide module and once with an ANSI one,
 * so texts are read through helpers that follow the mode.
 */
#include "../modulefixture.h"
#include "modules/drawing/pagerecorder.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/text.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace modules;
using namespace interfaces;
using namespace testsupport;

namespace {

// One text mode: the sample module to copy and the value ModeW must report once that module is
// loaded.
struct TModeCase
{
    const char* file;
    bool wide;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TModeCase. Without it a failing case would be shown as raw bytes instead of the module's name.
void PrintTo(const TModeCase& c, std::ostream* os)
{
    *os << c.file;
}

// What every scripted module needs to load: one colour and two pages.
const char* const kLoadable = "4 = 1\n51 = T:RYS\n88 = 3\n42 = 0\n43/1 = 255\n2/0 = 2\n";

// The scripted module of the mode, copied beside a drawing script of the test's own.
class DrawingModule : public ModuleFixture, public ::testing::WithParamInterface<TModeCase>
{
protected:
    // Returns an adapter that is already active, with the given drawing lines appended to
    // kLoadable. The first call in a test makes RYS1.Q3M and its script RYS1.Q3M.tab, the second
    // RYS2.Q3M, so two loads never share a file.
    platform::IntfPtr<TTecla3DLL> Load(const QString& drawing)
    {
        const QString name = QStringLiteral("RYS%1.Q3M").arg(++copies_);
        const QString file = CopyOfSample(QString::fromLatin1(GetParam().file), name);
        QFile script(file + QStringLiteral(".tab"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray(kLoadable) + drawing.toUtf8());
        // Closing flushes the text to disk, which must happen before SetActive loads the module
        // that goes with it.
        script.close();
        auto adapter = NewAdapter(file);
        adapter->SetActive(true);
        // A mismatch here would make TextOf and TextRecordTx read every text with the wrong
        // character type.
        EXPECT_EQ(adapter->ModeW(), GetParam().wide);
        return adapter;
    }

    // A text the module handed over, in its mode.
    QString TextOf(const void* p) const
    {
        // A null pointer gets a text of its own, so that a comparison can tell it from an empty
        // string.
        if (!p)
            return QStringLiteral("<nil>");
        if (GetParam().wide)
            return QString::fromUtf16(static_cast<const char16_t*>(p));
        return platform::DecodeCp1250(static_cast<const char*>(p));
    }

    // The text pointer of text record i of an entry (tRekTekstow or tRekTekstowA).
    const void* TextRecordTx(const TRProjectArr& entry, int i) const
    {
        // The header type is the same in both modes, but the array behind tab is not, so the cast
        // must follow the mode. The index is not checked against the header's count; callers pass
        // a record they know to exist.
        const void* tab = static_cast<const TRInfoHdrTeksty*>(entry.InfoHdr)->tab;
        if (GetParam().wide)
            return static_cast<const tRekTekstow*>(tab)[i].tx;
        return static_cast<const tRekTekstowA*>(tab)[i].tx;
    }

    // GoogleTest builds a new fixture for each test, so the numbering starts again at 1.
    int copies_ = 0;
};

INSTANTIATE_TEST_SUITE_P(TextModes, DrawingModule,
                         ::testing::Values(TModeCase{"SCRIPTW.Q3M", true}, TModeCase{"SCRIPTA.Q3M", false}));

// Each line reads @page/pass, a call, its named arguments, and then one record after each bar.
// RysujKreski with "| 1 2 3 4 5 | 6 7 8 9 10" therefore passes an array of two records. Field 12
// appears twice in pass 4 and must come out as 12_1 and 12_2, while field 3 with nil text must be
// left out of that list.
const char* const kEveryCall = R"(
@1/0 rObject czcionka="Arial CE" nrKoloru=2 nrKoloruBrush=3 stylBrush=1 wersjaDIG=1
@1/0 RysujKreski str=1 | 1 2 3 4 5 | 6 7 8 9 10
@1/0 RysujKreski0 | 11 12 13 14 15
@1/0 RysujObszary wzor=2 | 1 2 3 4
@1/0 RysujObszary0 wzor=3 | 5 6 7 8
@1/0 RysujRectangle | 1 2 3 4 5
@1/0 RysujRectangle0 ile=0 nil
@1/0 RysujRamki szer=40 wys=50 nrf=2 str=6 | 7 1 10 20 3 0 1
@1/0 RysujRamki0 szer=41 wys=51 nrf=3 str=7 | 8 2 11 21 3 1 0
@1/0 RysujOpisyPol szer=10 wys=20 gr=400 | 10 20 30 0 0 0 "Opis pola" 0
@1/0 RysujOpisyPol0 kat=900 | 10 20 30 0 0 0 "Opis 0" 0
@1/0 RysujOpisyPol1 kat=450 | 10 20 30 0 0 0 "Opis 1" 0
@1/0 RysujTeksty gr=700 | 1 2 3 0 0 0 "Zażółć gęślą jaźń" 0 | 4 5 6 0 0 0 nil 17
@1/0 RysujTeksty0 kat=100 | 1 2 3 0 0 0 "T0" 0
@1/0 RysujTeksty1 kat=200 | 1 2 3 0 0 0 "T1" 0
@1/0 RysujTekstyWPolach szer=100 wys=50 wyr=1 nrf=2 | 9 10 90 12 30 1 8 4 0
@1/0 RysujTekstyWPolach0 | 10 10 90 12 30 1 8 4 0
@1/0 RysujTekstyWPolachEx rowno=1 grKratki=3 | 11 10 90 12 30 1 8 4 0
@1/0 RysujTekstyWPolachEx0 rowno=1 grKratki=2 | 12 10 90 12 30 1 8 4 0
@1/3 PrzegladajTypyPol str=1 | 9 1 0.01 2 1 0
@1/3 PrzegladajTypyPol0 | 10 4 0 0 0 7
@1/0 RysujRysunki tlo=1 dane=5 | 0 0 100 100 "tło_BG.wmf" | 0 0 1 1 nil
@1/4 PrzegladajNumeryPol | 12 0 "12a" | 12 0 "12b" | 3 0 nil
@1/2 PrzegladajSymbolePol | 12 0 "K_12" "Część A" 1 0 | 13 0 "-" "Część B" 2 0
@1/1 PrzegladajTekstyDoPol | 12 0 "opis pola 12" 0
@1/0 GetrObject
@1/0 SetrObject zeruj
@1/0 LogRObject nrKoloru
@1/0 SetrObject nil
@1/0 LogRObject nrKoloru
)";

// Plays the whole script once and checks the result from three sides: the entries in the page, the
// lists in the adapter, and the order of calls the module saw.
TEST_P(DrawingModule, RecordsEveryCallBackOfItsInterface)
{
    auto adapter = Load(QString::fromUtf8(kEveryCall));
    // Drops what loading wrote to the log, so the order checked at the end begins with the
    // recording.
    ClearLog(*adapter);
    RecordPage(*adapter, 1);

    auto pages = adapter->GetProjectArrList();
    TProjectArr* page = pages->GetProjectArr(0);
    // Entries follow the order of the passes, not of the script: both type calls of pass 3 come
    // before everything from pass 0. Passes 4, 2 and 1 add no entry, which leaves 21.
    const TProjectArrTypeId kinds[] = {
        pat_TypyPol, pat_TypyPol, // pass 3 runs first
        pat_Kreski,  pat_Kreski,   pat_Obszary,  pat_Obszary,  pat_Rectangle, pat_Rectangle, pat_Ramki,
        pat_Ramki,   pat_OpisyPol, pat_OpisyPol, pat_OpisyPol, pat_Teksty,    pat_Teksty,    pat_Teksty,
        pat_Pola,    pat_Pola,     pat_Pola,     pat_Pola,     pat_Rysunki,
    };
    // An assertion rather than an expectation, because the fixed indexes below reach up to entry
    // 20.
    ASSERT_EQ(page->Count(), int(std::size(kinds)));
    for (int i = 0; i < page->Count(); ++i)
        EXPECT_EQ(int(page->Items(i)->IdType), int(kinds[i])) << "entry " << i;
    EXPECT_EQ(adapter->ProjectArrCount(0), page->Count());

    // The types come from pass 3, before the module set its font name.
    EXPECT_EQ(QString::fromUtf16(page->Items(0)->FontName), QString());
    // The unary plus in these checks hands the macro a copy of the value instead of a reference to
    // the field itself.
    const auto* types = static_cast<const TRInfoHdrTypyPol*>(page->Items(0)->InfoHdr);
    EXPECT_EQ(+types->str, 1);
    EXPECT_EQ(+static_cast<const tRTypowPol*>(types->tab)[0].zaokr, 0.01L);
    const auto* types0 = static_cast<const TRInfoHdrTypyPol*>(page->Items(1)->InfoHdr);
    // The last number of the script's record, 7, with the zeros before it showing that the columns
    // are not shifted.
    EXPECT_EQ(+static_cast<const tRTypowPol*>(types0->tab)[0].skladDaty, 7);

    const auto* lines = static_cast<const TRInfoHdrKreski*>(page->Items(2)->InfoHdr);
    ASSERT_EQ(+lines->ile, 2);
    // Second record, fourth number: 6 7 8 9 gives 9. Reading the second record also proves that
    // the whole array was copied with the right stride.
    EXPECT_EQ(+static_cast<const tRekKreski*>(lines->tab)[1].y2, 9);
    EXPECT_EQ(page->Items(2)->nrKoloru, 2);
    // Colours are taken from the record object for lines too, but a line entry carries no font
    // name, unlike the frames checked below.
    EXPECT_EQ(page->Items(2)->FontName, nullptr);
    EXPECT_EQ(page->Items(4)->nrKoloruBrush, 3);
    EXPECT_EQ(static_cast<const TRInfoHdrObszary*>(page->Items(5)->InfoHdr)->wzor, 3);
    // A call with ile=0 and nil still leaves an entry, whose count is zero. Rectangles are read
    // through the line header here.
    EXPECT_EQ(+static_cast<const TRInfoHdrKreski*>(page->Items(7)->InfoHdr)->ile, 0) << "no array";
    EXPECT_EQ(+static_cast<const TRInfoHdrRamki*>(page->Items(9)->InfoHdr)->szer, 41);
    EXPECT_EQ(QString::fromUtf16(page->Items(9)->FontName), QStringLiteral("Arial CE"));
    EXPECT_EQ(page->Items(9)->CharSet, 238);

    // Index of the first field description: two type entries, then two each of lines, areas,
    // rectangles and frames, 2 + 4 * 2 = 10.
    const int opisy = 10;
    EXPECT_EQ(TextOf(TextRecordTx(*page->Items(opisy), 0)), QStringLiteral("Opis pola"));
    EXPECT_EQ(+static_cast<const TRInfoHdrTeksty*>(page->Items(opisy)->InfoHdr)->gr, 400);
    // The plain call names no kat and records 0; the variants ending in 0 and 1 record the angle
    // they were given.
    EXPECT_EQ(+static_cast<const TRInfoHdrTeksty*>(page->Items(opisy)->InfoHdr)->kat, 0);
    EXPECT_EQ(static_cast<const TRInfoHdrTeksty*>(page->Items(opisy + 1)->InfoHdr)->kat, 900);
    EXPECT_EQ(static_cast<const TRInfoHdrTeksty*>(page->Items(opisy + 2)->InfoHdr)->kat, 450);
    // Three description entries follow index 10, so the texts start at 13, and three text entries
    // later the data fields start at 16.
    const int teksty = 13;
    EXPECT_EQ(TextOf(TextRecordTx(*page->Items(teksty), 0)), QStringLiteral("Zażółć gęślą jaźń"));
    // A nil text stays a null pointer and does not become an empty string.
    EXPECT_EQ(TextRecordTx(*page->Items(teksty), 1), nullptr);
    EXPECT_EQ(QString::fromUtf16(page->Items(teksty)->FontName), QStringLiteral("Arial CE"));
    EXPECT_EQ(static_cast<const TRInfoHdrTeksty*>(page->Items(teksty + 1)->InfoHdr)->kat, 100);
    EXPECT_EQ(static_cast<const TRInfoHdrTeksty*>(page->Items(teksty + 2)->InfoHdr)->kat, 200);

    const int pola = 16;
    // The first two calls have no grKratki argument and must record -1; the two Ex calls record
    // the 3 and 2 they pass.
    const int8_t grKratki[] = {-1, -1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const auto* hdr = static_cast<const TRInfoHdrPola*>(page->Items(pola + i)->InfoHdr);
        EXPECT_EQ(+hdr->grKratki, grKratki[i]) << i;
        // The four script records begin with 9, 10, 11 and 12, so the number identifies which call
        // produced the entry.
        EXPECT_EQ(+static_cast<const tRekTekstowWPolach*>(hdr->tab)[0].nrp, 9 + i);
        EXPECT_EQ(+static_cast<const tRekTekstowWPolach*>(hdr->tab)[0].maxZn, 8) << "wersjaDIG 1 keeps them";
    }
    EXPECT_EQ(+static_cast<const TRInfoHdrPola*>(page->Items(pola)->InfoHdr)->wys, 50);

    const auto* pictures = static_cast<const TRInfoHdrRysunki*>(page->Items(20)->InfoHdr);
    ASSERT_EQ(+pictures->ile, 2);
    EXPECT_EQ(+pictures->tlo, 1);
    EXPECT_EQ(+pictures->dane, 5);
    EXPECT_EQ(TextOf(static_cast<const tRekRysunkow*>(pictures->tab)[0].nazwa), QStringLiteral("tło_BG.wmf"));
    // As with texts, a picture without a name keeps a null pointer.
    EXPECT_EQ(+static_cast<const tRekRysunkow*>(pictures->tab)[1].nazwa, nullptr);

    // The field lists reach the adapter after their passes.
    EXPECT_EQ(adapter->FListaTekstowychNumerPol.Lines().ToStringArray(),
              (QStringList{QStringLiteral("12_1=12a"), QStringLiteral("12_2=12b")}));
    // Field 13 has the symbol "-" and is left out of the symbols, yet its section, Część B, still
    // appears in the section list.
    EXPECT_EQ(adapter->FListaSymboliPol.ToStringArray(), QStringList{QStringLiteral("12=K_12")});
    EXPECT_EQ(adapter->FListaSekcjiFormularza.ToStringArray(),
              (QStringList{QStringLiteral("Część A"), QStringLiteral("Część B")}));
    EXPECT_EQ(adapter->FListaOpisowPol.Lines().ToStringArray(), QStringList{QStringLiteral("12=opis pola 12")});

    QStringList log = CallLog(*adapter);
    log = log.mid(log.indexOf(QStringLiteral("9/"))); // after the symbol and version of the page list
    // The font calls come first with an empty name, since the module sets czcionka only in pass 0.
    // They are repeated with Arial CE after ZerujDruk and before the first page call, which is for
    // pass 3.
    const QStringList expected = {
        QStringLiteral("9/"),         QStringLiteral("10/"),           QStringLiteral("ZerujDruk/object"),
        QStringLiteral("9/Arial CE"), QStringLiteral("10/Arial CE"),   QStringLiteral("GetPageProc/1"),
        QStringLiteral("Page/1/3"),   QStringLiteral("GetPageProc/1"), QStringLiteral("Page/1/0"),
    };
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.mid(0, expected.size()), expected);
    EXPECT_TRUE(log.contains(QStringLiteral("GetrObject=object")));
    // The object ZerujDruk received is the program's own and is taken back; after
    // SetrObject(nil) a new, empty one takes its place.
    EXPECT_EQ(log.filter(QStringLiteral("R nrKoloru=")),
              (QStringList{QStringLiteral("R nrKoloru=2"), QStringLiteral("R nrKoloru=0")}));
    // The complete order of passes for a page is 3, 0, 4, 2, 1. GetPageProc entries do not contain
    // the filter text and drop out.
    EXPECT_EQ(log.filter(QStringLiteral("Page/1/")),
              (QStringList{QStringLiteral("Page/1/3"), QStringLiteral("Page/1/0"), QStringLiteral("Page/1/4"),
                           QStringLiteral("Page/1/2"), QStringLiteral("Page/1/1")}));
}

// Entries must own copies of their arrays, texts and font names. A pointer kept into the module's
// memory would show up here, because everything is read after the adapter has been let go.
TEST_P(DrawingModule, RecordsOutliveTheModuleThatDrewThem)
{
    auto adapter = Load(QStringLiteral("@1/0 rObject czcionka=\"Times CE\"\n"
                                       "@1/0 RysujTeksty | 1 2 3 0 0 0 \"Przychód\" 0\n"
                                       "@1/0 RysujRysunki | 0 0 9 9 \"rys.wmf\"\n"));
    RecordPage(*adapter, 1);
    // Taken before the adapter goes, since this reference is the test's only way to the records
    // afterwards.
    auto pages = adapter->GetProjectArrList();
    adapter->SetActive(false);
    adapter.Reset(); // the module is gone; the list is shared by module version and stays

    TProjectArr* page = pages->GetProjectArr(0);
    ASSERT_EQ(page->Count(), 2);
    EXPECT_EQ(TextOf(TextRecordTx(*page->Items(0), 0)), QStringLiteral("Przychód"));
    EXPECT_EQ(QString::fromUtf16(page->Items(0)->FontName), QStringLiteral("Times CE"));
    const auto* pictures = static_cast<const TRInfoHdrRysunki*>(page->Items(1)->InfoHdr);
    EXPECT_EQ(TextOf(static_cast<const tRekRysunkow*>(pictures->tab)[0].nazwa), QStringLiteral("rys.wmf"));
}

// Replacing works page by page: recording page 1 twice must neither double its entries nor touch
// those of page 2.
TEST_P(DrawingModule, RecordingAPageAgainReplacesItsRecords)
{
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 1 2 3 4 5\n"
                                       "@1/3 PrzegladajTypyPol | 9 1 0.01 2 1 0\n"
                                       "@2/0 RysujObszary | 1 2 3 4\n"));
    RecordPage(*adapter, 1);
    RecordPage(*adapter, 2);
    // Puts a leftover field type in the list, so that the count of 0 below can only come from the
    // second recording clearing it.
    adapter->TypyPolList.Add(tRTypowPol{});
    RecordPage(*adapter, 1);
    // One type entry and one line entry; appending instead of replacing would give 4.
    EXPECT_EQ(adapter->ProjectArrCount(0), 2);
    EXPECT_EQ(adapter->ProjectArrCount(1), 1) << "other pages are left alone";
    EXPECT_EQ(adapter->TypyPolList.Count(), 0) << "a conversion from page 1 starts without field types";
    // The line entry is second although the script names it first, because pass 3 is recorded
    // before pass 0.
    EXPECT_EQ(adapter->GetProjectArrItems(0, 1).IdType, pat_Kreski);
    EXPECT_EQ(adapter->GetProjectArrItems(0, 9).InfoHdr, nullptr) << "no such entry";

    RecordPage(*adapter, 0);
    EXPECT_EQ(adapter->ProjectArrCount(0), 2) << "page 0 runs nothing";
}

// With wersjaDIG=0 the extras are cleared in the caller's own data as well as in the recorded
// copy, so the log and the entry are checked separately.
TEST_P(DrawingModule, DataFieldsOfOldModulesLoseTheirExtrasInTheModuleToo)
{
    auto adapter = Load(QStringLiteral("@1/0 rObject wersjaDIG=0 param=0x400001 kt=30\n"
                                       "@1/0 RysujTekstyWPolach | 9 10 90 12 30 1 8 4 1 | 10 10 90 12 30 1 5 0 0\n"
                                       "@1/0 RysujTeksty1 kat=900 | 1 2 3 0 0 0 \"x\" 0\n"
                                       "@1/0 LogRObject param kt\n"));
    ClearLog(*adapter);
    RecordPage(*adapter, 1);
    const QStringList log = CallLog(*adapter);
    // Both records are reported, so the 8 and the 5 they were scripted with have each become 0 in
    // the module's array.
    EXPECT_TRUE(log.contains(QStringLiteral("maxZn=0,0"))) << log.join(u'\n').toStdString();
    // 0x400001 keeps its lowest bit and loses the high one, which leaves 1.
    EXPECT_TRUE(log.contains(QStringLiteral("R param=1")));
    EXPECT_TRUE(log.contains(QStringLiteral("R kt=0")));
    const TRProjectArr fields = adapter->GetProjectArrItems(0, 0);
    const auto* copy = static_cast<const tRekTekstowWPolach*>(static_cast<const TRInfoHdrPola*>(fields.InfoHdr)->tab);
    EXPECT_EQ(+copy[0].maxZn, 0);
    EXPECT_EQ(copy[0].paramPola, 0);
    EXPECT_EQ(copy[0].maskaHi, 0);
}

// Values set on the record object in the module are read back through the same object. The log is
// compared by whole lines, so 0xA0 must be printed as the decimal 160, and czcionka, which was
// never set, as nothing after the equals sign.
TEST_P(DrawingModule, RecordObjectTextsReachTheProgramInTheModulesMode)
{
    auto adapter = Load(QStringLiteral("@1/0 rObject bufTx=\"Łódź\" dlaSekcji=\"sekcja\" znakDec=0xA0 zaokr=0.5\n"
                                       "@1/0 LogRObject bufTx dlaSekcji znakDec zaokr czcionka\n"));
    ClearLog(*adapter);
    RecordPage(*adapter, 1);
    const QStringList log = CallLog(*adapter);
    EXPECT_TRUE(log.contains(QStringLiteral("R bufTx=Łódź"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("R dlaSekcji=sekcja")));
    EXPECT_TRUE(log.contains(QStringLiteral("R znakDec=160")));
    EXPECT_TRUE(log.contains(QStringLiteral("R zaokr=0.5")));
    EXPECT_TRUE(log.contains(QStringLiteral("R czcionka=")));
}

// Names are listed in page order, one per line. The repeated tło.wmf is kept, a nil name gives an
// empty line, and nie.wmf is missing because it is drawn in pass 1.
TEST_P(DrawingModule, ListsThePicturesOfEveryPageInPassZero)
{
    auto adapter = Load(QStringLiteral("@1/0 RysujRysunki | 0 0 1 1 \"tło.wmf\" | 0 0 1 1 \"b.wmf\"\n"
                                       "@1/1 RysujRysunki | 0 0 1 1 \"nie.wmf\"\n"
                                       "@2/0 RysujKreski | 1 2 3 4 5\n"
                                       "@2/0 RysujRysunki | 0 0 1 1 \"tło.wmf\" | 0 0 1 1 nil\n"));
    EXPECT_EQ(adapter->GetWMFFilesRequired(), QStringLiteral("tło.wmf\r\nb.wmf\r\ntło.wmf\r\n\r\n"));
    EXPECT_EQ(adapter->ProjectArrCount(0), 0) << "the collector records nothing";
}

// No picture means an empty result, without even a line end.
TEST_P(DrawingModule, AModuleWithoutPicturesListsNone)
{
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 1 2 3 4 5\n"));
    EXPECT_EQ(adapter->GetWMFFilesRequired(), QString());
}

// Has no mode parameter, since no module is loaded and no text is read.
class DrawingWithoutModule : public ModuleFixture
{ };

// The adapter names an existing module file but is never activated. Both entry points must then
// throw instead of returning an empty result.
TEST_F(DrawingWithoutModule, RecordingNeedsALoadedModule)
{
    auto adapter = NewAdapter(SampleModule(QStringLiteral("SCRIPTW.Q3M")));
    EXPECT_THROW(RecordPage(*adapter, 1), platform::Exception);
    EXPECT_THROW(adapter->GetWMFFilesRequired(), platform::Exception);
}

} // namespace
