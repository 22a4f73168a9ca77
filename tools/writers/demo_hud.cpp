// The HUD's layouts and texts drawn by the generator. The score and clock
// sit in a dark translucent band at the top left of the screen, white text
// over it, so they read over the green of the pitch:
//
//   [emblem] 2 - 1 [emblem]  37:12  1st     (clock running)
//   [emblem] 2 - 1 [emblem]  LOSS TIME      (regular time over)
//
// Set 0 holds the eight animations the display picks by its score and
// clock states: 0/1 both parts (period parity 0/1), 2/3 score and loss
// time, 4/5 score only, 6 clock only, 7 loss time only.
#include "writers/demo_hud.h"

#include "modes/match_officials.h"
#include "writers/demo_result.h"
#include "writers/layout_writer.h"
#include "writers/text_bank_writer.h"

namespace writers {

namespace {

constexpr std::uint8_t kBand[4] = {12, 18, 40, 104};     // half range: deep navy, 80% opaque
constexpr std::uint8_t kBandEdge[4] = {128, 128, 128, 110};
constexpr std::uint8_t kMark[4] = {128, 128, 128, 128};
constexpr std::uint8_t kNoColour = 255;                   // labels keep their white
// Layout text format: bit 3 squeezes a line that is too wide for its box.
constexpr std::uint8_t kShrink = 8;
constexpr float kPeriodBox[4] = {-64.0f, -206.0f, 28.0f, 26.0f};
constexpr float kLossTimeBox[4] = {-136.0f, -206.0f, 72.0f, 26.0f};

LayoutPart band(float x, float y, float w, float h, const std::uint8_t* rgba) {
  return layout_quad(x, y, w, h, 64, 36, 127, 67, 128, 128, 0, rgba);
}

LayoutTextPart text_part(std::uint16_t id, const float box[4], std::uint32_t text_id, std::uint8_t format) {
  LayoutTextPart t;
  t.font = 0;
  t.format = static_cast<std::uint8_t>(format | (1 << 4));  // centred vertically
  t.x = static_cast<std::int16_t>(box[0] * 16);
  t.y = static_cast<std::int16_t>(box[1] * 16);
  t.width = static_cast<std::int16_t>(box[2] * 16);
  t.height = static_cast<std::int16_t>(box[3] * 16);
  t.depth = -2;
  t.colour = kNoColour;
  t.id = id;
  t.text_id = text_id;
  return t;
}

// One frame of the display: the band over the parts shown, every text part
// and emblem place (parts not shown are hidden by the display itself).
LayoutFrame score_clock_frame(bool score, bool clock) {
  const float* p = kHudPanelBox;
  const float score_w = 100.0f;
  const float x = score ? p[0] : p[0] + score_w;
  const float w = (score ? score_w : 0.0f) + (clock ? p[2] - score_w : 0.0f);
  std::vector<LayoutPart> parts = {band(x, p[1], w, p[3], kBand), band(x, p[1] + p[3], w, 2, kBandEdge)};
  // The dash between the goals and the colon between minutes and seconds.
  if (score) parts.push_back(band(-179.0f, -194.0f, 6.0f, 2.0f, kMark));
  if (clock) {
    parts.push_back(band(-96.0f, -198.0f, 2.0f, 2.0f, kMark));
    parts.push_back(band(-96.0f, -189.0f, 2.0f, 2.0f, kMark));
  }
  LayoutFrame f = layout_frame(std::move(parts));
  f.text_parts = {
      text_part(0, kHudGoalsBox[0], 0, 1),
      text_part(1, kHudGoalsBox[1], 0, 1),
      text_part(2, kPeriodBox, 0, 1),
      text_part(3, kHudMinuteBox, 0, 2),
      text_part(4, kHudSecondBox, 0, 0),
      text_part(5, kLossTimeBox, kHudLossTimeText, 1 | kShrink),
  };
  // Emblems left and right of the goals; 2 and 3 the places used when
  // both teams carry the alternative flag.
  const auto emblem = [](std::int16_t id, const float* b) { return layout_anchor(id, b[0], b[1], b[2], b[3], -1); };
  f.anchors = {emblem(0, kHudEmblemBox[0]), emblem(1, kHudEmblemBox[1]), emblem(2, kHudEmblemBox[0]),
               emblem(3, kHudEmblemBox[1])};
  return f;
}


// ---------------------------------------------------------------- elements

// A set whose every animation shows one frame.
LayoutSet one_frame_set(std::uint16_t frame, int animations) {
  std::vector<LayoutKey> keys(static_cast<std::size_t>(animations), LayoutKey{frame, 1});
  return layout_key_set(keys, 1);
}

std::uint16_t add_frame(LayoutData& d, LayoutFrame f) {
  d.frames.push_back(std::move(f));
  return static_cast<std::uint16_t>(d.frames.size() - 1);
}

LayoutAnchor anchor(std::int16_t id, const float b[4]) { return layout_anchor(id, b[0], b[1], b[2], b[3], -1); }

// A text part that squeezes its line into its box.
LayoutTextPart fitted(std::uint16_t id, const float box[4], std::uint32_t text_id, std::uint8_t align = 1) {
  return text_part(id, box, text_id, static_cast<std::uint8_t>(align | kShrink));
}

// A team panel: badge, name and stamina bar on the left, the tactics frame
// and level on the right, the kick gauge under it.
LayoutFrame team_panel_frame(int side) {
  const float* p = kHudTeamPanelBox[side];
  const float x = p[0], y = p[1];
  LayoutFrame f = layout_frame({band(x, y, p[2], p[3], kBand), band(x, y + p[3], p[2], 2, kBandEdge)});
  const int k = side == 0 ? 0 : 10;
  const float badge[4] = {x + 4, y + 6, 28, 15}, name[4] = {x + 36, y + 4, 128, 18};
  const float stamina[4] = {x + 36, y + 27, 124, 2}, frame[4] = {x + 168, y + 4, 18, 23};
  const float gauge[4] = {x + 4, y + 42, 151, 5};
  f.anchors = {anchor(static_cast<std::int16_t>(6 + k), stamina), anchor(static_cast<std::int16_t>(7 + k), gauge),
               anchor(static_cast<std::int16_t>(8 + k), frame), anchor(static_cast<std::int16_t>(9 + k), name),
               anchor(static_cast<std::int16_t>(10 + k), badge)};
  for (int l = 0; l < 5; ++l) {
    const float level[4] = {x + 169, y + 31, 16, 5};
    f.anchors.push_back(anchor(static_cast<std::int16_t>(11 + k + l), level));
  }
  return f;
}

// The score banner: both emblems, the two scores in large digits and the
// team names under them. Variant 1 numbers its parts the other way round.
LayoutFrame score_banner_frame(int variant) {
  const float* b = kHudScoreBannerBox;
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand), band(b[0], b[1] + b[3], b[2], 2, kBandEdge)});
  const float le[4] = {b[0] + 10, b[1] + 10, 48, 48}, re[4] = {b[0] + b[2] - 58, b[1] + 10, 48, 48};
  const float lt[4] = {-82, b[1] + 14, 20, 32}, lu[4] = {-60, b[1] + 14, 20, 32}, l1[4] = {-71, b[1] + 14, 20, 32};
  const float rt[4] = {40, b[1] + 14, 20, 32}, ru[4] = {62, b[1] + 14, 20, 32}, r1[4] = {51, b[1] + 14, 20, 32};
  const float ln[4] = {b[0] + 6, b[1] + 62, 150, 20}, rn[4] = {b[2] / 2 - 156, b[1] + 62, 150, 20};
  if (variant == 0) {
    f.anchors = {anchor(26, lu), anchor(27, lt), anchor(28, l1), anchor(29, ru), anchor(30, rt), anchor(31, r1),
                 anchor(32, le), anchor(33, re)};
    f.text_parts = {fitted(8, ln, 0), fitted(9, rn, 0)};
  } else {
    f.anchors = {anchor(37, lu), anchor(38, lt), anchor(39, l1), anchor(34, ru), anchor(35, rt), anchor(36, r1),
                 anchor(40, le), anchor(41, re)};
    f.text_parts = {fitted(11, ln, 0), fitted(10, rn, 0)};
  }
  return f;
}

