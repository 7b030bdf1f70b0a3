// The print dialog's field-position corrections: the user's own correction sets of each
// form, loaded from and stored through the host, the choice of the set applied to each
// form, the correction menu, and the correction editor run over a copy of a set, so a
// cancelled edit leaves the set as it was.
#include "print/dialog/fieldscorrects.h"
#include "core/files/fileutils.h"
#include "core/text/textutils.h"
#include "core/ui/messages.h"
#include "model/older/fieldrectangle.h"
#include "model/older/filleddata.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/xmlparser.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "print/dialog/printerframe.h"
#include "print/engine/correctioneditor.h"
#include "print/module/formsets.h"
#include "print/views/pagepanel.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

namespace print {

namespace {

const char16_t* const FcNoCorrection = u" - Bez korekty rozmieszczenia pól formularza - ";
const char16_t* const FcNoneForForm = u"Dla wybranego formularza brak dostępnych korekt pól.";
const char16_t* const FcAllChosen = u"Zaznaczono \"Wszystkie\" - wskaż formularz do korekty.";
const char16_t* const FcAllChosenHint = u"Wybór korekty nie jest możliwy w zakładce \"wszystkie\"";

// Loading and saving both build their key here, so a change of format would leave the sets already
// stored under the old key unread. Symbol "AB" and version "2" give "FieldsCorrects_AB_2".
QString FcDataID(const QString& Symbol, const QString& Version)
{
    return QStringLiteral("FieldsCorrects_") + Symbol + u'_' + Version;
}

// Takes any index: without a form set, or with an index out of range, the result is null. Callers
// rely on this to pass the -1 of CorrectFormIndex without a check.
model::TVKD2FormulDefinition* FcDefinitionOf(TVKD2VCLFormuls* Formuls, int Index)
{
    if (!Formuls || Index < 0 || Index >= Formuls->FormulDataCount())
        return nullptr;
    return Formuls->GetFormulData(Index)->FormulDefinition();
}

model::TVKD2FormulDesign* FcDesignOf(TVKD2VCLFormuls* Formuls, int Index)
{
    model::TVKD2FormulDefinition* def = FcDefinitionOf(Formuls, Index);
    return def ? def->FormulDesign() : nullptr;
}

// Gives null for a graph of another kind, so callers can walk mixed lists and skip what is not a
// correction set.
model::TVKD2CustomFieldsCorrect* FcAsSet(model::TVKD2BasicGraph* Graph)
{
    return dynamic_cast<model::TVKD2CustomFieldsCorrect*>(Graph);
}

// Starts a correction editor frame when its window is first shown.
class FcInitOnShow : public QObject
{
public:
    // The window is the parent, so the filter is freed with it and needs no other owner.
    FcInitOnShow(QObject* Window, TVKD2VCLCustomFieldsCorrectFrame* Frame) : QObject(Window), FFrame(Frame) { }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show && FFrame) {
            // The filter takes itself off before starting the frame, so Init runs once even if the
            // window is hidden and shown again.
            Watched->removeEventFilter(this);
            FFrame->Init();
        }
        // The event is only watched; false lets the window handle it as usual.
        return false;
    }

private:
    // Turns null if the frame is destroyed before the window shows, and the filter then does
    // nothing.
    QPointer<TVKD2VCLCustomFieldsCorrectFrame> FFrame;
};

} // namespace

// --- The stored block -----------------------------------------------------------------

bool ReadFieldsCorrectBlock(const QByteArray& Block,
                            const std::function<model::TVKD2CustomFieldsCorrect*(const QString& ID)>& SetFor)
{
    platform::TStringList lines;
    lines.SetText(core::UTF8HexToWideStr(Block));
    // The block holds the set elements side by side without a common root, so a prolog and a root
    // element are put around them before parsing.
    lines.Insert(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\"?><root>"));
    lines.Add(QStringLiteral("</root>"));
    model::TVKD2XMLParser parser;
    try {
        // Text that does not parse ends the reading with false before SetFor has been called, so
        // no set is touched by it.
        parser.CheckXML(lines);
    } catch (const platform::Exception&) {
        return false;
    }
    const model::TXMLNode root = parser.FindNode(QStringLiteral("ROOT"));
    if (!root)
        throw platform::Exception(QStringLiteral("Brak ROOT"));
    for (model::TXMLNode child = root.FirstElement(); child; child = child.NextElement()) {
        const QString id = child.HasAttribute(QStringLiteral("ID")) ? child.Attribute(QStringLiteral("ID")) : QString();
        // SetFor picks the object that receives the element; null skips this element and the
        // reading goes on. An element without an ID attribute arrives here with an empty ID.
        if (model::TVKD2CustomFieldsCorrect* set = SetFor(id))
            set->LoadFromNode(parser, child);
    }
    return true;
}

