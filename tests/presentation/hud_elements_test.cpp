// The HUD's elements: the slots registered in their fixed order, the radar
// drawn with 22 dots and the ball, the kick gauge and stamina bar widths,
// the strategy icons' places, banners held and withdrawn, the substitution
// notice and side lists, the shoot-out board's marks and blink, and the
// score and clock labels kept inside their panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hud_fixture.h"
#include "frontend/side_select.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "presentation/pause/shootout_order.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "graphics/characters/character_model.h"
#include "shell/game_main.h"
#include "modes/kit_clash.h"
#include "modes/team_kit_textures.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "presentation/hud_markers.h"
#include "presentation/hud_notices.h"
#include "presentation/hud_panels.h"
#include "presentation/hud_popups.h"
#include "presentation/hud_radar.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_banner.h"
#include "presentation/hud_score_clock.h"
#include "presentation/hud_shootout.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/textures_2d.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "writers/demo_hud.h"
#include "writers/demo_ui2d.h"
#include "writers/font_writer.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/fonts.h"
#include "core/memory_area.h"

namespace {

using hudtest::HudDrawTest;
using hudtest::HudTest;

int red(std::uint32_t v) { return static_cast<int>((v >> 16) & 255); }
int green(std::uint32_t v) { return static_cast<int>((v >> 8) & 255); }
int blue(std::uint32_t v) { return static_cast<int>(v & 255); }

// Every figure present with an active motion player.
void field_everyone() {
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    p.motion_slot = static_cast<std::uint8_t>(id);
    p.side = id <= 11 ? 0 : 1;
    p.squad_slot = static_cast<std::uint8_t>((id - 1) % 11);
    g_motion_players.players[id].active = 1;
  }
}

void show_hud(int frames = 9) {
  hud_request_show_refresh();
  for (int f = 0; f < frames; ++f) hud_update();
}

TEST_F(HudTest, ElementSlotsRegisterInTheirFixedOrder) {
  for (TeamSheet& sheet : g_team_data.sheets) std::fill(std::begin(sheet.kicker_order), std::end(sheet.kicker_order), 3);
  hud_create();
  const std::vector<int> expected = {18, 5, 6, 8, 24, 13, 1, 0, 23, 9, 10, 22, 7, 2, 3, 12, 17, 20};
  std::vector<int> order(g_hud.order, g_hud.order + g_hud.order_count);
  EXPECT_EQ(order, expected);
  // Slots 26 and above are ignored.
  hud_register_element(26, nullptr, nullptr);
  EXPECT_EQ(g_hud.order_count, static_cast<int>(expected.size()));
  // Penalty kickers: sheet positions 10 down to 0, then the rest in sheet order.
  EXPECT_EQ(g_team_data.sheets[0].kicker_order[0], 10);
  EXPECT_EQ(g_team_data.sheets[1].kicker_order[10], 0);
  EXPECT_EQ(order_row_position(1, 11), 11);
  hud_destroy();
}

