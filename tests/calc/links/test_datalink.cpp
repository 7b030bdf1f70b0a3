/*
 * Exercises the links between form fields and outside data. A field's default link carries symbols
 * and names a section; AddDataField uses it to find the section by identifier or to make one. The
 * section then finds its fields by link symbol and, through CopyValues, carries their texts from a
 * source document to a destination. The fields are fakes that log their setters, so the order of
 * writes can be checked as well as the result. Numbering sections that repeat one data source is a
 * separate step, UpdateSectionMaxNums, run once the sections are in the list.
 */
#include "calc/links/datalink.h"

#include "platform/runtime/exception.h"
#include "tests/support/null_enginedoc.h"
#include "tests/support/null_enginefield.h"

#include <gtest/gtest.h>

namespace {

using calc::TDataLink;
using calc::TDataLinkSectionList;
using calc::TFormularzeZUV_DataLinkSection;
using platform::IntfPtr;

// A field with a symbol, a default link and the two texts a section copies.
class TLinkedField : public testsupport::TNullDataField
{
public:
    QString symbol, value, output;
    IntfPtr<TDataLink> link;
    QStringList calls; // the setters run, in order

    QString Symbol() override { return symbol; }
    IntfPtr<interfaces::IFormularzeZUV_DataLink> DefaultDataLink() override { return link; }
    QString GetValueAsText() override { return value; }
    void SetValueAsText(const QString& Value) override
    {
        value = Value;
        calls << QStringLiteral("value");
    }
    QString GetOutputText() override { return output; }
    void SetOutputText(const QString& Value) override
    {
        output = Value;
        calls << QStringLiteral("output");
    }
};

// Builds a field with a link of its own. With no linkSymbols the link exists but is empty, which a
// section refuses; the variant and type are passed on to a section made from this field.
IntfPtr<TLinkedField> Field(const QString& symbol, const QStringList& linkSymbols = {},
                            const QString& sectionId = QString(), const QString& sectionName = QString(),
                            int32_t variant = 0, int32_t type = 0)
{
    IntfPtr<TLinkedField> f(core::New<TLinkedField>());
    f->symbol = symbol;
    f->link = core::New<TDataLink>();
    for (const QString& s : linkSymbols)
        f->link->AddLinkSymbol(s);
    f->link->SetSectionID(sectionId);
    f->link->SetSectionName(sectionName);
    f->link->SetDefaultDataSource(variant, type);
    return f;
}

IntfPtr<TFormularzeZUV_DataLinkSection> Section(const QString& name = QStringLiteral("S"),
                                                const QString& id = QStringLiteral("ID"))
{
    return IntfPtr<TFormularzeZUV_DataLinkSection>(core::New<TFormularzeZUV_DataLinkSection>(name, id, 0, 0));
}

TEST(DataLink, KeepsSymbolsAsEightBitText)
{
    IntfPtr<TDataLink> link(core::New<TDataLink>());
    link->AddLinkSymbol(QStringLiteral("NAZWISKO"));
    link->AddLinkSymbols({QStringLiteral("Źródło"), QStringLiteral("x\u4E2Dy")});
    ASSERT_EQ(link->LinkSymbolCount(), 3);
    EXPECT_EQ(link->GetLinkSymbols(0), QByteArray("NAZWISKO"));
    EXPECT_EQ(platform::DecodeCp1250(link->GetLinkSymbols(1)), QStringLiteral("Źródło"));
    // A character the code page lacks does not survive.
    EXPECT_EQ(link->GetLinkSymbols(2), QByteArray("x?y"));
    EXPECT_TRUE(link->GetLinkSymbols(3).isEmpty());
    EXPECT_TRUE(link->GetLinkSymbols(-1).isEmpty());

    link->SetLinkSymbols(0, QByteArray("IMIE"));
    EXPECT_EQ(link->GetLinkSymbols(0), QByteArray("IMIE"));
    try {
        // Index 3 is the count, one past the last symbol. Reading there gave an empty text above,
        // whereas writing throws.
        link->SetLinkSymbols(3, QByteArray("X"));
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Zapisanie LinkSymbol poza zakresem"));
    }
    link->ClearLinkSymbol();
    EXPECT_EQ(link->LinkSymbolCount(), 0);
}

TEST(DataLinkSection, FieldsAndLinkSymbolsAreFoundIgnoringCase)
{
    const auto section = Section();
    const auto first = Field(QStringLiteral("P_1"), {QStringLiteral("NIP"), QStringLiteral("Regon")});
    const auto second = Field(QStringLiteral("P_2"), {QStringLiteral("nip"), QStringLiteral("PESEL")});
    EXPECT_EQ(section->AddFieldToSection(first.Get()), 0);
    EXPECT_EQ(section->AddFieldToSection(second.Get()), 1);

    EXPECT_EQ(section->DataFieldCount(), 2);
    EXPECT_EQ(section->GetDataFieldSymbol(1), QStringLiteral("P_2"));
    EXPECT_THROW(section->GetDataFieldSymbol(2), platform::EListError);
    EXPECT_TRUE(section->DataFieldExists(QStringLiteral("p_1")));
    EXPECT_TRUE(section->DataFieldExists(second.Get()));
    EXPECT_FALSE(section->DataFieldExists(static_cast<interfaces::IFormularzeZUV_DataField*>(nullptr)));

    // A symbol two fields carry leads to the first one added.
    const struct
    {
        const char16_t* link;
        bool found;
        const char16_t* field;
    } cases[] = {{u"NIP", true, u"P_1"},
                 {u"Nip", true, u"P_1"},
                 {u"regon", true, u"P_1"},
                 {u"PESEL", true, u"P_2"},
                 {u"KRS", false, u""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.link).toStdString());
        // Filled beforehand to show that a miss clears it: KRS returns false and leaves an empty
        // text, not "left over".
        QString symbol = QStringLiteral("left over");
        EXPECT_EQ(section->FindDataFieldsymbolByDataLink(QString::fromUtf16(c.link), symbol), c.found);
        EXPECT_EQ(symbol, QString::fromUtf16(c.field));
    }
}

