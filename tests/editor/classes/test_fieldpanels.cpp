// The field rectangle's panels and the actions of its buttons: whether there is
// something to say, what the info panel says, the 350 ms rest, the calculation lock's
// question, the adder keeping the note, nested value lists, the calendar's start date
// and the special function keeping the modified flag.

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldactions.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/panels.h"
#include "editor/classes/rysownik.h"
#include "editor/windows/errorbox.h"
#include "platform/runtime/services.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"
#include "tests/support/recording_ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;
using testsupport::TEditorField;

namespace {

// A fake field that also keeps its lock, input text, notes and value lists.
class FpField : public TEditorField
{
public:
    // The tests set these directly; specialResult is what SpecFunctionExecute reports back, that
    // is, whether the special function did something.
    bool locked = false, help = false, special = false, specialResult = false;
    QString input;
    QStringList inputs; // every input text written, in order
    // Counts the executions, so a test can tell a run that is still waiting from one that has
    // happened.
    int specialRuns = 0;
    // key -> (caption, items "caption=value")
    std::map<QString, std::pair<QString, QStringList>> lists;
    bool GetCalcLock() override { return locked; }
    void SetCalcLock(bool Value) override { locked = Value; }
    QString GetInputText() override { return input; }
    void SetInputText(const QString& Value) override
    {
        // The current text is replaced while the log below grows, so clearing a text and writing
        // it back stays visible although the final text is the same. Assigning input directly
        // leaves no trace in the log.
        input = Value;
        inputs << Value;
    }
    void SetNotes(const QString& Value) override { notes = Value; }
    bool HelpExists() override { return help; }
    bool SpecFunctionExists() override { return special; }
    bool SpecFunctionExecute(intptr_t) override
    {
        ++specialRuns;
        return specialResult;
    }
    bool ListOfTextsToChooseExists(const QString& Key) override { return lists.count(Key) > 0; }
    // Defined after FpList, because the body creates one and needs the complete type.
    IntfPtr<IListOfTextsToChoose> GetListOfTextsToChoose(const QString& Key) override;
};

// Serves one entry of FpField::lists. The items stay as single "caption=value" strings and are
// split when read; the index is not checked, so callers must stay below Count.
class FpList : public platform::Implements<core::TTarn2LibInterfacedObject, IListOfTextsToChoose>
{
public:
    QString caption;
    QStringList items;
    int32_t Count() override { return int32_t(items.size()); }
    QString GetCaption() override { return caption; }
    QString GetItemsCaption(int32_t i) override { return items[i].section(u'=', 0, 0); }
    // Takes all that follows the first equals sign: "radomski=1425" gives "1425", "inne=" gives an
    // empty value, and a further equals sign would stay in the value.
    QString GetItemsValue(int32_t i) override { return items[i].section(u'=', 1); }
};

IntfPtr<IListOfTextsToChoose> FpField::GetListOfTextsToChoose(const QString& Key)
{
    const auto it = lists.find(Key);
    // An unknown key gives a null list, in step with ListOfTextsToChooseExists, which returns
    // false for it.
    if (it == lists.end())
        return nullptr;
    IntfPtr<FpList> list(core::New<FpList>());
    list->caption = it->second.first;
    list->items = it->second.second;
    // The returned pointer is built from the raw one before the local pointer lets go, so the list
    // does not lose its last owner on the way out.
    return list.Get();
}

// A document whose calculation marks it modified, as the engine's does.
class FpDoc : public testsupport::TEditorDoc
{
public:
    bool modified = false;
    bool GetModifiedFlag() override { return modified; }
    void SetModifiedFlag(bool Value) override { modified = Value; }
    void Calculate(IFormularzeZUV_DataField*, bool, bool, bool, bool) override
    {
        ++calculations;
        // Stands in for the side effect that the special function's test looks for: without it, a
        // flag that stays clear after a calculation would prove nothing.
        modified = true;
    }
};

// A field of a document on a page (the page is not shown: the panels stand alone).
struct FpFixture
{
    // Members are destroyed in reverse order, so the order of declaration matters: the rectangle
    // goes first, while the field, drawer, document window and data it was given still exist, and
    // the document goes last.
    IntfPtr<FpDoc> doc{core::New<FpDoc>()};
    IntfPtr<model::IVKD5DefinicjaFormularza> definition;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    std::unique_ptr<TFMDokument> document;
    std::unique_ptr<TFMRysownik> drawer;
    IntfPtr<FpField> field{core::New<FpField>()};
    std::unique_ptr<TFieldRectangle> rect;

