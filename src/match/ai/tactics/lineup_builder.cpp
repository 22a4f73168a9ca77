/*
 * Picks a side's set-piece takers and leader, rewrites role variants by width, and builds or
 * repairs a 32-place line-up in the caller's LineupBuild. build_best_lineup repairs the slot list,
 * splits the squad into kept and pooled players in a BuildState, fills the open places by scarcity
 * and rating, improves the result by swaps and writes it back. Trial builds start again from the
 * same request and flags, so the request's slots must stay unchanged until the best build is
 * known. complete_squad works straight on the request, swapping people between starters, bench and
 * the rest. Slots number squad members and places number positions in the order, so an index of
 * one kind must not be used for the other.
 */
#include "match/ai/tactics/lineup_builder.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "match/ai/tactics/team_positions.h"

namespace {

// Lies outside 0..31, so the tests against kLineupPlaces reject it together with other bad slots.
constexpr std::uint8_t kNobody = 255;

// Reads bits a to b, both included, of word n: a = 12 and b = 15 make the mask 15 and a result of
// 0..15. The span must stay below 32 bits, because shifting 1u by 32 is undefined.
std::int32_t field(const std::uint32_t* w, int n, int a, int b) {
  return static_cast<std::int32_t>((w[n] >> a) & ((1u << (b - a + 1)) - 1u));
}
std::int32_t bit(const std::uint32_t* w, int n, int b) { return static_cast<std::int32_t>((w[n] >> b) & 1u); }
// A null player reads as class 0, the same as one registered there, so a caller that must tell
// them apart has to test the pointer as well.
int registered_class(const std::uint32_t* w) { return w ? field(w, 0, 12, 15) : 0; }
int side_mode(const std::uint32_t* w) { return w ? field(w, 3, 30, 31) : 0; }

// ---- set-piece takers and the leader

bool among_eleven(const std::uint8_t* slots, std::uint8_t slot) {
  for (int p = 0; p < kLineupStarters; ++p)
    if (slots[p] == slot) return true;
  return false;
}

// Adds up 7-bit fields, each 0..127. Kinds 0 and 1 share a sum and the default serves kind 2.
// Scores are compared within one kind, so the sums need no common scale.
std::int32_t taker_score(const std::uint32_t* w, int kind) {
  switch (kind) {
    case 0: case 1: return field(w, 4, 21, 27) + field(w, 3, 14, 20) + field(w, 3, 0, 6);
    case 3: return field(w, 4, 21, 27) + field(w, 4, 0, 6);
    case 4: return field(w, 4, 0, 6) + 10 * bit(w, 7, 22);
    default: return field(w, 3, 14, 20) + field(w, 3, 21, 27) + field(w, 4, 21, 27) + field(w, 4, 7, 13);
  }
}

// The present taker stays while he is available and in the eleven, even if a better one is there.
// With everyone set, the availability flags are ignored but the slot range is still checked.
std::uint8_t pick_taker(const LineupWork& work, int kind, bool everyone) {
  auto available = [&](std::uint8_t slot) { return slot < kLineupPlaces && (everyone || work.available[slot]); };
  const std::uint8_t current = work.taker_slot[kind];
  if (available(current) && among_eleven(work.slots, current)) return current;
  std::uint8_t best = kNobody;
  std::int32_t best_score = -1;
  // Starts at place 1, so the man at place 0 is returned here only if he already is the taker.
  for (int p = 1; p < kLineupStarters; ++p) {
    const std::uint8_t s = work.slots[p];
    if (!available(s) || !work.abilities[s]) continue;
    if ((kind == 0 || kind == 1) && work.roles[p] > 35) continue;
    const std::int32_t score = taker_score(work.abilities[s], kind);
    // The start at -1 lets a score of 0 win, and the strict comparison gives a tie to the earlier
    // place.
    if (score > best_score) best_score = score, best = s;
  }
  return best;
}

// ---- the line-up build

struct BuildState {
  const LineupBuild* request = nullptr;
  ManagerPlan plan;
  std::array<std::uint8_t, kLineupPlaces> assign{};
  // The first three are by squad slot, fixed is by place. marked holds the players
  // exclude_for_strategy left out and outlives set_up_build, which resets the other three.
  std::array<bool, kLineupPlaces> pool{}, taken{}, marked{}, fixed{};
  std::array<bool, kLineupStarters> filled{}, open{};
  RoleMasks masks[kLineupStarters];
  int class_count[kPositionClasses] = {};
  // Both stay kNobody until place_key_player finds someone, and fix_player ignores such a slot, so
  // callers need no test of their own.
  std::uint8_t key_slot = kNobody, key_place = kNobody;
};

int place_class(const LineupBuild& r, int place) { return role_position_class(r.roles[place]); }

// Wear takes off a third of itself, then condition scales the rest: wear 30 and condition 80 give
// (100 - 10) * 80 / 100 = 72. Without use_condition a player counts as fully fit, 100.
int stamina_of(const LineupBuild& r, std::uint8_t slot) {
  if (!r.use_condition) return 100;
  return (100 - r.wear[slot] / 3) * r.condition[slot] / 100;
}

// An empty place rates 0 and so adds nothing to eleven_total.
std::int32_t rating_at(const BuildState& s, std::uint8_t slot, int place) {
  if (slot >= kLineupPlaces) return 0;
  const LineupBuild& r = *s.request;
  return rate_player_for_role(s.plan, r.abilities[slot], r.roles[place], s.masks[place], stamina_of(r, slot));
}

int fit_at(const BuildState& s, std::uint8_t slot, int place) {
  if (slot >= kLineupPlaces) return 0;
  return position_fit(s.request->abilities[slot], place_class(*s.request, place));
}

bool in_pool(const BuildState& s, std::uint8_t slot) { return slot < kLineupPlaces && s.pool[slot] && !s.taken[slot]; }

// Searches the bench and the kept places too, not just the eleven, so that nobody is put in two
// places.
bool stands_somewhere(const BuildState& s, std::uint8_t slot) {
  return std::find(s.assign.begin(), s.assign.end(), slot) != s.assign.end();
}

int classes_played(const std::uint32_t* w) {
  int n = 0;
  for (int c = 0; c < kPositionClasses; ++c) n += can_play_position(w, c) ? 1 : 0;
  return n;
}

// How scarce pool players for the place's class are: 0 scarcest.
int cover_code(const BuildState& s, bool relaxed, int place) {
  const LineupBuild& r = *s.request;
  const int c = place_class(r, place);
  // natural counts fits of 9 or more and wide those among them who play several classes. adequate
  // counts the next best, from 7, or from 4 when relaxed. n is the number of places of this class
  // still to fill.
  int natural = 0, wide = 0, adequate = 0, n = 0;
  for (int slot = 0; slot < kLineupPlaces; ++slot) {
    if (!in_pool(s, static_cast<std::uint8_t>(slot))) continue;
    const int fit = position_fit(r.abilities[slot], c);
    if (fit >= 9) {
      ++natural;
      if (classes_played(r.abilities[slot]) > 1) ++wide;
    } else if (fit >= (relaxed ? 4 : 7)) {
      ++adequate;
    }
  }
  for (int p = 0; p < kLineupStarters; ++p) n += s.open[p] && !s.filled[p] && place_class(r, p) == c ? 1 : 0;
  // Too few naturals: with 2 places, 1 natural and 1 adequate player the code is 0, with 2
  // adequate players it is 2, and with more it is 3.
  if (n > natural) {
    if (natural + adequate <= n) return 0;
    return natural + adequate == n + 1 ? 2 : 3;
  }
  if (n == natural) return adequate == 0 ? 1 : 3;
  // More naturals than places: those who play several classes count half, since other places may
  // want them. With 5 naturals, 2 of them wide, and 2 places, 5 - 1 - 2 = 2 gives code 6, the
  // highest.
  if (wide >= natural) return 4;
  return 4 + std::clamp(natural - wide / 2 - n, 0, 2);
}

// Keeps the four arrays in step; cover_code and in_pool read them at once. The place must be one
// of the eleven because filled has no more entries.
void place_player(BuildState& s, std::uint8_t slot, int place) {
  s.assign[static_cast<std::size_t>(place)] = slot;
  s.taken[slot] = true;
  s.pool[slot] = false;
  s.filled[static_cast<std::size_t>(place)] = true;
}

bool outer_back_role(std::uint8_t role) { return role == 1 || role == 2 || role == 6 || role == 7; }

// Which of places i (earlier) and l keeps the player both picked.
int settle_conflict(const BuildState& s, std::uint8_t slot, int i, int l, const int* relaxed) {
  // A place with strict code 0 has no cover to spare and wins against one that has. Otherwise the
  // lower relaxed code wins, and ratings decide when those codes are equal or both above 1.
  const int si = cover_code(s, false, i), sl = cover_code(s, false, l);
  if (si != sl && (si == 0 || sl == 0)) return si == 0 ? i : l;
  const int u = relaxed[i], v = relaxed[l];
  if (u == v || (u > 1 && v > 1)) {
    const std::int32_t ri = rating_at(s, slot, i), rl = rating_at(s, slot, l);
    const std::uint8_t role_i = s.request->roles[i], role_l = s.request->roles[l];
    // Equal ratings normally go to the later place l; role 3 against an outer back role is the
    // exception and keeps him at i.
    if (ri == rl && role_i == 3 && outer_back_role(role_l)) return i;
    return rl >= ri ? l : i;
  }
  return u < v ? i : l;
}

// Each pass lets the places with codes up to level k pick, then places either the whole set of
// picks or, on a clash, just the winners. After a placement the level drops back to 0, so places
// that have become scarce go first.
void fill_positions(BuildState& s, bool admit_all) {
  int codes[kLineupStarters];
  for (int p = 0; p < kLineupStarters; ++p) codes[p] = cover_code(s, true, p);
  int k = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    std::uint8_t pick[kLineupStarters];
    bool any = false;
    for (int p = 0; p < kLineupStarters; ++p) {
      pick[p] = kNobody;
      if (!s.open[p] || s.filled[p] || codes[p] > k) continue;
      std::int32_t best = -1;
      for (int slot = 0; slot < kLineupPlaces; ++slot) {
        const auto c = static_cast<std::uint8_t>(slot);
        if (!in_pool(s, c)) continue;
        // The limit of 4 matches the relaxed limit in cover_code, so the first fill draws on the
        // same players the codes count.
        if (!admit_all && fit_at(s, c, p) < 4) continue;
        const std::int32_t r = rating_at(s, c, p);
        if (r > best) best = r, pick[p] = c;
      }
      any = any || pick[p] != kNobody;
    }
    // Nobody could be picked at this level, so the next less scarce places join in. Codes end at
    // 6, so by level 7 no further place can join.
    if (!any) {
      if (k >= 7) return;
      ++k;
      continue;
    }
    // Taken before anyone is placed, for settle_conflict and for the update of codes at the end of
    // the pass.
    int before[kLineupStarters];
    for (int p = 0; p < kLineupStarters; ++p) before[p] = cover_code(s, true, p);
    bool contested = false;
    for (int p = 0; p < kLineupStarters && !contested; ++p)
      for (int q = p + 1; q < kLineupStarters; ++q)
        if (pick[p] != kNobody && pick[p] == pick[q]) contested = true;
    if (!contested) {
      for (int p = 0; p < kLineupStarters; ++p)
        if (pick[p] != kNobody) place_player(s, pick[p], p);
    } else {
      // On a clash the uncontested picks are dropped as well, since the places choose again with
      // new codes. Each group of equal picks is handled once, at its first place, and yields one
      // winner, so the pass still fills at least one place.
      std::uint8_t winner_of[kLineupStarters];
      for (int p = 0; p < kLineupStarters; ++p) winner_of[p] = kNobody;
      for (int p = 0; p < kLineupStarters; ++p) {
        if (pick[p] == kNobody) continue;
        bool shared = false, first = true;
        for (int q = 0; q < kLineupStarters; ++q)
          if (q != p && pick[q] == pick[p]) {
            shared = true;
            if (q < p) first = false;
          }
        if (!shared || !first) continue;
        // With three or more claimants the winner so far meets the next one in place order.
        int keeper = p;
        for (int q = p + 1; q < kLineupStarters; ++q)
          if (pick[q] == pick[p]) keeper = settle_conflict(s, pick[p], keeper, q, before);
        winner_of[keeper] = pick[p];
      }
      for (int p = 0; p < kLineupStarters; ++p)
        if (winner_of[p] != kNobody) place_player(s, winner_of[p], p);
    }
    // Takes the lower of the codes before and after the placements: a place that became scarcer
    // moves up at once, while one that became easier holds its old code for one more pass.
    for (int p = 0; p < kLineupStarters; ++p) codes[p] = std::min(before[p], cover_code(s, true, p));
    k = 0;
  }
}

