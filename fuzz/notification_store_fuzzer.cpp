// The reminders' file as a launch finds it, any bytes. Loading must not throw or crash and
// must leave the file as it was; whatever it kept, the next save must write a file that reads
// back to exactly that, without a complaint.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "frontend/FileNotificationScheduler.h"

namespace {

using hl::fuzz::broken;

std::string readBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool sameChannels(const std::vector<hl::NotificationChannel>& a, const std::vector<hl::NotificationChannel>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].importance != b[i].importance ||
            a[i].description != b[i].description)
            return false;
    return true;
}

bool samePending(const std::vector<hl::FileNotificationScheduler::Pending>& a,
                 const std::vector<hl::FileNotificationScheduler::Pending>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].title != b[i].title || a[i].text != b[i].text || a[i].fireTime != b[i].fireTime ||
            a[i].largeIcon != b[i].largeIcon || a[i].channel != b[i].channel)
            return false;
    return true;
}

bool sameDisplayed(const std::vector<hl::FileNotificationScheduler::Displayed>& a,
                   const std::vector<hl::FileNotificationScheduler::Displayed>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].title != b[i].title || a[i].text != b[i].text || a[i].shownAt != b[i].shownAt ||
            a[i].serviceId != b[i].serviceId)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hl;
    using namespace hl::fuzz;
    const std::string path = scratchFolder() + "/notifications.json";
    writeFileOrDie(path, data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);
    // A fixed clock before every sensible fire time, so nothing comes due during the run.
    const auto clock = [] { return 1.0e9; };

    KeepLog log;
    FileNotificationScheduler first(path, log, nullptr, clock);
    if (readBack(path) != original) broken("loading changed the file");
    if (log.lines.size() > 2) broken("a bad file cost more than one line for the file and one for its entries");

    // A change makes it save what it holds.
    NotificationChannel channel;
    channel.id = "fuzz_channel";
    channel.name = "Fuzz";
    channel.importance = 3;
    first.registerChannel(channel);

    KeepLog again;
    FileNotificationScheduler second(path, again, nullptr, clock);
    if (!again.lines.empty()) broken("a file the scheduler wrote itself reads back with a complaint");
    if (!sameChannels(first.channels(), second.channels())) broken("the channels did not survive a save and a reload");
    if (!samePending(first.pending(), second.pending())) broken("the pending reminders did not survive a save and a reload");
    if (!sameDisplayed(first.displayed(), second.displayed())) broken("the shown reminders did not survive a save and a reload");
    return 0;
}