    FpFixture()
    {
        // This id is the first part of the key under which a hidden error is stored, as in
        // "D1#S1.12~1#Źle" further down.
        doc->id = QStringLiteral("D1");
        definition = testsupport::EditorDefinition(
            QStringLiteral("<FDEF S=\"PIT-T\" V=\"3\">\n<DC>,</DC><TC>\" \"</TC><DTC>-</DTC><DTF>dd-MM-yyyy</DTF>\n"
                           "<C>Zeznanie próbne</C><SC>PIT-T (3)</SC>\n</FDEF>"));
        // Joins the document with its definition, so both must exist by now; the window and the
        // rectangle below receive this same data object.
        data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
        document = std::make_unique<TFMDokument>();
        document->SetEditing(true);
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.Get());
        drawer = std::make_unique<TFMRysownik>();
        drawer->SetDokument(document.get());
        field->symbol = QStringLiteral("12");
        field->user = QStringLiteral("12");
        // Built without a parent, so the unique_ptr is its sole owner and a test may end it early
        // with reset.
        rect = std::make_unique<TFieldRectangle>(nullptr, field.Get(), data.Get());
        // The fixture starts as an editable field; rows that need the opposite set NoEdit or
        // EditingReadOnly themselves.
        rect->Editing = true;
        rect->SetRysownik(drawer.get());
        rect->DrawerRect = QRectF(100, 100, 60, 12);
    }
    IntfPtr<FpField> AddSub(bool Resulting)
    {
        IntfPtr<FpField> sub(core::New<FpField>());
        // The number is taken before the sub-field is added: with none present the symbol is
        // "12_1", with one present "12_2".
        sub->symbol = QStringLiteral("12_%1").arg(field->subs.size() + 1);
        sub->resulting = Resulting;
        field->AddSub(sub.Get());
        // The caller gets the pointer too, so it can still set the sub-field's lock, input or
        // errors after it has joined the parent.
        return sub;
    }
};

} // namespace

TEST(FieldPanels, HasInfoAsksForNotesAdderErrorsAndNoticesNotHidden)
{
    struct Row
    {
        const char* name;
        // Changes a fresh fixture before the question is asked; the plain row leaves it alone and
        // so pins down the default answer.
        std::function<void(FpFixture&)> set;
        bool info;
    };
    // A computed field has something to say while it is unlocked and has no sub-fields, or has at
    // least one typed sub-field. A lock silences it, and so do sub-fields that are all computed.
    // NoEdit wins even over a note.
    const Row rows[] = {
        {"a plain typed field", [](FpFixture&) {}, false},
        {"notes", [](FpFixture& f) { f.field->notes = QStringLiteral("pamiętać"); }, true},
        {"an error",
         [](FpFixture& f) { f.field->errors.push_back(testsupport::EditorError(QStringLiteral("Źle"), er_Mid)); },
         true},
        {"an alias field's error hidden in its box",
         [](FpFixture& f) {
             f.field->symbol = QStringLiteral("12~1");
             f.field->absolute = QStringLiteral("S1.12~1");
             f.field->errors.push_back(testsupport::EditorError(QStringLiteral("Źle"), er_Mid));
             // The key joins document id, absolute field name and error text with '#'. All three
             // must match the values set above, or the error would count as visible and the row
             // would fail.
             f.data->AddHideError(QStringLiteral("D1#S1.12~1#Źle"));
         },
         false},
        {"computed", [](FpFixture& f) { f.field->resulting = true; }, true},
        {"computed, locked",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.field->locked = true;
         },
         false},
        {"computed, sub-fields computed too",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.AddSub(true);
         },
         false},
        {"computed, a typed sub-field",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.AddSub(true);
             f.AddSub(false);
         },
         true},
        {"not editable",
         [](FpFixture& f) {
             f.field->notes = QStringLiteral("x");
             f.rect->NoEdit = true;
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own fixture, so notes, locks or sub-fields of one row cannot leak into
        // the next.
        FpFixture f;
        row.set(f);
        EXPECT_EQ(f.rect->HasInfo(), row.info);
    }
    FpFixture f;
    EXPECT_TRUE(f.rect->CanShowButtons());
    f.rect->NoEdit = true;
    EXPECT_FALSE(f.rect->CanShowButtons());
    // A rectangle without field and data must answer both questions with false instead of reaching
    // for the missing field.
    TFieldRectangle bare(nullptr, nullptr, nullptr);
    EXPECT_FALSE(bare.HasInfo());
    EXPECT_FALSE(bare.CanShowButtons());
}

