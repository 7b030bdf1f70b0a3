#pragma once

#include "app/exchange/exchangetext.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace app {

// "Import danych ze schowka": the paste's choice of the source section (clipboard,
// data file or open document), the target ("Nowy" or an open document), the lines to
// take over and how they are mapped. It hands the chosen lines back as a small
// exchange text of their own (SelectedData).
class TImportClipboardForm : public QDialog
{
    Q_OBJECT

public:
    explicit TImportClipboardForm(QWidget* Parent = nullptr);
    ~TImportClipboardForm() override;

    // The open documents' exchange text; re-reads the source and refills every list.
    void SetDataDok(const QString& ADataDok);
    // The target hint; after the dialog, the chosen target's document ID (empty:
    // "Nowy").
    QString EditingDokID() const;
    void SetEditingDokID(const QString& Value);
    QString EditingFieldSymbol() const { return FEditingFieldSymbol; }
    void SetEditingFieldSymbol(const QString& Value);
    // A text read in place of the clipboard (OnlySimulateClipText) or ahead of it.
    QString SimulateClipText() const { return FSimulateClipText; }
    void SetSimulateClipText(const QString& Value);
    bool OnlySimulateClipText() const { return FOnlySimulateClipText; }
    void SetOnlySimulateClipText(bool Value) { FOnlySimulateClipText = Value; }

    // "[section]", the format header lines, then the chosen lines in list order.
    QString SelectedData() const;
    // The target's field names from the start field on, joined by commas (with
    // "dane stałe", the whole target text).
    QString ItemsOut() const;
    // The source section's data-link list (ID=section name lines).
    QStringList ListaSekcjiIn() const { return FListaSekcjiDanych; }

    // The OK button's checks; true when the dialog may close with OK. The automatic
    // choices are made first.
    bool BitBtn1Click();
    // The automatic choices of source, target and start field.
    void AutoChoose();

    // Converts a simple data text into the exchange text (class function).
    static bool ConvertSimpleTXTToCliboardFormat(const QString& tx, const QString& capt, QString& ConvertedText,
                                                 QString& ErrorText);

    // The controls, as the form names them.
    QComboBox* cbZFormularza = nullptr;
    QPushButton* bFindFile = nullptr;
    QPushButton* BitBtn3 = nullptr; // "Zaznacz wszystkie"
    QCheckBox* cNotEmpty = nullptr;
    QCheckBox* cDaneStale = nullptr;
    QListWidget* lb_dane = nullptr;
    QComboBox* cbDoFormularza = nullptr;
    QCheckBox* cIgnorujNumert = nullptr;
    QComboBox* cbOdPola = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Importuj"
    QPushButton* BitBtn2 = nullptr; // "Anuluj"
    QCheckBox* cZastepuj = nullptr;
    QCheckBox* cCopyEDeklaracje = nullptr;

    // The file button: asks for a file and makes it the source.
    void bFindFileClick();
    // Makes a data file's text the source (converted); false with the error shown.
    bool LoadSourceFile(const QString& FileName);

private:
    void ReadSource();
    void ChooseAutomatically();
    void FillComboBoxes();
    void WypelnijListeDanych();
    void WypelnijCbOdPola();
    // "Zaznacz wszystkie": every selectable line at once.
    void SelectAllLines();
    void UpdateControls();
    // The display text of a field line; empty when the line is not shown.
    QString LineText(const QString& Line, bool CaptionWhenEmpty) const;
    QString SourceSection() const;
    QString TargetSection() const;
    static QString SectionCaption(const QString& Section);

    TExchangeIni Ini;
    QStringList ZeSchowkaList, ZPlikuList, JestTakzeWSchowku;
    QStringList FLista, FListaSekcjiDanych, FListaOut;
    QStringList sectionsIn, sectionsOut;
    QSet<QString> FFromText; // lower-case names of the sections of the read text
    QString FDataDok;
    QString FEditingDokID, FEditingFieldSymbol;
    QString FSimulateClipText;
    bool FOnlySimulateClipText = false;
    QString FInternalDecimalSeparator, FInternalThousandSeparator, FInternalDateSeparator, FInternalShortDateFormat;
    bool FIsUserSymbols = false;
    bool FZaznaczListeDanych = false;
    bool FTrwawypelnijListeDanych = false;
};

} // namespace app
