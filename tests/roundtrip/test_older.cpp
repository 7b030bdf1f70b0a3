// The sample form module's definition in the VKD2 dialects read back by the older
// form set: every page, element, figure, field and correction set written is found
// again, and nothing read is reported as an error.

#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "platform/runtime/stringlist.h"
#include "roundtrip.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>
#include <set>

using namespace interfaces;
using namespace testsupport;

namespace {

// --- The older form set ------------------------------------------------------------------

class OlderRoundTrip : public RoundTrip, public ::testing::WithParamInterface<TMode>
{ };

TEST_P(OlderRoundTrip, EveryPageElementAndFieldIsReadBack)
{
    // The definition text is examined twice: Written() collects the ids, field symbols and
    // correction count expected, and LoadFromStrings() below parses the same text, so no expected
    // value is typed in here.
    const QString text = Definition(GetParam());
    const TWritten written = Written(text);
    ExpectSampleShape(written);

    model::TVKD2Formuls formuls;
    platform::TStringList lines;
    lines.SetText(text);
    EXPECT_TRUE(formuls.LoadFromStrings(lines));
    EXPECT_EQ(formuls.ErrorsList().ToStringArray(), QStringList());
    ASSERT_EQ(formuls.FormulDefinitionCount(), 1);
    model::TVKD2FormulDefinition* def = formuls.GetFormulDefinition(0);
    EXPECT_EQ(def->Symbol(), u"PDR-1"_qs);
    model::TVKD2FormulDesign* design = def->FormulDesign();
    // An assertion that ends the test, because the pointer is dereferenced from here on.
    ASSERT_TRUE(design);
    EXPECT_EQ(design->ErrorsList().ToStringArray(), QStringList());

    // The equal count backs up the lookups: with distinct ids, a hit for each one leaves no room
    // for an extra page.
    ASSERT_EQ(design->PageDefCount(), int(written.pages.size()));
    for (const int id : written.pages)
        EXPECT_TRUE(design->PageDefByID(id)) << "page " << id;
    // The element ids can include figures, which the design finds through a different method, so
    // this set decides which lookup an id gets.
    const std::set<int> figures(written.figures.begin(), written.figures.end());
    for (const int id : written.elements) {
        if (figures.contains(id))
            EXPECT_TRUE(design->GetFigureDefinitionByID(id)) << "figure " << id;
        else
            EXPECT_TRUE(design->GetElementByID(id)) << "element " << id;
    }
    EXPECT_EQ(design->FieldsCorrectCount(), written.corrections);

    model::TVKD2DataFieldsDefinitions* fields = design->DataFieldsDefinitions();
    ASSERT_TRUE(fields);
    QStringList read;
    for (int i = 0; i < fields->Count(); ++i)
        read << fields->FieldDefinition(i)->Symbol();
    // Comparing whole lists also checks the order of the fields and catches a missing or repeated
    // one.
    EXPECT_EQ(read, written.fields);
}

INSTANTIATE_TEST_SUITE_P(Dialects, OlderRoundTrip, ::testing::Values(f3m_VKD2, f3m_VKD2Res),
                         [](const ::testing::TestParamInfo<TMode>& param) {
                             // The name ends the test's full name and must be unique in the suite,
                             // with letters and digits only.
                             return std::string(param.param == f3m_VKD2 ? "VKD2" : "VKD2Res");
                         });

} // namespace
