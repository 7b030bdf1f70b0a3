// The window's undo history on the sample form through the real engine: steps as
// snapshots of the open documents, equal steps skipped, redo lost by a store, undo and
// redo opening and closing documents and keeping their dates.
#include "tests/app/formsfixture.h"

#include "app/main/documentrecords.h"
#include "app/main/mojdokument.h"
#include "app/main/undoforms.h"

namespace {

using apptest::FormsWindowTest;

class UndoWindow : public app::TFendoZUVForm
{
public:
    UndoWindow() : TFendoZUVForm(nullptr, true) { }
};

class UndoForms : public FormsWindowTest
{
protected:
    UndoWindow* Window()
    {
        auto* form = new UndoWindow;
        form->FormInitialize(false, false, false);
        return form;
    }
    platform::IntfPtr<app::IMojDokument> Open(UndoWindow* Form)
    {
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        Form->UpdateAll(nullptr);
        return document;
    }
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
    UndoWindow* form = Window();
    const auto first = Open(form);
    const auto second = Open(form);
    ASSERT_TRUE(first && second);
    form->ClearUndoManager();
    form->StoreToUndo(true);
    form->StoreToUndo(true);
    EXPECT_EQ(form->UndoManager().Count(), 1) << "two unchanged calculations store one step";
    const auto before = form->UndoManager().Item();
    ASSERT_EQ(before->Count(), 2);
    EXPECT_EQ(before->GetFormData(0)->GetFormSymbol(), symbol);
    EXPECT_EQ(before->GetFormData(1)->GetID(), second->GetDaneDokumentu()->GetID());
    EXPECT_FALSE(before->GetFormData(2));
    EXPECT_EQ(before->FormDataByID(first->GetDaneDokumentu()->GetID()), before->GetFormData(0));

    SetNote(first, QStringLiteral("zmiana"));
    form->StoreToUndo(true);
    ASSERT_EQ(form->UndoManager().Count(), 2);
    const auto after = form->UndoManager().Item();
    EXPECT_NE(after->GetFormData(0), before->GetFormData(0));
    EXPECT_EQ(after->GetFormData(1), before->GetFormData(1)) << "the unchanged document's item is shared";

