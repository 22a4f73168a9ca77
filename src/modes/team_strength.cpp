/*
 * Works out a team's five ratings from packed player abilities and draws them as two pentagon
 * outlines, one per side. Each rating averages the best seven values of two ability fields among
 * eleven players, scaled and clamped to 0..100. The chart turns ratings into target points between
 * a centre and five axis ends read from the layout's frame item. Setting a team only stores
 * targets and steps; each update call then moves the current points one step, fades the lines and
 * redraws them. The points and blink state live in TeamChart, so nothing moves unless updates keep
 * coming.
 */
#include "modes/team_strength.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/layout_items.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"

#include "modes/squads.h"
#include "match/core/team_data.h"
#include "platform/byte_order.h"

namespace {

// Both the number of values summed and the fixed divisor of the average, so with fewer than seven
// players the average is pulled towards 0.
constexpr int kTopPlayers = 7;
constexpr int kLineup = 11;

// Unpacks seven bits as an even number from -100 to 154: raw 0 gives -100, raw 50 gives 0 and raw
// 90 gives 80. A zeroed word therefore reads as the lowest value, not as a neutral one.
int field(std::uint32_t word, int bit) { return static_cast<int>((word >> bit) & 0x7fu) * 2 - 100; }

// The two values A and B of a category.
void category_values(const std::uint32_t* w, int category, int& a, int& b) {
  // Category 2 differs from the rest: its second value has only three bits, so steps of 28 spread
  // 0..7 over -100..96. The default branch serves category 4, the last one the callers pass.
  switch (category) {
    case 0: a = field(w[0], 16); b = field(w[4], 0); break;
    case 1: a = field(w[0], 23); b = field(w[1], 0); break;
    case 2: a = field(w[7], 0); b = 28 * static_cast<int>((w[7] >> 10) & 7u) - 100; break;
    case 3: a = field(w[1], 14); b = field(w[1], 21); break;
    default: a = field(w[6], 0); b = field(w[3], 0); break;
  }
}

// Sorts the caller's array in place, ascending, and adds up its tail. The order of players is
// lost, which is harmless here because the two value arrays are summed separately. With fewer than
// seven values it adds all of them, and with none it returns 0.
int top_seven_sum(int* values, int n) {
  std::sort(values, values + n);
  int sum = 0;
  for (int i = std::max(0, n - kTopPlayers); i < n; ++i) sum += values[i];
  return sum;
}

// Reads the first forty bytes of each player's record as ten little-endian words. A slot without a
// record keeps zero words, which unpack to -100 in each field. Up to four such slots do not lower
// the result, since seven real players remain to fill the top seven; a fifth puts one -100 into
// each sum.
void ratings_of_team(std::uint8_t out[kRatingCategories], TeamId team, int kind) {
  std::uint32_t words[kLineup][10] = {};
  for (int slot = 0; slot < kLineup; ++slot) {
    const std::uint8_t* record = player_sub_record(squad_player_id(team, slot, kind));
    if (!record) continue;
    for (int w = 0; w < 10; ++w) words[slot][w] = plat::load_u32_le(record + 4 * w);
  }
  ratings_from_abilities(out, words, kLineup);
}

}  // namespace

// The A and B values are ranked apart, so the seven players counted for one need not be those
// counted for the other. The player count is clamped first because the local arrays hold eleven; a
// count of 0 gives five zero ratings.
void ratings_from_abilities(std::uint8_t out[kRatingCategories], const std::uint32_t (*words)[10], int players) {
  players = std::clamp(players, 0, kLineup);
  for (int c = 0; c < kRatingCategories; ++c) {
    int a[kLineup] = {};
    int b[kLineup] = {};
    for (int i = 0; i < players; ++i) category_values(words[i], c, a[i], b[i]);
    // Integer arithmetic, dropping fractions at each division. If the top seven A values are all
    // 80 and the B values all 60, the sums 560 and 420 give 80 and 60, the mean is 70 and the
    // rating 84.
    const int mean = (top_seven_sum(b, players) / kTopPlayers + top_seven_sum(a, players) / kTopPlayers) / 2;
    const int scaled = static_cast<int>(static_cast<float>(mean) * 1.2f);
    // The clamp has to come before the narrowing: the mean can be negative or, once scaled, exceed
    // 100, and a negative number would wrap to a large byte.
    out[c] = static_cast<std::uint8_t>(std::clamp(scaled, 0, 100));
  }
}