TEST(FieldPanels, ThePanelsOpenAfterThePointerRestedOnTheField350Ms)
{
    // Replaces real waiting: time moves just by Advance, so the limits can be tested to the
    // millisecond. Created before the fixture, it also outlives the rectangle.
    testsupport::ManualTimers timers;
    FpFixture f;
    f.field->resulting = true; // something to say
    f.field->help = true; // and a button
    // Passing over the field opens nothing.
    f.rect->SetHover(true);
    timers.Advance(300);
    f.rect->SetHover(false);
    // Together with the 300 ms before, 400 ms have passed since the pointer arrived, more than the
    // 350 needed. Still nothing opens, so leaving must have cancelled the wait.
    timers.Advance(100);
    EXPECT_EQ(f.rect->ButtonsPanel(), nullptr);
    EXPECT_EQ(f.rect->InfoPanel(), nullptr);
    // Resting on it opens both.
    f.rect->SetHover(true);
    timers.Advance(349);
    EXPECT_EQ(f.rect->ButtonsPanel(), nullptr);
    // 349 + 1 reaches exactly 350 ms, which pins the limit from both sides.
    timers.Advance(1);
    // ASSERT rather than EXPECT, since the lines below dereference both panels.
    ASSERT_NE(f.rect->ButtonsPanel(), nullptr);
    ASSERT_NE(f.rect->InfoPanel(), nullptr);
    EXPECT_TRUE(f.rect->InfoPanel()->isVisible());
    // Only the pointer rests there: both half transparent.
    EXPECT_EQ(f.rect->InfoPanel()->OpacityAnimation()->endValue().toDouble(), 0.7);
    // The end value is where the fade is heading, so the check does not depend on how far the
    // animation has run.
    EXPECT_EQ(f.rect->ButtonsPanel()->OpacityAnimation()->endValue().toDouble(), 0.5);
    // An open panel is refreshed at once, and the notice follows the field.
    f.field->notes = QStringLiteral("Do sprawdzenia");
    f.rect->UpdatePanels(false);
    // The note appears under its own heading, with a CR LF between heading and text; the panel
    // stays open and is not built anew by the test.
    EXPECT_TRUE(f.rect->InfoPanel()->ErrorsAsText().contains(QStringLiteral("Notatka:\r\nDo sprawdzenia")));
    // Leaving closes them a tick later; they free themselves.
    f.rect->SetHover(false);
    timers.Advance(1);
    // deleteLater only posts an event, and no event loop runs here. The posted deletions are
    // delivered by hand, after which the rectangle must report no panels.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.rect->ButtonsPanel(), nullptr);
    EXPECT_EQ(f.rect->InfoPanel(), nullptr);
    // A field with nothing to say gets its buttons only; without buttons none.
    f.field->resulting = false;
    // The note set earlier has to go as well, since a note alone is enough for HasInfo to be true.
    f.field->notes.clear();
    f.rect->SetHover(true);
    timers.Advance(350);
    ASSERT_NE(f.rect->ButtonsPanel(), nullptr);
    EXPECT_TRUE(f.rect->ButtonsPanel()->isVisible());
    EXPECT_EQ(f.rect->InfoPanel(), nullptr);
    f.field->help = false;
    f.rect->UpdatePanels(false);
    // With help gone no button is left. The open panel is hidden but not yet gone, as this line
    // still reaches it through the rectangle.
    EXPECT_FALSE(f.rect->ButtonsPanel()->isVisible());
}

