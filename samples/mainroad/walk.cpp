// fz-mainroad: walks the program's main road through its real windows and leaves a
// screenshot of every step in OUT. The program starts as the program body starts it,
// on the folders the environment names (scripts/run sets the demonstration folder).
// The return printed through the print window is written as PDR-1.pdf into OUT; the
// last line names the total the PDF must show.
//   fz-mainroad OUT
#include "app/dialogs/errorsexistsqueryform.h"
#include "app/dialogs/savequeryform.h"
#include "app/dialogs/wybordanychform.h"
#include "app/dialogs/wyborformularzyform.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "app/main/program.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "interfaces/enginedocument.h"
#include "model/newer/fieldformat.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// Lets the windows lay out and paint for a moment.
void Settle(int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Screenshot(QWidget& AWindow, const QDir& AOut, const QString& AName)
{
    Settle(300);
    const QString file = AOut.filePath(AName + QStringLiteral(".png"));
    const bool saved = AWindow.grab().save(file, "PNG");
    std::printf("  %s %s\n", saved ? "zrzut" : "NIE ZAPISANO", qPrintable(QDir::toNativeSeparators(file)));
    return saved;
}

// Ctrl+N, the sample form typed into the search, ticked with Space and made with
// "Twórz nowe": the new document in its tab. True when the document opened.
bool NewDocumentFromTheChooser(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"nowy dokument z wyboru formularzy\": Ctrl+N, szukanie, spacja, \"Twórz nowe\"\n");
    bool seen = false;
    const auto drive = [&] {
        auto* chooser = qobject_cast<app::TWyborFormularzyForm*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        seen = true;
        AShots = Screenshot(*chooser, AOut, QStringLiteral("02-wybor-formularzy")) && AShots;
        QTest::keyClicks(chooser->EditFind, QStringLiteral("pdr"));
        chooser->EditFindTimerTimer();
        AShots = Screenshot(*chooser, AOut, QStringLiteral("03-szukanie")) && AShots;
        if (chooser->FormsListBox->count() > 0)
            chooser->FormsListBox->setCurrentRow(0);
        QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        AShots = Screenshot(*chooser, AOut, QStringLiteral("04-zaznaczony")) && AShots;
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    };
    QTimer::singleShot(300, drive);
    QTest::keySequence(&AForm, QKeySequence(Qt::CTRL | Qt::Key_N));
    Settle(500);
    if (!seen) {
        std::printf("  Ctrl+N nie otworzył okna, polecenie \"Nowy\" z menu\n");
        QTimer::singleShot(300, drive);
        if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mNewForms")))
            item->trigger();
        Settle(500);
    }
    const bool opened = AForm.MojeDokumentyCount() > 0;
    if (opened && AForm.TabBar()->count() > 1)
        AForm.TabBar()->setCurrentIndex(1);
    std::printf("  otwartych dokumentów: %d, zakładki: %d\n", AForm.MojeDokumentyCount(), AForm.TabBar()->count());
    AShots = Screenshot(AForm, AOut, QStringLiteral("05-nowy-dokument")) && AShots;
    return opened && seen;
}