LayoutFrame player_card_frame() {
  const float* b = kHudPlayerCardBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float emblem[4] = {x + 8, y + 8, 40, 40}, number[4] = {x + 56, y + 8, 40, 20}, name[4] = {x + 56, y + 30, 176, 20};
  const float badge[4] = {x + 8, y + 54, 28, 15};
  const float height[4] = {x + 96, y + 78, 36, 16}, age[4] = {x + 96, y + 58, 24, 16}, goals[4] = {x + 96, y + 98, 24, 16};
  const float injury[4] = {x + 200, y + 58, 15, 15}, card1[4] = {x + 200, y + 80, 10, 15}, card2[4] = {x + 214, y + 80, 10, 15};
  f.anchors = {anchor(42, number), anchor(43, name), anchor(44, height), anchor(45, age), anchor(46, goals),
               anchor(47, emblem), anchor(48, injury), anchor(49, card1), anchor(50, card2), anchor(51, badge)};
  const float age_label[4] = {x + 40, y + 58, 52, 16}, height_label[4] = {x + 40, y + 78, 52, 16};
  const float goals_label[4] = {x + 40, y + 98, 52, 16};
  f.text_parts = {fitted(12, age_label, kHudCardAgeText, 0), fitted(13, height_label, kHudCardHeightText, 0),
                  fitted(14, goals_label, kHudCardGoalsText, 0)};
  return f;
}

