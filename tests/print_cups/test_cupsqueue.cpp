// The printer of the print system through a real CUPS scheduler: a cupsd of the test's
// own (its own configuration, socket and spool in a temporary folder, CUPS_SERVER set
// before anything asks CUPS) with one queue whose backend writes each job into a file.
// Where the scheduler cannot start here, the test is skipped with the reason. The test
// has a binary of its own: Qt's print support asks CUPS once per process, and a test
// that ran before in the same process would have asked the system's scheduler.
#include "print/engine/printerclasses.h"
#include "tests/print/engine/print_fixture.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>

namespace {

// Returns an empty string on success and a message otherwise, so the caller can join several
// results with += and test the sum once. A short write counts as a failure too.
QString CupsWriteFile(const QString& path, const QByteArray& text, QFile::Permissions mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return QStringLiteral("cannot write ") + path;
    file.close();
    file.setPermissions(mode);
    return {};
}

// Each test starts a scheduler in SetUp and stops it in TearDown. StartScheduler works in a fixed
// order: folders, configuration and backend on disk, CUPS_SERVER in the environment, the daemon,
// its socket, and last the queue, which lpadmin can add only once the socket answers.
class CupsQueueTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        PrintEngineTest::SetUp();
        const QString reason = StartScheduler();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when the daemon may never have started. A
        // running one is asked to end and is killed only after five seconds without an answer.
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(5000))
                cupsd.kill();
        }
        PrintEngineTest::TearDown();
    }

    // Empty when the scheduler runs with the queue "fzq"; otherwise why not.
    QString StartScheduler()
    {
        const QString daemon = QStringLiteral("/usr/sbin/cupsd");
        const QString exec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");
        const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"));
        // All three programs are checked up front, so a machine without them skips the test before
        // any file is made.
        if (!QFileInfo(daemon).isExecutable() || !QFileInfo(exec).isExecutable() || lpadmin.isEmpty())
            return QStringLiteral("cupsd, cups-exec or lpadmin is not installed (cups-daemon, cups-client)");
        // The scheduler runs its backend as the user lp: the folders must be open to it.
        const QString base = Path(QStringLiteral("cups"));
        // Mode 755: others may enter and read, but only the owner writes. The root folder needs it
        // as well, because a closed parent would bar the way to everything below it.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(root.path(), open);
        // The empty first entry creates the base folder itself.
        for (const char* sub : {"", "/spool", "/cache", "/state", "/tmp", "/log", "/out", "/bin", "/bin/backend",
                                "/bin/daemon", "/bin/filter"})
            QDir().mkpath(base + QString::fromLatin1(sub));
        QFile::setPermissions(base, open);
        QFile::setPermissions(base + QStringLiteral("/bin"), open);
        QFile::setPermissions(base + QStringLiteral("/bin/backend"), open);
        QFile::setPermissions(base + QStringLiteral("/bin/daemon"), open);
        // The backend may run as another user and has to create its output here, so this folder
        // alone is writable for all.
        QFile::setPermissions(base + QStringLiteral("/out"), open | QFile::WriteGroup | QFile::WriteOther);
        // ServerBin below points at the test's own bin folder, so the scheduler looks for its
        // helper there and not in the system's folder; the link provides it.
        QFile::link(exec, base + QStringLiteral("/bin/daemon/cups-exec"));
        socket = base + QStringLiteral("/cups.sock");
        out = base + QStringLiteral("/out/job.prn");
        // The base folder was just made by this process, so its owner is the user running the
        // test. Only a root scheduler can switch to the user lp; otherwise the User and Group
        // lines are left out.
        const bool asRoot = QFileInfo(base).ownerId() == 0;
        QString error = CupsWriteFile(base + QStringLiteral("/cupsd.conf"),
                                      "Listen " + socket.toUtf8()
                                          + "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                            "</Policy>\n",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const QByteArray b = base.toUtf8();
        error += CupsWriteFile(base + QStringLiteral("/cups-files.conf"),
                               "ServerRoot " + b + "\nServerBin " + b + "/bin\nRequestRoot " + b + "/spool\nCacheDir "
                                   + b + "/cache\nStateDir " + b + "/state\nTempDir " + b + "/tmp\nErrorLog " + b
                                   + "/log/error_log\nAccessLog " + b + "/log/access_log\nPageLog " + b
                                   + "/log/page_log\n" + (asRoot ? QByteArray("User lp\nGroup lp\n") : QByteArray())
                                   + "SystemGroup root\nSandboxing Relaxed\n",
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // The file name is the scheme of the queue's address, fzfile:, by which CUPS finds the
        // backend. Without arguments the script lists its device; with a job it reads the file
        // named in the sixth argument, or standard input if there is none. It writes to a .tmp
        // name and renames it at the end, so the test, which waits for the final name, never opens
        // half a job.
        error +=
            CupsWriteFile(base + QStringLiteral("/bin/backend/fzfile"),
                          "#!/bin/sh\n"
                          "if [ $# -eq 0 ]; then echo 'direct fzfile \"Unknown\" \"Test file queue\"'; exit 0; fi\n"
                          "out=\"${DEVICE_URI#fzfile:}\"\n"
                          "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.tmp\"; else cat > \"$out.tmp\"; fi\n"
                          "chmod 644 \"$out.tmp\"; mv \"$out.tmp\" \"$out\"\n",
                          open);
        if (!error.isEmpty())
            return error;

        // Before anything in this process asks CUPS.
        qputenv("CUPS_SERVER", socket.toUtf8());
        // With -f the daemon stays in the foreground, so this QProcess is the scheduler itself and
        // its state and exit can be watched.
        cupsd.start(daemon,
                    {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/cupsd.conf"),
                     QStringLiteral("-s"), base + QStringLiteral("/cups-files.conf")});
        if (!cupsd.waitForStarted(5000))
            return QStringLiteral("cupsd does not start");
        // The daemon runs before it listens. The socket file is polled every 50 ms for up to ten
        // seconds, and the wait ends early if the daemon dies.
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(socket) && !deadline.hasExpired() && cupsd.state() == QProcess::Running)
            QThread::msleep(50);
        if (!QFileInfo::exists(socket))
            return QStringLiteral("cupsd ends or opens no socket: ") + QString::fromUtf8(cupsd.readAllStandardError());
        QProcess admin;
        // lpadmin inherits CUPS_SERVER and so talks to the test's scheduler. -E after the name
        // enables the queue and lets it accept jobs; what follows fzfile: is the path the backend
        // writes to.
        admin.start(lpadmin,
                    {QStringLiteral("-p"), QStringLiteral("fzq"), QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("fzfile:") + out});
        if (!admin.waitForFinished(20000) || admin.exitCode() != 0)
            return QStringLiteral("lpadmin cannot add the queue: ") + QString::fromUtf8(admin.readAllStandardError());
        return {};
    }

    // Lives as long as the fixture, so the scheduler serves the whole test body.
    QProcess cupsd;
    QString socket;
    QString out;
    // The print system's own list, not the tests' printers.
    platform::ScopedService<print::PrinterListService> systemList{print::PrinterListService::ServiceType()};
};

