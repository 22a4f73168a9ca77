// The front end's menus as the generator draws them: one colour scheme
// (deep navy panels with a gold accent over a darkened striped pitch, white
// captions), laid out for the 512 x 448 console screen with the origin at
// its centre. Every caption is a text part with a text id, so it comes from
// the text banks in the language the game runs in.
#include "writers/demo_front_end.h"
#include "writers/demo_competition.h"

#include "writers/demo_gallery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>

#include "platform/math_constants.h"
#include "writers/layout_writer.h"
#include "writers/demo_previews.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

// Colours in the half range (128 = 1.0).
constexpr std::uint8_t kNavy[4] = {10, 18, 44, 112};
constexpr std::uint8_t kNavyDeep[4] = {6, 10, 26, 124};
constexpr std::uint8_t kGold[4] = {124, 94, 22, 128};
constexpr std::uint8_t kGoldBright[4] = {128, 112, 40, 128};
constexpr std::uint8_t kSlate[4] = {30, 36, 52, 96};
constexpr std::uint8_t kPitchA[4] = {14, 46, 20, 128};
constexpr std::uint8_t kPitchB[4] = {18, 56, 25, 128};
constexpr std::uint8_t kLine[4] = {90, 100, 96, 40};
constexpr std::uint8_t kShadow[4] = {0, 0, 0, 64};
constexpr std::uint8_t kWhite[4] = {128, 128, 128, 128};
// Behind everything else of a menu screen (sub-lists sit at 2500).
constexpr std::int16_t kBackdropDepth = 5000;
// The panels of the option screens: behind their cursor frames and arrows,
// which are never drawn deeper than 1500, and behind the screen cover (750)
// that hides them while a screen opens or closes.
constexpr std::int16_t kOptionPanelDepth = 1700;

// Colour-table entries of the text parts.
constexpr std::uint8_t kTextWhite = 0, kTextGrey = 6, kTextGold = 8;

LayoutData sheet_layout() { return interface_sheet_layout(); }
LayoutFrame frame_of(std::vector<LayoutPart> parts, std::int16_t depth = 0) {
  return layout_frame(std::move(parts), depth);
}
LayoutSet set_of(std::vector<LayoutKey> keys) { return layout_key_set(std::move(keys)); }

std::uint16_t add(LayoutData& d, LayoutFrame f) {
  d.frames.push_back(std::move(f));
  return static_cast<std::uint16_t>(d.frames.size() - 1);
}

// A darkened pitch: mown stripes, the halfway line and the centre circle
// drawn as a ring of short segments.
std::vector<LayoutPart> pitch_backdrop() {
  std::vector<LayoutPart> parts;
  for (int i = 0; i < 8; ++i)
    parts.push_back(layout_fill(-256.0f + 64.0f * static_cast<float>(i), -224, 64, 448, i % 2 ? kPitchA : kPitchB));
  parts.push_back(layout_fill(-1, -224, 2, 448, kLine));
  for (int i = 0; i < 24; ++i) {
    const float a = static_cast<float>(i) * kTwoPi / 24.0f;
    const float x = 70.0f * std::cos(a), y = 70.0f * std::sin(a);
    parts.push_back(layout_fill(x - 4, y - 1, 8, 2, kLine));
  }
  return parts;
}

// Main-menu items: ten rows on the right of the screen, beside the panel
// the sub-lists open in on the left.
constexpr float kItemX = -40.0f, kItemW = 250.0f, kItemH = 26.0f, kItemTop = -150.0f, kItemPitch = 30.0f;
constexpr bool kItemActive[10] = {true, false, false, false, false, false, true, false, true, false};

float item_y(int i) { return kItemTop + kItemPitch * static_cast<float>(i); }

LayoutFrame item_frame(int i, int look, float slide) {
  const float y = item_y(i);
  std::vector<LayoutPart> parts;
  LayoutFrame f;
  if (i == 9) {
    // Item 9 only mirrors item 0: a gold rule under the list.
    f = frame_of({layout_fill(kItemX, y - 8, kItemW, 2, kGold)}, 30);
  } else {
    const bool active = kItemActive[i];
    const std::uint8_t* plate = look == 0 ? (active ? kNavy : kSlate) : (look == 1 ? kGold : kGoldBright);
    const float grow = look == 0 ? 0.0f : 6.0f;
    parts.push_back(layout_fill(kItemX + 3 - grow, y + 3, kItemW + grow, kItemH, kShadow));
    parts.push_back(layout_fill(kItemX - grow, y, kItemW + grow, kItemH, plate));
    parts.push_back(layout_fill(kItemX - grow, y, 4, kItemH, look == 0 ? kGold : kNavyDeep));
    f = frame_of(std::move(parts), 30);
    const std::uint8_t colour = look != 0 ? kTextWhite : (active ? kTextWhite : kTextGrey);
    f.text_parts.push_back(layout_caption(0, 0x12C0001u + static_cast<std::uint32_t>(i), kItemX + 14 - grow, y,
                                   kItemW - 20, kItemH, colour, 0));
  }
  f.origin[0] = static_cast<std::int16_t>(slide * 16);
  return f;
}

LayoutData spare_layout() {
  LayoutData d = sheet_layout();
  add(d, frame_of({}));
  d.sets = {set_of({{0, 1}})};
  return d;
}

}  // namespace

LayoutData demo_menu_header_layout_data() {
  LayoutData d = sheet_layout();
  // Set 1 (A): the band across the top with its gold rule, two keys that
  // breathe slowly.
  const std::uint16_t band0 = add(d, frame_of({layout_fill(-256, -224, 512, 44, kNavyDeep), layout_fill(-256, -181, 512, 3, kGold)}, 60));
  const std::uint16_t band1 =
      add(d, frame_of({layout_fill(-256, -224, 512, 44, kNavyDeep), layout_fill(-256, -181, 512, 3, kGoldBright)}, 60));
  // Set 0 (B): the caption's tab.
  LayoutFrame tab = frame_of({layout_fill(-240, -216, 220, 30, kNavy), layout_fill(-240, -188, 220, 2, kGold)}, 58);
  tab.text_parts.push_back(layout_caption(0, 0x12C0019, -232, -216, 210, 30, kTextWhite, 0));
  const std::uint16_t tab_frame = add(d, std::move(tab));
  // Set 3 (C): a mode mark at the right end of the band; set 2 (D): a thin
  // stripe over the band.
  const std::uint16_t mark = add(d, frame_of({layout_fill(200, -212, 40, 20, kGold)}, 58));
  const std::uint16_t stripe = add(d, frame_of({layout_fill(-256, -224, 512, 2, kPitchB)}, 58));
  d.sets = {set_of({{tab_frame, 1}}), set_of({{band0, 60}, {band1, 60}}), set_of({{stripe, 1}}), set_of({{mark, 1}})};
  return d;
}

LayoutData demo_menu_band_layout_data() {
  // The alternate header of type 6: set 1 (E) the band, set 0 (F) the tab.
  return demo_menu_header_layout_data();
}

LayoutData demo_screen_frames_layout_data() {
  LayoutData d = sheet_layout();
  std::vector<LayoutPart> menu = pitch_backdrop();
  // The panel behind the main-menu items.
  menu.push_back(layout_soft_panel(-52, -166, 276, 330, kNavyDeep));
  const std::uint16_t menu_frame = add(d, frame_of(menu, kBackdropDepth));
  std::vector<LayoutPart> sub = pitch_backdrop();
  // With a sub-list open: a panel on the left for it as well.
  sub.push_back(layout_soft_panel(-244, -180, 180, 380, kNavyDeep));
  sub.push_back(layout_soft_panel(-52, -166, 276, 330, kNavyDeep));
  const std::uint16_t sub_frame = add(d, frame_of(sub, kBackdropDepth));
  std::vector<LayoutPart> wide = pitch_backdrop();
  wide.push_back(layout_soft_panel(-236, -170, 472, 330, kNavyDeep));
  const std::uint16_t wide_frame = add(d, frame_of(wide, kBackdropDepth));
  // Sets 1..4: the main menu's overlay, four badges (textures 1..4, from
  // the overlay pack) stacked in the strip right of the menu's panel. Each
  // slides in from the screen's edge, a little after the one above it, and
  // stays.
  for (int i = 0; i < kMenuOverlayBadges; ++i)
    d.texture_names.push_back(layout_name(("menu_overlay_" + std::to_string(i)).c_str()));
  std::vector<LayoutSet> overlays;
  for (int i = 0; i < kMenuOverlayBadges; ++i) {
    const float y = kMenuOverlayTop + kMenuOverlayPitch * static_cast<float>(i);
    std::vector<LayoutKey> keys;
    constexpr int kSlideKeys = 8;
    for (int k = 0; k <= kSlideKeys; ++k) {
      const float x = kMenuOverlayX + kMenuOverlaySize * static_cast<float>(kSlideKeys - k) / kSlideKeys;
      const std::uint8_t texture = static_cast<std::uint8_t>(1 + i);
      const std::uint16_t f = add(d, frame_of({layout_quad(x, y, kMenuOverlaySize, kMenuOverlaySize, 0, 0, 32, 32, 32,
                                                           32, texture, kWhite)},
                                              kMenuOverlayDepth));
      // The first key waits offscreen, longer for each badge further down.
      keys.push_back({f, static_cast<std::uint16_t>(k == 0 ? 1 + 6 * i : 2)});
    }
    overlays.push_back(layout_key_set(std::move(keys), 1));
  }
  // Sets: 0 menu, 1..4 overlays, 5 sub-list, 6 wide, 7 panel.
  d.sets = {set_of({{menu_frame, 1}}), overlays[0], overlays[1], overlays[2], overlays[3],
            set_of({{sub_frame, 1}}), set_of({{wide_frame, 1}}), set_of({{wide_frame, 1}})};
  return d;
}

LayoutData demo_main_menu_layout_data() {
  LayoutData d = sheet_layout();
  for (int i = 0; i < 10; ++i) {
    // Animations (key numbers): 0..39 the entrance sliding in from the
    // right, 40 at rest, 41..44 taking the cursor, 45..95 holding it (a slow
    // pulse), 96..99 losing it, 100..119 settling after a sub-list, 120 at
    // rest.
    std::uint16_t intro[5];
    for (int k = 0; k < 5; ++k) intro[k] = add(d, item_frame(i, 0, 60.0f * static_cast<float>(4 - k) + 20.0f * (i % 3)));
    const std::uint16_t rest = add(d, item_frame(i, 0, 0));
    const std::uint16_t lit = add(d, item_frame(i, 1, 0));
    const std::uint16_t pulse = add(d, item_frame(i, 2, 0));
    std::vector<LayoutKey> keys;
    for (int k = 0; k < 40; ++k) keys.push_back({intro[std::min(4, k / 8)], 1});
    keys.push_back({rest, 1});
    for (int k = 41; k <= 44; ++k) keys.push_back({lit, 1});
    for (int k = 45; k <= 95; ++k) keys.push_back({((k - 45) / 10) % 2 ? pulse : lit, 1});
    for (int k = 96; k <= 120; ++k) keys.push_back({rest, 1});
    d.sets.push_back(set_of(std::move(keys)));
  }
  return d;
}

