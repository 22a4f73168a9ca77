/*
 * Builds match situations by writing straight into the shared match globals, then plays real match
 * frames on them. A scene starts from a reset, which rebuilds the world and would wipe earlier
 * placements; the placers then overwrite single players, the ball, possession or game state, and
 * the frame runner goes on from there. Predicted ball path and player geometry are derived from
 * positions, so the ball placers and the scenario-player placer work them out again at the end.
 * Scenes with motions need the motion world set up first, since the banks and tables are loaded
 * into memory it starts afresh.
 */
#include "match/harness/scenario.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>


#include "frontend/controller_config.h"
#include "match/actions/shared/player_geometry.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/match_officials.h"
#include "graphics/characters/character_model.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/loose_ball.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/offside.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "writers/humanoid_writer.h"
#include "writers/demo_manifest.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/player_appearance.h"
#include "core/packed_block.h"
#include "modes/boot_data.h"
#include "modes/match_rosters.h"
#include "modes/team_tactics.h"
#include "match/core/referee_records.h"
#include "match/harness/match_harness.h"
#include "match/core/match_frame.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/pitch_condition.h"
#include "match/core/pitch_zones.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/motion/motion_player.h"
#include "match/core/team_data.h"
#include "core/fade.h"
#include "core/memory_area.h"
#include "graphics/characters/motion_banks.h"
#include "match/motion/motion_table.h"
#include "writers/demo_motions.h"

namespace kvtest {
namespace {
constexpr std::uint8_t kOutfieldRole = 5;
constexpr float kParkedX = 9000.0f;
}  // namespace

void reset_scenario(std::uint32_t seed, int fps_kind) {
  reset_match_world(seed, fps_kind);
  for (int team = 0; team < 2; ++team) {
    SideMatchSetup& setup = g_team_data.setups[team];
    // Only the row of the formation in use is written, and the remainder keeps the index inside
    // the table.
    for (int i = 0; i < kLineupSize; ++i) setup.roles[setup.formation % kFormationCount][i] = i == 0 ? 0 : kOutfieldRole;
  }
  start_open_play();
  reset_referee_and_control_records();
  g_match_officials = MatchOfficialTraits{};
  g_controller_slots = ControllerSlotTable{};
  g_match_scores = MatchScores{};
  screen_fade_clear();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const float g = id < 12 ? -1.0f : 1.0f;
    // Each side stands in a file 600 apart: remainders 1 to 10 give z -2400 to 3000, and ids 11
    // and 22 (remainder 0) give -3000, so no two men share a spot.
    place_player(static_cast<std::uint8_t>(id), g * kParkedX, static_cast<float>((id % 11) * 600 - 3000),
                 id < 12 ? 0 : kHalfTurn);
    p.action_state = 0;
    p.collision_class = 0;
    p.speed = 0;
  }
  place_ball(0.0f, kBallRestHeight, 0.0f);
  // This comes last because distances and bearings are measured between the ball and players
  // placed above.
  refresh_player_geometry();
}

void open_play_with_team_on_ball(int team_on_ball, std::uint32_t seed, int fps_kind) {
  reset_scenario(seed, fps_kind);
  set_game_state(1, kSituationOpenPlay);
  // A 0 marks the side that has the ball. The mask keeps the index at 0 or 1, so team 1 clears
  // entry 1 and sets entry 0.
  g_ball_play.out_of_possession[team_on_ball & 1] = 0;
  g_ball_play.out_of_possession[(team_on_ball & 1) ^ 1] = 1;
  g_ball_play.keeper_ball_flag = 0;
  // The count is scaled to the logic rate, so it has to follow the reset that is given the rate.
  g_computer_players.in_play_ticks = static_cast<std::uint8_t>(scaled_frames(16));
}

void open_play_with_players_on_wings(std::uint32_t seed, int fps_kind) {
  reset_scenario(seed, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationOpenPlay);
  // Starting at 2 and passing over 12 leaves players 1 and 12 where the reset parked them.
  for (std::uint8_t id = 2; id <= 22; ++id) {
    if (id == 12) continue;
    // Odd ids go to the +z wing and even ids to the -z wing. Ids 11 apart get the same x (2 and 13
    // both -10000) but differ in parity, so they land on opposite wings.
    const float wing = (id % 2 ? 1.0f : -1.0f) * (kTouchLineZ - 600.0f);
    place_player(id, -12000.0f + 1000.0f * static_cast<float>(id % 11), wing);
  }
}

