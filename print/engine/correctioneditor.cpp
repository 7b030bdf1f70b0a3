/*
 * Lets the user move and resize the fields of a form on its drawn pages and records the result as
 * a set of corrections, looked up by field symbol. The frame's side panel and the page editor
 * share that set: opening a field places a blinking marker and fills the number boxes, and a
 * change in a box writes the correction, moves the marker at once and redraws the pages after a
 * short delay. On the pages a corrected field is shown by a tinted rectangle element, which the
 * editor adds to, moves in or removes from the form design to match the set. Values the frame puts
 * into its own controls are kept apart from user edits by FIsUpdateFrame. Init has to run once the
 * form set is loaded and the frame sits in its window.
 */
#include "print/engine/correctioneditor.h"

#include "core/ui/messages.h"
#include "model/older/attributes.h"
#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "print/engine/formsetcomponents.h"
#include "print/views/vcleditors.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace print {

namespace {

// Colours as the form files store them (0x00BBGGRR).
constexpr model::TColor kCfrAquaTColor = 0xFFFF00;
// The correction rectangle never goes to a file.
constexpr auto kCfrNoSave = model::TVKD2BasicGraphState(4);

// Red is the lowest byte, so 0xFFFF00 gives red 0, green 255, blue 255, which is aqua, and
// 0xFF0000 gives blue.
QColor CfrQColor(model::TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Paints itself in one colour whatever style sheet the application has.
class CfrMarkerFill : public QWidget
{
public:
    using QWidget::QWidget;
    // Read at the next paint, so whoever sets it has to call update() as well.
    QColor Color;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Color); }
};

TPoints CfrOutline(const TRect& r)
{
    TPoints points;
    render::RectToPoints(r, false, points);
    return points;
}

} // namespace

// The marker blinks between lime and green for a field in its own place and between aqua and blue
// for a corrected one.
const QColor TVKD2VCLCustomFieldsCorrectPositionEditor::kLime = CfrQColor(0x00FF00);
const QColor TVKD2VCLCustomFieldsCorrectPositionEditor::kGreen = CfrQColor(0x008000);
const QColor TVKD2VCLCustomFieldsCorrectPositionEditor::kAqua = CfrQColor(0xFFFF00);
const QColor TVKD2VCLCustomFieldsCorrectPositionEditor::kBlue = CfrQColor(0xFF0000);

// ---------------------------------------------------------------------------------
// TVKD2CorrectFieldRectangle

model::TVKD2BasicClass TVKD2CorrectFieldRectangle::StaticClass()
{
    // One static record, so each call returns the same address. Its factory makes a rectangle that
    // belongs to no design yet.
    static const model::TVKD2ClassInfo info{
        "TVKD2CorrectFieldRectangle", []() -> model::TVKD2Basic* { return new TVKD2CorrectFieldRectangle(nullptr); }};
    return &info;
}

// The base class transforms first; then a rectangle without a visible frame gets its fixed aqua
// look, whatever colours its attributes held. The result is the base's answer, even when
// attributes were changed here.
bool TVKD2CorrectFieldRectangle::Transform(model::TPaintParams* APaintParams)
{
    const bool result = model::TVKD2FieldRectangle::Transform(APaintParams);
    if (AnyFrameVisible())
        return result;
    auto* pen = dynamic_cast<model::TVKD2Pen*>(AttributeByClass(model::TVKD2Pen::StaticClass()));
    auto* brush = dynamic_cast<model::TVKD2Brush*>(AttributeByClass(model::TVKD2Brush::StaticClass()));
    // Attributes that already match are left alone, so a repeated paint does not transform them a
    // second time.
    bool changed = false;
    if (brush && (brush->Color() != kCfrAquaTColor || brush->Style() != 0)) {
        brush->SetStyle(0);
        brush->SetColor(kCfrAquaTColor);
        changed = true;
    }
    const model::TVKD2PenStyles dashed = model::PenStyleBit(model::psDash);
    if (pen && (pen->Color() != kCfrAquaTColor || pen->Style() != dashed || pen->Width() != 0)) {
        pen->SetColor(kCfrAquaTColor);
        pen->SetStyle(dashed);
        // A one-pixel pen: only a thin pen draws dashes.
        pen->SetWidth(0);
        changed = true;
    }
    if (changed)
        TransformAttributes(APaintParams);
    return result;
}

void TVKD2CorrectFieldRectangle::Paint(model::TPaintParams* APaintParams)
{
    if (AnyFrameVisible()) {
        model::TVKD2FieldRectangle::Paint(APaintParams);
        return;
    }
    // The order matters: missing parameters or a missing drawing target end the call before
    // Transform is reached, and CheckPaint is asked only after a successful transform.
    if (!APaintParams || !APaintParams->MetaGraphic || !Transform(APaintParams) || !CheckPaint(APaintParams))
        return;
    PaintAttributes(APaintParams);
    render::TVKD2MetaGraphic& g = *APaintParams->MetaGraphic;
    // Pen AND NOT screen twice leaves pen AND screen: the page shows through the tint.
    g.UseROP(render::R2_MASKPENNOT);
    // Bit by bit, with pen 1 over screen 1 the first pass gives 0 and the second 1; over screen 0
    // they give 1 and then 0; pen 0 always ends at 0. Aqua has no red, so a white page turns aqua
    // and black text stays black. A single pass would leave the text inverted.
    g.Polygon(FXY);
    g.Polygon(FXY);
    g.UseROP(render::R2_NOT);
    // Copy mode must be the last one set, or whatever is drawn next would be masked against the
    // page too.
    g.UseROP(render::R2_COPYPEN);
}

