#include "shell/scripted_run.h"

#include <sys/resource.h>
#include <algorithm>
#include <iterator>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/memory_area.h"
#include "core/settings.h"
#include "filesys/load_queue.h"
#include "frontend/frontend.h"
#include "frontend/match_screens.h"
#include "frontend/menu_screens.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/characters/character_model.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "modes/game_data.h"
#include "modes/match_kits.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/replay/highlights.h"
#include "presentation/result/result_flow.h"
#include "platform/audio.h"
#include "platform/byte_order.h"
#include "platform/input_script.h"
#include "platform/stored_file.h"
#include "platform/system.h"
#include "shell/game_main.h"
#include "shell/shell.h"

namespace {

// The in-match mode's play step, where one match frame runs per frame.
constexpr std::uint32_t kInMatchPlayStep = 6;
// The road to a match's match settings step, and the step of a front-end
// screen that closes once its input decided (result 2: go on).
constexpr std::int32_t kMatchSettingsFlowStep = 5;
constexpr std::int32_t kScreenClosingStep = 3, kScreenDecided = 2;
// The match sequence's step that plays the scenes before the match.
constexpr int kSequenceScenesStep = 2;
// The shirt colour of a match kit row (a 15-bit colour).
constexpr int kKitShirtColour = 56;

// Lifetime: the process.
struct ScriptedRunState {
  bool options_read = false;
  std::vector<std::uint32_t> report_frames;
  std::uint32_t capture_frame = 0;
  std::string capture_path;
  std::uint32_t quit_frame = 0;
  // Seconds of play a period is cut to (0: the match's own length).
  std::uint32_t period_seconds = 0;
  // The match the quit frame counts in (0: any, the frame of the match
  // counter; else the frames of play since that match began); the number
  // of the match being played, counted from 1.
  std::uint32_t quit_match = 0;
  std::uint32_t match_number = 0;
  // The frames of play since the match began, and the match frame they were
  // last counted at: the match's own counter starts again at some stoppages
  // (an offside, a restart taker changing hands), so a quit frame that
  // counts in a match counts these instead. Whether the last frame was a
  // play frame.
  std::uint32_t played_frames = 0;
  std::uint32_t played_last = 0;
  bool playing = false;
  std::optional<std::uint32_t> camera_view;
  plat::Direct3DDevice8::FrameCapture capture;
  // A frame the script's capture command asked for, on any screen.
  plat::Direct3DDevice8::FrameCapture shot;
  std::string shot_path;
  bool measure = false;
  bool report_options = false;
  // The main menu was ready for input at the last frame.
  bool main_menu_ready = false;
  // The last match frame acted on, so each action runs once even when a
  // frame runs two match steps.
  std::uint32_t last_frame = 0;
  // The highest report frame printed in this match: the highlights at a
  // period's change play earlier frames again, and a report frame they pass
  // once more is not printed twice.
  std::uint32_t reported_frame = 0;
  // The passes and shots in open play of the players the controllers
  // drive, and the last rule event counted (its frame, player and code).
  std::uint32_t controlled_passes = 0, controlled_shots = 0;
  std::uint32_t counted_frame = 0, counted_code = 0;
  std::uint8_t counted_player = 0;
  // The players the controllers drove as the frame began: a pass hands the
  // control to its receiver within the frame that makes it.
  std::uint8_t driven_at_start[kControllerRows] = {};
  // Loose-ball stands: the frames of play each figure has stood (slower
  // than 1024) within 2 m of a loose ball in open play without a break, the
  // longest such stand of the match and how many went past 3 s.
  std::uint32_t stand_frames[23] = {};
  std::uint32_t longest_stand = 0, stands_over_3s = 0;
};
ScriptedRunState g_run;

// Frame costs measured over a stretch of frames: the logic (input, logic
// objects and the mode, which in the match is the match frame), the drawing
// (task list, effects and present, without the limiter's wait) and the
// wall time. Lifetime: the process.
struct Measure {
  using Clock = std::chrono::steady_clock;
  Clock::time_point frame_start, logic_done, first;
  std::uint64_t logic_ns = 0, draw_ns = 0;
  std::uint32_t frames = 0;
  std::uint32_t stage = 0;
  // When START MATCH was taken on the match settings (the screen's input
  // decided to start and it begins to close); reported at the kick-off.
  // On the way to the kick-off: the first frames out of the front end and
  // in the in-match mode.
  std::optional<Clock::time_point> start_pressed, front_end_left, match_entered;
  // Of that, the frames the match sequence played its scenes before the
  // match (the walk-out), which a button skips.
  std::uint64_t scenes_ns = 0;
};
Measure g_measure;

std::optional<std::uint32_t> number_option(const char* name) {
  std::optional<std::string> v = plat::input_script_option(name);
  if (!v) return std::nullopt;
  std::istringstream in(*v);
  std::uint32_t n = 0;
  if (!(in >> n)) return std::nullopt;
  return n;
}

void read_options() {
  if (g_run.options_read) return;
  g_run.options_read = true;
  g_run.measure = plat::input_script_option("measure").has_value();
  g_run.report_options = plat::input_script_option("report-options").has_value();
  if (std::optional<std::string> v = plat::input_script_option("report-frames")) {
    std::istringstream in(*v);
    for (std::uint32_t n; in >> n;) g_run.report_frames.push_back(n);
  }
  if (std::optional<std::string> v = plat::input_script_option("capture-frame")) {
    std::istringstream in(*v);
    in >> g_run.capture_frame >> std::ws;
    std::getline(in, g_run.capture_path);
  }
  if (std::optional<std::string> v = plat::input_script_option("quit-frame")) {
    std::istringstream in(*v);
    in >> g_run.quit_frame >> g_run.quit_match;
  }
  g_run.camera_view = number_option("camera-view");
  g_run.period_seconds = number_option("period-seconds").value_or(0);
}

bool passed(std::uint32_t target, std::uint32_t now) { return target != 0 && g_run.last_frame < target && now >= target; }

void print_line(const std::string& text) {
  std::printf("kickvale: %s\n", text.c_str());
  std::fflush(stdout);
}

std::uint64_t peak_memory_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss);
}

