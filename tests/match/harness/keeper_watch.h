// Watches the two keepers through a whole observed match: how often each
// took the ball in his hands and how he let it go (a throw, a kick out of
// the hands, the ball put down), the longest he held it in open play, and
// the longest he stood in one state and place while the ball moved.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "match/harness/match_observer.h"

namespace kvtest {

// A corner given off a keeper's touch: what he was doing on the last frame
// of open play (his state, motion and how far he stood from his own goal
// line, negative behind it) and where the ball was.
struct KeeperCorner {
  std::uint32_t frame = 0;
  std::uint8_t id = 0;
  std::uint8_t state = 0;
  std::uint16_t sub_state = 0;
  std::uint16_t motion = 0;
  int motion_frame = 0;
  float from_line = 0.0f;
  float ball_y = 0.0f;
  bool in_hands = false;
  std::int32_t frames_since_touch = 0;
};

// A shot on target a keeper touched, and where the ball went from his
// touch: the shot (its speed and distance from the goal where it was
// struck), the ball where he met it, his state and motion, held or sent
// on (the ball's speed, bearing off the goal line and lift the frame
// after), and the outcome.
struct KeeperSave {
  std::uint32_t frame = 0;
  std::uint8_t id = 0;
  std::uint8_t state = 0;
  std::uint16_t motion = 0;
  std::int32_t shot_speed = 0;     // the ball's speed when struck
  float shot_distance = 0.0f;      // from the goal's centre when struck
  std::int32_t speed = 0;          // the ball's speed the frame before his touch
  float height = 0.0f;             // the ball's height there (negative up)
  std::int32_t clock = 0;          // frames from the shot to his touch
  std::uint32_t goalkeeping = 0;   // his ability rescaled above 20
  bool held = false;
  std::int32_t out_speed = 0;      // sent on: the ball's speed the frame after
  int out_bearing = 0;             // degrees off the line straight out of his goal (0 up the pitch, 90 along the line)
  bool out_toward_line = false;    // heading back toward his goal line
  float out_vertical = 0.0f;
  // held, caught after, corner, throw-in, goal kick, goal, mate, opponent,
  // rebound shot, other stop.
  const char* outcome = "";
};

struct KeeperReport {
  MatchReport match;
  int holds[2] = {};     // entries into the holding state with the ball
  int throws[2] = {};    // throws launched
  int kicks[2] = {};     // kicks out of the hands launched
  int drops[2] = {};     // balls put down at his feet
  std::uint32_t longest_hold_frames = 0;
  std::uint32_t longest_stall_frames = 0;
  std::uint8_t longest_stall_state = 0;
  int stalls_over_4s = 0;
  // A flip: in open play he goes back into the state he left after at most
  // kKeeperFlipFrames in the one between. The pair most often flipped
  // (the lower state first), its count, and the longest unbroken run of
  // flips.
  int flips = 0;
  std::uint8_t flip_pair[2] = {};
  int flip_pair_count = 0;
  std::uint32_t longest_flip_run_frames = 0;
  // Frames in open play a shot was within two metres of a keeper (a ball
  // resting in the net after a goal is no longer play), and of them those
  // with him standing still in his positioning (not holding his spot
  // through his reaction delay) for a shot he did not play.
  int shot_frames_near = 0;
  int shot_frames_near_still = 0;
  std::vector<KeeperCorner> corners;
  std::vector<KeeperSave> saves;
  // Throws and kicks out of the hands let go from behind his own goal line,
  // and the farthest behind it one was let go (the keeper's distance).
  int releases_behind_line = 0;
  float farthest_release_behind = 0.0f;
  // Frames in open play he held the ball in his hands behind his own goal
  // line, and the farthest behind it he held it.
  int frames_holding_behind_line = 0;
  float farthest_holding_behind = 0.0f;
  // The save states he went into (the reflex save 137, the sideways dive
  // 138 and the dives 141-143): how often, and how often he touched the
  // ball before he left them.
  std::map<int, std::pair<int, int>> dives;
};

// At most this many frames (at 60 Hz; scaled to the rate) in the state
// between make a return a flip.
inline constexpr int kKeeperFlipFrames = 6;

// The flips of one or more keepers: the count, the count by pair of states
// (the lower state first) and the longest unbroken run of flips. Flips in
// a run follow each other within twice the flip window.
struct KeeperFlips {
  int count = 0;
  std::map<std::pair<std::uint8_t, std::uint8_t>, int> by_pair;
  std::uint32_t longest_run_frames = 0;
};

// Follows one keeper's action state frame by frame and counts his flips.
class KeeperFlipTrack {
 public:
  explicit KeeperFlipTrack(int rate) : window_(static_cast<std::uint32_t>(kKeeperFlipFrames * rate / 60)) {}
  // His state after frame `frame` (counted from 1), and whether play is open.
  void step(std::uint8_t state, bool play, std::uint32_t frame, KeeperFlips& flips);

 private:
  std::uint32_t window_;
  std::uint8_t state_ = 255;
  std::uint8_t previous_ = 255;
  std::uint32_t frames_in_state_ = 0;
  std::uint32_t run_start_ = 0;
  std::uint32_t last_flip_ = 0;
};

// With a follow id, that player is also printed frame by frame for 200
// frames from frame follow_from on.
KeeperReport watch_keepers(const ObserverOptions& options, std::uint32_t follow_from = 0, std::uint8_t follow_id = 0);
std::string format_keeper_report(const KeeperReport& report);

}  // namespace kvtest
