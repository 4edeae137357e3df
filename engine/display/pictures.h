// Loading pictures into slots and the six clipped rectangle copies.
// Calls marked "offered" are the library's own: no program makes them today; they stay, with
// their tests, because the engine offers them.
#pragma once

// One picture file of a program: the slot it goes into and the slot's size.
struct PictureFile {
  int slot;
  const char* path;
  int width, height;
};
constexpr int PICTURE_FILES = 7;
// The seven pictures both programs load ("data\pic01.bmp" into slot 1 ... slot 7).
extern const PictureFile STANDARD_PICTURES[PICTURE_FILES];

// Start-up and re-activation: every picture of the table into its slot.
void load_pictures(const PictureFile* table, int count);
// The standard seven.
void load_all_pictures();  // offered
int load_picture(int slot, const char* path, int width, int height);
int load_picture_raw(int slot, const char* path, int width, int height);  // offered
void set_slot_colour_key(int slot, int index);                            // offered

void blit_keyed(int x, int y, int slot, int left, int top, int right, int bottom);
void blit_opaque(int x, int y, int slot, int left, int top, int right, int bottom);
void slot_blit_keyed(int target_slot, int x, int y, int slot, int left, int top, int right, int bottom);
void slot_blit_opaque(int target_slot, int x, int y, int slot, int left, int top, int right, int bottom);
void grab_keyed(int x, int y, int target_slot, int left, int top, int right, int bottom);   // offered
void grab_opaque(int x, int y, int target_slot, int left, int top, int right, int bottom);  // offered
