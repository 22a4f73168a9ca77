/*
 * Turns the running play into the match's event log and team counters. The capture state machine
 * opens and closes a gate and marks goals, restarts and shoot-out kicks; classification reads that
 * state and the touch history to find a capture code and a player. Capturing translates the code
 * into an event code and a category, writes one ring entry and counts it. The shared CaptureState
 * remembers the last team, category and capture code, and these decide how the next touch is read.
 * A separate repair rewrites a scorer's earlier entry as a shot when it was logged as something
 * else.
 */
#include "match/core/event_capture.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/shared/player_services.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/event_log.h"
#include "match/core/fouls.h"
#include "match/core/in_play_accounting.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_ratings.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"

namespace {


CaptureState& capture() { return g_match_statistics.capture; }

// The play-event fields the classification reads: the kind byte is the
// ball-contact part of the touch, the flag byte the vertical flags, the
// value the first payload byte, the pass kind the byte after it, the shot
// flags the shot's flag byte and the extra flags the pass flag bits.
std::uint8_t kind_byte(const RuleEventEntry& e) { return e.contact_part; }
bool flag_bit(const RuleEventEntry& e) { return (e.vertical_flags & 1) != 0; }
std::uint8_t value_byte(const RuleEventEntry& e) { return payload_u8(e, 0); }
std::uint8_t pass_kind(const RuleEventEntry& e) { return payload_u8(e, kPassKindAt); }
bool shot_flag_on_target(const RuleEventEntry& e) { return (payload_u8(e, kShotFlagsAt) & 1) != 0; }
std::uint8_t extra_flags(const RuleEventEntry& e) { return payload_u8(e, kPassFlagsAt); }

// Multiplying a coordinate by this turns the pitch so that either side attacks towards positive x.
float side_sign_of(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }

bool in_attacked_box(const MatchPlayer& p, float x, float z) {
  const int iz = static_cast<int>(z);
  return x * side_sign_of(p) > kBoxLineX && std::abs(iz) < kBoxHalfWidth;
}

// Shot categories come in two runs fifteen apart, 3 to 6 and 18 to 21. The upper run is the
// on-target form, so 4 on target is 19.
bool is_shot_category(std::uint8_t c) { return (c >= 3 && c <= 6) || (c >= 18 && c <= 21); }

std::uint8_t shot_category(const RuleEventEntry& e) {
  std::uint8_t c = 6;
  switch (kind_byte(e)) {
    case 2: case 4: case 12: c = 4; break;
    case 3: case 5: case 13: c = 3; break;
    case 11: case 16: c = 5; break;
    default: break;
  }
  return static_cast<std::uint8_t>(shot_flag_on_target(e) ? c + 15 : c);
}

std::uint8_t general_play_code(const RuleEventEntry& e) {
  const std::uint8_t k = kind_byte(e);
  if (k == 11 || k == 16) return 21;
  return flag_bit(e) ? 14 : 15;
}

// The squad slot of the keeper the player's team shoots at.
std::uint8_t opposing_keeper_slot(const MatchPlayer& p) {
  return static_cast<std::uint8_t>(player_by_id(first_id_of_side((p.side & 1) ^ 1)).squad_slot & 0x1f);
}

// Returns 0 when the newest touch is not worth an entry. It is not a pure query: the carry case
// updates the capture state.
std::uint8_t sub_classify(const RuleEvent& record) {
  const RuleEventEntry& e = record.history[0];
  const std::uint32_t n = e.code;
  const std::uint8_t s = get_game_state(1);
  // In these four situations only touch code 12 is let through; other touches are dropped.
  if (n != 12 && (s == kSituationThrowIn || s == kSituationCorner || s == kSituationGoal || s == kSituationGoalKick))
    return 0;
  const std::uint8_t v = value_byte(e);
  switch (n) {
    case 1: {
      const std::uint8_t k = pass_kind(e);
      if (k == 0 || k >= 17) return 0;
      switch (k) {
        case 6: return 28;
        case 9: return 30;
        case 10: return flag_bit(e) ? 20 : 19;
        case 11: return 31;
        case 12: case 13: return flag_bit(e) ? 31 : 32;
        case 14: return 18;
        case 15: return 25;
        case 16: return 29;
        default: return general_play_code(e);
      }
    }
    case 2:
      if (v == 1) return 22;
      if (v == 2) return general_play_code(e);
      return 0;
    case 3:
      if (v < 1 || v > 10) return 0;
      if (v == 8) return g_match_flow.restart_kind == 7 ? 36 : 17;
      return v == 10 ? 33 : 16;
    case 4: {
      CaptureState& c = capture();
      // A carry is reported once per zone. Because the zone is remembered here, a second call for
      // the same touch returns 0 instead of 12.
      if (c.holder_zone == c.last_carry_zone) return 0;
      c.last_carry_zone = c.holder_zone;
      return 12;
    }
    case 6: case 9: return 22;
    case 7:
      if (v == 1) return 23;
      return (v == 2 || v == 3) ? 22 : 0;
    case 8: return 24;
    case 10:
      if (v == 1 || v == 2) return 27;
      return v == 3 ? 26 : 0;
    case 11: {
      if (v != 1 && v != 2) return 0;
      // What came just before decides the meaning of a frame hit: 35 after a pass of kind 7, 34
      // after a code 3 entry, and otherwise nothing is captured.
      const RuleEventEntry& prev = record.history[1];
      if (prev.code == 1 && pass_kind(prev) == 7) return 35;
      return prev.code == 3 ? 34 : 0;
    }
    case 12: return 13;
    case 13: case 14: return general_play_code(e);
    case 15: return 12;
    default: return 0;
  }
}

// Covers the capture states that stand for an event by themselves, without a new touch. 0 tells
// the caller to go on and read the touch.
std::uint8_t direct_capture_code(std::uint8_t state) {
  switch (state) {
    case 2: return g_match_flow.goal_credit_own ? 6 : 5;
    case 3: return 4;
    case 4: return 1;
    case 5: return 3;
    case 6: return 2;
    case 7: return 9;
    case 8: return 11;
    case 15: return 10;
    default: return 0;
  }
}

// Walks back over at most three entries to the touch that explains the goal. Codes 6 and 8 to 11
// are passed over, so a code 8 on top of a code 3 with value 10 still gives 32. If nothing
// explains it, the result is 33.
std::uint8_t goal_event_code(const RuleEvent& record) {
  for (int i = 0; i < 3; ++i) {
    const RuleEventEntry& e = record.history[i];
    if (e.code == 1) {
      const std::uint8_t k = pass_kind(e);
      return (k >= 11 && k <= 13) ? 32 : 33;
    }
    if (e.code == 3) {
      const std::uint8_t kind = value_byte(e);
      return kind == 10 ? 32 : (kind == 8 ? 31 : 33);
    }
    if (e.code == 6 || (e.code >= 8 && e.code <= 11)) continue;
    return 33;
  }
  return 33;
}

// While the same team keeps the ball the code only tells whether the touch was in the box it
// attacks. After a change of team the last category decides: with category 2 before, the touch
// gives 11 in that box and 9 elsewhere.
std::uint8_t possession_event_code(std::uint8_t capture_code, const MatchPlayer& p, const RuleEventEntry& e) {
  const CaptureState& c = capture();
  const bool t = in_attacked_box(p, e.x, e.z);
  if ((p.team & 1) == (c.last_team & 1)) return t ? 1 : 0;
  const std::uint8_t last = c.last_category;
  if (last == 1) return t ? 10 : 8;
  if (last == 2) return t ? 11 : 9;
  if (is_shot_category(last)) return capture_code == 23 ? 15 : (capture_code == 24 ? 12 : 6);
  if (last == 13) return capture_code == 26 ? 5 : 4;
  if (last == 14) return 7;
  return 6;
}

// The squad slot of the player who passed to the scorer: the first history
// entry after the scorer's own entries by another player; 255 when a
// frame-hit entry comes first.
std::uint8_t assisting_slot(const RuleEvent& record, std::uint8_t scorer) {
  for (const RuleEventEntry& e : record.history) {
    if (e.code == 11) return 255;
    if (e.player == scorer) continue;
    if (!is_player_id(e.player) || e.player > 22) return 255;
    return static_cast<std::uint8_t>(player_by_id(e.player).squad_slot & 0x1f);
  }
  return 255;
}

// Stops at 65535 instead of wrapping round to 0.
void bump(std::uint16_t& counter) {
  if (counter < 0xffff) ++counter;
}

void bump_team_counters(const MatchEvent& e) {
  SideMatchRecord& r = g_match_statistics.sides[e.team & 1];
  SideMatchRecord& other = g_match_statistics.sides[(e.team & 1) ^ 1];
  // Later periods, such as a shoot-out, are counted in the last cell, which keeps the index within
  // 0 to 3.
  const int period = std::min<int>(g_match_frame.period, 3);
  // Category 22 comes from capture code 10. Its card is counted, but no foul is added for it.
  const bool foul = e.category != 22;
  switch (e.code) {
    case 24: case 25: bump(r.code_24_25); break;
    case 26: case 27: bump(r.code_26_27); break;
    case 30: ++r.shootout_goals; break;
    case 31: case 32: case 33:
      ++r.goals;
      ++r.period_goals[period];
      break;
    // The entry belongs to the team of the player who put the ball in, so the goal goes to the
    // other side.
    case 34:
      ++other.goals;
      ++other.period_goals[period];
      break;
    case 37:
      if (foul) bump(r.fouls);
      bump(r.red_cards);
      break;
    // A second booking raises both card counters, one yellow and one red.
    case 38:
      if (foul) bump(r.fouls);
      bump(r.yellow_cards);
      bump(r.red_cards);
      break;
    case 39:
      if (foul) bump(r.fouls);
      bump(r.yellow_cards);
      break;
    case 40: case 41: case 42:
      if (foul) bump(r.fouls);
      break;
    case 43:
      bump(r.fouls);
      bump(r.offsides);
      break;
    default: break;
  }
  // Goal entries come from capture codes 5 and 6, whose category is 0, so they add no shot here.
  // The shot is counted by its own entry, or later by repair_goal_shot.
  if (e.category >= 3 && e.category <= 6) bump(r.shots);
  if (e.category >= 18 && e.category <= 21) {
    bump(r.shots);
    bump(r.shots_on_target);
  }
}

// The shot before a foul that cut it short leaves the team counters as it
// leaves the log, so that the statistics pages count what the counters do.
void take_back_cut_short_shot(int shot_index, const MatchEvent& foul) {
  const MatchEvent& shot = g_match_statistics.ring[shot_index];
  if (!shot_cut_short_by_foul(shot, foul) || event_logged(shot_index)) return;
  SideMatchRecord& r = g_match_statistics.sides[shot.team & 1];
  // The counters are unsigned; without the test for zero a decrement would wrap to a huge count.
  if (r.shots > 0) --r.shots;
  if (shot.category >= 18 && r.shots_on_target > 0) --r.shots_on_target;
}

// With step_from_floor the note has two stages: for floor 29 a first call lifts a lower code to
// 29, a second makes it 30, and further calls change nothing. Without it the code rests at the
// floor. Ids outside 1 to 22 are ignored.
void raise_evaluation(std::uint8_t id, std::uint8_t floor_code, bool step_from_floor) {
  if (!is_player_id(id) || id > 22) return;
  const MatchPlayer& p = player_by_id(id);
  const int team = p.team & 1, slot = p.squad_slot & 0x1f;
  const std::uint8_t now = match_stat_get(team, slot);
  if (step_from_floor && now == floor_code) match_stat_set(team, slot, static_cast<std::uint8_t>(floor_code + 1));
  else if (now < floor_code) match_stat_set(team, slot, floor_code);
}

// The in-play evaluation notes of a play event that is new this frame.
void note_in_play_evaluation(const RuleEvent& record) {
  const RuleEventEntry& e = record.history[0];
  if (e.code == 7 && pass_kind(e) == 3) raise_evaluation(e.player, 29, true);
  const RuleEventEntry& prev = record.history[1];
  if ((e.code == 8 || e.code == 9 || e.code == 10) && prev.code == 1 && pass_kind(prev) >= 6 && pass_kind(prev) <= 8 &&
      (extra_flags(prev) & 0x30) == 0)
    raise_evaluation(e.player, 14, false);
}

}  // namespace

