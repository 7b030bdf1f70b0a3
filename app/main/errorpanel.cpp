/*
 * Runs a document window's error list, the status button that sums it up, and the short messages
 * that float over the window. Refill requests go through a one-shot timer into Fill, which
 * rebuilds the list from the application's notices and the active viewer's documents, then updates
 * the button and, if the area is open, its height. Hiding an error writes to the documents' hidden
 * lists and asks for a refill; a followed link runs a command or opens a field. The window's own
 * methods at the end pass calls on to its panel.
 */
#include "app/main/errorpanel.h"

#include "app/main/documentsform.h"
#include "app/main/pagesviewer.h"
#include "core/ui/linkcommands.h"
#include "core/ui/messages.h"
#include "editor/classes/editorroutines.h"
#include "editor/windows/errorbox.h"
#include "interfaces/hiddenerrors.h"
#include "platform/runtime/services.h"
#include "store/settings/parametryaplikacji.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace app {

using interfaces::TFormularzeZUV_ErrorRange;

// A process-wide switch that callers set through the returned reference; while it is true,
// ShowFastInfo returns before touching anything.
bool& FastInfoSuppressed()
{
    static bool suppressed = false;
    return suppressed;
}

// Fill looks these IDs up in the hidden list and adds a line for each one found, so that a hint
// the user has hidden can be brought back.
const THiddenHintItem kHiddenHintItems[4] = {
    {u"errGlobal!NOTESExits", u"Wszystkie informacje w polach o notatkach",
     u"Jeśli edytowane lub wyróżnione pole posiada notatkę, to jej treść zostanie wyświetlona w \"dymku\" obok pola."},
    {u"errGlobal!SUMExists", u"Wszystkie informacje w polach o wypełnieniu sumatora",
     u"Są to wyświetlane w \"dymku\" obok edytowanych i wyróżnionych pól składniki sumatora."},
    {u"errGlobal!NoEditResField", u"Wszystkie informacje w polach o wypełnieniu pola obliczanego",
     u"Są to informacje wyświetlane w \"dymku\" obok otwartego pola, które zawiera wyniki obliczeń, przypominąjące "
     u"aby bez potrzeby nie edytować pól wynikowych. Jeśli obliczenia w tym polu zostały zablokowane przez "
     u"użytkownika, to informacja przypomina tylko o tym fakcie."},
    {u"errGlobal!EditSubfields", u"Wszystkie informacje w polach o wypełnieniu danych szczegółowych",
     u"Są to informacje wyświetlane w \"dymku\" do edytowanego pola posiadającego \"podpola\" przypominające o "
     u"możliwości wypełnienia podpól z danymi uszczegóławiającymi obliczenia."},
};

// er_none has no case of its own and takes the default, the look UpdateErrorsStatusPanel asks for
// when no item is visible.
TErrorButtonLook ErrorButtonLook(TFormularzeZUV_ErrorRange Range)
{
    switch (Range) {
    case interfaces::er_info:
        return {true, QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x8B), true, false};
    case interfaces::er_Low:
        return {true, QColor(0xFF, 0xF0, 0xF0), QColor(0x80, 0x00, 0x00), false, false};
    case interfaces::er_Mid:
        return {true, QColor(0xFF, 0xE3, 0xC7), QColor(0x00, 0x00, 0x00), false, false};
    case interfaces::er_High:
        return {true, QColor(0xFF, 0x63, 0x47), QColor(0xFF, 0xFF, 0xFF), false, true};
    default:
        return {false, QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00), false, false};
    }
}

namespace {

// A click on the quick information's text or panel.
class TErrorPanelClickFilter : public QObject
{
public:
    TErrorPanelClickFilter(QObject* Parent, std::function<void(QObject*)> OnClick)
        : QObject(Parent), FOnClick(std::move(OnClick))
    { }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease)
            FOnClick(Watched);
        // The click is only observed: the base class returns false, so the widget still gets its
        // event.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(QObject*)> FOnClick;
};

// The error area's lower edge: dragging it sets the area's height.
class TErrorAreaSplitter final : public QFrame
{
public:
    TErrorAreaSplitter(QWidget* Parent, std::function<int()> Height, std::function<void(int)> SetHeight)
        : QFrame(Parent), FHeight(std::move(Height)), FSetHeight(std::move(SetHeight))
    {
        setObjectName(QStringLiteral("ErrorScrollBoxSplitter"));
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Sunken);
        setFixedHeight(6);
        setCursor(Qt::SplitVCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* Event) override
    {
        if (Event->button() != Qt::LeftButton)
            return;
        FDragging = true;
        // Screen coordinates are kept because the splitter itself moves while the area is resized;
        // positions relative to it would shift under the mouse.
        FStartY = Event->globalPosition().y();
        FStartHeight = FHeight();
    }
    void mouseMoveEvent(QMouseEvent* Event) override
    {
        if (FDragging && (Event->buttons() & Qt::LeftButton))
            FSetHeight(FStartHeight + qRound(Event->globalPosition().y() - FStartY));
    }
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        (void)Event;
        FDragging = false;
    }