// The kit selection: a panel per side over the lower half of that side's
// team grid, with the team's name, the kit picture on its plate, the kit's
// label under it and the three kit parts beside it. Anchors 9..12 (home) and
// 13..16 (away) are the shirt, shorts, socks and goalkeeper-shirt points the
// screen draws the kit in; anchor 2 is the place of the part list, under
// the panels in the middle.
LayoutData demo_kit_select_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kPanelW = 236, kTop = -40, kPanelH = 192;
  LayoutFrame f = frame_of({}, 300);
  for (int side = 0; side < 2; ++side) {
    const float x0 = side == 0 ? -244.0f : 8.0f;
    f.parts.push_back(layout_soft_panel(x0 + 3, kTop + 3, kPanelW, kPanelH, kShadow));
    f.parts.push_back(layout_soft_panel(x0, kTop, kPanelW, kPanelH, kNavyDeep));
    f.parts.push_back(layout_fill(x0 + 6, kTop + 26, kPanelW - 12, 2, kGold));
    f.parts.push_back(layout_soft_panel(x0 + 10, kTop + 34, 116, 118, kSlate));
    const auto s = static_cast<std::int16_t>(side);
    // The team's name (filled in by the screen) and the kit's label.
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(20 + s), 0x6B0005, x0 + 8, kTop + 2, kPanelW - 16, 24,
                                   kTextWhite, 1));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(22 + s), 0x6B0005, x0 + 8, kTop + 158, kPanelW - 16, 26,
                                   kTextGold, 1));
    for (int part = 0; part < 3; ++part)
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(24 + 3 * s + part), 0x6B0007u + static_cast<std::uint32_t>(part),
                                     x0 + 134, kTop + 44 + 34.0f * static_cast<float>(part), 94, 26, kTextGrey, 0));
    const auto a = static_cast<std::int16_t>(9 + 4 * s);
    f.anchors.push_back(layout_anchor(a, x0 + 24, kTop + 40, 88, 58, -20));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(a + 1), x0 + 38, kTop + 100, 60, 24, -20));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(a + 2), x0 + 42, kTop + 126, 52, 20, -20));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(a + 3), x0 + 196, kTop + 150, 24, 18, -20));
  }
  // The part list under the two panels.
  f.anchors.push_back(layout_anchor(2, -90, kTop + kPanelH + 6, 180, 36, -30));
  const std::uint16_t panel = add(d, std::move(f));
  d.sets = {set_of({{panel, 1}})};
  return d;
}

// The option-row list: a wide panel with the accept row at its top and
// thirteen rows under it, each a caption on the left and its value on the
// right; the page counter under the rows. Anchor 1 is the accept row's
// rectangle (the cursor steps down from it by its height); text parts 0..12
// are the captions, 13 the accept row's text, 14..26 the values, 33 the page
// counter, anchor 63 the page indicator around it. Anchors r + 2 are the left ends of row r's value (where its
// arrows go), r + 15 the places of the value pop-up over row r.
// Anchors r + 28 and r + 41 are where the stadium and the picture previews
// stand while the cursor is on row r: on the captions' side, above the row
// in the lower half of the list, else below it.
// Set 4 is the stadium preview: the picture at anchor 55, the region (text
// part 27), capacity (28), year (29) and counter (30) under it. Set 5 is the
// picture preview: the picture at anchor 56, its reflection at 57, the
// counter in text part 31. Set 7 holds the clip of the previews: anchor 58
// the list's rectangle, in front of the list, 59 the depth where the clip
// ends (behind the value arrows).
// Set 8 is the pop-up: a band wider than the value column with the full
// value in text part 32, anchor 60 its rectangle, 61 and 62 its arrows.
LayoutData demo_option_list_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kTop = -164, kPitch = 21, kLeft = -228, kWidth = 456, kValueX = 12, kValueW = 205;
  constexpr float kStadiumCardW = 204, kStadiumCardH = 166, kPictureCardW = 176, kPictureCardH = 142;
  LayoutFrame f = frame_of({layout_soft_panel(-238, -172, 476, 328, kNavyDeep)}, kOptionPanelDepth);
  f.parts.push_back(layout_fill(kLeft, kTop, kWidth, kPitch - 2, kNavy));
  f.parts.push_back(layout_fill(kLeft, kTop + kPitch - 2, kWidth, 1, kGold));
  for (int r = 1; r <= 13; ++r) {
    const float y = kTop + kPitch * static_cast<float>(r);
    if (r % 2) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 1, kSlate));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r - 1), 0x2008D, kLeft + 10, y, 220, kPitch - 1, kTextWhite, 0));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(13 + r), 0x2008D, kValueX, y, kValueW, kPitch - 1, kTextWhite, 0));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r + 2), kValueX - 3, y + kPitch / 2 - 1, kValueW, 1, -30));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r + 15), 0, y, 1, 1, -60));
    const auto preview_y = [&](float h) {
      return std::clamp(y > -20 ? y - h - 2 : y + kPitch + 2, kTop - 6, kTop + 14 * kPitch + 6 - h);
    };
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r + 28), kLeft + 2, preview_y(kStadiumCardH), 1, 1, -70));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r + 41), kLeft + 2, preview_y(kPictureCardH), 1, 1, -70));
  }
  f.text_parts.push_back(layout_caption(13, 0x2008D, kLeft, kTop, kWidth, kPitch - 2, kTextGold, 1));
  f.text_parts.push_back(layout_caption(33, 0x2008D, 150, kTop + kPitch * 14 + 2, 70, 18, kTextGrey, 1));
  // The page indicator's plate around the counter, just behind its text.
  f.anchors.push_back(layout_anchor(63, 132, kTop + kPitch * 14 + 1, 106, 20, -1));
  f.anchors.push_back(layout_anchor(1, kLeft, kTop, kWidth, kPitch, -10));
  const std::uint16_t panel = add(d, std::move(f));
  // The pop-up, drawn from its place's top centre.
  constexpr float kPopupW = 392;
  LayoutFrame popup = frame_of({layout_soft_panel(-kPopupW / 2 - 2, -2, kPopupW + 4, kPitch + 3, kGold),
                                layout_fill(-kPopupW / 2, 0, kPopupW, kPitch - 1, kNavyDeep)},
                               0);
  popup.text_parts.push_back(layout_caption(32, 0x2008D, -kPopupW / 2 + 18, 0, kPopupW - 36, kPitch - 1, kTextGold, 1));
  popup.anchors.push_back(layout_anchor(60, -kPopupW / 2, 0, kPopupW, kPitch - 1, -2));
  popup.anchors.push_back(layout_anchor(61, -kPopupW / 2 + 8, kPitch / 2 - 1, 1, 1, -4));
  popup.anchors.push_back(layout_anchor(62, kPopupW / 2 - 8, kPitch / 2 - 1, 1, 1, -4));
  const std::uint16_t popup_frame = add(d, std::move(popup));
  // The stadium preview: a gold-edged card with the picture over four lines.
  LayoutFrame stadium = frame_of({layout_soft_panel(-3, -3, kStadiumCardW + 6, kStadiumCardH + 6, kShadow),
                                  layout_fill(-2, -2, kStadiumCardW + 4, kStadiumCardH + 4, kGold),
                                  layout_fill(0, 0, kStadiumCardW, kStadiumCardH, kNavyDeep)},
                                 0);
  stadium.anchors.push_back(layout_anchor(55, 6, 6, 192, 96, -2));
  stadium.text_parts.push_back(layout_caption(27, 0x2008D, 6, 104, 120, 18, kTextGold, 0));
  stadium.text_parts.push_back(layout_caption(30, 0x2008D, 126, 104, 72, 18, kTextGrey, 2));
  stadium.text_parts.push_back(layout_caption(29, 0x2008D, 6, 123, 192, 18, kTextWhite, 0));
  stadium.text_parts.push_back(layout_caption(28, 0x2008D, 6, 142, 192, 18, kTextWhite, 0));
  const std::uint16_t stadium_frame = add(d, std::move(stadium));
  // The picture preview: the picture standing on its reflection.
  LayoutFrame picture = frame_of({layout_soft_panel(-3, -3, kPictureCardW + 6, kPictureCardH + 6, kShadow),
                                  layout_fill(-2, -2, kPictureCardW + 4, kPictureCardH + 4, kGold),
                                  layout_fill(0, 0, kPictureCardW, kPictureCardH, kNavyDeep)},
                                 0);
  picture.anchors.push_back(layout_anchor(56, 8, 6, 160, 80, -2));
  picture.anchors.push_back(layout_anchor(57, 8, 87, 160, 29, -2));
  picture.text_parts.push_back(layout_caption(31, 0x2008D, 8, 119, 160, 18, kTextGrey, 1));
  const std::uint16_t picture_frame = add(d, std::move(picture));
  LayoutFrame clip = frame_of({}, kOptionPanelDepth);
  clip.anchors.push_back(layout_anchor(58, -238, -172, 476, 328, -40));
  clip.anchors.push_back(layout_anchor(59, -238, -172, 476, 328, -160));
  const std::uint16_t clip_frame = add(d, std::move(clip));
  const std::uint16_t empty = add(d, frame_of({}));
  d.sets = {set_of({{panel, 1}}),         set_of({{empty, 1}}),         set_of({{empty, 1}}),
            set_of({{empty, 1}}),         set_of({{stadium_frame, 1}}), set_of({{picture_frame, 1}}),
            set_of({{empty, 1}}),         set_of({{clip_frame, 1}}),    set_of({{popup_frame, 1}})};
  return d;
}

// The view options: a narrow panel with the accept row and three rows,
// captions in text parts 0..3 and the values of rows 1..3 in parts 5..7;
// anchor 8 is the accept row's rectangle.
LayoutData demo_view_options_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kTop = -90, kPitch = 26, kLeft = -180, kWidth = 360;
  LayoutFrame f = frame_of({layout_soft_panel(-192, -102, 384, 4 * kPitch + 24, kNavyDeep)}, 320);
  f.parts.push_back(layout_fill(kLeft, kTop + kPitch - 2, kWidth, 1, kGold));
  for (int r = 0; r < 4; ++r) {
    const float y = kTop + kPitch * static_cast<float>(r);
    if (r % 2) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 1, kSlate));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r), 0x30015u + static_cast<std::uint32_t>(r), kLeft + 10,
                                   y, r == 0 ? kWidth - 20 : 190, kPitch - 1, r == 0 ? kTextGold : kTextWhite,
                                   r == 0 ? 1 : 0));
    if (r > 0)
      f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(4 + r), 0x30013, 20, y, 150, kPitch - 1, kTextWhite, 1));
  }
  f.anchors.push_back(layout_anchor(8, kLeft, kTop, kWidth, kPitch, -10));
  const std::uint16_t panel = add(d, std::move(f));
  d.sets = {set_of({{panel, 1}})};
  return d;
}

// The music selection: one line with the track's name (text part 0) under
// a caption, on a small panel in the middle of the screen.
LayoutData demo_music_layout_data() {
  LayoutData d = sheet_layout();
  LayoutFrame f = frame_of({layout_soft_panel(-170, -40, 340, 80, kNavyDeep), layout_fill(-160, -2, 320, 1, kGold)}, 320);
  f.text_parts.push_back(layout_caption(1, 0x70003, -160, -34, 320, 28, kTextGold, 1));
  f.text_parts.push_back(layout_caption(0, 0x7000B, -160, 2, 320, 30, kTextWhite, 1));
  const std::uint16_t panel = add(d, std::move(f));
  d.sets = {set_of({{panel, 1}})};
  return d;
}

std::vector<std::uint8_t> demo_view_options_layout(const DemoContext&) {
  return write_layout_file(demo_view_options_layout_data());
}
std::vector<std::uint8_t> demo_menu_header_layout(const DemoContext&) {
  return write_layout_file(demo_menu_header_layout_data());
}
std::vector<std::uint8_t> demo_menu_band_layout(const DemoContext&) {
  return write_layout_file(demo_menu_band_layout_data());
}
std::vector<std::uint8_t> demo_menu_spare_layout(const DemoContext&) { return write_layout_file(spare_layout()); }

