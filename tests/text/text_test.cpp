// Text: the formatted counter text, background modes, the 255-character cut, alignment and
// line breaking, Shift-JIS text, and the calls that must draw nothing.
#include <cstdlib>
#include <string>

#include "platform/display_device.h"
#include "platform/gdi/gdi.h"
#include "text_session.h"

namespace {

class TextTest : public DrawSession {
 protected:
  // The box of one opaque line of `text` at 12 px (red background), drawn on a cleared frame.
  Box line_box(const char* text) {
    fill(display.back_buffer, 100);
    begin_text(12);
    set_text_colors(RGB_WHITE, RGB_RED, 0);
    text_out(0, 0, text);
    end_text();
    Box b = changed(100);
    fill(display.back_buffer, 100);
    return b;
  }
};

// Shift-JIS: ステージ, あいうえおかきくけこ, half-width ｽﾃ.
const char STAGE_KATAKANA[] = "\x83\x58\x83\x65\x81\x5b\x83\x57";
const char HIRAGANA_TEN[] = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1";
const char HALF_WIDTH_KANA[] = "\xbd\xc3";

TEST_F(TextTest, FormattedTextIsWhiteOnABlackTwelvePixelBoxAtThePoint) {
  fill(display.back_buffer, 100);
  draw_text_fmt(100, 50, "STAGE %d", 3);
  const Box box = changed(100);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.top, 50);
  EXPECT_EQ(box.height(), 12);
  int white = 0, black = 0, other = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const int v = back(x, y);
      (v == 255 ? white : v == 0 ? black : other)++;
    }
  EXPECT_GT(white, 7);
  EXPECT_GT(black, white);
  EXPECT_EQ(other, 0) << "the box is opaque and only text and background colours appear";
  EXPECT_GT(box.width(), line_box("STAGE").width());
}

TEST_F(TextTest, BackgroundBoxOnlyInOpaqueMode) {
  for (int transparent : {0, 1}) {
    fill(display.back_buffer, 100);
    begin_text(12);
    set_text_colors(RGB_WHITE, RGB_RED, transparent);
    text_out(10, 20, "Hello");
    end_text();
    EXPECT_FALSE(changed(100, 255).empty()) << transparent;
    EXPECT_EQ(changed(100, RED).empty(), transparent == 1) << transparent;
  }
  // Transparent mode stays for the rest of the context; a later 0 does not bring the box back.
  fill(display.back_buffer, 100);
  begin_text(12);
  set_text_colors(RGB_WHITE, RGB_RED, 1);
  set_text_colors(RGB_WHITE, RGB_RED, 0);
  text_out(10, 20, "Hello");
  end_text();
  EXPECT_TRUE(changed(100, RED).empty());
}

TEST_F(TextTest, FormattedTextIsCutAt255Characters) {
  create_picture_slot(3, 2048, 16);
  display.draw_target = 3;
  auto width_of = [&](size_t n) {
    fill(slot_surface(3), 100);
    draw_text_fmt(0, 0, "%s", std::string(n, 'W').c_str());
    return changed(100, -1, slot_surface(3)).width();
  };
  const int w254 = width_of(254), w255 = width_of(255);
  EXPECT_GT(w255, w254);
  EXPECT_EQ(width_of(256), w255);
  EXPECT_EQ(width_of(5000), w255);
}

TEST_F(TextTest, BoxAlignment) {
  struct Case {
    int code;
    const char* what;
  } cases[] = {{21, "left"}, {20, "right"}, {0, "centred"}, {7, "centred"}};
  for (const auto& c : cases) {
    fill(display.back_buffer, 100);
    begin_text(12);
    set_text_colors(RGB_WHITE, RGB_RED, 0);
    text_box(20, 30, 300, 90, "Hi there", c.code);
    end_text();
    const Box b = changed(100);
    ASSERT_FALSE(b.empty()) << c.code;
    EXPECT_EQ(b.top, 30) << c.code;
    if (c.code == 21) {
      EXPECT_EQ(b.left, 20) << c.what;
    } else if (c.code == 20) {
      EXPECT_EQ(b.right, 300) << c.what;
    } else {
      EXPECT_LE(std::abs((b.left - 20) - (300 - b.right)), 1) << c.what << " code " << c.code;
    }
  }
}

TEST_F(TextTest, BoxBreaksLinesAtWordsAndAroundDoubleByteCharacters) {
  const Box word = line_box("aaa"), two_kana = line_box("\x82\xa0\x82\xa2");
  const int cell = word.height();
  ASSERT_GT(cell, 0);
  struct Case {
    const char* what;
    const char* text;
    int box_width;
    int lines;
  } cases[] = {
      {"fits on one line", "aaa bbb", 4 * word.width(), 1},
      {"one word a line", "aaa bbb ccc", 2 * word.width(), 3},
      {"spaces at a break are dropped", "aaa      bbb", word.width(), 2},
      {"a line feed always breaks", "a\nb\r\nc", 4 * word.width(), 3},
      {"a word wider than the box stays whole", "aaaaaaaaaaaa", word.width(), 1},
      {"double-byte text breaks between characters", HIRAGANA_TEN, 2 * two_kana.width(), 3},
  };
  for (const auto& c : cases) {
    fill(display.back_buffer, 100);
    begin_text(12);
    set_text_colors(RGB_WHITE, RGB_RED, 0);
    text_box(10, 10, 10 + c.box_width, 230, c.text, 21);
    end_text();
    const Box b = changed(100);
    EXPECT_EQ(b.height(), c.lines * cell) << c.what;
    EXPECT_EQ(b.left, 10) << c.what;
    EXPECT_LE(b.right, 10 + c.box_width) << c.what << ": clipped to the box";
  }
}