private:
    std::function<int()> FHeight;
    std::function<void(int)> FSetHeight;
    bool FDragging = false;
    double FStartY = 0;
    int FStartHeight = 0;
};

// A negative active index stands for the window's main viewer; from 0 up it picks one of the
// further viewers.
IWindowPagesViewer* ErrorPanelActiveViewer(TDocumentsForm* Form)
{
    const int active = Form->ActivePagesViewer();
    return active >= 0 ? Form->GetPagesViewers(active) : &Form->PagesViewer();
}

} // namespace

TErrorPanel::TErrorPanel(TDocumentsForm* Form, QWidget* StatusParent, QWidget* ScrollBox) : FForm(Form)
{
    ErrorStatusPanel = new QWidget(StatusParent);
    ErrorStatusPanel->setObjectName(QStringLiteral("ErrorStatusPanel"));
    auto* row = new QHBoxLayout(ErrorStatusPanel);
    row->setContentsMargins(4, 2, 4, 2);
    bOpenErrorBox = new QToolButton(ErrorStatusPanel);
    bOpenErrorBox->setObjectName(QStringLiteral("bOpenErrorBox"));
    bOpenErrorBox->setCheckable(true);
    bOpenErrorBox->setAutoRaise(true);
    bOpenErrorBox->setAutoFillBackground(true);
    bOpenErrorBox->setText(QStringLiteral("Błędy: 0, Informacje: 0, Ukryte: 0"));
    bOpenErrorBox->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bOpenErrorBox->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
    row->addWidget(bOpenErrorBox);
    cAllErrors = new QCheckBox(QStringLiteral("Wykrywaj wszystkie"), ErrorStatusPanel);
    cAllErrors->setObjectName(QStringLiteral("cAllErrors"));
    row->addWidget(cAllErrors);
    cShowHide = new QCheckBox(QStringLiteral("Pokazuj ukryte"), ErrorStatusPanel);
    cShowHide->setObjectName(QStringLiteral("cShowHide"));
    // Stays disabled until UpdateErrorsStatusPanel counts at least one hidden item.
    cShowHide->setEnabled(false);
    row->addWidget(cShowHide);
    row->addStretch(1);
    // The button is tied to clicked, which setChecked does not emit, so OpenErrorBox can set the
    // button without calling itself again. The check boxes use toggled and therefore also react
    // when code changes them, as ReleaseErrorBox relies on.
    QObject::connect(bOpenErrorBox, &QToolButton::clicked, Form, [this](bool Checked) { OpenErrorBox(Checked); });
    QObject::connect(cAllErrors, &QCheckBox::toggled, Form, [this] { cAllErrorsChange(); });
    QObject::connect(cShowHide, &QCheckBox::toggled, Form, [this] { cShowHideChange(); });

    auto* box = new QVBoxLayout(ScrollBox);
    box->setContentsMargins(0, 0, 0, 0);
    ErrorScrollArea = new QScrollArea(ScrollBox);
    ErrorScrollArea->setObjectName(QStringLiteral("ErrorScrollArea"));
    ErrorScrollArea->setWidgetResizable(true);
    ErrorScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ErrorScrollArea->setFrameShape(QFrame::NoFrame);
    box->addWidget(ErrorScrollArea);
    ErrorBox = new editor::TFMErrorBox;
    ErrorBox->setObjectName(QStringLiteral("ErrorBox"));
    // The scroll area takes ownership of the box here; it was created without a parent.
    ErrorScrollArea->setWidget(ErrorBox);
    ErrorBox->hide();
    ErrorBox->OnHideError = [this](QObject*, const QString& ErrID, bool Hide) { ErrorBoxHideError(ErrID, Hide); };
    ErrorBox->OnGotoLink = [this](QObject*, const QString& Link) { ErrorBoxGotoLink(Link); };
    // A changed item changes the box's height; the area follows only while it is
    // (nearly) closed, so that a height the user dragged stays.
    ErrorBox->OnChangeError = [this](QObject*) {
        if (FForm->ErrorScrollBox->height() < 10)
            FForm->UpdateTopLayoutHeight();
    };
    ErrorScrollBoxSplitter = new TErrorAreaSplitter(
        ScrollBox->parentWidget(), [this] { return FForm->ErrorScrollBox->height(); },
        [this](int Height) { SetErrorAreaHeight(Height); });
    ErrorScrollBoxSplitter->hide();

    TimerWypelnijOknoBledow.setSingleShot(true);
    TimerWypelnijOknoBledow.setInterval(1);
    QObject::connect(&TimerWypelnijOknoBledow, &QTimer::timeout, Form, [this] {
        const bool always = FAlwaysUpdateHeight;
        // The flag is taken and cleared before Fill, so a request that arrives while Fill runs
        // keeps its own wish for the next round.
        FAlwaysUpdateHeight = false;
        Fill(always);
    });

    // The quick information floats over the window with a veil behind it.
    MilkRectangle = new QWidget(Form);
    MilkRectangle->setObjectName(QStringLiteral("MilkRectangle"));
    MilkRectangle->setAutoFillBackground(true);
    QPalette milk = MilkRectangle->palette();
    milk.setColor(QPalette::Window, QColor(255, 255, 255));
    MilkRectangle->setPalette(milk);
    MilkOpacity = new QGraphicsOpacityEffect(MilkRectangle);
    MilkOpacity->setOpacity(0.7);
    MilkRectangle->setGraphicsEffect(MilkOpacity);
    MilkRectangle->hide();
    FastInfoPanel = new QFrame(Form);
    FastInfoPanel->setObjectName(QStringLiteral("FastInfoPanel"));
    FastInfoPanel->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QVBoxLayout(FastInfoPanel);
    panel->setContentsMargins(16, 12, 16, 12);
    FastInfoLabel = new QLabel(FastInfoPanel);
    FastInfoLabel->setObjectName(QStringLiteral("FastInfoLabel"));
    FastInfoLabel->setWordWrap(true);
    FastInfoLabel->setAlignment(Qt::AlignCenter);
    panel->addWidget(FastInfoLabel);
    FastInfoBottomLayout = new QWidget(FastInfoPanel);
    FastInfoBottomLayout->setObjectName(QStringLiteral("FastInfoBottomLayout"));
    auto* bottom = new QHBoxLayout(FastInfoBottomLayout);
    bottom->setContentsMargins(0, 6, 0, 0);
    bottom->addStretch(1);
    FastInfoButtonOK = new QPushButton(QStringLiteral("OK"), FastInfoBottomLayout);
    FastInfoButtonOK->setObjectName(QStringLiteral("FastInfoButtonOK"));
    bottom->addWidget(FastInfoButtonOK);
    bottom->addStretch(1);
    panel->addWidget(FastInfoBottomLayout);
    FastInfoBottomLayout->hide();
    FastInfoOpacity = new QGraphicsOpacityEffect(FastInfoPanel);
    FastInfoOpacity->setOpacity(1.0);
    FastInfoPanel->setGraphicsEffect(FastInfoOpacity);
    FastInfoPanel->hide();
    FastInfoPanelAnimation = new QPropertyAnimation(FastInfoOpacity, "opacity", FastInfoPanel);
    FastInfoPanelAnimation->setDuration(1000);
    QObject::connect(FastInfoPanelAnimation, &QPropertyAnimation::valueChanged, Form, [this](const QVariant& Value) {
        const double opacity = Value.toDouble();
        // The veil starts at 0.7 and the panel at 1.0, so the veil waits until the panel has faded
        // below it: at 0.8 it stays at 0.7, at 0.5 both are at 0.5.
        if (opacity < MilkOpacity->opacity())
            MilkOpacity->setOpacity(opacity);
        if (opacity <= 0) {
            MilkRectangle->hide();
            MilkOpacity->setOpacity(0.7);
        }
    });
    // The fade set up in HideFastInfoPanel ends at 0.1, not 0, so the panel is still faintly there
    // and has to be hidden here. The veil gets its 0.7 back for the next message.
    QObject::connect(FastInfoPanelAnimation, &QPropertyAnimation::finished, Form, [this] {
        FastInfoPanel->hide();
        MilkRectangle->hide();
        MilkOpacity->setOpacity(0.7);
    });
    QObject::connect(FastInfoButtonOK, &QPushButton::clicked, Form, [this] { HideFastInfoPanel(true, true); });
    auto* clicks = new TErrorPanelClickFilter(FastInfoPanel, [this](QObject* Watched) {
        // A click on the text closes the message at once, without a fade, unless mouse hiding is
        // switched off or the OK row is showing. A click elsewhere on the panel takes the fading
        // way.
        if (Watched == FastInfoLabel) {
            if (!FNoShowFastInfoMouseHide && !FastInfoBottomLayout->isVisible()) {
                FastInfoPanel->hide();
                MilkRectangle->hide();
            }
        } else {
            HideFastInfoPanel(true, false);
        }
    });
    FastInfoPanel->installEventFilter(clicks);
    FastInfoLabel->installEventFilter(clicks);
    FClickFilter = clicks;
}

