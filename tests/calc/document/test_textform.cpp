/*
 * Checks that a TTecla3Fields document can be written out and read back through its text form, its
 * notes, outside data and an exchange form. The fixture builds a document field by field, and a
 * test drives one direction or both and compares values, error texts and leftover modes. Exchange
 * tests put a fake form between document and assertions: export appends records to it, import
 * walks them by index. Many checks concern state that a call changes for its own duration, such as
 * separators, the system-value mode and the loading flag, and that must be back afterwards, even
 * after an exception. The last test draws random content from a fixed seed and demands an
 * identical second save.
 */
#include "calc/document/tecla3document.h"

#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "calc/links/datalink.h"
#include "interfaces/dataformrw.h"
#include "tests/calc/fields/fieldfakes.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// A field class with a default data link of its own choosing.
template <class T>
class TLinked : public T
{
public:
    using T::T;
    // Null means the field keeps the link its base class would give. Add fills it before the field
    // joins the document, and only for fields that were given a section.
    IntfPtr<calc::TDataLink> link;
    IntfPtr<interfaces::IFormularzeZUV_DataLink> DefaultDataLink() override
    {
        return link ? IntfPtr<interfaces::IFormularzeZUV_DataLink>(link) : T::DefaultDataLink();
    }
};

// A field record of the exchange that knows its symbol.
class TNamedRecord : public testsupport::TFakeRecord
{
public:
    // An empty txSymbol makes GetTxSymbol answer with nrP, so import tests need to set only the
    // number. Export tests read txSymbol directly and therefore see exactly what the document
    // passed in.
    QString nrP, txSymbol;
    // Makes reading the value throw, which breaks off an import halfway and shows whether the
    // document restores its own formats.
    bool throwOnValue = false;
    QString GetnrP() override { return nrP; }
    QString GetTxSymbol() override { return txSymbol.isEmpty() ? nrP : txSymbol; }
    QString GetAsText() override
    {
        if (throwOnValue)
            throw std::runtime_error("record unreadable");
        return TFakeRecord::GetAsText();
    }
};

// One document of the exchange: its fields in order, and the few texts the engine
// writes; everything else answers nothing.
class TFakeForm : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDataFormRW>
{
public:
    // Holds references to the records, not the records themselves, so a reference returned by Add
    // stays usable when the vector grows.
    std::vector<IntfPtr<TNamedRecord>> fields;
    QString alias, symbol, packID;
    bool sysFormat = false;

    // Returns the stored record so that a test can go on adjusting it, for example by setting
    // throwOnValue in the same statement.
    TNamedRecord& Add(const QString& nr, const QString& text)
    {
        IntfPtr<TNamedRecord> r(core::New<TNamedRecord>());
        r->nrP = nr;
        r->SetAsText(text);
        fields.push_back(r);
        return *r;
    }

    // Of the setters in this fake, only those for alias, form symbol and pack ID keep their value.
    // A test that wants to check another exported property must first give it a member here, or
    // the write is lost silently.
    interfaces::TVelmaFormParam GetVelmaFormParam() override { return {}; }
    void SetVelmaFormParam(const interfaces::TVelmaFormParam&) override { }
    QString GetAlias() override { return alias; }
    QString GetFormSymbol() override { return symbol; }
    void SetAlias(const QString& Value) override { alias = Value; }
    void SetFormSymbol(const QString& Value) override { symbol = Value; }
    QString GetDigX() override { return {}; }
    QString GetDigXZ() override { return {}; }
    QString GetID() override { return {}; }
    QString GetPackID() override { return packID; }
    QString GetTxID() override { return {}; }
    void SetDigX(const QString&) override { }
    void SetDigXZ(const QString&) override { }
    void SetID(const QString&) override { }
    void SetPackID(const QString& Value) override { packID = Value; }
    void SetTxID(const QString&) override { }
    void SetUserCaption(const QString&) override { }
    QString GetUserCaption() override { return {}; }
    // An index outside the list gives null. As the lookups by symbol below find nothing, this
    // method together with DataFieldCount is the way by which an import reaches the records.
    IntfPtr<interfaces::IDataFieldRW> GetDataField(int32_t Index) override
    {
        return Index >= 0 && size_t(Index) < fields.size() ? fields[size_t(Index)] : nullptr;
    }
    // Null agrees with ChildFormCount, which is 0: the fake is a single document without children.
    IntfPtr<interfaces::IDataFormRW> GetChildFormsI(int32_t) override { return nullptr; }
    QString GetAsXML() override { return {}; }
    void SetAsXML(const QString&) override { }
    platform::TDateTime GetCreationDate() override { return 0; }
    platform::TDateTime GetModificationDate() override { return 0; }
    platform::TDateTime GetDocDate() override { return 0; }
    void SetDocDate(platform::TDateTime) override { }
    QString GetFormParam(const QString&) override { return {}; }
    void SetFormParam(const QString&, const QString&) override { }
    QString GetDataExName(int32_t) override { return {}; }
    QString GetDataEx(int32_t) override { return {}; }
    QString GetDataExByName(const QString&) override { return {}; }
    QString GetNotes() override { return {}; }
    void SetDataExByName(const QString&, const QString&) override { }
    void SetNotes(const QString&) override { }
    // Called by the export for each field it hands over. The record is appended to fields, and the
    // caller gets that same record, so a text it sets afterwards is what the test later finds in
    // the list.
    IntfPtr<interfaces::IDataFieldRW> AddField(const QString& NrPola, const QString& TxSymbol, const QString& Value,
                                               interfaces::TDataFormReadWrite_ValueType ValueType) override
    {
        TNamedRecord& r = Add(NrPola, Value);
        r.valueExists = false;
        r.txSymbol = TxSymbol;
        r.type = ValueType;
        return IntfPtr<interfaces::IDataFieldRW>(&r);
    }
    int32_t DataFieldCount() override { return int32_t(fields.size()); }
    QString GetDataFieldValueBySymbol(const QString&, interfaces::TDataFormReadWrite_ValueType&) override { return {}; }
    IntfPtr<interfaces::IDataFieldRW> FindDataField(const QString&) override { return nullptr; }
    int32_t ChildFormCount() override { return 0; }
    IntfPtr<interfaces::IDataFormRW> NewChildForm(const QString&, platform::TDateTime) override { return nullptr; }
    void DeleteChildForm(interfaces::IDataFormRW*) override { }
    int32_t DataExCount() override { return 0; }
    void DataExDeleteByName(const QString&) override { }
    bool SysFormat() override { return sysFormat; }
    void SetModified(bool) override { }
    bool GetModified() override { return false; }
    void SetDefaultDateFormat(const QString&) override { }
    void SetDefaultDateSeparator(QChar) override { }
    void SetDefaultDecimalSeparator(QChar) override { }
    // These three answers deliberately differ from the document's internal format, which uses
    // yyyy-MM-dd and a middle dot for decimals. An import that ignored them would misread texts
    // such as 31-03-2024 or 1234.56.
    QString GetDefaultDateFormat() override { return QStringLiteral("dd-MM-yyyy"); }
    QChar GetDefaultDateSeparator() override { return u'-'; }
    QChar GetDefaultDecimalSeparator() override { return u'.'; }
};

