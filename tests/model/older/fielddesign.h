#pragma once
// A design with its own keyword registers (so that test field definitions can stand
// for the kinds of field), a FIELDSDEF section and the viewer's temporary texts.
#include "fakedesign.h"

#include "model/older/classesregister.h"
#include "model/older/fielddefinition.h"
#include "model/older/vocabulary.h"

#include <QMap>
#include <memory>

namespace testsupport {

// A text field: the common keys only. Its sub-fields are the definitions whose IDs
// are listed in subFields.
class TestField : public model::TVKD2FieldDefinition
{
public:
    static model::TVKD2BasicClass StaticClass();
    model::TVKD2BasicClass ClassType() const override { return StaticClass(); }
    model::TVKD2BasicGraph* CreateSame(model::IVKD2GraphDesign* ADesigner) const override
    {
        return new TestField(ADesigner);
    }

    using model::TVKD2FieldDefinition::TVKD2FieldDefinition;
    std::vector<int> subFields;
    int SubFieldCount() const override { return int(subFields.size()); }
    int GetSubFieldID(int index) const override { return subFields.at(size_t(index)); }
    void Validate() override { }
};

inline model::TVKD2BasicClass TestField::StaticClass()
{
    // Registered under the element name of text fields.
    static const model::TVKD2ClassInfo info{"TVKD2StringFieldDefinition",
                                            []() -> model::TVKD2Basic* { return new TestField(nullptr); }};
    return &info;
}

class FieldDesign : public FakeDesign
{
public:
    model::TVKD2ClassesRegister formulRegister, graphRegister, dataRegister;
    model::TVKD2DataFieldsDefinitions* fields = nullptr; // one reference held
    QMap<QString, QString> tempTexts; // "doc_panel_id" -> text
    QString symbol = QStringLiteral("PIT-37");
    QString version = QStringLiteral("21");

    FieldDesign()
    {
        std::vector<model::TVKD2BasicClass> classes = model::VocabularyClasses();
        classes.push_back(TestField::StaticClass());
        model::FillVocabulary(formulRegister, graphRegister, dataRegister, classes);
        fields = new model::TVKD2DataFieldsDefinitions(this);
        model::BasicAddRef(fields);
    }
    ~FieldDesign() override { model::BasicRelease(fields, true); }

    model::TVKD2ClassesRegister* GraphRegister() override { return &graphRegister; }
    model::TVKD2DataFieldsDefinitions* DataFieldsDefinitions() override { return fields; }
    QString FormulSymbol() const override { return symbol; }
    QString FormulVersion() const override { return version; }
    bool GetTempTextForElement(model::TVKD2BasicGraph* AElement, const QString& FormulDataID, int APanelID,
                               QString& AText) const override
    {
        const QString key = FormulDataID + u'_' + QString::number(APanelID) + u'_' + QString::number(AElement->ID());
        if (!tempTexts.contains(key))
            return false;
        AText = tempTexts.value(key);
        return true;
    }
};

} // namespace testsupport
