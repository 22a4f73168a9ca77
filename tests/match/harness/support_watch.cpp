/*
 * Steps an observed match and prints what the carrier's lone nearest mate does, as far trots and
 * as totals by sub-state. Each frame first updates every player's trot history, then closes a
 * spell that no longer holds, adds to the totals, and opens or extends the current spell. That
 * order lets a spell pass from one man to another within a single frame. The figures go to
 * standard output, while the caller gets the observer's own report.
 */
#include "match/harness/support_watch.h"

#include <cmath>
#include <cstdio>

#include "match/ai/tactics/pressure_levels.h"
#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace kvtest {

namespace {

constexpr float kFarShort = 2048.0f;
// Spells listed in full; the rest are only counted.
constexpr int kListedSpells = 40;

bool trots(const MatchPlayer& m) { return m.action_state == kActMoveToTarget && (m.sub_state == 32 || m.sub_state == 33); }
float to_target(const MatchPlayer& m) { return std::hypot(m.target_x - m.x, m.target_z - m.z); }
// Works in whole units, each difference cut to an integer before squaring: 3.9 and 4.2 give 9 + 16
// = 25.
std::uint32_t target_dist_sq(const MatchPlayer& m) {
  const auto ix = static_cast<std::uint32_t>(std::abs(static_cast<int>(m.target_x - m.x)));
  const auto iz = static_cast<std::uint32_t>(std::abs(static_cast<int>(m.target_z - m.z)));
  return ix * ix + iz * iz;
}
int trot_level(const MatchPlayer& m) {
  return pressure_level(&m, 0, 0, angle_distance(m.facing, m.aim_angle_c), target_dist_sq(m), m.ball_dist_sq,
                        kPressureCallerTrot);
}
std::uint16_t motion_of(const MatchPlayer& m) {
  const MotionPlayer* mp = motion_player_of(m);
  return mp ? mp->motion_id : 0;
}

struct Spell {
  std::uint8_t id = 0;
  std::uint32_t first = 0, frames = 0;
  float speed_sum = 0.0f, short_at_start = 0.0f;
  // Where his trot came from: his sub-state and motion the frame before it
  // began (state 255 when he was in another action state).
  std::uint16_t from_sub = 0, from_motion = 0;
};

// Each man's sub-state and motion of the move to his target when his last
// trot began.
struct TrotStart {
  std::uint16_t sub = 255, motion = 0;
};

}  // namespace

