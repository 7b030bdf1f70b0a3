/*
 * Checks the internet settings and what they feed: the proxy text, the packed settings text, the
 * password store, the clients built from them and the remembered proxy log-in. Settings are
 * written with asString and read with SetAsString. The text carries a reference to the password,
 * while the password itself goes to a store under a name made of the proxy and the user. The
 * remembered log-in is a single instance reached on the main thread, so a test that lets other
 * threads build clients has to run events meanwhile. The last tests cover that hand-over of work
 * and the wording of certificate errors.
 */
#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "core/text/packedstring.h"
#include "core/ui/loginform.h"
#include "platform/os/regstore.h"
#include "platform/os/secretstore.h"
#include "tests/support/env_guard.h"
#include "tests/support/recording_ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace core;

namespace {

// Secrets go beside the user hive, so every test gets hive folders of its own.
class InternetSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Both folders point to the temporary one, so the tests neither read nor change the
        // secrets of the user who runs them.
        platform::SetRegistryFolders(dir_.path(), dir_.path());
        THTTPAuth::Reset();
    }
    void TearDown() override
    {
        // The log-in, the form factory and the folders belong to the whole process; left as they
        // are, they would leak into the next test.
        THTTPAuth::Reset();
        LoginPasswordFormFactory() = nullptr;
        platform::SetRegistryFolders(QString(), QString());
    }
    QString SecretsFile() const { return dir_.path() + QStringLiteral("/secrets"); }

    QTemporaryDir dir_;
};

QString Unpacked(const QString& packed)
{
    return UnpackString(packed.toLatin1(), false);
}

TEST_F(InternetSettingsTest, ProxyTextForms)
{
    struct Row
    {
        const char* name;
        QString text;
        // True when the text names a single proxy. Its host and port then stand in the HTTP
        // fields, and the HTTPS fields are not written.
        bool same;
        QString http, httpPort, https, httpsPort;
        QString written;
    };
    const Row rows[] = {
        {"two proxies", u"http=p1:8080;https=p2:8443"_qs, false, u"p1"_qs, u"8080"_qs, u"p2"_qs, u"8443"_qs,
         u"http=p1:8080;https=p2:8443"_qs},
        {"one proxy with port",
         u"proxy.local:3128"_qs,
         true,
         u"proxy.local"_qs,
         u"3128"_qs,
         {},
         {},
         u"proxy.local:3128"_qs},
        {"bare host", u"proxy.local"_qs, true, u"proxy.local"_qs, {}, {}, {}, u"proxy.local"_qs},
        {"only https item", u"http=;https=s:1"_qs, false, {}, {}, u"s"_qs, u"1"_qs, u"http=;https=s:1"_qs},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // New for each row, since the parser leaves some fields alone and values of the previous
        // row would stay.
        THTTPAddress a;
        ProxyFromText(r.text, a);
        EXPECT_EQ(a.FSameSettings, r.same);
        EXPECT_EQ(a.FAddressHTTP, r.http);
        EXPECT_EQ(a.FPortHTTP, r.httpPort);
        EXPECT_EQ(a.FAddressHTTPS, r.https);
        EXPECT_EQ(a.FPortHTTPS, r.httpsPort);
        EXPECT_EQ(ProxyToText(a), r.written);
    }
    // A single host leaves the HTTPS fields as they were.
    THTTPAddress kept;
    kept.FAddressHTTPS = u"old"_qs;
    ProxyFromText(u"h:1"_qs, kept);
    EXPECT_EQ(kept.FAddressHTTPS, u"old"_qs);
}

