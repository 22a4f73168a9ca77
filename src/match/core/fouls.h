// Fouls, advantage and cards: how heavy a foul is, which card it earns, how
// long the referee watches whether the fouled side keeps a promising attack,
// when a played advantage is called back, and how the stoppage starts.
//
// A foul arrives from the contest code (resolve_contest) or from a
// handling offence (check_handball -> assess_handball_foul). Either way it
// lands in the called-foul block with a running advantage timer. Every frame
// of open play referee_foul_watch runs decide_advantage: while the timer runs
// and the ball is in play nothing happens; when it runs out the first
// outcome that applies wins: 1 stop play (call_foul), 2 and 3 let play go on
// without record, 4..6 let play go on and keep a played-advantage record
// that can be called back within 11 seconds.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::int32_t kNoFoulWatch = 0x7fff;

enum CardLevel : std::uint8_t { kCardNone = 1, kCardWarning = 2, kCardYellow = 3, kCardRed = 4 };

// The called foul under watch.
struct CalledFoul {
  std::int32_t advantage_timer = kNoFoulWatch;
  std::uint8_t decided = 0;
  std::uint8_t foul_type = 0;
  std::uint8_t card_level = kCardNone;
  std::uint8_t offender = 0;
  std::uint8_t victim = 0;
  std::uint8_t victim_controller = 0;
  std::uint8_t display_countdown = 0;
  std::uint8_t sign_countdown = 0;
  // Frames since the foul within which touches count as "since the foul".
  std::uint8_t touched_since[23] = {};
  bool operator==(const CalledFoul&) const = default;
};

// The played advantage that can still be called back.
struct PlayedAdvantage {
  std::uint8_t pending = 0;
  std::uint8_t card_level = kCardNone;
  std::uint8_t foul_type = 0;
  std::uint8_t offender = 0;
  std::uint8_t victim = 0;
  std::uint8_t victim_controller = 0;
  std::uint8_t elapsed_display = 0;
  float spot_x = 0.0f, spot_y = 0.0f, spot_z = 0.0f;
  std::uint8_t toucher = 255;
  std::uint16_t ball_state = 0;
  std::uint8_t touched = 0, held = 0, state_changed = 0;
  std::int32_t outcome_kind = 0;
  std::uint32_t match_time = 0;
  std::int32_t frames_since = 0;
  std::uint8_t called_back = 0;
  std::uint8_t advantage_played = 0;
  bool operator==(const PlayedAdvantage&) const = default;
};

// A restart saved while a foul was under watch.
struct DeferredRestart {
  std::uint8_t pending = 0;
  std::int32_t value_a = 0, value_b = 0;
  std::uint16_t angle = 0;
  std::uint8_t focus = 0, second_focus = 0;
  std::uint8_t extra = 0;
  // The ten game-state levels saved with the deferred restart.
  std::uint8_t levels[10] = {};
  bool operator==(const DeferredRestart&) const = default;
};

// The foul block of the match state record (MatchStateRecord::foul, reached
// as g_foul_watch). Lifetime: per match; cleared at
// every match set-up by reset_foul_watch, the timers by begin_restart.
struct FoulWatch {
  CalledFoul called;
  PlayedAdvantage advantage;
  DeferredRestart deferred;
  std::uint8_t contact_cooldown = 0;
  std::uint8_t sign_shown = 0;
  bool operator==(const FoulWatch&) const = default;
};
extern FoulWatch& g_foul_watch;
void reset_foul_watch();

// The referee's card lines and minimum weights from his traits 14..17.
struct CardLines {
  std::int32_t warning_line, warning_min;
  std::int32_t yellow_line, yellow_min;
  std::int32_t second_yellow_line, second_yellow_min;
  std::int32_t red_line, red_min;
};
// How a trait t becomes the signed factor of the lines (about +1 for a
// lenient 0, -1 for a strict 99): the handball call divides by 49.5, the
// contact fouls multiply by 0.020202, whose product falls just short of a
// whole line at the ends (trait 0 gives 45 for the first yellow's minimum,
// not 46).
enum class TraitFactor : std::uint8_t { kHandball, kContact };
CardLines referee_card_lines(TraitFactor factor);
// The card level of a foul of weight g by a player holding points0 at his
// last call; points is updated to his new running foul points.
std::uint8_t card_for_foul(std::int32_t points0, std::int32_t weight, bool booked, bool warning_allowed,
                           TraitFactor factor, std::int32_t& points);

// The controller number + 1 of the first controller row that drives the
// player (9 for an assisting row), 0 when no row drives him: what a foul
// records of its fouled player, so that his controller takes the free kick.
std::uint8_t fouled_player_controller(const MatchPlayer* player);

// The referee's whistle for a foul called or an offside found.
constexpr int kCallWhistle = 3;

bool foul_under_watch();
// The referee's look at a ball that has just met a player's body: a
// handling offence is weighed and recorded with its card. The ball code and
// the states whose play lets the ball strike the body (a tackle that wins
// it, a header) ask it; 1 when a foul was recorded.
int check_handball(MatchPlayer* player);
void assess_handball_foul(MatchPlayer* player);
// Common tail of every foul: spot, players, timer and card.
void register_called_foul(MatchPlayer* offender, MatchPlayer* victim, std::int32_t weight, std::int32_t timer,
                          std::uint8_t foul_type);
std::uint32_t body_contact_with_foul_check(MatchPlayer* player, MatchPlayer* other, int kind);
int contest_with_foul_check(MatchPlayer* player, MatchPlayer* other, int kind);
int decide_advantage();
int referee_foul_watch();
void call_foul(int mode);
// Gives the foul held under advantage: saves the restart record (two values
// and an angle), the focus pair and the game state to return to (the ten
// level bytes) as the deferred restart and calls the foul; after its
// stoppage play resumes at the saved state. The record form returns to the
// current state; the stack form, used when the ball has just gone out,
// keeps the record and returns to the given state.
void start_foul_restart(std::int32_t value_a, std::int32_t value_b, std::uint16_t angle);
void start_foul_restart(const std::uint8_t* stack);
bool attack_kept_by_fouled_side();
