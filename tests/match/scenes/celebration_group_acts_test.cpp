// The group acts of the goal celebration at both rates: the kind is staged
// after a goal, the scorer leads, the team-mates that join take their
// places, the act plays, and everybody walks back in time for the kick-off
// with nobody left celebrating; the same seed gives the same match twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>
#include <string>

#include "match/core/match_random.h"
#include "match/harness/rate_cases.h"
#include "match/harness/seed_scan.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_hold.h"
#include "match/scenes/celebration_scene_harness.h"

namespace {

using namespace celebration_test;

// The n team-mates nearest the scorer (his keeper aside) come up behind
// him: each stands on the line back from the scorer's run to the meeting
// point, 3,000 to 5,000 units back and a little to either side, facing the
// way he runs. In these acts a team-mate takes a place only from behind
// the scorer's run, and the play before the goal leaves the team level
// with him, where the chase brings them alongside him and none joins.
// Returns the ids placed.
std::set<int> mates_trail_the_scorer(int n) {
  const MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
  const std::uint16_t run = angle_to_point(f.x, f.z, g_event_scene.meeting_x, g_event_scene.meeting_z);
  const std::uint8_t* near = f.near_ids[f.side & 1];
  std::set<int> placed;
  for (int i = 1; i < 11 && static_cast<int>(placed.size()) < n; ++i) {
    if (near[i] == 255 || near[i] == f.id || g_match_players.slots[near[i]].role == 0) continue;
    const int k = static_cast<int>(placed.size());
    const auto back = static_cast<std::uint16_t>(run + 0x8000 + (k - 1) * 0x0C00);
    const std::int32_t d = 5000 + 1000 * k;
    kvtest::place_player(near[i], f.x + static_cast<float>(dir_step_x(back, d)), f.z + static_cast<float>(dir_step_z(back, d)), run);
    placed.insert(near[i]);
  }
  return placed;
}

class GroupStunts : public ::testing::TestWithParam<kvtest::RateCase> {};

struct StuntCase {
  int kind;
  int leader_stunt;                // the leader's stunt sub-state
  std::set<int> follower_waits;    // the followers' wait sub-states
  std::set<int> follower_acts;     // their act sub-states
};
const StuntCase kStuntCases[] = {
    {7, 40, {41, 43}, {42, 44}},
    {8, 75, {76, 78, 80}, {77, 79, 81}},
    {9, 48, {49, 51, 53}, {50, 52, 54}},
    {10, 58, {59, 61, 63}, {60, 62, 64}},
};

// For each stunt kind: the scorer leads and starts his stunt, team-mates
// queue and wait in their places, the handshake moves on, and the scene
// ends in the kick-off with nobody left celebrating and nobody standing
// still in one sub-state for ten seconds; the same seed plays the same
// scene twice.
TEST_P(GroupStunts, EachKindPlaysItsStuntAndEndsInTheKickOff) {
  const MotionWorldCleanup cleanup;
  int followers_in = 0;
  for (const StuntCase& c : kStuntCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    std::uint64_t hash[2] = {};
    static MatchState first;
    for (int run = 0; run < 2; ++run) {
      // Seed 5: with the conceding side idling on the pitch, seed 3's kind-7
      // scorer at 60 Hz waited on an opponent near him and never started
      // (seeds 1, 5 and 9 play every kind at both rates).
      goal_with_kind(GetParam().fps_kind, 5, c.kind);
      mates_trail_the_scorer(static_cast<int>(g_scene_group.group_size));
      const ActWatch w = watch(c.follower_acts);
      EXPECT_TRUE(w.scorer_subs.count(c.leader_stunt)) << "the scorer never started his stunt";
      EXPECT_GE(w.top_handshake, 1u);
      bool waited = false;
      for (const int sub : c.follower_waits) waited = waited || w.mate_subs.count(sub) > 0;
      EXPECT_TRUE(waited) << "no team-mate took a place";
      EXPECT_LT(w.longest_still, 10 * fps()) << "a figure stalled";
      EXPECT_EQ(get_game_state(1), kSituationKickOff);
      for (int id = 1; id <= 22; ++id)
        EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
      if (run == 0) followers_in += w.followers_started;
      hash[run] = match_state_hash();
      if (run == 0) first = g_match_state;
    }
    EXPECT_EQ(hash[0], hash[1]) << "the same seed played differently: " << match_state_first_difference(first, g_match_state);
  }
  EXPECT_GE(followers_in, 3) << "followers joined the stunts";
}

// Only the n team-mates nearest the scorer stay in the scene, coming up
// behind him; the others stand deep in their own half and walk home from
// there (once home, one may still be called back to a free place).
void keep_nearest_mates(int n) {
  const MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
  const std::set<int> kept = mates_trail_the_scorer(n);
  for (int id = first_id_of_side(side_of_id(f.id)); id < first_id_of_side(side_of_id(f.id)) + kPlayersPerSide; ++id) {
    MatchPlayer& m = g_match_players.slots[id];
    if (id == f.id || kept.count(id)) continue;
    kvtest::place_player(static_cast<std::uint8_t>(id), f.x >= 0.0f ? -9000.0f : 9000.0f, -6000.0f + 1200.0f * (id % 11), 0);
    m.action_state = kActScripted;
    m.sub_state = kCelebrationGoHome;
  }
}

struct StuntRun {
  bool led = false, ended = false;
  int followers = 0;
  std::uint32_t top = 0;
};

// The stunt of the case with only the n nearest team-mates in the scene,
// watched to the kick-off.
StuntRun play_stunt(const StuntCase& c, int fps_kind, std::uint32_t seed, int n) {
  goal_with_kind(fps_kind, seed, c.kind);
  keep_nearest_mates(n);
  StuntRun r;
  std::set<int> started;
  for (int frames = 0; in_goal() && frames < 30 * fps(); ++frames) {
    kvtest::run_match_frames(1);
    const std::uint32_t h = g_scene_group.pair_phase;
    if (h != 255) r.top = std::max(r.top, h);
    const MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
    if (f.action_state == kActScripted && f.sub_state == c.leader_stunt) r.led = true;
    if (r.led && h == 255) r.ended = true;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& m = g_match_players.slots[id];
      if (m.action_state == kActScripted && c.follower_acts.count(m.sub_state)) started.insert(id);
    }
  }
  r.followers = static_cast<int>(started.size());
  return r;
}

