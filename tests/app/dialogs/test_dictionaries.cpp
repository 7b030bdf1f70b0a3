// User dictionaries over the real table of a text database: the phrases a field is
// offered (its dictionaries in order, each phrase once, the field's switches), the
// exchange file written and read back (append and replace, line breaks inside a
// phrase), the database's own SLOWNIK.DTA read directly, the refusals of "Dodaj", and
// the editor's phrase editing.
#include "tests/app/windowfixture.h"

#include "app/dialogs/slownikform.h"
#include "store/manager/dbmanager.h"

#include <QDirIterator>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using app::TEdycjaSlownikowForm;

// The cases work on the dictionary table of the fake database itself. They fill it through Dict,
// run the code under test over the same object or over an exported file, and read the result back
// with Phrases or Hints.
class Dictionaries : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Dict = apptest::TDatabaseFake::Manager->GetDictionaryFile(QString(), QString());
        ASSERT_TRUE(Dict);
    }
    void TearDown() override
    {
        // Released before the base tears down, so the test holds no reference to the table when
        // its database goes.
        Dict = nullptr;
        WindowTest::TearDown();
    }

    // Sorted without regard to letter case, so the expected lists do not depend on the order in
    // which the table keeps its phrases. The ws output is not used.
    QStringList Phrases(const QString& Symbol)
    {
        bool ws = false;
        QStringList list = Dict->GetStrings(Symbol, ws).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        list.sort(Qt::CaseInsensitive);
        return list;
    }

    // What a field would be offered for these link symbols. With Form and Field left empty no
    // field switches apply, so the result comes from the link symbols alone.
    QString Hints(const QString& LinkSymbols, const QString& Form = QString(), const QString& Field = QString())
    {
        bool exists = false;
        bool separate = true;
        QString strings;
        app::PagesViewerGetDictionaryStrings(Dict.Get(), Form, exists, separate, strings, LinkSymbols, Field);
        return strings;
    }

    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> Dict;
};

// Two dictionaries of two phrases give three hints: KOWALSKI of the second equals Kowalski of the
// first apart from letter case, and the spelling met first is kept.
TEST_F(Dictionaries, AFieldGetsEachPhraseOnceFromItsFirstDictionary)
{
    Dict->AddStrings(u"NAZWISKA"_qs, u"Kowalski\r\nNowak"_qs);
    Dict->AddStrings(u"INNE"_qs, u"KOWALSKI\r\nWiśniewski"_qs);
    const QStringList hints = Hints(u"NAZWISKA,INNE"_qs).split(u"\r\n"_qs);
    EXPECT_EQ(hints.size(), 3) << hints.join(u'|').toStdString();
    EXPECT_TRUE(hints.contains(u"Kowalski"_qs));
    EXPECT_FALSE(hints.contains(u"KOWALSKI"_qs));
    EXPECT_TRUE(hints.contains(u"Wiśniewski"_qs));
    // Each line of the link symbols in turn, the same result.
    EXPECT_EQ(Hints(u"NAZWISKA\r\nINNE"_qs).split(u"\r\n"_qs), hints);

    // The outputs start with the opposite of what is expected, so the checks show that an unknown
    // dictionary resets all three and does not just leave them alone.
    bool exists = true;
    bool separate = true;
    QString strings = u"old"_qs;
    app::PagesViewerGetDictionaryStrings(Dict.Get(), QString(), exists, separate, strings, u"BRAK"_qs, QString());
    EXPECT_FALSE(exists);
    EXPECT_FALSE(separate);
    EXPECT_TRUE(strings.isEmpty());
}

