#pragma once
// A shard's partial result: what `hueland simulate --shard K/N` writes on standard output and
// `hueland merge` reads back. One JSON object per line:
//   - a header: the shard, the whole run's match count (grid points times matches for a
//     sweep), every option that decides what the run's matches play and what it prints, and
//     the remote values it played with;
//   - in match order, one line per match of a plain run (the figures a summary adds and, when
//     the run prints them, its results table), or one per grid point the slice touches for a
//     sweep (that part of the point's summary);
//   - last, the number of matches in the shard, which a shard cut short never writes.
// Doubles are written so that they read back bit for bit, which is what lets a merge print
// exactly what the unsharded run prints.
#include <cstddef>
#include <map>
#include <string>

#include "MatchRunner.h"
#include "RunSummary.h"
#include "Shard.h"

namespace hl {

struct PartialHeader {
    std::string version;  // of the hueland that played it
    Shard shard;
    std::size_t tasks = 0;                   // of the whole run
    std::map<std::string, std::string> run;  // option and its value as typed: "--seed" -> "1"
    std::map<std::string, std::string, std::less<>> remoteValues;
};

class PartialResult {
public:
    static std::string header(const PartialHeader& header);
    // The record's figures, and its table when `withTable`.
    static std::string match(const MatchRecord& record, bool withTable);
    // Matches firstMatch to firstMatch + summary.matches() - 1 of grid point `point`.
    static std::string point(std::size_t point, int firstMatch, const RunSummary& summary);
    static std::string done(std::size_t matches);

    enum class Kind { Match, Point, Done };
    struct Line {
        Kind kind = Kind::Done;
        MatchRecord match;       // Match: match, won, placing, seconds, survival, second chances, table
        std::size_t point = 0;   // Point
        int firstMatch = 0;      // Point
        RunSummary summary;      // Point
        std::size_t done = 0;    // Done
    };

    // Each reads one line; on anything else returns false and says what in `error`, without
    // the file's name or the line's number, which the caller knows.
    static bool readHeader(const std::string& text, PartialHeader& header, std::string& error);
    static bool readLine(const std::string& text, Line& line, std::string& error);
};

}  // namespace hl
