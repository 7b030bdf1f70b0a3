/*
 * Tests the base field editor against the real engine document, in both directions: stored text to
 * what the rectangle shows, and typed text to what the engine stores. A test adds fields to the
 * fixture's document, calls Open to build a rectangle and an editor for one of them, and then
 * loads, converts or saves. The fields use other date formats than the editor, so a result shows
 * whose format was applied. The last tests cover when a save really writes and how deferred
 * actions replace each other.
 */
#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/textfield.h"
#include "core/base/interfacedobject.h"
#include "editor/classes/fieldeditor.h"
#include "platform/runtime/datetime.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

// A field on the real engine document, edited in a plain base editor.
struct MainEdFixture
{
    // Members are destroyed in reverse order: the editor goes first, then the page, the data and
    // the document they were built on.
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<model::IVKD5DaneDokumentu> data;
    QWidget page;
    std::unique_ptr<TMainFieldEditor> editor;
    TFieldRectangle* rectangle = nullptr;

    template <class F>
    IntfPtr<F> Add(int Number)
    {
        // The field gets its number and the document's settings before it is added. The returned
        // pointer keeps the concrete type, so a test can still call setters such as SetFormatDaty.
        IntfPtr<F> field(core::New<F>(doc.Get()));
        field->SetnrPola(Number);
        field->SetRObject(&doc->Settings());
        doc->AddField(field.Get());
        return field;
    }
    // May be called again for another field: the document data is made once and kept, the
    // rectangle and editor are replaced.
    void Open(IFormularzeZUV_DataField* Field)
    {
        if (!data)
            data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), nullptr, QString());
        // The editor was built on the rectangle, so it has to go before the rectangle is deleted.
        // On the first call both are null and nothing happens.
        editor.reset();
        delete rectangle;
        rectangle = new TFieldRectangle(&page, Field, data.Get());
        // Decimal comma, thousands dot and slashed dates: the amount 1234.5 is shown as "1.234,5".
        editor = std::make_unique<TMainFieldEditor>(&page, rectangle, u',', u'.', QStringLiteral("dd/MM/yyyy"), u'/');
    }
};

