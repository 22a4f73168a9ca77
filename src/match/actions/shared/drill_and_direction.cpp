/*
 * Works with directions as 16-bit angles, where 65536 is a full turn, and ranks a side's players
 * around such a direction. The ranking returns nothing: it leaves its two ids in the side's
 * pressing pair in g_team_positions, so a later choice for the same side overwrites them. The
 * other functions stand alone and share no state with it.
 */
#include "match/actions/shared/drill_and_direction.h"

#include <cmath>
#include <numbers>

#include "graphics/characters/character_model.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

namespace {
constexpr std::uint32_t kNearSq = 2621440;    // within 1280 (rounded as written)
constexpr std::uint32_t kMiddleSq = 9437184;  // 3072 squared
constexpr std::uint32_t kNearGap = 48;
constexpr std::uint32_t kNarrowGap = 13;
}  // namespace

std::uint32_t read_drill_state(const std::uint32_t* word) { return mode5_kind1() ? *word : 0; }

void reset_figure_motion(MatchPlayer* f) {
  MotionPlayer* mp = motion_player_of(*f);
  // A slot at or past kPlayerModels skips the model lookup and ends as null, which leaves the
  // figure's motion untouched.
  CharacterModel* m = f->motion_slot < kPlayerModels ? charmodel_of(f->motion_slot) : nullptr;
  if (mp && m && m->kind == 2) init_motion_player(mp, m);
}

std::uint16_t bone_facing_from_matrix(const float* m, std::uint16_t facing, bool replay_pose) {
  // (0, 0, 1, 0) times the matrix: the third row, no translation.
  const float x = m[8], z = m[10];
  if (x == 0.0f && z == 0.0f) return facing;
  // Both signs are turned, so an axis along negative x gives 0 and one along negative z gives
  // 16384. A negative angle goes through int32 before it wraps to 16 bits: -16384 becomes 49152.
  const double a = std::atan2(-static_cast<double>(z), -static_cast<double>(x)) * 32768.0 / std::numbers::pi;
  const std::uint16_t angle = static_cast<std::uint16_t>(static_cast<std::int32_t>(a));
  return replay_pose ? angle : static_cast<std::uint16_t>(angle + facing);
}

std::uint16_t bone_facing(const MatchPlayer* player, int) { return player->facing; }

void pick_players_near_direction(int side, float x, float z, std::uint16_t dir, std::uint32_t tol,
                                 std::uint32_t maxsq) {
  std::uint8_t* pair = g_team_positions.pressing_pair[side & 1];
  pair[0] = kNoPlayer;
  std::uint32_t nearest = 0xffffffffu;
  std::uint8_t best[2] = {kNoPlayer, kNoPlayer};
  std::uint32_t best_gap[2] = {0xffffffffu, 0xffffffffu};
  const float ahead = static_cast<float>(g_scaled_frames.entry[8]);
  const int first = first_id_of_side(side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active || g_ball_play.ball_owner == id) continue;
    std::uint32_t d2 = squared_distance(x, z, p.x, p.z);
    if (d2 > maxsq) continue;
    // Distance is measured from where he stands, alignment from where his velocity takes him in
    // entry 8 frames.
    const std::uint16_t a = angle_to_point(x, z, p.x + p.vx * ahead, p.z + p.vz * ahead);
    const std::uint32_t g = angle_gap(dir, a);
    bool eligible;
    // Inside the near radius the caller's tolerance does not apply. Distance 0 puts him ahead of
    // everyone farther out, and among several such players the highest id wins, since ties go to
    // the later one.
    if (d2 < kNearSq) {
      eligible = g < kNearGap;
      d2 = 0;
    } else {
      // Below 3072 the tolerance alone decides; from there on the gap must also be under 13.
      eligible = (d2 < kMiddleSq || g < kNarrowGap) && g <= tol;
    }
    if (!eligible) continue;
    if (d2 <= nearest) {
      nearest = d2;
      pair[0] = static_cast<std::uint8_t>(id);
    }
    if (g < best_gap[0]) {
      best[1] = best[0];
      best_gap[1] = best_gap[0];
      best[0] = static_cast<std::uint8_t>(id);
      best_gap[0] = g;
    } else if (g < best_gap[1]) {
      best[1] = static_cast<std::uint8_t>(id);
      best_gap[1] = g;
    }
  }
  // With a single eligible player both rankings name him, and best[1], still kNoPlayer, fills the
  // second place.
  pair[1] = best[0] != pair[0] ? best[0] : best[1];
}