// Fills with fitting players first, then with whoever is left in the pool, and last with people
// from outside it, so that a short pool still gives eleven names.
void assign_positions(BuildState& s) {
  const LineupBuild& r = *s.request;
  fill_positions(s, false);
  fill_positions(s, true);
  for (int p = 0; p < kLineupStarters; ++p) {
    if (s.assign[static_cast<std::size_t>(p)] != kNobody) continue;
    // The lowest slot that stands nowhere is taken, even if he is unavailable or excluded;
    // complete_squad may replace him later.
    for (int slot = 0; slot < kLineupPlaces; ++slot)
      if (!stands_somewhere(s, static_cast<std::uint8_t>(slot))) {
        place_player(s, static_cast<std::uint8_t>(slot), p);
        break;
      }
  }
  // Pairs of starters swap while that raises their fit (or, at equal fit,
  // their ratings by more than 15). Every swap raises one of those sums, so
  // the loop ends; the guard only bounds a bad table.
  int p = 0, i = 0;
  for (int guard = 0; guard < 10000 && p < kLineupStarters; ++guard) {
    if (i >= kLineupStarters) {
      ++p, i = 0;
      continue;
    }
    const std::uint8_t a = s.assign[static_cast<std::size_t>(p)], b = s.assign[static_cast<std::size_t>(i)];
    // Fixed places take no part, which holds the kept players and the key player where they were
    // put.
    if (i == p || s.fixed[static_cast<std::size_t>(p)] || s.fixed[static_cast<std::size_t>(i)] || a == kNobody ||
        b == kNobody) {
      ++i;
      continue;
    }
    const int crossed = fit_at(s, b, p) + fit_at(s, a, i), kept = fit_at(s, a, p) + fit_at(s, b, i);
    const bool better = crossed > kept ||
                        (crossed == kept && rating_at(s, b, p) + rating_at(s, a, i) > rating_at(s, a, p) + rating_at(s, b, i) + 15);
    if (!better) {
      ++i;
      continue;
    }
    std::swap(s.assign[static_cast<std::size_t>(p)], s.assign[static_cast<std::size_t>(i)]);
    // A natural fit at p settles that place and moves on to the next. Otherwise p goes through its
    // partners again, since its new man may allow another swap.
    if (fit_at(s, s.assign[static_cast<std::size_t>(p)], p) >= 9) ++p, i = 0;
    else i = 1;
  }
  // An unavailable man at place 0 changes with the first available starter, whatever their fit.
  const std::uint8_t keeper = s.assign[0];
  if (keeper < kLineupPlaces && !r.available[keeper])
    for (int q = 1; q < kLineupStarters; ++q) {
      const std::uint8_t c = s.assign[static_cast<std::size_t>(q)];
      if (c < kLineupPlaces && r.available[c]) {
        std::swap(s.assign[0], s.assign[static_cast<std::size_t>(q)]);
        break;
      }
    }
}

