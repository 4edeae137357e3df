// The vectorised rectangle copies and nearest-colour search against their plain loops.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <sstream>

#include "draw_session.h"
#include "random_cases.h"
#include "reference.h"

namespace {

// One rectangle copy and the two surfaces it runs between; paddings are the bytes added to
// each surface's pitch.
struct CopyCase {
  int source_width, source_height, source_padding, target_width, target_height, target_padding;
  platform::Rect rect;
  int x, y, key_low, key_high, flags;
};

std::ostream& operator<<(std::ostream& out, const CopyCase& c) {
  return out << "source " << c.source_width << " x " << c.source_height << " (pitch + " << c.source_padding << ") keyed "
             << c.key_low << ".." << c.key_high << ", target " << c.target_width << " x " << c.target_height << " (pitch + "
             << c.target_padding << "): surface_blt_fast(target, " << c.x << ", " << c.y << ", source, {" << c.rect.left
             << ", " << c.rect.top << ", " << c.rect.right << ", " << c.rect.bottom << "}, " << c.flags << ")";
}

class CopyCaseMaker : public RandomCases {
 public:
  using RandomCases::RandomCases;
  CopyCase next() {
    CopyCase c{};
    c.source_width = width(), c.source_height = between(1, 40), c.source_padding = padding();
    c.target_width = width(), c.target_height = between(1, 40), c.target_padding = padding();
    axis(c.source_width, c.rect.left, c.rect.right);
    axis(c.source_height, c.rect.top, c.rect.bottom);
    // Mostly inside the target; now and then hanging over an edge, which is refused whole.
    c.x = chance(90) ? between(0, std::max(0, c.target_width - (c.rect.right - c.rect.left))) : between(-20, c.target_width + 5);
    c.y = chance(90) ? between(0, std::max(0, c.target_height - (c.rect.bottom - c.rect.top))) : between(-5, c.target_height + 5);
    c.key_low = chance(10) ? one_of({-300, -1, 256, 400}) : between(0, 255);
    c.key_high = chance(40) ? c.key_low : chance(10) ? one_of({-2, 255, 256, 1000}) : c.key_low + between(-3, 12);
    c.flags = chance(75) ? platform::BLT_WAIT | platform::BLT_SRCKEY : platform::BLT_WAIT;
    return c;
  }
  // Source pixels mostly in and about the key, so that runs of kept and keyed pixels mix.
  uint8_t pixel(const CopyCase& c) {
    return static_cast<uint8_t>(chance(25) ? between(0, 255) : std::clamp(c.key_low, 0, 255) + between(-3, 14));
  }

