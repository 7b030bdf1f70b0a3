/*
 * Checks the helper routines that the field editors share, and the builders that turn a document's
 * or field's errors and notes into error box messages. The plain tests call one routine at a time
 * with literal values or fake fields and compare the answer. The controller test walks a small
 * widget tree instead. The message tests share a fixture that sets up a definition, a fake
 * document and its data; each test adds errors, notes or validity dates, runs a builder and
 * compares the results. A test that runs a builder more than once clears the box in between.
 */
#include "core/base/interfacedobject.h"
#include "editor/classes/editorcontroller.h"
#include "editor/classes/editorroutines.h"
#include "editor/windows/errorbox.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "tests/editor/editor_fakes.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;
using testsupport::EditorError;
using testsupport::TEditorField;

namespace {

// A value that is itself a single mark (x, X, -, / or \) decides the code, whatever the set flag
// and cross type say: "/" with ct_x gives "!!/". An empty value takes its code from the cross
// type, but only when set, and ct_none and ct_equals give none. Other text, such as "XX" or "=",
// passes through unchanged.
TEST(CheckBoxMarks, CodesByValueAndCrossType)
{
    struct Row
    {
        const char16_t* value;
        bool isSet;
        TCrossType cross;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"", true, ct_x, u"!!x"},      {u"", true, ct_dash, u"!!-"},
        {u"", true, ct_slash, u"!!/"},  {u"", true, ct_backslash, u"!!\\"},
        {u"", true, ct_none, u""},      {u"", true, ct_equals, u""},
        {u"", false, ct_x, u""},        {u"X", false, ct_none, u"!!x"},
        {u"x", false, ct_none, u"!!x"}, {u"-", false, ct_x, u"!!-"},
        {u"/", true, ct_x, u"!!/"},     {u"\\", false, ct_x, u"!!\\"},
        {u"XX", true, ct_x, u"XX"},     {u"a", false, ct_x, u"a"},
        {u"=", false, ct_x, u"="},
    };
    // The failing row is named in the message, since the line number is the same for the whole
    // table. The cross type is cast to int to print as a number.
    for (const Row& row : rows)
        EXPECT_EQ(CheckBoxMarkText(QString::fromUtf16(row.value), row.isSet, row.cross),
                  QString::fromUtf16(row.expected))
            << "value '" << QString::fromUtf16(row.value).toStdString() << "' set " << row.isSet << " cross "
            << int(row.cross);
}

TEST(CheckBoxMarks, StrippedOnlyWhenTheWholeTextIsACode)
{
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!x")), QString());
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!X")), QString());
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!\\")), QString());
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!/")), QString());
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!-")), QString());
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!=")), QStringLiteral("!!=")) << "an equals sign is no code";
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!!xx")), QStringLiteral("!!xx"));
    EXPECT_EQ(StripCheckBoxMark(QStringLiteral("!x")), QStringLiteral("!x"));
    // The limit is 30 characters: a text of exactly 30 is still short, and 31 is the first long
    // one.
    EXPECT_FALSE(IsLongText(QString(30, u'a')));
    EXPECT_TRUE(IsLongText(QString(31, u'a')));
}

// Both conversions swap the red and blue bytes and leave green in place. 0x12345678 loses its top
// byte 12, and 34, 56, 78 come out reversed under a full alpha, giving 0xFF785634.
TEST(EditorColours, WindowsAndAlphaColoursConvertBothWays)
{
    EXPECT_EQ(ColorToAlphaColor(0x000000FF), 0xFFFF0000u) << "pure red";
    EXPECT_EQ(ColorToAlphaColor(0x0000FF00), 0xFF00FF00u);
    EXPECT_EQ(ColorToAlphaColor(0x00FF0000), 0xFF0000FFu) << "pure blue";
    EXPECT_EQ(ColorToAlphaColor(0x12345678), 0xFF785634u) << "the top byte is dropped";
    EXPECT_EQ(AlphaColorToColor(0x80FF0000), 0x000000FFu) << "any alpha gives top byte 0";
    EXPECT_EQ(AlphaColorToColor(0xFF123456), 0x00563412u);
    // The round trip holds only for colours whose top byte is 0, because that byte is not carried
    // over. The samples therefore all start with 00.
    for (uint32_t c : {0x00000000u, 0x00102030u, 0x00FFFFFFu, 0x00A0B0C0u})
        EXPECT_EQ(AlphaColorToColor(ColorToAlphaColor(c)), c);
}

