#include "host/keys.h"

#include <array>
#include <string>

namespace host {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode key;
};

// Script names first; the punctuation names let `type` reach every printable
// ASCII character of a US layout.
constexpr NamedKey kNamed[] = {
    {"Esc", 0x01},
    {"1", 0x02},
    {"2", 0x03},
    {"3", 0x04},
    {"4", 0x05},
    {"5", 0x06},
    {"6", 0x07},
    {"7", 0x08},
    {"8", 0x09},
    {"9", 0x0A},
    {"0", 0x0B},
    {"Minus", 0x0C},
    {"Equals", 0x0D},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"q", 0x10},
    {"w", 0x11},
    {"e", 0x12},
    {"r", 0x13},
    {"t", 0x14},
    {"y", 0x15},
    {"u", 0x16},
    {"i", 0x17},
    {"o", 0x18},
    {"p", 0x19},
    {"LeftBracket", 0x1A},
    {"RightBracket", 0x1B},
    {"Enter", 0x1C},
    {"LCtrl", 0x1D},
    {"a", 0x1E},
    {"s", 0x1F},
    {"d", 0x20},
    {"f", 0x21},
    {"g", 0x22},
    {"h", 0x23},
    {"j", 0x24},
    {"k", 0x25},
    {"l", 0x26},
    {"Semicolon", 0x27},
    {"Apostrophe", 0x28},
    {"Grave", 0x29},
    {"LShift", 0x2A},
    {"Backslash", 0x2B},
    {"z", 0x2C},
    {"x", 0x2D},
    {"c", 0x2E},
    {"v", 0x2F},
    {"b", 0x30},
    {"n", 0x31},
    {"m", 0x32},
    {"Comma", 0x33},
    {"Period", 0x34},
    {"Slash", 0x35},
    {"RShift", 0x36},
    {"KpMultiply", 0x37},
    {"LAlt", 0x38},
    {"Space", 0x39},
    {"CapsLock", 0x3A},
    {"F1", 0x3B},
    {"F2", 0x3C},
    {"F3", 0x3D},
    {"F4", 0x3E},
    {"F5", 0x3F},
    {"F6", 0x40},
    {"F7", 0x41},
    {"F8", 0x42},
    {"F9", 0x43},
    {"F10", 0x44},
    {"NumLock", 0x45},
    {"ScrollLock", 0x46},
    {"Kp7", 0x47},
    {"Kp8", 0x48},
    {"Kp9", 0x49},
    {"KpMinus", 0x4A},
    {"Kp4", 0x4B},
    {"Kp5", 0x4C},
    {"Kp6", 0x4D},
    {"KpPlus", 0x4E},
    {"Kp1", 0x4F},
    {"Kp2", 0x50},
    {"Kp3", 0x51},
    {"Kp0", 0x52},
    {"KpPeriod", 0x53},
    {"F11", 0x57},
    {"F12", 0x58},
    {"KpEnter", kExtended | 0x1C},
    {"RCtrl", kExtended | 0x1D},
    {"KpDivide", kExtended | 0x35},
    {"RAlt", kExtended | 0x38},
    {"Home", kExtended | 0x47},
    {"Up", kExtended | 0x48},
    {"PgUp", kExtended | 0x49},
    {"Left", kExtended | 0x4B},
    {"Right", kExtended | 0x4D},
    {"End", kExtended | 0x4F},
    {"Down", kExtended | 0x50},
    {"PgDn", kExtended | 0x51},
    {"Ins", kExtended | 0x52},
    {"Del", kExtended | 0x53},
    {"Pause", kPauseKey},
};

// US layout characters of the main block, indexed by scan code: unshifted, shifted.
struct Chars {
  char normal, shifted;
};
constexpr std::array<Chars, 0x3A> MakeUsChars() {
  std::array<Chars, 0x3A> t{};
  const char* normal =
      "\0\x1b"
      "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
  const char* shifted =
      "\0\x1b"
      "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
  for (int i = 0; i < 0x3A; ++i) t[i] = {normal[i], shifted[i]};
  return t;
}
constexpr auto kUsChars = MakeUsChars();

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// The BIOS checks Alt first, then Ctrl, then Shift and the locks. With Ctrl the
// main block's keys other than letters give these words; the rest give nothing.
uint16_t CtrlWord(uint8_t scan) {
  switch (scan) {
    case 0x01: return 0x011B;  // Esc
    case 0x03: return 0x0300;  // 2: NUL
    case 0x07: return 0x071E;  // 6
    case 0x0C: return 0x0C1F;  // -
    case 0x0E: return 0x0E7F;  // Backspace: DEL
    case 0x0F: return 0x9400;  // Tab
    case 0x1A: return 0x1A1B;  // [
    case 0x1B: return 0x1B1D;  // ]
    case 0x1C: return 0x1C0A;  // Enter: line feed, not carriage return
    case 0x2B: return 0x2B1C;  // backslash
    case 0x37: return 0x9600;  // keypad *
    case 0x39: return 0x3920;  // Space
    case 0x4A: return 0x8E00;  // keypad -
    case 0x4E: return 0x9000;  // keypad +
    default: return 0;
  }
}

