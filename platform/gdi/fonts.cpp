// Fonts: faces found through fontconfig, opened once through FreeType's cache manager; each
// glyph decoded once and kept as a monochrome bitmap of our own.
#include "platform/gdi/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

namespace {
constexpr int MAX_FILES = 24, MAX_FAMILIES = 8, MAX_SETS = 16;
constexpr int MAX_HEIGHT = 1000;        // taller text would only cost memory
constexpr size_t KEPT_GLYPH_BYTES = size_t{32} << 20;  // bitmaps kept at most; later ones are decoded each time
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

// The programs ask for their system's standard Gothic face by this name (code page 932 bytes).
const char GOTHIC_NAME[] = "\x95\x57\x8f\x80\x83\x53\x83\x56\x83\x62\x83\x4e";

// Japanese bitmap Gothic faces drawn for exactly these heights: half-width Latin, half-width
// katakana (JIS X 0201 codes) and full-width characters (JIS X 0208 codes), each a file name.
struct BitmapFiles {
  int height;
  const char* half;
  const char* kana;
  const char* full;
};
const BitmapFiles BITMAPS[] = {
    {10, "mplus_j10r-iso.pcf.gz", "mplus_j10r-jisx0201.pcf.gz", "mplus_j10r.pcf.gz"},
    {12, "shnm6x12a.pcf.gz", "shnm6x12r.pcf.gz", "shnmk12.pcf.gz"},
    {14, "shnm7x14a.pcf.gz", "shnm7x14r.pcf.gz", "shnmk14.pcf.gz"},
    {16, "shnm8x16a.pcf.gz", "shnm8x16r.pcf.gz", "shnmk16.pcf.gz"},
};

struct FontFile {
  std::string path;
  int index = 0;  // face in a collection
};
// A face at one size. Bitmap faces are looked up by their own codes (charmap 0), outline faces
// by Unicode (the default charmap).
struct Strike {
  int file = -1;
  int x_ppem = 0, y_ppem = 0;
  int charmap = -1;
  int ascent = 0, descent = 0;
};
struct Family {
  char name[32] = {};
  uint8_t charset = 0;
  int outline = -1;      // file
  bool bitmaps = false;  // the Gothic face: bitmap faces where they exist
};
struct FaceSet {
  int family = -1, height = 0, width = 0;  // key
  bool usable = false;
  Strike half, kana, full, outline;
  int ascent = 0, descent = 0;
};

// A glyph as first decoded: compressed bitmap faces are inflated from the file's start for
// every glyph read out of order, so no glyph is read twice.
struct KeptGlyph {
  bool found = false;  // false: the face has no such glyph (kept too, so it is not asked again)
  std::vector<uint8_t> bits;
  int width = 0, height = 0, pitch = 0, left = 0, top = 0, advance = 0;
  bool mono = true;
};

struct FontCache {
  bool tried = false, started = false;
  FT_Library library = nullptr;
  FTC_Manager manager = nullptr;
  FTC_CMapCache charmaps = nullptr;
  std::unordered_map<uint64_t, KeptGlyph> glyphs;  // by strike and code, see glyph_key
  size_t glyph_bytes = 0;                          // bitmap bytes kept in `glyphs`
  KeptGlyph scratch;                               // a glyph decoded once the store is full
  long decoded = 0;                                // glyphs read from their faces since the start
  FcConfig* config = nullptr;
  FontFile files[MAX_FILES];
  int file_count = 0;
  Family families[MAX_FAMILIES];
  int family_count = 0, next_family = 0;
  FaceSet sets[MAX_SETS];
  int set_count = 0, next_set = 0;
  int gothic_outline = -2;  // -2: not looked up yet
};
FontCache cache;

// Code page 932 double-byte characters: lead 0x81..0x9F or 0xE0..0xFC, trail 0x40..0xFC.
constexpr int LEADS = 60, TRAILS = 189;
char32_t cp932_table[LEADS * TRAILS];
bool cp932_ready = false;

int lead_slot(unsigned b) { return b >= 0x81 && b <= 0x9F ? int(b - 0x81) : b >= 0xE0 && b <= 0xFC ? int(b - 0xE0 + 31) : -1; }
bool trail_byte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Built once with iconv, so each character later costs one lookup.
void build_cp932_table() {
  cp932_ready = true;
  std::fill(std::begin(cp932_table), std::end(cp932_table), U'\uFFFD');
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead_slot(lead) < 0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!trail_byte(trail)) continue;
      char in[2] = {char(lead), char(trail)};
      char32_t out = 0;
      char* ip = in;
      char* op = reinterpret_cast<char*>(&out);
      size_t il = 2, ol = 4;
      if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0)
        cp932_table[lead_slot(lead) * TRAILS + (trail - 0x40)] = out;
      else
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
}

