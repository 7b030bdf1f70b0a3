/*
 * Builds a tree of named sections, writes it as tagged text and reads it back. A parent owns its
 * children through counted pointers, while a child has only a plain pointer back, which must be
 * cleared before the parent lets go. Paths and tagged text both end in AddPath, which makes the
 * nodes; only tagged text is unescaped there. Writing and freeing use explicit stacks, and reading
 * moves a cursor up and down the tree, so depth costs no call stack.
 */
#include "store/sections/formsection.h"

#include "core/lists/stringlistintf.h"
#include "platform/runtime/stringlist.h"
#include "store/diagnostics.h"

#include <algorithm>
#include <array>
#include <utility>

namespace store {

namespace {

constexpr QStringView kOpen = u"<SE>";
constexpr QStringView kClose = u"</SE>";

struct TEntity
{
    QChar ch;
    QStringView form;
};
// Every form starts with "&", and "&" has a form itself, so a literal "&lt;" in a name is written
// "&amp;lt;" and stays distinct from an escaped "<". No form is the start of another, so the order
// of the table does not matter.
constexpr std::array<TEntity, 7> kEntities{{{u'&', u"&amp;"},
                                            {u'<', u"&lt;"},
                                            {u'>', u"&gt;"},
                                            {u'\\', u"&bsol;"},
                                            {u'#', u"&num;"},
                                            {u'\r', u"&cr;"},
                                            {u'\n', u"&lf;"}}};

interfaces::TWideStr HandOver(const QString& text) noexcept
{
    try {
        return core::ToWideStr(text);
    } catch (...) {
        platform::LogCurrentException(lcStore(), "handing over a section text");
        return nullptr;
    }
}

// Where the next "<SE>", "</SE>" or "\\" begins in Text; -1 when none does. One pass, so
// reading many sections stays linear in the text.
qsizetype NextDelimiter(QStringView Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'\\')
            return i;
        // A "<" that opens neither tag belongs to the name: in "a<b</SE>" the result is 3, not 1.
        if (Text[i] == u'<') {
            const QStringView at = Text.mid(i);
            if (at.startsWith(kOpen) || at.startsWith(kClose))
                return i;
        }
    }
    return -1;
}

} // namespace

QString EscapeSectionName(const QString& Name)
{
    QString out;
    out.reserve(Name.size());
    for (const QChar c : Name) {
        const auto it = std::find_if(kEntities.begin(), kEntities.end(), [c](const TEntity& e) { return e.ch == c; });
        if (it != kEntities.end())
            out += it->form;
        else
            out += c;
    }
    return out;
}

QString UnescapeSectionName(QStringView Text)
{
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        if (Text[i] == u'&') {
            const QStringView rest = Text.mid(i);
            const auto it = std::find_if(kEntities.begin(), kEntities.end(),
                                         [rest](const TEntity& e) { return rest.startsWith(e.form); });
            if (it != kEntities.end()) {
                out += it->ch;
                // Skips the whole form, so its result is not looked at again: "&amp;lt;" gives
                // "&lt;" and not "<".
                i += it->form.size();
                continue;
            }
        }
        out += Text[i++];
    }
    return out;
}

TFormSection_ver1_0::~TFormSection_ver1_0()
{
    // Must come before the move below, which empties the list that DetachChildren walks.
    DetachChildren();
    ReleaseSubSections(std::move(FSubSections));
}

void TFormSection_ver1_0::DetachChildren() noexcept
{
    // A child that someone still holds must not point at a parent that is gone.
    for (const auto& child : FSubSections)
        if (child)
            child->FParent = nullptr;
}

void TFormSection_ver1_0::ReleaseSubSections(std::vector<platform::IntfPtr<TFormSection_ver1_0>> Pending) noexcept
{
    // A child that only this list holds gives up its own children here before it goes,
    // so freeing a deep tree takes a loop, not one nested destructor per level.
    while (!Pending.empty()) {
        // Moved out of the list first, so that a count of 1 in the test below means this local
        // pointer is the only holder. A child with other holders keeps its whole subtree.
        platform::IntfPtr<TFormSection_ver1_0> child = std::move(Pending.back());
        Pending.pop_back();
        if (!child || child->RefCount() != 1)
            continue;
        // Grandchildren that are held elsewhere outlive this child, which is freed at the end of
        // the pass, so their parent pointers are cleared now.
        child->DetachChildren();
        for (auto& grandchild : child->FSubSections)
            Pending.push_back(std::move(grandchild));
        child->FSubSections.clear();
    }
}

void TFormSection_ver1_0::Clear() noexcept
{
    DetachChildren();
    std::vector<platform::IntfPtr<TFormSection_ver1_0>> children;
    // The section already has no children when the first of them is freed. Its own name and
    // symbols stay.
    children.swap(FSubSections);
    ReleaseSubSections(std::move(children));
}

interfaces::TWideStr TFormSection_ver1_0::Name() noexcept
{
    return HandOver(FName);
}

int32_t TFormSection_ver1_0::SubSectionCount() noexcept
{
    return int32_t(FSubSections.size());
}

interfaces::IFormSection_ver1_0* TFormSection_ver1_0::Get_Subsections(int32_t Index) noexcept
{
    TFormSection_ver1_0* child = GetSubSectionObject(Index);
    if (!child)
        return nullptr;
    // The caller gets a counted reference and has to release it, unlike the plain pointer from
    // GetSubSectionObject.
    child->_AddRef();
    return child;
}