// The callbacks, the animation's slots and the click filter all hold this panel's pointer, so they
// are detached before it becomes invalid.
TErrorPanel::~TErrorPanel()
{
    // The widgets outlive the panel by a moment (the window deletes its children).
    ErrorBox->OnHideError = nullptr;
    ErrorBox->OnGotoLink = nullptr;
    ErrorBox->OnChangeError = nullptr;
    QObject::disconnect(FastInfoPanelAnimation, nullptr, FForm, nullptr);
    FastInfoPanel->removeEventFilter(FClickFilter);
    FastInfoLabel->removeEventFilter(FClickFilter);
}

// --- The error window ------------------------------------------------------------------------

void TErrorPanel::WypelnijOknoBledow(bool AlwaysUpdateHeight)
{
    // A wish for a height update survives later calls without it: true, false, false within one
    // interval gives a single Fill(true). Starting a running timer restarts it, which merges a
    // burst of requests.
    FAlwaysUpdateHeight = FAlwaysUpdateHeight || AlwaysUpdateHeight;
    TimerWypelnijOknoBledow.start();
}

// Adds one document's messages, field messages and hidden IDs, then goes on to its parents and
// children. Visited holds the data objects already done; it keeps a shared relative from being
// listed twice and ends the recursion, as a child leads back to its parent.
void TErrorPanel::AddDocumentItems(const platform::IntfPtr<model::IVKD5DaneDokumentu>& Dane,
                                   const platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza>& Def, bool Several,
                                   std::vector<model::IVKD5DaneDokumentu*>& Visited)
{
    if (!Dane || std::find(Visited.begin(), Visited.end(), Dane.Get()) != Visited.end())
        return;
    Visited.push_back(Dane.Get());
    IWindowPagesViewer* viewer = ErrorPanelActiveViewer(FForm);
    // Taken from the active viewer, and so the same for relatives that this viewer may not show.
    const bool readOnly = !viewer->Editing() || viewer->ReadOnly();
    editor::AddDocumentMessages(Def.Get(), Several, Dane.Get(), readOnly, true, ErrorBox);
    for (int32_t i = 0; i < Dane->DataFieldCount(); ++i) {
        const auto field = Dane->GetDataField(i);
        if (!field)
            continue;
        // Fields with a boolean value are left out, whether or not they have errors or notes.
        const auto value = field->GetFieldValue();
        if (value && value->ValueType() == interfaces::vt_Bool)
            continue;
        if (field->ErrorCount() > 0 || !field->GetNotes().isEmpty())
            editor::AddFieldMessages(Def.Get(), Several, Dane.Get(), readOnly, true, true, field.Get(), ErrorBox);
    }
    const QString hidden = Dane->GetHideErrorList(false);
    if (!hidden.isEmpty()) {
        // Lists of several documents are joined in the box, with a line break put in where the
        // earlier one lacks it: "A" and "B" become "A\r\nB", not "AB".
        QString all = ErrorBox->HideErrors();
        if (!all.isEmpty() && !all.endsWith(u'\n'))
            all += QStringLiteral("\r\n");
        ErrorBox->SetHideErrors(all + hidden);
    }
    // The family shown in this window, once each.
    const auto engine = Dane->GetFormularzeZUV_Doc();
    if (!engine)
        return;
    const auto visit = [&](const platform::IntfPtr<interfaces::IFormularzeZUV_Doc>& Doc) {
        // A relative that FindMojDok does not find in this window is skipped. Those found are
        // added with Several set to true, even when the viewer holds a single document.
        if (const auto document = Doc ? FForm->FindMojDok(Doc.Get()) : nullptr)
            AddDocumentItems(document->GetDaneDokumentu(), document->GetDefFormul(), true, Visited);
    };
    for (int32_t i = 0; i < engine->ParentDocCount(); ++i)
        visit(engine->GetParentDoc(i));
    for (int32_t i = 0; i < engine->ChildDocCount(); ++i)
        visit(engine->GetChildDoc(i));
}

