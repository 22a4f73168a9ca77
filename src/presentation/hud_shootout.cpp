/*
 * Draws the penalty tally as two sprite groups and changes it through bits of one HUD request
 * word. shootout_board_build creates everything hidden; shootout_board_requests then steps the
 * blink and carries out the requests in a fixed order. The pending bit gates that work, and stays
 * set while a mark blinks so that the stepping goes on.
 */
#include "presentation/hud_shootout.h"

#include "match/core/sim_rate.h"
#include "presentation/hud_core.h"
#include "presentation/hud_requests.h"
#include "presentation/ui_toolkit.h"
#include "ui2d/sprites.h"

ShootoutBoard g_shootout_board;

namespace {

constexpr int kTallyWord = 49;
// Bit numbers in the request word. kMarkResult is data for kAddMark, not a request of its own.
enum : int { kPending = 0, kShown = 1, kResetMarks = 2, kAddMark = 3, kMarkResult = 4, kStopBlink = 5 };
constexpr float kBoardX = 93.0f, kBoardY = -212.0f, kBoardW = 144.0f, kBoardH = 60.0f;
constexpr std::uint8_t kBoardColour[4] = {12, 18, 40, 200};
constexpr std::uint8_t kDividerColour[4] = {255, 255, 255, 204};
// Texel rectangles as u, v, width and height; row 0 is for a zero result, row 1 for any other.
constexpr std::int16_t kMarkTexels[2][4] = {{52, 94, 15, 18}, {52, 76, 15, 18}};
constexpr float kBoardDepth = kHudBaseDepth - 2.0f;

Sprite* add(SpriteGroup* g, float x, float y, float w, float h) {
  Sprite* s = add_sprite(g);
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(s, p);
  set_sprite_rect(s, 0.0f, 0.0f, w, h);
  return s;
}

SpriteGroup* group(std::uint32_t mode, float depth) {
  SpriteGroup* g = create_sprite_group();
  set_group_depth(g, depth);
  set_group_draw_mode(g, mode);
  set_group_layer(g, 3);
  set_group_visible(g, 0);
  const float p[4] = {kBoardX, kBoardY, 0.0f, 0.0f};
  set_group_position(g, p);
  return g;
}

void clear_bit(int b) { g_hud_request.word[kTallyWord] &= ~(1u << b); }
void set_bit(int b) { g_hud_request.word[kTallyWord] |= 1u << b; }

// Leaves the mark visible whatever phase the blink was in, and lets the pending bit drop.
void end_blink() {
  ShootoutBoard& b = g_shootout_board;
  if (b.blinking) set_sprite_visible(b.blinking, 1);
  b.blinking = nullptr;
  clear_bit(kPending);
}

void reset_marks() {
  ShootoutBoard& b = g_shootout_board;
  // Must precede the loop: it turns the blinking mark on, which would otherwise outlast the reset.
  end_blink();
  b.kick_count = 0;
  for (Sprite* m : b.marks) set_sprite_visible(m, 0);
}

void add_mark(int result) {
  ShootoutBoard& b = g_shootout_board;
  end_blink();
  const int c = b.kick_count;
  // Kicks alternate between the rows: kick 3 is row 1, column 1, so index 6.
  Sprite* m = b.marks[(c % 2) * 5 + c / 2];
  const std::int16_t* t = kMarkTexels[result ? 1 : 0];
  set_sprite_uv_rect(m, t[0], t[1], t[2], t[3]);
  // Three seconds in frames, held in one byte: 60 frames a second give 180, and the product must
  // not exceed 255.
  b.blink_countdown = static_cast<std::uint8_t>(3 * g_sim_rate.sim_fps);
  b.blinking = m;
  ++b.kick_count;
}

void blink_step() {
  ShootoutBoard& b = g_shootout_board;
  if (b.blink_countdown == 0) {
    end_blink();
    return;
  }
  // Switches every 20 frames. From 180 the mark is hidden at 180, shown at 160 and hidden at 140;
  // at 0 end_blink leaves it on.
  if (b.blink_countdown % 20 == 0) set_sprite_visible(b.blinking, b.blink_countdown % 40 == 0 ? 1 : 0);
  --b.blink_countdown;
}

}  // namespace

