// The navigation tree: its nodes and their order, the texts of field nodes, the
// filling of a view under a search text, and the selection of the current item.

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/navtree.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "model/newer/documentdata.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_fakes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// A document that keeps its crossed-fields option.
class TNavTreeDoc : public testsupport::TEditorDoc
{
public:
    // TNavTreeField reads this flag directly, while the code under test reaches it through the two
    // overrides below. They pass the value through unchanged, so what a test reads back is
    // whatever was set last.
    bool crossed = false;
    bool GetCrossedFieldsBlank() override { return crossed; }
    void SetCrossedFieldsBlank(bool Value) override { crossed = Value; }
};

// A field with a caption and an output text; notes the document's option when read.
class TNavTreeField : public testsupport::TEditorField
{
public:
    QString caption, output;
    // A plain pointer that does not keep the document alive. It may stay null, in which case
    // output texts are handed out and nothing is counted.
    TNavTreeDoc* doc = nullptr;
    // Goes up by one for each output text read while the document's option is on. Zero therefore
    // means that no read happened at such a moment, not that no read happened at all.
    int crossedReads = 0;
    QString Caption() override { return caption; }
    QString GetOutputText() override
    {
        if (doc && doc->crossed)
            ++crossedReads;
        return output;
    }
};

// The two names play different parts. symbol goes into the page definition and ties a field to its
// rectangle, while user is the name expected in the node texts and in their order. A field with
// symbol "A" and user "P2" is listed as P2.
struct TNavTreeFieldSpec
{
    const char* symbol; // the engine's and the rectangle's
    const char* user; // shown to the user
    bool isBool;
    const char* caption;
    const char* output;
};