// Rebuilds the whole list at once. It may be called directly, as cAllErrorsChange does when it
// needs the new items straight away; stopping the timer then drops a refill still waiting.
void TErrorPanel::Fill(bool AlwaysUpdateHeight)
{
    TimerWypelnijOknoBledow.stop();
    ++FillCount;
    ErrorBox->Clear();
    // The hidden list must be emptied too, because AddDocumentItems appends to what is there.
    ErrorBox->SetHideErrors(QString());
    if (store::TParametryAplikacji* settings = store::ApplicationSettings()) {
        for (int32_t i = 0; i < settings->ErrorCount(); ++i) {
            const auto notice = settings->Errors(i);
            if (notice)
                ErrorBox->AddError(notice->ID(), notice->Text(), notice->Range(), notice->Extended(), notice->URL(), 0);
        }
    }
    const TViewerDocuments& documents = FForm->ActiveViewerDocuments();
    // Shared by the whole loop: if the first document brings in the second as its child, the
    // second is not added again when its turn comes.
    std::vector<model::IVKD5DaneDokumentu*> visited;
    const bool several = documents.size() > 1;
    for (const TViewerDocument& document : documents)
        AddDocumentItems(document.DaneDokumentu, document.DefFormul, several, visited);
    // The hidden kinds of field hints, so that the user can show them again.
    QString hidden;
    // With documents, the first one's list decides which hint kinds are offered; without any, the
    // program-wide list does, if the service is installed.
    if (!visited.empty()) {
        hidden = visited.front()->GetHideErrorList(false);
    } else {
        const auto get = platform::Service<interfaces::HiddenErrorListService>();
        if (const auto global = get ? get() : nullptr)
            hidden = global->GetAsText();
    }
    // Splitting on runs of line ends accepts both styles and leaves no empty IDs: "A\r\n\r\nB\n"
    // gives A and B.
    const QStringList hiddenIDs = hidden.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const THiddenHintItem& item : kHiddenHintItems) {
        const QString id = QString::fromUtf16(item.ID);
        if (hiddenIDs.contains(id))
            ErrorBox->AddError(id, QString::fromUtf16(item.Text), interfaces::er_none, QString::fromUtf16(item.TextExt),
                               QString(), 0);
    }
    // With documents the box already has its hidden list from AddDocumentItems; only the
    // program-wide list is still to be handed over.
    if (visited.empty())
        ErrorBox->SetHideErrors(hidden);
    // The button is updated even while the area is closed, since it is then the sole sign of
    // errors. The arranging below can wait, as OpenErrorBox does it on opening.
    UpdateErrorsStatusPanel();
    if (!FForm->ErrorScrollBox->isHidden()) {
        ErrorBox->Arrange();
        ErrorBox->DoResize();
        // An area already open keeps its height unless the caller insists, so a refill does not
        // undo the user's dragging.
        if (AlwaysUpdateHeight || FForm->ErrorScrollBox->height() < 10)
            FForm->UpdateTopLayoutHeight();
    }
}

