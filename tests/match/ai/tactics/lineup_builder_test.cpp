// The line-up builder, the set-piece takers, the leader and the side roles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "match/ai/tactics/lineup_builder.h"
#include "match/ai/tactics/team_positions.h"

namespace {

using Words = std::array<std::uint32_t, 10>;

// Writes v into bits a to b of word n, both ends included, and leaves the other bits alone; a
// value too wide for the field is cut by the mask. For a = 7 and b = 13 the mask is 0x7f << 7, or
// 0x3f80. The field must be narrower than 32 bits, since shifting 1u by 32 is undefined.
void set_field(Words& w, int n, int a, int b, std::uint32_t v) {
  const std::uint32_t mask = ((1u << (b - a + 1)) - 1u) << a;
  w[static_cast<std::size_t>(n)] = (w[static_cast<std::size_t>(n)] & ~mask) | ((v << a) & mask);
}

// Sets the one flag bit that lets a player play the class. Class 1 has no flag, which the table
// marks with word -1, so nothing is set for it. The class indexes the table directly and must lie
// in 0 to 12; player() calls this only for a class of 0 or more.
void allow_class(Words& w, int cls) {
  static const int kWordBit[13][2] = {{0, 30}, {-1, 0}, {0, 31}, {1, 28}, {1, 29}, {1, 30}, {1, 31},
                                      {2, 28}, {2, 29}, {2, 30}, {2, 31}, {3, 28}, {3, 29}};
  if (kWordBit[cls][0] >= 0) w[static_cast<std::size_t>(kWordBit[cls][0])] |= 1u << kWordBit[cls][1];
}

// Every 7-bit ability field at the level; the player plays both flanks.
Words player(std::uint32_t level, int cls) {
  Words w{};
  // Four fields of seven bits fill bits 0 to 27 of each word, which leaves bits 28 to 31 clear for
  // the class flags.
  for (int n = 0; n < 10; ++n)
    for (int a : {0, 7, 14, 21}) set_field(w, n, a, a + 6, level);
  set_field(w, 3, 30, 31, 2);
  if (cls >= 0) {
    allow_class(w, cls);
    // Must follow the level loop: bits 12 to 15 overlap the ability fields at 7 to 13 and 14 to
    // 20, so writing the levels later would wipe out the class.
    set_field(w, 0, 12, 15, static_cast<std::uint32_t>(cls));
  }
  return w;
}

// A 4-4-2: keeper, two full backs, two centre backs, two wide and two
// central midfielders, two forwards.
constexpr std::uint8_t kRoles[11] = {0, 8, 2, 6, 9, 15, 17, 19, 16, 36, 38};

// The request's ability pointers lead into this object's own words, so a Squad has to outlive its
// request and must not be copied: the copy's pointers would still lead to the first one's words.
struct Squad {
  std::array<Words, 32> words{};
  LineupBuild request;

