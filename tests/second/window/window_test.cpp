// The Vextor2 window as a player meets it: the start state, a game through the menu to its
// end, the hidden stage selection, help, About, a stage cleared by key events, and frames
// reaching an X server while the game holds the event loop, and the keys coming back to the
// game once a box it asked closes.
#include <sys/stat.h>

#include <QAction>
#include <QFontInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "second/window/picture_store.h"
#include "window_session.h"

namespace v2::window {
namespace {

QAction* action_named(QMenu* menu, const char* caption) {
  for (QAction* a : menu->actions())
    if (a->text() == QString::fromUtf8(caption)) return a;
  return nullptr;
}

bool game_menu_on(MainWindow& w) { return w.game_menu()->menuAction()->isEnabled(); }

int not_black(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0;
  return n;
}

QImage picture(v2::PictureKind kind) {
  static PictureStore store;
  return *store.find({kind, 0});
}

TEST_F(WindowSession, StartsOnTheTitleWithEmptyLabelsAndTheGameMenuOn) {
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  MainWindow& w = open();
  EXPECT_EQ(w.windowTitle().toStdString(), "Vextor Sports 2 -Tobrik's Stick- L2");
  EXPECT_EQ(w.centralWidget()->size(), QSize(319, 209));
  EXPECT_EQ(w.centralWidget()->palette().color(QPalette::Window), QColor(0, 64, 0));
  EXPECT_EQ(w.view()->geometry(), QRect(8, 8, 192, 192));

  // The view shows the title picture (a real picture, not an empty one).
  const QImage title = PictureStore().title();
  EXPECT_GT(not_black(title), 192 * 192 / 2);
  EXPECT_EQ(w.view()->shown(), title);

  struct LabelCase {
    int n;
    QRect geometry;
    QColor colour;
    int pixel_size;
    bool bold;
  } labels[] = {{1, {208, 8, 105, 25}, Qt::yellow, 21, false},
                {2, {208, 40, 105, 25}, Qt::yellow, 21, false},
                {3, {208, 168, 105, 33}, Qt::magenta, 32, true}};
  for (const LabelCase& c : labels) {
    QLabel* l = w.label(c.n);
    EXPECT_EQ(l->geometry(), c.geometry) << c.n;
    EXPECT_EQ(l->text(), QString()) << c.n;
    EXPECT_EQ(l->palette().color(QPalette::Window), QColor(Qt::black)) << c.n;
    EXPECT_EQ(l->palette().color(QPalette::WindowText), c.colour) << c.n;
    EXPECT_EQ(l->alignment(), Qt::AlignCenter) << c.n;
    EXPECT_EQ(QFontInfo(l->font()).family(), "IPAPGothic") << c.n;
    EXPECT_EQ(l->font().pixelSize(), c.pixel_size) << c.n;
    EXPECT_EQ(l->font().bold(), c.bold) << c.n;
  }

  // The menus, exactly.
  ASSERT_EQ(w.menuBar()->actions().size(), 2);
  EXPECT_EQ(w.game_menu()->title().toStdString(), "ゲーム");
  EXPECT_EQ(w.help_menu()->title().toStdString(), "ヘルプ");
  ASSERT_EQ(w.game_menu()->actions().size(), 2);
  EXPECT_EQ(w.game_menu()->actions()[0]->text().toStdString(), "ゲーム開始");
  EXPECT_EQ(w.game_menu()->actions()[1]->text().toStdString(), "ゲーム終了");
  ASSERT_EQ(w.help_menu()->actions().size(), 2);
  EXPECT_EQ(w.help_menu()->actions()[0]->text().toStdString(), "ヘルプファイルを開く");
  EXPECT_EQ(w.help_menu()->actions()[1]->text().toStdString(), "ABOUT");
  EXPECT_TRUE(game_menu_on(w));
  EXPECT_FALSE(w.windowIcon().isNull());

  // Before the first game the tick is off: keys do nothing.
  EXPECT_FALSE(w.ticking());
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Shift, Qt::Key_Q}) {
    key_down(k);
    QTest::qWait(40);
    key_up(k);
  }
  QTest::qWait(40);
  EXPECT_EQ(text(1), "");
  EXPECT_EQ(w.view()->shown(), title);
}