TEST_F(CupsQueueTest, AJobReachesTheQueue)
{
    if (!QPrinterInfo::availablePrinterNames().contains(QStringLiteral("fzq")))
        GTEST_SKIP() << "Qt's print support does not see the queue of the test's scheduler";
    EXPECT_TRUE(print::InstalledPrinters().Names.contains(QStringLiteral("fzq")));

    print::TPrinterDevice device;
    print::TTARN2LIBPrinter printer(&device);
    // Choosing the queue by its name has to switch the Qt printer to native output; with the PDF
    // format the job would go to a file and never reach CUPS.
    printer.SetID(QStringLiteral("fzq"));
    EXPECT_EQ(printer.ID(), u"fzq");
    EXPECT_EQ(device.Printer->outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(device.Printer->printerName(), u"fzq");
    EXPECT_TRUE(printer.DriverID().startsWith(u"1_"));
    const print::TPrinterMargins m = printer.PrinterMargins();
    EXPECT_GT(m.lpx, 0);
    EXPECT_GT(m.sheetWidth, 10000);
    EXPECT_GT(m.sheetHeight, 10000);
    // The settings record of the queue reads back into it.
    const QByteArray data = printer.PrinterData();
    printer.SetPrinterData(data);
    EXPECT_EQ(printer.PrinterData(), data);

    // Set before BeginDoc, because this title is expected as the Creator in the PDF at the end of
    // the test.
    ui.Title = QStringLiteral("Fendo ZUV standard");
    printer.SetTitle(QStringLiteral("Wydruk formularzy"));
    printer.BeginDoc();
    ASSERT_NE(printer.Canvas(), nullptr);
    printer.Canvas()->drawText(200, 200, QStringLiteral("Zeznanie roczne"));
    printer.EndDoc();

    // EndDoc only hands the job over; the scheduler runs the backend in its own time, so the file
    // is awaited for up to thirty seconds.
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(out) && !deadline.hasExpired())
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(out)) << "no job arrived in " << out.toStdString();
    QFile job(out);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    // Depending on the print support the job arrives as PDF or as PostScript, which starts with
    // %!; only the PDF form has the Creator checked.
    const QByteArray head = job.read(4);
    EXPECT_TRUE(head == "%PDF" || head.startsWith("%!")) << head.toStdString();
    // The job's PDF names the program that made it.
    if (head == "%PDF") {
        const QString creator = printtest::PdfInfoValue(out, QStringLiteral("Creator"));
        if (!printtest::RunPdfTool(QStringLiteral("pdfinfo"), {out}).Ran)
            GTEST_SKIP() << "pdfinfo not installed";
        EXPECT_EQ(creator, u"Fendo ZUV standard");
    }
}

} // namespace
