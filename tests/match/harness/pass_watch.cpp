/*
 * Plays an observed match and follows its aimed passes one at a time, from the passer's kick
 * motion to the next touch by another player, then sorts each into the counts of a PassReport.
 * watch_passes holds the frame loop: it notes the players' states and tasks, steps the match, and
 * reads the touch and ball state to open, strike, track or close the single Pending. close_pass
 * decides the result, the other helpers turn the record into counts and trace text, and
 * format_pass_report lays out the report. Several tests compare with values saved on the frame
 * before, so the order within a frame matters.
 */
#include "match/harness/pass_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "match/actions/receive/meeting_choice.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/ball_views.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_frame.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/motion/motion_player.h"

namespace kvtest {

namespace {

bool is_meeting_state(std::uint8_t s) { return s == kActFirstTimePlay || s == kActMeetBall; }

// State in the high 16 bits and sub-state in the low 16: 11/2 becomes 11 * 65536 + 2 = 720898. The
// report splits its keys the same way.
std::uint32_t state_key(const MatchPlayer& p) {
  return static_cast<std::uint32_t>(p.action_state) << 16 | p.sub_state;
}


// The running-turn motions a receiver may be held in.
constexpr std::uint16_t kRunningTurns[] = {183, 187, 188, 189, 192, 288, 289, 295, 303, 693, 695, 698, 699, 700, 922};
constexpr float kTurnNear = 300.0f;

// One pass under way. The nearest distances start at 1e9 so that the first frame measured replaces
// them, and the crossed and listed flags let each event be noted once per pass.
struct Pending {
  bool active = false;
  bool struck = false;
  std::uint8_t passer = 0, receiver = 0;
  std::uint32_t strike_gap = 0;
  float nearest = 1e9f;
  float nearest_speed = 0.0f;
  std::uint32_t nearest_state = 0;
  std::uint16_t nearest_motion = 0;  // the receiver's motion at his nearest approach
  std::uint32_t passer_state = 0;
  std::uint32_t receiver_state = 0;
  int start_frame = 0;
  std::string log;
  // For the out-of-play list: the kick as it left and the ball's way.
  std::uint32_t task = 0;
  int task_age = 0;
  std::string kick;
  float launch_x = 0.0f, launch_z = 0.0f;
  std::int32_t aim_x = 0, aim_z = 0;
  float way_nearest = 1e9f;
  std::uint8_t way_nearest_id = 0;
  bool crossed = false, out_listed = false, turn_listed = false;
  float cross_x = 0.0f, cross_z = 0.0f, cross_y = 0.0f;
  std::int32_t cross_speed = 0;
  int cross_frame = 0;
};

// The kick as the ball leaves the passer: his state, the receiver's place
// and run, the point the kick was paced for, and the ball's pace and loft.
void note_strike(Pending& w, const MatchPlayer& p) {
  const MatchPlayer& q = player_by_id(w.receiver);
  w.launch_x = g_ball.m.x;
  w.launch_z = g_ball.m.z;
  w.aim_x = g_pass_aim_point.aim_point_x;
  w.aim_z = g_pass_aim_point.aim_point_z;
  // The target point the kick states hold in action words 3 and 4.
  const float tx = static_cast<float>(p.action_flags), tz = static_cast<float>(p.action_param_d);
  // The difference is taken in 16 bits and then read as signed, so it wraps the short way round:
  // heading 0x0010 against 0xfff0 gives 32, not -65504.
  const int t_off = static_cast<int>(static_cast<std::int16_t>(
      static_cast<std::uint16_t>(g_ball.m.direction - angle_to_point(g_ball.m.x, g_ball.m.z, tx, tz))));
  char tbuf[64];
  std::snprintf(tbuf, sizeof tbuf, " T (%.0f,%.0f) off %d", tx, tz, t_off);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "st %u/%u kind %u task %u/%u -%d at (%.0f,%.0f) -> %u at (%.0f,%.0f) sp %d mv %04x | aim (%d,%d) ball sp %d dir %04x "
                "vy %.1f y %.0f",
                p.action_state, p.sub_state, p.kick_kind, w.task >> 16, w.task & 0xffffu, w.task_age, p.x, p.z, w.receiver, q.x, q.z,
                static_cast<int>(q.speed), q.move_angle, w.aim_x, w.aim_z, static_cast<int>(g_ball.m.speed),
                g_ball.m.direction, static_cast<double>(g_ball.m.vertical_speed), static_cast<double>(g_ball.m.y));
  w.kick = std::string(buf) + tbuf;
}

// How a pass that went out for a throw-in left the pitch.
const char* out_kind(const Pending& w, PassReport& r) {
  // The tests run in order and the first that fits wins, so out_throw_ins is the sum of the four
  // counts below. A pass aimed beyond the touch line is counted as that even if it also went close
  // to the receiver.
  r.out_throw_ins += 1;
  if (std::fabs(static_cast<float>(w.aim_z)) > kTouchLineZ) {
    r.out_aimed_out += 1;
    return "aimed-out";
  }
  if (w.nearest <= kNearMiss) {
    r.out_past_him += 1;
    return "past-him";
  }
  // Both lengths run from where the ball was struck: with the aim point 2000 away, a crossing at
  // 2000 or more is too long and one at 1500 is short.
  const float aim = std::hypot(static_cast<float>(w.aim_x) - w.launch_x, static_cast<float>(w.aim_z) - w.launch_z);
  const float out = std::hypot(w.cross_x - w.launch_x, w.cross_z - w.launch_z);
  if (out >= aim) {
    r.out_too_long += 1;
    return "too-long";
  }
  r.out_short += 1;
  return "short";
}

// One step of a traced pass: frame, who, state, his distance to the ball
// and the pace of the ball and of the player.
void log_step(Pending& w, int frame, char who, const MatchPlayer& p) {
  // A step such as 14r11/2 reads as 14 frames after the start, the receiver, state 11, sub-state
  // 2. The letters are p for the passer, * for the strike, r for the receiver and x for the close.
  // The distance leaves out the ball's height.
  char buf[96];
  std::snprintf(buf, sizeof buf, " %d%c%u/%u d%.0f b%.0f v%d o%u h%u", frame - w.start_frame, who, p.action_state,
                p.sub_state, std::hypot(p.x - g_ball.m.x, p.z - g_ball.m.z), static_cast<double>(g_ball.m.speed),
                static_cast<int>(p.speed), g_ball_play.ball_owner, g_ball_play.ball_controller);
  w.log += buf;
}

// close_pass raises one loss count for a lost pass, so the count that changed names the loss.
const char* loss_name(const PassReport& before, const PassReport& after) {
  if (after.unstruck != before.unstruck) return "unstruck";
  if (after.off_line != before.off_line) return "off-line";
  if (after.near_miss != before.near_miss) return "near-miss";
  return "elsewhere";
}

// Only active is cleared, so the caller can still trace from w afterwards. A touch on the passer's
// own side ends the pass as to_mate; otherwise one loss count is raised. The line is tested before
// the distance, so a pass struck off line counts as off_line even if it then ran close to the
// receiver.
void close_pass(Pending& w, std::uint8_t toucher, PassReport& r) {
  w.active = false;
  r.passes += 1;
  if (w.receiver == kKeeperIdSide0 || w.receiver == kKeeperIdSide1) r.to_keeper_flag += 1;
  if (side_of_id(toucher) == side_of_id(w.passer)) {
    r.to_mate += 1;
    return;
  }
  if (!w.struck) {
    r.unstruck += 1;
    r.unstruck_states[w.passer_state] += 1;
  } else if (w.strike_gap * 256u > kOffLine) {
    r.off_line += 1;
  } else if (w.nearest <= kNearMiss) {
    r.near_miss += 1;
    const std::uint8_t s = static_cast<std::uint8_t>(w.nearest_state >> 16);
    if (s == kActReceivePass) r.near_miss_receiving += 1;
    else if (is_meeting_state(s)) r.near_miss_meeting += 1;
    // Overlaps the two state counts above; the speed is the ball's at the nearest approach, not at
    // the kick.
    if (w.nearest_speed > 9000.0f) r.near_miss_fast += 1;
    r.near_miss_states[w.nearest_state] += 1;
  } else {
    r.elsewhere += 1;
  }
}

// One frame of a followed player: his state, locomotion mode and timers,
// the ball's contact mode, receive mode, place, pace and angles; his meeting
// point as his view holds it and the ball's target cursor; the pass's aim
// point and frames to go; the ball and his distance from it; his motion.
// The ground-control choice's refusals of the followed player this frame.
std::uint8_t g_follow_id = 0;
std::string g_follow_refusals;
// Called through g_meeting_choice_watch while the match steps. The rules add up in one string that
// watch_passes empties before each step, so print_follow shows one frame's refusals.
void note_meeting_refusal(const MatchPlayer* p, int rule) {
  if (p->id != g_follow_id) return;
  g_follow_refusals += ' ' + std::to_string(rule);
}

void print_follow(std::uint32_t frame, const MatchPlayer& m) {
  const MotionPlayer* mp = motion_player_of(m);
  const PlayerBallView* v = player_ball_view(&m);
  std::printf("F%u p%u st %u.%u lm %d at %u wt %u ck %u mf %u rm %d pos (%.0f,%.0f) spd %d top %d fac %04x mv %04x ba %04x "
              "| view %d (%.0f,%.0f) f%u cur (%.0f,%.0f) f%u | aim (%d,%d) ff %d | ball (%.0f,%.0f,h%.0f) sp %.0f dir %04x "
              "d %.0f own %u | mo %u@%.1f | no%s\n",
              frame, m.id, m.action_state, m.sub_state, m.work_short_a, m.busy_frames, m.wait_timer, m.collision_class,
              m.state_bytes[5], m.action_param_c, m.x, m.z, static_cast<int>(m.speed), static_cast<int>(m.top_speed),
              m.facing, m.move_angle, m.ball_angle, v ? v->state : -1, v ? v->own_x : 0.0f, v ? v->own_z : 0.0f,
              v ? v->own_frames : 0u, g_ball.sim.x, g_ball.sim.z, g_ball.target_frame, g_pass_aim_point.aim_point_x,
              g_pass_aim_point.aim_point_z, g_ball.arrival_frames, g_ball.m.x, g_ball.m.z, g_ball.m.y,
              static_cast<double>(g_ball.m.speed), g_ball.m.direction, std::hypot(m.x - g_ball.m.x, m.z - g_ball.m.z),
              g_ball_play.ball_owner, mp ? static_cast<unsigned>(mp->motion_id) : 0u,
              mp ? static_cast<double>(mp->frame) : 0.0, g_follow_refusals.c_str());
}

}  // namespace