// ---------------------------------------------------------------------------------
// TVKD2VCLCustomFieldsCorrectPositionEditor

TVKD2VCLCustomFieldsCorrectPositionEditor::TVKD2VCLCustomFieldsCorrectPositionEditor(QWidget* AOwner)
    : TVKD2VCLCustomDocumentsEditor(AOwner)
{
    // The marker takes no typing; its text never goes back to the field data.
    FEditsFieldData = false;
}

TVKD2VCLCustomFieldsCorrectPositionEditor::~TVKD2VCLCustomFieldsCorrectPositionEditor()
{
    // The timer goes first, because its callback works on this editor and its marker. The release
    // after it gives back the reference taken in SetFieldsCorrect.
    FBlinkTimer.reset();
    model::BasicRelease(FFieldsCorrect, true);
    FFieldsCorrect = nullptr;
}

void TVKD2VCLCustomFieldsCorrectPositionEditor::SetFieldsCorrect(model::TVKD2CustomFieldsCorrect* Value)
{
    // The editor holds one reference of its own to the set, so setting the same set again must not
    // touch the count, and null only drops the old one. Nothing is redrawn here: the rectangles on
    // the pages follow at the next UpdateFieldsCorrect.
    if (Value == FFieldsCorrect)
        return;
    if (Value)
        model::BasicAddRef(Value);
    model::BasicRelease(FFieldsCorrect, true);
    FFieldsCorrect = Value;
}

// Needs both a set and an open field, otherwise it returns null. With ACreate false it only looks,
// which lets UpdateFrame read a field without making a correction for it. A newly created
// correction has only its symbol; PositionChanged gives it its rectangle right afterwards.
model::TVKD2CustomFieldCorrect* TVKD2VCLCustomFieldsCorrectPositionEditor::GetFieldCorrect(bool ACreate)
{
    if (!FFieldsCorrect || !FEditField)
        return nullptr;
    model::TVKD2CustomFieldCorrect* correct = FFieldsCorrect->FieldCorrectByFieldSymbol(FEditField->Symbol());
    if (correct || !ACreate)
        return correct;
    auto* created = new model::TVKD2FieldCorrect(FFieldsCorrect->FormulDesign());
    created->SetFieldSymbol(FEditField->Symbol());
    // When the set refuses the new correction nobody holds it, so one reference is taken and
    // dropped again to dispose of it.
    if (FFieldsCorrect->Add(created) < 0) {
        model::BasicAddRef(created);
        model::BasicRelease(created, true);
        return nullptr;
    }
    return created;
}

// Gathers the points of those elements of the field that lie on this panel's page and returns
// their bounds. Elements on other pages are not found by ID and are skipped, so a field spread
// over two pages gives only its part on this one. On false ARect is left as it was.
bool TVKD2VCLCustomFieldsCorrectPositionEditor::FieldOwnRect(TVKD2VCLCustomPagePanel* APanel,
                                                             model::TVKD2FieldDefinition* AField, TRect& ARect)
{
    model::TVKD2PageDefinition* page = APanel ? APanel->GetPageDefinition() : nullptr;
    if (!page || !AField)
        return false;
    model::TPaintParams params;
    TPoints points;
    for (int i = 0; i < AField->GraphicElementCount(); ++i) {
        model::TVKD2BasicGraph* element = page->ElementByID(AField->GraphicElementID(i));
        // The correction's own rectangle is where the field goes, not where it is.
        if (!element || dynamic_cast<TVKD2CorrectFieldRectangle*>(element))
            continue;
        const TPoints more = element->GetPoints(&params, false, true);
        points.insert(points.end(), more.begin(), more.end());
    }
    if (points.empty())
        return false;
    ARect = render::PointsBoundsRect(points);
    return true;
}

