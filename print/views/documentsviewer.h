#pragma once
// The document viewer: the pages of the filled documents of a form set as page panels
// in rows inside a scroll area, and the documents editor on top of it, which opens an
// in-place editor over a field and commits the typed text into the field data.
//
// Panels are placed relative to the viewport (the content offset subtracted), so no
// child coordinate grows with the document.
#include "print/views/pagepanel.h"
#include "print/views/timersource.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace core {
class TFormula;
class TDateAnalyze;
} // namespace core

namespace model {
class TVKD2CustomFieldData;
class TVKD2FormulData;
} // namespace model

namespace print {

class TVKD2VCLCustomEdit;

class TVKD2VCLCustomDocumentViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Row layout in pixels.
    static constexpr int kMarginLeft = 5;
    static constexpr int kMarginRight = 5;
    static constexpr int kMarginTop = 20;
    static constexpr int kMarginBottom = 10;
    static constexpr int kGapX = 5;
    static constexpr int kGapY = 30;

    explicit TVKD2VCLCustomDocumentViewer(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomDocumentViewer() override;

    TVKD2VCLFormuls* Formuls() const { return FFormuls; }
    void SetFormuls(TVKD2VCLFormuls* Value);
    int PagePanelsCount() const { return int(FPagePanels.size()); }
    TVKD2VCLCustomPagePanel* PagePanels(int Index) const { return FPagePanels.at(Index); }
    // Replaces the panel at that position (appends past the end): the old one is
    // detached, and freed when the viewer made it; the new one is attached there.
    // A panel from outside stays its owner's: detaching gives it back to its former
    // parent, and its destruction takes it off the list.
    void SetPagePanels(int Index, TVKD2VCLCustomPagePanel* Value);
    // Whether the viewer made the panel (and so frees it).
    bool OwnsPanel(const TVKD2VCLCustomPagePanel* APanel) const;
    // -1: fit the widest row to the width.
    double Scale() const { return FScale; }
    void SetScale(double Value) { FScale = Value; }
    int ColumnPageCount() const { return FColumnPageCount; }
    void SetColumnPageCount(int Value) { FColumnPageCount = Value < 1 ? 1 : Value; }
    // Which pages of which documents to show (see pagechoice.h); empty: every
    // default page of every document. Stored only: UpdatePanels reads it.
    QString PagesSpecification() const { return FPagesSpecification; }
    void SetPagesSpecification(const QString& Value) { FPagesSpecification = Value; }
    // Empty: the symbols of all layers of all definitions of the set.
    QString VisibleLayersSymbols() const;
    // Every panel gets the value read back.
    void SetVisibleLayersSymbols(const QString& Value);
    // "symbol=caption" of every layer, once: of the shown pages, or of every page of
    // every definition of the set.
    void GetLayers(QStringList& LayerList, bool VisiblePanelsOnly) const;
    // Rotation in tenths of a degree, margins in pixels: given to the panels by
    // UpdatePanels (the rotation to existing panels too).
    int AnglePages() const { return FAnglePage; }
    void SetAnglePages(int Value) { FAnglePage = Value; }
    int PanelsMarginX() const { return FPanelsMarginX; }
    int PanelsMarginY() const { return FPanelsMarginY; }
    void SetPanelsMarginX(int Value) { FPanelsMarginX = Value; }
    void SetPanelsMarginY(int Value) { FPanelsMarginY = Value; }
    // Kept for descendants; a change of the visibility lays the pages out again.
    QStringList& PageLabels() { return FPageLabels; }
    bool PageLabelsVisible() const { return FPageLabelsVisible; }
    void SetPageLabelsVisible(bool Value);
    // The viewer and every panel.
    void Repaint();
    // Every panel records its page again and repaints.
    virtual void RepaintAll();

    // One panel per default page of every document of the set, in the set's order.
    virtual void UpdatePanels();
    // Rows from the content's top-left corner; sets the scroll ranges.
    virtual void UpdatePanelsPosition();
    // Every panel repaints those elements.
    virtual void RepaintElements(const std::vector<model::TVKD2BasicGraph*>& AElements);
    virtual void RepaintModifiedElements() { }

    int ContentHeight() const { return FContentHeight; }
    // The scale at which the widest row fills the width (pixels between the margins).
    double FitScale(int AvailableWidth) const;
    // The rows' height with the margins and gaps at a scale.
    int TotalHeight(double scale) const;
    // The panel under a point of the viewport; nil between pages.
    TVKD2VCLCustomPagePanel* PanelAt(QPoint AViewportPoint) const;
    QCursor MovePageCursor() const { return FMovePageCursor; }
    void SetMovePageCursor(const QCursor& Value) { FMovePageCursor = Value; }
    // A release this close to the press point (both axes, pixels) is a click.
    static constexpr int kClickTolerance = 3;
    // (Sender, click point in the viewport, var Used)
    std::function<void(QObject*, QPoint, bool&)> OnMouseClick;
    // Sets the move cursor when the button is held; public, so tests need not wait.
    void CursorTimerFired();
    bool Dragging() const { return FMouseActive; }
    // Lays the pages out after the last resize; public, so tests need not wait.
    void UpdateTimerFired();
    bool UpdateTimerActive() const;
    // While a drag holds the pointer outside the client area, every 50 ms; public, so
    // tests need not wait.
    void DragTimerFired();
    bool DragTimerActive() const;

protected:
    // A click that OnMouseClick left unused; the documents editor opens a field there.
    virtual void MouseClick(QPoint AViewportPoint);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The vertical bar moves by the wheel's delta in pixels (120 a notch).
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void ClearPanels();
    // A panel leaves the list; Destroyed: its owner is destroying it (only its address
    // may be compared).
    virtual void PanelDetaching(TVKD2VCLCustomPagePanel*, bool /*Destroyed*/) { }

    std::vector<TVKD2VCLCustomPagePanel*> FPagePanels; // children of the viewport
    QPointer<TVKD2VCLFormuls> FFormuls;

private:
    // Puts the panel at the position of the list (appended when none; moved when
    // listed) and makes it a page of this viewer.
    void AttachPanel(TVKD2VCLCustomPagePanel* APanel, int Position);
    // Off the list; freed when the viewer made it.
    void DetachPanel(TVKD2VCLCustomPagePanel* APanel);
    static QString ClonePageKey(const QString& FormulDataID, int PageDefID, int Index);
    void UpdateScrollRanges();
    QString FPagesSpecification;
    // The clone page made for a document's page at a further page number: reused by the
    // next update.
    std::map<QString, int> FClonePages;
    std::unique_ptr<TPrintTimer> FCursorTimer; // 500 ms
    std::unique_ptr<TPrintTimer> FUpdateTimer; // 50 ms after a resize
    std::unique_ptr<TPrintTimer> FDragTimer; // 50 ms while a drag is outside the client area
    QCursor FMovePageCursor{Qt::SizeAllCursor};
    bool FMouseActive = false;
    QPoint FMousePress;
    QPoint FMouseLast;
    int FColumnPageCount = 1;
    double FScale = 100;
    QString FVisibleLayersSymbols;
    int FAnglePage = 0;
    int FPanelsMarginX = 0;
    int FPanelsMarginY = 0;
    QStringList FPageLabels;
    bool FPageLabelsVisible = false;
    // Panels the viewer made; an outside panel's former parent, given back on detaching.
    std::vector<const TVKD2VCLCustomPagePanel*> FOwnedPanels;
    struct TOutsidePanel
    {
        QPointer<QWidget> Parent;
        bool HadParent = false; // a parent that goes while the panel is lent owned it
        QMetaObject::Connection Watch; // its destruction takes it off the list
    };
    std::map<const TVKD2VCLCustomPagePanel*, TOutsidePanel> FOutsidePanels;
    std::vector<QRect> FContentRects; // each panel's rectangle in content coordinates
    int FContentHeight = 0;
    int FContentWidth = 0;
    int FFitWidth = 0; // the client width the last fit was made for
};

class TVKD2VCLCustomDocumentsEditor : public TVKD2VCLCustomDocumentViewer
{
    Q_OBJECT
public:
    using TEditOpenQueryEvent = std::function<void(QObject* Sender, TVKD2VCLCustomPagePanel* PagePanel,
                                                   model::TVKD2CustomFieldData* FieldData, bool& CanOpen)>;
    using TEditCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;
    using TEditEvent =
        std::function<void(QObject* Sender, TVKD2VCLCustomPagePanel* PagePanel, model::TVKD2FieldDefinition* FieldDef)>;
    using TCalculateEvent =
        std::function<void(QObject* Sender, model::TVKD2CustomFieldData* DataField, TVKD2VCLFormuls* Formuls)>;

