// The players after the whistle at the end of a period (state 46): the
// weighted action lists and their draws, the gated start of an action and
// its chain, the pitch-edge check, the walk-off by scene kind at both
// rates, and the pair scene the director starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/end_behaviour.h"
#include "match/scenes/end_behaviour_fields.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/period_end.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

namespace {

// A random state whose next draw below m gives the value.
std::uint32_t state_drawing(std::int32_t m, std::int32_t value) {
  for (std::uint32_t w = 1; w < 1000000; ++w) {
    set_match_random_state(w);
    if (match_random_below(m) == value) return w;
  }
  ADD_FAILURE() << "no state draws " << value << " below " << m;
  return 1;
}

// The scenario on the generated base motion banks.
void world_with_motions(std::uint32_t seed = 12345, int fps_kind = 0) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(seed, fps_kind);
}

void play_to_end(MotionPlayer* mp) {
  for (int n = 0; n < 2000 && !motion_finished(mp); ++n) advance_motion(mp);
  ASSERT_TRUE(motion_finished(mp));
}

void set_kinds(std::uint8_t kind0, std::uint8_t kind1, std::uint8_t exit0 = 4, std::uint8_t exit1 = 4) {
  g_period_end.side_reaction[0] = kind0;
  g_period_end.side_reaction[1] = kind1;
  g_period_end.side_scene_kind[0] = exit0;
  g_period_end.side_scene_kind[1] = exit1;
}

void enter_state_46(MatchPlayer& p, std::uint16_t sub = 0) {
  p.action_state = kActEndOfPeriod;
  p.sub_state = sub;
  p.job = 55;
}

// One frame of the figures in the end behaviour, in id order, as the
// per-player update runs them.
void step_end_players(int frames) {
  for (int n = 0; n < frames; ++n) {
    kvtest::refresh_player_geometry();
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      if (MotionPlayer* mp = motion_player_of(p)) advance_motion(mp);
      if (p.action_state == kActEndOfPeriod) player_state_46_update(&p);
      move_player_by_speed(&p);
    }
    g_period_end.end_frames = static_cast<std::uint16_t>(g_period_end.end_frames + 1);
  }
}

TEST(EndActions, EveryListHasOneRowForEachSceneKindAndNamesWhatExists) {
  for (int list = 0; list < kEndChoiceLists; ++list) {
    for (int kind = 0; kind < kEndSceneKinds; ++kind) {
      SCOPED_TRACE(testing::Message() << "list " << list << " kind " << kind);
      const EndChoiceList l = end_choice_list(list, kind);
      ASSERT_GT(l.count, 0);
      for (int i = 0; i < l.count; ++i) {
        const std::uint16_t v = l.entries[i].value;
        if (list < 6) EXPECT_LT(v, kEndActionCount);
        else EXPECT_TRUE(v < kEndInteractionKinds || v == kEndNone) << v;
      }
    }
  }
  EXPECT_EQ(end_choice_list(0, 15).count, 0);
  // A chain goes on into an action that exists (its turn variant
  // included); every other action names the motion that follows it.
  for (int a = 1; a < kEndActionCount; ++a) {
    const EndAction& r = end_action(a);
    if (r.flags & 1) {
      EXPECT_LT(r.next + 2, kEndActionCount) << a;
    } else {
      EXPECT_GE(r.next, 704) << a;
    }
  }
}

