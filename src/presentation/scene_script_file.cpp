/*
 * Turns the bytes of a stored script set into a SceneScriptSet, or refuses them with a reason. The
 * parser checks the header, then the bounds of the three tables, and only then has each script
 * read, since the script reader checks its indices against the table totals alone. Results are
 * built in locals and moved out on success.
 */
#include "presentation/scene_script_file.h"

#include <utility>

#include "platform/byte_reader.h"

namespace {

using Reader = plat::ByteReader;

// The node numbers a command names (none for a command that names none).
int named_nodes(const SceneScriptCommand& c, std::int32_t* nodes) {
  // Writes at most two numbers, so the caller's array needs room for two.
  switch (c.opcode) {
    case 1: case 2: case 3: nodes[0] = c.a; return 1;
    case 4: nodes[0] = c.a, nodes[1] = c.b; return 2;
    default: return 0;
  }
}

bool read_script(Reader& r, std::uint32_t entry, std::uint32_t node_total, std::uint32_t nodes_at,
                 std::uint32_t command_total, std::uint32_t commands_at, SceneScript* out) {
  const std::uint32_t first = r.u32(entry), count = r.u32(entry + 4);
  if (count < 2 || count > kSceneScriptNodeLimit) return r.fail("scene script without node 1 or with too many nodes");
  // Summed in 64 bits: first 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and pass.
  if (std::uint64_t{first} + count > node_total) return r.fail("scene script nodes past the node table");
  SceneScript s;
  s.nodes.resize(count);
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::uint32_t o = nodes_at + kSceneScriptNodeBytes * (first + n);
    const std::uint32_t cmd_first = r.u32(o), cmd_count = r.u32(o + 4);
    // The end node keeps its default first and count of 0; its stored first command is not
    // checked.
    if (n == 0) {
      if (cmd_count != 0) return r.fail("scene script end node with commands");
      continue;
    }
    if (cmd_count == 0 || cmd_count > kSceneScriptCommandLimit)
      return r.fail("scene script node without commands or with too many");
    if (std::uint64_t{cmd_first} + cmd_count > command_total) return r.fail("scene script commands past the table");
    // The index into the shared table becomes one into this script's own list: if nodes 1 and 2
    // have 3 and 2 commands, they start at 0 and 3, wherever the file keeps them.
    s.nodes[n].first = static_cast<std::uint32_t>(s.commands.size());
    s.nodes[n].count = cmd_count;
    for (std::uint32_t i = 0; i < cmd_count; ++i) {
      const std::uint32_t c = commands_at + kSceneScriptCommandBytes * (cmd_first + i);
      const SceneScriptCommand cmd{r.s32(c), r.s32(c + 4), r.s32(c + 8)};
      std::int32_t named[2];
      const int k = named_nodes(cmd, named);
      // Negative numbers are refused before the unsigned cast; 0, the end node, is a valid target.
      for (int j = 0; j < k; ++j)
        if (named[j] < 0 || static_cast<std::uint32_t>(named[j]) >= count)
          return r.fail("scene script command names a node outside its script");
      s.commands.push_back(cmd);
    }
    // The count check above ensures that back() is this node's own last command.
    if (!scene_command_ends_node(s.commands.back().opcode)) return r.fail("scene script node does not end");
  }
  *out = std::move(s);
  return true;
}

}  // namespace

bool scene_command_ends_node(std::int32_t opcode) { return opcode == 0 || opcode == 1 || opcode == 4; }

bool parse_scene_script_file(const std::uint8_t* data, std::size_t size, SceneScriptSet* out, const char** error) {
  Reader r(data, size);
  SceneScriptSet set;
  // Both pointers may be null; on failure *out stays untouched.
  auto done = [&](bool ok) {
    if (error) *error = r.error();
    if (ok && out) *out = std::move(set);
    return ok;
  };
  if (!r.fits(0, kSceneScriptHeaderBytes)) return done(r.fail("scene script set shorter than its header"));
  if (r.u32(0) != kSceneScriptMagic) return done(r.fail("not a scene script set"));
  if (r.u32(4) != static_cast<std::uint32_t>(kSceneScripts)) return done(r.fail("scene script set with a wrong script count"));
  const std::uint32_t entries = r.u32(8), node_total = r.u32(12), nodes_at = r.u32(16);
  const std::uint32_t command_total = r.u32(20), commands_at = r.u32(24);
  if (!r.fits(entries, std::uint64_t{kSceneScripts} * kSceneScriptEntryBytes))
    return done(r.fail("scene script entries outside the file"));
  // 0x20000000 nodes of 8 bytes make 2^32, which a 32-bit product would turn into 0.
  if (!r.fits(nodes_at, std::uint64_t{node_total} * kSceneScriptNodeBytes))
    return done(r.fail("scene script nodes outside the file"));
  if (!r.fits(commands_at, std::uint64_t{command_total} * kSceneScriptCommandBytes))
    return done(r.fail("scene script commands outside the file"));
  // The first bad script refuses the whole set.
  for (int i = 0; i < kSceneScripts; ++i)
    if (!read_script(r, entries + kSceneScriptEntryBytes * static_cast<std::uint32_t>(i), node_total, nodes_at,
                     command_total, commands_at, &set.scripts[i]))
      return done(false);
  return done(true);
}
