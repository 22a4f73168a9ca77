#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "match/core/match_state.h"
#include "match/harness/match_harness.h"

namespace {

// Every scalar field of the state with its path, address and size.
struct LeafList : MatchFieldPath {
  struct Leaf {
    std::string path;
    std::size_t offset;
    std::size_t size;
  };
  const std::byte* base = nullptr;
  std::vector<Leaf> leaves;
  template <class T>
  void record(const char* name, T& r) {
    walk_match_field(*this, name, r);
  }
  template <class T>
  void leaf(T& x) {
    leaves.push_back({path, static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&x) - base), sizeof(T)});
  }
};

std::vector<LeafList::Leaf> all_leaves(MatchState& s) {
  LeafList list;
  list.base = reinterpret_cast<const std::byte*>(&s);
  visit_match_state(list, s);
  return list.leaves;
}

// Walks each registered record and checks that its listed fields, in
// address order, leave no gap but the padding their alignment needs: a
// member missing from a field list leaves a gap and is reported by name.
struct LayoutCheck {
  const std::byte* base = nullptr;
  std::size_t at = 0;
  std::string record_name;
  std::vector<std::string> problems;
  struct Open {
    std::size_t offset, size, align;
  };
  std::vector<Open> open;

  static std::size_t round_up(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }
  std::size_t offset_of(const void* p) const {
    return static_cast<std::size_t>(static_cast<const std::byte*>(p) - base);
  }
  void expect_at(std::size_t offset, std::size_t align, const char* what) {
    if (offset != round_up(at, align))
      problems.push_back(record_name + ": a gap of " + std::to_string(offset - at) + " bytes before " + what +
                         " at offset " + std::to_string(offset));
  }

  template <class T>
  void record(const char* name, T& r) {
    base = reinterpret_cast<const std::byte*>(&r);
    at = 0;
    record_name = name;
    walk_match_field(*this, name, r);
    if (round_up(at, alignof(T)) != sizeof(T)) problems.push_back(record_name + ": unlisted bytes at the end");
  }
  template <class T>
  void begin_record(T& r) {
    expect_at(offset_of(&r), alignof(T), "a nested record");
    open.push_back({offset_of(&r), sizeof(T), alignof(T)});
    at = offset_of(&r);
  }
  template <class T>
  void end_record(T&) {
    const Open o = open.back();
    open.pop_back();
    if (round_up(at, o.align) != o.offset + o.size)
      problems.push_back(record_name + ": unlisted bytes at the end of a nested record at offset " +
                         std::to_string(o.offset));
    at = o.offset + o.size;
  }
  void push(const char*) {}
  void push_index(std::size_t) {}
  void pop() {}
  template <class T>
  void leaf(T& x) {
    expect_at(offset_of(&x), alignof(T), "a field");
    at = offset_of(&x) + sizeof(T);
  }
};

TEST(MatchState, FieldListsCoverEveryByte) {
  LayoutCheck check;
  visit_match_state(check, g_match_state);
  for (const std::string& p : check.problems) ADD_FAILURE() << p;
}

// The records the visitor lists tile MatchState: in address order each one
// starts where the one before it ends (up to its alignment) and the last one
// ends the state, so no member of MatchState escapes reset, hash and compare.
struct RecordSpans {
  struct Span {
    std::string name;
    std::size_t offset, size, align;
  };
  const std::byte* base = nullptr;
  std::vector<Span> spans;
  template <class T>
  void record(const char* name, T& r) {
    spans.push_back({name, static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&r) - base), sizeof(T),
                     alignof(T)});
  }
};

TEST(MatchState, VisitedRecordsTileTheWholeState) {
  RecordSpans list;
  list.base = reinterpret_cast<const std::byte*>(&g_match_state);
  visit_match_state(list, g_match_state);
  std::sort(list.spans.begin(), list.spans.end(),
            [](const RecordSpans::Span& a, const RecordSpans::Span& b) { return a.offset < b.offset; });
  std::size_t at = 0;
  for (const RecordSpans::Span& span : list.spans) {
    EXPECT_EQ(span.offset, LayoutCheck::round_up(at, span.align))
        << "unvisited bytes of MatchState (or two records overlapping) before " << span.name;
    at = span.offset + span.size;
  }
  EXPECT_EQ(LayoutCheck::round_up(at, alignof(MatchState)), sizeof(MatchState)) << "unvisited bytes at the end";
}

