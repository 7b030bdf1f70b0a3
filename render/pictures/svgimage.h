#pragma once

// SVG pictures of form pages: one TSVGImage per distinct picture, shared through a
// process-wide cache while anything holds it. QtSvg renders; a bitmap is a QImage
// over a white background, and a "metafile" is vector drawing straight into the
// target painter (printer, PDF).
//
// A picture comes hex-coded from a definition, as a data resource of a form module,
// or from a file inside the picture folders. Before rendering, every reference to
// something outside the picture (href that is not "#..." or "data:") is dropped and
// a picture with a document type declaration is refused, so a picture never opens
// files or addresses. Layers: groups marked as layers (inkscape:groupmode="layer")
// are named by their inkscape:label, else their id; with a non-empty selection only
// the selected layers are drawn.
//
// The cache, its counters and every rendering are guarded, because the editor's
// rasterising thread renders (and may release) images obtained on the main thread.

#include "core/base/interfacedobject.h"
#include "core/files/resourceloader.h"
#include "platform/runtime/interface.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class QPainter;
class QSvgRenderer;

namespace render {

// Rendering options, bit n for the n-th. Of these only the colour depths change a
// rendering here (the deepest one set wins); QtSvg draws no filters or clip paths,
// so the filter and clip-path bits, the drawing-engine bit and the metafile-buffer
// bit are accepted and have no effect.
enum TSVGComponentParam : uint16_t {
    so_NoFilters = 1 << 0,
    so_NoClipPath = 1 << 1,
    so_ClipPath = 1 << 2,
    so_UseGDIP = 1 << 3,
    so_24bit = 1 << 4,
    so_8bit = 1 << 5,
    so_16bit = 1 << 6,
    so_32bit = 1 << 7,
    so_NoEMFBuffer = 1 << 8,
};
using TSVGComponentParams = uint16_t;

// The options that a picture's name fixes: "_NCP" at the third character or later
// sets exactly so_NoClipPath, "_CPH" narrows to so_NoClipPath, "_NFI" adds so_NoFilters.
TSVGComponentParams ParamsFromName(const QString& name);

// A rendering owned by the caller.
class TMainBitmap : public QImage
{
public:
    explicit TMainBitmap(const QImage& image) : QImage(image) { }
    float Scale() const { return FScale; }
    void SetScale(float value) { FScale = value; }

private:
    float FScale = 1.0f;
};

class ISVGImage : public platform::IInterface
{
    FZ_INTERFACE(ISVGImage, platform::IInterface)
public:
    // The layers drawn by the following renderings, one name per line.
    virtual void SetLayers(const QString& layers) = 0;
    virtual QString GetLayers() = 0;
    virtual int32_t GetID() = 0;
    // W x H pixels (rounded half to even) over white; null when the picture is not
    // available. Stretch fills the box, otherwise the aspect ratio is kept.
    virtual QImage GetSVGBitmap(float W, float H, bool Stretch, TSVGComponentParams Params) = 0;
    // Draws the picture as vectors into the box (0, 0, W, H) of the painter's current
    // transform; false when the picture is not available.
    virtual bool GetSVGMetafile(QPainter* DC, float W, float H, bool Stretch, TSVGComponentParams Params) = 0;
    // A new bitmap owned by the caller, or null.
    virtual TMainBitmap* CreateBitmap(float W, float H, bool Stretch, TSVGComponentParams Params) = 0;
};

class TSVGImage final : public platform::Implements<core::TTarn2LibInterfacedObject, ISVGImage>
{
public:
    enum class TSource { Hex, Resource, File };

    // Hex: svgHex holds the hex text (a file by the name when it is empty).
    TSVGImage(const QByteArray& svgHex, const QString& svgFileName);
    // Resource: a data resource of a module instance (0: the program's own).
    TSVGImage(const QString& resName, core::TModuleHandle resInstance);
    // File inside the picture folders.
    static TSVGImage* CreateFromfile(const QString& fileName);
    ~TSVGImage() override;

    int32_t _Release() noexcept override;

    void SetLayers(const QString& layers) override;
    QString GetLayers() override;
    int32_t GetID() override { return FID; }
    QImage GetSVGBitmap(float W, float H, bool Stretch, TSVGComponentParams Params) override;
    bool GetSVGMetafile(QPainter* DC, float W, float H, bool Stretch, TSVGComponentParams Params) override;
    TMainBitmap* CreateBitmap(float W, float H, bool Stretch, TSVGComponentParams Params) override;

    // True when the picture could be read and parsed.
    bool HasComponent() const { return !FDocument.isEmpty(); }
    TSVGComponentParams ParamsDef() const { return FSVGParamsDef; }
    // The last rendering made by CreateBitmap.
    QImage LastBitmap();

    // Live images in the process.
    static int32_t LiveCount();

private:
    struct TFileTag
    { };

public:
    TSVGImage(TFileTag, const QString& fileName); // through CreateFromfile

private:
    void Init(const QString& name);
    void LoadDocument(const QByteArray& bytes, const QString& what);
    void LoadFile(const QString& fileName);
    QSvgRenderer* Renderer(bool Stretch);

    int32_t FID = 0;
    QByteArray FDocument; // the cleaned picture; empty when not available
    QImage FSvgBitmap;
    QString FLayers;
    TSVGComponentParams FSVGParamsDef = 0;
    std::map<QString, std::unique_ptr<QSvgRenderer>> FRenderers; // per layer selection
    std::map<QString, QImage> FBitmaps; // recent renderings, so a repaint does not render again
    std::mutex FMutex;
};

// The process-wide cache of pictures; it holds no reference.
class TSVGImageList
{
public:
    static platform::IntfPtr<ISVGImage> GetSVGImage(const QByteArray& svgHex, const QString& svgFileName);
    static platform::IntfPtr<ISVGImage> GetSVGImage(const QString& resName, core::TModuleHandle resInstance);
    static platform::IntfPtr<ISVGImage> GetSVGImageFromfile(const QString& fileName);
    // The cache keys: hex pictures by a SHA-256 of the hex text and the name, resource
    // pictures by name and instance, files by name.
    static QString HexKey(const QByteArray& svgHex, const QString& svgFileName);
    static QString ResourceKey(const QString& resName, core::TModuleHandle resInstance);
    static QString FileKey(const QString& fileName);
    static int Count();
};

platform::IntfPtr<ISVGImage> GetSVGImageByHex(const QByteArray& svgHex, const QString& svgFileName);
platform::IntfPtr<ISVGImage> GetSVGImageByResName(const QString& resName, core::TModuleHandle resInstance);
// The instance of the loaded module of that symbol; false without hooks or module.
bool GetResModuleInstance(const QString& symbol, core::TModuleHandle& instance);
// Clears bytes, then asks the hooks; 0 without hooks.
int32_t GetResModuleResource(const QString& symbol, const QString& resName, QByteArray& bytes);

} // namespace render
