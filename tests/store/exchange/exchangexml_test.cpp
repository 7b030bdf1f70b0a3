/*
 * Checks that forms written as exchange XML read back the same, in each of the three format
 * versions and through both strings and files. A writing container fills and emits the text, and a
 * separate reading container parses it, so that nothing can survive just by staying in memory.
 * Further tests pin down what the reader tolerates, the companion .dta text saved beside the XML,
 * the order in which the two files reach the disk, and the refusal to write characters that XML
 * cannot hold.
 */
#include "platform/runtime/text.h"
#include "store/exchange/dataformrw.h"
#include "tests/support/crashsafety.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>

namespace {

using interfaces::IDataFieldRW;
using interfaces::IDataFormRW;
using platform::IntfPtr;
using store::TDataFieldRW;
using store::TDataFormReadWrite;
using store::TDataFormRW;
using VT = interfaces::TDataFormReadWrite_ValueType;

// The version governs what the container writes. When it reads, the version stated in the text
// takes its place, so a reader may be created with any of them.
IntfPtr<TDataFormReadWrite> NewXmlContainer(int version, bool sys = true)
{
    return IntfPtr<TDataFormReadWrite>(core::New<TDataFormReadWrite>(sys, version));
}

// A form with every kind of content, in the container's version.
TDataFormRW* FillForm(TDataFormReadWrite& c, int version)
{
    // The form belongs to the container, so the returned pointer is valid only as long as c is.
    TDataFormRW* form = c.NewFormObject(QStringLiteral("ID-1"), 1, version);
    form->SetFormSymbol(QStringLiteral("PIT-37"));
    form->SetAlias(QStringLiteral("Zeznanie & co"));
    form->SetTxID(QStringLiteral("TX"));
    form->SetUserCaption(QStringLiteral("Zażółć"));
    form->SetFormParam(QStringLiteral("Rok"), QStringLiteral("2024"));
    // "]]>" ends a CDATA section, so a writer that simply wrapped this value would cut it short.
    // The "&" and "<1>" in the other values test ordinary escaping in the same way.
    form->SetDataExByName(QStringLiteral("Zal"), QStringLiteral("<a>]]>b"));
    form->SetNotes(QStringLiteral("uwagi <1>"));
    // The value is handed over in storage format, with the middle dot, and is expected back
    // character for character. The input and output texts are separate and keep their commas.
    auto value = form->AddField(QStringLiteral("P1"), QStringLiteral("TX_P1"), QStringLiteral("12·5"), VT::vt_Currency);
    value->SetInputText(QStringLiteral("12,5"));
    value->SetOutputText(QStringLiteral("12,50 zł"));
    value->SetNotes(QStringLiteral("n"));
    value->SetCalcLock(true);
    form->AddField(QStringLiteral("P2"), QString(), QStringLiteral("2024-03-05"), VT::vt_Date);
    // An attachment with a field of its own shows that nested forms are written and read by the
    // same rules.
    auto child = form->NewChildForm(QStringLiteral("ZAL-1"), 1);
    child->SetFormSymbol(QStringLiteral("PIT/O"));
    child->AddField(QStringLiteral("C1"), QString(), QStringLiteral("x"), VT::vt_Text);
    return form;
}

TEST(ExchangeXml, RoundTripInEveryVersion)
{
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        auto out = NewXmlContainer(version);
        FillForm(*out, version);
        const QString xml = out->GetAsXML();
        EXPECT_TRUE(xml.contains(QStringLiteral("version_xml=\"%1\"").arg(version)));

        // Created with version 3 whatever was written, so that the version checked below can come
        // only from the text.
        auto in = NewXmlContainer(3);
        in->SetAsXML(xml);
        ASSERT_EQ(in->FormCount(), 1);
        EXPECT_EQ(in->XmlVersion(), version);
        TDataFormRW* form = in->FindForm(QStringLiteral("ID-1"));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->GetFormSymbol(), QStringLiteral("PIT-37"));
        EXPECT_EQ(form->GetAlias(), QStringLiteral("Zeznanie & co"));
        EXPECT_EQ(form->GetTxID(), QStringLiteral("TX"));
        EXPECT_EQ(form->GetUserCaption(), QStringLiteral("Zażółć"));
        EXPECT_EQ(form->GetFormParam(QStringLiteral("Rok")), QStringLiteral("2024"));
        EXPECT_EQ(form->GetDataExByName(QStringLiteral("Zal")), QStringLiteral("<a>]]>b"));
        EXPECT_EQ(form->GetNotes(), QStringLiteral("uwagi <1>"));
        EXPECT_TRUE(form->SysFormat());
        ASSERT_EQ(form->DataFieldCount(), 2);
        auto p1 = form->FindDataField(QStringLiteral("P1"));
        EXPECT_EQ(static_cast<TDataFieldRW*>(p1.Get())->StoredText(), QStringLiteral("12·5"));
        EXPECT_EQ(p1->GetValueType(), VT::vt_Currency);
        // Version 1 records that input and output texts exist but not what they say, and it drops
        // the calculation lock. From version 2 on, all of these come back.
        if (version == 1) {
            EXPECT_EQ(p1->GetInputText(), QString());
            EXPECT_TRUE(p1->GetInputTextExists());
            EXPECT_TRUE(p1->GetOutputTextExists());
            EXPECT_FALSE(p1->GetCalcLock());
        } else {
            EXPECT_EQ(p1->GetInputText(), QStringLiteral("12,5"));
            EXPECT_EQ(p1->GetOutputText(), QStringLiteral("12,50 zł"));
            EXPECT_EQ(p1->GetNotes(), QStringLiteral("n"));
            EXPECT_TRUE(p1->GetCalcLock());
            EXPECT_TRUE(p1->GetValueExists());
        }
        // Only version 3 carries the transmission symbol.
        EXPECT_EQ(p1->GetTxSymbol(), version == 3 ? QStringLiteral("TX_P1") : QStringLiteral("P1"));
        ASSERT_EQ(form->ChildFormCount(), 1);
        auto child = form->GetChildFormsI(0);
        EXPECT_EQ(child->GetID(), QStringLiteral("ZAL-1"));
        EXPECT_EQ(child->GetFormSymbol(), QStringLiteral("PIT/O"));
        EXPECT_EQ(child->FindDataField(QStringLiteral("C1"))->GetAsText(), QStringLiteral("x"));
    }
}

