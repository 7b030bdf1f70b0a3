/*
 * Runs the forms manager against an HTTPS server on the loopback that plays the form service. A
 * reload may ask it for the catalogue, and a download asks for the information of each symbol and
 * then fetches the files named there. The tests fill the answer tables first, start the operation,
 * and then compare the manager's error texts, the requests the server saw and the files in the
 * forms folder. A download that is not modal ends through events of the main thread, so such a
 * test has to run them before it looks at the outcome.
 */
#include "core/net/internetsettings.h"
#include "interfaces/enginedocument.h"
#include "store/catalogue/offlinefiles.h"
#include "store/storelimits.h"
#include "tests/store/catalogue_archives.h"
#include "tests/store/forms_fixture.h"
#include "tests/support/loopbackserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

using platform::IntfPtr;
using testsupport::LoopbackServer;
using testsupport::Reply;
using testsupport::Request;

// Writes each progress call down as one short text, so a test can compare order and flags
// together.
class RecordingDownloads final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadProgress>
{
public:
    void DownloadWork(interfaces::IFormularzeZUV_DownloadForms* Forms, int32_t Index, bool& BreakForm,
                      bool& BreakAll) override
    {
        // The text is the index, then S if a forms object came along, F for BreakForm and A for
        // BreakAll, with a dash for each one missing. \"0 SF-\" is thus index 0 with the object
        // and BreakForm set. It is taken before the flag is changed below, so it shows what the
        // caller passed in.
        calls << QStringLiteral("%1 %2%3%4")
                     .arg(Index)
                     .arg(QChar(Forms ? u'S' : u'-'), QChar(BreakForm ? u'F' : u'-'), QChar(BreakAll ? u'A' : u'-'));
        // Calls made while forms are still being queued carry no forms object, so this breaks the
        // queueing and not a running transfer.
        if (breakQueueing && !Forms)
            BreakAll = true;
    }
    QStringList calls;
    bool breakQueueing = false;
};

