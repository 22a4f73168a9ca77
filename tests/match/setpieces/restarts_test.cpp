// Restart spots, the taker's motion sets, the wait state and the recovery
// delay of injuries.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/player_match_records.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/controlled_players.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/loose_ball.h"
#include "match/core/match_clock.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "match/core/match_output.h"
#include "match/core/net_cloth.h"
#include "match/core/sim_rate.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/situation_handlers.h"
#include "match/core/action_codes.h"
#include "presentation/hud_requests.h"
#include "frontend/controller_config.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "presentation/presentation.h"
#include "core/fade.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/action_steps.h"
#include "match/core/player_models.h"
#include "match/core/sim_rate.h"
#include "support/stuck_loads.h"

// Puts player id down, lying injured (what the players-down mask reads).
inline void lay_player_down(int id) {
  g_match_players.slots[id].action_state = kActPlayerDown;
  g_match_players.slots[id].sub_state = sub_code(PlayerDownStep::kLyingInjured);
}

namespace {

class Restarts : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
  }
  static void spot_at(std::uint8_t situation, float x, float z) {
    set_game_state(1, situation);
    g_match_flow.restart_x = x;
    g_match_flow.restart_z = z;
  }
};

TEST_F(Restarts, Spots) {
  float x = 0, z = 0;
  spot_at(3, 13400.0f, -8800.0f);
  restart_position(x, z, 5);
  EXPECT_EQ(x, 13337.0f);
  EXPECT_EQ(z, -9049.0f);
  spot_at(4, 13500.0f, -8800.0f);
  restart_position(x, z, 5);  // side 0, foot bit 0, corner at +x, -z
  EXPECT_EQ(x, 13433.0f);
  EXPECT_EQ(z, -8457.0f);
  g_team_data.squads[player_by_id(5).team][player_by_id(5).squad_slot].foot = 1;
  restart_position(x, z, 5);
  EXPECT_EQ(x, 13433.0f - 96.0f);
  EXPECT_EQ(z, -8665.0f + 112.0f);
  spot_at(4, -13500.0f, 8800.0f);
  restart_position(x, z, 16);  // side 1, foot 0, positive Z
  EXPECT_EQ(x, -13433.0f);
  EXPECT_EQ(z, 8665.0f - 208.0f);
  spot_at(9, -13500.0f, 100.0f);
  restart_position(x, z, 12);
  EXPECT_EQ(x, -12217.0f);
  EXPECT_EQ(z, 2088.0f);
  spot_at(24, 0.0f, 0.0f);
  restart_position(x, z, 14);
  EXPECT_EQ(x, -10649.0f);
  spot_at(2, 4000.0f, 1234.0f);
  restart_position(x, z, 14);
  EXPECT_EQ(x, 4000.0f);
  EXPECT_EQ(z, 1234.0f);
  x = z = 77.0f;
  spot_at(1, 0.0f, 0.0f);
  restart_position(x, z, 14);  // nothing written in open play
  EXPECT_EQ(x, 77.0f);
}

TEST_F(Restarts, TakerMotionSets) {
  spot_at(3, 0, 0);
  EXPECT_EQ(restart_taker_motion_set(5), 105);
  spot_at(2, 0, 0);
  player_by_id(5).action_param_a = 4;
  EXPECT_EQ(restart_taker_motion_set(5), 88);
  spot_at(9, 0, 0);
  player_by_id(5).action_param_b = 1;
  EXPECT_EQ(restart_taker_motion_set(5), 98);
  spot_at(1, 0, 0);
  EXPECT_EQ(restart_taker_motion_set(5), 0xffff);
  EXPECT_EQ(kickoff_motion_set(), 99);
}

