// The field editors on a page: the background under an edited field, and the text
// editor's menu, whose "Otwórz sumator" and "Wybierz zdefiniowaną wartość
// pola" run the field rectangle's adder and value-list actions, through the real windows.

#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "editor/classes/dokument.h"
#include "editor/classes/numbereditors.h"
#include "editor/classes/texteditor.h"
#include "editor/controls/grids.h"
#include "editor/controls/resourceform.h"
#include "editor/windows/adderform.h"
#include "editor/windows/choicewindow.h"
#include "model/newer/documentdata.h"
#include "model/newer/fieldformat.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"
#include "tests/support/recording_ui.h"

#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

// A one-field page of Document: the field's rectangle over a memo label.
struct EmPage
{
    // Members are destroyed in reverse order, so document goes before the data and the definition
    // it was given. page is a plain pointer obtained from document and must not outlive this
    // struct.
    IntfPtr<IVKD5DefinicjaFormularza> definition;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    TFMDokument document;
    TFMRysownik* page = nullptr;

    EmPage(IFormularzeZUV_Doc* Document, const QString& Symbol)
    {
        // The symbol is written twice: as the text of rectangle 2 and as the name in FIELDSDEF,
        // whose group "2,4" ties the rectangle and the memo label to one field. The replace puts
        // that section just before the closing FDEF tag.
        definition = pagetest::DefinitionFromText(
            pagetest::OnePage(QStringLiteral("<FRC ID=\"2\"><R>0,0,1000,100</R><FS>%1</FS></FRC>"
                                             "<ML ID=\"4\"><R>0,0,1000,100</R></ML>")
                                  .arg(Symbol))
                .replace(QStringLiteral("</FDEF>"),
                         QStringLiteral("<FIELDSDEF><SF><S>%1</S><GID>2,4</GID></SF></FIELDSDEF></FDEF>").arg(Symbol)));
        // A constructor cannot use ASSERT, which returns from the function, so a failure here is
        // only recorded. The page pointer may therefore be null afterwards, and Start checks it
        // again.
        EXPECT_TRUE(definition);
        data = core::New<model::TVKD5DaneDokumentu>(Document, definition.Get(), QString());
        document.SetEditing(true);
        document.SetDefFormularza(definition.Get());
        document.SetDaneDokumentu(data.Get());
        page = document.Rysownik(0);
        EXPECT_TRUE(page);
        if (page)
            page->TworzRysunek();
    }
    // The editor started on the field; the menu item of Style triggered.
    TMainTextEditor* Start()
    {
        // Exactly one rectangle is required, so index 0 is certain to be the field under test.
        // Null comes back for a missing page, another rectangle count or a refused start, and the
        // callers assert on it.
        if (!page || page->FieldRectangleCount() != 1 || !page->StartEditor(page->GetFieldRectangle(0), false, false))
            return nullptr;
        // The checked cast gives null when the page opened an editor of some other class.
        return dynamic_cast<TMainTextEditor*>(page->FieldEditor());
    }
    // Finds the action by style name rather than caption, which leaves the Polish caption free to
    // be checked by the test. A null editor or a missing menu gives null, the same answer as no
    // match.
    static QAction* Item(TMainFieldEditor* Editor, const QString& Style)
    {
        QMenu* menu = Editor ? Editor->GetContextMenu() : nullptr;
        if (menu)
            for (QAction* action : menu->actions())
                if (StyleNameOf(action) == Style)
                    return action;
        return nullptr;
    }
};

// A text field with value lists: key -> (caption, "caption=value" lines).
class EmListField : public testsupport::TEditorField
{
public:
    QString input;
    std::map<QString, std::pair<QString, QStringList>> lists;
    QString GetInputText() override { return input; }
    void SetInputText(const QString& Value) override { input = Value; }
    bool ListOfTextsToChooseExists(const QString& Key) override { return lists.count(Key) > 0; }
    // Defined further down, because its body needs the complete EmList class.
    IntfPtr<IListOfTextsToChoose> GetListOfTextsToChoose(const QString& Key) override;
};

// Serves "caption=value" lines split at the first equals sign: "Urząd Skarbowy w Kole=0209" gives
// that office name as the caption and "0209" as the value. A value may itself contain an equals
// sign, since everything after the first one is kept. The index is not checked, so callers must
// stay below Count.
class EmList : public platform::Implements<core::TTarn2LibInterfacedObject, IListOfTextsToChoose>
{
public:
    QString caption;
    QStringList items;
    int32_t Count() override { return int32_t(items.size()); }
    QString GetCaption() override { return caption; }
    QString GetItemsCaption(int32_t i) override { return items[i].section(u'=', 0, 0); }
    QString GetItemsValue(int32_t i) override { return items[i].section(u'=', 1); }
};

