// The form-filling interface as an outside client sees it: the slot order of the
// contract, and a library built against abi/ alone that is loaded by
// absolute path and calls everything through the tables.
#include "interfaces/servicemodules.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "tests/print/module/printmodule_fixture.h"
#include "tests/support/testkit.h"

#include <QFileInfo>

namespace {

using testsupport::VirtualSlot;

// A built client calls by position in the table, not by name, so moving or inserting an operation
// would make it call the wrong one. With slots 0 to 6 taken, an interface built on IDispatch has
// its own operations from 7 on.
TEST(PrintModuleContractTest, OperationsSitInTheirSlots)
{
    using namespace interfaces;
    // Three counting slots and four dispatch slots come first.
    EXPECT_EQ(VirtualSlot(&IDispatch::Invoke), 6);
    EXPECT_EQ(VirtualSlot(&IMain_ver1_0::NewSetForms), 7);
    EXPECT_EQ(VirtualSlot(&IMain_ver1_0::Get_FormsFooter), 14);
    // The 1.1 interface keeps the 1.0 operations in their old slots, here 7 and 14, and its
    // additions come behind them.
    EXPECT_EQ(VirtualSlot(&IMain_ver1_1::NewSetForms), 7);
    EXPECT_EQ(VirtualSlot(&IMain_ver1_1::Get_FormsFooter), 14);
    EXPECT_EQ(VirtualSlot(&IMain_ver1_1::Set_Events), 16);
    EXPECT_EQ(VirtualSlot(&IMain_ver1_2::NewSetForms_ver1_2), 17);
    EXPECT_EQ(VirtualSlot(&IFormsFooter::Set_Text), 8);
    EXPECT_EQ(VirtualSlot(&ISetForms_ver1_0::NewPrintWindow), 8);
    EXPECT_EQ(VirtualSlot(&ISetForms_ver1_1::NewPrintWindow_ver1_2), 9);
    EXPECT_EQ(VirtualSlot(&ISetForms_ver1_2::NewPrintWindow_ver1_3), 10);
    EXPECT_EQ(VirtualSlot(&IForm_ver1_0::Get_FormSymbol), 7);
    // Get_Field is overloaded, so the cast picks one by its full signature, noexcept included. The
    // 1.0 form sits in slot 12 and the 1.1 form in slot 14: the newer one does not replace the
    // older.
    EXPECT_EQ(VirtualSlot(static_cast<HRESULT (IForm_ver1_0::*)(const TAutoVariant&, IField_ver1_0**) noexcept>(
                  &IForm_ver1_0::Get_Field)),
              12);
    EXPECT_EQ(VirtualSlot(&IForm_ver1_1::Get_MainSetForms), 13);
    EXPECT_EQ(VirtualSlot(static_cast<HRESULT (IForm_ver1_1::*)(const TAutoVariant&, IField_ver1_1**) noexcept>(
                  &IForm_ver1_1::Get_Field)),
              14);
    EXPECT_EQ(VirtualSlot(&IField_ver1_0::Get_FieldValue), 7);
    EXPECT_EQ(VirtualSlot(&IField_ver1_0::Symbol), 17);
    EXPECT_EQ(VirtualSlot(&IField_ver1_0::Set_FontBold), 21);
    EXPECT_EQ(VirtualSlot(&IField_ver1_1::Get_MainForm), 22);
    EXPECT_EQ(VirtualSlot(&IPrintWindow_ver1_0::Set_PrintTitle), 12);
    EXPECT_EQ(VirtualSlot(&IPrintWindow_ver1_1::Get_IsCancel), 17);
    EXPECT_EQ(VirtualSlot(&IPrintWindow_ver1_2::Set_Selectedform), 19);
    EXPECT_EQ(VirtualSlot(&IPrintWindow_ver1_3::Set_PDFDir), 21);
    // Slot 5 is below the first slot free after the dispatch operations, so IBase follows the
    // three counting slots directly.
    EXPECT_EQ(VirtualSlot(&IBase::Get_Errors), 5);
    EXPECT_EQ(VirtualSlot(&IMainEvents_v1_1::PrintWindowClose), 8);
}

TEST(PrintModuleClientTest, AClientLibraryFillsAFormThroughTheTables)
{
    // The program exports the three functions by name.
    for (const char* name : {interfaces::kPrintModuleExport_ver1_0, interfaces::kPrintModuleExport_ver1_1,
                             interfaces::kPrintModuleExport_ver1_2})
        EXPECT_NE(platform::GetProcAddress(platform::ProgramModule(), name), nullptr) << name;

    const QString library = QStringLiteral(FZ_TEST_PRINTCLIENT);
    // Has to come before the load, which takes libraries from allowed folders; the folder is that
    // of the test library itself.
    platform::SetAllowedLibraryFolders(QStringLiteral("tests"), {QFileInfo(library).absolutePath()});
    platform::HMODULE client = platform::LoadLibrary(library);
    ASSERT_NE(client, nullptr) << platform::GetLastLibraryError();
    using TRun = int32_t (*)(const char16_t*, char*, int32_t) noexcept;
    using TMain = interfaces::IInterface* (*)() noexcept;
    using TRelease = void (*)() noexcept;
    // The lookup goes by name alone and the cast is unchecked, so these signatures must agree with
    // the library's by hand.
    const auto run = reinterpret_cast<TRun>(platform::GetProcAddress(client, "PrintClientRun"));
    const auto clientMain = reinterpret_cast<TMain>(platform::GetProcAddress(client, "PrintClientMain"));
    const auto release = reinterpret_cast<TRelease>(platform::GetProcAddress(client, "PrintClientRelease"));
    ASSERT_TRUE(run && clientMain && release);

    const QString definition = pmtest::Definition(QStringLiteral("KLIENT"), QStringLiteral("1"),
                                                  {QStringLiteral("NAZWISKO"), QStringLiteral("DATA")});
    // Zeroed, so that it prints as an empty text if the client fails without writing a reason.
    char failure[512] = {};
    // The client gets a pointer into the QString's own buffer, which is why definition is a named
    // variable that outlives the call. A result of 0 means success.
    EXPECT_EQ(run(reinterpret_cast<const char16_t*>(definition.utf16()), failure, sizeof failure), 0) << failure;

    // The program's loader gets the client's object.
    print::StartUpPrintModule();
    auto loaded = pmtest::MainFromExport(platform::Service<interfaces::OwnPrintManagerFactoryService>(), nullptr);
    // Checked first so that two null pointers cannot count as the same object.
    ASSERT_NE(clientMain(), nullptr);
    EXPECT_EQ(loaded.Get(), clientMain());
    // The one definition was registered inside the client library and is visible through the
    // loader's pointer.
    EXPECT_EQ(static_cast<interfaces::IMain_ver1_2*>(loaded.Get())->FormDefinitionCount(), 1);
    release();
    EXPECT_NE(print::ProcessMainObject(12), nullptr); // the loader still holds it
    // The object holds the client's call-back, whose code goes with the library.
    loaded = nullptr;
    // Must hold before the library is freed: an object still alive here would later release a
    // call-back whose code is gone.
    EXPECT_EQ(print::ProcessMainObject(12), nullptr);
    print::ShutDownPrintModule();
    platform::FreeLibrary(client);
}

} // namespace
