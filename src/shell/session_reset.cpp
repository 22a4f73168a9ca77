// How a session ends and the next one starts in the same process.
//
// The game keeps its state in fixed global records, one per subsystem, that
// live for the process; most of them are set up by the start-up and never
// cleared again, because the game itself runs one session per process. A
// second session (tests run the whole game case after case in one process)
// needs them back at their program-start values first, or it finds the
// first session's list nodes, handles and steps in them.
//
// end_game_session does it in three steps:
//   1. the game's drawn objects (character and ball models) go while the
//      renderer and the texture registry they hold references into exist;
//   2. shutdown_systems stops the threads and releases the devices, as the
//      game does when it quits;
//   3. reset_session_records puts every session record back, from the
//      bottom layer up. Records in the emulated memory are dropped, not
//      freed: the next start-up clears the whole arena.
// The match state is one aggregate and resets as one (reset_match_state).
#include "shell/session_reset.h"

#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "filesys/load_queue.h"
#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/memory_file.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/stream_handle.h"
#include "filesys/middleware/stream_joint.h"
#include "filesys/resource_slots.h"
#include "frontend/button_config.h"
#include "frontend/controller_config.h"
#include "frontend/controller_settings.h"
#include "frontend/device_slots.h"
#include "frontend/display_settings.h"
#include "frontend/competition/competition_settings.h"
#include "frontend/competition/placement_table.h"
#include "frontend/competition/setup_screen.h"
#include "frontend/frontend.h"
#include "frontend/gallery/credits.h"
#include "frontend/gallery/gallery.h"
#include "frontend/gallery/points_shop.h"
#include "frontend/gallery/trophy_room.h"
#include "frontend/text_entry/onscreen_keyboard.h"
#include "frontend/layout_items.h"
#include "frontend/match_screens.h"
#include "frontend/menu_screens.h"
#include "frontend/mode5_settings.h"
#include "frontend/option_hosts.h"
#include "frontend/option_list.h"
#include "frontend/option_screens.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/figure_handoff.h"
#include "frontend/team_settings/team_settings.h"
#include "frontend/sound_settings.h"
#include "frontend/system_screens.h"
#include "frontend/team_grids.h"
#include "frontend/unlocks.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/characters/player_textures.h"
#include "graphics/characters/scene_models.h"
#include "graphics/characters/shape_anims.h"
#include "graphics/characters/work_cells.h"
#include "graphics/data/breath.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/skeleton_post.h"
#include "graphics/data/view_params.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/vertex_shader_gen.h"
#include "graphics/renderer/view_culling.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/core/ball_models.h"
#include "match/core/match_rules.h"
#include "match/core/match_state.h"
#include "match/core/player_match_records.h"
#include "match/core/weather.h"
#include "match/motion/motion_flags.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/setpiece_defaults.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_contacts.h"
#include "match/scenes/scene_hook.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/scene_script_figures.h"
#include "modes/attract_demo.h"
#include "modes/boot_data.h"
#include "modes/emblem_sprites.h"
#include "modes/emblems.h"
#include "modes/game_data.h"
#include "modes/kit_clash.h"
#include "modes/match_emblems.h"
#include "modes/match_environment.h"
#include "modes/match_kits.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "modes/match_settings_prep.h"
#include "modes/match_start.h"
#include "modes/replay_reel.h"
#include "modes/squads.h"
#include "modes/stadium_variants.h"
#include "modes/memory_slot_file.h"
#include "modes/system_data_file.h"
#include "modes/team_database.h"
#include "modes/team_kit_textures.h"
#include "modes/team_records.h"
#include "modes/team_tactics.h"
#include "modes/title_screen.h"
#include "platform/win.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/programme_camera.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_triggers.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_camera_bank.h"
#include "presentation/result/result_flow.h"
#include "presentation/camera_kinds.h"
#include "presentation/highlight_pool.h"
#include "presentation/hud_core.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_clock.h"
#include "presentation/hud_support.h"
#include "presentation/match_camera.h"
#include "presentation/match_end_steps.h"
#include "presentation/match_interface_setup.h"
#include "presentation/menu_list.h"
#include "presentation/pause/camera_settings.h"
#include "presentation/pause/lineup_rules.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause/controls_help.h"
#include "presentation/pause/squad_menus.h"
#include "presentation/pause_control.h"
#include "presentation/presentation.h"
#include "presentation/replay_playback.h"
#include "presentation/stadium_boards.h"
#include "presentation/stadium_env.h"
#include "presentation/ui_text_images.h"
#include "presentation/view_camera.h"
#include "shell/console/game_objects.h"
#include "shell/console/memory_card.h"
#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "shell/console/pad_records.h"
#include "shell/console/panel_player.h"
#include "shell/console/save_command.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "shell/task_list.h"
#include "sound/crowd_chants.h"
#include "sound/crowd_director.h"
#include "sound/crowd_mood.h"
#include "sound/crowd_reactions.h"
#include "sound/crowd_view.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_commands.h"
#include "sound/stands_link.h"
#include "sound/stream_channels.h"
#include "sound/stream_sequencer.h"
#include "ui2d/char_attrs.h"
#include "ui2d/device_draw.h"
#include "ui2d/draw_layers.h"
#include "ui2d/easy_help.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/loading_screen.h"
#include "ui2d/match_services.h"
#include "ui2d/menu_header.h"
#include "ui2d/message_windows.h"
#include "ui2d/names_2d.h"
#include "ui2d/screen_cover.h"
#include "ui2d/scroll_help.h"
#include "ui2d/team_grid.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_encoding.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_reader.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui_services.h"