MatchPlayer& place_defender_in_way(float x, float z, float ahead, float out) {
  constexpr std::uint8_t kDefenderInWay = 16;
  // He stays on the pitch, short of the goal line.
  constexpr float kShortOfGoalLine = 512.0f;
  // Only the distance along the pitch is capped; the sideways one is not, so the caller picks an
  // `out` that suits z. From (1000, 800) the defaults give (2500, 1800), and from z 0 the man goes
  // to -1000.
  const float dx = std::min(x + ahead, kGoalLineX - kShortOfGoalLine);
  MatchPlayer& d = place_player(kDefenderInWay, dx, z > 0.0f ? z + out : z - out, kHalfTurn);
  simulate_ball_frames(kPredictionFrames);
  update_play_zone_codes();
  return d;
}

// Every field of the struct is written, defaults included: a call that names only id and place
// also stops the player and clears his action state, sub-state and contact kind.
MatchPlayer& place_scenario_player(const ScenarioPlayer& s) {
  MatchPlayer& p = place_player(s.id, s.x, s.z, s.facing);
  p.speed = s.speed;
  p.action_state = s.action_state;
  p.sub_state = s.sub_state;
  p.collision_class = s.collision_class;
  // A figure without a motion player gets his place and states but no motion.
  if (motion_player_of(p)) {
    motion_player_of(p)->motion_id = s.motion;
    motion_player_of(p)->frame = 0.0f;
    motion_player_of(p)->active = 1;
  }
  refresh_player_geometry();
  return p;
}

void place_moving_ball(float x, float y, float z, std::uint16_t direction, std::int32_t speed) {
  place_ball(x, y, z);
  g_ball.m.direction = direction;
  g_ball.m.speed = speed;
  // The previous position is put 64 back along the direction, so the ball looks already under way.
  // Direction 0 from x -1800 gives a previous x of -1864 and leaves z as it is.
  g_ball.prev_x = x - static_cast<float>(dir_step_x(direction, 64));
  g_ball.prev_z = z - static_cast<float>(dir_step_z(direction, 64));
  // Height grows downward here: a y at or past the ground height is a rolling ball, while a
  // smaller one is in the air and keeps the flight state place_ball left.
  if (y >= kBallOnGroundHeight) g_ball.m.flight_state = kBallRolling;
  // The path is worked out from position, speed and flight state, so all of them must be set by
  // now.
  simulate_ball_frames(prediction_length());
  refresh_player_geometry();
}

void place_ball_held_path(float x, float y, float z, std::uint16_t direction, std::int32_t speed) {
  place_moving_ball(x, y, z, direction, speed);
  // The path just simulated is overwritten over its full length. Any later simulation, such as the
  // one in place_defender_in_way, puts a moving path back and ends the hold.
  for (int i = 0; i < kPredictionFrames; ++i) {
    g_ball.prediction.x[i] = x;
    g_ball.prediction.y[i] = y;
    g_ball.prediction.z[i] = z;
    g_ball.prediction.direction[i] = direction;
    g_ball.prediction.speed[i] = speed;
    g_ball.prediction.vertical_speed[i] = 0;
  }
}

MatchPlayer& place_pass_to_receiver() {
  constexpr std::uint8_t kPasser = 3, kReceiver = 7;
  constexpr std::uint8_t kPassReceivingState = 11;
  constexpr std::uint16_t kPassInFlight = 1;
  MatchPlayer& r = place_scenario_player(
      {.id = kReceiver, .x = 1500.0f, .z = 0.0f, .facing = kHalfTurn, .action_state = kPassReceivingState});
  r.control_kind = 2;
  place_moving_ball(-1800.0f, kBallRestHeight, 0.0f, 0, 9000);
  // The aim point is the receiver's own spot, and the touch record below names the passer one
  // frame ago, so the ball counts as a pass just struck rather than merely a moving ball.
  g_pass_aim_point = PassAimPoint{1500, 0};
  g_ball.arrival_frames = 60;
  g_loose_ball.frames_since_touch = 1.0f;
  g_ball_play.touch_ids[0] = kPasser;
  g_ball_play.out_of_possession[1] = 1;
  g_ball.state = kPassInFlight;
  g_active_player_pair[0] = {.active = kReceiver, .second = kPasser};
  refresh_player_geometry();
  return r;
}

void refresh_player_geometry() { update_all_player_geometry(); }