// Derives the three numbers from the box's counts. With 9 items, 7 of them visible, of which 2 are
// er_info and 1 is er_none, the button shows 4 errors, 2 notices and 2 hidden; the er_none item
// appears in no number.
void TErrorPanel::UpdateErrorsStatusPanel()
{
    const int all = ErrorBox->ErrorCount();
    const int info = ErrorBox->ErrorCount(true, {interfaces::er_info});
    const int none = ErrorBox->ErrorCount(true, {interfaces::er_none});
    const int visible = ErrorBox->ErrorCount(true);
    const int errors = visible - info - none;
    const int hidden = all - visible;
    cShowHide->setEnabled(hidden > 0);
    if (!cShowHide->isEnabled() && cShowHide->isChecked()) {
        // Without the blocker, unchecking would run cShowHideChange and ask for another refill
        // from within the update.
        const QSignalBlocker block(cShowHide);
        cShowHide->setChecked(false);
    }
    bOpenErrorBox->setText(QStringLiteral("Błędy: %1, Informacje: %2, Ukryte: %3").arg(errors).arg(info).arg(hidden));
    const TErrorButtonLook look = ErrorButtonLook(visible > 0 ? ErrorBox->ErrorRange() : interfaces::er_none);
    // A filled look brings its own background with its text colour; without a fill the
    // text takes the palette's, so that it stays readable on a dark palette too.
    QString sheet = QStringLiteral("QToolButton#bOpenErrorBox {");
    if (look.Filled)
        sheet += QStringLiteral(" color: %1; background-color: %2;").arg(look.Font.name(), look.Background.name());
    sheet += look.Bold ? QStringLiteral(" font-weight: bold;") : QStringLiteral(" font-weight: normal;");
    sheet += look.Italic ? QStringLiteral(" font-style: italic; }") : QStringLiteral(" font-style: normal; }");
    bOpenErrorBox->setStyleSheet(sheet);
    // An invalid QVariant removes the dynamic property, so fillColor exists just while the look is
    // filled.
    bOpenErrorBox->setProperty("fillColor", look.Filled ? QVariant(look.Background) : QVariant());
    FForm->UpdatePrintTypeMarks();
}

int TErrorPanel::ErrorAreaHeight(int PageAreaHeight) const
{
    // isHidden asks for the area's own state, so an open area counts as open even before the
    // window itself is shown.
    if (!!FForm->ErrorScrollBox->isHidden())
        return 0;
    // The box's height plus one pixel, but at most a quarter of the page area: with 800 for the
    // pages, a box of 150 gives 151 and a box of 300 gives 200.
    const int wanted = ErrorBox->height() + 1;
    const int quarter = PageAreaHeight / 4;
    return wanted < quarter ? wanted : quarter;
}

void TErrorPanel::SetErrorAreaHeight(int Height)
{
    QWidget* area = FForm->ErrorScrollBox;
    if (area->isHidden())
        return;
    // The pages keep a strip of their area; the error area keeps at least its minimum.
    const int pageArea = FForm->FMLayout->height() - FForm->TopLayout->height();
    // Area and pages share their space, so what the pages can give up is added to the present
    // height: an area of 150 beside pages of 600 may grow to 750 less kMinPageAreaHeight. In a
    // very low window that could fall below the area's minimum; std::max prevents this, as
    // std::clamp needs a lower bound not above the upper one.
    const int highest = std::max(kMinErrorAreaHeight, area->height() + pageArea - kMinPageAreaHeight);
    area->setFixedHeight(std::clamp(Height, kMinErrorAreaHeight, highest));
    FForm->TopLayout->adjustSize();
}

