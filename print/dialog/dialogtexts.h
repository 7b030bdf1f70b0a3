#pragma once
// The stored texts of the print dialog, read and written without the dialog: the
// profile data text (settings lines in hexadecimal UTF-8, "," and the printer's own
// settings text), the profile list text and the stored setup of one form. All of them
// come back from the client's store, so every reader takes any bytes: hexadecimal by
// the core's rule, bad numbers read as the defaults, unknown keys ignored.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace print {

// The settings part of a profile data text, with the defaults of an empty text.
struct TProfileSettings
{
    bool DualPageMode = false; // DM
    bool OddFirstPrint = false; // OF
    bool FormulsSeparate = true; // FS
    bool StopAllPages = false; // SP
    bool EvenInReverseOrderPrint = false; // RO
    int CopiesNum = 1; // CN
    bool CopiesCollate = false; // CC
    bool PDFAutoLaunch = false; // PDFAL
    bool PDFOpenFolder = true; // PDFOF
    // LS: the layers as (symbol, printed) in the preview's order; nullopt when absent.
    std::optional<std::vector<std::pair<QString, bool>>> Layers;
    // The printer check runs only when the settings had at least one line.
    bool HasLines = false;
    QString PID;
    QString PDID;
    QString DPID; // read only: the printer named in the missing-printer warning
};

struct TProfileData
{
    TProfileSettings Settings;
    // Everything after the first ","; nullopt when the text has no ",".
    std::optional<QByteArray> PrinterPart;
};

// Reads a profile data text (an empty text gives the defaults). A settings part that
// decodes to one line is read again as comma text.
TProfileData ReadProfileData(const QByteArray& Data);
// The settings lines in the stored order (PID, PDID, DM, OF, FS, SP, RO, CN, CC,
// PDFAL, PDFOF and LS when there are layers), hexadecimal, "," and the printer's text.
QByteArray WriteProfileData(const TProfileSettings& Settings, const QByteArray& PrinterData);
// The printed layers of an LS value: the symbols whose value is "1", as comma text.
QString PrintedLayersOf(const std::vector<std::pair<QString, bool>>& Layers);

// One line of the profile list text.
struct TProfileListLine
{
    QString ID;
    bool Hide = false;
    bool Simple = true; // a basic profile writes no NAME, CN and PID
    QString Name; // NAME
    QString ClassName; // CN
    QString PrinterID; // PID
};

struct TProfileListText
{
    std::vector<TProfileListLine> Lines; // in stored order, the "SelectID" line apart
    QString SelectID;
};

// Reads the stored list: a line's items that are absent read as empty (Simple is false
// when the line has a NAME, CN or PID item).
TProfileListText ReadProfileListText(const QByteArray& Data);
// One line per profile (a repeated ID is written once), then "SelectID=".
QByteArray WriteProfileListText(const TProfileListText& List);

// The page-setup text of a page that carries nothing of its own: the stored setup of
// a form takes the page before it instead.
inline constexpr char16_t DefaultPageSetupText[] = u"PA=0,SM=0,SCX=0,SCY=0,FCID=,SPC=0";

// What a stored form setup gives a form.
struct TFormSetupRead
{
    // The page-setup texts of pages 1..PageCount after the fall-back of default lines
    // to the page before.
    QStringList PageTexts;
    // PTP; nullopt when absent (the form's pages text is then cleared).
    std::optional<QString> PagesText;
};

// Reads a stored form setup for a form of PageCount pages (values looked up by key,
// the first line of a key counting).
TFormSetupRead ReadFormSetup(const QByteArray& Data, int PageCount);
// FS, FV, the page lines "n=" and PTP as the fourth line when there is a pages text.
QByteArray WriteFormSetup(const QString& Symbol, const QString& Version, const QStringList& PageTexts,
                          const std::optional<QString>& PagesText);

} // namespace print
