/*
 * Fills the squad records and kit rows of both sides before a match, hands them to the figures'
 * models, and restores starters' stamina at breaks. Player ids are loaded into g_team_data first,
 * and the squad records are then built from them. Kit rows are built separately from each side's
 * kit choice and the teams' kit data. The appearance set-up comes last: it finds a figure's squad
 * record through the team sheet's line-up, packs it into a byte image and passes that on with the
 * kit row, so records, line-ups and kit rows must be ready by then.
 */
#include "modes/match_rosters.h"

#include <algorithm>
#include <cstring>

#include "graphics/characters/character_model.h"
#include "graphics/characters/player_appearance.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/play_modes.h"
#include "match/core/team_sheet.h"
#include "match/core/environment.h"
#include "match/core/match_frame.h"
#include "match/core/sim_rate.h"
#include "modes/kit_clash.h"
#include "modes/match_kits.h"
#include "modes/squads.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "shell/game_main.h"

namespace {

// These id tables are matched against the resolved id kept as the squad record's key, not the raw
// roster id. An id may stand in several tables: 195 is in B, C and D and gets all three flags.
constexpr std::uint16_t kSpecialA[] = {323, 783, 967, 990, 1036, 1728, 1881, 2824, 3323, 3552, 3600, 6345, 6425, 6437};
constexpr std::uint16_t kSpecialB[] = {103,  144,  147,  195,  445,  458,  619,  628,  630,  723,  792,  825,  859,
                                       1224, 1273, 1321, 1342, 1372, 1424, 1435, 1459, 1484, 1626, 1639, 1682, 1725,
                                       2185, 2197, 2661, 2775, 2784, 2954, 3274, 4185, 4546, 4548, 4802, 4827};
constexpr std::uint16_t kSpecialC[] = {148,  195,  308,  1375, 1380, 1419, 1420, 1424, 1440,
                                       1443, 1449, 1464, 1478, 2783, 2930, 3372, 61444};
constexpr std::uint16_t kSpecialD[] = {55,   77,   101,  144,  146,  148,  195,  306,  308,  309,  356,  365,  368,  445,
                                       458,  618,  631,  723,  814,  838,  850,  885,  998,  1007, 1012, 1136, 1228, 1233,
                                       1273, 1319, 1321, 1342, 1477, 1549, 1645, 1655, 1682, 1683, 2421, 2450, 2489, 2552,
                                       2776, 2783, 2930, 3236, 3907, 4037, 4101, 4638, 4732, 4743, 4802, 4934, 4951};
// E1 and E2 share one two-bit field, with values 1 and 2, so an id should stand in just one of
// them.
constexpr std::uint16_t kSpecialE1[] = {445, 628, 631, 755, 1000, 1331, 1648, 1725, 2554, 3274, 61461};
constexpr std::uint16_t kSpecialE2[] = {999, 1342};
constexpr std::uint16_t kSpecialF[] = {
    140,  141,  143,  144,  146,  147,  148,  190,  208,  219,  282,  305,  308,  309,  312,  356,  402,
    447,  483,  631,  739,  836,  838,  854,  993,  1136, 1138, 1150, 1224, 1279, 1321, 1402, 1421, 1473,
    1476, 1533, 1583, 1658, 1676, 1689, 1702, 1723, 1799, 2588, 2780, 2785, 2853, 2910, 2912, 2915, 2935,
    3166, 3812, 3905, 3913, 4037, 4101, 4309, 4425, 4506, 4642, 4703, 4710, 4715, 4721};
constexpr std::uint16_t kSpecialG[] = {1224, 4366, 4703, 4715};
constexpr std::uint16_t kSpecialH[] = {1228, 3135};

// The scan is linear, so the tables need not be sorted.
template <std::size_t N>
bool in_set(const std::uint16_t (&set)[N], std::uint16_t id) {
  return std::find(std::begin(set), std::end(set), id) != std::end(set);
}

void put_bit(std::uint32_t& word, int bit, bool on) { word = on ? word | (1u << bit) : word & ~(1u << bit); }

constexpr int kAttractMode = 12;
// The name limits leave out the closing zero; the fields must be one byte longer.
constexpr int kNameBytes = 45;
constexpr int kShortNameBytes = 15;
constexpr std::uint16_t kFirstNoDataId = 6000;
constexpr std::uint16_t kFirstEditedId = 0x7000;
constexpr std::uint8_t kKitCodes[4] = {3, 1, 2, 0};

bool competition_mode(std::uint32_t mode) { return mode == 1 || mode == 2 || mode == 4 || mode == 14; }

// The field must hold limit + 1 bytes. It is cleared in full first, which supplies the closing
// zero and leaves an empty name when the text is null.
void copy_name(char* field, std::size_t limit, const char* text) {
  std::memset(field, 0, limit + 1);
  if (!text) return;
  std::size_t n = std::strlen(text);
  if (n > limit) {
    // Never cut a UTF-8 character in two.
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  }
  std::memcpy(field, text, n);
}

// The kit data record a part of a kind of kit comes from: the outfield kits
// are records 1 (first) and 3 (second), the goalkeeper kits records 0 and 2,
// as the kit textures and the kit clash read them.
int kit_record(int kind, int choice) { return (kind == 0 ? 1 : 0) + 2 * (choice & 1); }

// A team without the entry reads as zeros, so callers can index the result without a null check.
const std::uint8_t* kit_data(TeamId team, int n) {
  static const std::uint8_t kEmpty[kKitEntrySize] = {};
  const std::uint8_t* e = team_kit_entry(team, n);
  return e ? e : kEmpty;
}

int wind_is_light() { return g_match_environment.wind_strength <= 15 ? 1 : 0; }

// Shirt and shorts may come from different kit records, as c holds a separate choice for each
// part. The numbers written are base plus 5 for the second kit, plus 0, 1 or 2 for shirt, shorts
// or socks: with base 70 and choices 1, 0, 1 a goalkeeper gets 75, 71 and 77.
void fill_texture_kit(std::uint8_t* kit, TeamId team, int kind, int choice, const int c[3], std::uint32_t base) {
  const std::uint8_t* shirt = kit_data(team, kit_record(kind, c[0]));
  const std::uint8_t* shorts = kit_data(team, kit_record(kind, c[1]));
  kit[16] = 0;
  // The eight words cover bytes 20 to 51 and stop just short of the part choices that
  // build_kit_record has put at 52 to 54. Words not replaced below keep the all-ones value.
  for (int k = 0; k < 8; ++k) plat::store_u32_le(kit + 20 + 4 * k, 0xffffffffu);
  // This byte comes from the goalkeeper's shirt record even when the outfield row is being filled.
  kit[0] = kit_data(team, kit_record(1, choice >> kKeeperChoiceShift))[59];
  plat::store_u32_le(kit + 20, base + 5u * static_cast<std::uint32_t>(c[0]));
  plat::store_u32_le(kit + 48, 0);
  kit[10] = shirt[60];
  kit[9] = shirt[42];
  kit[5] = shirt[52];
  kit[7] = shirt[50];
  kit[3] = 0;
  kit[4] = 0;
  std::memcpy(kit + 66, shorts + 10, 2);
  if (kind == 1) {
    plat::store_u32_le(kit + 40, base + 5u * static_cast<std::uint32_t>(c[1]) + 1u);
    plat::store_u32_le(kit + 44, base + 5u * static_cast<std::uint32_t>(c[2]) + 2u);
  }
  kit[2] = shorts[54];
}

// Shirt, shorts and socks each bring their own record, so a mixed choice can draw on both kits of
// the team.
void fill_colour_kit(std::uint8_t* kit, TeamId team, int kind, int choice, const int c[3]) {
  const std::uint8_t* s = kit_data(team, kit_record(kind, c[0]));
  const std::uint8_t* t = kit_data(team, kit_record(kind, c[1]));
  const std::uint8_t* k = kit_data(team, kit_record(kind, c[2]));
  fill_colour_kit_fields(kit, s, t, k);
  const int f = kit_data(team, kit_record(0, choice))[60];
  const std::uint8_t* keeper_shirt = kit_data(team, kit_record(1, choice >> kKeeperChoiceShift));
  const int g = keeper_shirt[60];
  // The two bytes form an index into kKitCodes: outfield 1 and goalkeeper 0 give index 2 and code
  // 2. They can hold larger values than 0 and 1, hence the range check, which falls back to code
  // 0.
  const int index = g + 2 * f;
  kit[0] = static_cast<std::uint8_t>((index >= 0 && index < 4 ? kKitCodes[index] : 0) + keeper_shirt[59]);
}

}  // namespace

