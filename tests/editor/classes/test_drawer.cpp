/*
 * Checks how a page drawer builds, filters and paints shapes from a text definition, and how the
 * document above it opens editors, stores notes and hides notices. A drawer builds in two passes:
 * field rectangles come with the first, the shapes with the second, which TworzRysunek or the
 * first paint runs. TDrawerPage gives a test a lone drawer over a few page elements, while the
 * DrawerDocument fixture binds a whole document to fake fields M and S. Painted output is read
 * from a recording device, and error updates arrive only after the manual timers advance.
 */
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/htmlmemo.h"
#include "editor/windows/noteswindow.h"
#include "interfaces/hiddenerrors.h"
#include "model/newer/documentdata.h"
#include "model/newer/notes.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"
#include "tests/support/recording_ui.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>
#include <set>

using namespace editor;
using namespace pagetest;
using platform::IntfPtr;

namespace {

// Picture data goes into a definition's SH element as hex digits, so the small SVG is encoded here
// instead of being written out by hand.
QString DrawerSvgHex()
{
    return QString::fromLatin1(
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
                   "height=\"4\"/></svg>")
            .toHex()
            .toUpper());
}

// A drawer over the first page of a definition given as page elements.
struct TDrawerPage
{
    // Elements become the body of a one-page form. Fields, when given, is inserted as a FIELDSDEF
    // block just before the closing FDEF tag; without it the rectangles have no field definition.
    explicit TDrawerPage(const QString& Elements, const QString& Fields = QString())
    {
        QString text = OnePage(Elements);
        if (!Fields.isEmpty())
            text.replace(QStringLiteral("</FDEF>"),
                         QStringLiteral("<FIELDSDEF>") + Fields + QStringLiteral("</FIELDSDEF>\n</FDEF>"));
        // A constructor cannot use ASSERT, which returns from the function, so a failed parse is
        // reported here and the guard below keeps the null definition from being used.
        definition = DefinitionFromText(text);
        EXPECT_TRUE(definition);
        // Set ahead of the definition, because assigning the definition already runs the first
        // build pass.
        drawer.SetMargins({10, 10, 10, 10});
        if (definition)
            drawer.SetDefinicjaRysunku(Pages(definition.Get()).front());
    }
    // Declared before the drawer so that it is destroyed after it.
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    TFMRysownik drawer;
};

// An engine document whose modified flag can be watched.
class TDrawerDoc : public testsupport::TEditorDoc
{
public:
    // Plain storage that sends no notice, so a test can set the flag directly and then see whether
    // other code has touched it.
    bool modified = false;
    bool GetModifiedFlag() override { return modified; }
    void SetModifiedFlag(bool Value) override { modified = Value; }
    void SetNotes(const QString& Value) override { notes = Value; }
};

// The user's hidden messages.
class TDrawerHiddenList final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IGlobalnaListaUkrytychBledow>
{
public:
    // A set, so adding an ID twice keeps one entry and a single Remove takes it out; Remove
    // answers false for an ID that was not there.
    std::set<QString> ids;
    void Add(const QString& ID) override { ids.insert(ID); }
    bool Remove(const QString& ID) override { return ids.erase(ID) > 0; }
    bool IsID(const QString& ID) override { return ids.count(ID) > 0; }
    int32_t Count() override { return int32_t(ids.size()); }
    QString GetAsText() override { return {}; }
    // The service is installed as a plain function pointer, which cannot carry an object, so the
    // list it hands out sits in this static. A test fills it and TearDown clears it; in between
    // tests Get() gives null.
    static inline IntfPtr<TDrawerHiddenList> current;
    static IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> Get() { return current.Get(); }
};

} // namespace