LayoutFrame name_popup_frame() {
  const float* b = kHudNamePopupBox;
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand)});
  const float badge[4] = {b[0] + 4, b[1] + 4, 28, 15}, name[4] = {b[0] + 36, b[1] + 2, b[2] - 40, 20};
  f.anchors = {anchor(52, name), anchor(53, badge)};
  return f;
}

// A side list: the players brought on (first column) and taken off, seven
// rows, the side's emblem at the top.
LayoutFrame side_list_frame(int side) {
  const float* b = kHudSideListBox[side];
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand), band(b[0], b[1] + b[3], b[2], 2, kBandEdge)});
  const int first = side == 0 ? 54 : 69;
  const float emblem[4] = {b[0] + b[2] / 2 - 12, b[1] + 4, 24, 24};
  for (int r = 0; r < 7; ++r) {
    const float on[4] = {b[0] + 4, b[1] + 32 + 18.0f * r, b[2] / 2 - 6, 16};
    const float off[4] = {b[0] + b[2] / 2 + 2, b[1] + 32 + 18.0f * r, b[2] / 2 - 6, 16};
    f.anchors.push_back(anchor(static_cast<std::int16_t>(first + r), on));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(first + 7 + r), off));
  }
  f.anchors.push_back(anchor(static_cast<std::int16_t>(first + 14), emblem));
  return f;
}

// The substitution notice: per entry the side's emblem, the number and
// name of the player going off, then of the player coming on.
LayoutFrame sub_notice_frame() {
  const float* b = kHudSubNoticeBox;
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand), band(b[0], b[1] + b[3], b[2], 2, kBandEdge)});
  for (int j = 0; j < 2; ++j) {
    const float y = b[1] + 6 + 32.0f * j;
    const float emblem[4] = {b[0] + 6, y, 24, 24};
    const float off_no[4] = {b[0] + 34, y + 4, 24, 16}, off[4] = {b[0] + 60, y + 4, 140, 16};
    const float on_no[4] = {b[0] + 206, y + 4, 24, 16}, on[4] = {b[0] + 232, y + 4, 140, 16};
    f.anchors.push_back(anchor(static_cast<std::int16_t>(84 + j), off_no));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(86 + j), off));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(88 + j), on_no));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(90 + j), on));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(92 + j), emblem));
  }
  return f;
}

LayoutFrame highlight_frame() {
  const float* b = kHudHighlightBox;
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand)});
  const float caption[4] = {b[0] + 4, b[1] + 2, 90, 20}, name[4] = {b[0] + 96, b[1] + 2, 110, 20};
  const float value[4] = {b[0] + 210, b[1] + 2, b[2] - 214, 20};
  f.anchors = {anchor(94, name)};
  f.text_parts = {fitted(15, caption, 0), fitted(16, value, kHudHighlightValueText)};
  return f;
}

// A notice band with one text (the event and period banners).
LayoutFrame notice_frame(const float b[4], std::uint32_t text_id) {
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand), band(b[0], b[1] + b[3], b[2], 2, kBandEdge)});
  const float box[4] = {b[0] + 6, b[1], b[2] - 12, b[3]};
  f.text_parts = {fitted(17, box, text_id)};
  return f;
}

