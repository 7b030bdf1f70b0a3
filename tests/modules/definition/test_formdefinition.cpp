// The form definition the adapter writes for a module: the exact text of a small
// scripted form in every dialect, the parts that depend on the module's answers, the
// kept text and when it is made again.

#include "../modulefixture.h"
#include "modules/pageconv/pageconversion.h"
#include "modules/tecla3dll.h"
#include "tests/support/testdata.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace modules;
using namespace interfaces;
using namespace testsupport;

namespace {

// A form of two pages: page 1 a line and an amount field of a data section whose name
// needs escaping, page 2 a text and a text field; page 2 printed turned; one spread of
// pages 1 and 3 (beyond the last page).
const char* const kAnswers = "4 = 1\n"
                             "51 = T:def-1\n"
                             "52 = T:DEF\n"
                             "53 = T:DEF-1 (1)\n"
                             "54 = T:Deklaracja <próbna> & \"wzór\"\n"
                             "97 = T:Deklaracje\n"
                             "88 = 3\n"
                             "2/0 = 2\n"
                             "2/1 = 1\n"
                             "8/1 = 0x00030001\n"
                             "42 = 1\n43/1 = 0\n43/2 = 255\n"
                             "96/1 = 1\n96/2 = 1\n96/3 = 2\n96/4 = 1\n"
                             "11 = T:Arial CE\n"
                             "104 = H:dd.mm.yyyy\n"
                             "109 = 0x0102A02C\n"
                             "67 = H:2=1\n"
                             "1/1 = 0x00640032\n"
                             "1/0x10001 = 0x00780028\n"
                             "1/2 = 0x000A0014\n"
                             "1/0x10002 = 0x000B0015\n";

// A line starts with the page and a second number, then names a call-back, its settings and, after
// the bar, its values. Page 1 reports type, number and symbol of field 1 and draws a line and that
// field. Page 2 draws a text and field 2 but reports no symbol for it, so the one data section
// comes from page 1.
const char* const kDrawing = "@1/3 PrzegladajTypyPol | 1 1 1 0 0 0\n"
                             "@1/4 PrzegladajNumeryPol | 1 0 \"1\"\n"
                             "@1/2 PrzegladajSymbolePol | 1 0 \"K_1\" \"Dane <osobowe> & \\\"inne\\\"\" 0 0\n"
                             "@1/0 RysujKreski | 1 1 2 2 1\n"
                             "@1/0 RysujTekstyWPolach wys=5 wyr=0 | 1 10 40 12 30 1 0 0 0\n"
                             "@2/4 PrzegladajNumeryPol | 2 0 \"2\"\n"
                             "@2/0 RysujTeksty wys=4 | 10 10 50 0 0 0 \"Strona 2\" 0\n"
                             "@2/0 RysujTekstyWPolach wys=5 wyr=0 | 2 10 40 12 30 1 0 0 0\n";

// Works on copies of SCRIPTW.Q3M, whose answers and drawing come from a text file beside it.
// Module writes that file, Load opens an adapter on the copy, and the tests compare the produced
// XML or the log of calls the module received. Both script parts can be replaced, for instance by
// an empty drawing where just the header matters.
class FormDefinition : public ModuleFixture
{
protected:
    // A copy of the scripted module answering Answers and drawing Drawing.
    QString Module(const char* Answers = kAnswers, const char* Drawing = kDrawing)
    {
        // The counter gives each copy its own name, DEF1.Q3M, then DEF2.Q3M, so two adapters in
        // one test load separate files with separate scripts.
        const QString file = CopyOfSample(QStringLiteral("SCRIPTW.Q3M"), QStringLiteral("DEF%1.Q3M").arg(++copies_));
        // The script is named after the full module name, as in DEF1.Q3M.tab, and is complete
        // before the path is handed out.
        QFile script(file + QStringLiteral(".tab"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // When a code is answered twice the later line counts. Tests rely on this to change one
        // answer by appending it to kAnswers.
        script.write(QByteArray(Answers) + QByteArray(Drawing));
        return file;
    }

    // The dialect is set before activation, so the first conversion already uses it.
    platform::IntfPtr<TTecla3DLL> Load(TMode Mode, const char* Answers = kAnswers, const char* Drawing = kDrawing)
    {
        auto adapter = NewAdapter(Module(Answers, Drawing));
        adapter->SetMode(Mode);
        adapter->SetActive(true);
        return adapter;
    }

    // Empty parts are dropped, so the line end that closes the text adds no extra item, and
    // indexes count lines with content.
    static QStringList Lines(const QString& Text) { return Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    static QString Golden(const QString& Name)
    {
        QFile file(testsupport::TestDataPath(QStringLiteral("modules/definition/") + Name));
        // A missing file gives a text that no definition equals, so the comparison fails and names
        // the path.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(file.fileName());
        return QString::fromUtf8(file.readAll());
    }

    // Every element, figure and page ID the text gives, in order.
    static std::vector<int> IDs(const QString& Text)
    {
        std::vector<int> ids;
        // Accepts digits alone between the quotes, so identifiers with letters, such as S1 of a
        // data section, stay out of the uniqueness check.
        static const QRegularExpression id(QStringLiteral("<[A-Z]+ ID=\"(\\d+)\""));
        for (const QRegularExpressionMatch& m : id.globalMatch(Text))
            ids.push_back(m.captured(1).toInt());
        return ids;
    }

    static void ExpectUniqueIDs(const QString& Text)
    {
        std::vector<int> ids = IDs(Text);
        // An empty list would pass the duplicate search below without proving anything, so it
        // counts as a failure.
        ASSERT_FALSE(ids.empty());
        std::sort(ids.begin(), ids.end());
        // After sorting, equal IDs stand side by side, so one pass over neighbours finds a
        // duplicate.
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << Text.toStdString();
    }

    // Both tag lines belong to the result, so two lines of content give a size of 4. A missing or
    // misplaced tag gives an empty list.
    static QStringList Section(const QString& Text, const QString& Open, const QString& Close)
    {
        const QStringList lines = Lines(Text);
        const int from = lines.indexOf(Open);
        const int to = lines.indexOf(Close);
        return from >= 0 && to > from ? lines.mid(from, to - from + 1) : QStringList();
    }

    int copies_ = 0;
};

// --- The whole text -------------------------------------------------------------------

TEST_F(FormDefinition, WritesTheScriptedFormExactlyInEveryDialect)
{
    const struct
    {
        TMode mode;
        const char* golden;
    } cases[] = {
        {f3m_VKD2, "vkd2.xml"},       {f3m_VKD4, "vkd4.xml"},       {f3m_VKD5, "vkd5.xml"},
        {f3m_VKD2Res, "vkd2res.xml"}, {f3m_VKD5Res, "vkd5res.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        auto adapter = Load(c.mode);
        // The golden files keep line feeds; the definition has CR LF.
        const QString text = adapter->GetXML();
        const QString expected = Golden(QString::fromLatin1(c.golden)).replace(u'\n', QStringLiteral("\r\n"));
        // Converted to std::string so that gtest prints a difference as readable text.
        EXPECT_EQ(text.toStdString(), expected.toStdString());
        // With this variable set, the produced text is also written under the bare file name into
        // the working directory, without CR, as the expected files are stored. The comparison has
        // already run by then, so a difference still fails the test.
        if (qEnvironmentVariableIsSet("FZ_WRITE_GOLDEN")) {
            QFile out(QString::fromLatin1(c.golden));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QString(text).remove(u'\r').toUtf8());
        }
    }
}

// --- Parts that follow the module's answers -------------------------------------------------

TEST_F(FormDefinition, FormVersionGivesVersionAndTestFlag)
{
    // The sign gives the test flag and the amount the version. A positive number above 10000 loses
    // 10000, so 10007 is version 7, while exactly 10000 stays as it is and -10003 gives 10003 with
    // the flag set.
    const struct
    {
        const char* version;
        const char* fv;
        const char* tv;
    } cases[] = {{"-5", "<FV>\"5\"</FV>", "<TV>1</TV>"},
                 {"10007", "<FV>\"7\"</FV>", "<TV>0</TV>"},
                 {"10000", "<FV>\"10000\"</FV>", "<TV>0</TV>"},
                 {"-10003", "<FV>\"10003\"</FV>", "<TV>1</TV>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // kAnswers already holds 88 = 3; this later line takes its place.
        const QByteArray answers = QByteArray(kAnswers) + "88 = " + c.version + "\n";
        auto adapter = Load(f3m_VKD5, answers.constData(), "");
        const QStringList lines = Lines(adapter->GetXML());
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.fv)));
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.tv)));
    }
}

