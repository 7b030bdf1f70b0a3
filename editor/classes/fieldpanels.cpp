// The field rectangle's panels (when they are wanted, what the info panel says, where
// both go) and the actions behind the buttons: adder, calculation lock, value lists,
// calendar, notes, help and the special function.

#include "core/text/dateutils.h"
#include "core/text/numberutils.h"
#include "core/text/textutils.h"
#include "editor/classes/dokument.h"
#include "editor/classes/editorroutines.h"
#include "editor/classes/fieldactions.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/htmlpages.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/panels.h"
#include "editor/classes/ramkapodpol.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/timersource.h"
#include "editor/windows/errorbox.h"
#include "editor/windows/fieldwindows.h"
#include "interfaces/enginevalues.h"
#include "model/newer/documentdata.h"
#include "model/newer/fieldformat.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/services.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>

namespace editor {

using namespace interfaces;
using platform::IntfPtr;

namespace {
// Identifiers under which the info panel's notices are recorded when the user hides them. HasInfo
// tests these same four before a panel is wanted and PanelsAddFieldItems passes them to AddInfo,
// so both places must keep using the same constant for the same notice.
const QString kNotesExistsID = QStringLiteral("errGlobal!NOTESExits");
const QString kSumExistsID = QStringLiteral("errGlobal!SUMExists");
const QString kNoEditResFieldID = QStringLiteral("errGlobal!NoEditResField");
const QString kEditSubfieldsID = QStringLiteral("errGlobal!EditSubfields");

// Nested value lists end: a list naming itself again must not loop for ever.
constexpr int kListNesting = 64;

// A missing field or a field without a value counts as text, so callers can compare the result
// without a null check. Text switches on neither the calendar nor the adder button.
TFormularzeZUV_ValueType PanelsValueType(IFormularzeZUV_DataField* Field)
{
    const IntfPtr<IFormularzeZUV_Value> value = Field ? Field->GetFieldValue() : nullptr;
    return value ? value->ValueType() : vt_Text;
}

// Null when there is no field, no value, or a value that does not offer the date interface.
// CalendarClick uses that null as its test for "not a date field".
IntfPtr<IFormularzeZUV_DateValue> PanelsDateValue(IFormularzeZUV_DataField* Field)
{
    IntfPtr<IFormularzeZUV_DateValue> date;
    if (const IntfPtr<IFormularzeZUV_Value> value = Field ? Field->GetFieldValue() : nullptr)
        platform::Supports(value, date);
    return date;
}

// A scene can have several views; the first one is taken everywhere here, so position, zoom and
// scrolling all refer to the same view. Null when the page is not in a scene or the scene has no
// view.
QGraphicsView* PanelsViewOf(TFMRysownik* Drawer)
{
    if (!Drawer || !Drawer->scene() || Drawer->scene()->views().isEmpty())
        return nullptr;
    return Drawer->scene()->views().constFirst();
}

// What the info panel keeps clear of: the open sub-field frame, an item on the page, in
// the panel parent's coordinates through the pages' view.
class TFramePanelTarget : public QObject, public IPanelTarget
{
public:
    explicit TFramePanelTarget(TRamkaPodpol* Frame) : QObject(Frame), FFrame(Frame) { }
    QRectF PanelTargetRect(QWidget* PanelParent) const override
    {
        const QRectF local = FFrame->boundingRect();
        TFMRysownik* drawer = FFrame->OwnerRysownik();
        QGraphicsView* view = PanelsViewOf(drawer);
        // Without a view or a panel parent there is nothing to map through, so the frame's
        // rectangle is given in its parent item's coordinates instead.
        if (!view || !PanelParent)
            return FFrame->mapRectToParent(local);
        // The item's rectangle goes from frame to scene, to viewport pixels, to the screen and
        // back into the panel parent. The size is taken in viewport pixels, so it already includes
        // the view's zoom.
        const QRect inViewport = view->mapFromScene(FFrame->mapToScene(local)).boundingRect();
        const QPoint topLeft = PanelParent->mapFromGlobal(view->viewport()->mapToGlobal(inViewport.topLeft()));
        return QRectF(QRect(topLeft, inViewport.size()));
    }
    bool PanelTargetVisible() const override { return FFrame->isVisible(); }

private:
    TRamkaPodpol* FFrame;
};

// Returns the frame's one target, creating it at the first call. The target is a child of the
// frame, so it is found again among the children and deleted with the frame, which keeps its raw
// FFrame pointer valid. The class has no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
QObject* PanelsFrameTarget(TRamkaPodpol* Frame)
{
    for (QObject* child : Frame->children())
        if (auto* target = dynamic_cast<TFramePanelTarget*>(child))
            return target;
    return new TFramePanelTarget(Frame);
}
} // namespace

// The state of one rectangle's panels; also what they point at.
class TFieldPanels : public QObject, public IPanelTarget
{
public:
    explicit TFieldPanels(TFieldRectangle* Owner) : QObject(Owner), FOwner(Owner) { }
    ~TFieldPanels() override
    {
        // Set before anything else, because UpdatePanels, ShowButtonsPanel and ShowInfoPanel
        // return at once when they see it and so cannot build a new panel during the teardown.
        Destroying = true;
        // The panels go with the rectangle (after the current event): they must not call
        // it back meanwhile.
        if (Buttons) {
            Buttons->OnHelpClick = Buttons->OnListClick = Buttons->OnNotesClick = Buttons->OnAdderClick =
                Buttons->OnSpecFunctionClick = Buttons->OnCalendarClick = Buttons->OnLockClick = nullptr;
            // deleteLater lets the panel live on until the event loop runs, longer than this
            // object, so its pointer to this target is cleared first.
            Buttons->SetControl(nullptr);
            Buttons->deleteLater();
        }
        if (Info) {
            Info->ErrorBox()->OnHideError = nullptr;
            Info->ErrorBox()->OnChangeError = nullptr;
            Info->SetControl(nullptr);
            Info->deleteLater();
        }
    }
    QRectF PanelTargetRect(QWidget* PanelParent) const override { return FOwner->RectIn(PanelParent); }
    bool PanelTargetVisible() const override
    {
        // A rectangle that is on no page still counts as visible as long as its field is; with a
        // page, both the field and the page must be visible.
        IFormularzeZUV_DataField* field = FOwner->DataField();
        TFMRysownik* drawer = FOwner->Rysownik();
        return field && field->Visible() && (!drawer || drawer->isVisible());
    }

