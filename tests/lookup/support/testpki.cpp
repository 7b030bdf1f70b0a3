/*
 * Makes a short-lived certificate authority with OpenSSL and issues server identities for loopback
 * HTTPS tests. The constructor creates the CA key and its self-signed certificate and writes the
 * certificate as PEM into the given folder. Each Issue call then makes a new key, has its
 * certificate signed by that CA or by the new key itself, and returns both as PEM.
 */
#include "tests/lookup/support/testpki.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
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
    // There is no configuration database, so extension values must be complete strings. The
    // context set next supplies the certificates from which the key identifiers are derived.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so ext is still owned here and freed below.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for subject key `key` named cn, signed by issuerKey (issuer null:
// self-signed).
X509* MakeCertificate(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca, long serial)
{
    X509* cert = X509_new();
    Check(cert != nullptr, "certificate");
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from one hour before now to 24 hours after (86400 s), so small clock differences do
    // not matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    // Must come before the authority key identifier: in a self-signed certificate that one is
    // taken from this extension of the same certificate.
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
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above. The result is the signature's length, 0 on failure.
    Check(X509_sign(cert, issuer ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return cert;
}

QByteArray CertificatePem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so the bytes are copied before BIO_free.
    QByteArray out(data, qsizetype(n));
    BIO_free(bio);
    return out;
}

QByteArray KeyPem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray out(data, qsizetype(n));
    BIO_free(bio);
    return out;
}

} // namespace

// Both free functions accept null, so a constructor that throws halfway still releases what it had
// made.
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
    f.write(CertificatePem(impl_->cert));
}

TestCertificates::~TestCertificates() = default;

testsupport::ServerIdentity TestCertificates::Issue(const std::string& host, bool selfMade) const
{
    // Shared by all instances: the first issued serial is 101, clear of the CA's 1.
    static std::atomic<long> serial{100};
    EVP_PKEY* key = NewKey();
    X509* cert = selfMade ? MakeCertificate(key, host, nullptr, nullptr, false, ++serial)
                          : MakeCertificate(key, host, impl_->cert, impl_->key, false, ++serial);
    testsupport::ServerIdentity id{CertificatePem(cert), KeyPem(key)};
    X509_free(cert);
    EVP_PKEY_free(key);
    return id;
}

} // namespace lookuptest
