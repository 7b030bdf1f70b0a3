// Tab's search on one page, over fake engine fields in an order of their own: the start
// at the lowest and highest order index, computed fields skipped unless in error, a
// group of three switches, the loop, the field reported for other pages, the "~" match
// and the sub-field frame answering first.

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

#include "editor/controls/resourceform.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

class NavGroupValue : public platform::Implements<testsupport::TNullValue, IFormularzeZUV_BitsValue>
{
public:
    // The fixture owns the switches: the group only points at them (no cycle).
    std::vector<IFormularzeZUV_DataField*> bits;
    int32_t CountBits() override { return int32_t(bits.size()); }
    IntfPtr<IFormularzeZUV_DataField> GetBit(int32_t i) override
    {
        return i >= 0 && size_t(i) < bits.size() ? bits[size_t(i)] : nullptr;
    }
    TBits GetValue() override { return {}; }
    void SetValue(const TBits&) override { }
};

class NavSwitchValue : public testsupport::TEditorValue
{
public:
    IntfPtr<NavGroupValue> group;
    int32_t index = 0;
    IntfPtr<IFormularzeZUV_BitsValue> BitsValue() override { return group.Get(); }
    int32_t Index() override { return index; }
};

// Gives an editor a menu, as its descendants do with the shared menus.
struct NavEditorMenu : TMainFieldEditor
{
    static void Set(TMainFieldEditor* Editor, QMenu* Menu) { (Editor->*(&NavEditorMenu::SetPopupMenu))(Menu); }
};

// A field that knows its neighbours in the engine's order.
class NavField : public testsupport::TEditorField
{
public:
    NavField* next = nullptr;
    NavField* prev = nullptr;
    IntfPtr<NavGroupValue> groupValue;
    FieldPtr GetNextDataField() override { return next; }
    FieldPtr GetPrevDataField() override { return prev; }
    IntfPtr<IFormularzeZUV_Value> GetFieldValue() override
    {
        if (groupValue)
            return static_cast<IFormularzeZUV_Value*>(groupValue.Get());
        return TEditorField::GetFieldValue();
    }
};

// The page: rectangles of B, A, C, S1, S2, S3 (in this order) over the engine's order
// A -> C (computed) -> G (the group of S1, S2, S3) -> B -> X (on no page).
class Navigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = core::New<testsupport::TEditorDoc>();
        doc->id = QStringLiteral("D1");
        int order = 0;
        for (const char* name : {"A", "C", "G", "S1", "S2", "S3", "B", "X"}) {
            IntfPtr<NavField> f(core::New<NavField>());
            f->symbol = QString::fromLatin1(name);
            f->value->type = vt_Bool;
            f->tabStop = true;
            f->order = (order += 10);
            fields[f->symbol] = f;
            doc->fields.emplace_back(f.Get());
        }
        chain({"A", "C", "G", "B", "X"});
        F("C")->resulting = true;
        F("G")->groupValue = core::New<NavGroupValue>();
        for (int i = 0; i < 3; ++i) {
            NavField* s = F(QStringLiteral("S%1").arg(i + 1));
            IntfPtr<NavSwitchValue> v(core::New<NavSwitchValue>());
            v->type = vt_Bool;
            v->group = F("G")->groupValue;
            v->index = i;
            s->value = v.Get();
            F("G")->groupValue->bits.emplace_back(s);
            s->parent = F("G");
            s->prev = F("C");
            s->next = F("B");
        }
        QString frames, sets;
        int id = 2;
        for (const char* name : {"B", "A", "C", "S1", "S2", "S3"}) {
            frames += QStringLiteral("<FRC ID=\"%1\"><R>%2,0,%3,100</R><FS>%4</FS></FRC>")
                          .arg(id)
                          .arg((id - 2) * 150)
                          .arg((id - 2) * 150 + 100)
                          .arg(QString::fromLatin1(name));
            sets += QStringLiteral("<SF><S>%1</S><GID>%2</GID></SF>").arg(QString::fromLatin1(name)).arg(id);
            ++id;
        }
        definition = pagetest::DefinitionFromText(pagetest::OnePage(frames).replace(
            QStringLiteral("</FDEF>"), QStringLiteral("<FIELDSDEF>") + sets + QStringLiteral("</FIELDSDEF></FDEF>")));
        ASSERT_TRUE(definition);
        data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
        document = std::make_unique<TFMDokument>();
        document->SetEditing(true);
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.Get());
        ASSERT_EQ(document->RysownikCount(), 1);
        page = document->Rysownik(0);
        page->TworzRysunek();
        ASSERT_EQ(page->FieldRectangleCount(), 6);
    }
    void TearDown() override { document.reset(); }

    NavField* F(const QString& Symbol) { return fields[Symbol].Get(); }
    NavField* F(const char* Symbol) { return F(QString::fromLatin1(Symbol)); }
    void chain(std::initializer_list<const char*> Names)
    {
        NavField* before = nullptr;
        for (const char* name : Names) {
            NavField* f = F(name);
            f->prev = before;
            if (before)
                before->next = f;
            before = f;
        }
    }
    TFieldRectangle* Rect(const char* Symbol)
    {
        for (int i = 0; i < page->FieldRectangleCount(); ++i)
            if (page->GetFieldRectangle(i)->DataField()
                && page->GetFieldRectangle(i)->DataField()->Symbol() == QString::fromLatin1(Symbol))
                return page->GetFieldRectangle(i);
        return nullptr;
    }
    QString Edited() const
    {
        return page->FieldEditor() ? page->FieldEditor()->FieldRectangle()->DataField()->Symbol() : QString();
    }

    IntfPtr<testsupport::TEditorDoc> doc;
    std::map<QString, IntfPtr<NavField>> fields;
    IntfPtr<IVKD5DefinicjaFormularza> definition;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    std::unique_ptr<TFMDokument> document;
    TFMRysownik* page = nullptr;
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
};

} // namespace

