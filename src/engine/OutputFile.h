#pragma once
// A file the command line was told to write (the chart, the snapshot, the window's layout
// report), opened before the run so that a path that cannot be written fails at once, with the
// system's reason, instead of after hours of matches.
//
// A regular file, or a new one, is written to a temporary file beside it (created afresh,
// O_EXCL) and renamed over it only once every byte is on disk: a failure never removes or
// spoils what was there, and only our own temporary file is ever deleted. When `path` is a
// link, the file it names is replaced and the link stays. Anything else already at `path`
// (a device such as /dev/full or /dev/null, a FIFO) is written in place, opened without
// blocking (then written as any file, waiting for a slow reader), and never removed or
// replaced.
//
// Main loop only; not thread-safe.
#include <memory>
#include <string>
#include <string_view>

namespace hl {

// Clears O_NONBLOCK on `fd`, a FIFO or device opened so only that the open need not wait for a
// reader: a write to a full pipe then waits for its reader instead of failing with EAGAIN.
// Returns 0, or the errno; `fd` stays open either way.
int waitOnWrites(int fd);

class OutputFile {
public:
    // `what` names the output in messages ("chart", "snapshot"). On failure returns null and
    // sets `error` to one line: "cannot write the chart to 'out/c.svg': No such file or
    // directory".
    static std::unique_ptr<OutputFile> open(const std::string& path, std::string what, std::string& error);
    // Removes the temporary file when commit() never succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes `bytes` and puts them in place. Call once. On failure returns false and sets
    // `error` as open() does; what was at the path before is left as it was.
    bool commit(std::string_view bytes, std::string& error);

private:
    OutputFile(int fd, std::string path, std::string target, std::string temp, std::string what);
    std::string failure(int err) const;

    int fd_;
    std::string path_;    // as given, for messages
    std::string target_;  // what the temporary file replaces (a link's target); empty in place
    std::string temp_;    // empty when writing in place
    std::string what_;
};

}  // namespace hl
