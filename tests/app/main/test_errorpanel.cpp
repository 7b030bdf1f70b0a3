// The document window's error panel over the real page editor's viewer and the sample
// form: the counts and colours of the count button, collapsed fill requests, the hidden
// hint items, links of the error box, the quick-information panel and the notices of
// files found damaged at start.
#include "tests/app/formsfixture.h"
#include "tests/support/named.h"

#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "core/files/fileutils.h"
#include "core/ui/linkcommands.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "editor/windows/errorbox.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/waituntil.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <ostream>

namespace {

using apptest::FormsWindowTest;
using interfaces::er_High;
using interfaces::er_info;
using interfaces::er_Low;
using interfaces::er_Mid;
using interfaces::er_none;

// Fixes the two constructor arguments of the real window, so both fixtures below can create it
// with a plain new. It overrides nothing, so the tests exercise the real window's behaviour.
class ErrorPanelWindow : public app::TFendoZUVForm
{
public:
    ErrorPanelWindow() : TFendoZUVForm(nullptr, true) { }
};

// Gives each test an initialised window that has no document and is not yet shown. Tests that need
// a document call Open(), and those that check editing through the viewers also show the window
// first.
class ErrorPanel : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        form = new ErrorPanelWindow;
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
    }
    // Command handlers and the suppression flag are not members of the window, so they would
    // outlive the test. A handler left registered would still refer to a test's local list, and a
    // flag left set would silence the quick information in later tests.
    void TearDown() override
    {
        core::ResetCmdHandlers();
        app::FastInfoSuppressed() = false;
        FormsWindowTest::TearDown();
    }
    app::TErrorPanel& Panel() { return form->ErrorPanel(); }
    // Opens one more document of the fixture's form symbol; a second call adds a second document,
    // which the link test relies on. When nothing was opened the result is a null pointer, so
    // callers assert on it before use.
    platform::IntfPtr<app::IMojDokument> Open()
    {
        const app::TMojeDokumenty opened = form->AddNewFormuls(QStringList{symbol}, QString(), false);
        return opened.empty() ? platform::IntfPtr<app::IMojDokument>() : opened.front();
    }
    // Compares whole IDs among the records the box holds at this moment. It does not ask for a
    // fill, so a test calls Fill first when the document has changed.
    bool BoxHas(const QString& ID)
    {
        for (int i = 0; i < Panel().ErrorBox->ErrorCount(); ++i)
            if (Panel().ErrorBox->GetErrRec(i).ID == ID)
                return true;
        return false;
    }
    // Makes a change that undo can take back and that GetNotes can read again, without touching
    // any field on the page.
    static void SetNoteForUndo(const platform::IntfPtr<app::IMojDokument>& Document, const QString& Note)
    {
        Document->GetDaneDokumentu()->SetNotes(Note);
    }
    ErrorPanelWindow* form = nullptr;
};

// Items are put straight into the box, so no document is needed. UpdateErrorsStatusPanel is called
// after each batch of changes, before the caption and the check box are looked at.
TEST_F(ErrorPanel, CountsAndShowHiddenFollowTheItems)
{
    app::TErrorPanel& panel = Panel();
    EXPECT_EQ(panel.bOpenErrorBox->text(), QStringLiteral("Błędy: 0, Informacje: 0, Ukryte: 0"));
    EXPECT_FALSE(panel.cShowHide->isEnabled());
    editor::TFMErrorBox* box = panel.ErrorBox;
    box->AddError(QStringLiteral("e1"), QStringLiteral("pierwszy"), er_Low, {}, {}, 0);
    box->AddError(QStringLiteral("e2"), QStringLiteral("drugi"), er_High, {}, {}, 0);
    box->AddError(QStringLiteral("i1"), QStringLiteral("informacja"), er_info, {}, {}, 0);
    box->AddError(QStringLiteral("h1"), QStringLiteral("ukryty"), er_Mid, {}, {}, 0);
    // Hiding goes by ID and moves the item to another count. Of the four items, e1 and e2 are
    // errors, i1 is information, and h1 counts as hidden although its range is er_Mid, which gives
    // 2, 1 and 1.
    box->SetHideErrors(QStringLiteral("h1"));
    panel.UpdateErrorsStatusPanel();
    EXPECT_EQ(panel.bOpenErrorBox->text(), QStringLiteral("Błędy: 2, Informacje: 1, Ukryte: 1"));
    EXPECT_TRUE(panel.cShowHide->isEnabled());

    panel.cShowHide->setChecked(true);
    EXPECT_TRUE(panel.bOpenErrorBox->isChecked()) << "showing hidden items opens the error window";
    // Both the items and the list of hidden IDs are emptied. With nothing hidden left, the check
    // box must be disabled and must also lose the tick set above.
    box->Clear();
    box->SetHideErrors(QString());
    panel.UpdateErrorsStatusPanel();
    EXPECT_FALSE(panel.cShowHide->isEnabled());
    EXPECT_FALSE(panel.cShowHide->isChecked());
}