// The identifiers are stored with the documents of the users who hid them.
TEST(MessageIdentifiers, KeepTheirStoredForm)
{
    // The symbol and the absolute symbol differ on purpose here, so that each expected identifier
    // shows which of the two went into it.
    IntfPtr<TEditorField> field(core::New<TEditorField>());
    field->symbol = QStringLiteral("12");
    field->absolute = QStringLiteral("12~1");
    IntfPtr<TEditorField> sub(core::New<TEditorField>());
    sub->symbol = QStringLiteral("12.3");
    sub->absolute = QStringLiteral("12~1.3");
    field->AddSub(sub.Get());
    const QString doc = QStringLiteral("D17");
    EXPECT_EQ(DocumentErrorMessageID(doc, EditorError(QStringLiteral("Brak NIP"), er_High, QStringLiteral("E5")).Get()),
              QStringLiteral("D17#E5"));
    EXPECT_EQ(DocumentErrorMessageID(doc, EditorError(QStringLiteral("Brak NIP"), er_High).Get()),
              QStringLiteral("D17#Brak NIP"))
        << "the text stands for a missing identifier";
    // Error identifiers use the absolute symbol, "12~1", while notes and links below use the plain
    // one, "12". Exchanging them would change the stored form, and messages that users have hidden
    // would no longer match.
    EXPECT_EQ(FieldErrorMessageID(doc, field.Get(), QStringLiteral("Zła kwota")), QStringLiteral("D17#12~1#Zła kwota"));
    EXPECT_EQ(FieldErrorMessageID(doc, sub.Get(), QStringLiteral("x")), QStringLiteral("D17#12~1.3#x"));
    EXPECT_EQ(FieldNoteMessageID(doc, field.Get()), QStringLiteral("D17#12#note"));
    EXPECT_EQ(FieldNoteMessageID(doc, sub.Get()), QStringLiteral("D17#12.3#note"));
    EXPECT_EQ(DocumentNoteMessageID(doc), QStringLiteral("D17#Docnote"));
    EXPECT_EQ(ReadOnlyMessageID(doc), QStringLiteral("D17#FormReadOnly"));
    EXPECT_EQ(FieldMessageLink(doc, field.Get()), QStringLiteral("D17#12"));
    // These identifiers are fixed texts with no document part, unlike the ones above that start
    // with "D17".
    EXPECT_EQ(QString::fromUtf16(kFormTestVersionID), QStringLiteral("FormTestVersion"));
    EXPECT_EQ(QString::fromUtf16(kFormIsNotCurrencyID), QStringLiteral("FormIsNotCurrency"));
    EXPECT_EQ(QString::fromUtf16(kFormIsNotCurrencyDateStartID), QStringLiteral("FormIsNotCurrencyDateStart"));
    EXPECT_EQ(QString::fromUtf16(kFormIsNotCurrencyDateEndID), QStringLiteral("FormIsNotCurrencyDateEnd"));
}

