#include "engine/StderrLog.h"

#include <stdio.h>

namespace hl {

void StderrLog::line(std::string_view text) {
    // stderr is unbuffered, so the text and the newline are two writes; the stream lock keeps
    // them together. fwrite rather than printf("%s"): a line may hold a NUL byte.
    ::flockfile(stderr);
    ::fwrite(text.data(), 1, text.size(), stderr);
    ::fputc('\n', stderr);
    ::funlockfile(stderr);
}

}  // namespace hl