// The team strength chart, small enough to stand under the team grids: set
// 0 a panel with faint marks at a quarter,
// half and three quarters of each axis and a gold dot at its end; set 1 the
// five axis captions (text parts 0..4 beyond axes 0..4); set 2 the points
// the chart draws between: anchor 0 the centre, anchors 1, 3, 5, 4 and 2
// the ends of axes 0..4 (the first axis points up, the others follow
// clockwise).
LayoutData demo_strength_chart_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kRadius = kStrengthChartRadius, kCaptionRadius = 54, kCaptionW = 84, kCaptionH = 18;
  constexpr std::int16_t kAxisAnchors[5] = {1, 3, 5, 4, 2};
  float ends[5][2] = {};
  for (int a = 0; a < 5; ++a) {
    const float angle = -kHalfPi + kTwoPi * static_cast<float>(a) / 5.0f;
    ends[a][0] = std::cos(angle);
    ends[a][1] = std::sin(angle);
  }
  LayoutFrame panel = frame_of({layout_soft_panel(-90, -70, 180, 142, kNavyDeep)}, 40);
  panel.parts.push_back(layout_fill(-2, -2, 4, 4, kLine));
  for (const auto& e : ends) {
    for (float share : {0.25f, 0.5f, 0.75f})
      panel.parts.push_back(layout_fill(e[0] * kRadius * share - 1, e[1] * kRadius * share - 1, 2, 2, kLine));
    panel.parts.push_back(layout_fill(e[0] * kRadius - 2, e[1] * kRadius - 2, 4, 4, kGold));
  }
  const std::uint16_t background = add(d, std::move(panel));
  LayoutFrame captions = frame_of({}, 30);
  for (int a = 0; a < 5; ++a)
    captions.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(a), 0x12C0078u + static_cast<std::uint32_t>(a),
                                          ends[a][0] * kCaptionRadius - kCaptionW / 2,
                                          ends[a][1] * kCaptionRadius - kCaptionH / 2, kCaptionW, kCaptionH, kTextGrey, 1));
  const std::uint16_t labels = add(d, std::move(captions));
  LayoutFrame points = frame_of({}, 20);
  points.anchors.push_back(layout_anchor(0, 0, 0, 0, 0));
  for (int a = 0; a < 5; ++a)
    points.anchors.push_back(layout_anchor(kAxisAnchors[a], ends[a][0] * kRadius, ends[a][1] * kRadius, 0, 0));
  const std::uint16_t frame = add(d, std::move(points));
  d.sets = {set_of({{background, 1}}), set_of({{labels, 1}}), set_of({{frame, 1}})};
  return d;
}

std::vector<std::uint8_t> demo_strength_chart_layout(const DemoContext&) {
  return write_layout_file(demo_strength_chart_layout_data());
}

// The device slots of the controller options: eight rows, each a caption
// (hit 18 + n), a left arrow (26 + n), the device's name (text part n, the
// decide area 42 + n) and a right arrow (34 + n); below them the back (50)
// and OK (51) buttons. The hit regions are taken from these points in this
// order, so the caption's region stops where the arrows begin.
LayoutData demo_device_slots_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kTop = -118, kPitch = 26, kLeft = -200, kWidth = 400;
  LayoutFrame f = frame_of({layout_soft_panel(-212, -132, 424, 8 * kPitch + 72, kNavyDeep)}, kOptionPanelDepth);
  for (int n = 0; n < 8; ++n) {
    const float y = kTop + kPitch * static_cast<float>(n);
    const auto id = static_cast<std::int16_t>(n);
    if (n % 2) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 2, kSlate));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(16 + n), 0x3860020u + static_cast<std::uint32_t>(n),
                                   kLeft + 8, y, 120, kPitch - 2, kTextGold, 0));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(n), 0x3860003, -48, y, 176, kPitch - 2, kTextWhite, 1));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(18 + id), kLeft, y, 130, kPitch - 2, -10));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(26 + id), -70, y, 20, kPitch - 2, -10));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(42 + id), -50, y, 180, kPitch - 2, -10));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(34 + id), 130, y, 20, kPitch - 2, -10));
  }
  const float buttons = kTop + 8 * kPitch + 12;
  f.parts.push_back(layout_fill(-180, buttons, 120, 24, kSlate));
  f.parts.push_back(layout_fill(60, buttons, 120, 24, kGold));
  f.text_parts.push_back(layout_caption(9, 0x6C0029, -180, buttons, 120, 24, kTextWhite, 1));
  f.text_parts.push_back(layout_caption(10, 0x6C0078, 60, buttons, 120, 24, kTextWhite, 1));
  f.anchors.push_back(layout_anchor(50, -180, buttons, 120, 24, -10));
  f.anchors.push_back(layout_anchor(51, 60, buttons, 120, 24, -10));
  const std::uint16_t panel = add(d, std::move(f));
  d.sets = {set_of({{panel, 1}})};
  return d;
}

// The button configuration of a device: its name (text part 0) over two
// columns of twelve input rows; the row of input bit b is hit 26 + the
// bit's hotspot and shows the device's button in text part 25 + hotspot.
// Below: OK (24), defaults (25) and back (50).
LayoutData demo_button_config_layout_data() {
  static constexpr int kHotspot[24] = {12, 13, 10, 11, 21, 20, 19, 18, 23, 0, 22, 1,
                                       2,  3,  4,  5,  17, 15, 14, 16, 6,  8, 9,  7};
  // Rows in the order a player reads them: directions, menu buttons, the
  // rest, sticks.
  static constexpr int kRowBits[24] = {4, 6, 7, 5, 14, 12, 15, 13, 3, 0, 10, 11,
                                       8, 9, 1, 2,  16, 17, 18, 19, 20, 21, 22, 23};
  LayoutData d = sheet_layout();
  // Between the menu header (down to -178) and the help line (from 156).
  constexpr float kTop = -144, kPitch = 22, kColumnW = 224, kCaptionW = 134, kKeyW = 84;
  LayoutFrame f = frame_of({layout_soft_panel(-236, kTop - 32, 472, 12 * kPitch + 64, kNavyDeep)}, kOptionPanelDepth);
  f.text_parts.push_back(layout_caption(0, 0x3860003, -224, kTop - 28, 448, 22, kTextGold, 1));
  f.parts.push_back(layout_fill(-224, kTop - 5, 448, 1, kGold));
  for (int i = 0; i < 24; ++i) {
    const int bit = kRowBits[i];
    const float x = i < 12 ? -228.0f : 4.0f;
    const float y = kTop + kPitch * static_cast<float>(i % 12);
    if (i % 2) f.parts.push_back(layout_fill(x, y, kColumnW, kPitch - 2, kSlate));
    LayoutTextPart name = layout_caption(static_cast<std::uint16_t>(50 + bit), 0x3860040u + static_cast<std::uint32_t>(bit),
                                  x + 6, y, kCaptionW - 8, kPitch - 2, kTextGrey, 0);
    name.format |= 8;  // shrunk to fit its row
    f.text_parts.push_back(name);
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(25 + kHotspot[bit]), 0x3860003, x + kCaptionW, y, kKeyW,
                                   kPitch - 2, kTextWhite, 1));
    f.anchors.push_back(
        layout_anchor(static_cast<std::int16_t>(26 + kHotspot[bit]), x, y, kColumnW, kPitch - 2, -10));
  }
  const float buttons = kTop + 12 * kPitch + 6;
  constexpr float kButtonX[3] = {-216, -60, 96};
  constexpr std::int16_t kButtonHit[3] = {50, 25, 24};
  constexpr std::uint32_t kButtonText[3] = {0x6C0029, 0x6C0038, 0x6C0078};
  for (int b = 0; b < 3; ++b) {
    f.parts.push_back(layout_fill(kButtonX[b], buttons, 120, 24, b == 2 ? kGold : kSlate));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(10 + b), kButtonText[b], kButtonX[b], buttons, 120, 24,
                                   kTextWhite, 1));
    f.anchors.push_back(layout_anchor(kButtonHit[b], kButtonX[b], buttons, 120, 24, -10));
  }
  const std::uint16_t panel = add(d, std::move(f));
  d.sets = {set_of({{panel, 1}})};
  return d;
}

// The controller settings of one controller: the set's title (text part 0),
// the five option rows (caption, value part 20 + row, point 10 + row), OK and
// defaults (points 30, 31) and the eight places of the button map (the
// button's name in part 40 + place, its function in part 50 + place, point
// 40 + place).
LayoutData demo_pad_config_layout_data() {
  static constexpr int kRows[5] = {0, 1, 2, 3, 6};
  LayoutData d = sheet_layout();
  // Between the menu header (down to -178) and the help line (from 156).
  constexpr float kPitch = 20, kLeft = -220, kWidth = 440, kTop = -176, kRowsTop = -146;
  LayoutFrame f = frame_of({layout_soft_panel(-232, kTop - 2, 464, 334, kNavyDeep)}, kOptionPanelDepth);
  f.text_parts.push_back(layout_caption(0, 0x50014, kLeft, kTop, kWidth, 24, kTextGold, 1));
  f.parts.push_back(layout_fill(kLeft, kRowsTop - 4, kWidth, 1, kGold));
  for (int i = 0; i < 5; ++i) {
    const float y = kRowsTop + kPitch * static_cast<float>(i);
    const int row = kRows[i];
    if (i % 2) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 2, kSlate));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(60 + row), 0x50030u + static_cast<std::uint32_t>(row),
                                   kLeft + 8, y, 200, kPitch - 2, kTextWhite, 0));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(20 + row), 0x3860003, 20, y, 190, kPitch - 2, kTextWhite, 1));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(10 + row), kLeft, y, kWidth, kPitch - 2, -10));
  }
  const float list = kRowsTop + kPitch * 5 + 6;
  f.parts.push_back(layout_fill(-200, list, 180, kPitch, kGold));
  f.parts.push_back(layout_fill(20, list, 180, kPitch, kSlate));
  f.text_parts.push_back(layout_caption(30, 0x6C0078, -200, list, 180, kPitch, kTextWhite, 1));
  f.text_parts.push_back(layout_caption(31, 0x6C0038, 20, list, 180, kPitch, kTextWhite, 1));
  f.anchors.push_back(layout_anchor(30, -200, list, 180, kPitch, -10));
  f.anchors.push_back(layout_anchor(31, 20, list, 180, kPitch, -10));
  const float map = list + kPitch + 12;
  f.parts.push_back(layout_fill(kLeft, map - 5, kWidth, 1, kGold));
  for (int p = 0; p < 8; ++p) {
    const float y = map + kPitch * static_cast<float>(p);
    if (p % 2) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 2, kSlate));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(40 + p), 0x3860003, kLeft + 8, y, 200, kPitch - 2, kTextGrey, 0));
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(50 + p), 0x3860003, 20, y, 190, kPitch - 2, kTextWhite, 1));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(40 + p), kLeft, y, kWidth, kPitch - 2, -10));
  }
  const std::uint16_t panel = add(d, std::move(f));
  d.sets = {set_of({{panel, 1}})};
  return d;
}

// The display settings: set 0 a panel with the accept row and four rows,
// their captions in text parts 0..4 and the values of rows 1..4 in parts
// 5..8; points 0..3 are the left and 4..7 the right arrows of rows 1..4,
// point 8 the accept row's rectangle and point 9 the next row's (the
// cursor frame steps down by their distance). Sets 1..3 hold nothing.
LayoutData demo_display_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kTop = -90, kPitch = 30, kLeft = -190, kWidth = 380, kValueX = 30, kValueW = 140;
  LayoutFrame f = frame_of({layout_soft_panel(-204, kTop - 14, 408, 5 * kPitch + 24, kNavyDeep)}, kOptionPanelDepth);
  f.parts.push_back(layout_fill(kLeft, kTop + kPitch - 3, kWidth, 1, kGold));
  for (int r = 0; r < 5; ++r) {
    const float y = kTop + kPitch * static_cast<float>(r);
    if (r % 2 == 0 && r > 0) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 4, kSlate));
    const std::uint32_t text = r == 0 ? 0x6C0078u : 0x3870001u + static_cast<std::uint32_t>(r);
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r), text, r == 0 ? kLeft : kLeft + 10, y,
                                   r == 0 ? kWidth : 200, kPitch - 4, r == 0 ? kTextGold : kTextWhite, r == 0 ? 1 : 0));
    if (r == 0) continue;
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(4 + r), 0x3860003, kValueX, y, kValueW, kPitch - 4, kTextWhite, 1));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r - 1), kValueX - 14, y + 9, 8, 8, -30));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r + 3), kValueX + kValueW + 6, y + 9, 8, 8, -30));
  }
  f.anchors.push_back(layout_anchor(8, kLeft, kTop, kWidth, kPitch - 4, -20));
  f.anchors.push_back(layout_anchor(9, kLeft, kTop + kPitch, kWidth, kPitch - 4, -20));
  const std::uint16_t panel = add(d, std::move(f));
  const std::uint16_t empty = add(d, frame_of({}));
  d.sets = {set_of({{panel, 1}}), set_of({{empty, 1}}), set_of({{empty, 1}}), set_of({{empty, 1}})};
  return d;
}

