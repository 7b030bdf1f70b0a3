#pragma once

// The exchange text of copied documents: an INI text of document sections (a
// section name of comma items ID=, SYM=, SCAPT=/CAPT=, EXT=1 and the document's text
// form as its lines) and the data-link lists "SECTIONS_" + name, which the clipboard
// copy writes and the paste and the text-file imports read. The text comes from the
// clipboard or from files: everything here reads it as untrusted input.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace app {

// The memory INI the exchange text is written with and read by: sections in order of
// creation, names compared without regard to letter case, a written key replacing the
// first line of its name.
class TExchangeIni
{
public:
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default = {}) const;
    void EraseSection(const QString& Section);
    bool SectionExists(const QString& Section) const;
    // The section's lines ("name=value", or the line as read when it has no "=").
    QStringList ReadSectionValues(const QString& Section) const;
    QStringList Sections() const;
    // "[name]", the lines, an empty line; for every section in order. A line break
    // inside a name or a value is written as a blank, so every line reads back.
    QString Text() const;
    // Replaces the content by the sections of Text: lines trimmed (of the characters up
    // to the blank, never of other spaces such as U+00A0), empty ones and ";"
    // comments skipped, a line "[...]" opens a section (a second one of the same name
    // continues the first), name and value trimmed around the first "="; lines before
    // the first section are dropped.
    void SetText(QStringView Text);
    // The lines of Text as SetText would add them to the named section and the rest
    // (for merging another text line by line).
    void AddLine(const QString& Section, const QString& Line);

private:
    struct TLine
    {
        QString Name;
        QString Value;
        bool HasValue = true;
    };
    struct TSection
    {
        QString Name;
        std::vector<TLine> Lines;
        QHash<QString, int> Index; // lower-case name -> first line
    };
    TSection* Find(const QString& Section);
    const TSection* Find(const QString& Section) const;
    TSection& Add(const QString& Section);
    std::vector<TSection> FSections;
    QHash<QString, int> FIndex; // lower-case section name -> index
};

// The comma text of items: an item holding a blank, a comma, a double quote or a
// control character between double quotes (inner quotes doubled), joined by commas.
QString ExchangeCommaText(const QStringList& Items);
// The items of a comma text (quoted items unquoted; blanks outside quotes separate).
QStringList ExchangeSplitCommaText(QStringView Text);
// The value of the first item Name=... (any case); empty when none.
QString ExchangeItem(const QStringList& Items, QStringView Name);
bool ExchangeHasItem(const QStringList& Items, QStringView Name);

// The name of a document section. TabCaption is empty when no tab showed the document.
struct TExchangeSectionName
{
    QString ID;
    QString Symbol;
    bool TopLevel = true; // no parent document
    QString TabCaption;
    QString UserCaption;
    QString ShortCaption; // the definition's
    bool Ext = false;
};
QString MakeDocumentSectionName(const TExchangeSectionName& Name);
inline const QString kSectionsPrefix = QStringLiteral("SECTIONS_");
// A document section: its first item is ID (a data-link list's is SECTIONS_ID).
bool IsDocumentSectionName(const QString& Section);

// What the extended form writes of a field.
struct TExchangeField
{
    bool Visible = true;
    bool Editable = true;
    int ValueType = 0; // low 7 bits of the value type
    QString Caption;
    QString SectionID; // of the default data link
    QString SectionName;
    QStringList LinkSymbols;
    QString UserSymbol;
};
using TExchangeFieldLookup = std::function<std::optional<TExchangeField>(const QString& Symbol)>;

// Writes one document: in the extended form the lines of visible fields get the
// items VT, CPT, SID, LS, US and the data-link list "SECTIONS_" + SectionName is filled
// first; then the section SectionName is erased and every line written as a key.
void WriteDocumentSections(TExchangeIni& Ini, const QString& SectionName, const QStringList& TextLines, bool Ext,
                           const TExchangeFieldLookup& Lookup);

// The value text of an extended line split into its items (the engine's own V=, I=,
// O=, OT=... and the extension's).
struct TExchangeLine
{
    QString Name;
    QStringList Items;
    QString SID() const { return ExchangeItem(Items, u"SID"); }
    QStringList LS() const;
};
TExchangeLine ParseExchangeLine(const QString& Line);

// The pair U+02D9 U+0163 (the line-break mark of stored phrases) as CR LF.
QString ExchangeLineBreaks(const QString& Value);

// How the chosen source lines are mapped onto the target's fields.
struct TPasteMapOptions
{
    bool DaneStale = false; // through the fields' data links
    bool IgnorujNumery = false; // by position from the start field
    QStringList ItemsOut; // target symbols from the start field on
    bool Zastepuj = true; // replace non-empty target fields
};

// Maps source lines (name=value, header lines included, the section header already
// dropped) onto the target. SourceSections / TargetSections are the lines of the two
// data-link lists (ID=section name); TargetLines the target's own extended field lines.
// Data links: three passes (same section name; the same after trimming and removing a
// leading numbering; any section), a line mapped to the first unused target field that
// shares a link symbol, unmapped lines and header lines dropped. Indexed by link
// symbol, so the work grows with the lines, not with their product.
QStringList MapPasteLines(const QStringList& SourceLines, const QStringList& SourceSections,
                          const QStringList& TargetLines, const QStringList& TargetSections,
                          const TPasteMapOptions& Options);

// A data-link section name compared: blanks removed; Loose also trims and drops a
// leading numbering (while a "." is the first or second character, up to it).
QString PasteSectionKey(const QString& Name, bool Loose);

// Converts a simple data text (lines "p" + field symbol = value, optional "Symbol" /
// "#Symbol" naming the form) into an exchange text of one section captioned Caption;
// a text that already has a "#DataVersion" line is an exchange text and stays as it
// is. A line break in Caption becomes a blank in the section's name. False, with
// ErrorText, when no line names a field. NewID makes the section's document
// identifier.
bool ConvertSimpleTextToExchange(const QString& Text, const QString& Caption, QString& ConvertedText,
                                 QString& ErrorText, const std::function<QString()>& NewID);
// A new document identifier for a converted text.
QString NewExchangeDocumentID();

// The text of an imported file: by its byte-order mark, else UTF-8 when the bytes are
// valid UTF-8, else Windows-1250.
QString DecodeImportFile(const QByteArray& Bytes);

} // namespace app
