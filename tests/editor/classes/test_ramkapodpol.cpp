// The sub-field frame over a page of fake fields: the form definition builds the
// sub-field form, the frame's drawer shows it under the field, kept inside the page, and
// a detached frame frees its drawer a second later.

#include "editor/classes/dokument.h"
#include "editor/classes/panels.h"
#include "editor/classes/ramkapodpol.h"
#include "editor/classes/texteditor.h"
#include "model/newer/documentdata.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using platform::IntfPtr;

TEST(SubFieldFrame, ShowsTheSubFieldFormUnderTheFieldInsideThePage)
{
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
    IntfPtr<testsupport::TEditorField> main = core::New<testsupport::TEditorField>();
    main->symbol = QStringLiteral("M");
    main->value->type = interfaces::vt_Text;
    IntfPtr<testsupport::TEditorField> sub = core::New<testsupport::TEditorField>();
    sub->symbol = QStringLiteral("S");
    sub->value->type = interfaces::vt_Text;
    main->AddSub(sub.Get());
    doc->fields = {main.Get(), sub.Get()};
    // The page is 400 units wide; the field lies at its right edge.
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition = pagetest::DefinitionFromText(
        pagetest::OnePage(QStringLiteral("<RC ID=\"9\"><R>0,0,4000,1000</R></RC>"
                                         "<FRC ID=\"2\"><R>3900,100,4000,200</R><FS>M</FS></FRC>"
                                         "<ML ID=\"4\"><R>3900,100,4000,200</R></ML>"))
            .replace(QStringLiteral("</FDEF>"),
                     QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2,4</GID></SF></FIELDSDEF></FDEF>")));
    ASSERT_TRUE(definition);
    IntfPtr<model::IVKD5DaneDokumentu> data =
        core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
    TFMDokument document;
    document.SetEditing(true);
    document.SetDefFormularza(definition.Get());
    document.SetDaneDokumentu(data.Get());
    TFMRysownik* page = document.Rysownik(0);
    ASSERT_TRUE(page);
    page->TworzRysunek();
    ASSERT_EQ(page->FieldRectangleCount(), 1);
    TFieldRectangle* rectangle = page->GetFieldRectangle(0);
    // Started from the keyboard the frame follows 250 ms later.
    ASSERT_TRUE(page->StartEditor(rectangle, false, false));
    ASSERT_TRUE(dynamic_cast<TMainTextEditor*>(page->FieldEditor()));
    EXPECT_FALSE(page->RamkaPodpol());
    timers.Advance(251);
    TRamkaPodpol* frame = page->RamkaPodpol();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->FieldEditor(), page->FieldEditor());
    EXPECT_EQ(page->FieldEditor()->RamkaPodpol(), frame);
    ASSERT_EQ(page->Podrysownicy().size(), 1u);
    TFMRysownik* inner = frame->MainRysownik();
    ASSERT_TRUE(inner);
    ASSERT_GE(inner->FieldRectangleCount(), 1) << "the sub-field form shows the sub-field";
    TFieldRectangle* subRect = nullptr;
    for (int i = 0; i < inner->FieldRectangleCount(); ++i)
        if (inner->GetFieldRectangle(i)->DataField() == sub.Get())
            subRect = inner->GetFieldRectangle(i);
    ASSERT_TRUE(subRect);
    // Sized by the drawer and its margins; under the field; moved left into the page.
    EXPECT_DOUBLE_EQ(frame->Size().width(), inner->OriginalWidth() + 20);
    EXPECT_DOUBLE_EQ(frame->Size().height(), inner->OriginalHeight() + 20);
    EXPECT_DOUBLE_EQ(frame->pos().y(), rectangle->DrawerRect.bottom() + 5);
    ASSERT_LE(frame->Size().width(), page->OriginalWidth());
    EXPECT_DOUBLE_EQ(frame->pos().x() + frame->Size().width(), page->OriginalWidth()) << "moved left";
    EXPECT_GE(frame->pos().x(), 0);
    // The page grows to hold it.
    EXPECT_GE(page->OriginalHeight(), frame->pos().y() + frame->Size().height());

    // A sub-field clicked in the frame takes the input; the main editor is hidden.
    auto* frameDrawer = static_cast<TFMRysownikForRamkaPodpol*>(inner);
    frameDrawer->SubFieldRectangleClick(subRect);
    ASSERT_TRUE(inner->FieldEditor());
    EXPECT_EQ(inner->FieldEditor()->FieldRectangle(), subRect);
    EXPECT_TRUE(page->FieldEditor()->HideMode());

    // Leaving the field: the frame's editor stops, the frame is hidden and detached, and
    // its drawer is freed a second later.
    QPointer<TFMRysownik> gone = inner;
    ASSERT_TRUE(page->StopEditor(false));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->FieldEditor());
    EXPECT_FALSE(frame->MainRysownik());
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isVisible());
    timers.Advance(999);
    EXPECT_TRUE(gone);
    timers.Advance(2);
    EXPECT_FALSE(gone);
    // By mouse the frame is there at once.
    ASSERT_TRUE(page->StartEditor(rectangle, true, false));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->MainRysownik());
    EXPECT_EQ(page->Podrysownicy().size(), 1u) << "one frame per page";
}