MatchReport trace_support(const ObserverOptions& options, std::uint32_t follow_from, std::uint8_t follow_id) {
  setup_observed_match(options);
  MatchObserver observer(options);
  Spell s;
  // Indexed by player id, 1 to 22, so slot 0 stays unused.
  TrotStart trot_from[23];
  std::uint16_t last_sub[23], last_motion[23];
  for (int i = 0; i < 23; ++i) last_sub[i] = 255, last_motion[i] = 0;
  int spells = 0;
  std::uint64_t spell_frames = 0;
  std::uint32_t frame = 0;
  // Spells past the listed limit still enter the totals. The mean can divide by s.frames because a
  // spell counts its first frame in the step that opens it.
  const auto close = [&](const char* how) {
    if (s.id == 0) return;
    ++spells;
    spell_frames += s.frames;
    if (spells <= kListedSpells) {
      const MatchPlayer& m = player_by_id(s.id);
      std::printf("far trot F%u p%u %u frames, %.0f short at the start, speed %.0f, trot begun from sub %u motion %u; "
                  "ended: %s (st %u.%u)\n",
                  s.first, s.id, s.frames, s.short_at_start, s.speed_sum / static_cast<float>(s.frames), s.from_sub,
                  s.from_motion, how, m.action_state, m.sub_state);
    }
    s = Spell{};
  };
  // The alone frames' nearest mate in the move to his target, by sub-state:
  // frames, summed speed and summed distance short of his target.
  std::uint64_t sub_frames[256] = {};
  double sub_speed[256] = {}, sub_short[256] = {};
  std::uint64_t alone_frames = 0;
  bool more = true;
  while (more) {
    more = observer.step();
    ++frame;
    for (std::uint8_t k = 1; k <= 22; ++k) {
      const MatchPlayer& q = player_by_id(k);
      // Has to read last_sub before the next line overwrites it. A change between 32 and 33 stays
      // within the same trot and keeps its origin.
      if (trots(q) && !(last_sub[k] == 32 || last_sub[k] == 33)) trot_from[k] = {last_sub[k], last_motion[k]};
      // 255 stands for any other action state, here and in the totals below.
      last_sub[k] = q.action_state == kActMoveToTarget ? q.sub_state : 255;
      last_motion[k] = motion_of(q);
    }
    const std::uint8_t id = observer.alone_nearest();
    const bool far_trot = id != 0 && trots(player_by_id(id)) && to_target(player_by_id(id)) > kFarShort;
    // A spell also ends when the observer names nobody, since id 0 never equals s.id.
    if (s.id != 0 && (!far_trot || id != s.id)) {
      const MatchPlayer& m = player_by_id(s.id);
      // The reasons are tested in order, so a man who is no longer the nearest is reported as such
      // even if he also left the trot; what remains is that he came within the distance.
      close(id != s.id ? "another man nearest or a mate near" : !trots(m) ? "left the trot" : "within 2048");
    }
    if (id != 0) {
      const MatchPlayer& m = player_by_id(id);
      // Counts each frame with a lone nearest mate, trotting or not, as the base for the shares
      // printed at the end.
      ++alone_frames;
      const int k = m.action_state == kActMoveToTarget ? m.sub_state : 255;
      sub_frames[k] += 1;
      sub_speed[k] += m.speed;
      sub_short[k] += to_target(m);
    }
    if (far_trot) {
      const MatchPlayer& m = player_by_id(id);
      // Only the first frame fixes the start figures; later frames add to the length and the speed
      // sum.
      if (s.id == 0) {
        s.id = id, s.first = frame, s.short_at_start = to_target(m);
        s.from_sub = trot_from[id].sub, s.from_motion = trot_from[id].motion;
      }
      s.frames += 1;
      s.speed_sum += static_cast<float>(m.speed);
    }
    // Both ends are included: follow_from 1000 prints frames 1000 to 1200. The default follow_id
    // of 0 prints none.
    if (follow_id >= 1 && follow_id <= 22 && frame >= follow_from && frame <= follow_from + 200) {
      const MatchPlayer& m = player_by_id(follow_id);
      const std::uint16_t w = angle_to_point(m.x, m.z, m.target_x, m.target_z);
      const std::uint16_t o = m.aim_angle_c;
      std::printf(
          "F%u p%u st %u.%u mo %u spd %d mspd %d W %d mode %u lvl %d cmd %x wait %u job %u pos (%.0f,%.0f) "
          "tgt (%.0f,%.0f) %.0f away | gap move-watch %u move-bearing %u bearing-watch %u face-watch %u ball %u\n",
          frame, follow_id, m.action_state, m.sub_state, motion_of(m), m.speed, m.move_speed, m.action_param_a,
          m.pressure_mode, trot_level(m), m.command_bits, m.wait_timer, m.job, m.x, m.z, m.target_x, m.target_z,
          to_target(m), angle_gap(m.move_angle, o), angle_gap(m.move_angle, w), angle_gap(w, o),
          angle_gap(m.facing, o), angle_gap(o, m.ball_angle));
    }
  }
  // A spell still running at the last frame would otherwise be missing from the totals.
  close("match over");
  std::printf("far trot spells %d, %llu frames\n", spells, static_cast<unsigned long long>(spell_frames));
  std::printf("alone frames %llu; the nearest mate by sub-state of the move to his target (255 another state): "
              "share %%, mean speed, mean distance short\n",
              static_cast<unsigned long long>(alone_frames));
  // Skipping empty rows also keeps both divisors above zero, as a filled row means alone_frames
  // was counted too.
  for (int k = 0; k < 256; ++k)
    if (sub_frames[k] > 0)
      std::printf("  sub %3d %5.1f %% speed %5.0f short %5.0f\n", k,
                  100.0 * static_cast<double>(sub_frames[k]) / static_cast<double>(alone_frames),
                  sub_speed[k] / static_cast<double>(sub_frames[k]), sub_short[k] / static_cast<double>(sub_frames[k]));
  return observer.report();
}

}  // namespace kvtest
