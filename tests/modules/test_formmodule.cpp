/*
 * Pins the binary layout that the program and its form modules share: the virtual slots of the
 * interfaces, their identifiers, the placement of fields in one record, and the packed date.
 * VirtualSlot turns a member pointer into a slot index and Position turns a place in an
 * interface's own list into the index expected, so the two sides of a check are counted
 * independently. The tests share no state and can run in any order. A few operations per interface
 * are enough, because one method added or dropped moves those after it.
 */
#include "abi/formmodule.h"
#include "platform/runtime/guid.h"
#include "platform/runtime/interface.h"
#include "tests/support/testkit.h"

#include <QString>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

using namespace interfaces;
using testsupport::VirtualSlot;

namespace {

// Slots 0 to 2 are QueryInterface, _AddRef and _Release, so the operation at position
// p of an interface's own list (counting from 1 after those three) sits in slot p + 2.
constexpr std::ptrdiff_t Position(int p)
{
    // Position(1) is slot 3, the first after the three inherited ones, and Position(119) is slot
    // 121. Nothing checks the range: a count that started at 0 would land on _Release.
    return p + 2;
}

} // namespace

TEST(FormModuleInterface, ReferenceCountingComesFirst)
{
    EXPECT_EQ(VirtualSlot(&IInterface::QueryInterface), 0);
    EXPECT_EQ(VirtualSlot(&IInterface::_AddRef), 1);
    EXPECT_EQ(VirtualSlot(&IInterface::_Release), 2);
}

TEST(FormModuleInterface, CallBackOperationsSitAtTheirPositions)
{
    // The lists ending in A repeat the positions of their counterparts: GetRObject and GetRObjectA
    // are both expected at 48, KwotaSlownie and KwotaSlownieA at 119. A method added to one list
    // alone breaks that match.
    EXPECT_EQ(VirtualSlot(&IPolaFormul::Version), Position(1));
    EXPECT_EQ(VirtualSlot(&IPolaFormul::GetData), Position(19));
    EXPECT_EQ(VirtualSlot(&IPolaFormul::GetRObject), Position(48));
    EXPECT_EQ(VirtualSlot(&IPolaFormul::ReadLn), Position(62));
    EXPECT_EQ(VirtualSlot(&IPolaFormul::GetWynikKwota), Position(87));
    EXPECT_EQ(VirtualSlot(&IPolaFormul::SprPESEL), Position(95));
    EXPECT_EQ(VirtualSlot(&IPolaFormul::KwotaSlownie), Position(119));

    EXPECT_EQ(VirtualSlot(&IPolaFormulA::Version), Position(1));
    EXPECT_EQ(VirtualSlot(&IPolaFormulA::GetRObjectA), Position(48));
    EXPECT_EQ(VirtualSlot(&IPolaFormulA::ReadLnA), Position(62));
    EXPECT_EQ(VirtualSlot(&IPolaFormulA::SprPESELA), Position(95));
    EXPECT_EQ(VirtualSlot(&IPolaFormulA::SprWyboryA), Position(108));
    EXPECT_EQ(VirtualSlot(&IPolaFormulA::KwotaSlownieA), Position(119));

    EXPECT_EQ(VirtualSlot(&IPolaFormulEx::ZalacznikiCount), Position(120));
    EXPECT_EQ(VirtualSlot(&IPolaFormulEx::KanalKomunikacji), Position(131));
    EXPECT_EQ(VirtualSlot(&IPolaFormulEx::GetProcDajParamF), Position(144));
    EXPECT_EQ(VirtualSlot(&IPolaFormulEx::OpenWWW), Position(156));
    // Two interfaces go on separately after position 156, so slot 159 is NewCalcCall in one and
    // ObliczajPolaJakoSender in the other. Calling through the wrong one would still reach a
    // method, only not the intended one.
    EXPECT_EQ(VirtualSlot(&IPolaFormulNewCalc::NewCalcCall), Position(157));
    EXPECT_EQ(VirtualSlot(&IPolaFormulInt::ObliczajPolaJakoSender), Position(157));
    EXPECT_EQ(VirtualSlot(&IPolaFormulInt::ClearObjectsInt), Position(158));
}

// The missing setter makes the distance between getter and setter uneven: bezBlokady goes from 1
// to 70, 69 places on, but znakDec from 69 to 137, only 68.
TEST(FormModuleInterface, RecordObjectHas69GettersThen68Setters)
{
    EXPECT_EQ(VirtualSlot(&IRObject::Get_bezBlokady), Position(1));
    EXPECT_EQ(VirtualSlot(&IRObject::Get_czcionka), Position(9));
    EXPECT_EQ(VirtualSlot(&IRObject::Get_zaokr), Position(68));
    EXPECT_EQ(VirtualSlot(&IRObject::Get_znakDec), Position(69));
    EXPECT_EQ(VirtualSlot(&IRObject::Set_bezBlokady), Position(70));
    EXPECT_EQ(VirtualSlot(&IRObject::Set_czyLiczenie), Position(78)); // no setter of czcionka
    EXPECT_EQ(VirtualSlot(&IRObject::Set_znakDec), Position(137));

    EXPECT_EQ(VirtualSlot(&IRObjectA::Get_czcionkaA), Position(9));
    EXPECT_EQ(VirtualSlot(&IRObjectA::Get_znakDecA), Position(69));
    EXPECT_EQ(VirtualSlot(&IRObjectA::Set_bezBlokady), Position(70));
    EXPECT_EQ(VirtualSlot(&IRObjectA::Set_znakDecA), Position(137));
}