// Ids are read with kind 2 in system mode 12 and kind 0 otherwise. build_squad_records works from
// this array, so it has to be filled first.
void load_roster_player_ids() {
  const int kind = get_system_mode(0) == kAttractMode ? 2 : 0;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < kSquadSize; ++i)
      g_team_data.roster_player_ids[s][i] = squad_player_id(match_team_ids()[s], i, kind);
}

// Each flag is written whether set or not, so running this again for another id leaves no flag of
// the previous player behind.
void set_special_player_flags(std::uint32_t w[10], std::uint16_t id) {
  put_bit(w[8], 17, in_set(kSpecialA, id));
  put_bit(w[8], 18, in_set(kSpecialB, id));
  put_bit(w[8], 19, in_set(kSpecialC, id));
  put_bit(w[8], 20, in_set(kSpecialD, id));
  const std::uint32_t e = in_set(kSpecialE2, id) ? 2u : in_set(kSpecialE1, id) ? 1u : 0u;
  w[8] = (w[8] & ~(3u << 21)) | e << 21;
  put_bit(w[9], 0, in_set(kSpecialF, id));
  put_bit(w[9], 30, in_set(kSpecialG, id));
  put_bit(w[9], 31, in_set(kSpecialH, id));
}

// Words 8 and 9 are partly kept, so they must hold defined values on entry. A null record counts
// as 15 zero words; its category is then 0, which still sets bit 20 of word 9.
void copy_player_abilities(std::uint32_t w[10], const std::uint8_t* record, std::uint16_t resolved_id) {
  std::uint32_t d[15] = {};
  if (record)
    for (int i = 0; i < 15; ++i) d[i] = plat::load_u32_le(record + 4 * i);
  for (int i = 0; i < 8; ++i) w[i] = d[i];
  const std::uint32_t category = (d[14] >> 18) & 0x1ffu;
  // The low 17 bits come from the record, bits 17 to 22 are left for the special-player flags, and
  // the nine-bit category fills bits 23 to 31.
  w[8] = (d[8] & 0x1ffffu) | (w[8] & (0x3fu << 17)) | category << 23;
  // Bits 0, 1, 30 and 31 of word 9 and the squad number (22..29) are set by
  // their own steps.
  w[9] = (w[9] & (3u | 3u << 30 | 0xffu << 22)) | ((d[14] >> 13) & 0x1fu) << 2 | ((d[9] >> 6) & 0x7fu) << 7 |
         (d[9] & 0x3fu) << 14 | (category < 31 ? 1u : 0u) << 20 | (category == 26 ? 1u : 0u) << 21;
  set_special_player_flags(w, resolved_id);
}

