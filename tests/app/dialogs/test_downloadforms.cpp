// The download window of form modules over a fake download source: the list of modules,
// the share received, the stored errors, "Przerwij", the end with OK or Abort, one
// window at a time.
#include "tests/app/windowfixture.h"

#include "app/dialogs/downloadformsform.h"
#include "core/base/interfacedobject.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs the modal download window against a source that the test fills by hand. The starter given
// to DownloadFormsWindow only records the symbols and the progress receiver; WhenStarted then
// polls inside the dialog's event loop until that receiver is there. From that point the test
// plays the download: it changes the fields of the set and calls Report, which hands the set to
// the receiver, and the window reads the totals, the error and the finished flag back from it. The
// receiver has to be stored before any Report call.
class DlFakeEntry : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDownloadFormEntry>
{
public:
    DlFakeEntry(QString Symbol, QString Short, QString Title)
        : FSymbol(std::move(Symbol)), FShort(std::move(Short)), FTitle(std::move(Title))
    { }
    QString GetSymbol() override { return FSymbol; }
    QString GetShortTitle() override { return FShort; }
    QString GetTitle() override { return FTitle; }
    QString FSymbol, FShort, FTitle;
};

class DlFakeError : public platform::Implements<core::TTarn2LibInterfacedObject, core::ITarn2LIBDownloadFilesError>
{
public:
    explicit DlFakeError(QString Text) : FText(std::move(Text)) { }
    int32_t GetErrorCode() override { return 404; }
    QString GetErrorMessage() override { return FText; }
    void SetErrorCode(int32_t) override { }
    void SetErrorMessage(const QString& Value) override { FText = Value; }
    QString FText;
};

class DlFakeFile : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadForm>
{
public:
    // Empty until DlFakeSet::AddFile fills it; GetForm returns it as it stands.
    platform::IntfPtr<interfaces::IDownloadFormEntry> Entry;
    QString GetDestFileName() override { return {}; }
    bool GetDownloadIsEnd() override { return false; }
    // Stays empty even in the error test: the error there is put on the set, not on the file.
    platform::IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override { return {}; }
    int64_t GetProgressPosition() override { return 0; }
    int64_t GetSize() override { return 0; }
    QString GetURL() override { return QStringLiteral("https://example.invalid/plik.zip"); }
    platform::IntfPtr<interfaces::IDownloadFormEntry> GetForm() override { return Entry; }
};

// The download source: files, sizes, the last error and the finished flag the test sets.
class DlFakeSet : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadForms>
{
public:
    // A file's place here is the index given to Report: the first AddFile makes file 0.
    std::vector<platform::IntfPtr<DlFakeFile>> Files;
    platform::IntfPtr<core::ITarn2LIBDownloadFilesError> Error;
    bool Finished = false;
    // Totals behind the progress bar: with Size 400, Received 100 must show as 25 and Received 400
    // as 100.
    int64_t Size = 0, Received = 0;

