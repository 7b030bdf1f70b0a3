/*
 * Builds and runs the dialog that sets sheet size, margins, pattern printer and target folder for
 * PDF output. ExecutePdfPrinterSetup fills the form from the PDF printer, shows it and writes the
 * values back only when it is accepted. Inside the form the chosen size row drives UpdateForm,
 * which fills and enables the edits, while typing a size works the other way and selects the row
 * through SelectMatchingSize. The flags FSettingSize and IsUpdateForm keep these two directions
 * from triggering each other. The edits show whole millimetres, whereas the printer records use
 * hundredths of a millimetre.
 */
#include "print/engine/pdfprintersetupform.h"

#include "core/ui/messages.h"
#include "platform/os/uiservices.h"
#include "print/diagnostics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace print {

namespace {

// The sheet drawn between the margin edits, with dotted guide lines towards them; only
// a picture.
class TPdfSheetPicture : public QWidget
{
public:
    explicit TPdfSheetPicture(QWidget* parent) : QWidget(parent) { setFixedSize(90, 120); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect sheet = rect().adjusted(10, 8, -10, -8);
        p.fillRect(sheet, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(sheet);
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        const QRect inner = sheet.adjusted(10, 12, -10, -12);
        p.drawRect(inner);
        p.drawLine(0, inner.top(), width(), inner.top());
        p.drawLine(0, inner.bottom(), width(), inner.bottom());
        p.drawLine(inner.left(), 0, inner.left(), height());
        p.drawLine(inner.right(), 0, inner.right(), height());
    }
};

// Without a range of its own a QSpinBox stops at 99, which would cut an A4 width of 210.
QSpinBox* MakeMillimetreEdit(QWidget* parent, const char* name)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The edits have no bounds; the PDF printer copes with what they let through.
    edit->setRange(INT_MIN, INT_MAX);
    edit->setMinimumWidth(70);
    return edit;
}

} // namespace