// The sound settings. Set 2: a panel with the accept row and six rows,
// captions in text parts 0..6 and the values of rows 1..3 in parts 7..9;
// points 4..6 are where the sliders of rows 4..6 go, 10 + row and 20 + row
// the left and right arrows of a row. Set 3: point 1, the accept row's
// rectangle (the cursor frame steps down by its height). Set 4: the slider,
// one key per volume 0..15. Sets 0 and 1 hold nothing.
LayoutData demo_sound_layout_data() {
  LayoutData d = sheet_layout();
  constexpr float kTop = -110, kPitch = 28, kLeft = -190, kWidth = 380, kValueX = 30, kValueW = 140;
  constexpr int kRows = 7, kSteps = 16;
  LayoutFrame f = frame_of({layout_soft_panel(-204, kTop - 14, 408, kRows * kPitch + 22, kNavyDeep)}, kOptionPanelDepth);
  f.parts.push_back(layout_fill(kLeft, kTop + kPitch - 3, kWidth, 1, kGold));
  for (int r = 0; r < kRows; ++r) {
    const float y = kTop + kPitch * static_cast<float>(r);
    if (r % 2 == 0 && r > 0) f.parts.push_back(layout_fill(kLeft, y, kWidth, kPitch - 4, kSlate));
    const std::uint32_t text = r == 0 ? 0x6C0078u : 0x60040u + static_cast<std::uint32_t>(r);
    f.text_parts.push_back(layout_caption(static_cast<std::uint16_t>(r), text, r == 0 ? kLeft : kLeft + 10, y,
                                   r == 0 ? kWidth : 200, kPitch - 4, r == 0 ? kTextGold : kTextWhite, r == 0 ? 1 : 0));
    if (r == 0) continue;
    if (r <= 3)
      f.text_parts.push_back(
          layout_caption(static_cast<std::uint16_t>(6 + r), 0x3860003, kValueX, y, kValueW, kPitch - 4, kTextWhite, 1));
    else
      f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(r), kValueX, y + 7, kValueW, 10, -10));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(10 + r), kValueX - 14, y + 8, 8, 8, -30));
    f.anchors.push_back(layout_anchor(static_cast<std::int16_t>(20 + r), kValueX + kValueW + 6, y + 8, 8, 8, -30));
  }
  const std::uint16_t panel = add(d, std::move(f));
  LayoutFrame cursor = frame_of({}, kOptionPanelDepth);
  cursor.anchors.push_back(layout_anchor(1, kLeft, kTop, kWidth, kPitch, -20));
  const std::uint16_t cursor_frame = add(d, std::move(cursor));
  std::vector<LayoutKey> slider;
  for (int v = 0; v < kSteps; ++v) {
    const float filled = kValueW * static_cast<float>(v) / static_cast<float>(kSteps - 1);
    std::vector<LayoutPart> parts = {layout_fill(0, 0, kValueW, 10, kSlate)};
    if (v > 0) parts.push_back(layout_fill(0, 1, filled, 8, kGold));
    slider.push_back({add(d, frame_of(std::move(parts))), 1});
  }
  const std::uint16_t empty = add(d, frame_of({}));
  d.sets = {set_of({{empty, 1}}), set_of({{empty, 1}}), set_of({{panel, 1}}), set_of({{cursor_frame, 1}}),
            set_of(std::move(slider))};
  return d;
}

std::vector<std::uint8_t> demo_menu_bundle(const DemoContext&) {
  std::vector<std::vector<std::uint8_t>> files;
  for (int entry = 0; entry < kMenuBundleEntries; ++entry) {
    LayoutData d = entry == 1 ? demo_screen_frames_layout_data()
                   : entry == kKitSelectBundleEntry ? demo_kit_select_layout_data()
                   : entry == kOptionListBundleEntry ? demo_option_list_layout_data()
                   : entry == kViewOptionsBundleEntry ? demo_view_options_layout_data()
                   : entry == kMusicBundleEntry ? demo_music_layout_data()
                   : entry == 12 ? demo_main_menu_layout_data()
                   : entry == kDeviceSlotsBundleEntry ? demo_device_slots_layout_data()
                   : entry == kPadConfigBundleEntry ? demo_pad_config_layout_data()
                   : entry == kDisplayBundleEntry ? demo_display_layout_data()
                   : entry == kSoundBundleEntry ? demo_sound_layout_data()
                   : entry == kButtonConfigBundleEntry ? demo_button_config_layout_data()
                   : entry == kShopBundleEntry ? demo_shop_layout_data()
                   : entry == setup_layout::kBundleEntry ? competition_setup_layout_data()
                                 : spare_layout();
    files.push_back(write_layout_file(d));
  }
  return write_layout_pack(files);
}

// The option screens opened from a match's pause menu load their layouts as
// single files: the same pictures as their entries of the menu bundles.
std::vector<std::uint8_t> demo_paused_pad_config_layout(const DemoContext&) {
  return write_layout_file(demo_pad_config_layout_data());
}
std::vector<std::uint8_t> demo_paused_button_config_layout(const DemoContext&) {
  return write_layout_file(demo_button_config_layout_data());
}
std::vector<std::uint8_t> demo_paused_device_slots_layout(const DemoContext&) {
  return write_layout_file(demo_device_slots_layout_data());
}
std::vector<std::uint8_t> demo_paused_sound_layout(const DemoContext&) {
  return write_layout_file(demo_sound_layout_data());
}

// ------------------------------------------------------------- texts