QByteArray WriteFieldsCorrectBlock(const std::vector<model::TVKD2CustomFieldsCorrect*>& Sets)
{
    platform::TStringList lines;
    for (model::TVKD2CustomFieldsCorrect* set : Sets)
        set->SaveToStrings(lines, true, true);
    // Every line gets a CR LF, the last one too. Without sets the text is empty, as after the last
    // set of a form was deleted.
    QString text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Strings(i) + QStringLiteral("\r\n");
    return core::StrToUTF8Hex(text);
}

// --- Which form, which set ------------------------------------------------------------

int TVKD2VCLCustomPrinterFrame::CorrectFormIndex() const
{
    TVKD2VCLFormuls* formuls = Formuls();
    const int forms = formuls ? formuls->FormulDataCount() : 0;
    if (forms == 0)
        return -1;
    // A tab that stands for one document decides by itself. The code below handles the choice of
    // all documents.
    const int chosen = FormulDataIndex();
    if (chosen >= 0 && chosen < forms)
        return chosen;
    model::TVKD2FormulDesign* first = FcDesignOf(formuls, 0);
    if (!first)
        return -1;
    // With all documents chosen, a correction still makes sense if they share one design: three
    // documents of the same design give 0, the first standing for them all, while a single
    // different one gives -1. The comparison is by pointer, and a missing first design also gives
    // -1.
    for (int d = 1; d < forms; ++d)
        if (FcDesignOf(formuls, d) != first)
            return -1;
    return 0;
}

model::TVKD2FormulDesign* TVKD2VCLCustomPrinterFrame::CorrectDesign() const
{
    return FcDesignOf(Formuls(), CorrectFormIndex());
}

model::TVKD2CustomFieldsCorrect* TVKD2VCLCustomPrinterFrame::LoadedUserSetByID(const QString& ID) const
{
    // Looks only in this frame's loaded list. A null for an ID that is not empty therefore also
    // means a set that belongs to the design itself, which NewFieldsCorrect and EditFieldsCorrect
    // go on to search for.
    return ID.isEmpty() ? nullptr : FLoadedUserFieldsCorrectList->FieldsCorrectByID(ID);
}

// --- Loading, releasing, storing --------------------------------------------------------

void TVKD2VCLCustomPrinterFrame::LoadUserFieldsCorrect()
{
    // The old sets are let go first, so the list afterwards holds only what the current forms
    // bring in. Without a host call-back or a form set it stays empty.
    ClearLoadedUserFieldsCorrect();
    TVKD2VCLFormuls* formuls = Formuls();
    if (!FOnDataTransfer || !formuls)
        return;
    model::TVKD2FieldsCorrectList& users = model::UserFieldsCorrectList();
    // Goes through the definitions and not the documents, so a form that occurs in several
    // documents is asked for once.
    for (int i = 0; i < formuls->FormulDefCount(); ++i) {
        model::TVKD2FormulDefinition* def = formuls->GetFormulDef(i);
        model::TVKD2FormulDesign* design = def ? def->FormulDesign() : nullptr;
        if (!design)
            continue;
        QByteArray block;
        Transfer(FcDataID(def->Symbol(), def->Version()), block, interfaces::dtt_FormulFieldsCorrect, dta_Load);
        if (block.isEmpty())
            continue;
        ReadFieldsCorrectBlock(block, [&](const QString& id) {
            // A set already in the shared user list is reused under its ID, so pointers that
            // others hold to it stay valid. It is emptied first, because the element is read into
            // it after this call-back returns. An element without an ID gets a new set.
            model::TVKD2CustomFieldsCorrect* set = id.isEmpty() ? nullptr : users.FieldsCorrectByID(id);
            if (set) {
                set->Clear();
                // The set may come from a form set gone since; it belongs to this design now.
                set->SetFormulDesign(design);
            } else {
                set = new model::TVKD2FieldsCorrect(design);
                users.Add(set);
            }
            // Two elements with the same ID lead to the same set. It is listed once, since
            // ClearLoadedUserFieldsCorrect counts on one reference from each of the two lists.
            if (FLoadedUserFieldsCorrectList->IndexOf(set) < 0)
                FLoadedUserFieldsCorrectList->Add(set);
            return set;
        });
    }
}

void TVKD2VCLCustomPrinterFrame::ClearLoadedUserFieldsCorrect()
{
    model::TVKD2FieldsCorrectList& users = model::UserFieldsCorrectList();
    for (int i = FLoadedUserFieldsCorrectList->Count() - 1; i >= 0; --i) {
        model::TVKD2CustomFieldsCorrect* set = FLoadedUserFieldsCorrectList->FieldsCorrect(i);
        // Held by the two lists only: nobody else uses it any more.
        if (set->RefCount() == 2)
            users.Remove(set);
    }
    FLoadedUserFieldsCorrectList->Clear();
}

