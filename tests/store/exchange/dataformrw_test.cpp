/*
 * Exercises the exchange container, its forms and their fields, mostly through the interfaces,
 * with casts to the concrete classes where a test needs the stored text or a raw pointer. The
 * tests that need data build their own container, get forms from it and fields from the forms, so
 * nothing carries over from one test to the next. As-text settings made on the container reach
 * down to forms, child forms and fields, while a change made on a field or child form shows
 * upwards as far as the container. Lookups by key must stay true through renaming and deleting,
 * and objects must stay usable after their owner has let go of them.
 */
#include "store/exchange/dataformrw.h"

#include "platform/runtime/datetime.h"
#include "platform/runtime/guid.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <vector>

namespace {

using interfaces::IDataFieldRW;
using interfaces::IDataFormReadWrite;
using interfaces::IDataFormRW;
using platform::IntfPtr;
using store::TDataFieldRW;
using store::TDataFormReadWrite;
using store::TDataFormRW;
using testsupport::VirtualSlot;
using VT = interfaces::TDataFormReadWrite_ValueType;

// The decimal separator in the stored numbers of system-format forms: "12,5" from a caller is kept
// with this character in place of the comma.
const QString Middot = QString(QChar(0x00B7));

// The flag decides the storage format that forms made by this container inherit; the XML version
// stays 3 for the whole suite.
IntfPtr<TDataFormReadWrite> NewContainer(bool sysFormat)
{
    return IntfPtr<TDataFormReadWrite>(core::New<TDataFormReadWrite>(sysFormat, 3));
}

// An unchecked downcast, valid because the forms here hold fields of the concrete class. The
// pointer does not keep the field alive: after a call such as AsField(form->AddField(...)) the
// temporary reference is gone and the field lives on only because its form holds it.
TDataFieldRW* AsField(const IntfPtr<IDataFieldRW>& f)
{
    return static_cast<TDataFieldRW*>(f.Get());
}

// Modules in the process reach these objects by slot; IInterface holds 0 to 2.
TEST(DataExchangeInterfaces, SlotsFollowTheDesignsOrder)
{
    using C = IDataFormReadWrite;
    // The position in this list is the expected order: entry i must sit in slot 3 + i, so the
    // first of the 21 operations is in slot 3 and the last in slot 23. An operation inserted in
    // the middle would shift every later one, and a caller built against the old order would reach
    // the wrong function.
    const std::ptrdiff_t container[] = {
        VirtualSlot(&C::GetVelmaFormParam),
        VirtualSlot(&C::SetVelmaFormParam),
        VirtualSlot(&C::GetAsXML),
        VirtualSlot(&C::SetAsXML),
        VirtualSlot(&C::GetForms),
        VirtualSlot(&C::SetSysFormatDefault),
        VirtualSlot(&C::GetSysFormatDefault),
        VirtualSlot(&C::NewForm),
        VirtualSlot(&C::FormCount),
        VirtualSlot(&C::Delete),
        VirtualSlot(&C::Clear),
        VirtualSlot(&C::LoadFromFile),
        VirtualSlot(&C::SaveToFile),
        VirtualSlot(&C::SetModified),
        VirtualSlot(&C::GetModified),
        VirtualSlot(&C::SetAsTextDateFormat),
        VirtualSlot(&C::SetAsTextDateSeparator),
        VirtualSlot(&C::SetAsTextDecimalSeparator),
        VirtualSlot(&C::GetAsTextDateFormat),
        VirtualSlot(&C::GetAsTextDateSeparator),
        VirtualSlot(&C::GetAsTextDecimalSeparator),
    };
    for (std::size_t i = 0; i < std::size(container); ++i)
        EXPECT_EQ(container[i], std::ptrdiff_t(3 + i)) << "container operation " << i + 1;
    // Callers ask for the interface by this identifier, so it has to stay fixed just like the slot
    // order.
    EXPECT_EQ(platform::GUIDToString(C::IID), QStringLiteral("{DEDCA04F-A139-4953-878C-8DBB3D93F2D7}"));

    using F = IDataFormRW;
    // Spot checks along the form's 52 operations.
    EXPECT_EQ(VirtualSlot(&F::GetVelmaFormParam), 3);
    // The number added to 3 counts operations from zero, so 3 + 5 is the sixth. Because an
    // insertion moves everything behind it, the first check that fails shows between which two
    // points the order changed.
    EXPECT_EQ(VirtualSlot(&F::SetFormSymbol), 3 + 5);
    EXPECT_EQ(VirtualSlot(&F::SetID), 3 + 13);
    EXPECT_EQ(VirtualSlot(&F::GetDataField), 3 + 18);
    EXPECT_EQ(VirtualSlot(&F::GetCreationDate), 3 + 22);
    EXPECT_EQ(VirtualSlot(&F::AddField), 3 + 34);
    EXPECT_EQ(VirtualSlot(&F::FindDataField), 3 + 37);
    EXPECT_EQ(VirtualSlot(&F::SysFormat), 3 + 43);
    // The last of the 52 operations, in slot 54: it moves if anything is added or dropped before
    // it.
    EXPECT_EQ(VirtualSlot(&F::GetDefaultDecimalSeparator), 3 + 51);

    using D = IDataFieldRW;
    EXPECT_EQ(VirtualSlot(&D::GetValueType), 3);
    EXPECT_EQ(VirtualSlot(&D::GetModified), 3 + 24);
}

TEST(DataExchangeContainer, NewFormFillsIdDateAndInheritedSettings)
{
    auto c = NewContainer(true);
    EXPECT_EQ(c->GetVelmaFormParam(), (interfaces::TVelmaFormParam{0, 1, 1}));
    // Differs from the default {0, 1, 1} in its first two members, so finding it on the form below
    // proves inheritance and not just an equal default.
    c->SetVelmaFormParam({1, 0, 1});
    c->SetAsTextDecimalSeparator(u',');
    // With an empty ID and zeros passed, the container fills in a new GUID and a creation date
    // itself.
    auto form = c->NewForm(QString(), 0, 0, 0);
    ASSERT_TRUE(form);
    // The ID is a GUID without braces and in capitals: 32 hexadecimal digits and four hyphens, 36
    // characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(form->GetID())
                    .hasMatch())
        << form->GetID().toStdString();
    EXPECT_NE(form->GetCreationDate(), 0);
    EXPECT_TRUE(form->SysFormat());
    EXPECT_EQ(form->GetVelmaFormParam(), (interfaces::TVelmaFormParam{1, 0, 1}));
    EXPECT_TRUE(c->GetModified());

