// Processing of captured match events into the per-player counters of the
// statistics record: passes played, long passes into the attacking third,
// passes received, carries and touch sequences started, balls won, and the
// performance points of each entry.
#pragma once

#include "match/core/match_statistics.h"

// A pass: categories 1, 2, 14 and 15. A shot: categories 3..6 and 18..21.
bool is_pass_event(const MatchEvent& e);
bool is_shot_event(const MatchEvent& e);
// A shot cut short by a foul: its next entry is a foul or card (event codes
// 37 to 42, category not 22) stamped with the shot's own play event, the
// whistle coming before any further touch. Such a shot is no shot: the log
// leaves it out and the team counters take it back.
bool shot_cut_short_by_foul(const MatchEvent& shot, const MatchEvent& next);
// Whether the ring entry at `index` is already in the log: the last batch
// written to the log ended just after it. A foul captured after its shot's
// batch was written leaves the shot where it is, in the log and in the team
// counters alike; a foul captured before is seen by the writer, which then
// leaves the shot out, as the counters do.
bool event_logged(int index);
// Processes entry e with its successor (none: null) and predecessor (none:
// null); entries of players without a line-up index or outside slices 0..7
// are skipped.
void process_stats_entry(const MatchEvent& e, const MatchEvent* next, const MatchEvent* prev);
// Per-player count of a kind over a period selector: table 0 the pass
// counts, 1 the possession counts.
int player_slice_count(int table, int team, int slot, int kind, int selector);

// ---- the event log ----

// A record is begun only while the log holds at most this many cells, so the
// last of the 1120 cells always stays zero and ends the log.
constexpr int kLogRecordRoom = 1117;
// A shot record is begun only while the log holds at most this many cells.
constexpr int kShotRecordRoom = 1107;

// Cells taken by the record whose first cell holds this code and detail:
// codes 11 to 16 two, 17 to 26 one plus the detail, others one.
int log_record_cells(std::uint8_t code, std::uint8_t detail);
// The log records of the batch entries first .. end - 1 (ring indexes; an
// end below first wraps), written while the log has room: goals, fouls,
// cards, offsides, wing and special plays, and the shot records with what
// followed each shot and its build-up (a shot followed by a goal sets the
// goal-batch flag). A shot cut short by a foul is left out; the foul and
// the rest of the batch are still written.
void write_log_records(int first, int end);

// Walking the log: its first record, the record after a record (none at a
// 0 code byte or past the written cells), the cells a record holds (cut at
// the end of the log area), whether a code is a shot record (17..26), and a
// shot record's first contributor cell of roles 2..5 (its shooter; none when
// there is none).
const std::uint8_t* first_log_record();
const std::uint8_t* next_log_record(const std::uint8_t* record);
int log_record_cell_count(const std::uint8_t* record);
bool is_shot_record(std::uint8_t code);
const std::uint8_t* shot_record_shooter_cell(const std::uint8_t* record);

// The goal after which team t's score is j: the scores of both teams then,
// the scorer's and the assister's squad slots (255 none), the minute byte and
// the own-goal flag; all zero when there is none.
struct GoalRecord {
  std::uint16_t score[2] = {};
  std::uint8_t scorer_slot = 0;
  std::uint8_t assist_slot = 0;
  std::uint8_t minute = 0;
  std::uint8_t own_goal = 0;
};
GoalRecord goal_record(int team, int j);
// Card j (1-based) of team t: squad slot, kind (37 red, 38 second yellow,
// 39 yellow) and minute byte; all zero when there is none.
struct CardRecord {
  std::uint8_t slot = 0;
  std::uint8_t kind = 0;
  std::uint8_t minute = 0;
};
CardRecord card_record(int team, int j);

// ---- per-player bytes of the statistics record ----

// The evaluation code of a player; 0 (get) or nothing (set) without a
// line-up index.
std::uint8_t match_stat_get(int team, int slot);
void match_stat_set(int team, int slot, std::uint8_t code);
std::int8_t player_performance_points(int team, int slot);

// One entry of a side's match log as the computer manager reads it: the
// kind of play, where the side attacked and where it defended (row 0..7
// along the pitch, column 0..5 across) and its grade.
struct MatchEventRecord {
  std::uint8_t side = 0;
  std::uint8_t kind = 0;
  std::uint8_t attack_row = 0, attack_col = 0;
  std::uint8_t defence_row = 0, defence_col = 0;
  std::uint8_t grade = 0;
};
// Up to count entries of the side's match log, in log order; the number
// copied.
int copy_match_log_entries(int side, MatchEventRecord* out, int count);
// The line nibble: bits 0..2 the line, bit 3 set for good once the line was
// 0 (the player kept goal).
std::uint8_t player_line(int team, int slot);
std::uint8_t player_kept_goal(int team, int slot);
void set_player_line(int team, int slot, std::uint8_t line);

// ---- batches ----

// Clears the statistics record with its cursor and draws the evaluation seed
// (1..255) from the general random stream.
void reset_match_stats();
// End of the match: the batch processing and the stepper go idle; the open
// batch is not processed.
void stop_match_stats();
// After each captured entry: closes a batch when the entry ends one (a foul,
// card or offside, a follow-up, the other team's entry, a backward pass in
// the own half) or half of the pending entries when 90 are pending.
void note_new_match_event();
// Once per match frame: one batch phase, then the per-entry stepper once (or
// three times while no batch is processed).
void step_match_stats();
// The batch phases: 1 pass chains and interceptions, 2 the log records,
// 3 the run record, 4 the batch evaluation, 5 back to idle. Each returns its
// phase number.
int batch_pass_chains();
int batch_log_records();
int batch_run_record();
