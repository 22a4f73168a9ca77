/*
 * Turns a player's abilities, current motion and the state of the ball into the numbers behind
 * kicks and touches: power, random spread, touch error, lift and the window a kick can be aimed
 * in. The functions stand alone and need no order of calls; they share small readers for ability,
 * motion and last touch. Most results mix an ability with a random draw, so equal inputs can give
 * different answers. Stamina is the one result stored here, in the player's squad row, and
 * stamina_work_value reads stamina back as a work figure.
 */
#include "match/actions/kick/kick_power.h"

#include <algorithm>
#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr int kBodyStrengthWord = 1, kBodyStrengthBit = 0;
constexpr int kBallControlWord = 6, kBallControlBit = 0;
// The same word and bit that shot_power reads, rescaled there with base 50 and here with base 40,
// so one ability drives both.
constexpr int kTrapTouchWord = 4, kTrapTouchBit = 14;
constexpr std::uint32_t kPressedSq = 50176;       // 224 squared
constexpr std::uint32_t kHurriedSq = 65536;       // 256 squared
// Floor of the divisor in touch_error_amount, where 256 stands for a control class of 1; 320
// therefore keeps the result at or below four fifths of the raw error.
constexpr std::int32_t kMinTouchDivisor = 320;
using match_shorthands::kDashCommand;

// The result is signed so that callers can subtract from it or from a constant, as in k - 70,
// without wrapping.
std::int32_t ability_pct(const MatchPlayer* p, int word, int bit, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), word, bit), base));
}

// A player without a motion player reads as motion 0, which motion_control_factor rates by his
// speed.
std::uint16_t current_motion(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}

float current_frame(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->frame : 0.0f;
}

bool current_mirror(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->mirror;
}

bool last_toucher(const MatchPlayer* p) { return g_ball_play.touch_ids[0] == p->id; }

// The squad row the stamina lives in (the match's own copy).
SquadPlayer& squad_row(const MatchPlayer* p) { return g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize]; }

float frames_since_touch() { return g_loose_ball.frames_since_touch; }

// One row of the kick aim windows: the motions, the offset and the limit;
// reversed rows negate the offset while the mirror flag is clear.
struct AimRow {
  std::uint16_t first, last;
  std::int32_t offset, limit;
  bool reversed;
};
// The first row whose range holds the motion is used, both ends included; no motion stands in two
// rows, so their order is free. With 65536 units to a full turn, offset 2048 and limit 6144 let an
// unmirrored kick go from -4096 to 8192 off the facing.
constexpr AimRow kAimRows[] = {
    {10, 10, 4096, 7168, false},    {13, 13, 4096, 7168, false},    {247, 247, 4096, 7168, false},
    {11, 11, 20480, 4096, false},   {549, 549, 20480, 4096, false}, {12, 12, 6144, 6144, false},
    {226, 226, 6144, 6144, false},  {551, 551, 6144, 6144, false},  {15, 15, 2048, 6144, false},
    {201, 201, 2048, 6144, false},  {206, 206, 2048, 6144, false},  {210, 210, 2048, 6144, false},
    {216, 216, 2048, 6144, false},  {218, 218, 2048, 6144, false},  {220, 220, 2048, 6144, false},
    {224, 224, 2048, 6144, false},  {228, 228, 2048, 6144, false},  {231, 231, 2048, 6144, false},
    {235, 235, 2048, 6144, false},  {238, 238, 2048, 6144, false},  {240, 240, 2048, 6144, false},
    {249, 250, 2048, 6144, false},  {254, 254, 2048, 6144, false},  {258, 258, 2048, 6144, false},
    {586, 586, 2048, 6144, false},  {713, 713, 2048, 6144, false},  {835, 835, 2048, 6144, false},
    {37, 37, 14336, 8192, false},   {233, 233, 14336, 8192, false}, {257, 257, 14336, 8192, false},
    {202, 202, 6144, 6144, false},  {207, 207, 6144, 6144, false},  {211, 211, 6144, 6144, false},
    {217, 217, 6144, 6144, false},  {222, 222, 6144, 6144, false},  {225, 225, 6144, 6144, false},
    {241, 241, 6144, 6144, false},  {243, 243, 6144, 6144, false},  {251, 251, 6144, 6144, false},
    {203, 203, 14336, 6144, false}, {242, 242, 14336, 6144, false}, {260, 260, 14336, 6144, false},
    {584, 584, 14336, 6144, false}, {204, 204, 2048, 7168, false},  {208, 208, 8192, 6144, false},
    {229, 229, 8192, 6144, false},  {775, 775, 8192, 6144, false},  {779, 779, 8192, 6144, false},
    {209, 209, 2048, 10240, false}, {458, 458, 2048, 10240, false}, {905, 905, 2048, 10240, false},
    {212, 212, 6144, 8192, false},  {230, 230, 6144, 8192, false},  {248, 248, 6144, 8192, false},
    {262, 262, 6144, 8192, false},  {213, 215, 6144, 6144, true},   {227, 227, 6144, 6144, true},
    {245, 246, 6144, 6144, true},   {221, 221, 7168, 6144, false},  {223, 223, 10752, 6656, false},
    {232, 232, 24576, 6144, false}, {236, 236, 10240, 5120, false}, {244, 244, 2048, 8192, true},
    {252, 252, 10240, 8192, false}, {397, 397, 28672, 6144, false}, {399, 399, 0, 5120, false},
    {515, 515, 0, 5120, false},     {773, 774, 0, 5120, false},     {776, 776, 0, 5120, false},
    {870, 870, 0, 5120, false},     {449, 449, 10240, 4096, true},  {684, 684, 4096, 10240, true},
    {687, 687, 8192, 6144, true},   {778, 778, 2048, 3072, false},  {838, 838, 10240, 2560, false},
    {844, 844, 10240, 2560, false},
};
constexpr std::uint16_t kTurnedAroundMotionA = 179, kTurnedAroundMotionB = 180;