    auto child = form->NewChildForm(QStringLiteral("K1"), 0);
    EXPECT_EQ(child->GetVelmaFormParam(), form->GetVelmaFormParam());
    EXPECT_TRUE(child->SysFormat());
    EXPECT_EQ(static_cast<TDataFormRW*>(child.Get())->AsTextDecimalSeparator(), QChar(u','));
    // Changed after the child form was made, yet the child answers with the new separator. The
    // setting therefore cannot be a copy taken once at creation; container, form and child must
    // stay connected.
    c->SetAsTextDecimalSeparator(u';');
    EXPECT_EQ(static_cast<TDataFormRW*>(child.Get())->AsTextDecimalSeparator(), QChar(u';'));
}

TEST(DataExchangeContainer, ChangedIdsAndSymbolsAreFoundUnderTheNewKey)
{
    auto c = NewContainer(false);
    auto a = c->NewForm(QStringLiteral("A"), 1, 0, 0);
    auto b = c->NewForm(QStringLiteral("B"), 1, 0, 0);
    a->SetID(QStringLiteral("Nowy"));
    // Lookup ignores letter case, and after the change only the new ID may answer, so the old key
    // has to leave any index as well.
    EXPECT_EQ(c->FindForm(QStringLiteral("nowy")), a.Get());
    EXPECT_EQ(c->FindForm(QStringLiteral("A")), nullptr);
    a->SetID(QString()); // ignored
    EXPECT_EQ(a->GetID(), QStringLiteral("Nowy"));

    auto f1 = b->AddField(QStringLiteral("P1"), QString(), QStringLiteral("x"), VT::vt_Text);
    b->AddField(QStringLiteral("P2"), QStringLiteral("TX2"), QStringLiteral("y"), VT::vt_Text);
    f1->SetnrP(QStringLiteral("P9"));
    EXPECT_EQ(b->FindDataField(QStringLiteral("p9")).Get(), f1.Get());
    EXPECT_FALSE(b->FindDataField(QStringLiteral("P1")));
    EXPECT_EQ(b->GetDataField(0).Get(), f1.Get()); // keeps its place
    // The field was added without a transmission symbol, so its own symbol stands in for it and
    // follows the renaming from P1 to P9. P2 has a symbol of its own and keeps it.
    EXPECT_EQ(f1->GetTxSymbol(), QStringLiteral("P9"));
    EXPECT_EQ(b->FindDataField(QStringLiteral("P2"))->GetTxSymbol(), QStringLiteral("TX2"));

    auto child = b->NewChildForm(QStringLiteral("C"), 1);
    child->SetID(QStringLiteral("D"));
    // The renamed child keeps its place in the list, and the interface call and the concrete one
    // both reach it there.
    EXPECT_EQ(b->GetChildFormsI(0).Get(), child.Get());
    EXPECT_EQ(static_cast<TDataFormRW*>(b.Get())->GetChildForms(0)->GetID(), QStringLiteral("D"));

    // There are two forms, so index 2 is the first one past the end. Indexes outside the range,
    // negative ones too, give an empty pointer.
    EXPECT_FALSE(c->GetForms(2));
    EXPECT_FALSE(b->GetDataField(-1));
    // Starts as a type that no field here has, so it shows both that a failed lookup leaves the
    // variable alone and that a successful one sets it.
    VT type = VT::vt_Bits;
    EXPECT_EQ(b->GetDataFieldValueBySymbol(QStringLiteral("none"), type), QString());
    EXPECT_EQ(type, VT::vt_Bits);
    EXPECT_EQ(b->GetDataFieldValueBySymbol(QStringLiteral("P2"), type), QStringLiteral("y"));
    EXPECT_EQ(type, VT::vt_Text);
}

