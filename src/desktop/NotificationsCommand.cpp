#include "desktop/NotificationsCommand.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <ostream>

#include "frontend/FileNotificationScheduler.h"
#include "engine/UserDataFolder.h"

namespace hl {

namespace {

class StreamLog : public Log {
public:
    explicit StreamLog(std::ostream& out) : out_(out) {}
    void line(std::string_view text) override { out_ << "hueland notifications: " << text << '\n'; }

private:
    std::ostream& out_;
};

const char* usage() {
    return "usage: hueland notifications [--data-dir DIR]\n"
           "Lists the pending reminders, soonest first, with their local fire times.\n"
           "  --data-dir DIR  the data folder to read (default: the user data folder)\n";
}

std::string printable(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

std::string reminderLine(double fireTime, const std::string& title, const std::string& text) {
    char when[32] = "(no valid time) ";
    if (std::isfinite(fireTime) && std::fabs(fireTime) < 1e15) {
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
    StreamLog log(err);
    const FileNotificationScheduler scheduler(folder + "/" + FileNotificationScheduler::kFileName, log);
    std::vector<FileNotificationScheduler::Pending> pending = scheduler.pending();
    if (pending.empty()) {
        out << "no reminders pending\n";
        return 0;
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
    for (const auto& p : pending) out << reminderLine(p.fireTime, p.title, p.text) << '\n';
    return 0;
}

}  // namespace hl
