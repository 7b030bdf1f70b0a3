/*
 * Gives the year import documents to fill without a real form module or window. The host builds a
 * TImportDocument for each symbol listed in forms, adds one TImportField for each listed field and
 * keeps the document in opened for the test to look at. The importer writes its texts through
 * SetAsString, and SaveToDataDoc turns them into the record's data. The static casts hold only as
 * long as the fields are TImportField and the documents come from this host.
 */
#pragma once

// The document window as the year import sees it, for tests: documents whose engine
// document holds typed fields that record the per-field text written into them, and
// a copy into stored records that writes those texts as the record's data.

#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"
#include "interfaces/yearimporthost.h"
#include "tests/support/null_enginedoc.h"
#include "tests/support/null_enginefield.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <functional>

namespace testsupport {

// Knows its type and leaves the rest to TNullValue. The type is what lets the importer treat a
// date, an amount and a switch differently.
class TTypedValue : public TNullValue
{
public:
    explicit TTypedValue(interfaces::TFormularzeZUV_ValueType Type) : type(Type) { }
    interfaces::TFormularzeZUV_ValueType type;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return type; }
};

// A field of one value type; a date field takes only dd.MM.yyyy as its value text.
class TImportField : public TNullDataField
{
public:
    TImportField(QString Symbol, interfaces::TFormularzeZUV_ValueType Type)
        : symbol(std::move(Symbol)), value(core::NewIntf<interfaces::IFormularzeZUV_Value, TTypedValue>(Type))
    { }
    QString symbol;
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> value;
    QString asString; // the last per-field text written
    // What SetValueAsText accepted; empty after a text it did not take.
    QString valueText;

    QString Symbol() override { return symbol; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override { return value; }
    void SetAsString(const QString& Value) override { asString = Value; }
    // Reads valueText and not the asString that SetAsString wrote. After
    // SetValueAsText("05.03.2024") it gives "V=05.03.2024", the text the importer can then write
    // back as the per-field text.
    QString GetAsString() override { return valueText.isEmpty() ? QString() : QStringLiteral("V=") + valueText; }
    QString GetValueAsText() override { return valueText; }
    // The check looks at the shape only: "05.03.2024" is kept, "jutro" empties valueText, and
    // "99.99.2024" would be kept too. It is made whatever the field's type.
    void SetValueAsText(const QString& Value) override
    {
        static const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
        valueText = date.match(Value).hasMatch() ? Value : QString();
    }
};

class TImportEngineDoc : public TNullDoc
{
public:
    // The separators of the old amounts: with these, "1 234,5" is one thousand two hundred and
    // thirty-four and a half.
    QChar decimal = u',', thousand = u' ';
    // modifiedFlag starts as true, as isModified does in TImportDocument, so a test that finds
    // them false knows that the importer cleared them.
    bool zakKwotBezDec = false, sysValues = false, modifiedFlag = true;
    QStringList log; // calculations and system-value switches, in order