TEST_F(HudDrawTest, RadarShowsEveryPlayerInHisSideColourAndTheBall) {
  g_kit_choice.display_colours[0] = rgba(255, 0, 0);
  g_kit_choice.display_colours[1] = rgba(0, 0, 255);
  field_everyone();
  // A 6 x 4 grid of pitch places, the last cell for the ball.
  const float xs[6] = {-11000, -6600, -2200, 2200, 6600, 11000};
  const float zs[4] = {-7000, -2500, 2500, 7000};
  for (int id = 1; id <= 22; ++id) {
    g_match_players.slots[id].x = xs[(id - 1) % 6];
    g_match_players.slots[id].z = zs[(id - 1) / 6];
  }
  g_ball.visible = 1;
  g_ball.m.x = xs[5];
  g_ball.m.z = zs[3];
  hud_create();
  show_hud();
  hud_request_flag_first();
  hud_update();
  // The match drawn before the HUD fills the depth buffer.
  draw_frame(0.0f);
  const RadarView& v = kRadarViews[0];
  const float cx = v.rect[0] + v.rect[2] / 2.0f, cy = v.rect[1] + v.rect[3];
  const float sx = v.factors[0] / v.extents[0] * v.rect[2] * 0.5f;
  const float sy = v.factors[1] / v.extents[1] * 2.0f * v.rect[3] * 0.5f;
  int reds = 0, blues = 0;
  for (int id = 1; id <= 22; ++id) {
    const std::uint32_t p = pixel_at(cx + sx * g_match_players.slots[id].x, cy + sy * g_match_players.slots[id].z);
    SCOPED_TRACE(id);
    if (id <= 11) {
      EXPECT_GT(red(p), 150);
      EXPECT_LT(blue(p), 100);
      reds += red(p) > 150 && blue(p) < 100;
    } else {
      EXPECT_GT(blue(p), 150);
      EXPECT_LT(red(p), 100);
      blues += blue(p) > 150 && red(p) < 100;
    }
  }
  EXPECT_EQ(reds, 11);
  EXPECT_EQ(blues, 11);
  // The ball: a white disc with a dark rim.
  const std::uint32_t ball = pixel_at(cx + sx * g_ball.m.x, cy + sy * g_ball.m.z);
  EXPECT_GT(std::min({red(ball), green(ball), blue(ball)}), 200);
  // No dot is drawn outside the radar's frame.
  const std::vector<std::uint32_t> f = frame();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const float ux = x * 512.0f / 640.0f - 256.0f, uy = y * 448.0f / 480.0f - 224.0f;
      const bool inside = ux >= v.rect[0] - 8 && ux <= v.rect[0] + v.rect[2] + 8 && uy >= v.rect[1] - 8 &&
                          uy <= v.rect[1] + 2 * v.rect[3] + 8;
      const std::uint32_t p = f[y * 640 + x];
      const bool dot = (red(p) > 150 && blue(p) < 100 && green(p) < 100) || (blue(p) > 150 && red(p) < 100);
      if (!inside) {
        ASSERT_FALSE(dot) << x << "," << y;
      }
    }
  // A claim hides every radar sprite; they come back two frames later.
  hud_claim_screen();
  hud_update();
  EXPECT_EQ(hud_sprite(kRadarBallSprite)->visible, 0);
  hud_update();
  hud_update();
  EXPECT_EQ(hud_sprite(kRadarBallSprite)->visible, 1);
  hud_destroy();
}

// A marker's label shows a numbered cell, or a name image at three
// quarters of its size; near the screen's right edge the label is kept on
// screen beside its right-pointing pointer.
TEST_F(HudDrawTest, MarkerLabelsShowNamesAndStayOnScreen) {
  for (int i = 0; i < kSquadSize; ++i)
    std::snprintf(g_team_data.squads[0][i].name, sizeof g_team_data.squads[0][i].name, "Wolkenstein %d", i);
  make_player_name_images();
  hud_create();
  show_hud();
  g_player_markers.marker[0].visible = 1;
  MarkerInfo& in = g_player_markers.info[0];
  const float edge = 256.0f;
  struct Case {
    std::uint8_t kind;
    std::int32_t value;
    float x;
    bool image;
  };
  const Case cases[] = {{2, 3, 0.0f, true}, {2, 4, 300.0f, true}, {0, 2, 0.0f, false}, {2, 4, -330.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    in = MarkerInfo{};
    in.colour_index = 0;
    in.flags = 3;
    in.kind = c.kind;
    in.value = c.value;
    in.side = 0;
    in.x = c.x;
    in.y = 40.0f;
    in.label_colour = 11;
    for (int i = 1; i < kMarkers; ++i) g_player_markers.info[i].colour_index = 255;
    markers_place();
    const PlayerMarker& m = g_player_markers.marker[0];
    const Sprite* label = hud_sprite(kMarkerLabelSprite);
    ASSERT_EQ(m.drawn, 1);
    if (c.image) {
      const TextTexture* image = player_name_image(0, c.value);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(label->texture, image->registered);
      EXPECT_FLOAT_EQ(m.label_w, image->pixel_width * 0.75f);
      EXPECT_FLOAT_EQ(m.label_h, image->height * 0.75f);
    } else {
      EXPECT_EQ(m.cell, 2);
      EXPECT_FLOAT_EQ(m.label_w, 11.0f);
    }
    const float left = m.x + m.label_rect[0], right = left + m.label_rect[2];
    EXPECT_GE(left, -edge);
    EXPECT_LE(right, edge);
    if (c.x > edge) {
      EXPECT_EQ(m.direction, 4);
      EXPECT_LE(right, edge - 14.0f) << "room for the pointer";
    }
    // The label's light pixels lie in its rectangle.
    draw_frame();
    const std::vector<std::uint32_t> f = frame();
    const float top = m.y + m.label_rect[1], bottom = top + m.label_rect[3];
    int lit = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const float ux = x * 512.0f / 640.0f - 256.0f, uy = y * 448.0f / 480.0f - 224.0f;
        if (uy < top - 20 || uy > bottom + 20 || ux < left - 40 || ux > right + 40) continue;
        const std::uint32_t p = f[y * 640 + x];
        if (std::min({red(p), green(p), blue(p)}) < 200) continue;
        ++lit;
        if (ux < left - 1 || ux > right + 1 || uy < top - 1 || uy > bottom + 1) ++outside;
      }
    EXPECT_GT(lit, 3);
    EXPECT_EQ(outside, 0);
  }
  hud_destroy();
  free_player_text_images();
}

