#include "tests/lookup/support/httpsserver.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace lookuptest {

namespace {

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test PKI: ") + what);
}

EVP_PKEY* NewKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for subject key `key` named cn, signed by issuerKey (issuer null:
// self-signed).
X509* MakeCertificate(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca, long serial)
{
    X509* cert = X509_new();
    Check(cert != nullptr, "certificate");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
    AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert, signer, NID_subject_alt_name, ("DNS:" + cn).c_str());
    }
    Check(X509_sign(cert, issuer ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return cert;
}

std::string CertificatePem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, size_t(n));
    BIO_free(bio);
    return out;
}

std::string KeyPem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, size_t(n));
    BIO_free(bio);
    return out;
}

} // namespace

struct TestCertificates::Impl
{
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~Impl()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TestCertificates::TestCertificates(const QString& folder) : impl_(std::make_unique<Impl>())
{
    impl_->key = NewKey();
    impl_->cert = MakeCertificate(impl_->key, "Registry Test CA", nullptr, nullptr, true, 1);
    caFile_ = folder + QStringLiteral("/ca.pem");
    QFile f(caFile_);
    Check(f.open(QIODevice::WriteOnly), "CA file");
    f.write(QByteArray::fromStdString(CertificatePem(impl_->cert)));
}

TestCertificates::~TestCertificates() = default;

TestCertificates::Identity TestCertificates::Issue(const std::string& host, bool selfMade) const
{
    static std::atomic<long> serial{100};
    EVP_PKEY* key = NewKey();
    X509* cert = selfMade ? MakeCertificate(key, host, nullptr, nullptr, false, ++serial)
                          : MakeCertificate(key, host, impl_->cert, impl_->key, false, ++serial);
    Identity id{CertificatePem(cert), KeyPem(key)};
    X509_free(cert);
    EVP_PKEY_free(key);
    return id;
}

QList<QByteArray> RecordedRequest::HeaderValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            values << v;
    return values;
}

struct HttpsTestServer::SslContext
{
    SSL_CTX* ctx = nullptr;
    ~SslContext() { SSL_CTX_free(ctx); }
};

HttpsTestServer::HttpsTestServer(const TestCertificates::Identity& identity, Handler handler)
    : ctx_(std::make_unique<SslContext>()), handler_(std::move(handler))
{
    ctx_->ctx = SSL_CTX_new(TLS_server_method());
    Check(ctx_->ctx != nullptr, "context");
    BIO* certBio = BIO_new_mem_buf(identity.certificatePem.data(), int(identity.certificatePem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    BIO_free(certBio);
    BIO* keyBio = BIO_new_mem_buf(identity.keyPem.data(), int(identity.keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    Check(cert && key, "identity");
    Check(SSL_CTX_use_certificate(ctx_->ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx_->ctx, key) == 1, "identity use");
    X509_free(cert);
    EVP_PKEY_free(key);

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(listenFd_ >= 0, "socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    Check(::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
    Check(::listen(listenFd_, 8) == 0, "listen");
    socklen_t len = sizeof addr;
    Check(::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0, "port");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

HttpsTestServer::~HttpsTestServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listenFd_);
}

QList<RecordedRequest> HttpsTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void HttpsTestServer::Run()
{
    // A client that gives up mid-handshake must not end the test program: writes to
    // its socket then fail with EPIPE instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Serve(fd);
        ::close(fd);
    }
}

namespace {

// Reads what is available until pred holds; false when the peer is gone or time is up.
bool ReadUntil(SSL* ssl, int fd, QByteArray& buffer, const std::function<bool()>& pred, const std::atomic<bool>& stop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char chunk[16384];
    while (!pred()) {
        if (stop || std::chrono::steady_clock::now() > deadline)
            return false;
        if (SSL_pending(ssl) == 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
        }
        const int n = SSL_read(ssl, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
    return true;
}

} // namespace

void HttpsTestServer::Serve(int fd)
{
    SSL* ssl = SSL_new(ctx_->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    RecordedRequest request;
    if (const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name))
        request.serverName = sni;

    QByteArray buffer;
    qsizetype headerEnd = -1;
    bool ok = ReadUntil(
        ssl, fd, buffer, [&] { return (headerEnd = buffer.indexOf("\r\n\r\n")) >= 0; }, stop_);
    if (ok) {
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        const qsizetype bodyStart = headerEnd + 4;
        ok = ReadUntil(
            ssl, fd, buffer, [&] { return buffer.size() - bodyStart >= length; }, stop_);
        request.body = buffer.mid(bodyStart, length);
    }
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.append(request);
        }
        const CannedReply reply = handler_(request);
        if (reply.stall) {
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Answer\r\nContent-Type: "
                + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                + "\r\nConnection: close\r\n\r\n" + reply.body;
            qsizetype written = 0;
            while (written < out.size()) {
                const int n = SSL_write(ssl, out.constData() + written, int(out.size() - written));
                if (n <= 0)
                    break;
                written += n;
            }
            SSL_shutdown(ssl);
        }
    }
    ERR_clear_error();
    SSL_free(ssl);
}

} // namespace lookuptest