// A document and the fields the tests put into it, in list order.
class TextForm : public ::testing::Test
{
protected:
    // Creates a field of class T, prepares it and appends it to the current doc. The local
    // reference ends with the call, so the returned raw pointer relies on the document holding the
    // field and must not outlive it. Anything the document may ask of a field, including its link,
    // is set before AddField.
    template <class T>
    TLinked<T>* Add(uint16_t nr, const QString& section = {}, const QString& sectionName = {})
    {
        IntfPtr<TLinked<T>> field(core::New<TLinked<T>>(doc.Get()));
        field->SetnrPola(nr);
        field->SetRObject(&doc->Settings());
        // Two decimals apply to TKwotaField and whatever derives from it, which is why an amount
        // of 5 is later exported with two zeros after the separator.
        if constexpr (std::is_base_of_v<calc::TKwotaField, T>)
            field->SetDec(2);
        // Only TDataField itself gets a date format. Its dots differ from both the internal and
        // the exchange separator, so a mix-up of display and stored format would show in the date
        // tests.
        if constexpr (std::is_same_v<calc::TDataField, T>) {
            field->SetFormatDaty(QStringLiteral("dd.MM.yyyy"));
            field->SetSeparatorDaty(u'.');
        }
        // Without a section the field has no link of the test's making and so cannot pass a
        // section filter. A missing section name falls back to the ID, and the link symbol is made
        // unique by the number, as L3 for field 3.
        if (!section.isEmpty()) {
            field->link = core::New<calc::TDataLink>();
            field->link->SetSectionID(section);
            field->link->SetSectionName(sectionName.isEmpty() ? section : sectionName);
            field->link->AddLinkSymbol(QStringLiteral("L") + QString::number(nr));
        }
        doc->AddField(field.Get());
        return field.Get();
    }
    // A switch group with its switches, each switch in the list before the group.
    calc::TPrzelacznikiField* AddSwitches(uint16_t nr, int count)
    {
        // The switches share the group's number and are told apart by their index, which counts
        // from 0. Each one is registered twice: in the group as a bit, and in the document as a
        // field of its own. With count 2 the document therefore grows by three fields.
        IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
        group->SetnrPola(nr);
        group->SetRObject(&doc->Settings());
        for (int i = 0; i < count; ++i) {
            IntfPtr<calc::TPrzelacznikField> s(core::New<calc::TPrzelacznikField>(doc.Get()));
            s->SetnrPola(nr);
            s->SetIndex(i);
            s->SetRObject(&doc->Settings());
            group->AddBit(s.Get());
            doc->AddField(s.Get());
        }
        doc->AddField(group.Get());
        return group.Get();
    }
    // Copies the error texts in the order they were reported, so a test can compare the whole list
    // at once and notice surplus errors too.
    QStringList Errors()
    {
        QStringList texts;
        for (int32_t i = 0; i < doc->ErrorCount(); ++i)
            texts << doc->GetErrors(i)->Text();
        return texts;
    }
    // Splits on CR LF only. A trailing line break would give an extra empty entry, so the line
    // counts in the tests also prove that none is written.
    static QStringList Lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

