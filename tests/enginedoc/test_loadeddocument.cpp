/*
 * Binds engine documents to scripted copies of a sample module and checks what they take from it:
 * formats, captions, data streams, the e-declaration package and the help address. A test first
 * calls Load, which writes the module's answer table, replacing chosen lines, and activates an
 * adapter for it; Bound then makes a new document and gives it that adapter. The last test follows
 * the lifetime the two share: the document alone can keep the adapter alive, and the adapter goes
 * only after the document's call-back object.
 */
#include "calc/document/tecla3document.h"

#include "tests/modules/modulefixture.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// The engine document bound to a copy of the scripted sample module, whose answers are
// the sample table with some lines replaced.
class LoadedDocument : public testsupport::ModuleFixture
{
protected:
    // Lines "<code> = <answer>" replace the sample table's lines of those codes.
    IntfPtr<modules::TTecla3DLL> Load(const QStringList& lines, const QString& sample = QStringLiteral("SCRIPTD.Q3M"))
    {
        // Each load a file of its own: a library loads once per file.
        const QString file = CopyOfSample(sample, QStringLiteral("PIT%1.Q3M").arg(++loads));
        // Failures are reported with EXPECT throughout, since ASSERT needs a function that returns
        // nothing.
        QFile table(QStringLiteral(FZ_SCRIPTED_TABLE));
        EXPECT_TRUE(table.open(QIODevice::ReadOnly));
        QStringList text = QString::fromUtf8(table.readAll()).split(u'\n');
        for (const QString& line : lines) {
            // The code is what stands before the first '=', so "215 = H:A=1" gives 215 although
            // its answer has signs of its own. The table's lines with that code are dropped and
            // the new one goes to the end.
            const QString code = line.section(u'=', 0, 0).trimmed();
            text.removeIf([&](const QString& l) { return l.section(u'=', 0, 0).trimmed() == code; });
            text << line;
        }
        QFile beside(file + QStringLiteral(".tab"));
        EXPECT_TRUE(beside.open(QIODevice::WriteOnly));
        beside.write(text.join(u'\n').toUtf8());
        // Closed before the adapter is activated, so that the whole table is on disk when the
        // module needs it.
        beside.close();
        auto adapter = NewAdapter(file);
        adapter->SetActive(true);
        EXPECT_TRUE(adapter->GetActive());
        return adapter;
    }
    static IntfPtr<TTecla3Fields> Bound(modules::TTecla3DLL* adapter)
    {
        IntfPtr<TTecla3Fields> doc(core::New<TTecla3Fields>());
        doc->SetTecla3DLL(adapter);
        return doc;
    }
    // Goes up before each use, giving PIT1.Q3M, PIT2.Q3M and so on. Every test has a new fixture
    // object and starts from 1 again.
    int loads = 0;
};

TEST_F(LoadedDocument, BindingTakesTheSampleModulesDefaults)
{
    auto adapter = Load({});
    auto doc = Bound(adapter.Get());
    EXPECT_EQ(doc->GetDateFormat(), adapter->GetFormatDaty());
    EXPECT_EQ(doc->GetDateSeparator(), adapter->GetSeparatorDaty());
    EXPECT_EQ(doc->GetDecimalSeparator(), QChar(u','));
    EXPECT_EQ(doc->GetThousandSeparator(), QChar(u'\u00A0'));
    EXPECT_TRUE(doc->GetUseThousandsSeparator());
    EXPECT_FALSE(doc->GetTerminatesAmountWithoutDecimal());
    EXPECT_TRUE(doc->KontrolaUjemnychWartosci());
    EXPECT_EQ(doc->DefaultCaption(true), QStringLiteral("Opis: Jan Kowalski"));
    EXPECT_EQ(interfaces::SettingsDecimalSign(doc->Settings()), QStringLiteral(","));
    EXPECT_EQ(interfaces::SettingsFieldDateFormat(doc->Settings()), adapter->GetFormatDaty());
    EXPECT_EQ(doc->GetSymbol(), QStringLiteral("PIT-X"));
    EXPECT_EQ(doc->GetScripts(), QStringLiteral("skrypt"));
    EXPECT_FALSE(doc->GetModifiedFlag());
}