// The process's private dirty memory (the pages it wrote that no other
// process shares), from the kernel's summary of its mappings; 0 where the
// summary cannot be read.
std::uint64_t private_dirty_kb() {
  std::ifstream in("/proc/self/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kb = 0;
    if (fields >> key >> kb && key == "Private_Dirty:") return kb;
  }
  return 0;
}

// Prints the measured costs of the stretch `what` and starts a new one.
void report_measure(const char* what) {
  Measure& m = g_measure;
  if (m.frames > 0) {
    const double wall_s = std::chrono::duration<double>(Measure::Clock::now() - m.first).count();
    const double logic = static_cast<double>(m.logic_ns) / m.frames;
    char text[256];
    std::snprintf(text, sizeof text,
                  "measured %s: %u frames, logic %.0f ns a frame (%.2f%% of 1/60 s), draw %.2f ms a frame, "
                  "%.1f frames a second, peak memory %llu MB, private dirty %llu MB",
                  what, m.frames, logic, logic / (1e9 / 60.0) * 100.0, static_cast<double>(m.draw_ns) / m.frames / 1e6,
                  m.frames / wall_s, static_cast<unsigned long long>(peak_memory_kb() / 1024),
                  static_cast<unsigned long long>(private_dirty_kb() / 1024));
    print_line(text);
  }
  m.logic_ns = m.draw_ns = 0;
  m.frames = 0;
  m.first = Measure::Clock::now();
}

void report_memory_areas() {
  // Every area's extent lies inside main memory, and an open heap has never
  // handed out more than its area holds.
  for (int n = 1; n < kMemoryAreaCount; ++n) {
    const std::uint32_t size = area_size(n);
    const ArenaAddr base = area_extent_base(n);
    const bool extent_ok = size == 0 || arena_ptr(base, size) != nullptr;
    const bool heap_ok = !area_is_open(n) || area_capacity(n) <= size;
    if (!extent_ok || !heap_ok) {
      print_line("memory area " + std::to_string(n) + " over its size");
      return;
    }
  }
  print_line("memory areas within their sizes");
}

