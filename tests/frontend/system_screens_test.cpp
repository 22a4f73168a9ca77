/*
 * Runs the start-up and language screens with a recorder in place of the archive loader, so the
 * tests can check which archives would be switched and in what order. Installed languages are
 * registry values written under a temporary config folder, and button presses pass through the
 * pad-event system as they would from a controller. A frame sets the pad state, runs the event
 * handlers, moves the resource queue and then steps the screen; that order matters because the
 * screen works from the words the handlers have filled.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/memory_area.h"
#include "core/settings.h"
#include "core/system_values.h"
#include "frontend/system_screens.h"

#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "modes/boot_data.h"
#include "modes/game_data.h"
#include "modes/squads.h"
#include "platform/system.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "sound/sound_commands.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/message_windows.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui2d.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::pair<int, int>> g_archive_loads;  // (archive code, kind)
int g_polls_left = 0;
// Notes the request and makes the pretended load last two polls, so the screens also pass through
// a frame of waiting.
int record_archive_load(int code, int kind) {
  g_archive_loads.push_back({code, kind});
  g_polls_left = 2;
  return 1;
}
// After a load request the first poll counts 2 down to 1 and answers 0, still busy; the second
// reaches 0 and answers 1, done.
int poll_archive_load() { return --g_polls_left <= 0 ? 1 : 0; }

std::vector<std::uint32_t> g_sounds;
void record_sound(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::int32_t* handled) {
  g_sounds.push_back(code);
  default_command_hook(code, a, b, c, handled);
}

class SystemScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name are part of the folder name, so tests running at the same
    // time do not share settings.
    root_ = fs::temp_directory_path() /
            ("kv_sysscr_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "config" / "QUORIX");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // Comes after XDG_CONFIG_HOME is redirected, so that settings kept from an earlier test do not
    // mix with this folder.
    reset_settings_state();
    reset_system_values();
    // A menu header another test left lives in the memory about to be reset;
    // the text change takes the header down.
    clear_menu_header();
    init_memory_areas();
    switch_current_area(2);
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    g_pad_library = PadLibrary{};
    reset_object_lists();
    init_pad_event_handlers();
    mnPadEvInit();
    reset_system_screens();
    set_language_archive_ops({record_archive_load, poll_archive_load});
    g_archive_loads.clear();
    g_sounds.clear();
    g_sound_config.hook = record_sound;
  }
  // The default sound hook has to come back here, or later tests in the same program would still
  // go through this recorder.
  void TearDown() override {
    reset_system_screens();
    reset_resource_queue();
    g_sound_config.hook = default_command_hook;
    fs::remove_all(root_);
  }

  // Marks languages as installed. Their indices appear in the tests as lang_e 0, lang_f 1, lang_g
  // 2 and lang_s 4.
  static void install(std::initializer_list<const char*> values) {
    for (const char* v : values) ASSERT_TRUE(plat::registry_write(v, "1"));
  }
  // One frame: the pad sets of controller 0, the pad-event step, then the
  // screen; true when the screen reports done.
  static bool frame(std::uint32_t pressed = 0, std::uint32_t repeat = 0) {
    // All pads are cleared first, so a press lasts for a single frame() call unless the next call
    // passes it again.
    for (PadState& s : g_pad_library.states) s = PadState{};
    g_pad_library.states[0].pressed = pressed;
    g_pad_library.states[0].held = pressed;
    g_pad_library.states[0].repeat = repeat;
    pad_event_update(g_pad_events.work);
    // The front end moves its resource queue on every frame.
    run_resource_queue();
    return run_system_screen() == 1;
  }
  // Counts from 1, so a caller can tell success from the -1 of a run that hit the limit by testing
  // for more than 0.
  static int run_until_done(int limit) {
    for (int n = 1; n <= limit; ++n)
      if (frame()) return n;
    return -1;
  }
  static void set_languages(int text, int commentary) {
    set_system_value(kSystemTextLanguage, static_cast<std::uint32_t>(text));
    set_system_value(kSystemSpeechLanguage, static_cast<std::uint32_t>(commentary));
  }

  fs::path root_;
};

// Word 0 holds presses and word 1 repeats. Rules are tried in order, so with bits 5 and 6 both set
// the answer is decide, and an up press beats its own repeat. The last case sets only the other
// two words and must give 0.
TEST_F(SystemScreenTest, EventWordsBecomeOneCodeByTheFirstMatchingRule) {
  struct Case {
    std::uint32_t words[4];
    std::uint32_t code;
  };
  const Case cases[] = {
      {{1u << 5 | 1u << 6, 0, 0, 0}, kSystemDecide},       // decide wins over back
      {{1u << 6 | 1u << 0, 0, 0, 0}, kSystemBack},
      {{1u << 0, 1u << 0, 0, 0}, kSystemUp},               // the press before its repeat
      {{0, 1u << 1, 0, 0}, kSystemDownRepeat},
      {{1u << 3, 0, 0, 0}, kSystemLeft},
      {{0, 1u << 2, 0, 0}, kSystemRightRepeat},
      {{0, 1u << 14, 0, 0}, kSystemStartRepeat},
      {{1u << 4, 0, 0, 0}, kSystemButton4},
      {{0, 0, 1u << 5, 1u << 5}, 0},                       // held and released count for nothing
  };
  for (const Case& c : cases) EXPECT_EQ(system_event_code(c.words), c.code) << c.code;
}

TEST_F(SystemScreenTest, PadInputIsOwnedOnlyWhileAScreenRunsAndTheOtherHandlersAreSuspended) {
  const int before = add_pad_event_handler(0, kEventFaceBottom, kEventPressed, [](int, int, int, int) { return 1; });
  ASSERT_GE(before, 0);
  begin_system_pad_input();
  // The handlers have only filled the event words at this point; update_system_events turns them
  // into a code and clears them, so calling it again without a new frame gives 0.
  frame(PAD_FACE_BOTTOM);
  EXPECT_EQ(g_system_screens.event_code[0], 0u) << "words are read on the next screen step";
  update_system_events();
  EXPECT_EQ(g_system_screens.event_code[0], kSystemDecide);
  update_system_events();
  EXPECT_EQ(g_system_screens.event_code[0], 0u) << "the words are cleared every frame";
  end_system_pad_input();
  for (int id : g_system_screens.handler_ids) EXPECT_EQ(id, -1);
  // Another frame with decide pressed: our handlers are gone.
  frame(PAD_FACE_BOTTOM);
  update_system_events();
  EXPECT_EQ(g_system_screens.event_code[0], 0u);
  remove_pad_event_handler(before);
}

// Only language 2 is installed, so both settings move from 0 to 2 without asking. The last checks
// make sure the runner is back at step 0 with pad input released, ready for another screen.
TEST_F(SystemScreenTest, WithOneLanguageInstalledTheStartUpTakesItWithoutAPanelOrArchiveSwitch) {
  install({"lang_g"});
  set_languages(0, 0);
  set_system_screen_kind(kSystemScreenStartupMode1);
  ASSERT_GT(run_until_done(20), 0);
  // The locale is not German, so the first (only) installed language.
  EXPECT_EQ(get_system_value(kSystemTextLanguage), 2u);
  EXPECT_EQ(get_system_value(kSystemSpeechLanguage), 2u);
  EXPECT_TRUE(g_archive_loads.empty());
  EXPECT_EQ(g_system_screens.panels[0].window, nullptr);
  EXPECT_EQ(g_system_screens.kind, kSystemScreenStartup);
  EXPECT_EQ(g_system_screens.pad_input_on, 0);
  EXPECT_EQ(g_system_screens.screen_step, 0);
  EXPECT_EQ(g_system_screens.runner_step, 0);
}

TEST_F(SystemScreenTest, WithSeveralLanguagesAndEnglishAlreadySetOnlyTheNoticeShowsForFourSeconds) {
  install({"lang_e", "lang_f"});
  set_languages(0, 0);
  set_system_screen_kind(kSystemScreenStartupMode1);
  int frames = 0;
  bool panel_seen = false;
  for (; frames < 600; ++frames) {
    if (frame()) break;
    // Remembers that a panel was open at some point, since it is already released when the loop
    // ends.
    panel_seen = panel_seen || g_system_screens.panels[0].window != nullptr;
  }
  EXPECT_TRUE(panel_seen);
  // Four seconds are 240 frames at 60 a second; the upper limit of 300 leaves room for the steps
  // around the notice.
  EXPECT_GE(frames, 240);
  EXPECT_LT(frames, 300);
  EXPECT_TRUE(g_archive_loads.empty()) << "English was current: nothing is reloaded";
  EXPECT_EQ(g_system_screens.panels[0].window, nullptr) << "the panels are released";
  EXPECT_STREQ(commentary_notice_text(0), "There is no voice over commentary in this demo.");
  EXPECT_STREQ(commentary_notice_text(7), "");
}

TEST_F(SystemScreenTest, WithSeveralLanguagesAnotherTextLanguageSwitchesBothArchivesToEnglish) {
  install({"lang_e", "lang_i"});
  set_languages(3, 3);
  set_system_screen_kind(kSystemScreenStartupMode1);
  ASSERT_GT(run_until_done(600), 0);
  EXPECT_EQ(get_system_value(kSystemTextLanguage), 0u);
  EXPECT_EQ(get_system_value(kSystemSpeechLanguage), 0u);
  // Text archive first, then sound, both of English (archive code 1).
  EXPECT_EQ(g_archive_loads, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
  EXPECT_EQ(std::memcmp(unregistered_placeholder(), unregistered_word(0), 32), 0);
}

class LanguageChangeTest : public SystemScreenTest {
 protected:
  // Runs a change of `kind` from the options with the given presses on the
  // list (one a frame once the list takes input); the frames it took.
  int change(int kind, const std::vector<std::uint32_t>& presses) {
    // The returned count leaves out the finishing frame. A result of -1 means either that the
    // screen ended before its list took input or that it was still running at 400 frames, so
    // callers test for more than 0.
    set_system_screen_kind(kind);
    int n = 0;
    while (g_system_screens.change_step != 2 && n < 100) {
      if (frame()) return -1;
      ++n;
    }
    for (std::uint32_t p : presses) {
      if (frame(p)) return n;
      ++n;
    }
    for (; n < 400; ++n)
      if (frame()) return n;
    return -1;
  }
};

// Two downs move the selection from 0 to 2. The zero entries are frames with nothing pressed,
// which separate the two presses.
TEST_F(LanguageChangeTest, TheCommentaryChangeReloadsOnlyTheSoundArchiveAndStoresTheLanguage) {
  install({"lang_e", "lang_f", "lang_g"});
  set_languages(0, 0);
  ASSERT_GT(change(kSystemScreenCommentaryLanguage, {PAD_DOWN, 0, PAD_DOWN, 0, PAD_FACE_BOTTOM}), 0);
  EXPECT_EQ(get_system_value(kSystemSpeechLanguage), 2u);
  EXPECT_EQ(get_system_value(kSystemTextLanguage), 0u) << "the texts stay";
  // The archive code is the language index plus one, so language 2 loads code 3.
  EXPECT_EQ(g_archive_loads, (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST_F(LanguageChangeTest, TheTextChangeReloadsTheTextArchiveAndSetsOnlyTheTextLanguage) {
  install({"lang_e", "lang_f"});
  set_languages(0, 0);
  // Something of the old language left in its memory area.
  const std::uint32_t blocks_before = area_live_blocks(3);
  // Leaves a block in area 3 that the change has to clear away; without it the count below would
  // match even if the area were never emptied.
  ASSERT_NE(heap_malloc_in(3, 64), nullptr);
  ASSERT_GT(change(kSystemScreenTextLanguage, {PAD_DOWN, 0, PAD_FACE_BOTTOM}), 0);
  EXPECT_EQ(area_live_blocks(3), blocks_before) << "the language's memory area was emptied";
  EXPECT_NE(g_message_bar.group_a, nullptr) << "the message windows were made again";
  EXPECT_EQ(get_system_value(kSystemTextLanguage), 1u);
  EXPECT_EQ(get_system_value(kSystemSpeechLanguage), 0u);
  EXPECT_EQ(g_archive_loads, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(std::memcmp(unregistered_placeholder(), unregistered_word(1), 32), 0) << "the label follows";
  // The front end's shared resources were given back and asked for again in
  // the new language.
  std::vector<std::int32_t> queued;
  // Walks the loaded list in its own order, so the comparison checks the order of the two
  // resources as well as their keys.
  for (const QueuedResource* e = g_resource_queue.loaded; e; e = e->next) queued.push_back(e->key);
  EXPECT_EQ(queued, (std::vector<std::int32_t>{static_cast<std::int32_t>(language_key_file(kMenuTextPack)),
                                               static_cast<std::int32_t>(language_bundle_key(0))}));
  EXPECT_EQ(language_bundle_key(0), 0x102CDu) << "the French bundle";
}

// In the first run up moves off the current language and back must drop that choice. In the
// second, decide is pressed on the current language itself, which must not cause a reload either.
TEST_F(LanguageChangeTest, BackingOutOrChoosingTheCurrentLanguageChangesAndReloadsNothing) {
  install({"lang_e", "lang_f"});
  set_languages(1, 1);
  ASSERT_GT(change(kSystemScreenTextLanguage, {PAD_UP, 0, PAD_FACE_TOP}), 0);
  EXPECT_EQ(get_system_value(kSystemTextLanguage), 1u);
  EXPECT_TRUE(g_archive_loads.empty());
  ASSERT_GT(change(kSystemScreenCommentaryLanguage, {PAD_FACE_BOTTOM}), 0);
  EXPECT_EQ(get_system_value(kSystemSpeechLanguage), 1u);
  EXPECT_TRUE(g_archive_loads.empty());
}

// Only indices 1 and 4 are installed. The list starts on 1 although the setting says 0, down
// passes over 2 and 3 to 4, the next down wraps past 0 to 1, and up wraps back to 4. The empty
// frames in between release the pad.
TEST_F(LanguageChangeTest, TheListSkipsUninstalledLanguagesAndStartsOnAnInstalledOne) {
  install({"lang_f", "lang_s"});
  set_languages(0, 0);  // English is not installed
  set_system_screen_kind(kSystemScreenTextLanguage);
  for (int n = 0; n < 100 && g_system_screens.change_step != 2; ++n) frame();
  ASSERT_EQ(g_system_screens.change_step, 2);
  EXPECT_EQ(g_system_screens.selection, 1) << "the lowest installed language";
  frame(PAD_DOWN);
  EXPECT_EQ(g_system_screens.selection, 4);
  frame();
  frame(PAD_DOWN);
  EXPECT_EQ(g_system_screens.selection, 1) << "wraps over the five";
  frame();
  frame(PAD_UP);
  EXPECT_EQ(g_system_screens.selection, 4);
}

}  // namespace