// One document of one page with a field rectangle per field.
class TNavTreeDocument
{
public:
    // Makes the fake fields and the page definition from the same list, so rectangle i of the page
    // belongs to Specs[i] and to fields[i]. The symbols are put into the definition text as they
    // are, so they must not contain characters that mean something in markup.
    TNavTreeDocument(const std::vector<TNavTreeFieldSpec>& Specs, const QString& Caption)
    {
        QString elements, links;
        // Rectangles get the IDs 2, 3, 4 and so on, and the ID also sets the position: ID 2 lies
        // from 40 to 55 and ID 3 from 60 to 75. The 5 units left between neighbours keep the
        // rectangles from overlapping.
        int id = 2;
        for (const TNavTreeFieldSpec& s : Specs) {
            elements += QStringLiteral("<FRC ID=\"%1\"><R>0,%2,100,%3</R><FS>%4</FS></FRC>")
                            .arg(id)
                            .arg(id * 20)
                            .arg(id * 20 + 15)
                            .arg(QString::fromUtf8(s.symbol));
            // This entry ties the engine's symbol to the rectangle's ID, so it has to carry the
            // same id as the element added just above; that is why id grows only after both
            // strings are written.
            links += QStringLiteral("<SF><S>%1</S><GID>%2</GID></SF>").arg(QString::fromUtf8(s.symbol)).arg(id);
            ++id;
            platform::IntfPtr<TNavTreeField> field = core::New<TNavTreeField>();
            field->symbol = QString::fromUtf8(s.symbol);
            field->user = QString::fromUtf8(s.user);
            field->value->type = s.isBool ? interfaces::vt_Bool : interfaces::vt_Text;
            field->caption = QString::fromUtf8(s.caption);
            field->output = QString::fromUtf8(s.output);
            // Fields start inside the tab order. A test that wants the grey text of a skipped
            // field turns this off afterwards.
            field->tabStop = true;
            field->doc = doc.Get();
            doc->fields.emplace_back(field.Get());
            // A second list beside the document's own. It keeps the order of the specs, so tests
            // can change a field or compare with it by index even when the tree sorts the nodes
            // differently.
            fields.push_back(field);
        }
        // The field links are slipped in just before the closing tag of the one-page text, which
        // keeps them inside the definition. It works because the replacement ends with the same
        // closing tag.
        definition = pagetest::DefinitionFromText(pagetest::OnePage(elements).replace(
            QStringLiteral("</FDEF>"), QStringLiteral("<FIELDSDEF>") + links + QStringLiteral("</FIELDSDEF></FDEF>")));
        // The number is given by hand so that the page node can be expected to read "str.1". Pages
        // of another class are passed over by the cast.
        for (auto* page : pagetest::Pages(definition.Get()))
            if (auto* drawing = model::ObjectAs<model::TVKD5DefinicjaRysunkuStrony>(page))
                drawing->SetPageNumber(1);
        data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
        document.SetEditing(true);
        document.SetShortCaption(Caption);
        document.SetDefFormularza(definition.Get());
        document.SetDaneDokumentu(data.Get());
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // document goes before the data, definition and fields it was given, and the fields in this
    // list are let go before doc, to which they hold plain pointers.
    pagetest::FixedShapeMetrics metrics;
    platform::IntfPtr<TNavTreeDoc> doc{core::New<TNavTreeDoc>()};
    std::vector<platform::IntfPtr<TNavTreeField>> fields;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    platform::IntfPtr<model::IVKD5DaneDokumentu> data;
    TFMDokument document;
};

// Collects the texts of the direct children in node order. Deeper levels are not visited, so a
// tree with form and page nodes has to be asked at its page node.
QStringList NavTreeTexts(core::TTarn2LibTreeNode* Node)
{
    QStringList texts;
    for (int i = 0; i < Node->ChildNodeCount(); ++i)
        texts << Node->GetChildNodes(i)->Text();
    return texts;
}

// The view's items as indented lines ("+" before an expanded item).
QStringList NavTreeViewLines(QTreeWidget& View)
{
    // The iterator gives a parent before its children and also visits what lies under collapsed
    // items, so the list shows the whole content and not just what a user would see unfolded.
    QStringList lines;
    for (QTreeWidgetItemIterator it(&View); *it; ++it) {
        // An item has no level of its own to ask for, so its ancestors are counted: a field under
        // a page under a form has two and is indented by four spaces.
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        lines << QString(depth * 2, u' ') + ((*it)->isExpanded() ? QStringLiteral("+") : QString()) + (*it)->text(0);
    }
    return lines;
}

// A hand-made tree: two forms, a page each, a few fields.
std::unique_ptr<core::TTarn2LibTreeNode> NavTreeSample()
{
    // Ten nodes in all: two forms, two pages, five fields under the first page and one under the
    // second. The field texts are not in sorted order, and they differ in how a number occurs: as
    // a word ("kwota 12"), inside a word ("P120"), in brackets or after a hyphen.
    auto root = std::make_unique<core::TTarn2LibTreeNode>();
    root->NewChildNode(QStringLiteral("form"), QStringLiteral("PIT-37 (1)"), nullptr);
    auto* pit = root->GetChildNodes(0);
    pit->NewChildNode(QStringLiteral("page"), QStringLiteral("str.1"), nullptr);
    auto* page = pit->GetChildNodes(0);
    for (const char* text : {"P7 - kwota 12", "P120 - inne", "P1 - AbC", "P12[1] - znak", "P9 - x-37"})
        page->NewChildNode(QStringLiteral("fr"), QString::fromUtf8(text), nullptr);
    root->NewChildNode(QStringLiteral("form"), QStringLiteral("VAT-7"), nullptr);
    auto* vat = root->GetChildNodes(1);
    vat->NewChildNode(QStringLiteral("page"), QStringLiteral("str.1"), nullptr);
    vat->GetChildNodes(0)->NewChildNode(QStringLiteral("fr"), QStringLiteral("K5 - podatek"), nullptr);
    return root;
}

} // namespace

