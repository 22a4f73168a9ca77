/*
 * Runs the front end's main menu and the chains of screens that follow a choice made in it, frame
 * by frame. run_menu_screen picks the handler from g_front_end.menu_screen. The main menu keeps
 * its cursors in main_menu_choice, and apply_main_menu_choice turns them into a play mode and the
 * next screen. Within the menu, input leaves a request in screen_flags and main_menu_redraw
 * carries it out before animating the items. The later flows share flow_step: a screen's result of
 * 2 moves them on, 1 moves them back, and screen 3 ends the sequence.
 */
#include "frontend/menu_screens.h"

#include <algorithm>

#include "frontend/competition/competition_settings.h"
#include "frontend/figure_handoff.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/match_screens.h"
#include "frontend/mode5_settings.h"
#include "frontend/option_screens.h"
#include "frontend/options_group.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "shell/shell.h"
#include "core/fade.h"
#include "core/system_values.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/loading_screen.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/menu_window.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sub_menu.h"
#include "ui2d/text_banks.h"

// These hold the menu's objects and step counters only. The cursor positions and the input step
// live in g_front_end, so they outlast the freeing of the menu and are still there when it is
// built again.
MainMenu g_main_menu;
MainMenuOverlay g_main_menu_overlay;
CompetitionFlow g_competition_flow;
QuitConfirm g_quit_confirm;