TEST_F(FormDefinition, InfoRowsFollowTheVersionAndLeaveOutBadDates)
{
    // A date is packed as year, month and day: 0x07E80C1F is 2024, 12 and 31, while 0x07E80D01 has
    // month 13 and 0x07E8021E day 30 of month 2. The row "Wycofany: Tak" goes with 10005 but not
    // with 10000 itself, the same limit as for the version number.
    const struct
    {
        const char* answers;
        std::vector<const char*> rows; // expected among the rows
        std::vector<const char*> absent;
    } cases[] = {
        {"88 = -3\n", {"Wersja testowa: Tak", "Wersja: 3"}, {"Wycofany: Tak"}},
        {"88 = 10005\n", {"Wersja testowa: Nie", "Wersja: 5", "Wycofany: Tak"}, {}},
        {"88 = 10000\n", {"Wersja testowa: Nie", "Wersja: 10000"}, {"Wycofany: Tak"}},
        // Month 13 and 30 February are no dates: their rows are left out.
        {"95 = 0x07E80D01\n94 = 0x07E8021E\n", {}, {"Aktualny od", "Aktualny do"}},
        {"95 = 0x07E80101\n94 = 0x07E80C1F\n", {"Aktualny od: 01.01.2024", "Aktualny do: 31.12.2024"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const QByteArray answers = QByteArray(kAnswers) + c.answers;
        auto adapter = Load(f3m_VKD5, answers.constData(), "");
        const QString info = adapter->MakeformulInfo();
        const QStringList rows = info.split(QStringLiteral("\r\n"));
        // An expected row has to equal a whole line. An absent one is searched for in the full
        // text below, so the label "Aktualny od" is caught whatever date follows it.
        for (const char* row : c.rows)
            EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << "\n" << info.toStdString();
        for (const char* row : c.absent)
            EXPECT_FALSE(info.contains(QString::fromUtf8(row))) << row << "\n" << info.toStdString();
    }
}

TEST_F(FormDefinition, GroupsKeepEmptyItemsBetweenSeparatorsButNotAfterTheLast)
{
    // Four backslashes in the literal are two in the script and one in the module's answer, as the
    // subgroup y\z shows. Among the groups that backslash separates too, so B\C becomes two items.
    // The leading and the doubled semicolon each leave an empty item, the final one leaves none.
    const QByteArray answers = QByteArray(kAnswers) + "86 = T:;A;;B\\\\C;\n87 = T:;x;;y\\\\z;\n";
    auto adapter = Load(f3m_VKD5, answers.constData(), "");
    EXPECT_EQ(adapter->GetFormulGroups()->ToStringArray(), (QStringList{"", "A", "", "B", "C"}));
    // Only ";" separates subgroups.
    EXPECT_EQ(adapter->GetFormulSubgroups()->ToStringArray(), (QStringList{"", "x", "", "y\\z"}));
}

TEST_F(FormDefinition, AModuleWithoutARefreshProcedureIsStillCalculated)
{
    // Code 213 answers nil: the refresh at field 0 calls nothing, the calculation goes on.
    const QByteArray answers = QByteArray(kAnswers) + "211 = P:Oblicz\n";
    auto adapter = Load(f3m_VKD5, answers.constData(), "");
    platform::IntfPtr<TFakePolaFormul> doc(core::New<TFakePolaFormul>());
    // ObliczPole works with the procedures the document carries, so they are filled in from the
    // adapter first.
    doc->ProcDajParamF = reinterpret_cast<void*>(adapter->GetProcDajParam());
    doc->ProcObliczenia = adapter->GetProcObliczenia();
    doc->ProcInfo = adapter->GetProcInfo();
    EXPECT_EQ(doc->ProcInfo, nullptr);
    ASSERT_NE(doc->ProcObliczenia, nullptr);
    // Leaves just the calls made by ObliczPole in the log for the check below.
    ClearLog(*adapter);
    uint16_t next = 0;
    EXPECT_TRUE(adapter->ObliczPole(doc.Get(), 0, 5, next));
    // The filter lets Info entries through as well, so a refresh call made after all would appear
    // beside the expected one.
    EXPECT_EQ(CallLog(*adapter).filter(QRegularExpression(QStringLiteral("^(Oblicz|Info)/"))),
              QStringList{QStringLiteral("Oblicz/0/5 F")});
    // The flag has to be down again even after a refresh that had nothing to call.
    EXPECT_FALSE(adapter->trwaOdswierzGlobalne);
}

TEST_F(FormDefinition, PageListsAreQuotedAsAWholeOutsideVKD2)
{
    // DP pairs a page's ID with its number, so 11,2 is page 2 with ID 11; DPL gives a spread's
    // page IDs. The spread's answer 0x00030001 holds page 1 in the low word and 3 in the high
    // word, and 3 is brought back to the last page, ID 11. The content is the same in the four
    // modes; f3m_VKD4 and f3m_VKD5 put one more pair of quotes around it.
    const struct
    {
        TMode mode;
        const char* dp;
        const char* dpl;
    } cases[] = {
        {f3m_VKD2, "<DP>\"1,1\",\"11,2\"</DP>", "<DPL>\"1=1,11\"</DPL>"},
        {f3m_VKD2Res, "<DP>\"1,1\",\"11,2\"</DP>", "<DPL>\"1=1,11\"</DPL>"},
        {f3m_VKD4, "<DP>\"\"1,1\",\"11,2\"\"</DP>", "<DPL>\"\"1=1,11\"\"</DPL>"},
        {f3m_VKD5, "<DP>\"\"1,1\",\"11,2\"\"</DP>", "<DPL>\"\"1=1,11\"\"</DPL>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dp);
        auto adapter = Load(c.mode);
        const QStringList lines = Lines(adapter->GetXML());
        // Page 2's ID follows page 1's and its label's and marks'; the spread's page 3 is page 2.
        EXPECT_TRUE(lines.contains(u"<PAGEDEF ID=\"11\">"_qs)) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.dp)));
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.dpl)));
    }
}