    void AddFile(const QString& Symbol, const QString& Short, const QString& Title)
    {
        auto file = core::NewIntf<DlFakeFile>();
        file->Entry = core::NewIntf<interfaces::IDownloadFormEntry, DlFakeEntry>(Symbol, Short, Title);
        Files.push_back(file);
    }
    int32_t Add(const platform::IntfPtr<interfaces::IDownloadFormEntry>&, const QString&, int32_t,
                const QString&) override
    {
        return -1;
    }
    bool Download(bool) override { return true; }
    bool GetFinished() override { return Finished; }
    int32_t GetFileCount() override { return int32_t(Files.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DownloadForm> GetForms(int32_t Index) override
    {
        // Report is also called with -1 for no particular file, so an index outside the list gives
        // an empty pointer instead of reading past the vector.
        if (Index < 0 || size_t(Index) >= Files.size())
            return {};
        return platform::IntfPtr<interfaces::IFormularzeZUV_DownloadForm>(Files[size_t(Index)].Get());
    }
    platform::IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override { return Error; }
    int32_t GetMaxThreadCount() override { return 1; }
    void SetMaxThreadCount(int32_t) override { }
    int64_t GetProgressAll() override { return Received; }
    int64_t GetSizeAll() override { return Size; }
};

class DownloadFormsWindowTest : public apptest::WindowTest
{
protected:
    platform::IntfPtr<DlFakeSet> set = core::NewIntf<DlFakeSet>();
    // Kept by the fixture, so that Report can still reach the receiver after DownloadFormsWindow
    // has returned. It is also the signal WhenStarted waits for.
    platform::IntfPtr<interfaces::IFormularzeZUV_DownloadProgress> progress;
    QStringList started;

    // The starter: remembers the receiver; the test reports through it later.
    app::TDownloadForms_Form::TStartDownload Starter(bool Running = true)
    {
        // The return value tells the window whether a download is running; with false, no report
        // will follow and the window has to end itself.
        return [this, Running](const QString& Symbols, interfaces::IFormularzeZUV_DownloadProgress* Progress) {
            started << Symbols;
            progress = Progress;
            return Running;
        };
    }
    // Runs Step inside the dialog's modal loop once the window's own start has handed
    // the download its receiver: a fixed delay could fire first on a loaded machine.
    void WhenStarted(QDialog* Dialog, std::function<void()> Step)
    {
        auto* poll = new QTimer(Dialog);
        poll->setInterval(1);
        // The dialog is the context object, so the step can't run once the dialog is gone.
        QObject::connect(poll, &QTimer::timeout, Dialog, [this, poll, Step = std::move(Step)] {
            if (!progress)
                return;
            // Stopped before Step, so that events handled during Step can't start it a second
            // time. The timer is deleted later because its own signal is still being delivered and
            // the running lambda, with Step in it, belongs to that connection.
            poll->stop();
            poll->deleteLater();
            Step();
        });
        poll->start();
    }
    void Report(int32_t Index, bool* BreakForm = nullptr, bool* BreakAll = nullptr)
    {
        // Both flags go in as false, so a true seen by the test was set by the receiver.
        bool form = false;
        bool all = false;
        progress->DownloadWork(set.Get(), Index, form, all);
        if (BreakForm)
            *BreakForm = form;
        if (BreakAll)
            *BreakAll = all;
    }
};

TEST_F(DownloadFormsWindowTest, ListsEachModuleOnceShowsTheShareAndEndsWithOK)
{
    set->AddFile(u"PIT-37"_qs, u"PIT-37 (2025)"_qs, u"Zeznanie PIT-37"_qs);
    // Without a short title the full title must stand in the memo line.
    set->AddFile(u"VAT-7"_qs, QString(), u"Deklaracja VAT-7"_qs);
    set->Size = 400;
    bool checked = false;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* form = qobject_cast<app::TDownloadForms_Form*>(Dialog);
        EXPECT_EQ(app::TDownloadForms_Form::Current(), form);
        WhenStarted(Dialog, [&, form] {
            EXPECT_EQ(form->windowTitle(), u"Pobieranie formularzy z internetu"_qs);
            EXPECT_EQ(form->Memo->toPlainText(), u"Trwa łączenie ..."_qs);
            EXPECT_EQ(started, QStringList{u"PIT-37\r\nVAT-7"_qs});
            set->Received = 100;
            Report(0);
            // The same file again: the memo must not get a second PIT-37 line.
            Report(0);
            EXPECT_EQ(form->ProgressBar->value(), 25);
            set->Received = 400;
            Report(1);
            EXPECT_EQ(form->Memo->toPlainText(),
                      u"Trwa łączenie ...\nPIT-37 (2025) (PIT-37)\nDeklaracja VAT-7 (VAT-7)"_qs);
            EXPECT_EQ(form->ProgressBar->value(), 100);
            EXPECT_TRUE(form->isVisible());
            // Received equal to Size wasn't enough to close the window; the finished flag, seen at
            // the next report, ends it.
            set->Finished = true;
            checked = true;
            Report(-1);
        });
        return Dialog->exec();
    };
    EXPECT_TRUE(app::DownloadFormsWindow(nullptr, Starter(), u"PIT-37\r\nVAT-7"_qs));
    EXPECT_TRUE(checked);
    EXPECT_EQ(app::TDownloadForms_Form::Current(), nullptr);
    // The manager may still report after the window has gone.
    Report(-1);
}

TEST_F(DownloadFormsWindowTest, AFileErrorIsStoredAndBreaksThatFileOnly)
{
    set->AddFile(u"PIT-37"_qs, QString(), u"Zeznanie"_qs);
    int errors = -1;
    QString first;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* form = qobject_cast<app::TDownloadForms_Form*>(Dialog);
        WhenStarted(Dialog, [&, form] {
            set->Error = core::NewIntf<core::ITarn2LIBDownloadFilesError, DlFakeError>(u"NOT FOUND"_qs);
            bool breakForm = false;
            // Starts as the opposite of the expected value, so the check proves that Report wrote
            // it.
            bool breakAll = true;
            Report(0, &breakForm, &breakAll);
            EXPECT_TRUE(breakForm);
            EXPECT_FALSE(breakAll);
            errors = form->ErrorCount();
            first = form->GetErrors(0);
            set->Error = nullptr;
            set->Finished = true;
            Report(-1);
        });
        return Dialog->exec();
    };
    // The stored error doesn't turn the result into a failure: the download still ends with OK.
    EXPECT_TRUE(app::DownloadFormsWindow(nullptr, Starter(), QString()));
    EXPECT_EQ(started, QStringList{QString()});
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(first, u"NOT FOUND"_qs);
}