// The table checks the function that chooses the look for a range; the second half checks that the
// panel applies that look to the button and follows the highest visible range as items are added
// and hidden.
TEST_F(ErrorPanel, TheCountButtonTakesTheColoursOfTheHighestVisibleRange)
{
    struct Row
    {
        interfaces::TFormularzeZUV_ErrorRange Range;
        bool Filled;
        // The values are compared with their alpha byte, hence the leading FF. The er_none and
        // er_info rows expect the same background, so only Filled tells a button without a fill
        // from one filled with that colour.
        QRgb Background, Font;
        bool Italic, Bold;
    };
    const Row rows[] = {
        {er_none, false, 0xFFFFFFFF, 0xFF000000, false, false}, {er_info, true, 0xFFFFFFFF, 0xFF00008B, true, false},
        {er_Low, true, 0xFFFFF0F0, 0xFF800000, false, false},   {er_Mid, true, 0xFFFFE3C7, 0xFF000000, false, false},
        {er_High, true, 0xFFFF6347, 0xFFFFFFFF, false, true},
    };
    for (const Row& row : rows) {
        const app::TErrorButtonLook look = app::ErrorButtonLook(row.Range);
        EXPECT_EQ(look.Filled, row.Filled) << int(row.Range);
        EXPECT_EQ(look.Background.rgba(), row.Background) << int(row.Range);
        EXPECT_EQ(look.Font.rgba(), row.Font) << int(row.Range);
        EXPECT_EQ(look.Italic, row.Italic) << int(row.Range);
        EXPECT_EQ(look.Bold, row.Bold) << int(row.Range);
    }
    app::TErrorPanel& panel = Panel();
    panel.ErrorBox->AddError(QStringLiteral("i"), QStringLiteral("informacja"), er_info, {}, {}, 0);
    panel.UpdateErrorsStatusPanel();
    // The style sheet writes the colour without alpha and in lower case, so 0xFF00008B of the
    // er_info row is looked for as #00008b.
    EXPECT_TRUE(panel.bOpenErrorBox->styleSheet().contains(QStringLiteral("#00008b")));
    EXPECT_TRUE(panel.bOpenErrorBox->styleSheet().contains(QStringLiteral("italic")));
    // The information item stays in the box. The button must now take the er_High look because
    // that range is the higher of the two, not because the other item has gone.
    panel.ErrorBox->AddError(QStringLiteral("h"), QStringLiteral("błąd"), er_High, {}, {}, 0);
    panel.UpdateErrorsStatusPanel();
    EXPECT_EQ(panel.bOpenErrorBox->property("fillColor").value<QColor>().rgba(), 0xFFFF6347u);
    EXPECT_TRUE(panel.bOpenErrorBox->styleSheet().contains(QStringLiteral("bold")));
    // The hidden IDs are passed as one text with a line break between them. Hiding both leaves two
    // items in the box but none visible, so the look must fall back to the one without a fill.
    panel.ErrorBox->SetHideErrors(QStringLiteral("i\r\nh"));
    panel.UpdateErrorsStatusPanel();
    EXPECT_FALSE(panel.bOpenErrorBox->property("fillColor").isValid()) << "no visible item: no fill";
}