    // QPointer, because the panels are child widgets of PanelParent and can be deleted with it.
    // The pointer then turns null and the next Show call builds a new panel.
    QPointer<TButtonsPanel> Buttons;
    QPointer<TInfoPanel> Info;
    // Timer1 delays the opening of the panels, Timer2 defers the special function. A non-null
    // pointer means "already pending" and stops a second start, so each callback resets its own
    // timer.
    std::unique_ptr<TEditorTimer> Timer1, Timer2;
    bool Destroying = false;

private:
    TFieldRectangle* FOwner;
};

// --- the windows' slot ---------------------------------------------------------------

bool FieldShowAdderForm(const QString& Caption, QWidget* Control, IFormularzeZUV_DataField* DataField,
                        QChar DecimalSeparator, QChar ThousandSeparator, bool ReadOnly)
{
    // A handler registered in FieldWindowsService takes the place of the built-in window. The
    // service is asked at each call, so a handler set later takes effect at the next click. The
    // choice and calendar functions below work the same way.
    const TFieldWindows windows = platform::Service<FieldWindowsService>();
    if (windows.Adder)
        return windows.Adder(Caption, Control, DataField, DecimalSeparator, ThousandSeparator, ReadOnly);
    return ShowAdderForm(Caption, Control, DataField, DecimalSeparator, ThousandSeparator, ReadOnly);
}

// Returns the index of the chosen line. ChooseFromFieldLists treats a negative index, or one past
// the end, as no choice.
int FieldShowChoiceWindow(const QString& Caption, QWidget* Control, const QStringList& Items,
                          const QString& TextToSelect)
{
    const TFieldWindows windows = platform::Service<FieldWindowsService>();
    if (windows.Choice)
        return windows.Choice(Caption, Control, Items, TextToSelect);
    return ShowChoiceWindow(Caption, Control, Items, TextToSelect);
}

// Date goes in as the day to start from and comes back as the chosen one; CalendarClick uses it
// only when the result is true.
bool FieldShowCalendarWindow(QWidget* Control, platform::TDateTime& Date, bool OnlyYear)
{
    const TFieldWindows windows = platform::Service<FieldWindowsService>();
    if (windows.Calendar)
        return windows.Calendar(Control, Date, OnlyYear);
    return ShowCalendarWindow(Control, Date, OnlyYear);
}

// --- dates ---------------------------------------------------------------------------

QString TrimToDigits(const QString& Text)
{
    // Cuts non-digits off both ends and keeps those in the middle: "__12.05.2020 r." gives
    // "12.05.2020". Text without a digit moves first up to the end, the second loop does not run,
    // and the result is empty.
    qsizetype first = 0, last = Text.size();
    while (first < last && !Text[first].isDigit())
        ++first;
    while (last > first && !Text[last - 1].isDigit())
        --last;
    return Text.mid(first, last - first);
}

// The date the calendar opens on. An empty field, a field with errors, or a date that cannot be
// decoded or put together falls back to Today, so the window gets a usable date in each case.
platform::TDateTime CalendarStartDate(IFormularzeZUV_DataField* Field, platform::TDateTime Today)
{
    const IntfPtr<IFormularzeZUV_Value> value = Field ? Field->GetFieldValue() : nullptr;
    const IntfPtr<IFormularzeZUV_DateValue> date = PanelsDateValue(Field);
    if (!date || value->GetTextValue().isEmpty() || Field->ErrorCount() > 0)
        return Today;
    int ty = 0, tm = 0, td = 0;
    platform::DecodeDate(Today, ty, tm, td);
    // A zero value is taken as "no date worked out" and leads to parsing the text further down.
    if (const platform::TDateTime d = date->GetValue(); d != 0) {
        int y = 0, m = 0, dd = 0;
        if (!platform::DecodeDate(d, y, m, dd))
            return Today;
        platform::TDateTime result;
        // Parts the field does not hold come from Today. With Today 2024-05-17, a month-and-year
        // field holding March 2020 opens on 2020-03-17. The mix can be impossible: with Today on
        // the 31st, February would give 31 February, encoding fails and Today is used.
        if (!platform::TryEncodeDate(date->YearExists() ? y : ty, date->MonthExists() ? m : tm,
                                     date->DayExists() ? dd : td, result))
            return Today;
        return result;
    }
    // The output text is parsed twice at most: first with the format cut down to the parts the
    // field has, then with its whole format. Characters around the digits are trimmed first
    // because they belong to no date format part.
    const QString text = TrimToDigits(Field->GetOutputText());
    core::TCharSet separators;
    separators.Include(date->DateSeparator());
    const bool digitsOnly = Field->GetRemoveSeparatorsInOutputText();
    const int window = platform::SystemFormatSettings().TwoDigitYearCenturyWindow;
    platform::TDateTime parsed;
    if (core::TryStrToDateFmt(
            text, core::DateFormatParts(date->DateFormat(), date->YearExists(), date->MonthExists(), date->DayExists()),
            separators, parsed, digitsOnly, window)
        || core::TryStrToDateFmt(text, date->DateFormat(), separators, parsed, digitsOnly, window))
        return parsed;
    return Today;
}

// Writes Date by runs of equal letters in Format, ignoring case. Any character other than d, m or
// y is replaced by Separator, whatever it was. For 5 March 2024 and the separator '.',
// "yyyy-mm-dd" gives "2024.03.05" and "d/m/yy" gives "5.3.24".
QString FormatDateByParts(const QString& Format, platform::TDateTime Date, QChar Separator)
{
    int y = 0, m = 0, d = 0;
    platform::DecodeDate(Date, y, m, d);
    QString result;
    for (qsizetype i = 0; i < Format.size();) {
        const QChar c = Format[i].toLower();
        qsizetype run = 1;
        while (i + run < Format.size() && Format[i + run].toLower() == c)
            ++run;
        // One letter writes the number without padding, two or more pad it to two digits; there
        // are no month names, so "mmm" gives "03" as "mm" does.
        if (c == u'd' || c == u'm')
            result += QStringLiteral("%1").arg(c == u'd' ? d : m, run >= 2 ? 2 : 1, 10, QChar(u'0'));
        else if (c == u'y')
            result += run <= 2 ? QStringLiteral("%1").arg(y % 100, 2, 10, QChar(u'0')) : QString::number(y);
        else
            result += QString(run, Separator);
        i += run;
    }
    return result;
}

// --- the rectangle's page, document and editor ---------------------------------------

TFMRysownik* TFieldRectangle::Rysownik() const
{
    // The cast is unchecked: what is stored must be a TFMRysownik, which the parameter type of
    // SetRysownik ensures.
    return static_cast<TFMRysownik*>(FRysownik.data());
}

void TFieldRectangle::SetRysownik(TFMRysownik* Value)
{
    FRysownik = Value;
}

IFMEditorController* TFieldRectangle::EditorControler() const
{
    return Rysownik();
}

TFMDokument* TFieldRectangle::Dokument() const
{
    TFMRysownik* drawer = Rysownik();
    // The document and the editor are both reached through TopDrawer, not the rectangle's own
    // drawer. Null when the rectangle is on no page, which the actions below answer by working on
    // the document data directly.
    return drawer ? drawer->TopDrawer()->Dokument() : nullptr;
}

// The editor belongs to the top drawer and moves from field to field, so it counts as this
// rectangle's only while it points back here. Callers must check for null even right after
// starting an editor.
TMainFieldEditor* TFieldRectangle::OwnEditor() const
{
    TFMRysownik* drawer = Rysownik();
    TMainFieldEditor* editor = drawer ? drawer->TopDrawer()->FieldEditor() : nullptr;
    return editor && editor->FieldRectangle() == this ? editor : nullptr;
}

bool TFieldRectangle::IsFocused() const
{
    TMainFieldEditor* editor = OwnEditor();
    return editor && editor->IsEditFocused();
}

TFieldPanels* TFieldRectangle::Panels() const
{
    // Created at first need, even from const methods, hence the const_cast. The object is a child
    // of the rectangle. ButtonsPanel and InfoPanel read FPanels directly, so that merely asking
    // for a panel creates nothing.
    if (!FPanels)
        FPanels = new TFieldPanels(const_cast<TFieldRectangle*>(this));
    return FPanels;
}

TButtonsPanel* TFieldRectangle::ButtonsPanel() const
{
    return FPanels ? FPanels->Buttons.data() : nullptr;
}

TInfoPanel* TFieldRectangle::InfoPanel() const
{
    return FPanels ? FPanels->Info.data() : nullptr;
}

QWidget* TFieldRectangle::PanelParent() const
{
    QGraphicsView* view = PanelsViewOf(Rysownik());
    if (!view)
        return nullptr;
    // The view's parent is preferred to the view itself, so that a panel is not clipped at the
    // view's edge.
    return view->parentWidget() ? view->parentWidget() : view;
}

// The rectangle as the given widget sees it: page to scene, scene to viewport, viewport to screen,
// screen to widget. Without a page, a view or a widget, DrawerRect comes back unconverted.
QRectF TFieldRectangle::RectIn(QWidget* Widget) const
{
    TFMRysownik* drawer = Rysownik();
    QGraphicsView* view = PanelsViewOf(drawer);
    if (!drawer || !view || !Widget)
        return DrawerRect;
    const QPolygonF scene = drawer->mapToScene(DrawerRect);
    const QRect inViewport = view->mapFromScene(scene).boundingRect();
    const QPoint topLeft = Widget->mapFromGlobal(view->viewport()->mapToGlobal(inViewport.topLeft()));
    return QRectF(QRect(topLeft, inViewport.size()));
}

// The rectangle in screen coordinates, or an empty one when no view shows it. RectIn would answer
// with page coordinates in that case, so the host is checked first.
QRect TFieldRectangle::PlacedScreenRect() const
{
    QWidget* host = PanelParent();
    if (!host)
        return {};
    const QRect inHost = RectIn(host).toRect();
    return QRect(host->mapToGlobal(inHost.topLeft()), inHost.size());
}

QWidget* TFieldRectangle::PlacedWindow() const
{
    QWidget* host = PanelParent();
    return host ? host->window() : nullptr;
}

qreal TFieldRectangle::ButtonsPanelScale(qreal ScaleY, qreal)
{
    return ScaleY > 0.5 ? ScaleY + 0.5 : 0.7;
}

qreal TFieldRectangle::InfoPanelScale(qreal ScaleY, qreal)
{
    // The same rule as for the buttons, but with a larger floor of 1.0, as this panel carries text
    // to be read.
    return ScaleY > 0.5 ? ScaleY + 0.5 : 1.0;
}

namespace {
// The rectangle's zoom: the pages viewer's page scale (1 without a viewer).
QSizeF PanelsScreenScale(const TFieldRectangle* Rect)
{
    if (auto* viewer = qobject_cast<TFMPagesViewer*>(PanelsViewOf(Rect->Rysownik())))
        return QSizeF(viewer->PageScale(), viewer->PageScale());
    return QSizeF(1, 1);
}
} // namespace

namespace {
// The view scrolls the pages under the panels: they follow their field (the connection
// ends with the panel).
void PanelsFollowTheView(TFieldRectangle* Rect, QWidget* Panel)
{
    QGraphicsView* view = PanelsViewOf(Rect->Rysownik());
    if (!view)
        return;
    // The guard is needed because the panel is deleted later than the rectangle, and a scroll in
    // between would still reach this handler.
    QPointer<TFieldRectangle> rect = Rect;
    const auto follow = [rect] {
        if (rect)
            rect->UpdatePanelsPosition();
    };
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, Panel, follow);
    QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, Panel, follow);
}
} // namespace