TEST_F(DownloadFormsWindowTest, PrzerwijAsksTheManagerToStopAndEndsWithAbort)
{
    set->AddFile(u"PIT-37"_qs, QString(), u"Zeznanie"_qs);
    int result = -1;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* form = qobject_cast<app::TDownloadForms_Form*>(Dialog);
        WhenStarted(Dialog, [&, form] {
            QTest::mouseClick(form->BreakButton, Qt::LeftButton);
            // Escape is a break request too, never a silent close.
            QTest::keyClick(form, Qt::Key_Escape);
            EXPECT_TRUE(form->isVisible());
            bool breakAll = false;
            // This is the last report and Finished is still false, so the window has to end on the
            // break request itself.
            Report(0, nullptr, &breakAll);
            EXPECT_TRUE(breakAll);
        });
        result = Dialog->exec();
        return result;
    };
    EXPECT_FALSE(app::DownloadFormsWindow(nullptr, Starter(), u"PIT-37"_qs));
    EXPECT_EQ(result, app::kDownloadAbort);
}

TEST_F(DownloadFormsWindowTest, ADownloadEndedBeforeAnyReportClosesTheWindow)
{
    int result = -1;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        // Nothing is reported here, so exec returns only if the window closes itself after the
        // starter's false.
        result = Dialog->exec();
        return result;
    };
    EXPECT_FALSE(app::DownloadFormsWindow(nullptr, Starter(false), u"XYZ"_qs));
    EXPECT_EQ(result, app::kDownloadAbort);
}

TEST_F(DownloadFormsWindowTest, OneWindowAtATimeAndNoneWithoutAManager)
{
    // Starts as true, so that only the refused inner call can make it false.
    bool second = true;
    ui.ModalAnswers << [&](QDialog*) {
        second = app::DownloadFormsWindow(nullptr, Starter(), u"B"_qs);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(app::DownloadFormsWindow(nullptr, Starter(), u"A"_qs));
    EXPECT_FALSE(second);
    EXPECT_EQ(ui.CountOf(u"ExecModal"_qs), 1);
    EXPECT_FALSE(app::DownloadFormsWindow(nullptr, nullptr, u"A"_qs, QString()));
}

} // namespace