LayoutFrame control_hint_frame(int side) {
  const float* b = kHudControlHintBox[side];
  LayoutFrame f = layout_frame({band(b[0], b[1], b[2], b[3], kBand)});
  // The kick button's glyph at the left, the caption beside it.
  const float hint[4] = {b[0] + 4, b[1], 24, b[3]};
  const float caption[4] = {b[0] + 32, b[1], b[2] - 36, b[3]};
  f.text_parts = {fitted(20, hint, 0), fitted(21, caption, kHudControlHintCaption)};
  return f;
}

void add_hud_element_sets(LayoutData& d) {
  const std::uint16_t empty = add_frame(d, layout_frame({}));
  d.sets.resize(16, one_frame_set(empty, 1));
  for (int side = 0; side < 2; ++side) d.sets[2 + side] = one_frame_set(add_frame(d, team_panel_frame(side)), 8);
  for (int v = 0; v < 2; ++v) d.sets[4 + v] = one_frame_set(add_frame(d, score_banner_frame(v)), 2);
  d.sets[6] = one_frame_set(add_frame(d, player_card_frame()), 2);
  d.sets[7] = one_frame_set(add_frame(d, name_popup_frame()), 1);
  for (int side = 0; side < 2; ++side) d.sets[8 + side] = one_frame_set(add_frame(d, side_list_frame(side)), 7);
  d.sets[10] = one_frame_set(add_frame(d, sub_notice_frame()), 2);
  d.sets[11] = one_frame_set(add_frame(d, highlight_frame()), 1);
  std::vector<LayoutKey> events, periods, hints;
  for (int a = 0; a < kHudEventNotices; ++a)
    events.push_back({add_frame(d, notice_frame(kHudEventBannerBox, kHudEventTexts[a])), 1});
  for (int a = 0; a < kHudPeriodNotices; ++a)
    periods.push_back({add_frame(d, notice_frame(kHudPeriodBannerBox, kHudPeriodTexts[a])), 1});
  for (int side = 0; side < 2; ++side) hints.push_back({add_frame(d, control_hint_frame(side)), 1});
  d.sets[12] = layout_key_set(events, 1);
  d.sets[13] = layout_key_set(periods, 1);
  d.sets[15] = layout_key_set(hints, 1);
}

}  // namespace

LayoutData demo_hud_layout_data() {
  LayoutData d;
  d.texture_names.push_back(layout_name("interface_sheet"));
  d.font_names.push_back(layout_name("wkm"));
  // Frames: 0 both parts, 1 score only, 2 clock only.
  d.frames = {score_clock_frame(true, true), score_clock_frame(true, false), score_clock_frame(false, true)};
  LayoutSet s = layout_key_set({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}}, 1);
  d.sets = {s};
  add_hud_element_sets(d);
  return d;
}

std::vector<std::uint8_t> demo_hud_layout(const DemoContext&) { return write_layout_file(demo_hud_layout_data()); }

namespace {

// ---------------------------------------------------------------- overlay cards

// The match-up card: both emblems, the team names beside them and the
// competition's name under them.
LayoutFrame matchup_frame() {
  const float* b = kPanelMatchUpBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float le[4] = {x + 10, y + 10, 48, 48}, re[4] = {x + b[2] - 58, y + 10, 48, 48};
  const float ln[4] = {x + 64, y + 10, b[2] / 2 - 76, 24}, rn[4] = {x + b[2] / 2 + 12, y + 10, b[2] / 2 - 76, 24};
  const float comp[4] = {x + 64, y + 62, b[2] - 128, 22}, space[4] = {x + b[2] / 2 - 4, y + 40, 8, 16};
  f.anchors = {anchor(0, le), anchor(1, re)};
  f.text_parts = {fitted(0, ln, 0, 0), fitted(1, rn, 0, 2), fitted(2, comp, 0), fitted(3, space, 0)};
  return f;
}

// A line-up card: the team name on top, the emblem as a mark behind the
// rows, and eleven rows of badge, number and name.
LayoutFrame lineup_frame(int side) {
  const float* b = kPanelLineUpBox[side];
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const int k = side == 0 ? 5 : 39;
  const float title[4] = {x + 8, y + 4, b[2] - 16, 22}, emblem[4] = {x + b[2] / 2 - 56, y + 60, 112, 112};
  f.text_parts = {fitted(static_cast<std::uint16_t>(11 + side), title, 0)};
  f.anchors = {anchor(static_cast<std::int16_t>(k), emblem)};
  for (int r = 0; r < kPanelLineUpRows; ++r) {
    const float ry = y + 30 + 18.0f * r;
    const float badge[4] = {x + 6, ry, 28, 15}, number[4] = {x + 38, ry, 22, 16}, name[4] = {x + 64, ry, b[2] - 70, 16};
    f.anchors.push_back(anchor(static_cast<std::int16_t>(k + 1 + r), number));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(k + 12 + r), name));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(k + 23 + r), badge));
  }
  return f;
}

