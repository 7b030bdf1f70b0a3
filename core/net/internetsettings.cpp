#include "core/net/internetsettings.h"

#include "core/net/httpsclient.h"
#include "core/text/packedstring.h"
#include "core/ui/loginform.h"
#include "platform/os/secretstore.h"
#include "platform/runtime/clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace core {

namespace {

// A proxy password kept in the secret store is written into the settings text as
// this prefix and the store's name; any other value is an older text's password.
const QString kSecretReference = QStringLiteral("{secret}");

void SplitHostPort(const QString& Text, QString& Host, QString& Port)
{
    const qsizetype colon = Text.indexOf(u':');
    if (colon < 0) {
        Host = Text;
        Port.clear();
    } else {
        Host = Text.left(colon);
        Port = Text.mid(colon + 1);
    }
}

QString JoinHostPort(const QString& Host, const QString& Port)
{
    return Port.isEmpty() ? Host : Host + u':' + Port;
}

// "http://user:pass@host:port/" or "host:port" of a proxy variable, as host and port.
bool ReadProxyVariable(const char* Lower, const char* Upper, QString& Host, QString& Port)
{
    QString value = qEnvironmentVariable(Lower);
    if (value.isEmpty())
        value = qEnvironmentVariable(Upper);
    value = value.trimmed();
    if (value.isEmpty())
        return false;
    if (!value.contains(QStringLiteral("://")))
        value.prepend(QStringLiteral("http://"));
    const QUrl url(value);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    Host = url.host();
    Port = url.port() > 0 ? QString::number(url.port()) : QString();
    return true;
}

} // namespace

THTTPAddress THTTPAddress::Create(bool ASameSettings)
{
    THTTPAddress a;
    a.FSameSettings = ASameSettings;
    return a;
}

QString ProxyToText(const THTTPAddress& Address)
{
    if (Address.FSameSettings)
        return JoinHostPort(Address.FAddressHTTP, Address.FPortHTTP);
    return QStringLiteral("http=") + JoinHostPort(Address.FAddressHTTP, Address.FPortHTTP) + QStringLiteral(";https=")
        + JoinHostPort(Address.FAddressHTTPS, Address.FPortHTTPS);
}

void ProxyFromText(const QString& Text, THTTPAddress& Address)
{
    if (!Text.contains(QStringLiteral("http="))) {
        SplitHostPort(Text, Address.FAddressHTTP, Address.FPortHTTP);
        Address.FSameSettings = true;
        return;
    }
    Address.FSameSettings = false;
    for (const QString& item : Text.split(u';')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = item.left(eq);
        const QString value = item.mid(eq + 1);
        if (name == QStringLiteral("http"))
            SplitHostPort(value, Address.FAddressHTTP, Address.FPortHTTP);
        else if (name == QStringLiteral("https"))
            SplitHostPort(value, Address.FAddressHTTPS, Address.FPortHTTPS);
    }
}

THTTPAddress TTarn2LIBInternetSettings::Proxy() const
{
    THTTPAddress a = FProxy;
    a.FEnable = UseUserProxy();
    return a;
}

THTTPAddress TTarn2LIBInternetSettings::SysProxy()
{
    // Linux has no per-user proxy key; the proxy variables of the environment are what
    // every program of the session uses.
    THTTPAddress sys;
    QString httpHost, httpPort, httpsHost, httpsPort;
    const bool http = ReadProxyVariable("http_proxy", "HTTP_PROXY", httpHost, httpPort);
    const bool https = ReadProxyVariable("https_proxy", "HTTPS_PROXY", httpsHost, httpsPort);
    if (http || https) {
        if (!http) {
            httpHost = httpsHost;
            httpPort = httpsPort;
        }
        if (!https) {
            httpsHost = httpHost;
            httpsPort = httpPort;
        }
        sys.FEnable = true;
        sys.FSameSettings = httpHost == httpsHost && httpPort == httpsPort;
        sys.FAddressHTTP = httpHost;
        sys.FPortHTTP = httpPort;
        if (!sys.FSameSettings) {
            sys.FAddressHTTPS = httpsHost;
            sys.FPortHTTPS = httpsPort;
        }
    }
    FSysProxy = sys;
    FProxy.FEnable = UseUserProxy();
    return FSysProxy;
}

bool TTarn2LIBInternetSettings::IsSysProxy()
{
    return !FIgnoreProxy && !UseUserProxy() && SysProxy().FEnable;
}

QString TTarn2LIBInternetSettings::PasswordSecretName() const
{
    return QStringLiteral("proxy/") + ProxyToText(FProxy) + u'/' + FUserName;
}

void TTarn2LIBInternetSettings::DropStoredSecret(const QString& Keep) const
{
    if (!FStoredSecret.isEmpty() && FStoredSecret != Keep && platform::DeleteSecret(FStoredSecret))
        FStoredSecret.clear();
}