uint16_t jis_of_shift_jis(unsigned lead, unsigned trail) {
  if (lead > 0xEF) return 0;
  unsigned row = (lead >= 0xE0 ? lead - 0x40 : lead) - 0x81;
  unsigned j1 = row * 2 + 0x21, j2;
  if (trail >= 0x9F) {
    ++j1;
    j2 = trail - 0x9F + 0x21;
  } else {
    j2 = trail - 0x40 + 0x21 - (trail >= 0x80 ? 1 : 0);
  }
  return static_cast<uint16_t>(j1 << 8 | j2);
}

FTC_FaceID face_id(int file) { return reinterpret_cast<FTC_FaceID>(static_cast<uintptr_t>(file + 1)); }

FT_Error open_face(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
  const int file = static_cast<int>(reinterpret_cast<uintptr_t>(id)) - 1;
  if (file < 0 || file >= cache.file_count) return 1;
  return FT_New_Face(library, cache.files[file].path.c_str(), cache.files[file].index, face);
}

bool start() {
  if (cache.tried) return cache.started;
  cache.tried = true;
  if (!cp932_ready) build_cp932_table();
  if (FT_Init_FreeType(&cache.library)) return false;
  if (FTC_Manager_New(cache.library, MAX_FILES, MAX_SETS * 4, 1u << 20, open_face, nullptr, &cache.manager) ||
      FTC_CMapCache_New(cache.manager, &cache.charmaps)) {
    release_fonts();
    cache.tried = true;
    return false;
  }
  cache.config = FcInitLoadConfigAndFonts();
  cache.started = true;
  return true;
}

int add_file(const char* path, int index) {
  for (int i = 0; i < cache.file_count; ++i)
    if (cache.files[i].path == path && cache.files[i].index == index) return i;
  if (cache.file_count == MAX_FILES) return -1;
  cache.files[cache.file_count] = FontFile{path, index};
  return cache.file_count++;
}

// A bitmap file by name in any of fontconfig's font folders (fontconfig itself lists only
// faces with a Unicode map, which the JIS-coded files lack).
int find_file(const char* name) {
  if (!cache.config) return -1;
  FcStrList* dirs = FcConfigGetFontDirs(cache.config);
  int found = -1;
  while (FcChar8* dir = dirs ? FcStrListNext(dirs) : nullptr) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::path(reinterpret_cast<const char*>(dir)) / name;
    if (std::filesystem::is_regular_file(path, error)) {
      found = add_file(path.c_str(), 0);
      break;
    }
  }
  if (dirs) FcStrListDone(dirs);
  return found;
}

