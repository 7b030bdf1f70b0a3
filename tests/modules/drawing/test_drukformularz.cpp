/*
 * Tests the object a form module calls while drawing, which records the calls as entries of a
 * page. A TRecorder joins that object to a page; tests call through the wide interface W or the
 * ANSI interface A and read the entries and their headers back. Font, colours, charset and angle
 * lie in a record object shared by the calls, so they have to be set before the call they are
 * meant for. Field numbers, symbols and texts are collected in lists of the recording object
 * instead and compared as name=value lines.
 */
#include "../modulefixture.h"
#include "modules/drawing/drukformularz.h"
#include "modules/drawing/robject.h"
#include "modules/records/projectarr.h"
#include "platform/runtime/text.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace modules;
using namespace interfaces;

namespace {

// A call-back object recording into a page of its own, in wide or ANSI mode.
struct TRecorder
{
    // modeW decides which font buffer the mode-dependent calls read. It does not tie a test to W
    // or A, since both interfaces belong to the same object.
    explicit TRecorder(bool modeW) : druk(core::New<TDruk_Formularz_implement>())
    {
        druk->SetModeW(modeW);
        druk->SetProjectArr(&page);
    }

    IDruk_Formularz* W() { return druk.Get(); }
    IDruk_FormularzA* A() { return druk.Get(); }
    // GetrObject hands out a counted reference, which is given back at once; the pointer stays
    // usable because druk keeps its own. After SetrObject an earlier result may no longer be the
    // current object.
    tRObject_implement* RObject()
    {
        IRObject* r = druk->GetrObject();
        r->_Release();
        return tRObject_implement::FromW(r);
    }
    TRProjectArr* Entry(int i) { return page.Items(i); }
    template <class H>
    H* Hdr(int i)
    {
        // InfoHdr is untyped and the cast checks nothing, so H has to fit the entry's IdType.
        return static_cast<H*>(page.Items(i)->InfoHdr);
    }