// A stunt played with none, one, two or three followers (kind 7 takes two
// at most) passes its handshake: the leader starts it, each follower that
// starts moves the handshake on by one (the last step may close it on the
// same frame), the stunt ends with the handshake at 255, and the scene ends
// in the kick-off with nobody left celebrating. Three followers join at
// both rates (kind 9 or 10, on a seed scanned for from 3).
TEST_P(GroupStunts, NoneToThreeFollowersPassTheHandshake) {
  const MotionWorldCleanup cleanup;
  struct Run {
    int kind, n;
    std::uint32_t seed;
  };
  std::vector<Run> runs;
  for (const StuntCase& c : kStuntCases)
    for (int n = 0; n <= (c.kind == 7 ? 2 : 3); ++n)
      for (const std::uint32_t seed : {6u, 8u}) runs.push_back({c.kind, n, seed});
  const bool at60 = GetParam().fps_kind == 0;
  std::set<int> seen;
  auto play_and_check = [&](const Run& run) {
    const StuntCase* c = nullptr;
    for (const StuntCase& k : kStuntCases)
      if (k.kind == run.kind) c = &k;
    StuntRun r;
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return r;
    SCOPED_TRACE("kind " + std::to_string(run.kind) + ", " + std::to_string(run.n) + " mates, seed " +
                 std::to_string(run.seed));
    r = play_stunt(*c, GetParam().fps_kind, run.seed, run.n);
    // A mate sent home who gets there is free again and may be taken back
    // into the group for a free place, so the places bound the followers.
    EXPECT_LE(r.followers, 3);
    if (r.led) {
      EXPECT_GE(r.top, static_cast<std::uint32_t>(std::max(1, r.followers)));
      EXPECT_LE(r.top, static_cast<std::uint32_t>(1 + r.followers)) << "the handshake ran ahead of the followers";
      EXPECT_TRUE(r.ended) << "the stunt never closed its handshake";
      seen.insert(r.followers);
    }
    EXPECT_EQ(get_game_state(1), kSituationKickOff);
    for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << id;
    return r;
  };
  for (const Run& run : runs) play_and_check(run);
  // Kinds 9 and 10 with three mates: the first seed from 3 on which all
  // three make their places in time in one of them.
  const kvtest::SeedScan scan =
      kvtest::find_seed(3, 24, at60 ? 60 : 50, "three followers in a stunt", [&](std::uint32_t seed) {
        for (const int kind : {9, 10}) {
          const StuntRun r = play_and_check(Run{kind, 3, seed});
          if (r.led && r.followers == 3) return true;
        }
        return false;
      });
  EXPECT_TRUE(scan.found) << scan.failure();
  for (int k = 0; k <= 3; ++k) EXPECT_TRUE(seen.count(k)) << "no stunt played with " << k << " followers";
}