namespace {

// Item states.
enum : std::uint8_t { kItemSelecting = 0, kItemSelected = 1, kItemLeaving = 2, kItemNormal = 3, kItemReturning = 4 };
// ScreenFlags requests, handled one at a time.
enum : std::int32_t {
  // The values are distinct bits, but main_menu_redraw switches on the whole word. A request must
  // therefore be assigned, not combined with another: two joined bits match no case and would be
  // cleared without being done.
  kRedrawItemHelp = 1, kOpenSubList = 2, kRedrawSubItem = 4, kCloseSubList = 8,
  kOpenOptionList = 16, kRedrawOption = 32, kCloseOptionList = 64,
};
// Input steps (controller 0's fifth menu word).
enum : std::uint16_t { kInputItems = 0, kInputSubList = 1, kInputOptions = 2, kInputMusic = 3 };
// The music switch: 0 and 1 back to the menu music, 2 and 3 to the gallery's.
enum : std::uint8_t { kMusicToMenu = 0, kMusicWaitMenu = 1, kMusicToGallery = 2, kMusicWaitGallery = 3,
                      // Idle is numerically above kMusicToGallery, so step_menu_music has to test
                      // for it before it compares the step with that value to find the direction.
                      kMusicIdle = 255 };
// Feature flags the menu's lists depend on.
constexpr int kFlagHandOff = 2, kFlagStadiumTour = 3, kFlagSpecialTeam = 5;
// The options item and its gallery sub-item with the values it selects.
constexpr int kOptionsItem = 6, kGallerySubItem = 5;
// These values hold for the full list. While the stadium tour is locked the music takes over value
// 3, so compare with music_value() rather than with kGalleryMusic, and check the feature flag
// along with kGalleryTour.
enum : int { kGalleryHandOff = 1, kGalleryCredits = 2, kGalleryTour = 3, kGalleryMusic = 4 };

// The cover is registered when the menu opens. On closing, it is also compared with the current
// cover, to decide whether the screen frame still belongs to the menu.
constexpr int kMenuFrameCover = 20239;
constexpr std::uint32_t kMainMenuTitle = 0x12C0019;
// Indexed by main-menu item. Readers clamp the item first, since the cursor value comes from
// shared front-end state.
constexpr std::uint32_t kItemHelp[kMainMenuItems] = {0xC8000C, 0xC80011, 0xC8002E, 0xC80027, 0xC80012,
                                                     0xC80006, 0xC80028, 0xC80031, 0x3870011, 0};

struct SubListRow {
  std::uint32_t text;
  std::int32_t icon;
};
// Rows are indexed by position on screen, help by sub-item. The two differ for item 6, which shows
// seven rows for sub-items numbered up to 9; that is why help has ten places. The seven rows are
// also the size of the arrays open_sub_list copies them into.
struct SubList {
  int count;
  SubListRow rows[7];
  std::uint32_t help[10];
};

const SubList kPlainYesNo = {2, {{0x12C0014, 20249}, {0x12C0015, 20234}}, {0xC8000A, 0xC8000B}};
// Indexed by main-menu item. A count of 0 marks an item with no sub-list, as for 5, 7 and 9. Item
// 8 has rows here, but main_list_input returns it as a choice before its list would be opened.
const SubList kSubLists[kMainMenuItems] = {
    {4,
     {{0x12C0011, 20245}, {0x12C0041, 20246}, {0x12C0042, 20247}, {0x12C0013, 20248}},
     {0xC8000D, 0xC80038, 0xC80024, 0xC80025, 0xC8000F}},
    kPlainYesNo,
    kPlainYesNo,
    {3, {{0x12C0014, 20249}, {0x12C0015, 20234}, {0x12C0018, 20250}}, {0xC8000A, 0xC8000B, 0xC80003}},
    {6,
     {{0x12C0029, 20257}, {0x12C0045, 20260}, {0x12C002D, 20258}, {0x12C002F, 20259}, {0x12C002A, 20261},
      {0x12C002C, 20237}},
     {0xC80013, 0xC80015, 0xC80029, 0xC8002A, 0xC8002F, 0xC80016}},
    {0, {}, {}},
    {7,
     {{0x30012, 20251}, {0x50000, 20235}, {0x60001, 20236}, {0x7001F, 20253}, {0x2D0000, 20254}, {0x90006, 20255},
      {0x90000, 20256}},
     {0xC80018, 0xC80032, 0xC80019, 0xC8001A, 0xC8001B, 0xC8001C, 0xC8001D, 0xC8001E, 0xC8001F, 0xCD0011}},
    {0, {}, {}},
    kPlainYesNo,
    {0, {}, {}},
};

// The item-4 sub-list without the special team (feature flag 5 locked).
const SubList kSubListItem4Locked = {
    5,
    {{0x12C0029, 20257}, {0x12C0045, 20260}, {0x12C002D, 20258}, {0x12C002A, 20261}, {0x12C002C, 20237}},
    {0xC80013, 0xC80015, 0xC80029, 0xC8002F, 0xC80016}};

// The option lists some sub-items open: rows and help by option value.
struct OptionList {
  // A count of 0 means that the sub-item has no option list, and deciding on it is then the final
  // choice.
  int count;
  std::uint32_t rows[5];
  std::uint32_t help[5];
};
const OptionList kNamingOptions = {2, {0x12C0014, 0x12C0015}, {0xC8000A, 0xC8000B}};
const OptionList kSpecialNamingOptions = {2, {0x12C0046, 0x12C0015}, {0xC80030, 0xC8000B}};
const OptionList kViewOptions = {4, {0x30000, 0x40002, 0x40000, 0x40001}, {0xC80018, 0xCE002C, 0xCB0007, 0xCB0008}};
const OptionList kGalleryOptions = {
    5, {0x70000, 0x70002, 0x70006, 0x7000A, 0x70003}, {0xCE0001, 0xCE0002, 0xCE0005, 0xCE0020, 0xCE001B}};
const OptionList kSystemOptions = {2, {0x9000B, 0x60008}, {0xCD000B, 0xCD000D}};

// These accessors return references into shared front-end state, so assigning through them changes
// what the later flows read. For instance, apply_main_menu_choice and the flows test sub_item()
// long after the menu's own objects are gone.
std::int32_t& item() { return g_front_end.main_menu_choice[0]; }
std::int32_t& sub_item() { return g_front_end.main_menu_choice[1]; }
std::int32_t& option_value() { return g_front_end.main_menu_choice[2]; }
std::int32_t& option_count() { return g_front_end.main_menu_choice[3]; }
std::uint16_t& input_step() { return g_front_end.menu_control[0][4]; }

// The index must already be within the table; callers clamp it. The reference is to a constant
// table, so it stays valid after the call.
const SubList& sub_list_of(int d) {
  if (d == 4 && !feature_unlocked(kFlagSpecialTeam)) return kSubListItem4Locked;
  return kSubLists[d];
}

// Looks the help up by sub-item, not by visible row, so item 6 needs no options_row() here. The
// limit of 9 is the last place in the help table.
std::uint32_t sub_item_help() {
  const int d = std::clamp(item(), 0, kMainMenuItems - 1);
  const int i = std::clamp(sub_item(), 0, 9);
  return sub_list_of(d).help[i];
}

// The option list of the current item and sub-item, with the stadium tour's
// row and help replaced by the music's while feature flag 3 is locked;
// nullptr where the sub-item opens none.
OptionList current_option_list() {
  // With feature flag 5 locked, item 4's list is one row shorter and its sub-item 3 is a different
  // entry, the one that is number 4 in the full list. Sub-item 3 therefore opens a list only while
  // the flag is unlocked.
  const int s = sub_item();
  if (item() == 4) {
    if (s == 2) return kNamingOptions;
    if (s == 3 && feature_unlocked(kFlagSpecialTeam)) return kSpecialNamingOptions;
  } else if (item() == kOptionsItem) {
    if (s == 0) return kViewOptions;
    if (s == 9) return kSystemOptions;
    if (s == kGallerySubItem) {
      // A copy is altered because the table is constant. With the tour locked, the music's row and
      // help move from place 4 to place 3, which is the value music_value() then returns.
      OptionList list = kGalleryOptions;
      if (!feature_unlocked(kFlagStadiumTour)) {
        list.rows[kGalleryTour] = list.rows[kGalleryMusic];
        list.help[kGalleryTour] = list.help[kGalleryMusic];
      }
      return list;
    }
  }
  return {0, {}, {}};
}

bool on_gallery_list() { return item() == kOptionsItem && sub_item() == kGallerySubItem; }

// The number of values the current sub-item's option list offers: the
// gallery's loses one for each of feature flags 2 and 3 locked.
int option_list_count() {
  // Each negated flag counts as 0 or 1. The full list offers 5 values, one locked flag leaves 4
  // and two leave 3.
  if (on_gallery_list()) return kGalleryOptions.count - !feature_unlocked(kFlagHandOff) - !feature_unlocked(kFlagStadiumTour);
  return current_option_list().count;
}

// The gallery value that opens the music selection: 4, or 3 while the
// stadium tour is locked.
int music_value() { return feature_unlocked(kFlagStadiumTour) ? kGalleryMusic : kGalleryTour; }

// The sub-list row of item 6's sub-item d: d less the sub-items 1, 3 and 8
// that have no row.
int options_row(int d) { return d - (d > 1) - (d > 3) - (d > 8); }

// Needs m.layout loaded and the m.items array allocated. The entrance passes frame 0 and play mode
// 2, so the items start moving; a quick rebuild passes frame 40 and mode 0, which puts them where
// the entrance would have ended.
void create_items(int animation, int play_mode) {
  MainMenu& m = g_main_menu;
  for (int i = 0; i < kMainMenuItems; ++i) {
    m.items[i] = create_layout_item(m.layout, i, animation, play_mode, 0, 1);
    // The item's caption: the text part of its frames, in the text language.
    m.captions[i] = create_part_label(m.items[i], 0);
  }
}

// Loads the textures and the layout but creates no items yet. The textures registered here are
// given back in free_main_menu_items, so the two functions have to be changed together.
void open_main_menu() {
  MainMenu& m = g_main_menu;
  register_pack_texture(kMenuTextPack, kMenuFrameCover, 5);
  for (std::uint32_t t : {20242u, 20243u}) register_kept_texture(kMenuTextPack, t, 5);
  for (std::uint32_t t = 20245; t <= 20262; ++t) register_kept_texture(kMenuTextPack, t, 5);
  for (std::uint32_t t = 20234; t <= 20237; ++t) register_kept_texture(kMenuTextPack, t, 5);
  m.layout = load_layout(language_bundle_key(12));
  // The array has to start zeroed: main_menu_intro takes a null first entry as the sign that the
  // items are still to be created.
  m.items = new LayoutInstance*[kMainMenuItems]{};
  screen_text(kItemHelp[std::clamp(item(), 0, kMainMenuItems - 1)]);
  // When the menu is reopened onto a sub-list, open_sub_list sets the frame for that list, so the
  // plain menu frame is skipped.
  if (m.reopen_sub_list == 0) update_screen_frame(kFrameMenu);
  g_side_menu_pad[0] = 0;
  g_side_menu_pad[1] = 1;
  m.music_step = 255;
  m.prev_item = item();
}

// Called with 0 once the sub-list has taken over the screen: option B becomes 2 and the colour's
// fourth byte 0, while the item states stay as they are. Any other value sets option B back to 0
// and starts the current item's selecting animation, with the others in the normal state.
void reset_item_animations(int a) {
  MainMenu& m = g_main_menu;
  for (int i = 0; i < kMainMenuItems; ++i) {
    if (a == 0) {
      set_item_option_b(m.items[i], 2);
      static constexpr std::uint8_t kClear[4] = {255, 255, 255, 0};
      set_item_colour(m.items[i], kClear);
    } else {
      m.item_state[i] = i == item() ? kItemSelecting : kItemNormal;
      set_item_option_b(m.items[i], 0);
    }
  }
}

// Returns 1 once the entrance is over. The first calls wait for the loading screen and then create
// the items; the later ones wait for the items to reach frame 40 and for the loading screen to go,
// whichever comes last.
int main_menu_intro() {
  MainMenu& m = g_main_menu;
  if (!m.items[0]) {
    if (show_loading_screen(0) != 1) return 0;
    create_items(0, 2);
    set_screen_guides(0);
    screen_text(kItemHelp[std::clamp(item(), 0, kMainMenuItems - 1)]);
    m.loading_down = 0;
    return 0;
  }
  // The items play their entrance while the loading screen goes away.
  if (!m.loading_down) m.loading_down = static_cast<std::uint8_t>(hide_loading_screen(0) == 1);
  if (item_animation(m.items[0]) < 40 || !m.loading_down) return 0;
  for (int i = 0; i < kMainMenuItems; ++i) {
    set_item_play_mode(m.items[i], 0);
    m.item_state[i] = i == item() ? kItemSelecting : kItemNormal;
  }
  m.intro_anim = -1;
  return 1;
}

void open_sub_list();

// Rebuilds the menu without its entrance after a return from a choice. open_sub_list comes last
// because it needs the items to exist and overrides their states with the returning animation.
void main_menu_quick_build() {
  MainMenu& m = g_main_menu;
  create_items(40, 0);
  for (int i = 0; i < kMainMenuItems; ++i) m.item_state[i] = i == item() ? kItemSelecting : kItemNormal;
  reset_item_animations(0);
  set_screen_guides(2);
  show_menu_header(static_cast<std::int32_t>(kMainMenuTitle));
  open_sub_list();
}

void open_option_list();

// Returns 1 on the frame the menu may take input. A fresh opening runs step 0 until the entrance
// ends, then step 1 gives input to the items. A reopening builds everything in one call and goes
// to step 2, which waits for the picture to come back.
int main_menu_appear() {
  MainMenu& m = g_main_menu;
  switch (m.appear_step) {
    case 0:
      if (m.reopen_sub_list != 1) {
        if (!main_menu_intro()) return 0;
        m.appear_step = 1;
        return 0;
      }
      main_menu_quick_build();
      // Built again onto the option list the choice came from, when the
      // sub-item the sub-list's cursor stands on still owns one; else onto
      // the sub-list (after the view options or the language change the
      // cursor stands on the controller options, which have no list).
      if ((input_step() == kInputOptions || g_match_settings.play_mode == 10) && option_list_count() > 0) {
        // The input step is set before the list is opened because play mode 10 can lead here with
        // another step still stored.
        input_step() = kInputOptions;
        open_option_list();
      } else if (input_step() == kInputOptions) {
        input_step() = kInputSubList;
        option_value() = 0;
      }
      m.appear_step = 2;
      return 0;
    case 1:
      input_step() = kInputItems;
      m.appear_step = 0;
      return 1;
    default: {
      int done;
      // The credits are left through a screen fade, so coming back from them has to fade in, where
      // other returns take the loading screen away.
      if (on_gallery_list() && option_value() == kGalleryCredits) done = request_screen_fade(0, 21);
      else done = m.loading_down ? 1 : hide_loading_screen(0);
      if (!done) return 0;
      m.loading_down = 1;
      // A rebuilt menu stands on its sub-list at least, so whatever other input step was left over
      // is replaced by the sub-list's.
      if (input_step() != kInputOptions) input_step() = kInputSubList;
      m.appear_step = 0;
      return 1;
    }
  }
}

// Opens the current item's sub-list with the cursor on the stored sub-item. For item 6 the
// sub-item is first brought to one the cursor may stand on and then turned into a row: sub-item 7
// is row 5, as sub-items 1 and 3 have none.
void open_sub_list() {
  MainMenu& m = g_main_menu;
  const int d = std::clamp(item(), 0, kMainMenuItems - 1);
  int row = sub_item();
  if (d == kOptionsItem) {
    // The cursor stops on sub-items 2, 4 and 7; the gallery's sub-item 5 is
    // kept too, so the menu built again after the gallery's hand-off opens
    // on the gallery's list.
    const int s = sub_item();
    if (s != 2 && s != 4 && s != 7 && s != kGallerySubItem) sub_item() = 2;
    row = options_row(sub_item());
  }
  screen_text(sub_item_help());
  const SubList& list = sub_list_of(d);
  std::uint32_t ids[7];
  std::int32_t icons[7];
  for (int i = 0; i < list.count; ++i) ids[i] = list.rows[i].text, icons[i] = list.rows[i].icon;
  m.sub_list = sub_menu_create(nullptr);
  sub_menu_open_ids(m.sub_list, ids, icons, list.count);
  sub_menu_set_cursor(m.sub_list, row);
  m.sub_list_open = 1;
  set_screen_guides(2);
  show_menu_header(static_cast<std::int32_t>(kMainMenuTitle));
  // Despite its name, this state plays the items' frames 100 to 120 as the sub-list opens.
  // animate_main_menu then ends it by calling reset_item_animations(0).
  for (std::uint8_t& s : m.item_state) s = kItemReturning;
  update_screen_frame(kFrameSubList);
  // For the gallery the mark is left standing so that open_option_list can tell a rebuilt menu
  // from a newly opened list. It clears the mark itself.
  if (!on_gallery_list()) m.reopen_sub_list = 0;
}

// The early return also protects the clamp below, whose upper bound would be -1 for an empty list.
void show_option_help() {
  const OptionList list = current_option_list();
  if (list.count == 0) return;
  screen_text(list.help[std::clamp(option_value(), 0, list.count - 1)]);
}

// The sub-list must be open already, since the new list is created from it. The stored value is
// clamped rather than reset, so a rebuilt menu comes back to the row the choice was made on.
void open_option_list() {
  MainMenu& m = g_main_menu;
  set_screen_guides(2);
  const OptionList list = current_option_list();
  // The count comes from the sub-item, also when the menu is built again
  // straight onto its option list (the gallery's return sets no count).
  const int count = option_list_count();
  option_count() = count;
  option_value() = std::clamp(option_value(), 0, std::max(count - 1, 0));
  m.option_list = sub_menu_create(m.sub_list);
  sub_menu_open_ids(m.option_list, list.rows, nullptr, count);
  sub_menu_set_cursor(m.option_list, option_value());
  show_option_help();
  // Only a newly opened gallery list asks for the gallery's music. After a rebuild no switch is
  // requested, and whatever is playing goes on.
  if (on_gallery_list() && m.reopen_sub_list == 0) m.music_step = kMusicToGallery;
  m.reopen_sub_list = 0;
}

// The pointer is cleared right after closing so that free_main_menu_items does not close the list
// a second time. The help goes back to the sub-item's, and leaving the gallery asks for the menu
// music again.
void close_option_list() {
  MainMenu& m = g_main_menu;
  sub_menu_close(m.option_list);
  m.option_list = nullptr;
  screen_text(sub_item_help());
  option_value() = 0;
  if (on_gallery_list()) m.music_step = kMusicToMenu;
}

// Opens the current sub-item's option list on value 0.
void request_option_list() {
  // Nothing is opened here. The request is carried out by main_menu_redraw in the same frame, and
  // main_menu_input takes no keys while it is pending.
  option_value() = 0;
  option_count() = option_list_count();
  input_step() = kInputOptions;
  g_main_menu.screen_flags = kOpenOptionList;
}

// Returns the screen to the main items: their states and option B are restored, the overlay's
// animation starts again from frame 0, and the guides, header and help change back.
void close_sub_list() {
  MainMenu& m = g_main_menu;
  sub_menu_close(m.sub_list);
  m.sub_list = nullptr;
  m.sub_list_open = 0;
  reset_item_animations(1);
  main_menu_overlay(1);
  set_screen_guides(0);
  set_menu_header_text(0);
  screen_text(kItemHelp[std::clamp(item(), 0, kMainMenuItems - 1)]);
  // The sub-list's frame is released before the menu's is requested, so that the two do not
  // overlap.
  release_screen_frame();
  update_screen_frame(kFrameMenu);
}

// Handles one frame of input on the main items and returns 2 when the item itself is the choice. A
// direction takes precedence, so a decide pressed in the same frame is ignored.
std::int32_t main_list_input(int) {
  MainMenu& m = g_main_menu;
  const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
  if (dir == kMenuUp || dir == kMenuDown) {
    SD_call(kSoundMenuCursor);
    m.prev_item = item();
    m.item_state[std::clamp(item(), 0, kMainMenuItems - 1)] = kItemLeaving;
    const int cur = item();
    // The cursor visits items 0, 6 and 8 only. Down goes 0, 6, 8, 0 and up goes 0, 8, 6, 0; from
    // any other item either direction leads to 0.
    if (dir == kMenuDown) item() = cur == 0 ? 6 : cur == 6 ? 8 : 0;
    else item() = cur == 0 ? 8 : cur == 8 ? 6 : 0;
    m.item_state[item()] = kItemSelecting;
    m.screen_flags = kRedrawItemHelp;
    return 0;
  }
  if (button == kMenuDecide) {
    SD_call(kSoundMenuDecide);
    if (item() == 5 || item() == 8) return 2;
    // Items 1 to 3 open with the cursor on sub-item 1, the others on 0. For item 6, open_sub_list
    // then moves the 0 to sub-item 2.
    sub_item() = (item() >= 1 && item() <= 3) ? 1 : 0;
    m.screen_flags = kOpenSubList;
    input_step() = kInputSubList;
  }
  return 0;
}

// Returns 2 when the sub-item is the final choice. Up and down move only among sub-items 2, 4 and
// 7, in a ring; another sub-item keeps its value.
std::int32_t sub_list_input(int) {
  MainMenu& m = g_main_menu;
  const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
  if (dir == kMenuUp || dir == kMenuDown) {
    const int s = sub_item();
    if (dir == kMenuUp) sub_item() = s == 2 ? 7 : s == 4 ? 2 : s == 7 ? 4 : s;
    else sub_item() = s == 2 ? 4 : s == 4 ? 7 : s == 7 ? 2 : s;
    m.screen_flags = kRedrawSubItem;
    SD_call(kSoundMenuCursor);
    return 0;
  }
  if (button == kMenuBack) {
    SD_call(kSoundMenuBack);
    m.screen_flags = kCloseSubList;
    input_step() = kInputItems;
    return 0;
  }
  // Deciding waits for the music to settle, because closing the gallery's list may have left a
  // switch back to the menu music under way.
  if (button == kMenuDecide && m.music_step == kMusicIdle) {
    SD_call(kSoundMenuDecide);
    // Items 4 and 6 open an option list for some sub-items; everything
    // else is the choice.
    if (option_list_count() == 0) return 2;
    request_option_list();
  }
  return 0;
}

// Returns 2 when the chosen value leaves the menu. Back waits for an idle music step, as closing
// the gallery's list starts a switch of its own. Decide need not wait here, since close_main_menu
// holds the exit until the switch is done.
std::int32_t option_list_input() {
  MainMenu& m = g_main_menu;
  const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
  if (dir == kMenuUp || dir == kMenuDown) {
    option_value() = step_wrapped(dir, option_value(), 0, std::max(option_count() - 1, 0));
    m.screen_flags = kRedrawOption;
    SD_call(kSoundMenuCursor);
    return 0;
  }
  if (button == kMenuBack && m.music_step == kMusicIdle) {
    SD_call(kSoundMenuBack);
    input_step() = kInputSubList;
    m.screen_flags = kCloseOptionList;
    return 0;
  }
  if (button == kMenuDecide) {
    SD_call(kSoundMenuDecide);
    // The music selection runs on top of the menu instead of leaving it. The list is dimmed and
    // input passes to music_selection_screen; main_menu_input undoes both when that returns 1.
    if (on_gallery_list() && option_value() == music_value()) {
      sub_menu_set_dimmed(m.option_list, 1);
      input_step() = kInputMusic;
      return 0;
    }
    return 2;
  }
  return 0;
}

// The music switch between the menu music and the gallery's, one step a
// frame: a music starts only once the music channel is idle.
void step_menu_music() {
  // Going to the gallery, step 2 stops the menu music and becomes 3; step 3 waits for the channel,
  // starts the gallery's music and sets idle. Steps 0 and 1 do the same the other way.
  MainMenu& m = g_main_menu;
  if (m.music_step == kMusicIdle) return;
  const bool to_gallery = m.music_step >= kMusicToGallery;
  const SoundId from = to_gallery ? kMenuMusic : kMenuMusicGallery;
  if (m.music_step == kMusicToMenu || m.music_step == kMusicToGallery) {
    if (!sound_slot_idle(from)) SD_stop(from);
    // Relies on each waiting step being numbered one above its request.
    ++m.music_step;
    return;
  }
  if (!sound_slot_idle(kMenuMusicChannel)) return;
  SD_call(to_gallery ? kMenuMusicGallery : kMenuMusic);
  m.music_step = kMusicIdle;
}

// The overlay's pictures come from the texture pack of language text key
// 236, its items from sets 1 to 4 of the screen frames' layout.
constexpr int kOverlayTextPack = 236;
// The overlay's pictures are numbered in a row from here, one per overlay item.
constexpr std::uint32_t kOverlayFirstTexture = 20229;
constexpr int kOverlayFirstSet = 1;
constexpr int kOverlayDelaySeconds = 5;
constexpr int kOverlayBuilt = 2;

}  // namespace