TEST(ExchangeXml, WhichFieldsAreWritten)
{
    auto c = NewXmlContainer(1);
    TDataFormRW* form = c->NewFormObject(QStringLiteral("A"), 1, 1);
    form->AddField(QStringLiteral("EMPTY"), QString(), QString(), VT::vt_Text);
    // In version 1 a field with no value leaves no element at all.
    EXPECT_FALSE(c->GetAsXML().contains(u"<field"));

    auto c2 = NewXmlContainer(2);
    TDataFormRW* form2 = c2->NewFormObject(QStringLiteral("A"), 1, 2);
    auto blank = form2->AddField(QStringLiteral("B"), QString(), QString(), VT::vt_Text);
    // Notes made of blanks alone count as empty, so a field with nothing else is not written.
    blank->SetNotes(QStringLiteral("   "));
    EXPECT_EQ(blank->GetAsXML(), QString());
    blank->SetNotes(QStringLiteral(" x "));
    const QString field = blank->GetAsXML();
    // One visible character is enough for the notes to be written, and then their outer blanks are
    // kept. The missing value still gets no element of its own.
    EXPECT_TRUE(field.contains(QStringLiteral("<notes> x </notes>")));
    EXPECT_FALSE(field.contains(u"<value>"));
}

TEST(ExchangeXml, ReadingRules)
{
    auto c = NewXmlContainer(3);
    // No version: 1. The version-3 attribute TxSymbol is read; a child element wins.
    c->SetAsXML(QStringLiteral("<root><form id=\"F\" DefFormat=\"1\"><data_fields>"
                               "<field symbol=\"A\" type=\"_Currency\">1.5</field>"
                               "</data_fields></form><other/></root>"));
    // The unknown element beside the form is passed over without harm to the rest.
    ASSERT_EQ(c->FormCount(), 1);
    EXPECT_EQ(c->XmlVersion(), 1);
    TDataFormRW* f = c->FindForm(QStringLiteral("F"));
    // DefFormat="1" switches system format off for this form, although the container was created
    // with it on.
    EXPECT_FALSE(f->SysFormat());
    // The type name is accepted without its "vt" prefix.
    EXPECT_EQ(f->FindDataField(QStringLiteral("A"))->GetValueType(), VT::vt_Currency);

    c->SetAsXML(QStringLiteral("<root version_xml=\"3\"><form><data_fields>"
                               "<field symbol=\"A\" TxSymbol=\"TA\" type=\"vt_Text\"><value>1</value></field>"
                               "<field symbol=\"B\" TxSymbol=\"TB\" type=\"bogus\"><TxSymbol>TB2</TxSymbol></field>"
                               "</data_fields></form></root>"));
    // Still one form and not two: reading replaces what the container held before.
    ASSERT_EQ(c->FormCount(), 1);
    // The form came without an ID and received a GUID, 36 characters long.
    EXPECT_EQ(c->GetFormObject(0)->GetID().size(), 36);
    auto a = c->GetFormObject(0)->FindDataField(QStringLiteral("A"));
    EXPECT_EQ(a->GetTxSymbol(), QStringLiteral("TA"));
    auto b = c->GetFormObject(0)->FindDataField(QStringLiteral("B"));
    EXPECT_EQ(b->GetTxSymbol(), QStringLiteral("TB2"));
    // An unknown type name does not reject the field; it is read as text.
    EXPECT_EQ(b->GetValueType(), VT::vt_Text);

    // A wrong root, an unfinished text, an empty one and a version that is no number: each must
    // leave the container empty, with the form read earlier gone too.
    for (const char* bad : {"<wrong/>", "<root><form>", "", "<root version_xml=\"x\"/>"}) {
        c->SetAsXML(QString::fromUtf8(bad));
        EXPECT_EQ(c->FormCount(), 0) << bad;
    }
    // The version "x" in the last text cannot be read as a number, so it counts as 1, as a missing
    // one does.
    EXPECT_EQ(c->XmlVersion(), 1);

    // Begins as a type that none of the names below stands for, so each successful call has to
    // change it.
    VT type = VT::vt_Int;
    EXPECT_TRUE(store::ValueTypeFromName(QStringLiteral("VT_DATE"), type));
    EXPECT_EQ(type, VT::vt_Date);
    // A leading blank and a missing prefix are both accepted, and letter case does not matter.
    EXPECT_TRUE(store::ValueTypeFromName(QStringLiteral(" Bool"), type));
    EXPECT_EQ(type, VT::vt_Bool);
    EXPECT_FALSE(store::ValueTypeFromName(QStringLiteral("nic"), type));
}

