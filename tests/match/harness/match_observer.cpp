#include "match/harness/match_observer.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>

#include "core/fade.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/role_rating.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/offside.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/core/figure_bodies.h"
#include "match/core/figure_motion.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/match_statistics.h"
#include "match/core/pitch_zones.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_geometry.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "core/random.h"
#include "match/scenes/period_end.h"
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restarts.h"
#include "modes/memory_slot_file.h"
#include "modes/team_records.h"
#include "modes/team_tactics.h"
#include "platform/byte_order.h"
#include "shell/match_outputs.h"
#include "shell/scripted_run.h"
#include "writers/demo_league.h"

namespace kvtest {
namespace {

// A four-four-two: formation roles by line-up position (0 the keeper,
// 1..9 defence, 10..28 midfield, 29 and up attack) and the places of the
// formation set (depth in 48 steps from the own goal line to the halfway
// line, width in 104 steps across the pitch, 52 the middle).
constexpr std::uint8_t kRoles[kLineupSize] = {0, 2, 3, 4, 5, 12, 14, 16, 18, 30, 31};
constexpr std::uint8_t kDepths[kLineupSize] = {2, 12, 10, 10, 12, 26, 24, 24, 26, 38, 38};
constexpr std::uint8_t kWidths[kLineupSize] = {52, 14, 38, 66, 90, 14, 38, 66, 90, 40, 64};

// The formation set's role bytes, place 0 (the keeper) first.
constexpr int kBlockRoles = 21;

// A mate within this reach of the carrier supports him; the support job.
constexpr float kSupportReach = 15.0f * 256.0f;
constexpr std::uint8_t kSupportJob = 8;
constexpr std::uint8_t kShadowJob = 19;

// Same place: within this many units on both axes.
constexpr float kSamePlace = 8.0f;
constexpr int kFigureStallSeconds = 10;
constexpr int kListedStallSeconds = 7;
// A ball high in a goal mouth: beyond this x, within this z of the middle
// and at least this high (heights are negative upward).
constexpr float kGoalMouthX = 13320.0f;
constexpr float kGoalMouthHalfWidth = 1024.0f;
constexpr float kGoalMouthHighY = -592.0f;
constexpr int kStepStallSeconds = 30;
// The bound on displayed frames, as a multiple of the match's real length:
// stoppages, added time and the scenes between periods fit well inside it.
constexpr int kFrameBoundFactor = 4;

int g_bad_ids = 0;

// The teams whose main formation rows the game's team data keeps for its
// fixed-data teams, by formation choice 1..3: the default row, team 220's
// and team 219's (three of the six shapes our generated teams play).
constexpr TeamId kFormationRowTeams[kFormationRowChoices] = {202, 220, 219};
// A tactics row: the roles, depths and widths of places 1..10; the block:
// the nine run bytes a place, the mentality, marking kind and marked
// opponent bytes of places 0..10.
constexpr int kRowRoles = 0, kRowDepths = 10, kRowWidths = 20, kRowMentality = 52;
constexpr int kBlockRuns = 32, kRunBytes = 9, kBlockMentality = 131, kBlockMarkKind = 142, kBlockMarked = 153;
constexpr std::uint8_t kNoMarking = 1, kNoMarkedPlace = 255;

// The outfield places' depths, widths and roles of the set: the
// observer's own four-four-two, or a main formation row of the game's team
// data (choice 1..3, or the strategy team's own row from the loaded team
// tables) with its runs, mentality and no marking, as the game's side
// set-up lays a team's row out.
void build_formation(int team, int choice, int strategy_team) {
  SideMatchSetup& setup = g_team_data.setups[team];
  setup.formation = 0;
  std::uint8_t roles[kLineupSize], depths[kLineupSize], widths[kLineupSize];
  std::copy(std::begin(kRoles), std::end(kRoles), roles);
  std::copy(std::begin(kDepths), std::end(kDepths), depths);
  std::copy(std::begin(kWidths), std::end(kWidths), widths);
  std::uint8_t* block = setup.formation_blocks[0];
  if (choice == kTeamsOwnFormationRow || (choice >= 1 && choice <= kFormationRowChoices)) {
    const TeamId id = choice >= 1                ? kFormationRowTeams[choice - 1]
                      : strategy_team >= 0 ? static_cast<TeamId>(strategy_team)
                                             : kFormationRowTeams[0];
    const std::uint8_t* row = team_tactics_row(0, id);
    for (int i = 1; i < kLineupSize; ++i) {
      roles[i] = row[kRowRoles + i - 1];
      depths[i] = row[kRowDepths + i - 1];
      widths[i] = row[kRowWidths + i - 1];
    }
    for (int k = 0; k < kLineupSize; ++k)
      for (int d = 0; d < kRunBytes; ++d)
        block[kBlockRuns + kRunBytes * k + d] = static_cast<std::uint8_t>(team_run_flag(id, k, d, 0));
    std::copy(row + kRowMentality, row + kRowMentality + kLineupSize, block + kBlockMentality);
    std::fill(block + kBlockMarkKind, block + kBlockMarkKind + kLineupSize, kNoMarking);
    std::fill(block + kBlockMarked, block + kBlockMarked + kLineupSize, kNoMarkedPlace);
  }
  // The set is laid out as the game's side set-up writes it: its valid
  // byte, the outfield places' depths and widths, the role bytes (the
  // kick-off gives the figures their roles, and the line-up its ratings,
  // from them), with the current places and roles copied out.
  block[0] = 1;
  for (int i = 0; i < kLineupSize; ++i) {
    setup.roles[0][i] = roles[i];
    setup.current_roles[i] = roles[i];
    block[kBlockRoles + i] = roles[i];
  }
  for (int i = 1; i < kLineupSize; ++i) {
    setup.places[i - 1] = block[i] = depths[i];
    setup.places[10 + i - 1] = block[10 + i] = widths[i];
  }
}

// Each squad player the flag of the position of his line-up place (the
// identity line-up: squad slot i stands at place i), either side for the
// wide roles, and the ability the line-up rating scales his fit by.
void give_squad_positions(int team, std::uint32_t ability) {
  SideMatchSetup& setup = g_team_data.setups[team];
  for (int slot = 0; slot < kSquadSize; ++slot) {
    SquadPlayer& p = g_team_data.squads[team][slot];
    const int place = slot % kLineupSize;
    const std::uint8_t role = place == 0 ? 0 : setup.roles[setup.formation % kFormationCount][place];
    const int cls = role_position_class(role);
    set_can_play_position(p.ability, cls);
    // No flag stands for the sweeper's class: he plays the libero's.
    if (cls == 1) set_can_play_position(p.ability, 2);
    p.ability[3] = (p.ability[3] & ~(3u << 30)) | 2u << 30;
    set_squad_ability(team, slot, 7, 0, ability);
  }
}

// Each squad player's height and weight as the generated league gives its
// players; side 1's squad follows side 0's in the league's numbering.
void give_squad_builds(int team) {
  for (int slot = 0; slot < kSquadSize; ++slot) {
    const writers::PlayerBuild b = writers::generated_player_build(team * kSquadSize + slot + 1);
    set_squad_ability(team, slot, 9, 14, static_cast<std::uint32_t>(b.centimetres - 148));
    set_squad_ability(team, slot, 9, 7, static_cast<std::uint32_t>(b.kilograms));
  }
}

// Each squad player's weak-foot grades (ability word 7, bits 13..18), style
// word (ability word 8, bits 0..16) and age code (ability word 9, bits 2..6) as the generated league gives a player of his
// line-up place's role and the squad's ability; the numbering is the
// builds'.
void give_squad_styles(int team, std::uint32_t ability) {
  const SideMatchSetup& setup = g_team_data.setups[team];
  for (int slot = 0; slot < kSquadSize; ++slot) {
    SquadPlayer& p = g_team_data.squads[team][slot];
    const int place = slot % kLineupSize;
    const std::uint8_t role = place == 0 ? 0 : setup.roles[setup.formation % kFormationCount][place];
    const writers::PlayerStyle style =
        writers::generated_player_style_for_role(team * kSquadSize + slot + 1, role, static_cast<int>(ability));
    p.ability[7] = (p.ability[7] & ~writers::kStyleGradeMask) | writers::style_grade_bits(style);
    p.ability[8] = (p.ability[8] & ~0x1ffffu) | writers::style_data_word(style);
    p.ability[9] = (p.ability[9] & ~(0x1fu << 2)) | (writers::age_code_bits(style) >> 13) << 2;
  }
}

// The side's play settings as the game's set-up takes them from a team's
// strategy row; its key players are the first forward, the first
// midfielder and the second forward of the formation (squad slot = place).
void give_play_settings(int team, int strategy_team) {
  SideMatchSetup& setup = g_team_data.setups[team];
  std::fill(std::begin(setup.strategy), std::end(setup.strategy), std::uint8_t{0});
  for (int k = 0; k < 3; ++k) plat::store_u16_le(setup.strategy + 16 + 2 * k, kNoKeyPlayer);
  if (strategy_team >= 0) {
    writers::write_strategy_settings(strategy_team, setup.strategy);
    int keys[3] = {-1, -1, -1};
    for (int place = 1; place < kLineupSize; ++place) {
      const int line = role_line(setup.current_roles[place]);
      if (line == 3 && keys[0] < 0) keys[0] = place;
      else if (line == 3 && keys[2] < 0) keys[2] = place;
      else if (line == 2 && keys[1] < 0) keys[1] = place;
    }
    for (int k = 0; k < 3; ++k)
      if (keys[k] >= 0) plat::store_u16_le(setup.strategy + 16 + 2 * k, static_cast<std::uint16_t>(keys[k]));
  }
  take_strategy_settings(setup);
}

// A ball within this reach of a player and below this height (heights are
// negative upward) is at his feet.
constexpr float kAtFeet = 160.0f;
constexpr float kAtFeetHeight = -200.0f;
// A kick strikes a ball that lay within this reach of the kicker in the
// frame before (a kick run meets a ball a stride ahead of him).
constexpr float kStrikeReach = 600.0f;

int team_of(std::uint8_t id) { return id >= 12 ? 1 : 0; }
bool is_keeper(std::uint8_t id) { return id == 1 || id == 12; }

bool is_restart(std::uint8_t s) {
  switch (s) {
    case kSituationKickOff:
    case kSituationFreeKick:
    case kSituationThrowIn:
    case kSituationCorner:
    case kSituationGoalKick:
    case kSituationOffside:
    case kSituationRestartKind9:
    case kSituationPenalty:
      return true;
    default:
      return false;
  }
}

// The state the taker of each restart takes it in.
std::uint8_t own_taker_state(std::uint8_t s) {
  switch (s) {
    case kSituationKickOff: return kActKickOffWait;
    case kSituationFreeKick:
    case kSituationOffside: return kActFreeKick;
    case kSituationThrowIn: return kActThrowIn;
    case kSituationCorner: return kActCorner;
    case kSituationGoalKick: return kActGoalKick;
    case kSituationRestartKind9: return kActRefereeRestart;
    case kSituationPenalty: return kActPenaltyKick;
    default: return kNoActionState;
  }
}

// The carry task's sub-task of a planned dribble run.
constexpr std::uint32_t kCarryPlannedRun = 7;

int out_touch_kind(std::uint8_t state, bool keeper, bool shot, bool aimed_pass, bool deflected) {
  if (shot) return kOutByShot;
  if (keeper && state >= kActFirstKeeperCode && state <= kActLastKeeperCode) return kOutByKeeper;
  switch (touch_kind(state, aimed_pass, deflected)) {
    case TouchKind::kAimedPass: return kOutByPass;
    case TouchKind::kClearance: return kOutByClearance;
    // A ball that ran into a man shaping to clear it is no clearance of his.
    case TouchKind::kDeflection: return kOutByOther;
    case TouchKind::kOtherTouch: break;
  }
  switch (state) {
    case kActGaugeKick:
    case kActKickRun:
    case kActKickRunOther:
    case kActFirstTimePass:
    case kActFirstTimeStrike:
    case kActFirstTimePlay:
    case kActFirstTimePlayLate:
    case kActGaugeShot: return kOutByKick;
    case kActChallenge:
    case kActCloseDown: return kOutByChallenge;
    case kActRunWithBall:
    case kActTouch:
    case kActRunAtSpeed:
    case kActReceivePass:
    case kActMeetBall:
    case kActKnockOnRun:
    case kActSkillMove:
    case kActRunToBall: return kOutByControl;
    case kActSideVolley:
    case kActScissorVolley:
    case kActOverheadKick:
    case kActDivingHeader:
    case kActAirShot:
    case kActJumpPlay:
    case kActVolley:
    case kActVolleyShot:
    case kActRunningVolley:
    case kActStoopingVolley:
    case kActFirstTimeRunningPlay: return kOutByHeader;
    default: return kOutByOther;
  }
}

const char* restart_name(std::uint8_t s) {
  switch (s) {
    case kSituationKickOff: return "kick-offs";
    case kSituationFreeKick: return "free kicks";
    case kSituationThrowIn: return "throw-ins";
    case kSituationCorner: return "corners";
    case kSituationGoalKick: return "goal kicks";
    case kSituationOffside: return "offside free kicks";
    case kSituationRestartKind9: return "dropped balls";
    case kSituationPenalty: return "penalties";
    default: return "?";
  }
}
}  // namespace

const char* restart_touch_name(int kind) {
  static constexpr const char* kNames[kRestartTouchKinds] = {"pass",      "shot", "clearance", "kick", "challenge",
                                                             "keeper",    "control", "air",   "other",     "carried"};
  return kind >= 0 && kind < kRestartTouchKinds ? kNames[kind] : "?";
}

ObserverOptions setup_observed_match(std::uint32_t seed, int rate, int minutes) {
  ObserverOptions o;
  o.seed = seed;
  o.rate = rate;
  o.minutes = minutes;
  setup_observed_match(o);
  return o;
}

void setup_observed_match(const ObserverOptions& o) {
  // The match plays with the game's presentation and sound behind its
  // outputs, as the game wires them at start-up: replays, the pitch's
  // wetness and the ball's pace feed back into play, so a process that had
  // none (kvmatch) or other ones would play another match from the seed.
  install_game_match_outputs();
  // The game's general stream starts at its program-start state, and the
  // figures move by the travel of the demo catalogue's base motions.
  reset_random_streams();
  reset_motion_world();
  register_catalogue_base_banks();
  // The builds' bone scales read the body-shape tables the game loads at
  // start-up.
  load_body_shape_tables();
  // The teams' own formation rows come from the team data file the game
  // loads at start-up.
  load_team_tables();
  SquadOptions squad;
  reset_match_world(o.seed, o.rate == 50 ? 1 : 0, squad);
  if (o.game_clock) set_clock_fps(o.rate == 50 ? 1 : 0);
  g_bad_ids = 0;
  set_player_id_fault_hook([](std::uint8_t) { ++g_bad_ids; });
  for (int team = 0; team < 2; ++team) {
    for (int slot = 0; slot < kSquadSize; ++slot)
      for (int w = 0; w < 7; ++w)
        for (int b : {0, 7, 14, 21}) set_squad_ability(team, slot, w, b, o.team_ability[team]);
    build_formation(team, o.formation_row[team], o.strategy_team[team]);
    give_play_settings(team, o.strategy_team[team]);
    const std::vector<std::uint8_t>& stored = o.setup_record[team];
    if (stored.size() == kTeamRecordSize) apply_team_record_to_side(team, stored.data(), 1);
    if (o.positions) give_squad_positions(team, o.team_ability[team]);
    if (o.builds) give_squad_builds(team);
    if (o.styles) give_squad_styles(team, o.team_ability[team]);
  }
  const int length = o.minutes / 5 - 1;
  g_match_settings.match_length = static_cast<std::uint8_t>(length < 0 ? 0 : length);
  if (o.injuries) {
    // An injury's abilities are rebuilt from the base copy, which the match
    // preparation keeps and the observed squads set here.
    g_match_settings.injuries = 1;
    for (auto& team : g_team_data.squads)
      for (SquadPlayer& p : team) std::copy(std::begin(p.ability), std::end(p.ability), std::begin(p.base_ability));
  }
  // The skill setting reaches the computer players as the game's match
  // start passes it on.
  g_match_settings.computer_skill = static_cast<std::uint8_t>(o.computer_skill);
  g_computer_players.skill_setting = static_cast<std::uint8_t>(o.computer_skill);
  screen_fade_clear();
  set_game_state(0, kPhaseStart);
}

MatchObserver::MatchObserver(const ObserverOptions& o) {
  report_.rate = o.rate == 50 ? 50 : 60;
  lineup_rating_ = o.lineup_rating;
  foul_list_ = o.foul_list;
  carry_trace_ = o.carry_trace;
  control_trace_ = o.control_trace;
  if (tracing()) carry_ring_.resize(kCarryRing);
  const int minutes = (g_match_settings.match_length + 1) * 5;
  frame_bound_ = static_cast<std::uint64_t>(minutes) * 60u * static_cast<std::uint64_t>(report_.rate) * kFrameBoundFactor;
}

// The game builds its figures' models at the walk-out and every figure
// takes its body (the skeleton the match's bone queries pose) from its
// model; the observed match builds no models, so each figure gets the body
// of the generated footballer, the one the game's models carry, scaled to
// his squad player's build as the game scales his model's bones (a tall man
// heads the ball higher, a short one lets it over him). Taking the players
// again (at each restart and substitution) clears a body with no model
// behind it, so a missing one is given again before every frame. Without
// bodies every bone of a figure stood at his feet, and a ball passing him
// above the ground never met his legs or his trunk.
namespace {
void give_missing_bodies() {
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    const MatchPlayer& p = g_match_players.slots[slot];
    if (p.motion_slot < kFigureBodies && g_figure_bodies.figures[p.motion_slot].nodes == 0) give_built_body(p);
  }
}
}  // namespace

