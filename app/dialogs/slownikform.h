#pragma once

// User dictionaries: the phrases a field is offered (its data link's dictionaries and
// the user's switches for that field), the editor "Edycja słowników", the choice
// "Wybór słowników" and the exchange file "#SLOWNIKv1.0#".

#include "interfaces/documentstore.h"
#include "interfaces/enginedocument.h"
#include "interfaces/vkd5intf.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace app {

using interfaces::IFormularzeZUV_DictionaryFile;

// The stored form of a line break inside a phrase, and the memo's sign for it.
inline const QString kPhraseLineBreak = QStringLiteral(u"\u02D9\u0163");
QString PhraseToMemo(const QString& Stored);
QString MemoToPhrase(const QString& Memo);

// The dictionaries a field uses: the comma items of what its link symbols stand for
// (each line of LinkSymbols in turn; the items of LinkSymbols themselves when they
// stand for nothing), then the field's switches: "1" adds a dictionary, anything else
// removes it.
QStringList DictionariesForField(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol,
                                 const QString& LinkSymbols, const QString& FieldSymbol);

// The pages viewer's dictionary events, answered from the window's table.
// DataLinkSymbols := the field's dictionaries, one per line.
void PagesViewerGetDataLinkSymbols(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol,
                                   QString& DataLinkSymbols, const QString& DataLinkSymbolsDef,
                                   const QString& FieldSymbol);
// The phrases of the field's dictionaries in order, each once (letter case ignored) in
// the form of its first occurrence, one per line.
void PagesViewerGetDictionaryStrings(IFormularzeZUV_DictionaryFile* DictFile, const QString& FormSymbol, bool& Exists,
                                     bool& WordsSeparate, QString& DictionaryStrings, const QString& DataLinkSymbols,
                                     const QString& FieldSymbol);

// A dictionary symbol "Dodaj" may create: not the reserved "~UserDict" and none of the
// characters that would break the table's section names or the "~UserDict" lists
// ("[", "]", "=", ",", ";", quotes, control characters). Blanks were turned into "_"
// before.
bool IsAcceptableDictionarySymbol(const QString& Symbol);

class TDictionarySelectForm : public QDialog
{
public:
    explicit TDictionarySelectForm(QWidget* Parent);
    QListWidget* List() const { return FList; }
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
    QToolButton* bAll = nullptr;

private:
    void OKClick();
    void AllClick();
    QListWidget* FList;
};

class TEdycjaSlownikowForm : public QDialog
{
public:
    explicit TEdycjaSlownikowForm(QWidget* Owner);

    void SetFormDef(interfaces::IVKD5DefinicjaFormularza* Value);
    void SetDoc(interfaces::IFormularzeZUV_Doc* Value);
    void SetDictFile(IFormularzeZUV_DictionaryFile* Value) { FDictFile = Value; }
    void SetFieldSymbol(const QString& Value);
    QString FieldSymbol() const;

    void FillDictionaries();
    void LoadFieldDictionaries();
    void ApplyFieldDictionaries();
    void UpdateButtons();

    // The exchange file: UTF-8 with a byte-order mark, CR LF, the header line, then per
    // dictionary "[symbol]" and its phrases as stored.
    static void ExportDictionary(IFormularzeZUV_DictionaryFile* DictFile, const QString& FileName,
                                 const QStringList& Slowniki);
    // Reads an exchange file or a database's SLOWNIK.DTA into the table; false (with
    // the error box for a file without the header) when nothing was read.
    static bool ImportDictionary(IFormularzeZUV_DictionaryFile* DictFile, const QString& FileName, bool Replace);

    // The controls, for the tests.
    QLineEdit* eFormulCaption = nullptr;
    QComboBox* eFieldsSymbols = nullptr;
    QListWidget* ListaSlownikow = nullptr;
    QPushButton* bAddSlownik = nullptr;
    QPushButton* bDeleteSlownik = nullptr;
    QPushButton* bSave = nullptr;
    QPushButton* bLoad = nullptr;
    QPlainTextEdit* ListaSlow = nullptr;
    QPushButton* bEditSlowa = nullptr;
    QPushButton* bSaveSlowa = nullptr;
    QPushButton* bCancelSlowa = nullptr;
    QPushButton* bClose = nullptr;
    QMenu* pmLoad = nullptr;

    void AddClick();
    void DeleteClick();
    void EditClick();
    void SaveWordsClick();
    void CancelWordsClick();
    void ExportClick();
    void ImportClick(bool Replace);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void done(int Result) override;

private:
    void SelectionChanged();
    void FieldChanged();
    QString SelectedSymbol() const;
    void LoadPhrases();
    void SetEditing(bool Value);

    platform::IntfPtr<IFormularzeZUV_DictionaryFile> FDictFile;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> FFormDef;
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> FDoc;
    QString FListaSlowOrg;
    QStringList FSlownikiSelectedOrg;
    // The field whose choice the list shows.
    QString FShownField;
    bool FFilling = false;
};

// Opens the editor modally (through the UI services); true.
bool ShowDictionaryEditor(QWidget* Owner, IFormularzeZUV_DictionaryFile* DictFile,
                          interfaces::IVKD5DefinicjaFormularza* FormDef, const QString& FieldSymbol,
                          interfaces::IFormularzeZUV_Doc* Doc);

} // namespace app
