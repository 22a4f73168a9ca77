#include "match/ai/tactics/team_positions.h"

#include "match/ai/tactics/pressing_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/match_scores.h"
#include "match/core/team_data.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch_zones.h"
#include "match/motion/motion_player.h"
#include "match/core/match_clock.h"
#include "match/core/out_of_play.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/controller_rows.h"
#include "match/core/defending_records.h"


void reset_team_positions() { g_team_positions = TeamPositions{}; }

namespace {
// reset_ai_state: events of all periods; the minutes per event expected
// early on; the urge of a team two goals down; the gap in events that
// urges the team behind; the events expected per period; the draw of the
// key receiver's kind (against tactic 3) and the limit behind every player.
constexpr int kAllPeriods = 10;
constexpr std::int32_t kUrgeMinutes = 20;
constexpr std::uint8_t kHardUrge = 2;
constexpr std::int32_t kEventGap = 5;
constexpr std::int32_t kEventsPerPeriod = 3;
constexpr std::int32_t kKeyKindDraw = 50;
constexpr std::int32_t kFarBack = -32767;
constexpr int kOutfieldPlayers = 10;
constexpr std::uint8_t kFirstOutfieldSide0 = 2, kFirstOutfieldSide1 = 13;
constexpr std::uint8_t kBallPlayerJob = 12;
constexpr std::uint8_t kNoOneTwo = 255;
// reset_player_ai: the position codes; the frames (60 Hz) of the job-age draw.
constexpr std::int32_t kPositionCodes = 9;
constexpr int kJobAgeFrames = 10;
}  // namespace


void set_pressing_pair_to_point(int side, float x, float z) { choose_pressing_pair_for_point(side, x, z, 0, 1); }

void set_pressing_pair_near_player(int side, const MatchPlayer* player, int keepers_allowed) {
  side &= 1;
  const int first = first_id_of_side(side);
  NearestTwo best;
  for (int id = keepers_allowed ? first : first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (id == player->id || !player_is_active(&q)) continue;
    best.offer(static_cast<std::uint8_t>(id), player->dist_sq[id]);
  }
  g_team_positions.pressing_pair[side][0] = best.id[0];
  g_team_positions.pressing_pair[side][1] = best.id[1];
}

int penalty_box_side_of_point(float x, float z) {
  if (std::fabs(z) >= kBoxHalfWidth || std::fabs(x) <= kBoxLineX) return 0;
  return x > 0.0f ? 1 : -1;
}

TeamLines team_lines_of_side(int side) {
  const TeamLinesRecord& r = g_team_positions.lines;
  side &= 1;
  TeamLines lines;
  lines.most_advanced_x = r.front_x[side];
  lines.mid_x = r.mid_x[side];
  lines.offside_line_x = r.offside_x[side];
  lines.offside_player = r.line_player[side];
  lines.lateral_z[0] = std::fmin(r.near_flank_z[side], r.far_flank_z[side]);
  lines.lateral_z[1] = std::fmax(r.near_flank_z[side], r.far_flank_z[side]);
  return lines;
}

// ---- the lines ----
//
// Both sides are worked in their own frame: v = x times the side's sign, so
// that up-field is +v for either side and the own goal line is at v =
// -13465. The results are stored back in pitch x.