 private:
  // Widths about the copy's block sizes (8 and 16) and the tile and frame widths.
  int width() { return chance(60) ? between(1, 40) : chance(50) ? one_of({7, 8, 9, 15, 16, 17, 20, 31, 32, 33, 240, 320}) : between(1, 330); }
  int padding() { return chance(50) ? 0 : between(1, 40); }
  void axis(int size, int& a, int& b) {
    a = between(0, size), b = between(0, size);
    if (chance(95) && a > b) std::swap(a, b);
    if (chance(3)) b = size + 1;
  }
};

// The copy pixel by pixel: refused unless the rectangle lies inside both surfaces; a key range
// clamped to 0..255 that holds no index is no key.
int plain_copy(reference::View to, reference::View from, const CopyCase& c) {
  const platform::Rect& r = c.rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (r.left < 0 || r.top < 0 || r.right > from.width || r.bottom > from.height || w < 0 || h < 0) return 0;
  if (c.x < 0 || c.y < 0 || c.x + w > to.width || c.y + h > to.height) return 0;
  const int low = std::max(c.key_low, 0), high = std::min(c.key_high, 255);
  const bool keyed = (c.flags & platform::BLT_SRCKEY) && low <= high;
  for (int row = 0; row < h; ++row) {
    uint8_t* out = to.pixels + (c.y + row) * to.pitch + c.x;
    const uint8_t* in = from.pixels + (r.top + row) * from.pitch + r.left;
    if (keyed) reference::keyed_copy(out, in, w, low, high);
    else std::memcpy(out, in, w);
  }
  return 1;
}

struct SurfaceBytes {
  platform::Surface* surface;
  platform::SurfaceAccess access;
  std::vector<uint8_t> bytes() const { return {access.pixels, access.pixels + static_cast<size_t>(access.pitch) * access.height}; }
};
SurfaceBytes make_surface(int width, int height, int padding, const std::function<uint8_t()>& pixel) {
  platform::device_set_extra_pitch(padding);
  SurfaceBytes s{platform::surface_create(width, height), {}};
  platform::surface_lock(s.surface, &s.access);  // the address stays; unlocked for the copy
  for (int i = 0; i < s.access.pitch * s.access.height; ++i) s.access.pixels[i] = pixel();
  platform::surface_unlock(s.surface);
  return s;
}

TEST(KeyedCopy, SameAsThePlainLoopOnRandomCopies) {
  DrawSession s;
  CopyCaseMaker maker(0x5eed0002);
  for (int n = 0; n < 3000; ++n) {
    const CopyCase c = maker.next();
    maker.running((std::ostringstream() << maker.where(n) << ": " << c).str());
    SurfaceBytes from = make_surface(c.source_width, c.source_height, c.source_padding, [&] { return maker.pixel(c); });
    SurfaceBytes to = make_surface(c.target_width, c.target_height, c.target_padding, [&] { return static_cast<uint8_t>(maker.between(0, 255)); });
    ASSERT_TRUE(from.surface && to.surface);
    platform::surface_set_color_key(from.surface, c.key_low, c.key_high);
    std::vector<uint8_t> want = to.bytes();
    std::vector<uint8_t> source = from.bytes();
    const int want_result = plain_copy({want.data(), to.access.pitch, c.target_width, c.target_height},
                                       {source.data(), from.access.pitch, c.source_width, c.source_height}, c);
    const int result = platform::surface_blt_fast(to.surface, c.x, c.y, from.surface, &c.rect, c.flags);
    const std::vector<uint8_t> got = to.bytes();
    platform::surface_release(from.surface);
    platform::surface_release(to.surface);
    ASSERT_EQ(result, want_result) << maker.where(n) << ": " << c;
    ASSERT_TRUE(got == want) << maker.where(n) << ": " << c << ": " << DrawSession::count_differences(got, want)
                             << " bytes differ";
  }
}

std::vector<uint8_t> palette_bmp(const std::vector<platform::PaletteEntry>& entries) {
  std::vector<uint8_t> b(54 + 1024, 0);
  b[0] = 'B', b[1] = 'M';
  for (int i = 0; i < 256; ++i) {
    b[54 + 4 * i] = entries[i].blue;
    b[55 + 4 * i] = entries[i].green;
    b[56 + 4 * i] = entries[i].red;
  }
  return b;
}

TEST(ColourTables, SameAsThePlainNearestSearch) {
  DrawSession s;
  std::mt19937 random(11);
  std::vector<std::vector<platform::PaletteEntry>> palettes;
  std::vector<platform::PaletteEntry> p(256);
  for (auto& e : p) e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
  palettes.push_back(p);
  for (auto& e : p) e = {uint8_t(random() % 4 * 85), uint8_t(random() % 3 * 127), uint8_t(random() % 2 * 255), 0};
  palettes.push_back(p);  // many repeats: ties go to the lowest index
  for (auto& e : p) e = {0, 0, 0, 0};
  palettes.push_back(p);  // white is as far as it gets: the search finds nothing nearer
  for (int i = 0; i < 256; ++i) p[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  palettes.push_back(p);
  static uint8_t blend[256 * 256], shade[SHADE_LEVELS * 256], ramps[SHADE_LEVELS * 256];
  for (size_t n = 0; n < palettes.size(); ++n) {
    const auto bytes = palette_bmp(palettes[n]);
    std::ofstream(s.path("pal.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::filesystem::remove(s.path("palfile.dat"));
    ASSERT_EQ(build_colour_tables("pal.bmp", "palfile.dat"), 1);
    reference::compute_colour_tables(blend, shade, ramps);
    EXPECT_EQ(std::memcmp(colour.blend_table, blend, sizeof blend), 0) << "palette " << n;
    EXPECT_EQ(std::memcmp(colour.shade_tables, shade, sizeof shade), 0) << "palette " << n;
    EXPECT_EQ(std::memcmp(colour.colour_ramps + 256, ramps + 256, sizeof ramps - 256), 0) << "palette " << n;
  }
}

}  // namespace
