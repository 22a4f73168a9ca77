// Stick gestures of the player on the ball (see stick_gestures.h). One call
// of update_stick_gestures runs, in order: the idle count, the dodge
// request, the rotation, the forward, backward and sideways double pushes,
// the pull-and-flick, the double press of button 0x400, the stop-and-push
// and the double press of button 0x200.
//
// The controller's gesture option (its pad configuration's byte 4) decides
// with the kick button when the stick magnitude reaches the kick gauge. The
// dodge request asks the skill-move code whether a challenge is about to
// reach the player.
#include "match/core/match_shorthands.h"
#include "match/actions/carry/stick_gestures.h"

#include "match/actions/carry/carry_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/carry/skill_moves.h"
#include "match/core/match_state.h"
#include "match/motion/match_pad_records.h"
#include "match/core/neighbour_calls.h"

using namespace action_local;

// Bound to the record inside the match state, so a reset or a copy of that state takes the
// half-made gestures with it.
StickGestureState& g_stick_gestures = g_match_state.stick_gestures;

void reset_stick_gestures() { g_stick_gestures = StickGestureState{}; }

namespace {

constexpr std::uint32_t kButton4 = 0x04;
constexpr std::uint32_t kButton100 = 0x100;
constexpr std::uint32_t kButton200 = 0x200;
constexpr std::uint32_t kButton400 = 0x400;
using match_shorthands::kDashCommand;
constexpr std::uint16_t kIdleMotion = 51;
constexpr int kPadRows = 8;

using carry_fields::gesture_flags;
using carry_fields::gesture_strength;
// Flags pile up in the word. The recogniser takes back the idle, forward and backward flags
// itself; the others stay until reset_kick_gauge writes the whole word to 0.
void set_flag(MatchPlayer* p, std::int32_t f) { gesture_flags(p) |= f; }
void clear_flag(MatchPlayer* p, std::int32_t f) { gesture_flags(p) &= ~f; }
bool held(const MatchPlayer* p, std::uint32_t b) { return (p->command_bits & b) != 0; }
bool pressed(const MatchPlayer* p, std::uint32_t b) { return (static_cast<std::uint32_t>(p->new_press_bits) & b) != 0; }

bool gesture_option_on(const MatchPlayer* p) { return pad_gesture_option(p->controller_index); }
bool direction_held(const MatchPlayer* p) { return (p->command_bits & kPadDirectionMask) != 0; }

void count_down(std::uint8_t& t) {
  if (t) --t;
}

// A double push of the stick toward one side of the facing (forward or
// backward): out, release, out again within ST[8] frames each.
void double_push(MatchPlayer* p, std::uint8_t& step, std::uint8_t& timer, bool toward, std::int32_t m,
                 std::int32_t flag) {
  // Step 0 waits for the push, step 1 for the release, the last for the second push. The timer is
  // tested before it drops, so with st(8) at 8 a step lasts eight calls and the ninth resets it.
  // The release only needs magnitude 0, and the flag is set again on each remaining frame the
  // second push is held.
  switch (step) {
    case 0:
      if (m != 0 && toward) {
        step = 1;
        timer = static_cast<std::uint8_t>(st(8));
      }
      break;
    case 1:
      if (timer == 0) {
        step = 0;
      } else {
        --timer;
        if (m == 0) {
          step = 2;
          timer = static_cast<std::uint8_t>(st(8));
        }
      }
      break;
    default:
      if (timer == 0) {
        step = 0;
      } else {
        --timer;
        if (m != 0 && toward) set_flag(p, flag);
      }
      break;
  }
}

// A double press of a button: the second press within ST[16] frames of the
// first sets the flag and holds the command word without the button.
void double_press(MatchPlayer* p, std::uint32_t button, std::uint8_t& armed, std::uint8_t& timer, std::int32_t flag) {
  if (!held(p, kButton100) && pressed(p, button)) {
    if (armed) {
      set_flag(p, flag);
      p->held_command_bits = p->command_bits & ~button;
      p->second_touch_timer = static_cast<std::uint8_t>(st(4));  // the command-hold timer
    } else {
      armed = 1;
      timer = static_cast<std::uint8_t>(st(16));
    }
  }
  // The timer already drops in the call that arms it. With st(16) at 16 it reaches 0 fifteen calls
  // later, and that call clears the flag even if the second press has just set it.
  if (timer != 0) {
    --timer;
    if (timer == 0) {
      armed = 0;
      clear_flag(p, flag);
    }
  }
}

// Sets the steps back but leaves angles and phase timers as they are, since each is written when
// its step leaves 0. gesture_turn_side keeps the side of the last rotation, and the flags in the
// player's word are not touched.
void clear_recogniser() {
  StickGestureState& g = g_stick_gestures;
  g.idle_counter = 0;
  g.press_400_armed = g.press_400_timer = 0;
  g.press_200_armed = g.press_200_timer = 0;
  g.rotation_step = 0;
  g.forward_step = g.backward_step = g.sideways_step = 0;
  g.flick_step = g.flick_timer = 0;
}

}  // namespace

