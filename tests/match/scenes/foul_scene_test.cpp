// The called foul: which scene a card level gives and where the match goes
// after it, the booked foul's scene played through to its free kick with
// the referee's card on the frames of his card motion, and the fallback
// when the scene's motion set cannot be had.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/data/mesh.h"
#include "match/actions/contest/foul_queries.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/injury_records.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/foul_scene_states.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/shootout_scenes.h"
#include "match/scenes/stoppage_handlers.h"
#include "writers/demo_motions.h"
#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"

namespace {

constexpr std::uint8_t kOffender = 15;  // side 1
constexpr std::uint8_t kVictim = 7;     // side 0

// The motion banks and the key table go with each test, so later tests
// start without them.
struct MotionWorldCleanup {
  ~MotionWorldCleanup() {
    free_motion_bank(5);
    kvtest::reset_motion_world();
  }
};

// A world with the demo catalogue's motions and the stoppage handlers.
void reset_foul_world(int fps_kind, std::uint32_t seed = 4242) {
  reset_random_streams();
  reset_screen_fade();  // the stoppage's fades wait on it
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  kvtest::reset_match_world(seed, fps_kind);
  // A formation of its own: without one every formation cell is the first,
  // on the side's own goal line, and the defenders' restart walks start in
  // the net.
  kvtest::give_sides_default_formation_cells();
  install_stoppage_handlers();
  kvtest::start_open_play();
}

void call_foul_at(float x, float z, std::uint8_t card_level) {
  kvtest::call_foul_at(kOffender, kVictim, x, z, card_level);
  ASSERT_EQ(get_game_state(1), kSituationFoul);
}

// The referee's character model on the generated officials' body (three
// levels of detail are enough for the officials' model kind).
struct RefereeModel {
  std::vector<std::vector<std::uint8_t>> bodies;
  MeshData parts[3];
  CharacterModel* model = nullptr;
  RefereeModel() {
    for (int i = 0; i < 3; ++i) {
      writers::HumanoidOptions o;
      o.key = 0x4f464630u + static_cast<std::uint32_t>(i);
      bodies.push_back(writers::write_mesh_data(writers::make_official_body(o)));
      parts[i] = MeshData{bodies.back().data(), static_cast<std::uint32_t>(bodies.back().size())};
    }
    model = charmodel_create(g_match_players.slots[0].motion_slot);
    model->kind = 2;
    charmodel_set_body(model, parts, 3, MeshData{});
    charmodel_build_instance(model);
  }
  ~RefereeModel() { reset_character_models(); }
  // Sub-part n drawn in every level of detail the model has.
  bool shows(int n) const {
    bool all = true;
    for (const InstancePart& p : model->instance->parts) {
      const RuntimeMesh* c = p.copy.get();
      all = all && c && static_cast<std::size_t>(n + 1) < c->part_bytes_b.size() && c->part_bytes_b[n + 1] == 1;
    }
    return all;
  }
};

SquadPlayer& squad_of_id(std::uint8_t id) {
  const MatchPlayer& p = g_match_players.slots[id];
  return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
}

class FoulScene : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { MotionWorldCleanup{}; }
};

// A card scene staged with the match random stream set to each state in
// turn until the offender takes the wanted part (the draws of his part come
// first in the staging); false when none of the first states gives it.
// before_call runs on the fresh world before the foul is called, and
// before_staging on the frame before the scene is staged.
struct StagingHooks {
  std::function<void()> before_call, before_staging;
};
bool stage_card_part(int fps_kind, int key, std::uint8_t level, std::uint8_t kind,
                     const std::function<bool()>& wanted, float fx = -1500.0f, float fz = 1200.0f,
                     const StagingHooks& hooks = {}) {
  for (std::uint32_t w = 1; w <= 200; ++w) {
    reset_foul_world(fps_kind);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
    if (!kvtest::register_scene_motion_set(key)) return false;
    if (hooks.before_call) hooks.before_call();
    kvtest::call_foul_at(kOffender, kVictim, fx, fz, level);
    if (!kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000)) return false;
    g_stoppage_scene.scene_kind = kind;
    if (!kvtest::run_match_frames_until([] { return get_game_state(2) == 3; }, 1000)) return false;
    if (hooks.before_staging) hooks.before_staging();
    set_match_random_state(w * 2654435761u);
    kvtest::run_match_frames(1);
    if (get_game_state(2) == 4 && wanted()) return true;
  }
  return false;
}

// The offender's own part in a card scene is drawn: he stands, walks away
// or brings the ball. Standing, the referee comes to him.
bool offender_stands() {
  return !(g_stoppage_scene.flags & stoppage_flag::kWalkAway) && !(g_stoppage_scene.flags2 & stoppage_flag2::kBallPart);
}

// Card level, penalty or not and what the reactions left (an injured
// victim lying down, a confrontation or a rare reaction wanted): the scene
// kind, its motion set and where the stoppage hands over when no motion set
// arrives (the scene dropped).
TEST(FoulSceneKind, CardLevelAndPenaltyGiveKindAndHandOver) {
  const MotionWorldCleanup cleanup;
  enum Wanted : std::uint8_t { kNothing, kInjured, kConfront, kRare };
  struct Case {
    const char* name;
    std::uint8_t level;
    std::uint8_t yellows_before;
    bool in_box;
    Wanted wanted;
    std::uint8_t kind;
    int bank_key;
    std::uint8_t hand_over;
  };
  const Case cases[] = {
      {"plain foul", kCardNone, 0, false, kNothing, kSceneNone, 0, kSituationFreeKick},
      {"plain foul in the box", kCardNone, 0, true, kNothing, kScenePenalty, 81, kSituationPenalty},
      {"warning", kCardWarning, 0, false, kNothing, kSceneCardLevel2, 76, kSituationFreeKick},
      {"warning in the box", kCardWarning, 0, true, kNothing, kScenePenalty, 81, kSituationPenalty},
      {"first yellow", kCardYellow, 0, false, kNothing, kSceneFirstYellow, 74, kSituationFreeKick},
      {"second yellow", kCardYellow, 1, false, kNothing, kSceneSendingOff, 80, kSituationFreeKick},
      {"red", kCardRed, 0, false, kNothing, kSceneSendingOff, 80, kSituationFreeKick},
      {"plain foul, victim injured", kCardNone, 0, false, kInjured, kSceneVictimInjured, 78, kSituationInjury},
      {"warning, victim injured", kCardWarning, 0, false, kInjured, kSceneVictimInjured, 78, kSituationInjury},
      {"first yellow, victim injured", kCardYellow, 0, false, kInjured, kSceneYellowInjured, 75, kSituationInjury},
      {"plain foul, confrontation", kCardNone, 0, false, kConfront, kSceneConfrontation, 76, kSituationFreeKick},
      {"second yellow, confrontation", kCardYellow, 1, false, kConfront, kSceneConfrontation, 83, kSituationFreeKick},
      {"red, confrontation", kCardRed, 0, false, kConfront, kSceneConfrontation, 82, kSituationFreeKick},
      {"plain foul, rare reaction", kCardNone, 0, false, kRare, kSceneRareReaction, 76, kSituationFreeKick},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_foul_world(0);
    squad_of_id(kOffender).yellow_count = k.yellows_before;
    // Side 1 defends +x: its penalty area is beyond x 9241.
    call_foul_at(k.in_box ? 11000.0f : 2000.0f, 300.0f, k.level);
    EXPECT_EQ(foul_gives_penalty(), k.in_box ? 1 : 0);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 1; }, 5));
    StoppageScene& s = g_stoppage_scene;
    // What the whistle's reactions leave for the kind choice.
    if (k.wanted == kInjured) {
      g_match_players.state.injury_pending = 1;
      g_match_players.state.injured_player = kVictim;
      s.injury_level = 1;
      MatchPlayer& v = g_match_players.slots[kVictim];
      v.action_state = kActPlayerDown;
      v.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    }
    if (k.wanted == kConfront) s.flags |= stoppage_flag::kConfrontation;
    if (k.wanted == kRare) s.flags = static_cast<std::uint8_t>((s.flags & ~stoppage_flag::kConfrontation) | stoppage_flag::kRareReaction);
    if (k.wanted == kNothing) s.flags &= static_cast<std::uint8_t>(~(stoppage_flag::kConfrontation | stoppage_flag::kRareReaction));
    // The kind is chosen as the reactions end.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000));
    EXPECT_EQ(s.scene_kind, k.kind);
    EXPECT_EQ(foul_scene_bank_key(s.scene_kind), k.bank_key);
    // No motion set arrives here: the scene is dropped and the restart
    // follows (the injury stoppage first when the victim lies injured).
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 600));
    EXPECT_EQ(get_game_state(1), k.hand_over);
    EXPECT_EQ(g_stoppage_scene.scene_kind, kSceneNone);
  }
}

