// A client prints end to end: a library built against the binary contract alone loads
// the form-filling interface, registers the sample form's definition when the program
// asks for it, fills two returns from the sample tool's filled document, and opens the
// print window with "create PDF" in each show mode. The PDF files are checked with qpdf
// and poppler, the client's store against golden texts.
#include "core/text/textutils.h"
#include "platform/os/library.h"
#include "print/dialog/printwindow.h"
#include "print/engine/savepdfquery.h"
#include "print/module/mainobject.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/support/testdata.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#if defined(FZ_SHOWFORM) && defined(FZ_TEST_PRINTROAD)

namespace {

using PrStart = int32_t (*)(const char16_t*) noexcept;
using PrSeed = void (*)(int32_t, const char16_t*, const char16_t*) noexcept;
using PrStored = const char16_t* (*)(int32_t, const char16_t*) noexcept;
using PrText = const char16_t* (*)() noexcept;
using PrCount = int32_t (*)() noexcept;
using PrAddDocument = int32_t (*)(const char16_t*, const char16_t*, const char16_t*) noexcept;
using PrShow = int32_t (*)(int32_t, intptr_t, int32_t, const char16_t*, const char16_t*, int32_t*) noexcept;
using PrFailure = const char* (*)() noexcept;
using PrStop = void (*)() noexcept;

const char16_t* PrU16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

QString PrFromU16(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// The sample tool's output, made once for the whole suite: the module's definition and
// the filled return as the client's field lines.
struct PrSample
{
    QString Error;
    QString Definition;
    QString Fields; // "how|symbol|value" lines
};

const PrSample& PrSampleForm()
{
    static const PrSample sample = [] {
        PrSample s;
        static QTemporaryDir dir;
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(FZ_SHOWFORM), {QStringLiteral("--out"), dir.path(), QStringLiteral(FZ_SAMPLE_FORM)});
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
            s.Error = QStringLiteral("fz-showform: ") + QString::fromUtf8(tool.readAllStandardError());
            return s;
        }
        QFile definition(QDir(dir.path()).filePath(QStringLiteral("PDR-1.xml")));
        QFile document(QDir(dir.path()).filePath(QStringLiteral("PDR-1-dokument.xml")));
        if (!definition.open(QIODevice::ReadOnly) || !document.open(QIODevice::ReadOnly)) {
            s.Error = QStringLiteral("no definition or document from fz-showform");
            return s;
        }
        s.Definition = QString::fromUtf8(definition.readAll());
        // Every field with a value: V is the value, VV the visible text; quoted texts lose
        // their quotes.
        QXmlStreamReader xml(&document);
        QString symbol;
        while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
            if (!xml.isStartElement())
                continue;
            if (xml.attributes().hasAttribute(QStringLiteral("S")))
                symbol = xml.attributes().value(QStringLiteral("S")).toString();
            else if ((xml.name() == u"V" || xml.name() == u"VV") && !symbol.isEmpty()) {
                const QString how = xml.name().toString();
                QString value = xml.readElementText();
                if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                    value = value.mid(1, value.size() - 2);
                if (!value.isEmpty())
                    s.Fields += how + u'|' + symbol + u'|' + value + u'\n';
            }
        }
        if (xml.hasError() || s.Fields.isEmpty())
            s.Error = QStringLiteral("the filled document did not read: ") + xml.errorString();
        return s;
    }();
    return sample;
}

// The one-file question: one file or separate files, then "Zapisz".
std::function<int(QDialog*)> PrAnswerQuery(bool oneFile)
{
    return [oneFile](QDialog* dialog) {
        auto* query = qobject_cast<print::TVKD2SavePDFQuery*>(dialog);
        if (!query)
            return int(QDialog::Rejected);
        QTest::mouseClick(oneFile ? query->c_OneFile : query->c_ManyFiles, Qt::LeftButton);
        QTest::mouseClick(query->b_Save, Qt::LeftButton);
        return dialog->result();
    };
}

class PrintRoadTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        printtest::PrintEngineTest::SetUp();
        for (const char* tool : {"qpdf", "pdftotext", "pdftoppm"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs qpdf and poppler-utils)";
        ASSERT_TRUE(PrSampleForm().Error.isEmpty()) << PrSampleForm().Error.toStdString();
        const QString library = QStringLiteral(FZ_TEST_PRINTROAD);
        platform::SetAllowedLibraryFolders(QStringLiteral("tests"), {QFileInfo(library).absolutePath()});
        client = platform::LoadLibrary(library);
        ASSERT_NE(client, nullptr) << platform::GetLastLibraryError();
        Resolve(start, "PrClientStart");
        Resolve(seed, "PrClientSeed");
        Resolve(stored, "PrClientStored");
        Resolve(log, "PrClientLog");
        Resolve(asked, "PrClientAsked");
        Resolve(closed, "PrClientClosed");
        Resolve(addDocument, "PrClientAddDocument");
        Resolve(show, "PrClientShow");
        Resolve(failure, "PrClientFailure");
        Resolve(stop, "PrClientStop");
        if (HasFatalFailure())
            return;
        ASSERT_EQ(start(PrU16(PrSampleForm().Definition)), 0) << failure();
        folder = Path(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        if (stop)
            stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nothing of the client's stays: no window object keeps the main object alive.
        EXPECT_EQ(print::ProcessMainObject(12), nullptr);
        if (client)
            platform::FreeLibrary(client);
        platform::ResetAllowedLibraryFolders();
        print::PrintFormSettings() = print::TPrintFormSettings{};
        printtest::PrintEngineTest::TearDown();
    }
    template <class F>
    void Resolve(F& function, const char* name)
    {
        function = reinterpret_cast<F>(platform::GetProcAddress(client, name));
        ASSERT_NE(function, nullptr) << name;
    }

    // The store seeded to select the PDF profile; two returns of the sample form, the
    // second with another taxpayer.
    void TwoReturns()
    {
        seed(0, u"ProfileList",
             PrU16(QString::fromLatin1(core::StrToUTF8Hex(QStringLiteral("SelectID=WPPDFPrinter\r\n")))));
        ASSERT_EQ(addDocument(u"PDR-1", PrU16(kFirst), PrU16(PrSampleForm().Fields)), 0) << failure();
        QString other = PrSampleForm().Fields;
        other.replace(QStringLiteral("|6|Wiśniewska\n"), QStringLiteral("|6|Nowakowska\n"));
        ASSERT_NE(other, PrSampleForm().Fields);
        ASSERT_EQ(addDocument(u"PDR-1", PrU16(kSecond), PrU16(other)), 0) << failure();
        EXPECT_EQ(asked(), 1); // the definition is asked for once
    }
    // A stored block as text: its hex UTF-8 lines decoded; what follows a "," (a
    // profile's printer settings, hex as well) decoded after a line ",".
    QString Stored(int kind, const QString& key)
    {
        const char16_t* text = stored(kind, PrU16(key));
        if (!text)
            return {};
        const QString block = QString::fromUtf16(text);
        const qsizetype comma = block.indexOf(u',');
        QString result = core::UTF8HexToStr(block.left(comma < 0 ? block.size() : comma).toLatin1());
        if (comma >= 0)
            result += QStringLiteral(",\r\n") + core::UTF8HexToStr(block.mid(comma + 1).toLatin1());
        return result;
    }
    QStringList Log() const { return PrFromU16(log()).split(u'\n', Qt::SkipEmptyParts); }
    QString File(const QString& name) const { return QDir(folder).filePath(name); }
    static int Pages(const QString& file)
    {
        const printtest::ToolRun run =
            printtest::RunPdfTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), file});
        return run.Ran && run.ExitCode == 0 ? run.Output.trimmed().toInt() : -1;
    }
    static QString Text(const QString& file)
    {
        return printtest::RunPdfTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), file, QStringLiteral("-")})
            .Output;
    }
    // qpdf finds nothing wrong and pdftoppm renders every page.
    void ExpectSound(const QString& file, int pages)
    {
        SCOPED_TRACE(file.toStdString());
        const printtest::ToolRun check =
            printtest::RunPdfTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        EXPECT_EQ(Pages(file), pages);
        const QString base = TempPath(QStringLiteral("render"));
        const printtest::ToolRun render =
            printtest::RunPdfTool(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), file, base});
        EXPECT_EQ(render.ExitCode, 0);
        int rendered = 0;
        for (const QString& name : QDir(temp).entryList({QStringLiteral("render*.png")}, QDir::Files)) {
            rendered += QImage(QDir(temp).filePath(name)).isNull() ? 0 : 1;
            QFile::remove(QDir(temp).filePath(name));
        }
        EXPECT_EQ(rendered, pages);
    }
    static QString Golden(const QString& name)
    {
        QFile file(testsupport::TestDataPath(QStringLiteral("print/module/") + name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    print::TPrintForm* ShownWindow() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<print::TPrintForm*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }

    static inline const QString kFirst = QStringLiteral("Zeznanie Wiśniewskiej");
    static inline const QString kSecond = QStringLiteral("Zeznanie Nowakowskiej");

    platform::HMODULE client = nullptr;
    PrStart start = nullptr;
    PrSeed seed = nullptr;
    PrStored stored = nullptr;
    PrText log = nullptr;
    PrCount asked = nullptr;
    PrCount closed = nullptr;
    PrAddDocument addDocument = nullptr;
    PrShow show = nullptr;
    PrFailure failure = nullptr;
    PrStop stop = nullptr;
    QString folder;
};

} // namespace