namespace {

constexpr float kLineGoalX = kGoalLineX;
constexpr float kLineFallBack = 1024.0f;
// The line depth: the reference moves only by jumps of more than this; the
// limits of the two depths; the defending side's base drop and gap.
constexpr std::int32_t kReferenceJump = 1024;
constexpr std::int32_t kAttackDepthLimit = 11161;
constexpr std::int32_t kDepthLimit = 11929;
constexpr std::int32_t kDefendBaseDrop = 2560;
constexpr std::int32_t kOwnHalfGap = 4096;
constexpr std::int32_t kFrontGap = 4096;
constexpr std::uint16_t kUpfieldCountdown = 12;
// The deepest band of the line's pull toward its own offside line.
constexpr float kDeepLineX = 10649.0f;
// Rethink bit 2: the player is his defending side's line player.
constexpr std::uint32_t kRethinkLineBit = 4u;

float side_sign_of(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
std::int32_t isign_of(int side) { return (side & 1) == 0 ? 1 : -1; }
std::int32_t trunc16(float v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }

int team_of_id(std::uint8_t id) { return player_by_id(id == kNoPlayer ? 1 : id).team & 1; }


struct SideScan {
  float v[3];
  std::uint8_t id[3];
  float front;
  float near_z, far_z;
};

// Steps 1 and 2 of the line search for one side: the sorted three rearmost
// values and their ids, the front and the flanks (in the side's frame),
// over the active players; x_of gives the value read for a player.
template <class XOf, class Active>
SideScan scan_side(int side, XOf x_of, Active active, bool keeper_in_front, bool clear_bit) {
  const float s = side_sign_of(side);
  SideScan r{{kLineGoalX, kLineGoalX, kLineGoalX}, {kNoPlayer, kNoPlayer, kNoPlayer}, -kLineGoalX, 0.0f, 0.0f};
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (clear_bit) p.rethink_flags &= ~kRethinkLineBit;
    if (!active(p)) continue;
    const float v = s * x_of(p);
    const auto pid = static_cast<std::uint8_t>(id);
    if (v < r.v[0]) {
      r.v[2] = r.v[1], r.id[2] = r.id[1];
      r.v[1] = r.v[0], r.id[1] = r.id[0];
      r.v[0] = v, r.id[0] = pid;
    } else if (v < r.v[1]) {
      r.v[2] = r.v[1], r.id[2] = r.id[1];
      r.v[1] = v, r.id[1] = pid;
    } else if (v < r.v[2]) {
      r.v[2] = v, r.id[2] = pid;
    }
    if (id == first && !keeper_in_front) continue;
    if (v > r.front) r.front = v;
    if (id == first) continue;
    const float sz = s * p.z;
    if (sz < r.near_z) r.near_z = sz;
    if (sz > r.far_z) r.far_z = sz;
  }
  return r;
}

// Step 3: the fall-backs of a side without enough players. Side 0's second
// value falls back to its first; side 1's (in a drill without the second
// rule, always) to 1024 up-field of side 0's front, and its front to 1024
// up-field of side 0's line.
void fall_back(int side, SideScan& r, const TeamLinesRecord& lines) {
  if (side == 0) {
    if (r.v[1] >= kLineGoalX) r.v[1] = r.v[0];
    return;
  }
  // Side 1's frame: its x is -v.
  if (mode5_active() && !mode5_rule_b()) r.v[1] = -(lines.front_x[0] + kLineFallBack);
  if (r.v[1] >= kLineGoalX) {
    r.v[1] = r.v[0];
    if (r.v[1] >= kLineGoalX) r.v[1] = -(lines.front_x[0] + kLineFallBack);
  }
  if (r.front <= -kLineGoalX) r.front = -(lines.offside_x[0] + kLineFallBack);
}

bool active_player(const MatchPlayer& p) { return player_is_active(&p); }

}  // namespace

void find_offside_line() {
  TeamLinesRecord& L = g_team_positions.lines;
  for (int side = 0; side < 2; ++side) {
    const float s = side_sign_of(side);
    SideScan r = scan_side(side, [](const MatchPlayer& p) { return p.x; }, active_player, false, true);
    fall_back(side, r, L);
    L.front_x[side] = s * r.front;
    L.offside_x[side] = s * r.v[1];
    L.third_x[side] = s * r.v[2];
    L.near_flank_z[side] = s * r.near_z;
    L.far_flank_z[side] = s * r.far_z;
    L.mid_x[side] = (L.offside_x[side] + L.front_x[side]) * 0.5f;
    L.line_player[side] = r.id[1];
    L.third_player[side] = r.id[2];
    // The channels, in the side's frame: near flank, far flank, centre.
    const float n = r.near_z, f = r.far_z;
    const float third = (f - n) * (1.0f / 3.0f);
    float front[3], back[3];
    for (int c = 0; c < 3; ++c) front[c] = r.v[1], back[c] = r.front;
    const int first = first_id_of_side(side);
    for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (!player_is_active(&p)) continue;
      const float sz = s * p.z, v = s * p.x;
      const int c = sz < n + third ? 0 : (sz > f - third ? 1 : 2);
      if (v > front[c]) front[c] = v;
      if (v < back[c]) back[c] = v;
    }
    for (int c = 0; c < 3; ++c) {
      L.channel_front_x[c][side] = s * front[c];
      L.channel_back_x[c][side] = s * back[c];
    }
  }
  for (int side = 0; side < 2; ++side) {
    const std::uint8_t id = L.line_player[side];
    MatchPlayer& p = player_by_id(id == kNoPlayer ? 1 : id);
    if (g_ball_play.out_of_possession[p.team & 1] != 0) p.rethink_flags |= kRethinkLineBit;
  }
}