// A first yellow card with its motion set in bank 5: the referee heads for
// the offender, shows the card on his card motion's frames, the figures
// leave their stoppage states and the free kick follows.
TEST_P(FoulScene, BookedFoulPlaysItsSceneThenTheFreeKick) {
  reset_foul_world(GetParam().fps_kind);
  ASSERT_TRUE(kvtest::register_scene_motion_set(74));
  call_foul_at(-1500.0f, 1200.0f, kCardYellow);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 1; }, 5));
  kvtest::run_match_frames(2);
  EXPECT_EQ(g_match_players.slots[0].action_state, 225);
  EXPECT_EQ(g_match_players.slots[kOffender].action_state, 50);
  // By the end of the players' reactions nearly everybody has been taken
  // over by the stoppage.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000));
  int in_72 = 0;
  for (int id = 1; id <= 22; ++id) in_72 += g_match_players.slots[id].action_state == 72;
  EXPECT_GE(in_72, 15);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
  EXPECT_EQ(g_stoppage_scene.scene_kind, kSceneFirstYellow);
  // The scene: the card comes up (yellow part 4) in the referee's hand, on
  // his model as in the scene record, and the scene may be skipped from
  // then on.
  const RefereeModel referee;
  ASSERT_EQ(referee.model->state, 2);
  ASSERT_FALSE(referee.shows(4)) << "the officials' set-up hides the card";
  bool card_shown = false;
  const int fps = g_sim_rate.sim_fps;
  {
    const kvtest::OutputRecorder rec;
    for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      kvtest::run_match_frames(1);
      const bool bit = model_parts_shown(0) & (1u << 4);
      card_shown = card_shown || bit;
      ASSERT_EQ(referee.shows(4), bit) << "frame " << f;
    }
    // Half a second after the card is raised the offender's caption comes up.
    const std::vector<kvtest::RecordedOutput> captions = rec.of(kvtest::Out::kHudPlayerCaption);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].a, player_slot(kOffender));
  }
  EXPECT_TRUE(card_shown);
  EXPECT_TRUE(g_stoppage_scene.flags & stoppage_flag::kSkippable);
  // The test world has no scene file to load: slot 5 is marked as holding
  // one, as a loaded scene would leave it.
  g_resource_slots.slots[5].file_id = 0x10380u + 110u;
  {
    const kvtest::OutputRecorder rec;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 4 * fps));
    // The scene hands the camera back to open play and lets its file go.
    const std::vector<kvtest::RecordedOutput> cams = rec.of(kvtest::Out::kCameraKind);
    ASSERT_FALSE(cams.empty());
    EXPECT_EQ(cams.front().a, 0);
    EXPECT_FALSE(rec.of(kvtest::Out::kHudCaptionOff).empty()) << "the card caption goes with the scene";
  }
  EXPECT_EQ(g_resource_slots.slots[5].file_id, 0u);
  EXPECT_EQ(g_resource_slots.slots[5].block, nullptr);
  // A card hands over through the foul's replay (return code 4); with no
  // replay recorded the free kick follows at once.
  EXPECT_EQ(g_match_players.state.replay_bytes[0], 4);
  EXPECT_EQ(get_game_state(1), kSituationFreeKick);
  EXPECT_EQ(model_parts_shown(0), 0u) << "the card is put away at the scene's end";
  for (int n : {1, 2, 3, 4, 9, 10}) EXPECT_FALSE(referee.shows(n)) << n;
  EXPECT_EQ(g_match_players.slots[0].action_state, 224);
  for (int id = 1; id <= 22; ++id) {
    if (squad_of_id(static_cast<std::uint8_t>(id)).on_sheet) {
      EXPECT_NE(g_match_players.slots[id].action_state, 72) << id;
    }
  }
  // The free kick is taken and play goes on, nobody left on his walk to
  // the restart places.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; }, 60 * fps));
  kvtest::run_match_frames(5 * fps);
  // A defender who runs on into his net after the kick walks back out of
  // it in the same state, by open play's own draws: that walk is not one
  // left over from the restart.
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    EXPECT_FALSE(p.action_state == kActWalkToRestart && p.sub_state != sub_code(WalkToRestartStep::kBackFromNet)) << id;
  }
}

// A skip button pressed before the card is raised does nothing; pressed
// once the scene is skippable it ends the scene at once.
TEST_P(FoulScene, SkipButtonEndsTheSceneOnceTheCardIsRaised) {
  reset_foul_world(GetParam().fps_kind);
  ASSERT_TRUE(kvtest::register_scene_motion_set(74));
  call_foul_at(-1500.0f, 1200.0f, kCardYellow);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
  auto press = [] {
    for (auto& r : g_match_pads.records) r.pressed = kSceneSkipButtons;
    situation_6_update();
    for (auto& r : g_match_pads.records) r.pressed = 0;
  };
  press();
  ASSERT_FALSE(g_stoppage_scene.flags & stoppage_flag::kSkippable);
  EXPECT_EQ(get_game_state(2), 4) << "the scene was cut before the card";
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [] { return (g_stoppage_scene.flags & stoppage_flag::kSkippable) || get_game_state(2) != 4; }, 8 * fps));
  ASSERT_EQ(get_game_state(2), 4);
  const std::uint32_t at = g_stoppage_scene.scene_frames;
  ASSERT_LT(at, static_cast<std::uint32_t>(5 * fps)) << "the card came too late to show the skip";
  press();
  EXPECT_EQ(get_game_state(2), 5);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 3 * fps));
  EXPECT_EQ(get_game_state(1), kSituationFreeKick);
}

// A foul called on the contact whose injury roll left the victim down (hurt,
// or staying down) stops play for him: from the whistle his injury is the
// pending one, he lies through the reactions, and the injury stoppage
// follows the foul. A victim nobody marked is not waited for.
TEST_P(FoulScene, FoulOnAMarkedVictimStopsPlayForHim) {
  struct Case {
    const char* name;
    bool injury, down;
    std::uint8_t next;
  };
  for (const Case& k : {Case{"hurt", true, true, kSituationInjury}, Case{"staying down", false, true, kSituationInjury},
                        Case{"not marked", false, false, kSituationFreeKick}}) {
    SCOPED_TRACE(k.name);
    reset_foul_world(GetParam().fps_kind);
    g_match_settings.injuries = 1;
    MatchPlayer& v = g_match_players.slots[kVictim];
    const InjuryMarker mark{1, v.id, static_cast<std::uint8_t>(v.team & 1), v.squad_slot};
    if (k.injury) g_match_injuries.injury = mark;
    if (k.down) g_match_injuries.down = mark;
    v.action_state = kActPlayerDown;
    v.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    call_foul_at(-1500.0f, 1200.0f, kCardNone);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 1; }, 5));
    EXPECT_EQ(g_match_players.state.injury_pending, k.down ? 1 : 0);
    if (k.down) {
      EXPECT_EQ(g_match_players.state.injured_player, kVictim);
    }
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 40 * g_sim_rate.sim_fps));
    EXPECT_EQ(get_game_state(1), k.next);
  }
}

// A pending injury stands once the players' reactions end, unless its
// player lies down after a fall: that one waits for the injury stoppage.
TEST_P(FoulScene, PendingInjuryStandsUnlessItsPlayerLiesDown) {
  struct Case {
    const char* name;
    bool lying_down;
  };
  for (const Case& k : {Case{"on his feet", false}, Case{"lying down", true}}) {
    SCOPED_TRACE(k.name);
    reset_foul_world(GetParam().fps_kind);
    constexpr std::uint8_t kInjured = 3;
    call_foul_at(-1500.0f, 1200.0f, kCardNone);
    g_match_players.state.injury_pending = 1;
    g_match_players.state.injured_player = kInjured;
    MatchPlayer& p = g_match_players.slots[kInjured];
    if (k.lying_down) {
      p.action_state = kActPlayerDown;
      p.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    }
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 1; }, 5));
    // The last frame of the reactions.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) != 1; }, 1000));
    if (k.lying_down) {
      ASSERT_EQ(p.action_state, kActPlayerDown);
    }
    EXPECT_EQ(g_match_players.state.injury_pending, k.lying_down ? 1 : 0);
    // With no scene, a bystander still lying hurt waits in the players-down
    // stoppage; one on his feet has his injury and the free kick follows.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 600));
    EXPECT_EQ(get_game_state(1), k.lying_down ? kSituationPlayersDown : kSituationFreeKick);
    if (k.lying_down) {
      EXPECT_EQ(g_match_flow.restart_kind, kRestartKindTaken);
    }
  }
}

// The same foul played twice gives the same match, frame for frame.
TEST_P(FoulScene, SameFoulSameMatch) {
  auto play = [] {
    reset_foul_world(GetParam().fps_kind);
    kvtest::register_scene_motion_set(74);
    call_foul_at(-1500.0f, 1200.0f, kCardYellow);
    kvtest::run_match_frames(14 * g_sim_rate.sim_fps);
    return kvtest::capture_match();
  };
  const kvtest::MatchSnapshot a = play();
  const kvtest::MatchSnapshot b = play();
  EXPECT_EQ(kvtest::first_difference(a, b), "");
}

// With no motion set to be had the booked foul's scene ends within two
// seconds of its load and the free kick follows.
TEST_P(FoulScene, MissingSceneSetEndsTheSceneWithinTwoSeconds) {
  reset_foul_world(GetParam().fps_kind);
  free_motion_bank(5);
  call_foul_at(-1500.0f, 1200.0f, kCardYellow);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 2; }, 1000));
  EXPECT_EQ(g_stoppage_scene.scene_kind, kSceneFirstYellow);
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 2 * fps + 2));
  EXPECT_EQ(g_stoppage_scene.scene_kind, kSceneNone);
  EXPECT_EQ(g_stoppage_scene.card_level, kCardNone);
  EXPECT_EQ(get_game_state(1), kSituationFreeKick);
}

