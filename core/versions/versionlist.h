#pragma once

#include "platform/runtime/object.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// One entry of the program's version history.
struct TRecordVersion
{
    QString wersja; // version text
    QString url; // where the version can be fetched
    QString opis; // description
    QString data; // release date "yyyy-mm-dd"
    QString AppName; // application the entry belongs to
};

// The limits of TListVersions::Filtruj; an empty limit is no limit. Versions keep
// entries above FromVersion up to and including ToVersion; dates keep entries
// strictly between FromDate and ToDate ("yyyy-mm-dd", compared as text).
class TFiltr : public platform::TObject
{
public:
    QString FromVersion;
    QString ToVersion;
    QString FromDate;
    QString ToDate;

    void Clear();
};

enum TSortType { stVersion, stDate };

// The version history fetched from the maker's server: comma lines
// "version,url,description,DOS date,application", sorted newest first and filtered.
// The sort type is one value shared by every list; creating a list resets it.
class TListVersions : public platform::TObject
{
public:
    TListVersions();
    ~TListVersions() override;

    QString AsString() const { return FMainText; }
    // Stores the history text; it is read by the next Filtruj.
    void SetAsString(const QString& text) { FMainText = text; }

    TSortType GetSortType() const;
    void SetSortType(TSortType value);

    TFiltr& Filtr() { return FFiltr; }
    // The number of entries after the last Filtruj.
    int Count() const { return int(FVerList.size()); }
    // A copy of an entry; EListError outside 0..Count-1.
    TRecordVersion GetItems(int index) const;

    // Reads the stored text into entries, sorts them newest first and drops those
    // outside the filter. Does nothing while the text is empty. A line whose date
    // cannot be read is left out, noted in Errors and logged (core::lcCore).
    void Filtruj();

    // The notes on lines the last Filtruj left out.
    const QStringList& Errors() const { return FErrors; }

private:
    QString FMainText;
    std::vector<TRecordVersion> FVerList;
    TFiltr FFiltr;
    QStringList FErrors;
};

// The program's version-history list, created on first use.
TListVersions& GetListVersions();
// Frees the shared list (shutdown and tests).
void FreeListVersions();

} // namespace core
