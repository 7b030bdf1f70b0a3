/*
 * Keeps the IDs in one sorted string list that the methods here work on directly. Calls that find
 * nothing to do return early and leave FIsModified as it was.
 */
#include "store/data/hiddeninfoids.h"

#include "platform/runtime/stringlist.h"

namespace store {

THiddenInfoIDS::THiddenInfoIDS() : FIDsList(std::make_unique<platform::TStringList>())
{
    FIDsList->SetCaseSensitive(false);
    FIDsList->SetDuplicates(platform::TDuplicates::dupIgnore);
    FIDsList->SetSorted(true);
}

THiddenInfoIDS::~THiddenInfoIDS() = default;

void THiddenInfoIDS::Add(const QString& AID)
{
    // An ID that differs only in letter case counts as present, so adding "abc" after "ABC" leaves
    // FIsModified untouched.
    if (IsID(AID))
        return;
    FIDsList->Add(AID);
    FIsModified = true;
}

void THiddenInfoIDS::Clear()
{
    if (FIDsList->Count() == 0)
        return;
    FIDsList->Clear();
    FIsModified = true;
}

int32_t THiddenInfoIDS::Count()
{
    return FIDsList->Count();
}

QString THiddenInfoIDS::GetAsString()
{
    return FIDsList->Text();
}

bool THiddenInfoIDS::IsID(const QString& AID)
{
    int index = 0;
    return FIDsList->Find(AID, index);
}

bool THiddenInfoIDS::Remove(const QString& AID)
{
    int index = 0;
    if (!FIDsList->Find(AID, index))
        return false;
    FIDsList->Delete(index);
    FIsModified = true;
    return true;
}

void THiddenInfoIDS::SetAsString(const QString& Value)
{
    // Compared as whole text, so a different order or letter case counts as a change.
    if (Value == FIDsList->Text())
        return;
    FIDsList->SetText(Value);
    FIsModified = true;
}

} // namespace store
