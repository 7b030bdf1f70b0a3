// The document window's command surface: the view menu (zoom, layout, tabs and pages),
// the menus rebuilt before they open, the window's own keys, the zoom of the pages and
// of the window's controls, and the clipboard test of the enabling rules.
#include "app/main/applog.h"
#include "app/main/documentsform.h"
#include "app/main/pagesviewer.h"
#include "core/text/textutils.h"
#include "platform/runtime/diagnostics.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>

namespace app {

namespace {

// Page zoom bounds and step.
constexpr double kLoupeStep = 1.2;
constexpr double kLoupeMax = 5.0;
constexpr double kLoupeMin = 0.01;
// Control zoom bounds and step.
constexpr double kSizeMin = 1.0;
constexpr double kSizeMax = 1.5;
constexpr double kSizeStep = 0.1;
// A page item's document caption is cut to this many characters.
constexpr int kPageCaptionLength = 25;

// What a key does in the window (the decision is taken once for the shortcut override
// and once more for the key itself).
enum class TWindowKey { None, Page, Navigate, Loupe, Tab };

struct TWindowKeyAction
{
    TWindowKey What = TWindowKey::None;
    int Page = 0; // 0-based page index
    TDocumentsForm::TLoupe Loupe = TDocumentsForm::lp_Fit;
    int Step = 0; // +1 next tab, -1 previous
};

TWindowKeyAction WindowKeyAction(int Key, Qt::KeyboardModifiers Modifiers, int PageCount, int TabCount)
{
    TWindowKeyAction action;
    // AltGr arrives as Ctrl+Alt on some systems: Polish letters must stay letters.
    if (!(Modifiers & Qt::ControlModifier) || (Modifiers & Qt::AltModifier))
        return action;
    const bool shift = Modifiers & Qt::ShiftModifier;
    if (Key == Qt::Key_0) {
        action.What = TWindowKey::Navigate;
    } else if (Key >= Qt::Key_1 && Key <= Qt::Key_9) {
        const int page = Key - Qt::Key_1;
        if (page < PageCount) {
            action.What = TWindowKey::Page;
            action.Page = page;
        }
    } else if (Key == Qt::Key_Plus) {
        action.What = TWindowKey::Loupe;
        action.Loupe = TDocumentsForm::lp_Inc;
    } else if (Key == Qt::Key_Minus) {
        action.What = TWindowKey::Loupe;
        action.Loupe = TDocumentsForm::lp_Dec;
    } else if (Key == Qt::Key_Equal && !shift) {
        action.What = TWindowKey::Loupe;
        action.Loupe = TDocumentsForm::lp_Fit;
    } else if ((Key == Qt::Key_Tab || Key == Qt::Key_Backtab) && TabCount > 0) {
        action.What = TWindowKey::Tab;
        action.Step = (Key == Qt::Key_Backtab || shift) ? -1 : 1;
    }
    return action;
}

// Alt+F3 closes the shown documents.
bool IsCloseFormKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    return Key == Qt::Key_F3
        && (Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == Qt::AltModifier;
}

// Hands the window's keys to it before the focused control, the tab bar and the focus
// chain see them.
class TWindowKeyFilter final : public QObject
{
public:
    explicit TWindowKeyFilter(std::function<bool(QObject*, QEvent*)> Filter) : FFilter(std::move(Filter)) { }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)
            return FFilter(Watched, Event);
        return false;
    }

private:
    std::function<bool(QObject*, QEvent*)> FFilter;
};

// The clipboard test's answer, read again only after the clipboard changed: reading
// a large foreign X11 clipboard on every menu refresh would block the window.
struct TClipboardCache
{
    QPointer<QClipboard> Clipboard;
    bool Valid = false;
    bool Value = false;
};

TClipboardCache& ClipboardCache()
{
    static TClipboardCache cache;
    return cache;
}

} // namespace

bool IsClipboardDocumentData()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    TClipboardCache& cache = ClipboardCache();
    if (cache.Clipboard != clipboard) {
        cache.Clipboard = clipboard;
        cache.Valid = false;
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { ClipboardCache().Valid = false; });
    }
    if (!cache.Valid) {
        cache.Value = clipboard->text().trimmed().left(4) == QStringLiteral("[ID=");
        cache.Valid = true;
    }
    return cache.Value;
}