// The side select's label kind reaches the match's controller rows: a row
// whose record asks for its name shows that name over its player, a row
// whose record keeps the default kind shows the numbered cell, even when
// its record has a name.
TEST_F(HudDrawTest, ControllerLabelKindChoosesTheMarkerLabel) {
  field_everyone();
  PadSideRecord* r = g_side_select.records;
  for (int i = 0; i < kPadSideRecords; ++i) r[i] = PadSideRecord{};
  r[0].side_position = -1;
  r[0].label_kind = 1;
  std::snprintf(r[0].name, sizeof r[0].name, "WWWWWW");
  r[1].side_position = 1;
  r[1].label_kind = 0;
  std::snprintf(r[1].name, sizeof r[1].name, "MMMMMM");
  assign_pads_to_sides(r);
  EXPECT_EQ(pad_row_marker_kind(0), 1);
  EXPECT_EQ(pad_row_marker_kind(1), 0);
  EXPECT_EQ(pad_row_marker_kind(8), 0);
  const int figure[2] = {2, 13};
  const float screen_x[2] = {-0.5f, 0.5f};
  for (int row = 0; row < 2; ++row) {
    g_controller_slots.rows[row].driven_player_id = static_cast<std::uint8_t>(figure[row]);
    CharacterModel* model = charmodel_create(figure[row]);
    ASSERT_NE(model, nullptr);
    model->screen_x = screen_x[row];
    model->screen_y = 0.0f;
    model->depth = 1.0f;
  }
  build_match_text_tables();
  set_system_mode(0, kModeInMatch);
  hud_create();
  show_hud();
  markers_request_refresh();
  hud_update();
  draw_frame();
  const std::vector<std::uint32_t> f = frame();
  // The widest run of light pixels along the label's middle row.
  auto lit_width = [&](const PlayerMarker& m) {
    const float uy = m.y + m.label_rect[1] + m.label_rect[3] / 2.0f;
    const int y = static_cast<int>((uy + 224.0f) * 480.0f / 448.0f);
    int first = 640, last = -1;
    for (int x = 0; x < 640; ++x) {
      const float ux = x * 512.0f / 640.0f - 256.0f;
      if (ux < m.x - 60.0f || ux > m.x + 60.0f) continue;
      const std::uint32_t p = f[y * 640 + x];
      if (std::min({red(p), green(p), blue(p)}) < 200) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
    return last < first ? 0.0f : (last - first + 1) * 512.0f / 640.0f;
  };
  const PlayerMarker& named = g_player_markers.marker[0];
  const PlayerMarker& cell = g_player_markers.marker[1];
  ASSERT_EQ(named.drawn, 1);
  ASSERT_EQ(cell.drawn, 1);
  const TextTexture* image = controller_name_image(0, nullptr, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(hud_sprite(kMarkerLabelSprite)->texture, image->registered);
  EXPECT_GT(lit_width(named), 20.0f) << "the controller's name";
  EXPECT_EQ(cell.cell, 1) << "the cell of its controller";
  EXPECT_GT(lit_width(cell), 1.0f);
  EXPECT_LE(lit_width(cell), 12.0f) << "a numbered cell, not the record's name";
  hud_destroy();
  for (int i = 0; i < kPadSideRecords; ++i) r[i] = PadSideRecord{};
  g_controller_slots = ControllerSlotTable{};
  reset_character_models();
}

// The box an element draws its own frame sprite in, in HUD units: the
// frame's corners moved by the sprite's and its group's positions.
void frame_box(const Sprite* frame, const SpriteGroup* group, float box[4]) {
  float c[4][4] = {};
  get_sprite_vertices(frame, c);
  const float x = frame->position[0] + (group ? group->position[0] : 0.0f);
  const float y = frame->position[1] + (group ? group->position[1] : 0.0f);
  box[0] = x + c[0][0];
  box[1] = y + c[0][1];
  box[2] = c[3][0] - c[0][0];
  box[3] = c[3][1] - c[0][1];
}

// The elements that show over the match, one at a time: each brings light
// text or art pixels onto the screen, and every one of them lies inside the
// element's own box (or one of its two boxes).
TEST_F(HudDrawTest, EveryNoticeKeepsItsTextInsideItsBox) {
  field_everyone();
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < kSquadSize; ++i)
      std::snprintf(g_team_data.squads[side][i].name, sizeof g_team_data.squads[side][i].name, "Wolkenstein %d", i);
  make_player_name_images();
  const std::uint16_t flags = g_hud_display_flags;
  constexpr std::uint16_t kPanelFlags = kHudPanelName | kHudPanelFrame | kHudPanelStamina;
  // The element's box when the element draws its own frame rather than
  // taking one from the HUD's layout file.
  static float drawn_box[4];
  struct Case {
    const char* name;
    void (*show)();
    const float* box;
    const float* second_box = nullptr;
    void (*each_frame)() = nullptr;
    void (*measure)() = nullptr;
    std::uint16_t hidden_flags = 0;
    // The least channel a counted pixel has. For the team panels and the
    // kick gauge every pixel the element changes counts: their frames, bars
    // and the gauge's ramp are dark art, not light text.
    int light = 180;
  };
  const Case cases[] = {
      {"event banner", [] { hud_request_value(3); }, writers::kHudEventBannerBox},
      {"period banner",
       [] {
         g_hud_request.word[23] |= 4;
         g_hud_request.word[24] = 2;
       },
       writers::kHudPeriodBannerBox},
      {"substitution notice",
       [] {
         static const std::int32_t sides[2] = {0, 1}, outs[2] = {3, 4}, ins[2] = {9, 10};
         hud_request_pairs(2, sides, outs, ins);
       },
       writers::kHudSubNoticeBox},
      {"score banner", [] { start_goal_banner(); }, writers::kHudScoreBannerBox},
      {"control hint", [] { control_hint_set(1, 0); }, writers::kHudControlHintBox[0]},
      {"player card",
       [] {
         player_card_set(5);
         player_card_on(1);
       },
       writers::kHudPlayerCardBox},
      {"side lists",
       [] {
         for (int side = 0; side < 2; ++side) {
           g_substitution_state.subs_done[side] = 1;
           g_team_data.sheets[side].requests[0].in_slot = 12;
           g_team_data.sheets[side].requests[0].out_slot = 3;
         }
         side_lists_fill();
       },
       writers::kHudSideListBox[0], writers::kHudSideListBox[1]},
      {"prompt text", [] { prompt_text_set(1); }, drawn_box, nullptr, nullptr,
       [] { frame_box(g_prompt_text.frame, g_prompt_text.frame_group, drawn_box); }},
      {"shoot-out board",
       [] {
         hud_request_49(1);
         hud_request_tally_mark(1);
       },
       drawn_box, nullptr, nullptr,
       [] { frame_box(g_shootout_board.frame, g_shootout_board.plain, drawn_box); }},
      {"team panels with stamina bars",
       [] {
         g_hud_display_flags |= kPanelFlags;
         team_panels_apply(1);
       },
       writers::kHudTeamPanelBox[0], writers::kHudTeamPanelBox[1], nullptr, nullptr, kPanelFlags, 0},
      {"kick gauge", [] {}, writers::kHudTeamPanelBox[0], writers::kHudTeamPanelBox[1],
       [] { hud_request_power(0, 64); }, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_hud_display_flags = static_cast<std::uint16_t>(flags & ~c.hidden_flags);
    g_side_select.human_sides = 1;
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].driven_player_id = 1;
    g_team_data.squads[0][0].max_stamina = 1000;
    g_team_data.squads[0][0].stamina = 1000;
    hud_create();
    show_hud();
    draw_frame();
    const std::vector<std::uint32_t> before = frame();
    c.show();
    for (int f = 0; f < 30; ++f) {
      if (c.each_frame) c.each_frame();
      hud_update();
    }
    if (c.measure) c.measure();
    draw_frame();
    const std::vector<std::uint32_t> after = frame();
    auto inside = [](const float* b, float ux, float uy) {
      return b && ux >= b[0] - 2 && ux <= b[0] + b[2] + 2 && uy >= b[1] - 2 && uy <= b[1] + b[3] + 3;
    };
    int lit = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const std::uint32_t p = after[y * 640 + x];
        if (std::min({red(p), green(p), blue(p)}) < c.light || p == before[y * 640 + x]) continue;
        const float ux = x * 512.0f / 640.0f - 256.0f, uy = y * 448.0f / 480.0f - 224.0f;
        ++lit;
        if (!inside(c.box, ux, uy) && !inside(c.second_box, ux, uy)) {
          if (outside == 0) ADD_FAILURE() << "first light pixel outside at HUD " << ux << "," << uy;
          ++outside;
        }
      }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    hud_destroy();
  }
  g_hud_display_flags = flags;
  reset_side_select();
  g_controller_slots = ControllerSlotTable{};
  free_player_text_images();
}

