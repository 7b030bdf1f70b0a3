#pragma once

// The date field: a date, or only the parts of one the form's box shows (a year, a
// month and year, a day and month), held as a day count that is unassigned while the
// field is empty. It reads dates typed in many ways (the internal and the field's
// format, partial patterns, the format written backwards, a bare four-digit year) and
// shows them in the field's format.

#include "calc/fields/typedfields.h"

#include <QChar>
#include <QString>
#include <optional>

namespace calc {

class TDataField : public TTypedValueField<TTecla3TypedField_, interfaces::IFormularzeZUV_DateValue>
{
public:
    explicit TDataField(TTecla3Fields* Document);

    // 0 while unassigned.
    platform::TDateTime GetAsData() override { return FValue.value_or(0); }
    void SetAsData(platform::TDateTime Value) override;
    platform::TDateTime GetValue() override { return GetAsData(); }
    void SetValue(platform::TDateTime Value) override { SetAsData(Value); }

    QString DateFormat() override { return FFormatDaty; }
    QChar DateSeparator() override { return FSeparatorDaty; }
    bool DayExists() override;
    bool MonthExists() override;
    bool YearExists() override;
    // 4, 3, 2 or 1 for the longest run of "y" the format has (either case), else 0.
    int YearLen();
    void SetFormatDaty(const QString& Value);
    void SetSeparatorDaty(QChar Value);

    QString GetAsTekst() override;
    QString GetTextValue() override { return GetAsTekst(); }
    void SetAsTekst(const QString& Value) override;
    void SetTextValue(const QString& Value) override { SetAsTekst(Value); }
    QString GetTekstWyswietlany() override;
    void SetInputText(const QString& Value) override;
    // In system-value mode "dd-MM-yyyy" reduced to the parts the field has.
    QString GetValueAsText() override;
    void SetValueAsText(const QString& Value) override;

    // The value is unassigned.
    bool GetEmptyValue() override { return !FValue.has_value(); }
    bool IsNull() override { return GetAsData() == 0; }
    bool Test() override;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Date; }

    // A two-digit year in the century of the clock's year, or the one before when that
    // would be more than ten years ahead (in 2026: 30 is 2030, 37 is 1937).
    static int WidenYear(int Year);

private:
    // Parses a text that is not empty; false when it is invalid.
    bool ParseText(const QString& Text);
    void MakeInvalid(const QString& Text);

    QString FFormatDaty;
    QChar FSeparatorDaty = u'.';
    std::optional<platform::TDateTime> FValue;
};

} // namespace calc