TEST(FieldQuestions, SubFieldsRangesAndInputStops)
{
    IntfPtr<TEditorField> field(core::New<TEditorField>());
    IntfPtr<TEditorField> a(core::New<TEditorField>()), b(core::New<TEditorField>()), other(core::New<TEditorField>());
    field->AddSub(a.Get());
    field->AddSub(b.Get());
    EXPECT_TRUE(IsSubFieldOf(field.Get(), b.Get()));
    EXPECT_FALSE(IsSubFieldOf(field.Get(), other.Get()));
    EXPECT_FALSE(IsSubFieldOf(nullptr, a.Get()));

    // A null field has no range and is not an error. Otherwise the answer is the highest range
    // among the field and its sub-fields: er_Low on the field and er_Mid on b give er_Mid, then
    // er_High on a lifts it again.
    EXPECT_EQ(MaxErrorRange(nullptr), er_none);
    field->range = er_Low;
    b->range = er_Mid;
    EXPECT_EQ(MaxErrorRange(field.Get()), er_Mid) << "a sub-field's higher range raises it";
    a->range = er_High;
    EXPECT_EQ(MaxErrorRange(field.Get()), er_High);

    // Neither sub-field has a stop yet. One editable stop on b is then enough for the whole field,
    // even though the field has none of its own.
    EXPECT_FALSE(HasInputStop(field.Get()));
    b->tabStop = true;
    b->noEdit = true;
    EXPECT_FALSE(HasInputStop(field.Get())) << "a stop that cannot be edited is none";
    b->noEdit = false;
    EXPECT_TRUE(HasInputStop(field.Get()));
    EXPECT_FALSE(HasInputStop(nullptr));

    // HasErrorOfRange goes by the errors themselves, not by the range value: b still has range
    // er_Mid here, and the answer is false all the same.
    a->errors.push_back(EditorError(QStringLiteral("a"), er_Mid));
    EXPECT_FALSE(HasErrorOfRange(field.Get(), er_Mid)) << "a sub-field whose parent is the field itself is left out";
    // With its parent cleared, a is still in the field's list of sub-fields, and its error now
    // counts.
    a->parent = nullptr;
    EXPECT_TRUE(HasErrorOfRange(field.Get(), er_Mid));
    field->errors.push_back(EditorError(QStringLiteral("own"), er_info));
    EXPECT_TRUE(HasErrorOfRange(field.Get(), er_info));
}

TEST(FieldQuestions, ASwitchTakesItsGroupsNotes)
{
    // The box has notes of its own, so the test shows which text wins: its own while it is an
    // ordinary field, and the group's once its value type is vt_Bool.
    IntfPtr<TEditorField> group(core::New<TEditorField>()), box(core::New<TEditorField>());
    group->AddSub(box.Get());
    group->notes = QStringLiteral("grupa");
    box->notes = QStringLiteral("własna");
    EXPECT_EQ(FieldNotes(box.Get()), QStringLiteral("własna"));
    box->value->type = vt_Bool;
    EXPECT_EQ(FieldNotes(box.Get()), QStringLiteral("grupa"));
    EXPECT_EQ(FieldNotes(nullptr), QString());
}

TEST(FieldQuestions, FieldsStillToFill)
{
    IntfPtr<TEditorField> field(core::New<TEditorField>());
    EXPECT_FALSE(IsFieldToFill(nullptr, nullptr, false));
    EXPECT_FALSE(IsFieldToFill(field.Get(), nullptr, false)) << "no order index, no stop";
    // A field with an order index and a tab stop counts as one to fill. The steps below change one
    // property at a time on the same field, so their order matters.
    field->order = 3;
    field->tabStop = true;
    EXPECT_TRUE(IsFieldToFill(field.Get(), nullptr, false));
    // Being a result field cancels the stop set above until a sub-field is added.
    field->resulting = true;
    EXPECT_FALSE(IsFieldToFill(field.Get(), nullptr, true)) << "a result field needs sub-fields";
    IntfPtr<TEditorField> sub(core::New<TEditorField>());
    field->AddSub(sub.Get());
    EXPECT_TRUE(IsFieldToFill(field.Get(), nullptr, true));
    // Its own sub-field as the owner: the field's own range must call for input.
    EXPECT_FALSE(IsFieldToFill(field.Get(), sub.Get(), true));
    field->range = er_Low;
    EXPECT_TRUE(IsFieldToFill(field.Get(), sub.Get(), true));
    // This fresh field has neither an order index nor a stop, so its range er_Mid alone makes it
    // one to fill.
    IntfPtr<TEditorField> error(core::New<TEditorField>());
    error->range = er_Mid;
    EXPECT_TRUE(IsFieldToFill(error.Get(), nullptr, true)) << "an error needs input whatever the stops";
}