// The scene a foul plays, put in place of the one chosen as the players'
// reactions end (before its motion set is loaded).
void play_scene_kind(std::uint8_t kind, std::uint16_t flags2) {
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000));
  ASSERT_EQ(g_stoppage_scene.load_step, 0);
  g_stoppage_scene.scene_kind = kind;
  g_stoppage_scene.flags2 |= flags2;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
}

// The victim-down scene in each of its four ways: the victim plays his fall,
// the offender beside him takes up his reaction on the victim's frame, and
// the victim is on his feet again before the scene ends; with a card the
// referee still shows it.
TEST_P(FoulScene, VictimDownGoesDownAndGetsUpBeforeTheSceneEnds) {
  struct Case {
    std::uint16_t flag;
    int victim_base;
    int offender_reply;  // 0: the offender plays his own variant from the start
    std::uint8_t level;
  };
  const Case cases[] = {
      {stoppage_flag2::kDownA, 55, 0, kCardNone},
      {stoppage_flag2::kDownB, 61, 62, kCardNone},
      {stoppage_flag2::kDownC, 57, 58, kCardNone},
      {stoppage_flag2::kDownD, 59, 60, kCardYellow},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.victim_base);
    reset_foul_world(GetParam().fps_kind);
    ASSERT_TRUE(kvtest::register_scene_motion_set(73));
    call_foul_at(-1500.0f, 1200.0f, k.level);
    play_scene_kind(kSceneVictimDown, k.flag);
    const MatchPlayer& v = g_match_players.slots[kVictim];
    const MatchPlayer& o = g_match_players.slots[kOffender];
    EXPECT_EQ(v.action_state, 50);
    EXPECT_EQ(v.sub_state, 10);
    EXPECT_EQ(o.action_state, 50);
    EXPECT_EQ(motion_player_of(v)->motion_id, pick_motion_variant(k.victim_base));
    if (k.offender_reply == 0) {
      EXPECT_EQ(motion_player_of(o)->motion_id, pick_motion_variant(56));
    }
    EXPECT_LT(std::hypot(o.x - v.x, o.z - v.z), 1500.0f) << "the offender is staged beside the victim";
    // The generated fall lies on the ground until the scene's cue, and the
    // get-up motion follows it.
    constexpr std::uint16_t kGetUpMotion = 595;
    bool replied = k.offender_reply == 0, fell = false, rose = false, stood = false;
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      kvtest::run_match_frames(1);
      const std::uint16_t vm = motion_player_of(v)->motion_id;
      fell = fell || vm == pick_motion_variant(k.victim_base);
      rose = rose || (fell && vm == kGetUpMotion);
      stood = stood || (rose && (vm == 447 || vm == 1161));
      if (k.offender_reply) replied = replied || motion_player_of(o)->motion_id == pick_motion_variant(k.offender_reply);
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(rose) << "the victim gets up";
    EXPECT_TRUE(stood) << "and stands before the scene ends";
    EXPECT_TRUE(replied) << "the offender reacts on the victim's frame";
    if (k.level == kCardYellow) {
      EXPECT_TRUE(g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised);
    }
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 4 * fps));
    EXPECT_NE(v.action_state, 50) << "the victim leaves the scene with it";
  }
}

// The injured-victim scenes: the offender stands behind the victim playing
// his scene motion, the victim turned across him, and the referee comes in
// to them; the scene plays to its end and the restart follows.
TEST_P(FoulScene, InjuredVictimScenesStageTheOffenderBehindHim) {
  struct Case {
    std::uint8_t kind;
    std::uint16_t flags2;
    std::uint8_t level;
    int key, offender_base;
    float behind;
    std::size_t extras;
    // The referee's scene motion, the offender's frame that cues it (-1:
    // he starts in it) and the motion that follows it (0: none).
    int referee_base, cue, referee_next;
  };
  const Case cases[] = {
      {kSceneVictimInjured, 0, kCardNone, 78, 162, 432.0f, 1, 114, 60, 0},
      {kSceneYellowInjured, stoppage_flag2::kYellowInjuredShort, kCardYellow, 75, 154, 752.0f, 1, 112, -1, 115},
      {kSceneYellowInjured, 0, kCardYellow, 75, 157, 1120.0f, 2, 113, 4, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offender_base);
    reset_foul_world(GetParam().fps_kind);
    ASSERT_TRUE(kvtest::register_scene_motion_set(k.key));
    // Field players by role (the extras are picked among them).
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
    call_foul_at(-1500.0f, 1200.0f, k.level);
    // The injured victim lies where he fell.
    MatchPlayer& down = g_match_players.slots[kVictim];
    down.action_state = kActPlayerDown;
    down.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    play_scene_kind(k.kind, k.flags2);
    const MatchPlayer& v = g_match_players.slots[kVictim];
    const MatchPlayer& o = g_match_players.slots[kOffender];
    const MatchPlayer& r = g_match_players.slots[0];
    EXPECT_EQ(o.action_state, 50);
    EXPECT_EQ(o.sub_state, 7);
    // The extras: opponents of the offender, one, or two in the longer
    // kind-5 scene, the second running in to play on the offender's frame.
    std::vector<const MatchPlayer*> extras;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state == 72 && p.sub_state == 7) extras.push_back(&p);
    }
    ASSERT_EQ(extras.size(), k.extras);
    for (const MatchPlayer* e : extras) EXPECT_NE(e->side, o.side);
    const MatchPlayer* runner = nullptr;
    for (const MatchPlayer* e : extras)
      if (player_entry(const_cast<MatchPlayer*>(e)).control->scene_motion == pick_motion_variant(159)) runner = e;
    EXPECT_EQ(runner != nullptr, k.extras == 2);
    EXPECT_EQ(r.action_state, 225);
    EXPECT_EQ(r.sub_state, 8);
    EXPECT_EQ(motion_player_of(o)->motion_id, pick_motion_variant(k.offender_base));
    EXPECT_NEAR(std::hypot(o.x - v.x, o.z - v.z), k.behind, 2.0f);
    EXPECT_GE(angle_distance(v.facing, o.facing), 0x4000 - 1) << "the victim is turned across him";
    const int fps = g_sim_rate.sim_fps;
    const std::uint16_t referee_motion = pick_motion_variant(k.referee_base);
    ASSERT_NE(referee_motion, kNoMotionVariant);
    EXPECT_EQ(motion_player_of(r)->motion_id == referee_motion, k.cue < 0);
    bool runner_played = false, referee_played = false, next_played = false;
    for (int f = 0; f < 12 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      kvtest::run_match_frames(1);
      if (runner) runner_played = runner_played || motion_player_of(*runner)->motion_id == pick_motion_variant(159);
      const std::uint16_t m = motion_player_of(r)->motion_id;
      if (!referee_played && m == referee_motion && k.cue >= 0) {
        // He takes it up on the offender's frame, not when his walk-in ends.
        EXPECT_GE(motion_player_of(o)->frame, static_cast<float>(k.cue));
        EXPECT_LT(motion_player_of(o)->frame, static_cast<float>(k.cue) + 4.0f);
      }
      referee_played = referee_played || m == referee_motion;
      if (k.referee_next) next_played = next_played || m == pick_motion_variant(k.referee_next);
    }
    if (runner) {
      EXPECT_TRUE(runner_played) << "the runner plays on the offender's frame 304";
    }
    EXPECT_TRUE(referee_played);
    EXPECT_EQ(next_played, k.referee_next != 0) << "the card is put away in its own motion";
    EXPECT_EQ((g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised) != 0, k.level != kCardNone)
        << "the card is raised only in the booked scenes";
    // No injury is pending here: the free kick follows the scene.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 4 * fps));
    EXPECT_EQ(get_game_state(1), kSituationFreeKick);
  }
}

