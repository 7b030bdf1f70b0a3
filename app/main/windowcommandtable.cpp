// The command table of the document window and of the main window: every menu, menu item,
// pop-up menu, button and window key with its text, keys, handler and the rules of its
// state, in the order the menus show them.
#include "app/dialogs/helpforms.h"
#include "app/main/documentsform.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/pagesviewer.h"
#include "app/main/placement.h"
#include "app/main/windowcommands.h"
#include "editor/classes/htmlpages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace app {

namespace {

using K = TCommandKind;

// Without a Parent the menu goes into the menu bar, with one it becomes a sub-menu. It has no Run:
// a menu only opens, and its rules act on its menu action.
TWindowCommand MenuOf(const char* Name, const QString& Text, const char* Parent = "")
{
    TWindowCommand command;
    command.Kind = K::Menu;
    command.Name = QString::fromLatin1(Name);
    command.Text = Text;
    command.Parent = QString::fromLatin1(Parent);
    return command;
}

// Takes no text, since a pop-up menu has no title to show in a bar or in another menu. Items name
// it as their Parent like any other menu.
TWindowCommand PopupOf(const char* Name)
{
    TWindowCommand command;
    command.Kind = K::Popup;
    command.Name = QString::fromLatin1(Name);
    return command;
}

// Run may be empty: RunCommand then only announces the command, which suits a choice that leaves
// everything as it is. Shortcut is the key Qt shows and handles; keys the window takes first are
// set on the returned record.
TWindowCommand ItemOf(const char* Parent, const char* Name, const QString& Text, std::function<void()> Run,
                      QKeySequence Shortcut = {})
{
    TWindowCommand command;
    command.Kind = K::Item;
    command.Parent = QString::fromLatin1(Parent);
    command.Name = QString::fromLatin1(Name);
    command.Text = Text;
    command.Run = std::move(Run);
    command.Shortcut = std::move(Shortcut);
    return command;
}

// The name matters only where another command gives it as its Before, or where code looks the
// separator up. Unnamed separators are not filed by name, so there can be many of them.
TWindowCommand SeparatorOf(const char* Parent, const char* Name = "")
{
    TWindowCommand command;
    command.Kind = K::Separator;
    command.Parent = QString::fromLatin1(Parent);
    command.Name = QString::fromLatin1(Name);
    return command;
}

// A button names no Parent here, because TWindowCommands::Button receives the parent widget when
// the window places it. Hint becomes the tool tip and also the accessible name; without a hint the
// text serves as that name.
TWindowCommand ButtonOf(const char* Name, const QString& Text, const QString& Hint, std::function<void()> Run,
                        K Kind = K::ToolButton)
{
    TWindowCommand command;
    command.Kind = Kind;
    command.Name = QString::fromLatin1(Name);
    command.Text = Text;
    command.Hint = Hint;
    command.Run = std::move(Run);
    return command;
}

// Name is a QString because some of these names are put together at run time, such as keyPage1.
// Without Enabled the keys are taken at all times; with it, a key pressed while the rule says no
// is left to the focused control.
TWindowCommand KeyOf(const QString& Name, QList<QKeySequence> Keys, std::function<void()> Run,
                     std::function<bool()> Enabled = {})
{
    TWindowCommand command;
    command.Kind = K::Key;
    command.Name = Name;
    command.WindowKeys = std::move(Keys);
    command.Run = std::move(Run);
    command.Enabled = std::move(Enabled);
    return command;
}

// Works on its own copy and returns it, so calls can be nested around ItemOf or MenuOf. It
// replaces an Enabled rule that is already set and does not combine the two.
template <class T>
T With(T Command, std::function<bool()> Enabled)
{
    Command.Enabled = std::move(Enabled);
    return Command;
}

// Only the starting state: SetHidden can show the command later. It leaves Enabled alone, so
// Hidden(With(...)) gives a command that follows its rule once it is shown.
TWindowCommand Hidden(TWindowCommand Command)
{
    Command.Hidden = true;
    return Command;
}

// The page zoom's item texts show their key after a few blanks, as they always have.
const QString kLoupeDecText = QStringLiteral("Pomniejsz   Ctrl+\"-\"");
const QString kScaleText = QStringLiteral("Dopasuj   Ctrl+\"=\"");
const QString kLoupeIncText = QStringLiteral("Powiększ    Ctrl+\"+\"");

// The texts stand in the order of the TPrintType values, which index them; a new type needs its
// text at the same place. A value above pt_ToPDFViaEmail falls back to the printer's text. The
// reference stays valid, as the array is static.
const QString& PrintText(TPrintType Type)
{
    static const QString texts[] = {QStringLiteral("Drukuj"), QStringLiteral("Twórz PDF"),
                                    QStringLiteral("Wyślij jako PDF")};
    return texts[Type <= pt_ToPDFViaEmail ? Type : pt_ToPrinter];
}

} // namespace