TEST_F(ErrorPanel, TenRequestsFillOnce)
{
    app::TErrorPanel& panel = Panel();
    // Lets a fill still pending from the window's initialisation run now, so that it is counted in
    // the starting value and not taken for the result of the burst.
    QTest::qWait(20);
    const int before = panel.FillCount;
    // One request of the ten, the fourth, passes true. Mixing the argument must not split the
    // burst into two fills.
    for (int i = 0; i < 10; ++i)
        form->WypelnijOknoBledow(i == 3);
    // The requests only schedule the fill. An unchanged count here shows that none of them filled
    // the box inside the call.
    EXPECT_EQ(panel.FillCount, before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.FillCount > before; }, 2000));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return panel.FillCount > before; }, 2000));
    QTest::qWait(20); // a second fill of the burst would come by now
    EXPECT_EQ(panel.FillCount, before + 1);
}

// The hidden state is kept in the document's own list of hidden errors, so a document has to be
// open. Fill is called directly after each change, which spares the test a wait for the deferred
// fill.
TEST_F(ErrorPanel, HidingTheNotesHintAddsItsItemAndShowingRemovesIt)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    app::TErrorPanel& panel = Panel();
    const QString notes = QStringLiteral("errGlobal!NOTESExits");
    panel.Fill(false);
    EXPECT_FALSE(BoxHas(notes));

    panel.ErrorBoxHideError(notes, true);
    EXPECT_TRUE(document->GetDaneDokumentu()->GetHideErrorList(false).contains(notes));
    panel.Fill(false);
    ASSERT_TRUE(BoxHas(notes));
    // The assertion above guarantees that this loop meets the item; otherwise the text check
    // inside could be passed over without a failure.
    for (int i = 0; i < panel.ErrorBox->ErrorCount(); ++i) {
        if (panel.ErrorBox->GetErrRec(i).ID == notes) {
            EXPECT_EQ(panel.ErrorBox->GetErrRec(i).Text, QStringLiteral("Wszystkie informacje w polach o notatkach"));
        }
    }
    EXPECT_GE(panel.bOpenErrorBox->text().indexOf(QStringLiteral("Ukryte: ")), 0);

    panel.ErrorBoxHideError(notes, false);
    panel.Fill(false);
    EXPECT_FALSE(BoxHas(notes));
}

