/*
 * Loads a form definition and a filled document into one form set and draws its pages with
 * QPainter, into an image at a chosen resolution or into a PDF. Load has to succeed first, because
 * drawing takes the document and its design from the set that Load fills. Both outputs go through
 * DrawPage, which records a page and replays it on the painter it is given. Images are turned into
 * PNG bytes here with zlib, PDF bytes come from QPdfWriter, and both are complete in memory before
 * SaveWholeFile puts them on disk.
 */
#include "pagerender.h"

#include "model/older/attributes.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "platform/os/fileio.h"
#include "platform/os/memory.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/canvas.h"
#include "render/canvas/scaler.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace pagerender {

namespace {

bool ReadLines(const QString& AFileName, platform::TStringList& ALines, QString& AError)
{
    // The bytes are decoded as UTF-8. An empty file is no error at this point: its empty text goes
    // on to the form set, which decides.
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(AFileName, file.errorString());
        return false;
    }
    ALines.SetText(QString::fromUtf8(file.readAll()));
    return true;
}

// Every layer of the design is shown.
QString AllLayers(model::TVKD2FormulDesign& ADesign)
{
    // Builds the comma-separated list the painter takes. Attributes that are not layers, empty
    // symbols and repeats are skipped, so layers A, "", B, A give "A,B".
    QStringList symbols;
    for (int i = 0; i < ADesign.AttributesList().Count(); ++i)
        if (auto* layer = dynamic_cast<model::TVKD2Layer*>(ADesign.AttributesList().Items(i)))
            if (!layer->Symbol().isEmpty() && !symbols.contains(layer->Symbol()))
                symbols << layer->Symbol();
    return symbols.join(u',');
}

// Records the page for the document on the canvas and replays it there at actual
// size, the page's top-left corner at the device's origin.
void DrawPage(model::TVKD2FormulData& AData, model::TVKD2PageDefinition& APage, QPainter& APainter, bool AToPrinter)
{
    // The design is used without a test, so callers must first have found the page through Page(),
    // which yields one only when document and design exist.
    model::TVKD2FormulDesign* design = AData.FormulDesign();
    std::unique_ptr<model::TVKD2PagePainter> painter(design->NewPagePainter(APage.ID(), QString()));
    model::TVKD2CustomCanvas canvas;
    canvas.SetPainter(&APainter);
    const model::TRect bounds = APage.GetRect(nullptr, false);
    const model::TVKD2Scaler scaler(100.0f, 100.0f, &canvas);
    // The page's corner in device units, negated below as the offset: a corner at (20, 30) shifts
    // the drawing by (-20, -30), which lands it on (0, 0).
    const model::TPoint origin = scaler.LogToPix(model::TPoint{bounds.Left, bounds.Top});
    painter->SetToPrinter(AToPrinter);
    painter->SetDXY({-origin.X, -origin.Y});
    const QString layers = AllLayers(*design);
    // The recording has to exist before Paint replays it, and both get the same layer list.
    painter->CreateMetaFile(&canvas, layers, AData.ID());
    painter->Paint(&canvas, layers, nullptr);
}

// Most significant byte first, as PNG stores its numbers: 0x01020304 becomes 01 02 03 04.
void AppendUInt32(QByteArray& AOut, uint32_t AValue)
{
    const char bytes[4] = {char(AValue >> 24), char(AValue >> 16), char(AValue >> 8), char(AValue)};
    AOut.append(bytes, 4);
}

// A chunk: length, type, data and the CRC of type and data.
void AppendChunk(QByteArray& AOut, const char* AType, const char* AData, size_t ASize)
{
    AppendUInt32(AOut, uint32_t(ASize));
    // Kept as an offset, not a pointer, because the appends below may move the array's storage.
    // The CRC runs from here over ASize + 4 bytes: the type and the data, but not the length.
    const qsizetype start = AOut.size();
    AOut.append(AType, 4);
    AOut.append(AData, qsizetype(ASize));
    AppendUInt32(AOut, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(AOut.constData() + start), uInt(ASize + 4))));
}

} // namespace