// Padding on the left makes shorter symbols sort first, so P2 precedes P10. The switch P12[1]
// takes its place as if it were P12, ahead of P120, while the text field P13[2] counts with all
// six characters and comes last. The leading dash of -P3 is gone from both its text and its sort
// key.
TEST(NavigationTree, FieldsAreSortedByLeftPaddedSymbolsUnderTheirFormAndPage)
{
    // Symbols P2, P10, P1, a dashed -P3, a switch P12[1] against P120, and a text field
    // with brackets, which gets no special padding.
    TNavTreeDocument d({{"A", "P2", false, "", ""},
                        {"B", "P10", false, "", ""},
                        {"C", "P1", false, "", ""},
                        {"D", "-P3", false, "", ""},
                        {"E", "P120", false, "", ""},
                        {"F", "P12[1]", true, "", ""},
                        {"G", "P13[2]", false, "", ""}},
                       QStringLiteral("PIT-T (1)"));
    ASSERT_EQ(d.document.RysownikCount(), 1);
    ASSERT_EQ(d.document.Rysownik(0)->FieldRectangleCount(), 7);
    // Switched on before the tree is built. Otherwise the zero counts checked further down would
    // say nothing, and there would be no setting to put back.
    d.data->SetCrossedFieldsBlank(true);

    // The first and third flags ask for the form and page levels, and the middle one asks for
    // fields that cannot be edited as well. The calls below with (false, false, false) and (false,
    // true, false) show the difference.
    const auto root = BuildNavigationTree({&d.document}, true, false, true);
    EXPECT_TRUE(root->Text().isEmpty());
    ASSERT_EQ(root->ChildNodeCount(), 1);
    core::TTarn2LibTreeNode* form = root->GetChildNodes(0);
    EXPECT_EQ(form->Symbol(), QStringLiteral("form"));
    EXPECT_EQ(form->Text(), QStringLiteral("PIT-T (1)"));
    EXPECT_EQ(form->Element(), &d.document);
    ASSERT_EQ(form->ChildNodeCount(), 1);
    core::TTarn2LibTreeNode* page = form->GetChildNodes(0);
    EXPECT_EQ(page->Symbol(), QStringLiteral("page"));
    EXPECT_EQ(page->Text(), QStringLiteral("str.1"));
    EXPECT_EQ(page->Element(), d.document.Rysownik(0));
    EXPECT_EQ(NavTreeTexts(page),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P10"),
                           QStringLiteral("P12[1]"), QStringLiteral("P120"), QStringLiteral("P13[2]")}));
    EXPECT_EQ(page->GetChildNodes(0)->Symbol(), QStringLiteral("fr"));
    // The element comes back without its class, and this cast checks nothing. It is right because
    // the node's symbol is "fr"; form and page nodes carry a document and a page instead.
    auto* first = static_cast<TFieldRectangle*>(page->GetChildNodes(0)->Element());
    ASSERT_NE(first, nullptr);
    // Index 2 because the fields keep the order of the specs: P1 is the third of them, though its
    // node is sorted to the front.
    EXPECT_EQ(first->DataField(), d.fields[2].Get());
    // Output texts are read with crossed fields off; the option is back afterwards.
    for (const auto& f : d.fields)
        EXPECT_EQ(f->crossedReads, 0);
    EXPECT_TRUE(d.data->GetCrossedFieldsBlank());

    // Without form and page nodes the fields hang from the root; a field that cannot
    // be edited shows only with all fields.
    d.document.Rysownik(0)->GetFieldRectangle(0)->NoEdit = true; // P2
    // Seven rectangles less the one marked as not editable leaves six. The next call asks for all
    // fields and gets the seventh back from the same document.
    const auto flat = BuildNavigationTree({&d.document}, false, false, false);
    EXPECT_EQ(flat->ChildNodeCount(), 6);
    EXPECT_FALSE(NavTreeTexts(flat.get()).contains(QStringLiteral("P2")));
    EXPECT_EQ(BuildNavigationTree({&d.document}, false, true, false)->ChildNodeCount(), 7);
}