TEST(DataLinkSection, RefusesFieldsWithoutLinkSymbols)
{
    const auto section = Section();
    const auto unlinked = Field(QStringLiteral("P_1"));
    unlinked->link = nullptr;
    // Three ways to have no symbols: no field, a field without a link, and a field whose link is
    // empty. Each gives -1 and adds nothing.
    EXPECT_EQ(section->AddFieldToSection(nullptr), -1);
    EXPECT_EQ(section->AddFieldToSection(unlinked.Get()), -1);
    EXPECT_EQ(section->AddFieldToSection(Field(QStringLiteral("P_2")).Get()), -1);
    EXPECT_EQ(section->DataFieldCount(), 0);
}

TEST(DataLinkSection, ReportsOneForUnnumberedSources)
{
    const auto section = Section();
    // Nothing has numbered this section, and its name "S" has no "#" part. Both answers are then
    // 1, not 0.
    EXPECT_EQ(section->DefaultDataSourceMaxCount(), 1);
    EXPECT_EQ(section->DefaultDataSourceNum(), 1);
}

TEST(DataLinkSection, CopiesValueThenOutputTextOfItsFieldsOnly)
{
    const auto section = Section();
    const auto a = Field(QStringLiteral("A"), {QStringLiteral("LA")});
    const auto b = Field(QStringLiteral("B"), {QStringLiteral("LB")});
    const auto c = Field(QStringLiteral("C"), {QStringLiteral("LC")});
    section->AddFieldToSection(a.Get());
    section->AddFieldToSection(b.Get());
    section->AddFieldToSection(c.Get());

    IntfPtr<testsupport::TNullDoc> source(core::New<testsupport::TNullDoc>());
    IntfPtr<testsupport::TNullDoc> dest(core::New<testsupport::TNullDoc>());
    a->value = QStringLiteral("1·00");
    a->output = QStringLiteral("1,00");
    // A alone meets the conditions for a copy: it is in the section and in both documents. B has
    // no match in the destination, C has none in the source, and X is in both documents but not in
    // the section.
    source->fields = {a, b}; // C missing in the source
    const auto destA = Field(QStringLiteral("A"));
    const auto destC = Field(QStringLiteral("C"));
    const auto outside = Field(QStringLiteral("X"));
    b->value = QStringLiteral("not copied: no B in the destination");
    dest->fields = {destA, destC, outside};
    source->fields.push_back(Field(QStringLiteral("X"))); // not of the section

    // A missing document on either side gives false before a setter runs; the empty log of destA
    // shows it.
    EXPECT_FALSE(section->CopyValues(source.Get(), nullptr));
    EXPECT_FALSE(section->CopyValues(nullptr, dest.Get()));
    EXPECT_TRUE(destA->calls.isEmpty());

    EXPECT_TRUE(section->CopyValues(source.Get(), dest.Get()));
    EXPECT_EQ(destA->value, QStringLiteral("1·00"));
    EXPECT_EQ(destA->output, QStringLiteral("1,00"));
    // The final texts would be the same in either order, so the log is what pins the value before
    // the output text.
    EXPECT_EQ(destA->calls, (QStringList{QStringLiteral("value"), QStringLiteral("output")}));
    EXPECT_TRUE(destC->calls.isEmpty());
    EXPECT_TRUE(outside->calls.isEmpty());

    EXPECT_EQ(section->GetDataField(source.Get(), 0).Get(), a.Get());
    // The section has three fields, so index 3 is past the end and gives nullptr, whereas
    // GetDataFieldSymbol throws EListError for such an index.
    EXPECT_EQ(section->GetDataField(source.Get(), 3), nullptr);
    EXPECT_EQ(section->DataFieldBySymbol(source.Get(), QStringLiteral("X")), nullptr);
    EXPECT_EQ(section->DataFieldBySymbol(nullptr, QStringLiteral("A")), nullptr);
    EXPECT_EQ(section->DataFieldBySymbol(source.Get(), QString()), nullptr);
}

