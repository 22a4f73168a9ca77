// A watch over the computer ball players' tasks during an observed match:
// the crosses each side plays from either flank, the shot presses, and the
// longest time any ball player stayed in one task step. Call step() after
// every frame.
#pragma once

#include <cstdint>

namespace kvtest {

struct TaskFigures {
  // By side, then flank (0: z < 0, 1: z >= 0).
  int crosses[2][2] = {};
  int shot_presses[2] = {};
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