bool TVKD2VCLCustomFieldsCorrectPositionEditor::OpenEdit(TVKD2VCLCustomPagePanel* APanel,
                                                         model::TVKD2FieldDefinition* FieldDef, bool ByMouse)
{
    // FieldChosen passes no panel, so the page is searched for here. The outer loop runs over the
    // field's elements, so their order, not the order of the pages, decides when a field appears
    // on several.
    if (!APanel && FieldDef && Formuls() && Formuls()->Formuls()) {
        // The panel of the page that holds the field's first element on a page.
        for (int i = 0; i < FieldDef->GraphicElementCount() && !APanel; ++i)
            for (TVKD2VCLCustomPagePanel* panel : FPagePanels) {
                model::TVKD2PageDefinition* page = panel->GetPageDefinition();
                if (page && page->ElementByID(FieldDef->GraphicElementID(i))) {
                    APanel = panel;
                    break;
                }
            }
    }
    // OnEditOpen comes once the marker has its place and colour.
    TEditEvent held = std::move(OnEditOpen);
    // A moved-from std::function has no specified content, so it is emptied explicitly to keep the
    // base class from calling it.
    OnEditOpen = nullptr;
    const bool opened = TVKD2VCLCustomDocumentsEditor::OpenEdit(APanel, FieldDef, ByMouse);
    // Put back before the failure check, or a field that cannot be opened would cost the owner its
    // handler.
    OnEditOpen = std::move(held);
    if (!opened || !Editor()) {
        FEditField = nullptr;
        FEditPanel = nullptr;
        return false;
    }
    if (!FBlinkTimer)
        FBlinkTimer = NewPrintTimer(kBlinkMs, false, [this] { BlinkTimerFired(); });
    // The timer is made at the first opening and started again for each later one; CloseEdit stops
    // it.
    FBlinkTimer->Start();
    SetMarkerColor(kLime);
    FEditField = FieldDef;
    // Taken from the base class and not from APanel, which stays null when the search above finds
    // no page.
    FEditPanel = EditPagePanel();
    UpdateEditorPosition(FEditPanel);
    if (OnEditOpen)
        OnEditOpen(this, FEditPanel, FieldDef);
    return true;
}

// The field is forgotten and the blinking stopped before the base class closes the marker, so a
// handler called during the close finds no open field, and the frame's UpdateFrame then disables
// its boxes. The pages are brought up to date at once, without waiting for the frame's timer.
bool TVKD2VCLCustomFieldsCorrectPositionEditor::CloseEdit()
{
    FEditField = nullptr;
    FEditPanel = nullptr;
    if (FBlinkTimer)
        FBlinkTimer->Stop();
    const bool result = TVKD2VCLCustomDocumentsEditor::CloseEdit();
    UpdateFieldsCorrect();
    RepaintAllPages();
    return result;
}

void TVKD2VCLCustomFieldsCorrectPositionEditor::UpdateEditorPosition(TVKD2VCLCustomPagePanel* APanel)
{
    TVKD2VCLCustomEdit* marker = Editor();
    model::TVKD2FieldDefinition* field = EditFieldDef();
    if (!marker || !APanel || !field)
        return;
    // A marker only: it cannot take typing.
    marker->setEnabled(false);
    TRect own;
    // A field without points on this page gives no place to go to, so the marker and FCorrected
    // stay as they were.
    if (!FieldOwnRect(APanel, field, own))
        return;
    TRect place = own;
    FCorrected = false;
    model::TVKD2CustomFieldCorrect* correct =
        FFieldsCorrect ? FFieldsCorrect->FieldCorrectByFieldSymbol(field->Symbol()) : nullptr;
    if (correct) {
        place = correct->RectNew();
        // A correction whose rectangle equals the field's own counts as no change, and the marker
        // keeps the colours of an uncorrected field.
        FCorrected = !(place == own);
    }
    marker->SetScaleX(APanel->ScaleX());
    marker->SetScaleY(APanel->ScaleY());
    marker->SetRotateAngle(APanel->RotateAngle());
    const TRect px = APanel->LPToDP(place);
    // The corners can come back from the conversion in either order, so the smaller value is taken
    // as left or top and the size from the absolute difference.
    const int left = std::min(px.Left, px.Right);
    const int top = std::min(px.Top, px.Bottom);
    // Both edges belong to the marker, hence the 1 added: from pixel 10 to pixel 30 it is 21 wide.
    marker->setGeometry(left, top, std::abs(px.Right - px.Left) + 1, std::abs(px.Bottom - px.Top) + 1);
    SetMarkerColor(FCorrected ? kAqua : kLime);
    marker->show();
}

