/*
 * Exercises a set of form downloads, from adding files to the text report of failures. The first
 * test fetches three files from a loopback HTTPS server through TFormularzeZUV_DownloadForms and
 * checks the saved file, the progress calls and the report. The second passes DownloadErrorReport
 * a FakeSet of prepared errors, so the wording can be checked without a network. In both, an Entry
 * carries the symbol and titles of the form a file belongs to.
 */
#include "store/update/downloadforms.h"

#include "core/base/interfacedobject.h"
#include "core/net/internetsettings.h"
#include "tests/support/loopbackserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using platform::IntfPtr;
using testsupport::LoopbackServer;
using testsupport::Reply;
using testsupport::Request;

class Entry : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDownloadFormEntry>
{
public:
    Entry(QString Symbol, QString ShortTitle, QString Title)
        : symbol_(std::move(Symbol)), short_(std::move(ShortTitle)), title_(std::move(Title))
    { }
    QString GetSymbol() override { return symbol_; }
    // May be empty, and the report then names the form by its full title: the PIT-37 entry appears
    // as "Zeznanie PIT-37 (PIT-37)", the VAT-7 entry as "VAT (VAT-7)".
    QString GetShortTitle() override { return short_; }
    QString GetTitle() override { return title_; }

private:
    QString symbol_, short_, title_;
};

class Progress
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadProgress>
{
public:
    QList<int32_t> Indexes;
    // BreakForm is looked at as the caller passed it, and the index is kept only when it is
    // already true. Neither flag is changed here.
    void DownloadWork(interfaces::IFormularzeZUV_DownloadForms* Forms, int32_t Index, bool& BreakForm, bool&) override
    {
        EXPECT_NE(Forms, nullptr);
        if (BreakForm)
            Indexes << Index;
    }
};

TEST(DownloadFormsTest, FilesKeepTheirEntryAndFailuresMakeTheReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LoopbackServer server(LoopbackServer::Mode::Https, testsupport::FixtureIdentity(QStringLiteral("server")));
    // The reply depends on the end of the path alone. broken.q3m matches neither test and so gets
    // the 500.
    server.SetHandler([](const Request& r) {
        if (r.target.endsWith("/ok.q3m"))
            return Reply{200, "OK", "module"};
        if (r.target.endsWith("/missing.q3m"))
            return Reply{404, "NOT FOUND", "no"};
        return Reply{500, "Internal Server Error", "err"};
    });
    const auto set = core::NewIntf<store::TFormularzeZUV_DownloadForms>();
    // The server presents a fixture certificate, so the set needs the fixture CA file to verify it
    // against.
    set->CAFile = testsupport::CertFolder() + QStringLiteral("/ca.pem");
    core::TTarn2LIBInternetSettings direct;
    // The server is on the local machine, so requests must go to it directly and not through a
    // configured proxy. The settings travel to the set as text.
    direct.SetIgnoreProxy(true);
    set->SetInternetSettings(direct.asString());
    const auto progress = core::NewIntf<Progress>();
    set->FOnProgress = progress;

    const auto pit = core::NewIntf<interfaces::IDownloadFormEntry, Entry>(QStringLiteral("PIT-37"), QString(),
                                                                          QStringLiteral("Zeznanie PIT-37"));
    const auto vat = core::NewIntf<interfaces::IDownloadFormEntry, Entry>(
        QStringLiteral("VAT-7"), QStringLiteral("VAT"), QStringLiteral("Deklaracja VAT-7"));
    // Add returns the zero-based position of the file, the same number that GetForms takes and the
    // progress callback reports.
    EXPECT_EQ(set->Add(vat, server.Url(QStringLiteral("/ok.q3m")), 0, dir.filePath(QStringLiteral("ok.q3m"))), 0);
    EXPECT_EQ(set->Add(pit, server.Url(QStringLiteral("/missing.q3m")), 0, dir.filePath(QStringLiteral("m.q3m"))), 1);
    EXPECT_EQ(set->Add(vat, server.Url(QStringLiteral("/broken.q3m")), 0, dir.filePath(QStringLiteral("b.q3m"))), 2);
    EXPECT_EQ(set->GetFileCount(), 3);
    ASSERT_TRUE(set->GetForms(1));
    // Comparing pointers shows that the set hands back the very entry it was given, not a copy.
    EXPECT_EQ(set->GetForms(1)->GetForm().Get(), pit.Get());
    // With three files the valid indexes are 0 to 2. One past the end and a negative index both
    // give a null pointer.
    EXPECT_FALSE(set->GetForms(3));
    EXPECT_FALSE(set->GetForms(-1));

    // The result is true although two of the three files fail, so success here does not mean that
    // each file arrived. Failures have to be taken from the files or the report.
    ASSERT_TRUE(set->Download(true));
    // Every file reports, in order.
    QList<int32_t> files = progress->Indexes;
    // std::unique merges only neighbouring equal values. Repeated calls for one file collapse, as
    // 0,0,1,2 becomes 0,1,2, but an interleaved 0,1,0,2 would stay as it is and fail the
    // comparison.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    EXPECT_EQ(files, (QList<int32_t>{0, 1, 2}));
    QFile ok(dir.filePath(QStringLiteral("ok.q3m")));
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    EXPECT_EQ(ok.readAll(), QByteArray("module"));

    // The failed files, each with its code first.
    const QStringList report = store::DownloadErrorReport(*set).split(QStringLiteral("\r\n"));
    // The successful file adds no line. A line break after the last entry would make split return
    // a third, empty item, so this count also shows that breaks stand only between entries.
    ASSERT_EQ(report.size(), 2) << store::DownloadErrorReport(*set).toStdString();
    EXPECT_TRUE(report[0].startsWith(QStringLiteral("(1) "))) << report[0].toStdString();
    // The file was to be saved as m.q3m, so the name found here is the one from the requested
    // address, not from the destination.
    EXPECT_TRUE(report[0].contains(QStringLiteral("missing.q3m"))) << report[0].toStdString();
    EXPECT_TRUE(report[1].contains(QStringLiteral("broken.q3m"))) << report[1].toStdString();
}