TEST_F(HudTest, RadarCursorsFollowControllerColoursBelowEight) {
  field_everyone();
  g_controller_slots.rows[0].controller_index = 3;
  g_controller_slots.rows[0].driven_player_id = 5;
  g_controller_slots.rows[1].controller_index = 8;  // an assisting row: no cursor
  g_controller_slots.rows[1].driven_player_id = 15;
  g_match_players.slots[5].x = 1000;
  hud_create();
  show_hud();
  hud_request_flag_first();
  hud_update();
  int shown = 0;
  for (int s = kRadarCursorSprite; s < kRadarCursorSprite + 8; ++s) shown += hud_sprite(s)->visible;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hud_sprite(kRadarCursorSprite + 3)->visible, 1);
  hud_destroy();
}

TEST_F(HudTest, KickGaugeGrowsOnlyWhileTheMatchPostsAValue) {
  hud_create();
  show_hud();
  g_hud_request = HudRequest{};
  MatchPlayer& kicker = g_match_players.slots[2];
  kicker.side = 0;
  hud_request_power(0, 64);
  hud_update();
  EXPECT_FLOAT_EQ(kick_gauge_width(0), 0.5f * g_kick_gauges.full_width);
  EXPECT_EQ(hud_sprite(kKickGaugeSprite)->visible, 1);
  // Not posted again: no width the next frame.
  hud_update();
  EXPECT_FLOAT_EQ(kick_gauge_width(0), 0.0f);
  EXPECT_EQ(hud_sprite(kKickGaugeSprite)->visible, 0);
  hud_destroy();
}

