#pragma once

// A document for the typed field tests: the field fakes' document with the
// system-value mode and the display switches, and a settings object to attach.

#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/settings/robjectpolaformul.h"
#include "tests/calc/fields/fieldfakes.h"
#include "tests/calc/settings/fakerobjectowner.h"

#include <QString>

namespace testsupport {

class TTypedFakeFields : public TFakeFields
{
public:
    bool sysValues = false, zeroAmounts = false, zeroNumbers = false, negatives = false, loading = false;

    bool SysValues() override { return sysValues; }
    void SetSysValues(bool Value) override { sysValues = Value; }
    bool AlwaysNullVisibleInCurrencyResult() override { return zeroAmounts; }
    bool AlwaysNullVisibleInNumbersResult() override { return zeroNumbers; }
    bool KontrolaUjemnychWartosci() override { return negatives; }
    bool IsDataLoad() override { return loading; }
};

// A settings object with a comma as decimal sign and a blank as thousands sign.
struct TTypedSettings
{
    TFakeRObjectOwner owner;
    platform::IntfPtr<calc::TRObjectPolaFormul_Implement> object{core::New<calc::TRObjectPolaFormul_Implement>(&owner)};

    TTypedSettings(bool test = true)
    {
        object->Set_znakDziesietny(u",");
        object->Set_znakTysiecy(u" ");
        object->Set_czyTest(test);
    }
    interfaces::IRObjectPolaFormul* get() { return object.Get(); }
};

template <class T>
platform::IntfPtr<T> NewTyped(calc::TTecla3Fields* document, uint16_t nr, interfaces::IRObjectPolaFormul* settings)
{
    platform::IntfPtr<T> field(core::New<T>(document));
    field->SetnrPola(nr);
    field->SetRObject(settings);
    return field;
}

inline QStringList ErrorTexts(calc::TTecla3Field_& field)
{
    QStringList texts;
    for (int32_t i = 0; i < field.ErrCount(); ++i)
        texts << field.GetErrs(i).tx;
    return texts;
}

} // namespace testsupport