namespace {

struct Translated {
  std::uint16_t table, entry;
  const char* text[5];  // English, French, German, Italian, Spanish
};

#define EN(s) {s, s, s, s, s}

const Translated kMenuTexts[] = {
    // The side select's help line and its help window.
    {0xC9, 0x09, EN("Choose the side each controller plays for: left for home, right for away, the centre to watch.")},
    {0xC9, 0x0A, EN("Left and right: choose a side. Shoulder buttons: the control type.")},
    {0xC9, 0x0B, EN("Press outward again on a side to make a controller a companion or the side's manager.")},
    {0xC9, 0x0C, EN("The label button changes how a controller is named.")},
    {0xC9, 0x0D, EN("With the fixed-player type a controller keeps one player for the whole match.")},
    {0x12C, 0x01, {"Match", "Match", "Spiel", "Partita", "Partido"}},
    {0x12C, 0x02, {"League", "Championnat", "Liga", "Campionato", "Liga"}},
    {0x12C, 0x03, {"Cup", "Coupe", "Pokal", "Coppa", "Copa"}},
    {0x12C, 0x04, {"Tournament", "Tournoi", "Turnier", "Torneo", "Torneo"}},
    {0x12C, 0x05, {"Edit", "\xC3\x89" "diter", "Bearbeiten", "Modifica", "Editar"}},
    {0x12C, 0x06, {"Restart", "Recommencer", "Neustart", "Ricomincia", "Reiniciar"}},
    {0x12C, 0x07, {"Options", "Options", "Optionen", "Opzioni", "Opciones"}},
    {0x12C, 0x08, {"Gallery", "Galerie", "Galerie", "Galleria", "Galer\xC3\xAD" "a"}},
    {0x12C, 0x09, {"Quit Game", "Quitter", "Beenden", "Esci", "Salir"}},
    // The strength chart's axes (categories 2, 1, 4, 3 and 0 of the ratings).
    {0x12C, 0x78, {"Technique", "Technique", "Technik", "Tecnica", "T\xC3\xA9" "cnica"}},
    {0x12C, 0x79, {"Defence", "D\xC3\xA9" "fense", "Abwehr", "Difesa", "Defensa"}},
    {0x12C, 0x7A, {"Stamina", "Endurance", "Ausdauer", "Resistenza", "Resistencia"}},
    {0x12C, 0x7B, {"Pace", "Vitesse", "Tempo", "Velocit\xC3\xA0", "Velocidad"}},
    {0x12C, 0x7C, {"Attack", "Attaque", "Angriff", "Attacco", "Ataque"}},
    {0x12C, 0x11, {"Exhibition", "Match amical", "Freundschaftsspiel", "Amichevole", "Amistoso"}},
    {0x12C, 0x13, {"Watch a Match", "Regarder un match", "Zuschauen", "Guarda una partita", "Ver un partido"}},
    {0x12C, 0x14, {"New Game", "Nouvelle partie", "Neues Spiel", "Nuova partita", "Nueva partida"}},
    {0x12C, 0x15, {"Continue", "Continuer", "Fortsetzen", "Continua", "Continuar"}},
    {0x12C, 0x18, {"Records", "Records", "Rekorde", "Record", "R\xC3\xA9" "cords"}},
    {0x12C, 0x19, {"MAIN MENU", "MENU PRINCIPAL", "HAUPTMEN\xC3\x9C", "MENU PRINCIPALE", "MEN\xC3\x9A PRINCIPAL"}},
    {0x12C, 0x29, EN("Create Player")},
    {0x12C, 0x2A, EN("Create Team")},
    {0x12C, 0x2C, EN("Reset Data")},
    {0x12C, 0x2D, EN("Edit Kits")},
    {0x12C, 0x2F, EN("Edit Names")},
    {0x12C, 0x41, {"Penalty Shoot-out", "Tirs au but", "Elfmeterschie\xC3\x9F" "en", "Rigori", "Penaltis"}},
    {0x12C, 0x42, {"Training", "Entra\xC3\xAE" "nement", "Training", "Allenamento", "Entrenamiento"}},
    {0x12C, 0x45, EN("Edit Team")},
    {0x12C, 0x46, EN("Load Team")},
    {0x12C, 0x43, {"Random", "Al\xC3\xA9" "atoire", "Zufall", "Casuale", "Aleatorio"}},
    {0x6B, 0x05, {"First Kit", "Premier maillot", "Heimtrikot", "Prima maglia", "Primera equipaci\xC3\xB3" "n"}},
    {0x6B, 0x06, {"Second Kit", "Second maillot", "Ausw\xC3\xA4rtstrikot", "Seconda maglia", "Segunda equipaci\xC3\xB3" "n"}},
    {0x6B, 0x07, {"Shirt", "Maillot", "Trikot", "Maglia", "Camiseta"}},
    {0x6B, 0x08, {"Shorts", "Short", "Hose", "Pantaloncini", "Pantal\xC3\xB3" "n"}},
    {0x6B, 0x09, {"Socks", "Chaussettes", "Stutzen", "Calzettoni", "Medias"}},
    {0x12C, 0x24, {"Beginner", "D\xC3\xA9" "butant", "Anf\xC3\xA4" "nger", "Principiante", "Principiante"}},
    {0x12C, 0x25, {"Easy", "Facile", "Leicht", "Facile", "F\xC3\xA1" "cil"}},
    {0x12C, 0x26, {"Normal", "Normal", "Normal", "Normale", "Normal"}},
    {0x12C, 0x27, {"Hard", "Difficile", "Schwer", "Difficile", "Dif\xC3\xAD" "cil"}},
    {0x12C, 0x28, {"Expert", "Expert", "Experte", "Esperto", "Experto"}},
    {0x12C, 0x30, {"Camera", "Cam\xC3\xA9" "ra", "Kamera", "Telecamera", "C\xC3\xA1" "mara"}},
    {0x12C, 0x31, {"Radar", "Radar", "Radar", "Radar", "Radar"}},
    // The quit confirmation's question.
    {0x385, 0x17, {"Quit the game?", "Quitter le jeu ?", "Spiel beenden?", "Uscire dal gioco?", "\xC2\xBFSalir del juego?"}},
    // The system screens' titles and the languages they list.
    {0x34, 0x84, EN("Start-up Language")},
    {0x34, 0x85, EN("Text Language")},
    {0x34, 0x86, EN("Commentary Language")},
    {0x34, 0x40, EN("English")},
    {0x34, 0x41, EN("Fran\xC3\xA7" "ais")},
    {0x34, 0x42, EN("Deutsch")},
    {0x34, 0x43, EN("Italiano")},
    {0x34, 0x44, EN("Espa\xC3\xB1" "ol")},
    {0x34, 0x45, EN("Japanese")},
    // The option group's headers.
    {0x6, 0x08, EN("Commentary")},
    {0x9, 0x0B, EN("Text")},
    // Help of the match settings: fouls, the handicaps and the drill levels.
    {0xCA, 0x5D, EN("No fouls are called.")},
    {0xCA, 0x5E, EN("Only the clearest fouls are called.")},
    {0xCA, 0x5F, EN("Fouls are called as usual.")},
    {0xCA, 0x82, EN("Every foul is called.")},
    {0xCA, 0x51, EN("The home side plays without a handicap.")},
    {0xCA, 0x52, EN("The home side is a little weaker.")},
    {0xCA, 0x53, EN("The home side is weaker.")},
    {0xCA, 0x54, EN("The home side is much weaker.")},
    {0xCA, 0x55, EN("The home side is far weaker.")},
    {0xCA, 0x56, EN("The home side is as weak as it gets.")},
    {0xCA, 0x57, EN("The away side plays without a handicap.")},
    {0xCA, 0x58, EN("The away side is a little weaker.")},
    {0xCA, 0x59, EN("The away side is weaker.")},
    {0xCA, 0x5A, EN("The away side is much weaker.")},
    {0xCA, 0x5B, EN("The away side is far weaker.")},
    {0xCA, 0x5C, EN("The away side is as weak as it gets.")},
    {0xCA, 0x8A, EN("The easiest drill.")},
    {0xCA, 0x8B, EN("An easy drill.")},
    {0xCA, 0x8C, EN("A drill of middle difficulty.")},
    {0xCA, 0x8D, EN("A hard drill.")},
    {0xCA, 0x8E, EN("A very hard drill.")},
    {0xCA, 0x8F, EN("The hardest drill.")},
    {0x12C, 0x33, {"Small", "Petite", "Klein", "Piccola", "Peque\xC3\xB1" "a"}},
    {0x12C, 0x34, {"Medium", "Moyenne", "Mittel", "Media", "Media"}},
    {0x12C, 0x35, {"Full", "Pleine", "Voll", "Piena", "Llena"}},
    {0x12C, 0x3A, {"Empty", "Vide", "Leer", "Vuota", "Vac\xC3\xAD" "a"}},
    {0x12C, 0x54, {"TEAM SELECT", "CHOIX DES \xC3\x89" "QUIPES", "TEAMWAHL", "SCELTA SQUADRE", "ELECCI\xC3\x93" "N DE EQUIPOS"}},
    {0x66, 0x7D, {"Europe", "Europe", "Europa", "Europa", "Europa"}},
    {0x66, 0x7E, {"Americas", "Am\xC3\xA9" "riques", "Amerika", "Americhe", "Am\xC3\xA9" "rica"}},
    {0x66, 0x7F, {"Africa", "Afrique", "Afrika", "Africa", "\xC3\x81" "frica"}},
    {0x66, 0x80, {"Asia", "Asie", "Asien", "Asia", "Asia"}},
    {0x66, 0x81, {"Oceania", "Oc\xC3\xA9" "anie", "Ozeanien", "Oceania", "Ocean\xC3\xAD" "a"}},
    {0x66, 0x8F, {"Featured Clubs", "Clubs vedettes", "Top-Vereine", "Club in vetrina", "Clubes destacados"}},
    // The stadium preview: the regions of the stadiums, their opening year
    // and capacity.
    {0x66, 0x90, {"Africa", "Afrique", "Afrika", "Africa", "\xC3\x81" "frica"}},
    {0x66, 0x91, {"Asia", "Asie", "Asien", "Asia", "Asia"}},
    {0x66, 0x92, {"Vardel", "Vardel", "Vardel", "Vardel", "Vardel"}},
    {0x66, 0x93, {"Rest of the World", "Reste du monde", "Rest der Welt", "Resto del mondo", "Resto del mundo"}},
    {0x12C, 0x50, {"Opened", "Ouverture", "Er\xC3\xB6" "ffnet", "Apertura", "Inauguraci\xC3\xB3" "n"}},
    {0x12C, 0x52, {"Capacity", "Capacit\xC3\xA9", "Pl\xC3\xA4" "tze", "Capienza", "Aforo"}},
    {0x66, 0x95, {"More Clubs", "Autres clubs", "Weitere Vereine", "Altri club", "M\xC3\xA1" "s clubes"}},
    {0x66, 0x96, {"Rest of the World", "Reste du monde", "Rest der Welt", "Resto del mondo", "Resto del mundo"}},
    {0x3, 0x12, {"View Options", "Affichage", "Ansicht", "Visuale", "Vista"}},
    {0x5, 0x00, {"Controller Settings", "Manettes", "Steuerung", "Controller", "Mandos"}},
    {0x6, 0x01, {"Sound Settings", "Son", "Ton", "Audio", "Sonido"}},
    {0x7, 0x1F, {"Gallery", "Galerie", "Galerie", "Galleria", "Galer\xC3\xAD" "a"}},
    {0x2D, 0x00, {"Points Shop", "Boutique", "Punkte-Shop", "Negozio", "Tienda"}},
    {0x2D, 0x02, {"Points", "Points", "Punkte", "Punti", "Puntos"}},
    {0x9, 0x00, {"System", "Syst\xC3\xA8" "me", "System", "Sistema", "Sistema"}},
    {0x9, 0x06, {"Display Settings", "Affichage \xC3\xA9" "cran", "Bildschirm", "Schermo", "Pantalla"}},
    {0xC8, 0x06, EN("Start the front end again.")},
    {0xC8, 0x0A, EN("Start from the beginning.")},
    {0xC8, 0x0B, EN("Carry on where you left off.")},
    {0xC8, 0x0C,
     {"Play a single match against the computer or a friend.", "Jouez un match contre l'ordinateur ou un ami.",
      "Ein einzelnes Spiel gegen den Computer oder einen Freund.", "Gioca una partita contro il computer o un amico.",
      "Juega un partido contra el ordenador o un amigo."}},
    {0xC8, 0x0D,
     {"A friendly match between any two teams.", "Un match amical entre deux \xC3\xA9" "quipes.",
      "Ein Freundschaftsspiel zweier beliebiger Teams.", "Un'amichevole tra due squadre qualsiasi.",
      "Un amistoso entre dos equipos cualesquiera."}},
    {0xC8, 0x11, EN("Play a full league season.")},
    {0xC8, 0x12, EN("Create and edit players and teams.")},
    {0xC8, 0x18, EN("Choose how the match is shown.")},
    {0xC8, 0x19,
     {"Assign controllers and buttons.", "R\xC3\xA9" "glez les manettes et les touches.",
      "Controller und Tasten zuweisen.", "Assegna controller e tasti.", "Asigna mandos y botones."}},
    {0xC8, 0x1B,
     {"Set the music, effects and commentary volumes.", "R\xC3\xA9" "glez la musique, les effets et le commentaire.",
      "Lautst\xC3\xA4rke von Musik, Effekten und Kommentar.", "Volume di musica, effetti e commento.",
      "Volumen de m\xC3\xBA" "sica, efectos y comentarios."}},
    {0xC8, 0x1E,
     {"Choose the screen mode, resolution and brightness.", "Mode d'affichage, r\xC3\xA9" "solution et luminosit\xC3\xA9.",
      "Bildmodus, Aufl\xC3\xB6" "sung und Helligkeit.", "Modalit\xC3\xA0 schermo, risoluzione e luminosit\xC3\xA0.",
      "Modo de pantalla, resoluci\xC3\xB3" "n y brillo."}},
    {0xC8, 0x27, EN("Play a tournament with groups and knock-out rounds.")},
    {0xC8, 0x28,
     {"Change the controls, sound and display.", "Modifiez les commandes, le son et l'affichage.",
      "Steuerung, Ton und Anzeige einstellen.", "Modifica comandi, audio e schermo.",
      "Cambia los controles, el sonido y la pantalla."}},
    {0xC8, 0x2E, EN("Play a knock-out cup.")},
    {0xC8, 0x31, EN("Look back at trophies and great moments.")},
    // The view options.
    {0x3, 0x00, {"VIEW OPTIONS", "AFFICHAGE", "ANSICHT", "VISUALE", "VISTA"}},
    {0x3, 0x13, {"Edit", "Modifier", "Bearbeiten", "Modifica", "Editar"}},
    {0x3, 0x14, {"Edit", "Modifier", "Bearbeiten", "Modifica", "Editar"}},
    {0x3, 0x15, {"Accept", "Valider", "\xC3\x9C" "bernehmen", "Conferma", "Aceptar"}},
    {0x3, 0x16, {"Name Display", "Noms affich\xC3\xA9" "s", "Namensanzeige", "Mostra nomi", "Mostrar nombres"}},
    {0x3, 0x17, {"Player Names", "Noms des joueurs", "Spielernamen", "Nomi giocatori", "Nombres de jugadores"}},
    {0x3, 0x18, {"Team Names", "Noms des \xC3\xA9" "quipes", "Teamnamen", "Nomi squadre", "Nombres de equipos"}},
    {0xCB, 0x05,
     {"Edit the names of the players.", "Modifiez les noms des joueurs.", "Die Spielernamen bearbeiten.",
      "Modifica i nomi dei giocatori.", "Edita los nombres de los jugadores."}},
    {0xCB, 0x06,
     {"Edit the names of the teams.", "Modifiez les noms des \xC3\xA9" "quipes.", "Die Teamnamen bearbeiten.",
      "Modifica i nomi delle squadre.", "Edita los nombres de los equipos."}},
    {0xCB, 0x0A,
     {"Show the players' names during the match.", "Affiche les noms des joueurs pendant le match.",
      "Spielernamen w\xC3\xA4hrend des Spiels zeigen.", "Mostra i nomi dei giocatori in partita.",
      "Muestra los nombres de los jugadores en el partido."}},
    {0xCB, 0x12,
     {"Keep these settings and go back.", "Garder ces r\xC3\xA9glages et revenir.",
      "Einstellungen behalten und zur\xC3\xBC" "ck.", "Conserva le impostazioni e torna indietro.",
      "Guarda los ajustes y vuelve."}},
    // The music selection: the caption and the tracks' names.
    {0x7, 0x03, {"Music Room", "Salle de musique", "Musikzimmer", "Sala musica", "Sala de m\xC3\xBA" "sica"}},
    {0x7, 0x0B, EN("Kickvale Anthem")},
    {0x7, 0x0C, EN("Floodlights")},
    {0x7, 0x0D, EN("Terrace Drums")},
    {0x7, 0x0E, EN("Halfway Line")},
    {0x7, 0x0F, EN("Morning Training")},
    {0x7, 0x10, EN("Derby Day")},
    {0x7, 0x11, EN("Away End")},
    {0x7, 0x12, EN("Extra Time")},
    {0x7, 0x13, EN("Golden Boot")},
    {0x7, 0x14, EN("Top Corner")},
    {0x7, 0x15, EN("Dressing Room")},
    {0x7, 0x16, EN("Open Play")},
    {0x7, 0x17, EN("Cup Run")},
    {0x7, 0x18, EN("Last Minute")},
    {0x7, 0x19, EN("Victory Lap")},
    {0x7, 0x1A, EN("Season Review")},
    {0x7, 0x1B, EN("Full Time")},
    // The skill texts with flag 11, and of a locked skill row.
    {0x12C, 0x4A, {"Beginner", "D\xC3\xA9" "butant", "Anf\xC3\xA4" "nger", "Principiante", "Principiante"}},
    {0x12C, 0x4B, {"Easy", "Facile", "Leicht", "Facile", "F\xC3\xA1" "cil"}},
    {0x12C, 0x4C, {"Normal", "Normal", "Normal", "Normale", "Normal"}},
    {0x12C, 0x4D, {"Hard", "Difficile", "Schwer", "Difficile", "Dif\xC3\xAD" "cil"}},
    {0x12C, 0x4E, {"Expert", "Expert", "Experte", "Esperto", "Experto"}},
    {0x12C, 0x4F, {"Legend", "L\xC3\xA9" "gende", "Legende", "Leggenda", "Leyenda"}},
    {0x12C, 0x66, {"Beginner (set)", "D\xC3\xA9" "butant (fixe)", "Anf\xC3\xA4" "nger (fest)", "Principiante (fisso)", "Principiante (fijo)"}},
    {0x12C, 0x67, {"Easy (set)", "Facile (fixe)", "Leicht (fest)", "Facile (fisso)", "F\xC3\xA1" "cil (fijo)"}},
    {0x12C, 0x68, {"Normal (set)", "Normal (fixe)", "Normal (fest)", "Normale (fisso)", "Normal (fijo)"}},
    {0x12C, 0x69, {"Hard (set)", "Difficile (fixe)", "Schwer (fest)", "Difficile (fisso)", "Dif\xC3\xAD" "cil (fijo)"}},
    {0x12C, 0x6A, {"Expert (set)", "Expert (fixe)", "Experte (fest)", "Esperto (fisso)", "Experto (fijo)"}},
    {0x12C, 0x6B, {"Beginner (set)", "D\xC3\xA9" "butant (fixe)", "Anf\xC3\xA4" "nger (fest)", "Principiante (fisso)", "Principiante (fijo)"}},
    {0x12C, 0x6C, {"Easy (set)", "Facile (fixe)", "Leicht (fest)", "Facile (fisso)", "F\xC3\xA1" "cil (fijo)"}},
    {0x12C, 0x6D, {"Normal (set)", "Normal (fixe)", "Normal (fest)", "Normale (fisso)", "Normal (fijo)"}},
    {0x12C, 0x6E, {"Hard (set)", "Difficile (fixe)", "Schwer (fest)", "Difficile (fisso)", "Dif\xC3\xAD" "cil (fijo)"}},
    {0x12C, 0x6F, {"Expert (set)", "Expert (fixe)", "Experte (fest)", "Esperto (fisso)", "Experto (fijo)"}},
    // The help lines of the match settings.
    {0xC8, 0x26,
     {"Start the match with these settings.", "Lancer le match avec ces r\xC3\xA9glages.",
      "Das Spiel mit diesen Einstellungen starten.", "Inizia la partita con queste impostazioni.",
      "Empieza el partido con estos ajustes."}},
    {0xCA, 0x08, {"How a drawn match is decided.", "Comment un match nul est d\xC3\xA9partag\xC3\xA9.", "Wie ein Unentschieden entschieden wird.", "Come si decide un pareggio.", "C\xC3\xB3mo se decide un empate."}},
    {0xCA, 0x09, {"Let the crowd sing.", "Laisser chanter le public.", "Die Fans singen lassen.", "Fai cantare il pubblico.", "Deja cantar a la afici\xC3\xB3n."}},
    {0xCA, 0x10, {"The game runs at normal speed.", "Le jeu tourne \xC3\xA0 vitesse normale.", "Das Spiel l\xC3\xA4uft normal schnell.", "Il gioco va a velocit\xC3\xA0 normale.", "El juego va a velocidad normal."}},
    {0xCA, 0x11, {"The game runs faster.", "Le jeu tourne plus vite.", "Das Spiel l\xC3\xA4uft schneller.", "Il gioco va pi\xC3\xB9 veloce.", "El juego va m\xC3\xA1s r\xC3\xA1pido."}},
    {0xCA, 0x13, {"The game runs slower.", "Le jeu tourne plus lentement.", "Das Spiel l\xC3\xA4uft langsamer.", "Il gioco va pi\xC3\xB9 lento.", "El juego va m\xC3\xA1s lento."}},
    {0xCA, 0x21, {"The length of each half.", "La dur\xC3\xA9" "e de chaque mi-temps.", "Die L\xC3\xA4nge jeder Halbzeit.", "La durata di ogni tempo.", "La duraci\xC3\xB3n de cada parte."}},
    {0xCA, 0x23, {"Players can be injured.", "Les joueurs peuvent se blesser.", "Spieler k\xC3\xB6nnen sich verletzen.", "I giocatori possono infortunarsi.", "Los jugadores pueden lesionarse."}},
    {0xCA, 0x28, {"The referee shows cards.", "L'arbitre donne des cartons.", "Der Schiedsrichter zeigt Karten.", "L'arbitro mostra i cartellini.", "El \xC3\xA1rbitro muestra tarjetas."}},
    {0xCA, 0x29, {"Who referees the match.", "Qui arbitre le match.", "Wer das Spiel leitet.", "Chi arbitra la partita.", "Qui\xC3\xA9n arbitra el partido."}},
    {0xCA, 0x2B, {"Play by day or by night.", "Jouer de jour ou de nuit.", "Bei Tag oder Nacht spielen.", "Gioca di giorno o di notte.", "Juega de d\xC3\xAD" "a o de noche."}},
    {0xCA, 0x2C, {"Play in summer or in winter.", "Jouer en \xC3\xA9t\xC3\xA9 ou en hiver.", "Im Sommer oder Winter spielen.", "Gioca d'estate o d'inverno.", "Juega en verano o en invierno."}},
    {0xCA, 0x2E, {"Where the match is played.", "O\xC3\xB9 le match se joue.", "Wo das Spiel stattfindet.", "Dove si gioca la partita.", "D\xC3\xB3nde se juega el partido."}},
    {0xCA, 0x3F, {"Show the radar of the pitch.", "Afficher le radar du terrain.", "Das Spielfeld-Radar zeigen.", "Mostra il radar del campo.", "Muestra el radar del campo."}},
    {0xCA, 0x46, {"The offside rule in the drill.", "Le hors-jeu pendant l'exercice.", "Abseits in der \xC3\x9C" "bung.", "Il fuorigioco nell'esercizio.", "El fuera de juego en el ejercicio."}},
    {0xCA, 0x47, {"Fouls in the drill.", "Les fautes pendant l'exercice.", "Fouls in der \xC3\x9C" "bung.", "I falli nell'esercizio.", "Las faltas en el ejercicio."}},
    {0xCA, 0x48, {"The side you attack.", "Le c\xC3\xB4t\xC3\xA9 que vous attaquez.", "Die Seite, auf die Sie spielen.", "Il lato che attacchi.", "El lado al que atacas."}},
    {0xCA, 0x49, {"How long the drill lasts.", "La dur\xC3\xA9" "e de l'exercice.", "Wie lange die \xC3\x9C" "bung dauert.", "Quanto dura l'esercizio.", "Cu\xC3\xA1nto dura el ejercicio."}},
    {0xCA, 0x4A, {"Where play starts again.", "O\xC3\xB9 le jeu reprend.", "Wo das Spiel weitergeht.", "Dove riprende il gioco.", "D\xC3\xB3nde se reanuda el juego."}},
    {0xCA, 0x4F, {"How full the home end is.", "Le remplissage de la tribune locale.", "Wie voll die Heimkurve ist.", "Quanto \xC3\xA8 piena la curva di casa.", "C\xC3\xB3mo de llena est\xC3\xA1 la grada local."}},
    {0xCA, 0x50, {"How full the away end is.", "Le remplissage de la tribune visiteuse.", "Wie voll die Gastkurve ist.", "Quanto \xC3\xA8 piena la curva ospite.", "C\xC3\xB3mo de llena est\xC3\xA1 la grada visitante."}},
    {0xCA, 0x70, {"The weather of the match.", "La m\xC3\xA9t\xC3\xA9o du match.", "Das Wetter beim Spiel.", "Il meteo della partita.", "El tiempo del partido."}},
    {0xCA, 0x71, {"Chosen at random.", "Choisi au hasard.", "Zuf\xC3\xA4llig gew\xC3\xA4hlt.", "Scelto a caso.", "Elegido al azar."}},
    {0xCA, 0x75, {"How the match is filmed.", "Comment le match est film\xC3\xA9.", "Wie das Spiel gefilmt wird.", "Come viene ripresa la partita.", "C\xC3\xB3mo se graba el partido."}},
    {0xCA, 0x77, {"How well the computer plays.", "Le niveau de l'ordinateur.", "Wie gut der Computer spielt.", "Quanto gioca bene il computer.", "Lo bien que juega el ordenador."}},
    {0xCA, 0x91, {"Load the match faster.", "Charger le match plus vite.", "Das Spiel schneller laden.", "Carica la partita pi\xC3\xB9 in fretta.", "Carga el partido m\xC3\xA1s r\xC3\xA1pido."}},
    {0x387, 0x11,
     {"Leave the game.", "Quitter le jeu.", "Das Spiel verlassen.", "Esci dal gioco.", "Salir del juego."}},
};

// The controller options: the device slots and the button configuration.
const Translated kControllerOptionTexts[] = {
    {0x386, 0x01, {"Controllers", "Manettes", "Controller", "Controller", "Mandos"}},
    {0x386, 0x02, {"Buttons", "Touches", "Tasten", "Tasti", "Botones"}},
    {0x386, 0x03, EN("")},
    {0x386, 0x04,
     {"Choose a device for each controller.", "Choisissez un p\xC3\xA9riph\xC3\xA9rique par manette.",
      "W\xC3\xA4hlen Sie ein Ger\xC3\xA4t f\xC3\xBCr jeden Controller.", "Scegli un dispositivo per ogni controller.",
      "Elige un dispositivo para cada mando."}},
    {0x386, 0x05,
     {"Click an input, then press the button for it.", "Cliquez une commande, puis appuyez sur sa touche.",
      "Eingabe anklicken, dann die Taste dr\xC3\xBC" "cken.", "Fai clic su un comando, poi premi il tasto.",
      "Haz clic en un control y pulsa su bot\xC3\xB3n."}},
    {0x386, 0x14, {"Some inputs have no button.", "Des commandes n'ont pas de touche.", "Einige Eingaben haben keine Taste.", "Alcuni comandi non hanno un tasto.", "Algunos controles no tienen bot\xC3\xB3n."}},
    {0x386, 0x16, {"Give every direction, OK, Back and Start a button.", "Attribuez une touche aux directions, OK, Retour et Start.", "Belegen Sie Richtungen, OK, Zur\xC3\xBC" "ck und Start.", "Assegna un tasto a direzioni, OK, Indietro e Start.", "Asigna un bot\xC3\xB3n a direcciones, OK, Atr\xC3\xA1s y Start."}},
    {0x386, 0x20, EN("Controller 1")}, {0x386, 0x21, EN("Controller 2")}, {0x386, 0x22, EN("Controller 3")},
    {0x386, 0x23, EN("Controller 4")}, {0x386, 0x24, EN("Controller 5")}, {0x386, 0x25, EN("Controller 6")},
    {0x386, 0x26, EN("Controller 7")}, {0x386, 0x27, EN("Controller 8")},
    {0x386, 0x40, EN("Select")}, {0x386, 0x41, EN("L3")}, {0x386, 0x42, EN("R3")}, {0x386, 0x43, EN("Start")},
    {0x386, 0x44, EN("Up")}, {0x386, 0x45, EN("Right")}, {0x386, 0x46, EN("Down")}, {0x386, 0x47, EN("Left")},
    {0x386, 0x48, EN("L2")}, {0x386, 0x49, EN("R2")}, {0x386, 0x4A, EN("L1")}, {0x386, 0x4B, EN("R1")},
    {0x386, 0x4C, EN("Back / Top")}, {0x386, 0x4D, EN("Right button")}, {0x386, 0x4E, EN("OK / Bottom")},
    {0x386, 0x4F, EN("Left button")}, {0x386, 0x50, EN("Left stick up")}, {0x386, 0x51, EN("Left stick down")},
    {0x386, 0x52, EN("Left stick left")}, {0x386, 0x53, EN("Left stick right")}, {0x386, 0x54, EN("Right stick up")},
    {0x386, 0x55, EN("Right stick down")}, {0x386, 0x56, EN("Right stick left")}, {0x386, 0x57, EN("Right stick right")},
    {0x5, 0x08, EN("L1")}, {0x5, 0x09, EN("R1")}, {0x5, 0x0C, EN("Normal")},
    {0x5, 0x0E, EN("Type 1")}, {0x5, 0x0F, EN("Type 2")}, {0x5, 0x10, EN("Type 3")}, {0x5, 0x11, EN("Type 4")},
    {0x5, 0x12, EN("Type 5")}, {0x5, 0x13, EN("Button Functions (2)")}, {0x5, 0x14, EN("Button Functions")},
    {0x5, 0x15, EN("Right button")}, {0x5, 0x17, EN("Bottom button")}, {0x5, 0x18, EN("Left button")},
    {0x5, 0x19, EN("Top button")}, {0x5, 0x1A, EN("Stick right")}, {0x5, 0x1B, EN("Stick up")},
    {0x5, 0x1C, EN("Stick down")}, {0x5, 0x1D, EN("Stick left")}, {0x5, 0x1E, EN("R2")}, {0x5, 0x1F, EN("L2")},
    {0x5, 0x30, EN("Control type")}, {0x5, 0x31, EN("Option A")}, {0x5, 0x32, EN("Option B")},
    {0x5, 0x33, EN("Option C")}, {0x5, 0x36, EN("Option D")},
    {0x387, 0x12, {"Saving...", "Enregistrement...", "Speichern...", "Salvataggio...", "Guardando..."}},
    // The controller settings' help lines and the refused swap.
    {0xCC, 0x00, {"Choose a button to swap.", "Choisissez une touche \xC3\xA0 \xC3\xA9" "changer.", "W\xC3\xA4hlen Sie eine Taste zum Tauschen.", "Scegli un tasto da scambiare.", "Elige un bot\xC3\xB3n para cambiar."}},
    {0xCC, 0x01, {"Choose the button to swap it with.", "Choisissez la touche avec laquelle l'\xC3\xA9" "changer.", "W\xC3\xA4hlen Sie die Taste zum Tauschen.", "Scegli il tasto con cui scambiarlo.", "Elige el bot\xC3\xB3n con el que cambiarlo."}},
    {0xCC, 0x02, {"Control type 1: the usual layout.", "Type de commande 1 : la disposition habituelle.", "Steuerungstyp 1: die \xC3\xBC" "bliche Belegung.", "Tipo di controllo 1: la disposizione abituale.", "Tipo de control 1: la disposici\xC3\xB3n habitual."}},
    {0xCC, 0x03, {"Control type 2.", "Type de commande 2.", "Steuerungstyp 2.", "Tipo di controllo 2.", "Tipo de control 2."}},
    {0xCC, 0x04, {"Control type 3.", "Type de commande 3.", "Steuerungstyp 3.", "Tipo di controllo 3.", "Tipo de control 3."}},
    {0xCC, 0x05, {"Control type 4.", "Type de commande 4.", "Steuerungstyp 4.", "Tipo di controllo 4.", "Tipo de control 4."}},
    {0xCC, 0x06, {"Control type 5.", "Type de commande 5.", "Steuerungstyp 5.", "Tipo di controllo 5.", "Tipo de control 5."}},
    {0xCC, 0x07, {"Put back the default settings.", "Revenir aux r\xC3\xA9glages par d\xC3\xA9" "faut.", "Die Standardeinstellungen wiederherstellen.", "Ripristina le impostazioni predefinite.", "Vuelve a los ajustes predeterminados."}},
    {0xCC, 0x08, {"Turn option B on or off.", "Activer ou d\xC3\xA9sactiver l'option B.", "Option B ein- oder ausschalten.", "Attiva o disattiva l'opzione B.", "Activa o desactiva la opci\xC3\xB3n B."}},
    {0xCC, 0x09, {"Choose how option D works.", "Choisir le r\xC3\xB4le de l'option D.", "Festlegen, wie Option D wirkt.", "Scegli come funziona l'opzione D.", "Elige c\xC3\xB3mo funciona la opci\xC3\xB3n D."}},
    {0xCC, 0x0B, {"That button function cannot go there.", "Cette fonction ne peut pas aller l\xC3\xA0.", "Diese Tastenfunktion geht dort nicht.", "Quella funzione non pu\xC3\xB2 andare l\xC3\xAC.", "Esa funci\xC3\xB3n no puede ir ah\xC3\xAD."}},
    {0xCC, 0x0D, {"Turn option C on or off.", "Activer ou d\xC3\xA9sactiver l'option C.", "Option C ein- oder ausschalten.", "Attiva o disattiva l'opzione C.", "Activa o desactiva la opci\xC3\xB3n C."}},
    {0x5, 0x25, {"Option A: type 2.", "Option A : type 2.", "Option A: Typ 2.", "Opzione A: tipo 2.", "Opci\xC3\xB3n A: tipo 2."}},
    {0x5, 0x26, {"Option A: type 1.", "Option A : type 1.", "Option A: Typ 1.", "Opzione A: tipo 1.", "Opci\xC3\xB3n A: tipo 1."}},
    // The sound settings.
    {0x6, 0x04, EN("Mono")}, {0x6, 0x05, EN("Stereo")},
    {0x6, 0x25, {"Some", "Parfois", "Manchmal", "A volte", "A veces"}},
    {0x6, 0x26, {"Off", "Non", "Aus", "No", "No"}},
    {0x6, 0x41, {"Output", "Sortie", "Ausgabe", "Uscita", "Salida"}},
    {0x6, 0x42, {"Crowd", "Public", "Publikum", "Pubblico", "P\xC3\xBA" "blico"}},
    {0x6, 0x43, {"Chants", "Chants", "Ges\xC3\xA4nge", "Cori", "C\xC3\xA1nticos"}},
    {0x6, 0x44, {"Music", "Musique", "Musik", "Musica", "M\xC3\xBAsica"}},
    {0x6, 0x45, {"Effects", "Effets", "Effekte", "Effetti", "Efectos"}},
    {0x6, 0x46, {"Commentary", "Commentaires", "Kommentar", "Telecronaca", "Comentarios"}},
    {0xCD, 0x02, {"A full stadium.", "Un stade plein.", "Ein volles Stadion.", "Uno stadio pieno.", "Un estadio lleno."}},
    {0xCD, 0x03, {"A stadium half full.", "Un stade \xC3\xA0 moiti\xC3\xA9 plein.", "Ein halb volles Stadion.", "Uno stadio mezzo pieno.", "Un estadio medio lleno."}},
    {0xCD, 0x04, {"A small crowd.", "Un public clairsem\xC3\xA9.", "Wenige Zuschauer.", "Poco pubblico.", "Poco p\xC3\xBA" "blico."}},
    {0xCD, 0x06, {"Sound through one speaker or two.", "Le son sur un ou deux haut-parleurs.", "Ton \xC3\xBC" "ber einen oder zwei Lautsprecher.", "Audio da uno o due altoparlanti.", "Sonido por uno o dos altavoces."}},
    {0xCD, 0x07, {"How loud the music is.", "Le volume de la musique.", "Die Lautst\xC3\xA4rke der Musik.", "Il volume della musica.", "El volumen de la m\xC3\xBA" "sica."}},
    {0xCD, 0x08, {"How loud the effects are.", "Le volume des effets.", "Die Lautst\xC3\xA4rke der Effekte.", "Il volume degli effetti.", "El volumen de los efectos."}},
    {0xCD, 0x09, {"How loud the commentary is.", "Le volume des commentaires.", "Die Lautst\xC3\xA4rke des Kommentars.", "Il volume della telecronaca.", "El volumen de los comentarios."}},
    {0xCD, 0x0A, {"An empty stadium.", "Un stade vide.", "Ein leeres Stadion.", "Uno stadio vuoto.", "Un estadio vac\xC3\xAD" "o."}},
    {0xCD, 0x0C, {"How often the crowd sings.", "La fr\xC3\xA9quence des chants du public.", "Wie oft die Fans singen.", "Quanto spesso canta il pubblico.", "Cu\xC3\xA1nto canta la afici\xC3\xB3n."}},
    // The display settings.
    {0x387, 0x01, {"Display Settings", "Affichage", "Bildschirm", "Schermo", "Pantalla"}},
    {0x387, 0x02, {"Screen", "\xC3\x89" "cran", "Anzeige", "Schermo", "Pantalla"}},
    {0x387, 0x03, {"Resolution", "R\xC3\xA9solution", "Aufl\xC3\xB6sung", "Risoluzione", "Resoluci\xC3\xB3n"}},
    {0x387, 0x04, {"Effects", "Effets", "Effekte", "Effetti", "Efectos"}},
    {0x387, 0x05, {"Brightness", "Luminosit\xC3\xA9", "Helligkeit", "Luminosit\xC3\xA0", "Brillo"}},
    {0x387, 0x07, {"Full screen", "Plein \xC3\xA9" "cran", "Vollbild", "Schermo intero", "Pantalla completa"}},
    {0x387, 0x08, {"Window", "Fen\xC3\xAAtre", "Fenster", "Finestra", "Ventana"}},
    {0x387, 0x09, {"High", "\xC3\x89lev\xC3\xA9s", "Hoch", "Alti", "Altos"}},
    {0x387, 0x0A, {"Normal", "Normaux", "Normal", "Normali", "Normales"}},
    {0x387, 0x0B, {"Low", "Faibles", "Niedrig", "Bassi", "Bajos"}},
    {0x387, 0x0D, {"Play in a window or on the full screen.", "Jouer dans une fen\xC3\xAAtre ou en plein \xC3\xA9" "cran.", "Im Fenster oder im Vollbild spielen.", "Gioca in una finestra o a schermo intero.", "Juega en una ventana o a pantalla completa."}},
    {0x387, 0x0E, {"The size of the picture.", "La taille de l'image.", "Die Gr\xC3\xB6\xC3\x9F" "e des Bildes.", "La dimensione dell'immagine.", "El tama\xC3\xB1o de la imagen."}},
    {0x387, 0x0F, {"How many screen effects are drawn.", "La quantit\xC3\xA9 d'effets \xC3\xA0 l'\xC3\xA9" "cran.", "Wie viele Bildeffekte gezeichnet werden.", "Quanti effetti grafici vengono disegnati.", "Cu\xC3\xA1ntos efectos de pantalla se dibujan."}},
    {0x387, 0x10, {"How bright the picture is.", "La luminosit\xC3\xA9 de l'image.", "Wie hell das Bild ist.", "Quanto \xC3\xA8 luminosa l'immagine.", "El brillo de la imagen."}},
};

const Translated kGuideTexts[] = {
    {0x6C, 0x03, {"Slow", "Lent", "Langsam", "Lento", "Lento"}},
    {0x6C, 0x06, {"Yes", "Oui", "Ja", "S\xC3\xAC", "S\xC3\xAD"}},
    {0x6C, 0x07, {"No", "Non", "Nein", "No", "No"}},
    {0x6C, 0x76, EN("Scroll the help")},
    {0x6C, 0x0A, {"Off", "Non", "Aus", "No", "No"}},
    {0x6C, 0x0B, {"On", "Oui", "An", "S\xC3\xAC", "S\xC3\xAD"}},
    {0x6C, 0x0E, {"Show", "Afficher", "Zeigen", "Mostra", "Mostrar"}},
    {0x6C, 0x0F, {"Hide", "Masquer", "Verbergen", "Nascondi", "Ocultar"}},
    {0x6C, 0x16, EN("Manual")},
    {0x6C, 0x18, EN("Auto")},
    {0x6C, 0x23, {"Confirm", "Valider", "Best\xC3\xA4tigen", "Conferma", "Aceptar"}},
    {0x6C, 0x24, {"Choose", "Choisir", "Ausw\xC3\xA4hlen", "Scegli", "Elegir"}},
    {0x6C, 0x25, {"Next", "Suivant", "Weiter", "Avanti", "Siguiente"}},
    {0x6C, 0x29, {"Back", "Retour", "Zur\xC3\xBC" "ck", "Indietro", "Atr\xC3\xA1" "s"}},
    {0x6C, 0x30, {"Help", "Aide", "Hilfe", "Aiuto", "Ayuda"}},
    {0x6C, 0x38, {"Default", "D\xC3\xA9" "faut", "Standard", "Predefinito", "Predeterminado"}},
    {0x6C, 0x3A, {"Change", "Modifier", "\xC3\x84" "ndern", "Cambia", "Cambiar"}},
    {0x6C, 0x4B, {"Select", "Choisir", "W\xC3\xA4" "hlen", "Scegli", "Elegir"}},
    {0x6C, 0x6E, {"National Teams", "S\xC3\xA9" "lections", "Nationalteams", "Nazionali", "Selecciones"}},
    {0x6C, 0x6F, {"Clubs", "Clubs", "Vereine", "Club", "Clubes"}},
    {0x6C, 0x78, EN("OK")},
};

#undef EN

int language_of(const DemoContext& c) { return c.language_code >= 1 && c.language_code <= 5 ? c.language_code - 1 : 0; }

void sort_entries(TextTableSpec& t) {
  std::sort(t.entries.begin(), t.entries.end(),
            [](const TextEntrySpec& a, const TextEntrySpec& b) { return a.id < b.id; });
}

// A text bank of the given translated texts in the context's language, one
// table per table id.
std::vector<std::uint8_t> translated_bank(const DemoContext& context, const std::vector<const Translated*>& all,
                                          bool gallery_tables) {
  const int language = language_of(context);
  std::vector<TextTableSpec> tables;
  for (const Translated* entry : all) {
    const Translated& t = *entry;
    auto it = std::find_if(tables.begin(), tables.end(), [&](const TextTableSpec& s) { return s.id == t.table; });
    if (it == tables.end()) {
      tables.push_back(TextTableSpec{t.table, {}});
      it = tables.end() - 1;
    }
    it->entries.push_back({t.entry, 0, t.text[language]});
  }
  add_gallery_texts(tables, gallery_tables);
  for (TextTableSpec& t : tables) sort_entries(t);
  return write_text_bank(tables);
}

}  // namespace