// Brings the rectangle elements in the designs into line with the set: a field with a correction
// has its rectangle moved or created, and a field without one loses it. A second run finds the
// rectangles of the first and only sets the same outline again, so it can be called after any
// change. Without a set, all these rectangles are removed.
void TVKD2VCLCustomFieldsCorrectPositionEditor::UpdateFieldsCorrect()
{
    model::TVKD2Formuls* set = Formuls() ? Formuls()->Formuls() : nullptr;
    if (!set)
        return;
    for (int d = 0; d < set->FormulDefinitionCount(); ++d) {
        model::TVKD2FormulDefinition* def = set->GetFormulDefinition(d);
        model::TVKD2FormulDesign* design = def ? def->FormulDesign() : nullptr;
        model::TVKD2DataFieldsDefinitions* section = design ? design->DataFieldsDefinitions() : nullptr;
        if (!section)
            continue;
        for (int f = 0; f < section->Count(); ++f) {
            model::TVKD2FieldDefinition* field = section->FieldDefinition(f);
            if (!field)
                continue;
            model::TVKD2CustomFieldCorrect* correct =
                FFieldsCorrect ? FFieldsCorrect->FieldCorrectByFieldSymbol(field->Symbol()) : nullptr;
            // The IDs are copied first because the loop below removes some from the field. With 5,
            // 9, 12 in the list, removing 9 while walking it directly would move 12 into its place
            // and the walk would step over it.
            std::vector<int> ids;
            for (int i = 0; i < field->GraphicElementCount(); ++i)
                ids.push_back(field->GraphicElementID(i));
            bool hasRectangle = false;
            model::TVKD2FigureDefinition* figure = nullptr;
            for (int id : ids) {
                model::TVKD2BasicGraph* element = design->GetElementByID(id);
                if (!element)
                    continue;
                if (auto* rectangle = dynamic_cast<TVKD2CorrectFieldRectangle*>(element)) {
                    if (correct) {
                        rectangle->Include(kCfrNoSave);
                        rectangle->SetXY(CfrOutline(correct->RectNew()));
                        rectangle->Exclude(model::bgs_transform);
                        hasRectangle = true;
                    } else {
                        // A rectangle is known in two places, the field's ID list and its parent
                        // figure, and has to leave both. The ID goes first, while the rectangle
                        // still exists.
                        field->GraphicElementIDRemove(id);
                        if (model::TVKD2BasicGraph* parent = rectangle->GetParentElement())
                            parent->ElementRemove(rectangle); // the figure's reference goes
                    }
                } else if (!figure) {
                    // Remembers the figure of the first ordinary element that has one; a new
                    // rectangle is added to that figure and so lands on the same page as the
                    // element.
                    figure = dynamic_cast<model::TVKD2FigureDefinition*>(element->GetParentElement());
                }
            }
            // A field none of whose elements sits in a figure gets no rectangle, though its
            // correction stays in the set.
            if (correct && !hasRectangle && figure) {
                auto* rectangle = new TVKD2CorrectFieldRectangle(design);
                rectangle->Include(kCfrNoSave);
                rectangle->SetXY(CfrOutline(correct->RectNew()));
                // The ID must be given before the last step, which records it in the field;
                // through that entry the next run finds this rectangle instead of adding another.
                rectangle->SetID(design->NewID());
                rectangle->SetFieldSymbol(field->Symbol());
                figure->AddElement(rectangle);
                field->AddGraphicElementID(rectangle->ID(), true);
            }
        }
    }
}

// The rectangles are matched to the set after the base class has dealt with its panels, so an
// update of the panels also brings in corrections that were set in the meantime.
void TVKD2VCLCustomFieldsCorrectPositionEditor::UpdatePanels()
{
    TVKD2VCLCustomDocumentsEditor::UpdatePanels();
    UpdateFieldsCorrect();
}

// Goes over every page panel, not just the one being edited. That is why a run of changes in the
// boxes reaches it through FTimer1 once and not at each step.
void TVKD2VCLCustomFieldsCorrectPositionEditor::RepaintAllPages()
{
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels) {
        panel->RepaintElements({}, false);
        panel->update();
    }
}

QColor TVKD2VCLCustomFieldsCorrectPositionEditor::MarkerColor() const
{
    // The marker's palette is the only record of the present blink colour. Without a marker the
    // result is an invalid colour, which equals none of the four.
    return Editor() ? Editor()->palette().color(QPalette::Window) : QColor();
}

bool TVKD2VCLCustomFieldsCorrectPositionEditor::Blinking() const
{
    return FBlinkTimer && FBlinkTimer->IsActive();
}