// Opens or closes the area together with all that goes with it: button state, box, splitter and
// icon. Calling it with the present state is allowed and measures the layout anew.
void TErrorPanel::OpenErrorBox(bool AVisible)
{
    bOpenErrorBox->setChecked(AVisible);
    FForm->ErrorScrollBox->setVisible(AVisible);
    ErrorBox->setVisible(AVisible);
    if (AVisible) {
        // The box is arranged before the layout update because ErrorAreaHeight works from the
        // box's current height.
        ErrorBox->Arrange();
        ErrorBox->DoResize();
    }
    FForm->UpdateTopLayoutHeight();
    ErrorScrollBoxSplitter->setVisible(AVisible);
    bOpenErrorBox->setIcon(
        QApplication::style()->standardIcon(AVisible ? QStyle::SP_TitleBarMinButton : QStyle::SP_FileDialogListView));
}

void TErrorPanel::AfterCheckChange(bool Checked)
{
    if (Checked) {
        OpenErrorBox(true);
        return;
    }
    // Hidden items count as remaining only while they are being shown. With 3 hidden items and
    // nothing else, the area stays open if cShowHide is checked and closes if not.
    const int remaining = ErrorBox->ErrorCount(!cShowHide->isChecked());
    if (remaining > 0) {
        if (FForm->ErrorScrollBox->height() < 10)
            FForm->UpdateTopLayoutHeight();
    } else {
        OpenErrorBox(false);
    }
}

void TErrorPanel::cAllErrorsChange()
{
    IWindowPagesViewer* viewer = ErrorPanelActiveViewer(FForm);
    // An open field editor is closed before the level of error detection changes under it.
    if (viewer->IsEditingField())
        viewer->StopEditor();
    {
        // The block limits the wait cursor to the change of detection; it is gone before the list
        // is rebuilt.
        const core::TWaitCursor wait;
        viewer->SetDetailedErrors(cAllErrors->isChecked());
    }
    // Filled directly, not through the timer, because AfterCheckChange decides by the number of
    // items now in the box.
    Fill(true);
    AfterCheckChange(cAllErrors->isChecked());
}

void TErrorPanel::cShowHideChange()
{
    // This changes which of the present items are shown, so AfterCheckChange can count them
    // although the refill comes later.
    ErrorBox->SetHidenVisible(cShowHide->isChecked());
    WypelnijOknoBledow(true);
    AfterCheckChange(cShowHide->isChecked());
}

// Hides or shows an error in the documents of all open windows, so that they agree on it. Only
// when no window has a document with data does the change go to the program-wide list.
void TErrorPanel::ErrorBoxHideError(const QString& ErrID, bool Hide)
{
    bool any = false;
    // This window is put in first and skipped in the loop, so it is handled once, whether or not
    // the list of windows contains it.
    std::vector<TDocumentsForm*> forms{FForm};
    for (int i = 0; i < DocumentsForms().Count(); ++i)
        if (DocumentsForms().GetItems(i) != FForm)
            forms.push_back(DocumentsForms().GetItems(i));
    for (TDocumentsForm* form : forms)
        for (const platform::IntfPtr<IMojDokument>& document : form->MojeDokumenty())
            if (const auto dane = document->GetDaneDokumentu()) {
                any = true;
                if (Hide)
                    dane->AddHideError(ErrID);
                else
                    dane->RemoveHideError(ErrID);
            }
    if (!any) {
        const auto get = platform::Service<interfaces::HiddenErrorListService>();
        if (const auto global = get ? get() : nullptr) {
            if (Hide)
                global->Add(ErrID);
            else
                global->Remove(ErrID);
        }
    }
    // The refill is queued because this runs from the box's own OnHideError; a direct Fill would
    // clear the items while the box is still in that call.
    WypelnijOknoBledow(false);
    ErrorPanelActiveViewer(FForm)->RealignControls();
}

// Puts a command off until the event loop runs again, so the click that caused it has ended first.
// A second call before then replaces command and parameters without a second timer, so the last
// one wins. The result is true in either case.
bool TErrorPanel::GotoRegisteredCMDProc_(const QString& Cmd, const QString& Param)
{
    FCMD = Cmd;
    FCMDPArams = Param;
    if (!FTimerCMD) {
        FTimerCMD = std::make_unique<QTimer>();
        FTimerCMD->setSingleShot(true);
        FTimerCMD->setInterval(1);
        QObject::connect(FTimerCMD.get(), &QTimer::timeout, FForm, [this] {
            // The timer goes first: the handler may follow a further link.
            FTimerCMD.release()->deleteLater();
            // Copied and cleared before the handler runs: a handler that follows another link
            // stores a new command here, which clearing afterwards would wipe out.
            const QString cmd = FCMD;
            const QString params = FCMDPArams;
            FCMD.clear();
            FCMDPArams.clear();
            core::ExecuteCmdHandler(cmd, params, FForm);
        });
        FTimerCMD->start();
    }
    return true;
}

