// Target position setters, the run-speed cap and the small blends of the
// positioning jobs.
//
// Every positioning job ends by handing its point to a setter:
// - set_target_position, the full setter of the jobs in play: it adds the
//   player's idle offset, keeps the point on the pitch, draws a new idle
//   offset for a player standing at his place, refreshes his pressure mode
//   (pressure_mode.h), asks for the dash and steps his run-speed cap;
// - set_target_position_raw, the setter of the restart jobs: the point
//   exactly, kept out of the restart's clearance ring, with the restart
//   pressure mode and its dash test.
//
// - set_marking_target_position, the setter of the keep-clear placement
//   (mark_target_position): the point kept on the pitch, the marking
//   pressure mode, and the dash for a player turning back to a far point
//   with the ball behind his run or when the marking dash test asks; a
//   dashing player's point close to his run is laid on his heading bent
//   toward it, at the same distance.
//
// The run-speed cap (the first action word, read by the off-ball move as the
// wanted speed) never falls below the jog cap 4864 - 12 h and climbs toward
// a faster wanted speed by halves, so a player arrives neither late nor at a
// needless sprint; h is the player's fatigue handicap.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The frames over which set_target_position wants the distance covered.
inline constexpr std::int32_t kTargetRunFrames = 22;

void set_target_position(MatchPlayer* player, float x, float z);
void set_target_position_raw(MatchPlayer* player, float x, float z);
void set_marking_target_position(MatchPlayer* player, float x, float z);
// In the off-ball move only: the run-speed cap for covering the way to
// (x, z) in the given frames, by the pressure mode.
void set_run_speed_for_target(MatchPlayer* player, float x, float z, std::int32_t frames);

// The team-mate the z spacing keeps away from: the player's nearest
// team-mate (or, with keep, the candidate kept from the last call, with a
// tolerance 256 wider) when he stands within the spacing width (wider
// toward the touch lines) and targets a z close to target_z; 0 when none.
std::uint8_t find_spacing_neighbour(const MatchPlayer* player, float width, std::int32_t candidate, bool keep,
                                    float target_z);
// Moves target_z to width beside the neighbour's z (inward again when that
// would pass the touch line) and clears the idle offsets; slot keeps the
// neighbour between calls.
void keep_z_spacing(MatchPlayer* player, float width, std::int32_t& slot, float& target_z);

// a when w <= 0, b when w >= 10, else ((10 - w) a + w b) / 10.
float blend_tenths(float a, float b, float w);
// The same on 0..100.
float blend_percent(float a, float b, float w);
// target when |target - value| (truncated) is below step, else value moved
// by step toward target.
float step_toward(float target, float value, float step);
