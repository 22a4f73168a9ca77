// Built-in data of the 2D layer, each table in one place: the language
// key table, the kerning pairs, the button glyph texts and the escape
// letter maps, the texture-name table and the catalogue definitions.
#pragma once

#include <cstdint>

#include "ui2d/image_catalog.h"
#include "ui2d/names_2d.h"
#include "ui2d/text_reader.h"

constexpr int kButtonGlyphEntries = 23;
constexpr int kTextLanguages = 9;

// Entry i of the button glyph table; entries 17..19 have a text per
// language.
const char* button_glyph_text(int entry, int language);

// Letter maps of the table escapes (slots 0, 1, 3, 5, 6): glyph entry by
// letter ('a' first), -1 for a letter the slot does not handle.
const std::int8_t* escape_letter_map(int slot);
constexpr int kEscapeLetters = 26;
// Pad actions named by the letters a..l of the binding escape of slot 2,
// and the actions of slot 4 (-1: handled otherwise).
extern const std::int8_t kBindingEscapeActions[12];
extern const std::int8_t kPadEscapeActions[kEscapeLetters];
// Glyph entry of a controller button index (0..15).
int button_glyph_entry(int button);

// Kerning table of the fonts that have one (null for the others).
const KerningTable* kerning_table_for_font(int font);
extern const int kKernedFonts[9];

// The language key table: FileId of key row `key` in language column `column`.
std::uint32_t language_key_table(int key, int column);

extern const NameEntry kTextureNameTable[];
extern const CatalogDef kCatalogDefs[3];
