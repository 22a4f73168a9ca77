// The stadium scene's players (slot 1): the two teams in two facing rows
// beside the halfway line, each player paired with the player of the same
// row of the other side and playing a paired motion with him (a handshake,
// a word, an embrace), then, motion after motion, gestures of his own.
#include <utility>

#include "core/random.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_figures_local.h"
#include "presentation/scenes/scene_preload.h"

using namespace scenefig;

namespace {

constexpr int kPairValues = 12;
// The weight tables below run parallel to this list, and entries left out of a shorter table weigh
// zero. Each table sums to 100 except kWeightsIdle, which sums to 96.
constexpr MotionId kPairMotions[kPairValues] = {1438, 1439, 1442, 1443, 1444, 1445, 1434, 1435, 1436, 1437, 1440, 1441};
// Used for two wide rows. 1436 and 1437 weigh nothing here, and setup_scene_pairs relies on that
// when it moves the partner for them.
constexpr std::uint8_t kWeightsA[kPairValues] = {12, 12, 8, 8, 8, 8, 11, 11, 0, 0, 11, 11};
constexpr std::uint8_t kWeightsA2[kPairValues] = {10, 10, 7, 7, 6, 6, 4, 4, 19, 19, 4, 4};
// 1434 to 1437, 1440 and 1441 weigh nothing, so the one-sided layout never reaches the joint cases
// of the switch.
constexpr std::uint8_t kWeightsB[kPairValues] = {22, 22, 19, 18, 0, 19};
constexpr std::uint8_t kWeightsPartner[kPairValues] = {20, 20, 15, 15, 15, 15};
constexpr std::uint8_t kWeightsIdle[kPairValues] = {20, 20, 20, 20, 0, 16};

constexpr float kRowX[2] = {-1.909f, 1.833f};
constexpr float kOneSideRowX[2] = {-0.8f, 0.8f};
constexpr float kRowZ[kSideFigures] = {8.874f,  11.434f, 13.994f, 16.554f, 19.114f, 21.674f,
                                       24.234f, 26.794f, 29.354f, 31.914f, 34.986f};
constexpr float kMetres = 100.0f;
constexpr std::uint16_t kRowFacing = 16380;
// scene_prop_set gives this set for slot 1 when stadium_env_value17() is 2. It widens the rows and
// shows seven a side instead of five.
constexpr int kWidePropSet = 3;
constexpr MotionId kTurnedPartnerMotion = 1444;
// A draw repeated until it differs gives up after this many tries and keeps
// the last.
constexpr int kRedrawLimit = 16;

// Reads the committed set, so commit_current_scene_resources must run before the set-up or the
// layout follows the earlier set.
int prop_set() { return static_cast<int>(g_scene_preload.current_props); }

MatchPlayer* cast_player(int k) { return scene_cast_player(k); }
MotionPlayer* mp_of(MatchPlayer* p) { return p ? motion_player_of(*p) : nullptr; }

// Passing the same motion as a and b excludes just one.
MotionId draw_unlike(const std::uint8_t* weights, MotionId a, MotionId b) {
  MotionId m = pick_weighted(weights, kPairMotions, kPairValues);
  for (int t = 0; t < kRedrawLimit && (m == a || m == b); ++t) m = pick_weighted(weights, kPairMotions, kPairValues);
  return m;
}

// Used as a modulus, so random starts fall in the motion's first half: a length of 120 gives
// frames 0 to 59.
int half_length(MotionId m) { return safe_divisor(motion_length(m) / 2); }

// A null player yields a null motion player and ends here, before p->id is read.
void start(MatchPlayer* p, MotionId m, int frame, std::uint8_t mirror) {
  MotionPlayer* mp = mp_of(p);
  if (!mp || !mp->active) return;
  state_of(p->id).hold = 0;
  play(p->id, m, frame);
  mp->mirror = mirror;
}

}  // namespace