std::int32_t eleven_total(const BuildState& s) {
  std::int32_t total = 0;
  for (int p = 0; p < kLineupStarters; ++p) total += rating_at(s, s.assign[static_cast<std::size_t>(p)], p);
  return total;
}

// Pool, kept places and the masks from the request and the place flags.
void set_up_build(BuildState& s, const std::uint8_t* flags) {
  // Leaves plan, marked and the key fields alone, so the caller must set plan and marked before
  // the call. marked is read below while the pool is made.
  const LineupBuild& r = *s.request;
  s.assign.fill(kNobody);
  s.pool.fill(false), s.taken.fill(false), s.fixed.fill(false);
  s.filled.fill(false), s.open.fill(false);
  for (int p = 0; p < kLineupPlaces; ++p) {
    const std::uint8_t slot = r.slots[p];
    // A flagged place gives its man up to the pool if he may play. An unflagged one keeps him,
    // fixed and taken. Flagged places beyond the eleven feed the pool too but are not opened.
    if (flags[p]) {
      if (p < kLineupStarters) s.open[static_cast<std::size_t>(p)] = true;
      if (slot < kLineupPlaces && r.available[slot] && !r.excluded[slot] && !s.marked[slot]) s.pool[slot] = true;
    } else {
      s.assign[static_cast<std::size_t>(p)] = slot;
      s.fixed[static_cast<std::size_t>(p)] = true;
      if (slot < kLineupPlaces) s.taken[slot] = true;
    }
  }
  std::fill(std::begin(s.class_count), std::end(s.class_count), 0);
  // Counts the whole eleven, kept places included; exclude_for_strategy compares its cover with
  // these numbers.
  for (int p = 0; p < kLineupStarters; ++p) ++s.class_count[role_position_class(r.roles[p])];
  const std::uint8_t eligible[kLineupStarters] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  build_lineup_masks(s.masks, eligible, r.roles, r.depth);
}

