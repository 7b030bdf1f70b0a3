// "Import danych ze schowka": the source and target lists, the automatic choices,
// the data lines and the OK checks.
#include "tests/app/windowfixture.h"

#include "app/dialogs/importclipboardform.h"
#include "tests/support/waituntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using apptest::WindowTest;

// The open document: two fields and a start-field caption.
const QString kImpOpenText = QStringLiteral("[ID=OPEN,SYM=F,SCAPT=Otwarty,\"CAPT=\"\"Mój\"\"\",EXT=1]\r\n"
                                            "#DataVersion=1\r\n"
                                            "K_1=V=,VT=0,\"CPT=1. Nazwisko\",US=1\r\n"
                                            "K_2=V=,VT=0,\"CPT=2. Imię\",US=2\r\n"
                                            "K_10=V=,VT=0,CPT=10.x,US=10\r\n\r\n");
// A copied document: the lines in a mixed order, one hidden symbol.
QString ImpClipText(const QString& Version = QStringLiteral("1"))
{
    // Version is spliced in so that a test can offer a section of another data version. The lines
    // come as 10, 2, 1, 3 to show the sorting, and US=-3 marks the one the list must hide. The dot
    // in 12·5 stands where the list must show the local decimal separator.
    return QStringLiteral("[ID=CLIP,SYM=F,SCAPT=Kopia,\"CAPT=\"\"Z schowka\"\"\",EXT=1]\r\n#DataVersion=") + Version
        + QStringLiteral("\r\n#DecChar=,\r\n"
                         "K_10=V=dziesięć,US=10\r\n"
                         "K_2=V=12·5,US=2\r\n"
                         "K_1=V=Nowak,US=1\r\n"
                         "K_3=V=ukryte,US=-3\r\n");
}

// Builds the dialog from the test's own texts instead of the real clipboard and reads the data
// list back as plain rows. Message boxes and file choices are answered by the base fixture's ui,
// whose lists of answers are used up in order.
class ImportClipboard : public WindowTest
{
protected:
    std::unique_ptr<app::TImportClipboardForm> Dialog(const QString& Clip, const QString& Open = kImpOpenText)
    {
        auto dialog = std::make_unique<app::TImportClipboardForm>();
        dialog->SetSimulateClipText(Clip);
        // Leaves the given text as the one source, which is why the first test counts a single
        // entry.
        dialog->SetOnlySimulateClipText(true);
        dialog->SetDataDok(Open);
        return dialog;
    }
    static QStringList Rows(QListWidget* List)
    {
        QStringList rows;
        for (int i = 0; i < List->count(); ++i)
            rows << List->item(i)->text();
        return rows;
    }
};

TEST_F(ImportClipboard, AClipboardSectionAndAnEditedDocumentArePreselected)
{
    auto dialog = Dialog(ImpClipText());
    dialog->SetEditingDokID(QStringLiteral("OPEN"));
    // K_2 is the field being edited, so pasting starts there: its caption "2. Imię" is shown as
    // the number 2, a tab and Imię.
    dialog->SetEditingFieldSymbol(QStringLiteral("K_2"));
    EXPECT_EQ(dialog->cbZFormularza->currentText(), QStringLiteral("plik: Kopia - Z schowka"));
    EXPECT_EQ(dialog->cbZFormularza->count(), 1) << "only the file's sections in the simulated mode";
    EXPECT_EQ(dialog->cbDoFormularza->currentText(), QStringLiteral("otwarty: Otwarty - Mój"));
    EXPECT_EQ(dialog->cbDoFormularza->itemText(0), QStringLiteral("Nowy"));
    EXPECT_TRUE(dialog->cbOdPola->currentText().startsWith(QStringLiteral("2: \tImię")));
    EXPECT_EQ(dialog->EditingDokID(), QStringLiteral("OPEN"));
    // Sorted by field number, "-" symbols hidden, the local separators shown, all
    // lines of a file selected.
    const auto& local = platform::SystemFormatSettings();
    // Sorted as numbers, 10 comes after 2; as text it would come before it. K_3 is missing because
    // of US=-3.
    EXPECT_EQ(Rows(dialog->lb_dane),
              (QStringList{QStringLiteral("1: \tNowak"), QStringLiteral("2: \t12") + local.DecimalSeparator + u'5',
                           QStringLiteral("10: \tdziesięć")}));
    // Chosen lines in list order.
    EXPECT_EQ(dialog->lb_dane->selectedItems().size(), 3);
    // The output follows the list and not the source, leaves out #DataVersion, and keeps 12·5 as
    // it was copied: the local separator is for display only.
    EXPECT_EQ(dialog->SelectedData(),
              QStringLiteral("[ID=CLIP,SYM=F,SCAPT=Kopia,\"CAPT=\"\"Z schowka\"\"\",EXT=1]\r\n"
                             "#DecChar=,\r\nK_1=V=Nowak,US=1\r\nK_2=V=12·5,US=2\r\n"
                             "K_10=V=dziesięć,US=10\r\n"));
    // The target fields start at K_2, the edited one, so K_1 of the open document is left out.
    EXPECT_EQ(dialog->ItemsOut(), QStringLiteral("K_2,K_10"));
}