// The tests are ranked and the first that applies gives the answer: full ring, pending follow-up,
// barred game states, closed gate, shoot-out, capture state, then the touch. Flags are used up on
// the way, so a second call in the same frame can answer differently.
std::uint8_t play_event_capture_code() {
  CaptureState& c = capture();
  const RuleEvent& record = g_rule_event;
  if (c.ring_head >= kEventRingSize) return 0;
  // Each shoot-out result or direct code sets this flag, and the next call answers 39, which
  // match_event_code turns into event code 49.
  if (c.follow_up) {
    c.follow_up = 0;
    return 39;
  }
  const std::uint8_t s = get_game_state(1);
  if (s == 28 || s == 29 || s == 30) return 0;
  const bool fresh = rule_event_this_frame();
  // A closed gate still lets a new touch of code 12 through.
  if (!c.open_flag && !(fresh && record.history[0].code == 12)) return 0;
  if (c.shootout_state == 1) {
    const std::uint8_t r = g_match_players.state.shootout_result;
    // 255 means the kick has no result yet, so the state stays at 1 and the question is asked
    // again. Setting 2 afterwards tells step_capture_state that the result has been taken and the
    // gate can close.
    if (r == 255) return 0;
    c.shootout_state = 2;
    c.follow_up = 1;
    return r != 0 ? 7 : 8;
  }
  if (const std::uint8_t d = direct_capture_code(c.capture_state)) {
    c.follow_up = 1;
    return d;
  }
  if (!fresh) return 0;
  return sub_classify(record);
}

