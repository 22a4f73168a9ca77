#include "match/harness/shot_watch.h"

#include <cmath>
#include <cstdio>

#include <array>

#include "match/actions/kick/kick_fields.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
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
  std::uint8_t last_toucher = 255;
  bool following = false;
  int side = 0;
  float last_x = 0.0f, last_y = 0.0f, last_z = 0.0f;
  bool more = true;
  while (more) {
    more = observer.step();
    ++frame;
    const std::uint8_t toucher = g_ball_play.touch_ids[0];
    const bool new_shot = open_play() && shot_state(g_ball.state) && is_player_id(toucher) && toucher <= 22 &&
                          (!shot_state(last_state) || toucher != last_toucher);
    if (following) {
      ShotRecord& s = r.shots.back();
      const float sign = side == 0 ? 1.0f : -1.0f;
      ++s.frames;
      if (sign * g_ball.m.x >= kGoalLineX && sign * last_x < kGoalLineX) {
        const float f = (kGoalLineX - sign * last_x) / (sign * (g_ball.m.x - last_x));
        s.line_y = last_y + f * (g_ball.m.y - last_y);
        s.line_z = last_z + f * (g_ball.m.z - last_z);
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
        s.end = !is_player_id(toucher) || toucher > 22 ? ShotEnd::kPlayStopped
                : side_of_id(toucher) == side             ? ShotEnd::kMate
                : is_keeper_id(toucher)                   ? ShotEnd::kKeeper
                                                          : ShotEnd::kOpponent;
        following = false;
      } else if (!open_play() || s.frames >= kShotFollowFrames) {
        s.end = ShotEnd::kPlayStopped;
        following = false;
      }
    }
    if (new_shot && !following) {
      MatchPlayer& p = player_by_id(toucher);
      r.shots.push_back(strike_record(frame, p));
      side = p.side & 1;
      following = true;
    }
    last_state = g_ball.state;
    last_toucher = toucher;
    last_x = g_ball.m.x;
    last_y = g_ball.m.y;
    last_z = g_ball.m.z;
  }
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
  if (!each) return out;
  out += "  frame  id st  sub motion k gauge str skl bst  dist      y     vy  speed   spin end       f  line_y line_z\n";
  for (const ShotRecord& s : report.shots) {
    std::snprintf(line, sizeof line,
                  "  %6u %3d %2d %4d %6d %d %5d %3d %3u %3d %5.0f %6.0f %6.0f %6d %6d %-8s %3u %7.0f %6.0f\n", s.frame,
                  s.kicker, s.state, s.sub_state, s.motion, s.gauge_kind, s.gauge, s.strength, s.skill, s.ball_state,
                  s.distance, s.y, s.vertical_speed, s.speed, s.spin, end_name(s.end), s.frames, s.line_y, s.line_z);
    out += line;
  }
  return out;
}

}  // namespace kvtest
