// The demo league: 57 nations, 7 classic national sides and 138 clubs in
// seven leagues, all invented. Every club has a squad of 25 (three
// goalkeepers, eight defenders, eight midfielders, six forwards); nations
// pick their 23 best players of their nationality from the clubs; the
// classic sides have players of their own whose names come only from the
// player-name file. Stronger clubs (the first of each league) have better
// players, and a goalkeeper's best ability is goalkeeping. Each squad lists
// its eleven first, in the positions of its team's formation, and every
// player carries the positions he can play.
#include "writers/demo_league.h"

#include "writers/demo_characters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "match/ai/tactics/role_rating.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/kit_clash.h"
#include "modes/team_database.h"
#include "platform/byte_order.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

constexpr int kPlayers = 5000;
constexpr std::size_t kRecord = 124;
constexpr int kClubSquad = 25;
constexpr int kNationalSquad = 23;
constexpr int kNations = 57;
constexpr int kClassicSides = 7;
constexpr int kExtraClubRows = 7;  // 222..226, 219, 220
constexpr int kClubRows = 145;
constexpr int kClubSlots = 32;
constexpr int kNationalRows = 74;
constexpr int kCreatedRowsStart = 66;
constexpr std::uint16_t kFirstCreatedPlayer = 0x8000;
constexpr std::size_t kNameRecord = 128;

const char* const kFirstNames[] = {"Adam", "Bram", "Carlo", "Dario", "Emil", "Felix", "Goran", "Hugo", "Ivo",
                                   "Jonas", "Kai", "Luca", "Marek", "Nils", "Otto", "Pavel", "Quinn", "Rafa",
                                   "Sami", "Tomas", "Udo", "Viktor", "Wim", "Yann", "Zeno", "Aron", "Bela",
                                   "Ciro", "Dusan", "Elio", "Filip", "Gil"};
const char* const kSurnames[] = {"Ardent", "Bellow", "Corran", "Dunsby", "Elvar", "Farrow", "Garnett", "Holm",
                                 "Ilves", "Jarrow", "Kestel", "Lindqvist", "Morrow", "Norell", "Ostrand",
                                 "Pellin", "Quarry", "Rusk", "Stavros", "Tolland", "Ullman", "Varga", "Wexley",
                                 "Yarden", "Zorin", "Abbot", "Brannagh", "Cazal", "Dorsey", "Ekberg", "Fenwick",
                                 "Grisel", "Harker", "Ivanko", "Joule", "Kovac", "Lorne", "Maddox", "Nyberg",
                                 "Orrin", "Pryce", "Ravell", "Solberg", "Tennant", "Uberti", "Vasko", "Whitlock"};

// A small deterministic generator (xorshift32).
struct Rng {
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1)); }
};