// Gives code outside this file's unnamed namespace the same texts the menus and buttons use.
QString PrintTypeText(TPrintType Type)
{
    return PrintText(Type);
}

// Builds the records only; no menu or button exists yet while this runs. The lambdas keep this and
// ask the window when a rule or command is used, so each sees the state of that moment. Order
// counts twice: it is the order in the menus, and a menu must stand before the rows that name it
// as Parent. Names are keys as well, used by Before, Shares and lookups, so renaming a row means
// finding its uses.
std::vector<TWindowCommand> TDocumentsForm::CommandTable()
{
    // The rule most rows share: at least one document is open.
    const auto open = [this] { return MojeDokumentyCount() > 0; };
    // The document count is tested first, so the active viewer is asked only when there is
    // something open.
    const auto editable = [this, open] { return open() && ActiveViewerEditable(); };
    // Wider than editable: a document that cannot be edited still offers its note when it has one.
    const auto notes = [this, open] { return open() && (ActiveViewerEditable() || ActiveViewerHasNote()); };
    const auto realign = [this] { return ActiveViewer().RealignType(); };
    // One fit type of the viewer answers two yes-or-no questions, this one and vertFit.
    // vrt_HorzOrgVertOrg is proportional only, vrt_HorzFitVertFit is fitted to height only,
    // vrt_HorzOrgVertFit is both, and any other value is neither.
    const auto proportional = [realign] {
        return realign() == vrt_HorzOrgVertOrg || realign() == vrt_HorzOrgVertFit;
    };
    const auto vertFit = [realign] { return realign() == vrt_HorzFitVertFit || realign() == vrt_HorzOrgVertFit; };
    // Starting text of mCloseForm and pmCloseForm. The first has a Caption that replaces it at
    // each refresh. The second has neither Caption nor Enabled, so a refresh leaves alone the text
    // and state that pmDokumentBeforePopup sets; giving it such a rule would overwrite them.
    const QString closeFormText = QStringLiteral("Zamknij formularz");

    std::vector<TWindowCommand> t;
    // --- "Plik / formularz" -------------------------------------------------------------
    t.push_back(MenuOf("mFormularz", QStringLiteral("&Plik / formularz")));
    t.push_back(ItemOf(
        "mFormularz", "mNewForms", QStringLiteral("Nowy"), [this] { NewForms(GetCurrentDataArea(), true); },
        QKeySequence(Qt::CTRL | Qt::Key_N)));
    t.push_back(Hidden(ItemOf("mFormularz", "mNewWindow", QStringLiteral("Nowe okno"),
                              [] { TDocumentsForm::NewWindow(DocumentsFormClass(), true); })));
    t.push_back(ItemOf(
        "mFormularz", "mOpen", QStringLiteral("Otwórz"), [this] { mOpenClick(); }, QKeySequence(Qt::CTRL | Qt::Key_O)));
    // The main window's mOpenAsNew names this row as its Before. Under another name it would not
    // be found, and that sub-menu would drop to the end of the menu.
    t.push_back(With(ItemOf(
                         "mFormularz", "mSave", QStringLiteral("Zapisz"), [this] { SaveFormuls(false); },
                         QKeySequence(Qt::CTRL | Qt::Key_S)),
                     open));
    t.push_back(With(ItemOf(
                         "mFormularz", "mSaveAs", QStringLiteral("Zapisz kopię"), [this] { SaveFormuls(true); },
                         QKeySequence(Qt::CTRL | Qt::Key_K)),
                     open));
    // Must stand before the rows that sit in it, because Make looks for a parent among the menus
    // already made.
    t.push_back(MenuOf("mImport", QStringLiteral("Importuj ..."), "mFormularz"));
    t.push_back(Hidden(ItemOf("mImport", "mOpenFromFile", QStringLiteral("Z pliku"),
                              [this] { RunFileFlow([this] { OpenFormsFromFiles({}); }); })));
    // Shown once import modules are registered; their items follow it.
    t.push_back(Hidden(SeparatorOf("mImport", "MenuImports_")));
    // Both wrappers count: the item stays out of sight until SetHidden shows it, and from then on
    // the open rule decides whether it is enabled.
    t.push_back(Hidden(With(ItemOf("mFormularz", "mSaveToFile", QStringLiteral("Eksport do pliku"),
                                   [this] { RunFileFlow([this] { SaveFormsToFile(); }); }),
                            open)));
    // Named because the main window's mDeleteSelected is inserted before it.
    t.push_back(SeparatorOf("mFormularz", "mFileEnd"));
    // Takes its text from PrintText, like the pop-up menu's item and the print buttons, so the
    // same action reads the same everywhere.
    t.push_back(With(ItemOf(
                         "mFormularz", "mPrint", PrintText(pt_ToPrinter), [this] { PrintTypeClick(pt_ToPrinter); },
                         QKeySequence(Qt::CTRL | Qt::Key_P)),
                     open));
    t.push_back(
        With(ItemOf("mFormularz", "mPDF", PrintText(pt_ToPDF), [this] { PrintTypeClick(pt_ToPDF); }), open));
    t.push_back(With(ItemOf("mFormularz", "mPDFVIAreEmail", PrintText(pt_ToPDFViaEmail),
                            [this] { PrintTypeClick(pt_ToPDFViaEmail); }),
                     open));
    t.push_back(ItemOf("mFormularz", "mSendEDeklaracje_OpenEPP", QStringLiteral("Otwórz e-Sendę"),
                       [this] { pmOpenEPPClick(); }));
    t.push_back(SeparatorOf("mFormularz"));
    t.push_back(With(ItemOf("mFormularz", "mNoteForForm", QStringLiteral("Notatka do formularza"),
                            [this] { mNoteForFormClick(-1); }),
                     notes));
    {
        TWindowCommand clear = With(MenuOf("mClearForm", QStringLiteral("Wyczyść formularz"), "mFormularz"), editable);
        // Asked at each refresh, so the title follows the active viewer: one document gives
        // "Wyczyść formularz", two or more give "Wyczyść formularze".
        clear.Caption = [this] {
            return ActiveViewerDocuments().size() > 1 ? QStringLiteral("Wyczyść formularze")
                                                      : QStringLiteral("Wyczyść formularz");
        };
        t.push_back(clear);
    }
    // Has no handler: choosing it closes the menu and changes nothing, a harmless first entry
    // above the one that deletes data.
    t.push_back(ItemOf("mClearForm", "mLeaveForm", QStringLiteral("Pozostaw bez zmian"), {}));
    t.push_back(ItemOf("mClearForm", "mClearDataAndParams", QStringLiteral("Usuń dane i ustawienia"),
                       [this] { mClearDataAndParamsClick(); }));
    t.push_back(SeparatorOf("mFormularz"));
    // The desktop's key for settings, where it has one.
    t.push_back(ItemOf(
        "mFormularz", "mAppPArams", QStringLiteral("Właściwości programu"), [this] { OpenAppParams(0); },
        QKeySequence::Preferences));
    t.push_back(SeparatorOf("mFormularz"));
    {
        // The window takes Alt+F3 before the focused control; the item shows it.
        TWindowCommand close = ItemOf(
            "mFormularz", "mCloseForm", closeFormText, [this] { mCloseFormClick(); },
            QKeySequence(Qt::ALT | Qt::Key_F3));
        close.WindowKeys = {QKeySequence(Qt::ALT | Qt::Key_F3)};
        // TakeKey then skips the Enabled rule, so Alt+F3 reaches mCloseFormClick even while the
        // item is greyed out. The handler has to cope with nothing to close.
        close.KeysAlways = true;
        // State and text come from the same CloseFormCaption result for the same documents, so an
        // enabled item cannot carry the text of a disabled one.
        close.Enabled = [this] { return CloseFormCaption(ActiveViewerDocuments()).Enabled; };
        close.Caption = [this] { return CloseFormCaption(ActiveViewerDocuments()).Text; };
        t.push_back(close);
    }
    t.push_back(SeparatorOf("mFormularz"));
    // The desktop's key for quitting, where it has one.
    t.push_back(ItemOf(
        "mFormularz", "MenuItem23", QStringLiteral("Koniec"), [this] { close(); }, QKeySequence::Quit));

    // --- "Edycja" -------------------------------------------------------------------------
    {
        TWindowCommand edit = MenuOf("mEdit", QStringLiteral("&Edycja"));
        // Without an open document the menu still has work to offer: undo, redo, or pasting
        // document data from the clipboard. Were it tied to open alone, those items would be out
        // of reach just then. A new item that works without a document needs its condition added
        // here too.
        edit.Enabled = [this, open] { return open() || CanUndoAny() || CanRedoAny() || IsClipboardDocumentData(); };
        t.push_back(edit);
    }
    // The window's history, or the open field editor's own first (an editor's memo takes
    // the keys itself while it has the focus).
    t.push_back(With(
        ItemOf("mEdit", "mUndo", QStringLiteral("Cofnij"), [this] { mUndoClick(); }, QKeySequence(Qt::CTRL | Qt::Key_Z)),
        [this] { return CanUndoAny(); }));
    t.push_back(With(ItemOf(
                         "mEdit", "mRedo", QStringLiteral("Przywróć"), [this] { mRedoClick(); },
                         QKeySequence(Qt::CTRL | Qt::Key_Y)),
                     [this] { return CanRedoAny(); }));
    t.push_back(SeparatorOf("mEdit"));
    t.push_back(
        With(ItemOf("mEdit", "mClipBrdCopy", QStringLiteral("Kopiuj dane do schowka"), [this] { mClipBrdCopyClick(); }),
             open));
    // Document data on the clipboard is enough by itself, so pasting works with nothing open. The
    // rule of mEdit repeats this test to keep the menu reachable.
    t.push_back(With(ItemOf("mEdit", "mClipBrdPaste", QStringLiteral("Wklej dane"), [this] { mClipBrdPasteClick(); }),
                     [open] { return open() || IsClipboardDocumentData(); }));
    t.push_back(Hidden(ItemOf(
        "mEdit", "pmRename", QStringLiteral("Tylko zmień nazwę"), [this] { RenameForms(); },
        QKeySequence(Qt::CTRL | Qt::Key_A))));
    // The status row's bGoto shares this item: its click triggers it and its enabled state follows
    // it. A change of the handler or the rule here therefore changes the button as well.
    t.push_back(With(ItemOf(
                         "mEdit", "mGoto2", QStringLiteral("Szukaj / Idź do ..."), [this] { bGotoClick(); },
                         QKeySequence(Qt::CTRL | Qt::Key_F)),
                     open));
    // Only a menu; no row of these tables names it as Parent. It opens only while the active
    // viewer has a field in editing.
    t.push_back(With(MenuOf("mEditField", QStringLiteral("Menu edytowanego pola >>"), "mEdit"),
                     [this] { return ActiveViewer().IsEditingField(); }));

    // --- "Widok" --------------------------------------------------------------------------
    t.push_back(MenuOf("mView", QStringLiteral("&Widok")));
    // The documents of every tab but "Razem", with the closing query; offered while such a
    // tab is the selected one.
    t.push_back(With(ItemOf("mView", "pmCloseAll", QStringLiteral("Zamknij wszystkie zakładki"),
                            [this] {
                                // StopEditors comes first, and a false answer ends the command, so
                                // no tab is closed over an editor that would not stop.
                                if (StopEditors())
                                    StartDeferredAction(da_CloseAll);
                            }),
                     [this] { return ActivePagesViewer() >= 0; }));
    t.push_back(SeparatorOf("mView"));
    {
        // The zoom items have WindowKeys but no Shortcut. Qt would show no key for them, which is
        // why their texts spell it out; a changed key must be changed in the text too.
        TWindowCommand dec = ItemOf("mView", "mLoupeDec", kLoupeDecText, [this] { bLoupeClick(lp_Dec); });
        dec.WindowKeys = {QKeySequence(Qt::CTRL | Qt::Key_Minus)};
        t.push_back(dec);
        TWindowCommand fit = ItemOf("mView", "mScale", kScaleText, [this] { bLoupeClick(lp_Fit); });
        fit.WindowKeys = {QKeySequence(Qt::CTRL | Qt::Key_Equal)};
        t.push_back(fit);
        // Plus on the keypad, or Shift with "=" on the main keyboard.
        TWindowCommand inc = ItemOf("mView", "mLoupeInc", kLoupeIncText, [this] { bLoupeClick(lp_Inc); });
        // Shift with "=" arrives as Key_Plus with the Shift modifier still set. TakeKey drops only
        // the keypad flag, so that combination needs an entry of its own beside the plain
        // Ctrl+Plus, which serves the keypad.
        inc.WindowKeys = {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)};
        t.push_back(inc);
    }
    t.push_back(MenuOf("mLayout", QStringLiteral("Układ"), "mView"));
    // The position in the list is the column count handed to the viewer, with 0 for the form in
    // one row. A text put in the middle would shift the meaning of all that follow.
    const QStringList columnTexts{QStringLiteral("Formularz w rzędzie"),
                                  QStringLiteral("1 kolumna"),
                                  QStringLiteral("2 kolumny"),
                                  QStringLiteral("3 kolumny"),
                                  QStringLiteral("4 kolumny"),
                                  QStringLiteral("5 kolumn"),
                                  QStringLiteral("6 kolumn")};
    for (int tag = 0; tag < int(columnTexts.size()); ++tag) {
        TWindowCommand column = ItemOf("mLayout", "", columnTexts[tag], [this, tag] { mColClick(tag); });
        // ItemOf takes a fixed name, so the numbered one is set afterwards. Tag 3, for example,
        // gives mCol3 with the text "3 kolumny", and its click calls mColClick(3).
        column.Name = QStringLiteral("mCol%1").arg(tag);
        // Only one tag can equal the viewer's count, so the marks exclude each other without an
        // action group. After a click RunCommand reapplies just the clicked row; the row marked
        // before loses its mark at the next Refresh.
        column.Checked = [this, tag] { return ActiveViewer().ColumnsCount() == tag; };
        t.push_back(column);
    }
    t.push_back(SeparatorOf("mLayout"));
    // Each toggles its part of the viewer's fit type.
    {
        // Passes its own part negated and the other part as it is. From vrt_HorzOrgVertFit, where
        // both hold, a click sends (false, true): the proportions go and the fit to height stays.
        TWindowCommand prop = ItemOf("mLayout", "mPropPages", QStringLiteral("Utrzymaj proporcje stron względem siebie"),
                                     [this, proportional, vertFit] { bRealignTypeClick(!proportional(), vertFit()); });
        prop.Checked = proportional;
        t.push_back(prop);
        // The mirror of the item above. From vrt_HorzOrgVertOrg, proportional and not fitted to
        // height, a click sends (true, true).
        TWindowCommand height = ItemOf("mLayout", "mFiToHeight", QStringLiteral("Dopasuj do wysokości"),
                                       [this, proportional, vertFit] { bRealignTypeClick(proportional(), !vertFit()); });
        height.Checked = vertFit;
        t.push_back(height);
    }
    // The null test covers a refresh before the tab bar is made. With a single tab there is
    // nothing to switch to, so the menu needs at least two.
    t.push_back(With(MenuOf("mTabsList", QStringLiteral("Zakładki"), "mView"),
                     [this] { return FTabBar && FTabBar->count() > 1; }));
    t.push_back(With(MenuOf("mPagesList", QStringLiteral("Strony"), "mView"), open));

    // --- "Pomoc" --------------------------------------------------------------------------
    t.push_back(MenuOf("mHelp", QStringLiteral("Pomo&c")));
    t.push_back(ItemOf(
        "mHelp", "mHelpApp", QStringLiteral("Pomoc"), [this] { mHelpAppClick(); }, QKeySequence(Qt::Key_F1)));
    // Enabled as soon as one of the active viewer's documents has help, unlike the pop-up menu's
    // pmHelpForForm, which wants exactly one document.
    t.push_back(With(ItemOf("mHelp", "mHelpForForm", QStringLiteral("Pomoc merytoryczna do formularza"),
                            [this] { mHelpForFormClick(); }),
                     [this] { return !DocumentsWithHelp(ActiveViewerDocuments()).isEmpty(); }));
    {
        // The forum's command exists only while its address is configured.
        TWindowCommand forum = ItemOf("mHelp", "mForum", QStringLiteral("Forum programu"), [this] { mForumClick(); });
        forum.Shown = [] { return !ProgramForumAddress().isEmpty(); };
        t.push_back(forum);
    }
    t.push_back(With(ItemOf("mHelp", "mFormsInfo", QStringLiteral("O formularzu (-ach)"),
                            [this] {
                                // The Enabled rule asks only for documents, not for their text, so
                                // an empty result is caught here and no empty window is shown.
                                const QString text = FormsInfoText(ActiveViewerDocuments());
                                if (!text.isEmpty())
                                    ShowFormsInfo(text);
                            }),
                     [this] { return !ActiveViewerDocuments().empty(); }));
    t.push_back(ItemOf("mHelp", "mAbout", QStringLiteral("O programie"), [this] { ShowAbautForm(); }));
    t.push_back(MenuOf("mDEBUG", QStringLiteral("DEBUG")));

    // --- The document pop-up menu of the viewers -------------------------------------------
    t.push_back(PopupOf("pmDokument"));
    t.push_back(
        With(ItemOf("pmDokument", "pmNote", QStringLiteral("Notatka do formularza"), [this] { pmNoteClick(); }), notes));
    // No list of forms here: only a viewer of one form with help.
    t.push_back(With(ItemOf("pmDokument", "pmHelpForForm", QStringLiteral("Pomoc do formularza"),
                            [this] { mHelpForFormClick(); }),
                     [this] {
                         // Both counts are needed: a viewer with two forms, one of them with help,
                         // passes the second test but fails the first.
                         const TViewerDocuments& documents = ActiveViewerDocuments();
                         return documents.size() == 1 && DocumentsWithHelp(documents).size() == 1;
                     }));
    // A set of its own beside mClearForm, since a name stands for one object with one parent. It
    // has no Caption, so its text stays in the singular.
    t.push_back(With(MenuOf("pmClearForm", QStringLiteral("Wyczyść formularz"), "pmDokument"), editable));
    t.push_back(ItemOf("pmClearForm", "MenuItem18", QStringLiteral("Pozostaw bez zmian"), {}));
    t.push_back(ItemOf("pmClearForm", "pmClearDataAndSettings", QStringLiteral("Usuń dane i ustawienia"),
                       [this] { pmClearDataAndSettingsClick(); }));
    t.push_back(SeparatorOf("pmDokument"));
    t.push_back(ItemOf("pmDokument", "pmPrint", PrintText(pt_ToPrinter), [this] { pmPrintTypeClick(pt_ToPrinter); }));
    t.push_back(ItemOf("pmDokument", "pmToPDF", PrintText(pt_ToPDF), [this] { pmPrintTypeClick(pt_ToPDF); }));
    t.push_back(ItemOf("pmDokument", "pmPDFViaMail", PrintText(pt_ToPDFViaEmail),
                       [this] { pmPrintTypeClick(pt_ToPDFViaEmail); }));
    t.push_back(ItemOf("pmDokument", "pmOpenEPP", QStringLiteral("Otwórz e-Sendę"), [this] { pmOpenEPPClick(); }));
    t.push_back(SeparatorOf("pmDokument"));
    // Its text and state follow the page under the menu (pmDokumentBeforePopup).
    t.push_back(ItemOf("pmDokument", "pmCloseForm", closeFormText, [this] { pmCloseFormClick(); }));
    t.push_back(ItemOf("pmDokument", "pmGoto", QStringLiteral("Szukaj / Idź do ..."), [this] { bGotoClick(); }));

    // --- The selected tab's pop-up menu ---------------------------------------------------
    t.push_back(PopupOf("TabControlPopupMenu"));
    t.push_back(ItemOf("TabControlPopupMenu", "TabControlPopupMenuRemove", QStringLiteral("Zamknij"), [this] {
        // StopEditor is called only while a field is being edited. When it returns false the tab
        // stays open with its editor.
        if (!FPagesViewer->IsEditingField() || FPagesViewer->StopEditor())
            StartDeferredAction(da_Close);
    }));
    t.push_back(ItemOf("TabControlPopupMenu", "pmCloseAllOthers", QStringLiteral("Zamknij wszystkie oprócz tego"),
                       [this] { StartDeferredAction(da_CloseOthers); }));

    // --- The status row's buttons ------------------------------------------------------------
    t.push_back(With(ButtonOf("bLoupeDec", QStringLiteral("−"), QStringLiteral("Pomniejsz"),
                              [this] { bLoupeClick(lp_Dec); }),
                     open));
    t.push_back(
        ButtonOf("bScaleType", QStringLiteral("1:1"), QStringLiteral("Dopasuj"), [this] { bLoupeClick(lp_Fit); }));
    t.push_back(With(ButtonOf("bLoupeInc", QStringLiteral("+"), QStringLiteral("Powiększ"),
                              [this] { bLoupeClick(lp_Inc); }),
                     open));
    t.push_back(
        ButtonOf("bRealignMenu", QStringLiteral("Układ"), QStringLiteral("Układ"), [this] { bRealignMenuClick(); }));
    // The print button's text follows the print type (UpdatePrintTypeMarks).
    t.push_back(With(ButtonOf("bPrint", PrintText(pt_ToPrinter), PrintText(pt_ToPrinter), [this] { bPrintClick(); }),
                     open));
    t.push_back(ButtonOf("bPrintMenu", QStringLiteral("▾"), QStringLiteral("Drukuj, twórz PDF, wyślij jako PDF"),
                         [this] { bPrintMenuClick(); }));
    {
        // Given no Run because Shares takes its place: Button connects the click to mGoto2's
        // action and copies its enabled state. Neither a handler nor a rule set here would be
        // used.
        TWindowCommand go = ButtonOf("bGoto", QStringLiteral("Szukaj / Idź do ..."),
                                     QStringLiteral("Szukaj / Idź do ..."), {});
        go.Shares = QStringLiteral("mGoto2");
        t.push_back(go);
    }
    // The menu's place is the button's lower left corner in screen coordinates. It is worked out
    // at the click, so it stays right after the window has been moved or resized.
    t.push_back(With(ButtonOf("bGotoPage", QStringLiteral("▾"), QStringLiteral("Strony"),
                              [this] { bGotoPageClick(bGotoPage->mapToGlobal(QPoint(0, bGotoPage->height()))); }),
                     open));
    // The window zoom: 1.0 to 1.5 (hidden with SizeLayout, as the window is designed).
    t.push_back(With(ButtonOf("sbSizeDec", QStringLiteral("A−"), QStringLiteral("Pomniejsz okno"),
                              [this] { sbSizeDecClick(); }),
                     [this] { return FScale.x() > kControlsScaleMin + 1e-9; }));
    // The margin of 1e-9 absorbs rounding in a scale reached by steps. At a limit of 1.5, a scale
    // short of it by 1e-13 already counts as the largest, so the button does not stay enabled for
    // a step too small to see.
    t.push_back(With(ButtonOf("sbSizeInc", QStringLiteral("A+"), QStringLiteral("Powiększ okno"),
                              [this] { sbSizeIncClick(); }),
                     [this] { return FScale.x() < kControlsScaleMax - 1e-9; }));
    {
        TWindowCommand closeTab =
            ButtonOf("bCloseTab", QString(), QStringLiteral("Zamknij"), [this] { mCloseFormClick(); });
        // Read from the window's style while the table is built, so it is fetched once and not at
        // each refresh. The button has no text; its hint serves as tool tip and accessible name.
        closeTab.Icon = style()->standardIcon(QStyle::SP_TitleBarCloseButton);
        t.push_back(closeTab);
    }
    // The print tool bar's choices.
    t.push_back(ButtonOf(
        "bToPrint", PrintText(pt_ToPrinter), QString(), [this] { PrintTypeClick(pt_ToPrinter); }, K::PushButton));
    // The three choices have no hint, so Button uses their text as the accessible name. Their
    // handlers are those of the menu items of the same print types.
    t.push_back(
        ButtonOf("bToPDF", PrintText(pt_ToPDF), QString(), [this] { PrintTypeClick(pt_ToPDF); }, K::PushButton));
    t.push_back(ButtonOf(
        "bToPDFViaEmail", PrintText(pt_ToPDFViaEmail), QString(), [this] { PrintTypeClick(pt_ToPDFViaEmail); },
        K::PushButton));

    // --- Keys of the window alone ------------------------------------------------------------
    // Ctrl+1 ... Ctrl+9: that page of the active viewer, when it has so many.
    for (int page = 1; page <= 9; ++page)
        t.push_back(KeyOf(
            QStringLiteral("keyPage%1").arg(page), {QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + page))},
            [this, page] { ActiveViewer().ScrollToPage(page - 1); },
            [this, page] { return page <= int(ActiveViewer().Pages().size()); }));
    // Ctrl+0: the navigation tool bar on a fresh tree, filtered by the search typed before.
    t.push_back(KeyOf(QStringLiteral("keyNavigate"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
        // Kept before the tool bar is closed and opened again, so that the search does not depend
        // on the field keeping its text through that.
        const QString search = eTreeViewSearch->text();
        if (TreeViewToolBar->isVisible())
            CloseTreeViewToolBar();
        bGotoClick();
        // Visibility is asked again because this command has no Enabled rule and bGotoClick need
        // not have opened the tool bar. Without a saved search the fresh tree is left unfiltered.
        if (!search.isEmpty() && TreeViewToolBar->isVisible()) {
            eTreeViewSearch->setText(search);
            RefillNavigationTree(false);
        }
    }));
    // Ctrl+Tab / Ctrl+Shift+Tab: the next / previous tab, round.
    const auto stepTab = [this](int Step) {
        // Adding count keeps the left side of % from going negative, as C++ would then give a
        // negative remainder. With 4 tabs, step -1 from tab 0 gives (0 - 1 + 4) % 4 = 3, and step
        // 1 from tab 3 gives (3 + 1 + 4) % 4 = 0.
        const int count = FTabBar->count();
        FTabBar->setCurrentIndex((FTabBar->currentIndex() + Step + count) % count);
    };
    // Guards stepTab, which uses FTabBar unchecked and divides by the number of tabs. TakeKey asks
    // this rule before it runs the command, so neither a null bar nor a count of zero gets there.
    const auto hasTabs = [this] { return FTabBar && FTabBar->count() > 0; };
    t.push_back(KeyOf(
        QStringLiteral("keyNextTab"), {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [stepTab] { stepTab(1); }, hasTabs));
    // Qt usually reports Shift+Tab as Key_Backtab, with or without the Shift modifier, and
    // sometimes as Key_Tab with Shift. Keys are matched exactly, so each form is listed.
    t.push_back(KeyOf(QStringLiteral("keyPreviousTab"),
                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_Backtab)},
                      [stepTab] { stepTab(-1); }, hasTabs));
    // Ctrl+Enter in the navigation tool bar opens or closes the selected item.
    t.push_back(KeyOf(
        QStringLiteral("keyTreeItemToggle"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
        [this] {
            // The Enabled rule below lets the key through only with a visible tool bar and a
            // current item. Otherwise TakeKey refuses Ctrl+Enter and it stays with the focused
            // control.
            if (QTreeWidgetItem* item = TreeView->currentItem())
                item->setExpanded(!item->isExpanded());
        },
        [this] { return TreeViewToolBar && TreeViewToolBar->isVisible() && TreeView->currentItem(); }));
    return t;
}