    QChar GetDecimalSeparator() override { return decimal; }
    QChar GetThousandSeparator() override { return thousand; }
    bool GetZakKwotBezDec() override { return zakKwotBezDec; }
    void SetZakKwotBezDec(bool Value) override { zakKwotBezDec = Value; }
    bool GetSysValues() override { return sysValues; }
    void SetSysValues(bool Value) override
    {
        sysValues = Value;
        log << (Value ? QStringLiteral("sys on") : QStringLiteral("sys off"));
    }
    void SetModifiedFlag(bool Value) override { modifiedFlag = Value; }
    void Calculate(interfaces::IFormularzeZUV_DataField* Sender, bool TestOnly, bool Detailed, bool FormatOnly,
                   bool FullCalc) override
    {
        // One digit for each parameter in the order of the signature: "calc 00010" is a call
        // without a sender and with FormatOnly alone set.
        log << QStringLiteral("calc %1%2%3%4%5")
                   .arg(Sender ? 1 : 0)
                   .arg(int(TestOnly))
                   .arg(int(Detailed))
                   .arg(int(FormatOnly))
                   .arg(int(FullCalc));
    }
    // Gives null for a symbol the document does not have, so a caller that uses the result at once
    // must ask for a listed field.
    TImportField* Field(const QString& Symbol)
    {
        for (const auto& f : fields)
            if (f->Symbol() == Symbol)
                return static_cast<TImportField*>(f.Get());
        return nullptr;
    }
};

// Keeps what the setters receive in public members, so that a test can read the values the
// interface has no getter for, such as caption and notes.
class TImportDocument : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IImportedDocument>
{
public:
    platform::IntfPtr<TImportEngineDoc> engine{core::New<TImportEngineDoc>()};
    QMap<QString, QString> dataEx;
    QString id, caption, notes, alias, dataArea, parents, children;
    platform::TDateTime created = 0, modified = 0;
    bool isModified = true;
    int clears = 0;

    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> EngineDocument() override { return engine.Get(); }
    // Counts the call and leaves the field texts as they are.
    void ClearData() override { ++clears; }
    void DataExClear() override { dataEx.clear(); }
    void SetDataEx(const QString& Name, const QString& Value) override { dataEx[Name] = Value; }
    QString GetID() override { return id; }
    void SetID(const QString& Value) override { id = Value; }
    platform::TDateTime GetDateModify() override { return modified; }
    void SetDateCreate(platform::TDateTime Value) override { created = Value; }
    void SetDateModify(platform::TDateTime Value) override { modified = Value; }
    void SetUserCaption(const QString& Value) override { caption = Value; }
    void SetNotes(const QString& Value) override { notes = Value; }
    void SetAlias(const QString& Value) override { alias = Value; }
    QString GetDataArea() override { return dataArea; }
    void SetDataArea(const QString& Value) override { dataArea = Value; }
    QString GetParentDocsID() override { return parents; }
    void SetParentDocsID(const QString& Value) override { parents = Value; }
    QString GetChildDocsID() override { return children; }
    void SetChildDocsID(const QString& Value) override { children = Value; }
    void SetIsModified(bool Value) override { isModified = Value; }
};

// Opens documents of the forms it has fields for; the record's data becomes the lines
// "symbol=per-field text" of the fields written.
class TFakeYearImportHost : public interfaces::IYearImportHost
{
public:
    QMap<QString, QList<QPair<QString, interfaces::TFormularzeZUV_ValueType>>> forms; // symbol -> fields
    QMap<QString, platform::TDateTime> storedModified; // ID -> modification date of its stored data
    // Holds a reference to each document, so that a test can still inspect it after the importer
    // has let go of it.
    QList<platform::IntfPtr<TImportDocument>> opened;
    QStringList saves; // "ID always" per save
    std::function<void(const QString& AID)> onOpen; // called before each document is opened

    platform::IntfPtr<interfaces::IImportedDocument>
    OpenImportDocument(const QString& FormSymbol, const QString& DataArea, const QString& AID) override
    {
        // Runs before the lookup, so it is also called for a symbol without fields, and what it
        // changes in forms or storedModified counts for this very document.
        if (onOpen)
            onOpen(AID);
        // Null is how a form without a module looks to the importer.
        if (!forms.contains(FormSymbol))
            return nullptr;
        platform::IntfPtr<TImportDocument> doc(core::New<TImportDocument>());
        doc->id = AID;
        doc->dataArea = DataArea;
        // An ID without an entry gets date 0, the same as a document with no stored data.
        doc->modified = storedModified.value(AID, 0);
        for (const auto& [symbol, type] : forms.value(FormSymbol))
            doc->engine->fields.emplace_back(
                core::NewIntf<interfaces::IFormularzeZUV_DataField, TImportField>(symbol, type));
        opened.append(doc);
        return doc.Get();
    }
    QString FormShortCaption(const QString& FormSymbol) override { return QStringLiteral("Tytuł ") + FormSymbol; }
    void SaveToDataDoc(interfaces::IImportedDocument* Document, interfaces::IFormularzeZUV_DataDoc* Record,
                       bool SaveAllways) override
    {
        auto* doc = static_cast<TImportDocument*>(Document);
        saves << doc->id + (SaveAllways ? QStringLiteral(" always") : QString());
        QStringList lines;
        for (const auto& f : doc->engine->fields) {
            auto* field = static_cast<TImportField*>(f.Get());
            // Tests for null and not for empty: a field that received the text "" gives the line
            // "symbol=", while one that was not written is left out.
            if (!field->asString.isNull())
                lines << field->symbol + u'=' + field->asString;
        }
        Record->SetData(lines.join(QStringLiteral("\r\n")));
        Record->SetUserCaption(doc->caption);
        Record->SetNotes(doc->notes);
        Record->SetAlias(doc->alias);
        Record->SetDataAreaID(doc->dataArea);
        Record->SetDateCreate(doc->created);
        Record->SetDateModify(doc->modified);
        // Parents and children are not copied here, so the relations a test finds in a record did
        // not get there through this save.
        for (auto it = doc->dataEx.cbegin(); it != doc->dataEx.cend(); ++it)
            Record->SetDataEx(it.key(), it.value());
    }
};

} // namespace testsupport
