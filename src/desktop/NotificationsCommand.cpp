/*
 * Turns the reminder file into a terminal listing. The arguments are settled first, then the
 * folder, then the scheduler loads the file and its pending list is sorted and printed through
 * reminderLine(), which cleans both texts with printable(). The listing and the help go to `out`
 * and complaints to `err`, so a redirected listing holds no error text.
 */
#include "desktop/NotificationsCommand.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/FileNotificationScheduler.h"
#include "engine/UserDataFolder.h"

namespace hl {

namespace {

const char* usage() {
    return "usage: hueland notifications [--data-dir DIR]\n"
           "Lists the pending reminders, soonest first, with their local fire times.\n"
           "  --data-dir DIR  the data folder to read (default: the user data folder)\n";
}

// A text for the terminal: C0 and C1 controls and DEL (an escape sequence could rewrite the
// screen; U+009B is one on its own) and bytes that are not UTF-8 become '?'.
std::string printable(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as
        // 0x80 to 0xC1 or 0xF5 and up.
        std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // A missing or wrong continuation byte also sets 0, which ends the loop. The checks below
        // run only on a complete sequence, so they can read s[i + 1] without passing the end.
        for (std::size_t k = 1; k < length; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) length = 0;
        if (length == 3 && ((c == 0xE0 && static_cast<unsigned char>(s[i + 1]) < 0xA0) ||
                            (c == 0xED && static_cast<unsigned char>(s[i + 1]) > 0x9F)))
            length = 0;  // overlong, or a surrogate
        if (length == 4 && ((c == 0xF0 && static_cast<unsigned char>(s[i + 1]) < 0x90) ||
                            (c == 0xF4 && static_cast<unsigned char>(s[i + 1]) > 0x8F)))
            length = 0;  // overlong, or past U+10FFFF
        const bool control = c < 0x20 || c == 0x7f || (c == 0xC2 && length == 2 && static_cast<unsigned char>(s[i + 1]) < 0xA0);
        if (length == 0 || control) {
            out += '?';
            // A control character goes as a whole, so C2 9B gives one '?'. After a bad sequence
            // only one byte is skipped, so E2 82 at the end of the text gives two.
            i += length == 0 ? 1 : length;
        } else {
            out.append(s, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace

std::string reminderLine(double fireTime, const std::string& title, const std::string& text) {
    char when[32] = "(no valid time) ";
    // The bound keeps the cast within a 64-bit time_t. NaN, infinity and larger values keep the
    // placeholder, as does a time localtime_r cannot convert.
    if (std::isfinite(fireTime) && std::fabs(fireTime) < 1e15) {
        // Rounds down before 1970 too: -0.5 becomes -1, where a bare cast would give 0.
        const std::time_t t = static_cast<std::time_t>(std::floor(fireTime));
        std::tm local{};
        if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    }
    return std::string(when) + "  " + printable(title) + "  \u2014  " + printable(text);
}

int runNotificationsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << usage();
            return 0;
        }
        // An empty folder name falls through to the error below; a repeated option overrides the
        // earlier one.
        if (args[i] == "--data-dir" && i + 1 < args.size() && !args[i + 1].empty()) {
            folder = args[++i];
            continue;
        }
        err << "hueland notifications: "
            << (args[i] == "--data-dir" ? "--data-dir needs a folder" : "unknown argument '" + args[i] + "'") << "\n"
            << usage();
        return 2;
    }
    if (folder.empty()) folder = userDataFolder("hueland");
    if (folder.empty()) {
        err << "hueland notifications: no user data folder (HOME unset); try --data-dir DIR\n";
        return 1;
    }
    // The scheduler's own lines are the game's ("starting with no reminders"); a listing says
    // what it could not read in its own words.
    struct Lines : Log {
        // Each line is copied, as the view passed in need not outlive the call.
        std::vector<std::string> said;
        void line(std::string_view text) override { said.emplace_back(text); }
    } log;
    const FileNotificationScheduler scheduler(folder + "/" + FileNotificationScheduler::kFileName, log);
    // A file that cannot be read stops here, so it is not mistaken for an empty list.
    if (!scheduler.unreadable().empty()) {
        err << "hueland notifications: cannot list the reminders: " << scheduler.unreadable() << "\n";
        return 1;
    }
    // The scheduler's lines carry the game log's "notifications: "; the command has its own.
    for (std::string_view line : log.said) {
        if (line.rfind("notifications: ", 0) == 0) line.remove_prefix(std::string_view("notifications: ").size());
        err << "hueland notifications: " << line << '\n';
    }
    std::vector<FileNotificationScheduler::Pending> pending = scheduler.pending();
    if (pending.empty()) {
        out << "no reminders pending\n";
        return 0;
    }
    // Reminders with equal fire times keep the scheduler's order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
    for (const auto& p : pending) out << reminderLine(p.fireTime, p.title, p.text) << '\n';
    return 0;
}

}  // namespace hl