TEST_F(WindowSession, ZoomScalesTheClientAreaAndTheFontsByWholeFactors) {
  MainWindow& w = open(3);
  EXPECT_EQ(w.centralWidget()->size(), QSize(3 * 319, 3 * 209));
  EXPECT_EQ(w.view()->geometry(), QRect(24, 24, 576, 576));
  EXPECT_EQ(w.label(3)->geometry(), QRect(3 * 208, 3 * 168, 3 * 105, 3 * 33));
  EXPECT_EQ(w.label(1)->font().pixelSize(), 63);
  // Never smoothed: every view pixel is a 3 x 3 block of one colour.
  const QImage shown = w.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage title = PictureStore().title();
  ASSERT_EQ(shown.size(), QSize(576, 576) * w.view()->devicePixelRatio());
  for (int y = 0; y < 192; y += 7)
    for (int x = 0; x < 192; x += 5)
      for (int k = 0; k < 9; ++k)
        ASSERT_EQ(shown.pixel(3 * x + k % 3, 3 * y + k / 3), title.pixel(x, y)) << x << "," << y;
}

TEST_F(WindowSession, TheGameMenuStartsStageOneAndStaysOffUntilTheEnding) {
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  write_stage(30, STAGE_ONE_STAR, 3, 7);
  MainWindow& w = open();
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  EXPECT_EQ(text(1), "STAGE 1");
  EXPECT_EQ(text(2), "残☆: 2");
  EXPECT_EQ(text(3), "↓");
  EXPECT_FALSE(game_menu_on(w));
  EXPECT_TRUE(w.ticking());

  // The stage selection keeps the menu as it was; the last stage's star ends the game.
  w.ask_text = [](const QString&, const QString&) { return QString("30"); };
  QTest::mouseClick(w.label(1), Qt::RightButton);
  EXPECT_EQ(text(1), "STAGE 30");
  EXPECT_FALSE(game_menu_on(w));
  key_down(Qt::Key_Right);
  const bool ended = wait_for([&] { return game_menu_on(w); });
  key_up(Qt::Key_Right);
  ASSERT_TRUE(ended);
  EXPECT_EQ(v2::game.Stage, v2::GAME_COMPLETE);
  EXPECT_FALSE(w.ticking());
  EXPECT_EQ(w.view()->shown(), picture(v2::PictureKind::ENDING));

  // After the ending the keys do nothing until a new game.
  key_down(Qt::Key_Left);
  QTest::qWait(60);
  key_up(Qt::Key_Left);
  EXPECT_EQ(w.view()->shown(), picture(v2::PictureKind::ENDING));
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  EXPECT_EQ(text(1), "STAGE 1");
  EXPECT_FALSE(game_menu_on(w));
}

TEST_F(WindowSession, StageOneIsClearedByKeyEventsThroughTheWindow) {
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  write_stage(2, STAGE_ONE_STAR, 3, 7);
  MainWindow& w = open();
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  const QImage start = w.view()->shown();
  // One tap is one action: the first after the start is spent, then two steps to the star.
  auto tap = [&](Qt::Key k, const std::function<bool()>& done) {
    key_down(k);
    key_up(k);
    return wait_for(done);
  };
  ASSERT_TRUE(tap(Qt::Key_Right, [] { return v2::game.ActCount == 1; }));
  EXPECT_EQ(v2::game.ChX, 3);
  ASSERT_TRUE(tap(Qt::Key_Right, [] { return v2::game.ChX == 4; }));
  EXPECT_NE(w.view()->shown(), start);  // the view followed the walk
  ASSERT_TRUE(tap(Qt::Key_Right, [] { return v2::game.StarGot == 1; }));
  EXPECT_EQ(text(2), "残☆: 1");
  // Up turns the fall while falling down: the character falls to the ceiling's star.
  ASSERT_TRUE(tap(Qt::Key_Up, [&] { return text(1) == "STAGE 2"; }));
  EXPECT_EQ(text(2), "残☆: 1");
  EXPECT_EQ(text(3), "↓");
  EXPECT_EQ(w.label(2)->palette().color(QPalette::WindowText), QColor(Qt::yellow));
  EXPECT_TRUE(w.ticking());
}