void team_ratings(std::uint8_t out[kRatingCategories], TeamId team) { ratings_of_team(out, team, 0); }
void team_ratings_alt(std::uint8_t out[kRatingCategories], TeamId team) { ratings_of_team(out, team, 1); }

// Uses the abilities held in the match squad instead of the team's data records, so it follows
// whoever occupies the side's first eleven places. Only the lowest bit of the side counts. The
// copy takes forty bytes per player in the machine's own byte order, as these are already words in
// memory.
void side_ratings(std::uint8_t out[kRatingCategories], int side) {
  std::uint32_t words[kLineup][10] = {};
  for (int i = 0; i < kLineup; ++i) std::memcpy(words[i], g_team_data.squads[side & 1][i].ability, sizeof words[i]);
  ratings_from_abilities(out, words, kLineup);
}

// ------------------------------------------------------------- the chart

namespace {

constexpr FileId kChartLayout = 0x10289;
constexpr int kBackgroundSet = 0, kLabelSet = 1, kFrameSet = 2;
constexpr int kCentrePart = 0;
// The chart frame's part of each axis end.
constexpr int kAxisParts[kChartAxes] = {1, 3, 5, 4, 2};
// The rating category each axis shows.
constexpr int kAxisCategory[kChartAxes] = {2, 1, 4, 3, 0};
// Both widths are drawn along the same edge: the wide faint band lies around the narrow strong
// one.
constexpr float kOuterWidth = 4.0f, kInnerWidth = 2.0f;
// The share of the distance covered by one update, so a new outline arrives after about five
// updates.
constexpr float kStepShare = 0.2f;
// Ratings up to 24 sit on the centre and 99 reaches the axis end, because 24 + 75 = 99. This
// spends the axis length on the upper part of the scale.
constexpr int kLowestShownRating = 24;
constexpr float kRatingSpan = 75.0f;
constexpr std::uint8_t kOuterColour[2][4] = {{128, 128, 255, 64}, {255, 128, 128, 64}};
constexpr std::uint8_t kInnerColour[2][4] = {{192, 192, 255, 255}, {255, 192, 192, 255}};
constexpr std::uint8_t kBlinkUp = 1, kBlinkDown = 255;

// These ids get zero ratings without a squad lookup, which draws their outline in to the centre.
bool empty_chart_team(TeamId team) { return team == 0xffff || team == 229 || team == 231 || team == 234; }

// In career mode the second roster kind supplies the players, except for ids 202..218, which keep
// roster kind 0 in every mode.
void chart_ratings(std::uint8_t out[kRatingCategories], TeamId team) {
  const bool alt = g_match_settings.play_mode == kPlayModeCareer && (team < 202 || team > 218);
  if (alt) team_ratings_alt(out, team);
  else team_ratings(out, team);
}

// Clamps before converting, since a float outside a byte's range has no defined conversion. Even
// line indices are the outer bands and odd ones the inner, matching the order in which the sprites
// are created.
void set_line_alphas(TeamChart* c, int side, float outer, float inner) {
  const auto o = static_cast<std::uint8_t>(std::clamp(outer, 0.0f, 255.0f));
  const auto i = static_cast<std::uint8_t>(std::clamp(inner, 0.0f, 255.0f));
  for (int e = 0; e < kChartAxes; ++e) {
    set_sprite_alpha(c->lines[side][2 * e], o);
    set_sprite_alpha(c->lines[side][2 * e + 1], i);
  }
}

// With side 1 hidden, both sides get fixed alphas and the blink state stands still. With it shown,
// the two outlines fade against each other. A new chart starts at 0 and counting down, so the
// first blinking update lifts the values to 32 and 128 and turns the direction upwards.
void blink(TeamChart* c) {
  if (!c->shown[1]) {
    set_line_alphas(c, 0, 64.0f, 255.0f);
    set_line_alphas(c, 1, 32.0f, 128.0f);
    return;
  }
  if (c->blink_direction == kBlinkUp) {
    // The inner alpha takes 63 steps of 2 between 128 and 255, snapping at the ends because the
    // distance is odd. The outer takes 64 steps of 0.5 between 32 and 64 and alone decides the
    // turn, so the inner has reached its end by then.
    c->blink_inner = c->blink_inner + 2.0f > 253.0f ? 255.0f : c->blink_inner + 2.0f;
    c->blink_outer = std::min(64.0f, c->blink_outer + 0.5f);
    if (c->blink_outer >= 64.0f) c->blink_direction = kBlinkDown;
  } else {
    c->blink_inner = c->blink_inner - 2.0f < 130.0f ? 128.0f : c->blink_inner - 2.0f;
    c->blink_outer = std::max(32.0f, c->blink_outer - 0.5f);
    if (c->blink_outer <= 32.0f) c->blink_direction = kBlinkUp;
  }
  set_line_alphas(c, 0, c->blink_outer, c->blink_inner);
  // Mirrors side 0 within the same ranges: 96 is 32 + 64 and 383 is 128 + 255. When side 0 is at
  // 64 and 255, side 1 is at 32 and 128.
  set_line_alphas(c, 1, 96.0f - c->blink_outer, 383.0f - c->blink_inner);
}

// Moves a coordinate by its step, stopping at the target.
float approach(float current, float step, float target) {
  const float next = current + step;
  // The sign of the step tells which side of the target counts as overshooting. Without this stop
  // the point would run on past the target, because the step stays the same between updates. A
  // zero step leaves the point where it is.
  if ((step > 0 && next > target) || (step < 0 && next < target)) return target;
  return next;
}

// Edge e joins the points of axes e and e + 1, and the modulo closes the pentagon by leading edge
// 4 back to axis 0. The order of the axis tables therefore decides which points are neighbours on
// the outline.
void redraw(TeamChart* c) {
  for (int side = 0; side < 2; ++side)
    for (int e = 0; e < kChartAxes; ++e) {
      const float* from = c->current[side][e];
      const float* to = c->current[side][(e + 1) % kChartAxes];
      set_line_sprite(from, to, c->lines[side][2 * e], kOuterWidth);
      set_line_sprite(from, to, c->lines[side][2 * e + 1], kInnerWidth);
    }
}

// Copies the geometry out of the frame item once, at creation. Later moves shift these copies
// instead of reading the frame again.
void read_chart_parts(TeamChart* c) {
  item_part_rect(c->frame, c->centre, kCentrePart);
  c->centre_depth = item_part_depth(c->frame, kCentrePart);
  for (int a = 0; a < kChartAxes; ++a) {
    item_part_rect(c->frame, c->axis_end[a], kAxisParts[a]);
    c->axis_depth[a] = item_part_depth(c->frame, kAxisParts[a]);
  }
}

}  // namespace