// For any one state of button, option and latch, just one of the two readings gets the stick and
// the other gets 0, so a push never counts as gesture and kick at once. With the option on and
// magnitude 6, holding button 4 gives flag 0 the 6 and starts the latch; after the release it
// still reads 6 while the latch lasts, then 0, and the other reading takes over.
std::int32_t kick_gauge_value(MatchPlayer* p, int flag) {
  const bool option = gesture_option_on(p);
  const bool button4 = held(p, kButton4);
  const std::int32_t m = p->stick_magnitude;
  if (flag == 0) {
    if (button4 && option) {
      p->kick_latch_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
      return m;
    }
    if (button4) return 0;
    if (option) return p->kick_latch_timer != 0 ? m : 0;
    return m;
  }
  if (option) {
    if (p->kick_latch_timer != 0 || button4) return 0;
    return m;
  }
  return button4 ? m : 0;
}

int reset_kick_gauge(MatchPlayer* p) {
  gesture_flags(p) = 0;
  p->kick_latch_timer = 0;
  clear_recogniser();
  const std::uint16_t m = motion_of(p);
  // Has to follow clear_recogniser, which sets the sideways step to 0. Step 3 is entered only
  // here; the pushes themselves never lead to it.
  if ((m == 744 || m == 745) && g_ball_play.ball_owner == p->id) {
    g_stick_gestures.sideways_step = 3;
    g_stick_gestures.sideways_timer = static_cast<std::uint8_t>(st(8));
    g_stick_gestures.sideways_angle = p->wanted_angle;
  }
  // Without this, the next update would see a changed owner and clear the push armed just above.
  g_stick_gestures.seen_owner = g_ball_play.ball_owner;
  return 0;
}

