// Contact judgement and foul calls. When a player runs into, tackles or
// barges an opponent, judge_body_contact decides whether that was fair and,
// when not, how heavy the foul is (its points). resolve_contest then hands
// a foul to the referee: the whistle delay, the referee's lean and own-box
// leniency, the record in the called-foul block and the card the offender's
// new point total earns.
//
// How the judgement reads a contact:
//   1. no contest at all outside open play, under a running advantage, for
//      two players of one side, or an incidental brush (no ball at stake);
//   2. no foul for the player who has or just played the ball;
//   3. the sector s of the challenge (0 straight from behind, 8 from the
//      front) and the kind of challenge by the challenger's action state
//      and motion: a tackle that got the man (hit test A), a body contact
//      that got the man rather than the ball (hit test B), plain body
//      contact, or an obstruction;
//   4. points from s and the factors of the challenge, scaled by the
//      referee's traits, then raised for a last-man or forward situation,
//      a deep tackle, an airborne challenge.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The report of one contact. Words 3 to 10 go to the computer team
// manager's record of fouls.
struct ContactReport {
  std::int32_t foul_kind = 0;       // 0 contact foul, 3 obstruction
  std::uint16_t foul_points = 0;    // 0 = no foul
  std::uint16_t report = 1;         // 0 no contest, 1 contest without foul, 2 small foul, else raw points
  std::int32_t hit_flag = 0;        // the challenge hit the man
  std::uint16_t report_copy = 1;
  std::uint16_t clean_flag = 1;     // 0 when the man was hit
};

// The foul kinds of the called-foul block.
constexpr std::int32_t kFoulContact = 0;
constexpr std::int32_t kFoulHandling = 1;
constexpr std::int32_t kFoulObstruction = 3;

// Where a contact happens, as the judgement weighs it: the sector s (0 the
// challenger comes from straight behind the player, 8 from in front); last
// man (the player through past the challenger's line at goal, chased from
// behind); forward (last man, or the challenger's side with only its keeper
// or nobody pressing toward its goal, while the player runs at goal); deep
// (the challenger nearer his own goal than his line player); capped (the
// drills and play mode 8, where every foul weighs 1).
struct ContactMeasures {
  std::int32_t sector = 0;
  bool last_man = false;
  bool forward = false;
  bool deep = false;
  bool capped = false;
};
ContactMeasures contact_measures(const MatchPlayer* challenger, const MatchPlayer* player);

// How the judgement tests a challenge, by the challenger's action state and
// motion: whether the tackle got the man (hit test A; airborne for the
// sliding and diving challenges, whose late frames test nothing), whether
// the body got the man rather than the ball (the ball test, then hit test
// B), plain body contact, no test, or no contest at all.
enum class ChallengeTest : std::uint8_t { kNoTest, kBallTest, kHitA, kAirborneHitA, kAirborneLate, kBody, kNoContest };
ChallengeTest challenge_test_of(const MatchPlayer* challenger, const MatchPlayer* player);

// Kind 0: the contact staggers the player; 1: it makes him fall.
ContactReport judge_body_contact(MatchPlayer* challenger, MatchPlayer* player, int kind);
// The whistle delay, then the record; returns the points recorded.
std::int16_t resolve_contest(MatchPlayer* offender, MatchPlayer* fouled, std::int32_t foul_kind, std::int32_t points);
// Records the foul and its card; the points after the referee's
// adjustments, 0 when nothing is recorded.
std::int16_t record_foul_and_card(MatchPlayer* offender, MatchPlayer* fouled, std::int32_t foul_kind,
                                  std::int32_t points, std::int32_t delay);
// Frames before the whistle.
std::int32_t whistle_delay(const MatchPlayer* offender);
// 1 when the challenge got the player rather than the ball.
int challenge_hit_player(const MatchPlayer* challenger, const MatchPlayer* player, int flag);
// 1 when neither player had anything to do with the ball.
int contact_is_incidental(const MatchPlayer* challenger, const MatchPlayer* player);
// 1 in the drills and in play mode 8.
int drill_or_shootout_mode();
// With the lean option on: a lean draw of more than 35 toward the player's
// team lets the referee call a foul on him in his own area (never on the
// keeper).
bool referee_lean_allows(const MatchPlayer* player);
