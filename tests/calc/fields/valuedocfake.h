#pragma once

// The typed-field tests' document with a calculation that may be running, and a
// settings object whose values the tests set directly.

#include "tests/calc/fields/typedfakes.h"
#include "tests/support/fake_settingsobject.h"

namespace testsupport {

class TValueFields : public TTypedFakeFields
{
public:
    bool calculating = false;
    bool TrwajaObliczenia() override { return calculating; }
};

inline platform::IntfPtr<FakeRObjectPolaFormul> NewSettings()
{
    return platform::IntfPtr<FakeRObjectPolaFormul>(core::New<FakeRObjectPolaFormul>());
}

} // namespace testsupport