// Follows a link either as a command or as a document with a field. "CMD:Show&a=1" gives the
// command "CMD:Show", prefix kept, with the parameters "a=1"; the prefix may be in any case. A
// command without a handler goes on, without its parameters, as a document link.
void TErrorPanel::ErrorBoxGotoLink(const QString& Link)
{
    QString target = Link;
    if (Link.left(4).compare(QLatin1String("CMD:"), Qt::CaseInsensitive) == 0) {
        const int amp = Link.indexOf(u'&');
        const QString cmd = amp < 0 ? Link : Link.left(amp);
        const QString params = amp < 0 ? QString() : Link.mid(amp + 1);
        if (core::CmdHandlerExists(cmd)) {
            GotoRegisteredCMDProc_(cmd, params);
            return;
        }
        target = cmd;
    }
    // "DOC#F1" splits into document "DOC" and field "F1"; without a hash the whole text is the
    // document and the field stays empty.
    const int hash = target.indexOf(u'#');
    const QString dokID = hash < 0 ? target : target.left(hash);
    const QString symbol = hash < 0 ? QString() : target.mid(hash + 1);
    const auto tryViewer = [&](IWindowPagesViewer* Viewer, int ViewerIndex) {
        int index = Viewer->FindDocument(dokID, true);
        if (index < 0)
            index = Viewer->FindDocument(dokID, false);
        if (index < 0)
            return false;
        // The tab change stops the editor of the viewer it leaves, so the viewer is
        // made the active one before its editor opens.
        if (ViewerIndex != FForm->ActivePagesViewer())
            FForm->SetActivePagesViewer(ViewerIndex);
        Viewer->OpenFieldEditor(index, symbol);
        return true;
    };
    IWindowPagesViewer* active = ErrorPanelActiveViewer(FForm);
    // The viewer in use has precedence, then the main viewer, then the others by index, so the tab
    // changes only if the document is not found where the user is.
    if (tryViewer(active, FForm->ActivePagesViewer()))
        return;
    if (FForm->ActivePagesViewer() >= 0 && tryViewer(&FForm->PagesViewer(), -1))
        return;
    for (int i = 0; i < FForm->PagesViewerCount(); ++i)
        if (i != FForm->ActivePagesViewer() && tryViewer(FForm->GetPagesViewers(i), i))
            return;
    // No viewer has the document: the tab stays as it is and just the open editor is closed.
    active->StopEditor();
}

// --- Quick information -----------------------------------------------------------------------

bool TErrorPanel::FastInfoVisible() const
{
    // Asked relative to the parent, so the answer does not depend on the window itself being on
    // the screen.
    return FastInfoPanel->isVisibleTo(FastInfoPanel->parentWidget());
}

bool TErrorPanel::FastInfoWaitsForOK() const
{
    return FastInfoVisible() && FastInfoBottomLayout->isVisibleTo(FastInfoPanel);
}

QString TErrorPanel::FastInfoText() const
{
    return FastInfoLabel->text();
}