    // Declared before druk and so destroyed after it, because druk works with a pointer to this
    // page.
    TProjectArr page;
    platform::IntfPtr<TDruk_Formularz_implement> druk;
};

QString Wide(const char16_t* p)
{
    // Null becomes a visible text, so a missing font differs from an empty one in a comparison.
    return p ? QString::fromUtf16(p) : QStringLiteral("<nil>");
}

TEST(DrukFormularz, RecordsEachKindWithTheRecordObjectsStateAtTheTime)
{
    TRecorder rec(true);
    tRObject_implement* r = rec.RObject();
    // 16 bytes are the seven letters of Verdana and the terminator, two bytes each. The ANSI
    // buffer gets a different name, so an entry tells which buffer was read.
    std::memcpy(r->Get_czcionka(), u"Verdana", 16);
    std::strcpy(r->Get_czcionkaA(), "Arial CE");
    r->Set_nrKoloru(4);
    r->Set_nrKoloruBrush(6);
    r->Set_stylBrush(1);

    tRekKreski line{1, 2, 3, 4, 5};
    tRekObszarow area{1, 2, 3, 4};
    tRekProstokatow frame{7, 1, 10, 20, 3, 0, 1};
    tRekTekstow text{};
    text.tx = u"Tekst";
    tRTypowPol type{};
    type.nrPola = 5;
    tRekRysunkow picture{};
    picture.nazwa = u"obraz.wmf";
    tRekTekstowWPolach field{};
    field.nrp = 9;

    // RysujKreski takes the index of the last record, while calls with a 0 at the end, such as
    // RysujObszary0, take the number of records. Here 0 and there 1 therefore both mean one
    // record.
    rec.W()->RysujKreski(&line, 0, 1);
    rec.W()->RysujObszary0(&area, 1, 3, 1);
    rec.W()->RysujRectangle(&line, 0, 1);
    rec.W()->RysujRamki(&frame, 0, 40, 50, 2, 6);
    // Changed between the calls so that entries 4 to 6 have to hold 204 and later ones 238 again.
    // Reading the record object at the end, and not at each call, would give them all the same
    // charset.
    r->Set_strKodowa(204);
    rec.W()->RysujTeksty0(&text, 1, 10, 20, 700, 900, 1);
    rec.W()->RysujOpisyPol0(&text, 1, 11, 21, 400, 0, 1);
    rec.W()->RysujTekstyWPolachEx0(&field, 1, 100, 200, 2, 3, 1, 4, 6);
    r->Set_strKodowa(0);
    rec.W()->PrzegladajTypyPol0(&type, 1, 3);
    rec.W()->RysujRysunki(&picture, 0, 1, 77, 0);

    // The checks below index nine entries, so a shorter page has to end the test here.
    ASSERT_EQ(rec.page.Count(), 9);
    const TProjectArrTypeId kinds[] = {pat_Kreski,   pat_Obszary, pat_Rectangle, pat_Ramki,  pat_Teksty,
                                       pat_OpisyPol, pat_Pola,    pat_TypyPol,   pat_Rysunki};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.Entry(i)->IdType, kinds[i]);
        EXPECT_EQ(rec.Entry(i)->nrKoloru, 4);
    }
    // PrintedLines, areas and rectangles carry no font; areas and rectangles the brush.
    EXPECT_EQ(rec.Entry(0)->FontName, nullptr);
    // The brush colour was 6 when the line was drawn, so 0 shows that a line leaves it out.
    EXPECT_EQ(rec.Entry(0)->nrKoloruBrush, 0);
    EXPECT_EQ(rec.Entry(1)->FontName, nullptr);
    EXPECT_EQ(rec.Entry(1)->nrKoloruBrush, 6);
    EXPECT_EQ(rec.Entry(1)->StylBrush, 1);
    EXPECT_EQ(rec.Entry(2)->StylBrush, 1);
    EXPECT_EQ(rec.Entry(3)->StylBrush, 0);
    // Others the wide buffer in wide mode, and the charset (238 for 0).
    EXPECT_EQ(Wide(rec.Entry(3)->FontName), QStringLiteral("Verdana"));
    EXPECT_EQ(rec.Entry(3)->CharSet, 238);
    EXPECT_EQ(rec.Entry(4)->CharSet, 204);
    EXPECT_EQ(rec.Entry(6)->CharSet, 204);
    EXPECT_EQ(rec.Entry(7)->CharSet, 238);
    EXPECT_EQ(Wide(rec.Entry(8)->FontName), QStringLiteral("Verdana"));

    // Unary plus makes a copy, since EXPECT_EQ binds its arguments to references and a packed
    // field cannot be bound to one.
    EXPECT_EQ(+rec.Hdr<TRInfoHdrKreski>(0)->ile, 1);
    EXPECT_EQ(+static_cast<const tRekKreski*>(rec.Hdr<TRInfoHdrKreski>(0)->tab)->gr, 5);
    EXPECT_EQ(rec.Hdr<TRInfoHdrObszary>(1)->wzor, 3);
    const auto* ramki = rec.Hdr<TRInfoHdrRamki>(3);
    EXPECT_EQ(+ramki->szer, 40);
    EXPECT_EQ(+ramki->wys, 50);
    EXPECT_EQ(ramki->nrf, 2);
    EXPECT_EQ(+ramki->str, 6);
    const auto* teksty = rec.Hdr<TRInfoHdrTeksty>(4);
    // 10, 20, 700 and 900 are the call's arguments in their order; being distinct, they reveal any
    // that were swapped.
    EXPECT_EQ(+teksty->szer, 10);
    EXPECT_EQ(+teksty->wys, 20);
    EXPECT_EQ(+teksty->gr, 700);
    EXPECT_EQ(+teksty->kat, 900);
    const auto* pola = rec.Hdr<TRInfoHdrPola>(6);
    EXPECT_EQ(+pola->szer, 100);
    EXPECT_EQ(+pola->wys, 200);
    EXPECT_EQ(pola->wyr, 2);
    EXPECT_EQ(pola->nrf, 3);
    EXPECT_EQ(+pola->rowno, 1);
    EXPECT_EQ(+pola->grKratki, 4);
    EXPECT_EQ(+pola->str, 6);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrTypyPol>(7)->str, 3);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrRysunki>(8)->tlo, 1);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrRysunki>(8)->dane, 77);
}