constexpr std::uint16_t kGuideTable = 0x6C;

std::vector<std::uint8_t> demo_text_bank_19(const DemoContext& context) {
  std::vector<const Translated*> all;
  for (const Translated& t : kMenuTexts) all.push_back(&t);
  for (const Translated& t : kControllerOptionTexts) all.push_back(&t);
  // The competition screens' and the text entry's texts, where the menus
  // have none of their own under the same id.
  static std::vector<Translated> competition;
  if (competition.empty())
    for (const CompetitionText& c : competition_menu_texts()) {
      if (c.table == kGuideTable) continue;  // with the guides, in the system texts
      const bool taken = std::any_of(all.begin(), all.end(), [&c](const Translated* t) {
        return t->table == c.table && t->entry == c.entry;
      });
      if (!taken) competition.push_back(Translated{c.table, c.entry, {c.text, c.text, c.text, c.text, c.text}});
    }
  for (const Translated& t : competition) all.push_back(&t);
  return translated_bank(context, all, true);
}

std::vector<std::uint8_t> demo_text_bank_17(const DemoContext& context) {
  // A table held by both banks is loaded once and shared: each carries it
  // whole, as bank 19 has it.
  std::vector<const Translated*> all;
  const auto in_controller_tables = [](const Translated& t) {
    for (const Translated& c : kControllerOptionTexts)
      if (c.table == t.table) return true;
    return false;
  };
  for (const Translated& t : kMenuTexts)
    if (in_controller_tables(t)) all.push_back(&t);
  for (const Translated& t : kControllerOptionTexts) all.push_back(&t);
  return translated_bank(context, all, false);
}

