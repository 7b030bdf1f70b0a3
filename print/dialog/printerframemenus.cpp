// The print dialog's menus: the menu bar over the frame, the profile pop-up, the menu
// items' check marks and enabled state kept in line by the refresh, and the small focus
// conveniences (labels that focus their control, the focus back to the preview after a
// click, Alt+Down on the main button).
#include "print/dialog/printerframe.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <tuple>

namespace print {

namespace {

// A checkable action flips its own mark when it is clicked, before triggered arrives, so the mark
// alone says nothing about the frame's state. UpdateMenuItems or the menu's aboutToShow handler
// sets it again from the controls and fields.
QAction* PmCheckable(QMenu* Menu, const QString& Caption)
{
    QAction* item = Menu->addAction(Caption);
    item->setCheckable(true);
    return item;
}

} // namespace

// Runs once, after the controls, PrintMenu and m_CorrectFields exist: it connects to them, adds
// them to menus and dereferences Preview and e_VisiblePage. A second run would connect the
// handlers twice. Most items hold no logic of their own; they set the matching control and then
// call the handler for it, or just move the focus there.
void TVKD2VCLCustomPrinterFrame::BuildMenus()
{
    // --- The profile pop-up -------------------------------------------------------------
    ProfileMenu = new QMenu(this);
    m_NewProfile = ProfileMenu->addAction(QStringLiteral("Nowy profil drukowania"));
    m_EditProfile = ProfileMenu->addAction(QStringLiteral("Edytuj aktualny profil"));
    ProfileMenu->addSeparator();
    m_ResetProfile = ProfileMenu->addAction(QStringLiteral("Resetuj ustawienia aktualnego profilu i formularzy"));
    m_DeleteProfile = ProfileMenu->addMenu(QStringLiteral("Usuń profil"));
    // The pop-up opens at the button's lower left corner; popup returns at once and does not wait
    // for a choice.
    connect(b_ProfileMenu, &QToolButton::clicked, this,
            [this] { ProfileMenu->popup(b_ProfileMenu->mapToGlobal(QPoint(0, b_ProfileMenu->height()))); });
    connect(b_printerSetup, &QPushButton::clicked, this, [this] { PrinterSetup(); });
    connect(m_NewProfile, &QAction::triggered, this, [this] { NewProfile(); });
    connect(m_EditProfile, &QAction::triggered, this, [this] { EditProfile(); });
    connect(m_ResetProfile, &QAction::triggered, this, [this] { ResetProfile(); });
    // Filled each time it is about to show, so the items and the profile indexes captured in them
    // match the list at that moment.
    connect(m_DeleteProfile, &QMenu::aboutToShow, this, [this] { FillDeleteProfileMenu(m_DeleteProfile); });

    // --- The menu bar -------------------------------------------------------------------
    MainMenu1 = new QMenuBar(this);
    // Keeps the bar inside the window on platforms that would otherwise move it to a system-wide
    // menu bar.
    MainMenu1->setNativeMenuBar(false);

    m_Window = MainMenu1->addMenu(QStringLiteral("&Okno"));
    m_DocumentTab = m_Window->addMenu(QStringLiteral("Zakładka formularza"));
    connect(m_DocumentTab, &QMenu::aboutToShow, this, [this] { FillDocumentTabMenu(m_DocumentTab); });
    m_VisiblePage = m_Window->addAction(QStringLiteral("Widoczna strona"));
    m_FullScreen = PmCheckable(m_Window, QStringLiteral("Na cały ekran"));
    m_Window->addSeparator();
    m_Close = m_Window->addAction(QStringLiteral("Zamknij"));
    // The window can also be maximized from its title bar, without passing through MaximizeClick,
    // so the mark is read from the window at each opening.
    connect(m_Window, &QMenu::aboutToShow, this, [this] { m_FullScreen->setChecked(window()->isMaximized()); });
    connect(m_VisiblePage, &QAction::triggered, this, [this] { FocusControl(e_VisiblePage); });
    connect(m_FullScreen, &QAction::triggered, this, [this] { MaximizeClick(); });
    Preview->SetOnDblClick([this](QObject*) { MaximizeClick(); });
    // Closes the window around the frame. When the frame is itself the top-level window, window()
    // returns the frame and nothing happens.
    connect(m_Close, &QAction::triggered, this, [this] {
        if (window() != this)
            window()->close();
    });

    m_Profile = MainMenu1->addMenu(QStringLiteral("&Profil"));
    m_SelectProfile = m_Profile->addAction(QStringLiteral("Wybierz profil drukowania"));
    m_SelectProfile->setToolTip(QStringLiteral("Wybór drukarki lub pliku PDF."));
    m_SelectProfile->setStatusTip(m_SelectProfile->toolTip());
    m_EditSelectedProfile = m_Profile->addAction(QStringLiteral("Edytuj wybrany profil"));
    m_PrinterSetup = m_Profile->addAction(QStringLiteral("Ustawienia drukarki wybranego profilu"));
    m2_DeleteProfile = m_Profile->addMenu(QStringLiteral("Usuń profil"));
    m_Profile->addSeparator();
    m_Portrait = PmCheckable(m_Profile, QStringLiteral("Orientacja wydruku - pionowa"));
    m_Landscape = PmCheckable(m_Profile, QStringLiteral("Orientacja wydruku - pozioma"));
    m_Layers = m_Profile->addAction(QStringLiteral("Drukowane warstwy"));
    QMenu* order = m_Profile->addMenu(QStringLiteral("Układ stron do drukowania"));
    m_EditPages = order->addAction(QStringLiteral("Edycja stron do druku"));
    m_DualModePage = PmCheckable(order, QStringLiteral("Dwie strony razem"));
    m_OddFirst = PmCheckable(order, QStringLiteral("Najpierw nieparzyste"));
    m_EvenInReverseOrder = PmCheckable(order, QStringLiteral("Parzyste w odwrotnej kolejności"));
    m_DocsSeparate = PmCheckable(order, QStringLiteral("Oddzielanie formularzy"));
    // Starts out hidden; UpdateMenuItems still keeps its check mark equal to FFormulsSeparate.
    m_DocsSeparate->setVisible(false);
    m_StopPages = PmCheckable(order, QStringLiteral("Stop po każdej stronie"));
    m_Profile->addSeparator();
    QAction* saveProfile = m_Profile->addAction(QStringLiteral("Zapamiętaj ustawienia"));
    // QMenu does not show the tool tips of its actions by default; without this the text set on
    // m_SelectProfile would reach the user only as a status tip.
    m_Profile->setToolTipsVisible(true);
    connect(m_Profile, &QMenu::aboutToShow, this, [this] {
        // The orientation items follow the radio buttons.
        m_Portrait->setEnabled(r_Portrait->isEnabled());
        // UpdateMenuItems leaves the two orientation items alone, so this handler is what corrects
        // their marks, including one that a click on an already checked item has just cleared.
        m_Portrait->setChecked(r_Portrait->isChecked());
        m_Landscape->setEnabled(r_Landscape->isEnabled());
        m_Landscape->setChecked(r_Landscape->isChecked());
    });
    connect(m_SelectProfile, &QAction::triggered, this, [this] { FocusControl(c_Printers); });
    connect(m_EditSelectedProfile, &QAction::triggered, this, [this] { EditProfile(); });
    connect(m_PrinterSetup, &QAction::triggered, this, [this] { PrinterSetup(); });
    connect(m2_DeleteProfile, &QMenu::aboutToShow, this, [this] { FillDeleteProfileMenu(m2_DeleteProfile); });
    // setChecked does not emit clicked, so the handler is called explicitly, after the radio
    // button already shows the new choice. The size and angle items below follow the same pattern.
    connect(m_Portrait, &QAction::triggered, this, [this] {
        r_Portrait->setChecked(true);
        OrientationClick(false);
    });
    connect(m_Landscape, &QAction::triggered, this, [this] {
        r_Landscape->setChecked(true);
        OrientationClick(true);
    });
    connect(m_Layers, &QAction::triggered, this, [this] { FocusControl(cb_Layers); });
    connect(m_EditPages, &QAction::triggered, this, [this] { FocusControl(e_Pages); });
    // The argument true tells the handler that the call comes from the menu and not from its check
    // box.
    connect(m_DualModePage, &QAction::triggered, this, [this] { DualModePageClick(true); });
    connect(m_OddFirst, &QAction::triggered, this, [this] { OddFirstClick(true); });
    connect(m_EvenInReverseOrder, &QAction::triggered, this, [this] { EvenInReverseOrderClick(true); });
    connect(m_DocsSeparate, &QAction::triggered, this, [this] {
        if (IsUpdateFrame)
            return;
        // The field is flipped rather than copied from the item's mark; the refresh then sets the
        // mark from the field.
        FFormulsSeparate = !FFormulsSeparate;
        UpdateFrame();
    });
    connect(m_StopPages, &QAction::triggered, this, [this] { StopPagesClick(true); });
    connect(saveProfile, &QAction::triggered, this, [this] { SaveAllSettings(); });

    m_Page = MainMenu1->addMenu(QStringLiteral("&Strona"));
    m_PageVisiblePage = m_Page->addAction(QStringLiteral("Widoczna strona"));
    QMenu* angle = m_Page->addMenu(QStringLiteral("Obrót rysunku strony"));
    for (int i = 0; i < 4; ++i) {
        // The loop index is both the angle in quarter turns and the row in cb_PageAngle: i = 2
        // gives the caption "180 st." and selects row 2. The list must therefore keep its rows in
        // the order 0, 90, 180, 270.
        m_Angle[i] = PmCheckable(angle, QString::number(i * 90) + QStringLiteral(" st."));
        connect(m_Angle[i], &QAction::triggered, this, [this, i] {
            cb_PageAngle->setCurrentIndex(i);
            PageAngleChange();
        });
    }
    angle->addSeparator();
    m_AngleForAll = PmCheckable(angle, QStringLiteral("Zastosuj do wszystkich stron"));
    QMenu* size = m_Page->addMenu(QStringLiteral("Rozmiar rysunku"));
    m_SizeAuto = PmCheckable(size, QStringLiteral("Automatyczny"));
    m_SizeOrginal = PmCheckable(size, QStringLiteral("Oryginalny"));
    m_SizeScale = PmCheckable(size, QStringLiteral("Według skali"));
    m_SizeJustify = PmCheckable(size, QStringLiteral("Dopasowany"));
    m_SizeProportional = PmCheckable(size, QStringLiteral("Dopasowany z zachowaniem proporcji"));
    size->addSeparator();
    m_SizeForAll = PmCheckable(size, QStringLiteral("Zastosuj do wszystkich stron"));
    QMenu* position = m_Page->addMenu(QStringLiteral("Pozycja rysunku"));
    m_MoveHorz = position->addAction(QStringLiteral("W poziomie"));
    m_MoveVert = position->addAction(QStringLiteral("W pionie"));
    m_PositionForAll = PmCheckable(position, QStringLiteral("Zastosuj do wszystkich stron"));
    position->addSeparator();
    m_MoveHorzDuoPage = position->addAction(QStringLiteral("Drugiej strony w poziomie"));
    m_MoveVertDuoPage = position->addAction(QStringLiteral("Drugiej strony w pionie"));
    m_CloseDuoPage = position->addAction(QStringLiteral("Zamknij ustawienia drugiej strony"));
    // Adds the submenu that was built with the correction controls; the same QMenu object is used,
    // so its items and their state need no second copy here.
    m_Page->addMenu(m_CorrectFields);
    m_Page->addSeparator();
    QAction* savePage = m_Page->addAction(QStringLiteral("Zapamiętaj ustawienia"));
    connect(m_PageVisiblePage, &QAction::triggered, this, [this] { FocusControl(e_VisiblePage); });
    // A "for all" item ticks its box and runs the box's handler.
    const std::tuple<QAction*, QCheckBox*, void (TVKD2VCLCustomPrinterFrame::*)()> forAll[] = {
        {m_AngleForAll, cb_AnglePageForAll, &TVKD2VCLCustomPrinterFrame::AnglePageForAllClick},
        {m_SizeForAll, cb_SizePageForAll, &TVKD2VCLCustomPrinterFrame::SizePageForAllClick},
        {m_PositionForAll, cb_PositionPageForAll, &TVKD2VCLCustomPrinterFrame::PositionPageForAllClick}};
    // The array is local to this method while the connections outlive it, so the box and the
    // handler pointer are copied into locals and captured by value.
    for (const auto& entry : forAll) {
        QCheckBox* box = std::get<1>(entry);
        void (TVKD2VCLCustomPrinterFrame::*handler)() = std::get<2>(entry);
        connect(std::get<0>(entry), &QAction::triggered, this, [this, box, handler] {
            // The box is inverted instead of taking over the item's mark, so the result depends on
            // the box alone even if the mark was out of step.
            box->setChecked(!box->isChecked());
            (this->*handler)();
        });
    }
    connect(m_SizeAuto, &QAction::triggered, this, [this] {
        rb_AutoAdjust->setChecked(true);
        AutoAdjustClick();
    });
    connect(m_SizeOrginal, &QAction::triggered, this, [this] {
        rb_OrginalSize->setChecked(true);
        OrginalSizeClick();
    });
    // Does not choose the scale method by itself. It leads to e_Scale, where Enter ticks
    // rb_InScale and applies the scale (see EnterInBox).
    connect(m_SizeScale, &QAction::triggered, this, [this] { FocusControl(e_Scale); });
    // Both items select rb_fitToPages and differ only in c_proportional: false belongs to
    // m_SizeJustify, true to m_SizeProportional. UpdateMenuItems reads the pair back in the same
    // way.
    for (const bool proportional : {false, true})
        connect(proportional ? m_SizeProportional : m_SizeJustify, &QAction::triggered, this, [this, proportional] {
            rb_fitToPages->setChecked(true);
            c_proportional->setChecked(proportional);
            FitToPagesClick();
        });
    connect(m_MoveHorz, &QAction::triggered, this, [this] { FocusControl(e_MoveHorz); });
    connect(m_MoveVert, &QAction::triggered, this, [this] { FocusControl(e_MoveVert); });
    connect(m_MoveHorzDuoPage, &QAction::triggered, this, [this] { FocusDuoPage(true); });
    connect(m_MoveVertDuoPage, &QAction::triggered, this, [this] { FocusDuoPage(false); });
    // DuoPageMargClick serves for opening the panel as well as for closing it, so it runs only
    // while the panel is visible; otherwise this item would open it.
    connect(m_CloseDuoPage, &QAction::triggered, this, [this] {
        if (p_DuoPageParams->isVisible())
            DuoPageMargClick();
        UpdateMenuItems();
    });
    connect(savePage, &QAction::triggered, this, [this] { SaveAllSettings(); });

    m_Execute = MainMenu1->addMenu(QStringLiteral("&Wykonaj"));
    // The same QAction objects appear in both menus, so check marks, enabled state and handlers
    // are shared. The list is taken at this moment: an action added to PrintMenu later would not
    // show up here.
    m_Execute->addActions(PrintMenu->actions());

    // --- Focus conveniences --------------------------------------------------------------
    b_Print->installEventFilter(this);
    InstallEnterKeys();
    // The PDF options of the pop-up menu keep it open for the next choice; those of the
    // main menu close it as usual.
    connect(PrintMenu, &QMenu::triggered, this, [this](QAction* item) {
        // Choosing an item closes the menu. The reopening is posted, not done here, so that it
        // comes after that closing.
        if (item == m_LaunchPDF || item == m_OpenFolderPDF)
            PostFrameMessage(3);
    });
    // The wheel over the preview turns the pages of the list: towards the user the next.
    Preview->SetOnMouseScroll([this](QObject*, Qt::KeyboardModifiers, int, int Delta) {
        // A negative Delta, such as -120, steps to the next page and a positive one to the
        // previous. Zero has to be left out, as it would otherwise count as "previous".
        if (Delta != 0)
            StepVisiblePage(Delta < 0);
    });
    // Only labels that exist by now and already have a buddy get the filter; eventFilter does the
    // work when the mouse button is released over them.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            label->installEventFilter(this);
    // Connected to clicked, not toggled: the refresh and the menu items change these boxes with
    // setChecked, which must not pull the focus away.
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
             c_DualModePage, c_OddFirst, c_EvenInReverseOrder, c_StopPages, c_DocsSeparate, c_Collate, c_proportional,
             rb_AutoAdjust, rb_OrginalSize, rb_InScale, rb_fitToPages, r_Portrait, r_Landscape})
        connect(box, &QAbstractButton::clicked, this, [this] { FocusPreview(); });
    connect(cb_Layers, &QListWidget::itemClicked, this, [this] { FocusPreview(); });
    // activated comes only from a choice by the user, not from setCurrentIndex. The queued
    // connection moves the focus after the list has finished handling that choice.
    for (QComboBox* list : {c_Printers, cb_PageAngle, cb_CorrectFieldList})
        connect(
            list, &QComboBox::activated, this, [this] { FocusPreview(); }, Qt::QueuedConnection);
}

