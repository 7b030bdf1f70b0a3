/*
 * Supplies the list of implemented classes that FillVocabulary matches against its table by class
 * name. It sits apart from the table and the container reader, so that only this source has to
 * include the headers of all the element classes. The list and the table must be kept in step: a
 * class listed here without a table row makes FillVocabulary throw.
 */
#include "model/older/vocabulary.h"

#include "model/older/attributes.h"
#include "model/older/fielddefinition.h"
#include "model/older/fieldrectangle.h"
#include "model/older/fieldvalues.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/pageelements.h"
#include "model/older/repeatelements.h"
#include "model/older/shapes.h"
#include "model/older/textelements.h"

namespace model {

// The classes of the vocabulary that exist, each listed once; start-up registers
// them under their element names.
std::vector<TVKD2BasicClass> VocabularyClasses()
{
    return {
        TVKD2Layer::StaticClass(),
        TVKD2Pen::StaticClass(),
        TVKD2Brush::StaticClass(),
        TVKD2Font::StaticClass(),
        TVKD2PolyLine::StaticClass(),
        TVKD2Polygon::StaticClass(),
        TVKD2PolyPolygon::StaticClass(),
        TVKD2Ellipse::StaticClass(),
        TVKD2Rectangle::StaticClass(),
        TVKD2RoundRect::StaticClass(),
        TVKD2PolyBezier::StaticClass(),
        TVKD2Bitmap::StaticClass(),
        TVKD2SVG::StaticClass(),
        TVKD2FigureDef::StaticClass(),
        TVKD2PageDef::StaticClass(),
        TVKD2FormulDesign::StaticClass(),
        TVKD2FormulDefinition::StaticClass(),
        TVKD2FormulData::StaticClass(),
        TVKD2Repeat::StaticClass(),
        TVKD2Draw::StaticClass(),
        TVKD2DataFieldsDefinitions::StaticClass(),
        TVKD2FieldRectangle::StaticClass(),
        TVKD2FieldCorrect::StaticClass(),
        TVKD2FieldsCorrect::StaticClass(),
        TVKD2LabelElement::StaticClass(),
        TVKD2CellLabelElement::StaticClass(),
        TVKD2MemoElement::StaticClass(),
        TVKD2StringFieldDefinition::StaticClass(),
        TVKD2FloatFieldDefinition::StaticClass(),
        TVKD2CurrencyFieldDefinition::StaticClass(),
        TVKD2OrdinalFieldDefinition::StaticClass(),
        TVKD2DateFieldDefinition::StaticClass(),
        TVKD2BooleanFieldDefinition::StaticClass(),
        TVKD2BitsFieldDefinition::StaticClass(),
        TVKD2StringData::StaticClass(),
        TVKD2BitsData::StaticClass(),
        TVKD2OrdinalData::StaticClass(),
        TVKD2FloatData::StaticClass(),
        TVKD2CurrencyData::StaticClass(),
        TVKD2DateData::StaticClass(),
    };
}

} // namespace model
