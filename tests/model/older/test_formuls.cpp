/*
 * Loads short XML texts and checks what a form set, a single definition, a document and the list
 * of registered files make of them. A text is wrapped in one outermost element, turned into a
 * string list and read by LoadFromStrings, which fills definitions and documents and leaves
 * messages on the object that met the problem. Definitions are shared by reference count between
 * the set and its documents, so several tests follow that count through loading, repeating and
 * removing. Order in the text matters, because a document looks up its definition while it is
 * read. Tests build their own sets and share just the constant text and the helpers.
 */
#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::MessageOf;

namespace {

// Page IDs 1, 3 and 4 skip 2, so that a page's ID and its number cannot be confused: "3,2" lists
// page ID 3 as page number 2. Page 4 is left out of the default list. Several tests edit this text
// by replacing exact fragments such as the SC element, the VERSION attribute, the DP element and
// the closing GRAPH tag, so a change to those must be carried into them.
const char* const kFormulsDefinition = R"(<FDEF SYMBOL="PIT-11" VERSION="27">
<C>"Informacja o dochodach, 2024"</C><SC>PIT-11</SC><FV>27</FV>
<DP>"1,1","3,2"</DP><DPL>"1=1,3"</DPL><DC>","</DC><TC>" "</TC>
<GRAPH><PD ID="1"><RC ID="10"><R>0,0,100,100</R></RC></PD><PD ID="3"><RC ID="30"><R>0,0,1,1</R></RC></PD>
<PD ID="4"><RC ID="40"><R>0,0,1,1</R></RC></PD></GRAPH>
</FDEF>)";

// The defaults fit the symbol and version of kFormulsDefinition, so a plain call gives a document
// that finds it. There is no TC element, which a later test relies on to see an empty thousands
// character. The three values are filled in by one arg call, so a percent sign inside one of them
// is not taken for a further placeholder.
QString Doc(const QString& id, const QString& symbol = QStringLiteral("PIT-11"),
            const QString& version = QStringLiteral("27"))
{
    return QStringLiteral("<DOCDATA ID=\"%1\"><FDS>\"%2\"</FDS><FDV>\"%3\"</FDV><A>\"Jan, Kowalski\"</A>"
                          "<DC>\",\"</DC></DOCDATA>")
        .arg(id, symbol, version);
}

std::unique_ptr<platform::TStringList> FormulLinesOf(const QString& text)
{
    auto lines = std::make_unique<platform::TStringList>();
    lines->SetText(text);
    return lines;
}
// Dereferences a temporary that dies at the end of the full expression, so use it directly as a
// call argument and do not bind it to a reference.
#define FormulLines(text) (*FormulLinesOf(text))

// Supplies the root element, so callers can join several fragments. Repeated calls on one set add
// to what it already holds.
bool LoadFormuls(TVKD2Formuls& set, const QString& parts)
{
    return set.LoadFromStrings(FormulLines(QStringLiteral("<root>") + parts + QStringLiteral("</root>")));
}

} // namespace

TEST(Formuls, ReadsDefinitionsAndDocumentsSharedByReference)
{
    TVKD2Formuls set;
    ASSERT_TRUE(LoadFormuls(
        set, QString::fromUtf8(kFormulsDefinition) + Doc(QStringLiteral("D1")) + Doc(QStringLiteral("D2"))));
    EXPECT_EQ(set.ErrorsList().Count(), 0) << set.ErrorsList().Text().toStdString();
    ASSERT_EQ(set.FormulDefinitionCount(), 1);
    TVKD2FormulDefinition* def = set.GetFormulDefinition(0);
    EXPECT_EQ(def->Symbol(), QStringLiteral("PIT-11"));
    EXPECT_EQ(def->Version(), QStringLiteral("27"));
    EXPECT_EQ(def->Caption(), QStringLiteral("Informacja o dochodach, 2024"));
    EXPECT_EQ(def->ShortCaption(), QStringLiteral("PIT-11"));
    EXPECT_EQ(def->FormulVersion(), 27);
    EXPECT_EQ(def->DecimalChar(), QStringLiteral(","));
    EXPECT_EQ(def->ThousandChar(), QStringLiteral(" "));
    EXPECT_EQ(def->PageDefCount(), 3);
    EXPECT_EQ(def->FormulDesign()->FormulSymbol(), QStringLiteral("PIT-11"));
    EXPECT_FALSE(def->LoadedXML().isEmpty());
    // Two of the set, and per document one of the set and one of the document.
    EXPECT_EQ(def->RefCount(), 6);
    ASSERT_EQ(set.FormulDataCount(), 2);
    TVKD2FormulData* d1 = set.GetFormulData(0);
    EXPECT_EQ(d1->ID(), QStringLiteral("D1"));
    EXPECT_EQ(d1->Alias(), QStringLiteral("Jan, Kowalski"));
    EXPECT_EQ(d1->FormulDefinition(), def);
    EXPECT_EQ(d1->FormulDesign(), def->FormulDesign());
    // The ID was written as D2 and is asked as d2, so the lookup ignores case. An index or ID that
    // does not exist gives null, as the next checks show.
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("d2")), set.GetFormulData(1));
    EXPECT_EQ(set.GetFormulData(2), nullptr);
    EXPECT_EQ(set.FormulDefinitionByID(def->ID()), def);
    EXPECT_EQ(set.FormulDefinitionByID(-5), nullptr);

    // Removing a document releases both references held on its behalf, the set's and its own, so
    // the count falls from 6 to 4. A second removal finds nothing and returns false.
    EXPECT_TRUE(set.FormulDataRemove(QStringLiteral("D1")));
    EXPECT_FALSE(set.FormulDataRemove(QStringLiteral("D1")));
    EXPECT_EQ(def->RefCount(), 4);
    EXPECT_EQ(set.FormulDataCount(), 1);
}

