/*
 * Manages what surrounds a menu screen (button guides, help text, header, frame or backdrop) and
 * applies pad input to option rows. The shared g_screen_dressing remembers the current guide set
 * and frame: asking for the same guides again does nothing, while asking for a frame always
 * releases the old one first. The row input reads the words written by the pad bindings and edits
 * the caller's rows in place.
 */
#include "frontend/screen_dressing.h"

#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/side_select.h"
#include "match/core/team_data.h"
#include "shell/game_main.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/draw_layers.h"
#include "ui2d/easy_help.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_header.h"
#include "ui2d/message_windows.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

ScreenDressing g_screen_dressing;

namespace {

// count must match the pairs filled in, since only that many are passed on for display.
struct GuideSet {
  std::int8_t count;
  std::int8_t close_first;  // 1 closes the message windows first
  MessageTextPair pairs[4];
};

constexpr std::uint32_t kDecide = 0x6C0023, kBack = 0x6C0029;

// Guide sets 0..25 (26 and 27 only close).
const GuideSet kGuideSets[26] = {
    {1, 0, {{5, kDecide}}},
    {1, 0, {{6, kBack}}},
    {2, 0, {{5, kDecide}, {6, kBack}}},
    {3, 0, {{5, kDecide}, {6, kBack}, {11, 0x6C003A}}},
    {3, 0, {{5, kDecide}, {6, kBack}, {13, 0x6C0030}}},
    {4, 0, {{5, kDecide}, {6, kBack}, {11, 0x10016}, {13, 0x6C0030}}},
    {3, 0, {{5, kDecide}, {6, kBack}, {12, 0x50014}}},
    {3, 0, {{5, kDecide}, {6, kBack}, {12, 0x50013}}},
    {3, 0, {{5, kDecide}, {6, kBack}, {12, 0x6C0038}}},
    {4, 0, {{5, kDecide}, {11, 0x6C003A}, {12, 0x6C004B}, {13, 0x6C0030}}},
    {3, 0, {{5, kDecide}, {12, 0x6C004B}, {13, 0x6C0030}}},
    {3, 0, {{5, kDecide}, {11, 0x6C003A}, {13, 0x6C0030}}},
    {3, 0, {{5, kDecide}, {12, 0x6C004B}, {13, 0x6C0030}}},
    {2, 0, {{5, kDecide}, {13, 0x6C0030}}},
    {3, 0, {{11, 0x200DB}, {5, kDecide}, {6, kBack}}},
    {2, 0, {{6, kBack}, {13, 0x6C0030}}},
    {3, 0, {{11, 0x1F60020}, {5, kDecide}, {10, 0x1F6001F}}},
    {3, 0, {{11, 0x1F60020}, {6, kBack}, {10, 0x1F6001F}}},
    {3, 0, {{11, 0x1F60020}, {10, 0x1F6001F}, {12, 0x6B000F}}},
    {3, 0, {{5, kDecide}, {6, kBack}, {12, 0x6B000F}}},
    {2, 1, {{11, 0x200E5}, {9, 0x200E7}}},
    {2, 1, {{11, 0x200E6}, {9, 0x200E7}}},
    {1, 0, {{9, 0x200E7}}},
    {1, 0, {{5, 0x310002}}},
    {1, 0, {{5, 0x6C0078}}},
    {1, 0, {{5, 0x6C0025}}},
};

// Frame item set and record slot of frame kinds 1..4.
constexpr int kFrameSet[5] = {0, 0, 5, 7, 6};
// Indexed by frame kind, with entry 0 as filler. Slots must stay below 8, the size of the record
// array.
constexpr int kFrameSlot[5] = {0, 0, 5, 7, 6};
constexpr std::uint32_t kCoverTexture[7] = {0, 20239, 20240, 20241, 20039, 0, 20159};
constexpr std::uint32_t kBackdropTexture = 20159;
constexpr std::uint32_t kPanelFrameTexture = 20241;
constexpr float kBackdropDepth = 15000.0f;

std::uint32_t play_mode() { return g_match_settings.play_mode; }

void build_backdrop(ScreenDressing& d) {
  if (d.backdrop) return;
  // Must come before the find_texture call below that looks this texture up.
  if (get_system_mode(0) == kModeFrontEnd) register_pack_texture(kMenuTextPack, kBackdropTexture, 5);
  const float w = static_cast<float>(g_screen_2d.width), h = static_cast<float>(g_screen_2d.height);
  d.backdrop = create_sprite_group();
  set_group_depth(d.backdrop, kBackdropDepth);
  set_group_draw_mode(d.backdrop, 3);
  set_group_visible(d.backdrop, 1);
  for (Sprite*& s : d.backdrop_sprites) {
    s = add_sprite(d.backdrop);
    // Centred on the origin: a 640 by 480 screen gives a rectangle from -320, -240.
    set_sprite_rect(s, -w / 2.0f, -h / 2.0f, w, h);
    set_sprite_visible(s, 1);
  }
  set_sprite_texture(d.backdrop_sprites[0], find_texture(kBackdropTexture));
  // The source area is half the screen's height, so the picture is stretched to double height: 240
  // lines fill 480.
  set_sprite_uv_rect(d.backdrop_sprites[0], 0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h / 2.0f));
  set_sprite_texture(d.backdrop_sprites[1], find_texture(kInterfaceSheetTexture));
  set_sprite_uv_rect(d.backdrop_sprites[1], 121, 125, 1, 1);
  // Four colours of four bytes, all black: the last byte is 102 for the first two and 0 for the
  // others, so the shade fades out across the sprite.
  static constexpr std::uint8_t kShade[16] = {0, 0, 0, 102, 0, 0, 0, 102, 0, 0, 0, 0, 0, 0, 0, 0};
  set_sprite_colours(d.backdrop_sprites[1], kShade);
}

}  // namespace