// The match set-up resets the simulation records and keeps what the front
// end and the match preparation wrote before it.
TEST(MatchState, SimulationResetKeepsThePreMatchRecords) {
  reset_match_state();
  g_match_settings.play_mode = kPlayModeDrills;
  g_team_data.squads[1][3].form = 4;
  g_match_officials.traits[0][2] = 77;
  g_match_official_bodies.kit_index[0] = 3;
  g_controller_slots.rows[2].mode = 1;
  g_ball.m.x = 100.0f;
  g_match_clock.frames_left = 9;
  const MatchState written = g_match_state;
  reset_simulation_records();
  EXPECT_EQ(g_match_settings, written.settings);
  EXPECT_EQ(g_team_data, written.teams);
  EXPECT_EQ(g_match_officials.traits[0][2], 77);
  EXPECT_EQ(g_match_official_bodies.kit_index[0], 3u);
  EXPECT_EQ(g_controller_slots.rows[2].mode, 1);
  EXPECT_EQ(g_ball.m.x, MatchBall{}.m.x);
  EXPECT_EQ(g_match_clock.frames_left, MatchClock{}.frames_left);
  reset_match_state();
  EXPECT_EQ(g_match_settings.play_mode, 0u);
  EXPECT_EQ(g_controller_slots.rows[2].mode, 0);
}

TEST(MatchState, OldNamesReferToTheAggregate) {
  EXPECT_EQ(&g_ball, &g_match_state.ball);
  EXPECT_EQ(&g_match_players, &g_match_state.players);
  EXPECT_EQ(&g_motion_players, &g_match_state.motions);
  EXPECT_EQ(&g_rule_event, &g_match_state.rule_event);
  EXPECT_EQ(&g_team_data, &g_match_state.teams);
  EXPECT_EQ(&g_active_player_pair[1], &g_match_state.active_pairs[1]);
  EXPECT_EQ(&g_sector_pressure, &g_match_state.sector_pressure);
}

TEST(MatchState, ResetGivesEachRecordItsResetState) {
  kvtest::reset_match_world(99);
  kvtest::start_open_play();
  kvtest::run_match_frames(10);
  g_match_rules.bytes[4] = 3;
  g_active_player_pair[1].second = 4;
  reset_match_state();
  EXPECT_EQ(g_ball, MatchBall{});
  EXPECT_EQ(g_match_frame, MatchFrameValues{});
  EXPECT_EQ(g_active_player_pair[1], ActivePlayerPair{});
  EXPECT_EQ(g_match_players.slots[5].motion_slot, kNoSlot);
  // The rules record's own reset: limits 255, squad of 23.
  EXPECT_EQ(match_rule_limit(), 255);
  EXPECT_EQ(match_squad_size(), 23);
  // Two resets give the same state, bit for bit.
  const MatchState first = g_match_state;
  reset_match_state();
  EXPECT_EQ(match_state_first_difference(first, g_match_state), "");
  EXPECT_EQ(match_state_hash(first), match_state_hash());
}

// A change to one field is reported by its path and changes the hash.
TEST(MatchState, OneChangedFieldIsNamed) {
  kvtest::reset_match_world();
  const MatchState base = g_match_state;
  struct Case {
    const char* path;
    void (*change)(MatchState&);
  };
  const Case cases[] = {
      {"ball.m.speed", [](MatchState& s) { s.ball.m.speed += 1; }},
      {"players[7].facing", [](MatchState& s) { s.players.slots[7].facing ^= 1; }},
      {"players[22].near_ids[1][10]", [](MatchState& s) { s.players.slots[22].near_ids[1][10] = 9; }},
      {"ball.prediction.z[223]", [](MatchState& s) { s.ball.prediction.z[223] = 1.0f; }},
      {"rule_event.history[3].payload[19]", [](MatchState& s) { s.rule_event.history[3].payload[19] = 1; }},
      {"teams.squads[1][31].form", [](MatchState& s) { s.teams.squads[1][31].form = 7; }},
      {"frame.stack.level[9]", [](MatchState& s) { s.frame.stack.level[9] = 1; }},
      {"active_pairs[1].second", [](MatchState& s) { s.active_pairs[1].second = 3; }},
      {"state_record.offside.restart_line_x", [](MatchState& s) { s.players.state.offside.restart_line_x = -0.0f; }},
      {"motions[0].head_look.angle_a", [](MatchState& s) { s.motions.players[0].head_look.angle_a = 2; }},
      {"sector_pressure.value[7]", [](MatchState& s) { s.sector_pressure.value[7] = 1; }},
  };
  for (const Case& c : cases) {
    MatchState changed = base;
    c.change(changed);
    EXPECT_EQ(match_state_first_difference(base, changed), c.path);
    EXPECT_NE(match_state_hash(base), match_state_hash(changed)) << c.path;
  }
}