TEST_F(PrintRoadTest, ModeFourWritesOneFilePerReturnAndKeepsTheSettingsWithTheClient)
{
    TwoReturns();
    QWidget parent;
    parent.winId();
    ui.ModalAnswers.append(PrAnswerQuery(false));
    int32_t cancel = -1;
    ASSERT_EQ(show(4, intptr_t(parent.winId()), 1, PrU16(folder), u"Wydruk formularzy", &cancel), 0) << failure();
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(ui.CountOf(QStringLiteral("SaveFileDialog")), 0); // the folder was given
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{kSecond + QStringLiteral(".PDF"), kFirst + QStringLiteral(".PDF")}));
    // Each return alone in its file: three pages and its own taxpayer.
    ExpectSound(File(kFirst + QStringLiteral(".PDF")), 3);
    ExpectSound(File(kSecond + QStringLiteral(".PDF")), 3);
    const QString first = Text(File(kFirst + QStringLiteral(".PDF")));
    const QString second = Text(File(kSecond + QStringLiteral(".PDF")));
    for (const QString& text : {first, second}) {
        EXPECT_TRUE(text.contains(QStringLiteral("ZEZNANIE ROCZNE O DOCHODZIE OSOBY FIZYCZNEJ")));
        EXPECT_TRUE(text.contains(QStringLiteral("Drugi Urząd Skarbowy w Lublinie")));
        EXPECT_TRUE(text.contains(QStringLiteral("148 350,00")));
    }
    // The surname box (a child of the first taxpayer's family is a Wiśniewska in both).
    const QRegularExpression firstName(QStringLiteral("Wiśniewska\\s+Małgorzata"));
    const QRegularExpression secondName(QStringLiteral("Nowakowska\\s+Małgorzata"));
    EXPECT_TRUE(firstName.match(first).hasMatch());
    EXPECT_FALSE(secondName.match(first).hasMatch());
    EXPECT_TRUE(secondName.match(second).hasMatch());
    EXPECT_FALSE(firstName.match(second).hasMatch());

    // The settings went through the client's call-back, the placement did not (mode 4).
    const QStringList requests = Log();
    EXPECT_TRUE(requests.contains(QStringLiteral("load 0|ProfileList"))) << requests.join(u'\n').toStdString();
    EXPECT_FALSE(requests.contains(QStringLiteral("save 3|PrintWindow")));
    EXPECT_EQ(closed(), 1);
    // Stored lines end with CR LF; the golden files are compared line by line.
    EXPECT_EQ(Stored(0, QStringLiteral("ProfileList")).split(QStringLiteral("\r\n")),
              Golden(QStringLiteral("road_profilelist.txt")).split(u'\n'));
    EXPECT_EQ(Stored(0, QStringLiteral("WPPDFPrinter")).split(QStringLiteral("\r\n")),
              Golden(QStringLiteral("road_pdfprofile.txt")).split(u'\n'));

    // The next window reads the profile back from the client: with separation switched
    // off there, the one-file question is not asked and both returns go into one file,
    // whose name is asked for in the client's folder.
    const QString block = PrFromU16(stored(0, u"WPPDFPrinter"));
    const qsizetype comma = block.indexOf(u',');
    ASSERT_GT(comma, 0);
    QString lines = core::UTF8HexToStr(block.left(comma).toLatin1());
    ASSERT_TRUE(lines.contains(QStringLiteral("FS=1\r\n")));
    lines.replace(QStringLiteral("FS=1\r\n"), QStringLiteral("FS=0\r\n"));
    seed(0, u"WPPDFPrinter", PrU16(QString::fromLatin1(core::StrToUTF8Hex(lines)) + block.mid(comma)));
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        QFile::remove(File(name));
    const int modalBefore = ui.CountOf(QStringLiteral("ExecModal"));
    ui.DialogAnswers.append(QStringList{File(QStringLiteral("Oba.PDF"))});
    ASSERT_EQ(show(4, intptr_t(parent.winId()), 1, PrU16(folder), u"Wydruk formularzy", &cancel), 0) << failure();
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), modalBefore);
    const QList<testsupport::UICall> nameAsked = ui.CallsNamed(QStringLiteral("SaveFileDialog"));
    ASSERT_EQ(nameAsked.size(), 1);
    EXPECT_TRUE(nameAsked[0].Args.last().startsWith(QDir(folder).absolutePath()))
        << nameAsked[0].Args.join(u'|').toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Oba.PDF")});
    ExpectSound(File(QStringLiteral("Oba.PDF")), 6); // no blank page without separation
    EXPECT_EQ(closed(), 2);
}