TEST_F(Restarts, WaitStateAndRecoveryDelay) {
  restart_wait_reset();
  EXPECT_EQ(g_restart_wait.state, 128);
  for (int i = 0; i < 1800; ++i) restart_wait_count();
  EXPECT_FALSE(restart_wait_over());
  restart_wait_count();
  EXPECT_TRUE(restart_wait_over());  // after 30 x fps frames
  restart_wait_set(0);
  EXPECT_EQ(g_restart_wait.state, 1);
  g_match_settings.match_length = 3;
  EXPECT_EQ(injury_return_delay(1), 20);
  g_match_settings.match_length = 0;
  EXPECT_EQ(injury_return_delay(2), 7);
  g_match_settings.match_length = 1;
  EXPECT_EQ(injury_return_delay(0), 5);
  EXPECT_EQ(restart_hook(), 1);  // no hook installed: play goes on
}

}  // namespace

namespace {

// Runs a check each frame with the fade drawn after it until it stops
// waiting; returns its last answer.
template <typename F>
int run_check(F check) {
  for (int i = 0; i < 100; ++i) {
    const std::uint8_t before = get_game_state(1);
    const int r = check();
    if (r != 0 || get_game_state(1) != before) return r;
    draw_screen_fade();
  }
  return -1;
}

TEST_F(Restarts, BeginRestartClearsTheRefereeWatches) {
  g_match_players.state.offside.mask = 5;
  g_match_players.state.offside.whistle_timer = 30;
  g_match_players.state.foul.called.advantage_timer = 12;
  g_match_players.state.replay_playback = 1;
  g_match_players.state.foul.called.sign_countdown = 9;
  g_match_players.state.foul.contact_cooldown = 4;
  g_loose_ball.block_mark_frames = 120;
  g_loose_ball.block_mark_player = 7;
  g_switch_state.position_delay[1][4] = 28;
  g_switch_state.target_row[0][2] = 3;
  CharacterModel* model = charmodel_create(6);
  charmodel_set_lod_lock(model, 1);
  set_game_state(1, 3);
  g_match_clock.frames_left = 4321;
  reset_hud_request();
  begin_restart();
  EXPECT_EQ(g_match_clock.frames_left, 4321);  // a match clock is left alone
  const MatchStateRecord& r = g_match_players.state;
  EXPECT_EQ(r.foul.called.sign_countdown, 0);
  EXPECT_EQ(r.foul.contact_cooldown, 0);
  EXPECT_EQ(g_loose_ball.block_mark_frames, 0);
  EXPECT_EQ(g_loose_ball.block_mark_player, 0);
  EXPECT_EQ(g_switch_state.position_delay[1][4], 0);
  EXPECT_EQ(g_switch_state.target_row[0][2], 255);
  EXPECT_EQ(model->lod_lock, 0);
  reset_character_models();
  EXPECT_EQ(r.offside.mask, 0);
  EXPECT_EQ(r.offside.watched_side, 255);
  EXPECT_EQ(r.offside.whistle_timer, 0x7fff);
  EXPECT_EQ(r.foul.called.advantage_timer, 0x7fff);
  EXPECT_EQ(r.replay_playback, 0);
  EXPECT_EQ(get_game_state(1), 1);
  EXPECT_EQ(g_match_clock.added_time_running, 1);
  EXPECT_EQ(g_restart_wait.state, 128);
  EXPECT_EQ(g_net_cloth.reset_request, 1);
  EXPECT_EQ(hud_request_bit(1, 0), 1) << "the display request to show the HUD";
  g_match_settings.play_mode = 5;
  begin_restart();
  EXPECT_EQ(g_match_clock.added_time_running, 0);  // drills run no period clock
  EXPECT_EQ(g_match_clock.frames_left, 16 * 60);   // the drill phase
}

TEST_F(Restarts, CommonChecks) {
  set_game_state(1, 3);
  EXPECT_EQ(check_players_down(), 1);
  lay_player_down(4);
  EXPECT_EQ(run_check(check_players_down), 0);
  EXPECT_EQ(get_game_state(1), 32);
  EXPECT_EQ(g_match_players.state.injury_pending, 1);
  EXPECT_EQ(restart_hook(), 1);
  EXPECT_EQ(side_player_shortage(), 0);
  // Five starters of team 1 off and none of them replaceable: the side is out
  // of players (1).
  for (int k = 0; k < 5; ++k) g_team_data.squads[1][k].on_sheet = 0;
  EXPECT_EQ(side_player_shortage(), 1);
  EXPECT_EQ(restart_shortage_kind(), 1);
  end_match_short_side();
  EXPECT_EQ(get_game_state(1), 10);
  g_match_settings.play_mode = 5;
  EXPECT_EQ(restart_shortage_kind(), 0);
}

namespace {
int g_hook_calls = 0;
// The installed hook is done on its third call, as the team settings screen
// is once both sides have closed it.
int counting_hook() { return ++g_hook_calls >= 3 ? 1 : 0; }
}  // namespace

// A side short of players but able to substitute stops the restart in its
// hook step until the installed hook is done; without a hook it goes on.
TEST_F(Restarts, ShortageHookHoldsTheRestart) {
  constexpr RestartCheckSteps kSteps{1, 2, 3, 7};
  for (int k = 1; k < 6; ++k) g_team_data.squads[1][g_team_data.sheets[1].line_up[k]].on_sheet = 0;
  SquadPlayer& hurt = g_team_data.squads[1][g_team_data.sheets[1].line_up[1]];
  hurt.injury_class = 2;
  ASSERT_EQ(restart_shortage_kind(), 2);
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    install_shortage_hook(installed ? counting_hook : nullptr);
    g_hook_calls = 0;
    set_game_state(2, 1);
    ASSERT_TRUE(run_restart_check_steps(1, kSteps));
    EXPECT_EQ(get_game_state(2), 2) << "the shortage test leads to the hook step";
    int frames = 0;
    while (get_game_state(2) == 2 && frames < 10) {
      run_restart_check_steps(2, kSteps);
      ++frames;
    }
    EXPECT_EQ(get_game_state(2), 3);
    EXPECT_EQ(frames, installed ? 3 : 1);
    EXPECT_EQ(g_hook_calls, installed ? 3 : 0);
  }
  install_shortage_hook(nullptr);
}

