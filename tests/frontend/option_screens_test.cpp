/*
 * Steps the view option, music selection and mode 5 settings screens by direct calls, with no game
 * loop behind them, and checks the globals they leave. A simulated frame begins by overwriting the
 * menu pad words and emptying the sound queues, and then calls the screen's function, so a check
 * made afterwards sees what that call did. The screens keep their progress in globals, so the
 * fixture resets the front end, the match settings and the game data around each test, and lays
 * out a fresh game data image on the heap for the stored options.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/frontend.h"
#include "frontend/match_screens.h"
#include "frontend/menu_screens.h"
#include "frontend/mode5_settings.h"
#include "frontend/option_screens.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "core/fade.h"
#include "core/memory_area.h"
#include "sound/sound_commands.h"
#include "ui2d/menu_sounds.h"

namespace {

// The sounds a frame started (SD_call), read from the sound command queue.
std::vector<std::uint32_t> frame_sounds() {
  // The loop stops at the queue's length or at kSoundQueueEntries, whichever is smaller, so an
  // oversized length does not read past that many entries.
  std::vector<std::uint32_t> out;
  const SoundCommandQueue& q = g_sound_queues.queue[2];
  for (int i = 0; i < q.length && i < kSoundQueueEntries; ++i) out.push_back(q.entries[i].code);
  return out;
}
// Answers for the time since the last words() call, because that call empties the queues.
bool played(std::uint32_t id) {
  for (std::uint32_t c : frame_sounds())
    if (c == id) return true;
  return false;
}

// Prepares one frame of input for controller 0 and ties side 0's menu to it. The whole word set is
// zeroed first, so nothing carries over from the previous frame. `dir` is the held direction and
// `press` the fresh tap; the music screen treats the two differently, so a tap test has to pass
// both.
void words(std::int32_t dir, std::int32_t button, std::int32_t press = 0) {
  g_menu_words = MenuPadWords{};
  g_side_menu_pad[0] = 0;
  g_menu_words.dir[0] = dir;
  g_menu_words.dir_press[0] = press;
  g_menu_words.button[0] = button;
  g_sound_queues = SoundQueues{};
}

class OptionScreens : public ::testing::Test {
 protected:
  // The memory areas must exist before the image is allocated from area 2, and the image is laid
  // out before the screens are reset, so a test can fetch its options straight away.
  void SetUp() override {
    init_memory_areas();
    reset_game_data();
    image_ = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, kGameDataImageSize));
    layout_game_data_image(image_);
    reset_front_end();
    reset_match_screens();
    g_match_settings.play_mode = 6;
  }
  // The image is freed last, once the game data laid out over it has been reset.
  void TearDown() override {
    reset_match_screens();
    reset_front_end();
    g_menu_words = MenuPadWords{};
    g_sound_queues = SoundQueues{};
    g_match_settings = MatchSettings{};
    reset_game_data();
    heap_free(image_);
  }
  std::uint8_t* image_ = nullptr;
  // Frames of the view option screen until it stands in its input step (or
  // has ended), at most n.
  static void view_frames(int n, std::int32_t dir = 0, std::int32_t button = 0) {
    for (int i = 0; i < n; ++i) {
      words(dir, button);
      view_option_screen();
      draw_screen_fade();
    }
  }
  static void open_view_options() {
    // The limit of 200 frames turns a screen that never reaches its input step into a failed
    // assertion instead of an endless loop. view_frames(1) sends no direction or button, so
    // opening does not move the cursor.
    for (int i = 0; i < 200 && g_view_option_screen.step != 2; ++i) view_frames(1);
    ASSERT_EQ(g_view_option_screen.step, 2);
  }
};

// The two transitions that stand in for a naming step take four frames.
TEST_F(OptionScreens, TransitionsTakeFourFramesAndClearTheRequest) {
  // The request starts nonzero so that its clearing can be seen. In both transitions three calls
  // return 0 and the fourth returns 1.
  g_front_end.text_entry_request = 35;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(entry_request_transition(), 0);
  EXPECT_EQ(entry_request_transition(), 1);
  EXPECT_EQ(g_front_end.text_entry_request, 0);
  EXPECT_EQ(g_front_end.screen_result, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rebuild_menu_pads_transition(0), 0);
  EXPECT_EQ(rebuild_menu_pads_transition(0), 1);
}

// The special team asks for the naming step of its sides; it becomes the
// edited teams 242 and 243.
TEST_F(OptionScreens, TheSpecialTeamAsksForItsNamingStep) {
  // `result` is the argument given to team_naming_request and `request` the value it must return.
  // In play mode 0 with result 2, home 234 and away 70 give request 36 and home becomes 242, while
  // an away 234 becomes 243. With result 1 the ids are still replaced but the request is 0. In
  // play mode 5 the away team 12 ends as 234.
  struct Case {
    std::uint32_t play_mode;
    std::uint16_t home, away;
    int result, request;
    std::uint16_t home_after, away_after;
  } const cases[] = {
      {0, 234, 234, 2, 34, 242, 243}, {0, 234, 70, 2, 36, 242, 70},  {0, 234, 12, 2, 35, 242, 12},
      {0, 12, 234, 2, 38, 12, 243},   {0, 70, 234, 2, 37, 70, 243},  {5, 234, 12, 2, 39, 242, 234},
      {0, 234, 234, 1, 0, 242, 243},  {0, 12, 70, 2, 0, 12, 70},
  };
  for (const Case& c : cases) {
    g_match_settings.play_mode = c.play_mode;
    g_match_settings.team_ids[0] = c.home;
    g_match_settings.team_ids[1] = c.away;
    EXPECT_EQ(team_naming_request(c.result), c.request) << c.home << " " << c.away;
    EXPECT_EQ(g_match_settings.team_ids[0], c.home_after);
    EXPECT_EQ(g_match_settings.team_ids[1], c.away_after);
    // The away id has to agree in g_match_teams and in the match settings.
    EXPECT_EQ(g_match_teams.ids[1], c.away_after);
  }
  reset_match_teams();
}

// Changing the on/off row and backing out keeps the stored option; decide
// on a naming row stores it first and asks for the naming step.
TEST_F(OptionScreens, ViewOptionsBackKeepsTheOptionAndANamingRowStoresIt) {
  std::uint8_t* view = view_options();
  ASSERT_NE(view, nullptr);
  view[kViewOptionByte] = 0;
  open_view_options();
  view_frames(1, kMenuDown);
  view_frames(1, kMenuRight);
  EXPECT_EQ(g_view_option_screen.rows[1].value, 1);
  // Back on row 1 only returns the cursor to row 0; it takes a second back to leave the screen.
  view_frames(1, 0, kMenuBack);
  EXPECT_EQ(g_view_option_screen.cursor, 0);
  view_frames(1, 0, kMenuBack);
  EXPECT_EQ(view[kViewOptionByte], 0) << "backing out stores nothing";
  for (int i = 0; i < 200 && g_view_option_screen.step != 0; ++i) view_frames(1);
  EXPECT_EQ(g_front_end.menu_screen, 0);

  // Second visit: right takes row 1 from 0 to 1, and down then reaches the naming row, where
  // decide writes the option byte at once. The naming request follows one frame later.
  open_view_options();
  view_frames(1, kMenuDown);
  view_frames(1, kMenuRight);
  view_frames(1, kMenuDown);
  view_frames(1, 0, kMenuDecide);
  EXPECT_EQ(view[kViewOptionByte], 1);
  view_frames(1);
  EXPECT_EQ(g_front_end.text_entry_request, kPlayerNamingRequest);
  view_frames(4);
  EXPECT_EQ(g_view_option_screen.sub_step, 0) << "back on the list after the transition";
  view[kViewOptionByte] = 0;
}

// An option value from the main menu only asks for its naming step.
TEST_F(OptionScreens, ViewOptionsOfAnOptionValueOnlyRequest) {
  g_front_end.main_menu_choice[2] = 2;
  set_system_mode(0, kModeFrontEnd);
  view_frames(3);
  EXPECT_EQ(g_front_end.text_entry_request, 41);
  // Set by hand so that the loop can count the frames until the screen clears it to 0.
  g_front_end.menu_screen = 13;
  int frames = 0;
  for (; frames < 50 && g_front_end.menu_screen == 13; ++frames) view_frames(1);
  EXPECT_EQ(frames, 5) << "the transition's four frames and the close";
  EXPECT_EQ(g_front_end.menu_screen, 0);
  // TearDown makes no set_system_mode call, so the test puts the mode back itself.
  set_system_mode(0, 0);
}

// Track 16 is the last one: a tap goes from 15 to 16, a hold stays on 16, and the next tap wraps
// to 0. A track that is playing takes the first back press for itself, which is why leaving needs
// two.
TEST_F(OptionScreens, MusicTracksStopWhenHeldAndWrapWhenTapped) {
  g_music_selection.track = 15;
  words(0, 0);
  music_selection_screen();
  words(kMenuRight, 0, kMenuPressRight);
  music_selection_screen();
  EXPECT_EQ(g_music_selection.track, 16);
  EXPECT_TRUE(played(kSoundMenuValue));
  words(kMenuRight, 0);
  music_selection_screen();
  EXPECT_EQ(g_music_selection.track, 16) << "held right stops at the last track";
  words(kMenuRight, 0, kMenuPressRight);
  music_selection_screen();
  EXPECT_EQ(g_music_selection.track, 0) << "a tap wraps";
  // Decide plays it; back stops it and stays; a second back leaves.
  words(0, kMenuDecide);
  music_selection_screen();
  words(0, 0);
  // Playback begins some frames after decide, so the test waits for is_playing, at most 50 calls.
  for (int i = 0; i < 50 && !g_music_selection.is_playing; ++i) music_selection_screen();
  EXPECT_EQ(g_music_selection.playing, kMusicTrackSounds[0]);
  words(0, kMenuDecide);
  music_selection_screen();
  EXPECT_EQ(g_music_selection.step, 1) << "the track already playing is not started again";
  words(0, kMenuBack);
  music_selection_screen();
  EXPECT_EQ(g_music_selection.is_playing, 0);
  EXPECT_EQ(g_music_selection.step, 1);
  words(0, kMenuBack);
  music_selection_screen();
  int left = 0;
  words(0, 0);
  for (int i = 0; i < 50 && !left; ++i) left = music_selection_screen();
  EXPECT_EQ(left, 1);
}

// The drill's time wraps to one second above the top and to the top below
// one frame; the random camera and stadium are drawn on accept.
TEST_F(OptionScreens, ModeFiveTimeWrapsAndRandomRowsAreDrawnOnAccept) {
  // The time row counts frames, 60 to the second. Right from 600 wraps to 60 rather than to 1,
  // while left from 1 wraps to 600, so the two directions do not mirror each other.
  g_match_settings.play_mode = 5;
  mode5_settings_defaults();
  OptionList& l = g_mode5_settings.list;
  EXPECT_EQ(l.rows[kMode5StadiumRow].value, kRandomStadiumRow) << "the highest offered stadium";
  l.cursor = kMode5TimeRow;
  l.rows[kMode5TimeRow].value = 600;
  words(kMenuRight, 0);
  mode5_settings_input();
  EXPECT_EQ(l.rows[kMode5TimeRow].value, 60);
  l.rows[kMode5TimeRow].value = 1;
  words(kMenuLeft, 0);
  mode5_settings_input();
  EXPECT_EQ(l.rows[kMode5TimeRow].value, 600);
  // Camera value 8 stands for random. Applying keeps the 8 in file_pair and replaces the row's
  // value with a drawn one below 8.
  l.rows[kMode5CameraRow].value = 8;
  mode5_settings_apply();
  EXPECT_EQ(g_match_settings.file_pair, 8);
  EXPECT_LT(l.rows[kMode5CameraRow].value, 8);
  bool named_row = false;
  // The stadium is drawn at random, so the check accepts the name row of any table entry from 1 to
  // 34.
  for (int r = 1; r <= 34; ++r) named_row |= g_match_settings.stadium == kStadiumTable[r].name_row;
  EXPECT_TRUE(named_row);
}

}  // namespace
