// The undo history of the open documents on the sample form through the real engine,
// without a window: steps as snapshots of the open documents, equal steps skipped, redo
// lost by a store, undo and redo opening and closing documents and keeping their dates;
// and the window's edit menu running it.
#include "tests/app/opendocsfixture.h"

#include "app/main/documentrecords.h"
#include "app/main/mojdokument.h"
#include "app/main/undoforms.h"

namespace {

using apptest::FormsWindowTest;

// Checks the undo history at three levels: real documents opened through the fixture, hand-made
// items given straight to the comparison or the history, and a window whose menu runs it.
// StoreToUndo turns the open documents into one step with an item for each, and RestoreFromUndo
// and RestoreFromRedo move the history's position and bring the open documents in line with the
// step found there. Tests that count steps first clear the history and store a starting step,
// because undo needs a step to go back to.
class UndoWindow : public app::TFendoZUVForm
{
public:
    UndoWindow() : TFendoZUVForm(nullptr, true) { }
};

class UndoForms : public apptest::OpenDocumentsTest
{
protected:
    UndoWindow* Window()
    {
        auto* form = new UndoWindow;
        form->FormInitialize(false, false, false);
        return form;
    }
    // Opens the document in a given window. Declaring it hides the base class's Open, so the using
    // line below brings back the form without a window.
    platform::IntfPtr<app::IMojDokument> Open(UndoWindow* Form)
    {
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        Form->UpdateAll(nullptr);
        return document;
    }
    using OpenDocumentsTest::Open;
    // The note is part of a snapshot, so changing it is enough to make the next step differ,
    // without touching any form field.
    static void SetNote(const platform::IntfPtr<app::IMojDokument>& Document, const QString& Note)
    {
        Document->GetDaneDokumentu()->SetNotes(Note);
    }
    static QString NoteOf(const platform::IntfPtr<app::IMojDokument>& Document)
    {
        return Document->GetDaneDokumentu()->GetNotes();
    }
};

TEST_F(UndoForms, EqualStepsAreSkippedAndUnchangedDocumentsShareTheirItem)
{
    const auto first = Open();
    const auto second = Open();
    ASSERT_TRUE(first && second);
    // Opening documents may already have stored steps; the counts below start from none.
    documents->ClearUndoManager();
    // True asks for the comparison with the current step; an equal snapshot is then not added.
    documents->StoreToUndo(true);
    documents->StoreToUndo(true);
    EXPECT_EQ(documents->UndoManager().Count(), 1) << "two unchanged calculations store one step";
    const auto before = documents->UndoManager().Item();
    ASSERT_EQ(before->Count(), 2);
    EXPECT_EQ(before->GetFormData(0)->GetFormSymbol(), symbol);
    EXPECT_EQ(before->GetFormData(1)->GetID(), second->GetDaneDokumentu()->GetID());
    // An index past the last item gives null.
    EXPECT_FALSE(before->GetFormData(2));
    EXPECT_EQ(before->FormDataByID(first->GetDaneDokumentu()->GetID()), before->GetFormData(0));

    SetNote(first, QStringLiteral("zmiana"));
    documents->StoreToUndo(true);
    ASSERT_EQ(documents->UndoManager().Count(), 2);
    const auto after = documents->UndoManager().Item();
    // These compare pointers, not contents: the changed document gets a new item, while the other
    // step refers to the very same object, so an unchanged document is not copied.
    EXPECT_NE(after->GetFormData(0), before->GetFormData(0));
    EXPECT_EQ(after->GetFormData(1), before->GetFormData(1)) << "the unchanged document's item is shared";

    documents->StoreToUndo(false);
    EXPECT_EQ(documents->UndoManager().Count(), 3) << "without the check an equal step is stored";
}

TEST_F(UndoForms, ASnapshotKeepsTheModifiedStateAndDropsPendingRelations)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    // Relations still waiting to be resolved belong to the moment, not to the history: the
    // snapshot clears them in the document and leaves them out of the item.
    dane->SetParentDataDocsID(QStringLiteral("RODZIC-1"));
    dane->SetChildDataDocsID(QStringLiteral("DZIECKO-1;DZIECKO-2"));
    dane->SetAlias(QStringLiteral("alias"));
    // Set after the other setters, so that the check below sees only what the snapshot does to the
    // flag.
    dane->SetIsModified(false);
    documents->StoreToUndo(true);
    const auto item = documents->UndoManager().Item()->GetFormData(0);
    EXPECT_FALSE(dane->GetIsModified());
    EXPECT_TRUE(dane->GetParentDataDocsID().isEmpty());
    EXPECT_TRUE(dane->GetChildDataDocsID().isEmpty());
    EXPECT_TRUE(item->GetParentDataDocsID().isEmpty());
    EXPECT_TRUE(item->GetChildDataDocsID().isEmpty());
    EXPECT_EQ(item->GetAlias(), QStringLiteral("alias"));
    EXPECT_TRUE(item->GetData().startsWith(QStringLiteral("Data=#DataVersion=1")));
    // The alias is written into the data text as well as kept as the item's own property.
    EXPECT_TRUE(item->GetData().endsWith(QStringLiteral(",Alias=alias,DataExCount=0")));
}

