#include "match/harness/keeper_watch.h"

#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/keeper/keeper_with_ball.h"

namespace kvtest {

namespace {

constexpr float kSamePlace = 8.0f;
constexpr int kKeeperStallSeconds = 4;

struct KeeperTrack {
  std::uint8_t state = 255;
  std::uint16_t sub_state = 0;
  float x = 0.0f, z = 0.0f;
  std::uint32_t still_frames = 0;
  std::uint32_t hold_frames = 0;
};

bool open_play() {
  return g_match_frame.stack.level[0] == kPhasePlay && g_match_frame.stack.level[1] == kSituationOpenPlay;
}

}  // namespace

KeeperReport watch_keepers(const ObserverOptions& options) {
  KeeperReport r;
  setup_observed_match(options);
  MatchObserver observer(options);
  KeeperTrack tracks[2];
  const std::uint32_t limit = static_cast<std::uint32_t>(kKeeperStallSeconds * options.rate);
  bool more = true;
  while (more) {
    more = observer.step();
    const bool play = open_play();
    const bool ball_moves = g_ball.m.speed != 0 || g_ball.m.flight_state == kBallInFlight;
    for (int t = 0; t < 2; ++t) {
      const MatchPlayer& k = g_match_players.slots[first_id_of_side(t)];
      KeeperTrack& w = tracks[t];
      const bool holding = g_ball_play.ball_owner == k.id && g_ball.m.flight_state == kBallHeld;
      if (k.action_state == kActKeeperHolding && w.state != kActKeeperHolding && holding) ++r.holds[t];
      const bool left_hands = w.state != k.action_state || w.sub_state != k.sub_state;
      if (left_hands && w.state == kActKeeperThrow && !holding) ++r.throws[t];
      if (left_hands && w.state == kActKeeperKickOut && !holding) ++r.kicks[t];
      if (k.action_state == kActKeeperHolding && k.sub_state == static_cast<std::uint16_t>(KeeperHoldingStep::kAfterDrop) &&
          w.sub_state != k.sub_state)
        ++r.drops[t];
      w.hold_frames = holding && play ? w.hold_frames + 1 : 0;
      if (w.hold_frames > r.longest_hold_frames) r.longest_hold_frames = w.hold_frames;
      const bool same = k.action_state == w.state && std::fabs(k.x - w.x) < kSamePlace && std::fabs(k.z - w.z) < kSamePlace;
      if (!same || !play) {
        w.x = k.x;
        w.z = k.z;
        w.still_frames = 0;
      } else if (ball_moves) {
        ++w.still_frames;
        if (w.still_frames == limit + 1) ++r.stalls_over_4s;
        if (w.still_frames > r.longest_stall_frames) {
          r.longest_stall_frames = w.still_frames;
          r.longest_stall_state = k.action_state;
        }
      }
      w.state = k.action_state;
      w.sub_state = k.sub_state;
    }
  }
  r.match = observer.report();
  return r;
}

std::string format_keeper_report(const KeeperReport& r) {
  const double rate = r.match.rate > 0 ? static_cast<double>(r.match.rate) : 60.0;
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%-22s %10d %10d\n%-22s %10d %10d\n%-22s %10d %10d\n%-22s %10d %10d\n"
                "%-22s %10.1f s\n%-22s %10.1f s (state %d)\n%-22s %10d\n",
                "keeper holds", r.holds[0], r.holds[1], "keeper throws", r.throws[0], r.throws[1], "keeper kicks",
                r.kicks[0], r.kicks[1], "keeper drops", r.drops[0], r.drops[1], "longest keeper hold",
                static_cast<double>(r.longest_hold_frames) / rate, "longest keeper stall",
                static_cast<double>(r.longest_stall_frames) / rate, r.longest_stall_state, "keeper stalls over 4 s",
                r.stalls_over_4s);
  return buf;
}

}  // namespace kvtest
