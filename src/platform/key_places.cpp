/*
 * Finds a key's code in three steps: the language's own table, then arithmetic for letters and
 * digits, then the US table. keyboard_language_id derives the language from the locale variables
 * of the environment, and its result is what virtual_key_at_place expects as the second argument.
 * The tables are constant and nothing is remembered between calls.
 */
#include "platform/key_places.h"

#include <cstdlib>
#include <string>

namespace plat {

namespace {

using namespace key_place;

// The OEM key codes.
constexpr std::uint8_t kOem1 = 186, kOemPlus = 187, kOemComma = 188, kOemMinus = 189, kOemPeriod = 190, kOem2 = 191,
                       kOem3 = 192, kOem4 = 219, kOem5 = 220, kOem6 = 221, kOem7 = 222, kOem8 = 223, kOem102 = 226;
// The Japanese keyboard's kana key and its half/full width key.
constexpr std::uint8_t kKanaKey = 242, kWidthKey = 244;

// Bytes are enough: the highest place listed is 137 and the highest key code 244.
struct PlaceKey {
  std::uint8_t place;
  std::uint8_t key;
};

// The values index kKeyboardRows, so both must keep the same order; kKeyboards is the row count.
enum Keyboard { kUs, kUk, kGerman, kFrench, kItalian, kSpanish, kJapanese, kKeyboards };

// The punctuation keys and the keys a keyboard moves from their US places.
// Each row lists one keyboard's places; a place it does not list reads as
// on the US keyboard.
constexpr PlaceKey kUsKeys[] = {
    {kSemicolon, kOem1},     {kEquals, kOemPlus},    {kComma, kOemComma},   {kMinus, kOemMinus},
    {kPeriod, kOemPeriod},   {kSlash, kOem2},        {kGrave, kOem3},       {kLeftBracket, kOem4},
    {kBackslash, kOem5},     {kNonUsHash, kOem5},    {kRightBracket, kOem6}, {kApostrophe, kOem7},
    {kNonUsBackslash, kOem102},
};
constexpr PlaceKey kUkKeys[] = {
    {kApostrophe, kOem3}, {kBackslash, kOem7}, {kNonUsHash, kOem7}, {kGrave, kOem8},
};
constexpr PlaceKey kGermanKeys[] = {
    {kY, 'Z'},          {kZ, 'Y'},           {kGrave, kOem5},        {kMinus, kOem4},      {kEquals, kOem6},
    {kLeftBracket, kOem1}, {kRightBracket, kOemPlus}, {kSemicolon, kOem3}, {kApostrophe, kOem7},
    {kBackslash, kOem2}, {kNonUsHash, kOem2}, {kSlash, kOemMinus},
};
// Letters move as well as punctuation: the place right of L gives 'M', and the US place of M gives
// the comma key.
constexpr PlaceKey kFrenchKeys[] = {
    {kA, 'Q'},           {kQ, 'A'},           {kZ, 'W'},            {kW, 'Z'},          {kSemicolon, 'M'},
    {kM, kOemComma},     {kGrave, kOem7},     {kMinus, kOem4},      {kEquals, kOemPlus}, {kLeftBracket, kOem6},
    {kRightBracket, kOem1}, {kApostrophe, kOem3}, {kBackslash, kOem5}, {kNonUsHash, kOem5}, {kComma, kOemPeriod},
    {kPeriod, kOem2},    {kSlash, kOem8},
};
// The Italian and Spanish keyboards share their places.
constexpr PlaceKey kSouthernKeys[] = {
    {kGrave, kOem5},       {kMinus, kOem4},      {kEquals, kOem6},     {kLeftBracket, kOem1},
    {kRightBracket, kOemPlus}, {kSemicolon, kOem3}, {kApostrophe, kOem7}, {kBackslash, kOem2},
    {kNonUsHash, kOem2},   {kSlash, kOemMinus},
};
constexpr PlaceKey kJapaneseKeys[] = {
    {kGrave, kWidthKey},  {kEquals, kOem7},     {kLeftBracket, kOem3},  {kRightBracket, kOem4},
    {kSemicolon, kOemPlus}, {kApostrophe, kOem1}, {kBackslash, kOem6},  {kNonUsHash, kOem6},
    {kInternational1, kOem102}, {kInternational2, kKanaKey}, {kInternational3, kOem5},
};

struct KeyboardRows {
  const PlaceKey* rows;
  std::size_t count;
};
// Taking the array by reference lets the compiler deduce its length, so a row added to a table is
// counted by itself.
template <std::size_t N>
constexpr KeyboardRows rows_of(const PlaceKey (&r)[N]) {
  return {r, N};
}
constexpr KeyboardRows kKeyboardRows[kKeyboards] = {
    rows_of(kUsKeys),       rows_of(kUkKeys),       rows_of(kGermanKeys), rows_of(kFrenchKeys),
    rows_of(kSouthernKeys), rows_of(kSouthernKeys), rows_of(kJapaneseKeys),
};

// The low ten bits are the language and the rest the regional variant. 0x0809 splits into 0x09 and
// 0x0800, the UK keyboard; 0x0409 leaves 0x0400 and reads as US.
Keyboard keyboard_of(std::uint32_t language_id) {
  constexpr std::uint32_t kPrimary = 0x3FF, kSublanguage = 0xFC00, kUnitedKingdom = 0x0800;
  switch (language_id & kPrimary) {
    case 0x07: return kGerman;
    case 0x09: return (language_id & kSublanguage) == kUnitedKingdom ? kUk : kUs;
    case 0x0A: return kSpanish;
    case 0x0C: return kFrench;
    case 0x10: return kItalian;
    case 0x11: return kJapanese;
    default: return kUs;
  }
}

// Leaves *key untouched when the place is not listed.
bool find(const KeyboardRows& k, std::uint32_t place, std::uint32_t* key) {
  for (std::size_t i = 0; i < k.count; ++i)
    if (k.rows[i].place == place) {
      *key = k.rows[i].key;
      return true;
    }
  return false;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::uint32_t virtual_key_at_place(std::uint32_t place, std::uint32_t language_id) {
  std::uint32_t key = 0;
  // This has to come before the letter arithmetic, or a French keyboard would give 'A' instead of
  // 'Q' at place 4.
  if (find(kKeyboardRows[keyboard_of(language_id)], place, &key)) return key;
  if (place >= kA && place <= kZ) return 'A' + (place - kA);
  // The 0 key lies after 9, at place 39, where this sum would give ':' instead of '0', so it has
  // its own line below.
  if (place >= kDigit1 && place < kDigit0) return '1' + (place - kDigit1);
  if (place == kDigit0) return '0';
  // Catches punctuation the language's table leaves out, such as the comma on a Japanese keyboard,
  // which gives 188.
  if (find(kKeyboardRows[kUs], place, &key)) return key;
  return 0;
}

// The first variable that is not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
// "fr_CA.UTF-8" gives 0x040C, since only the first two letters count there; English needs the full
// "en_GB" to be the UK keyboard, and everything else ends as US.
std::uint32_t keyboard_language_id() {
  std::string lang = env("LC_ALL");
  if (lang.empty()) lang = env("LC_MESSAGES");
  if (lang.empty()) lang = env("LANG");
  const std::string code = lang.substr(0, 2);
  if (code == "de") return 0x0407;
  if (code == "es") return 0x040A;
  if (code == "fr") return 0x040C;
  if (code == "it") return 0x0410;
  if (code == "ja") return 0x0411;
  if (lang.compare(0, 5, "en_GB") == 0) return 0x0809;
  return 0x0409;
}

}  // namespace plat