// The maker's server on the loopback: the form service answers from tables the
// test fills, files come from a table of paths.
class FormsServer : public testsupport::FormsFixture
{
protected:
    // The host, with its port known only at run time, and the CA file are set before the manager
    // is made and asked for anything.
    void SetUp() override
    {
        FormsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(temp));
        server.SetHandler([this](const Request& r) { return Answer(r); });
        hostPort = QStringLiteral("127.0.0.1:%1").arg(server.Port());
        store::SetFormServiceHost(hostPort);
        // The test server's certificate comes from the test fixtures, so the client has to be
        // given their CA file for the connection to succeed.
        store::SetFormServiceCAFile(testsupport::CertFolder() + u"/ca.pem"_qs);
        manager = Manager();
        core::TTarn2LIBInternetSettings direct;
        // Keeps a proxy configured on the machine from standing between the client and the
        // loopback.
        direct.SetIgnoreProxy(true);
        manager->SetInternetSettings(direct.asString());
    }
    void TearDown() override
    {
        // The fixture's own reference must go first, or the count below could not reach zero.
        manager.Reset();
        // No download still holds the manager.
        EXPECT_EQ(store::FormsManagerCount(), 0);
        store::SetFormServiceCAFile(QString());
        FormsFixture::TearDown();
    }

    Reply Answer(const Request& r)
    {
        // Shared with Offer, so a lookup cannot meet a table that is being changed.
        QMutexLocker lock(&mutex);
        const QByteArray target = r.target;
        if (target.startsWith("/external/ask.php?ask=1&"))
            return catalogue;
        if (target.startsWith("/external/ask.php?ask=3&p1=")) {
            // The prefix tested above is 27 characters long, so \"PIT-37&ID=...\" remains and the
            // part before the first & is the symbol. It is split before it is decoded, so an
            // encoded & stays inside the symbol.
            const QByteArray symbol = target.mid(27).split('&').value(0);
            return info.value(QString::fromUtf8(QByteArray::fromPercentEncoding(symbol)),
                              Reply{404, "Not Found", "nie ma"});
        }
        // The whole target must match the table's key as it was sent, without decoding. Whatever
        // the test did not list is answered as a missing file.
        return files.value(QString::fromUtf8(target), Reply{404, "Not Found", "nie ma"});
    }
    // The form-information answer of a symbol: a first line, then "0,address,size".
    void Offer(const QString& symbol, const QString& path, qint64 size = 0)
    {
        QMutexLocker lock(&mutex);
        // A second offer for the same symbol replaces the first. The size is only what the service
        // claims: a file offered with the default 0 is still downloaded and kept.
        info.insert(symbol,
                    Reply{200, "OK", "FORMULARZ\r\n0," + Url(path).toUtf8() + ',' + QByteArray::number(size) + "\r\n"});
    }
    QString Url(const QString& path) const { return u"https://"_qs + hostPort + path; }
    // In the order of arrival and from the start of the test, so a test with several operations
    // counts them all together.
    QStringList Targets() const
    {
        QStringList out;
        for (const Request& r : server.Requests())
            out << QString::fromUtf8(r.target);
        return out;
    }
    QByteArray ArchiveOf(const QString& name, const QString& content)
    {
        const QString file = QDir(root.path()).filePath(u"a.7z"_qs);
        // A fatal ASSERT needs a function returning void, so the helpers that return a value use
        // EXPECT and carry on.
        EXPECT_TRUE(testsupport::WriteArchive(file, {{name, content.toUtf8()}}));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Valid only while the fixture holds the manager. After manager.Reset() the cast gives null,
    // and there is nothing to refer to.
    store::TMainVovuVOZOvi_ver1_0& Own() { return *dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get()); }
    // Runs the main thread's events until the manager let its download go.
    bool WaitForEnd()
    {
        // Bounds the wait at thirty seconds. The state is read once more after the loop, so a
        // download that hangs gives false instead of blocking the run.
        QDeadlineTimer deadline(30000);
        while (Own().DownloadForms() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return !Own().DownloadForms();
    }
    QStringList ErrorTexts()
    {
        QStringList out;
        for (int32_t i = 0; i < manager->LastErrorCount(); ++i)
            out << manager->GetLastErrors(i)->Text();
        return out;
    }

    LoopbackServer server{LoopbackServer::Mode::Https, testsupport::FixtureIdentity(QStringLiteral("server"))};
    QString hostPort;
    QMutex mutex;
    // Until a test sets it, the catalogue query is answered with 404 and therefore fails.
    Reply catalogue{404, "Not Found", ""};
    // Keyed by the decoded symbol, while the table of files is keyed by the raw path.
    QHash<QString, Reply> info;
    QHash<QString, Reply> files;
    IntfPtr<interfaces::IMainVovuVOZOvi_ver1_1> manager;
};

QByteArray ZlibBody(const QString& text)
{
    // With those four bytes in front, the body would no longer begin as a zlib stream.
    return qCompress(text.toUtf8()).mid(4); // without Qt's length prefix
}

