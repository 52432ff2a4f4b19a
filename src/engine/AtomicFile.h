#pragma once
// Whole-file reads with a size cap, and writes that never leave a half-written file behind:
// the text goes to "<path>.tmp" in the same folder, is flushed to disk, then renamed over
// `path`. A crash before the rename leaves the previous file intact. Both calls are safe from
// any thread; neither throws.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace hl {

// What readFileCapped answers for something that is not a regular file (a FIFO, a device, a
// socket): reading one could block for ever or never end.
constexpr int kNotARegularFile = -1;

// Reads all of `path` into `out`. Returns 0, or the errno of the failure (ENOENT when there is
// no file, EFBIG when it is larger than `maxBytes`, EISDIR for a folder), or kNotARegularFile.
// The file is opened without blocking, so a FIFO in its place costs no wait.
int readFileCapped(const std::string& path, std::size_t maxBytes, std::string& out);

// The reason behind a code of readFileCapped, for log lines.
std::string readErrorText(int err);

// Writes all of `data` to `fd`, retrying short and interrupted writes. Returns 0 or the errno
// of the failure (EIO for a write that makes no progress).
int writeAll(int fd, std::string_view data);

// Replaces `path` with `text` atomically, creating the parent folder when it is missing.
// Returns "" on success, otherwise one line saying what failed (no file is left half-written,
// the temp file is removed and the previous file kept).
// "<path>.tmp" is created afresh (O_EXCL | O_NOFOLLOW): a leftover from a killed save, or a
// link or FIFO planted there, is removed first and never written through.
// `beforeRename` (a test seam) runs once the temp file is complete and synced; when it answers
// false, the call stops there and returns "" as a crash at that moment would leave things.
std::string writeFileAtomically(const std::string& path, std::string_view text,
                                const std::function<bool()>& beforeRename = nullptr);

}  // namespace hl
