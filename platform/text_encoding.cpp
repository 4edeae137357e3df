#include "platform/text_encoding.h"

#include <iconv.h>

#include <cstring>

namespace platform {

namespace {
// Converts one character at a time so a character without a mapping costs only itself.
size_t convert(const char* to, const char* from, const char* in, size_t in_len, char* out, size_t out_cap,
               size_t char_len(const char*, size_t), const char* fallback, size_t fallback_len) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  size_t written = 0;
  size_t pos = 0;
  while (pos < in_len) {
    size_t n = char_len(in + pos, in_len - pos);
    char* ip = const_cast<char*>(in + pos);
    size_t il = n;
    char* op = out + written;
    size_t ol = out_cap - written;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (out_cap - written < fallback_len) break;
      std::memcpy(out + written, fallback, fallback_len);
      written += fallback_len;
    } else {
      written = static_cast<size_t>(op - out);
    }
    pos += n;
  }
  iconv_close(cd);
  return written;
}

size_t utf8_length(const char* s, size_t left) {
  unsigned char c = static_cast<unsigned char>(*s);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return n > left ? left : n;
}

size_t cp932_length(const char* s, size_t left) {
  unsigned char c = static_cast<unsigned char>(*s);
  bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return lead && left >= 2 ? 2 : 1;
}
}  // namespace

size_t utf8_to_cp932(const char* text, char* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  size_t n = text ? convert("CP932", "UTF-8", text, std::strlen(text), out, capacity - 1, utf8_length, "?", 1) : 0;
  out[n] = 0;
  return n;
}

size_t cp932_to_utf32(const char* text, size_t length, char32_t* out, size_t capacity) {
  if (!text || !out || capacity == 0) return 0;
  const char32_t replacement = 0xFFFD;
  size_t bytes = convert("UTF-32LE", "CP932", text, length, reinterpret_cast<char*>(out), capacity * 4,
                         cp932_length, reinterpret_cast<const char*>(&replacement), 4);
  return bytes / 4;
}

size_t cp932_prefix(const char* text, size_t length, size_t limit) {
  if (!text) return 0;
  size_t at = 0;
  while (at < length && at + cp932_length(text + at, length - at) <= limit) at += cp932_length(text + at, length - at);
  return at;
}

}  // namespace platform