    // Add, AddSwitches and Errors work on whatever document is here at the time. A test that needs
    // a second document replaces this pointer first and then adds the fields; field pointers from
    // the old document are good only while something else still holds it.
    IntfPtr<TTecla3Fields> doc{core::New<TTecla3Fields>()};
};

// Six numbers go in and four come out. Field 13 is marked as not to be saved, and 14 was created
// in code and has no value, while 11 is just as empty but belongs to the form and is written. With
// the header this makes five lines.
TEST_F(TextForm, WritesTheHeaderAndOneLinePerSavedField)
{
    EXPECT_EQ(doc->GetAsString({}, {}), QStringLiteral("#DataVersion=1")) << "a document without fields";

    auto* amount = Add<calc::TKwotaField>(10);
    Add<calc::TTekstField>(11);
    auto* text = Add<calc::TTekstField>(12);
    auto* hidden = Add<calc::TTekstField>(13);
    auto* coded = Add<calc::TTekstField>(14);
    auto* group = AddSwitches(15, 2);
    amount->SetAsKwota(12.5L);
    text->SetAsTekst(QStringLiteral("Jan, \"Kowalski\"\r\nul. Polna"));
    hidden->SetAsTekst(QStringLiteral("x"));
    hidden->SetNoSave(true);
    coded->SetCreatedInCode(true);
    group->Bit(1)->SetAsBool(true);

    const QStringList lines = Lines(doc->GetAsString({}, {}));
    // GetAsString of a field depends on this mode, so it has to be on before the fields are
    // compared with the saved lines.
    doc->SetSysValues(true); // the values as the text form holds them
    ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("#DataVersion=1"));
    EXPECT_EQ(lines[1], QStringLiteral("10=") + amount->GetAsString());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10=V=12")));
    EXPECT_EQ(lines[2], QStringLiteral("11=")) << "an empty field of the form is written";
    EXPECT_EQ(lines[3], QStringLiteral("12=") + text->GetAsString());
    EXPECT_FALSE(lines[3].contains(u'\n')) << "line breaks travel as the substitute";
    EXPECT_EQ(lines[4], QStringLiteral("15=") + group->GetAsString()) << "single switches ride on their group";
    // The mode is turned off by hand first; otherwise the check after the next call would only see
    // the value left by the comparison above.
    doc->SetSysValues(false);
    doc->GetAsString({}, {});
    EXPECT_FALSE(doc->GetSysValues()) << "the system-value mode ends with the call";
}

// Covers CR LF, LF and CR alone, text with and without a final break, and text without the header
// line. A final break must not count as an empty line, which would be reported as an error.
TEST_F(TextForm, ReadsEveryKindOfLineBreak)
{
    struct Case
    {
        const char16_t* text;
    };
    for (const Case& c : {Case{u"#DataVersion=1\r\n1=V=a\r\n2=V=b\r\n"}, Case{u"#DataVersion=1\n1=V=a\n2=V=b"},
                          Case{u"#DataVersion=1\r1=V=a\r2=V=b\r"}, Case{u"1=V=a\r\n2=V=b\n"}}) {
        // Each case gets a new document, since values left from the case before would hide a line
        // break that was not recognised.
        IntfPtr<TTecla3Fields> fresh(core::New<TTecla3Fields>());
        doc = fresh;
        auto* a = Add<calc::TTekstField>(1);
        auto* b = Add<calc::TTekstField>(2);
        doc->SetAsString({}, {}, QString::fromUtf16(c.text));
        EXPECT_EQ(a->GetAsTekst(), QStringLiteral("a")) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(b->GetAsTekst(), QStringLiteral("b"));
        EXPECT_EQ(doc->ErrorCount(), 0);
    }
}

// Separators named in header lines hold for one load. Afterwards the internal ones must be back,
// or the next load or save would use the format of a foreign text.
TEST_F(TextForm, HeaderSeparatorsServeTheLoadOnly)
{
    auto* amount = Add<calc::TKwotaField>(1);
    // The item is quoted because its comma is the decimal separator here, while an unquoted comma
    // divides the parts of a value.
    doc->SetAsString({}, {}, QStringLiteral("#DecChar=,\r\n1=\"V=12,50\""));
    EXPECT_EQ(amount->GetAsKwota(), 12.5L);
    EXPECT_EQ(doc->InternalDecimalSeparator(), QChar(interfaces::kInternalDecimalSeparator))
        << "the internal format is the engine's again";
    EXPECT_FALSE(doc->GetSysValues());
    EXPECT_FALSE(doc->IsDataLoad());

    // The same field is loaded again with a different number, so the 12.5 from before cannot pass
    // for a success.
    doc->SetAsString({}, {}, QStringLiteral("1=V=7\u00B725"));
    EXPECT_EQ(amount->GetAsKwota(), 7.25L) << "without the header the internal separator is expected";

    Add<calc::TDataField>(2);
    doc->SetAsString({}, {}, QStringLiteral("#DateChar=.\r\n#DateFormat=dd-MM-yyyy\r\n2=V=31.03.2024"));
    // The date field was added last, so its line is the last one. It is then loaded without any
    // header, which works only if the save used the internal format and not the one from the
    // header.
    const QString stored = Lines(doc->GetAsString({}, {})).last();
    doc->SetAsString({}, {}, stored);
    EXPECT_EQ(Lines(doc->GetAsString({}, {})).last(), stored);
    EXPECT_TRUE(stored.contains(QStringLiteral("2024~03~31"))) << stored.toStdString();
}

