// Virtual-key codes of key messages. The numbers are those that desktop programs have
// long used for these keys, so that key tables and stored bindings stay portable.
#pragma once

namespace platform::key {

constexpr unsigned Back = 0x08;
constexpr unsigned Tab = 0x09;
constexpr unsigned Clear = 0x0C;
constexpr unsigned Return = 0x0D;
constexpr unsigned Shift = 0x10;
constexpr unsigned Control = 0x11;
constexpr unsigned Alt = 0x12;
constexpr unsigned Escape = 0x1B;
constexpr unsigned Space = 0x20;
constexpr unsigned PageUp = 0x21;
constexpr unsigned PageDown = 0x22;
constexpr unsigned End = 0x23;
constexpr unsigned Home = 0x24;
constexpr unsigned Left = 0x25;
constexpr unsigned Up = 0x26;
constexpr unsigned Right = 0x27;
constexpr unsigned Down = 0x28;
constexpr unsigned Insert = 0x2D;
constexpr unsigned Delete = 0x2E;
// Digits and letters are their upper-case ASCII codes: '0' … '9', 'A' … 'Z'.
constexpr unsigned Numpad0 = 0x60;  // Numpad0 + n for digit n
constexpr unsigned Numpad1 = 0x61;
constexpr unsigned Numpad2 = 0x62;
constexpr unsigned Numpad3 = 0x63;
constexpr unsigned Numpad4 = 0x64;
constexpr unsigned Numpad5 = 0x65;
constexpr unsigned Numpad6 = 0x66;
constexpr unsigned Numpad7 = 0x67;
constexpr unsigned Numpad8 = 0x68;
constexpr unsigned Numpad9 = 0x69;
constexpr unsigned Multiply = 0x6A;
constexpr unsigned Add = 0x6B;
constexpr unsigned Subtract = 0x6D;
constexpr unsigned Decimal = 0x6E;
constexpr unsigned Divide = 0x6F;
constexpr unsigned F1 = 0x70;  // F1 + n - 1 for Fn
constexpr unsigned F11 = 0x7A;
constexpr unsigned F12 = 0x7B;
constexpr unsigned NumLock = 0x90;

}  // namespace platform::key