TEST_F(HudTest, StaminaBarWidthAndLowTexels) {
  field_everyone();
  g_team_data.squads[0][0].max_stamina = 1000;
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].driven_player_id = 1;
  g_hud_display_flags = kHudDisplayDefaults | kHudPanelStamina;
  g_side_select.human_sides = 1;
  struct Case {
    std::int32_t stamina;
    int width;
    bool low;
  } cases[] = {{500, 62, false}, {200, 24, true}, {1000, 124, false}};
  hud_create();
  show_hud();
  for (const Case& c : cases) {
    g_team_data.squads[0][0].stamina = c.stamina;
    hud_update();
    EXPECT_EQ(g_team_panels[0].last_stamina_width, c.width);
    EXPECT_EQ(g_team_panels[0].low, c.low ? 1 : 0);
  }
  hud_destroy();
  g_side_select.human_sides = 0;
}

TEST_F(HudTest, EventBannerHoldsThenWithdrawsAndThePeriodBannerGivesWay) {
  hud_create();
  show_hud();
  hud_request_value(3);
  hud_update();
  EXPECT_EQ(g_banners[kEventBanner].active, 1);
  EXPECT_EQ(ui_element_layout(g_banners[kEventBanner].element)->key_index, 3);
  // The period banner shows: the event banner goes at once.
  g_hud_request.word[23] |= 4;
  g_hud_request.word[24] = 2;
  hud_update();
  EXPECT_EQ(g_banners[kEventBanner].active, 0);
  EXPECT_EQ(g_banners[kPeriodBanner].active, 1);
  // A value out of range ends the hold at once: it fades out.
  g_hud_request.word[23] |= 4;
  g_hud_request.word[24] = 12;
  for (int f = 0; f < 20; ++f) hud_update();
  EXPECT_EQ(g_banners[kPeriodBanner].active, 0);
  // Kept, the event banner outlasts its three seconds.
  hud_request_value(0);
  post_hud_request_21();
  for (int f = 0; f < 300; ++f) hud_update();
  EXPECT_EQ(g_banners[kEventBanner].active, 1);
  hud_destroy();
}

