#pragma once
// Where the command line's output goes (the results tables, the event lines): a file it opened
// or a descriptor it inherited, behind a std::streambuf so that an std::ostream writes to it.
//
// It writes whole lines only: text is buffered until flushLines() (or a full buffer) sends
// every complete line, so an output cut short by Ctrl-C or a later failure never ends in half
// a line. When a write fails, the sink keeps the system's reason, drops everything after it,
// and, on a regular file, cuts the file back to the last complete line. The caller asks
// failed() and prints error(); nothing here prints or exits.
//
// Main loop only; not thread-safe.
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace hl {

class OutputSink : public std::streambuf {
public:
    // Writes to `fd`, closing it at destruction when `owned`. `what` names the output in
    // messages ("events", "results"), `where` its destination ("/dev/full", "standard output").
    // A descriptor that is not open (a closed standard output) makes the sink fail at its
    // first write with the system's reason.
    OutputSink(int fd, bool owned, std::string what, std::string where);
    // Opens `path` for writing, creating or emptying it. On failure returns null and sets
    // `error` to one line with the reason: "cannot open the events file 'out/x.jsonl': No
    // such file or directory". A FIFO is waited on until it has a reader, or until a stop
    // (Interrupt::requested()), which fails with EINTR. A path naming the file that standard
    // output or error is open on (/dev/stdout, /dev/stderr) is written through that
    // descriptor, which stays open: the file keeps what it held and the offset is shared.
    static std::unique_ptr<OutputSink> openFile(const std::string& path, std::string what, std::string& error);
    // The process's standard output, named "standard output" in messages. When it is closed,
    // the sink fails at its first write, and descriptor 1 is taken by /dev/null so that no file
    // opened later can become standard output and receive what was meant for it.
    static std::unique_ptr<OutputSink> standardOutput(std::string what);
    // Flushes what is buffered, a last unfinished line too, and closes an owned descriptor.
    ~OutputSink() override;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Sends every complete buffered line. Returns false once any write has failed.
    bool flushLines();
    // Sends everything buffered, an unfinished last line included, and closes an owned file,
    // so a failure of close (a full disk on some file systems) is seen too. Returns !failed().
    bool finish();
    bool failed() const { return !error_.empty(); }
    // "cannot write events to /dev/full: No space left on device"; empty while all is well.
    const std::string& error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Writes buffer_[0, end) and removes it from the buffer; records the reason on failure.
    bool send(std::size_t end);
    void fail(int err);

    int fd_;
    bool owned_;
    bool regular_ = false;      // a regular file, which can be cut back after a failed write
    std::string what_;
    std::string where_;
    std::string buffer_;
    std::string error_;
};

}  // namespace hl
