#include "modules/graph/tecla3graph.h"

#include "core/files/resourceloader.h"
#include "core/text/intparse.h"
#include "modules/graph/elementpool.h"
#include "modules/moduleunit.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace modules {

namespace {

const platform::Variant& EmptyVariant()
{
    static const platform::Variant empty;
    return empty;
}

QString Num(int64_t v)
{
    return platform::IntToStr(v);
}

// Appends the decimal text of v without a temporary string.
void AppendNum(QString& s, int64_t v)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    s.append(QLatin1StringView(buffer, end - buffer));
}

// Appends the values separated by commas.
void AppendInts(QString& s, const std::vector<int32_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            s += u',';
        AppendNum(s, values[i]);
    }
}

QString JoinInts(const std::vector<int32_t>& values)
{
    QString result;
    AppendInts(result, values);
    return result;
}

// Appends Text as TextToXML writes it; most texts have nothing to escape and are
// appended as they are, without a temporary string.
void AppendXML(QString& s, const QString& Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"') {
            s += TextToXML(Text);
            return;
        }
    }
    s += Text;
}

// Appends " ID="id"" when id is not 0 (positive only when OnlyPositive).
void AppendId(QString& s, int64_t id, bool OnlyPositive = false)
{
    if (id == 0 || (OnlyPositive && id < 0))
        return;
    s += QLatin1StringView(" ID=\"");
    AppendNum(s, id);
    s += u'"';
}

} // namespace

// A pen, brush or font line is written only when it differs from the last one of its
// class written in the same layer or figure. The last one of each class is kept (it
// lives as long as the elements being written); an attribute object written again in
// a row is known to be equal, and signatures are made only when two objects of a
// class meet, so the first of each class never needs one.
class TAttributeRule
{
public:
    void Write(TTecla3Graph* A, platform::TStringList& S, bool SaveRes)
    {
        const std::u16string_view name = A->ClassName();
        for (TWritten& w : FWritten) {
            if (w.name != name)
                continue;
            if (w.attribute == A)
                return;
            const bool same = A->CachedSignature() == w.attribute->CachedSignature();
            w.attribute = A;
            if (!same)
                A->SaveToStrings(S, SaveRes);
            return;
        }
        FWritten.push_back(TWritten{name, A});
        A->SaveToStrings(S, SaveRes);
    }

    void WriteElement(TTecla3Graph* E, platform::TStringList& S, bool SaveRes)
    {
        for (TTecla3Graph* a : E->FAttributes)
            Write(a, S, SaveRes);
        E->SaveToStrings(S, SaveRes);
    }

private:
    struct TWritten
    {
        std::u16string_view name;
        TTecla3Graph* attribute; // the last of its class; its signature is the one written
    };
    std::vector<TWritten> FWritten; // one per attribute class, a handful
};

// ---------------------------------------------------------------------------
// TTecla3Graph

TTecla3Graph::TTecla3Graph(interfaces::TMode Mode, std::initializer_list<platform::Variant> Params)
    : Fmode(Mode), FParams(Params)
{ }

TTecla3Graph::~TTecla3Graph() = default;

void* TTecla3Graph::operator new(size_t Size)
{
    return AllocateElement(Size);
}

void TTecla3Graph::operator delete(void* Block, size_t Size) noexcept
{
    ReleaseElement(Block, Size);
}

TTecla3Graph* TTecla3Graph::AddGraphAttributes(TTecla3Graph* ga)
{
    FAttributes.push_back(ga);
    return ga;
}

TTecla3Graph* TTecla3Graph::AddGraphElement(TTecla3Graph* ga)
{
    FElements.push_back(ga);
    return ga;
}

void TTecla3Graph::SaveToStrings(platform::TStringList&, bool)
{ }

QString TTecla3Graph::Signature() const
{
    // Joined without a separator, colour 1 with width 23 and colour 12 with width 3
    // looked alike and the second pen was never written. NUL cannot occur in the
    // zero-terminated texts that parameters come from.
    QString result;
    for (size_t i = 0; i < FParams.size(); ++i) {
        if (i > 0)
            result += QChar(0);
        result += platform::VarToStr(FParams[i]);
    }
    return result;
}