TEST_F(Navigation, TabFollowsTheEnginesOrderThroughSwitchGroupsAndSkipsComputedFields)
{
    struct Row
    {
        const char* name;
        const char* from; // empty: the open editor, or none
        bool previous;
        bool result;
        const char* edited;
        const char* found;
    };
    const Row rows[] = {
        {"nothing open: the lowest order index, not the first rectangle", "", false, true, "A", "A"},
        {"nothing open, backward: the highest", "", true, true, "B", "B"},
        {"a computed field is skipped, a group stands for its first switch", "A", false, true, "S1", "S1"},
        {"first switch to the second", "S1", false, true, "S2", "S2"},
        {"second to the third", "S2", false, true, "S3", "S3"},
        {"the last switch leaves the group", "S3", false, true, "B", "B"},
        {"backward inside the group", "S3", true, true, "S2", "S2"},
        {"backward out of the group past the computed field", "S1", true, true, "A", "A"},
        {"the next stop is on another page", "B", false, false, "", "X"},
        {"backward from the form's first field", "A", true, false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        page->StopEditor(true);
        IntfPtr<IFormularzeZUV_DataField> found;
        TFieldRectangle* from = *row.from ? Rect(row.from) : nullptr;
        EXPECT_EQ(page->GoToNextEdit(from, row.previous, false, found), row.result);
        if (row.result) {
            EXPECT_EQ(Edited(), QString::fromLatin1(row.edited));
        }
        EXPECT_EQ(found ? found->Symbol() : QString(), QString::fromLatin1(row.found));
    }
    // The open editor is where the search starts.
    page->StopEditor(true);
    IntfPtr<IFormularzeZUV_DataField> found;
    ASSERT_TRUE(page->StartEditor(Rect("S2"), false, false));
    EXPECT_TRUE(page->GoToNextEdit(nullptr, false, false, found));
    EXPECT_EQ(Edited(), QStringLiteral("S3"));
}

TEST_F(Navigation, AComputedFieldInErrorIsAStopAndLoopRestartsFromThePagesStart)
{
    IntfPtr<IFormularzeZUV_DataField> found;
    F("C")->range = er_Low;
    EXPECT_TRUE(page->GoToNextEdit(Rect("A"), false, false, found));
    EXPECT_EQ(Edited(), QStringLiteral("C"));
    F("C")->range = er_info;
    EXPECT_TRUE(page->GoToNextEdit(Rect("A"), false, false, found));
    EXPECT_EQ(Edited(), QStringLiteral("S1"));
    // From the last field with Loop: the editor closes and the page starts again.
    F("B")->next = nullptr;
    ASSERT_TRUE(page->StartEditor(Rect("B"), false, false));
    EXPECT_FALSE(page->GoToNextEdit(nullptr, false, false, found));
    EXPECT_EQ(Edited(), QStringLiteral("B"));
    EXPECT_TRUE(page->GoToNextEdit(nullptr, false, true, found));
    EXPECT_EQ(Edited(), QStringLiteral("A"));
    // A refused start still reports the stop on this page.
    page->StopEditor(true);
    document->OnCanStopEditor = [](TFMDokument*, bool& CanStop) { CanStop = false; };
    ASSERT_TRUE(page->StartEditor(Rect("S1"), false, false));
    EXPECT_TRUE(page->GoToNextEdit(nullptr, false, false, found));
    EXPECT_EQ(Edited(), QStringLiteral("S1"));
    EXPECT_EQ(found->Symbol(), QStringLiteral("S2"));
    document->OnCanStopEditor = nullptr;
}

TEST_F(Navigation, RectanglesAreFoundByTheSymbolBeforeTheTildeAndExistOnlyOnTheirPage)
{
    EXPECT_TRUE(page->DataFieldExists(F("A")));
    EXPECT_FALSE(page->DataFieldExists(F("X")));
    EXPECT_FALSE(page->DataFieldExists(nullptr));
    IntfPtr<NavField> alias(core::New<NavField>());
    alias->symbol = QStringLiteral("A~2");
    EXPECT_EQ(page->GetNextFieldRectangleByDataField(nullptr, alias.Get(), false), Rect("A"));
    EXPECT_EQ(page->GetNextFieldRectangleByDataField(Rect("A"), alias.Get(), false), nullptr);
    EXPECT_EQ(page->GetNextFieldRectangleByDataField(Rect("S3"), alias.Get(), true), Rect("A"));
    EXPECT_EQ(page->GetNextFieldRectangleByDataField(Rect("B"), alias.Get(), true), nullptr);
    IntfPtr<NavField> other(core::New<NavField>());
    other->symbol = QStringLiteral("AB");
    EXPECT_EQ(page->GetNextFieldRectangleByDataField(nullptr, other.Get(), false), nullptr);
}

TEST_F(Navigation, AnOpenSubFieldFrameAnswersFirst)
{
    // The frame is a second page of the same fields standing in for the frame's drawer.
    TFMDokument frameDocument;
    frameDocument.SetEditing(true);
    frameDocument.SetDefFormularza(definition.Get());
    frameDocument.SetDaneDokumentu(data.Get());
    TFMRysownik* frame = frameDocument.Rysownik(0);
    frame->TworzRysunek();
    page->OnGetSubFieldFrameDrawer = [frame] { return frame; };
    IntfPtr<IFormularzeZUV_DataField> found;
    // Forward: the frame's next stop is taken first.
    ASSERT_TRUE(page->StartEditor(Rect("A"), false, false));
    EXPECT_TRUE(page->GoToNextEdit(nullptr, false, false, found));
    EXPECT_EQ(Edited(), QStringLiteral("A"));
    ASSERT_TRUE(frame->FieldEditor());
    EXPECT_EQ(frame->FieldEditor()->FieldRectangle()->DataField()->Symbol(), QStringLiteral("A"));
    // The frame at its last field reports the next one, looked for here: X is on no page.
    ASSERT_TRUE(frame->StartEditor(frame->GetFieldRectangle(0), false, false)); // B
    EXPECT_FALSE(page->GoToNextEdit(nullptr, false, false, found));
    EXPECT_EQ(found ? found->Symbol() : QString(), QStringLiteral("X"));
    EXPECT_EQ(Edited(), QStringLiteral("A"));
    // Backward with both editors open: the frame goes back first.
    ASSERT_TRUE(frame->StartEditor(Rect("S1") ? frame->GetFieldRectangle(3) : nullptr, false, false)); // S1
    EXPECT_TRUE(page->GoToNextEdit(nullptr, true, false, found));
    EXPECT_EQ(frame->FieldEditor()->FieldRectangle()->DataField()->Symbol(), QStringLiteral("A"));
    page->OnGetSubFieldFrameDrawer = nullptr;
}

TEST_F(Navigation, TabAndShiftTabInTheEditorMoveAfterTheKeysEvent)
{
    ASSERT_TRUE(page->StartEditor(Rect("A"), false, false));
    EXPECT_TRUE(Rect("A")->Selected());
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_Tab);
    EXPECT_EQ(Edited(), QStringLiteral("A")); // the editor still handles its key
    timers.Advance(1);
    EXPECT_EQ(Edited(), QStringLiteral("S1"));
    EXPECT_FALSE(Rect("A")->Selected());
    EXPECT_TRUE(Rect("S1")->Selected());
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_Backtab, Qt::ShiftModifier);
    timers.Advance(1);
    EXPECT_EQ(Edited(), QStringLiteral("A"));
    // Past the last field Tab goes round to the page's first.
    F("B")->next = nullptr;
    ASSERT_TRUE(page->StartEditor(Rect("B"), false, false));
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_Tab);
    timers.Advance(1);
    EXPECT_EQ(Edited(), QStringLiteral("A"));
}

