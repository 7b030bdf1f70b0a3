#pragma once

// The field tests' document with what the typed fields ask of it: the system-value
// mode and whether a calculation runs; and a settings object to attach to a field.

#include "tests/calc/fields/fieldfakes.h"
#include "tests/support/fake_settingsobject.h"

namespace testsupport {

class TValueFields : public TFakeFields
{
public:
    bool sysValues = false;
    bool calculating = false;
    bool SysValues() override { return sysValues; }
    void SetSysValues(bool Value) override { sysValues = Value; }
    bool TrwajaObliczenia() override { return calculating; }
};

// A field of class T created for the document, with a settings object.
template <class T>
platform::IntfPtr<T> NewValueField(calc::TTecla3Fields* Document, FakeRObjectPolaFormul* Settings, uint16_t NrPola = 1)
{
    platform::IntfPtr<T> field(core::New<T>(Document));
    field->SetnrPola(NrPola);
    if (Settings)
        field->SetRObject(Settings);
    return field;
}

inline platform::IntfPtr<FakeRObjectPolaFormul> NewSettings()
{
    return platform::IntfPtr<FakeRObjectPolaFormul>(core::New<FakeRObjectPolaFormul>());
}

} // namespace testsupport
