/*
 * Turns the print dialog's stored blocks into plain structs and back, with no state kept between
 * calls. Each reader decodes the hexadecimal text into a string list and looks values up by name,
 * so the order of the lines rarely matters. Each writer adds its lines in a fixed order and
 * encodes the list at the end. Lists inside a value, such as layers or the items of a profile, are
 * nested as comma text and parsed with a second string list.
 */
#include "print/dialog/dialogtexts.h"

#include "core/text/textutils.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

namespace print {

namespace {

// The decoded lines of a stored block (the runtime's Text reading: CR LF, LF or CR).
void DecodeLines(const QByteArray& Hex, platform::TStringList& Lines)
{
    Lines.SetText(core::UTF8HexToStr(Hex));
}

QByteArray EncodeLines(const platform::TStringList& Lines)
{
    return core::StrToUTF8Hex(Lines.Text());
}

// Only the exact text "1" counts as on, so an absent, empty or odd value reads as off.
bool FlagOn(const QString& Value)
{
    return Value == u"1";
}
QString FlagText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TProfileData ReadProfileData(const QByteArray& Data)
{
    TProfileData result;
    // Hexadecimal digits contain no comma, so the first one ends the settings even when the
    // printer's text has commas of its own: "<hex>,a,b" gives the printer part "a,b".
    const qsizetype comma = Data.indexOf(',');
    const QByteArray settingsPart = comma < 0 ? Data : Data.left(comma);
    if (comma >= 0)
        result.PrinterPart = Data.mid(comma + 1);

    platform::TStringList lines;
    DecodeLines(settingsPart, lines);
    // A single line such as "DM=1,OF=1" becomes two lines here. The line is copied out first
    // because SetCommaText replaces the list it came from.
    if (lines.Count() == 1) {
        const QString only = lines.Strings(0);
        lines.SetCommaText(only);
    }
    TProfileSettings& s = result.Settings;
    s.HasLines = lines.Count() > 0;
    s.DualPageMode = FlagOn(lines.Values(u"DM"));
    s.OddFirstPrint = FlagOn(lines.Values(u"OF"));
    // FS is on by default, so a missing key must be told apart from "FS=0": no FS line gives true,
    // "FS=0" gives false. PDFOF below follows the same rule.
    s.FormulsSeparate = lines.IndexOfName(u"FS") < 0 || FlagOn(lines.Values(u"FS"));
    s.StopAllPages = FlagOn(lines.Values(u"SP"));
    s.EvenInReverseOrderPrint = FlagOn(lines.Values(u"RO"));
    s.CopiesNum = platform::StrToIntDef(lines.Values(u"CN"), 1);
    s.CopiesCollate = FlagOn(lines.Values(u"CC"));
    s.PDFAutoLaunch = FlagOn(lines.Values(u"PDFAL"));
    s.PDFOpenFolder = lines.IndexOfName(u"PDFOF") < 0 || FlagOn(lines.Values(u"PDFOF"));
    // "LS=A=1,B=0" gives (A, true) and (B, false), since the value starts after the first "=" and
    // each item is split again at its own.
    if (lines.IndexOfName(u"LS") >= 0) {
        platform::TStringList items;
        items.SetCommaText(lines.Values(u"LS"));
        std::vector<std::pair<QString, bool>> layers;
        for (int i = 0; i < items.Count(); ++i)
            layers.emplace_back(items.Names(i), FlagOn(items.ValueFromIndex(i)));
        s.Layers = std::move(layers);
    }
    s.PID = lines.Values(u"PID");
    s.PDID = lines.Values(u"PDID");
    s.DPID = lines.Values(u"DPID");
    return result;
}

QString PrintedLayersOf(const std::vector<std::pair<QString, bool>>& Layers)
{
    // Keeps the order of the layers: A on, B off and C on gives "A,C".
    platform::TStringList printed;
    for (const auto& [symbol, on] : Layers)
        if (on)
            printed.Add(symbol);
    return printed.CommaText();
}

QByteArray WriteProfileData(const TProfileSettings& Settings, const QByteArray& PrinterData)
{
    const TProfileSettings& s = Settings;
    platform::TStringList lines;
    lines.Add(QStringLiteral("PID=") + s.PID);
    lines.Add(QStringLiteral("PDID=") + s.PDID);
    lines.Add(QStringLiteral("DM=") + FlagText(s.DualPageMode));
    lines.Add(QStringLiteral("OF=") + FlagText(s.OddFirstPrint));
    lines.Add(QStringLiteral("FS=") + FlagText(s.FormulsSeparate));
    lines.Add(QStringLiteral("SP=") + FlagText(s.StopAllPages));
    lines.Add(QStringLiteral("RO=") + FlagText(s.EvenInReverseOrderPrint));
    lines.Add(QStringLiteral("CN=") + platform::IntToStr(s.CopiesNum));
    lines.Add(QStringLiteral("CC=") + FlagText(s.CopiesCollate));
    lines.Add(QStringLiteral("PDFAL=") + FlagText(s.PDFAutoLaunch));
    lines.Add(QStringLiteral("PDFOF=") + FlagText(s.PDFOpenFolder));
    // An empty layer list writes no LS line, so it reads back as nullopt and not as an empty list.
    if (s.Layers && !s.Layers->empty()) {
        platform::TStringList items;
        for (const auto& [symbol, on] : *s.Layers)
            items.Add(symbol + u'=' + FlagText(on));
        lines.Add(QStringLiteral("LS=") + items.CommaText());
    }
    return EncodeLines(lines) + ',' + PrinterData;
}

TProfileListText ReadProfileListText(const QByteArray& Data)
{
    TProfileListText result;
    platform::TStringList lines;
    DecodeLines(Data, lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i);
        const QString value = lines.ValueFromIndex(i);
        // SelectID is matched by name wherever it stands, so it never becomes a profile line; with
        // several of them the last one counts.
        if (name == u"SelectID") {
            result.SelectID = value;
            continue;
        }
        platform::TStringList items;
        items.SetCommaText(value);
        TProfileListLine line;
        line.ID = name;
        line.Hide = FlagOn(items.Values(u"HD"));
        line.Simple = items.IndexOfName(u"NAME") < 0 && items.IndexOfName(u"CN") < 0 && items.IndexOfName(u"PID") < 0;
        line.Name = items.Values(u"NAME");
        line.ClassName = items.Values(u"CN");
        line.PrinterID = items.Values(u"PID");
        result.Lines.push_back(std::move(line));
    }
    return result;
}

QByteArray WriteProfileListText(const TProfileListText& List)
{
    platform::TStringList lines;
    QStringList written;
    for (const TProfileListLine& line : List.Lines) {
        // The first line of an ID wins, and later ones are dropped with their contents.
        if (written.contains(line.ID))
            continue;
        written.append(line.ID);
        platform::TStringList items;
        if (line.Hide)
            items.Add(QStringLiteral("HD=1"));
        if (!line.Simple) {
            items.Add(QStringLiteral("NAME=") + line.Name);
            items.Add(QStringLiteral("CN=") + line.ClassName);
            items.Add(QStringLiteral("PID=") + line.PrinterID);
        }
        // A visible basic profile has no items and is still written as "ID=", which keeps it and
        // its place in the list.
        lines.Add(line.ID + u'=' + (items.Count() > 0 ? items.CommaText() : QString()));
    }
    lines.Add(QStringLiteral("SelectID=") + List.SelectID);
    return EncodeLines(lines);
}

TFormSetupRead ReadFormSetup(const QByteArray& Data, int PageCount)
{
    TFormSetupRead result;
    platform::TStringList lines;
    DecodeLines(Data, lines);
    if (lines.IndexOfName(u"PTP") >= 0)
        result.PagesText = lines.Values(u"PTP");
    const QString defaultText = QString::fromUtf16(DefaultPageSetupText);
    for (int n = 1; n <= PageCount; ++n) {
        int k = n;
        QString value = lines.Values(platform::IntToStr(k));
        // Only a line equal to the default text falls back. With page 1 set to X and pages 2 and 3
        // default, page 3 steps to 2, then to 1, and gets X. Page 1 has nothing before it and
        // keeps its own text; a missing line reads as empty and stays empty.
        while (value == defaultText && k > 1) {
            --k;
            value = lines.Values(platform::IntToStr(k));
        }
        result.PageTexts.append(value);
    }
    return result;
}

QByteArray WriteFormSetup(const QString& Symbol, const QString& Version, const QStringList& PageTexts,
                          const std::optional<QString>& PagesText)
{
    platform::TStringList lines;
    lines.Add(QStringLiteral("FS=") + Symbol);
    lines.Add(QStringLiteral("FV=") + Version);
    for (int n = 0; n < PageTexts.size(); ++n)
        lines.Add(platform::IntToStr(n + 1) + u'=' + PageTexts[n]);
    // Index 3 comes after FS, FV and page 1. Without pages the list has two lines, and the minimum
    // puts PTP at the end.
    if (PagesText)
        lines.Insert(std::min(3, lines.Count()), QStringLiteral("PTP=") + *PagesText);
    return EncodeLines(lines);
}

} // namespace print
