/*
 * Takes a foul from its detection to the whistle. register_called_foul stores offender, victim,
 * card level and a countdown in g_foul_watch.called. referee_foul_watch counts one frame per call:
 * decide_advantage ends the countdown, choose_outcome judges the position, and the foul is then
 * called, let go, or kept as a played advantage that later stands or is called back. call_foul
 * books the offender and switches the game to the foul situation. The start_foul_restart pair
 * gives a foul held from an advantage and keeps the game-state stack in g_foul_watch.deferred.
 */
#include "match/core/fouls.h"

#include <cmath>
#include <initializer_list>

#include "match/core/match_shorthands.h"
#include "match/actions/contest/foul_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_output.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/out_of_play.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/mode5_queries.h"
#include "match/core/loose_ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/neighbour_calls.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/core/team_data.h"

void reset_foul_watch() { g_foul_watch = FoulWatch{}; }

namespace {
constexpr float kNeutralTraitValue = 49.5f;
constexpr float kHandballZoneX = 8976.667f;  // two thirds of the way to the goal line
constexpr int kHandballParts[] = {14, 15, 17, 18};
constexpr float kDeepOwnHalf = 7741.0f;
constexpr std::uint32_t kHighBallReachSq = 3328u * 3328u;
constexpr int kOutcomeStop = 1;
// The size a bias draw must reach to veto an outcome: 49 for outcomes 2 and 3, 21 for 4 and 5,
// which are therefore vetoed by smaller draws too.
constexpr std::int32_t kVetoMajor = 49;
constexpr std::int32_t kVetoMinor = 21;
constexpr std::int32_t kNoReach = 0x3fffffff;

using match_shorthands::side_sign;
using match_shorthands::fps;
std::int32_t display_max() { return fps() * 4 / 3; }

// Slightly less than 1 / 49.5, and the difference shows after truncation. With trait 0 and scale 6
// the contact factor gives 5.99999, cut to 5, where the division gives exactly 6; the same base of
// 40 becomes 45 for contacts and 46 for handballs.
constexpr float kContactTraitStep = 0.020202f;

// Runs from 1 at trait 0 through about 0 at the middle to -1 at trait 99, so low traits raise the
// card lines and high traits lower them.
float lenience(int trait, TraitFactor factor) {
  const float d = kNeutralTraitValue - static_cast<float>(referee_trait(trait));
  return factor == TraitFactor::kContact ? d * kContactTraitStep : d / kNeutralTraitValue;
}

// value - trunc(-scale x h(T)).
std::int32_t line_of(std::int32_t value, float scale, int trait, TraitFactor factor) {
  return value - static_cast<std::int32_t>(-scale * lenience(trait, factor));
}

// False as soon as either id is not a player's, so callers may pass an empty controller or touch
// entry unchecked.
bool same_side(std::uint8_t a, std::uint8_t b) { return is_player_id(a) && is_player_id(b) && side_of_id(a) == side_of_id(b); }

// A bias draw vetoes an outcome when the option is on, it reaches the limit
// and points to the victim's team (positive: team 1, negative: team 0).
bool bias_vetoes(std::int32_t limit, const MatchPlayer& victim) {
  // Drawn before the option is tested, so the call to referee_bias_draw happens whether the option
  // is on or off.
  const std::int32_t f = referee_bias_draw();
  if (!g_referee_bias.option) return false;
  if (f < limit && f > -limit) return false;
  return (victim.team & 1) == 1 ? f > 0 : f < 0;
}

// Marks the players who touched the ball since the foul.
void note_touches_since_foul(CalledFoul& c) {
  const BallPlayState& play = g_ball_play;
  // The first call for a foul rebuilds the marks from the touch history, newest first, as long as
  // the summed touch_frames stay below the timer. With a timer of 30 and frames 5, 10, 20 the sums
  // are 5 and 15, then 35 stops it: i is 2 and only touch 1 is marked. Touch 0 is left to the last
  // line, which runs on every call and marks it while it is at most one frame old.
  if (!c.decided) {
    std::int32_t sum = 0;
    int i = 0;
    while (i < kBallHistory && sum + play.touch_frames[i] < c.advantage_timer) {
      sum += play.touch_frames[i];
      ++i;
    }
    for (auto& t : c.touched_since) t = 0;
    for (int k = 1; k < i; ++k)
      if (is_player_id(play.touch_ids[k])) c.touched_since[player_slot(play.touch_ids[k])] = 1;
    c.decided = 1;
  }
  if (is_player_id(play.touch_ids[0]) && play.touch_frames[0] <= 1) c.touched_since[player_slot(play.touch_ids[0])] = 1;
}

bool touched_since(const CalledFoul& c, std::uint8_t id) { return is_player_id(id) && c.touched_since[player_slot(id)]; }

// The foul spot is not in the penalty area the victim attacks and the ball
// is not deep in his own half; the offside watch is off.
bool advantage_position_ok(const MatchPlayer& victim) {
  const float g = side_sign(victim.side);
  const MatchFlowValues& r = g_match_flow;
  if (g * r.restart_x > kBoxLineX && std::fabs(r.restart_z) < kBoxHalfWidth) return false;
  if (g * g_ball.m.x < -kDeepOwnHalf) return false;
  return !offside_watch_running();
}

// The first matching case wins: 1 stops play, 2 and 3 let it run with nothing kept for later, 4 to
// 6 become a played advantage in referee_foul_watch. The bias veto stands last in each condition,
// so a draw is made only when the rest already holds, and one call may make several draws.
int choose_outcome(const CalledFoul& c) {
  const MatchBall& b = g_ball;
  const BallPlayState& play = g_ball_play;
  if (!is_player_id(c.victim) || !is_player_id(c.offender)) return kOutcomeStop;
  MatchPlayer& victim = player_by_id(c.victim);
  MatchPlayer& offender = player_by_id(c.offender);
  // Tested before any advantage: when booking the offender would leave a shortage, the foul has to
  // be called at once.
  if ((c.card_level == kCardYellow || c.card_level == kCardRed) && shortage_if_booked(&offender, c.card_level))
    return kOutcomeStop;
  if (mode5_active() && !mode5_rule_c()) return kOutcomeStop;
  const std::uint16_t state = b.state;
  const std::uint8_t newest = play.touch_ids[0];
  const std::uint8_t ctrl = play.ball_controller;
  const bool recently_4 = b.state_history[0] == 4 && b.state_timer_history[0] + b.state_timer_history[1] < fps();
  if ((state == 4 || recently_4) && c.foul_type != 1 && newest == c.victim && !bias_vetoes(kVetoMajor, victim))
    return 2;
  // Up is negative y here, so the ball counts as high above 256 units; otherwise it must be more
  // than 3328 units from the victim along the ground. Both are compared without a square root.
  const bool high_or_away =
      state == 1 && (b.m.y < -256.0f ||
                     squared_distance(victim.x, victim.z, b.prediction.x[0], b.prediction.z[0]) > kHighBallReachSq);
  if ((state == 2 || state == 3 || high_or_away) && c.foul_type != 1 && newest == c.victim &&
      !bias_vetoes(kVetoMajor, victim))
    return 3;
  const bool position_ok = advantage_position_ok(victim);
  bool side_has_ball = (same_side(newest, c.victim) && touched_since(c, newest)) ||
                       (same_side(ctrl, c.victim) && touched_since(c, ctrl)) ||
                       ((state == 1 || state == 8) && newest == c.victim);
  // In these ball states a touch by the controller's side is not enough: the newest touch must be
  // the victim's side's, and a foul that earned even a warning is excluded.
  if (state == 10 || state == 11 || state == 14 || state == 15)
    side_has_ball = side_has_ball && c.card_level == kCardNone && same_side(newest, c.victim);
  if (side_has_ball && position_ok && fouled_side_keeps_ball() && !bias_vetoes(kVetoMinor, victim)) return 4;
  // The controller's side or the active-player pair settles it first. Failing that, the victim
  // must own one of the two latest touches and, in ball states 0, 5 and 11, not be falling from
  // the contact; in other states he must be going to meet the ball.
  bool victim_involved = same_side(ctrl, c.victim) || g_active_player_pair[victim.side & 1].active == c.victim;
  for (int k = 0; k < 2 && !victim_involved; ++k) {
    if (play.touch_ids[k] != c.victim) continue;
    if (state == 0 || state == 5 || state == 11) victim_involved = victim.action_state != kActContactFall;
    else victim_involved = victim.action_state == kActMeetBall;
  }
  if (victim_involved && position_ok && ball_stays_in_play() && attack_kept_by_fouled_side() &&
      !bias_vetoes(kVetoMinor, victim))
    return 5;
  // Repeats the own-half and offside tests of advantage_position_ok but not its penalty-area test,
  // so a ball already running into the goal is let go even when the foul was in the area. No bias
  // draw applies.
  if (side_sign(victim.side) * b.m.x >= -kDeepOwnHalf && !offside_watch_running() &&
      ball_running_into_goal_unreached())
    return 6;
  return kOutcomeStop;
}
}  // namespace