void TVKD2VCLCustomFieldsCorrectPositionEditor::SetMarkerColor(const QColor& AColor)
{
    TVKD2VCLCustomEdit* marker = Editor();
    if (!marker)
        return;
    // The palette is set although the fill below covers the background, because MarkerColor, and
    // through it the blinking, reads the colour back from there.
    QPalette p = marker->palette();
    p.setColor(QPalette::Window, AColor);
    marker->setPalette(p);
    // The editor paints its private page over its background: a plain coloured child
    // covers it, so the marker shows as one block of colour.
    if (!FMarkerFill || FMarkerFill->parentWidget() != marker) {
        // Made again whenever the marker is a different widget, since the fill is a child of the
        // marker it covers. Clicks pass through it.
        FMarkerFill = new CfrMarkerFill(marker);
        FMarkerFill->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    static_cast<CfrMarkerFill*>(FMarkerFill.data())->Color = AColor;
    // Set at each call, because the marker may have changed size: UpdateEditorPosition sets the
    // marker's geometry first and then comes here with the colour.
    FMarkerFill->setGeometry(marker->rect());
    FMarkerFill->raise();
    FMarkerFill->show();
    FMarkerFill->update();
}

// Any colour other than the first of the pair leads back to the first. A marker that was green
// when its field became corrected therefore turns aqua at the next tick and alternates with blue
// from then on.
void TVKD2VCLCustomFieldsCorrectPositionEditor::BlinkTimerFired()
{
    if (!Editor())
        return;
    const QColor now = MarkerColor();
    if (FCorrected)
        SetMarkerColor(now == kAqua ? kBlue : kAqua);
    else
        SetMarkerColor(now == kLime ? kGreen : kLime);
}

// ---------------------------------------------------------------------------------
// TVKD2VCLCustomFieldsCorrectFrame

namespace {

QSpinBox* CfrSpin(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    // A spin box starts with a range of 0 to 99 and would cut larger or negative positions to it;
    // the full range shows them unchanged. One step of 5 is half a millimetre, as the boxes count
    // in 0.1 mm.
    spin->setRange(INT_MIN, INT_MAX);
    spin->setSingleStep(5);
    return spin;
}

QLabel* CfrUnit(QWidget* parent)
{
    return new QLabel(QStringLiteral("0,1 mm"), parent);
}

} // namespace

TVKD2VCLCustomFieldsCorrectFrame::TVKD2VCLCustomFieldsCorrectFrame(QWidget* AOwner) : QWidget(AOwner)
{
    setMinimumSize(600, 478);
    FFormuls = new TVKD2VCLFormuls(this);
    FEditor = new TVKD2VCLFieldsCorrectPositionEditor(this);
    FEditor->SetScale(-1);
    FEditor->SetFormuls(FFormuls);
    FEditor->horizontalScrollBar()->setTracking(true);
    FEditor->verticalScrollBar()->setTracking(true);

    p_Right = new QWidget(this);
    l_FormulName = new QLabel(QStringLiteral("Korekta dla:"), p_Right);
    l_FormulName->setWordWrap(true);
    l_CorrectName = new QLabel(QStringLiteral("&Nazwa korekty:"), p_Right);
    e_CorrectName = new QLineEdit(p_Right);
    l_CorrectName->setBuddy(e_CorrectName);
    l_FieldCaption = new QLabel(QStringLiteral("&Pole formularza:"), p_Right);
    cb_FieldCaption = new QComboBox(p_Right);
    l_FieldCaption->setBuddy(cb_FieldCaption);
    l_FieldPosition = new QLabel(QStringLiteral("Pozycja pola:"), p_Right);
    l_X = new QLabel(QStringLiteral("&X"), p_Right);
    e_LeftPosition = CfrSpin(p_Right);
    l_X->setBuddy(e_LeftPosition);
    l_Y = new QLabel(QStringLiteral("&Y"), p_Right);
    e_TopPosition = CfrSpin(p_Right);
    l_Y->setBuddy(e_TopPosition);
    Label4 = new QLabel(QStringLiteral("Wielkość pola:"), p_Right);
    l_Width = new QLabel(QStringLiteral("&Szerokość"), p_Right);
    e_Width = CfrSpin(p_Right);
    l_Width->setBuddy(e_Width);
    l_Height = new QLabel(QStringLiteral("&Wysokość"), p_Right);
    e_Height = CfrSpin(p_Right);
    l_Height->setBuddy(e_Height);
    b_FieldOK = new QPushButton(QStringLiteral("O&K"), p_Right);
    b_Restore = new QPushButton(QStringLiteral("Przywróć &oryginalne parametry"), p_Right);
    b_ok = new QPushButton(QStringLiteral("Zapamiętaj"), p_Right);
    b_Cancel = new QPushButton(QStringLiteral("Anuluj"), p_Right);
    static const char* const hints[4] = {
        "1. Nadaj własną, unikalną nazwę korekty, która zostanie zapamiętana\nna liście dostępnych korekt dla "
        "wybranego formularza.",
        "2. Wybierz pole formularza, którego pozycja będzie korygowana.\nWyboru można dokonać także klikając na "
        "rysunku formularza.\nWybrane pole będzie zaznaczone kolorem zielonym,\na po skorygowaniu będzie widoczne "
        "na niebiesko.",
        "3. Skoryguj pozycję i/lub wielkość pola formularza.\nWszystkie pola skorygowane będą wyświetlane jako "
        "niebieskie prostokąty.\n\nNastępnie wybierz kolejne pole do skorygowania lub zapisz korektę.",
        "4. Zapisz korektę lub anuluj."};
    for (int i = 0; i < 4; ++i) {
        Hints[i] = new QLabel(QStringLiteral("%1.").arg(i + 1), p_Right);
        Hints[i]->setToolTip(QString::fromUtf8(hints[i]));
        Hints[i]->setStyleSheet(QStringLiteral("QLabel { color: #0000C0; font-weight: bold; }"));
    }

    auto* grid = new QGridLayout;
    grid->addWidget(l_X, 0, 0);
    grid->addWidget(e_LeftPosition, 0, 1);
    grid->addWidget(CfrUnit(p_Right), 0, 2);
    grid->addWidget(l_Y, 1, 0);
    grid->addWidget(e_TopPosition, 1, 1);
    grid->addWidget(CfrUnit(p_Right), 1, 2);
    auto* sizeGrid = new QGridLayout;
    sizeGrid->addWidget(l_Width, 0, 0);
    sizeGrid->addWidget(e_Width, 0, 1);
    sizeGrid->addWidget(CfrUnit(p_Right), 0, 2);
    sizeGrid->addWidget(l_Height, 1, 0);
    sizeGrid->addWidget(e_Height, 1, 1);
    sizeGrid->addWidget(CfrUnit(p_Right), 1, 2);
    auto hinted = [this](int hint, QWidget* w) {
        auto* row = new QHBoxLayout;
        row->addWidget(Hints[hint]);
        row->addWidget(w, 1);
        return row;
    };
    auto* right = new QVBoxLayout(p_Right);
    right->addWidget(l_FormulName);
    right->addSpacing(8);
    right->addLayout(hinted(0, l_CorrectName));
    right->addWidget(e_CorrectName);
    right->addSpacing(8);
    right->addLayout(hinted(1, l_FieldCaption));
    right->addWidget(cb_FieldCaption);
    right->addSpacing(8);
    right->addLayout(hinted(2, l_FieldPosition));
    right->addLayout(grid);
    right->addWidget(Label4);
    right->addLayout(sizeGrid);
    right->addWidget(b_FieldOK);
    right->addWidget(b_Restore);
    right->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Hints[3]);
    bottom->addWidget(b_ok);
    bottom->addWidget(b_Cancel);
    right->addLayout(bottom);
    p_Right->setFixedWidth(240);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(FEditor, 1);
    outer->addWidget(p_Right);

    // Created before the boxes are connected, since PositionChanged starts it.
    FTimer1 = NewPrintTimer(kTimer1Ms, true, [this] { Timer1Fired(); });

    // Opening a field by a click on the page or from the list ends in the same UpdateFrame, which
    // is the one place that fills the boxes.
    FEditor->OnEditOpen = [this](QObject*, TVKD2VCLCustomPagePanel*, model::TVKD2FieldDefinition*) { UpdateFrame(); };
    FEditor->OnEditClose = [this](QObject*, TVKD2VCLCustomPagePanel*, model::TVKD2FieldDefinition*) { UpdateFrame(); };
    // valueChanged is also emitted for values set by code, so PositionChanged relies on
    // FIsUpdateFrame to tell the user's changes from those made by UpdateFrame.
    for (QSpinBox* spin : {e_LeftPosition, e_TopPosition, e_Width, e_Height})
        connect(spin, &QSpinBox::valueChanged, this, [this] { PositionChanged(); });
    connect(cb_FieldCaption, &QComboBox::currentIndexChanged, this, [this](int index) { FieldChosen(index); });
    connect(e_CorrectName, &QLineEdit::textEdited, this, [this](const QString& text) { NameEdited(text); });
    // Only ends the editing of this field. The correction was already written at each change of a
    // box, so nothing has to be stored here.
    connect(b_FieldOK, &QPushButton::clicked, this, [this] {
        FEditor->CloseEdit();
        UpdateFrame();
    });
    connect(b_Restore, &QPushButton::clicked, this, [this] { RestoreField(); });
    // A save through the handler clears FModified, so the query below passes without a question.
    // With no handler set the changes still count as unsaved and the user is asked.
    connect(b_ok, &QPushButton::clicked, this, [this] {
        SaveCorrect();
        // The dialog is looked up at the click, because the frame may be given its parent after
        // construction. In a window that is no dialog nothing is closed.
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            bool canClose = true;
            CloseQueryProc(this, canClose);
            if (canClose)
                dialog->accept();
        }
    });
    // The question is asked here because reject() does not bring a close event to eventFilter,
    // which covers only the window's own close.
    connect(b_Cancel, &QPushButton::clicked, this, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            bool canClose = true;
            CloseQueryProc(this, canClose);
            if (canClose)
                dialog->reject();
        }
    });
    UpdateFrame();
}

