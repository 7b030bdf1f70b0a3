/*
 * Checks named text streams and the registry that finds global ones by symbol, ignoring letter
 * case. The registry does not keep streams alive: whoever holds the pointers does, and it
 * disappears with the last global stream. SetDataStreamDefaults overwrites streams that exist and
 * hands new ones to a callback, which must keep them. The tests share this process-wide registry,
 * so each has to release its streams before the next begins.
 */
#include "core/lists/stringlistintf.h"
#include "store/sections/datastream.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <vector>

using platform::IntfPtr;
using store::FindDataStreamGlobal;
using store::TDataStream;

namespace {

using Streams = std::vector<IntfPtr<TDataStream>>;

// The form entry's side of SetDataStreamDefaults: it keeps what it is handed.
auto Keep(Streams& kept)
{
    // The copied pointer holds a reference that keeps the new stream registered after the call.
    // The vector is captured by reference and must outlive the callback.
    return [&kept](const IntfPtr<TDataStream>& s) { kept.push_back(s); };
}

TEST(DataStream, KeepsSymbolAndValueAndAnswersThemAsHandedOverTexts)
{
    IntfPtr<TDataStream> s(core::New<TDataStream>(u"SKALA"_qs));
    s->SetDataStream(u"1;2;3");
    interfaces::TWideStr symbol = s->GetDataStreamSymbol();
    interfaces::TWideStr value = s->GetDataStream();
    EXPECT_EQ(platform::FromWide(symbol), u"SKALA"_qs);
    EXPECT_EQ(platform::FromWide(value), u"1;2;3"_qs);
    // Both getters pass ownership of the text to the caller, who has to free it after copying.
    FzWideStrFree(symbol);
    FzWideStrFree(value);
    EXPECT_EQ(s->Status(), interfaces::tds_ok);
    EXPECT_EQ(FindDataStreamGlobal(u"SKALA"_qs), nullptr) << "a document's own stream is not global";
    EXPECT_FALSE(store::DataStreamRegistryExists());
}

TEST(DataStreamGlobal, IsFoundWhileHeldAndTheRegistryGoesWithTheLast)
{
    EXPECT_EQ(FindDataStreamGlobal(u"A"_qs), nullptr) << "no registry yet";
    {
        IntfPtr<TDataStream> a(core::New<store::TDataStreamGlobal>(u"Skala"_qs));
        IntfPtr<TDataStream> b(core::New<store::TDataStreamGlobal>(u"Inny"_qs));
        EXPECT_EQ(FindDataStreamGlobal(u"SKALA"_qs), a) << "letter case is ignored";
        b.Reset();
        EXPECT_EQ(FindDataStreamGlobal(u"inny"_qs), nullptr);
        EXPECT_TRUE(store::DataStreamRegistryExists());

        // Renaming moves the registry entry, so the old symbol stops matching at once.
        a->SetDataStreamSymbol(u"Nowa");
        EXPECT_EQ(FindDataStreamGlobal(u"Skala"_qs), nullptr) << "the entry follows the symbol";
        EXPECT_EQ(FindDataStreamGlobal(u"NOWA"_qs), a);
    }
    EXPECT_FALSE(store::DataStreamRegistryExists());
}

TEST(DataStreamDefaults, TheFirstModuleCreatesAndListsTheSecondOnlyOverwrites)
{
    Streams first, second;
    store::SetDataStreamDefaults(u"SKALA=a\r\nPROG=10"_qs, Keep(first));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->DataStreamSymbol(), u"SKALA"_qs);
    EXPECT_EQ(first[1]->DataStream(), u"10"_qs);

    store::SetDataStreamDefaults(u"skala=b=c\r\nNOWY=x"_qs, Keep(second));
    // The first vector still holds SKALA, so that line only changes its value, to "b=c", and NOWY
    // alone reaches the callback.
    ASSERT_EQ(second.size(), 1u) << "only the stream no one registered is listed";
    EXPECT_EQ(second[0]->DataStreamSymbol(), u"NOWY"_qs);
    EXPECT_EQ(first[0]->DataStream(), u"b=c"_qs) << "the value after the first equals sign";

    store::SetDataStreamDefaults(u"bez znaku"_qs, Keep(second));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1]->DataStreamSymbol(), QString()) << "a line without \"=\" names the empty symbol";

    // Drops the holders of SKALA and PROG, while the second vector keeps NOWY registered.
    first.clear();
    EXPECT_EQ(FindDataStreamGlobal(u"SKALA"_qs), nullptr) << "released with the entry that made it";
    EXPECT_NE(FindDataStreamGlobal(u"NOWY"_qs), nullptr);
}

} // namespace