void build_squad_records() {
  const std::uint32_t mode = g_match_settings.play_mode;
  for (int s = 0; s < 2; ++s) {
    const TeamId team = match_team_ids()[s];
    const int kind = team_kind(team);
    for (int i = 0; i < kSquadSize; ++i) {
      SquadPlayer& sp = g_team_data.squads[s][i];
      std::uint16_t p = g_team_data.roster_player_ids[s][i];
      // The key is taken before the id is replaced below, so the special-player flags still follow
      // the real player when his data is read from player 0.
      sp.key = edited_player_id(p);
      // Ids 6000 to 28671 are looked up as player 0 from here on, for names, category and
      // abilities alike.
      if (p >= kFirstNoDataId && p < kFirstEditedId) p = 0;
      char buffer[kPlayerNameBufferSize];
      const void* name = player_name(p, kind, buffer);
      // The long name is copied out before the same buffer goes to the shirt name call, which may
      // overwrite it.
      copy_name(sp.name, kNameBytes, static_cast<const char*>(name));
      copy_name(sp.short_name, kShortNameBytes, player_shirt_name(p, kind, buffer));
      sp.number = static_cast<std::uint8_t>(shirt_number(team, i, 0));
      sp.category = static_cast<std::uint16_t>(player_value9(p));
      sp.on_sheet = 1;
      sp.missing = static_cast<std::uint8_t>(player_is_unregistered(p));
      sp.stamina_start = 0;
      sp.max_stamina = 0;
      sp.stamina = 0;
      sp.absent = sp.blocked = sp.substituted = sp.leading_flag = 0;
      sp.injury_flag = sp.injury_recovery = sp.keeper_replacement = 0;
      sp.yellow_count = sp.red_count = 0;
      sp.foul_points = sp.foul_points_at_call = 0;
      // The five low trait bits are cleared and the rest survive from the earlier contents of the
      // record.
      sp.trait_flags &= ~0x1fu;
      sp.form = 2;
      // In play modes 1, 2, 4 and 14 these figures carry over from match to match, so they must
      // not be wiped here.
      if (!competition_mode(mode)) std::memset(sp.competition_stats, 0, sizeof sp.competition_stats);
      sp.marks[0] = sp.marks[1] = -1;
      sp.mark_byte = 255;
      const std::uint8_t* record = player_sub_record(p);
      if (record) std::memcpy(sp.data_bytes, record + 36, sizeof sp.data_bytes);
      else std::memset(sp.data_bytes, 0, sizeof sp.data_bytes);
      copy_player_abilities(sp.ability, record, sp.key);
      // The number goes in after copy_player_abilities, which leaves bits 22 to 29 as they were
      // and would otherwise keep an old number.
      sp.ability[9] = (sp.ability[9] & ~(0xffu << 22)) | static_cast<std::uint32_t>(sp.number) << 22;
      sp.data_bytes[24] = sp.number;
      // The base copy is taken last so that it includes the flags and the shirt number.
      std::memcpy(sp.base_ability, sp.ability, sizeof sp.base_ability);
    }
    for (SquadPlayer& sp : g_team_data.squads[s]) std::memset(sp.relations, 0, sizeof sp.relations);
  }
}