void run_scenario_frames(int n) {
  for (int i = 0; i < n; ++i) {
    match_frame();
    draw_screen_fade();
  }
}

namespace {
// The body-shape tables loaded into memory that has since been set up
// afresh are gone with it: they are forgotten, never freed (a free of a
// block from the memory before would release whatever lies there now).
void forget_body_shape_tables() {
  GraphicsStartupState& st = g_graphics_startup;
  // No block means no tables were loaded, so there is nothing to forget.
  if (!st.body_shape.block) return;
  st.body_shape = StartupList{};
  st.body_shape_table = 0;
  st.anim_table[1] = 0;
  set_light_setup_lists(0, nullptr, 0);
  set_light_setup_lists(1, nullptr, 0);
}
}  // namespace

// The memory areas are set up first, which makes every earlier block stale; the pointers and
// tables that led into them are cleared before anything new is loaded. Body shapes therefore have
// to be loaded after this call, not before.
void reset_motion_world() {
  init_memory_areas();
  forget_body_shape_tables();
  switch_current_area(1);
  reset_motion_banks();
  reset_motion_table();
  // A hook left by an earlier test must not answer the banks registered from here on.
  set_motion_bank_loaded_hook(nullptr);
}

void register_catalogue_base_banks() {
  // The bytes outlive a reset of the memory areas, but the heap blocks do not, so each call makes
  // new blocks and copies the same bytes into them.
  static std::vector<std::uint8_t> bytes[4];
  for (int slot = 0; slot < 4; ++slot) {
    if (bytes[slot].empty()) bytes[slot] = writers::write_base_motion_bank(slot);
    void* block = heap_malloc_in(1, bytes[slot].size());
    std::memcpy(block, bytes[slot].data(), bytes[slot].size());
    motion_bank_register(slot, block, static_cast<std::uint32_t>(bytes[slot].size()));
  }
}

void reset_keeper_scenario(std::uint32_t seed, int fps_kind) {
  reset_scenario(seed, fps_kind);
  reset_motion_world();
  // The motion world's reset leaves the table at the 60 Hz step: the
  // rate's own step is put back, so the motions play at its pace.
  g_motion_table.base_rate = g_sim_rate.motion_rate;
  register_catalogue_base_banks();
  reset_keeper_step_state();
}

MatchPlayer& place_keeper_facing_up(float x, std::uint8_t state, std::uint16_t motion) {
  MatchPlayer& k = place_scenario_player({.id = 1, .x = x, .z = 0.0f, .facing = 0, .motion = motion, .action_state = state});
  give_humanoid_body(k);
  place_scenario_player({.id = 20, .x = -6000.0f, .z = 2500.0f, .facing = 0x8000});
  // The angle is taken to a point 100 further along x, straight up the pitch. The wanted, move and
  // look angles all take the same value, so no turn is pending on the first frame.
  k.facing = angle_to_point(k.x, k.z, k.x + 100.0f, k.z);
  k.wanted_angle = k.facing;
  k.move_angle = k.facing;
  keeper_fields::keeper_look_angle_word(&k) = k.facing;
  keeper_fields::keeper_motion(&k) = motion;
  keeper_fields::start_frame(&k) = 0;
  return k;
}

MatchPlayer& place_keeper_in_save(float x, std::uint16_t motion, std::uint16_t sub_state) {
  MatchPlayer& k = place_keeper_facing_up(x, kActKeeperStance, motion);
  k.sub_state = sub_state;
  k.command_bits = 0;
  // In a save this field serves as the choose-again flag, so the 0 written by
  // place_keeper_facing_up is replaced.
  keeper_fields::start_frame(&k) = 1;
  // He faces +x, so 300 less in x is behind him. Placing the ball after him also renews his
  // geometry with the ball there.
  place_loose_ball(x - 300.0f, 0.0f, 0, 0, 0.0f);
  return k;
}

// Both values are set again before each frame because play may move them on; a longer save calls
// this once per frame.
void run_keeper_save_frame(MatchPlayer& k) {
  g_loose_ball.frames_since_touch = 0.0f;
  k.chase_timer = 255;
  run_scenario_frames(1);
}

void place_loose_ball(float x, float z, std::uint16_t a, std::int32_t speed, float since) {
  constexpr std::uint16_t kBallStateLoose = 11;
  place_moving_ball(x, 0.0f, z, a, speed);
  record_ball_touch(20);
  set_ball_state(kBallStateLoose);
  // Written last, so that recording the touch cannot replace the caller's frame count.
  g_loose_ball.frames_since_touch = since;
}