// The result is the controller index plus one, so that index 0 can be told from 0, nobody driving
// him.
std::uint8_t fouled_player_controller(const MatchPlayer* p) {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index <= kAssistController && row.driven_player_id == p->id)
      return static_cast<std::uint8_t>(row.controller_index + 1);
  return 0;
}

// Each line is what the points must reach, each min what the single foul must exceed. For trait 0
// the warning line is 35 + 5 = 40, for trait 99 it is 35 - 5 = 30.
CardLines referee_card_lines(TraitFactor f) {
  CardLines l;
  l.warning_line = line_of(35, 5.25f, kTraitWarnings, f);
  l.warning_min = line_of(10, 1.5f, kTraitWarnings, f);
  l.yellow_line = line_of(50, 7.5f, kTraitFirstYellow, f);
  l.yellow_min = line_of(40, 6.0f, kTraitFirstYellow, f);
  l.second_yellow_line = line_of(100, 15.0f, kTraitSecondYellow, f);
  l.second_yellow_min = line_of(40, 6.0f, kTraitSecondYellow, f);
  l.red_line = line_of(100, 15.0f, kTraitRed, f);
  l.red_min = line_of(90, 13.5f, kTraitRed, f);
  return l;
}

std::uint8_t card_for_foul(std::int32_t p0, std::int32_t g, bool booked, bool warning_allowed, TraitFactor f,
                           std::int32_t& d) {
  const CardLines l = referee_card_lines(f);
  d = p0 + g;
  std::uint8_t level = kCardNone;
  if (warning_allowed && p0 < l.warning_line && l.warning_line <= d && d < l.yellow_line && g > l.warning_min)
    level = kCardWarning;
  if (!booked) {
    if (p0 < l.yellow_line && l.yellow_line <= d && d < l.red_line) {
      if (g > l.yellow_min) level = kCardYellow;
      else d = l.yellow_line - 1;
    }
  } else if (p0 < l.second_yellow_line && l.second_yellow_line <= d) {
    if (g > l.second_yellow_min) level = kCardYellow;
    else d = l.second_yellow_line - 1;
  }
  if (p0 < l.red_line && l.red_line <= d) {
    if (g > l.red_min) {
      level = kCardRed;
    } else {
      d = l.red_line - 1;
      if (!booked) level = kCardYellow;
    }
  }
  return level;
}