void prepare_match_rosters() {
  load_roster_player_ids();
  build_squad_records();
}

// Does nothing when there is no row for this kind and side. Bytes 16 to 98 are rebuilt from
// scratch, but bytes 0 to 15 keep old contents until a line here or in the fill functions writes
// them.
void build_kit_record(int side, int kind) {
  std::uint8_t* kit = match_kit_row(kind, side);
  if (!kit) return;
  const TeamId team = match_team_ids()[side];
  const TeamId base_id = resolve_team_id(team);
  const int choice = g_kit_choice.choice[side];
  // With choice 0x0b, the outfield bits are 3, giving second shirt, second shorts and first socks;
  // the goalkeeper bits are 1, giving the second shirt alone.
  const int bits = (kind == 0 ? choice : choice >> kKeeperChoiceShift) & 7;
  const int c[3] = {bits & 1, (bits >> 1) & 1, (bits >> 2) & 1};
  std::memset(kit + 16, 0, 40);
  std::memset(kit + 56, 0, 42);
  kit[98] = static_cast<std::uint8_t>(wind_is_light());
  for (int i = 0; i < 3; ++i) kit[52 + i] = static_cast<std::uint8_t>(c[i]);
  kit[1] = static_cast<std::uint8_t>(side);
  if (kind == 0) kit[17] = 1;
  // Each team has a block of 20 numbers, 10 for each kind: team 3's goalkeeper starts at 10 * (6 +
  // 1) = 70.
  const std::uint32_t base = 10u * (2u * base_id + static_cast<std::uint32_t>(kind));
  plat::store_u16_le(kit + 14, static_cast<std::uint16_t>(base));
  const int tk = team_kind(team);
  kit[11] = tk != 0 && tk != 2 ? 1 : 0;
  // Drills replace the team kit with a plain colour, except for teams 219 and 220, and return
  // before any kit data is read.
  if (g_match_settings.play_mode == kPlayModeDrills && base_id != 219 && base_id != 220) {
    const std::uint8_t* rgb = g_match_settings.plain_kit_colours[kit[52] ? 1 : 0];
    // Five bits a channel, with the first colour byte lowest and bit 15 set: 255, 128, 0 becomes
    // 31, 16, 0 and packs to 0x821f.
    plat::store_u16_le(kit + 56, static_cast<std::uint16_t>(0x8000u | (rgb[2] / 8u) << 10 | (rgb[1] / 8u) << 5 | rgb[0] / 8u));
    plat::store_u16_le(kit + 14, 0);
    kit[10] = kit[2] = kit[5] = kit[7] = 0;
    plat::store_u16_le(kit + 92, 0xffff);
    plat::store_u16_le(kit + 90, 0x8000);
    kit[16] = 2;
    kit[3] = 8;
    kit[4] = 1;
    kit[0] = 100;
    kit[17] = 1;
    return;
  }
  // The chosen shirt's record alone decides between the two fills, even when shorts or socks come
  // from the other kit.
  if (kit_data(team, kit_record(kind, c[0]))[57]) fill_texture_kit(kit, team, kind, choice, c, base);
  else fill_colour_kit(kit, team, kind, choice, c);
}

