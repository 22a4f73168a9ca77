// Match test harness: a clean 23-slot world with squads built in code, a
// seeded match random stream, helpers to place players and the ball and to
// run logic frames, a log of the calls made into services that only have
// their least behaviour, and a snapshot of the match state whose comparison
// names the first field that differs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/core/match_state.h"

namespace kvtest {

// Records every call a least-behaviour service reports while it lives.
class CallLog {
 public:
  CallLog();
  ~CallLog();
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;
  const std::vector<std::string>& calls() const;
  int count(const std::string& name) const;
  // Index of the first call of name at or after from, or -1.
  int find(const std::string& name, int from = 0) const;
  void clear();
};

// Squad values the harness writes into every player unless a test changes
// them: all abilities 70, height field 30, full stamina.
struct SquadOptions {
  std::uint32_t ability = 70;
  std::uint32_t height = 30;
  std::int32_t stamina = 100000;
  std::uint32_t max_stamina = 100000;
};

// Resets every match record, links the 23 motion players, builds both
// squads and seeds the match random stream. fps_kind is the apply_sim_rate
// kind (0 = 60, 1 = 50 frames per second).
void reset_match_world(std::uint32_t seed = 12345, int fps_kind = 0, const SquadOptions& squad = {});

// Sets one 7-bit ability field of a squad player.
void set_squad_ability(int team, int squad_slot, int word, int bit, std::uint32_t value);

// Runs the kick-off set-up, starts the period clock and puts the stack into
// open play.
void start_open_play();

// Sets the match statistics up as the match set-up does and lets their
// capture see the kick-off whistle, as in a match that kicked off: a scene
// that starts straight in open play calls it so that its shots and goals are
// captured (the capture classifies play only once a whistle or restart has
// opened it).
void start_match_statistics();

MatchPlayer& place_player(std::uint8_t id, float x, float z, std::uint16_t facing = 0);
void place_ball(float x, float y, float z);

// match_frame n times.
void run_match_frames(int n);
// match_frame with the screen fade drawn after each frame, until done()
// holds or max_frames have run; false when done() never held.
bool run_match_frames_until(const std::function<bool()>& done, int max_frames = 600);

// A copy of every match record: the whole match state.
using MatchSnapshot = MatchState;
MatchSnapshot capture_match();
// Path of the first field that differs ("" when none), e.g. "players[7].facing".
std::string first_difference(const MatchSnapshot& a, const MatchSnapshot& b);
// Copies into after what a replay leaves changed by design from before: the
// frame stack, counter and phase, the frame that kept the moment, the replay
// control byte, and the splash marks, which follow the replayed ball and
// figures.
void keep_replay_bookkeeping(const MatchSnapshot& before, MatchSnapshot& after);

}  // namespace kvtest