// Answers in three steps, each only when the one before does not apply: the edited field's own
// help, the manual when no form of the active viewer has help, or a menu of the manual and the
// forms' help. An EditorHelp that returns false lets the later steps go on.
void TDocumentsForm::mHelpAppClick()
{
    // A field being edited answers first with its own help.
    if (ActiveViewer().IsEditingField() && ActiveViewer().EditorHelp())
        return;
    // A menu with the manual as its only entry would be one click too many, so the manual opens at
    // once.
    if (DocumentsWithHelp(ActiveViewerDocuments()).isEmpty()) {
        OpenHelpForApp();
        return;
    }
    // The forms that offer help in a menu, with the manual first.
    QMenu menu(this);
    menu.addAction(QStringLiteral("Instrukcja obsługi programu"), this, [this] { OpenHelpForApp(); });
    // Index counts in the active viewer's whole document list, not just among the forms with help.
    // The list is fetched again at the click, so the index is checked against its current size and
    // DefFormul against null.
    FillFormHelpMenu(&menu, ActiveViewerDocuments(), [this](int Index) {
        const TViewerDocuments& documents = ActiveViewerDocuments();
        if (Index < int(documents.size()) && documents[size_t(Index)].DefFormul)
            editor::ShowHTMLPage(this, documents[size_t(Index)].DefFormul->GetHelpURL());
    });
    // exec returns only after the menu has closed, so the menu can be a local object and its
    // lambdas can use this.
    menu.exec(QCursor::pos());
}