bool MatchObserver::step() {
  if (report_.ended || report_.frames >= frame_bound_) return false;
  if (lineup_rating_ > 0)
    for (int id = 1; id <= 22; ++id)
      if (g_match_players.slots[id].role_fitness == 0)
        g_match_players.slots[id].role_fitness = static_cast<std::uint8_t>(lineup_rating_);
  give_missing_bodies();
  if (tracing()) note_frame_start();
  match_frame();
  draw_screen_fade();
  ++report_.frames;
  const int handed = period_hand_over();
  count_situation();
  note_kick_off_places();
  count_touches();
  count_stalls();
  count_loose_ball_stands();
  count_aerial_duels();
  count_defending();
  count_free_kick_distance();
  count_attacking();
  count_possession_spells();
  count_offside_marks();
  count_foul_weights();
  for (int team = 0; team < 2; ++team) {
    const SideMatchRecord& r = g_match_statistics.sides[team];
    TeamCounts& t = report_.teams[team];
    t.goals = r.goals;
    t.shots = r.shots;
    t.shots_on_target = r.shots_on_target;
    t.fouls = r.fouls;
    t.offsides = r.offsides;
    t.yellow_cards = r.yellow_cards;
    t.red_cards = r.red_cards;
    t.substitutions = g_substitution_state.subs_done[team];
  }
  report_.faulty_ids = g_bad_ids;
  report_.end_hash = match_state_hash();
  if (handed == kMatchHasEnded) report_.ended = true;
  return !report_.ended && report_.frames < frame_bound_;
}

bool RestartEntries::enter(std::uint8_t situation) {
  const std::uint8_t previous = last;
  last = situation;
  if (situation == kSituationOpenPlay) open_play_since = true;
  if (situation == previous || situation == 255 || !is_restart(situation)) return false;
  if (!open_play_since && situation == last_restart) return false;
  last_restart = situation;
  open_play_since = false;
  return true;
}

void MatchObserver::count_situation() {
  const GameStateStack& s = g_match_frame.stack;
  const std::uint8_t situation = s.level[0] == kPhasePlay ? s.level[1] : 255;
  if (restart_entries_.enter(situation)) {
    report_.restarts[situation] += 1;
    count_out_of_play_touch(situation);
    running_restart_ = situation;
    own_state_seen_ = false;
  }
  if (situation == running_restart_ && !own_state_seen_) {
    for (int id = 1; id <= 22 && !own_state_seen_; ++id)
      own_state_seen_ = g_match_players.slots[id].action_state == own_taker_state(situation);
  }
  if (situation == kSituationOpenPlay && running_restart_ != 255) {
    if (!own_state_seen_) report_.restarts_outside_own_state[running_restart_] += 1;
    running_restart_ = 255;
  }
  if (situation != last_situation_ && situation == kSituationGoal && g_match_flow.goal_credit_own)
    report_.teams[g_match_flow.scoring_team & 1].own_goals += 1;
  if (last_situation_ == kSituationThrowIn && situation == kSituationOpenPlay) {
    // The observer's own count: play sets the match frame counter back (the
    // offside restart, a change of who drives the taker).
    last_throw_in_at_ = report_.frames;
    last_thrower_ = g_match_flow.restart_taker;
  }
  last_situation_ = situation;
  // One step of a situation other than open play.
  const bool same = s.level[0] == last_stack_[0] && s.level[1] == last_stack_[1] && s.level[2] == last_stack_[2];
  step_frames_ = same ? step_frames_ + 1 : 0;
  for (int i = 0; i < 3; ++i) last_stack_[i] = s.level[i];
  if (situation == kSituationOpenPlay) step_frames_ = 0;
  if (step_frames_ > report_.longest_step_frames) report_.longest_step_frames = step_frames_;
  if (step_frames_ == static_cast<std::uint32_t>(kStepStallSeconds * report_.rate) + 1) report_.steps_over_30s += 1;
}

// The last touch before the ball went out for a throw-in, a corner or a
// goal kick, by its kind and by the toucher's state when he touched it.
void MatchObserver::count_out_of_play_touch(std::uint8_t situation) {
  const int row = situation == kSituationThrowIn ? 0 : situation == kSituationCorner ? 1 : situation == kSituationGoalKick ? 2 : -1;
  if (row < 0 || !is_player_id(last_toucher_) || last_toucher_ > 22) return;
  const int team = team_of(last_toucher_);
  const bool shot = g_match_statistics.sides[team].shots != shots_at_touch_[team];
  const int kind = g_ball_play.ball_owner == last_toucher_
                       ? static_cast<int>(kOutByCarry)
                       : out_touch_kind(last_touch_state_, is_keeper(last_toucher_), shot, aimed_pass_, last_touch_deflected_);
  report_.out_by_touch[row][kind] += 1;
  report_.out_by_state[row][last_touch_state_] += 1;
  if (row == 0 && kind == kOutByCarry) {
    report_.throw_ins_carried += 1;
    if (open_play_owner_ == last_toucher_ && open_play_owner_on_run_) report_.throw_ins_carried_on_run += 1;
    const std::uint32_t now = g_match_frame.frame_counter;
    if (last_meet_id_ != last_toucher_ || now - last_meet_frame_ > static_cast<std::uint32_t>(report_.rate))
      report_.throw_ins_carried_untouched += 1;
    if (last_thrower_ != 0 && report_.frames - last_throw_in_at_ <= static_cast<std::uint64_t>(10 * report_.rate))
      report_.throw_ins_carried_after_throw_in += 1;
    if (stand_push_id_ == last_toucher_ && report_.frames - stand_push_at_ < kCarryTraceFrames)
      report_.throw_ins_carried_from_stand += 1;
    if (carry_trace_) append_carry_trace(now);
  }
  if (row == 0 && kind == kOutByControl && control_trace_) append_control_trace(g_match_frame.frame_counter);
}

namespace {
std::string carry_frame_line(const MatchObserver::CarryFrame& c) {
  char line[400];
  std::snprintf(line, sizeof line,
                "  f %u %s %u st %u/%d m %u@%.1f ck %u ctl %u rt %u vis %u x %d z %d sp %d cmd %x fa %04x mv %04x "
                "w %04x | task %d/%u run %u lw %04x%s | ball %d,%d,%d sp %d dir %04x d %d\n",
                c.frame, c.owner ? "own" : "off", c.id, c.state, c.sub, c.motion, static_cast<double>(c.motion_frame),
                c.contact, c.controller, c.retouch, c.on_screen, c.x, c.z, c.speed, static_cast<unsigned>(c.command),
                c.facing, c.move, c.wanted, c.task, c.subtask, c.run, c.side_wanted, c.side_press ? "+" : "",
                c.bx, c.by, c.bz, c.bspeed, c.ball_dir, static_cast<int>(std::sqrt(static_cast<double>(c.d2))));
  return line;
}
}  // namespace

// The carry trace: every open-play frame of the ball player (the ball
// owner), with the ball beside him and what the contact pass reads of him.
void MatchObserver::record_carry_frame() {
  const BallPlayState& play = g_ball_play;
  const std::uint8_t id = is_player_id(play.ball_owner) ? play.ball_owner : play.touch_ids[0];
  if (!is_player_id(id) || id > 22) return;
  const MatchPlayer& o = player_by_id(id);
  const MatchBall& b = g_ball;
  const MotionPlayer* mp = motion_player_of(o);
  const float dx = b.m.x - o.x, dz = b.m.z - o.z;
  CarryFrame& c = carry_ring_[carry_n_++ % kCarryRing];
  c = CarryFrame{};
  c.frame = g_match_frame.frame_counter;
  c.id = o.id;
  c.owner = play.ball_owner == o.id ? 1 : 0;
  c.state = o.action_state;
  c.sub = o.sub_state;
  c.contact = o.collision_class;
  c.controller = play.ball_controller;
  c.retouch = b.retouch_lock;
  c.on_screen = figure_on_screen(&o) ? 1 : 0;
  c.motion = mp ? mp->motion_id : 0xffff;
  c.motion_frame = mp ? mp->frame : 0.0f;
  c.facing = o.facing;
  c.move = o.move_angle;
  c.wanted = o.wanted_angle;
  c.task = o.ai_task;
  c.subtask = o.ai_subtask;
  {
    const SideAiState& side = side_ai(&o);
    c.run = side.counter;
    c.side_wanted = side.preset_direction;
    c.side_press = side.preset_press;
  }
  c.ball_dir = b.m.direction;
  c.x = static_cast<std::int32_t>(o.x);
  c.z = static_cast<std::int32_t>(o.z);
  c.speed = o.speed;
  c.command = o.command_bits;
  c.bx = static_cast<std::int32_t>(b.m.x);
  c.by = static_cast<std::int32_t>(b.m.y);
  c.bz = static_cast<std::int32_t>(b.m.z);
  c.bspeed = b.m.speed;
  c.d2 = static_cast<std::int32_t>(dx * dx + dz * dz);
  if (carry_trace_ == 2 && std::fabs(o.z) > kNearTouchLineZ) report_.carry_trace += carry_frame_line(c);
}