TEST_F(FormsServer, TheServersCatalogueJoinsTheFolders)
{
    WriteModule(QStringLiteral("own.q3m"), QStringLiteral("SY=OWN\nGS=OWN\nIV=1\n"));
    // The first line is a heading and no form. The two complete lines become entries, while the
    // last, with five positions, is dropped, so with the module from the folder the count is 3. In
    // the tenth position, 1 makes the form current and 2 makes it a test version.
    catalogue = Reply{200, "OK",
                      ZlibBody(u"naglowek\r\n"
                               "PIT-37,PIT,\"Zeznanie PIT-37\",https://formy/PIT37,x,PIT37,0,0,0,1,<SE>Podatki</SE>\r\n"
                               "VAT-7,VAT,Deklaracja,https://formy/VAT7,x,VAT7,0,0,0,2\r\n"
                               "krotka,linia,tylko,piec,pozycji\r\n"_qs)};
    // The first mode governs reading the folders and the second the query to the server. Both are
    // on here, so the two sources have to be merged.
    manager->Reload(interfaces::ut_planned, interfaces::ut_now, nullptr, temp, QStringLiteral("ID \"1\""));
    EXPECT_EQ(ErrorTexts(), QStringList());
    ASSERT_EQ(manager->FormCount(), 3);
    const auto pit = manager->Get_FormBySymbol(u"PIT-37"_qs);
    ASSERT_TRUE(pit);
    EXPECT_FALSE(pit->OffLine());
    EXPECT_TRUE(pit->Current());
    EXPECT_EQ(pit->Title(), QStringLiteral("Zeznanie PIT-37"));
    EXPECT_EQ(pit->ModuleName(), QStringLiteral("PIT37"));
    EXPECT_EQ(pit->SectionCount(), 1);
    const auto vat = manager->Get_FormBySymbol(u"VAT-7"_qs);
    EXPECT_TRUE(vat->TestVersion());
    EXPECT_FALSE(vat->Current());
    // Only the form found in the folder counts as offline; the server's entries have no file yet.
    EXPECT_TRUE(manager->Get_FormBySymbol(u"OWN"_qs)->OffLine());
    EXPECT_NE(Own().Catalogue()->LastOnlineDate(), 0);
    // The identifier travels quoted and percent-encoded.
    ASSERT_EQ(Targets().size(), 1);
    // The quotes around the identifier are added by the client. Those inside it are encoded as
    // they are, not doubled.
    EXPECT_EQ(Targets()[0], QStringLiteral("/external/ask.php?ask=1&p1=0&arch=zip&ID=%22ID%20%221%22%22"));
    // The host got the catalogue with the server's items.
    EXPECT_TRUE(host->texts.value(forms).contains(u"PIT37.q3m="_qs));
}

