// The virtual-key code of a key by its place on the keyboard, as each
// language's Windows keyboard names it. The letters, the digit row and the
// punctuation keys carry codes that depend on the keyboard's language: the
// key right of L is the OEM 1 key (186) on a US keyboard, the OEM 3 key
// (192) on a German one, the M key on a French one. The text entry's
// character tables read these codes, so the window messages carry them.
//
// A place is the key's USB usage number (the number SDL's scancodes use):
// the key's position, whatever it is labelled.
#pragma once

#include <cstdint>

namespace plat {

namespace key_place {
constexpr std::uint32_t kA = 4, kM = 16, kQ = 20, kW = 26, kY = 28, kZ = 29;
constexpr std::uint32_t kDigit1 = 30, kDigit0 = 39;
constexpr std::uint32_t kMinus = 45, kEquals = 46, kLeftBracket = 47, kRightBracket = 48, kBackslash = 49,
                        kNonUsHash = 50, kSemicolon = 51, kApostrophe = 52, kGrave = 53, kComma = 54, kPeriod = 55,
                        kSlash = 56;
constexpr std::uint32_t kNonUsBackslash = 100;
// The Japanese keyboard's ro, kana and yen keys.
constexpr std::uint32_t kInternational1 = 135, kInternational2 = 136, kInternational3 = 137;
}  // namespace key_place

// The code of the key at a place on the keyboard of a language (Windows
// language id: 0x0407 German, 0x0409 US English, 0x0809 UK English, 0x040A
// Spanish, 0x040C French, 0x0410 Italian, 0x0411 Japanese; others read as
// US English); 0 for a place this table does not name.
std::uint32_t virtual_key_at_place(std::uint32_t place, std::uint32_t language_id);

// The language id of the keyboard (the low word of the active keyboard
// layout): the user's locale, where an English one made in the United
// Kingdom is the UK keyboard and a Japanese one the Japanese keyboard.
std::uint32_t keyboard_language_id();

}  // namespace plat