TEST_F(WindowSession, RightClickOnLabel1SelectsTheAnswersStage) {
  write_stage(0, STAGE_ONE_STAR, 3, 7);
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  write_stage(12, STAGE_ONE_STAR, 5, 7);
  MainWindow& w = open();
  QString answer, prompt, title;
  int asked = 0;
  w.ask_text = [&](const QString& p, const QString& t) {
    ++asked, prompt = p, title = t;
    return answer;
  };
  // Left click and double click do nothing.
  QTest::mouseClick(w.label(1), Qt::LeftButton);
  QTest::mouseDClick(w.label(1), Qt::LeftButton);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(w.ticking());

  struct Case {
    const char* answer;
    const char* label1;  // after the answer
    int stage;
    const char* label2;  // after the answer
  } cases[] = {
      {"12", "STAGE 12", 12, "残☆: 1"},  // even without a game started
      {"", "STAGE 0", 0, "残☆: 1"},      // Cancel: stage 0, while there is one
      {"abc", "STAGE 0", 0, "残☆: 1"},
      {" 1 stage", "STAGE 1", 1, "残☆: 2"},
      {"99999", "STAGE 1", 1, v2::TEXT_NOT_LOADED},  // beyond 16 bits: nothing changes
      {"13", "STAGE 1", 1, v2::TEXT_NOT_LOADED},     // no file: nothing changes
      {"1", "STAGE 1", 1, "残☆: 2"},
      {"0", "STAGE 1", 1, v2::TEXT_NOT_LOADED},  // asked for by its number, and gone
      {"1", "STAGE 1", 1, "残☆: 2"},
      {"", "STAGE 1", 1, "残☆: 2"},  // Cancel without a stage 0: nothing visible changes
      {"abc", "STAGE 1", 1, "残☆: 2"},
  };
  for (const Case& c : cases) {
    if (c.answer == std::string("0")) std::filesystem::remove(path("stage0.dat"));
    answer = QString::fromUtf8(c.answer);
    testing::internal::CaptureStderr();
    QTest::mouseClick(w.label(1), Qt::RightButton);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(1), c.label1) << c.answer;
    EXPECT_EQ(v2::game.Stage, c.stage) << c.answer;
    EXPECT_EQ(text(2), c.label2) << c.answer;
    EXPECT_EQ(said.empty(), c.label2 != std::string(v2::TEXT_NOT_LOADED)) << c.answer << ": " << said;
    EXPECT_TRUE(w.ticking()) << c.answer;
    EXPECT_TRUE(game_menu_on(w)) << c.answer;
  }
  EXPECT_EQ(asked, 11);
  EXPECT_EQ(prompt.toStdString(), "ステージ選択");
  EXPECT_EQ(title.toStdString(), "裏技");
}

