// Files: the engine names them with backslashes ("data\pic01.bmp"); here they become paths.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// Anyone: `name` with backslashes turned into slashes, into `out` (cut to `capacity` - 1).
void native_path(const char* name, char* out, size_t capacity);
// Anyone naming a file in a message: `name` (either spelling) as the user would type it from
// the working folder ("data/save.dat", "report.txt"); a file outside it by its absolute path,
// as is a player's copy that an installed program reads instead of its own.
std::string message_name(const char* name);

// Readers of a data file: the native form of `name` opened for reading, only when it is a plain
// file. It is opened without waiting, so a pipe or a device of that name never holds the
// program. Null on failure, errno set (EISDIR for a folder, EINVAL for another kind of file).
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
// "cannot read NAME: WHY", with the system's reason when open_file refuses it (missing, a
// folder, a pipe), else `what` (what is wrong with its contents).
void report_unreadable(const char* name, const char* what);

// Writers of a user's file: writes `size` bytes to a new file beside `name`, flushes it to
// disk and renames it over `name`, so a failure never leaves a half-written file. The file keeps
// its permission bits, and a symbolic link keeps pointing to it: the file the link names is the
// one replaced. A file without write permission (whoever we are) or that is not a plain file is
// refused. The new file gets a fresh name, created exclusively, so nothing left or planted
// beside it is written through. 1 = done; 0 = the old file (if any) is as it was, and one line
// on standard error names the file.
int replace_file(const char* name, const void* data, size_t size);
// Writers of a user's file that could not be read whole, before the first write over it: the
// file (whatever it is: a plain file, a folder, a pipe; for a link, the plain file it names,
// and a link to anything else is refused) is renamed to a fresh name beside it, NAME.keptN with
// the lowest N not taken, so that no later save writes over it. A plain file leaves an empty one of its mode in its
// place, and one that is write-protected is refused, as replace_file refuses it. 1 = kept, `kept` set to the new name
// as messages spell it; 0 = nothing of that name (the write goes ahead); -1 = it could not be renamed: one line on
// standard error, and the caller must not write over it.
int keep_aside(const char* name, std::string* kept);
// Writers of a log kept while the program runs: a new empty file takes the place of `name` at
// once, as replace_file would place it (same keeping and refusals). Null on failure, with the
// line on standard error.
FILE* start_log_file(const char* name);
// Log writers: writes `text` and hands it to the system at once, so a crash keeps it. 1 =
// written; 0 = failed (a full disk): one line on standard error names `name`.
int write_log_line(FILE* file, const char* name, const char* text);

// The system calls replace_file makes, one per step, each setting errno when it fails.
struct ReplaceSteps {
  FILE* (*create)(const char* path);  // a new file of that name (never an existing one), or null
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
