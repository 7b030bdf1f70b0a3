/*
 * Supplies both ends of a drawing test. OnePage wraps element markup in a minimal form,
 * DefinitionFromText loads such text against the global schema, and Pages picks out the page
 * drawings. On the other end, DumpPaintList walks a drawer's entries in list order, writes a line
 * for each shape and goes down into nested figure drawers with a deeper indent.
 */
#pragma once

// Tiny form definitions read by the newer model's loader, and a drawer's paint list
// written out as text lines for golden comparisons.

#include "core/xml/simplexml.h"
#include "editor/classes/rysownik.h"
#include "model/newer/formdefinition.h"
#include "model/newer/xmlloader.h"
#include "platform/runtime/stringlist.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace pagetest {

// A definition of one or more pages from its text ("<FDEF ...>...</FDEF>").
inline platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> DefinitionFromText(const QString& Text)
{
    platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(Text);
    // The global schema is null until something registers with it, so the form's element classes
    // have to be registered before this call.
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    // Load errors fail the test without ending it, so the caller still gets whatever was built.
    for (int32_t i = 0; i < loader.ErrorCount(); ++i)
        ADD_FAILURE() << loader.GetErrors(i).toStdString();
    return loader.DefinicjaFormularza();
}

// One page's definition inside a form of symbol "T".
inline QString OnePage(const QString& Elements)
{
    // Elements is pasted in as it stands, so it has to be well-formed markup for the inside of a
    // PD.
    return QStringLiteral("<FDEF S=\"T\" V=\"1\">\n<C>Test</C><SC>T (1)</SC>\n<GRAPHICS>\n<PD ID=\"1\">\n") + Elements
        + QStringLiteral("\n</PD>\n</GRAPHICS>\n</FDEF>\n");
}

// The page drawings of a definition, in order.
inline std::vector<interfaces::IVKD5ElementGraficznyZlozony*> Pages(interfaces::IVKD5DefinicjaFormularza* Def)
{
    // These raw pointers hold no reference, so the definition must outlive the result. A form
    // without a drawing gives an empty list.
    std::vector<interfaces::IVKD5ElementGraficznyZlozony*> pages;
    const auto drawing = Def->GetDefinicjaRysunkuFormularza();
    for (int32_t i = 0; drawing && i < drawing->ElementyCount(); ++i) {
        const auto element = drawing->GetElementy(i);
        if (model::ObjectAs<model::TVKD5DefinicjaRysunkuStrony>(element))
            pages.push_back(static_cast<interfaces::IVKD5ElementGraficznyZlozony*>(
                model::ObjectAs<model::TVKD5ElementGraficznyZlozony>(element)));
    }
    return pages;
}

inline QString Num(double V)
{
    // Six significant digits hide rounding noise: 0.1 + 0.2 gives 0.3.
    return QString::number(V, 'g', 6);
}

inline QString Pt(QPointF P)
{
    return Num(P.x()) + u',' + Num(P.y());
}

// One shape as a line: kind, position, size, then what its kind adds.
inline QString DumpShape(editor::TMainShape& S)
{
    using namespace editor;
    QString line = QString::fromLatin1(S.KindName()) + QStringLiteral(" @") + Pt(S.Position()) + QStringLiteral(" ")
        + Num(S.Width()) + u'x' + Num(S.Height());
    if (S.GetID() != 0)
        line += QStringLiteral(" id=") + QString::number(S.GetID());
    if (!S.GetVisible())
        line += QStringLiteral(" hidden");
    // The first cast that fits decides, so a class derived from another one in this chain has to
    // come before it; a shape of no listed class keeps the common part alone.
    if (auto* l = dynamic_cast<TLines*>(&S)) {
        line += QStringLiteral(" t=") + Num(l->Stroke().Thickness);
        if (l->PolyLine)
            line += QStringLiteral(" poly");
        for (QPointF p : l->Points())
            line += u' ' + Pt(p);
    } else if (auto* r = dynamic_cast<TRectangles*>(&S)) {
        // A rectangle at 1,2 that is 3 wide and 4 high adds [1,2 3x4].
        for (const QRectF& q : r->Rects())
            line += QStringLiteral(" [") + Pt(q.topLeft()) + u' ' + Num(q.width()) + u'x' + Num(q.height()) + u']';
    } else if (auto* p = dynamic_cast<TPolygons*>(&S)) {
        for (QPointF q : p->Points())
            line += u' ' + Pt(q);
    } else if (auto* c = dynamic_cast<TCellLabel*>(&S)) {
        line += QStringLiteral(" font=") + Num(c->Font().Size) + QStringLiteral(" cell=") + Pt(c->CellSize());
        for (QPointF q : c->CellPositions())
            line += u' ' + Pt(q);
    } else if (auto* t = dynamic_cast<TMainText*>(&S)) {
        line += QStringLiteral(" \"") + t->Text() + QStringLiteral("\" font=") + Num(t->Font().Size);
        if (t->RotationAngle() != 0)
            line += QStringLiteral(" angle=") + Num(t->RotationAngle());
    } else if (auto* m = dynamic_cast<TMemoLabel*>(&S)) {
        line += QStringLiteral(" \"") + m->Text() + u'"';
    }
    return line;
}

// The paint list: shapes as DumpShape, figure drawers as "Figure" and their own list
// indented.
inline QStringList DumpPaintList(editor::TFMRysownik& Drawer, const QString& Indent = QString())
{
    QStringList lines;
    for (const editor::TElementEntry& e : Drawer.MainShapeList()) {
        // An entry with neither a shape nor a figure drawer leaves no line in the dump.
        if (e.Shape) {
            lines << Indent + DumpShape(*e.Shape);
        } else if (auto* figure = dynamic_cast<editor::TFMRysownik*>(e.Object.data())) {
            lines << Indent + QStringLiteral("Figure @") + Pt(figure->pos());
            // The inner positions are written as the shapes hold them, without the figure's own
            // offset added.
            lines << DumpPaintList(*figure, Indent + QStringLiteral("  "));
        }
    }
    return lines;
}

} // namespace pagetest
