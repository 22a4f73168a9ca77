/*
 * Runs two menu screens, each as a step machine called repeatedly, with its state kept in a global
 * struct between calls. The view options screen sets defaults, builds its layout, then redraws and
 * reads input until its ended flag is set, and finally fades and frees its items. Input never
 * draws there: it raises bits in screen_flags, which the next redraw consumes. The music screen
 * changes its label directly and goes through a separate step to switch tracks, because the sound
 * channel must be idle first.
 */
#include "frontend/option_screens.h"

#include <algorithm>
#include <iterator>

#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"

ViewOptionScreen g_view_option_screen;
MusicSelection g_music_selection;

// Indexed by the selected track, as are the texts from kMusicTrackNames on, so both must keep the
// same order. No entry may be 0, since the music screen uses 0 for "nothing playing".
const std::uint32_t kMusicTrackSounds[kMusicTracks] = {
    0x9A080424, 0x9A088404, 0x9A088405, 0x9A088406, 0x9A088408, 0x9A088409, 0x9A08840D, 0x9A08840E, 0x9A088412,
    0x9A088416, 0x9A088417, 0x9A088418, 0x9A088419, 0x9A08841D, 0x9A08841E, 0x9A08841F, 0x9A088420};

namespace {

bool in_front_end() { return in_front_end_mode(); }
std::int32_t option_value() { return g_front_end.main_menu_choice[2]; }
std::int32_t pad0_dir() { return g_menu_words.dir[0]; }
std::int32_t pad0_dir_press() { return g_menu_words.dir_press[0]; }
std::int32_t pad0_button() { return g_menu_words.button[0]; }

constexpr std::uint8_t kRowWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kRowGold[4] = {250, 200, 60, 255};
constexpr std::uint8_t kCursorColour[4] = {200, 150, 30, 110};

// ---- view options ----

// The screen's own layout: entry 4 of the language's bundle in the front
// end; labels 0..3 are the rows' captions, 5..7 the values of rows 1..3,
// anchor 8 the accept row's rectangle (the rows follow at its height).
constexpr int kViewLayoutEntry = 4;
constexpr std::uint32_t kViewLayoutFile = 0x102C6;
constexpr int kViewCursorAnchor = 8;
constexpr std::uint32_t kViewTitle = 0x30000;
constexpr std::uint32_t kViewHelp[kViewOptionRows] = {0xCB0012, 0xCB000A, 0xCB0005, 0xCB0006};
constexpr std::uint32_t kShowNames[2] = {0x6C000F, 0x6C000E};
constexpr std::uint32_t kNamingValue[2] = {0x30013, 0x30014};
constexpr std::uint32_t kViewCover = 20240;

// Reads as 0 when there are no view options; store_view_byte then drops the write.
std::uint8_t stored_view_byte() {
  const std::uint8_t* v = view_options();
  return v ? v[kViewOptionByte] : 0;
}
void store_view_byte(int value) {
  if (std::uint8_t* v = view_options()) v[kViewOptionByte] = static_cast<std::uint8_t>(value);
}

// Row 1 is the only row with a value to step, an on/off value seeded from the stored byte. Main
// menu choices 1 to 3 in the front end skip the list and start at sub-step 1, which goes straight
// to a text entry request, so the menu header is not set for them.
void view_option_defaults() {
  ViewOptionScreen& v = g_view_option_screen;
  for (OptionRow& r : v.rows) r = OptionRow{};
  OptionRow& show = v.rows[1];
  show.initial = show.value = stored_view_byte();
  show.initial_max = show.max = 1;
  show.wraps = 1;
  v.cursor = 0;
  v.ended = 0;
  if (in_front_end() && option_value() >= 1 && option_value() <= 3) {
    v.sub_step = 1;
  } else {
    v.sub_step = 0;
    show_menu_header(static_cast<std::int32_t>(kViewTitle));
  }
}

void view_option_open() {
  ViewOptionScreen& v = g_view_option_screen;
  v.panel = create_layout_item(load_layout(in_front_end() ? language_bundle_key(kViewLayoutEntry) : kViewLayoutFile), 0,
                               0, 0, 0, 1);
  // Index 4 is left out because the accept row has no value: row r has its caption in label r and
  // its value in label 4 + r.
  for (int i = 0; i < 8; ++i)
    if (i != 4) v.labels[i] = attach_part_label_by_key(v.panel, i, "");
  v.cursor_group = create_sprite_group();
  set_group_depth(v.cursor_group, item_part_depth(v.panel, kViewCursorAnchor) + 5.0f);
  set_group_draw_mode(v.cursor_group, 3);
  v.cursor_bar = add_sprite(v.cursor_group);
  set_sprite_texture(v.cursor_bar, find_texture(kInterfaceSheetTexture));
  set_sprite_uv_rect(v.cursor_bar, 121, 125, 1, 1);
  set_sprite_colour(v.cursor_bar, kCursorColour);
  set_sprite_visible(v.cursor_bar, 1);
  // On the direct path the panel and cursor stay hidden and no redraw bits are raised here.
  if (v.sub_step == 1) {
    set_item_visible(v.panel, 0);
    set_group_visible(v.cursor_group, 0);
  } else {
    set_group_visible(v.cursor_group, 1);
    set_screen_guides(2);
    v.screen_flags |= 2 | 1 | 4;
  }
  if (in_front_end()) update_screen_frame(kFrameBackdrop);
}

void view_option_redraw() {
  ViewOptionScreen& v = g_view_option_screen;
  if (!v.panel) return;
  if (v.screen_flags & 1) {
    for (int i = 0; i < 8; ++i)
      if (v.labels[i] && i < kViewOptionRows) set_label_string(v.labels[i], text_of(0x30015u + static_cast<std::uint32_t>(i)));
    // Raised before bit 8 is tested below, so new captions and values appear in the same call.
    v.screen_flags |= 8;
  }
  if (v.screen_flags & 4) {
    for (int row = 0; row < kViewOptionRows; ++row) {
      const std::uint8_t* colour = row == v.cursor ? kRowGold : kRowWhite;
      set_label_colour(v.labels[row], colour);
      if (row > 0) set_label_colour(v.labels[4 + row], colour);
    }
    float rect[4] = {};
    item_part_rect(v.panel, rect, kViewCursorAnchor);
    // The rows are spaced by the anchor's height. With an anchor at y 100 and 20 high, cursor 2
    // puts the bar at y 140, 18 high.
    set_sprite_rect(v.cursor_bar, rect[0], rect[1] + rect[3] * static_cast<float>(v.cursor), rect[2], rect[3] - 2.0f);
    screen_text(kViewHelp[std::clamp<int>(v.cursor, 0, kViewOptionRows - 1)]);
  }
  if (v.screen_flags & 8) {
    // The arrows stand around the on/off value while the cursor is on it.
    const char* value = text_of(kShowNames[v.rows[1].value & 1]);
    char line[64];
    std::snprintf(line, sizeof line, v.cursor == 1 ? "< %s >" : "%s", value ? value : "");
    set_label_string(v.labels[5], line);
    set_label_string(v.labels[6], text_of(kNamingValue[0]));
    set_label_string(v.labels[7], text_of(kNamingValue[1]));
  }
  // All bits are dropped together, so a change made by input after this shows at the next redraw.
  v.screen_flags = 0;
}

// The labels are attached to the panel, so they are freed before it.
void view_option_close() {
  ViewOptionScreen& v = g_view_option_screen;
  for (LayoutItem*& l : v.labels) l = free_part_label(l);
  free_sprite_group(v.cursor_group);
  v.cursor_group = nullptr;
  v.cursor_bar = nullptr;
  v.panel = free_layout_item(v.panel);
}

void view_option_input() {
  ViewOptionScreen& v = g_view_option_screen;
  FrontEnd& f = g_front_end;
  switch (v.sub_step) {
    case 0: {
      // The call below may move the cursor, so the row the player acted on is kept from before it.
      const std::int8_t before = v.cursor;
      const std::int32_t r = option_rows_input(&v.cursor, 0, kViewOptionRows - 1, v.rows, kViewOptionRows);
      if (r == 1) {
        if (before != 0) {
          v.cursor = 0;
          v.screen_flags |= 4 | 8;
        } else {
          // Leaving from the accept row throws away the unsaved edit by going back to the stored
          // byte.
          v.rows[1].value = stored_view_byte();
          v.ended = 1;
        }
      } else if (r == 2) {
        if (before == 0) {
          store_view_byte(v.rows[1].value);
          v.ended = 1;
        } else if (before == 1) {
          // Accepting on row 1 only moves to the accept row; the value is stored by a second
          // accept there.
          v.cursor = 0;
          v.screen_flags |= 4 | 8;
        } else {
          // Stored before the naming screen because sub-step 4 reads the byte back on return,
          // which would otherwise undo the edit.
          store_view_byte(v.rows[1].value);
          v.sub_step = 3;
        }
      } else if ((r == 5 || r == 6) && before == 1) {
        SD_call(kSoundMenuValue);
        v.screen_flags |= 8;
      } else if (r == 3 || r == 4) {
        v.screen_flags |= 4 | 8;
      }
      return;
    }
    case 3:
      set_group_visible(v.cursor_group, 0);
      set_screen_guides(kCloseGuides);
      // The request must be set before the first rebuild_menu_pads_transition call, which reads it
      // in its step 0.
      f.text_entry_request = v.cursor == 2 ? kPlayerNamingRequest : kTeamNamingRequest;
      v.sub_step = 4;
      return;
    case 4:
      if (!rebuild_menu_pads_transition(0)) return;
      set_group_visible(v.cursor_group, 1);
      v.rows[1].value = stored_view_byte();
      v.screen_flags |= 8 | 4;
      v.sub_step = 0;
      return;
    case 1: {
      // Indexed by the main menu choice: 1 requests 43, 2 requests 41 and 3 requests 42.
      static constexpr std::int32_t kDirect[4] = {0, 43, 41, 42};
      f.text_entry_request = kDirect[std::clamp(option_value(), 0, 3)];
      v.sub_step = 2;
      return;
    }
    default:
      if (rebuild_menu_pads_transition(0)) v.ended = 1;
      return;
  }
}

}  // namespace