std::uint16_t aim_within(std::uint16_t aim, std::uint16_t facing, std::int32_t offset, std::int32_t limit,
                         bool mirror, bool reversed) {
  // A plain row flips its offset when mirrored, a reversed row when not. Motion 213 (6144, 6144,
  // reversed) thus covers -12288 to 0 off the facing unmirrored, and 0 to 12288 mirrored.
  const bool negate = reversed ? !mirror : mirror;
  const std::int32_t o = negate ? -offset : offset;
  return static_cast<std::uint16_t>(turn_angle_toward(aim, static_cast<std::uint16_t>(facing + o),
                                                      static_cast<std::uint32_t>(limit)));
}

}  // namespace

// Percentage changes come before the flat ones, so the later additions are not scaled by them.
std::int32_t adjust_kick_power(const MatchPlayer* p, std::uint16_t direction, std::int32_t power) {
  if (pitch_condition_flag()) power = power * (102 + match_random_below(3)) / 100;
  if (p->contact_mark != 0 || dist_sq_to_opposing_first_active(p) < kPressedSq) {
    // Greater strength narrows the random gain: at 50 the draw is below (99 - 50) / 10 = 4, adding
    // at most 3 percent. The flat part is larger for a player who was not the last to touch the
    // ball.
    const std::int32_t strength = ability_pct(p, kBodyStrengthWord, kBodyStrengthBit, 50);
    power = power * (100 + match_random_below((99 - strength) / 10)) / 100 + (last_toucher(p) ? 512 : 1024);
  }
  // Height is negative upward, so this takes power from a ball that is more than 52 up.
  if (g_ball.m.y < -52.0f) power -= 256;
  if (g_ball_play.ball_owner != p->id && g_ball_play.touch_run == 0) power += ball_touch_power(p, direction);
  return power;
}

std::int32_t shot_power(const MatchPlayer* p) {
  constexpr std::int32_t kWeakestShot = 17408;
  constexpr std::int32_t kPerPercent = 48;
  constexpr int kShotPowerWord = 4, kShotPowerBit = 14;  // the word at byte 100
  // Linear in the ability: 50 percent gives 17408 + 2400 = 19808, and 99 percent gives 22160.
  return kWeakestShot + kPerPercent * ability_pct(p, kShotPowerWord, kShotPowerBit, 50);
}

std::int32_t ability_random_delay(const MatchPlayer* p, std::int32_t amount) {
  const std::int32_t k = ability_pct(p, kBallControlWord, kBallControlBit, 40);
  // Better control shortens the delay. For an amount of 400, control 98 gives a base of 50 and
  // control 40 gives 79; the draw then adds anything up to just under the base again.
  const std::int32_t a = amount * ((198 - k) / 2) / 400;
  return a + match_random_below(a);
}

std::int32_t random_fraction_spread(std::int32_t amount) {
  // The result runs from about 40 percent of the amount to just under 80 percent: 1000 gives a
  // base of 400 and a result of 400 to 799.
  const std::int32_t b = (amount / 2) * 8 / 10;
  return b + match_random_below(b);
}