// As he starts his stunt (kinds 7, 8 and 9) the leader samples his poses
// for his followers: the point of his stunt motion at frame 2i for each
// place i of the group, where he stands and facing as he does. The kind-7
// leader starts only when his first follower is in his slot or he is in his
// stunt zone, at the start of his motion's loop; on some goals he runs over
// his spot without that holding and his run time ends the stunt, so each
// kind takes the first of a few goals on which he starts.
TEST_P(GroupStunts, TheLeaderSamplesHisPosesAsHeStarts) {
  const MotionWorldCleanup cleanup;
  for (const StuntCase& c : kStuntCases) {
    if (c.kind == 10) continue;
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    bool started = false;
    for (std::uint32_t seed = 5; seed <= 12 && !started; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      goal_with_kind(GetParam().fps_kind, seed, c.kind);
      MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
      for (int n = 0; in_goal() && n < 20 * fps() && !started; ++n) {
        kvtest::run_match_frames(1);
        if (f.action_state != kActScripted || f.sub_state != c.leader_stunt) continue;
        started = true;
        const MotionPlayer* mp = motion_player_of(f);
        ASSERT_NE(mp, nullptr);
        ASSERT_GT(g_scene_group.group_size, 0u);
        for (std::uint32_t i = 0; i < g_scene_group.group_size && i < 8; ++i) {
          SCOPED_TRACE("place " + std::to_string(i));
          // The pose at frame 2i lies where the motion's hold point would be
          // for him at his place as the stunt started (he stands still in it).
          motion_hold_point(&f, 1434, 2.0f * static_cast<float>(i), f.facing, mp->mirror);
          EXPECT_NEAR(g_scene_group.slot_point_x[i], g_bone_world_position.x, 2.0f);
          EXPECT_NEAR(g_scene_group.slot_point_z[i], g_bone_world_position.z, 2.0f);
          EXPECT_FLOAT_EQ(g_scene_group.slot_point_y[i], g_bone_world_position.y);
        }
      }
    }
    EXPECT_TRUE(started) << "the leader never started his stunt on goals 5 to 12";
  }
}