// A pending substitution turns the stoppage into situation 17 after the
// fade when a substitution scene is installed; without one the change is
// made at once and gives 2 (the restart goes on rather than waiting on an
// empty scene); a line-up change alone is applied (models rebuilt) and gives
// 2; the kick-off goes on.
TEST_F(Restarts, PendingSubstitutionCheck) {
  set_game_state(1, 3);
  EXPECT_EQ(check_pending_substitution(), 1);
  clear_substitution_requests(1);
  g_team_data.sheets[1].line_up = identity_line_up();
  ASSERT_TRUE(queue_substitution_request(1, 15, 3));
  set_game_state(1, 0);
  EXPECT_EQ(check_pending_substitution(), 1);
  set_game_state(1, 3);
  EXPECT_EQ(run_check(check_pending_substitution), 2);
  EXPECT_EQ(get_game_state(1), 3);
  EXPECT_EQ(g_substitution_state.subs_pending[1], 0);
  screen_fade_clear();
  // The substitution scene's slot (situation 17 is the ninth).
  constexpr int kSubstitutionSlot = 8;
  g_match_phase_handlers.slot[kSubstitutionSlot] = [] {};
  ASSERT_TRUE(queue_substitution_request(1, 16, 4));
  set_game_state(1, 3);
  EXPECT_EQ(run_check(check_pending_substitution), 0);
  EXPECT_EQ(get_game_state(1), 17);
  g_match_phase_handlers.slot[kSubstitutionSlot] = nullptr;
  g_substitution_state.subs_pending[1] = 0;
  screen_fade_clear();
  g_substitution_state.subs_pending[1] = 0;
  g_substitution_state.models_stale = 1;
  set_game_state(1, 3);
  EXPECT_EQ(run_check(check_pending_substitution), 2);
  EXPECT_EQ(g_substitution_state.models_stale, 0);
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 1);
  screen_fade_clear();
}