// Large forms find their fields through an index: it must follow every change.
TEST(DataExchangeContainer, ManyFieldsAreFoundAfterEveryChange)
{
    auto c = NewContainer(false);
    auto form = c->NewForm(QStringLiteral("A"), 1, 0, 0);
    auto* f = static_cast<TDataFormRW*>(form.Get());
    // Holds a reference to each field, so fields[3] can still be named safely after the form has
    // dropped it.
    std::vector<IntfPtr<IDataFieldRW>> fields;
    for (int i = 0; i < 40; ++i)
        fields.push_back(f->AddField(QStringLiteral("Pole_%1").arg(i), QString(), QString::number(i), VT::vt_Text));
    EXPECT_EQ(f->FindDataField(QStringLiteral("POLE_39")).Get(), fields[39].Get());
    // A missing key with a letter outside ASCII must end in no match like any other.
    EXPECT_EQ(f->FindDataField(QStringLiteral("pole_ó")), nullptr);
    // A second field of the same symbol: the first keeps answering.
    auto twin = f->AddField(QStringLiteral("pole_3"), QString(), QStringLiteral("x"), VT::vt_Text);
    // "pole_3" and "Pole_3" are the same key once letter case is ignored, so the later field must
    // not replace the earlier one in the index.
    EXPECT_EQ(f->FindDataField(QStringLiteral("Pole_3")).Get(), fields[3].Get());
    auto late = f->AddField(QStringLiteral("Późne"), QString(), QStringLiteral("y"), VT::vt_Text);
    // Case folding has to cover Polish letters too: "Późne" and "PÓŹNE" are one key.
    EXPECT_EQ(f->FindDataField(QStringLiteral("PÓŹNE")).Get(), late.Get());
    // Re-keyed, deleted: found under the new key, the twin takes over.
    fields[5]->SetnrP(QStringLiteral("Inne"));
    EXPECT_EQ(f->FindDataField(QStringLiteral("inne")).Get(), fields[5].Get());
    EXPECT_EQ(f->FindDataField(QStringLiteral("Pole_5")), nullptr);
    f->DeleteField(AsField(fields[3]));
    EXPECT_EQ(f->FindDataField(QStringLiteral("POLE_3")).Get(), twin.Get());
    // Deleting Pole_3 moves every later field down a place, Pole_4 from position 4 to 3. An index
    // that kept the old positions would now answer with a neighbour.
    EXPECT_EQ(f->FindDataField(QStringLiteral("Pole_4")).Get(), fields[4].Get());
}