// Every figure's state before the frame, and the rule event's kicker: a
// kick, a push or a touch that sends the ball off writes the kicker and his
// place into the rule event, so a new one at the end of the frame is a ball
// sent off during it.
void MatchObserver::note_frame_start() {
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    figures_before_[id] = FigureBefore{p.action_state, p.sub_state, mp ? mp->motion_id : std::uint16_t{0xffff},
                                       mp ? mp->frame : 0.0f};
  }
  event_before_ = g_rule_event.current;
  history_before_ = g_rule_event.history[0];
  ball_x_before_ = static_cast<std::int32_t>(g_ball.m.x);
  ball_z_before_ = static_cast<std::int32_t>(g_ball.m.z);
  ball_speed_before_ = g_ball.m.speed;
  ball_dir_before_ = g_ball.m.direction;
}

void MatchObserver::note_launch() {
  // The event may have been committed to the history in the same frame
  // (the slot is then cleared), or cleared as a plain touch, which keeps
  // the place but not the kicker: the newest toucher made it.
  auto moved = [](const RuleEventEntry& a, const RuleEventEntry& b) {
    return a.player != b.player || a.x != b.x || a.y != b.y || a.z != b.z;
  };
  const RuleEventEntry& e = g_rule_event.current;
  const RuleEventEntry& h = g_rule_event.history[0];
  std::uint8_t id = 0;
  float ex = 0.0f, ez = 0.0f;
  if (moved(e, event_before_) && (e.player != 0 || e.x != 0.0f || e.z != 0.0f)) {
    id = e.player != 0 ? e.player : g_ball_play.touch_ids[0];
    ex = e.x;
    ez = e.z;
  } else if ((moved(h, history_before_) || h.frame != history_before_.frame) && moved(h, event_before_)) {
    id = h.player;
    ex = h.x;
    ez = h.z;
  }
  if (!is_player_id(id) || id > 22) return;
  const MatchPlayer& p = player_by_id(id);
  const MotionPlayer* mp = motion_player_of(p);
  const FigureBefore& b = figures_before_[id];
  LaunchRecord& l = last_launch_;
  l.frame = g_match_frame.frame_counter;
  l.id = p.id;
  l.state_before = b.state;
  l.sub_before = b.sub;
  l.motion_before = b.motion;
  l.motion_frame_before = b.motion_frame;
  l.state = p.action_state;
  l.sub = p.sub_state;
  l.motion = mp ? mp->motion_id : 0xffff;
  l.x = static_cast<std::int32_t>(ex);
  l.z = static_cast<std::int32_t>(ez);
  l.speed = p.speed;
  l.target_speed = p.carry_top_speed;
  l.facing = p.facing;
  l.move = p.move_angle;
  l.wanted = p.wanted_angle;
  l.pad_bits = p.pad_bits;
  l.ball_dir = g_ball.m.direction;
  l.bx = static_cast<std::int32_t>(g_ball.m.x);
  l.by = static_cast<std::int32_t>(g_ball.m.y);
  l.bz = static_cast<std::int32_t>(g_ball.m.z);
  l.bspeed = g_ball.m.speed;
  l.bx0 = ball_x_before_;
  l.bz0 = ball_z_before_;
  l.bspeed0 = ball_speed_before_;
  l.ball_dir0 = ball_dir_before_;
  l.task = p.ai_task;
  l.subtask = p.ai_subtask;
}

void MatchObserver::append_carry_trace(std::uint32_t now) {
  char line[400];
  const unsigned throw_in_before = last_thrower_ != 0 ? static_cast<unsigned>(report_.frames - last_throw_in_at_) : 0u;
  std::snprintf(line, sizeof line,
                "carried out: frame %u player %u, last touched the ball on frame %u; the throw-in before taken %u "
                "frames earlier by %u\n",
                now, last_toucher_, last_meet_id_ == last_toucher_ ? last_meet_frame_ : 0u, throw_in_before,
                last_thrower_);
  report_.carry_trace += line;
  // The latest ball sent off by anybody: who, from which state into which,
  // his place (where the rule event put him), speed and angles, and the ball
  // at the end of that frame.
  const LaunchRecord& l = last_launch_;
  std::snprintf(line, sizeof line,
                "  touch f %u by %u st %u/%u m %u@%.1f > st %u/%u m %u | x %d z %d sp %d T %d fa %04x mv %04x w %04x "
                "pad %x task %d/%u | ball %d,%d,%d sp %d dir %04x\n",
                l.frame, l.id, l.state_before, l.sub_before, l.motion_before, static_cast<double>(l.motion_frame_before),
                l.state, l.sub, l.motion, l.x, l.z, l.speed, l.target_speed, l.facing, l.move, l.wanted,
                static_cast<unsigned>(l.pad_bits), l.task, l.subtask, l.bx, l.by, l.bz, l.bspeed, l.ball_dir);
  report_.carry_trace += line;
  const std::uint32_t n = carry_n_ < kCarryTraceFrames ? carry_n_ : kCarryTraceFrames;
  for (std::uint32_t i = carry_n_ - n; i < carry_n_; ++i) {
    const CarryFrame& c = carry_ring_[i % kCarryRing];
    if (c.id == last_toucher_ && now - c.frame <= kCarryTraceFrames) report_.carry_trace += carry_frame_line(c);
  }
}

// A throw-in off a controlling touch: the toucher's state at that touch,
// the latest ball sent off (his when the ids agree), with the ball before
// and after that frame and how far inside the touch line it was, then the
// toucher's last frames beside the ball.
void MatchObserver::append_control_trace(std::uint32_t now) {
  char line[480];
  const LaunchRecord& l = last_launch_;
  const auto inside = [](std::int32_t z) { return static_cast<std::int32_t>(kTouchLineZ) - std::abs(z); };
  std::snprintf(line, sizeof line, "control out: frame %u player %u state %u, ball sent off on frame %u by %u\n", now,
                last_toucher_, last_touch_state_, l.frame, l.id);
  report_.control_trace += line;
  std::snprintf(line, sizeof line,
                "  touch st %u/%u m %u@%.1f > st %u/%u m %u | x %d z %d sp %d fa %04x mv %04x w %04x | ball before "
                "%d,%d sp %d dir %04x in %d | after %d,%d,%d sp %d dir %04x in %d\n",
                l.state_before, l.sub_before, l.motion_before, static_cast<double>(l.motion_frame_before), l.state, l.sub,
                l.motion, l.x, l.z, l.speed, l.facing, l.move, l.wanted, l.bx0, l.bz0, l.bspeed0, l.ball_dir0,
                inside(l.bz0), l.bx, l.by, l.bz, l.bspeed, l.ball_dir, inside(l.bz));
  report_.control_trace += line;
  const std::uint32_t n = carry_n_ < kCarryRing ? carry_n_ : kCarryRing;
  for (std::uint32_t i = carry_n_ - n; i < carry_n_; ++i) {
    const CarryFrame& c = carry_ring_[i % kCarryRing];
    if (c.id == last_toucher_ && c.frame + kControlTraceFrames >= l.frame && c.frame <= l.frame + kControlTraceFrames / 4)
      report_.control_trace += carry_frame_line(c);
  }
}

void MatchObserver::note_kick_off_places() {
  const GameStateStack& s = g_match_frame.stack;
  if (report_.kick_off_seen || s.level[0] != kPhasePlay || s.level[1] != kSituationKickOff ||
      !is_player_id(g_match_flow.restart_taker))
    return;
  report_.kick_off_seen = true;
  report_.kick_off_taker = g_match_flow.restart_taker;
  report_.kick_off_second = g_match_flow.restart_second;
  for (int team = 0; team < 2; ++team) {
    const SideMatchSetup& setup = g_team_data.setups[team];
    const std::uint8_t* set = setup.formation_blocks[setup.formation % 3];
    for (int i = 0; i < kLineupSize; ++i) {
      const MatchPlayer& p = g_match_players.slots[team * kLineupSize + i + 1];
      KickOffPlace& k = report_.kick_off[team][i];
      k.depth = i == 0 ? 2 : set[i];
      k.width = i == 0 ? 52 : set[10 + i];
      formation_place(&p, k.formation_x, k.formation_z);
      k.x = p.x;
      k.z = p.z;
    }
  }
}

// A kick at a team-mate chosen as receiver (every player here is a
// computer player).
bool keeper_with_ball_in_hands(const MatchPlayer& p) {
  return is_keeper_id(p.id) && p.action_state >= kActKeeperHolding && p.action_state <= kActKeeperLowPickUp;
}

// The first-time kick or clearance (state 10) is not one: it goes along
// its own aim, whatever mate the receiver byte still names.
bool is_aimed_pass(const MatchPlayer& p) {
  static constexpr std::uint8_t kKickStates[] = {kActGaugeKick,       kActKickRun, kActKickRunOther, kActFirstTimePass,
                                                 kActFirstTimeStrike, kActFirstTimePlay};
  const std::uint8_t r = p.receiver;
  if (!is_player_id(r) || r > 22 || r == p.id || side_of_id(r) != side_of_id(p.id)) return false;
  return std::find(std::begin(kKickStates), std::end(kKickStates), p.action_state) != std::end(kKickStates);
}

bool is_clearance_state(std::uint8_t s) {
  return s == kActFirstTimeKick || s == kActFirstTimeTakeOver || s == kActJumpClear || s == kActVolleyClear;
}

TouchKind touch_kind(std::uint8_t state, bool aimed_pass, bool deflected) {
  if (aimed_pass) return TouchKind::kAimedPass;
  if (!is_clearance_state(state)) return TouchKind::kOtherTouch;
  return deflected ? TouchKind::kDeflection : TouchKind::kClearance;
}

void read_action_states(std::uint8_t (&states)[23]) {
  states[0] = 0;
  for (int id = 1; id <= 22; ++id) states[id] = player_by_id(static_cast<std::uint8_t>(id)).action_state;
}

TouchKind ClearanceCount::frame(const std::uint8_t (&states)[23], std::uint8_t toucher, bool fresh_touch, bool struck,
                                bool deflected, bool open_play) {
  for (int id = 1; id <= 22; ++id) {
    const bool in = is_clearance_state(states[id]);
    if (!in || !in_spell_[id]) spell_counted_[id] = false;
    in_spell_[id] = in;
  }
  if (!open_play || !is_player_id(toucher) || toucher > 22 || !in_spell_[toucher] || spell_counted_[toucher] ||
      !(fresh_touch || struck))
    return TouchKind::kOtherTouch;
  spell_counted_[toucher] = true;
  const TouchKind kind = touch_kind(states[toucher], false, deflected);
  if (kind == TouchKind::kClearance) clearances += 1;
  else deflections += 1;
  return kind;
}

bool ball_struck_since(std::int32_t speed_before, std::uint16_t direction_before) {
  return g_ball.m.speed > speed_before + kStrikeRise ||
         (angle_gap(g_ball.m.direction, direction_before) > kStrikeTurn && g_ball.m.speed > kStrikeSpeed);
}