TEST(Formuls, SameDefinitionTwiceKeepsOneWithThreeReferences)
{
    TVKD2Formuls set;
    // The second text differs in the short caption alone. Its key stays the same, and the caption
    // tells which of the two was kept.
    QString second = QString::fromUtf8(kFormulsDefinition)
                         .replace(QStringLiteral("<SC>PIT-11</SC>"), QStringLiteral("<SC>other</SC>"));
    ASSERT_TRUE(LoadFormuls(set, QString::fromUtf8(kFormulsDefinition) + second));
    ASSERT_EQ(set.FormulDefinitionCount(), 1);
    // The first reading accounts for two references and the repeated one adds a third, while the
    // object and its caption remain those of the first.
    EXPECT_EQ(set.GetFormulDefinition(0)->RefCount(), 3);
    EXPECT_EQ(set.FormulDefinitionList().RefCountOf(set.GetFormulDefinition(0)), 3);
    EXPECT_EQ(set.GetFormulDefinition(0)->ShortCaption(), QStringLiteral("PIT-11"));
}

TEST(Formuls, DocumentBeforeItsDefinitionHasNone)
{
    TVKD2Formuls set;
    // Here the document precedes its definition within one text, so the lookup made while reading
    // it fails. The message goes to the document's own error list and names the symbol and version
    // it wanted.
    ASSERT_TRUE(LoadFormuls(set, Doc(QStringLiteral("D1")) + QString::fromUtf8(kFormulsDefinition)));
    TVKD2FormulData* d1 = set.GetFormulData(0);
    EXPECT_EQ(d1->FormulDefinition(), nullptr);
    ASSERT_EQ(d1->ErrorsList().Count(), 1);
    EXPECT_EQ(d1->ErrorsList().Strings(0), QStringLiteral("Nie znaleziono definicji formularza PIT-11 ver.27"));
}

TEST(Formuls, SecondDocumentWithTheSameIDReplacesTheFirst)
{
    TVKD2Formuls set;
    ASSERT_TRUE(LoadFormuls(set,
                            QString::fromUtf8(kFormulsDefinition) + Doc(QStringLiteral("D1"))
                                + Doc(QStringLiteral("D1")).replace(QStringLiteral("Jan"), QStringLiteral("Ewa"))));
    // The replace above touches just the second document's text, so the alias "Ewa, Kowalski"
    // identifies the survivor. The count of 4 is two for the set and two for one document, which
    // shows that the replaced document gave its references back.
    ASSERT_EQ(set.FormulDataCount(), 1);
    EXPECT_EQ(set.GetFormulData(0)->Alias(), QStringLiteral("Ewa, Kowalski"));
    EXPECT_EQ(set.GetFormulDefinition(0)->RefCount(), 4);
}

