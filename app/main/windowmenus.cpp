// The document window's command surface: the view menu (zoom, layout, tabs and pages),
// the menus rebuilt before they open, the window's own keys, the zoom of the pages and
// of the window's controls, and the clipboard test of the enabling rules.
#include "app/main/applog.h"
#include "app/main/documentsform.h"
#include "app/main/pagesviewer.h"
#include "app/main/placement.h"
#include "app/main/windowcommands.h"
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
// Control zoom step (its bounds: placement.h).
constexpr double kSizeStep = 0.1;
// A page item's document caption is cut to this many characters.
constexpr int kPageCaptionLength = 25;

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

void TDocumentsForm::InstallWindowKeys()
{
    FKeyFilter = std::make_unique<TWindowKeyFilter>(
        [this](QObject* Watched, QEvent* Event) { return FilterWindowKey(Watched, Event); });
    qApp->installEventFilter(FKeyFilter.get());
}

bool TDocumentsForm::FilterWindowKey(QObject* Watched, QEvent* Event)
{
    if (FDestroying || !Watched->isWidgetType() || static_cast<QWidget*>(Watched)->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    // Keys the window takes come as key presses, not as a menu item's shortcut.
    const bool override = Event->type() == QEvent::ShortcutOverride;
    if (!FCommands->TakeKey(key->keyCombination(), !override))
        return false;
    Event->accept();
    return !override;
}

bool TDocumentsForm::KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    return FCommands->TakeKey(QKeyCombination(Modifiers, Qt::Key(Key)), true);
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
    if (FScale.x() < kControlsScaleMax - 1e-9) {
        // Whole tenths, so that five steps land on the bound exactly.
        const double next = qRound((FScale.x() + kSizeStep) * 10) / 10.0;
        SetScale(QPointF(next, next));
    }
    UpdateMenu();
}

void TDocumentsForm::sbSizeDecClick()
{
    if (FScale.x() > kControlsScaleMin + 1e-9) {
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
    // An opened menu shows its items' state at once.
    MenuStateRefresh();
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

} // namespace app
