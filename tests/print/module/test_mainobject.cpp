// The main object of the form-filling interface: the definition registry and its scan
// of the texts clients register, the symbols handed out, the application window, the
// footer and the three exports.
#include "core/base/interfacedobject.h"
#include "interfaces/servicemodules.h"
#include "model/older/formuls.h"
#include "platform/runtime/services.h"
#include "print/engine/formsetcomponents.h"
#include "print/module/definitionscan.h"
#include "tests/print/module/printmodule_fixture.h"
#include "tests/support/testkit.h"

namespace {

using pmtest::Definition;

// One registration case. The text goes into a new main object, so entries and added both count
// from an empty registry; for a well-behaved row added equals the length of entries.
struct RegistryRow
{
    const char* name;
    QString text;
    QStringList entries; // the registry afterwards, in its order
    int added;
};

// Builds the object directly instead of through an export. The exports share one object per
// version, while each call here gives the caller its own object with an empty registry, kept alive
// by the returned pointer.
platform::IntfPtr<print::TMain_ver1_2> RegistryMain()
{
    return core::NewIntf<print::TMain_ver1_2>();
}

// Reads the registry by index, so a comparison with the result checks the order as well as the
// contents. An entry reads as symbol, equals sign, version, for example X=3, and ends in the
// equals sign when the version is empty.
QStringList RegistryNames(const print::TMainObject& Main)
{
    QStringList names;
    for (int i = 0; i < Main.DefinitionCount(); ++i)
        names << Main.DefinitionName(i);
    return names;
}

TEST(PrintModuleRegistryTest, TheScanReadsOnlyTheStartTagOfEachDefinition)
{
    // Has SYMBOL but no VERSION in its start tag. In the row that puts B with version 2 behind it,
    // a scan that ran on past the first closing bracket would give A the version 2 instead of the
    // expected empty one.
    const QString modelWritten = QStringLiteral("<FDEF SYMBOL=\"A\"><C>\"a\"</C></FDEF>");
    const RegistryRow rows[] = {
        {"two versions of one symbol",
         Definition(QStringLiteral("X"), QStringLiteral("3")) + Definition(QStringLiteral("X"), QStringLiteral("4")),
         {QStringLiteral("X=3"), QStringLiteral("X=4")},
         2},
        {"no symbol: not registered", Definition(QString(), QStringLiteral("1")), {}, 0},
        {"no version: an empty one", Definition(QStringLiteral("X"), QString()), {QStringLiteral("X=")}, 1},
        {"lower case stored in upper case",
         Definition(QStringLiteral("pit-37"), QStringLiteral("v1")),
         {QStringLiteral("PIT-37=V1")},
         1},
        // The model's writer leaves VERSION out: the definition keeps an empty one and
        // the next one is registered as well.
        {"a written definition without version before another",
         modelWritten + Definition(QStringLiteral("B"), QStringLiteral("2")),
         {QStringLiteral("A="), QStringLiteral("B=2")},
         2},
        // A correction's <FC S="..."> inside a definition without symbol is no symbol.
        {"a field correction is no symbol",
         QStringLiteral("<FDEF VERSION=\"1\"><FSC ID=\"K1\"><FC S=\"NAZWISKO\"/></FSC></FDEF>"),
         {},
         0},
        {"short names S and V", QStringLiteral("<FDEF S=\"k\" V=\"7\"></FDEF>"), {QStringLiteral("K=7")}, 1},
        {"SYMBOL before S whatever the order",
         QStringLiteral("<FDEF S=\"B\" SYMBOL=\"A\" V=\"1\" VERSION=\"2\"/>"),
         {QStringLiteral("A=2")},
         1},
        {"names end where they should", QStringLiteral("<FDEF XSYMBOL=\"A\" ARGS=\"B\"/><FDEFX SYMBOL=\"C\"/>"), {}, 0},
        {"single quotes and blanks", QStringLiteral("<fdef\n symbol = 'q' version='1'>"), {QStringLiteral("Q=1")}, 1},
        {"FORMDEFINITION tags",
         Definition(QStringLiteral("F"), QStringLiteral("1"), {}, QStringLiteral("FORMDEFINITION")),
         {QStringLiteral("F=1")},
         1},
        {"a tag cut short", QStringLiteral("<FDEF SYMBOL=\"Z"), {QStringLiteral("Z=")}, 1},
        {"nothing", QStringLiteral("plain text"), {}, 0},
    };
    for (const RegistryRow& row : rows) {
        FZ_ROW(row.name);
        // A new object for each row: several rows register X, and an entry left over from an
        // earlier row would change both the count and the list.
        const auto main = RegistryMain();
        EXPECT_EQ(pmtest::Register(*main, row.text), row.added);
        EXPECT_EQ(RegistryNames(*main), row.entries);
        EXPECT_EQ(main->FormDefinitionCount(), row.entries.size());
        // Every entry owns the whole text, unchanged.
        for (int i = 0; i < main->DefinitionCount(); ++i) {
            // In the first row X=3 and X=4 each return the text with both definitions in it.
            // Registering cuts nothing; a single definition is cut out only when it is extracted.
            EXPECT_EQ(main->Definition(i)->Data(), row.text);
            EXPECT_EQ(main->Definition(i)->DataType, print::fddt_VKD2XMLString);
            EXPECT_EQ(main->Definition(i)->FileType, 0);
        }
        // The same text again adds nothing.
        EXPECT_EQ(pmtest::Register(*main, row.text), 0);
    }
}

// The scan gives two answers about the comment, whether it was found and which number it holds.
// They have to be read together, because a handle of 0 occurs both with and without a comment that
// counts as found.
TEST(PrintModuleRegistryTest, TheModuleHandleCommentSitsAtTheEnd)
{
    struct HandleRow
    {
        const char* name;
        // Appended to a text with one definition. With 120 blanks behind it the comment is no
        // longer found, so only a limited stretch at the end of the text is searched.
        QString tail;
        bool found;
        // Stays 0 when nothing is found, and is also 0 when the digits are too many for the type.
        // In that last case found is still true.
        uintptr_t handle;
    };
    const HandleRow rows[] = {
        {"at the end", QStringLiteral("<!-- HINSTANCE:4194304 -->"), true, 4194304},
        {"lower case", QStringLiteral("<!-- hinstance:12 -->"), true, 12},
        {"no digits", QStringLiteral("<!-- HINSTANCE:x -->"), false, 0},
        {"too many digits", QStringLiteral("<!-- HINSTANCE:123456789012345678901234567890 -->"), true, 0},
        {"far from the end", QStringLiteral("<!-- HINSTANCE:5 -->") + QString(120, u' '), false, 0},
    };
    for (const HandleRow& row : rows) {
        FZ_ROW(row.name);
        const print::TDefinitionScan scan =
            print::ScanFormDefinitions(Definition(QStringLiteral("X"), QStringLiteral("1")) + row.tail);
        EXPECT_EQ(scan.HasModuleHandle, row.found);
        EXPECT_EQ(scan.ModuleHandle, row.handle);
        // Whatever the tail holds, the definition in front of it is still the one tag reported.
        ASSERT_EQ(scan.Tags.size(), 1u);
    }
    // The scan result belongs to one text, the handle in the main object to all texts registered
    // so far. This part checks that 77 is taken over and that a later text does not set it back to
    // 0.
    const auto main = RegistryMain();
    pmtest::Register(*main,
                     Definition(QStringLiteral("X"), QStringLiteral("1")) + QStringLiteral("<!-- HINSTANCE:77 -->"));
    EXPECT_EQ(main->ModuleHandle(), 77u);
    // A text without the comment leaves the handle.
    pmtest::Register(*main, Definition(QStringLiteral("Y"), QStringLiteral("1")));
    EXPECT_EQ(main->ModuleHandle(), 77u);
}

TEST(PrintModuleRegistryTest, PositionsOfTheUpperCaseCopyAreThoseOfTheText)
{
    // "ß" stays one unit and a surrogate pair two: what is cut is the original text.
    const QString text = QStringLiteral("ßß\U0001F600<fdef symbol=\"ą\" version=\"1\"><c>ż</c></fdef>tail");
    // The two ß take one unit each and the surrogate pair two, so the tag starts at index 4. If
    // upper-casing turned each ß into SS, the position would be 6 and the cut would begin inside
    // the tag name.
    const print::TDefinitionScan scan = print::ScanFormDefinitions(text);
    ASSERT_EQ(scan.Tags.size(), 1u);
    // The symbol comes from the upper-case copy, beyond ASCII as well: ą is reported as Ą, while
    // the text cut below keeps the small letter.
    EXPECT_EQ(scan.Tags[0].Symbol, QStringLiteral("Ą"));
    EXPECT_EQ(print::CutFormDefinition(text, scan.Tags[0]),
              QStringLiteral("<fdef symbol=\"ą\" version=\"1\"><c>ż</c></fdef>"));
}

// Versions are ordered as text, not as numbers: X=10 stands before X=9 because 1 sorts before 9.
// The texts are registered in the order X=9, B=1, X=10, so keeping the order of arrival would fail
// here.
TEST(PrintModuleRegistryTest, RegistryOrderIsTheCaseInsensitiveOrder)
{
    const auto main = RegistryMain();
    pmtest::Register(*main,
                     Definition(QStringLiteral("X"), QStringLiteral("9"))
                         + Definition(QStringLiteral("B"), QStringLiteral("1"))
                         + Definition(QStringLiteral("X"), QStringLiteral("10")));
    EXPECT_EQ(RegistryNames(*main),
              (QStringList{QStringLiteral("B=1"), QStringLiteral("X=10"), QStringLiteral("X=9")}));
    // The first of the X entries is X=10 at index 1, although X=9 was registered earlier. The
    // lookup ignores case.
    EXPECT_EQ(main->FirstIndexOfSymbol(QStringLiteral("x")), 1);
    // XX begins with a registered symbol but is not one; the whole symbol has to match, not a
    // prefix.
    EXPECT_EQ(main->FirstIndexOfSymbol(QStringLiteral("XX")), -1);
    EXPECT_EQ(main->IndexOfDefinition(QStringLiteral("x"), QStringLiteral("9")), 2);
    // A known symbol is not enough: with an unregistered version the answer is -1, not the nearest
    // entry.
    EXPECT_EQ(main->IndexOfDefinition(QStringLiteral("X"), QStringLiteral("8")), -1);
}

// The caller gets a bare pointer and releases nothing. The text behind it is good only until the
// next call, so each value is copied into a QString at once.
TEST(PrintModuleRegistryTest, SymbolsAreHandedOutUntilTheNextCall)
{
    const auto main = RegistryMain();
    pmtest::Register(*main,
                     Definition(QStringLiteral("A"), QStringLiteral("1"))
                         + Definition(QStringLiteral("B"), QStringLiteral("2")));
    const char16_t* value = nullptr;
    ASSERT_EQ(main->Get_FormDefinitionSymbols(1, &value), interfaces::S_OK);
    EXPECT_EQ(QString::fromUtf16(value), QStringLiteral("B"));
    // With two entries the valid indexes are 0 and 1, so these are the nearest ones outside on
    // either side. Both succeed with an empty text instead of an error code.
    for (int index : {-1, 2}) {
        // Cleared so that the pointer from the previous call cannot pass for an answer.
        value = nullptr;
        EXPECT_EQ(main->Get_FormDefinitionSymbols(index, &value), interfaces::S_OK);
        // Needed before the comparison: fromUtf16 turns a null pointer into an empty QString as
        // well, so a null answer would otherwise go unnoticed.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(QString::fromUtf16(value), QString());
    }
    EXPECT_EQ(main->Get_FormDefinitionSymbols(0, nullptr), interfaces::E_POINTER);
    // Versions come back as the return value, unlike symbols, which go through an out-pointer with
    // a result code.
    EXPECT_EQ(QString::fromUtf16(main->Get_FormDefinitionVersions(1)), QStringLiteral("2"));
}

TEST(PrintModuleRegistryTest, ADefinitionIsCutWrappedAndLoaded)
{
    const auto main = RegistryMain();
    pmtest::Register(
        *main,
        QStringLiteral("<!-- lead -->") + Definition(QStringLiteral("Pit"), QStringLiteral("1"), {QStringLiteral("A")})
            + Definition(QStringLiteral("R"), QStringLiteral("1")) + QStringLiteral("<!-- HINSTANCE:9 -->"));
    // Filled by the extraction with the module handle of the registered text, here 9 from its
    // closing comment. The loaded definition carries the same number.
    uintptr_t handle = 0;
    // The request in upper case gets the definition with its letters as they stand.
    std::unique_ptr<model::TVKD2FormulDefinition> definition(
        main->ExtractDefinition(QStringLiteral("PIT"), QStringLiteral("1"), handle));
    ASSERT_NE(definition, nullptr);
    // The registry key is PIT, but the symbol is read from the cut text, where the letters were
    // never changed.
    EXPECT_EQ(definition->Symbol(), QStringLiteral("Pit"));
    EXPECT_EQ(definition->ResInstance(), 9u);
    EXPECT_EQ(handle, 9u);
    // In lower case it finds the entry but no definition.
    EXPECT_EQ(main->ExtractDefinition(QStringLiteral("pit"), QStringLiteral("1"), handle), nullptr);
    // The symbol is registered, the version is not, so there is no entry to cut from.
    EXPECT_EQ(main->ExtractDefinition(QStringLiteral("PIT"), QStringLiteral("2"), handle), nullptr);
    // Without an end tag the definition is skipped.
    pmtest::Register(*main, QStringLiteral("<FDEF SYMBOL=\"OPEN\" VERSION=\"1\"><C>\"x\"</C>"));
    EXPECT_EQ(main->ExtractDefinition(QStringLiteral("OPEN"), QStringLiteral("1"), handle), nullptr);
}

// The rule depends on where the handle came from. One set by the client can be replaced, even by
// 0; one taken by EnsureApplicationHandle stays, and AppHandleCreated tells the two apart.
TEST(PrintModuleMainTest, TheApplicationWindowTheModuleTookIsNotGivenAway)
{
    const auto main = RegistryMain();
    // Starts at -1 so that the 0 expected below must have been written by the call.
    intptr_t handle = -1;
    ASSERT_EQ(main->Get_ApplicationHandle(&handle), interfaces::S_OK);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(main->Set_ApplicationHandle(0x500), interfaces::S_OK);
    main->Get_ApplicationHandle(&handle);
    EXPECT_EQ(handle, 0x500);
    main->EnsureApplicationHandle(); // a handle exists: the module takes none
    EXPECT_FALSE(main->AppHandleCreated());
    // Clears the client's handle. Without this the next EnsureApplicationHandle would again find
    // one and take none of its own.
    EXPECT_EQ(main->Set_ApplicationHandle(0), interfaces::S_OK);

    main->EnsureApplicationHandle();
    EXPECT_TRUE(main->AppHandleCreated());
    main->Get_ApplicationHandle(&handle);
    // The same value again is accepted silently, another is refused with error 4.
    EXPECT_EQ(main->Set_ApplicationHandle(handle), interfaces::S_OK);
    EXPECT_TRUE(pmtest::ErrorLines(*main).isEmpty());
    // The refusal still returns S_OK. A caller learns of it only from the unchanged handle or from
    // the error list.
    EXPECT_EQ(main->Set_ApplicationHandle(handle + 1), interfaces::S_OK);
    intptr_t after = -1;
    main->Get_ApplicationHandle(&after);
    EXPECT_EQ(after, handle);
    EXPECT_EQ(pmtest::ErrorLines(*main), QStringList{QStringLiteral("4=")});
    // Through the error interface.
    platform::IntfPtr<interfaces::IMain_ver1_2> intf(main.Get());
    void* raw = nullptr;
    ASSERT_EQ(intf->QueryInterface(interfaces::IBase::IID, &raw), interfaces::S_OK);
    // The void pointer holds exactly the interface that was asked for, so the cast has to name
    // that same interface. The query also handed over a reference, given back by _Release below.
    auto* errors = static_cast<interfaces::IBase*>(raw);
    EXPECT_EQ(errors->ErrorCount(), 1);
    int32_t code = 0;
    EXPECT_EQ(errors->Get_Errors(0, &code), interfaces::S_OK);
    EXPECT_EQ(code, 4);
    errors->_Release();
}

// The order of calls is the point: one set is made before the footer object exists and one after
// its text is set, and only the second shows the text.
TEST(PrintModuleMainTest, TheFooterTextGoesToSetsMadeAfterIt)
{
    const auto main = RegistryMain();
    // A set made while the main object has no footer object keeps the printed-by label.
    const auto before = platform::IntfPtr<interfaces::ISetForms_ver1_1>::Adopt(main->NewSetForms());
    interfaces::IFormsFooter* footer = nullptr;
    ASSERT_EQ(main->Get_FormsFooter(&footer), interfaces::S_OK);
    ASSERT_NE(footer, nullptr);
    interfaces::IFormsFooter* again = nullptr;
    main->Get_FormsFooter(&again);
    EXPECT_EQ(again, footer);
    // The second call returned the same footer with a reference of its own. It is given back here,
    // and the count checked further down relies on that.
    again->_Release();

    const core::TAutoVariantHolder text{platform::Variant(QStringLiteral("Wydrukowano w biurze"))};
    EXPECT_EQ(footer->Set_Text(text.Get()), interfaces::S_OK);
    core::TAutoVariantHolder read;
    EXPECT_EQ(footer->Get_Text(read.Slot()), interfaces::S_OK);
    EXPECT_EQ(pmtest::VariantText(read.Get()), QStringLiteral("Wydrukowano w biurze"));
    const auto after = platform::IntfPtr<interfaces::ISetForms_ver1_1>::Adopt(main->NewSetForms());
    // Still false although the footer has its text by now: a set does not pick up a footer that
    // appears after it was made.
    EXPECT_FALSE(static_cast<print::TSetForms_ver1_1*>(before.Get())->VCLFormuls()->IsFooterText());
    EXPECT_TRUE(static_cast<print::TSetForms_ver1_1*>(after.Get())->VCLFormuls()->IsFooterText());
    // The footer holds no reference on the main object and may outlive it.
    const int32_t count = main->RefCount();
    // _AddRef returns the new count. It is 3 only because the reference in again was released;
    // with that one outstanding it would be 4.
    EXPECT_EQ(footer->_AddRef(), 3);
    footer->_Release();
    EXPECT_EQ(main->RefCount(), count);
    footer->_Release();
}

TEST(PrintModuleMainTest, ANewerObjectAnswersTheOlderInterfacesAsItself)
{
    const auto main = RegistryMain();
    interfaces::IMain_ver1_2* intf = main.Get();
    void* raw = nullptr;
    ASSERT_EQ(intf->QueryInterface(interfaces::IMain_ver1_0::IID, &raw), interfaces::S_OK);
    auto* old = static_cast<interfaces::IMain_ver1_0*>(raw);
    // Asking for the base interface has to give the same pointer from whichever face the question
    // is put, since clients compare these pointers to tell whether two interfaces belong to one
    // object.
    void* identity1 = nullptr;
    void* identity2 = nullptr;
    old->QueryInterface(interfaces::IInterface::IID, &identity1);
    intf->QueryInterface(interfaces::IInterface::IID, &identity2);
    EXPECT_EQ(identity1, identity2);
    static_cast<interfaces::IInterface*>(identity1)->_Release();
    static_cast<interfaces::IInterface*>(identity2)->_Release();
    // Registration through either face lands in one registry.
    const core::TAutoVariantHolder data{platform::Variant(Definition(QStringLiteral("A"), QStringLiteral("1")))};
    EXPECT_EQ(old->RegisterFormsDefinitionsFromData(data.Get()), 1);
    EXPECT_EQ(intf->FormDefinitionCount(), 1);
    // Its NewSetForms answers the 1.0 interface of a 1.1 set.
    interfaces::ISetForms_ver1_0* set = old->NewSetForms();
    ASSERT_NE(set, nullptr);
    void* set11 = nullptr;
    EXPECT_EQ(set->QueryInterface(interfaces::ISetForms_ver1_1::IID, &set11), interfaces::S_OK);
    void* set12 = nullptr;
    // A failed query hands out no reference, so set12 needs no release, while set11 does.
    EXPECT_EQ(set->QueryInterface(interfaces::ISetForms_ver1_2::IID, &set12), interfaces::E_NOINTERFACE);
    static_cast<interfaces::ISetForms_ver1_1*>(set11)->_Release();
    set->_Release();
    old->_Release();

    // A 1.1 object is no 1.2 one.
    const auto main11 = core::NewIntf<print::TMain_ver1_1>();
    // Still holds the old interface, whose reference was released above, so it is cleared before
    // it is used again.
    raw = nullptr;
    EXPECT_EQ(main11->QueryInterface(interfaces::IMain_ver1_2::IID, &raw), interfaces::E_NOINTERFACE);
    // The 1.1 class has this method too, but answers null instead of making a set.
    EXPECT_EQ(main11->NewSetForms_ver1_2(), nullptr);
}

// The numbers 10, 11 and 12 given to ProcessMainObject stand for the versions 1.0, 1.1 and 1.2. It
// returns null while no object of that version is alive.
TEST(PrintModuleExportTest, EachVersionHasOneObjectAndItsRuleForTheCallBack)
{
    auto first = core::NewIntf<pmtest::TRecordingFeedBack>();
    auto second = core::NewIntf<pmtest::TRecordingFeedBack>();
    {
        // The pointers in this block are the clients' references. Leaving the block releases them,
        // which is what ends the 1.2 object checked right after it.
        const auto a = pmtest::MainFromExport(&FormZUVMainInterface_ver1_2, pmtest::AsCallBack(first.Get()));
        const auto b = pmtest::MainFromExport(&FormZUVMainInterface_ver1_2, pmtest::AsCallBack(second.Get()));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a.Get(), b.Get());
        // 1.2 keeps the first call-back.
        EXPECT_EQ(print::ProcessMainObject(12)->FeedBackIntf(), static_cast<interfaces::IFeedBack*>(first.Get()));
        const auto old = pmtest::MainFromExport(&FormZUVMainInterface, pmtest::AsCallBack(first.Get()));
        // The returned pointer is dropped at once. The object lives on through old, so only the
        // call-back changes.
        pmtest::MainFromExport(&FormZUVMainInterface, pmtest::AsCallBack(second.Get()));
        // 1.0 replaces it on every call; each version has its own object.
        EXPECT_EQ(print::ProcessMainObject(10)->FeedBackIntf(), static_cast<interfaces::IFeedBack*>(second.Get()));
        EXPECT_NE(static_cast<void*>(print::ProcessMainObject(10)), static_cast<void*>(print::ProcessMainObject(12)));
        // Kept in a variable although it is not used again: it holds the 1.1 object that the next
        // line looks at.
        const auto v11 = pmtest::MainFromExport(&FormZUVMainInterface_ver1_1, pmtest::AsCallBack(second.Get()));
        EXPECT_EQ(print::ProcessMainObject(11)->Events(), static_cast<interfaces::IMainEvents_v1_1*>(second.Get()));
        pmtest::Register(*static_cast<interfaces::IMain_ver1_2*>(a.Get()),
                         Definition(QStringLiteral("A"), QStringLiteral("1")));
    }
    // After the last release the next call makes a fresh object with an empty registry.
    EXPECT_EQ(print::ProcessMainObject(12), nullptr);
    // The rule of the first call-back starts anew with each object, so this one takes second,
    // which the earlier object had ignored.
    const auto fresh = pmtest::MainFromExport(&FormZUVMainInterface_ver1_2, pmtest::AsCallBack(second.Get()));
    EXPECT_EQ(static_cast<interfaces::IMain_ver1_2*>(fresh.Get())->FormDefinitionCount(), 0);
    EXPECT_EQ(print::ProcessMainObject(12)->FeedBackIntf(), static_cast<interfaces::IFeedBack*>(second.Get()));
    // A null out-pointer is refused; a call-back that is no call-back is not taken.
    FormZUVMainInterface_ver1_2(nullptr, nullptr);
    // A plain object without the call-back interface. The export still returns a main object, only
    // with no call-back set.
    auto stranger = core::NewIntf<core::TTarn2LibInterfacedObject>();
    const auto old = pmtest::MainFromExport(&FormZUVMainInterface, stranger->AsIInterface());
    EXPECT_EQ(print::ProcessMainObject(10)->FeedBackIntf(), nullptr);
}

// Start-up publishes the 1.2 export itself as the service, so the program's loader and an outside
// client go through the same function and share its object. Shutdown withdraws the service even
// while both still hold that object.
TEST(PrintModuleExportTest, TheProgramsLoaderGetsTheSameObject)
{
    print::StartUpPrintModule();
    const auto factory = platform::Service<interfaces::OwnPrintManagerFactoryService>();
    ASSERT_EQ(factory, &FormZUVMainInterface_ver1_2);
    const auto client = pmtest::MainFromExport(&FormZUVMainInterface_ver1_2, nullptr);
    const auto loaded = pmtest::MainFromExport(factory, nullptr);
    EXPECT_EQ(client.Get(), loaded.Get());
    print::ShutDownPrintModule();
    EXPECT_EQ(platform::Service<interfaces::OwnPrintManagerFactoryService>(), nullptr);
}

} // namespace