TEST_F(WindowSession, HelpShowsTheDocumentBesideTheProgramAndNothingWithoutIt) {
  MainWindow& w = open();
  testing::internal::CaptureStderr();
  action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w.help_window(), nullptr);
  EXPECT_NE(said.find(path(HELP_FILE)), std::string::npos) << said;

  std::filesystem::copy_file(V2_HELP_FILE, path(HELP_FILE));
  action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
  ASSERT_NE(w.help_window(), nullptr);
  EXPECT_TRUE(w.help_window()->isVisible());
  const QString shown = w.help_window()->document()->toPlainText();
  EXPECT_TRUE(shown.contains("Shift")) << shown.left(200).toStdString();
  // In both languages, the English one a link away.
  for (const char* part : {"押しっぱなし", "行きづまったら", "裏技", "Holding and tapping", "90 ms", "Stuck? Press Q",
                           "Secret: choosing a stage"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part;
  QScrollBar* scroll = w.help_window()->verticalScrollBar();
  EXPECT_EQ(scroll->value(), 0);
  emit w.help_window()->anchorClicked(QUrl("#en"));
  EXPECT_GT(scroll->value(), 0);
  // The tile pictures the document names are the game's own.
  const QVariant tile = w.help_window()->document()->resource(QTextDocument::ImageResource, QUrl("tile5.png"));
  EXPECT_GT(not_black(tile.value<QImage>()), 100);
}

// A help file that is no document (an endless device, a file far beyond any help, one the
// viewer would spend seconds on) is named on standard error and shows nothing; the game never
// waits for it.
TEST_F(WindowSession, HelpThatIsNoDocumentShowsNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"an endless device", [](const std::string& at) { std::filesystem::create_symlink("/dev/zero", at); }},
      {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); }},
      {"far larger than any help",
       [](const std::string& at) { std::ofstream(at) << "<p>" << std::string(8 << 20, 'x') << "</p>"; }},
      {"20 tables inside each other, seconds to lay out",
       [](const std::string& at) {
         std::ofstream out(at);
         for (int i = 0; i < 20; ++i) out << "<table><tr><td>x";
       }},
  };
  for (const Case& c : cases) {
    MainWindow& w = open();
    std::error_code ignored;
    std::filesystem::remove_all(path(HELP_FILE), ignored);
    c.make(path(HELP_FILE));
    testing::internal::CaptureStderr();
    action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.help_window(), nullptr) << c.what;
    EXPECT_NE(said.find(path(HELP_FILE)), std::string::npos) << c.what << ": " << said;
  }
}

// The document shows the game's own pictures and reads nothing it names: a picture naming a
// pipe would hold the game for ever.
TEST_F(WindowSession, HelpReadsNothingItsDocumentNames) {
  ASSERT_EQ(::mkfifo(path("pipe.png").c_str(), 0600), 0);
  std::ofstream(path(HELP_FILE)) << "<p>Shift</p><img src=\"tile5.png\"><img src=\"" << path("pipe.png")
                                 << "\"><img src=\"pipe.png\">";
  MainWindow& w = open();
  action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
  ASSERT_NE(w.help_window(), nullptr);
  EXPECT_TRUE(w.help_window()->toPlainText().contains("Shift"));
  const QVariant tile = w.help_window()->document()->resource(QTextDocument::ImageResource, QUrl("tile5.png"));
  EXPECT_GT(not_black(tile.value<QImage>()), 100);
  std::filesystem::remove(path("pipe.png"));
}

// However near the screen's edge the game stands, the help opens wholly on the screen.
TEST_F(WindowSession, HelpOpensWhollyOnTheScreen) {
  std::filesystem::copy_file(V2_HELP_FILE, path(HELP_FILE));
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case { const char* where; QPoint game; } cases[] = {
      {"against the right edge", {free.x() + free.width() - 330, free.y()}},
      {"low on the screen", {free.x(), free.y() + free.height() - 240}},
  };
  for (const Case& c : cases) {
    MainWindow& w = open();
    w.move(c.game);
    action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
    ASSERT_NE(w.help_window(), nullptr) << c.where;
    const QRect help = w.help_window()->frameGeometry();
    EXPECT_TRUE(free.contains(help)) << c.where << ": help at " << help.x() << "," << help.y() << " "
                                     << help.width() << "x" << help.height();
  }
}

TEST_F(WindowSession, AboutBoxHasItsTitleTwoLinesAndOneOkButton) {
  MainWindow& w = open();
  QString title, body;
  int buttons = -1;
  bool ok_button = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    body = box->text();
    buttons = int(box->buttons().size());
    ok_button = box->button(QMessageBox::Ok) != nullptr;
    box->accept();
  });
  action_named(w.help_menu(), "ABOUT")->trigger();
  EXPECT_EQ(title.toStdString(), "ABOUT");
  const QStringList lines = body.split('\n');
  ASSERT_EQ(lines.size(), 2) << body.toStdString();
  EXPECT_EQ(lines[0].toStdString(), CAPTION);
  EXPECT_FALSE(lines[1].trimmed().isEmpty());
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(ok_button);
}