TEST_F(Restarts, RestartKindsForTheSoundCues) {
  struct Case {
    std::uint8_t situation, kind;
    bool corner, goal_kick, free_kick, throw_in;
  };
  const Case cases[] = {
      {4, 0, true, false, false, false},  {9, 0, false, true, false, false}, {3, 0, false, false, false, true},
      {2, 0, false, false, true, false},  {15, 2, true, false, false, false}, {17, 5, false, true, false, false},
      {32, 1, false, false, false, true}, {26, 0, false, false, true, false}, {1, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    set_game_state(0, kPhasePlay);
    set_game_state(1, c.situation);
    g_match_flow.restart_kind = c.kind;
    EXPECT_EQ(restart_is_corner(), c.corner) << int(c.situation);
    EXPECT_EQ(restart_is_goal_kick(), c.goal_kick) << int(c.situation);
    EXPECT_EQ(restart_is_free_kick(), c.free_kick) << int(c.situation);
    EXPECT_EQ(restart_is_throw_in(), c.throw_in) << int(c.situation);
  }
  // A foul whose deferred restart is a corner.
  set_game_state(1, 6);
  g_match_players.state.foul.deferred.pending = 1;
  g_match_players.state.foul.deferred.levels[1] = 4;
  EXPECT_TRUE(restart_is_corner());
  EXPECT_FALSE(restart_is_direct_kick());
  g_match_players.state.foul.deferred.pending = 0;
  EXPECT_TRUE(restart_is_direct_kick());
  set_game_state(0, kPhaseSetup);
  EXPECT_FALSE(restart_is_direct_kick());  // false outside the match
}

TEST_F(Restarts, WalksStopAndParkedPlayersReturn) {
  MatchPlayer& walker = player_by_id(6);
  set_motion(motion_player_of(walker), 1490, 0);
  MatchPlayer& parked = kvtest::place_player(8, kOffPitchX, kOffPitchZ);
  stop_restart_walks();
  EXPECT_EQ(motion_player_of(walker)->motion_id, 447);
  EXPECT_EQ(walker.action_state, 253);
  ASSERT_EQ(run_check(restart_wait_ready), 1);
  EXPECT_EQ(parked.action_state, 7);
  EXPECT_EQ(parked.restart_ready, 2);
  EXPECT_EQ(g_restart_wait.state, 255);
  EXPECT_EQ(g_restart_wait.placing_done, 1);
}

// A walk to the places whose players never get ready ends at its 30 s
// bound, at both rates: the steps simulate up to 128 frames each, and none
// runs on past the bound between two of its checks.
TEST_F(Restarts, AWalkThatNeverGetsReadyEndsAtItsBound) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_match_world(12345, fps_kind);
    kvtest::start_open_play();
    clear_fast_forward_state();
    g_match_flow.restart_taker = 6;
    const std::uint32_t bound = 30u * static_cast<std::uint32_t>(g_sim_rate.sim_fps);
    bool over = false;
    for (int step = 0; step < 1000 && !over; ++step) {
      over = fast_forward_walk_step([] { return false; }, 0, kActThrowIn);
      ASSERT_LE(fast_forward_frames(), bound + 1) << "step " << step;
    }
    EXPECT_TRUE(over);
    EXPECT_GT(fast_forward_frames(), bound - 128);
  }
}

}  // namespace

