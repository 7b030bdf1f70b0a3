#pragma once

// One open document in the editor: the page drawers of its pages, its document data
// and form definition, captions, editing flags, calculation, the error test and the
// hidden errors, and the events of its drawers passed on to whoever shows it.

#include "editor/classes/rysownik.h"
#include "editor/controls/timersource.h"
#include "interfaces/documentobserver.h"
#include "interfaces/vkd5intf.h"

#include <QGraphicsItem>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace model {
class IVKD5DaneDokumentu;
}

namespace editor {

// One open document in the editor. It watches its engine document: whatever changed
// the data (a calculation, a load, undo, a paste, clearing) reaches the page as a
// notice, and the rectangles of the fields the notice names show their texts again.
class TFMDokument : public QObject, private interfaces::IDocumentObserver
{
    Q_OBJECT
public:
    explicit TFMDokument(QObject* AOwner = nullptr);
    ~TFMDokument() override;

    model::IVKD5DaneDokumentu* DaneDokumentu() const { return FDaneDokumentu.Get(); }
    void SetDaneDokumentu(model::IVKD5DaneDokumentu* Value);
    interfaces::IVKD5DefinicjaFormularza* DefFormularza() const { return FDefFormularza.Get(); }
    // Builds the drawers of the definition's pages (once per definition).
    void SetDefFormularza(interfaces::IVKD5DefinicjaFormularza* Value);

    int RysownikCount() const { return int(FRysownik.size()); }
    // Past the end: none.
    TFMRysownik* Rysownik(int Index) const;

    // --- captions
    QString LongCaption() const;
    QString ShortCaption() const;
    void SetLongCaption(const QString& Value) { FLongCaption = Value; }
    void SetShortCaption(const QString& Value) { FShortCaption = Value; }
    QString UserCaption() const;
    void SetUserCaption(const QString& Value);
    QString UserCaptionReal() const;
    bool HelpExists() const;
    QString HelpURL() const;

    // --- flags, passed on to every drawer
    bool DetailedErrors = false;
    bool Editing() const { return FEditing; }
    void SetEditing(bool Value);
    bool EditingReadOnly() const { return FEditingReadOnly; }
    void SetEditingReadOnly(bool Value);
    bool FieldRectCreating() const { return FFieldRectCreating; }
    void SetFieldRectCreating(bool Value);
    bool FieldRectVisible() const { return FFieldRectVisible; }
    void SetFieldRectVisible(bool Value);
    const IUserFontForEditor& FontForEditor() const { return FFontForEditor; }
    void SetFontForEditor(const IUserFontForEditor& Value);
    QMarginsF PagesMargins{10, 10, 10, 10};
    // Where the drawers go (the viewer's scene item); none: they stand alone.
    QGraphicsItem* ParentControl = nullptr;
    bool ToDelete = false;
    int LP() const { return FLP; }
    void SetLP(int Value);

    // --- calculation and errors
    void Calculate(interfaces::IFormularzeZUV_DataField* ASenderDataField);
    void TestingErrors();
    // Refreshes every open document (all windows and tabs): with Allways the texts of
    // all fields, otherwise their frames and fills. Changed values reach the pages
    // through the documents' notices, so nothing here looks for changes.
    static void AktualizujTekstyWDokumentach(bool Allways);
    void AktualizujTekstyElementow();
    void AddHideError(const QString& IDErr);
    void RemoveHideError(const QString& IDErr);
    bool IsHideError(const QString& ErrID) const;
    QString HideErrors() const;
    void ErrorsChanged();

    // --- editing
    TFieldRectangle* GetNextFieldRectangleByDataField(TFieldRectangle* ACurrent,
                                                      interfaces::IFormularzeZUV_DataField* ADataField,
                                                      bool APrevious) const;
    bool OpenEditor(const QString& FieldSymbol, bool NextToCurrent);
    bool StopEditor(bool Always);
    bool IsEditing() const;

    // --- events
    std::function<void(TFMDokument* Sender, TFMDokument* SenderDokument, interfaces::IFormularzeZUV_DataField* Field)>
        OnAfterCalculate;
    std::function<void(TFMDokument*)> OnAfterStartEditor, OnAfterStopEditor, OnChangeEditorValue, OnErrorsUpdate,
        OnEditorMenuUpdate, OnLoadDaneStale, OnDictionaryEdit;
    std::function<void(TFMDokument*, bool& CanStop)> OnCanStopEditor;
    std::function<void(TFMRysownik*, QPointF ScreenPosition, bool& Popup)> OnPopupMenuEditor;
    // The dictionary hooks, copied into every drawer.
    void SetDictionaryHooks(decltype(TFMRysownik::OnGetDictionaryStrings) Get,
                            decltype(TFMRysownik::OnGetDataLinkSymbols) Links,
                            decltype(TFMRysownik::OnSaveNewDictionaryStrings) Save,
                            decltype(TFMRysownik::OnDeleteDictionaryStrings) Delete);

    // Every document of the editor (all windows and tabs).
    static const std::vector<TFMDokument*>& Dokumenty();

private:
    void BuildDrawers();
    void ConnectDrawer(TFMRysownik* Drawer);
    // Watches the engine document of the document data (none: watches nothing).
    void Observe(model::IVKD5DaneDokumentu* Data);
    void DocumentChanged(interfaces::IFormularzeZUV_Doc& Document, const interfaces::TDocumentChange& Change) override;

    platform::IntfPtr<model::IVKD5DaneDokumentu> FDaneDokumentu;
    platform::IntfPtr<interfaces::IDocumentObservable> FObserved;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> FDefFormularza;
    bool FEditing = false;
    bool FEditingReadOnly = false;
    bool FFieldRectCreating = true;
    bool FFieldRectVisible = true;
    IUserFontForEditor FFontForEditor;
    std::vector<QPointer<TFMRysownik>> FRysownik;
    QString FShortCaption, FLongCaption;
    std::unique_ptr<TEditorTimer> FTimerErrorsChange;
    int FLP = 0;
    decltype(TFMRysownik::OnGetDictionaryStrings) FOnGetDictionaryStrings;
    decltype(TFMRysownik::OnGetDataLinkSymbols) FOnGetDataLinkSymbols;
    decltype(TFMRysownik::OnSaveNewDictionaryStrings) FOnSaveNewDictionaryStrings;
    decltype(TFMRysownik::OnDeleteDictionaryStrings) FOnDeleteDictionaryStrings;
};

// Form notices that carry no document ID of their own: the document keeps their
// hiding in the process-wide hidden list.
bool IsFormNoticeID(const QString& IDErr);

} // namespace editor
