// Pictures of a page. A module names each picture by file name; the picture is taken
// in its best available form: an SVG resource of the module, an SVG file, a figure
// resource of the module, and last a metafile converted into figure elements. Each
// becomes a figure written at once and a Draw that places the figure in the picture's
// rectangle.
#include "core/files/resourceloader.h"
#include "modules/diagnostics.h"
#include "modules/emf/emfreader.h"
#include "modules/emf/metafiletofigure.h"
#include "modules/moduleunit.h"
#include "modules/pageconv/pageconversion_p.h"
#include "modules/tecla3dll.h"
#include "platform/os/fileio.h"
#include "platform/runtime/text.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace modules {

using namespace interfaces;

namespace {

bool IsPathDelimiter(QChar c)
{
    return c == u'/' || c == u'\\' || c == u':';
}

// The position of the "." that starts the extension of the file-name part, or -1.
qsizetype ExtensionDot(const QString& Name)
{
    for (qsizetype i = Name.size() - 1; i >= 0; --i) {
        if (Name[i] == u'.')
            return i;
        if (IsPathDelimiter(Name[i]))
            break;
    }
    return -1;
}

QString FileExt(const QString& Name)
{
    const qsizetype dot = ExtensionDot(Name);
    return dot >= 0 ? Name.mid(dot) : QString();
}

QString ChangeFileExt(const QString& Name, const QString& Ext)
{
    const qsizetype dot = ExtensionDot(Name);
    return (dot >= 0 ? Name.left(dot) : Name) + Ext;
}

QString FileNamePart(const QString& Name)
{
    qsizetype i = Name.size();
    while (i > 0 && !IsPathDelimiter(Name[i - 1]))
        --i;
    return Name.mid(i);
}

bool HasExtension(const QString& Name, QStringView Ext)
{
    return platform::UpperCase(FileExt(Name)) == Ext;
}

// The file to open for a picture: what FileNextToModule found, but only when it is a
// file that really lies in the module's folder. A name the module gives is never
// opened as it stands (a relative name would depend on the current folder, an
// absolute one or one with ".." may point anywhere), nor a link leading out of the
// folder. Empty when there is no such file.
QString PictureFile(TTecla3DLL& Adapter, const QString& Found)
{
    const QFileInfo file(Found);
    if (Found.isEmpty() || !file.isAbsolute() || !file.isFile())
        return QString();
    const QString folder =
        QDir(QFileInfo(platform::NativePath(Adapter.GetLibFileName())).absolutePath()).canonicalPath();
    if (folder.isEmpty() || QFileInfo(file.canonicalFilePath()).absolutePath() != folder)
        return QString();
    return Found;
}

class TPictureStage
{
public:
    TPictureStage(TPageConversion& AConversion, uint8_t ATlo)
        : C(AConversion), Tlo(ATlo), Module(reinterpret_cast<core::TModuleHandle>(AConversion.Adapter.LibHandle()))
    { }

    void Picture(const QString& Name, const core::TRect& P)
    {
        // 1. A metafile is looked for in its SVG form first; the metafile step keeps the
        // name the module gave.
        const bool metafile = HasExtension(Name, u".WMF");
        const QString n = C.Adapter.FileNextToModule(metafile ? ChangeFileExt(Name, QStringLiteral(".SVG")) : Name);
        // 2.
        if (HasExtension(n, u".SVG")) {
            C.Layer(TLayerKind::Drawing);
            if (SvgPicture(n, P))
                return;
        }
        const QString original = metafile ? C.Adapter.FileNextToModule(Name) : n;
        // 3.
        if (FigureResource(original, P))
            return;
        // 4.
        if (!original.isEmpty())
            MetafilePicture(original, P);
        // 5. Nothing else is left.
    }

private:
    TTecla3Draw* PictureDraw(int32_t FigureID, const core::TRect& P)
    {
        return C.NewElement<TTecla3Draw>({FigureID, P.Left, P.Top, P.Right, P.Bottom, QString()});
    }

    TTecla3Draw* NewEmptyDraw() { return C.NewElement<TTecla3Draw>({0, 0, 0, 0, 0, QString(), QString()}); }