std::int32_t touch_error_amount(const MatchPlayer* p, std::int32_t excess, std::int32_t control_class) {
  const float t = frames_since_touch();
  const std::int32_t ball_speed = g_ball.m.speed;
  const float vs = g_ball.m.vertical_speed;
  std::int32_t c = control_class;
  // These motions replace the caller's control class, 873 only for a slow, falling ball some time
  // after the last touch. A higher class means a smaller error.
  switch (current_motion(p)) {
    case 492: case 495: c = 6; break;
    case 796: c = 8; break;
    case 874: c = 2; break;
    case 873:
      if (t >= static_cast<float>(frames_for_sim_rate(48)) && ball_speed < 12288 && vs > 0.0f && vs < 12032.0f) c = 4;
      break;
    default: break;
  }
  const std::int32_t k = ability_pct(p, kBallControlWord, kBallControlBit, 40);
  const std::int32_t e = excess & 0x7fffffff;
  std::int32_t h = match_random_below(e / 5);
  const std::int32_t f = e * ((198 - k) / 2);
  // Two random parts on top of two fixed ones. With e 1000 and k 80, f is 59000, the fixed parts
  // are 74 and 200, and the draws are below 200 and below 148, so h lies between 274 and 620.
  h += match_random_below(f / 396) + f / 792 + (100 - k) * e / 100;
  // From here c is a divisor in 256ths. Contact cuts it to 70 percent: class 4 gives 716 instead
  // of 1024, which turns an h of 600 into 214 rather than 150.
  c = p->contact_mark != 0 ? c * 1792 / 10 : c * 256;
  // A ball too fast for his control, met too soon after its last touch. With k 80 the speed must
  // exceed 18784, and at 20480 the time limit is 68 frames before conversion to the sim rate.
  if (k * 30 + 16384 < ball_speed &&
      static_cast<float>(frames_for_sim_rate((ball_speed - 15360) / 256 + 48)) > t) {
    // Only this case keeps the class and contact worked out above; the two below overwrite the
    // divisor.
    if (t >= static_cast<float>(frames_for_sim_rate(48)) && vs > 3008.0f && match_random_chance(k - 70)) {
      c = c * 7 / 10;
    } else if (t >= static_cast<float>(frames_for_sim_rate(40)) &&
               (scale_by_sim_rate(static_cast<std::int32_t>(t)) + 160) * 128 >= ball_speed) {
      c = 448 + match_random_below(128);
    } else {
      // Stays under kMinTouchDivisor, so the floor below raises it to 320 and this case gives the
      // largest error for a given h.
      c = 272 + match_random_below(48);
    }
  }
  c = std::max(c, kMinTouchDivisor);
  return h * 256 / c;
}

std::int32_t kick_power_bonus(const MatchPlayer* p) {
  // The chance is drawn only when he was not the last toucher, so reordering these tests changes
  // how many random numbers are used.
  if (!last_toucher(p) && !match_random_chance(ability_pct(p, kBallControlWord, kBallControlBit, 40) - 30) &&
      dist_sq_to_opposing_first_active(p) < kHurriedSq)
    return 2048 + match_random_below(2048);
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint16_t bs = g_ball.state;
  // Owner 0 does not block the bonus; another player's number does.
  if ((owner != 0 && owner != p->id) || bs == 10 || bs == 11 || bs == 15 || current_motion(p) == 802 ||
      p->action_state == kActTouch)
    return 0;
  return g_ball_play.out_of_possession[p->team & 1] == 0 && (p->held_command_bits & kDashCommand) ? 4096 : 0;
}

// Integer steps: motion 0 gives 128 at rest and 228 at speed 6400. Motions not named here get 80.
std::int32_t motion_control_factor(const MatchPlayer* p) {
  const std::uint16_t m = current_motion(p);
  switch (m) {
    case 0: case 302: case 423: return p->speed / 64 + 128;
    case 17: case 18: case 19: case 20: case 36: return 256;
    case 193: return current_frame(p) <= 10.0f ? 80 : 32;
    case 198: case 199: case 276: return 32;
    case 420: case 422: return 16;
    case 421: return 48;
    case 978: return p->speed / 96 + 80;
    default: break;
  }
  if ((m >= 283 && m <= 287) || (m >= 296 && m <= 301)) return 32;
  return 80;
}

