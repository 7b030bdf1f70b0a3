/*
 * Walks the catalogue once and hands each entry to two or three branches of a new tree: the one
 * for all forms, then either the newest or the outdated one, and also the test one when the entry
 * is marked so. AddEntry goes down from a branch through the entry's sections and their
 * subsections, reusing a node whose caption matches and making one otherwise. The entry is
 * recorded in each node on the way, so a node's list covers its whole subtree.
 */
#include "model/newer/formstree.h"

#include "interfaces/formcatalogueaccess.h"

#include <QCollator>
#include <QLocale>

namespace model {

using interfaces::IFormEntryAccess;
using interfaces::IFormSectionAccess;
using platform::IntfPtr;

void TZUVSectionFormsTreeRec::AddFormParam(IFormEntryAccess* AFormParam)
{
    FormsParam.emplace_back(AFormParam);
}

IntfPtr<IFormEntryAccess> TZUVSectionFormsTreeRec::GetFormParam(int32_t Index) const
{
    if (Index < 0 || Index >= FormParamCount())
        return nullptr;
    return FormsParam[size_t(Index)];
}

int TSectionFormTreeNodeComparer(const TSectionFormsTreeNode* Left, const TSectionFormsTreeNode* Right)
{
    // The same order on every machine, whatever its locale.
    static const QCollator collator = [] {
        // The locale is fixed here and the collator is built once, on the first comparison.
        QCollator c(QLocale(QLocale::Polish, QLocale::Poland));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(Left->Value().Section, Right->Value().Section);
}

namespace {

using Sections = std::vector<IntfPtr<IFormSectionAccess>>;

Sections SubSections(IFormSectionAccess* ASection)
{
    Sections result;
    const int32_t count = ASection->Get_SubsectionsCount();
    // Null subsections are dropped here, so AddEntry can use its sections without a check.
    for (int32_t i = 0; i < count; ++i)
        if (IntfPtr<IFormSectionAccess> sub = ASection->Get_Subsections(i))
            result.push_back(sub);
    return result;
}

// Places the entry at ANode and, by its sections, in the nodes below.
void AddEntry(TSectionFormsTreeNode* ANode, IFormEntryAccess* AEntry, const Sections& ASections,
              const TZUVSectionFormsTreeRec& ATemplate)
{
    // An entry with section A and subsection B is thus listed at the branch, at A and at B.
    ANode->Value().AddFormParam(AEntry);
    for (const IntfPtr<IFormSectionAccess>& section : ASections) {
        const QString name = section->Get_Name();
        const Sections subSections = SubSections(section.Get());
        bool found = false;
        for (int i = 0; i < ANode->NodeCount(); ++i) {
            TSectionFormsTreeNode* child = ANode->GetNodes(i);
            // Captions are matched exactly, while the sort ignores case: "Vat" and "VAT" become
            // two nodes that compare as equal.
            if (child->Value().Section == name) {
                found = true;
                AddEntry(child, AEntry, subSections, ATemplate);
            }
        }
        if (!found) {
            // The template has no caption and no entries, so a new node takes over just the two
            // flags of its branch.
            TZUVSectionFormsTreeRec record = ATemplate;
            record.Section = name;
            AddEntry(ANode->NewNode(record), AEntry, subSections, ATemplate);
        }
        // Sorting waits until the search by index has ended, because it may move the children that
        // the index counts.
        ANode->Sort(TSectionFormTreeNodeComparer);
    }
}

} // namespace

std::unique_ptr<TSectionFormsTreeNode> CreateSectionFormsTree(interfaces::IFormCatalogueAccess* AManager,
                                                              platform::TDateTime AReferenceDate, bool& ANotOffLine)
{
    auto root = std::make_unique<TSectionFormsTreeNode>();
    root->SetValue({false, true, QStringLiteral("Dovavivazu"), {}});
    TSectionFormsTreeNode* all = root->NewNode({false, true, QStringLiteral("Wszystkie"), {}});
    TSectionFormsTreeNode* newest = root->NewNode({false, true, QStringLiteral("Najaktualniejsze"), {}});
    TSectionFormsTreeNode* outdated = root->NewNode({false, false, QStringLiteral("Nieaktualne"), {}});
    TSectionFormsTreeNode* test = root->NewNode({true, false, QStringLiteral("Testowe"), {}});

    ANotOffLine = false;
    // Without a manager the count is 0, and the caller still gets the root with its four empty
    // branches.
    const int32_t count = AManager ? AManager->Get_FormsCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        IntfPtr<IFormEntryAccess> entry = AManager->Get_Forms(i);
        if (!entry)
            continue;
        const platform::TDateTime end = entry->Get_EndDate();
        // An end date of 0 means no end. A form ending on the reference date itself still counts
        // as current; one that ended a day earlier goes to the outdated branch.
        const bool current = entry->Get_Current() && (end == 0 || end >= AReferenceDate);
        Sections sections;
        for (int32_t k = 0; k < entry->Get_SectionsCount(); ++k)
            if (IntfPtr<IFormSectionAccess> section = entry->Get_Sections(k))
                sections.push_back(section);
        // New section nodes take the branch's flags; they start without entries.
        auto add = [&](TSectionFormsTreeNode* branch) {
            TZUVSectionFormsTreeRec flags{branch->Value().TestVersion, branch->Value().Current, {}, {}};
            AddEntry(branch, entry.Get(), sections, flags);
        };
        add(all);
        add(current ? newest : outdated);
        if (entry->Get_TestVersion())
            add(test);
        if (!entry->Get_OffLine())
            ANotOffLine = true;
    }
    return root;
}

} // namespace model