// What the mixer put out since the last report (the first report covers
// everything since the start).
void report_sound() {
  const plat::AudioLevel level = plat::audio_take_level();
  char text[128];
  std::snprintf(text, sizeof text, "sound peak %.4f rms %.4f over %.1f s", static_cast<double>(level.peak),
                static_cast<double>(level.rms), static_cast<double>(level.frames) / plat::kAudioRate);
  print_line(text);
}

// The player a controller row drives, or 0.
std::uint8_t driven_player(const ControllerSlot& row) {
  return row.controller_index < kControllerRows && !row.disabled ? row.driven_player_id : 0;
}

// Whether a controller drives the player with this id, or drove him as the
// frame began.
bool driven_by_controller(std::uint8_t id) {
  for (int n = 0; n < kControllerRows; ++n)
    if (driven_player(g_controller_slots.rows[n]) == id || g_run.driven_at_start[n] == id) return true;
  return false;
}

// The newest rule event, counted once when it is a pass or a shot in open
// play by a player a controller drives (a person's, in a run with keys).
void count_controlled_play(std::uint32_t now) {
  const RuleEventEntry& e = g_rule_event.history[0];
  if (e.frame <= g_run.last_frame || e.frame > now || e.player == 0) return;
  if (e.frame == g_run.counted_frame && e.player == g_run.counted_player && e.code == g_run.counted_code) return;
  if (get_game_state(1) != kSituationOpenPlay || !driven_by_controller(e.player)) return;
  const bool pass = e.code == kEventPass || e.code == kEventPassNoTarget;
  if (!pass && e.code != kEventShot) return;
  ++(pass ? g_run.controlled_passes : g_run.controlled_shots);
  g_run.counted_frame = e.frame;
  g_run.counted_player = e.player;
  g_run.counted_code = e.code;
}

void report_controlled_play() {
  print_line("controlled players made " + std::to_string(g_run.controlled_passes) + " passes and " +
             std::to_string(g_run.controlled_shots) + " shots in open play");
}

// A stand that has just passed 3 s: who stands (a controller's player or
// the computer's), in which action state and job, and where the ball is:
//   kickvale: loose-ball stand over 3 s from frame F: player P side S
//   (controller|computer) state A sub B job J task T speed V, ball D away
//   at X Z moving M
void report_long_stand(const MatchPlayer& p, std::uint32_t from) {
  const float dx = p.x - g_ball.m.x, dz = p.z - g_ball.m.z;
  char text[256];
  std::snprintf(text, sizeof text,
                "loose-ball stand over 3 s from frame %u: player %u side %u (%s) state %u sub %u job %u task %d "
                "speed %d, ball %.0f away at %.0f %.0f moving %d",
                static_cast<unsigned>(from), static_cast<unsigned>(p.id), static_cast<unsigned>(p.side),
                driven_by_controller(p.id) ? "controller" : "computer", static_cast<unsigned>(p.action_state),
                static_cast<unsigned>(p.sub_state), static_cast<unsigned>(p.job), static_cast<int>(p.ai_task),
                static_cast<int>(p.speed), static_cast<double>(std::sqrt(dx * dx + dz * dz)),
                static_cast<double>(g_ball.m.x), static_cast<double>(g_ball.m.z), g_ball.m.speed);
  print_line(text);
}

// Counts the loose-ball stands over the frames of play since the last
// frame acted on (a frame that runs two match steps counts both).
void count_loose_ball_stands(std::uint32_t now) {
  const std::uint32_t steps = now > g_run.last_frame ? now - g_run.last_frame : 0;
  const std::uint32_t limit = 3u * static_cast<std::uint32_t>(g_sim_rate.sim_fps);
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    std::uint32_t& n = g_run.stand_frames[id];
    if (!at_loose_ball(p) || p.speed >= kLooseBallStandSpeed) {
      n = 0;
      continue;
    }
    if (n <= limit && n + steps > limit) {
      g_run.stands_over_3s += 1;
      report_long_stand(p, now - n);
    }
    n += steps;
    if (n > g_run.longest_stand) g_run.longest_stand = n;
  }
}