// The link names NAZWISKA, but for field P7 that one is switched off and MIASTA is switched on, so
// only Kraków is left. The switches belong to one form and one field, which is why P8 still gets
// Kowalski.
TEST_F(Dictionaries, TheFieldsSwitchesRemoveAndAddDictionaries)
{
    Dict->AddStrings(u"NAZWISKA"_qs, u"Kowalski"_qs);
    Dict->AddStrings(u"MIASTA"_qs, u"Kraków"_qs);
    Dict->AddUserDictKey(u"PDR-1"_qs, u"P7"_qs, u"NAZWISKA"_qs, false);
    Dict->AddUserDictKey(u"PDR-1"_qs, u"P7"_qs, u"MIASTA"_qs, true);
    EXPECT_EQ(Hints(u"NAZWISKA"_qs, u"PDR-1"_qs, u"P7"_qs), u"Kraków"_qs);
    // Another field of the form keeps its link's dictionary.
    EXPECT_EQ(Hints(u"NAZWISKA"_qs, u"PDR-1"_qs, u"P8"_qs), u"Kowalski"_qs);

    QString symbols;
    app::PagesViewerGetDataLinkSymbols(Dict.Get(), u"PDR-1"_qs, symbols, u"NAZWISKA"_qs, u"P7"_qs);
    EXPECT_EQ(symbols, u"MIASTA"_qs);
    // With no form there are no switches to apply, and the comma list is just turned into lines. X
    // stays in although no dictionary of that name was added.
    app::PagesViewerGetDataLinkSymbols(Dict.Get(), QString(), symbols, u"NAZWISKA,X"_qs, QString());
    EXPECT_EQ(symbols, u"NAZWISKA\r\nX"_qs);
}

TEST_F(Dictionaries, AnExportReadsBackByReplacingOrAppending)
{
    // CRLF separates phrases in the table, so a line break inside a phrase is held as
    // kPhraseLineBreak and the address stays one phrase.
    const QString lineBreak = u"ul. Długa 5"_qs + app::kPhraseLineBreak + u"00-001 Warszawa"_qs;
    Dict->AddStrings(u"A"_qs, u"jeden\r\ndwa"_qs);
    Dict->AddStrings(u"B"_qs, lineBreak);
    Dict->AddStrings(u"C"_qs, u"trzy"_qs);
    const QString file = root.filePath(u"slowniki.txt"_qs);
    TEdycjaSlownikowForm::ExportDictionary(Dict.Get(), file, {u"A"_qs, u"B"_qs, u"C"_qs});

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so the UTF-8 mark and the CRLF line ends are checked too.
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF#SLOWNIKv1.0#\r\n[A]\r\n"));

    // After the export A and C each gain a phrase and B loses its only one. Replacing has to undo
    // all three: the added phrases go and the deleted one returns.
    Dict->AddStrings(u"A"_qs, u"cztery"_qs);
    Dict->DeleteStrings(u"B"_qs, lineBreak);
    Dict->AddStrings(u"C"_qs, u"pięć"_qs);
    ASSERT_TRUE(TEdycjaSlownikowForm::ImportDictionary(Dict.Get(), file, true));
    EXPECT_EQ(Phrases(u"A"_qs), (QStringList{u"dwa"_qs, u"jeden"_qs}));
    EXPECT_EQ(Phrases(u"B"_qs), QStringList{lineBreak});
    EXPECT_EQ(Phrases(u"C"_qs), QStringList{u"trzy"_qs});

    // Appending brings back "jeden" from the file and keeps "cztery", which the file does not
    // have, so A ends with three phrases.
    Dict->AddStrings(u"A"_qs, u"cztery"_qs);
    Dict->DeleteStrings(u"A"_qs, u"jeden"_qs);
    ASSERT_TRUE(TEdycjaSlownikowForm::ImportDictionary(Dict.Get(), file, false));
    EXPECT_EQ(Phrases(u"A"_qs), (QStringList{u"cztery"_qs, u"dwa"_qs, u"jeden"_qs}));
}