// Does nothing while the preview is hidden, since a hidden widget cannot take the focus.
void TVKD2VCLCustomPrinterFrame::FocusPreview()
{
    if (Preview->isVisible())
        Preview->setFocus(Qt::OtherFocusReason);
}

// The panel is opened first, because a spin box in a hidden panel could not be focused. The
// closing UpdateMenuItems call enables the item that closes the panel, which depends on the panel
// being visible.
void TVKD2VCLCustomPrinterFrame::FocusDuoPage(bool Horizontal)
{
    if (!p_DuoPageParams->isVisible())
        DuoPageMargClick();
    FocusControl(Horizontal ? e_MoveHorzDuoPage : e_MoveVertDuoPage);
    UpdateMenuItems();
}

// Serves both "Usuń profil" submenus. clear() deletes the actions the menu owns, which is harmless
// to a running handler because the refill happens only when the menu is about to show.
void TVKD2VCLCustomPrinterFrame::FillDeleteProfileMenu(QMenu* Menu)
{
    Menu->clear();
    for (const TDeleteItem& item : DeleteProfileItems()) {
        QAction* action = Menu->addAction(item.Caption);
        // An entry with index -1 is plain text: it cannot be checked or chosen, and no handler is
        // connected to it.
        action->setCheckable(item.ProfileIndex >= 0);
        action->setChecked(item.Checked);
        action->setEnabled(item.ProfileIndex >= 0);
        const int index = item.ProfileIndex;
        if (index >= 0)
            connect(action, &QAction::triggered, this, [this, index] { DeleteProfile(index); });
    }
}

