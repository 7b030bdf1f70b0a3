// Stores read as one: reading every key of one document from a read-only set of 200
// one-file stores against a set of 20, per key ("SCALING onefile": 1.0 means a key
// costs the same whatever the number of files; a walk over the files would give 10).

#include "bench/support.h"
#include "core/base/interfacedobject.h"
#include "platform/runtime/stringlist.h"
#include "store/onefile/readonlydb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir& Dir()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

// A store holding one document of its own, with the keys a saved record has.
QString WriteStore(int Index)
{
    const QString path = Dir().filePath(QStringLiteral("s%1.FENDZUV").arg(Index));
    const QByteArray id = "DOC" + QByteArray::number(Index);
    QByteArray text = "\xEF\xBB\xBF[DocList]\r\n" + id + "=PIT11\r\n\r\n[Doc_" + id + "]\r\nSymbol=PIT11\r\nID=" + id
        + "\r\nDataArea=\r\nName=Zeznanie " + id
        + "\r\nDateSep=-\r\nDateFormat=dd-MM-yyyy\r\nDecSep=,\r\nThSep= \r\nFontName=Arial\r\nFontStyles=00\r\n"
          "FontColor=FF000080\r\nDateCreate=01-02-2025 10:20:30\r\nDateModify=03-04-2025 11:22:33\r\nSK=1234ABCD\r\n"
          "Data=eJzLSM3JyVcozy/KSQEAGgQEXQ==\r\n\r\n[HiddenInfo_"
        + id + "]\r\n\r\n[Params]\r\nID=" + id + "\r\nTitle=One file\r\n\r\n[Symbols]\r\n" + id
        + "=PIT11\r\n\r\n[Names]\r\n" + id + "=Zeznanie\r\n\r\n[ShortNames]\r\nPIT11=One file\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        std::abort();
    return path;
}

double SecondsPerKey(int Files)
{
    QStringList names;
    for (int i = 0; i < Files; ++i)
        names.append(WriteStore(i));
    const QString set = names.join(u'\n');
    platform::IntfPtr<store::TIniDataBaseForReadOnly> db(core::New<store::TIniDataBaseForReadOnly>());
    // The document of the last file: a walk over the files would pass them all.
    const QString section = QStringLiteral("Doc_DOC%1").arg(Files - 1);
    platform::TStringList keys;
    db->ReadSection(set, section, keys);
    if (keys.Count() < 10)
        std::abort();
    const int rounds = 200;
    const double seconds = bench::MedianSeconds(
        [&] {
            for (int r = 0; r < rounds; ++r)
                for (int k = 0; k < keys.Count(); ++k)
                    if (db->ReadString(set, section, keys.Strings(k), QString()).isNull())
                        std::abort();
        },
        7);
    return seconds / (rounds * keys.Count());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double small = SecondsPerKey(20);
    const double large = SecondsPerKey(200);
    std::printf("SCALING onefile %.3f\n", large / small);
    std::printf("(%.3f us per key over 20 stores, %.3f us over 200)\n", small * 1e6, large * 1e6);
    return 0;
}