// A next stage that cannot be read: the cleared stage shows again, the keys stop, and the
// Game menu is back for a new game.
TEST_F(WindowSession, AMissingNextStageEndsTheGameOnTheClearedStage) {
  write_stage(1, STAGE_ONE_STAR, 3, 7);
  MainWindow& w = open();
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  key_down(Qt::Key_Right);
  const bool ended = wait_for([&] { return game_menu_on(w); });
  key_up(Qt::Key_Right);
  ASSERT_TRUE(ended);
  EXPECT_EQ(text(1), "STAGE 1");
  EXPECT_EQ(text(2), v2::TEXT_NOT_LOADED);
  EXPECT_FALSE(w.ticking());
  EXPECT_GT(not_black(w.view()->shown()), 192 * 192 / 2);  // not the wipe's black
  const QImage cleared = w.view()->shown();
  key_down(Qt::Key_Left);
  QTest::qWait(60);
  key_up(Qt::Key_Left);
  EXPECT_EQ(w.view()->shown(), cleared);
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  EXPECT_EQ(text(2), "残☆: 1");
  EXPECT_TRUE(w.ticking());
}

// While a menu or the menu bar has the keys, the game reads none of them.
TEST_F(WindowSession, KeysForAnOpenMenuNeverReachTheGame) {
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  MainWindow& w = open();
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  key_down(Qt::Key_Q);  // the first action is spent
  key_up(Qt::Key_Q);
  ASSERT_TRUE(wait_for([] { return v2::game.ActCount == 1; }));
  auto menu_key = [&](Qt::Key k) {
    QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    QTest::keyPress(to, k);
    QTest::qWait(80);  // several ticks
    QTest::keyRelease(to, k);
    QTest::qWait(30);
  };
  struct Case {
    const char* what;
    std::function<void()> open;
  } cases[] = {
      {"ヘルプ opened with the mouse",
       [&] {
         QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                           w.menuBar()->actionGeometry(w.help_menu()->menuAction()).center());
       }},
      {"the menu bar after Alt", [&] { QTest::keyClick(&w, Qt::Key_Alt); }},
  };
  for (const Case& c : cases) {
    c.open();
    ASSERT_TRUE(wait_for([&] { return QApplication::activePopupWidget() || w.menuBar()->activeAction(); }, 5))
        << c.what;
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_Q}) menu_key(k);
    EXPECT_EQ(v2::game.ActCount, 1) << c.what;
    EXPECT_EQ(v2::game.FallDir, 1) << c.what;
    EXPECT_EQ(v2::game.ChX, 3) << c.what;
    while (QApplication::activePopupWidget() || w.menuBar()->activeAction()) menu_key(Qt::Key_Escape);
  }
  // The menus closed, the keys are the game's again.
  key_down(Qt::Key_Right);
  EXPECT_TRUE(wait_for([] { return v2::game.ChX == 4; }));
  key_up(Qt::Key_Right);
}

// Escape closes the help and the About box, which need no window manager's frame for it,
// and the keys come back to the game.
TEST_F(WindowSession, EscapeClosesTheHelpAndTheAboutBox) {
  std::filesystem::copy_file(V2_HELP_FILE, path(HELP_FILE));
  MainWindow& w = open();
  action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
  ASSERT_NE(w.help_window(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.help_window(), 5000));
  QTest::keyClick(w.help_window(), Qt::Key_Escape);
  EXPECT_FALSE(w.help_window()->isVisible());
  EXPECT_TRUE(wait_for([&] { return QApplication::activeWindow() == &w; }, 5));
  // Also from the game's window, when the player went back to it with the help open.
  action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.help_window(), 5000));
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 5000));
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.help_window()->isVisible());

  bool escaped = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    escaped = QApplication::activeModalWidget() == nullptr;
  });
  QTimer::singleShot(3000, [] {  // a box Escape did not close would hold the test for ever
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->accept();
  });
  w.show_about();
  EXPECT_TRUE(escaped);
}

