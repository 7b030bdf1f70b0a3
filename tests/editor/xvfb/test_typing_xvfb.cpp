// The main road through the keyboard: PDR-1 with the example return in the pages
// viewer; an amount, a name and a date typed into their fields with QTest keys and
// accepted with Enter; the engine recalculates the sums, the base and the tax by the
// sample module's rules, and the page shows them. (The model's start-up is the global
// environment of this binary's page tests.)

#ifdef FZ_FORM_MODULE_DIR

#include "calc/document/tecla3document.h"
#include "core/files/fileutils.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/numbereditors.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/panels.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "editor/controls/dictionarybox.h"
#include "editor/controls/resourceform.h"
#include "editor/startup.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/stringlist.h"
#include "samples/showform/exampledocument.h"
#include "tests/support/recording_ui.h"
#include "tests/support/screenshots.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QKeyEvent>
#include <QMenu>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace editor;
using platform::IntfPtr;

namespace {

class TypingPdr1 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copies.isValid());
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {QStringLiteral(FZ_FORM_MODULE_DIR)});
        core::SetTempFolder(copies.path());
        modules::StartUpModules();
        StartUpEditor();
        adapter = core::New<modules::TTecla3DLL>();
        adapter->SetLibFileName(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"));
        adapter->SetMode(interfaces::f3m_VKD5);
        adapter->SetActive(true);
        IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
            core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
        model::TVKD5XMLLoader loader(parser);
        platform::TStringList lines;
        lines.SetText(adapter->GetXML());
        loader.LoadFromXML(lines, core::GlobalXMLStructure());
        definition = loader.DefinicjaFormularza();
        ASSERT_TRUE(definition);
        QString error;
        engine = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
        ASSERT_TRUE(engine) << error.toStdString();
        data = core::New<model::TVKD5DaneDokumentu>(static_cast<interfaces::IFormularzeZUV_Doc*>(engine.Get()),
                                                    definition.Get(), QString());
    }
    void TearDown() override
    {
        data = nullptr;
        engine = nullptr;
        definition = nullptr;
        adapter = nullptr;
        ShutDownEditor();
        modules::ShutDownModules();
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }

    // The field's value in zloty (grosze exact).
    int64_t Grosze(const QString& Symbol)
    {
        IntfPtr<interfaces::IFormularzeZUV_DataField> field = engine->DataFieldBySymbol(Symbol, false, 0);
        EXPECT_TRUE(field) << Symbol.toStdString();
        QString text = field ? field->GetValueAsText() : QString();
        text.remove(QChar(0x00A0)).remove(u' ').replace(QChar(0x00B7), u'.').replace(u',', u'.');
        return int64_t(std::llround(text.toDouble() * 100));
    }
    TFieldRectangle* RectOf(TFMDokument* Document, const QString& Symbol, TFMRysownik** Page = nullptr)
    {
        for (int p = 0; p < Document->RysownikCount(); ++p)
            for (int i = 0; i < Document->Rysownik(p)->FieldRectangleCount(); ++i)
                if (TFieldRectangle* r = Document->Rysownik(p)->GetFieldRectangle(i);
                    r->DataField() && r->DataField()->Symbol() == Symbol) {
                    if (Page)
                        *Page = Document->Rysownik(p);
                    return r;
                }
        return nullptr;
    }
    // A click on the field in the viewer opens its editor; the keys go to its memo.
    TMainTextEditor* ClickInto(TFMPagesViewer& Viewer, TFMDokument* Document, const QString& Symbol)
    {
        TFMRysownik* page = nullptr;
        TFieldRectangle* rect = RectOf(Document, Symbol, &page);
        EXPECT_TRUE(rect) << Symbol.toStdString();
        if (!rect)
            return nullptr;
        Viewer.ensureVisible(QRectF(page->mapToScene(rect->DrawerRect).boundingRect()));
        QApplication::processEvents();
        QTest::mouseClick(Viewer.viewport(), Qt::LeftButton, Qt::NoModifier,
                          Viewer.mapFromScene(page->mapToScene(rect->DrawerRect.center())));
        QApplication::processEvents();
        auto* editor = page->FieldEditor() ? dynamic_cast<TMainTextEditor*>(page->FieldEditor()) : nullptr;
        EXPECT_TRUE(editor) << Symbol.toStdString();
        if (editor) {
            EXPECT_EQ(editor->FieldRectangle(), rect);
        }
        return editor;
    }
    void TypeAndEnter(TMainTextEditor* Editor, const QString& Text)
    {
        QTest::keyClick(Editor->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor->Edit(), Text);
        QTest::qWait(20);
        QTest::keyClick(Editor->Edit(), Qt::Key_Return);
        QApplication::processEvents();
    }

    QTemporaryDir copies;
    IntfPtr<modules::TTecla3DLL> adapter;
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    IntfPtr<calc::document::TTecla3Fields> engine;
    IntfPtr<model::IVKD5DaneDokumentu> data;
};