void MatchObserver::count_touches() {
  const BallPlayState& play = g_ball_play;
  const std::uint8_t toucher = play.touch_ids[0];
  const bool open_play = g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
  if (open_play && is_player_id(toucher) && toucher <= 22) report_.teams[team_of(toucher)].possession_frames += 1;
  if (open_play) {
    open_play_owner_ = play.ball_owner;
    open_play_owner_on_run_ = false;
    if (is_player_id(play.ball_owner) && play.ball_owner <= 22) {
      const MatchPlayer& owner = player_by_id(play.ball_owner);
      open_play_owner_on_run_ = owner.ai_task == kTaskCarry && owner.ai_subtask == kCarryPlannedRun;
      // The man on the ball sets off from a stand with the long push.
      if (owner_state_before_ == kActStand && owner.action_state == kActRunWithBall &&
          (owner.sub_state == sub_code(RunWithBallStep::kLongPushSetUp) ||
           owner.sub_state == sub_code(RunWithBallStep::kLongPush)) && owner.id == owner_before_) {
        stand_push_id_ = owner.id;
        stand_push_at_ = report_.frames;
      }
      owner_before_ = owner.id;
      owner_state_before_ = owner.action_state;
    } else {
      owner_before_ = 0;
    }
    // A touch this frame: the ball was sped up, or a fresh re-touch lock
    // was set (every push and running touch sets one).
    if (is_player_id(toucher) && toucher <= 22 &&
        (g_ball.retouch_lock > last_retouch_lock_ || g_ball.m.speed > last_ball_speed_ + kTouchSpeedRise)) {
      last_meet_id_ = toucher;
      last_meet_frame_ = g_match_frame.frame_counter;
    }
    if (tracing()) {
      note_launch();
      record_carry_frame();
    }
  }
  const bool struck = ball_struck_since(last_ball_speed_, last_ball_direction_);
  last_retouch_lock_ = g_ball.retouch_lock;
  last_ball_speed_ = g_ball.m.speed;
  last_ball_direction_ = g_ball.m.direction;
  const bool new_touch = toucher != last_toucher_ || play.touch_frames[0] < last_touch_frames_;
  last_touch_frames_ = play.touch_frames[0];
  std::uint8_t states[23];
  read_action_states(states);
  if (clearance_count_.frame(states, toucher, new_touch, struck, g_ball.state == kBallDeflected, open_play) ==
      TouchKind::kClearance)
    count_clearance(player_by_id(toucher));
  // The touches the offside judgement reads: a man new on the ball, or the
  // newest toucher's own kick, which makes no new entry: the ball struck or
  // let go from his feet in a kick state (not a ball back to him off the
  // frame).
  if (!open_play) {
    offside_passes_.stop();
  } else if (is_player_id(toucher) && toucher <= 22) {
    const MatchPlayer& tp = player_by_id(toucher);
    const bool kick = is_kick_state(tp.action_state) && g_ball.state != kBallDeflected;
    const float dx = tp.x - last_ball_x_, dz = tp.z - last_ball_z_;
    const bool from_feet = dx * dx + dz * dz <= kStrikeReach * kStrikeReach;
    const bool let_go = last_owner_ == toucher && play.ball_owner != toucher;
    if (new_touch || (kick && from_feet && (struck || let_go))) {
      const int team = tp.team & 1;
      std::uint32_t mates = 0;
      if (kick) {
        mates = offside_places(length_places_now(), team, (tp.side & 1) == 0 ? 1.0f : -1.0f);
        for (int id = 1; id <= 22; ++id) job_at_pass_[id] = g_match_players.slots[id].job;
      }
      offside_passes_.touch(toucher, team, kick, mates);
    }
  }
  last_ball_x_ = g_ball.m.x;
  last_ball_z_ = g_ball.m.z;
  last_owner_ = play.ball_owner;
  if (!new_touch) {
    // His pass is one once its kick has struck the ball: a man who shapes to
    // pass a ball that runs away from him has not passed it, and the ball
    // goes on from his last touch.
    if (struck && is_player_id(toucher) && toucher <= 22 && is_aimed_pass(player_by_id(toucher))) aimed_pass_ = true;
    // The newest toucher's own further touches make no new entry in the
    // touch history: the state he is in while the ball is at his feet
    // stands for his latest touch.
    if (is_player_id(toucher) && toucher <= 22) {
      const MatchPlayer& tp = player_by_id(toucher);
      const float dx = tp.x - g_ball.m.x, dz = tp.z - g_ball.m.z;
      if (dx * dx + dz * dz <= kAtFeet * kAtFeet && g_ball.m.y > kAtFeetHeight) {
        last_touch_state_ = tp.action_state;
        if (g_ball.state != kBallDeflected) last_touch_deflected_ = false;
      }
    }
    return;
  }
  const std::uint8_t from = last_toucher_;
  last_toucher_ = toucher;
  if (!is_player_id(toucher) || toucher > 22) return;
  const int team = team_of(toucher);
  const std::uint8_t s = player_by_id(toucher).action_state;
  last_touch_state_ = s;
  last_touch_deflected_ = g_ball.state == kBallDeflected;
  const GoalMouthJumpTouch mouth = goal_mouth_jump_touch(s, last_touch_deflected_, g_ball.m.x, g_ball.m.y, g_ball.m.z);
  if (mouth != GoalMouthJumpTouch::kNone) {
    if (mouth == GoalMouthJumpTouch::kPlayed) report_.jump_plays_in_goal_mouth += 1;
    else report_.jump_deflections_in_goal_mouth += 1;
    const MatchPlayer& tp = player_by_id(toucher);
    const bool was_up = last_states_[toucher] == kActJumpPlay || last_states_[toucher] == kActJumpClear;
    MatchReport::GoalMouthJumpPlay g;
    g.frame = report_.frames;
    g.id = toucher;
    g.state = s;
    g.sub_state = tp.sub_state;
    g.entered_from = was_up ? before_jump_[toucher] : last_states_[toucher];
    g.ball_state = g_ball.state;
    g.ball_x = g_ball.m.x;
    g.ball_y = g_ball.m.y;
    g.ball_z = g_ball.m.z;
    report_.goal_mouth_jump_plays.push_back(g);
  }
  if (is_player_id(from) && from <= 22 && from != toucher) {
    const int from_team = team_of(from);
    const int shots_now = g_match_statistics.sides[from_team].shots;
    const bool shot = shots_now != shots_at_touch_[from_team];
    if (shot && from_team != team && is_keeper(toucher)) report_.teams[team].saves += 1;
    const float dx = g_ball.m.x - touch_x_, dz = g_ball.m.z - touch_z_;
    if (!shot && dx * dx + dz * dz >= kPassTravel * kPassTravel) {
      report_.teams[from_team].passes_tried += 1;
      if (from_team == team) report_.teams[from_team].passes_completed += 1;
    }
    if (!shot && aimed_pass_) {
      report_.teams[from_team].computer_passes += 1;
      if (from_team == team) report_.teams[from_team].computer_passes_to_mate += 1;
    }
  }
  aimed_pass_ = is_aimed_pass(player_by_id(toucher));
  touch_x_ = g_ball.m.x;
  touch_z_ = g_ball.m.z;
  for (int t = 0; t < 2; ++t) shots_at_touch_[t] = g_match_statistics.sides[t].shots;
}

GoalMouthJumpTouch goal_mouth_jump_touch(std::uint8_t state, bool deflected, float x, float y, float z) {
  if (state != kActJumpPlay && state != kActJumpClear) return GoalMouthJumpTouch::kNone;
  if (!(std::fabs(x) > kGoalMouthX && std::fabs(z) <= kGoalMouthHalfWidth && y <= kGoalMouthHighY))
    return GoalMouthJumpTouch::kNone;
  return deflected ? GoalMouthJumpTouch::kRanIntoHim : GoalMouthJumpTouch::kPlayed;
}

void MatchObserver::count_clearance(const MatchPlayer& p) {
  report_.clearances += 1;
  const float own = p.side == 0 ? -1.0f : 1.0f;
  if (own * p.x < kBoxLineX || std::fabs(p.z) > kBoxHalfWidth) return;
  report_.clearances_in_box += 1;
  if (report_.clearances_in_box == 1 || g_ball.m.speed < report_.slowest_box_clearance)
    report_.slowest_box_clearance = g_ball.m.speed;
}

void MatchObserver::count_air_play(std::uint8_t state) {
  if (state == kActJumpPlay || state == kActJumpClear) report_.jumps_for_ball += 1;
  else if (state >= kActVolley && state <= kActVolleyClear) report_.volleys += 1;
  else if (state == kActDivingHeader || state == kActAirShot) report_.other_air_plays += 1;
  if (state == kActFirstTimeKick) report_.first_time_kicks += 1;
  else if ((state >= kActSideVolley && state <= kActDivingHeader) || state == kActRunningVolley ||
           state == kActStoopingVolley)
    report_.first_touch_strikes += 1;
  else if (state == kActFirstTimeRunningPlay) report_.running_plays += 1;
}

bool ForwardPassCount::frame(const Frame& f) {
  bool pass = false;
  // Play stopped: whoever owns the ball during or after the restart was
  // passed nothing by the man who held it before.
  if (!f.open_play) last_holder_ = 0;
  if (last_holder_ != 0 && f.receiver != 0 && f.receiver != last_holder_) {
    pass = f.receiver_team == team_ && sign_ * f.receiver_x > sign_ * x_ && f.receiver_on_pitch;
    if (pass) passes += 1;
    last_holder_ = 0;
  }
  if (f.holder != 0) {
    last_holder_ = f.holder;
    team_ = f.holder_team;
    sign_ = f.holder_sign;
    x_ = f.holder_x;
  }
  return pass;
}

LengthPlaces length_places_now() {
  LengthPlaces at;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& m = g_match_players.slots[id];
    at.x[id] = m.x;
    at.team[id] = m.team & 1;
    at.on_pitch[id] = m.x != kOffPitchX;
  }
  at.ball_x = g_ball.m.x;
  return at;
}

float offside_margin(const LengthPlaces& at, int team, float sign, std::uint8_t id) {
  // In x toward the goal attacked: their last and second-last men.
  float last = -1e9f, second = -1e9f;
  for (int o = 1; o <= 22; ++o) {
    if (at.team[o] == team || !at.on_pitch[o]) continue;
    const float d = sign * at.x[o];
    if (d > last) second = last, last = d;
    else if (d > second) second = d;
  }
  const float line = std::max(second + kOffsideTolerance, 0.0f);
  return sign * at.x[id] - line;
}

bool in_offside_place(const LengthPlaces& at, int team, float sign, std::uint8_t id) {
  return id >= 1 && id <= 22 && at.on_pitch[id] && at.team[id] == team && offside_margin(at, team, sign, id) > 0.0f &&
         sign * at.x[id] > sign * at.ball_x;
}

std::uint32_t offside_places(const LengthPlaces& at, int team, float sign) {
  std::uint32_t mask = 0;
  for (std::uint8_t id = 1; id <= 22; ++id)
    if (in_offside_place(at, team, sign, id)) mask |= 1u << id;
  return mask;
}

bool is_kick_state(std::uint8_t state) {
  switch (state) {
    case kActGaugeKick:
    case kActKickRun:
    case kActKickRunOther:
    case kActGaugeShot:
    case kActFirstTimePass:
    case kActFirstTimeStrike:
    case kActFirstTimeKick:
    case kActFirstTimePlay:
    case kActFirstTimePlayLate:
    case kActFirstTimeTakeOver:
    case kActFirstTimeRunningPlay:
    case kActSideVolley:
    case kActScissorVolley:
    case kActOverheadKick:
    case kActAirShot:
    case kActVolley:
    case kActVolleyShot:
    case kActVolleyClear:
    case kActRunningVolley:
    case kActStoopingVolley: return true;
    default: return false;
  }
}

void OffsidePassJudge::touch(std::uint8_t id, int team, bool kick, std::uint32_t offside_mates) {
  if (id != last_toucher_) {
    const bool mate_kick = kicker_ != 0 && kicker_ != id && team_ == team;
    offside_receiver_ = mate_kick && id <= 22 && ((offside_mates_ >> id) & 1u) != 0 ? id : 0;
  }
  last_toucher_ = id;
  if (kick) ++kicks_;
  kicker_ = kick ? id : 0;
  team_ = team;
  offside_mates_ = kick ? offside_mates : 0;
}

void OffsidePassJudge::stop() {
  const std::uint32_t kicks = kicks_;
  *this = OffsidePassJudge{};
  kicks_ = kicks;
}

void AerialDuelCount::frame(const std::uint8_t (&states)[23], std::uint8_t toucher, bool fresh_touch) {
  const auto jumping = [&states](std::uint8_t id) {
    return id >= 1 && id <= 22 && (states[id] == kActJumpPlay || states[id] == kActJumpClear);
  };
  bool up[2] = {false, false};
  std::uint8_t first_up[2] = {0, 0};
  for (std::uint8_t id = 1; id <= 22; ++id) {
    if (!jumping(id)) continue;
    const int block = id < 12 ? 0 : 1;
    if (!up[block]) first_up[block] = id;
    up[block] = true;
  }
  const bool duel = up[0] && up[1];
  if (duel && !in_duel_) {
    duels += 1;
    played_ = false;
    awaits_touch_ = true;
    men_[0] = first_up[0];
    men_[1] = first_up[1];
  }
  if (duel && !played_ && fresh_touch && jumping(toucher)) {
    played += 1;
    played_ = true;
  }
  // The first touch after the duel began: one of its men, still jumping?
  if (awaits_touch_ && fresh_touch) {
    if ((toucher == men_[0] || toucher == men_[1]) && jumping(toucher)) headed += 1;
    awaits_touch_ = false;
  }
  in_duel_ = duel;
}