// Kind 10: as the first follower starts, the leader's poses for slots 0
// and 1 are sampled as his stunt would stand further on (near him, for he
// plays it on the spot).
TEST_P(GroupStunts, TheFirstFollowerOfKind10SamplesTheLeadersPoses) {
  const MotionWorldCleanup cleanup;
  const StuntCase& c = kStuntCases[3];
  ASSERT_EQ(c.kind, 10);
  bool sampled = false;
  for (const std::uint32_t seed : {5u, 1u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    goal_with_kind(GetParam().fps_kind, seed, c.kind);
    mates_trail_the_scorer(static_cast<int>(g_scene_group.group_size));
    MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
    for (int n = 0; in_goal() && n < 25 * fps() && !sampled; ++n) {
      for (int i = 0; i < 2; ++i) {
        g_scene_group.slot_point_x[i] = 0.0f;
        g_scene_group.slot_point_z[i] = 0.0f;
      }
      bool before = false;
      for (int id = 1; id <= 22; ++id)
        before = before || (g_match_players.slots[id].action_state == kActScripted && g_match_players.slots[id].sub_state == 60);
      kvtest::run_match_frames(1);
      bool now = false;
      for (int id = 1; id <= 22; ++id)
        now = now || (g_match_players.slots[id].action_state == kActScripted && g_match_players.slots[id].sub_state == 60);
      if (before || !now) continue;
      sampled = true;
      for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        const float dx = g_scene_group.slot_point_x[i] - f.x, dz = g_scene_group.slot_point_z[i] - f.z;
        EXPECT_LT(dx * dx + dz * dz, 1024.0f * 1024.0f);
        EXPECT_FALSE(g_scene_group.slot_point_x[i] == 0.0f && g_scene_group.slot_point_z[i] == 0.0f);
      }
    }
    if (sampled) break;
  }
  EXPECT_TRUE(sampled) << "no first follower started";
}

// A follower who comes into his waiting place at a sprint, his place 800
// units to the side of his run (inside the circle his run can turn), closes
// on it: he comes within half a metre of it, or starts his act (which needs
// him there), before he leaves the wait. Run on, he would circle the place
// for good and the stunt would never close.
TEST_P(GroupStunts, AFollowerAtASprintBesideHisPlaceReachesIt) {
  const MotionWorldCleanup cleanup;
  for (const int k : {0, 3}) {  // kinds 7 and 10
    const StuntCase& c = kStuntCases[k];
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    goal_with_kind(GetParam().fps_kind, 6, c.kind);
    keep_nearest_mates(1);
    MatchPlayer* w = nullptr;
    for (int n = 0; in_goal() && n < 20 * fps() && !w; ++n) {
      kvtest::run_match_frames(1);
      for (int id = 1; id <= 22 && !w; ++id) {
        MatchPlayer& m = g_match_players.slots[id];
        if (m.action_state == kActScripted && c.follower_waits.count(m.sub_state)) w = &m;
      }
    }
    ASSERT_NE(w, nullptr) << "no team-mate took a place";
    // A frame on, his target is his place.
    kvtest::run_match_frames(1);
    const int wait = w->sub_state;
    ASSERT_TRUE(c.follower_waits.count(wait));
    // Beside his place, running across it at a sprint, toward the middle
    // of the pitch.
    const std::uint16_t out = w->target_z >= 0.0f ? 0x4000 : 0xC000;
    w->x = w->target_x + static_cast<float>(dir_step_x(out, 800));
    w->z = w->target_z + static_cast<float>(dir_step_z(out, 800));
    w->facing = w->move_angle = w->target_x >= 0.0f ? 0x8000 : 0;
    w->speed = 7424;
    bool reached = false;
    for (int f = 0; in_goal() && f < 8 * fps() && !reached && w->sub_state == wait; ++f) {
      kvtest::run_match_frames(1);
      const float dx = w->x - w->target_x, dz = w->z - w->target_z;
      reached = c.follower_acts.count(w->sub_state) > 0 || (w->sub_state == wait && dx * dx + dz * dz <= 512.0f * 512.0f);
    }
    EXPECT_TRUE(reached) << "player " << static_cast<int>(w->id) << " never closed on his place (sub-state "
                         << w->sub_state << ", speed " << w->speed << ", handshake " << g_scene_group.pair_phase << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, GroupStunts, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
