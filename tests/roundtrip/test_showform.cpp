// The form-showing tool on a full disk and with a module it cannot load: a clear
// message, a failing exit, no partial file and no empty folder of its own left behind.
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef FZ_SHOWFORM

namespace {

struct Outcome
{
    int code = -1;
    QString err;
};

Outcome ShowForm(const QString& module, const QString& out, int64_t fileSizeLimit = 0)
{
    QProcess process;
    if (fileSizeLimit > 0)
        testsupport::LimitFileSize(process, fileSizeLimit);
    process.start(QStringLiteral(FZ_SHOWFORM),
                  {QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), out, module});
    Outcome run;
    if (!process.waitForFinished(120000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString SampleForm()
{
    return QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M");
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The definition takes some 80 KB, the document a few KB, each page at 200 dpi some
// 300 KB: the limit decides which file the disk runs out on.
TEST(ShowForm, AFullDiskFailsOnTheFileItCannotWriteAndLeavesNoPartialFile)
{
    const struct
    {
        int64_t limit;
        const char* failing;
        QStringList left; // what stays in the output folder
    } cases[] = {
        {40960, "PDR-1.xml", {}},
        // The return saved into the stores (zapisane/) comes before the pages.
        {131072,
         "strona-1.png",
         {QStringLiteral("PDR-1-dokument.xml"), QStringLiteral("PDR-1.xml"), QStringLiteral("zapisane")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("strony"));
        const Outcome run = ShowForm(SampleForm(), out, c.limit);
        EXPECT_EQ(run.code, 1);
        const QString file = QDir(out).filePath(QString::fromLatin1(c.failing));
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("Nie można zapisać pliku ") + file + QStringLiteral(": File too large")))
            << run.err.toStdString();
        if (c.left.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(out)) << "the empty folder the tool made is taken away";
        else
            EXPECT_EQ(Entries(out), c.left);
    }
}

TEST(ShowForm, AModuleThatDoesNotLoadLeavesNoOutputFolder)
{
    QTemporaryDir dir;
    const QString module = dir.filePath(QStringLiteral("ZLY.Q3M"));
    {
        QFile bad(module);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("to nie jest moduł");
    }
    const QString out = dir.filePath(QStringLiteral("strony"));
    Outcome run = ShowForm(module, out);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nie można wczytać modułu"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // A folder that was there before stays.
    ASSERT_TRUE(QDir().mkpath(out));
    run = ShowForm(module, out);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(QFileInfo(out).isDir());
}

} // namespace

#endif