// --- whether panels are wanted -------------------------------------------------------

bool TFieldRectangle::CanShowButtons() const
{
    return !NoEdit && FDataField;
}

// Decides whether the info panel would have something to say, going from notes through the adder
// and the messages to the notices on calculated fields. Hidden entries do not count, so hiding the
// last one makes this false and ShowInfoPanel closes the panel. A field without document data has
// no info.
bool TFieldRectangle::HasInfo() const
{
    model::IVKD5DaneDokumentu* document = FDocument.Get();
    IFormularzeZUV_DataField* field = FDataField.Get();
    if (!document || !field || NoEdit)
        return false;
    const auto hidden = [document](const QString& ID) { return document->IsHideError(ID); };
    if (!FieldNotes(field).isEmpty() && !hidden(kNotesExistsID))
        return true;
    if (model::IsSumatorField(field) && !hidden(kSumExistsID))
        return true;
    // The error box's own identifiers: a message hidden there is hidden here too.
    const QString docID = document->GetID();
    for (int32_t i = 0, n = field->ErrorCount(); i < n; ++i)
        if (const IntfPtr<IFormularzeZUV_Error> error = field->GetErrors(i))
            if (!hidden(FieldErrorMessageID(docID, field, error->Text())))
                return true;
    // Without sub-fields only the "calculated field" notice is left. It asks for a panel only
    // while the calculation is not locked, since a locked field is no longer overwritten by the
    // program.
    if (field->SubFieldCount(false) < 1)
        return field->IsResultingField() && !hidden(kNoEditResFieldID) && !field->GetCalcLock();
    // A field that is itself a sub-field of its parent gets no notice about filling in sub-fields.
    // Otherwise one sub-field the user can type into is enough.
    const IntfPtr<IFormularzeZUV_DataField> parent = field->ParentField();
    if ((parent && parent->IsSubfield(field)) || hidden(kEditSubfieldsID))
        return false;
    for (int32_t i = 0, n = field->SubFieldCount(false); i < n; ++i)
        if (const IntfPtr<IFormularzeZUV_DataField> sub = field->GetSubFields(i); sub && !sub->IsResultingField())
            return true;
    return false;
}

