// Packed values are bounded per file. A data file (a form's table or a one-file store)
// unpacks its records when they are first handed out: the record that passes the
// store's budget, or holds one value packed beyond the ratio, is refused alone with a
// message naming it and its file, while the table's other records list, open and save,
// and a save leaves the refused record's stored text as it was. The dictionary is
// refused as a whole, and stays as it was.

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

// The refusal of a record (its caption, its file).
const QString kRecordBudgetRefusal =
    QStringLiteral("Dokument \"%1\" z pliku %2 nie został wczytany. Spakowane dane pliku rozpakowują się do ponad "
                   "2 MB. Plik może być uszkodzony.");
const QString kRecordRatioRefusal =
    QStringLiteral("Dokument \"%1\" z pliku %2 nie został wczytany. Spakowana wartość rozpakowuje się do ponad "
                   "200-krotności swojego rozmiaru. Plik może być uszkodzony.");
// The refusal of a whole table (the dictionary).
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

// The stored lines of one section, header included; empty when the text has none.
QByteArray SectionBytesOf(const QByteArray& Text, const QByteArray& Section)
{
    const QByteArray header = "[" + Section + "]\r\n";
    const qsizetype from = Text.indexOf(header);
    if (from < 0)
        return QByteArray();
    const qsizetype to = Text.indexOf("\r\n[", from + header.size());
    return Text.mid(from, to < 0 ? -1 : to + 2 - from);
}

class UnpackBudgetTest : public testsupport::ManagerTest
{
protected:
    QString DataFilePath(store::TFormularzeZUV_DBManager& Db, const QString& Symbol)
    {
        return QDir(Db.GetDataPath()).filePath(QStringLiteral("D_") + Symbol + QStringLiteral(".dta"));
    }
};

TEST_F(UnpackBudgetTest, ARecordBeyondTheBudgetIsRefusedAloneAndKeptAsStored)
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
    const QByteArray storedThird = SectionBytesOf(before, "Doc_D2");
    ASSERT_FALSE(storedThird.isEmpty());

    // 3 values of 1 MiB each: within the default budget, beyond 2 MiB.
    EXPECT_EQ(Manager()->GetDataFile(QStringLiteral("PIT"), QString(), QString())->DataDocCount(), 3);
    store::StoreLimits().UnpackBudgetBytes = 2 * 1024 * 1024;
    const QString refusal = kRecordBudgetRefusal.arg(u"Dokument D2"_qs, u"D_PIT.dta"_qs);
    {
        auto db = Manager();
        const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        ASSERT_TRUE(file) << "opening unpacks nothing";
        const auto first = file->GetDataDocs(0);
        ASSERT_TRUE(first);
        first->SetUserCaption(QStringLiteral("zmieniony"));
        ASSERT_TRUE(file->DataDocByID(QStringLiteral("D1")));
        // The third passes what is left of the budget: it alone is refused, at every
        // hand-out, and the file still lists it.
        EXPECT_EQ(testsupport::MessageOf([&] { file->DataDocByID(QStringLiteral("D2")); }), refusal);
        EXPECT_EQ(testsupport::MessageOf([&] { file->GetDataDocs(2); }), refusal);
        EXPECT_FALSE(file->DataOK());
        EXPECT_EQ(file->DataDocCount(), 3);
        EXPECT_EQ(file->DataDocByID(QStringLiteral("D1"))->GetData(), UnpackBudgetPlainText(512 * 1024, 1));
        // The others save; the refused one keeps its list line and its stored text.
        auto added = file->NewDataDoc(QStringLiteral("D3"), QStringLiteral("PIT"));
        added->SetData(QStringLiteral("x=1"));
        EXPECT_TRUE(file->Post(false)) << file->GetErrors().toStdString();
        db->Flush();
    }
    const QByteArray after = UnpackBudgetBytesOf(path);
    EXPECT_EQ(SectionBytesOf(after, "Doc_D2"), storedThird);
    EXPECT_TRUE(SectionBytesOf(after, "DocList").contains("D2=PIT\r\n"));

    store::StoreLimits() = store::TStoreLimits();
    auto db = Manager();
    const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
    EXPECT_TRUE(file->DataOK());
    EXPECT_EQ(file->DataDocCount(), 4);
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D0"))->GetUserCaption(), QStringLiteral("zmieniony"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D2"))->GetData(), UnpackBudgetPlainText(512 * 1024, 2));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D3"))->GetData(), QStringLiteral("x=1"));
}