void report_loose_ball_stands() {
  char text[96];
  std::snprintf(text, sizeof text, "loose-ball stand longest %.1f s (over 3 s: %u)",
                static_cast<double>(g_run.longest_stand) / static_cast<double>(g_sim_rate.sim_fps),
                static_cast<unsigned>(g_run.stands_over_3s));
  print_line(text);
}

// Where play stands: the match situation (0 the kick-off, 1 open play) and
// the ball's place on the pitch.
void report_play() {
  char text[128];
  std::snprintf(text, sizeof text, "play situation %u ball at %.0f %.0f", static_cast<unsigned>(get_game_state(1)),
                static_cast<double>(g_ball.m.x), static_cast<double>(g_ball.m.z));
  print_line(text);
}

std::string hex_rgb(int side) {
  const std::uint8_t* row = match_kit_row(0, side);
  const std::uint16_t c = row ? plat::load_u16_le(row + kKitShirtColour) : 0;
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", (c & 31) << 3, ((c >> 5) & 31) << 3, ((c >> 10) & 31) << 3);
  return text;
}

// Where a figure's head is in a frame of width x height pixels: the point
// over his head the drawn model projected in its last frame (the point the
// player markers hang from), or nothing when he is culled or behind the
// camera.
void report_figure_on_screen(const char* who, const MatchPlayer& p, std::uint32_t width, std::uint32_t height) {
  const CharacterModel* m = charmodel_of(p.motion_slot);
  if (!m || m->culled || m->depth <= 0.0f) {
    print_line(std::string(who) + " not on screen");
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s on screen head %.0f %.0f", who,
                static_cast<double>((m->screen_x + 1.0f) * 0.5f * static_cast<float>(width)),
                static_cast<double>((1.0f - m->screen_y) * 0.5f * static_cast<float>(height)));
  print_line(text);
}

// The captured frame as a binary PPM.
void write_ppm(const plat::Direct3DDevice8::FrameCapture& c, const std::string& path) {
  const std::string header = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.reserve(header.size() + c.pixels.size() * 3);
  for (std::uint32_t p : c.pixels) {
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }
  if (plat::write_stored_file(path, bytes.data(), bytes.size()) == plat::StoredWriteError::None)
    print_line("frame captured " + path);
}

// The match frame captured at the run's capture frame, with what shows on it.
void write_capture(const plat::Direct3DDevice8::FrameCapture& c, const std::string& path) {
  write_ppm(c, path);
  print_line("shirt colours " + hex_rgb(0) + " " + hex_rgb(1));
  report_figure_on_screen("referee", player_slot_record(0), c.width, c.height);
}

// The options a restart must keep: the three volumes of the sound options
// and the window mode, as the window is and as the settings file keeps it.
void report_options() {
  const std::uint8_t* sound = sound_options();
  PcSettings settings;
  get_settings(&settings);
  char text[128];
  std::snprintf(text, sizeof text, "options volumes %u %u %u window %d stored %d", sound ? sound[2] : 0u,
                sound ? sound[3] : 0u, sound ? sound[4] : 0u, window_is_fullscreen() ? 0 : 1,
                settings.fullscreen ? 0 : 1);
  print_line(text);
}

// Once each time the main menu comes up ready for input.
void watch_main_menu() {
  const bool ready = get_system_mode(0) == kModeFrontEnd && g_front_end.menu_screen == 0 && g_main_menu.step == 2;
  if (ready && !g_run.main_menu_ready) report_options();
  g_run.main_menu_ready = ready;
}

// A picture the script asked for: requested from the next present and
// written once it is taken.
void take_script_shot() {
  if (g_run.shot.done) {
    write_ppm(g_run.shot, g_run.shot_path);
    g_run.shot = {};
    g_run.shot_path.clear();
  }
  if (!g_run.shot_path.empty()) return;
  if (std::optional<std::string> path = plat::input_script_take_capture()) {
    if (plat::Direct3DDevice8* device = get_d3d_device()) {
      g_run.shot_path = *path;
      device->capture_next_present(&g_run.shot);
    }
  }
}

}  // namespace

std::optional<std::uint32_t> scripted_seed() { return number_option("seed"); }