// --- timing --------------------------------------------------------------------------

void TFieldRectangle::UpdatePanels(bool Force)
{
    if (FPanels && FPanels->Destroying)
        return;
    const bool here = FHover || FSelected;
    const bool wantInfo = here && HasInfo();
    const bool wantButtons = here && CanShowButtons();
    // Most rectangles are never pointed at; leaving here avoids creating the panel state for them.
    if (!wantInfo && !wantButtons && !FPanels)
        return;
    TFieldPanels* panels = Panels();
    const auto later = [this, panels] {
        // Both panels share one timer: when both are wanted, the second request finds it pending
        // and its callback shows both. The Show methods check hover and selection again, so a
        // pointer that has left meanwhile opens nothing.
        if (panels->Timer1)
            return;
        // Moving across a field opens nothing: only a pointer resting on it does.
        panels->Timer1 = NewEditorTimer(true, [this, panels] {
            panels->Timer1->Stop();
            ShowInfoPanel();
            ShowButtonsPanel();
            panels->Timer1.reset();
        });
        panels->Timer1->Start(350);
    };
    if (wantInfo) {
        if (panels->Info || Force)
            ShowInfoPanel();
        else
            later();
    } else if (panels->Info) {
        // Not wanted any more: ShowInfoPanel tests the same conditions, finds them unmet and
        // closes the panel. The buttons below are closed in the same way.
        ShowInfoPanel();
    }
    if (wantButtons) {
        if (panels->Buttons || Force)
            ShowButtonsPanel();
        else
            later();
    } else if (panels->Buttons) {
        ShowButtonsPanel();
    }
    // Drops a pending opening when the pointer leaves before the delay is over.
    if (!wantInfo && !wantButtons)
        panels->Timer1.reset();
}

// --- the buttons panel ---------------------------------------------------------------

