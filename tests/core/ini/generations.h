#pragma once

// Files of "generations" for the crash-safety tests of the INI stores: every save
// writes the same sections, each carrying the generation number (and a filler whose
// length follows it, so that files of neighbouring generations differ in size), and a
// file read back after a crash must be exactly one generation's text.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <string>

namespace testsupport {

struct TIniGenerations
{
    int sections = 200;

    static QByteArray SectionName(int s) { return "S" + QByteArray::number(s).rightJustified(3, '0'); }
    static QByteArray Filler(int generation) { return QByteArray((generation % 13) * 17, 'x'); }

    // Stores generation through put(section, key, value).
    void Put(int generation, const std::function<void(const QString&, const QString&, const QString&)>& put) const
    {
        for (int s = 0; s < sections; ++s) {
            const QString name = QString::fromLatin1(SectionName(s));
            put(name, QStringLiteral("g"), QString::number(generation));
            put(name, QStringLiteral("pad"), QString::fromLatin1(Filler(generation)));
        }
    }

    // What the engine writes for generation (UTF-8 with a byte-order mark).
    QByteArray Text(int generation) const
    {
        QByteArray text("\xEF\xBB\xBF");
        for (int s = 0; s < sections; ++s)
            text += "[" + SectionName(s) + "]\r\ng=" + QByteArray::number(generation) + "\r\npad=" + Filler(generation)
                + "\r\n\r\n";
        return text;
    }

    // Empty when the file holds exactly one whole generation, else what is wrong.
    std::string Check(const QString& fileName) const
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return "the file cannot be read";
        const QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf("\r\ng=");
        if (at < 0)
            return "no generation in " + std::to_string(bytes.size()) + " bytes";
        const qsizetype end = bytes.indexOf('\r', at + 4);
        bool ok = false;
        const int generation = bytes.mid(at + 4, end - at - 4).toInt(&ok);
        if (!ok)
            return "an unreadable generation";
        const QByteArray expected = Text(generation);
        if (bytes == expected)
            return std::string();
        qsizetype differ = 0;
        while (differ < bytes.size() && differ < expected.size() && bytes[differ] == expected[differ])
            ++differ;
        return "not one whole generation " + std::to_string(generation) + ": " + std::to_string(bytes.size())
            + " bytes for " + std::to_string(expected.size()) + ", the first difference at " + std::to_string(differ);
    }

    // The temporary files of interrupted replacements beside fileName ("<name>.XXXXXX";
    // the lock file "<name>.lock" is not one).
    static int Temporaries(const QString& fileName)
    {
        const QFileInfo info(fileName);
        const QStringList names =
            QDir(info.absolutePath())
                .entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
        return int(names.size());
    }

    // What is wrong after the kills-th kill: the file is not one whole generation, or
    // more temporaries lie beside it than the killed saves can have left.
    std::string CheckAfterKill(const QString& fileName, int kills) const
    {
        std::string problem = Check(fileName);
        const int temporaries = Temporaries(fileName);
        if (problem.empty() && temporaries > kills)
            problem = std::to_string(temporaries) + " temporary files after " + std::to_string(kills) + " kills";
        return problem;
    }
};

} // namespace testsupport