// Request 0 advances the overlay by a frame, 1 restarts its animation and 2 frees it. It is built
// late, after a delay and once its texture pack is ready, so a short visit to the menu may end
// before it exists.
void main_menu_overlay(int request) {
  MainMenuOverlay& o = g_main_menu_overlay;
  if (request == 1) {
    for (LayoutInstance* it : o.items) {
      set_item_animation(it, 0);
      set_item_play_mode(it, 2);
    }
    return;
  }
  // Setting the step back to 0 makes the next visit count the delay from the start.
  if (request == 2) {
    for (LayoutInstance*& it : o.items) it = free_layout_item(it);
    o.layout = nullptr;
    o.step = 0;
    return;
  }
  switch (o.step) {
    case 0:
      o.frames = 0;
      o.step = 1;
      return;
    case 1:
      ++o.frames;
      // The comparison is strict: at 60 frames a second the limit is 300, so building can begin on
      // the 301st counted frame. If the pack is not ready then, the test is repeated each frame.
      if (o.frames <= frames_per_second() * kOverlayDelaySeconds) return;
      if (resource_ready(static_cast<std::int32_t>(language_key_file(kOverlayTextPack))) != 1) return;
      for (int i = 0; i < kMainMenuOverlayItems; ++i)
        register_kept_texture(kOverlayTextPack, kOverlayFirstTexture + static_cast<std::uint32_t>(i), 9);
      o.layout = load_layout(language_bundle_key(1));
      for (int i = 0; i < kMainMenuOverlayItems; ++i)
        o.items[i] = create_layout_item(o.layout, kOverlayFirstSet + i, 0, 2, 0, 1);
      o.step = kOverlayBuilt;
      return;
    default: return;
  }
}

