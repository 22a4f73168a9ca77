// A watch over the computer ball players' tasks during an observed match:
// the crosses each team plays from either flank, the shot presses, every
// shot struck, and the longest time any ball player stayed in one task
// step. A keeper with the
// ball in his hands plays it through his own states, not through a task, so
// those frames are left out, and so is everything outside open play. Call
// step() after every frame.
#pragma once

#include <cstdint>
#include <string>

namespace kvtest {

struct TaskFigures {
  // By team, then flank (0: z < 0, 1: z >= 0).
  int crosses[2][2] = {};
  // By team: the ball players' shot presses (a press held over several
  // frames counts once), and every shot struck in open play as the ball's
  // rule events record it (any player, any state: the shot press, a
  // volley, an air shot, and a clearance struck with the shot press, which
  // the match statistics count as shots too). A restart struck with the
  // shot press is left out, as the statistics leave it out.
  int shot_presses[2] = {};
  int shot_kicks[2] = {};
  // By team: the presses he never struck. A press is followed until he
  // strikes a shot, or a first-time kick, which files a pass event or
  // none and leaves the ball in a pass or first-time state (counted
  // apart); it counts as unstruck when another player touches the ball
  // first, he leaves the ball-player job outside the kick states, open play
  // ends or three seconds pass. Of those, the presses made with the ball 400
  // or more from him.
  int first_time_presses[2] = {};
  int unstruck_presses[2] = {};
  int unstruck_far[2] = {};
  // The first unstruck presses, each as " frame:player:distance>end" (end:
  // t touched by another, j job left, s open play over, o out of time; then his action
  // state and his job as the press ended).
  std::string unstruck_notes;
  std::uint32_t longest_step_frames = 0;
  std::int32_t longest_task = 0;
  std::uint32_t longest_subtask = 0;
  std::uint8_t longest_player = 0;
};

class TaskWatch {
 public:
  void step();
  const TaskFigures& figures() const { return figures_; }

 private:
  struct Held {
    std::int32_t task = -1;
    std::uint32_t subtask = 0;
    std::uint32_t frames = 0;
    bool pressing = false;
  } held_[23];
  // The press each player is followed for (frame 0: none).
  struct Press {
    std::uint32_t frame = 0;
    std::uint32_t ball_dist = 0;
    std::uint8_t toucher = 0;     // the ball's newest toucher at the press
    std::uint16_t ball_state = 0;  // and its state word
    std::uint32_t frames = 0;      // followed so far
  } press_[23];
  void end_press(std::uint8_t id, char why);
  // The newest rule event last seen, to count each shot once.
  std::uint32_t last_event_frame_ = 0, last_event_run_ = 0;
  std::uint8_t last_event_player_ = 0;
  TaskFigures figures_;
};

}  // namespace kvtest
