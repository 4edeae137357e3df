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

// Writers of a user's file: writes `size` bytes to a new file beside `name`, flushes it to
// disk and renames it over `name`, so a failure never leaves a half-written file. 1 = done.
int replace_file(const char* name, const void* data, size_t size);

}  // namespace platform