TEST(ExchangeXml, SingleFormTextWrapsPlainExtraDataOnlyWhenItDoesNotParse)
{
    auto c = NewXmlContainer(3);
    TDataFormRW* form = c->NewFormObject(QStringLiteral("A"), 1, 3);
    // Present only to show that SetAsXML replaces the form's contents and does not add to them.
    form->AddField(QStringLiteral("OLD"), QString(), QStringLiteral("1"), VT::vt_Int);

    // The bare "<" and "&" make this invalid XML, so the first parse fails. The contents of
    // data_ex are then wrapped as plain text and the whole is read a second time.
    form->SetAsXML(QStringLiteral("<form id=\"A\"><data_ex_list><data_ex>k=a<b&c</data_ex></data_ex_list></form>"));
    EXPECT_EQ(form->GetDataExByName(QStringLiteral("k")), QStringLiteral("a<b&c"));
    EXPECT_FALSE(form->FindDataField(QStringLiteral("OLD")));
    EXPECT_EQ(form->GetLastErrorText(), QString()); // the wrapped text read cleanly

    // Escaped, well-formed text is read as it stands: "&lt;" is "<", not four characters.
    IntfPtr<TDataFormRW> other(core::New<TDataFormRW>(QStringLiteral("B"), 1, true, 3));
    other->SetAsXML(QStringLiteral("<form><data_ex_list><data_ex>k=a&lt;b</data_ex></data_ex_list></form>"));
    EXPECT_EQ(other->GetDataExByName(QStringLiteral("k")), QStringLiteral("a<b"));

    IntfPtr<TDataFormRW> broken(core::New<TDataFormRW>(QStringLiteral("C"), 1, true, 3));
    // Here wrapping cannot help, since the elements are never closed. The form stays empty and
    // keeps the reason as its error text.
    broken->SetAsXML(QStringLiteral("<form><data_fields>"));
    EXPECT_EQ(broken->DataFieldCount(), 0);
    EXPECT_FALSE(broken->GetLastErrorText().isEmpty());

    // A form alone round-trips through its own text.
    IntfPtr<TDataFormRW> copy(core::New<TDataFormRW>(QString(), 1, true, 3));
    // The copy starts without an ID and must take it from the text. The value with "<" and "&" now
    // went through the form's own writer, so it has to be escaped well enough to parse.
    copy->SetAsXML(form->GetAsXML());
    EXPECT_EQ(copy->GetID(), QStringLiteral("A"));
    EXPECT_EQ(copy->GetDataExByName(QStringLiteral("k")), QStringLiteral("a<b&c"));
}