void MatchObserver::count_aerial_duels() {
  std::uint8_t states[23];
  read_action_states(states);
  duels_.frame(states, g_ball_play.touch_ids[0], g_loose_ball.frames_since_touch <= 1.0f);
  for (int id = 1; id <= 22; ++id) {
    const bool up = states[id] == kActJumpPlay || states[id] == kActJumpClear;
    const bool was_up = last_states_[id] == kActJumpPlay || last_states_[id] == kActJumpClear;
    if (up && !was_up) before_jump_[id] = last_states_[id];
    last_states_[id] = states[id];
  }
  report_.aerial_duels = duels_.duels;
  report_.aerial_duels_played = duels_.played;
  report_.aerial_duels_headed = duels_.headed;
}

void MatchObserver::count_stalls() {
  const bool open_play = g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
  const bool ball_moves = g_ball.m.speed != 0 || g_ball.m.flight_state == kBallInFlight;
  const std::uint32_t limit = static_cast<std::uint32_t>(kFigureStallSeconds * report_.rate);
  const std::uint32_t listed = static_cast<std::uint32_t>(kListedStallSeconds * report_.rate);
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    FigureWatch& w = figures_[id];
    const bool same = p.action_state == w.state && std::fabs(p.x - w.x) < kSamePlace && std::fabs(p.z - w.z) < kSamePlace;
    if (p.action_state != w.state) count_air_play(p.action_state);
    // A player off the sheet (beside the pitch for treatment, or out of
    // the match) is not in play.
    const bool on_sheet = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize].on_sheet != 0;
    if (!same || !open_play || !on_sheet) {
      w.state = p.action_state;
      w.x = p.x;
      w.z = p.z;
      w.frames = 0;
      w.long_spell = -1;
      continue;
    }
    if (!ball_moves) continue;
    w.frames += 1;
    if (w.frames == limit + 1) report_.stalls_over_10s += 1;
    if (w.frames > listed && w.long_spell < 0) {
      w.long_spell = static_cast<int>(report_.long_stalls.size());
      report_.long_stalls.emplace_back();
    }
    if (w.long_spell >= 0) {
      MatchReport::StallSpell& s = report_.long_stalls[static_cast<std::size_t>(w.long_spell)];
      const MotionPlayer* mp = motion_player_of(p);
      s = {static_cast<std::uint8_t>(id), p.action_state, p.sub_state, p.job,
           mp ? static_cast<std::uint16_t>(mp->motion_id) : std::uint16_t{0}, report_.frames, w.frames};
    }
    if (w.frames > report_.longest_stall_frames) {
      report_.longest_stall_frames = w.frames;
      report_.longest_stall_player = static_cast<std::uint8_t>(id);
      report_.longest_stall_state = p.action_state;
      report_.longest_stall_frame = report_.frames;
    }
  }
}

void MatchObserver::count_loose_ball_stands() {
  constexpr std::uint32_t kLongSeconds = 3;
  const std::uint32_t limit = kLongSeconds * static_cast<std::uint32_t>(report_.rate);
  const auto count = [limit](MatchReport::LooseBallWatch& w, std::uint32_t& n, bool holds, int id, std::uint8_t state) {
    if (!holds) {
      n = 0;
      return;
    }
    n += 1;
    if (n == limit + 1) w.over_3s += 1;
    if (n > w.longest_frames) {
      w.longest_frames = n;
      w.player = static_cast<std::uint8_t>(id);
      w.state = state;
    }
  };
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const bool near = at_loose_ball(p);
    count(report_.loose_stay, loose_stay_frames_[id], near, id, p.action_state);
    count(report_.loose_stand, loose_stand_frames_[id], near && p.speed < kLooseBallStandSpeed, id, p.action_state);
  }
}

void MatchObserver::count_attacking() {
  constexpr float kMateNear = kSupportReach;
  // A third of the pitch's length from the middle; a wing beyond this z.
  constexpr float kThirdX = 13465.0f / 3.0f;
  constexpr float kWingZ = 5160.0f;
  constexpr float kRunnerSpeed = 4.0f;  // units a frame toward the goal
  // How far short of the opponents' second-last man the carrier stands for
  // a mate to have room beyond him without standing offside: 2 m.
  constexpr float kRoomBeyond = 512.0f;
  const bool open_play = g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
  const std::uint8_t* out = g_ball_play.out_of_possession;
  const bool held = open_play && out[0] != out[1] && g_ball_play.keeper_ball_flag == 0;
  const int team = held ? (out[0] != 0 ? 1 : 0) : -1;
  const auto end_spell = [this] {
    if (spell_counted_ && !spell_runner_ && spell_carrier_in_front_) report_.runnerless_spells_carrier_in_front += 1;
    if (spell_counted_ && !spell_runner_) {
      char head[128];
      const float sec = static_cast<float>(report_.rate);
      std::snprintf(head, sizeof head, "  F%u-%u team %d%s, onside room beyond him %.1f s of %.1f s in their half:",
                    spell_first_frame_, static_cast<unsigned>(report_.frames), spell_team_,
                    spell_carrier_in_front_ ? ", carrier in front" : "", spell_room_frames_ / sec, spell_half_frames_ / sec);
      report_.runnerless_spell_notes += head + spell_snapshot_ + "\n";
    }
    spell_carrier_in_front_ = true;
    spell_team_ = -1;
    spell_half_frames_ = 0;
    spell_room_frames_ = 0;
    spell_runner_ = false;
    spell_counted_ = false;
  };
  if (team != spell_team_) {
    end_spell();
    spell_team_ = team;
    spell_first_frame_ = static_cast<std::uint32_t>(report_.frames);
    spell_start_kind_ = last_unheld_kind_;
  }
  if (team < 0) last_unheld_kind_ = !open_play ? 1 : g_ball_play.keeper_ball_flag != 0 ? 2 : last_unheld_kind_;
  else last_unheld_kind_ = 0;
  // A forward pass received by a team-mate of the last holder.
  ForwardPassCount::Frame pf;
  pf.open_play = open_play;
  const std::uint8_t toucher = g_ball_play.touch_ids[0];
  if (is_player_id(toucher) && toucher <= 22 && g_ball_play.ball_owner == toucher) {
    const MatchPlayer& to = player_by_id(toucher);
    pf.receiver = toucher;
    pf.receiver_team = to.team & 1;
    pf.receiver_x = to.x;
    pf.receiver_on_pitch = to.x != kOffPitchX;
  }
  const std::uint8_t holder = g_ball_play.ball_owner;
  const bool outfield_holder = team >= 0 && is_player_id(holder) && holder <= 22 && !is_keeper_id(holder) &&
                               (player_by_id(holder).team & 1) == team;
  if (outfield_holder) {
    const MatchPlayer& c = player_by_id(holder);
    pf.holder = holder;
    pf.holder_team = c.team & 1;
    pf.holder_sign = (c.side & 1) == 0 ? 1.0f : -1.0f;
    pf.holder_x = c.x;
  }
  if (forward_passes_.frame(pf)) {
    report_.forward_passes += 1;
    if (offside_passes_.offside_reception(toucher)) {
      report_.forward_passes_offside += 1;
      report_.offside_pass_jobs[job_at_pass_[toucher] & 63] += 1;
    }
  }
  alone_nearest_ = 0;
  if (!outfield_holder) return;
  const MatchPlayer& c = player_by_id(holder);
  const float s = (c.side & 1) == 0 ? 1.0f : -1.0f;
  // The opponents' second-last player (their keeper counted).
  float last = 1e9f, second = 1e9f;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if ((o.team & 1) == team || o.x == kOffPitchX) continue;
    const float d = -s * o.x;  // smaller is nearer their goal line
    if (d < last) second = last, last = d;
    else if (d < second) second = d;
  }
  report_.carrier_frames += 1;
  bool near = false, runner = false, in_front = true;
  float nearest = 1e18f;
  std::uint8_t nearest_job = 0;
  int nearest_id = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& m = g_match_players.slots[id];
    if ((m.team & 1) != team || id == holder || is_keeper_id(static_cast<std::uint8_t>(id)) || m.x == kOffPitchX) continue;
    report_.mate_job_frames[m.job & 63] += 1;
    const float dx = m.x - c.x, dz = m.z - c.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 < nearest) nearest = d2, nearest_job = m.job, nearest_id = id;
    if (s * m.x > s * c.x) in_front = false;
    if (d2 <= kMateNear * kMateNear) near = true;
    if (s * m.x > s * c.x && s * m.vx > kRunnerSpeed) runner = true;
  }
  const float ahead = s * c.x;
  const int third = ahead < -kThirdX ? 0 : ahead > kThirdX ? 2 : 1;
  const int wing = std::abs(c.z) > kWingZ ? 1 : 0;
  report_.carrier_place_frames[third][wing] += 1;
  if (!near) report_.alone_place_frames[third][wing] += 1;
  const std::uint8_t level = std::min<std::uint8_t>(team_attack_level(team), 4);
  report_.carrier_level_frames[0][level] += 1;
  if (!near) report_.carrier_level_frames[1][level] += 1;
  {
    const int r = c.role;
    const int kind = r <= 7 ? 0 : r <= 9 ? 1 : r <= 14 ? 2 : (r <= 16 || r == 22 || r == 23) ? 3 : r <= 21 ? 4 : r <= 28 ? 5 : 6;
    const std::uint32_t held_for = static_cast<std::uint32_t>(report_.frames) - spell_first_frame_;
    const std::uint32_t sec = static_cast<std::uint32_t>(report_.rate);
    const int age = held_for < 2 * sec ? 0 : held_for < 5 * sec ? 1 : held_for < 10 * sec ? 2 : 3;
    for (int a = 0; a < 2; ++a) {
      if (a == 1 && near) break;
      report_.carrier_role_frames[a][kind] += 1;
      report_.carrier_spell_age_frames[a][age] += 1;
      report_.carrier_spell_start_frames[a][spell_start_kind_] += 1;
    }
  }
  if (third == 1 && wing == 1) {
    bool shadow = false;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& m = g_match_players.slots[id];
      if ((m.team & 1) == team && id != holder && m.job == kShadowJob) shadow = true;
    }
    const std::uint8_t zone = player_zone_code(kNoPlayer);
    for (int a = 0; a < 2; ++a) {
      if (a == 1 && near) break;
      report_.midwing_zone_frames[a][zone < 6 ? zone : 5] += 1;
      if (shadow) report_.midwing_shadow_frames[a] += 1;
    }
  }
  if (near) report_.carrier_mate_near_frames += 1;
  else {
    alone_nearest_ = static_cast<std::uint8_t>(nearest_id);
    report_.alone_nearest_job_frames[nearest_job & 63] += 1;
    if (nearest_id != 0) {
      const MatchPlayer& m = g_match_players.slots[nearest_id];
      report_.alone_mode_frames[m.pressure_mode & 7] += 1;
      report_.alone_speed_sum += m.speed;
      report_.alone_cap_sum += m.action_param_a;
      report_.alone_to_target_sum += std::hypot(m.target_x - m.x, m.target_z - m.z);
      const float gap = std::hypot(m.target_x - c.x, m.target_z - c.z);
      report_.alone_target_gap_sum += gap;
      if (gap <= kMateNear) report_.alone_target_near_frames += 1;
      count_alone_gait(m);
      if (m.job == kSupportJob) count_alone_support(m, c);
      const int r = m.role;
      const int kind = r <= 7 ? 0 : r <= 9 ? 1 : r <= 14 ? 2 : (r <= 16 || r == 22 || r == 23) ? 3 : r <= 21 ? 4 : r <= 28 ? 5 : 6;
      report_.alone_place_role_frames[third][wing][kind] += 1;
      report_.alone_place_job_frames[third][wing][m.job & 63] += 1;
      report_.alone_place_gap_sum[third][wing][0] += std::hypot(m.x - c.x, m.z - c.z);
      report_.alone_place_gap_sum[third][wing][1] += gap;
    }
  }
  if (s * g_ball.m.x > 0.0f) {
    spell_half_frames_ += 1;
    if (s * c.x < -second - kRoomBeyond) spell_room_frames_ += 1;
    if (!in_front) spell_carrier_in_front_ = false;
    if (runner && !spell_runner_) {
      spell_runner_ = true;
      if (spell_counted_) report_.long_spells_with_runner += 1;
    }
  }
  if (!spell_counted_ && spell_half_frames_ > 8u * static_cast<std::uint32_t>(report_.rate)) {
    spell_counted_ = true;
    report_.long_spells += 1;
    char item[96];
    std::snprintf(item, sizeof item, " carrier %u job %u x %.0f, their second-last man %.0f;", holder, c.job, s * c.x,
                  -second);
    spell_snapshot_ = item;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& m = g_match_players.slots[id];
      if ((m.team & 1) != team || id == holder || is_keeper_id(static_cast<std::uint8_t>(id)) || m.x == kOffPitchX)
        continue;
      std::snprintf(item, sizeof item, " p%d j%u.%u %+.0fm %+.1f (target %+.0fm)", id, m.job, m.job_phase,
                    s * (m.x - c.x) / 256.0f, s * m.vx, s * (m.target_x - c.x) / 256.0f);
      spell_snapshot_ += item;
    }
    if (spell_runner_) report_.long_spells_with_runner += 1;
  }
}