void add_guide_texts(TextTableSpec& table108, const DemoContext& context) {
  const int language = language_of(context);
  for (const Translated& t : kGuideTexts) table108.entries.push_back({t.entry, 0, t.text[language]});
  // The competition set-up's and the text entry's texts of the same table.
  for (const CompetitionText& c : competition_menu_texts()) {
    if (c.table != kGuideTable) continue;
    const bool taken = std::any_of(table108.entries.begin(), table108.entries.end(),
                                   [&c](const TextEntrySpec& e) { return e.id == c.entry; });
    if (!taken) table108.entries.push_back({c.entry, 0, c.text});
  }
  sort_entries(table108);
}

}  // namespace writers

// ---------------------------------------------------------- textures

namespace writers {

namespace {

// An RGBA image (alpha in the half range) filled by a function of the
// pixel.
template <typename Fn>
PackImageSpec picture(const char* name, std::uint32_t number, int w, int h, Fn&& colour) {
  PackImageSpec p;
  p.name = name;
  p.image.type = 4;
  p.image.width = w;
  p.image.height = h;
  p.image.number = number;
  p.image.with_palette = false;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<int, 4> c = colour(x, y);
      for (int k = 0; k < 4; ++k) px[(static_cast<std::size_t>(y) * w + x) * 4 + k] = static_cast<std::uint8_t>(c[k]);
    }
  p.image.levels.push_back(std::move(px));
  return p;
}

// A vertical navy gradient.
std::array<int, 4> navy_at(int y, int h) {
  const int t = y * 40 / std::max(1, h - 1);
  return {10 + t / 4, 18 + t / 3, 50 + t, 128};
}

}  // namespace