// Whether a scene may take the offender: never near the lines, with an
// injury pending or while he walks off or brings the ball; kind 1 always,
// kind 2 on the -x half by the referee's facing, kind 0 by the referee's
// facing against his wanted angle; other kinds never.
TEST(FoulSceneFocus, FocusSceneAllowedByKindAndPlace) {
  const MotionWorldCleanup cleanup;
  reset_foul_world(0);
  call_foul_at(-1500.0f, 300.0f, kCardYellow);
  MatchPlayer& o = g_match_players.slots[kOffender];
  MatchPlayer& r = g_match_players.slots[0];
  struct Case {
    const char* name;
    float x, z;
    std::uint16_t referee_facing, wanted;
    bool injury;
    std::uint8_t flags;
    std::uint16_t flags2;
    bool kind[4];
  };
  const Case cases[] = {
      {"kind 0 lined up", -1500, 300, 0x8000, 0x8000 - 22386, false, 0, 0, {true, true, false, false}},
      {"kind 2 lined up", -1500, 300, 0x8000, 0x8000, false, 0, 0, {false, true, true, false}},
      {"kind 2 on +x ignores facing", 1500, 300, 0x8000, 0xc000, false, 0, 0, {false, true, true, false}},
      {"near the goal line", -11500, 300, 0x8000, 0x8000 - 22386, false, 0, 0, {false, false, false, false}},
      {"near the touch line", -1500, 6700, 0x8000, 0x8000 - 22386, false, 0, 0, {false, false, false, false}},
      {"injury pending", -1500, 300, 0x8000, 0x8000 - 22386, true, 0, 0, {false, false, false, false}},
      {"walking off", -1500, 300, 0x8000, 0x8000 - 22386, false, stoppage_flag::kWalkAway, 0, {false, false, false, false}},
      {"bringing the ball", -1500, 300, 0x8000, 0x8000 - 22386, false, 0, stoppage_flag2::kBallPart, {false, false, false, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    o.x = k.x;
    o.z = k.z;
    r.facing = k.referee_facing;
    o.wanted_angle = k.wanted;
    g_match_players.state.injury_pending = k.injury ? 1 : 0;
    g_stoppage_scene.flags = k.flags;
    g_stoppage_scene.flags2 = k.flags2;
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(focus_scene_allowed(kind), k.kind[kind]) << kind;
  }
}

// A first yellow card with a team-mate near the offender: when the
// referee's facing lets the scene take him, the team-mate walks in beside
// the referee and plays his reply on the referee's card motion.
TEST_P(FoulScene, FirstYellowExtraRepliesOnTheRefereesCardMotion) {
  int staged = 0;
  for (const float z : {-2400.0f, -1200.0f, 0.0f, 1200.0f, 2400.0f, 3600.0f}) {
    SCOPED_TRACE(z);
    // Only an offender who stands can have the team-mate beside the
    // referee; his part is drawn, so the stream is set until he stands.
    const auto place_mate = [z] {
      MatchPlayer& mate = g_match_players.slots[16];
      mate.x = -1500.0f + 600.0f;
      mate.z = z + 300.0f;
    };
    ASSERT_TRUE(stage_card_part(GetParam().fps_kind, 74, kCardYellow, kSceneFirstYellow, offender_stands, -1500.0f, z,
                                {place_mate, {}}));
    MatchPlayer* extra = nullptr;
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state == 72 && p.sub_state == 5) {
        EXPECT_EQ(extra, nullptr) << "one extra in kind 1";
        extra = &p;
      }
    }
    if (!extra) continue;
    ++staged;
    EXPECT_EQ(extra->side, g_match_players.slots[kOffender].side);
    EXPECT_TRUE(g_stoppage_scene.flags2 & stoppage_flag2::kExtraKind1);
    const MatchPlayer& r = g_match_players.slots[0];
    EXPECT_LT(std::hypot(extra->x - r.target_x, extra->z - r.target_z), 1500.0f) << "beside the referee's mark";
    bool cue = false, replied = false;
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      kvtest::run_match_frames(1);
      cue = cue || motion_player_of(r)->motion_id == 1442;
      replied = replied || (cue && motion_player_of(*extra)->motion_id == 1441);
    }
    EXPECT_TRUE(cue);
    EXPECT_TRUE(replied);
  }
  EXPECT_GT(staged, 0) << "no foul staged the team-mate";
}

// A sending-off: by a coin of three one or two team-mates of the offender
// walk in beside the referee's mark, and the offender's nearest opponent
// stands by the victim playing his scene motion; the scene ends with
// everyone gone on to the restart.
TEST_P(FoulScene, SendingOffStagesTeamMatesAndAnOpponentByTheVictim) {
  int mates = 0, opponents = 0;
  // The team-mates walk in on a coin of three and the referee's stance, so
  // the spots are tried under two seeds.
  for (const std::uint32_t seed : {4242u, 99u})
  for (const float z : {-2400.0f, -1200.0f, 0.0f, 1200.0f, 2400.0f, 3600.0f}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " z " + std::to_string(z));
    reset_foul_world(GetParam().fps_kind, seed);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
    ASSERT_TRUE(kvtest::register_scene_motion_set(80));
    MatchPlayer& mate = g_match_players.slots[16];
    mate.x = -1500.0f + 600.0f;
    mate.z = z + 300.0f;
    call_foul_at(-1500.0f, z, kCardRed);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
    ASSERT_EQ(g_stoppage_scene.scene_kind, kSceneSendingOff);
    const MatchPlayer& o = g_match_players.slots[kOffender];
    const int mates_before = mates;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state != 72 || p.sub_state != 5) continue;
      if (p.side == o.side) {
        ++mates;
      } else {
        ++opponents;
        EXPECT_EQ(motion_player_of(p)->motion_id, pick_motion_variant(414));
      }
    }
    // Whichever way the coin fell, a scene that marks its team-mates'
    // walk-in has one walking in.
    const bool marked = (g_stoppage_scene.flags2 & (stoppage_flag2::kExtraKind1 | stoppage_flag2::kExtrasKind2)) != 0;
    EXPECT_EQ(mates > mates_before, marked);
    const int fps = g_sim_rate.sim_fps;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 12 * fps));
    for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].action_state, 72) << id;
  }
  EXPECT_GT(mates, 0) << "no sending-off staged a team-mate";
  EXPECT_GT(opponents, 0) << "no sending-off staged the opponent by the victim";
}

// The confrontation: the offender and the victim square up, the referee
// comes in to them and, with a card, shows it on the offender's cue while
// two players walk in to join; everyone goes on to the restart after it.
TEST_P(FoulScene, ConfrontationSquaresUpAndTheCardFollowsItsCue) {
  struct Case {
    const char* name;
    std::uint8_t level;
    std::uint8_t yellows_before;
    std::uint16_t flags2;
    int key;
    std::size_t extras;
  };
  const Case cases[] = {
      {"no card", kCardNone, 0, 0, 76, 0},
      {"red", kCardRed, 0, stoppage_flag2::kRedConfrontation, 82, 2},
      {"second yellow", kCardYellow, 1, stoppage_flag2::kSecondYellowConfrontation, 83, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_foul_world(GetParam().fps_kind);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
    squad_of_id(kOffender).yellow_count = k.yellows_before;
    ASSERT_TRUE(kvtest::register_scene_motion_set(k.key));
    call_foul_at(-1500.0f, 1200.0f, k.level);
    play_scene_kind(kSceneConfrontation, k.flags2);
    const MatchPlayer& o = g_match_players.slots[kOffender];
    const MatchPlayer& v = g_match_players.slots[kVictim];
    const MatchPlayer& r = g_match_players.slots[0];
    EXPECT_EQ(o.action_state, 50);
    EXPECT_EQ(o.sub_state, 11);
    EXPECT_EQ(v.action_state, 50);
    EXPECT_EQ(v.sub_state, 11);
    EXPECT_EQ(r.action_state, 225);
    EXPECT_EQ(r.sub_state, 11);
    EXPECT_LT(std::hypot(o.x - v.x, o.z - v.z), 1000.0f) << "face to face";
    std::size_t extras = 0;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      extras += p.action_state == 72 && p.sub_state == 8;
    }
    EXPECT_EQ(extras, k.extras);
    const int fps = g_sim_rate.sim_fps;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) != 4; }, 12 * fps));
    EXPECT_EQ((g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised) != 0, k.level != kCardNone);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 4 * fps));
    // A sent-off offender is off the sheet and out of the picture instead.
    for (int id = 1; id <= 22; ++id) {
      if (!squad_of_id(static_cast<std::uint8_t>(id)).on_sheet) continue;
      EXPECT_NE(g_match_players.slots[id].action_state, 72) << id;
      EXPECT_NE(g_match_players.slots[id].action_state, 50) << id;
    }
  }
}

