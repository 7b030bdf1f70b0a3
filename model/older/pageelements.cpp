/*
 * Stores, returns and duplicates the print settings of a page and keeps track of the page last
 * painted or transformed. The numbers 1 to 6 stand for the same field when AddParamValues reads a
 * parameter and when GetParamValues hands it back, so both switches must change together. Paint
 * and Transform record the page in one file-wide pointer, and the destructor clears it so that it
 * does not outlive its page.
 */
#include "model/older/pageelements.h"

#include "model/older/classinfo_p.h"

namespace model {

VKD2_GRAPH_IMPL(TVKD2FigureDef)

VKD2_GRAPH_IMPL(TVKD2PageDef)

namespace {

TVKD2PageDef* gPageBeingPainted = nullptr;

// Up to four values over left, top, right, bottom; missing ones keep the old.
void ReadMargins(TRect& r, const TVariants& v)
{
    int32_t* sides[] = {&r.Left, &r.Top, &r.Right, &r.Bottom};
    for (size_t i = 0; i < v.size() && i < 4; ++i)
        *sides[i] = v[i].AsInteger();
}

TVariants MarginValues(const TRect& r)
{
    return {platform::Variant(r.Left), platform::Variant(r.Top), platform::Variant(r.Right),
            platform::Variant(r.Bottom)};
}

} // namespace

TVKD2PageDef* PageBeingPainted()
{
    return gPageBeingPainted;
}

TVKD2PageDef::~TVKD2PageDef()
{
    // Freeing some other page leaves the recorded one in place.
    if (gPageBeingPainted == this)
        gPageBeingPainted = nullptr;
}

bool TVKD2PageDef::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2PageDefinition::AddParamValues(ASymbol, Values))
        return true;
    // An empty list counts as 0, since front() must not be called on it.
    const auto first = [&Values] { return Values.empty() ? 0 : Values.front().AsInteger(); };
    switch (KeyCode(ASymbol)) {
    case 1:
        ReadMargins(FDefaultPrintMargins, Values);
        return true;
    case 2:
        ReadMargins(FDefaultPrintMarginsForDualMode, Values);
        return true;
    case 3:
        FCloneMax = first();
        return true;
    case 4:
        FRectBuffer.clear();
        // A last value without a partner is dropped: five values give two points.
        for (size_t i = 0; i + 1 < Values.size(); i += 2)
            FRectBuffer.push_back(TPoint{Values[i].AsInteger(), Values[i + 1].AsInteger()});
        return true;
    case 5:
        FDefaultPrintRotateAngle = first();
        return true;
    case 6:
        FDefaultPrintRotateAngleForDualMode = first();
        return true;
    default:
        return false;
    }
}

bool TVKD2PageDef::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    // A caller that counts up from 1 meets these six parameters before those of the base class.
    if (Index < 1 || Index > 6)
        return TVKD2PageDefinition::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    ASymbol = KeyName(Index);
    Values.clear();
    switch (Index) {
    case 1:
        Values = MarginValues(FDefaultPrintMargins);
        break;
    case 2:
        Values = MarginValues(FDefaultPrintMarginsForDualMode);
        break;
    case 3:
        Values.emplace_back(int32_t(FCloneMax));
        break;
    case 4:
        for (const TPoint& p : FRectBuffer) {
            Values.emplace_back(p.X);
            Values.emplace_back(p.Y);
        }
        break;
    case 5:
        Values.emplace_back(int32_t(FDefaultPrintRotateAngle));
        break;
    // Only 6 can arrive here, after the range check above.
    default:
        Values.emplace_back(int32_t(FDefaultPrintRotateAngleForDualMode));
        break;
    }
    return true;
}

TVKD2BasicGraph* TVKD2PageDef::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2PageDefinition::GetDuplicate(ACopy);
    // A result of another type is returned as the base class made it.
    if (auto* page = dynamic_cast<TVKD2PageDef*>(result)) {
        page->FDefaultPrintMargins = FDefaultPrintMargins;
        page->FDefaultPrintMarginsForDualMode = FDefaultPrintMarginsForDualMode;
        page->FDefaultPrintRotateAngle = FDefaultPrintRotateAngle;
        page->FDefaultPrintRotateAngleForDualMode = FDefaultPrintRotateAngleForDualMode;
    }
    return result;
}

void TVKD2PageDef::Paint(TPaintParams* APaintParams)
{
    // Set before the base class paints, so that elements painted inside that call already find
    // their page.
    gPageBeingPainted = this;
    TVKD2PageDefinition::Paint(APaintParams);
}

bool TVKD2PageDef::Transform(TPaintParams*)
{
    gPageBeingPainted = this;
    return true;
}

} // namespace model