// The colour type is settled for the whole image first, as the header needs it. Rows are then
// converted, filtered and compressed one at a time, so no second copy of all the pixels is made
// unless the format has to be converted. The result is also empty when zlib cannot be set up.
QByteArray EncodePng(const QImage& AImage)
{
    if (AImage.isNull())
        return {};
    const bool alpha = AImage.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Both formats keep a pixel as one 32-bit QRgb, which is what lets the loops below read scan
    // lines through a QRgb pointer.
    const QImage image = AImage.format() == format ? AImage : AImage.convertToFormat(format);
    const int width = image.width();
    const int height = image.height();
    // A page of black text and grey lines is written as grey: a third of the bytes to
    // compress, for the same pixels.
    bool grey = !alpha;
    // The first coloured pixel ends both loops; only an image that is grey throughout is read to
    // its end.
    for (int y = 0; grey && y < height; ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qRed(pixels[x]) != qGreen(pixels[x]) || qRed(pixels[x]) != qBlue(pixels[x])) {
                grey = false;
                break;
            }
    }
    const size_t channels = alpha ? 4 : grey ? 1 : 3;
    // For 1240 pixels a row takes 1240 bytes as grey, 3720 as RGB and 4960 as RGBA.
    const size_t rowBytes = size_t(width) * channels;

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    const uint32_t size[2] = {uint32_t(width), uint32_t(height)};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            header[i * 4 + b] = char(size[i] >> (24 - 8 * b));
    header[8] = 8; // bits a channel
    header[9] = alpha ? 6 : grey ? 0 : 2; // RGBA, grey or RGB
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filtering, no interlace
    AppendChunk(out, "IHDR", header, sizeof header);
    // Written only when both resolutions are known. PNG requires this chunk to stand before the
    // first IDAT.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        char phys[9];
        const uint32_t dpm[2] = {uint32_t(image.dotsPerMeterX()), uint32_t(image.dotsPerMeterY())};
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                phys[i * 4 + b] = char(dpm[i] >> (24 - 8 * b));
        phys[8] = 1; // per metre
        AppendChunk(out, "pHYs", phys, sizeof phys);
    }

    // Zeroing the structure leaves the allocator fields null, which makes zlib use its own
    // allocation functions.
    z_stream z{};
    // The fastest level: on a page of paper and text it takes a fifth of the time of
    // the default level for a file some 1.5 times as large.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The first row has none above it, and PNG then counts the missing row as zeros, which is how
    // previous starts. The filtered row is one byte longer for the filter type in front.
    std::vector<unsigned char> previous(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
    std::vector<char> buffer(256 * 1024);
    filtered[0] = 2; // "up": each byte less the byte above it
    // Compressed data leaves in whole buffers, one IDAT chunk each, and what is left
    // at the end.
    const auto compress = [&](int AFlush) {
        // A full buffer means deflate may hold more output, so the loop goes on until some room is
        // left. Many rows produce no output yet and add no chunk. If the last output fills the
        // buffer exactly, one more turn makes 0 bytes and ends the loop.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, AFlush);
            if (const size_t made = buffer.size() - z.avail_out; made > 0)
                AppendChunk(out, "IDAT", buffer.data(), made);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* to = current.data();
        if (grey) {
            // Red, green and blue are equal here, so one of them is enough.
            for (int x = 0; x < width; ++x)
                *to++ = static_cast<unsigned char>(qBlue(pixels[x]));
        } else {
            for (int x = 0; x < width; ++x) {
                const QRgb p = pixels[x];
                *to++ = static_cast<unsigned char>(qRed(p));
                *to++ = static_cast<unsigned char>(qGreen(p));
                *to++ = static_cast<unsigned char>(qBlue(p));
                if (alpha)
                    *to++ = static_cast<unsigned char>(qAlpha(p));
            }
        }
        // The difference wraps at 256: 5 below 10 is stored as 251, and a reader adding 10 gets 5
        // back.
        for (size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
        // This row becomes the one above for the next turn, and the old buffer is overwritten
        // then; no bytes are copied.
        std::swap(previous, current);
        z.next_in = filtered.data();
        z.avail_in = uInt(filtered.size());
        compress(Z_NO_FLUSH);
    }
    // Drains what zlib still holds; without it the stream would have no end.
    compress(Z_FINISH);
    deflateEnd(&z);
    AppendChunk(out, "IEND", nullptr, 0);
    return out;
}

bool SaveWholeFile(const QString& AFileName, const QByteArray& ABytes, QString& AError)
{
    // The result is 0 or an error number, which ErrnoText turns into words for the message.
    const int error = platform::ReplaceFile(AFileName, ABytes, platform::ModeForReplacing(AFileName));
    if (error == 0)
        return true;
    AError = QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, platform::ErrnoText(error));
    return false;
}

bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError)
{
    // No bytes means a null image or a zlib that could not start. The file is then left untouched,
    // and a page RenderImage could not draw ends up as this error.
    const QByteArray bytes = EncodePng(AImage);
    if (bytes.isEmpty()) {
        AError = QStringLiteral("Nie można zapisać obrazu %1").arg(AFileName);
        return false;
    }
    return SaveWholeFile(AFileName, bytes, AError);
}

TFilledForm::TFilledForm() : FSet(std::make_unique<model::TVKD2Formuls>())
{ }

// Defined here because the header only declares TVKD2Formuls, and unique_ptr needs the complete
// type to delete it.
TFilledForm::~TFilledForm() = default;

bool TFilledForm::Load(const QString& ADefinitionFile, const QString& ADocumentFile)
{
    FError.clear();
    // Both files go into the same set, the definition first; the first failure stops the load.
    for (const QString& name : {ADefinitionFile, ADocumentFile}) {
        platform::TStringList lines;
        if (!ReadLines(name, lines, FError))
            return false;
        if (!FSet->LoadFromStrings(lines)) {
            FError = FSet->ErrorsList().Text().trimmed();
            return false;
        }
    }
    model::TVKD2FormulData* data = Document();
    if (!data) {
        FError = QStringLiteral("Brak dokumentu (DOCDATA) w pliku %1").arg(ADocumentFile);
        return false;
    }
    // The document's own messages are preferred as the reason. The fixed text makes sure that
    // Error() is not empty after this failure.
    if (!data->FormulDesign()) {
        FError = data->ErrorsList().Text().trimmed();
        if (FError.isEmpty())
            FError = QStringLiteral("Definicja formularza nie ma grafiki");
        return false;
    }
    return true;
}

QStringList TFilledForm::Warnings() const
{
    QStringList result;
    const auto add = [&result](const platform::TStringList& errors) {
        for (int i = 0; i < errors.Count(); ++i)
            result << errors.Strings(i);
    };
    // The set's messages come first, then each definition's followed by its design's, then the
    // documents'. A definition may have no design.
    add(FSet->ErrorsList());
    for (int i = 0; i < FSet->FormulDefinitionCount(); ++i) {
        add(FSet->GetFormulDefinition(i)->ErrorsList());
        if (model::TVKD2FormulDesign* design = FSet->GetFormulDefinition(i)->FormulDesign())
            add(design->ErrorsList());
    }
    for (int i = 0; i < FSet->FormulDataCount(); ++i)
        add(FSet->GetFormulData(i)->ErrorsList());
    return result;
}

model::TVKD2FormulData* TFilledForm::Document() const
{
    // Only the first document is used. The set owns it, so the pointer must not outlive this form.
    return FSet->GetFormulData(0);
}

int TFilledForm::PageCount() const
{
    model::TVKD2FormulData* data = Document();
    return data && data->FormulDesign() ? data->FormulDesign()->PageDefCount() : 0;
}

model::TVKD2PageDefinition* TFilledForm::Page(int ANumber) const
{
    model::TVKD2FormulData* data = Document();
    // Page numbers start at 1, the design's index at 0: page 1 is index 0.
    return data && data->FormulDesign() ? data->FormulDesign()->PageDefinition(ANumber - 1) : nullptr;
}

QSize TFilledForm::PageSize(int ANumber) const
{
    // An unknown page gives the default QSize, for which isEmpty() is true, so callers can use one
    // test for a missing page and for one without area.
    model::TVKD2PageDefinition* page = Page(ANumber);
    if (!page)
        return {};
    const model::TRect r = page->GetRect(nullptr, false);
    return {r.Right - r.Left, r.Bottom - r.Top};
}