// Each call builds a new list with its own copy of the caption and lines, so later changes to
// lists do not reach one already handed out. An unknown key gives null, in line with
// ListOfTextsToChooseExists.
IntfPtr<IListOfTextsToChoose> EmListField::GetListOfTextsToChoose(const QString& Key)
{
    const auto it = lists.find(Key);
    if (it == lists.end())
        return nullptr;
    IntfPtr<EmList> list(core::New<EmList>());
    list->caption = it->second.first;
    list->items = it->second.second;
    return list.Get();
}

} // namespace

TEST(TextEditorMenu, OtworzSumatorOpensTheAdderWindowAndItsTotalIsTheFieldsValue)
{
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<calc::TKwotaField> field(core::New<calc::TKwotaField>(doc.Get()));
    // The number comes before the page is built, because EmPage writes field->Symbol() into the
    // definition to link the rectangle to this field.
    field->SetnrPola(1);
    field->SetRObject(&doc->Settings());
    doc->AddField(field.Get());
    EmPage f(doc.Get(), field->Symbol());
    auto* editor = dynamic_cast<TMainCurrencyEditor*>(f.Start());
    ASSERT_TRUE(editor);
    // This changes only the edit control. Nothing here stores the amount in the field, so the
    // first row read from the window later shows that opening the adder accepts it.
    editor->Edit()->SetText(QStringLiteral("12,5"));

    QAction* item = EmPage::Item(editor, QStringLiteral("EditAdder"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Otwórz sumator"));
    ASSERT_TRUE(item->isEnabled());
    QString firstRow;
    // The queued answer plays the user while the window is up. It checks with EXPECT because
    // ASSERT cannot leave a function that returns a value, and the int cast keeps both return
    // types equal, as the deduced type of a lambda requires.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* form = qobject_cast<TAdderForm*>(Dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(QDialog::Rejected);
        const QTableWidgetItem* amount = form->Grid()->item(0, 2);
        firstRow = amount ? amount->text() : QString();
        // A second row as if typed: two rows make the field an adder.
        form->Grid()->setItem(1, 2, new QTableWidgetItem(QStringLiteral("7,5")));
        // Clicking the real button runs the form's own accept code, and form->result() then
        // reports what that code decided instead of a result forced by the test.
        form->AcceptButton()->click();
        return form->result();
    };
    // Triggering only schedules the window. The count stays 0 until the manual clock is moved, so
    // the menu has finished with its event before a modal window opens.
    item->trigger();
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 0) << "not within the menu's own event";
    timers.Advance(1);
    ASSERT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 1);
    EXPECT_EQ(firstRow, QStringLiteral("12,5")) << "the typed amount accepted first";
    EXPECT_TRUE(model::IsSumatorField(field.Get()));
    ASSERT_TRUE(field->GetAdder());
    EXPECT_EQ(field->GetAdder()->Count(), 2);
    // 12,5 from the edit control and 7,5 from the added row make 20.
    EXPECT_DOUBLE_EQ(field->GetAdder()->GetSum(), 20);
    EXPECT_TRUE(field->GetInputText().contains(QStringLiteral("=SUM"))) << field->GetInputText().toStdString();
    // The open editor reloaded the adder's text: letters put it in text mode (once, no
    // reload loop through the page's fill refresh).
    EXPECT_EQ(f.page->FieldEditor(), editor);
    EXPECT_TRUE(editor->TextMode());

    // Cancelled: the field stays as it was.
    const QString before = field->GetInputText();
    // The editor is started afresh and its new pointer used from here on, as the earlier one may
    // no longer be valid.
    TMainTextEditor* again = f.Start();
    ASSERT_TRUE(again);
    ui.ModalAnswers << [](QDialog*) { return int(QDialog::Rejected); };
    QAction* second = EmPage::Item(again, QStringLiteral("EditAdder"));
    ASSERT_TRUE(second);
    second->trigger();
    timers.Advance(1);
    // The recorder counts over the whole test: one window for the accepted run and one for the
    // cancelled run.
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 2);
    EXPECT_EQ(field->GetInputText(), before);
}