TEST_F(ErrorPanel, LinksRunRegisteredCommandsLaterOrJumpToTheField)
{
    QStringList ran;
    // The handler stores the parameters it receives, so the list shows both how often it ran and
    // with what. It holds a reference to the local list, which is why TearDown resets the
    // handlers.
    core::RegisterCmdHandler(
        [&ran](const QString& Params, QObject*) {
            ran << Params;
            return true;
        },
        QStringLiteral("cmd:Probny"));
    app::TErrorPanel& panel = Panel();
    struct LinkRow
    {
        QString Link;
        QStringList Ran;
    };
    // The first & ends the command's name and the rest is passed on whole, so CMD:Probny&a=1&b
    // yields a=1&b. Letter case is ignored in the prefix and in the name. Without & the handler
    // still runs once, with an empty text; an unknown command runs nothing.
    const LinkRow rows[] = {
        {QStringLiteral("CMD:Probny&a=1&b"), {QStringLiteral("a=1&b")}},
        {QStringLiteral("cmd:PROBNY"), {QString()}},
        {QStringLiteral("cMd:Nieznany&x"), {}},
    };
    for (const LinkRow& row : rows) {
        ran.clear();
        panel.ErrorBoxGotoLink(row.Link);
        EXPECT_TRUE(ran.isEmpty()) << "deferred: " << row.Link.toStdString();
        // Waiting for the timer to be gone, not for an entry in the list, also works for the
        // unknown command, which never adds one.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !panel.FTimerCMD; }, 2000));
        EXPECT_EQ(ran, row.Ran) << row.Link.toStdString();
    }
    // Two links before the tick: the second replaces the first.
    ran.clear();
    panel.ErrorBoxGotoLink(QStringLiteral("CMD:Probny&1"));
    panel.ErrorBoxGotoLink(QStringLiteral("CMD:Probny&2"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !panel.FTimerCMD; }, 2000));
    EXPECT_EQ(ran, QStringList{QStringLiteral("2")});

    // A field link in the active viewer opens the editor on the field.
    const auto first = Open();
    const auto second = Open();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(form->PagesViewerCount(), 2);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Each of the two documents has a viewer of its own, and index 1 belongs to the second. Making
    // it active first means the next link can be followed without changing viewers.
    form->SetActivePagesViewer(1);
    ASSERT_EQ(form->ActivePagesViewer(), 1);
    const QString id = second->GetDaneDokumentu()->GetID();
    auto* tabViewer = qobject_cast<editor::TFMPagesViewer*>(form->GetPagesViewers(1)->Widget());
    ASSERT_TRUE(tabViewer);
    EXPECT_EQ(form->GetPagesViewers(1)->FindDocument(id, false), 0);
    // A text field of the first page.
    QString textSymbol;
    editor::TFMRysownik* page = tabViewer->Dokument(0)->Rysownik(0);
    // Stops at the first rectangle that has a data field with a text value and no parent field.
    // Rectangles without a field or a value are skipped, and the assertion below fails if the page
    // has no suitable one.
    for (int i = 0; textSymbol.isEmpty() && i < page->FieldRectangleCount(); ++i) {
        const auto rectField = page->GetFieldRectangle(i)->DataField();
        const auto value = rectField ? rectField->GetFieldValue() : nullptr;
        if (value && value->ValueType() == interfaces::vt_Text && !rectField->ParentField())
            textSymbol = rectField->Symbol();
    }
    ASSERT_FALSE(textSymbol.isEmpty());
    // A field link is the document's identifier, # and the field's symbol. Unlike a command link
    // it acts within the call, so the editor is checked without waiting.
    panel.ErrorBoxGotoLink(id + u'#' + textSymbol);
    EXPECT_TRUE(tabViewer->Dokument(0)->IsEditing());
    QString dokID, field;
    ASSERT_TRUE(form->GetPagesViewers(1)->EditedField(dokID, field));
    EXPECT_EQ(dokID, id);
    EXPECT_EQ(field, textSymbol);

    // A document the active viewer does not show: the viewer of all documents, first
    // of the others, takes the editor and becomes the active one.
    const QString firstID = first->GetDaneDokumentu()->GetID();
    panel.ErrorBoxGotoLink(firstID + u'#' + textSymbol);
    // The index -1 stands for the viewer of all documents, which is reached through PagesViewer()
    // and not through GetPagesViewers. The document opened first is at index 0 there.
    EXPECT_EQ(form->ActivePagesViewer(), -1);
    auto* mainViewer = qobject_cast<editor::TFMPagesViewer*>(form->PagesViewer().Widget());
    ASSERT_TRUE(mainViewer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainViewer->Dokument(0)->IsEditing(); }, 2000));
    EXPECT_EQ(mainViewer->Dokument(0)->DaneDokumentu()->GetID(), firstID);

    // No document of that identifier: the active viewer's editor only stops.
    panel.ErrorBoxGotoLink(QStringLiteral("NIEMA#") + textSymbol);
    EXPECT_FALSE(mainViewer->Dokument(0)->IsEditing());
    EXPECT_EQ(form->ActivePagesViewer(), -1);
}

