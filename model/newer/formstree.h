#pragma once

// The forms tree: the forms-module manager's catalogue arranged by the sections each
// form declares, under four fixed branches, for the forms chooser.

#include "core/lists/genericvaluetree.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <memory>
#include <vector>

namespace interfaces {
class IFormEntryAccess;
class IFormCatalogueAccess;
} // namespace interfaces

namespace model {

// The value of every node: its branch's flags, its caption, and the catalogue entries
// placed at it or below it, in the order they were added.
struct TZUVSectionFormsTreeRec
{
    bool TestVersion = false;
    bool Current = false;
    QString Section;
    std::vector<platform::IntfPtr<interfaces::IFormEntryAccess>> FormsParam;

    void AddFormParam(interfaces::IFormEntryAccess* AFormParam);
    int32_t FormParamCount() const { return int32_t(FormsParam.size()); }
    // None outside the range.
    platform::IntfPtr<interfaces::IFormEntryAccess> GetFormParam(int32_t Index) const;
};

using TSectionFormsTreeNode = core::TZUVTreeGenericValueNode<TZUVSectionFormsTreeRec>;

// Orders nodes by their captions with the Polish collation, without regard to case.
int TSectionFormTreeNodeComparer(const TSectionFormsTreeNode* Left, const TSectionFormsTreeNode* Right);

// A new tree, owned by the caller: the root "Dovavivazu" with the branches
// "Wszystkie", "Najaktualniejsze", "Nieaktualne" and "Testowe", each holding the
// forms placed in it by their sections. ANotOffLine tells whether some form is not
// available off line. AReferenceDate decides which forms are out of date.
std::unique_ptr<TSectionFormsTreeNode> CreateSectionFormsTree(interfaces::IFormCatalogueAccess* AManager,
                                                              platform::TDateTime AReferenceDate, bool& ANotOffLine);

} // namespace model
