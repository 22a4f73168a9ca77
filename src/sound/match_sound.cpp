// Match sound cues and stadium streams. Match code raises numbered cues and
// never names a sound; the handlers below answer them. They are installed
// at match start with the crowd director, and drive the small machines of
// this file: the stadium streams of the presentation sequence, the delayed
// stadium actions of goals and restarts, the highlight music and the result
// music. Every sound leaves through the crowd sound port (the request layer).
#include "sound/match_sound.h"

#include "match/core/neighbour_calls.h"
#include "core/memory_area.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "core/system_values.h"
#include "sound/crowd_director.h"
#include "sound/crowd_view.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_commands.h"
#include "sound/stream_sequencer.h"

// Keeps the progress of match sound in two global records and moves it on in short steps, so that
// no function waits for a sound to end. The install functions fill the stadium record through
// setup_stadium_streams, and the cue handlers and run_stadium_streams then read it; these share
// its step and counter fields. Ambience, goal, restart, scene and highlight streams all use
// channel 1, so their code looks whether the channel is busy before it plays. Result music has
// channel 3 to itself. A third, private record remembers which sound-bank set was asked for last.
StadiumStreamState g_stadium_streams;
MatchMusicState g_match_music;

namespace {

// Lifetime: the whole run.
struct BankSetState {
  // Last set asked for, 0 before the first; select_match_sound_bank compares with it and requests
  // a load only when the set changes.
  int set = 0;
  std::uint32_t boot_block = 0;  // arena address of the loaded start-up block
};
BankSetState g_bank_set;

constexpr int kStreamChannel = 1;
constexpr int kResultChannel = 3;
// stop_in_slot takes a sound id, not a channel number, so each stream that is stopped needs a stop
// id here.
constexpr SoundId kChannel1Stop = 0x96008531;
constexpr SoundId kHighlightStop = 0x9a088530;
constexpr SoundId kResultStop = 0x96008d33;
constexpr SoundId kAttractStop = 0x9600852d;
constexpr int kTopModeAttract = 13;
// The delays count calls of the cue handlers, not time: each call that finds the count running
// takes one off.
constexpr int kGoalDelay = 40;
constexpr int kRestartDelay = 40;
constexpr int kPeriodEndDelay = 10;
constexpr int kSceneAmbienceFrames = 420;
// Lies just outside the actions 0 to 2 that run_delayed_action knows, so a finished countdown
// cannot run its action twice.
constexpr int kPendingDone = 3;

CrowdSoundPort& port() { return crowd_sound_port(); }
const CrowdMatchView& view() { return crowd_view(); }
bool channel_busy(int channel) { return port().slot_busy(channel) != 0; }

void play(FileId file, int channel, int kind) {
  port().play_stream(static_cast<std::uint32_t>(file), channel, kind, 0);
}
void stop_channel_1(int fade) { port().stop_in_slot(kChannel1Stop, fade); }

// ---- match cue handlers ----

void cue_confirm(int) { port().call(0x84028400); }
void cue_silent(int) { port().call(0); }
void cue_kick(int) { port().call(0x8c0700f8); }
void cue_set_piece_kick(int) { port().call(0x8c0700f9); }
void cue_net(int) { port().call(random_below(2) == 0 ? 0x8407781c : 0x8407781b); }
// A speed of exactly 4864 already takes the second sound.
void cue_control(int) { port().call(view().ball_speed < 4864 ? 0x8407781a : 0x84077819); }
void cue_effect_loop(int) { port().call(0x86047828); }
void cue_effect_loop_stop(int) { port().stop(0x86047828); }
// Plays the three sounds in turn. The turn lives in the stadium record, so a new set-up starts
// again from the first.
void cue_weather(int) {
  static constexpr SoundId kIds[3] = {0x84047811, 0x84047812, 0x84047813};
  port().call(kIds[g_stadium_streams.weather_turn % 3]);
  g_stadium_streams.weather_turn = (g_stadium_streams.weather_turn + 1) % 3;
}
void cue_unused(int) { port().call(random_below(2) == 0 ? 0x8c040018 : 0x8c040017); }

// Runs action 0 (goal stream), 1 (restart stream) or 2 (fade channel 1 out). A stream that finds
// the channel busy is dropped, not queued: both callers count the action as done either way.
void run_delayed_action(int which) {
  StadiumStreamState& s = g_stadium_streams;
  switch (which) {
    case 0:
    case 1: {
      if (!s.enabled || channel_busy(kStreamChannel)) return;
      const FileId* set = which == 0 ? s.goal_files : s.restart_files;
      play(set[random_below(3)], kStreamChannel, 0);
      return;
    }
    case 2:
      if (s.enabled) stop_channel_1(380);
      return;
    default: return;
  }
}

// Plays one goal stream per reset. Step 3 has no case of its own, so further calls do nothing
// until cue_reset puts the step back to 0.
void cue_goal_stream(int) {
  StadiumStreamState& s = g_stadium_streams;
  switch (s.step) {
    case 0:
      s.counter = kGoalDelay;
      s.step = 1;
      break;
    case 1:
      if (--s.counter > 0) break;
      // The count has run out: the stream starts on this call, 40 calls
      // after the first.
      s.counter = 0;
      s.step = 2;
      [[fallthrough]];
    case 2:
      // Without the actions the step stays at 2, and each later call tests again.
      if (s.actions_set) {
        s.step = 3;
        run_delayed_action(0);
      }
      break;
    default: break;
  }
}
// Ends a running count and lets the goal cue start over. The pending action keeps its value; with
// the counter at 0 the arm cues can replace it.
void cue_reset(int) {
  g_stadium_streams.step = 0;
  g_stadium_streams.counter = 0;
}
// A running count wins: a second arm cue neither restarts it nor changes its action. Setting
// pending to 1 also brings the countdown back from its done value 3.
void cue_arm_restart(int) {
  StadiumStreamState& s = g_stadium_streams;
  if (s.counter != 0) return;
  s.counter = kRestartDelay;
  s.pending = 1;
}
// Arms action 2, the fade of channel 1, under the same rule, but with 10 calls in place of 40.
void cue_arm_period_end(int) {
  StadiumStreamState& s = g_stadium_streams;
  if (s.counter != 0) return;
  s.counter = kPeriodEndDelay;
  s.pending = 2;
}
// Takes one off the armed count per call, so an action armed with 40 runs on the 40th call. The
// test for 0 comes first and keeps the counter from going negative. If the actions are not set
// when the count ends, nothing runs, and later calls stop at that test.
void cue_countdown(int) {
  StadiumStreamState& s = g_stadium_streams;
  if (s.pending == kPendingDone || s.counter == 0) return;
  if (--s.counter == 0 && s.actions_set && s.pending >= 0 && s.pending < 3) {
    run_delayed_action(s.pending);
    s.pending = kPendingDone;
  }
}

// Highlight music.
void highlight_await_end();
// While channel 1 is busy the poll value stays 1, so the next highlight cue tries again. The track
// is one of files 3 to 6.
void highlight_start_music() {
  if (channel_busy(kStreamChannel)) return;
  play(make_file_id(0, kHighlightMusicFirst + random_below(kHighlightMusicCount)), kStreamChannel, 1);
  port().call(0x82000019);
  g_match_music.highlight_poll = 2;
}
void highlight_await_end() {
  MatchMusicState& m = g_match_music;
  if (m.highlight_done) return;
  if (stream_sequencer_command(0, 6, 0, 0, 0, 0) == 0 && m.highlight_complete) {
    port().call(0x8200001a);
    m.highlight_done = 1;
    m.highlight_poll = 0;
  }
}
// Value 0 does nothing, so a poll cue before a start or after a stop has no effect.
void highlight_poll() {
  switch (g_match_music.highlight_poll) {
    case 1: highlight_start_music(); break;
    case 2: highlight_await_end(); break;
    default: break;
  }
}
// Only the first start cue arms the music; repeats just poll, because the started flag holds until
// cue_highlight_stop or reset_match_sound clears it. Polling at once lets the music begin on the
// same call when the channel is free.
void cue_highlight_start(int) {
  MatchMusicState& m = g_match_music;
  if (!m.highlight_started) {
    m.highlight_started = 1;
    m.highlight_done = 0;
    m.highlight_poll = 1;
    // This entry of the port may be empty, so it is tested before the call. It gets 0 at the start
    // of the highlight and 1 at its stop.
    if (port().set_highlight_effect_parameter) port().set_highlight_effect_parameter(0);
  }
  highlight_poll();
}
void cue_highlight_poll(int) { highlight_poll(); }
void cue_highlight_stop(int) {
  MatchMusicState& m = g_match_music;
  port().stop_in_slot(kHighlightStop, 20);
  m.highlight_started = 0;
  m.highlight_done = 0;
  m.highlight_poll = 0;
  if (port().set_highlight_effect_parameter) port().set_highlight_effect_parameter(1);
}
// Sends sequencer command 13 only if row 0 still has a phrase pending or command 6 returns
// something other than 0.
void cue_sequence_stop(int) {
  if (phrase_row_pending(0) || stream_sequencer_command(0, 6, 0, 0, 0, 0) != 0)
    stream_sequencer_command(0, 13, 0, 0, 0, 0);
}

// A handler's place ties it to its cue number, so the order must not change. That is why
// cue_silent fills two places, 1 and 5 counting from 0.
constexpr SoundCueHandler kMatchCueHandlers[kMatchCues] = {
    cue_confirm,      cue_silent,          cue_kick,           cue_set_piece_kick, cue_net,
    cue_silent,       cue_control,         cue_effect_loop,    cue_effect_loop_stop, cue_weather,
    cue_unused,       cue_goal_stream,     cue_reset,          cue_arm_restart,    cue_arm_period_end,
    cue_countdown,    cue_highlight_start, cue_highlight_poll, cue_highlight_stop, cue_sequence_stop};

// ---- referee cue handlers ----

void ref_kickoff(int) { port().call(0x8405001e); }
void ref_goal(int) { port().call(0x8405001f); }
void ref_restart(int) { port().call(0x84050022); }
void ref_foul(int) {
  static constexpr SoundId kIds[3] = {0x8405001f, 0x84050020, 0x84050021};
  port().call(kIds[random_below(3)]);
}
void ref_offside(int) { port().call(random_below(2) == 0 ? 0x84050022 : 0x84050024); }
void ref_setup(int) {
  static constexpr SoundId kIds[3] = {0x8405001e, 0x8405001f, 0x84050022};
  port().call(kIds[random_below(3)]);
}
void ref_period_end(int) { port().call(view().match_decided ? 0x84050026 : 0x84050025); }

constexpr SoundCueHandler kRefereeCueHandlers[kRefereeCues] = {ref_kickoff, ref_goal,     ref_restart,
                                                               ref_foul,    ref_offside,  ref_setup,
                                                               ref_period_end};

// ---- stadium stream machine ----

bool scene_is(int a, int b) { return view().scene_id >= a && view().scene_id <= b; }

// Counts calls spent in scene 3. The first 419 return early, and the 420th plays one of the
// ambience files and moves on. Any other scene clears the count and moves on with no ambience.
void state_scene3_wait() {
  StadiumStreamState& s = g_stadium_streams;
  if (view().scene_id == 3) {
    if (++s.counter < kSceneAmbienceFrames) return;
    s.counter = 0;
    if (s.enabled) play(s.ambience_files[random_below(3)], kStreamChannel, 0);
  } else {
    s.counter = 0;
  }
  s.state = StadiumStreamState::kLeaveScene3;
}
// Holds as long as scene 3 lasts, then fades out whatever plays on channel 1. Scenes 1 and 2 lead
// to the opening stream; any other scene goes straight to the wait for the closing stream.
void state_leave_scene3() {
  StadiumStreamState& s = g_stadium_streams;
  int scene = view().scene_id;
  if (scene == 3) return;
  if (channel_busy(kStreamChannel)) stop_channel_1(10);
  s.counter = 0;
  s.state = scene == 1 || scene == 2 ? StadiumStreamState::kScenes12Wait : StadiumStreamState::kScenes49Wait;
}
// The stop sent on leaving scene 3 may still be fading, so the opening stream waits until the
// channel is free.
void state_scenes12_wait() {
  if ((view().scene_id == 1 || view().scene_id == 2) && !channel_busy(kStreamChannel)) {
    play(make_file_id(0, kOpeningSceneStream), kStreamChannel, 3);
    g_stadium_streams.state = StadiumStreamState::kScenes12Playing;
  }
}
// A change between scenes 1 and 2 leaves the stream playing; scene 0 or any scene above 2 ends it.
void state_scenes12_playing() {
  int scene = view().scene_id;
  if (scene == 0 || scene > 2) {
    stop_channel_1(10);
    g_stadium_streams.state = StadiumStreamState::kScenes49Wait;
  }
}
// Both branches play the closing stream. Scene 5 also sends 0x220000ff and takes the extra state
// that sends 0x22000100 once scenes 6 to 9 come; scenes 4 and 6 to 9 skip both commands.
void state_scenes49_wait() {
  StadiumStreamState& s = g_stadium_streams;
  int scene = view().scene_id;
  if (channel_busy(kStreamChannel)) return;
  if (scene == 5) {
    play(make_file_id(0, kClosingStream), kStreamChannel, 0);
    port().call(0x220000ff);
    s.state = StadiumStreamState::kScenes69Wait;
  } else if (scene == 4 || scene_is(6, 9)) {
    play(make_file_id(0, kClosingStream), kStreamChannel, 0);
    s.state = StadiumStreamState::kClosingWait;
  }
}
void state_scenes69_wait() {
  if (scene_is(6, 9)) {
    port().call(0x22000100);
    g_stadium_streams.state = StadiumStreamState::kClosingWait;
  }
}
// The closing stream plays on until one of these scenes fades it. kIdle then has no case in
// run_stream_state, so the machine rests.
void state_closing_wait() {
  if (scene_is(15, 22) || scene_is(26, 28)) {
    stop_channel_1(380);
    g_stadium_streams.state = StadiumStreamState::kIdle;
  }
}

void run_stream_state() {
  switch (g_stadium_streams.state) {
    case StadiumStreamState::kScene3Wait: state_scene3_wait(); break;
    case StadiumStreamState::kLeaveScene3: state_leave_scene3(); break;
    case StadiumStreamState::kScenes12Wait: state_scenes12_wait(); break;
    case StadiumStreamState::kScenes12Playing: state_scenes12_playing(); break;
    case StadiumStreamState::kScenes49Wait: state_scenes49_wait(); break;
    case StadiumStreamState::kScenes69Wait: state_scenes69_wait(); break;
    case StadiumStreamState::kClosingWait: state_closing_wait(); break;
    default: break;
  }
}

// Stop-when-finished: once the scene list is done, channel 1 is let go.
void stop_when_finished() {
  if (view().scene_mask == 0 && channel_busy(kStreamChannel)) stop_channel_1(10);
}

}  // namespace