// The first loop places or hides the whole cast; the second picks motions row by row. They stay
// separate because the second needs both partners' active state and P's final position.
void setup_scene_pairs(int a) {
  const bool wide = prop_set() == kWidePropSet;
  const bool both = a != 1;
  // With a == 1 entry i pairs with i + 6, so among the shown entries 0..6 only 0 and 6 form a
  // pair.
  const int n = both ? kSideFigures : 6;
  const int per_side = wide ? 7 : 5;
  const std::uint8_t* weights = both ? kWeightsA : kWeightsB;
  for (int k = 0; k < 2 * kSideFigures; ++k) {
    MatchPlayer* p = cast_player(k);
    if (!p) continue;
    const bool shown_entry = both ? (k % kSideFigures) < per_side : k <= 6;
    if (!shown_entry) {
      hide(p->id);
      continue;
    }
    const int side = k / kSideFigures, j = k % kSideFigures;
    float x, z;
    if (both) {
      const float s = wide ? 160.0f : 100.0f;
      const float jitter = wide ? static_cast<float>(30 - random_below(60)) : static_cast<float>(20 - random_below(40));
      x = jitter + kRowX[side] * s;
      // Five a side stand a further 100 units apart per row: before jitter, row 2 lies at (2 +
      // 13.994) * 100 = 1599.4, against 1399.4 when wide.
      const float e = per_side < 7 ? static_cast<float>(j) : 0.0f;
      z = static_cast<float>(20 - random_below(40)) + (e + kRowZ[j]) * kMetres;
    } else {
      const int row = k == 2 || k == 5 || k == 9 ? 1 : 0;
      x = kOneSideRowX[row] * kMetres;
      z = static_cast<float>(20 - random_below(40)) + kRowZ[j] * kMetres;
      x += static_cast<float>(30 - random_below(60));
      z += static_cast<float>(30 - random_below(60));
    }
    pose(p->id, x, z, kRowFacing, kIdle, 0);
    set_scene_model(p->id, 0, 1, 1, 0);
  }
  MotionId prev_l = 0, prev_m = 0;
  for (int i = 0; i < n; ++i) {
    MatchPlayer* P = cast_player(i);
    MatchPlayer* Q = cast_player(i + n);
    const bool p_on = P && mp_of(P)->active, q_on = Q && mp_of(Q)->active;
    MotionId l = 0, m = 0;
    if (p_on && q_on) {
      // Figures of one size share the paired motions more often.
      const std::uint8_t* w = both && !wide ? kWeightsA2 : weights;
      // Differs from the row before, so neighbours do not gesture alike. The joint cases below
      // replace m with the matching half.
      l = draw_unlike(w, prev_l, prev_l);
      m = draw_unlike(kWeightsPartner, prev_m, l);
      int d = random_below(1000) % half_length(l);
      int e = d + 80;
      std::uint8_t mirror = 0;
      const int r = static_cast<int>(mp_of(P)->rate / safe_divisor(g_motion_table.base_rate));
      // Puts Q at a fixed offset from P so that their joint motion meets; wide rows keep their
      // places.
      auto q_at = [&](float dx, float dz) {
        if (wide) return;
        Q->x = P->x + dx;
        Q->z = P->z + dz;
      };
      switch (l) {
        case 1434: m = 1435, e = d, q_at(256.0f, 40.0f); break;
        case 1435: m = 1434, e = d, mirror = 1, q_at(256.0f, -40.0f); break;
        // Moves Q without the wide test, since wide rows never draw this pair. 1437 runs 30 frames
        // ahead of 1436, whichever player has it.
        case 1436: m = 1437, d = r, e = r + 30, Q->x = P->x + 276.0f, Q->z = P->z + 36.0f; break;
        case 1437: m = 1436, d = r + 30, e = r, mirror = 1, Q->x = P->x + 276.0f, Q->z = P->z - 36.0f; break;
        case 1440: m = 1441, q_at(304.0f, 60.0f); break;
        // The swap keeps 1441 80 frames ahead of 1440: with d = 10, P starts 1441 at 90 and Q
        // starts 1440 at 10.
        case 1441: m = 1440, mirror = 1, std::swap(d, e), q_at(304.0f, -60.0f); break;
        default: e = random_below(1000) % half_length(m); break;
      }
      start(P, l, d, mirror);
      start(Q, m, e, mirror);
      // The first of a pair plays this motion mirrored and the second plain; update_scene_pairs
      // tests for the same arrangement.
      if (l == kTurnedPartnerMotion) mp_of(P)->mirror = 1;
      else if (m == kTurnedPartnerMotion) mp_of(Q)->mirror = 0;
    } else if (p_on || q_on) {
      l = draw_unlike(kWeightsPartner, prev_l, prev_m);
      m = draw_unlike(kWeightsPartner, prev_m, l);
      if (p_on) start(P, l, random_below(1000) % half_length(l), l == kTurnedPartnerMotion ? 1 : 0);
      if (q_on) start(Q, m, random_below(1000) % half_length(m), 0);
    }
    // Kept even for a partner who is not active, so his draw still limits the next row's.
    prev_l = l;
    prev_m = m;
  }
}

void update_scene_pairs(int a) {
  for (int k = 0; k < 2 * kSideFigures; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp || !mp->active || !motion_finished(mp)) continue;
    const MotionId current = mp->motion_id;
    MotionId b = pick_weighted(kWeightsPartner, kPairMotions, kPairValues);
    // The two halves of this joint motion have fixed successors, which never equal the current
    // motion and so skip the redraw.
    if (current == 1436) {
      b = 1438;
    } else if (current == 1437) {
      b = 1439;
    } else if (b == kTurnedPartnerMotion) {
      const int side = k / kSideFigures, j = k % kSideFigures;
      // For a == 3, side 0 must be mirrored and side 1 plain. Otherwise row index 0..5 must be
      // mirrored and 6 upwards plain, matching the i and i + 6 pairing.
      const bool facing_away = a == 3 ? (side == 0) != (mp->mirror != 0)
                                      : (mp->mirror ? (j >= 6) : (j <= 5));
      if (facing_away) b = pick_weighted(kWeightsIdle, kPairMotions, kPairValues);
    }
    // kWeightsIdle gives 1444 no weight, so a redraw cannot bring back the motion just rejected.
    for (int t = 0; t < kRedrawLimit && b == current; ++t) b = pick_weighted(kWeightsIdle, kPairMotions, kPairValues);
    if (!b) continue;  // four draws in a hundred give no motion
    state_of(p->id).hold = 1;
    start_motion_blend(mp, b, 0, 8);
    scale_scene_motion_rate(mp);
  }
}