namespace {

// Has to run before shutdown_systems, because renderer_term and TexTerm are called there. By the
// time reset_graphics_records runs, both are long done, so a new kind of drawn object that holds
// references into the renderer or the texture registry belongs in this step and not in that group.
void release_drawn_objects() {
  reset_character_models();
  reset_ball_models();
}

// The lowest layer, yet third in reset_session_records: the front-end and presentation groups free
// nodes as they reset and go ahead of it.
void reset_core_records() {
  reset_random_streams();
  reset_time_values();
  reset_system_values();
  reset_screen_fade();
}

// By now shutdown_systems has called unmount_data_folder, so the mount is gone before its records
// are. The next session mounts the folder again from init_systems, through mount_data_folder, and
// should then meet these records at their start values.
void reset_file_system_records() {
  reset_file_middleware();
  reset_resource_slots();
  reset_load_queue_records();
}

// Relies on sound_stop_threads, which shutdown_systems calls before sound_shutdown and
// sound_release. With a sound thread still alive, a record could be read or written again halfway
// through this list, so the group must not be called on its own while a session runs.
void reset_sound_records() {
  reset_game_sound();
  reset_sound_banks();
  reset_match_sound();
  reset_stands_link();
  reset_sound_command_layer();
  reset_crowd_view();
  reset_crowd_mood();
  reset_crowd_director_state();
  reset_crowd_sound_port();
  reset_crowd_reactions_state();
  reset_stream_sequencer_state();
  reset_chant_state();
  reset_bank_set_state();
  reset_stream_channel_state();
}

// The device is already gone when this runs (release_device in shutdown_systems), so a reset added
// here must do its work on the records and not count on a live device. It must also stay behind
// the front-end and presentation groups, whose nodes still hand textures back.
void reset_graphics_records() {
  reset_motion_banks();
  reset_character_caches();
  reset_scene_models();
  reset_player_textures();
  reset_kit_textures();
  reset_graphics_startup();
  reset_light_sets();
  reset_shape_anims();
  work_cell_pool_reset();
  reset_view_culling();
  reset_render_camera();
  reset_model_pass_words();
  view_snapshot_reset();
  reset_prim_draw_state();
  reset_screen_values();
  init_fade_state();
  foot_adjust_reset();
  reset_clip_rect_record();
  reset_shader_features();
  reset_drop_shadows();
  reset_view_state();
  reset_breath_state();
  reset_sprite_screen_box();
  reset_effect_modules();
  reset_device_event_lists();
  reset_frame_layer_state();
}

// Includes the glyph cache. If this group ran ahead of the front end and the presentation, their
// nodes would give cells back to a cache that had already been put back to its start, and the next
// session would begin with a cache that is no longer in its start state.
void reset_2d_records() {
  reset_screen_cover();
  reset_overlay_front();
  reset_2d_layer_nodes();
  reset_glyph_cache_records();
  reset_menu_header_record();
  reset_ui_service_objects();
  clear_char_attr_tables();
  reset_help_services();
  reset_layout_state();
  reset_scroll_help_record();
  reset_font_state();
  reset_text_bank_state();
  reset_match_resource_load();
  reset_text_reader_state();
  reset_catalog_state();
  reset_label_globals();
  reset_projection_state();
  reset_loading_screen_record();
  reset_object_list_records();
  reset_message_bar_record();
  reset_2d_frame_records();
  reset_team_grid_services();
  reset_textures_2d_state();
  reset_name_registry();
  reset_rate_mode_switch();
}

void reset_match_records() {
  // The replay ring is emptied before the match records go back to their
  // defaults (emptying it sets the replay control's ring positions).
  clear_replay_buffer();
  // Covers the match aggregate in one call. The calls below it are for records kept outside that
  // aggregate, so a field added to the aggregate needs no line here, while a new separate match
  // global does.
  reset_match_state();
  reset_motion_table();
  reset_motion_flags();
  reset_setpiece_defaults();
  reset_scene_contact_samples();
  reset_scene_hook();
  reset_scene_props();
  reset_main_scene_props();
  reset_scene_script_figures();
  reset_match_rules();
  reset_climate_table();
  reset_situation_event_byte();
  reset_body_part_cache();
  reset_largest_travel_step();
  reset_default_contact_cells();
}

// One reset of this layer, reset_emblems, is not in the list, because reset_session_records makes
// that call on its own at the very end. Keep it out when adding to this group, or the emblem lists
// go too early.
void reset_mode_records() {
  reset_title_screen();
  reset_boot_data();
  reset_game_data();
  reset_team_database();
  reset_squads();
  reset_match_teams();
  reset_team_tables();
  reset_system_data_file();
  reset_memory_slot_file();
  reset_in_match_state();
  reset_match_mode_steps();
  reset_match_start();
  reset_match_kits();
  reset_team_kits();
  reset_match_emblems();
  reset_kit_choice();
  reset_sequence_state();
  reset_match_environment_setup();
  reset_team_stadium_variants();
  reset_reel_camera();
  reset_random_settings();
  reset_attract_demo();
  reset_kit_build_records();
  reset_edited_teams();
  reset_memory_slot_table();
  reset_replay_reel_control();
}

// Runs while the match and mode records still hold what the session left in them, since those
// groups are reset later. A reset here that looks at such a record therefore sees the old
// session's values, not the start values.
void reset_presentation_records() {
  reset_replay_playback();
  reset_replay_recorder();
  reset_replay_situation();
  reset_replay_camera();
  reset_highlights();
  reset_programme_camera();
  reset_replay_triggers_record();
  reset_camera_data_tables();
  reset_ball_trail();
  reset_event_scene_camera();
  reset_event_scenes();
  reset_scene_shot_table();
  reset_scene_camera_bank();
  reset_hud_request();
  reset_highlight_pool();
  reset_view_camera_state();
  reset_replay_overlay_task();
  reset_pause_control();
  reset_pause_menu();
  reset_camera_settings();
  reset_squad_menus();
  reset_controls_help();
  reset_line_up_changes();
  reset_stadium_select();
  reset_scene_camera_state();
  reset_hud_for_tests();
  reset_replay_control();
  reset_match_end_steps();
  reset_match_interface_setup();
  reset_match_text_records();
  reset_hud_resource_rows();
  reset_board_records();
  reset_depth_of_field_out();
  reset_match_camera_record();
  reset_cloth_light();
  reset_stadium_fog();
  reset_score_clock();
  reset_menu_list_records();
  reset_result_records();
}

// The first group to run: the records of the other groups are still as the session left them, but
// end_game_session has already shut down the renderer, the device and the sound. Freeing a screen
// here can give cells and textures back to their records, but it cannot draw or rely on a live
// device.
void reset_front_end_records() {
  reset_front_end();
  reset_side_select();
  reset_controller_options();
  reset_option_screens();
  reset_option_hosts();
  reset_match_screens();
  reset_button_config();
  reset_system_screens();
  reset_main_menu();
  reset_controller_settings();
  reset_display_settings();
  reset_sound_settings();
  reset_mode5_settings();
  reset_competition_settings();
  reset_setup_screen();
  reset_competition_setup();
  // Assigns a freshly built object over the global, so its members take the start values the type
  // itself gives them. A member added to the type with an initialiser is covered without a change
  // here.
  g_competition_flow = CompetitionFlow{};
  reset_text_entry_state();
  reset_resource_queue();
  clear_hit_regions();
  clear_menu_words();
  reset_side_select_face();
  reset_match_screens_face();
  reset_team_settings_face();
  reset_figure_handoff();
  reset_screen_dressing();
  reset_team_grids();
  reset_emblem_sprites();
  reset_gallery();
  reset_credits();
  reset_points_shop();
  reset_trophy_room();
  reset_pad_binding_state();
  reset_option_list_face();
  reset_pad_config_table();
  reset_marker_table();
  reset_award_window();
  reset_quit_confirm();
}

// g_key_guard is not among the records assigned here. shutdown_systems gives its hot keys back,
// and the WM_DESTROY case of main_window_proc clears its window handle. The PC settings are not
// reset here either: main_state_step calls load_settings the next time it runs in state 0, and
// that overwrites them. The folder found by install_folder is kept from one session to the next.
void reset_shell_records() {
  reset_pad_event_system();
  reset_game_object_records();
  reset_pad_records();
  panel_player_reset();
  reset_save_command();
  g_pad_library = PadLibrary{};
  // render_frame runs the task list in each frame, so entries left from the ended session could
  // otherwise be run by the first frame of the next one.
  g_task_list = TaskList{};
  g_system_mode = SystemModeRecord{};
  g_frame_values = FrameValues{};
  g_soft_reset = SoftResetWatch{};
  g_end_frame_hooks = EndFrameHookState{};
  g_startup_sequence = StartupSequenceState{};
  // Back to disabled with mask 0, so get_button_latch cannot return buttons that were collected in
  // the ended session.
  g_button_latch = ButtonLatch{};
  // Sets main_state to 0, the value for which main_state_step takes its start-up branch, and
  // ready_reported to 0, so the next session prints its ready line again. It also drops
  // main_window, so whoever needs that handle must use it before this line.
  g_shell = ShellState{};
}

}  // namespace