void recompute_lines_from_targets() {
  TeamLinesRecord& L = g_team_positions.lines;
  auto live = [](const MatchPlayer& p) {
    const MotionPlayer* mp = motion_player_of(p);
    return mp && mp->active && p.action_state != kActParked;
  };
  for (int side = 0; side < 2; ++side) {
    const float s = side_sign_of(side);
    SideScan r = scan_side(side, [](const MatchPlayer& p) { return p.target_x; }, live, true, false);
    fall_back(side, r, L);
    L.front_x[side] = s * r.front;
    L.offside_x[side] = s * r.v[1];
    L.mid_x[side] = (L.offside_x[side] + L.front_x[side]) * 0.5f;
  }
}

int defending_team() {
  const BallPlayState& b = g_ball_play;
  if (b.out_of_possession[0] != b.out_of_possession[1]) return b.out_of_possession[0] == 1 ? 0 : 1;
  return team_of_id(b.touch_ids[0]) ^ 1;
}

int defending_side() { return side_of_team(defending_team()); }

int side_of_team(int team) { return (player_by_id(first_id_of_side(0)).team & 1) == (team & 1) ? 0 : 1; }

std::uint8_t find_role_player(std::uint8_t id, std::uint8_t role) {
  const int first = first_id_of_side(side_of_id(id == kNoPlayer ? 1 : id));
  for (int q = first; q < first + kPlayersPerSide; ++q)
    if (g_match_players.slots[q].role == role) return static_cast<std::uint8_t>(q);
  return 0;
}