// Builds a rectangle by pushing both end points half the width to either side, at right angles to
// the segment. From (0,0) to (10,0) with width 4, the corners lie at y = 2 and y = -2. A width of
// 0 leaves the sprite as it was, including its visibility.
void set_line_sprite(const float from[2], const float to[2], Sprite* sprite, float width) {
  if (!sprite) return;
  const float dx = to[0] - from[0], dy = to[1] - from[1];
  // Equal points have no direction and would divide by a zero length below. This is the usual
  // state of an outline resting on the centre.
  if (dx == 0.0f && dy == 0.0f) {
    set_sprite_visible(sprite, 0);
    return;
  }
  if (width == 0.0f) return;
  // Half the width divided by the segment's length, so that multiplying by dx and dy gives an
  // offset of exactly half the width.
  const float half = width * 0.5f / std::sqrt(dx * dx + dy * dy);
  const float nx = -dy * half, ny = dx * half;
  const float corners[4][4] = {{from[0] + nx, from[1] + ny, 0, 0},
                               {to[0] + nx, to[1] + ny, 0, 0},
                               {from[0] - nx, from[1] - ny, 0, 0},
                               {to[0] - nx, to[1] - ny, 0, 0}};
  set_sprite_vertices(sprite, corners);
  set_sprite_visible(sprite, 1);
}