// The database's own table packs its keys as hexadecimal text: read directly, it gives
// the phrases, and the user's switches are no dictionary.
TEST_F(Dictionaries, TheDatabasesOwnTableIsReadDirectly)
{
    Dict->AddStrings(u"NAZWISKA"_qs, u"Kowalski\r\nŻółć"_qs);
    Dict->AddStrings(u"MIASTA"_qs, u"Kraków"_qs);
    Dict->AddUserDictKey(u"PDR-1"_qs, u"P7"_qs, u"MIASTA"_qs, false);
    // The import below reads the table from disk, so what is still held in memory has to be
    // written first.
    apptest::TDatabaseFake::Manager->Flush();
    QString table;
    for (QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().compare(u"SLOWNIK.DTA"_qs, Qt::CaseInsensitive) == 0)
            table = path;
    }
    ASSERT_FALSE(table.isEmpty());

    const QString other = root.filePath(u"inna"_qs);
    ASSERT_TRUE(QDir().mkpath(other));
    const QString name = u"FendoZUV.DTA"_qs;
    // A second, empty database in a folder of its own, so any phrase found there can have come
    // only through the import.
    auto manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
        name, other, name, other, name, other, false, false, false);
    auto target = manager->GetDictionaryFile(QString(), QString());
    ASSERT_TRUE(TEdycjaSlownikowForm::ImportDictionary(target.Get(), table, false));
    bool ws = false;
    QStringList names = target->GetStrings(u"NAZWISKA"_qs, ws).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Kowalski"_qs, u"Żółć"_qs}));
    EXPECT_EQ(target->GetStrings(u"MIASTA"_qs, ws).trimmed(), u"Kraków"_qs);
    // The switch added above put the reserved entry in the source table. It must not arrive here
    // as a dictionary.
    EXPECT_FALSE(target->Exists(u"~UserDict"_qs));
}

TEST_F(Dictionaries, AFileWithoutTheHeaderIsRefused)
{
    const QString file = root.filePath(u"zwykly.txt"_qs);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[A]\r\njeden\r\n");
    f.close();
    EXPECT_FALSE(TEdycjaSlownikowForm::ImportDictionary(Dict.Get(), file, false));
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, u"\""_qs + file + u"\" nie jest prawidłowym plikiem słownika."_qs);
    EXPECT_FALSE(Dict->Exists(u"A"_qs));
    // A file that does not exist gives false as well.
    EXPECT_FALSE(TEdycjaSlownikowForm::ImportDictionary(Dict.Get(), root.filePath(u"brak.txt"_qs), false));
}