TEST_F(UndoForms, UndoReloadsTheDataKeepsTheDatesAndAStoreDropsRedo)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    documents->ClearUndoManager();
    documents->StoreToUndo(true);
    // One step is only the current state; undo needs another one before it.
    EXPECT_FALSE(documents->UndoManager().CanUndo());
    documents->RestoreFromUndo();
    EXPECT_EQ(documents->UndoManager().Position(), 0) << "nothing before the first step";

    const platform::TDateTime created = platform::EncodeDate(2025, 4, 2);
    // Changed after the first step was stored, so that step's text holds other dates. An undo that
    // took them from the text would fail the date checks below.
    dane->SetDateCreate(created);
    dane->SetDateModify(created + 3);
    SetNote(document, QStringLiteral("druga"));
    documents->StoreToUndo(true);
    ASSERT_TRUE(documents->UndoManager().CanUndo());

    documents->RestoreFromUndo();
    EXPECT_EQ(documents->Count(), 1);
    // The same object is reloaded, so the pointers to the document and its data taken earlier stay
    // valid.
    EXPECT_EQ(documents->GetMojeDokumenty(0), document.Get()) << "reloaded in place";
    EXPECT_TRUE(NoteOf(document).isEmpty());
    EXPECT_EQ(dane->GetDateCreate(), created) << "the dates stay";
    EXPECT_EQ(dane->GetDateModify(), created + 3);
    EXPECT_FALSE(app::RestoringFromUndo());
    // Reloading changes the document, yet the two steps stay as they were and only the position
    // moves, from 1 to 0. A step stored here would cut off the redo.
    EXPECT_EQ(documents->UndoManager().Count(), 2) << "the restore stores no step";
    EXPECT_TRUE(documents->UndoManager().CanRedo());

    documents->RestoreFromRedo();
    EXPECT_EQ(NoteOf(document), QStringLiteral("druga"));
    documents->RestoreFromUndo();
    // The history stands at step 0 with step 1 ahead. The snapshot equals step 0, so nothing is
    // added, but step 1 is dropped all the same.
    documents->StoreToUndo(true); // a calculation that changes nothing
    EXPECT_FALSE(documents->UndoManager().CanRedo()) << "any store drops the redo steps";
    EXPECT_TRUE(NoteOf(document).isEmpty());
}