const QString& TTecla3Graph::CachedSignature() const
{
    if (!FSignatureMade) {
        FSignature = Signature();
        FSignatureMade = true;
    }
    return FSignature;
}

void TTecla3Graph::AppendShape(platform::TStringList& S, QLatin1StringView key, QLatin1StringView pointsTag) const
{
    QString line;
    line.reserve(40 + qsizetype(FPointsLog.size()) * 12);
    line += u'<';
    line += key;
    if (FID != 0) {
        line += QLatin1StringView(" ID=\"");
        AppendNum(line, FID);
        line += u'"';
    }
    line += QLatin1StringView("><");
    line += pointsTag;
    line += u'>';
    for (size_t i = 0; i < FPointsLog.size(); ++i) {
        if (i > 0)
            line += u',';
        AppendNum(line, FPointsLog[i].X);
        line += u',';
        AppendNum(line, FPointsLog[i].Y);
    }
    line += QLatin1StringView("</");
    line += pointsTag;
    line += QLatin1StringView("></");
    line += key;
    line += u'>';
    S.Add(line);
}

QString TTecla3Graph::MakeKey(const QString& key) const
{
    QString result;
    result.reserve(key.size() + 16);
    result += u'<';
    result += key;
    AppendId(result, FID);
    result += u'>';
    return result;
}

const platform::Variant& TTecla3Graph::Param(int i) const
{
    return HasParam(i) ? FParams[size_t(i)] : EmptyVariant();
}

int64_t TTecla3Graph::IntParam(int i) const
{
    return Param(i).AsInt64();
}

QString TTecla3Graph::IntParamText(int i) const
{
    return Num(IntParam(i));
}

QString TTecla3Graph::TextParam(int i) const
{
    return platform::VarToStr(Param(i));
}

QString TTecla3Graph::PointsText() const
{
    QString result;
    result.reserve(qsizetype(FPointsLog.size()) * 12);
    for (size_t i = 0; i < FPointsLog.size(); ++i) {
        if (i > 0)
            result += u',';
        AppendNum(result, FPointsLog[i].X);
        result += u',';
        AppendNum(result, FPointsLog[i].Y);
    }
    return result;
}

QString TTecla3Graph::IdAttribute() const
{
    QString result;
    AppendId(result, FID);
    return result;
}

core::TPoint TTecla3Graph::PointAt(int i) const
{
    return i >= 0 && i < int(FPointsLog.size()) ? FPointsLog[size_t(i)] : core::TPoint{};
}

// ---------------------------------------------------------------------------
// Attributes

void TTecla3Pen::SaveToStrings(platform::TStringList& S, bool)
{
    const int64_t style = IntParam(2);
    QString line;
    line.reserve(64);
    line += QLatin1StringView("<PEN><C>");
    AppendNum(line, IntParam(0));
    line += QLatin1StringView("</C><W>");
    AppendNum(line, IntParam(1));
    line += QLatin1StringView("</W><S>");
    line += style == 2 ? QLatin1StringView("DOT")
        : style == 5   ? QLatin1StringView("CLEAR")
                       : QLatin1StringView("SOLID");
    line += QLatin1StringView("</S></PEN>");
    S.Add(line);
}

void TTecla3Brush::SaveToStrings(platform::TStringList& S, bool)
{
    QString line;
    line.reserve(48);
    line += QLatin1StringView("<BRUSH><C>");
    AppendNum(line, IntParam(0));
    line += QLatin1StringView("</C><S>");
    line += IntParam(1) == 1 ? QLatin1StringView("CLEAR") : QLatin1StringView("SOLID");
    line += QLatin1StringView("</S></BRUSH>");
    S.Add(line);
}

