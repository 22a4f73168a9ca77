// A watch over the computer ball players' tasks during an observed match:
// the crosses each team plays from either flank, the shot presses, and the
// longest time any ball player stayed in one task step. A keeper with the
// ball in his hands plays it through his own states, not through a task, so
// those frames are left out, and so is everything outside open play. Call
// step() after every frame.
#pragma once

#include <cstdint>

namespace kvtest {

struct TaskFigures {
  // By team, then flank (0: z < 0, 1: z >= 0).
  int crosses[2][2] = {};
  int shot_presses[2] = {};  // by team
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
  } held_[23];
  TaskFigures figures_;
};

}  // namespace kvtest