void put_ucs2(std::uint8_t* field, std::size_t chars, const std::string& text) {
  for (std::size_t i = 0; i < chars && i < text.size(); ++i) plat::store_u16_le(field + 2 * i, static_cast<std::uint8_t>(text[i]));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The category of the players a formation role asks for.
int category_of_role(std::uint8_t role) {
  return role == 0 ? kCategoryGoalkeeper : role <= 9 ? kCategoryDefender : role <= 28 ? kCategoryMidfielder : kCategoryForward;
}

// The formation roles of a team's ten outfield positions (its tactics row).
const std::uint8_t* team_shape_roles(int team);

// A squad's order: the goalkeeper, the ten outfield players of the team's
// formation in its position order (the match's line-up takes the squad's
// first eleven), then the substitutes: the other goalkeepers, then the other
// defenders, midfielders and forwards. counts are the squad's players of
// each category (goalkeepers, defenders, midfielders, forwards).
struct SquadEntry {
  int category;
  int place;  // among the squad's players of his category
  int role;   // the formation role a starter fills, -1 for a substitute
};
std::vector<SquadEntry> squad_layout(int team, const int counts[4]) {
  static constexpr int kCategories[4] = {kCategoryGoalkeeper, kCategoryDefender, kCategoryMidfielder, kCategoryForward};
  const auto index_of = [](int category) {
    for (int c = 0; c < 4; ++c)
      if (kCategories[c] == category) return c;
    return 0;
  };
  int used[4] = {};
  std::vector<SquadEntry> out;
  out.push_back({kCategoryGoalkeeper, used[0]++, 0});
  const std::uint8_t* roles = team_shape_roles(team);
  for (int i = 0; i < 10; ++i) {
    const int c = index_of(category_of_role(roles[i]));
    out.push_back({kCategories[c], used[c]++, roles[i]});
  }
  for (int c = 0; c < 4; ++c)
    while (used[c] < counts[c]) out.push_back({kCategories[c], used[c]++, -1});
  return out;
}

struct GeneratedPlayer {
  std::string first, last;
  int nation = 0;
  int category = 0;
  int rating = 0;
  std::int8_t natural = 0, also = 0, side = 0;  // see PositionFit
};

// The positions a player can play, from his category and his place among
// its players: one natural position class and a neighbouring one, and the
// side a wide player plays on (-1 left, 1 right, 0 either). A squad's
// defenders are centre backs and full backs (a sweeper among them), its
// midfielders holding, wide, central and attacking players, its forwards
// strikers, inside forwards and wingers, so every formation role finds
// players who suit it.
struct PositionFit {
  std::int8_t natural, also, side;
};
PositionFit position_fit_of(int category, int place) {
  static constexpr PositionFit kDefenders[] = {{3, 2, 0},  {3, 4, 0}, {4, 3, -1}, {4, 3, 1},
                                               {3, 4, 0},  {2, 3, 0}, {4, 6, -1}, {4, 6, 1}};
  static constexpr PositionFit kMidfielders[] = {{7, 5, 0}, {7, 9, 0},  {8, 6, -1}, {8, 6, 1},
                                                 {5, 7, 0}, {9, 7, 0},  {6, 8, -1}, {6, 8, 1}};
  static constexpr PositionFit kForwards[] = {{12, 11, 0}, {12, 11, 0}, {11, 12, 0},
                                              {10, 8, -1}, {10, 8, 1},  {11, 9, 0}};
  const auto pick = [place](const auto& table) { return table[static_cast<std::size_t>(place) % std::size(table)]; };
  if (category == kCategoryGoalkeeper) return {0, 0, 0};
  if (category == kCategoryDefender) return pick(kDefenders);
  if (category == kCategoryMidfielder) return pick(kMidfielders);
  return pick(kForwards);
}

// A starter's positions: the class of the role he fills, a neighbouring
// class, and the role's side.
PositionFit position_fit_of_role(std::uint8_t role) {
  static constexpr std::int8_t kAlso[13] = {0, 3, 3, 4, 3, 7, 8, 5, 6, 7, 8, 12, 11};
  const int cls = role_position_class(role);
  const bool left = role == 8 || role == 15 || role == 22 || role == 29;
  const bool right = role == 9 || role == 16 || role == 23 || role == 30;
  return {static_cast<std::int8_t>(cls), kAlso[cls], static_cast<std::int8_t>(left ? -1 : right ? 1 : 0)};
}

// The position-suitability flags in the free top bits of ability words 0..3
// and the side word 3 bits 30..31 give with the foot bit (word 0 bit 0,
// kept as the abilities left it): kind 0 suits the left-sided roles when the
// bit is set, kind 1 when it is clear, kind 2 either side.
void write_position_flags(std::uint32_t words[4], const GeneratedPlayer& p) {
  set_can_play_position(words, p.natural);
  set_can_play_position(words, p.also);
  const bool foot = (words[0] & 1u) != 0;
  const std::uint32_t kind = p.side == 0 ? 2u : (p.side < 0) == foot ? 0u : 1u;
  words[3] = (words[3] & ~(3u << 30)) | kind << 30;
}

// Abilities: eight words of four 7-bit fields. Field 0 is goalkeeping, field
// 5 (word 1, bits 7..13) stamina; the others rise with the player's rating
// and lean towards his position. The top bits of words 0..3 say which
// positions he can play.
void write_sub_record(std::uint8_t* record, const GeneratedPlayer& p, Rng& rng) {
  std::uint8_t* sub = record + 52;
  std::uint32_t words[8] = {};
  for (int word = 0; word < 8; ++word) {
    std::uint32_t value = 0;
    for (int f = 0; f < 4; ++f) {
      int field = word * 4 + f;
      int v = p.rating + rng.range(-8, 8);
      if (field == 0) v = p.category == kCategoryGoalkeeper ? p.rating + 5 : 20 + rng.range(0, 15);
      else if (field == 5) v = 60 + rng.range(0, 35);
      else if (p.category == kCategoryGoalkeeper) v -= 25;
      else if (p.category == kCategoryDefender && field >= 16) v -= 12;
      else if (p.category == kCategoryForward && field >= 8 && field < 16) v -= 12;
      v = std::clamp(v, 1, 99);
      value |= static_cast<std::uint32_t>(v) << (7 * f);
    }
    words[word] = value;
  }
  write_position_flags(words, p);
  for (int word = 0; word < 8; ++word) plat::store_u32_le(sub + 4 * word, words[word]);
  plat::store_u32_le(sub + 56, static_cast<std::uint32_t>(p.category) << 18);
}

// The look: each player wears one of the eight generated heads, the four
// faced heads (head source 1, file row 0) or the four generic heads (source
// 2, in one of the three skin variants), so skin and hair differ across a
// squad, and has a height of 168..195 cm and a weight to go with it. The
// player id decides them (no draws: the rest of the league keeps its
// numbers). The head is in the data record's words 10, 12 and 13, the height
// (centimetres above 148, bits 0..5) and the weight (kilograms, bits 6..12)
// in word 9.
void write_look(std::uint8_t* record, int id) {
  std::uint8_t* sub = record + 52;
  const PlayerBuild build = generated_player_build(id);
  plat::store_u32_le(sub + 36, static_cast<std::uint32_t>(build.centimetres - 148) |
                                   static_cast<std::uint32_t>(build.kilograms) << 6);
  const int head = id % 8;
  const std::uint32_t source = head < 4 ? 1u : 2u;
  const std::uint32_t number_a = static_cast<std::uint32_t>(head % 4);
  const std::uint32_t number_b = source == 1 ? number_a : static_cast<std::uint32_t>(id / 8 % 3);
  plat::store_u32_le(sub + 40, number_a);        // head number a: bits 0..10
  plat::store_u32_le(sub + 48, number_b << 3);   // head number b: bits 3..11
  plat::store_u32_le(sub + 52, source << 26);    // head source: bits 26..27
}

// The weak-foot grades over bits 13..18 of data word 7 (the abilities wrote
// the top of its second field and the low five bits of its third there),
// the style word (data word 8) and the age code beside the category in data
// word 14 (bits 13..17; the category is in 18..26).
void write_style(std::uint8_t* record, int id, const GeneratedPlayer& p) {
  std::uint8_t* sub = record + 52;
  const PlayerStyle style = generated_player_style(id, p.category, p.rating, p.side != 0);
  plat::store_u32_le(sub + 28, (plat::load_u32_le(sub + 28) & ~kStyleGradeMask) | style_grade_bits(style));
  plat::store_u32_le(sub + 32, style_data_word(style));
  plat::store_u32_le(sub + 56, plat::load_u32_le(sub + 56) | age_code_bits(style));
}

void write_player(std::uint8_t* record, int id, const GeneratedPlayer& p, bool own_name, Rng& rng) {
  if (own_name) {
    std::string name = p.first.substr(0, 1) + ". " + p.last;
    put_ucs2(record, 16, name);
    put_ucs2(record + 32, 9, upper(p.last));
  }
  write_sub_record(record, p, rng);
  write_look(record, id);
  write_style(record, id, p);
}

// Kit entries (four a team: goalkeeper first, outfield first, goalkeeper
// second, outfield second): 15-bit colour slots from byte 0 (shirt 0,
// collar and trim 1..4, shorts 5..8, socks 9..11, name ink and outline 15
// and 16, number ink and outline 17..20), the design bytes at 42..48 naming
// the generated kit pieces (pattern, sleeves, shorts stripe, sock band),
// the name and number sheet bytes, and byte 57 clear (not premade). The
// club-style record also shows the emblem on its first kit word.
std::uint16_t colour15(const std::uint8_t rgb[3]) {
  return static_cast<std::uint16_t>(0x8000u | (rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10);
}

int lightness(const std::uint8_t rgb[3]) { return rgb[0] * 3 + rgb[1] * 6 + rgb[2]; }

// The game's clash score (0..100) of two colours as a kit stores them.
float kit_distance(const std::uint8_t a[3], const std::uint8_t b[3]) {
  const auto rgba = [](const std::uint8_t c[3]) {
    const std::uint16_t c15 = colour15(c);
    const auto channel = [&](int shift) { return static_cast<std::uint32_t>((c15 >> shift & 31) << 3); };
    return channel(0) | channel(5) << 8 | channel(10) << 16 | 0xff000000u;
  };
  return colour_difference(rgba(a), rgba(b), 0);
}

void write_kits(std::uint8_t* record, int team, Rng& rng) {
  static constexpr std::uint8_t kPalette[][3] = {{200, 20, 30},  {20, 60, 180},  {240, 240, 240}, {20, 20, 20},
                                                 {250, 200, 20}, {20, 140, 60},  {120, 30, 120},  {250, 120, 20},
                                                 {100, 180, 230}, {130, 20, 40}, {60, 60, 60},    {0, 100, 110}};
  static constexpr std::uint8_t kKeeper[2][3] = {{40, 200, 90}, {230, 230, 60}};
  static constexpr std::uint8_t kInkLight[3] = {250, 250, 250}, kInkDark[3] = {16, 16, 20};
  int primary = (team * 5 + 1) % 12;
  int secondary = (primary + 3 + rng.range(0, 5)) % 12;
  int pattern = rng.range(0, 2);
  // The second kit is a colour of its own, the one that stands out most
  // from both colours of the first kit by the game's clash score, with the
  // shirt's contrasting ink as its trim: a side in its second kit is told
  // apart from the same club in its first at a glance.
  int change = secondary;
  float best = -1.0f;
  for (int c = 0; c < 12; ++c) {
    if (c == primary || c == secondary) continue;
    const float d = std::min(kit_distance(kPalette[c], kPalette[primary]), kit_distance(kPalette[c], kPalette[secondary]));
    if (d > best) best = d, change = c;
  }
  // The trimmings vary by team (no further draws: the rest of the league
  // keeps its numbers).
  const bool sleeves = team % 3 == 0, shorts_stripe = team % 2 == 1, sock_band = team / 2 % 2 == 0;
  for (int kit = 0; kit < 4; ++kit) {
    std::uint8_t* entry = record + 62 * kit;
    std::memset(entry, 0, 62);
    const bool keeper = kit % 2 == 0;
    const bool first = kit < 2;
    const std::uint8_t* shirt = keeper ? kKeeper[kit / 2] : kPalette[first ? primary : change];
    const std::uint8_t* change_trim = lightness(kPalette[change]) > 1200 ? kPalette[3] : kPalette[2];
    const std::uint8_t* trim = first ? kPalette[secondary] : change_trim;
    const std::uint8_t* shorts = keeper ? kPalette[3] : first ? trim : shirt;
    const std::uint8_t* socks = keeper ? kPalette[3] : shirt;
    // Names and numbers in the ink that stands out from the shirt: light
    // ink edged in near-black on dark shirts, dark ink edged in the trim on
    // light ones.
    const bool light_shirt = lightness(shirt) > 1200;
    const std::uint8_t* ink = light_shirt ? kInkDark : kInkLight;
    const std::uint8_t* edge = light_shirt ? trim : kInkDark;
    const std::uint8_t* slots[21] = {shirt, trim, trim, trim, trim, shorts, shirt, shorts, shorts, socks, trim,
                                     socks, trim, trim, trim, ink, edge, ink, edge, ink, edge};
    if (shorts == shirt) slots[6] = trim;  // the shorts stripe stands out
    for (int slot = 0; slot < 21; ++slot) plat::store_u16_le(entry + 2 * slot, colour15(slots[slot]));
    if (!keeper) {
      // The pattern is the first kit's; the second kit is plain.
      entry[45] = !first ? 0 : pattern == 1 ? writers::kDesignStripes : pattern == 2 ? writers::kDesignHoops : 0;
      entry[46] = sleeves ? writers::kDesignSleeves : 0;
      entry[47] = shorts_stripe ? writers::kDesignShortsStripe : 0;
      entry[48] = sock_band ? writers::kDesignSockBand : 0;
    }
    entry[50] = 1;  // the name shown on the back
    entry[51] = 1;  // the shared name sheet
    entry[53] = 1;  // the shared number sheet
  }
  // Kit word 0 of a club record: the emblem on the chest; extra kit entry
  // 0: the club's short name across the chest in font 27, white.
  if (team >= kFirstClub && team <= kLastClub) {
    record[248] = 84;
    record[249] = 20;
    record[250] = 1;
    std::uint8_t* extra = record + 352;
    extra[0] = 24;
    extra[1] = 44;
    extra[2] = 1;
    extra[3] = 27;
    extra[4] = 128;
    const char* name = kTeamTable[team].short_name;
    for (int i = 0; i < 12 && name && name[i]; ++i) plat::store_u16_le(extra + 6 + 2 * i, static_cast<std::uint8_t>(name[i]));
    for (int k = 0; k < 4; ++k) plat::store_u32_le(extra + 32 + 4 * k, 0xffffffffu);
  }
}

std::vector<std::uint8_t> u32_table(int count, std::uint32_t (*value)(int, Rng&), Rng& rng) {
  std::vector<std::uint8_t> out(4 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) plat::store_u32_le(&out[4 * static_cast<std::size_t>(i)], value(i, rng));
  return out;
}

}  // namespace

PlayerBuild generated_player_build(int id) {
  const int height = 168 + id * 7 % 28;
  return {height, 62 + (height - 168) * 4 / 5 + id % 9};
}

namespace {
// A player's own draws, seeded by his id alone.
struct PlayerDraws {
  Rng rng;
  explicit PlayerDraws(int id) : rng{static_cast<std::uint32_t>(id) * 0x9e3779b9u ^ 0x2545f491u} {
    if (rng.state == 0) rng.state = 1;
    rng.next();
  }
  int range(int lo, int hi) { return rng.range(lo, hi); }
  bool chance(int percent) { return range(0, 99) < percent; }
};
}  // namespace

PlayerStyle generated_player_style(int id, int category, int rating, bool wide) {
  PlayerDraws d(id);
  PlayerStyle s;
  rating = std::clamp(rating, 1, 99);
  const int above = std::max(rating - 50, 0);
  const bool keeper = category == kCategoryGoalkeeper, defender = category == kCategoryDefender;
  if (keeper) {
    s.trick_chance = d.range(0, 2);
    s.grade_t = d.range(0, 2);
  } else {
    // Defenders 2, midfielders 3, forwards 4, a flank player one more, a
    // rating of 75 and above one or two more: then a spread of one.
    const int base = defender ? 2 : category == kCategoryMidfielder ? 3 : 4;
    const int quality = (rating - 60) / 15;
    s.trick_chance = std::clamp(base + (wide ? 1 : 0) + quality + d.range(-1, 1), 0, 6);
    // A wide man crosses from either flank; the rest cross less well
    // off their stronger side.
    s.grade_t = std::clamp(base - 1 + (wide ? 2 : 0) + quality + d.range(-1, 1), 0, 6);
    // Two-footed players: 3 in 100 at a rating of 50, 12 at 95.
    if (d.chance(3 + above / 5)) {
      s.trick_chance = 7;
      s.grade_t = d.range(5, 7);
    }
    // Midfielders and forwards link up (1 or 2, and 3, the one-two players,
    // more often the better they are); full backs 1, centre backs 0.
    s.pair_bits = defender ? (wide ? 1 : 0) : d.range(1, 2);
    if (!defender && d.chance(10 + above / 2)) s.pair_bits = 3;
  }
  // Ages about 26 (a goalkeeper two years more), 17..37.
  const int age = 26 + (keeper ? 2 : 0) + d.range(-4, 4) + d.range(-4, 4) + d.range(-2, 3);
  s.age = std::clamp(age, keeper ? 18 : 17, keeper ? 38 : 37);
  // The fitness's high bit is set for a good player more often, and for an
  // experienced one (29 and over); its low bit one time in two.
  const bool high = d.chance(std::max(rating - 55, 0) + (s.age >= 29 ? 10 : 0));
  s.fitness = (d.chance(50) ? 1 : 0) | (high ? 2 : 0);
  return s;
}

PlayerStyle generated_player_style_for_role(int id, std::uint8_t role, int rating) {
  return generated_player_style(id, category_of_role(role), rating, role != 0 && position_fit_of_role(role).side != 0);
}

std::uint32_t style_data_word(const PlayerStyle& s) {
  return static_cast<std::uint32_t>(s.pair_bits & 3) << 8 | static_cast<std::uint32_t>(s.fitness & 3) << 15;
}

std::uint32_t style_grade_bits(const PlayerStyle& s) {
  return static_cast<std::uint32_t>(s.grade_t & 7) << 13 | static_cast<std::uint32_t>(s.trick_chance & 7) << 16;
}

std::uint32_t age_code_bits(const PlayerStyle& s) {
  return static_cast<std::uint32_t>(std::clamp(s.age - kFirstAge, 0, 31)) << 13;
}

namespace {
void make_team_tables(LeagueData& d);
}  // namespace

LeagueData make_league(std::uint32_t seed) {
  Rng rng{seed ? seed : 1};
  LeagueData d;
  d.players.assign(kPlayers * kRecord, 0);
  d.national_squads.assign(kNationalRows * kNationalSquad * 2, 0);
  d.club_squads.assign(kClubRows * kClubSlots * 2, 0);
  d.national_shirts.assign(kNationalRows * kNationalSquad, 255);
  d.club_shirts.assign(kClubRows * kClubSlots, 255);
  d.national_records.assign(64 * 352, 0);
  d.club_records.assign(138 * 544, 0);
  d.fixed_kits.assign(8 * 62, 0);
  d.boot_words.assign(207 * 4, 0);

  std::vector<GeneratedPlayer> players(kPlayers);
  int next_id = 1;
  auto new_player = [&](int nation, int category, int strength, int place, int role) {
    GeneratedPlayer& p = players[next_id];
    const PositionFit fit = role >= 0 ? position_fit_of_role(static_cast<std::uint8_t>(role)) : position_fit_of(category, place);
    p.natural = fit.natural, p.also = fit.also, p.side = fit.side;
    p.first = kFirstNames[rng.next() % std::size(kFirstNames)];
    p.last = kSurnames[rng.next() % std::size(kSurnames)];
    p.nation = nation;
    p.category = category;
    p.rating = std::clamp(strength + rng.range(-10, 10), 35, 95);
    return next_id++;
  };

  // Club squads: rows 0..137 the clubs, 138..144 the other club-style sides.
  for (int row = 0; row < kClubRows; ++row) {
    bool club = row < kClubCount;
    int league_position = club ? row % 20 : 10;
    int strength = 82 - 2 * league_position + (club ? 0 : 4);
    int nation = club ? kTeamTable[kFirstClub + row].nation : row % kNations;
    if (row >= kClubCount + kExtraClubRows) break;
    static constexpr int kClubCounts[4] = {3, 8, 8, 6};
    const std::vector<SquadEntry> layout = squad_layout(club ? kFirstClub + row : kFirstClub, kClubCounts);
    for (int i = 0; i < kClubSquad; ++i) {
      int foreign = rng.range(0, 9) == 0;
      const SquadEntry& e = layout[static_cast<std::size_t>(i)];
      int id = new_player(foreign ? rng.range(0, kNations - 1) : nation, e.category, strength, e.place, e.role);
      plat::store_u16_le(&d.club_squads[2 * static_cast<std::size_t>(row * kClubSlots + i)], static_cast<std::uint16_t>(id));
      d.club_shirts[static_cast<std::size_t>(row * kClubSlots + i)] = static_cast<std::uint8_t>(i + 1);
    }
  }
  int club_players_end = next_id;

  // National squads: the best of each nationality by position.
  static constexpr int kNeeded[4] = {3, 8, 7, 5};
  static constexpr int kCategories[4] = {kCategoryGoalkeeper, kCategoryDefender, kCategoryMidfielder, kCategoryForward};
  for (int nation = 0; nation < kNations; ++nation) {
    // Each starter is the best of the nation's players of his category who
    // can play the position of his role (the best of the category when none
    // can); the substitutes are the best of the rest. A nation short of
    // players has new ones made for it.
    std::vector<int> pool[4];
    for (int c = 0; c < 4; ++c) {
      for (int id = 1; id < club_players_end; ++id)
        if (players[id].nation == nation && players[id].category == kCategories[c]) pool[c].push_back(id);
      std::stable_sort(pool[c].begin(), pool[c].end(), [&](int a, int b) { return players[a].rating > players[b].rating; });
    }
    const std::vector<SquadEntry> layout = squad_layout(nation, kNeeded);
    for (int slot = 0; slot < kNationalSquad; ++slot) {
      const SquadEntry& e = layout[static_cast<std::size_t>(slot)];
      int c = 0;
      while (kCategories[c] != e.category) ++c;
      std::vector<int>& left = pool[c];
      int id = 0;
      if (left.empty()) {
        id = new_player(nation, e.category, 60, e.place, e.role);
      } else {
        auto it = left.begin();
        if (e.role > 0) {
          const int cls = role_position_class(static_cast<std::uint8_t>(e.role));
          const auto fits = std::find_if(left.begin(), left.end(),
                                         [&](int q) { return players[q].natural == cls || players[q].also == cls; });
          if (fits != left.end()) it = fits;
        }
        id = *it;
        left.erase(it);
      }
      plat::store_u16_le(&d.national_squads[2 * static_cast<std::size_t>(nation * kNationalSquad + slot)], static_cast<std::uint16_t>(id));
      d.national_shirts[static_cast<std::size_t>(nation * kNationalSquad + slot)] = static_cast<std::uint8_t>(slot + 1);
    }
  }
  // Classic sides: players of their own, named only in the name file.
  int classic_first = next_id;
  for (int side = 0; side < kClassicSides; ++side) {
    const std::vector<SquadEntry> layout = squad_layout(kNations + side, kNeeded);
    for (int i = 0; i < kNationalSquad; ++i) {
      const SquadEntry& e = layout[static_cast<std::size_t>(i)];
      int id = new_player(side, e.category, 84, e.place, e.role);
      int row = kNations + side;
      plat::store_u16_le(&d.national_squads[2 * static_cast<std::size_t>(row * kNationalSquad + i)], static_cast<std::uint16_t>(id));
      d.national_shirts[static_cast<std::size_t>(row * kNationalSquad + i)] = static_cast<std::uint8_t>(i + 1);
    }
  }
  int classic_end = next_id;
  // The created-player rows hold the created players in order.
  for (int k = 0; k < (kNationalRows - kCreatedRowsStart) * kNationalSquad; ++k)
    plat::store_u16_le(&d.national_squads[2 * static_cast<std::size_t>(kCreatedRowsStart * kNationalSquad + k)],
                       static_cast<std::uint16_t>(kFirstCreatedPlayer + k));

  for (int id = 1; id < next_id; ++id)
    write_player(&d.players[kRecord * static_cast<std::size_t>(id)], id, players[id], id < classic_first || id >= classic_end, rng);

  // The name file: the classic sides' players.
  int named = classic_end - classic_first;
  d.name_file.assign(12 + 2 * static_cast<std::size_t>(named) + kNameRecord * static_cast<std::size_t>(named), 0);
  plat::store_u16_le(&d.name_file[8], static_cast<std::uint16_t>(named));
  for (int k = 0; k < named; ++k) {
    const GeneratedPlayer& p = players[classic_first + k];
    plat::store_u16_le(&d.name_file[12 + 2 * static_cast<std::size_t>(k)], static_cast<std::uint16_t>(classic_first + k));
    std::uint8_t* rec = &d.name_file[12 + 2 * static_cast<std::size_t>(named) + kNameRecord * static_cast<std::size_t>(k)];
    std::string long_a = p.first + " " + p.last;
    std::string long_b = p.first.substr(0, 1) + ". " + p.last;
    std::memcpy(rec, long_a.data(), std::min<std::size_t>(long_a.size(), 45));
    std::memcpy(rec + 46, long_b.data(), std::min<std::size_t>(long_b.size(), 45));
    std::string shirt = upper(p.last);
    std::memcpy(rec + 92, shirt.data(), std::min<std::size_t>(shirt.size(), 15));
    std::memcpy(rec + 108, shirt.data(), std::min<std::size_t>(shirt.size(), 15));
  }

  for (int team = 0; team < 64; ++team) write_kits(&d.national_records[352 * static_cast<std::size_t>(team)], team, rng);
  for (int club = 0; club < kClubCount; ++club) write_kits(&d.club_records[544 * static_cast<std::size_t>(club)], kFirstClub + club, rng);
  write_kits(d.fixed_kits.data(), 219, rng);
  write_kits(d.fixed_kits.data() + 4 * 62, 220, rng);

  d.emblem_words = u32_table(kPerTeamWords, [](int, Rng&) -> std::uint32_t { return 0xffffffffu; }, rng);
  d.chant_index = u32_table(kPerTeamWords, [](int i, Rng&) -> std::uint32_t { return static_cast<std::uint32_t>(i % 6); }, rng);
  d.crowd_colours.assign(kPerTeamBytes, 0);
  d.flag_bytes.assign(kPerTeamBytes, 0);
  d.home_climate.assign(kPerTeamBytes, 0);
  for (int i = 0; i < kPerTeamBytes; ++i) {
    int first = (i * 5 + 1) % 12;
    d.crowd_colours[i] = static_cast<std::uint8_t>(first | ((first + 3) % 12) << 4);
    d.flag_bytes[i] = static_cast<std::uint8_t>(1 + i % 34);
    d.home_climate[i] = static_cast<std::uint8_t>(i < kNations ? i % 6 : kTeamTable[std::min(i, kTeamTableRows - 1)].nation % 6);
  }
  d.crowd_sound_refs.assign(4 * kPerTeamWords, 0);
  for (int i = 0; i < kPerTeamWords; ++i)
    plat::store_u32_le(&d.crowd_sound_refs[4 * static_cast<std::size_t>(i)],
                       crowd_sound_ref_for_colour(d.crowd_colours[i] & 0x0f, 0x3000000u + static_cast<std::uint32_t>(i % 6)));
  make_team_tables(d);
  return d;
}

namespace {

// The team tables: every team plays one of six shapes, its wide players a
// little wider or narrower by team. Three are the rows the game keeps for
// its fixed-data teams (two three-at-the-back shapes with wing-backs, and
// a four-one-two-three); the other three put a back four with both full
// backs behind central midfielders: a flat four-four-two, a four-three-three
// and a four-two-three-one. Every place stands in the pitch area its role's
// position code names on the team settings board, left-sided roles on the
// low widths; the full backs and wide men run up their own flank. Takers
// are the creative midfielders and forwards; the strategy rows carry the
// side's play percentages and three key players.
constexpr int kTeamDataRows = 202;
constexpr int kShapeCount = 6;
constexpr std::uint8_t kShapes[kShapeCount][63] = {
    {7, 3, 1, 14, 10, 16, 15, 26, 40, 36, 10, 9, 10, 17, 20, 25, 28, 34, 43, 39, 72, 52, 32, 62, 41, 79, 26, 55, 66, 38,
     0, 0, 0, 0, 1, 5, 6, 4, 5, 0, 5, 0, 0, 0, 0, 0, 2, 1, 5, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 1, 1, 1},
    {7, 3, 1, 14, 10, 16, 15, 26, 40, 36, 10, 9, 10, 18, 18, 21, 21, 33, 43, 40, 71, 52, 32, 60, 41, 77, 24, 52, 56, 32,
     0, 0, 0, 0, 6, 0, 6, 4, 5, 8, 3, 0, 0, 0, 0, 5, 5, 5, 3, 1, 5, 4, 0, 0, 0, 0, 1, 1, 1, 0, 1, 2, 1},
    {7, 1, 9, 8, 12, 28, 24, 30, 29, 38, 8, 8, 10, 10, 19, 29, 31, 40, 42, 45, 63, 41, 89, 15, 52, 63, 40, 72, 31, 52,
     0, 1, 0, 0, 0, 1, 5, 6, 4, 5, 5, 0, 0, 0, 0, 0, 0, 1, 5, 5, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0},
    // Four-two-three-one: two holding men, a wide man each side of the
    // playmaker, one striker.
    {7, 1, 9, 8, 14, 23, 22, 10, 26, 38, 9, 9, 11, 11, 18, 29, 29, 18, 32, 45, 63, 41, 86, 18, 60, 82, 22, 44, 52, 52,
     0, 0, 0, 6, 4, 1, 6, 4, 5, 5, 5, 0, 0, 0, 5, 5, 0, 4, 6, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 2},
    // Four-four-two: two central midfielders between two wide men, a
    // striker and a centre forward just off him.
    {7, 1, 9, 8, 17, 16, 15, 21, 40, 33, 9, 9, 11, 11, 22, 24, 24, 22, 43, 41, 63, 41, 86, 18, 60, 80, 24, 44, 62, 42,
     0, 0, 0, 6, 4, 5, 6, 4, 5, 5, 5, 0, 0, 0, 5, 5, 1, 5, 5, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 1},
    // Four-three-three: a holding man behind two central midfielders, two
    // wide forwards either side of the striker.
    {7, 1, 9, 8, 12, 17, 21, 30, 29, 38, 9, 9, 11, 11, 19, 25, 25, 40, 40, 45, 63, 41, 86, 18, 52, 66, 38, 80, 24, 52,
     0, 0, 0, 6, 4, 1, 5, 5, 4, 6, 5, 0, 0, 0, 5, 5, 0, 6, 4, 5, 5, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1}};

}  // namespace

namespace {

const std::uint8_t* team_shape_roles(int team) { return kShapes[(team < 0 ? 0 : team) % kShapeCount]; }

void make_team_tables(LeagueData& d) {
  d.taker_rows.assign(kTeamDataRows * 6, 0);
  d.tactics_rows.assign(kTeamDataRows * 63, 0);
  d.strategy_rows.assign(kTeamDataRows * 36, 0);
  for (int team = 0; team < kTeamDataRows; ++team) {
    std::uint8_t* tactics = &d.tactics_rows[63 * static_cast<std::size_t>(team)];
    std::memcpy(tactics, kShapes[team % kShapeCount], 63);
    const int spread = team % 5 - 2;
    for (int i : {20, 25}) tactics[i] = static_cast<std::uint8_t>(std::clamp(tactics[i] + spread, 0, 104));
    const bool club = team >= 64;
    // Takers: the starting forwards and midfielders (squad slots 1..10 in
    // position order), the first forward first.
    std::vector<std::uint8_t> mids, forwards;
    for (int i = 0; i < 10; ++i) {
      const int category = category_of_role(kShapes[team % kShapeCount][i]);
      if (category == kCategoryMidfielder) mids.push_back(static_cast<std::uint8_t>(i + 1));
      if (category == kCategoryForward) forwards.push_back(static_cast<std::uint8_t>(i + 1));
    }
    const auto at = [](const std::vector<std::uint8_t>& v, std::size_t k) { return v[k % v.size()]; };
    const std::uint8_t takers[6] = {at(forwards, 0), at(mids, 1), at(mids, 2), at(mids, 3), at(forwards, 1), at(mids, 0)};
    std::memcpy(&d.taker_rows[6 * static_cast<std::size_t>(team)], takers, 6);
    std::uint8_t* strategy = &d.strategy_rows[36 * static_cast<std::size_t>(team)];
    write_strategy_settings(team, strategy);
    // Three key players: the first forward, the first creative midfielder and
    // the second forward.
    const std::vector<std::uint8_t>& squads = club ? d.club_squads : d.national_squads;
    const std::size_t row = static_cast<std::size_t>(club ? team - 64 : team);
    const int slots = club ? kClubSlots : kNationalSquad;
    const auto player_at = [&](int slot) -> std::uint16_t {
      const std::size_t at = 2 * (row * static_cast<std::size_t>(slots) + static_cast<std::size_t>(slot));
      return at + 2 <= squads.size() ? plat::load_u16_le(&squads[at]) : 0;
    };
    const int keys[3] = {at(forwards, 0), at(mids, 0), at(forwards, 1)};
    for (int k = 0; k < 3; ++k) plat::store_u16_le(strategy + 16 + 2 * k, player_at(keys[k]));
    for (int i = 31; i <= 34; ++i) strategy[i] = static_cast<std::uint8_t>(1 + (team + i) % 2);
  }
}

}  // namespace

// The side's play percentages (build-up, long ball, passing, the level of
// the first, the wings, playing to a man), its three direction preferences
// and its attack and defence weights, spread by team; its key players'
// kinds and chances differ by team too.
void write_strategy_settings(int team, std::uint8_t* strategy) {
  const auto by_team = [team](int base, int factor, int range) {
    return static_cast<std::uint8_t>(base + (team * factor) % range);
  };
  strategy[0] = by_team(30, 7, 31);
  strategy[1] = by_team(15, 11, 26);
  strategy[2] = by_team(25, 13, 31);
  strategy[3] = static_cast<std::uint8_t>(team % 5 == 0 ? 0 : team % 5 == 4 ? 2 : 1);
  strategy[4] = by_team(25, 5, 36);
  strategy[5] = by_team(15, 3, 26);
  for (int k = 0; k < 3; ++k) strategy[6 + k] = by_team(20 + 3 * k, 9 + k, 31);
  strategy[9] = static_cast<std::uint8_t>(1 + (team + 9) % 3);
  strategy[10] = by_team(40, 7, 21);
  strategy[11] = by_team(40, 17, 21);
  constexpr std::uint8_t kKinds[3][3] = {{7, 6, 15}, {3, 1, 13}, {2, 11, 12}};
  for (int k = 0; k < 3; ++k) strategy[22 + k] = kKinds[k][team % 3];
  strategy[25] = static_cast<std::uint8_t>(30 + team % 40);
  strategy[26] = static_cast<std::uint8_t>(20 + team % 25);
  strategy[27] = static_cast<std::uint8_t>(15 + team % 15);
}

std::vector<std::uint8_t> write_boot_file(const std::vector<const std::vector<std::uint8_t>*>& parts) {
  RelocatableBlockWriter block(static_cast<int>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i] || parts[i]->empty()) continue;
    std::vector<std::uint8_t> packed = write_packed_block(*parts[i], 1);
    block.set_entry(static_cast<int>(i), block.add_data(packed.data(), packed.size(), 16));
  }
  return write_packed_block(block.finish(), 0);
}