// Every field, not only the named ones: flipping one bit of any listed field
// is reported under that field's path (a sample of one field in 13, so the
// whole state is crossed without walking it once per field).
TEST(MatchState, EveryFieldIsComparedAndHashed) {
  kvtest::reset_match_world();
  MatchState base = g_match_state;
  const std::vector<LeafList::Leaf> leaves = all_leaves(base);
  ASSERT_GT(leaves.size(), 10000u);
  const std::uint64_t base_hash = match_state_hash(base);
  for (std::size_t i = 0; i < leaves.size(); i += 13) {
    MatchState changed = base;
    reinterpret_cast<std::byte*>(&changed)[leaves[i].offset] ^= std::byte{0x10};
    ASSERT_EQ(match_state_first_difference(base, changed), leaves[i].path);
    ASSERT_NE(match_state_hash(changed), base_hash) << leaves[i].path;
  }
}

// The hash of the state after each logic frame of a seeded play.
std::vector<std::uint64_t> hash_sequence(std::uint32_t seed, int fps_kind, int frames) {
  kvtest::reset_match_world(seed, fps_kind);
  kvtest::start_open_play();
  MatchPlayer& kicker = kvtest::place_player(10, -300.0f, 200.0f, 0x4000);
  kvtest::place_player(20, 900.0f, -400.0f, 0xc000);
  kvtest::place_ball(-300.0f, -28.0f, 200.0f);
  kick_ball(&kicker, 0x3800, 12000, 6);
  std::vector<std::uint64_t> out;
  for (int i = 0; i < frames; ++i) {
    match_frame();
    out.push_back(match_state_hash());
  }
  return out;
}

TEST(MatchState, SameSeedGivesTheSameHashEveryFrameAtBothRates) {
  for (int kind : {0, 1}) {
    const std::vector<std::uint64_t> a = hash_sequence(2024, kind, 240);
    const MatchState end_a = g_match_state;
    const std::vector<std::uint64_t> b = hash_sequence(2024, kind, 240);
    EXPECT_EQ(match_state_first_difference(end_a, g_match_state), "") << kind;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "rate kind " << kind << " frame " << i;
    // The play changes the state every frame, so the sequence is not a
    // constant that would hide a broken hash.
    EXPECT_NE(a.front(), a.back());
    // Another seed leads elsewhere once the bounces draw from the stream.
    EXPECT_NE(hash_sequence(2025, kind, 240).back(), a.back()) << kind;
  }
  // The two rates are different runs.
  EXPECT_NE(hash_sequence(2024, 0, 30).back(), hash_sequence(2024, 1, 30).back());
}

}  // namespace

