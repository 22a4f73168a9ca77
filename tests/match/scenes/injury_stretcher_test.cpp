// The injury scene's stretcher on the generated installation, at both
// rates: the stoppage reads the stretcher and its clips through the game's
// load queue, puts it on the injured player as the four bearers are
// staged, and then it goes with the first bearer, brought on at the hands'
// height and set down by him; when he is taken off it is lifted again
// with him on it. The four bearers are drawn as scene staff
// dressed by their texture list; their motions walk them on from the near
// touch line, round the injured player and, when they carry him, off
// toward it. Each case checks that its handles lie within
// reach of the four bearers where the scene stands them, and that it goes
// with its resource slots when the scene ends, watched or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/fade.h"
#include "core/game_time.h"
#include "filesys/load_queue.h"
#include "filesys/middleware/thread_manager.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/scene_models.h"
#include "graphics/renderer/texture_registry.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/player_appearance.h"
#include "graphics/data/skeletal_anim.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_clock.h"
#include "match/core/out_of_play.h"
#include "match/core/ball.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/stoppage_scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/scene_script_figures.h"
#include "shell/console/pad_library.h"
#include "support/filesys_env.h"
#include "support/test_install.h"
#include "writers/scene_prop_writer.h"
#include "writers/stretcher_scene_motions.h"

namespace {

constexpr std::uint8_t kShowStep = 3;
constexpr int kStretcherClipSlot = 2;
constexpr std::uint32_t kSceneSkip = 0x1000;
// A bearer holds a handle within arm's reach of where he stands (pitch
// units, about 60 cm).
constexpr float kReach = 160.0f;

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

class InjuryStretcher : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
    // Clips are timed in seconds and played in frames, as the game's model
    // frame sets it up.
    set_animation_time_scale(kModelFrameRate);
  }
  void TearDown() override {
    for (int slot = 0; slot <= 5; ++slot) resource_slot_release(slot);
    set_scene_file_ids(nullptr, 0);
    kvtest::reset_motion_world();
    reset_character_models();
    init_load_queue(-1);
    init_animation_time_scale();
  }

  // A minor injury of player 5 found as the ball goes out for a throw-in;
  // `level` 1 takes him off for treatment, 2 leaves him on the sheet with
  // the bearers seen to him where he lies.
  static MatchPlayer& injured_at_throw_in(int level) {
    kvtest::reset_stoppage_world(GetParam().fps_kind);
    g_match_settings.injuries = 1;
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    // The scene's motion sets by key, as the match's preparation sets them.
    set_motion_key_table(kMotionSetKeyTable.data());
    MatchPlayer& p = g_match_players.slots[5];
    SquadPlayer& q = squad_of(p);
    q.injury_kind = 4;
    q.injury_level = 5;
    q.injury_class = 1;
    q.injury_flag = 1;
    q.injury_frame = period_end_frame(g_match_frame.period, g_match_clock.frames_left) - 60 * g_sim_rate.sim_fps;
    set_ball_state(kBallTouched);
    g_ball.prev_x = 3000.0f;
    g_ball.prev_z = 8736.0f;
    kvtest::place_ball(3000.0f, kBallRestHeight, 8800.0f);
    record_ball_touch(16);
    g_match_flow.out_toucher = 16;
    EXPECT_GT(handle_ball_out(), 0);
    g_stoppage_scene.injury_level = static_cast<std::uint8_t>(level);
    g_stoppage_scene.injury_level_drawn = 1;
    // His figure's model, shown.
    charmodel_create(p.motion_slot);
    return p;
  }

  // One frame with the fade drawn and the load queue served.
  static void frame(std::uint32_t pressed = 0) {
    g_pad_library.states[0].pressed = pressed;
    kvtest::run_scenario_frames(1);
    g_pad_library.states[0].pressed = 0;
    run_load_queue();
    adxm_exec_main();
  }
  static bool run_to_show(int seconds) {
    for (int i = 0; i < seconds * g_sim_rate.sim_fps; ++i) {
      if (get_game_state(1) == kSituationInjury && get_game_state(2) == kShowStep) return true;
      frame();
    }
    return false;
  }

  kvtest::FilesysEnv env;
};

// Where a point of the stretcher's own frame stands on the pitch.
void on_pitch(const ScenePropSlot& prop, const std::array<float, 3>& h, float& x, float& z) {
  const plat::D3DXMATRIX& m = prop.matrix;
  const float px = h[0] * m.m[0][0] + h[1] * m.m[1][0] + h[2] * m.m[2][0] + m.m[3][0];
  const float pz = h[0] * m.m[0][2] + h[1] * m.m[1][2] + h[2] * m.m[2][2] + m.m[3][2];
  x = -5.0f * px;
  z = 5.0f * pz;
}