namespace {

// The items of the field editor's menu, each running the original (which stays the
// editor's, so its handlers see their own menu).
void CopyMenuItems(QMenu* Source, QMenu* Dest)
{
    for (QAction* original : Source->actions()) {
        if (original->isSeparator()) {
            QAction* separator = Dest->addSeparator();
            separator->setText(original->text());
            separator->setVisible(original->isVisible());
            continue;
        }
        if (QMenu* sub = original->menu()) {
            QMenu* copy = Dest->addMenu(original->icon(), original->text());
            copy->setEnabled(original->isEnabled());
            CopyMenuItems(sub, copy);
            continue;
        }
        QAction* copy = Dest->addAction(original->icon(), original->text());
        copy->setEnabled(original->isEnabled());
        copy->setVisible(original->isVisible());
        copy->setCheckable(original->isCheckable());
        copy->setChecked(original->isChecked());
        copy->setData(original->data());
        QObject::connect(copy, &QAction::triggered, original, [original] { original->trigger(); });
    }
}

} // namespace

IWindowPagesViewer& TDocumentsForm::ActiveViewer()
{
    const int active = ActivePagesViewer();
    return active >= 0 ? *GetPagesViewers(active) : *FPagesViewer;
}

void TDocumentsForm::BuildViewMenu()
{
    QAction* mGoto2 = mEdit->addAction(QStringLiteral("Szukaj / Idź do ..."), this, [this] { bGotoClick(); });
    mGoto2->setObjectName(QStringLiteral("mGoto2"));
    mGoto2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mEditField = mEdit->addMenu(QStringLiteral("Menu edytowanego pola >>"));
    mEditField->setObjectName(QStringLiteral("mEditField"));
    mView->addSeparator();
    // The hint's key follows a few blanks, as the item texts have always shown it.
    mLoupeDec = mView->addAction(QStringLiteral("Pomniejsz   Ctrl+\"-\""), this, [this] { bLoupeClick(lp_Dec); });
    mLoupeDec->setObjectName(QStringLiteral("mLoupeDec"));
    mScale = mView->addAction(QStringLiteral("Dopasuj   Ctrl+\"=\""), this, [this] { bLoupeClick(lp_Fit); });
    mScale->setObjectName(QStringLiteral("mScale"));
    mLoupeInc = mView->addAction(QStringLiteral("Powiększ    Ctrl+\"+\""), this, [this] { bLoupeClick(lp_Inc); });
    mLoupeInc->setObjectName(QStringLiteral("mLoupeInc"));

    mLayout = mView->addMenu(QStringLiteral("Układ"));
    mLayout->setObjectName(QStringLiteral("mLayout"));
    auto* columns = new QActionGroup(mLayout);
    const QStringList columnTexts{QStringLiteral("Formularz w rzędzie"),
                                  QStringLiteral("1 kolumna"),
                                  QStringLiteral("2 kolumny"),
                                  QStringLiteral("3 kolumny"),
                                  QStringLiteral("4 kolumny"),
                                  QStringLiteral("5 kolumn"),
                                  QStringLiteral("6 kolumn")};
    for (int tag = 0; tag < int(columnTexts.size()); ++tag) {
        QAction* item = mLayout->addAction(columnTexts[tag], this, [this, tag] { mColClick(tag); });
        item->setObjectName(QStringLiteral("mCol%1").arg(tag));
        item->setCheckable(true);
        item->setData(tag);
        columns->addAction(item);
        mCol.push_back(item);
    }
    mLayout->addSeparator();
    mPropPages = mLayout->addAction(QStringLiteral("Utrzymaj proporcje stron względem siebie"));
    mPropPages->setObjectName(QStringLiteral("mPropPages"));
    mPropPages->setCheckable(true);
    mFiToHeight = mLayout->addAction(QStringLiteral("Dopasuj do wysokości"));
    mFiToHeight->setObjectName(QStringLiteral("mFiToHeight"));
    mFiToHeight->setCheckable(true);
    // A click toggles the item's check; the viewer's type follows the two marks.
    connect(mPropPages, &QAction::triggered, this,
            [this](bool Checked) { bRealignTypeClick(Checked, mFiToHeight->isChecked()); });
    connect(mFiToHeight, &QAction::triggered, this,
            [this](bool Checked) { bRealignTypeClick(mPropPages->isChecked(), Checked); });

    mTabsList = mView->addMenu(QStringLiteral("Zakładki"));
    mTabsList->setObjectName(QStringLiteral("mTabsList"));
    mPagesList = mView->addMenu(QStringLiteral("Strony"));
    mPagesList->setObjectName(QStringLiteral("mPagesList"));

    FKeyFilter = std::make_unique<TWindowKeyFilter>(
        [this](QObject* Watched, QEvent* Event) { return FilterWindowKey(Watched, Event); });
    qApp->installEventFilter(FKeyFilter.get());
}