namespace {
const LeagueData& league(const DemoContext& context) {
  static LeagueData data;
  static std::uint32_t made_for = 0;
  static bool made = false;
  if (!made || made_for != context.seed) {
    data = make_league(context.seed);
    made_for = context.seed;
    made = true;
  }
  return data;
}
}  // namespace

std::vector<std::uint8_t> write_boot_players_file(const DemoContext& context) {
  const LeagueData& d = league(context);
  return write_boot_file({&d.players, &d.national_squads, &d.club_squads, &d.national_shirts, &d.club_shirts});
}

std::vector<std::uint8_t> write_boot_team_records_file(const DemoContext& context) {
  const LeagueData& d = league(context);
  return write_boot_file({&d.national_records, &d.club_records, nullptr, nullptr, &d.fixed_kits});
}

std::vector<std::uint8_t> write_boot_words_file(const DemoContext& context) {
  return write_boot_file({&league(context).boot_words});
}

std::vector<std::uint8_t> write_boot_team_tables_file(const DemoContext& context) {
  const LeagueData& d = league(context);
  return write_boot_file({&d.emblem_words, &d.crowd_colours, &d.flag_bytes, &d.chant_index, &d.crowd_sound_refs,
                          &d.home_climate});
}

std::vector<std::uint8_t> write_team_data_file(const DemoContext& context) {
  const LeagueData& d = league(context);
  return write_boot_file({&d.taker_rows, &d.tactics_rows, &d.strategy_rows});
}