void TVKD2VCLCustomPrinterFrame::FillDocumentTabMenu(QMenu* Menu)
{
    Menu->clear();
    for (int t = 0; t < tc_Document->count(); ++t) {
        QAction* item = PmCheckable(Menu, tc_Document->tabText(t));
        item->setChecked(t == tc_Document->currentIndex());
        // The item remembers only a tab number, and the tabs may be refilled after the menu was
        // built, so the number is compared with the current count before use.
        connect(item, &QAction::triggered, this, [this, t] {
            if (t < tc_Document->count())
                tc_Document->setCurrentIndex(t);
        });
    }
}

// Works in one direction, from the controls and fields to the items. setChecked and setEnabled do
// not emit triggered, so no handler runs from here. It has to follow any change of the controls it
// reads; the refresh calls it, and so do the second-page items, which change the panel without
// relying on a refresh.
void TVKD2VCLCustomPrinterFrame::UpdateMenuItems()
{
    // The profile items only for a user profile.
    const TRProfileInfo* current = ProfileInfo(FProfileIndex);
    // Basic profiles have Simple set and cannot be edited. With no current profile, as at the
    // start when FProfileIndex is -1, both edit items are off as well.
    const bool userProfile = current && !current->Simple;
    m_EditProfile->setEnabled(userProfile);
    m_EditSelectedProfile->setEnabled(userProfile);
    // Size: the checked radio button.
    m_SizeAuto->setChecked(rb_AutoAdjust->isChecked());
    m_SizeOrginal->setChecked(rb_OrginalSize->isChecked());
    m_SizeScale->setChecked(rb_InScale->isChecked());
    // One radio button feeds two items. With rb_fitToPages checked and c_proportional clear, only
    // m_SizeJustify is marked; with another size method chosen neither is, whatever c_proportional
    // says.
    m_SizeJustify->setChecked(rb_fitToPages->isChecked() && !c_proportional->isChecked());
    m_SizeProportional->setChecked(rb_fitToPages->isChecked() && c_proportional->isChecked());
    // Position.
    m_MoveHorz->setEnabled(e_MoveHorz->isEnabled());
    m_MoveVert->setEnabled(e_MoveVert->isEnabled());
    const bool dual = DualPageMode();
    m_MoveHorzDuoPage->setEnabled(dual);
    m_MoveVertDuoPage->setEnabled(dual);
    m_CloseDuoPage->setEnabled(p_DuoPageParams->isVisible());
    // Angle.
    for (int i = 0; i < 4; ++i)
        m_Angle[i]->setChecked(cb_PageAngle->currentIndex() == i);
    // Page order.
    m_DualModePage->setChecked(dual);
    // Printing two pages together excludes the odd and even ordering, so these items are disabled
    // in dual mode while their marks still follow the boxes.
    m_OddFirst->setEnabled(!dual);
    // Compared with Qt::Checked, so a partially checked box shows no mark in the menu.
    m_OddFirst->setChecked(c_OddFirst->checkState() == Qt::Checked);
    m_EvenInReverseOrder->setEnabled(!dual);
    m_EvenInReverseOrder->setChecked(c_EvenInReverseOrder->checkState() == Qt::Checked);
    m_DocsSeparate->setChecked(FFormulsSeparate);
    m_StopPages->setChecked(FStopAllPages);
    m_AngleForAll->setChecked(cb_AnglePageForAll->isChecked());
    m_SizeForAll->setChecked(cb_SizePageForAll->isChecked());
    m_PositionForAll->setChecked(cb_PositionPageForAll->isChecked());
}