// With SymFormat=USER names are matched against the printed number alone. Two fields print 12a and
// both take the value, whereas the name 1 is reported although a field with number 1 exists.
TEST_F(TextForm, UserSymbolsSetEveryFieldOfThatPrintedNumber)
{
    auto* a = Add<calc::TTekstField>(1);
    auto* b = Add<calc::TTekstField>(2);
    auto* c = Add<calc::TTekstField>(3);
    a->SetNrPolaUzytkownika(QStringLiteral("12a"));
    b->SetNrPolaUzytkownika(QStringLiteral("12a"));
    c->SetNrPolaUzytkownika(QStringLiteral("13"));
    doc->SetAsString({}, {}, QStringLiteral("#SymFormat=USER\r\n12a=V=dwa\r\n1=V=nie"));
    EXPECT_EQ(a->GetAsTekst(), QStringLiteral("dwa"));
    EXPECT_EQ(b->GetAsTekst(), QStringLiteral("dwa"));
    EXPECT_EQ(c->GetAsTekst(), QString());
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Wystąpił błąd w czytaniu danych o symbolu \"1\".")})
        << "a field number is no printed number";
}

TEST_F(TextForm, UnknownNamesAreReportedAndReadingGoesOn)
{
    auto* a = Add<calc::TTekstField>(1);
    auto* b = Add<calc::TTekstField>(2);
    // The blank line in the middle is read as an item with an empty name and gives the second
    // error. Field 2 stands after both bad lines and shows that neither of them stops the load.
    doc->SetAsString({}, {}, QStringLiteral("1=V=a\r\nXYZ=V=?\r\n\r\n2=V=b"));
    EXPECT_EQ(a->GetAsTekst(), QStringLiteral("a"));
    EXPECT_EQ(b->GetAsTekst(), QStringLiteral("b"));
    EXPECT_EQ(Errors(),
              (QStringList{QStringLiteral("Wystąpił błąd w czytaniu danych o symbolu \"XYZ\"."),
                           QStringLiteral("Wystąpił błąd w czytaniu danych o symbolu \"\".")}));
    EXPECT_EQ(doc->ErrorRange(), interfaces::er_High);

    doc->SetAsString({}, {}, QStringLiteral("1=V=c"));
    EXPECT_EQ(doc->ErrorCount(), 0) << "each load starts without the module's errors";
}

// Field numbers run from 1 to 65535, and a leading # marks hexadecimal: #46 is 4 * 16 + 6 = 70.
// Larger numbers must be refused before they are cut to 16 bits, where 65536 would become 0,
// 131073 would become 1 and -1 would become 65535.
TEST_F(TextForm, OnlyNumbersAFieldCanCarryMakeFieldsInCode)
{
    Add<calc::TTekstField>(1);
    struct Case
    {
        const char16_t* name;
        // The number under which the field must be found, whichever notation the name used.
        uint16_t made; // 0: no field
    };
    for (const Case& c : {Case{u"70", 70}, Case{u"#46", 70}, Case{u"65535", 65535}, Case{u"#FFFF", 65535},
                          Case{u"0", 0}, Case{u"65536", 0}, Case{u"#10000", 0}, Case{u"131073", 0}, Case{u"-1", 0},
                          Case{u"99999999999999999999999", 0}, Case{u"#", 0}, Case{u"1x", 0}}) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // A load takes "#" lines as its header: those names come from adding and importing.
        for (int way = name.startsWith(u'#') ? 1 : 0; way < 3; ++way) {
            // Taken anew for each way, because accepted names leave their fields in the document
            // and the count grows during the test.
            const int32_t before = doc->FieldCount();
            if (way == 0) {
                doc->SetAsString({}, {}, name + QStringLiteral("=V=w"));
            } else if (way == 1) {
                // The same name must be judged alike by a load (0), an addition (1) and an import
                // (2), so each takes its turn.
                doc->AddAsString(name + QStringLiteral("=V=w"));
            } else {
                IntfPtr<TFakeForm> form(core::New<TFakeForm>());
                form->Add(name, QStringLiteral("w"));
                doc->SetAsDataRW(form.Get(), {}, {});
            }
            if (c.made) {
                EXPECT_EQ(doc->ErrorCount(), 0) << way;
                calc::TTecla3Field* f = doc->FieldBySymbol(QString::number(c.made));
                ASSERT_NE(f, nullptr);
                EXPECT_TRUE(f->GetCreatedInCode());
                EXPECT_EQ(f->GetAsTekst(), QStringLiteral("w"));
                // The field stays in the document for the following ways and cases. Emptying it
                // makes sure that a w found next time was written by that call; 70 and #46, for
                // instance, lead to the same field.
                f->Clear();
            } else {
                // Exactly one error also shows that each of the three ways begins with an empty
                // error list, as the refused names follow one another on the same document.
                EXPECT_EQ(doc->ErrorCount(), 1) << way;
                EXPECT_EQ(doc->FieldCount(), before) << "no field wraps onto another number";
            }
        }
    }
    // The loop left this field empty, and it needs a value to appear in the saved text below.
    doc->FieldBySymbol(QStringLiteral("70"))->SetAsTekst(QStringLiteral("w"));
    // Field 1 is the one that 131073 would hit after wrapping, since 131073 - 2 * 65536 = 1.
    EXPECT_EQ(doc->FieldBySymbol(QStringLiteral("1"))->GetAsTekst(), QString()) << "field 1 was never reached";
    // A field made in code with a value is written; one left empty is not.
    doc->FieldBySymbol(QStringLiteral("65535"))->Clear();
    const QStringList lines = Lines(doc->GetAsString({}, {}));
    EXPECT_TRUE(lines.contains(QStringLiteral("70=V=w")));
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("65535=")));
}