// Does its work once: the setup flag turns later calls away until the first step of
// run_stadium_streams clears it. The flag is set before the stadium is checked, so it also holds
// when the streams stay disabled.
void setup_stadium_streams() {
  StadiumStreamState& s = g_stadium_streams;
  if (s.setup) return;
  // The whole record is replaced, which also drops any armed action, so this must come before the
  // fields below are set.
  s = StadiumStreamState{};
  s.setup = 1;
  int kind = system_value_flags(view().stadium_number);
  static constexpr int kGroupOfKind[5] = {0, 1, 1, 2, 1};
  if (kind < 0 || kind > 4) {
    s.enabled = 0;
    return;
  }
  s.enabled = 1;
  // Kind 3 is group 2, so first is 44 + 12 * 2 = 68: ambience 68 to 70, restart 71 to 73, goal 74
  // to 76.
  int first = kStadiumStreamFirst + kStadiumStreamGroupStride * kGroupOfKind[kind];
  for (int i = 0; i < 3; ++i) {
    s.ambience_files[i] = make_file_id(0, first + i);
    s.restart_files[i] = make_file_id(0, first + 3 + i);
    s.goal_files[i] = make_file_id(0, first + 6 + i);
  }
  // Reached only for kinds 0 to 4. For any other kind the goal cue and the countdown find no
  // actions and play nothing.
  s.actions_set = 1;
}