// Ctrl+S on the new document's tab: the save query asks for its name ("Zeznanie z
// drogi głównej" typed over the row), "Zapisz" puts its record into the database and the
// status bar says so. True when the document is no longer modified and was saved.
bool SaveTheNewDocument(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"zapis\": Ctrl+S, nazwa w pytaniu o zapis, \"Zapisz\"\n");
    if (AForm.MojeDokumentyCount() == 0)
        return false;
    const auto dane = AForm.GetMojeDokumenty(0)->GetDaneDokumentu();
    bool asked = false;
    const auto drive = [&] {
        auto* query = qobject_cast<app::TSaveQueryForm*>(QApplication::activeModalWidget());
        if (!query)
            return;
        asked = true;
        if (query->ListBox->count() > 0)
            query->ListBox->item(0)->setText(QStringLiteral("Zeznanie z drogi głównej"));
        AShots = Screenshot(*query, AOut, QStringLiteral("06-pytanie-o-zapis")) && AShots;
        QTest::mouseClick(query->bSave, Qt::LeftButton);
    };
    AForm.statusBar()->clearMessage();
    QTimer::singleShot(300, drive);
    QTest::keySequence(&AForm, QKeySequence(Qt::CTRL | Qt::Key_S));
    Settle(500);
    // Without a window manager the shortcut may not reach the window; an untouched new
    // document is not modified either way, so the status line tells whether it saved.
    if (!AForm.statusBar()->currentMessage().startsWith(QStringLiteral("Zapisane"))) {
        std::printf("  Ctrl+S nie zapisał, polecenie \"Zapisz\" z menu\n");
        QTimer::singleShot(300, drive);
        if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mSave")))
            item->trigger();
        Settle(300);
    }
    const bool saved =
        !dane->GetIsModified() && AForm.statusBar()->currentMessage().startsWith(QStringLiteral("Zapisane"));
    std::printf("  %s: %s (%s)\n", saved ? "zapisany" : "NIE ZAPISANY", qPrintable(dane->GetUserCaption()),
                qPrintable(AForm.statusBar()->currentMessage()));
    AShots = Screenshot(AForm, AOut, QStringLiteral("06-zapisany")) && AShots;
    return saved && asked;
}

// Every field's value text in order: what a return holds, whatever the engine's own
// text form says about results it has not calculated yet.
QString FieldTexts(app::IMojDokument* ADocument)
{
    const auto engine = app::EngineDocOf(ADocument);
    QStringList texts;
    for (int32_t i = 0; engine && i < engine->DataFieldCount(); ++i)
        if (const auto field = engine->GetDataFields(i))
            texts << field->Symbol() + u'=' + field->GetValueAsText();
    return texts.join(u'\n');
}

// The saved return closed, then Ctrl+O: the documents chooser lists it, Space ticks
// it, "Otwórz" opens it again. True when it came back with its identifier and data.
bool ReopenTheSavedReturn(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"otwarcie zapisanego zeznania\": zamknięcie, Ctrl+O, spacja, \"Otwórz\"\n");
    if (AForm.MojeDokumentyCount() == 0)
        return false;
    const auto saved = AForm.GetMojeDokumenty(0)->GetDaneDokumentu();
    const QString id = saved->GetID();
    const QString caption = saved->GetUserCaption();
    const QString values = FieldTexts(AForm.GetMojeDokumenty(0));
    AForm.DeleteMojeDokumenty({AForm.GetMojeDokumenty(0)}, false);
    Settle(200);
    bool seen = false;
    const auto drive = [&] {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        seen = true;
        AShots = Screenshot(*chooser, AOut, QStringLiteral("07-wybor-danych")) && AShots;
        // A return saved without a name is listed under its form's title: found by its ID.
        for (int i = 0; i < chooser->DatasListBox->count(); ++i)
            if (chooser->DatasListBox->DocID(i) == id)
                chooser->DatasListBox->setCurrentRow(i);
        if (chooser->DatasListBox->currentRow() < 0) {
            std::printf("  zapisanego zeznania nie ma na liście\n");
            chooser->done(QDialog::Rejected);
            return;
        }
        QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        AShots = Screenshot(*chooser, AOut, QStringLiteral("08-zaznaczony-zapisany")) && AShots;
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    };
    QTimer::singleShot(300, drive);
    QTest::keySequence(&AForm, QKeySequence(Qt::CTRL | Qt::Key_O));
    Settle(500);
    if (!seen) {
        std::printf("  Ctrl+O nie otworzył okna, polecenie \"Otwórz\" z menu\n");
        QTimer::singleShot(300, drive);
        if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mOpen")))
            item->trigger();
        Settle(500);
    }
    const bool back = AForm.MojeDokumentyCount() == 1 && AForm.GetMojeDokumenty(0)->GetDaneDokumentu()->GetID() == id;
    const bool same = back && FieldTexts(AForm.GetMojeDokumenty(0)) == values;
    if (back && AForm.TabBar()->count() > 1)
        AForm.TabBar()->setCurrentIndex(1);
    std::printf("  %s: %s, dane %s\n", back ? "otwarty" : "NIE OTWARTY", qPrintable(caption),
                same ? "takie jak zapisane" : "INNE NIŻ ZAPISANE");
    AShots = Screenshot(AForm, AOut, QStringLiteral("09-otwarty-zapisany")) && AShots;
    return seen && back && same;
}