TVKD2VCLCustomFieldsCorrectFrame::~TVKD2VCLCustomFieldsCorrectFrame()
{
    if (FCloseQueryWindow)
        FCloseQueryWindow->removeEventFilter(this);
    // The editor's panels show the form set: they go first.
    delete FEditor;
    FEditor = nullptr;
}

model::TVKD2CustomFieldsCorrect* TVKD2VCLCustomFieldsCorrectFrame::FieldsCorrect() const
{
    return FEditor->FieldsCorrect();
}

void TVKD2VCLCustomFieldsCorrectFrame::SetFieldsCorrect(model::TVKD2CustomFieldsCorrect* Value)
{
    FEditor->SetFieldsCorrect(Value);
    // The earlier value is restored at the end instead of false, so a call made during another
    // update does not lift that update's guard too early.
    const bool was = FIsUpdateFrame;
    FIsUpdateFrame = true;
    e_CorrectName->setText(Value ? Value->Title() : QString());
    FIsUpdateFrame = was;
}

// Each entry carries the address of its field definition as a number, which FieldChosen turns back
// into a pointer. The list therefore has to be filled again whenever the form set is replaced, and
// Init does so.
void TVKD2VCLCustomFieldsCorrectFrame::FillFieldList()
{
    const bool was = FIsUpdateFrame;
    FIsUpdateFrame = true;
    cb_FieldCaption->clear();
    model::TVKD2Formuls* set = FFormuls->Formuls();
    const int defs = set ? set->FormulDefinitionCount() : 0;
    for (int d = 0; d < defs; ++d) {
        model::TVKD2FormulDefinition* def = set->GetFormulDefinition(d);
        model::TVKD2FormulDesign* design = def ? def->FormulDesign() : nullptr;
        model::TVKD2DataFieldsDefinitions* section = design ? design->DataFieldsDefinitions() : nullptr;
        if (!section)
            continue;
        for (int f = 0; f < section->Count(); ++f) {
            model::TVKD2FieldDefinition* field = section->FieldDefinition(f);
            // A field without graphic elements has no place on a page, so there would be nothing
            // to mark or move.
            if (!field || field->GraphicElementCount() == 0)
                continue;
            // The symbol is added only when it differs from the display text and contains an
            // underscore. Display text Kwota with symbol P_12 becomes "Kwota (P_12)", and with
            // several definitions in the set the short caption comes in front, as in "A: Kwota
            // (P_12)".
            QString text = field->GetDisplaySymbol();
            if (text.isEmpty())
                text = field->Symbol();
            else if (text != field->Symbol() && field->Symbol().contains(u'_'))
                text += QStringLiteral(" (") + field->Symbol() + u')';
            if (defs > 1)
                text = def->ShortCaption() + QStringLiteral(": ") + text;
            cb_FieldCaption->addItem(text, QVariant::fromValue(quintptr(field)));
        }
    }
    // Adding the first item to an empty list selects it, so the choice is cleared here, still
    // under the guard, or the first field would open by itself.
    cb_FieldCaption->setCurrentIndex(-1);
    FIsUpdateFrame = was;
}