void set_body_height(const MatchPlayer& p, int centimetres) {
  // The height is stored as its excess over 148: 180 becomes 32 and 211 becomes 63. Anything under
  // 148 would go negative and turn into a huge unsigned value.
  set_squad_ability(p.team & 1, p.squad_slot % kSquadSize, 9, 14, static_cast<std::uint32_t>(centimetres - 148));
}

void give_humanoid_body(const MatchPlayer& p) {
  if (p.motion_slot >= kFigureBodies) return;
  FigureBody& body = g_figure_bodies.figures[p.motion_slot];
  body = FigureBody{};
  body.nodes = writers::kHumanoidBones;
  for (int i = 0; i < writers::kHumanoidBones; ++i) {
    body.parent[i] = static_cast<std::int8_t>(writers::humanoid_bone_parent(i));
    body.mirror[i] = kBoneMirrorTable[i];
    float at[3];
    writers::humanoid_bone_position(i, at);
    // The rest pose is a 4 by 4 matrix in 16 floats: entries 0, 5, 10 and 15 are the diagonal, and
    // 12 to 14 hold the bone's position, so each bone is unrotated.
    for (int d = 0; d < 4; ++d) body.rest[i][5 * d] = 1.0f;
    for (int c = 0; c < 3; ++c) body.rest[i][12 + c] = at[c];
    for (float& s : body.bone_scales[i]) s = 1.0f;
  }
  // Nodes past the skeleton get 255 as mirror partner, since the 0 left by clearing would name a
  // real bone.
  for (int i = writers::kHumanoidBones; i < kFigureBodyNodes; ++i) body.mirror[i] = 255;
}

// The neutral body is given first, so a figure turned away by the check below still has a usable
// one. The scales then come from a temporary model: squad record, appearance, body shape, in that
// order, with load_body_shape_tables called beforehand.
void give_built_body(const MatchPlayer& p) {
  give_humanoid_body(p);
  if (p.motion_slot >= kFigureBodies || !is_player_id(p.id)) return;
  CharacterModel model;
  std::uint8_t record[kSquadPlayerImageSize];
  pack_squad_player(squad_player_of(p), record);
  setup_player_appearance(&model, record, nullptr, AppearanceContext{});
  charmodel_apply_body_shape(&model);
  take_model_bone_scales(g_figure_bodies.figures[p.motion_slot], model);
}

void load_body_shape_tables() {
  const writers::DemoFileRow* row = writers::find_demo_file(kBodyShapeFile);
  if (!row) return;
  const std::vector<std::uint8_t> file = row->write(writers::DemoContext{});
  const auto size = static_cast<std::uint32_t>(packed_block_output_size(file.data(), file.size()));
  // The unpacked block is handed over and not freed here, as the loaded tables go on using it.
  if (void* data = unpack_block_alloc(file.data(), file.size())) body_shape_loaded(data, size);
}

void load_team_tables() {
  // Emptying the tables first means each early return below leaves them empty rather than holding
  // an earlier load.
  reset_team_tables();
  const BootFile& boot = kBootFileTable[kTeamDataBootFile];
  const writers::DemoFileRow* row = writers::find_demo_file(boot.id);
  if (!row) return;
  const std::vector<std::uint8_t> file = row->write(writers::DemoContext{});
  const std::uint32_t size = packed_block_output_size(file.data(), file.size());
  void* block = unpack_block_alloc(file.data(), file.size());
  if (!block) return;
  TeamTables& t = g_team_tables;
  // The unpacker writes each part to the destination registered under its number, so these must be
  // set before it runs.
  set_unpack_destination(t.takers, sizeof t.takers, kDestTakerRows);
  set_unpack_destination(t.tactics, sizeof t.tactics, kDestTacticsRows);
  set_unpack_destination(t.strategy, sizeof t.strategy, kDestStrategyRows);
  // The block's relative pointers are fixed up before its parts are read, and a failed fix-up
  // skips the unpacking. Either failure empties the tables, which may be partly filled by then.
  if (fixup_relative_pointers(block, size) &&
      unpack_boot_parts(static_cast<const std::uint8_t*>(block), size, boot.first_destination, boot.last_destination) ==
          BlockError::None)
    count_team_table_rows();
  else
    reset_team_tables();
  // The destinations are withdrawn so that a later unpacking under the same numbers cannot write
  // over the team tables.
  for (int d = boot.first_destination; d <= boot.last_destination; ++d) set_unpack_destination(nullptr, 0, d);
  heap_free(block);
}

