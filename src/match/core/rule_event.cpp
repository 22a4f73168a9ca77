// Posting and committing rule events. A poster fills the current slot; the
// ball update ends with commit_rule_event, which stamps the contact part and
// frame, lets a pending event wait out its hold countdown, drops events
// outside play, refines the event by its code, counts the player's run and
// pushes the event into the history (the oldest of the ten drops out).
#include "match/core/rule_event.h"

#include <cstdlib>
#include <cstring>

#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

RuleEvent g_rule_event;

namespace {
constexpr std::uint8_t kPendingPassFrames = 4;
constexpr int kPlayPhase = 4;
constexpr std::uint8_t kEndOfPeriodSituation = 10;
constexpr std::uint8_t kDroppedSituation = 20;
constexpr std::int32_t kShotOnTargetLine = 13521;
constexpr float kPostHalfWidth = 911.0f;
constexpr float kCrossbarHeight = -596.0f;
constexpr std::uint32_t kNearGoalSq = 2304u * 2304u;

bool valid_player(std::uint8_t id) { return id != 0 && id != kNoPlayer; }

int side_of(std::uint8_t id) { return id >= 12 ? 1 : 0; }

RuleEventEntry& cur() { return g_rule_event.current; }

void set_code(std::uint32_t code) {
  cur().code = code;
  cur().post_state = kPostNew;
}

bool in_state(const MatchPlayer* p, int a, int b) { return p->action_state == a || p->action_state == b; }

constexpr std::uint8_t kCarryKeeperClosing = 0x80;
constexpr int kRunLimit = 4;
constexpr std::uint32_t kClosingNearSq = 0x10000;
constexpr std::uint32_t kClosingFarSq = 0x40000;

// The nearest active opponent by the figure's distance lists, 255 none.
std::uint8_t nearest_opponent(const MatchPlayer& p) { return p.near_ids[(p.side & 1) ^ 1][0]; }

// The closest approach of the predicted ball to a player, tested every second
// frame; 255 when it is not found below frame 256.
std::uint8_t closest_approach_frame(const MatchPlayer& target) {
  const BallPrediction& p = g_ball.prediction;
  const int n = prediction_length();
  float best = 0.0f;
  int best_i = -1;
  for (int i = 0; i < n; i += 2) {
    const float d = std::abs(p.x[i] - target.x) + std::abs(p.z[i] - target.z);
    if (best_i < 0 || d < best) {
      best = d;
      best_i = i;
    }
  }
  return best_i < 0 || best_i >= 256 ? 255 : static_cast<std::uint8_t>(best_i);
}

void evaluate_current() {
  RuleEventEntry& e = cur();
  switch (e.code) {
    case kEventPass:
    case kEventPassNoTarget: {
      set_payload_u16(e, 6, g_ball.m.direction);
      const std::uint8_t target = payload_u8(e, 0);
      set_payload_u8(e, 3, valid_player(target) ? closest_approach_frame(player_by_id(target)) : 255);
      break;
    }
    case kEventTouch:
      if (payload_u8(e, 0) == 2) {
        e.code = kEventPass;
        set_payload_u8(e, 0, 255);
        set_payload_u8(e, 1, 5);
      } else if (payload_u8(e, 0) == 1) {
        e.code = kEventPassNoTarget;
      }
      break;
    case kEventShot: {
      set_payload_u16(e, 10, g_ball.m.direction);
      std::uint8_t flags = payload_u8(e, 5);
      if (shot_on_target()) flags |= 1;
      set_payload_u8(e, 5, flags);
      if (payload_u8(e, 0) == 6 && g_ball.m.vertical_speed > -6016.0f) set_payload_u8(e, 0, 1);
      break;
    }
    case kEventSave:
    case kEventBlock:
      set_payload_u16(e, 10, g_ball.m.direction);
      break;
    default:
      break;
  }
}
}  // namespace

void reset_rule_event_record() { g_rule_event = RuleEvent{}; }