// The possession spells, where balls are won, and the runs to meet the
// ball that turn into the going-for-the-ball run (state 27 into state 1,
// the man not on the ball) with the touch that came next; reads only.
void MatchObserver::count_possession_spells() {
  constexpr float kThirdX = 13465.0f / 3.0f;
  constexpr float kBoxX = 9241.0f, kBoxZ = 5160.0f;
  const std::uint64_t kNextTouchFrames = 3u * static_cast<std::uint64_t>(report_.rate);
  const bool open_play = g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
  const std::uint8_t* out = g_ball_play.out_of_possession;
  const bool held = open_play && out[0] != out[1];
  const int team = held ? (out[0] != 0 ? 1 : 0) : -1;
  const int shots_of = [&] { return poss_team_ < 0 ? 0 : g_match_statistics.sides[poss_team_].shots; }();
  const std::uint8_t owner = g_ball_play.ball_owner;
  const bool owned = is_player_id(owner) && owner <= 22;
  // A spell ends when the other team holds the ball or play restarts; a
  // shot counted while play is stopped after it still belongs to it.
  if (team >= 0 && (team != poss_team_ || poss_stopped_)) {
    const bool turnover = poss_team_ >= 0 && team != poss_team_ && !poss_stopped_;
    if (poss_team_ >= 0) {
      report_.possession_spells += 1;
      report_.spells_into_third += poss_third_ ? 1 : 0;
      report_.spells_into_box += poss_box_ ? 1 : 0;
      report_.spells_with_shot += shots_of != poss_shots_at_start_ ? 1 : 0;
    }
    poss_team_ = team;
    poss_stopped_ = false;
    poss_third_ = poss_box_ = false;
    poss_shots_at_start_ = g_match_statistics.sides[team].shots;
    // Where the winner took it, along his own attack.
    const std::uint8_t winner = owned ? owner : g_ball_play.touch_ids[0];
    if (turnover && is_player_id(winner) && winner <= 22 && team_of(winner) == team) {
      const float fwd = (player_by_id(winner).side & 1) == 0 ? g_ball.m.x : -g_ball.m.x;
      report_.won_by_third[fwd < -kThirdX ? 0 : fwd <= kThirdX ? 1 : 2] += 1;
    }
  }
  if (open_play && poss_team_ >= 0) {
    // The attack's direction from any of its men on the pitch.
    const MatchPlayer& any = player_by_id(static_cast<std::uint8_t>(poss_team_ == 0 ? 2 : 13));
    const float fwd = (any.side & 1) == 0 ? g_ball.m.x : -g_ball.m.x;
    if (fwd > kThirdX) poss_third_ = true;
    if (fwd > kBoxX && std::fabs(g_ball.m.z) < kBoxZ) poss_box_ = true;
  }
  if (!open_play) poss_stopped_ = true;
  // The next touch after a run turned into a chase.
  const std::uint8_t toucher = g_ball_play.touch_ids[0];
  const bool new_touch = toucher != chase_toucher_ || g_ball_play.touch_frames[0] < chase_touch_frames_;
  chase_toucher_ = toucher;
  chase_touch_frames_ = g_ball_play.touch_frames[0];
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    std::uint64_t& since = chase_since_[id];
    if (since != 0) {
      int next = -1;
      if (!open_play || report_.frames - since > kNextTouchFrames) next = 3;
      else if (new_touch && is_player_id(toucher) && toucher <= 22)
        next = toucher == id ? 0 : team_of(toucher) == team_of(static_cast<std::uint8_t>(id)) ? 1 : 2;
      if (next >= 0) {
        report_.meet_run_chase_next[next] += 1;
        since = 0;
      }
    }
    const int holder = !owned ? 1 : team_of(owner) == team_of(static_cast<std::uint8_t>(id)) ? 2 : 0;
    if (open_play && p.action_state == kActRunToBall) report_.meet_run_frames[holder] += 1;
    if (open_play && poss_states_[id] == kActRunToBall && p.action_state == kActRunWithBall && owner != id) {
      report_.meet_runs_to_chase[holder] += 1;
      if (since == 0) since = report_.frames;
    }
    poss_states_[id] = p.action_state;
  }
}

// Where the nearest mate's support target came from: his base point (the
// anchor it slides him by is put back as it stood, so the count moves no
// play), his formation target as the dispatcher stored it this frame, and
// his target.
void MatchObserver::count_alone_support(const MatchPlayer& m, const MatchPlayer& carrier) {
  TeamPositions& t = g_team_positions;
  const int side = m.side & 1;
  const float anchor_x = t.anchor_x[side], anchor_z = t.anchor_z[side];
  float bx = 0.0f, bz = 0.0f;
  compute_base_role_position(&m, bx, bz);
  t.anchor_x[side] = anchor_x;
  t.anchor_z[side] = anchor_z;
  const float points[3][2] = {{bx, bz}, {m.target2_x, m.target2_z}, {m.target_x, m.target_z}};
  report_.alone_support_frames += 1;
  for (int k = 0; k < 3; ++k) {
    const float gap = std::hypot(points[k][0] - carrier.x, points[k][1] - carrier.z);
    report_.alone_support_gap_sum[k] += gap;
    if (gap <= kSupportReach) report_.alone_support_near_frames[k] += 1;
  }
}

// How the nearest mate goes when no mate is near the carrier: the gait of
// his move to the target, and in a trot well short of it the level the
// trot would ask for and whether he moves along the ball he watches.
void MatchObserver::count_alone_gait(const MatchPlayer& m) {
  int gait = 6;
  if (m.action_state == kActMoveToTarget) {
    switch (m.sub_state) {
      case 13: case 40: gait = 0; break;
      case 32: case 33: gait = 1; break;
      case 1: case 12: case 23: case 27: case 48: case 49: case 64: case 128: gait = 2; break;
      case 7: case 8: gait = 3; break;
      case 4: case 5: case 9: case 10: case 11: case 26: case 28: case 29: gait = 4; break;
      default: gait = 5; break;
    }
  }
  report_.alone_gait_frames[gait] += 1;
  const float dx = m.target_x - m.x, dz = m.target_z - m.z;
  if (gait != 1 || dx * dx + dz * dz <= 2048.0f * 2048.0f) return;
  const std::uint32_t ix = static_cast<std::uint32_t>(std::abs(static_cast<int>(dx)));
  const std::uint32_t iz = static_cast<std::uint32_t>(std::abs(static_cast<int>(dz)));
  const std::uint32_t s = ix * ix + iz * iz;
  const std::uint16_t c = m.aim_angle_c;
  const int level = pressure_level(&m, 0, 0, angle_distance(m.facing, c), s, m.ball_dist_sq, kPressureCallerTrot);
  report_.alone_far_trot_level_frames[std::clamp(level, 0, 4)] += 1;
  if (angle_gap(m.move_angle, c) <= 16) report_.alone_far_trot_facing_ball_frames += 1;
}

// A foul the referee has just recorded, by the weight it carried to the
// card decision: the offender's running points above those of his last call.
void MatchObserver::count_foul_weights() {
  const CalledFoul& c = g_foul_watch.called;
  const std::int32_t timer = c.advantage_timer;
  // A new foul sets the timer afresh; a watched one counts it down or, out
  // of open play, holds it.
  const bool fresh = timer != kNoFoulWatch && (last_foul_timer_ == kNoFoulWatch || timer > last_foul_timer_);
  last_foul_timer_ = timer;
  if (!fresh || !is_player_id(c.offender)) return;
  const MatchPlayer& o = player_by_id(c.offender);
  const SquadPlayer& sq = g_team_data.squads[o.team & 1][o.squad_slot % kSquadSize];
  const int weight = sq.foul_points - sq.foul_points_at_call;
  FoulWeights& w = report_.foul_weights;
  w.recorded += 1;
  w.bands[weight <= 9 ? 0 : weight <= 19 ? 1 : weight <= 29 ? 2 : weight <= 40 ? 3 : 4] += 1;
  w.heaviest = std::max(w.heaviest, weight);
  if (c.card_level == kCardWarning) w.warnings += 1;
  if (c.card_level == kCardYellow || c.card_level == kCardRed) w.cards += 1;
  const int own = (o.side & 1) ? 1 : -1;
  if (penalty_box_side_of_point(g_match_flow.restart_x, g_match_flow.restart_z) == own) w.in_own_box += 1;
  if (!foul_list_ || !is_player_id(c.victim)) return;
  const MatchPlayer& v = player_by_id(c.victim);
  FoulRow row;
  row.frame = report_.frames;
  row.weight = weight;
  row.card_level = c.card_level;
  row.offender = o.id;
  row.offender_state = o.action_state;
  row.offender_sub_state = o.sub_state;
  row.offender_motion = figure_motion_id(o);
  row.offender_motion_frame = static_cast<int>(figure_motion_frame(o));
  row.victim = v.id;
  row.victim_state = v.action_state;
  row.victim_motion = figure_motion_id(v);
  row.test = static_cast<std::uint8_t>(challenge_test_of(&o, &v));
  const ContactMeasures at = contact_measures(&o, &v);
  row.sector = at.sector;
  row.last_man = at.last_man;
  row.forward = at.forward;
  row.deep = at.deep;
  w.rows.push_back(row);
}

// A new mark: the watch holds a mask whose pass count started again (or
// held none the frame before).
void MatchObserver::count_offside_marks() {
  const OffsideWatch& w = g_offside_watch;
  if (w.mask != 0 && (seen_offside_mask_ == 0 || w.frames_since_pass < seen_offside_frames_)) report_.offside_marks += 1;
  seen_offside_mask_ = w.mask;
  seen_offside_frames_ = w.frames_since_pass;
}

void MatchObserver::count_defending() {
  constexpr std::uint8_t kChaser = 37, kMarker = 39, kCover = 41, kLastRestartJob = 6;
  constexpr float kMarkedWithin = 2.5f * 256.0f;
  const bool open_play = g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
  open_play_frames_ = open_play ? open_play_frames_ + 1 : 0;
  const std::uint16_t ball_state = g_ball.state;
  const bool cross = open_play && ball_state == kBallPassedIntoBox && last_ball_state_ != kBallPassedIntoBox;
  last_ball_state_ = ball_state;
  if (!open_play) return;
  if (open_play_frames_ > static_cast<std::uint32_t>(report_.rate)) {
    for (int id = 1; id <= 22; ++id) {
      // A figure off the sheet stands parked off the pitch with whatever job
      // he last held.
      if (g_match_players.slots[id].x == kOffPitchX) continue;
      const std::uint8_t job = g_match_players.slots[id].job;
      if (job >= 1 && job <= kLastRestartJob) {
        report_.restart_job_frames += 1;
        report_.longest_restart_job_frames = std::max(report_.longest_restart_job_frames, open_play_frames_);
        break;
      }
    }
  }
  const std::uint8_t* out = g_ball_play.out_of_possession;
  if (out[0] == out[1] || g_ball_play.keeper_ball_flag != 0) return;
  const int defending = out[0] != 0 ? 0 : 1;
  // The teams change their blocks of ids at half-time: a figure's team is
  // read from his record.
  const auto on_team = [](int id, int team) { return (g_match_players.slots[id].team & 1) == team; };
  const auto goal_sign = [](const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; };
  report_.defending_frames += 1;
  int chasers = 0;
  const MatchPlayer* chaser = nullptr;
  bool stale = false;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!on_team(id, defending)) continue;
    // The keeper's step gives him job 37 whenever no positioning job runs
    // for him; his own states move him, so he is nobody's chaser.
    if (p.job == kChaser && !is_keeper_id(p.id)) {
      chasers += 1, chaser = &p;
      if (!is_active_or_near_ball_player(&p)) stale = true;
    }
    if (p.job == kMarker) report_.marker_frames += 1;
  }
  if (chasers == 0) report_.no_chaser_frames += 1;
  if (chasers > 1) report_.two_chaser_frames += 1;
  if (stale) report_.stale_chaser_frames += 1;
  stale_chaser_spell_ = stale ? stale_chaser_spell_ + 1 : 0;
  report_.longest_stale_chaser_frames = std::max(report_.longest_stale_chaser_frames, stale_chaser_spell_);
  if (chasers == 1) {
    report_.one_chaser_frames += 1;
    const float s = goal_sign(*chaser);
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (on_team(id, defending) && p.job == kCover && s * p.x < s * chaser->x) {
        report_.chaser_with_cover_frames += 1;
        break;
      }
    }
    const std::uint8_t second = g_active_player_pair[chaser->side & 1].second;
    if (is_player_id(second) && second != chaser->id && s * player_by_id(second).x < s * chaser->x)
      report_.chaser_with_second_behind_frames += 1;
  }
  if (!cross) return;
  report_.crosses += 1;
  report_.crosses_by_flank[defending ^ 1][g_ball.m.z >= 0.0f ? 1 : 0] += 1;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& a = g_match_players.slots[id];
    const float sa = goal_sign(a);
    if (on_team(id, defending) || id == 1 || id == kLineupSize + 1) continue;
    if (!in_attacking_box(&a)) continue;
    report_.box_attackers_at_crosses += 1;
    for (int d = 1; d <= 22; ++d) {
      const MatchPlayer& m = g_match_players.slots[d];
      if (!on_team(d, defending)) continue;
      const float dx = m.x - a.x, dz = m.z - a.z;
      if (dx * dx + dz * dz <= kMarkedWithin * kMarkedWithin && sa * m.x > sa * a.x) {
        report_.box_attackers_marked += 1;
        break;
      }
    }
  }
}