void TFieldRectangle::ShowButtonsPanel()
{
    TFieldPanels* panels = Panels();
    if (panels->Destroying)
        return;
    IFormularzeZUV_DataField* field = FDataField.Get();
    const bool focused = IsFocused();
    // Stricter than UpdatePanels: a selected field keeps its panel only while its editor has the
    // focus, or while the pointer is over it.
    if ((!FHover && !(FSelected && focused)) || !CanShowButtons()) {
        if (panels->Buttons)
            panels->Buttons->Close();
        return;
    }
    // The panel is built once and reused. Its handlers capture this, which is why the TFieldPanels
    // destructor clears them.
    if (!panels->Buttons) {
        auto* panel = new TButtonsPanel(PanelParent());
        panel->OnHelpClick = [this] { HelpClick(); };
        panel->OnListClick = [this] { ListClick(); };
        panel->OnNotesClick = [this] { NotesClick(); };
        panel->OnSpecFunctionClick = [this] { SpecFunctionClick(); };
        panel->OnAdderClick = [this] { AdderClick(); };
        panel->OnLockClick = [this] { LockClick(); };
        panel->OnCalendarClick = [this] { CalendarClick(); };
        panels->Buttons = panel;
        PanelsFollowTheView(this, panel);
    }
    TButtonsPanel* panel = panels->Buttons;
    const QSizeF scale = PanelsScreenScale(this);
    panel->SetScale(ButtonsPanelScale(scale.height(), scale.width()));
    // Read-only editing leaves what merely shows something: help, existing notes and an existing
    // adder. Lists, the special function, the calendar and the lock need a field that can be
    // changed.
    const bool readOnly = EditingReadOnly;
    const TFormularzeZUV_ValueType type = PanelsValueType(field);
    panel->IsHelp = field->HelpExists();
    panel->IsList = field->ListOfTextsToChooseExists(QString()) && !readOnly;
    panel->IsSpecFunction = field->SpecFunctionExists() && !readOnly;
    panel->IsNotes = !FieldNotes(field).isEmpty();
    panel->CanNotes = panel->IsNotes || !readOnly;
    panel->IsAdder = model::IsSumatorField(field);
    panel->IsCalendar = type == vt_Date && !readOnly;
    // An adder can be started on any number field that can be edited. On a read-only field it is
    // offered only if one exists already, and AdderClick passes the read-only flag on to the
    // window.
    panel->CanAdder = (type == vt_Int || type == vt_Float || type == vt_Currency) && (!readOnly || panel->IsAdder);
    panel->IsCalcLock = field->GetCalcLock() && !readOnly;
    panel->SetControl(panels);
    panel->Arrange();
    if (TFMRysownik* drawer = Rysownik())
        drawer->GetTopRysownik()->SetPreciseFitText(true);
    panel->Open(!FSelected || !focused);
}

// --- the info panel ------------------------------------------------------------------

namespace {
// Adds the messages of one field to the panel and, for the rectangle's own field (Main), the
// notices too. Sub-fields contribute messages alone, so the notices are not repeated for each of
// them. A message of the er_info range on the main field also suppresses the notices.
void PanelsAddFieldItems(TFieldRectangle* Rect, TInfoPanel* Panel, IFormularzeZUV_DataField* Field, bool Main)
{
    TFMDokument* dokument = Rect->Dokument();
    AddFieldMessages(dokument ? dokument->DefFormularza() : nullptr, false, Rect->DaneDokumentu(), false, false, false,
                     Field, Panel->ErrorBox());
    if (!Main || HasErrorOfRange(Field, er_info))
        return;
    if (const QString notes = FieldNotes(Field); !notes.isEmpty())
        Panel->AddInfo(kNotesExistsID, QStringLiteral("Notatka:\r\n") + notes, QString());
    if (model::IsSumatorField(Field)) {
        QString description;
        model::GetSumatorDescription(Field, description);
        QString dateFormat;
        QChar dateChar, thousandChar, decimalChar;
        // The description is made with a middle dot and a no-break space as its number marks; they
        // are exchanged for the document's own decimal and thousand characters, so the sum reads
        // like the other numbers in the form.
        model::GetDataFieldFormat(dokument ? dokument->DefFormularza() : nullptr, Rect->DaneDokumentu(), Field, false,
                                  dateFormat, dateChar, thousandChar, decimalChar);
        Panel->AddInfo(
            kSumExistsID,
            core::ReplaceNumberSeparators(description, QChar(0x00B7), QChar(0x00A0), decimalChar, thousandChar),
            QString());
    }
    // A field with sub-fields gets at most one notice and leaves here, without the general one for
    // calculated fields. A calculated field is told to fill in its sub-fields only if at least one
    // of them is not calculated itself; a field that is typed in gets a recommendation.
    if (Field->SubFieldCount(false) > 0) {
        const IntfPtr<IFormularzeZUV_DataField> parent = Field->ParentField();
        if (parent && parent->IsSubfield(Field))
            return;
        bool someTyped = false;
        for (int32_t i = 0, n = Field->SubFieldCount(false); i < n; ++i)
            if (const IntfPtr<IFormularzeZUV_DataField> sub = Field->GetSubFields(i); sub && !sub->IsResultingField())
                someTyped = true;
        const QString caption = QStringLiteral("Wypełnij dane szczegółowe.");
        if (Field->IsResultingField() && someTyped)
            Panel->AddInfo(kEditSubfieldsID, caption,
                           QStringLiteral("To pole jest obliczane na podstawie dodatkowych danych. Należy wypełnić "
                                          "\"podpola\"."));
        else if (!Field->IsResultingField())
            Panel->AddInfo(kEditSubfieldsID, caption,
                           QStringLiteral("To pole wyposażono w możliwość podania dodatkowych danych "
                                          "uszczegóławiających obliczenia. Zaleca się wypełnienie \"podpól\"."));
        return;
    }
    // The notice about a calculated value appears only when the field has no message of any range,
    // so that it does not compete with an error.
    if (!Field->IsResultingField() || MaxErrorRange(Field) != er_none)
        return;
    const IntfPtr<IFormularzeZUV_Value> value = Field->GetFieldValue();
    // Check boxes need their own wording: they are set or cleared, not filled in. A value that
    // cannot be read as a Boolean counts as cleared.
    if (value && value->ValueType() == vt_Bool) {
        IntfPtr<IFormularzeZUV_BoolValue> on;
        const bool set = platform::Supports(value, on) && on->GetValue();
        Panel->AddInfo(kNoEditResFieldID,
                       set ? QStringLiteral("To pole zostało zaznaczone na podstawie aktualnych danych z innych "
                                            "pól.\nBez wyraźnej potrzeby nie zeruj tego pola!")
                           : QStringLiteral("To pole zostało wyzerowane na podstawie aktualnych danych z innych "
                                            "pól.\nBez wyraźnej potrzeby nie zaznaczaj tego pola!"),
                       QStringLiteral("Jeśli istnieje potrzeba ustawienia innego niż wynikające z obliczeń programu "
                                      "można to zrobić, ale aby zapobiec zmianie ustawienia przez program należy "
                                      "zablokować przeliczanie tego pola."));
        return;
    }
    Panel->AddInfo(kNoEditResFieldID,
                   !Field->GetOutputText().isEmpty()
                       ? QStringLiteral("To pole zostało wypełnione na podstawie aktualnej zawartości innych "
                                        "pól.\nBez wyraźnej potrzeby nie edytuj tego pola!")
                       : QStringLiteral("To pole zostało wyzerowane na podstawie aktualnej zawartości innych "
                                        "pól.\nBez wyraźnej potrzeby nie edytuj tego pola!"),
                   QStringLiteral("Jeśli istnieje potrzeba wpisania innej wartości niż obliczona przez program można "
                                  "to zrobić, ale aby zapobiec zmianie wartości przez program należy zablokować "
                                  "przeliczanie tego pola."));
}
} // namespace

