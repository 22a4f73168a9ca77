// The crowd director, its moods, chants and reactions, the match cues and
// the stadium streams, driven frame by frame through the crowd's view of the
// match, with every sound request logged as a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"
#include "core/random.h"
#include "sound/crowd_chants.h"
#include "sound/crowd_director.h"
#include "sound/crowd_mood.h"
#include "sound/crowd_reactions.h"
#include "sound/crowd_view.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/stands_link.h"

namespace {

enum class Req { Call, Stop, Stream, StopSlot };
struct Request {
  Req kind;
  std::uint32_t id;
  int channel;
  int frame;
};

struct Log {
  std::vector<Request> requests;
  bool busy[4] = {};
  int frame = 0;
};
Log g_log;

void log_call(std::uint32_t id) { g_log.requests.push_back({Req::Call, id, 0, g_log.frame}); }
void log_stop(std::uint32_t id) { g_log.requests.push_back({Req::Stop, id, 0, g_log.frame}); }
int log_stream(std::uint32_t file, int channel, int, int) {
  g_log.requests.push_back({Req::Stream, file, channel, g_log.frame});
  g_log.busy[channel & 3] = true;
  return 0;
}
void log_stop_slot(std::uint32_t id, int) {
  int channel = (id >> 10) & 31;
  g_log.requests.push_back({Req::StopSlot, id, channel, g_log.frame});
  if (channel < 4) g_log.busy[channel] = false;
}
int log_busy(int channel) { return channel >= 0 && channel < 4 && g_log.busy[channel] ? 1 : 0; }

std::vector<Request> of_kind(Req kind) {
  std::vector<Request> out;
  for (const Request& r : g_log.requests)
    if (r.kind == kind) out.push_back(r);
  return out;
}
int calls_of(std::uint32_t id) {
  return static_cast<int>(std::count_if(g_log.requests.begin(), g_log.requests.end(),
                                        [id](const Request& r) { return r.kind == Req::Call && r.id == id; }));
}

class CrowdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = Log{};
    reset_sound_command_layer();
    reset_crowd_view();
    reset_crowd_mood();
    reset_match_sound();
    reset_stands_link();
    g_crowd_director = CrowdDirectorState{};
    random_seed_both(1234);
    CrowdSoundPort& port = crowd_sound_port();
    port.call = log_call;
    port.stop = log_stop;
    port.play_stream = log_stream;
    port.stop_in_slot = log_stop_slot;
    port.slot_busy = log_busy;
    CrowdMatchView& v = crowd_view();
    v.top_mode = 8;
    for (int i = 1; i <= 22; ++i) {
      v.players[i].team = i <= 11 ? 0 : 1;
      v.players[i].side = i <= 11 ? 0 : 1;
      v.players[i].role = (i == 1 || i == 12) ? 0 : 5;
      v.players[i].x = i <= 11 ? -4000.0f : 4000.0f;
    }
    v.players[1].x = -13000.0f;
    v.players[12].x = 13000.0f;
  }
  void TearDown() override {
    reset_crowd_sound_port();
    reset_crowd_view();
    reset_sound_command_layer();
    g_crowd_director = CrowdDirectorState{};
  }
  CrowdMatchView& v() { return crowd_view(); }
  // One match frame: the director's tick and the frame counter.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      sound_event_frame();
      ++g_log.frame;
      ++v().now;
    }
  }
};

// ---- match cues and stadium streams ----

TEST_F(CrowdTest, GoalCueEveryFramePlaysOneGoalStreamFortyFramesAfterTheFirst) {
  v().stadium_number = 0;  // stadium kind 0: streams on, set C = files 50..52
  install_match_sound_cues();
  for (int f = 0; f < 200; ++f) {
    play_match_sound_cue(11);
    ++g_log.frame;
  }
  std::vector<Request> streams = of_kind(Req::Stream);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].frame, 40);
  EXPECT_EQ(streams[0].channel, 1);
  EXPECT_GE(streams[0].id, 50u);
  EXPECT_LE(streams[0].id, 52u);
  // Until cue 12 resets the step, nothing more; after it, one more.
  g_log.busy[1] = false;
  play_match_sound_cue(12);
  for (int f = 0; f < 41; ++f) play_match_sound_cue(11);
  EXPECT_EQ(of_kind(Req::Stream).size(), 2u);
}

