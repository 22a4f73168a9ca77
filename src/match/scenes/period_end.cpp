#include "match/core/match_output.h"
#include "match/scenes/period_end.h"
#include "match/scenes/end_behaviour_local.h"

#include <cmath>

#include "core/fade.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_abandon.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/play_modes.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/end_behaviour.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_down.h"
#include "match/scenes/player_table.h"
#include "match/setpieces/restarts.h"

namespace {
constexpr std::uint8_t kStepSetUp = 0;
constexpr std::uint8_t kStepScene = 1;
constexpr std::uint8_t kStepHandOver = 2;
constexpr std::uint8_t kShootoutPeriod = 4;
constexpr std::uint8_t kJobScripted = 55;
// The play mode whose competition rules name their own end types.
constexpr std::uint32_t kPlayModeRuleEnds = 14;
constexpr int kSceneCamera = 22;
constexpr std::uint32_t kStarScene = 9;
constexpr std::uint8_t kEndAbandoned = 2;
constexpr std::uint16_t kSubWalkOff = 0, kSubLyingInjured = 3;
constexpr std::int32_t kFastWalkOff = 2048;
constexpr float kLookAhead = 1024.0f;
constexpr std::uint16_t kStandMotion = 447;
// The scenes' resource slot and motion bank slot.
constexpr int kSceneSlot = 5;
// The end scene's files: scene files (camera banks) and motion keys.
constexpr int kEndSceneFileCalm = 134, kEndSceneFileCheer = 135, kEndSceneFileRule = 136;
constexpr int kEndBankResult = 148, kEndBankPeriodChange = 149, kEndBankRuleSecond = 153, kEndBankRuleThird = 159;
// The closing fade is given up after this many seconds.
constexpr int kFadeBoundSeconds = 2;
constexpr int kFadeStepSlow = 960;

// The end scene's files and its three mask words.
struct EndBank {
  int scene_file;
  int bank_key;
  std::uint32_t params[3];
};

// The camera file goes into resource slot 5 and the bank into motion bank
// slot 5. Nothing waits for them: the scene runs on its own clock, the
// bank's actions and scenes join once the bank is in, and a bank that never
// arrives leaves them out.
void start_end_scene_loads(const EndBank& bank) {
  PeriodEndState& e = g_period_end;
  if (const FileId file = scene_file_id(bank.scene_file)) resource_slot_load(file, kSceneSlot);
  const FileId file = motion_key(bank.bank_key);
  if (file == 0) return;
  e.bank_file = file;
  if (motion_bank_loaded(kSceneSlot) && motion_bank_file(kSceneSlot) == file) return;
  set_motion_bank_file(kSceneSlot, file);
  if (!load_motion_bank(kSceneSlot)) e.bank_file = 0;
}

bool end_bank_arrived(const PeriodEndState& e) {
  return e.bank_file != 0 && motion_bank_loaded(kSceneSlot) && motion_bank_file(kSceneSlot) == e.bank_file;
}

int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }

// 0 when a is larger, 1 when b is, 2 when level.
int larger_side(std::int32_t a, std::int32_t b) {
  if (a == b) return 2;
  return a > b ? 0 : 1;
}

std::int32_t first_two_periods(int side) { return side_match_word(side, 0) + side_match_word(side, 1); }

int plain_winner() {
  const int w = larger_side(team_score(0, 0), team_score(1, 0));
  return w != 2 ? w : larger_side(team_shootout_goals(0), team_shootout_goals(1));
}

// A two-legged tie: the handicap goals carry the first leg.
int aggregate_winner() {
  std::int32_t t[2];
  for (int s = 0; s < 2; ++s) t[s] = side_handicap_goals(s) + first_two_periods(s);
  int w = larger_side(t[0], t[1]);
  if (w == 2 && handicap_tie_flag())
    w = larger_side(2 * first_two_periods(0) + side_handicap_goals(0), 2 * first_two_periods(1) + side_handicap_goals(1));
  if (w == 2)
    w = larger_side(t[0] + side_match_word(0, 2) + side_match_word(0, 3), t[1] + side_match_word(1, 2) + side_match_word(1, 3));
  if (w == 2) w = larger_side(team_shootout_goals(0), team_shootout_goals(1));
  return w;
}