// Only the walkers' view of a controller matters here: a widget that is one.
class TRoutinesController : public QWidget, public IFMEditorController
{
public:
    using QWidget::QWidget;
    IMainFieldEditor* GetFieldEditor() const override { return nullptr; }
    // Each controller names itself as the top one and reports no parent. The outermost controller
    // can therefore be found only by climbing the widget parents.
    IFMEditorController* GetTopEditorControler() override { return this; }
    QObject* GetControllerObject() override { return this; }
    IFMEditorController* GetParentEditorControler() const override { return nullptr; }
    bool GetPreciseFitText() const override { return false; }
    bool GoToNextEdit(TFieldRectangle*, bool, bool, platform::IntfPtr<interfaces::IFormularzeZUV_DataField>&) override
    {
        return false;
    }
    bool DataFieldExists(interfaces::IFormularzeZUV_DataField*) const override { return false; }
    bool IsEditing() const override { return false; }
    void LoadEditor() override { }
    void SaveEditor() override { }
    void SetHideMode(bool) override { }
    void SetPreciseFitText(bool) override { }
    bool StartEditor(TFieldRectangle*, bool, bool) override { return false; }
    bool StopEditor(bool) override { return true; }
    bool UpdateSizeWithPodrysownicy(bool) override { return false; }
};

TEST(ControllerWalkers, NearestAndOutermostControllerAndTheForm)
{
    // The form is on the stack and owns the widgets below it through their parents, so none of
    // them is deleted by hand. The chain is form, viewer, drawer, editor, and only the middle two
    // are controllers.
    QWidget form;
    auto* viewer = new TRoutinesController(&form);
    auto* drawer = new TRoutinesController(viewer);
    auto* editor = new QWidget(drawer);
    // The cast turns the widget pointer into the interface pointer, which is the type the walker
    // returns.
    EXPECT_EQ(GetEditorControllerOf(editor), static_cast<IFMEditorController*>(drawer));
    // The search starts at the widget itself, so a controller is its own nearest one.
    EXPECT_EQ(GetEditorControllerOf(drawer), static_cast<IFMEditorController*>(drawer));
    // The climb goes on past the drawer and keeps the last controller met, which is the viewer.
    // The form above it is a plain widget and does not count.
    EXPECT_EQ(GetTopEditorControllerOf(editor), static_cast<IFMEditorController*>(viewer));
    EXPECT_EQ(GetEditorControllerOf(&form), nullptr);
    EXPECT_EQ(GetEditorControllerOf(nullptr), nullptr);
    EXPECT_EQ(FindParentForm(editor), &form);
    EXPECT_EQ(FindParentForm(nullptr), nullptr);
    drawer->setCursor(Qt::PointingHandCursor);
    // The drawer's cursor is passed on to the form that holds it. The null call below has no
    // result to compare and only has to return.
    ApplyLayoutCursor(drawer);
    EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
    ApplyLayoutCursor(nullptr);
}

TEST(MessagePrefix, OnlyPrefixedNonBlankTextsWithADefinition)
{
    EXPECT_EQ(FormMessagePrefix(nullptr, true, QStringLiteral("tekst")), QStringLiteral("tekst"));
}

// --- the message builders ---------------------------------------------------------------