TEST(ExchangeXml, SaveWritesTheCompanionText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto c = NewXmlContainer(3);
    TDataFormRW* form = c->NewFormObject(QStringLiteral("ID-1"), 1, 3);
    form->SetFormSymbol(QStringLiteral("VAT-7"));
    // This value and the next are set although the first save must not show them: their lines
    // appear only once the form is marked for sending.
    form->SetPackID(QStringLiteral("PK"));
    form->SetDigX(QStringLiteral("DX"));
    form->SetUserCaption(QStringLiteral("Deklaracja żółta"));
    const QString path = dir.filePath(QStringLiteral("eksport.xml"));
    ASSERT_TRUE(c->SaveToFile(path));

    QFile dta(dir.filePath(QStringLiteral("eksport.dta")));
    // Opened without text mode, so the line ends arrive exactly as they were written on every
    // platform.
    ASSERT_TRUE(dta.open(QIODevice::ReadOnly));
    const QByteArray bytes = dta.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = platform::DecodeCp1250(bytes).split(QStringLiteral("\r\n"));
    // The text ends with a line break, so splitting it leaves one empty string at the end; that is
    // the last entry here. The other empty entry separates the form's section from the closing
    // one.
    const QStringList expected = {
        QStringLiteral("[FORM_ID-1]"),
        QStringLiteral("symbol=VAT-7"),
        QStringLiteral("ID=ID-1"),
        QStringLiteral("Type=01"), // ToSend 0: no PackID, no DigX lines
        QStringLiteral("ToSend=0"),
        QStringLiteral("edit=1"),
        QStringLiteral("calc=1"),
        QStringLiteral("name=Deklaracja żółta"),
        QString(),
        QStringLiteral("[Dovavivazu]"),
        QStringLiteral("xmlPath=") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
        QStringLiteral("Count=1"),
        QString(),
    };
    EXPECT_EQ(lines, expected);

    // The first member sets ToSend, which brings in the PackID and DigXNameZ lines. VelmaFormDef
    // gives the companion text of the latest save, so the file need not be read again.
    form->SetVelmaFormParam({1, 1, 1});
    ASSERT_TRUE(c->SaveToFile(path));
    EXPECT_TRUE(c->VelmaFormDef().contains(QStringLiteral("PackID=PK")));
    EXPECT_TRUE(c->VelmaFormDef().contains(QStringLiteral("DigXNameZ=DX")));

    auto back = NewXmlContainer(1);
    EXPECT_EQ(back->LoadFromFile(path), 1);
    EXPECT_EQ(back->GetFormObject(0)->GetFormSymbol(), QStringLiteral("VAT-7"));
    // A missing file counts as no forms read.
    EXPECT_EQ(back->LoadFromFile(dir.filePath(QStringLiteral("brak.xml"))), 0);
    // Saving into a folder that does not exist, or to an empty path, has to report failure to the
    // caller.
    EXPECT_FALSE(c->SaveToFile(dir.filePath(QStringLiteral("brak/eksport.xml"))));
    EXPECT_FALSE(c->SaveToFile(QString()));
}

// The generation a saved pair holds: the caption "G<n>" of its one form (0: none).
int ExportGenerationOfXml(const QString& Path)
{
    auto c = NewXmlContainer(3);
    // A file that is missing, or that does not hold exactly one form, counts as generation 0.
    if (!QFile::exists(Path) || c->LoadFromFile(Path) != 1)
        return 0;
    // Drops the leading letter, so "G17" gives 17.
    return c->GetFormObject(0)->GetUserCaption().mid(1).toInt();
}

int ExportGenerationOfDta(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The caption is in the "name" line of the companion. The prefix "name=G" is six characters
    // long, so "name=G17" gives 17.
    for (const QString& line : platform::DecodeCp1250(file.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("name=G")))
            return line.mid(6).toInt();
    // No such line counts as generation 0, the same as on the XML side, so the two results can be
    // compared directly.
    return 0;
}