void fix_player(BuildState& s, std::uint8_t slot, int place) {
  if (slot >= kLineupPlaces || place < 0 || place >= kLineupStarters) return;
  place_player(s, slot, place);
  s.fixed[static_cast<std::size_t>(place)] = true;
}

// Records the key player and the place he rates best in, without placing him. exclude_for_strategy
// has to know him before fix_player puts him in.
void place_key_player(BuildState& s, int side) {
  const LineupBuild& r = *s.request;
  const int key = sheet_player_b(side);
  if (key == kNobody || key >= kLineupPlaces || !in_pool(s, static_cast<std::uint8_t>(key))) return;
  std::array<std::pair<std::int32_t, int>, kLineupStarters> order;
  for (int p = 0; p < kLineupStarters; ++p) order[static_cast<std::size_t>(p)] = {rate_player_in_role_full(s.plan, r.abilities[key], r.roles[p]), p};
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // If he rates 0 at all eleven places, the stable sort leaves place 0 in front; a player
  // registered in a class other than 0 then gets the second entry, place 1.
  const int place = order[0].first == 0 && registered_class(r.abilities[key]) != 0 ? order[1].second : order[0].second;
  s.key_slot = static_cast<std::uint8_t>(key);
  s.key_place = static_cast<std::uint8_t>(place);
}