TEST(DataLinkSectionList, GathersFieldsIntoTheSectionsTheirLinksName)
{
    IntfPtr<TDataLinkSectionList> list(core::New<TDataLinkSectionList>());
    // No section exists yet, so the link's name makes one, and its identifier, variant 3 and type
    // 4 go with it. The temporary field lives to the end of the statement, so the raw pointer is
    // valid during the call.
    EXPECT_TRUE(list->AddDataField(
        Field(QStringLiteral("P_1"), {QStringLiteral("L1")}, QStringLiteral("ID1"), QStringLiteral("Dane"), 3, 4)
            .Get()));
    // Found by identifier: the name is not needed any more.
    EXPECT_TRUE(list->AddDataField(Field(QStringLiteral("P_2"), {QStringLiteral("L2")}, QStringLiteral("id1")).Get()));
    // No section of that identifier and no name to make one with.
    EXPECT_FALSE(list->AddDataField(Field(QStringLiteral("P_3"), {QStringLiteral("L3")}, QStringLiteral("ID2")).Get()));
    // Without an identifier or a name there is no section to find or make. P_5 names the existing
    // ID1 but has no link symbols, so it is refused as well.
    EXPECT_FALSE(list->AddDataField(Field(QStringLiteral("P_4"), {QStringLiteral("L4")}).Get()));
    EXPECT_FALSE(list->AddDataField(Field(QStringLiteral("P_5"), {}, QStringLiteral("ID1")).Get()));
    EXPECT_FALSE(list->AddDataField(nullptr));

    ASSERT_EQ(list->Count(), 1);
    const auto section = list->GetFormularzeZUV_DataLinkSection(0);
    EXPECT_EQ(section->GetSectionName(), QStringLiteral("Dane"));
    EXPECT_EQ(section->DefaultDataSourceVariant(), 3);
    EXPECT_EQ(section->DefaultDataSourceType(), 4);
    EXPECT_EQ(section->DataFieldCount(), 2);
    EXPECT_EQ(list->GetFormularzeZUV_DataLinkSection(1), nullptr);
    // Names are compared exactly, unlike identifiers: "id1" found the section ID1 above, but
    // "dane" does not find Dane.
    EXPECT_EQ(list->FindDataLinkSectionByName(QStringLiteral("dane")), nullptr);
    EXPECT_EQ(list->FindDataLinkSectionByName(QStringLiteral("Dane")), section);
}

TEST(DataLinkSectionList, ASecondSectionOfOneIdentifierIsNotFoundByIt)
{
    IntfPtr<TDataLinkSectionList> list(core::New<TDataLinkSectionList>());
    // NewSection does not look for an existing identifier, so both sections are made. The lookup
    // by identifier then stops at the first, and the second is still found by name.
    const auto first = list->NewSection(QStringLiteral("A"), QStringLiteral("ID"), 0, 0);
    const auto second = list->NewSection(QStringLiteral("B"), QStringLiteral("ID"), 0, 0);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->FindDataLinkSectionById(QStringLiteral("id")), first);
    EXPECT_EQ(list->FindDataLinkSectionByName(QStringLiteral("B")), second);
    EXPECT_EQ(list->FindDataLinkSectionById(QStringLiteral("other")), nullptr);
}

