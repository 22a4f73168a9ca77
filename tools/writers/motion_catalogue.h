// The motion catalogue: what every motion id 0..1553 is, one readable row
// per id. The demo generator writes the motion banks (records, clips and
// travel steps) from it.
#pragma once

#include <cstdint>
#include <span>

namespace writers {

enum class MotionFamily : std::uint8_t {
  Stand, Walk, Jog, Run, Sprint, RunningTurn, Turn, Stop, DribbleTouch, Pass, Shot, Cross, Volley, Header, Trap,
  Tackle, Slide, KeeperCatch, Dive, Punch, KickOut, ThrowIn, Fall, GetUp, Celebration, RefereeSignal, SceneAction,
  SetPieceWalk, StretcherBearer, InjuredOnStretcher,
};

// How the travel-step bytes run over the motion.
enum class TravelPattern : std::uint8_t {
  None,      // no travel
  Steady,    // full speed straight ahead
  Curve,     // full speed, the direction bending through the motion
  Turn,      // slow, the direction swinging round
  RampDown,  // from full speed down to none
  Kick,      // approach at full speed, then slowing after the key frame
  Dive,      // a burst to the side
  RampUp,    // from standing up to full speed (starts)
  Pivot,     // a slow step along the facing while the body turns
  // Walks and trots with the body turned off the way they go: the travel
  // runs an eighth, a quarter or three eighths of a turn clockwise of the
  // facing, or straight backward.
  AsideEighth,
  AsideQuarter,
  AsideThreeEighths,
  Backward,
  // Turning round out of a backward run: the body comes round half a turn
  // while the travel keeps the way he was going, so the travel starts
  // straight behind the facing and swings round to meet it at the end.
  ReverseTurn,
  // A gait whose loop window is followed by its stop: full speed up to the
  // window's end, then slowing evenly to none at the motion's end. The
  // action states keep the figure inside the window while he goes on; a
  // stop plays on past it to the stand.
  LoopThenStop,
};

struct MotionCatalogueRow {
  std::uint16_t id;
  MotionFamily family;
  std::uint8_t left;  // the left-side version of its pair (action class side bit)
  std::uint16_t length;  // 60 Hz frames
  std::uint8_t window_start_half, window_end_half, break_half;
  std::uint16_t follow, follow_position, key_half, speed;
  TravelPattern travel;
  std::uint8_t action_class;
  std::uint8_t contact_track;  // index of the game's contact tracks
  std::uint8_t contact_part;   // bone whose scale applies
  std::uint8_t loops;
  const char* note;
};

inline constexpr int kCatalogueMotions = 1554;
std::span<const MotionCatalogueRow> motion_catalogue();
const char* motion_family_name(MotionFamily family);

}  // namespace writers
