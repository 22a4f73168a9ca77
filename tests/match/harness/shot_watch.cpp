/*
 * Runs an observed match step by step and keeps a small state machine over the ball: a shot is
 * opened when one is struck, followed until something ends it, then closed with its tallies.
 * watch_shots reads the ball and players after each step, while the block choice hook writes into
 * the global g_listen, and the two meet when the shot is closed. One shot is followed at a time,
 * though an earlier touched shot may still be watched beside it. format_shot_report works from the
 * finished records alone.
 */
#include "match/harness/shot_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <array>

#include "match/actions/contest/blocking.h"
#include "match/actions/kick/kick_fields.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"

namespace kvtest {

namespace {

// A shot not ended by then is given up (about five seconds).
constexpr std::uint32_t kShotFollowFrames = 300;
// How far from the foot a shot's early height is read.
constexpr float kHeightMark = 1500.0f;
// How long a touched shot is followed on to see whether it goes out.
constexpr std::uint32_t kAfterTouchSeconds = 3;

bool shot_state(std::uint16_t s) { return s == kBallShot || s == kBallStruckFirstTime || s == kBallShotOnRun; }

bool open_play() {
  return g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
}

const char* end_name(ShotEnd e) {
  switch (e) {
    case ShotEnd::kInGoal: return "in goal";
    case ShotEnd::kOverBar: return "over";
    case ShotEnd::kWide: return "wide";
    case ShotEnd::kFrame: return "frame";
    case ShotEnd::kKeeper: return "keeper";
    case ShotEnd::kOpponent: return "opponent";
    case ShotEnd::kMate: return "mate";
    case ShotEnd::kPlayStopped: return "stopped";
  }
  return "?";
}

// What the block choice watch hears while a shot flies.
struct BlockListen {
  int defending_side = -1;  // -1 while no shot is followed
  std::uint8_t defender = 0;
  std::uint32_t asked = 0;
  std::map<int, int> refusals;
  bool started = false;
  int heard = -1;  // this frame's answer to him
};
// Global because the hook receives only the player and his answer, and so cannot reach the locals
// of watch_shots.
BlockListen g_listen;

// A start by anyone on the defending side sets started, but asked, heard and the refusals are kept
// for the one chosen defender. He is chosen a frame after the strike, so earlier answers are not
// tallied.
void listen_block_choice(const MatchPlayer* p, int refusal) {
  if (g_listen.defending_side < 0 || (p->side & 1) != g_listen.defending_side) return;
  if (refusal == 0 && (p->action_state == kActChallenge || p->action_state == kActFirstTimePlay ||
                       p->action_state == kActFirstTimeKick))
    g_listen.started = true;
  if (p->id != g_listen.defender) return;
  ++g_listen.asked;
  g_listen.heard = refusal;
  if (refusal != 0) ++g_listen.refusals[refusal];
}

// The defending outfield player nearest the line from the ball along its
// travel (from (px, pz) to now) to the goal line.
void nearest_to_line(ShotRecord& s, int side, float px, float pz) {
  const float dx = g_ball.m.x - px, dz = g_ball.m.z - pz;
  const float len = std::hypot(dx, dz);
  // A ball that has not moved gives no direction, so the record keeps defender 0.
  if (len <= 0.0f) return;
  const float ux = dx / len, uz = dz / len;
  const float sign = side == 0 ? 1.0f : -1.0f;
  // Travel left to the goal line, measured along the shot: a strike 800 short of it with ux 0.8
  // has 800 / 0.8 = 1000 to go. A ball not heading for that goal gets 0, which reduces the search
  // to plain distance from the strike point.
  const float reach = ux * sign > 0.0f ? (kGoalLineX - sign * px) / (ux * sign) : 0.0f;
  float best = 1e9f;
  for (std::uint8_t id = 1; id <= 22; ++id) {
    if (side_of_id(id) == side || is_keeper_id(id)) continue;
    const MatchPlayer& d = player_by_id(id);
    const float rx = d.x - px, rz = d.z - pz;
    // The clamp keeps the nearest point between the strike and the goal line, so a man behind the
    // kicker is measured to the strike point and not to the line drawn backwards.
    const float t = std::clamp(rx * ux + rz * uz, 0.0f, std::max(reach, 0.0f));
    const float off = std::hypot(rx - t * ux, rz - t * uz);
    if (off < best) {
      best = off;
      s.defender = id;
      s.defender_state = d.action_state;
      s.defender_sub = d.sub_state;
      s.defender_job = d.job;
      const ActivePlayerPair& pair = g_active_player_pair[side ^ 1];
      s.defender_in_pair = pair.active == id || pair.second == id;
      s.off_line = off;
      s.along = t;
    }
  }
}

// Rule 10 is skipped however often it occurs, and a tie goes to the lowest rule because the map
// runs in ascending order: counts 3:2, 7:2, 10:9 give 3. With nothing else counted the result is
// 0.
int most_often(const std::map<int, int>& counts) {
  int best = 0, n = 0;
  for (const auto& [rule, k] : counts)
    if (k > n && rule != 10) best = rule, n = k;
  return best;
}

// Reads the live ball and player, so it has to run on the frame the shot is first seen; a step
// later the speeds and states would no longer be those of the strike.
ShotRecord strike_record(std::uint32_t frame, MatchPlayer& p) {
  ShotRecord s;
  s.frame = frame;
  s.kicker = p.id;
  s.state = p.action_state;
  s.sub_state = p.sub_state;
  const MotionPlayer* mp = motion_player_of(p);
  s.motion = mp ? mp->motion_id : 0;
  s.gauge_kind = p.gauge_kick_kind;
  s.gauge = kick_fields::power_gauge(&p);
  s.strength = kick_fields::strength_code(&p);
  s.skill = rescale_percent(squad_ability(squad_player_of(p), 4, 0), 30);
  s.ball_state = g_ball.state;
  // Side 0 shoots at the goal on positive x, the other side at the one on negative x.
  const float gx = p.side == 0 ? kGoalLineX : -kGoalLineX;
  s.distance = std::hypot(g_ball.m.x - gx, g_ball.m.z);
  s.x = g_ball.m.x;
  s.y = g_ball.m.y;
  s.z = g_ball.m.z;
  s.vertical_speed = g_ball.m.vertical_speed;
  s.speed = g_ball.m.speed;
  s.spin = g_ball.m.spin;
  return s;
}

}  // namespace

ShotReport watch_shots(const ObserverOptions& options) {
  ShotReport r;
  setup_observed_match(options);
  MatchObserver observer(options);
  std::uint32_t frame = 0;
  std::uint16_t last_state = 0;
  // No player has id 255, so a shot already in flight on the first frame still counts as new.
  std::uint8_t last_toucher = 255;
  bool following = false;
  int side = 0;
  float last_x = 0.0f, last_y = 0.0f, last_z = 0.0f;
  float strike_x = 0.0f, strike_z = 0.0f;
  bool more = true;
  // The touched shot followed on (none when negative).
  int after = -1;
  std::uint32_t after_frames = 0;
  std::uint8_t after_toucher = 0;
  g_listen = BlockListen{};
  g_block_choice_watch = listen_block_choice;
  // Moves the tallies into the record and the match totals, then resets g_listen. The reset puts
  // defending_side back to -1, which is also the sign that no shot is waiting to be closed.
  const auto close_shot = [&](ShotRecord& s) {
    s.asked = g_listen.asked;
    s.refusal = most_often(g_listen.refusals);
    s.block_started = g_listen.started;
    for (const auto& [rule, k] : g_listen.refusals) r.refusals[rule] += k;
    g_listen = BlockListen{};
  };
  while (more) {
    // Cleared before the step so that an answer from an earlier frame cannot be taken for this
    // one.
    g_listen.heard = -1;
    more = observer.step();
    ++frame;
    const std::uint8_t toucher = g_ball_play.touch_ids[0];
    // A shot is new when the ball enters a shot state, or when another player takes over as
    // toucher while it stays in one, as when a shot is struck again first time.
    const bool new_shot = open_play() && shot_state(g_ball.state) && is_player_id(toucher) && toucher <= 22 &&
                          (!shot_state(last_state) || toucher != last_toucher);
    // Runs before the block that can set after, so the frame of the touch itself is not counted.
    // The watch ends on a stoppage, another toucher or the time limit; at a rate of 60 that is 180
    // frames.
    if (after >= 0) {
      ++after_frames;
      const std::uint8_t situation = g_match_frame.stack.level[1];
      if (!open_play()) {
        r.shots[static_cast<std::size_t>(after)].out_after = situation;
        after = -1;
      } else if (toucher != after_toucher || after_frames > kAfterTouchSeconds * static_cast<std::uint32_t>(options.rate)) {
        after = -1;
      }
    }
    if (following) {
      ShotRecord& s = r.shots.back();
      const float sign = side == 0 ? 1.0f : -1.0f;
      ++s.frames;
      const float up = -g_ball.m.y;
      const float run = std::hypot(g_ball.m.x - strike_x, g_ball.m.z - strike_z);
      s.peak = std::max(s.peak, up);
      // The peak is gathered up to the mark, and the first frame beyond it gives height_1500; its
      // starting value of -1 means not yet taken.
      if (run <= kHeightMark) s.peak_1500 = std::max(s.peak_1500, up);
      else if (s.height_1500 < 0.0f) s.height_1500 = up;
      // The line needs two ball positions, so the defender is picked on the first frame after the
      // strike, and his distance to the ball is compared from the next one.
      if (s.frames == 1) {
        nearest_to_line(s, side, strike_x, strike_z);
        g_listen.defender = s.defender;
      } else if (s.defender != 0) {
        const MatchPlayer& d = player_by_id(s.defender);
        const float gd = std::hypot(d.x - g_ball.m.x, d.z - g_ball.m.z);
        if (gd < s.pass_distance) {
          s.pass_distance = gd;
          s.pass_height = -g_ball.m.y;
          s.pass_rule = g_listen.heard;
          s.pass_state = d.action_state;
          s.pass_sub = d.sub_state;
        }
      }
      // The ball must have been short of the line on the previous frame, which also keeps the
      // divisor below above zero. From 100 short to 300 past, f is 100 / 400 = 0.25, so y going
      // from -100 to -300 crosses at -150.
      if (sign * g_ball.m.x >= kGoalLineX && sign * last_x < kGoalLineX) {
        const float f = (kGoalLineX - sign * last_x) / (sign * (g_ball.m.x - last_x));
        s.line_y = last_y + f * (g_ball.m.y - last_y);
        s.line_z = last_z + f * (g_ball.m.z - last_z);
        // Width is tested first, so a ball both wide and high counts as wide. With up negative, a
        // y below kCrossbarHeight is over the bar.
        s.end = std::fabs(s.line_z) > kPostZ ? ShotEnd::kWide
                : s.line_y < kCrossbarHeight ? ShotEnd::kOverBar
                                             : ShotEnd::kInGoal;
        following = false;
      } else if (g_ball.state == kBallOutOfPlay) {
        // Off a post or the bar (the goal frame marks the ball so).
        s.end = ShotEnd::kFrame;
        s.line_y = g_ball.m.y;
        s.line_z = g_ball.m.z;
        following = false;
      } else if (toucher != s.kicker) {
        // The side is tested before the keeper, so a touch by the kicker's own keeper counts as a
        // mate's.
        s.end = !is_player_id(toucher) || toucher > 22 ? ShotEnd::kPlayStopped
                : side_of_id(toucher) == side             ? ShotEnd::kMate
                : is_keeper_id(toucher)                   ? ShotEnd::kKeeper
                                                          : ShotEnd::kOpponent;
        following = false;
        if (s.end == ShotEnd::kKeeper || s.end == ShotEnd::kOpponent) {
          s.toucher_state = player_by_id(toucher).action_state;
          // An index is kept, not a reference, because a later push_back may move the records.
          after = static_cast<int>(r.shots.size()) - 1;
          after_frames = 0;
          after_toucher = toucher;
        }
      } else if (!open_play() || s.frames >= kShotFollowFrames) {
        s.end = ShotEnd::kPlayStopped;
        following = false;
      }
    }
    // Must come before the next shot is opened: push_back would change what back() refers to, and
    // the old shot's tallies would land on the new record.
    if (!following && g_listen.defending_side >= 0) close_shot(r.shots.back());
    // One frame can both end a shot and open another, since a mate's or opponent's first-time
    // strike is a touch as well.
    if (new_shot && !following) {
      MatchPlayer& p = player_by_id(toucher);
      r.shots.push_back(strike_record(frame, p));
      side = p.side & 1;
      following = true;
      strike_x = g_ball.m.x;
      strike_z = g_ball.m.z;
      g_listen.defending_side = side ^ 1;
    }
    // Stored on every frame, followed or not, so that the next one has a previous position to
    // interpolate from.
    last_state = g_ball.state;
    last_toucher = toucher;
    last_x = g_ball.m.x;
    last_y = g_ball.m.y;
    last_z = g_ball.m.z;
  }
  // A match that ends with the ball in flight leaves its shot open; it is closed here and keeps
  // the default end, kPlayStopped.
  if (g_listen.defending_side >= 0) close_shot(r.shots.back());
  // The hook outlives this call unless removed, and would go on writing into g_listen.
  g_block_choice_watch = nullptr;
  r.match = observer.report();
  return r;
}

std::string format_shot_report(const ShotReport& report, bool each) {
  std::string out;
  char line[512];
  // By the kicker's state: shots, then each end.
  std::map<std::uint8_t, std::array<int, 9>> by_state;
  for (const ShotRecord& s : report.shots) {
    auto& row = by_state[s.state];
    row[0] += 1;
    // Slot 0 is the total and the ends follow in enum order, so kKeeper, value 4, lands in slot 5
    // under the keeper heading. Reordering ShotEnd would shift the columns.
    row[1 + static_cast<int>(s.end)] += 1;
  }
  std::snprintf(line, sizeof line, "%-22s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n", "shots by state", "all", "goal",
                "over", "wide", "frame", "keeper", "opp", "mate", "stop");
  out += line;
  for (const auto& [state, row] : by_state) {
    std::snprintf(line, sizeof line, "  state %-14d %6d %6d %6d %6d %6d %6d %6d %6d %6d\n", state, row[0], row[1],
                  row[2], row[3], row[4], row[5], row[6], row[7], row[8]);
    out += line;
  }
  // The nearest defender to each shot's line, and why his block choice said no.
  int near = 0, asked = 0, started = 0;
  for (const ShotRecord& s : report.shots) {
    near += s.defender != 0 && s.off_line < 512.0f;
    asked += s.asked != 0;
    started += s.block_started;
  }
  std::snprintf(line, sizeof line, "%-22s %zu shots: a defender within 512 of the line %d, asked %d, a block started %d\n",
                "shot lines", report.shots.size(), near, asked, started);
  out += line;
  out += "  block refusals by rule:";
  for (const auto& [rule, k] : report.refusals) {
    std::snprintf(line, sizeof line, " %d:%d", rule, k);
    out += line;
  }
  out += "\n";
  // The gauge shots' heights near the foot, and where the shots touched by
  // the keeper or an opponent went.
  int gauge_shots = 0, high_early = 0, touched = 0, corners = 0, throw_ins = 0, goal_kicks = 0, other_out = 0;
  float early = 0.0f;
  for (const ShotRecord& s : report.shots) {
    // A shot that ended within 1,500 still holds -1 and is left out, so it does not pull the
    // average down.
    if (s.state == kActGaugeKick && s.height_1500 >= 0.0f) {
      ++gauge_shots;
      early += s.height_1500;
      high_early += s.peak_1500 > -kCrossbarHeight;
    }
    if (s.end != ShotEnd::kKeeper && s.end != ShotEnd::kOpponent) continue;
    ++touched;
    // An out_after of 0 means no stoppage was recorded after the touch, so it enters none of these
    // counts.
    if (s.out_after == kSituationCorner) ++corners;
    else if (s.out_after == kSituationThrowIn) ++throw_ins;
    else if (s.out_after == kSituationGoalKick) ++goal_kicks;
    else if (s.out_after != 0) ++other_out;
  }
  std::snprintf(line, sizeof line, "%-22s %d gauge shots: height at 1,500 from the foot %.0f on average, over the bar's height by then %d\n",
                "shot heights", gauge_shots, gauge_shots ? early / static_cast<float>(gauge_shots) : 0.0f, high_early);
  out += line;
  std::snprintf(line, sizeof line, "%-22s %d touched by the keeper or an opponent: out for a corner %d, a throw-in %d, a goal kick %d, other %d\n",
                "touched shots", touched, corners, throw_ins, goal_kicks, other_out);
  out += line;
  if (!each) return out;
  out += "  frame  id st  sub motion k gauge str skl bst  dist      y     vy  speed   spin end       f  line_y line_z"
         "  def st  sub job pr  off along ask rule blk  pass  high prule pst psub  h1500 pk1500   peak tst out\n";
  for (const ShotRecord& s : report.shots) {
    // The arguments must keep the order of the two heading strings above, since only position ties
    // a value to its column.
    std::snprintf(line, sizeof line,
                  "  %6u %3d %2d %4d %6d %d %5d %3d %3u %3d %5.0f %6.0f %6.0f %6d %6d %-8s %3u %7.0f %6.0f"
                  "  %3d %2d %4d %3d %2d %4.0f %5.0f %3u %4d %3d %5.0f %5.0f %5d %3d %4d %6.0f %6.0f %6.0f %3d %3d\n",
                  s.frame, s.kicker, s.state, s.sub_state, s.motion, s.gauge_kind, s.gauge, s.strength, s.skill,
                  s.ball_state, s.distance, s.y, s.vertical_speed, s.speed, s.spin, end_name(s.end), s.frames, s.line_y,
                  s.line_z, s.defender, s.defender_state, s.defender_sub, s.defender_job, s.defender_in_pair ? 1 : 0,
                  s.off_line, s.along, s.asked, s.refusal, s.block_started ? 1 : 0, s.pass_distance, s.pass_height,
                  s.pass_rule, s.pass_state, s.pass_sub, s.height_1500, s.peak_1500, s.peak, s.toucher_state, s.out_after);
    out += line;
  }
  return out;
}

}  // namespace kvtest