bool foul_under_watch() { return g_foul_watch.called.advantage_timer != kNoFoulWatch; }

// s is the x direction the player attacks, so box == -s is his own area and box == s the
// opponents'. The hit must be on one of the listed parts, past two thirds of the way to the
// attacked goal, with the ball predicted to be in that area. A 1 says the handball was assessed,
// not that a foul was registered.
int check_handball(MatchPlayer* p) {
  if (!is_player_id(p->id)) return 0;
  const int s = (p->side & 1) ? -1 : 1;
  const int box = penalty_box_side_of_point(p->x, p->z);
  if (box == -s && !referee_lean_allows(p)) return 0;
  if (mode5_active() && !mode5_rule_a()) return 0;
  if (box != s) {
    if (g_ball_play.ball_controller == p->id) return 0;
    if (g_ball.state == kBallDeflected && g_ball.m.speed < 5120) return 0;
    if (g_ball_play.touch_ids[0] == p->id && g_loose_ball.frames_since_touch >= 32.0f) return 0;
  }
  const std::int32_t N = frames_for_sim_rate(kPredictionFrames);
  // The look-ahead grows with the trait: 0 looks no frames ahead, 99 gives twice N / 2, and the
  // cap keeps n within the prediction.
  std::int32_t n = static_cast<std::int32_t>(static_cast<float>(referee_trait(kTraitAnticipation)) / kNeutralTraitValue *
                                             static_cast<float>(N / 2));
  if (n > N) n = N;
  const std::uint8_t part = g_ball.contact_part;
  bool hand = false;
  for (int h : kHandballParts) hand = hand || part == h;
  if (!hand || !(static_cast<float>(s) * g_ball.m.x > kHandballZoneX)) return 0;
  // Must come first: the test below reads g_ball.sim, which this call moves n frames ahead.
  simulate_ball_frames(n);
  if (penalty_box_side_of_point(g_ball.sim.x, g_ball.sim.z) != s) return 0;
  assess_handball_foul(p);
  return 1;
}

