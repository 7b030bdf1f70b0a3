#pragma once

// What the page-shape, drawer and document tests share: fixed text metrics in the
// shapes' measuring slot, and a paint device that records what reaches it.

#include "editor/classes/shapes.h"
#include "platform/runtime/services.h"
#include "render/text/textmeasure.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <map>
#include <vector>

namespace pagetest {

// Every character is half the em wide unless listed (as a share of the em); cells are
// 1.2 em high with the ascent at 1 em. Sizes follow the selected font's height.
class TShapeMeasure final : public render::ITextMeasure
{
public:
    std::map<char16_t, double> Share{{u'W', 1.0}, {u' ', 0.25}, {u'g', 0.5}};
    int32_t Em = 100;

    void SelectFont(const render::TLogFontW& font) override { Em = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight; }
    int32_t CharWidth(char16_t ch) override
    {
        const auto it = Share.find(ch);
        return int32_t(Em * (it == Share.end() ? 0.5 : it->second));
    }
    render::TABC CharABC(char16_t ch) override { return {0, uint32_t(CharWidth(ch)), 0}; }
    render::TTextMetric TextMetrics() override
    {
        render::TTextMetric tm;
        tm.tmHeight = Em * 12 / 10;
        tm.tmAscent = Em;
        tm.tmDescent = tm.tmHeight - Em;
        return tm;
    }
    bool OutlineTextMetrics(render::TOutlineTextMetric&) override { return false; }
};

// The fixed metrics in the shapes' slot for one test.
class FixedShapeMetrics
{
public:
    FixedShapeMetrics() { FPrevious = platform::InstallService<editor::ShapeTextMeasureService>(&measure); }
    ~FixedShapeMetrics() { platform::InstallService<editor::ShapeTextMeasureService>(FPrevious); }
    TShapeMeasure measure;

private:
    render::ITextMeasure* FPrevious = nullptr;
};

// A paint device that records the lines, rectangles, paths and texts drawn on it (in
// device coordinates).
class TRecordingDevice final : public QPaintDevice
{
public:
    struct TEngine final : public QPaintEngine
    {
        TEngine() : QPaintEngine(AllFeatures) { }
        std::vector<QLineF> lines;
        std::vector<QRectF> rects;
        int paths = 0;
        int polylines = 0;
        std::vector<QString> texts;
        std::vector<QPointF> textAt;
        QTransform transform;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& changed) override
        {
            if (changed.state() & DirtyTransform)
                transform = changed.transform();
        }
        void drawLines(const QLineF* l, int n) override
        {
            for (int i = 0; i < n; ++i)
                lines.push_back(transform.map(l[i]));
        }
        void drawRects(const QRectF* r, int n) override
        {
            for (int i = 0; i < n; ++i)
                rects.push_back(transform.mapRect(r[i]));
        }
        void drawPath(const QPainterPath&) override { ++paths; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode mode) override
        {
            if (mode == PolylineMode)
                ++polylines;
            else
                ++paths;
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            texts.push_back(item.text());
            textAt.push_back(transform.map(p));
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            rects.push_back(transform.mapRect(r));
        }
        Type type() const override { return User; }
    };

    QPaintEngine* paintEngine() const override { return &FEngine; }
    TEngine& Engine() { return FEngine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 500;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    mutable TEngine FEngine;
};

} // namespace pagetest