TEST(DrukFormularz, FontBufferFollowsTheOperationOrTheMode)
{
    // Calls with a fixed buffer are run in the mode that would mislead them: RysujTeksty0 must
    // give Verdana although modeW is false. Field descriptions and frames are run in both modes.
    // The picture calls pair the A name with wide mode and the plain name with ANSI mode, which
    // shows that the mode decides and not the name.
    const struct
    {
        bool modeW;
        const char* op;
        const char* font;
    } cases[] = {
        // Texts and field records of the wide interface always read the wide buffer,
        // their A twins the ANSI one; field descriptions and frames follow the mode.
        {false, "RysujTeksty0", "Verdana"},        {true, "RysujTeksty0A", "Arial CE"},
        {false, "RysujTekstyWPolach0", "Verdana"}, {true, "RysujTekstyWPolach0A", "Arial CE"},
        {false, "PrzegladajTypyPol0", "Verdana"},  {true, "PrzegladajTypyPol0A", "Arial CE"},
        {true, "RysujOpisyPol0", "Verdana"},       {false, "RysujOpisyPol0", "Arial CE"},
        {true, "RysujRamki0", "Verdana"},          {false, "RysujRamki0", "Arial CE"},
        {true, "RysujRysunkiA", "Verdana"},        {false, "RysujRysunki", "Arial CE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + (c.modeW ? " wide" : " ansi"));
        TRecorder rec(c.modeW);
        std::memcpy(rec.RObject()->Get_czcionka(), u"Verdana", 16);
        std::strcpy(rec.RObject()->Get_czcionkaA(), "Arial CE");
        const std::string op = c.op;
        // An op that matches no branch records nothing, and the count check after the chain
        // reports it.
        if (op == "RysujTeksty0")
            rec.W()->RysujTeksty0(nullptr, 0, 0, 0, 0, 0, 0);
        else if (op == "RysujTeksty0A")
            rec.A()->RysujTeksty0A(nullptr, 0, 0, 0, 0, 0, 0);
        else if (op == "RysujTekstyWPolach0")
            rec.W()->RysujTekstyWPolach0(nullptr, 0, 0, 0, 0, 0, 0);
        else if (op == "RysujTekstyWPolach0A")
            rec.A()->RysujTekstyWPolach0A(nullptr, 0, 0, 0, 0, 0, 0);
        else if (op == "PrzegladajTypyPol0")
            rec.W()->PrzegladajTypyPol0(nullptr, 0, 0);
        else if (op == "PrzegladajTypyPol0A")
            rec.A()->PrzegladajTypyPol0A(nullptr, 0, 0);
        else if (op == "RysujOpisyPol0")
            rec.W()->RysujOpisyPol0(nullptr, 0, 0, 0, 0, 0, 0);
        else if (op == "RysujRamki0")
            rec.W()->RysujRamki0(nullptr, 0, 0, 0, 0, 0);
        else if (op == "RysujRysunkiA")
            rec.A()->RysujRysunkiA(nullptr, -1, 0, 0, 0);
        else if (op == "RysujRysunki")
            rec.W()->RysujRysunki(nullptr, -1, 0, 0, 0);
        ASSERT_EQ(rec.page.Count(), 1);
        EXPECT_EQ(Wide(rec.Entry(0)->FontName), QString::fromLatin1(c.font));
        // TRInfoHdrKreski is used for every kind here, which relies on the headers having tab and
        // ile in the same place. An empty call still makes an entry; for the picture calls it is a
        // last index of -1, giving -1 + 1 = 0 records.
        EXPECT_EQ(+rec.Hdr<TRInfoHdrKreski>(0)->tab, nullptr) << "no array, no records";
        EXPECT_EQ(+rec.Hdr<TRInfoHdrKreski>(0)->ile, 0);
    }
}

TEST(DrukFormularz, KeepsCopiesOfTheModulesRecordsAndTexts)
{
    TRecorder rec(true);
    std::u16string text = u"Zeznanie";
    std::u16string name = u"tlo_BG.wmf";
    std::vector<tRekTekstow> texts(2);
    texts[0].x1 = 10;
    texts[0].tx = text.c_str();
    texts[1].nrRes = 5; // no text: a string resource
    tRekRysunkow picture{};
    picture.nazwa = name.c_str();
    // Last index 1 covers both texts; the picture call below passes 0 for its single record.
    rec.W()->RysujTeksty(texts.data(), 1, 0, 0, 0, 0);
    rec.W()->RysujRysunki(&picture, 0, 0, 0, 0);

    // The module's memory is gone or reused.
    text.assign(u"XXXXXXXX");
    // The new contents are as long as the old, so both strings overwrite their buffers in place.
    // An entry that had merely kept the pointer would now read a row of X.
    name.assign(u"XXXXXXXXXX");
    texts.assign(2, tRekTekstow{});
    picture.nazwa = nullptr;

    const auto* copied = static_cast<const tRekTekstow*>(rec.Hdr<TRInfoHdrTeksty>(0)->tab);
    EXPECT_EQ(+copied[0].x1, 10);
    EXPECT_EQ(Wide(copied[0].tx), QStringLiteral("Zeznanie"));
    // Packed records: compare copies, never references into them.
    EXPECT_EQ(static_cast<const char16_t*>(copied[1].tx), nullptr);
    EXPECT_EQ(+copied[1].nrRes, 5);
    const auto* pictures = static_cast<const tRekRysunkow*>(rec.Hdr<TRInfoHdrRysunki>(1)->tab);
    EXPECT_EQ(Wide(static_cast<const char16_t*>(pictures[0].nazwa)), QStringLiteral("tlo_BG.wmf"));
}

TEST(DrukFormularz, AnsiTextsAreCopiedAsBytes)
{
    TRecorder rec(false);
    // Zażółć as Windows-1250 bytes. The six dashes assigned later overwrite the same six bytes, so
    // the final comparison shows both that a copy was made and that it was not converted.
    std::string text = "Za\xBF\xF3\xB3\xE6";
    tRekTekstowA record{};
    record.tx = text.c_str();
    rec.A()->RysujTekstyA(&record, 0, 1, 2, 3, 0);
    text.assign("------");
    const auto* copied = static_cast<const tRekTekstowA*>(rec.Hdr<TRInfoHdrTeksty>(0)->tab);
    EXPECT_STREQ(copied[0].tx, "Za\xBF\xF3\xB3\xE6");
}

// The plain forms take the angle from the record object and leave it there, so 450 serves two
// calls in a row. The forms ending in 1 bring their own angle, 900 in place of the 450, and leave
// the record object at 0.
TEST(DrukFormularz, AngleFormsUseAndResetTheRecordObjectsAngle)
{
    TRecorder rec(true);
    tRekTekstow text{};
    rec.RObject()->Set_kt(450);
    rec.W()->RysujTeksty(&text, 0, 0, 0, 0, 0);
    rec.W()->RysujOpisyPol(&text, 0, 0, 0, 0, 0);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrTeksty>(0)->kat, 450);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrTeksty>(1)->kat, 450);
    EXPECT_EQ(rec.RObject()->Get_kt(), 450);

    rec.W()->RysujTeksty1(&text, 0, 0, 0, 0, 900, 0);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrTeksty>(2)->kat, 900);
    EXPECT_EQ(rec.RObject()->Get_kt(), 0) << "whatever it was before";
    // Set to a value other than 0 again, otherwise the reset by RysujOpisyPol1 could not be seen.
    rec.RObject()->Set_kt(10);
    rec.W()->RysujOpisyPol1(&text, 0, 0, 0, 0, 2700, 0);
    EXPECT_EQ(+rec.Hdr<TRInfoHdrTeksty>(3)->kat, 2700);
    EXPECT_EQ(rec.RObject()->Get_kt(), 0);

    TRecorder ansi(false);
    tRekTekstowA textA{};
    ansi.RObject()->Set_kt(15);
    ansi.A()->RysujTekstyA(&textA, 0, 0, 0, 0, 0);
    ansi.A()->RysujTeksty1A(&textA, 0, 0, 0, 0, 30, 0);
    EXPECT_EQ(+ansi.Hdr<TRInfoHdrTeksty>(0)->kat, 15);
    EXPECT_EQ(+ansi.Hdr<TRInfoHdrTeksty>(1)->kat, 30);
    EXPECT_EQ(ansi.RObject()->Get_kt(), 0);
}

