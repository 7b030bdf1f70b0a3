/*
 * Converts parameter values between typed variants and the text of a form definition, and writes
 * model objects as XML elements. WriteObjectElement creates the element, then WriteParams asks the
 * object for one parameter after another. Ordinary values pass through ParamValuesToText; keys
 * accepted by IsUnsplitKey pass through UnsplitParamText, because commas belong to their text. The
 * quoting on the writing side mirrors SplitParamText and ReadUnsplitParamText, so a change on one
 * side needs the matching change on the other.
 */
#include "model/older/paramtext.h"

#include "model/older/classesregister.h"
#include "model/older/xmlparser.h"

#include "core/text/intparse.h"
#include "core/xml/xmldom.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <cmath>

namespace model {

using platform::Variant;

namespace {

QString Message(const char* pattern, const QString& keyName)
{
    // The key is put in by plain replacement and not by a format call, so a percent sign in it
    // does no harm.
    return QString::fromUtf8(pattern).replace(QStringLiteral("%s"), keyName);
}

bool NeedsQuotes(const QString& text)
{
    // A leading quote would be read as the start of a quoted item. A quote further inside does no
    // harm and needs no quoting by itself.
    if (text.startsWith(u'"'))
        return true;
    for (const QChar c : text)
        if (c == u',' || c.unicode() <= 0x20)
            return true;
    return false;
}

QString Quoted(QString text)
{
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single:
    // a,"b" becomes "a,""b""".
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QStringList SplitParamText(const QString& AText)
{
    platform::TStringList items;
    items.SetCommaText(AText);
    QStringList result;
    result.reserve(items.Count());
    for (int i = 0; i < items.Count(); ++i)
        result << items.Strings(i);
    return result;
}

void ParamTextToVariant(const QString& AText, uint16_t AValueType, const QString& AKeyName, Variant& AValue,
                        QString& AErrText)
{
    // The fallback is set first, so a failing branch only has to fill in the message. Since the
    // message is cleared here, an empty one tells a real 1 from the fallback.
    AValue = Variant(int32_t(1));
    AErrText.clear();
    switch (AValueType) {
    case kParamInteger: {
        int32_t value = 0;
        if (core::TryStrToIntOrHex(AText, value))
            AValue = Variant(value);
        else
            AErrText = Message("Nie udało się zamienić parametru o KeyName=%s na typ Integer", AKeyName);
        break;
    }
    case kParamSingle:
    case kParamDouble: {
        double value = 0;
        // Both kinds are parsed as double; a single is narrowed afterwards, so the variant carries
        // the type that was asked for.
        if (platform::TryStrToFloat(AText, value, platform::TFormatSettings::Invariant()))
            AValue = AValueType == kParamSingle ? Variant(float(value)) : Variant(value);
        else
            AErrText = Message("Nie udało się zamienić parametru o KeyName=%sna typ Float", AKeyName);
        break;
    }
    case kParamCurrency: {
        platform::Currency value;
        // ParamValueToText writes currency with the same settings; the two must agree for a value
        // to read back.
        if (platform::TryStrToCurr(AText, value, platform::SystemFormatSettings()))
            AValue = Variant(value);
        else
            AErrText = Message("Nie udało się zamienić parametru o KeyName=%s na typ Currency", AKeyName);
        break;
    }
    case kParamDate: {
        platform::TDateTime value = 0;
        if (platform::TryStrToDate(AText, value, platform::SystemFormatSettings()))
            AValue = Variant::FromDateTime(value);
        else
            AErrText = Message("Nie udało się zamienić parametru o KeyName=%s na typ Date", AKeyName);
        break;
    }
    case kParamBoolean:
        // This conversion cannot fail: a text such as "no" or "00" counts as true.
        AValue = Variant(!(AText.isEmpty() || AText == u"0" || platform::SameText(AText, u"false")));
        break;
    case kParamText:
        AValue = Variant(AText);
        break;
    default:
        AErrText = Message("Nie zdefiniowany typ parametru o KeyName=%s", AKeyName);
        break;
    }
}

QString ParamValueToText(const Variant& AValue)
{
    QString text;
    switch (AValue.Type()) {
    case platform::varEmpty:
    case platform::varNull:
        break;
    case platform::varSingle:
    case platform::varDouble:
    case platform::varExtended:
        // The reader takes "." as the decimal point, whatever the user's settings.
        text = platform::FloatToStr(AValue.AsExtended(), platform::TFormatSettings::Invariant());
        break;
    case platform::varCurrency:
        // Where the settings use a decimal comma, a result such as 12,50 is put in quotes at the
        // end of this function, so the comma does not split it in two.
        text = platform::CurrToStr(AValue.AsCurrency(), platform::SystemFormatSettings());
        break;
    case platform::varDate: {
        const platform::TDateTime dt = AValue.AsDateTime();
        // A whole number of days has no time part: 45000.0 is written as a date alone, 45000.5 as
        // the date with noon.
        text = dt == std::trunc(dt) ? platform::DateToStr(dt, platform::SystemFormatSettings())
                                    : platform::DateTimeToStr(dt, platform::SystemFormatSettings());
        break;
    }
    default:
        text = AValue.AsString();
        break;
    }
    return NeedsQuotes(text) ? Quoted(text) : text;
}

QString ParamValuesToText(const TVariants& AValues)
{
    QString text;
    for (const Variant& value : AValues) {
        const QString item = ParamValueToText(value);
        // Empty values at the front leave no comma: "" and 5 give 5, while 5, "" and 7 give 5,,7.
        if (platform::Trim(text).isEmpty())
            text = item;
        else
            text += u',' + item;
    }
    return text;
}

QString UnsplitParamText(const QString& AText)
{
    // The reader trims the text and takes one quote off each end: a text that would
    // lose something there is enclosed in one more pair.
    const bool loses = !AText.isEmpty()
        && (AText.front().unicode() <= 0x20 || AText.back().unicode() <= 0x20 || AText.front() == u'"'
            || AText.back() == u'"');
    // Inner quotes are not doubled here, because the reader takes just one quote off each end: "a"
    // is written as ""a"" and comes back as "a".
    return loses ? u'"' + AText + u'"' : AText;
}

QString ReadUnsplitParamText(const QString& AText)
{
    // Trimming comes before the quotes are removed, so blanks inside the quotes survive.
    QString text = platform::Trim(AText);
    if (text.startsWith(u'"'))
        text.remove(0, 1);
    if (text.endsWith(u'"'))
        text.chop(1);
    return text;
}

bool IsUnsplitKey(const QString& AKeyName)
{
    return platform::SameText(AKeyName, u"TEXT") || platform::SameText(AKeyName, u"TX");
}

void WriteParams(TXMLNode AElement, TVKD2Basic& AObject)
{
    // The loop has no upper limit of its own: GetParamValues has to answer false at some index. A
    // parameter marked as null is skipped and does not end the loop.
    for (int index = 1;; ++index) {
        QString key;
        TVariants values;
        bool isNull = false;
        if (!AObject.GetParamValues(index, key, values, isNull))
            break;
        if (isNull || key.isEmpty())
            continue;
        QString text;
        if (IsUnsplitKey(key)) {
            QStringList parts;
            // The values are joined again without quoting each one, so a and b become a,b, and a
            // null value leaves an empty place between its commas.
            for (const Variant& v : values)
                parts << (v.Type() == platform::varNull ? QString() : v.AsString());
            text = UnsplitParamText(parts.join(u','));
        } else {
            text = ParamValuesToText(values);
        }
        AElement.AddChild(platform::UpperCase(key)).SetText(text);
    }
}

TXMLNode WriteObjectElement(TXMLNode AParent, TVKD2Basic& AObject, const TVKD2ClassesRegister& ARegister)
{
    const QString name = ARegister.KeyNameByClass(AObject.ClassType());
    if (name.isEmpty())
        return {};
    TXMLNode element = AParent.AddChild(platform::UpperCase(name));
    if (!element)
        return element;
    if (const auto* withID = dynamic_cast<const TVKD2IDBasic*>(&AObject); withID && withID->ID() != 0)
        element.SetAttribute(QStringLiteral("ID"), platform::IntToStr(withID->ID()));
    WriteParams(element, AObject);
    return element;
}

QString FormulDefinitionText(const QString& ASymbol, const QString& ADesignText)
{
    QString text = QStringLiteral("<FDEF");
    // Only the symbol is escaped. The design text goes in unchanged, so it must be markup already.
    if (!ASymbol.isEmpty())
        text += QStringLiteral(" SYMBOL=\"") + core::XMLEscape(ASymbol) + u'"';
    text += QStringLiteral(">\r\n") + ADesignText + QStringLiteral("\r\n</FDEF>");
    return text;
}

QString FormulsText(const QString& APartsText)
{
    // A document may have just one outermost element, so the parts need this common parent.
    return QStringLiteral("<root>\r\n") + APartsText + QStringLiteral("\r\n</root>");
}

void AppendParsedXML(const QString& AText, platform::TStringList& AStrings)
{
    TVKD2XMLParser parser;
    // Parsing ends before the first line is added, so a parse error leaves AStrings as it was.
    parser.SetXML(AText);
    platform::TStringList lines;
    lines.SetText(parser.XML());
    for (int i = 0; i < lines.Count(); ++i)
        AStrings.Add(lines.Strings(i));
}

} // namespace model