TEST_F(FormDefinition, SpreadsWithoutASecondPageAndFormsWithoutSpreads)
{
    // A spread of page 2 alone (the other number 0) refers to no second page.
    const QByteArray alone = QByteArray(kAnswers) + "8/1 = 0x00000002\n";
    // With an empty drawing page 1 uses up a single ID, so page 2 has ID 2 here and not 11. The
    // comma stays although nothing follows it.
    EXPECT_TRUE(Lines(Load(f3m_VKD2, alone.constData(), "")->GetXML()).contains(u"<DPL>\"1=2,\"</DPL>"_qs));
    // No spread: no DPL element.
    const QByteArray none = QByteArray(kAnswers) + "2/1 = 0\n";
    // Answer 2/1 is the number of spreads. At 0 the 8/1 line that kAnswers still holds has no
    // effect.
    EXPECT_TRUE(Lines(Load(f3m_VKD2, none.constData(), "")->GetXML()).filter(u"<DPL>"_qs).isEmpty());
}

TEST_F(FormDefinition, HeaderValuesAreEscaped)
{
    // The symbol is capitalised before it is escaped; in the opposite order the entity names would
    // come out in capitals too.
    const QByteArray answers = QByteArray(kAnswers) + "51 = T:a\"b<c\n";
    const QStringList lines = Lines(Load(f3m_VKD5, answers.constData(), "")->GetXML());
    EXPECT_EQ(lines.value(1), u"<FDEF SYMBOL=\"A&quot;B&lt;C\" VERSION=\"TECLA3\">"_qs);
}

