/*
 * Checks the storage behind recorded pages and the lists shared between adapters. A page hands out
 * entries with zeroed headers and copies of records and texts, and keeps its memory for the next
 * recording after a clear. Lists and page caches are found again through registers under a text
 * key, and live as long as somebody holds them. The order of release therefore matters, both among
 * holders and against the freeing of the registers themselves.
 */
#include "../modulefixture.h"
#include "modules/records/projectarr.h"
#include "modules/records/typypollist.h"
#include "modules/tecla3dll.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace modules;
using namespace interfaces;

namespace {

class ProjectArrTest : public testsupport::ModuleFixture
{ };

// The header size follows from the kind alone: rectangles use the header of lines, and field
// descriptions that of texts. Each header is read byte by byte, so padding has to be zero as well.
TEST_F(ProjectArrTest, EntriesGetAZeroHeaderOfTheirKind)
{
    const struct
    {
        TProjectArrTypeId kind;
        size_t size;
    } cases[] = {
        {pat_Kreski, sizeof(TRInfoHdrKreski)},    {pat_Obszary, sizeof(TRInfoHdrObszary)},
        {pat_Rectangle, sizeof(TRInfoHdrKreski)}, {pat_Ramki, sizeof(TRInfoHdrRamki)},
        {pat_Teksty, sizeof(TRInfoHdrTeksty)},    {pat_OpisyPol, sizeof(TRInfoHdrTeksty)},
        {pat_Pola, sizeof(TRInfoHdrPola)},        {pat_TypyPol, sizeof(TRInfoHdrTypyPol)},
        {pat_Rysunki, sizeof(TRInfoHdrRysunki)},
    };
    TProjectArr page;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(InfoHdrSize(c.kind), c.size);
        TRProjectArr* entry = page.Add(c.kind);
        EXPECT_EQ(entry->IdType, c.kind);
        EXPECT_EQ(entry->FontName, nullptr);
        EXPECT_EQ(entry->nrKoloru, 0);
        const auto* bytes = static_cast<const unsigned char*>(entry->InfoHdr);
        for (size_t i = 0; i < c.size; ++i)
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
    EXPECT_EQ(page.Count(), 9);
    EXPECT_EQ(page.Items(8)->IdType, pat_Rysunki);
    page.Clear();
    EXPECT_EQ(page.Count(), 0);
}

TEST_F(ProjectArrTest, CopiesOutliveTheirSource)
{
    TProjectArr page;
    tRekKreski lines[2] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    char16_t wide[] = u"Łódź";
    char ansi[] = "abc";
    auto* copy = static_cast<const tRekKreski*>(page.CopyRecords(lines, 2, sizeof(tRekKreski)));
    const char16_t* wideCopy = page.CopyText(wide);
    const char* ansiCopy = page.CopyText(ansi);
    // Overwriting the sources makes a copy that still points at them show up in the checks below.
    std::memset(lines, 0x55, sizeof lines);
    wide[0] = u'X';
    ansi[0] = 'X';
    // The unary plus passes gtest a promoted temporary instead of a reference to the record's
    // member.
    EXPECT_EQ(+copy[1].x1, 6);
    EXPECT_EQ(+copy[1].gr, 10);
    EXPECT_EQ(QString::fromUtf16(wideCopy), QStringLiteral("Łódź"));
    EXPECT_STREQ(ansiCopy, "abc");
    EXPECT_EQ(page.CopyRecords(nullptr, 5, 10), nullptr);
    EXPECT_EQ(page.CopyRecords(lines, 0, 10), nullptr);
    EXPECT_EQ(page.CopyText(static_cast<const char16_t*>(nullptr)), nullptr);
    EXPECT_EQ(page.CopyText(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(ProjectArrTest, LargeCopiesGetMemoryOfTheirOwn)
{
    TProjectArr page;
    std::vector<tRekKreski> many(20000, tRekKreski{1, 2, 3, 4, 5});
    auto* copy =
        static_cast<const tRekKreski*>(page.CopyRecords(many.data(), int32_t(many.size()), sizeof(tRekKreski)));
    // A small copy after the large one must still work. The view carries no terminator of its own,
    // while fromUtf16 without a length reads up to one, so CopyText has to add it.
    const char16_t* after = page.CopyText(QStringView(u"po"));
    EXPECT_EQ(+copy[19999].gr, 5);
    EXPECT_EQ(QString::fromUtf16(after), QStringLiteral("po"));
}

// A page is recorded again and again: the next recording reuses the memory of the last
// without zero-filling it, so every header must still start zeroed.
TEST_F(ProjectArrTest, ARecordingAgainReusesTheMemoryAndStillZeroesHeaders)
{
    TProjectArr page;
    // Eight copies of 60000 bytes of 0xA5 leave 480000 dirty bytes behind. Headers placed there in
    // the first round would show any missing zeroing; the later rounds run over the entries of the
    // round before.
    const std::vector<unsigned char> junk(60000, 0xA5);
    const TRProjectArr* first = page.Add(pat_Pola);
    for (int i = 0; i < 8; ++i)
        page.CopyRecords(junk.data(), int32_t(junk.size()), 1);
    page.Clear();
    EXPECT_EQ(page.Count(), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 2000; ++i) {
            const TRProjectArr* entry = page.Add(i % 2 ? pat_Pola : pat_Teksty);
            // Only the address is compared, since the entry behind "first" went with Clear. It
            // matches although this entry is of another kind.
            if (i == 0) {
                EXPECT_EQ(entry, first) << "the first block was not kept";
            }
            EXPECT_EQ(entry->FontName, nullptr);
            const auto* bytes = static_cast<const unsigned char*>(entry->InfoHdr);
            const size_t size = InfoHdrSize(entry->IdType);
            ASSERT_EQ(std::count(bytes, bytes + size, 0), ptrdiff_t(size)) << "entry " << i;
        }
        EXPECT_EQ(page.Count(), 2000);
        EXPECT_EQ(page.Items(1999)->IdType, pat_Pola);
        page.Clear();
    }
}

TEST_F(ProjectArrTest, PagesAreAddedUpToTheIndexAsked)
{
    auto list = core::NewIntf<IProjectArrList, TProjectArrList>();
    // Indexes start at 0, so asking for 3 creates pages 0 to 3. The pointer must stay valid while
    // the other pages are fetched.
    TProjectArr* fourth = list->GetProjectArr(3);
    EXPECT_EQ(list->PageCount(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetProjectArr(i)->Count(), 0);
    fourth->Add(pat_Kreski);
    EXPECT_EQ(list->GetProjectArr(3), fourth);
    EXPECT_EQ(list->GetProjectArr(3)->Count(), 1);
    list->Clear();
    EXPECT_EQ(list->PageCount(), 0);
}

TEST_F(ProjectArrTest, AdaptersOfOneVersionShareOneListUntilTheLastLetsGo)
{
    auto first = SharedProjectArrList(QStringLiteral("PIT-X"), 7);
    auto second = SharedProjectArrList(QStringLiteral("PIT-X"), 7);
    auto otherVersion = SharedProjectArrList(QStringLiteral("PIT-X"), 8);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), otherVersion.Get());
    EXPECT_EQ(first->GetFormulSymbol(), QStringLiteral("PIT-X"));
    EXPECT_EQ(first->GetFormulVersion(), 7);
    // This page makes the empty list at the end meaningful: a survivor would still have it.
    first->GetProjectArr(0)->Add(pat_Kreski);

    int index = -1;
    EXPECT_TRUE(ProjectArrListRegister()->Find(QStringLiteral("PIT-X_7"), index));
    // One holder remains after this, so the key may go only with the second Reset. The register
    // itself keeps no list alive.
    first.Reset();
    second.Reset();
    EXPECT_FALSE(ProjectArrListRegister()->Find(QStringLiteral("PIT-X_7"), index)) << "the list takes its own key out";
    EXPECT_TRUE(ProjectArrListRegister()->Find(QStringLiteral("PIT-X_8"), index));

    auto third = SharedProjectArrList(QStringLiteral("PIT-X"), 7);
    EXPECT_EQ(third->PageCount(), 0) << "a new, empty list";
}

TEST_F(ProjectArrTest, PageCachesAreSharedPerDialectSymbolAndVersion)
{
    auto first = SharedPageCache(f3m_VKD5, QStringLiteral("PIT-X"), 7);
    auto second = SharedPageCache(f3m_VKD5, QStringLiteral("PIT-X"), 7);
    auto otherDialect = SharedPageCache(f3m_VKD2, QStringLiteral("PIT-X"), 7);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), otherDialect.Get());
    EXPECT_EQ(first->GetMode(), f3m_VKD5);