bool register_scene_motion_set(int key, int bank) {
  const std::vector<std::uint8_t> bytes = writers::write_motion_set_file(key);
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  // The bank is told which file it holds before the block is registered, as a real load would have
  // it.
  set_motion_bank_file(bank, motion_key(key));
  return motion_bank_register(bank, block, static_cast<std::uint32_t>(bytes.size()));
}

bool register_motion_pack(int key) {
  // The key table goes in first, because motion_key looks the position up in the call below.
  set_motion_key_table(kMotionSetKeyTable.data());
  return register_scene_motion_set(key, 4);
}

void call_foul_at(std::uint8_t offender, std::uint8_t victim, float x, float z, std::uint8_t card_level) {
  place_player(offender, x + 200.0f, z, 0);
  place_player(victim, x, z, 0);
  place_player(0, x - 3000.0f, z + 1500.0f, 0);
  // The referee takes part (his model is in use).
  motion_player_of(g_match_players.slots[0])->active = 1;
  CalledFoul& c = g_foul_watch.called;
  c.offender = offender;
  c.victim = victim;
  c.card_level = card_level;
  // The restart spot is where the offender stands, not the victim: a foul at x 1000 restarts from
  // 1200. It and the called record must be filled before call_foul takes over.
  g_match_flow.restart_x = x + 200.0f;
  g_match_flow.restart_z = z;
  call_foul(0);
}

void call_offside_at(std::uint8_t offender, std::uint8_t defender, float x, float z) {
  OffsideWatch& w = g_offside_watch;
  const MatchPlayer& o = g_match_players.slots[offender];
  w.scan_side = static_cast<std::uint8_t>(o.side & 1);
  // Each side's players are counted from bit 0: player 9 of side 0 sets bit 8, player 14 of side 1
  // sets bit 2. The offender's side must match his id range, or the shift goes wrong.
  w.masks[kOffsideBeyond][0] = static_cast<std::uint16_t>(1u << (offender - (o.side & 1 ? 12 : 1)));
  w.masks[kOffsideClearlyOffside][0] = 0;
  MatchFlowValues& f = g_match_flow;
  f.restart_x = x;
  f.restart_z = z;
  f.restart_taker = offender;
  f.restart_second = defender;
  f.indirect_free_kick = 1;
  set_game_state(1, kSituationOffside);
  set_game_state(2, 0);
}

void give_sides_default_formation_cells() {
  static constexpr std::uint8_t kAlong[10] = {10, 9, 10, 17, 20, 25, 28, 34, 43, 39};
  static constexpr std::uint8_t kAcross[10] = {72, 52, 32, 62, 41, 79, 26, 55, 66, 38};
  for (int team = 0; team < 2; ++team) {
    SideMatchSetup& setup = g_team_data.setups[team];
    std::uint8_t* block = setup.formation_blocks[setup.formation % 3];
    for (int k = 0; k < 10; ++k) {
      // Byte 0 of the block is left alone; bytes 1 to 10 hold the cells along the pitch and 11 to
      // 20 those across. For k 2 that is 10 in byte 3 and 32 in byte 13.
      block[1 + k] = kAlong[k];
      block[11 + k] = kAcross[k];
      // Each man plays the place of his index, as the set-up's slots give
      // a side whose line-up follows its formation.
      g_computer_players.slot_cells[team][0][k] = kAlong[k];
      g_computer_players.slot_cells[team][1][k] = kAcross[k];
    }
  }
}

// Call this after the reset, which fills the same row with plain outfield roles. The list runs in
// the order of the formation cells, so the two change together: line-up index 9 has role 40 and
// cell (43, 66).
void give_sides_default_formation_roles() {
  static constexpr std::uint8_t kRoles[10] = {7, 3, 1, 14, 10, 16, 15, 26, 40, 36};
  for (int team = 0; team < 2; ++team) {
    SideMatchSetup& setup = g_team_data.setups[team];
    std::uint8_t* roles = setup.roles[setup.formation % kFormationCount];
    roles[0] = kKeeperRole;
    for (int k = 0; k < 10; ++k) roles[1 + k] = kRoles[k];
  }
}

}  // namespace kvtest