TEST_F(FormDefinition, SeparatorsAModuleDoesNotGiveAreWrittenEmpty)
{
    // The separators are packed into this one answer, so 0 turns them into NUL characters, which
    // must not reach the text.
    const QByteArray answers = QByteArray(kAnswers) + "109 = 0\n";
    const QString text = Load(f3m_VKD5, answers.constData(), "")->GetXML();
    EXPECT_FALSE(text.contains(QChar(0))) << "no XML reader accepts a NUL character";
    EXPECT_TRUE(Lines(text).contains(u"<DC>\"\"</DC>"_qs));
    EXPECT_TRUE(Lines(text).contains(u"<TC>\"\"</TC>"_qs));
}

TEST_F(FormDefinition, DataSectionNamesAreEscaped)
{
    const QStringList lines = Lines(Load(f3m_VKD5Res)->GetXMLUseRes());
    const int at = lines.indexOf(u"<DATASECTIONS>"_qs);
    ASSERT_GE(at, 0);
    // value() returns an empty string past the end of the list, so a section that is too short
    // fails the comparison and reads nothing out of range.
    EXPECT_EQ(lines.value(at + 1), u"<DS ID=\"S1\">\"Dane &lt;osobowe&gt; &amp; &quot;inne&quot;\"</DS>"_qs);
    EXPECT_EQ(lines.value(at + 2), u"</DATASECTIONS>"_qs);
}

