#pragma once
// A filled form read from files: a form definition and a document are read into a form
// set of the older model; its pages are drawn by the page renderer, each recorded once
// and replayed into images and PDF files.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace model {
class TVKD2Formuls;
class TVKD2FormulData;
class TVKD2PageDefinition;
} // namespace model

namespace print {

class TPageRenderer;

class TFilledForm
{
public:
    TFilledForm();
    ~TFilledForm();
    TFilledForm(const TFilledForm&) = delete;
    TFilledForm& operator=(const TFilledForm&) = delete;

    // Reads both files; false with the reasons in Error() when either cannot be read,
    // has no document, or the document's form definition is missing.
    bool Load(const QString& ADefinitionFile, const QString& ADocumentFile);
    QString Error() const { return FError; }
    // Reading messages that did not stop the load.
    QStringList Warnings() const;

    model::TVKD2FormulData* Document() const;
    int PageCount() const;
    // Page 1, 2, ... of the definition; nil outside.
    model::TVKD2PageDefinition* Page(int ANumber) const;
    // The page's size in hundredths of a millimetre.
    QSize PageSize(int ANumber) const;
    // The page's renderer, made at the first call and kept with its recording; nil
    // outside.
    TPageRenderer* Renderer(int ANumber);
    // Drops the pages' recordings after the document's values changed.
    void DocumentChanged();

    // The page replayed into a white image of its size at the resolution; a null image
    // for a page that does not exist.
    QImage RenderImage(int ANumber, int ADpi);
    // Writes the page as a one-page PDF (written whole); false with Error() set on
    // failure.
    bool WritePdf(int ANumber, const QString& AFileName);
    // Writes every page, in order, into one PDF; false with Error() set on failure.
    bool WritePdf(const QString& AFileName);

private:
    bool WritePages(int AFirst, int ALast, const QString& AFileName);

    std::unique_ptr<model::TVKD2Formuls> FSet;
    // After the set: the renderers hold its pages and go first.
    std::vector<std::unique_ptr<TPageRenderer>> FRenderers;
    QString FError;
};

} // namespace print