bool golden_goal_rule() { return g_match_settings.extra_time_rule != 0; }

// The end type of a side from the competition's rule entries.
std::uint8_t rule_type(int side, std::int16_t own, std::int16_t other) {
  const auto a = [&](int i) { return i < side_rule_count(side) && match_rule_a_met(side, i, own, other); };
  const auto b = [&](int i) { return i < side_rule_count(side) && match_rule_b_met(side, i, own, other); };
  const auto kind3 = [&](int i) { return i < side_rule_count(side) && match_rule_entry_kind(side, i) == 3; };
  if (g_match_settings.play_mode == kPlayModeRuleEnds) {
    if (a(1) || a(4)) return 7;
    if (a(2)) return 6;
    if (kind3(1) || kind3(2) || kind3(4)) return 10;
    if (b(2) || b(1) || b(4)) return 5;
    return 1;
  }
  if (a(5)) return 4;
  if (a(4)) return 6;
  if (kind3(4)) return 10;
  if (b(6) || b(4)) return 5;
  return 1;
}

void apply_rule_outcome(PeriodEndState& e) {
  std::int16_t o[2];
  const int shootout_leader = larger_side(team_shootout_goals(0), team_shootout_goals(1));
  for (int s = 0; s < 2; ++s) o[s] = static_cast<std::int16_t>(team_score(s, 0) + (shootout_leader == s ? 1 : 0));
  for (int s = 0; s < 2; ++s) {
    if (side_rule_count(s) > 0 && match_rule_a_met(s, 0, o[s], o[s ^ 1])) {
      e.end_type = 3;
      e.end_side = static_cast<std::uint8_t>(s);
      return;
    }
  }
  std::uint8_t t[2] = {rule_type(0, o[0], o[1]), rule_type(1, o[1], o[0])};
  if (t[0] == 1 && t[1] == 1) return;
  int shown;
  if (e.human_teams == 1 || e.human_teams == 2) shown = e.human_teams == 1 ? 0 : 1;
  else shown = e.result_state == 1 ? 1 : 0;
  const std::uint8_t other = t[shown ^ 1];
  if (t[shown] == 1 || (t[shown] == 10 && other != 10 && other != 1)) shown ^= 1;
  e.end_type = t[shown];
  e.end_side = static_cast<std::uint8_t>(shown);
  e.other_type = t[shown ^ 1];
}

void average_position_of_range(int first, int last, float& x, float& z) {
  float sx = 0.0f, sz = 0.0f;
  int n = 0;
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active) continue;
    sx += p.x;
    sz += p.z;
    ++n;
  }
  x = n ? sx / static_cast<float>(n) : 0.0f;
  z = n ? sz / static_cast<float>(n) : 0.0f;
}

// The reactions of the side shown (w) and the other side by end type.
void side_reactions(PeriodEndState& e) {
  const int w = e.end_side, r = e.result_state;
  std::uint8_t* react = e.side_reaction;
  const auto both = [&](std::uint8_t c) { react[0] = react[1] = c; };
  const bool r_other = w != kNoSide && r == (w ^ 1);
  const auto set_w = [&](std::uint8_t mine, std::uint8_t theirs) {
    react[w & 1] = mine;
    react[(w & 1) ^ 1] = theirs;
  };
  switch (e.end_type) {
    case 0: both(kReactPeriodChange); return;
    case kEndAbandoned: both(kReactAbandoned); return;
    case 3: set_w(8, match_rules_kind() == 2 ? 6 : 14); return;
    case 4: set_w(9, r_other ? kReactDraw : kReactLoss); return;
    case 5: set_w(6, r_other ? kReactWin : kReactDraw); return;
    case 6:
    case 7: {
      const std::uint8_t own = e.end_type == 6 ? 10 : 11;
      std::uint8_t theirs;
      if (e.other_type == e.end_type) theirs = own;
      else theirs = (r_other || e.other_type == 10) ? kReactDraw : kReactLoss;
      set_w(own, theirs);
      return;
    }
    case 8: set_w(7, r_other ? kReactWin : kReactDraw); return;
    default:
      if (r == 0) react[0] = kReactWin, react[1] = kReactLoss;
      else if (r == 1) react[0] = kReactLoss, react[1] = kReactWin;
      else both(kReactDraw);
      if (e.end_type == 10 && w != kNoSide && react[w] == kReactLoss) react[w] = kReactDraw;
      return;
  }
}