TEST_F(UndoForms, UndoingAnOpeningClosesTheDocumentAndRedoBringsItBack)
{
    const auto first = Open();
    ASSERT_TRUE(first);
    documents->ClearUndoManager();
    documents->StoreToUndo(true);
    const auto second = Open();
    ASSERT_TRUE(second);
    SetNote(second, QStringLiteral("w drugim"));
    // Kept as text because the undo closes this document; the redo opens it again and it is then
    // found by this ID.
    const QString id = second->GetDaneDokumentu()->GetID();
    documents->StoreToUndo(true);

    documents->RestoreFromUndo();
    ASSERT_EQ(documents->Count(), 1);
    // The document present in both steps is not closed and opened again.
    EXPECT_EQ(documents->GetMojeDokumenty(0), first.Get());

    documents->RestoreFromRedo();
    ASSERT_EQ(documents->Count(), 2);
    const auto back = documents->MojDokumentByDaneDokumentuID(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(NoteOf(back), QStringLiteral("w drugim"));
    EXPECT_EQ(documents->UndoManager().Position(), 1);
}

TEST_F(UndoForms, AStepWhoseFormCannotOpenLeavesTheListAndClearsTheFlags)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    documents->ClearUndoManager();
    // A hand-made step naming a form that cannot be opened, to make the restore fail halfway.
    const auto broken = core::New<app::TImportFormData>();
    broken->SetID(QStringLiteral("BRAK-1"));
    broken->SetFormSymbol(QStringLiteral("XYZ"));
    // This becomes step 0 and the real document's snapshot step 1, so one undo runs into the
    // broken step.
    documents->UndoManager().Add(QString(), {platform::IntfPtr<app::IImportFormData>(broken)}, true);
    documents->StoreToUndo(true);
    documents->RestoreFromUndo();
    EXPECT_EQ(documents->Count(), 1);
    EXPECT_EQ(documents->GetMojeDokumenty(0), document.Get());
    // The broken step does not contain the open document, so a full restore would have closed it;
    // after the failure it must not stay marked for closing.
    EXPECT_FALSE(document->GetDeleted());
    EXPECT_FALSE(app::RestoringFromUndo());
    EXPECT_EQ(documents->UndoManager().Position(), 0) << "the history keeps its new position";
    // Stored from position 0: step 1 is dropped as redo and the new snapshot, unlike the broken
    // step, takes its place, which makes two again.
    documents->StoreToUndo(true);
    EXPECT_EQ(documents->UndoManager().Count(), 2) << "snapshots are no longer suspended";
}

TEST_F(UndoForms, UndoBringsBackAClosedSetAndRedoClosesItAgain)
{
    const auto first = Open();
    const auto second = Open();
    ASSERT_TRUE(first && second);
    SetNote(first, QStringLiteral("pierwszy"));
    SetNote(second, QStringLiteral("drugi"));
    const QString firstID = first->GetDaneDokumentu()->GetID();
    const QString secondID = second->GetDaneDokumentu()->GetID();
    ASSERT_NE(firstID, secondID);
    documents->ClearUndoManager();
    documents->StoreToUndo(true);
    // Both go in one call, before the next store, so a single undo brings back the pair.
    EXPECT_TRUE(documents->DeleteMojeDokumenty({first, second}, false));
    ASSERT_EQ(documents->Count(), 0);
    // A step without documents is a step like any other: undo leaves it and redo returns to it by
    // closing everything.
    documents->StoreToUndo(true);
    ASSERT_EQ(documents->UndoManager().Count(), 2);

    // The host's records are emptied, so what they hold afterwards comes from the restore alone.
    host.Opened.clear();
    host.UndoSteps = 0;
    EXPECT_TRUE(documents->RestoreFromUndo());
    EXPECT_EQ(host.Opened, (QStringList{symbol, symbol})) << "both documents opened again";
    ASSERT_EQ(documents->Count(), 2);
    EXPECT_EQ(documents->GetMojeDokumenty(0)->GetDaneDokumentu()->GetID(), firstID) << "in the list's order";
    EXPECT_EQ(NoteOf(documents->MojDokumentByDaneDokumentuID(secondID)), QStringLiteral("drugi"));
    EXPECT_EQ(host.UndoSteps, 0) << "the restore's calculation stores no step";
    // No document is left waiting for a calculation after the restore.
    EXPECT_TRUE(documents->MojeDokumentyForCalculate().empty());

    EXPECT_TRUE(documents->RestoreFromRedo());
    EXPECT_EQ(documents->Count(), 0);
    EXPECT_FALSE(documents->RestoreFromRedo()) << "nothing after the last step";
    // The restore suspends storing while it works; the flag must be down again, also after a redo
    // that found nothing.
    EXPECT_FALSE(documents->NoStoreUndo());
}