TEST_F(ImportClipboard, ASectionOfDataVersionTwoShowsNoLines)
{
    auto dialog = Dialog(ImpClipText(QStringLiteral("2")));
    // The section can still be chosen; only its lines are held back.
    EXPECT_EQ(dialog->cbZFormularza->currentIndex(), 0);
    EXPECT_EQ(dialog->lb_dane->count(), 0);
}

TEST_F(ImportClipboard, TheOkChecks)
{
    {
        // No source and no open document at all, so the first check stops the dialog.
        auto dialog = Dialog(QString(), QString());
        EXPECT_FALSE(dialog->BitBtn1Click());
        EXPECT_EQ(ui.Boxes.value(0).Text, QStringLiteral("Nie wybrano \"Z formularza\"."));
        EXPECT_EQ(ui.Boxes.value(0).Caption, QStringLiteral("UWAGA!"));
    }
    auto dialog = Dialog(ImpClipText());
    dialog->SetEditingDokID(QStringLiteral("OPEN"));
    dialog->lb_dane->clearSelection();
    // With this switch on, a start field is required, and index -1 takes it away. Switched off
    // again below, the same click gets as far as the check for chosen lines.
    dialog->cIgnorujNumert->setChecked(true);
    dialog->cbOdPola->setCurrentIndex(-1);
    EXPECT_FALSE(dialog->BitBtn1Click());
    EXPECT_EQ(ui.Boxes.value(1).Text, QStringLiteral("Nie wybrano \"Wklej od pola\"."));
    dialog->cIgnorujNumert->setChecked(false);
    EXPECT_FALSE(dialog->BitBtn1Click());
    EXPECT_EQ(ui.Boxes.value(2).Text, QStringLiteral("Nie zaznaczono danych."));
    // Into "Nowy" with nothing chosen: a question, No keeps the dialog.
    dialog->cbDoFormularza->setCurrentIndex(0);
    // Taken in order: No makes the first click fail, Yes lets the second through with nothing
    // chosen.
    ui.BoxAnswers << platform::IDNO << platform::IDYES;
    EXPECT_FALSE(dialog->BitBtn1Click());
    EXPECT_EQ(ui.Boxes.value(3).Text, QStringLiteral("Nie zaznaczono danych.\n\nCzy utworzyć pusty formularz?"));
    EXPECT_TRUE(dialog->BitBtn1Click());
    dialog->lb_dane->item(0)->setSelected(true);
    EXPECT_TRUE(dialog->BitBtn1Click());
    // One box from the first dialog, two refusals and two questions from the second; the last
    // click, with a line chosen, asks nothing.
    EXPECT_EQ(ui.Boxes.size(), 5);
}

TEST_F(ImportClipboard, DataLinksGroupTheLinesBySection)
{
    // The first block names the sections and the fields point to them with SID; K_1 has none.
    const QString clip = QStringLiteral("[SECTIONS_ID=C,SYM=F,CAPT=c]\r\nS1=Adres\r\nS2=EDEKLARACJE\r\n\r\n"
                                        "[ID=C,SYM=F,CAPT=c]\r\n#DataVersion=1\r\n"
                                        "K_2=V=b,SID=S1,LS=MIASTO,US=2\r\nK_1=V=a,US=1\r\n"
                                        "K_3=V=c,SID=S2,LS=NR,US=3\r\nK_4=V=d,SID=S1,LS=ULICA,US=4\r\n");
    auto dialog = Dialog(clip);
    dialog->cDaneStale->setChecked(true);
    // Grouping by section leaves out K_1, which belongs to no section, and K_3, whose section is
    // EDEKLARACJE. The section list below still has both names.
    EXPECT_EQ(Rows(dialog->lb_dane),
              (QStringList{QStringLiteral("------ Adres ------"), QStringLiteral("2: \tb"), QStringLiteral("4: \td")}));
    EXPECT_EQ(dialog->ListaSekcjiIn(), (QStringList{QStringLiteral("S1=Adres"), QStringLiteral("S2=EDEKLARACJE")}));
}

