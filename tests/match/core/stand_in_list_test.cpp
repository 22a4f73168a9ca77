// Every stand-in of the game, counted whole. A call into a neighbour that is
// not built yet reports itself through note_neighbour_call under the name of
// the routine it stands for; kStandIns names every such routine. The test
// reads the sources for the names the calls report and the handler tables
// for the rows that stand in, and compares both with the list:
// - a stand-in that reports a name not on the list fails (add it, or build
//   the routine instead);
// - a name on the list that nothing reports any longer fails (the routine
//   was built: take it off), so the list only shrinks as the game grows.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "match/actions/shared/action_states.h"
#include "match/core/match_frame.h"
#include "match/keeper/keeper_states.h"
#include "match/scenes/behaviour_handlers.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/stoppage_handlers.h"

#ifndef KV_SOURCE_DIR
#error "KV_SOURCE_DIR names the source tree the stand-in list is checked against"
#endif

namespace {

namespace fs = std::filesystem;

// The stand-ins. The list may only shrink: a name that nothing reports any
// longer fails the test, so it is taken off when its routine is built.
const std::set<std::string> kStandIns = {
    "accept_new_aim_point", "adjust_pass_direction", "after_positioning_job",
    "aim_away_from_own_goal", "apply_player_model_params",
    "ball_busy_flag", "ball_flight_counter",
    "ball_out_of_play_step", "ball_read_check", "ball_state1_point", "before_positioning_job",
    "body_contact_push", "carry_turn_check",
    "choose_first_restart_player",
    "clear_aim_direction",
    "clear_in_match_request", "clear_match_stats_records", "clear_tactic_switches",
    "contest_still_needed", "copy_match_log_entries", "defending_ticks",
    "early_state_15_test", "extend_situation_frame_counter", "first_touch_not_mine",
    "force_shot_bits", "free_kick_shot_flag", "gauge_option", "goal_danger_flag",
    "init_match_lists", "init_match_tables", "interception_option",
    "keeper_drill_hook", "kick_speed_word", "kick_target_override",
    "limit_run_turn", "lob_option",
    "match_phase_flag", "motion_contact_kind",
    "net_model_profile", "open_shot_direction", "opponent_wins_loose_ball",
    "own_side_possession_test", "pass_assist_option",
    "penalty_ball_angle_step", "penalty_kick_cue", "play_frame_count", "player_cpu_step",
    "player_shooting_at_goal",
    "reaction_motion_at_frame", "receive_choice", "recorder_counter_hook",
    "recorder_frame_advance_hook", "recorder_playing_back", "recorder_recording",
    "recorder_reports_end", "recorder_step_hook", "recorder_store_frame",
    "refresh_match_minute_display", "request_commentary",
    "reset_per_match_counters", "reset_period_statistics",
    "reset_team_attack_setup", "reset_team_strategy_records", "restart_hook",
    "run_match_setup_services", "scene_start_condition", "second_half_hook",
    "second_stick_option", "set_challenge_camera_value",
    "shield_turn_check", "shootout_ball_rebound", "shootout_focus_update",
    "shootout_interlude",
    "shot_curl_setup", "side_interception_setting",
    "sound_layer_hook", "speed_to_dropping_ball", "squad_halving_flag", "stadium_net_kind",
    "start_press_chase", "start_running_challenge", "state11_aim_step",
    "stick_mode_option", "switch_controlled_player", "tackle_from_behind_test",
    "team_pressure_value", "team_standing_class", "trot_blocked_b",
    "try_ball_meeting_motion", "try_body_push",
    "try_second_player_chase", "try_turn_against_ball_run",
    "turn_run_direction", "update_all_players",
    "update_control_marks", "update_goal_contact_record", "update_player_match_records",
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The argument text of the call whose opening parenthesis is at open.
std::string call_argument(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return {};
}

std::set<std::string> literals_in(const std::string& text) {
  std::set<std::string> out;
  static const std::regex kLiteral(R"re("(\w+)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kLiteral); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

// The names a table lookup can give: every literal of the initializer of
// the array the call indexes.
std::set<std::string> array_names(const std::string& text, const std::string& array) {
  const std::regex start(array + R"(\[\w*\]\s*=\s*\{)");
  std::smatch m;
  if (!std::regex_search(text, m, start)) return {};
  const std::size_t from = static_cast<std::size_t>(m.position(0) + m.length(0));
  const std::size_t to = text.find("};", from);
  return literals_in(text.substr(from, to - from));
}

// The names a row field can give: the last literal of every row of the
// file's row tables (rows written as {..., "name"}).
std::set<std::string> row_names(const std::string& text) {
  std::set<std::string> out;
  static const std::regex kRowEnd(R"re("(\w+)"\s*\},?)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kRowEnd); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

// The handler tables, as the match set-up leaves them.
void reset_handler_tables() {
  g_player_behaviour_handlers = PlayerBehaviourHandlers{};
  g_match_phase_handlers = MatchPhaseHandlers{};
  install_stoppage_handlers();
}

// The rows that stand in, by the query that names them (the query is also
// what their stand-in reports).
std::set<std::string> query_names(const std::string& query) {
  std::set<std::string> out;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char* name = nullptr;
    if (query == "action_state_stand_in") name = action_state_stand_in(c);
    else if (query == "phase_handler_stand_in") name = phase_handler_stand_in(c);
    if (name) out.insert(name);
  }
  return out;
}

struct Scan {
  std::set<std::string> names;
  std::vector<std::string> unread;  // calls whose names the test cannot read
};

Scan scan_sources() {
  Scan scan;
  static const std::regex kQuery(R"(^\s*(\w+)\()");
  static const std::regex kIndexed(R"(^\s*(\w+)\[)");
  static const std::regex kField(R"(^\s*\w+(->|\.)\w+\s*$)");
  static const std::regex kLiteral(R"re(^\s*"(\w+)"\s*$)re");
  const std::string call = "note_neighbour_call(";
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string text = read_file(entry.path());
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
      if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
      const std::string arg = call_argument(text, at + call.size() - 1);
      if (arg.rfind("const char*", 0) == 0) continue;  // the declaration and definition
      std::smatch m;
      std::set<std::string> found;
      if (std::regex_match(arg, m, kLiteral)) found = {m[1]};
      else if (std::regex_search(arg, m, kQuery)) found = query_names(m[1]);
      else if (std::regex_search(arg, m, kIndexed)) found = array_names(text, m[1]);
      else if (std::regex_match(arg, kField)) found = row_names(text);
      if (found.empty()) {
        scan.unread.push_back(entry.path().filename().string() + ": note_neighbour_call(" + arg + ")");
        continue;
      }
      scan.names.insert(found.begin(), found.end());
    }
  }
  return scan;
}

TEST(StandIns, EveryStandInIsOnTheListAndEveryListedNameIsAStandIn) {
  reset_handler_tables();
  const Scan scan = scan_sources();
  for (const std::string& call : scan.unread)
    ADD_FAILURE() << call << ": the names of this call cannot be read; report a literal name or a row the test reads";
  for (const std::string& name : scan.names)
    EXPECT_TRUE(kStandIns.count(name)) << name << " stands in for a routine not on the stand-in list: add it";
  for (const std::string& name : kStandIns)
    EXPECT_TRUE(scan.names.count(name)) << name << " is no longer a stand-in: take it off the stand-in list";
  std::cout << "stand-ins: " << kStandIns.size() << "\n";
}

// The stand-in rows report their names as they run, so the hook sees every
// row the table lists.
TEST(StandIns, TheQueriesNameTheRowsThatStandIn) {
  reset_handler_tables();
  EXPECT_EQ(action_state_stand_in(1), nullptr);  // a built state
  EXPECT_EQ(action_state_stand_in(84), nullptr);  // the stand-off, the last state built
  EXPECT_EQ(action_state_stand_in(131), nullptr);  // the keeper's spring, built
  EXPECT_EQ(action_state_stand_in(129), nullptr);
  // No keeper state of the special-state dispatch stands in (139, 152 and
  // 155 have no handler in the game).
  for (int code = 0; code < 256; ++code) {
    const ActionStateEntry& e = action_state_entry(static_cast<std::uint8_t>(code));
    if (e.family == ActionFamily::kKeeper && e.route == ActionStateRoute::kSpecialDispatch) {
      EXPECT_EQ(action_state_stand_in(static_cast<std::uint8_t>(code)), nullptr) << code;
    }
  }
  EXPECT_EQ(action_state_stand_in(70), nullptr);  // a filled behaviour slot
  EXPECT_EQ(action_state_stand_in(75), nullptr);  // the slot that never holds a handler
  EXPECT_EQ(action_state_stand_in(73), nullptr);  // the shoot-out's waiting players
  // Only before the match set-up fills the behaviour slots does a scene
  // state wait for its handler.
  g_player_behaviour_handlers = PlayerBehaviourHandlers{};
  EXPECT_STREQ(action_state_stand_in(71), "player_state_71_update");
  reset_handler_tables();
  EXPECT_EQ(phase_handler_stand_in(6), nullptr);
  EXPECT_EQ(phase_handler_stand_in(1), nullptr);  // no slot
  // The situations nothing sets keep empty slots, which stand in for
  // nothing, before the match set-up and after it.
  g_match_phase_handlers = MatchPhaseHandlers{};
  EXPECT_STREQ(phase_handler_stand_in(26), "situation_26_update");
  for (std::uint8_t s : {18, 19, 20, 21, 22, 25, 29, 31}) EXPECT_EQ(phase_handler_stand_in(s), nullptr) << int(s);
  reset_handler_tables();
}

}  // namespace
