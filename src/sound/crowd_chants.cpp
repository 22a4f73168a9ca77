/*
 * Runs the chants as a chain of steps, each of which stores its successor in node->step.
 * chant_setup picks a waiting step; that step opens a cycle, chant_play starts a stream once a
 * listed predicate holds, chanting decides when to stop it, and after_chant waits for the channel
 * to fall quiet before choosing where to go next. The steps share g_chants, whose predicate list
 * is refilled at most changes of step, so its meaning depends on the step that reads it. Match
 * facts are read from the crowd view.
 */
#include "sound/crowd_chants.h"

#include <cmath>

#include "core/random.h"
#include "match/core/pitch.h"
#include "sound/crowd_director.h"
#include "sound/crowd_view.h"

ChantState g_chants;

namespace {

constexpr SoundId kChantStop = 0x96008d2f;
constexpr int kStreamModeChant = 2;
constexpr int kTopModeSequence = 9;
constexpr int kPlayModeDrill = 5;
constexpr int kPlayModeShootout = 7;
constexpr float kDeep = kBoxLineX;
constexpr int kOpeningCalls = 240;

// Chant bases: teams without chants of their own share 82; the other rows
// are the teams that bring their own.
constexpr std::int32_t kCommonBase = 82;
constexpr std::int32_t kClassOneBase = 162;
constexpr std::int32_t kEditedTeamsBase = 367;
constexpr int kChantTableIds = 221;
// Written out by hand, not derived: a base added to table_base or chant_file_base must be added
// here too, or chant_bases will not report it.
constexpr std::int32_t kBases[] = {82, 87, 162, 172, 207, 337, 367};

std::int32_t table_base(int id) {
  if (id == 2) return 207;
  if (id == 62) return 337;
  if (id >= 208 && id <= 217) return 172;
  if (id == 218) return 367;
  if (id == 219 || id == 220) return 87;
  return kCommonBase;
}

const CrowdMatchView& view() { return crowd_view(); }
int team_of(int p) { return crowd_team_of(view(), p); }

// A missing player gives 0 before the players array is read. Otherwise x is signed by the player's
// side, so both teams can be compared with the same kDeep limit.
float side_advance(int player) {
  const CrowdMatchView& v = view();
  if (player == 0 || player == kCrowdNoPlayer || player >= kCrowdViewPlayers) return 0.0f;
  return crowd_side_signed(crowd_side_of(v, player), v.players[player].x);
}

bool event_player_exists() {
  std::uint8_t p = view().events[0].player;
  return p != 0 && p < kCrowdViewPlayers;
}

// ---- predicates ----

void add(ChantState& c, ChantPredicate p) {
  if (c.count < kChantPredicates) c.predicates[c.count++] = p;
}
void clear(ChantState& c) { c.count = 0; }

bool always(ChantState&) { return true; }
bool attack_deep(ChantState&) {
  return view().clock_running && event_player_exists() && side_advance(view().events[0].player) >= kDeep;
}
// Has a side effect: minute_flag outlives this chant and makes the minute_flag predicate hold in
// the following wait. If an earlier predicate in the list holds first, this one is not read and
// the flag stays as it was.
bool one_minute(ChantState& c) {
  if (c.frame_counter < c.minute) return false;
  c.minute_flag = 1;
  return true;
}
bool goal(ChantState&) { return view().s1 == 7 || view().s1 == 23; }
bool card(ChantState&) { return view().s1 == 6 && view().foul_card_kind == 4; }
bool period_decided(ChantState&) { return view().period_decided != 0; }
bool step_above_2(ChantState&) { return view().s2 > 2; }
bool step_below_3(ChantState&) { return view().s2 < 3; }
bool minute_flag(ChantState& c) { return c.minute_flag != 0; }
bool deep_set_piece(ChantState& c) {
  if (!event_player_exists()) return false;
  return std::fabs(view().players[view().events[0].player].x) <= kDeep && c.set_piece_flag;
}
bool goal_kick(ChantState&) {
  const CrowdMatchView& v = view();
  return !v.clock_running && !v.replay_playing && v.goal_kick_restart;
}
bool corner(ChantState&) {
  const CrowdMatchView& v = view();
  return !v.clock_running && !v.replay_playing && v.pause_allowed && v.corner_restart;
}
bool scenes_6_to_9(ChantState&) { return view().scene_id >= 6 && view().scene_id <= 9; }
bool closing_scenes(ChantState&) {
  int s = view().scene_id;
  return view().top_mode != kTopModeSequence || (s >= 15 && s <= 22) || (s >= 26 && s <= 28);
}

void add_end_set(ChantState& c) {
  add(c, attack_deep);
  add(c, one_minute);
  add(c, goal);
  add(c, card);
  add(c, period_decided);
}
void add_set_piece_set(ChantState& c) {
  add(c, deep_set_piece);
  add(c, goal_kick);
  add(c, corner);
  add(c, minute_flag);
}

// Holds on its 240th call, or gives way earlier to the set-piece predicates when a restart, an
// offside situation or a deep toucher shows play is under way. Either way set_piece_flag is set,
// without which deep_set_piece cannot hold.
bool opening(ChantState& c) {
  const CrowdMatchView& v = view();
  c.opening_counter += 1;
  if (c.opening_counter >= kOpeningCalls) {
    c.leave = 1;
    c.set_piece_flag = 1;
    return true;
  }
  bool under_way = v.corner_restart || v.goal_kick_restart || v.free_kick_restart || v.offside_situation;
  if (under_way || side_advance(v.toucher) > kDeep) {
    c.leave = 2;
    c.set_piece_flag = 1;
  }
  return false;
}

// Reads the list in order until a predicate holds; a predicate that leaves
// the list is taken out where it stood (and the opening's set-piece set put
// in its place at the end).
bool any_holds(ChantState& c) {
  // The index stays put after a removal because the next predicate has moved into its place. With
  // opening alone in the list and leave 2, the count goes 1, 0, 4 and the same pass goes on to
  // read deep_set_piece at index 0.
  for (int i = 0; i < c.count;) {
    c.leave = 0;
    bool holds = c.predicates[i](c);
    if (c.leave) {
      std::uint8_t how = c.leave;
      c.leave = 0;
      for (int k = i; k + 1 < c.count; ++k) c.predicates[k] = c.predicates[k + 1];
      c.count -= 1;
      if (how == 2) add_set_piece_set(c);
    } else {
      ++i;
    }
    if (holds) return true;
  }
  return false;
}

// ---- steps ----

void chant_play(SoundEventNode* node);
void chanting(SoundEventNode* node);
void after_chant(SoundEventNode* node);
void start_wait(SoundEventNode* node);

// Replaces the whole list with one predicate. With always, the next chant_play that reads the list
// starts a chant; with opening, it may take up to 240 reads.
void open_cycle(SoundEventNode* node, ChantPredicate p) {
  ChantState& c = g_chants;
  node->step = chant_play;
  clear(c);
  c.opening_counter = 0;
  add(c, p);
}

// In period 0 the chant is held back by opening; in later periods up to 3 it starts without delay
// once s0 is 4 and s1 is 0. Above 3 this step keeps waiting.
void start_wait(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  if (v.period == 0) {
    if (v.play_mode == kPlayModeDrill || v.clock_running) open_cycle(node, opening);
  } else if (v.period <= 3) {
    if (v.s0 == 4 && v.s1 == 0) open_cycle(node, always);
  }
}

void shootout_wait(SoundEventNode* node) {
  if (view().s1 == 8) open_cycle(node, always);
}

void scene_wait(SoundEventNode* node) {
  if (view().scene_id == 3 || view().scene_id == 4) open_cycle(node, always);
}

void free_kick_wait(SoundEventNode* node) {
  ChantState& c = g_chants;
  if (view().s1 == 2) {
    open_cycle(node, always);
  } else if (view().s1 == 24) {
    clear(c);
    add_set_piece_set(c);
    node->step = chant_play;
  }
}

void kickoff_wait(SoundEventNode* node) {
  if (view().s1 != 7) open_cycle(node, always);
}

// The kind counts only while a replay is playing, so a leftover replay_kind has no effect.
bool replay_of_kind(std::initializer_list<int> kinds) {
  const CrowdMatchView& v = view();
  if (!v.replay_playing) return false;
  for (int k : kinds)
    if (v.replay_kind == k) return true;
  return false;
}

int choose_team(int s) {
  const CrowdMatchView& v = view();
  ChantState& c = g_chants;
  int team = c.current_team;
  auto alternate = [&] { return team ^ 1; };
  // Gives 0 when either draw is a multiple of 3. With even draws over 0..99, 66 values are not, so
  // a non-zero result comes up about 0.66 x 0.66 = 44% of the time: the != 0 tests favour team 0
  // and the == 0 test favours team 1. For example 10 x 7 = 70 leaves 1.
  auto draw_mod3 = [] {
    int r1 = random_below(100);
    int r2 = random_below(100);
    return (r1 * r2) % 3;
  };
  switch (s) {
    case -1: return 0;
    case 2: return team_of(v.restart_taker);
    case 4: return team_of(v.credited_player) ^ 1;
    case 7: return v.scoring_team & 1;
    case 8: return v.shootout_state & 1;
    case 11: return replay_of_kind({0, 8, 9}) ? v.scoring_team & 1 : team;
    default: break;
  }
  int m = v.supporter_mode;
  int k = v.supporter_index;
  if (m == 0) return alternate();
  if (m == 1) return draw_mod3() != 0 ? 1 : 0;
  switch (k) {
    case 0:
    case 3: return alternate();
    case 1: return draw_mod3() != 0 ? 1 : 0;
    case 2: return draw_mod3() == 0 ? 1 : 0;
    default: return team;
  }
}

void chant_play(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  ChantState& c = g_chants;
  CrowdSoundPort& port = crowd_sound_port();
  int s;
  if (v.top_mode == kTopModeSequence) {
    if (v.scene_mask == 0) {
      c.set_piece_flag = 1;
      node->step = start_wait;
      return;
    }
    s = -1;
  } else {
    s = v.s1;
    // These states end the wait for a chant; anything still on the channel is stopped first, and
    // after_chant picks the next step when it is quiet.
    if (s == 7 || s == 10 || s == 14) {
      if (port.slot_busy(kChantChannel)) port.stop_in_slot(kChantStop, 40);
      node->step = after_chant;
      return;
    }
  }
  if (!any_holds(c)) return;
  // Before the first chant both played counts are 0 and current_team keeps its set-up value, team
  // 0. The mask keeps the result a valid index into the two-team arrays.
  if (c.played[0] != 0 || c.played[1] != 0) c.current_team = static_cast<std::uint8_t>(choose_team(s) & 1);
  int t = c.current_team;
  // With base 82 and next 3 this plays file 85; next then becomes 4, and after that wraps to 0.
  // Teams sharing a base still keep separate rotations.
  port.play_stream(static_cast<std::uint32_t>(make_file_id(0, c.base[t] + c.next[t])), kChantChannel,
                   kStreamModeChant, 0);
  c.next[t] = static_cast<std::uint8_t>((c.next[t] + 1) % kChantsPerTeam);
  c.played[t] += 1;
  c.frame_counter = 0;
  c.minute_flag = 0;
  // From here the list holds reasons to stop this chant, no longer reasons to start one.
  clear(c);
  if (v.top_mode == kTopModeSequence) {
    add(c, scenes_6_to_9);
  } else if (s == 8) {
    add(c, one_minute);
    add(c, step_above_2);
  } else {
    add_end_set(c);
  }
  node->step = chanting;
}

void chanting(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  ChantState& c = g_chants;
  c.frame_counter += 1;
  // Runs on every call while the mask is 0, so the list must be cleared first or it would fill up
  // with repeats.
  if (v.top_mode == kTopModeSequence && v.scene_mask == 0) {
    clear(c);
    c.set_piece_flag = 1;
    add_end_set(c);
    return;
  }
  int s1 = v.s1;
  // A chant lasts at least five seconds, 300 calls at 60 or 250 at 50, unless s1 is one of the
  // four states that may cut it short.
  if (c.frame_counter < 5 * c.second && s1 != 7 && s1 != 10 && s1 != 14 && s1 != 23) return;
  if (!any_holds(c)) return;
  // Puts the stop off to a later call. The predicates have been read by now, so minute_flag may
  // already be set.
  if (v.events[0].code == 1 && (v.events[0].sub_kind == 6 || v.events[0].sub_kind == 16)) return;
  crowd_sound_port().stop_in_slot(kChantStop, c.frame_counter < c.minute ? 80 : 240);
  clear(c);
  if (v.top_mode == kTopModeSequence)
    add(c, closing_scenes);
  else if (s1 == 8)
    add(c, step_below_3);
  else
    add_set_piece_set(c);
  c.frame_counter = 0;
  node->step = after_chant;
}

void after_chant(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  // Nothing moves on while the channel is busy, which keeps chants from overlapping.
  if (crowd_sound_port().slot_busy(kChantChannel)) return;
  if (v.top_mode == kTopModeSequence) {
    if (v.sequence_step == 2) {
      node->step = chant_play;
    } else {
      add_set_piece_set(g_chants);
      node->step = start_wait;
    }
    return;
  }
  switch (v.s1) {
    case 2: case 6: case 16: case 24: node->step = free_kick_wait; break;
    case 10: case 14: node->step = v.period_end_kind == 4 ? shootout_wait : start_wait; break;
    // Without a matching replay the step is left unchanged, so after_chant runs again on the next
    // call.
    case 11:
      if (replay_of_kind({0, 5, 8, 9})) node->step = kickoff_wait;
      break;
    case 7: case 23: node->step = kickoff_wait; break;
    default: node->step = chant_play; break;
  }
}

void chant_setup(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  ChantState& c = g_chants;
  // Must come first: it wipes the record, including the bases and rotation starts filled in below.
  c = ChantState{};
  int level_class = sound_event_byte(kCrowdByteLevelClass);
  for (int t = 0; t < 2; ++t) {
    c.base[t] = chant_file_base(level_class, v.team_list_ids[t]);
    c.next[t] = static_cast<std::uint8_t>(random_below(kChantsPerTeam));
  }
  c.second = v.rate_mode == 1 ? 50 : 60;
  c.minute = 60 * c.second;
  if (v.play_mode == kPlayModeShootout)
    node->step = shootout_wait;
  else if (v.match_start_sequence && v.play_mode != kPlayModeDrill)
    node->step = scene_wait;
  else
    node->step = start_wait;
}

}  // namespace

std::int32_t chant_file_base(int level_class, int team_list_id) {
  if (level_class == 1) return kClassOneBase;
  // Tested before the range check, since 242 and 243 lie beyond the 221 table ids and would
  // otherwise get the common base. Level class 1 overrides every team id.
  if (team_list_id == 242 || team_list_id == 243) return kEditedTeamsBase;
  if (team_list_id < 0 || team_list_id >= kChantTableIds) return kCommonBase;
  return table_base(team_list_id);
}

const std::int32_t* chant_bases(int* count) {
  *count = static_cast<int>(sizeof(kBases) / sizeof(kBases[0]));
  return kBases;
}

void register_chant_handler() { register_sound_event_handler(chant_setup, kTagChants, &g_chants); }

void reset_chant_state() {
  g_chants = ChantState{};
}