TEST(UndoFormsItems, ItemsCompareWithoutTheirDatesAndAlias)
{
    // The caption holds ",DateCreate=5" inside quotes, so a comparison that skipped dates by plain
    // text search would also skip part of the caption.
    const QString base = QStringLiteral("Data=1,UserCaption=\"a,DateCreate=5\",DateCreate=%1,DateModify=%2,DataAreaID=,"
                                        "Alias=,DataExCount=0");
    const auto item = [](const QString& Data, const QString& Alias) {
        const auto made = core::New<app::TImportFormData>();
        made->SetID(QStringLiteral("D-1"));
        made->SetFormSymbol(QStringLiteral("F"));
        made->SetData(Data);
        made->SetAlias(Alias);
        return platform::IntfPtr<app::IImportFormData>(made);
    };
    struct Row
    {
        QString Other;
        QString Alias;
        bool Same;
    };
    const auto one = item(base.arg(QStringLiteral("46373.1"), QStringLiteral("0")), QString());
    // The first two rows differ only in alias or dates and count as equal. Rows three to five
    // leave %1 and %2 unfilled in the date fields, which does no harm because dates are not
    // compared; each differs in one other value. The last lacks the other fields altogether.
    const Row rows[] = {
        {base.arg(QStringLiteral("46373.1"), QStringLiteral("0")), QStringLiteral("inny"), true},
        {base.arg(QStringLiteral("46373.96"), QStringLiteral("46374")), QString(), true},
        {QString(base).replace(QStringLiteral("Data=1"), QStringLiteral("Data=2")), QString(), false},
        {QString(base).replace(QStringLiteral("a,Date"), QStringLiteral("b,Date")), QString(), false},
        {QString(base).replace(QStringLiteral(",DataAreaID="), QStringLiteral(",DataAreaID=X")), QString(), false},
        {QStringLiteral("Data=1"), QString(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(app::SameImportFormData(one.Get(), item(row.Other, row.Alias).Get()), row.Same)
            << row.Other.toStdString();
    const auto other = item(base, QString());
    // The data texts are equal here; the parent ID alone makes the items differ.
    other->SetParentDataDocsID(QStringLiteral("P"));
    EXPECT_FALSE(app::SameImportFormData(item(base, QString()).Get(), other.Get()));
}

// The history of a document of Fields fields, each step one field changed, beside a
// small document that stays: every step restores its exact text, back and forth, and
// the bytes a step adds to the history are returned.
qsizetype HistoryBytesPerStep(int Fields, int Steps)
{
    std::vector<QString> values;
    for (int i = 0; i < Fields; ++i)
        values.push_back(QString::number(i * 13));
    // Captures the values by reference, so each call gives the text of their current state.
    const auto text = [&values] {
        QString data = QStringLiteral("Data=\"#DataVersion=1\r\n");
        for (size_t i = 0; i < values.size(); ++i)
            data += QStringLiteral("P_%1=\"%2\"\r\n").arg(i).arg(values[i]);
        return data + QStringLiteral("\",UserCaption=,DateCreate=46373.1,DateModify=46373.1,DataAreaID=,Alias=,"
                                     "DataExCount=0");
    };
    const auto item = [](const QString& ID, const QString& Data) {
        const auto made = core::New<app::TImportFormData>();
        made->SetID(ID);
        made->SetFormSymbol(QStringLiteral("F"));
        made->SetData(Data);
        return platform::IntfPtr<app::IImportFormData>(made);
    };
    // Never changes, so it should add no text of its own to later steps.
    const QString small = QStringLiteral("Data=\"#DataVersion=1\r\nP_1=\"1\"\",Alias=");
    app::TUndoManagerForForms history;
    std::vector<QString> expected{text()};
    history.Add(QString(), {item(QStringLiteral("D-1"), expected.back()), item(QStringLiteral("D-2"), small)}, true);
    const qsizetype first = history.StoredBytes();
    // Two bytes for each UTF-16 unit of a QString.
    EXPECT_GE(first, expected.back().size() * 2) << "the first step holds the whole text";
    for (int step = 1; step <= Steps; ++step) {
        // Steps 1, 2 and 3 change fields 7, 14 and 21. The step's number in the value makes every
        // text differ from the one before, so no step is skipped as equal and the count comes to
        // Steps + 1.
        values[size_t(step * 7 % Fields)] = QStringLiteral("zmiana %1").arg(step);
        expected.push_back(text());
        history.Add(QString(), {item(QStringLiteral("D-1"), expected.back()), item(QStringLiteral("D-2"), small)}, true);
    }
    EXPECT_EQ(history.Count(), Steps + 1);
    // The average over the later steps only; the first, which holds the whole text, is taken off.
    const qsizetype perStep = (history.StoredBytes() - first) / Steps;
    for (int position = Steps; position >= 0; --position) {
        EXPECT_EQ(history.Item()->FormDataByID(QStringLiteral("D-1"))->GetData(), expected[size_t(position)])
            << "step " << position;
        EXPECT_EQ(history.Item()->FormDataByID(QStringLiteral("D-2"))->GetData(), small);
        history.Undo();
    }
    // With 400 steps this reads positions 1, 98, 195, 292 and 389, passing over the steps between
    // without reading their texts.
    for (int position = 1; position <= Steps; position += 97) {
        while (history.Position() < position)
            history.Redo();
        EXPECT_EQ(history.Item()->GetFormData(0)->GetData(), expected[size_t(position)]) << "step " << position;
    }
    return perStep;
}

TEST(UndoFormsItems, AOneFieldChangeCostsAboutOneFieldWhateverTheDocumentsSize)
{
    const qsizetype small = HistoryBytesPerStep(200, 400);
    const qsizetype large = HistoryBytesPerStep(2000, 400);
    // A field's line is about 40 bytes and the document's text 70 KB; a step holds
    // the changed line and its own bookkeeping (the step, the changed document's item).
    EXPECT_LT(large, 1024);
    // One byte for each of the 1800 extra fields would already break this limit, and so would one
    // more whole copy of the large text, at about 175 bytes a step over 400 steps.
    EXPECT_LT(large - small, 64) << "ten times the fields, the same cost a step";
}

} // namespace

TEST_F(UndoForms, StepsOfFilledFieldsAreKeptAsDifferencesAndUndoBringsEachBack)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    std::vector<int32_t> inputs;
    // Takes the first four fields that are not results, since a calculation sets the others and
    // could overwrite a typed value.
    for (int32_t i = 0; i < dane->DataFieldCount() && inputs.size() < 4; ++i)
        if (!dane->GetDataField(i)->IsResultingField())
            inputs.push_back(i);
    // The step count of 5 below rests on exactly four inputs.
    ASSERT_EQ(inputs.size(), 4u);
    documents->ClearUndoManager();
    documents->StoreToUndo(true);
    for (size_t k = 0; k < inputs.size(); ++k) {
        // The fields get 101 to 104, one for each step after the starting one.
        dane->GetDataField(inputs[k])->SetInputText(QString::number(101 + k));
        documents->StoreToUndo(true);
    }
    ASSERT_EQ(documents->UndoManager().Count(), 5);
    // DataText() is reached through the class, not the interface the history hands out.
    const auto* last = dynamic_cast<app::TImportFormData*>(documents->UndoManager().Item()->GetFormData(0).Get());
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->DataText().IsDifference()) << "kept as what changed";

    // The test before the decrement lets the unsigned counter run 3, 2, 1, 0 without wrapping.
    // After the first undo step is 3: fields 0 to 2 still hold 101 to 103 and field 3 is empty
    // again.
    for (size_t step = inputs.size(); step-- > 0;) {
        ASSERT_TRUE(documents->RestoreFromUndo());
        for (size_t k = 0; k < inputs.size(); ++k)
            EXPECT_EQ(dane->GetDataField(inputs[k])->GetInputText(), k < step ? QString::number(101 + k) : QString())
                << "step " << step << ", field " << k;
    }
    // Ends because RestoreFromRedo returns false once the last step is reached.
    while (documents->RestoreFromRedo()) { }
    for (size_t k = 0; k < inputs.size(); ++k)
        EXPECT_EQ(dane->GetDataField(inputs[k])->GetInputText(), QString::number(101 + k));
}