TEST_F(ImportClipboard, TheFileButtonConvertsAndRefusesWithItsText)
{
    const QString good = root.filePath(QStringLiteral("dane klienta.txt"));
    const QString bad = root.filePath(QStringLiteral("zle.txt"));
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Symbol=F\r\np1=Kowalski\r\np2=Jan\r\n");
    }
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Neither a Symbol line nor numbered p fields, so it is refused.
        file.write("x=1\r\n");
    }
    auto dialog = Dialog(QString(), QString());
    // The first click gets the bad file and the second the good one, so a refusal is shown not to
    // block a later choice.
    ui.DialogAnswers << QStringList{bad} << QStringList{good};
    dialog->bFindFileClick();
    EXPECT_EQ(ui.Boxes.value(0).Text, QStringLiteral("Dane zle.txt nie są danymi dla formularza."));
    EXPECT_EQ(dialog->cbZFormularza->count(), 0) << "the lists stay as they were";
    dialog->bFindFileClick();
    EXPECT_EQ(dialog->cbZFormularza->currentText(), QStringLiteral("plik: dane klienta.txt"));
    EXPECT_EQ(dialog->lb_dane->selectedItems().size(), 2);
    // The file was turned into the dialog's own section format, which carries this line.
    EXPECT_TRUE(dialog->SelectedData().contains(QStringLiteral("#SymFormat=user")));
}

TEST_F(ImportClipboard, SelectAllTakesEveryLineButTheGroupHeadersAndTheImportGetsThem)
{
    const QString clip = QStringLiteral("[SECTIONS_ID=C,SYM=F,CAPT=c]\r\nS1=Adres\r\nS2=Firma\r\n\r\n"
                                        "[ID=C,SYM=F,CAPT=c]\r\n#DataVersion=1\r\n"
                                        "K_2=V=b,SID=S1,LS=MIASTO,US=2\r\nK_5=V=e,SID=S2,LS=NIP,US=5\r\n"
                                        "K_1=V=a,US=1\r\nK_4=V=d,SID=S1,LS=ULICA,US=4\r\n"
                                        "K_6=V=f,SID=S2,LS=REGON,US=6\r\n");
    auto dialog = Dialog(clip);
    dialog->show();
    // Real mouse clicks follow, so the window has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::mouseClick(dialog->cDaneStale, Qt::LeftButton);
    // Two headers and four fields make 6; K_1 has no section and drops out.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->lb_dane->count() == 6; }));
    EXPECT_EQ(Rows(dialog->lb_dane),
              (QStringList{QStringLiteral("------ Adres ------"), QStringLiteral("2: \tb"), QStringLiteral("4: \td"),
                           QStringLiteral("------ Firma ------"), QStringLiteral("5: \te"), QStringLiteral("6: \tf")}));
    EXPECT_TRUE(dialog->lb_dane->selectedItems().isEmpty()) << "a refilled list starts with nothing chosen";

    QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
    // Four of the six rows must be chosen: the headers, rows 0 and 3, aren't data.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->lb_dane->selectedItems().size() == 4; }));
    for (int row : {0, 3})
        EXPECT_FALSE(dialog->lb_dane->item(row)->isSelected()) << "header " << row;
    for (int row : {1, 2, 4, 5})
        EXPECT_TRUE(dialog->lb_dane->item(row)->isSelected()) << "row " << row;

    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.Boxes.isEmpty());
    // Neither header text nor K_1 gets into the result, and the lines are in list order: K_2 and
    // K_4 of S1, then K_5 and K_6 of S2.
    EXPECT_EQ(dialog->SelectedData(),
              QStringLiteral("[ID=C,SYM=F,CAPT=c]\r\n"
                             "K_2=V=b,SID=S1,LS=MIASTO,US=2\r\nK_4=V=d,SID=S1,LS=ULICA,US=4\r\n"
                             "K_5=V=e,SID=S2,LS=NIP,US=5\r\nK_6=V=f,SID=S2,LS=REGON,US=6\r\n"));
}

