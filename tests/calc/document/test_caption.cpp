/*
 * Checks how a document builds its default caption, either from the module's one-line proposal or
 * from rule lines in an INI file named after the form's symbol, its family or a common name. The
 * module adapter answers from public members, so a test changes them, writes INI files into a
 * temporary module folder, the program's folder or a data folder, and asks DefaultCaption. Once
 * asked, the document keeps to the file it found until the next binding, so later files need a new
 * binding or a fresh document. Fields added to the document supply the values the rules join.
 */
#include "calc/document/tecla3document.h"

#include "calc/fields/textfield.h"
#include "calc/links/datalink.h"
#include "core/files/fileutils.h"
#include "interfaces/appdatafolder.h"
#include "platform/runtime/services.h"
#include "tests/support/null_moduleadapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// A text field with a default data link of the test's choosing.
class TLinkedText : public calc::TTekstField
{
public:
    using TTekstField::TTekstField;
    // Null until the test sets it, and DefaultDataLink then answers null as well.
    IntfPtr<calc::TDataLink> link;
    IntfPtr<interfaces::IFormularzeZUV_DataLink> DefaultDataLink() override { return link; }
};

// A module adapter answering from its members.
class TCaptionModule : public testsupport::TNullModuleAdapter
{
public:
    bool crossed = true, useTh = true, zak = true, kontrola = true, active = true;
    QChar dateSep = u'-', dec = u',', th = u' ';
    QString dateFormat = QStringLiteral("dd-MM-yyyy"), caption = QStringLiteral("Nowy PIT"),
            symbol = QStringLiteral("PIT-X"), family;
    // The folder part of libFile decides where the module's own INI files are looked for. The path
    // given here is only a default: tests that write files point libFile at a temporary folder
    // before binding.
    QString help, libFile = QStringLiteral("/moduly/pit/PIT.Q3M"), digXName, packID, scripts, xml, xmlRes;
    QString dataStream;
    interfaces::TMode mode = interfaces::f3m_VKD5;
    intptr_t handle = 7;
    int xmlReads = 0, scriptReads = 0, closes = 0, saves = 0, inits = 0;
    // Recorded page entries by page.
    std::vector<std::vector<interfaces::TRProjectArr>> pages;

    int32_t ModuleVersion() override { return 1; }
    bool CzyPustePolaPrzekreslone() override { return crossed; }
    bool GetActive() override { return active; }
    QString GetDataStream(interfaces::IPolaFormulEx*) override { return dataStream; }
    QString GetFormatDaty() override { return dateFormat; }
    QString GetFormulFamilySymbol() override { return family; }
    QString GetFormulSymbol() override { return symbol; }
    int32_t GetFormulVersion() override { return 1; }
    QString GetLibFileName() override { return libFile; }
    interfaces::TMode GetMode() override { return mode; }
    interfaces::TRProjectArr GetProjectArrItems(int32_t PageIndex, int32_t Index) override
    {
        // Both lookups go through at(), so a page or entry that was not recorded throws
        // std::out_of_range instead of reading past the vector. A negative index becomes a huge
        // size_t and throws too.
        return pages.at(size_t(PageIndex)).at(size_t(Index));
    }
    QChar GetSeparatorDaty() override { return dateSep; }
    QChar GetSeparatorDec() override { return dec; }
    QChar GetSeparatorTh() override { return th; }
    QString GetTabPomocy() override { return help; }
    bool GetUseSeparatorTh() override { return useTh; }
    QString GetXML() override
    {
        ++xmlReads;
        return xml;
    }
    bool GetZakanczanieKwotBezDec() override { return zak; }
    QString GetDigXName(interfaces::IPolaFormulEx*) override { return digXName; }
    int32_t ProjectArrCount(int32_t Index) override { return int32_t(pages.at(size_t(Index)).size()); }
    QString ProponowanyOpis(interfaces::IPolaFormulEx*) override { return caption; }
    void SetMode(interfaces::TMode Value) override { mode = Value; }
    bool KontrolaUjemnychWartosci() override { return kontrola; }
    void UpdateBeforeClose(interfaces::IPolaFormulEx*) override { ++closes; }
    void UpdateBeforeSave(interfaces::IPolaFormulEx*) override { ++saves; }
    int32_t PageCount(bool) override { return int32_t(pages.size()); }
    QString GetScripts() override
    {
        ++scriptReads;
        return scripts;
    }
    QString GetDigXPackID(interfaces::IPolaFormulEx*) override { return packID; }
    uint8_t TrybObliczen(interfaces::IPolaFormulEx*) override { return 2; }
    void InitValues(interfaces::IPolaFormulEx*) override { ++inits; }
    QString GetXMLUseRes() override
    {
        ++xmlReads;
        return xmlRes;
    }
    intptr_t ResourceHandle() override { return handle; }
    // Hands out the address of the member, so the caller owns nothing, the pointer is good only
    // while the module lives, and later changes to sections show through it.
    const platform::TStringList* ListaSekcjiFormularza() override { return &sections; }
    platform::TStringList sections;
};