void set_side_kits(int side) {
  build_kit_record(side, 0);
  build_kit_record(side, 1);
}

// Acts in periods 0 and 1 and on the eleven in the line-up. Stamina is handled in hundredths of
// the starting value. With start 50000, stamina 30000, ability 80, form 2 and period 0: m is 500,
// r 60, x 80, and y is 14 * 80 / 100 + 19 = 30, so the player gains 15000 and ends at 45000 if his
// maximum allows.
void recover_stamina_at_break() {
  const int period = g_match_frame.period;
  if (period != 0 && period != 1) return;
  for (int side = 0; side < 2; ++side) {
    for (int pos = 0; pos < 11; ++pos) {
      // The remainder keeps a line-up entry beyond the squad from indexing outside the array.
      SquadPlayer& p = g_team_data.squads[side][g_team_data.sheets[side].line_up[static_cast<std::size_t>(pos)] % kSquadSize];
      // A stamina base below 100 would divide by zero: count it as 100.
      const std::int64_t m = std::max<std::int64_t>(1, p.stamina_start / 100);
      const std::int64_t r = p.stamina / m;
      const std::int64_t x = r * 50 / 100 + 50;
      const std::int64_t a = squad_ability(p, kStaminaWord, kStaminaBit);
      const std::int64_t y = (a / 10 + 2 * (5 - p.form)) * x / 100 + (period == 0 ? 19 : 15);
      // The cap also pulls down a value that already stands above the maximum.
      const std::int64_t next = std::min<std::int64_t>(p.stamina + y * m, p.max_stamina);
      p.stamina = static_cast<std::int32_t>(next);
      p.stamina_rate = static_cast<std::uint32_t>(g_sim_rate.sim_fps) * 1000u;
    }
  }
}

