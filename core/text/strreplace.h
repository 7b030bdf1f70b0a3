#pragma once

#include <QString>
#include <QStringList>

namespace core {

// Flags of StrReplaceMulti and StrReplace.
enum TStrReplaceFlag : int {
    srfReplaceAll = 1, // every occurrence, not only the first
    srfIgnoreCase = 2, // compare upper-cased; the output keeps the text's own characters
    srfLongest = 4, // among matches at one position the longest wins (else the shortest)
};

// Replaces several patterns in one pass over S. NewPatterns holds one text used for
// every pattern, or one text per pattern.
QString StrReplaceMulti(const QString& S, const QStringList& OldPatterns, const QStringList& NewPatterns, int Flags);

// One pattern; S unchanged when Old is empty.
QString StrReplace(const QString& S, const QString& Old, const QString& New, int Flags);
// The design's further entry points: the fifth argument is ignored.
QString StrReplace(const QString& S, const QString& Old, const QString& New, int Flags, int Ignored);
QString StrReplace(const QString& S, const QString& Old, const QString& New, int Flags, bool Ignored);

} // namespace core