TEST_F(FormsServer, ACatalogueQueryThatFailsLeavesTheCatalogueAlone)
{
    struct Case
    {
        // The first case carries a well-formed packed catalogue, so only the status 500 can make
        // it fail. The second has a good status and a body that is not packed.
        const char* name;
        Reply reply;
    } cases[] = {
        {"server error", Reply{500, "Internal Server Error", ZlibBody(u"x\r\nA,A,A,u,x,A,0,0,0,1\r\n"_qs)}},
        {"not zlib", Reply{200, "OK", "A,A,A,u,x,A"}},
        // The client follows no redirection: the other host is never asked.
        {"redirect", Reply{302, "Found", "", {"Location: https://localhost:1/external/ask.php"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = c.reply;
        // The server's list grows over all the cases, so each one compares with the count before
        // it. One more request means neither a retry nor a followed redirection.
        const int requests = int(server.Requests().size());
        // The folders are not read here, so a form in the catalogue could only have come from the
        // refused answer.
        manager->Reload(interfaces::ut_none, interfaces::ut_now, nullptr, temp, QString());
        EXPECT_EQ(ErrorTexts(), QStringList{u"Nie powiodła się aktualizacja listy formularzy z internetu."_qs});
        EXPECT_EQ(manager->FormCount(), 0);
        EXPECT_EQ(Own().Catalogue()->LastOnlineDate(), 0);
        EXPECT_EQ(int(server.Requests().size()), requests + 1);
    }
}

TEST_F(FormsServer, ADownloadedArchiveIsUnpackedIntoTheFolderAndRead)
{
    const QByteArray archive = ArchiveOf(u"PIT37.q3m"_qs, u"SY=PIT-37\nGS=PIT\nIV=30\n"_qs);
    files.insert(u"/pliki/PIT37.q3p"_qs, Reply{200, "OK", archive});
    // The service names the file with the ending .q_p, while the server holds it only as .q3p.
    // Without the rewriting, the fetch would get a 404.
    Offer(u"PIT-37"_qs, u"/pliki/PIT37.q_p"_qs, archive.size());
    const auto progress = core::NewIntf<RecordingDownloads>();
    manager->Download(u"PIT-37"_qs, progress.Get(), false, u"ID"_qs);
    // The call returns while the transfer is still running. If the download had already ended, the
    // error texts in the message tell why.
    ASSERT_TRUE(Own().DownloadForms()) << ErrorTexts().join(u'\n').toStdString();
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(ErrorTexts(), QStringList());
    const auto pit = manager->Get_FormBySymbol(u"PIT-37"_qs);
    ASSERT_TRUE(pit);
    EXPECT_TRUE(pit->OffLine());
    EXPECT_EQ(pit->IntVersion(), 30);
    EXPECT_TRUE(QFileInfo(QDir(forms).filePath(u"PIT37.q3m"_qs)).isFile());
    // Asked once, fetched under the rewritten name.
    EXPECT_EQ(Targets(), (QStringList{u"/external/ask.php?ask=3&p1=PIT-37&ID=%22ID%22"_qs, u"/pliki/PIT37.q3p"_qs}));
    // The caller heard of the queued form, of the file and of the end.
    ASSERT_GE(progress->calls.size(), 3);
    // Index -1 belongs to no single file. The first call comes without a forms object, and the
    // last has the object and BreakAll set.
    EXPECT_EQ(progress->calls.first(), QStringLiteral("-1 ---"));
    EXPECT_TRUE(progress->calls.contains(u"0 SF-"_qs)) << progress->calls.join(u',').toStdString();
    EXPECT_EQ(progress->calls.last(), QStringLiteral("-1 S-A"));
}

TEST_F(FormsServer, RefusedAndUnansweredFormsAreErrorsAndNothingIsFetched)
{
    // Gives NONE a title in the catalogue, which is why its error text below ends with \"Brak.\"
    // after the symbol.
    WriteModule(QStringLiteral("none.q3m"), QStringLiteral("SY=NONE\nGS=N\nST=Brak\n"));
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    // Each address is refused for a reason of its own: the ending .sh here, then encoded path
    // separators with dots, another host, and plain http.
    Offer(u"EVIL"_qs, u"/pliki/evil.sh"_qs);
    Offer(u"DOTS"_qs, u"/pliki/..%2F..%2Fx.q3m"_qs);
    info.insert(u"AWAY"_qs, Reply{200, "OK", "X\r\n0,https://example.org/pliki/away.q3m,10\r\n"});
    info.insert(u"PLAIN"_qs, Reply{200, "OK", "X\r\n0,http://" + hostPort.toUtf8() + "/pliki/plain.q3m\r\n"});
    // An answer without a second line counts as no information, whereas a second line without an
    // address counts as faulty information. The two have different error texts.
    info.insert(u"NONE"_qs, Reply{200, "OK", "tylko jedna linia"});
    info.insert(u"NOADDR"_qs, Reply{200, "OK", "X\r\n0\r\n"});
    // Symbols are separated by line breaks and handled in that order, so the errors can be checked
    // by position. One refused form does not stop the next.
    manager->Download(u"EVIL\r\nDOTS\r\nAWAY\r\nPLAIN\r\nNONE\r\nNOADDR"_qs, nullptr, false, QString());
    EXPECT_FALSE(Own().DownloadForms()) << "an empty set ends the download at once";
    const QStringList errors = ErrorTexts();
    ASSERT_EQ(errors.size(), 6) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(u"Odrzucono adres pliku formularza o symbolu EVIL: "_qs));
    EXPECT_TRUE(errors[1].startsWith(u"Odrzucono adres pliku formularza o symbolu DOTS: "_qs));
    EXPECT_TRUE(errors[2].startsWith(u"Odrzucono adres pliku formularza o symbolu AWAY: "_qs));
    EXPECT_TRUE(errors[3].startsWith(u"Odrzucono adres pliku formularza o symbolu PLAIN: "_qs));
    EXPECT_EQ(errors[4], QStringLiteral("Nie można uzyskać informacji o formularzu (NONE) Brak."));
    EXPECT_EQ(errors[5], QStringLiteral("Wystąpił błąd w informacji o formularzu o symbolu NOADDR."));
    // The refused addresses must not be asked at all, so the server may have seen information
    // queries only.
    for (const QString& target : Targets())
        EXPECT_TRUE(target.startsWith(u"/external/ask.php?ask=3&"_qs)) << target.toStdString();
    EXPECT_EQ(manager->FormCount(), 1) << "the end of the download reloaded the folder";
}

TEST_F(FormsServer, NoAnswerStopsTheWholeDownload)
{
    // Unlike a bad answer with status 200, which costs only its own form, a failed query ends the
    // whole download. SECOND has a good offer, so only the stop can explain why it is not asked
    // for.
    info.insert(u"FIRST"_qs, Reply{500, "Internal Server Error", "awaria"});
    Offer(u"SECOND"_qs, u"/pliki/second.q3m"_qs);
    manager->Download(u"FIRST\r\nSECOND"_qs, nullptr, false, QString());
    EXPECT_FALSE(Own().DownloadForms());
    EXPECT_EQ(ErrorTexts(), QStringList{u"Nie można uzyskać połączenia z serwerem."_qs});
    EXPECT_EQ(Targets().size(), 1);
}

TEST_F(FormsServer, AFileTheServerFailsIsReportedAtTheEnd)
{
    files.insert(u"/pliki/ok.q3m"_qs, Reply{200, "OK", "SY=OK\nGS=OK\n"});
    files.insert(u"/pliki/broken.q3m"_qs, Reply{500, "Internal Server Error", "awaria"});
    Offer(u"OK"_qs, u"/pliki/ok.q3m"_qs);
    Offer(u"BROKEN"_qs, u"/pliki/broken.q3m"_qs);
    // The good file is queued together with the broken one, to show that it still reaches the
    // folder.
    manager->Download(u"OK\r\nBROKEN"_qs, nullptr, false, QString());
    ASSERT_TRUE(WaitForEnd());
    // The file's own error, then the report; a set with a failed file is not read
    // into the catalogue (the next reload reads it).
    const int32_t count = manager->LastErrorCount();
    ASSERT_EQ(count, 2) << ErrorTexts().join(u'|').toStdString();
    const QString failure = u"Pliku "_qs + Url(u"/pliki/broken.q3m"_qs) + u" nie udało się pobrać"_qs;
    EXPECT_EQ(manager->GetLastErrors(0)->Text(), failure);
    EXPECT_EQ(manager->GetLastErrors(0)->Range(), interfaces::er_Mid);
    const auto report = manager->GetLastErrors(1);
    EXPECT_EQ(report->Text(), QStringLiteral("Podczas pobierania plików z serwera wystąpiły błędy."));
    // The report numbers the failures it gathers, so the single one here appears as \"(1) \"
    // followed by the text of the file's own error.
    EXPECT_EQ(report->Extended(), u"(1) "_qs + failure);
    EXPECT_EQ(report->Range(), interfaces::er_Mid);
    EXPECT_FALSE(report->Single());
    EXPECT_FALSE(QFileInfo::exists(QDir(forms).filePath(u"broken.q3m"_qs)));
    EXPECT_TRUE(QFileInfo(QDir(forms).filePath(u"ok.q3m"_qs)).isFile());
}

TEST_F(FormsServer, MarkedEntriesAreDownloadedAndOneAddressIsFetchedOnce)
{
    WriteModule(QStringLiteral("d1.q3m"), QStringLiteral("SY=DUP1\nGS=D\nIV=1\n"));
    WriteModule(QStringLiteral("d2.q3m"), QStringLiteral("SY=DUP2\nGS=D\nIV=1\n"));
    // Left unmarked, to show that the download without a symbol list takes only the marked
    // entries.
    WriteModule(QStringLiteral("x.q3m"), QStringLiteral("SY=X\nGS=X\nIV=1\n"));
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, temp, QString());
    manager->Get_FormBySymbol(u"DUP1"_qs)->SetForDownload(true);
    manager->Get_FormBySymbol(u"DUP2"_qs)->SetForDownload(true);
    const QByteArray dup = "SY=DUP\nGS=D\nIV=2\n";
    files.insert(u"/pliki/dup.q3m"_qs, Reply{200, "OK", dup});
    Offer(u"DUP1"_qs, u"/pliki/dup.q3m"_qs, dup.size());
    Offer(u"DUP2"_qs, u"/pliki/dup.q3m"_qs, dup.size());
    // Modal: the transfer runs in this call, and its end is handled before it returns.
    manager->Download(nullptr, true, QString());
    EXPECT_FALSE(Own().DownloadForms());
    EXPECT_EQ(ErrorTexts(), QStringList());
    EXPECT_EQ(Targets().filter(u"/pliki/"_qs), QStringList{u"/pliki/dup.q3m"_qs});
    // Two information queries and one file. The entries are asked for one by one, and only the
    // shared address is merged.
    EXPECT_EQ(Targets().size(), 3);
    // Read at once, though the folder changed within the second of the last scan.
    EXPECT_TRUE(manager->Get_FormBySymbol(u"DUP"_qs));
}

TEST_F(FormsServer, ABreakWhileQueueingLeavesAtOnce)
{
    Offer(u"A"_qs, u"/pliki/a.q3m"_qs);
    Offer(u"B"_qs, u"/pliki/b.q3m"_qs);
    const auto progress = core::NewIntf<RecordingDownloads>();
    // The break is given in the first progress call, which comes after A was asked for and before
    // B. Hence one request and one call.
    progress->breakQueueing = true;
    manager->Download(u"A\r\nB"_qs, progress.Get(), false, QString());
    EXPECT_EQ(Targets().size(), 1);
    EXPECT_EQ(progress->calls, QStringList{u"-1 ---"_qs});
    EXPECT_FALSE(Own().DownloadForms());
    // Nothing holds the manager any more but this test.
    manager.Reset();
    EXPECT_EQ(store::FormsManagerCount(), 0);
}

TEST_F(FormsServer, AnswersAreReadOnlyUpToTheirLimits)
{
    // A catalogue of some hundred lines, a few kilobytes packed.
    QString text = u"naglowek\r\n"_qs;
    // The multiplication scatters the title numbers (0, 7919, 5831 and so on), so the lines do not
    // pack down to almost nothing. A line has some fifty characters, so the text holds several
    // hundred forms.
    for (int i = 0; text.size() < 40000; ++i)
        text += QStringLiteral("F%1,G,\"Tytuł %2\",https://formy/F%1,x,F%1,0,0,0,1\r\n").arg(i).arg(i * 7919 % 10007);
    catalogue = Reply{200, "OK", ZlibBody(text)};
    const qint64 packed = catalogue.body.size();
    // The limit applies to the packed body and is inclusive: one byte less refuses the answer, and
    // exactly its size lets it through. After the refusal the catalogue must be empty, not partly
    // filled.
    store::StoreLimits().CatalogueAnswerBytes = packed - 1;
    manager->Reload(interfaces::ut_none, interfaces::ut_now, nullptr, temp, QString());
    EXPECT_EQ(ErrorTexts(), QStringList{u"Nie powiodła się aktualizacja listy formularzy z internetu."_qs});
    EXPECT_EQ(manager->FormCount(), 0);
    store::StoreLimits().CatalogueAnswerBytes = packed;
    manager->Reload(interfaces::ut_none, interfaces::ut_now, nullptr, temp, QString());
    EXPECT_EQ(ErrorTexts(), QStringList());
    EXPECT_GT(manager->FormCount(), 100);

    // The information of a form: the address comes first, the padding passes the limit.
    store::StoreLimits().FormInfoAnswerBytes = 1024;
    {
        QMutexLocker lock(&mutex);
        // Entered by hand, since Offer cannot add padding. The address lies complete within the
        // first 1024 bytes, so a client that cut the answer at the limit would go on and fetch the
        // file. The answer has to be refused as a whole.
        info.insert(u"F1"_qs,
                    Reply{200, "OK",
                          "FORMULARZ\r\n0," + Url(u"/pliki/F1.q3m"_qs).toUtf8() + ",10\r\n" + QByteArray(2000, ' ')});
    }
    manager->Download(u"F1"_qs, nullptr, false, u"ID"_qs);
    // Fatal on purpose, because the next check takes the error at index 0.
    ASSERT_EQ(ErrorTexts(), QStringList{u"Nie można uzyskać połączenia z serwerem."_qs});
    EXPECT_EQ(manager->GetLastErrors(0)->Extended(),
              u"Odpowiedź serwera jest większa niż 1 kB i nie została odczytana."_qs);
    EXPECT_FALSE(Targets().contains(u"/pliki/F1.q3m"_qs));
    EXPECT_FALSE(Own().DownloadForms());
}

} // namespace