// The first test of sub-step 2: a player who would run off the pitch goes
// into his end behaviour at once.
bool point_ahead_leaves_pitch(const MatchPlayer& p) { return end_behaviour_local::point_ahead_off_pitch(p, kLookAhead); }

void enter_end_behaviour(MatchPlayer& p, std::uint16_t sub) {
  p.job = kJobScripted;
  p.action_state = kActEndOfPeriod;
  p.sub_state = sub;
}

// Sub-step 1: a walk-off delay per player, drawn in id order.
void draw_walk_off_delays() {
  const int f = fps();
  for (int id = 1; id <= 22; ++id) {
    const PlayerTableEntry e = get_player(id);
    std::int32_t d;
    if (e.player->speed > kFastWalkOff) d = match_random_below(f * 8 / 10) + f / 2;
    else d = match_random_below(f * 18 / 10) + f * 7 / 10;
    e.control->reaction_step = static_cast<std::uint8_t>(d);
  }
}

// Sub-step 2, per player: when he goes into his end behaviour.
void walk_off_step() {
  const PeriodEndState& e = g_period_end;
  // After a golden goal or when the match is abandoned nobody waits.
  const bool at_once = (e.end_flags & kEndGoldenGoal) != 0 || match_abandoned();
  const int f = fps();
  for (int id = 1; id <= 22; ++id) {
    const PlayerTableEntry t = get_player(id);
    MatchPlayer& p = *t.player;
    bool push_ball = true;
    if (p.action_state != kActEndOfPeriod) {
      if (point_ahead_leaves_pitch(p) || at_once) {
        t.control->reaction_step = 0;
        enter_end_behaviour(p, kSubWalkOff);
        push_ball = false;
      } else if (t.control->reaction_step > 0) {
        t.control->reaction_step = static_cast<std::uint8_t>(t.control->reaction_step - 1);
        push_ball = false;
      } else if (player_free_for_scene(&p) || e.end_frames > 4 * f) {
        enter_end_behaviour(p, kSubWalkOff);
      } else if (player_lying_injured(&p) && e.end_frames > 2 * f) {
        enter_end_behaviour(p, kSubLyingInjured);
      }
    }
    if (push_ball && g_ball_play.ball_owner == p.id) kick_ball(&p, p.facing, p.speed + 1024, 0);
  }
}

// The score display of the end: opened three seconds in when the match has
// its result, faded and closed at eight; an abandoned match shows none.
void end_panel_cues(const PeriodEndState& e, int f) {
  if (match_abandoned()) return;
  const int c = e.end_frames;
  if (c == 3 * f && e.end_code <= kEndDraw) match_output().score_display(kScoreDisplayOpenPeriodEnd, 0);
  else if (c == 8 * f - 16) match_output().score_display(kScoreDisplayFade, 0);
  else if (c == 8 * f) match_output().score_display(kScoreDisplayClose, 0);
}

// A player held off the sheet during the period (blocked) is back on it for
// the next when his injury, as he received it, is light, and off it when it
// is not; a side short of players keeps its sheet as it is.
void settle_blocked_players() {
  if (side_player_shortage()) return;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    SquadPlayer& q = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    if (q.blocked == 1) q.on_sheet = injury_class(q, false) <= 1 ? 1 : 0;
  }
}