TEST_F(CrowdTest, RestartArmedWhilePeriodEndCountsChangesNothing) {
  install_match_sound_cues();
  play_match_sound_cue(14);  // 10 frames, then the fade-out
  play_match_sound_cue(13);  // ignored: the counter runs
  EXPECT_EQ(g_stadium_streams.pending, 2);
  EXPECT_EQ(g_stadium_streams.counter, 10);
  g_log.busy[1] = true;
  for (int f = 0; f < 10; ++f) play_match_sound_cue(15);
  EXPECT_EQ(g_stadium_streams.pending, 3);
  ASSERT_EQ(of_kind(Req::StopSlot).size(), 1u);
  for (int f = 0; f < 50; ++f) play_match_sound_cue(15);
  EXPECT_TRUE(of_kind(Req::Stream).empty());
}

TEST_F(CrowdTest, AmbienceStartsAfterExactly420FramesOfScene3) {
  install_match_sound_cues();
  v().scene_id = 3;
  v().scene_mask = 1;
  run_stadium_streams();  // step 0: the machine initialises
  for (int f = 1; f <= 419; ++f) run_stadium_streams();
  EXPECT_TRUE(of_kind(Req::Stream).empty());
  run_stadium_streams();
  std::vector<Request> streams = of_kind(Req::Stream);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_GE(streams[0].id, 44u);
  EXPECT_LE(streams[0].id, 46u);
}

TEST_F(CrowdTest, CueHandlersTable) {
  install_match_sound_cues();
  struct Case {
    int cue;
    std::uint32_t id;
  };
  v().ball_speed = 1000;
  const Case cases[] = {{0, 0x84028400}, {2, 0x8c0700f8}, {3, 0x8c0700f9}, {6, 0x8407781a}, {7, 0x86047828}};
  for (const Case& c : cases) {
    g_log.requests.clear();
    play_match_sound_cue(c.cue);
    ASSERT_EQ(g_log.requests.size(), 1u) << c.cue;
    EXPECT_EQ(g_log.requests[0].id, c.id) << c.cue;
  }
  g_log.requests.clear();
  for (int i = 0; i < 4; ++i) play_match_sound_cue(9);  // weather: three ids in turn
  ASSERT_EQ(g_log.requests.size(), 4u);
  EXPECT_EQ(g_log.requests[0].id, 0x84047811u);
  EXPECT_EQ(g_log.requests[2].id, 0x84047813u);
  EXPECT_EQ(g_log.requests[3].id, 0x84047811u);
  // Referee cue 6: the settled result's whistle only when the match is decided.
  g_log.requests.clear();
  play_referee_cue(6);
  v().match_decided = 1;
  play_referee_cue(6);
  EXPECT_EQ(g_log.requests[0].id, 0x84050025u);
  EXPECT_EQ(g_log.requests[1].id, 0x84050026u);
}

TEST_F(CrowdTest, MatchBankSetFollowsTheCrowdClassAndTheAttractMode) {
  struct Case {
    int home, away, top_mode, set;
  };
  const Case cases[] = {{0, 0, 8, 105}, {0, 2, 8, 104}, {1, 2, 8, 103}, {3, 3, 8, 102}, {0, 0, 13, 102}};
  for (const Case& c : cases) {
    reset_sound_command_layer();
    g_crowd_director = CrowdDirectorState{};
    v().crowd_levels[0] = static_cast<std::uint8_t>(c.home);
    v().crowd_levels[1] = static_cast<std::uint8_t>(c.away);
    v().top_mode = c.top_mode;
    start_crowd_director();
    select_match_sound_bank();
    EXPECT_EQ(current_bank_set(), c.set) << c.home << " " << c.away << " " << c.top_mode;
  }
}