TEST_F(HudTest, SubstitutionListsWindowAndNotice) {
  // {b on, a off} and {c on, b off}: b came on and went off again.
  TeamSheet& sheet = g_team_data.sheets[0];
  sheet.requests[0].in_slot = 12;  // b
  sheet.requests[0].out_slot = 3;  // a
  sheet.requests[1].in_slot = 13;  // c
  sheet.requests[1].out_slot = 12;
  g_substitution_state.subs_done[0] = 2;
  std::uint8_t on[7], off[7];
  ASSERT_EQ(substitution_list(0, 0, on, 7), 1);
  EXPECT_EQ(on[0], 13);
  ASSERT_EQ(substitution_list(1, 0, off, 7), 2);
  EXPECT_EQ(off[0], 3);
  EXPECT_EQ(off[1], 12);
  EXPECT_EQ(substitution_list(2, 0, on, 7), 0);
  // Past the shown mark nothing is listed.
  g_substitution_state.subs_shown[0] = 2;
  EXPECT_EQ(substitution_list(0, 0, on, 7), 0);

  hud_create();
  show_hud();
  const std::int32_t sides[2] = {0, 1}, outs[2] = {3, 4}, ins[2] = {12, 13};
  hud_request_pairs(2, sides, outs, ins);
  hud_update();
  ASSERT_EQ(g_sub_notice.on, 1);
  EXPECT_EQ(g_sub_notice.count, 2);
  EXPECT_EQ(ui_element_layout(g_sub_notice.element)->key_index, 1);
  // A second notice while one shows is ignored.
  const std::int32_t other[2] = {9, 9};
  hud_request_pairs(1, sides, other, other);
  hud_update();
  EXPECT_EQ(g_sub_notice.out_slots[0], 3);
  // The notice claims the screen: the score and clock hide.
  hud_update();
  EXPECT_EQ(hud_screen_claimed(), 1);
  hud_request_pairs(0, nullptr, nullptr, nullptr);
  hud_update();
  EXPECT_EQ(g_sub_notice.element, nullptr);
  hud_destroy();
}

TEST_F(HudTest, ShootoutBoardMarksAlternateRowsAndBlinkForThreeSeconds) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    g_sim_rate.sim_fps = rate;
    hud_create();
    g_hud_request = HudRequest{};
    hud_request_49(1);
    hud_update();
    EXPECT_EQ(g_shootout_board.shown, 1);
    hud_request_tally_mark(1);
    hud_update();
    EXPECT_EQ(g_shootout_board.kick_count, 1);
    int frames = 1;
    while (g_shootout_board.blinking && frames < 1000) {
      hud_update();
      ++frames;
    }
    EXPECT_EQ(frames, 3 * rate + 2);
    EXPECT_TRUE(shootout_mark_visible(0));
    // Nine more kicks fill the board; the eleventh starts it afresh.
    for (int k = 1; k < 10; ++k) {
      hud_request_tally_mark(k & 1);
      hud_update();
    }
    EXPECT_EQ(g_shootout_board.kick_count, 10);
    hud_request_tally_mark(0);
    hud_update();
    EXPECT_EQ(g_shootout_board.kick_count, 1);
    for (int k = 1; k < 10; ++k) EXPECT_FALSE(shootout_mark_visible(k)) << k;
    hud_request_tally_clear();
    hud_update();
    EXPECT_EQ(g_shootout_board.kick_count, 0);
    hud_destroy();
  }
  g_sim_rate.sim_fps = 60;
}