// The camera back to play before its file goes, so no path of the file is
// still playing; then the scene's resource slot.
void release_scene_resources() {
  match_output().camera_kind(0);
  resource_slot_release(kSceneSlot);
}

void end_scene_step() {
  PeriodEndState& e = g_period_end;
  const int f = fps();
  switch (e.end_substep) {
    case 0:
      evaluate_period_end();
      e.end_substep = 1;
      [[fallthrough]];
    case 1:
      choose_end_of_match_scene();
      load_end_of_match_bank();
      set_end_duration();
      draw_walk_off_delays();
      match_output().hud_show(0);
      request_screen_fade(kFadeKindIn, kFadeStepSlow / f);
      e.end_substep = 2;
      return;
    case 2: {
      e.end_frames = static_cast<std::uint16_t>(e.end_frames + 1);
      if (end_bank_arrived(e)) e.end_flags |= kEndBankLoaded;
      const bool in_shootout = g_match_frame.period == kShootoutPeriod;
      if (!in_shootout && (e.end_frames > f + 62 || (e.end_flags & kEndGoldenGoal) || match_abandoned()))
        match_output().camera_kind(kSceneCamera);
      if (!in_shootout) walk_off_step();
      update_all_players();
      update_ball();
      end_panel_cues(e, f);
      const bool skipped = e.end_frames > 3 * f && pad_skip_requested();
      if ((!(e.end_flags & kEndKeepRunning) && e.end_duration < e.end_frames) || skipped) {
        e.end_substep = e.end_type == kStarScene ? 3 : 5;
        e.fade_frames = 0;
      }
      return;
    }
    case 3:
    case 4:
      // The star player's scene has no callback of its own here: on to the
      // closing fade.
      e.end_substep = 5;
      return;
    default:
      update_all_players();
      // A fade that never finishes is given up.
      e.fade_frames = static_cast<std::uint16_t>(e.fade_frames + 1);
      if (!request_screen_fade(kFadeKindOut, kFadeStepSlow / f) && e.fade_frames <= kFadeBoundSeconds * f) return;
      release_scene_resources();
      match_output().score_display(kScoreDisplayClose, 0);
      for (int id = 0; id <= 22; ++id) {
        MatchPlayer& p = g_match_players.slots[id];
        if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kStandMotion, 0);
      }
      settle_blocked_players();
      e.end_substep = 0;
      // The period change runs its programme in situation 14, which hands
      // back to the hand-over step.
      if (e.end_code <= kEndExtraTime) set_game_state(1, kSituationHighlights);
      return;
  }
}
}  // namespace

int match_winner() {
  if (match_abandoned()) return g_match_abandon.side == 0 ? 1 : 0;
  if (handicap_flag()) return aggregate_winner();
  return plain_winner();
}

bool match_decided() {
  if (match_abandoned()) return true;
  // A golden goal is only ever scored in extra time with a side ahead, where
  // the rules below decide the match as well; the flag says so at once.
  if (g_golden_goal.flag != 0) return true;
  const bool level = match_winner() == 2;
  const bool extra_or_shootout = g_match_settings.extra_time || g_match_settings.penalty_shootout;
  switch (g_match_frame.period) {
    case 1: return !(level && extra_or_shootout);
    case 2: return !level && golden_goal_rule();
    case 3: return !(level && g_match_settings.penalty_shootout);
    case 4: return true;
    default: return false;
  }
}

std::uint8_t end_code_for_winner(int winner, std::uint8_t controller_side) {
  switch (winner) {
    case 0: return controller_side == 2 ? 1 : 0;
    case 1:
      if (controller_side == 0 || controller_side == 3) return 2;
      return controller_side == 2 ? 0 : 1;
    default: return kEndDraw;
  }
}