// ---- the director ----

TEST_F(CrowdTest, LevelClassTableAndTheChantHandlerOnlyAboveClassZero) {
  const int expected[4][4] = {{0, 1, 1, 1}, {1, 1, 2, 2}, {2, 3, 3, 3}, {3, 3, 3, 3}};
  for (int h = 0; h < 4; ++h)
    for (int a = 0; a < 4; ++a) {
      v().crowd_levels[0] = static_cast<std::uint8_t>(h);
      v().crowd_levels[1] = static_cast<std::uint8_t>(a);
      EXPECT_EQ(crowd_level_class(), expected[h][a]) << h << a;
    }
  auto count_tag = [](int tag) {
    int n = 0;
    const SoundEventState& s = sound_state();
    for (const SoundEventNode* node = s.handler_sentinel.next; node != &s.handler_sentinel; node = node->next)
      if (node->tag == tag) ++n;
    return n;
  };
  v().crowd_levels[0] = v().crowd_levels[1] = 0;
  start_crowd_director();
  EXPECT_EQ(count_tag(kTagChants), 0);
  EXPECT_EQ(crowd_sound_id(1), 0u);
  EXPECT_EQ(crowd_sound_id(43), 0u);
  EXPECT_NE(crowd_sound_id(0), 0u);
  stop_sound_events();
  v().crowd_levels[0] = v().crowd_levels[1] = 3;
  start_crowd_director();
  EXPECT_EQ(count_tag(kTagChants), 1);
  EXPECT_EQ(count_tag(2) + count_tag(3), 2);
  EXPECT_EQ(count_tag(kTagMatchMood), 1);
}

TEST_F(CrowdTest, SupporterFlagsFromModeAndIndex) {
  struct Case {
    int m, k, s0, s1;
  };
  const Case cases[] = {{1, 0, 1, 0}, {3, 0, 1, 1}, {3, 1, 1, 0}, {3, 2, 0, 1}, {3, 7, 1, 1}, {0, 2, 1, 1},
                        {5, 2, 1, 1}};
  for (const Case& c : cases) {
    v().supporter_mode = static_cast<std::uint8_t>(c.m);
    v().supporter_index = static_cast<std::uint8_t>(c.k);
    recompute_supporter_flags();
    EXPECT_EQ(crowd_supporters(0), c.s0 != 0) << c.m << c.k;
    EXPECT_EQ(crowd_supporters(1), c.s1 != 0) << c.m << c.k;
  }
}

TEST_F(CrowdTest, GateHoldsEveryHandlerUntilLoadingHasFinished) {
  v().loading_finished = 0;
  start_crowd_director();
  frame(5);
  EXPECT_TRUE(g_log.requests.empty());
  v().loading_finished = 1;
  frame();
  EXPECT_EQ(calls_of(g_crowd_director.loops[0].id), 1);  // the loops start
}

TEST_F(CrowdTest, AllNodesInUseRefusesARegistration) {
  start_crowd_director();
  int added = 0;
  while (register_sound_event_handler(nullptr, 99, nullptr)) ++added;
  EXPECT_GT(added, 0);
  EXPECT_EQ(register_sound_event_handler(nullptr, 99, nullptr), nullptr);
  // Removed nodes return to the free list at the end of the tick.
  SoundEventState& s = sound_state();
  s.handler_sentinel.previous->remove = 1;
  frame();
  EXPECT_NE(register_sound_event_handler(nullptr, 99, nullptr), nullptr);
}