void shootout_board_build() {
  shootout_board_clear();
  ShootoutBoard& b = g_shootout_board;
  b.plain = group(0, kBoardDepth + 1.0f);
  b.images = group(kDrawTextured, kBoardDepth);
  b.frame = add(b.plain, 0.0f, 0.0f, kBoardW, kBoardH);
  set_sprite_colour(b.frame, kBoardColour);
  b.divider = add(b.plain, 33.0f, 1.0f, 1.0f, 58.0f);
  set_sprite_colour(b.divider, kDividerColour);
  for (int side = 0; side < 2; ++side) {
    b.emblems[side] = add(b.images, 5.0f, side == 0 ? 4.0f : 31.0f, 24.0f, 24.0f);
    std::int16_t uv[8] = {};
    set_sprite_texture(b.emblems[side], team_emblem_image(side, 0, uv, nullptr));
    set_sprite_uv_words(b.emblems[side], uv);
  }
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 5; ++k) {
      // Row 1, column 2 lands at x 39 + 42 = 81 and y 7 + 27 = 34.
      Sprite* m = add(b.images, 39.0f + 21.0f * k, 7.0f + 27.0f * r, 15.0f, 18.0f);
      set_sprite_texture(m, g_hud.textures[1]);
      set_sprite_uv_rect(m, kMarkTexels[0][0], kMarkTexels[0][1], kMarkTexels[0][2], kMarkTexels[0][3]);
      set_sprite_visible(m, 0);
      b.marks[r * 5 + k] = m;
    }
}

void shootout_board_alpha(int alpha) {
  ShootoutBoard& b = g_shootout_board;
  const auto a = static_cast<std::uint8_t>(alpha);
  const std::uint8_t frame[4] = {kBoardColour[0], kBoardColour[1], kBoardColour[2],
                                 static_cast<std::uint8_t>(kBoardColour[3] * alpha / 255)};
  set_sprite_colour(b.frame, frame);
  for (Sprite* e : b.emblems) set_sprite_alpha(e, a);
  for (Sprite* m : b.marks) set_sprite_alpha(m, a);
  set_sprite_alpha(b.divider, static_cast<std::uint8_t>(alpha * 204 / 255));
}

void shootout_board_requests() {
  ShootoutBoard& b = g_shootout_board;
  // The images pointer doubles as the sign that the board has been built.
  if (!b.images || !hud_request_bit(kTallyWord, kPending)) return;
  if (b.blinking) blink_step();
  else clear_bit(kPending);
  if (hud_request_bit(kTallyWord, kStopBlink)) {
    end_blink();
    clear_bit(kStopBlink);
  }
  const int shown = hud_request_bit(kTallyWord, kShown);
  if (shown != b.shown) {
    b.shown = static_cast<std::uint8_t>(shown);
    set_group_visible(b.plain, b.shown);
    set_group_visible(b.images, b.shown);
  }
  // Handled before kAddMark, so when both are set the new mark is the first on an empty board.
  if (hud_request_bit(kTallyWord, kResetMarks)) {
    reset_marks();
    clear_bit(kResetMarks);
  }
  if (hud_request_bit(kTallyWord, kAddMark)) {
    // An eleventh kick starts a fresh board, which keeps the index in add_mark within the ten
    // marks.
    if (b.kick_count == kShootoutMarks) reset_marks();
    add_mark(hud_request_bit(kTallyWord, kMarkResult));
    clear_bit(kAddMark);
    // add_mark clears this bit through end_blink, so it is set again here; without it the blink
    // would not be stepped.
    set_bit(kPending);
  }
}

void shootout_board_clear() {
  ShootoutBoard& b = g_shootout_board;
  free_sprite_group(b.images);
  free_sprite_group(b.plain);
  // The sprites belonged to the freed groups, so every pointer to them is dropped.
  b = ShootoutBoard{};
}

// Reads the sprite's own flag, so a mark in the dark phase of its blink counts as hidden, and
// whether the whole board is shown plays no part.
bool shootout_mark_visible(int k) {
  if (k < 0 || k >= kShootoutMarks) return false;
  const Sprite* m = g_shootout_board.marks[(k % 2) * 5 + k / 2];
  return m && m->visible;
}
