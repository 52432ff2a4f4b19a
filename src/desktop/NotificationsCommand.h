#pragma once
// `hueland notifications`: lists the pending reminders of the user's data folder, soonest
// first, one line each with its local fire time:
//   2026-12-24 09:18  Hueland !  —  Play Now
// or "no reminders pending". Reads the file only; never changes it.
#include <iosfwd>
#include <string>
#include <vector>

namespace hl {

// `args` are the arguments after "notifications": [--data-dir DIR] [--help]. Returns the exit
// code: 0 listed (or help), 1 no data folder, 2 a bad argument. A damaged file is reported on
// `err` in one line and lists nothing.
int runNotificationsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// One line of the list (without its newline), the time in the local time zone. Control
// characters in the texts are shown as '?', so a doctored file cannot drive the terminal.
std::string reminderLine(double fireTime, const std::string& title, const std::string& text);

}  // namespace hl