// The timers count calls, not time, so the windows hold only with one call a frame for the one
// player on the ball.
void update_stick_gestures(MatchPlayer* p) {
  StickGestureState& g = g_stick_gestures;
  if (g.seen_owner != g_ball_play.ball_owner) {
    clear_recogniser();
    g.seen_owner = g_ball_play.ball_owner;
  }
  const std::int32_t m = kick_gauge_value(p, 0);
  // 1. Idle.
  if (direction_held(p) || held(p, kButton200)) {
    g.idle_counter = 0;
    clear_flag(p, kGestureIdle);
  } else {
    if (g.idle_counter < 255) ++g.idle_counter;
    // Motion 51 counts as idle at once; in other motions it takes the fourth call in a row without
    // a direction or button 0x200. The counter stops at 255 so that it cannot wrap and lose the
    // idle state.
    if (motion_of(p) == kIdleMotion || g.idle_counter >= 4) set_flag(p, kGestureIdle);
  }
  // 2. Dodge.
  if (!held(p, kButton100) && pressed(p, kButton200) && challenge_imminent(p)) set_flag(p, kGestureDodge);
  // 3. The stick angle.
  const std::uint16_t b = p->controller_index < kPadRows ? pad_stick_angle(p->controller_index) : pad_direction(p);
  // 4. Rotation.
  switch (g.rotation_step) {
    case 0:
      if (m >= 4) {
        g.rotation_step = 1;
        g.rotation_start = b;
        g.rotation_timer = static_cast<std::uint32_t>(st(4));
      }
      break;
    case 1:
      if (g.rotation_timer != 0) {
        // Measured from the first push, which rotation_start keeps through both stages. A stick
        // that has turned 48 passes the first stage, and 72 from the same start then sets the
        // flag.
        const std::uint32_t turned = gap(b, g.rotation_start);
        if (m >= 4 && turned >= 32 && turned <= 64) {
          g.rotation_step = 2;
          // The side comes from the wrapped difference: from 0x4000 to 0x1000 it is 0x3000 and the
          // side is 1, from 0x4000 to 0x7000 it is 0xd000 and the side is 0.
          g.gesture_turn_side = ((g.rotation_start - b) & 0xffffu) <= 0x8000u ? 1 : 0;
          g.rotation_timer = static_cast<std::uint32_t>(st(4));
        } else if (--g.rotation_timer == 0) {
          g.rotation_step = 0;
        }
      } else {
        g.rotation_step = 0;
      }
      break;
    default:
      if (g.rotation_timer == 0) {
        g.rotation_step = 0;
      } else {
        const std::uint32_t turned = gap(b, g.rotation_start);
        if (m >= 4 && turned >= 56 && turned <= 80) set_flag(p, kGestureRotation);
      }
      break;
  }
  // 5, 6. Forward and backward double pushes.
  const std::uint32_t off_facing = gap(p->facing, b);
  // The directions are bands around the facing: below 32 forward, 32 to 96 sideways, 96 and more
  // backward, so exactly 96 feeds two machines. The facing is read anew each call, and a turning
  // body moves the bands with it.
  double_push(p, g.forward_step, g.forward_timer, off_facing < 32, m, kGestureForward);
  double_push(p, g.backward_step, g.backward_timer, off_facing >= 96, m, kGestureBackward);
  // 7. Sideways double push, and the armed push after motions 744/745.
  const bool sideways = off_facing >= 32 && off_facing <= 96;
  switch (g.sideways_step) {
    case 0:
      if (m != 0 && sideways) {
        g.sideways_step = 1;
        g.sideways_angle = b;
        g.sideways_timer = static_cast<std::uint8_t>(st(8));
      }
      break;
    case 1:
      if (g.sideways_timer == 0) {
        g.sideways_step = 0;
      } else {
        --g.sideways_timer;
        if (m == 0) {
          g.sideways_step = 2;
          g.sideways_timer = static_cast<std::uint8_t>(st(8));
        }
      }
      break;
    case 2:
      if (g.sideways_timer == 0) {
        g.sideways_step = 0;
      } else {
        --g.sideways_timer;
        // The second push must come within 48 of the first, so a flick to one side and then the
        // other does not count. With the facing at 0x2000, a stick at 0x6000 differs by 0x4000 and
        // is left; one at 0xe000 differs by 0xc000 and is right.
        if (m != 0 && sideways && gap(g.sideways_angle, b) <= 48)
          set_flag(p, ((b - p->facing) & 0xffff) <= 0x8000 ? kGestureSideLeft : kGestureSideRight);
      }
      break;
    default:
      // The armed push needs no release and no second push: holding a direction within 32 of the
      // stored angle is enough. It lapses when the timer runs out or he reaches the pace limit.
      if (p->speed < pace_limit(p, 4352) && g.sideways_timer != 0) {
        --g.sideways_timer;
        if (direction_held(p) && gap(g.sideways_angle, pad_direction(p)) <= 32) set_flag(p, kGestureArmedPush);
      } else {
        g.sideways_step = 0;
      }
      break;
  }
  // 8. Pull-and-flick.
  const std::int32_t mag = p->stick_magnitude;
  // The allowed error around 0x4000 shrinks as the stick goes further: magnitude 1 allows 34,
  // magnitude 8 only 20.
  const std::uint32_t g_up = gap(0x4000, b);
  switch (g.flick_step) {
    case 0:
      if (g_ball_play.ball_owner == p->id && m >= 4 && gap(0xc000, b) <= 16) {
        g.flick_step = 1;
        g.flick_timer = static_cast<std::uint8_t>(st(20));
      }
      break;
    case 1:
      if (g.flick_timer == 0) {
        g.flick_step = 0;
      } else {
        --g.flick_timer;
        if (g_ball.m.y >= -42.0f && m >= 1 && static_cast<std::int32_t>(g_up) <= (18 - mag) * 2) {
          gesture_strength(p) = mag;
          g.flick_step = 2;
          g.flick_timer = static_cast<std::uint8_t>(st(3));
        }
      }
      break;
    default: {
      count_down(g.flick_timer);
      // gesture_strength follows the highest magnitude of the flick. It fires when the stick
      // leaves the cone, falls below that peak, or rests on it until the timer is out. Readings of
      // 3, 5, 2 fire with strength 5.
      bool fire = static_cast<std::int32_t>(g_up) > (18 - mag) * 2 || gesture_strength(p) > mag ||
                  (gesture_strength(p) == mag && g.flick_timer == 0);
      if (mag > gesture_strength(p)) {
        gesture_strength(p) = mag;
        g.flick_timer = static_cast<std::uint8_t>(st(3));
        // A rising stick restarts the timer and holds the flick back, except at 8, the top of the
        // range, where there is nothing more to wait for.
        fire = gesture_strength(p) == 8;
      }
      if (fire) {
        set_flag(p, kGestureFlick);
        g.flick_step = 0;
        g.flick_timer = 0;
        if (gesture_strength(p) == 1) gesture_strength(p) = 2;
      }
      break;
    }
  }
  // 9. Double press of button 0x400.
  double_press(p, kButton400, g.press_400_armed, g.press_400_timer, kGestureForward);
  // 10. Stop-and-push.
  if (p->speed < 1024 && p->ball_dist_sq < 0x14400 && g_ball.m.speed < 512 && held(p, kButton400) &&
      held(p, kDashCommand))
    set_flag(p, kGestureStopPush);
  // 11. Double press of button 0x200.
  double_press(p, kButton200, g.press_200_armed, g.press_200_timer, kGestureBackward);
}