    bool SvgPicture(const QString& N, const core::TRect& P)
    {
        TTecla3SVG* svg = nullptr;
        // 2.1
        const QString resName = ChangeFileExt(FileNamePart(N), QStringLiteral("_svg"));
        if (core::ResourceExists(resName, Module)) {
            svg = C.NewElement<TTecla3SVG>();
            svg->SVGResName = resName;
            svg->SVGResModuleSymbol = C.Adapter.GetFormulSymbol();
            svg->DLLInstance = Module;
        } else if (const QString file = PictureFile(C.Adapter, N); !file.isEmpty()) {
            // 2.2
            svg = C.NewElement<TTecla3SVG>();
            svg->SVGFileName = file;
        }
        if (!svg)
            return false;
        svg->AddPointLog(core::TPoint{0, 0});
        svg->AddPointLog(core::TPoint{P.Right - P.Left, P.Bottom - P.Top});
        // 2.3
        auto* figure = C.NewElement<TTecla3Figure>();
        figure->SetID(C.NextID());
        figure->AddGraphElement(svg);
        figure->SaveToStrings(C.Output, C.SaveRes);
        TTecla3Draw* draw = PictureDraw(figure->ID(), P);
        if (Tlo == 1) {
            C.Layer(TLayerKind::Background)->AddGraphElement(draw);
        } else {
            C.Layer(TLayerKind::Drawing)->AddGraphElement(draw);
            if (N.contains(QStringLiteral("_BG")))
                C.Layer(TLayerKind::Background)->AddGraphElement(NewEmptyDraw());
        }
        if (N.contains(QStringLiteral("_CF")))
            C.Layer(TLayerKind::Descriptions)->AddGraphElement(NewEmptyDraw());
        return true;
    }

    bool FigureResource(const QString& N, const core::TRect& P)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!core::LoadResourceToStream(ChangeFileExt(FileNamePart(N), QStringLiteral("_VKD3FA")), buffer, Module)
            || bytes.isEmpty())
            return false;
        platform::TStringList lines;
        lines.LoadFromBytes(bytes, platform::TTextEncoding::UTF8);
        auto* figure = C.NewElement<TTecla3Figure>();
        figure->SetID(C.NextID());
        figure->SetIntXML(lines.Text());
        figure->SaveToStrings(C.Output, C.SaveRes);
        C.Layer(TLayerKind::Background)->AddGraphElement(PictureDraw(figure->ID(), P));
        return true;
    }

    void MetafilePicture(const QString& N, const core::TRect& P)
    {
        const QString file = PictureFile(C.Adapter, N);
        if (file.isEmpty())
            return;
        // The figure and what the conversion makes of the records are needed only until
        // the figure is written.
        platform::TStringList elements(true);
        try {
            QByteArray data;
            if (!LoadMetafile(file, data))
                return;
            auto* figure = new TTecla3Figure(C.Mode);
            elements.AddObject(QString(), figure);
            for (TTecla3Graph* attribute : {static_cast<TTecla3Graph*>(new TTecla3Brush(C.Mode, {0, 0})),
                                            static_cast<TTecla3Graph*>(new TTecla3Pen(C.Mode, {0, 0, 5}))}) {
                elements.AddObject(QString(), attribute);
                figure->AddGraphAttributes(attribute);
            }
            MetafileToFigure(data, P, *figure, elements, C.Mode);
            figure->SetID(C.NextID());
            figure->SaveToStrings(C.Output, C.SaveRes);
            C.Layer(TLayerKind::Background)->AddGraphElement(PictureDraw(figure->ID(), P));
        } catch (const EMetafileError&) {
            // A damaged metafile is passed over like one that cannot be loaded: the
            // picture is skipped and nothing of it is written.
            platform::LogCurrentException(lcModules(), "converting a metafile picture");
        }
    }

    TPageConversion& C;
    const uint8_t Tlo;
    const core::TModuleHandle Module;
};

} // namespace

void TPageConversion::Rysunki(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrRysunki*>(Record.InfoHdr);
    if (!hdr->tab)
        return;
    TPictureStage stage(*this, hdr->tlo);
    const auto* tab = static_cast<const tRekRysunkow*>(hdr->tab);
    for (int32_t i = 0; i < hdr->ile; ++i) {
        const tRekRysunkow e = tab[i];
        const QString name = ModeW ? WideModuleText(static_cast<const char16_t*>(e.nazwa))
                                   : AnsiModuleText(static_cast<const char*>(e.nazwa));
        stage.Picture(name, core::TRect{10 * e.x1, 10 * e.y1, 10 * e.x2, 10 * e.y2});
    }
}

} // namespace modules
