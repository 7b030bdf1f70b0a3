// The sub-field frame over a page of fake fields: the form definition builds the
// sub-field form, the frame's drawer shows it under the field, kept inside the page, and
// a detached frame frees its drawer a second later.

#include "editor/classes/dokument.h"
#include "editor/classes/ramkapodpol.h"
#include "editor/classes/texteditor.h"
#include "model/newer/documentdata.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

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
    ASSERT_TRUE(page->StartEditor(rectangle, false, false));
    TMainFieldEditor* editor = page->FieldEditor();
    ASSERT_TRUE(dynamic_cast<TMainTextEditor*>(editor));

    auto* frame = new TRamkaPodpol(page);
    ASSERT_EQ(page->Podrysownicy().size(), 1u);
    frame->SetFieldEditor(editor);
    EXPECT_EQ(editor->RamkaPodpol(), frame);
    TFMRysownik* inner = frame->MainRysownik();
    ASSERT_TRUE(inner);
    ASSERT_GE(inner->FieldRectangleCount(), 1) << "the sub-field form shows the sub-field";
    bool hasSub = false;
    for (int i = 0; i < inner->FieldRectangleCount(); ++i)
        hasSub = hasSub || (inner->GetFieldRectangle(i)->DataField() == sub.Get());
    EXPECT_TRUE(hasSub);
    // Sized by the drawer and its margins; under the field; within the page.
    EXPECT_DOUBLE_EQ(frame->Size().width(), inner->OriginalWidth() + 20);
    EXPECT_DOUBLE_EQ(frame->Size().height(), inner->OriginalHeight() + 20);
    EXPECT_DOUBLE_EQ(frame->pos().y(), rectangle->DrawerRect.bottom() + 5);
    EXPECT_GE(frame->pos().x(), 0);
    ASSERT_LE(frame->Size().width(), page->OriginalWidth());
    EXPECT_DOUBLE_EQ(frame->pos().x() + frame->Size().width(), page->OriginalWidth()) << "moved left";
    // Shown, the page grows to hold it.
    frame->SetFrameVisible(true);
    page->UpdateSizeWithPodrysownicy(true);
    EXPECT_GE(page->OriginalHeight(), frame->pos().y() + frame->Size().height());

    // Detached: the drawer is hidden and freed a second later.
    QPointer<TFMRysownik> gone = inner;
    frame->SetFieldEditor(nullptr);
    EXPECT_EQ(editor->RamkaPodpol(), nullptr);
    EXPECT_FALSE(frame->MainRysownik());
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isVisible());
    timers.Advance(999);
    EXPECT_TRUE(gone);
    timers.Advance(2);
    EXPECT_FALSE(gone);
    // The frame leaves the page's list when freed.
    delete frame;
    EXPECT_TRUE(page->Podrysownicy().empty());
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