// Puts the entry number in the top byte above the language's bundle: entry 1 with language 4 gives
// 0x10102D1. An unknown language uses the first bundle.
std::uint32_t language_bundle_key(int entry) {
  static constexpr std::uint32_t kBundles[6] = {0x102CC, 0x102CD, 0x102CE, 0x102CF, 0x102D1, 0x102D0};
  const int language = text_language();
  const std::uint32_t bundle = language >= 0 && language < 6 ? kBundles[language] : kBundles[0];
  return (static_cast<std::uint32_t>(entry) << 24) | bundle;
}

void set_screen_guides(int type) {
  ScreenDressing& d = g_screen_dressing;
  if (type == d.guide_type) return;
  // Stored before the range check, so an out-of-range type shows nothing yet lets the previous set
  // be requested again.
  d.guide_type = type;
  if (type < 0 || type > kFreeGuides) return;
  if (type == kCloseGuides) {
    close_message_windows();
    return;
  }
  if (type == kFreeGuides) {
    reset_message_windows();
    return;
  }
  const GuideSet& set = kGuideSets[type];
  if (set.close_first) close_message_windows();
  show_message_texts(set.pairs, set.count);
}

// Values 0 to 2 are commands (hide, show, clear) and anything else is a text id. An id without
// text leaves the help as it was.
void screen_text(std::uint32_t value) {
  switch (value) {
    case 0: set_easy_help_shown(0); break;
    case 1: set_easy_help_shown(1); break;
    case 2: clear_help_text(); break;
    default:
      if (const char* s = get_text(value)) {
        if (!g_easy_help.shown) set_easy_help_shown(1);
        set_help_text(s);
      }
      break;
  }
}

void show_menu_header(std::int32_t text_id) {
  const std::uint32_t mode = get_system_mode(0);
  // Style 6 unless play mode and system mode say otherwise: play mode 1 gives 4 in kModeIdle and 6
  // elsewhere, play mode 0 gives 0 outside the front end.
  int style = 6;
  switch (play_mode()) {
    case 0:
    case 7: style = mode == kModeFrontEnd ? 6 : 0; break;
    case 1:
    case 2: style = mode == kModeIdle ? 4 : 6; break;
    case 4: style = mode == kModeIdle ? 3 : 6; break;
    case 5: style = mode == kModeFrontEnd ? 6 : 0; break;
    case 12: style = 0; break;
    default: break;
  }
  menu_header_show(1);
  menu_header_set(0, style, text_id, 1);
  menu_header_show(1);
}

// frame_kind tells which objects are owned, so it is reset only after they are freed. A second
// call then finds nothing to free.
void release_screen_frame() {
  ScreenDressing& d = g_screen_dressing;
  if (d.frame_kind >= 1 && d.frame_kind <= 4 && d.frame_record) {
    for (int i = 0; i < 8; ++i) free_layout_item(d.frame_record[i]);
    delete[] d.frame_record;
    d.frame_record = nullptr;
  } else if (d.frame_kind == kFrameBackdrop && d.backdrop) {
    free_sprite_group(d.backdrop);  // frees both sprites
    d.backdrop = nullptr;
    d.backdrop_sprites[0] = d.backdrop_sprites[1] = nullptr;
  }
  d.frame_kind = kFrameNone;
}