// Creates the missing folders and truncates, so a second call for the same path replaces the text.
// The file is closed by the destructor at the end of the function, so a document can read it right
// after the call. A failed ASSERT leaves only this function; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The data folder service is given a plain function, which cannot carry a fixture's folder with
// it, so the path passes through this global. It is read at each call and has to be set before a
// document looks for its file.
QString g_dataFolder;
QString DataFolder()
{
    return g_dataFolder;
}

// A module in a folder of its own, a document bound to it, an application data
// folder, and text fields the rules can read.
class Caption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        moduleFolder = dir.path() + QStringLiteral("/moduly/");
        g_dataFolder = dir.path() + QStringLiteral("/dane/");
        QDir().mkpath(moduleFolder);
        QDir().mkpath(g_dataFolder);
        // Path and proposal are set before the binding because the document takes the proposal at
        // that moment; DefaultCaption(true) later answers with that copy.
        module->libFile = moduleFolder + QStringLiteral("PIT.Q3M");
        module->caption = QStringLiteral("PIT-37\r\nza rok");
        doc->SetTecla3DLL(module.Get());
    }
    // The local pointer gives up its reference on return, so the raw pointer handed back is good
    // only as long as the document's field list holds the field.
    calc::TTekstField* Field(uint16_t nr, const QString& text, const QString& user = {})
    {
        IntfPtr<calc::TTekstField> f(core::New<calc::TTekstField>(doc.Get()));
        f->SetnrPola(nr);
        f->SetRObject(&doc->Settings());
        if (!user.isEmpty())
            f->SetNrPolaUzytkownika(user);
        f->SetAsTekst(text);
        doc->AddField(f.Get());
        return f.Get();
    }
    // The caption of rules in the form's section of the module folder's FORMPARAMS.INI.
    QString Rules(const QByteArray& lines)
    {
        // The section is named after the module's symbol, PIT-X. A fresh document is bound for
        // every call because one that has already opened its file would go on with the earlier
        // rules.
        WriteFile(moduleFolder + QStringLiteral("FORMPARAMS.INI"), "[PIT-X]\r\n" + lines);
        IntfPtr<TTecla3Fields> fresh(core::New<TTecla3Fields>());
        fresh->SetTecla3DLL(module.Get()); // binding empties the field list
        // The same field objects are put into the second list, not copies, so rules see the texts
        // a test gave them through Field. Other state of the fixture's document, such as its name,
        // is not carried over.
        for (int32_t i = 0; i < doc->FieldCount(); ++i)
            fresh->AddField(doc->Field(i));
        return fresh->DefaultCaption(false);
    }

    // Members are destroyed in reverse order: the documents and the module go first, then the data
    // folder service, and the temporary folder is removed last.
    QTemporaryDir dir;
    QString moduleFolder;
    platform::ScopedService<interfaces::ApplicationDataFolderService> data{&DataFolder};
    IntfPtr<TCaptionModule> module{core::New<TCaptionModule>()};
    IntfPtr<TTecla3Fields> doc{core::New<TTecla3Fields>()};
};

