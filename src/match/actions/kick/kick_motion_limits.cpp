/*
 * Holds a kick to what the player's current motion can do, reading that motion afresh on each
 * call. The direction is kept inside a window found by motion number first and by motion kind
 * second, while the speed is only raised to a floor and never lowered.
 */
#include "match/actions/kick/kick_motion_limits.h"

#include <algorithm>
#include <initializer_list>

#include "match/actions/shared/action_local.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/motion/motion_packs.h"

namespace {

struct Reach {
  std::int32_t offset;
  std::int32_t limit;
};

struct ReachRow {
  // Views an array that lives as long as the table row it is written in, so a copy of the list
  // must not outlive that row.
  std::initializer_list<std::uint16_t> motions;
  Reach reach;
};

// The swing of each kick motion: the offset from the facing its kick goes
// in and how far from that it can be turned.
const ReachRow kReachRows[] = {
    {{10, 13, 247}, {4096, 7168}},
    {{11, 549}, {20480, 4096}},
    {{12, 226, 551}, {6144, 6144}},
    {{37, 233, 257}, {0x3800, 8192}},
    {{179, 180}, {0x8000, 6144}},
    {{15, 201, 206, 210}, {2048, 6144}},
    {{203, 242, 260, 584}, {0x3800, 6144}},
    {{202, 207, 211, 217, 222, 225, 241, 243, 251}, {6144, 6144}},
    {{208, 229, 775, 779}, {8192, 6144}},
    {{209, 458, 905}, {2048, 10240}},
    {{213, 214, 215, 227, 245, 246}, {-6144, 6144}},
    {{221}, {7168, 6144}},
    {{223}, {10752, 6656}},
};
// The plain kick: motions of the kick kinds without a row of their own.
constexpr Reach kPlainKick = {2048, 6144};

bool reach_of(std::uint16_t m, Reach& out) {
  for (const ReachRow& row : kReachRows) {
    if (action_local::is(m, row.motions)) {
      out = row.reach;
      return true;
    }
  }
  const std::uint16_t kind = kind_for_motion(m);
  // Kinds 0 and 6 have no reach during a free kick, so the direction then passes through
  // unchanged.
  if (kind == 25 || ((kind == 0 || kind == 6) && get_game_state(1) != kSituationFreeKick)) {
    out = kPlainKick;
    return true;
  }
  return false;
}

}  // namespace

std::uint16_t kick_direction_for_motion(MatchPlayer* p, std::uint16_t direction) {
  Reach r{};
  if (!reach_of(action_local::motion_of(p), r)) return direction;
  const std::int32_t o = meeting_fields::mirror_of(p) ? -r.offset : r.offset;
  // The cast wraps the sum into the 16-bit circle. Motion 10 with facing 0 centres on 4096 and
  // allows -3072 to 11264, so a direction of 16384 comes back as 11264.
  const auto centre = static_cast<std::uint16_t>(p->facing + o);
  return static_cast<std::uint16_t>(turn_angle_toward(direction, centre, static_cast<std::uint32_t>(r.limit)));
}

std::int32_t min_kick_speed_for_motion(MatchPlayer* p, std::int32_t speed) {
  const std::uint16_t m = action_local::motion_of(p);
  std::int32_t least = 0x3000;
  if (m == 10) least = 0x5800;
  else if (action_local::is(m, {201, 202, 238, 580})) least = 0x4400;
  return std::max(speed, least);
}
