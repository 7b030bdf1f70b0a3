/*
 * Turns documents into a tree of form, page and field nodes, shows it in a QTreeWidget and moves
 * the current item to the edited field or the page in view. The calls go in that order: a build
 * function returns the nodes, FillNavigationTreeView makes items for those the search keeps, and
 * SelectNavigationTreeItem finds a node and then its item. Nodes hold bare pointers to documents,
 * pages and field rectangles; items hold bare pointers to nodes and read their text on demand. So
 * the nodes must outlive the items, and the documents any use of the nodes' elements.
 */
#include "editor/classes/navtree.h"

#include "core/text/intparse.h"
#include "core/text/textutils.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "interfaces/enginedocument.h"
#include "model/newer/documentdata.h"

#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace editor {

// --- items -------------------------------------------------------------------------

void TMainTreeViewItem::ExpandedSelfOnly()
{
    if (isExpanded())
        return;
    // The children's states are taken before the item opens, since whatever reacts to the opening
    // may expand them too. Children closed before and open afterwards are closed again; those
    // already open stay open.
    std::vector<bool> wasExpanded(static_cast<size_t>(childCount()));
    for (int i = 0; i < childCount(); ++i)
        wasExpanded[size_t(i)] = child(i)->isExpanded();
    setExpanded(true);
    for (int i = 0; i < childCount(); ++i)
        if (!wasExpanded[size_t(i)] && child(i)->isExpanded())
            child(i)->setExpanded(false);
}

// The background gives way while the item is selected, so that the view's own highlight shows, and
// a FontColor of 0 means that none was set. Both cases fall through to the stored data.
QVariant TMainTreeViewItem::data(int Column, int Role) const
{
    if (Role == Qt::BackgroundRole && BrushKind == TBrushKind::Solid && !isSelected())
        return QBrush(AlphaColorToQColor(Color));
    if (Role == Qt::ForegroundRole && FontColor != 0)
        return QBrush(AlphaColorToQColor(FontColor));
    if (Column == 0 && (Role == Qt::DisplayRole || Role == Qt::EditRole) && TreeNode) {
        // The node's text unless one was set: a filled view stores no copy per item.
        const QVariant own = QTreeWidgetItem::data(Column, Role);
        if (own.isValid())
            return own;
        return TreeNode->Text().isEmpty() ? QStringLiteral(">>>") : TreeNode->Text();
    }
    return QTreeWidgetItem::data(Column, Role);
}

// --- building ----------------------------------------------------------------------