TEST_F(Caption, WithoutAFileTheModulesProposalStandsOnOneLine)
{
    // A CR LF pair becomes a single space, not two: "PIT-37\r\nza rok" gives "PIT-37 za rok". A
    // lone CR or a lone LF becomes a space as well, as the next case shows.
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("PIT-37 za rok"));
    module->caption = QStringLiteral("a\rb\nc");
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("a b c")) << "asked anew each time";
    EXPECT_EQ(doc->DefaultCaption(true), QStringLiteral("PIT-37 za rok")) << "the proposal taken at binding";
    EXPECT_EQ(doc->IniFileName(), QString());
}

TEST_F(Caption, TheFirstFolderWithAFileWinsAndTheFormsOwnNameFirst)
{
    // The file is found by the form's symbol, PIT-X. Text quoted in a rule comes out in capitals,
    // so "dane" in the file is expected as DANE.
    WriteFile(g_dataFolder + QStringLiteral("PIT-X.ini"), "[DEFNAME]\r\nC=\"dane\"\r\n");
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("DANE"));
    EXPECT_EQ(doc->IniFileName(), g_dataFolder + QStringLiteral("PIT-X.ini"));
    doc->DefaultCaption(false);

    // A file of the module's folder hides the data folder's; the file is opened once
    // per binding.
    WriteFile(moduleFolder + QStringLiteral("formparams.ini"), "[DEFNAME]\r\nC=\"wspolny\"\r\n");
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("DANE"));
    // Binding a different module makes the document look for its file again. The second adapter
    // shares the folder and has the same default symbol, so only the files on disk decide the
    // result.
    IntfPtr<TCaptionModule> other(core::New<TCaptionModule>());
    other->libFile = module->libFile;
    doc->SetTecla3DLL(other.Get());
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("WSPOLNY")) << "found without regard to case";

    module->family = QStringLiteral("PIT,PITY");
    // The family is a comma-separated list of names. There is no file for PIT, so the second name,
    // PITY, is the one that matches, while formparams.ini still lies in the same folder.
    WriteFile(moduleFolder + QStringLiteral("PITY.INI"), "[DEFNAME]\r\nC=\"rodzina\"\r\n");
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("RODZINA")) << "a family's file before the common one";
    WriteFile(moduleFolder + QStringLiteral("pit-x.Ini"), "[DEFNAME]\r\nC=\"formularz\"\r\n");
    // The document is already bound to this module, so the other one is bound in between to make
    // the next call a real change of binding. The lookup then finds pit-x.Ini, and IniFileName
    // reports the name as it is spelled on disk.
    doc->SetTecla3DLL(other.Get());
    doc->SetTecla3DLL(module.Get());
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("FORMULARZ"));
    EXPECT_EQ(doc->IniFileName(), moduleFolder + QStringLiteral("pit-x.Ini"));
}

TEST_F(Caption, TheProgramsFolderComesBeforeTheDataFolder)
{
    // The process number keeps the name apart from real files in the program's folder and from
    // other test processes running at the same time, since this file is written outside the
    // temporary folder.
    module->symbol = QStringLiteral("CAPTION-TEST-") + QString::number(QCoreApplication::applicationPid());
    const QString inProgram = core::GetAppDir() + module->symbol + QStringLiteral(".ini");
    WriteFile(inProgram, "[DEFNAME]\r\nC=\"program\"\r\n");
    WriteFile(g_dataFolder + module->symbol + QStringLiteral(".ini"), "[DEFNAME]\r\nC=\"dane\"\r\n");
    IntfPtr<TTecla3Fields> fresh(core::New<TTecla3Fields>());
    fresh->SetTecla3DLL(module.Get());
    const QString caption = fresh->DefaultCaption(false);
    // The caption is fetched first and the file removed before the comparison, so the program's
    // folder is tidied whether or not the expectation holds.
    QFile::remove(inProgram);
    EXPECT_EQ(caption, QStringLiteral("PROGRAM"));
}