// Call it repeatedly until it returns 1. From step 0 that takes four calls: the first clears the
// pad bindings, two only count up, and the fourth rebuilds them and resets the step for the next
// use.
std::int32_t rebuild_menu_pads_transition(int) {
  FrontEnd& f = g_front_end;
  switch (f.transition_step) {
    case 0: {
      const std::int32_t r = f.text_entry_request;
      if (r != 0 && r != kPlayerNamingRequest && r != kTeamNamingRequest && r != 57) set_screen_guides(kFreeGuides);
      clear_pad_bindings();
      f.transition_step = 1;
      return 0;
    }
    case 1:
    case 2: ++f.transition_step; return 0;
    default:
      set_screen_guides(2);
      build_pad_bindings();
      f.transition_step = 0;
      return 1;
  }
}

void view_option_screen() {
  ViewOptionScreen& v = g_view_option_screen;
  switch (v.step) {
    case 0:
      view_option_defaults();
      view_option_open();
      view_option_redraw();
      v.step = 1;
      return;
    case 1:
      view_option_redraw();
      // The direct path shows no list, so it does not wait for the fade.
      if ((option_value() >= 1 && option_value() <= 3) || update_screen_fade()) v.step = 2;
      return;
    case 2:
      view_option_redraw();
      view_option_input();
      if (v.ended) v.step = 3;
      return;
    default:
      screen_text(0);
      // Tried again on each call until the fade reports success. Direct entry ends with sub-step 2
      // and so closes without this fade, as does play mode 12.
      if (g_match_settings.play_mode != 12 && v.sub_step == 0 && !start_screen_fade(kViewCover)) return;
      view_option_close();
      if (in_front_end()) update_screen_frame(kFrameSubList);
      screen_text(1);
      // Makes the next visit start with a fresh build.
      v.step = 0;
      back_to_main_menu();
      return;
  }
}