QString NavigationFieldText(const QString& Symbol, const QString& Caption, const QString& OutputText)
{
    // The symbol, the trimmed output in quotes and the caption without its repeated symbol: "P2",
    // "P2Total" and " 7 " give P2 - "7" - Total, and without output P2 - Total. With neither
    // caption nor output the symbol stands alone.
    QStringView c(Caption);
    const QStringView o = QStringView(OutputText).trimmed();
    if (c.isEmpty() && o.isEmpty())
        return Symbol;
    if (!Symbol.isEmpty() && c.startsWith(Symbol))
        c = c.mid(Symbol.size());
    // One allocation: a tree of many thousand fields builds this text for each.
    QString text;
    // The separators add at most 8 characters, so 10 spare ones keep the text from growing again.
    text.reserve(Symbol.size() + c.size() + o.size() + 10);
    text += Symbol;
    if (o.isEmpty()) {
        text += QLatin1String(" - ");
    } else {
        text += QLatin1String(" - \"");
        text += o;
        text += QLatin1String("\" - ");
    }
    text += c;
    // Every line break (CR LF, CR or LF) after the symbol becomes one space.
    QChar* out = text.data() + Symbol.size();
    const QChar* in = out;
    const QChar* end = text.constData() + text.size();
    // The text is compacted in place: each turn writes one character and reads at least one, so
    // out never overtakes in.
    while (in < end) {
        if (*in == u'\r' || *in == u'\n') {
            if (*in == u'\r' && in + 1 < end && in[1] == u'\n')
                ++in;
            *out++ = u' ';
            ++in;
        } else {
            *out++ = *in++;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

namespace {

// The node symbols, shared by every node.
const QString& NavSymbol(const char* Symbol)
{
    // The choice compares pointers, not text, so callers must pass the Nav...Symbol constants
    // themselves; any other pointer yields the field symbol.
    static const QString form = QString::fromLatin1(NavFormSymbol);
    static const QString page = QString::fromLatin1(NavPageSymbol);
    static const QString field = QString::fromLatin1(NavFieldSymbol);
    return Symbol == NavFormSymbol ? form : Symbol == NavPageSymbol ? page : field;
}

// A field while its page is being sorted: Symbol is shown without its leading "-", and Key serves
// the comparison alone.
struct TNavField
{
    QString Symbol;
    QString Key;
    TFieldRectangle* Rect = nullptr;
};

// Restores the document's crossed-fields option also when an exception passes.
class TNavCrossedFieldsOff
{
public:
    // Saves the option and switches it off until the end of the scope. Null data makes the guard
    // do nothing; otherwise the data must outlive it.
    explicit TNavCrossedFieldsOff(model::IVKD5DaneDokumentu* Data) : FData(Data)
    {
        if (FData) {
            FWas = FData->GetCrossedFieldsBlank();
            FData->SetCrossedFieldsBlank(false);
        }
    }
    ~TNavCrossedFieldsOff()
    {
        if (FData)
            FData->SetCrossedFieldsBlank(FWas);
    }
    // A copy would put the option back a second time, at the end of its own life.
    TNavCrossedFieldsOff(const TNavCrossedFieldsOff&) = delete;
    TNavCrossedFieldsOff& operator=(const TNavCrossedFieldsOff&) = delete;

private:
    model::IVKD5DaneDokumentu* FData;
    bool FWas = false;
};

// Adds one page's fields below Parent in the order of their symbols. It takes two passes, because
// the padding of every key depends on the longest symbol of the page.
void NavAddPageFields(core::TTarn2LibTreeNode* Parent, TFMRysownik* Page, bool AllFields)
{
    std::vector<TNavField> fields;
    int longest = 0;
    for (int i = 0; i < Page->FieldRectangleCount(); ++i) {
        TFieldRectangle* rect = Page->GetFieldRectangle(i);
        // Rectangles without a data field never get a node; those marked NoEdit get one only with
        // AllFields.
        if (!rect || !rect->DataField() || !(AllFields || !rect->NoEdit))
            continue;
        QString symbol = rect->DataField()->UserSymbol();
        longest = std::max(longest, int(symbol.size()));
        if (symbol.startsWith(u'-'))
            symbol.remove(0, 1);
        fields.push_back({symbol, QString(), rect});
    }
    // Left-padded keys put P2 before P10; a switch's bracketed index stands out to the
    // right so that its part before "[" lines up with the other symbols.
    for (TNavField& f : fields) {
        int pad = longest;
        const auto value = f.Rect->DataField()->GetFieldValue();
        const int bracket = int(f.Symbol.indexOf(u'['));
        // With longest 5, "P7[1]" has its bracket at 2 and is padded to 5 + 5 - 2 = 8, so its "P7"
        // ends in column 5, just as a plain "P7" padded to 5 does.
        if (value && value->ValueType() == interfaces::vt_Bool && bracket >= 0)
            pad = longest + int(f.Symbol.size()) - bracket;
        // Upper-cased once, so that the sort compares in any letter case cheaply.
        f.Key = core::PadLeftSpaces(f.Symbol, pad).toUpper();
    }
    // A stable sort keeps fields with equal keys in the page's own order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const TNavField& a, const TNavField& b) { return a.Key < b.Key; });
    for (const TNavField& f : fields) {
        interfaces::IFormularzeZUV_DataField* field = f.Rect->DataField();
        Parent->NewChildNode(NavSymbol(NavFieldSymbol),
                             NavigationFieldText(f.Symbol, field->Caption(), field->GetOutputText()), f.Rect);
    }
}

} // namespace

// Levels that are switched off are left out and their children move up to the next parent: with
// neither forms nor pages, the fields hang directly from the root. They are still sorted page by
// page, not across pages. Null documents and pages are skipped.
std::unique_ptr<core::TTarn2LibTreeNode> BuildNavigationTree(const std::vector<TFMDokument*>& Documents, bool FormNodes,
                                                             bool AllFields, bool PageNodes)
{
    auto root = std::make_unique<core::TTarn2LibTreeNode>();
    for (TFMDokument* document : Documents) {
        if (!document)
            continue;
        // Lives until the end of this turn of the loop, so the output texts of all the document's
        // pages are read with the option off.
        const TNavCrossedFieldsOff crossedOff(document->DaneDokumentu());
        core::TTarn2LibTreeNode* docParent = root.get();
        if (FormNodes) {
            const int at = root->NewChildNode(NavSymbol(NavFormSymbol), document->ShortCaption(), document);
            docParent = root->GetChildNodes(at);
        }
        for (int p = 0; p < document->RysownikCount(); ++p) {
            TFMRysownik* page = document->Rysownik(p);
            if (!page)
                continue;
            core::TTarn2LibTreeNode* pageParent = docParent;
            if (PageNodes) {
                const int at = docParent->NewChildNode(
                    NavSymbol(NavPageSymbol), QStringLiteral("str.") + QString::number(page->GetPageNumber()), page);
                pageParent = docParent->GetChildNodes(at);
            }
            NavAddPageFields(pageParent, page, AllFields);
        }
    }
    return root;
}

std::unique_ptr<core::TTarn2LibTreeNode> BuildViewerNavigationTree(TFMPagesViewer* Viewer, bool FormNodes,
                                                                   bool PageNodes, bool AllFields)
{
    std::vector<TFMDokument*> documents;
    if (Viewer)
        for (int i = 0; i < Viewer->DokumentyCount(); ++i)
            documents.push_back(Viewer->Dokument(i));
    // The last two flags change places here: this function takes PageNodes before AllFields,
    // BuildNavigationTree the reverse. All are bool, so the compiler would not notice a mix-up.
    return BuildNavigationTree(documents, FormNodes, AllFields, PageNodes);
}

// --- filling -----------------------------------------------------------------------

namespace {

struct TNavSearch
{
    QString Text;
    bool WholeWord = false;
};

TNavSearch NavSearchFor(const QString& Trimmed)
{
    TNavSearch s;
    int32_t number = 0;
    // A number of up to three characters must match a whole word, or a search for "5" would also
    // stop at "15" and "250". The parsed value itself is not used; longer or other texts match
    // anywhere.
    s.WholeWord = !Trimmed.isEmpty() && Trimmed.size() <= 3 && core::TryStrToIntOrHex(Trimmed, number);
    // Both modes compare in any letter case, so the hexadecimal "#a1" finds "#A1" too.
    s.Text = Trimmed;
    return s;
}

// A "-" splits words at the top level only. There "AB-37/12" holds the words AB, 37 and 12, so
// "37" finds it; deeper down the words are AB-37 and 12, and "37" does not.
bool NavIsSeparator(QChar C, bool TopLevel)
{
    switch (C.unicode()) {
    case u' ':
    case u',':
    case u'.':
    case u'/':
    case u';':
    case u'[':
    case u'\\':
    case u']':
        return true;
    case u'-':
        return TopLevel;
    default:
        return false;
    }
}

bool NavMatches(const QString& ItemText, const TNavSearch& Search, bool TopLevel)
{
    if (Search.Text.isEmpty())
        return true;
    if (!Search.WholeWord)
        return ItemText.contains(Search.Text, Qt::CaseInsensitive);
    const qsizetype n = ItemText.size();
    qsizetype i = 0;
    while (i < n) {
        // Skips a run of separators, then takes the word up to the next one; the length is
        // compared first, so only words of the right size are compared as text.
        while (i < n && NavIsSeparator(ItemText[i], TopLevel))
            ++i;
        const qsizetype start = i;
        while (i < n && !NavIsSeparator(ItemText[i], TopLevel))
            ++i;
        if (i > start && i - start == Search.Text.size()
            && QStringView(ItemText).mid(start, i - start).compare(Search.Text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct TNavFill
{
    TNavSearch Search;
    bool ExpandForms = false, ExpandPages = false;
    // Items to open once they are in the view: a QTreeWidgetItem without a view ignores
    // setExpanded.
    std::vector<TMainTreeViewItem*> ToExpand;
};

// The same text that data() shows for an empty node, so the search sees what the user sees.
const QString& NavNoText()
{
    static const QString text = QStringLiteral(">>>");
    return text;
}

// The item of Node with its kept children; null when neither it nor a child is kept.
TMainTreeViewItem* NavItemFor(core::TTarn2LibTreeNode* Node, bool TopLevel, TNavFill& Fill)
{
    const QString& text = Node->Text().isEmpty() ? NavNoText() : Node->Text();
    std::vector<TMainTreeViewItem*> kids;
    // Children are decided first, since one kept child keeps its parent whatever the parent's
    // text. The reverse does not hold: below a matching parent, each child still needs a match of
    // its own.
    for (int i = 0; i < Node->ChildNodeCount(); ++i)
        if (TMainTreeViewItem* kid = NavItemFor(Node->GetChildNodes(i), false, Fill))
            kids.push_back(kid);
    if (kids.empty() && !NavMatches(text, Fill.Search, TopLevel))
        return nullptr;
    auto* item = new TMainTreeViewItem;
    item->TreeNode = Node; // shows the node's text
    if (Node->Symbol() == NavSymbol(NavFieldSymbol)) {
        // The cast relies on the field symbol: nodes that carry it must have been given a
        // TFieldRectangle as their element, as NavAddPageFields does.
        auto* rect = static_cast<TFieldRectangle*>(Node->Element());
        interfaces::IFormularzeZUV_DataField* field = rect ? rect->DataField() : nullptr;
        // Black for a field that takes a tab stop, grey for the others.
        item->FontColor = field && field->DoTabStop() ? 0xFF000000 : 0xFF808080;
        if (rect && rect->FillRect() && rect->FillRect()->HasFill()) {
            item->Color = rect->FillRect()->Fill().Color;
            item->BrushKind = rect->FillRect()->Fill().Kind;
        }
    } else if ((Node->Symbol() == NavSymbol(NavPageSymbol) && Fill.ExpandPages)
               || (Node->Symbol() == NavSymbol(NavFormSymbol) && Fill.ExpandForms)) {
        Fill.ToExpand.push_back(item);
    }
    QList<QTreeWidgetItem*> children;
    children.reserve(qsizetype(kids.size()));
    for (TMainTreeViewItem* kid : kids)
        children.append(kid);
    item->addChildren(children);
    return item;
}

} // namespace

bool NavigationTextMatches(const QString& ItemText, const QString& Search, bool TopLevel)
{
    return NavMatches(ItemText, NavSearchFor(Search.trimmed()), TopLevel);
}

void FillNavigationTreeView(QTreeWidget* View, core::TTarn2LibTreeNode* Root, const QString& SearchText,
                            bool ExpandForms, bool ExpandPages)
{
    if (!View)
        return;
    TNavFill fill;
    fill.Search = NavSearchFor(SearchText.trimmed());
    fill.ExpandForms = ExpandForms;
    fill.ExpandPages = ExpandPages;
    const bool updates = View->updatesEnabled();
    View->setUpdatesEnabled(false);
    // Deletes the old items and with them their pointers into the previous node tree. A null Root
    // therefore leaves the view empty.
    View->clear();
    if (Root) {
        QList<QTreeWidgetItem*> top;
        // A root with text becomes the single top item, and its children count as nested for the
        // search. With an empty text it stays hidden and its children form the top level.
        if (!Root->Text().isEmpty()) {
            if (TMainTreeViewItem* item = NavItemFor(Root, true, fill))
                top.append(item);
        } else {
            for (int i = 0; i < Root->ChildNodeCount(); ++i)
                if (TMainTreeViewItem* item = NavItemFor(Root->GetChildNodes(i), true, fill))
                    top.append(item);
        }
        View->addTopLevelItems(top);
        // The items are new, so their sub-items are all collapsed: expanding them alone
        // is what ExpandedSelfOnly does, without asking each sub-item (which costs the
        // view a search of its parent's children every time).
        for (TMainTreeViewItem* item : fill.ToExpand)
            item->setExpanded(true);
    }
    View->setUpdatesEnabled(updates);
}

// --- selecting ---------------------------------------------------------------------

namespace {

// Depth first, a node before its children. Bare addresses are compared, so Element should come
// from the same pointer type that the builder stored. A null Element is refused, or it would match
// the first node that carries none.
core::TTarn2LibTreeNode* NavFindNode(core::TTarn2LibTreeNode* Node, const void* Element)
{
    if (!Node || !Element)
        return nullptr;
    if (Node->Element() == Element)
        return Node;
    for (int i = 0; i < Node->ChildNodeCount(); ++i)
        if (core::TTarn2LibTreeNode* found = NavFindNode(Node->GetChildNodes(i), Element))
            return found;
    return nullptr;
}

} // namespace

TFMRysownik* NavigationPageInView(TFMPagesViewer* Viewer)
{
    if (!Viewer)
        return nullptr;
    // The rows from the viewport's vertical middle minus twice the caption height to
    // its middle plus as much, in the scene.
    const QRect port = Viewer->viewport()->rect();
    const int middle = port.top() + port.height() / 2;
    const int reach = int(2 * TFMPagesViewer::CaptionHeight);
    const QRectF band = Viewer->mapToScene(QRect(port.left(), middle - reach, port.width(), 2 * reach)).boundingRect();
    // When several pages touch the band, the first in the viewer's order wins.
    for (int i = 0; i < Viewer->RysownikCount(); ++i)
        if (TFMRysownik* page = Viewer->Rysownik(i))
            if (page->sceneBoundingRect().intersects(band))
                return page;
    return nullptr;
}

// The edited field goes first; the page in view is the fallback, also when that field has no node
// in the tree. Root must be the tree that View was filled from, because items are matched by their
// node pointers. Without a target the current item stays as it is.
void SelectNavigationTreeItem(TFMPagesViewer* Viewer, QTreeWidget* View, core::TTarn2LibTreeNode* Root, bool ByEditor,
                              bool ByView)
{
    if (!Viewer || !View || !Root)
        return;
    core::TTarn2LibTreeNode* target = nullptr;
    if (ByEditor)
        if (TFMRysownik* focused = Viewer->FocusedRysownik())
            if (focused->FieldEditor())
                target = NavFindNode(Root, focused->FieldEditor()->FieldRectangle());
    if (!target && ByView)
        target = NavFindNode(Root, NavigationPageInView(Viewer));
    if (!target)
        return;
    // The type is checked before the cast, as the view may hold other items. A node that the
    // search left out has no item, and then the current one stays.
    for (QTreeWidgetItemIterator it(View); *it; ++it)
        if ((*it)->type() == TMainTreeViewItem::ItemType && static_cast<TMainTreeViewItem*>(*it)->TreeNode == target) {
            View->setCurrentItem(*it);
            return;
        }
}

} // namespace editor
