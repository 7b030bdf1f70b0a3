/*
 * Supplies what the typed fields share: marker and adder checks, error messages, display
 * separators, number formatting, formula input and null-tolerant questions to the document. Number
 * texts may pass through two sets of signs, the document's internal ones and those of the
 * settings, and the display helpers turn the first into the second. The second half serves
 * aliases, which hold no typed value and query the parent's interface on each call, raising an
 * exception if the parent lacks it. NewTypedAlias picks the alias class by kind.
 */
#include "calc/fields/typedfields.h"

#include "calc/settings/robjectpolaformul.h"
#include "calc/text/numbertext.h"
#include "core/text/numberutils.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"

namespace calc {

using platform::IntfPtr;

// Accepts exactly one character, with no trimming: "-" or "x" is a marker, while an empty text,
// "--" or " -" is not.
bool IsMarkerText(const QString& Text)
{
    if (Text.size() != 1)
        return false;
    const char16_t c = Text[0].unicode();
    return c == u'-' || c == u'/' || c == u'X' || c == u'\\' || c == u'x';
}

// Finds the failed sum anywhere in the text and in either letter case.
bool ContainsAdderError(const QString& Text)
{
    return Text.contains(QStringLiteral("ERROR=SUM("), Qt::CaseInsensitive);
}

QString AdderErrorMessage(const QString& UserSymbol)
{
    return QStringLiteral("W poz.(") + UserSymbol
        + QStringLiteral(") wystąpił błąd w składniku sumatora. Aby poprawić otwórz sumator");
}

QString LengthErrorMessage(int32_t MaxLength)
{
    if (MaxLength == 1)
        return QStringLiteral("Liczba powinna mieć tylko 1 cyfrę");
    const int32_t last = MaxLength % 10;
    if (last >= 2 && last <= 4)
        return QStringLiteral("Liczba nie powinna mieć więcej niż %1 cyfry i znaki.").arg(MaxLength);
    return QStringLiteral("Liczba nie powinna mieć więcej niż %1 cyfr i znaków.").arg(MaxLength);
}

// Throws and does not return, so Float() and Main() never hand a null pointer to their callers.
void RaiseNoTypedValue()
{
    throw platform::Exception(QStringLiteral("Pole główne nie ma wartości tego typu"));
}

// --- The typed field base ----------------------------------------------------------------

TTecla3TypedField_::TSysValuesScope::TSysValuesScope(TTecla3Fields* Document) : FDocument(Document)
{
    // Remembers the mode found rather than assuming it was off, so scopes can nest: an inner one
    // restores true, the outer one the original state. Without a document the scope does nothing.
    if (FDocument) {
        FOld = FDocument->SysValues();
        FDocument->SetSysValues(true);
    }
}

TTecla3TypedField_::TSysValuesScope::~TSysValuesScope()
{
    // Runs on early returns and exceptions too, so the mode does not stay switched on. The
    // document has to outlive the scope.
    if (FDocument)
        FDocument->SetSysValues(FOld);
}

bool TTecla3TypedField_::SysValues()
{
    return FTecla3Fields && FTecla3Fields->SysValues();
}

bool TTecla3TypedField_::TestEnabled()
{
    // No settings means no testing: TTekstField::Test then passes at once and GetAsNumer does not
    // retry without spaces.
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    return settings && settings->Get_czyTest();
}

// The engine's own settings object is read directly: its signs through the module
// interface are handed-over strings, made and freed for every display text.
QChar TTecla3TypedField_::DisplayDecimalSeparator()
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    // Without settings the decimal sign is a comma, while the grouping sign of the next method is
    // null, meaning no grouping.
    if (!settings)
        return QChar(u',');
    if (const auto* own = dynamic_cast<const TRObjectPolaFormul_Implement*>(settings))
        return interfaces::FirstCharOrNul(own->ZnakDziesietny());
    return interfaces::FirstCharOrNul(interfaces::SettingsDecimalSign(*settings));
}

QChar TTecla3TypedField_::DisplayThousandSeparator()
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    if (!settings)
        return QChar(0);
    if (auto* own = dynamic_cast<TRObjectPolaFormul_Implement*>(settings))
        return interfaces::FirstCharOrNul(own->ZnakTysiecy());
    return interfaces::FirstCharOrNul(interfaces::SettingsThousandSign(*settings));
}

// Expects a text in the document's internal signs. With internal U+00B7 and U+00A0 and display ","
// and ".", the decimal U+00B7 becomes a comma and the grouping U+00A0 a dot.
QString TTecla3TypedField_::ToDisplaySeparators(const QString& Text)
{
    return core::ReplaceNumberSeparators(Text, InternalDecimalSeparator(), InternalThousandSeparator(),
                                         DisplayDecimalSeparator(), DisplayThousandSeparator());
}

QString TTecla3TypedField_::DisplayNumberText(uint8_t Decimals, long double Value, bool Grouped, bool DashForm)
{
    const QChar decimal = DisplayDecimalSeparator();
    const QChar thousands = Grouped ? DisplayThousandSeparator() : QChar(0);
    // Direct formatting needs a decimal sign that exists and differs from the grouping sign. If
    // the settings give "," for both, or no decimal sign, the number is formatted with the
    // internal signs first and these are exchanged afterwards. With Grouped false the grouping
    // sign is null, so only a missing decimal sign leads there.
    if (!decimal.isNull() && decimal != thousands)
        return FormatNumberText(0, Decimals, decimal, Value, thousands, DashForm);
    return ToDisplaySeparators(FormatNumberText(0, Decimals, InternalDecimalSeparator(), Value,
                                                Grouped ? InternalThousandSeparator() : QChar(0), DashForm));
}