TEST_F(TextTest, BoxClipsToItsRectangle) {
  fill(display.back_buffer, 100);
  begin_text(12);
  set_text_colors(RGB_WHITE, RGB_RED, 0);
  text_box(40, 40, 70, 60, "a long line of words that wraps far below the box", 0);
  end_text();
  const Box b = changed(100);
  EXPECT_GE(b.left, 40);
  EXPECT_GE(b.top, 40);
  EXPECT_LE(b.right, 70);
  EXPECT_EQ(b.bottom, 60);
}

TEST_F(TextTest, ShiftJisTextHasFullAndHalfWidthCharacters) {
  const Box katakana = line_box(STAGE_KATAKANA);
  EXPECT_EQ(katakana.width(), line_box("abcdefgh").width()) << "four full-width characters";
  EXPECT_EQ(line_box(HALF_WIDTH_KANA).width(), line_box("ab").width());
  fill(display.back_buffer, 100);
  begin_text(12);
  set_text_colors(RGB_WHITE, 0, 1);
  text_out(0, 0, STAGE_KATAKANA);
  end_text();
  EXPECT_FALSE(changed(100, 255).empty()) << "the Gothic face has the katakana";
}

// Faces in compressed files are inflated from the start for each glyph read out of order, so
// a screen redrawn every frame must read none of its glyphs again.
TEST_F(TextTest, EachGlyphIsReadFromItsFaceOnlyOnItsFirstUse) {
  struct Case {
    int height;
    const char* text;
    int alignment;  // < 0: text_out, else text_box
  };
  const Case cases[] = {
      {10,
       "F 1\x81\x46"
       "\x91\x4f\x82\xcc\x83\x58\x83\x65\x81\x5b\x83\x57\x82\xd6",
       -1},  // the 10-pixel bitmap faces
      {12, "STAGE 10", -1},
      {12, HIRAGANA_TEN, 21},
      {16, HALF_WIDTH_KANA, -1},
      {20, "outline 20", 0},
      {150, "Ab", -1},  // larger than any bitmap face
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frames[2];
    long read_after[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
      fill(display.back_buffer, 100);
      begin_text(c.height);
      set_text_colors(RGB_WHITE, RGB_RED, 0);
      if (c.alignment < 0) text_out(0, 0, c.text);
      else text_box(0, 0, 320, 240, c.text, c.alignment);
      end_text();
      frames[pass] = pixels(display.back_buffer);
      read_after[pass] = platform::gdi::decoded_glyphs();
    }
    EXPECT_FALSE(changed(100, 255).empty()) << c.height << " " << c.text;
    EXPECT_GT(read_after[0], 0) << c.height << " " << c.text;
    EXPECT_EQ(read_after[1], read_after[0]) << c.height << " " << c.text << ": read again when drawn again";
    EXPECT_EQ(frames[1], frames[0]) << c.height << " " << c.text;
    free_font_record();  // the next case starts with nothing kept
    alloc_font_record();
  }
}

TEST_F(TextTest, NothingIsDrawnOnALockedTargetOrOutsideAContext) {
  fill(display.back_buffer, 100);
  text_out(0, 0, "no context");
  text_box(0, 0, 100, 100, "no context", 21);
  platform::SurfaceAccess a;
  ASSERT_TRUE(platform::surface_lock(display.back_buffer, &a));
  draw_text_fmt(10, 10, "locked");
  begin_text(12);
  text_out(10, 30, "locked");
  end_text();
  platform::surface_unlock(display.back_buffer);
  EXPECT_TRUE(changed(100).empty());
}

TEST_F(TextTest, ASecondContextIsRefusedAndTheFirstStaysOpen) {
  fill(display.back_buffer, 100);
  begin_text(12);
  set_text_colors(RGB_WHITE, RGB_RED, 0);
  draw_text_fmt(10, 100, "inner");
  begin_text(20);
  text_out(10, 10, "outer");
  end_text();
  const Box b = changed(100);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.height(), 12) << "drawn with the first context's font";
  platform::SurfaceAccess a;
  EXPECT_TRUE(platform::surface_lock(display.back_buffer, &a)) << "end_text closed the drawing context";
  platform::surface_unlock(display.back_buffer);
}

TEST_F(TextTest, WithoutAnyFontTextDrawsNothing) {
  free_font_record();
  const std::string config = testing::TempDir() + "vx-no-fonts.conf";
  FILE* f = std::fopen(config.c_str(), "w");
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
  std::fclose(f);
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  alloc_font_record();
  fill(display.back_buffer, 100);
  draw_text_fmt(10, 10, "STAGE %d", 1);
  unsetenv("FONTCONFIG_FILE");
  EXPECT_TRUE(changed(100).empty());
  free_font_record();
  std::remove(config.c_str());
}

}  // namespace