TEST_F(CrowdTest, LoopLevelRequestsLockAndFade) {
  CrowdLoop loop;
  loop.kind = 1;
  loop.fade_slot = 4;
  loop.slot_count = 6;
  const std::int32_t levels[5] = {0, 5, 30, 80, 100};
  std::copy(levels, levels + 5, loop.levels);
  // The current level: accepted, no fade, lock unchanged.
  EXPECT_TRUE(crowd_loop_request(loop, 0, 5));
  EXPECT_EQ(loop.lock, kCrowdLockFree);
  EXPECT_EQ(loop.slots[4], nullptr);
  // 0 -> 2 takes 30 frames at priority 1; a priority-2 request is refused meanwhile.
  EXPECT_TRUE(crowd_loop_request(loop, 2, 1));
  EXPECT_EQ(loop.lock, 1);
  EXPECT_FALSE(crowd_loop_request(loop, 1, 2));
  int frames = 0;
  while (loop.slots[4] && frames < 1000) {
    loop.slots[4](loop);
    ++frames;
  }
  EXPECT_EQ(loop.value, 30);
  EXPECT_EQ(loop.lock, kCrowdLockFree);
  // The stepper moves the value one unit only once its accumulator has passed
  // 1.0: a step of exactly 1.0 a tick moves a unit every second tick, so this
  // fade takes 59 ticks, not the table's 30. The value drives no volume.
  EXPECT_EQ(frames, 59);
  EXPECT_TRUE(crowd_loop_request(loop, 1, 2));
}

// ---- moods ----

TEST_F(CrowdTest, MoodRulesGiveTheStatedValues) {
  struct Case {
    const char* what;
    int s1, s2;
    int toucher;
    std::uint8_t goal_flag;
    int expected;
  };
  const Case cases[] = {
      {"goal by team 1 without the flag", 7, 0, 14, 0, 32},
      {"goal by team 1 with the flag", 7, 0, 14, 1, 31},
      {"goal by team 0 with the flag", 7, 0, 3, 1, 34},
      {"goal by team 0 without the flag", 7, 0, 3, 0, 29},
      {"substitution", 17, 0, 3, 0, 65},
      {"situation 15", 15, 0, 3, 0, 74},
  };
  for (const Case& c : cases) {
    v().s1 = c.s1;
    v().s2 = c.s2;
    v().toucher = static_cast<std::uint8_t>(c.toucher);
    v().goal_flag = c.goal_flag;
    EXPECT_EQ(in_play_mood_value(nullptr), c.expected) << c.what;
  }
  // A rule producing 0 never changes the mood.
  set_crowd_state(32);
  v().s1 = 1;
  v().s2 = 0;
  set_crowd_state(in_play_mood_value(nullptr));
  EXPECT_EQ(crowd_state(), 32);
}

TEST_F(CrowdTest, KickOffSetsMoodFourAndAReplayRestoresThePreReplayMood) {
  start_crowd_director();
  v().s0 = 4;
  v().s1 = 0;
  frame(3);
  EXPECT_EQ(crowd_state(), 4);
  v().s1 = 7;
  v().toucher = 14;
  frame();
  EXPECT_EQ(crowd_state(), 32);
  // A replay: the mood follows the recorded frames, then comes back.
  v().replay_playing = 1;
  v().replay_kind = 0;
  v().replay_next_mood = 9;
  frame();
  EXPECT_EQ(crowd_state(), 9);
  v().replay_playing = 0;
  v().s1 = 1;
  frame();
  EXPECT_EQ(crowd_state(), 32);
}