// The measuring canvas rounds what it measures; without a canvas it measures nothing.
TEST(SubFieldFrame, TheTempCanvasMeasuresWrappedText)
{
    auto canvas = core::NewIntf<TTempCanvas>();
    canvas->SetFontName(QStringLiteral("Arial"));
    canvas->SetFontHeight(10);
    const core::TRect one = canvas->GetTextRect(QStringLiteral("Kwota"));
    EXPECT_GT(one.Right - one.Left, 0);
    EXPECT_GT(one.Bottom - one.Top, 0);
    const core::TRect wrapped = canvas->GetTextRect(QString(400, u'a').replace(u'a', QStringLiteral("ab ")));
    EXPECT_LE(wrapped.Right, 1000) << "wrapped in 1000 units";
    EXPECT_GT(wrapped.Bottom, one.Bottom);
    auto none = core::NewIntf<TTempCanvas>(false);
    EXPECT_EQ(none->GetTextRect(QStringLiteral("Kwota")), core::TRect());
}

// Tab in the field's editor walks into the open frame's sub-fields; before the frame
// appears, a key brings it at once.
TEST(SubFieldFrame, TabWalksIntoTheOpenFramesSubFields)
{
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
    IntfPtr<testsupport::TEditorField> main = core::New<testsupport::TEditorField>();
    main->symbol = QStringLiteral("M");
    main->value->type = interfaces::vt_Text;
    main->order = 1;
    IntfPtr<testsupport::TEditorField> sub = core::New<testsupport::TEditorField>();
    sub->symbol = QStringLiteral("S");
    sub->value->type = interfaces::vt_Text;
    sub->order = 2;
    sub->tabStop = main->tabStop = true;
    main->AddSub(sub.Get());
    doc->fields = {main.Get(), sub.Get()};
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition = pagetest::DefinitionFromText(
        pagetest::OnePage(QStringLiteral("<RC ID=\"9\"><R>0,0,4000,1000</R></RC>"
                                         "<FRC ID=\"2\"><R>100,100,1000,200</R><FS>M</FS></FRC>"
                                         "<ML ID=\"4\"><R>100,100,1000,200</R></ML>"))
            .replace(QStringLiteral("</FDEF>"),
                     QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2,4</GID></SF></FIELDSDEF></FDEF>")));
    ASSERT_TRUE(definition);
    IntfPtr<model::IVKD5DaneDokumentu> data =
        core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
    TFMDokument document;
    document.SetEditing(true);
    document.SetDefFormularza(definition.Get());
    document.SetDaneDokumentu(data.Get());
    TFMRysownik* page = document.Rysownik(0);
    ASSERT_TRUE(page);
    page->TworzRysunek();
    ASSERT_EQ(page->FieldRectangleCount(), 1);
    // From the keyboard the frame waits; a typed key brings it at once and is typed.
    ASSERT_TRUE(page->StartEditor(page->GetFieldRectangle(0), false, false));
    ASSERT_TRUE(page->RamkaPodpolPending());
    auto* first = dynamic_cast<TMainTextEditor*>(page->FieldEditor());
    ASSERT_TRUE(first);
    QTest::keyClick(first->Edit(), Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(page->RamkaPodpolPending());
    ASSERT_TRUE(page->RamkaPodpol());
    EXPECT_TRUE(page->RamkaPodpol()->isVisible());
    EXPECT_EQ(first->Edit()->Text(), QStringLiteral("a"));
    ASSERT_TRUE(page->StopEditor(true));

    ASSERT_TRUE(page->StartEditor(page->GetFieldRectangle(0), true, false));
    TRamkaPodpol* frame = page->RamkaPodpol();
    ASSERT_TRUE(frame && frame->isVisible());
    ASSERT_TRUE(page->OnGetSubFieldFrameDrawer);
    EXPECT_EQ(page->OnGetSubFieldFrameDrawer(), frame->MainRysownik());
    ASSERT_EQ(page->OnGetSubDrawers().size(), 1u);
    EXPECT_EQ(page->OnGetSubDrawers().front(), frame->MainRysownik());

    // The field's info panel keeps clear of the frame.
    TFieldRectangle* rectangle = page->GetFieldRectangle(0);
    main->notes = QStringLiteral("Notatka");
    rectangle->SetHover(true);
    rectangle->UpdatePanels(true);
    ASSERT_TRUE(rectangle->InfoPanel());
    EXPECT_EQ(rectangle->InfoPanel()->ExcludeControlCount(), 1);
    rectangle->UpdatePanels(true);
    EXPECT_EQ(rectangle->InfoPanel()->ExcludeControlCount(), 1) << "once";
    rectangle->SetHover(false);

    auto* editor = dynamic_cast<TMainTextEditor*>(page->FieldEditor());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor->Edit(), Qt::Key_Tab);
    timers.Advance(1);
    TFMRysownik* inner = frame->MainRysownik();
    ASSERT_TRUE(inner);
    ASSERT_TRUE(inner->FieldEditor()) << "the input moved into the frame";
    EXPECT_EQ(inner->FieldEditor()->FieldRectangle()->DataField(), sub.Get());
    EXPECT_EQ(page->FieldEditor(), editor) << "the field's editor stays, hidden";
    EXPECT_TRUE(editor->HideMode());
    // The sub-field's rectangle is found through the page's containers.
    EXPECT_EQ(page->GetNextFieldRectangleByDataField(page->GetFieldRectangle(0), sub.Get(), false),
              inner->FieldEditor()->FieldRectangle());
}

namespace {
// A fake field that names the next field of the engine's order.
class RpOrderedField : public testsupport::TEditorField
{
public:
    FieldPtr nextField;
    FieldPtr GetNextDataField() override { return nextField; }
};
} // namespace

// When the frame appears the input moves into it for a computed field, and stays for a
// typed one that the frame does not show.
TEST(SubFieldFrame, TheInputMovesIntoTheFrameUnlessTheFieldIsAStopOfItsOwn)
{
    for (const bool computed : {true, false}) {
        SCOPED_TRACE(computed ? "computed" : "typed");
        pagetest::FixedShapeMetrics metrics;
        testsupport::ManualTimers timers;
        IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
        IntfPtr<RpOrderedField> main = core::New<RpOrderedField>();
        main->symbol = QStringLiteral("M");
        main->value->type = interfaces::vt_Text;
        main->resulting = computed;
        main->tabStop = true;
        IntfPtr<RpOrderedField> sub = core::New<RpOrderedField>();
        sub->symbol = QStringLiteral("S");
        sub->value->type = interfaces::vt_Text;
        sub->tabStop = true;
        main->AddSub(sub.Get());
        main->nextField = sub.Get();
        doc->fields = {main.Get(), sub.Get()};
        IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition = pagetest::DefinitionFromText(
            pagetest::OnePage(QStringLiteral("<RC ID=\"9\"><R>0,0,4000,1000</R></RC>"
                                             "<FRC ID=\"2\"><R>100,100,1000,200</R><FS>M</FS></FRC>"
                                             "<ML ID=\"4\"><R>100,100,1000,200</R></ML>"))
                .replace(QStringLiteral("</FDEF>"),
                         QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2,4</GID></SF></FIELDSDEF></FDEF>")));
        ASSERT_TRUE(definition);
        IntfPtr<model::IVKD5DaneDokumentu> data =
            core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
        TFMDokument document;
        document.SetEditing(true);
        document.SetDefFormularza(definition.Get());
        document.SetDaneDokumentu(data.Get());
        TFMRysownik* page = document.Rysownik(0);
        ASSERT_TRUE(page);
        page->TworzRysunek();
        ASSERT_TRUE(page->StartEditor(page->GetFieldRectangle(0), false, false));
        TMainFieldEditor* editor = page->FieldEditor();
        timers.Advance(251);
        ASSERT_TRUE(page->RamkaPodpol());
        TFMRysownik* inner = page->RamkaPodpol()->MainRysownik();
        ASSERT_TRUE(inner);
        EXPECT_EQ(page->FieldEditor(), editor);
        if (computed) {
            ASSERT_TRUE(inner->FieldEditor());
            EXPECT_EQ(inner->FieldEditor()->DataField(), sub.Get());
            EXPECT_TRUE(editor->HideMode());
        } else {
            EXPECT_FALSE(inner->FieldEditor());
            EXPECT_FALSE(editor->HideMode());
        }
    }
}