// The sample form's scale in grosze: 12 % less 3 600 zł up to 120 000 zł, then 10 800 zł
// and 32 % of the excess.
int64_t TypingScaleTax(int64_t Base)
{
    if (Base <= 12'000'000)
        return std::max<int64_t>((Base * 120 + 500) / 1000 - 360'000, 0);
    return 1'080'000 + ((Base - 12'000'000) * 320 + 500) / 1000;
}

} // namespace

TEST_F(TypingPdr1, AnAmountANameAndADateTypedAreSavedRecalculatedAndShown)
{
    TFMPagesViewer viewer;
    viewer.resize(820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.Realign();
    QApplication::processEvents();

    // The first row's revenue (23): 160 000 typed as digits.
    TMainTextEditor* editor = ClickInto(viewer, document, QStringLiteral("23"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(dynamic_cast<TMainCurrencyEditor*>(editor));
    TypeAndEnter(editor, QStringLiteral("160000"));
    EXPECT_EQ(Grosze(QStringLiteral("23")), 16'000'000);
    // The row's income, the column sums, the base and the tax follow the module's rules.
    EXPECT_EQ(Grosze(QStringLiteral("25")), Grosze(QStringLiteral("23")) - Grosze(QStringLiteral("24")));
    EXPECT_EQ(Grosze(QStringLiteral("53")), Grosze(QStringLiteral("23")) + Grosze(QStringLiteral("28")));
    EXPECT_EQ(Grosze(QStringLiteral("55")), Grosze(QStringLiteral("25")) + Grosze(QStringLiteral("30")));
    const int64_t base = Grosze(QStringLiteral("62"));
    const int64_t wholeBase = (Grosze(QStringLiteral("55")) - Grosze(QStringLiteral("61")) + 50) / 100 * 100;
    EXPECT_EQ(base, wholeBase);
    EXPECT_EQ(Grosze(QStringLiteral("63")), TypingScaleTax(base));

    // The page shows the new total once it is painted.
    TFMRysownik* sumPage = nullptr;
    TFieldRectangle* sum = RectOf(document, QStringLiteral("53"), &sumPage);
    ASSERT_TRUE(sum);
    viewer.ensureVisible(QRectF(sumPage->mapToScene(sum->DrawerRect).boundingRect()));
    QApplication::processEvents();
    viewer.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(sum->Text(), u"172 800,00");
    EXPECT_FALSE(testsupport::SaveScreenshot(viewer, QStringLiteral("editor_typed_amount")).isEmpty());

    // A name and a date.
    editor = ClickInto(viewer, document, QStringLiteral("6"));
    ASSERT_TRUE(editor);
    TypeAndEnter(editor, QStringLiteral("Kowalczyk"));
    IntfPtr<interfaces::IFormularzeZUV_DataField> name = engine->DataFieldBySymbol(QStringLiteral("6"), false, 0);
    EXPECT_EQ(name->GetValueAsText().toUpper(), u"KOWALCZYK");
    // The amount's field, left, shows the stored value grouped.
    EXPECT_EQ(RectOf(document, QStringLiteral("23"))->Text(), u"160 000,00");

    editor = ClickInto(viewer, document, QStringLiteral("8"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(dynamic_cast<TMainDateEditor*>(editor));
    // 1 February 1990 in the editor's own format (its letters in either case).
    QString typed = editor->DateFormat;
    typed.replace(QStringLiteral("yyyy"), QStringLiteral("1990"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("dd"), QStringLiteral("01"), Qt::CaseInsensitive);
    TypeAndEnter(editor, typed);
    IntfPtr<interfaces::IFormularzeZUV_DataField> born = engine->DataFieldBySymbol(QStringLiteral("8"), false, 0);
    EXPECT_EQ(born->GetInputText(), u"1990~02~01") << editor->DateFormat.toStdString();
}

// The dictionary drop-down under a text field in the viewer: typing the start of a
// remembered phrase completes it with the tail selected, the list shown under the field.
TEST_F(TypingPdr1, TheDictionaryCompletesATypedWordUnderTheField)
{
    TFMPagesViewer viewer;
    viewer.resize(820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    QStringList keys;
    for (int p = 0; p < document->RysownikCount(); ++p)
        document->Rysownik(p)->OnGetDictionaryStrings = [&](TFMRysownik*, const QString&, bool& Exists,
                                                            bool& WordsSeparate, QString& Result, const QString& Key,
                                                            const QString&) {
            keys << Key;
            Exists = true;
            WordsSeparate = false;
            Result = QStringLiteral("Wiśniewska\r\nWiśniowski\r\nNowak\r\n");
        };
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.Realign();
    QApplication::processEvents();

    TMainTextEditor* editor = ClickInto(viewer, document, QStringLiteral("6"));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->Dictionary());
    EXPECT_EQ(keys.value(0).section(u'#', 1), u"6") << keys.value(0).toStdString();
    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor->Edit(), Qt::Key_Delete);
    QTest::qWait(200); // the box's change step sees the emptied field
    // Polish letters have no key of QTest's: the events carry the text.
    for (const QChar c : QStringLiteral("Wiśn")) {
        QKeyEvent press(QEvent::KeyPress,
                        c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - u'A') : 0,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor->Edit(), &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor->Edit(), &release);
    }
    QTest::qWait(300);
    // Completed to the first phrase, the tail selected.
    EXPECT_EQ(editor->Edit()->Text(), u"Wiśniewska");
    EXPECT_EQ(editor->Edit()->SelText(), u"iewska");
    EXPECT_TRUE(editor->Dictionary()->IsOpen());
    TListDictBox* list = editor->Dictionary()->ListBox();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2) << "the two phrases beginning with the word";
    EXPECT_TRUE(list->isVisible());
    // Under the field (or above it when there is no room below).
    const QRectF field = editor->EditAbsoluteRect();
    const QPoint at = list->mapTo(list->window(), QPoint(0, 0));
    EXPECT_TRUE(at.y() >= field.bottom() - 1 || at.y() + list->height() <= field.top() + 1);
    EXPECT_NEAR(at.x(), field.left(), 2);
    EXPECT_FALSE(testsupport::SaveScreenshot(viewer, QStringLiteral("editor_dictionary_box")).isEmpty());
    // Drawn at the page's scale: every row holds its text's whole height, the list all
    // its rows, and the text is as large as the field's own.
    auto wholeRows = [&] {
        int rows = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            EXPECT_GE(row.height(), QFontMetrics(list->item(i)->font()).height() - 1) << i;
            EXPECT_LT(row.bottom(), list->viewport()->height()) << i;
            rows += row.height();
        }
        return rows;
    };
    wholeRows();
    const int rowPixels = list->item(0)->font().pixelSize();
    EXPECT_NEAR(rowPixels, 0.9 * field.height() * 0.75, 0.35 * field.height()) << field.height();

    // A zoom moves the field: the open list follows it.
    QWheelEvent zoom(QPointF(50, 50), viewer.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.viewport(), &zoom);
    QApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    const QRectF zoomed = editor->EditAbsoluteRect();
    ASSERT_GT((zoomed.topLeft() - field.topLeft()).manhattanLength(), 5) << "the field moved";
    const QPoint moved = list->mapTo(list->window(), QPoint(0, 0));
    EXPECT_NEAR(moved.x(), zoomed.left(), 2);
    EXPECT_TRUE(moved.y() >= zoomed.bottom() - 1 || moved.y() + list->height() <= zoomed.top() + 1);
    wholeRows();
    EXPECT_NEAR(double(list->item(0)->font().pixelSize()) / rowPixels, zoomed.height() / field.height(), 0.1)
        << "the rows' text follows the zoom";
}

// The page is its fields' controller and the viewer the outermost one; through the
// interface the viewer finds the fields of every page and reaches the open editor:
// saving an unchanged editor stores nothing, a changed one stores the typed text and
// stays open, loading puts the stored value back over what was typed.
TEST_F(TypingPdr1, TheControllersAnswerThroughTheirInterface)
{
    TFMPagesViewer viewer;
    viewer.resize(820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.Realign();
    QApplication::processEvents();

    TFMRysownik* page = nullptr;
    TFieldRectangle* rect = RectOf(document, QStringLiteral("6"), &page);
    TFMRysownik* lastPage = nullptr;
    TFieldRectangle* lastRect = RectOf(document, QStringLiteral("90"), &lastPage);
    ASSERT_TRUE(rect && page && lastRect && lastPage);
    ASSERT_NE(page, lastPage);
    IFMEditorController& top = viewer;
    IFMEditorController* controller = rect->EditorControler();
    EXPECT_EQ(controller, static_cast<IFMEditorController*>(page));
    EXPECT_EQ(controller->GetControllerObject(), page);
    EXPECT_EQ(controller->GetParentEditorControler(), &top);
    EXPECT_EQ(controller->GetTopEditorControler(), &top);
    EXPECT_EQ(top.GetParentEditorControler(), nullptr);
    EXPECT_EQ(top.GetTopEditorControler(), &top);
    EXPECT_EQ(top.GetControllerObject(), &viewer);
    EXPECT_TRUE(controller->DataFieldExists(rect->DataField()));
    EXPECT_FALSE(controller->DataFieldExists(lastRect->DataField())) << "a field of another page";
    EXPECT_TRUE(top.DataFieldExists(lastRect->DataField()));
    EXPECT_FALSE(top.IsEditing());
    EXPECT_EQ(top.GetFieldEditor(), nullptr);

    TMainTextEditor* editor = ClickInto(viewer, document, QStringLiteral("6"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(top.IsEditing());
    EXPECT_TRUE(controller->IsEditing());
    EXPECT_FALSE(lastPage->IsEditing());
    EXPECT_EQ(top.GetFieldEditor(), editor);
    EXPECT_EQ(controller->GetFieldEditor(), editor);

    IntfPtr<interfaces::IFormularzeZUV_DataField> name = engine->DataFieldBySymbol(QStringLiteral("6"), false, 0);
    ASSERT_TRUE(name);
    const QString before = name->GetValueAsText();
    ASSERT_FALSE(editor->Modified());
    top.SaveEditor();
    EXPECT_EQ(name->GetValueAsText(), before) << "an unchanged editor stores nothing";

    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->Edit(), QStringLiteral("Nowak"));
    QTest::qWait(20);
    QApplication::processEvents();
    ASSERT_TRUE(editor->Modified());
    top.SaveEditor();
    EXPECT_EQ(name->GetValueAsText().toUpper(), u"NOWAK");
    EXPECT_EQ(top.GetFieldEditor(), editor) << "the editor stays open";

    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->Edit(), QStringLiteral("Kowal"));
    QTest::qWait(20);
    QApplication::processEvents();
    top.LoadEditor();
    EXPECT_EQ(editor->Edit()->Text().toUpper(), u"NOWAK") << "the stored value is back";
    EXPECT_EQ(name->GetValueAsText().toUpper(), u"NOWAK");

    EXPECT_TRUE(top.StopEditor(false));
    EXPECT_FALSE(top.IsEditing());
    EXPECT_EQ(top.GetFieldEditor(), nullptr);
}

namespace {

// The viewer of the example return, shown, its first document editable.
struct TypingViewer
{
    TFMPagesViewer viewer;
    TFMDokument* document = nullptr;
};

void ShowTypingViewer(TypingViewer& Shown, model::IVKD5DaneDokumentu* Data,
                      interfaces::IVKD5DefinicjaFormularza* Definition)
{
    Shown.viewer.resize(820, 1000);
    Shown.document = Shown.viewer.DodajNowyDokument();
    Shown.document->SetEditing(true);
    Shown.document->SetDefFormularza(Definition);
    Shown.document->SetDaneDokumentu(Data);
    Shown.viewer.show();
    Shown.viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Shown.viewer));
    Shown.viewer.Realign();
    QApplication::processEvents();
}

// A right press and release on the field, as the mouse gives them.
void RightClickOn(TFMPagesViewer& Viewer, TFMRysownik* Page, TFieldRectangle* Rect)
{
    const QPoint over = Viewer.mapFromScene(Page->mapToScene(Rect->DrawerRect.center()));
    QTest::mouseClick(Viewer.viewport(), Qt::RightButton, Qt::NoModifier, over);
}

} // namespace

// What was typed into an amount and not yet accepted stays when the field gets the focus
// back: after its context menu was closed with Esc, and after another window had the
// focus. Undo still steps back to the stored value, and the typed value is what Enter
// stores.
TEST_F(TypingPdr1, TypedAmountSurvivesTheFocusGoingAndComingBack)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());
    TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, QStringLiteral("23"));
    ASSERT_TRUE(editor);
    TMainMemo* memo = editor->Edit();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return memo->hasFocus(); }));
    const QString stored = memo->Text();
    ASSERT_FALSE(stored.isEmpty()) << "the example return has an amount here";

    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("777"));
    ASSERT_EQ(memo->Text(), u"777");

    // The field's menu, closed with Esc.
    TFMRysownik* page = nullptr;
    TFieldRectangle* rect = RectOf(shown.document, QStringLiteral("23"), &page);
    ASSERT_TRUE(rect && page);
    RightClickOn(shown.viewer, page, rect);
    ASSERT_TRUE(testsupport::WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !QApplication::activePopupWidget() && memo->hasFocus(); }));
    ASSERT_EQ(page->FieldEditor(), editor) << "the same editor is still open";
    EXPECT_EQ(memo->Text(), u"777");
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), stored) << "undo steps back to the stored value";
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->Text(), u"777") << "and redo forward again";

    // Another window takes the focus, then this one gets it back.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("999"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !memo->hasFocus(); }));
    shown.viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.viewer));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return memo->hasFocus(); }));
    ASSERT_EQ(page->FieldEditor(), editor);
    EXPECT_EQ(memo->Text(), u"999");

    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(Grosze(QStringLiteral("23")), 99'900);
}