TEST_F(CrowdTest, StandsFollowTheMoodPairs) {
  struct Case {
    int mood, a, b, state_a, state_b;
  };
  const Case cases[] = {{1, 5, 5, 8, 8}, {8, 3, 3, 5, 5}, {16, 2, 6, 13, 2}, {89, 5, 6, 8, 2},
                        {95, 6, 6, 2, 2}, {0, 0, 0, 0, 0}, {200, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    StandsFrame f = stands_frame_for(c.mood, 1, 0);
    EXPECT_EQ(f.pose_a, c.a) << c.mood;
    EXPECT_EQ(f.pose_b, c.b) << c.mood;
    EXPECT_EQ(f.state_a, c.state_a) << c.mood;
    EXPECT_EQ(f.state_b, c.state_b) << c.mood;
  }
  StandsFrame goal = stands_frame_for(30, 3, 0);
  EXPECT_EQ(goal.flash_level, 1);
  EXPECT_EQ(goal.side_flags[1], 1);
  EXPECT_EQ(goal.environment_mode, 1);
  EXPECT_EQ(goal.crowd_shadow, 1);
  EXPECT_EQ(goal.draw_key, 14);
  EXPECT_EQ(stands_frame_for(30, 3, 1).crowd_shadow, 0);
  EXPECT_EQ(stands_frame_for(2, 5, 0).environment_mode, -1);
}

TEST_F(CrowdTest, PartVisibilityIsAPureFunctionOfTheCamera) {
  StadiumCameraInputs in;
  in.kind = 1;
  in.preset = 0;
  in.target_x = 0.0f;
  in.target_z = 5000.0f;
  in.pitch = -0.2f;
  StadiumParts a = stadium_parts_for(in);
  StadiumParts b = stadium_parts_for(in);
  for (int r = 0; r < kStadiumPartRows; ++r) {
    EXPECT_EQ(a.rows[r].visible, b.rows[r].visible);
    EXPECT_EQ(a.rows[r].dropped, b.rows[r].dropped);
  }
  // Broadcast preset 0 near the centre: rows 2 and 3 and the back stand go,
  // both near stands (flags 12 | 3) go, the pitch cut takes row 0.
  EXPECT_EQ(a.result, 0);
  EXPECT_FALSE(a.rows[2].visible);
  EXPECT_FALSE(a.rows[11].visible);
  EXPECT_FALSE(a.rows[8].visible);
  EXPECT_FALSE(a.rows[9].visible);
  EXPECT_FALSE(a.rows[0].visible);
  EXPECT_TRUE(a.rows[10].visible);
  EXPECT_EQ(a.rows[14].visible, a.rows[8].visible);
  // Looking level: no pitch cut.
  in.pitch = 0.0f;
  EXPECT_TRUE(stadium_parts_for(in).rows[0].visible);
  // Preset 12 gives -1 and hides by direction.
  in.preset = 12;
  in.dx = 0.5f;
  StadiumParts c = stadium_parts_for(in);
  EXPECT_EQ(c.result, -1);
  EXPECT_FALSE(c.rows[9].visible);
  EXPECT_TRUE(c.rows[8].visible);
  // Kind 25 with no flags: the kind-flags rule switches the shadow pass off.
  StadiumCameraInputs k;
  k.kind = 25;
  k.kind_part_flags = 0x1;
  StadiumParts d = stadium_parts_for(k);
  EXPECT_EQ(d.shadow_pass, 0);
  EXPECT_FALSE(d.rows[11].visible);
  EXPECT_FALSE(d.rows[18].visible);
  EXPECT_EQ(d.rows[8].flag0, 1);
}

// ---- chants ----

TEST_F(CrowdTest, FirstChantIsTeamZerosAndChantsRotateAtLeastFiveSecondsApart) {
  v().crowd_levels[0] = v().crowd_levels[1] = 3;
  v().team_list_ids[0] = 2;   // base 207
  v().team_list_ids[1] = 62;  // base 337
  v().supporter_mode = 0;     // the teams alternate
  start_crowd_director();
  v().s0 = 4;
  v().s1 = 1;
  v().period = 0;
  v().clock_running = 1;
  // The opening predicate holds after 240 calls: the first chant, team 0's.
  frame(300);
  std::vector<Request> chants;
  for (const Request& r : of_kind(Req::Stream))
    if (r.channel == 3) chants.push_back(r);
  ASSERT_EQ(chants.size(), 1u);
  EXPECT_GE(chants[0].id, 207u);
  EXPECT_LE(chants[0].id, 211u);
  // The attack-deep predicate holds at once, but a chant runs 5 s at least.
  v().events[0].player = 5;
  v().players[5].x = 9500.0f;
  int started = chants[0].frame;
  frame(600);
  std::vector<Request> stops;
  for (const Request& r : of_kind(Req::StopSlot))
    if (r.channel == 3) stops.push_back(r);
  ASSERT_FALSE(stops.empty());
  EXPECT_GE(stops[0].frame - started, 5 * 60);
}

TEST_F(CrowdTest, ChantBasesFromTheClassAndTheTeam) {
  EXPECT_EQ(chant_file_base(1, 2), 162);
  EXPECT_EQ(chant_file_base(2, 0), 82);
  EXPECT_EQ(chant_file_base(3, 2), 207);
  EXPECT_EQ(chant_file_base(3, 62), 337);
  EXPECT_EQ(chant_file_base(2, 210), 172);
  EXPECT_EQ(chant_file_base(2, 218), 367);
  EXPECT_EQ(chant_file_base(2, 220), 87);
  EXPECT_EQ(chant_file_base(2, 243), 367);
  EXPECT_EQ(chant_file_base(2, 230), 82);
}

// ---- reactions ----

TEST_F(CrowdTest, StartSoundsAgainEvery120TicksWhileTheEventStays) {
  start_crowd_director();
  v().events[0].code = 12;
  frame(250);
  const std::uint32_t start = crowd_sound_id(4);
  ASSERT_NE(start, 0u);
  EXPECT_EQ(calls_of(start), 3);
}

TEST_F(CrowdTest, AReactionWhoseSoundIsHeldElsewhereDoesNothing) {
  start_crowd_director();
  frame();
  // Tags 22 (corner, supporters: CLAP_01) and 15 (passing move: CLAP_01 for
  // supporters with random 0) could both want CLAP_01; hold it by tag 22.
  v().s0 = 4;
  v().s1 = 4;
  v().s2 = 14;
  frame();
  ReactionRecord* corner = reaction_record(22);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->index, 0);
  const std::uint32_t clap = crowd_sound_id(26);
  EXPECT_EQ(calls_of(clap), 1);
  // The goal-kick reaction (tag 19) is not shared with it; the corner holds
  // its clap until the corner ends.
  v().s1 = 1;
  frame();
  EXPECT_EQ(of_kind(Req::Stop).back().id, clap);
}