namespace {

class RestartMotions : public Restarts {
 public:
  // A player walking to his place: off-ball state, facing his way.
  static MatchPlayer& walker(std::uint8_t id, float x, float z) {
    MatchPlayer& p = kvtest::place_player(id, x, z, 0x1000);
    p.action_state = 7;
    p.sub_state = 0;
    p.restart_ready = 0;
    return p;
  }
};

TEST_F(RestartMotions, WalkEndsByTheSituation) {
  const struct {
    std::uint8_t situation, state;
  } cases[] = {{2, 253}, {12, 71}, {3, 71}, {4, 71}, {9, 71}};
  for (auto c : cases) {
    SetUp();
    set_game_state(1, c.situation);
    g_match_flow.restart_taker = 20;
    MatchPlayer& p = walker(6, 1000.0f, 0.0f);
    wind_down_players();
    EXPECT_EQ(p.action_state, c.state) << int(c.situation);
    EXPECT_EQ(p.restart_ready, 1);
  }
}

TEST_F(RestartMotions, TurnedAwayPlayersTurnFirst) {
  set_game_state(1, 2);
  g_match_flow.restart_taker = 20;
  MatchPlayer& p = walker(6, 1000.0f, 0.0f);
  p.move_angle = 0x1000 + 32 * 256;
  wind_down_players();
  EXPECT_EQ(p.action_state, 24);
  EXPECT_EQ(p.restart_ready, 0);
}

TEST_F(RestartMotions, CornerTakerOnTheWrongSideIsStopped) {
  set_game_state(1, 4);
  g_match_flow.restart_x = 13500.0f;
  g_match_flow.restart_z = -8800.0f;
  g_match_flow.restart_taker = 5;
  g_restart_wait.placing_done = 1;
  MatchPlayer& t = walker(5, 13000.0f, 200.0f);  // z positive, spot negative
  t.action_state = 47;
  wind_down_players();
  EXPECT_EQ(t.action_state, 253);
  EXPECT_EQ(t.speed, 0);
  EXPECT_EQ(motion_player_of(t)->motion_id, 447);
  // A corner taker's state on a free kick is stopped whoever he is.
  set_game_state(1, 2);
  MatchPlayer& q = walker(8, 0.0f, 0.0f);
  q.action_state = 47;
  wind_down_players();
  EXPECT_EQ(q.action_state, 253);
}

TEST_F(RestartMotions, PlacedPlayersStandAndTheTakerKeepsHisState) {
  set_game_state(1, 3);
  g_match_flow.restart_taker = 5;
  MatchPlayer& t = walker(5, 0.0f, 8000.0f);
  t.action_state = 44;
  t.restart_ready = 2;
  MatchPlayer& o = walker(9, 0.0f, 0.0f);
  o.restart_ready = 2;
  wind_down_players();
  EXPECT_EQ(t.action_state, 44);
  EXPECT_EQ(o.action_state, 253);
  EXPECT_EQ(t.restart_ready, 1);
  EXPECT_EQ(o.restart_ready, 1);
}

}  // namespace

namespace {
int g_last_camera_kind = -1;
void note_camera_kind(int kind) { g_last_camera_kind = kind; }

// A pad row of team 0 or 1 driving the player.
void drive(int row, std::uint8_t id) {
  ControllerSlot& r = g_controller_slots.rows[row];
  r.controller_index = static_cast<std::uint8_t>(row);
  r.team_index = player_by_id(id).team;
  r.mode = 1;
  r.driven_player_id = id;
}

void set_up_restart_players() {
  kvtest::reset_scenario();
  g_controller_slots = ControllerSlotTable{};
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.team = p.side = id < 12 ? 0 : 1;
    p.role = (id == 1 || id == 12) ? 0 : 5;
  }
  g_match_flow.restart_taker = 5;
  g_match_flow.restart_second = 6;
}
}  // namespace