// Undo belongs to the window (here, because the link opens the field editor): with an
// editor open, Ctrl+Z's command undoes inside the field and leaves the window's history.
TEST_F(ErrorPanel, UndoWithAFieldEditorOpenUndoesInTheField)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const int active = form->ActivePagesViewer();
    // A negative index means that the viewer of all documents is active, and GetPagesViewers must
    // not be asked for it.
    app::IWindowPagesViewer* shown = active >= 0 ? form->GetPagesViewers(active) : &form->PagesViewer();
    auto* viewer = qobject_cast<editor::TFMPagesViewer*>(shown->Widget());
    ASSERT_TRUE(viewer);
    QString textSymbol;
    editor::TFMRysownik* page = viewer->Dokument(0)->Rysownik(0);
    for (int i = 0; textSymbol.isEmpty() && i < page->FieldRectangleCount(); ++i) {
        const auto rectField = page->GetFieldRectangle(i)->DataField();
        const auto value = rectField ? rectField->GetFieldValue() : nullptr;
        if (value && value->ValueType() == interfaces::vt_Text && !rectField->ParentField())
            textSymbol = rectField->Symbol();
    }
    ASSERT_FALSE(textSymbol.isEmpty());
    // Two steps are stored with the note changed between them, so the window's history has
    // something to undo. Without that, an unmoved position after the first undo would prove
    // nothing.
    form->StoreToUndo(true);
    SetNoteForUndo(document, QStringLiteral("krok"));
    form->StoreToUndo(true);
    const int position = form->UndoManager().Position();

    Panel().ErrorBoxGotoLink(document->GetDaneDokumentu()->GetID() + u'#' + textSymbol);
    ASSERT_TRUE(shown->IsEditingField());
    auto* text = qobject_cast<editor::TMainTextEditor*>(page->FieldEditor());
    ASSERT_TRUE(text);
    QTest::keyClicks(text->Edit(), QStringLiteral("Ab"));
    ASSERT_TRUE(text->Edit()->Text().contains(QStringLiteral("Ab")));
    ASSERT_TRUE(shown->FieldEditorCanUndo());
    // The same command is called twice in this test. Here the open editor has something to undo,
    // so the typed letters go while the history position and the note stay.
    form->mUndoClick();
    EXPECT_FALSE(text->Edit()->Text().contains(QStringLiteral("Ab"))) << "undone in the field";
    EXPECT_EQ(form->UndoManager().Position(), position) << "the window's history stays";
    EXPECT_EQ(document->GetDaneDokumentu()->GetNotes(), QStringLiteral("krok"));

    // The editor has to be closed before the second call, or the command would again be meant for
    // the field. Now it moves the window's history back by exactly one step.
    ASSERT_TRUE(shown->StopEditor());
    form->mUndoClick();
    EXPECT_EQ(form->UndoManager().Position(), position - 1) << "without an editor the window's step";
}

TEST_F(ErrorPanel, DetectAllSetsTheViewersDetailedErrorsAndOpensTheWindow)
{
    ASSERT_TRUE(Open());
    app::TErrorPanel& panel = Panel();
    const int active = form->ActivePagesViewer();
    auto* viewer = qobject_cast<editor::TFMPagesViewer*>(
        (active >= 0 ? form->GetPagesViewers(active) : &form->PagesViewer())->Widget());
    ASSERT_TRUE(viewer);
    panel.cAllErrors->setChecked(true);
    EXPECT_TRUE(viewer->DetailedErrors());
    EXPECT_TRUE(panel.bOpenErrorBox->isChecked());
    // The window is not shown in this test, so isVisible would be false for its children in any
    // case. isHidden tells whether the widget itself was hidden.
    EXPECT_FALSE(testsupport::Named<QWidget>(form, "ErrorScrollBox")->isHidden());
    panel.cAllErrors->setChecked(false);
    EXPECT_FALSE(viewer->DetailedErrors());

    // Closing with an empty list releases the button and the check box.
    form->OpenErrorBox(true);
    panel.cAllErrors->setChecked(true);
    // The error window is open and the box ticked just before this call, so the checks below see a
    // real change of state.
    form->DeleteMojeDokumenty({}, false);
    EXPECT_FALSE(panel.bOpenErrorBox->isChecked());
    EXPECT_FALSE(panel.cAllErrors->isChecked());
    EXPECT_TRUE(testsupport::Named<QWidget>(form, "ErrorScrollBox")->isHidden());
}