// The active tab's pages viewer of the window.
editor::TFMPagesViewer* ActiveViewer(app::TFendoZUVForm& AForm)
{
    const int active = AForm.ActivePagesViewer();
    app::IWindowPagesViewer& viewer = active < 0 ? AForm.PagesViewer() : *AForm.GetPagesViewers(active);
    return qobject_cast<editor::TFMPagesViewer*>(viewer.Widget());
}

// The field rectangle of a symbol on the document's pages, and its page.
editor::TFieldRectangle* RectOf(editor::TFMDokument* ADocument, const QString& ASymbol, editor::TFMRysownik*& APage)
{
    for (int p = 0; ADocument && p < ADocument->RysownikCount(); ++p)
        for (int i = 0; i < ADocument->Rysownik(p)->FieldRectangleCount(); ++i)
            if (editor::TFieldRectangle* r = ADocument->Rysownik(p)->GetFieldRectangle(i);
                r->DataField() && r->DataField()->Symbol() == ASymbol) {
                APage = ADocument->Rysownik(p);
                return r;
            }
    return nullptr;
}

// The example return opened from the documents chooser, its pages in the window; a
// click on "wspólnie z małżonkiem" turns the switch on and the tax (field 63) is
// calculated again, Space on the open switch turns it off and the tax is back.
bool ToggleTheSwitchOfTheExample(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"przełącznik i obliczenie\": zeznanie przykładowe, klik \"wspólnie z małżonkiem\", spacja\n");
    AForm.DeleteMojeDokumenty(AForm.MojeDokumenty(), false);
    Settle(200);
    const auto drive = [&] {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        chooser->DatasListBox->setCurrentRow(chooser->DatasListBox->FindRow(QStringLiteral("Zeznanie przykładowe")));
        if (chooser->DatasListBox->currentRow() < 0) {
            std::printf("  zeznania przykładowego nie ma na liście\n");
            chooser->done(QDialog::Rejected);
            return;
        }
        QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    };
    QTimer::singleShot(300, drive);
    if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mOpen")))
        item->trigger();
    Settle(500);
    if (AForm.MojeDokumentyCount() != 1)
        return false;
    if (AForm.TabBar()->count() > 1)
        AForm.TabBar()->setCurrentIndex(1);
    Settle(200);
    editor::TFMPagesViewer* viewer = ActiveViewer(AForm);
    if (!viewer || viewer->DokumentyCount() != 1) {
        std::printf("  okno nie pokazuje stron zeznania\n");
        return false;
    }
    std::printf("  stron w oknie: %d (%s)\n", viewer->RysownikCount(), qPrintable(viewer->PageCaptions().join(u", ")));
    const auto engine = app::EngineDocOf(AForm.GetMojeDokumenty(0));
    const auto taxField = engine ? engine->DataFieldBySymbol(QStringLiteral("63"), false, 0) : nullptr;
    editor::TFMRysownik* switchPage = nullptr;
    editor::TFMRysownik* taxPage = nullptr;
    editor::TFieldRectangle* joint = RectOf(viewer->Dokument(0), QStringLiteral("19_2"), switchPage);
    editor::TFieldRectangle* tax = RectOf(viewer->Dokument(0), QStringLiteral("63"), taxPage);
    if (!taxField || !joint || !tax)
        return false;
    const QString before = taxField->GetValueAsText();
    viewer->ensureVisible(QRectF(switchPage->mapToScene(joint->DrawerRect).boundingRect()), 50, 200);
    Settle(200);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewer->mapFromScene(switchPage->mapToScene(joint->DrawerRect.center())));
    Settle(200);
    AShots = Screenshot(AForm, AOut, QStringLiteral("10-przelacznik-mysza")) && AShots;
    const QString joined = taxField->GetValueAsText();
    viewer->ensureVisible(QRectF(taxPage->mapToScene(tax->DrawerRect).boundingRect()), 50, 200);
    AShots = Screenshot(AForm, AOut, QStringLiteral("11-podatek-wspolnie")) && AShots;
    std::printf("  podatek (63): %s, po kliknięciu %s\n", qPrintable(before), qPrintable(joined));
    editor::TFMRysownik* editing = viewer->FocusedRysownik();
    if (!editing || !editing->FieldEditor())
        return false;
    QTest::keyClick(editing->FieldEditor()->Layout(), Qt::Key_Space);
    Settle(200);
    const QString back = taxField->GetValueAsText();
    viewer->ensureVisible(QRectF(taxPage->mapToScene(tax->DrawerRect).boundingRect()), 50, 200);
    AShots = Screenshot(AForm, AOut, QStringLiteral("12-podatek-po-spacji")) && AShots;
    std::printf("  po spacji %s\n", qPrintable(back));
    return joined != before && back == before;
}

