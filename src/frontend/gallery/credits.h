// The credits roll (show 2 of the gallery): 31 blocks of text rise up the
// screen one after the other over a background picture that cross-fades
// three times, to the credits music, until the last block has left the top
// or accept or back is pressed.
//
//   step 0 load (text bank, picture pack, font, layout)   1 build
//   2 wait for the fade-in and the music channel, start the music
//   3 roll (a key or the last block gone ends it)        4 leave
#pragma once

#include <cstdint>

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;

inline constexpr int kCreditsBlocks = 31;
inline constexpr int kCreditsItems = 41;
inline constexpr int kCreditsLabels = 309;
inline constexpr float kCreditsSpeed = 1.6f;
inline constexpr float kCreditsScreenHeight = 448.0f;
inline constexpr int kCreditsFadeStep = 6;

// A block of the roll: its layout item (also its layout set), the marker
// part whose height is the block's, and its label slots first..last.
struct CreditsBlock {
  std::uint8_t item;
  std::uint8_t marker;
  std::int16_t first_label, last_label;
};
extern const CreditsBlock kCreditsBlockTable[kCreditsBlocks];

// Lifetime: per roll (back to the start on its exit).
struct CreditsState {
  std::int32_t step = 0;
  std::int32_t load_step = 0;
  std::int32_t exit_step = 0;
  LayoutFile* layout = nullptr;
  LayoutInstance** items = nullptr;  // kCreditsItems
  LayoutItem** labels = nullptr;     // kCreditsLabels
  std::int32_t row = 0;              // the last block started
  float speed = kCreditsSpeed;
  std::int32_t fade = -1;            // the running cross-fade 1..3, -1 none
  std::int16_t fade_alpha = 0;
};
extern CreditsState g_credits;

std::int32_t credits_screen();
// One frame of the roll; 1 when the last block has left the screen.
std::int32_t scroll_credits();
void build_credits();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_credits();