// An export killed at any moment: an XML on the disk always has its companion text
// of the same save or a later one, never an older one.
TEST(ExchangeXml, AnExportKilledAtAnyMomentNeverLeavesTheXmlAheadOfItsCompanion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xml = dir.filePath(QStringLiteral("eksport.xml"));
    const QString dta = dir.filePath(QStringLiteral("eksport.dta"));
    testsupport::TKillLoopOptions options;
    options.kills = 40;
    options.budget = std::chrono::seconds(4);
    options.maxDelay = std::chrono::microseconds(20000);
    options.seed = 183;
    // The first function is the save that gets killed; the second looks at the files left behind
    // and returns a description of what is wrong, or an empty string.
    const auto problems = testsupport::KillWhileSaving(
        options,
        [&](int iteration) {
            auto c = NewXmlContainer(3);
            TDataFormRW* form = c->NewFormObject(QStringLiteral("ID-1"), 1, 3);
            form->SetFormSymbol(QStringLiteral("VAT-7"));
            // The caption goes into the XML and into the companion's name line, so one number
            // dates both files.
            form->SetUserCaption(QStringLiteral("G%1").arg(iteration));
            c->SaveToFile(xml);
        },
        [&]() -> std::string {
            const int ofXml = ExportGenerationOfXml(xml);
            const int ofDta = ExportGenerationOfDta(dta);
            // Just one direction is an error. XML 5 beside companion 6 is what a kill between the
            // two writes leaves when the companion goes first; XML 5 beside companion 4 means the
            // order was broken. A missing companion counts as 0 and is reported as soon as a
            // readable XML exists.
            if (ofXml > ofDta)
                return "the XML of save " + std::to_string(ofXml) + " beside the companion of save "
                    + std::to_string(ofDta);
            return {};
        });
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(ExchangeXml, LineBreaksAndLeadingMarksReadBackAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wymiana.xml"));
    // Version 1 holds the value directly inside the field element, version 3 in a child element,
    // so the two take different paths through writer and reader.
    for (int version : {1, 3}) {
        SCOPED_TRACE(version);
        auto out = NewXmlContainer(version);
        TDataFormRW* form = out->NewFormObject(QStringLiteral("ID-1"), 1, version);
        form->SetFormSymbol(QStringLiteral("PIT-37"));
        // An XML parser turns a plain line break inside an attribute into a blank, so this value
        // survives only if its breaks are written as character references.
        form->SetAlias(QStringLiteral("a\r\nb"));
        // Mixes all three kinds of line end with "]]>". Parsers turn "\r\n" and a lone "\r" into
        // "\n", so the carriage returns have to be written in a way that escapes this.
        form->SetDataExByName(QStringLiteral("Zal"), QStringLiteral("raz\r\ndwa\rtrzy\n]]>\r\n"));
        // U+FEFF at the start of a text is easily taken for a byte order mark and dropped; here it
        // is part of the value.
        form->SetNotes(QStringLiteral("\uFEFFuwagi\r\n"));
        auto field = form->AddField(QStringLiteral("P1"), QString(), QStringLiteral("\uFEFFa\r\nb"), VT::vt_Text);
        field->SetNotes(QStringLiteral("\uFEFFn"));
        ASSERT_TRUE(out->SaveToFile(path));
        // The string and the file are both tried, because the file adds a step through bytes in
        // which marks and line ends could change.
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile);
            auto in = NewXmlContainer(3);
            if (fromFile)
                ASSERT_EQ(in->LoadFromFile(path), 1);
            else
                in->SetAsXML(out->GetAsXML());
            TDataFormRW* back = in->FindForm(QStringLiteral("ID-1"));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->GetAlias(), QStringLiteral("a\r\nb"));
            EXPECT_EQ(back->GetDataExByName(QStringLiteral("Zal")), QStringLiteral("raz\r\ndwa\rtrzy\n]]>\r\n"));
            EXPECT_EQ(back->GetNotes(), QStringLiteral("\uFEFFuwagi\r\n"));
            auto p1 = back->FindDataField(QStringLiteral("P1"));
            ASSERT_TRUE(p1);
            EXPECT_EQ(static_cast<TDataFieldRW*>(p1.Get())->StoredText(), QStringLiteral("\uFEFFa\r\nb"));
            // Notes on a field are not carried by version 1, so they are compared for version 3
            // alone.
            if (version == 3) {
                EXPECT_EQ(p1->GetNotes(), QStringLiteral("\uFEFFn"));
            }
        }
    }
}