TEST(DataExchangeContainer, DeletedFormLivesWhileSomeoneHoldsIt)
{
    auto c = NewContainer(false);
    auto a = c->NewForm(QStringLiteral("A"), 1, 0, 0);
    auto field = a->AddField(QStringLiteral("P1"), QString(), QStringLiteral("1"), VT::vt_Int);
    // Cleared first, so that the flag seen below can come only from Delete.
    c->SetModified(false);
    c->Delete(a.Get());
    EXPECT_EQ(c->FormCount(), 0);
    EXPECT_TRUE(c->GetModified());
    // Still usable, and re-keying no longer reaches the container's list.
    a->SetID(QStringLiteral("B"));
    EXPECT_EQ(a->GetID(), QStringLiteral("B"));
    EXPECT_EQ(a->FindDataField(QStringLiteral("P1")).Get(), field.Get());

    // A field held past its form's end no longer reaches the form.
    a = nullptr;
    // The test held the last reference to the form, so the form is gone by now. The field must
    // have lost its link to it and answers with the fixed default; a link left in place would
    // point at freed memory.
    EXPECT_EQ(field->GetDefaultDecimalSeparator(), QChar(u'.'));
    // Renaming normally updates the form's lookup as well; without a form it has to change just
    // the field.
    field->SetnrP(QStringLiteral("P2"));
    EXPECT_EQ(field->GetnrP(), QStringLiteral("P2"));

    c->Delete(static_cast<IDataFormRW*>(nullptr)); // not there: nothing
    EXPECT_EQ(c->FormCount(), 0);
}

TEST(DataExchangeContainer, ModifiedRules)
{
    auto c = NewContainer(false);
    auto form = c->NewForm(QStringLiteral("A"), 1, 0, 0);
    auto field = form->AddField(QStringLiteral("P1"), QString(), QString(), VT::vt_Text);
    // Clearing the container's flag also clears its forms and their fields, which gives the steps
    // below a clean start.
    c->SetModified(false);
    EXPECT_FALSE(form->GetModified());
    EXPECT_FALSE(field->GetModified());

    // Setters that leave the form unmodified.
    form->SetFormSymbol(QString());
    form->SetPackID(QString());
    form->SetDigXZ(QStringLiteral("z"));
    form->SetDocDate(5);
    form->SetDefaultDateFormat(QStringLiteral("yyyy/MM/dd"));
    // The container's answer takes in its forms, so this one look covers all five calls above. The
    // first two pass empty text; the other three pass real values and still do not count as a
    // change.
    EXPECT_FALSE(c->GetModified());

    form->SetFormSymbol(QStringLiteral("PIT-37"));
    EXPECT_TRUE(form->GetModified());
    form->SetModified(false);

    field->SetOutputText(QStringLiteral("o"));
    EXPECT_TRUE(field->GetOutputTextExists());
    EXPECT_TRUE(form->GetModified());
    EXPECT_TRUE(c->GetModified());
    // Clearing works downwards from a form too: the field that caused the change is reset with it.
    form->SetModified(false);
    EXPECT_FALSE(field->GetModified());
    // The answer from a field is kept by the form.
    field->SetModified(true);
    // This query is part of the test, not just a check. The form takes over the field's flag when
    // asked, which is why clearing the field afterwards leaves the form modified.
    EXPECT_TRUE(form->GetModified());
    field->SetModified(false);
    EXPECT_TRUE(form->GetModified());

    c->SetModified(false);
    auto child = form->NewChildForm(QStringLiteral("K"), 1);
    EXPECT_TRUE(form->GetModified());
    c->SetModified(false);
    EXPECT_FALSE(c->GetModified());
    // The child sits two levels below the container, and its change must still show there.
    child->SetNotes(QStringLiteral("n"));
    EXPECT_TRUE(c->GetModified());
    c->SetModified(false);
    // The flag was cleared just before, so the removal itself is what marks the form.
    form->DeleteChildForm(child.Get());
    EXPECT_EQ(form->ChildFormCount(), 0);
    EXPECT_TRUE(form->GetModified());
}

TEST(DataExchangeForm, ParametersAndExtraData)
{
    auto c = NewContainer(false);
    auto form = c->NewForm(QStringLiteral("A"), 1, 0, 0);
    form->SetFormParam(QStringLiteral("Rok"), QStringLiteral("2024"));
    // The value contains the very character that separates name from value in the exchange text,
    // and it must come back whole.
    form->SetDataExByName(QStringLiteral("Zal"), QStringLiteral("a=b"));
    form->SetDataExByName(QStringLiteral("Inny"), QStringLiteral("c"));
    EXPECT_EQ(form->GetFormParam(QStringLiteral("rok")), QStringLiteral("2024"));
    EXPECT_EQ(form->DataExCount(), 2);
    EXPECT_EQ(form->GetDataExName(0), QStringLiteral("Zal"));
    EXPECT_EQ(form->GetDataEx(0), QStringLiteral("a=b"));
    EXPECT_EQ(form->GetDataExByName(QStringLiteral("INNY")), QStringLiteral("c"));
    // Setting a name that exists replaces its value in place: the count stays 2 and the entry
    // keeps index 0.
    form->SetDataExByName(QStringLiteral("Zal"), QStringLiteral("d"));
    EXPECT_EQ(form->DataExCount(), 2);
    EXPECT_EQ(form->GetDataEx(0), QStringLiteral("d"));
    form->DataExDeleteByName(QStringLiteral("zal"));
    EXPECT_EQ(form->DataExCount(), 1);
    // An index past the end gives an empty name and no failure.
    EXPECT_EQ(form->GetDataExName(5), QString());
}