std::uint8_t end_of_period_code() {
  if (match_decided()) return end_code_for_winner(match_winner(), g_match_settings.controller_side);
  switch (g_match_frame.period) {
    case 1: return g_match_settings.extra_time ? kEndExtraTime : kEndShootout;
    case 3: return kEndShootout;
    default: return kEndNextHalf;
  }
}

std::uint8_t team_controller(int team) {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kAssistController && row.team_index == team) return row.controller_index;
  return kNoController;
}

void evaluate_period_end() {
  PeriodEndState& e = g_period_end;
  const std::uint8_t code = e.end_code, substep = e.end_substep;
  e = PeriodEndState{};
  e.end_code = code;
  e.end_substep = substep;
  for (int team = 0; team < 2; ++team)
    if (team_controller(team) != kNoController) e.human_teams |= static_cast<std::uint8_t>(1u << team);
  e.result_state = static_cast<std::uint8_t>(match_winner());
  if (e.end_code > kEndDraw) {
    e.end_side = kNoSide;
    e.end_type = 0;
    e.other_type = 0;
  } else if (match_abandoned()) {
    e.end_type = kEndAbandoned;
    e.end_side = kNoSide;
  } else {
    e.end_type = 1;
    e.end_side = kNoSide;
    apply_rule_outcome(e);
  }
  if (g_golden_goal.flag) e.end_flags |= kEndGoldenGoal;
}

void choose_end_of_match_scene() {
  PeriodEndState& e = g_period_end;
  side_reactions(e);
  const std::uint8_t exit_kind = (e.end_type == 0 && g_match_frame.period >= 2) ? 5 : 4;
  e.side_scene_kind[0] = e.side_scene_kind[1] = exit_kind;
  if (e.human_teams == 1) e.focus_side = 0;
  else if (e.human_teams == 2) e.focus_side = 1;
  else e.focus_side = e.end_side;
  const int parity = g_match_frame.period & 1;
  average_position_of_range(2, 11, e.side_centre_x[parity], e.side_centre_z[parity]);
  average_position_of_range(13, 22, e.side_centre_x[parity ^ 1], e.side_centre_z[parity ^ 1]);
}

void load_end_of_match_bank() {
  PeriodEndState& e = g_period_end;
  e.bank_file = 0;
  for (std::uint32_t& w : e.scene_params) w = 0;
  if (e.end_flags & kEndGoldenGoal) {
    e.end_flags |= kEndBankLoaded;
    return;
  }
  // A scene without a side of its own (a period change, a plain result
  // between two computer teams) shows side 0's reaction: both sides react
  // alike at a period change, and a win or loss selects the same bank as
  // a draw.
  const int focus = e.focus_side < 2 ? e.focus_side : 0;
  std::uint8_t r = e.side_reaction[focus];
  if (r < 6 || r > 11) {
    const std::uint8_t other = e.side_reaction[focus ^ 1];
    if (other >= 6 && other <= 11) r = other;
  }
  EndBank bank{};
  if (r <= 2) bank = {kEndSceneFileCalm, kEndBankPeriodChange, {0, 7680, 0}};
  else if (r <= 5) bank = {kEndSceneFileCalm, kEndBankResult, {0, 7743, 0}};
  else if (r == 6) bank = {kEndSceneFileRule, kEndBankRuleSecond, {0, 8576, 48}};
  else if (r == 7) bank = {kEndSceneFileRule, kEndBankRuleThird, {0, 8352, 48}};
  else if (r <= 9) {
    static constexpr EndBank kBanks[3] = {{kEndSceneFileCheer, 150, {0, 344128, 15}},
                                          {kEndSceneFileCheer, 151, {0x40000, 426048, 15}},
                                          {kEndSceneFileCheer, 152, {0, 180288, 15}}};
    bank = kBanks[(match_random_below(1000) >> 4) % 3];
  } else if (r == 10) {
    static constexpr EndBank kBanks[2] = {{kEndSceneFileCheer, 155, {0, 344192, 204}},
                                          {kEndSceneFileCheer, 156, {24, 32920, 204}}};
    bank = kBanks[(match_random_below(1000) >> 4) % 2];
  } else if (r == 11) {
    static constexpr EndBank kBanks[2] = {{kEndSceneFileCheer, 157, {0, 0x28000, 271}},
                                          {kEndSceneFileCheer, 158, {16640, 82176, 271}}};
    bank = kBanks[(match_random_below(1000) >> 4) % 2];
  } else {
    e.end_flags |= kEndBankLoaded;
    return;
  }
  for (int i = 0; i < 3; ++i) e.scene_params[i] = bank.params[i];
  start_end_scene_loads(bank);
}

