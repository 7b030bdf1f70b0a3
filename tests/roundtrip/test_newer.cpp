// The sample form module's definition in the VKD4 and VKD5 dialects read back by the
// newer definition model: every page, element and field written is found again, and
// nothing read is reported as an error.

#include "core/xml/simplexml.h"
#include "core/xml/xmlstructure.h"
#include "model/newer/fielddefs.h"
#include "model/newer/formdefinition.h"
#include "model/newer/graphics.h"
#include "model/newer/xmlloader.h"
#include "platform/runtime/stringlist.h"
#include "roundtrip.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace interfaces;
using namespace testsupport;

namespace {

// --- The newer definition model -------------------------------------------------------------

class NewerRoundTrip : public RoundTrip, public ::testing::WithParamInterface<TMode>
{ };

TEST_P(NewerRoundTrip, EveryPageElementAndFieldIsReadBack)
{
    const QString text = Definition(GetParam());
    const TWritten written = Written(text);
    ExpectSampleShape(written);

    auto parser = core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    // The newer model does not read the correction sets, the bit-set fields (their bits
    // are fields of their own), nor the header of VKD4: it reports them as names it does
    // not know. Nothing else may be reported.
    QStringList notRead = {u"FDEF/FIELDSCORRECT"_qs};
    if (!written.bitSets.isEmpty())
        notRead << u"FDEF/FIELDSDEF/BIF"_qs;
    if (GetParam() == f3m_VKD4)
        notRead << u"FDEF/VI"_qs << u"FDEF/T"_qs << u"FDEF/ST"_qs << u"FDEF/FF"_qs << u"FDEF/FIELDSDEF/DFP"_qs;
    QStringList errors;
    for (int32_t i = 0; i < loader.ErrorCount(); ++i)
        errors << loader.GetErrors(i);
    for (const QString& path : notRead) {
        const QString name = path.section(u'/', -1);
        const QString parent = path.section(u'/', -2, -2);
        const QString unknown = u"Nieznana nazwa \"/root/"_qs + path + u"\"."_qs;
        const QString undefined = u"Niezdefiniowana gałąź \""_qs + name + u"\" w elemencie \""_qs + parent + u"\"."_qs;
        EXPECT_TRUE(errors.contains(unknown)) << unknown.toStdString();
        errors.removeAll(unknown);
        errors.removeAll(undefined);
    }
    EXPECT_EQ(errors, QStringList());

    auto* def = model::ObjectAs<model::TVKD5DefinicjaFormularza>(loader.DefinicjaFormularza());
    ASSERT_TRUE(def);
    EXPECT_EQ(def->GetSymbol(), u"PDR-1"_qs);
    if (GetParam() != f3m_VKD4) {
        EXPECT_EQ(def->GetCaption(), u"PDR-1 Zeznanie roczne o dochodzie osoby fizycznej (wzór przykładowy)"_qs);
    }
    model::TVKD5DefinicjaRysunkuFormularza* drawing = def->Drawing();
    ASSERT_TRUE(drawing);
    ASSERT_EQ(drawing->ElementyCount(), int32_t(written.pages.size()));
    for (size_t i = 0; i < written.pages.size(); ++i) {
        SCOPED_TRACE(i);
        auto* page = model::ObjectAs<model::TVKD5DefinicjaRysunkuStrony>(drawing->GetElementy(int32_t(i)));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->GetPageNumber(), int32_t(i + 1));
        EXPECT_TRUE(def->FindByID(written.pages[i]));
    }
    for (const int id : written.elements)
        EXPECT_TRUE(def->FindByID(id)) << "element " << id;

    model::TVKD5DefinicjaPolDanych* fields = def->FieldDefinitions();
    ASSERT_TRUE(fields);
    QStringList expected = written.fields;
    for (const QString& symbol : written.bitSets)
        expected.removeOne(symbol);
    EXPECT_EQ(fields->ElementyCount(), expected.size());
    for (const QString& symbol : expected)
        EXPECT_TRUE(fields->FieldBySymbol(symbol)) << symbol.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialects, NewerRoundTrip, ::testing::Values(f3m_VKD4, f3m_VKD5, f3m_VKD5Res),
                         [](const ::testing::TestParamInfo<TMode>& param) {
                             switch (param.param) {
                             case f3m_VKD4:
                                 return std::string("VKD4");
                             case f3m_VKD5:
                                 return std::string("VKD5");
                             default:
                                 return std::string("VKD5Res");
                             }
                         });

} // namespace
