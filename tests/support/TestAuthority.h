#pragma once
// A certificate authority made up for one test run, so HTTPS clients can be tested with their
// checks on: the client trusts this authority's file, and the loopback server presents a
// certificate it issued.
#include <string>

namespace hl {

class TestAuthority {
public:
    struct Issued {
        std::string certPem;
        std::string keyPem;
    };

    // Makes the authority's key and self-signed certificate, and writes the certificate to a
    // temporary file (caFile()), removed again by the destructor. Throws on failure.
    TestAuthority();
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // A server certificate for `host`: an IP address ("127.0.0.1") or a DNS name.
    Issued issue(const std::string& host) const;
    const std::string& caFile() const { return caFile_; }

private:
    void* key_ = nullptr;   // EVP_PKEY
    void* cert_ = nullptr;  // X509
    std::string caFile_;
};

}  // namespace hl