// Esc closes the field and keeps what was typed: a text and an amount are stored as they
// stand, and the page shows them.
TEST_F(TypingPdr1, EscClosesTheFieldKeepingTheTypedText)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());

    TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, QStringLiteral("6"));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->Edit(), QStringLiteral("Nowakowska"));
    QTest::keyClick(editor->Edit(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !shown.viewer.IsEditing(); }));
    IntfPtr<interfaces::IFormularzeZUV_DataField> name = engine->DataFieldBySymbol(QStringLiteral("6"), false, 0);
    EXPECT_EQ(name->GetValueAsText().toUpper(), u"NOWAKOWSKA");
    EXPECT_EQ(RectOf(shown.document, QStringLiteral("6"))->Text().toUpper(), u"NOWAKOWSKA");

    editor = ClickInto(shown.viewer, shown.document, QStringLiteral("23"));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->Edit(), QStringLiteral("555"));
    QTest::keyClick(editor->Edit(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !shown.viewer.IsEditing(); }));
    EXPECT_EQ(Grosze(QStringLiteral("23")), 55'500);
}


// Values the calculation finds wrong are errors of their fields and are not remembered
// as phrases: a PESEL and a NIP with wrong check digits and a date that does not exist,
// each left with Tab. The date's field is coloured as an error and counts one; a right
// name typed after them is remembered.
TEST_F(TypingPdr1, WrongValuesAreReportedAndNeverRememberedAsPhrases)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());
    QStringList remembered;
    for (int p = 0; p < shown.document->RysownikCount(); ++p) {
        TFMRysownik* page = shown.document->Rysownik(p);
        page->OnGetDictionaryStrings = [](TFMRysownik*, const QString&, bool& Exists, bool& WordsSeparate,
                                          QString& Result, const QString&, const QString&) {
            Exists = true;
            WordsSeparate = false;
            Result.clear();
        };
        page->OnSaveNewDictionaryStrings = [&remembered](TFMRysownik*, const QString&, const QString& Strings) {
            remembered << Strings;
        };
    }
    auto typeAndTab = [&](const QString& Symbol, const QString& Text) {
        TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, Symbol);
        ASSERT_TRUE(editor);
        QPointer<QObject> open(editor);
        QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor->Edit(), Text);
        QTest::keyClick(editor->Edit(), Qt::Key_Tab);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !open; })) << Symbol.toStdString();
    };
    typeAndTab(QStringLiteral("1"), QStringLiteral("85031512345"));
    typeAndTab(QStringLiteral("2"), QStringLiteral("5261040827"));
    TMainTextEditor* dateEditor = ClickInto(shown.viewer, shown.document, QStringLiteral("8"));
    ASSERT_TRUE(dateEditor);
    QString impossible = dateEditor->DateFormat;
    impossible.replace(QStringLiteral("yyyy"), QStringLiteral("1985"), Qt::CaseInsensitive);
    impossible.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
    impossible.replace(QStringLiteral("dd"), QStringLiteral("31"), Qt::CaseInsensitive);
    typeAndTab(QStringLiteral("8"), impossible);
    typeAndTab(QStringLiteral("6"), QStringLiteral("Kowalczyk"));

    for (const char16_t* symbol : {u"1", u"2", u"8"}) {
        IntfPtr<interfaces::IFormularzeZUV_DataField> field =
            engine->DataFieldBySymbol(QString::fromUtf16(symbol), false, 0);
        ASSERT_TRUE(field);
        EXPECT_GE(field->ErrorRange(), interfaces::er_Low) << QString::fromUtf16(symbol).toStdString();
    }
    IntfPtr<interfaces::IFormularzeZUV_DataField> born = engine->DataFieldBySymbol(QStringLiteral("8"), false, 0);
    EXPECT_EQ(born->ErrorCount(), 1);
    TFieldRectangle* bornRect = RectOf(shown.document, QStringLiteral("8"));
    ASSERT_TRUE(bornRect && bornRect->FillRect());
    TFieldFillState idle;
    idle.HighestRange = born->ErrorRange();
    EXPECT_EQ(bornRect->FillRect()->Fill().Color, FieldFillFor(idle).Color) << "the error's colour";

    EXPECT_FALSE(remembered.contains(u"85031512345"_qs)) << remembered.join(u'|').toStdString();
    EXPECT_FALSE(remembered.contains(u"5261040827"_qs));
    EXPECT_FALSE(remembered.contains(impossible));
    EXPECT_TRUE(remembered.contains(u"Kowalczyk"_qs)) << remembered.join(u'|').toStdString();
}