// The first call only prepares the record, and the scene states run from the second call on. A
// state other than kNone is kept, so a sequence under way is not sent back to its start.
void run_stadium_streams() {
  StadiumStreamState& s = g_stadium_streams;
  if (s.step == 0) {
    if (s.state == StadiumStreamState::kNone) s.state = StadiumStreamState::kScene3Wait;
    s.end_of_sequence = 1;
    s.step = 1;
    s.setup = 0;
    return;
  }
  run_stream_state();
  if (s.end_of_sequence) stop_when_finished();
}

// Meant to be called until it returns 1. While channel 1 is busy it changes nothing and returns 0.
int finish_stadium_streams() {
  if (channel_busy(kStreamChannel)) return 0;
  g_stadium_streams.counter = 0;
  port().call(0x22000107);
  return 1;
}

void install_match_sound_cues() {
  start_crowd_director();
  set_referee_cue_table(kRefereeCueHandlers);
  setup_stadium_streams();
  // Groups are raised again only if fade_out_sound_groups lowered them; clearing the flag allows
  // the next fade-out.
  if (g_match_music.groups_faded) {
    start_group_fade(0);
    g_match_music.groups_faded = 0;
  }
  set_match_cue_table(kMatchCueHandlers);
}

void install_referee_cues() {
  start_crowd_director();
  set_referee_cue_table(kRefereeCueHandlers);
  setup_stadium_streams();
}