TEST(EndActions, TheDrawIsWeightedAndRescaledForExclusions) {
  kvtest::reset_scenario();
  const PlayerTableEntry e = get_player(4);  // side 0
  set_kinds(0, 12);
  EndExclusions no5;
  no5.set(5);
  const struct {
    const char* name;
    std::uint8_t kind;
    int list;
    std::int32_t draw;
    const EndExclusions* ex;
    std::uint16_t want;
  } cases[] = {
      {"last of the first entry", 0, 4, 34, nullptr, 5},
      {"first of the second", 0, 4, 35, nullptr, 8},
      {"the third", 0, 4, 70, nullptr, 11},
      {"the last", 0, 4, 99, nullptr, 74},
      {"an exclusion shrinks the share: 50 of 65", 0, 4, 50, &no5, 8},
      {"... 99 of 65 is 64: the last", 0, 4, 99, &no5, 74},
      {"a list short of 100 draws its entry", 12, 2, 69, nullptr, 57},
      {"... or nothing", 12, 2, 70, nullptr, kEndNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_period_end.side_reaction[0] = c.kind;
    set_match_random_state(state_drawing(100, c.draw));
    EXPECT_EQ(choose_end_action(e, c.list, c.ex), c.want);
  }
  // The opposing team's list, weight-0 entries included.
  set_kinds(0, 2);
  EXPECT_EQ(end_list_has(e, 7, 6), 1);
  EXPECT_EQ(end_list_has(e, 13, 6), 0);
  EXPECT_EQ(end_list_has(get_player(15), 9, 6), 1);
}

TEST(EndActions, TheWalkingChoiceDropsAStopFarFromTheTargetAndAGestureAnotherPlays) {
  kvtest::reset_scenario();
  set_kinds(8, 8);
  const PlayerTableEntry e = get_player(4);
  MatchPlayer& p = *e.player;
  p.target_x = p.x;
  // List 4 of kind 8: 6:3, 7:15, 9:10, 10:10, 73:15, 12:15, 75:5.
  p.target_z = p.z + 5000.0f;
  set_match_random_state(state_drawing(100, 70));
  choose_action_walking(e);
  EXPECT_EQ(e.control->scene_motion, 0) << "a stop is for near the target";
  p.target_z = p.z + 2000.0f;
  set_match_random_state(state_drawing(100, 70));
  choose_action_walking(e);
  EXPECT_EQ(e.control->scene_motion, 75);
  EXPECT_EQ(end_behaviour_fields::action_count(&p), 1);

  e.control->scene_motion = 0;
  get_player(7).control->reaction_code = 7;
  set_match_random_state(state_drawing(100, 10));
  choose_action_walking(e);
  EXPECT_EQ(e.control->scene_motion, 0) << "action 7 is already played";
}

TEST(EndActions, AGatedActionWaitsForTheStrideAndAChainTurnsTowardTheTarget) {
  world_with_motions();
  set_kinds(0, 0);
  const PlayerTableEntry e = get_player(4);
  MatchPlayer& p = *e.player;
  MotionPlayer* mp = motion_player_of(p);
  enter_state_46(p, 21);
  p.facing = 0;
  set_motion(mp, 908, 0);
  mp->mirror = 0;
  // Action 6 (motion 1013) starts at 7352/10000 of the walk's loop.
  const int sync = frame_at_ratio(908, 7352, false);
  mp->frame = static_cast<float>(sync - 6);
  e.control->scene_motion = 6;
  EXPECT_FALSE(start_end_action(e, 0));
  EXPECT_EQ(mp->motion_id, 908);
  mp->frame = static_cast<float>(sync);
  EXPECT_TRUE(start_end_action(e, 0));
  EXPECT_EQ(mp->motion_id, 1013);
  EXPECT_EQ(p.sub_state, 17);
  EXPECT_EQ(e.control->reaction_code, 6);
  EXPECT_EQ(e.control->scene_word, 6);
  EXPECT_EQ(end_behaviour_fields::current_action(&p), 6);
  EXPECT_EQ(e.control->scene_motion, 0);

  // Action 20 chains into 21, or 22 when the target lies more than 100
  // degrees off his facing; 23 then goes on into 40 at 5333/10000.
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "target behind" : "target ahead");
    p.x = 0.0f;
    p.z = 0.0f;
    p.facing = 0;
    p.target_x = behind ? -3000.0f : 3000.0f;
    p.target_z = 100.0f;
    set_motion(mp, 908, 0);
    e.control->reaction_code = 0;
    e.control->scene_motion = 20;
    ASSERT_TRUE(start_end_action(e, 1));
    EXPECT_EQ(mp->motion_id, 1047);
    play_to_end(mp);
    ASSERT_TRUE(end_action_step(e));
    EXPECT_EQ(e.control->scene_word, behind ? 22 : 21);
    EXPECT_EQ(mp->motion_id, behind ? 1049 : 1050);
  }
  e.control->scene_word = 23;
  set_motion(mp, 1051, 0);
  play_to_end(mp);
  ASSERT_TRUE(end_action_step(e));
  EXPECT_EQ(mp->motion_id, 1098);
  EXPECT_EQ(static_cast<int>(mp->frame), frame_at_ratio(1098, 5333, false));
  // Action 40 ends the chain: the walk resumes.
  e.control->scene_word = 40;
  play_to_end(mp);
  ASSERT_TRUE(end_action_step(e));
  EXPECT_EQ(mp->motion_id, 908);
  EXPECT_EQ(p.sub_state, 16);
  EXPECT_EQ(e.control->reaction_code, 0);
}

