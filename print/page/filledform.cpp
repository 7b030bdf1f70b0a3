/*
 * Reads a form definition and a document into one form set and turns the document's pages into
 * images or PDF files. Loading comes first: page lookups go through the set's first document and
 * its design, and give null or zero while either is missing. Drawing goes through one renderer a
 * page, made on demand and shared by image and PDF output, so changed document values show only
 * after the renderers are told to forget.
 */
#include "print/page/filledform.h"

#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/graph.h"
#include "platform/runtime/stringlist.h"
#include "print/page/pagerenderer.h"

#include <QFile>

namespace print {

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

} // namespace

TFilledForm::TFilledForm() : FSet(std::make_unique<model::TVKD2Formuls>())
{ }

TFilledForm::~TFilledForm() = default;

bool TFilledForm::Load(const QString& ADefinitionFile, const QString& ADocumentFile)
{
    FError.clear();
    // The renderers refer to pages of the set, so they go before the set is read into again.
    FRenderers.clear();
    // Definition first, then document, both into the same set; the first failure ends the load.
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
    // Page 1 is index 0 in the design; numbers below 1 stop here, before the subtraction.
    return data && data->FormulDesign() && ANumber >= 1 ? data->FormulDesign()->PageDefinition(ANumber - 1) : nullptr;
}

QSize TFilledForm::PageSize(int ANumber) const
{
    model::TVKD2PageDefinition* page = Page(ANumber);
    if (!page)
        return {};
    const render::TRect r = page->GetRect(nullptr, false);
    return {r.Right - r.Left, r.Bottom - r.Top};
}

TPageRenderer* TFilledForm::Renderer(int ANumber)
{
    model::TVKD2PageDefinition* page = Page(ANumber);
    if (!page)
        return nullptr;
    // Grows only as far as the page asked for: asking for page 3 first makes three slots, the
    // first two null.
    if (FRenderers.size() < size_t(ANumber))
        FRenderers.resize(size_t(ANumber));
    std::unique_ptr<TPageRenderer>& renderer = FRenderers[size_t(ANumber - 1)];
    // A renderer is kept only while its page is still the same object; otherwise a new one takes
    // the slot.
    if (!renderer || &renderer->Page() != page)
        renderer = std::make_unique<TPageRenderer>(*Document(), *page);
    return renderer.get();
}

void TFilledForm::DocumentChanged()
{
    // Slots of pages not yet asked for are null. The renderers themselves stay, so pointers to
    // them remain good.
    for (const auto& renderer : FRenderers)
        if (renderer)
            renderer->Forget();
}

QImage TFilledForm::RenderImage(int ANumber, int ADpi)
{
    TPageRenderer* renderer = Renderer(ANumber);
    return renderer ? RenderPageImage(*renderer, ADpi) : QImage();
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
    // Growing FRenderers moves the owning pointers, not the renderers, so the addresses gathered
    // here hold through the loop.
    std::vector<TPageRenderer*> pages;
    for (int number = AFirst; number <= ALast; ++number) {
        TPageRenderer* renderer = Renderer(number);
        if (!renderer || renderer->Size().isEmpty()) {
            FError = QStringLiteral("Nie ma strony %1").arg(number);
            return false;
        }
        pages.push_back(renderer);
    }
    // A form without pages gives the range 1 to 0: the loop never runs and the list is empty.
    if (pages.empty()) {
        FError = QStringLiteral("Formularz nie ma stron");
        return false;
    }
    // Reached only with a renderer in hand, so Document() is not null here.
    return WritePagesPdf(pages, AFileName, Document()->Title(), FError);
}

} // namespace print