// Can be called again for another form set: list, panels and heading are rebuilt from what
// FFormuls holds now, and the heading names the first definition only.
void TVKD2VCLCustomFieldsCorrectFrame::Init()
{
    FillFieldList();
    FEditor->UpdatePanels();
    FEditor->UpdatePanelsPosition();
    model::TVKD2Formuls* set = FFormuls->Formuls();
    model::TVKD2FormulDefinition* first =
        set && set->FormulDefinitionCount() > 0 ? set->GetFormulDefinition(0) : nullptr;
    l_FormulName->setText(QStringLiteral("Korekta pól formularza:\n") + (first ? first->ShortCaption() : QString()));
    UpdateFrame();
    // The window is known only once the frame has been placed in it, so the close filter is
    // installed here and not in the constructor. A repeated call with the same window changes
    // nothing, and after a move to another window the filter moves along.
    QWidget* form = window();
    if (form != this && form != FCloseQueryWindow) {
        if (FCloseQueryWindow)
            FCloseQueryWindow->removeEventFilter(this);
        FCloseQueryWindow = form;
        form->installEventFilter(this);
    }
}

bool TVKD2VCLCustomFieldsCorrectFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FCloseQueryWindow && Event->type() == QEvent::Close) {
        bool canClose = true;
        CloseQueryProc(this, canClose);
        if (!canClose) {
            // Ignoring the event keeps the window open, and returning true keeps it from reaching
            // the window, which could accept it again.
            Event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Leaves CanClose untouched when there are no unsaved changes. Otherwise only a Yes allows
// closing, and No is the default button, so a hasty Enter does not throw the changes away.
void TVKD2VCLCustomFieldsCorrectFrame::CloseQueryProc(QObject*, bool& CanClose)
{
    if (!FModified)
        return;
    CanClose = core::AppMessageBox(QStringLiteral("Czy anulować naniesione zmiany?"), QStringLiteral("UWAGA!"),
                                   platform::MB_ICONQUESTION | platform::MB_YESNO | platform::MB_DEFBUTTON2)
        == platform::IDYES;
}

// Shows the open field in the panel, or empties and disables the boxes when none is open. The flag
// stays set throughout, because setting boxes and list emits the same signals as the user does:
// without it, merely opening a field would create a correction, and the zeros written on closing
// would count as a move.
void TVKD2VCLCustomFieldsCorrectFrame::UpdateFrame()
{
    if (FIsUpdateFrame)
        return;
    FIsUpdateFrame = true;
    model::TVKD2FieldDefinition* field = FEditor->EditField();
    TVKD2VCLCustomPagePanel* panel = FEditor->EditPanel();
    QWidget* boxes[] = {l_FieldPosition, l_X,     e_LeftPosition, l_Y,      e_TopPosition, Label4,
                        l_Width,         e_Width, l_Height,       e_Height, b_FieldOK,     b_Restore};
    if (field && panel) {
        TRect rect;
        // A field with no points on its panel leaves the boxes as they are.
        if (TVKD2VCLCustomFieldsCorrectPositionEditor::FieldOwnRect(panel, field, rect)) {
            cb_FieldCaption->setCurrentIndex(cb_FieldCaption->findData(QVariant::fromValue(quintptr(field))));
            if (model::TVKD2CustomFieldCorrect* correct = FEditor->GetFieldCorrect(false))
                rect = correct->RectNew();
            // The model counts ten units to each 0.1 mm, and the right and bottom edges are
            // inclusive. Left 250 and Right 740 show as X 25 and width 490 / 10 + 1 = 50. The
            // division drops the last digit, so a Left of 253 also shows as 25.
            e_LeftPosition->setValue(rect.Left / 10);
            e_TopPosition->setValue(rect.Top / 10);
            e_Width->setValue((rect.Right - rect.Left) / 10 + 1);
            e_Height->setValue((rect.Bottom - rect.Top) / 10 + 1);
            for (QWidget* w : boxes)
                w->setEnabled(true);
        }
    } else {
        for (QWidget* w : boxes)
            w->setEnabled(false);
        for (QSpinBox* spin : {e_LeftPosition, e_TopPosition, e_Width, e_Height})
            spin->setValue(0);
        cb_FieldCaption->setCurrentIndex(-1);
    }
    FIsUpdateFrame = false;
}

void TVKD2VCLCustomFieldsCorrectFrame::PositionChanged()
{
    if (FIsUpdateFrame)
        return;
    // The first change of a box creates the field's correction; later ones find it again by the
    // symbol.
    model::TVKD2CustomFieldCorrect* correct = FEditor->GetFieldCorrect(true);
    if (!correct)
        return;
    const int x = e_LeftPosition->value();
    const int y = e_TopPosition->value();
    // The reverse of UpdateFrame: X 25 with width 50 gives Left 250 and Right (25 + 50 - 1) * 10 =
    // 740. All four boxes are read each time, so a change in one also writes the others in whole
    // tenths.
    correct->SetRectNew(TRect{x * 10, y * 10, (x + e_Width->value() - 1) * 10, (y + e_Height->value() - 1) * 10});
    FEditor->UpdateEditorPosition(FEditor->EditPanel());
    // The pages are recorded again only once the typing pauses.
    FTimer1->Start();
    FModified = true;
}

void TVKD2VCLCustomFieldsCorrectFrame::Timer1Fired()
{
    // Stopped first, so one pause in the changes leads to one redraw.
    FTimer1->Stop();
    // Has to precede the repaint, which would otherwise draw the correction rectangles at their
    // old places.
    FEditor->UpdateFieldsCorrect();
    FEditor->RepaintAllPages();
}

bool TVKD2VCLCustomFieldsCorrectFrame::Timer1Active() const
{
    return FTimer1->IsActive();
}

void TVKD2VCLCustomFieldsCorrectFrame::FieldChosen(int Index)
{
    // An index below 0 means the choice was cleared, and that does not close an open field.
    if (FIsUpdateFrame || Index < 0)
        return;
    auto* field = reinterpret_cast<model::TVKD2FieldDefinition*>(cb_FieldCaption->itemData(Index).value<quintptr>());
    FEditor->OpenEdit(nullptr, field, false);
    // Also covers a failed opening: no field is open then, so the list returns to no choice and
    // the boxes are disabled.
    UpdateFrame();
    // The marker into view.
    TVKD2VCLCustomEdit* marker = FEditor->Editor();
    if (!marker || !marker->parentWidget())
        return;
    // The marker lies inside a page panel that moves with scrolling, so its position is converted
    // to the viewport before the two are compared.
    const QRect shown(marker->parentWidget()->mapTo(FEditor->viewport(), marker->pos()), marker->size());
    const QRect client = FEditor->viewport()->rect();
    QScrollBar* v = FEditor->verticalScrollBar();
    QScrollBar* h = FEditor->horizontalScrollBar();
    // Scrolls only when part of the marker is out of sight, and then puts its top a third of the
    // way down. In a viewport 600 high a marker at 900 scrolls by 900 - 200 = 700 and ends at 200,
    // as far as the scroll bar's range allows.
    if (shown.top() < client.top() || shown.bottom() > client.bottom())
        v->setValue(v->value() + shown.top() - client.top() - client.height() / 3);
    if (shown.left() < client.left() || shown.right() > client.right())
        h->setValue(h->value() + shown.left() - client.left() - client.width() / 3);
}

// The correction is removed first, and the steps after it rely on that: the rectangle leaves the
// page, the marker goes back to the field's own place in lime, and the boxes show the original
// numbers.
void TVKD2VCLCustomFieldsCorrectFrame::RestoreField()
{
    model::TVKD2CustomFieldsCorrect* set = FEditor->FieldsCorrect();
    if (model::TVKD2CustomFieldCorrect* correct = FEditor->GetFieldCorrect(false); correct && set)
        set->RemoveFieldCorect(correct);
    FEditor->UpdateFieldsCorrect();
    FEditor->UpdateEditorPosition(FEditor->EditPanel());
    FEditor->RepaintAllPages();
    UpdateFrame();
    // A restore changes the set like a move does: closing asks before dropping it.
    FModified = true;
}

// Each keystroke goes straight into the set's title, so there is no separate step that takes over
// the name on saving.
void TVKD2VCLCustomFieldsCorrectFrame::NameEdited(const QString& Text)
{
    if (FIsUpdateFrame)
        return;
    if (model::TVKD2CustomFieldsCorrect* set = FEditor->FieldsCorrect())
        set->SetTitle(Text);
    FModified = true;
}

// Without a handler nothing is stored, so FModified stays set and closing still asks. With one,
// the flag is cleared only after the handler has returned.
void TVKD2VCLCustomFieldsCorrectFrame::SaveCorrect()
{
    if (!OnSaveCorrect)
        return;
    OnSaveCorrect(this);
    FModified = false;
}

} // namespace print