TEST(EndActions, TheEdgeTurnsAPlayerBackButLetsHimLeaveOverTheExitLine) {
  world_with_motions();
  set_kinds(0, 0);
  const struct {
    const char* name;
    float z;
    std::uint16_t heading;
    std::int32_t speed;
    std::uint16_t motion;
    std::uint8_t code;
  } cases[] = {
      {"fast toward the far touch line: the turn-back action", -8500.0f, 0x4000, 3000, 1019, 71},
      {"slow: he stops and walks on", -8600.0f, 0x4000, 1000, 447, 73},
      {"beyond the exit touch line: nothing", 8800.0f, 0xC000, 3000, 908, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayerTableEntry e = get_player(5);
    MatchPlayer& p = *e.player;
    enter_state_46(p, 21);
    e.control->reaction_code = 0;
    e.control->scene_motion = 0;
    end_behaviour_fields::edge_cooldown(&p) = 0;
    p.x = 0.0f;
    p.z = c.z;
    p.facing = p.move_angle = c.heading;
    p.speed = c.speed;
    set_motion(motion_player_of(p), 908, 0);
    keep_on_pitch_check(e);
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion);
    EXPECT_EQ(e.control->reaction_code, c.code);
    if (c.code) {
      EXPECT_EQ(end_behaviour_fields::edge_cooldown(&p), 4 * 60);
    }
  }
}

class EndWalkOff : public testing::TestWithParam<kvtest::RateCase> {};

// Side 0 (a loss, kind 4) walks to the tunnel beyond the touch line at the
// halfway line; side 1 (kind 8) keeps on the pitch wandering among its
// team-mates while the losers walk off (a wanderer with no team-mate left
// inside the pitch heads for the tunnel too, and the touch line there lets
// him go, so the count is taken as the losers are off). The same seed plays
// the same walk-off.
TEST_P(EndWalkOff, TheLosersWalkToTheTunnelAndAStayingTeamKeepsOnThePitch) {
  std::uint64_t hashes[2] = {};
  for (std::uint64_t& h : hashes) {
    world_with_motions(4242, GetParam().fps_kind);
    g_period_end = PeriodEndState{};
    set_kinds(4, 8);
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      p.x = static_cast<float>((id % 11) * 1800 - 9000);
      p.z = static_cast<float>((id % 5) * 1500 - 3000);
      p.speed = 2000;
      p.facing = p.move_angle = static_cast<std::uint16_t>(id * 5000);
      set_motion(motion_player_of(p), 908, 0);
      enter_state_46(p);
    }
    const int fps = GetParam().fps_kind == 0 ? 60 : 50;
    constexpr float kWalkOnMargin = 1500.0f;
    float start_z[23];
    for (int id = 1; id <= 22; ++id) start_z[id] = player_by_id(static_cast<std::uint8_t>(id)).z;
    std::set<int> actions;
    auto losers_off = [&] {
      int n = 0;
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
        if (p.side == 0 && p.z > kTouchLineZ && p.z > start_z[id]) ++n;
      }
      return n;
    };
    for (int s = 0; s < 40 && losers_off() < 9; ++s) {
      step_end_players(fps);
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
        // A stop at the edge lets him walk on ahead for up to 3 s before
        // the next check: he may step that far over a line.
        if (p.side == 1) {
          EXPECT_LT(std::fabs(p.x), kGoalLineX + kWalkOnMargin) << "id " << id << " at second " << s;
          EXPECT_GT(p.z, -kTouchLineZ - kWalkOnMargin) << "id " << id << " at second " << s;
        }
        actions.insert(get_player(id).control->scene_word);
      }
    }
    const int at_tunnel = losers_off();
    int on_pitch = 0;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      if (p.side == 1 && std::fabs(p.z) < kTouchLineZ + kWalkOnMargin && std::fabs(p.x) < kGoalLineX) ++on_pitch;
    }
    EXPECT_GE(at_tunnel, 9) << "side 0 walks off to the tunnel";
    EXPECT_GE(on_pitch, 9) << "side 1 stays on the pitch";
    EXPECT_GE(actions.size(), 3u) << "actions were played on the way";
    h = match_state_hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