void update_screen_frame(int kind) {
  ScreenDressing& d = g_screen_dressing;
  // Has to run while frame_kind still describes the old frame.
  release_screen_frame();
  if (kind >= 1 && kind <= 4) {
    if (kind == kFramePanel) register_pack_texture(kMenuTextPack, kPanelFrameTexture, 5);
    d.frame_layout = load_layout(language_bundle_key(1));
    d.frame_record = new LayoutInstance*[8]{};
    d.frame_record[kFrameSlot[kind]] = create_layout_item(d.frame_layout, kFrameSet[kind], 0, 2, 0, 1);
  } else if (kind == kFrameBackdrop) {
    build_backdrop(d);
  }
  d.frame_kind = kind;
}

// Null when no layout frame is up, the backdrop included. The pointer dies with the next frame
// change, so callers should fetch it again.
LayoutInstance* screen_frame_item() {
  const ScreenDressing& d = g_screen_dressing;
  if (d.frame_kind < 1 || d.frame_kind > 4 || !d.frame_record) return nullptr;
  return d.frame_record[kFrameSlot[d.frame_kind]];
}

std::uint32_t screen_cover_texture() {
  const int k = g_screen_dressing.frame_kind;
  return k >= 0 && k <= 6 ? kCoverTexture[k] : 0;
}

// With a range of 0 to 3, down from 3 gives 0 and up from 0 gives 3. Down and right win if
// opposite bits are both set.
int step_wrapped(std::int32_t direction, int value, int low, int high) {
  if (direction & (kMenuDown | kMenuRight)) return value < high ? value + 1 : low;
  if (direction & (kMenuUp | kMenuLeft)) return value > low ? value - 1 : high;
  return value;
}

// Returns 0 for nothing, 1 back, 2 decide, 3 up, 4 down, 5 left, 6 right. Buttons are tested
// before directions. Deciding copies each value to initial; going back leaves initial alone, so
// the last accepted values are still there.
std::int32_t option_rows_input(std::int8_t* cursor, int first, int last, OptionRow* rows, int count) {
  if (!cursor || !rows || count <= 0) return 0;
  // A pad number of 8 or more falls back to controller 0, as the words have eight entries.
  const int pad = g_side_menu_pad[0] < kMenuControllers ? g_side_menu_pad[0] : 0;
  const std::int32_t button = g_menu_words.button[pad], dir = g_menu_words.dir[pad];
  if (button == kMenuDecide) {
    for (int i = 0; i < count; ++i) rows[i].initial = rows[i].value;
    SD_call(kSoundMenuDecide);
    return 2;
  }
  if (button == kMenuBack) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  auto usable = [&](int r) { return r >= 0 && r < count && !rows[r].locked; };
  if (dir == kMenuUp || dir == kMenuDown) {
    const int step = dir == kMenuUp ? -1 : 1;
    int r = *cursor;
    // Bounded: one lap over the rows at most.
    for (int n = 0; n <= last - first + 1; ++n) {
      // Locked rows are stepped over: with row 1 locked, down from row 0 stops at row 2.
      r += step;
      if (r < first) r = last;
      if (r > last) r = first;
      if (usable(r)) break;
    }
    // If the current row is the only usable one, the search returns to it and no sound plays,
    // though the direction is still reported.
    if (r != *cursor) {
      *cursor = static_cast<std::int8_t>(r);
      SD_call(kSoundMenuCursor);
    }
    return dir == kMenuUp ? 3 : 4;
  }
  if ((dir == kMenuLeft || dir == kMenuRight) && *cursor >= 0 && *cursor < count) {
    OptionRow& row = rows[*cursor];
    if (dir == kMenuLeft) {
      // With limits 0 and 4, left at 0 goes to 4 if the row wraps and otherwise stays at 0; 5 is
      // returned in both cases.
      if (row.value > row.initial_min) --row.value;
      else if (row.wraps == 1) row.value = row.initial_max;
      return 5;
    }
    if (row.value < row.initial_max) ++row.value;
    else if (row.wraps == 1) row.value = row.initial_min;
    return 6;
  }
  return 0;
}

void add_flag(std::int32_t* word, std::int32_t bits) {
  if (word && (*word & bits) != bits) *word += bits;
}

bool in_front_end_mode() { return get_system_mode(0) == kModeFrontEnd; }

bool in_competition_mode() { return get_system_mode(0) == kModeIdle; }

std::uint32_t top_level_mode() { return get_system_mode(0); }

// Looks at the play mode only, so it can be 1 while in_competition_mode, which tests the system
// mode, is false.
int is_competition_play_mode() {
  const std::uint32_t m = play_mode();
  return m == 1 || m == 2 || m == 4 || m == 14 ? 1 : 0;
}

void reset_screen_dressing() {
  // Forgets the frame and backdrop pointers without freeing them; release_screen_frame is what
  // frees them.
  g_screen_dressing = ScreenDressing{};
}