void TVKD2VCLCustomPrinterFrame::SaveUserFieldsCorrect(const QString& Symbol, const QString& Version)
{
    if (!FOnDataTransfer)
        return;
    model::TVKD2FieldsCorrectList& users = model::UserFieldsCorrectList();
    std::vector<model::TVKD2CustomFieldsCorrect*> sets;
    // Collects from the shared user list and not from this frame's loaded one, because the stored
    // block holds the sets of the form as a whole; leaving one out would drop it from the store.
    // Sets without a design are passed over.
    for (int i = 0; i < users.Count(); ++i) {
        model::TVKD2CustomFieldsCorrect* set = users.FieldsCorrect(i);
        if (set->FormulDesign() && set->FormulSymbol() == Symbol && set->FormulVersion() == Version)
            sets.push_back(set);
    }
    // Also sent when no set is left, so that deleting the last one reaches the store.
    QByteArray block = WriteFieldsCorrectBlock(sets);
    Transfer(FcDataID(Symbol, Version), block, interfaces::dtt_FormulFieldsCorrect, dta_Save);
}

// --- The choice list and applying --------------------------------------------------------

void TVKD2VCLCustomPrinterFrame::Updatecb_CorrectFieldList()
{
    // Signals are held back during the rebuilding, so nothing reacts to the half-filled list.
    const QSignalBlocker block(cb_CorrectFieldList);
    cb_CorrectFieldList->clear();
    model::TVKD2FormulDesign* design = CorrectDesign();
    // Without one common design there is nothing to choose from; a single item without an ID and
    // the tool tip tell the user why.
    if (!design) {
        cb_CorrectFieldList->addItem(QString::fromUtf16(FcAllChosen));
        cb_CorrectFieldList->setToolTip(QString::fromUtf16(FcAllChosenHint));
        return;
    }
    // Items hold the set's ID, so a set freed meanwhile is never touched through them.
    int sets = 0;
    for (int i = 0; i < design->FieldsCorrectCount(); ++i)
        if (model::TVKD2CustomFieldsCorrect* set = FcAsSet(design->FieldsCorrect(i))) {
            cb_CorrectFieldList->addItem(set->Title(), set->ID());
            ++sets;
        }
    // The closing item carries no ID, and choosing it therefore removes the correction in
    // CorrectFieldListChange. Which item is current is settled later by UpdateCorrectControls.
    if (sets > 0)
        cb_CorrectFieldList->addItem(QString::fromUtf16(FcNoCorrection));
    else {
        cb_CorrectFieldList->addItem(QString::fromUtf16(FcNoneForForm));
        cb_CorrectFieldList->setCurrentIndex(0);
    }
    cb_CorrectFieldList->setToolTip(QString());
}

void TVKD2VCLCustomPrinterFrame::UpdateFieldCorrect()
{
    // Corrections act only while the preview shows the data layer alone. In the other case each
    // panel gets an empty ID, which takes an earlier correction off again.
    const bool onlyData = Preview->OnlyDataLayer();
    TPagesSetup& basic = BasicPagesSetup();
    const TPagePanelList& panels = Preview->PagePanels();
    for (int i = 0; i < panels.Count(); ++i) {
        TVKD2VCLCustomPagePanel* panel = panels.GetItems(i);
        panel->SetFieldsCorrectID(onlyData ? basic.GetFieldCorrectID(panel->FormulDataID()) : QString());
    }
}

void TVKD2VCLCustomPrinterFrame::CorrectFieldListChange(int Item)
{
    // Changes made while the frame updates its own controls are not choices of the user.
    if (IsUpdateFrame)
        return;
    const int form = CorrectFormIndex();
    // No single form is meant, so the choice cannot be applied. The list goes back to blank, the
    // correction menu is posted so the user can point at a form, and the flag remembers that a
    // choice was under way. ChooseFormForCorrect reads the flag and leads back to the list.
    if (form < 0) {
        {
            const QSignalBlocker block(cb_CorrectFieldList);
            cb_CorrectFieldList->setCurrentIndex(-1);
        }
        PostFrameMessage(2);
        FMialBycWyborKorekty = true;
        return;
    }
    // An index out of range and an item without data both give an empty ID, which means no
    // correction.
    const QString id =
        Item >= 0 && Item < cb_CorrectFieldList->count() ? cb_CorrectFieldList->itemData(Item).toString() : QString();
    TVKD2VCLFormuls* formuls = Formuls();
    model::TVKD2FormulDefinition* def = FcDefinitionOf(formuls, form);
    TPagesSetup& basic = BasicPagesSetup();
    // The choice goes to all documents of the same definition. If documents 0 and 2 use one form
    // and document 1 another, choosing for document 0 sets 0 and 2 and leaves 1 alone.
    for (int d = 0; d < formuls->FormulDataCount(); ++d)
        if (FcDefinitionOf(formuls, d) == def)
            basic.SetFieldCorrectID(formuls->GetFormulData(d)->ID(), id);
    // The panels must know the new ID before the viewer is repainted.
    UpdateFieldCorrect();
    UpdateFrame();
    RepaintViewer(true);
}