std::uint8_t payload_u8(const RuleEventEntry& e, int at) { return e.payload[at]; }
std::uint16_t payload_u16(const RuleEventEntry& e, int at) {
  return static_cast<std::uint16_t>(e.payload[at] | (e.payload[at + 1] << 8));
}
std::uint32_t payload_u32(const RuleEventEntry& e, int at) {
  return static_cast<std::uint32_t>(e.payload[at]) | (static_cast<std::uint32_t>(e.payload[at + 1]) << 8) |
         (static_cast<std::uint32_t>(e.payload[at + 2]) << 16) | (static_cast<std::uint32_t>(e.payload[at + 3]) << 24);
}
void set_payload_u8(RuleEventEntry& e, int at, std::uint8_t v) { e.payload[at] = v; }
void set_payload_u16(RuleEventEntry& e, int at, std::uint16_t v) {
  e.payload[at] = static_cast<std::uint8_t>(v);
  e.payload[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void set_payload_u32(RuleEventEntry& e, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) e.payload[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool post_possession_change(MatchPlayer* player, int flag) {
  const RuleEventEntry& last = g_rule_event.history[0];
  if (valid_player(last.player) && side_of(last.player) != side_of(player->id)) {
    if (touch_intercepts_event(player)) {
      set_code(kEventInterception);
      set_payload_u8(cur(), 0, flag ? 2 : 1);
    } else {
      set_code(kEventBallWon);
      std::uint8_t how = 1;
      if (player->action_state == 12) how = 2;
      else if (player->action_state == 13) how = 3;
      set_payload_u8(cur(), 0, how);
    }
    return true;
  }
  if (cur().code == 0) set_code(kEventPlainTouch);
  return false;
}

void post_pass_event(MatchPlayer* passer, std::uint8_t target, std::uint8_t kind, int pending) {
  if (post_possession_change(passer, 1)) return;
  RuleEventEntry& e = cur();
  if (pending == kPostKeepOpen && e.post_state == kPostPending &&
      (e.code == kEventPass || e.code == kEventPassNoTarget)) {
    set_payload_u8(e, 0, target);
    return;
  }
  set_code(target == kNoPlayer && kind == 1 ? kEventPassNoTarget : kEventPass);
  std::memset(e.payload, 0, sizeof e.payload);
  set_payload_u8(e, 0, target);
  set_payload_u8(e, 1, kind);
  set_payload_u8(e, 3, 255);
  set_payload_u32(e, 12, 1);
  if (pending == kPostPending) {
    e.post_state = kPostPending;
    e.hold_countdown = kPendingPassFrames;
  }
}

void post_carry_event(MatchPlayer* player) {
  post_possession_change(player, 0);
  set_code(kEventCarry);
  RuleEventEntry& e = cur();
  std::memset(e.payload, 0, sizeof e.payload);
  set_payload_u8(e, 0, 1);
  const std::uint8_t opponent = nearest_opponent(*player);
  set_payload_u8(e, 1, opponent);
  set_payload_u16(e, 2, player->facing);
  if (valid_player(opponent)) {
    const MatchPlayer& o = player_by_id(opponent);
    set_payload_u16(e, 4, static_cast<std::uint16_t>(static_cast<std::int16_t>(o.x)));
    set_payload_u16(e, 6, static_cast<std::uint16_t>(static_cast<std::int16_t>(o.z)));
  }
  std::uint8_t flags = 0;
  if (keeper_closing_in(player)) flags |= kCarryKeeperClosing;
  set_payload_u8(e, 8, flags);
  set_payload_u8(e, 9, 255);
}

void post_reception_event(MatchPlayer* player, std::uint8_t value) {
  post_possession_change(player, 0);
  set_code(kEventReception);
  set_payload_u8(cur(), 0, value);
  set_payload_u8(cur(), 1, 1);
}

void post_shot_event(MatchPlayer* player, std::uint8_t kind) {
  set_code(kEventShot);
  RuleEventEntry& e = cur();
  std::memset(e.payload, 0, sizeof e.payload);
  if (kind == 2 && g_ball.m.y > -56.0f) kind = 1;
  else if (kind == 6 && player->goal_dist_sq < kNearGoalSq) kind = 1;
  else if (kind == 1 && player->action_state == 4 &&
           (player->sub_state == 22 || player->sub_state == 27 || player->sub_state == 29 || player->sub_state == 36))
    kind = 9;
  set_payload_u8(e, 0, kind);
  set_payload_u8(e, 7, g_rule_event.bounce_count);
  set_payload_u32(e, 12, player->goal_dist_sq);
}

void post_save_event(MatchPlayer* keeper, std::uint8_t kind, std::uint8_t value) {
  set_code(kEventSave);
  RuleEventEntry& e = cur();
  std::memset(e.payload, 0, sizeof e.payload);
  set_payload_u8(e, 0, kind);
  std::uint8_t motion_class = 1;
  const std::uint16_t motion = keeper->motion ? keeper->motion->motion_id : 0;
  if ((keeper->action_state == 138 && motion >= 963 && motion <= 966) ||
      (keeper->action_state >= 141 && keeper->action_state <= 143))
    motion_class = 2;
  else if (keeper->action_state == 140 || keeper->action_state == 154)
    motion_class = 3;
  set_payload_u8(e, 1, motion_class);
  set_payload_u8(e, 4, value);
}

void post_deflection_event(MatchPlayer* player, std::uint8_t value) {
  const RuleEventEntry& last = g_rule_event.history[0];
  if (last.code == kEventShot && valid_player(last.player) && side_of(last.player) != side_of(player->id)) {
    set_code(kEventBlock);
    set_payload_u8(cur(), 0, 1);
    set_payload_u8(cur(), 4, value);
  } else {
    set_code(kEventDeflection);
  }
}

void post_frame_hit_event(std::uint8_t part) {
  set_code(kEventFrameHit);
  set_payload_u8(cur(), 0, part);
  const std::uint8_t kind = g_goal_contact.kind;
  set_payload_u8(cur(), 1, kind >= 5 && kind <= 8 ? 1 : 0);
}

void post_rule_event_2(MatchPlayer* player, std::uint8_t value) {
  set_code(kEventTouch);
  set_payload_u8(cur(), 0, value);
  set_payload_u8(cur(), 8, recent_flagged_carry(player) ? 1 : 0);
}

void post_rule_event_6() {
  set_code(kEventDeflection);
  g_rule_event.processed = 0;
}
void post_rule_event_12() { set_code(kEventKickOff); }
void post_rule_event_16() { set_code(kEventPlainTouch); }

void clear_rule_event() {
  for (auto& e : g_rule_event.history) e = RuleEventEntry{};
  g_rule_event.current = RuleEventEntry{};
  g_rule_event.bounce_count = 0;
}

void count_ball_bounce() { g_rule_event.bounce_count = static_cast<std::uint8_t>(g_rule_event.bounce_count + 1); }

void mark_rule_event_frame() {
  const RuleEventEntry& last = g_rule_event.history[0];
  cur().committed_this_frame = last.code != 0 && last.frame == g_match_frame.frame_counter ? 1 : 0;
}

bool rule_event_this_frame() { return cur().committed_this_frame != 0; }

void commit_rule_event() {
  RuleEventEntry& e = cur();
  e.contact_part = g_ball.contact_part;
  e.frame = g_match_frame.frame_counter;
  if (e.post_state == kPostPending && e.hold_countdown > 0) {
    e.hold_countdown -= 1;
    return;
  }
  if (e.player == 0) {
    e.code = 0;
    return;
  }
  if (e.code == 0) return;
  const std::uint8_t situation = g_match_frame.stack.level[1];
  if (g_match_frame.stack.level[0] != kPlayPhase || situation == kEndOfPeriodSituation ||
      situation == kDroppedSituation) {
    e = RuleEventEntry{};
    return;
  }
  if (e.code == kEventPlainTouch) {
    e.code = 0;
    e.player = 0;
    return;
  }
  evaluate_current();
  if (e.code == kEventPass && payload_u8(e, 0) != kNoPlayer && valid_player(payload_u8(e, 0))) {
    const MatchPlayer& passer = player_by_id(e.player);
    const MatchPlayer& target = player_by_id(payload_u8(e, 0));
    const std::int32_t dx = static_cast<std::int32_t>(passer.x - target.x);
    const std::int32_t dz = static_cast<std::int32_t>(passer.z - target.z);
    set_payload_u32(e, 8, static_cast<std::uint32_t>(dx * dx + dz * dz));
  }
  const RuleEventEntry& last = g_rule_event.history[0];
  e.run_count = last.player == e.player && last.code != 0 ? last.run_count + 1 : 1;
  for (int i = kRuleEventHistory - 1; i > 0; --i) g_rule_event.history[i] = g_rule_event.history[i - 1];
  g_rule_event.history[0] = e;
  g_rule_event.history[0].committed_this_frame = 0;
  e = RuleEventEntry{};
  g_rule_event.bounce_count = 0;
}

bool touch_intercepts_event(const MatchPlayer* toucher) {
  const RuleEventEntry& e0 = g_rule_event.history[0];
  if (!valid_player(e0.player) || side_of(e0.player) == side_of(toucher->id)) return false;
  if (in_state(toucher, 12, 13)) return false;
  if (e0.code != kEventPass) return true;
  const std::uint8_t kind = payload_u8(e0, 1);
  if (kind == 9 || kind == 10) return true;
  if ((kind >= 1 && kind <= 4) || (kind >= 13 && kind <= 15)) {
    const RuleEventEntry& e1 = g_rule_event.history[1];
    return valid_player(e1.player) && side_of(e1.player) == side_of(toucher->id);
  }
  return false;
}

bool shot_on_target() {
  const BallPrediction& p = g_ball.prediction;
  const int n = prediction_length();
  for (int i = 0; i < n; i += 4) {
    if (std::abs(p.x[i]) > static_cast<float>(kShotOnTargetLine))
      return std::abs(p.z[i]) < kPostHalfWidth && p.y[i] > kCrossbarHeight;
  }
  return false;
}

std::uint8_t pass_into_box_grade(int side, float x, float z) {
  const float sx = side == 0 ? x : -x;
  if (sx > 9241.0f && std::abs(z) < 5160.0f) return 2;
  if (sx > 7680.0f) return 1;
  if (sx > 3840.0f) return 3;
  return 0;
}

bool player_dominates_log(const MatchPlayer* player) {
  int count = 0;
  for (const RuleEventEntry& e : g_rule_event.history) {
    if (e.player == player->id) {
      ++count;
    } else if (valid_player(e.player) && side_of(e.player) == side_of(player->id) && e.code != kEventFrameHit) {
      break;
    }
  }
  return count > 3;
}

bool recent_flagged_carry(const MatchPlayer* player) {
  for (int i = 0; i < kRuleEventHistory && i < kRunLimit; ++i) {
    const RuleEventEntry& e = g_rule_event.history[i];
    if (e.player != player->id) break;
    if (e.code == kEventCarry && (payload_u8(e, 8) & kCarryKeeperClosing)) return true;
  }
  return false;
}

bool keeper_closing_in(const MatchPlayer* player) {
  const std::uint8_t id = nearest_opponent(*player);
  if (!valid_player(id)) return false;
  const MatchPlayer& o = player_by_id(id);
  const std::uint32_t d = player->dist_sq[player_slot(id)];
  const std::uint16_t motion = o.motion ? o.motion->motion_id : 0;
  if ((motion == 40 || motion == 42 || motion == 760) && d < kClosingNearSq) return true;
  return d < kClosingFarSq && o.action_state == 12;
}

bool last_own_side_touch_was_player(const MatchPlayer* player) {
  const RuleEventEntry& e0 = g_rule_event.history[0];
  if (!valid_player(e0.player) || side_of(e0.player) == side_of(player->id)) return false;
  for (const RuleEventEntry& e : g_rule_event.history) {
    if (valid_player(e.player) && side_of(e.player) == side_of(player->id)) return e.player == player->id;
  }
  return false;
}