void TTecla3Font::SaveToStrings(platform::TStringList& S, bool)
{
    int64_t w = IntParam(4);
    bool italic = false;
    if (w < 0 || std::llabs(w) > 0x7FFF) {
        italic = true;
        w = std::llabs(w) - 0x8000;
    }
    if (w < 1 || w > 900)
        w = 100;
    const int64_t charset = IntParam(3);
    const QString name = TextParam(0);
    QString line;
    line.reserve(96 + name.size());
    line += QLatin1StringView("<FONT><NAME>\"");
    AppendXML(line, name);
    line += QLatin1StringView("\"</NAME><COLOR>");
    AppendNum(line, IntParam(2));
    line += QLatin1StringView("</COLOR><WEIGHT>");
    AppendNum(line, w);
    line += QLatin1StringView("</WEIGHT>");
    if (italic)
        line += QLatin1StringView("<S>\"I\"</S>");
    if (charset != 0) {
        line += QLatin1StringView("<CS>");
        AppendNum(line, charset);
        line += QLatin1StringView("</CS>");
    }
    line += QLatin1StringView("</FONT>");
    S.Add(line);
}

// ---------------------------------------------------------------------------
// Shapes

void TTecla3Polyline::SaveToStrings(platform::TStringList& S, bool)
{
    AppendShape(S, QLatin1StringView("PL"), QLatin1StringView("XY"));
}

void TTecla3Polygon::SaveToStrings(platform::TStringList& S, bool)
{
    AppendShape(S, QLatin1StringView("PG"), QLatin1StringView("XY"));
}

void TTecla3Ellipse::SaveToStrings(platform::TStringList& S, bool)
{
    AppendShape(S, QLatin1StringView("EL"), QLatin1StringView("XY"));
}

void TTecla3PolyPolygon::SaveToStrings(platform::TStringList& S, bool)
{
    S.Add(MakeKey(QStringLiteral("PPG")) + QStringLiteral("<PC>") + JoinInts(FPolygonPointsCount)
          + QStringLiteral("</PC><XY>") + PointsText() + QStringLiteral("</XY></PPG>"));
}

void TTecla3RoundRect::SaveToStrings(platform::TStringList& S, bool)
{
    S.Add(MakeKey(QStringLiteral("RR")) + QStringLiteral("<R>") + PointsText() + QStringLiteral("</R><RA>")
          + Num(RadiusX) + u',' + Num(RadiusY) + QStringLiteral("</RA></RR>"));
}

void TTecla3Repeat::SaveToStrings(platform::TStringList& S, bool)
{
    QString line;
    line.reserve(32 + qsizetype(FPointsLog.size()) * 12);
    line += QLatin1StringView("<RT><E>");
    AppendNum(line, IntParam(0));
    line += QLatin1StringView("</E><XY>");
    line += PointsText();
    line += QLatin1StringView("</XY></RT>");
    S.Add(line);
}

void TTecla3StdLabel::SaveToStrings(platform::TStringList& S, bool)
{
    // The far corner is summed before rounding.
    const long double x = Param(0).AsExtended();
    const long double y = Param(1).AsExtended();
    const long double w = Param(2).AsExtended();
    const long double h = Param(3).AsExtended();
    QString line;
    line.reserve(96);
    line += QLatin1StringView("<LL");
    AppendId(line, FID);
    line += QLatin1StringView("><R>");
    AppendNum(line, platform::Round(x));
    line += u',';
    AppendNum(line, platform::Round(y));
    line += u',';
    AppendNum(line, platform::Round(x + w));
    line += u',';
    AppendNum(line, platform::Round(y + h));
    line += QLatin1StringView("</R><TX>\"");
    AppendXML(line, TextParam(4));
    line += QLatin1StringView("\"</TX><AE>");
    AppendNum(line, IntParam(5));
    line += QLatin1StringView("</AE></LL>");
    S.Add(line);
}