void TVKD2VCLCustomPrinterFrame::UpdateCorrectControls()
{
    model::TVKD2FormulDesign* design = CorrectDesign();
    const int form = CorrectFormIndex();
    TVKD2VCLFormuls* formuls = Formuls();
    const QString chosen =
        form >= 0 ? BasicPagesSetup().GetFieldCorrectID(formuls->GetFormulData(form)->ID()) : QString();
    // True when no single document is chosen. The submenu for pointing at a form then appears, but
    // only if the documents have no common design, since otherwise CorrectFormIndex has already
    // settled on the first one.
    const bool allForms = FormulDataIndex() < 0 || !formuls || FormulDataIndex() >= formuls->FormulDataCount();
    const bool pointAtForm = allForms && !design;
    // The pop-up menu and the submenu of the main menu have the same entries, and one loop keeps
    // their states equal.
    for (auto [info, select, create, duplicate, edit, remove] :
         {std::tuple{m_FieldCorrectInfo1, m_FieldCorrectSelect, m_FieldCorrectNew, m_FieldCorrectDuplicate,
                     m_FieldCorrectEdit, m_FieldCorrectDelete},
          std::tuple{m2_FieldCorrectInfo1, m2_FieldCorrectSelect, m2_FieldCorrectNew, m2_FieldCorrectDuplicate,
                     m2_FieldCorrectEdit, m2_FieldCorrectDelete}}) {
        info->menuAction()->setVisible(pointAtForm);
        select->setEnabled(!pointAtForm);
        create->setEnabled(design != nullptr);
        duplicate->setEnabled(design != nullptr && !chosen.isEmpty());
        // Editing is enabled for a set in this frame's loaded list. Deleting looks at the shared
        // user list instead, so it works without a chosen form.
        edit->setEnabled(design != nullptr && LoadedUserSetByID(chosen) != nullptr);
        remove->menuAction()->setEnabled(model::UserFieldsCorrectList().Count() > 0);
    }
    const QSignalBlocker block(cb_CorrectFieldList);
    int item = -1;
    // An empty ID must not be searched for: it would match the item that stands for no correction.
    // The index stays -1 then, and the list shows no selection.
    if (design && !chosen.isEmpty())
        for (int i = 0; i < cb_CorrectFieldList->count(); ++i)
            if (cb_CorrectFieldList->itemData(i).toString() == chosen) {
                item = i;
                break;
            }
    cb_CorrectFieldList->setCurrentIndex(item);
}

// --- The correction menu ------------------------------------------------------------------

void TVKD2VCLCustomPrinterFrame::BuildCorrectControls()
{
    cb_CorrectFieldList = new QComboBox(this);
    cb_CorrectFieldList->setObjectName(QStringLiteral("cb_CorrectFieldList"));
    // Its long texts must not widen the group's columns: the list shows what fits.
    cb_CorrectFieldList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb_CorrectFieldList->setMinimumContentsLength(12);
    b_CorrectFieldListMenu = new QToolButton(this);
    b_CorrectFieldListMenu->setText(QStringLiteral("..."));
    // activated is sent for the user's choices, also when the same item is picked again, but not
    // for setCurrentIndex calls in the code.
    connect(cb_CorrectFieldList, &QComboBox::activated, this, [this](int item) { CorrectFieldListChange(item); });
    connect(b_CorrectFieldListMenu, &QToolButton::clicked, this, [this] { ShowCorrectFieldListMenu(false); });

    // Builds one menu and hands its entries back through the reference parameters, so each of the
    // two menus gets its own member pointers. The lambdas copy the pointers, which addMenu has set
    // by then, and so do not depend on the parameters after the call.
    auto fill = [this](QMenu* menu, bool fromMainMenu, QMenu*& info, QAction*& select, QAction*& create,
                       QAction*& duplicate, QAction*& edit, QMenu*& remove) {
        info = menu->addMenu(QStringLiteral("Wskaż formularz dla korekty"));
        // The submenus are filled at the moment they open, so they show the tabs and sets of that
        // time.
        connect(info, &QMenu::aboutToShow, this,
                [this, info, fromMainMenu] { FillFormChoiceMenu(info, fromMainMenu); });
        select = menu->addAction(QStringLiteral("Wybierz korektę pól formularza"));
        connect(select, &QAction::triggered, this, [this] { SelectCorrectFieldList(); });
        create = menu->addAction(QStringLiteral("Twórz nową korektę"));
        connect(create, &QAction::triggered, this, [this] { NewFieldsCorrect(false); });
        duplicate = menu->addAction(QStringLiteral("Twórz nową korektę na podstawie wybranej"));
        connect(duplicate, &QAction::triggered, this, [this] { NewFieldsCorrect(true); });
        edit = menu->addAction(QStringLiteral("Edytuj korektę"));
        connect(edit, &QAction::triggered, this, [this] { EditFieldsCorrect(); });
        remove = menu->addMenu(QStringLiteral("Usuń korektę"));
        connect(remove, &QMenu::aboutToShow, this, [this, remove] { FillDeleteCorrectMenu(remove); });
        // The states are worked out again at each opening, since the chosen form or set may have
        // changed in between.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCorrectControls(); });
    };
    CorrectFieldListMenu = new QMenu(this);
    fill(CorrectFieldListMenu, false, m_FieldCorrectInfo1, m_FieldCorrectSelect, m_FieldCorrectNew,
         m_FieldCorrectDuplicate, m_FieldCorrectEdit, m_FieldCorrectDelete);
    m_CorrectFields = new QMenu(QStringLiteral("Korekta pól"), this);
    fill(m_CorrectFields, true, m2_FieldCorrectInfo1, m2_FieldCorrectSelect, m2_FieldCorrectNew,
         m2_FieldCorrectDuplicate, m2_FieldCorrectEdit, m2_FieldCorrectDelete);
    // Opening the menu from the main menu ends a pending "choose a form first".
    connect(m_CorrectFields, &QMenu::aboutToShow, this, [this] { FMialBycWyborKorekty = false; });
    // Has to come after both fill calls, because it goes through the entries of both menus.
    UpdateCorrectControls();
}