void TFieldRectangle::ShowInfoPanel()
{
    TFieldPanels* panels = Panels();
    if (panels->Destroying)
        return;
    const bool focused = IsFocused();
    IFormularzeZUV_DataField* field = FDataField.Get();
    // Runs on every refresh, also after a message is hidden, so this is the one place where the
    // panel closes because nothing is left to say.
    if (!((FHover || (FSelected && focused)) && HasInfo())) {
        if (panels->Info)
            panels->Info->Close();
        return;
    }
    if (!panels->Info) {
        auto* panel = new TInfoPanel(PanelParent());
        panel->ErrorBox()->OnHideError = [this](QObject*, const QString& ID, bool Hide) {
            InfoPanelHideError(ID, Hide);
        };
        panel->ErrorBox()->OnChangeError = [this](QObject*) { InfoPanelErrorChanged(); };
        panels->Info = panel;
        PanelsFollowTheView(this, panel);
    }
    TInfoPanel* panel = panels->Info;
    const QSizeF scale = PanelsScreenScale(this);
    panel->SetScale(InfoPanelScale(scale.height(), scale.width()));
    // Hidden while it is being refilled, so the half-built content is not seen; Open at the end
    // shows it again.
    panel->hide();
    panel->SetControl(panels);
    panel->Arrange();
    if (TFMRysownik* drawer = Rysownik()) {
        // The panel stays off the field's own open sub-field frame.
        if (TRamkaPodpol* frame = drawer->RamkaPodpol();
            frame && frame->FieldEditor() && frame->FieldEditor()->FieldRectangle() == this)
            panel->AddExcludeControl(PanelsFrameTarget(frame));
        drawer->GetTopRysownik()->SetPreciseFitText(true);
    }
    // Filled: the field's messages and notices, then its sub-fields' messages.
    panel->Clear();
    // The list of hidden messages is handed over before the items are added, after Clear has
    // emptied the panel.
    if (model::IVKD5DaneDokumentu* document = FDocument.Get())
        panel->SetHideErrors(document->GetHideErrorList(false));
    PanelsAddFieldItems(this, panel, field, true);
    for (int32_t i = 0, n = field->SubFieldCount(false); i < n; ++i)
        if (const IntfPtr<IFormularzeZUV_DataField> sub = field->GetSubFields(i))
            PanelsAddFieldItems(this, panel, sub.Get(), false);
    // Automatic size is on only for this one Arrange, so the panel takes its height from the new
    // content and then keeps it. InfoPanelErrorChanged repeats the same three steps.
    panel->SetAutoSize(true);
    panel->Arrange();
    panel->SetAutoSize(false);
    if (FSelected && focused)
        panel->Open(false);
    else
        panel->Open(PanelsValueType(field) != vt_Bool);
}

// Called on scrolling. For a selected field the info panel is first rebuilt, which may open or
// close it, so both panels are fetched afterwards and may be null. The scale is set before the
// position, because the place depends on the panel's size.
void TFieldRectangle::UpdatePanelsPosition()
{
    if (FSelected)
        ShowInfoPanel();
    const QSizeF scale = PanelsScreenScale(this);
    if (TInfoPanel* info = InfoPanel()) {
        info->SetScale(InfoPanelScale(scale.height(), scale.width()));
        info->UpdatePositionByControl();
    }
    if (TButtonsPanel* buttons = ButtonsPanel()) {
        buttons->SetScale(ButtonsPanelScale(scale.height(), scale.width()));
        buttons->UpdatePositionByControl();
    }
}