// Values pass between the caller's as-text format and the form's storage format.
TEST(DataExchangeField, AsTextConvertsBetweenCallerAndStorageFormats)
{
    // One row runs a value through both directions: "given" goes in through SetAsText, "stored" is
    // what the field then holds, and "readBack" is what GetAsText returns. A null separator or an
    // empty date format means the caller has set none.
    struct Case
    {
        bool sys;
        QChar asTextDecimal;
        QString asTextDateFormat;
        QChar asTextDateSep;
        VT type;
        QString given, stored, readBack;
    };
    // Numbers are stored with the middle dot in system format and with "." otherwise; dates as
    // 2024-03-05 or 05-03-2024. Conversion needs a setting from the caller: with none, "1.5" and
    // "05.03.2024" are stored untouched even in a system-format form. A text field keeps its comma
    // whatever the separator is.
    const Case cases[] = {
        {true,
         u',',
         {},
         {},
         VT::vt_Float,
         QStringLiteral("12,5"),
         QStringLiteral("12") + Middot + u'5',
         QStringLiteral("12,5")},
        {false, u',', {}, {}, VT::vt_Currency, QStringLiteral("3,25"), QStringLiteral("3.25"), QStringLiteral("3,25")},
        {true, QChar(), {}, {}, VT::vt_Float, QStringLiteral("1.5"), QStringLiteral("1.5"), QStringLiteral("1.5")},
        {true, u',', {}, {}, VT::vt_Text, QStringLiteral("1,5"), QStringLiteral("1,5"), QStringLiteral("1,5")},
        {true,
         {},
         QStringLiteral("dd.MM.yyyy"),
         u'.',
         VT::vt_Date,
         QStringLiteral("05.03.2024"),
         QStringLiteral("2024-03-05"),
         QStringLiteral("05.03.2024")},
        {false,
         {},
         QStringLiteral("dd.MM.yyyy"),
         u'.',
         VT::vt_Date,
         QStringLiteral("05.03.2024"),
         QStringLiteral("05-03-2024"),
         QStringLiteral("05.03.2024")},
        // Not a date in the caller's format: kept as given.
        {true,
         {},
         QStringLiteral("dd.MM.yyyy"),
         u'.',
         VT::vt_Date,
         QStringLiteral("wkrótce"),
         QStringLiteral("wkrótce"),
         QStringLiteral("wkrótce")},
        {true,
         {},
         {},
         {},
         VT::vt_Date,
         QStringLiteral("05.03.2024"),
         QStringLiteral("05.03.2024"),
         QStringLiteral("05.03.2024")},
    };
    for (const Case& k : cases) {
        auto c = NewContainer(k.sys);
        c->SetAsTextDecimalSeparator(k.asTextDecimal);
        c->SetAsTextDateFormat(k.asTextDateFormat);
        c->SetAsTextDateSeparator(k.asTextDateSep);
        auto form = c->NewForm(QStringLiteral("A"), 1, 0, 0);
        auto field = form->AddField(QStringLiteral("P"), QString(), QString(), k.type);
        field->SetAsText(k.given);
        EXPECT_TRUE(field->GetValueExists());
        // Read from the concrete class, because GetAsText would already have turned the value back
        // into the caller's format and hidden a wrong stored one.
        EXPECT_EQ(AsField(field)->StoredText(), k.stored) << k.given.toStdString();
        EXPECT_EQ(field->GetAsText(), k.readBack) << k.given.toStdString();
    }
}