// Shows a message over the window, or takes the current one down if the text is empty. A negative
// ATimeLen sets no time limit and, for a message that is not ok, adds the OK button; 0 means 5 ms
// and a larger value is the time in milliseconds before the fade begins.
void TErrorPanel::ShowFastInfo(const QString& AText, bool ok, int ATimeLen)
{
    if (FastInfoSuppressed())
        return;
    // A good message does not push away one the user still has to confirm; another bad one does.
    if (ok && FastInfoWaitsForOK())
        return;
    FastInfoPanel->hide();
    FastInfoPanelAnimation->stop();
    FNoShowFastInfoMouseHide = false;
    if (AText.isEmpty()) {
        MilkRectangle->hide();
        return;
    }
    FastInfoLabel->setText(AText);
    FastInfoPanel->setAutoFillBackground(true);
    QPalette palette = FastInfoPanel->palette();
    // MainLightGreen / MainLightRed.
    palette.setColor(QPalette::Window, ok ? QColor(0xE0, 0xF5, 0xE0) : QColor(0xFF, 0xE0, 0xE0));
    FastInfoPanel->setPalette(palette);
    // An earlier fade leaves the panel at 0.1, so full opacity has to be restored.
    FastInfoOpacity->setOpacity(1.0);
    FastInfoBottomLayout->hide();
    if (ATimeLen < 0) {
        // Drops the timer of an earlier message, which would otherwise close this one.
        FShowFastInfoTimer.reset();
        if (!ok)
            FastInfoBottomLayout->show();
    } else {
        if (!FShowFastInfoTimer) {
            FShowFastInfoTimer = std::make_unique<QTimer>();
            FShowFastInfoTimer->setSingleShot(true);
            QObject::connect(FShowFastInfoTimer.get(), &QTimer::timeout, FForm, [this] {
                // The timer cannot be deleted inside its own signal, so it is released and left to
                // the event loop. The empty pointer makes the next message create a new one.
                FShowFastInfoTimer.release()->deleteLater();
                HideFastInfoPanel(true, false);
            });
        }
        // A timer still running from the last message is restarted, which gives the new text its
        // full time.
        FShowFastInfoTimer->start(ATimeLen == 0 ? 5 : ATimeLen);
    }
    MilkOpacity->setOpacity(0.7);
    MilkRectangle->show();
    MilkRectangle->raise();
    // Placed only now because the size depends on the text and on whether the OK row shows. The
    // panel is raised after the veil so that it lies above it.
    PlaceFastInfo();
    FastInfoPanel->show();
    FastInfoPanel->raise();
    // The panel appears at once, before the work that follows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void TErrorPanel::PlaceFastInfo()
{
    QWidget* window = FForm;
    MilkRectangle->setGeometry(window->rect());
    // Two thirds of the window, kept between 200 and 520: a window of 600 gives 400, one of 900
    // gives 520 instead of 600, and one of 240 gives 200 instead of 160.
    const int width = std::max(200, std::min(window->width() * 2 / 3, 520));
    const QMargins margins = FastInfoPanel->layout()->contentsMargins();
    const int textWidth = width - margins.left() - margins.right();
    // The great height leaves the wrapped text unlimited downwards, so the result is the height it
    // needs at this width. At a panel width of 400, the margins of 16 on each side leave 368 for
    // the text.
    const QRect text =
        QFontMetrics(FastInfoLabel->font())
            .boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap | Qt::AlignCenter, FastInfoLabel->text());
    int height = text.height() + margins.top() + margins.bottom();
    if (FastInfoBottomLayout->isVisibleTo(FastInfoPanel))
        height += FastInfoBottomLayout->sizeHint().height();
    FastInfoPanel->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

void TErrorPanel::HideFastInfoPanel(bool Allways, bool Isbtn)
{
    // A message waiting for OK ignores timers and clicks; it goes when the button is pressed.
    if (!Isbtn && FastInfoBottomLayout->isVisibleTo(FastInfoPanel))
        return;
    // With both arguments false nothing happens.
    if (Allways || Isbtn) {
        FastInfoBottomLayout->hide();
        FastInfoPanelAnimation->stop();
        FastInfoPanelAnimation->setStartValue(1.0);
        FastInfoPanelAnimation->setEndValue(0.1);
        QTimer::singleShot(100, FastInfoPanel, [this] {
            // Checked again after the 100 ms, since the panel may have been hidden by then or a
            // second call may have started the fade. Having the panel as context drops the call if
            // the panel is deleted first.
            if (!FastInfoPanel->isHidden() && FastInfoPanelAnimation->state() != QAbstractAnimation::Running)
                FastInfoPanelAnimation->start();
        });
    }
}

// --- The window's operations ------------------------------------------------------------------

void TDocumentsForm::WypelnijOknoBledow(bool ForceHeight)
{
    // Tolerates a window without its error panel, so a call for all windows can reach one that has
    // none.
    if (FErrorPanel)
        FErrorPanel->WypelnijOknoBledow(ForceHeight);
}

void TDocumentsForm::UpdateErrorStatusPanel()
{
    if (FErrorPanel)
        FErrorPanel->UpdateErrorsStatusPanel();
}

void UpdateErrorWindowsOfAllForms(bool AlwaysUpdateHeight)
{
    TDocumentsFormsList& forms = DocumentsForms();
    // Each window just queues its own refill, so several calls in a row still lead to one Fill per
    // window.
    for (int i = 0; i < forms.Count(); ++i)
        forms.GetItems(i)->WypelnijOknoBledow(AlwaysUpdateHeight);
}

void OpenErrorBoxOfAllForms(bool AVisible)
{
    TDocumentsFormsList& forms = DocumentsForms();
    for (int i = 0; i < forms.Count(); ++i)
        forms.GetItems(i)->OpenErrorBox(AVisible);
}

void TDocumentsForm::OpenErrorBox(bool AVisible)
{
    // Unlike the two calls above, this needs the error panel to exist, as do the other operations
    // below.
    FErrorPanel->OpenErrorBox(AVisible);
}

void TDocumentsForm::HideFastInfoPanel(bool Allways, bool Isbtn)
{
    FErrorPanel->HideFastInfoPanel(Allways, Isbtn);
}

void TDocumentsForm::ReleaseErrorBox()
{
    // With the area closed nothing is done, and cAllErrors keeps its state.
    if (!FErrorPanel->bOpenErrorBox->isChecked())
        return;
    OpenErrorBox(false);
    // If the box was checked, this runs cAllErrorsChange, which turns detailed errors off and
    // refills the list. AfterCheckChange(false) does not open the area, so it stays closed.
    FErrorPanel->cAllErrors->setChecked(false);
}

} // namespace app