void scripted_run_start() {
  if (!plat::input_script_option("unpaced")) return;
  set_load_reads_settle(true);
  // A zero sleep is the limiter's spin on its deadline: a tenth of a
  // millisecond keeps the spin short.
  constexpr std::uint64_t kMs = 1000000, kSpin = 100000;
  set_limiter_sleep_override([](std::uint32_t ms) { plat::advance_clock(ms ? ms * kMs : kSpin); });
}

namespace {
constexpr std::uint32_t kPauseMenuStage = 9;
// The in-match stage's step while play stops for a goal (its celebration),
// while a replay runs and while the highlights programme shows its clips.
constexpr std::uint32_t kGoalStage = 6, kReplayStage = 7, kHighlightsStage = 8;
}  // namespace

void scripted_frame_start() {
  if (!plat::input_script_active()) return;
  g_measure.frame_start = Measure::Clock::now();
  // The stage: the top-level mode times ten, plus in the front end the step
  // of the road to a match (1 teams, 4 kits, 5 match settings) and in the
  // match the result screen after the final whistle, 9 while the pause
  // menu is open (a script waits for it, since a pause asked for during a
  // fade or a replay is refused), and in play 6 while a goal stops it (the
  // celebration), 7 while a replay runs and 8 while the highlights show
  // their clips (a viewer leaves them with START).
  const std::uint32_t mode = get_system_mode(0);
  std::uint32_t step = 0;
  if (mode == kModeFrontEnd) {
    step = g_front_end.flow_step;
  } else if (mode == kModeInMatch) {
    step = static_cast<std::uint32_t>(result_screen_stage());
    if (step == 0 && g_pause_menu) step = kPauseMenuStage;
    if (step == 0 && g_in_match.step == kInMatchPlayStep) {
      const std::uint8_t situation = get_game_state(1);
      if (situation == kSituationGoal) step = kGoalStage;
      else if (situation == kSituationReplay) step = kReplayStage;
      else if (highlights_showing_clips()) step = kHighlightsStage;
    }
  }
  plat::input_script_frame(mode * 10 + step);
  for (int n = 0; n < kControllerRows; ++n)
    g_run.driven_at_start[n] = mode == kModeInMatch ? driven_player(g_controller_slots.rows[n]) : 0;
}

void scripted_logic_done() {
  if (plat::input_script_active()) g_measure.logic_done = Measure::Clock::now();
}