TEST(DataExchangeField, TypedValues)
{
    auto sys = NewContainer(true);
    auto sysForm = sys->NewForm(QStringLiteral("A"), 1, 0, 0);
    auto* amount = AsField(sysForm->AddField(QStringLiteral("K"), QString(), QString(), VT::vt_Currency));
    amount->SetValueAsCurrency(platform::Currency::FromDouble(1234.5));
    // System format writes an amount with two decimals, so 1234.5 gains a zero; the plain form
    // further down stores the same amount as "1234,5".
    EXPECT_EQ(amount->StoredText(), QStringLiteral("1234") + Middot + QStringLiteral("50"));
    EXPECT_EQ(amount->GetValueAsCurrency(), platform::Currency::FromDouble(1234.5));

    // A floating value keeps every digit, not just two decimals.
    auto* ratio = AsField(sysForm->AddField(QStringLiteral("F"), QString(), QString(), VT::vt_Float));
    ratio->SetValueAsDouble(0.125);
    EXPECT_EQ(ratio->StoredText(), QStringLiteral("0") + Middot + QStringLiteral("125"));
    EXPECT_DOUBLE_EQ(ratio->GetValueAsDouble(), 0.125);
    // A very large value must also survive the way through text and back.
    ratio->SetValueAsDouble(1e20);
    EXPECT_DOUBLE_EQ(ratio->GetValueAsDouble(), 1e20);

    auto* day = AsField(sysForm->AddField(QStringLiteral("D"), QString(), QString(), VT::vt_Date));
    day->SetValueAsDate(platform::EncodeDate(2024, 3, 5));
    EXPECT_EQ(day->StoredText(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(day->GetValueAsDate(), platform::EncodeDate(2024, 3, 5));

    auto plain = NewContainer(false);
    auto form = plain->NewForm(QStringLiteral("B"), 1, 0, 0);
    // Without system format the form's own separator is used for writing and for reading back, so
    // both have to take it from the same place.
    form->SetDefaultDecimalSeparator(u',');
    auto* money = AsField(form->AddField(QStringLiteral("K"), QString(), QString(), VT::vt_Currency));
    money->SetValueAsCurrency(platform::Currency::FromDouble(1234.5));
    EXPECT_EQ(money->StoredText(), QStringLiteral("1234,5"));
    EXPECT_EQ(money->GetValueAsCurrency(), platform::Currency::FromDouble(1234.5));
    auto* when = AsField(form->AddField(QStringLiteral("D"), QString(), QString(), VT::vt_Date));
    when->SetValueAsDate(platform::EncodeDate(2024, 12, 31));
    EXPECT_EQ(when->StoredText(), QStringLiteral("31-12-2024"));
    EXPECT_EQ(when->GetValueAsDate(), platform::EncodeDate(2024, 12, 31));

    // Unreadable values read as zero.
    money->SetStoredText(QStringLiteral("abc"));
    // SetStoredText puts the text in as it is, which lets the test plant something that is no
    // number.
    EXPECT_EQ(money->GetValueAsCurrency(), platform::Currency());
    EXPECT_EQ(money->GetValueAsDouble(), 0.0);
    // February has no 31st, so the text gives no date and the result is 0.
    when->SetStoredText(QStringLiteral("31.02.2024"));
    EXPECT_EQ(when->GetValueAsDate(), 0);
}

TEST(DataExchangeField, FreeFieldUsesTheFixedDefaults)
{
    IntfPtr<TDataFieldRW> field(core::New<TDataFieldRW>(3));
    // With no form to ask, the field falls back on the same formats that the plain containers
    // above store with: "-", day first, and a decimal point.
    EXPECT_EQ(field->GetDefaultDateSeparator(), QChar(u'-'));
    EXPECT_EQ(field->GetDefaultDateFormat(), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(field->GetDefaultDecimalSeparator(), QChar(u'.'));
    field->SetInputText(QStringLiteral("abc"));
    EXPECT_TRUE(field->GetInputTextExists());
    EXPECT_TRUE(field->GetModified());

    auto c = NewContainer(false);
    // The container owns the form; this plain pointer is good only while c lives.
    auto* form = c->NewFormObject(QStringLiteral("A"), 1, 1);
    field->SetnrP(QStringLiteral("Q"));
    // The field already has its symbol when it joins, so the form must take it into the lookup
    // under Q at this moment.
    form->AddField(field.Get());
    EXPECT_EQ(form->FindDataFieldBySymbol(QStringLiteral("q")), field.Get());
    form->SetModified(false);
    form->DeleteField(field.Get());
    EXPECT_EQ(form->DataFieldCount(), 0);
    EXPECT_TRUE(form->GetModified());
    // The test's own reference keeps the field alive after removal, so its pointer back to the
    // form must be cleared or it would outlast the form.
    EXPECT_EQ(field->DataFormRW(), nullptr);
}

} // namespace
