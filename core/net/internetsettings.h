#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/object.h"

#include <QString>

#include <functional>
#include <memory>

namespace core {

class TMainElHTTPSClient;

// A proxy address: one host and port for both protocols (FSameSettings) or one pair
// for HTTP and one for HTTPS. Ports are kept as text, as the settings store them.
struct THTTPAddress
{
    QString FPortHTTP;
    QString FAddressHTTP;
    bool FEnable = false;
    QString FAddressHTTPS;
    QString FPortHTTPS;
    bool FSameSettings = false;

    static THTTPAddress Create(bool ASameSettings);
    bool Enable() const { return FEnable; }
    void SetAddressHTTP(const QString& Value) { FAddressHTTP = Value; }
    void SetPortHTTP(const QString& Value) { FPortHTTP = Value; }
    void SetAddressHTTPS(const QString& Value) { FAddressHTTPS = Value; }
    void SetPortHTTPS(const QString& Value) { FPortHTTPS = Value; }
    void SetSameSettings(bool Value) { FSameSettings = Value; }

    friend bool operator==(const THTTPAddress&, const THTTPAddress&) = default;
};

// The proxy text: "host[:port]" for both protocols, or "http=host[:port];https=host[:port]"
// (the form the system keeps for its own proxy).
QString ProxyToText(const THTTPAddress& Address);
// Reads a proxy text into Address; a text without "http=" leaves the HTTPS fields as
// they were.
void ProxyFromText(const QString& Text, THTTPAddress& Address);

// The connection settings of the program: web-service location, the application's
// own proxy or the system's, and the proxy user, with their packed text form.
//
// The proxy password never enters the settings text: the text carries a reference to
// the secret store (platform/os/secretstore.h), and a text of an older version that
// carries the password itself is read once and the password moved into the store.
// The store keeps a password under its proxy and user: writing the text after either
// changed (or after the password was cleared) removes the password kept for the old
// ones, so the store holds only the password the text refers to.
class TTarn2LIBInternetSettings : public platform::TObject
{
public:
    TTarn2LIBInternetSettings() = default;

    const QString& WSDLLocation() const { return FWSDLLocation; }
    void SetWSDLLocation(const QString& Value) { FWSDLLocation = Value; }
    const QString& WSDLService() const { return FWSDLService; }
    void SetWSDLService(const QString& Value) { FWSDLService = Value; }
    const QString& WSDLPort() const { return FWSDLPort; }
    void SetWSDLPort(const QString& Value) { FWSDLPort = Value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& Value) { FUserName = Value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& Value) { FPassword = Value; }
    // Clears the password and removes it from the secret store at once (the settings
    // dialog's "forget").
    void ForgetPassword();

    // Set and not overridden by IgnoreProxy.
    bool UseUserProxy() const { return FUseUserProxy && !FIgnoreProxy; }
    void SetUseUserProxy(bool Value) { FUseUserProxy = Value; }
    bool IgnoreProxy() const { return FIgnoreProxy; }
    void SetIgnoreProxy(bool Value) { FIgnoreProxy = Value; }

    // The application proxy, enabled when UseUserProxy holds.
    THTTPAddress Proxy() const;
    void SetProxy(const THTTPAddress& Value) { FProxy = Value; }
    // Reads the system proxy (the https_proxy and http_proxy environment variables)
    // and returns it.
    THTTPAddress SysProxy();
    // Neither IgnoreProxy nor UseUserProxy, and the system proxy is enabled.
    bool IsSysProxy();

    // The packed settings text (Base64 form of the packed strings).
    QString asString() const;
    // Reads a packed settings text (one that does not unpack counts as empty), then
    // fires OnChange.
    void SetAsString(const QString& Value);

    // A client configured by these settings; the caller owns it.
    std::unique_ptr<TMainElHTTPSClient> CreateHTTPClient(bool SSL) const;
    static std::unique_ptr<TMainElHTTPSClient> CreateHTTPClientFromSettings(const QString& Packed, bool SSL);

    std::function<void()> OnChange;

private:
    QString PasswordSecretName() const;
    // Removes the password kept under FStoredSecret unless it is Keep.
    void DropStoredSecret(const QString& Keep = QString()) const;

    QString FWSDLLocation;
    QString FWSDLService;
    QString FWSDLPort;
    THTTPAddress FProxy;
    QString FUserName;
    QString FPassword;
    bool FUseUserProxy = false;
    THTTPAddress FSysProxy;
    bool FIgnoreProxy = false;
    // The store's name of the password this object last wrote or read; empty when none.
    mutable QString FStoredSecret;
};

// Frees the client held in Client and clears it.
void FreeHTTPClient(std::unique_ptr<TMainElHTTPSClient>& Client);

// The remembered proxy log-in of the process: asked once through the log-in dialog
// and reused by every later client of the same proxy until the program ends. Kept in
// memory only. Main thread only: clients on other threads reach it through
// RunOnMainThread.
class THTTPAuth
{
public:
    // The process-wide instance, made on first need; null before (Existing).
    static THTTPAuth& Instance();
    static THTTPAuth* Existing();
    // Forgets the instance (shutdown and tests).
    static void Reset();

    const QString& Serwer() const { return FSerwer; }
    const QString& Port() const { return FPort; }
    // A different value forgets the remembered log-in.
    void SetSerwer(const QString& Value);
    void SetPort(const QString& Value);

    // Asks the user for the proxy log-in (prompt "Wpisz dane dostępu do serwera
    // proxy: host:port"); true and the entered values when confirmed. A cancelled
    // prompt forgets the remembered log-in. Nothing happens without a dialog.
    bool OnAuthorization(QString& UserName, QString& Password);
    // Status 0 (a refused proxy log-in) forgets the remembered log-in.
    void OnStatus(int32_t Code, const QString& Text);

    QString login;
    QString password;
    platform::TDateTime AuthTime = 0;

private:
    void Forget();

    QString FPort;
    QString FSerwer;
};

// Runs Work on the main thread and waits for it; directly when called there (or
// when no application object exists).
void RunOnMainThread(const std::function<void()>& Work);
// Hands Work to the main thread without waiting, to run there after the work handed
// over before it (also when called there). Work waits while no application object
// exists.
void PostToMainThread(std::function<void()> Work);
bool IsMainThread();

} // namespace core
