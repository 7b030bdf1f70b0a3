/*
 * Loads SVG pictures from hex text, module resources or files, strips outside references and draws
 * them into bitmaps or straight into a painter. Whatever the source, the bytes pass through
 * CleanPicture into FDocument, from which Renderer builds one QSvgRenderer per layer selection.
 * TSVGImageList goes through Lookup, which shares one image per key; its map holds bare pointers,
 * so lookups, releases and the destructor's removal use the same list mutex. A second mutex in
 * each image guards its layers, renderers and bitmaps. A picture that cannot be loaded is reported
 * and leaves an image whose renderings are null.
 */
#include "render/pictures/svgimage.h"

#include "interfaces/moduleresourcehooks.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/services.h"
#include "render/canvas/drawingsettings.h"
#include "render/pictures/picturefiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <atomic>

namespace render {

namespace {

// Guards the cache; every release of an image runs under it, so a lookup never finds
// an image whose last reference is going.
QRecursiveMutex& ListMutex()
{
    // Recursive because the last _Release holds it while the destructor locks it again to take the
    // image off the list.
    static QRecursiveMutex mutex;
    return mutex;
}

// Maps a case-folded key to an image without owning it; the entry lives until ~TSVGImage erases
// it.
QHash<QString, TSVGImage*>& List()
{
    static QHash<QString, TSVGImage*> list;
    return list;
}

std::atomic<int32_t> LiveImages{0};
// Incremented before use, so the first image gets ID 1.
std::atomic<int32_t> NextID{0};

// Largest rendering accepted; a definition asking for more gets none.
constexpr qint64 MaxBitmapPixels = 64LL * 1024 * 1024;

// Only "#..." and "data:..." count as inside, so a relative name such as "a.png" and an empty
// value are outside too.
bool IsOutsideReference(QStringView value)
{
    const QString v = value.trimmed().toString();
    return !(v.startsWith(u'#') || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive));
}

// groupmode is matched by local name under whatever prefix, while label needs a prefix and id must
// have none. The result is empty for a group that is no layer and for a layer with neither name;
// CleanPicture keeps both.
QString LayerName(const QXmlStreamAttributes& attributes)
{
    bool isLayer = false;
    QString label;
    QString id;
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == QLatin1String("groupmode") && a.value() == QLatin1String("layer"))
            isLayer = true;
        else if (a.name() == QLatin1String("label") && a.qualifiedName() != QLatin1String("label"))
            label = a.value().toString();
        else if (a.qualifiedName() == QLatin1String("id"))
            id = a.value().toString();
    }
    if (!isLayer)
        return {};
    return label.isEmpty() ? id : label;
}

// Copies the picture without outside references and, with a selection, without the
// layers not selected. False (with a reason) for a picture that does not parse or
// declares a document type.
bool CleanPicture(const QByteArray& in, const QStringList* layers, QByteArray& out, QString& reason)
{
    out.clear();
    QXmlStreamReader reader(in);
    reader.setNamespaceProcessing(true);
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    // Counts the open elements of a dropped layer, the layer itself included. A dropped group with
    // one path inside goes 1, 2, 1, 0, and copying resumes after the group's own end tag.
    int skipDepth = 0;
    int refused = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            reason = QStringLiteral("Rysunek SVG z deklaracją typu dokumentu został odrzucony.");
            return false;
        case QXmlStreamReader::StartElement: {
            if (skipDepth > 0) {
                ++skipDepth;
                break;
            }
            // Groups are tested only while copying, so a selected layer nested in a dropped one
            // goes with it. Names are compared without regard to case.
            if (layers && !layers->isEmpty() && reader.name() == QLatin1String("g")) {
                const QString layer = LayerName(reader.attributes());
                if (!layer.isEmpty() && !layers->contains(layer, Qt::CaseInsensitive)) {
                    skipDepth = 1;
                    break;
                }
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            // With namespace processing on, the reader keeps declarations out of attributes(), so
            // they are written back here; otherwise a prefix such as xlink would be undeclared in
            // the copy.
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                const QString attr =
                    ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString();
                writer.writeAttribute(attr, ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                // The local name covers both href and xlink:href. Only the attribute is dropped;
                // its element stays in the copy.
                if (a.name() == QLatin1String("href") && IsOutsideReference(a.value())) {
                    ++refused;
                    continue;
                }
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (skipDepth > 0)
                --skipDepth;
            else
                writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (skipDepth > 0)
                break;
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break; // comments and processing instructions are not needed to draw
        }
    }
    // atEnd() is also true after a parse error, so the loop's end alone does not mean that the
    // document was complete.
    if (reader.hasError()) {
        reason = QStringLiteral("Niepoprawny rysunek SVG: %1").arg(reader.errorString());
        out.clear();
        return false;
    }
    writer.writeEndDocument();
    // One report covers the whole picture. Renderer's later pass for layers reads the already
    // cleaned FDocument, which has none of these left, so it does not report again.
    if (refused > 0)
        ReportDrawingError(QStringLiteral("Rysunek SVG: pominięto odwołania zewnętrzne (%1).").arg(refused));
    return true;
}

// The tests run from deepest to shallowest, so so_8bit together with so_24bit gives RGB888. With
// no depth bit the result is RGB32.
QImage::Format FormatFor(TSVGComponentParams params)
{
    if (params & so_32bit)
        return QImage::Format_ARGB32_Premultiplied;
    if (params & so_24bit)
        return QImage::Format_RGB888;
    if (params & so_16bit)
        return QImage::Format_RGB16;
    if (params & so_8bit)
        return QImage::Format_Indexed8;
    return QImage::Format_RGB32;
}

} // namespace