// Both outlines start collapsed on the centre and grow out of it once a team is set. Side 0 starts
// shown and side 1 hidden, until show_chart_side changes that. The caller owns the result and
// gives it back through free_team_chart.
TeamChart* create_team_chart() {
  LayoutFile* file = load_layout(kChartLayout);
  if (!file) return nullptr;
  auto* c = new TeamChart{};
  c->file = file;
  c->background = create_layout_item(file, kBackgroundSet, 0, 0, 0, 1);
  c->frame = create_layout_item(file, kFrameSet, 0, 0, 0, 0);
  c->labels = create_layout_item(file, kLabelSet, 0, 0, 0, 1);
  // Must follow the creation of the frame and precede the loops below, which take the centre and
  // the depth of axis 0 from it.
  read_chart_parts(c);
  for (int a = 0; a < kChartAxes; ++a) c->part_labels[a] = create_part_label(c->labels, a);
  for (int side = 0; side < 2; ++side) {
    for (int a = 0; a < kChartAxes; ++a) {
      c->target[side][a][0] = c->current[side][a][0] = c->centre[0];
      c->target[side][a][1] = c->current[side][a][1] = c->centre[1];
    }
    SpriteGroup* g = create_sprite_group();
    c->group[side] = g;
    set_group_depth(g, c->axis_depth[0]);
    set_group_draw_mode(g, 0);
    for (int e = 0; e < kChartAxes; ++e) {
      c->lines[side][2 * e] = add_sprite(g);
      set_sprite_colour(c->lines[side][2 * e], kOuterColour[side]);
      c->lines[side][2 * e + 1] = add_sprite(g);
      set_sprite_colour(c->lines[side][2 * e + 1], kInnerColour[side]);
    }
  }
  set_group_visible(c->group[0], 1);
  c->shown[0] = 1;
  set_group_visible(c->group[1], 0);
  c->shown[1] = 0;
  return c;
}

// Leaves the current points alone and only aims them elsewhere, so a change of team in
// mid-movement continues from where the outline is. The movement itself happens in
// update_team_chart.
void set_chart_team(TeamChart* c, TeamId team, int side) {
  if (!c || side < 0 || side > 1) return;
  std::uint8_t ratings[kRatingCategories] = {};
  if (!empty_chart_team(team)) chart_ratings(ratings, team);
  for (int a = 0; a < kChartAxes; ++a) {
    const int r = ratings[kAxisCategory[a]];
    // A rating of 54 gives 30 / 75 = 0.4 of the way from the centre to the axis end. A rating of
    // 100 would give slightly more than 1 and is held at the end.
    const float fraction = r > kLowestShownRating ? std::min(1.0f, static_cast<float>(r - kLowestShownRating) / kRatingSpan) : 0.0f;
    for (int k = 0; k < 2; ++k) {
      c->target[side][a][k] = c->centre[k] + fraction * (c->axis_end[a][k] - c->centre[k]);
      // Fixed here from the distance still to go, not recomputed on each update, so the movement
      // is even and does not slow down near the target.
      c->step[side][a][k] = (c->target[side][a][k] - c->current[side][a][k]) * kStepShare;
    }
  }
  c->team[side] = team;
  // Edges hidden earlier for having no length become visible again; the next redraw hides those
  // that still have none.
  for (Sprite* s : c->lines[side]) set_sprite_visible(s, 1);
}