// Compares three pages: one that waits for its first paint, one with a display size set by the
// host, and one with a picture, which reaches pass 2 without any paint.
TEST(PageDrawer, APageWithAPictureIsBuiltInOnePassAnyOtherOnItsFirstPaint)
{
    FixedShapeMetrics metrics;
    const QString line = QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,100,0</XY></PL>");
    TDrawerPage plain(line + QStringLiteral("<FRC ID=\"3\"><R>0,100,100,200</R><FS>A</FS></FRC>"));
    // The field rectangles are there at once, the shapes wait for the paint.
    EXPECT_EQ(plain.drawer.BuildPass(), 1);
    EXPECT_EQ(plain.drawer.FieldRectangleCount(), 1);
    EXPECT_TRUE(plain.drawer.MainShapeList().empty());
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    // This paint runs the second pass, so the shape list that was empty above is filled when
    // PaintContent returns.
    plain.drawer.PaintContent(painter, {plain.drawer.boundingRect()});
    painter.end();
    EXPECT_EQ(plain.drawer.BuildPass(), 2);
    EXPECT_EQ(DumpPaintList(plain.drawer).size(), 2u); // background and the line
    // The size a host gives stays across the second pass, which changes the design size.
    TDrawerPage sized(line + QStringLiteral("<FRC ID=\"3\"><R>0,100,100,200</R><FS>A</FS></FRC>"));
    // Given between the two passes, so that the second pass has a host size to preserve.
    sized.drawer.SetDisplaySize({300, 300});
    sized.drawer.TworzRysunek();
    EXPECT_EQ(sized.drawer.mapRectToScene(sized.drawer.boundingRect()), QRectF(0, 0, 300, 300));

    // The SVG sits in drawing definition 5, and the DW element places that drawing on the page
    // through its E reference.
    TDrawerPage pictured(line
                         + QStringLiteral("<FD ID=\"5\"><SVG ID=\"6\"><XY>0,0,40,40</XY><SH>%1</SH></SVG></FD>"
                                          "<DW ID=\"7\"><E>5</E><RC>0,50,40,90</RC></DW>")
                               .arg(DrawerSvgHex()));
    EXPECT_EQ(pictured.drawer.BuildPass(), 2);
    EXPECT_TRUE(pictured.drawer.BuiltStatically());
    EXPECT_EQ(pictured.drawer.SVGCount(), 1);
}

// Definition units are ten times the page's: the 500 by 300 rectangle becomes 50 by 30. Margins of
// 10 on each side make that 70 by 50. The turned label reaches down to 500 / 10 = 50, so if it
// counted the height would be 70 instead of 50.
TEST(PageDrawer, NormalisationKeepsAPageAtZeroAndAddsTheMarginsToItsSize)
{
    FixedShapeMetrics metrics;
    // A rectangle without a stroke at (0, 0): the page keeps its coordinates.
    TDrawerPage page(QStringLiteral("<PEN><C>0</C><W>10</W><S>CLEAR</S></PEN><BRUSH><C>0</C><S>SOLID</S></BRUSH>"
                                    "<RC ID=\"2\"><R>0,0,500,300</R></RC>"
                                    "<LL ID=\"3\"><R>100,400,300,500</R><TX>\"x\"</TX><AE>900</AE></LL>"));
    page.drawer.TworzRysunek();
    const QStringList list = DumpPaintList(page.drawer);
    ASSERT_EQ(list.size(), 3);
    // The background covers the extent and the margins, under everything.
    EXPECT_EQ(list[0], QStringLiteral("Rectangles @0,0 50x30 [0,0 70x50]"));
    // The rectangle keeps its own size; only the background entry before it is widened by the
    // margins.
    EXPECT_EQ(list[1], QStringLiteral("Rectangles @0,0 50x30 id=2 [0,0 50x30]"));
    // The turned label does not widen the page.
    EXPECT_DOUBLE_EQ(page.drawer.OriginalWidth(), 70.0);
    EXPECT_DOUBLE_EQ(page.drawer.OriginalHeight(), 50.0);
}

// The first three lines share ID and pen and are batched into one shape, at y 0, 50 and 90 on the
// page; the red one is a shape of its own at y 100. The exposed band runs from y 45 to 55, so the
// batch has to be cut down to its middle segment.
TEST(PageDrawer, OnlyShapesAndSegmentsInTheExposedAreaReachThePainter)
{
    FixedShapeMetrics metrics;
    TDrawerPage page(
        QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN>"
                       "<PL ID=\"2\"><XY>0,0,100,0</XY></PL><PL ID=\"2\"><XY>0,500,100,500</XY></PL>"
                       "<PL ID=\"2\"><XY>0,900,100,900</XY></PL>"
                       "<PEN><C>255</C><W>10</W><S>SOLID</S></PEN><PL ID=\"9\"><XY>0,1000,100,1000</XY></PL>"));
    page.drawer.TworzRysunek();
    TRecordingDevice device;
    QPainter painter(&device);
    // Only the middle of the page: one of the three batched segments, and not the red line.
    page.drawer.PaintContent(painter, {QRectF(0, 45, 30, 10)});
    painter.end();
    ASSERT_EQ(device.Engine().lines.size(), 1u);
    EXPECT_EQ(device.Engine().lines[0], QLineF(0, 50, 10, 50));
}