void assess_handball_foul(MatchPlayer* p) {
  const int s = (p->side & 1) ? -1 : 1;
  const std::uint8_t vid = active_player_of_side((p->side & 1) ^ 1);
  if (!is_player_id(vid)) return;
  MatchPlayer& victim = player_by_id(vid);
  const std::int32_t t = advantage_timer_frames(&victim, 1, 2);
  // One foul or offside at a time: registering here would overwrite the one still being decided.
  if (foul_under_watch() || offside_watch_running()) return;
  std::int32_t g = 2;
  const std::int32_t f = referee_bias_draw();
  if (f != 0) {
    const std::int32_t team_sign = (p->team & 1) == 0 ? 1 : -1;
    // A draw in favour of the offender's team lowers the weight, one against it raises it. For
    // team 0, a draw of -36 gives -4, times 2.5 is -10, so g is 12; a draw of 36 gives -8, raised
    // to 0, which outside mode 5 means no foul.
    g = 2 - static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(f * team_sign / 9)) * 2.5f);
    if (g < 0) g = 0;
  }
  // In the player's own area a weight below 9 always falls to 0. One from 9 to 19 keeps its value
  // only if the trait is at least the random number: 12 stays 12 or becomes 2.
  if (g < 20 && penalty_box_side_of_point(p->x, p->z) == -s) {
    const std::int32_t r = match_random_below(99);
    if (referee_trait(kTraitOwnBox) < r || g < 9) {
      g -= 10;
      if (g < 0) g = 0;
    }
  }
  if (mode5_active()) {
    if (!mode5_rule_a()) return;
    g = 1;
  } else if (g <= 0) {
    return;
  }
  register_called_foul(p, &victim, g, t, 1);
}

// Sets up the watch but gives nothing yet. The restart spot is the offender's position now, not
// where he is when the whistle goes, and clearing decided makes the touch marks be rebuilt for
// this foul.
void register_called_foul(MatchPlayer* offender, MatchPlayer* victim, std::int32_t g, std::int32_t t,
                          std::uint8_t foul_type) {
  CalledFoul& c = g_foul_watch.called;
  MatchFlowValues& r = g_match_flow;
  r.restart_x = offender->x;
  r.restart_y = offender->y;
  r.restart_z = offender->z;
  c.offender = offender->id;
  c.victim = victim->id;
  c.advantage_timer = t;
  c.decided = 0;
  c.foul_type = foul_type;
  c.victim_controller = fouled_player_controller(victim);
  SquadPlayer& sq = g_team_data.squads[offender->team & 1][offender->squad_slot % kSquadSize];
  const std::uint8_t period = g_match_frame.period;
  const bool warning_allowed =
      period == 0 || (period == 1 && static_cast<std::uint32_t>(g_match_clock.period_frames - g_match_clock.frames_left) > 15u * static_cast<std::uint32_t>(frames_per_minute(1)));
  std::int32_t d = 0;
  std::uint8_t level = card_for_foul(sq.foul_points_at_call, g, sq.yellow_count != 0, warning_allowed, TraitFactor::kHandball, d);
  if (mode5_active() || level < kCardNone || level > kCardRed) level = kCardNone;
  c.card_level = level;
  // Only the provisional total changes. The card test starts from foul_points_at_call, which
  // call_foul brings up to date, so the points of a handball that is let go do not count towards
  // the next one.
  sq.foul_points = static_cast<std::int16_t>(d);
}