class MessageBuilders : public ::testing::Test
{
protected:
    // The definition sets the separators the later tests rely on: a comma for decimals, a space
    // for thousands, a dash in dates, and the day-first format dd-MM-yyyy.
    void SetUp() override
    {
        definition = testsupport::EditorDefinition(
            QStringLiteral("<FDEF S=\"PIT-T\" V=\"3\">\n<DC>,</DC><TC>\" \"</TC><DTC>-</DTC><DTF>dd-MM-yyyy</DTF>\n"
                           "<C>Zeznanie próbne</C><SC>PIT-T (3)</SC>\n</FDEF>"));
        ASSERT_TRUE(definition);
        // The same definition seen as its class, needed for SetFormZUV_Param. It is a plain
        // pointer and lives only as long as definition does.
        def = model::TVKD5DefinicjaFormularza::FromInterface(definition.Get());
        ASSERT_NE(def, nullptr);
        engine = core::New<testsupport::TEditorDoc>();
        engine->id = QStringLiteral("D1");
        data = core::New<model::TVKD5DaneDokumentu>(engine.Get(), definition.Get(), QString());
        box.show();
    }
    // Joins each message as identifier|text|range|link, so one comparison covers content and
    // order. In the expected texts er_High shows as 4, er_Mid as 3 and er_Low as 2. The extended
    // text is not included and is checked separately.
    QStringList Messages()
    {
        QStringList texts;
        for (int i = 0; i < box.ErrorCount(); ++i) {
            const TErrRec rec = box.GetErrRec(i);
            texts << rec.ID + u'|' + rec.Text + u'|' + QString::number(rec.ErrRange) + u'|' + rec.Link;
        }
        return texts;
    }

    IntfPtr<model::IVKD5DefinicjaFormularza> definition;
    model::TVKD5DefinicjaFormularza* def = nullptr;
    IntfPtr<testsupport::TEditorDoc> engine;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    TFMErrorBox box;
};

TEST_F(MessageBuilders, DocumentErrorsNoteAndReadOnlyInTheFormsSeparators)
{
    // U+00A0, U+00B7 and the tilde stand for the thousands, decimal and date separators. The
    // message text shows "1 234,50" and "2024-01-31", whereas an identifier made from the text
    // keeps the raw "2024~01~31", so it does not depend on the form's separators.
    engine->errors.push_back(EditorError(QStringLiteral("Suma 1\u00A0234\u00B750 za duża"), er_High,
                                         QStringLiteral("E1"), QStringLiteral("więcej"), QStringLiteral("http://x")));
    engine->errors.push_back(EditorError(QStringLiteral("2024~01~31"), er_Low));
    engine->notes = QStringLiteral("pilne");
    // The flags are, in order, the form prefix, the read-only notice and the note. Errors stay
    // without a prefix even when it is switched on; the note and the read-only notice get it.
    AddDocumentMessages(definition.Get(), true, data.Get(), true, true, &box);
    EXPECT_EQ(Messages(),
              (QStringList{QStringLiteral("D1#E1|Suma 1 234,50 za duża|4|http://x"),
                           QStringLiteral("D1#2024~01~31|2024-01-31|2|"),
                           QStringLiteral("D1#Docnote|[PIT-T ] Notatka do dokumentu: pilne|1|"),
                           QStringLiteral("D1#FormReadOnly|[PIT-T ] Formularz jest tylko do odczytu.|1|")}));
    EXPECT_EQ(box.GetErrRec(0).TextExt, QStringLiteral("więcej"));
}

TEST_F(MessageBuilders, ThePrefixRule)
{
    EXPECT_EQ(FormMessagePrefix(definition.Get(), true, QStringLiteral("tekst")), QStringLiteral("[PIT-T ] tekst"));
    // A blank text comes back untouched, so a prefix never stands alone.
    EXPECT_EQ(FormMessagePrefix(definition.Get(), true, QStringLiteral("  ")), QStringLiteral("  "));
    EXPECT_EQ(FormMessagePrefix(definition.Get(), false, QStringLiteral("tekst")), QStringLiteral("tekst"));
}

