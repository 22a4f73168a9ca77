// Match sound cues and stadium streams: the handlers of the 20 match cues and
// 7 referee cues installed at match start with the crowd director, the
// stadium streams of the presentation sequence, the delayed stadium actions
// of goals and restarts, the highlight and result music, and the choice and
// loading of the sound-bank set.
#pragma once

#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"

constexpr FileId kBootSoundBankFile = 74499;

// Stream files of the common sound archive the match sound plays: the
// highlight music (one of four at random), the result music (one of eight),
// the stream of scenes 1 and 2, the closing stream, and per stadium group
// the crowd's ambience, restart and goal streams (three of each).
constexpr int kHighlightMusicFirst = 3;
constexpr int kHighlightMusicCount = 4;
constexpr int kResultMusicFirst = 36;
constexpr int kResultMusicCount = 8;
constexpr int kOpeningSceneStream = 80;
constexpr int kClosingStream = 1;
constexpr int kStadiumStreamFirst = 44;
constexpr int kStadiumStreamGroupStride = 12;
constexpr int kStadiumStreamGroups = 3;
constexpr int kStadiumStreamsPerGroup = 9;

// Every stream file (archive numbers) the match sound can play.
std::vector<int> match_stream_files();

// Lifetime: from setup_stadium_streams (match install) to the next install.
struct StadiumStreamState {
  enum State : std::uint8_t {
    kNone,
    kScene3Wait,
    kLeaveScene3,
    kScenes12Wait,
    kScenes12Playing,
    kScenes49Wait,
    kScenes69Wait,
    kClosingWait,
    kIdle,
  };
  std::uint8_t setup = 0;
  std::uint8_t enabled = 0;
  // 0 initialise, 1 run; the goal cue uses it as its own step 0..3.
  std::uint8_t step = 0;
  FileId ambience_files[3] = {};  // set A
  FileId restart_files[3] = {};   // set B
  FileId goal_files[3] = {};      // set C
  State state = kNone;
  std::uint8_t end_of_sequence = 0;  // the stop-when-finished handler is set
  std::uint8_t actions_set = 0;      // the three delayed actions are set
  std::int32_t counter = 0;
  std::int32_t pending = 0;  // 0 after set-up, 1 or 2 armed, 3 once run
  std::int32_t weather_turn = 0;
};
extern StadiumStreamState g_stadium_streams;

// Lifetime: the whole run (survives matches).
struct MatchMusicState {
  std::uint8_t highlight_started = 0;
  std::uint8_t highlight_done = 0;
  // Nothing in the game sets it: the highlight music's completion step waits on it.
  std::uint8_t highlight_complete = 0;
  std::uint8_t highlight_poll = 0;  // 0 none, 1 start music, 2 await the end
  std::int32_t result_step = 0;
  std::int32_t last_track = 0;
  std::uint8_t groups_faded = 0;
};
extern MatchMusicState g_match_music;

void install_match_sound_cues();
void install_referee_cues();
void setup_stadium_streams();
void run_stadium_streams();
int finish_stadium_streams();
void fade_out_sound_groups();
void run_result_music();
void stop_result_music();
// Stops the attract stream the title plays behind it.
void stop_attract_stream();

// Bank sets: 100 the start-up set (the only one that loads anything).
int sound_bank_load_step();
void load_boot_sound_bank();
void boot_sound_bank_loaded(LoadCompletionRecord* record);
void free_boot_sound_bank();
void select_menu_sound_bank();
void select_match_sound_bank();
int current_bank_set();

void sound_layer_hook();

// Tests: the match sound records back to their start.
void reset_match_sound();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_bank_set_state();