void TTarn2LIBInternetSettings::ForgetPassword()
{
    FPassword.clear();
    DropStoredSecret();
    platform::DeleteSecret(PasswordSecretName());
}

QString TTarn2LIBInternetSettings::asString() const
{
    QString password;
    if (FPassword.isEmpty()) {
        DropStoredSecret();
    } else {
        const QString name = PasswordSecretName();
        // Written only as a reference; a store that cannot be written loses the
        // password rather than putting it into the text (and keeps the old one).
        if (platform::StoreSecret(name, FPassword)) {
            password = kSecretReference + name;
            DropStoredSecret(name);
            FStoredSecret = name;
        }
    }
    QString text;
    text += QStringLiteral("WSDLLocation=") + FWSDLLocation + QStringLiteral("\r\n");
    text += QStringLiteral("WSDLService=") + FWSDLService + QStringLiteral("\r\n");
    text += QStringLiteral("WSDLPort=") + FWSDLPort + QStringLiteral("\r\n");
    text += QStringLiteral("Proxy=") + ProxyToText(FProxy) + QStringLiteral("\r\n");
    text += QStringLiteral("UserName=") + FUserName + QStringLiteral("\r\n");
    text += QStringLiteral("Password=") + password + QStringLiteral("\r\n");
    if (FUseUserProxy)
        text += QStringLiteral("UseUserProxy=1\r\n");
    if (FIgnoreProxy)
        text += QStringLiteral("IgnoreProxy=1\r\n");
    return QString::fromLatin1(PackString(text, false));
}

void TTarn2LIBInternetSettings::SetAsString(const QString& Value)
{
    QString text;
    if (!TryUnpackString(Value, text, false))
        text.clear();
    QHash<QString, QString> values;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    FWSDLLocation = values.value(QStringLiteral("WSDLLocation"));
    FWSDLService = values.value(QStringLiteral("WSDLService"));
    FWSDLPort = values.value(QStringLiteral("WSDLPort"));
    FProxy = THTTPAddress();
    ProxyFromText(values.value(QStringLiteral("Proxy")), FProxy);
    FUserName = values.value(QStringLiteral("UserName"));
    FUseUserProxy = values.value(QStringLiteral("UseUserProxy")) == QStringLiteral("1");
    FIgnoreProxy = values.value(QStringLiteral("IgnoreProxy")) == QStringLiteral("1");
    const QString stored = values.value(QStringLiteral("Password"));
    FStoredSecret.clear();
    if (stored.startsWith(kSecretReference)) {
        FStoredSecret = stored.mid(kSecretReference.size());
        FPassword = platform::ReadSecret(FStoredSecret).value_or(QString());
    } else {
        // A text of an older version with the password itself: moved into the store
        // now, so the next text written carries only the reference.
        FPassword = stored;
        if (!FPassword.isEmpty() && platform::StoreSecret(PasswordSecretName(), FPassword))
            FStoredSecret = PasswordSecretName();
    }
    if (OnChange)
        OnChange();
}

std::unique_ptr<TMainElHTTPSClient> TTarn2LIBInternetSettings::CreateHTTPClient(bool SSL) const
{
    // The design switched the current folder while the client was built; nothing here
    // depends on it, so the folder is left alone (workers build clients too).
    auto client = std::make_unique<TMainElHTTPSClient>();
    client->SSLEnabled = SSL;
    if (FIgnoreProxy)
        return client;
    auto choose = [&](const THTTPAddress& a) {
        const bool http = a.FSameSettings || !SSL;
        client->ProxyHost = http ? a.FAddressHTTP : a.FAddressHTTPS;
        bool ok = false;
        const int port = (http ? a.FPortHTTP : a.FPortHTTPS).toInt(&ok);
        client->ProxyPort = ok ? port : 0;
    };
    if (UseUserProxy()) {
        client->UseHTTPProxy = true;
        client->ProxyUserName = FUserName;
        client->ProxyPassword = FPassword;
        choose(FProxy);
    } else {
        TTarn2LIBInternetSettings probe;
        const THTTPAddress sys = probe.SysProxy();
        if (sys.FEnable) {
            client->UseHTTPProxy = true;
            choose(sys);
            client->NoProxy = qEnvironmentVariable("no_proxy", qEnvironmentVariable("NO_PROXY"));
        }
    }
    if (client->UseHTTPProxy && client->ProxyUserName.isEmpty()) {
        // The remembered log-in lives on the main thread; a worker's client takes it
        // there. The proxy is named first, so a log-in remembered for another proxy is
        // forgotten before anything is copied.
        RunOnMainThread([&] {
            THTTPAuth& auth = THTTPAuth::Instance();
            auth.SetSerwer(client->ProxyHost);
            auth.SetPort(QString::number(client->ProxyPort));
            client->ProxyUserName = auth.login;
            client->ProxyPassword = auth.password;
        });
        client->OnProxyAuthorization = [](QString& user, QString& pass) {
            bool handled = false;
            RunOnMainThread([&] {
                if (THTTPAuth* auth = THTTPAuth::Existing())
                    handled = auth->OnAuthorization(user, pass);
            });
            return handled;
        };
        client->OnProxyStatus = [](int32_t code, const QString& text) {
            RunOnMainThread([&] {
                if (THTTPAuth* auth = THTTPAuth::Existing())
                    auth->OnStatus(code, text);
            });
        };
    }
    return client;
}