TEST_F(PrintRoadTest, ModeFourIntoOneNamedFileFillsOddReturnsWithABlankPage)
{
    TwoReturns();
    QWidget parent;
    parent.winId();
    const QString chosen = File(QStringLiteral("Oba zeznania.PDF"));
    ui.ModalAnswers.append(PrAnswerQuery(true));
    ui.DialogAnswers.append(QStringList{chosen});
    int32_t cancel = -1;
    ASSERT_EQ(show(4, intptr_t(parent.winId()), 1, PrU16(folder), u"Wydruk formularzy", &cancel), 0) << failure();
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Oba zeznania.PDF")});
    ExpectSound(chosen, 7); // 3 pages, a blank one, 3 pages
    const QString text = Text(chosen);
    EXPECT_TRUE(text.contains(QStringLiteral("Wiśniewska")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nowakowska")));
    // The second return starts on page 5: page 4 is blank.
    const QStringList pages = text.split(u'\f');
    ASSERT_GE(pages.size(), 7);
    EXPECT_TRUE(pages[3].trimmed().isEmpty());
    EXPECT_TRUE(pages[4].contains(QStringLiteral("ZEZNANIE ROCZNE")));
}

TEST_F(PrintRoadTest, AModalWindowPrintsOnItsMainButtonAndStoresItsPlacement)
{
    TwoReturns();
    QWidget parent;
    parent.winId();
    // The window shown modally; the user moves it, presses "Akceptuj" (the settings and
    // the placement are stored), then the main button, and answers the question with
    // separate files.
    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* form = qobject_cast<print::TPrintForm*>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->setGeometry(40, 30, 720, 640);
        QTest::mouseClick(form->PrinterFrame->b_Apply, Qt::LeftButton);
        QTest::mouseClick(form->PrinterFrame->b_Print, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    ui.ModalAnswers.append(PrAnswerQuery(false));
    int32_t cancel = -1;
    ASSERT_EQ(show(1, intptr_t(parent.winId()), 1, PrU16(folder), u"Wydruk formularzy", &cancel), 0) << failure();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    ExpectSound(File(kFirst + QStringLiteral(".PDF")), 3);
    // Mode 1 keeps the window's placement with the client.
    const QStringList requests = Log();
    EXPECT_TRUE(requests.contains(QStringLiteral("load 3|PrintWindow")));
    EXPECT_TRUE(requests.contains(QStringLiteral("save 3|PrintWindow")));
    EXPECT_EQ(Stored(3, QStringLiteral("PrintWindow")), QStringLiteral("left=40,top=30,width=720,height=640,state=0"));
    EXPECT_EQ(closed(), 1);
}

TEST_F(PrintRoadTest, OrdinaryWindowsStayOpenUntilTheUserPrints)
{
    // Modes 0 and 3 (no multi-document main window here) show an ordinary window owned
    // by the client's window; Show returns at once.
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 0)
            TwoReturns();
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QFile::remove(File(name));
        QWidget parent;
        parent.show();
        ASSERT_EQ(show(mode, intptr_t(parent.winId()), 1, PrU16(folder), u"Wydruk formularzy", nullptr), 0)
            << failure();
        print::TPrintForm* form = ShownWindow();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isWindow());
        EXPECT_EQ(form->parentWidget(), &parent);
        EXPECT_EQ(form->windowTitle(),
                  QStringLiteral("Drukowanie, tworzenie PDF, wysyłanie e-mail: Wydruk formularzy"));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        const int closedBefore = closed();
        ui.ModalAnswers.append(PrAnswerQuery(true));
        ui.DialogAnswers.append(QStringList{File(QStringLiteral("Razem.PDF"))});
        QTest::mouseClick(form->PrinterFrame->b_Print, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ShownWindow(), nullptr); // done: the window closed itself
        EXPECT_EQ(closed(), closedBefore + 1);
        ExpectSound(File(QStringLiteral("Razem.PDF")), 7);
    }
}

TEST_F(PrintRoadTest, AnEmbeddedWindowPrintsAndLeavesTheClientsWindowOpen)
{
    TwoReturns();
    // Mode 2: the client hands a panel of its window; the print window lives inside it.
    QWidget program;
    program.resize(1000, 760);
    auto* panel = new QWidget(&program);
    panel->setGeometry(150, 20, 840, 720);
    const intptr_t handle = intptr_t(panel->winId());
    program.show();
    ASSERT_EQ(show(2, handle, 1, PrU16(folder), u"Wydruk formularzy", nullptr), 0) << failure();
    auto* form = panel->findChild<print::TPrintForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    ui.ModalAnswers.append(PrAnswerQuery(false));
    QTest::mouseClick(form->PrinterFrame->b_Print, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->findChild<print::TPrintForm*>(), nullptr); // done: it closed itself
    EXPECT_TRUE(program.isVisible());
    EXPECT_EQ(closed(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    ExpectSound(File(kSecond + QStringLiteral(".PDF")), 3);
    EXPECT_FALSE(Log().contains(QStringLiteral("save 3|PrintWindow")));
}

#endif