TEST(FieldPanels, TheInfoPanelSaysWhatTheFieldsStateCallsFor)
{
    struct Row
    {
        const char* name;
        std::function<void(FpFixture&)> set;
        // Compared as a substring, so a row names just the sentence it is about and the rest of
        // the panel's text may vary.
        QString has; // a part of the panel's text
        QString hasNot;
    };
    // The notice on a computed field carries the identifier NoEditResField in its text, so rows
    // can check that it is absent without quoting the sentence. Its wording follows the value's
    // type: amounts and switches have their own, and a switch has one for set and one for clear.
    const Row rows[] = {
        {"computed amount with a value",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.field->value->type = vt_Currency;
         },
         QStringLiteral("errGlobal!NoEditResField~To pole zostało wyzerowane na podstawie aktualnej zawartości innych "
                        "pól.\nBez wyraźnej potrzeby nie edytuj tego pola!"),
         {}},
        {"computed switch set",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.field->value->type = vt_Bool;
             f.field->value->on = true;
         },
         QStringLiteral("To pole zostało zaznaczone na podstawie aktualnych danych z innych pól."),
         {}},
        {"computed switch clear",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.field->value->type = vt_Bool;
         },
         QStringLiteral("Bez wyraźnej potrzeby nie zaznaczaj tego pola!"),
         {}},
        {"computed from a typed sub-field",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.AddSub(false);
         },
         QStringLiteral("To pole jest obliczane na podstawie dodatkowych danych. Należy wypełnić \"podpola\"."),
         QStringLiteral("NoEditResField")},
        {"typed with sub-fields",
         [](FpFixture& f) { f.AddSub(false); },
         QStringLiteral("Zaleca się wypełnienie \"podpól\"."),
         {}},
        {"an info error silences the notices",
         [](FpFixture& f) {
             f.field->resulting = true;
             f.field->notes = QStringLiteral("n");
             // With severity er_info the error's text remains but the note is suppressed, although
             // HasInfo would count either one.
             f.field->errors.push_back(testsupport::EditorError(QStringLiteral("Wskazówka"), er_info));
         },
         QStringLiteral("Wskazówka"), QStringLiteral("Notatka")},
        {"an error stops the computed notice",
         [](FpFixture& f) {
             f.field->resulting = true;
             // The row sets the field's own range as well as the error in its list, so both tell
             // of the same severity.
             f.field->range = er_Mid;
             f.field->errors.push_back(testsupport::EditorError(QStringLiteral("Błąd kwoty"), er_Mid));
         },
         QStringLiteral("Błąd kwoty"), QStringLiteral("NoEditResField")},
        {"a sub-field's error",
         [](FpFixture& f) {
             IntfPtr<FpField> sub = f.AddSub(false);
             // The error sits on the sub-field alone; the parent's panel has to collect it from
             // there.
             sub->errors.push_back(testsupport::EditorError(QStringLiteral("Błąd podpola"), er_High));
         },
         QStringLiteral("Błąd podpola"),
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FpFixture f;
        row.set(f);
        f.rect->SetHover(true);
        // Opens the panel directly, so this test needs no timers and no 350 ms wait.
        f.rect->ShowInfoPanel();
        ASSERT_NE(f.rect->InfoPanel(), nullptr);
        const QString text = f.rect->InfoPanel()->ErrorsAsText();
        EXPECT_TRUE(text.contains(row.has)) << text.toStdString();
        // Every string contains the empty one, so checking a row without hasNot would always fail.
        if (!row.hasNot.isEmpty()) {
            EXPECT_FALSE(text.contains(row.hasNot)) << text.toStdString();
        }
        // Ended by hand at once, while its rectangle still lives, instead of being left to a
        // deferred deletion.
        delete f.rect->InfoPanel();
    }
}

