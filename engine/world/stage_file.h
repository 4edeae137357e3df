// The stage store's files: the game fills it from "data\stage.dat", the editor from and to
// "usermap.dat". The number form itself is stage_text.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/world/stage_text.h"

// The world's stage store as tables for the readers and the writer.
StageTables stage_store_tables();
// Set-up and menu actions: `count` records of file `name` into stages 1..count of the store,
// each stage's 40 x 40 cells set to `fill` before its cells are read; then, when `edit_lock` is
// given, the trailer number into it. What is not found keeps its value. 1 = every number read,
// 0 otherwise (and when the file cannot be opened, with the store unchanged).
int read_stage_file(const char* name, int count, int32_t fill, int32_t* edit_lock);
// The same from `size` bytes of text in memory.
int read_stage_text(const char* data, size_t size, int count, int32_t fill, int32_t* edit_lock);
// Editor: stages 1..USER_STAGES of the store and the trailer with `edit_lock` (and
// `trailer_text` after it, see format_stage_text), as the 211 lines of a user stage file,
// written beside `name` and renamed over it. 1 = written.
int write_user_stage_file(const char* name, int32_t edit_lock, const char* trailer_text = nullptr);