namespace {

// Drives each item by comparing its current frame with the range its state owns: 41 to 45
// selecting, 45 to 95 selected, 96 to 100 leaving, 40 normal and 100 to 120 returning. An item
// outside its range is put at the range's start; one that has stopped inside it is set playing
// again. The last item is left out of the loop.
void animate_main_menu() {
  MainMenu& m = g_main_menu;
  if (!m.items) return;
  for (int i = 0; i < kMainMenuItems - 1; ++i) {
    LayoutInstance* it = m.items[i];
    const int a = item_animation(it);
    const bool stopped = item_play_state(it) == 0;
    switch (m.item_state[i]) {
      case kItemSelecting:
        if (a >= 41 && a <= 44) {
          if (stopped) set_item_play_mode(it, 2);
        } else if (a == 45) {
          // Frame 45 ends the selecting range and begins the selected one, so the state changes
          // without a jump in the animation.
          m.item_state[i] = kItemSelected;
        } else {
          set_item_animation(it, 41);
          set_item_play_mode(it, 2);
        }
        break;
      case kItemSelected:
        // While an item stays selected, option A changes at both ends of the range, to 0 at frame
        // 45 and to 1 at frame 95.
        if (a == 45) set_item_option_a(it, 0);
        if (a == 95) set_item_option_a(it, 1);
        break;
      case kItemLeaving:
        if (a >= 96 && a <= 99) {
          if (stopped) set_item_play_mode(it, 2);
        } else if (a == 100) {
          // The item stops on its last leaving frame and keeps this state until the cursor or a
          // list change gives it another.
          set_item_play_mode(it, 0);
        } else {
          set_item_option_a(it, 0);
          set_item_animation(it, 96);
          set_item_play_mode(it, 2);
        }
        break;
      case kItemNormal: set_item_animation(it, 40); break;
      default:
        if (a >= 100 && a <= 119) {
          if (stopped) set_item_play_mode(it, 2);
        } else if (a == 120) {
          // The first item to reach frame 120 ends the returning animation for the whole menu, so
          // the items after it in this loop are already handled in their new state.
          reset_item_animations(0);
          set_item_play_mode(it, 0);
          for (int k = 0; k < kMainMenuItems; ++k) m.item_state[k] = k == item() ? kItemSelecting : kItemNormal;
        } else {
          set_item_option_a(it, 0);
          set_item_animation(it, 100);
          set_item_play_mode(it, 2);
        }
        break;
    }
  }
  main_menu_overlay(0);
  // The last item has no state of its own and copies the frame of item 0, after that item has been
  // updated.
  set_item_animation(m.items[9], item_animation(m.items[0]));
  step_menu_music();
}

// Takes the menu apart in reverse order of building: the option list before the sub-list it was
// created from, each caption before its item, and the layout items before the textures. Cleared
// pointers let it run when a list was not open.
void free_main_menu_items() {
  MainMenu& m = g_main_menu;
  if (m.option_list) sub_menu_close(m.option_list);
  m.option_list = nullptr;
  if (m.sub_list) sub_menu_close(m.sub_list);
  m.sub_list = nullptr;
  m.sub_list_open = 0;
  if (m.items) {
    for (int i = 0; i < kMainMenuItems; ++i) {
      m.captions[i] = free_part_label(m.captions[i]);
      m.items[i] = free_layout_item(m.items[i]);
    }
    delete[] m.items;
    m.items = nullptr;
  }
  // The frame is released only while the menu's cover is still the one shown; after a sub-list has
  // replaced it, the frame is left alone.
  if (screen_cover_texture() == kMenuFrameCover) release_screen_frame();
  main_menu_overlay(2);
  release_kept_textures();
  release_pack_texture(kMenuTextPack, kMenuFrameCover);
}

}  // namespace