TSVGComponentParams ParamsFromName(const QString& name)
{
    const QString upper = name.toUpper();
    // The index counts from 0 and is that of the first occurrence: "ab_NCP" has it at 2 and
    // counts, "a_NCP" has it at 1 and does not.
    auto occurs = [&](QLatin1String mark) { return upper.indexOf(mark) >= 2; };
    TSVGComponentParams params = 0;
    if (occurs(QLatin1String("_NCP")))
        params = so_NoClipPath;
    if (occurs(QLatin1String("_CPH")))
        params &= so_NoClipPath;
    if (occurs(QLatin1String("_NFI")))
        params |= so_NoFilters;
    return params;
}

// Hex text takes precedence; the name then serves only for the options and for messages. With both
// empty nothing is loaded and nothing reported.
TSVGImage::TSVGImage(const QByteArray& svgHex, const QString& svgFileName)
{
    Init(svgFileName);
    if (!svgHex.isEmpty())
        LoadDocument(QByteArray::fromHex(svgHex), svgFileName);
    else if (!svgFileName.isEmpty())
        LoadFile(svgFileName);
}

TSVGImage::TSVGImage(const QString& resName, core::TModuleHandle resInstance)
{
    Init(resName);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (core::LoadResourceToStream(resName, buffer, resInstance))
        LoadDocument(bytes, resName);
    else
        ReportDrawingError(QStringLiteral("Nie znaleziono zasobu rysunku SVG: %1").arg(resName));
}

TSVGImage::TSVGImage(TFileTag, const QString& fileName)
{
    Init(fileName);
    LoadFile(fileName);
}

TSVGImage* TSVGImage::CreateFromfile(const QString& fileName)
{
    return core::New<TSVGImage>(TFileTag{}, fileName);
}

// Each constructor calls this before loading, so the destructor's decrement of LiveImages is
// matched even when the picture turns out to be unusable.
void TSVGImage::Init(const QString& name)
{
    FSVGParamsDef = ParamsFromName(name);
    FID = ++NextID;
    ++LiveImages;
}

void TSVGImage::LoadFile(const QString& fileName)
{
    QString path;
    QString reason;
    if (!ResolvePictureFile(fileName, path, reason)) {
        ReportDrawingError(reason);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportDrawingError(QStringLiteral("Nie można odczytać pliku rysunku: %1").arg(fileName));
        return;
    }
    LoadDocument(file.readAll(), fileName);
}

void TSVGImage::LoadDocument(const QByteArray& bytes, const QString& what)
{
    QString reason;
    QByteArray cleaned;
    if (!CleanPicture(bytes, nullptr, cleaned, reason)) {
        ReportDrawingError(reason + QStringLiteral(" (") + what + u')');
        return;
    }
    FDocument = cleaned;
    // A trial parse. FLayers is still empty, so the renderer of the whole picture is built and
    // kept for the first drawing. Clearing FDocument on failure is what makes HasComponent false
    // and later renderings null.
    if (!Renderer(false)) {
        FDocument.clear();
        ReportDrawingError(QStringLiteral("Niepoprawny rysunek SVG: %1").arg(what));
    }
}