// Fields 1 and 4 belong to S1, 3 to S2 and 5 to S3, while 2 has no section. Splitting S1 around
// the others makes list order and section order differ, so the results tell which one was used.
TEST_F(TextForm, SectionFiltersChooseWhatIsWrittenAndRead)
{
    auto* a1 = Add<calc::TTekstField>(1, QStringLiteral("S1"), QStringLiteral("Podatnik"));
    auto* free = Add<calc::TTekstField>(2);
    auto* b1 = Add<calc::TTekstField>(3, QStringLiteral("S2"), QStringLiteral("Dochody"));
    auto* a2 = Add<calc::TTekstField>(4, QStringLiteral("S1"), QStringLiteral("Podatnik"));
    auto* d = Add<calc::TTekstField>(5, QStringLiteral("S3"), QStringLiteral("DATAWYPEL"));
    // The values follow the list order, giving v1 to v5 for fields 1 to 5, so a value read into
    // the wrong field is noticed.
    int n = 0;
    for (auto* f : {a1, free, b1, a2, d})
        f->SetAsTekst(QStringLiteral("v") + QString::number(++n));

    // Reduces a filtered save to the field numbers: the header line is dropped and the part before
    // the first equals sign is kept.
    auto names = [&](const QString& only, const QString& exclude) {
        QStringList result;
        for (const QString& line : Lines(doc->GetAsString(only, exclude)).mid(1))
            result << line.section(u'=', 0, 0);
        return result;
    };
    EXPECT_EQ(names({}, {}), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(names(QStringLiteral("*"), {}), (QStringList{"1", "4", "3", "5"})) << "section by section";
    EXPECT_EQ(names(QStringLiteral("*-"), {}), (QStringList{"1", "4", "3"})) << "without the form dates";
    EXPECT_EQ(names(QStringLiteral("Dochody\r\nS3"), {}), (QStringList{"3", "5"})) << "names become IDs";
    // Giving only an exclusion is a filter as well, so field 2 disappears along with the excluded
    // section.
    EXPECT_EQ(names({}, QStringLiteral("Podatnik")), (QStringList{"3", "5"}));
    EXPECT_EQ(names(QStringLiteral("*"), QStringLiteral("S2\nS3")), (QStringList{"1", "4"}));

    // The text is saved without filters and therefore offers all five values. Whatever stays empty
    // below was held back by the filter of the load.
    const QString all = doc->GetAsString({}, {});
    doc->DataFieldsClear();
    doc->SetAsString({}, QStringLiteral("*"), all);
    for (auto* f : {a1, free, b1, a2, d})
        EXPECT_EQ(f->GetAsTekst(), QString()) << "Exclude * reads nothing";
    doc->SetAsString(QStringLiteral("Podatnik"), {}, all);
    EXPECT_EQ(a1->GetAsTekst(), QStringLiteral("v1"));
    EXPECT_EQ(a2->GetAsTekst(), QStringLiteral("v4"));
    EXPECT_EQ(free->GetAsTekst(), QString()) << "a field without a link never passes a filter";
    EXPECT_EQ(b1->GetAsTekst(), QString());
    // The star admits each linked field and the exclusion then takes S1 away, leaving 3 and 5 to
    // be read. Field 2 still has no link and stays empty.
    doc->SetAsString(QStringLiteral("*"), QStringLiteral("S1"), all);
    EXPECT_EQ(b1->GetAsTekst(), QStringLiteral("v3"));
    EXPECT_EQ(d->GetAsTekst(), QStringLiteral("v5"));
    EXPECT_EQ(free->GetAsTekst(), QString());
}

// A locked field keeps its old value and no error is reported for it: the one expected error comes
// from the last line. That line looks like a header, but here it is taken for a field name that
// does not exist.
TEST_F(TextForm, AddingKeepsLockedAndTypedFields)
{
    auto* a = Add<calc::TTekstField>(1);
    auto* locked = Add<calc::TTekstField>(2);
    locked->SetAsTekst(QStringLiteral("stare"));
    locked->SetCalcLock(true);
    doc->AddAsString(QStringLiteral("#DataVersion=1\r\n1=V=nowe\r\n2=V=nowe\r\n#DecChar=,"));
    EXPECT_EQ(a->GetAsTekst(), QStringLiteral("nowe"));
    EXPECT_EQ(locked->GetAsTekst(), QStringLiteral("stare"));
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Wystąpił błąd w czytaniu danych o symbolu \"#DecChar\".")})
        << "only a first #DataVersion line is a header";
    EXPECT_FALSE(doc->GetSysValues());
}