// Ctrl+A as the keyboard delivers it: the control character as its text (QTest would
// send the letter, which an amount field takes for the start of a formula).
void SelectAllKeys(QWidget* Widget)
{
    QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
}

// Where the window system puts the user's keys: the focused widget of the viewer (the
// open field's memo), else the viewer itself.
QWidget* KeysOf(editor::TFMPagesViewer& AViewer)
{
    QWidget* focused = QApplication::focusWidget();
    return focused && AViewer.isAncestorOf(focused) ? focused : &AViewer;
}

// A click on the field in the viewer, then the text typed over its old one. The field's
// editor, none when it did not open.
editor::TMainTextEditor* TypeIntoField(editor::TFMPagesViewer& AViewer, const QString& ASymbol, const QString& AText)
{
    editor::TFMRysownik* page = nullptr;
    editor::TFieldRectangle* rect = RectOf(AViewer.Dokument(0), ASymbol, page);
    if (!rect)
        return nullptr;
    AViewer.ensureVisible(QRectF(page->mapToScene(rect->DrawerRect).boundingRect()), 50, 200);
    Settle(100);
    QTest::mouseClick(AViewer.viewport(), Qt::LeftButton, Qt::NoModifier,
                      AViewer.mapFromScene(page->mapToScene(rect->DrawerRect.center())));
    Settle(100);
    editor::TFMRysownik* editing = AViewer.FocusedRysownik();
    auto* editor = editing ? dynamic_cast<editor::TMainTextEditor*>(editing->FieldEditor()) : nullptr;
    if (!editor || editor->FieldRectangle() != rect)
        return nullptr;
    SelectAllKeys(KeysOf(AViewer));
    QTest::keyClicks(KeysOf(AViewer), AText, Qt::NoModifier, 5); // a hand's pace
    Settle(50);
    return editor;
}