TEST_F(MessageBuilders, WithoutPrefixOrNoteOnlyTheErrors)
{
    // The note is set but its flag is off, so it must not appear in the box.
    engine->notes = QStringLiteral("pilne");
    AddDocumentMessages(definition.Get(), false, data.Get(), true, false, &box);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("D1#FormReadOnly|Formularz jest tylko do odczytu.|1|")});
}

TEST_F(MessageBuilders, TheFormsValidityNotices)
{
    // Today is fixed at 15 June 2025 while this object lives. Without it the outcome of the date
    // comparisons below would change with the day the test is run.
    const platform::ScopedClock clock(platform::EncodeDate(2025, 6, 15));
    // The form entry stays attached to the definition, so changing its dates later in the test
    // affects the next builder call without attaching it again.
    IntfPtr<testsupport::TEditorFormEntry> entry(core::New<testsupport::TEditorFormEntry>());
    def->SetFormZUV_Param(entry.Get());
    const auto ids = [this] {
        QStringList list;
        for (int i = 0; i < box.ErrorCount(); ++i)
            list << box.GetErrRec(i).ID;
        return list;
    };
    // Expired: only that it was valid until a date, not also that it is not current.
    entry->current = false;
    entry->endDate = platform::EncodeDate(2025, 1, 31);
    AddDocumentMessages(definition.Get(), false, data.Get(), false, false, &box);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("FormIsNotCurrencyDateStart")});
    EXPECT_EQ(box.GetErrRec(0).Text,
              QStringLiteral("Wzór formularza \"PIT-T (3)\" obowiązywał do dnia ") + platform::DateToStr(entry->endDate)
                  + u'.');
    // Not current and not valid yet: both.
    box.Clear();
    // A zero end date means no end, so the notice about expiry disappears. The start of 1 January
    // 2026 lies after the fixed day and brings the other notice.
    entry->endDate = 0;
    entry->startDate = platform::EncodeDate(2026, 1, 1);
    AddDocumentMessages(definition.Get(), false, data.Get(), false, false, &box);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("FormIsNotCurrency"), QStringLiteral("FormIsNotCurrencyDateEnd")}));
    EXPECT_EQ(box.GetErrRec(0).Text, QStringLiteral("Wzór formularza \"PIT-T (3)\" nie jest aktualny."));
    EXPECT_EQ(box.GetErrRec(1).Text,
              QStringLiteral("Wzór formularza \"PIT-T (3)\" będzie obowiązywał od dnia ")
                  + platform::DateToStr(entry->startDate) + u'.');
    // Current and valid: nothing.
    box.Clear();
    entry->current = true;
    // The start is now before the fixed day and the end date is still 0, so no condition for a
    // notice is left.
    entry->startDate = platform::EncodeDate(2025, 1, 1);
    AddDocumentMessages(definition.Get(), false, data.Get(), false, false, &box);
    EXPECT_EQ(box.ErrorCount(), 0);
}

