// The end of a match: the "Resultsetup" object that takes over at full
// time, the result flow it runs (resources, the players' condition
// messages, the chain of result screens, the unload) and the restart that
// plays the same match again.
//
// The object steps (result_step):
//   0 absent; 1 waiting for the match flow's match_ending; 2 preparing (once
//   the load queue is idle); 3 the result screens, until they give the exit
//   choice: 1 leave the match (match_finished for the in-match loop) or
//   2 play again; 4 the restart, after which the in-match loop starts the
//   match again through its quick load (restart_done).
//
// The result flow's steps (ResultWork::step):
//   0 load the result resources and fade the stadium streams
//   1 wait for the streams to fall silent; freeze the HUD's score and clock
//   2 wait for the layout (bounded); the team names; build the scoreboard
//     and start the chain with the result menu (or, where the rematch is
//     offered, with the team reselection)
//   3 wait for the reselection data
//   4 show the scoreboard; the reselection's return point
//   5 the players' condition messages
//   6 the chain of result screens, until a screen ends it with 8 or 9
//   7 wait for loads and fades, then unload
//   8, 9 unfreeze the HUD and hand back the exit choice
#pragma once

#include <cstdint>

struct GameObject;

// Chain codes of the result screens.
inline constexpr int kChainResultMenu = 1;
inline constexpr int kChainTeamSettings = 2;
inline constexpr int kChainStatistics = 3;
inline constexpr int kChainRatings = 4;
inline constexpr int kChainReselection = 5;
inline constexpr int kChainLeave = 8;
inline constexpr int kChainPlayAgain = 9;
inline constexpr std::uint8_t kNextMatchReselected = 2;
// Exit choices.
inline constexpr int kExitLeave = 1;
inline constexpr int kExitPlayAgain = 2;

// The match-end state the match flow, the pause control and the in-match
// loop share with the result object. Lifetime: per match; the set-up of the
// result object clears it.
struct ResultControl {
  // Nonzero while the end-of-match flow runs; raised at full time.
  std::uint32_t match_ending = 0;
  // Step of the result object (above).
  std::int16_t result_step = 0;
  // The match is over: the in-match loop leaves it.
  std::uint8_t match_finished = 0;
  // The restart is done: the in-match loop starts the match again.
  std::uint8_t restart_done = 0;
  // kNextMatchReselected: the match was left for a rematch with other
  // teams; the in-match loop goes on to the match start instead of the
  // front end.
  std::uint8_t next_match_request = 0;
  GameObject* object = nullptr;
};
extern ResultControl g_result_control;
void reset_result_control();

using ResultScreenFn = int (*)();
constexpr int kTeamNameBytes = 49;
// The result flow's work block. Lifetime: from prepare_result_screens to the
// next match's preparation.
struct ResultWork {
  std::uint8_t step = 0;
  std::int16_t sub_step = 0;
  std::uint16_t saved_team_ids[2] = {};
  char team_names[2][kTeamNameBytes] = {};
  std::int16_t menu_selection = 0;
  std::int8_t menu_pad_slot = -1;
  std::uint8_t exit_choice = 0;
  std::uint8_t music_on = 0;
  ResultScreenFn current_screen = nullptr;
  std::uint8_t restart_step = 0;
  std::uint8_t teardown_step = 0;
  std::uint8_t reload = 0;
  // 2 when the rematch is offered (team reselection), 1 once its fade has
  // begun, 0 otherwise.
  std::uint8_t reselection_variant = 0;
  // Frames waited for the result layout.
  std::uint16_t load_wait = 0;
  // What the result flow itself loaded (and so frees or moves): its texture
  // pack and image catalogue 1.
  std::uint8_t own_pack = 0;
  std::uint8_t own_catalogue = 0;
  // The result flow opened memory area 11 for its files (and so closes it).
  std::uint8_t own_area = 0;
  std::uint8_t edited_team[2] = {};
  // The rematch plays the teams chosen on the reselection: the restart
  // keeps the rosters and line-ups made for them.
  std::uint8_t teams_reselected = 0;
};
extern ResultWork g_result_work;

// The result menu's record. Lifetime: from its building to its finish.
struct ResultMenu {
  std::int16_t selection = 0;
  std::uint8_t leave_mark = 0;
  std::uint8_t count = 0;
  std::uint8_t refresh = 0;
  std::uint8_t codes[4] = {};
  std::uint8_t greyed[4] = {};
  std::uint32_t text_ids[4] = {};
  std::int32_t handler_ids[8][4] = {};
};
extern ResultMenu g_result_menu;

// At a session's end: every record of the result screens back to its
// program-start value (what they point to is dropped, not freed).
void reset_result_records();

// The result object.
void setup_result_object();
void remove_result_object();
int result_update(void* work);
// Full time: the match flow hands the match to the result object; false
// when no result object waits (the match then simply ends).
bool begin_match_ending();

void prepare_result_screens();
int run_result_screens();
void reset_restart_steps();
int restart_match();
void result_scene_update();
int result_menu_step();
// Chain code 2: the team settings screen over the result screens, with the
// result music stopped while it is open; then the result menu.
int run_result_team_settings();
// The chain screen a code leads to (the result menu for the codes that end
// the chain or name no screen).
ResultScreenFn result_chain_screen(int code);
// What the result screens show now, for unattended runs: 0 none, 1 the
// result menu waits for a choice, 2 the statistics pages, 3 the ratings,
// 4 the reselection, 5 a condition message.
int result_screen_stage();
// The team name the result screens show for a side.
const char* result_team_name(int side);
// The pad slots that play (slot 0 when none does), as a mask of bits 0..7.
unsigned result_pad_mask();