void TFieldRectangle::InfoPanelHideError(const QString& ErrID, bool Hide)
{
    // The page's document takes the change when there is one; the bare data is used only for a
    // rectangle without a page. Doing both would record the change twice.
    if (TFMDokument* dokument = Dokument()) {
        if (Hide)
            dokument->AddHideError(ErrID);
        else
            dokument->RemoveHideError(ErrID);
    } else if (model::IVKD5DaneDokumentu* document = FDocument.Get()) {
        if (Hide)
            document->AddHideError(ErrID);
        else
            document->RemoveHideError(ErrID);
    }
    // Refills the panel from the changed list, or closes it if that was the last visible entry.
    ShowInfoPanel();
}

void TFieldRectangle::InfoPanelErrorChanged()
{
    if (TInfoPanel* info = InfoPanel()) {
        info->SetAutoSize(true);
        info->Arrange();
        info->SetAutoSize(false);
    }
}

// --- actions -------------------------------------------------------------------------

namespace {
// The editor on the rectangle, started through the pages (which close an editor open
// on another page first).
bool PanelsStartEditor(TFieldRectangle* Rect)
{
    TFMRysownik* drawer = Rect->Rysownik();
    if (!drawer)
        return false;
    if (auto* viewer = qobject_cast<TFMPagesViewer*>(PanelsViewOf(drawer)))
        return viewer->StartEditor(Rect, false, false);
    return drawer->TopDrawer()->StartEditor(Rect, false, false);
}

// The document recalculates from the field (its data alone when the rectangle is on
// no page).
void PanelsCalculate(TFieldRectangle* Rect, IFormularzeZUV_DataField* Field)
{
    if (TFMDokument* dokument = Rect->Dokument())
        dokument->Calculate(Field);
    else if (model::IVKD5DaneDokumentu* document = Rect->DaneDokumentu())
        document->Calculate(Field, false, false, false, false);
}

// Clears the field's input text and writes it back, so that the engine takes it anew.
void PanelsRetype(IFormularzeZUV_DataField* Field)
{
    const QString text = Field->GetInputText();
    Field->SetInputText(QString());
    Field->SetInputText(text);
}
} // namespace

void TFieldRectangle::HelpClick()
{
    if (FDataField && FDataField->HelpExists())
        ShowHTMLPage(this, FDataField->GetHelpURL());
}

void TFieldRectangle::NotesClick()
{
    if (TFMRysownik* drawer = Rysownik())
        drawer->TopDrawer()->EditNote(this);
}

// Runs the function from a timer, so that the click handler of the button has returned before the
// form's code starts. A second click while the call is pending is ignored.
void TFieldRectangle::SpecFunctionClick()
{
    TFieldPanels* panels = Panels();
    if (panels->Timer2)
        return;
    panels->Timer2 = NewEditorTimer(true, [this, panels] {
        panels->Timer2.reset();
        IFormularzeZUV_DataField* field = FDataField.Get();
        if (!field)
            return;
        QWidget* form = FindParentForm(PanelParent());
        // The function receives the native handle of the parent window, or 0 when the rectangle
        // has no window around it.
        const intptr_t handle = form ? intptr_t(form->winId()) : 0;
        if (!field->SpecFunctionExecute(handle))
            return;
        model::IVKD5DaneDokumentu* document = FDocument.Get();
        if (!document)
            return;
        // What the function wrote is the form's own work, not the user's edit.
        const bool modified = document->GetIsModified();
        TFMDokument* dokument = Dokument();
        document->Calculate(field, false, dokument && dokument->DetailedErrors, false, true);
        TFMDokument::AktualizujTekstyWDokumentach(false);
        // Put back after the calculation and the text refresh, since either may mark the document
        // as modified; the next step then runs with the old state restored.
        document->SetIsModified(modified);
        if (dokument && dokument->OnAfterCalculate)
            dokument->OnAfterCalculate(dokument, dokument, field);
        if (!dokument)
            UpdateText(false, false);
    });
    panels->Timer2->Start(1);
}

// Makes the adder's sum the field's text. The lock is lifted while the field is rewritten and put
// back before the calculation, so a field that was locked ends up locked, holding the new sum.
void TFieldRectangle::ApplyAdder()
{
    IFormularzeZUV_DataField* field = FDataField.Get();
    if (!field)
        return;
    const bool locked = field->GetCalcLock();
    field->SetCalcLock(false);
    // The field's Clear empties its note too; the note is no part of the adder.
    const QString notes = field->GetNotes();
    const IntfPtr<IFormularzeZUV_DataFieldAdder> adder = field->GetAdder();
    // The sum is read before Clear, which empties the field; without an adder the text is empty
    // and the field stays cleared.
    const QString text = adder ? adder->GetAsString() : QString();
    field->Clear();
    field->SetNotes(notes);
    field->SetInputText(text);
    field->SetCalcLock(locked);
    if (TFMDokument* dokument = Dokument()) {
        dokument->Calculate(field);
        TFMDokument::AktualizujTekstyWDokumentach(false);
        dokument->ErrorsChanged();
    } else {
        PanelsCalculate(this, field);
        UpdateText(false, false);
    }
}

void TFieldRectangle::AdderClick()
{
    if (!FDataField || !PanelsStartEditor(this))
        return;
    TMainFieldEditor* editor = OwnEditor();
    if (!editor)
        return;
    // Closes off what is being typed before the adder opens, so the window works on the field's
    // current value and not on an earlier one.
    editor->AcceptValue(false);
    if (!FieldShowAdderForm(QStringLiteral("Sumator"), this, FDataField.Get(), editor->DecimalSeparator,
                            editor->ThousandSeparator, EditingReadOnly))
        return;
    ApplyAdder();
    UpdatePanels(true);
}