TEST(FieldPanels, UnlockingAsksAboutLockedSubFieldsAndCancelKeepsTheLock)
{
    struct Row
    {
        const char* name;
        int answer;
        bool fieldLocked, subLocked;
        int calculations;
    };
    // Cancel changes nothing at all. Yes unlocks both and calculates twice, No unlocks just the
    // field and calculates once, so each unlocked field costs one calculation.
    const Row rows[] = {
        {"Cancel", platform::IDCANCEL, true, true, 0},
        {"Yes", platform::IDYES, false, false, 2}, // the typed sub-field, then the field
        {"No", platform::IDNO, false, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::RecordingUI ui;
        // Queued before the click, because LockClick asks its question and acts on the answer
        // within the same call.
        ui.BoxAnswers << row.answer;
        FpFixture f;
        IntfPtr<FpField> sub = f.AddSub(false);
        // Written past SetInputText, so the log of inputs is still empty and later holds just what
        // unlocking wrote.
        sub->input = QStringLiteral("7");
        f.field->input = QStringLiteral("5");
        f.field->locked = sub->locked = true;
        f.rect->LockClick();
        ASSERT_EQ(ui.Boxes.size(), 1);
        EXPECT_EQ(ui.Boxes[0].Text, QStringLiteral("Czy odblokować też podpole/a?"));
        EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA!"));
        // The mask keeps the bits that choose the buttons, so an icon or default-button flag does
        // not disturb the comparison.
        EXPECT_EQ(ui.Boxes[0].Flags & platform::MB_TYPEMASK, platform::MB_YESNOCANCEL);
        EXPECT_EQ(f.field->locked, row.fieldLocked);
        EXPECT_EQ(sub->locked, row.subLocked);
        EXPECT_EQ(f.doc->calculations, row.calculations);
        if (row.answer == platform::IDYES) {
            // Unlocking empties the input and then writes the old text back: first an empty
            // string, then "7". The user's text is kept, yet the field has been set afresh.
            EXPECT_EQ(sub->inputs, (QStringList{QString(), QStringLiteral("7")}));
        }
        if (row.answer != platform::IDCANCEL) {
            // Holds for Yes and No alike, since the field itself is unlocked in both; after Cancel
            // nothing is written.
            EXPECT_EQ(f.field->inputs, (QStringList{QString(), QStringLiteral("5")}));
        }
    }
    // Locking locks the sub-fields too, asking nothing; a read-only rectangle does nothing.
    testsupport::RecordingUI ui;
    FpFixture f;
    IntfPtr<FpField> sub = f.AddSub(false);
    f.rect->LockClick();
    EXPECT_TRUE(f.field->locked);
    EXPECT_TRUE(sub->locked);
    EXPECT_TRUE(ui.Boxes.isEmpty());
    f.rect->EditingReadOnly = true;
    // The field is locked at this point, so a click that still worked would unlock it; the lock
    // staying on shows that the click was ignored.
    f.rect->LockClick();
    EXPECT_TRUE(f.field->locked);
}

TEST(FieldPanels, TheAcceptedAdderKeepsTheFieldsNote)
{
    // Uses the real document and amount field instead of the fakes, because the adder and the
    // formula it produces belong to them.
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<calc::TKwotaField> field(core::New<calc::TKwotaField>(doc.Get()));
    field->SetnrPola(1);
    field->SetRObject(&doc->Settings());
    doc->AddField(field.Get());
    IntfPtr<model::IVKD5DaneDokumentu> data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), nullptr, QString());
    TFieldRectangle rect(nullptr, field.Get(), data.Get());
    field->SetNotes(QStringLiteral("Faktury z marca"));
    // Note and lock are set before the adder is applied, so the checks below show that applying it
    // leaves both as they were.
    field->SetCalcLock(true);
    ASSERT_TRUE(field->GetAdder());
    field->GetAdder()->Add(QStringLiteral("czynsz"), QStringLiteral("100"));
    field->GetAdder()->Add(QStringLiteral("prąd"), QStringLiteral("23\u00B750"));
    rect.ApplyAdder();
    EXPECT_EQ(field->GetNotes(), QStringLiteral("Faktury z marca"));
    EXPECT_TRUE(field->GetCalcLock());
    // The accepted entries reach the field as a formula in its input text, not as a finished sum.
    EXPECT_TRUE(field->GetInputText().contains(QStringLiteral("=SUM"))) << field->GetInputText().toStdString();
    // Applying does not use up the entries: both remain in the adder.
    EXPECT_EQ(field->GetAdder()->Count(), 2);
}

