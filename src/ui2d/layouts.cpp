// Layout files, layout packs and layout instances, and the per-frame
// playback of an instance (key stepping, items following their anchors).
#include "ui2d/layouts.h"

#include <cstring>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_reader.h"
#include "platform/d3d8.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"
#include "ui2d/list_links.h"
#include "ui2d/loaded_file.h"
#include "ui2d/names_2d.h"
#include "ui2d/textures_2d.h"

namespace {

// Lifetime: files, packs and instances live from their load or creation to
// their free call; reset_layout_lists empties the lists at start-up.
struct LayoutState {
  // Holds single files and files unpacked from packs alike; a lookup by key finds both.
  LayoutFile* first = nullptr;
  LayoutFile* last = nullptr;
  // Packs point to files that are also linked in the file list above.
  LayoutPack* packs_first = nullptr;
  LayoutPack* packs_last = nullptr;
  // Instances of all files together. Each file additionally links its own instances through
  // file_previous and file_next, so an instance sits in two lists.
  LayoutInstance* instances_first = nullptr;
  LayoutInstance* instances_last = nullptr;
  std::vector<std::uint8_t> colours;  // RGBA entries of the layout colour table
};
LayoutState g_layouts;

using Reader = plat::ByteReader;

// A section record {count, table offset} and its table of offsets.
bool read_section(Reader& r, std::uint32_t header_field, std::vector<std::uint32_t>* offsets) {
  // The header field holds the offset of the record. If it is 0x40 and the record there reads {2,
  // 0x60}, the two offsets come from 0x60 and 0x64.
  const std::uint32_t section = r.u32(header_field);
  if (!r.fits(section, 8)) return r.fail("layout section record outside the file");
  const std::uint32_t count = r.u32(section), table = r.u32(section + 4);
  // An empty section passes before its table offset is looked at, so that offset may hold
  // anything.
  if (count == 0) return true;
  // The product is taken in 64 bits, because a count of 0x40000001 times 4 would wrap to 4 in 32
  // bits and pass.
  if (!r.fits(table, std::uint64_t{count} * 4)) return r.fail("layout section table outside the file");
  offsets->resize(count);
  for (std::uint32_t i = 0; i < count; ++i) (*offsets)[i] = r.u32(table + 4 * i);
  return true;
}

bool read_names(Reader& r, const std::vector<std::uint32_t>& offsets, std::vector<std::vector<char>>* names) {
  for (std::uint32_t o : offsets) {
    if (o >= r.size()) return r.fail("layout name outside the file");
    // The search for the terminator stops at the end of the file, so a name cut off there is
    // refused instead of read past.
    const void* end = std::memchr(r.data() + o, 0, r.size() - o);
    if (!end) return r.fail("layout name not terminated");
    const auto* text = reinterpret_cast<const char*>(r.data() + o);
    // The terminator is copied too, which lets later code pass name.data() as a C string.
    names->emplace_back(text, static_cast<const char*>(end) + 1);
  }
  return true;
}

bool read_part(Reader& r, std::uint32_t o, LayoutPart* p) {
  if (!r.fits(o, kLayoutPartBytes)) return r.fail("layout part outside the file");
  p->cull = r.u8(o + 1);
  p->vertex_colours = r.u8(o + 2);
  p->texture = r.u8(o + 3);
  p->vertex_count = r.u16(o + 4);
  for (int i = 0; i < 4; ++i) p->colour[i] = r.u8(o + 6 + i);
  for (int i = 0; i < 3; ++i) p->offset[i] = r.s16(o + 10 + 2 * i);
  // Per vertex the file holds three 16-bit coordinates (6 bytes), two 16-bit texture coordinates
  // (4 bytes) and optionally four colour bytes. With 4 vertices the blocks take 24, 16 and 16
  // bytes.
  const std::uint32_t n = p->vertex_count, vertices = r.u32(o + 16), uvs = r.u32(o + 20), colours = r.u32(o + 24);
  if (!r.fits(vertices, std::uint64_t{n} * 6)) return r.fail("layout part vertices outside the file");
  if (!r.fits(uvs, std::uint64_t{n} * 4)) return r.fail("layout part texture coordinates outside the file");
  // The colour offset counts only when the part has vertex colours; otherwise it is neither
  // checked nor read, and the part's single colour applies.
  if (p->vertex_colours && !r.fits(colours, std::uint64_t{n} * 4)) return r.fail("layout part colours outside the file");
  p->vertices.resize(3 * n);
  p->uvs.resize(2 * n);
  for (std::uint32_t i = 0; i < 3 * n; ++i) p->vertices[i] = r.s16(vertices + 2 * i);
  for (std::uint32_t i = 0; i < 2 * n; ++i) p->uvs[i] = r.s16(uvs + 2 * i);
  if (p->vertex_colours) p->colours.assign(r.data() + colours, r.data() + colours + 4 * n);
  return true;
}

bool read_frame(Reader& r, std::uint32_t o, LayoutFrame* f) {
  if (!r.fits(o, kLayoutFrameBytes)) return r.fail("layout frame outside the file");
  const std::uint32_t parts = r.u8(o), texts = r.u8(o + 1), anchors = r.u8(o + 2);
  for (int i = 0; i < 4; ++i) f->origin[i] = r.s16(o + 4 + 2 * i);
  // The part table holds offsets to part records placed elsewhere, whereas text parts and anchors
  // lie directly in their arrays, one fixed-size record after another.
  const std::uint32_t part_table = r.u32(o + 12), text_array = r.u32(o + 16), anchor_array = r.u32(o + 20);
  if (parts && !r.fits(part_table, parts * 4)) return r.fail("layout part table outside the file");
  if (texts && !r.fits(text_array, texts * kLayoutTextPartBytes)) return r.fail("layout text parts outside the file");
  if (anchors && !r.fits(anchor_array, anchors * kLayoutAnchorBytes)) return r.fail("layout anchors outside the file");
  f->parts.resize(parts);
  for (std::uint32_t i = 0; i < parts; ++i)
    if (!read_part(r, r.u32(part_table + 4 * i), &f->parts[i])) return false;
  f->text_parts.resize(texts);
  for (std::uint32_t i = 0; i < texts; ++i) {
    const std::uint32_t t = text_array + static_cast<std::uint32_t>(i * kLayoutTextPartBytes);
    LayoutTextPart& p = f->text_parts[i];
    p.font = r.u8(t + 1);
    p.format = r.u8(t + 2);
    p.x = r.s16(t + 4);
    p.y = r.s16(t + 6);
    p.depth = r.s16(t + 8);
    p.width = r.s16(t + 10);
    p.height = r.s16(t + 12);
    p.style = r.u8(t + 14);
    p.colour = r.u8(t + 15);
    p.id = r.u16(t + 16);
    p.text_id = r.u32(t + 20);
  }
  f->anchors.resize(anchors);
  for (std::uint32_t i = 0; i < anchors; ++i) {
    const std::uint32_t a = anchor_array + static_cast<std::uint32_t>(i * kLayoutAnchorBytes);
    LayoutAnchor& p = f->anchors[i];
    // Anchor ids are read as signed numbers and text part ids as unsigned ones, so an anchor
    // stored as 0xFFFF is found as -1.
    p.id = r.s16(a + 2);
    p.x = r.s16(a + 4);
    p.y = r.s16(a + 6);
    p.depth = r.s16(a + 8);
    p.width = r.s16(a + 10);
    p.height = r.s16(a + 12);
  }
  return true;
}

bool read_set(Reader& r, std::uint32_t o, LayoutSet* s) {
  if (!r.fits(o, kLayoutSetBytes)) return r.fail("layout set outside the file");
  const std::uint32_t keys = r.u16(o), textures = r.u8(o + 3);
  s->end_mode = r.u8(o + 2);
  const std::uint32_t key_offset = r.u32(o + 4), texture_offset = r.u32(o + 8);
  // The offset of an empty key or texture list is ignored, as in the other tables.
  if (keys && !r.fits(key_offset, keys * 4)) return r.fail("layout keys outside the file");
  if (textures && !r.fits(texture_offset, textures * 2)) return r.fail("layout set textures outside the file");
  s->keys.resize(keys);
  for (std::uint32_t i = 0; i < keys; ++i) s->keys[i] = {r.u16(key_offset + 4 * i), r.u16(key_offset + 4 * i + 2)};
  s->textures.resize(textures);
  for (std::uint32_t i = 0; i < textures; ++i) s->textures[i] = r.u16(texture_offset + 2 * i);
  return true;
}

// Frees nothing: it walks the global list to tell whether the instance is registered.
bool free_in_list(LayoutInstance* instance) {
  for (LayoutInstance* i = g_layouts.instances_first; i; i = i->next)
    if (i == instance) return true;
  return false;
}

void instance_update(void* owner) { layout_instance_frame(static_cast<LayoutInstance*>(owner)); }

// Instances hold pointers into the file's sets, keys and frames, so they must go before the file.
// The loop ends because free_layout_instance takes each one off the head of the file's list.
void destroy_layout_file(LayoutFile* file) {
  while (file->first_instance) free_layout_instance(file->first_instance);
  unlink_node(g_layouts.first, g_layouts.last, file);
  delete file;
}

void layout_file_callback(LoadCompletionRecord* record) {
  std::uint32_t size = 0;
  std::uint8_t* data = loaded_file_data(record, &size);
  if (!data) return;
  add_layout_file(record->words[kCompletionFileIdWord], data, size);
  // Parsing copies everything it keeps, so the loaded block can be released whether or not the
  // file was accepted.
  heap_free(data);
}

void layout_pack_callback(LoadCompletionRecord* record) {
  std::uint32_t size = 0;
  std::uint8_t* data = loaded_file_data(record, &size);
  if (!data) return;
  // The first word of the record is the memory area that load_layout_pack stored there; the pack's
  // blocks are unpacked in it.
  add_layout_pack(record->words[kCompletionFileIdWord], data, size, static_cast<int>(record->words[0]));
  heap_free(data);
}

const LayoutTextPart* text_part_by_id(const LayoutFrame* frame, int id) {
  if (!frame) return nullptr;
  // If an id occurs twice in a frame, the first text part wins.
  for (const LayoutTextPart& t : frame->text_parts)
    if (t.id == id) return &t;
  return nullptr;
}

const LayoutAnchor* anchor_by_id(const LayoutFrame* frame, int id) {
  if (!frame) return nullptr;
  // As with text parts, the first anchor with a matching id wins.
  for (const LayoutAnchor& a : frame->anchors)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace

// Reads the four sections of the header, then the records they point to, and last cross-checks the
// indexes between them. The result is built in a local copy and moved to out on success, so a
// refused file leaves out untouched. The error pointer is optional and becomes null on success.
bool parse_layout_file(const std::uint8_t* data, std::size_t size, LayoutData* out, const char** error) {
  Reader r(data, size);
  LayoutData d;
  auto done = [&](bool ok) {
    if (error) *error = ok ? nullptr : (r.error() ? r.error() : "layout file refused");
    if (ok) *out = std::move(d);
    return ok;
  };
  // The header is four 32-bit offsets, to the texture, frame, set and font sections, hence 16
  // bytes.
  if (!data || size < 16) return done(r.fail("layout file shorter than its header"));
  std::vector<std::uint32_t> textures, frames, sets, fonts;
  if (!read_section(r, 0, &textures) || !read_section(r, 4, &frames) || !read_section(r, 8, &sets) ||
      !read_section(r, 12, &fonts))
    return done(false);
  if (!read_names(r, textures, &d.texture_names) || !read_names(r, fonts, &d.font_names)) return done(false);
  d.frames.resize(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (!read_frame(r, frames[i], &d.frames[i])) return done(false);
  d.sets.resize(sets.size());
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (!read_set(r, sets[i], &d.sets[i])) return done(false);
  // Every index must name an entry of its table.
  for (const LayoutFrame& f : d.frames) {
    for (const LayoutPart& p : f.parts)
      if (p.texture >= d.texture_names.size()) return done(r.fail("layout part names a missing texture"));
    for (const LayoutTextPart& t : f.text_parts)
      if (t.font >= d.font_names.size()) return done(r.fail("layout text part names a missing font"));
  }
  for (const LayoutSet& s : d.sets) {
    // select_layout_key indexes the frame table with this number without a check of its own, so it
    // relies on this one.
    for (const LayoutKey& k : s.keys)
      if (k.frame >= d.frames.size()) return done(r.fail("layout key names a missing frame"));
    for (std::uint16_t t : s.textures)
      if (t >= d.texture_names.size()) return done(r.fail("layout set names a missing texture"));
  }
  return done(true);
}

// ---------------------------------------------------------------- files

LayoutFile* load_layout_file(FileId id, const int* pair) {
  // A file already loaded is returned at once. Otherwise the load is requested and null comes
  // back, so the caller has to look the file up again later.
  if (LayoutFile* f = find_layout_file(id)) return f;
  const std::int32_t record = load_2d_area(pair, 1);
  request_2d_file_load(id, layout_file_callback, &record, sizeof record, pair, true);
  return nullptr;
}

LayoutFile* load_layout_file_default(FileId id) { return load_layout_file(id, nullptr); }

LayoutFile* add_layout_file(FileId key, const std::uint8_t* data, std::size_t size) {
  // A key already in use gives null, not the existing file, and the new data is ignored.
  if (find_layout_file(key)) return nullptr;
  LayoutData parsed;
  if (!parse_layout_file(data, size, &parsed)) return nullptr;
  auto* file = new LayoutFile{};
  file->key = key;
  file->data = std::move(parsed);
  refresh_layout_textures(file);
  // One entry is added per name, so a text part's font number indexes this list directly. The
  // numbers are looked up once here and are not renewed by refresh_layout_textures.
  for (const auto& name : file->data.font_names) file->fonts.push_back(font_by_name(name.data()));
  link_last(g_layouts.first, g_layouts.last, file);
  return file;
}

LayoutFile* find_layout_file(FileId key) {
  for (LayoutFile* f = g_layouts.first; f; f = f->next)
    if (f->key == key) return f;
  return nullptr;
}

void free_layout_file(FileId key) {
  LayoutFile* f = find_layout_file(key);
  // Locked files belong to a pack, which still points to them; they go when free_layout_pack runs.
  if (f && !f->locked) destroy_layout_file(f);
}

void load_layout_pack(FileId id, const int* pair) {
  if (find_layout_pack(id)) return;
  // The area travels with the request and comes back in the completion record, where
  // layout_pack_callback reads it.
  const std::int32_t record = load_2d_area(pair, 1);
  request_2d_file_load(id, layout_pack_callback, &record, sizeof record, pair, true);
}

// A pack: {count, table offset}, the table of count offsets of packed
// blocks, each unpacking to one layout file. Every block is checked before
// any file is added.
LayoutPack* add_layout_pack(FileId key, const std::uint8_t* f, std::size_t size, int area) {
  if (find_layout_pack(key)) return nullptr;
  Reader r(f, size);
  if (!r.fits(0, 8)) return nullptr;
  const std::uint32_t count = r.u32(0), table = r.u32(4);
  // The limit of 256 keeps the block index within 0 to 255, which fits the top byte of the file
  // keys made below.
  if (count > 256 || !r.fits(table, std::uint64_t{count} * 4)) return nullptr;
  std::vector<LayoutData> parsed(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t o = r.u32(table + 4 * i);
    PackedBlockInfo info;
    // Offset 0 would point at the pack's own header, so it is refused along with offsets past the
    // end. The block's header is checked before any size is taken from it.
    if (o == 0 || o >= size || read_packed_header(f + o, size - o, &info) != BlockError::None) return nullptr;
    if (acceptable_unpacked_size(f + o, size - o) == 0) return nullptr;
    const std::uint32_t out_size = packed_block_output_size(f + o, size - o);
    // Each unpacked block lives just long enough to be parsed. A failure at any block returns
    // before the lists are touched, and the layouts parsed so far are released with the vector.
    auto* data = static_cast<std::uint8_t*>(unpack_block_in_area(f + o, size - o, area));
    const bool ok = data && parse_layout_file(data, out_size, &parsed[i]);
    if (data) heap_free(data);
    if (!ok) return nullptr;
  }
  auto* pack = new LayoutPack{};
  pack->key = key;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* file = new LayoutFile{};
    // The block index replaces the top byte of the pack's key: block 2 of pack 0x00000123 becomes
    // file 0x02000123.
    file->key = (i << 24) + (key & 0xffffffu);
    file->data = std::move(parsed[i]);
    // Keeps free_layout_file from deleting a file that the pack's list still points to.
    file->locked = 1;
    refresh_layout_textures(file);
    for (const auto& name : file->data.font_names) file->fonts.push_back(font_by_name(name.data()));
    link_last(g_layouts.first, g_layouts.last, file);
    pack->files.push_back(file);
  }
  link_last(g_layouts.packs_first, g_layouts.packs_last, pack);
  return pack;
}

LayoutPack* find_layout_pack(FileId key) {
  for (LayoutPack* p = g_layouts.packs_first; p; p = p->next)
    if (p->key == key) return p;
  return nullptr;
}

void free_layout_pack(FileId key) {
  LayoutPack* p = find_layout_pack(key);
  if (!p) return;
  // This deletes the files directly, past the lock, along with their instances. The pack's
  // pointers dangle afterwards, so the pack itself must be deleted right away.
  for (LayoutFile* f : p->files) destroy_layout_file(f);
  unlink_node(g_layouts.packs_first, g_layouts.packs_last, p);
  delete p;
}

void refresh_layout_textures(LayoutFile* file) {
  if (!file) return;
  file->textures.clear();
  for (const auto& name : file->data.texture_names) {
    LayoutTextureEntry e;
    e.number = name_to_id(name.data());
    e.texture = e.number >= 0 ? find_texture(static_cast<std::uint32_t>(e.number)) : nullptr;
    // An entry is added even when no texture is found, so that positions keep matching the texture
    // indexes in the parts.
    file->textures.push_back(e);
  }
}

void refresh_all_layout_textures() {
  // Looks every name up again, so entries that were null or out of date take the texture
  // registered at this moment.
  for (LayoutFile* f = g_layouts.first; f; f = f->next) refresh_layout_textures(f);
}

RegisteredTexture* layout_texture(const LayoutFile* file, int i) {
  // A null result is a normal case: draw_layout_parts then draws the part without a texture.
  if (!file || i < 0 || static_cast<std::size_t>(i) >= file->textures.size()) return nullptr;
  return file->textures[static_cast<std::size_t>(i)].texture;
}

const LayoutSet* layout_set(const LayoutFile* file, int n) {
  if (!file || n < 0 || static_cast<std::size_t>(n) >= file->data.sets.size()) return nullptr;
  // Points into the file's own storage, so the result lasts as long as the file.
  return &file->data.sets[static_cast<std::size_t>(n)];
}

const LayoutKey* layout_key(const LayoutFile* file, int n, int a) {
  const LayoutSet* s = layout_set(file, n);
  if (!s || a < 0 || static_cast<std::size_t>(a) >= s->keys.size()) return nullptr;
  return &s->keys[static_cast<std::size_t>(a)];
}

// Drops the list heads without freeing what they lead to, and leaves the colour table as it is.
void reset_layout_lists() {
  g_layouts.first = g_layouts.last = nullptr;
  g_layouts.packs_first = g_layouts.packs_last = nullptr;
  g_layouts.instances_first = g_layouts.instances_last = nullptr;
}

// Copies count entries of four bytes, so 3 entries take 12 bytes. A count of zero or less, or a
// null table, empties it. Pointers handed out by layout_colour_table_entry do not survive this
// call.
void set_layout_colour_table(int count, const std::uint8_t* table) {
  if (count <= 0 || !table) {
    g_layouts.colours.clear();
    return;
  }
  g_layouts.colours.assign(table, table + 4 * count);
}

int layout_colour_table_count() { return static_cast<int>(g_layouts.colours.size() / 4); }

const std::uint8_t* layout_colour_table_entry(int i) {
  if (i < 0 || i >= layout_colour_table_count()) return nullptr;
  return g_layouts.colours.data() + 4 * i;
}

// ------------------------------------------------------------ instances

namespace {

LayoutInstance* make_instance(LayoutFile* file, bool with_update) {
  if (!file) return nullptr;
  auto* in = new LayoutInstance{};
  in->file = file;
  // A file without sets still yields an instance, but one with no set, key or frame; updating and
  // drawing it return early.
  if (!file->data.sets.empty()) {
    in->set_index = 0;
    // The set must be in place before the key is selected, because the draw size is computed from
    // the set's texture count.
    in->set = &file->data.sets[0];
    select_layout_key(in, 0);
  }
  in->draw_entry = create_draw_entry();
  set_draw_entry_callback(in->draw_entry, in, draw_layout_parts);
  // Without an update entry, the owner has to call layout_instance_frame itself, as nested_update
  // does.
  if (with_update) in->update_entry = add_update_entry(in, instance_update);
  register_layout_instance(in);
  // Appends the instance to the file's own list, which destroy_layout_file relies on to find it.
  in->file_previous = file->last_instance;
  if (file->last_instance) file->last_instance->file_next = in;
  else file->first_instance = in;
  file->last_instance = in;
  ++file->instance_count;
  return in;
}

std::int32_t draw_size_of(const LayoutFrame* frame, const LayoutSet* set) {
  if (!frame || frame->parts.empty()) return 0;
  std::int32_t vertices = 0;
  for (const LayoutPart& p : frame->parts) vertices += p.vertex_count;
  // A frame without parts needs 0, but one whose parts have no vertices still gets 16.
  if (vertices == 0) return 16;
  const std::int32_t textures = set ? static_cast<std::int32_t>(set->textures.size()) : 0;
  // With one part of 4 vertices and a set of 2 textures this is 96 + 576 + 16 * (12 + 1 + 3) =
  // 928.
  return 96 + 288 * textures + 16 * (3 * vertices + static_cast<std::int32_t>(frame->parts.size()) + 3);
}

}  // namespace

LayoutInstance* create_layout_instance(LayoutFile* file) { return make_instance(file, true); }
LayoutInstance* create_layout_instance_static(LayoutFile* file) { return make_instance(file, false); }

void free_layout_instance(LayoutInstance* in) {
  if (!in) return;
  // Items go first, while the instance they name as owner still exists; their callbacks also free
  // the labels, sprite groups and nested instances they hold.
  free_layout_items(in);
  LayoutFile* file = in->file;
  if (file) {
    // Takes the instance out of the file's list, moving the list's head or tail when it stood at
    // an end.
    if (in->file_previous) in->file_previous->file_next = in->file_next;
    else file->first_instance = in->file_next;
    if (in->file_next) in->file_next->file_previous = in->file_previous;
    else file->last_instance = in->file_previous;
    --file->instance_count;
  }
  unregister_layout_instance(in);
  if (in->draw_entry) free_draw_entry(in->draw_entry);
  if (in->update_entry) remove_update_entry(in->update_entry);
  delete in;
}

// Makes key n of the current set current and prepares buffers for its frame. A missing key returns
// 0 and changes nothing. Callers with attached items must follow up with reattach_layout_items, as
// set_layout_animation does.
int select_layout_key(LayoutInstance* in, int n) {
  if (!in) return 0;
  const LayoutKey* key = layout_key(in->file, in->set_index, n);
  if (!key) return 0;
  in->key = key;
  in->key_index = static_cast<std::int16_t>(n);
  in->frame = &in->file->data.frames[key->frame];
  in->frame_counter = 0;
  // The list of work buffers grows but does not shrink, so it can be longer than the frame's part
  // list; loops over it are bounded by both sizes.
  if (in->work.size() < in->frame->parts.size()) in->work.resize(in->frame->parts.size());
  for (std::size_t i = 0; i < in->frame->parts.size(); ++i) {
    const std::size_t n = in->frame->parts[i].vertex_count;
    // Buffers of the right length are reused with their old contents, which the next placement
    // overwrites because all dirty bits are set below.
    if (in->work[i].projected.size() != n) {
      in->work[i].projected.assign(n, ConsoleVertex{});
      in->work[i].uvs.assign(2 * n, 0.0f);
    }
  }
  in->draw_size = draw_size_of(in->frame, in->set);
  in->dirty = 255;
  return 1;
}

int set_layout_set(LayoutInstance* in, int n) {
  if (!in || !layout_set(in->file, n)) return 0;
  in->set_index = n;
  in->set = layout_set(in->file, n);
  // The key index carries over: at key 3, the new set also starts at its key 3 if it has one.
  select_layout_key(in, in->key_index);  // keeps the old frame when the key is missing
  // Changing the set stops playback; state 2 has to be set again to resume.
  in->play_state = 0;
  in->direction = 0;
  in->dirty = 255;
  return 1;
}

void set_layout_animation(LayoutInstance* in, int n) {
  if (!in) return;
  in->frame_counter = 0;
  // Selecting the current key again merely restarts its time, with no new placement and no check
  // of the items.
  if (n == in->key_index) return;
  // Items may hold anchors of the frame just left, so they are matched against the new one.
  if (select_layout_key(in, n)) reattach_layout_items(in);
}

void set_layout_visible(LayoutInstance* in, int visible) {
  if (in) in->visible = static_cast<std::uint8_t>(visible);
}
void set_layout_layer(LayoutInstance* in, int layer) {
  if (in) in->layer = static_cast<std::uint8_t>(layer);
}
void set_layout_option_a(LayoutInstance* in, int direction) {
  if (in) in->direction = static_cast<std::uint8_t>(direction);
}
void set_layout_option_b(LayoutInstance* in, int mode) {
  if (in) in->colour_mode = static_cast<std::uint8_t>(mode);
}
void set_layout_alpha(LayoutInstance* in, int alpha) {
  if (in) in->alpha_factor = static_cast<std::uint8_t>(alpha);
}

void set_layout_play_mode(LayoutInstance* in, int state) {
  if (!in) return;
  in->play_state = static_cast<std::uint8_t>(state);
  // Starting playback gives the current key its full duration again; it does not go back to key 0.
  if (state == 2) in->frame_counter = 0;
}

void set_layout_position(LayoutInstance* in, const float* p) {
  if (!in || !p) return;
  // An unchanged position leaves the dirty bits alone, which spares transforming every vertex
  // again.
  if (in->position[0] == p[0] && in->position[1] == p[1] && in->position[2] == p[2]) return;
  for (int i = 0; i < 3; ++i) in->position[i] = p[i];
  // Bit 0 asks for positions to be recomputed and bit 1 for texture coordinates; moving needs just
  // the first.
  in->dirty |= 1;
}

void set_layout_depth(LayoutInstance* in, float depth) {
  if (!in || in->position[2] == depth) return;
  in->position[2] = depth;
  in->dirty |= 1;
}

void set_layout_scale(LayoutInstance* in, const float* s) {
  // The comparison is bytewise, so 0.0 and -0.0 count as different and cause one extra placement.
  if (!in || !s || std::memcmp(in->scale, s, sizeof in->scale) == 0) return;
  std::memcpy(in->scale, s, sizeof in->scale);
  in->dirty |= 1;
}

void set_layout_rotation(LayoutInstance* in, const float* r) {
  if (!in || !r || std::memcmp(in->rotation, r, sizeof in->rotation) == 0) return;
  std::memcpy(in->rotation, r, sizeof in->rotation);
  in->dirty |= 1;
}

namespace {
// Colours are kept in a range where 128 means full: 255 becomes 128, 254 becomes 127 and 100
// becomes 50. full_range reverses this when drawing, though an odd value such as 101 comes back as
// 100.
std::uint8_t half_range(std::uint8_t c) { return c == 255 ? 128 : static_cast<std::uint8_t>(c / 2); }
}  // namespace

void set_layout_colour(LayoutInstance* in, const std::uint8_t* rgba) {
  if (!in || !rgba) return;
  for (int i = 0; i < 4; ++i) in->colour[i] = half_range(rgba[i]);
  in->colour_factor = 1.0f;
}

// Shows only in colour modes 1 and 2; the other known modes, 0 and 3, take alpha from the part.
void set_layout_colour_alpha(LayoutInstance* in, std::uint8_t alpha) {
  if (in) in->colour[3] = half_range(alpha);
}

void get_layout_position(const LayoutInstance* in, float* out) {
  if (!in || !out) return;
  for (int i = 0; i < 3; ++i) out[i] = in->position[i];
}

float layout_depth(const LayoutInstance* in) { return in ? in->position[2] : 0.0f; }
int layout_visible(const LayoutInstance* in) { return in ? in->visible : 0; }
int layout_animation_index(const LayoutInstance* in) { return in ? in->key_index : 0; }
// Without an instance the answer is 3, which differs from both stopped (0) and playing (2).
int layout_play_mode(const LayoutInstance* in) { return in ? in->play_state : 3; }
int layout_key_count(const LayoutInstance* in) {
  return in && in->set ? static_cast<int>(in->set->keys.size()) : 0;
}
float layout_depth_min(const LayoutInstance* in) { return in ? in->depth_extent[0] : 0.0f; }

const LayoutAnchor* layout_part_rect(const LayoutInstance* in, float* out, int id) {
  if (!in) return nullptr;
  const LayoutAnchor* a = anchor_by_id(in->frame, id);
  // With a null out this serves as a plain test for the anchor.
  if (!a || !out) return a;
  // Gives x, y, width and height. Origin 80, anchor x 24 and position 100 make 5 + 1.5 + 100 =
  // 106.5. The instance's scale and rotation are not applied.
  out[0] = in->frame->origin[0] / 16.0f + a->x / 16.0f + in->position[0];
  out[1] = in->frame->origin[1] / 16.0f + a->y / 16.0f + in->position[1];
  out[2] = a->width / 16.0f;
  out[3] = a->height / 16.0f;
  return a;
}

float layout_part_depth(const LayoutInstance* in, int id) {
  if (!in) return 0.0f;
  const LayoutAnchor* a = anchor_by_id(in->frame, id);
  if (!a) return 0.0f;
  // Depths are whole units, not sixteenths, so nothing is divided here.
  return in->position[2] + static_cast<float>(in->frame->origin[2]) + static_cast<float>(a->depth);
}

// The number is the text part's id, not its index. The rectangle is relative to the frame: neither
// its origin nor the instance's position is added.
const LayoutTextPart* layout_part_rect_by_index(const LayoutInstance* in, int id, float* out) {
  const LayoutTextPart* t = in ? text_part_by_id(in->frame, id) : nullptr;
  if (t && out) {
    out[0] = t->x / 16.0f;
    out[1] = t->y / 16.0f;
    out[2] = t->width / 16.0f;
    out[3] = t->height / 16.0f;
  }
  return t;
}

std::int32_t layout_part_text_id(const LayoutInstance* in, int id) {
  const LayoutTextPart* t = in ? text_part_by_id(in->frame, id) : nullptr;
  // A text id of 0xFFFFFFFF also converts to -1 and cannot be told from a missing part.
  return t ? static_cast<std::int32_t>(t->text_id) : -1;
}

int layout_part_format(const LayoutInstance* in, int id) {
  const LayoutTextPart* t = in ? text_part_by_id(in->frame, id) : nullptr;
  return t ? (t->format & 7) : 4;
}

// ------------------------------------------------------------- playback

void update_layout_instance(LayoutInstance* in, bool submit) {
  if (!in || !in->visible || !in->set) return;
  const bool running = (switch_word_2d() & 2) != 0;
  const bool playing = in->play_state == 2 && running;
  // Stepping comes before the dirty bits are read, so a new key is placed and drawn in the same
  // frame.
  if (playing) step_layout_key(in);
  // Items receive the changes of this frame, before placement clears them.
  const std::uint8_t changes = in->dirty;
  if (in->dirty & 3) {
    place_layout_parts(in);
    cull_layout_parts(in);
    in->dirty &= static_cast<std::uint8_t>(~3u);
  }
  // Submitted after placement, which computes the sort depth used here.
  if (submit && in->draw_entry) submit_draw_entry(in->draw_entry, in->layer, static_cast<std::uint32_t>(in->draw_size), in->sort_depth);
  for (LayoutItem* item = in->first_item; item;) {
    // The next item is read before the call, so an update may remove its own item.
    LayoutItem* next = item->next;
    item->dirty = changes;
    if (item->update) item->update(item);
    item = next;
  }
  // Counted after the key has been shown: a key of duration 3 is seen with the counter at 0, 1 and
  // 2, and the step comes when it reaches 3. A key stepped to in this call has its first frame
  // counted here.
  if (playing) ++in->frame_counter;
  in->dirty = 0;
}

void place_layout_parts(LayoutInstance* in) {
  if (!in || !in->frame) return;
  const LayoutFrame* f = in->frame;
  const float origin[4] = {f->origin[0] / 16.0f + in->position[0], f->origin[1] / 16.0f + in->position[1],
                           static_cast<float>(f->origin[2]) + in->position[2], static_cast<float>(f->origin[3])};
  // The whole instance sorts by frame origin plus position; depth offsets of single parts do not
  // enter.
  in->sort_depth = origin[2];
  in->depth_extent[0] = in->depth_extent[1] = 0.0f;
  bool first = true;
  for (std::size_t i = 0; i < f->parts.size() && i < in->work.size(); ++i) {
    const LayoutPart& p = f->parts[i];
    LayoutWork& w = in->work[i];
    const float offset[4] = {p.offset[0] / 16.0f + origin[0], p.offset[1] / 16.0f + origin[1],
                             static_cast<float>(p.offset[2]) + origin[2], origin[3]};
    if (in->dirty & 1) {
      transform_packed_points(w.projected.data(), p.vertices.data(), offset, in->scale, in->rotation, p.vertex_count);
      float extent[2];
      // This takes no argument saying which points are meant, so it must directly follow the
      // transform of this part.
      get_depth_extent(extent);
      // The first part sets both limits outright. Compared with the starting 0 instead, parts
      // lying at depths 5 to 9 would report a minimum of 0.
      if (first || extent[0] < in->depth_extent[0]) in->depth_extent[0] = extent[0];
      if (first || extent[1] > in->depth_extent[1]) in->depth_extent[1] = extent[1];
      first = false;
    }
    if (in->dirty & 2) offset_packed_uvs(w.uvs.data(), p.uvs.data(), nullptr, p.vertex_count);
  }
}

void cull_layout_parts(LayoutInstance* in) {
  // A part is hidden when all its triangles face away; one facing triangle is enough to keep the
  // whole strip. This reads the projected points, so it has to run after place_layout_parts.
  if (!in || !in->frame) return;
  for (std::size_t i = 0; i < in->frame->parts.size() && i < in->work.size(); ++i) {
    const LayoutPart& p = in->frame->parts[i];
    LayoutWork& w = in->work[i];
    w.culled = 0;
    if (!p.cull || p.vertex_count < 3) continue;
    w.culled = 1;
    // In a strip the winding flips with each triangle, so the parity of j tells the test which
    // direction to expect. A strip of 4 vertices is tested at j = 0 and j = 1.
    for (int j = 0; j + 2 < p.vertex_count; ++j)
      if (!is_back_facing(&w.projected[static_cast<std::size_t>(j)], j & 1)) {
        w.culled = 0;
        break;
      }
  }
}

namespace {
std::uint8_t full_range(int c) { return c >= 128 ? 255 : static_cast<std::uint8_t>(2 * c); }
}  // namespace

void draw_layout_parts(void* owner) {
  auto* in = static_cast<LayoutInstance*>(owner);
  if (!in || !in->visible || !in->frame || !in->file) return;
  plat::Direct3DDevice8* d = get_d3d_device();
  if (!d) return;
  d->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
  d->SetVertexShader(kFvfColourTex2D);
  set_2d_render_preset(0);
  set_2d_render_preset(6);
  const int factor = in->alpha_factor;
  // Stays in the half range: a stored alpha of 128 with factor 128 gives 64, which full_range
  // turns into 128.
  const int inst_alpha = in->colour[3] * factor / 255;
  for (std::size_t i = 0; i < in->frame->parts.size() && i < in->work.size(); ++i) {
    const LayoutPart& p = in->frame->parts[i];
    const LayoutWork& w = in->work[i];
    if (w.culled || p.vertex_count < 3) continue;
    // The index refers to the file's texture table, not to the texture list of the set.
    RegisteredTexture* t = layout_texture(in->file, p.texture);
    if (t && t->image) {
      // The handle is fetched anew for each draw, so it follows the image's current texture.
      t->handle = image_texture_number(t->image);
      const auto n = static_cast<std::uint32_t>(t->handle);
      bind_texture(n, n);
    } else {
      // Unbinds the texture, or this part would be drawn with the one the previous part left
      // bound.
      d->SetTexture(0, nullptr);
    }
    std::vector<Vertex2D> v(p.vertex_count);
    for (std::size_t k = 0; k < v.size(); ++k) {
      const std::uint8_t* pc = p.vertex_colours ? &p.colours[4 * k] : p.colour;
      int rgb[3], a;
      // Mode 0 takes colour and alpha from the part, 1 takes both from the instance, 2 mixes part
      // colour with instance alpha, and 3 mixes instance colour with part alpha.
      const bool inst_rgb = in->colour_mode == 1 || in->colour_mode == 3;
      for (int c = 0; c < 3; ++c) rgb[c] = inst_rgb ? in->colour[c] : pc[c];
      a = (in->colour_mode == 0 || in->colour_mode == 3) ? pc[3] * factor / 255 : inst_alpha;
      const std::uint8_t out[4] = {full_range(rgb[0]), full_range(rgb[1]), full_range(rgb[2]), full_range(a)};
      float pos[4];
      console_vertex_position(w.projected[k], pos);
      v[k] = {pos[0], pos[1], pos[2], pos[3], d3d_colour(out), w.uvs[2 * k], w.uvs[2 * k + 1]};
    }
    // A strip of n vertices makes n - 2 triangles, so 4 vertices give 2. Parts with fewer than 3
    // were skipped above, which keeps the count from going below 1.
    d->DrawPrimitiveUP(plat::D3DPT_TRIANGLESTRIP, static_cast<std::uint32_t>(v.size() - 2), v.data(), sizeof(Vertex2D));
  }
}

void layout_instance_frame(LayoutInstance* in) { update_layout_instance(in, true); }
void update_layout_instance_quiet(LayoutInstance* in) { update_layout_instance(in, false); }

void step_layout_key(LayoutInstance* in) {
  if (!in || !in->key) return;
  // A key of duration 0 shows for one frame, like a key of duration 1.
  const int duration = in->key->duration ? in->key->duration : 1;
  if (in->frame_counter < duration) return;
  // Direction 0 plays forwards and any other value backwards.
  if (in->direction == 0) next_layout_key(in);
  else previous_layout_key(in);
}

void next_layout_key(LayoutInstance* in) {
  if (!in || !in->set) return;
  const int count = static_cast<int>(in->set->keys.size());
  if (in->key_index < count - 1) {
    set_layout_animation(in, in->key_index + 1);
  } else if (in->set->end_mode == 1) {
    in->play_state = 0;
    in->frame_counter = 0;
  } else {
    // In a set with one key this selects the key already shown, which just restarts its counter.
    set_layout_animation(in, 0);
  }
}

void previous_layout_key(LayoutInstance* in) {
  if (!in || !in->set) return;
  const int count = static_cast<int>(in->set->keys.size());
  if (in->key_index > 0) {
    // Mirrors next_layout_key: end mode 1 stops on key 0, while other modes wrap, so in a set of 5
    // keys 0 is followed by 4.
    set_layout_animation(in, in->key_index - 1);
  } else if (in->set->end_mode == 1) {
    in->play_state = 0;
    in->frame_counter = 0;
  } else {
    set_layout_animation(in, count - 1);
  }
}

// Kind 0 takes an index into the parts, while kinds 1 and 2 take the id of a text part or an
// anchor. The caller must cast the result to the type that goes with the kind.
const void* find_layout_element(const LayoutInstance* in, int kind, int n) {
  if (!in || !in->frame) return nullptr;
  switch (kind) {
    case 0:
      return n >= 0 && static_cast<std::size_t>(n) < in->frame->parts.size() ? &in->frame->parts[static_cast<std::size_t>(n)]
                                                                             : nullptr;
    case 1: return text_part_by_id(in->frame, n);
    case 2: return anchor_by_id(in->frame, n);
    default: return nullptr;
  }
}

LayoutItem* add_layout_item(LayoutInstance* in) {
  if (!in) return nullptr;
  auto* item = new LayoutItem{};
  item->owner = in;
  // Items are added at the end and so are updated in the order they were attached. The caller
  // fills in the kind, id, object and callbacks.
  link_last(in->first_item, in->last_item, item);
  ++in->item_count;
  return item;
}

// Deletes the item's record but not its object, which the free callback has to release beforehand.
// The item pointer is invalid afterwards.
void remove_layout_item(LayoutItem* item) {
  if (!item || !item->owner) return;
  LayoutInstance* in = item->owner;
  unlink_node(in->first_item, in->last_item, item);
  --in->item_count;
  delete item;
}

namespace {
// Frees the item through its free callback, or plainly without one.
void drop_item(LayoutItem* item) {
  // The callback must itself end in remove_layout_item; otherwise free_layout_items would meet the
  // same first item forever.
  if (item->free) item->free(item);
  else remove_layout_item(item);
}
}  // namespace

void free_layout_items(LayoutInstance* in) {
  if (!in) return;
  while (in->first_item) drop_item(in->first_item);
}

void reattach_layout_items(LayoutInstance* in) {
  if (!in) return;
  for (LayoutItem* item = in->first_item; item;) {
    // Dropping an item deletes it, so its successor is read first.
    LayoutItem* next = item->next;
    if (item->kind == 0) {
      // Labels search for their part by id at each placement, so here it is enough that the new
      // frame has one.
      if (!text_part_by_id(in->frame, item->id)) drop_item(item);
    } else {
      // Sprite groups and nested instances keep an anchor pointer, which must move to the new
      // frame's anchor with the same id.
      item->anchor = anchor_by_id(in->frame, item->id);
      if (!item->anchor) drop_item(item);
    }
    item = next;
  }
}

namespace {
void nested_update(LayoutItem* item) {
  auto* nested = static_cast<LayoutInstance*>(item->object);
  LayoutInstance* in = item->owner;
  // The child is moved when the parent's position bit is set; its own frame call below runs
  // regardless, so it keeps playing while the parent stands still.
  if ((switch_word_2d() & 2) && (item->dirty & 1) && item->anchor) {
    const float p[4] = {item->anchor->x / 16.0f + in->position[0], item->anchor->y / 16.0f + in->position[1],
                        static_cast<float>(item->anchor->depth) + in->position[2], 0.0f};
    set_layout_position(nested, p);
  }
  layout_instance_frame(nested);
}
void nested_free(LayoutItem* item) {
  free_layout_instance(static_cast<LayoutInstance*>(item->object));
  remove_layout_item(item);
}
}  // namespace

LayoutItem* attach_layout_instance(LayoutInstance* in, LayoutFile* file, int anchor_id) {
  if (!in || !file) return nullptr;
  const LayoutAnchor* a = anchor_by_id(in->frame, anchor_id);
  if (!a) return nullptr;
  LayoutItem* item = add_layout_item(in);
  item->kind = 2;
  item->id = anchor_id;
  item->anchor = a;
  // The child gets no update entry of its own, since the parent's item loop drives it; with one it
  // would be updated twice a frame.
  item->object = create_layout_instance_static(file);
  item->update = nested_update;
  item->free = nested_free;
  return item;
}

void register_layout_instance(LayoutInstance* in) {
  // The check makes a second registration harmless, where linking the same node twice would
  // corrupt the list.
  if (in && !free_in_list(in)) link_last(g_layouts.instances_first, g_layouts.instances_last, in);
}

void unregister_layout_instance(LayoutInstance* in) {
  // An instance that is not in the list is left alone, so its links are not followed.
  if (in && free_in_list(in)) unlink_node(g_layouts.instances_first, g_layouts.instances_last, in);
}

LayoutInstance* first_layout_instance() { return g_layouts.instances_first; }

void reset_layout_state() {
  // Unlike reset_layout_lists, this clears the colour table too. Files, packs and instances still
  // in the lists are forgotten, not freed.
  g_layouts = LayoutState{};
}
