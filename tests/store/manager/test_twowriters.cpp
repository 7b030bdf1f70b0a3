// Two program instances on one database: two processes add documents (or phrases) to
// the same tables at the same time, and afterwards every one of both is there.

#include "interfaces/dbmanager.h"
#include "store/onefile/onefile.h"
#include "tests/store/manager/manager_fixture.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::IntfPtr;

// Per process, so the two writers together leave 80 entries.
constexpr int kTwoWritersEach = 40;

// Runs body(0) and body(1) in two child processes started at the same moment; true
// when both succeeded.
bool TwoWritersRun(const std::function<bool(int writer)>& body)
{
    // The pipe is a starting signal and carries no data: a read returns only when every write end
    // is closed. Each child therefore closes its own copy first, and the parent closes the last
    // one after both forks.
    int go[2];
    if (::pipe(go) != 0)
        return false;
    pid_t pids[2] = {-1, -1};
    for (int writer = 0; writer < 2; ++writer) {
        pids[writer] = ::fork();
        if (pids[writer] == 0) {
            ::close(go[1]);
            char byte = 0;
            (void)!::read(go[0], &byte, 1); // returns when the parent closes its end
            // Nothing may escape from a child, or it would go on running the test program as a
            // second copy. An exception thus becomes exit status 1, and _exit leaves without
            // running the exit handlers inherited from the parent.
            bool ok = false;
            try {
                ok = body(writer);
            } catch (...) {
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    ::close(go[0]);
    ::close(go[1]); // both start
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        // The old result is tested last, so the second child is waited for even when the first
        // failed. The pid > 0 test keeps a failed fork, -1, away from waitpid, where it would mean
        // any child.
        ok = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// Writer 1 with i = 7 gives "W1_7"; the writer's number keeps the two series apart.
QString TwoWritersID(int writer, int i)
{
    return QStringLiteral("W%1_%2").arg(writer).arg(i);
}

// The helpers take the manager interface, so the same steps serve the text database and the
// one-file store.
class TwoWritersTest : public testsupport::ManagerTest
{
protected:
    // Adds documents of one form, posting each as the window does.
    static bool AddDocuments(interfaces::IFormularzeZUV_DBManager& Db, int Writer)
    {
        for (int i = 0; i < kTwoWritersEach; ++i) {
            // Asked for anew for each document and released at the end of the round, so one object
            // is not held over all 40.
            const auto file = Db.GetDataFile(QStringLiteral("PIT11"), QString(), QString());
            if (!file)
                return false;
            const QString id = TwoWritersID(Writer, i);
            auto doc = file->NewDataDoc(id, QStringLiteral("PIT11"));
            doc->SetData(QStringLiteral("Pole=") + id);
            doc->SetUserCaption(QStringLiteral("Dokument ") + id);
            if (!file->Post(false))
                return false;
        }
        Db.Flush();
        return true;
    }
    // Every document of both writers, with its data, and listed by the index.
    static void ExpectEveryDocument(interfaces::IFormularzeZUV_DBManager& Db)
    {
        const auto file = Db.GetDataFile(QStringLiteral("PIT11"), QString(), QString());
        ASSERT_TRUE(file);
        // Exactly 80, and the loop finds 80 different IDs, so there is neither a loss nor a
        // duplicate.
        EXPECT_EQ(file->DataDocCount(), 2 * kTwoWritersEach);
        const auto index = Db.GetDataFileIndex(QString(), QStringLiteral("*"));
        ASSERT_TRUE(index);
        for (int writer = 0; writer < 2; ++writer)
            for (int i = 0; i < kTwoWritersEach; ++i) {
                const QString id = TwoWritersID(writer, i);
                const auto doc = file->DataDocByID(id);
                ASSERT_TRUE(doc) << id.toStdString();
                EXPECT_EQ(doc->GetData(), QStringLiteral("Pole=") + id);
                EXPECT_EQ(index->GetFormSymbol(id), QStringLiteral("PIT11")) << id.toStdString();
            }
    }
};

TEST_F(TwoWritersTest, TwoInstancesAddingToOneTextDatabaseKeepEveryDocument)
{
    ASSERT_TRUE(TwoWritersRun([&](int writer) {
        // Made inside the child, after the fork, so the two instances share nothing but the files.
        auto db = Manager();
        return AddDocuments(*db, writer);
    }));
    auto db = Manager();
    ExpectEveryDocument(*db);
}

TEST_F(TwoWritersTest, TwoInstancesAddingToOneOneFileStoreKeepEveryDocument)
{
    const QString path = Path(QStringLiteral("wspolny.FENDZUV"));
    ASSERT_TRUE(TwoWritersRun([&](int writer) {
        auto main = Manager();
        // The main manager is declared first and so outlives the store that uses it.
        IntfPtr<store::TFormularzeZUVOneFile_DBManager> store(
            core::New<store::TFormularzeZUVOneFile_DBManager>(path, true, main.Get()));
        return AddDocuments(*store, writer);
    }));
    auto main = Manager();
    IntfPtr<store::TFormularzeZUVOneFile_DBManager> store(
        core::New<store::TFormularzeZUVOneFile_DBManager>(path, false, main.Get()));
    ASSERT_TRUE(store->IsDataFileValid());
    ExpectEveryDocument(*store);
}

TEST_F(TwoWritersTest, TwoInstancesAddingToOneDictionaryKeepEveryPhrase)
{
    // The writers report success without looking; a lost phrase shows only in the parent's check
    // below.
    ASSERT_TRUE(TwoWritersRun([&](int writer) {
        auto db = Manager();
        const auto dict = db->GetDictionaryFile(QString(), QString());
        for (int i = 0; i < kTwoWritersEach; ++i)
            dict->AddStrings(QStringLiteral("Miasta"), QStringLiteral("Miasto ") + TwoWritersID(writer, i));
        db->Flush();
        return true;
    }));
    auto db = Manager();
    bool separate = false;
    const QString phrases = db->GetDictionaryFile(QString(), QString())->GetStrings(QStringLiteral("Miasta"), separate);
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < kTwoWritersEach; ++i) {
            const QString phrase = QStringLiteral("Miasto ") + TwoWritersID(writer, i);
            // The line end belongs to the search: "Miasto W0_1" alone would also be found inside
            // "Miasto W0_10".
            EXPECT_TRUE(phrases.contains(phrase + QStringLiteral("\r\n"))) << phrase.toStdString();
        }
}

} // namespace
