#pragma once
// The invisible outline of a data field on a page (hit testing, in-place editors,
// the highlight under the mouse), and the concrete field-position correction and
// correction set with their FIELDSCORRECT text.
#include "model/older/corrections.h"
#include "model/older/shapes.h"

namespace platform {
class TStringList;
}

namespace model {

class TVKD2FieldRectangle : public TVKD2SimpleElement
{
    VKD2_GRAPH_CLASS(TVKD2FieldRectangle)
public:
    using TVKD2SimpleElement::TVKD2SimpleElement;
    QString FieldSymbol() const { return FFieldSymbol; }
    void SetFieldSymbol(const QString& Value) { FFieldSymbol = Value; }
    // The text the viewer gave the field for the document being shown.
    QString Text() const { return FText; }
    bool VisibleCalcFrame() const { return false; }
    bool VisibleDataRequiredFrame() const { return false; }
    // The highlight under the mouse: the text "mf".
    bool VisibleMouseFrame() const { return FText == QLatin1String("mf"); }

    // Layers only; the pen and brush of the frame come with Transform.
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    // With AOnlyRect the outline is widened by the frame pen's width.
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    QString GetText() const override { return FText; }
    // Does not hide the element.
    void SetText(const QString& Value) override;
    void UpdateTextAndParam(TPaintParams* APaintParams) override;
    bool Transform(TPaintParams* APaintParams) override;
    // Draws only a visible frame.
    void Paint(TPaintParams* APaintParams) override;

private:
    QString FFieldSymbol;
    QString FText;
};

class TVKD2FieldCorrect : public TVKD2CustomFieldCorrect
{
    VKD2_GRAPH_CLASS(TVKD2FieldCorrect)
public:
    using TVKD2CustomFieldCorrect::TVKD2CustomFieldCorrect;
    // XY: up to four integers over left, top, right, bottom (the others 0).
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    // Appends its line of the FIELDSCORRECT text.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;
};

class TVKD2FieldsCorrect : public TVKD2CustomFieldsCorrect
{
    VKD2_GRAPH_CLASS(TVKD2FieldsCorrect)
public:
    using TVKD2CustomFieldsCorrect::TVKD2CustomFieldsCorrect;
    // Appends the FIELDSCORRECT text: the opening line, a line per correction, the
    // closing line. The print dialog stores it.
    void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData) override;
};

} // namespace model
