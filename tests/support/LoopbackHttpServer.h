#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests of network clients, able to misbehave the ways
// real servers do: refuse, hang, trickle, cut off, send too much or send the client elsewhere.
// Each connection gets one answer and is then closed.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hl {

class LoopbackHttpServer {
public:
    enum class Behaviour {
        Serve,         // status, headers and the whole body
        ResetMidBody,  // headers and half the body, then a TCP reset
        Huge,          // a 10 MB body (sent for as long as the client reads)
        NeverEnd,      // headers announcing the body, then nothing until the client or stop() gives up
        Silent,        // reads the request and never answers at all
        Trickle,       // the whole body, one byte per trickleGap
        Redirect,      // status 302 to `location`
    };
    struct Answer {
        Behaviour behaviour = Behaviour::Serve;
        int status = 200;
        std::string body;
        std::string location;  // Redirect only
        std::chrono::milliseconds trickleGap{200};
    };
    static Answer serve(std::string body, int status = 200) { return {Behaviour::Serve, status, std::move(body), {}, {}}; }
    static Answer with(Behaviour behaviour, std::string body = "{\"first_kill\":15}") {
        return {behaviour, 200, std::move(body), {}, std::chrono::milliseconds(200)};
    }
    static Answer redirect(std::string location) { return {Behaviour::Redirect, 302, {}, std::move(location), {}}; }

    // A certificate and key (PEM) to speak HTTPS with; see TestAuthority. Over HTTPS only
    // Serve and Redirect answers are given.
    struct Tls {
        std::string certPem;
        std::string keyPem;
    };

    // Listens on an ephemeral port at once and answers every request with `answers`, in order;
    // the last one repeats. With `tls` it speaks HTTPS.
    explicit LoopbackHttpServer(std::vector<Answer> answers);
    LoopbackHttpServer(std::vector<Answer> answers, const Tls& tls);
    // stop()
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Closes the listening socket and every open connection, and joins all threads. Prompt even
    // while answers hang.
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>" (https with Tls)
    std::string url(std::string_view path = "/") const;
    // Requests that arrived so far (a connection that sent nothing is not one).
    int requests() const { return requests_.load(); }
    // Connections accepted so far, whether or not they sent a request.
    int connections() const { return connectionCount_.load(); }
    // The request line of each request, in order ("GET /x HTTP/1.1").
    std::vector<std::string> requestLines() const;

private:
    void acceptLoop();
    void handle(int fd);
    void handleTls(int fd);
    Answer nextAnswer(const std::string& head);
    static std::string responseHead(const Answer& a, std::size_t length);
    bool waitStop(std::chrono::milliseconds ms);  // true when stop() was called
    bool sendAll(int fd, std::string_view data);

    std::vector<Answer> answers_;
    void* tls_ = nullptr;  // SSL_CTX, or null for plain HTTP
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<int> connectionCount_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

// A loopback port that refuses every connection for as long as this lives. The socket stays
// bound without listening: a port merely closed again could be handed to another test's
// server running beside this one, which would then answer.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    // "http://127.0.0.1:<port><path>"
    std::string url(std::string_view path = "/") const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace hl