bool TTecla3TypedField_::EvaluateInput(const QString& Text, long double& Value, QString& Message)
{
    // Works on a copy, so the caller's text keeps its spaces: "1 000 + 5" is evaluated as
    // "1000+5". Only plain spaces are removed, not no-break ones. ObliczWzor returns 0 for success
    // and fills Value and Message itself.
    QString formula = Text;
    formula.remove(u' ');
    return ObliczWzor(formula, Value, Message) == 0;
}

bool TTecla3TypedField_::DocumentShowsZeroNumbers()
{
    // Asks FValueDocument, while the two questions below ask FTecla3Fields; check which pointer is
    // meant before merging them. Without a document zeros are not forced to show.
    return FValueDocument && FValueDocument->AlwaysNullVisibleInNumbersResult();
}

bool TTecla3TypedField_::DocumentChecksNegatives()
{
    return FTecla3Fields && FTecla3Fields->KontrolaUjemnychWartosci();
}

bool TTecla3TypedField_::DocumentLoadsData()
{
    return FTecla3Fields && FTecla3Fields->IsDataLoad();
}

void TTecla3TypedField_::TestLength(const QString& DisplayText)
{
    // A limit of 0 or less means no limit. Separators count too, so "1.234,56" has 8 characters
    // and breaks a limit of 7. Whether testing is enabled is not asked here, so the caller has to
    // decide that.
    if (FMaxLength > 0 && DisplayText.size() > FMaxLength)
        AddSysErr(2, LengthErrorMessage(FMaxLength));
}

// --- Aliases --------------------------------------------------------------------------------

interfaces::HRESULT TProcentFieldAlias::QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept
{
    // Both identifiers are answered before the amount alias gets the request, so a percent alias
    // gives its float interface also when asked for the general value. The cast names
    // TFloatValueLimits to fix which base the pointer comes from, and the added reference belongs
    // to the caller.
    if (obj && (iid == interfaces::IFormularzeZUV_FloatValue::IID || iid == interfaces::IFormularzeZUV_Value::IID)) {
        _AddRef();
        *obj = static_cast<interfaces::IFormularzeZUV_FloatValue*>(static_cast<TFloatValueLimits*>(this));
        return platform::S_OK;
    }
    return TKwotaFieldAlias::QueryInterface(iid, obj);
}

IntfPtr<interfaces::IFormularzeZUV_FloatValue> TProcentFieldAlias::Float()
{
    IntfPtr<interfaces::IFormularzeZUV_FloatValue> main;
    // Queried anew on each call, so nothing typed is cached in the alias; a parent without float
    // values ends in the exception.
    if (!platform::Supports<interfaces::IFormularzeZUV_FloatValue>(ParentDataField(), main))
        RaiseNoTypedValue();
    return main;
}

IntfPtr<interfaces::IFormularzeZUV_BitsValue> TPrzelacznikiFieldAlias::Main()
{
    IntfPtr<interfaces::IFormularzeZUV_BitsValue> main;
    if (!platform::Supports<interfaces::IFormularzeZUV_BitsValue>(ParentDataField(), main))
        RaiseNoTypedValue();
    return main;
}

int32_t TPrzelacznikiFieldAlias::CountBits()
{
    return Main()->CountBits();
}

IntfPtr<interfaces::IFormularzeZUV_DataField> TPrzelacznikiFieldAlias::GetBit(int32_t Index)
{
    // The index is handed on unchecked, and the bit field returned is the parent's, not an alias
    // of it.
    return Main()->GetBit(Index);
}

interfaces::TBits TPrzelacznikiFieldAlias::GetValue()
{
    return Main()->GetValue();
}

void TPrzelacznikiFieldAlias::SetValue(const interfaces::TBits& Value)
{
    // Writes the parent's set, so the switches change at every appearance.
    Main()->SetValue(Value);
}

// Kinds 0 to 5 choose the class; the kind has to match the parent's, because a mismatch may show
// only later, when the alias first asks for a typed value and the query fails.
IntfPtr<TTecla3FieldAlias> NewTypedAlias(uint8_t Kind, TTecla3Fields* Document, TTecla3Field* Parent, uint16_t AliasNum)
{
    IntfPtr<TTecla3FieldAlias> alias;
    switch (Kind) {
    case 0:
        alias = core::New<TTekstFieldAlias>(Document, Parent);
        break;
    case 1:
        alias = core::New<TKwotaFieldAlias>(Document, Parent);
        break;
    case 2:
        // Steps up through TKwotaFieldAlias explicitly, because the percent alias also has the
        // TFloatValueLimits side.
        alias = static_cast<TKwotaFieldAlias*>(core::New<TProcentFieldAlias>(Document, Parent));
        break;
    case 3:
        alias = core::New<TNumerFieldAlias>(Document, Parent);
        break;
    case 4:
        alias = core::New<TDataFieldAlias>(Document, Parent);
        break;
    case 5:
        alias = core::New<TPrzelacznikiFieldAlias>(Document, Parent);
        break;
    default:
        // An unknown kind gives null, which the caller has to check before use.
        return nullptr;
    }
    // Numbered before it is handed out, so callers do not meet an alias still at its default
    // number.
    alias->SetAliasNum(AliasNum);
    return alias;
}

} // namespace calc