TEST(RestartCamera, KindBySituationAndTaker) {
  struct Case {
    std::uint8_t situation, step;
    bool pad_taker;
    int kind;
    std::uint8_t cue;
  };
  const Case cases[] = {
      {0, 0, false, 2, 0}, {2, 0, false, 7, 3}, {4, 13, true, 8, 0}, {4, 14, true, 8, 0}, {4, 13, false, 3, 0},
      {4, 5, true, 3, 0},  {9, 1, true, 9, 3},  {9, 2, true, 9, 3},  {9, 1, false, 3, 0}, {9, 3, true, 3, 0},
      {3, 0, true, 3, 0},  {1, 0, false, 3, 0}, {28, 0, true, 3, 0},
  };
  set_camera_kind_callback(note_camera_kind);
  for (const Case& c : cases) {
    set_up_restart_players();
    if (c.pad_taker) drive(0, 5);
    set_game_state(1, c.situation);
    set_game_state(2, c.step);
    g_ball_play.camera_ball_cue = 0;
    g_last_camera_kind = -1;
    restart_camera();
    EXPECT_EQ(g_last_camera_kind, c.kind) << int(c.situation) << " step " << int(c.step);
    EXPECT_EQ(g_ball_play.camera_ball_cue, c.cue) << int(c.situation);
  }
  set_camera_kind_callback(nullptr);
}

// Pad players go back to their pads (keepers to 130, the others to state 1
// sub-state 48) except the ones the situation keeps.
TEST(RestartRelease, KeepsTakersKeepersAndTheWallBySituation) {
  struct Case {
    std::uint8_t situation;
    std::vector<int> released;
  };
  const Case cases[] = {
      {0, {7, 15}}, {28, {7, 15}}, {2, {6, 12, 15}}, {3, {6, 7, 15}}, {9, {6, 7, 15}}, {4, {6, 7, 12, 15}}, {24, {}},
  };
  const std::uint8_t driven[] = {1, 5, 6, 7, 12, 15};
  for (const Case& c : cases) {
    set_up_restart_players();
    for (int r = 0; r < 6; ++r) drive(r, driven[r]);
    for (std::uint8_t id : driven) player_by_id(id).action_state = 253;
    player_by_id(7).action_state = 53;  // in the wall
    player_by_id(9).action_state = 253;  // no pad drives him
    set_game_state(1, c.situation);
    release_pad_players_at_restart();
    for (std::uint8_t id : driven) {
      const MatchPlayer& p = player_by_id(id);
      const bool want = std::find(c.released.begin(), c.released.end(), id) != c.released.end();
      const int state = want ? (p.role == 0 ? 130 : 1) : (id == 7 ? 53 : 253);
      EXPECT_EQ(p.action_state, state) << "situation " << int(c.situation) << " player " << int(id);
      if (want && p.role != 0) {
        EXPECT_EQ(p.sub_state, 48);
      }
    }
    EXPECT_EQ(player_by_id(9).action_state, 253);
  }
  set_up_restart_players();
  drive(0, 15);
  player_by_id(15).action_state = 253;
  g_team_data.squads[1][player_by_id(15).squad_slot].blocked = 1;
  set_game_state(1, 0);
  release_pad_players_at_restart();
  EXPECT_EQ(player_by_id(15).action_state, 253);
}

TEST(RestartRelease, ATakerWhoCannotTakeItIsNamedUnavailable) {
  set_up_restart_players();
  g_match_flow.restart_taker = 5;
  MatchPlayer& p = player_by_id(5);
  EXPECT_FALSE(taker_unavailable(&p));
  p.action_state = kActPlayerDown;
  EXPECT_TRUE(taker_unavailable(&p));
  p.action_state = kActMoveToTarget;
  g_match_flow.restart_taker = 1;
  EXPECT_TRUE(taker_unavailable(&p)) << "a keeper does not take a throw-in";
  g_team_data.squads[0][p.squad_slot].blocked = 1;
  EXPECT_FALSE(taker_unavailable(&p)) << "an unusable squad entry leaves the choice to the others";
  g_team_data.squads[0][p.squad_slot].blocked = 0;
  motion_player_of(p)->active = 0;
  EXPECT_TRUE(taker_unavailable(&p));
}

