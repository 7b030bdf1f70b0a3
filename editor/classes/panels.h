#pragma once

// The two callouts beside the field under the pointer or in the editor: its buttons
// (help, value list, notes, adder, calculation lock, special function, calendar) and
// its information (errors, warnings, notices). Both are child widgets of the window's
// layout above the pages; their scale multiplies their sizes and fonts. They fade
// through the callout's opacity effect, close one tick after being asked and free
// themselves. Where they go is decided by pure functions, tested as tables.

#include "editor/controls/resourceform.h"
#include "editor/controls/timersource.h"
#include "interfaces/enginedocument.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPropertyAnimation;
class QScrollArea;

namespace editor {

class TControlSizeGrip;
class TFMErrorBox;
class TFMXSpeedButton;

using TCalloutSide = TCalloutPanel::TCalloutPosition;

// What a panel points at. A plain widget is asked through its geometry; a field
// rectangle (not a child widget of the window) answers for itself.
class IPanelTarget
{
public:
    virtual ~IPanelTarget() = default;
    // The target's rectangle in the coordinates of the panel's parent.
    virtual QRectF PanelTargetRect(QWidget* PanelParent) const = 0;
    virtual bool PanelTargetVisible() const = 0;
};

// --- placement -----------------------------------------------------------------------

struct TButtonsPlacement
{
    QPointF Pos; // in the parent's coordinates
    QSizeF Size; // unscaled, with the callout on Side
    TCalloutSide Side = TCalloutPanel::cpLeft;
};

// The buttons panel beside the control R inside the area A (both in the parent's
// coordinates): left of it, else above, else right (no room below), else below. Size is
// the unscaled size with the callout on Side; a move between a horizontal and a
// vertical side trades the callout's length between width and height.
TButtonsPlacement PlaceButtonsPanel(const QRectF& R, const QRectF& A, QSizeF Size, qreal Scale, TCalloutSide Side,
                                    qreal CalloutLength);

struct TInfoPlacement
{
    QPointF Pos;
    qreal Height = 0; // unscaled; smaller than asked when cut at the top
    TCalloutSide Side = TCalloutPanel::cpTop;
    qreal ArrowOffset = 0; // unscaled, from the panel's left
    bool Cut = false;
};

// The info panel centred under R (kept inside A, the arrow kept on the field), above it
// when short of room below (cut at the parent's top), and above it when it would cover
// the excluded rectangle.
TInfoPlacement PlaceInfoPanel(const QRectF& R, const QRectF& A, QSizeF Size, qreal Scale, qreal CalloutWidth,
                              const QRectF& Excluded);

// The panel's width for its messages (AutoSize): half the box when it is more than
// three times the field, at least the field and 100, at most 0.95 of the area.
qreal InfoPanelAutoWidth(qreal BoxWidth, qreal ControlWidth, qreal AreaWidth, qreal Scale);

// --- keys ----------------------------------------------------------------------------

enum class TPanelButton { None, Help, List, Notes, Adder, Lock, SpecFunction, Calendar };

struct TButtonsKeyFlags
{
    bool IsHelp = false;
    bool IsList = false;
    bool CanAdder = false;
    bool IsCalendar = false;
    bool CanNotes = false;
    bool IsSpecFunction = false;
};

// The button a key clicks: F1 help, F2 list, F3 adder, Ctrl+D or F2 calendar, F4 notes,
// F5 or F2 special function; the first rule that holds wins.
TPanelButton ButtonForKey(int Key, Qt::KeyboardModifiers Shift, const TButtonsKeyFlags& Flags);

// --- the panels ----------------------------------------------------------------------

// What the buttons panel and the info panel share: the callout they show, the control
// they point at, the fade in and out, and the close one tick later that the pointer on
// the panel holds back.
class TFieldPanelBase : public QWidget
{
public:
    QObject* Control() const { return FControl; }
    void SetControl(QObject* Value);
    qreal Scale() const { return FScale; }
    bool Active() const { return FActive; }
    TCalloutPanel* Callout() const { return cPanel; }
    QPropertyAnimation* OpacityAnimation() const { return fa_opacity; }
    bool ClosePending() const { return FCloseTimer != nullptr; }
    // Closes one tick later and frees itself; asked while the pointer is on the panel,
    // when the pointer leaves it.
    void Close();

protected:
    // The resource form's callout panel CalloutName and its fade animation.
    TFieldPanelBase(QWidget* Parent, const QString& CalloutName, const QString& AnimationName);
    // Fades in: slowly to GhostOpacity (Ghost), else quickly to opaque; shows the panel
    // when its control is visible.
    void FadeIn(bool Ghost, qreal GhostOpacity);
    // The close waits while this answers true.
    virtual bool HoldsClose() const { return false; }
    void PointerEnter();
    void PointerLeave(int CloseDelayMs);
    // False when the scale is no new positive value.
    bool ChangeScale(qreal Value);