TEST_F(Caption, SymbolsThatCouldNameAnotherFolderAreRefused)
{
    // The file lies one level above the module's folder, exactly where a symbol such as "../evil"
    // or "sub/../../evil" would lead. If it were read, the caption would be OBCY; expected are the
    // proposal and an empty file name.
    WriteFile(dir.path() + QStringLiteral("/evil.ini"), "[DEFNAME]\r\nC=\"obcy\"\r\n");
    WriteFile(dir.path() + QStringLiteral("/x..y.ini"), "[DEFNAME]\r\nC=\"obcy\"\r\n");
    for (const QString& symbol : {QStringLiteral("../evil"), QStringLiteral("..\\evil"),
                                  QStringLiteral("sub/../../evil"), QStringLiteral("x..y")}) {
        module->symbol = QStringLiteral("PIT-X");
        module->family = symbol;
        IntfPtr<TCaptionModule> m(core::New<TCaptionModule>());
        m->libFile = module->libFile;
        m->symbol = symbol;
        m->family = symbol;
        IntfPtr<TTecla3Fields> fresh(core::New<TTecla3Fields>());
        fresh->SetTecla3DLL(m.Get());
        EXPECT_EQ(fresh->DefaultCaption(false), m->caption) << symbol.toStdString();
        EXPECT_EQ(fresh->IniFileName(), QString());
    }
    // A name in the folder that leads out of it is not followed.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/evil.ini"), moduleFolder + QStringLiteral("PIT-X.ini")));
    // The link's name matches the form's symbol, so following it would give OBCY. The document
    // falls back to the proposal, as if the folder held no file.
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("PIT-37 za rok"));
    EXPECT_EQ(doc->IniFileName(), QString());
}

TEST_F(Caption, RulesUseEarlierResultsFieldsAndTheFormsNames)
{
    // The only field in the document. {P}12 reads its text unchanged in case, while {P}99 finds
    // nothing and is empty.
    Field(12, QStringLiteral("Kowalski"));
    struct Case
    {
        const char* rules;
        const char16_t* caption;
    };
    // Lines are worked out from top to bottom and the last one gives the caption; %A stands for
    // the result of line A, also as an operand, so A="12" and {P}%A read field 12. When the rules
    // yield nothing the caption is empty and the proposal does not step in. An unquoted 12 and an
    // unknown name such as {X} are empty. The number checks pass on a valid number with its
    // hyphens and give nothing for a wrong check digit: 1234563218 has the weighted sum 118, which
    // leaves 8 modulo 11, so an ending of 9 fails.
    for (const Case& c : {
             Case{"A={P}12\r\nB=%A+\" \"+{FORMSYMBOL}\r\n", u"Kowalski PIT-X"},
             Case{"A=\"mala litera\"\r\n", u"MALA LITERA"},
             Case{"A={orgname}+\"!\"\r\n", u"PIT-37 za rok!"},
             Case{"A={P}99\r\n", u""},
             Case{"A={NAME}|\"bez nazwy\"\r\n", u"BEZ NAZWY"},
             Case{"A=\"12\"\r\nB={P}%A\r\n", u"Kowalski"},
             Case{"A=12\r\n", u""},
             Case{"A={X}+\"x\"\r\n", u"X"},
             Case{"A={FORMFAMILY}|{FORMSYMBOL}\r\n", u"PIT-X"},
             Case{"A={CZYNIP}123-456-32-18&{P}12\r\n", u"123-456-32-18Kowalski"},
             Case{"A={CZYNIP}1234563219&{P}12\r\n", u""},
             Case{"A={CZYPESEL}44051401359\r\n", u"44051401359"},
             Case{"A={CZYPESEL}44051401358|\"zly\"\r\n", u"ZLY"},
         }) {
        EXPECT_EQ(Rules(c.rules), QString::fromUtf16(c.caption)) << c.rules;
    }
    // The name goes to the fixture's document, while Rules asks a document of its own.
    doc->SetNAME(QStringLiteral("Moje"));
    EXPECT_EQ(Rules("A={name}\r\n"), QString()) << "a new document has no name";
}