TEST_F(ImportClipboard, AFileOfManyLinesIsTakenWholeAndSelectAllKeepsItWhole)
{
    const int lines = 3000;
    const QString name = root.filePath(QStringLiteral("duzo.txt"));
    {
        QByteArray text = "Symbol=F\r\n";
        // Gives p1=w1 up to p3000=w3000, in ascending order.
        for (int i = 1; i <= lines; ++i)
            text += "p" + QByteArray::number(i) + "=w" + QByteArray::number(i) + "\r\n";
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    auto dialog = Dialog(QString(), QString());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ui.DialogAnswers << QStringList{name};
    QTest::mouseClick(dialog->bFindFile, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->lb_dane->count() == lines; }));
    EXPECT_EQ(dialog->lb_dane->selectedItems().size(), lines);

    // A click on one line chooses it alone; the button chooses them all again.
    QListWidgetItem* third = dialog->lb_dane->item(2);
    // visualItemRect gives viewport coordinates, so the row must be scrolled into view for the
    // click to hit it.
    dialog->lb_dane->scrollToItem(third);
    QTest::mouseClick(dialog->lb_dane->viewport(), Qt::LeftButton, {}, dialog->lb_dane->visualItemRect(third).center());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->lb_dane->selectedItems().size() == 1; }));
    EXPECT_TRUE(third->isSelected());
    QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->lb_dane->selectedItems().size() == lines; }));
    // The text ends with a line break; skipping empty parts keeps it from adding a line to the
    // count.
    const QStringList taken = dialog->SelectedData().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The section and four format lines, then every line in field order.
    ASSERT_EQ(taken.size(), 5 + lines);
    // Fields of such a file lose the p: p1=w1 becomes 1=V=w1. Index 5 is the first place after the
    // five header lines.
    EXPECT_EQ(taken[5], QStringLiteral("1=V=w1"));
    // arg fills both %1 places, so 3000=V=w3000 is expected.
    EXPECT_EQ(taken.last(), QStringLiteral("%1=V=w%1").arg(lines));
}

// A data file whose name holds a line break: chosen with the file button, its lines
// are listed under its name on one line.
TEST_F(ImportClipboard, AFileWhoseNameHoldsALineBreakIsListedWithItsLines)
{
    const QString path = root.filePath(QStringLiteral("dane\nkopia.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No Symbol line here: numbered p lines alone are enough to be accepted.
        file.write("p1=Jan\r\np2=Kowalski\r\n");
    }
    auto dialog = Dialog(QString(), QString());
    dialog->show();
    ui.DialogAnswers << QStringList{path};
    QTest::mouseClick(dialog->bFindFile, Qt::LeftButton);
    EXPECT_TRUE(ui.Boxes.isEmpty());
    // The break between dane and kopia is shown as a blank.
    EXPECT_EQ(dialog->cbZFormularza->currentText(), QStringLiteral("plik: dane kopia.txt"));
    EXPECT_EQ(Rows(dialog->lb_dane), (QStringList{QStringLiteral("1: \tJan"), QStringLiteral("2: \tKowalski")}));
    EXPECT_EQ(dialog->lb_dane->selectedItems().size(), 2);
}

// Unicode spaces at the ends of the copied lines are data: the chosen lines keep them.
TEST_F(ImportClipboard, UnicodeSpacesAtTheEndsOfLinesAreKept)
{
    // The thin space U+2009 and the no-break space U+00A0 both count as white space for
    // QString::trimmed, so trimming a line would empty #DecChar and #ThChar and shorten the US
    // value.
    const QString clip = QStringLiteral(u"[ID=CLIP,SYM=F,CAPT=c]\r\n#DataVersion=1\r\n#DecChar=\u2009\r\n"
                                        u"#ThChar=\u00A0\r\nK_1=V=Nowak\u00A0,US=1\u00A0\r\n");
    auto dialog = Dialog(clip);
    // The field number keeps its no-break space too, in front of the colon.
    EXPECT_EQ(Rows(dialog->lb_dane), QStringList{QStringLiteral(u"1\u00A0: \tNowak\u00A0")});
    EXPECT_EQ(dialog->SelectedData(),
              QStringLiteral(u"[ID=CLIP,SYM=F,CAPT=c]\r\n#DecChar=\u2009\r\n#ThChar=\u00A0\r\n"
                             u"K_1=V=Nowak\u00A0,US=1\u00A0\r\n"));
}

} // namespace
