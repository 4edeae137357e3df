// Code page 932 text: decoding never writes past its room, and what decodes without a
// replacement character encodes back (through UTF-8) to text that decodes the same. UTF-8 in
// is cut to fit and always terminated.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/text_encoding.h"

namespace {
std::string utf8(const std::vector<char32_t>& points) {
  std::string s;
  for (char32_t c : points) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | c >> 6), s += static_cast<char>(0x80 | (c & 63));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | c >> 12), s += static_cast<char>(0x80 | (c >> 6 & 63)),
          s += static_cast<char>(0x80 | (c & 63));
    } else {
      s += static_cast<char>(0xF0 | c >> 18), s += static_cast<char>(0x80 | (c >> 12 & 63)),
          s += static_cast<char>(0x80 | (c >> 6 & 63)), s += static_cast<char>(0x80 | (c & 63));
    }
  }
  return s;
}

std::vector<char32_t> decode(const std::string& bytes, size_t room) {
  std::vector<char32_t> out(room);
  out.resize(platform::cp932_to_utf32(bytes.data(), bytes.size(), out.data(), out.size()));
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(fuzz::as_text(data, size));
  // Exactly as much room as asked for, so a write past it is a heap overflow.
  const size_t room = size ? 1 + data[0] % (size + 1) : 1;
  const std::vector<char32_t> cut = decode(bytes, room);
  FUZZ_CHECK(cut.size() <= room);
  const std::vector<char32_t> points = decode(bytes, size + 1);
  FUZZ_CHECK(points.size() <= size);
  FUZZ_CHECK(std::equal(cut.begin(), cut.end(), points.begin()));

  bool whole = true;
  for (char32_t c : points) whole = whole && c != 0xFFFD && c != 0;
  if (whole) {
    std::vector<char> again(2 * points.size() + 1);
    const size_t n = platform::utf8_to_cp932(utf8(points).c_str(), again.data(), again.size());
    FUZZ_CHECK(n < again.size() && again[n] == 0);
    FUZZ_CHECK(decode(std::string(again.data(), n), n + 1) == points);
  }

  // The input as UTF-8, into a buffer of exactly the room given.
  const std::string text = bytes.substr(0, bytes.find('\0'));
  std::vector<char> out(room);
  const size_t n = platform::utf8_to_cp932(text.c_str(), out.data(), out.size());
  FUZZ_CHECK(n < out.size() && out[n] == 0);
  return 0;
}