// Leaves out up to sheet_value_d players, trying the highest values first. Wear raises the value
// by 5 a point, so of two equally good players the more worn one is tried first.
void exclude_for_strategy(BuildState& s, int side) {
  const LineupBuild& r = *s.request;
  int n = sheet_value_d(side);
  if (n == 0) return;
  std::uint8_t formation_classes[kPositionClasses] = {};
  for (int c = 0; c < kPositionClasses; ++c) formation_classes[c] = s.class_count[c] > 0;
  std::array<std::pair<std::int32_t, int>, kLineupPlaces> value;
  const int rested = sheet_player_a(side);
  for (int slot = 0; slot < kLineupPlaces; ++slot) {
    std::int32_t v = 0;
    if (slot == rested && slot != s.key_slot) v = 2000;
    else if (slot != s.key_slot && r.abilities[slot] && registered_class(r.abilities[slot]) != 0) {
      std::int32_t best = 0;
      best_class_for_player(r.abilities[slot], s.plan, formation_classes, &best);
      v = best + 5 * r.wear[slot];
    }
    value[static_cast<std::size_t>(slot)] = {v, slot};
  }
  int pool_size = 0;
  for (int slot = 0; slot < kLineupPlaces; ++slot) pool_size += in_pool(s, static_cast<std::uint8_t>(slot));
  // Eleven must remain: a pool of 14 allows at most 3 to be left out, and one of 11 or fewer
  // allows none.
  if (pool_size < 12) return;
  n = std::min(n, pool_size - 11);
  std::stable_sort(value.begin(), value.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (int k = 0; k < pool_size && n > 0; ++k) {
    const int slot = value[static_cast<std::size_t>(k)].second;
    const std::uint32_t* w = r.abilities[slot];
    // He is needed if, for some class he can play, the players counting him do not outnumber its
    // places: a class with 2 places needs 3 such players before he can go. Earlier removals have
    // already left the pool and no longer count.
    bool needed = false;
    for (int c = 0; c < kPositionClasses && !needed; ++c) {
      if (!can_play_position(w, c)) continue;
      int players = 0;
      for (int o = 0; o < kLineupPlaces; ++o)
        if ((o == slot || in_pool(s, static_cast<std::uint8_t>(o))) && can_play_position(r.abilities[o], c)) ++players;
      if (players <= s.class_count[c]) needed = true;
    }
    if (needed) continue;
    s.pool[static_cast<std::size_t>(slot)] = false;
    s.marked[static_cast<std::size_t>(slot)] = true;
    --n;
  }
}

std::uint8_t mirrored_role(std::uint8_t role) {
  switch (role) {
    case 8: return 9; case 9: return 8; case 15: return 16; case 16: return 15;
    case 22: return 23; case 23: return 22; case 29: return 30; case 30: return 29;
    default: return kNobody;
  }
}

// Swaps each excluded player in the range with the next later one who is not excluded. Those not
// excluded keep their order among themselves, and over the full range the excluded end up at the
// back.
void swap_excluded_back(LineupBuild& r, int from, int to) {
  for (int p = from; p <= to && p < kLineupPlaces; ++p) {
    const std::uint8_t a = r.slots[p];
    if (a >= kLineupPlaces || !r.excluded[a]) continue;
    for (int q = p + 1; q < kLineupPlaces; ++q) {
      const std::uint8_t b = r.slots[q];
      if (b < kLineupPlaces && !r.excluded[b]) {
        std::swap(r.slots[p], r.slots[q]);
        break;
      }
    }
  }
}

// Makes a penalised player a last choice without barring him: 90 becomes 30. A rating below 3
// becomes 0, which the searches in complete_squad do not accept.
std::int32_t third_when_penalised(const LineupBuild& r, std::uint8_t slot, std::int32_t rating) {
  return r.penalised[slot] ? rating / 3 : rating;
}

}  // namespace

std::uint8_t set_piece_taker(const LineupWork& work, int kind) {
  if (kind < 0 || kind >= kTakerKinds) return 0;
  // Availability is dropped only when the first search finds nobody, and slot 0 is the answer when
  // the second fails too.
  std::uint8_t t = pick_taker(work, kind, false);
  if (t == kNobody) t = pick_taker(work, kind, true);
  return t == kNobody ? 0 : t;
}

void choose_set_piece_takers(LineupWork& work) {
  // Each choice reads just the stored taker of its own kind, so writing the results back on the
  // way does not affect later kinds.
  for (int kind = 0; kind < kTakerKinds; ++kind) work.taker_slot[kind] = set_piece_taker(work, kind);
}

std::uint8_t choose_leader(const LeaderRequest& r) {
  // A present leader who is available and in the eleven stays, without a comparison of scores.
  if (r.leader < kLineupPlaces && r.available[r.leader] && among_eleven(r.slots, r.leader)) return r.leader;
  std::uint8_t best = 0;
  std::int32_t best_score = -10;
  for (int p = 0; p < kLineupStarters; ++p) {
    const std::uint8_t s = r.slots[p];
    if (s >= kLineupPlaces || !r.available[s] || !r.abilities[s]) continue;
    const std::uint32_t* w = r.abilities[s];
    const std::int32_t v = field(w, 9, 2, 6);
    // The field is 0..31 and its result counts twice in the score: 4 gives -20, 5 gives 40, and
    // from 15 up it is 60. Crossing from 4 to 5 is thus worth 60 points.
    const std::int32_t b = v >= 16 ? 30 : v >= 5 ? v + 15 : -10;
    const std::int32_t score = field(w, 6, 7, 13) / 10 + field(w, 7, 1, 6) + field(w, 6, 0, 6) / 10 + 2 * b +
                               5 * bit(w, 5, 28) + 5 * bit(w, 7, 28);
    // The start at -10 means a score must be above that to count; slot 0 is returned when none is.
    if (score > best_score) best_score = score, best = s;
  }
  return best;
}

