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
#include <string_view>
#include <cstdlib>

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

QString JoinInts(const std::vector<int32_t>& values)
{
    QString result;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            result += u',';
        result += Num(values[i]);
    }
    return result;
}

} // namespace

// A pen, brush or font line is written only when it differs from the last one of its
// class written in the same layer or figure. The last one's signature is kept, and an
// attribute object written again in a row is known to be equal without one.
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
            const QString& signature = A->CachedSignature();
            w.attribute = A;
            if (signature == w.signature)
                return;
            w.signature = signature;
            A->SaveToStrings(S, SaveRes);
            return;
        }
        FWritten.push_back(TWritten{name, A, A->CachedSignature()});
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
        TTecla3Graph* attribute;
        QString signature;
    };
    std::vector<TWritten> FWritten;  // one per attribute class, a handful
};

namespace {

QString AlignText(TTextAlignment a)
{
    switch (a) {
    case taRightJustify:
        return QStringLiteral("right");
    case taCenter:
        return QStringLiteral("center");
    default:
        return QStringLiteral("left");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TTecla3Graph

TTecla3Graph::TTecla3Graph(interfaces::TMode Mode, std::initializer_list<platform::Variant> Params)
    : Fmode(Mode), FParams(Params)
{
}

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
{
}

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
    if (FID != 0)
        return u'<' + key + QStringLiteral(" ID=\"") + Num(FID) + QStringLiteral("\">");
    return u'<' + key + u'>';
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
    return FID != 0 ? QStringLiteral(" ID=\"") + Num(FID) + u'"' : QString();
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
    line += style == 2 ? QLatin1StringView("DOT") : style == 5 ? QLatin1StringView("CLEAR") : QLatin1StringView("SOLID");
    line += QLatin1StringView("</S></PEN>");
    S.Add(line);
}

void TTecla3Brush::SaveToStrings(platform::TStringList& S, bool)
{
    const QString style = IntParam(1) == 1 ? QStringLiteral("CLEAR") : QStringLiteral("SOLID");
    S.Add(QStringLiteral("<BRUSH><C>") + IntParamText(0) + QStringLiteral("</C><S>") + style + QStringLiteral("</S></BRUSH>"));
}

void TTecla3Font::SaveToStrings(platform::TStringList& S, bool)
{
    int64_t w = IntParam(4);
    QString italic;
    if (w < 0 || std::llabs(w) > 0x7FFF) {
        italic = QStringLiteral("<S>\"I\"</S>");
        w = std::llabs(w) - 0x8000;
    }
    if (w < 1 || w > 900)
        w = 100;
    const int64_t charset = IntParam(3);
    QString line = QStringLiteral("<FONT><NAME>\"") + TextToXML(TextParam(0)) + QStringLiteral("\"</NAME><COLOR>") +
                   IntParamText(2) + QStringLiteral("</COLOR><WEIGHT>") + Num(w) + QStringLiteral("</WEIGHT>") + italic;
    if (charset != 0)
        line += QStringLiteral("<CS>") + Num(charset) + QStringLiteral("</CS>");
    S.Add(line + QStringLiteral("</FONT>"));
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
    S.Add(MakeKey(QStringLiteral("PPG")) + QStringLiteral("<PC>") + JoinInts(FPolygonPointsCount) + QStringLiteral("</PC><XY>") +
          PointsText() + QStringLiteral("</XY></PPG>"));
}

void TTecla3RoundRect::SaveToStrings(platform::TStringList& S, bool)
{
    S.Add(MakeKey(QStringLiteral("RR")) + QStringLiteral("<R>") + PointsText() + QStringLiteral("</R><RA>") + Num(RadiusX) + u',' +
          Num(RadiusY) + QStringLiteral("</RA></RR>"));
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
    line += MakeKey(QStringLiteral("LL"));
    line += QLatin1StringView("<R>");
    AppendNum(line, platform::Round(x));
    line += u',';
    AppendNum(line, platform::Round(y));
    line += u',';
    AppendNum(line, platform::Round(x + w));
    line += u',';
    AppendNum(line, platform::Round(y + h));
    line += QLatin1StringView("</R><TX>\"");
    line += TextToXML(TextParam(4));
    line += QLatin1StringView("\"</TX><AE>");
    AppendNum(line, IntParam(5));
    line += QLatin1StringView("</AE></LL>");
    S.Add(line);
}

void TTecla3Draw::SaveToStrings(platform::TStringList& S, bool)
{
    const QString filter = TextParam(5);
    S.Add(QStringLiteral("<DRAW") + IdAttribute() + QStringLiteral("><E>") + IntParamText(0) + QStringLiteral("</E><RC>") + IntParamText(1) + u',' +
          IntParamText(2) + u',' + IntParamText(3) + u',' + IntParamText(4) + QStringLiteral("</RC>") +
          (filter.isEmpty() ? QString() : QStringLiteral("<VF>\"") + TextToXML(filter) + QStringLiteral("\"</VF>")) + QStringLiteral("</DRAW>"));
}

void TTecla3FieldRect::SaveToStrings(platform::TStringList& S, bool)
{
    const QString symbol = TextParam(4);
    S.Add(QStringLiteral("<FRC") + IdAttribute() + QStringLiteral("><R>") + IntParamText(0) + u',' + IntParamText(1) + u',' +
          IntParamText(2) + u',' + IntParamText(3) + QStringLiteral("</R>") +
          (symbol.isEmpty() ? QString() : QStringLiteral("<FS>") + TextToXML(symbol) + QStringLiteral("</FS>")) + QStringLiteral("</FRC>"));
}

namespace {

// "<HF>"text"</HF>" and "<VF>"text"</VF>" from the optional parameters 0 and 1.
QString FilterPart(const QString& t, const QString& text)
{
    if (text.isEmpty())
        return QString();
    return u'<' + t + QStringLiteral(">\"") + TextToXML(text) + QStringLiteral("\"</") + t + u'>';
}

QString PositiveIdAttribute(int32_t id)
{
    return id > 0 ? QStringLiteral(" ID=\"") + platform::IntToStr(id) + u'"' : QString();
}

} // namespace

void TTecla3SquareLabel::AutoAdd(int32_t AX, int32_t AY, int32_t ACellWidth, int32_t ACellHeight,
                                 int32_t ACellCount)
{
    X = AX;
    Y = AY;
    CellWidth = ACellWidth;
    CellHeight = ACellHeight;
    CellCount = ACellCount;
}

void TTecla3SquareLabel::SaveToStrings(platform::TStringList& S, bool)
{
    QString cells = Num(CellWidth) + u',' + Num(CellHeight);
    for (int32_t i = 0; i < CellCount; ++i)
        cells += u',' + Num(int64_t(X) + int64_t(i) * CellWidth) + u',' + Num(Y);
    S.Add(QStringLiteral("<CL") + PositiveIdAttribute(FID) + QStringLiteral("><XY>") + cells + QStringLiteral("</XY><AL>") + AlignText(TextAlignment) +
          QStringLiteral("</AL>") + FilterPart(QStringLiteral("HF"), TextParam(0)) + FilterPart(QStringLiteral("VF"), TextParam(1)) + QStringLiteral("</CL>"));
}

void TTecla3EditLabel::SaveToStrings(platform::TStringList& S, bool)
{
    const core::TPoint p = PointAt(0);
    const core::TPoint size = PointAt(1);
    QString line = QStringLiteral("<ML") + PositiveIdAttribute(FID) + QStringLiteral("><R>") + Num(p.X) + u',' + Num(p.Y) + u',' +
                   Num(int64_t(p.X) + size.X - 1) + u',' + Num(int64_t(p.Y) + size.Y - 1) + QStringLiteral("</R>");
    if (!Text.isEmpty())
        line += QStringLiteral("<TX>\"") + TextToXML(Text) + QStringLiteral("\"</TX>");
    if (MaxLines > 0) {
        line += QStringLiteral("<MXL>") + Num(MaxLines) + QStringLiteral("</MXL>");
        if (LinesCount > 0)
            line += QStringLiteral("<LC>") + Num(LinesCount) + QStringLiteral("</LC>");
    }
    QString align, margin, marginType;
    switch (TextAlignment) {
    case taLeftJustify:
        align = QStringLiteral("left");
        margin = QStringLiteral("<MGL>") + Num(Margin) + QStringLiteral("</MGL>");
        if (MarginFixed)
            marginType = QStringLiteral("<MGLT>MFX</MGLT>");
        break;
    case taRightJustify:
        align = QStringLiteral("right");
        margin = QStringLiteral("<MGR>") + Num(Margin) + QStringLiteral("</MGR>");
        if (MarginFixed)
            marginType = QStringLiteral("<MGRT>MFX</MGRT>");
        break;
    case taCenter:
        align = QStringLiteral("center");
        break;
    case taComma:
        align = QStringLiteral("decimal");
        margin = QStringLiteral("<MGR>") + Num(Margin) + QStringLiteral("</MGR>");
        break;
    }
    S.Add(line + QStringLiteral("<AL>") + align + QStringLiteral("</AL>") + margin + marginType + FilterPart(QStringLiteral("HF"), TextParam(0)) +
          FilterPart(QStringLiteral("VF"), TextParam(1)) + QStringLiteral("</ML>"));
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
                    hex = QStringLiteral("<SH>") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("</SH>");
            }
            file.close();
        }
    }
    S.Add(MakeKey(QStringLiteral("SVG")) + QStringLiteral("<XY>") + Num(p0.X) + u',' + Num(p0.Y) + u',' + Num(p1.X) +
          u',' + Num(p1.Y) + QStringLiteral("</XY>") + hex + res + module + QStringLiteral("</SVG>"));
}

