/*
 * Answers the questions graph objects ask of their design from public members that a test fills
 * in, and records text queries, errors and the largest ID for checking afterwards. Replay draws a
 * recorded display list onto a white image, so that a test can examine the pixels.
 */
#pragma once
// A stand-in for the form design the graph objects belong to, and a replay of a
// display list into an image at one logical unit per pixel.
#include "model/older/classesregister.h"
#include "model/older/graph.h"
#include "render/canvas/canvas.h"
#include "render/display/metagraphic.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace testsupport {

class FakeDesign : public model::IVKD2GraphDesign
{
public:
    struct FieldText
    {
        QString text;
        model::TColor color = 0;
    };
    QHash<int, FieldText> texts; // element ID -> the field's visible text
    int textQueries = 0;
    QStringList errors;
    // Starts at 0, so the first new ID is 1. After RegisterID(7) the next new ID is 8, and
    // registering 3 later does not lower it.
    int maxID = 0;
    model::TVKD2BasicGraphList attributes, figures, pages;
    model::TVKD2ActualAttributesList actual;

    bool GetVisibleTextAndParamForElement(int AElementID, const QString&, QString& AText,
                                          model::TRParamForFieldData& AParam) override
    {
        // Counted before the lookup, so queries for unknown elements count too. For those the
        // output arguments stay untouched.
        ++textQueries;
        const auto it = texts.constFind(AElementID);
        if (it == texts.constEnd())
            return false;
        AText = it->text;
        AParam.SetDataColor(it->color);
        return true;
    }
    model::TRDefaultParams defaults; // what GetDefaultParams answers
    void GetDefaultParams(model::TVKD2BasicGraph*, const QString&, model::TRDefaultParams& RDefaultParams) override
    {
        RDefaultParams = defaults;
    }
    model::TVKD2BasicGraph* ElementByID(int AID) override
    {
        // Pages are searched before figures and the first match wins; the attributes list is not
        // searched.
        for (model::TVKD2BasicGraphList* list : {&pages, &figures})
            for (int i = 0; i < list->Count(); ++i)
                if (model::TVKD2BasicGraph* found = list->Items(i)->ElementByID(AID))
                    return found;
        return nullptr;
    }
    model::TVKD2BasicGraphList& AttributesList() override { return attributes; }
    model::TVKD2BasicGraphList& FiguresList() override { return figures; }
    model::TVKD2BasicGraphList& PagesList() override { return pages; }
    model::TVKD2ActualAttributesList& ActualAttributes() override { return actual; }
    // The common register by default; a derived design can override this to supply its own.
    model::TVKD2ClassesRegister* GraphRegister() override { return model::GraphClassesRegister(); }
    int NewID() override { return ++maxID; }
    void RegisterID(int AID) override { maxID = std::max(maxID, AID); }
    void AddErr(const QString& AErrText) override { errors << AErrText; }
};

// One logical unit per pixel on a 96 dpi device.
constexpr double UnitScale = 254000.0 / 96;

inline QImage Replay(model::TVKD2MetaGraphic& g, QSize size = QSize(100, 100))
{
    // A new QImage has undefined pixels, hence the white fill below. 3780 dots per metre is about
    // 96 dpi (3780 x 0.0254 = 96.01), matching UnitScale.
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    model::TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    canvas.SetTransform(model::TScaleXY{UnitScale, UnitScale}, 0, model::TPointF{0, 0});
    canvas.SetBkMode(model::TRANSPARENT);
    g.SetCanvas(&canvas);
    // Rewinds to the start, so the whole list is played wherever recording or an earlier replay
    // left the position.
    g.SetPosition(0);
    g.Play(nullptr);
    // The canvas is local to this function, so it is detached before the graphic could be left
    // pointing at a destroyed object.
    g.SetCanvas(nullptr);
    return image;
}

} // namespace testsupport