std::uint16_t kick_aim_window(const MatchPlayer* p, std::uint16_t aim) {
  const std::uint16_t m = current_motion(p);
  const bool mirror = current_mirror(p);
  // Half a turn either way is the same 16-bit angle, so the mirror flag makes no difference and is
  // passed as false.
  if (m == kTurnedAroundMotionA || m == kTurnedAroundMotionB)
    return aim_within(aim, p->facing, 32768, 6144, false, false);
  for (const AimRow& r : kAimRows)
    if (m >= r.first && m <= r.last) return aim_within(aim, p->facing, r.offset, r.limit, mirror, r.reversed);
  if (m == 255 || m == 261) {
    const std::uint16_t near = static_cast<std::uint16_t>(turn_angle_toward(aim, p->facing, m == 255 ? 0x4C00 : 17920));
    // The signed 16-bit cast gives the short way round, even across the wrap at 65536. Only the
    // size of the turn is kept and the mirror flag picks the side: facing 0 and aim -8192 give
    // 8192 when not mirrored.
    const std::int32_t d = static_cast<std::int16_t>(near - p->facing);
    const std::uint16_t rest = static_cast<std::uint16_t>(d < 0 ? -d : d);
    return static_cast<std::uint16_t>(mirror ? p->facing - rest : p->facing + rest);
  }
  const std::uint16_t kind = kind_for_motion(m);
  if (kind == 25 || ((kind == 0 || kind == 6) && get_game_state(1) != 2))
    return aim_within(aim, p->facing, 2048, 6144, mirror, false);
  // A motion with no window leaves the aim as it was asked for.
  return aim;
}

std::int32_t trap_touch_lift(const MatchPlayer* p) {
  const std::int32_t k = ability_pct(p, kBallControlWord, kBallControlBit, 40);
  const std::int32_t t = ability_pct(p, kTrapTouchWord, kTrapTouchBit, 40);
  const float vs = g_ball.m.vertical_speed;
  const float height = g_ball.prediction.y[0];
  const bool owner = g_ball_play.ball_owner == p->id;
  std::int32_t r;
  switch (current_motion(p)) {
    // Here a high ball lowers the result: height -160 over 16 plus 2 gives -8, where the high-ball
    // case below gives 8.
    case 56: case 69: case 70: case 84:
      if (vs < 0.0f && !match_random_chance(t))
        r = match_random_below(static_cast<std::int32_t>(vs * 0.0037234044f));
      else
        r = static_cast<std::int32_t>(height / static_cast<float>(16 - match_random_below(k / 12)) + 2.0f);
      break;
    default:
      // The owner is spared the control draw. With k 80 the divisor is 11 to 16, so a high ball at
      // -160 gives 8 to 12. The two speed factors are 1/752 and 1/376: a vertical speed of -3200
      // gives 6 when controlled and 10 when not.
      if (owner || match_random_chance(k)) {
        if (height < static_cast<float>(scale_by_ability(p, -48)))
          r = static_cast<std::int32_t>(-2.0f - height / static_cast<float>(16 - match_random_below(k / 12)));
        else
          r = static_cast<std::int32_t>(2.0f - vs * 0.0013297872f);
      } else {
        r = static_cast<std::int32_t>(2.0f - vs * 0.0026595744f);
      }
      // The further the ball's travel is from his facing, the more is added.
      if (!owner) r += static_cast<std::int32_t>(angle_gap(p->facing, g_ball.m.direction) / 16);
      break;
  }
  return std::clamp(r, -24, 24);
}

std::int32_t change_player_stamina(const MatchPlayer* p, std::int32_t amount) {
  const std::uint8_t situation = get_game_state(1);
  if (situation != kSituationOpenPlay) return situation;
  // A player standing still neither loses nor regains stamina through this call.
  if (p->speed == 0) return 0;
  if (amount < 0) {
    // Heat and humidity make only losses larger, by 10 percent at most. Temperature 33 and
    // humidity 80 give 5 + 2 = 7, so -1000 becomes -1070.
    const std::int32_t w = std::clamp(static_cast<std::int32_t>(match_temperature() - 28.0f) +
                                          (match_humidity() - 60) / 10,
                                      0, 10);
    amount = amount * (100 + w) / 100;
  }
  const std::int32_t change = static_cast<std::int32_t>(static_cast<float>(amount) * g_motion_table.base_rate);
  SquadPlayer& sq = squad_row(p);
  // Stamina stops at 0 but has no upper limit here. The total below takes the whole change even
  // when stamina was stopped, so the two can drift apart.
  sq.stamina = std::max(sq.stamina + change, 0);
  sq.stamina_total = static_cast<std::uint32_t>(static_cast<std::int32_t>(sq.stamina_total) + change);
  return change;
}

std::int32_t stamina_work_value(const MatchPlayer* p) {
  const SquadPlayer& sq = squad_player_of(*p);
  // Keeps the division valid while the rate is still 0.
  const std::int32_t fps = std::max<std::int32_t>(g_sim_rate.sim_fps, 1);
  // Both divisions truncate before the product: base 3000 at 60 frames and stamina 45500 give 50 *
  // 45 = 2250, and stamina under 1000 gives 0.
  return static_cast<std::int32_t>(sq.stamina_work_base) / fps * (sq.stamina / 1000);
}