TSVGImage::~TSVGImage()
{
    {
        QMutexLocker lock(&ListMutex());
        // Searched by value because the image does not keep its key. An image made outside the
        // cache finds no entry.
        for (auto it = List().begin(); it != List().end(); ++it)
            if (it.value() == this) {
                List().erase(it);
                break;
            }
    }
    --LiveImages;
}

int32_t TSVGImage::_Release() noexcept
{
    // Taken before the count drops; otherwise another thread could look the image up between its
    // last release and its removal. The mutex is not a member, so unlocking it after the image is
    // destroyed is fine.
    QMutexLocker lock(&ListMutex());
    return Implements::_Release();
}

int32_t TSVGImage::LiveCount()
{
    return LiveImages.load();
}

// The selection belongs to the shared image, so it holds for everyone who has the same picture
// until it is set again. Nothing is flushed, because renderers and bitmaps are both kept by the
// selection's text.
void TSVGImage::SetLayers(const QString& layers)
{
    std::lock_guard lock(FMutex);
    FLayers = layers;
}

QString TSVGImage::GetLayers()
{
    std::lock_guard lock(FMutex);
    return FLayers;
}

// The renderer of the current layer selection, built once per selection; null when
// the picture does not render. Called under FMutex (or during construction).
QSvgRenderer* TSVGImage::Renderer(bool Stretch)
{
    if (FDocument.isEmpty())
        return nullptr;
    auto it = FRenderers.find(FLayers);
    if (it == FRenderers.end()) {
        QByteArray document = FDocument;
        if (!FLayers.isEmpty()) {
            const QStringList layers = FLayers.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
            QString reason;
            // A failed pass may leave a partial copy in document, so the whole picture is put
            // back.
            if (!CleanPicture(FDocument, &layers, document, reason))
                document = FDocument;
        }
        auto renderer = std::make_unique<QSvgRenderer>(document);
        if (!renderer->isValid())
            renderer.reset();
        // Stored even when null, so a selection that failed is not parsed again.
        it = FRenderers.emplace(FLayers, std::move(renderer)).first;
    }
    // Set on each call because stretched and proportional drawings share the renderer.
    if (it->second)
        it->second->setAspectRatioMode(Stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    return it->second.get();
}

QImage TSVGImage::GetSVGBitmap(float W, float H, bool Stretch, TSVGComponentParams Params)
{
    std::lock_guard lock(FMutex);
    QSvgRenderer* renderer = Renderer(Stretch);
    if (!renderer)
        return {};
    const int64_t w = platform::Round(W);
    const int64_t h = platform::Round(H);
    // 8192 x 8192 is exactly the limit and still passes. A side that rounds to 0, such as 0.5,
    // gives a null image.
    if (w <= 0 || h <= 0 || w * h > MaxBitmapPixels)
        return {};
    // A 200 x 100 stretched rendering with only so_32bit has the key "200|100|1|128|" and then the
    // layers. The free text comes last, so it cannot be mistaken for the numbers.
    const QString key =
        QStringLiteral("%1|%2|%3|%4|").arg(w).arg(h).arg(int(Stretch)).arg(FSVGParamsDef | Params) + FLayers;
    if (auto it = FBitmaps.find(key); it != FBitmaps.end())
        return it->second;
    // Painted in this format whatever depth was asked for and converted afterwards, since QPainter
    // cannot paint on an indexed image.
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is converted and stored.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(0, 0, double(w), double(h)));
    }
    const QImage::Format format = FormatFor(FSVGParamsDef | Params);
    if (image.format() != format)
        image = image.convertToFormat(format);
    // Holds at most eight renderings and then starts afresh. Images already handed out stay valid,
    // because QImage shares its data by reference count.
    if (FBitmaps.size() >= 8)
        FBitmaps.clear();
    FBitmaps.emplace(key, image);
    return image;
}

// Unlike GetSVGBitmap this neither rounds the size nor limits or keeps the result. The image stays
// locked while drawing, so other threads using the same picture wait.
bool TSVGImage::GetSVGMetafile(QPainter* DC, float W, float H, bool Stretch, TSVGComponentParams)
{
    std::lock_guard lock(FMutex);
    QSvgRenderer* renderer = Renderer(Stretch);
    if (!renderer || !DC || W <= 0 || H <= 0)
        return false;
    renderer->render(DC, QRectF(0, 0, W, H));
    return true;
}

