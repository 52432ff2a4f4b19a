#pragma once
// `hueland merge`: puts the partial results of a sharded run back together (PartialResult.h)
// and prints what the run would have printed on one machine, byte for byte.
#include <iosfwd>
#include <string>
#include <vector>

namespace hl {

const char* mergeUsage();

// `args` are those after "merge". Checks that the files are the N shards of one run, each
// once and each whole, then prints the run's tables and summary, its --summary json or its
// sweep CSV on `out` and writes the sweep's chart when --chart names a file. Returns 0; 1 with
// one line on `err` naming the problem (a missing, repeated, foreign or cut-short shard, an
// unreadable file, a failed write); 2 for a bad command line; after a stop signal
// (Interrupt.h), "interrupted" and 128 + its number, the chart left as it was.
int runMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hl