// 0x00400001 is bit 22 (0x00400000) plus bit 0; the call clears the first and leaves 0x00000001.
// With wersjaDIG 0, maxZn, paramPola and maskaHi are zeroed both in the module's own array and in
// the copy; with 1 the values 12, 4 and 1 survive in the copy.
TEST(DrukFormularz, DataFieldsClearParamBit22AndOldModulesExtras)
{
    for (const uint8_t wersjaDIG : {0, 1}) {
        SCOPED_TRACE(int(wersjaDIG));
        TRecorder rec(true);
        rec.RObject()->Set_wersjaDIG(wersjaDIG);
        rec.RObject()->Set_param(0x00400001);
        tRekTekstowWPolach fields[2]{};
        fields[0].maxZn = 12;
        fields[0].paramPola = 4;
        fields[0].maskaHi = 1;
        fields[1].maxZn = 7;
        // Last index 1 covers both records; the second one shows that the clearing does not stop
        // after the first.
        rec.W()->RysujTekstyWPolach(fields, 1, 10, 20, 1, 2, 3);
        EXPECT_EQ(rec.RObject()->Get_param(), 0x00000001);
        const auto* hdr = rec.Hdr<TRInfoHdrPola>(0);
        // This form has no arguments for grKratki and rowno and records -1 and 0 for them.
        EXPECT_EQ(+hdr->grKratki, -1);
        EXPECT_EQ(+hdr->rowno, 0);
        const auto* copy = static_cast<const tRekTekstowWPolach*>(hdr->tab);
        const uint16_t expected = wersjaDIG == 0 ? 0 : 12;
        EXPECT_EQ(+fields[0].maxZn, expected) << "the module's own records";
        EXPECT_EQ(+copy[0].maxZn, expected);
        EXPECT_EQ(copy[0].paramPola, wersjaDIG == 0 ? 0 : 4);
        EXPECT_EQ(copy[0].maskaHi, wersjaDIG == 0 ? 0 : 1);
        EXPECT_EQ(+fields[1].maxZn, wersjaDIG == 0 ? 0 : 7);
    }
}