void reassign_side_roles(std::uint8_t roles[11], const std::uint8_t widths[10]) {
  // Each row holds the five variants of one role group in rising order of width, and pick below
  // holds column numbers into it.
  static constexpr std::uint8_t kGroups[6][5] = {{2, 1, 3, 7, 6},      {11, 10, 12, 14, 13}, {18, 17, 19, 21, 20},
                                                 {25, 24, 26, 28, 27}, {32, 31, 33, 35, 34}, {37, 36, 38, 40, 39}};
  auto group_of = [](std::uint8_t role) {
    switch (role_position_code(role)) {
      case 1: return 0; case 6: return 1; case 9: return 2; case 12: return 3; case 15: return 4; case 16: return 5;
      default: return -1;
    }
  };
  std::vector<int> members[6];
  // Place 0 keeps its role, and widths has no entry for it, hence the p - 1 in the lookups. Roles
  // whose code belongs to no group stay as they are too.
  for (int p = 1; p < kLineupStarters; ++p) {
    const int g = group_of(roles[p]);
    if (g >= 0) members[g].push_back(p);
  }
  for (int g = 0; g < 6; ++g) {
    std::vector<int>& m = members[g];
    // Sorting by width lets the k-th member take the k-th picked column; members of equal width
    // stay in place order.
    std::stable_sort(m.begin(), m.end(), [&](int a, int b) { return widths[a - 1] < widths[b - 1]; });
    auto width = [&](std::size_t k) { return static_cast<int>(widths[m[k] - 1]); };
    std::vector<int> pick;
    // Group 0 takes its columns from the number of members alone; the other groups also look at
    // the widths.
    const bool outer = g != 0;
    switch (m.size()) {
      case 1:
        pick = {2};
        if (outer && width(0) < 38) pick = {1};
        if (outer && width(0) >= 67) pick = {3};
        break;
      case 2:
        pick = {1, 3};
        // In group 1, widths 50 and 70 are a central and a high one, so columns 2 and 3 apply and
        // the roles become 12 and 14.
        if (outer && width(0) >= 39 && width(0) <= 65 && width(1) >= 67) pick = {2, 3};
        else if (outer && width(0) <= 37 && width(1) >= 39 && width(1) <= 65) pick = {1, 2};
        break;
      case 3:
        // The lowest width decides for all three: exactly 38 takes the middle columns, above it
        // the three upper ones, below it the three lower ones.
        if (!outer || width(0) == 38) pick = {1, 2, 3};
        else pick = width(0) > 38 ? std::vector<int>{2, 3, 4} : std::vector<int>{0, 1, 2};
        break;
      case 4:
        pick = {0, 1, 3, 4};
        if (outer && width(1) >= 39 && width(1) <= 65 && width(2) > 66) pick = {1, 2, 3, 4};
        else if (outer && width(1) < 38 && width(2) >= 39 && width(2) <= 65) pick = {0, 1, 2, 3};
        break;
      case 5: pick = {0, 1, 2, 3, 4}; break;
      default: break;
    }
    for (std::size_t k = 0; k < pick.size(); ++k) roles[m[k]] = kGroups[g][pick[k]];
  }
}

// A false return can come after some slots and availability flags have already been changed, and
// the duplicates are then not repaired.
bool normalise_lineup(LineupBuild& r) {
  for (int i = 0; i < kLineupPlaces; ++i) {
    if (r.slots[i] >= kLineupPlaces) r.slots[i] = 0;
    if (r.excluded[i]) r.available[i] = 0;
    if (!r.excluded[i] && !r.abilities[i]) return false;
    if (i < kLineupStarters && r.roles[i] > 40) return false;
  }
  // With 32 places for 32 slots, a doubled slot means that another is missing. Each round puts one
  // missing slot in, so 32 rounds are enough.
  for (int guard = 0; guard < kLineupPlaces; ++guard) {
    int count[kLineupPlaces] = {};
    for (std::uint8_t s : r.slots) ++count[s];
    int doubled = -1;
    for (int s = 0; s < kLineupPlaces && doubled < 0; ++s)
      if (count[s] > 1) doubled = s;
    if (doubled < 0) break;
    int highest = -1, lowest = -1;
    for (int s = 0; s < kLineupPlaces; ++s)
      if (count[s] == 0) {
        if (lowest < 0) lowest = s;
        highest = s;
      }
    // If 0 stands twice and 31 is missing, the later copy becomes 31. When no missing slot is
    // above the doubled one, the earlier copy becomes the lowest missing slot.
    if (highest > doubled) {
      for (int p = kLineupPlaces - 1; p >= 0; --p)
        if (r.slots[p] == doubled) {
          r.slots[p] = static_cast<std::uint8_t>(highest);
          break;
        }
    } else {
      for (int p = 0; p < kLineupPlaces; ++p)
        if (r.slots[p] == doubled) {
          r.slots[p] = static_cast<std::uint8_t>(lowest);
          break;
        }
    }
  }
  return true;
}