TEST_F(Navigation, FunctionKeysAndTheMenuRunTheFieldsActions)
{
    int notes = 0;
    platform::ScopedService<NotesWindowService> window(
        [&](const QString&, TFieldRectangle*, model::IVKD5NotesList*, bool) {
            ++notes;
            return false;
        });
    ASSERT_TRUE(page->StartEditor(Rect("A"), false, false));
    Rect("A")->SetHover(true);
    // F4: the notes (the buttons panel is made at once for the key).
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_F4);
    EXPECT_EQ(notes, 1);
    ASSERT_NE(Rect("A")->ButtonsPanel(), nullptr);
    // F1 without help does nothing.
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_F1);
    EXPECT_EQ(notes, 1);
    // The menu's calculation lock toggles the lock one tick after the menu's event.
    auto* menu = new QMenu();
    QAction* lock = menu->addAction(QStringLiteral("Zablokuj"));
    SetStyleName(lock, QStringLiteral("CalcLock"));
    QAction* note = menu->addAction(QStringLiteral("Notatka"));
    SetStyleName(note, QStringLiteral("EditNote"));
    NavEditorMenu::Set(page->FieldEditor(), menu);
    ASSERT_EQ(page->FieldEditor()->GetContextMenu(), menu);
    EXPECT_FALSE(lock->isChecked());
    F("A")->notes = QStringLiteral("n");
    lock->trigger();
    note->trigger(); // the newer request wins
    timers.Advance(1);
    EXPECT_EQ(notes, 2);
}