void end_game_session() {
  release_drawn_objects();
  shutdown_systems();
  // Comes after shutdown_systems, because the hot keys are registered to this window and
  // init_systems started the graphics on it. Comes before reset_session_records, which clears
  // g_shell and the handle with it. The test covers a session that ended before WinMain stored a
  // window.
  if (g_shell.main_window) plat::destroy_window(g_shell.main_window);
  // Destroying the window leads to the WM_DESTROY case of main_window_proc, which posts a quit
  // message. If that stayed in the queue, the next WinMain would take it in the first pass of its
  // pump, shut down and return before main_state_step had run once.
  plat::clear_message_queue();
  reset_session_records();
}

// To add a record, put its reset in the group of its layer. If resetting it gives something back
// to another record, the group of that other record must come later in this list.
void reset_session_records() {
  // The front end and the presentation first: freeing their screens' and
  // the HUD's nodes gives their glyph cells back to the glyph cache and their
  // textures to the graphics records, so those must still stand.
  reset_front_end_records();
  reset_presentation_records();
  reset_core_records();
  reset_file_system_records();
  reset_sound_records();
  reset_graphics_records();
  reset_2d_records();
  reset_match_records();
  reset_mode_records();
  reset_shell_records();
  // Last, though it sits in the mode layer: the resets above (the front
  // end's screens among them) still release the emblem lists they hold.
  reset_emblems();
}