TEST_F(InternetSettingsTest, SettingsTextRoundTripsWithoutThePassword)
{
    TTarn2LIBInternetSettings s;
    s.SetWSDLLocation(u"https://example.test/ws"_qs);
    s.SetWSDLService(u"Usługa"_qs);
    s.SetWSDLPort(u"443"_qs);
    THTTPAddress proxy;
    ProxyFromText(u"http=p1:8080;https=p2:8443"_qs, proxy);
    s.SetProxy(proxy);
    s.SetUserName(u"jan"_qs);
    s.SetPassword(u"tajne hasło"_qs);
    s.SetUseUserProxy(true);

    const QString packed = s.asString();
    const QString text = Unpacked(packed);
    // The order of the lines is fixed. The Proxy line holds further equals signs, so a reader has
    // to split each line at its first one only.
    EXPECT_TRUE(text.startsWith(u"WSDLLocation=https://example.test/ws\r\nWSDLService=Usługa\r\nWSDLPort=443\r\n"
                                u"Proxy=http=p1:8080;https=p2:8443\r\nUserName=jan\r\nPassword="_qs));
    EXPECT_TRUE(text.endsWith(u"\r\nUseUserProxy=1\r\n"_qs));
    EXPECT_FALSE(text.contains(u"tajne"_qs));

    int changes = 0;
    TTarn2LIBInternetSettings r;
    r.OnChange = [&] { ++changes; };
    r.SetAsString(packed);
    // Reading a whole text reports one change, not one for each field.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(r.WSDLLocation(), s.WSDLLocation());
    EXPECT_EQ(r.WSDLService(), s.WSDLService());
    EXPECT_EQ(r.WSDLPort(), s.WSDLPort());
    EXPECT_EQ(r.UserName(), u"jan"_qs);
    // The text does not hold this password, so the new object can only have fetched it from the
    // store through the reference.
    EXPECT_EQ(r.Password(), u"tajne hasło"_qs);
    EXPECT_TRUE(r.UseUserProxy());
    EXPECT_EQ(ProxyToText(r.Proxy()), u"http=p1:8080;https=p2:8443"_qs);
    EXPECT_TRUE(r.Proxy().Enable());

    // The store is the user's alone.
    struct stat st
    { };
    ASSERT_EQ(::stat(QFile::encodeName(SecretsFile()).constData(), &st), 0);
    // The mask drops the file type bits. 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(InternetSettingsTest, AnOlderTextsClearPasswordMovesIntoTheStore)
{
    // Packed by hand to get the older form, with the password in clear and no UseUserProxy line.
    const QString old = QString::fromLatin1(PackString(
        u"WSDLLocation=\r\nWSDLService=\r\nWSDLPort=\r\nProxy=h:1\r\nUserName=ola\r\nPassword=stare\r\n"_qs, false));
    TTarn2LIBInternetSettings s;
    s.SetAsString(old);
    EXPECT_EQ(s.Password(), u"stare"_qs);
    // Writing swaps the clear password for a reference; the second object then shows that the
    // password can be fetched back through it.
    EXPECT_FALSE(Unpacked(s.asString()).contains(u"stare"_qs));
    TTarn2LIBInternetSettings again;
    again.SetAsString(s.asString());
    EXPECT_EQ(again.Password(), u"stare"_qs);
}

// A password is whatever the text held: one that looks like a store reference behind a
// byte-order mark (or starts with a mark) reads back the same after writing.
TEST_F(InternetSettingsTest, APasswordStartingWithAByteOrderMarkReadsBackTheSame)
{
    // The three cases are a mark before something shaped like a reference, a mark alone, and two
    // marks before a letter.
    for (const QString& password : {u"\uFEFF{secret}proxy/h:1/ola"_qs, u"\uFEFF"_qs, u"\uFEFF\uFEFFx"_qs}) {
        TTarn2LIBInternetSettings s;
        s.SetAsString(QString::fromLatin1(PackString(u"Proxy=h:1\r\nUserName=ola\r\nPassword="_qs + password, false)));
        EXPECT_EQ(s.Password(), password);
        const QString written = s.asString();
        TTarn2LIBInternetSettings again;
        again.SetAsString(written);
        EXPECT_EQ(again.Password(), password);
        // Any mark added on writing must be taken off on reading; otherwise the text would grow
        // with every round and the two would differ.
        EXPECT_EQ(again.asString(), written);
    }
}

TEST_F(InternetSettingsTest, TheStoreKeepsOnlyThePasswordTheTextRefersTo)
{
    // The name is built from the proxy text h:1 and the user jan, so a change of either one moves
    // the password to another name.
    const QString first = u"proxy/h:1/jan"_qs;
    // The placeholder keeps a secret that is not there apart from one stored as empty text.
    auto stored = [](const QString& name) { return platform::ReadSecret(name).value_or(u"(none)"_qs); };
    struct Case
    {
        const char* name;
        std::function<void(TTarn2LIBInternetSettings&)> change;
        QString kept; // the name the password is kept under after the text is written
    };
    const Case cases[] = {
        {"nothing changed", [](TTarn2LIBInternetSettings&) {}, first},
        {"another user", [](TTarn2LIBInternetSettings& s) { s.SetUserName(u"ola"_qs); }, u"proxy/h:1/ola"_qs},
        {"another proxy",
         [](TTarn2LIBInternetSettings& s) {
             THTTPAddress p;
             ProxyFromText(u"h:2"_qs, p);
             s.SetProxy(p);
         },
         u"proxy/h:2/jan"_qs},
        {"password cleared", [](TTarn2LIBInternetSettings& s) { s.SetPassword({}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects must know which name the password was stored under, the one that wrote the
        // text and the one that only read it, or the old entry would stay behind.
        for (bool readBack : {false, true}) {
            SCOPED_TRACE(readBack ? "settings read from the text" : "settings that wrote the text");
            // Each round starts without a store. remove also returns false when there is no file,
            // which the second condition accepts.
            ASSERT_TRUE(QFile::remove(SecretsFile()) || !QFile::exists(SecretsFile()));
            TTarn2LIBInternetSettings s;
            THTTPAddress p;
            ProxyFromText(u"h:1"_qs, p);
            s.SetProxy(p);
            s.SetUserName(u"jan"_qs);
            s.SetPassword(u"hasło"_qs);
            const QString packed = s.asString();
            // Proves that the entry was there, as its absence further down would otherwise mean
            // nothing.
            ASSERT_EQ(stored(first), u"hasło"_qs);
            TTarn2LIBInternetSettings r;
            r.SetAsString(packed);
            TTarn2LIBInternetSettings& edited = readBack ? r : s;
            c.change(edited);
            // Writing the text brings the store up to date. With the user changed to ola,
            // proxy/h:1/jan must be gone and proxy/h:1/ola must hold the password.
            const QString text = Unpacked(edited.asString());
            // When nothing changed, the first name is the one kept, so its absence is not
            // expected. A cleared password has no kept name, and only the absence is checked.
            if (c.kept != first) {
                EXPECT_EQ(stored(first), u"(none)"_qs);
            }
            if (!c.kept.isEmpty()) {
                EXPECT_EQ(stored(c.kept), u"hasło"_qs);
                EXPECT_TRUE(text.contains(u"Password={secret}"_qs + c.kept + u"\r\n"_qs)) << text.toStdString();
            }
        }
    }
}

TEST_F(InternetSettingsTest, ForgettingThePasswordRemovesItFromTheStore)
{
    TTarn2LIBInternetSettings s;
    THTTPAddress p;
    ProxyFromText(u"h:1"_qs, p);
    s.SetProxy(p);
    s.SetUserName(u"jan"_qs);
    s.SetPassword(u"hasło"_qs);
    TTarn2LIBInternetSettings r;
    // This object never had the password set by hand; it knows the entry only from the reference
    // in the text.
    r.SetAsString(s.asString());
    ASSERT_EQ(r.Password(), u"hasło"_qs);

    r.ForgetPassword(); // before any text is written again
    EXPECT_TRUE(r.Password().isEmpty());
    EXPECT_FALSE(platform::ReadSecret(u"proxy/h:1/jan"_qs).has_value());
    // The field stays in the text but is empty, with no reference to an entry that is gone.
    EXPECT_TRUE(Unpacked(r.asString()).contains(u"\r\nPassword=\r\n"_qs));
}

TEST_F(InternetSettingsTest, FlagsAndDamagedTexts)
{
    auto read = [](const QString& text) {
        TTarn2LIBInternetSettings s;
        // The text holds only the lines under test: missing fields are accepted.
        s.SetAsString(QString::fromLatin1(PackString(text, false)));
        return s.UseUserProxy();
    };
    EXPECT_TRUE(read(u"UseUserProxy=1\r\n"_qs));
    // Only 1 counts as yes; the word true reads as no.
    EXPECT_FALSE(read(u"UseUserProxy=true\r\n"_qs));
    // IgnoreProxy wins over UseUserProxy when both are set.
    EXPECT_FALSE(read(u"UseUserProxy=1\r\nIgnoreProxy=1\r\n"_qs));

    TTarn2LIBInternetSettings s;
    s.SetWSDLLocation(u"x"_qs);
    s.SetAsString(u"not packed at all"_qs);
    // A text that cannot be unpacked empties the settings instead of leaving the earlier values in
    // place.
    EXPECT_TRUE(s.WSDLLocation().isEmpty());
}

TEST_F(InternetSettingsTest, SystemProxyComesFromTheEnvironment)
{
    testsupport::EnvGuard https("https_proxy");
    testsupport::EnvGuard http("http_proxy");
    // Scheme, log-in and closing slash must be cut away, which leaves the host sys.proxy and the
    // port 3128.
    qputenv("https_proxy", "http://user:pw@sys.proxy:3128/");
    qunsetenv("http_proxy");
    TTarn2LIBInternetSettings s;
    const THTTPAddress sys = s.SysProxy();
    EXPECT_TRUE(sys.Enable());
    // With only https_proxy set, its value serves both protocols and so stands in the HTTP fields.
    EXPECT_TRUE(sys.FSameSettings);
    EXPECT_EQ(sys.FAddressHTTP, u"sys.proxy"_qs);
    EXPECT_EQ(sys.FPortHTTP, u"3128"_qs);
    EXPECT_TRUE(s.IsSysProxy());
    s.SetIgnoreProxy(true);
    EXPECT_FALSE(s.IsSysProxy());
}

TEST_F(InternetSettingsTest, ClientTakesTheProxyOfItsProtocol)
{
    testsupport::EnvGuard https("https_proxy");
    testsupport::EnvGuard http("http_proxy");
    testsupport::EnvGuard upperHttps("HTTPS_PROXY");
    testsupport::EnvGuard upperHttp("HTTP_PROXY");
    qunsetenv("https_proxy");
    qunsetenv("http_proxy");
    // Cleared in capitals as well, since a proxy left in either spelling would break the last
    // check, which expects none.
    qunsetenv("HTTPS_PROXY");
    qunsetenv("HTTP_PROXY");
    TTarn2LIBInternetSettings s;
    THTTPAddress proxy;
    // The second port is not a number. The text is still accepted; the client built from it gets
    // the host p2 and port 0.
    ProxyFromText(u"http=p1:8080;https=p2:nonumber"_qs, proxy);
    s.SetProxy(proxy);
    s.SetUseUserProxy(true);
    s.SetUserName(u"u"_qs);
    s.SetPassword(u"p"_qs);
    auto plain = s.CreateHTTPClient(false);
    EXPECT_TRUE(plain->UseHTTPProxy);
    EXPECT_EQ(plain->ProxyHost, u"p1"_qs);
    EXPECT_EQ(plain->ProxyPort, 8080);
    auto ssl = s.CreateHTTPClient(true);
    EXPECT_EQ(ssl->ProxyHost, u"p2"_qs);
    EXPECT_EQ(ssl->ProxyPort, 0);
    EXPECT_EQ(ssl->ProxyUserName, u"u"_qs);

    s.SetIgnoreProxy(true);
    EXPECT_FALSE(s.CreateHTTPClient(true)->UseHTTPProxy);
    s.SetIgnoreProxy(false);
    // Without the application's own proxy the client falls back to that of the system, and the
    // environment was emptied above.
    s.SetUseUserProxy(false);
    EXPECT_FALSE(s.CreateHTTPClient(true)->UseHTTPProxy); // no system proxy either
}

TEST_F(InternetSettingsTest, RememberedProxyLogInIsForgottenWhenTheProxyChanges)
{
    testsupport::RecordingUI ui;
    LoginPasswordFormFactory() = &NewUIServicesLoginPasswordForm;
    // One answer is queued for one prompt, so the second prompt at the end of the test finds none
    // and counts as cancelled.
    ui.DialogAnswers << QStringList{u"jan"_qs, u"pw"_qs};
    THTTPAuth& auth = THTTPAuth::Instance();
    // The prompt shows server and port, so both are set before it is called.
    auth.SetSerwer(u"proxy"_qs);
    auth.SetPort(u"3128"_qs);
    QString user, pass;
    ASSERT_TRUE(auth.OnAuthorization(user, pass));
    EXPECT_EQ(user, u"jan"_qs);
    EXPECT_EQ(auth.login, u"jan"_qs);
    ASSERT_EQ(ui.CallsNamed(u"LoginPassword"_qs).size(), 1);
    EXPECT_EQ(ui.CallsNamed(u"LoginPassword"_qs)[0].Args.value(0),
              u"Wpisz dane dostępu do serwera proxy: proxy:3128"_qs);

    // Setting the same port again forgets nothing; only a different value does.
    auth.SetPort(u"3128"_qs);
    EXPECT_EQ(auth.login, u"jan"_qs);
    auth.SetSerwer(u"other"_qs);
    EXPECT_TRUE(auth.login.isEmpty());

    auth.login = u"x"_qs;
    // Both calls pass the same status line, so it is the code that decides: 407 keeps the log-in
    // and 0 clears it.
    auth.OnStatus(407, u"HTTP/1.1 407"_qs);
    EXPECT_EQ(auth.login, u"x"_qs);
    auth.OnStatus(0, u"HTTP/1.1 407"_qs);
    EXPECT_TRUE(auth.login.isEmpty());

    // A cancelled prompt forgets as well.
    auth.login = u"y"_qs;
    EXPECT_FALSE(auth.OnAuthorization(user, pass));
    EXPECT_TRUE(auth.login.isEmpty());
}

// An application proxy without a user name, one host and port for each protocol.
void UseTwoProxiesWithoutUser(TTarn2LIBInternetSettings& s)
{
    THTTPAddress proxy;
    ProxyFromText(u"http=proxy-a:1111;https=proxy-b:2222"_qs, proxy);
    s.SetProxy(proxy);
    s.SetUseUserProxy(true);
}

TEST_F(InternetSettingsTest, ARememberedLogInGoesOnlyToItsOwnProxy)
{
    TTarn2LIBInternetSettings s;
    UseTwoProxiesWithoutUser(s);
    THTTPAuth& auth = THTTPAuth::Instance();
    // Server and port come first, because changing them afterwards would clear the log-in.
    auth.SetSerwer(u"proxy-a"_qs);
    auth.SetPort(u"1111"_qs);
    auth.login = u"jan"_qs;
    auth.password = u"pw"_qs;

    // The client of the same proxy gets the log-in, with the prompt and status bound.
    const auto same = s.CreateHTTPClient(false);
    EXPECT_EQ(same->ProxyHost, u"proxy-a"_qs);
    EXPECT_EQ(same->ProxyUserName, u"jan"_qs);
    EXPECT_EQ(same->ProxyPassword, u"pw"_qs);
    EXPECT_TRUE(same->OnProxyAuthorization);
    EXPECT_TRUE(same->OnProxyStatus);

    // Another proxy gets nothing, and the log-in of the first is forgotten.
    const auto other = s.CreateHTTPClient(true);
    EXPECT_EQ(other->ProxyHost, u"proxy-b"_qs);
    EXPECT_TRUE(other->ProxyUserName.isEmpty());
    EXPECT_TRUE(other->ProxyPassword.isEmpty());
    // Building the client moved the shared log-in to the new proxy and emptied it, so going back
    // to the first proxy below does not bring the password back.
    EXPECT_EQ(auth.Serwer(), u"proxy-b"_qs);
    EXPECT_EQ(auth.Port(), u"2222"_qs);
    EXPECT_TRUE(s.CreateHTTPClient(false)->ProxyPassword.isEmpty());
}

TEST_F(InternetSettingsTest, ClientsMadeOnOtherThreadsShareOneRememberedLogIn)
{
    TTarn2LIBInternetSettings s;
    UseTwoProxiesWithoutUser(s);
    THTTPAuth::Instance().SetSerwer(u"proxy-a"_qs);
    THTTPAuth::Instance().SetPort(u"1111"_qs);
    THTTPAuth::Instance().login = u"jan"_qs;
    THTTPAuth::Instance().password = u"pw"_qs;
    // Kept to show at the end that no thread replaced the instance.
    const THTTPAuth* instance = THTTPAuth::Existing();

    constexpr int kThreads = 8;
    std::atomic<int> done{0};
    // One slot for each thread, all made before the start, so no two threads write the same
    // element and no lock is needed.
    std::vector<QString> users(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            users[size_t(i)] = s.CreateHTTPClient(false)->ProxyUserName;
            // Counted after the slot is written, so at eight every name is in place.
            ++done;
        });
    // The log-in is reached on this thread, which runs events meanwhile.
    QDeadlineTimer deadline(20000);
    // Joining right away would deadlock: each thread waits for this one to run its request for the
    // log-in, and this one would wait for the threads.
    while (done.load() < kThreads && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(THTTPAuth::Existing(), instance);
    for (const QString& user : users)
        EXPECT_EQ(user, u"jan"_qs);
}

// Runs this thread's events until Done holds or 20 s pass.
template <typename Done>
bool RunEventsUntil(Done done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so work that ended just at the deadline still counts as done.
    return done();
}

TEST(MainThreadHandOverTest, WorkFromAWorkerRunsOnTheMainThreadInOrder)
{
    std::vector<QString> seen; // touched on this thread only
    std::atomic<bool> finished{false};
    bool onMain = true;
    std::thread worker([&] {
        // Made here and read there: the hand-over must order the two.
        QString first = u"posted"_qs;
        PostToMainThread([&, first] {
            seen.push_back(first);
            onMain = onMain && IsMainThread();
        });
        // Blocks the worker until the work has run, and still lets the work posted earlier go
        // first.
        RunOnMainThread([&] {
            seen.push_back(u"waited"_qs);
            onMain = onMain && IsMainThread();
        });
        PostToMainThread([&] {
            seen.push_back(u"last"_qs);
            onMain = onMain && IsMainThread();
            // Set by the last posted work and not by the worker, since a post does not wait and
            // the end of the worker would not prove that the work ran.
            finished.store(true);
        });
    });
    EXPECT_TRUE(RunEventsUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(seen, (std::vector<QString>{u"posted"_qs, u"waited"_qs, u"last"_qs}));
    EXPECT_TRUE(onMain);
}

TEST(MainThreadHandOverTest, PostedWorkWaitsForTheEventLoopAndSurvivesADroppedCall)
{
    QStringList seen;
    PostToMainThread([&] { seen << u"first"_qs; });
    EXPECT_TRUE(seen.isEmpty()); // not run inside the call, even on the main thread
    // The event loop drops the call that was to run the first work (as when an
    // application ends); the next call runs what waits, in order.
    QCoreApplication::removePostedEvents(QCoreApplication::instance());
    PostToMainThread([&] { seen << u"second"_qs; });
    // One call is left for two pieces of work, so it has to run both, the older one first.
    EXPECT_TRUE(RunEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList{u"first"_qs, u"second"_qs}));
}

TEST(MainThreadHandOverTest, AnExceptionOfTheWorkReachesTheWaitingWorker)
{
    std::atomic<bool> caught{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            // Thrown on the main thread but caught on the worker with its type kept; the
            // comparison of the text shows that it is the same error.
            RunOnMainThread([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error& e) {
            caught.store(std::string(e.what()) == "refused");
        }
        // Stands after the try block, so the waiting loop ends even when no exception arrives.
        finished.store(true);
    });
    EXPECT_TRUE(RunEventsUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(caught.load());
}

TEST(CertificateReasonsTest, NamesInTheBoxOrder)
{
    // The flags are joined here in another order than the text lists them: the order of the text
    // is fixed. The spelling "Expiried" is part of the expected text and must match exactly.
    EXPECT_EQ(CertificateReasonsText(crExpired | crBadData | crIdentityMismatch),
              u"Bad Data, Expiried, Identity mismatch"_qs);
    EXPECT_EQ(CertificateReasonsText(crUnknownCA), u"Unknown CA"_qs);
    EXPECT_EQ(CertificateReasonsText(0), QString());
}

} // namespace