TEST(TextEditorMenu, WybierzWartoscOpensTheChoiceWindowAndTheChosenValueIsAccepted)
{
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
    IntfPtr<EmListField> field = core::New<EmListField>();
    field->symbol = QStringLiteral("M");
    field->value->type = vt_Text;
    field->lists[QString()] = {
        QStringLiteral("Urząd skarbowy"),
        {QStringLiteral("Urząd Skarbowy w Kole=0209"), QStringLiteral("Urząd Skarbowy w Lublinie=0610")}};
    doc->fields = {field.Get()};
    EmPage f(doc.Get(), QStringLiteral("M"));
    TMainTextEditor* editor = f.Start();
    ASSERT_TRUE(editor);

    QAction* item = EmPage::Item(editor, QStringLiteral("SelectText"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Wybierz zdefiniowaną wartość pola"));
    ASSERT_TRUE(item->isEnabled());
    QString caption;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* w = qobject_cast<TFMOknoWyboru*>(Dialog);
        EXPECT_TRUE(w);
        if (!w)
            return int(QDialog::Rejected);
        caption = w->windowTitle();
        // The search text is the value part of the second line, not its caption. The selection is
        // read only after 250 on the manual clock, and index 1 is that second line, counted from
        // zero.
        w->SelectText(QStringLiteral("0610"));
        timers.Advance(250);
        EXPECT_EQ(w->SelectIndex(), 1);
        w->accept();
        return w->result();
    };
    item->trigger();
    timers.Advance(1);
    ASSERT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 1);
    EXPECT_EQ(caption, QStringLiteral("Urząd skarbowy"));
    // The field receives the value "0610", while the office name serves only for display.
    EXPECT_EQ(field->input, QStringLiteral("0610"));

    // Without a list the item is disabled.
    field->lists.clear();
    // The editor is started again after the lists are cleared, so the menu is asked for in the
    // field's present state. The item still exists; only its enabled state changes.
    TMainTextEditor* plain = f.Start();
    ASSERT_TRUE(plain);
    QAction* off = EmPage::Item(plain, QStringLiteral("SelectText"));
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->isEnabled());
}

// While a field is edited a shape lies just beneath its shapes, hiding the page under
// it; it leaves with the editor.
TEST(FieldEditorBackground, LiesUnderTheFieldsShapesWhileEditing)
{
    pagetest::FixedShapeMetrics metrics;
    testsupport::ManualTimers timers;
    IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
    IntfPtr<EmListField> field = core::New<EmListField>();
    field->symbol = QStringLiteral("M");
    field->value->type = vt_Text;
    doc->fields = {field.Get()};
    EmPage f(doc.Get(), QStringLiteral("M"));
    ASSERT_TRUE(f.page);
    // Taken before the editor starts, this count is the baseline for both the one extra shape
    // during editing and the return to normal afterwards.
    const size_t shapes = f.page->MainShapeList().size();
    TMainTextEditor* editor = f.Start();
    ASSERT_TRUE(editor);
    TMainShape* background = editor->Background();
    ASSERT_TRUE(background);
    const auto& list = f.page->MainShapeList();
    ASSERT_EQ(list.size(), shapes + 1);
    TFieldRectangle* rect = editor->FieldRectangle();
    ASSERT_FALSE(rect->GraphicElements().empty());
    // The list size stands for "not found". Were the background missing, at + 1 would be size + 1,
    // which first can never reach, so the comparison below would fail.
    size_t at = list.size(), first = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Shape.Get() == background)
            at = i;
        // Only the first hit is kept, which is the field's lowest shape in list order. With the
        // background at index 3, that shape has to be at index 4.
        for (const TMainShapePtr& shape : rect->GraphicElements())
            if (list[i].Shape.Get() == shape.Get() && first == list.size())
                first = i;
    }
    EXPECT_EQ(at + 1, first) << "just beneath the field's lowest shape";
    EXPECT_EQ(background->Position(), rect->DrawerRect.topLeft());
    ASSERT_TRUE(background->FillIfAny());
    // The mask tests bits 0x2F of the top byte, the alpha. With those clear the alpha can be at
    // most 0xD0, so a fully opaque 0xFF fails.
    EXPECT_EQ(background->FillIfAny()->Color & 0x2F000000u, 0u) << "never fully opaque";
    // Stopping removes the background from the page, so neither background nor editor is used
    // after this call.
    ASSERT_TRUE(f.page->StopEditor(true));
    EXPECT_EQ(f.page->MainShapeList().size(), shapes);
}