void TTecla3Draw::SaveToStrings(platform::TStringList& S, bool)
{
    const QString filter = TextParam(5);
    QString line;
    line.reserve(96 + filter.size());
    line += QLatin1StringView("<DRAW");
    AppendId(line, FID);
    line += QLatin1StringView("><E>");
    AppendNum(line, IntParam(0));
    line += QLatin1StringView("</E><RC>");
    for (int i = 1; i <= 4; ++i) {
        if (i > 1)
            line += u',';
        AppendNum(line, IntParam(i));
    }
    line += QLatin1StringView("</RC>");
    if (!filter.isEmpty()) {
        line += QLatin1StringView("<VF>\"");
        AppendXML(line, filter);
        line += QLatin1StringView("\"</VF>");
    }
    line += QLatin1StringView("</DRAW>");
    S.Add(line);
}

void TTecla3FieldRect::SaveToStrings(platform::TStringList& S, bool)
{
    const QString symbol = TextParam(4);
    QString line;
    line.reserve(80 + symbol.size());
    line += QLatin1StringView("<FRC");
    AppendId(line, FID);
    line += QLatin1StringView("><R>");
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            line += u',';
        AppendNum(line, IntParam(i));
    }
    line += QLatin1StringView("</R>");
    if (!symbol.isEmpty()) {
        line += QLatin1StringView("<FS>");
        AppendXML(line, symbol);
        line += QLatin1StringView("</FS>");
    }
    line += QLatin1StringView("</FRC>");
    S.Add(line);
}

namespace {

// Appends "<HF>"text"</HF>" or "<VF>"text"</VF>" (from the optional parameters 0 and
// 1) unless the text is empty.
void AppendFilter(QString& s, QLatin1StringView t, const QString& text)
{
    if (text.isEmpty())
        return;
    s += u'<';
    s += t;
    s += QLatin1StringView(">\"");
    AppendXML(s, text);
    s += QLatin1StringView("\"</");
    s += t;
    s += u'>';
}

QLatin1StringView AlignName(TTextAlignment a)
{
    switch (a) {
    case taRightJustify:
        return QLatin1StringView("right");
    case taCenter:
        return QLatin1StringView("center");
    default:
        return QLatin1StringView("left");
    }
}

} // namespace

void TTecla3SquareLabel::AutoAdd(int32_t AX, int32_t AY, int32_t ACellWidth, int32_t ACellHeight, int32_t ACellCount)
{
    X = AX;
    Y = AY;
    CellWidth = ACellWidth;
    CellHeight = ACellHeight;
    CellCount = ACellCount;
}

void TTecla3SquareLabel::SaveToStrings(platform::TStringList& S, bool)
{
    QString line;
    line.reserve(96 + qsizetype(std::max(CellCount, 0)) * 12);
    line += QLatin1StringView("<CL");
    AppendId(line, FID, true);
    line += QLatin1StringView("><XY>");
    AppendNum(line, CellWidth);
    line += u',';
    AppendNum(line, CellHeight);
    for (int32_t i = 0; i < CellCount; ++i) {
        line += u',';
        AppendNum(line, int64_t(X) + int64_t(i) * CellWidth);
        line += u',';
        AppendNum(line, Y);
    }
    line += QLatin1StringView("</XY><AL>");
    line += AlignName(TextAlignment);
    line += QLatin1StringView("</AL>");
    AppendFilter(line, QLatin1StringView("HF"), TextParam(0));
    AppendFilter(line, QLatin1StringView("VF"), TextParam(1));
    line += QLatin1StringView("</CL>");
    S.Add(line);
}