TEST_F(Navigation, TabInAPageOfThePagesViewerGoesOnToTheNextDocument)
{
    TFMPagesViewer viewer;
    viewer.resize(600, 800);
    std::vector<TFMDokument*> documents;
    for (int d = 0; d < 2; ++d) {
        TFMDokument* added = viewer.DodajNowyDokument();
        added->SetEditing(true);
        added->SetDefFormularza(definition.Get());
        added->SetDaneDokumentu(data.Get());
        documents.push_back(added);
    }
    ASSERT_EQ(viewer.RysownikCount(), 2);
    TFMRysownik* one = documents[0]->Rysownik(0);
    TFMRysownik* two = documents[1]->Rysownik(0);
    one->TworzRysunek();
    two->TworzRysunek();
    TFieldRectangle* last = nullptr;
    for (int i = 0; i < one->FieldRectangleCount(); ++i)
        if (one->GetFieldRectangle(i)->DataField()->Symbol() == u"B")
            last = one->GetFieldRectangle(i);
    ASSERT_TRUE(last);
    ASSERT_TRUE(viewer.StartEditor(last, false, false));
    // B's next field is on no page: the move goes to the next document's first stop.
    QTest::keyClick(one->FieldEditor()->Layout(), Qt::Key_Tab);
    timers.Advance(1);
    EXPECT_FALSE(one->IsEditing());
    ASSERT_TRUE(two->FieldEditor());
    EXPECT_EQ(two->FieldEditor()->FieldRectangle()->DataField()->Symbol(), QStringLiteral("A"));
    // Shift+Tab from there: back to the first document's last stop.
    QTest::keyClick(two->FieldEditor()->Layout(), Qt::Key_Backtab, Qt::ShiftModifier);
    timers.Advance(1);
    ASSERT_TRUE(one->FieldEditor());
    EXPECT_EQ(one->FieldEditor()->FieldRectangle()->DataField()->Symbol(), QStringLiteral("B"));
}