void TVKD2VCLCustomPrinterFrame::InstallEnterKeys()
{
    // The box and, where it has one, the line edit inside it: whichever takes the key.
    for (QWidget* box : EnterBoxes()) {
        box->installEventFilter(this);
        // Spin boxes and editable lists keep an inner line edit. e_Pages is a line edit itself and
        // has none inside, hence the test for null.
        if (auto* edit = box->findChild<QLineEdit*>())
            edit->installEventFilter(this);
    }
    // e_VisiblePage must be editable, otherwise lineEdit() is null. isModified is true only after
    // typing by the user, so merely passing through the box does not change the page.
    connect(e_VisiblePage->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Leaving the box with a number typed shows that page.
        if (e_VisiblePage->lineEdit()->isModified())
            TypeVisiblePage(e_VisiblePage->currentText());
    });
}

// Used both to install the filters and to recognise a box later, so the two cannot drift apart. A
// new entry that is not a QSpinBox needs its own branch in EnterInBox; without one its Enter would
// be swallowed without effect.
std::vector<QWidget*> TVKD2VCLCustomPrinterFrame::EnterBoxes() const
{
    return {e_Pages,      e_VisiblePage,     e_CopiesCount,     e_Scale,    e_MoveHorz,
            e_MoveVert,   e_MoveHorzDuoPage, e_MoveVertDuoPage, e_FontScale};
}