TEST_F(UnpackBudgetTest, ARefusedRecordGivesBackWhatItsValuesTook)
{
    // Its notes unpack within the budget before its data passes the ratio: what the
    // notes took is the others' again, so the next record still fits.
    QString path;
    {
        auto db = Manager();
        auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        auto bomb = file->NewDataDoc(QStringLiteral("A"), QStringLiteral("PIT"));
        bomb->SetNotes(UnpackBudgetPlainText(512 * 1024, 7));
        bomb->SetData(QStringLiteral("znacznik"));
        auto other = file->NewDataDoc(QStringLiteral("B"), QStringLiteral("PIT"));
        other->SetData(UnpackBudgetPlainText(768 * 1024, 8));
        ASSERT_TRUE(file->Post(false));
        db->Flush();
        path = DataFilePath(*db, QStringLiteral("PIT"));
    }
    {
        QByteArray text = UnpackBudgetBytesOf(path);
        text.replace(core::PackString(QStringLiteral("znacznik"), false),
                     core::PackString(UnpackBudgetBombText(), false));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // 2 MiB: the notes take 1 MiB, the other record needs 1.5.
    store::StoreLimits().UnpackBudgetBytes = 2 * 1024 * 1024;
    store::StoreLimits().UnpackBudgetPerRecordBytes = 0;
    auto db = Manager();
    const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
    EXPECT_EQ(testsupport::MessageOf([&] { file->GetDataDocs(0); }), kRecordRatioRefusal.arg(u"A"_qs, u"D_PIT.dta"_qs));
    const auto other = file->GetDataDocs(1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetData(), UnpackBudgetPlainText(768 * 1024, 8));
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
    // A share too small for what the records hold still refuses the record that passes it.
    store::StoreLimits().UnpackBudgetPerRecordBytes = 512 * 1024;
    {
        auto db = Manager();
        const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        EXPECT_FALSE(file->DataOK());
        EXPECT_EQ(testsupport::MessageOf([&] { file->GetDataDocs(2); }),
                  kRecordBudgetRefusal.arg(u"Dokument D2"_qs, u"D_PIT.dta"_qs));
    }
    store::StoreLimits() = saved;
}

TEST_F(UnpackBudgetTest, ValuePackedBeyondTheRatioRefusesItsRecord)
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
        const QByteArray stored = SectionBytesOf(UnpackBudgetBytesOf(path), "Doc_B");
        ASSERT_FALSE(stored.isEmpty());
        {
            auto db = Manager();
            const auto file = db->GetDataFile(symbol, QString(), QString());
            EXPECT_FALSE(file->DataOK());
            EXPECT_EQ(testsupport::MessageOf([&] { file->DataDocByID(QStringLiteral("B")); }),
                      kRecordRatioRefusal.arg(u"B"_qs, QStringLiteral("D_") + symbol + QStringLiteral(".dta")));
            // The other record of the table opens and saves.
            const auto other = file->DataDocByID(QStringLiteral("A"));
            ASSERT_TRUE(other);
            EXPECT_EQ(other->GetData(), QStringLiteral("x=1"));
            other->SetData(QStringLiteral("x=2"));
            EXPECT_TRUE(file->Post(false));
            db->Flush();
        }
        EXPECT_EQ(SectionBytesOf(UnpackBudgetBytesOf(path), "Doc_B"), stored);
        EXPECT_EQ(Manager()->GetDataFile(symbol, QString(), QString())->DataDocByID(QStringLiteral("A"))->GetData(),
                  QStringLiteral("x=2"));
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

// A record the readers would refuse whatever else its table held is not written: Post
// answers false naming it, and the table's other records are saved and read back.
TEST_F(UnpackBudgetTest, ARecordNoReaderWouldTakeBackIsRefusedAtItsSave)
{
    store::StoreLimits().UnpackBudgetBytes = 1024 * 1024;
    store::StoreLimits().UnpackBudgetPerRecordBytes = 0;
    {
        auto db = Manager();
        auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
        // 400,000 characters are 800,000 bytes unpacked: each value alone fits, not both.
        auto big = file->NewDataDoc(QStringLiteral("B"), QStringLiteral("PIT"));
        big->SetData(UnpackBudgetPlainText(400000, 1));
        big->SetNotes(UnpackBudgetPlainText(400000, 2));
        auto small = file->NewDataDoc(QStringLiteral("C"), QStringLiteral("PIT"));
        small->SetData(QStringLiteral("x=1"));
        EXPECT_FALSE(file->Post(false));
        EXPECT_TRUE(file->GetErrors().contains(
            u"Nie można zapisać dokumentu \"B\" formularza PIT: wartości dokumentu mają razem ponad 1 MB"_qs))
            << file->GetErrors().toStdString();
        db->Flush();
    }
    auto db = Manager();
    const auto file = db->GetDataFile(QStringLiteral("PIT"), QString(), QString());
    EXPECT_TRUE(file->DataOK());
    EXPECT_EQ(file->DataDocCount(), 1);
    ASSERT_TRUE(file->DataDocByID(QStringLiteral("C")));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("C"))->GetData(), QStringLiteral("x=1"));
    store::StoreLimits() = store::TStoreLimits();
}

TEST_F(UnpackBudgetTest, OneFileStoreBeyondTheBudgetRefusesTheRecordAndIsLeftAsItWas)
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
        const auto file = one->GetDataFile(QString(), QString(), QString());
        EXPECT_FALSE(file->DataOK());
        EXPECT_EQ(testsupport::MessageOf([&] { file->GetDataDocs(2); }),
                  kRecordBudgetRefusal.arg(u"Dokument D2"_qs, u"wybrane.FENDZUV"_qs));
        ASSERT_TRUE(file->GetDataDocs(0));
        one->Flush();
    }
    EXPECT_EQ(UnpackBudgetBytesOf(path), before);
    // Chosen as a file to open, the store is readable and names the refused record.
    QStringList damaged;
    EXPECT_EQ(store::OneFileStoreFault(path, main.Get(), damaged), QString());
    EXPECT_EQ(damaged, QStringList{u"Dokument D2"_qs});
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