    // The in-place editor's lowered inner bevel, pixels.
    static constexpr int kEditorBevelWidth = 2;

    explicit TVKD2VCLCustomDocumentsEditor(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomDocumentsEditor() override;

    TVKD2VCLCustomEdit* Editor() const;
    TVKD2VCLCustomPagePanel* EditPagePanel() const { return FEditPagePanel; }
    model::TVKD2FieldDefinition* EditFieldDef() const { return FEditFieldDef; }
    bool EditorEnable() const { return FEditorEnable; }
    // False closes (and so commits) the open editor.
    void SetEditorEnable(bool Value);
    bool EditingSystemSettings() const { return FEditingSystemSettings; }
    void SetEditingSystemSettings(bool Value) { FEditingSystemSettings = Value; }

    // Whether an editor is open afterwards.
    virtual bool OpenEdit(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* FieldDef, bool ByMouse);
    // Commits a precision or float editor; always true.
    virtual bool CloseEdit();
    virtual bool CloseQueryEdit();
    virtual bool OpenEditQuery(TVKD2VCLCustomPagePanel* APanel, model::TVKD2CustomFieldData* FieldData, bool ByMouse);
    virtual void UpdateEditorPosition(TVKD2VCLCustomPagePanel* APanel);
    // The open editor shows the field data again (after a calculation changed it).
    virtual void UpdateEditorValue();
    // The open editor is closed (committed) first: it lives on a panel that goes.
    void UpdatePanels() override;
    void UpdatePanelsPosition() override;
    void RepaintModifiedElements() override;
    // Tab and Shift+Tab in an open editor ask OnGetNextEdit for the field to go to.
    std::function<void(QObject*, model::TVKD2FieldDefinition*&, bool Backwards)> OnGetNextEdit;
    void MoveToNextEdit(bool Backwards);
    // The field rectangles under the point show their mouse frame, the page's others not.
    void UpdateMouseFrames(QPoint AViewportPoint);
    // When the mouse leaves: no mouse frame on any panel.
    void ClearMouseFrames();
    // The typed text into the field data by the field's kind.
    void CommitEditor();
    // The editor's panel's document; nil without one.
    model::TVKD2FormulData* EditDocument() const;
    // The field data the editor works on (the main field's for a switch field).
    model::TVKD2CustomFieldData* FieldDataFor(TVKD2VCLCustomPagePanel* APanel,
                                              model::TVKD2FieldDefinition* FieldDef) const;

    // Raised on opening, after the editor is placed and before OnEditOpen: (Sender, the
    // field data, out formula, out page identifier); what it answers is the handler's.
    std::function<void(QObject* Sender, model::TVKD2CustomFieldData* ADataField, QString& AFormul, int& PageID)>
        OnGetSubfieldFormul;
    // May supply a control shown under the open editor: (Sender, the field data, out
    // control). The control stays its owner's: it is hidden and given back on close.
    std::function<void(QObject* Sender, model::TVKD2CustomFieldData* DataField, QWidget*& AControl)> OnGetControl;
    QWidget* ControlForEditor() const { return FControlForEditor; }
    // Puts the control below the editor's bottom-left corner (in the viewport) and shows
    // it; hides it without a shown editor.
    virtual void UpdateControlForEdit();

    TEditOpenQueryEvent OnEditOpenQuery;
    TEditCloseQueryEvent OnEditCloseQuery;
    TEditEvent OnEditOpen;
    TEditEvent OnEditClose;
    TCalculateEvent OnCalculate;
    std::function<void(QObject*, const std::vector<model::TVKD2BasicGraph*>&)> OnElementsUpdate;

protected:
    void MouseClick(QPoint AViewportPoint) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // The control under the editor follows the pages.
    void scrollContentsBy(int dx, int dy) override;
    // The open editor lives on a panel: it closes before its panel goes.
    void PanelDetaching(TVKD2VCLCustomPagePanel* APanel, bool Destroyed) override;
    // False for an editor whose in-place control only marks a field: nothing it shows
    // is written into the field data (no commit on close, a check box does not cycle).
    bool FEditsFieldData = true;

private:
    // The last steps of opening: the formula query, OnEditOpen, the extra control.
    void FinishOpen(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* FieldDef,
                    model::TVKD2CustomFieldData* FieldData);
    QPointer<QWidget> FControlForEditor;
    QPointer<QWidget> FControlParent; // the control's parent before it was shown here
    // A switch field: a check-box editor over its drawings, committing every change.
    bool OpenSwitchEdit(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* FieldDef,
                        model::TVKD2CustomFieldData* FieldData, bool ByMouse);
    std::unique_ptr<core::TDateAnalyze> FDateAnalyze;
    model::TVKD2FieldDefinition* FEditFieldDef = nullptr; // one reference held
    bool FEditingSystemSettings = false;
    // A child of its panel: a panel freed by its owner takes the editor with it.
    QPointer<TVKD2VCLCustomEdit> FEditor;
    bool FEditorEnable = true;
    QPointer<TVKD2VCLCustomPagePanel> FEditPagePanel;
    // Its address, compared while the panel is being destroyed (when it is no longer one).
    const TVKD2VCLCustomPagePanel* FEditPanelAddress = nullptr;
    std::unique_ptr<core::TFormula> FFormula;
};

} // namespace print