// The key may arrive at the box or at the line edit inside it, so a box matches when it is the
// watched object or an ancestor of it. The result says whether the key is used up, not whether a
// value changed: during a refresh Enter in e_Scale applies nothing and is still swallowed.
bool TVKD2VCLCustomPrinterFrame::EnterInBox(QObject* Watched)
{
    QWidget* box = nullptr;
    for (QWidget* b : EnterBoxes())
        if (Watched == b || (b->isAncestorOf(qobject_cast<QWidget*>(Watched))))
            box = b;
    if (!box)
        return false;
    // Enter applies the box's text at once and goes no further: the dialog's default
    // button would print.
    if (box == e_Pages) {
        ApplyPagesEdit(false);
    } else if (box == e_VisiblePage) {
        TypeVisiblePage(e_VisiblePage->currentText());
    } else if (box == e_Scale) {
        if (!IsUpdateFrame) {
            // Entering a scale also selects the scale method; the button is checked before the
            // handler runs.
            rb_InScale->setChecked(true);
            InScaleChange();
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(box)) {
        // A spin box normally takes over typed text when it receives Enter, but this key never
        // reaches it. interpretText does that step, and selecting the text lets the next number
        // typed replace it.
        spin->interpretText();
        spin->selectAll();
    }
    return true;
}

// Returning true stops the event, false lets the watched control handle it too. Enter in a box and
// Alt+Down on the main button are stopped; a mouse release on a label is acted upon and still
// passed on.
bool TVKD2VCLCustomPrinterFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad; both must be caught,
        // or one of them would reach the default button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && EnterInBox(Watched))
            return true;
    }
    if (Watched == b_Print && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Only the Alt bit is tested, so Alt together with another modifier opens the action menu
        // too.
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            FrameMessage(3);
            return true;
        }
    } else if (Event->type() == QEvent::MouseButtonRelease) {
        // For most labels a click moves the focus to the buddy, provided it is enabled; the label
        // of e_VisiblePage is the exception.
        if (auto* label = qobject_cast<QLabel*>(Watched); label && label->buddy()) {
            // The visible page's label saves every setting, as "Akceptuj" does.
            if (label->buddy() == e_VisiblePage)
                SaveAllSettings();
            else if (label->buddy()->isEnabled())
                label->buddy()->setFocus(Qt::MouseFocusReason);
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace print