TEST(DataLinkSectionList, MakesIdentifierListsWithAndWithoutFormDates)
{
    IntfPtr<TDataLinkSectionList> list(core::New<TDataLinkSectionList>());
    list->NewSection(QStringLiteral("DATADEKLAR"), QStringLiteral("D1"), 0, 0);
    list->NewSection(QStringLiteral("S1"), QStringLiteral("I1"), 0, 0);
    list->NewSection(QStringLiteral("DATAWYPEL"), QStringLiteral("D2"), 0, 0);
    list->NewSection(QStringLiteral("EDEKLARACJE"), QStringLiteral("D3"), 0, 0);
    list->NewSection(QStringLiteral("datadeklar"), QStringLiteral("I2"), 0, 0); // the names compare exactly
    list->NewSection(QStringLiteral("S1"), QStringLiteral("I3"), 0, 0);

    EXPECT_EQ(list->MakeSectionsIDArray(false),
              (QStringList{u"D1"_qs, u"I1"_qs, u"D2"_qs, u"D3"_qs, u"I2"_qs, u"I3"_qs}));
    // True leaves out DATADEKLAR, DATAWYPEL and EDEKLARACJE, so six sections give three
    // identifiers. I2 stays, since its name is in lower case. The line break stands between
    // entries, not after the last.
    EXPECT_EQ(list->MakeSectionsIDListString(true), QStringLiteral("I1\r\nI2\r\nI3"));
    // A requested name with no section is skipped, and a name that two sections share gives the
    // first one: S1 yields I1, not I3.
    EXPECT_EQ(list->MakeSectionsIDArray(QStringList{u"S1"_qs, u"none"_qs, u"DATAWYPEL"_qs}),
              (QStringList{u"I1"_qs, u"D2"_qs}));
    // D3 was made after I1 but comes first, because the order is that of the requested names.
    EXPECT_EQ(list->MakeSectionsIDListString(QStringList{u"EDEKLARACJE"_qs, u"S1"_qs}), QStringLiteral("D3\r\nI1"));
    EXPECT_TRUE(list->MakeSectionsIDListString(QStringList{}).isEmpty());

    IntfPtr<TDataLinkSectionList> small(core::New<TDataLinkSectionList>());
    small->NewSection(QStringLiteral("DATADEKLAR"), QStringLiteral("D1"), 0, 0);
    small->NewSection(QStringLiteral("S1"), QStringLiteral("I1"), 0, 0);
    // The section left out is the first one here, and no separator may remain in its place.
    EXPECT_EQ(small->MakeSectionsIDListString(true), QStringLiteral("I1"));
}

TEST(DataLinkSectionList, NumbersSectionsThatRepeatOneDataSource)
{
    IntfPtr<TDataLinkSectionList> list(core::New<TDataLinkSectionList>());
    // The name before "#" and the type decide the group, and the text after "#" is the number.
    // A#1, A#3 and A#2 with type 2 share the maximum 3. A#2 with type 5 is alone in its group yet
    // has the maximum 2, so the maximum is the highest number, not a count. A missing or
    // unreadable number, or one below 1, counts as 1, as C, D#x and B#0 show.
    const struct
    {
        const char16_t* name;
        int32_t variant, type;
        int32_t max, num;
    } cases[] = {
        {u"A#1", 1, 2, 3, 1},  {u"A#3", 1, 2, 3, 3},    {u"A#2", 1, 2, 3, 2}, // one group, in any order
        {u"A#2", 1, 5, 2, 2}, // another type: its own group
        {u"B#0", 1, 2, 1, 1},  {u"C", 1, 2, 1, 1},      {u"D#x", 1, 2, 1, 1},
        {u"E#-4", 1, 2, 1, 1}, {u"F#12#3", 7, 7, 1, 1}, // the text after the first "#" is no number
    };
    // The type is added to the identifier because A#2 occurs twice: the two become A#2/2 and
    // A#2/5.
    for (const auto& c : cases)
        list->NewSection(QString::fromUtf16(c.name), QString::fromUtf16(c.name) + u'/' + QString::number(c.type),
                         c.variant, c.type);
    // The numbering needs complete groups: A#1 can report 3 only when A#3 is already in the list.
    list->UpdateSectionMaxNums();
    for (int i = 0; i < list->Count(); ++i) {
        SCOPED_TRACE(QString::fromUtf16(cases[i].name).toStdString());
        const auto section = list->GetFormularzeZUV_DataLinkSection(i);
        EXPECT_EQ(section->DefaultDataSourceMaxCount(), cases[i].max);
        EXPECT_EQ(section->DefaultDataSourceNum(), cases[i].num);
    }
}

// A section class of a descendant, put in the plain one's place.
class TMarkedSection : public TFormularzeZUV_DataLinkSection
{
public:
    using TFormularzeZUV_DataLinkSection::TFormularzeZUV_DataLinkSection;
};

TEST(DataLinkSectionList, MakesSectionsOfTheClassInUse)
{
    IntfPtr<TDataLinkSectionList> list(core::New<TDataLinkSectionList>());
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> marked;
    {
        // The list makes its sections through this service while it is installed. The end of the
        // block takes it away, and the next NewSection makes the plain class again.
        const platform::ScopedService<calc::DataLinkSectionClassService> descendant(
            [](const QString& n, const QString& i, int32_t v, int32_t t) {
                return IntfPtr<TFormularzeZUV_DataLinkSection>(core::New<TMarkedSection>(n, i, v, t));
            });
        marked = list->NewSection(QStringLiteral("A"), QStringLiteral("1"), 0, 0);
    }
    const auto plain = list->NewSection(QStringLiteral("B"), QStringLiteral("2"), 0, 0);
    EXPECT_NE(dynamic_cast<TMarkedSection*>(marked.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<TMarkedSection*>(plain.Get()), nullptr);
}

} // namespace