    first->AddPage(QStringLiteral("<strona 1/>"));
    first->AddPage(QStringLiteral("<strona 2/>"));
    EXPECT_EQ(second->PagesCount(), 2);
    EXPECT_EQ(second->GetPage(1), QStringLiteral("<strona 2/>"));
    // Pages count from 0, so with two pages both -1 and 2 lie outside and give an empty string.
    EXPECT_EQ(second->GetPage(-1), QString());
    EXPECT_EQ(second->GetPage(2), QString());

    int index = -1;
    // The number of the dialect leads the key, which keeps the same form and version apart per
    // dialect.
    EXPECT_TRUE(PageCacheRegister()->Find(QString::number(int(f3m_VKD5)) + QStringLiteral("_PIT-X_7"), index));
    first.Reset();
    second.Reset();
    EXPECT_FALSE(PageCacheRegister()->Find(QString::number(int(f3m_VKD5)) + QStringLiteral("_PIT-X_7"), index));
    EXPECT_EQ(SharedPageCache(f3m_VKD5, QStringLiteral("PIT-X"), 7)->PagesCount(), 0);
}

TEST_F(ProjectArrTest, ObjectsOutlivingTheRegistersLeaveQuietly)
{
    auto list = SharedProjectArrList(QStringLiteral("A"), 1);
    auto cache = SharedPageCache(f3m_VKD2, QStringLiteral("A"), 1);
    // The registers go first here, so the releases below find no register to take their keys out
    // of and must cope with that. Asking for the register afterwards gives null and does not
    // create a new one.
    FreeModuleRegisters();
    list.Reset();
    cache.Reset();
    EXPECT_EQ(ProjectArrListRegister(), nullptr);
}

TEST(TypyPolList, KeepsCopiesAndTheFirstRecordOfANumber)
{
    TTypyPolList list;
    // One record is reused for all the calls, so each Add has to copy it; otherwise number 3 would
    // end up as tp_tekst. Lookup goes by the number written as decimal text.
    tRTypowPol record{};
    record.nrPola = 12;
    record.typ = tp_kwota;
    record.zaokr = 0.01L;
    list.Add(record);
    record.typ = tp_data;
    list.Add(record); // the same number again: ignored
    record.nrPola = 3;
    list.Add(record);
    record.typ = tp_tekst; // the source changes after the fact

    ASSERT_NE(list.Find(u"12"), nullptr);
    EXPECT_EQ(list.Find(u"12")->typ, tp_kwota);
    EXPECT_EQ(+list.Find(u"12")->zaokr, 0.01L);
    EXPECT_EQ(list.Find(u"3")->typ, tp_data);
    EXPECT_EQ(list.Find(u"4"), nullptr);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Find(u"12"), nullptr);
}

} // namespace
