#pragma once
// Draws one page of a filled form: a form definition and a document are read into a
// form set, the page is recorded for the document and replayed into an image at a
// given resolution or into a one-page PDF file.
#include <QImage>
#include <QString>
#include <memory>

namespace model {
class TVKD2Formuls;
class TVKD2FormulData;
class TVKD2PageDefinition;
} // namespace model

namespace pagerender {

// Writes the bytes as the whole file: a temporary file beside it, written in full,
// flushed and renamed over the name, so that a failure (a full disk) never leaves a
// partial file under the name. False with the reason in AError.
bool SaveWholeFile(const QString& AFileName, const QByteArray& ABytes, QString& AError);
// The image as a PNG file, written the same way.
bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError);
// The image as the bytes of a PNG file: 8 bits a channel, RGB (RGBA for an image with
// an alpha channel, grey for an opaque image whose every pixel is grey), its
// resolution kept. Made for speed rather than size: each row
// is filtered against the one above and compressed at zlib's fastest level, which
// suits pages that are mostly paper. Empty for a null image.
QByteArray EncodePng(const QImage& AImage);

// A form set read from a definition file and a document file.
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

    // The page recorded for the document and replayed into a white image of the
    // page's size at the resolution; a null image for a page that does not exist.
    QImage RenderImage(int ANumber, int ADpi) const;
    // Writes the page as a one-page PDF (through SaveWholeFile); false with Error() set
    // on failure.
    bool WritePdf(int ANumber, const QString& AFileName);
    // Writes every page, in order, into one PDF; false with Error() set on failure.
    bool WritePdf(const QString& AFileName);

private:
    bool WritePages(int AFirst, int ALast, const QString& AFileName);

    std::unique_ptr<model::TVKD2Formuls> FSet;
    QString FError;
};

} // namespace pagerender