std::uint32_t body_contact_with_foul_check(MatchPlayer* p, MatchPlayer* other, int kind) {
  const ContactReport r = judge_body_contact(p, other, kind);
  // Points in the upper 16 bits, kind in the lower: 3 points of kind 2 give 0x00030002.
  // contest_with_foul_check takes them apart again and resolves no contest when the points are 0.
  const std::uint32_t result = (static_cast<std::uint32_t>(r.foul_points) << 16) | (static_cast<std::uint32_t>(r.foul_kind) & 0xffffu);
  if (g_match_frame.stack.level[1] == kSituationOpenPlay && !foul_under_watch() && (g_match_clock.added_time_running != 0))
    // The contact's impact is its raw points, whether or not the referee
    // saw a foul in it: a hard fair challenge can hurt too.
    injury_from_contact(p, other, r.report, r.report_copy);
  return result;
}

int contest_with_foul_check(MatchPlayer* p, MatchPlayer* other, int kind) {
  const std::uint32_t result = body_contact_with_foul_check(p, other, kind);
  const std::int32_t weight = static_cast<std::int32_t>(result >> 16);
  if (weight == 0) return 0;
  resolve_contest(p, other, static_cast<std::int32_t>(result & 0xffff), weight);
  return 1;
}

// Returns 0 while there is no foul or the wait goes on, otherwise the outcome, once per foul. The
// wait ends when the timer runs down or as soon as the ball is out of play.
int decide_advantage() {
  FoulWatch& fw = g_foul_watch;
  CalledFoul& c = fw.called;
  if (fw.contact_cooldown > 0) fw.contact_cooldown -= 1;
  if (c.sign_countdown > 0) c.sign_countdown -= 1;
  if (g_loose_ball.block_mark_frames > 0) g_loose_ball.block_mark_frames -= 1;
  if (c.advantage_timer == kNoFoulWatch) {
    // Refilled while no foul is watched, so each wait starts from the full display time: 60 frames
    // a second give 80.
    c.display_countdown = static_cast<std::uint8_t>(display_max());
    c.decided = 0;
    return 0;
  }
  note_touches_since_foul(c);
  if (c.display_countdown > display_max()) c.display_countdown = static_cast<std::uint8_t>(display_max());
  c.advantage_timer -= 1;
  if (c.advantage_timer > 0 && check_out_of_play() == 0) {
    if (c.display_countdown > 0) c.display_countdown -= 1;
    return 0;
  }
  // Cleared before judging, so the foul is decided once; the other fields of c stay, as
  // choose_outcome and the caller still read them.
  c.advantage_timer = kNoFoulWatch;
  c.decided = 0;
  return choose_outcome(c);
}

