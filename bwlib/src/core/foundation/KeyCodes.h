#pragma once

namespace KS50 {

// Engine key codes of key-down and key-up events. A typed character is its
// own code, with ASCII letters upper-cased.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyTab = 9;
constexpr int kKeyBackspace = 127;
constexpr int kKeyUp = 0xF700;
constexpr int kKeyDown = 0xF701;
constexpr int kKeyLeft = 0xF702;
constexpr int kKeyRight = 0xF703;
constexpr int kKeyDelete = 0xF728;
constexpr int kKeyPageUp = 0xF72C;
constexpr int kKeyPageDown = 0xF72D;
constexpr int kKeyShift = 0xF748;
constexpr int kKeyAlt = 0xF749;
constexpr int kKeyControl = 0xF74A;
constexpr int kKeyPaste = 0xFFFF;
// F1 to F12 are the twelve codes from here upwards.
constexpr int kKeyF1 = -100;

}  // namespace KS50