// The document does not group digits: the field's thousands separator is none.
TEST_F(MessageBuilders, FieldErrorsGetTheirSeparatorsAndPosition)
{
    IntfPtr<TEditorField> amount(core::New<TEditorField>());
    amount->symbol = QStringLiteral("12");
    amount->absolute = QStringLiteral("12~1");
    amount->user = QStringLiteral("-12");
    amount->value->type = vt_Currency;
    // This text does not mention the position, so "(poz.-12)" is put in front. The thousands mark
    // vanishes instead of becoming the form's space, and the amount reads 1000,05.
    amount->errors.push_back(EditorError(QStringLiteral("Kwota 1\u00A0000\u00B705 za duża"), er_Mid));
    // The next two texts already name the position, so none is added. The match ignores case and
    // spaces: both "POZ. -12" and "poz.-1 2" count as "poz.-12".
    amount->errors.push_back(EditorError(QStringLiteral("Popraw POZ. -12"), er_Low));
    amount->errors.push_back(EditorError(QStringLiteral("w poz.-1 2 brak"), er_Low));
    // The line break becomes a single space, so the note fits on one line. It shows the position
    // as 12 without the minus sign, and carries no form prefix although the prefix is on.
    amount->notes = QStringLiteral("linia 1\r\nlinia 2");
    // The flags after the data are the read-only notice, the note and the link. With the link on,
    // each message ends in "D1#12".
    AddFieldMessages(definition.Get(), true, data.Get(), false, true, true, amount.Get(), &box);
    EXPECT_EQ(Messages(),
              (QStringList{
                  QStringLiteral("D1#12~1#Kwota 1\u00A0000\u00B705 za duża|[PIT-T ] (poz.-12) Kwota 1000,05 za duża|3|"
                                 "D1#12"),
                  QStringLiteral("D1#12~1#Popraw POZ. -12|[PIT-T ] Popraw POZ. -12|2|D1#12"),
                  QStringLiteral("D1#12~1#w poz.-1 2 brak|[PIT-T ] w poz.-1 2 brak|2|D1#12"),
                  QStringLiteral("D1#12#note|Notatka w poz.(12): linia 1 linia 2|1|D1#12")}));
}

TEST_F(MessageBuilders, DateFieldErrorsInTheFieldsDateFormat)
{
    IntfPtr<TEditorField> date(core::New<TEditorField>());
    date->symbol = date->user = QStringLiteral("7");
    date->value->type = vt_Date;
    // A date field's error is rearranged to the form's format, 31-01-2024. The same raw text as a
    // document error keeps its year-first order and only changes the separator.
    date->errors.push_back(EditorError(QStringLiteral("2024~01~31"), er_Mid));
    AddFieldMessages(definition.Get(), false, data.Get(), true, false, false, date.Get(), &box);
    EXPECT_EQ(Messages(),
              (QStringList{QStringLiteral("D1#7#2024~01~31|(poz.7) 31-01-2024|3|"),
                           QStringLiteral("D1#FormReadOnly|Formularz jest tylko do odczytu.|1|")}));
}

TEST_F(MessageBuilders, ATestModuleAndALongNote)
{
    // The notice about a test module follows the definition passed to the builder. The fixture's
    // data still belongs to the other definition, which has no TV element.
    const IntfPtr<model::IVKD5DefinicjaFormularza> test = testsupport::EditorDefinition(
        QStringLiteral("<FDEF S=\"PIT-T\" V=\"3\">\n<SC>PIT-T (3)</SC><TV>1</TV>\n</FDEF>"));
    ASSERT_TRUE(test);
    IntfPtr<TEditorField> text(core::New<TEditorField>());
    text->symbol = text->user = QStringLiteral("3");
    // At 200 characters the note is over the limit: the first 150 are kept and three dots follow.
    // The words in front, "Notatka w poz.(3): ", are not counted in the 150.
    text->notes = QString(200, u'n');
    AddFieldMessages(test.Get(), false, data.Get(), false, true, false, text.Get(), &box);
    ASSERT_EQ(box.ErrorCount(), 2);
    EXPECT_EQ(box.GetErrRec(0).ID, QStringLiteral("FormTestVersion"));
    EXPECT_EQ(box.GetErrRec(0).Text, QStringLiteral("Moduł formularza \"PIT-T (3)\" jest w wersji testowej."));
    EXPECT_EQ(box.GetErrRec(0).ErrRange, er_Low);
    EXPECT_EQ(box.GetErrRec(1).Text,
              QStringLiteral("Notatka w poz.(3): ") + QString(150, u'n') + QStringLiteral("..."));
    box.Clear();
    // Without a field the builder leaves before any notice, so even the test module message is
    // missing.
    AddFieldMessages(test.Get(), false, data.Get(), false, true, false, nullptr, &box);
    EXPECT_EQ(box.ErrorCount(), 0) << "nothing without a field";
}

} // namespace
