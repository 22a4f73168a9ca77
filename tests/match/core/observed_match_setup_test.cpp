// A match observed from a seed is the same match whatever ran before it in
// the process: the match-world reset takes back what an earlier scene left
// (a referee on the pitch, scratch values, a replay), and the observer plays
// with the game's own outputs whatever the process installed. kvmatch and the
// tests that observe a match then count the same match.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/pitch_condition.h"
#include "match/core/referee_model.h"
#include "match/harness/match_harness.h"
#include "match/harness/match_observer.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"
#include "shell/match_outputs.h"

namespace {

constexpr const char* kRateVariable = "KV_OBSERVED_MATCH_RATE";

kvtest::ObserverOptions observed_options(int rate) {
  kvtest::ObserverOptions o;
  o.seed = 4;
  o.rate = rate;
  o.minutes = 5;
  o.team_ability[0] = 95;
  o.team_ability[1] = 30;
  return o;
}

std::uint64_t observed_hash(int rate) {
  const kvtest::MatchReport r = kvtest::observe_match(observed_options(rate));
  EXPECT_TRUE(r.ended);
  return r.end_hash;
}

// The end hash of the same match played by a new process of this binary
// (the helper case below, on its own); 0 when it could not be run.
std::uint64_t fresh_process_hash(int rate) {
  const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_OUTPUT " + std::string(kRateVariable) + "=" + std::to_string(rate) + " " +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              " --gtest_also_run_disabled_tests"
                              " --gtest_filter=ObservedMatchSetUp.DISABLED_PrintsTheEndHash";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  std::uint64_t hash = 0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "observed end hash %" SCNx64, &hash);
  pclose(pipe);
  return hash;
}

// The end hash kvmatch prints for a match from the seed at the rate with
// the options given; 0 when it could not be run or printed none.
std::uint64_t kvmatch_hash(std::uint32_t seed, int rate, const char* options) {
  char command[1024];
  std::snprintf(command, sizeof command, "%s --seed %u --rate %d %s 2>/dev/null", KV_KVMATCH_BINARY,
                static_cast<unsigned>(seed), rate, options);
  FILE* pipe = popen(command, "r");
  if (!pipe) return 0;
  std::uint64_t hash = 0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "end hash 0x%" SCNx64, &hash);
  pclose(pipe);
  return hash;
}

// A scene of another test: the referee's restart with the referee on the
// pitch, played to its end, as the dropped-ball tests leave the world.
void play_dropped_ball_scene(int fps_kind) {
  kvtest::reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  g_referee_model.in_use = 1;
  kvtest::place_ball(-2500.0f, kBallRestHeight, 3000.0f);
  g_match_flow.restart_x = -2500.0f;
  g_match_flow.restart_z = 3000.0f;
  set_game_state(1, kSituationRestartKind9);
  set_game_state(2, 0);
  kvtest::run_scenario_frames(600);
}

// The observed matches register motion banks of their own; the tests after
// these find the motion world as a new process has it.
class ObservedMatchSetUp : public ::testing::Test {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Run only by fresh_process_hash.
TEST_F(ObservedMatchSetUp, DISABLED_PrintsTheEndHash) {
  const char* rate = std::getenv(kRateVariable);
  ASSERT_NE(rate, nullptr);
  std::printf("observed end hash %016" PRIx64 "\n", observed_hash(std::atoi(rate)));
}

TEST_F(ObservedMatchSetUp, AMatchAfterAnotherSceneIsTheMatchOfAFreshProcess) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    const std::uint64_t fresh = fresh_process_hash(rate);
    ASSERT_NE(fresh, 0u);
    play_dropped_ball_scene(rate == 50 ? 1 : 0);
    const std::uint64_t first = observed_hash(rate);
    play_dropped_ball_scene(rate == 50 ? 1 : 0);
    const std::uint64_t second = observed_hash(rate);
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(second, fresh);
  }
}

// The tests' short match (kvmatch_options) is the match kvmatch plays from
// the same seed, so a seed a test finds in-process shows the same play under
// kvmatch's watches; and kvmatch's options reach the observer's plain match
// (the match clock at 60 frames a second, squads without positions or
// styles).
TEST_F(ObservedMatchSetUp, KvmatchPlaysTheTestsMatchFromTheSameSeed) {
  const struct {
    const char* name;
    kvtest::ObserverOptions options;
    const char* kvmatch_options;
  } cases[] = {
      {"short match", kvtest::kvmatch_options(4, 60), "--minutes 5"},
      {"plain options", observed_options(60), "--minutes 5 --teams 95,30 --positions 0 --styles 0 --clock 0"},
  };
  for (const auto& c : cases) {
    for (int rate : {60, 50}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << rate << " Hz");
      const std::uint64_t binary = kvmatch_hash(c.options.seed, rate, c.kvmatch_options);
      ASSERT_NE(binary, 0u);
      kvtest::ObserverOptions o = c.options;
      o.rate = rate;
      const kvtest::MatchReport r = kvtest::observe_match(o);
      EXPECT_TRUE(r.ended);
      EXPECT_EQ(r.end_hash, binary);
    }
  }
}

// kvmatch's process installs no outputs; a test process installs the game's.
TEST_F(ObservedMatchSetUp, TheMatchIsTheSameWithoutTheProcesssOutputs) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    const std::uint64_t with_game_outputs = observed_hash(rate);
    clear_match_outputs();
    const std::uint64_t without = observed_hash(rate);
    install_game_match_outputs();
    EXPECT_EQ(without, with_game_outputs);
  }
}

}  // namespace