// The player is the latest toucher unless the code points elsewhere. Goals and codes 7 and 11 use
// the restart taker, the field step_capture_state also reads as the scorer, and foul codes use the
// saved offender.
PlayClassification classify_play_event() {
  const RuleEvent& record = g_rule_event;
  PlayClassification out;
  out.capture_code = play_event_capture_code();
  out.player = record.history[0].player;
  switch (out.capture_code) {
    case 5: case 6: case 7: case 11: out.player = g_match_flow.restart_taker; break;
    case 9: case 10: out.player = capture().saved_offender; break;
    case 34: case 35:
      // Entries of code 11 are skipped so that the frame hit is credited to whoever touched the
      // ball before it.
      for (const RuleEventEntry& e : record.history)
        if (e.code != 11) {
          out.player = e.player;
          break;
        }
      break;
    default: break;
  }
  // The card level travels in the extra byte, where match_event_code uses it to choose between
  // codes 37 and 41.
  if (out.capture_code == 9 || out.capture_code == 10) out.extra = g_foul_watch.called.card_level;
  // No play in this game sets the referee's special-pass byte, so the extra
  // byte of capture codes 31 to 33 stays 0.
  if (rule_event_this_frame()) note_in_play_evaluation(record);
  return out;
}

std::uint8_t capture_category(std::uint8_t code, const RuleEvent& record) {
  switch (code) {
    case 10: return 22;
    case 12: return 13;
    case 14: case 29: case 31: return 1;
    case 15: case 19: case 28: case 32: return 2;
    case 16: case 17: case 33: return shot_category(record.history[0]);
    case 21: return 14;
    case 22: case 24: case 26: case 27: return 8;
    // Looks at the two entries before the newest one, so a code 3 touch is still found when one
    // other touch lies in between.
    case 23: return (record.history[1].code == 3 || record.history[2].code == 3) ? 11 : 10;
    case 25: return 15;
    case 30: return 16;
    default: return 0;
  }
}

