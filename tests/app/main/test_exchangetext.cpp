// The exchange text of copied documents: golden section texts, the reader, the
// paste's mapping of lines onto a target and the simple-text conversion.
#include "app/exchange/exchangetext.h"
#include "platform/runtime/text.h"

#include <gtest/gtest.h>

namespace {

using app::TExchangeField;
using app::TExchangeIni;

// The fields of a small form: P_1 text, P_2 amount with a data link, P_3 read-only
// with a user symbol "-3", P_4 editable with "-4", P_5 hidden.
std::optional<TExchangeField> ExTextFieldOf(const QString& Symbol)
{
    // Each branch changes just what its case needs. The golden text below shows the untouched
    // defaults: a field is visible and editable, its type is written as VT=0 and its empty caption
    // as "CPT=".
    TExchangeField f;
    if (Symbol == u"P_1") {
        // The line break has to come out as one blank, "1. Nazwisko podatnika", because a raw CR
        // LF would end the field's line in the section.
        f.Caption = QStringLiteral("1. Nazwisko\r\npodatnika");
        f.UserSymbol = QStringLiteral("1");
    } else if (Symbol == u"P_2") {
        // 3 | 0x80 is 131, yet the golden line shows VT=3: the high bit is masked off before the
        // type is written.
        f.ValueType = 3 | 0x80;
        f.Caption = QStringLiteral("2. Kwota");
        f.SectionID = QStringLiteral("PODATNIK");
        f.SectionName = QStringLiteral("Dane podatnika");
        // Two symbols joined by a comma force quotes around the whole item, "LS=NIP,PESEL";
        // without them the split would end the item after NIP.
        f.LinkSymbols = {QStringLiteral("NIP"), QStringLiteral("PESEL")};
        f.UserSymbol = QStringLiteral("2");
    } else if (Symbol == u"P_3") {
        // A read-only field keeps the minus of its user symbol, so "-3" is written as US=-3. The
        // next branch is the counterpart: an editable field loses the minus and "-4" becomes US=4.
        f.Editable = false;
        f.UserSymbol = QStringLiteral("-3");
    } else if (Symbol == u"P_4") {
        f.UserSymbol = QStringLiteral("-4");
    } else if (Symbol == u"P_5") {
        // A hidden field still has a description, but its line must stay "P_5=V=ukryte" with no
        // items added.
        f.Visible = false;
    } else {
        // No field is known under this symbol. The line for Q_9 is then written unchanged rather
        // than dropped.
        return std::nullopt;
    }
    return f;
}

// One header line, one line for each case of ExTextFieldOf and one line without a field. The order
// matters, since the golden section lists them in the same order.
const QStringList kExTextLines{QStringLiteral("#DataVersion=1"), QStringLiteral("P_1=V=Kowalski"),
                               QStringLiteral("P_2=V=12·50"),    QStringLiteral("P_3=V=x"),
                               QStringLiteral("P_4=V=y"),        QStringLiteral("P_5=V=ukryte"),
                               QStringLiteral("Q_9=V=bez pola")};

// The caption is quoted twice. It first gets its own quotes as a value, then the whole item is
// quoted because it holds a blank and quotes, which doubles the inner ones: "CAPT=""Zeznanie
// Kowalskiego""".
TEST(ExchangeText, ATopLevelDocumentWithoutTabCaptionHasFiveItemsAndDoubledQuotes)
{
    app::TExchangeSectionName name;
    name.ID = QStringLiteral("{A1}");
    name.Symbol = QStringLiteral("PDR-1");
    name.ShortCaption = QStringLiteral("PDR-1");
    name.UserCaption = QStringLiteral("Zeznanie Kowalskiego");
    name.Ext = true;
    const QString section = app::MakeDocumentSectionName(name);
    EXPECT_EQ(section, QStringLiteral("ID={A1},SYM=PDR-1,SCAPT=PDR-1,\"CAPT=\"\"Zeznanie Kowalskiego\"\"\",EXT=1"));
    const QStringList items = app::ExchangeSplitCommaText(section);
    ASSERT_EQ(items.size(), 5);
    // Splitting takes off the outer quotes and halves the doubled ones. The caption's own pair is
    // part of the value and is still there.
    EXPECT_EQ(app::ExchangeItem(items, u"CAPT"), QStringLiteral("\"Zeznanie Kowalskiego\""));
    EXPECT_TRUE(app::IsDocumentSectionName(section));
}

// Without a tab caption the attachment gets the user caption in its own quotes, followed by SCAPT.
// A tab caption replaces both items and carries no quotes of its own, only those the item needs
// for its blank.
TEST(ExchangeText, AnAttachmentTakesTheTabCaptionOrQuotedCaptionThenShortCaption)
{
    app::TExchangeSectionName name;
    name.ID = QStringLiteral("Z1");
    name.Symbol = QStringLiteral("PDR-1Z");
    name.TopLevel = false;
    name.UserCaption = QStringLiteral("Załącznik");
    name.ShortCaption = QStringLiteral("ZAŁ");
    EXPECT_EQ(app::MakeDocumentSectionName(name),
              QStringLiteral("ID=Z1,SYM=PDR-1Z,\"CAPT=\"\"Załącznik\"\"\",SCAPT=ZAŁ"));
    // The user caption and short caption set above are still in the name, so this second text
    // shows that the tab caption wins over them and does not merely fill a gap.
    name.TabCaption = QStringLiteral("2) Załącznik");
    EXPECT_EQ(app::MakeDocumentSectionName(name), QStringLiteral("ID=Z1,SYM=PDR-1Z,\"CAPT=2) Załącznik\""));
}

TEST(ExchangeText, TheExtendedSectionIsGolden)
{
    TExchangeIni ini;
    // The extended form asks the callback about the symbols and appends what it learns to each
    // line. It also writes a SECTIONS_ section before the document's own, pairing section IDs with
    // names; P_2 alone has a section, hence the single PODATNIK entry.
    app::WriteDocumentSections(ini, QStringLiteral("ID=D1,SYM=F"), kExTextLines, true, &ExTextFieldOf);
    EXPECT_EQ(ini.Text(),
              QStringLiteral("[SECTIONS_ID=D1,SYM=F]\r\n"
                             "PODATNIK=Dane podatnika\r\n"
                             "\r\n"
                             "[ID=D1,SYM=F]\r\n"
                             "#DataVersion=1\r\n"
                             "P_1=V=Kowalski,VT=0,\"CPT=1. Nazwisko podatnika\",US=1\r\n"
                             "P_2=V=12·50,VT=3,\"CPT=2. Kwota\",SID=PODATNIK,\"LS=NIP,PESEL\",US=2\r\n"
                             "P_3=V=x,VT=0,CPT=,US=-3\r\n"
                             "P_4=V=y,VT=0,CPT=,US=4\r\n"
                             "P_5=V=ukryte\r\n"
                             "Q_9=V=bez pola\r\n"
                             "\r\n"));
    // The plain form leaves every line as the text form gave it.
    TExchangeIni plain;
    // With the flag off the same callback must have no effect: no items are appended and no
    // SECTIONS_ section appears, even though P_2 still has a section.
    app::WriteDocumentSections(plain, QStringLiteral("ID=D1"), kExTextLines, false, &ExTextFieldOf);
    EXPECT_EQ(plain.Sections(), QStringList{QStringLiteral("ID=D1")});
    EXPECT_EQ(plain.ReadSectionValues(QStringLiteral("ID=D1")), kExTextLines);
}

TEST(ExchangeText, TheReaderKeepsSectionsAndOverwritesKeys)
{
    TExchangeIni ini;
    // The text mixes the reader's edge cases: a key before the first section and a comment line
    // are dropped, blanks around name and value are trimmed, [id=a] continues [ID=A] whatever the
    // case, and "bez" is kept although it has no equals sign.
    ini.SetText(QStringLiteral("przed=1\n; uwaga\n[ID=A]\n a = 1 \nb=2\n[SECTIONS_ID=A]\nX=Y\n[id=a]\nA=3\nbez\n\n"));
    EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("ID=A"), QStringLiteral("SECTIONS_ID=A")}));
    // Loading appends and does not merge keys: "a=1" from the first part of the section and "A=3"
    // from its second part both remain, in the order read.
    EXPECT_EQ(
        ini.ReadSectionValues(QStringLiteral("ID=A")),
        (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("A=3"), QStringLiteral("bez")}));
    // Unlike loading, a write looks the key up first. Section "id=A" and key "B" differ from the
    // stored ones in case alone, so reading "b" of "ID=A" afterwards gives 9 and no longer 2.
    ini.WriteString(QStringLiteral("id=A"), QStringLiteral("B"), QStringLiteral("9"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ID=A"), QStringLiteral("b")), QStringLiteral("9"));
    ini.EraseSection(QStringLiteral("ID=A"));
    EXPECT_EQ(ini.Sections(), QStringList{QStringLiteral("SECTIONS_ID=A")});
    EXPECT_EQ(ini.ReadString(QStringLiteral("SECTIONS_ID=A"), QStringLiteral("x")), QStringLiteral("Y"));
}

// The format trims a line of the characters up to the blank only: the engine's
// thousands character U+00A0 and other Unicode spaces at a line's end are data.
TEST(ExchangeText, WrittenAndReadBackKeepsUnicodeSpacesAtTheEndsOfLines)
{
    struct Row
    {
        const char* what;
        QString name;
        QString value;
        // Equal to the value in each row but the last, where the blank and tabs around V=1 are
        // trimmed.
        QString readBack;
    };
    const Row rows[] = {
        {"a no-break space as the thousands character", QStringLiteral("#ThChar"), QStringLiteral(u"\u00A0"),
         QStringLiteral(u"\u00A0")},
        {"a thin space as the decimal character", QStringLiteral("#DecChar"), QStringLiteral(u"\u2009"),
         QStringLiteral(u"\u2009")},
        {"a value ending in a no-break space", QStringLiteral("1"), QStringLiteral(u"V=12,US=a\u00A0"),
         QStringLiteral(u"V=12,US=a\u00A0")},
        {"an ideographic space before a value", QStringLiteral(u"\u3000x"), QStringLiteral(u"\u3000v"),
         QStringLiteral(u"\u3000v")},
        {"blanks and controls are the format's own", QStringLiteral("2"), QStringLiteral(" \tV=1\t "),
         QStringLiteral("V=1")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TExchangeIni written;
        written.WriteString(QStringLiteral("ID=A"), row.name, row.value);
        // The value goes through the whole text and back, so trimming on the writing or on the
        // reading side would both show here.
        TExchangeIni read;
        read.SetText(written.Text());
        EXPECT_EQ(read.ReadString(QStringLiteral("ID=A"), row.name), row.readBack);
        // A line merged into a text is read the same way.
        TExchangeIni merged;
        // The value may hold equals signs itself, as in "V=12,US=a", so the line has to be split
        // at its first one.
        merged.AddLine(QStringLiteral("ID=A"), row.name + u'=' + row.value);
        EXPECT_EQ(merged.ReadString(QStringLiteral("ID=A"), row.name), row.readBack);
    }
    // The item the value ends with keeps its last character.
    TExchangeIni read;
    // The no-break space stands directly before the line end, the place where a trim of all
    // Unicode spaces would eat it. It belongs to US, the last item.
    read.SetText(QStringLiteral(u"[ID=A]\r\n1=V=12,US=a\u00A0\r\n"));
    // value(0) yields an empty string when nothing was read, so a broken reader fails the
    // expectation below instead of indexing past the end.
    const app::TExchangeLine line = app::ParseExchangeLine(read.ReadSectionValues(QStringLiteral("ID=A")).value(0));
    EXPECT_EQ(app::ExchangeItem(line.Items, u"US"), QStringLiteral(u"a\u00A0"));
}

// A line break inside a written name or value would end the line there: it is written
// as a blank, and every line reads back.
TEST(ExchangeText, ALineBreakInsideANameOrValueIsWrittenAsABlank)
{
    TExchangeIni written;
    // The section name, the key and the value each hold a break of a different kind. CR LF, LF and
    // CR are each replaced by a single blank, so "a\r\nb" becomes "a b" and not two blanks.
    written.WriteString(QStringLiteral("ID=A,\"CAPT=a\r\nb\""), QStringLiteral("x\ny"), QStringLiteral("1\r2"));
    // The section is named with its raw line break again. This write must still find the section
    // stored with a blank, otherwise the text would hold two sections and not one with two lines.
    written.WriteString(QStringLiteral("ID=A,\"CAPT=a\r\nb\""), QStringLiteral("z"), QStringLiteral("3"));
    TExchangeIni read;
    read.SetText(written.Text());
    ASSERT_EQ(read.Sections(), QStringList{QStringLiteral("ID=A,\"CAPT=a b\"")});
    EXPECT_EQ(read.ReadSectionValues(read.Sections().value(0)),
              (QStringList{QStringLiteral("x y=1 2"), QStringLiteral("z=3")}));
}

TEST(ExchangeText, TheEscapePairBecomesALineBreak)
{
    // The pair U+02D9 U+0163 becomes CR LF. The second U+02D9 is followed by "c", so it is
    // ordinary text and stays.
    EXPECT_EQ(app::ExchangeLineBreaks(QStringLiteral(u"a\u02D9\u0163b\u02D9c")), QStringLiteral(u"a\r\nb\u02D9c"));
}

// --- The paste's mapping ---------------------------------------------------------------

struct ExTextMapRow
{
    const char* name;
    QStringList source;
    // Lines of the form "ID=name". The SID item of a field line is looked up here, and sections of
    // source and target are compared by the name found, as their IDs differ between documents.
    QStringList sourceSections;
    QStringList target;
    QStringList targetSections;
    app::TPasteMapOptions options;
    // A mapped line takes the name of the target field and keeps everything after the equals sign
    // from the source line, including the source's own SID and LS.
    QStringList expected;
};

// Options of the rows that pair lines through shared LS symbols; everything else stays at its
// default.
app::TPasteMapOptions ExTextDaneStale()
{
    app::TPasteMapOptions o;
    o.DaneStale = true;
    return o;
}

TEST(ExchangeText, PasteMappingTable)
{
    const QStringList targetSections{QStringLiteral("T1=Dane podatnika"), QStringLiteral("T2=Adres"),
                                     QStringLiteral("T3=Inne")};
    // K_1 and K_2 share NIP within T1, so the order of use shows. K_4 is the one field already
    // filled, and K_5 has neither SID nor LS, which leaves it out of reach of the link passes.
    const QStringList target{QStringLiteral("K_1=V=,SID=T1,LS=NIP,US=1"),
                             QStringLiteral("K_2=V=,SID=T1,\"LS=PESEL,NIP\",US=2"),
                             QStringLiteral("K_3=V=,SID=T2,LS=MIASTO,US=3"),
                             QStringLiteral("K_4=V=stare,SID=T3,LS=TEL,US=4"), QStringLiteral("K_5=V=,US=5")};
    app::TPasteMapOptions ignore;
    ignore.IgnorujNumery = true;
    // Lines are handed to these fields in turn: A goes to K_3 and B to K_4, overwriting "stare".
    // The list is then used up and C keeps its own name.
    ignore.ItemsOut = {QStringLiteral("K_3"), QStringLiteral("K_4")};
    app::TPasteMapOptions keep;
    // With replacing off, K_4 holds "stare" and its line is dropped, while the empty K_5 takes its
    // value.
    keep.Zastepuj = false;
    // The first three rows fall through the passes. P_1 takes K_1 and P_2 the next free NIP field,
    // K_2. " 1. Ad res" matches "Adres" once its number and blanks are gone. "Telefony" matches no
    // section, so TEL finds K_4 in any of them, while FAX and a line without LS go nowhere. Header
    // lines are dropped in this mode.
    const std::vector<ExTextMapRow> rows{
        {"pass 1: same section name, first unused field sharing a symbol",
         {QStringLiteral("#DecChar=."), QStringLiteral("P_1=V=111,SID=S,LS=NIP"),
          QStringLiteral("P_2=V=222,SID=S,LS=NIP")},
         {QStringLiteral("S=Dane podatnika")},
         target,
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_1=V=111,SID=S,LS=NIP"), QStringLiteral("K_2=V=222,SID=S,LS=NIP")}},
        {"pass 2: numbering and blanks ignored",
         {QStringLiteral("P_1=V=Kraków,SID=S,LS=MIASTO")},
         {QStringLiteral("S= 1. Ad res")},
         target,
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_3=V=Kraków,SID=S,LS=MIASTO")}},
        {"pass 3: any section; unmapped lines dropped",
         {QStringLiteral("P_1=V=555,SID=S,LS=TEL"), QStringLiteral("P_2=V=x,SID=S,LS=FAX"),
          QStringLiteral("P_3=V=bez,US=3")},
         {QStringLiteral("S=Telefony")},
         target,
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_4=V=555,SID=S,LS=TEL")}},
        {"by position from the start field, header lines kept",
         {QStringLiteral("#DecChar=."), QStringLiteral("A=V=1"), QStringLiteral("B=V=2"), QStringLiteral("C=V=3")},
         {},
         target,
         targetSections,
         ignore,
         {QStringLiteral("#DecChar=."), QStringLiteral("K_3=V=1"), QStringLiteral("K_4=V=2"), QStringLiteral("C=V=3")}},
        {"\"Zastąp niepuste\" off keeps a filled field",
         {QStringLiteral("K_4=V=nowe"), QStringLiteral("K_5=V=5")},
         {},
         target,
         targetSections,
         keep,
         {QStringLiteral("K_5=V=5")}},
    };
    for (const ExTextMapRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Whole lists are compared, so a dropped line, an extra line or a changed order fails as
        // much as a wrong name does.
        EXPECT_EQ(app::MapPasteLines(row.source, row.sourceSections, row.target, row.targetSections, row.options),
                  row.expected);
    }
}

// The link items are read as the comma text splits them, and the passes choose among
// fields sharing a symbol by section and target order.
TEST(ExchangeText, PasteMappingReadsLinksAndChoosesAmongSharedSymbols)
{
    const QStringList targetSections{QStringLiteral("T1=Dane"), QStringLiteral("T2=Adres")};
    // In the fifth row P_1 takes K_1, P_2 skips it as used and K_2 as another section and takes
    // K_3, P_3 takes K_2, and P_4 finds nothing left. The result follows the source lines, which
    // is why K_3 precedes K_2. In the last row K_1 wins through A although B stands first in LS:
    // target order decides, not symbol order.
    const std::vector<ExTextMapRow> rows{
        {"a quoted LS with doubled quotes",
         {QStringLiteral("P=V=1,SID=S,LS=A\"B")},
         {QStringLiteral("S=Dane")},
         {QStringLiteral("K_1=V=,SID=T1,\"LS=A\"\"B,C\"")},
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_1=V=1,SID=S,LS=A\"B")}},
        {"item names in any case, blanks separating items",
         {QStringLiteral("P=V=1,sid=S ls=NIP")},
         {QStringLiteral("S=Dane")},
         {QStringLiteral("K_1=V=,SID=T1,LS=NIP")},
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_1=V=1,sid=S ls=NIP")}},
        {"the first SID item counts",
         {QStringLiteral("P=V=1,SID=X,SID=S,LS=NIP")},
         {QStringLiteral("S=Dane"), QStringLiteral("X=Adres")},
         {QStringLiteral("K_1=V=,SID=T1,LS=NIP"), QStringLiteral("K_2=V=,SID=T2,LS=NIP")},
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_2=V=1,SID=X,SID=S,LS=NIP")}},
        {"a target ID listed under two names matches either",
         {QStringLiteral("P=V=1,SID=S,LS=NIP")},
         {QStringLiteral("S=Dane")},
         {QStringLiteral("K_1=V=,SID=T2,LS=NIP"), QStringLiteral("K_2=V=,SID=T1,LS=NIP")},
         {QStringLiteral("T2=Adres"), QStringLiteral("T2=Dane")},
         ExTextDaneStale(),
         {QStringLiteral("K_1=V=1,SID=S,LS=NIP")}},
        {"used fields skipped, the section kept, surplus lines dropped",
         {QStringLiteral("P_1=V=1,SID=A,LS=NIP"), QStringLiteral("P_2=V=2,SID=A,LS=NIP"),
          QStringLiteral("P_3=V=3,SID=B,LS=NIP"), QStringLiteral("P_4=V=4,SID=B,LS=NIP")},
         {QStringLiteral("A=Dane"), QStringLiteral("B=Adres")},
         {QStringLiteral("K_1=V=,SID=T1,LS=NIP"), QStringLiteral("K_2=V=,SID=T2,LS=NIP"),
          QStringLiteral("K_3=V=,SID=T1,\"LS=NIP,NIP\"")},
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_1=V=1,SID=A,LS=NIP"), QStringLiteral("K_3=V=2,SID=A,LS=NIP"),
          QStringLiteral("K_2=V=3,SID=B,LS=NIP")}},
        {"the earliest target field among the line's symbols",
         {QStringLiteral("P=V=1,SID=S,\"LS=B,,A\"")},
         {QStringLiteral("S=Dane")},
         {QStringLiteral("K_1=V=,SID=T1,LS=A"), QStringLiteral("K_2=V=,SID=T1,LS=B")},
         targetSections,
         ExTextDaneStale(),
         {QStringLiteral("K_1=V=1,SID=S,\"LS=B,,A\"")}},
    };
    for (const ExTextMapRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(app::MapPasteLines(row.source, row.sourceSections, row.target, row.targetSections, row.options),
                  row.expected);
    }
}

TEST(ExchangeText, SectionKeysOfThePasses)
{
    // Without numbering removal just the blanks go, inside the text as well as at its ends; the
    // "1." stays part of the key.
    EXPECT_EQ(app::PasteSectionKey(QStringLiteral(" 1. Dane  podatnika "), false), QStringLiteral("1.Danepodatnika"));
    EXPECT_EQ(app::PasteSectionKey(QStringLiteral(" 1. Dane  podatnika "), true), QStringLiteral("Danepodatnika"));
    // More than one leading part can go: both "A." and "1." are removed here.
    EXPECT_EQ(app::PasteSectionKey(QStringLiteral("A.1.Dane"), true), QStringLiteral("Dane"));
    // A two-digit number is not taken for numbering, so "12." stays and merely the blank after it
    // disappears. Such a section matches in the second pass only when the other name carries the
    // same number.
    EXPECT_EQ(app::PasteSectionKey(QStringLiteral("12. Dane"), true), QStringLiteral("12.Dane"));
}

// --- Simple texts --------------------------------------------------------------------------

TEST(ExchangeText, SimpleTextConversion)
{
    // A fixed identifier in place of a generated one, so the converted text can be compared as a
    // whole.
    auto id = [] { return QStringLiteral("{ID}"); };
    QString out, error;
    const QString exchange = QStringLiteral("[ID=X]\r\n#DataVersion=1\r\nP_1=V=a\r\n");
    ASSERT_TRUE(app::ConvertSimpleTextToExchange(exchange, QStringLiteral("plik.txt"), out, error, id));
    EXPECT_EQ(out, exchange) << "an exchange text stays as it is";

    // There is a symbol but no numbered "p" line. The conversion returns false and the message
    // names the file as it was passed in.
    EXPECT_FALSE(app::ConvertSimpleTextToExchange(QStringLiteral("Symbol=PDR-1\nx=1\n"), QStringLiteral("dane.txt"),
                                                  out, error, id));
    EXPECT_EQ(error, QStringLiteral("Dane dane.txt nie są danymi dla formularza."));

    // The "p" may be in either case and is cut off, leaving the numbers 1 and 2 as keys. The value
    // 12,5 holds a comma, so its item is quoted. Of the pair U+02D9 U+0163 the first character
    // alone remains in the converted value.
    ASSERT_TRUE(
        app::ConvertSimpleTextToExchange(QStringLiteral(u"Symbol=PDR-1\r\np1=Jan\u02D9\u0163Kowalski\r\nP2=12,5\r\n"),
                                         QStringLiteral("moje dane SYM=X, 2025.txt"), out, error, id));
    EXPECT_EQ(out,
              QStringLiteral(u"[ID={ID},SYM=PDR-1,\"CAPT=moje dane SYM=X, 2025.txt\"]\r\n"
                             u"#SymFormat=user\r\n#DecChar=.\r\n#ThChar=\r\n#DateChar=~\r\n"
                             u"#DateFormat=yyyy-MM-dd\r\n1=V=Jan\u02D9Kowalski\r\n2=\"V=12,5\"\r\n"));
    // The name with blanks reads back whole: the caption and no second SYM.
    TExchangeIni ini;
    ini.SetText(out);
    const QStringList items = app::ExchangeSplitCommaText(ini.Sections().value(0));
    // ID, SYM and CAPT. Were the caption not quoted, its blanks and comma would split it and
    // "SYM=X" would pass for an item of its own.
    EXPECT_EQ(items.size(), 3);
    EXPECT_EQ(app::ExchangeItem(items, u"CAPT"), QStringLiteral("moje dane SYM=X, 2025.txt"));
    EXPECT_EQ(app::ExchangeItem(items, u"SYM"), QStringLiteral("PDR-1"));
    // Reading a key returns the raw text after the equals sign; the quotes go away when the items
    // are split, not here.
    EXPECT_EQ(ini.ReadString(ini.Sections().value(0), QStringLiteral("2")), QStringLiteral("\"V=12,5\""));

    // A lone CR ends a line, as the reader of the result ends it.
    ASSERT_TRUE(
        app::ConvertSimpleTextToExchange(QStringLiteral("Symbol=F\rx\rp1=a"), QStringLiteral("c"), out, error, id));
    // The reader is reused: loading a text replaces what it held, so the first section is now the
    // one with SYM=F. Had the lone CR not ended the line, the symbol would have swallowed "x" and
    // the p1 line.
    ini.SetText(out);
    EXPECT_EQ(app::ExchangeItem(app::ExchangeSplitCommaText(ini.Sections().value(0)), u"SYM"), QStringLiteral("F"));
    EXPECT_EQ(ini.ReadString(ini.Sections().value(0), QStringLiteral("1")), QStringLiteral("V=a"));
}

// A file's name may hold a line break: the converted text still reads back as one
// document section with the caption on one line and every field line.
TEST(ExchangeText, ASimpleTextFromAFileWhoseNameHoldsALineBreakReadsBack)
{
    auto id = [] { return QStringLiteral("{ID}"); };
    for (const QString& caption :
         {QStringLiteral("dane\nkopia.txt"), QStringLiteral("dane\r\nkopia.txt"), QStringLiteral("dane\rkopia.txt")}) {
        SCOPED_TRACE(caption.toStdString());
        QString out, error;
        ASSERT_TRUE(
            app::ConvertSimpleTextToExchange(QStringLiteral("p1=Jan\r\np2=Kowalski\r\n"), caption, out, error, id));
        TExchangeIni ini;
        ini.SetText(out);
        // A raw break in the caption would cut the section header in two, and the rest of the name
        // would no longer belong to it. One section proves the header stayed on one line.
        ASSERT_EQ(ini.Sections().size(), 1);
        const QString section = ini.Sections().value(0);
        EXPECT_TRUE(app::IsDocumentSectionName(section));
        EXPECT_EQ(app::ExchangeItem(app::ExchangeSplitCommaText(section), u"CAPT"), QStringLiteral("dane kopia.txt"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("1")), QStringLiteral("V=Jan"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("2")), QStringLiteral("V=Kowalski"));
    }
}

TEST(ExchangeText, ImportedFilesAreDecodedByMarkThenUtf8ThenWindows1250)
{
    EXPECT_EQ(app::DecodeImportFile(QByteArray("\xEF\xBB\xBFp1=\xC5\x82")), QStringLiteral("p1=ł"));
    EXPECT_EQ(app::DecodeImportFile(QByteArray("p1=\xC5\x82")), QStringLiteral("p1=ł"));
    // B3 and B9 are continuation bytes with no lead byte before them, so the text is not valid
    // UTF-8 and is read as Windows-1250, where they are ł and ą.
    EXPECT_EQ(app::DecodeImportFile(QByteArray("p1=\xB3\xB9")), QStringLiteral("p1=łą"));
    // FF FE marks UTF-16 little-endian, and "p" is the bytes 70 00. The length 4 has to be given,
    // as QByteArray would otherwise stop at the zero byte and lose half of the character.
    EXPECT_EQ(app::DecodeImportFile(QByteArray("\xFF\xFEp\0", 4)), QStringLiteral("p"));
}

} // namespace