void TVKD2VCLCustomPrinterFrame::ShowCorrectFieldListMenu(bool FromMessage)
{
    // Opened by the button, the menu starts afresh and drops a pending choice. Opened by a message
    // it is part of that choice, and the flag must survive until a form is picked.
    if (!FromMessage)
        FMialBycWyborKorekty = false;
    UpdateCorrectControls();
    CorrectFieldListMenu->popup(b_CorrectFieldListMenu->mapToGlobal(QPoint(-100, b_CorrectFieldListMenu->height())));
}

void TVKD2VCLCustomPrinterFrame::FillFormChoiceMenu(QMenu* Menu, bool FromMainMenu)
{
    Menu->clear();
    for (int t = 0; t < tc_Document->count(); ++t) {
        // The tab data is the document's index, not the tab's position. Tabs with a negative value
        // stand for no single document and are left out.
        const int form = tc_Document->tabData(t).toInt();
        if (form < 0)
            continue;
        QAction* item = Menu->addAction(tc_Document->tabText(t));
        item->setCheckable(true);
        item->setChecked(t == tc_Document->currentIndex());
        connect(item, &QAction::triggered, this,
                [this, form, FromMainMenu] { ChooseFormForCorrect(form, FromMainMenu); });
    }
}

void TVKD2VCLCustomPrinterFrame::ChooseFormForCorrect(int AFormulDataIndex, bool FromMainMenu)
{
    // The tab is switched first, so the steps below work with the form just picked.
    for (int t = 0; t < tc_Document->count(); ++t)
        if (tc_Document->tabData(t).toInt() == AFormulDataIndex) {
            tc_Document->setCurrentIndex(t);
            break;
        }
    // Leads back to where the user came from: the print menu after the main menu, the choice list
    // when a choice was pending, or else the correction menu again. The flag is cleared last
    // because the middle branch reads it.
    if (FromMainMenu)
        PostFrameMessage(3);
    else if (FMialBycWyborKorekty)
        SelectCorrectFieldList();
    else
        PostFrameMessage(2);
    FMialBycWyborKorekty = false;
}

void TVKD2VCLCustomPrinterFrame::SelectCorrectFieldList()
{
    FocusControl(cb_CorrectFieldList);
}

void TVKD2VCLCustomPrinterFrame::PostFrameMessage(int Param)
{
    // Queued, so the message is handled from the event loop after the current handler has
    // returned; a menu opened at once would appear while the old one is still closing. With the
    // frame as context the call is dropped if the frame is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, Param] { FrameMessage(Param); }, Qt::QueuedConnection);
}

void TVKD2VCLCustomPrinterFrame::FrameMessage(int Param)
{
    switch (Param) {
    case 1:
        // Uses the item that is current when the message arrives, which may differ from the one at
        // the time of posting.
        ChooseVisiblePageItem(e_VisiblePage->currentIndex());
        break;
    case 2:
        ShowCorrectFieldListMenu(true);
        break;
    case 3:
        // Under the buttons, left-aligned with the main one.
        PrintMenu->popup(b_Print->mapToGlobal(QPoint(0, b_Print->height())));
        break;
    default:
        break;
    }
}