// Text "a" is on the layer front, while "b" and "c" are both on back. Since "c" also carries a
// filter, choosing its layer is not enough to show it.
TEST(PageDrawer, LayersAndFiltersDecideWhatIsShown)
{
    FixedShapeMetrics metrics;
    TDrawerPage page(QStringLiteral("<LY><S>front</S></LY><LL ID=\"2\"><R>0,0,100,100</R><TX>\"a\"</TX></LL>"
                                    "<LY><S>back</S></LY><LL ID=\"3\"><R>0,200,100,300</R><TX>\"b\"</TX></LL>"
                                    "<LL ID=\"4\"><R>0,400,100,500</R><TX>\"c\"</TX><VF>KOREKTA</VF></LL>"));
    page.drawer.TworzRysunek();
    // Reads the shape list afresh on each call. The cast skips shapes that are not texts, such as
    // the background.
    auto visible = [&] {
        QStringList shown;
        for (const TElementEntry& e : page.drawer.MainShapeList())
            if (auto* t = dynamic_cast<TMainText*>(e.Shape.Get()); t && t->GetVisible())
                shown << t->Text();
        return shown;
    };
    // "c" shows only for the filter's text, which a label's own text is not.
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    page.drawer.SetActiveLayersList({QStringLiteral("back")});
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("b")}));
    // The name All lifts the restriction to one layer but not the filter, so "c" stays hidden.
    page.drawer.SetActiveLayersList({QStringLiteral("All")});
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// When several symbols are given, one per line, the phrase goes to A_1 and not to B. A lone symbol
// such as C gets it even without an underscore.
TEST(PageDrawer, DictionaryPhrasesGoToTheSymbolsWithAnUnderscoreAndKeepTheirLineBreaks)
{
    TFMRysownik drawer;
    QStringList saved;
    drawer.SaveDictionaryStrings(QStringLiteral("A_1\r\nB"), QStringLiteral("x")); // no hook: nothing
    drawer.OnSaveNewDictionaryStrings = [&](TFMRysownik*, const QString& Symbol, const QString& Strings) {
        saved << Symbol + u'=' + Strings;
    };
    drawer.SaveDictionaryStrings(QStringLiteral("A_1\r\nB"), QStringLiteral("ul. Długa\r\n5"));
    drawer.SaveDictionaryStrings(QStringLiteral("C"), QStringLiteral("y"));
    // The line break's two characters come out as the two characters U+02D9 and U+0163; the 5 that
    // follows is the digit from the phrase itself.
    EXPECT_EQ(saved, (QStringList{QStringLiteral("A_1=ul. Długa\u02D9\u01635"), QStringLiteral("C=y")}));
}