TEST_F(FormDefinition, CorrectionSetsFollowTheFieldsInsideOrAfterTheGraphics)
{
    for (const TMode mode : {f3m_VKD2, f3m_VKD5}) {
        SCOPED_TRACE(int(mode));
        // Each mode gets a new copy of the module, with its correction file written before the
        // adapter is activated.
        const QString module = Module();
        QFile kor(QString(module).replace(QStringLiteral(".Q3M"), QStringLiteral(".KOR")));
        ASSERT_TRUE(kor.open(QIODevice::WriteOnly));
        // \xf3 is ó in Windows-1250. The section is found by DEF-1, the capitalised form of the
        // answer def-1. Its numbers 10~20~30~5 end at (10+30-1)*10 = 390 and (20+5-1)*10 = 240.
        kor.write("[korekta_DEF-1_wzor_zuv]\r\nnazwa=Wz\xf3r \"A\" & <B>\r\n1=10~20~30~5\r\n");
        // Flushes the text now, since kor stays in scope while the adapter reads the file and its
        // destructor would come too late.
        kor.close();
        auto adapter = NewAdapter(module);
        adapter->SetMode(mode);
        adapter->SetActive(true);
        const QStringList lines = Lines(adapter->GetXML());
        const int fields = lines.indexOf(u"</FIELDSDEF>"_qs);
        const int set = lines.indexOf(QRegularExpression(QStringLiteral("^<FIELDSCORRECT ID=\"[^\"]+\" TITLE=\"Wzór "
                                                                        "&quot;A&quot; &amp; &lt;B&gt;\">$")));
        const int graphics = lines.indexOf(u"</GRAPHICS>"_qs);
        ASSERT_GE(fields, 0);
        EXPECT_EQ(set, fields + 1) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.value(set + 1), u"<FC S=\"1\"><XY>100,200,390,240</XY></FC>"_qs);
        EXPECT_EQ(lines.value(set + 2), u"</FIELDSCORRECT>"_qs);
        // In f3m_VKD2 the fields lie inside the graphics, so GRAPHICS closes right after the three
        // lines of the set. In f3m_VKD5 it has closed before the fields begin.
        if (mode == f3m_VKD2)
            EXPECT_EQ(graphics, set + 3);
        else
            EXPECT_LT(graphics, fields);
    }
}

// --- The kept text ----------------------------------------------------------------------------

TEST_F(FormDefinition, ASecondRequestGivesTheKeptTextWithoutConvertingAgain)
{
    auto adapter = Load(f3m_VKD5);
    const QString first = adapter->GetXML();
    // Emptied after the first request, so a Page entry found later can come only from a new
    // conversion.
    ClearLog(*adapter);
    EXPECT_EQ(adapter->GetXML(), first);
    platform::TStringList S;
    S.Add(u"earlier"_qs);
    // With a text already kept, SaveToStrings replaces the list's content; on a first request it
    // adds to it, as the next test shows.
    adapter->SaveToStrings(S, true);
    EXPECT_EQ(S.Text(), first) << "the kept text replaces what the list held";
    EXPECT_TRUE(CallLog(*adapter).filter(u"Page/"_qs).isEmpty());
}