void update_line_depth() {
  TeamPositions& t = g_team_positions;
  const TeamLinesRecord& L = t.lines;
  const int D = defending_side(), A = D ^ 1;
  const std::int32_t sD = isign_of(D), sA = isign_of(A);
  const int team_d = player_by_id(D == (player_by_id(2).side & 1) ? 2 : 13).team & 1;
  const int team_a = team_d ^ 1;
  // The reference of play.
  const BallPlayState& b = g_ball_play;
  const std::int32_t ref = b.focus_point_x != kNoPoint ? b.focus_point_x : trunc16(g_ball.m.x);
  if (std::abs(ref - t.line_reference_x[D]) > kReferenceJump) t.line_reference_x[D] = static_cast<std::int16_t>(ref);
  const std::int32_t R = t.line_reference_x[D];
  // The attacking side's own line.
  {
    const std::int32_t c = side_back_line_percent(team_a);
    std::int32_t depth = trunc16(L.offside_x[A]);
    depth = std::clamp(depth, -kAttackDepthLimit, kAttackDepthLimit);
    const std::int32_t span = static_cast<std::int32_t>(kLineGoalX) - 32 * c;
    if (std::fabs(L.front_x[A] - static_cast<float>(depth)) > static_cast<float>(span))
      depth = trunc16(L.front_x[A] - static_cast<float>(span * sA));
    if (depth * sA > 0) depth = 0;
    t.line_depth_x[A] = static_cast<std::int16_t>(depth);
  }
  // The defending side's target.
  const std::int32_t c = side_back_line_percent(team_d);
  const std::int32_t level = t.attack_level[team_d];
  std::int32_t Lt = R / 2 - kDefendBaseDrop * sD;
  std::int32_t G = kOwnHalfGap;
  if (R * sD < 0) {
    G = kOwnHalfGap - std::abs(R) / 4;
    const std::uint8_t lp = L.line_player[D];
    const MatchPlayer& line_player = player_by_id(lp == kNoPlayer ? 1 : lp);
    const bool held = is_player_id(b.ball_owner) && b.ball_owner <= 22;
    if (line_player.role > 7 && line_player.action_state == kActMoveToTarget && (held || g_ball.state == kBallSetPieceKick) &&
        static_cast<float>(sD) * g_ball.m.x > static_cast<float>(sD) * L.third_x[D])
      G = -trunc16((L.third_x[D] - static_cast<float>(t.line_depth_x[D])) * static_cast<float>(sD));
  }
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationOpenPlay) {
    static constexpr std::int32_t kLevelShift[5] = {-3072, -1024, 0, 512, 1024};
    Lt += kLevelShift[level > 4 ? 4 : level] * sD;
    Lt += (150 - c) * sD * -40;
    const std::int32_t limit = R - G * sD;
    if (Lt * sD > limit * sD) Lt = limit;
    const float off = L.offside_x[D];
    if (static_cast<float>(Lt * sD) > off * static_cast<float>(sD))
      Lt = trunc16(blend_tenths(static_cast<float>(Lt), off, 2.0f));
    const std::uint8_t zone = player_zone_code(kNoPlayer);
    const float aoff = std::fabs(off);
    auto pull = [&](float line) { Lt = trunc16(blend_tenths(-line * static_cast<float>(sD), off, 5.0f)); };
    const float depth = static_cast<float>(std::abs(Lt));
    if (zone <= 2) {
      if (depth > kBoxLineX && aoff > kTouchLineZ) pull(kTouchLineZ);
    } else if (zone == 3) {
      if (depth > kBoxLineX && aoff > kBoxLineX) pull(kBoxLineX);
    } else if (zone == 5) {
      if (depth > kDeepLineX && aoff > kDeepLineX) pull(kDeepLineX);
    }
    std::int32_t F = trunc16(L.front_x[A]);
    if (g_ball.m.x * static_cast<float>(sD) < static_cast<float>(F * sD)) F = trunc16(g_ball.m.x);
    if (Lt * sD < (F - kFrontGap * sD) * sD) Lt = F - kFrontGap * sD;
  } else {
    if (situation == kSituationFreeKick) Lt -= 512 * sD;
    Lt -= (4 - level) * sD * 512;
    Lt = trunc16((static_cast<float>(Lt) + 3.0f * L.offside_x[D]) * 0.25f);
  }
  if (Lt * sD > 0) Lt = 0;
  const std::int32_t old = t.line_depth_x[D];
  std::int32_t next = Lt * sD > old * sD ? (7 * old + Lt) / 8 : (3 * old + Lt) / 4;
  next = std::clamp(next, -kDepthLimit, kDepthLimit);
  t.line_depth_x[D] = static_cast<std::int16_t>(next);
}

void track_possession_change() {
  TeamPositions& t = g_team_positions;
  const int D = defending_side();
  const std::uint8_t first = D == (player_by_id(2).side & 1) ? 2 : 13;
  if (t.defender_upfield_countdown != 0) t.defender_upfield_countdown -= 1;
  for (std::uint8_t role : {1, 3, 7, 4, 5}) {
    const std::uint8_t id = find_role_player(first, role);
    if (id == 0) continue;
    const MatchPlayer& p = player_by_id(id);
    if (p.x * side_sign_of(p.side) > 0.0f) t.defender_upfield_countdown = kUpfieldCountdown;
  }
  for (int team = 0; team < 2; ++team) {
    if (g_ball_play.out_of_possession[team] == t.out_of_possession_seen[team]) continue;
    t.out_of_possession_seen[team] = g_ball_play.out_of_possession[team];
    reset_ai_state();
  }
}