// Counted at the kick: the last free-kick frame before open play runs
// again stands for where the men stood when it was taken. A free kick that
// a scene breaks into (a card, a substitution) is still the same kick when
// it comes back.
void MatchObserver::count_free_kick_distance() {
  constexpr float kKeepOff = 2856.0f;
  const std::uint8_t situation = g_match_frame.stack.level[0] == kPhasePlay ? g_match_frame.stack.level[1] : 255;
  const MatchPlayer* taker = situation == kSituationFreeKick ? restart_taker_or_null() : nullptr;
  if (taker == nullptr) {
    if (!free_kick_seen_ || situation != kSituationOpenPlay) return;
    free_kick_seen_ = false;
    report_.free_kicks_watched += 1;
    if (free_kick_crowders_ > 0) report_.free_kicks_crowded += 1;
    report_.free_kick_crowders += free_kick_crowders_;
    if (free_kick_nearest_ > 0.0f &&
        (report_.nearest_free_kick_defender == 0.0f || free_kick_nearest_ < report_.nearest_free_kick_defender))
      report_.nearest_free_kick_defender = free_kick_nearest_;
    return;
  }
  free_kick_seen_ = true;
  free_kick_crowders_ = 0;
  free_kick_nearest_ = 0.0f;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) == (taker->team & 1) || is_keeper_id(p.id) || p.x == kOffPitchX) continue;
    if (is_in_set_piece_list(&p)) continue;
    const float d = std::sqrt((p.x - g_ball.m.x) * (p.x - g_ball.m.x) + (p.z - g_ball.m.z) * (p.z - g_ball.m.z));
    if (d < kKeepOff) free_kick_crowders_ += 1;
    if (free_kick_nearest_ == 0.0f || d < free_kick_nearest_) free_kick_nearest_ = d;
  }
}

MatchReport observe_match(const ObserverOptions& options) {
  setup_observed_match(options);
  MatchObserver observer(options);
  while (observer.step()) {
  }
  return observer.report();
}

bool stored_setup_from_slot_file(const std::vector<std::uint8_t>& file, int side, int slot,
                                 std::vector<std::uint8_t>& out) {
  if (side < 0 || side > 1 || slot < -1 || slot >= kMemorySlotsPerSide) return false;
  // The file is read into the live slots, as the game reads it at start.
  reset_memory_slots();
  if (!read_memory_slots(file.data(), file.size())) return false;
  for (int k = 0; k < kMemorySlotsPerSide; ++k) {
    if (slot >= 0 && k != slot) continue;
    const std::uint8_t* record = memory_slot(side, k);
    if (!record || plat::load_u16_le(record + teamrec::kTeamId) == kNoTeam) continue;
    out.assign(record, record + kTeamRecordSize);
    return true;
  }
  return false;
}

std::string format_kick_off_places(const MatchReport& r) {
  std::string out;
  char line[160];
  if (!r.kick_off_seen) return "kick-off places: no kick-off reached\n";
  // The kicking team is marked, and so are its taker and the team-mate
  // beside him, who stand at the ball.
  for (int team = 0; team < 2; ++team) {
    const bool kicks = is_player_id(r.kick_off_taker) && team_of(r.kick_off_taker) == team;
    std::snprintf(line, sizeof line, "kick-off places, team %d%s: position depth width | formation x z | figure x z\n", team,
                  kicks ? " (kicks off)" : "");
    out += line;
    for (int i = 0; i < kLineupSize; ++i) {
      const KickOffPlace& k = r.kick_off[team][i];
      const int id = team * kLineupSize + i + 1;
      const bool at_ball = id == r.kick_off_taker || id == r.kick_off_second;
      std::snprintf(line, sizeof line, "  %2d %4d %4d | %8.0f %8.0f | %8.0f %8.0f%s\n", i, k.depth, k.width,
                    static_cast<double>(k.formation_x), static_cast<double>(k.formation_z), static_cast<double>(k.x),
                    static_cast<double>(k.z), at_ball ? " *" : "");
      out += line;
    }
  }
  return out;
}