// A formation card: the team name and emblem on top, a small pitch below
// them (side 0 plays up the card, side 1 down). Parts 77 to 79 mark the
// marker origin, at the emblem's corner, where the markers are placed
// before they move to their spots.
LayoutFrame formation_frame(int side) {
  const float* b = kPanelFormationBox[side];
  const float x = b[0], y = b[1];
  static constexpr std::uint8_t kGrass[4] = {20, 70, 28, 110}, kLine[4] = {128, 128, 128, 90};
  const float pitch[4] = {x + 12, y + 34, b[2] - 24, b[3] - 42};
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge),
                                band(pitch[0], pitch[1], pitch[2], pitch[3], kGrass),
                                band(pitch[0], pitch[1] + pitch[3] / 2 - 1, pitch[2], 2, kLine)});
  const float emblem[4] = {x + b[2] - 32, y + 4, 24, 24}, title[4] = {x + 8, y + 4, b[2] - 48, 24};
  const float origin[4] = {emblem[0], emblem[1], 0, 0};
  const std::int16_t k = static_cast<std::int16_t>(side == 0 ? 73 : 75);
  f.anchors = {anchor(k, emblem), anchor(static_cast<std::int16_t>(k + 1), pitch), anchor(77, origin), anchor(78, origin),
               anchor(79, origin)};
  f.text_parts = {fitted(static_cast<std::uint16_t>(13 + side), title, 0, 0)};
  return f;
}

// The markers' templates: the plate and the name tag on it under a
// player's spot (set 9), the role icon above it (set 8).
LayoutFrame marker_template_frame(bool icon) {
  LayoutFrame f = layout_frame({});
  if (icon) {
    const float r[4] = {-14, -17, 28, 15};
    f.anchors = {anchor(77, r)};
  } else {
    const float plate[4] = {-30, 2, 60, 12}, tag[4] = {-36, 2, 72, 12};
    f.anchors = {anchor(78, plate), anchor(79, tag)};
  }
  return f;
}

// The weather card: the icon and the stadium's name on top, then the
// temperature, the wind speed beside its arrow and the humidity.
LayoutFrame weather_frame() {
  const float* b = kPanelWeatherBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float icon[4] = {x + 8, y + 6, 32, 32}, stadium[4] = {x + 48, y + 10, b[2] - 56, 24};
  const float arrow[4] = {x + b[2] / 3 + 4, y + 44, 24, 24};
  const float third = (b[2] - 16) / 3;
  const float temp[4] = {x + 8, y + 46, third - 8, 20}, wind[4] = {x + 8 + third + 28, y + 46, third - 36, 20},
              humid[4] = {x + 8 + 2 * third, y + 46, third - 8, 20};
  f.anchors = {anchor(3, icon), anchor(4, stadium), anchor(2, arrow)};
  f.text_parts = {fitted(4, temp, kPanelTemperatureText), fitted(5, wind, 0), fitted(6, humid, 0)};
  return f;
}

// The wind arrow: a short shaft and head pointing up the screen, turned by
// the card to the wind's direction.
LayoutFrame wind_arrow_frame() {
  static constexpr std::uint8_t kArrow[4] = {128, 128, 128, 120};
  return layout_frame({band(-1.5f, -9.0f, 3.0f, 18.0f, kArrow), band(-5.0f, -9.0f, 10.0f, 3.0f, kArrow),
                       band(-3.0f, -12.0f, 6.0f, 3.0f, kArrow)});
}

// The commentary card: two captions, each over a name.
LayoutFrame commentary_frame() {
  const float* b = kPanelCommentaryBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float w = b[2] / 2 - 12;
  const float c1[4] = {x + 8, y + 6, w, 20}, n1[4] = {x + 8, y + 28, w, 22};
  const float c2[4] = {x + b[2] / 2 + 4, y + 6, w, 20}, n2[4] = {x + b[2] / 2 + 4, y + 28, w, 22};
  f.text_parts = {fitted(7, c1, 0), fitted(8, n1, 0), fitted(9, c2, 0), fitted(10, n2, 0)};
  return f;
}