// At a session's end the 2D layer below (glyph cache, layouts, sub-menu
// nodes) is already back at its start: the menu's objects are dropped with
// it, not freed (freeing the item captions gave their glyph cells back to
// the freed cache).
void reset_main_menu() {
  g_main_menu = MainMenu{};
  g_main_menu_overlay = MainMenuOverlay{};
}

// Carries out the pending request and then animates the menu. run_main_menu calls it after the
// input, so a key's effect shows in the same frame. Clearing the flag afterwards is what lets
// main_menu_input read keys again.
void main_menu_redraw() {
  MainMenu& m = g_main_menu;
  // Every request is done in one frame.
  switch (m.screen_flags) {
    case 0: break;
    case kRedrawItemHelp:
      screen_text(kItemHelp[std::clamp(item(), 0, kMainMenuItems - 1)]);
      break;
    case kOpenSubList:
      open_sub_list();
      break;
    case kRedrawSubItem:
      screen_text(sub_item_help());
      // Item 6 has sub-items without a row, so its cursor position must be converted; elsewhere
      // sub-item and row are the same number.
      sub_menu_set_cursor(m.sub_list, item() == 6 ? options_row(sub_item()) : sub_item());
      break;
    case kCloseSubList:
      close_sub_list();
      break;
    case kOpenOptionList:
      open_option_list();
      break;
    case kRedrawOption:
      sub_menu_set_cursor(m.option_list, option_value());
      show_option_help();
      break;
    case kCloseOptionList:
      close_option_list();
      break;
    default: break;
  }
  m.screen_flags = 0;
  animate_main_menu();
}

// Sends the frame's input to the list that owns it and returns 2 once a choice leaves the menu. A
// request not yet carried out blocks input, since the list it concerns may not exist yet.
std::int32_t main_menu_input(int pad) {
  if (g_main_menu.screen_flags != 0) return 0;
  switch (input_step()) {
    case kInputItems: return main_list_input(pad);
    case kInputSubList: return sub_list_input(pad);
    case kInputOptions: return option_list_input();
    default:
      // The order of the tests matters: the music selection is not run until the switch to the
      // gallery's music has finished.
      if (g_main_menu.music_step != kMusicIdle || music_selection_screen() != 1) return 0;
      sub_menu_set_dimmed(g_main_menu.option_list, 0);
      input_step() = kInputOptions;
      return 0;
  }
}