// In a read-only document a switch opens its editor but neither a click, nor Space, nor
// Enter turns it over.
TEST_F(TypingPdr1, AReadOnlyDocumentsSwitchDoesNotTurnOver)
{
    TypingViewer shown;
    shown.viewer.SetEditingReadOnly(true);
    ShowTypingViewer(shown, data.Get(), definition.Get());
    shown.document->SetEditingReadOnly(true);
    TFMRysownik* page = nullptr;
    TFieldRectangle* box = nullptr;
    for (int p = 0; p < shown.document->RysownikCount() && !box; ++p)
        for (int i = 0; i < shown.document->Rysownik(p)->FieldRectangleCount() && !box; ++i) {
            TFieldRectangle* r = shown.document->Rysownik(p)->GetFieldRectangle(i);
            const auto value = r->DataField() ? r->DataField()->GetFieldValue() : nullptr;
            if (value && value->ValueType() == interfaces::vt_Bool && !r->NoEdit) {
                box = r;
                page = shown.document->Rysownik(p);
            }
        }
    ASSERT_TRUE(box && page);
    const QString before = box->DataField()->GetValueAsText();
    shown.viewer.ensureVisible(QRectF(page->mapToScene(box->DrawerRect).boundingRect()));
    QApplication::processEvents();
    QTest::mouseClick(shown.viewer.viewport(), Qt::LeftButton, Qt::NoModifier,
                      shown.viewer.mapFromScene(page->mapToScene(box->DrawerRect.center())));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->FieldEditor() != nullptr; }));
    auto* editor = dynamic_cast<TMainCheckBoxEditor*>(page->FieldEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(box->DataField()->GetValueAsText(), before) << "the click";
    QTest::keyClick(editor->Layout(), Qt::Key_Space);
    EXPECT_EQ(box->DataField()->GetValueAsText(), before) << "Space";
    QTest::keyClick(editor->Layout(), Qt::Key_Return);
    EXPECT_EQ(box->DataField()->GetValueAsText(), before) << "Enter";
}