TMainBitmap* TSVGImage::CreateBitmap(float W, float H, bool Stretch, TSVGComponentParams Params)
{
    // Read without the lock, which works because FDocument changes only during construction.
    if (!HasComponent())
        return nullptr;
    const float w = float(platform::Round(W));
    const float h = float(platform::Round(H));
    QImage rendering = GetSVGBitmap(w, h, Stretch, Params);
    // Locked only now because FMutex is not recursive and GetSVGBitmap takes it itself. A null
    // rendering also replaces the last bitmap.
    std::lock_guard lock(FMutex);
    FSvgBitmap = rendering;
    if (FSvgBitmap.isNull())
        return nullptr;
    return new TMainBitmap(FSvgBitmap);
}

QImage TSVGImage::LastBitmap()
{
    std::lock_guard lock(FMutex);
    return FSvgBitmap;
}

// ---------------------------------------------------------------------------
// Cache

namespace {

template <class Make>
platform::IntfPtr<ISVGImage> Lookup(const QString& key, Make make)
{
    QMutexLocker lock(&ListMutex());
    const QString folded = key.toCaseFolded();
    if (auto it = List().constFind(folded); it != List().constEnd())
        return platform::IntfPtr<ISVGImage>(it.value());
    // Runs with the list locked, so two threads asking for the same key get one image, and loads
    // through the cache happen one at a time. An image that failed to load is listed too, and is
    // shared while someone holds it.
    TSVGImage* image = make();
    platform::IntfPtr<ISVGImage> held(image);
    List().insert(folded, image);
    return held;
}

} // namespace

// The digest covers the hex text and not the decoded bytes, so the same picture in upper and lower
// case hex has two keys. The name is part of the key because it fixes the image's options.
QString TSVGImageList::HexKey(const QByteArray& svgHex, const QString& svgFileName)
{
    const QByteArray digest = QCryptographicHash::hash(svgHex, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("hex:") + QString::fromLatin1(digest) + u'_' + svgFileName;
}

QString TSVGImageList::ResourceKey(const QString& resName, core::TModuleHandle resInstance)
{
    return QStringLiteral("res:") + resName + u'_' + QString::number(static_cast<quint64>(resInstance));
}

// Uses the name as given, not the resolved path, so "a\b.svg" and "a/b.svg" are cached apart. The
// prefix separates files from hex and resource pictures.
QString TSVGImageList::FileKey(const QString& fileName)
{
    return QStringLiteral("file:") + fileName;
}

platform::IntfPtr<ISVGImage> TSVGImageList::GetSVGImage(const QByteArray& svgHex, const QString& svgFileName)
{
    return Lookup(HexKey(svgHex, svgFileName), [&] { return core::New<TSVGImage>(svgHex, svgFileName); });
}

platform::IntfPtr<ISVGImage> TSVGImageList::GetSVGImage(const QString& resName, core::TModuleHandle resInstance)
{
    return Lookup(ResourceKey(resName, resInstance), [&] { return core::New<TSVGImage>(resName, resInstance); });
}

platform::IntfPtr<ISVGImage> TSVGImageList::GetSVGImageFromfile(const QString& fileName)
{
    return Lookup(FileKey(fileName), [&] { return TSVGImage::CreateFromfile(fileName); });
}

int TSVGImageList::Count()
{
    QMutexLocker lock(&ListMutex());
    return int(List().size());
}

platform::IntfPtr<ISVGImage> GetSVGImageByHex(const QByteArray& svgHex, const QString& svgFileName)
{
    return TSVGImageList::GetSVGImage(svgHex, svgFileName);
}

platform::IntfPtr<ISVGImage> GetSVGImageByResName(const QString& resName, core::TModuleHandle resInstance)
{
    return TSVGImageList::GetSVGImage(resName, resInstance);
}

// Without hooks instance is left as it was.
bool GetResModuleInstance(const QString& symbol, core::TModuleHandle& instance)
{
    interfaces::IModuleResourceHooks* hooks = platform::ServiceFromAnyThread<interfaces::IModuleResourceHooks>();
    return hooks && hooks->GetModuleInstanceBySymbol(symbol, instance);
}

int32_t GetResModuleResource(const QString& symbol, const QString& resName, QByteArray& bytes)
{
    bytes.clear();
    interfaces::IModuleResourceHooks* hooks = platform::ServiceFromAnyThread<interfaces::IModuleResourceHooks>();
    return hooks ? hooks->GetModuleResourceBytes(symbol, resName, bytes) : 0;
}

} // namespace render
