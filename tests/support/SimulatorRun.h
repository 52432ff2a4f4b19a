#pragma once
// `hueland simulate ARGS` played in this process, for the simulator's tests.
#include <string>
#include <vector>

namespace hl {

struct SimRun {
    int code = -1;  // -1 when the arguments were refused; err then says why
    std::string out;
    std::string err;
};

SimRun simulate(const std::vector<std::string>& args);

}  // namespace hl