// The warning talk (no card, level 2) in its walk-in forms and the rare
// reaction: the offender and the referee come toward each other (the
// referee jogging in from afar to the rare reaction), each starts his scene
// motion on his own loop point, and the referee walks on once it has
// played; the scene then ends and the restart follows.
TEST_P(FoulScene, WarningTalkStartsOnTheWalksLoopPoints) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::uint16_t flag;
    int offender_motion, referee_motion;
    int referee_start;  // a motion id, or below 1000 the base of a scene variant
    std::uint16_t sub;  // both actors' sub-state
    int offender_next;  // the base the offender plays after his talk (0: not looked at)
  };
  const Case cases[] = {{"bit 11", kSceneCardLevel2, stoppage_flag2::kLevel2A, 67, 105, 1166, 6, 0},
                        {"bit 12", kSceneCardLevel2, stoppage_flag2::kLevel2B, 70, 128, 127, 9, 0},
                        {"bit 13, the ball brought", kSceneCardLevel2, stoppage_flag2::kLevel2C, 196, 129, 127, 9, 71},
                        {"bits 11 and 13: bit 11 is read first", kSceneCardLevel2,
                         stoppage_flag2::kLevel2A | stoppage_flag2::kLevel2C, 67, 105, 1166, 6, 0},
                        {"plain", kSceneCardLevel2, 0, 68, 106, 1166, 6, 0},
                        {"rare reaction", kSceneRareReaction, 0, 69, 125, 1036, 6, 0}};
  constexpr std::uint16_t kLevel2Bits =
      stoppage_flag2::kLevel2A | stoppage_flag2::kLevel2B | stoppage_flag2::kLevel2C | stoppage_flag2::kLevel2D;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_foul_world(GetParam().fps_kind);
    const kvtest::OutputRecorder rec;
    ASSERT_TRUE(kvtest::register_scene_motion_set(76));
    call_foul_at(-1500.0f, 1200.0f, kCardWarning);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000));
    g_stoppage_scene.scene_kind = k.kind;
    g_stoppage_scene.flags2 = static_cast<std::uint16_t>((g_stoppage_scene.flags2 & ~kLevel2Bits) | k.flag);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
    const MatchPlayer& o = g_match_players.slots[kOffender];
    const MatchPlayer& r = g_match_players.slots[0];
    // The ball brought up: the scene camera looks ahead of the offender at
    // the ball in his hands.
    ASSERT_EQ(rec.camera_targets().size(), k.offender_next == 71 ? 1u : 0u);
    if (k.offender_next == 71) {
      const kvtest::CameraTarget& t = rec.camera_targets()[0];
      EXPECT_NEAR(std::hypot(t.x - o.x, t.z - o.z), std::hypot(30.9f, 405.9f), 48.0f);
      EXPECT_FLOAT_EQ(t.y, -29.7f);
    }
    ASSERT_EQ(o.action_state, 50);
    EXPECT_EQ(o.sub_state, k.sub);
    EXPECT_EQ(motion_player_of(o)->motion_id, 1166);
    ASSERT_EQ(r.action_state, 225);
    EXPECT_EQ(r.sub_state, k.sub);
    EXPECT_EQ(motion_player_of(r)->motion_id,
              k.referee_start >= 1000 ? k.referee_start : pick_motion_variant(k.referee_start));
    const std::uint16_t om = pick_motion_variant(k.offender_motion), rm = pick_motion_variant(k.referee_motion);
    ASSERT_NE(om, kNoMotionVariant);
    ASSERT_NE(rm, kNoMotionVariant);
    const float start_gap = std::hypot(o.x - r.x, o.z - r.z);
    const bool brings_ball = (g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall) != 0;
    EXPECT_EQ(brings_ball, k.offender_next == 71) << "only the bit-13 offender brings the ball";
    bool offender_talked = false, referee_talked = false, walked_on = false, offender_next = false;
    bool ball_at_hands = false, card_motion = false;
    float talk_gap = 0.0f;
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < 10 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      kvtest::run_match_frames(1);
      const std::uint16_t rmo = motion_player_of(r)->motion_id;
      for (int card_base : {107, 110, 111, 112})
        card_motion = card_motion || (rmo >= kFirstCompositeMotion && rmo == pick_motion_variant(card_base));
      if (k.offender_next) {
        offender_next = offender_next || motion_player_of(o)->motion_id == pick_motion_variant(k.offender_next);
        ball_at_hands = ball_at_hands || (motion_player_of(o)->motion_id == om && motion_player_of(o)->frame >= 57.0f &&
                                          std::hypot(g_ball.m.x - o.x, g_ball.m.z - o.z) < 160.0f &&
                                          g_ball.m.y < -200.0f);
      }
      if (!offender_talked && motion_player_of(o)->motion_id == om) {
        offender_talked = true;
        talk_gap = std::hypot(o.x - r.x, o.z - r.z);
      }
      referee_talked = referee_talked || motion_player_of(r)->motion_id == rm;
      walked_on = walked_on || (referee_talked && r.sub_state == 4);
    }
    EXPECT_TRUE(offender_talked) << "the offender's talk starts on his walk's cue";
    EXPECT_TRUE(referee_talked) << "the referee's talk starts on his walk's cue";
    EXPECT_TRUE(walked_on) << "the referee walks on after the talk";
    EXPECT_LT(talk_gap, start_gap) << "they walk toward each other";
    EXPECT_FALSE(card_motion) << "a warning shows no card";
    if (k.offender_next) {
      EXPECT_TRUE(offender_next) << "he puts the ball down after handing it over";
      EXPECT_TRUE(ball_at_hands) << "the ball goes with his hands from the hand-over's frame 56";
    }
    EXPECT_FALSE(g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 6 * fps));
    EXPECT_NE(o.action_state, 50);
  }
}

// The scene walk loops: a walk-in started as late as frame 68 plays on
// inside its loop, and the loop points the scenes cue on lie inside it.
TEST(FoulSceneSets, SceneWalkLoopsPastItsLateStarts) {
  const MotionWorldCleanup cleanup;
  reset_random_streams();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  constexpr std::uint16_t kSceneWalk = 1166;
  const std::int32_t lo = motion_window_start(kSceneWalk), hi = motion_window_end(kSceneWalk);
  EXPECT_GT(g_motion_table.lengths[kSceneWalk], 68);
  EXPECT_LT(lo, hi);
  EXPECT_EQ(lo, 0) << "each lap passes frame 0";
  EXPECT_GT(hi, 68);
  for (int ratio : {500, 4411, 4705, 8529, 9411, 9705}) {
    const int f = frame_at_ratio(kSceneWalk, ratio, false);
    EXPECT_GE(f, lo) << ratio;
    EXPECT_LT(f, hi) << ratio;
  }
}

// A penalty given without a card: the offender, a team-mate and their
// keeper walk in around the referee and protest on his frames; the penalty
// follows the scene.
TEST_P(FoulScene, PenaltyAwardBringsTheOffendersSideToTheReferee) {
  reset_foul_world(GetParam().fps_kind);
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
  ASSERT_TRUE(kvtest::register_scene_motion_set(81));
  // Side 1 defends +x: its penalty area is beyond x 9241.
  call_foul_at(11000.0f, 300.0f, kCardNone);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
  ASSERT_EQ(g_stoppage_scene.scene_kind, kScenePenalty);
  std::vector<const MatchPlayer*> extras;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == 72 && p.sub_state == 9) extras.push_back(&p);
  }
  ASSERT_EQ(extras.size(), 3u);
  for (const MatchPlayer* e : extras) EXPECT_EQ(e->side, g_match_players.slots[kOffender].side) << int(e->id);
  EXPECT_NE(std::find(extras.begin(), extras.end(), &g_match_players.slots[kOffender]), extras.end());
  std::vector<bool> protested(extras.size(), false);
  const int fps = g_sim_rate.sim_fps;
  for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
    kvtest::run_match_frames(1);
    for (std::size_t i = 0; i < extras.size(); ++i) {
      const std::uint16_t m = motion_player_of(*extras[i])->motion_id;
      protested[i] = protested[i] || m == 1437 || m == 1438 || m == 1439;
    }
  }
  EXPECT_EQ(std::count(protested.begin(), protested.end(), true), 3) << "each protests on the referee's frame";
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 4 * fps));
  EXPECT_EQ(get_game_state(1), kSituationPenalty);
}

// A penalty given with a card: the offender turns away and protests, the
// referee runs in and books him on the offender's frame 40, and the
// offender's keeper (by the offender's corner of the box) or a team-mate
// runs in behind him and protests once the offender's protest has played to
// its frame 148.
TEST_P(FoulScene, CardedPenaltyBringsARunnerWhoProtestsOnTheOffendersFrame) {
  const struct {
    float z;
    bool keeper;
  } cases[] = {{1500.0f, true}, {300.0f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.z);
    reset_foul_world(GetParam().fps_kind);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
    ASSERT_TRUE(kvtest::register_scene_motion_set(81));
    call_foul_at(11000.0f, k.z, kCardYellow);
    play_scene_kind(kScenePenalty, 0);
    const MatchPlayer& o = g_match_players.slots[kOffender];
    std::vector<const MatchPlayer*> extras;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state == 72 && p.sub_state == 9) extras.push_back(&p);
    }
    ASSERT_EQ(extras.size(), 1u);
    const MatchPlayer& e = *extras[0];
    EXPECT_EQ(e.side, o.side);
    EXPECT_EQ(e.role == 0, k.keeper);
    EXPECT_EQ(motion_player_of(e)->motion_id, 1036);
    ASSERT_EQ(motion_player_of(o)->motion_id, pick_motion_variant(300));
    const MatchPlayer& r = g_match_players.slots[0];
    EXPECT_EQ(motion_player_of(r)->motion_id, 1036) << "the referee runs in with the card";
    bool protested = false, booked = false;
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      kvtest::run_match_frames(1);
      if (!protested && motion_player_of(e)->motion_id == pick_motion_variant(303)) {
        protested = true;
        EXPECT_GT(motion_player_of(o)->frame, 148.0f) << "not before the offender's cue";
      }
      if (!booked && motion_player_of(r)->motion_id == pick_motion_variant(123)) {
        booked = true;
        EXPECT_GE(motion_player_of(o)->frame, 40.0f) << "the referee's card follows the offender's frame 40";
      }
    }
    EXPECT_TRUE(protested);
    EXPECT_TRUE(booked);
    EXPECT_TRUE(g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 8 * fps));
    EXPECT_EQ(get_game_state(1), kSituationPenalty);
  }
}

// A victim standing on the offender as the booking's scene is staged is
// moved clear, to the side of the line from the offender to the referee's
// mark, never onto the offender.
TEST_P(FoulScene, CardSceneMovesAVictimOnTheOffenderClear) {
  MatchPlayer& v = g_match_players.slots[kVictim];
  const MatchPlayer& o = g_match_players.slots[kOffender];
  // With an offender who walks away the referee follows him and the line
  // runs far from where they stood; the offender's part is drawn, so the
  // stream is set until he stands.
  const auto onto_offender = [&] {
    v.x = o.x + 10.0f;
    v.z = o.z;
  };
  ASSERT_TRUE(stage_card_part(GetParam().fps_kind, 74, kCardYellow, kSceneFirstYellow, offender_stands, -1500.0f, 1200.0f,
                              {{}, onto_offender}));
  const MatchPlayer& r = g_match_players.slots[0];
  const float mx = (r.target_x + o.x) * 0.5f, mz = (r.target_z + o.z) * 0.5f;
  EXPECT_GT(std::hypot(v.x - o.x, v.z - o.z), 384.0f) << "clear of the offender";
  EXPECT_NEAR(std::hypot(v.x - mx, v.z - mz), 640.0f, 480.0f) << "beside the middle of the line";
}