// The competition card: the competition's name over its emblem and a line
// of its own.
LayoutFrame competition_frame() {
  const float* b = kPanelCompetitionBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float name[4] = {x + 48, y + 8, b[2] - 56, 24}, emblem[4] = {x + 8, y + 8, 32, 32};
  const float line[4] = {x + 48, y + 36, b[2] - 56, 20};
  f.anchors = {anchor(80, name), anchor(81, emblem)};
  f.text_parts = {fitted(15, line, kPanelCompetitionLineText)};
  return f;
}

// The handicap card: both emblems with their teams' names and handicap
// goals (two digits each, or one centred digit), a caption in the middle.
LayoutFrame handicap_frame() {
  const float* b = kPanelHandicapBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float right = x + b[2] - 48;
  const float e1[4] = {right, y + 8, 40, 40}, e0[4] = {x + 8, y + 8, 40, 40};
  const float n0[4] = {x + 52, y + 10, b[2] / 2 - 80, 20}, n1[4] = {x + b[2] / 2 + 28, y + 10, b[2] / 2 - 80, 20};
  const float cap[4] = {x + b[2] / 2 - 24, y + 10, 48, 20};
  // Digits of side 1 (value A) and of side 0 (value B): units, tens, the lone digit.
  const float a_units[4] = {x + b[2] / 2 + 56, y + 36, 12, 16}, a_tens[4] = {x + b[2] / 2 + 42, y + 36, 12, 16},
              a_lone[4] = {x + b[2] / 2 + 49, y + 36, 12, 16};
  const float b_units[4] = {x + b[2] / 2 - 54, y + 36, 12, 16}, b_tens[4] = {x + b[2] / 2 - 68, y + 36, 12, 16},
              b_lone[4] = {x + b[2] / 2 - 61, y + 36, 12, 16};
  f.anchors = {anchor(90, e1),     anchor(91, e0),     anchor(92, a_units), anchor(93, a_tens),
               anchor(94, b_units), anchor(95, b_tens), anchor(96, a_lone),  anchor(97, b_lone)};
  f.text_parts = {fitted(100, n0, 0, 0), fitted(101, cap, kPanelHandicapCaptionText), fitted(102, n1, 0, 2)};
  return f;
}

