#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"

#include <memory>

namespace platform {
class TStringList;
}

namespace store {

using interfaces::IFormularzeZUV_HiddenInfoIDs;

// IDs of messages the user chose not to see again: a sorted set that ignores letter
// case and duplicates, noting every change that alters it.
class THiddenInfoIDS : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_HiddenInfoIDs>
{
public:
    THiddenInfoIDS();
    ~THiddenInfoIDS() override;

    void Add(const QString& AID) override;
    void Clear() override;
    int32_t Count() override;
    QString GetAsString() override;
    bool IsID(const QString& AID) override;
    bool GetIsModified() override { return FIsModified; }
    void SetIsModified(bool Value) override { FIsModified = Value; }
    bool Remove(const QString& AID) override;
    void SetAsString(const QString& Value) override;

private:
    std::unique_ptr<platform::TStringList> FIDsList;
    bool FIsModified = false;
};

} // namespace store