INSTANTIATE_TEST_SUITE_P(Rates, EndWalkOff, testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"; });

class EndPairScene : public testing::TestWithParam<kvtest::RateCase> {};

// The director puts two team-mates face to face for kind 14; they play
// their motions and walk on, the slot is free again and the kind is not
// started twice.
TEST_P(EndPairScene, TheDirectorsPairMeetsActsAndWalksOn) {
  world_with_motions(777, GetParam().fps_kind);
  ASSERT_TRUE(kvtest::register_scene_motion_set(0));
  g_period_end = PeriodEndState{};
  set_kinds(8, 8);
  g_period_end.end_flags = kEndBankLoaded;
  g_period_end.scene_params[1] = 1u << 14;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.x = static_cast<float>((id % 11) * 2500 - 12500);
    p.z = id <= 11 ? -4000.0f : 4000.0f;
    p.speed = 0;
    set_motion(motion_player_of(p), 447, 0);
    enter_state_46(p, 20);
  }
  kvtest::refresh_player_geometry();
  director_pick_scene(get_player(1));
  const EndSceneSlot& s = g_period_end.slots[0];
  ASSERT_NE(s.participants[0], 0);
  ASSERT_NE(s.participants[1], 0);
  EXPECT_EQ(s.kind, 14);
  EXPECT_EQ(g_period_end.director_kinds, 1u << 14);
  const std::uint8_t q = s.participants[0], r = s.participants[1];
  const MatchPlayer& pq = player_by_id(q);
  const MatchPlayer& pr = player_by_id(r);
  EXPECT_EQ(pq.side, 0);
  EXPECT_EQ(pr.side, 0);
  EXPECT_NEAR(std::hypot(pr.x - pq.x, pr.z - pq.z), 1840.0f, 20.0f) << "placed at the kind's offset";
  EXPECT_EQ(angle_distance(pr.facing, static_cast<std::uint16_t>(pq.facing + 0x8000)), 0u) << "face to face";

  bool acted[2] = {};
  const int fps = GetParam().fps_kind == 0 ? 60 : 50;
  for (int n = 0; n < 20 * fps && (s.participants[0] || s.participants[1]); ++n) {
    step_end_players(1);
    acted[0] = acted[0] || pq.sub_state == 82;
    acted[1] = acted[1] || pr.sub_state == 84;
  }
  EXPECT_TRUE(acted[0]);
  EXPECT_TRUE(acted[1]);
  EXPECT_EQ(free_end_scene_slot(), 1) << "the slot is free again";
  EXPECT_EQ(get_player(q).control->scene_slot, 0);
  EXPECT_EQ(get_player(r).control->scene_slot, 0);
  EXPECT_EQ(scene_fields::collision_class(&player_by_id(q)), scene_fields::kCollisionReacting);
  // Kind 14 was the only one enabled: the director starts nothing more.
  director_pick_scene(get_player(1));
  EXPECT_EQ(g_period_end.slots[0].participants[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, EndPairScene, testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"; });

// The meeting test of a walker's pair: a partner at the far reach or
// facing away cannot meet; one who walks toward the meeting point can.
TEST(EndPairScene, APartnerMeetsOnlyWithinReachAndFacingTheMeetingPoint) {
  kvtest::reset_scenario();
  g_period_end = PeriodEndState{};
  // Kind 7: a standing pair of opponents, face to face 500 apart.
  MatchPlayer& p = kvtest::place_player(4, 0.0f, 0.0f, 0);
  const struct {
    const char* name;
    float x, z;
    std::uint16_t facing;
    int want;
  } cases[] = {
      {"ahead, coming toward him", 2000.0f, 0.0f, 0x8000, 1},
      {"ahead, walking away", 2000.0f, 0.0f, 0x0000, 0},
      {"too near", 300.0f, 0.0f, 0x8000, 0},
      {"too far", 9000.0f, 0.0f, 0x8000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer& o = kvtest::place_player(15, c.x, c.z, c.facing);
    o.speed = 0;
    p.speed = 0;
    kvtest::refresh_player_geometry();
    float meet[2];
    local_offset_to_pitch(p.x, p.z, p.facing, 0, end_interaction(7).offset[0][0], end_interaction(7).offset[0][1],
                          100, meet);
    g_period_end.slots[0] = EndSceneSlot{};
    EXPECT_EQ(partner_can_meet(7, &p, &o, meet, 1), c.want);
  }
}

TEST(EndPairScene, TheLocalOffsetIsAlongTheFacingAndAcrossIt) {
  float out[2];
  // 5 along facing 0 (toward +x) is 500 ahead; mirrored flips the across part.
  local_offset_to_pitch(100.0f, 200.0f, 0, 0, 0.0f, 5.0f, 100, out);
  EXPECT_NEAR(out[0], 600.0f, 2.0f);
  EXPECT_NEAR(out[1], 200.0f, 2.0f);
  float a[2], b[2];
  local_offset_to_pitch(0.0f, 0.0f, 0x4000, 0, 3.0f, 0.0f, 100, a);
  local_offset_to_pitch(0.0f, 0.0f, 0x4000, 1, 3.0f, 0.0f, 100, b);
  EXPECT_NEAR(std::hypot(a[0], a[1]), 300.0f, 2.0f);
  EXPECT_NEAR(a[0], -b[0], 2.0f);
  EXPECT_NEAR(a[1], -b[1], 2.0f);
}

}  // namespace