// The field's calendar, adder and notes open where the field is: 3 pixels under it and
// at its left edge, moved up only as far as staying inside the window (the notes: the
// screen) needs. Each is opened from the field's menu; the screen around the field is
// saved.
TEST_F(TypingPdr1, TheFieldsWindowsOpenUnderTheField)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());
    testsupport::RecordingUI ui;
    // Each from its item of the field's menu.
    const struct
    {
        const char16_t* symbol;
        const char16_t* item;
        bool insideScreen;
        const char* shot;
    } rows[] = {
        {u"8", u"Calendar", false, "editor_placed_calendar"},
        {u"23", u"EditAdder", false, "editor_placed_adder"},
        {u"60", u"EditNote", true, "editor_placed_notes"},
    };
    for (const auto& row : rows) {
        const QString symbol = QString::fromUtf16(row.symbol);
        SCOPED_TRACE(symbol.toStdString());
        TFMRysownik* page = nullptr;
        TFieldRectangle* rect = RectOf(shown.document, symbol, &page);
        ASSERT_TRUE(rect && page);
        TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, symbol);
        ASSERT_TRUE(editor);
        // The field as the viewer shows it, on the screen.
        const QRect inViewport = shown.viewer.mapFromScene(page->mapToScene(rect->DrawerRect)).boundingRect();
        const QRect field(shown.viewer.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
        bool opened = false;
        ui.ModalAnswers << [&](QDialog* Dialog) {
            opened = true;
            Dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(Dialog));
            const QRect frame = Dialog->frameGeometry();
            const QRect area =
                row.insideScreen ? QGuiApplication::primaryScreen()->geometry() : shown.viewer.frameGeometry();
            EXPECT_NEAR(frame.left(), field.left(), 2);
            if (std::abs(frame.top() - (field.top() + field.height() + 3)) > 2) {
                EXPECT_NEAR(frame.bottom(), area.bottom(), 2) << "moved up only to stay inside";
            }
            EXPECT_TRUE(area.adjusted(-2, -2, 2, 2).contains(frame));
            const QRect around = QGuiApplication::primaryScreen()->geometry().intersected(
                field.united(frame).adjusted(-60, -60, 60, 60));
            const QPixmap shot =
                QGuiApplication::primaryScreen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
            EXPECT_TRUE(shot.save(QDir(testsupport::ScreenshotFolder()).filePath(QString::fromLatin1(row.shot) + QStringLiteral(".png"))));
            return int(QDialog::Rejected);
        };
        RightClickOn(shown.viewer, page, rect);
        ASSERT_TRUE(testsupport::WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (StyleNameOf(action) == QString::fromUtf16(row.item))
                item = action;
        ASSERT_TRUE(item && item->isEnabled() && item->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return opened; }));
        ui.ModalAnswers.clear();
        shown.viewer.StopEditor(true);
    }
}

