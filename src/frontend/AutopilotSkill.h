#pragma once
// How well the simulator's autopilot plays, so that balance can be seen for weak and strong
// players alike. See Autopilot.h for what each level does.
#include <optional>
#include <string_view>

namespace hl {

enum class AutopilotSkill { Idle, Wander, Greedy };

// "idle", "wander" or "greedy"; nothing for any other text.
inline std::optional<AutopilotSkill> parseAutopilotSkill(std::string_view name) {
    if (name == "idle") return AutopilotSkill::Idle;
    if (name == "wander") return AutopilotSkill::Wander;
    if (name == "greedy") return AutopilotSkill::Greedy;
    return std::nullopt;
}

inline const char* autopilotSkillName(AutopilotSkill skill) {
    switch (skill) {
        case AutopilotSkill::Idle: return "idle";
        case AutopilotSkill::Wander: return "wander";
        case AutopilotSkill::Greedy: return "greedy";
    }
    return "greedy";
}

}  // namespace hl