// Returns 1 only in the frame a foul is called, at once or by calling an advantage back. Outcomes
// 2 and 3 change nothing here, so an older advantage still pending goes on being followed.
int referee_foul_watch() {
  FoulWatch& fw = g_foul_watch;
  PlayedAdvantage& adv = fw.advantage;
  CalledFoul& c = fw.called;
  const int outcome = decide_advantage();
  if (outcome == kOutcomeStop || outcome >= 4) {
    fw.sign_shown = 0;
    adv.advantage_played = 0;
    adv.called_back = 0;
    adv.frames_since = 0;
  }
  if (outcome == kOutcomeStop) {
    call_foul(0);
    return 1;
  }
  if (outcome >= 4) {
    fill_foul_report(&fw.advantage, outcome);
    fw.advantage.frames_since = 0;
    fw.advantage.called_back = 0;
    // Play goes on without call_foul, so the card is queued for showing later.
    if (c.card_level == kCardYellow || c.card_level == kCardRed) {
      if (is_player_id(c.offender)) queue_card_display(&player_by_id(c.offender));
    }
  }
  if (!adv.pending) return 0;
  const MatchBall& b = g_ball;
  const BallPlayState& play = g_ball_play;
  adv.frames_since += 1;
  // An equality, so the banner comes once per advantage, at frame 10 with 60 frames a second; an
  // advantage settled earlier shows none.
  if (adv.frames_since == fps() / 6 && !mode5_active()) {
    c.sign_countdown = static_cast<std::uint8_t>(fps());
    fw.sign_shown = 1;
    match_output().hud_event_banner(kBannerAdvantage);
  }
  // These three only ever get set here; together they tell whether anything has happened to the
  // ball since the advantage began.
  if (play.touch_ids[0] != adv.toucher) adv.touched = 1;
  if (play.ball_controller != 0) adv.held = 1;
  if (b.state != adv.ball_state) adv.state_changed = 1;

  const int out = check_out_of_play();
  // A new foul on the same side, or result 7 or 8 of the out-of-play check, ends the old advantage
  // without counting it as played.
  if ((foul_under_watch() && same_side(c.victim, adv.victim)) || out == 7 || out == 8) {
    adv.pending = 0;
    adv.advantage_played = 0;
    return 0;
  }
  const std::uint8_t newest = play.touch_ids[0];
  const std::uint8_t ctrl = play.ball_controller;
  const std::int32_t half_second = fps() / 2;
  const bool victim_side_last = same_side(newest, adv.victim);
  const bool ground = b.state == 0 || b.state == 5;
  // The advantage stands after 11 seconds in any case, or earlier once the victim's side touched
  // the ball last and has made something of it: a play in one of the listed ball states, a ball
  // left on the ground for over half a second, or control kept that long.
  const bool stands =
      adv.frames_since > fps() * 11 ||
      (victim_side_last &&
       (((adv.touched || adv.state_changed) &&
         (b.state == 1 || b.state == 2 || b.state == 3 || b.state == 4 || b.state == 8)) ||
        (adv.state_changed && ground && play.touch_frames[0] > half_second) ||
        (ground && adv.frames_since > half_second && same_side(ctrl, adv.victim))));
  if (stands) {
    adv.pending = 0;
    adv.advantage_played = 1;
    return 0;
  }
  const bool open_kind = adv.outcome_kind == 4 || adv.outcome_kind == 5;
  const bool quiet = !adv.touched && !adv.held && !adv.state_changed;
  // Tested after stands, which therefore wins when both hold. An untouched ball of kind 4 or 5 is
  // called back at 10 seconds, before the 11-second limit could let it stand; kind 6 is spared
  // both that and the opponent's-touch test.
  const bool call_back = same_side(ctrl, adv.offender) || (open_kind && same_side(newest, adv.offender)) ||
                         offside_watch_running() || out != 0 ||
                         (open_kind && adv.frames_since >= fps() * 10 && quiet);
  if (!call_back) return 0;
  // The live foul and the restart spot may belong to a later foul by now, so both are put back
  // from the stored advantage before call_foul reads them.
  MatchFlowValues& r = g_match_flow;
  r.restart_x = adv.spot_x;
  r.restart_y = adv.spot_y;
  r.restart_z = adv.spot_z;
  c.card_level = adv.card_level;
  c.foul_type = adv.foul_type;
  c.offender = adv.offender;
  c.victim = adv.victim;
  c.victim_controller = adv.victim_controller;
  // Takes off the frames already spent waiting and playing on; held at 0 because a negative number
  // would wrap in the byte.
  const std::int32_t left = display_max() - adv.elapsed_display - adv.frames_since;
  c.display_countdown = static_cast<std::uint8_t>(left > 0 ? left : 0);
  adv.called_back = 1;
  adv.pending = 0;
  c.advantage_timer = kNoFoulWatch;
  offside_watch_reset();
  call_foul(1);
  return 1;
}

// Mode 0 is a direct call, 1 an advantage called back, 2 a held foul. Mode 2 shows no withdrawal
// banner and leaves the indirect free kick flag as it was.
void call_foul(int mode) {
  CalledFoul& c = g_foul_watch.called;
  MatchFlowValues& r = g_match_flow;
  if (mode <= 1) {
    match_output().hud_event_banner(kBannerWithdraw);
    r.indirect_free_kick = (c.foul_type == 2 || c.foul_type == 3) ? 1 : 0;
  }
  r.restart_taker = c.offender;
  r.restart_second = c.victim;
  if (is_player_id(c.offender)) {
    MatchPlayer& offender = player_by_id(c.offender);
    SquadPlayer& sq = g_team_data.squads[offender.team & 1][offender.squad_slot % kSquadSize];
    sq.foul_points_at_call = sq.foul_points;
    apply_booking(c.card_level, &offender);
  }
  r.foul_called = 1;
  spare_excess_injuries(0, 0);
  match_output().referee_cue(kCallWhistle);
  set_game_state(1, kSituationFoul);
}