// The card scenes' walking parts: an offender who walks away replies on his
// walk's key point while the referee walks or runs in after him and shows
// the card from his walk's cue; one who brings the ball replies once he is
// near the referee, who waits in his stance and then shows the card; after
// a straight red card he may walk the ball up to the waiting referee (the
// scene camera on it) and hand it over.
TEST_P(FoulScene, CardScenesWalkAwayOrBringTheBallToTheWaitingReferee) {
  enum Part { kBall, kWalkAway, kWalkUp };
  struct Case {
    const char* name;
    std::uint8_t level, kind;
    int key;
    Part part;
    float x, z;
  };
  const Case cases[] = {
      {"first yellow, the ball", kCardYellow, kSceneFirstYellow, 74, kBall, -1500.0f, 1200.0f},
      {"first yellow, walking away", kCardYellow, kSceneFirstYellow, 74, kWalkAway, -1500.0f, 1200.0f},
      {"straight red, the ball walked up", kCardRed, kSceneSendingOff, 80, kWalkUp, -1500.0f, -5000.0f},
  };
  const MatchPlayer& o = g_match_players.slots[kOffender];
  const MatchPlayer& r = g_match_players.slots[0];
  auto scene_motion = [](const MatchPlayer& p) { return player_entry(const_cast<MatchPlayer*>(&p)).control->scene_motion; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const kvtest::OutputRecorder rec;
    const bool staged = stage_card_part(GetParam().fps_kind, k.key, k.level, k.kind, [&] {
      const bool ball = g_stoppage_scene.flags2 & stoppage_flag2::kBallPart;
      switch (k.part) {
        case kBall: return ball && scene_motion(o) != 196;
        case kWalkAway: return (g_stoppage_scene.flags & stoppage_flag::kWalkAway) != 0;
        default: return ball && scene_motion(o) == 196;
      }
    }, k.x, k.z);
    ASSERT_TRUE(staged);
    ASSERT_EQ(o.action_state, 50);
    ASSERT_EQ(r.action_state, 225);
    EXPECT_EQ(motion_player_of(o)->motion_id, 1166);
    const std::uint16_t card = pick_motion_variant(107);
    ASSERT_NE(card, kNoMotionVariant);
    std::uint16_t reply = 0;
    switch (k.part) {
      case kBall:
        EXPECT_EQ(o.sub_state, 9);
        EXPECT_EQ(r.sub_state, 9);
        EXPECT_EQ(motion_player_of(r)->motion_id, pick_motion_variant(127)) << "he waits for the ball";
        EXPECT_NEAR(std::hypot(r.x - o.x, r.z - o.z), 384.0f + 1408.0f, 24.0f) << "placed D in front of him";
        reply = scene_motion(o) == 192 ? pick_motion_variant(192) : 1450;
        break;
      case kWalkAway:
        EXPECT_EQ(o.sub_state, 5);
        EXPECT_EQ(r.sub_state, 5);
        EXPECT_TRUE(scene_motion(r) == 111 || scene_motion(r) == 112);
        EXPECT_EQ(motion_player_of(r)->motion_id, scene_motion(r) == 112 ? 1166 : 1036);
        reply = scene_motion(o) == 192 ? pick_motion_variant(192) : 1450;
        break;
      case kWalkUp:
        EXPECT_EQ(o.sub_state, 9);
        EXPECT_EQ(r.sub_state, 9);
        EXPECT_TRUE(g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall);
        ASSERT_EQ(rec.camera_targets().size(), 1u) << "the scene camera looks at the ball he brings";
        EXPECT_FLOAT_EQ(rec.camera_targets()[0].y, -29.7f);
        reply = pick_motion_variant(195);
        break;
    }
    ASSERT_NE(reply, kNoMotionVariant);
    const std::uint16_t referee_cue =
        k.part == kWalkAway ? pick_motion_variant(scene_motion(r)) : pick_motion_variant(127);
    bool replied = false, cue_seen = false, card_from_start = false;
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      const std::uint16_t before = motion_player_of(r)->motion_id;
      kvtest::run_match_frames(1);
      if (!replied && motion_player_of(o)->motion_id == reply) {
        replied = true;
        if (k.part == kBall) {
          EXPECT_LE(std::hypot(r.x - o.x, r.z - o.z), 928.0f + 64.0f) << "near the referee";
        }
      }
      cue_seen = cue_seen || motion_player_of(r)->motion_id == referee_cue;
      if (before != card && motion_player_of(r)->motion_id == card) {
        EXPECT_TRUE(cue_seen);
        card_from_start = motion_player_of(r)->frame <= 2.0f;
      }
    }
    EXPECT_TRUE(replied);
    EXPECT_TRUE(g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised);
    if (k.part != kWalkAway) {
      EXPECT_TRUE(card_from_start) << "his card motion follows his stance from its first frame";
    }
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 8 * fps));
  }
}

// The carded penalty's victim, lying in his appeal: early in it he is
// staged on from frame 138 and gets up at 308; later, from 308 with three
// more rounds of its end, getting up at 366. A team-mate runs in and reacts
// as he gets up.
TEST_P(FoulScene, CardedPenaltyVictimGetsUpOnHisFramesAndAMateRunsToHim) {
  struct Case {
    float appeal_frame;
    float staged_frame;
    std::uint8_t rounds;
    float up_at, mate_cue;
  };
  const Case cases[] = {{100.0f, 138.0f, 255, 308.0f, 288.0f}, {200.0f, 308.0f, 3, 366.0f, 348.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.appeal_frame);
    reset_foul_world(GetParam().fps_kind);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : 1;
    ASSERT_TRUE(kvtest::register_scene_motion_set(81));
    ASSERT_GT(g_motion_table.lengths[1173], 366) << "the appeal reaches its last cue";
    call_foul_at(11000.0f, 300.0f, kCardYellow);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000));
    g_stoppage_scene.scene_kind = kScenePenalty;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 3; }, 1000));
    MatchPlayer& v = g_match_players.slots[kVictim];
    v.action_state = kActPlayerDown;
    v.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    v.speed = 0;
    set_motion_at_frame(motion_player_of(v), 1173, k.appeal_frame);
    kvtest::run_match_frames(1);
    ASSERT_EQ(get_game_state(2), 4);
    const MatchPlayer& o = g_match_players.slots[kOffender];
    EXPECT_EQ(v.action_state, 72);
    EXPECT_EQ(v.sub_state, 9);
    EXPECT_EQ(motion_player_of(v)->motion_id, 1173);
    EXPECT_NEAR(motion_player_of(v)->frame, k.staged_frame, 2.0f);
    EXPECT_EQ(v.work_byte_d, k.rounds);
    EXPECT_LT(std::hypot(v.x - o.x, v.z - o.z), 700.0f) << "beside the offender";
    const MatchPlayer* mate = nullptr;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (id != kVictim && p.action_state == 72 && p.sub_state == 9 && p.side == v.side) mate = &p;
    }
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(motion_player_of(*mate)->motion_id, 1033);
    bool up = false, mate_reacted = false;
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < 8 * fps && get_game_state(1) == kSituationFoul && get_game_state(2) == 4; ++f) {
      const float vf = motion_player_of(v)->frame;
      const std::uint8_t rounds = v.work_byte_d;
      kvtest::run_match_frames(1);
      if (!up && motion_player_of(v)->motion_id == 1442) {
        up = true;
        EXPECT_EQ(rounds == 255 ? 255 : 0, rounds) << "every round of the appeal's end played first";
        EXPECT_GE(vf + 2.0f, k.up_at);
      }
      if (!mate_reacted && motion_player_of(*mate)->motion_id == 1443) {
        mate_reacted = true;
        EXPECT_GE(vf + 2.0f, k.mate_cue);
        EXPECT_LT(std::hypot(mate->x - v.x, mate->z - v.z), 1700.0f) << "he has run in to him";
      }
    }
    EXPECT_TRUE(up);
    EXPECT_TRUE(mate_reacted);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 8 * fps));
    EXPECT_EQ(get_game_state(1), kSituationPenalty);
  }
}

