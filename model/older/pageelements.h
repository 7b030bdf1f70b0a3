#pragma once
// The figure and page elements of the graphics section of a form definition.
#include "model/older/graph.h"

namespace model {

// A reusable figure.
class TVKD2FigureDef : public TVKD2FigureDefinition
{
    VKD2_GRAPH_CLASS(TVKD2FigureDef)
public:
    using TVKD2FigureDefinition::TVKD2FigureDefinition;
    bool CheckPaint(TPaintParams*) override { return true; }
};

// A page with its print margins, clone limit, rectangle and rotation.
class TVKD2PageDef : public TVKD2PageDefinition
{
    VKD2_GRAPH_CLASS(TVKD2PageDef)
public:
    using TVKD2PageDefinition::TVKD2PageDefinition;
    ~TVKD2PageDef() override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void Paint(TPaintParams* APaintParams) override;
    bool Transform(TPaintParams* APaintParams) override;
};

// The page whose painting or transform ran last; nil once it is freed. Text
// elements read it while they lay out page numbers.
TVKD2PageDef* PageBeingPainted();

} // namespace model