std::uint8_t match_event_code(const PlayClassification& c, const RuleEvent& record) {
  const RuleEventEntry& e = record.history[0];
  const MatchPlayer& p = player_by_id(c.player);
  switch (c.capture_code) {
    case 39: return 49;
    case 18: return 18;
    case 1: return 19;
    case 2: return e.code == 3 ? 21 : 20;
    case 3: return 22;
    case 34: case 35: return 23;
    case 31: case 32: case 33: return c.extra == 1 ? 25 : 24;
    // The sign makes the flank relative to the direction of attack: z of -5 for side 1 becomes +5
    // and gives 26, while for side 0 it gives 27.
    case 28: case 29: return e.z * side_sign_of(p) > 0.0f ? 26 : 27;
    case 19: case 20: return 28;
    case 17: return 29;
    case 7: return 30;
    case 5: return goal_event_code(record);
    case 6: return 34;
    case 9: case 10: {
      const SquadPlayer& sq = squad_player_of(p);
      switch (c.extra) {
        case kCardRed: return 37;
        // The booking is counted when the foul is called, before it is
        // captured: a second yellow card shows as two.
        case kCardYellow: return (sq.yellow_count >= 2 || sq.red_count != 0) ? 38 : 39;
        case kCardWarning: return 40;
        case kCardNone: return 41;
        default: return possession_event_code(c.capture_code, p, e);
      }
    }
    case 11: return 43;
    case 13: {
      // Needs the capture code of the previous entry, so capture_match_event must not store its
      // own code until this has run.
      const std::uint8_t last = capture().last_capture_code;
      return (last != 0 && last != 4) ? 45 : 44;
    }
    case 36: return 46;
    case 8: return 47;
    case 4: return 48;
    default: return possession_event_code(c.capture_code, p, e);
  }
}