// 20083..20095 and 20238: the page icons of the team-select grid, a
// pennant in two colours of its own with a white border.
std::vector<PackImageSpec> team_page_icon_pictures() {
  std::vector<PackImageSpec> images;
  static constexpr std::uint32_t kIcons[] = {20083, 20084, 20085, 20086, 20087, 20088, 20089,
                                             20090, 20091, 20092, 20093, 20094, 20095, 20238};
  static constexpr std::array<int, 3> kIconColours[] = {
      {200, 40, 40},  {40, 90, 200}, {230, 190, 30}, {30, 150, 70},  {240, 240, 240}, {120, 40, 160}, {240, 120, 20},
      {20, 160, 170}, {90, 90, 90},  {170, 20, 60},  {60, 130, 230}, {150, 200, 40},  {110, 70, 30},  {250, 210, 60}};
  for (std::size_t i = 0; i < std::size(kIcons); ++i) {
    const std::string name = "page_icon_" + std::to_string(kIcons[i]);
    const std::array<int, 3> a = kIconColours[i], b = kIconColours[(i + 5) % std::size(kIcons)];
    images.push_back(picture(name.c_str(), kIcons[i], 32, 32, [a, b](int x, int y) {
      if (x < 2 || y < 2 || x > 29 || y > 29) return std::array<int, 4>{240, 240, 240, 128};
      const std::array<int, 3>& c = (x + y) / 10 % 2 ? a : b;
      return std::array<int, 4>{c[0], c[1], c[2], 128};
    }));
  }
  return images;
}

std::vector<std::uint8_t> demo_menu_texture_pack(const DemoContext&) {
  std::vector<PackImageSpec> images;
  // 20233: the header band of the menus; 20240, 20241 and 20039 the covers
  // of the sub-list, panel and wide frames; 20015 a spare plate.
  static constexpr struct {
    std::uint32_t number;
    const char* name;
  } kPlates[] = {{20233, "menu_header_band"},
                 {20240, "menu_cover_sub_list"},
                 {20241, "menu_cover_panel"},
                 {20039, "menu_cover_wide"},
                 {20015, "menu_plate"}};
  for (const auto& p : kPlates)
    images.push_back(picture(p.name, p.number, 32, 32, [](int, int y) { return navy_at(y, 32); }));
  // 20239: the cover of the main menu's frame, a darkened pitch.
  images.push_back(picture("menu_cover_main", 20239, 64, 64, [](int x, int) {
    return (x / 8) % 2 ? std::array<int, 4>{14, 46, 20, 128} : std::array<int, 4>{18, 56, 25, 128};
  }));
  // 20159: the backdrop of the option screens: navy with a gold rule.
  images.push_back(picture("menu_backdrop", 20159, 512, 256, [](int, int y) {
    return y >= 248 ? std::array<int, 4>{200, 150, 40, 128} : navy_at(y, 256);
  }));
  for (PackImageSpec& p : team_page_icon_pictures()) images.push_back(std::move(p));
  // 20263..20268: the competition regions' pictures of the set-up screen, a
  // landmass in a region colour on a sea band.
  static constexpr std::array<int, 3> kRegionColours[6] = {{200, 160, 60}, {60, 150, 80}, {190, 80, 60},
                                                           {80, 120, 200}, {170, 90, 170}, {220, 200, 90}};
  for (int r = 0; r < 6; ++r) {
    const std::uint32_t number = 20263u + static_cast<std::uint32_t>(r);
    const std::string name = "region_picture_" + std::to_string(number);
    const std::array<int, 3> land = kRegionColours[r];
    images.push_back(picture(name.c_str(), number, 64, 32, [land, r](int x, int y) {
      const int dx = x - 20 - 4 * r, dy = y - 16;
      if (dx * dx / 3 + dy * dy * 2 < 260 - 20 * r) return std::array<int, 4>{land[0], land[1], land[2], 128};
      return std::array<int, 4>{20, 50 + y, 110 + 2 * y, 128};
    }));
  }
  // 20017..20025: what each camera of the match settings' camera row shows.
  for (PackImageSpec& p : demo_camera_preview_pictures()) images.push_back(std::move(p));
  return write_packed_block(write_texture_pack(images), 1);
}

// The main menu's overlay badges (language text key 236): a ball, a gold
// star, a pennant and a whistle, each on a navy disc with a gold rim.
std::vector<std::uint8_t> demo_menu_overlay_pack(const DemoContext&) {
  std::vector<PackImageSpec> images;
  for (int i = 0; i < kMenuOverlayBadges; ++i) {
    const std::string name = "menu_overlay_" + std::to_string(i);
    images.push_back(picture(name.c_str(), kMenuOverlayFirstTexture + static_cast<std::uint32_t>(i), 32, 32,
                             [i](int x, int y) {
      const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r > 15.5f) return std::array<int, 4>{0, 0, 0, 0};
      if (r > 13.5f) return std::array<int, 4>{200, 150, 40, 128};
      bool mark = false;
      std::array<int, 3> ink = {240, 240, 240};
      switch (i) {
        case 0:  // a ball: white with dark patches
          mark = r < 11.0f;
          if (mark && ((std::abs(dx) < 3.0f && std::abs(dy) < 3.0f) ||
                       (r > 7.0f && static_cast<int>(std::atan2(dy, dx) * 5.0f / kPi + 5.0f) % 2 == 0)))
            ink = {30, 30, 36};
          break;
        case 1: {  // a star of five points: its edge runs between radius 5 and 12
          const float turn = std::fmod((std::atan2(dy, dx) + kPi / 2.0f) * 5.0f / kTwoPi + 10.0f, 1.0f);
          mark = r < 5.0f + 7.0f * (1.0f - 2.0f * std::abs(turn - 0.5f));
          ink = {250, 200, 40};
          break;
        }
        case 2:  // a pennant on its pole
          mark = (x >= 9 && x <= 10 && y >= 6 && y <= 26) || (x > 10 && x <= 24 && 2 * std::abs(y - 12) <= 24 - x);
          ink = x > 10 ? std::array<int, 3>{200, 30, 40} : std::array<int, 3>{220, 220, 220};
          break;
        default:  // a whistle: a round body and a mouthpiece
          mark = (std::sqrt((dx + 3) * (dx + 3) + (dy - 2) * (dy - 2)) < 6.0f) || (x >= 16 && x <= 25 && y >= 11 && y <= 15);
          ink = {210, 215, 225};
          break;
      }
      return mark ? std::array<int, 4>{ink[0], ink[1], ink[2], 128} : std::array<int, 4>{12, 20, 52, 128};
    }));
  }
  return write_packed_block(write_texture_pack(images), 1);
}

// The option screens of the pause menu bring their own packs: the backdrop
// of the controller options (language text key 233) and the cover of the
// sound settings (key 239), as in the menus.
std::vector<std::uint8_t> demo_paused_options_pack(const DemoContext&) {
  std::vector<PackImageSpec> images;
  images.push_back(picture("options_backdrop", 20159, 64, 64, [](int, int y) { return navy_at(y, 64); }));
  return write_packed_block(write_texture_pack(images), 1);
}

std::vector<std::uint8_t> demo_paused_sound_pack(const DemoContext&) {
  std::vector<PackImageSpec> images;
  images.push_back(picture("sound_cover", 20240, 32, 32, [](int, int y) { return navy_at(y, 32); }));
  return write_packed_block(write_texture_pack(images), 1);
}

}  // namespace writers