void TTecla3EditLabel::SaveToStrings(platform::TStringList& S, bool)
{
    const core::TPoint p = PointAt(0);
    const core::TPoint size = PointAt(1);
    QString line;
    line.reserve(160 + Text.size());
    line += QLatin1StringView("<ML");
    AppendId(line, FID, true);
    line += QLatin1StringView("><R>");
    AppendNum(line, p.X);
    line += u',';
    AppendNum(line, p.Y);
    line += u',';
    AppendNum(line, int64_t(p.X) + size.X - 1);
    line += u',';
    AppendNum(line, int64_t(p.Y) + size.Y - 1);
    line += QLatin1StringView("</R>");
    if (!Text.isEmpty()) {
        line += QLatin1StringView("<TX>\"");
        AppendXML(line, Text);
        line += QLatin1StringView("\"</TX>");
    }
    if (MaxLines > 0) {
        line += QLatin1StringView("<MXL>");
        AppendNum(line, MaxLines);
        line += QLatin1StringView("</MXL>");
        if (LinesCount > 0) {
            line += QLatin1StringView("<LC>");
            AppendNum(line, LinesCount);
            line += QLatin1StringView("</LC>");
        }
    }
    // The alignment, then the margin on the side the text keeps to.
    QLatin1StringView align, marginTag, marginType;
    switch (TextAlignment) {
    case taLeftJustify:
        align = QLatin1StringView("left");
        marginTag = QLatin1StringView("MGL");
        if (MarginFixed)
            marginType = QLatin1StringView("<MGLT>MFX</MGLT>");
        break;
    case taRightJustify:
        align = QLatin1StringView("right");
        marginTag = QLatin1StringView("MGR");
        if (MarginFixed)
            marginType = QLatin1StringView("<MGRT>MFX</MGRT>");
        break;
    case taCenter:
        align = QLatin1StringView("center");
        break;
    case taComma:
        align = QLatin1StringView("decimal");
        marginTag = QLatin1StringView("MGR");
        break;
    }
    line += QLatin1StringView("<AL>");
    line += align;
    line += QLatin1StringView("</AL>");
    if (!marginTag.isEmpty()) {
        line += u'<';
        line += marginTag;
        line += u'>';
        AppendNum(line, Margin);
        line += QLatin1StringView("</");
        line += marginTag;
        line += u'>';
    }
    line += marginType;
    AppendFilter(line, QLatin1StringView("HF"), TextParam(0));
    AppendFilter(line, QLatin1StringView("VF"), TextParam(1));
    line += QLatin1StringView("</ML>");
    S.Add(line);
}

void TTecla3SVG::SaveToStrings(platform::TStringList& S, bool SaveRes)
{
    const core::TPoint p0 = PointAt(0);
    const core::TPoint p1 = PointAt(1);
    QString hex, res, module;
    // Any failure stops here: what was built so far is written, the rest stays empty.
    if (!SVGResName.isEmpty()) {
        res = QStringLiteral("<RES>") + TextToXML(SVGResName) + QStringLiteral("</RES>");
        module = QStringLiteral("<RMS>") + TextToXML(SVGResModuleSymbol) + QStringLiteral("</RMS>");
        if (SaveRes) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (core::LoadResourceToStream(SVGResName, buffer, DLLInstance))
                hex = QStringLiteral("<SH>") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("</SH>");
        }
    } else {
        QFile file(SVGFileName);
        if (!SVGFileName.isEmpty() && file.open(QIODevice::ReadOnly)) {
            res = QStringLiteral("<RES>") + TextToXML(QFileInfo(SVGFileName).fileName()) + QStringLiteral("</RES>");
            if (SaveRes) {
                const QByteArray bytes = file.readAll();
                if (file.error() == QFileDevice::NoError)
                    hex =
                        QStringLiteral("<SH>") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("</SH>");
            }
            file.close();
        }
    }
    S.Add(MakeKey(QStringLiteral("SVG")) + QStringLiteral("<XY>") + Num(p0.X) + u',' + Num(p0.Y) + u',' + Num(p1.X)
          + u',' + Num(p1.Y) + QStringLiteral("</XY>") + hex + res + module + QStringLiteral("</SVG>"));
}

// ---------------------------------------------------------------------------
// Layers and figures

void TTecla3Layer::SaveToStrings(platform::TStringList& S, bool SaveRes)
{
    S.Add(QStringLiteral("<LY><CP>\"") + TextToXML(AnsiToXML(Caption)) + QStringLiteral("\"</CP><S>\"")
          + TextToXML(AnsiToXML(Symbol)) + QStringLiteral("\"</S></LY>"));
    TAttributeRule rule;
    for (TTecla3Graph* e : FElements)
        rule.WriteElement(e, S, SaveRes);
}