TEST(DrukFormularz, OnlyTheProgramsRecordObjectsAreTakenBack)
{
    TRecorder rec(false);
    // The reference is held until after the comparison with fresh. The object therefore stays
    // alive and its address cannot be given to a new one, which would make that check fail by
    // chance.
    IRObjectA* first = rec.A()->GetrObjectA();
    rec.A()->SetrObjectA(first);
    IRObjectA* again = rec.A()->GetrObjectA();
    EXPECT_EQ(again, first);
    again->_Release();

    int foreign = 0;
    // The address of an int is no interface, so SetrObjectA has to tell it from its own objects
    // without calling a method through it.
    rec.A()->SetrObjectA(reinterpret_cast<IRObjectA*>(&foreign));
    IRObjectA* fresh = rec.A()->GetrObjectA();
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first) << "a new one in place of a foreign object";
    fresh->_Release();
    first->_Release();

    // With no record object set, the next GetrObject makes one, and the caller owes it one
    // _Release as usual.
    rec.W()->SetrObject(nullptr);
    IRObject* made = rec.W()->GetrObject();
    EXPECT_NE(made, nullptr);
    made->_Release();
}

// --- Field lists ---------------------------------------------------------------------------

QStringList PrintedLines(const platform::TStringList& list)
{
    return list.ToStringArray();
}

TEST(DrukFormularz, EqualFieldNumbersAreRenamedInSortedOrder)
{
    TRecorder rec(true);
    // Sorting comes before numbering: 12=drugi stands before 12=pierwszy, so drugi becomes 12_1
    // although it was given later. The record with a null text adds no line.
    const tRekNumerowPol first[] = {{12, 0, u"pierwszy"}, {2, 0, u"dwa"}, {12, 0, u"drugi"}, {3, 1, nullptr}};
    rec.W()->PrzegladajNumeryPol(first, 3, 0);
    EXPECT_EQ(PrintedLines(rec.druk->ListaNumerowPol()),
              (QStringList{QStringLiteral("12_1=drugi"), QStringLiteral("12_2=pierwszy"), QStringLiteral("2=dwa")}));
    // The earlier pair is now called 12_1 and 12_2, so the new 12 has no equal and keeps its name.
    // A podnumer of 2 gives 5_2.
    const tRekNumerowPol second[] = {{12, 0, u"trzeci"}, {5, 2, u"pod"}};
    rec.W()->PrzegladajNumeryPol(second, 1, 0);
    EXPECT_EQ(PrintedLines(rec.druk->ListaNumerowPol()),
              (QStringList{QStringLiteral("12=trzeci"), QStringLiteral("12_1=drugi"), QStringLiteral("12_2=pierwszy"),
                           QStringLiteral("2=dwa"), QStringLiteral("5_2=pod")}));

    TRecorder three(true);
    const tRekNumerowPol run[] = {{12, 0, u"a"}, {12, 0, u"b"}, {12, 0, u"c"}};
    three.W()->PrzegladajNumeryPol(run, 2, 0);
    EXPECT_EQ(PrintedLines(three.druk->ListaNumerowPol()),
              (QStringList{QStringLiteral("12_1=a"), QStringLiteral("12_2=b"), QStringLiteral("12_3=c")}));
}