namespace {
static_assert(sizeof(DeferredRestart{}.levels) == kGameStateLevels, "one saved byte per game-state level");

void give_held_foul(std::int32_t value_a, std::int32_t value_b, std::uint16_t angle, const std::uint8_t* levels) {
  FoulWatch& fw = g_foul_watch;
  DeferredRestart& d = fw.deferred;
  d.value_a = value_a;
  d.value_b = value_b;
  d.angle = angle;
  for (int i = 0; i < kGameStateLevels; ++i) d.levels[i] = levels[i];
  // Saved before call_foul, which overwrites both restart players with the offender and the
  // victim.
  d.focus = g_match_flow.restart_taker;
  d.second_focus = g_match_flow.restart_second;
  const PlayedAdvantage& adv = fw.advantage;
  CalledFoul& c = fw.called;
  c.foul_type = adv.foul_type;
  c.card_level = adv.card_level;
  c.offender = adv.offender;
  c.victim = adv.victim;
  c.victim_controller = adv.victim_controller;
  d.pending = 1;
  c.display_countdown = 0;
  call_foul(2);
}
}  // namespace

void start_foul_restart(std::int32_t value_a, std::int32_t value_b, std::uint16_t angle) {
  // Copied first: calling the foul rewrites the stack.
  std::uint8_t levels[kGameStateLevels];
  const std::uint8_t* now = game_state_stack();
  for (int i = 0; i < kGameStateLevels; ++i) levels[i] = now[i];
  give_held_foul(value_a, value_b, angle, levels);
}

// Gives the held foul again with another stack, reusing the two values and the angle stored by an
// earlier restart.
void start_foul_restart(const std::uint8_t* stack) {
  std::uint8_t levels[kGameStateLevels];
  for (int i = 0; i < kGameStateLevels; ++i) levels[i] = stack[i];
  const DeferredRestart& d = g_foul_watch.deferred;
  give_held_foul(d.value_a, d.value_b, d.angle, levels);
}

// Compares the quickest of each side's two active players. A clear lead or control of the ball is
// enough; on a tie or a deficit the quickest man of the fouled side must pass the tests on
// position and direction below.
bool attack_kept_by_fouled_side() {
  const CalledFoul& c = g_foul_watch.called;
  if (!is_player_id(c.victim)) return false;
  const int vside = side_of_id(c.victim);
  std::uint8_t fastest[2] = {0, 0};
  std::int32_t frames[2] = {kNoReach, kNoReach};
  for (int side = 0; side < 2; ++side) {
    const ActivePlayerPair& pair = g_active_player_pair[side];
    for (std::uint8_t id : {pair.active, pair.second}) {
      if (!is_player_id(id)) continue;
      const std::int32_t f = frames_to_reach_ball(&player_by_id(id));
      if (f < frames[side]) {
        frames[side] = f;
        fastest[side] = id;
      }
    }
  }
  if (frames[vside] < frames[vside ^ 1]) return true;
  if (same_side(g_ball_play.ball_controller, c.victim)) return true;
  if (!is_player_id(fastest[vside])) return false;
  const MatchPlayer& f = player_by_id(fastest[vside]);
  if (f.action_state == kActDown || f.action_state == kActContactFall) return false;
  const std::uint32_t d = squared_distance(f.x, f.z, g_ball.m.x, g_ball.m.z);
  // Squared limits: more than 85 and less than 512 units from the ball.
  if (!(d > 7225u && d < 0x40000u)) return false;
  std::uint32_t nearest = 0xffffffffu;
  const int first = first_id_of_side(vside ^ 1);
  for (int id = first; id < first + 11; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const std::uint32_t od = squared_distance(o.x, o.z, g_ball.m.x, g_ball.m.z);
    if (od < nearest) nearest = od;
  }
  // Squared again, so the nearest active opponent must be over 1.41 times as far: at 100 units
  // from the ball, more than about 141. With no active opponent nearest keeps its maximum and the
  // test passes.
  if (!(static_cast<std::uint64_t>(nearest) > 2ull * d)) return false;
  const MatchPlayer& victim = player_by_id(c.victim);
  // The direction is the victim's own, even when the quickest player is a team-mate; it is
  // compared with the line from that player to the ball.
  return angle_distance(victim.move_angle, angle_to_point(f.x, f.z, g_ball.m.x, g_ball.m.z)) <= 8191;
}