// Expects x turned so that the winner attacks towards positive x; negated, it lies in the losing
// side's direction like the lines. With most advanced 2000, middle 800 and offside line -400, the
// limits are 1400 and 200: 1500 gives 1, 500 gives 2 and 0 gives 3.
std::uint8_t ball_won_depth_third(int winner_side, float x) {
  const int loser = (winner_side & 1) ^ 1;
  const TeamLines lines = team_lines_of_side(loser);
  const float s = loser == 0 ? 1.0f : -1.0f;
  const float advanced = lines.most_advanced_x * s;
  const float mid = lines.mid_x * s;
  const float line = lines.offside_line_x * s;
  const float f = -x;
  if (f > (mid + advanced) * 0.5f) return 1;
  if (f > (mid + line) * 0.5f) return 2;
  return 3;
}

// Writes one entry and returns a pointer into the ring, or null when there is no code, no record,
// no room or no valid player. Nothing has been changed in the null cases.
MatchEvent* capture_match_event(const PlayClassification& cls, const RuleEvent* record) {
  CaptureState& c = capture();
  if (cls.capture_code == 0 || !record || c.ring_head >= kEventRingSize) return nullptr;
  // Only one of the 22 players can be the player of an entry.
  if (!is_player_id(cls.player) || cls.player > 22) return nullptr;
  const RuleEventEntry& h = record->history[0];
  const MatchPlayer& p = player_by_id(cls.player);
  const float s = side_sign_of(p);
  MatchEvent e;
  e.frame = h.frame;
  e.minute = c.minute;
  e.code = match_event_code(cls, *record);
  e.team = static_cast<std::uint8_t>(p.team & 1);
  e.slot = static_cast<std::uint8_t>(p.squad_slot & 0x1f);
  e.category = capture_category(cls.capture_code, *record);
  // A touch that is itself a shot is not logged as a ball won, so codes 7 to 11 become 6. This has
  // to come before aux is chosen below.
  if (is_shot_category(e.category) && e.code >= 7 && e.code <= 11) e.code = 6;
  // These events are placed where the ball is now; the others keep the place of the touch.
  const bool ball_position = (e.code >= 19 && e.code <= 22) || (e.code >= 30 && e.code <= 34) || e.code == 47 || e.code == 48;
  e.x = (ball_position ? g_ball.m.x : h.x) * s;
  e.z = (ball_position ? g_ball.m.z : h.z) * s;
  const std::uint8_t cc = cls.capture_code;
  // Codes 10, 12, 35 and the follow-up 39 leave the control count running. The others keep a copy
  // of it and start again from 0.
  if (cc >= 1 && cc <= 36 && cc != 10 && cc != 12 && cc != 35) {
    c.saved_control_frames = c.control_frames;
    c.control_frames = 0;
  }
  e.aux = 255;
  // The meaning of aux depends on the entry: keeper slot for a shot, depth third for a ball won,
  // assisting slot for goal code 33, restart distance for codes 19 to 22. A restart_y of -5120
  // gives 20, and the cap at 255 keeps the cast in range. 255 also stands for none.
  if (is_shot_category(e.category)) e.aux = opposing_keeper_slot(p);
  else if (e.code >= 7 && e.code <= 11) e.aux = ball_won_depth_third(p.side, e.x);
  else if (e.code == 33) e.aux = assisting_slot(*record, cls.player);
  else if (e.code >= 19 && e.code <= 22)
    e.aux = static_cast<std::uint8_t>(std::min(std::fabs(g_match_flow.restart_y) / 256.0f, 255.0f));
  // Read before bump_team_counters adds this entry, so a goal it counts is not yet in the score.
  e.score[0] = static_cast<std::uint8_t>(g_match_statistics.sides[0].goals);
  e.score[1] = static_cast<std::uint8_t>(g_match_statistics.sides[1].goals);
  const int written = c.ring_head;
  c.last_capture_code = cc;
  push_match_event(e);
  MatchEvent& stored = g_match_statistics.ring[written];
  bump_team_counters(stored);
  // Runs after the foul is stored, because the check compares the entry before it with the stored
  // foul.
  take_back_cut_short_shot(ring_back(written), stored);
  // A dismissal also ends the player's time on the pitch, which choose_evaluation_code later sees
  // as leaving early.
  if (e.code == 37 || e.code == 38)
    if (PlayerMatchRecord* r = player_match_record(e.team, e.slot)) r->minute_left = c.minute;
  note_new_match_event();
  return &stored;
}