// The output is trimmed and left out when nothing remains; otherwise it stands in quotes between
// symbol and caption. A caption that begins with the symbol loses it, but "xP2" keeps its P2
// because it is not at the start. A line break becomes one space, also when written as "\r\n".
// With an output and no caption the last separator stays.
TEST(NavigationTree, FieldTextsJoinSymbolCaptionAndOutput)
{
    struct
    {
        const char *symbol, *caption, *output, *expected;
    } cases[] = {
        {"P1", "", "", "P1"},
        {"P1", "", "   ", "P1"},
        {"P1", "Nazwa", "", "P1 - Nazwa"},
        {"P1", "P1Nazwa", "", "P1 - Nazwa"},
        {"P1", "Nazwisko", "  Kowalski ", "P1 - \"Kowalski\" - Nazwisko"},
        {"P1", "", "Jan", "P1 - \"Jan\" - "},
        {"P1", "Dwie\r\nlinie", "a\nb", "P1 - \"a b\" - Dwie linie"},
        {"P2", "xP2", "", "P2 - xP2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            NavigationFieldText(QString::fromUtf8(c.symbol), QString::fromUtf8(c.caption), QString::fromUtf8(c.output)),
            QString::fromUtf8(c.expected));
    }
    // Built from a document the same way.
    TNavTreeDocument d({{"A", "-P5", false, "P5 Kwota", " 100,00 "}}, QStringLiteral("T"));
    const auto root = BuildNavigationTree({&d.document}, false, false, false);
    ASSERT_EQ(root->ChildNodeCount(), 1);
    EXPECT_EQ(root->GetChildNodes(0)->Text(), QStringLiteral("P5 - \"100,00\" -  Kwota"));
}

// A short number has to equal a whole word of the text, while other searches look for a substring
// in any letter case. Searching "12" finds the last word of "P7 - kwota 12" but nothing in "P120 -
// inne". Four digits already count as a substring, so "1234" is found inside "P1234". An empty
// search matches.
TEST(NavigationTree, WordsAndSubstringsMatchAsTheSearchTextReads)
{
    struct
    {
        const char *text, *search;
        // top says that the text belongs to a top item, where a hyphen also separates words. That
        // makes "37" match "PIT-37 (1)" there, while "x-37" below the top stays one word.
        bool top, matches;
    } cases[] = {
        {"P7 - kwota 12", "12", false, true}, {"P120 - inne", "12", false, false}, // 12 only inside a word
        {"P12[1] - znak", "1", false, true}, // brackets split words
        {"P9 - x-37", "37", false, false}, // no hyphen split below the top
        {"PIT-37 (1)", "37", true, true}, // at the top the hyphen splits
        {"P1 - AbC", "ab", false, true}, // substring in any letter case
        {"P1 - AbC", " aBc ", false, true}, // trimmed
        {"P1 - AbC", "1234", false, false}, // four digits: a substring
        {"P1234", "1234", false, true},       {"Pole #A1", "#a1", false, true}, // hexadecimal reads as a number
        {"anything", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.search);
        EXPECT_EQ(NavigationTextMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.search), c.top), c.matches);
    }
}

