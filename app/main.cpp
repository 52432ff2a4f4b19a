#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Interrupt.h"
#include "Merge.h"
#include "OutputSink.h"
#include "Simulator.h"
#include "desktop/CurlAnalyticsClient.h"
#include "desktop/DesktopApp.h"
#include "desktop/DesktopOptions.h"
#include "desktop/NotificationsCommand.h"
#include "engine/StderrLog.h"

namespace {

// Runs `body` with standard output behind a sink that keeps the system's reason, so that help
// sent to a full disk or a closed descriptor is one line on standard error and exit code 1,
// never a silent success.
int withCheckedOutput(const char* who, const char* what, const std::function<int(std::ostream&)>& body) {
    auto sink = hl::OutputSink::standardOutput(what);
    std::ostream out(sink.get());
    const int code = body(out);
    // A body that failed has said why already.
    if (!sink->finish() && code == 0) {
        std::cerr << who << ": " << sink->error() << "\n";
        return 1;
    }
    return code;
}

// A launcher may start us with a standard stream closed. Its number then goes to the next file
// opened, the display's connection say, and every log line into it: the window hung waiting
// for a reply. A read-only /dev/null holds each closed one: writes still fail with EBADF, as
// on a closed descriptor, and nothing else can take the number.
void holdClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);  // the lowest free number: fd
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

}  // namespace

// Modes: "simulate" plays headless, "merge" puts a sharded simulation back together,
// "notifications" lists the reminders, anything else opens the window.
int main(int argc, char** argv) {
    holdClosedStandardStreams();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "simulate") {
        std::string error;
        const auto options = hl::parseSimulatorArgs({args.begin() + 1, args.end()}, error);
        if (!options) {
            std::cerr << "hueland simulate: " << error << "\n" << hl::simulatorUsage();
            return 2;
        }
        if (options->help)
            return withCheckedOutput("hueland simulate", "the help", [](std::ostream& out) {
                out << hl::simulatorUsage();
                return 0;
            });
        hl::SimulatorOptions run = *options;
        if (!run.remoteConfigUrl.empty() && !hl::CurlAnalyticsClient::canFetch(run.remoteConfigUrl)) {
            // A typo stops the run at once instead of playing it all on the built-in values.
            std::cerr << "hueland simulate: --remote-config needs an http or https address, got '"
                      << run.remoteConfigUrl << "'\n"
                      << hl::simulatorUsage();
            return 2;
        }
        if (!run.remoteConfigUrl.empty()) {
            // Fetched once, before the first match, so the whole run replays from its seed; the
            // default limits: 5 s to connect, 10 s in all.
            hl::StderrLog log;
            if (auto values = hl::CurlAnalyticsClient::fetchOnce(run.remoteConfigUrl, log, hl::CurlAnalyticsClient::Limits{}))
                run.remoteValues = std::move(*values);
        }
        // Standard output through a sink that keeps the system's reason when a write fails.
        auto sink = hl::OutputSink::standardOutput(run.shard ? "the shard" : run.eventsPath == "-" ? "events" : "results");
        std::ostream out(sink.get());
        hl::Interrupt::catchStops();
        return hl::runSimulator(run, out, std::cerr);
    }
    if (!args.empty() && args[0] == "merge") {
        hl::Interrupt::catchStops();
        return withCheckedOutput("hueland merge", "the merged run", [&](std::ostream& out) {
            return hl::runMerge({args.begin() + 1, args.end()}, out, std::cerr);
        });
    }
    if (!args.empty() && args[0] == "notifications")
        return withCheckedOutput("hueland notifications", "the reminders", [&](std::ostream& out) {
            return hl::runNotificationsCommand({args.begin() + 1, args.end()}, out, std::cerr);
        });

    std::string error;
    const auto options = hl::parseDesktopArgs(args, error);
    if (!options) {
        std::cerr << "hueland: " << error << " (try hueland --help)\n";
        return 2;
    }
    if (options->help)
        return withCheckedOutput("hueland", "the help", [](std::ostream& out) {
            out << hl::desktopUsage();
            return 0;
        });
    if (options->version)
        return withCheckedOutput("hueland", "the version", [](std::ostream& out) {
            out << "hueland " HUELAND_VERSION "\n";
            return 0;
        });
    return hl::runDesktop(*options);
}