// With a follow_id from 1 to 22, frames follow_from to follow_from + 200 are printed, both ends
// included: 1000 gives 1000 to 1200, up to 201 lines. frame is 1 after the first step. The trace
// flag fills lost_trace and changes no count.
PassReport watch_passes(const ObserverOptions& options, bool trace, std::uint32_t follow_from, std::uint8_t follow_id) {
  PassReport r;
  int frame = 0;
  auto close = [&](Pending& w, std::uint8_t toucher) {
    const PassReport before = r;
    close_pass(w, toucher, r);
    if (!trace || r.to_mate != before.to_mate) return;
    const MatchPlayer& p = player_by_id(w.passer);
    log_step(w, frame, 'x', p);
    char buf[192];
    std::snprintf(buf, sizeof buf, "%s f%d passer %u -> %u taken by %u at (%.0f,%.0f) gap %u nearest %.0f:",
                  loss_name(before, r), w.start_frame, w.passer, w.receiver, toucher, p.x, p.z, w.strike_gap,
                  w.nearest);
    r.lost_trace.push_back(buf + w.log);
  };
  setup_observed_match(options);
  MatchObserver observer(options);
  g_follow_id = follow_id;
  if (follow_id != 0) g_meeting_choice_watch = note_meeting_refusal;
  Pending w;
  // Outside the ids 1 to 22, so the first player seen as toucher counts as a new touch.
  std::uint8_t last_toucher = 255;
  std::int32_t last_frames = 0;
  std::int32_t last_speed = 0;
  std::uint16_t last_direction = 0;
  bool more = true;
  std::uint32_t before[23] = {};
  std::uint32_t task_before[23] = {};
  // Each player's latest task other than the choice, and its frame.
  std::uint32_t last_task[23] = {};
  int last_task_frame[23] = {};
  while (more) {
    // Saved before the step, since by the time a pass shows, the passer's state and task may have
    // moved on.
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& q = player_by_id(id);
      before[id] = state_key(q);
      task_before[id] = static_cast<std::uint32_t>(q.ai_task) << 16 | q.ai_subtask;
      // The choosing task is passed over, so last_task keeps what came before it. frame is not yet
      // raised here: a task still held just before a pass opens has an age of 1.
      if (q.ai_task != kTaskChoose) {
        last_task[id] = task_before[id];
        last_task_frame[id] = frame;
      }
    }
    g_follow_refusals.clear();
    more = observer.step();
    frame += 1;
    if (follow_id >= 1 && follow_id <= 22 && static_cast<std::uint32_t>(frame) >= follow_from &&
        static_cast<std::uint32_t>(frame) <= follow_from + 200)
      print_follow(static_cast<std::uint32_t>(frame), player_by_id(follow_id));
    const BallPlayState& play = g_ball_play;
    const std::uint8_t toucher = play.touch_ids[0];
    // The same player touching again shows as touch_frames[0] falling, say from 12 to 0.
    const bool new_touch = toucher != last_toucher || play.touch_frames[0] < last_frames;
    last_toucher = toucher;
    last_frames = play.touch_frames[0];
    const bool a_player = is_player_id(toucher) && toucher <= 22;
    // A kick by the player who touched the ball last records no new touch:
    // the strike shows as the ball's pace or line changing under him.
    const bool kicked = ball_struck_since(last_speed, last_direction);
    // Saved only after the comparison above, which needs the last frame's values.
    last_speed = g_ball.m.speed;
    last_direction = g_ball.m.direction;
    if (w.active && a_player) {
      const MatchPlayer& p = player_by_id(toucher);
      // Further touches by the passer do not close the pass, and once it is struck they change
      // nothing: receiver and gap stay as they were at the strike.
      if (toucher == w.passer) {
        if (!w.struck && is_aimed_pass(p) && (new_touch || kicked)) {
          w.struck = true;
          w.receiver = p.receiver;
          const MatchPlayer& q = player_by_id(w.receiver);
          w.strike_gap = angle_gap(g_ball.m.direction, angle_to_point(g_ball.m.x, g_ball.m.z, q.x, q.z));
          note_strike(w, p);
          if (trace) log_step(w, frame, '*', p);
        }
      } else if (new_touch) {
        close(w, toucher);
      }
    }
    // Kept apart from the block above: when a touch has just closed a pass, the second branch can
    // open the toucher's own pass on the same frame.
    if (w.active) {
      const MatchPlayer& p = player_by_id(w.passer);
      if (!w.struck) {
        if (is_aimed_pass(p)) w.receiver = p.receiver;
        if (trace && (state_key(p) != w.passer_state || (std::getenv("KV_PASS_TRACE_ALL") && is_aimed_pass(p))))
          log_step(w, frame, 'p', p);
        w.passer_state = state_key(p);
      } else {
        const MatchPlayer& q = player_by_id(w.receiver);
        if (trace && state_key(q) != w.receiver_state) log_step(w, frame, 'r', q);
        w.receiver_state = state_key(q);
        const float d = std::hypot(q.x - g_ball.m.x, q.z - g_ball.m.z);
        // A receiver in a running turn with the ball going by within 300.
        const MotionPlayer* qm = motion_player_of(q);
        if (!w.turn_listed && qm && q.action_state == kActReceivePass && d < kTurnNear &&
            std::find(std::begin(kRunningTurns), std::end(kRunningTurns), qm->motion_id) != std::end(kRunningTurns)) {
          w.turn_listed = true;
          char buf[200];
          std::snprintf(buf, sizeof buf, "f%d %u -> %u: receiver st %u/%u m %u@%.1f spd %d fac %04x mv %04x, ball %.0f away sp %d dir %04x",
                        frame, w.passer, w.receiver, q.action_state, q.sub_state, qm->motion_id, static_cast<double>(qm->frame),
                        q.speed, q.facing, q.move_angle, static_cast<double>(d), g_ball.m.speed, g_ball.m.direction);
          r.turn_trace.push_back(buf);
        }
        // Speed, state and motion are those of the frame of closest approach; a tie keeps the
        // earlier frame, and 0xffff marks a receiver with no motion player.
        if (d < w.nearest) {
          w.nearest = d;
          w.nearest_speed = g_ball.m.speed;
          w.nearest_state = state_key(q);
          const MotionPlayer* qm = motion_player_of(q);
          w.nearest_motion = qm ? qm->motion_id : std::uint16_t{0xffff};
        }
        for (std::uint8_t id = 1; id <= 22; ++id) {
          if (id == w.passer) continue;
          const MatchPlayer& o = player_by_id(id);
          const float od = std::hypot(o.x - g_ball.m.x, o.z - g_ball.m.z);
          if (od < w.way_nearest) {
            w.way_nearest = od;
            w.way_nearest_id = id;
          }
        }
        // The first frame over the line fixes the crossing point; the ball may run on for some
        // frames before the match turns to the throw-in.
        if (!w.crossed && std::fabs(g_ball.m.z) > kTouchLineZ) {
          w.crossed = true;
          w.cross_x = g_ball.m.x;
          w.cross_z = g_ball.m.z;
          w.cross_y = g_ball.m.y;
          w.cross_speed = g_ball.m.speed;
          w.cross_frame = frame - w.start_frame;
        }
        // A crossing alone is not listed: the match must also have gone to a throw-in. The pass
        // stays open, so the next touch by another player still closes and counts it.
        if (w.crossed && !w.out_listed && g_match_frame.stack.level[1] == kSituationThrowIn) {
          w.out_listed = true;
          const char* how = out_kind(w, r);
          const MatchPlayer& o = player_by_id(w.way_nearest_id);
          char buf[512];
          std::snprintf(buf, sizeof buf,
                        "%s f%d %u -> %u: %s | out (%.0f,%.0f) y %.0f sp %d at +%d | receiver nearest %.0f sp %.0f in %u/%u m %u | "
                        "nearest on its way %u (side %u) %.0f",
                        how, w.start_frame, w.passer, w.receiver, w.kick.c_str(), w.cross_x, w.cross_z,
                        static_cast<double>(w.cross_y), static_cast<int>(w.cross_speed), w.cross_frame, w.nearest, static_cast<double>(w.nearest_speed),
                        w.nearest_state >> 16, w.nearest_state & 0xffffu, w.nearest_motion, w.way_nearest_id, o.side, w.way_nearest);
          r.out_trace.push_back(buf);
        }
      }
    } else if (a_player) {
      const MatchPlayer& p = player_by_id(toucher);
      if (is_aimed_pass(p)) {
        w = Pending{};
        w.active = true;
        w.passer = toucher;
        w.receiver = p.receiver;
        w.passer_state = state_key(p);
        w.start_frame = frame;
        w.task = last_task[toucher];
        w.task_age = frame - last_task_frame[toucher];
        if (trace) {
          char buf[64];
          std::snprintf(buf, sizeof buf, " from %u/%u task %u/%u", before[toucher] >> 16, before[toucher] & 0xffffu,
                        task_before[toucher] >> 16, task_before[toucher] & 0xffffu);
          w.log += buf;
          log_step(w, frame, 'p', p);
        }
        // The kick can fall on the very frame the pass is first seen, as when he plays the ball
        // first time; waiting for the next frame would miss that strike.
        if (new_touch || kicked) {
          w.struck = true;
          const MatchPlayer& q = player_by_id(w.receiver);
          w.strike_gap = angle_gap(g_ball.m.direction, angle_to_point(g_ball.m.x, g_ball.m.z, q.x, q.z));
          note_strike(w, p);
          if (trace) log_step(w, frame, '*', p);
        }
      }
    }
  }
  // A pass still open when the match ends is not closed, so it is missing from passes and from the
  // loss counts.
  g_meeting_choice_watch = nullptr;
  r.match = observer.report();
  return r;
}

