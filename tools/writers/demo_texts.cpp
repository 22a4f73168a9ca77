// Text banks of the demo data. Every language archive carries these English
// texts until they are translated. Inline codes: byte 17 ("\x11") then a
// letter; "\x11j" + letter escapes to a controller button glyph.
#include <algorithm>

#include "writers/demo_competition.h"
#include "writers/demo_front_end.h"
#include "writers/demo_league.h"
#include "writers/demo_ui2d.h"
#include "writers/text_bank_writer.h"

namespace writers {

namespace {

// Ids are given by position, counting from 1, so the first text is entry 1 and the third is entry
// 3. Inserting or removing a text shifts the id of each one after it; add new texts at the end, or
// append entries with explicit ids where the numbering has gaps.
TextTableSpec table(std::uint16_t id, std::initializer_list<const char*> texts) {
  TextTableSpec t;
  t.id = id;
  std::uint16_t n = 1;
  for (const char* s : texts) t.entries.push_back({n++, 0, s});
  return t;
}

}  // namespace

std::vector<std::uint8_t> demo_text_bank_0(const DemoContext&) {
  return write_text_bank({table(0, {
                                       "KICKVALE 5",
                                       "Press START button",
                                       "DEMO 2",
                                       "\xC2\xA9 Quorix Interactive. All clubs and players are fictional.",
                                   })});
}

// Builds two tables separately and joins them at the end. Neither is sorted here, so entries stay
// in the order they were appended.
std::vector<std::uint8_t> demo_text_bank_1(const DemoContext& context) {
  // The league texts supply the table itself, id included; the followed player's entry and the
  // guide texts are then added to that same table.
  TextTableSpec guides = demo_league_texts();
  // The camera settings' followed player.
  guides.entries.push_back({0x67, 0, "Player %d"});
  add_guide_texts(guides, context);
  // These fifteen texts take ids 1 to 15 (0x0F), so "Yes" is 7 and "No" is 8. The entries appended
  // below start at 0x16, which leaves 0x10 to 0x15 free: the list can grow by six texts before its
  // ids collide with them.
  TextTableSpec system = table(1, {
                                     "Loading...",
                                     "Checking the save data...",
                                     "Saving. Do not switch off the computer.",
                                     "Save complete.",
                                     "CONTROLLERS",
                                     "There is not enough free space to save.",
                                     "Yes",
                                     "No",
                                     "OK",
                                     "Fixed player",
                                     "Guest",
                                     "Coach",
                                     "Connect a controller and press any button.",
                                     "The save data is damaged and cannot be loaded.",
                                     "Overwrite the existing save data?",
                                 });
  // The side select: the fixed-player guide, the control toggle's caption
  // and the numbers of the switching control types 2..9.
  system.entries.push_back({0x16, 0, "Player"});
  system.entries.push_back({0x17, 0, "Cursor"});
  static const char* const kNumbers[8] = {"2", "3", "4", "5", "6", "7", "8", "9"};
  // The id is the control type plus 0x16: n = 0 gives 0x18 with "2", and n = 7 gives 0x1F with
  // "9". The cast is there because 0x18 + n is an int, which a braced initialiser does not narrow
  // implicitly.
  for (std::uint16_t n = 0; n < 8; ++n) system.entries.push_back({static_cast<std::uint16_t>(0x18 + n), 0, kNumbers[n]});
  return write_text_bank({system,
                          guides});
}

std::vector<std::uint8_t> demo_text_bank_2(const DemoContext&) {
  // Table 2: the captions and values of the match settings, and the screen
  // titles.
  TextTableSpec front;
  // The table is filled by hand because its ids have gaps, which positional numbering cannot
  // express.
  front.id = 2;
  // Each row carries its own id, so rows may stand in any order. They are copied without a
  // duplicate check, so an id must appear only once here.
  static const struct {
    std::uint16_t entry;
    const char* text;
  } kFront[] = {
      {0x00, "Day"},          {0x01, "Night"},         {0x03, "Summer"},       {0x04, "Winter"},
      {0x07, "Weather"},      {0x08, "Fine"},          {0x09, "Rain"},         {0x0A, "Match Length"},
      {0x0B, "5 min"},        {0x0C, "10 min"},        {0x0D, "15 min"},       {0x0E, "20 min"},
      {0x0F, "30 min"},       {0x10, "45 min"},        {0x11, "Computer"},     {0x17, "Injuries"},
      {0x19, "Tie-break"},    {0x21, "Crowd Chants"},  {0x22, "Stadium"},      {0x2C, "Fast"},
      {0x2D, "Game Speed"},   {0x4A, "Golden Goal"},   {0x4B, "Silver Goal"},  {0x4C, "Extra + Pens"},
      {0x4D, "Golden + Pens"}, {0x4E, "Silver + Pens"}, {0x54, "Season"},      {0x56, "Referee"},
      {0x57, "Time"},         {0x84, "TEAM SELECT"},   {0x85, "KIT SELECT"},   {0x86, "Normal"},
      {0x87, "None"},         {0x88, "Level 1"},       {0x89, "Level 2"},      {0x8A, "Level 3"},
      {0x8B, "Level 4"},      {0x8C, "Level 5"},       {0x8D, "MATCH SETTINGS"}, {0xA9, "Home Handicap"},
      {0xAA, "Away Handicap"}, {0xAB, "Fouls"},        {0xAD, "Cards"},        {0xAE, "Strict"},
      {0xAF, "Lenient"},      {0xB0, "Home Crowd"},    {0xB1, "Away Crowd"},   {0xB4, "Random"},
      {0xC5, "Player"},       {0xC6, "Goal"},          {0xDC, "None"},         {0xDD, "Extra Time"},
      {0xDE, "Penalties"},    {0xDF, "Short Loading"}, {0xE1, "Snow"},         {0xE3, "START MATCH"},
      {0xE4, "START MATCH"},  {0xE8, "Broadcast"},     {0xE9, "Wide"},         {0xEA, "Tele"},
      {0xEB, "High"},         {0xEC, "Low"},           {0xED, "Dynamic"},
      // The play-mode 5 settings and the stadium row's guides.
      {0x18, "Drill Level"},  {0x77, "Offside"},       {0x78, "Fouls"},        {0x79, "Attack"},
      {0x7A, "Time Limit"},   {0x7B, "Restart"},       {0x7C, "Left"},         {0x7D, "Right"},
      {0x7E, "Kick-off"},     {0x7F, "Where it stopped"}, {0xA3, "TRAINING"},  {0xDA, " s"},
      {0xE5, "Home stadium"}, {0xE6, "Away stadium"},  {0xE7, "Region"},
  };
  for (const auto& e : kFront) front.entries.push_back({e.entry, 0, e.text});
  for (const CompetitionText& c : competition_front_texts()) {
    // The rows above take precedence: a competition text with id 0x54 would be dropped because
    // "Season" already holds it. The search also covers competition texts added in earlier rounds,
    // so the first of two sharing an id is kept.
    const bool taken = std::any_of(front.entries.begin(), front.entries.end(),
                                   [&c](const TextEntrySpec& e) { return e.id == c.entry; });
    if (!taken) front.entries.push_back({c.entry, 0, c.text});
  }
  // Sorting has to follow both loops, since each appends out of id order. For example, 0x18 "Drill
  // Level" is listed after 0xED and moves here to between 0x17 and 0x19.
  std::sort(front.entries.begin(), front.entries.end(),
            [](const TextEntrySpec& a, const TextEntrySpec& b) { return a.id < b.id; });
  return write_text_bank({front});
}

}  // namespace writers