TEST_F(Caption, AndOrAndPlusJoinTheOperands)
{
    Field(1, QStringLiteral("a"));
    Field(2, QStringLiteral("b"));
    Field(3, QStringLiteral("c"));
    // An empty field shows how each operator treats a missing operand.
    Field(4, QString());
    struct Case
    {
        const char* expression;
        const char16_t* caption;
    };
    // Operators work from left to right. & joins both sides but is empty when either is; | keeps a
    // non-empty left side and ends there, otherwise it goes on with the right; + joins whatever
    // there is. So 1&4+2 is empty after the &, and + adds "b", while 1|2+3 stops at "a". A leading
    // & or two operands without an operator give nothing.
    for (const Case& c :
         {Case{"{P}1&{P}2|{P}3", u"ab"}, Case{"{P}1&{P}4|{P}3", u"c"}, Case{"{P}4&{P}1|{P}3", u"c"},
          Case{"{P}1|{P}3", u"a"}, Case{"{P}4|{P}3", u"c"}, Case{"{P}1+{P}4+{P}3", u"ac"}, Case{"{P}1&{P}4+{P}2", u"b"},
          Case{"{P}1|{P}2+{P}3", u"a"}, Case{"&{P}1", u""}, Case{"{P}1{P}2", u""}}) {
        EXPECT_EQ(Rules(QByteArray("A=") + c.expression + "\r\n"), QString::fromUtf16(c.caption)) << c.expression;
    }
}

TEST_F(Caption, PrintedNumbersAndDataLinksNameFields)
{
    Field(1, QStringLiteral("x"), QStringLiteral("5a"));
    Field(2, QStringLiteral("y"), QStringLiteral("5a"));
    EXPECT_EQ(Rules("A={P}5a\r\n"), QStringLiteral("xy")) << "every field of the printed number, joined";

    // Adds a text field whose default link names a section by identifier and by name, and carries
    // one symbol; {L} rules find the field through these.
    auto linked = [&](uint16_t nr, const QString& text, const QString& id, const QString& section,
                      const QString& symbol) {
        IntfPtr<TLinkedText> f(core::New<TLinkedText>(doc.Get()));
        f->SetnrPola(nr);
        f->SetRObject(&doc->Settings());
        f->SetAsTekst(text);
        f->link = core::New<calc::TDataLink>();
        f->link->SetSectionID(id);
        f->link->SetSectionName(section);
        f->link->AddLinkSymbol(symbol);
        doc->AddField(f.Get());
    };
    linked(10, QStringLiteral("Nowak"), QStringLiteral("S1"), QStringLiteral("Malzonek"), QStringLiteral("NAZWISKO"));
    linked(11, QStringLiteral("Kowalska"), QStringLiteral("S2"), QStringLiteral("Podatnik"),
           QStringLiteral("NAZWISKO"));
    linked(12, QStringLiteral("Podatnik"), QStringLiteral("S2"), QStringLiteral("Podatnik"), QStringLiteral("KTO"));
    struct Case
    {
        const char* rules;
        const char16_t* caption;
    };
    // A symbol alone takes the first field that has it, here field 10. With a section name before
    // the colon only that section counts, compared without regard to case, and an unknown or empty
    // section finds nothing. Operands nest: {L}KTO reads "Podatnik" from field 12, which becomes
    // the section of the outer {L} and leads to field 11.
    for (const Case& c :
         {Case{"A={L}NAZWISKO\r\n", u"Nowak"}, Case{"A={L}podatnik:NAZWISKO\r\n", u"Kowalska"},
          Case{"A={L}Inna:NAZWISKO\r\n", u""}, Case{"A={L}:NAZWISKO\r\n", u""},
          Case{"A=\"Podatnik\"\r\nB={L}%A:nazwisko\r\n", u"Kowalska"}, Case{"A={L}{L}KTO:NAZWISKO\r\n", u"Kowalska"}}) {
        EXPECT_EQ(Rules(c.rules), QString::fromUtf16(c.caption)) << c.rules;
    }
}