TEST(FieldPanels, NestedValueListsFollowTheChosenKey)
{
    FpFixture f;
    // The list under the empty key is where choosing starts; a chosen value that is itself a key,
    // such as MAZ, leads on to the next list.
    f.field->lists[QString()] = {QStringLiteral("Województwo"),
                                 {QStringLiteral("mazowieckie=MAZ"), QStringLiteral("inne=")}};
    f.field->lists[QStringLiteral("MAZ")] = {QStringLiteral("Powiat"),
                                             {QStringLiteral("warszawski=1465"), QStringLiteral("radomski=1425")}};
    QStringList captions;
    QList<QStringList> shown;
    // Index 0 picks "mazowieckie=MAZ" and opens the list MAZ. Index 1 there picks "radomski=1425",
    // and since no list has the key 1425, that is the result.
    QList<int> answers{0, 1};
    platform::ScopedService<FieldWindowsService> windows(
        TFieldWindows{{},
                      [&](const QString& Caption, QWidget*, const QStringList& Items, const QString&) {
                          captions << Caption;
                          shown << Items;
                          // Answers are used up one by one; -1, also given once they run out,
                          // means that the window was cancelled.
                          return answers.isEmpty() ? -1 : answers.takeFirst();
                      },
                      {}});
    QString value;
    ASSERT_TRUE(ChooseFromFieldLists(nullptr, f.field.Get(), QString(), value));
    EXPECT_EQ(value, QStringLiteral("1425"));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Województwo"), QStringLiteral("Powiat")}));
    EXPECT_EQ(shown[0], (QStringList{QStringLiteral("mazowieckie=MAZ"), QStringLiteral("inne=")}));
    // An empty value ends at the first list; a cancel gives nothing.
    answers = {1};
    // "inne=" has an empty value, and the empty key does name a list. The choice must end here
    // with success instead of opening the first list again.
    ASSERT_TRUE(ChooseFromFieldLists(nullptr, f.field.Get(), QString(), value));
    EXPECT_EQ(value, QString());
    answers = {0, -1};
    // Cancelling the second list discards the choice made in the first: the whole call fails and
    // does not hand back MAZ.
    EXPECT_FALSE(ChooseFromFieldLists(nullptr, f.field.Get(), QString(), value));
    // A list naming itself does not loop for ever.
    f.field->lists[QString()] = {QStringLiteral("A"), {QStringLiteral("a=K")}};
    f.field->lists[QStringLiteral("K")] = {QStringLiteral("B"), {QStringLiteral("b=K")}};
    answers.clear();
    // Takes the place of the service above and always picks the first item, so the value is K each
    // time. Choosing has to give up by itself and report failure.
    platform::ScopedService<FieldWindowsService> always(
        TFieldWindows{{}, [](const QString&, QWidget*, const QStringList&, const QString&) { return 0; }, {}});
    EXPECT_FALSE(ChooseFromFieldLists(nullptr, f.field.Get(), QString(), value));
}

