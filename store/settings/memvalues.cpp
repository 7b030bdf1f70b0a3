#include "store/settings/memvalues.h"

namespace store {

namespace {

// Empty and Null cells always count as changed; a cell of another kind than the value
// (which the settings never store) counts as changed too, rather than converting.
bool Unset(const platform::Variant& Value)
{
    return platform::VarIsEmpty(Value) || platform::VarIsNull(Value);
}

} // namespace

platform::Variant VarListGet(const TVarList& List, const QString& ID)
{
    for (const TVarListRec& rec : List.FList)
        if (rec.ID == ID)
            return rec.Value;
    return platform::Null();
}

void VarListPut(TVarList& List, const QString& ID, const platform::Variant& Value)
{
    for (TVarListRec& rec : List.FList)
        if (rec.ID == ID) {
            rec.Value = Value;
            return;
        }
    List.FList.push_back(TVarListRec{ID, Value});
}

bool TMemValues::IsChange(const platform::Variant& Value, const QString& S)
{
    if (Unset(Value))
        return true;
    if (Value.Type() != platform::varUString)
        return true;
    return Value.AsString() != S;
}

bool TMemValues::IsChange(const platform::Variant& Value, bool B)
{
    if (Unset(Value))
        return true;
    if (Value.Type() != platform::varBoolean)
        return true;
    return Value.AsBoolean() != B;
}

bool TMemValues::IsChange(const platform::Variant& Value, int32_t I)
{
    if (Unset(Value))
        return true;
    if (Value.Type() != platform::varInteger)
        return true;
    return Value.AsInteger() != I;
}

} // namespace store
