#include "match/ai/decisions/first_touch_state_choice.h"

#include "match/core/neighbour_calls.h"

namespace {
constexpr std::uint8_t kNoFirstTouchState = 255;
}  // namespace

std::uint8_t choose_first_touch_state(MatchPlayer*, int) {
  note_neighbour_call("choose_first_touch_state");
  return kNoFirstTouchState;
}
