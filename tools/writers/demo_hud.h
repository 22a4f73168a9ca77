// The demo data of the in-match HUD: the HUD layout files of the sixteen
// display styles (one score-and-clock layout), the replay panel's layout
// and the HUD's text bank (period labels, the loss-time caption and the
// HUD's captions).
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"

namespace writers {

// The HUD layout: set 0 holds the score-and-clock animations 0..7.
LayoutData demo_hud_layout_data();
std::vector<std::uint8_t> demo_hud_layout(const DemoContext&);
// The replay control panel's layout (an empty frame until the panel is
// built).
std::vector<std::uint8_t> demo_replay_panel_layout(const DemoContext&);
// Text bank 11: tables 10 and 11 of the in-match interface.
std::vector<std::uint8_t> demo_text_bank_11(const DemoContext&);

// Where the score-and-clock panel sits on the 512 x 448 console screen
// (centred coordinates, y down): its box, and the boxes of the goals and
// the minute and second texts.
inline constexpr float kHudPanelBox[4] = {-236.0f, -206.0f, 176.0f, 26.0f};
inline constexpr float kHudGoalsBox[2][4] = {{-206.0f, -206.0f, 20.0f, 26.0f}, {-162.0f, -206.0f, 20.0f, 26.0f}};
inline constexpr float kHudMinuteBox[4] = {-122.0f, -206.0f, 24.0f, 26.0f};
inline constexpr float kHudSecondBox[4] = {-92.0f, -206.0f, 24.0f, 26.0f};
// The team emblems left and right of the goals.
inline constexpr float kHudEmblemBox[2][4] = {{-232.0f, -204.0f, 22.0f, 22.0f}, {-140.0f, -204.0f, 22.0f, 22.0f}};
// The text ids of the score and clock: the period labels 10:17..10:20 and
// the loss-time caption 10:21 (the loss-time part of the layout).
inline constexpr std::uint32_t kHudLossTimeText = 0xA0015;

}  // namespace writers
