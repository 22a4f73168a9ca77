// One way for the statistics tests to write a captured match event.
#pragma once

#include <cstdint>

#include <utility>
#include <vector>

#include "match/core/match_frame.h"
#include "match/core/match_statistics.h"
#include "match/core/rule_event.h"

namespace kvtest {

inline MatchEvent match_event(int team, int slot, int code, int category, int minute, float x = 0.0f, float z = 0.0f,
                              int aux = 255, std::uint32_t frame = 0) {
  MatchEvent e;
  e.team = static_cast<std::uint8_t>(team);
  e.slot = static_cast<std::uint8_t>(slot);
  e.code = static_cast<std::uint8_t>(code);
  e.category = static_cast<std::uint8_t>(category);
  e.minute = static_cast<std::uint8_t>(minute);
  e.x = x;
  e.z = z;
  e.aux = static_cast<std::uint8_t>(aux);
  e.frame = frame;
  return e;
}

// A play event of the referee, pushed into the history as its newest entry
// and stamped for the next logic frame (which then sees it as new).
struct PlayEventPost {
  std::uint32_t code = 0;
  std::uint8_t player = 0;
  float x = 0.0f, z = 0.0f;
  std::vector<std::pair<int, std::uint8_t>> payload = {};
  std::uint8_t contact = 0;
  std::uint8_t flags = 0;
};
inline void commit_play_event(const PlayEventPost& p) {
  RuleEvent& r = g_rule_event;
  for (int i = kRuleEventHistory - 1; i > 0; --i) r.history[i] = r.history[i - 1];
  RuleEventEntry e;
  e.code = p.code;
  e.player = p.player;
  e.x = p.x;
  e.z = p.z;
  e.contact_part = p.contact;
  e.vertical_flags = p.flags;
  e.frame = g_match_frame.frame_counter + 1;
  for (auto [at, v] : p.payload) set_payload_u8(e, at, v);
  r.history[0] = e;
}

// Appends one 4-byte cell to the event log of the statistics record.
inline void append_log_cell(int a, int b, int c, int d) {
  MatchStatsRecord& st = g_match_statistics.stats;
  std::uint8_t* cell = &st.log[static_cast<std::size_t>(st.log_length) * 4];
  cell[0] = static_cast<std::uint8_t>(a);
  cell[1] = static_cast<std::uint8_t>(b);
  cell[2] = static_cast<std::uint8_t>(c);
  cell[3] = static_cast<std::uint8_t>(d);
  ++st.log_length;
}

}  // namespace kvtest