// "Cofnij" and "Przywróć" in the edit menu follow the history and run it with their keys.
TEST_F(UndoForms, TheEditMenusItemsFollowTheHistoryAndTheirKeysRunIt)
{
    UndoWindow* form = Window();
    const auto document = Open(form);
    ASSERT_TRUE(document);
    form->ClearUndoManager();
    form->StoreToUndo(true);
    SetNote(document, QStringLiteral("druga"));
    form->StoreToUndo(true);
    // Found by object name; a missing or renamed action gives null and stops the test at the check
    // below.
    QAction* undo = form->findChild<QAction*>(QStringLiteral("mUndo"));
    QAction* redo = form->findChild<QAction*>(QStringLiteral("mRedo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), QStringLiteral("Cofnij"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo->text(), QStringLiteral("Przywróć"));
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // The enabled states are read only after an explicit refresh, here and after the undo.
    form->MenuStateRefresh();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Runs the action directly; the key sequences above are compared but not pressed.
    undo->trigger();
    EXPECT_TRUE(NoteOf(document).isEmpty());
    // The first refresh left redo disabled, so this one has to enable it before it is triggered.
    form->MenuStateRefresh();
    EXPECT_FALSE(undo->isEnabled()) << "nothing before the first step";
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(NoteOf(document), QStringLiteral("druga"));
}