// Each bearer, where his motion has taken him, has his handle in reach.
void expect_handles_in_reach(const ScenePropSlot& prop) {
  const auto handles = writers::stretcher_handles();
  for (int n = 0; n < writers::kStretcherHandles; ++n) {
    float x = 0, z = 0, hx = 0, hz = 0;
    bearer_place(situation_script_entry(n), x, z);
    on_pitch(prop, handles[static_cast<std::size_t>(n)], hx, hz);
    EXPECT_LT(std::hypot(hx - x, hz - z), kReach)
        << "bearer " << n << " at " << x << "," << z << ", handle at " << hx << "," << hz;
  }
}

// The stretcher's height in the scene (prop units, negative up).
float stretcher_height() {
  ModelInstance* model = stretcher_prop().model;
  if (!model || model->node_sets.empty()) return 0.0f;
  AnimPlayer& pose = model->node_sets[0].pose;
  anim_evaluate_pose(&pose);
  anim_build_world(&pose);
  anim_build_matrices(&pose);
  return model->node_sets[0].nodes[0].matrix.m[3][1];
}

TEST_P(InjuryStretcher, TheStretcherLiesInTheBearersHandsAndGoesWithTheScene) {
  const struct {
    const char* name;
    int level;
    bool carried;
    int skip_at;
  } cases[] = {{"carried off", 1, true, -1}, {"seen to", 2, false, -1}, {"carried off, skipped", 1, true, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer& p = injured_at_throw_in(c.level);
    ASSERT_TRUE(run_to_show(30)) << "the injury scene was never shown";
    ASSERT_EQ(g_injury_stoppage.stretcher, 1);
    ASSERT_EQ(g_injury_stoppage.taken_off, c.carried ? 1 : 0);
    const ScenePropSlot& prop = stretcher_prop();
    ASSERT_NE(prop.model, nullptr) << "the stretcher was not made from its scene file";
    EXPECT_EQ(prop.place_step, 1) << "not put on the injured player";
    ASSERT_NE(resource_slot(kStretcherClipSlot), nullptr);
    EXPECT_EQ(resource_slot(kStretcherClipSlot)->file_id, scene_file_id(35)) << "its clips are not in slot 2";
    EXPECT_GT(scene_model_clip_rate(prop.model), 0.0f) << "its clip does not fit its node";
    frame();
    ASSERT_EQ(get_game_state(2), kShowStep);
    float lead_x = 0, lead_z = 0;
    bearer_place(situation_script_entry(0), lead_x, lead_z);
    EXPECT_EQ(prop.model->enabled, 1);
    EXPECT_FLOAT_EQ(prop.position[0], -0.2f * lead_x) << "not with the first bearer";
    EXPECT_FLOAT_EQ(prop.position[2], 0.2f * lead_z) << "not with the first bearer";
    // Each bearer has a handle in reach.
    expect_handles_in_reach(prop);
    // Between the handles, where the bearers stand him, lies the injured
    // player's place.
    const auto handles = writers::stretcher_handles();
    float fx = 0, fz = 0, bx = 0, bz = 0;
    on_pitch(prop, handles[0], fx, fz);
    on_pitch(prop, handles[2], bx, bz);
    const float ahead = lead_z - situation_script_entry(0)->z;
    EXPECT_GT(p.x, std::min(fx, bx));
    EXPECT_LT(p.x, std::max(fx, bx));
    EXPECT_GT(p.z + ahead, std::min(fz, bz));
    EXPECT_LT(p.z + ahead, std::max(fz, bz));
    // Brought on at the hands' height (above 60 cm).
    ASSERT_FALSE(prop.model->node_sets.empty());
    EXPECT_LT(stretcher_height(), -30.0f);
    // The bearers are drawn: each a built scene-staff model of body 104,
    // read from the data, shown where he stands, with the scene texture
    // list of the first bearer's kit variant registered; their motions run.
    for (int n = 0; n < kSceneScriptFigures; ++n) {
      SCOPED_TRACE(n);
      const SceneScriptFigure* e = situation_script_entry(n);
      const CharacterModel* m = charmodel_of(kSceneScriptModelBase + n);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(e->model, m);
      EXPECT_EQ(m->state, 2);
      EXPECT_EQ(m->kind, kSceneStaffKind);
      EXPECT_EQ(m->look.body_id, kSceneStaffBody);
      EXPECT_NE(body_model_part(m, 0).bytes, nullptr) << "his body was not read";
      EXPECT_EQ(m->visible, 1);
      EXPECT_EQ(m->lod_lock, 1);
      EXPECT_FLOAT_EQ(m->position[0], e->x);
      EXPECT_FLOAT_EQ(m->position[2], e->z);
    }
    const int variant = situation_script_entry(0)->model->look.head_number_b;
    EXPECT_EQ(g_scene_models.texture_file, scene_file_id(kSceneTextureListFile + variant % kSceneTextureLists));
    EXPECT_NE(TexGet(kSceneStaffTexture), nullptr) << "the scene texture list is not registered";
    const float started = situation_script_entry(0)->frame;
    frame();
    EXPECT_GT(situation_script_entry(0)->frame, started);
    // The scene ends (watched, or skipped), and the stretcher goes with it.
    for (int n = 0; n < 30 * g_sim_rate.sim_fps && get_game_state(1) == kSituationInjury; ++n)
      frame(n == c.skip_at ? kSceneSkip : 0);
    EXPECT_NE(get_game_state(1), kSituationInjury) << "the scene did not end";
    EXPECT_EQ(stretcher_prop().model, nullptr);
    for (const int slot : {0, 2}) EXPECT_EQ(g_resource_slots.slots[slot].block, nullptr) << slot;
    // The bearers' models, their body and their texture list go too.
    for (int n = 0; n < kSceneScriptFigures; ++n) EXPECT_EQ(charmodel_of(kSceneScriptModelBase + n), nullptr) << n;
    EXPECT_EQ(TexGet(kSceneStaffTexture), nullptr);
    EXPECT_EQ(g_char_caches.bodies[kBodySlots - 1].refs, 0);
  }
}

// The bearers' motions take them on from the near touch line (ahead of
// them) to their places round the injured player, where they are by the
// lift, and those who carry him off then walk toward that touch line; the
// others stay by him. The stretcher stays in their hands all the way.
TEST_P(InjuryStretcher, TheBearersComeOnReachHimAndCarryHimOffTowardTheTouchLine) {
  // Pitch units: at his place, and the least way carried off by the end.
  constexpr float kAtPlace = 24.0f, kCarriedOff = 600.0f;
  for (const bool carried : {true, false}) {
    SCOPED_TRACE(carried ? "carried off" : "seen to");
    injured_at_throw_in(carried ? 1 : 2);
    ASSERT_TRUE(run_to_show(30)) << "the injury scene was never shown";
    ASSERT_EQ(g_injury_stoppage.stretcher, 1);
    frame();
    const ScenePropSlot& prop = stretcher_prop();
    ASSERT_NE(prop.model, nullptr);
    float start[kSceneScriptFigures] = {}, lifted[kSceneScriptFigures] = {}, last[kSceneScriptFigures] = {};
    bool arrived = false, step_changed = false;
    for (int n = 0; n < kSceneScriptFigures; ++n) {
      const SceneScriptFigure* e = situation_script_entry(n);
      float x = 0, z = 0;
      bearer_place(e, x, z);
      start[n] = z - e->z;
      EXPECT_NEAR(x, e->x, 1.0f) << n;
      EXPECT_GT(start[n], 0.9f * writers::kBearerWalkOnDistance) << "bearer " << n << " does not come on from the touch line";
    }
    int frames = 0;
    while (get_game_state(1) == kSituationInjury && g_injury_stoppage.stretcher && frames++ < 30 * g_sim_rate.sim_fps) {
      expect_handles_in_reach(prop);
      const float motion_frame = situation_script_entry(0)->frame;
      for (int n = 0; n < kSceneScriptFigures; ++n) {
        const SceneScriptFigure* e = situation_script_entry(n);
        float x = 0, z = 0;
        bearer_place(e, x, z);
        // Straight on and off, never beside the way.
        EXPECT_NEAR(x, e->x, 1.0f) << n;
        if (!arrived && motion_frame >= writers::kBearerArriveFrame) lifted[n] = z - e->z;
        last[n] = z - e->z;
      }
      if (motion_frame >= writers::kBearerArriveFrame) arrived = true;
      step_changed = step_changed || get_game_state(2) != kShowStep;
      frame();
    }
    ASSERT_TRUE(arrived) << "the scene ended before the bearers reached him";
    EXPECT_TRUE(step_changed);
    for (int n = 0; n < kSceneScriptFigures; ++n) {
      SCOPED_TRACE(n);
      EXPECT_LT(std::fabs(lifted[n]), kAtPlace) << "not at his place round the injured player at the lift";
      if (carried) EXPECT_GT(last[n], kCarriedOff) << "not carried off toward the touch line";
      else EXPECT_LT(std::fabs(last[n]), kAtPlace) << "did not stay by him";
    }
  }
}

// The injured player's own motions fit the bearers'. Carried off, he lies
// where he fell until they set the stretcher down by him, is lifted with
// it and then goes with them: his root keeps its place beside the first
// bearer's on every frame, so he stays on the stretcher. Seen to, he stays
// where he lies and is on his feet before the scene is over. The stretcher
// is carried on in the bearers' hands and set down by him, never dragged
// along the ground.
TEST_P(InjuryStretcher, TheInjuredPlayerGoesOffOnTheStretcherOrGetsUpWhenSeenTo) {
  // Pitch units of drift allowed; render units of height.
  constexpr float kOnPath = 2.0f, kStood = 30.0f;
  for (const bool carried : {true, false}) {
    SCOPED_TRACE(carried ? "carried off" : "seen to");
    MatchPlayer& p = injured_at_throw_in(carried ? 1 : 2);
    // His model built as the bearers' are, so that it can be posed.
    CharacterModel* model = charmodel_of(p.motion_slot);
    ASSERT_NE(model, nullptr);
    std::uint8_t record[kSceneAppearanceBytes] = {};
    record[kSceneRecordHeight] = 180;
    setup_scene_model(model, kSceneStaffKind, record);
    ASSERT_TRUE(run_to_show(30)) << "the injury scene was never shown";
    start_scene_model(model);
    // He lies injured through the scene, as a player hurt in play does.
    p.action_state = kActPlayerDown;
    p.sub_state = static_cast<std::uint8_t>(PlayerDownStep::kLyingInjured);
    ASSERT_EQ(model->state, 2);
    const MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(mp->motion_id, carried ? writers::kInjuredCarriedMotion : writers::kInjuredSeenToMotion);
    if (carried) {
      EXPECT_EQ(p.facing, situation_script_entry(0)->heading) << "he does not lie the bearers' way";
    }
    const float fell_x = p.x, fell_z = p.z;
    // His root, and the first bearer's, on the pitch and (his) over it.
    const auto his_place = [&](float& x, float& z, float& y) {
      pose_player_from_motion(p.id);
      x = p.x;
      z = p.z;
      posed_root_place(model, p.facing, x, z);
      y = model->instance->node_sets[0].pose.nodes->world_position.y;
    };
    float x = 0, z = 0, lying_y = 0, y = 0;
    his_place(x, z, lying_y);
    const SceneScriptFigure* lead = situation_script_entry(0);
    const float beside_x = lead->x - p.x, beside_z = lead->z - p.z;
    EXPECT_LT(stretcher_height(), -30.0f) << "not carried on";
    bool set_down = false, lifted = false;
    int frames = 0;
    const int most = 30 * g_sim_rate.sim_fps;
    while (get_game_state(1) == kSituationInjury && get_game_state(2) == kShowStep && frames++ < most) {
      frame();
      if (get_game_state(2) != kShowStep) break;
      EXPECT_FLOAT_EQ(p.x, fell_x);
      EXPECT_FLOAT_EQ(p.z, fell_z);
      his_place(x, z, y);
      float bx = 0, bz = 0;
      bearer_place(lead, bx, bz);
      const float motion_frame = mp->frame;
      if (carried && motion_frame >= writers::kBearerArriveFrame) {
        EXPECT_NEAR(bx - x, beside_x, kOnPath) << "at frame " << motion_frame << ": not with the stretcher";
        EXPECT_NEAR(bz - z, beside_z, kOnPath) << "at frame " << motion_frame << ": not with the stretcher";
      } else {
        EXPECT_NEAR(x, fell_x, kOnPath) << "at frame " << motion_frame;
        EXPECT_NEAR(z, fell_z, kOnPath) << "at frame " << motion_frame;
      }
      EXPECT_NEAR(lead->frame, motion_frame, 0.01f) << "his motion is not in step with the bearers'";
      const float height = stretcher_height();
      if (motion_frame < writers::kBearerArriveFrame) {
        EXPECT_LT(height, -30.0f) << "dragged on at " << motion_frame;
      }
      if (!set_down && motion_frame >= writers::kStretcherDownFrame) {
        set_down = true;
        EXPECT_GT(height, -5.0f) << "not set down by him";
      }
      if (!lifted && motion_frame >= writers::kBearerLiftEndFrame) {
        lifted = true;
        if (carried) {
          EXPECT_LT(height, -30.0f) << "not lifted to the hands";
          EXPECT_NEAR(y - lying_y, writers::kStretcherCarryHeight, 3.0f) << "not lifted on the stretcher";
        } else {
          EXPECT_GT(height, -5.0f) << "not left on the ground";
        }
      }
    }
    EXPECT_TRUE(lifted) << "the scene ended before the lift";
    if (carried) {
      EXPECT_GT(std::hypot(x - fell_x, z - fell_z), 600.0f) << "not carried off";
    } else {
      EXPECT_GT(lying_y - y, kStood) << "not on his feet at the scene's end";
    }
    for (int n = 0; n < 30 * g_sim_rate.sim_fps && get_game_state(1) == kSituationInjury; ++n) frame();
    free_scene_model(model);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, InjuryStretcher, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