QImage TFilledForm::RenderImage(int ANumber, int ADpi) const
{
    model::TVKD2PageDefinition* page = Page(ANumber);
    const QSize size = PageSize(ANumber);
    if (!page || size.isEmpty() || ADpi <= 0)
        return {};
    // Hundredths of a millimetre to pixels (2540 to the inch), to the nearest pixel.
    const int width = int((qint64(size.width()) * ADpi + 1270) / 2540);
    // A height of 29700 at 150 dpi gives (4455000 + 1270) / 2540 = 1754 pixels. The product is
    // taken in 64 bits so that a large page at a high resolution does not overflow.
    const int height = int((qint64(size.height()) * ADpi + 1270) / 2540);
    // The pixels in a block of their own (see TLargeBlock), freed with the image.
    const size_t rowBytes = size_t(width) * 4;
    auto block = std::make_unique<platform::TLargeBlock>(rowBytes * size_t(height));
    if (!block->Data())
        return {};
    QImage image(
        reinterpret_cast<uchar*>(block->Data()), width, height, qsizetype(rowBytes), QImage::Format_RGB32,
        [](void* AInfo) { delete static_cast<platform::TLargeBlock*>(AInfo); }, block.get());
    // From here the image's clean-up function owns the block and deletes it with the last copy of
    // the image; keeping it in unique_ptr too would free it twice.
    block.release();
    // 150 dpi becomes 5906 dots per metre, which EncodePng writes into the file. It is set before
    // the painter opens, so that the painter sees the right resolution.
    const int dotsPerMeter = int(ADpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawPage(*Document(), *page, painter, false);
    return image;
}

bool TFilledForm::WritePdf(int ANumber, const QString& AFileName)
{
    return WritePages(ANumber, ANumber, AFileName);
}

bool TFilledForm::WritePdf(const QString& AFileName)
{
    // A form without pages gives the range 1 to 0, which WritePages reports as an error.
    return WritePages(1, PageCount(), AFileName);
}

bool TFilledForm::WritePages(int AFirst, int ALast, const QString& AFileName)
{
    // The whole range is checked before any drawing, so a missing page costs no work and touches
    // no file.
    for (int number = AFirst; number <= ALast; ++number) {
        if (!Page(number) || PageSize(number).isEmpty()) {
            FError = QStringLiteral("Nie ma strony %1").arg(number);
            return false;
        }
    }
    if (ALast < AFirst) {
        FError = QStringLiteral("Formularz nie ma stron");
        return false;
    }
    // Each page gets its own size before it begins, so landscape pages stay landscape.
    const auto pageSize = [this](int number) {
        const QSize size = PageSize(number);
        // From hundredths of a millimetre to millimetres: 21000 becomes 210.
        return QPageSize(QSizeF(size.width() / 100.0, size.height() / 100.0), QPageSize::Millimeter);
    };
    // The document is made in memory and written whole at the end.
    QByteArray bytes;
    // The buffer writes into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    // Without margins the device's origin is the corner of the paper, where DrawPage puts the
    // page's corner.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(pageSize(AFirst));
    writer.setCreator(QStringLiteral("fz-pagerender"));
    writer.setTitle(Document()->Title());
    QPainter painter;
    if (!painter.begin(&writer)) {
        FError = QStringLiteral("Nie można zapisać pliku %1").arg(AFileName);
        return false;
    }
    for (int number = AFirst; number <= ALast; ++number) {
        // begin() has already opened the first page. For later ones the size must be set before
        // newPage(), which applies it.
        if (number > AFirst) {
            writer.setPageSize(pageSize(number));
            writer.newPage();
        }
        DrawPage(*Document(), *Page(number), painter, true);
    }
    // Ending the painter completes the PDF in the buffer, so the bytes may be saved only after it.
    if (!painter.end()) {
        FError = QStringLiteral("Nie można zapisać pliku %1").arg(AFileName);
        return false;
    }
    buffer.close();
    return SaveWholeFile(AFileName, bytes, FError);
}

} // namespace pagerender