std::string format_report(const MatchReport& r) {
  std::string out;
  char line[256];
  auto row = [&](const char* name, long long a, long long b) {
    std::snprintf(line, sizeof line, "%-22s %10lld %10lld\n", name, a, b);
    out += line;
  };
  std::snprintf(line, sizeof line, "%-22s %10s %10s\n", "", "team 0", "team 1");
  out += line;
  const TeamCounts& a = r.teams[0];
  const TeamCounts& b = r.teams[1];
  row("goals", a.goals, b.goals);
  row("shots", a.shots, b.shots);
  row("shots on target", a.shots_on_target, b.shots_on_target);
  row("saves", a.saves, b.saves);
  row("passes tried", a.passes_tried, b.passes_tried);
  row("passes completed", a.passes_completed, b.passes_completed);
  row("computer passes", a.computer_passes, b.computer_passes);
  const auto share = [](int part, int whole) { return whole > 0 ? static_cast<long long>(std::lround(100.0 * part / whole)) : 0LL; };
  row("  first touch mate %", share(a.computer_passes_to_mate, a.computer_passes),
      share(b.computer_passes_to_mate, b.computer_passes));
  row("fouls", a.fouls, b.fouls);
  {
    const FoulWeights& w = r.foul_weights;
    std::snprintf(line, sizeof line,
                  "%-22s %10d recorded (1-9 %d, 10-19 %d, 20-29 %d, 30-40 %d, over 40 %d; heaviest %d; warnings %d, "
                  "cards %d; in the offender's box %d)\n",
                  "foul weights", w.recorded, w.bands[0], w.bands[1], w.bands[2], w.bands[3], w.bands[4], w.heaviest,
                  w.warnings, w.cards, w.in_own_box);
    out += line;
  }
  row("yellow cards", a.yellow_cards, b.yellow_cards);
  row("red cards", a.red_cards, b.red_cards);
  row("offsides", a.offsides, b.offsides);
  row("substitutions", a.substitutions, b.substitutions);
  const double total = static_cast<double>(a.possession_frames + b.possession_frames);
  const auto percent = [&](std::uint64_t f) { return total > 0 ? static_cast<long long>(std::lround(100.0 * static_cast<double>(f) / total)) : 0LL; };
  row("possession %", percent(a.possession_frames), percent(b.possession_frames));
  for (int s = 0; s < kSituationCount; ++s) {
    if (!is_restart(static_cast<std::uint8_t>(s))) continue;
    std::snprintf(line, sizeof line, "%-22s %10d\n", restart_name(static_cast<std::uint8_t>(s)), r.restarts[s]);
    out += line;
  }
  int outside = 0;
  for (int s = 0; s < kSituationCount; ++s) outside += r.restarts_outside_own_state[s];
  std::snprintf(line, sizeof line, "%-22s %10d\n", "restarts not in own state", outside);
  out += line;
  static constexpr const char* kOutRows[3] = {"throw-ins by touch", "corners by touch", "goal kicks by touch"};
  for (int row = 0; row < 3; ++row) {
    std::string text;
    for (int k = 0; k < kRestartTouchKinds; ++k) {
      if (r.out_by_touch[row][k] == 0) continue;
      std::snprintf(line, sizeof line, "%s%s %d", text.empty() ? "" : ", ", restart_touch_name(k), r.out_by_touch[row][k]);
      text += line;
    }
    // The three states that put it out most often.
    std::string states;
    int shown[3] = {-1, -1, -1};
    for (int n = 0; n < 3; ++n) {
      int best = -1;
      for (int st = 0; st < 256; ++st)
        if (r.out_by_state[row][st] > 0 && st != shown[0] && st != shown[1] &&
            (best < 0 || r.out_by_state[row][st] > r.out_by_state[row][best]))
          best = st;
      if (best < 0) break;
      shown[n] = best;
      std::snprintf(line, sizeof line, "%s%d:%d", states.empty() ? "" : " ", best, r.out_by_state[row][best]);
      states += line;
    }
    std::snprintf(line, sizeof line, "%-22s %s (states %s)\n", kOutRows[row], text.empty() ? "none" : text.c_str(),
                  states.empty() ? "-" : states.c_str());
    out += line;
  }
  std::snprintf(line, sizeof line,
                "%-22s %10d (on a planned dribble run %d, not touched for a second %d, within 10 s of a throw-in %d, "
                "set off from a stand in his last 90 frames %d)\n",
                "throw-ins carried out", r.throw_ins_carried, r.throw_ins_carried_on_run, r.throw_ins_carried_untouched,
                r.throw_ins_carried_after_throw_in, r.throw_ins_carried_from_stand);
  out += line;
  const double rate = static_cast<double>(r.rate);
  std::snprintf(line, sizeof line, "%-22s %10.1f s (player %d, state %d, to frame %llu)\n", "longest stall",
                static_cast<double>(r.longest_stall_frames) / rate, r.longest_stall_player, r.longest_stall_state,
                static_cast<unsigned long long>(r.longest_stall_frame));
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d\n", "stalls over 10 s", r.stalls_over_10s);
  out += line;
  for (const MatchReport::StallSpell& s : r.long_stalls) {
    std::snprintf(line, sizeof line, "%-22s %10.1f s (player %d, state %d.%d, job %d, motion %d, to frame %llu)\n",
                  "stall over 7 s", static_cast<double>(s.frames) / rate, s.player, s.state, s.sub_state, s.job,
                  s.motion, static_cast<unsigned long long>(s.last_frame));
    out += line;
  }
  for (const auto& [name, w] : {std::pair<const char*, const MatchReport::LooseBallWatch&>{"longest loose-ball stand", r.loose_stand},
                                {"longest loose-ball stay", r.loose_stay}}) {
    std::snprintf(line, sizeof line, "%-22s %10.1f s (player %d, state %d; over 3 s: %d)\n", name,
                  static_cast<double>(w.longest_frames) / rate, w.player, w.state, w.over_3s);
    out += line;
  }
  std::snprintf(line, sizeof line, "%-22s %10.1f s (over 30 s: %d)\n", "longest restart step",
                static_cast<double>(r.longest_step_frames) / rate, r.steps_over_30s);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (volleys %d, diving headers and air shots %d)\n", "jumps for the ball",
                r.jumps_for_ball, r.volleys, r.other_air_plays);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (volleys and headers %d, running plays %d)\n", "first-time kicks",
                r.first_time_kicks, r.first_touch_strikes, r.running_plays);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (in his own box %d, slowest there %d)\n", "clearances", r.clearances,
                r.clearances_in_box, r.slowest_box_clearance);
  out += line;
  std::snprintf(line, sizeof line,
                "%-22s %10d (played by a jumping player %d; headed first by one of its men %d; jump plays high in a "
                "goal mouth %d, balls there that ran into a jumping man %d)\n",
                "aerial duels", r.aerial_duels, r.aerial_duels_played, r.aerial_duels_headed, r.jump_plays_in_goal_mouth,
                r.jump_deflections_in_goal_mouth);
  out += line;
  for (const MatchReport::GoalMouthJumpPlay& g : r.goal_mouth_jump_plays) {
    std::snprintf(line, sizeof line,
                  "  goal-mouth jump touch: frame %u player %d state %d/%d (entered from %d) ball state %d at %.0f %.0f "
                  "%.0f\n",
                  g.frame, g.id, g.state, g.sub_state, g.entered_from, g.ball_state, static_cast<double>(g.ball_x),
                  static_cast<double>(g.ball_y), static_cast<double>(g.ball_z));
    out += line;
  }
  const auto per_cent = [](std::uint64_t part, std::uint64_t whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  std::snprintf(line, sizeof line, "%-22s %10.1f %% (with a cover goal-side %.1f %%, the second goal-side %.1f %%)\n",
                "one chaser", per_cent(r.one_chaser_frames, r.defending_frames),
                per_cent(r.chaser_with_cover_frames, r.defending_frames),
                per_cent(r.chaser_with_second_behind_frames, r.defending_frames));
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10.1f %% (two or more %.1f %%; one neither active nor near %.1f %%, longest %.1f s)\n",
                "no chaser", per_cent(r.no_chaser_frames, r.defending_frames),
                per_cent(r.two_chaser_frames, r.defending_frames), per_cent(r.stale_chaser_frames, r.defending_frames),
                static_cast<double>(r.longest_stale_chaser_frames) / static_cast<double>(r.rate));
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10.2f\n", "men marking (mean)",
                r.defending_frames > 0 ? static_cast<double>(r.marker_frames) / static_cast<double>(r.defending_frames) : 0.0);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10.1f %% (spells over 8 s in their half %d, with a runner beyond %d)\n",
                "mate within 15 m", per_cent(r.carrier_mate_near_frames, r.carrier_frames), r.long_spells,
                r.long_spells_with_runner);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (to a man offside %d)\n", "forward passes", r.forward_passes,
                r.forward_passes_offside);
  out += line;
  // The jobs of the side with the ball: mean men a carrier frame in each
  // job held by at least 0.01; the nearest mate's job when none is near;
  // the offside receivers' jobs; and the runnerless spells of a carrier
  // in front.
  std::string jobs = "mates' jobs (mean men) ", alone = "alone: nearest's job %", offside = "offside receivers' jobs";
  for (int j = 0; j < 64; ++j) {
    char item[32];
    const double mean = r.carrier_frames > 0 ? static_cast<double>(r.mate_job_frames[j]) / static_cast<double>(r.carrier_frames) : 0.0;
    if (mean >= 0.01) std::snprintf(item, sizeof item, " %d:%.2f", j, mean), jobs += item;
    const std::uint64_t alone_frames = r.carrier_frames - r.carrier_mate_near_frames;
    const double share = per_cent(r.alone_nearest_job_frames[j], alone_frames);
    if (share >= 1.0) std::snprintf(item, sizeof item, " %d:%.0f", j, share), alone += item;
    if (r.offside_pass_jobs[j] > 0) std::snprintf(item, sizeof item, " %d:%d", j, r.offside_pass_jobs[j]), offside += item;
  }
  out += jobs + "\n" + alone + "\n" + offside + "\n";
  {
    const std::uint64_t alone_frames = r.carrier_frames - r.carrier_mate_near_frames;
    const double n = alone_frames > 0 ? static_cast<double>(alone_frames) : 1.0;
    std::string modes = "alone: nearest's mode %";
    for (int k = 0; k < 8; ++k) {
      char item[32];
      const double share = per_cent(r.alone_mode_frames[k], alone_frames);
      if (share >= 1.0) std::snprintf(item, sizeof item, " %d:%.0f", k, share), modes += item;
    }
    std::snprintf(line, sizeof line, "; speed %.0f, cap %.0f, to his target %.0f, target to carrier %.0f (within 15 m %.0f %%)\n",
                  r.alone_speed_sum / n, r.alone_cap_sum / n, r.alone_to_target_sum / n, r.alone_target_gap_sum / n,
                  per_cent(r.alone_target_near_frames, alone_frames));
    out += modes + line;
    std::string gaits = "alone: nearest's gait %";
    static const char* const kGait[7] = {"walk", "trot", "run", "sprint", "stop", "other", "not moving to target"};
    for (int k = 0; k < 7; ++k) {
      char item[48];
      std::snprintf(item, sizeof item, " %s %.0f", kGait[k], per_cent(r.alone_gait_frames[k], alone_frames));
      gaits += item;
    }
    std::uint64_t far_trot = 0;
    for (std::uint64_t f : r.alone_far_trot_level_frames) far_trot += f;
    std::snprintf(line, sizeof line, "; trot over 2048 short %.0f %% by level", per_cent(far_trot, alone_frames));
    gaits += line;
    for (int k = 0; k < 5; ++k) {
      char item[32];
      std::snprintf(item, sizeof item, " %d:%.0f", k, per_cent(r.alone_far_trot_level_frames[k], far_trot));
      gaits += item;
    }
    std::snprintf(line, sizeof line, ", moving along the ball %.0f %%\n", per_cent(r.alone_far_trot_facing_ball_frames, far_trot));
    out += gaits + line;
    const double m = r.alone_support_frames > 0 ? static_cast<double>(r.alone_support_frames) : 1.0;
    std::snprintf(line, sizeof line,
                  "alone: nearest in job 8 %.0f %%; to the carrier his base point %.0f (within 15 m %.0f %%), "
                  "formation target %.0f (%.0f %%), target %.0f (%.0f %%)\n",
                  per_cent(r.alone_support_frames, alone_frames), r.alone_support_gap_sum[0] / m,
                  per_cent(r.alone_support_near_frames[0], r.alone_support_frames), r.alone_support_gap_sum[1] / m,
                  per_cent(r.alone_support_near_frames[1], r.alone_support_frames), r.alone_support_gap_sum[2] / m,
                  per_cent(r.alone_support_near_frames[2], r.alone_support_frames));
    out += line;
    std::string places = "alone by the carrier's place (% of his frames there, % of all his frames):";
    const char* const kThird[3] = {"own", "middle", "attacking"};
    for (int t = 0; t < 3; ++t)
      for (int w = 0; w < 2; ++w) {
        char item[80];
        std::snprintf(item, sizeof item, " %s %s %.0f (%.0f)", kThird[t], w ? "wing" : "centre",
                      per_cent(r.alone_place_frames[t][w], r.carrier_place_frames[t][w]),
                      per_cent(r.carrier_place_frames[t][w], r.carrier_frames));
        places += item;
      }
    out += places + "\n";
    std::string roles = "alone: nearest's role by the carrier's place (% back, full-back, holding, wide, centre, attacking mid, forward):";
    for (int t = 0; t < 3; ++t)
      for (int w = 0; w < 2; ++w) {
        char item[96];
        std::snprintf(item, sizeof item, " %s %s", kThird[t], w ? "wing" : "centre");
        roles += item;
        for (int k = 0; k < 7; ++k) {
          std::snprintf(item, sizeof item, "%s%.0f", k == 0 ? " " : "/",
                        per_cent(r.alone_place_role_frames[t][w][k], r.alone_place_frames[t][w]));
          roles += item;
        }
      }
    out += roles + "\n";
    std::string place_jobs = "alone: nearest's job % by the carrier's place (his distance, his target's):";
    for (int t = 0; t < 3; ++t)
      for (int w = 0; w < 2; ++w) {
        const std::uint64_t n_alone = r.alone_place_frames[t][w];
        const double n_div = n_alone > 0 ? static_cast<double>(n_alone) : 1.0;
        char item[96];
        std::snprintf(item, sizeof item, "\n  %s %s (%.0f, %.0f)", kThird[t], w ? "wing" : "centre",
                      r.alone_place_gap_sum[t][w][0] / n_div, r.alone_place_gap_sum[t][w][1] / n_div);
        place_jobs += item;
        for (int j = 0; j < 64; ++j) {
          const double share = per_cent(r.alone_place_job_frames[t][w][j], n_alone);
          if (share >= 3.0) std::snprintf(item, sizeof item, " %d:%.0f", j, share), place_jobs += item;
        }
      }
    out += place_jobs + "\n";
    std::string zones = "middle wing by the zone code of play (% all, % alone):";
    for (int k = 0; k < 6; ++k) {
      char item[48];
      std::snprintf(item, sizeof item, " %d:%.0f/%.0f", k, per_cent(r.midwing_zone_frames[0][k], r.carrier_place_frames[1][1]),
                    per_cent(r.midwing_zone_frames[1][k], r.alone_place_frames[1][1]));
      zones += item;
    }
    std::snprintf(line, sizeof line, "; a mate shadowing the ball %.0f %% / %.0f %%\n",
                  per_cent(r.midwing_shadow_frames[0], r.carrier_place_frames[1][1]),
                  per_cent(r.midwing_shadow_frames[1], r.alone_place_frames[1][1]));
    out += zones + line;
    std::uint64_t all = 0, alone_all = 0;
    for (int k = 0; k < 5; ++k) all += r.carrier_level_frames[0][k], alone_all += r.carrier_level_frames[1][k];
    std::string levels = "carrier by his side's attack level (% all, % alone):";
    for (int k = 0; k < 5; ++k) {
      char item[48];
      std::snprintf(item, sizeof item, " %d:%.0f/%.0f", k,
                    per_cent(r.carrier_level_frames[0][k], all),
                    per_cent(r.carrier_level_frames[1][k], alone_all));
      levels += item;
    }
    out += levels + "\n";
    // Each kind's share of all the carrier's frames and of those alone.
    std::string kinds;
    const auto shares = [&](const char* title, const auto& frames) {
      kinds += title;
      for (std::size_t k = 0; k < std::size(frames[0]); ++k) {
        char item[48];
        std::snprintf(item, sizeof item, " %.0f/%.0f", per_cent(frames[0][k], all), per_cent(frames[1][k], alone_all));
        kinds += item;
      }
    };
    shares("carrier by his role (% all, % alone; back, full-back, holding, wide, centre, attacking mid, forward):",
           r.carrier_role_frames);
    shares("; by the spell's age (under 2 s, 2-5, 5-10, over 10):", r.carrier_spell_age_frames);
    shares("; by its start (in play, restart, keeper):", r.carrier_spell_start_frames);
    out += kinds + "\n";
  }
  std::snprintf(line, sizeof line, "%-22s %10d (of the long spells, the carrier his side's front man throughout)\n",
                "runnerless spells", r.runnerless_spells_carrier_in_front);
  out += line;
  if (!r.runnerless_spell_notes.empty()) out += "long spells without a runner\n" + r.runnerless_spell_notes;
  std::snprintf(line, sizeof line, "%-22s %10d (passes that left a mate beyond the line)\n", "offside marks",
                r.offside_marks);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (into the attacked third %d, into the box %d, with a shot %d)\n",
                "possession spells", r.possession_spells, r.spells_into_third, r.spells_into_box, r.spells_with_shot);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %4d %5d %5d (the winner's own third, middle, attacked third)\n",
                "balls won", r.won_by_third[0], r.won_by_third[1], r.won_by_third[2]);
  out += line;
  std::snprintf(line, sizeof line,
                "%-22s %4d %5d %5d (held by an opponent, loose, a mate's); next touch %d his, %d a mate's, %d an "
                "opponent's, %d none in 3 s\n",
                "meet runs to chases", r.meet_runs_to_chase[0], r.meet_runs_to_chase[1], r.meet_runs_to_chase[2],
                r.meet_run_chase_next[0], r.meet_run_chase_next[1], r.meet_run_chase_next[2], r.meet_run_chase_next[3]);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10.1f s (an opponent on the ball %.1f s, loose %.1f s, a mate %.1f s)\n",
                "meet run men", static_cast<double>(r.meet_run_frames[0] + r.meet_run_frames[1] + r.meet_run_frames[2]) / rate,
                static_cast<double>(r.meet_run_frames[0]) / rate, static_cast<double>(r.meet_run_frames[1]) / rate,
                static_cast<double>(r.meet_run_frames[2]) / rate);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (in the box %d, marked goal-side %d)\n", "crosses", r.crosses,
                r.box_attackers_at_crosses, r.box_attackers_marked);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %4d %5d %4d %5d (team 0 z<0 z>=0, team 1 z<0 z>=0)\n", "  by flank",
                r.crosses_by_flank[0][0], r.crosses_by_flank[0][1], r.crosses_by_flank[1][0], r.crosses_by_flank[1][1]);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10d (a defender off the wall within 2856: %d kicks, %d men; nearest %.0f)\n",
                "free kicks watched", r.free_kicks_watched, r.free_kicks_crowded, r.free_kick_crowders,
                static_cast<double>(r.nearest_free_kick_defender));
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10.1f s (the latest %.1f s into open play)\n", "restart jobs in play",
                static_cast<double>(r.restart_job_frames) / rate, static_cast<double>(r.longest_restart_job_frames) / rate);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %10llu at %d Hz (%s)\n", "frames", static_cast<unsigned long long>(r.frames),
                r.rate, r.ended ? "full time" : "frame bound reached");
  out += line;
  if (r.faulty_ids != 0) {
    std::snprintf(line, sizeof line, "%-22s %10d\n", "faulty player ids", r.faulty_ids);
    out += line;
  }
  std::snprintf(line, sizeof line, "%-22s 0x%016llx\n", "end hash", static_cast<unsigned long long>(r.end_hash));
  out += line;
  return out;
}

std::string format_foul_list(const MatchReport& report) {
  static const char* const kTests[] = {"none", "ball", "A", "A air", "air late", "body", "-"};
  std::string out;
  char line[256];
  for (const FoulRow& f : report.foul_weights.rows) {
    std::snprintf(line, sizeof line,
                  "foul frame %llu weight %d card %d: offender %d state %d.%d motion %d frame %d; fouled %d state %d "
                  "motion %d; test %s, sector %d%s%s%s\n",
                  static_cast<unsigned long long>(f.frame), f.weight, f.card_level, f.offender, f.offender_state,
                  f.offender_sub_state, f.offender_motion, f.offender_motion_frame, f.victim, f.victim_state,
                  f.victim_motion, f.test < 7 ? kTests[f.test] : "?", f.sector, f.last_man ? ", last man" : "",
                  f.forward ? ", forward" : "", f.deep ? ", deep" : "");
    out += line;
  }
  return out;
}

}  // namespace kvtest
