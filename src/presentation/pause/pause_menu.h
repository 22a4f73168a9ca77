// The pause menu: the list of entries shown over the frozen match when a
// controller pauses. The entry set follows the pause context (the play
// mode, and whether a penalty shoot-out runs); each entry either acts at
// once or opens a sub-menu or a full-screen screen over the match. The menu
// is a menu list built from the pause layout file (0x10203) and run by a
// "PauseEvSet" task: node slot 0 the background, 1 the cursor rows, 4 the
// window (its animation follows the number of entries), 5 the text lines,
// 6 the frame marking the selected line.
//
// The sub-menus share its dimming sprite and dim its frame while they are
// up; they are driven by the controller that paused (menu_pad_slot).
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "presentation/menu_list.h"

struct GameObject;
struct Sprite;
struct SpriteGroup;
struct WindowFrame;

enum PauseEntry : std::uint8_t {
  kEntryResume,
  kEntryTeamSettings,
  kEntryTakers,
  kEntryMembers,
  kEntryNotAvailable,
  kEntryCamera,
  kEntryHudSettings,
  kEntryOptionsB,
  kEntryOptionsA,
  kEntryFrameRate,
  kEntryControls,
  kEntryReplay,
  kEntryQuit,
};

inline constexpr int kPauseMenuMaxEntries = 14;
inline constexpr int kPauseMenuItems = 20;
inline constexpr FileId kPauseLayout = 0x10203;

// Lifetime: from the first opening of a pause to its closing.
struct PauseMenu {
  std::int32_t handler_ids[4] = {-1, -1, -1, -1};
  std::int32_t pause_key_id = -1;
  std::int16_t selection = 0;
  std::uint8_t entries[kPauseMenuMaxEntries] = {};
  std::uint8_t count = 0;
  std::uint32_t text_ids[kPauseMenuMaxEntries] = {};
  std::uint8_t disabled[kPauseMenuMaxEntries] = {};
  MenuList list;
  MenuItem items[kPauseMenuItems];
  std::int32_t fade_result = 0;
  std::uint8_t fade[2] = {};
  GameObject* task = nullptr;
  SpriteGroup* dim_group = nullptr;
  Sprite* dim_sprite = nullptr;
  // A full-screen screen or a sub-menu of the menu is up.
  std::uint8_t sub_open = 0;
};
extern PauseMenu* g_pause_menu;

// The entries of a context, with or without the frame-rate entry; the
// count (0 for context 5, which has no list).
int pause_entries(int context, bool frame_rate, std::uint8_t* out);
std::uint32_t pause_entry_text(PauseEntry entry, int context);
// Whether the unlockable frame-rate entry is on the list.
bool frame_rate_entry_unlocked();

int open_pause_menu();
void close_pause_menu(std::int32_t keep);
int pause_menu_update(void* argument);
void move_pause_selection(int step);
void refresh_pause_selection();
void show_pause_menu(int on);
void set_pause_frame_style(int n);
// A fade step of a sub-menu's list that also sets the dimming sprite's
// alpha to 30 % of the fade alpha; 1 once a fade-out has ended.
int pause_menu_fade(MenuList* list, std::uint8_t fade[2]);
// mode 1 hides the match picture and the HUD before a full-screen screen;
// mode 0 brings them back. `saved` keeps what mode 1 turned off.
struct HiddenMatchState {
  std::uint8_t saved = 0;
  // The HUD values a full-screen screen puts back: whether the distance
  // readout was on and its value, and whether the team panels showed
  // their stamina part.
  std::uint8_t distance_on = 0;
  std::int32_t distance = 0;
  std::uint8_t stamina = 0;
};
void hide_match_for_screen(int mode, HiddenMatchState* saved);
// The label (text id) of the controller that paused, by its slot and the
// usable multitap positions.
std::uint32_t pause_controller_label(int slot, std::uint32_t snapshot);

// The camera screen's dial: n sprites in a group, each with the dial's
// centre as its fixed first vertex (in centre_colour) and the rest in
// `colour`; the sprites are placed at the centre.
void create_dial_sprites(SpriteGroup* group, Sprite** out, int n, const float centre[2], const std::uint8_t colour[4],
                         const std::uint8_t centre_colour[4]);
// Lays out n dial pieces between two 16-bit angles (65536 a turn) at
// radius r: piece k spans from start + 2k·d to start + 2(k+1)·d, its
// fourth vertex on the middle angle, where d = (end - start) / (2n);
// a vertex at angle a lies at (r cos a, -r sin a) from the centre.
void layout_dial(Sprite* const* pieces, int n, int start, int end, float r);

// The pause preparation: raises the open count and, at the first opening,
// stores the pause context for the pause screens.
void record_pause_context();

// The frame marking a menu list's selected row: its first extra slot.
WindowFrame* menu_list_frame(const MenuList& list);

// Sub-menu plumbing shared by the squad menus and the camera screen: the
// menu's handlers suspended, its frame dimmed; and back again. An
// unattended run prints "kickvale: pause screen NAME" and "... closed".
void enter_pause_sub_menu(const char* name);
void leave_pause_sub_menu();

// The entry handlers (pad event handlers; they return 1 or 3 as pad
// handlers do).
int pause_resume(int controller, int button, int kind, int id);
int pause_previous(int controller, int button, int kind, int id);
int pause_next(int controller, int button, int kind, int id);
int pause_not_available(int controller, int button, int kind, int id);
int open_quit_confirmation(int controller, int button, int kind, int id);
int open_pause_options(int controller, int button, int kind, int id);
int open_team_settings_from_pause(int controller, int button, int kind, int id);
// True while no team settings screen opened from the pause (or the result
// screens) is up.
bool team_settings_idle();
int open_pause_replay(int controller, int button, int kind, int id);
// Whether the replay ring holds a recording to watch from the pause.
bool pause_replay_stored();

// Session end and tests.
void reset_pause_menu();
