#pragma once
// Plays the matches of a run over several worker processes and hands their records back in
// match order, so that what a run prints does not depend on how many workers played it.
//
// Workers are processes, not threads: the game's components reach each other through
// process-wide `instance` references and ConfigManager's tunables are process-wide too, as the
// game has one scene per process. Each worker is a fork of the caller; the caller sends it task
// numbers down one pipe, in order, to whichever worker has room, and reads the records back
// from another as they come.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MatchRunner.h"

namespace hl {

class MatchPool {
public:
    // One match to play: match `match` (from 1) of the run seeded `seed`, with setups[setup].
    struct Task {
        std::size_t setup = 0;
        int match = 1;
    };
    // Told of each record in task order, on the calling thread. Returning false stops the run:
    // the workers are ended and run() returns false with `error` empty.
    using OnRecord = std::function<bool(std::size_t task, MatchRecord& record)>;

    // The CPUs this process may run on (at least 1).
    static int availableCores();

    // Plays the tasks with `jobs` workers (1: in this process, no fork). Returns false when a
    // worker failed (error says how) or onRecord stopped the run.
    static bool run(const std::vector<MatchSetup>& setups, std::uint64_t seed, const std::vector<Task>& tasks, int jobs,
                    const OnRecord& onRecord, std::string& error);
};

}  // namespace hl
