/*
 * Requests fonts from a module's folder through DodajCzcionkeModulu and checks which ones reach
 * the process. A temporary folder holds empty files with font names, and a recording service takes
 * the font loader's place, so no real font is needed. The tests follow a request from the folder
 * rules, which may refuse it with an error text, to the shared record of the file and the
 * recorder's lists. Dropping the last reference to a record removes its font, and with the last
 * record the list goes too.
 */
#include "calc/fonts/dodanaczcionka.h"

#include "interfaces/privatefonts.h"
#include "platform/runtime/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using calc::DodajCzcionkeModulu;
using calc::TRDodanaCzcionka;
using platform::IntfPtr;

// Records what the engine asks of the process's fonts; files named "bad*" fail to load.
class TRecordingFonts : public interfaces::IPrivateFonts
{
public:
    QStringList added, removed;
    bool AddFontFile(const QString& FileName) override
    {
        // Returns before the name is recorded, so `added` lists successful loads alone. The prefix
        // is compared with its case: bad.ttf fails, while Bad.ttf would load.
        if (QFileInfo(FileName).fileName().startsWith(QStringLiteral("bad")))
            return false;
        added << FileName;
        return true;
    }
    void RemoveFontFile(const QString& FileName) override { removed << FileName; }
};

class AddedFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Czcionki")));
        for (const char* name : {"Czcionki/Kod.TTF", "bad.ttf", "plain.ttf"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile outside(outsideFolder.filePath(QStringLiteral("obca.ttf")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    }
    // Resolves links, as the temporary folder may itself be reached through one. A file that does
    // not exist gives an empty string, so ask for files that SetUp made.
    QString Canonical(const QString& relative) { return QFileInfo(folder.filePath(relative)).canonicalFilePath(); }

    TRecordingFonts fonts;
    // Declared after `fonts`, so it is destroyed first, while the recorder it points to still
    // exists.
    platform::ScopedService<interfaces::IPrivateFonts> installed{&fonts};
    QTemporaryDir folder;
    QTemporaryDir outsideFolder;
    QStringList errors;
};

TEST_F(AddedFonts, OneRecordAndOneAdditionPerFile)
{
    IntfPtr<TRDodanaCzcionka> first = DodajCzcionkeModulu(folder.path(), QStringLiteral("plain.ttf"), errors);
    // Another spelling of the same file: case is ignored, so this request ends at the first record
    // and the recorder sees one addition.
    IntfPtr<TRDodanaCzcionka> second = DodajCzcionkeModulu(folder.path(), QStringLiteral("PLAIN.TTF"), errors);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fonts.added, QStringList{Canonical(QStringLiteral("plain.ttf"))});
    EXPECT_EQ(calc::DodaneCzcionkiCount(), 1);
    EXPECT_TRUE(errors.isEmpty());

    // `second` still holds the record here, so nothing is removed yet.
    first = nullptr;
    EXPECT_TRUE(fonts.removed.isEmpty());
    second = nullptr;
    EXPECT_EQ(fonts.removed, fonts.added);
    EXPECT_FALSE(calc::DodaneCzcionkiListExists());

    // The list is made again for the next font.
    const auto again = DodajCzcionkeModulu(folder.path(), QStringLiteral("czcionki\\kod.ttf"), errors);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Nazwa(), Canonical(QStringLiteral("Czcionki/Kod.TTF")));
    EXPECT_TRUE(calc::DodaneCzcionkiListExists());
    EXPECT_EQ(calc::FindDodanaCzcionka(again->Nazwa()), again.Get());
}

TEST_F(AddedFonts, FontFilesAreLookedForInsideTheModulesFolderOnly)
{
    const struct
    {
        QString name;
        bool refused;
    } cases[] = {
        {QStringLiteral("brak.ttf"), false}, // missing: ignored
        {QString(), false},
        {QStringLiteral("../") + QFileInfo(outsideFolder.path()).fileName() + QStringLiteral("/obca.ttf"), true},
        {QStringLiteral("Czcionki\\..\\plain.ttf"), true},
        {outsideFolder.filePath(QStringLiteral("obca.ttf")), true},
        {QStringLiteral("C:\\Windows\\Fonts\\arial.ttf"), true},
    };
    // A name that finds nothing returns null without an error, while a name that leads out or goes
    // through ".." adds one error text. Czcionki\..\plain.ttf is refused although it would end at
    // plain.ttf inside the folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        errors.clear();
        EXPECT_FALSE(DodajCzcionkeModulu(folder.path(), c.name, errors));
        EXPECT_EQ(errors.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(errors.value(0), QStringLiteral("Niedozwolona ścieżka pliku czcionki: ") + c.name);
        }
    }
    EXPECT_TRUE(fonts.added.isEmpty());

    // A link inside the folder that leads out of it is no font of the module.
    ASSERT_TRUE(
        QFile::link(outsideFolder.filePath(QStringLiteral("obca.ttf")), folder.filePath(QStringLiteral("link.ttf"))));
    errors.clear();
    // The name itself has nothing to refuse; where it leads shows only when the link is resolved.
    EXPECT_FALSE(DodajCzcionkeModulu(folder.path(), QStringLiteral("link.ttf"), errors));
    EXPECT_TRUE(fonts.added.isEmpty());
}

TEST_F(AddedFonts, AFontThatFailsToLoadIsKeptWithoutAnError)
{
    // The process not taking the font leaves it unavailable; asking again finds the
    // same record and tries no second time.
    const IntfPtr<TRDodanaCzcionka> first = DodajCzcionkeModulu(folder.path(), QStringLiteral("bad.ttf"), errors);
    const IntfPtr<TRDodanaCzcionka> again = DodajCzcionkeModulu(folder.path(), QStringLiteral("bad.ttf"), errors);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_FALSE(first->Loaded());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(calc::DodaneCzcionkiCount(), 1);
}

TEST_F(AddedFonts, WithoutAFontServiceNoRequestIsAnError)
{
    // Takes the place of the fixture's recorder. Declared before the records, so it is still in
    // force when they are released.
    platform::ScopedService<interfaces::IPrivateFonts> none{nullptr};
    const IntfPtr<TRDodanaCzcionka> first = DodajCzcionkeModulu(folder.path(), QStringLiteral("plain.ttf"), errors);
    const IntfPtr<TRDodanaCzcionka> again = DodajCzcionkeModulu(folder.path(), QStringLiteral("plain.ttf"), errors);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(fonts.added.isEmpty());
}

} // namespace