// ---------------------------------------------------------------------------
// Layers and figures

void TTecla3Layer::SaveToStrings(platform::TStringList& S, bool SaveRes)
{
    S.Add(QStringLiteral("<LY><CP>\"") + TextToXML(AnsiToXML(Caption)) + QStringLiteral("\"</CP><S>\"") + TextToXML(AnsiToXML(Symbol)) +
          QStringLiteral("\"</S></LY>"));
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
    S.Add(QStringLiteral("<FD ID=\"") + Num(FID) + QStringLiteral("\">"));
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
    QString tag, kind;
    const auto rounding = [this] {
        platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = QChar();
        return QStringLiteral("<D>") + Num(Decimal) + QStringLiteral("</D><R>") +
               platform::FloatToStrF(ToRound, platform::TFloatFormat::ffGeneral, 10, 0, fs) + QStringLiteral("</R>");
    };
    switch (FieldType) {
    case ft_string:
        tag = QStringLiteral("SF");
        break;
    case ft_boolean:
        tag = QStringLiteral("BF");
        if (Group != 0)
            kind = QStringLiteral("<G>") + Num(Group) + QStringLiteral("</G>");
        break;
    case ft_currency:
        tag = QStringLiteral("CF");
        kind = rounding();
        break;
    case ft_percent:
    case ft_float:
        tag = QStringLiteral("FF");
        kind = rounding();
        break;
    case ft_num:
        tag = QStringLiteral("OF");
        break;
    case ft_DateTime:
        tag = QStringLiteral("DF");
        kind = QStringLiteral("<F>\"") + TextToXML(DateFormat) + QStringLiteral("\"</F>");
        break;
    case ft_none:
    case ft_bits:
        return;
    }
    QString shown, noEdit;
    ShownAndNoEdit(shown, noEdit);
    QString line = u'<' + tag + IdAttribute() + QStringLiteral("><S>") + TextToXML(Symbol) + QStringLiteral("</S>") + shown;
    if (!IDElements.empty())
        line += QStringLiteral("<GID>") + JoinInts(IDElements) + QStringLiteral("</GID>");
    line += kind;
    if (FieldType == ft_boolean) {
        if (!Value.isEmpty())
            line += QStringLiteral("<V>") + TextToXML(Value) + QStringLiteral("</V>");
        if (BitsID != 0)
            line += QStringLiteral("<BI>") + Num(BitsID) + QStringLiteral("</BI>");
    }
    line += noEdit;
    if (Fmode == interfaces::f3m_VKD5 || Fmode == interfaces::f3m_VKD5Res) {
        if (!DataLinkSymbols.isEmpty())
            line += QStringLiteral("<LS>") + TextToXML(DataLinkSymbols) + QStringLiteral("</LS>");
        if (!DataSectionSymbol.isEmpty())
            line += QStringLiteral("<DS>") + TextToXML(DataSectionSymbol) + QStringLiteral("</DS>");
    }
    S.Add(line + QStringLiteral("</") + tag + u'>');
}

void TTecla3MultiDataField::SaveToStrings(platform::TStringList& S, bool)
{
    std::vector<int32_t> ids;
    ids.reserve(FDataFields.size());
    for (const TTecla3DataField* f : FDataFields)
        ids.push_back(f->ID());
    QString shown, noEdit;
    ShownAndNoEdit(shown, noEdit);
    S.Add(QStringLiteral("<BIF") + IdAttribute() + QStringLiteral("><S>") + TextToXML(Symbol) + QStringLiteral("</S><BI>") + JoinInts(ids) + QStringLiteral("</BI>") +
          shown + noEdit + QStringLiteral("</BIF>"));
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