TEST(Formuls, MissingDefinitionIsAskedFromTheHost)
{
    TVKD2Formuls set;
    // Set before loading, since the definition supplied by the handler is expected to take over
    // this value.
    set.SetResInstance(42);
    QStringList asked;
    // The handler answers through its last parameter, a reference to a pointer. For VAT-7 it
    // leaves that untouched, which means there is no such definition, and the document records an
    // error. The fatal check inside returns from the handler alone, not from the test.
    set.SetOnGetFormulDefinition([&](platform::TObject* sender, const QString& symbol, const QString& version,
                                     TVKD2FormulDefinition*& definition) {
        EXPECT_EQ(sender, &set);
        asked << symbol + u'/' + version;
        if (symbol == QLatin1String("PIT-11")) {
            definition = new TVKD2FormulDefinition;
            ASSERT_TRUE(definition->LoadFromStrings(FormulLines(
                QStringLiteral("<root>") + QString::fromUtf8(kFormulsDefinition) + QStringLiteral("</root>"))));
        }
    });
    ASSERT_TRUE(LoadFormuls(set, Doc(QStringLiteral("D1")) + Doc(QStringLiteral("D2"), QStringLiteral("VAT-7"))));
    // The second document changes the symbol but keeps the default version, hence VAT-7/27. The
    // requests come in the order of the documents.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("PIT-11/27"), QStringLiteral("VAT-7/27")}));
    ASSERT_EQ(set.FormulDefinitionCount(), 1);
    TVKD2FormulDefinition* def = set.GetFormulDefinition(0);
    EXPECT_EQ(def->ResInstance(), 42u);
    EXPECT_EQ(set.GetFormulData(0)->FormulDefinition(), def);
    // Two references, not four: the definition was not read from the set's own text, so just the
    // pair made for document D1 holds it.
    EXPECT_EQ(def->RefCount(), 2);
    EXPECT_EQ(set.GetFormulData(1)->ErrorsList().Count(), 1);
    // The last reference frees it: the document's.
    EXPECT_TRUE(set.FormulDataRemove(QStringLiteral("D1")));
    EXPECT_EQ(set.FormulDefinitionCount(), 0);
}