// The best scalable face fontconfig offers for `family` (UTF-8), with a Japanese `language` hint.
// With `exact`, only a face that carries that family name.
int match_outline(const char* family, const char* language, bool exact) {
  if (!cache.config) return -1;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(cache.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(cache.config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return -1;
  int file = -1;
  bool accepted = !exact;
  FcChar8* name;
  for (int n = 0; exact && FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) accepted = true;
  FcChar8* path;
  int index = 0;
  FcBool scalable = FcFalse;
  FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  if (accepted && scalable && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = add_file(reinterpret_cast<const char*>(path), index);
  FcPatternDestroy(match);
  return file;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
  }
}

int find_family(const char* name, uint8_t charset) {
  char key[32] = {};
  std::memcpy(key, name, std::min(std::strlen(name), sizeof key - 1));
  for (int i = 0; i < cache.family_count; ++i)
    if (cache.families[i].charset == charset && std::memcmp(cache.families[i].name, key, sizeof key) == 0) return i;
  Family family;
  std::memcpy(family.name, key, sizeof key);
  family.charset = charset;
  bool gothic = key[0] == 0 || (charset == CHARSET_SHIFT_JIS && std::strcmp(key, GOTHIC_NAME) == 0);
  if (!gothic) {
    std::string utf8;
    for (size_t at = 0, length = std::strlen(key); at < length;) {
      fonts::TextChar c;
      at += fonts::decode(key + at, length - at, charset, &c);
      append_utf8(utf8, c.unicode);
    }
    family.outline = match_outline(utf8.c_str(), nullptr, true);
    gothic = family.outline < 0;  // an unknown face is drawn in the Gothic face
  }
  if (gothic) {
    if (cache.gothic_outline == -2) cache.gothic_outline = match_outline("sans-serif", "ja", false);
    family.outline = cache.gothic_outline;
    family.bitmaps = true;
  }
  int slot = cache.family_count < MAX_FAMILIES ? cache.family_count++ : cache.next_family++ % MAX_FAMILIES;
  for (int i = 0; i < cache.set_count; ++i)
    if (cache.sets[i].family == slot) cache.sets[i].family = -1;
  cache.families[slot] = family;
  return slot;
}

FTC_ScalerRec scaler_of(const Strike& s) {
  return FTC_ScalerRec{face_id(s.file), FT_UInt(s.x_ppem), FT_UInt(s.y_ppem), 1, 0, 0};
}

Strike bitmap_strike(const char* name) {
  Strike s;
  const int file = find_file(name);
  FT_Face face;
  if (file < 0 || FTC_Manager_LookupFace(cache.manager, face_id(file), &face) || face->num_fixed_sizes < 1) return s;
  s.file = file;
  s.x_ppem = int((face->available_sizes[0].x_ppem + 32) >> 6);
  s.y_ppem = int((face->available_sizes[0].y_ppem + 32) >> 6);
  s.charmap = 0;
  FTC_ScalerRec scaler = scaler_of(s);
  FT_Size size;
  if (FTC_Manager_LookupSize(cache.manager, &scaler, &size)) return Strike{};
  s.ascent = int(size->metrics.ascender >> 6);
  s.descent = int(-(size->metrics.descender >> 6));
  return s;
}

// The outline face sized so its cell is `cell` pixels high (a negative value: its em).
Strike outline_strike(int file, int cell, int width) {
  Strike s;
  FT_Face face;
  if (file < 0 || FTC_Manager_LookupFace(cache.manager, face_id(file), &face) || !FT_IS_SCALABLE(face)) return s;
  const long em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  long above = face->ascender, below = -face->descender, average = em / 2;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) above = os2->usWinAscent, below = os2->usWinDescent;
    if (os2->xAvgCharWidth > 0) average = os2->xAvgCharWidth;
  }
  if (above + below <= 0) above = em, below = 0;
  const long ppem = cell > 0 ? (cell * em + (above + below) / 2) / (above + below) : -long(cell);
  s.file = file;
  s.y_ppem = int(std::clamp(ppem, 1L, long(MAX_HEIGHT)));
  s.x_ppem = width > 0 ? int(std::clamp((width * em + average / 2) / average, 1L, long(MAX_HEIGHT))) : s.y_ppem;
  s.ascent = int((above * s.y_ppem + em / 2) / em);
  s.descent = cell > 0 ? std::max(0, cell - s.ascent) : int((below * s.y_ppem + em / 2) / em);
  return s;
}

void build_set(FaceSet& set) {
  const Family& family = cache.families[set.family];
  const int cell = set.height == 0 ? 12 : set.height;
  bool bitmap = false;
  if (family.bitmaps && set.width == 0)
    for (const auto& row : BITMAPS) {
      if (row.height != std::abs(cell)) continue;
      set.half = bitmap_strike(row.half);
      set.kana = bitmap_strike(row.kana);
      set.full = bitmap_strike(row.full);
      for (const Strike* s : {&set.half, &set.kana, &set.full})
        if (s->file >= 0) {
          bitmap = true;
          set.ascent = std::max(set.ascent, s->ascent);
          set.descent = std::max(set.descent, s->descent);
        }
    }
  // With bitmap faces the outline face only fills in their missing characters, at their cell.
  set.outline = outline_strike(family.outline, bitmap ? set.ascent + set.descent : cell, set.width);
  if (!bitmap && set.outline.file >= 0) set.ascent = set.outline.ascent, set.descent = set.outline.descent;
  set.usable = bitmap || set.outline.file >= 0;
}

uint64_t glyph_key(const Strike& s, unsigned code) {
  return uint64_t(s.file) << 52 | uint64_t(s.x_ppem) << 42 | uint64_t(s.y_ppem) << 32 | code;
}

void decode_glyph(const Strike& strike, unsigned code, KeptGlyph* glyph) {
  ++cache.decoded;
  *glyph = KeptGlyph{};
  const FT_UInt index = FTC_CMapCache_Lookup(cache.charmaps, face_id(strike.file), strike.charmap, code);
  if (index == 0) return;
  FTC_ScalerRec scaler = scaler_of(strike);
  FT_Size size;
  if (FTC_Manager_LookupSize(cache.manager, &scaler, &size) || FT_Load_Glyph(size->face, index, LOAD_FLAGS | FT_LOAD_RENDER))
    return;
  const FT_GlyphSlot slot = size->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  glyph->found = true;
  glyph->width = int(bitmap.width), glyph->height = int(bitmap.rows), glyph->pitch = pitch;
  glyph->left = slot->bitmap_left, glyph->top = slot->bitmap_top;
  glyph->advance = int((slot->advance.x + 32) >> 6);
  glyph->mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  glyph->bits.resize(size_t(pitch) * bitmap.rows);
  // Rows top down whichever way the face stores them.
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* from = bitmap.pitch < 0 ? bitmap.buffer + (bitmap.rows - 1 - row) * size_t(pitch)
                                                 : bitmap.buffer + row * size_t(pitch);
    std::memcpy(glyph->bits.data() + row * size_t(pitch), from, size_t(pitch));
  }
}