// Finds the newest goal entry, then the given player's newest entry before it, and makes that one
// an on-target shot if it was logged as anything else. The kind of shot comes from his latest
// touch still in the history; without one, or with an unlisted contact part, nothing changes.
void repair_goal_shot(int team, int slot, const RuleEvent& record) {
  // In a full ring the head equals the ring size; the remainder brings it back to a valid index.
  const int head = capture().ring_head % kEventRingSize;
  int goal = -1;
  for (int k = 1, i = ring_back(head); k <= kEventRingSize; ++k, i = ring_back(i)) {
    const std::uint8_t code = g_match_statistics.ring[i].code;
    if (code >= 31 && code <= 34) {
      goal = i;
      break;
    }
  }
  if (goal < 0) return;
  MatchEvent* last = nullptr;
  for (int k = 1, i = ring_back(goal); k < kEventRingSize; ++k, i = ring_back(i)) {
    MatchEvent& e = g_match_statistics.ring[i];
    // Code 23 entries are passed over, as a frame hit is not the player's finishing touch.
    if (e.code != 23 && (e.team & 1) == (team & 1) && (e.slot & 0x1f) == (slot & 0x1f)) {
      last = &e;
      break;
    }
  }
  // An entry that already is a shot was counted when it was written, and going on would count it
  // twice.
  if (!last || is_shot_event(*last)) return;
  for (const RuleEventEntry& h : record.history) {
    if (!is_player_id(h.player) || h.player > 22) continue;
    const MatchPlayer& p = player_by_id(h.player);
    if ((p.team & 1) != (team & 1) || (p.squad_slot & 0x1f) != (slot & 0x1f)) continue;
    std::uint8_t category = 0;
    switch (kind_byte(h)) {
      case 2: case 4: case 12: category = 19; break;
      case 3: case 5: case 13: category = 18; break;
      case 11: case 16: category = 20; break;
      default: return;
    }
    last->code = in_attacked_box(p, h.x, h.z) ? 1 : 0;
    last->category = category;
    last->aux = opposing_keeper_slot(p);
    // The entry was counted as no shot when it was written: the side's
    // counters follow the rewritten entry.
    SideMatchRecord& side = g_match_statistics.sides[last->team & 1];
    bump(side.shots);
    bump(side.shots_on_target);
    return;
  }
}

