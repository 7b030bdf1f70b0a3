#include "store/manager/dbsettings.h"

#include "platform/runtime/diagnostics.h"

namespace store {

namespace {

TDBParamsDialog& ParamsDialogSlot()
{
    static TDBParamsDialog dialog;
    return dialog;
}

} // namespace

TDBManagerSettings& DBManagerSettings()
{
    platform::CheckMainThread("DBManagerSettings");
    static TDBManagerSettings settings;
    return settings;
}

void SetDBParamsDialog(TDBParamsDialog Dialog)
{
    platform::CheckMainThread("SetDBParamsDialog");
    ParamsDialogSlot() = std::move(Dialog);
}

const TDBParamsDialog& DBParamsDialog()
{
    platform::CheckMainThread("DBParamsDialog");
    return ParamsDialogSlot();
}

} // namespace store