// The stage selection's buttons in the language of its title and prompt.
TEST_F(WindowSession, TheStageSelectionAsksInJapanese) {
  MainWindow& w = open();
  QStringList buttons;
  QString title, prompt;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle(), prompt = box->labelText();
    for (QPushButton* b : box->findChildren<QPushButton*>()) buttons << b->text();
    box->reject();
  });
  w.select_stage();
  EXPECT_EQ(title.toStdString(), "裏技");
  EXPECT_EQ(prompt.toStdString(), "ステージ選択");
  buttons.sort();
  EXPECT_EQ(buttons.join(",").toStdString(), "OK,キャンセル");
  EXPECT_EQ(text(2), "");  // Cancel: nothing changed
}

// Under a fractional desktop scale (the ".scale" and ".screen-scale" runs set one) every
// pixel of the game is still a whole square of screen pixels.
TEST(Scale, AFractionalDesktopScaleBecomesAWholeOne) {
  MainWindow w(QString(), 1);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  const qreal ratio = w.devicePixelRatioF();
  EXPECT_EQ(ratio, std::round(ratio));
  if (std::getenv("QT_SCALE_FACTOR") || std::getenv("QT_SCREEN_SCALE_FACTORS")) {
    EXPECT_EQ(ratio, 2);  // 1.5 rounded half up
  }
  const int r = int(ratio);
  const QImage shown = w.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(192, 192) * r);
  const QImage title = PictureStore().title();
  for (int y = 0; y < 192; y += 3)
    for (int x = 0; x < 192; x += 5)
      for (int k = 0; k < r * r; ++k)
        ASSERT_EQ(shown.pixel(r * x + k % r, r * y + k / r), title.pixel(x, y)) << x << "," << y;
  // The labels' text is drawn at the same whole factor.
  EXPECT_EQ(w.label(1)->grab().size(), QSize(105, 25) * r);
}

// Through the real X connection: a frame the game shows is on the screen before the event
// loop runs again, as it must be while an animation holds the loop.
class XServer : public WindowSession {};

TEST_F(XServer, FramesReachTheScreenWhileTheGameHoldsTheEventLoop) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  window = std::make_unique<MainWindow>(QString::fromStdString(path("")), 1);
  MainWindow& w = *window;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  const QPoint at = w.view()->mapTo(&w, QPoint(0, 0));
  auto on_screen = [&] {
    return w.screen()->grabWindow(w.winId(), at.x(), at.y(), 192, 192).toImage().convertToFormat(QImage::Format_RGB32);
  };
  // The first paint arrives through the event loop, in its own time on a busy machine.
  ASSERT_TRUE(wait_for([&] { return on_screen() == PictureStore().title(); }));
  // From here no event is processed between a frame and the grab.
  w.view_show({v2::PictureKind::ENDING, 0}, 0, 0);
  EXPECT_EQ(on_screen(), picture(v2::PictureKind::ENDING));
  w.view_line(0, 5, 192, 5, 0xFFFFFF);
  EXPECT_EQ(on_screen().pixel(100, 5), 0xFFFFFFFFu);
}

// Without a window manager nobody but the program hands the keys back once a box it asked
// closes: the game window must be the active one again, or the keys reach nothing.
TEST_F(XServer, TheGameTakesTheKeysAgainAfterTheStageSelectionAndTheAboutBox) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  MainWindow& w = open();
  struct Case {
    const char* what;
    std::function<void()> ask;
  } cases[] = {
      {"stage selection", [&] { QTest::mouseClick(w.label(1), Qt::RightButton); }},
      {"About box", [&] { w.show_about(); }},
  };
  for (const Case& c : cases) {
    // Answer the box once it has the keys: "1" for the selection, OK for About.
    std::function<void()> answer = [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box || QApplication::activeWindow() != box) {
        QTimer::singleShot(20, answer);
        return;
      }
      if (auto* input = qobject_cast<QInputDialog*>(box)) input->setTextValue("1");
      qobject_cast<QDialog*>(box)->accept();
    };
    QTimer::singleShot(20, answer);
    c.ask();
    EXPECT_TRUE(wait_for([&] { return QApplication::activeWindow() == &w; }, 5)) << c.what;
  }
  EXPECT_EQ(text(1), "STAGE 1");
  key_down(Qt::Key_Right);  // held: the first tick's action is spent, the next one walks
  EXPECT_TRUE(wait_for([] { return v2::game.ChX == 4; }, 5));
  key_up(Qt::Key_Right);
}

