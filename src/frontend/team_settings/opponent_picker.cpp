/*
 * Draws and runs a rolling list of line-up positions. Opening it builds only the frame and clears
 * the old data, so a fill and then a select have to follow before the rows are right. An up or
 * down press changes the current entry and the selected position at once, but the drawn rows keep
 * their order while later input calls slide them; at the end of the roll top is moved and the rows
 * are rebuilt. Hiding frees the nodes and keeps the entries, so showing can build them again.
 */
#include "frontend/team_settings/opponent_picker.h"

#include "core/system_values.h"
#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/player_list.h"
#include "frontend/team_settings/side_input.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

constexpr float kWidth = 150.0f, kHeight = 85.0f, kBand = 20.0f, kRowPitch = 21.0f, kDrumY = 22.0f;
constexpr float kFrameX[2] = {-16.0f, 150.0f};
constexpr float kRowY[5] = {-19.0f, 2.0f, 23.0f, 44.0f, 65.0f};
constexpr float kNameX = 2.0f, kNameWidth = 116.0f, kIconX = 120.0f, kIconW = 28.0f, kIconH = 15.0f;
constexpr int kRollLimit = 20;
constexpr std::uint32_t kCaption = 0x3f000e;
constexpr Rgba kShade{0, 0, 0, 64}, kBorder{0, 0, 0, 255}, kBody{205, 205, 205, 255}, kWhite{255, 255, 255, 255};

int roll_step() { return static_cast<int>(60.0f / static_cast<float>(frames_per_second()) * 4.0f); }

// Gives the entry for row k of the drum. top is the entry above the current one, so the current
// sits at k = 2. Adding 2 * count keeps the sum from going negative. With 3 entries and top 2,
// rows 0..4 give 1, 2, 0, 1, 2: a short list repeats.
int entry_at(const OpponentPicker& p, int k) { return p.count ? (p.top + k - 1 + 2 * p.count) % p.count : 0; }

void draw_frame(OpponentPicker& p, float depth) {
  const float fx = kFrameX[p.flag_side ? 1 : 0];
  p.root = create_screen_root({p.x + fx, static_cast<float>(p.y), kWidth, kHeight}, depth);
  if (!p.root) return;
  UiNode* frame = create_sprite_holder(p.root, 2, nullptr);
  add_colour_sprite(frame, {0, 0, kWidth, kHeight}, kBody);
  add_colour_sprite(frame, {0, 0, kWidth, kBand}, side_colour(p.flag_side));
  add_colour_sprite(frame, {0, kBand + 1 + kRowPitch, kWidth, kBand}, kShade);
  add_colour_sprite(frame, {0, kHeight - kBand, kWidth, kBand}, kShade);
  add_colour_sprite(frame, {0, 0, kWidth, 1}, kBorder);
  add_colour_sprite(frame, {0, kHeight - 1, kWidth, 1}, kBorder);
  add_colour_sprite(frame, {0, 0, 1, kHeight}, kBorder);
  add_colour_sprite(frame, {kWidth - 1, 0, 1, kHeight}, kBorder);
  // The two arrows at the right end of the middle band.
  add_colour_sprite(frame, {kWidth - 10, kBand + kRowPitch - 6, 6, 4}, kWhite);
  add_colour_sprite(frame, {kWidth - 10, kBand + 2 * kRowPitch + 2, 6, 4}, kWhite);
  add_text(p.root, {4, 0, kWidth - 8, kBand}, settings_text_or_blank(kCaption), kWhite);
}

}  // namespace

void opponent_picker_fill(OpponentPicker* p, const TeamEditWork* o) {
  if (!p) return;
  p->source = o;
  p->count = 0;
  if (o)
    for (int pos = 1; pos <= kOpponentRows; ++pos) {
      const std::uint8_t slot = slot_at(*o, pos);
      if (slot < kEditPlayers && !o->absent[slot]) p->entries[p->count++] = static_cast<std::uint8_t>(pos);
    }
  // Fewer entries can leave current past the end; the old rows then stay until
  // opponent_picker_select sets a valid one.
  if (p->current >= p->count) return;
  opponent_picker_draw(p);
}

void opponent_picker_select(OpponentPicker* p, int value) {
  if (!p || p->count == 0) return;
  // The last entry is the fallback. With entries {1, 3, 4}, value 3 gives current 1 and top 0;
  // value 2 is missing, so current becomes 2 and selected 4.
  p->current = static_cast<std::uint8_t>(p->count - 1);
  for (int i = 0; i < p->count; ++i)
    if (p->entries[i] == value) {
      p->current = static_cast<std::uint8_t>(i);
      break;
    }
  p->selected = p->entries[p->current];
  p->top = static_cast<std::uint8_t>((p->current + p->count - 1) % p->count);
  opponent_picker_draw(p);
}

