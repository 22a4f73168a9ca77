/*
 * Hands the player the long-ball task with subtask 16 and decides nothing else itself.
 */
#include "match/ai/decisions/ai_plan8_task.h"

#include "match/ai/decisions/ai_task_record.h"

namespace {
constexpr std::uint32_t kLookForSwitch = 16;
}  // namespace

void ai_plan8_task(MatchPlayer* p) { ai_set_task_sub(p, kTaskLongBall, kLookForSwitch); }
