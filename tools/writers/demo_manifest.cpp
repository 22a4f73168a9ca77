/*
 * Builds the list of game files that the demo generates, each row pairing a file id with a
 * description and the function that produces the bytes. A fixed table holds the hand-listed rows,
 * append_table_rows derives the rows for motion sets, streams and chants from the game's own
 * tables, and demo_manifest joins both with the competition and environment rows on its first
 * call. The joined list then stays in memory, so find_demo_file can hand out pointers into it.
 * Loose files are kept apart, keyed by a name instead of an id. Both fixed tables end in an empty
 * row that the accessors cut off, so new rows go above it.
 */
#include "writers/demo_manifest.h"

#include <array>
#include <map>
#include <utility>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/scene_models.h"
#include "match/motion/motion_table.h"
#include "sound/crowd_chants.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "writers/demo_characters.h"
#include "writers/demo_competition.h"
#include "writers/demo_environment.h"
#include "writers/demo_front_end.h"
#include "writers/demo_hud.h"
#include "writers/demo_gallery.h"
#include "writers/demo_pause.h"
#include "writers/demo_team_settings.h"
#include "writers/demo_previews.h"
#include "writers/demo_result.h"
#include "writers/demo_league.h"
#include "writers/demo_title.h"
#include "writers/demo_sound.h"
#include "writers/demo_ui2d.h"
#include "writers/humanoid_writer.h"
#include "writers/demo_motions.h"
#include "writers/movie_writer.h"
#include "writers/scene_script_writer.h"
#include "writers/scene_shot_writer.h"
#include "writers/scene_camera_writer.h"
#include "writers/scene_prop_writer.h"
#include "filesys/resource_slots.h"
#include "presentation/scenes/scene_shot_file.h"

