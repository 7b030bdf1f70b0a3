// The dictionary table (Slownik.dta): any table text is read as the dictionaries of a
// user; what is listed reads back the same after the table is written, and phrases
// added to and deleted from a dictionary named by the input (its first line) raise
// nothing, whatever the name holds.
#include "fuzz_support.h"

#include "core/ini/fastinifile.h"
#include "core/ini/inidatabase.h"
#include "core/ini/ininames.h"
#include "store/data/dictionaryfile.h"
#include "store/data/streamtables.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct FuzzDictionary
{
    platform::IntfPtr<core::TINIDataBase> db;
    platform::IntfPtr<store::TFormularzeZUV_DataStreamDefaultFile> defaults;
    platform::IntfPtr<store::TFormularzeZUV_DataStreamFile> streams;
    platform::IntfPtr<store::TFormularzeZUV_DictionaryFile> dict;

    explicit FuzzDictionary(const QString& Root)
        : db(core::New<core::TINIDataBase>()),
          defaults(core::New<store::TFormularzeZUV_DataStreamDefaultFile>(Db(db, Root), QStringLiteral("A"))),
          streams(core::New<store::TFormularzeZUV_DataStreamFile>(db.Get(), QStringLiteral("A")))
    {
        dict = core::New<store::TFormularzeZUV_DictionaryFile>(defaults.Get(), streams.Get(), QStringLiteral("u"),
                                                               QStringLiteral("A"), db.Get());
    }

    static core::TINIDataBase* Db(const platform::IntfPtr<core::TINIDataBase>& Db, const QString& Root)
    {
        Db->SetDir(Root + QStringLiteral("/dane/"));
        Db->SetDirTemp(Root + QStringLiteral("/tmp/"));
        return Db.Get();
    }

    // Every dictionary listed and its phrases.
    QMap<QString, QString> Listing()
    {
        QMap<QString, QString> all;
        for (int i = 0; i < dict->DictionaryCount(); ++i) {
            const QString symbol = dict->GetDictionarySymbol(i);
            bool ws = false;
            all.insert(symbol, dict->GetStrings(symbol, ws));
        }
        return all;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    core::ResetDefaultIniFormatSettings();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lf = bytes.indexOf('\n');
    const QString alias = lf < 0 ? QString() : platform::Utf8ToText(bytes.left(lf));
    QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    FUZZ_CHECK(QDir().mkpath(root.path() + QStringLiteral("/dane")));
    {
        QFile table(root.path() + QStringLiteral("/dane/Slownik.dta"));
        FUZZ_CHECK(table.open(QIODevice::WriteOnly));
        table.write(lf < 0 ? bytes : bytes.mid(lf + 1));
    }

    // A phrase added to every dictionary listed under a plain name (one the alias
    // lists cannot split) reads back from it after the table is written.
    const QString phrase = QStringLiteral("Zzfuzzowe słowo");
    QStringList plain;
    {
        FuzzDictionary d(root.path());
        const QMap<QString, QString> listed = d.Listing();
        for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
            const QString& symbol = it.key();
            // Names the store refuses as a section (a control character such as DEL)
            // are left out: refusing them is the store's answer, checked elsewhere.
            if (symbol.isEmpty() || !core::IniSectionFault(symbol).isEmpty()
                || std::any_of(symbol.begin(), symbol.end(),
                               [](QChar c) { return c.unicode() <= 0x20 || c == u',' || c == u'"' || c == u'='; }))
                continue;
            d.dict->AddStrings(symbol, phrase);
            plain.append(symbol);
        }
        FUZZ_CHECK(d.dict->flush());
        d.dict.Reset();
        d.db->Flush();
    }
    {
        FuzzDictionary d(root.path());
        for (const QString& symbol : plain) {
            bool ws = false;
            FUZZ_CHECK(d.dict->GetStrings(symbol, ws).contains(phrase));
        }
        if (!alias.isEmpty()) {
            d.dict->AddStrings(alias, QStringLiteral("Fuzzowe słowo\r\nDrugie"));
            d.dict->DeleteStrings(alias, QStringLiteral("Drugie"));
            bool ws = false;
            (void)d.dict->GetStrings(alias, ws);
            d.dict->AddUserDictKey(alias, alias, alias, true);
            (void)d.dict->GetUserDictKeys(alias, alias);
            (void)d.dict->DeleteDict(alias);
        }
        (void)d.dict->flush();
        d.dict.Reset();
        d.db->Flush();
    }
    return 0;
}