// --- New, duplicate, edit ----------------------------------------------------------------

QString TVKD2VCLCustomPrinterFrame::NewCorrectTitle(model::TVKD2FormulDefinition* Definition) const
{
    const QString caption = Definition ? Definition->ShortCaption() : QString();
    // Finds the first free title: for the caption "AB" it tries "AB - korekta użytkownika.", then
    // "AB - korekta użytkownika (2)." and so on. Letter case is ignored in the comparison, and
    // only the sets loaded by this frame count. The loop ends because that list is finite.
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral(" (") + QString::number(n) + u')';
        const QString title = caption + QStringLiteral(" - korekta użytkownika") + suffix + u'.';
        bool taken = false;
        for (int i = 0; i < FLoadedUserFieldsCorrectList->Count() && !taken; ++i)
            taken = platform::AnsiSameText(FLoadedUserFieldsCorrectList->FieldsCorrect(i)->Title(), title);
        if (!taken)
            return title;
    }
}

void TVKD2VCLCustomPrinterFrame::NewFieldsCorrect(bool Duplicate)
{
    const int form = CorrectFormIndex();
    // The index may be -1; the definition is then null and the method returns below.
    model::TVKD2FormulDefinition* def = FcDefinitionOf(Formuls(), form);
    model::TVKD2FormulDesign* design = def ? def->FormulDesign() : nullptr;
    if (!design || !FOnGetFieldsCorrectEditorFrame)
        return;
    QDialog* window = nullptr;
    TVKD2VCLCustomFieldsCorrectFrame* frame = nullptr;
    FOnGetFieldsCorrectEditorFrame(this, window, frame);
    // Both parts are needed. A window that came without a frame is freed here, and deleting a null
    // one does nothing.
    if (!window || !frame) {
        delete window;
        return;
    }
    // Created only after the editor is known to exist, so the returns above have nothing to free.
    auto* set = new model::TVKD2FieldsCorrect(design);
    if (Duplicate) {
        const QString id = BasicPagesSetup().GetFieldCorrectID(Formuls()->GetFormulData(form)->ID());
        // The user's loaded sets are searched before those of the design. If neither has the ID,
        // the new set simply starts empty.
        model::TVKD2CustomFieldsCorrect* source = LoadedUserSetByID(id);
        if (!source && !id.isEmpty())
            source = FcAsSet(design->FieldsCorrectByID(id));
        if (source)
            set->Assign(*source);
    }
    // Set after the copying, so a duplicate does not go on under the ID and title of its source.
    set->SetID(core::NewUniqueID(true));
    set->SetTitle(NewCorrectTitle(def));
    RunCorrectEditor(set, nullptr, true, window, frame);
}

void TVKD2VCLCustomPrinterFrame::EditFieldsCorrect()
{
    const int form = CorrectFormIndex();
    model::TVKD2FormulDefinition* def = FcDefinitionOf(Formuls(), form);
    model::TVKD2FormulDesign* design = def ? def->FormulDesign() : nullptr;
    if (!design || !FOnGetFieldsCorrectEditorFrame)
        return;
    const QString id = BasicPagesSetup().GetFieldCorrectID(Formuls()->GetFormulData(form)->ID());
    // A chosen set is either a loaded user set or one of the design's own. The first is saved back
    // into itself, the second only serves as a start for a new user set.
    model::TVKD2CustomFieldsCorrect* original = LoadedUserSetByID(id);
    model::TVKD2CustomFieldsCorrect* own = nullptr;
    if (!original && !id.isEmpty())
        for (int i = 0; i < design->OwnFieldsCorrect().Count() && !own; ++i)
            if (model::TVKD2CustomFieldsCorrect* set = FcAsSet(design->OwnFieldsCorrect().Items(i));
                set && set->ID() == id)
                own = set;
    if (!original && !own)
        return;
    QDialog* window = nullptr;
    TVKD2VCLCustomFieldsCorrectFrame* frame = nullptr;
    FOnGetFieldsCorrectEditorFrame(this, window, frame);
    if (!window || !frame) {
        delete window;
        return;
    }
    // The editor works on a copy: the live set changes only when the user saves.
    auto* copy = new model::TVKD2FieldsCorrect(design);
    if (original)
        copy->Assign(*original);
    else {
        // The design's own sets are never changed: a user set starts from it.
        copy->Assign(*own);
        copy->SetID(core::NewUniqueID(true));
        copy->SetTitle(NewCorrectTitle(def));
    }
    // For a set of the design the original is null here, and the first save then creates the user
    // set.
    RunCorrectEditor(copy, original, false, window, frame);
}

