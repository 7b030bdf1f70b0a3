/*
 * Checks the list of application errors, which files each error under a prefix joined to the short
 * name the caller gives. AddAppError either appends or replaces the entry with the same identifier
 * in its place, and RemoveAppError finds it again by the same short name. The comparison is exact,
 * so case matters in both, and IDs shows the resulting order.
 */
#include "store/settings/apperrors.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using interfaces::er_High;
using interfaces::er_info;
using interfaces::er_Mid;
using store::TAppErrorList;

QStringList IDs(const TAppErrorList& list)
{
    QStringList ids;
    for (int32_t i = 0; i < list.ErrorCount(); ++i)
        ids << list.Errors(i)->ID();
    return ids;
}

TEST(AppErrors, AddStoresUnderTheGlobalIdentifierWithTheGivenFields)
{
    TAppErrorList list;
    // The call answers the full identifier, prefix included, which is also what ID gives for the
    // stored error.
    EXPECT_EQ(list.AddAppError(QStringLiteral("Update"), er_Mid, QStringLiteral("Brak połączenia"),
                               QStringLiteral("szczegóły\r\ndruga linia"), QStringLiteral("https://example.org/")),
              QStringLiteral("errGlobal!Update"));
    ASSERT_EQ(list.ErrorCount(), 1);
    const auto error = list.Errors(0);
    EXPECT_EQ(error->ID(), QStringLiteral("errGlobal!Update"));
    EXPECT_EQ(error->Text(), QStringLiteral("Brak połączenia"));
    EXPECT_EQ(error->Extended(), QStringLiteral("szczegóły\r\ndruga linia")); // given whole, not split
    EXPECT_EQ(error->Range(), er_Mid);
    EXPECT_EQ(error->URL(), QStringLiteral("https://example.org/"));
    // AddAppError takes no time and no single flag, so both stay at 0 and false.
    EXPECT_EQ(error->TimeInSec(), 0);
    EXPECT_FALSE(error->Single());
    // With one error stored, 1 is the first index out of range. The list raises there and does not
    // answer null, so callers must check ErrorCount first.
    EXPECT_EQ(testsupport::MessageOf<platform::EListError>([&] { list.Errors(1); }),
              QStringLiteral("List index out of bounds (1)"));
}

TEST(AppErrors, AddingAnIdentifierAgainReplacesTheErrorInItsPlace)
{
    TAppErrorList list;
    list.AddAppError(QStringLiteral("A"), er_info, QStringLiteral("a1"), QString(), QString());
    list.AddAppError(QStringLiteral("B"), er_info, QStringLiteral("b"), QString(), QString());
    // The second A takes over slot 0 with its new text and range, while the small a further down
    // counts as another identifier and goes to the end, which leaves three entries.
    list.AddAppError(QStringLiteral("A"), er_High, QStringLiteral("a2"), QStringLiteral("x"), QString());
    list.AddAppError(QStringLiteral("a"), er_info, QStringLiteral("small a"), QString(), QString());
    EXPECT_EQ(
        IDs(list),
        QStringList({QStringLiteral("errGlobal!A"), QStringLiteral("errGlobal!B"), QStringLiteral("errGlobal!a")}));
    EXPECT_EQ(list.Errors(0)->Text(), QStringLiteral("a2"));
    EXPECT_EQ(list.Errors(0)->Range(), er_High);
}

TEST(AppErrors, RemoveComparesTheIdentifierExactly)
{
    TAppErrorList list;
    list.AddAppError(QStringLiteral("Net"), er_info, QStringLiteral("n"), QString(), QString());
    list.AddAppError(QStringLiteral("Other"), er_info, QStringLiteral("o"), QString(), QString());
    list.RemoveAppError(QStringLiteral("NET"));
    // The short name is expected here, as in AddAppError, so the full identifier matches nothing
    // and both errors stay.
    list.RemoveAppError(QStringLiteral("errGlobal!Net"));
    EXPECT_EQ(list.ErrorCount(), 2);
    list.RemoveAppError(QStringLiteral("Net"));
    EXPECT_EQ(IDs(list), QStringList({QStringLiteral("errGlobal!Other")}));
    // Removing an absent error is allowed and leaves the list as it was.
    list.RemoveAppError(QStringLiteral("Net")); // nothing left to remove
    EXPECT_EQ(list.ErrorCount(), 1);
}

} // namespace