void opponent_picker_draw(OpponentPicker* p) {
  if (!p || !p->root) return;
  free_node(p->rows);
  p->rows = create_screen_group(p->root, 0, nullptr);
  if (!p->rows) return;
  place_node(p->rows, {0, kDrumY + p->scroll_offset, kWidth, kHeight});
  if (p->count == 0 || !p->source) return;
  UiNode* icons = create_sprite_holder(p->rows, static_cast<int>(kDrawTextured), nullptr);
  const std::uint8_t* roles = formation_set_block(*p->source, 0) + formation::kRoles;
  for (int k = 0; k < 5; ++k) {
    const std::uint8_t pos = p->entries[entry_at(*p, k)];
    const std::uint8_t slot = slot_at(*p->source, pos);
    const char* name = slot < kEditPlayers ? p->source->name_text[slot] : nullptr;
    // Row 2 gives 23 - 22 + 20 = 21, which under the row node at 22 puts it at 43, inside the
    // middle band that starts at 42.
    const float y = kRowY[k] - kDrumY + kBand;
    add_text(p->rows, {kNameX, y, kNameWidth, kRowPitch - 4}, name ? name : "", Rgba{0, 0, 0, 255});
    add_texture_sprite(icons, {kIconX, y + 1, kIconW, kIconH}, kIconTexture, position_code_icon_uv(roles[pos]));
  }
}

int opponent_picker_input(OpponentPicker* p, std::uint8_t source) {
  if (!p) return 0;
  if (p->count == 0) return 1;
  // Buttons are ignored during a roll, so scroll_speed can only become 1 or -1 below.
  if (p->scroll_speed != 0) {
    opponent_picker_scroll(p, source);
    return 0;
  }
  if (const int r = picker_back_or_confirm(side_buttons_pressed(source))) return r;
  const std::uint32_t d = side_direction_repeat(source);
  if (d & kDirUp) {
    ++p->scroll_speed;
    p->current = static_cast<std::uint8_t>((p->current + p->count - 1) % p->count);
  } else if (d & kDirDown) {
    --p->scroll_speed;
    p->current = static_cast<std::uint8_t>((p->current + 1) % p->count);
  } else {
    return 0;
  }
  p->selected = p->entries[p->current];
  SD_call(kSoundMenuCursor);
  return 3;
}

void opponent_picker_scroll(OpponentPicker* p, std::uint8_t source) {
  if (!p || p->scroll_speed == 0) return;
  bool done = p->scroll_offset == 0 && side_buttons_held(source, kButtonFast);
  if (!done) {
    p->scroll_offset = static_cast<std::int16_t>(p->scroll_offset + p->scroll_speed * roll_step());
    // Multiplying by the speed makes one test do for both directions. At 4 units a frame the
    // offset reaches 4, 8, 12, 16, 20 and the next frame ends the roll, where the rebuilt rows
    // take the last unit of the 21-unit pitch.
    if (p->scroll_offset * p->scroll_speed <= kRollLimit)
      place_node(p->rows, {0, p->scroll_offset + kDrumY, kWidth, kHeight});
    else
      done = true;
  }
  if (!done) return;
  p->scroll_speed = 0;
  p->scroll_offset = 0;
  if (p->count) p->top = static_cast<std::uint8_t>((p->current + p->count - 1) % p->count);
  opponent_picker_draw(p);
}

void opponent_picker_open(OpponentPicker* p, float x, float y, int flag_side, float depth, bool flip) {
  if (!p) return;
  opponent_picker_free(p);
  p->selected = 255;
  p->flag_side = static_cast<std::uint8_t>(flag_side == 1 ? 1 : 0);
  p->x = static_cast<std::int16_t>(x);
  p->y = static_cast<std::int16_t>(flip ? y - kHeight : y);
  p->depth = depth;
  draw_frame(*p, depth);
  opponent_picker_draw(p);
}

void opponent_picker_show(OpponentPicker* p, bool visible) {
  if (!p) return;
  if (!visible) {
    free_node(p->root);
    p->rows = nullptr;
    return;
  }
  if (!p->root) draw_frame(*p, p->depth != 0 ? p->depth : kSettingsDepth);
  // Selecting looks the position up again, as a fill while the picker was hidden may have moved it
  // to another index.
  if (p->selected != 255) opponent_picker_select(p, p->selected);
  else opponent_picker_draw(p);
}

void opponent_picker_free(OpponentPicker* p) {
  if (!p) return;
  free_node(p->root);
  *p = OpponentPicker{};
}