// The example return typed into through the keyboard: a name, an income amount (its
// row and the totals follow after Enter) and a date of birth, each into its field on
// the page; the typed page is photographed before and after Enter.
bool TypeIntoTheExample(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"wpisywanie\": nazwisko, kwota przychodu z Enter, data urodzenia\n");
    editor::TFMPagesViewer* viewer = ActiveViewer(AForm);
    if (AForm.MojeDokumentyCount() != 1 || !viewer || viewer->DokumentyCount() != 1)
        return false;
    viewer->StopEditor(false);
    // The keys go where the active window has its focus: the window comes forward after
    // the choosers (a bare X server has no window manager to do it).
    AForm.activateWindow();
    if (!QTest::qWaitForWindowActive(&AForm, 2000))
        std::printf("  okno nie jest aktywne: klawisze trafią do przeglądarki stron\n");
    const auto engine = app::EngineDocOf(AForm.GetMojeDokumenty(0));
    const auto value = [&](const char* ASymbol) {
        const auto field = engine ? engine->DataFieldBySymbol(QString::fromLatin1(ASymbol), false, 0) : nullptr;
        return field ? field->GetValueAsText() : QString();
    };
    if (!TypeIntoField(*viewer, QStringLiteral("6"), QStringLiteral("Kowalczyk")))
        return false;
    QTest::keyClick(KeysOf(*viewer), Qt::Key_Return);
    Settle(100);
    const QString name = value("6");
    std::printf("  nazwisko (6): %s\n", qPrintable(name));

    const QString totalBefore = value("53"), taxBefore = value("63");
    if (!TypeIntoField(*viewer, QStringLiteral("23"), QStringLiteral("180000")))
        return false;
    if (editor::TMainTextEditor* amount =
            dynamic_cast<editor::TMainTextEditor*>(viewer->FocusedRysownik()->FieldEditor()))
        std::printf("  w polu 23: \"%s\"%s\n", qPrintable(amount->Edit()->Text()),
                    amount->IsEditFocused() ? " (pole ma fokus klawiatury)" : " (POLE BEZ FOKUSU)");
    AShots = Screenshot(AForm, AOut, QStringLiteral("13-kwota-wpisana")) && AShots;
    QTest::keyClick(KeysOf(*viewer), Qt::Key_Return);
    Settle(100);
    const QString income = value("23"), total = value("53"), tax = value("63");
    std::printf("  przychód (23): %s; suma przychodów (53): %s -> %s; podatek (63): %s -> %s\n", qPrintable(income),
                qPrintable(totalBefore), qPrintable(total), qPrintable(taxBefore), qPrintable(tax));
    editor::TFMRysownik* totalPage = nullptr;
    if (editor::TFieldRectangle* totalRect = RectOf(viewer->Dokument(0), QStringLiteral("53"), totalPage))
        viewer->ensureVisible(QRectF(totalPage->mapToScene(totalRect->DrawerRect).boundingRect()), 50, 200);
    AShots = Screenshot(AForm, AOut, QStringLiteral("14-sumy-po-enter")) && AShots;

    // The date in the editor's own format: 1 February 1990.
    editor::TMainTextEditor* dateEditor = TypeIntoField(*viewer, QStringLiteral("8"), QString());
    if (!dateEditor)
        return false;
    QString typed = dateEditor->DateFormat;
    typed.replace(QStringLiteral("yyyy"), QStringLiteral("1990"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("mm"), QStringLiteral("02"), Qt::CaseInsensitive);
    typed.replace(QStringLiteral("dd"), QStringLiteral("01"), Qt::CaseInsensitive);
    QTest::keyClicks(KeysOf(*viewer), typed);
    Settle(50);
    AShots = Screenshot(AForm, AOut, QStringLiteral("15-data-wpisana")) && AShots;
    QTest::keyClick(KeysOf(*viewer), Qt::Key_Return);
    Settle(100);
    const auto born = engine ? engine->DataFieldBySymbol(QStringLiteral("8"), false, 0) : nullptr;
    const QString date = born ? born->GetInputText() : QString();
    std::printf("  data urodzenia (8): %s (wpisana jako %s)\n", qPrintable(date), qPrintable(typed));
    viewer->StopEditor(false);
    return name.toUpper() == u"KOWALCZYK" && income.startsWith(QStringLiteral("180")) && total != totalBefore
        && tax != taxBefore && date == u"1990~02~01";
}

// Clicks a button once the handler that found it has returned: the click may open a
// modal window of its own, and the driver's timer must stay free to answer it.
void ClickLater(QAbstractButton* AButton)
{
    QTimer::singleShot(0, AButton, [AButton] { QTest::mouseClick(AButton, Qt::LeftButton); });
}

