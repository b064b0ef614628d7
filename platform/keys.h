// A key as a window reports it to the shell: which key, by the name on its
// cap, and which modifiers were held. Only keys some command could use have
// a name here; a backend reports no other key, and none held with Alt,
// which belongs to the menu bar's access keys.
#pragma once

#include <cstdint>

namespace tavlo::platform {

enum class Key : std::uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // The key that bears "+", whichever of its characters it types (on a US
    // layout, "=" unshifted), or the keypad's "+".
    Plus,
    // The key that bears "-", or the keypad's "-".
    Minus,
    // The "0" of the top row or of the keypad.
    Digit0,
};

// The modifiers held with a key, as a set of these bits.
using Modifiers = std::uint8_t;
inline constexpr Modifiers kNoModifiers = 0;
inline constexpr Modifiers kShift = 1;
inline constexpr Modifiers kCtrl = 2;

struct KeyPress {
    Key key;
    Modifiers modifiers;

    constexpr bool operator==(const KeyPress&) const = default;
};

}  // namespace tavlo::platform
