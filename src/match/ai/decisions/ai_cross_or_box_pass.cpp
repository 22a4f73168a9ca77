// The closing ball of an attack: a low pass into the box to a team-mate
// near the penalty spot's line, or a cross.
#include "match/ai/decisions/attack_task_calls.h"

#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"

using namespace attack_task;
using namespace decision_fields;

namespace {
constexpr float kBoxPassX = 12057.0f, kBoxPassReach = 2344.0f;
constexpr std::uint8_t kBoxPassVariant = 5;

bool mate_near_point(const MatchPlayer* p, float x, float z, float reach) {
  const int first = first_id_of_side(p->side & 1);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id == p->id || !player_is_active(&m)) continue;
    if (decision_geometry::trunc_abs(m.x - x) < reach && decision_geometry::trunc_abs(m.z - z) < reach) return true;
  }
  return false;
}
}  // namespace

// Least behaviour until the cross kinds land here: the plain cross.
void choose_cross_variant(MatchPlayer* p) { kick_variant(p) = 0; }

void ai_cross_or_box_pass(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const float px = decision_geometry::side_sign(p) * kBoxPassX;
  if (s.active_turned_away == 0 && abs_z(p) < static_cast<std::int32_t>(kBoxHalfWidth) && match_random_below(3) == 0 &&
      mate_near_point(p, px, 0.0f, kBoxPassReach)) {
    pass_receiver(p) = 255;
    p->new_press_bits = static_cast<std::int32_t>(kCmdPass);
    kick_variant(p) = kBoxPassVariant;
  } else {
    pass_receiver(p) = 0;
    p->new_press_bits = static_cast<std::int32_t>(kCmdLoft);
    choose_cross_variant(p);
  }
  ai_set_task(p, kTaskChoose);
  s.frames_since_kick_task = 0;
}
