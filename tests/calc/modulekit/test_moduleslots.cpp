// The slot tables the engine hands to modules, called from a module built with the
// module kit (tests/testlibs/calcslots.cpp): the settings object in both text modes and
// a field. The module answers what did not come back as expected.

#include "calc/settings/robjectpolaformul.h"
#include "core/lists/stringlistintf.h"
#include "interfaces/abi/widestring.h"
#include "platform/os/library.h"
#include "tests/calc/fields/fieldfakes.h"
#include "tests/calc/settings/fakerobjectowner.h"

#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace {

using platform::IntfPtr;
using namespace Qt::StringLiterals;

class ModuleSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = QStringLiteral(FZ_CALC_SLOTS_MODULE);
        platform::SetAllowedLibraryFolders(u"tests"_qs, {QFileInfo(file).absolutePath()});
        module = platform::LoadLibrary(file);
        ASSERT_NE(module, nullptr);
        static const interfaces::TFzHostFunctions host{sizeof(interfaces::TFzHostFunctions),
                                                       &FzWideStrAlloc,
                                                       &FzWideStrFree,
                                                       &FzArrayAlloc,
                                                       &FzArrayFree,
                                                       &FzWideStrArrayFree};
        auto setHost = reinterpret_cast<interfaces::TFzSetHostFunctions>(
            platform::GetProcAddress(module, interfaces::kExportSetHostFunctions));
        ASSERT_NE(setHost, nullptr);
        setHost(&host);
    }
    void TearDown() override
    {
        if (module)
            platform::FreeLibrary(module);
        platform::ResetAllowedLibraryFolders();
    }

    template <class Arg>
    QString Call(const char* name, Arg* arg)
    {
        using TCheck = interfaces::TWideStr (*)(Arg*) noexcept;
        auto check = reinterpret_cast<TCheck>(platform::GetProcAddress(module, name));
        if (!check)
            return u"no export "_qs + QString::fromLatin1(name);
        interfaces::WideStrHolder answer(check(arg));
        return QString::fromUtf16(answer.Get(), answer.Length());
    }

    platform::HMODULE module = nullptr;
};

// The settings object as the module meets it: an amount field being calculated, a
// document, the tax-scale stream and the field-number list.
struct SettingsForModule
{
    testsupport::TFakeRObjectOwner owner;
    IntfPtr<calc::TRObjectPolaFormul_Implement> object{core::New<calc::TRObjectPolaFormul_Implement>(&owner)};
    IntfPtr<interfaces::IStringList> list = core::NewStringList();

    explicit SettingsForModule(bool wide)
    {
        owner.wide = wide;
        owner.calculatedType = interfaces::vt_Currency;
        owner.streams = {{u"PROGRESSIVEPIT"_qs, u"0.17;85528"_qs}};
        object->Set_tabNumPol(list.Get());
    }
};

TEST_F(ModuleSlots, WideSettingsObject)
{
    SettingsForModule s(true);
    const int32_t listRefs = s.list->_AddRef() - 1;
    s.list->_Release();
    EXPECT_EQ(Call<interfaces::IRObjectPolaFormul>("CheckRObject", s.object.Get()), QString());
    EXPECT_EQ(s.owner.dec, 2);
    EXPECT_EQ(s.owner.round, 0.01L);
    EXPECT_EQ(s.owner.terminates, 1);
    EXPECT_TRUE(s.owner.errors.isEmpty());
    EXPECT_EQ(s.list->_AddRef() - 1, listRefs); // the module released its reference
    s.list->_Release();
    // The checks bite: a second round finds the values of the first, not the defaults.
    EXPECT_TRUE(Call<interfaces::IRObjectPolaFormul>("CheckRObject", s.object.Get())
                    .startsWith(u"znakDziesietny default; znakTysiecy without any"_qs));
}

TEST_F(ModuleSlots, AnsiSettingsObject)
{
    SettingsForModule s(false);
    EXPECT_EQ(Call<interfaces::IRObjectPolaFormulA>("CheckRObjectA", s.object.Get()), QString());
    EXPECT_EQ(s.owner.dec, 2);
    EXPECT_EQ(QString::fromUtf16(s.object->Get_alias()), u"Żółw"_qs); // stored wide
    EXPECT_TRUE(s.owner.errors.isEmpty());
}

TEST_F(ModuleSlots, Field)
{
    testsupport::TFakeFields document;
    document.choiceTables[12] = u"Tak=1"_qs;
    document.functions[12] = true;
    auto field = testsupport::NewField(&document, 12);
    field->SetNrPolaUzytkownika(u"P12"_qs);
    field->SetOpisPola(u"Opis"_qs);
    field->SetKolPorIndex(3);
    field->SetTabStop(true);
    const int32_t refs = field->RefCount();
    EXPECT_EQ(Call<interfaces::IFormulField>("CheckField", field->AsTecla3Field()), QString());
    EXPECT_EQ(field->RefCount(), refs);
    ASSERT_EQ(document.functionRuns.size(), 1u);
    EXPECT_EQ(document.functionRuns[0].second, 77);
    EXPECT_TRUE(document.moduleErrors.isEmpty());
}

} // namespace