// One call is one animation step: the speed of both the movement and the blink depends on how
// often this is called. Both sides advance even while one is hidden, so a side shown later may
// already be at its target.
void update_team_chart(TeamChart* c) {
  if (!c) return;
  blink(c);
  for (int side = 0; side < 2; ++side)
    for (int a = 0; a < kChartAxes; ++a)
      for (int k = 0; k < 2; ++k)
        c->current[side][a][k] = approach(c->current[side][a][k], c->step[side][a][k], c->target[side][a][k]);
  redraw(c);
}

// Moves the chart to a new background position by shifting every stored point by the same
// distance, so an unfinished movement keeps its shape. The line sprites follow at the next update,
// which redraws them from the shifted points.
void move_team_chart(TeamChart* c, const float pos[4]) {
  if (!c || !pos) return;
  float at[4] = {};
  // The old position has to be read before the background is moved at the end, or the distance
  // would come out as zero.
  get_item_position(c->background, at);
  const float dx = pos[0] - at[0], dy = pos[1] - at[1];
  auto shift = [dx, dy](float* p) {
    p[0] += dx;
    p[1] += dy;
  };
  shift(c->centre);
  for (auto& end : c->axis_end) shift(end);
  for (int side = 0; side < 2; ++side)
    for (int a = 0; a < kChartAxes; ++a) {
      shift(c->target[side][a]);
      shift(c->current[side][a]);
    }
  // Works out targets and steps anew from the shifted centre and axis ends. A side that was never
  // given a team still holds -1 and is skipped, whereas the id 0xffff is stored as 65535 and
  // counts as set.
  for (int side = 0; side < 2; ++side)
    if (c->team[side] >= 0) set_chart_team(c, static_cast<TeamId>(c->team[side]), side);
  set_item_position(c->background, pos);
  set_item_position(c->labels, pos);
}

void set_team_chart_depth(TeamChart* c, float depth) {
  if (!c) return;
  for (LayoutInstance* item : {c->background, c->labels, c->frame}) set_layout_depth(item, depth);
  // Read back after the frame has its new depth, so that the lines take the depth the axis part
  // has within the frame, as they did at creation.
  const float lines = item_part_depth(c->frame, kAxisParts[0]);
  for (SpriteGroup* g : c->group) set_group_depth(g, lines);
}

// Besides switching the outline, this records the choice that show_team_chart goes by, and for
// side 1 it also starts or stops the blinking.
void show_chart_side(TeamChart* c, int side, int visible) {
  if (!c || side < 0 || side > 1) return;
  set_group_visible(c->group[side], visible ? 1 : 0);
  c->shown[side] = visible ? 1 : 0;
}

// Leaves the shown flags untouched, so hiding and showing the whole chart brings back just the
// sides that were chosen before.
void show_team_chart(TeamChart* c, int visible) {
  if (!c) return;
  set_item_visible(c->background, visible);
  set_item_visible(c->labels, visible);
  for (int side = 0; side < 2; ++side)
    if (c->shown[side]) set_group_visible(c->group[side], visible ? 1 : 0);
}

// Accepts null. The part labels were made from the labels item, so they are released before it.
// The pointer is invalid afterwards and the caller has to drop its copy.
void free_team_chart(TeamChart* c) {
  if (!c) return;
  for (SpriteGroup* g : c->group) free_sprite_group(g);
  for (LayoutItem*& label : c->part_labels) label = free_part_label(label);
  for (LayoutInstance* item : {c->background, c->frame, c->labels}) free_layout_item(item);
  delete c;
}