TEST(DictionarySymbols, ReservedAndBreakingSymbolsAreRefused)
{
    // The refused characters have a meaning elsewhere: brackets enclose a dictionary's name in the
    // exported file, and a comma separates link symbols. The reserved name is refused in both
    // spellings, and so are control characters such as a tab or U+0085, and the empty symbol.
    const struct
    {
        QString Symbol;
        bool Accepted;
    } cases[] = {
        {u"NAZWISKA"_qs, true},  {u"moje_słowa"_qs, true}, {u"~UserDict"_qs, false}, {u"~USERDICT"_qs, false},
        {u"a[b"_qs, false},      {u"a]"_qs, false},        {u"a=b"_qs, false},       {u"a,b"_qs, false},
        {u"a;b"_qs, false},      {u"a\"b"_qs, false},      {u"a'b"_qs, false},       {u"a\tb"_qs, false},
        {u"a\u0085b"_qs, false}, {QString(), false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(app::IsAcceptableDictionarySymbol(row.Symbol), row.Accepted) << row.Symbol.toStdString();
}

TEST_F(Dictionaries, AddAsksAgainAfterARefusalAndTurnsBlanksIntoUnderscores)
{
    TEdycjaSlownikowForm form(nullptr);
    form.SetDictFile(Dict.Get());
    form.FillDictionaries();
    // Answers to one AddClick. The first two are refused with a box each and the question comes
    // again. The third is trimmed and its inner blank becomes an underscore, giving "moje_słowa".
    ui.DialogAnswers = {QStringList{u"~userdict"_qs}, QStringList{u"a=b"_qs}, QStringList{u" moje słowa "_qs}};
    form.AddClick();
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[0].Text,
              u"Tekst: \"~userdict\" jest zarezerwowany i nie można go użyć. \n\nWpisz inny tekst."_qs);
    EXPECT_TRUE(ui.Boxes[1].Text.startsWith(u"Tekst: \"a=b\""_qs));
    ASSERT_EQ(form.ListaSlownikow->count(), 1);
    EXPECT_EQ(form.ListaSlownikow->currentItem()->text(), u"moje_słowa"_qs);
    EXPECT_TRUE(Phrases(u"moje_słowa"_qs).isEmpty());

    // An empty answer ends the question without a dictionary.
    ui.DialogAnswers = {QStringList{u"   "_qs}};
    form.AddClick();
    EXPECT_EQ(form.ListaSlownikow->count(), 1);
}

TEST_F(Dictionaries, EditingAPhraseWithALineBreakReplacesIt)
{
    const QString stored = u"Długa 5"_qs + app::kPhraseLineBreak + u"Warszawa"_qs;
    Dict->AddStrings(u"ADRESY"_qs, stored + u"\r\nKrótka 1"_qs);
    TEdycjaSlownikowForm form(nullptr);
    form.SetDictFile(Dict.Get());
    form.FillDictionaries();
    form.ListaSlownikow->setCurrentRow(0);
    // The editor shows one phrase a line, so the break inside a phrase appears as "|". Saving
    // turns it back into kPhraseLineBreak, as the check after SaveWordsClick shows.
    EXPECT_TRUE(form.ListaSlow->toPlainText().split(u'\n').contains(u"Długa 5|Warszawa"_qs));
    EXPECT_TRUE(form.ListaSlow->isReadOnly());
    EXPECT_FALSE(form.bSaveSlowa->isEnabled());

    form.EditClick();
    EXPECT_FALSE(form.ListaSlow->isReadOnly());
    // Entering the edit mode does not enable saving, only a changed text does.
    EXPECT_FALSE(form.bSaveSlowa->isEnabled());
    form.ListaSlow->setPlainText(u"Długa 7|Kraków\nKrótka 1"_qs);
    EXPECT_TRUE(form.bSaveSlowa->isEnabled());
    form.SaveWordsClick();
    EXPECT_EQ(Phrases(u"ADRESY"_qs),
              (QStringList{u"Długa 7"_qs + app::kPhraseLineBreak + u"Kraków"_qs, u"Krótka 1"_qs}));
    EXPECT_FALSE(Hints(u"ADRESY"_qs).contains(stored));

    // "Anuluj" puts the shown text back.
    form.EditClick();
    form.ListaSlow->setPlainText(u"zmiana"_qs);
    form.CancelWordsClick();
    // Cancelling goes back to the text last saved, not to the one the window was opened with.
    EXPECT_EQ(form.ListaSlow->toPlainText(), u"Długa 7|Kraków\nKrótka 1"_qs);
    EXPECT_TRUE(form.ListaSlow->isReadOnly());
}

TEST_F(Dictionaries, TheExportChoiceRefusesAnEmptySelection)
{
    app::TDictionarySelectForm select(nullptr);
    for (const char* s : {"A", "B", "C"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(s), select.List());
        item->setCheckState(Qt::Unchecked);
    }
    QTest::mouseClick(select.bOK, Qt::LeftButton);
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, u"Nie zaznaczono żadnego słownika!"_qs);
    // 0 is the result of a dialog not yet accepted, so the refused OK has left it open for another
    // try.
    EXPECT_EQ(select.result(), 0);
    QTest::mouseClick(select.bAll, Qt::LeftButton);
    EXPECT_EQ(select.List()->item(2)->checkState(), Qt::Checked);
    // The same button works both ways: with everything checked, a second click unchecks it all.
    QTest::mouseClick(select.bAll, Qt::LeftButton);
    EXPECT_EQ(select.List()->item(0)->checkState(), Qt::Unchecked);
    select.List()->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(select.bOK, Qt::LeftButton);
    EXPECT_EQ(select.result(), int(QDialog::Accepted));
}

} // namespace