// Situation 14 runs the highlights programme, which hands on to the period
// end's hand-over (with no clip stored: after its fade to black); nothing
// runs in the drills or with run kind 4, and with no programme installed the
// hand-over follows at once.
TEST(Highlights, TheProgrammeHandsOnToThePeriodEnd) {
  struct Case {
    std::uint32_t play_mode, run_kind;
    bool runs;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, 2, true}, Case{5, 0, false}, Case{0, 4, false}}) {
    kvtest::reset_match_world();
    kvtest::start_open_play();
    screen_fade_clear();
    g_match_settings.play_mode = static_cast<std::uint8_t>(c.play_mode);
    g_match_frame.run_kind = c.run_kind;
    set_game_state(1, 14);
    set_game_state(2, 0);
    int frames = 0;
    for (; frames < 200 && get_game_state(1) == 14; ++frames) {
      situation_14_update();
      draw_screen_fade();
    }
    if (c.runs) {
      EXPECT_EQ(get_game_state(1), 10);
      EXPECT_EQ(get_game_state(2), 2);
      EXPECT_GT(frames, 2);  // the fade to black takes frames
    } else {
      EXPECT_EQ(get_game_state(1), 14);
      EXPECT_EQ(get_game_state(2), 0);
    }
  }
  const MatchOutputs saved = match_output();
  clear_match_outputs();
  kvtest::reset_match_world();
  set_game_state(1, 14);
  situation_14_update();
  EXPECT_EQ(get_game_state(1), 10);
  install_match_outputs(saved);
  screen_fade_clear();
}

// The taker's motion key is asked for only while the extra bank holds
// another set.
TEST(RestartMotionBank, KeyOnlyWhenTheExtraBankHoldsAnotherSet) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  reset_motion_banks();
  EXPECT_EQ(extra_motion_key(), kNoExtraMotionKey);
  set_game_state(1, 3);
  EXPECT_EQ(restart_motion_key(5), 105);
  EXPECT_EQ(restart_motion_key(0), 0);
  EXPECT_EQ(restart_motion_key(255), 0);
  load_extra_motion_bank(105);
  EXPECT_TRUE(extra_motion_bank_ready());
  EXPECT_EQ(restart_motion_key(5), 0);
  set_game_state(1, 0);
  EXPECT_EQ(restart_motion_key(5), 0);  // the kick-off taker's set is loaded by the kick-off
  set_game_state(1, 9);
  EXPECT_FALSE(goal_kick_motions_loaded());
  player_by_id(5).action_param_b = 1;
  EXPECT_EQ(restart_motion_key(5), 98);
  load_extra_motion_bank(98);
  EXPECT_TRUE(goal_kick_motions_loaded());
  set_game_state(1, 3);
  EXPECT_FALSE(goal_kick_motions_loaded());
  reset_motion_banks();
}

namespace {
SquadPlayer& squad_of(std::uint8_t id) {
  const MatchPlayer& p = player_by_id(id);
  return g_team_data.squads[p.team & 1][p.squad_slot];
}
}  // namespace

// An injured player stops play between 45 and 135 seconds after his injury
// (on the match timeline), unless his side is down to 7 and he is badly hurt.
TEST(Injuries, FoundBetween45And135SecondsAfterTheInjury) {
  struct Case {
    std::int32_t seconds_ago;
    std::uint8_t injury_class;
    int sent_off;
    bool found;
  };
  const Case cases[] = {
      {44, 1, 0, false}, {45, 1, 0, true}, {135, 1, 0, true}, {136, 1, 0, false},
      {60, 2, 0, true},  {60, 2, 4, false}, {60, 1, 4, true},
  };
  for (const Case& c : cases) {
    set_up_restart_players();
    const std::int32_t fps = g_sim_rate.sim_fps;
    g_match_clock.frames_left = 4000;
    const std::int32_t now = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
    SquadPlayer& sp = squad_of(5);
    sp.injury_flag = 1;
    sp.injury_class = c.injury_class;
    sp.injury_recovery = 9;
    sp.injury_frame = now - c.seconds_ago * fps;
    for (int k = 0; k < c.sent_off; ++k) squad_of(static_cast<std::uint8_t>(8 + k)).on_sheet = 0;
    EXPECT_EQ(find_injured_player(), c.found) << c.seconds_ago << " class " << int(c.injury_class);
    EXPECT_EQ(g_match_players.state.injured_player, c.found ? 5 : 0);
    if (c.found) {
      EXPECT_EQ(sp.injury_recovery, 0);
    }
  }
  // A badly hurt keeper is flagged for replacement.
  set_up_restart_players();
  g_match_clock.frames_left = 4000;
  SquadPlayer& keeper = squad_of(12);
  keeper.injury_flag = 1;
  keeper.injury_class = 2;
  keeper.injury_frame = period_end_frame(g_match_frame.period, 4000) - 50 * g_sim_rate.sim_fps;
  EXPECT_TRUE(find_injured_player());
  EXPECT_EQ(g_match_players.state.injured_player, 12);
  EXPECT_EQ(keeper.keeper_replacement, 1);
}

