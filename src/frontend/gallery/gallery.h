// The gallery (sub-item 5 of the options group): a small group of show
// screens chosen by the main menu's option value — 0 the trophy room, 1 the
// controllers' hand-off to play mode 6, 2 the credits roll, 3 the stadium
// tour — run one frame at a time by `gallery_group`, which goes back to the
// main menu when the show ends.
//
// The stadium tour shows every stadium in a random order, each under a
// random weather through the scene camera for two minutes, with a blend
// from black between stadiums. Its steps:
//
//   0 load its layout and texts, shuffle the tour      1 build the labels
//   2 set the stadium's scene up and start its loads    3 wait for the loads
//   4 start the stadium's effects                       5 blend in
//   6 show (steps 5 and 6 count the show time and take the keys)
//   7 take the stadium down, then 2 for the next one
//   8 release everything  9 reload the front end  10 back to the group
#pragma once

#include <cstdint>

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;

inline constexpr int kTourStadiums = 35;
// The stadium row shown only once feature flag 8 is unlocked.
inline constexpr int kTourLockedRow = 18;
inline constexpr int kTourLockFlag = 8;
inline constexpr int kTourShowSeconds = 120;
inline constexpr int kTourLabels = 3;

// The group's shows.
enum GalleryShow : std::uint8_t {
  kShowTrophyRoom = 0,
  kShowHandOff = 1,
  kShowCredits = 2,
  kShowStadiumTour = 3,
  kShowNone = 4,  // option value 3 while the tour is locked
};

// Lifetime: per visit of the gallery (both steps return to 0 on its exit).
struct GalleryGroup {
  std::uint8_t step = 0;
  std::uint8_t show = 0;
  std::uint8_t handoff_step = 0;
};
extern GalleryGroup g_gallery;

// Lifetime: per tour.
struct StadiumTour {
  std::int32_t step = 0;
  std::uint8_t list[kTourStadiums] = {};  // name-row bytes in tour order
  std::int32_t position = 0;
  std::int32_t frames = 0;
  float blend = 1.0f;
  LayoutFile* layout = nullptr;
  LayoutInstance* items[2] = {};
  LayoutItem* labels[kTourLabels] = {};
};
extern StadiumTour g_stadium_tour;

void gallery_group();
// Sets the group's step to 7 when the tour has ended.
void stadium_tour(std::uint8_t* group_step);
// One frame of the hand-off; 1 on the frame it has finished.
std::int32_t gallery_mode6_handoff();
// The show time of one stadium in frames at the current rate.
std::int32_t tour_show_frames();
// A random order of the stadium rows' name-row bytes.
void shuffle_tour(std::uint8_t list[kTourStadiums]);
// The tour's place after a step forward (the next stadium) and back (the
// previous one), passing over stadium row 18 while feature flag 8 is locked.
int next_tour_position(const std::uint8_t list[kTourStadiums], int position);
int previous_tour_position(const std::uint8_t list[kTourStadiums], int position);
// One frame of the show (tour steps 5 and 6): the show time, the camera's
// end and the keys.
void tour_show_frame();
// The tour's texts of the stadium whose name-row byte is `name_row`: its
// name, its opening year and its capacity (empty when it has none).
struct TourLabelTexts {
  char name[64] = {};
  char year[96] = {};
  char capacity[96] = {};
};
TourLabelTexts stadium_tour_texts(int name_row);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_gallery();