// A set whose files failed as the test says.
class FakeFile : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadForm>
{
public:
    FakeFile(IntfPtr<interfaces::IDownloadFormEntry> Form, int32_t Code, const QString& Message)
        : form_(std::move(Form))
    {
        // Code 0 with an empty message leaves error_ null, which is how a file without a failure
        // looks to the report. Either one alone is enough to create an error.
        if (!Message.isEmpty() || Code)
            error_ = core::NewIntf<core::ITarn2LIBDownloadFilesError, core::TTarn2LIBDownloadFilesError>(Code, Message);
    }
    QString GetDestFileName() override { return {}; }
    bool GetDownloadIsEnd() override { return true; }
    IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override { return error_; }
    int64_t GetProgressPosition() override { return 0; }
    int64_t GetSize() override { return 0; }
    QString GetURL() override { return {}; }
    IntfPtr<interfaces::IDownloadFormEntry> GetForm() override { return form_; }

private:
    IntfPtr<interfaces::IDownloadFormEntry> form_;
    IntfPtr<core::ITarn2LIBDownloadFilesError> error_;
};

class FakeSet : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadForms>
{
public:
    // Tests fill this list directly, since Add stores nothing and returns -1.
    QList<IntfPtr<interfaces::IFormularzeZUV_DownloadForm>> Files;
    int32_t Add(const IntfPtr<interfaces::IDownloadFormEntry>&, const QString&, int32_t, const QString&) override
    {
        return -1;
    }
    bool Download(bool) override { return false; }
    bool GetFinished() override { return true; }
    int32_t GetFileCount() override { return int32_t(Files.size()); }
    // QList::value gives a null pointer for an index outside the list, matching what the first
    // test expects of the real set.
    IntfPtr<interfaces::IFormularzeZUV_DownloadForm> GetForms(int32_t Index) override { return Files.value(Index); }
    IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override { return {}; }
    int32_t GetMaxThreadCount() override { return 1; }
    void SetMaxThreadCount(int32_t) override { }
    int64_t GetProgressAll() override { return 0; }
    int64_t GetSizeAll() override { return 0; }
};

TEST(DownloadFormsTest, AFileTheServerDoesNotHaveIsNamedByItsEntry)
{
    const auto pit = core::NewIntf<interfaces::IDownloadFormEntry, Entry>(QStringLiteral("PIT-37"), QString(),
                                                                          QStringLiteral("Zeznanie PIT-37"));
    const auto vat = core::NewIntf<interfaces::IDownloadFormEntry, Entry>(
        QStringLiteral("VAT-7"), QStringLiteral("VAT"), QStringLiteral("Deklaracja VAT-7"));
    const auto set = core::NewIntf<FakeSet>();
    auto file = [](const IntfPtr<interfaces::IDownloadFormEntry>& Form, int32_t Code, const char* Message) {
        return IntfPtr<interfaces::IFormularzeZUV_DownloadForm>(
            core::NewIntf<interfaces::IFormularzeZUV_DownloadForm, FakeFile>(Form, Code, QString::fromUtf8(Message)));
    };
    // Five files cover the cases: a 404 with its code, a 404 known only from the message and in
    // other letter case, no error at all, a code without a message, and a plain message.
    set->Files = {file(pit, 404, "404 Not Found"), file(vat, 0, "HTTP/1.1 404 NOT FOUND"), file(vat, 0, ""),
                  file(pit, 7, ""), file(vat, 0, "Przerwano")};
    // Three lines remain of the five files. The one without an error and the one with code 7 but
    // no message add nothing. The code prefix appears only when the code is not 0, so the second
    // and third lines start with their text.
    EXPECT_EQ(store::DownloadErrorReport(*set),
              QStringLiteral("(404) Nie odnaleziono pliku z formularzem: Zeznanie PIT-37 (PIT-37) .\r\n"
                             "Nie odnaleziono pliku z formularzem: VAT (VAT-7) .\r\n"
                             "Przerwano"));
}

} // namespace