// Resting the pointer on a field with an error shows the error's message in the
// callout beside the field, as the edited field and the error list show it.
TEST_F(TypingPdr1, HoveringAFieldWithAnErrorShowsItsMessage)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());
    TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, QStringLiteral("8"));
    ASSERT_TRUE(editor);
    QString impossible = editor->DateFormat;
    impossible.replace(QStringLiteral("yyyy"), QStringLiteral("1985"), Qt::CaseInsensitive);
    impossible.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
    impossible.replace(QStringLiteral("dd"), QStringLiteral("31"), Qt::CaseInsensitive);
    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->Edit(), impossible);
    QTest::keyClick(editor->Edit(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !shown.viewer.IsEditing(); }));

    TFMRysownik* page = nullptr;
    TFieldRectangle* rect = RectOf(shown.document, QStringLiteral("8"), &page);
    ASSERT_TRUE(rect && page);
    ASSERT_GE(rect->DataField()->ErrorRange(), interfaces::er_Low);
    const QPoint over = shown.viewer.mapFromScene(page->mapToScene(rect->DrawerRect.center()));
    QTest::mouseMove(shown.viewer.viewport(), over - QPoint(0, 40));
    QTest::mouseMove(shown.viewer.viewport(), over);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rect->InfoPanel() && rect->InfoPanel()->isVisible(); }));
    TInfoPanel* panel = rect->InfoPanel();
    EXPECT_TRUE(panel->ErrorsAsText().contains(u"nie można przetłumaczyć na datę"_qs))
        << panel->ErrorsAsText().toStdString();
    // On the screen, once faded in: the message's red row, not an empty frame.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return panel->OpacityAnimation()->state() == QAbstractAnimation::Stopped; }));
    auto redOnScreen = [&] {
        const QRect area(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 170 && c.blue() < 170;
            }
        return red;
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return redOnScreen() > 500; }, 2000)) << redOnScreen();
    const QRect around(panel->mapToGlobal(QPoint(-40, -60)), panel->size() + QSize(80, 100));
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                    .save(QDir(testsupport::ScreenshotFolder()).filePath(QStringLiteral("editor_hover_error.png"))));
}