namespace {

// A page with two switch rectangles and a document over fake fields: "M" with its
// sub-field "S".
class DrawerDocument : public ::testing::Test
{
protected:
    // The definition ties each symbol to a rectangle and a label through GID: M to 2 and 4, S to 3
    // and 5. S is also added as a sub-field of M, which decides the path an editor takes to reach
    // it.
    void SetUp() override
    {
        doc = core::New<TDrawerDoc>();
        main = core::New<testsupport::TEditorField>();
        main->symbol = QStringLiteral("M");
        main->value->type = interfaces::vt_Bool;
        sub = core::New<testsupport::TEditorField>();
        sub->symbol = QStringLiteral("S");
        sub->value->type = interfaces::vt_Bool;
        main->AddSub(sub.Get());
        doc->fields = {main.Get(), sub.Get()};
        // Also the prefix of the hidden error ID that belongs to this document, as in D1#Błąd.
        doc->id = QStringLiteral("D1");
        definition = DefinitionFromText(
            OnePage(QStringLiteral("<FRC ID=\"2\"><R>0,0,100,100</R><FS>M</FS></FRC>"
                                   "<FRC ID=\"3\"><R>200,0,300,100</R><FS>S</FS></FRC>"
                                   "<LL ID=\"4\"><R>0,0,100,100</R></LL><LL ID=\"5\"><R>200,0,300,100</R></LL>"))
                .replace(QStringLiteral("</FDEF>"),
                         QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2,4</GID></SF><SF><S>S</S><GID>3,5</GID></SF>"
                                        "</FIELDSDEF></FDEF>")));
        ASSERT_TRUE(definition);
        data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
        document = std::make_unique<TFMDokument>();
        document->SetEditing(true);
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.Get());
    }
    // The document must go here and not with the other members: metrics and timers are declared
    // after it and would be destroyed while it still existed. The list is released after the
    // service that hands it out is reset.
    void TearDown() override
    {
        document.reset();
        platform::ResetService<interfaces::HiddenErrorListService>();
        TDrawerHiddenList::current = nullptr;
    }

    IntfPtr<TDrawerDoc> doc;
    IntfPtr<testsupport::TEditorField> main, sub;
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    std::unique_ptr<TFMDokument> document;
    FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
};

} // namespace

// The editor opens on M first and then moves on to S, so the start call-back fires twice for one
// OpenEditor call.
TEST_F(DrawerDocument, OpenEditorOnASubFieldOpensTheMainFieldThenMovesToTheSubField)
{
    ASSERT_EQ(document->RysownikCount(), 1);
    TFMRysownik* drawer = document->Rysownik(0);
    ASSERT_EQ(drawer->FieldRectangleCount(), 2);
    int started = 0;
    document->OnAfterStartEditor = [&](TFMDokument*) { ++started; };
    EXPECT_TRUE(document->OpenEditor(QStringLiteral("S"), false));
    ASSERT_TRUE(drawer->FieldEditor());
    EXPECT_EQ(drawer->FieldEditor()->FieldRectangle()->FieldSymbol(), QStringLiteral("S"));
    EXPECT_EQ(started, 2);
    // Unknown and empty symbols open nothing.
    EXPECT_FALSE(document->OpenEditor(QStringLiteral("X"), false));
    EXPECT_FALSE(document->OpenEditor(QString(), false));
    // The form has one page, index 0; an index past the end gives null.
    EXPECT_EQ(document->Rysownik(1), nullptr);
}

// The can-stop hook keeps answering no throughout, as allow is never changed. StopEditor(true)
// closes the editor regardless, while StopEditor(false) reports the refusal.
TEST_F(DrawerDocument, StopEditorRefusedLeavesTheEditorOpenUnlessItMustClose)
{
    TFMRysownik* drawer = document->Rysownik(0);
    ASSERT_TRUE(document->OpenEditor(QStringLiteral("M"), false));
    bool allow = false;
    int stopped = 0;
    document->OnCanStopEditor = [&](TFMDokument*, bool& CanStop) { CanStop = allow; };
    document->OnAfterStopEditor = [&](TFMDokument*) { ++stopped; };
    EXPECT_FALSE(document->StopEditor(false));
    EXPECT_TRUE(drawer->IsEditing());
    // Another field cannot take the input either.
    EXPECT_FALSE(drawer->StartEditor(drawer->GetFieldRectangle(1), false, false));
    EXPECT_TRUE(document->StopEditor(true));
    EXPECT_FALSE(drawer->IsEditing());
    // The refused attempts did not fire the after-stop call-back; only the real close did.
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(document->StopEditor(false)); // nothing open
}