// With Alt: the scan code and character 0, except the digit row (7800h..8300h),
// Tab and Space.
uint16_t AltWord(uint8_t scan) {
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<uint16_t>((scan + 0x76) << 8);
  if (scan == 0x0F) return 0xA500;
  if (scan == 0x39) return 0x3920;
  return static_cast<uint16_t>(scan << 8);
}

// Ctrl with a cursor key of the keypad, or of the grey block: a scan code of its own.
uint8_t CtrlCursorScan(uint8_t scan) {
  switch (scan) {
    case 0x47: return 0x77;  // Home
    case 0x48: return 0x8D;  // Up
    case 0x49: return 0x84;  // PgUp
    case 0x4B: return 0x73;  // Left
    case 0x4C: return 0x8F;  // keypad 5
    case 0x4D: return 0x74;  // Right
    case 0x4F: return 0x75;  // End
    case 0x50: return 0x91;  // Down
    case 0x51: return 0x76;  // PgDn
    case 0x52: return 0x92;  // Ins
    case 0x53: return 0x93;  // Del
    default: return 0;
  }
}

}  // namespace

std::optional<KeyCode> FindKey(std::string_view name) {
  // The names are ASCII, so only A..Z need folding: any other byte matches
  // only itself, in whatever locale. A replayed state looks up every event's key.
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const auto& k : kNamed) {
    if (k.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = fold(k.name[i]) == fold(name[i]);
    if (same) return k.key;
  }
  return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
  for (const auto& k : kNamed)
    if (k.key == key) return k.name;
  return {};
}

bool IsShiftKey(KeyCode key) {
  switch (key) {
    case 0x1D:               // left Ctrl
    case 0x2A:               // left Shift
    case 0x36:               // right Shift
    case 0x38:               // left Alt
    case 0x3A:               // CapsLock
    case 0x45:               // NumLock
    case 0x46: return true;  // ScrollLock
    default: return false;
  }
}

uint16_t UsLayoutWord(KeyCode key, const ShiftState& s) {
  const uint8_t scan = key & 0x7F;
  auto word = [scan](unsigned ch) { return static_cast<uint16_t>(scan << 8 | (ch & 0xFF)); };
  if (key == kPauseKey) return 0;
  if (key & kExtended) {
    switch (scan) {
      case 0x1C: return s.alt ? 0xA600 : s.ctrl ? 0xE00A : 0xE00D;  // keypad Enter
      case 0x35: return s.alt ? 0xA400 : s.ctrl ? 0x9500 : 0xE02F;  // keypad slash
      case 0x1D:
      case 0x38: return 0;  // right Ctrl, right Alt
      default:              // grey keys: character E0h
        if (s.alt) return static_cast<uint16_t>((scan + 0x50) << 8);
        if (s.ctrl) return static_cast<uint16_t>(CtrlCursorScan(scan) << 8 | 0xE0);
        return word(0xE0);
    }
  }
  if (IsShiftKey(scan)) return 0;
  if (scan >= 0x3B && scan <= 0x44) {  // F1..F10
    uint8_t base = s.alt ? 0x68 : s.ctrl ? 0x5E : s.shift ? 0x54 : 0x3B;
    return static_cast<uint16_t>((base + scan - 0x3B) << 8);
  }
  if (scan == 0x57 || scan == 0x58) {  // F11, F12
    uint8_t base = s.alt ? 0x8B : s.ctrl ? 0x89 : s.shift ? 0x87 : 0x85;
    return static_cast<uint16_t>((base + scan - 0x57) << 8);
  }
  if (scan == 0x37 || scan == 0x4A || scan == 0x4E) {  // keypad * - +
    if (s.alt) return word(0);
    if (s.ctrl) return CtrlWord(scan);
    return word(scan == 0x37 ? '*' : scan == 0x4A ? '-' : '+');
  }
  if (scan >= 0x47 && scan <= 0x53) {  // the keypad's digits and cursor keys
    // Alt with them builds a character code from the digits, stored when Alt
    // goes up; that is not emulated, and nothing is stored on the key itself.
    if (s.alt) return 0;
    if (s.ctrl) return static_cast<uint16_t>(CtrlCursorScan(scan) << 8);
    const char digits[] = "789-456+1230.";
    if (s.numLock != s.shift) return word(static_cast<unsigned char>(digits[scan - 0x47]));
    return word(0);
  }
  if (scan == 0x56) return word(s.alt ? 0 : s.shift ? '|' : '\\');  // the 102nd key, beside the left Shift
  if (scan >= kUsChars.size()) return 0;
  const Chars& c = kUsChars[scan];
  if (s.alt) return AltWord(scan);
  if (s.ctrl) return IsLetter(c.normal) ? word(static_cast<unsigned>(c.normal - 'a' + 1)) : CtrlWord(scan);
  if (scan == 0x0F && s.shift) return word(0);  // Shift+Tab: 0F00h
  const bool upper = IsLetter(c.normal) ? s.shift != s.capsLock : s.shift;
  return word(static_cast<unsigned char>(upper ? c.shifted : c.normal));
}

std::optional<TypedKey> KeyForCharacter(char c) {
  for (uint8_t scan = 1; scan < kUsChars.size(); ++scan) {
    if (c == '\0') break;
    if (kUsChars[scan].normal == c) return TypedKey{scan, false};
    if (kUsChars[scan].shifted == c) return TypedKey{scan, true};
  }
  return std::nullopt;
}

}  // namespace host
