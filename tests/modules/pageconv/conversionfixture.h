#pragma once

// The page conversion driven through the scripted module: a module with a drawing
// script of the test, converted on fonts of fixed metrics.

#include "../modulefixture.h"
#include "interfaces/fontmetrics.h"
#include "modules/fonts/listafonts.h"
#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"
#include "modules/pageconv/pageconversion.h"
#include "modules/tecla3dll.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace pageconvtest {

using namespace modules;
using namespace interfaces;
using namespace testsupport;

// Fonts with fixed metrics: ascent 100 in the text metrics and 90 in the outline, so
// a field's ascent ratio is 0.9; every character is 25 units wide.
class TFixedCanvas : public IFontMeasureCanvas, public IPageTextMeasure
{
public:
    ~TFixedCanvas() override { ListaFonts().CanvasDestroyed(this); }

    TFontHandle CreateFont(const TLogFont&) override { return ++last; }
    void DeleteFont(TFontHandle) override { }
    void SelectFont(TFontHandle Font) override { selected = Font; }
    bool GetOutlineTextMetrics(TOutlineTextMetrics& m) override
    {
        if (selected == 0)
            return false;
        m.tmAscent = 100;
        m.tmDescent = 20;
        m.tmHeight = 120;
        m.otmAscent = 90;
        return true;
    }
    int32_t TextWidth(const QString& FaceName, int32_t Height, const QString& Text) override
    {
        measured.push_back(FaceName + u'/' + QString::number(Height) + u'/' + Text);
        return int32_t(25 * Text.size());
    }

    TPageCanvas Canvas() { return TPageCanvas{this, this}; }

    TFontHandle last = 0;
    TFontHandle selected = 0;
    QStringList measured;
};

// Three colours (red, green, blue); lines default to the first, texts to the second;
// eight pages; dates as dd.mm.yyyy.
inline const char* const kColours = "4 = 1\n51 = T:KONW\n88 = 3\n2/0 = 8\n104 = H:dd.mm.yyyy\n"
                                    "42 = 2\n43/1 = 255\n43/2 = 65280\n43/3 = 16711680\n"
                                    "96/1 = 1\n96/2 = 1\n96/3 = 2\n96/4 = 1\n";

class PageConversion : public ModuleFixture
{
protected:
    platform::IntfPtr<TTecla3DLL> Load(const QString& drawing, const char* sample = "SCRIPTW.Q3M",
                                       const char* answers = kColours)
    {
        const QString name = QStringLiteral("KONW%1.Q3M").arg(++copies_);
        const QString file = CopyOfSample(QString::fromLatin1(sample), name);
        QFile script(file + QStringLiteral(".tab"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray(answers) + drawing.toUtf8());
        script.close();
        auto adapter = NewAdapter(file);
        adapter->SetActive(true);
        return adapter;
    }

    QStringList Convert(TTecla3DLL& adapter, int page)
    {
        const QString text = PageToXML(adapter, page, false, canvas.Canvas());
        EXPECT_TRUE(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    static QStringList Errors(TTecla3DLL& adapter)
    {
        return adapter.GetErrors() ? adapter.GetErrors()->ToStringArray() : QStringList();
    }

    static TTecla3DataField* Field(TTecla3DLL& adapter, int nr)
    {
        return dynamic_cast<TTecla3DataField*>(adapter.DataFieldByNrPola(nr));
    }

    static QString Line(TTecla3Graph& g)
    {
        TDefinitionLines S;
        g.SaveToStrings(S, false);
        return S.Text().trimmed();
    }

    TFixedCanvas canvas;
    int copies_ = 0;
};

// The lines of a page without the cross-out marks of its fields: the figure
// definitions, the Draw lines and the empty layer of the figures at the end.
inline QStringList WithoutMarks(const QStringList& lines)
{
    QStringList result;
    bool inFigure = false;
    for (const QString& line : lines) {
        if (line.startsWith(u"<FD "))
            inFigure = true;
        else if (line == u"</FD>")
            inFigure = false;
        else if (!inFigure && !line.startsWith(u"<DRAW"))
            result.push_back(line);
    }
    // The figures' own layer is written last, empty.
    const QString dataLayer = QStringLiteral("<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>");
    if (result.size() >= 2 && result.last() == dataLayer && result.count(dataLayer) == 2)
        result.removeLast();
    return result;
}

inline void ExpectLines(const QStringList& actual, const QStringList& expected)
{
    EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

} // namespace pageconvtest
