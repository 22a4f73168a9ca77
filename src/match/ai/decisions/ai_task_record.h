// The computer player's task record and virtual pad.
//
// The computer-driven player on the ball is steered like a pad player: the
// decisions write the same command bits a person's pad gives into his held
// and newly pressed command words, and the on-ball action states read them
// alike. His current decision is the AI task block of his record (task,
// step, target, saved held word, hold timer, task timer). Every decision is
// made through the setters here; each marks the side as decided this frame,
// so the think-interval gate lets the player decide again on the next one.
//
// ai_hold_commands is that gate: between decisions the saved word is
// re-applied for a number of frames that falls with the computer's skill
// and the player's abilities (2 frames at the top level, 100 at the
// bottom). The task table (ai_task_table.h) runs the task's handler.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The command bits the decisions write.
constexpr std::uint32_t kCmdKickHold = 0x4;
constexpr std::uint32_t kCmdBlock = 0x100;
constexpr std::uint32_t kCmdModA = 0x200;
constexpr std::uint32_t kCmdModB = 0x400;
constexpr std::uint32_t kCmdDash = 0x800;
constexpr std::uint32_t kCmdThrough = 0x1000;
constexpr std::uint32_t kCmdLoft = 0x2000;
constexpr std::uint32_t kCmdPass = 0x4000;
constexpr std::uint32_t kCmdShoot = 0x8000;

// The tasks of the task table.
enum AiTask : std::int32_t {
  kTaskChoose = 0,
  kTaskCarry = 1,
  kTaskPressedCarry = 2,
  kTaskFlankAttack = 3,
  kTaskTakeOn = 4,
  kTaskRunnerPass = 5,
  kTaskHoldAndRelay = 6,
  kTaskSkillSequence = 7,
  kTaskSetPlay = 8,
  kTaskBuildUp = 9,
  kTaskPass = 10,
  kTaskPlayToMate = 11,
  kTaskLayOff = 12,
  kTaskShot = 13,
  kTaskLongBall = 14,
  kTaskForwardPass = 15,
  kTaskNone = 16,
  kTaskBallOut = 17,
  kTaskGoalLineOut = 18,
};
constexpr std::int32_t kLastAiTask = 18;

void ai_restore_commands(MatchPlayer* player);
void ai_set_task(MatchPlayer* player, std::int32_t task);
void ai_set_task_sub(MatchPlayer* player, std::int32_t task, std::uint32_t subtask);
void ai_set_subtask(MatchPlayer* player, std::uint32_t subtask);
void ai_set_pass_task(MatchPlayer* player, std::uint8_t target, std::uint32_t subtask, std::uint8_t kind_hint);
// Kind 0 (action state 5, ball state 1) or 1 (state 8, ball state 2); true
// once the kick has been made.
bool ai_kick_command(MatchPlayer* player, int kind, std::uint16_t direction, int power);
// The pass, cross and long-ball command to a player id (255 reads as id 1;
// 23 or more leaves the direction alone).
void ai_play_ball_to(MatchPlayer* player, std::uint8_t target, std::uint8_t variant, std::uint32_t press);
void ai_frame_upkeep(MatchPlayer* player);
// 1: the player keeps his saved command this frame; 0: he decides.
bool ai_hold_commands(MatchPlayer* player);
void ai_task_set_play(MatchPlayer* player);