// No setter is left out here, so the distance stays 57: alias at 1 and 58, znakTysiecy at 57 and
// 114.
TEST(FormModuleInterface, SettingsObjectHas57GettersThen57Setters)
{
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormul::Get_alias), Position(1));
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormul::Get_znakTysiecy), Position(57));
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormul::Set_alias), Position(58));
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormul::Set_znakTysiecy), Position(114));
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormulA::Get_aliasA), Position(1));
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormulA::Get_znakTysiecyA), Position(57));
    EXPECT_EQ(VirtualSlot(&IRObjectPolaFormulA::Set_znakTysiecyA), Position(114));
}

TEST(FormModuleInterface, DrawingCallBacksAndFieldsSitAtTheirPositions)
{
    EXPECT_EQ(VirtualSlot(&IDruk_Formularz::GetrObject), Position(1));
    EXPECT_EQ(VirtualSlot(&IDruk_Formularz::RysujKreski), Position(7));
    EXPECT_EQ(VirtualSlot(&IDruk_Formularz::RysujTekstyWPolach), Position(22));
    // With the first operation at 1 and this one at 26, a method lost anywhere between them shows
    // here even if no check names it.
    EXPECT_EQ(VirtualSlot(&IDruk_Formularz::SetrObject), Position(26));
    EXPECT_EQ(VirtualSlot(&IDruk_FormularzA::GetrObjectA), Position(1));
    EXPECT_EQ(VirtualSlot(&IDruk_FormularzA::RysujRysunkiA), Position(18));
    EXPECT_EQ(VirtualSlot(&IDruk_FormularzA::SetrObjectA), Position(26));

    EXPECT_EQ(VirtualSlot(&IFormulField::Caption), Position(1));
    EXPECT_EQ(VirtualSlot(&IFormulField::SetModified), Position(35));
}

TEST(FormModuleInterface, IdentifiersAreTheDesignsOwn)
{
    const struct
    {
        TGUID iid;
        const char* text;
    } cases[] = {
        {IPolaFormul::IID, "{6B967093-C223-451F-9C7B-CA51F29E0F97}"},
        {IPolaFormulA::IID, "{6FDA1BD9-3AD1-420B-8DED-3A0DEC6808C0}"},
        {IPolaFormulEx::IID, "{667B0D73-938E-4AC6-88BB-9669EE01F5E0}"},
        {IPolaFormulNewCalc::IID, "{86EE6E3F-678B-45AC-B7D0-75B388C45733}"},
        {IPolaFormulInt::IID, "{4F2A51BE-9F99-4A98-BBAD-3333D113D436}"},
        {IDruk_Formularz::IID, "{DF51FAAB-7ECC-4FF7-9EFA-B212BD9732C9}"},
        {IDruk_FormularzA::IID, "{72A29584-9B7A-4C42-9306-BDE0AD2085D5}"},
        {IRObjectA::IID, "{C004F63B-86F9-4103-BFEE-350B440E03BE}"},
        {IRObjectPolaFormul::IID, "{CF2885A2-8A30-498A-B22F-1727D274A153}"},
        {IRObjectPolaFormulA::IID, "{A2E7968E-4DA2-4B21-BC5A-5FDA805C9BD0}"},
    };
    for (const auto& c : cases) {
        FZ_ROW(c.text);
        EXPECT_EQ(platform::GUIDToString(c.iid), QString::fromLatin1(c.text));
    }
    // Interfaces the design gives no identifier cannot be asked for.
    EXPECT_FALSE(platform::HasIID<IRObject>);
    EXPECT_FALSE(platform::HasIID<IFormulField>);
}

TEST(FormModuleInterface, ExtendedInRecordsKeepsItsPlace)
{
    tRTypowPol record{};
    // The fill makes a write beyond zaokr visible. Against a zeroed record, a spill of zero
    // padding bytes from a wider long double would go unnoticed.
    std::memset(&record, 0xEE, sizeof record);
    record.zaokr = 0.01L;
    EXPECT_EQ(+record.zaokr, 0.01L);
    EXPECT_EQ(record.dokl, 0xEE) << "the value spilled over its place";
    EXPECT_EQ(+record.typ, 0xEE);
}

TEST(FormModuleInterface, PacksDatesAsModulesDo)
{
    // The year takes the upper 16 bits, then month and day one byte each: 2024, 12 and 31 give
    // 0x07E80C1F.
    EXPECT_EQ(PackDate(2024, 12, 31), uint32_t(2024 * 65536 + 12 * 256 + 31));
}