TEST_F(CrowdTest, EnabledClearMeansEveryReactionStepsButNothingSounds) {
  v().play_mode = 10;
  start_crowd_director();
  v().s0 = 4;
  v().s1 = 7;
  v().events[0].code = 12;
  frame(10);
  for (const Request& r : of_kind(Req::Call)) {
    EXPECT_EQ(r.id, g_crowd_director.loops[r.id == g_crowd_director.loops[0].id ? 0 : 1].id)
        << "only the loops start";
  }
  EXPECT_NE(reaction_record(4)->index, kReactionNone);  // the goal reaction detected
}

TEST_F(CrowdTest, ScriptedGoalGivesWhistleRoarAndBedInOrder) {
  v().crowd_levels[0] = v().crowd_levels[1] = 2;
  install_match_sound_cues();
  v().s0 = 4;
  v().s1 = 0;
  play_match_sound_cue(12);
  play_referee_cue(0);
  frame(60);
  v().s1 = 1;
  v().clock_running = 1;
  frame(120);
  // The goal: the referee's whistle, the situation's cue every frame, the crowd.
  v().s1 = 7;
  v().toucher = 5;
  v().restart_taker = 5;
  play_referee_cue(1);
  for (int f = 0; f < 60; ++f) {
    play_match_sound_cue(11);
    frame();
  }
  EXPECT_EQ(calls_of(0x8405001e), 1);
  EXPECT_EQ(calls_of(0x8405001f), 1);
  EXPECT_EQ(calls_of(crowd_sound_id(0)), 1);  // the bed, from the start
  const std::uint32_t roar = crowd_sound_id(29);
  ASSERT_NE(roar, 0u);
  EXPECT_EQ(calls_of(roar), 1);
  std::vector<Request> goal_streams;
  for (const Request& r : of_kind(Req::Stream))
    if (r.channel == 1) goal_streams.push_back(r);
  ASSERT_EQ(goal_streams.size(), 1u);
  EXPECT_EQ(crowd_state(), 29);
}

}  // namespace