TEST_F(Caption, TheFormsSectionThenAFamilysThenDefname)
{
    // Set after SetUp bound the module, so the expectation holds only if the family is read when
    // the caption is asked for. The file has no section for PIT-X; RODZ1 comes first in the list
    // but has no lines, so RODZ2 supplies the rule.
    module->family = QStringLiteral("RODZ1,RODZ2");
    WriteFile(moduleFolder + QStringLiteral("FORMPARAMS.INI"),
              "[DEFNAME]\r\nC=\"domyslny\"\r\n[RODZ2]\r\nC=\"rodzina 2\"\r\n[RODZ1]\r\n");
    EXPECT_EQ(doc->DefaultCaption(false), QStringLiteral("RODZINA 2")) << "an empty family section is passed";
    // Now PIT-X has a section without lines and neither family has one, which leaves DEFNAME. The
    // first document has already opened its file, hence the fresh one below.
    WriteFile(moduleFolder + QStringLiteral("FORMPARAMS.INI"), "[DEFNAME]\r\nC=\"domyslny\"\r\n[PIT-X]\r\n");
    IntfPtr<TTecla3Fields> fresh(core::New<TTecla3Fields>());
    fresh->SetTecla3DLL(module.Get());
    EXPECT_EQ(fresh->DefaultCaption(false), QStringLiteral("DOMYSLNY")) << "the form's section has no lines";
}

} // namespace

TEST(CaptionNesting, DeepOperandsAreBoundedAndCopyNothing)
{
    // Operands nest in one another up to a limit; deeper ones are empty, quickly, and
    // never exhaust the stack.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/moduly/");
    IntfPtr<TCaptionModule> module(core::New<TCaptionModule>());
    module->libFile = folder + QStringLiteral("PIT.Q3M");
    g_dataFolder = dir.path() + QStringLiteral("/dane/");
    platform::ScopedService<interfaces::ApplicationDataFolderService> data{&DataFolder};
    struct Case
    {
        QByteArray rules;
        QString caption;
    };
    // In the first row %A gives B, and %B then gives the text of line B. In the second, field 1
    // holds "2" and field 2 holds "tekst". The other rows nest tens of thousands of levels and
    // must end up empty.
    const Case cases[] = {
        {"A=\"B\"\r\nB=\"wynik\"\r\nC=%%A\r\n", QStringLiteral("WYNIK")},
        {"A=\"1\"\r\nC={P}{P}%A\r\n", QStringLiteral("tekst")}, // field 1 names field 2
        {"A=\"x\"\r\nC=" + QByteArray(100000, '%') + "A\r\n", QString()},
        {"C=" + QByteArray("{P}").repeated(40000) + "1\r\n", QString()},
        {"C=" + QByteArray("{L}").repeated(40000) + "a:b\r\n", QString()},
        {"C=" + QByteArray("{CZYNIP}").repeated(20000) + "1\r\n", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.left(40).toStdString());
        WriteFile(folder + QStringLiteral("FORMPARAMS.INI"), "[PIT-X]\r\n" + c.rules);
        // Each row needs a document that has not opened the file yet, because the rules in it are
        // replaced every time.
        IntfPtr<TTecla3Fields> doc(core::New<TTecla3Fields>());
        doc->SetTecla3DLL(module.Get());
        for (const auto& [nr, text] : {std::pair<uint16_t, QString>{1, QStringLiteral("2")}, {2, QStringLiteral("tekst")}}) {
            IntfPtr<calc::TTekstField> field(core::New<calc::TTekstField>(doc.Get()));
            field->SetnrPola(nr);
            field->SetRObject(&doc->Settings());
            field->SetAsTekst(text);
            doc->AddField(field.Get());
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(doc->DefaultCaption(false), c.caption);
        // The limit guards against copying the rest of the expression at each level: 40000 nested
        // {P} make 120000 characters, and copying the remainder every time would move about 2.4
        // billion.
        EXPECT_LT(clock.elapsed(), 1000);
    }
}