// Starting the editor on the field it already edits (a click on it) brings a hidden
// editor back: it leaves hide mode and takes the keys, so what is typed goes into it.
TEST_F(TypingPdr1, ClickingTheEditedFieldBringsItsHiddenEditorBack)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());
    TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, QStringLiteral("6"));
    ASSERT_TRUE(editor);
    // Stepping aside as for a sub-field: hidden, the focus elsewhere.
    static_cast<IFMEditorController&>(shown.viewer).SetHideMode(true);
    ASSERT_TRUE(editor->HideMode());
    shown.viewer.setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !editor->Edit()->hasFocus(); }));

    TMainTextEditor* again = ClickInto(shown.viewer, shown.document, QStringLiteral("6"));
    ASSERT_EQ(again, editor) << "the same editor";
    EXPECT_FALSE(editor->HideMode());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return editor->Edit()->hasFocus(); }));
    QTest::keyClick(editor->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->Edit(), QStringLiteral("Zielinska"));
    QTest::keyClick(editor->Edit(), Qt::Key_Return);
    IntfPtr<interfaces::IFormularzeZUV_DataField> name = engine->DataFieldBySymbol(QStringLiteral("6"), false, 0);
    EXPECT_EQ(name->GetValueAsText().toUpper(), u"ZIELINSKA");
}