// The group table: the caption, then per team its place, emblem, six
// figures and its three results against the others.
LayoutFrame group_table_frame() {
  const float* b = kPanelGroupBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float caption[4] = {x + 8, y + 4, b[2] - 16, 22};
  f.text_parts = {fitted(16, caption, 0)};
  // Columns: six figures, header part then four team rows.
  static constexpr std::uint16_t kHeaders[6] = {26, 36, 31, 41, 46, 21};
  static constexpr std::uint32_t kHeaderTexts[6] = {kPanelGroupHeaderTexts[0], kPanelGroupHeaderTexts[1],
                                                    kPanelGroupHeaderTexts[2], kPanelGroupHeaderTexts[3],
                                                    kPanelGroupHeaderTexts[4], kPanelGroupHeaderTexts[5]};
  const float row0 = y + 52, row_h = 22;
  for (int col = 0; col < 6; ++col) {
    const float cx = x + 88 + 26.0f * col;
    const float head[4] = {cx, y + 30, 24, 18};
    f.text_parts.push_back(fitted(kHeaders[col], head, kHeaderTexts[col]));
    for (int k = 0; k < 4; ++k) {
      const float cell[4] = {cx, row0 + row_h * k, 24, 18};
      f.text_parts.push_back(fitted(static_cast<std::uint16_t>(kHeaders[col] + 1 + k), cell, 0));
    }
  }
  for (int k = 0; k < 4; ++k) {
    const float ry = row0 + row_h * k;
    const float place[4] = {x + 8, ry, 16, 18}, emblem[4] = {x + 28, ry, 18, 18}, mark[4] = {x + 50, ry, 18, 18};
    f.text_parts.push_back(fitted(static_cast<std::uint16_t>(17 + k), place, 0));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(82 + k), emblem));
    f.anchors.push_back(anchor(static_cast<std::int16_t>(86 + k), mark));
  }
  // Head-to-head cells: row team against column team, to the right.
  static constexpr int kPairs[12][2] = {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {3, 2},
                                        {0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (int i = 0; i < 12; ++i) {
    const float cell[4] = {x + 252 + 24.0f * kPairs[i][1], row0 + row_h * kPairs[i][0], 22, 18};
    f.text_parts.push_back(fitted(static_cast<std::uint16_t>(56 + i), cell, 0));
  }
  return f;
}

// The standings: a heading, then ten rows of place, team and points.
LayoutFrame standings_frame() {
  const float* b = kPanelStandingsBox;
  const float x = b[0], y = b[1];
  LayoutFrame f = layout_frame({band(x, y, b[2], b[3], kBand), band(x, y + b[3], b[2], 2, kBandEdge)});
  const float title[4] = {x + 8, y + 4, b[2] - 72, 22}, points[4] = {x + b[2] - 60, y + 4, 52, 22};
  f.text_parts = {fitted(68, title, kPanelStandingsTitleText), fitted(89, points, 0)};
  for (int r = 0; r < 10; ++r) {
    const float ry = y + 30 + 18.0f * r;
    const float place[4] = {x + 8, ry, 24, 16}, team[4] = {x + 36, ry, b[2] - 100, 16}, pts[4] = {x + b[2] - 60, ry, 52, 16};
    f.text_parts.push_back(fitted(static_cast<std::uint16_t>(69 + r), place, 0, 2));
    f.text_parts.push_back(fitted(static_cast<std::uint16_t>(79 + r), team, 0, 0));
    f.text_parts.push_back(fitted(static_cast<std::uint16_t>(90 + r), pts, 0, 2));
  }
  return f;
}

void add_panel_sets(LayoutData& d) {
  const std::uint16_t empty = add_frame(d, layout_frame({}));
  d.sets.resize(14, one_frame_set(empty, 1));
  d.sets[0] = one_frame_set(add_frame(d, matchup_frame()), 1);
  for (int side = 0; side < 2; ++side) d.sets[4 + side] = one_frame_set(add_frame(d, lineup_frame(side)), 1);
  for (int side = 0; side < 2; ++side) d.sets[6 + side] = one_frame_set(add_frame(d, formation_frame(side)), 1);
  d.sets[8] = one_frame_set(add_frame(d, marker_template_frame(true)), 1);
  d.sets[9] = one_frame_set(add_frame(d, marker_template_frame(false)), 1);
  d.sets[1] = one_frame_set(add_frame(d, weather_frame()), 1);
  d.sets[2] = one_frame_set(add_frame(d, wind_arrow_frame()), 1);
  d.sets[3] = one_frame_set(add_frame(d, commentary_frame()), 1);
  d.sets[10] = one_frame_set(add_frame(d, competition_frame()), 1);
  d.sets[11] = one_frame_set(add_frame(d, group_table_frame()), 1);
  d.sets[12] = one_frame_set(add_frame(d, standings_frame()), 1);
  d.sets[13] = one_frame_set(add_frame(d, handicap_frame()), 1);
}

}  // namespace

LayoutData demo_panel_layout_data() {
  LayoutData d;
  d.texture_names.push_back(layout_name("panel_sheet"));
  d.font_names.push_back(layout_name("wkm"));
  add_panel_sets(d);
  return d;
}

std::vector<std::uint8_t> demo_panel_layout(const DemoContext&) { return write_layout_file(demo_panel_layout_data()); }