bool load(const Strike& strike, unsigned code, fonts::Glyph* out) {
  if (strike.file < 0) return false;
  const uint64_t key = glyph_key(strike, code);
  const KeptGlyph* glyph;
  if (auto kept = cache.glyphs.find(key); kept != cache.glyphs.end()) {
    glyph = &kept->second;
  } else {
    decode_glyph(strike, code, &cache.scratch);
    glyph = &cache.scratch;
    if (cache.glyph_bytes + cache.scratch.bits.size() <= KEPT_GLYPH_BYTES) {
      cache.glyph_bytes += cache.scratch.bits.size();
      glyph = &(cache.glyphs[key] = std::move(cache.scratch));
    }
  }
  if (!glyph->found) return false;
  *out = fonts::Glyph{glyph->bits.empty() ? nullptr : glyph->bits.data(),
                      glyph->width,
                      glyph->height,
                      glyph->pitch,
                      glyph->left,
                      glyph->top,
                      glyph->advance,
                      glyph->mono};
  return true;
}
}  // namespace

namespace fonts {

size_t decode(const char* text, size_t length, uint8_t charset, TextChar* out) {
  const unsigned b = static_cast<unsigned char>(text[0]);
  *out = TextChar{b, 0, 0};
  if (charset != CHARSET_SHIFT_JIS || b < 0x80) return 1;
  if (b >= 0xA1 && b <= 0xDF) {
    *out = TextChar{char32_t(0xFF61 + b - 0xA1), 0, uint8_t(b)};
    return 1;
  }
  const unsigned trail = length > 1 ? static_cast<unsigned char>(text[1]) : 0;
  if (lead_slot(b) < 0 || !trail_byte(trail)) {
    out->unicode = U'\uFFFD';
    return 1;
  }
  if (!cp932_ready) build_cp932_table();
  *out = TextChar{cp932_table[lead_slot(b) * TRAILS + (trail - 0x40)], jis_of_shift_jis(b, trail), 0};
  return 2;
}

int face_set(const Font& font, Metrics* metrics) {
  if (!cache.started || font.family < 0 || font.family >= cache.family_count) return -1;
  int found = -1;
  for (int i = 0; i < cache.set_count && found < 0; ++i)
    if (cache.sets[i].family == font.family && cache.sets[i].height == font.height && cache.sets[i].width == font.width)
      found = i;
  if (found < 0) {
    found = cache.set_count < MAX_SETS ? cache.set_count++ : cache.next_set++ % MAX_SETS;
    cache.sets[found] = FaceSet{};
    cache.sets[found].family = font.family, cache.sets[found].height = font.height, cache.sets[found].width = font.width;
    build_set(cache.sets[found]);
  }
  const FaceSet& set = cache.sets[found];
  if (!set.usable) return -1;
  *metrics = Metrics{set.ascent, set.descent};
  return found;
}

bool glyph(int set_index, const TextChar& c, Glyph* out) {
  if (set_index < 0 || set_index >= cache.set_count) return false;
  const FaceSet& set = cache.sets[set_index];
  // Double-byte characters (even those also in Latin-1, such as the multiplication sign) are
  // full width; ASCII and katakana bytes are half width.
  if (c.unicode < 0x80 && load(set.half, c.unicode, out)) return true;
  if (c.jis && load(set.full, c.jis, out)) return true;
  if (c.kana && load(set.kana, c.kana, out)) return true;
  if (c.unicode >= 0x80 && c.unicode < 0x100 && load(set.half, c.unicode, out)) return true;
  return load(set.outline, c.unicode, out);
}

}  // namespace fonts

Font create_font(const FontRecord& record) {
  Font font;
  if (!start()) return font;
  char name[33] = {};
  std::memcpy(name, record.face_name, sizeof record.face_name);
  font.family = find_family(name, record.charset);
  font.height = std::clamp(record.height, -MAX_HEIGHT, MAX_HEIGHT);
  font.width = std::clamp(record.width, 0, MAX_HEIGHT);
  font.bold = record.weight >= 600;
  font.underline = record.underline != 0;
  font.strike_out = record.strike_out != 0;
  font.charset = record.charset;
  return font;
}

long decoded_glyphs() { return cache.decoded; }

void release_fonts() {
  if (cache.manager) FTC_Manager_Done(cache.manager);
  if (cache.library) FT_Done_FreeType(cache.library);
  if (cache.config) FcConfigDestroy(cache.config);
  cache = FontCache{};
}

}  // namespace platform::gdi