// The pages learn of changes from the documents' notices: the refresh of every open
// document neither reads nor clears a modified flag (clearing it is what a save tells).
TEST_F(DrawerDocument, TheTextRefreshOfAllDocumentsLeavesTheirModifiedFlags)
{
    TFMDokument other;
    auto otherDoc = core::New<TDrawerDoc>();
    IntfPtr<model::IVKD5DaneDokumentu> otherData(core::New<model::TVKD5DaneDokumentu>(otherDoc, nullptr, QString()));
    other.SetDaneDokumentu(otherData.Get());
    // One flag is set and the other is not, so the refresh would be caught both if it cleared a
    // flag and if it raised one.
    otherDoc->modified = true;
    doc->modified = false;
    for (const bool allways : {true, false}) {
        TFMDokument::AktualizujTekstyWDokumentach(allways);
        EXPECT_FALSE(doc->modified);
        EXPECT_TRUE(otherDoc->modified);
    }
    // The document data still reports the edit, so it is saved.
    EXPECT_FALSE(data->GetIsModified());
    EXPECT_TRUE(otherData->GetIsModified());
}

// The two form notices and the document's own error all count as hidden, but the error's ID stays
// out of the user's list.
TEST_F(DrawerDocument, FormNoticesAreHiddenInTheUsersListAndChangesAreReportedOnce)
{
    // Filled before the service is installed, because Get() hands out whatever this static holds
    // at the time of the call.
    TDrawerHiddenList::current = core::NewIntf<TDrawerHiddenList>();
    platform::InstallService<interfaces::HiddenErrorListService>(&TDrawerHiddenList::Get);
    int updates = 0;
    document->OnErrorsUpdate = [&](TFMDokument*) { ++updates; };
    document->AddHideError(QStringLiteral("FormTestVersion"));
    document->AddHideError(QStringLiteral("FormIsNotCurrencyDateEnd"));
    document->AddHideError(QStringLiteral("D1#Błąd"));
    EXPECT_TRUE(TDrawerHiddenList::current->IsID(QStringLiteral("FormTestVersion")));
    EXPECT_TRUE(document->IsHideError(QStringLiteral("FormTestVersion")));
    EXPECT_TRUE(document->IsHideError(QStringLiteral("FormIsNotCurrencyDateEnd")));
    EXPECT_TRUE(document->IsHideError(QStringLiteral("D1#Błąd")));
    EXPECT_FALSE(TDrawerHiddenList::current->IsID(QStringLiteral("D1#Błąd")));
    // Three changes in one cycle: one update.
    EXPECT_EQ(updates, 0);
    // Reports are queued on a timer: the three additions above leave the count at 0 until the
    // clock moves and then give a single call.
    timers.Advance(1);
    EXPECT_EQ(updates, 1);
    document->RemoveHideError(QStringLiteral("FormTestVersion"));
    EXPECT_FALSE(document->IsHideError(QStringLiteral("FormTestVersion")));
    // The earlier report has already run, so the removal queues a new one and the count goes from
    // 1 to 2.
    timers.Advance(1);
    EXPECT_EQ(updates, 2);
}

// The service lambda takes the place of the notes window and returns true, as a window closed with
// OK. Passing no rectangle to EditNote asks for the notes of the whole form.
TEST_F(DrawerDocument, NotesAreSavedOnOkAlsoForTheWholeFormAndTheErrorsChange)
{
    int windows = 0;
    platform::ScopedService<NotesWindowService> window(
        [&](const QString& Caption, TFieldRectangle*, model::IVKD5NotesList* Notes, bool) {
            ++windows;
            EXPECT_EQ(Caption, QStringLiteral("Notatki w: T (1)"));
            if (Notes && Notes->Count() > 0) {
                Notes->First()->SetText(QStringLiteral("Do sprawdzenia"));
                Notes->First()->SetModified(true);
            }
            return true;
        });
    int updates = 0;
    document->OnErrorsUpdate = [&](TFMDokument*) { ++updates; };
    document->Rysownik(0)->EditNote(nullptr);
    EXPECT_EQ(windows, 1);
    // Saved without a field rectangle: the document's own note.
    EXPECT_EQ(doc->notes, QStringLiteral("Do sprawdzenia"));
    timers.Advance(1);
    EXPECT_EQ(updates, 1);
}

