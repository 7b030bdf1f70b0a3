/*
 * Lets the field tests run on in-memory state. The document double answers from public members
 * that a test sets beforehand, and it records what the fields report back: notes, modification
 * flags, function runs and module errors. A test field gets the document pointer on construction
 * and reaches its surroundings through it. The document knows just the fields that a test pushes
 * into its list and holds them as raw pointers, so the test must keep its own references while
 * lookups run. The record double carries texts in a data exchange and raises an exists flag when
 * one is written.
 */
#pragma once

// Stand-ins for the field tests: a document with its call-back object's flags and
// field list, a typed field whose value is its text, and a data-exchange record.

#include "calc/fields/tecla3field_.h"
#include "calc/fields/tecla3fields.h"
#include "core/base/interfacedobject.h"
#include "interfaces/datafieldrw.h"
#include "interfaces/enginedocument.h"

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace testsupport {

// An adder that remembers the text it was built from.
class TFakeAdder
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdder>
{
public:
    // The text is stored unparsed, while count, items and sum stay empty or zero. A test can
    // therefore check which adder it was given and from what text, but not any arithmetic.
    explicit TFakeAdder(QString Text) : text(std::move(Text)) { }
    QString text;
    int32_t Count() override { return 0; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> GetItems(int32_t) override { return nullptr; }
    void Add(const QString&, const QString&) override { }
    void Clear() override { }
    void DeleteItem(int32_t) override { }
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return interfaces::er_none; }
    QString GetAsString() override { return text; }
    platform::Extended GetSum() override { return 0; }
    void SetAsString(const QString& Value) override { text = Value; }
    void SetSum(platform::Extended) override { }
};

// Getters and setters work on the same members, so a test can change a format, run the field code
// and then read whether the old value was put back.
class TFakeFields : public calc::TTecla3Fields
{
public:
    // Unusual characters, which also differ from the '.' and '-' of the record double. A field
    // that used an ordinary separator in place of the document's would show up, as would an
    // exchange that left the record's format behind.
    QChar decimal = QChar(0x00B7), thousands = QChar(0x00A0), dateSeparator = QChar(u'~');
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    // Keyed by symbol. A key with an empty text still counts as a note for HasNote, which lets
    // tests tell an emptied note from one that was never written.
    QMap<QString, QString> notes;
    QMap<uint16_t, QString> choiceTables;
    QMap<uint16_t, bool> functions;
    // One entry for each run, in call order: the field number and the window handle as received.
    std::vector<std::pair<uint16_t, intptr_t>> functionRuns;
    // When set, running a field function also raises callBackModified, which imitates a function
    // that changes the document.
    bool functionSetsModified = false;
    bool nieDajBleduNiezgodnosci = false;
    bool callBackModified = false;
    bool orgValue = false;
    bool formatting = false;
    bool documentModified = false;
    bool upperCase = false;
    int updates = 0;
    // Not owned. List order matters, since index lookups and the choice among equal fields depend
    // on it.
    std::vector<calc::TTecla3Field*> fields;
    QStringList moduleErrors;

    QChar InternalDecimalSeparator() override { return decimal; }
    QChar InternalThousandSeparator() override { return thousands; }
    QChar InternalDateSeparator() override { return dateSeparator; }
    QString InternalShortDateFormat() override { return dateFormat; }
    void SetInternalDecimalSeparator(QChar Value) override { decimal = Value; }
    void SetInternalDateSeparator(QChar Value) override { dateSeparator = Value; }
    void SetInternalShortDateFormat(const QString& Value) override { dateFormat = Value; }
    bool HasNote(const QString& Symbol) override { return notes.contains(Symbol); }
    QString Note(const QString& Symbol) override { return notes.value(Symbol); }
    void SetNote(const QString& Symbol, const QString& Text) override { notes[Symbol] = Text; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> NewAdder(const QString& Text) override
    {
        return core::NewIntf<interfaces::IFormularzeZUV_DataFieldAdder, TFakeAdder>(Text);
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> NewDataLink(calc::TTecla3Field&) override { return nullptr; }
    // A number without an entry gives an empty table, and the lookup adds nothing to the map.
    QString ModuleChoiceTable(uint16_t NrPola) override { return choiceTables.value(NrPola); }
    bool ModuleFieldFunctionExists(uint16_t NrPola) override { return functions.value(NrPola); }
    void RunModuleFieldFunction(uint16_t NrPola, intptr_t ParentWindowHandle) override
    {
        functionRuns.emplace_back(NrPola, ParentWindowHandle);
        if (functionSetsModified)
            callBackModified = true;
    }
    bool NieDajBleduNiezgodnosci() override { return nieDajBleduNiezgodnosci; }
    bool CallBackModified() override { return callBackModified; }
    void SetCallBackModified(bool Value) override { callBackModified = Value; }
    void SetOrgValue(bool Value) override { orgValue = Value; }
    bool FormattingDisplayedTexts() override { return formatting; }
    void UpdatePolaFormul() override { ++updates; }
    int32_t FieldCount() override { return int32_t(fields.size()); }
    // A bad index throws std::out_of_range. A negative one turns into a huge size_t in the cast,
    // so it is caught as well.
    calc::TTecla3Field* Field(int32_t Index) override { return fields.at(size_t(Index)); }
    int32_t FieldsByUserSymbolCount(const QString& UserSymbol) override { return int32_t(ByUser(UserSymbol).size()); }
    calc::TTecla3Field* FieldsByUserSymbol(const QString& UserSymbol, int32_t Index) override
    {
        return ByUser(UserSymbol).at(size_t(Index));
    }
    void SetModifiedFlag(bool Value) override { documentModified = Value; }
    bool UpperCaseOutputText() override { return upperCase; }
    interfaces::IFormularzeZUV_Doc* Document() override { return nullptr; }
    void AddModuleError(const QString& Text) override { moduleErrors << Text; }

private:
    // Compares the symbol each field reports at the moment of the call, so a field renamed after
    // it was pushed is found under its new name. Matches keep list order, which is what the index
    // in FieldsByUserSymbol counts.
    std::vector<calc::TTecla3Field*> ByUser(const QString& user)
    {
        std::vector<calc::TTecla3Field*> result;
        for (calc::TTecla3Field* f : fields)
            if (f->UserSymbol() == user)
                result.push_back(f);
        return result;
    }
};

// A typed field whose value is its value text, of any value type.
class TTestField : public calc::TTecla3Field_
{
public:
    TTestField(calc::TTecla3Fields* Document, uint16_t NrPola,
               interfaces::TFormularzeZUV_ValueType Type = interfaces::vt_Currency)
        : TTecla3Field_(Document), FType(Type)
    {
        SetnrPola(NrPola);
    }
    bool convert32To160 = false;
    QString lockedInput; // the value at the last SetInputText under the locks

    QString GetAsTekst() override { return FValue; }
    // An empty value replaces the text but leaves FEmptyValue as it was; this setter can lower
    // that flag but not raise it.
    void SetAsTekst(const QString& Value) override
    {
        FValue = Value;
        if (!Value.isEmpty())
            FEmptyValue = false;
    }
    // As the typed classes do: an empty display text not set from outside shows the value.
    QString GetTekstWyswietlany() override
    {
        // Once FJestTekstWyswietlany is set, an empty display text stays empty. With value "5" and
        // no display text, the result is "5" while the flag is down and "" while it is up.
        return Texts().TekstWyswietlany.isEmpty() && !FJestTekstWyswietlany ? FValue : Texts().TekstWyswietlany;
    }
    QString GetTextValue() override { return FValue; }
    // Goes through SetAsTekst so that FEmptyValue follows here too.
    void SetTextValue(const QString& Value) override { SetAsTekst(Value); }
    bool Test() override { return true; }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return FType; }
    bool IsNull() override { return FValue.isEmpty(); }
    bool GetConvert32To160() override { return convert32To160; }
    void SetInputText(const QString& Value) override
    {
        // The base class does the real work first. The copy is taken only while both locks are
        // held, so a plain SetInputText from a test leaves lockedInput untouched.
        TTecla3Field_::SetInputText(Value);
        if (FLockTekst && FLockInputCalc)
            lockedInput = Value;
    }

private:
    interfaces::TFormularzeZUV_ValueType FType;
    QString FValue;
};

// The field keeps the raw document pointer, so declare the document before the field in a test;
// locals are destroyed in reverse order and the field then goes first.
inline platform::IntfPtr<TTestField> NewField(calc::TTecla3Fields* document, uint16_t nr,
                                              interfaces::TFormularzeZUV_ValueType type = interfaces::vt_Currency)
{
    return platform::IntfPtr<TTestField>(core::New<TTestField>(document, nr, type));
}

// A data-exchange record with the exchange form's defaults.
class TFakeRecord : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDataFieldRW>
{
public:
    interfaces::TDataFormReadWrite_ValueType type = interfaces::TDataFormReadWrite_ValueType::vt_unknown;
    QString text, input, output, notes;
    bool valueExists = false, inputExists = false, outputExists = false, calcLock = false, modified = false;

    interfaces::TDataFormReadWrite_ValueType GetValueType() override { return type; }
    void SetValueType(interfaces::TDataFormReadWrite_ValueType Value) override { type = Value; }
    QString GetAsText() override { return text; }
    QString GetAsXML() override { return {}; }
    QString GetnrP() override { return {}; }
    QString GetTxSymbol() override { return {}; }
    void SetAsText(const QString& Value) override
    {
        // Writing marks the value as present even when the text is empty. SetValueExists(false)
        // takes the mark back without erasing the text.
        text = Value;
        valueExists = true;
    }
    void SetnrP(const QString&) override { }
    void SetTxSymbol(const QString&) override { }
    bool GetCalcLock() override { return calcLock; }
    bool GetValueExists() override { return valueExists; }
    bool GetInputTextExists() override { return inputExists; }
    QString GetInputText() override { return input; }
    QString GetNotes() override { return notes; }
    bool GetOutputTextExists() override { return outputExists; }
    QString GetOutputText() override { return output; }
    void SetCalcLock(bool Value) override { calcLock = Value; }
    void SetValueExists(bool Value) override { valueExists = Value; }
    void SetInputTextExists(bool Value) override { inputExists = Value; }
    void SetInputText(const QString& Value) override
    {
        // Same rule as for the value: an empty input text that was written differs from one that
        // was not.
        input = Value;
        inputExists = true;
    }
    void SetNotes(const QString& Value) override { notes = Value; }
    void SetOutputTextExists(bool Value) override { outputExists = Value; }
    void SetOutputText(const QString& Value) override
    {
        output = Value;
        outputExists = true;
    }
    // Writing texts does not raise this flag; it changes only when set here.
    void SetModified(bool Value) override { modified = Value; }
    bool GetModified() override { return modified; }
    QChar GetDefaultDateSeparator() override { return QChar(u'-'); }
    QString GetDefaultDateFormat() override { return QStringLiteral("dd-MM-yyyy"); }
    QChar GetDefaultDecimalSeparator() override { return QChar(u'.'); }
};

} // namespace testsupport
