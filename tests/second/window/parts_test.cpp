// The window's parts on their own: the raster copies, the reading of the stage-selection
// answer, the zoom setting, the help window's place, the key latch and the sounds cutting
// each other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QKeyEvent>

#include "platform/sound/mixer.h"
#include "random_cases.h"
#include "second/window/help_check.h"
#include "second/window/help_place.h"
#include "second/window/key_state.h"
#include "second/window/picture_store.h"
#include "second/window/sound_player.h"
#include "second/window/stage_answer.h"
#include "second/window/zoom.h"

namespace v2::window {
namespace {

QImage filled(int w, int h, QRgb c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

TEST(RasterCopy, CopyAndOrWithClippingAndBlackOutsideTheSource) {
  // A 2 x 2 source: 0x0F0F0F, 0xF0F0F0 / 0x00FF00, 0xFFFFFF, copied onto 3 x 2 of 0x336699.
  QImage source(2, 2, QImage::Format_RGB32);
  source.setPixel(0, 0, 0xFF0F0F0F), source.setPixel(1, 0, 0xFFF0F0F0);
  source.setPixel(0, 1, 0xFF00FF00), source.setPixel(1, 1, 0xFFFFFFFF);
  struct Case {
    v2::RasterOp op;
    int dx, dy, sx, sy, w, h;
    QRgb expected[6];  // the 3 x 2 destination, row by row
  } cases[] = {
      {v2::RasterOp::SRCCOPY, 0, 0, 0, 0, 2, 2, {0x0F0F0F, 0xF0F0F0, 0x336699, 0x00FF00, 0xFFFFFF, 0x336699}},
      {v2::RasterOp::SRCAND, 0, 0, 0, 0, 2, 2, {0x030609, 0x306090, 0x336699, 0x006600, 0x336699, 0x336699}},
      {v2::RasterOp::SRCPAINT, 1, 0, 0, 0, 2, 2, {0x336699, 0x3F6F9F, 0xF3F6F9, 0x336699, 0x33FF99, 0xFFFFFF}},
      // Hanging off the destination's left and top edges: only the overlap is drawn.
      {v2::RasterOp::SRCCOPY, -1, -1, 0, 0, 2, 2, {0xFFFFFF, 0x336699, 0x336699, 0x336699, 0x336699, 0x336699}},
      // Reading past the source's right edge gives black.
      {v2::RasterOp::SRCCOPY, 0, 0, 1, 0, 3, 1, {0xF0F0F0, 0x000000, 0x000000, 0x336699, 0x336699, 0x336699}},
      {v2::RasterOp::SRCPAINT, 0, 0, -1, 1, 3, 1, {0x336699, 0x33FF99, 0xFFFFFF, 0x336699, 0x336699, 0x336699}},
      {v2::RasterOp::SRCCOPY, 0, 0, 0, 0, 0, 2, {0x336699, 0x336699, 0x336699, 0x336699, 0x336699, 0x336699}},
  };
  for (const Case& c : cases) {
    QImage dest = filled(3, 2, 0xFF336699);
    raster_copy(dest, c.dx, c.dy, source, c.sx, c.sy, c.w, c.h, c.op);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(dest.pixel(i % 3, i / 3), 0xFF000000u | c.expected[i]) << int(c.op) << " at " << i;
  }
}

// The copy pixel by pixel with the operation chosen for each: what the row copy must equal.
void raster_copy_by_pixel(QImage& dest, int dx, int dy, const QImage& source, int sx, int sy, int w, int h,
                          v2::RasterOp op) {
  const QImage from = source.copy();
  for (int64_t y = std::max(0, dy); y < std::min<int64_t>(dest.height(), int64_t{dy} + std::max(0, h)); ++y)
    for (int64_t x = std::max(0, dx); x < std::min<int64_t>(dest.width(), int64_t{dx} + std::max(0, w)); ++x) {
      const int64_t column = sx + (x - dx), row = sy + (y - dy);
      const bool inside = column >= 0 && column < from.width() && row >= 0 && row < from.height();
      const QRgb s = inside ? from.pixel(int(column), int(row)) : 0xFF000000u;
      QRgb& out = reinterpret_cast<QRgb*>(dest.scanLine(int(y)))[x];
      switch (op) {
        case v2::RasterOp::SRCCOPY:
          out = s;
          break;
        case v2::RasterOp::SRCAND:
          out = (out & s) | 0xFF000000u;
          break;
        case v2::RasterOp::SRCPAINT:
          out = out | s;
          break;
      }
    }
}

TEST(RasterCopy, TheRowCopyGivesThePixelCopyOnRandomCalls) {
  RandomCases random(0x7a57e002);
  auto picture = [&](int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, 0xFF000000u | uint32_t(random.between(0, 0xFFFFFF)));
    return img;
  };
  auto place = [&] {
    return random.chance(5) ? random.one_of({INT32_MIN, -100000, 100000, INT32_MAX}) : random.between(-40, 60);
  };
  auto size = [&] { return random.chance(5) ? random.one_of({INT32_MIN, -1, INT32_MAX}) : random.between(-3, 70); };
  const v2::RasterOp ops[] = {v2::RasterOp::SRCCOPY, v2::RasterOp::SRCAND, v2::RasterOp::SRCPAINT};
  for (int n = 0; n < 3000; ++n) {
    const QImage dest = picture(random.between(1, 50), random.between(1, 50));
    const bool onto_itself = random.chance(15);
    const QImage source = onto_itself ? dest : picture(random.between(1, 50), random.between(1, 50));
    const int dx = place(), dy = place(), sx = place(), sy = place(), w = size(), h = size();
    const v2::RasterOp op = ops[random.between(0, 2)];
    QImage want = dest.copy(), got = dest.copy();
    raster_copy_by_pixel(want, dx, dy, onto_itself ? want : source, sx, sy, w, h, op);
    raster_copy(got, dx, dy, onto_itself ? got : source, sx, sy, w, h, op);
    ASSERT_EQ(got, want) << random.where(n) << ": " << dx << "," << dy << " from " << sx << "," << sy << " " << w << "x"
                         << h << " op " << int(op) << (onto_itself ? " onto itself" : "");
  }
}

TEST(RasterCopy, MaskedCopyOfEveryTileAndPoseLeavesTheBackgroundWhereTheMaskIsWhite) {
  PictureStore store;
  const QImage floor = *store.find({v2::PictureKind::MAP_PIC, 0});
  auto masked = [&](v2::PictureKind pic, v2::PictureKind mask, int k) {
    QImage out = floor.copy();
    raster_copy(out, 0, 0, *store.find({mask, k}), 0, 0, 32, 32, v2::RasterOp::SRCAND);
    raster_copy(out, 0, 0, *store.find({pic, k}), 0, 0, 32, 32, v2::RasterOp::SRCPAINT);
    const QImage& p = *store.find({pic, k});
    const QImage& m = *store.find({mask, k});
    int covered = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool background = (m.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        ASSERT_TRUE(background || (m.pixel(x, y) & 0xFFFFFF) == 0) << "mask is white or black";
        // Where the mask is white the picture is black, so the floor shows unchanged.
        ASSERT_EQ(out.pixel(x, y), background ? floor.pixel(x, y) : p.pixel(x, y)) << k << ": " << x << "," << y;
        covered += !background;
      }
    EXPECT_GT(covered, 100) << k;
    EXPECT_LT(covered, 32 * 32) << k;
  };
  for (int k = 2; k <= 6; ++k) masked(v2::PictureKind::MAP_PIC, v2::PictureKind::MAP_BACK, k);
  for (int k = 0; k < 4; ++k) masked(v2::PictureKind::CH, v2::PictureKind::CH_MASK, k);
  EXPECT_EQ(store.find({v2::PictureKind::MAP_BACK, 1}), nullptr);
}

TEST(StageAnswer, TheLeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* answer;
    int32_t value;
  } cases[] = {
      {"12", 12}, {"", 0}, {"abc", 0}, {"  7 ", 7}, {"1 2", 12}, {"3x4", 3}, {"-5", -5}, {"+8", 8},
      {"2.5", 2}, {"3.5", 4}, {"-0.5", 0}, {"1e3", 1000}, {"2E+1", 20}, {"7e", 7}, {".", 0},
      {"99999", 99999}, {"1e99", INT32_MAX}, {"-1e99", INT32_MIN}, {"１２", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(stage_from_answer(c.answer), c.value) << '"' << c.answer << '"';
}

TEST(Zoom, CommandLineBeforeEnvironmentAndOnlyWholeFactorsOneToEight) {
  // An unusable value is named in the complaint with the factor taken instead.
  struct Case {
    std::vector<const char*> args;
    const char* environment;
    int zoom;
    const char* complaint;
  } cases[] = {
      {{}, nullptr, 1, ""},
      {{"--zoom", "3"}, nullptr, 3, ""},
      {{"--zoom=2"}, "4", 2, ""},
      {{}, "4", 4, ""},
      {{"--zoom", "0"}, "2", 2, "--zoom 0: the zoom is a whole number from 1 to 8; showing at 2"},
      {{"--zoom", "9"}, nullptr, 1, "--zoom 9: the zoom is a whole number from 1 to 8; showing at 1"},
      {{"--zoom", "2.5"}, nullptr, 1, "--zoom 2.5: the zoom is a whole number from 1 to 8; showing at 1"},
      {{"--zoom=-1"}, "3", 3, "--zoom=-1: the zoom is a whole number from 1 to 8; showing at 3"},
      {{"--zoom"}, nullptr, 1, "--zoom without a number: the zoom is a whole number from 1 to 8; showing at 1"},
      {{}, "x", 1, "VX_ZOOM=x: the zoom is a whole number from 1 to 8; showing at 1"},
      {{"--zoom", "9", "--zoom", "x"}, "", 1, "--zoom 9: the zoom is a whole number from 1 to 8; showing at 1"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("Vextor2")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    std::string complaint = "left over";
    EXPECT_EQ(zoom_from(int(argv.size()), argv.data(), c.environment, &complaint), c.zoom)
        << (c.args.empty() ? "" : c.args[0]) << " / " << (c.environment ? c.environment : "-");
    EXPECT_EQ(complaint, c.complaint);
  }
}

TEST(Zoom, DesktopScaleFactorsBecomeWholeOnes) {
  struct Case {
    const char* factors;
    const char* whole;
  } cases[] = {
      {"1.5", "2"},   {"1.25", "1"},      {"2", "2"},
      {"0.5", "1"},   {"2.5;1.4", "3;1"}, {"DP-1=1.5;HDMI-1=1", "DP-1=2;HDMI-1=1"},
      {"", ""},       {"big", "big"},     {"1e9", "64"},
      {"nan", "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_scale_factors(c.factors), c.whole) << c.factors;
}

TEST(HelpPlace, BesideTheGameNarrowedRatherThanOverItAndAlwaysInsideTheFreeArea) {
  const QSize help(528, 630);
  struct Case {
    const char* what;
    QRect free, game, place;
  } cases[] = {
      {"to the right", {0, 0, 1280, 960}, {100, 100, 321, 230}, {429, 100, 528, 630}},
      {"to the left at the right edge", {0, 0, 1280, 960}, {900, 100, 321, 230}, {364, 100, 528, 630}},
      {"centred, room for neither: narrowed on the right", {0, 0, 1280, 960}, {479, 0, 321, 230}, {808, 0, 472, 630}},
      {"narrowed on the wider left", {0, 0, 1000, 960}, {500, 0, 321, 230}, {0, 0, 492, 630}},
      {"zoom 3, centred: no side wide enough, over the labels beside the view",
       {0, 0, 1280, 960},
       {160, 0, 961, 650},
       {768, 0, 512, 630}},
      {"low on the screen: raised", {0, 0, 1280, 960}, {100, 800, 321, 230}, {429, 330, 528, 630}},
      {"above the screen's top: lowered", {0, 0, 1280, 960}, {100, -50, 321, 230}, {429, 0, 528, 630}},
      {"below a panel", {0, 30, 1280, 930}, {100, 0, 321, 230}, {429, 30, 528, 630}},
      {"a screen lower than the help", {0, 0, 640, 480}, {0, 0, 321, 230}, {329, 0, 311, 480}},
      {"a second screen", {1280, 0, 1280, 1024}, {1300, 50, 321, 230}, {1629, 50, 528, 630}},
      {"a screen narrower than the help: over the game", {0, 0, 400, 480}, {0, 0, 321, 230}, {0, 0, 400, 480}},
  };
  for (const Case& c : cases) {
    const int zoom = c.game.width() / 320;
    const QRect view(c.game.topLeft() + QPoint(8, 30) * zoom, QSize(192, 192) * zoom);
    const QRect got = help_place(c.game, view, help, c.free);
    EXPECT_EQ(got, c.place) << c.what << ": " << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
    EXPECT_TRUE(c.free.contains(got)) << c.what;
    // Over the game only where the screen has no side wide enough, and then over its view
    // only where the screen leaves no room beside it either.
    EXPECT_EQ(got.intersects(c.game), std::string(c.what).find("over") != std::string::npos) << c.what;
    EXPECT_EQ(got.intersects(view), std::string(c.what).find("over the game") != std::string::npos) << c.what;
  }
}

// Documents the viewer lays out in a moment pass; those it would spend seconds on do not.
TEST(HelpCheck, RefusesWhatTheViewerCannotLayOutInAMoment) {
  auto repeat = [](const char* piece, int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += QString::fromUtf8(piece);
    return out;
  };
  auto table = [&](int rows, int columns) {
    return "<table>" + repeat(qPrintable("<tr>" + repeat("<td>a</td>", columns) + "</tr>"), rows) + "</table>";
  };
  QFile shipped(V2_HELP_FILE);
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  struct Case {
    const char* what;
    QString html;
    bool shown;
  } cases[] = {
      {"the shipped help", QString::fromUtf8(shipped.readAll()), true},
      {"20 tables inside each other", repeat("<table><tr><td>x", 20) + repeat("</td></tr></table>", 20), false},
      {"8 tables inside each other", repeat("<table><tr><td>x", 8) + repeat("</td></tr></table>", 8), true},
      {"unclosed tables", repeat("<table><tr><td>x", 20), false},
      {"a flat table of 100 x 500 cells", table(500, 100), false},
      {"a flat table of 50 x 80 cells", table(80, 50), true},
      {"a hundred small tables one after another", repeat(qPrintable(table(4, 5)), 100), true},
      {"a table of 40 x 50 cells in 4 others", repeat("<table><tr><td>", 4) + table(50, 40), false},
      {"spans open inside each other", repeat("<span>x", 100), false},
      {"lists inside each other", repeat("<ul><li>x", 100), false},
      {"spans closed again", repeat("<span>x</span><b>y</B>", 5000), true},
      {"paragraphs and items left open", repeat("<p>x<li>y<br>", 10000), true},
      {"tables in a comment", "<!--" + repeat("<table>", 100) + "-->", true},
      {"a '>' inside an attribute", "<a title=\"a > b\">" + repeat("<img src=\"x\">", 100) + "</a>", true},
  };
  for (const Case& c : cases) {
    const char* why = help_too_complex(c.html);
    EXPECT_EQ(why == nullptr, c.shown) << c.what << ": " << (why ? why : "shown");
  }
}

TEST(Keys, HeldKeysCountEveryReadAndATapBetweenReadsCountsOnce) {
  KeyState keys;
  auto press = [&](Qt::Key k, bool repeat = false) {
    keys.key_event(QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat));
  };
  auto release = [&](Qt::Key k, bool repeat = false) {
    keys.key_event(QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(), repeat));
  };
  press(Qt::Key_Right);
  EXPECT_EQ(keys.read(0x27), 1);
  EXPECT_EQ(keys.read(0x27), 1);
  release(Qt::Key_Right, true);  // an auto-repeat's release: still held
  EXPECT_EQ(keys.read(0x27), 1);
  release(Qt::Key_Right);
  EXPECT_EQ(keys.read(0x27), 0);
  press(Qt::Key_Q), release(Qt::Key_Q);  // tapped between two reads
  EXPECT_EQ(keys.read(0x51), 1);
  EXPECT_EQ(keys.read(0x51), 0);
  press(Qt::Key_Shift), press(Qt::Key_Left);
  keys.release_all();
  EXPECT_EQ(keys.read(0x10) + keys.read(0x25), 0);
  EXPECT_EQ(virtual_key_of(Qt::Key_Up), 0x26);
  EXPECT_EQ(virtual_key_of(Qt::Key_Down), 0x28);
  EXPECT_EQ(keys.read(0), 0);
  EXPECT_EQ(keys.read(300), 0);
}

TEST(Sounds, ANewSoundCutsThePlayingOneAndAMissingFileOrAPipePlaysNothing) {
  SoundPlayer sounds(V2_SOUNDS);
  sounds.play("item.wav");
  const int first = sounds.playing_buffer();
  ASSERT_GE(first, 0);
  EXPECT_EQ(platform::sound_buffer_playing(first), 1);
  sounds.play("toge.wav");
  const int second = sounds.playing_buffer();
  EXPECT_NE(second, first);
  EXPECT_EQ(platform::sound_buffer_playing(first), 0);
  EXPECT_EQ(platform::sound_buffer_playing(second), 1);
  sounds.play("item.wav");  // read once, started again from its beginning
  EXPECT_EQ(sounds.playing_buffer(), first);
  EXPECT_EQ(platform::sound_buffer_position(first), 0u);
  testing::internal::CaptureStderr();
  sounds.play("missing.wav");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("missing.wav: No such file or directory"), std::string::npos) << said;
  EXPECT_EQ(sounds.playing_buffer(), first);
  EXPECT_EQ(platform::sound_buffer_playing(first), 1);

  // A pipe in a sound's place would never give its bytes: it plays nothing, at once.
  char folder[] = "/tmp/v2sounds-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pipe = std::string(folder) + "/item.wav";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  {
    SoundPlayer piped(folder);
    piped.play("item.wav");
    EXPECT_EQ(piped.playing_buffer(), -1);
  }
  ::unlink(pipe.c_str());
  ::rmdir(folder);
}

}  // namespace
}  // namespace v2::window