TEST_F(HudTest, DataAccessorsAnswerNeutrallyOutsideTheirRanges) {
  MatchPlayerInfo info;
  EXPECT_EQ(match_player_info(23, &info), 0);
  EXPECT_EQ(info.id, -1);
  EXPECT_EQ(match_player_info(-1, &info), 0);
  EXPECT_EQ(match_player_info(0, &info), 1);
  EXPECT_EQ(look_up_pad_player(8), 0);
  EXPECT_EQ(pad_player_colour(), 0);
  field_everyone();
  g_controller_slots.rows[4].controller_index = 8;
  g_controller_slots.rows[4].driven_player_id = 7;
  ASSERT_EQ(look_up_pad_player(4), 1);
  EXPECT_EQ(pad_player_colour(), 4);
  EXPECT_EQ(pad_player_id(), 7);
  EXPECT_EQ(prompt_index_of(5), 3);
  g_side_menu_pad[1] = 255;
  g_side_select.human_sides = 2;
  EXPECT_EQ(side_is_computer(1), 0);
  g_side_select.human_sides = 0;
  EXPECT_EQ(side_is_computer(1), 1);
}

TEST_F(HudTest, PlayerCardReadsTheSquadRecordAndClaimsTheScreen) {
  field_everyone();
  SquadPlayer& s = g_team_data.squads[0][4];
  s.ability[9] = (10u << 2) | (35u << 14);
  s.yellow_count = 1;
  const PlayerCardValues v = player_card_values(0, 4);
  EXPECT_EQ(v.age, 25);
  EXPECT_EQ(v.height, 183);
  EXPECT_EQ(v.card_status, 1);
  s.red_count = 1;
  EXPECT_EQ(player_card_values(0, 4).card_status, 3);
  hud_create();
  show_hud();
  hud_request_player_caption(5, 1);
  hud_update();
  EXPECT_EQ(g_player_card.on, 1);
  EXPECT_EQ(g_player_card.squad_slot, 4);
  hud_update();
  EXPECT_EQ(hud_screen_claimed(), 1);
  hud_destroy();
}

TEST_F(HudTest, DistanceReadoutClampsItsValue) {
  hud_create();
  show_hud();
  hud_request_marker_value(1234);
  hud_update();
  ASSERT_NE(g_hud.texts[2], nullptr);
  EXPECT_STREQ(text_label_string(g_hud.texts[2]), "999M");
  hud_request_marker_value(-5);
  hud_update();
  hud_update();
  EXPECT_STREQ(text_label_string(g_hud.texts[2]), "  0M");
  hud_destroy();
}

// Puts the generated font of slot n (rasterised from the DejaVu faces, as
// the game loads it) in place of the box font there.
void install_generated_font(int n) {
  writers::FontSpec spec;
  ASSERT_TRUE(writers::demo_font_spec(n, &spec));
  const std::vector<std::uint8_t> bytes = writers::write_font(spec);
  auto* data = static_cast<std::uint8_t*>(heap_malloc(bytes.size()));
  ASSERT_NE(data, nullptr);
  std::memcpy(data, bytes.data(), bytes.size());
  free_font(n);
  ASSERT_TRUE(font_loaded_data(n, data, bytes.size()));
}