namespace {

// The late urge of each team at a flip of possession, by the period: early
// on a team that has made fewer events than a twentieth of the minutes is
// urged on; after the break a team two goals down is urged hard, else the
// team well behind on events and any team short of three per period.
void set_late_urges() {
  ComputerPlayers& cp = g_computer_players;
  const int period = g_match_frame.period;
  std::int32_t events[2];
  for (int team = 0; team < 2; ++team) events[team] = team_event_total(team, 0, kAllPeriods);
  if (period == 0) {
    const auto r = static_cast<std::uint8_t>(match_minute() / kUrgeMinutes);
    for (int team = 0; team < 2; ++team)
      if (events[team] < r) cp.side[team].late_urge = 1;
    return;
  }
  if (period > 3) return;
  if (period == 1) {
    const std::int32_t g0 = team_score(0, 0), g1 = team_score(1, 0);
    if (std::abs(g0 - g1) > 1) {
      cp.side[g0 < g1 ? 0 : 1].late_urge = kHardUrge;
      return;
    }
  }
  if (std::abs(events[1] - events[0]) > kEventGap) cp.side[events[0] < events[1] ? 0 : 1].late_urge = 1;
  for (int team = 0; team < 2; ++team)
    if (events[team] < kEventsPerPeriod * period) cp.side[team].late_urge = 1;
}

// The team's key receiver: by its passing or its dribbling (a draw against
// its tactic 3), the most able of its active outfield players, each further
// up-field than the last one taken and passing a draw of 3q.
void choose_key_receiver(std::uint8_t first) {
  const MatchPlayer& lead = player_by_id(first);
  const int team = lead.team & 1;
  const bool passing = match_random_below(kKeyKindDraw) < g_team_data.setups[team].tactic[2];
  const float s = side_sign_of(lead.side);
  std::uint8_t best = 0;
  std::int32_t limit = kFarBack;
  for (int j = 0; j < kOutfieldPlayers; ++j) {
    const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first + j));
    if (!player_is_active(&p) || s * p.x <= static_cast<float>(limit)) continue;
    const auto q = static_cast<std::uint8_t>(
        passing ? decision_fields::rated(&p, decision_fields::kAbilityD, 30) / 10
                : decision_fields::rated(&p, decision_fields::kAbilityB, 40) / 10);
    if (match_random_below(3 * q) != 0 && q >= best) {
      g_computer_players.side[team].key_receiver = p.id;
      best = q;
      limit = trunc16(s * p.x);
    }
  }
}

}  // namespace

// A fresh position for the player among those his formation allows,
// starting the search after a random code; in play his idle offsets are
// cleared, his job age drawn afresh and his mark let go (the keep-clear
// cycle decides afresh). Out of play the offsets are the restart places'
// and stay.
void reset_player_ai(MatchPlayer* p) {
  std::int32_t i = match_random_below(kPositionCodes);
  p->position_code = 0;
  for (int n = 0; n < kPositionCodes; ++n) {
    i = (i + 1) % kPositionCodes;
    if (p->run_flags[i] != 0) {
      p->position_code = static_cast<std::uint8_t>(i);
      break;
    }
  }
  if (get_game_state(1) == kSituationOpenPlay) {
    idle_offset_x(p) = 0;
    idle_offset_z(p) = 0;
    job_age(p) = static_cast<std::uint8_t>(match_random_below(scaled_frames(kJobAgeFrames)));
    p->mark_step = 0;
  }
}

void reset_ai_state() {
  for (std::uint8_t first : {kFirstOutfieldSide0, kFirstOutfieldSide1})
    for (int j = 0; j < kOutfieldPlayers; ++j) reset_player_ai(&player_by_id(static_cast<std::uint8_t>(first + j)));
  ComputerPlayers& cp = g_computer_players;
  TeamPositions& t = g_team_positions;
  t.defender_upfield_countdown = static_cast<std::uint16_t>(t.defender_upfield_countdown / 2);
  cp.play_ticks = 0;
  g_team_analysis.attack_alert = 0;
  for (SideAiState& side : cp.side) {
    side.late_urge = 0;
    side.pass_chain = 0;
    side.frames_since_kick_task = 0;
    side.attack_plan = 0;
    side.plan_countdown = 0;
    for (auto& entry : side.one_two) entry[0] = kNoOneTwo;
  }
  cp.pass_hand_overs = 0;
  set_late_urges();
  choose_key_receiver(kFirstOutfieldSide0);
  choose_key_receiver(kFirstOutfieldSide1);
}