void TFieldRectangle::LockClick()
{
    // Switches the calculation lock. Locking takes the sub-fields along without asking. Unlocking
    // asks once whether they should follow, then has the field and the unlocked sub-fields
    // recalculated.
    IFormularzeZUV_DataField* field = FDataField.Get();
    if (!field || !Editing || EditingReadOnly)
        return;
    field->SetCalcLock(!field->GetCalcLock());
    if (field->GetCalcLock()) {
        for (int32_t i = 0, n = field->SubFieldCount(true); i < n; ++i)
            if (const IntfPtr<IFormularzeZUV_DataField> sub = field->GetSubFields(i))
                sub->SetCalcLock(true);
        TMainFieldEditor* editor = OwnEditor();
        // With an editor open here its value is accepted, except for an adder field; in all other
        // cases a plain calculation without a starting field is run.
        if (editor && !field->IsAdder())
            editor->AcceptValue(true);
        else
            PanelsCalculate(this, nullptr);
        UpdatePanels(false);
        return;
    }
    bool asked = false;
    for (int32_t i = 0, n = field->SubFieldCount(true); i < n; ++i) {
        const IntfPtr<IFormularzeZUV_DataField> sub = field->GetSubFields(i);
        if (!sub || !sub->GetCalcLock())
            continue;
        // Asked at the first locked sub-field, and not at all if none is locked. With the second
        // and third of three locked, the question comes at the second and Yes unlocks both. No
        // leaves the sub-fields locked and unlocks just the field. Cancel restores the field's
        // lock, and as no sub-field has been touched yet, nothing has changed.
        if (!asked) {
            asked = true;
            const int answer = platform::UIServices().MessageBox(QStringLiteral("Czy odblokować też podpole/a?"),
                                                                 QStringLiteral("UWAGA!"),
                                                                 platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
            if (answer == platform::IDCANCEL) {
                field->SetCalcLock(true);
                return;
            }
            if (answer != platform::IDYES)
                break;
        }
        sub->SetCalcLock(false);
        PanelsRetype(sub.Get());
        if (!sub->IsResultingField())
            PanelsCalculate(this, sub.Get());
    }
    PanelsRetype(field);
    // A calculated field is itself a result, so the calculation runs without a starting field; a
    // typed one is the point from which the others are recalculated.
    PanelsCalculate(this, field->IsResultingField() ? nullptr : field);
    UpdatePanels(false);
}

// Walks through nested lists: a chosen value that names another list opens that list, until a
// value names none and becomes the result. On false, Value may still hold a choice from an upper
// level, so callers must use it only on true. After kListNesting lists the walk gives up with
// false.
bool ChooseFromFieldLists(QWidget* Control, IFormularzeZUV_DataField* Field, const QString& CurrentText, QString& Value)
{
    QString key;
    for (int level = 0; level < kListNesting; ++level) {
        const IntfPtr<IListOfTextsToChoose> list = Field->GetListOfTextsToChoose(key);
        if (!list)
            return false;
        QStringList lines;
        // Lines are shown as "caption=value", but the choice is read back by index, so equal lines
        // or an '=' inside a caption do no harm.
        for (int32_t i = 0, n = list->Count(); i < n; ++i)
            lines << list->GetItemsCaption(i) + u'=' + list->GetItemsValue(i);
        const int chosen = FieldShowChoiceWindow(list->GetCaption(), Control, lines, CurrentText);
        if (chosen < 0 || chosen >= list->Count())
            return false;
        Value = list->GetItemsValue(chosen);
        if (Value.isEmpty() || !Field->ListOfTextsToChooseExists(Value))
            return true;
        key = Value;
    }
    return false;
}

void TFieldRectangle::ListClick()
{
    if (!FDataField || !PanelsStartEditor(this))
        return;
    QString value;
    // The editor is already open on the field here; when the user gives up the choice, it stays
    // open and the text is left as it was.
    if (!ChooseFromFieldLists(this, FDataField.Get(), Text(), value))
        return;
    PutText(value, true);
    if (TMainFieldEditor* editor = OwnEditor())
        editor->AcceptValue(false);
}

void TFieldRectangle::CalendarClick()
{
    const IntfPtr<IFormularzeZUV_DateValue> date = PanelsDateValue(FDataField.Get());
    if (!date || !PanelsStartEditor(this))
        return;
    TMainFieldEditor* editor = OwnEditor();
    if (!editor)
        return;
    // The year-only calendar is for fields that hold a year and neither month nor day; a
    // month-and-year field gets the full calendar and the day is dropped when the text is written.
    const bool yearOnly = date->YearExists() && !date->DayExists() && !date->MonthExists();
    platform::TDateTime chosen = CalendarStartDate(FDataField.Get(), platform::Today());
    if (!FieldShowCalendarWindow(this, chosen, yearOnly))
        return;
    // The text follows the editor's format and separator, cut down to the parts the field holds.
    // With "dd-mm-yyyy" and no day, the day is left out of what is put into the field.
    QString text = FormatDateByParts(
        core::DateFormatParts(editor->DateFormat, date->YearExists(), date->MonthExists(), date->DayExists()), chosen,
        editor->DateSeparator);
    PutText(text, true, 0, 0, false);
    editor->AcceptValue(false);
    if (TFMDokument* dokument = Dokument())
        dokument->ErrorsChanged();
    else
        UpdateText(false, false);
    // Forced, so the panels are refreshed with the new content at once instead of waiting for the
    // pointer to rest.
    UpdatePanels(true);
}

} // namespace editor
