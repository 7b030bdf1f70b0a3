/*
 * Pins the layout of the manager interfaces and checks the store's text helpers and live lists.
 * The interface tests compare virtual slot numbers and identifiers with fixed values, so
 * reordering methods or editing a GUID fails here. The text helper tests run inputs against exact
 * expected results. The live list test works on lists reached through Instance(), which outlive
 * its own objects, so it has to leave them empty.
 */
#include "interfaces/dbmanager.h"

#include "platform/runtime/guid.h"
#include "store/db/dbroutines.h"
#include "store/db/livelists.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using interfaces::IFormularzeZUV_DBManager;
using interfaces::IFormularzeZUV_DBManagerAdv;
using testsupport::VirtualSlot;

// Drivers built elsewhere rely on these slots; IInterface holds 0 to 2.
TEST(DBManagerInterface, SlotsFollowTheManagersOrder)
{
    using M = IFormularzeZUV_DBManager;
    // The position in this array is the contract: entry i must sit in slot 3 + i.
    // GetDataFileIndex, entry 0, is slot 3 and EndBuffered, entry 24, is slot 27. A method
    // inserted in the middle of the interface shifts those after it.
    const std::ptrdiff_t order[] = {
        VirtualSlot(&M::GetDataFileIndex),  VirtualSlot(&M::GetDataFile),    VirtualSlot(&M::GetDataStreamDefaultFile),
        VirtualSlot(&M::GetDataStreamFile), VirtualSlot(&M::GetDataDocs),    VirtualSlot(&M::GetDictionaryFile),
        VirtualSlot(&M::GetFormsListData),  VirtualSlot(&M::GetFormsParams), VirtualSlot(&M::GetUserProfile),
        VirtualSlot(&M::GetAppProfile),     VirtualSlot(&M::UserIDCount),    VirtualSlot(&M::GetUserID),
        VirtualSlot(&M::DataAreaIDCount),   VirtualSlot(&M::GetDataAreaID),  VirtualSlot(&M::ImportFrom),
        VirtualSlot(&M::OpenParamsWindow),  VirtualSlot(&M::Flush),          VirtualSlot(&M::IsValid),
        VirtualSlot(&M::GetDataPath),       VirtualSlot(&M::GetAppDataPath), VirtualSlot(&M::GetUserProfilePath),
        VirtualSlot(&M::GetImportMode),     VirtualSlot(&M::SetImportMode),  VirtualSlot(&M::BeginBuffered),
        VirtualSlot(&M::EndBuffered),
    };
    for (std::size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(order[i], std::ptrdiff_t(3 + i)) << "operation " << i;

    using A = IFormularzeZUV_DBManagerAdv;
    // Numbering starts at 3 again: this interface follows IInterface directly and does not
    // continue after the manager's slot 27.
    EXPECT_EQ(VirtualSlot(&A::GetCurrentFileName), 3);
    EXPECT_EQ(VirtualSlot(&A::SetCurrentFileName), 4);
    EXPECT_EQ(VirtualSlot(&A::GetFileNameByDocID), 5);
    EXPECT_EQ(VirtualSlot(&A::SetFileNameByDocID), 6);
}

TEST(DBManagerInterface, IdentifiersAreTheManagersOwn)
{
    EXPECT_EQ(platform::GUIDToString(IFormularzeZUV_DBManager::IID),
              QStringLiteral("{8875C399-0251-483C-ADDB-5F4571D83150}"));
    EXPECT_EQ(platform::GUIDToString(IFormularzeZUV_DBManagerAdv::IID),
              QStringLiteral("{AD781A62-48C0-4301-BB83-2041A875DB80}"));
}

TEST(DBRoutines, ReverseText)
{
    EXPECT_EQ(store::ReverseText(QString()), QString());
    EXPECT_EQ(store::ReverseText(QStringLiteral("3DBEDBCA")), QStringLiteral("ACBDEBD3"));
    EXPECT_EQ(store::ReverseText(QStringLiteral("żółw")), QStringLiteral("włóż"));
    // The emoji is a surrogate pair, two QChars. Swapping single QChars would put its halves in
    // the wrong order, so the pair has to move as one.
    EXPECT_EQ(store::ReverseText(QStringLiteral("a\U0001F600b")), QStringLiteral("b\U0001F600a"));
}

// The register over Windows-1250 bytes, without the final inversion: the complement
// of the usual CRC-32 of those bytes.
TEST(DBRoutines, TextCRC32OverWindows1250Bytes)
{
    struct Case
    {
        const char16_t* text;
        uint32_t crc;
    };
    // Empty text leaves the starting register, FFFFFFFF. For "abc" the usual CRC-32 is 352441C2,
    // whose complement is CADBBE3D.
    const Case cases[] = {
        {u"", 0xFFFFFFFFu},
        {u"abc", 0xCADBBE3Du},
        {u"ą", 0x9F401B5Au}, // byte B9, not its UTF-8 or UTF-16 form
        {u"€", 0xC0459352u}, // byte 80
        {u"中", 0x9B9B3D4Fu}, // not in the code page: "?"
        {u"Zażółć gęślą jaźń", 0x54C94BE3u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(store::TextCRC32(QString::fromUtf16(c.text)), c.crc);
    }
}

TEST(DBRoutines, CleanDictionaryWord)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* clean;
    };
    // An escape takes four hex digits, so the second row ends in two U+02D9 and the digit 7. CR
    // LF, U+02D9 and U+0163 count as blanks; a run of blanks becomes one space, and those at the
    // ends go.
    const Case cases[] = {
        {u"", u""},
        {u"  Jan  Kowalski \t", u"Jan Kowalski"},
        {u"ul.\r\nDługa\u02D9\u02D97", u"ul. Długa 7"},
        {u"a\u02D9\u0163b", u"a b"}, // the line break pair of remembered phrases
        {u"\u0163 x \r\n", u"x"},
        {u"a\rb\nc", u"a\rb\nc"}, // lone CR and LF are no pair
        {u"a     b", u"a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(store::CleanDictionaryWord(QString::fromUtf16(c.text)), QString::fromUtf16(c.clean));
    }
}

// The entry is declared after ID, so ID is already built when the object enters the list and still
// alive when it leaves.
struct Table
{
    explicit Table(QString id) : ID(std::move(id)) { }
    QString ID;
    store::TLiveListEntry<Table> live{this};
};
// Needs no definition: it only makes the second list a distinct template type.
struct DefaultTag;

TEST(LiveLists, ObjectsEnterOnConstructionAndLeaveOnDestruction)
{
    auto& list = store::TLiveList<Table>::Instance();
    EXPECT_EQ(list.Count(), 0);
    auto a = std::make_unique<Table>(QStringLiteral("A"));
    {
        Table b(QStringLiteral("B"));
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Find([](const Table& t) { return t.ID == QStringLiteral("B"); }), &b);
        EXPECT_EQ(list.Find([](const Table& t) { return t.ID == QStringLiteral("b"); }), nullptr);
    }
    EXPECT_EQ(list.Find([](const Table& t) { return t.ID == QStringLiteral("B"); }), nullptr);
    EXPECT_EQ(list.Items(0), a.get());

    // A second list of the same class is apart from the first.
    store::TLiveList<Table, DefaultTag>::Instance().Add(a.get());
    EXPECT_EQ(list.Count(), 1);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((store::TLiveList<Table, DefaultTag>::Instance().Count()), 1);
    // Added by hand, so removed by hand before the reset; the entry member serves the untagged
    // list alone, and this one would keep a dangling pointer.
    store::TLiveList<Table, DefaultTag>::Instance().Remove(a.get());
    a.reset();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