namespace writers {

namespace {

// One row per file. Partitions: 0 common sound, 1 common text, 2 language
// sound, 3 language text (written once per language with its code).
const DemoFileRow kDemoManifest[] = {
    // --- 2D layer: fonts, text banks, texture packs, catalogues, layouts
    {0x101d3, "font 1 \"ars\"", demo_font<1>},
    {0x101d4, "font 2 \"atl\"", demo_font<2>},
    {0x101d8, "font 3 \"brm\"", demo_font<3>},
    {0x101d7, "font 4 \"bri\"", demo_font<4>},
    {0x101da, "font 5 \"chm\"", demo_font<5>},
    {0x101d9, "font 6 \"chi\"", demo_font<6>},
    {0x101db, "font 7 \"edm\"", demo_font<7>},
    {0x101dd, "font 8 \"frm\"", demo_font<8>},
    {0x101dc, "font 9 \"fri\"", demo_font<9>},
    {0x101e0, "font 10 \"gcs\"", demo_font<10>},
    {0x101df, "font 11 \"gcm\"", demo_font<11>},
    {0x101de, "font 12 \"gcl\"", demo_font<12>},
    {0x101e6, "font 13 \"kkm\"", demo_font<13>},
    {0x101e5, "font 14 \"kki\"", demo_font<14>},
    {0x101e8, "font 15 \"mcs\"", demo_font<15>},
    {0x101e7, "font 16 \"mcm\"", demo_font<16>},
    {0x101ea, "font 17 \"nem\"", demo_font<17>},
    {0x101e9, "font 18 \"nei\"", demo_font<18>},
    {0x101ec, "font 19 \"sem\"", demo_font<19>},
    {0x101eb, "font 20 \"sei\"", demo_font<20>},
    {0x101ee, "font 21 \"sfs\"", demo_font<21>},
    {0x101ed, "font 22 \"sfm\"", demo_font<22>},
    {0x10015, "font 23 \"wkm\" (menus)", demo_font<23>},
    {0x101f1, "font 24 \"wkl\"", demo_font<24>},
    {0x10014, "font 25 \"wkb\" (with the button icons)", demo_font<25>},
    {0x101d6, "font 26 \"blm\"", demo_font<26>},
    {0x101e1, "font 27 \"gnl\"", demo_font<27>},
    {0x101e2, "font 28 \"gnm\"", demo_font<28>},
    {0x101e3, "font 29 \"ipl\"", demo_font<29>},
    {0x101e4, "font 30 \"ipm\"", demo_font<30>},
    {0x101d5, "font 31 \"bll\"", demo_font<31>},
    {0x101d0, "image catalogue flag_2020", demo_flags_small},
    {0x101d2, "image catalogue flag_4040", demo_flags_large},
    {0x30000, "texture pack: interface sheet 20000, position labels 20001, button icons 20002, card sheet 20003, HUD sheets 20160 and 20161", demo_interface_pack},
    {0x30001, "text bank 0: title texts", demo_text_bank_0},
    {0x30002, "text bank 1: system texts", demo_text_bank_1},
    {0x30003, "text bank 2: front-end texts", demo_text_bank_2},
    {0x10020, "layout 65568: loading indicator", demo_loading_layout},
    {kLoadingPicturePack, "texture pack: loading picture 20322 (language text key 105)", demo_loading_picture_pack},
    {0x1001c, "layout 65564: help line frame", demo_help_frame_layout},
    {0x1001a, "layout 65562: markers", demo_marker_layout},
    {0x1001d, "layout 0x1001d: help bar cursor", demo_message_cursor_layout},
    // --- front end: shared menu layouts, language bundles, menu texts
    {0x1001e, "layout 65566: menu header bands", demo_menu_header_layout},
    {0x1001b, "layout 65563: menu header of type 6", demo_menu_band_layout},
    {0x10289, "layout 0x10289: team strength chart", demo_strength_chart_layout},
    {0x102c2, "layout 0x102c2: option list (spare)", demo_menu_spare_layout},
    {0x102c6, "layout 0x102c6: view options outside the front end", demo_view_options_layout},
    {0x102cc, "layout bundle: English menus", demo_menu_bundle},
    {0x102cd, "layout bundle: French menus", demo_menu_bundle},
    {0x102ce, "layout bundle: German menus", demo_menu_bundle},
    {0x102cf, "layout bundle: Italian menus", demo_menu_bundle},
    {0x102d1, "layout bundle: Spanish menus", demo_menu_bundle},
    {0x102d0, "layout bundle: Japanese menus", demo_menu_bundle},
    {0x300ff, "text bank 19: menu texts", demo_text_bank_19},
    {0x3010e, "text bank 25: on-screen keyboard texts", demo_text_bank_25},
    {0x10300, "layout 0x10300: on-screen keyboard", demo_text_entry_layout},
    {text_entry_layout::kPackFile, "texture pack: on-screen keyboard key cap (language text key 243)",
     demo_text_entry_pack},
    {0x300f9, "text bank 17: controller option texts (pause menu)", demo_text_bank_17},
    {0x102c5, "layout 0x102c5: controller settings (pause menu)", demo_paused_pad_config_layout},
    {0x102d3, "layout 0x102d3: button configuration (pause menu)", demo_paused_button_config_layout},
    {0x102d4, "layout 0x102d4: device slots (pause menu)", demo_paused_device_slots_layout},
    {0x102c7, "layout 0x102c7: sound settings (pause menu)", demo_paused_sound_layout},
    {0x300fa, "texture pack: controller options backdrop (language text key 233, pause menu)",
     demo_paused_options_pack},
    {0x30100, "texture pack: sound settings cover (language text key 239, pause menu)", demo_paused_sound_pack},
    {0x300fe, "texture pack: menu plates, covers, backdrop and camera previews (language text key 237)",
     demo_menu_texture_pack},
    {0x300fd, "texture pack: main-menu overlay badges (language text key 236)", demo_menu_overlay_pack},
    {0x300fc, "texture pack: stadium pictures of the match settings (language text key 235)", demo_stadium_picture_pack},
    // --- in-match HUD: layouts of the display styles, the replay panel, texts
    {0x101F2, "layout 0x101F2: HUD score and clock (display style)", demo_hud_layout},
    {0x101F3, "layout 0x101F3: HUD score and clock (display style)", demo_hud_layout},
    {0x101F4, "layout 0x101F4: HUD score and clock (display style)", demo_hud_layout},
    {0x101F5, "layout 0x101F5: HUD score and clock (display style)", demo_hud_layout},
    {0x101F6, "layout 0x101F6: HUD score and clock (display style)", demo_hud_layout},
    {0x101F7, "layout 0x101F7: HUD score and clock (display style)", demo_hud_layout},
    {0x101F8, "layout 0x101F8: HUD score and clock (display style)", demo_hud_layout},
    {0x101F9, "layout 0x101F9: HUD score and clock (display style)", demo_hud_layout},
    {0x101FA, "layout 0x101FA: HUD score and clock (display style)", demo_hud_layout},
    {0x101FB, "layout 0x101FB: HUD score and clock (display style)", demo_hud_layout},
    {0x101FC, "layout 0x101FC: HUD score and clock (display style)", demo_hud_layout},
    {0x101FD, "layout 0x101FD: HUD score and clock (display style)", demo_hud_layout},
    {0x101FE, "layout 0x101FE: HUD score and clock (display style)", demo_hud_layout},
    {0x101FF, "layout 0x101FF: HUD score and clock (display style)", demo_hud_layout},
    {0x10200, "layout 0x10200: HUD score and clock (display style)", demo_hud_layout},
    {0x10204, "layout 0x10204: replay control panel", demo_replay_panel_layout},
    {0x100B6, "layout 0x100B6: overlay cards (display style)", demo_panel_layout},
    {0x100D4, "layout 0x100D4: overlay cards (display style)", demo_panel_layout},
    {0x100D5, "layout 0x100D5: overlay cards (display style)", demo_panel_layout},
    {0x100D6, "layout 0x100D6: overlay cards (display style)", demo_panel_layout},
    {0x100D7, "layout 0x100D7: overlay cards (display style)", demo_panel_layout},
    {0x100D8, "layout 0x100D8: overlay cards (display style)", demo_panel_layout},
    {0x100D9, "layout 0x100D9: overlay cards (display style)", demo_panel_layout},
    {0x100DA, "layout 0x100DA: overlay cards (display style)", demo_panel_layout},
    {0x100E8, "layout 0x100E8: overlay cards (display style)", demo_panel_layout},
    {0x100E9, "layout 0x100E9: overlay cards (display style)", demo_panel_layout},
    {0x100EA, "layout 0x100EA: overlay cards (display style)", demo_panel_layout},
    {0x100EB, "layout 0x100EB: overlay cards (display style)", demo_panel_layout},
    {0x100EC, "layout 0x100EC: overlay cards (display style)", demo_panel_layout},
    {0x100ED, "layout 0x100ED: overlay cards (display style)", demo_panel_layout},
    {0x100EE, "layout 0x100EE: overlay cards (display style)", demo_panel_layout},
    {0x30073, "text bank 11: period labels and HUD captions", demo_text_bank_11},
    // --- the gallery: credits, stadium tour, trophy room
    {kCreditsLayoutFile, "layout 0x102c3: the credits roll", demo_credits_layout},
    {kCreditsTextBankFile, "text bank 21: the credits", demo_credits_text_bank},
    {kCreditsPackFile, "texture pack: the credits' pictures (language text key 231)", demo_credits_pack},
    {kTourLayoutFile, "layout 0x102d5: the stadium tour's captions", demo_tour_layout},
    {kTrophyLayoutFile, "layout 0x102d8: the trophy room", demo_trophy_layout},
    {kTrophyModelFile, "the 19 trophy models", demo_trophy_models},
    {kTrophyTextureFile, "the trophies' environment textures", demo_trophy_textures},
    {kTrophyPackFile, "texture pack: the trophy room's picture (language text key 232)", demo_trophy_pack},
    // --- the pause menu
    {kPauseLayoutFile, "layout 0x10203: the pause menu and its screens", demo_pause_layout},
    {kPausePackFile, "texture pack: pause menu swatch (language text key 104)", demo_pause_pack},
    {kPauseTextBankFile, "text bank 12: pause menu, camera and controller texts", demo_pause_text_bank},
    {0x10205, "layout 0x10205: result screens", demo_result_layout},
    {kResultPackFile, "texture pack: the result screens' sheet 20326 (language text key 107)", demo_result_pack},
    {kReselectionPackFile, "texture pack: page icons of the reselection's team grids (language text key 108)",
     demo_reselection_pack},
    {0x30078, "text bank 13: result screen texts", demo_text_bank_13},
    // --- the team settings screen
    {kTeamSettingsTextBankFile, "text bank 10: team settings menus, notices and questions", demo_team_settings_text_bank},
    {kTeamSettingsPackFile, "texture pack: team settings background and sheets (language text key 83)",
     demo_team_settings_pack},

    // --- game data: boot files, team database, names, title pictures
    {0x10016, "players, squads and shirt numbers", write_boot_players_file},
    {0x10013, "team records and fixed kits", write_boot_team_records_file},
    {0x10012, "boot word table", write_boot_words_file},
    {0x10011, "per-team tables", write_boot_team_tables_file},
    {0x10019, "player names", write_player_name_file},
    {0x10018, "team tactics, taker and strategy rows", write_team_data_file},
    {0x10021, "match scene table", write_scene_table_file},
    {kStartupPicturePack, "texture pack: start-up pictures", write_startup_pictures_pack},
    {kTitlePicturePack, "texture pack: title picture", write_title_pack},

    // --- models, animation and characters
    {0x10308, "default pose list", write_startup_anim_list},
    {0x10010, "generated humanoid body and head", write_startup_models_a},
    {0x1111a, "drop-shadow meshes", write_startup_shadow_models},
    {0x1111b, "head-accessory meshes", write_startup_accessory_models},
    {0x1111c, "paired morph meshes", write_startup_morph_models},
    {0x10921, "base face blocks", write_startup_face_blocks},
    {0x1111d, "body-shape tables and light set-up lists", write_body_shape_file},
    {0x11197, "persistent texture list: drop shadow", write_shadow_texture_list},
    {0x11198, "persistent texture list", write_texture_list},
    {0x11199, "persistent texture list", write_texture_list},
    {0x1119a, "persistent texture list", write_texture_list},
    {0x1119b, "persistent texture list", write_texture_list},
    {0x1119c, "persistent texture list", write_texture_list},
    {0x1119d, "persistent texture list", write_texture_list},
    {0x1119e, "persistent texture list", write_texture_list},
    {0x1119f, "persistent texture list", write_texture_list},
    {0x111a0, "persistent texture list", write_texture_list},
    {0x111a1, "persistent texture list", write_texture_list},
    {0x111a2, "persistent texture list: kit and emblem palettes", write_character_texture_list},
    {0x10373, "face-animation table", write_face_anim_table},
    {0x10374, "face-animation table", write_face_anim_table},
    {0x10375, "face-animation table", write_face_anim_table},
    {0x10376, "face-animation table", write_face_anim_table},

    // --- characters: kits, glyph sheets, emblems, bodies, heads and faces
    // Composed kits: piece k of number n at kKitPieceBase[k] + n (pieces 1
    // to 4 at 2n + the base number, which is 0 in the generated entries).
    {kKitPieceBase[0], "kit base: shirt, shorts and socks", demo_kit_piece<KitPiece::Base>},
    {kKitPieceBase[1], "kit piece 1: none", demo_kit_piece<KitPiece::Empty>},
    {kKitPieceBase[1] + 2 * kDesignSleeves, "kit piece 1: sleeves", demo_kit_piece<KitPiece::Sleeves>},
    {kKitPieceBase[2], "kit piece 2: none", demo_kit_piece<KitPiece::Empty>},
    {kKitPieceBase[2] + 2 * kDesignStripes, "kit piece 2: stripes", demo_kit_piece<KitPiece::Stripes>},
    {kKitPieceBase[2] + 2 * kDesignHoops, "kit piece 2: hoops", demo_kit_piece<KitPiece::Hoops>},
    {kKitPieceBase[3], "kit piece 3: none", demo_kit_piece<KitPiece::Empty>},
    {kKitPieceBase[4], "kit piece 4: none", demo_kit_piece<KitPiece::Empty>},
    {kKitPieceBase[5], "kit piece 5: none", demo_kit_piece<KitPiece::Empty>},
    {kKitPieceBase[5] + kDesignShortsStripe, "kit piece 5: shorts stripe", demo_kit_piece<KitPiece::ShortsStripe>},
    {kKitPieceBase[6], "kit piece 6: none", demo_kit_piece<KitPiece::Empty>},
    {kKitPieceBase[6] + kDesignSockBand, "kit piece 6: sock band", demo_kit_piece<KitPiece::SockBand>},
    {kKitPieceBase[7], "kit piece 7: none", demo_kit_piece<KitPiece::Empty>},
    {kKitAccessoryBase + 0, "kit accessory 0: gloves", write_kit_accessory_file},
    {kKitAccessoryBase + 1, "kit accessory 1: gloves", write_kit_accessory_file},
    {kKitAccessoryBase + 2, "kit accessory 2: gloves", write_kit_accessory_file},
    {kKitAccessoryBase + 3, "kit accessory 3: gloves", write_kit_accessory_file},
    {kKitAccessoryBase + 4, "kit accessory 4: gloves", write_kit_accessory_file},
    {kKitAccessoryBase + 5, "kit accessory 5: gloves", write_kit_accessory_file},
    {0x10c60, "shirt number glyph sheet", write_number_sheet_file},
    {0x10c70, "shirt name glyph sheet", write_name_sheet_file},
    {0x1111f, "emblem layer pack", write_emblem_pack},
    {0x10e00, "kit-textured player body", write_kit_body_file},
    {0x10e01, "kit-textured player body", write_kit_body_file},
    {0x10e02, "kit-textured player body", write_kit_body_file},
    {0x10e03, "kit-textured player body", write_kit_body_file},
    {0x10e04, "officials' body", write_official_body_file},
    {kBodyFileBase + kSceneStaffBody, "scene staff's body (the stretcher bearers)", write_scene_staff_body_file},
    {0x11600, "ball mesh", write_ball_mesh_file},
    {0x11601, "ball texture", write_ball_texture_file},
    {0x11610, "officials' kit", write_official_kit_file},
    {0x11611, "officials' kit picture", write_official_kit_file},
    {0x10e80, "head 0", demo_head<0>}, {0x10e81, "head 1", demo_head<1>},
    {0x10e82, "head 2", demo_head<2>}, {0x10e83, "head 3", demo_head<3>},
    {0x10ee0, "generic head 0", demo_head<4>}, {0x10ee1, "generic head 1", demo_head<5>},
    {0x10ee2, "generic head 2", demo_head<6>}, {0x10ee3, "generic head 3", demo_head<7>},
    {0x10f00, "face 0", demo_face<0>}, {0x10f01, "face 1", demo_face<1>},
    {0x10f02, "face 2", demo_face<2>}, {0x10f03, "face 3", demo_face<3>},
    {0x10f20, "face 4", demo_face<4>}, {0x10f21, "face 5", demo_face<5>},
    {0x10f22, "face 6", demo_face<6>}, {0x10f23, "face 7", demo_face<7>},
    {0x11200, "face part 0 choice 0", demo_face_part<0, 0>}, {0x11204, "face part 0 choice 1", demo_face_part<0, 1>},
    {0x11208, "face part 0 choice 2", demo_face_part<0, 2>}, {0x1120c, "face part 0 choice 3", demo_face_part<0, 3>},
    {0x11280, "face part 1 choice 0", demo_face_part<1, 0>}, {0x11284, "face part 1 choice 1", demo_face_part<1, 1>},
    {0x11288, "face part 1 choice 2", demo_face_part<1, 2>}, {0x1128c, "face part 1 choice 3", demo_face_part<1, 3>},
    {0x11300, "face part 2 choice 0", demo_face_part<2, 0>}, {0x11304, "face part 2 choice 1", demo_face_part<2, 1>},
    {0x11308, "face part 2 choice 2", demo_face_part<2, 2>}, {0x1130c, "face part 2 choice 3", demo_face_part<2, 3>},
    {0x11380, "face part 3 choice 0", demo_face_part<3, 0>}, {0x11384, "face part 3 choice 1", demo_face_part<3, 1>},
    {0x11388, "face part 3 choice 2", demo_face_part<3, 2>}, {0x1138c, "face part 3 choice 3", demo_face_part<3, 3>},
    {0x11400, "face part 4 choice 0", demo_face_part<4, 0>}, {0x11404, "face part 4 choice 1", demo_face_part<4, 1>},
    {0x11408, "face part 4 choice 2", demo_face_part<4, 2>}, {0x1140c, "face part 4 choice 3", demo_face_part<4, 3>},
    {0x11480, "face part 5 choice 0", demo_face_part<5, 0>}, {0x11484, "face part 5 choice 1", demo_face_part<5, 1>},
    {0x11488, "face part 5 choice 2", demo_face_part<5, 2>}, {0x1148c, "face part 5 choice 3", demo_face_part<5, 3>},

    // --- motion banks
    {0x1030a, "motion bank 0: base motions 0-540", demo_motion_bank_0},
    {0x10309, "motion bank 1: base motions 541-1006", demo_motion_bank_1},
    {0x10307, "motion bank 2: scripted-event motions 1007-1207", demo_motion_bank_2},
    {0x10306, "motion bank 3: scene motions 1208-1433", demo_motion_bank_3},
    {0x1030b, "further scene motions 1506-1553", demo_scene_motion_bank},
    {0x1030c, "general scene motion set 1434-1481", demo_scene_set_bank},
    // the event scenes' motion files, one per scene kind, in bank slot 5
    {0x100a1, "event-scene motion file 65697 (motions 1434-1481)", demo_scene_set_bank},
    {0x100a2, "event-scene motion file 65698 (the team rows, motions 1434-1481)", demo_team_rows_bank_a},
    {0x100a3, "event-scene motion file 65699 (the team rows, motions 1434-1481)", demo_team_rows_bank_b},
    {0x100a4, "event-scene motion file 65700 (motions 1434-1481)", demo_scene_set_bank},
    {0x100a5, "event-scene motion file 65701 (motions 1434-1481)", demo_scene_set_bank},
    {0x100a6, "event-scene motion file 65702 (the walk-out, motions 1434-1481)", demo_walk_out_motion_bank},
    {0x100a7, "event-scene motion file 65703 (motions 1434-1481)", demo_scene_set_bank},
    {0x100a8, "event-scene motion file 65704 (motions 1434-1481)", demo_scene_set_bank},
    {0x100a9, "event-scene motion file 65705 (motions 1434-1481)", demo_scene_set_bank},
    {0x100aa, "event-scene motion file 65706 (motions 1434-1481)", demo_scene_set_bank},
    {0x100ab, "event-scene motion file 65707 (motions 1434-1481)", demo_scene_set_bank},
    {0x100ac, "event-scene motion file 65708 (motions 1434-1481)", demo_scene_set_bank},
    {0x100ad, "event-scene motion file 65709 (motions 1434-1481)", demo_scene_set_bank},
    {0x100ae, "event-scene motion file 65710 (motions 1434-1481)", demo_scene_set_bank},
    {0x100af, "event-scene motion file 65711 (motions 1434-1481)", demo_scene_set_bank},
    {0x100b0, "event-scene motion file 65712 (motions 1434-1481)", demo_scene_set_bank},
    {0x100b1, "event-scene motion file 65713 (motions 1434-1481)", demo_scene_set_bank},
    {0x100b2, "event-scene motion file 65714 (motions 1434-1481)", demo_scene_set_bank},
    {0x100b3, "event-scene motion file 65715 (motions 1434-1481)", demo_scene_set_bank},
    {0x100b4, "event-scene motion file 65716 (motions 1434-1481)", demo_scene_set_bank},
    {0x100b5, "event-scene motion file 65717 (motions 1434-1481)", demo_scene_set_bank},
    {kSceneShotFile, "event-scene camera shot table", demo_scene_shot_file},
    {kSceneScriptFile, "scene-camera script set", demo_scene_script_file},
    // the cut-scene camera banks, scene files read into resource slot 5
    {kSceneFileIdTable[134], "scene file 134: period-end scene camera bank", demo_scene_camera_file<134>},
    {kSceneFileIdTable[135], "scene file 135: period-end scene camera bank (a rule result)", demo_scene_camera_file<135>},
    {kSceneFileIdTable[136], "scene file 136: period-end scene camera bank (a rule's other outcomes)", demo_scene_camera_file<136>},
    {kSceneFileIdTable[140], "scene file 140: goal scene camera bank", demo_scene_camera_file<140>},
    {kSceneFileIdTable[151], "scene file 151: foul scene camera bank", demo_scene_camera_file<151>},
    {kSceneFileIdTable[152], "scene file 152: injury scene camera bank", demo_scene_camera_file<152>},
    {kSceneFileIdTable[153], "scene file 153: shoot-out camera bank", demo_scene_camera_file<153>},
    {kSceneFileIdTable[154], "scene file 154: flag scene camera bank", demo_scene_camera_file<154>},
    // the scene props: models read into resource slot 0, clips into slot 2
    {kSceneFileIdTable[25], "scene file 25: held flag", demo_held_flag_file},
    {kSceneFileIdTable[26], "scene file 26: held banner", demo_held_banner_file},
    {kSceneFileIdTable[27], "scene file 27: touch-line board", demo_side_board_file},
    {kSceneFileIdTable[20], "scene file 20: scene staff texture list", demo_scene_staff_texture_list<0>},
    {kSceneFileIdTable[21], "scene file 21: scene staff texture list", demo_scene_staff_texture_list<1>},
    {kSceneFileIdTable[22], "scene file 22: scene staff texture list", demo_scene_staff_texture_list<2>},
    {kSceneFileIdTable[23], "scene file 23: scene staff texture list", demo_scene_staff_texture_list<3>},
    {kSceneFileIdTable[34], "scene file 34: stretcher", demo_stretcher_file},
    {kSceneFileIdTable[35], "scene file 35: stretcher clips", demo_stretcher_clips},
    {kSceneFileIdTable[37], "scene file 37: held prop and board clips", demo_held_prop_clips},
    {kSceneFileIdTable[38], "scene file 38: photographers (warm)", demo_photographer_file},
    {kSceneFileIdTable[44], "scene file 44: photographers (cold)", demo_photographer_file},
    {kSceneFileIdTable[62], "scene file 62: team flag", demo_team_flag_file},
    {kSceneFileIdTable[63], "scene file 63: team flag (stadium environment)", demo_team_flag_file},
    {kSceneFileIdTable[88], "scene file 88: team flag clips", demo_team_flag_clips},
    // (the scene motion sets and motion packs follow from the key table)

    // --- sound banks and streams
    {make_file_id(1, 8953), "effect block 00_SYSTEM.tx", demo_sound_bank<0>},
    {make_file_id(1, 8954), "effect block 01_PLAY.tx", demo_sound_bank<1>},
    {make_file_id(1, 8955), "effect block 02_CL_GAME.tx", demo_sound_bank<2>},
    {make_file_id(1, 8956), "effect block 03_CM_GAME.tx", demo_sound_bank<3>},
    {make_file_id(1, 8957), "effect block 04_CS_GAME.tx", demo_sound_bank<4>},
    {make_file_id(1, 8958), "effect block 05_CZ_GAME.tx", demo_sound_bank<5>},
    {make_file_id(1, 8959), "effect block 06_RDC_YAJI.tx", demo_sound_bank<6>},
    {make_file_id(1, 8962), "instrument bank bank00.hx", demo_sound_bank<7>},
    {make_file_id(1, 8966), "instrument bank bank01.hx", demo_sound_bank<8>},
    {make_file_id(1, 8961), "wave file bank00.bx", demo_sound_bank<9>},
    {make_file_id(1, 8965), "wave file bank01.bx", demo_sound_bank<10>},
    {make_file_id(1, 8963), "start-up sound bank block", demo_boot_sound_bank},
    {make_file_id(1, 8978), "note-trigger file", demo_note_trigger_file},
    {make_file_id(1, 8995), "default stream", demo_default_stream},
    // (the streams follow from the game's stream tables, the chants from
    // the chant table)

    {0, nullptr, nullptr},
};

// These files are found by name and not by file id, which is why they have their own row type and
// never enter demo_manifest or find_demo_file. The null row must stay last: demo_loose_files drops
// exactly one element from the end, so a row placed after it would be the one lost, and the null
// row would reach the callers.
const DemoLooseFileRow kDemoLooseFiles[] = {
    // --- movies
    {"opmov", "opening movie", write_opening_movie},

    {nullptr, nullptr, nullptr},
};

// A writer for every motion-set key position and for every stream file the
// game can play, so their rows come from the game's own tables.
template <std::size_t... P>
constexpr std::array<DemoFileWriter, sizeof...(P)> motion_set_writers(std::index_sequence<P...>) {
  // The pack expands to one instantiation per position, so element 0 is demo_motion_set<0>,
  // element 1 is demo_motion_set<1> and so on. The position is a template argument because a row
  // stores a plain writer with no room for a number beside it; each instantiation carries its own
  // key position. The order must stay that of the index sequence, since append_table_rows looks
  // the writers up by position.
  return {demo_motion_set<static_cast<int>(P)>...};
}
// How many stream writers are instantiated, and so the first file number of partition 0 that gets
// no row from append_table_rows: numbers 0 to 371 are covered. If the stream, match or chant
// tables come to name a higher number, raise this past it. Each step adds one more instantiation
// of demo_stream, whether or not a table names that file.
constexpr int kStreamWriterFiles = 372;
// The stream counterpart of motion_set_writers, with one difference in what the index means: here
// it is the file number inside partition 0 itself, not a position in a key table. Numbers that no
// table names still get a writer, which simply goes unused, so the lookup by file number needs no
// translation.
template <std::size_t... F>
constexpr std::array<DemoFileWriter, sizeof...(F)> stream_writers(std::index_sequence<F...>) {
  // Element F is the writer for file number F, so element 37 is demo_stream<37>. The bounds test
  // in append_table_rows relies on the array starting at 0 and having no gaps.
  return {demo_stream<static_cast<int>(F)>...};
}

// The scene motion sets and motion packs of the key table; the streams that
// the sound system's stream numbers and the match sound name, and the chants
// of every chant base. A stream past the writers is left without a row,
// which the manifest's coverage test reports.
void append_table_rows(std::vector<DemoFileRow>& rows) {
  // The writers are worked out at compile time and held in static storage, so there is one for
  // each entry of the key table and the array's length follows kMotionKeyCount without a second
  // number to maintain. A key added to the table therefore gets a row by itself, provided
  // demo_motion_set can be instantiated for its position.
  static constexpr auto sets = motion_set_writers(std::make_index_sequence<kMotionKeyCount>());
  for (int p = 0; p < kMotionKeyCount; ++p) {
    // Both ends of the pack range are included, so the keys at kFirstPackKey and kLastPackKey
    // count as packs themselves. The result picks only the description of the row; packs and scene
    // motion sets take their writer from the same array.
    const bool pack = p >= kFirstPackKey && p <= kLastPackKey;
    // The same p picks the file id and the writer, and this is what ties demo_motion_set<p> to the
    // file of key p. Reordering one array without the other would write the contents of one set
    // under the id of another. No duplicates are removed here, unlike for the streams below: two
    // positions with the same key would give two rows.
    rows.push_back({kMotionSetKeyTable[static_cast<std::size_t>(p)], pack ? "motion pack" : "scene motion set",
                    sets[static_cast<std::size_t>(p)]});
  }
  // The streams are gathered in a map first because the three sources below may name the same
  // file, and each id should get a single row. emplace leaves an existing entry alone, so the
  // first source to name a file decides its description: a file that is both a numbered stream and
  // a chant is listed as "stream". The map also puts the rows in ascending order of id, whichever
  // source they came from.
  std::map<FileId, const char*> streams;
  // Several stream numbers may resolve to the same file, which the map reduces to one entry.
  // Numbers that resolve to kDefaultStreamFile are passed over, so they add no row here; the fixed
  // table lists the default stream with a writer of its own. The id that stream_file_id returns is
  // already complete and is used as it is, while the two sources below give bare file numbers.
  for (int n = 0; n < kStreamNumbers; ++n)
    if (const FileId id = stream_file_id(n); id != kDefaultStreamFile) streams.emplace(id, "stream");
  // The match sound names its streams by file number alone, so partition 0 is added here to make
  // ids that compare equal to those from stream_file_id. Without that step the same file could
  // appear in the map under two keys.
  for (int file : match_stream_files()) streams.emplace(make_file_id(0, file), "stream");
  // Filled in by chant_bases through the pointer. It starts at zero so that the loop below does
  // nothing should the count be left unset.
  int count = 0;
  // The call returns the array and reports its length through count, so it has to come before the
  // loop that reads both. The bases are file numbers, not ids.
  const std::int32_t* bases = chant_bases(&count);
  // Each base opens a run of kChantsPerTeam consecutive files. A base of 100, for example, would
  // give file 100, then 101, and so on up to 100 + kChantsPerTeam - 1. Runs that overlap, or bases
  // that occur twice, add nothing new, because the map keeps one entry per id.
  for (int b = 0; b < count; ++b)
    for (int i = 0; i < kChantsPerTeam; ++i) streams.emplace(make_file_id(0, bases[b] + i), "chant");
  // The array is indexed by file number and not by position in the map, so the map may have gaps
  // without disturbing the pairing of file and writer. Inside this function the name hides the
  // enclosing namespace of the same name.
  static constexpr auto writers = stream_writers(std::make_index_sequence<kStreamWriterFiles>());
  // Only now, with all three sources merged, are the rows made. Pushing them while gathering would
  // bring back the duplicates that the map removes.
  for (const auto& [id, what] : streams) {
    // Takes the partition's first id away to get back the file number, undoing make_file_id(0,
    // file): the id of file 37 gives 37, which picks demo_stream<37>. This relies on the ids of a
    // partition rising by one with the file number.
    const FileId file = id - make_file_id(0, 0);
    // The test must come before the lookup, because indexing a std::array past its end is
    // undefined behaviour. File 371 is the last to get a row; file 372 is skipped without an error
    // at this point. The row keeps the full id, and the bare number serves only to find the
    // writer.
    if (file < static_cast<FileId>(kStreamWriterFiles)) rows.push_back({id, what, writers[file]});
  }
}

}  // namespace

// The rows are put together on the first call and later calls return a view of the same list. The
// order is the fixed table, the key-table motion sets, the streams and chants, the competition's
// wide-table layouts, and last the environment rows. That order matters to find_demo_file, which
// takes the first row with a matching id. Ids are not checked for duplicates between these groups,
// so a new row should use an id that no other group has.
std::span<const DemoFileRow> demo_manifest() {
  // A function-local static is initialised once, at the first call, even if several threads arrive
  // together. Being const, the vector never grows or moves afterwards, so spans and row pointers
  // handed out stay valid until the program shuts down. Nothing called inside this lambda may call
  // demo_manifest or find_demo_file, as re-entering the initialisation of a static is undefined.
  static const std::vector<DemoFileRow> rows = [] {
    // Copies the fixed table without its last element, the zero row with null pointers that marks
    // the end. Were it copied too, code walking the manifest would meet a row with no writer in
    // the middle of the list, because more rows are appended after it.
    std::vector<DemoFileRow> r(kDemoManifest, kDemoManifest + std::size(kDemoManifest) - 1);
    append_table_rows(r);
    // The rows are held in a local so that begin and end in the insert belong to the same vector;
    // calling the function once for each iterator could give iterators of two different vectors.
    const std::vector<DemoFileRow> wide_tables = competition_wide_table_layout_rows();
    r.insert(r.end(), wide_tables.begin(), wide_tables.end());
    // This is a view of rows stored elsewhere, not a copy. The insert below copies the rows
    // themselves into the manifest, though the descriptions remain pointers to text that must
    // outlive it.
    const std::span<const DemoFileRow> environment = demo_environment_rows();
    r.insert(r.end(), environment.begin(), environment.end());
    // The finished vector becomes the static one, so from here on its rows have their final
    // addresses.
    return r;
  }();
  // The vector converts to a span, which holds only a pointer and a length, so returning it by
  // value copies no rows. Callers can read the rows but not change them.
  return rows;
}

// Gives the loose files as a view straight onto the constant array. Nothing is appended to them,
// so unlike the manifest this needs no vector and no set-up on the first call.
std::span<const DemoLooseFileRow> demo_loose_files() {
  // The length leaves out the null row at the end: with the opening movie as the one real row the
  // array has two elements and the span has one. Callers can therefore loop over the whole span
  // without testing for null.
  return {kDemoLooseFiles, std::size(kDemoLooseFiles) - 1};
}

// Looks a file id up in the joined manifest and returns its row, or null when no row has that id,
// so the caller has to test the result before using the writer. The row belongs to the manifest
// and must not be freed. Loose files cannot be found here, as they have no id.
const DemoFileRow* find_demo_file(FileId id) {
  // A plain search from the front, since the joined rows are not sorted by id as a whole. If an id
  // occurs twice the earlier row wins, so a row of the fixed table takes precedence over one
  // derived from the game's tables. The first lookup also pays for building the manifest. The loop
  // variable has to be a reference: with a copy, the address returned would point at a local that
  // is gone after the return.
  for (const DemoFileRow& row : demo_manifest())
    if (row.id == id) return &row;
  // Reached for ids that the demo does not generate, including a stream that was skipped for lying
  // past the writers. The zero row of the fixed table cannot turn up as a match, because it was
  // cut off when the manifest was built.
  return nullptr;
}

}  // namespace writers
