// Feeds arbitrary bytes to the team-settings image import in every mode and
// then works the sheet it left (substitutions, gap filling, shortage, export)
// so that no slot, taker or index from the image can reach outside its table.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "match/core/match_rules.h"
#include "match/core/match_state.h"
#include "match/core/team_sheet.h"
#include "match/core/team_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_match_state();
  reset_substitution_state();
  reset_match_rules();
  if (size > 0) g_team_data.squads[0][data[0] % kSquadSize].absent = 1;
  const int mode = size > 1 ? data[1] % 4 : 1;
  // Half the inputs are turned into well-formed images (a line-up
  // permutation, takers and position index in range) so that the work after
  // an accepted import is reached; the others go in raw.
  std::vector<std::uint8_t> image(data, data + size);
  if (size > 2 && (data[2] & 1)) {
    image.resize(kTeamSettingsImageSize);
    for (int i = 0; i < kSheetSlots; ++i) image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (int i = kSheetSlots - 1; i > 0; --i)
      std::swap(image[static_cast<std::size_t>(i)], image[data[static_cast<std::size_t>(i) % size] % static_cast<std::size_t>(i + 1)]);
    for (std::size_t i = 102; i < 108; ++i) image[i] %= kSheetSlots;
    image[100] %= kStarterCount;
  }
  const bool accepted = import_team_settings(0, image.data(), image.size(), mode);
  if (image.size() >= kTeamSettingsImageSize && accepted) {
    // Requests named by the image's tail bytes, valid or not.
    for (std::size_t i = 0; i + 1 < 12 && i + 1 < size; i += 2) queue_substitution_request(0, data[i], data[i + 1]);
    apply_pending_substitutions();
    fill_line_up_gaps(0);
    team_player_shortage(0);
    update_substitution_board();
    std::vector<std::uint8_t> out(kTeamSettingsImageSize);
    export_team_settings(0, out.data());
    bool seen[kSheetSlots] = {};
    for (int i = 0; i < kSheetSlots; ++i) {
      if (out[static_cast<std::size_t>(i)] >= kSheetSlots || seen[out[static_cast<std::size_t>(i)]]) __builtin_trap();
      seen[out[static_cast<std::size_t>(i)]] = true;
    }
  }
  return 0;
}