TEST(Formuls, ReadingErrorsGoToTheErrorList)
{
    // The result tells whether the text could be read at all, not whether it was free of
    // complaints. An unknown element is reported yet the load succeeds, and a definition without a
    // symbol is passed over without a message on the set. Broken XML and an outermost element with
    // another name and no children make the load fail. A null message means that no error is
    // expected.
    struct Case
    {
        const char* text;
        bool result;
        const char* message;
    };
    const Case cases[] = {
        {"<root><OTHER/></root>", true, "Nie zidentyfikowana wartość o NodeName=OTHER w zbiorze XML"},
        {"<root><FDEF><GRAPH/></FDEF></root>", true, nullptr},
        {"<root><FDEF", false, "XML Parser: Błąd w pliku XML: \r\n\r\n"},
        {"<other/>", false, "XML Parser: Błąd w pliku XML: \r\n\r\nBrak ROOT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TVKD2Formuls set;
        EXPECT_EQ(set.LoadFromStrings(FormulLines(QString::fromUtf8(c.text))), c.result);
        // None of the texts holds a usable definition, so this applies to the successful loads
        // too.
        EXPECT_EQ(set.FormulDefinitionCount(), 0);
        if (!c.message) {
            EXPECT_EQ(set.ErrorsList().Count(), 0);
            continue;
        }
        ASSERT_EQ(set.ErrorsList().Count(), 1);
        // Only the beginning is compared, because the parser may add its own details after the
        // fixed part.
        EXPECT_TRUE(set.ErrorsList().Strings(0).startsWith(QString::fromUtf8(c.message)))
            << set.ErrorsList().Strings(0).toStdString();
    }
}

TEST(Formuls, AnOutermostElementWithChildrenStandsInForRoot)
{
    TVKD2Formuls set;
    // The outermost element is named set, not root, and is accepted because it has children,
    // unlike the empty other element in the test above. The definition has no VERSION attribute,
    // so the document is made with an empty version to fit it.
    EXPECT_TRUE(set.LoadFromStrings(FormulLines(QStringLiteral("<set><FDEF SYMBOL=\"A\"><GRAPH/></FDEF>%1</set>")
                                                    .arg(Doc(QStringLiteral("D1"), QStringLiteral("A"), QString())))))
        << set.ErrorsList().Text().toStdString();
    EXPECT_EQ(set.ErrorsList().Count(), 0) << set.ErrorsList().Text().toStdString();
    ASSERT_EQ(set.FormulDefinitionCount(), 1);
    EXPECT_EQ(set.GetFormulDefinition(0)->Symbol(), QStringLiteral("A"));
    EXPECT_EQ(set.FormulDataCount(), 1);
}

TEST(Formuls, DefinitionsByKeyAndBySymbol)
{
    TVKD2Formuls set;
    QString v28 = QString::fromUtf8(kFormulsDefinition)
                      .replace(QStringLiteral("VERSION=\"27\""), QStringLiteral("VERSION=\"28\""));
    // Version 28 is read first, yet the list gives 27 at index 0.
    ASSERT_TRUE(LoadFormuls(set, v28 + QString::fromUtf8(kFormulsDefinition)));
    ASSERT_EQ(set.FormulDefinitionCount(), 2);
    // Key order, not reading order.
    EXPECT_EQ(set.GetFormulDefinition(0)->Version(), QStringLiteral("27"));
    // With a version given, the symbol is matched without regard to case. Without one the spelling
    // must be exact, so the lower-case pit-11 finds nothing in the last check.
    EXPECT_EQ(set.FormulDefinitionBySymbol(QStringLiteral("pit-11"), QStringLiteral("28"))->Version(),
              QStringLiteral("28"));
    // Without a version: the first listed of exactly that symbol.
    EXPECT_EQ(set.FormulDefinitionBySymbol(QStringLiteral("PIT-11"), QString())->Version(), QStringLiteral("27"));
    EXPECT_EQ(set.FormulDefinitionBySymbol(QStringLiteral("pit-11"), QString()), nullptr);
}

TEST(FormulDefinition, HeaderPageListsAndPadding)
{
    TVKD2FormulDefinition def;
    ASSERT_TRUE(def.LoadFromStrings(
        FormulLines(QStringLiteral("<root>") + QString::fromUtf8(kFormulsDefinition) + QStringLiteral("</root>"))));
    ASSERT_EQ(def.DefaultPageCount(), 2);
    // The entry "3,2" is the page ID followed by the page number. In the dual list, "1=1,3" is the
    // page number followed by the IDs of the two pages side by side.
    EXPECT_EQ(def.GetDefaultPage(1).ID, 3);
    EXPECT_EQ(def.GetDefaultPage(1).PageNum, 2);
    ASSERT_EQ(def.DualPagesCount(), 1);
    EXPECT_EQ(def.GetDualPages(0).PageNum, 1);
    EXPECT_EQ(def.GetDualPages(0).Page1ID, 1);
    EXPECT_EQ(def.GetDualPages(0).Page2ID, 3);
    // Padding rounds an odd number of pages up to an even one. The single dual page gets an empty
    // second one, while the default list already has two entries and stays as it is.
    def.SetUzupelnijNieparzysteStrony(true);
    ASSERT_EQ(def.DualPagesCount(), 2);
    EXPECT_TRUE(def.GetDualPages(1).EmptyPage);
    EXPECT_EQ(def.GetDualPages(1).PageNum, 2);
    EXPECT_EQ(def.DefaultPageCount(), 2);
    EXPECT_THROW(def.GetDualPages(2), platform::Exception);
    EXPECT_THROW(def.GetDefaultPage(-1), platform::Exception);
    // Index 2 equals the count and is thus the first one out of range. Unlike the lookups on the
    // set, which return null, these accessors throw.
    EXPECT_EQ(MessageOf<platform::Exception>([&] { def.GetDefaultPage(2); }), QStringLiteral("Przekroczenie zakresu."));
}

TEST(FormulDefinition, DefaultPagesFromTheDesignPaddedWhenOdd)
{
    TVKD2FormulDefinition def;
    // With the DP element removed, the default pages are taken from the design: IDs 1, 3 and 4
    // numbered 1, 2 and 3. The remove does nothing unless its text matches the constant exactly.
    const QString text = QString::fromUtf8(kFormulsDefinition).remove(QStringLiteral("<DP>\"1,1\",\"3,2\"</DP>"));
    ASSERT_TRUE(def.LoadFromStrings(FormulLines(QStringLiteral("<root>") + text + QStringLiteral("</root>"))));
    def.SetUzupelnijNieparzysteStrony(true);
    // Three pages are odd, so a blank fourth is added. It has the ID 0, which belongs to no page,
    // but carries on the numbering with 4.
    ASSERT_EQ(def.DefaultPageCount(), 4);
    EXPECT_EQ(def.GetDefaultPage(2).ID, 4);
    EXPECT_EQ(def.GetDefaultPage(2).PageNum, 3);
    const TRDefaultPage blank = def.GetDefaultPage(3);
    EXPECT_EQ(blank.ID, 0);
    EXPECT_EQ(blank.PageNum, 4);
    EXPECT_TRUE(blank.EmptyPage);
    EXPECT_THROW(def.GetDefaultPage(4), platform::Exception);
}

TEST(FormulDefinition, PageListValuesNeedTheirQuotes)
{
    struct Case
    {
        const char* param;
        std::vector<std::pair<int, int>> pages;
    };
    // Commas inside quotes belong to one entry, commas outside separate entries. Without quotes,
    // 1,1,3,2 becomes four entries, none of them a pair, so they read as zeros. In the last case
    // "1,x" keeps its ID 1 and gets the number 0 for the unreadable part, while "1,2,3" is not a
    // pair and is zero in both.
    const Case cases[] = {
        {"<DP>\"1,1\",\"3,2\"</DP>", {{1, 1}, {3, 2}}},
        {"<DP>1,1,3,2</DP>", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"<DP>\"1,x\",\"1,2,3\"</DP>", {{1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        TVKD2FormulDefinition def;
        ASSERT_TRUE(def.LoadFromStrings(FormulLines(QStringLiteral("<root><FDEF SYMBOL=\"S\">")
                                                    + QString::fromUtf8(c.param) + QStringLiteral("</FDEF></root>"))));
        // Entries that cannot be read still count, so a bad one does not shift those after it.
        ASSERT_EQ(def.DefaultPageCount(), int(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(def.GetDefaultPage(int(i)).ID, c.pages[i].first);
            EXPECT_EQ(def.GetDefaultPage(int(i)).PageNum, c.pages[i].second);
        }
    }
    TVKD2FormulDefinition dual;
    // The entry "2=5,6" gives number 2 with pages 5 and 6. In "3=7" the number is still read, but
    // a single ID is not a pair, so the first page is 0.
    ASSERT_TRUE(dual.LoadFromStrings(
        FormulLines(QStringLiteral("<root><FDEF SYMBOL=\"S\"><DPL>\"2=5,6\",\"3=7\"</DPL></FDEF></root>"))));
    ASSERT_EQ(dual.DualPagesCount(), 2);
    EXPECT_EQ(dual.GetDualPages(0).PageNum, 2);
    EXPECT_EQ(dual.GetDualPages(0).Page2ID, 6);
    EXPECT_EQ(dual.GetDualPages(1).PageNum, 3);
    EXPECT_EQ(dual.GetDualPages(1).Page1ID, 0);
}

TEST(FormulDefinition, ReadingErrorsAndVersionKey)
{
    TVKD2FormulDefinition def;
    // Read on its own, a definition without a symbol is a failure with a message. The set, by
    // contrast, passes over such an element and reports success.
    EXPECT_FALSE(def.LoadFromStrings(FormulLines(QStringLiteral("<root><FDEF><C>x</C></FDEF></root>"))));
    ASSERT_EQ(def.ErrorsList().Count(), 1);
    EXPECT_EQ(def.ErrorsList().Strings(0),
              QStringLiteral("Brak symbolu strony w definicji NodeName=root w zbiorze XML"));

    TVKD2FormulDefinition other;
    EXPECT_TRUE(other.LoadFromStrings(FormulLines(QStringLiteral(
        "<root><FDEF SYMBOL=\"S\" VERSION=\"1\"><GRAPH/><V>2</V><NOPE/><FDEF SYMBOL=\"T\"/><NOPE/></FDEF></root>"))));
    // The V element replaces the version from the attribute in the definition, but the design
    // keeps the 1 it was given. Code that compares versions has to know which of the two it is
    // asking.
    EXPECT_EQ(other.Version(), QStringLiteral("2"));
    EXPECT_EQ(other.FormulDesign()->FormulVersion(), QStringLiteral("1"));
    // Unknown elements come once per name, with their count, after the children read.
    ASSERT_EQ(other.ErrorsList().Count(), 2);
    // The misplaced FDEF comes first although a NOPE stands before it in the text, because unknown
    // names are gathered and reported at the end.
    EXPECT_EQ(other.ErrorsList().Strings(0), QStringLiteral("Nieprawidłowe miejsce elementu FDEF."));
    EXPECT_EQ(other.ErrorsList().Strings(1), QStringLiteral("Nieznany element o nazwie NOPE. (razy: 2)"));
}

TEST(FormulDefinition, IDsAreGivenInOrderOfRequest)
{
    TVKD2FormulDefinition a, b;
    // An ID is handed out at the first request, not at construction: b is declared after a but
    // asked first, so it gets the lower number. The test compares the two instead of using fixed
    // numbers, since the counter may have moved before it starts.
    const int second = b.ID();
    EXPECT_EQ(a.ID(), second + 1);
    EXPECT_EQ(b.ID(), second);
    // An ID set by hand replaces the one already handed out.
    a.SetID(100);
    EXPECT_EQ(a.ID(), 100);
}

TEST(FormulDefinition, ClonesAfterTheirSourceOrAtTheEnd)
{
    TVKD2FormulDefinition def;
    ASSERT_TRUE(def.LoadFromStrings(FormulLines(
        QStringLiteral("<root><FDEF SYMBOL=\"S\"><GRAPH><PD ID=\"1\"><CLX>-1</CLX></PD><PD ID=\"2\"/></GRAPH></FDEF>"
                       "</root>"))));
    // There is no page with ID 0 to copy, so nothing is cloned and the result is 0.
    EXPECT_EQ(def.ClonePageDefinition(0, 0, true), 0);
    // A requested ID of 0 leaves the choice to the definition, which returns the one it used. With
    // true the copy goes straight after its source, from index 0 to index 1.
    const int after = def.ClonePageDefinition(1, 0, true);
    EXPECT_EQ(def.GetPageDef(1)->ID(), after);
    // With false the copy goes to the end and takes the requested ID. The order is then page 1,
    // its first copy, page 2 and page 50, which is why 50 is found at index 3.
    const int last = def.ClonePageDefinition(1, 50, false);
    EXPECT_EQ(last, 50);
    EXPECT_EQ(def.GetPageDef(3)->ID(), 50);
    EXPECT_TRUE(def.DeletePageDefinition(50));
    TVKD2FormulDefinition empty;
    EXPECT_EQ(empty.ClonePageDefinition(1, 0, true), 0);
    EXPECT_EQ(empty.PageDefCount(), 0);
    EXPECT_EQ(empty.PageDefByID(1), nullptr);
}

TEST(Formuls, WrittenSetReadsBackToTheSameDefinitionsAndDocuments)
{
    TVKD2Formuls set;
    ASSERT_TRUE(LoadFormuls(set, QString::fromUtf8(kFormulsDefinition) + Doc(QStringLiteral("D1"))));
    platform::TStringList onlyDefinitions;
    // The second flag is off, so no document may appear in the text even though the set holds one.
    set.SaveToStrings(onlyDefinitions, true, false);
    EXPECT_FALSE(onlyDefinitions.Text().contains(QStringLiteral("DOCDATA")));

    platform::TStringList all;
    set.SaveToStrings(all, true, true);
    TVKD2Formuls again;
    ASSERT_TRUE(again.LoadFromStrings(all)) << again.ErrorsList().Text().toStdString();
    EXPECT_EQ(again.ErrorsList().Count(), 0) << again.ErrorsList().Text().toStdString();
    ASSERT_EQ(again.FormulDefinitionCount(), 1);
    TVKD2FormulDefinition* def = again.GetFormulDefinition(0);
    EXPECT_EQ(def->Version(), QStringLiteral("27"));
    EXPECT_EQ(def->Caption(), QStringLiteral("Informacja o dochodach, 2024"));
    // A value made of one space is easily lost when XML is read or written, so it is checked by
    // itself.
    EXPECT_EQ(def->ThousandChar(), QStringLiteral(" "));
    EXPECT_EQ(def->DefaultPageCount(), 2);
    EXPECT_EQ(def->GetDefaultPage(1).ID, 3);
    EXPECT_EQ(def->GetDualPages(0).Page2ID, 3);
    EXPECT_EQ(def->PageDefCount(), 3);
    ASSERT_EQ(again.FormulDataCount(), 1);
    TVKD2FormulData* d1 = again.GetFormulData(0);
    EXPECT_EQ(d1->ErrorsList().Count(), 0) << d1->ErrorsList().Text().toStdString();
    EXPECT_EQ(d1->ID(), QStringLiteral("D1"));
    EXPECT_EQ(d1->Alias(), QStringLiteral("Jan, Kowalski"));
    EXPECT_EQ(d1->FormulDefinition(), def);
    TRDefaultParams params;
    d1->GetDefaultParams(params);
    // The parameters are those of the document, not of its definition. The document gives a comma
    // for decimals and no thousands character, so the latter stays empty although the definition
    // has a space.
    EXPECT_EQ(params.DecimalChar, QStringLiteral(","));
    EXPECT_TRUE(params.ThousandChar.isEmpty());
}

TEST(FormulData, EmptyDocumentText)
{
    // The whole text is compared, so the order of the elements, their long names and the quotes
    // around the values are all fixed by this check.
    EXPECT_EQ(MakeEmptyDocDataXML(QStringLiteral("ID1"), QStringLiteral("PIT-11"), QStringLiteral("27"),
                                  QStringLiteral(","), QStringLiteral(" "), QStringLiteral("-"),
                                  QStringLiteral("dd-MM-yyyy")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\"?><root><DOCDATA ID=\"ID1\">"
                             "<FORMDEFSYMBOL>\"PIT-11\"</FORMDEFSYMBOL><FORMDEFVERSION>\"27\"</FORMDEFVERSION>"
                             "<DECIMALCHAR>\",\"</DECIMALCHAR><THOUSANDCHAR>\" \"</THOUSANDCHAR>"
                             "<DATECHAR>\"-\"</DATECHAR><DATEFORMAT>\"dd-MM-yyyy\"</DATEFORMAT></DOCDATA></root>"));
    // Values that would break the text are escaped and read back whole.
    const QString odd = MakeEmptyDocDataXML(QStringLiteral("a\"<b"), QStringLiteral("A&B"), QStringLiteral("1\"2"),
                                            QString(), QString(), QString(), QString());
    TVKD2Formuls set;
    // Reading this back also shows that the long element names are accepted, where the other
    // documents here use short ones such as FDS and FDV. The set has no definition A&B, but the
    // document is loaded and keeps the symbol and version it asked for.
    ASSERT_TRUE(set.LoadFromStrings(FormulLines(odd))) << set.ErrorsList().Text().toStdString();
    ASSERT_EQ(set.FormulDataCount(), 1);
    EXPECT_EQ(set.GetFormulData(0)->ID(), QStringLiteral("a\"<b"));
    EXPECT_EQ(set.GetFormulData(0)->FormulDefSymbol(), QStringLiteral("A&B"));
    EXPECT_EQ(set.GetFormulData(0)->FormulDefVersion(), QStringLiteral("1\"2"));
}

TEST(FormulData, EmptyDataTextOfADocument)
{
    TVKD2Formuls set;
    ASSERT_TRUE(LoadFormuls(set,
                            QString::fromUtf8(kFormulsDefinition)
                                + QStringLiteral("<DOCDATA ID=\"X\"><FDS>\"PIT-11\"</FDS><FDV>\"27\"</FDV>"
                                                 "<DC>\",\"</DC><TC>\" \"</TC><NOPE/></DOCDATA>")));
    TVKD2FormulData* data = set.GetFormulData(0);
    ASSERT_EQ(data->ErrorsList().Count(), 1);
    // An unknown element met once is reported without a count. The count in brackets was seen
    // above for one that occurs twice.
    EXPECT_EQ(data->ErrorsList().Strings(0), QStringLiteral("Nieznany element o nazwie NOPE."));
    const QString text = data->GetEmptyDataXML();
    // The text is meant to start a new document, so the ID is blank while the symbol, version and
    // number characters are carried over.
    EXPECT_TRUE(text.contains(QStringLiteral("<DOCDATA ID=\"\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<DECIMALCHAR>\",\"</DECIMALCHAR>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<THOUSANDCHAR>\" \"</THOUSANDCHAR>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<FORMDEFVERSION>\"27\"</FORMDEFVERSION>")));
    // A document without an ID gets one.
    TVKD2FormulData fresh;
    EXPECT_FALSE(fresh.ID().isEmpty());
    // Asking twice must give the same ID: it is made once and then kept, not made anew for each
    // call.
    EXPECT_EQ(fresh.ID(), fresh.ID());
}

TEST(RegisteredFormulFiles, ByKeyAndByFileName)
{
    TVKD2RegisteredFormulFiles files;
    // Add returns the index of the entry, and the list is kept in key order. B goes to index 0,
    // then A also goes to 0 and pushes B to 1. The third call, with b and version 1, matches the
    // existing B without regard to case, so it returns 1 and adds nothing.
    EXPECT_EQ(
        files.Add(QStringLiteral("/forms/B.xml"), QStringLiteral("B"), QStringLiteral("1"), TVKD2FileType::aft_VKD2XML),
        0);
    EXPECT_EQ(files.Add(QStringLiteral("C:\\forms\\A.Q3M"), QStringLiteral("A"), QStringLiteral("1"),
                        TVKD2FileType::aft_Tecla3DLL),
              0);
    EXPECT_EQ(files.Add(QStringLiteral("/other/B2.xml"), QStringLiteral("b"), QStringLiteral("1"),
                        TVKD2FileType::aft_VKD2XML),
              1);
    EXPECT_EQ(files.Count(), 2);
    // The first file name stays in place, so registering the same form again does not redirect it
    // to /other/B2.xml.
    EXPECT_EQ(files.GetFileName(QStringLiteral("B"), QStringLiteral("1")), QStringLiteral("/forms/B.xml"));
    EXPECT_TRUE(files.GetFileName(QStringLiteral("B"), QStringLiteral("2")).isEmpty());
    // The folder and the letter case are ignored: /elsewhere/a.q3m finds the entry stored as
    // C:\forms\A.Q3M, so both kinds of path separator have to be understood.
    const TVKD2RegisteredFormulFilesRecord* a = files.GetItemByFileName(QStringLiteral("/elsewhere/a.q3m"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->FormulSymbol, QStringLiteral("A"));
    EXPECT_EQ(a->FileType, TVKD2FileType::aft_Tecla3DLL);
    EXPECT_EQ(files.GetItemByFileName(QStringLiteral("B2.xml")), nullptr);
    files.Clear();
    EXPECT_EQ(files.Count(), 0);
    // The function must hand out one shared list, so that files registered in one place are found
    // from another.
    EXPECT_EQ(&RegisteredFormulFiles(), &RegisteredFormulFiles());
}

TEST(Formuls, ValueNameInANumericParameterSkipsOnlyThatParameter)
{
    // A value or key name of the class where the key takes a number: the parameter
    // is dropped, the rest of the element, its definition and the later ones load.
    const char* const bad[] = {
        R"(<PN ID="2"><C>255</C><W>Solid</W></PN>)",
        R"(<LL ID="5"><R>0,0,R,10</R><TX>"a"</TX></LL>)",
        R"(<PN ID="2"><S>1,Clear</S><W>DashDot</W></PN>)",
    };
    for (const char* element : bad) {
        SCOPED_TRACE(element);
        // The faulty element is followed by a valid one on the same page, and a second definition
        // comes after it, so a reader that gave up early would lose something the checks below can
        // see.
        const QString first = QStringLiteral("<FDEF SYMBOL=\"A\"><GRAPH><PD ID=\"1\">%1<RC ID=\"3\"><R>0,0,9,9</R></RC>"
                                             "</PD></GRAPH></FDEF>")
                                  .arg(QString::fromUtf8(element));
        const QString second = QStringLiteral("<FDEF SYMBOL=\"B\"><GRAPH><PD ID=\"1\"/></GRAPH></FDEF>");
        TVKD2Formuls set;
        ASSERT_TRUE(LoadFormuls(set, first + second)) << set.ErrorsList().Text().toStdString();
        // Fatal, since both entries are used below.
        ASSERT_EQ(set.FormulDefinitionCount(), 2);
        TVKD2FormulDefinition* a = set.GetFormulDefinition(0);
        EXPECT_EQ(a->Symbol(), QStringLiteral("A"));
        EXPECT_EQ(set.GetFormulDefinition(1)->Symbol(), QStringLiteral("B"));
        ASSERT_EQ(a->PageDefCount(), 1);
    }
}

TEST(Formuls, ValueNameInAFieldsNumericParameterKeepsTheField)
{
    TVKD2Formuls set;
    // GID holds a letter where a number belongs, and another parameter follows it. The symbol is
    // given here as an attribute, so the field can still be recognised once GID is dropped.
    ASSERT_TRUE(LoadFormuls(set,
                            QStringLiteral("<FDEF SYMBOL=\"A\"><GRAPH><FIELDSDEF><SF ID=\"1\" S=\"P1\"><GID>S</GID>"
                                           "<ML>12</ML></SF></FIELDSDEF></GRAPH></FDEF>"
                                           "<FDEF SYMBOL=\"B\"><GRAPH/></FDEF>")));
    ASSERT_EQ(set.FormulDefinitionCount(), 2);
    TVKD2DataFieldsDefinitions* fields = set.GetFormulDefinition(0)->FormulDesign()->DataFieldsDefinitions();
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->Count(), 1);
    EXPECT_EQ(fields->FieldDefinition(0)->Symbol(), QStringLiteral("P1"));
}

TEST(Formuls, DocumentsReadOneLoadAtATimeAreEachBound)
{
    // Adds one field to the shared definition, so that a bound document can be recognised by
    // holding exactly one value. The documents themselves carry none.
    const QString definition =
        QString::fromUtf8(kFormulsDefinition)
            .replace(QStringLiteral("</GRAPH>"),
                     QStringLiteral("<FIELDSDEF><SF ID=\"100\"><S>A</S></SF></FIELDSDEF></GRAPH>"));
    TVKD2Formuls set;
    // A document read before its definition is bound when the definition comes later.
    ASSERT_TRUE(LoadFormuls(set, Doc(QStringLiteral("D0"))));
    // Without a definition there are no fields to create values for.
    EXPECT_EQ(set.GetFormulData(0)->FieldDataList().Count(), 0);
    ASSERT_TRUE(LoadFormuls(set, definition + Doc(QStringLiteral("D1"))));
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("D0"))->FieldDataList().Count(), 1);
    // The pointer is kept to compare at the end. Later loads must leave bound documents alone, for
    // rebuilding their values would invalidate pointers that callers hold.
    TVKD2CustomFieldData* first =
        set.FormulDataByID(QStringLiteral("D1"))->FieldDataList().ItemBySymbol(QStringLiteral("a"));
    ASSERT_NE(first, nullptr);
    for (int i = 2; i < 6; ++i)
        ASSERT_TRUE(LoadFormuls(set, Doc(QStringLiteral("D%1").arg(i))));
    // Six are D0 and D1 from the first loads and D2 to D5 from the loop.
    ASSERT_EQ(set.FormulDataCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.GetFormulData(i)->FieldDataList().Count(), 1) << i;
    // The same object is expected, not just an equal value, after four further loads.
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("D1"))->FieldDataList().ItemBySymbol(QStringLiteral("A")), first);
}

TEST(Formuls, DocumentIDsAreFoundWhateverTheirLetterCase)
{
    TVKD2Formuls set;
    // This letter lies outside the 16-bit range, so QString stores it as two units. Its lower-case
    // form is U+10428, which is found only if case is folded by whole characters and not unit by
    // unit.
    const QString deseret = QStringLiteral("x\U00010400");
    ASSERT_TRUE(LoadFormuls(set, QString::fromUtf8(kFormulsDefinition) + Doc(QStringLiteral("Ąb1")) + Doc(deseret)));
    // The first letter is not ASCII and changes case as well, so folding limited to A to Z would
    // miss it.
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("ąB1")), set.GetFormulData(0));
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("X\U00010428")), set.GetFormulData(1));
    // The first of these is a mere beginning of the stored ID and the second differs in its last
    // character, so a match has to cover the full length.
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("ąB")), nullptr);
    EXPECT_EQ(set.FormulDataByID(QStringLiteral("ąB2")), nullptr);
}