// Load as a table: what the engine holds and what the editor shows, read-only or not.
TEST(MainFieldEditor, LoadShowsTheStoredTextInTheEditorsFormats)
{
    struct Row
    {
        const char* name;
        int kind; // 0 amount, 1 date, 2 text
        QString input;
        QString shown;
        bool readOnly;
    };
    // The stored forms use a non-breaking space between thousands, a middle dot for decimals and
    // "~" between date parts, year first. An amount with a SUM list shows its total as
    // "suma=12,5", or an error text when an item cannot be computed, and is read-only in both
    // cases. A non-breaking space in a text is shown as a plain one.
    const Row rows[] = {
        {"typed amount", 0, QStringLiteral("1\u00A0234\u00B75"), QStringLiteral("1.234,5"), false},
        {"adder", 0, QStringLiteral("12\u00B75=SUM(12\u00B75=a)"), QStringLiteral("suma=12,5"), true},
        {"adder with an erroneous item", 0, QStringLiteral("0=SUM(1+*=a)"), QStringLiteral("BŁĄD w sumatorze"), true},
        {"typed date", 1, QStringLiteral("2024~03~05"), QStringLiteral("05/03/2024"), false},
        {"text", 2, QStringLiteral("ab cd"), QStringLiteral("ab cd"), false},
        {"multi-line spaces", 2, QStringLiteral("ab\u00A0cd"), QStringLiteral("ab cd"), false},
        {"empty", 2, QString(), QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new document for each row, so nothing carries over from the row before.
        MainEdFixture f;
        IntfPtr<IFormularzeZUV_DataField> field;
        if (row.kind == 0) {
            field = f.Add<calc::TKwotaField>(1).Get();
        } else if (row.kind == 1) {
            auto date = f.Add<calc::TDataField>(2);
            // Dashes here, slashes in the editor: the expected "05/03/2024" can only come from the
            // editor's format.
            date->SetFormatDaty(QStringLiteral("dd-MM-yyyy"));
            date->SetSeparatorDaty(u'-');
            field = date.Get();
        } else {
            field = f.Add<calc::TTekstField>(3).Get();
        }
        field->SetInputText(row.input);
        f.Open(field.Get());
        f.editor->Load(false);
        EXPECT_EQ(f.rectangle->Text(), row.shown);
        EXPECT_EQ(f.editor->ReadOnly(), row.readOnly);
    }
}

// A date the engine formatted (no typed text) comes from the field's format into the editor's.
TEST(MainFieldEditor, AnEngineDateIsShownInTheEditorsFormat)
{
    MainEdFixture f;
    auto date = f.Add<calc::TDataField>(2);
    date->SetFormatDaty(QStringLiteral("dd-MM-yyyy"));
    date->SetSeparatorDaty(u'-');
    date->SetAsData(platform::EncodeDate(2024, 3, 5));
    // Guards the premise: with a typed text present, Load could show that one and the test would
    // prove nothing about the engine's date.
    ASSERT_TRUE(date->GetInputText().isEmpty());
    f.Open(date.Get());
    f.editor->Load(false);
    EXPECT_EQ(f.rectangle->Text(), u"05/03/2024");
}

TEST(MainFieldEditor, MakeInputTextGivesTheEnginesInternalForms)
{
    MainEdFixture f;
    auto amount = f.Add<calc::TKwotaField>(1);
    auto date = f.Add<calc::TDataField>(2);
    date->SetFormatDaty(QStringLiteral("dd-MM-yyyy"));
    date->SetSeparatorDaty(u'-');
    // A format without a day gives a two-part stored form: "03/2024" becomes "2024~03".
    auto month = f.Add<calc::TDataField>(4);
    month->SetFormatDaty(QStringLiteral("MM-yyyy"));
    month->SetSeparatorDaty(u'-');
    auto text = f.Add<calc::TTekstField>(3);
    struct Row
    {
        IFormularzeZUV_DataField* field;
        QString typed;
        QString input;
    };
    // A date typed with dots is accepted although the editor's separator is a slash. What is no
    // date, such as "xx" or 31 February, passes through as typed, so the user's text is not lost.
    const Row rows[] = {
        {amount.Get(), QStringLiteral("1.234,5"), QStringLiteral("1\u00A0234\u00B75")},
        {date.Get(), QStringLiteral("05/03/2024"), QStringLiteral("2024~03~05")},
        {date.Get(), QStringLiteral("05.03.2024"), QStringLiteral("2024~03~05")},
        {date.Get(), QStringLiteral("xx"), QStringLiteral("xx")},
        {date.Get(), QStringLiteral("31/02/2024"), QStringLiteral("31/02/2024")},
        {month.Get(), QStringLiteral("03/2024"), QStringLiteral("2024~03")},
        {text.Get(), QStringLiteral("ab cd"), QStringLiteral("ab cd")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        f.Open(row.field);
        EXPECT_EQ(f.editor->MakeInputText(row.typed), row.input);
    }
    // A switch mark left in the rectangle is never sent.
    f.Open(text.Get());
    f.rectangle->SetText(QStringLiteral("!!x"));
    EXPECT_EQ(f.editor->MakeInputText(QString()), QString());
}

// A base editor that says it was changed.
class TMainEdChanged : public TMainFieldEditor
{
public:
    using TMainFieldEditor::TMainFieldEditor;
    // Stands in for real typing: Save asks Modified, and the test sets the answer.
    bool changed = false;
    bool Modified() const override { return changed; }
};

TEST(MainFieldEditor, SaveWritesOnlyChangedTextsOutsideHideModeAndAcceptReloads)
{
    MainEdFixture f;
    auto text = f.Add<calc::TTekstField>(3);
    // Needed for f.data, which Open creates. Open builds a plain base editor, so the changed one
    // below gets a rectangle of its own on the same field.
    f.Open(text.Get());
    auto* rectangle = new TFieldRectangle(&f.page, text.Get(), f.data.Get());
    TMainEdChanged editor(&f.page, rectangle, u',', u'.', QStringLiteral("dd/MM/yyyy"), u'/');
    rectangle->SetText(QStringLiteral("new text"));
    editor.Save(false, false);
    EXPECT_EQ(text->GetInputText(), QString()) << "not modified";
    editor.changed = true;
    // The editor still counts as changed, so hide mode alone stops this save; the same call writes
    // once the mode is off.
    editor.SetHideMode(true);
    editor.Save(false, false);
    EXPECT_EQ(text->GetInputText(), QString()) << "hide mode";
    editor.SetHideMode(false);
    editor.Save(false, false);
    EXPECT_EQ(text->GetInputText(), u"new text");
    // A multi-line field keeps its spaces as non-breaking ones, and shows them plain.
    auto memo = core::NewIntf<TMemoLabel>();
    // Two lines in a memo shape are what make the rectangle multi-line, and so switch on the
    // non-breaking spaces.
    memo->DefLinesCount = 2;
    rectangle->AddGraphicElement(memo.Get());
    ASSERT_TRUE(rectangle->IsMultiLine());
    rectangle->SetText(QStringLiteral("two words"));
    // Counted because the check inside the handler proves nothing if the handler does not run.
    int accepted = 0;
    editor.OnAcceptValue = [&](TMainFieldEditor*) {
        ++accepted;
        EXPECT_EQ(text->GetInputText(), u"two\u00A0words") << "saved before the event";
    };
    editor.AcceptValue(false);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rectangle->Text(), u"two words") << "loaded again";
    // The handler expects "two words" and would fail on the next accept, which stores "all".
    editor.OnAcceptValue = nullptr;
    editor.changed = false;
    rectangle->SetText(QStringLiteral("all"));
    editor.AcceptValue(true);
    EXPECT_EQ(text->GetInputText(), u"all") << "AllSave writes an unchanged text";
}

TEST(MainFieldEditor, TwoDeferredActionsInOneTickRunOnlyTheSecond)
{
    // Time moves only through Advance, so the test decides when the deferred action runs.
    testsupport::ManualTimers timers;
    MainEdFixture f;
    f.Open(f.Add<calc::TTekstField>(3).Get());
    std::vector<int> ran;
    f.editor->RunDeferred([&] { ran.push_back(1); });
    f.editor->RunDeferred([&] { ran.push_back(2); });
    // RunDeferred does not run the action within the call, not even the one it replaces.
    EXPECT_TRUE(ran.empty());
    timers.Advance(1);
    EXPECT_EQ(ran, std::vector<int>{2});
    timers.Advance(5);
    EXPECT_EQ(ran, std::vector<int>{2}) << "the timer is spent";
}

} // namespace
