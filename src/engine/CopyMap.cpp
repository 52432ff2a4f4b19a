/*
 * Translates originals to their copies by linear search; a pointer without an entry comes back
 * unchanged, keeping its outside target.
 */
#include "platform/CopyMap.h"

namespace hl {

GameObject* CopyMap::map(GameObject* original) const {
    for (const auto& [from, to] : objects_)
        if (from == original) return to;
    return original;
}

Component* CopyMap::map(Component* original) const {
    for (const auto& [from, to] : components_)
        if (from == original) return to;
    return original;
}

}  // namespace hl
