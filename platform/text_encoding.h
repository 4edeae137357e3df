// Code page 932 (Shift-JIS) text, the encoding of the log, the font face name and the texts
// of the editor.
#pragma once
#include <cstddef>

namespace platform {

// Anyone: UTF-8 `text` as code page 932 bytes into `out` (terminated, cut to fit). Returns the
// number of bytes written without the terminator; characters without a CP932 form become '?'.
size_t utf8_to_cp932(const char* text, char* out, size_t capacity);
// Text drawing: CP932 `text` of `length` bytes as Unicode code points into `out`.
// Returns the number written; undecodable bytes become U+FFFD.
size_t cp932_to_utf32(const char* text, size_t length, char32_t* out, size_t capacity);

// Anyone cutting code page 932 text short: the longest start of `text` (`length` bytes) of at
// most `limit` bytes that does not end inside a double-byte character.
size_t cp932_prefix(const char* text, size_t length, size_t limit);

}  // namespace platform
