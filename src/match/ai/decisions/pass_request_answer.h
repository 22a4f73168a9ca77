// The ball player's answer to a team-mate who asks for the ball.
//
// Team-mates raise their pass request level (1 to 3). Each frame the
// computer ball player looks at the highest request of his side (one
// requester drawn among equals) and, when his current task may be
// interrupted at that level, turns it into a pass task: a ground ball to
// feet or into the run for a near requester, a run-on or lofted ball for a
// far one. An answer pauses further answers for ten frames; a refusal is
// remembered for two frames unless a higher request comes up. The six
// answer bytes live in his record (answer_bytes below).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The six answer bytes, in their order in the record.
enum AnswerByte : int {
  kAnsweredLevel = 0,
  kAnsweredId = 1,
  kAnswerCooldown = 2,
  kRefusedLevel = 3,
  kRefusedId = 4,
  kRefusalWait = 5,
};
std::uint8_t& answer_byte(MatchPlayer* player, AnswerByte which);

// Frames a ball started at speed0 and slowed by dec per frame takes over
// dist (the caller adds its own margin); never negative.
std::int32_t pass_lead_time(std::int32_t dist, std::int32_t speed0, std::int32_t dec);
