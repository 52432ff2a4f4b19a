#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "Simulator.h"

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
        return hl::runSimulator(*options, std::cout, std::cerr);
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: hueland            play one headless match in the terminal\n"
                     "       hueland simulate   play whole matches headless (see hueland simulate --help)\n";
        return 0;
    }
    if (!args.empty()) {
        std::cerr << "hueland: unknown argument '" << args[0] << "' (try hueland --help)\n";
        return 2;
    }
    // A new match every time; the summary names the seed, so it can be replayed exactly.
    hl::SimulatorOptions one;
    one.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000;
    std::cout << "The desktop window is not built yet; here is one headless match played by the autopilot\n"
              << "(replay it with: hueland simulate --seed " << one.seed << ").\n\n";
    return hl::runSimulator(one, std::cout, std::cerr);
}
