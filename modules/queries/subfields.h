#pragma once

// The sub-field table of a module (code 81) and the field texts collected from its
// pages, as the calculation engine reads them.

#include "interfaces/formmoduleadapter.h"
#include "platform/runtime/stringlist.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <cstdint>
#include <map>
#include <vector>

namespace modules {

// One sub-field of a field (the record the engine reads).
using TTecla3SubFieldsRecord = interfaces::TTecla3SubFieldsRecord;
using TTecla3SubFieldsArray = interfaces::TTecla3SubFieldsArray;

// The table's lines "N=v" (a sub-field v of field N) followed by "o"/"p"/"t"/"f"/"d"/"b"
// + v lines, with the first line of each field found through an index, so a look-up
// costs the field's own lines whatever the table's size. The lines are kept as places
// in the text the module gave.
class TSubfieldTable
{
public:
    explicit TSubfieldTable(const QString& text);

    // The table's lines joined with CR LF, and the text as the module gave it.
    QString Text() const;
    const QString& RawText() const { return raw_; }
    // True when Answer is exactly the text the table was read from.
    bool SameText(QStringView Answer) const;
    // The sub-fields of the field; empty when the table names none. A "p", "f" or "d"
    // value that is no number raises EConvertError.
    TTecla3SubFieldsArray Subfields(uint16_t FieldNum) const;

private:
    struct TLine
    {
        qsizetype at = 0; // where the line starts in raw_
        qsizetype length = 0; // without its line break
        qsizetype eq = -1; // the first "=" from the start of the line; -1: none
    };
    // The name before the first "=" and the value after it; both empty without one.
    QStringView Name(const TLine& line) const;
    QStringView Value(const TLine& line) const;

    QString raw_;
    std::vector<TLine> lines_;
    QHash<uint16_t, int> first_; // field number → the first line named by it in decimal
};

// A sub-field caption over 23 characters without the instruction "wybierz właściwe
// podpole" (letter case ignored), "()" and "(!)", and without a final CR LF; empty when
// nothing else is left.
QString TidySubfieldCaption(const QString& Caption);

// The description lines of a field joined with CR LF: a line that is the field's
// number with a full stop moves to the front of the first line, and repeated lines
// keep only their last occurrence (letter case ignored).
QString TidyDescription(const QString& Text, uint16_t nrPola);

// The field texts that the pages report, by key "N" or "N_M": all values of a key in
// page order, found through an index. Each page's lines replace those it reported
// before, so converting pages again does not make the lists grow; each page keeps an
// index of its own, so that recording one page costs its own lines only.
class TFieldTexts
{
public:
    // Replaces the lines of the page by these ("key=value").
    void SetPage(int32_t PageNum, const platform::TStringList& Lines);
    void Clear();
    QStringList Values(const QString& Key) const;
    // The lines of every page in page order, as one list (made when asked).
    const platform::TStringList& Lines() const;

private:
    struct TPage
    {
        QStringList lines;
        QHash<QString, QStringList> values; // key → its values on this page, in order
    };

    std::map<int32_t, TPage> pages_;
    // Key → the pages naming it, ascending; most keys are on one page, kept in place
    // without an allocation of its own.
    using TKeyPages = QVarLengthArray<int32_t, 1>;
    QHash<QString, TKeyPages> keyPages_;
    mutable platform::TStringList lines_;
    mutable bool linesStale_ = false;
};

} // namespace modules