// Makes at most one transition per call. States 1 to 3 are handed to the accounting functions, and
// several restart states end in 14, which decides whether a held foul still has to be captured.
void step_capture_state() {
  CaptureState& c = capture();
  switch (c.capture_state) {
    case 1: account_play_frame(); break;
    case 2: {
      const std::uint8_t scorer = g_match_flow.restart_taker;
      const MatchPlayer& p = player_by_id(scorer);
      const std::uint8_t assist = g_match_flow.goal_assist;
      // An id outside 1 to 22 means no assist and is passed on as 255.
      const std::uint8_t assist_slot =
          (is_player_id(assist) && assist <= 22) ? static_cast<std::uint8_t>(player_by_id(assist).squad_slot & 0x1f) : 255;
      account_goal(p.team & 1, static_cast<std::uint8_t>(p.squad_slot & 0x1f), assist_slot, g_match_flow.goal_credit_own != 0);
      break;
    }
    case 3: account_period_change(); break;
    case 4: case 6:
      c.open_flag = 0;
      c.capture_state = 14;
      break;
    case 5:
      // Takes two calls: the first opens the gate so that the event can be captured, the second
      // closes it and moves on. With the ball already out the opening is skipped.
      if (!c.ball_out && !c.open_flag) {
        c.open_flag = 1;
      } else {
        c.open_flag = 0;
        c.capture_state = 14;
      }
      break;
    case 7: case 8:
      c.open_flag = 0;
      c.capture_state = 0;
      break;
    case 9: case 12: case 15:
      c.open_flag = 1;
      c.capture_state = 0;
      break;
    case 10:
      if (!c.open_flag) {
        c.open_flag = 1;
      } else {
        c.open_flag = 0;
        c.capture_state = 14;
      }
      break;
    case 11: {
      const MatchStateRecord& ref = g_match_players.state;
      if (ref.shootout_finished) {
        c.capture_state = 3;
      } else if (c.shootout_state == 0) {
        // A change of the result value starts a kick, and a change to 255 counts too. Two equal
        // results in a row are therefore told apart by the 255 between them: the gate opens on it
        // and play_event_capture_code waits for the outcome.
        if (ref.shootout_result != c.last_shootout_result) {
          c.shootout_state = 1;
          c.last_shootout_result = ref.shootout_result;
          c.open_flag = 1;
        }
      } else if (c.shootout_state == 2) {
        c.last_shootout_result = ref.shootout_result;
        c.shootout_state = 0;
        c.open_flag = 0;
      }
      break;
    }
    case 14:
      c.open_flag = 0;
      // State 15 yields capture code 10, so a foul held under advantage or a deferred restart gets
      // its entry before the state returns to 0.
      c.capture_state = (deferred_restart_pending() || foul_held_under_advantage()) ? 15 : 0;
      c.open_flag = 1;
      break;
    default: break;
  }
}

// Clearing comes first so that the starting values set by the later calls remain. The ratings come
// last and start from a copy of both teams' five strength figures.
void setup_match_statistics() {
  clear_match_statistics_area();
  init_capture_state();
  reset_match_stats();
  init_player_match_records();
  clear_event_ring();
  int strength[2][5];
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 5; ++k) strength[t][k] = g_team_data.strength_figures[t][k];
  init_match_ratings(strength);
}

void end_match_statistics() {
  g_match_statistics.capture.active = 0;
  stop_match_stats();
}