// "Twórz PDF" of the file menu: the error question (answered "OK" when it comes), the
// print window over the return with its pages, its main button, the file named in the
// save dialog. The PDF is not shown in a folder (a bare display has no file manager).
// True when the PDF was written through the print window; ATotal gets the text of the
// total of incomes (field 53) as the window shows it, which the PDF must show too.
bool PrintToPdf(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots, QString& ATotal)
{
    std::printf("krok \"wydruk do PDF\": \"Twórz PDF\", okno wydruku, nazwa pliku\n");
    if (AForm.MojeDokumentyCount() != 1)
        return false;
    const auto dane = AForm.GetMojeDokumenty(0)->GetDaneDokumentu();
    if (const auto total = dane->DataFieldBySymbol(QStringLiteral("53"), false))
        ATotal = model::ShownFieldText(dane.Get(), total.Get());
    const QString pdf = AOut.filePath(QStringLiteral("PDR-1.pdf"));
    QFile::remove(pdf);
    bool asked = false, windowSeen = false, named = false;
    QTimer driver;
    driver.setInterval(200);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* query = qobject_cast<app::TErrorsExistsQueryForm*>(modal)) {
            if (asked)
                return;
            asked = true;
            AShots = Screenshot(*query, AOut, QStringLiteral("16-bledy-przed-wydrukiem")) && AShots;
            ClickLater(query->bOK);
        } else if (modal && modal->inherits("print::TPrintForm")) {
            if (windowSeen)
                return;
            windowSeen = true;
            AShots = Screenshot(*modal, AOut, QStringLiteral("17-okno-wydruku")) && AShots;
            for (QAction* item : modal->findChildren<QAction*>())
                if (item->text().startsWith(QStringLiteral("- pokazuj w folderze")) && item->isChecked())
                    item->trigger();
            // The window's main button is its default one.
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->isDefault()) {
                    std::printf("  okno wydruku: \"%s\", przycisk \"%s\"\n", qPrintable(modal->windowTitle()),
                                qPrintable(button->text()));
                    ClickLater(button);
                }
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            named = true;
            // The name typed over the proposed one, in the walk's folder.
            files->setDirectory(AOut);
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(pdf).fileName());
            else
                files->selectFile(pdf);
            AShots = Screenshot(*files, AOut, QStringLiteral("18-nazwa-pliku-pdf")) && AShots;
            QTimer::singleShot(0, files, [files] { static_cast<QDialog*>(files)->accept(); });
        }
    });
    driver.start();
    if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mPDF")))
        item->trigger();
    driver.stop();
    Settle(200);
    const QFileInfo written(pdf);
    std::printf("  %s: %s (%lld bajtów)%s\n", written.exists() ? "zapisany" : "NIE ZAPISANY",
                qPrintable(QDir::toNativeSeparators(pdf)), static_cast<long long>(written.size()),
                asked ? ", po pytaniu o błędy" : "");
    AShots = Screenshot(AForm, AOut, QStringLiteral("19-po-wydruku")) && AShots;
    return windowSeen && named && written.exists() && written.size() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line as it happens, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("formularze"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "użycie: fz-mainroad FOLDER\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "fz-mainroad: nie można utworzyć folderu %s\n", qPrintable(args[1]));
        return 1;
    }
    app::TProgramBody body;
    if (body.Start({}) != app::TProgramBody::TStart::Started) {
        std::fprintf(stderr, "fz-mainroad: program nie wystartował (czy działa już inny na tych folderach?)\n");
        return 1;
    }
    int result = 0;
    app::TFendoZUVForm* form = body.MainWindow();
    QElapsedTimer started;
    started.start();
    while (form && !form->FormInitialized() && started.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    std::printf("krok \"start programu\": okno główne na folderze demonstracyjnym\n");
    if (!form || !form->FormInitialized() || !Screenshot(*form, out, QStringLiteral("01-start")))
        result = 1;
    if (form && form->FormInitialized()) {
        form->activateWindow();
        bool shots = true;
        if (!NewDocumentFromTheChooser(*form, out, shots) || !shots)
            result = 1;
        else if (!SaveTheNewDocument(*form, out, shots) || !shots)
            result = 1;
        else if (!ReopenTheSavedReturn(*form, out, shots) || !shots)
            result = 1;
        else if (!ToggleTheSwitchOfTheExample(*form, out, shots) || !shots)
            result = 1;
        else if (!TypeIntoTheExample(*form, out, shots) || !shots)
            result = 1;
        else if (QString total; !PrintToPdf(*form, out, shots, total) || !shots)
            result = 1;
        else
            std::printf("suma przychodów w PDF: %s\n", qPrintable(total));
    }
    body.ShutDown();
    return result;
}