// The offsets are a fixed little-endian layout that readers of the image depend on. Clearing it
// first leaves the gaps between fields at zero.
void pack_squad_player(const SquadPlayer& p, std::uint8_t out[kSquadPlayerImageSize]) {
  std::memset(out, 0, kSquadPlayerImageSize);
  out[0] = p.number;
  plat::store_u16_le(out + 2, p.category);
  out[4] = p.missing;
  out[5] = static_cast<std::uint8_t>(p.form);
  plat::store_u32_le(out + 8, p.stamina_start);
  std::memcpy(out + 12, p.data_bytes, sizeof p.data_bytes);
  plat::store_u16_le(out + 48, p.key);
  out[50] = p.on_sheet;
  std::memcpy(out + 51, p.relations, sizeof p.relations);
  for (int i = 0; i < 10; ++i) {
    plat::store_u32_le(out + 84 + 4 * i, p.ability[i]);
    plat::store_u32_le(out + 124 + 4 * i, p.base_ability[i]);
  }
  plat::store_u32_le(out + 164, p.max_stamina);
  // An unset mark of -1 is stored as 0xffff.
  plat::store_u16_le(out + 174, static_cast<std::uint16_t>(p.marks[0]));
  plat::store_u16_le(out + 176, static_cast<std::uint16_t>(p.marks[1]));
  out[178] = p.mark_byte;
  plat::store_u32_le(out + 180, p.trait_flags);
  plat::store_u32_le(out + 192, static_cast<std::uint32_t>(p.stamina));
  plat::store_u32_le(out + 200, p.stamina_rate);
  std::memcpy(out + 216, p.competition_stats, sizeof p.competition_stats);
  // The copy leaves out the closing zero of each name; the byte after it is already zero from the
  // clearing above.
  std::memcpy(out + 308, p.name, kNameBytes);
  std::memcpy(out + 563, p.short_name, kShortNameBytes);
}

namespace {
constexpr int kRefereeSlot = 0;
constexpr int kRefereeKind = 2;
constexpr int kOutfieldKind = 0;
constexpr int kKeeperKind = 1;
// Slot 0 is the referee and the sides follow with eleven slots each, so the goalkeepers stand at 1
// and 12.
bool keeper_slot(int slot) { return slot == 1 || slot == 1 + kStarterCount; }
}  // namespace

void reset_figure_model_kinds() {
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    CharacterModel* m = charmodel_of(g_match_players.slots[slot].motion_slot);
    if (!m) continue;
    if (slot == kRefereeSlot) {
      m->kind = kRefereeKind;
      charmodel_destroy(m);
      continue;
    }
    m->kind = keeper_slot(slot) ? kKeeperKind : kOutfieldKind;
  }
}

// A model in state 0 moves to state 1; one in a different state keeps it and just changes kind.
void set_figure_model_kind(CharacterModel* model, int kind) {
  if (!model) return;
  model->kind = kind;
  if (model->state == 0) model->state = 1;
}

// Returns without effect for a null player, the referee, or a figure that has no model.
void setup_player_kit_and_appearance(MatchPlayer* player) {
  if (!player || player->id == kRefereeSlot) return;
  CharacterModel* m = charmodel_of(player->motion_slot);
  if (!m) return;
  // The figure's side and squad player as the match sets them up for the
  // first period: figures 1-11 the first team, 12-22 the second, each at
  // his place of his team sheet's line-up.
  const int side = (player->id - 1) / kStarterCount;
  const int place = (player->id - 1) % kStarterCount;
  const SquadPlayer& squad = g_team_data.squads[side][g_team_data.sheets[side].line_up[static_cast<std::size_t>(place)] % kSquadSize];
  const int kind = keeper_slot(player->id) ? kKeeperKind : kOutfieldKind;
  std::uint8_t record[kSquadPlayerImageSize];
  pack_squad_player(squad, record);
  AppearanceContext context;
  context.kind = kind;
  context.side = static_cast<std::uint32_t>(side);
  context.cold = is_cold();
  m->side = context.side;
  setup_player_appearance(m, record, match_kit_row(kind, side), context);
}

void setup_all_player_appearance() {
  // The loop starts at 1 to pass over the referee.
  for (int id = 1; id < kMatchPlayerSlots; ++id) setup_player_kit_and_appearance(&g_match_players.slots[id]);
  apply_all_body_shapes();
}
