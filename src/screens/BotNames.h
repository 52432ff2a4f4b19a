#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace hl {

inline constexpr std::size_t BOT_NAME_COUNT = 557;

// The bots' nicknames. Many are longer than 10 characters; the game shortens them when drawn.
const std::array<std::string_view, BOT_NAME_COUNT>& botNames();

}  // namespace hl