TTecla3Graph* TTecla3Figure::AddGraphAttributes(TTecla3Graph* ga)
{
    const QString name = QString::fromUtf16(ga->ClassName());
    for (TTecla3Graph*& a : FAttributes) {
        if (a == ga)
            return ga;
    }
    for (TTecla3Graph*& a : FAttributes) {
        if (QString::fromUtf16(a->ClassName()) == name) {
            a = ga;
            return ga;
        }
    }
    FAttributes.push_back(ga);
    return ga;
}

void TTecla3Figure::SaveToStrings(platform::TStringList& S, bool SaveRes)
{
    QString line;
    line.reserve(24);
    line += QLatin1StringView("<FD ID=\"");
    AppendNum(line, FID);
    line += QLatin1StringView("\">");
    S.Add(line);
    SaveContentToStrings(S, SaveRes);
    S.Add(QStringLiteral("</FD>"));
}

void TTecla3Figure::SaveContentToStrings(platform::TStringList& S, bool SaveRes)
{
    if (!FIntXML.isEmpty()) {
        QString text = FIntXML;
        while (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        S.Add(text);
    }
    TAttributeRule rule;
    for (TTecla3Graph* a : FAttributes)
        rule.Write(a, S, SaveRes);
    for (TTecla3Graph* e : FElements)
        rule.WriteElement(e, S, SaveRes);
}

// ---------------------------------------------------------------------------
// Data fields

TTecla3Graph* TTecla3DataField::AdoptGraphAttributes(std::unique_ptr<TTecla3Graph> ga)
{
    TTecla3Graph* attribute = AddGraphAttributes(ga.get());
    FOwnedAttributes.push_back(std::move(ga));
    return attribute;
}

void TTecla3DataField::ShownAndNoEdit(QString& shown, QString& noEdit) const
{
    QString s = DisplaySymbol;
    if (s.startsWith(u'-')) {
        noEdit = QStringLiteral("<NE>1</NE>");
        s.remove(0, 1);
    }
    if (!s.isEmpty() && s != Symbol)
        shown = QStringLiteral("<SV>") + TextToXML(s) + QStringLiteral("</SV>");
}

void TTecla3DataField::SaveToStrings(platform::TStringList& S, bool)
{
    QLatin1StringView tag;
    switch (FieldType) {
    case ft_string:
        tag = QLatin1StringView("SF");
        break;
    case ft_boolean:
        tag = QLatin1StringView("BF");
        break;
    case ft_currency:
        tag = QLatin1StringView("CF");
        break;
    case ft_percent:
    case ft_float:
        tag = QLatin1StringView("FF");
        break;
    case ft_num:
        tag = QLatin1StringView("OF");
        break;
    case ft_DateTime:
        tag = QLatin1StringView("DF");
        break;
    case ft_none:
    case ft_bits:
        return;
    }
    QString shown, noEdit;
    ShownAndNoEdit(shown, noEdit);
    QString line;
    line.reserve(128 + Symbol.size() + shown.size() + qsizetype(IDElements.size()) * 6 + DataLinkSymbols.size());
    line += u'<';
    line += tag;
    AppendId(line, FID);
    line += QLatin1StringView("><S>");
    AppendXML(line, Symbol);
    line += QLatin1StringView("</S>");
    line += shown;
    if (!IDElements.empty()) {
        line += QLatin1StringView("<GID>");
        AppendInts(line, IDElements);
        line += QLatin1StringView("</GID>");
    }
    switch (FieldType) {
    case ft_boolean:
        if (Group != 0) {
            line += QLatin1StringView("<G>");
            AppendNum(line, Group);
            line += QLatin1StringView("</G>");
        }
        break;
    case ft_currency:
    case ft_percent:
    case ft_float: {
        platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = QChar();
        line += QLatin1StringView("<D>");
        AppendNum(line, Decimal);
        line += QLatin1StringView("</D><R>");
        line += platform::FloatToStrF(ToRound, platform::TFloatFormat::ffGeneral, 10, 0, fs);
        line += QLatin1StringView("</R>");
        break;
    }
    case ft_DateTime:
        line += QLatin1StringView("<F>\"");
        AppendXML(line, DateFormat);
        line += QLatin1StringView("\"</F>");
        break;
    default:
        break;
    }
    if (FieldType == ft_boolean) {
        if (!Value.isEmpty()) {
            line += QLatin1StringView("<V>");
            AppendXML(line, Value);
            line += QLatin1StringView("</V>");
        }
        if (BitsID != 0) {
            line += QLatin1StringView("<BI>");
            AppendNum(line, BitsID);
            line += QLatin1StringView("</BI>");
        }
    }
    line += noEdit;
    if (Fmode == interfaces::f3m_VKD5 || Fmode == interfaces::f3m_VKD5Res) {
        if (!DataLinkSymbols.isEmpty()) {
            line += QLatin1StringView("<LS>");
            AppendXML(line, DataLinkSymbols);
            line += QLatin1StringView("</LS>");
        }
        if (!DataSectionSymbol.isEmpty()) {
            line += QLatin1StringView("<DS>");
            AppendXML(line, DataSectionSymbol);
            line += QLatin1StringView("</DS>");
        }
    }
    line += QLatin1StringView("</");
    line += tag;
    line += u'>';
    S.Add(line);
}

void TTecla3MultiDataField::SaveToStrings(platform::TStringList& S, bool)
{
    std::vector<int32_t> ids;
    ids.reserve(FDataFields.size());
    for (const TTecla3DataField* f : FDataFields)
        ids.push_back(f->ID());
    QString shown, noEdit;
    ShownAndNoEdit(shown, noEdit);
    S.Add(QStringLiteral("<BIF") + IdAttribute() + QStringLiteral("><S>") + TextToXML(Symbol)
          + QStringLiteral("</S><BI>") + JoinInts(ids) + QStringLiteral("</BI>") + shown + noEdit
          + QStringLiteral("</BIF>"));
}

void TTecla3MultiDataField::AddDataField(TTecla3DataField* DataField)
{
    FDataFields.push_back(DataField);
}

bool TTecla3MultiDataField::RamkaExists(int32_t nrRamki) const
{
    return std::any_of(FDataFields.begin(), FDataFields.end(), [nrRamki](const TTecla3DataField* f) {
        const auto* bit = dynamic_cast<const TTecla3BitDataField*>(f);
        return bit && bit->nrRamki == nrRamki;
    });
}

void TTecla3BitsDataField::AddDataField(TTecla3DataField* DataField)
{
    if (DataField->FieldType != ft_boolean) {
        TTecla3MultiDataField::AddDataField(DataField);
        return;
    }
    const qsizetype underscore = DataField->Symbol.indexOf(u'_');
    const QString numberText = underscore < 0 ? DataField->Symbol : DataField->Symbol.mid(underscore + 1);
    int32_t number = 0;
    if (!core::TryStrToIntOrHex(numberText, number)) {
        TTecla3MultiDataField::AddDataField(DataField);
        return;
    }
    if (number == 0) {
        platform::UIServices().MessageBox(QStringLiteral("Niewłaściwy symbol pola ") + DataField->Symbol + u'!',
                                          QStringLiteral("Błąd w definicji formularza."),
                                          platform::MB_OK | platform::MB_ICONERROR);
        number = 1;
        DataField->Symbol = DataField->Symbol.left(underscore + 1) + u'1';
    }
    // A negative bit number goes to the front rather than before the list's start.
    const int64_t p = std::max<int64_t>(int64_t(number) - 1, 0);
    if (p < int64_t(FDataFields.size()))
        FDataFields.insert(FDataFields.begin() + p, DataField);
    else
        FDataFields.push_back(DataField);
}

} // namespace modules