bool TDocumentsForm::FilterWindowKey(QObject* Watched, QEvent* Event)
{
    if (FDestroying || !Watched->isWidgetType() || static_cast<QWidget*>(Watched)->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    // Every window key but Alt+F3 needs Ctrl: plain typing costs nothing here.
    if (IsCloseFormKey(key->key(), key->modifiers())) {
        if (Event->type() == QEvent::ShortcutOverride) {
            Event->accept();
            return false;
        }
        KeyDown(key->key(), key->modifiers());
        Event->accept();
        return true;
    }
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    if (Event->type() == QEvent::ShortcutOverride) {
        // Keys the window takes come as key presses, not as a menu item's shortcut.
        const TWindowKeyAction action = WindowKeyAction(
            key->key(), key->modifiers(), int(ActiveViewer().Pages().size()), FTabBar ? FTabBar->count() : 0);
        if (action.What != TWindowKey::None)
            Event->accept();
        return false;
    }
    if (!KeyDown(key->key(), key->modifiers()))
        return false;
    Event->accept();
    return true;
}

bool TDocumentsForm::KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    if (IsCloseFormKey(Key, Modifiers)) {
        mCloseFormClick();
        return true;
    }
    // Ctrl+Enter in the navigation tool bar opens or closes the selected item.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && (Modifiers & Qt::ControlModifier)
        && TreeViewToolBar->isVisible()) {
        if (QTreeWidgetItem* item = TreeView->currentItem()) {
            item->setExpanded(!item->isExpanded());
            return true;
        }
    }
    const TWindowKeyAction action =
        WindowKeyAction(Key, Modifiers, int(ActiveViewer().Pages().size()), FTabBar ? FTabBar->count() : 0);
    switch (action.What) {
    case TWindowKey::None:
        return false;
    case TWindowKey::Page:
        ActiveViewer().ScrollToPage(action.Page);
        return true;
    case TWindowKey::Navigate: {
        // A fresh tree each time (close an open tool bar first), filtered by the search
        // text typed before.
        const QString search = eTreeViewSearch->text();
        if (TreeViewToolBar->isVisible())
            CloseTreeViewToolBar();
        bGotoClick();
        if (!search.isEmpty() && TreeViewToolBar->isVisible()) {
            eTreeViewSearch->setText(search);
            RefillNavigationTree(false);
        }
        return true;
    }
    case TWindowKey::Loupe:
        bLoupeClick(action.Loupe);
        return true;
    case TWindowKey::Tab: {
        const int count = FTabBar->count();
        FTabBar->setCurrentIndex((FTabBar->currentIndex() + action.Step + count) % count);
        return true;
    }
    }
    return false;
}

void TDocumentsForm::bLoupeClick(TLoupe Button)
{
    IWindowPagesViewer& viewer = ActiveViewer();
    const double scale = viewer.PageScale();
    double wanted = scale;
    switch (Button) {
    case lp_Inc:
        if (scale < kLoupeMax)
            wanted = scale * kLoupeStep;
        break;
    case lp_Dec:
        if (scale > kLoupeMin)
            wanted = scale / kLoupeStep;
        break;
    case lp_Fit:
        wanted = 1.0;
        break;
    }
    if (wanted != scale)
        viewer.SetPageScale(wanted);
}

void TDocumentsForm::sbSizeIncClick()
{
    if (FScale.x() < kSizeMax - 1e-9) {
        // Whole tenths, so that five steps land on the bound exactly.
        const double next = qRound((FScale.x() + kSizeStep) * 10) / 10.0;
        SetScale(QPointF(next, next));
    }
    UpdateMenu();
}

void TDocumentsForm::sbSizeDecClick()
{
    if (FScale.x() > kSizeMin + 1e-9) {
        const double next = qRound((FScale.x() - kSizeStep) * 10) / 10.0;
        SetScale(QPointF(next, next));
    }
    UpdateMenu();
}

void TDocumentsForm::mColClick(int Tag)
{
    IWindowPagesViewer& viewer = ActiveViewer();
    if (Tag == viewer.ColumnsCount())
        return;
    viewer.SetColumnsCount(Tag);
    UpdateErrorStatusPanel();
    UpdateMenu();
}