// ---- music selection ----

namespace {

// The screen's own layout: entry 9 of the language's bundle, the track's
// name in text part 0.
constexpr int kMusicLayoutEntry = 9;

void write_track_name() {
  MusicSelection& m = g_music_selection;
  const char* name = text_of(kMusicTrackNames + static_cast<std::uint32_t>(m.track));
  char line[96];
  std::snprintf(line, sizeof line, "< %s >", name ? name : "");
  set_label_string(m.name, line);
}

void music_selection_input() {
  MusicSelection& m = g_music_selection;
  const std::int32_t dir = pad0_dir(), press = pad0_dir_press(), button = pad0_button();
  int step = 0;
  if (dir & kMenuLeft) step = -1;
  else if (dir & kMenuRight) step = 1;
  if (step != 0) {
    // A fresh press wraps around the ends while a held direction stops there. From track 0,
    // pressing left gives the last track, but holding left stays at 0. Adding kMusicTracks keeps
    // the remainder from going negative.
    const bool first = (press & (step < 0 ? kMenuPressLeft : kMenuPressRight)) != 0;
    const int before = m.track;
    if (first) m.track = (m.track + step + kMusicTracks) % kMusicTracks;
    else m.track = std::clamp(m.track + step, 0, kMusicTracks - 1);
    // The cursor sound is left out while a track plays.
    if (m.track != before && !m.is_playing) SD_call(kSoundMenuValue);
    set_screen_guides(m.is_playing && m.playing == kMusicTrackSounds[m.track] ? 1 : 2);
    write_track_name();
  }
  // Deciding on the track already playing does nothing.
  if (button == kMenuDecide && kMusicTrackSounds[m.track] != m.playing) {
    set_screen_guides(1);
    m.step = 2;
    SD_call(kSoundMenuDecide);
  } else if (button == kMenuBack) {
    // The first back stops the playing track and stays on the screen; a back with nothing playing
    // leaves.
    if (m.is_playing) {
      set_screen_guides(2);
      SD_stop(m.playing);
      m.playing = 0;
      m.is_playing = 0;
    } else {
      m.step = 3;
    }
    SD_call(kSoundMenuBack);
  }
}

}  // namespace

