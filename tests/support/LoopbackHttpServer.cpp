/*
 * Runs a small scripted HTTP or HTTPS server on a loopback port. One thread polls the listening
 * socket and gives each accepted connection a thread of its own, which reads a request head, takes
 * the next scripted answer and plays it out. The answer list, the request lines and the TLS
 * context are shared under one mutex. A pipe carries the stop signal: its single byte is not read
 * back, so it stays readable and wakes each thread that polls it. Shutdown joins the acceptor
 * first, then the handlers, and closes the descriptors they polled last.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace hl {

namespace {

// A TCP socket bound to a loopback port the system picks, listening or not.
int loopbackSocket(bool listening, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // Port 0 makes bind() pick a free port, so getsockname() has to follow it to learn which.
    // Without listen() the port stays taken but connections to it are refused.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (listening && ::listen(fd, 16) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The path is appended as it stands, so it has to bring its own leading slash.
std::string loopbackUrl(const char* scheme, int port, std::string_view path) {
    return scheme + std::string("://127.0.0.1:") + std::to_string(port) + std::string(path);
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Other codes still get a phrase: 503 goes out as "503 Status".
        default: return "Status";
    }
}

}  // namespace

// The delegated constructor has already started the acceptor when the TLS set-up begins, so a
// failure here has a running thread to end.
LoopbackHttpServer::LoopbackHttpServer(std::vector<Answer> answers, const Tls& tls)
    : LoopbackHttpServer(std::move(answers)) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    BIO* certBio = BIO_new_mem_buf(tls.certPem.data(), static_cast<int>(tls.certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(tls.keyPem.data(), static_cast<int>(tls.keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    // The key is loaded after the certificate because OpenSSL then also checks that the two belong
    // together.
    const bool ok = ctx && cert && key && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    // The context holds its own references to the certificate and key, so these are released on
    // success and failure alike.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!ok) {
        SSL_CTX_free(ctx);
        stop();
        throw std::runtime_error("cannot set up TLS");
    }
    // Set before the first connection is handled: handlers read it without a lock.
    std::lock_guard lock(mutex_);
    tls_ = ctx;
}

LoopbackHttpServer::LoopbackHttpServer(std::vector<Answer> answers) : answers_(std::move(answers)) {
    // nextAnswer() computes answers_.size() - 1, which would wrap round on an empty list.
    if (answers_.empty()) answers_.push_back(serve("{}"));
    listenFd_ = loopbackSocket(true, port_);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2() failed");
    // Started last, since the loop polls both the listening socket and the stop pipe from its
    // first pass.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
    // Freed only after stop() has joined the handlers, whose sessions are made from this context.
    // Null, for plain HTTP, is accepted.
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

RefusingPort::RefusingPort() { fd_ = loopbackSocket(false, port_); }

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::url(std::string_view path) const { return loopbackUrl("http", port_, path); }

std::string LoopbackHttpServer::url(std::string_view path) const {
    return loopbackUrl(tls_ ? "https" : "http", port_, path);
}

std::vector<std::string> LoopbackHttpServer::requestLines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LoopbackHttpServer::stop() {
    // Only the first call does the work; the destructor's call after an explicit stop() returns
    // here and closes nothing twice.
    if (stopping_.exchange(true)) return;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stopPipe_[1], &byte, 1);
    if (acceptor_.joinable()) acceptor_.join();
    // The acceptor has ended, so nobody adds to handlers_ any more.
    for (std::thread& t : handlers_) t.join();
    handlers_.clear();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

bool LoopbackHttpServer::waitStop(std::chrono::milliseconds ms) {
    pollfd p{stopPipe_[0], POLLIN, 0};
    // Zero means the time ran out with no stop signal. A poll error counts as a stop, so callers
    // give up rather than carry on.
    return ::poll(&p, 1, static_cast<int>(ms.count())) != 0;
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{stopPipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (p[0].revents) return;
        if (!(p[1].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connectionCount_;
        // A thread per connection lets a hanging answer run while later connections are served.
        // Only the acceptor touches handlers_ until stop() has joined it, so the vector needs no
        // lock.
        handlers_.emplace_back([this, fd] {
            // OpenSSL writes with plain write(): a client that has hung up must give EPIPE
            // here, not a SIGPIPE that ends the test run. Blocked in this thread only.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            handle(fd);
            ::close(fd);
        });
    }
}

bool LoopbackHttpServer::sendAll(int fd, std::string_view data) {
    // send() may take only part of the data; the rest goes round again after another look at the
    // stop pipe. False means stopped, failed or hung up, and callers then abandon the answer.
    while (!data.empty()) {
        pollfd p[2] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLOUT, 0}};
        if (::poll(p, 2, -1) < 0 || p[0].revents) return false;
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

LoopbackHttpServer::Answer LoopbackHttpServer::nextAnswer(const std::string& head) {
    Answer a;
    {
        std::lock_guard lock(mutex_);
        // The count of earlier requests is the index, capped at the last answer: with two answers,
        // requests one to four get 0, 1, 1, 1. Choosing and recording under one lock keeps
        // simultaneous handlers from taking the same turn.
        a = answers_[std::min(lines_.size(), answers_.size() - 1)];
        lines_.push_back(head.substr(0, head.find("\r\n")));
    }
    // Raised after the line is stored, so a test that sees requests() reach n finds at least n
    // request lines.
    ++requests_;
    return a;
}

// The length is separate from the body because Huge announces bytes that are not in a.body.
std::string LoopbackHttpServer::responseHead(const Answer& a, std::size_t length) {
    std::string response = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
    if (a.behaviour == Behaviour::Redirect) response += "Location: " + a.location + "\r\n";
    response += "Content-Type: application/json\r\nContent-Length: " + std::to_string(length) +
                "\r\nConnection: close\r\n\r\n";
    return response;
}

void LoopbackHttpServer::handleTls(int fd) {
    SSL_CTX* ctx = nullptr;
    {
        std::lock_guard lock(mutex_);
        ctx = static_cast<SSL_CTX*>(tls_);
    }
    // A blocking handshake and reads, bounded so a client that stalls cannot hold up stop().
    const timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string head;
        char buf[2048];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        // The loop also ends on a timeout, a hang-up or an oversized head. Such a connection uses
        // up no answer and is not counted as a request.
        if (head.find("\r\n\r\n") != std::string::npos) {
            const Answer a = nextAnswer(head);
            const std::string response = responseHead(a, a.body.size()) + a.body;
            SSL_write(ssl, response.data(), static_cast<int>(response.size()));
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    ERR_clear_error();
}

void LoopbackHttpServer::handle(int fd) {
    bool tls = false;
    {
        std::lock_guard lock(mutex_);
        tls = tls_ != nullptr;
    }
    if (tls) return handleTls(fd);
    // Read the request head; the clients under test send no body.
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p[2] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        // The five seconds apply to each wait, not to the whole head.
        if (::poll(p, 2, 5000) <= 0 || p[0].revents) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0 || head.size() > 16384) return;
        head.append(buf, static_cast<std::size_t>(n));
        // Not a request line (a TLS greeting, say): answer as HTTP servers do, and hang up.
        if (head[0] < 'A' || head[0] > 'Z') {
            sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
    }
    const Answer a = nextAnswer(head);
    // Huge ignores the body and announces 10485760 bytes, which the loop below sends as exactly
    // 160 chunks of 65536.
    const std::size_t length = a.behaviour == Behaviour::Huge ? 10u * 1024 * 1024 : a.body.size();
    const std::string response = responseHead(a, length);

    switch (a.behaviour) {
        case Behaviour::Serve:
        case Behaviour::Redirect:
            sendAll(fd, response + a.body);
            break;
        case Behaviour::ResetMidBody: {
            // The head announces the full length: a 17-byte body is declared as 17 and 8 bytes are
            // sent.
            if (!sendAll(fd, response + a.body.substr(0, a.body.size() / 2))) return;
            waitStop(std::chrono::milliseconds(50));  // let the half arrive before the reset
            // Lingering for zero seconds makes the close() in acceptLoop()'s handler thread send a
            // reset instead of an orderly end.
            const linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            break;
        }
        case Behaviour::Huge: {
            if (!sendAll(fd, response)) return;
            const std::string chunk(64 * 1024, ' ');
            for (std::size_t sent = 0; sent < length; sent += chunk.size())
                if (!sendAll(fd, chunk)) return;
            break;
        }
        case Behaviour::NeverEnd:
            if (!sendAll(fd, response)) return;
            [[fallthrough]];
        case Behaviour::Silent: {
            // Until the client hangs up or the test stops the server.
            for (;;) {
                pollfd p[2] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
                if (::poll(p, 2, -1) < 0 || p[0].revents) return;
                // Whatever the client still sends is thrown away; zero or an error means it has
                // gone.
                if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
            }
        }
        case Behaviour::Trickle:
            if (!sendAll(fd, response)) return;
            for (char c : a.body) {
                // The gap comes before each byte, the first included, so 17 bytes at 200 ms take
                // about 3.4 s. Waiting on the stop pipe lets stop() cut it short.
                if (waitStop(a.trickleGap) || !sendAll(fd, std::string_view(&c, 1))) return;
            }
            break;
    }
}

}  // namespace hl