// Without a window manager the help has no frame to close it by: it takes the keys when it
// opens, Escape closes it, and the game has the keys again.
TEST_F(XServer, TheHelpTakesTheKeysAndEscapeHandsThemBack) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  std::filesystem::copy_file(V2_HELP_FILE, path(HELP_FILE));
  MainWindow& w = open();
  action_named(w.help_menu(), "ヘルプファイルを開く")->trigger();
  ASSERT_NE(w.help_window(), nullptr);
  ASSERT_TRUE(wait_for([&] { return QApplication::activeWindow() == w.help_window(); }, 5));
  QTest::keyClick(w.help_window(), Qt::Key_Escape);
  EXPECT_FALSE(w.help_window()->isVisible());
  EXPECT_TRUE(wait_for([&] { return QApplication::activeWindow() == &w; }, 5));
}

// A menu title highlighted under the resting mouse has not taken the keys: the game walks.
TEST_F(XServer, TheMouseRestingOnTheMenuBarLeavesTheKeysToTheGame) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  MainWindow& w = open();
  action_named(w.game_menu(), "ゲーム開始")->trigger();
  QTest::mouseMove(w.menuBar(), w.menuBar()->actionGeometry(w.help_menu()->menuAction()).center());
  ASSERT_TRUE(wait_for([&] { return w.menuBar()->activeAction() != nullptr; }, 5));
  key_down(Qt::Key_Right);  // held: the first tick's action is spent, the next one walks
  EXPECT_TRUE(wait_for([] { return v2::game.ChX == 4; }, 5));
  key_up(Qt::Key_Right);
}

// Without a window manager the window is not active until its menu is first opened. Escape
// out of that menu gives the menu bar the focus with nothing to hand it back to; a choice made
// with the mouse then closes the menus but leaves the focus there, with no title highlighted:
// the keys are the game's all the same.
TEST_F(XServer, AMenuLeftWithEscapeBeforeTheWindowWasActiveLeavesTheKeysToTheGame) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  write_stage(1, STAGE_TWO_STARS, 3, 7);
  window = std::make_unique<MainWindow>(QString::fromStdString(path("")), 1);
  MainWindow& w = *window;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  QMenuBar* bar = w.menuBar();
  QMenu* menu = w.game_menu();
  const QPoint title = bar->actionGeometry(menu->menuAction()).center();
  QTest::mouseClick(bar, Qt::LeftButton, {}, title);
  ASSERT_TRUE(wait_for([&] { return QApplication::activePopupWidget() == menu; }, 5));
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(wait_for([] { return !QApplication::activePopupWidget(); }, 5));
  // The X server gives the window the focus once the menu's grab ends.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 5000));
  ASSERT_TRUE(bar->hasFocus());
  QTest::mouseClick(bar, Qt::LeftButton, {}, title);
  ASSERT_TRUE(wait_for([&] { return QApplication::activePopupWidget() == menu; }, 5));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action_named(menu, "ゲーム開始")).center());
  ASSERT_TRUE(wait_for([] { return !QApplication::activePopupWidget(); }, 5));
  ASSERT_EQ(text(1), "STAGE 1");
  key_down(Qt::Key_Right);  // held: the first tick's action is spent, the next one walks
  EXPECT_TRUE(wait_for([] { return v2::game.ChX == 4; }, 5));
  key_up(Qt::Key_Right);
}

}  // namespace
}  // namespace v2::window