void TDocumentsForm::bRealignTypeClick(bool Proportional, bool VertFit)
{
    const TViewerRealignType type = Proportional ? (VertFit ? vrt_HorzOrgVertFit : vrt_HorzOrgVertOrg)
                                                 : (VertFit ? vrt_HorzFitVertFit : vrt_HorzFitVertOrg);
    IWindowPagesViewer& viewer = ActiveViewer();
    if (type != viewer.RealignType())
        viewer.SetRealignType(type);
    UpdateMenu();
}

void TDocumentsForm::PagesListItemOnClick(int Tag)
{
    IWindowPagesViewer& viewer = ActiveViewer();
    // A stale item (the documents changed since the menu was built) does nothing.
    if (Tag >= 0 && Tag < int(viewer.Pages().size()))
        viewer.ScrollToPage(Tag);
}

void TDocumentsForm::TabsListItemOnClick(int Tag)
{
    if (FTabBar && Tag >= 0 && Tag < FTabBar->count())
        FTabBar->setCurrentIndex(Tag);
}

void TDocumentsForm::FillPagesMenu(QMenu* Menu)
{
    Menu->clear();
    const std::vector<TViewerPage> pages = ActiveViewer().Pages();
    const TViewerDocuments& documents = ActiveViewerDocuments();
    const bool oneDocument = ActiveViewer().DocumentCount() == 1;
    for (int i = 0; i < int(pages.size()); ++i) {
        QString text = QStringLiteral("str.") + QString::number(i + 1);
        if (!oneDocument) {
            const TViewerPage& page = pages[size_t(i)];
            const QString caption =
                page.Document < int(documents.size()) ? documents[size_t(page.Document)].ShortCaption() : QString();
            text =
                QStringLiteral("str.%1 - %2").arg(page.Number).arg(core::ShortenText(caption, kPageCaptionLength, 0));
        }
        QAction* item = Menu->addAction(text, this, [this, i] { PagesListItemOnClick(i); });
        item->setData(i);
        if (i < 10)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(i < 9 ? Qt::Key_1 + i : Qt::Key_0)));
    }
}

QMenu* TDocumentsForm::GotoPagePopupMenu()
{
    if (!FGotoPagePopupMenu) {
        FGotoPagePopupMenu = new QMenu(this);
        FGotoPagePopupMenu->setObjectName(QStringLiteral("GotoPagePopupMenu"));
    }
    return FGotoPagePopupMenu;
}

void TDocumentsForm::bGotoPageClick(QPoint ScreenPosition)
{
    QMenu* menu = GotoPagePopupMenu();
    FillPagesMenu(menu);
    if (!menu->isEmpty())
        menu->popup(ScreenPosition);
}

void TDocumentsForm::MenuItemOnBeforePopup(QMenu* Menu)
{
    if (Menu == mFormularz) {
        FillNoteForFormMenu();
        return;
    }
    if (Menu == mHelp) {
        FillHelpForFormMenu();
        return;
    }
    if (Menu == mEdit) {
        mEditField->clear();
        if (QMenu* source = ActiveViewer().IsEditingField() ? ActiveViewer().FieldEditorMenu() : nullptr)
            CopyMenuItems(source, mEditField);
        return;
    }
    if (Menu != mView)
        return;
    FillPagesMenu(mPagesList);
    mTabsList->clear();
    for (int i = 0; FTabBar && i < FTabBar->count(); ++i) {
        QAction* item = mTabsList->addAction(FTabBar->tabText(i), this, [this, i] { TabsListItemOnClick(i); });
        item->setData(i);
    }
}

void TDocumentsForm::ViewMenuStateRefresh()
{
    const bool open = MojeDokumentyCount() > 0;
    IWindowPagesViewer& viewer = ActiveViewer();
    mPagesList->menuAction()->setEnabled(open);
    mTabsList->menuAction()->setEnabled(FTabBar && FTabBar->count() > 1);
    mEditField->menuAction()->setEnabled(viewer.IsEditingField());
    const int columns = viewer.ColumnsCount();
    for (QAction* item : mCol)
        item->setChecked(item->data().toInt() == columns);
    const TViewerRealignType type = viewer.RealignType();
    mPropPages->setChecked(type == vrt_HorzOrgVertOrg || type == vrt_HorzOrgVertFit);
    mFiToHeight->setChecked(type == vrt_HorzFitVertFit || type == vrt_HorzOrgVertFit);
}

} // namespace app