  // Slots 0..10 strong naturals of the eleven places' classes, 11..21 weak
  // naturals of the same classes, 22..31 players without a position; the
  // line-up starts in reverse slot order, so the eleven hold the worst.
  Squad() {
    for (int p = 0; p < 11; ++p) {
      const int cls = role_position_class(kRoles[p]);
      words[static_cast<std::size_t>(p)] = player(80, cls);
      words[static_cast<std::size_t>(p + 11)] = player(40, cls);
    }
    for (int s = 22; s < 32; ++s) words[static_cast<std::size_t>(s)] = player(30, -1);
    for (int s = 0; s < 32; ++s) {
      // Place 0 gets slot 31 and place 10 gets slot 21, so the starting eleven has only one player
      // with a position, the weak forward of slot 21.
      request.slots[s] = static_cast<std::uint8_t>(31 - s);
      request.available[s] = 1;
      request.abilities[s] = words[static_cast<std::size_t>(s)].data();
    }
    std::copy(std::begin(kRoles), std::end(kRoles), request.roles);
    // Ten entries for eleven places: the keeper at place 0 has no depth or width.
    const std::uint8_t depth[10] = {20, 10, 10, 20, 60, 50, 50, 60, 90, 90};
    const std::uint8_t width[10] = {10, 40, 64, 94, 10, 40, 64, 94, 40, 64};
    std::copy(std::begin(depth), std::end(depth), request.depth);
    std::copy(std::begin(width), std::end(width), request.width);
  }
};

// Sorts a copy and compares it with 0 to 31, so a doubled, lost or out-of-range slot fails and the
// request keeps its order.
bool is_permutation_of_squad(const LineupBuild& r) {
  std::array<std::uint8_t, 32> s;
  std::copy(std::begin(r.slots), std::end(r.slots), s.begin());
  std::sort(s.begin(), s.end());
  for (int i = 0; i < 32; ++i)
    if (s[static_cast<std::size_t>(i)] != i) return false;
  return true;
}

TEST(LineupBuilder, TheBestNaturalsFillTheElevenAndTheRestKeepFallingSlotOrder) {
  Squad squad;
  std::uint8_t open[32];
  std::fill(std::begin(open), std::end(open), 1);
  build_best_lineup(squad.request, open, 0, 1);
  ASSERT_TRUE(is_permutation_of_squad(squad.request));
  for (int p = 0; p < 11; ++p) {
    const std::uint8_t s = squad.request.slots[p];
    EXPECT_LT(s, 11) << "place " << p << " takes a strong player";
    // Asks for the place's class, not for slot p itself, so places of one class may share out
    // their players either way.
    EXPECT_TRUE(can_play_position(squad.words[s].data(), role_position_class(kRoles[p]))) << "place " << p;
  }
  // With slots 0 to 10 in the eleven, the other 21 run from 31 at place 11 down to 11 at place 31.
  // The loop stops one short because it looks at the next place.
  for (int p = 11; p + 1 < 32; ++p) EXPECT_GT(squad.request.slots[p], squad.request.slots[p + 1]) << p;
}

TEST(LineupBuilder, UnavailablePlayersStayOutAndExcludedOnesGoToTheBack) {
  Squad squad;
  squad.request.available[0] = 0;  // the strong keeper
  // Slot 5 is still marked available and is a strong natural, so only the exclusion can send him
  // to the back.
  squad.request.excluded[5] = 1;
  std::uint8_t open[32];
  std::fill(std::begin(open), std::end(open), 1);
  build_best_lineup(squad.request, open, 0, 0);
  ASSERT_TRUE(is_permutation_of_squad(squad.request));
  EXPECT_EQ(squad.request.slots[0], 11) << "the weak keeper stands in";
  EXPECT_EQ(squad.request.slots[31], 5) << "the excluded player last";
}

TEST(LineupBuilder, KeptPlacesKeepTheirPlayers) {
  Squad squad;
  std::uint8_t open[32] = {};
  // Only the eleven are open; places 11 to 31 stay at 0 and must keep slots 20 down to 0, strong
  // players included.
  for (int p = 0; p < 11; ++p) open[p] = 1;
  build_best_lineup(squad.request, open, 0, 1);
  ASSERT_TRUE(is_permutation_of_squad(squad.request));
  for (int p = 11; p < 32; ++p) EXPECT_EQ(squad.request.slots[p], 31 - p) << p;
  // The eleven could only be built from their own players (slots 21..31).
  for (int p = 0; p < 11; ++p) EXPECT_GE(squad.request.slots[p], 21);
}

TEST(LineupBuilder, NormaliseRepairsDoubledSlotsAndRefusesBadRoles) {
  Squad squad;
  LineupBuild& r = squad.request;
  // Starting from slot p at place p makes the wanted result of all three repairs the same plain
  // order.
  std::iota(std::begin(r.slots), std::end(r.slots), 0);
  r.slots[5] = 3;    // 5 stands nowhere, higher than 3: takes 3's last place
  r.slots[2] = 31;   // 2 stands nowhere, lower than 31: takes 31's first place
  r.slots[7] = 200;  // read as 0, then 7 takes 0's last place
  ASSERT_TRUE(normalise_lineup(r));
  for (int p = 0; p < 32; ++p) EXPECT_EQ(r.slots[p], p) << p;
  r.roles[4] = 41;
  EXPECT_FALSE(normalise_lineup(r));
  // Puts back the role this place had, so that the next refusal can only come from the missing
  // ability words.
  r.roles[4] = 9;
  r.abilities[30] = nullptr;
  EXPECT_FALSE(normalise_lineup(r)) << "a squad player without ability words";
  r.excluded[30] = 1;
  EXPECT_TRUE(normalise_lineup(r));
  EXPECT_EQ(r.available[30], 0) << "an excluded player is never available";
}

TEST(LineupBuilder, CompleteSquadReplacesAnUnfitStarterFromTheBench) {
  Squad squad;
  LineupBuild& r = squad.request;
  // In this order the eleven are the strong naturals, so the unfit slot 6 is the only starter to
  // replace.
  std::iota(std::begin(r.slots), std::end(r.slots), 0);
  r.available[6] = 0;  // a strong centre midfielder (role 17)
  r.squad_end = 16;
  complete_squad(r);
  ASSERT_TRUE(is_permutation_of_squad(r));
  EXPECT_EQ(r.slots[6], 17) << "the weak natural of his class comes on";
  EXPECT_EQ(r.slots[17], 6);

  Squad bad;
  std::iota(std::begin(bad.request.slots), std::end(bad.request.slots), 0);
  bad.request.available[6] = 0;
  bad.request.roles[3] = 45;
  complete_squad(bad.request);
  EXPECT_EQ(bad.request.slots[6], 6) << "a line-up with a role above 40 stays as it is";
}

TEST(SetPieceTakers, PlaceZeroIsNeverChosenAndAStarterOnThePitchIsKept) {
  std::array<Words, 32> words{};
  LineupWork w;
  for (int s = 0; s < 32; ++s) {
    words[static_cast<std::size_t>(s)] = player(20, -1);
    w.slots[s] = static_cast<std::uint8_t>(s);
    w.available[s] = 1;
    w.abilities[s] = words[static_cast<std::size_t>(s)].data();
  }
  std::copy(std::begin(kRoles), std::end(kRoles), w.roles);
  set_field(words[0], 4, 0, 6, 99);  // the keeper: the best for kinds 3 and 4
  set_field(words[4], 4, 0, 6, 90);
  // Kind 2 is the control: the same forward must win it, which shows that he is passed over by
  // kind and not left out altogether.
  set_field(words[9], 3, 14, 20, 99);  // a forward (role 36): skipped for kinds 0 and 1
  set_field(words[9], 3, 21, 27, 99);
  set_field(words[7], 3, 0, 6, 60);
  set_field(words[20], 4, 0, 6, 99);  // on the bench
  // Slot 20 is outside the eleven, so these takers cannot be kept and have to be chosen anew.
  for (int k = 0; k < 5; ++k) w.taker_slot[k] = 20;
  w.taker_slot[4] = 2;  // a starter: kept
  choose_set_piece_takers(w);
  EXPECT_EQ(w.taker_slot[0], 7);
  EXPECT_EQ(w.taker_slot[1], 7);
  EXPECT_EQ(w.taker_slot[2], 9) << "kind 2 reads other fields and takes the forward";
  EXPECT_EQ(w.taker_slot[3], 4);
  EXPECT_EQ(w.taker_slot[4], 2);
  w.available[2] = 0;
  EXPECT_EQ(set_piece_taker(w, 4), 4) << "an unavailable taker is chosen again";
  std::fill(std::begin(w.available), std::end(w.available), 0);
  // The keeper's 99 still loses to the 90 of slot 4, so place 0 stays barred even when
  // availability is ignored.
  EXPECT_EQ(set_piece_taker(w, 3), 4) << "with nobody available everybody counts";
}

TEST(SetPieceTakers, TheLeaderIsKeptOrTheBestCaptainOfTheEleven) {
  std::array<Words, 32> words{};
  LeaderRequest r;
  for (int s = 0; s < 32; ++s) {
    words[static_cast<std::size_t>(s)] = player(20, -1);
    Words& w = words[static_cast<std::size_t>(s)];
    set_field(w, 9, 2, 6, 2);  // -10: nobody leads
    // player() has put its level into these fields too; with them cleared alike, only the field in
    // word 9 tells the players apart.
    set_field(w, 7, 1, 6, 0);
    set_field(w, 6, 0, 13, 0);
    r.slots[s] = static_cast<std::uint8_t>(s);
    r.available[s] = 1;
    r.abilities[s] = words[static_cast<std::size_t>(s)].data();
  }
  r.leader = 20;
  // The leader of slot 20 is not among the eleven, so he is not kept, and the answer falls back to
  // 0.
  EXPECT_EQ(choose_leader(r), 0) << "nobody above -10";
  set_field(words[6], 9, 2, 6, 16);
  set_field(words[3], 9, 2, 6, 10);
  EXPECT_EQ(choose_leader(r), 6);
  // Slot 6 has the higher value, 16 against 10, so this holds only if a valid leader is kept
  // without comparing.
  r.leader = 3;
  EXPECT_EQ(choose_leader(r), 3) << "a leader among the eleven stays";
  r.available[3] = 0;
  EXPECT_EQ(choose_leader(r), 6);
}

TEST(SideRoles, WidthsGiveTheLeftCentreAndRightVariants) {
  struct Case {
    std::vector<std::uint8_t> widths;  // of the group's players at positions 1..
    std::uint8_t role;                 // the group's role before
    std::vector<std::uint8_t> expect;
  } cases[] = {
      {{30}, 12, {10}},           {{70}, 12, {14}},
      {{52}, 10, {12}},           {{20, 80}, 12, {10, 14}},
      {{50, 70}, 12, {12, 14}},   {{80, 20}, 3, {7, 1}},
      {{10, 50, 90}, 18, {18, 17, 19}},  // three from a narrow first: shifted left
      {{60, 40, 50}, 26, {27, 26, 28}},
      {{10, 30, 60, 90}, 3, {2, 1, 7, 6}},
  };
  for (const Case& c : cases) {
    // Code 29 fills the places outside the group under test, so that a change to any role beyond
    // the group would show.
    std::uint8_t roles[11] = {0, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29};
    std::uint8_t widths[10] = {};
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      // The role of player i stands one place further on than his width, because the keeper has a
      // role but no width.
      roles[i + 1] = c.role;
      widths[i] = c.widths[i];
    }
    reassign_side_roles(roles, widths);
    for (std::size_t i = 0; i < c.expect.size(); ++i)
      EXPECT_EQ(roles[i + 1], c.expect[i]) << "role " << int(c.role) << " player " << i;
    // The largest group has four players and ends at place 4, so place 10 holds the filler in
    // every case.
    EXPECT_EQ(roles[10], 29) << "roles of other codes stay";
  }
}

}  // namespace