// Players sent off are parked off the pitch and hidden; a blocked player
// comes back at a restart once the treatment he still has to sit out is
// within the return delay of his injury class (match-length setting 3: 20
// seconds for class 1), whatever his healed levels say: going off sets them
// to 0, and nothing counts them.
TEST(Injuries, SentOffPlayersParkedAndTheTreatedComeBackAfterTheirTreatment) {
  set_up_restart_players();
  g_match_settings.match_length = 3;
  MatchPlayer& off = player_by_id(8);
  off.speed = 3000;
  squad_of(8).on_sheet = 0;
  SquadPlayer& hurt = squad_of(16);
  hurt.blocked = 1;
  hurt.injury_class = 1;
  hurt.injury_recovery = 0;
  g_injury_stoppage.treatment_seconds[16] = 21;
  EXPECT_FALSE(injured_player_can_return()) << "back before his treatment time";
  EXPECT_EQ(off.x, kOffPitchX);
  EXPECT_EQ(off.z, 8729.0f);
  EXPECT_EQ(off.speed, 0);
  EXPECT_EQ(motion_player_of(off)->model_visible, 0);
  EXPECT_EQ(g_match_players.state.returning_player, 255);
  g_injury_stoppage.treatment_seconds[16] = 20;
  EXPECT_TRUE(injured_player_can_return());
  EXPECT_EQ(g_match_players.state.returning_player, 16);
  g_injury_stoppage.treatment_seconds[16] = 0;
  EXPECT_TRUE(injured_player_can_return());
  hurt.injury_class = 2;
  EXPECT_FALSE(injured_player_can_return());
}

namespace {

// The waits on the players' model rebuild: with a load queue that never
// settles, the restart's reload and the kick-off each go on after two
// seconds with the models the players have (the rebuild stays pending), at
// either rate.
TEST(ModelRebuildWait, ARebuildThatNeverSettlesIsGivenUp) {
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_match_world(4242, fps_kind);
    screen_fade_clear();
    const int fps = g_sim_rate.sim_fps;
    rebuild_player_models();
    const kvtest::StuckLoadQueue stuck;
    // The restart's reload: after its fade-out, two seconds on the rebuild.
    for (int i = 0; i < 1000 && !request_screen_fade(kFadeKindOut, 16); ++i) draw_screen_fade();
    int calls = 1;
    while (calls < 10 * fps && restart_wait_ready() == 0) ++calls;
    EXPECT_EQ(calls, 2 * fps);
    EXPECT_EQ(g_restart_wait.placing_done, 1);
    EXPECT_EQ(g_figure_model_marks.rebuild_pending, 1) << "given up, not done";

    // The kick-off's wait on the rebuild (step 9), to its set-up (step 10).
    rebuild_player_models();
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationKickOff);
    set_game_state(2, 9);
    calls = 0;
    while (calls < 10 * fps && get_game_state(2) == 9) {
      situation_0_update();
      ++calls;
    }
    EXPECT_EQ(calls, 2 * fps);
    EXPECT_EQ(get_game_state(2), 10);
  }
  kvtest::reset_match_world();
}

}  // namespace