TPDFPrinterSetupForm::TPDFPrinterSetupForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("PDFPrinterSetupForm"));
    setWindowTitle(QStringLiteral("Ustawienia dla tworzenia pliku PDF"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QVBoxLayout(this);
    // Each label is tied to its edit as buddy, which makes the & shortcut work, and is collected
    // in FLabels so that UpdateForm can grey it together with that edit.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        FLabels.append(l);
        return l;
    };

    // The sheet.
    auto* sheet = new QGridLayout;
    c_PaperSize = new QComboBox(this);
    c_PaperSize->setObjectName(QStringLiteral("c_PaperSize"));
    e_SheetWidth = MakeMillimetreEdit(this, "e_SheetWidth");
    e_SheetHeight = MakeMillimetreEdit(this, "e_SheetHeight");
    e_MargTop = MakeMillimetreEdit(this, "e_MargTop");
    e_MargBottom = MakeMillimetreEdit(this, "e_MargBottom");
    e_MargLeft = MakeMillimetreEdit(this, "e_MargLeft");
    e_MargRight = MakeMillimetreEdit(this, "e_MargRight");
    sheet->addWidget(label(QStringLiteral("Rozmiar kartki:"), c_PaperSize), 0, 0);
    sheet->addWidget(c_PaperSize, 0, 1, 1, 3);
    sheet->addWidget(label(QStringLiteral("&szerokość (mm):"), e_SheetWidth), 1, 0);
    sheet->addWidget(e_SheetWidth, 1, 1);
    sheet->addWidget(label(QStringLiteral("&wysokość (mm):"), e_SheetHeight), 1, 2);
    sheet->addWidget(e_SheetHeight, 1, 3);
    root->addLayout(sheet);

    auto* margins = new QGridLayout;
    margins->addWidget(label(QStringLiteral("margines &górny (mm)"), e_MargTop), 0, 1, Qt::AlignHCenter);
    margins->addWidget(e_MargTop, 1, 1, Qt::AlignHCenter);
    margins->addWidget(label(QStringLiteral("margines &lewy (mm)"), e_MargLeft), 2, 0);
    margins->addWidget(e_MargLeft, 3, 0);
    margins->addWidget(new TPdfSheetPicture(this), 2, 1, 2, 1, Qt::AlignCenter);
    margins->addWidget(label(QStringLiteral("margines &prawy (mm)"), e_MargRight), 2, 2);
    margins->addWidget(e_MargRight, 3, 2);
    margins->addWidget(e_MargBottom, 4, 1, Qt::AlignHCenter);
    margins->addWidget(label(QStringLiteral("margines &dolny (mm)"), e_MargBottom), 5, 1, Qt::AlignHCenter);
    root->addLayout(margins);

    // The pattern printer.
    auto* pattern = new QHBoxLayout;
    c_PrinterList = new QComboBox(this);
    c_PrinterList->setObjectName(QStringLiteral("c_PrinterList"));
    c_PrinterList->setMinimumWidth(200);
    b_printerSetup = new QPushButton(QStringLiteral("&Ustawienia"), this);
    b_printerSetup->setObjectName(QStringLiteral("b_printerSetup"));
    pattern->addWidget(label(QStringLiteral("Drukarka wzorcow&a:"), c_PrinterList));
    pattern->addWidget(c_PrinterList, 1);
    pattern->addWidget(b_printerSetup);
    root->addLayout(pattern);

    cb_ViewPDF_default =
        new QCheckBox(QStringLiteral("Zawsze otwieraj podgląd w domyślnej przeglądarce plików PDF."), this);
    cb_ViewPDF_default->setObjectName(QStringLiteral("cb_ViewPDF_default"));
    root->addWidget(cb_ViewPDF_default);

    // The folder.
    gb_Folders = new QGroupBox(QStringLiteral("Folder dla plików PDF:"), this);
    gb_Folders->setObjectName(QStringLiteral("gb_Folders"));
    auto* folders = new QGridLayout(gb_Folders);
    rb_tempDir = new QRadioButton(QStringLiteral("Taki jak &dla plików tymczasowych"), gb_Folders);
    rb_tempDir->setObjectName(QStringLiteral("rb_tempDir"));
    rb_tempDir->setChecked(true);
    rb_Folder = new QRadioButton(gb_Folders);
    rb_Folder->setObjectName(QStringLiteral("rb_Folder"));
    e_FolderName = new QLineEdit(gb_Folders);
    e_FolderName->setObjectName(QStringLiteral("e_FolderName"));
    // Lets eventFilter see the keys pressed in the folder edit.
    e_FolderName->installEventFilter(this);
    b_FolderName = new QPushButton(QStringLiteral("..."), gb_Folders);
    b_FolderName->setObjectName(QStringLiteral("b_FolderName"));
    b_FolderName->setFixedWidth(30);
    c_OpenFolder = new QCheckBox(QStringLiteral("Otwieraj folder po zapisaniu pliku"), gb_Folders);
    c_OpenFolder->setObjectName(QStringLiteral("c_OpenFolder"));
    c_OpenFolder->setChecked(true);
    folders->addWidget(rb_tempDir, 0, 0, 1, 3);
    folders->addWidget(rb_Folder, 1, 0);
    folders->addWidget(e_FolderName, 1, 1);
    folders->addWidget(b_FolderName, 1, 2);
    folders->addWidget(c_OpenFolder, 2, 0, 1, 3);
    folders->setColumnStretch(1, 1);
    root->addWidget(gb_Folders);

    c_emailAttached = new QCheckBox(QStringLiteral("Dołącz plik do listu e-mail"), this);
    c_emailAttached->setObjectName(QStringLiteral("c_emailAttached"));
    root->addWidget(c_emailAttached);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Akceptuj"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Anuluj"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);

    // The size list: name, width and height in millimetres.
    FSizeList = {QStringLiteral("A5,150,210"), QStringLiteral("A4,210,297"), QStringLiteral("A3,297,418"),
                 QStringLiteral("\"Pobrany z drukarki\",-1,-1"), QStringLiteral("\"Dowolny rozmiar\",0,0")};
    // Rows of the combo box and entries of FSizeList share their index, which UpdateForm relies
    // on. The positions are also used as plain numbers elsewhere: 1 for A4, 3 for the printer's
    // size and 4 for a free size, so a new entry means adjusting those.
    for (const QString& entry : std::as_const(FSizeList)) {
        // Everything before the last two fields is the name: "A4,210,297" gives A4. Surrounding
        // quotes are then taken off.
        QString name = entry.section(u',', 0, -3);
        if (name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        c_PaperSize->addItem(name);
    }
    const TPrinterListing listing = InstalledPrinters();
    // The position in the listing is stored with the item, since the sort below changes the row
    // order and the printer is later chosen by that position.
    for (int i = 0; i < listing.Names.size(); ++i)
        c_PrinterList->addItem(listing.Names.at(i), i);
    c_PrinterList->model()->sort(0);
    // Adding items to an empty combo box selects one by itself; the selection is removed here,
    // before the signals are connected, so no printer is taken yet.
    c_PrinterList->setCurrentIndex(-1);

    connect(c_PaperSize, &QComboBox::currentIndexChanged, this, [this] {
        if (!FSettingSize)
            UpdateForm();
    });
    connect(e_SheetWidth, &QSpinBox::valueChanged, this, [this] { SizeEdited(); });
    connect(e_SheetHeight, &QSpinBox::valueChanged, this, [this] { SizeEdited(); });
    connect(c_PrinterList, &QComboBox::currentIndexChanged, this, [this] { PrinterChosen(); });
    connect(b_printerSetup, &QPushButton::clicked, this, [this] { PrinterSetupClicked(); });
    connect(b_FolderName, &QPushButton::clicked, this, [this] { FolderClicked(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The flag holds back the update that the index change would start, so UpdateForm runs just
    // once, by the direct call. That call fills in 210 by 297.
    FSettingSize = true;
    c_PaperSize->setCurrentIndex(1);
    FSettingSize = false;
    UpdateForm();
    // Starting margins of 5 mm, which remain unless a stored sheet or a pattern printer supplies
    // others.
    for (QSpinBox* margin : {e_MargTop, e_MargBottom, e_MargLeft, e_MargRight})
        margin->setValue(5);
    c_PaperSize->setFocus();
}

TPDFPrinterSetupForm::~TPDFPrinterSetupForm() = default;

bool TPDFPrinterSetupForm::Execute()
{
    return platform::UIServices().ExecModal(this) == QDialog::Accepted;
}

// Created on first use, so the form opens no printer device until one is needed. The device is
// made first because the printer is built on a pointer to it and depends on it from then on.
TTARN2LIBPrinter& TPDFPrinterSetupForm::Printer()
{
    if (!FPrinter) {
        FPrinterDevice = std::make_unique<TPrinterDevice>();
        FPrinter = std::make_unique<TTARN2LIBPrinter>(FPrinterDevice.get());
    }
    return *FPrinter;
}

// Counts from the end, so that the name's own text does not matter: Index 0 is the width and 1 the
// height. For "A4,210,297" these are 210 and 297. A missing or unreadable number gives 0, and so
// does an empty entry.
int TPDFPrinterSetupForm::SizeNumber(const QString& CommaText, int Index)
{
    const QStringList parts = CommaText.split(u',');
    bool ok = false;
    const int n = parts.value(parts.size() - 2 + Index).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// With true the printer row is selected and UpdateForm is called directly, since no signal would
// come if that row were already current. If reading the printer fails there, FUsePrinter ends up
// false. With false the row follows from the sizes already in the edits, so these have to be set
// before the call.
void TPDFPrinterSetupForm::SetUsePrinter(bool Value)
{
    if (Value) {
        FSettingSize = true;
        c_PaperSize->setCurrentIndex(3);
        FSettingSize = false;
        UpdateForm();
    } else {
        FUsePrinter = false;
        SelectMatchingSize();
    }
}

// Finds the row for the sizes in the edits by exact comparison, width with width and height with
// height: 210 by 297 selects A4, while 297 by 210 and 211 by 297 both select the free size.
void TPDFPrinterSetupForm::SelectMatchingSize()
{
    const int w = e_SheetWidth->value();
    const int h = e_SheetHeight->value();
    int match = 4; // "Dowolny rozmiar"
    for (int i = 0; i < FSizeList.size(); ++i) {
        const int ew = SizeNumber(FSizeList.at(i), 0);
        // Only the fixed sizes match typed values: typing -1 does not take a printer.
        if (ew > 0 && ew == w && SizeNumber(FSizeList.at(i), 1) == h) {
            match = i;
            break;
        }
    }
    // The row only follows the typed values here; the flag keeps the change from calling
    // UpdateForm.
    FSettingSize = true;
    c_PaperSize->setCurrentIndex(match);
    FSettingSize = false;
}

void TPDFPrinterSetupForm::SizeEdited()
{
    // UpdateForm sets width and height one after the other. Going from A5 to A4, the width is 210
    // while the height is still 210; without this test that passing state would switch the row to
    // the free size.
    if (IsUpdateForm)
        return;
    SelectMatchingSize();
}

// Brings the whole form in line with the current size row. A positive width is a fixed size,
// copied into the edits; 0 is the free size, which leaves the edits as they are; -1 takes sheet
// and margins from the pattern printer. With no row selected the entry is empty and is treated
// like the free size.
void TPDFPrinterSetupForm::UpdateForm()
{
    if (IsUpdateForm)
        return;
    // Set while the edits and the printer list are changed below, so that SizeEdited and
    // PrinterChosen ignore the signals this causes.
    IsUpdateForm = true;
    const QString entry = FSizeList.value(c_PaperSize->currentIndex());
    const int w = SizeNumber(entry, 0);
    const int h = SizeNumber(entry, 1);
    if (w > 0) {
        e_SheetWidth->setValue(w);
        e_SheetHeight->setValue(h);
    }
    if (w >= 0)
        FUsePrinter = false;
    if (w == -1) {
        FUsePrinter = true;
        try {
            TTARN2LIBPrinter& printer = Printer();
            // The margins are turned for landscape, so that the edits show the sheet as it will be
            // printed.
            TPrinterMargins m = printer.PrinterMargins();
            if (printer.Orientation() == TPrinterOrientation::poLandscape)
                m = TransposedMargins(m);
            // Integer division drops the part below a millimetre: 21590 shows as 215.
            e_SheetWidth->setValue(m.sheetWidth / 100);
            e_SheetHeight->setValue(m.sheetHeight / 100);
            e_MargLeft->setValue(m.LeftMarg / 100);
            e_MargTop->setValue(m.TopMarg / 100);
            e_MargRight->setValue(m.RightMarg / 100);
            e_MargBottom->setValue(m.BottomMarg / 100);
        } catch (...) {
            // An unreadable printer does not close the form. The edits keep what they held, and
            // FUsePrinter goes back to false although the printer row stays selected.
            platform::LogCurrentException(lcPrint(), "reading the pattern printer");
            FUsePrinter = false;
        }
    }
    // Sizes and margins can be edited for the fixed and free sizes but not when they come from the
    // printer.
    e_SheetWidth->setEnabled(w >= 0);
    e_MargLeft->setEnabled(w >= 0);
    e_MargRight->setEnabled(w >= 0);
    e_SheetHeight->setEnabled(h >= 0);
    e_MargTop->setEnabled(h >= 0);
    e_MargBottom->setEnabled(h >= 0);
    const bool pattern = w == -1;
    c_PrinterList->setEnabled(pattern);
    b_printerSetup->setEnabled(pattern);
    if (pattern) {
        // A printer the user has already picked is kept; only an empty selection is filled with
        // the current device.
        if (c_PrinterList->currentIndex() < 0)
            SelectPrinterName(Printer().ID());
    } else {
        // Clearing the selection makes the next change to the printer row pick the current device
        // again.
        c_PrinterList->setCurrentIndex(-1);
    }
    for (QLabel* l : std::as_const(FLabels))
        if (l->buddy())
            l->setEnabled(l->buddy()->isEnabled());
    IsUpdateForm = false;
}

// A name that is not in the list gives -1 and so clears the selection.
void TPDFPrinterSetupForm::SelectPrinterName(const QString& Name)
{
    c_PrinterList->setCurrentIndex(c_PrinterList->findText(Name, Qt::MatchExactly));
}

// Reacts only to a real choice: changes made by UpdateForm and a cleared selection are skipped.
// The index passed on is the one stored with the item, not the row, because the list is sorted.
// UpdateForm then reads the new printer's sheet and margins.
void TPDFPrinterSetupForm::PrinterChosen()
{
    if (IsUpdateForm || c_PrinterList->currentIndex() < 0)
        return;
    Printer().SetPrinterIndex(c_PrinterList->currentData().toInt());
    UpdateForm();
}

// The user may have changed the printer or its paper in the setup dialog, so both the list and the
// edits are refreshed. A cancelled dialog leaves the form as it was.
void TPDFPrinterSetupForm::PrinterSetupClicked()
{
    if (!Printer().SetupDialogExecute(this))
        return;
    // Without the flag, selecting the name would run PrinterChosen, which would set the printer
    // index again and update the form a second time.
    IsUpdateForm = true;
    SelectPrinterName(Printer().ID());
    IsUpdateForm = false;
    UpdateForm();
}

void TPDFPrinterSetupForm::FolderClicked()
{
    QString folder = e_FolderName->text();
    if (!platform::UIServices().SelectFolder(QStringLiteral("Folder dla plików PDF"), folder))
        return;
    // True for a missing path and also for one that names a file.
    if (!QFileInfo(folder).isDir()) {
        const int answer = core::AppMessageBox(QStringLiteral("Wybrany katalog nie istnieje. Czy utworzyć?"),
                                               platform::UIServices().ApplicationTitle(),
                                               platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer == platform::IDNO)
            return;
        // Creates missing parent folders as well. On failure the form keeps its former folder and
        // radio button.
        if (answer == platform::IDYES && !QDir().mkpath(folder)) {
            core::ShowMessageBox(QStringLiteral("Nie można utworzyć katalogu \"%1\".").arg(folder),
                                 platform::MB_ICONERROR);
            return;
        }
    }
    rb_Folder->setChecked(true);
    rb_tempDir->setChecked(false);
    e_FolderName->setText(folder);
}

bool TPDFPrinterSetupForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == e_FolderName && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Alt+Down opens the folder choice, as it opens the list of a combo box. The key is
        // consumed even while the button is disabled, so the edit never receives it.
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            if (b_FolderName->isEnabled())
                b_FolderName->click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Returns true only when the dialog was accepted and the settings were written to APrinter.
bool ExecutePdfPrinterSetup(TTARN2LIBPDFPrinter& APrinter, QWidget* Parent)
{
    TPDFPrinterSetupForm form(Parent);
    if (APrinter.UsePrinter()) {
        try {
            TTARN2LIBPrinter& pattern = form.Printer();
            pattern.SetID(APrinter.PrinterID());
            // An empty ID after SetID is taken to mean that the wanted printer is not there. The
            // throw leads to the same handler as any other failure in this block.
            if (pattern.ID().isEmpty())
                throw std::runtime_error("the pattern printer is not installed");
            // Stored printer data is handed over only to the driver it came from; with another
            // driver the printer keeps its own settings.
            if (pattern.DriverID() == APrinter.PrinterDriverID())
                pattern.SetPrinterData(APrinter.PatternPrinterData());
            pattern.SetOrientation(APrinter.Orientation());
            // Has to come last: it makes the form read sheet, margins and orientation from the
            // printer prepared above.
            form.SetUsePrinter(true);
        } catch (...) {
            platform::LogCurrentException(lcPrint(), "taking the pattern printer again");
            // Turning the option off here makes the next block run, so the form falls back to the
            // stored sheet.
            APrinter.SetUsePrinter(false);
        }
    }
    // A separate test rather than an else, because the handler above may just have changed the
    // answer.
    if (!APrinter.UsePrinter()) {
        const TPrinterMargins s = APrinter.StoredSheet();
        // Without a stored width the form keeps its starting values, A4 with 5 mm margins.
        if (s.sheetWidth > 0) {
            form.e_SheetWidth->setValue(s.sheetWidth / 100);
            form.e_SheetHeight->setValue(s.sheetHeight / 100);
            form.e_MargLeft->setValue(s.LeftMarg / 100);
            form.e_MargTop->setValue(s.TopMarg / 100);
            form.e_MargRight->setValue(s.RightMarg / 100);
            form.e_MargBottom->setValue(s.BottomMarg / 100);
            // Called after the edits are filled, since it picks the size row from them.
            form.SetUsePrinter(false);
        }
    }
    form.cb_ViewPDF_default->setChecked(APrinter.AutoLaunch());
    form.rb_tempDir->setChecked(APrinter.TempFolderPDF());
    form.rb_Folder->setChecked(!APrinter.TempFolderPDF());
    form.e_FolderName->setText(APrinter.FolderPDF());
    form.c_OpenFolder->setChecked(APrinter.OpenFolderAfterSave());
    form.c_emailAttached->setChecked(APrinter.SendEmail());

    if (!form.Execute())
        return false;
    // Uses the form's flag, not the selected row: when the pattern printer could not be read the
    // flag is false, and the values in the edits are stored instead.
    APrinter.SetUsePrinter(form.UsePrinter());
    if (form.UsePrinter()) {
        APrinter.SetSourcePrinter(&form.Printer());
    } else {
        // Millimetres to hundredths, kept inside the record's range.
        const auto hundredths = [](const QSpinBox* edit) {
            // Multiplied in 64 bits because the edits accept the full int range: 210 gives 21000,
            // while 30000000 would give 3000000000 and is held at INT_MAX.
            return int32_t(std::clamp<qint64>(qint64(edit->value()) * 100, INT_MIN, INT_MAX));
        };
        TPrinterMargins s;
        s.sheetWidth = hundredths(form.e_SheetWidth);
        s.sheetHeight = hundredths(form.e_SheetHeight);
        s.LeftMarg = hundredths(form.e_MargLeft);
        s.TopMarg = hundredths(form.e_MargTop);
        s.RightMarg = hundredths(form.e_MargRight);
        s.BottomMarg = hundredths(form.e_MargBottom);
        s.lpx = s.lpy = 0;
        APrinter.SetStoredSheet(s);
    }
    APrinter.SetAutoLaunch(form.cb_ViewPDF_default->isChecked());
    APrinter.SetTempFolderPDF(form.rb_tempDir->isChecked());
    APrinter.SetFolderPDF(form.e_FolderName->text());
    APrinter.SetSendEmail(form.c_emailAttached->isChecked());
    APrinter.SetOpenFolderAfterSave(form.c_OpenFolder->isChecked());
    APrinter.SetFileNameMask(QString());
    APrinter.ClearMarginsCache();
    return true;
}

} // namespace print