std::string format_pass_report(const PassReport& r) {
  char buf[256];
  std::string out;
  auto line = [&](const char* name, int v) {
    std::snprintf(buf, sizeof buf, "%-22s %10d\n", name, v);
    out += buf;
  };
  line("aimed passes followed", r.passes);
  line("  to a team-mate", r.to_mate);
  line("  lost: unstruck", r.unstruck);
  line("  lost: off line", r.off_line);
  line("  lost: near miss", r.near_miss);
  line("    receiving (11)", r.near_miss_receiving);
  line("    meeting motion", r.near_miss_meeting);
  line("    ball over 9,000", r.near_miss_fast);
  line("  lost: elsewhere", r.elsewhere);
  line("  receiver a keeper id", r.to_keeper_flag);
  // Pairs of count and key sorted through reverse iterators put the highest count first, with ties
  // going to the higher key; at most eight are printed, each in the form 11/2:5.
  auto top = [&](const char* name, const std::map<std::uint32_t, int>& m) {
    std::vector<std::pair<int, std::uint32_t>> v;
    for (const auto& [k, n] : m) v.emplace_back(n, k);
    std::sort(v.rbegin(), v.rend());
    out += name;
    for (std::size_t i = 0; i < v.size() && i < 8; ++i) {
      std::snprintf(buf, sizeof buf, " %u/%u:%d", v[i].second >> 16, v[i].second & 0xffffu, v[i].first);
      out += buf;
    }
    out += "\n";
  };
  top("near-miss states", r.near_miss_states);
  top("unstruck states", r.unstruck_states);
  line("passes out for throw-in", r.out_throw_ins);
  line("  aimed out", r.out_aimed_out);
  line("  past the receiver", r.out_past_him);
  line("  too long", r.out_too_long);
  line("  short of its point", r.out_short);
  // The out and turn lists fill with tracing off as well; lost_trace needs it on.
  for (const std::string& t : r.out_trace) out += "out: " + t + "\n";
  for (const std::string& t : r.turn_trace) out += "turn: " + t + "\n";
  for (const std::string& t : r.lost_trace) out += t + "\n";
  return out;
}

}  // namespace kvtest