namespace {

// The id of the same player on the other side.
std::uint8_t mirrored_id(std::uint8_t id) {
  if (!is_player_id(id)) return id;
  return static_cast<std::uint8_t>(id <= 11 ? id + 11 : id - 11);
}
// Angle 0 points along +x, where side 0 attacks: the mirror about the
// halfway line turns a into half a turn minus a.
std::uint16_t mirrored_angle(std::uint16_t a) { return static_cast<std::uint16_t>(kHalfTurn - a); }

constexpr int kFrames = 150;

// A kick-off by side 0 (sign 1) or its mirror by side 1 (sign -1): the
// centre-forward plays the ball forward and to the left of his attack.
MatchState kick_off(float sign, int fps_kind) {
  kvtest::reset_match_world(77, fps_kind);
  kvtest::start_open_play();
  // Everyone else stands apart at mirrored places, deep in his own half:
  // figures piled on one spot would push each other about.
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const float x = id <= 11 ? -9000.0f : 9000.0f;
    kvtest::place_player(id, x, static_cast<float>((id % 11) * 600 - 3000), id <= 11 ? 0 : kHalfTurn);
  }
  const std::uint8_t taker = sign > 0 ? 10 : mirrored_id(10);
  const std::uint16_t facing = sign > 0 ? 0 : mirrored_angle(0);
  MatchPlayer& p = kvtest::place_player(taker, sign * -120.0f, 40.0f, facing);
  kvtest::place_ball(0.0f, -28.0f, 40.0f);
  kick_ball(&p, sign > 0 ? 0x1000 : mirrored_angle(0x1000), 9000, 8);
  kvtest::run_match_frames(kFrames);
  return g_match_state;
}

TEST(MatchState, MirroredKickOffGivesTheMirroredState) {
  for (int kind : {0, 1}) {
    const MatchState a = kick_off(1.0f, kind);
    const MatchState b = kick_off(-1.0f, kind);
    ASSERT_NE(a.ball.m.x, 0.0f);
    // The ball: x mirrored about the halfway line, the rest equal. The x
    // step of a moving ball is floored in units of 1/speed_divisor (a shift of a signed
    // fixed-point value), so toward -x it moves up to one unit further each
    // frame than toward +x: the mirrored x lies on the -x side of the exact
    // mirror, by at most one such unit per frame. Pinned here, not mended.
    EXPECT_LE(b.ball.m.x, -a.ball.m.x) << kind;
    EXPECT_NEAR(b.ball.m.x, -a.ball.m.x, (kFrames + 2) / a.sim_rate.speed_divisor) << kind;
    EXPECT_EQ(b.ball.m.z, a.ball.m.z) << kind;
    EXPECT_EQ(b.ball.m.y, a.ball.m.y) << kind;
    EXPECT_EQ(b.ball.m.speed, a.ball.m.speed) << kind;
    EXPECT_EQ(b.ball.m.vertical_speed, a.ball.m.vertical_speed) << kind;
    EXPECT_EQ(b.ball.m.direction, mirrored_angle(a.ball.m.direction)) << kind;
    EXPECT_EQ(b.ball.m.flight_state, a.ball.m.flight_state) << kind;
    EXPECT_EQ(b.ball.state, a.ball.state) << kind;
    for (int i = 0; i < kPredictionFrames; ++i) {
      ASSERT_NEAR(b.ball.prediction.x[i], -a.ball.prediction.x[i], (kFrames + 2 + i) / a.sim_rate.speed_divisor) << kind << " frame " << i;
      ASSERT_EQ(b.ball.prediction.z[i], a.ball.prediction.z[i]) << kind << " frame " << i;
      ASSERT_EQ(b.ball.prediction.speed[i], a.ball.prediction.speed[i]) << kind << " frame " << i;
    }
    // Who touched it: the same player of the other side.
    for (int i = 0; i < kBallHistory; ++i)
      EXPECT_EQ(b.ball_play.touch_ids[i], mirrored_id(a.ball_play.touch_ids[i])) << kind;
    // The random stream is not compared: each player draws for his pressure
    // mode on his own think turn, which falls on a frame set by his id, so
    // the mirrored players draw on other frames than the originals.
    // The rule events: the same codes by the mirrored players at mirrored points.
    for (int i = 0; i < kRuleEventHistory; ++i) {
      const RuleEventEntry& ea = a.rule_event.history[i];
      const RuleEventEntry& eb = b.rule_event.history[i];
      EXPECT_EQ(eb.code, ea.code) << kind << " entry " << i;
      EXPECT_EQ(eb.player, mirrored_id(ea.player)) << kind << " entry " << i;
      EXPECT_NEAR(eb.x, -ea.x, (kFrames + 2) / a.sim_rate.speed_divisor) << kind << " entry " << i;
      EXPECT_EQ(eb.z, ea.z) << kind << " entry " << i;
    }
  }
}

}  // namespace
