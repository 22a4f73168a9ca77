// The stored scene-camera script set: the generated set reads back as
// written, and a set the director could walk out of is refused.
#include "presentation/scene_script_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writers/scene_script_writer.h"

namespace {

using writers::SceneScriptSetSpec;

// Parses the whole buffer and turns the error pointer into a string. A null error becomes an empty
// string, so callers can search or print it without a null check, and each call replaces the text
// of the last one.
bool reads(const std::vector<std::uint8_t>& file, SceneScriptSet* set, std::string* why) {
  const char* error = nullptr;
  const bool ok = parse_scene_script_file(file.data(), file.size(), set, &error);
  *why = error ? error : "";
  return ok;
}

TEST(SceneScriptFile, TheGeneratedSetReadsBackCommandForCommand) {
  const SceneScriptSetSpec spec = writers::demo_scene_script_spec();
  SceneScriptSet set;
  std::string why;
  ASSERT_TRUE(reads(writers::write_scene_script_set(spec), &set, &why)) << why;
  for (int id = 0; id < kSceneScripts; ++id) {
    const SceneScript& s = set.scripts[id];
    ASSERT_EQ(s.nodes.size(), spec.scripts[id].nodes.size()) << id;
    // Node 0 is the end node and must hold no commands, so the comparison with the spec starts at
    // node 1.
    EXPECT_EQ(s.nodes[0].count, 0u);
    for (std::size_t n = 1; n < s.nodes.size(); ++n) {
      const auto& want = spec.scripts[id].nodes[n];
      ASSERT_EQ(s.nodes[n].count, want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        // A script keeps its nodes' commands in one array; command i of a node sits at the node's
        // first plus i. The count asserted above keeps i within the node.
        const SceneScriptCommand& c = s.commands[s.nodes[n].first + i];
        EXPECT_EQ(c.opcode, want[i].opcode);
        EXPECT_EQ(c.a, want[i].a);
        EXPECT_EQ(c.b, want[i].b);
      }
    }
  }
  // The director's opening: the four best not yet shown, then the tests.
  const SceneScript& d = set.scripts[kDirectorScriptId];
  // Checked against literals rather than the spec, so a changed opening in the demo spec fails
  // here too.
  EXPECT_EQ(d.commands[d.nodes[1].first].opcode, 16);
  EXPECT_EQ(d.commands[d.nodes[1].first].a, 4);
}

TEST(SceneScriptFile, SetsTheDirectorCouldWalkOutOfAreRefused) {
  // One fault per case: spoil edits a fresh demo spec, and error is a fragment expected in the
  // parser's message.
  struct Case {
    const char* what;
    void (*spoil)(SceneScriptSetSpec&);
    const char* error;
  };
  // The test-and-jump is inserted at the front of its node while the others overwrite the last
  // command, so that node keeps its own ending and only the target is at fault.
  const Case cases[] = {
      {"a set of two scripts", [](SceneScriptSetSpec& s) { s.scripts.pop_back(); }, "wrong script count"},
      {"a script with only its end node",
       [](SceneScriptSetSpec& s) { s.scripts[1].nodes.resize(1); }, "without node 1"},
      {"an end node with commands",
       [](SceneScriptSetSpec& s) { s.scripts[0].nodes[0] = {{0, 0, 0}}; }, "end node with commands"},
      {"a node without commands", [](SceneScriptSetSpec& s) { s.scripts[0].nodes[3].clear(); }, "without commands"},
      {"a node that runs on past its last command",
       [](SceneScriptSetSpec& s) { s.scripts[2].nodes[1].back() = {5, 0, 0}; }, "does not end"},
      {"a go-to past the script's nodes",
       [](SceneScriptSetSpec& s) { s.scripts[0].nodes[2].back() = {1, 8, 0}; }, "outside its script"},
      {"a branch to a negative node",
       [](SceneScriptSetSpec& s) { s.scripts[0].nodes[3].back() = {4, 4, -1}; }, "outside its script"},
      {"a test-and-jump past the script's nodes",
       [](SceneScriptSetSpec& s) { s.scripts[1].nodes[1].insert(s.scripts[1].nodes[1].begin(), {3, 2, 0}); },
       "outside its script"},
  };
  for (const Case& c : cases) {
    SceneScriptSetSpec spec = writers::demo_scene_script_spec();
    c.spoil(spec);
    SceneScriptSet set;
    std::string why;
    EXPECT_FALSE(reads(writers::write_scene_script_set(spec), &set, &why)) << c.what;
    // Matching the message shows the set was refused for the intended fault and not for some other
    // one.
    EXPECT_NE(why.find(c.error), std::string::npos) << c.what << ": " << why;
  }
}

TEST(SceneScriptFile, TablesOutsideTheFileAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_scene_script_set(writers::demo_scene_script_spec());
  SceneScriptSet set;
  std::string why;
  // The cuts run from an empty file to one lacking only its last byte; 27 stops just short of
  // script 0's first-node field at 28.
  for (std::size_t cut : {std::size_t{0}, std::size_t{27}, std::size_t{40}, good.size() - 1}) {
    const std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(reads(part, &set, &why)) << cut;
  }
  struct Poke {
    std::size_t at;
    std::uint32_t value;
    const char* error;
  };
  // Some values lie near the top of the 32-bit range, where a bounds sum could wrap: 0xFFFFFFF0 +
  // 16 gives 0.
  const Poke pokes[] = {
      {0, 0x12345678, "not a scene script set"},
      {12, 0xFFFFFFF0u, "nodes outside the file"},
      {20, 0x20000000u, "commands outside the file"},
      {8, 0xFFFFFFF8u, "entries outside the file"},
      {28, 1000, "past the node table"},  // script 0's first node
  };
  for (const Poke& p : pokes) {
    std::vector<std::uint8_t> bad = good;
    // Stores the value low byte first: 1000 (0x3E8) at 28 becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bad[p.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(p.value >> (8 * i));
    EXPECT_FALSE(reads(bad, &set, &why)) << p.at;
    EXPECT_NE(why.find(p.error), std::string::npos) << p.at << ": " << why;
  }
}

}  // namespace