// Without a stand-in the drawer opens the notes window itself: the accepted text is
// stored, a cancelled one is not; a field's note opens expanded under its rectangle.
TEST_F(DrawerDocument, EditNoteOpensTheNotesWindowAndStoresWhatItAccepts)
{
    // Each modal dialog is answered by one queued lambda acting as the user. Three answers are
    // queued for three EditNote calls, each just before its call.
    testsupport::RecordingUI ui;
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* w = qobject_cast<TFMNotesForm*>(Dialog);
        EXPECT_TRUE(w);
        // Leaves early because the lines below index the first note control.
        if (!w || w->NoteControls().size() != 1)
            return int(QDialog::Rejected);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Notatki w: T (1)"));
        w->NoteControls().at(0)->Memo->SetEditText(QStringLiteral("Do sprawdzenia"));
        // Clicking the real button runs the window's own accept path, and result() passes on the
        // outcome it set.
        w->bOK->click();
        return w->result();
    };
    TFMRysownik* drawer = document->Rysownik(0);
    drawer->EditNote(nullptr);
    EXPECT_EQ(doc->notes, QStringLiteral("Do sprawdzenia"));
    EXPECT_TRUE(data->GetIsModified());

    // Cancelled: the typed text is dropped.
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* w = static_cast<TFMNotesForm*>(Dialog);
        // The text does reach the memo, so it is the rejected result alone that keeps it from
        // being stored.
        w->NoteControls().at(0)->Memo->SetEditText(QStringLiteral("inna"));
        return int(QDialog::Rejected);
    };
    drawer->EditNote(nullptr);
    EXPECT_EQ(doc->notes, QStringLiteral("Do sprawdzenia"));

    // A field's note: the wanted one expanded, stored into the field.
    drawer->TworzRysunek();
    TFieldRectangle* rect = nullptr;
    for (int i = 0; i < drawer->FieldRectangleCount(); ++i)
        if (drawer->GetFieldRectangle(i)->FieldSymbol() == u"M")
            rect = drawer->GetFieldRectangle(i);
    ASSERT_TRUE(rect);
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* w = static_cast<TFMNotesForm*>(Dialog);
        TNoteControl* wanted = nullptr;
        // Picks the control by the ID of its note, M being the field's symbol, rather than relying
        // on its position in the window.
        for (TNoteControl* note : w->NoteControls())
            if (note->RNote && note->RNote->GetID() == u"M")
                wanted = note;
        EXPECT_TRUE(wanted && wanted->IsExpanded());
        if (!wanted)
            return int(QDialog::Rejected);
        wanted->Memo->SetEditText(QStringLiteral("Pole M"));
        w->bOK->click();
        return w->result();
    };
    drawer->EditNote(rect);
    // The accepted text lands in the field's notes, and the document's note from the first answer
    // must stay as it was.
    EXPECT_EQ(main->notes, QStringLiteral("Pole M"));
    EXPECT_EQ(doc->notes, QStringLiteral("Do sprawdzenia"));
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 3);
}

TEST(PageDrawer, FieldRectanglesFollowTheFlagsAndLeaveTheListsWhenFreed)
{
    FixedShapeMetrics metrics;
    const QString elements = QStringLiteral("<FRC ID=\"2\"><R>0,0,100,100</R><FS>A</FS></FRC>"
                                            "<FRC ID=\"3\"><R>200,0,300,100</R><FS>B</FS></FRC>");
    // Defines a field for A alone, so rectangle 3 with symbol B is built but has nothing to edit.
    const QString fields = QStringLiteral("<SF><S>A</S><GID>2</GID></SF>");
    TDrawerPage page(elements, fields);
    page.drawer.TworzRysunek();
    ASSERT_EQ(page.drawer.FieldRectangleCount(), 2);
    // Only the rectangle with a field definition has a fill shape; the other is not editable.
    TFieldRectangle* a = page.drawer.GetFieldRectangle(0);
    TFieldRectangle* b = page.drawer.GetFieldRectangle(1);
    ASSERT_TRUE(a->FillRect());
    EXPECT_FALSE(a->NoEdit);
    EXPECT_TRUE(b->NoEdit);
    EXPECT_FALSE(b->FillRect());
    EXPECT_EQ(a->FillRect()->Fill().Color, 0x3F90EE90u);
    page.drawer.SetFieldRectVisible(false);
    EXPECT_FALSE(a->FillRect()->GetVisible());
    // A rectangle freed elsewhere leaves the drawer's lists.
    delete b;
    // The drawer notices the deletion by itself; a stale entry here would leave it a dangling
    // pointer.
    EXPECT_EQ(page.drawer.FieldRectangleCount(), 1);
    EXPECT_EQ(page.drawer.GetFieldRectangle(0), a);
    // Without field rectangles the page builds none.
    page.drawer.SetFieldRectCreating(false);
    // The flag is applied by building again, which leaves no field rectangles, so neither a nor b
    // is used from here on.
    page.drawer.TworzRysunek();
    EXPECT_EQ(page.drawer.FieldRectangleCount(), 0);
}