// The replay control panel: set i for its instance i. Sets 0..13 are the
// legend's buttons along the bottom, each in three looks (plain, lit, dim)
// for its blinking; set 14 the progress bar's frame with parts 0 and 1 at
// its top-left and bottom-right corners; 17 the passive caption; 18 the
// message box.
LayoutData demo_replay_panel_layout_data() {
  LayoutData d = interface_sheet_layout();
  const std::uint16_t empty = add_frame(d, layout_frame({}));
  d.sets.assign(19, one_frame_set(empty, 1));
  static constexpr std::uint8_t kLooks[3][4] = {{90, 90, 100, 110}, {128, 116, 40, 128}, {50, 50, 60, 80}};
  for (int i = 0; i < 14; ++i) {
    std::vector<LayoutKey> keys;
    for (const auto& look : kLooks)
      keys.push_back({add_frame(d, layout_frame({layout_soft_panel(-294.0f + 42.0f * i, 188.0f, 36.0f, 18.0f, look)})), 1});
    d.sets[i] = layout_key_set(keys, 1);
  }
  static constexpr std::uint8_t kBar[4] = {20, 20, 30, 100};
  LayoutFrame bar = layout_frame({layout_fill(-202.0f, 211.0f, 404.0f, 12.0f, kBar)});
  bar.anchors = {layout_anchor(0, -200.0f, 213.0f, 0.0f, 0.0f), layout_anchor(1, 200.0f, 221.0f, 0.0f, 0.0f)};
  d.sets[14] = one_frame_set(add_frame(d, bar), 1);
  static constexpr std::uint8_t kCaption[4] = {30, 30, 60, 100};
  d.sets[17] = one_frame_set(add_frame(d, layout_frame({layout_soft_panel(200.0f, -220.0f, 100.0f, 24.0f, kCaption)})), 1);
  static constexpr std::uint8_t kMessage[4] = {20, 20, 40, 96};
  d.sets[18] = one_frame_set(add_frame(d, layout_frame({layout_soft_panel(-200.0f, 150.0f, 400.0f, 28.0f, kMessage)})), 1);
  return d;
}

std::vector<std::uint8_t> demo_replay_panel_layout(const DemoContext&) {
  return write_layout_file(demo_replay_panel_layout_data());
}

std::vector<std::uint8_t> demo_text_bank_11(const DemoContext&) {
  TextTableSpec periods;
  periods.id = 10;
  periods.entries = {{9, 0, "Friendly"},  {17, 0, "ET1"}, {18, 0, "1st"},
                     {19, 0, "ET2"},      {20, 0, "2nd"}, {21, 0, "LOSS TIME"}};
  TextTableSpec captions;
  captions.id = 11;
  captions.entries = {{0x20, 0, "Offside"}, {0x21, 0, "Foul"},      {0x22, 0, "Replay"},    {0x2C, 0, "Foul"},
                      {0x2D, 0, "Offside"}, {0x2E, 0, "Members"}, {0x3F, 0, "Fine"},      {0x43, 0, "Cloudy"},    {0x44, 0, "Fine"},
                      {0x45, 0, "Rain"},    {0x46, 0, "Snow"},      {0x47, 0, "Night"},     {0x48, 0, "Windy"}};
  for (const HudText& t : kHudTexts)
    if ((t.id >> 16) == 11) captions.entries.push_back({static_cast<std::uint16_t>(t.id & 0xffff), 0, t.text});
  TextTableSpec hints;
  hints.id = 103;
  for (const HudText& t : kHudTexts)
    if ((t.id >> 16) == 103) hints.entries.push_back({static_cast<std::uint16_t>(t.id & 0xffff), 0, t.text});
  // The presentation before the kick-off: its caption and texts, the
  // conditions caption and the officials' names.
  TextTableSpec sequence;
  sequence.id = 0x19;
  sequence.entries = {{0x1B, 0, "Captain"},  {0x1C, 0, "Referee"},          {0x1E, 0, "Stadium"},
                      {0x21, 0, "Kick-off"}, {0x24, 0, "Starting Line-up"}, {0x42, 0, "Attendance"},
                      {0x43, 0, "Substitutes"}};
  TextTableSpec caption;
  caption.id = 0x36;
  caption.entries = {{0x53, 0, "Match"}};
  for (const HudText& t : kPanelTexts)
    if ((t.id >> 16) == 0x36) caption.entries.push_back({static_cast<std::uint16_t>(t.id & 0xffff), 0, t.text});

  TextTableSpec conditions;
  conditions.id = 0x3A;
  conditions.entries = {{0x00, 0, "Conditions"}};
  static const char* const kFirst[] = {"A.", "B.", "C.", "D.", "E.", "F.", "G.", "H.", "J."};
  static const char* const kLast[] = {"Marlow", "Ostrand", "Keller", "Vance", "Brodie", "Lindqvist", "Tamsin", "Oduya", "Ferrant"};
  TextTableSpec officials;
  officials.id = 0x68;
  for (std::uint16_t n = 0; n < kOfficialPresets; ++n)
    officials.entries.push_back({n, 0, std::string(kFirst[n % 9]) + " " + kLast[(n / 9) % 9]});
  add_result_texts(periods, captions);
  return write_text_bank({periods, captions, hints, sequence, caption, conditions, officials});
}

}  // namespace writers