// The list as sorting the whole list and walking it on every call makes it.
struct TReferenceNumbers
{
    // Between calls these stand in the order the renaming left, which need not be sorted any more;
    // Sorted gives the view to compare.
    QStringList lines;

    // Takes what precedes the first equals sign; Call relies on each line having one.
    static QString Name(const QString& line) { return line.left(line.indexOf(u'=')); }

    void Call(const QStringList& added)
    {
        lines += added;
        // A stable sort keeps lines that compare equal in their order of arrival, so the numbers
        // they get are definite.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const QString& a, const QString& b) { return platform::AnsiCompareText(a, b) < 0; });
        // Names are collected before any line is changed, so a run is judged by the names at the
        // start of the pass. A new name may equal an older one: 12=b, 12=c, 12_1=a become 12_1=b,
        // 12_2=c, 12_1=a, and the next call turns the two 12_1 lines into 12_1_1=a and 12_1_2=b.
        QStringList names;
        for (const QString& line : lines)
            names.append(Name(line));
        for (int i = 0; i < lines.size();) {
            int j = i + 1;
            while (j < lines.size() && names[j] == names[i])
                ++j;
            // A name that occurs once stays as it is; a longer run is numbered from 1.
            if (j - i > 1)
                for (int k = i; k < j; ++k)
                    lines[k] = names[k] + u'_' + QString::number(k - i + 1) + lines[k].mid(names[k].size());
            i = j;
        }
    }

    QStringList Sorted() const
    {
        // Sorts a copy, so comparing leaves the state for the next Call untouched.
        QStringList copy = lines;
        std::stable_sort(copy.begin(), copy.end(),
                         [](const QString& a, const QString& b) { return platform::AnsiCompareText(a, b) < 0; });
        return copy;
    }
};

TEST(DrukFormularz, IncrementalNumberListEqualsSortingEveryCall)
{
    // A fixed seed gives the same sequence of calls in each run, so a failure can be repeated.
    std::mt19937 random(7);
    TRecorder rec(true);
    TReferenceNumbers reference;
    std::vector<std::u16string> texts;
    // At most 300 * 3 = 900 texts are stored, below the 2000 reserved, so the vector does not
    // reallocate. Such short strings usually keep their characters inside the string object, and
    // moving them would leave record.tx pointing at old memory.
    texts.reserve(2000);
    for (int call = 0; call < 300; ++call) {
        std::vector<tRekNumerowPol> records(1 + random() % 3);
        QStringList added;
        for (auto& record : records) {
            // Six numbers, with podnumer 1 in about a quarter of the records, make equal names
            // frequent. A given 3_1 can also meet a 3_1 that came from renaming.
            record.nrPola = uint16_t(1 + random() % 6);
            record.podnumer = uint8_t(random() % 4 == 0 ? 1 : 0);
            texts.push_back(u"t" + std::u16string(1, char16_t(u'a' + random() % 26)));
            record.tx = texts.back().c_str();
            added.append(NrPolaPodpolaTx(record.nrPola, record.podnumer) + u'='
                         + QString::fromStdU16String(texts.back()));
        }
        rec.W()->PrzegladajNumeryPol(records.data(), int32_t(records.size()) - 1, 0);
        reference.Call(added);
        // ASSERT ends the test at the first difference, because each later list builds on this
        // one.
        ASSERT_EQ(PrintedLines(rec.druk->ListaNumerowPol()), reference.Sorted()) << "after call " << call;
    }
}