TEST_F(FormDefinition, AFirstRequestAddsTheDefinitionsLinesToTheList)
{
    auto adapter = Load(f3m_VKD5);
    platform::TStringList S;
    S.Add(u"earlier"_qs);
    adapter->SaveToStrings(S, true);
    // Asked for after SaveToStrings, so that the list really was filled by a first request.
    const QString kept = adapter->GetXML();
    EXPECT_EQ(S.Text(), u"earlier\r\n"_qs + kept);
    // The extra line is "earlier". The text ends with a line end, so counting line ends counts its
    // lines.
    EXPECT_EQ(S.Count(), kept.count(u"\r\n"_qs) + 1) << "one line of the list per line of the text";
}

TEST_F(FormDefinition, TheTwoResourceChoicesAreKeptApart)
{
    auto adapter = Load(f3m_VKD5);
    const QString embedded = adapter->GetXML();
    ClearLog(*adapter);
    const QString referred = adapter->GetXMLUseRes();
    EXPECT_FALSE(CallLog(*adapter).filter(u"Page/"_qs).isEmpty()) << "the second choice is written anew";
    EXPECT_TRUE(referred.startsWith(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?><root>\r\n"_qs));
    ClearLog(*adapter);
    // Both texts are requested again after the other was made. A single place shared by the two
    // choices would show here as a wrong text or as new Page calls.
    EXPECT_EQ(adapter->GetXML(), embedded);
    EXPECT_EQ(adapter->GetXMLUseRes(), referred);
    EXPECT_TRUE(CallLog(*adapter).filter(u"Page/"_qs).isEmpty());
}

TEST_F(FormDefinition, ANewDialectWritesTheDefinitionAgain)
{
    auto adapter = Load(f3m_VKD5);
    const QString vkd5 = adapter->GetXML();
    // A changed mode has to drop the kept text even while the adapter is active, or the old
    // dialect would be returned.
    adapter->SetMode(f3m_VKD2);
    const QString vkd2 = adapter->GetXML();
    EXPECT_NE(vkd2, vkd5);
    EXPECT_TRUE(Lines(vkd2).contains(u"<DP>\"1,1\",\"11,2\"</DP>"_qs)) << vkd2.toStdString();
    adapter->SetMode(f3m_VKD2);
    EXPECT_EQ(adapter->GetXML(), vkd2) << "the same dialect keeps its text";
}

TEST_F(FormDefinition, AnotherModuleFileWritesItsOwnDefinition)
{
    auto adapter = Load(f3m_VKD5);
    const QString first = adapter->GetXML();
    const QByteArray other = QByteArray(kAnswers) + "51 = T:INNY\n";
    // The name changes while the adapter is active. It must stay active and serve the new module
    // without another SetActive, and without returning the text kept for the old file.
    adapter->SetLibFileName(Module(other.constData()));
    ASSERT_TRUE(adapter->GetActive());
    const QString second = adapter->GetXML();
    EXPECT_TRUE(first.contains(u"SYMBOL=\"DEF-1\""_qs));
    EXPECT_TRUE(second.contains(u"SYMBOL=\"INNY\""_qs)) << second.left(200).toStdString();
}

TEST_F(FormDefinition, ForgettingTheConvertedPagesWritesTheSameDefinitionAfresh)
{
    auto adapter = Load(f3m_VKD5);
    const QString first = adapter->GetXML();
    // Drops the data fields along with the pages: the count falls to 0 and is 2 again after the
    // next request. That text equals the first one, IDs included, so the numbering has to start
    // over as well.
    adapter->ForgetConvertedPages();
    EXPECT_EQ(adapter->DataFieldCount(), 0);
    ClearLog(*adapter);
    EXPECT_EQ(adapter->GetXML(), first);
    EXPECT_EQ(CallLog(*adapter).filter(u"Page/1/"_qs).size(), 5) << "the pages are converted again";
    EXPECT_EQ(adapter->DataFieldCount(), 2);
}

TEST_F(FormDefinition, AnInactiveModuleIsRefusedAndNothingIsKept)
{
    auto adapter = NewAdapter(Module());
    // Thrown because the adapter has not been activated. The same adapter must deliver after
    // activation, so the refused request may not leave an empty text behind as the kept one.
    EXPECT_THROW(adapter->GetXML(), platform::Exception);
    adapter->SetActive(true);
    EXPECT_TRUE(adapter->GetXML().contains(u"<PAGEDEF ID=\"1\">"_qs));
}

// --- Pages from the page cache -------------------------------------------------------------

TEST_F(FormDefinition, AnAdapterWhosePagesAllComeFromTheCacheWritesTheirFields)
{
    // Two files of one module version share the page cache of a dialect.
    auto first = Load(f3m_VKD5);
    // This request converts the pages and so fills the cache that the second adapter draws on.
    const QString written = first->GetXML();
    auto second = Load(f3m_VKD5);
    ClearLog(*second);
    const QString again = second->GetXML();

    const QString open = u"<FIELDSDEF>"_qs;
    const QString close = u"</FIELDSDEF>"_qs;
    EXPECT_EQ(Section(again, open, close), Section(written, open, close));
    // Two fields between the opening and the closing line. An adapter that took the pages from the
    // cache without collecting their fields would have an empty section here.
    EXPECT_EQ(Section(again, open, close).size(), 4);
    EXPECT_EQ(second->DataFieldCount(), 2);
    EXPECT_NE(second->DataFieldByNrPola(1), nullptr);
    ExpectUniqueIDs(again);
    // The pages were not converted again, only run for their field lists.
    EXPECT_EQ(CallLog(*second).filter(u"Page/1/"_qs).size(), 5);
    // The definitions outlive the adapter that made them.
    first.Reset();
    second.Reset();
}

TEST_F(FormDefinition, PagesConvertedBeforeTheDefinitionShareNoIDWithIt)
{
    auto adapter = Load(f3m_VKD5);
    // Pages are converted ahead of the definition, so IDs and fields have already been given out
    // when GetXML starts. It must neither use an ID twice nor list the fields again.
    adapter->LoadFormulPages(true);
    const QString text = adapter->GetXML();
    ExpectUniqueIDs(text);
    EXPECT_EQ(adapter->DataFieldCount(), 2) << "the pages' fields are not added twice";
    EXPECT_EQ(Section(text, u"<FIELDSDEF>"_qs, u"</FIELDSDEF>"_qs).size(), 4);
    // Writing the other resource choice takes every page from the cache.
    ExpectUniqueIDs(adapter->GetXMLUseRes());
}

TEST_F(FormDefinition, AFieldListedInAnEarlierDialectIsNotWrittenTwice)
{
    auto adapter = Load(f3m_VKD5);
    adapter->GetXML();
    // The f3m_VKD5 request has already listed the fields when the dialect changes. The five lines
    // expected below include the section's opening and closing ones.
    adapter->SetMode(f3m_VKD4);
    const QString text = adapter->GetXML();
    EXPECT_EQ(Section(text, u"<FIELDSDEF>"_qs, u"</FIELDSDEF>"_qs).size(), 5) << text.toStdString();
    ExpectUniqueIDs(text);
}

TEST_F(FormDefinition, APageConvertedAgainKeepsTheCacheInPageOrder)
{
    // Page 1 draws nothing, so its empty text is never answered from the cache.
    const QByteArray answers = QByteArray(kAnswers) + "2/0 = 3\n";
    // Pages 2 and 3 draw at different places, so a page returned under the wrong number is
    // noticed: 1 1 2 2 becomes 10,10,20,20 and 5 5 6 6 becomes 50,50,60,60. Asking for the empty
    // page 1 twice first makes the repeated conversion happen before the other pages are stored.
    auto adapter = Load(f3m_VKD5, answers.constData(), "@2/0 RysujKreski | 1 1 2 2 1\n@3/0 RysujKreski | 5 5 6 6 1\n");
    EXPECT_TRUE(PageToXML(*adapter, 1, true).isEmpty());
    EXPECT_TRUE(PageToXML(*adapter, 1, true).isEmpty());
    EXPECT_TRUE(PageToXML(*adapter, 2, true).contains(u"<XY>10,10,20,20</XY>"_qs));
    EXPECT_TRUE(PageToXML(*adapter, 3, true).contains(u"<XY>50,50,60,60</XY>"_qs));
    EXPECT_TRUE(PageToXML(*adapter, 3, true).contains(u"<XY>50,50,60,60</XY>"_qs)) << "from the cache";
}

} // namespace