interfaces::TWideStr TFormSection_ver1_0::Get_Symbol(int32_t index) noexcept
{
    if (index < 0 || index >= FSymbols.size())
        return nullptr;
    return HandOver(FSymbols[index]);
}

int32_t TFormSection_ver1_0::SymbolCount() noexcept
{
    return int32_t(FSymbols.size());
}

TFormSection_ver1_0* TFormSection_ver1_0::GetSubSectionObject(int32_t Index) const
{
    if (Index < 0 || size_t(Index) >= FSubSections.size())
        return nullptr;
    return FSubSections[size_t(Index)].Get();
}

TFormSection_ver1_0* TFormSection_ver1_0::AddSectionPath(const QString& Text)
{
    return AddPath(Text, false);
}

// Makes one section per part between "\" signs, each under the one before. "A#x,y\B" gives A with
// the symbols x and y, puts B under A and returns A. An empty Text still adds one section without
// a name.
TFormSection_ver1_0* TFormSection_ver1_0::AddPath(QStringView Text, bool Escaped, int Depth)
{
    TFormSection_ver1_0* first = nullptr;
    TFormSection_ver1_0* parent = this;
    QStringView rest = Text;
    bool more = true;
    while (more) {
        platform::IntfPtr<TFormSection_ver1_0> section(core::New<TFormSection_ver1_0>());
        section->FParent = parent;
        // The parent's list now holds a reference, so the plain pointers first and parent stay
        // valid after the local one goes.
        parent->FSubSections.push_back(section);
        if (!first)
            first = section.Get();

        QStringView text = rest;
        more = false;
        if (const qsizetype slash = text.indexOf(u'\\'); slash >= 0) {
            rest = text.mid(slash + 1);
            text = text.left(slash);
            // Counts the levels made so far: from Depth 0 a path yields at most 64 sections, and
            // the parts after that are dropped with the warning.
            more = ++Depth < kMaxSectionDepth;
            if (!more)
                qCWarning(lcStore, "A section path nests deeper than %d levels; the rest is left out", kMaxSectionDepth);
        }
        QStringView name = text;
        if (const qsizetype hash = text.indexOf(u'#'); hash >= 0) {
            name = text.left(hash);
            QStringView symbols = text.mid(hash + 1);
            // Symbols end at a second "#", so "A#x#y" attaches x alone.
            if (const qsizetype next = symbols.indexOf(u'#'); next >= 0)
                symbols = symbols.left(next);
            if (!symbols.isEmpty()) {
                platform::TStringList list;
                list.SetCommaText(symbols);
                section->FSymbols = list.ToStringArray();
            }
        }
        // Unescaped only after the splitting, so "&bsol;" and "&num;" come back as characters of
        // the name and do not divide it.
        section->FName = Escaped ? UnescapeSectionName(name) : name.toString();
        parent = section.Get();
    }
    return first;
}

QString TFormSection_ver1_0::AsString() const
{
    // Walked with a stack of its own: a tree read from outside may be deep.
    QString text;
    // Each entry pairs a section with the index of its next child to write. A nameless root
    // holding A, which holds B, gives "<SE>A<SE>B</SE></SE>".
    std::vector<std::pair<const TFormSection_ver1_0*, size_t>> path{{this, 0}};
    if (!FName.isEmpty()) {
        text += kOpen;
        text += EscapeSectionName(FName);
    }
    while (!path.empty()) {
        auto& [section, next] = path.back();
        if (next < section->FSubSections.size()) {
            // The index moves on before emplace_back below, which may move the vector's storage
            // and leave both references invalid.
            const TFormSection_ver1_0* child = section->FSubSections[next++].Get();
            if (!child->FName.isEmpty()) {
                text += kOpen;
                text += EscapeSectionName(child->FName);
            }
            path.emplace_back(child, 0);
            continue;
        }
        if (!section->FName.isEmpty())
            text += kClose;
        path.pop_back();
    }
    return text;
}

void TFormSection_ver1_0::SetAsString(const QString& Value)
{
    // The cursor under which the next section goes. An opening tag or "\" steps down into the new
    // section, and a close tag steps up one level.
    TFormSection_ver1_0* current = this;
    int depth = 0; // of current below this section
    QStringView text = Value;
    while (!text.isEmpty()) {
        if (text.startsWith(kOpen) || text.startsWith(u'\\')) {
            text = text.mid(text.startsWith(kOpen) ? kOpen.size() : 1);
            if (depth >= kMaxSectionDepth) {
                qCWarning(lcStore, "Section text nests deeper than %d levels; the rest is not read", kMaxSectionDepth);
                return;
            }
            const qsizetype end = NextDelimiter(text);
            // With no delimiter left, the remaining text is not taken as a name: a section without
            // a name is added and reading ends.
            if (end < 0) {
                current->AddPath(QStringView(), true, depth);
                return;
            }
            current = current->AddPath(text.left(end), true, depth);
            // One step is enough: NextDelimiter stops at "\", so the piece given to AddPath holds
            // none and makes a single section.
            ++depth;
            text = text.mid(end);
        } else if (!text.startsWith(kClose)) {
            return;
        }
        if (text.startsWith(kClose)) {
            text = text.mid(kClose.size());
            if (current->FParent) {
                current = current->FParent;
                --depth;
            }
        }
    }
}

} // namespace store