// Saving an untouched editor leaves the page showing what the editor shows: the typed
// amount and date in the field's own signs, never the engine's internal separators nor
// the engine's grouped form under the open editor.
TEST_F(TypingPdr1, SavingAnUntouchedEditorKeepsThePageAsTheEditorShowsIt)
{
    TypingViewer shown;
    ShowTypingViewer(shown, data.Get(), definition.Get());
    IFMEditorController& top = shown.viewer;

    TMainTextEditor* editor = ClickInto(shown.viewer, shown.document, QStringLiteral("23"));
    ASSERT_TRUE(editor);
    const QString typedAmount = QStringLiteral("1234") + editor->DecimalSeparator + QStringLiteral("5");
    TypeAndEnter(editor, typedAmount);
    ASSERT_EQ(Grosze(QStringLiteral("23")), 123'450);

    QString typedDate;
    {
        TMainTextEditor* date = ClickInto(shown.viewer, shown.document, QStringLiteral("8"));
        ASSERT_TRUE(date);
        typedDate = date->DateFormat;
        typedDate.replace(QStringLiteral("yyyy"), QStringLiteral("1990"), Qt::CaseInsensitive);
        typedDate.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
        typedDate.replace(QStringLiteral("dd"), QStringLiteral("01"), Qt::CaseInsensitive);
        TypeAndEnter(date, typedDate);
    }

    struct Case
    {
        const char* symbol;
        QString typed;
    };
    const Case cases[] = {{"23", typedAmount}, {"8", typedDate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        TMainTextEditor* again = ClickInto(shown.viewer, shown.document, QString::fromLatin1(c.symbol));
        ASSERT_TRUE(again);
        TFieldRectangle* rect = RectOf(shown.document, QString::fromLatin1(c.symbol));
        ASSERT_TRUE(rect);
        ASSERT_EQ(again->Edit()->Text(), c.typed) << "the editor shows what was typed";
        ASSERT_FALSE(again->Modified());
        top.SaveEditor();
        EXPECT_EQ(rect->Text(), again->Edit()->Text()) << "the page agrees with the open editor";
        EXPECT_FALSE(rect->Text().contains(QChar(0x00B7)) || rect->Text().contains(u'~')) << rect->Text().toStdString();
        EXPECT_EQ(again->Edit()->Text(), c.typed);
        // Typing on after the save goes on from what the editor shows.
        QTest::keyClick(again->Edit(), Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_EQ(Grosze(QStringLiteral("23")), 123'450);
    IntfPtr<interfaces::IFormularzeZUV_DataField> born = engine->DataFieldBySymbol(QStringLiteral("8"), false, 0);
    EXPECT_EQ(born->GetInputText(), u"1990~02~01");
}

#endif
