/*
 * Parses the arguments and runs the simulator with both its streams captured as strings; refused
 * arguments return early, so code stays -1 and out empty.
 */
#include "support/SimulatorRun.h"

#include <optional>
#include <sstream>

#include "Simulator.h"

namespace hl {

SimRun simulate(const std::vector<std::string>& args) {
    std::string error;
    const std::optional<SimulatorOptions> options = parseSimulatorArgs(args, error);
    SimRun r;
    if (!options) {
        r.err = "bad arguments: " + error;
        return r;
    }
    std::ostringstream out, err;
    r.code = runSimulator(*options, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace hl