// The loss-time label in the box fonts and in the fonts the game draws it
// with: one line, inside the panel.
TEST_F(HudDrawTest, LossTimeLabelStaysOnOneLineInsideTheClockPanel) {
  for (const bool generated : {false, true}) {
    SCOPED_TRACE(generated ? "generated fonts" : "box fonts");
    if (generated) {
      free_glyph_cache();
      install_generated_font(23);
      install_generated_font(24);
    }
    hud_create();
    g_match_frame.period = 0;
    g_match_clock.frames_left = 0;
    show_hud();
    ASSERT_EQ(g_score_clock.texts_shown >> kClockLossTime & 1, 1);
    draw_frame();
    const std::vector<std::uint32_t> f = frame();
    // White text pixels of the screen's upper band lie only inside the
    // panel, and in one line (the radar's white lines lie far below).
    const float* b = writers::kHudPanelBox;
    int top = 480, bottom = -1, count = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const std::uint32_t p = f[y * 640 + x];
        if (std::min({red(p), green(p), blue(p)}) < 180) continue;
        const float ux = x * 512.0f / 640.0f - 256.0f, uy = y * 448.0f / 480.0f - 224.0f;
        if (uy > -120.0f || uy >= b[1] + b[3] - 2.0f) continue;  // the band's light lower edge
        ++count;
        EXPECT_TRUE(ux >= b[0] - 1 && ux <= b[0] + b[2] + 1 && uy >= b[1] - 1 && uy <= b[1] + b[3] + 1)
            << "text pixel outside the panel at " << x << "," << y;
        if (ux < -136.0f || ux > -64.0f) continue;  // the loss-time part's columns
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    EXPECT_GT(count, 20);
    // One line of the font, scaled to the screen: two lines would span
    // twice that.
    EXPECT_LT(bottom - top, 20) << top << ".." << bottom;
    hud_destroy();
  }
}

}  // namespace

namespace {

// Every part an element's description names exists in the generated HUD
// layout: its sprite holder is attached and every text slot holds a label.
void expect_built(const UiElement* e, int texts, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(ui_element_layout(e), nullptr);
  if (ptr_array_count(ui_element_array(e, 0)) > 0) {
    EXPECT_NE(ui_element_sprite_group(e), nullptr);
  }
  const PtrArray* a = ui_element_array(e, 1);
  EXPECT_EQ(ptr_array_count(a), texts);
  for (int i = 0; i < ptr_array_count(a); ++i) EXPECT_NE(layout_item_label(ptr_array_get(a, i)), nullptr) << i;
}

TEST_F(HudTest, GeneratedLayoutAndTextsCarryEveryPartTheElementsName) {
  field_everyone();
  g_substitution_state.subs_done[0] = 1;
  g_team_data.sheets[0].requests[0].in_slot = 12;
  g_team_data.sheets[0].requests[0].out_slot = 3;
  hud_create();
  show_hud();
  for (const TeamPanel& p : g_team_panels) expect_built(p.element, 0, "team panel");
  expect_built(g_control_hint.element, 2, "control hint");
  expect_built(g_player_card.element, 3, "player card");
  name_popup_show(4);
  expect_built(g_name_popup.element, 0, "name popup");
  const std::int32_t sides[1] = {0}, outs[1] = {3}, ins[1] = {12};
  sub_notice_set(1, sides, outs, ins);
  side_lists_fill();
  highlight_caption_set(1);
  start_goal_banner();
  hud_update();
  expect_built(g_sub_notice.element, 0, "substitution notice");
  expect_built(g_side_lists.side[0].element, 0, "side list");
  expect_built(g_highlight_caption.element, 2, "highlight caption");
  expect_built(g_score_banner.element, 2, "score banner");
  // The banners have an animation for every notice they take.
  EXPECT_EQ(layout_key_count(ui_element_layout(g_banners[kEventBanner].element)), 7);
  EXPECT_EQ(layout_key_count(ui_element_layout(g_banners[kPeriodBanner].element)), 10);
  // The texts the HUD asks for by id.
  for (std::uint32_t id : {0xB001Du, 0xB003Du, 0xB0041u, 0xB0028u, 0xB0016u, 0x670009u, 0x67000Bu})
    EXPECT_NE(get_text(id), nullptr) << std::hex << id;
  for (std::uint32_t id : writers::kHudEventTexts) EXPECT_NE(get_text(id), nullptr) << std::hex << id;
  for (std::uint32_t id : writers::kHudPeriodTexts) EXPECT_NE(get_text(id), nullptr) << std::hex << id;
  hud_destroy();
}

}  // namespace
