// Windows virtual-key codes to X keysyms (the table is written out in docs/keys.md).
#pragma once

#include <cstdint>

namespace orvane::engine::x11 {

// The keysym of the key that code `vk` names, unshifted ('A' gives XK_a); 0 for a code we do not map.
unsigned long KeysymForVirtualKey(int vk);

}  // namespace orvane::engine::x11