// The order matters: the slots are repaired before set_up_build reads them, the pool exists before
// the key player is looked up in it, and he is fixed before the other places are filled.
void build_best_lineup(LineupBuild& r, const std::uint8_t place_flags[kLineupPlaces], int side, int keep_order) {
  BuildState s;
  s.request = &r;
  // In other modes the plan keeps its defaults, and the key player and exclusions are skipped.
  if (r.mode == 1) s.plan = manager_plan(side);
  normalise_lineup(r);
  s.marked.fill(false);
  set_up_build(s, place_flags);
  if (r.mode == 1) {
    place_key_player(s, side);
    if (sheet_check_ok(side) == 1) {
      // Turns sheet values into plan levels: 0 gives 4, 2 gives 0 and anything else 2. These
      // ratings apply from assign_positions on; the key player's place was chosen with the plan as
      // it was.
      auto level = [](int v) -> std::uint8_t { return v == 0 ? 4 : v == 2 ? 0 : 2; };
      s.plan.level[0] = level(sheet_value_b(side));
      s.plan.level[1] = level(sheet_value_c(side));
    } else {
      exclude_for_strategy(s, side);
    }
    fix_player(s, s.key_slot, s.key_place);
  }
  assign_positions(s);
  std::int32_t best_total = eleven_total(s);
  BuildState best = s;
  // A starter with side mode 2 is tried in the mirrored role when that role is in the eleven and
  // its man has another mode. The starters are read from the best build so far, so a successful
  // trial affects the later ones.
  for (int i = 0; i < kLineupStarters; ++i) {
    const std::uint8_t starter = best.assign[static_cast<std::size_t>(i)];
    if (starter >= kLineupPlaces || side_mode(r.abilities[starter]) != 2) continue;
    const std::uint8_t mirror = mirrored_role(r.roles[i]);
    if (mirror == kNobody) continue;
    int j = -1;
    for (int q = 0; q < kLineupStarters && j < 0; ++q)
      if (r.roles[q] == mirror) j = q;
    if (j < 0) continue;
    const std::uint8_t other = best.assign[static_cast<std::size_t>(j)];
    if (other >= kLineupPlaces || !r.abilities[other] || side_mode(r.abilities[other]) == 2) continue;
    // The trial rebuilds the whole eleven instead of swapping two men, as the move can change who
    // suits the other places. marked is copied so that players left out stay out.
    BuildState t;
    t.request = &r;
    t.plan = s.plan;
    t.marked = s.marked;
    set_up_build(t, place_flags);
    fix_player(t, starter, j);
    // Read from s and not from best, because a trial state does not carry the key fields.
    if (s.key_slot != starter) fix_player(t, s.key_slot, s.key_place);
    assign_positions(t);
    const std::int32_t total = eleven_total(t);
    // An equal total keeps the earlier build, so the flank changes only for a real gain.
    if (total > best_total) best_total = total, best = t;
  }
  s = best;
  // Looked up before the places left are filled, since that step does not update pool or taken.
  bool left_over = false;
  for (int slot = 0; slot < kLineupPlaces; ++slot)
    if (s.pool[static_cast<std::size_t>(slot)] && !s.taken[static_cast<std::size_t>(slot)]) left_over = true;
  for (int p = 0; p < kLineupPlaces; ++p) {
    if (s.assign[static_cast<std::size_t>(p)] == kNobody)
      for (int slot = kLineupPlaces - 1; slot >= 0; --slot)
        if (!stands_somewhere(s, static_cast<std::uint8_t>(slot))) {
          s.assign[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(slot);
          break;
        }
    r.slots[p] = s.assign[static_cast<std::size_t>(p)] == kNobody ? 0 : s.assign[static_cast<std::size_t>(p)];
  }
  // With keep_order the order stays as built, except that excluded players from place 22 on change
  // with later ones who are not excluded.
  if (keep_order) {
    for (int p = 22; p <= 30; ++p) {
      const std::uint8_t a = r.slots[p];
      if (a >= kLineupPlaces || !r.excluded[a]) continue;
      for (int q = p + 1; q < kLineupPlaces; ++q)
        if (r.slots[q] < kLineupPlaces && !r.excluded[r.slots[q]]) {
          std::swap(r.slots[p], r.slots[q]);
          break;
        }
    }
  } else if (left_over) {
    // This changes the caller's request. In mode 1 complete_squad also replaces penalised starters
    // and picks the bench by class.
    r.mode = 1;
    complete_squad(r);
  } else {
    swap_excluded_back(r, 0, kLineupPlaces - 1);
  }
  normalise_lineup(r);
}

void complete_squad(LineupBuild& r) {
  if (!normalise_lineup(r)) return;
  const ManagerPlan plan;
  // Places from e on are outside the match squad. A squad_end below 11 is taken as 23, while
  // exactly 11 means no bench.
  const int e = r.squad_end < kLineupStarters ? 23 : std::min<int>(r.squad_end, kLineupPlaces);
  int k = 0;
  for (int p = 0; p < kLineupStarters; ++p) k += r.limited[r.slots[p]] ? 1 : 0;
  for (int i = 0; i < kLineupStarters; ++i) {
    const std::uint8_t starter = r.slots[i];
    // Penalised starters give way in mode 1 only. A starter stays if no candidate rates above 0.
    if (r.available[starter] && !(r.penalised[starter] && r.mode == 1)) continue;
    int best_place = -1;
    std::int32_t best = 0;
    for (int p = kLineupStarters; p < kLineupPlaces; ++p) {
      const std::uint8_t c = r.slots[p];
      if (!r.available[c]) continue;
      // Candidates on the bench pass freely. One from outside the squad passes if he is not
      // limited, if he replaces a limited starter, or if the count is below limit. The default of
      // 255 is beyond any count of eleven.
      if (!(p < e || r.limited[starter] || k < r.limit || !r.limited[c])) continue;
      const std::int32_t rating = third_when_penalised(r, c, rate_player_in_role(plan, r.abilities[c], r.roles[i], stamina_of(r, c)));
      if (rating > best) best = rating, best_place = p;
    }
    if (best_place >= 0) std::swap(r.slots[i], r.slots[best_place]);
  }
  // Plans the bench after the classes of the eleven, cut down to the d places there are, then
  // fills it class by class.
  if (r.mode == 1 && e < kLineupPlaces) {
    constexpr int kCounters = 14;
    const int d = e - kLineupStarters;
    int counter[kCounters] = {};
    for (int p = 0; p < kLineupStarters; ++p) ++counter[role_position_class(r.roles[p])];
    static constexpr int kDropOrder[kCounters] = {1, 2, 11, 10, 6, 8, 7, 4, 9, 12, 5, 3, 0, 13};
    auto nonzero = [&] { return static_cast<int>(std::count_if(std::begin(counter), std::end(counter), [](int c) { return c > 0; })); };
    auto sum = [&] {
      int t = 0;
      for (int c : counter) t += c;
      return t;
    };
    // Drops whole classes in the fixed order until there are no more classes than bench places, so
    // each one left can have a man.
    for (int next = 0; nonzero() > d && next < kCounters; ++next) counter[kDropOrder[next]] = 0;
    // Takes one in turn from each class with more than one: counts 1, 4, 3, 2, 1 for 7 places
    // become 1, 3, 2, 1, 1 and then 1, 2, 2, 1, 1.
    for (int guard = 0; sum() > d && guard < 64; ++guard)
      for (int c = 0; c < kCounters && sum() > d; ++c)
        if (counter[c] > 1) --counter[c];
    int m = kLineupStarters;
    for (int cls = 0; cls < kCounters; ++cls)
      for (int n = 0; n < counter[cls] && m < kLineupPlaces; ++n) {
        int best_place = -1;
        std::int32_t best = 0;
        // The search starts at m, so men already chosen for the bench are out of reach.
        // Availability is not tested here; the step for unavailable bench players follows.
        for (int p = m; p < kLineupPlaces; ++p) {
          const std::uint8_t c = r.slots[p];
          const std::int32_t rating =
              third_when_penalised(r, c, cls < kPositionClasses ? rate_player_for_class(cls, r.abilities[c], plan, stamina_of(r, c)) : 0);
          if (rating > best) best = rating, best_place = p;
        }
        // If nobody rates above 0 for the class, m stays and the next choice uses the same bench
        // place.
        if (best_place >= 0) {
          std::swap(r.slots[m], r.slots[best_place]);
          ++m;
        }
      }
  }
  if (e > kLineupStarters) {
    int flagged = 0;
    // Counts limited players over starters and bench together, as bench_limit applies to both.
    for (int p = 0; p < e; ++p) flagged += r.limited[r.slots[p]] ? 1 : 0;
    for (int b = kLineupStarters; b < e; ++b) {
      const std::uint8_t bench = r.slots[b];
      if (r.available[bench]) continue;
      // A replacement from outside the squad is rated for the class the unavailable man is
      // registered in, not for a role of the eleven.
      const int cls = registered_class(r.abilities[bench]);
      int best_place = -1;
      std::int32_t best = 0;
      for (int p = e; p < kLineupPlaces; ++p) {
        const std::uint8_t c = r.slots[p];
        if (!r.available[c]) continue;
        if (!(r.limited[bench] || flagged < r.bench_limit || !r.limited[c])) continue;
        const std::int32_t rating = third_when_penalised(
            r, c, cls < kPositionClasses ? rate_player_for_class(cls, r.abilities[c], plan, stamina_of(r, c)) : 0);
        if (rating > best) best = rating, best_place = p;
      }
      if (best_place >= 0) std::swap(r.slots[b], r.slots[best_place]);
    }
  }
  // The swaps above may have left excluded players in front of others, so they go to the back once
  // more before the last check of the slots.
  swap_excluded_back(r, 0, kLineupPlaces - 1);
  normalise_lineup(r);
}