// Returns 1 once the menu is closed and freed. The first call records a possible naming request;
// later calls keep drawing the menu, wait for the music switch and then run the transition that
// suits the destination.
std::int32_t close_main_menu(int) {
  MainMenu& m = g_main_menu;
  FrontEnd& f = g_front_end;
  if (m.close_step == 0) {
    // Items 1 to 3 ask for their naming step straight from the sub-list.
    f.match_from_sub_list = 0;
    // Rows are items and columns sub-items, and 0 means no request. Item 3 with sub-item 2 gives
    // request 1, and match_from_sub_list then sends the flow to screen 4 instead of a play mode's
    // screen.
    static constexpr std::int32_t kEntryRequests[4][3] = {{0, 0, 0}, {0, 5, 0}, {0, 3, 0}, {0, 2, 1}};
    if (item() >= 1 && item() <= 3 && sub_item() >= 0 && sub_item() <= 2) {
      const std::int32_t request = kEntryRequests[item()][sub_item()];
      if (request != 0) f.text_entry_request = request, f.match_from_sub_list = 1;
    }
    screen_text(0);
    m.close_step = 1;
    return 0;
  }
  main_menu_redraw();
  if (m.music_step != kMusicIdle) return 0;
  const std::uint32_t cover = screen_cover_texture();
  int done;
  if (input_step() == kInputItems) {
    // At this level idle_frames is still non-zero only if the menu timed out, because a choice
    // clears it. The timeout fades the screen; a chosen item waits for the loading screen call.
    done = m.idle_frames != 0 ? request_screen_fade(1, 42) : hide_loading_screen(0);
  } else if (item() == 4) {
    // The locked list lacks one row before these two entries, so they are sub-items 3 and 4 there
    // and 4 and 5 in the full list.
    const int first_screen = feature_unlocked(kFlagSpecialTeam) ? 4 : 3;
    const bool to_screen = sub_item() == first_screen || sub_item() == first_screen + 1;
    done = to_screen ? hide_loading_screen(0) : start_screen_fade(cover);
  } else if (on_gallery_list() && option_value() == kGalleryTour && feature_unlocked(kFlagStadiumTour)) {
    done = hide_loading_screen(0);
  } else if (on_gallery_list() && option_value() == kGalleryCredits) {
    done = request_screen_fade(1, 8);
  } else {
    done = start_screen_fade(cover);
  }
  if (!done) return 0;
  // Freeing waits until the transition reports done, because the menu is still being drawn up to
  // that point.
  free_main_menu_items();
  m.screen_flags = 0;
  m.close_step = 0;
  return 1;
}

namespace {

constexpr std::uint32_t kQuitQuestion = 0x3850017, kQuitYes = 0x6C0006, kQuitNo = 0x6C0007;

// Builds the question with yes as row 0 and no as row 1, the order quit_confirm's answer relies
// on. Returns nullptr when no window could be created.
MenuWindow* quit_confirm_window() {
  MenuWindow* w = window_create_default();
  if (!w) return nullptr;
  MenuWindowContent content;
  content.title = {kContentTextId, nullptr, kQuitQuestion};
  content.rows[0] = {kContentTextId, nullptr, kQuitYes};
  content.rows[1] = {kContentTextId, nullptr, kQuitNo};
  content.gap_title = 5.0f;
  content.gap_rows = 10.0f;
  window_set_depth(w, 1000.0f);
  window_set_contents(w, &content);
  window_open_zoom(w);
  return w;
}

}  // namespace

// Returns 0 while the question is open, 1 for no or back and 2 for yes. The window is released
// before an answer is returned, and the step goes back to 0 so that the next call asks afresh.
std::int32_t quit_confirm() {
  QuitConfirm& q = g_quit_confirm;
  if (q.step == 0) {
    // The cursor starts on no, so a decide pressed straight away does not quit.
    q.answer = 1;
    q.window = quit_confirm_window();
    // The step is still 0 here, so a failed creation is tried again on the next frame.
    if (!q.window) return 0;
    q.step = 1;
  }
  std::int32_t result = 0;
  if (g_menu_words.dir[0] & (kMenuUp | kMenuDown)) {
    // With two rows, up and down both lead to the other one: 1 becomes 0 and 0 becomes 1.
    q.answer ^= 1;
    SD_call(kSoundMenuCursor);
  }
  if (g_menu_words.button[0] == kMenuDecide) {
    SD_call(kSoundMenuDecide);
    result = q.answer == 0 ? 2 : 1;
  } else if (g_menu_words.button[0] == kMenuBack) {
    SD_call(kSoundMenuBack);
    result = 1;
  }
  if (result != 0) {
    window_release(q.window);
    q.window = nullptr;
    q.step = 0;
    return result;
  }
  window_set_cursor(q.window, q.answer);
  window_set_visible(q.window, 1);
  window_update(q.window);
  return 0;
}

// Steps 0 and 1 open the menu and let it appear, and step 2 takes input. From there step 3 leaves
// for a restart, step 4 for the chosen screen, steps 5 and 6 for the title after a long idle time,
// and step 100 asks about quitting. It returns 2 only when a choice has been made and the menu is
// closed.
std::int32_t run_main_menu(int pad, std::uint16_t* screen) {
  MainMenu& m = g_main_menu;
  switch (m.step) {
    case 0:
      open_main_menu();
      main_menu_redraw();
      m.step = 1;
      return 0;
    case 1:
      main_menu_overlay(0);
      if (main_menu_appear()) {
        release_pack_texture(kMenuTextPack, 20241);
        release_pack_texture(kMenuTextPack, 20159);
        m.idle_frames = 0;
        m.step = 2;
      }
      return 0;
    case 2: {
      if (main_menu_input(pad) == 2) {
        m.idle_frames = 0;
        // Only a choice that may come back to its list sets reopen_sub_list. Item 5 and the quit
        // question clear it, so a later opening plays the entrance.
        if (item() == 5) m.step = 3, m.reopen_sub_list = 0;
        else if (item() == 8) m.step = 100, m.reopen_sub_list = 0;
        else m.reopen_sub_list = 1, m.step = 4;
      }
      // Idle time counts on the main items alone; an open list or any key puts it back to 0. At 60
      // frames a second the limit of 180 seconds is 10800 frames.
      if (input_step() == kInputItems) {
        const bool quiet = g_menu_words.dir[0] == 0 && g_menu_words.button[0] == 0;
        m.idle_frames = quiet ? m.idle_frames + 1 : 0;
        if (m.idle_frames >= frames_per_second() * 180) {
          g_match_settings.play_mode = 0;
          SD_stop(kMenuMusic);
          m.step = 5;
        }
      } else {
        m.idle_frames = 0;
      }
      main_menu_redraw();
      return 0;
    }
    case 3:
      if (item() == 5) g_match_settings.play_mode = 12;
      if (close_main_menu(pad) == 1) {
        m.step = 0;
        set_front_end_state(kFrontEndRestart);
      }
      return 0;
    case 4:
      if (close_main_menu(pad) != 1) return 0;
      m.step = 0;
      // Screen 1 is where run_menu_screen turns the choice into a play mode. The pointer may be
      // null, and then only the return value tells of the choice.
      if (screen) *screen = 1;
      return 2;
    case 5:
      if (close_main_menu(pad) == 1) m.step = 6;
      return 0;
    case 6:
      m.idle_frames = 0;
      m.step = 0;
      g_match_settings.play_mode = 255;
      set_front_end_state(kFrontEndToTitle);
      return 0;
    default: {
      const std::int32_t r = quit_confirm();
      if (r == 1) {
        set_item_play_mode(m.items ? m.items[8] : nullptr, 2);
        m.step = 2;
      } else if (r == 2) {
        request_quit(0);
      } else {
        // Item 8 is held still while the question is open, and set playing again when the answer
        // is no.
        set_item_play_mode(m.items ? m.items[8] : nullptr, 0);
      }
      main_menu_redraw();
      return 0;
    }
  }
}