    form->StoreToUndo(false);
    EXPECT_EQ(form->UndoManager().Count(), 3) << "without the check an equal step is stored";
}

TEST_F(UndoForms, ASnapshotKeepsTheModifiedStateAndDropsPendingRelations)
{
    UndoWindow* form = Window();
    const auto document = Open(form);
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    dane->SetParentDataDocsID(QStringLiteral("RODZIC-1"));
    dane->SetChildDataDocsID(QStringLiteral("DZIECKO-1;DZIECKO-2"));
    dane->SetAlias(QStringLiteral("alias"));
    dane->SetIsModified(false);
    form->StoreToUndo(true);
    const auto item = form->UndoManager().Item()->GetFormData(0);
    EXPECT_FALSE(dane->GetIsModified());
    EXPECT_TRUE(dane->GetParentDataDocsID().isEmpty());
    EXPECT_TRUE(dane->GetChildDataDocsID().isEmpty());
    EXPECT_TRUE(item->GetParentDataDocsID().isEmpty());
    EXPECT_TRUE(item->GetChildDataDocsID().isEmpty());
    EXPECT_EQ(item->GetAlias(), QStringLiteral("alias"));
    EXPECT_TRUE(item->GetData().startsWith(QStringLiteral("Data=#DataVersion=1")));
    EXPECT_TRUE(item->GetData().endsWith(QStringLiteral(",Alias=alias,DataExCount=0")));
}

TEST_F(UndoForms, UndoReloadsTheDataKeepsTheDatesAndAStoreDropsRedo)
{
    UndoWindow* form = Window();
    const auto document = Open(form);
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    form->ClearUndoManager();
    form->StoreToUndo(true);
    EXPECT_FALSE(form->CanUndoAny());
    form->mUndoClick();
    EXPECT_EQ(form->UndoManager().Position(), 0) << "nothing before the first step";

    const platform::TDateTime created = platform::EncodeDate(2025, 4, 2);
    dane->SetDateCreate(created);
    dane->SetDateModify(created + 3);
    SetNote(document, QStringLiteral("druga"));
    form->StoreToUndo(true);
    ASSERT_TRUE(form->CanUndoAny());

    form->mUndoClick();
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_EQ(form->GetMojeDokumenty(0), document.Get()) << "reloaded in place";
    EXPECT_TRUE(NoteOf(document).isEmpty());
    EXPECT_EQ(dane->GetDateCreate(), created) << "the dates stay";
    EXPECT_EQ(dane->GetDateModify(), created + 3);
    EXPECT_FALSE(app::RestoringFromUndo());
    EXPECT_EQ(form->UndoManager().Count(), 2) << "the restore stores no step";
    EXPECT_TRUE(form->CanRedoAny());

    form->mRedoClick();
    EXPECT_EQ(NoteOf(document), QStringLiteral("druga"));
    form->mUndoClick();
    form->StoreToUndo(true); // a calculation that changes nothing
    EXPECT_FALSE(form->CanRedoAny()) << "any store drops the redo steps";
    EXPECT_TRUE(NoteOf(document).isEmpty());
}

TEST_F(UndoForms, UndoingAnOpeningClosesTheDocumentAndRedoBringsItBack)
{
    UndoWindow* form = Window();
    const auto first = Open(form);
    ASSERT_TRUE(first);
    form->ClearUndoManager();
    form->StoreToUndo(true);
    const auto second = Open(form);
    ASSERT_TRUE(second);
    SetNote(second, QStringLiteral("w drugim"));
    const QString id = second->GetDaneDokumentu()->GetID();
    form->StoreToUndo(true);

    form->mUndoClick();
    ASSERT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_EQ(form->GetMojeDokumenty(0), first.Get());

    form->mRedoClick();
    ASSERT_EQ(form->MojeDokumentyCount(), 2);
    const auto back = form->MojDokumentByDaneDokumentuID(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(NoteOf(back), QStringLiteral("w drugim"));
    EXPECT_EQ(form->UndoManager().Position(), 1);
}

TEST_F(UndoForms, AStepWhoseFormCannotOpenLeavesTheWindowAndClearsTheFlags)
{
    UndoWindow* form = Window();
    const auto document = Open(form);
    ASSERT_TRUE(document);
    form->ClearUndoManager();
    const auto broken = core::New<app::TImportFormData>();
    broken->SetID(QStringLiteral("BRAK-1"));
    broken->SetFormSymbol(QStringLiteral("XYZ"));
    form->UndoManager().Add(QString(), {platform::IntfPtr<app::IImportFormData>(broken)}, true);
    form->StoreToUndo(true);
    form->mUndoClick();
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_EQ(form->GetMojeDokumenty(0), document.Get());
    EXPECT_FALSE(document->GetDeleted());
    EXPECT_FALSE(app::RestoringFromUndo());
    EXPECT_EQ(form->UndoManager().Position(), 0) << "the history keeps its new position";
    form->StoreToUndo(true);
    EXPECT_EQ(form->UndoManager().Count(), 2) << "snapshots are no longer suspended";
}

TEST(UndoFormsItems, ItemsCompareWithoutTheirDatesAndAlias)
{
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
    other->SetParentDataDocsID(QStringLiteral("P"));
    EXPECT_FALSE(app::SameImportFormData(item(base, QString()).Get(), other.Get()));
}

} // namespace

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
    QAction* undo = form->findChild<QAction*>(QStringLiteral("mUndo"));
    QAction* redo = form->findChild<QAction*>(QStringLiteral("mRedo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), QStringLiteral("Cofnij"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo->text(), QStringLiteral("Przywróć"));
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    form->MenuStateRefresh();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    undo->trigger();
    EXPECT_TRUE(NoteOf(document).isEmpty());
    form->MenuStateRefresh();
    EXPECT_FALSE(undo->isEnabled()) << "nothing before the first step";
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(NoteOf(document), QStringLiteral("druga"));
}