// Rows that extend the base window's table. They refer to its mFormularz, mImport, mSave and
// mFileEnd by name, so they must be added after it; a parent not yet made is reported as a failed
// check.
std::vector<TWindowCommand> TFendoZUVForm::OwnCommandTable()
{
    // Shared by the two menus that offer this choice, so both show the same words.
    const QString dataLinks = QStringLiteral("\"dane stałe\"");
    // Makes a handler for one open mode. Mode is captured by value, because the parameter is gone
    // long before the click; all these items then differ only in what they pass to mOpenClick.
    const auto openIn = [this](TOpenMode Mode) { return [this, Mode] { mOpenClick(Mode); }; };
    std::vector<TWindowCommand> t;
    {
        TWindowCommand openAsNew = MenuOf("mOpenAsNew", QStringLiteral("Otwórz jako nowy"), "mFormularz");
        // Puts the sub-menu between "Otwórz" and "Zapisz", although mSave was made earlier. Its
        // items need no Before and follow in the order of their rows.
        openAsNew.Before = QStringLiteral("mSave");
        t.push_back(openAsNew);
    }
    t.push_back(ItemOf("mOpenAsNew", "mOpenAs", QStringLiteral("Użyj dane"), openIn(om_OpenAs)));
    t.push_back(ItemOf("mOpenAsNew", "mOpenAsOnlyDataLinks", QStringLiteral("Użyj tylko ") + dataLinks,
                       openIn(om_OpenAsOnlyDataLinks)));
    t.push_back(
        ItemOf("mOpenAsNew", "mOpenAsNewWithoutData", QStringLiteral("Nie pobieraj danych"), openIn(om_OpenNew)));
    // After "Eksport do pliku", before the separator that closes the group.
    {
        TWindowCommand remove =
            ItemOf("mFormularz", "mDeleteSelected", QStringLiteral("Usuwanie zapisanych"), openIn(om_Delete));
        // Without it the item would be appended to a finished menu and land below "Koniec".
        remove.Before = QStringLiteral("mFileEnd");
        t.push_back(remove);
    }
    // The e-VelmaForm import is not offered in this edition.
    t.push_back(Hidden(ItemOf("mImport", "mImportVelmaForm", QStringLiteral("Import XML (e-VelmaForm)"), {})));
    // The start page's open-by button and its menu.
    t.push_back(PopupOf("pmOpenBy"));
    // This menu repeats the choices of mOpenAsNew and adds opening a saved form as it is. The
    // names must differ from those above, since Add drops a repeated one, but equal modes lead to
    // the same call.
    t.push_back(ItemOf("pmOpenBy", "pmOpenByOpen", QStringLiteral("Otwórz zapisany"), openIn(om_Open)));
    t.push_back(ItemOf("pmOpenBy", "MenuItem20", QStringLiteral("Otwórz nowy - użyj dane"), openIn(om_OpenAs)));
    t.push_back(ItemOf("pmOpenBy", "MenuItem21", QStringLiteral("Otwórz nowy - użyj ") + dataLinks,
                       openIn(om_OpenAsOnlyDataLinks)));
    // Passes om_OpenNew like mOpenAsNewWithoutData; a change of what either offers should be made
    // in both.
    t.push_back(ItemOf("pmOpenBy", "MenuItem22", QStringLiteral("Otwórz nowy - pusty (nie pobieraj danych)"),
                       openIn(om_OpenNew)));
    // Has no text, so the hint is what a screen reader hears as well as the tool tip.
    t.push_back(
        ButtonOf("bOpenBy", QString(), QStringLiteral("Otwórz zapisany jako nowy"), [this] { bOpenByClick(); }));
    return t;
}

} // namespace app
