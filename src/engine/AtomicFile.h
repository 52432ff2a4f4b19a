#pragma once
// Whole-file reads with a size cap, and writes that never leave a half-written file behind:
// the text goes to "<path>.tmp" in the same folder, is flushed to disk, then renamed over
// `path`. A crash before the rename leaves the previous file intact. Both calls are safe from
// any thread; neither throws.
#include <cstddef>
#include <string>
#include <string_view>

namespace hl {

// Reads all of `path` into `out`. Returns 0, or the errno of the failure (ENOENT when there is
// no file, EFBIG when it is larger than `maxBytes`).
int readFileCapped(const std::string& path, std::size_t maxBytes, std::string& out);

// Replaces `path` with `text` atomically, creating the parent folder when it is missing.
// Returns "" on success, otherwise one line saying what failed (no file is left half-written,
// the temp file is removed and the previous file kept).
std::string writeFileAtomically(const std::string& path, std::string_view text);

}  // namespace hl