// The arguments are the text, whether it is an ok message, and the display time. The cases build
// on each other: the error shown in the middle has to be dismissed with OK before the next short
// message can appear.
TEST_F(ErrorPanel, QuickInformationFadesWaitsForOKOrHides)
{
    app::TErrorPanel& panel = Panel();
    form->ShowFastInfo(QStringLiteral("Zapisane"), true, 5000);
    EXPECT_TRUE(panel.FastInfoVisible());
    EXPECT_FALSE(panel.FastInfoWaitsForOK());
    // The message above was given 5000 ms, so its disappearance right after this call comes from
    // the empty text and not from its timer.
    form->ShowFastInfo(QString(), true, 0);
    EXPECT_FALSE(panel.FastInfoVisible()) << "an empty text hides";

    form->ShowFastInfo(QStringLiteral("Błąd zapisu"), false, -1);
    EXPECT_TRUE(panel.FastInfoWaitsForOK());
    form->ShowFastInfo(QStringLiteral("Zapisane"), true, 0);
    EXPECT_EQ(panel.FastInfoText(), QStringLiteral("Błąd zapisu")) << "an ok message does not replace it";
    form->HideFastInfoPanel(true, false);
    // Gives a delayed hide or a fade time to take effect; checking at once could pass although the
    // panel was about to go.
    QTest::qWait(150);
    EXPECT_TRUE(panel.FastInfoWaitsForOK()) << "only OK ends it";
    QTest::mouseClick(panel.FastInfoButtonOK, Qt::LeftButton);
    // The panel fades after the click, so its disappearance is polled for and not expected at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.FastInfoVisible(); }, 3000)) << "faded out";
    EXPECT_TRUE(panel.MilkRectangle->isHidden());

    // A short message hides by its own timer.
    form->ShowFastInfo(QStringLiteral("Krótko"), true, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.FastInfoVisible(); }, 3000));

    // The flag must hold back even an error that would wait for OK, the kind of message that the
    // earlier cases could not replace or hide. TearDown clears it again.
    app::FastInfoSuppressed() = true;
    form->ShowFastInfo(QStringLiteral("Nie widać"), false, -1);
    EXPECT_FALSE(panel.FastInfoVisible());
}

// --- Damaged files at start ------------------------------------------------------------------

// Which of the program's files is damaged when the window starts.
enum class TDamaged { Settings, Profile };

