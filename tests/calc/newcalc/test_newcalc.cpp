// The outside new-calculation library's contract is declared only; its values are
// binary, so their order is pinned here (the record and table sizes are checked where
// they are declared).
#include "abi/newcalc.h"

#include <gtest/gtest.h>

namespace {

using namespace interfaces::newcalc;

TEST(NewCalcContract, EnumerationValuesKeepTheirOrder)
{
    EXPECT_EQ(int(ft_Date), 7);
    EXPECT_EQ(int(ft_currency), 5);
    EXPECT_EQ(int(fp_FillRequired), 2);
    EXPECT_EQ(int(rtDown), 3);
    EXPECT_EQ(int(err_High), 5);
    EXPECT_EQ(int(et_NotSynchro), 6);
    EXPECT_EQ(int(vt_Full), 1);
    EXPECT_EQ(offsetof(TDLLMethods, Zapasy), 17 * sizeof(void*));
}

} // namespace
