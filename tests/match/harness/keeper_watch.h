// Watches the two keepers through a whole observed match: how often each
// took the ball in his hands and how he let it go (a throw, a kick out of
// the hands, the ball put down), the longest he held it in open play, and
// the longest he stood in one state and place while the ball moved.
#pragma once

#include <string>

#include "match/harness/match_observer.h"

namespace kvtest {

struct KeeperReport {
  MatchReport match;
  int holds[2] = {};     // entries into the holding state with the ball
  int throws[2] = {};    // throws launched
  int kicks[2] = {};     // kicks out of the hands launched
  int drops[2] = {};     // balls put down at his feet
  std::uint32_t longest_hold_frames = 0;
  std::uint32_t longest_stall_frames = 0;
  std::uint8_t longest_stall_state = 0;
  int stalls_over_4s = 0;
};

KeeperReport watch_keepers(const ObserverOptions& options);
std::string format_keeper_report(const KeeperReport& report);

}  // namespace kvtest