void fade_out_sound_groups() {
  if (g_match_music.groups_faded) return;
  g_match_music.groups_faded = 1;
  start_group_fade(1);
}

// Plays random tracks one after another, one step per call. Period end kinds 4 and 5 keep a new
// track from starting but do not cut one that is playing.
void run_result_music() {
  MatchMusicState& m = g_match_music;
  switch (m.result_step) {
    case 0: {
      int kind = view().period_end_kind;
      if (kind == 4 || kind == 5) return;
      m.last_track = kResultMusicFirst + random_below(kResultMusicCount);
      play(make_file_id(0, m.last_track), kResultChannel, 0);
      m.result_step = 1;
      break;
    }
    case 1:
      // The channel may not be busy right after the request. Waiting to see it busy keeps the last
      // step from taking that gap for the end of the track and picking another.
      if (channel_busy(kResultChannel)) m.result_step = 2;
      break;
    default:
      if (!channel_busy(kResultChannel)) m.result_step = 0;
      break;
  }
}

void stop_result_music() {
  if (channel_busy(kResultChannel)) port().stop_in_slot(kResultStop, 60);
  g_match_music.result_step = 0;
}

void stop_attract_stream() { port().stop_in_slot(kAttractStop, 0); }

int sound_bank_load_step() { return run_sound_bank_load() != 0 ? 1 : 0; }

