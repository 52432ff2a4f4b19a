/*
 * Builds a small certificate chain with OpenSSL. The constructor makes a self-signed root, keeps
 * its key and certificate for signing, and writes the certificate to a file for clients to trust.
 * issue() then signs a fresh key's certificate with that root and returns both as PEM text,
 * keeping neither.
 */
#include "support/TestAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace hl {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test authority: ") + what);
}

EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key generation failed");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives OpenSSL both certificates, because the key identifier extensions are
    // computed from their contents.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "bad extension");
    // X509_add_ext stores a copy, so ext is still freed here; -1 appends it at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* newCert(EVP_PKEY* key, const char* commonName, long serial) {
    X509* cert = X509_new();
    check(cert != nullptr, "X509_new failed");
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago, which tolerates small clock differences, until a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

std::string pem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied out before it is freed.
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
}

std::string pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
}

}  // namespace

TestAuthority::TestAuthority() {
    EVP_PKEY* key = newKey();
    X509* cert = newCert(key, "Hueland Test Authority", 1);
    // Issuer equal to subject makes this a root, signed below with its own key.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must be present before issue() runs: its "keyid:always" copies this identifier from the root
    // and fails without one.
    addExtension(cert, cert, NID_subject_key_identifier, "hash");
    check(X509_sign(cert, key, EVP_sha256()) > 0, "signing failed");
    key_ = key;
    cert_ = cert;

    char path[] = "/tmp/hueland-test-ca-XXXXXX";
    const int fd = ::mkstemp(path);
    check(fd >= 0, "cannot create the authority's file");
    ::close(fd);
    caFile_ = path;
    std::ofstream(caFile_, std::ios::binary) << pem(cert);
}

TestAuthority::~TestAuthority() {
    if (!caFile_.empty()) ::unlink(caFile_.c_str());
    X509_free(static_cast<X509*>(cert_));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

TestAuthority::Issued TestAuthority::issue(const std::string& host) const {
    // Shared by all authorities in the process; the first certificate issued gets 101, clear of
    // the root's own 1.
    static long serial = 100;
    auto* caCert = static_cast<X509*>(cert_);
    EVP_PKEY* key = newKey();
    X509* cert = newCert(key, host.c_str(), ++serial);
    X509_set_issuer_name(cert, X509_get_subject_name(caCert));
    const bool isIp = host.find_first_not_of("0123456789.") == std::string::npos;
    addExtension(cert, caCert, NID_subject_alt_name, ((isIp ? "IP:" : "DNS:") + host).c_str());
    addExtension(cert, caCert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, caCert, NID_ext_key_usage, "serverAuth");
    addExtension(cert, caCert, NID_authority_key_identifier, "keyid:always");
    check(X509_sign(cert, static_cast<EVP_PKEY*>(key_), EVP_sha256()) > 0, "signing failed");
    Issued issued{pem(cert), pem(key)};
    X509_free(cert);
    EVP_PKEY_free(key);
    return issued;
}

}  // namespace hl