// Each exported record is flattened to number/symbol/type/text. The symbol is the printed number
// where one is set, as P2, and otherwise the field's own. Switches count from 1 in the exchange
// although their index starts at 0, and one that is off has an empty text.
TEST_F(TextForm, TheExchangeFormGetsEveryFieldWithItsTypeCode)
{
    auto* amount = Add<calc::TKwotaField>(1);
    auto* text = Add<calc::TTekstField>(2);
    auto* group = AddSwitches(3, 2);
    amount->SetAsKwota(5);
    text->SetAsTekst(QStringLiteral("abc"));
    text->SetNrPolaUzytkownika(QStringLiteral("P2"));
    group->Bit(0)->SetAsBool(true);
    doc->SetAlias(QStringLiteral("zal"));
    doc->SetDigXPackIDExt(QStringLiteral("pack"));
    IntfPtr<TFakeForm> form(core::New<TFakeForm>());
    EXPECT_TRUE(doc->GetAsDataRW(form.Get(), true, {}, {}));
    EXPECT_FALSE(doc->GetSysValues());
    EXPECT_EQ(form->alias, QStringLiteral("zal"));
    EXPECT_EQ(form->packID, QStringLiteral("pack"));
    QStringList got;
    for (const auto& r : form->fields)
        got << r->nrP + u'/' + r->txSymbol + u'/' + QString::number(int(r->type)) + u'/' + r->text;
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("1/1/3/5\u00B700"), QStringLiteral("2/P2/0/abc"),
                           QStringLiteral("3_1/3[1]/5/1"), QStringLiteral("3_2/3[2]/5/"), QStringLiteral("3/3/6/01")}))
        << "single switches are exchanged too, with the bool type";
}