int role_position_class(std::uint8_t role) {
  // Class of roles 0..40 (41 and above are class 0).
  static constexpr std::uint8_t kClass[41] = {
      0, 3, 3, 3, 2, 1, 3, 3, 4, 4,                 // 0..9
      5, 5, 5, 5, 5, 6, 6, 7, 7, 7, 7, 7, 8, 8,     // 10..23
      9, 9, 9, 9, 9, 10, 10,                        // 24..30
      11, 11, 11, 11, 11, 12, 12, 12, 12, 12,       // 31..40
  };
  return role <= 40 ? kClass[role] : 0;
}

int role_line(std::uint8_t role) {
  if (role == 0) return 0;
  if (role <= 9) return 1;
  if (role <= 28) return 2;
  return 3;
}

int role_position_code(std::uint8_t role) {
  switch (role) {
    case 0: return 0;
    case 1: case 2: case 3: case 6: case 7: return 1;
    case 4: return 2;
    case 5: return 3;
    case 8: return 4;
    case 9: return 5;
    case 15: return 7;
    case 16: return 8;
    case 22: return 10;
    case 23: return 11;
    case 29: return 13;
    case 30: return 14;
    default: break;
  }
  if (role >= 10 && role <= 14) return 6;
  if (role >= 17 && role <= 21) return 9;
  if (role >= 24 && role <= 28) return 12;
  if (role >= 31 && role <= 35) return 15;
  if (role >= 36 && role <= 40) return 16;
  return 0;
}

void set_player_job(MatchPlayer* player, std::uint8_t job) { set_player_job_phase(player, job, 0); }

void set_player_job_phase(MatchPlayer* player, std::uint8_t job, std::uint8_t phase) {
  // The task block lives only as long as he holds the ball player's job:
  // leaving it by any route ends his task with it.
  if (player->job == kBallPlayerJob && job != kBallPlayerJob) clear_ai_block(player);
  player->job = job;
  player->job_phase = phase;
  player->rethink_flags |= 1u;
}

bool side_press_flag(int side) { return g_computer_players.keeper_pressing[side & 1] != 0; }
std::uint8_t team_attack_level(int team) { return g_team_positions.attack_level[team & 1]; }
bool holds_run_slot(const MatchPlayer* p) {
  const JobHolderSlots& h = g_defending.holders;
  return h.holder_9 == p->id || h.holder_10 == p->id || h.holder_11 == p->id;
}

int behind_line_player(const MatchPlayer* p) {
  const std::uint8_t line = g_team_positions.lines.line_player[p->side & 1];
  if (!is_player_id(line) || line > 22 || line == p->id) return 0;
  const MatchPlayer& l = player_by_id(line);
  const float s = (p->side & 1) == 0 ? 1.0f : -1.0f;
  return s * p->x < s * l.x ? 1 : 0;
}

int player_on_pad(const MatchPlayer* p) {
  for (const ControllerSlot& row : g_controller_slots.rows) {
    if (row.controller_index == kNoController || row.driven_player_id != p->id) continue;
    return row.mode == 0 ? 1 : 2;
  }
  return 0;
}

bool in_state5_tail(const MatchPlayer* p) {
  return p->action_state == kActKickRun &&
         (p->sub_state == sub_code(KickRunStep::kFollowCapped) || p->sub_state == sub_code(KickRunStep::kFollowRun));
}

void refresh_players_job(std::uint8_t job) {
  for (int id = 1; id <= 22; ++id) set_player_job(&g_match_players.slots[id], job);
}


int referee_rule_checks() {
  if (check_period_end()) return 1;
  if (referee_foul_watch()) return 1;
  if (offside_check()) return 1;
  if (injured_players_check()) return 1;
  return handle_ball_out() != 0 ? 1 : 0;
}
