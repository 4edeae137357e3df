// Files: the engine names them with backslashes ("data\pic01.bmp"); here they become paths.
#pragma once
#include <cstddef>
#include <cstdio>

namespace platform {

// Anyone: `name` with backslashes turned into slashes, into `out` (cut to `capacity` - 1).
void native_path(const char* name, char* out, size_t capacity);
// Anyone: fopen of the native form of `name`. Null on failure.
FILE* open_file(const char* name, const char* mode);
// Anyone: 1 when the native form of `name` names an existing file.
int file_exists(const char* name);
// Sound and screenshot paths: the program's folder with a trailing separator, written as the
// engine spells it (a backslash), so that it followed by "data\snd01.wav" resolves.
// Writes into `out` (at most `capacity` bytes with the terminator). Returns `out`.
char* program_folder(char* out, size_t capacity);
// Tests: the folder program_folder reports from now on (null = the program's own again).
void set_program_folder(const char* folder);
// Start-up, before any file is opened: when the working folder holds neither `marker_file`
// nor a folder `marker_folder` and the program's folder does, that becomes the working folder
// (a program started from a file manager or from elsewhere finds its data). 1 = changed, and
// one line on standard error says where the program now works.
int work_in_program_folder_if_data_is_there(const char* marker_file, const char* marker_folder);

// Readers of a data file that could not be used: one line on standard error naming the file,
// "cannot read NAME: WHY", with the system's reason when the file cannot be opened or read (a
// folder of that name), else `what` (what is wrong with its contents).
void report_unreadable(const char* name, const char* what);
// Writers that do not go through replace_file: the same line for a file that cannot be written.
void report_unwritable(const char* name);

// Writers of a user's file: writes `size` bytes to a new file beside `name`, flushes it to
// disk and renames it over `name`, so a failure never leaves a half-written file. 1 = done;
// 0 = the old file (if any) is as it was, and one line on standard error names the file.
int replace_file(const char* name, const void* data, size_t size);

// The system calls replace_file makes, one per step, each setting errno when it fails.
struct ReplaceSteps {
  FILE* (*create)(const char* path);                     // the new file, or null
  size_t (*write)(const void* data, size_t size, FILE* file);  // bytes written
  int (*flush)(FILE* file);                              // 0 = handed to the system
  int (*sync)(FILE* file);                               // 0 = on the disk
  int (*rename)(const char* from, const char* to);       // 0 = renamed
};
// The system's own steps.
extern const ReplaceSteps system_replace_steps;
// Tests: the steps replace_file takes from now on (null: the system's own again).
void set_replace_steps(const ReplaceSteps* steps);

}  // namespace platform