std::unique_ptr<TMainElHTTPSClient> TTarn2LIBInternetSettings::CreateHTTPClientFromSettings(const QString& Packed,
                                                                                            bool SSL)
{
    TTarn2LIBInternetSettings settings;
    settings.SetAsString(Packed);
    return settings.CreateHTTPClient(SSL);
}

void FreeHTTPClient(std::unique_ptr<TMainElHTTPSClient>& Client)
{
    Client.reset();
}

// --- THTTPAuth ----------------------------------------------------------------

namespace {
std::unique_ptr<THTTPAuth>& AuthCell()
{
    static std::unique_ptr<THTTPAuth> cell;
    return cell;
}
} // namespace

THTTPAuth& THTTPAuth::Instance()
{
    auto& cell = AuthCell();
    if (!cell)
        cell = std::make_unique<THTTPAuth>();
    return *cell;
}

THTTPAuth* THTTPAuth::Existing()
{
    return AuthCell().get();
}

void THTTPAuth::Reset()
{
    AuthCell().reset();
}

void THTTPAuth::Forget()
{
    login.clear();
    password.clear();
}

void THTTPAuth::SetSerwer(const QString& Value)
{
    if (Value != FSerwer)
        Forget();
    FSerwer = Value;
}

void THTTPAuth::SetPort(const QString& Value)
{
    if (Value != FPort)
        Forget();
    FPort = Value;
}

bool THTTPAuth::OnAuthorization(QString& UserName, QString& Password)
{
    const auto dialog = CreateLoginPasswordForm();
    if (!dialog)
        return false;
    dialog->SetCaption(QStringLiteral("Wpisz dane dostępu do serwera proxy: %1").arg(FSerwer + u':' + FPort));
    QString user = login;
    QString pass = password;
    if (!dialog->OpenForm(user, pass)) {
        Forget();
        return false;
    }
    AuthTime = platform::Now();
    login = user;
    password = pass;
    UserName = user;
    Password = pass;
    return true;
}

void THTTPAuth::OnStatus(int32_t Code, const QString&)
{
    if (Code == 0)
        Forget();
}

// --- Threads ----------------------------------------------------------------------

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

namespace {

// The work handed to the main thread, in the order it was handed over. Thread
// checkers cannot see inside Qt's event queue, so every hand-over is ordered by this
// lock: the call posted to Qt carries nothing, is posted while the lock is held and
// takes it before anything else (Qt frees what the poster allocated only after that).
// Each posted call runs whatever is waiting, so a call the event loop dropped (an
// application that ended first) leaves nothing behind for a later one.
struct TMainThreadQueue
{
    std::mutex lock;
    std::condition_variable done;
    std::deque<std::function<void()>> waiting;
};

TMainThreadQueue& MainThreadQueue()
{
    static TMainThreadQueue queue;
    return queue;
}

void RunWaitingWork()
{
    auto& queue = MainThreadQueue();
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard guard(queue.lock);
            if (queue.waiting.empty())
                return;
            next = std::move(queue.waiting.front());
            queue.waiting.pop_front();
        }
        next();
    }
}

void Enqueue(std::function<void()> Work)
{
    auto& queue = MainThreadQueue();
    std::lock_guard guard(queue.lock);
    queue.waiting.push_back(std::move(Work));
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { RunWaitingWork(); }, Qt::QueuedConnection);
}

} // namespace

void RunOnMainThread(const std::function<void()>& Work)
{
    if (IsMainThread()) {
        Work();
        return;
    }
    // The waiting goes through the standard library rather than Qt's blocking
    // connection, for the same reason; an exception of Work comes back to the caller
    // instead of entering the event loop.
    bool finished = false;
    std::exception_ptr failure;
    Enqueue([&] {
        try {
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
        auto& queue = MainThreadQueue();
        std::lock_guard guard(queue.lock);
        finished = true;
        queue.done.notify_all();
    });
    auto& queue = MainThreadQueue();
    std::unique_lock guard(queue.lock);
    queue.done.wait(guard, [&] { return finished; });
    if (failure)
        std::rethrow_exception(failure);
}

void PostToMainThread(std::function<void()> Work)
{
    Enqueue(std::move(Work));
}

} // namespace core
