#include "model/older/vocabulary.h"

#include "model/older/classesregister.h"
#include "model/older/paramtext.h"
#include "model/older/xmlparser.h"

#include "platform/runtime/exception.h"

#include <deque>
#include <memory>

namespace model {

namespace {

// The letters keep the table rows short. The unquoted letter that ends a row is the value type and
// has nothing to do with the quoted short name before it: {14, "Value", "V", C} is a currency
// value with the short name V.
constexpr uint16_t I = kParamInteger;
constexpr uint16_t F = kParamDouble;
constexpr uint16_t C = kParamCurrency;
constexpr uint16_t D = kParamDate;
constexpr uint16_t B = kParamBoolean;
constexpr uint16_t T = kParamText;
// Zero takes the place of a value type, so keys and value names can sit in one table and go
// through the same RegisterValuesKey call.
constexpr uint16_t N = 0; // a value name

using E = TVocabularyEntry;

// --- FormulClassesRegister ---------------------------------------------------

constexpr E kFormulDefinition[] = {
    {1, "CAPTION", "C", T},
    {2, "SHORTCAPTION", "SC", T},
    {3, "FORMFAMILYSHORTCAPTION", "FFSC", T},
    {4, "FORMFAMILYSYMBOL", "FFS", T},
    {5, "FORMVERSION", "FV", I},
    {6, "DEFAULTPAGES", "DP", T},
    {7, "DUALPAGESLIST", "DPL", T},
    {8, "VERSION", "V", T},
    {9, "DECIMALCHAR", "DC", T},
    {10, "THOUSANDCHAR", "TC", T},
    {11, "DATECHAR", "DTC", T},
    {12, "DATEFORMAT", "DTF", T},
};

// IDs count per element, not per name: DECIMALCHAR is 5 here and 9 in kFormulDefinition, so an ID
// means something only together with its class.
constexpr E kFormulData[] = {
    {1, "FORMDEFSYMBOL", "FDS", T}, {2, "FORMDEFVERSION", "FDV", T}, {3, "ALIAS", "A", T},
    {4, "MAINDATAID", "MDID", T},   {5, "DECIMALCHAR", "DC", T},     {6, "THOUSANDCHAR", "TC", T},
    {7, "DATECHAR", "DTC", T},      {8, "DATEFORMAT", "DTF", T},
};

// --- GraphClassesRegister ----------------------------------------------------

constexpr E kFieldKeys[] = {
    {1, "Symbol", "S", T},      {2, "SymbolVisible", "SV", T}, {3, "TextVisible", "TV", T},
    {4, "GraphicID", "GID", I}, {5, "Caption", "CP", T},       {6, "NoEdit", "NE", B},
};

// The field definitions number their own entries from 10 up, clear of the IDs 1 to 6 that
// kFieldKeys puts under the same class.
constexpr E kStringField[] = {
    {14, "Value", "V", T},
    {15, "Mask", "M", T},
    {16, "MaxLength", "ML", I},
};

constexpr E kCurrencyField[] = {
    {10, "THOUSANDCHAR", "TC", T}, {11, "DECCHAR", "DC", T}, {14, "Value", "V", C}, {15, "Min", "N", C},
    {16, "Max", "X", C},           {17, "Dec", "D", I},      {18, "Round", "R", F}, {20, "RoundType", "RT", I},
};

// Same IDs and names as kCurrencyField; only 14, 15 and 16 differ in type, double instead of
// currency. An ID therefore means the same in both tables, and a change to one has to be weighed
// for the other.
constexpr E kFloatField[] = {
    {10, "THOUSANDCHAR", "TC", T}, {11, "DECCHAR", "DC", T}, {14, "Value", "V", F}, {15, "Min", "N", F},
    {16, "Max", "X", F},           {17, "Dec", "D", I},      {18, "Round", "R", F}, {20, "RoundType", "RT", I},
};

constexpr E kOrdinalField[] = {
    {14, "Value", "V", I},
    {15, "Min", "N", I},
    {16, "Max", "X", I},
};

// 14 to 16 keep the meaning they have in the numeric fields, with dates as values, but 17 and 18
// are DateFormat and DateChar here and Dec and Round there.
constexpr E kDateField[] = {
    {14, "Value", "V", D},      {15, "Min", "N", D},       {16, "Max", "X", D},
    {17, "DateFormat", "F", T}, {18, "DateChar", "DC", T},
};

// Neither this table nor kBitsField has a Value entry at 14. BI is short for BitsID here and for
// BoolID in kBitsField, so a short name identifies a key only within its element.
constexpr E kBooleanField[] = {
    {15, "Group", "G", I},
    {16, "BitsID", "BI", I},
};

constexpr E kBitsField[] = {
    {15, "BoolID", "BI", I},
};

constexpr E kLayer[] = {
    {1, "SYMBOL", "S", T},
    {2, "CAPTION", "CP", T},
};

// IDs 1 to 3 are keys with an integer value, 10 to 21 are value names. Both are registered under
// the same class, so a new key needs a number that no value name has taken.
constexpr E kPen[] = {
    {1, "COLOR", "C", I},
    {2, "WIDTH", "W", I},
    {3, "STYLE", "S", I},
    {10, "Solid", nullptr, N},
    {11, "Clear", nullptr, N},
    {12, "Dot", nullptr, N},
    {13, "Dash", nullptr, N},
    {14, "DashDot", nullptr, N},
    {15, "DashDotDot", nullptr, N},
    {16, "JoinRound", nullptr, N},
    {17, "JoinMitter", nullptr, N},
    {18, "JoinBevel", nullptr, N},
    {19, "EndcapRound", nullptr, N},
    {20, "EndcapSquare", nullptr, N},
    {21, "EndcapFlat", nullptr, N},
};

// Solid and Clear have the same IDs as in kPen, but 12 is Horizontal here and Dot there: the ID of
// a value name cannot be carried over from one element to another.
constexpr E kBrush[] = {
    {1, "COLOR", "C", I},          {2, "STYLE", "S", I},           {10, "Solid", nullptr, N},
    {11, "Clear", nullptr, N},     {12, "Horizontal", nullptr, N}, {13, "Vartical", nullptr, N},
    {14, "FDiagonal", nullptr, N}, {15, "BDiagonal", nullptr, N},  {16, "Cross", nullptr, N},
    {17, "DiagCross", nullptr, N},
};

// Unlike those of kPen and kBrush, these value names have short forms, so each is registered with
// two names, such as Bold and B.
constexpr E kFont[] = {
    {1, "COLOR", "C", I},   {2, "NAME", "N", T},      {3, "STYLE", "S", I},
    {4, "WEIGHT", "W", I},  {5, "CHARSET", "CS", I},  {10, "Bold", "B", N},
    {11, "Italic", "I", N}, {12, "Undeline", "U", N}, {13, "StrikeOut", "SO", N},
};

constexpr E kPageDef[] = {
    {1, "MARGINS", "M", I}, {2, "MARGINSDUALMODE", "MDM", I}, {3, "CloneMax", "CLX", I},
    {4, "RECT", "R", I},    {5, "ROTATEANGLE", "RA", I},      {6, "ROTATEANGLEDUALMODE", "RADM", I},
};

constexpr E kRepeat[] = {
    {1, "ELEMENTS", "E", I},
    {2, "XY", nullptr, I},
    {3, "VISIBLEFILTER", "VF", T},
    {4, "FILTERNAME", "FN", T},
};

constexpr E kDraw[] = {
    {1, "ELEMENT", "E", I},        {2, "RECT", "RC", I},       {3, "ANGLE", "AE", I},
    {4, "VISIBLEFILTER", "VF", T}, {5, "FILTERNAME", "FN", T},
};

// Used by PolyLine, Polygon and Ellipse alike: an entry added here reaches all three.
constexpr E kXY[] = {
    {1, "XY", nullptr, I},
};

constexpr E kPolyPolygon[] = {
    {1, "XY", nullptr, I},
    {2, "PC", nullptr, I},
};

constexpr E kRectangle[] = {
    {1, "RECT", "R", I},
};

constexpr E kFieldRectangle[] = {
    {1, "XY", nullptr, I},
    {2, "RECT", "R", I},
    {3, "FIELDSYMBOL", "FS", T},
};

constexpr E kRoundRect[] = {
    {1, "RECT", "R", I},
    {2, "RADIUS", "RA", I},
};

constexpr E kPolyBezier[] = {
    {1, "XY", nullptr, I},
    {2, "STYLE", "S", I},
    {10, "FILL", nullptr, N},
};

constexpr E kBitmap[] = {
    {1, "XY", nullptr, I},
    {2, "BMP", "B", T},
    {3, "IDBMP", "IB", I},
};

constexpr E kSVG[] = {
    {1, "XY", nullptr, I},
    {2, "SVGHEX", "SH", T},
    {3, "RESNAME", "RES", T},
    {4, "RESMODULESYMBOL", "RMS", T},
};

constexpr E kLabel[] = {
    {1, "RECT", "R", I},
    {2, "TEXT", "TX", T},
    {3, "ANGLE", "AE", I},
    {4, "HIDEFILTER", "HF", T},
};

// The rows are not in ID order: HIDEFILTER with ID 7 follows the value names 21 to 23. The ID is
// passed on from the row and never worked out from its position.
constexpr E kCellLabel[] = {
    {1, "XY", nullptr, I},    {2, "TEXT", "TX", T},      {3, "ANGLE", "AE", I},      {6, "ALIGN", "AL", I},
    {21, "Left", nullptr, N}, {22, "Right", nullptr, N}, {23, "Center", nullptr, N}, {7, "HIDEFILTER", "HF", T},
};

// Left, Right and Center have the IDs 21 to 23 as in kCellLabel, but ALIGN is 8 here and 6 there,
// and HIDEFILTER is 14 here and 7 there.
constexpr E kMemoLabel[] = {
    {1, "RECT", "R", I},
    {2, "TEXT", "TX", T},
    {3, "ANGLE", "AE", I},
    {4, "FONTHEIGHT", "FH", I},
    {5, "LINESCOUNT", "LC", I},
    {6, "MAXLINES", "MXL", I},
    {7, "MAXCHARS", "MXC", I},
    {8, "ALIGN", "AL", I},
    {9, "MARGINLEFT", "MGL", I},
    {10, "MARGINRIGHT", "MGR", I},
    {11, "MARGINLEFTTYPE", "MGLT", I},
    {12, "MARGINRIGTHTYPE", "MGRT", I},
    {13, "DECCHAR", "DC", T},
    {14, "HIDEFILTER", "HF", T},
    {21, "Left", nullptr, N},
    {22, "Right", nullptr, N},
    {23, "Center", nullptr, N},
    {24, "Justify", nullptr, N},
    {25, "Decimal", nullptr, N},
    {31, "MarginFloat", "MFL", N},
    {32, "MarginFixed", "MFX", N},
};

constexpr E kFieldCorrect[] = {
    {1, "XY", nullptr, I},
};

// --- DataClassesRegister -----------------------------------------------------

constexpr E kValueKeys[] = {
    {1, "VALUE", "V", T},
    {2, "VALUEVISIBLE", "VV", T},
    {3, "FORMULA", "F", T},
};

// Numbered from 10, as are the two tables below, to stay clear of the IDs 1 to 3 that kValueKeys
// adds to the same class.
constexpr E kThousandChar[] = {
    {10, "THOUSANDCHAR", "TC", T},
};

constexpr E kNumberChars[] = {
    {10, "THOUSANDCHAR", "TC", T},
    {11, "DECIMALCHAR", "DC", T},
};

// DC means DATECHAR here and DECIMALCHAR in kNumberChars. That works because no element uses both
// tables.
constexpr E kDateChars[] = {
    {12, "DATECHAR", "DC", T},
    {13, "DATEFORMAT", "DF", T},
};

// --- The elements ------------------------------------------------------------

constexpr auto Fm = TVocabularyRegister::Formul;
constexpr auto Gr = TVocabularyRegister::Graph;
constexpr auto Dt = TVocabularyRegister::Data;
// Stands for "no entries"; the registration loop in FillVocabulary runs zero times over it.
constexpr std::span<const E> kNone;

const TVocabularyElement kVocabulary[] = {
    {Fm, "TVKD2FormulDefinition", "FORMDEFINITION", "FDEF", true, kNone, kFormulDefinition},
    {Fm, "TVKD2FormulData", "DOCUMENTSDATA", "DOCDATA", true, kNone, kFormulData},
    {Fm, "TVKD2FormulDesign", "GRAPHICS", "GRAPH", false, kNone, kNone},

    {Gr, "TVKD2DataFieldsDefinitions", "FIELDSDEF", nullptr, false, kNone, kNone},
    {Gr, "TVKD2StringFieldDefinition", "StringField", "SF", false, kFieldKeys, kStringField},
    {Gr, "TVKD2CurrencyFieldDefinition", "CurrencyField", "CF", false, kFieldKeys, kCurrencyField},
    {Gr, "TVKD2FloatFieldDefinition", "FloatField", "FF", false, kFieldKeys, kFloatField},
    {Gr, "TVKD2OrdinalFieldDefinition", "OrdinalField", "OF", false, kFieldKeys, kOrdinalField},
    {Gr, "TVKD2DateFieldDefinition", "DateField", "DF", false, kFieldKeys, kDateField},
    {Gr, "TVKD2BooleanFieldDefinition", "BooleanField", "BF", false, kFieldKeys, kBooleanField},
    {Gr, "TVKD2BitsFieldDefinition", "BitsField", "BIF", false, kFieldKeys, kBitsField},
    {Gr, "TVKD2Layer", "LAYER", "LY", false, kNone, kLayer},
    {Gr, "TVKD2Pen", "PEN", "PN", false, kNone, kPen},
    {Gr, "TVKD2Brush", "BRUSH", "BR", false, kNone, kBrush},
    {Gr, "TVKD2Font", "FONT", "FN", false, kNone, kFont},
    {Gr, "TVKD2FigureDef", "FIGUREDEF", "FD", false, kNone, kNone},
    {Gr, "TVKD2PageDef", "PAGEDEF", "PD", false, kNone, kPageDef},
    {Gr, "TVKD2Repeat", "REPEAT", "RT", false, kNone, kRepeat},
    {Gr, "TVKD2Draw", "DRAW", "DW", false, kNone, kDraw},
    {Gr, "TVKD2PolyLine", "PolyLine", "PL", false, kNone, kXY},
    {Gr, "TVKD2Polygon", "Polygon", "PG", false, kNone, kXY},
    {Gr, "TVKD2PolyPolygon", "PolyPolygon", "PPG", false, kNone, kPolyPolygon},
    {Gr, "TVKD2Ellipse", "Ellipse", "EL", false, kNone, kXY},
    {Gr, "TVKD2Rectangle", "Rectangle", "RC", false, kNone, kRectangle},
    {Gr, "TVKD2FieldRectangle", "FieldRectangle", "FRC", false, kNone, kFieldRectangle},
    {Gr, "TVKD2RoundRect", "RoundRect", "RR", false, kNone, kRoundRect},
    {Gr, "TVKD2PolyBezier", "PolyBezier", "PB", false, kNone, kPolyBezier},
    {Gr, "TVKD2Bitmap", "BitMap", "BM", false, kNone, kBitmap},
    {Gr, "TVKD2SVG", "SVG", nullptr, false, kNone, kSVG},
    {Gr, "TVKD2LabelElement", "Label", "LL", false, kNone, kLabel},
    {Gr, "TVKD2CellLabelElement", "CellLabel", "CL", false, kNone, kCellLabel},
    {Gr, "TVKD2MemoElement", "MemoLabel", "ML", false, kNone, kMemoLabel},
    {Gr, "TVKD2FieldsCorrect", "FIELDSCORRECT", "FSC", false, kNone, kNone},
    {Gr, "TVKD2FieldCorrect", "FieldCorrect", "FC", false, kNone, kFieldCorrect},

    {Dt, "TVKD2StringData", "P_STRING", "S", false, kValueKeys, kNone},
    {Dt, "TVKD2BitsData", "P_BITS", "B", false, kValueKeys, kNone},
    {Dt, "TVKD2OrdinalData", "P_ORDINAL", "O", false, kValueKeys, kThousandChar},
    {Dt, "TVKD2FloatData", "P_FLOAT", "F", false, kValueKeys, kNumberChars},
    {Dt, "TVKD2CurrencyData", "P_CURRENCY", "C", false, kValueKeys, kNumberChars},
    {Dt, "TVKD2DateData", "P_Date", "D", false, kValueKeys, kDateChars},
};

// The long name comes first. A null short name is left out rather than added as an empty string:
// FIELDSDEF gives one name, LAYER gives LAYER and LY.
QStringList NamesOf(const char* name, const char* shortName)
{
    QStringList names{QString::fromLatin1(name)};
    if (shortName)
        names << QString::fromLatin1(shortName);
    return names;
}

// Stand-ins for classes that do not exist yet; their addresses must stay put.
std::deque<TVKD2ClassInfo>& StandIns()
{
    // A deque leaves its existing elements in place when emplace_back adds another; a vector could
    // move them and break the pointers already given to the registers.
    static std::deque<TVKD2ClassInfo> standIns;
    return standIns;
}

QString FormatName(const QString& message, const QString& name)
{
    // Works on a copy, because replace changes its string in place. Each %s is replaced, and a
    // message without one comes back as it was.
    return QString(message).replace(QStringLiteral("%s"), name);
}

} // namespace

std::span<const TVocabularyElement> Vocabulary()
{
    // The table has static storage, so the returned span stays valid for the whole run.
    return kVocabulary;
}

void FillVocabulary(TVKD2ClassesRegister& AFormul, TVKD2ClassesRegister& AGraph, TVKD2ClassesRegister& AData,
                    const std::vector<TVKD2BasicClass>& AClasses)
{
    // All given classes are checked before the first registration, so a class without a row raises
    // the exception while the three registers are still untouched.
    for (const TVKD2BasicClass cls : AClasses) {
        bool known = false;
        for (const TVocabularyElement& element : kVocabulary)
            known = known || QLatin1StringView(element.ClassName) == QLatin1StringView(cls->ClassName);
        if (!known)
            throw platform::Exception(
                QStringLiteral("Class %1 is not in the vocabulary").arg(QLatin1StringView(cls->ClassName)));
    }
    for (const TVocabularyElement& element : kVocabulary) {
        TVKD2BasicClass cls = nullptr;
        // The search does not stop at a match: if two given classes have the same name, the later
        // one is used.
        for (const TVKD2BasicClass given : AClasses)
            if (QLatin1StringView(given->ClassName) == QLatin1StringView(element.ClassName))
                cls = given;
        if (!cls)
            cls = &StandIns().emplace_back(TVKD2ClassInfo{element.ClassName, nullptr});
        // Whatever is neither Formul nor Graph goes to AData, so a further register value would
        // need its own branch here.
        TVKD2ClassesRegister& reg = element.Register == TVocabularyRegister::Formul ? AFormul
            : element.Register == TVocabularyRegister::Graph                        ? AGraph
                                                                                    : AData;
        // The class is registered before its entries. For StringField the entries then follow as
        // IDs 1 to 6 from the shared table and 14 to 16 from its own.
        reg.RegisterClass(cls, NamesOf(element.Name, element.ShortName), element.Repeatable);
        for (const std::span<const E> entries : {element.SharedEntries, element.Entries})
            for (const E& entry : entries)
                reg.RegisterValuesKey(cls, entry.ID, entry.ValueType, NamesOf(entry.Name, entry.ShortName));
    }
}

void ForgetVocabularyStandIns()
{
    StandIns().clear();
}

void ReadContainer(TVKD2XMLParser& AParser, const TXMLNode& AContainer, TVKD2Basic& AReader,
                   const TContainerRules& ARules)
{
    // Unknown names are gathered during the walk and reported after it, so their messages come
    // behind those for misplaced children.
    TUnknownElements unknown;
    for (TXMLNode child = AContainer.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        // 1.
        const TVKD2BasicClass cls = ARules.ClassRegister ? ARules.ClassRegister->ClassByKeyName(name) : nullptr;
        // A found class settles the child: it is not tried as a parameter afterwards, even if it
        // is refused or no object could be made.
        if (cls) {
            // 2.
            TVKD2Basic* object = cls->Create ? cls->Create() : nullptr;
            bool taken = false;
            if (object) {
                try {
                    if (ARules.Prepare)
                        ARules.Prepare(object);
                    object->LoadFromNode(AParser, child);
                    // Accept sees the object after it has read its node, so it can judge by the
                    // content. An empty Accept counts as a refusal.
                    taken = ARules.Accept && ARules.Accept(object, child);
                } catch (...) {
                    // An object that nobody has taken a reference to still belongs to this
                    // function and would leak when the exception leaves it; one with a reference
                    // is left to its holder.
                    if (object->RefCount() == 0)
                        delete object;
                    throw;
                }
                // The reference count decides about deletion, not the answer of Accept: an
                // accepted object survives because the container has taken a reference.
                if (object->RefCount() == 0)
                    delete object;
            }
            if (!taken)
                AReader.AddErr(FormatName(ARules.MisplacedMessage, name));
            continue;
        }
        // 3.
        if (!AReader.LoadParamsFromNode(child, ARules.ParamRegister))
            unknown.Add(name);
    }
    unknown.Report([&](const QString& name) { return FormatName(ARules.UnknownMessage, name); },
                   [&](const QString& text) { AReader.AddErr(text); });
}

} // namespace model
