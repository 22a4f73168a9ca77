// The pitch in PitchUnit (1/256 m), side-signed where the sign is the side
// attacked: side 0 attacks toward +x. The one home of every place on the
// pitch the match code tests against.
#pragma once

// Goal lines at x = +-kGoalLineX, touch lines at z = +-kTouchLineZ.
inline constexpr float kGoalLineX = 13465.0f;
inline constexpr float kTouchLineZ = 8729.0f;
// The centre circle: 9.15 m.
inline constexpr float kCentreCircleRadius = 2342.0f;
// The penalty box: its front line at |x| = kBoxLineX, its sides at
// |z| = kBoxHalfWidth.
inline constexpr float kBoxLineX = 9241.0f;
inline constexpr float kBoxHalfWidth = 5160.0f;
// Target points of the players are kept this far inside the lines.
inline constexpr float kTargetLimitX = kGoalLineX - 16.0f;
inline constexpr float kTargetLimitZ = kTouchLineZ - 16.0f;
// The band inside the touch lines where a running player is still in play
// for the easing-off tests.
inline constexpr float kInnerTouchZ = kTouchLineZ - 256.0f;
inline constexpr float kNearTouchZ = kTouchLineZ - 128.0f;
// The point behind the middle of the attacked goal line that a curled shot
// is aimed past (side-signed).
inline constexpr float kCurlAimX = kGoalLineX + 1024.0f;
// The goal mouth between the posts at |z| = kPostZ, under the crossbar at
// height kCrossbarHeight (heights negative upward).
inline constexpr float kPostZ = 911.0f;
inline constexpr float kCrossbarHeight = -596.0f;
// The goal frame as running players keep off it: the post a runner swerves
// round, the side netting at |z| = kNetSideZ (the mouth inside it to
// kNetMouthZ) and the back of the net at |x| = kNetBackX; runners are
// watched between kNetWatchInnerX and kNetWatchOuterX.
inline constexpr float kPostAvoidX = kGoalLineX - 24.0f;
inline constexpr float kNetSideZ = kPostZ + 40.0f;
inline constexpr float kNetMouthZ = kPostZ + 28.0f;
inline constexpr float kNetBackX = kGoalLineX + 470.0f;
inline constexpr float kNetWatchInnerX = kGoalLineX - 128.0f;
inline constexpr float kNetWatchOuterX = kGoalLineX + 598.0f;
// The markings the match code does not test against but the ground shows:
// the goal area (5.5 m), the penalty spot (11 m), the corner arcs (1 m) and
// the width of a painted line (12 cm).
inline constexpr float kPitchUnitsPerMetre = 256.0f;
inline constexpr float kGoalAreaLineX = kGoalLineX - 5.5f * kPitchUnitsPerMetre;
inline constexpr float kGoalAreaHalfWidth = kPostZ + 5.5f * kPitchUnitsPerMetre;
inline constexpr float kPenaltySpotX = kGoalLineX - 11.0f * kPitchUnitsPerMetre;
inline constexpr float kCornerArcRadius = 1.0f * kPitchUnitsPerMetre;
inline constexpr float kLineWidth = 0.12f * kPitchUnitsPerMetre;

// The statistics grid: 8 columns along x and 6 rows across z over the whole
// pitch. The middle third of the pitch's width is |z| < kStatRowHeight.
inline constexpr float kStatColumnWidth = kGoalLineX / 4.0f;
inline constexpr float kStatRowHeight = kTouchLineZ / 3.0f;
static_assert(kStatColumnWidth == 3366.25f && kStatRowHeight == 2909.6667f);
// The wider band in front of each goal (|z| below it) that pass counts and
// assists treat as near the penalty area.
inline constexpr float kNearAreaHalfWidth = 6440.0f;
// Depth bands measured from the centre line toward a goal (the deep-play
// queries name them by these values).
inline constexpr float kDepthBand1X = 3008.0f;
inline constexpr float kDepthBand2X = 6016.0f;
inline constexpr float kDepthBand3X = kTouchLineZ;