// The banks load from the completion handler, after the block has arrived. If the request is
// refused that handler has nothing to answer, so the load is started here.
void load_boot_sound_bank() {
  LoadOptions options;
  options.flags = kLoadRaw;
  if (!request_file_load(kBootSoundBankFile, boot_sound_bank_loaded, nullptr, 0, &options))
    start_sound_bank_load(100);  // the queue is full: the banks load without the block
  g_bank_set.set = 100;
}

// A data word of 0 means no block: the item is then set to null, and the bank load starts all the
// same.
void boot_sound_bank_loaded(LoadCompletionRecord* record) {
  g_bank_set.boot_block = record->words[kCompletionDataWord];
  set_bank_set_item(100, 0, g_bank_set.boot_block ? arena_ptr(g_bank_set.boot_block, 1) : nullptr);
  start_sound_bank_load(100);
}

void free_boot_sound_bank() {
  if (g_bank_set.boot_block) heap_free(arena_ptr(g_bank_set.boot_block, 1));
  // Clearing the address makes a second call do nothing.
  g_bank_set.boot_block = 0;
}

void select_menu_sound_bank() {
  start_sound_bank_load(101);
  g_bank_set.set = 101;
}

// Attract mode always takes set 102. Otherwise the level class picks the set in falling order,
// class 0 giving 105 and class 3 giving 102; the mask keeps the index inside the table. Command
// 0x22000101 goes out even when the set stays the same.
void select_match_sound_bank() {
  int set = 102;
  if (view().top_mode != kTopModeAttract) {
    static constexpr int kSetOfClass[4] = {105, 104, 103, 102};
    set = kSetOfClass[sound_event_byte(kCrowdByteLevelClass) & 3];
  }
  port().call(0x22000101);
  if (set != g_bank_set.set) {
    g_bank_set.set = set;
    start_sound_bank_load(set);
  }
}

int current_bank_set() { return g_bank_set.set; }

void sound_layer_hook() { note_neighbour_call("sound_layer_hook"); }

void reset_match_sound() {
  g_stadium_streams = StadiumStreamState{};
  g_match_music = MatchMusicState{};
}

void reset_bank_set_state() {
  g_bank_set = BankSetState{};
}

// Lists 4 + 8 + 2 + 27 = 41 numbers. It must follow setup_stadium_streams: each group gives 9
// files although groups start 12 apart.
std::vector<int> match_stream_files() {
  std::vector<int> files;
  for (int i = 0; i < kHighlightMusicCount; ++i) files.push_back(kHighlightMusicFirst + i);
  for (int i = 0; i < kResultMusicCount; ++i) files.push_back(kResultMusicFirst + i);
  files.push_back(kOpeningSceneStream);
  files.push_back(kClosingStream);
  for (int g = 0; g < kStadiumStreamGroups; ++g)
    for (int i = 0; i < kStadiumStreamsPerGroup; ++i)
      files.push_back(kStadiumStreamFirst + kStadiumStreamGroupStride * g + i);
  return files;
}
