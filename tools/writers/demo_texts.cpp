// Text banks of the demo data. Every language archive carries these English
// texts until they are translated. Inline codes: byte 17 ("\x11") then a
// letter; "\x11j" + letter escapes to a controller button glyph.
#include "writers/demo_front_end.h"
#include "writers/demo_league.h"
#include "writers/demo_ui2d.h"
#include "writers/text_bank_writer.h"

namespace writers {

namespace {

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

std::vector<std::uint8_t> demo_text_bank_1(const DemoContext& context) {
  TextTableSpec guides = demo_league_texts();
  add_guide_texts(guides, context);
  return write_text_bank({table(1, {
                                       "Loading...",
                                       "Checking the save data...",
                                       "Saving. Do not switch off the computer.",
                                       "Save complete.",
                                       "Load complete.",
                                       "There is not enough free space to save.",
                                       "Yes",
                                       "No",
                                       "OK",
                                       "Cancel",
                                       "Back",
                                       "\x11ja Confirm   \x11jb Back",
                                       "Connect a controller and press any button.",
                                       "The save data is damaged and cannot be loaded.",
                                       "Overwrite the existing save data?",
                                   }),
                          guides});
}

std::vector<std::uint8_t> demo_text_bank_2(const DemoContext&) {
  TextTableSpec front = table(2, {
                                     "Exhibition Match",
                                     "Options",
                                     "Controller Settings",
                                     "Display Settings",
                                     "Sound Settings",
                                     "Quit Game",
                                     "Select your team",
                                     "Home",
                                     "Away",
                                     "Kick-off",
                                     "Formation",
                                     "Line-up",
                                     "Kit",
                                     "Stadium",
                                     "Weather",
                                     "Match Length",
                                     "Difficulty",
                                     "Use \x11jm to move and \x11jc to pass.",
                                 });
  // Entry 12 ("Kit") has a shorter form in entry 13 of the same table.
  front.entries.push_back({0x84, 0, "TEAM SELECT"});
  front.entries.push_back({0x85, 0, "KIT SELECT"});
  return write_text_bank({front});
}

}  // namespace writers