TEST_F(LoadedDocument, StreamsListTheModulesLinesFirst)
{
    auto adapter = Load({QStringLiteral("215 = H:A=1\\r\\nB=2")});
    auto doc = Bound(adapter.Get());
    // Added after the binding and expected after the module's two lines; each line, the last
    // included, ends with CR LF.
    doc->AddDataStream(QStringLiteral("S"), QStringLiteral("x"));
    EXPECT_EQ(doc->GetDataStreamsAsString(), QStringLiteral("A=1\r\nB=2\r\nS=x\r\n"));
}

TEST_F(LoadedDocument, ThePackageIsReadPlainOrPacked)
{
    {
        // The blocks let each document and adapter go before the next pair is loaded.
        auto adapter = Load({QStringLiteral("51 = T:PITX"), QStringLiteral("216 = H:")});
        auto doc = Bound(adapter.Get());
        EXPECT_EQ(doc->DigXName(), QStringLiteral("PITX"));
        EXPECT_TRUE(doc->DigXExists());
        EXPECT_TRUE(doc->GetDigX(doc->DigXName()).contains(QStringLiteral("druga linia")));
    }
    {
        auto adapter = Load({QStringLiteral("51 = T:PITX"), QStringLiteral("216 = H:EPIT")});
        auto doc = Bound(adapter.Get());
        EXPECT_EQ(doc->DigXName(), QStringLiteral("EPIT"));
        EXPECT_TRUE(doc->DigXExists());
        EXPECT_FALSE(doc->GetDigX(QStringLiteral("EPIT")).isEmpty());
        // The packed form would still begin with this mark, so its absence shows that the text was
        // unpacked on reading.
        EXPECT_FALSE(doc->GetDigX(QStringLiteral("EPIT")).startsWith(QStringLiteral("ziP")));
        EXPECT_EQ(doc->GetDigX(QStringLiteral("BRAK")), QString());
    }
    {
        // A module naming a package it does not hold.
        auto adapter = Load({QStringLiteral("216 = H:INNY")}, QStringLiteral("SCRIPTW.Q3M"));
        auto doc = Bound(adapter.Get());
        EXPECT_FALSE(doc->DigXExists());
    }
}

TEST_F(LoadedDocument, TheHelpTableNamesTheModulesFolder)
{
    auto adapter = Load({QStringLiteral("75 = H:nPl=pomoc.chm\\r\\n1=strona.htm")});
    auto doc = Bound(adapter.Get());
    EXPECT_EQ(doc->GetHelpURL(), scratch.filePath(QStringLiteral("pomoc.chm")));
    EXPECT_TRUE(adapter->GetLibFileName().startsWith(scratch.path()));
    EXPECT_TRUE(doc->HelpExists());
}

TEST_F(LoadedDocument, TheDocumentHoldsTheModuleUntilItGoes)
{
    auto adapter = Load({});
    // Counted after the load, so this adapter is already in it: the count must hold when the test
    // lets go and fall by one with the document.
    const size_t before = modules::ModuleObjectList().size();
    modules::TTecla3DLL* raw = adapter.Get();
    auto doc = Bound(raw);
    adapter = nullptr;
    EXPECT_EQ(modules::ModuleObjectList().size(), before) << "the document keeps the adapter";
    // Static because the watch function below captures nothing and so cannot reach ordinary
    // locals.
    static bool adapterAliveAtUnbind;
    static modules::TTecla3DLL* watched;
    watched = raw;
    adapterAliveAtUnbind = false;
    TTecla3Fields::SetDestroyWatch([](const char* step) {
        if (QByteArray(step) == "call-back object") {
            const auto& list = modules::ModuleObjectList();
            // Looks for the address in the list and never follows it, so the check holds even if
            // the adapter were already gone.
            adapterAliveAtUnbind = std::find(list.begin(), list.end(), watched) != list.end();
        }
    });
    doc = nullptr;
    // The watch is shared by the whole class; left in place it would also run for documents
    // destroyed in later tests.
    TTecla3Fields::SetDestroyWatch(nullptr);
    EXPECT_TRUE(adapterAliveAtUnbind) << "the module outlives the call-back object";
    EXPECT_EQ(modules::ModuleObjectList().size(), before - 1) << "and goes with the document";
}

} // namespace
