/*
 * Counts how often a user presses for a pass while his player is off the ball, and turns the count
 * into a request level from 0 to 3. Presses are gathered for one player at a time within a limited
 * window, the update then grades the counts of the driven players, and the lookup by controller
 * reads the graded level. A press counted after an update thus shows only at the next one. Counts
 * and levels live in the player records, so losing the right to request clears the count first and
 * the level at the following update.
 */
#include "match/actions/shared/pass_requests.h"

#include "match/actions/shared/action_local.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/motion/match_pad_records.h"

namespace {

constexpr std::uint8_t kLevelTwoPresses = 6, kLevelThreePresses = 11;
// The answer records of the computer player on the ball: two records of
// three bytes (answered and refused), the middle byte naming the requester.
constexpr int kAnswerRecordBytes = 3, kAnswerRecordRequester = 1;

bool row_enabled(const ControllerSlot& row) { return row.disabled == 0 && row.controller_index < kAssistController; }

bool driven_by_row(const MatchPlayer* p, const ControllerSlot& row) {
  return row_enabled(row) && row.driven_player_id == p->id;
}

void clear_request(MatchPlayer* p) {
  p->pass_request_count = 0;
  p->pass_request_window = 0;
}

// Whether a press of this row's controller may count for him.
bool may_request(const MatchPlayer* p, const ControllerSlot& row) {
  const BallPlayState& play = g_ball_play;
  if (play.ball_owner == p->id || play.ball_controller == p->id) return false;
  if (play.out_of_possession[p->team & 1] != 0) return false;
  if (g_active_player_pair[p->side & 1].active == p->id) return false;
  if (row.driven_player_id != p->id) return false;
  if (squad_player_of(*p).blocked != 0 || p->action_state == kNoActionState) return false;
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || !mp->active) return false;
  const std::uint16_t state = g_ball.state;
  const bool ball_on_its_way = state == 1 || state == 2 || state == 3 || state == 8;
  // In these ball states, a player whom the one in touch_ids[0] has as receiver is already getting
  // the ball, so his presses do not count.
  return !(ball_on_its_way && player_by_id(play.touch_ids[0]).receiver == p->id);
}

// One to 5 presses give level 1, 6 to 10 level 2, and 11 or more level 3.
std::uint8_t level_of(std::uint32_t count) {
  if (count == 0) return 0;
  if (count < kLevelTwoPresses) return 1;
  return count < kLevelThreePresses ? 2 : 3;
}

}  // namespace

void count_pass_request_presses(MatchPlayer* p) {
  const ControllerSlotTable& rows = g_controller_slots;
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = rows.rows[r];
    if (!row_enabled(row)) continue;
    if (!may_request(p, row)) {
      // A row that drives someone else must not wipe a request made through his own row, so the
      // count is kept while another enabled row drives him.
      bool other_row = false;
      for (int o = 0; o < kControllerRows; ++o) other_row = other_row || (o != r && driven_by_row(p, rows.rows[o]));
      if (!other_row) clear_request(p);
      continue;
    }
    // The window starts afresh until a first press is counted, and later presses do not lengthen
    // it. When it reaches 0 the count is dropped before the button is read, so a press seen at
    // that moment is lost.
    if (p->pass_request_count == 0) p->pass_request_window = kPassRequestWindowFrames;
    p->pass_request_window = static_cast<std::uint8_t>(p->pass_request_window - 1);
    if (p->pass_request_window == 0) {
      clear_request(p);
      continue;
    }
    const bool pressed = (static_cast<std::uint32_t>(p->new_press_bits) & kPassRequestButton) != 0;
    if (pressed && (g_match_pads.records[r].held & kPassRequestModifier) == 0) {
      p->pass_request_count += 1;
      // Leaving here lets one press count once, even when several rows drive him.
      return;
    }
  }
}

void update_pass_request_levels() {
  const ControllerSlotTable& rows = g_controller_slots;
  bool any_row = false;
  bool driven[kMatchPlayerSlots] = {};
  for (const ControllerSlot& row : rows.rows) {
    if (!row_enabled(row)) continue;
    any_row = true;
    for (std::uint8_t id = 1; id <= 22; ++id) {
      MatchPlayer& p = player_by_id(id);
      if (row.driven_player_id == id) {
        p.pass_request = level_of(p.pass_request_count);
        driven[id] = true;
      } else if (!driven[id]) {
        // A level set through an earlier row must survive the later ones: with row 0 driving id 7
        // and row 1 driving id 9, row 1 leaves 7 alone.
        p.pass_request = 0;
      }
    }
  }
  // Without an enabled row the loop above touches no player, so old counts and levels are cleared
  // here.
  if (!any_row) {
    for (MatchPlayer& p : g_match_players.slots) {
      clear_request(&p);
      p.pass_request = 0;
    }
  }
  // A request that has lapsed is no longer remembered as answered or
  // refused. Only side 0's records are looked through, as written.
  for (std::uint8_t id = 1; id <= kPlayersPerSide; ++id) {
    if (player_by_id(id).pass_request != 0) continue;
    for (std::uint8_t holder = 1; holder <= kPlayersPerSide; ++holder) {
      std::uint8_t* bytes = player_by_id(holder).pass_throttle;
      for (int rec = 0; rec < 2; ++rec) {
        std::uint8_t* record = bytes + rec * kAnswerRecordBytes;
        if (record[kAnswerRecordRequester] != id) continue;
        for (int b = 0; b < kAnswerRecordBytes; ++b) record[b] = 0;
      }
    }
  }
}

std::uint8_t controller_pass_request_level(std::int8_t controller) {
  for (const ControllerSlot& row : g_controller_slots.rows) {
    // The signed comparison lets a stored index of 255 match controller -1. The first matching row
    // decides, even when it is disabled.
    if (static_cast<std::int8_t>(row.controller_index) != controller) continue;
    if (row.disabled != 0) return 0;
    const std::uint8_t id = row.driven_player_id;
    return id >= 1 && id <= 22 ? player_by_id(id).pass_request : 0;
  }
  return 0;
}