// Returns 0 while the screen runs and 1 on the call that closes it.
std::int32_t music_selection_screen() {
  MusicSelection& m = g_music_selection;
  switch (m.step) {
    case 0:
      SD_stop(kMenuMusicGallery);
      m.panel = create_layout_item(load_layout(language_bundle_key(kMusicLayoutEntry)), 0, 0, 0, 0, 1);
      m.name = attach_part_label_by_key(m.panel, 0, "");
      // The track is kept between visits, so it is brought into range before it indexes the
      // tables.
      m.track = std::clamp(m.track, 0, kMusicTracks - 1);
      write_track_name();
      m.step = 1;
      return 0;
    case 1: music_selection_input(); return 0;
    case 2:
      // Clearing is_playing makes the stop happen once, although this step repeats until the
      // channel is idle.
      if (m.is_playing) {
        SD_stop(m.playing);
        m.is_playing = 0;
        m.playing = 0;
      }
      if (!sound_slot_idle(kMenuMusicChannel)) return 0;
      m.playing = kMusicTrackSounds[m.track];
      SD_call(m.playing);
      m.is_playing = 1;
      m.step = 1;
      return 0;
    default:
      // The gallery music stopped on entry is restarted below only once the channel is idle.
      if (!sound_slot_idle(kMenuMusicChannel)) return 0;
      m.is_playing = 0;
      set_screen_guides(2);
      m.name = free_part_label(m.name);
      m.panel = free_layout_item(m.panel);
      SD_call(kMenuMusicGallery);
      m.step = 0;
      return 1;
  }
}

// Frees the items of both screens before overwriting the structs, which hold the pointers to them.
// The steps return to their defaults, even if a screen was still open.
void reset_option_screens() {
  view_option_close();
  g_view_option_screen = ViewOptionScreen{};
  MusicSelection& m = g_music_selection;
  m.name = free_part_label(m.name);
  m.panel = free_layout_item(m.panel);
  g_music_selection = MusicSelection{};
}