// The injury scene's game-start byte at 5 turns kind 4's injured victim
// the other way round and steps the short kind-5 referee further back; the
// long kind-5 referee runs in with his notebook motion queued.
TEST_P(FoulScene, InjurySceneByteTurnsTheVictimAndStepsTheRefereeBack) {
  struct Case {
    std::uint8_t kind;
    std::uint16_t flags2;
    std::uint8_t level;
    int key;
    std::uint8_t byte;
    int victim_turn;  // victim facing minus offender facing, 0: not checked
    int victim_mirror;
    float referee_gap;  // from the offender, 0: not checked
  };
  constexpr std::uint16_t kShort = stoppage_flag2::kYellowInjuredShort;
  const Case cases[] = {
      {kSceneVictimInjured, 0, kCardNone, 78, 0, -0x5000, 1, 0.0f},
      {kSceneVictimInjured, 0, kCardNone, 78, 5, -0x6000, 0, 0.0f},
      {kSceneYellowInjured, kShort, kCardYellow, 75, 0, 0, -1, 0.0f},
      {kSceneYellowInjured, kShort, kCardYellow, 75, 5, 0, -1, 128.0f},
  };
  float gap_without = 0.0f;
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.byte));
    set_injury_scene_byte(k.byte);
    reset_foul_world(GetParam().fps_kind);
    ASSERT_TRUE(kvtest::register_scene_motion_set(k.key));
    call_foul_at(-1500.0f, 1200.0f, k.level);
    MatchPlayer& down = g_match_players.slots[kVictim];
    down.action_state = kActPlayerDown;
    down.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) >= 2; }, 1000));
    g_stoppage_scene.scene_kind = k.kind;
    g_stoppage_scene.flags2 |= k.flags2;
    g_stoppage_scene.victim_quadrant = 0;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 3; }, 1000));
    kvtest::run_match_frames(1);
    set_injury_scene_byte(0);
    const MatchPlayer& v = g_match_players.slots[kVictim];
    const MatchPlayer& o = g_match_players.slots[kOffender];
    const MatchPlayer& r = g_match_players.slots[0];
    if (k.victim_turn) {
      EXPECT_EQ(static_cast<std::uint16_t>(v.facing - o.facing), static_cast<std::uint16_t>(k.victim_turn));
      EXPECT_EQ(motion_player_of(v)->mirror, k.victim_mirror);
    }
    if (k.kind == kSceneYellowInjured && k.byte == 0) gap_without = std::hypot(r.x - o.x, r.z - o.z);
    if (k.referee_gap > 0.0f) {
      EXPECT_NEAR(std::hypot(r.x - o.x, r.z - o.z) - gap_without, k.referee_gap, 24.0f);
    }
  }
  // The long kind-5 scene queues the referee's notebook motion.
  reset_foul_world(GetParam().fps_kind);
  ASSERT_TRUE(kvtest::register_scene_motion_set(75));
  call_foul_at(-1500.0f, 1200.0f, kCardYellow);
  g_match_players.slots[kVictim].action_state = kActPlayerDown;
  g_match_players.slots[kVictim].sub_state = sub_code(PlayerDownStep::kLyingInjured);
  play_scene_kind(kSceneYellowInjured, 0);
  EXPECT_EQ(player_entry(&g_match_players.slots[0]).control->scene_motion, 113);
}

// The offender's reaction to the whistle: running on after a foul called
// back at the end of a played advantage he plays code 17 only when the
// referee lies within 90 degrees of his facing (75 or 1 otherwise); slowing
// from motion 106 he walks on in 908 as he turns away (code 50).
TEST_P(FoulScene, OffenderReactsToTheWhistleByHisRunAndTheCall) {
  struct Case {
    const char* name;
    bool called_back;
    bool toward_referee;
    std::int32_t speed;
    std::uint16_t motion;
    std::uint8_t codes[2];       // the codes he may take
    std::uint16_t motion_after;  // 0: not checked
  };
  const Case cases[] = {
      {"called back, facing the referee", true, true, 3000, 1033, {17, 17}, 0},
      {"called back, facing away", true, false, 3000, 1033, {75, 1}, 0},
      {"slowing from 106", false, true, 1000, 106, {50, 50}, 908},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_foul_world(GetParam().fps_kind);
    call_foul_at(-1500.0f, 1200.0f, kCardYellow);
    g_foul_watch.advantage.called_back = k.called_back ? 1 : 0;
    MatchPlayer& o = g_match_players.slots[kOffender];
    const MatchPlayer& r = g_match_players.slots[0];
    MatchPlayer& v = g_match_players.slots[kVictim];
    v.x = o.x - 600.0f;  // near him, not beside him
    v.z = o.z;
    const std::uint16_t to_r = angle_to_point(o.x, o.z, r.x, r.z);
    // The slow case turns away only on the second side of its coin: the
    // stream is set until it does.
    std::uint8_t code = 0;
    for (std::uint32_t w = 1; w <= 16; ++w) {
      set_match_random_state(w * 2654435761u);
      o.action_state = 50;
      o.sub_state = 0;
      o.speed = k.speed;
      set_motion(motion_player_of(o), k.motion, 0);
      o.facing = o.move_angle = static_cast<std::uint16_t>(k.toward_referee ? to_r : to_r + 0x8000);
      player_state_50_update(&o);
      code = player_entry(&o).control->reaction_code;
      if (code == k.codes[0] || code == k.codes[1]) break;
    }
    EXPECT_TRUE(code == k.codes[0] || code == k.codes[1]) << static_cast<int>(code);
    if (code == 17) {
      EXPECT_EQ(o.sub_state, 20);
    }
    if (k.motion_after) {
      EXPECT_EQ(motion_player_of(o)->motion_id, k.motion_after);
    }
  }
}