void scripted_frame_end() {
  if (!plat::input_script_active()) return;
  read_options();
  if (g_run.measure) {
    // The title and the match are measured, each from its own stretch;
    // the report is printed when the stage is left (the match's at its
    // report frames).
    Measure& m = g_measure;
    const std::uint32_t stage = get_system_mode(0);
    if (stage != m.stage) {
      if (m.stage == kModeTitle) report_measure("title");
      m.stage = stage;
      report_measure("");
    }
    if (!m.start_pressed && stage == kModeFrontEnd && g_front_end.flow_step == kMatchSettingsFlowStep &&
        g_match_settings_screen.step == kScreenClosingStep && g_match_settings_screen.result == kScreenDecided)
      m.start_pressed = m.frame_start;
    if (m.start_pressed && !m.front_end_left && stage != kModeFrontEnd) m.front_end_left = m.frame_start;
    if (m.front_end_left && !m.match_entered && stage == kModeInMatch) m.match_entered = m.frame_start;
    m.logic_ns += static_cast<std::uint64_t>(std::chrono::nanoseconds(m.logic_done - m.frame_start).count());
    m.draw_ns += static_cast<std::uint64_t>(std::chrono::nanoseconds(Measure::Clock::now() - m.logic_done).count());
    if (m.front_end_left && !m.match_entered && stage == kModeMatchSequence && g_sequence.step == kSequenceScenesStep)
      m.scenes_ns += static_cast<std::uint64_t>(std::chrono::nanoseconds(Measure::Clock::now() - m.frame_start).count());
    ++m.frames;
  }
  if (g_run.report_options) watch_main_menu();
  take_script_shot();
  if (get_system_mode(0) != kModeInMatch) {
    // The camera choice is stored where the options keep it; the match
    // takes it when it starts.
    std::uint8_t* view = view_options();
    if (g_run.camera_view && view) view[viewopt::kCameraKind] = static_cast<std::uint8_t>(*g_run.camera_view);
    return;
  }
  if (g_in_match.step != kInMatchPlayStep) {
    // The match's play has ended: the count over the whole match.
    if (g_run.playing) report_controlled_play();
    g_run.playing = false;
    return;
  }
  const std::uint32_t now = g_match_frame.frame_counter;
  count_controlled_play(now);
  if (g_run.playing) count_loose_ball_stands(now);
  // A period that has just begun is cut to the run's length.
  MatchClock& clock = g_match_clock;
  const std::int32_t cut = static_cast<std::int32_t>(g_run.period_seconds) * g_sim_rate.clock_fps;
  if (cut > 0 && clock.period_frames > cut && clock.frames_left == clock.period_frames)
    clock.period_frames = clock.frames_left = cut;
  if (!g_run.playing) {
    g_run.playing = true;
    g_run.played_frames = 0;
    g_run.played_last = now;
    g_run.reported_frame = 0;
    std::fill(std::begin(g_run.stand_frames), std::end(g_run.stand_frames), 0u);
    g_run.longest_stand = g_run.stands_over_3s = 0;
    std::string teams;
    for (int side = 0; side < 2; ++side) {
      const TeamId id = g_match_teams.ids[side];
      const char* name = team_name(id, 0, 0);
      teams += (side ? " v " : ": ") + std::to_string(id) + " " + (name ? name : "");
    }
    print_line("match " + std::to_string(++g_run.match_number) + " playing from frame " + std::to_string(now) + teams);
    Measure& m = g_measure;
    if (g_run.measure && m.start_pressed && m.front_end_left && m.match_entered) {
      using Seconds = std::chrono::duration<double>;
      const Measure::Clock::time_point kick_off = Measure::Clock::now();
      char text[256];
      std::snprintf(text, sizeof text,
                    "measured start: %.2f s from START MATCH to the kick-off (front end closing %.2f s, match set-up "
                    "%.2f s of which the scenes before the match %.2f s, in the match before play %.2f s)",
                    Seconds(kick_off - *m.start_pressed).count(), Seconds(*m.front_end_left - *m.start_pressed).count(),
                    Seconds(*m.match_entered - *m.front_end_left).count(), static_cast<double>(m.scenes_ns) / 1e9,
                    Seconds(kick_off - *m.match_entered).count());
      print_line(text);
      m.start_pressed.reset();
    }
  }
  for (std::uint32_t n : g_run.report_frames) {
    if (!passed(n, now) || n <= g_run.reported_frame) continue;
    g_run.reported_frame = n;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(match_state_hash()));
    print_line("match frame " + std::to_string(n) + " hash " + hash);
    report_memory_areas();
    report_sound();
    report_play();
    report_controlled_play();
    report_loose_ball_stands();
    if (g_run.measure) report_measure("match");
  }
  // The capture is asked for at its frame and taken by that frame's
  // successor's present.
  if (g_run.capture.done) {
    write_capture(g_run.capture, g_run.capture_path);
    g_run.capture = {};
  }
  if (passed(g_run.capture_frame, now) && !g_run.capture_path.empty())
    if (plat::Direct3DDevice8* device = get_d3d_device()) device->capture_next_present(&g_run.capture);
  const std::uint32_t played_before = g_run.played_frames;
  if (now != g_run.played_last) {
    g_run.played_frames += now > g_run.played_last ? now - g_run.played_last : 1;
    g_run.played_last = now;
  }
  if (g_run.quit_match == 0 ? passed(g_run.quit_frame, now)
                            : g_run.quit_match == g_run.match_number && played_before < g_run.quit_frame &&
                                  g_run.played_frames >= g_run.quit_frame)
    request_quit(1);
  g_run.last_frame = now;
}

bool at_loose_ball(const MatchPlayer& p) {
  constexpr float kNear = 2.0f * 256.0f;
  if (get_game_state(0) != kPhasePlay || get_game_state(1) != kSituationOpenPlay) return false;
  if (g_ball_play.ball_owner != 0 || g_ball_play.keeper_ball_flag != 0) return false;
  const float dx = p.x - g_ball.m.x, dz = p.z - g_ball.m.z;
  return dx * dx + dz * dz < kNear * kNear;
}
