/*
 * Checks two small objects handed out through interfaces: an error with a first line, further
 * details and attributes, and a captioned list of texts to choose from. The tests fill them
 * through the concrete class and mostly read them through the interface, so both must show the
 * same state. The main rules pinned are where a text is split and what happens when the separator
 * is missing.
 */
#include "interfaces/errorobject.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using interfaces::IFormularzeZUV_Error;
using interfaces::IListOfTextsToChoose;
using interfaces::TFormularzeZUV_Error;
using interfaces::TListOfTextsToChoose;

namespace {

// The split is at the first LF, and a CR just before it goes too. One line break at the very end
// of the rest is dropped, so "A\r\nB\r\n" gives "A" and "B", while breaks inside the rest stay as
// they were.
TEST(FormularzeZUV_Error, SetTextSplitsOffTheFirstLine)
{
    const struct
    {
        const char* name;
        QString text;
        QString first;
        QString rest;
    } rows[] = {
        {"empty", u""_qs, u""_qs, u""_qs},
        {"one line", u"Pole wymagane"_qs, u"Pole wymagane"_qs, u""_qs},
        {"one line keeps a lone CR", u"A\rB"_qs, u"A\rB"_qs, u""_qs},
        {"CR LF lines", u"A\r\nB\r\n"_qs, u"A"_qs, u"B"_qs},
        {"starts with LF", u"\nreszta\r\n"_qs, u""_qs, u"reszta"_qs},
        {"inner breaks stay", u"A\nB\r\nC"_qs, u"A"_qs, u"B\r\nC"_qs},
        {"blanks are not trimmed", u" A \n B "_qs, u" A "_qs, u" B "_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.name);
        auto error = core::NewIntf<TFormularzeZUV_Error>();
        // SetText must replace the old details even when the new text has just one line and leaves
        // nothing for them.
        error->SetExtended(u"stale"_qs);
        error->SetText(row.text);
        EXPECT_EQ(error->Text(), row.first);
        EXPECT_EQ(error->Extended(), row.rest);
    }
}

TEST(FormularzeZUV_Error, StartsEmptyAndKeepsWhatTheCreatorSets)
{
    auto error = core::NewIntf<TFormularzeZUV_Error>();
    // A second reference to the same object, so whatever is set through the class below is seen
    // here.
    platform::IntfPtr<IFormularzeZUV_Error> seen(error.Get());
    EXPECT_EQ(seen->Range(), interfaces::er_none);
    EXPECT_EQ(seen->TimeInSec(), 0);
    EXPECT_FALSE(seen->Single());
    EXPECT_TRUE(seen->Text().isEmpty() && seen->ID().isEmpty() && seen->URL().isEmpty());

    // The application's errors set the first line as given, line breaks and all.
    error->SetFirstLine(u"A\nB"_qs);
    error->SetExtended(u"szczegóły"_qs);
    error->SetRange(interfaces::er_High);
    error->SetTimeInSec(30);
    error->SetSingle(true);
    error->SetID(u"errGlobal!x"_qs);
    error->SetURL(u"https://example.org/"_qs);
    EXPECT_EQ(seen->Text(), u"A\nB"_qs);
    EXPECT_EQ(seen->Extended(), u"szczegóły"_qs);
    EXPECT_EQ(seen->Range(), interfaces::er_High);
    EXPECT_EQ(seen->TimeInSec(), 30);
    EXPECT_TRUE(seen->Single());
    EXPECT_EQ(seen->ID(), u"errGlobal!x"_qs);
    EXPECT_EQ(seen->URL(), u"https://example.org/"_qs);
}

TEST(ListOfTextsToChoose, SplitsEachChoiceAtItsFirstEqualsSign)
{
    auto list = core::NewIntf<TListOfTextsToChoose>();
    platform::IntfPtr<IListOfTextsToChoose> seen(list.Get());
    EXPECT_EQ(seen->Count(), 0);
    EXPECT_TRUE(seen->GetCaption().isEmpty());

    list->SetCaption(u"Urząd skarbowy"_qs);
    list->List().Add(u"Pierwszy=1401"_qs);
    list->List().Add(u"a=b=c"_qs);
    list->List().Add(u"bez znaku"_qs);
    list->List().Add(u"=pusty"_qs);
    EXPECT_EQ(seen->Count(), 4);
    EXPECT_EQ(seen->GetCaption(), u"Urząd skarbowy"_qs);
    // Only the first "=" separates, so "a=b=c" gives "a" and "b=c". An item without the sign gives
    // two empty texts; its text is not taken as the caption.
    const struct
    {
        int index;
        QString caption;
        QString value;
    } rows[] = {
        {0, u"Pierwszy"_qs, u"1401"_qs},
        {1, u"a"_qs, u"b=c"_qs},
        {2, u""_qs, u""_qs},
        {3, u""_qs, u"pusty"_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.index);
        EXPECT_EQ(seen->GetItemsCaption(row.index), row.caption);
        EXPECT_EQ(seen->GetItemsValue(row.index), row.value);
    }
}

TEST(ListOfTextsToChoose, AnIndexOutsideTheListRaisesTheListsError)
{
    auto list = core::NewIntf<TListOfTextsToChoose>();
    list->List().Add(u"a=1"_qs);
    // With one item, index 1 is the first one outside. It raises an error, unlike an item without
    // "=", which reads as empty.
    EXPECT_EQ(testsupport::MessageOf<platform::EListError>([&] { list->GetItemsCaption(1); }),
              u"List index out of bounds (1)"_qs);
    EXPECT_EQ(testsupport::MessageOf<platform::EListError>([&] { list->GetItemsValue(1); }),
              u"List index out of bounds (1)"_qs);
}

} // namespace