std::vector<std::uint8_t> write_scene_table_file(const DemoContext&) {
  RelocatableBlockWriter block(0);
  return write_packed_block(block.finish(), 0);
}

std::vector<std::uint8_t> write_player_name_file(const DemoContext& context) {
  return write_packed_block(league(context).name_file, 0);
}

TextTableSpec demo_league_texts() {
  static const char* const kSpecialTeams[] = {
      "Vardel League XI", "Vardel Stars", "Vardel Legends", "Vardel Masters", "Vardel Heroes", "Vardel Icons",
      "Unaffiliated",     "Other",        "Edit Player",    "Edit Player (Club)", "Rookie"};
  static const char* const kLeagues[] = {
      "Premier Division", "Championship",   "First League",    "Serie Nord",       "Liga Sur",
      "Polder League",    "Super League",   "Vardel League",   "Cup",              "Super Cup",
      "International Cup", "Continental Cup", "Nations League", "Friendly",        "Youth League",
      "Reserve League",   "Coastal League", "Mountain League", "Island League",    "Northern League",
      "Southern League",  "Eastern League", "Western League",  "Central League",   "Masters Cup",
      "Champions Trophy", "Legends Cup",    "Exhibition"};
  TextTableSpec table;
  table.id = 0x6c;
  // The group table's mark of a drawn head-to-head result.
  table.entries.push_back({0x61, 0, "D"});
  std::uint16_t entry = 0x79;
  for (const char* name : kSpecialTeams) table.entries.push_back({entry++, 0, name});
  entry = 0x90;
  for (const char* name : kLeagues) table.entries.push_back({entry++, 0, name});
  return table;
}

}  // namespace writers