TEST(ExchangeXml, AValueXmlCannotHoldRefusesTheWriteNamingIt)
{
    // Such characters come from stored documents and older programs' data: a file that
    // would not parse again is never written.
    struct Case
    {
        // "name" labels the row in a failure report, "fill" puts one bad character into an
        // otherwise good form, and "named" is the part of the error message that must point to it.
        const char* name;
        std::function<void(TDataFormRW&)> fill;
        QString named;
    };
    // A string of length one and not an empty one: as a whole alias it must still be refused and
    // not pass for a missing value.
    const QString nul(QChar(u'\0'));
    // Control characters, U+0000, U+FFFF and half of a surrogate pair all lie outside what XML 1.0
    // allows. A field is named in the message by its symbol, other values by their element or
    // attribute, and a child form by its ID as well.
    const Case cases[] = {
        {"field value", [](TDataFormRW& f) { f.AddField(QStringLiteral("P7"), QString(), QStringLiteral("a\u0001b"), VT::vt_Text); },
         QStringLiteral("pole \"P7\" zawiera znak U+0001")},
        {"field notes", [](TDataFormRW& f) { f.AddField(QStringLiteral("P8"), QString(), QStringLiteral("x"), VT::vt_Text)->SetNotes(QStringLiteral("\u001B[0m")); },
         QStringLiteral("pole \"P8\" zawiera znak U+001B")},
        {"extra data", [](TDataFormRW& f) { f.SetDataExByName(QStringLiteral("Z"), QStringLiteral("\uFFFF")); },
         QStringLiteral("wartość \"data_ex\" zawiera znak U+FFFF")},
        {"alias", [nul](TDataFormRW& f) { f.SetAlias(QStringLiteral("przed") + nul + QStringLiteral("po")); },
         QStringLiteral("wartość \"alias\" zawiera znak U+0000")},
        {"alias of one null", [nul](TDataFormRW& f) { f.SetAlias(nul); },
         QStringLiteral("wartość \"alias\" zawiera znak U+0000")},
        {"notes", [](TDataFormRW& f) { f.SetNotes(QString(QChar(0xD800))); },
         QStringLiteral("wartość \"notes\" zawiera znak U+D800")},
        {"child form", [](TDataFormRW& f) { f.NewChildForm(QStringLiteral("ZAL"), 1)->SetUserCaption(QStringLiteral("\u0007")); },
         QStringLiteral("Dane formularza ZAL nie zostały zapisane w XML: wartość \"name\" zawiera znak U+0007")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wymiana.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = NewXmlContainer(3);
        TDataFormRW* form = out->NewFormObject(QStringLiteral("ID-1"), 1, 3);
        form->SetFormSymbol(QStringLiteral("PIT-37"));
        c.fill(*form);
        EXPECT_FALSE(out->SaveToFile(path));
        EXPECT_FALSE(QFile::exists(path)) << "nothing is written";
        // The refusal covers the whole text: one bad value leaves the container's XML empty, not
        // merely short of that value, and the same goes for the form's own XML.
        EXPECT_TRUE(out->GetAsXML().isEmpty());
        EXPECT_TRUE(form->GetAsXML().isEmpty());
        // Asked of the outer form in every case, so a fault inside a child form has to be passed
        // up to it.
        EXPECT_TRUE(form->GetLastErrorText().contains(c.named)) << form->GetLastErrorText().toStdString();
    }
    // A surrogate pair is one character that XML holds.
    auto out = NewXmlContainer(3);
    // In UTF-16 this character is the pair D83D DE00. The check must therefore judge pairs
    // together: looking at single units, it would refuse this text just like the lone D800 above.
    out->NewFormObject(QStringLiteral("ID-1"), 1, 3)->SetNotes(QStringLiteral("\U0001F600"));
    auto in = NewXmlContainer(3);
    in->SetAsXML(out->GetAsXML());
    ASSERT_EQ(in->FormCount(), 1);
    EXPECT_EQ(in->FindForm(QStringLiteral("ID-1"))->GetNotes(), QStringLiteral("\U0001F600"));
}

} // namespace