model::TVKD2FormulDefinition* TVKD2VCLCustomPrinterFrame::CloneFormulDefinition(const QString& Symbol,
                                                                                const QString& Version)
{
    TVKD2VCLFormuls* formuls = Formuls();
    model::TVKD2FormulDefinition* source = formuls ? formuls->FormulDefinitionBySymbol(Symbol, Version) : nullptr;
    if (!source)
        return nullptr;
    // A definition read inside a form set kept only its own element: it is read
    // wrapped in a root element then.
    const QString text = source->LoadedXML();
    // Tries the text as it is and then inside a root element. Each attempt starts with a fresh
    // definition, and one that does not load or yields no design is deleted before the next.
    for (const QString& candidate : {text, QStringLiteral("<root>") + text + QStringLiteral("</root>")}) {
        auto* clone = new model::TVKD2FormulDefinition(nullptr);
        platform::TStringList lines;
        lines.SetText(candidate);
        if (clone->LoadFromStrings(lines) && clone->FormulDesign())
            return clone;
        delete clone;
    }
    return nullptr;
}

void TVKD2VCLCustomPrinterFrame::RunCorrectEditor(model::TVKD2CustomFieldsCorrect* Set,
                                                  model::TVKD2CustomFieldsCorrect* Original, bool SetFirst,
                                                  QDialog* Window, TVKD2VCLCustomFieldsCorrectFrame* Frame)
{
    // The index must be valid here. Both callers make sure of it by first getting a design through
    // the same CorrectFormIndex.
    model::TVKD2FormulData* doc = Formuls()->GetFormulData(CorrectFormIndex());
    TVKD2VCLFormuls* editorSet = Frame->Formuls();
    // Installed before the document is loaded below, because loading asks this call-back for the
    // form's definition.
    editorSet->SetOnGetFormulDefinition(
        [this](QObject*, const QString& symbol, const QString& version, model::TVKD2FormulDefinition*& definition) {
            // The form-filling interface's provider when it has registered one.
            if (IFormDefinitionProvider* provider = platform::Service<IFormDefinitionProvider>())
                definition = provider->ProvideFormulDefinition(symbol, version);
            else
                definition = CloneFormulDefinition(symbol, version);
        });
    Frame->OnSaveCorrect = [this](QObject* sender) { FieldsCorrectSaved(sender); };
    FEditedFieldsCorrect = Set;
    FEditOriginal = Original;
    FEditFrame = Frame;
    // The three fields are valid only during this run. The guard clears them on every way out, so
    // a later save cannot reach a set or frame that is gone.
    const auto done = qScopeGuard([this] {
        FEditedFieldsCorrect = nullptr;
        FEditOriginal = nullptr;
        FEditFrame = nullptr;
    });
    // A window may delete itself when closed. The pointer is null then, and the delete at the end
    // does nothing.
    QPointer<QDialog> window = Window;
    // A new set is given to the frame before the document is loaded, an existing one only after
    // loading succeeded. This is why the failure branch below frees the set only in the second
    // case.
    if (SetFirst)
        Frame->SetFieldsCorrect(Set);
    try {
        platform::TStringList lines;
        // The editor gets the document's empty data, so the values the user filled in do not
        // appear in it.
        lines.SetText(doc->GetEmptyDataXML());
        editorSet->LoadFromStrings(lines);
    } catch (const platform::Exception& e) {
        // The client's definition call-back failed: no editor, the set as it was.
        delete window.data();
        if (!SetFirst)
            model::FreeIfUnheld(Set);
        core::AppMessageBox(e.Message(), QStringLiteral("UWAGA!"), platform::MB_ICONWARNING);
        return;
    }
    if (!SetFirst)
        Frame->SetFieldsCorrect(Set);
    // The editor fits the pages to its size, which a window not shown yet has not
    // given it: it starts when the window shows.
    if (Window->isVisible())
        Frame->Init();
    else
        Window->installEventFilter(new FcInitOnShow(Window, Frame));
    // Returns when the editor is closed. Saves made in it run FieldsCorrectSaved in the meantime,
    // while the three fields are still set.
    platform::UIServices().ExecModal(Window);
    // A dialog closed without its own exec is freed here.
    delete window.data();
}