// The screen flows after the main menu.
namespace {

// Screen 1: the main-menu choice becomes a play mode and a screen.
void apply_main_menu_choice() {
  // Works in two stages: the item selects the play mode, then the mode selects the screen. A
  // naming request from the sub-list goes to screen 4 before the second stage is reached.
  FrontEnd& f = g_front_end;
  std::uint32_t& mode = g_match_settings.play_mode;
  switch (item()) {
    case 0:
      if (sub_item() >= 0 && sub_item() <= 2) mode = 0;
      else if (sub_item() == 3) mode = 7;
      break;
    case 1: mode = 4; break;
    case 2: mode = 1; break;
    case 3: mode = 2; break;
    case 4: mode = 5; break;
    case 6: mode = 6; break;
    default: break;
  }
  if (f.match_from_sub_list == 1) {
    f.menu_screen = 4;
    return;
  }
  switch (mode) {
    case 0:
    // Sub-items 1 and 2 have their sides preset and skip the side select through screen 7; the
    // others go to screen 5.
    case 7: f.menu_screen = (sub_item() == 1 || sub_item() == 2) ? 7 : 5; break;
    case 1: f.menu_screen = 10; break;
    case 2: f.menu_screen = 9; break;
    case 4: f.menu_screen = 11; break;
    case 5: f.menu_screen = 12; f.flow_step = 0; break;
    case 6: f.menu_screen = 13; break;
    default: break;
  }
}

// The transition in place of a naming step, then the team selection again.
void naming_transition(int team_step) {
  // Waits for the transition, which also clears the naming request. The grids are then opened
  // again before the flow returns to the step passed in.
  if (!entry_request_transition()) return;
  team_selection_open();
  g_front_end.flow_step = team_step;
}

// Screen 5: side select, teams, kits, match settings, then the match.
void side_select_match_flow() {
  // Steps 0, 1, 4 and 5 are the side select, teams, kits and settings, with back leading to the
  // one before. Step 2 is a detour when the team selection leaves a naming request, and it returns
  // to step 1. Steps 6 and 7 are used by play mode 7 only.
  FrontEnd& f = g_front_end;
  switch (f.flow_step) {
    case 0: {
      const int r = side_select_step();
      if (r == 1) back_to_main_menu();
      else if (r == 2) f.flow_step = 1, update_screen_frame(kFramePanel);
      return;
    }
    case 1: {
      const int r = team_selection_step();
      if (r == 1) f.flow_step = 0, update_screen_frame(kFrameSubList);
      else if (r == 2) f.flow_step = f.text_entry_request != 0 ? 2 : 4;
      return;
    }
    case 2: naming_transition(1); return;
    case 4: {
      const int r = kit_selection_screen(3);
      if (r == 1) f.flow_step = 1;
      else if (r == 2) f.flow_step = 5;
      return;
    }
    case 5: {
      const int r = match_settings_screen();
      if (r == 1) f.flow_step = 4;
      else if (r == 2 && g_match_settings.play_mode == 7) f.flow_step = 6;
      else if (r == 2) f.flow_step = 0, f.menu_screen = 3;
      return;
    }
    case 6:
      // The figure hand-off is run only if the figure mode has changed; otherwise the flow goes
      // straight to the match. Either way the menu music is stopped before screen 3.
      if (figure_mode_changed()) {
        team_settings_handoff_setup();
        g_figure_handoff.from_groups = 1;
        f.flow_step = 7;
      } else {
        SD_stop(kMenuMusic);
        f.flow_step = 0;
        f.menu_screen = 3;
      }
      return;
    case 7:
      if (figure_handoff_step()) {
        SD_stop(kMenuMusic);
        g_figure_handoff.from_groups = 0;
        f.team_settings_pending = 0;
        f.flow_step = 0;
        f.menu_screen = 3;
        // The sides are committed after the hand-off has finished, once its flags are cleared.
        commit_side_assignment();
      }
      return;
    default: f.flow_step = 0; return;
  }
}

// Screen 7: the preset sides (controller 0 on the left, and controller 1
// on the right unless sub-item 1), teams, kits, and the match with the
// stored settings.
void preset_sides_match_flow() {
  FrontEnd& f = g_front_end;
  switch (f.flow_step) {
    case 0:
      default_sides_one_or_two(sub_item() != 1);
      // No side select runs here, so its confirmed result is filled in by hand. The fall-through
      // then starts the team selection in the same frame.
      f.screen_result = 2;
      update_screen_frame(kFramePanel);
      f.flow_step = 1;
      [[fallthrough]];
    case 1: {
      const int r = team_selection_step();
      if (r == 1) {
        // Backing out of the teams leads to the main menu, since this flow has no side select to
        // go back to.
        f.flow_step = 0;
        update_screen_frame(kFrameSubList);
        back_to_main_menu();
      } else if (r == 2) {
        f.flow_step = f.text_entry_request != 0 ? 2 : 3;
      }
      return;
    }
    case 2: naming_transition(1); return;
    case 3: {
      const int r = kit_selection_screen(3);
      if (r == 1) f.flow_step = 1;
      else if (r == 2) SD_stop(kMenuMusic), f.flow_step = 4;
      return;
    }
    // Stands in for the settings screen: the rows get their defaults, the result is set to
    // confirmed, and only then are the rows applied. Applying first would store rows that had not
    // been filled.
    default:
      // The stored options take effect without the settings screen.
      match_settings_defaults();
      f.screen_result = 2;
      match_settings_apply();
      f.flow_step = 0;
      f.menu_screen = 3;
      f.team_settings_before_match = 1;
      return;
  }
}

// Screen 4: a naming step asked for straight from the main menu's lists.
void entry_request_screen() {
  // Once the pads are rebuilt, the request and its mark are cleared before returning to the menu;
  // left set, the mark would send the next choice to this screen again.
  FrontEnd& f = g_front_end;
  if (!rebuild_menu_pads_transition(0)) return;
  f.match_from_sub_list = 0;
  f.text_entry_request = 0;
  back_to_main_menu();
}

// Screen 12: the play-mode 5 group: side select, teams, its own settings,
// then the match; its settings are reset whenever the group ends.
void left_side_match_flow() {
  FrontEnd& f = g_front_end;
  const bool flag5 = feature_unlocked(5) != 0;
  // Used for the sub-items that fix the player's side: the side select still runs, but with its
  // moves locked.
  auto lock_sides = [] {
    g_side_select.option_floor = 1;
    g_side_select.moves_locked = 1;
  };
  switch (f.flow_step) {
    case 0: {
      const int s = sub_item();
      const int value = g_front_end.main_menu_choice[2];
      if (s == 0) {
        f.flow_step = 2;
      } else if (s == 1) {
        lock_sides();
        f.flow_step = 2;
      } else if (s == 2 || (s == 3 && flag5)) {
        lock_sides();
        // Option value 1 asks for a naming step, request 8 for sub-item 2 and 9 for sub-item 3,
        // and goes to screen 4 by way of step 1. Other values go directly to the side select.
        if (value == 1) f.text_entry_request = s == 2 ? 8 : 9, f.flow_step = 1;
        else f.flow_step = 2;
      } else {
        // The remaining sub-items need no teams, so both sides' ids are cleared in the settings
        // and in the match teams before the flow jumps to its end.
        g_match_settings.team_ids[0] = g_match_settings.team_ids[1] = 0;
        g_match_teams.ids[0] = g_match_teams.ids[1] = 0;
        f.flow_step = 10;
      }
      start_side_select();
      return;
    }
    case 1:
      f.menu_screen = 4;
      f.flow_step = 2;
      return;
    case 2: {
      const int r = side_select_step();
      if (r == 1) f.flow_step = 0, back_to_main_menu();
      else if (r == 2 && sub_item() == 0) f.flow_step = 3, update_screen_frame(kFramePanel);
      else if (r == 2) f.flow_step = 10;
      return;
    }
    case 3: {
      const int r = team_selection_step();
      if (r == 1) f.flow_step = 2, update_screen_frame(kFrameSubList);
      else if (r == 2) f.flow_step = f.text_entry_request == 0 ? 6 : 4;
      return;
    }
    case 4:
      // The transition clears the naming request, so the next confirmed team selection goes on to
      // the settings instead of coming back here.
      if (entry_request_transition()) f.flow_step = 3;
      return;
    case 6: {
      const int r = mode5_settings_screen();
      if (r == 1) f.flow_step = 3;
      else if (r == 2) f.flow_step = 8;
      return;
    }
    case 8:
      // As in the ordinary match flow, a changed figure mode needs the hand-off first; an
      // unchanged one goes directly to the closing step.
      if (figure_mode_changed()) {
        team_settings_handoff_setup();
        g_figure_handoff.from_groups = 1;
        f.flow_step = 9;
      } else {
        f.flow_step = 10;
      }
      return;
    case 9:
      if (figure_handoff_step()) {
        commit_side_assignment();
        g_figure_handoff.from_groups = 0;
        f.team_settings_pending = 0;
        f.flow_step = 10;
      }
      return;
    // The common end of the group, reached as step 10. The mode's settings are reset here, and
    // screen 3 reports that the menus are finished.
    default:
      reset_match_settings_after_mode5();
      set_menu_header_text(0);
      f.flow_step = 0;
      f.menu_screen = 3;
      return;
  }
}

// Screen 11: side select, then the career's settings; leaves for mode 7.
void career_entry_flow() {
  // Step 0 starts the side select once. Backing out of the settings returns to step 1, so the side
  // select is taken up again without being restarted.
  FrontEnd& f = g_front_end;
  switch (f.flow_step) {
    case 0: start_side_select(); f.flow_step = 1; return;
    case 1: {
      const int r = side_select_step();
      if (r == 1) f.flow_step = 0, back_to_main_menu();
      else if (r == 2) f.flow_step = 2, update_screen_frame(kFramePanel);
      return;
    }
    default: {
      const int r = career_settings_screen(0);
      if (r == 1) update_screen_frame(kFrameSubList), f.flow_step = 1;
      else if (r == 2) set_menu_header_text(0), f.flow_step = 0, set_front_end_state(kFrontEndToCompetition);
      return;
    }
  }
}

// Screen 10: the cup's settings, then its set-up; leaves for mode 7.
void cup_entry_flow() {
  FrontEnd& f = g_front_end;
  // Back from the set-up returns to the settings at step 1, without repeating the side select
  // start or the frame update of step 0.
  switch (f.flow_step) {
    case 0:
      start_side_select();
      update_screen_frame(kFramePanel);
      f.flow_step = 1;
      return;
    case 1: {
      const int r = cup_settings_screen();
      if (r == 1) f.flow_step = 0, back_to_main_menu();
      else if (r == 2) f.flow_step = 2;
      return;
    }
    default: {
      const int r = competition_setup_screen();
      if (r == 1) f.flow_step = 1;
      else if (r == 2) f.flow_step = 0, set_front_end_state(kFrontEndToCompetition);
      return;
    }
  }
}

// Screen 9: play mode 2's settings, then its set-up; a back from the set-up
// starts again at the settings; leaves for mode 7.
void league_entry_flow() {
  // Two flags in g_competition_flow, not flow_step, tell the settings from the set-up. Step 0 sets
  // them for the settings; after that just one of them is set at a time.
  FrontEnd& f = g_front_end;
  CompetitionFlow& c = g_competition_flow;
  if (f.flow_step == 0) {
    c.list_active = 1;
    c.setup_active = 0;
    update_screen_frame(kFramePanel);
    f.flow_step = 1;
    return;
  }
  if (c.list_active) {
    const int r = league_settings_screen();
    if (r == 1) {
      f.flow_step = 0;
      back_to_main_menu();
      return;
    }
    if (r != 2) return;
    c.list_active = 0;
    // The set-up block below tests this flag in the same call, so its first frame follows the
    // confirmed settings without a gap.
    c.setup_active = 1;
  }
  if (c.setup_active) {
    const int r = competition_setup_screen();
    if (r == 1) {
      // The stored result is cleared before the settings open again; step 0 then puts the two
      // flags back.
      f.screen_result = kScreenResultNone;
      f.flow_step = 0;
    } else if (r == 2) {
      c.list_active = 1;
      c.setup_active = 0;
      f.flow_step = 0;
      set_front_end_state(kFrontEndToCompetition);
    }
  }
}

}  // namespace