struct DamagedFileRow
{
    const char* name;
    TDamaged damaged;
    const char* noticeStart; // how the error list's item begins
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Without it a failure would print the row as raw bytes.
void PrintTo(const DamagedFileRow& Row, std::ostream* Out)
{
    *Out << Row.name;
}

// The window started over a damaged file: the user reads in the error list which file it
// was and where it was kept, and the file is kept as it was.
class DamagedFiles : public FormsWindowTest, public ::testing::WithParamInterface<DamagedFileRow>
{
protected:
    // Creates the folder as well, because the file is written before the window starts. The
    // function returns void because the ASSERT macros leave it with a plain return.
    static void WriteGarbage(const QString& FileName)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(FileName).absolutePath()));
        QFile file(FileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kGarbage);
    }
    // A file that cannot be opened gives a marker text instead of an empty array, so a failed
    // comparison shows that the file was missing and not merely empty.
    static QByteArray Bytes(const QString& FileName)
    {
        QFile file(FileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    app::TErrorPanel& Panel() { return form->ErrorPanel(); }
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first of them, after 8 of the 25 bytes.
    static inline const QByteArray kGarbage = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR nie dane", 25);
    // InstallService receives only a raw pointer, so the fixture owns the settings and keeps them
    // alive until after TearDown. It stays null in the profile case.
    std::unique_ptr<store::TParametryAplikacji> fromFile;
    // Created in the test body and not in a SetUp, since the file has to be damaged before the
    // window starts.
    ErrorPanelWindow* form = nullptr;
};

TEST_P(DamagedFiles, TheErrorListNamesTheFileAndWhereItWasKept)
{
    const DamagedFileRow& row = GetParam();
    QString damaged;
    switch (row.damaged) {
    case TDamaged::Settings: {
        // The program's settings are read from their file at start.
        store::TSettingsLocation location;
        location.ProgramFile = root.filePath(QStringLiteral("formularze"));
        location.ConfigFolder = root.filePath(QStringLiteral("ustawienia"));
        damaged = location.ConfigFolder + QStringLiteral("/FENDOZUV32Params.ini");
        // The garbage must be in place before the settings object is constructed on the next line,
        // as that is when the file is read.
        WriteGarbage(damaged);
        fromFile = std::make_unique<store::TParametryAplikacji>(true, location);
        // The damaged file cannot supply these values, so they are set by hand before the object
        // is installed and the window is created.
        fromFile->SetApplicationSymbol(QStringLiteral("VBS"));
        fromFile->SetDBManagerModuleName(QStringLiteral("FendoDB.so"));
        fromFile->SetKatalogModulowFormularzy(forms);
        platform::InstallService<store::TParametryAplikacji>(fromFile.get());
        break;
    }
    case TDamaged::Profile:
        // The profile's folder comes from the fixture's database fake, so only the file is
        // prepared here and the settings installed by the fixture stay in use.
        damaged = core::AddPathDelimiter(apptest::TDatabaseFake::Manager->GetUserProfilePath())
            + QStringLiteral("UserProfile.dta");
        WriteGarbage(damaged);
        break;
    }

    form = new ErrorPanelWindow;
    form->resize(900, 700);
    form->show();
    form->FormInitialize(false, false, false);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    QStringList kept;
    // The copy keeps the full name and adds a changing part and .bad, so the settings file is
    // matched by FENDOZUV32Params.ini.*.bad. A timeout is not checked here: the list then stays
    // empty and the size assertion below reports it.
    testsupport::WaitUntil([&] {
        kept = QDir(QFileInfo(damaged).absolutePath())
                   .entryList({QFileInfo(damaged).fileName() + QStringLiteral(".*.bad")}, QDir::Files);
        return !kept.isEmpty();
    });
    ASSERT_EQ(kept.size(), 1) << "the damaged file is kept aside";
    const QString keptFile = QFileInfo(damaged).absolutePath() + u'/' + kept[0];
    EXPECT_EQ(Bytes(keptFile), kGarbage) << "kept as it was";

    editor::TFMErrorBox* box = Panel().ErrorBox;
    QString notice;
    // The box is searched again on each pass, because the notice may be added only after the
    // window has started. The expected beginning is decoded as UTF-8, as it contains Polish
    // letters.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        for (int i = 0; i < box->ErrorCount(); ++i)
            if (box->GetErrRec(i).Text.startsWith(QString::fromUtf8(row.noticeStart)))
                notice = box->GetErrRec(i).Text;
        return !notice.isEmpty();
    })) << "the window's error list tells the user";
    // Both paths are looked for with their quotation marks. The damaged file's path is also the
    // beginning of the kept file's path, so without the closing mark this check could be met by
    // the kept file alone.
    EXPECT_TRUE(notice.contains(u'"' + damaged + u'"')) << notice.toStdString();
    EXPECT_TRUE(notice.contains(u'"' + keptFile + u'"')) << notice.toStdString();
    // The comma is part of the check: without it a count of 10 or 12 would match as well. The
    // damaged file must be the only error reported.
    EXPECT_TRUE(Panel().bOpenErrorBox->text().startsWith(QStringLiteral("Błędy: 1,")))
        << Panel().bOpenErrorBox->text().toStdString();
}

// The row's name becomes the end of the test's name, for example
// AtStart/DamagedFiles.TheErrorListNamesTheFileAndWhereItWasKept/settings. Names must therefore be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AtStart, DamagedFiles,
    ::testing::Values(DamagedFileRow{"settings", TDamaged::Settings, "Plik ustawień \""},
                      DamagedFileRow{"profile", TDamaged::Profile, "Profil użytkownika \""}),
    [](const ::testing::TestParamInfo<DamagedFileRow>& Info) { return std::string(Info.param.name); });

} // namespace
