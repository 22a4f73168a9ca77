#include "platform/input_script.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/input.h"

namespace plat {

namespace {

enum class Op { Stage, Frames, Press, Tap, Capture };

constexpr std::size_t kMaxTapKeys = 4;

struct Command {
  Op op;
  std::uint8_t key = 0;
  // A tap's keys, pressed in turn (the first is `key`).
  std::uint8_t tap_keys[kMaxTapKeys] = {};
  std::uint8_t tap_key_count = 0;
  // A tap's keys while the stage is one of `other_stages` (none when the
  // count is 0).
  std::uint8_t other_keys[kMaxTapKeys] = {};
  std::uint8_t other_key_count = 0;
  std::uint32_t other_stages[kMaxTapKeys] = {};
  std::uint8_t other_stage_count = 0;
  std::uint32_t a = 0;  // stage, frames, held frames or tap period
  std::uint32_t b = 0;  // the stage that ends a tap
  std::string path;     // where a capture goes
};

constexpr std::uint32_t kDefaultHeld = 2;

// Lifetime: the process (reloaded by set_input_script_text in tests).
struct ScriptState {
  bool loaded = false;
  bool active = false;
  std::vector<Command> commands;
  std::vector<std::pair<std::string, std::string>> options;
  std::size_t next = 0;
  std::uint32_t counter = 0;
  std::uint8_t held_key = 0;
  // A capture asked for and not yet taken by the game.
  std::optional<std::string> capture;
};
ScriptState g_script;

std::uint8_t key_code(const std::string& name) {
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  return sc == SDL_SCANCODE_UNKNOWN ? 0 : dik_from_scancode(sc);
}

// "D" or "D,Space": every name must be a key, and at most kMaxTapKeys.
bool parse_key_list(const std::string& list, std::uint8_t (&keys)[kMaxTapKeys], std::uint8_t& count) {
  std::size_t n = 0;
  std::istringstream names(list);
  std::string name;
  while (std::getline(names, name, ',')) {
    const std::uint8_t code = key_code(name);
    if (code == 0 || n == kMaxTapKeys) return false;
    keys[n++] = code;
  }
  count = static_cast<std::uint8_t>(n);
  return n > 0;
}

// "87" or "87,88": every stage a number above 0, and at most kMaxTapKeys.
bool parse_stage_list(const std::string& list, Command& c) {
  std::size_t n = 0;
  std::istringstream stages(list);
  std::string stage;
  while (std::getline(stages, stage, ',')) {
    if (stage.empty() || n == kMaxTapKeys || stage.find_first_not_of("0123456789") != std::string::npos ||
        stage.size() > 9)
      return false;
    c.other_stages[n] = static_cast<std::uint32_t>(std::stoul(stage));
    if (c.other_stages[n++] == 0) return false;
  }
  c.other_stage_count = static_cast<std::uint8_t>(n);
  return n > 0;
}

// The tap's keys, and after "at S" the keys it taps while the stage is S
// (S may be a list of stages).
bool parse_tap_keys(const std::string& list, std::istringstream& rest, Command& c) {
  if (!parse_key_list(list, c.tap_keys, c.tap_key_count)) return false;
  c.key = c.tap_keys[0];
  std::string at, stages, other;
  if (!(rest >> at)) return true;
  return at == "at" && rest >> stages >> other && parse_stage_list(stages, c) &&
         parse_key_list(other, c.other_keys, c.other_key_count);
}

bool is_other_stage(const Command& c, std::uint32_t stage) {
  for (std::uint8_t n = 0; n < c.other_stage_count; ++n)
    if (c.other_stages[n] == stage) return true;
  return false;
}

void parse(const std::string& text) {
  g_script = ScriptState{};
  g_script.loaded = true;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    Command c{};
    std::string key, until;
    if (word == "stage" && words >> c.a) {
      c.op = Op::Stage;
    } else if (word == "frames" && words >> c.a) {
      c.op = Op::Frames;
    } else if (word == "press" && words >> key) {
      c.op = Op::Press;
      c.key = key_code(key);
      if (!(words >> c.a)) c.a = kDefaultHeld;
      if (c.key == 0) continue;
    } else if (word == "tap" && words >> key >> c.a >> until >> c.b && until == "until" && c.a > kDefaultHeld) {
      c.op = Op::Tap;
      if (!parse_tap_keys(key, words, c)) continue;
    } else if (word == "capture" && std::getline(words >> std::ws, c.path) && !c.path.empty()) {
      c.op = Op::Capture;
    } else if (word != "stage" && word != "frames" && word != "press" && word != "tap" && word != "capture") {
      std::string rest;
      std::getline(words >> std::ws, rest);
      g_script.options.emplace_back(word, rest);
      continue;
    } else {
      continue;  // a malformed command is skipped
    }
    g_script.commands.push_back(c);
  }
  g_script.active = true;
}

void load_once() {
  if (g_script.loaded) return;
  g_script.loaded = true;
  const char* path = std::getenv("KV_INPUT_SCRIPT");
  if (!path || !*path) return;
  std::ifstream in(path);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  parse(text.str());
}

void advance() {
  ++g_script.next;
  g_script.counter = 0;
}

}  // namespace

bool input_script_active() {
  load_once();
  return g_script.active;
}

void input_script_frame(std::uint32_t stage) {
  if (!input_script_active()) return;
  ScriptState& s = g_script;
  s.held_key = 0;
  // Commands that are already satisfied fall through to the next one in the
  // same frame; a command that waits ends the frame.
  while (s.next < s.commands.size()) {
    const Command& c = s.commands[s.next];
    switch (c.op) {
      case Op::Stage:
        if (stage != c.a) return;
        advance();
        continue;
      case Op::Frames:
        if (s.counter >= c.a) {
          advance();
          continue;
        }
        ++s.counter;
        return;
      case Op::Press:
        if (s.counter > c.a) {
          advance();
          continue;
        }
        if (s.counter < c.a) s.held_key = c.key;
        ++s.counter;
        return;
      case Op::Tap:
        if (stage == c.b) {
          advance();
          continue;
        }
        if (s.counter % c.a < kDefaultHeld) {
          const bool other = is_other_stage(c, stage);
          const std::uint8_t* keys = other ? c.other_keys : c.tap_keys;
          s.held_key = keys[(s.counter / c.a) % (other ? c.other_key_count : c.tap_key_count)];
        }
        ++s.counter;
        return;
      case Op::Capture:
        s.capture = c.path;
        advance();
        continue;
    }
  }
}

bool input_script_key_down(std::uint8_t dik) { return input_script_active() && dik != 0 && g_script.held_key == dik; }

std::optional<std::string> input_script_option(const std::string& name) {
  if (!input_script_active()) return std::nullopt;
  for (const auto& [key, value] : g_script.options)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<std::string> input_script_take_capture() {
  if (!input_script_active()) return std::nullopt;
  std::optional<std::string> path;
  path.swap(g_script.capture);
  return path;
}

bool input_script_finished() { return input_script_active() && g_script.next >= g_script.commands.size(); }

void set_input_script_text(const std::string& text) {
  if (text.empty()) {
    g_script = ScriptState{};
    g_script.loaded = true;
    return;
  }
  parse(text);
}

}  // namespace plat
