// Packed values are bounded per file: a data file, a one-file store or the dictionary
// whose values unpack beyond the store's budget, or one value packed beyond the ratio,
// is refused as a whole with a message naming it, and the file stays as it was. A data
// file unpacks its records when they are first handed out, so opening it succeeds and
// the record that passes the budget raises the refusal (DataOK hands out every one).

#include "core/ini/inidatabase.h"
#include "core/text/packedstring.h"
#include "interfaces/documentstore.h"
#include "store/manager/dbmanager.h"
#include "store/onefile/onefile.h"
#include "store/storelimits.h"
#include "tests/store/manager/manager_fixture.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <limits>

namespace {

using platform::IntfPtr;

const QString kBudgetRefusal =
    QStringLiteral("Plik %1 nie został wczytany. Spakowane dane pliku rozpakowują się do ponad 2 MB. "
                   "Plik może być uszkodzony.");
const QString kRatioRefusal =
    QStringLiteral("Plik %1 nie został wczytany. Spakowana wartość rozpakowuje się do ponad 200-krotności "
                   "swojego rozmiaru. Plik może być uszkodzony.");

// Text that packs little: a value of Chars characters stays about its size.
QString UnpackBudgetPlainText(qsizetype Chars, quint32 Seed)
{
    QRandomGenerator random(Seed);
    QString text(Chars, Qt::Uninitialized);
    for (QChar& c : text)
        c = QChar(u'a' + random.bounded(26));
    return text;
}

// Text that packs a thousand times over: 2 MiB from a few kilobytes.
QString UnpackBudgetBombText()
{
    return QString(1024 * 1024, u'a');
}

QByteArray UnpackBudgetBytesOf(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UnpackBudgetTest : public testsupport::ManagerTest
{
protected:
    QString DataFilePath(store::TFormularzeZUV_DBManager& Db, const QString& Symbol)
    {
        return QDir(Db.GetDataPath()).filePath(QStringLiteral("D_") + Symbol + QStringLiteral(".dta"));
    }
};

TEST_F(UnpackBudgetTest, DataFileBeyondTheBudgetIsRefusedAndLeftAsItWas)
{
    QString path;
    {
        auto db = Manager();
        for (int i = 0; i < 3; ++i)
            Store(*db, QStringLiteral("PIT"), QStringLiteral("D%1").arg(i), UnpackBudgetPlainText(512 * 1024, i), 1);
        db->Flush();
        path = DataFilePath(*db, QStringLiteral("PIT"));
    }
    const QByteArray before = UnpackBudgetBytesOf(path);
    ASSERT_FALSE(before.isEmpty());

    // 3 values of 1 MiB each: within the default budget, beyond 2 MiB.
    EXPECT_EQ(Manager()->GetDataFile(QStringLiteral("PIT"), QString(), QString())->DataDocCount(), 3);
    store::StoreLimits().UnpackBudgetBytes = 2 * 1024 * 1024;
    {
        auto db = Manager();
        const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        ASSERT_TRUE(file) << "opening unpacks nothing";
        // A record handed out within the budget, changed, is not written once the file
        // is refused.
        const auto first = file->GetDataDocs(0);
        ASSERT_TRUE(first);
        first->SetUserCaption(QStringLiteral("zmieniony"));
        const QString refusal = kBudgetRefusal.arg(u"D_PIT.dta"_qs);
        EXPECT_EQ(testsupport::MessageOf([&] { file->DataOK(); }), refusal);
        EXPECT_EQ(file->DataDocCount(), 0);
        EXPECT_FALSE(file->DataDocByID(QStringLiteral("D2")));
        EXPECT_FALSE(file->Post(false));
        EXPECT_EQ(file->GetErrors(), refusal);
        db->Flush();
    }
    EXPECT_EQ(UnpackBudgetBytesOf(path), before);
}

TEST_F(UnpackBudgetTest, ManyRecordsGetABudgetPerRecord)
{
    // An office's large file: the flat budget would refuse it, its records' share does not.
    const store::TStoreLimits saved = store::StoreLimits();
    QString path;
    {
        auto db = Manager();
        for (int i = 0; i < 3; ++i)
            Store(*db, QStringLiteral("PIT"), QStringLiteral("D%1").arg(i), UnpackBudgetPlainText(512 * 1024, i), 1);
        db->Flush();
        path = DataFilePath(*db, QStringLiteral("PIT"));
    }
    store::StoreLimits().UnpackBudgetBytes = 2 * 1024 * 1024;
    store::StoreLimits().UnpackBudgetPerRecordBytes = 2 * 1024 * 1024;
    EXPECT_EQ(store::UnpackBudgetForRecords(3), 6 * 1024 * 1024);
    EXPECT_EQ(store::UnpackBudgetForRecords(0), 2 * 1024 * 1024);
    EXPECT_EQ(store::UnpackBudgetForRecords(std::numeric_limits<qsizetype>::max() / 2),
              std::numeric_limits<qsizetype>::max());
    {
        auto db = Manager();
        const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->DataOK());
        EXPECT_EQ(file->DataDocCount(), 3);
        ASSERT_TRUE(file->DataDocByID(QStringLiteral("D2")));
        EXPECT_EQ(file->DataDocByID(QStringLiteral("D2"))->GetData(), UnpackBudgetPlainText(512 * 1024, 2));
    }
    // A share too small for what the records hold still refuses the file.
    store::StoreLimits().UnpackBudgetPerRecordBytes = 512 * 1024;
    {
        auto db = Manager();
        const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        EXPECT_EQ(testsupport::MessageOf([&] { file->DataOK(); }), kBudgetRefusal.arg(u"D_PIT.dta"_qs));
    }
    store::StoreLimits() = saved;
}

TEST_F(UnpackBudgetTest, ValuePackedBeyondTheRatioRefusesItsFile)
{
    // The notes, the data and the extra data each count; one bomb among them is enough.
    // The program never writes one (it stores such values unpacked): the bomb is put
    // into the file in place of a value it wrote, as an outside file may hold it.
    const QString marker = QStringLiteral("znacznik");
    struct Case
    {
        const char* where;
        std::function<void(interfaces::IFormularzeZUV_DataDoc&, const QString&)> fill;
    };
    const Case cases[] = {
        {"data", [](auto& doc, const QString& v) { doc.SetData(v); }},
        {"notes", [](auto& doc, const QString& v) { doc.SetNotes(v); }},
        {"extra data", [](auto& doc, const QString& v) { doc.SetDataEx(QStringLiteral("X"), v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QString symbol = QString::fromLatin1(c.where).remove(u' ').toUpper();
        QString path;
        {
            auto db = Manager();
            Store(*db, symbol, QStringLiteral("A"), QStringLiteral("x=1"), 1);
            auto file = db->GetDataFile(symbol, QString(), QString());
            auto doc = file->NewDataDoc(QStringLiteral("B"), symbol);
            c.fill(*doc, marker);
            ASSERT_TRUE(file->Post(false));
            db->Flush();
            path = DataFilePath(*db, symbol);
        }
        {
            QByteArray text = UnpackBudgetBytesOf(path);
            const QByteArray packedMarker = core::PackString(marker, false);
            ASSERT_TRUE(text.contains(packedMarker));
            text.replace(packedMarker, core::PackString(UnpackBudgetBombText(), false));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        const QByteArray before = UnpackBudgetBytesOf(path);
        {
            auto db = Manager();
            EXPECT_EQ(testsupport::MessageOf([&] { db->GetDataFile(symbol, QString(), QString())->DataOK(); }),
                      kRatioRefusal.arg(QStringLiteral("D_") + symbol + QStringLiteral(".dta")));
            db->Flush();
        }
        EXPECT_EQ(UnpackBudgetBytesOf(path), before);
    }
}

TEST_F(UnpackBudgetTest, WhatTheProgramWritesItReadsBack)
{
    // Values that pack far beyond the ratio (a document of one repeated character) are
    // stored so that the next read takes them back; ordinary values keep their packing.
    store::StoreLimits() = store::TStoreLimits();
    const QString data = QString(600000, u'x');
    const QString notes = QString(700000, u'n');
    const QString extra = QString(800000, u'e');
    {
        auto db = Manager();
        auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        auto doc = file->NewDataDoc(QStringLiteral("B"), QStringLiteral("PIT"));
        doc->SetData(data);
        doc->SetNotes(notes);
        doc->SetDataEx(QStringLiteral("X"), extra);
        auto small = file->NewDataDoc(QStringLiteral("C"), QStringLiteral("PIT"));
        small->SetData(QStringLiteral("x=1"));
        ASSERT_TRUE(file->Post(false));
        db->Flush();
        EXPECT_TRUE(UnpackBudgetBytesOf(DataFilePath(*db, QStringLiteral("PIT"))).contains(core::PackString(QStringLiteral("x=1"), false)));
    }
    auto db = Manager();
    const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
    EXPECT_TRUE(file->DataOK());
    const auto doc = file->DataDocByID(QStringLiteral("B"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetData(), data);
    EXPECT_EQ(doc->GetNotes(), notes);
    EXPECT_EQ(doc->GetDataEx(QStringLiteral("X")), extra);
    EXPECT_EQ(core::UnpackString(core::PackStringWithinRatio(data, true), true), data);
    EXPECT_EQ(core::PackStringWithinRatio(QStringLiteral("abc"), true), core::PackString(QStringLiteral("abc"), true));
}

TEST_F(UnpackBudgetTest, OneFileStoreBeyondTheBudgetIsRefusedAndLeftAsItWas)
{
    auto main = Manager();
    const QString path = Path(QStringLiteral("wybrane.FENDZUV"));
    {
        IntfPtr<store::TFormularzeZUVOneFile_DBManager> one(
            core::New<store::TFormularzeZUVOneFile_DBManager>(path, true, main.Get()));
        for (int i = 0; i < 3; ++i)
            Store(*one, QStringLiteral("PIT"), QStringLiteral("D%1").arg(i), UnpackBudgetPlainText(512 * 1024, i), 1);
        one->Flush();
    }
    const QByteArray before = UnpackBudgetBytesOf(path);
    ASSERT_FALSE(before.isEmpty());
    store::StoreLimits().UnpackBudgetBytes = 2 * 1024 * 1024;
    {
        IntfPtr<store::TFormularzeZUVOneFile_DBManager> one(
            core::New<store::TFormularzeZUVOneFile_DBManager>(path, true, main.Get()));
        EXPECT_EQ(testsupport::MessageOf([&] { one->GetDataFile(QString(), QString(), QString())->DataOK(); }),
                  kBudgetRefusal.arg(u"wybrane.FENDZUV"_qs));
        one->Flush();
    }
    EXPECT_EQ(UnpackBudgetBytesOf(path), before);
}

TEST_F(UnpackBudgetTest, DictionaryBeyondTheRatioIsRefusedBeforeItWrites)
{
    auto db = Manager();
    auto dict = db->GetDictionaryFile(QString(), QString());
    dict->AddStrings(QStringLiteral("MIASTA"), QStringLiteral("Kraków"));
    bool separate = false;
    ASSERT_TRUE(dict->GetStrings(QStringLiteral("MIASTA"), separate).contains(u"Kraków"_qs));
    dict.Reset();
    db->Flush();
    // A phrase key made to unpack a thousand times over, as an outside file may hold it.
    {
        IntfPtr<core::TINIDataBase> raw(core::New<core::TINIDataBase>());
        raw->SetDir(db->GetDataPath() + u'/');
        raw->WriteString(QStringLiteral("Slownik.dta"), QStringLiteral("MIASTA"),
                         QString::fromLatin1(core::PackString(UnpackBudgetBombText(), true)), QStringLiteral("1"));
        ASSERT_TRUE(raw->UpdateFiles(false));
    }
    db.Reset();
    const QString path = QDir(Manager()->GetDataPath()).filePath(QStringLiteral("Slownik.dta"));
    const QByteArray before = UnpackBudgetBytesOf(path);

    db = Manager();
    dict = db->GetDictionaryFile(QString(), QString());
    const QString refusal = kRatioRefusal.arg(u"Slownik.dta"_qs);
    EXPECT_EQ(testsupport::MessageOf([&] { dict->GetStrings(QStringLiteral("MIASTA"), separate); }), refusal);
    EXPECT_EQ(testsupport::MessageOf([&] { dict->AddStrings(QStringLiteral("MIASTA"), QStringLiteral("Gdańsk")); }),
              refusal);
    dict.Reset();
    db->Flush();
    EXPECT_EQ(UnpackBudgetBytesOf(path), before);
}

} // namespace