TEST(FieldPanels, TheCalendarStartsAtTheValueWithMissingPartsFromToday)
{
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    // Makes a real date field whose format decides which parts of the date it holds; the tests
    // below differ in the format and the value set.
    const auto dateField = [&](int Number, const QString& Format) {
        IntfPtr<calc::TDataField> field(core::New<calc::TDataField>(doc.Get()));
        field->SetnrPola(Number);
        field->SetRObject(&doc->Settings());
        field->SetFormatDaty(Format);
        field->SetSeparatorDaty(u'-');
        doc->AddField(field.Get());
        return field;
    };
    // Passed in as a fixed date, so the expected results do not change with the day the test runs.
    const platform::TDateTime today = platform::EncodeDate(2026, 12, 17);
    auto empty = dateField(1, QStringLiteral("dd-MM-yyyy"));
    // Without a value the calendar opens on today.
    EXPECT_EQ(CalendarStartDate(empty.Get(), today), today);
    auto full = dateField(2, QStringLiteral("dd-MM-yyyy"));
    full->SetAsData(platform::EncodeDate(2024, 3, 5));
    EXPECT_EQ(CalendarStartDate(full.Get(), today), platform::EncodeDate(2024, 3, 5));
    auto month = dateField(3, QStringLiteral("MM-yyyy"));
    month->SetAsData(platform::EncodeDate(2024, 3, 1));
    // The format holds no day, so the 1 in the stored date does not count: March 2024 comes from
    // the value and the 17 from today.
    EXPECT_EQ(CalendarStartDate(month.Get(), today), platform::EncodeDate(2024, 3, 17));
    auto year = dateField(4, QStringLiteral("yyyy"));
    year->SetAsData(platform::EncodeDate(2020, 1, 1));
    // Here the format gives just the year, so day and month both come from today: 17 December,
    // moved to 2020.
    EXPECT_EQ(CalendarStartDate(year.Get(), today), platform::EncodeDate(2020, 12, 17));
    // The day from today may not exist in the value's month: today then.
    auto february = dateField(5, QStringLiteral("MM-yyyy"));
    february->SetAsData(platform::EncodeDate(2023, 2, 1));
    // February 2023 with today's day would be the 30th, which does not exist. The whole of today
    // is used then, not the nearest valid day.
    EXPECT_EQ(CalendarStartDate(february.Get(), platform::EncodeDate(2026, 1, 30)), platform::EncodeDate(2026, 1, 30));

    // The separator passed in replaces the one written in the format: "mm-yyyy" with a dot gives
    // "11.2024". A single d or m is not padded, and yy keeps two digits, so 2 January 2009 becomes
    // "2-1-09".
    struct
    {
        const char* format;
        platform::TDateTime date;
        QChar separator;
        QString text;
    } const rows[] = {
        {"dd/mm/yyyy", platform::EncodeDate(2024, 3, 5), u'/', QStringLiteral("05/03/2024")},
        {"mm-yyyy", platform::EncodeDate(2024, 11, 5), u'.', QStringLiteral("11.2024")},
        {"yyyy", platform::EncodeDate(2024, 11, 5), u'.', QStringLiteral("2024")},
        {"d.m.yy", platform::EncodeDate(2009, 1, 2), u'-', QStringLiteral("2-1-09")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatDateByParts(QString::fromLatin1(row.format), row.date, row.separator), row.text) << row.format;
    // Cuts away what stands before the first and after the last digit; the dashes between them
    // stay. Text without digits gives an empty string.
    EXPECT_EQ(TrimToDigits(QStringLiteral(" (05-03-2024 r.)")), QStringLiteral("05-03-2024"));
    EXPECT_EQ(TrimToDigits(QStringLiteral("brak")), QString());
}

TEST(FieldPanels, TheSpecialFunctionRunsATickLaterAndKeepsTheModifiedFlag)
{
    testsupport::ManualTimers timers;
    FpFixture f;
    f.field->special = true;
    f.field->specialResult = true;
    f.data->SetIsModified(false);
    f.rect->SpecFunctionClick();
    f.rect->SpecFunctionClick(); // one run for clicks before the tick
    // The clicks have only asked for the run; nothing executes until the timer ticks.
    EXPECT_EQ(f.field->specialRuns, 0);
    timers.Advance(1);
    EXPECT_EQ(f.field->specialRuns, 1);
    EXPECT_EQ(f.doc->calculations, 1);
    // FpDoc::Calculate has just set the document's flag, so a clear flag here means that the state
    // from before the click was put back.
    EXPECT_FALSE(f.data->GetIsModified());
    // A function that did nothing: no calculation.
    f.field->specialResult = false;
    f.rect->SpecFunctionClick();
    timers.Advance(1);
    // The counters go on from the first part: a second run, but still the one calculation, because
    // the function reported that it changed nothing.
    EXPECT_EQ(f.field->specialRuns, 2);
    EXPECT_EQ(f.doc->calculations, 1);
}

TEST(FieldPanels, ThePanelsScaleWithTheZoom)
{
    // These values fit zoom plus 0.5, apart from the buttons at 0.5, which get 0.5 + 0.2 = 0.7.
    // The last line shows that the larger addition is back at 0.51, giving 1.01; the info panel
    // has no such step at 0.5.
    EXPECT_DOUBLE_EQ(TFieldRectangle::ButtonsPanelScale(1.0, 1.0), 1.5);
    EXPECT_DOUBLE_EQ(TFieldRectangle::InfoPanelScale(1.0, 1.0), 1.5);
    EXPECT_DOUBLE_EQ(TFieldRectangle::ButtonsPanelScale(0.5, 0.5), 0.7);
    EXPECT_DOUBLE_EQ(TFieldRectangle::InfoPanelScale(0.5, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(TFieldRectangle::ButtonsPanelScale(0.51, 0.51), 1.01);
}

TEST(FieldPanels, TheRectanglesEndTakesItsPanelsAlong)
{
    testsupport::ManualTimers timers;
    FpFixture f;
    f.field->resulting = true;
    f.field->help = true;
    f.rect->SetHover(true);
    timers.Advance(350);
    // A QPointer turns null when its object is deleted, so the panels can still be watched after
    // the rectangle that gave them is gone.
    QPointer<TButtonsPanel> buttons = f.rect->ButtonsPanel();
    QPointer<TInfoPanel> info = f.rect->InfoPanel();
    ASSERT_TRUE(buttons);
    ASSERT_TRUE(info);
    f.rect.reset();
    // Between the rectangle's end and the deferred deletion the panel object still exists, so it
    // must be hidden already and its help callback must be empty.
    EXPECT_FALSE(buttons->isVisible());
    EXPECT_FALSE(buttons->OnHelpClick) << "no call back into the freed rectangle";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(buttons);
    EXPECT_FALSE(info);
}
