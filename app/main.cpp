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

// Modes: "simulate" plays headless, "merge" puts a sharded simulation back together,
// "notifications" lists the reminders, anything else opens the window.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "simulate") {
        std::string error;
        const auto options = hl::parseSimulatorArgs({args.begin() + 1, args.end()}, error);
        if (!options) {
            std::cerr << "hueland simulate: " << error << "\n" << hl::simulatorUsage();
            return 2;
        }
        if (options->help) {
            std::cout << hl::simulatorUsage();
            return 0;
        }
        hl::SimulatorOptions run = *options;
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
        hl::Interrupt::catchSigint();
        return hl::runSimulator(run, out, std::cerr);
    }
    if (!args.empty() && args[0] == "merge") {
        auto sink = hl::OutputSink::standardOutput("the merged run");
        std::ostream out(sink.get());
        return hl::runMerge({args.begin() + 1, args.end()}, out, std::cerr);
    }
    if (!args.empty() && args[0] == "notifications")
        return hl::runNotificationsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);

    std::string error;
    const auto options = hl::parseDesktopArgs(args, error);
    if (!options) {
        std::cerr << "hueland: " << error << " (try hueland --help)\n";
        return 2;
    }
    if (options->help) {
        std::cout << hl::desktopUsage();
        return 0;
    }
    if (options->version) {
        std::cout << "hueland " HUELAND_VERSION "\n";
        return 0;
    }
    return hl::runDesktop(*options);
}