// Takes four calls: the first closes the guides and clears the pad bindings, two more only count,
// and the fourth rebuilds the bindings and returns 1. It also drops the pending naming request and
// leaves 1 in screen_result.
std::int32_t entry_request_transition() {
  FrontEnd& f = g_front_end;
  switch (f.transition_step) {
    case 0:
      set_screen_guides(kCloseGuides);
      clear_pad_bindings();
      f.transition_step = 1;
      return 0;
    case 1:
    case 2: ++f.transition_step; return 0;
    default:
      build_pad_bindings();
      f.text_entry_request = 0;
      f.transition_step = 0;
      f.screen_result = 1;
      return 1;
  }
}

// Runs one frame of the current screen. Only screen 3 returns 2, which is how a flow reports its
// end; a number without a case does nothing and returns 0.
std::int32_t run_menu_screen() {
  FrontEnd& f = g_front_end;
  switch (f.menu_screen) {
    case 0: run_main_menu(0, &f.menu_screen); return 0;
    case 1: apply_main_menu_choice(); return 0;
    case 3: return 2;
    case 4: entry_request_screen(); return 0;
    case 5: side_select_match_flow(); return 0;
    case 7: preset_sides_match_flow(); return 0;
    case 12: left_side_match_flow(); return 0;
    case 13: options_group(); return 0;
    case 9: league_entry_flow(); return 0;
    case 10: cup_entry_flow(); return 0;
    case 11: career_entry_flow(); return 0;
    default: return 0;
  }
}

// Only forgets the window pointer and does not release the window, so it belongs with resets that
// also clear the window layer's memory. The next quit_confirm call starts at step 0.
void reset_quit_confirm() {
  g_quit_confirm = QuitConfirm{};
}
