#include "pagerender.h"

#include "model/older/attributes.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "platform/os/fileio.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/canvas.h"
#include "render/canvas/scaler.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace pagerender {

namespace {

bool ReadLines(const QString& AFileName, platform::TStringList& ALines, QString& AError)
{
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
    model::TVKD2FormulDesign* design = AData.FormulDesign();
    std::unique_ptr<model::TVKD2PagePainter> painter(design->NewPagePainter(APage.ID(), QString()));
    model::TVKD2CustomCanvas canvas;
    canvas.SetPainter(&APainter);
    const model::TRect bounds = APage.GetRect(nullptr, false);
    const model::TVKD2Scaler scaler(100.0f, 100.0f, &canvas);
    const model::TPoint origin = scaler.LogToPix(model::TPoint{bounds.Left, bounds.Top});
    painter->SetToPrinter(AToPrinter);
    painter->SetDXY({-origin.X, -origin.Y});
    const QString layers = AllLayers(*design);
    painter->CreateMetaFile(&canvas, layers, AData.ID());
    painter->Paint(&canvas, layers, nullptr);
}

} // namespace

bool SaveWholeFile(const QString& AFileName, const QByteArray& ABytes, QString& AError)
{
    const int error = platform::ReplaceFile(AFileName, ABytes, platform::ModeForReplacing(AFileName));
    if (error == 0)
        return true;
    AError = QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, platform::ErrnoText(error));
    return false;
}

bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (AImage.isNull() || !buffer.open(QIODevice::WriteOnly) || !AImage.save(&buffer, "PNG")) {
        AError = QStringLiteral("Nie można zapisać obrazu %1").arg(AFileName);
        return false;
    }
    buffer.close();
    return SaveWholeFile(AFileName, bytes, AError);
}

TFilledForm::TFilledForm() : FSet(std::make_unique<model::TVKD2Formuls>())
{ }

TFilledForm::~TFilledForm() = default;

bool TFilledForm::Load(const QString& ADefinitionFile, const QString& ADocumentFile)
{
    FError.clear();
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
    return data && data->FormulDesign() ? data->FormulDesign()->PageDefinition(ANumber - 1) : nullptr;
}

QSize TFilledForm::PageSize(int ANumber) const
{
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
    QImage image(int((qint64(size.width()) * ADpi + 1270) / 2540), int((qint64(size.height()) * ADpi + 1270) / 2540),
                 QImage::Format_RGB32);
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
    return WritePages(1, PageCount(), AFileName);
}

bool TFilledForm::WritePages(int AFirst, int ALast, const QString& AFileName)
{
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
        return QPageSize(QSizeF(size.width() / 100.0, size.height() / 100.0), QPageSize::Millimeter);
    };
    // The document is made in memory and written whole at the end.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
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
        if (number > AFirst) {
            writer.setPageSize(pageSize(number));
            writer.newPage();
        }
        DrawPage(*Document(), *Page(number), painter, true);
    }
    if (!painter.end()) {
        FError = QStringLiteral("Nie można zapisać pliku %1").arg(AFileName);
        return false;
    }
    buffer.close();
    return SaveWholeFile(AFileName, bytes, FError);
}

} // namespace pagerender