TEST(NavigationTree, TheViewKeepsWhatMatchesWithItsAncestorsAndExpandsAsAsked)
{
    const auto root = NavTreeSample();
    QTreeWidget view;
    // An empty search text keeps all ten nodes. Each later call fills the same view again and
    // replaces what it held, as the count of zero after "zzz" shows.
    FillNavigationTreeView(&view, root.get(), QString(), false, false);
    EXPECT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(NavTreeViewLines(view).size(), 10);

    // 12 as a word: only "kwota 12"; the VAT form goes with its page.
    FillNavigationTreeView(&view, root.get(), QStringLiteral("12"), true, true);
    EXPECT_EQ(
        NavTreeViewLines(view),
        (QStringList{QStringLiteral("+PIT-37 (1)"), QStringLiteral("  +str.1"), QStringLiteral("    P7 - kwota 12")}));
    // A substring in any case.
    FillNavigationTreeView(&view, root.get(), QStringLiteral("ab"), false, true);
    EXPECT_EQ(NavTreeViewLines(view),
              (QStringList{QStringLiteral("PIT-37 (1)"), QStringLiteral("  +str.1"), QStringLiteral("    P1 - AbC")}));
    // A top item matching by a part after its hyphen stays without children.
    FillNavigationTreeView(&view, root.get(), QStringLiteral("37"), true, true);
    EXPECT_EQ(NavTreeViewLines(view), (QStringList{QStringLiteral("+PIT-37 (1)")}));
    FillNavigationTreeView(&view, root.get(), QStringLiteral("zzz"), true, true);
    EXPECT_EQ(view.topLevelItemCount(), 0);

    // A root with a text is the one top item; a node without text shows ">>>".
    core::TTarn2LibTreeNode titled;
    titled.SetText(QStringLiteral("Dokumenty"));
    titled.NewChildNode(QStringLiteral("form"), QString(), nullptr);
    FillNavigationTreeView(&view, &titled, QString(), true, true);
    EXPECT_EQ(NavTreeViewLines(view), (QStringList{QStringLiteral("Dokumenty"), QStringLiteral("  +>>>")}));
}