    TCalloutPanel* cPanel = nullptr;
    QPropertyAnimation* fa_opacity = nullptr;
    std::unique_ptr<TEditorTimer> FCloseTimer;
    QPointer<QObject> FControl;
    bool FActive = false;
    bool FPointerOn = false;
    qreal FScale = 1;
    qreal FCalloutLength = 7, FCalloutWidth = 10;
};

class TButtonsPanel : public TFieldPanelBase
{
    Q_OBJECT
public:
    explicit TButtonsPanel(QWidget* Parent = nullptr);
    ~TButtonsPanel() override;

    void SetScale(qreal Value);

    bool IsAdder = false, IsCalcLock = false, IsCalendar = false, IsHelp = false, IsList = false, IsNotes = false,
         IsSpecFunction = false;
    bool CanAdder = false, CanNotes = false;

    std::function<void()> OnHelpClick, OnListClick, OnNotesClick, OnAdderClick, OnSpecFunctionClick, OnCalendarClick,
        OnLockClick;

    // Shows the buttons whose flags are set, left to right, and places the panel.
    void Arrange();
    void UpdatePositionByControl();
    // Fades in: half transparent (Ghost) or opaque.
    void Open(bool Ghost);
    // F1-F5 and Ctrl+D while the field's editor has the keyboard; true when a button
    // was clicked.
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift);

    TCalloutSide Side() const { return FSide; }
    QSizeF LogicalSize() const { return FSize; }
    TFMXSpeedButton* Button(TPanelButton Which) const;
    // The lock button's menu ("Pozostaw bez zmian", "Odblokuj przeliczanie pola").
    void ShowLockMenu();
    QMenu* LockMenu() const { return pmLock; }
    bool LockMenuOpen() const { return FLockPanel; }

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;
    // The lock menu keeps the panel: it closes when the pointer leaves it later.
    bool HoldsClose() const override { return FLockPanel; }

private:
    void ApplyGeometry();
    void Click(TPanelButton Which);

    TFMXSpeedButton *bAdder = nullptr, *bCalendar = nullptr, *bHelp = nullptr, *bList = nullptr, *bLock = nullptr,
                    *bNotes = nullptr, *bSpecFunction = nullptr;
    QWidget* FInner = nullptr;
    QPointer<QMenu> pmLock;
    bool FLockPanel = false;
    QSizeF FSize;
    TCalloutSide FSide = TCalloutPanel::cpLeft;
    struct TButtonSize
    {
        TFMXSpeedButton* Button;
        QSizeF Size;
    };
    std::vector<TButtonSize> FButtonSizes;
};

class TInfoPanel : public TFieldPanelBase
{
    Q_OBJECT
public:
    explicit TInfoPanel(QWidget* Parent = nullptr);
    ~TInfoPanel() override;

    void SetScale(qreal Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }

    void AddErr(const QString& AID, const QString& AText, interfaces::TFormularzeZUV_ErrorRange AErrRange,
                const QString& ATextEx);
    void AddInfo(const QString& AID, const QString& AText, const QString& ATextEx);
    void Clear();
    QString ErrorsAsText() const;
    void SetHideErrors(const QString& Value);
    // Controls the panel must not cover (an open sub-field frame); freed ones leave.
    void AddExcludeControl(QObject* Control);
    int ExcludeControlCount() const;

    void Arrange();
    void UpdatePositionByControl();
    void Open(bool Ghost);

    bool IsClosed() const { return FIsClosed; }
    TCalloutSide Side() const { return cPanel->CalloutPosition; }
    TFMErrorBox* ErrorBox() const { return FErrorBox; }
    TFMXSpeedButton* CloseButton() const { return bCloseInfoPanel; }
    TControlSizeGrip* Grip() const { return SizeGrip; }
    QSizeF LogicalSize() const { return FSize; }

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void PointerEnter();
    void PointerLeave();
    void ApplyGeometry();
    QRectF ExcludedRect() const;

    TFMXSpeedButton* bCloseInfoPanel = nullptr;
    bool bCloseMouseEnter = false;
    std::unique_ptr<TEditorTimer> bCloseTimer;
    TFMErrorBox* FErrorBox = nullptr;
    bool FAutoSize = false;
    QRectF FControlRect;
    std::vector<QPointer<QObject>> FExcludeControls;
    bool FIsClosed = false;
    QScrollArea* Panel = nullptr;
    TControlSizeGrip* SizeGrip = nullptr;
    QSizeF FSize{65, 73};
    bool FApplying = false;
};

// The target's rectangle in the panel parent's coordinates and its visibility, for a
// target that is an IPanelTarget or a widget; empty and false for anything else.
QRectF PanelTargetRectOf(QObject* Target, QWidget* PanelParent);
bool PanelTargetVisibleOf(QObject* Target);
// The area a panel may use, in its parent's coordinates: the window's client area when
// the parent's parent is a window, else the parent's parent's bounds.
QRectF PanelAreaOf(QWidget* Panel);

} // namespace editor