void set_end_duration() {
  PeriodEndState& e = g_period_end;
  const int f = fps();
  int seconds;
  switch (e.end_type) {
    case kEndAbandoned:
    case kStarScene: seconds = 10; break;
    case 1:
    case 3:
    case 4:
    case 5:
    case 10: {
      const auto big = [](std::uint8_t r) { return r == 8 || r == 9; };
      if (big(e.side_reaction[0]) || big(e.side_reaction[1])) seconds = 22;
      else seconds = (e.end_flags & kEndGoldenGoal) ? 16 : 20;
      break;
    }
    default: seconds = g_match_frame.period >= 2 ? 10 : 16; break;
  }
  e.end_duration = static_cast<std::uint16_t>(seconds * f);
}

void situation_10_update() {
  PeriodEndState& e = g_period_end;
  if (e.match_over) return;
  switch (get_game_state(2)) {
    case kStepSetUp:
      clear_rule_event();
      e.end_code = end_of_period_code();
      g_restart_wait.situation_frames = 0;
      e.end_substep = 0;
      set_game_state(2, kStepScene);
      match_output().referee_cue(kRefereeCuePeriodEnd);
      match_output().match_sound_cue(kMatchCueArmPeriodEnd);
      // The highlight music stops at a change of period.
      match_output().match_sound_cue(kMatchCueHighlightStop);
      match_output().hud_elements(0);
      for (int id = 1; id <= 22; ++id) g_match_players.slots[id].job = kJobScripted;
      [[fallthrough]];
    case kStepScene:
      end_scene_step();
      return;
    case kStepHandOver:
      e.end_substep = 0;
      e.match_over = 1;
      return;
    default:
      return;
  }
}

void scene_role_of_player(int figure_id, std::uint8_t& letter, std::uint16_t& code) {
  constexpr std::uint8_t kLetterSlot = 'Z', kLetterReaction = '2';
  constexpr std::uint16_t kNoRole = 73;
  letter = 0;
  code = kNoRole;
  if (figure_id < 1 || figure_id > 22) return;
  const PlayerTableEntry t = get_player(figure_id);
  if (!t.control) return;
  const std::uint8_t slot = t.control->scene_slot;
  if (slot >= 1 && slot <= kEndSceneSlots) {
    const EndSceneSlot& s = g_period_end.slots[slot - 1];
    if (s.state != 0) {
      letter = kLetterSlot;
      code = static_cast<std::uint16_t>(256 + s.kind);
    }
    return;
  }
  const std::uint8_t r = t.control->reaction_code;
  if (r == 0 || (r >= 73 && r <= 75)) return;
  letter = kLetterReaction;
  code = r;
}

bool take_match_over() {
  if (!g_period_end.match_over) return false;
  g_period_end.match_over = 0;
  return true;
}

bool match_goes_on() {
  const std::uint8_t c = g_period_end.end_code;
  return c == kEndNextHalf || c == kEndExtraTime || c == kEndShootout;
}

int period_hand_over() {
  if (!take_match_over()) return kPeriodHandOverNone;
  if (!match_goes_on()) return kMatchHasEnded;
  // The shoot-out is its own period, whether it follows extra time or the
  // second half.
  if (g_period_end.end_code == kEndShootout) set_match_period(kShootoutPeriod - 1);
  start_next_period();
  return kNextPeriodStarted;
}