// A refresh request that cannot be carried out yet is remembered as pending. Two conditions hold
// it back, an unfinished build and a hidden drawer, and each is tested alone.
TEST(PageDrawer, TextRefreshesWaitUntilTheDrawerIsShownAndBuilt)
{
    FixedShapeMetrics metrics;
    TDrawerPage page(QStringLiteral("<FRC ID=\"2\"><R>0,0,100,100</R><FS>A</FS></FRC>"));
    // Before the second pass the request waits for it.
    page.drawer.AktualizujTekstyElementow(true);
    EXPECT_TRUE(page.drawer.PendingTextRefresh());
    page.drawer.TworzRysunek();
    EXPECT_FALSE(page.drawer.PendingTextRefresh());
    // The page is fully built by now, so being hidden is the only thing that delays the requests.
    // Text and fill refreshes are tracked by separate flags.
    page.drawer.setVisible(false);
    page.drawer.AktualizujTekstyElementow(false);
    page.drawer.UpdateFillRect();
    EXPECT_TRUE(page.drawer.PendingTextRefresh());
    EXPECT_TRUE(page.drawer.PendingFillRefresh());
}

TEST_F(DrawerDocument, ASetSwitchShowsTheCrossOfTheDocumentAndAPointedFieldItsFrameAndColour)
{
    TFMRysownik* page = document->Rysownik(0);
    ASSERT_TRUE(page);
    page->TworzRysunek();
    TFieldRectangle* rect = page->FieldRectangleByDataField(main.Get());
    ASSERT_TRUE(rect);
    // Paints the whole page to a fresh device and returns a copy of its lines, since the device
    // ends with the call.
    auto paintPage = [&] {
        TRecordingDevice device;
        QPainter painter(&device);
        page->PaintContent(painter, {page->boundingRect()});
        painter.end();
        return device.Engine().lines;
    };
    // Counts slanted lines with both ends within the rectangle. Requiring a change in both x and y
    // leaves out horizontal and vertical strokes, so a cross counts as exactly 2.
    auto inside = [&](const std::vector<QLineF>& Lines) {
        return std::count_if(Lines.begin(), Lines.end(), [&](const QLineF& l) {
            return rect->DrawerRect.contains(l.p1()) && rect->DrawerRect.contains(l.p2()) && l.dx() != 0 && l.dy() != 0;
        });
    };
    // The switch is still off, so its text is empty and the later count of 2 can come only from
    // setting it.
    rect->UpdateText(true, false);
    EXPECT_TRUE(rect->Text().isEmpty());
    EXPECT_EQ(inside(paintPage()), 0);

    // The switch's label draws the mark of the document's cross type as a cross.
    main->value->on = true;
    rect->UpdateText(false, false);
    // The rectangle's text is a mark, not words to print; the label turns it into the two strokes
    // counted next.
    EXPECT_EQ(rect->Text(), QStringLiteral("!!x"));
    EXPECT_EQ(inside(paintPage()), 2);

    // Pointed at, an editable field gets its frame and the pointed colour.
    ASSERT_TRUE(rect->FillRect());
    EXPECT_FALSE(rect->FrameShown());
    rect->SetHover(true);
    EXPECT_TRUE(rect->FrameShown());
    EXPECT_EQ(rect->FillRect()->Fill().Color, 0x3FFFFF00u);
    // Selection takes the frame away even though the pointer is still over the field.
    rect->SetSelected(true);
    EXPECT_FALSE(rect->FrameShown());
    rect->SetSelected(false);
    // Hover was left on during the selection, so it has to end separately before the frame and the
    // pointed colour are gone for good.
    rect->SetHover(false);
    EXPECT_FALSE(rect->FrameShown());
    EXPECT_NE(rect->FillRect()->Fill().Color, 0x3FFFFF00u);
}