TEST(DrukFormularz, SymbolsJoinPerKeyAndFillTheFormsSections)
{
    // Declared before rec and so released after it, since rec.druk is given the bare pointer.
    auto adapter = core::NewIntf<TTecla3DLL>();
    TRecorder rec(true);
    rec.druk->SetTecla3DLL(adapter.Get());
    // Symbols of one field are joined with a comma, so 12 gets A,B, while "-" adds no line for 7.
    // The last two values are packed into one number kept with the section: 0x05 shifted by 16
    // bits plus 0x1234 is 0x051234. Sekcja A comes again with 9 and 9, and its first values stay.
    const tRekSymboliPol records[] = {
        {12, 0, u"A", u"Sekcja A", 0x1234, 0x05},
        {12, 0, u"B", u"Sekcja B", 1, 0},
        {7, 0, u"-", u"Sekcja C", 2, 0},
        {7, 1, u"P", u"Sekcja A", 9, 9},
    };
    rec.W()->PrzegladajSymbolePol(records, 3, 0);
    EXPECT_EQ(PrintedLines(rec.druk->ListaSymboli()), (QStringList{QStringLiteral("12=A,B"), QStringLiteral("7_1=P")}));
    // The object slot holds a number, the index into FListaSekcjiFormularza, so 0 means Sekcja A
    // and not a missing object.
    EXPECT_EQ(reinterpret_cast<intptr_t>(rec.druk->ListaSymboli().Objects(0)), 0) << "the first record's section";
    EXPECT_EQ(reinterpret_cast<intptr_t>(rec.druk->ListaSymboli().Objects(1)), 0);
    const platform::TStringList& sections = adapter->FListaSekcjiFormularza;
    EXPECT_EQ(sections.ToStringArray(),
              (QStringList{QStringLiteral("Sekcja A"), QStringLiteral("Sekcja B"), QStringLiteral("Sekcja C")}))
        << "a symbol \"-\" still adds its section";
    EXPECT_EQ(reinterpret_cast<intptr_t>(sections.Objects(0)), 0x051234);
    EXPECT_EQ(reinterpret_cast<intptr_t>(sections.Objects(2)), 2);
}

// The last value of a record selects the encoding. 0 gives Windows-1250; 204, the Windows number
// of the Russian character set, gives Windows-1251; 1253 is taken as a code page directly. In the
// wide call the 204 changes nothing, as the text is UTF-16 already.
TEST(DrukFormularz, TextsOfFieldsUseTheExplicitCodePage)
{
    TRecorder rec(false);
    // Bytes after a terminator are never a code page: "204" behind the first text
    // changes nothing.
    const char first[] = "Za\xBF\xF3\xB3\xE6\0"
                         "204";
    // first consists of two literals because \0204 in a single one would be read as the octal
    // escape \020 followed by 4.
    tRekTekstowA plain{};
    plain.tx = first;
    tRekTekstowA cyrillic{};
    cyrillic.tx = "\xCF\xF0\xE8\xE2\xE5\xF2";
    tRekTekstowA greek{};
    greek.tx = "\xC1\xE8";
    const tRekTekstowDoPol records[] = {
        {1, 0, &plain, 0},
        {2, 3, &cyrillic, 204},
        {4, 0, &greek, 1253},
        {5, 0, nullptr, 0},
    };
    // The record with a null pointer still gives the line "5=", unlike in PrzegladajNumeryPol,
    // which leaves a record without a text out.
    rec.A()->PrzegladajTekstyDoPolA(records, 3, 0);
    EXPECT_EQ(PrintedLines(rec.druk->TekstyDoPol()),
              (QStringList{QStringLiteral("1=Zażółć"), QStringLiteral("2_3=Привет"), QStringLiteral("4=Αθ"),
                           QStringLiteral("5=")}));

    TRecorder wide(true);
    tRekTekstow text{};
    text.tx = u"Łódź";
    const tRekTekstowDoPol wideRecords[] = {{9, 0, &text, 204}};
    wide.W()->PrzegladajTekstyDoPol(wideRecords, 0, 0);
    EXPECT_EQ(PrintedLines(wide.druk->TekstyDoPol()), QStringList{QStringLiteral("9=Łódź")});
}

} // namespace
