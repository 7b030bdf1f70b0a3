#pragma once

#include "core/base/interfacedobject.h"
#include "core/text/packedstring.h"
#include "interfaces/documentstore.h"
#include "interfaces/inidatabase.h"
#include "store/db/livelists.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace store {

using interfaces::IFormularzeZUV_DataStreamFile;
using interfaces::IFormularzeZUV_DictionaryFile;
using interfaces::IIniDataBase;

// The phrases users typed into text fields, one section of "Slownik.dta" per
// dictionary (keys are the hexadecimal packed phrases, plain keys read as they
// stand), and the user's choices in "~UserDict". Captions and aliases come from the
// streams DictCaptions and DictAliases of the default and the data area's stream
// tables (a line ending in ";1" sets its WordsSeparate flag).
//
// The phrases a dictionary object unpacks share one budget (StoreLimits): beyond it the
// table is refused, and this object raises platform::Exception naming the file on
// every listing and change from then on, before it writes anything.
//
// Owners call flush() before releasing the last reference; the destruction writes
// what is left too, but only logs a failure.
class TFormularzeZUV_DictionaryFile
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DictionaryFile>
{
public:
    // Without stream tables (no owning manager) the lists stay empty.
    TFormularzeZUV_DictionaryFile(IFormularzeZUV_DataStreamFile* ADefaultStreams,
                                  IFormularzeZUV_DataStreamFile* AStreams, const QString& AUserID,
                                  const QString& ADataAreaID, IIniDataBase* AIniDB);
    ~TFormularzeZUV_DictionaryFile() override;

    // Writes the changed tables of the database; false when that failed. The changes
    // of a failed save stay this object's: every later save (flush, an automatic one)
    // writes them again until one succeeds.
    bool flush();
    // The manager that made the table (not held), so that two managers in one
    // process (a database copy) never share a dictionary.
    const void* Owner() const { return FOwner; }
    void SetOwner(const void* Value) { FOwner = Value; }

    void AddStrings(const QString& AAlias, const QString& Strings) override;
    void DeleteStrings(const QString& AAlias, const QString& Strings) override;
    bool GetAutoSave() override { return FAutoSave; }
    QString GetDataAreaID() override { return FDataAreaID; }
    // AAlias names a dictionary here; WordsSeparate is left as it is.
    QString GetStrings(const QString& AAlias, bool& WordsSeparate) override;
    bool Exists(const QString& AAlias) override;
    QString GetUserID() override { return FUserID; }
    void SetAutoSave(bool Value) override { FAutoSave = Value; }
    QString DictionaryCaptionBySymbol(const QString& ASymbol) override;
    QString DictionarySymbolsByAlias(const QString& AAlias, bool& WordsSeparate) override;
    QString GetDictionarySymbol(int32_t Index) override;
    int32_t DictionaryCount() override { return int32_t(FDictionaryList.size()); }
    bool DeleteDict(const QString& AAlias) override;
    void AddUserDictKey(const QString& FormSymbol, const QString& FieldSymbol, const QString& DictSymbol,
                        bool Active) override;
    QString GetUserDictKeys(const QString& FormSymbol, const QString& FieldSymbol) override;

    // One line of the lists: "NAME=value" and its WordsSeparate flag.
    struct TLine
    {
        QString Text;
        bool Flag = false;
        QString Name() const;
        QString Value() const;
    };
    using TLines = QList<TLine>;

private:
    bool Save();
    void LoadDictionaryList(IFormularzeZUV_DataStreamFile* ADefaultStreams, IFormularzeZUV_DataStreamFile* AStreams);
    // A stored phrase key: its phrase (unpacked when it is packed) and that phrase's
    // cleaned form, case-folded.
    struct TKey
    {
        QString Phrase;
        QString Cleaned;
    };
    const TKey& KeyOf(const QString& Key);
    // Raises the refusal once the table was refused.
    void CheckNotRefused() const;
    // The database's number for the lines of a section of the table; 0 when it keeps
    // none (the lines are then compared).
    uint64_t Generation(const QString& Section);
    // Moves the line named Name from one list to the other; false when it is not there.
    static bool MoveLine(TLines& From, TLines& To, const QString& Name);

    QString DictFileName;
    bool FAutoSave = false;
    QString FDataAreaID;
    core::TUnpackBudget FUnpackBudget; // what the cached phrases took of the table's budget
    QString FRefusal; // why the table was refused; empty while it is not
    TLines FDictionaryList;
    TLines FDictionaryAliases;
    TLines FDictionaryListDeleted;
    platform::IntfPtr<IIniDataBase> FIniDB;
    interfaces::IIniSectionGenerations* FGenerations = nullptr; // FIniDB's, when it keeps them
    QString FUserID;
    // Unpacking is the costly step of every listing: keys are read once.
    QHash<QString, TKey> FKeyCache;
    // What a section held when it was last listed or added to, with what was worked
    // out of it. Used only while the section still holds exactly those keys (lines):
    // while the database's number for the section is the one they were taken at, or
    // (when it has none or it changed) while the keys read compare equal. So a change
    // made anywhere else (another object, another process) is seen.
    struct TSectionView
    {
        QStringList Keys; // the key names, for GetStrings
        QSet<QString> Cleaned; // their cleaned forms
        QString Strings; // GetStrings' answer for them
        bool KeysValid = false;
        uint64_t KeysGeneration = 0; // the section's number they hold; 0: compare them
        QStringList Lines; // the lines, for AddStrings
        QHash<QString, QList<int>> Index; // cleaned form -> line positions
        bool LinesValid = false;
        uint64_t LinesGeneration = 0;
    };
    QHash<QString, TSectionView> FViews;
    // The sections changed since the last save that reached the file, and whether the
    // last save failed.
    QSet<QString> FUnsaved;
    bool FSaveFailed = false;
    const void* FOwner = nullptr;
    TLiveListEntry<TFormularzeZUV_DictionaryFile> FLiveEntry{this};
};

} // namespace store