// The texts follow the fake form's formats, a dot for decimals and dd-MM-yyyy for dates. They have
// to be understood during the import, and the internal format must be in force again afterwards,
// or the following save would be written with the wrong separators.
TEST_F(TextForm, TheExchangeFormatsServeTheImportOnly)
{
    auto* amount = Add<calc::TKwotaField>(1);
    auto* date = Add<calc::TDataField>(2);
    auto* text = Add<calc::TTekstField>(3);
    IntfPtr<TFakeForm> form(core::New<TFakeForm>());
    form->packID = QStringLiteral("P1");
    form->sysFormat = true;
    form->Add(QStringLiteral("1"), QStringLiteral("1234.56"));
    form->Add(QStringLiteral("2"), QStringLiteral("31-03-2024"));
    form->Add(QStringLiteral("3"), QStringLiteral("tekst"));
    // One above the highest field number, to show that a refused record is counted as an error
    // while the values of the others are kept.
    form->Add(QStringLiteral("65536"), QStringLiteral("x"));
    doc->SetAsDataRW(form.Get(), {}, {});
    EXPECT_EQ(amount->GetAsKwota(), 1234.56L);
    EXPECT_EQ(text->GetAsTekst(), QStringLiteral("tekst"));
    EXPECT_EQ(doc->GetDigXPackID(), QStringLiteral("P1"));
    EXPECT_EQ(doc->ErrorCount(), 1) << "65536 names no field";
    EXPECT_EQ(doc->InternalDecimalSeparator(), QChar(interfaces::kInternalDecimalSeparator));
    EXPECT_EQ(doc->InternalDateSeparator(), QChar(interfaces::kInternalDateSeparator));
    EXPECT_EQ(doc->InternalShortDateFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_FALSE(doc->IsDataLoad());

    // The text form saved after the import reads back unchanged.
    const QString saved = doc->GetAsString({}, {});
    EXPECT_TRUE(saved.contains(QStringLiteral("2024~03~31"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("1234\u00B756"))) << saved.toStdString();
    IntfPtr<TTecla3Fields> again(core::New<TTecla3Fields>());
    // After the swap doc is the empty document and again keeps the imported one alive. The same
    // three fields are then added, because a field missing here would be created in code by the
    // load and not have its proper class.
    std::swap(doc, again);
    Add<calc::TKwotaField>(1);
    Add<calc::TDataField>(2);
    Add<calc::TTekstField>(3);
    doc->SetAsString({}, {}, saved);
    EXPECT_EQ(doc->GetAsString({}, {}), saved);
    EXPECT_EQ(doc->ErrorCount(), 0);
    (void)date;
}

// An exception in the middle of an import must reach the caller and still leave the document with
// its formats and modes restored.
TEST_F(TextForm, TheImportGivesTheFormatBackWhenARecordFails)
{
    Add<calc::TKwotaField>(1);
    // A separator other than the engine's default is chosen on purpose: resetting to the default
    // instead of to the previous value would otherwise go unnoticed.
    doc->SetInternalDecimalSeparator(u',');
    IntfPtr<TFakeForm> form(core::New<TFakeForm>());
    form->Add(QStringLiteral("1"), QStringLiteral("1.5")).throwOnValue = true;
    EXPECT_THROW(doc->SetAsDataRW(form.Get(), {}, {}), std::runtime_error);
    EXPECT_EQ(doc->InternalDecimalSeparator(), QChar(u',')) << "the document's own format again";
    EXPECT_FALSE(doc->IsDataLoad());
    EXPECT_FALSE(doc->GetSysValues());
}

// The collected notes hold one line per field, as number=note. A line break inside a note is
// replaced by a single substitute character, since a real one would begin the next entry, and it
// is turned back on reading. The document's own note is not part of this text.
TEST_F(TextForm, NotesComeBackThroughAllNotes)
{
    auto* a = Add<calc::TTekstField>(1);
    auto* b = Add<calc::TTekstField>(2);
    a->SetNotes(QStringLiteral("pierwsza"));
    b->SetNotes(QStringLiteral("linia 1\r\nlinia 2"));
    doc->SetNotes(QStringLiteral("dokument"));
    const QString all = doc->GetAllNotes();
    EXPECT_EQ(all, QStringLiteral("1=pierwsza\r\n2=linia 1\u02D9linia 2"));

    // Everything is emptied first so that the notes found afterwards can come only from the
    // collected text.
    doc->ClearNotes();
    EXPECT_EQ(a->GetNotes(), QString());
    EXPECT_EQ(doc->GetNotes(), QString()) << "the document's own note goes too";
    doc->SetAllNotes(all);
    EXPECT_EQ(a->GetNotes(), QStringLiteral("pierwsza"));
    EXPECT_EQ(b->GetNotes(), QStringLiteral("linia 1\r\nlinia 2"));
    EXPECT_EQ(doc->GetAllNotes(), all);

    // The first call makes an empty note for a field that has none. Later calls must return the
    // same object, or the text set in between would be lost from view.
    calc::document::TRNotes* fresh = doc->NewNotes(Add<calc::TTekstField>(3));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->FText, QString());
    fresh->SetText(QStringLiteral("trzecia"));
    EXPECT_EQ(doc->NewNotes(doc->FieldBySymbol(QStringLiteral("3"))), fresh) << "found, not added twice";
    EXPECT_EQ(doc->NewNotes(nullptr), nullptr);
}

// Items are separated by commas, and quotes keep a comma inside an item. The values are plain,
// without the V= of the text form. Unlike a load, this call creates no field for an unknown number
// such as 77.
TEST_F(TextForm, OutsideDataSetsTextsOfExistingFieldsOnly)
{
    auto* a = Add<calc::TTekstField>(1);
    auto* amount = Add<calc::TKwotaField>(2);
    // Turned on beforehand so that the last check can tell a restored mode from one that is simply
    // switched off.
    doc->SetSysValues(true);
    doc->LoadExtData(QStringLiteral("1=Jan Kowalski,2=10\u00B750,\"3=x, y\",77=z"));
    EXPECT_EQ(a->GetAsTekst(), QStringLiteral("Jan Kowalski")) << "blanks do not split items";
    EXPECT_EQ(amount->GetAsKwota(), 10.5L);
    EXPECT_EQ(doc->FieldBySymbol(QStringLiteral("77")), nullptr);
    EXPECT_TRUE(doc->GetSysValues()) << "the previous mode comes back";
}

// Every field class: the text form written, read into a new document of the same
// form, gives the same values, texts, notes and error marks.
class TextFormRoundTrip : public TextForm
{
protected:
    // Both documents of a round are built by this method, so the same index means the same field
    // in each. That is what allows the comparison by position.
    void Build()
    {
        Add<calc::TKwotaField>(1);
        Add<calc::TProcentField>(2);
        Add<calc::TNumerField>(3);
        Add<calc::TDataField>(4);
        Add<calc::TTekstField>(5);
        AddSwitches(6, 3);
    }
};

TEST_F(TextFormRoundTrip, EveryFieldClassKeepsWhatItHeld)
{
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced. Adding
    // or removing a draw changes all content generated after it.
    std::mt19937 random(46);
    // Many pieces have a meaning in the text form itself: quotes, commas, equals signs, V= and
    // line breaks. Joined at random they test whether such characters are protected within values
    // and notes.
    const QStringList pieces{QStringLiteral("a"),   QStringLiteral(" "),    QStringLiteral(","),
                             QStringLiteral("\""),  QStringLiteral("\r\n"), QStringLiteral("="),
                             QStringLiteral("ż"),   QStringLiteral("12"),   QStringLiteral("-"),
                             QStringLiteral("V="),  QStringLiteral("'"),    QStringLiteral("\t"),
                             QStringLiteral("1,5"), QStringLiteral("x"),    QStringLiteral("2024-01-31")};
    // Joins between 0 and most pieces, so an empty text is among the results. One draw picks the
    // number of pieces and one more picks each piece.
    auto text = [&](int most) {
        QString t;
        const int n = int(random() % unsigned(most + 1));
        for (int i = 0; i < n; ++i)
            t += pieces[int(random() % unsigned(pieces.size()))];
        return t;
    };
    for (int round = 0; round < 150; ++round) {
        IntfPtr<TTecla3Fields> first(core::New<TTecla3Fields>());
        doc = first;
        Build();
        for (int32_t i = 0; i < doc->FieldCount(); ++i) {
            calc::TTecla3Field* f = doc->Field(i);
            // Switches stand before their group in the list, so they are set first, and whatever
            // the group draws afterwards may still replace them.
            if (f->ValueType() == interfaces::vt_Bool) {
                // A single switch travels as a part of its group's value.
                f->SetAsBool(random() % 2);
                continue;
            }
            switch (random() % 6) {
            case 0:
                break; // left empty
            case 1:
                f->SetInputText(text(4));
                break;
            case 2:
                // Sets a typed value that suits the class. Amounts lie between -10000.00 and
                // 10000.00 in steps of a hundredth, whole numbers between -500 and 99499. The cast
                // to a signed type comes before the subtraction, because the generator yields
                // unsigned numbers that would wrap instead of going negative.
                if (f->ValueType() == interfaces::vt_Currency || f->ValueType() == interfaces::vt_Float)
                    f->SetAsKwota(static_cast<long double>(int64_t(random() % 2000001) - 1000000) / 100);
                else if (f->ValueType() == interfaces::vt_Int)
                    f->SetAsNumer(int64_t(random() % 100000) - 500);
                else if (f->ValueType() == interfaces::vt_Date)
                    f->SetAsData(40000 + int(random() % 10000));
                else if (f->ValueType() == interfaces::vt_Bool)
                    f->SetAsBool(random() % 2);
                else if (f->ValueType() == interfaces::vt_Text)
                    f->SetAsTekst(text(6));
                break;
            case 3:
                // The same input goes to whichever class is drawn, so a decimal number also
                // reaches date and text fields.
                f->SetInputText(QStringLiteral("12,5"));
                break;
            case 4:
                f->SetInputText(QStringLiteral("abc"));
                break;
            default:
                // A date given an unreadable value text keeps it as its invalid text
                // but stays empty, and an empty field writes no value: left out here.
                if (f->ValueType() != interfaces::vt_Date)
                    f->SetAsString(QStringLiteral("V=") + text(2) + QStringLiteral(",O=") + text(3));
                break;
            }
            if (random() % 3 == 0)
                f->SetNotes(text(5));
            // The lock is not compared by itself; it counts only as far as it shows in the saved
            // text or in the values recorded below.
            if (random() % 5 == 0)
                f->SetCalcLock(true);
        }
        const QString saved = doc->GetAsString({}, {});
        // A copy of what a field shows to the outside. It holds strings and not field pointers, as
        // doc is replaced before the comparison.
        struct Seen
        {
            QString value, shown, input, notes, invalid;
            bool error;
        };
        std::vector<Seen> before;
        // Comes after the save and is repeated for the second document, because the texts being
        // compared depend on this mode.
        doc->SetSysValues(true);
        for (int32_t i = 0; i < doc->FieldCount(); ++i) {
            calc::TTecla3Field* f = doc->Field(i);
            before.push_back({f->GetAsString(), f->GetTekstWyswietlany(), f->GetInputText(), f->GetNotes(),
                              f->GetInvalidTextValue(), f->IsValueError()});
        }

        IntfPtr<TTecla3Fields> second(core::New<TTecla3Fields>());
        doc = second;
        Build();
        doc->SetAsString({}, {}, saved);
        ASSERT_EQ(doc->ErrorCount(), 0) << saved.toStdString();
        // The whole text is compared before the single fields. A difference here ends the test at
        // once, while the checks per field below go on and list each deviation.
        ASSERT_EQ(doc->GetAsString({}, {}), saved);
        doc->SetSysValues(true);
        for (int32_t i = 0; i < doc->FieldCount(); ++i) {
            calc::TTecla3Field* f = doc->Field(i);
            // Adds the field's symbol and the complete saved text to a failure message, which is
            // enough to replay the case by hand.
            SCOPED_TRACE(f->Symbol().toStdString() + " in " + saved.toStdString());
            EXPECT_EQ(f->GetAsString(), before[size_t(i)].value);
            EXPECT_EQ(f->GetTekstWyswietlany(), before[size_t(i)].shown);
            EXPECT_EQ(f->GetInputText(), before[size_t(i)].input);
            EXPECT_EQ(f->GetNotes(), before[size_t(i)].notes);
            EXPECT_EQ(f->IsValueError(), before[size_t(i)].error);
            EXPECT_EQ(f->GetInvalidTextValue(), before[size_t(i)].invalid);
        }
    }
}

} // namespace