void TVKD2VCLCustomPrinterFrame::FieldsCorrectSaved(QObject* Sender)
{
    auto* frame = qobject_cast<TVKD2VCLCustomFieldsCorrectFrame*>(Sender);
    // The sending frame knows its set best; the set of the current run is the substitute when the
    // sender is not such a frame.
    model::TVKD2CustomFieldsCorrect* set = frame ? frame->FieldsCorrect() : FEditedFieldsCorrect;
    if (!set || !set->FormulDesign())
        return;
    // The original belongs to the set of the current run only. Another set has no live counterpart
    // yet and gets a new one below.
    model::TVKD2CustomFieldsCorrect* live = set == FEditedFieldsCorrect ? FEditOriginal : nullptr;
    if (!live) {
        live = new model::TVKD2FieldsCorrect(set->FormulDesign());
        if (set == FEditedFieldsCorrect)
            FEditOriginal = live; // a second save goes to the same set
    }
    // The contents are copied into the live object instead of exchanging it, so the lists keep
    // their pointers and the editor can go on changing its own copy.
    if (live != set)
        live->Assign(*set);
    model::TVKD2FieldsCorrectList& users = model::UserFieldsCorrectList();
    // Both lists must have the set before it is stored, since SaveUserFieldsCorrect collects from
    // the shared one. The checks keep a second save from entering it twice.
    if (users.IndexOf(live) < 0)
        users.Add(live);
    if (FLoadedUserFieldsCorrectList->IndexOf(live) < 0)
        FLoadedUserFieldsCorrectList->Add(live);
    SaveUserFieldsCorrect(live->FormulSymbol(), live->FormulVersion());
    const int form = CorrectFormIndex();
    // The saved set becomes the chosen one of the document.
    if (form >= 0)
        BasicPagesSetup().SetFieldCorrectID(Formuls()->GetFormulData(form)->ID(), live->ID());
    // The list is rebuilt before UpdateFrame, so the set is already there under its present title
    // when the current item is looked for.
    Updatecb_CorrectFieldList();
    Preview->SetFieldCorrectID(live->ID());
    UpdateFieldCorrect();
    RepaintViewer(true);
    UpdateFrame();
}

// --- Delete -------------------------------------------------------------------------------

std::vector<TVKD2VCLCustomPrinterFrame::TCorrectDeleteItem> TVKD2VCLCustomPrinterFrame::DeleteFieldsCorrectItems()
{
    std::vector<TCorrectDeleteItem> items;
    const int form = CorrectFormIndex();
    const QString chosen =
        form >= 0 ? BasicPagesSetup().GetFieldCorrectID(Formuls()->GetFormulData(form)->ID()) : QString();
    model::TVKD2FieldsCorrectList& users = model::UserFieldsCorrectList();
    // Offers the user sets of all forms, not just of the chosen one; the check mark shows the set
    // in use.
    for (int i = 0; i < users.Count(); ++i) {
        model::TVKD2CustomFieldsCorrect* set = users.FieldsCorrect(i);
        items.push_back({set->Title(), !chosen.isEmpty() && set->ID() == chosen, set});
    }
    // The placeholder has a null set, by which FillDeleteCorrectMenu knows to give it neither a
    // check box nor an action.
    if (items.empty())
        items.push_back({QStringLiteral("- Brak korekt do usunięcia -"), false, nullptr});
    return items;
}

void TVKD2VCLCustomPrinterFrame::FillDeleteCorrectMenu(QMenu* Menu)
{
    Menu->clear();
    for (const TCorrectDeleteItem& item : DeleteFieldsCorrectItems()) {
        QAction* action = Menu->addAction(item.Caption);
        action->setCheckable(item.Set != nullptr);
        action->setChecked(item.Checked);
        if (!item.Set)
            continue;
        // By ID: the menu may outlive the set.
        const QString id = item.Set->ID();
        // The set is looked up again on the click. If it is gone by then, the lookup finds nothing
        // and DeleteFieldsCorrect returns without a change.
        connect(action, &QAction::triggered, this,
                [this, id] { DeleteFieldsCorrect(model::UserFieldsCorrectList().FieldsCorrectByID(id)); });
    }
}

void TVKD2VCLCustomPrinterFrame::DeleteFieldsCorrect(model::TVKD2CustomFieldsCorrect* Set)
{
    model::TVKD2FieldsCorrectList& users = model::UserFieldsCorrectList();
    if (!Set || users.IndexOf(Set) < 0)
        return;
    // Copied now, because removing the set from the lists may free it and these values are still
    // needed afterwards.
    const QString id = Set->ID();
    const QString symbol = Set->FormulSymbol();
    const QString version = Set->FormulVersion();
    const int form = CorrectFormIndex();
    if (form >= 0) {
        const QString doc = Formuls()->GetFormulData(form)->ID();
        // A document that uses the set goes back to no correction, so it does not keep the ID of a
        // deleted set.
        if (BasicPagesSetup().GetFieldCorrectID(doc) == id)
            BasicPagesSetup().SetFieldCorrectID(doc, QString());
    }
    FLoadedUserFieldsCorrectList->Remove(Set);
    users.Remove(Set); // may free it
    // Comes after the removal, so the stored block is written without the set.
    SaveUserFieldsCorrect(symbol, version);
    Updatecb_CorrectFieldList();
    UpdateFrame();
}

} // namespace print