TEST(NavigationTree, AnItemExpandsWithoutItsSubItemsAndPaintsItsFieldsFill)
{
    QTreeWidget view;
    auto* top = new TMainTreeViewItem;
    auto* open = new TMainTreeViewItem;
    auto* closed = new TMainTreeViewItem;
    // Both middle items get a child, so both have something to unfold and differ only in their
    // state. Children belong to their parent item and the top item to the view, which frees them
    // all.
    open->addChild(new TMainTreeViewItem);
    closed->addChild(new TMainTreeViewItem);
    top->addChild(open);
    top->addChild(closed);
    view.addTopLevelItem(top);
    // An item has to be in a view before it can be expanded, so this comes after the whole branch
    // was added.
    open->setExpanded(true);
    top->ExpandedSelfOnly();
    EXPECT_TRUE(top->isExpanded());
    EXPECT_TRUE(open->isExpanded());
    EXPECT_FALSE(closed->isExpanded());
    top->ExpandedSelfOnly(); // already expanded: nothing
    EXPECT_TRUE(open->isExpanded());

    closed->BrushKind = TBrushKind::Solid;
    // Colours are written as alpha, red, green and blue, so 0xFFFFFF80 is opaque with red 255,
    // green 255 and blue 128.
    closed->Color = 0xFFFFFF80;
    closed->FontColor = 0xFF808080;
    EXPECT_EQ(closed->data(0, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(closed->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(0x80, 0x80, 0x80));
    // A selected item gives no background of its own, which leaves the view's selection colour
    // visible. An item without a brush gives none either, so it is deselected again before that is
    // checked.
    closed->setSelected(true);
    EXPECT_FALSE(closed->data(0, Qt::BackgroundRole).isValid());
    closed->BrushKind = TBrushKind::None;
    closed->setSelected(false);
    EXPECT_FALSE(closed->data(0, Qt::BackgroundRole).isValid());

    // Field items take the rectangle's fill and grey when out of the tab order.
    TNavTreeDocument d({{"A", "P1", false, "", ""}, {"B", "P2", false, "", ""}}, QStringLiteral("T"));
    // Changed before the tree is built and the view is filled, because the item's colours are
    // checked without refreshing anything in between.
    d.fields[1]->tabStop = false;
    const auto root = BuildNavigationTree({&d.document}, false, false, false);
    QTreeWidget fields;
    FillNavigationTreeView(&fields, root.get(), QString(), false, false);
    ASSERT_EQ(fields.topLevelItemCount(), 2);
    auto* p1 = static_cast<TMainTreeViewItem*>(fields.topLevelItem(0));
    auto* p2 = static_cast<TMainTreeViewItem*>(fields.topLevelItem(1));
    EXPECT_EQ(p1->FontColor, 0xFF000000u);
    EXPECT_EQ(p2->FontColor, 0xFF808080u);
    // The item leads back to the tree's node and from there to the rectangle, so root has to stay
    // alive for as long as items are followed this way.
    auto* rect = static_cast<TFieldRectangle*>(p1->TreeNode->Element());
    ASSERT_TRUE(rect && rect->FillRect());
    EXPECT_EQ(p1->Color, rect->FillRect()->Fill().Color);
    EXPECT_EQ(p1->BrushKind, rect->FillRect()->Fill().Kind);
}

// Both documents use one definition and a field of the same symbol, so only the rectangle itself
// tells their items apart. The last two flags of the selecting call are followed separately: one
// goes by the open editor, the other by the page in view.
TEST(NavigationTree, TheItemOfTheEditedFieldOrOfThePageInViewIsSelected)
{
    pagetest::FixedShapeMetrics metrics;
    const auto definition = pagetest::DefinitionFromText(
        pagetest::OnePage(QStringLiteral("<FRC ID=\"2\"><R>0,0,100,100</R><FS>M</FS></FRC>"))
            .replace(QStringLiteral("</FDEF>"),
                     QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2</GID></SF></FIELDSDEF></FDEF>")));
    std::vector<platform::IntfPtr<testsupport::TEditorDoc>> docs;
    std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;
    // Declared after the documents and their data, so it is destroyed before them.
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    for (const char* id : {"D1", "D2"}) {
        platform::IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
        platform::IntfPtr<testsupport::TEditorField> field = core::New<testsupport::TEditorField>();
        field->symbol = QStringLiteral("M");
        field->user = QStringLiteral("M");
        field->value->type = interfaces::vt_Bool;
        doc->fields = {field.Get()};
        doc->id = QString::fromLatin1(id);
        data.push_back(core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString()));
        TFMDokument* document = viewer.DodajNowyDokument();
        document->SetEditing(true);
        document->SetShortCaption(QString::fromLatin1(id));
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.back().Get());
        docs.push_back(doc);
    }
    // One column puts the second document's page below the first, and the realign gives the pages
    // their places. Which page is in view can be asked only after that.
    viewer.SetPagesColumnsCount(1);
    viewer.Realign();
    // The form and page levels are asked for by the first two flags here, in contrast to
    // BuildNavigationTree, where they are the first and the third.
    const auto root = BuildViewerNavigationTree(&viewer, true, true, false);
    ASSERT_EQ(NavTreeTexts(root.get()), (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
    QTreeWidget view;
    FillNavigationTreeView(&view, root.get(), QString(), true, true);

    // Nothing edited: the page in view (the first one, at the top).
    ASSERT_EQ(NavigationPageInView(&viewer), viewer.Rysownik(0));
    SelectNavigationTreeItem(&viewer, &view, root.get(), true, true);
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(static_cast<TMainTreeViewItem*>(view.currentItem())->TreeNode->Element(), viewer.Rysownik(0));

    // The second document's field edited: its item, by editor; by view only, the page.
    TFieldRectangle* second = viewer.Rysownik(1)->GetFieldRectangle(0);
    ASSERT_TRUE(viewer.StartEditor(second, false, false));
    // The selection is cleared so that the checks below cannot be met by the item chosen earlier.
    view.setCurrentItem(nullptr);
    SelectNavigationTreeItem(&viewer, &view, root.get(), true, false);
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(static_cast<TMainTreeViewItem*>(view.currentItem())->TreeNode->Element(), second);
    // The editor of the second page is still open, but it is not asked about. The view has not
    // left the top, so the first page is chosen.
    SelectNavigationTreeItem(&viewer, &view, root.get(), false, true);
    EXPECT_EQ(static_cast<TMainTreeViewItem*>(view.currentItem())->TreeNode->Element(), viewer.Rysownik(0));
    // Neither flag: the selection stays.
    view.setCurrentItem(nullptr);
    SelectNavigationTreeItem(&viewer, &view, root.get(), false, false);
    EXPECT_EQ(view.currentItem(), nullptr);
    EXPECT_TRUE(viewer.StopEditor(true));
}
