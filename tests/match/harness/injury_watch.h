// Watches a whole observed match for injuries: contacts that made an injury
// or a stay-down, injuries taken back when the player got up, and whether
// the team sheets after the match are those before it plus the
// substitutions made.
#pragma once

#include <string>

#include "match/harness/match_observer.h"

namespace kvtest {

struct InjuryReport {
  MatchReport match;
  int injuries = 0;       // provisional injuries made by contacts
  int stay_downs = 0;     // players who stayed down without an injury
  int taken_back = 0;     // injuries taken back when the player got up
  int committed = 0;      // injuries still on the record at full time
  int stoppages = 0;      // injury stoppages (play stopped for the injured)
  int down_scenes = 0;    // player-down scenes played before them
  int treated = 0;        // players sent beside the pitch for treatment
  int ruled_out = 0;      // treated players who could not go on
  int returned = 0;       // treated players who came back on
  int carried_off = 0;    // injured players the stoppage took off the sheet for good
  int skipped_scenes = 0; // stoppage scenes the watch skipped (with skip_scenes)
  int substitutions[2] = {};
  int fewest_on_sheet[2] = {11, 11};
  int injured_replaced = 0;  // substitutions that took an injured player off
  int moved_places = 0;     // the manager's reorderings of a side's eleven
  bool sheets_true = true;  // after = before + the substitutions applied + the reorderings
  int stand_off_watches = 0;  // play-on watches with players down
  int stood_off = 0;          // players who went into the stand-off state
  int left_standing = 0;      // player frames still standing off a frame after the watch ended
};

InjuryReport watch_injuries(const ObserverOptions& options);
std::string format_injury_report(const InjuryReport& report);

}  // namespace kvtest