// The offender still inside his tackle's window when the whistle goes
// replies straight out of it: a protest to the referee (38), squaring up to
// the victim with a confrontation (21), and at a penalty his booking's
// protest (39) or the appeal to the referee (16); past the window he takes
// the ordinary replies.
TEST_P(FoulScene, OffenderStillInHisTackleRepliesStraightOutOfIt) {
  struct Case {
    const char* name;
    bool penalty;
    bool confrontation;
    std::uint8_t card;
    float frame;
    std::uint8_t code;  // 0: any code but the tackle's replies
    bool faces_referee;
  };
  const Case cases[] = {
      {"protest", false, false, kCardNone, 36.0f, 38, true},
      {"confrontation", false, true, kCardNone, 36.0f, 21, false},
      {"penalty without a card", true, false, kCardNone, 36.0f, 16, true},
      {"penalty with a booking", true, false, kCardYellow, 36.0f, 39, false},
      {"past the window", false, false, kCardNone, 60.0f, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_foul_world(GetParam().fps_kind);
    // A foul in the box the offender's side defends gives the penalty.
    float x = -1500.0f;
    if (k.penalty) {
      for (const float end : {-11500.0f, 11500.0f}) {
        reset_foul_world(GetParam().fps_kind);
        call_foul_at(end, 0.0f, k.card);
        if (foul_gives_penalty()) {
          x = end;
          break;
        }
      }
      ASSERT_TRUE(foul_gives_penalty());
    } else {
      call_foul_at(x, 1200.0f, k.card);
    }
    if (k.confrontation) g_stoppage_scene.flags |= stoppage_flag::kConfrontation;
    MatchPlayer& o = g_match_players.slots[kOffender];
    const MatchPlayer& r = g_match_players.slots[0];
    const MatchPlayer& v = g_match_players.slots[kVictim];
    g_match_flow.restart_taker = kOffender;
    o.action_state = 50;
    o.sub_state = 0;
    o.speed = 3000;
    set_motion_at_frame(motion_player_of(o), 725, k.frame);
    // Facing away from the referee, so a reply facing him has turned.
    o.facing = o.move_angle = static_cast<std::uint16_t>(angle_to_point(o.x, o.z, r.x, r.z) + 0x8000);
    player_state_50_update(&o);
    const std::uint8_t code = player_entry(&o).control->reaction_code;
    if (k.code == 0) {
      EXPECT_TRUE(code != 38 && code != 21 && code != 16 && code != 39) << static_cast<int>(code);
      continue;
    }
    EXPECT_EQ(code, k.code);
    const std::uint16_t want = o.wanted_angle;
    if (k.faces_referee) {
      EXPECT_EQ(want, angle_to_point(o.x, o.z, r.x, r.z));
    }
    if (k.confrontation) {
      EXPECT_EQ(want, angle_to_point(v.x, v.z, o.x, o.z));
    }
  }
}

// An actor's steps by his own frames: the ball he puts down (71) is knocked
// off to his side at frame 144 and the one he hands over (195) drops at
// 156; walking on after step 1 his next gesture steps through the pairs of
// the scene kind; his squaring-up (1038) holds until the victim's reply.
TEST_P(FoulScene, ActorStepsFollowTheirFrames) {
  MatchPlayer& o = g_match_players.slots[kOffender];
  MatchPlayer& v = g_match_players.slots[kVictim];
  auto set_up = [&](int key, std::uint8_t kind, std::uint8_t step) {
    reset_foul_world(GetParam().fps_kind);
    if (key) {
      ASSERT_TRUE(kvtest::register_scene_motion_set(key));
    }
    call_foul_at(-1500.0f, 1200.0f, kCardYellow);
    g_stoppage_scene.scene_kind = kind;
    set_game_state(2, step);
    o.action_state = 50;
  };
  // The ball let go.
  struct Release {
    int key, base;
    float frame;
    bool kicked;
  };
  for (const Release& k : {Release{76, 71, 143.0f, true}, Release{80, 195, 155.0f, false}}) {
    SCOPED_TRACE(k.base);
    set_up(k.key, kSceneCardLevel2, 4);
    const std::uint16_t m = pick_motion_variant(k.base);
    ASSERT_NE(m, kNoMotionVariant);
    o.sub_state = 8;
    set_motion_at_frame(motion_player_of(o), m, k.frame);
    g_stoppage_scene.flags |= stoppage_flag::kOffenderHoldsBall;
    player_state_50_update(&o);
    EXPECT_TRUE(g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall) << "held up to his frame";
    // At his hands: a short way ahead of him, over the ground until a
    // putting-down motion has lowered it.
    EXPECT_LT(std::hypot(g_ball.m.x - o.x, g_ball.m.z - o.z), 200.0f);
    if (!k.kicked) {
      EXPECT_LT(g_ball.m.y, -200.0f);
    }
    motion_player_of(o)->frame += 1.0f;
    player_state_50_update(&o);
    EXPECT_FALSE(g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall) << "let go on his frame";
    if (k.kicked) {
      EXPECT_GT(g_ball.m.speed, 0);
      EXPECT_FLOAT_EQ(g_ball.m.vertical_speed, -4000.0f);
    } else {
      EXPECT_EQ(g_ball.m.flight_state, 1);
      EXPECT_EQ(g_ball.m.speed, 0);
      EXPECT_FLOAT_EQ(g_ball.m.vertical_speed, 6000.0f);
      EXPECT_EQ(g_ball.m.direction, o.facing);
    }
  }
  // The next gesture on the walk.
  struct Walk {
    std::uint8_t kind, step;
    std::vector<int> codes;
  };
  const Walk walks[] = {{kSceneFirstYellow, 4, {25, 23, 24, 48}},
                        {kSceneSendingOff, 4, {25, 23, 8, 15, 10}},
                        {kSceneFirstYellow, 1, {6}},
                        {kSceneVictimDown, 4, {6}}};
  for (const Walk& k : walks) {
    SCOPED_TRACE(static_cast<int>(k.kind) * 10 + k.step);
    set_up(0, k.kind, k.step);
    o.sub_state = 19;
    player_entry(&o).control->reaction_code = 6;
    set_motion_at_frame(motion_player_of(o), 1166, 0.0f);
    motion_player_of(o)->played = kMotionPlayedToEnd;  // the walk has played through
    player_state_50_update(&o);
    EXPECT_EQ(o.sub_state, 4);
    const int code = player_entry(&o).control->reaction_code;
    EXPECT_NE(std::find(k.codes.begin(), k.codes.end(), code), k.codes.end()) << code;
  }
  // The squaring-up held, then answered.
  set_up(0, kSceneFirstYellow, 4);
  ASSERT_GT(g_motion_table.lengths[1038], 114);
  o.sub_state = 16;
  set_motion_at_frame(motion_player_of(o), 1038, 112.0f);
  player_state_50_update(&o);
  EXPECT_LT(motion_player_of(o)->frame, 72.0f) << "held until the victim replies";
  set_motion_at_frame(motion_player_of(v), 1037, 34.0f);
  set_motion_at_frame(motion_player_of(o), 1038, 90.0f);
  player_state_50_update(&o);
  EXPECT_GE(motion_player_of(o)->frame, 114.0f) << "on from 114 once he does";
}

// An offender in his advantage gesture (sub-state 2) breaks off after the
// ball once play goes on and his motion may be cut, but not while an
// advantage still runs.
TEST_P(FoulScene, AdvantageGestureBreaksOffAfterTheBallInPlay) {
  for (const bool advantage_running : {false, true}) {
    SCOPED_TRACE(advantage_running);
    reset_foul_world(GetParam().fps_kind);
    MatchPlayer& o = g_match_players.slots[kOffender];
    place_ball_at_rest(o.x + 600.0f, o.z);
    g_foul_watch.called.advantage_timer = advantage_running ? 30 : kNoFoulWatch;
    o.action_state = 50;
    o.sub_state = 2;
    set_motion_at_frame(motion_player_of(o), 1106, 50.0f);  // past its break-off frame 44
    player_state_50_update(&o);
    EXPECT_EQ(o.action_state == 50, advantage_running);
  }
}

// A player turning on his walk (state 72, sub-state 3) stops once he is
// within 512 of his mark and takes code 0 with his stop.
TEST_P(FoulScene, BystanderTurningWalkStopsAtHisMark) {
  reset_foul_world(GetParam().fps_kind);
  call_foul_at(-1500.0f, 1200.0f, kCardYellow);
  MatchPlayer& p = g_match_players.slots[3];
  p.action_state = 72;
  for (const float gap : {2000.0f, 400.0f}) {
    SCOPED_TRACE(gap);
    p.sub_state = 3;
    player_entry(&p).control->reaction_code = 255;
    set_motion(motion_player_of(p), 908, 0);
    p.target_x = p.x + gap;
    p.target_z = p.z;
    player_state_72_update(&p);
    EXPECT_EQ(p.sub_state, gap < 512.0f ? 1 : 3);
    if (gap < 512.0f) {
      EXPECT_EQ(player_entry(&p).control->reaction_code, 0);
    }
  }
}

// An actor heading fast off the pitch turns back in (code 26); one about to
// cross the line stops and walks back on in sub-state 14.
TEST_P(FoulScene, ActorLeavingThePitchTurnsOrWalksBackOn) {
  reset_foul_world(GetParam().fps_kind);
  ASSERT_TRUE(kvtest::register_scene_motion_set(74));
  call_foul_at(-1500.0f, 1200.0f, kCardYellow);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 4; }, 1000));
  MatchPlayer& o = g_match_players.slots[kOffender];
  ASSERT_EQ(o.action_state, 50);
  // Running out over the touch line, 300 beyond it.
  o.x = 0.0f;
  o.z = kTouchLineZ + 300.0f;
  o.sub_state = 4;
  const std::uint16_t out = angle_to_point(0.0f, 0.0f, 0.0f, 1000.0f);
  o.facing = o.move_angle = out;
  o.speed = 3000;
  o.vx = 0.0f;
  o.vz = 60.0f;
  o.target_x = 0.0f;
  o.target_z = kTouchLineZ + 3000.0f;
  kvtest::run_match_frames(1);
  EXPECT_EQ(o.sub_state, 14);
  EXPECT_EQ(o.speed, 0);
  EXPECT_EQ(motion_player_of(o)->motion_id, 447);
  EXPECT_EQ(player_entry(&o).control->scene_word, 0);
  EXPECT_EQ(o.wanted_angle, angle_to_point(o.x, o.z, 0.0f, 0.0f)) << "he turns back toward the centre spot";
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(kvtest::run_match_frames_until([&] { return o.sub_state != 14 || o.z < kTouchLineZ; }, 6 * fps));
}

INSTANTIATE_TEST_SUITE_P(Rates, FoulScene, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// The generated motion sets hold what the staging asks of them: each card
// kind's set has the referee's card motions, long enough to reach the
// frames the card comes on at.
TEST(FoulSceneSets, CardMotionsReachTheirCardFrames) {
  const MotionWorldCleanup cleanup;
  struct Need {
    int key;
    int base;
    int card_frame;
  };
  const Need needs[] = {{74, 107, 38}, {74, 111, 56}, {74, 112, 58}, {80, 110, 110}, {80, 107, 38}};
  reset_random_streams();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  for (const Need& n : needs) {
    SCOPED_TRACE(n.key * 1000 + n.base);
    ASSERT_TRUE(kvtest::register_scene_motion_set(n.key));
    const std::uint16_t m = pick_motion_variant(n.base);
    ASSERT_NE(m, kNoMotionVariant);
    EXPECT_GT(g_motion_table.lengths[m], n.card_frame);
  }
}

// Near a line the walk-off direction is turned back into the pitch.
TEST(FoulSceneWalkOff, WalkDirectionStaysInsideThePitch) {
  const MotionWorldCleanup cleanup;
  reset_foul_world(0);
  MatchPlayer& p = kvtest::place_player(5, 13000.0f, 8500.0f, 0);
  const PlayerTableEntry e = get_player(5);
  EXPECT_EQ(clamp_direction_into_pitch(e, 0, 2048.0f), 0x4000);
  EXPECT_EQ(clamp_direction_into_pitch(e, 0x6000, 2048.0f), 0x6000);
  p.x = 0.0f;
  p.z = 0.0f;
  EXPECT_EQ(clamp_direction_into_pitch(e, 0x1234, 2048.0f), 0x1234);
  p.z = -8000.0f;
  EXPECT_EQ(clamp_direction_into_pitch(e, 0x2000, 2048.0f), 0xc000);
}

}  // namespace

namespace {

// The referee's free-kick signal at a plain foul: running and facing +x
// after a foul by a side-0 player he turns to point behind him (code 55,
// motion 1008, target facing 0x8000); within 2048 of the offender after a
// card foul he walks to him, from farther he runs.
TEST(FoulReferee, SignalOrApproachByCardAndDistance) {
  const MotionWorldCleanup cleanup;
  reset_foul_world(0);
  call_foul_at(-1500.0f, 1200.0f, kCardNone);
  kvtest::run_match_frames(1);  // step 0
  g_stoppage_scene.offender_side = 0;
  g_stoppage_scene.flags = 0;
  MatchPlayer& r = g_match_players.slots[0];
  r.action_state = 225;
  r.sub_state = 13;
  r.facing = 0;
  r.speed = 3000;
  player_state_225_update(&r);
  EXPECT_EQ(get_player(0).control->reaction_code, 55);
  EXPECT_EQ(r.wanted_angle, 0x8000);
  player_state_225_update(&r);
  EXPECT_EQ(motion_player_of(r)->motion_id, 1008);
  // A booked foul: he heads for the offender, walking when near.
  for (const float gap : {1500.0f, 4000.0f}) {
    g_stoppage_scene.card_level = kCardYellow;
    r.sub_state = 13;
    const MatchPlayer& o = g_match_players.slots[kOffender];
    r.x = o.x - gap;
    r.z = o.z;
    player_state_225_update(&r);
    EXPECT_EQ(r.sub_state, gap < 2048.0f ? 14 : 15) << gap;
  }
}

}  // namespace
