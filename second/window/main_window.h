// The main window of Vextor2: the view, the three labels, the 10 ms tick, the Game and Help
// menus, the help window, the About box and the hidden stage selection. It is the machine the
// game core draws, writes, plays and reads keys through.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>

#include "second/core/machine.h"
#include "second/window/key_state.h"
#include "second/window/picture_store.h"
#include "second/window/sound_player.h"
#include "second/window/view_widget.h"

class QTextBrowser;

namespace v2::window {

extern const char* const CAPTION;       // the window caption
extern const char* const HELP_FILE;     // the help document beside the program
extern const char* const ABOUT_CREDIT;  // the second line of the About box

class MainWindow : public QMainWindow, public v2::Machine {
 public:
  // `folder`: the program's folder (stage files, sounds, help), without a trailing slash;
  // `zoom`: the whole factor every pixel of the client area is shown at.
  MainWindow(const QString& folder, int zoom);
  ~MainWindow() override;

  // Menu handlers (public for tests).
  void start_game();   // "ゲーム開始"
  void open_help();    // "ヘルプファイルを開く"
  void show_about();   // "ABOUT"
  void select_stage(); // a right click on Label1

  // The stage-selection question: returns the answer, empty when cancelled. Tests replace it.
  std::function<QString(const QString& prompt, const QString& title)> ask_text;

  // Tests and screenshots.
  QLabel* label(int n) const { return labels_[n - 1]; }
  ViewWidget* view() const { return view_; }
  QMenu* game_menu() const { return game_menu_; }
  QMenu* help_menu() const { return help_menu_; }
  QTextBrowser* help_window() const { return help_; }
  bool ticking() const { return timer_.isActive(); }
  SoundPlayer& sounds() { return sounds_; }

  // v2::Machine
  void copy(v2::Picture dest, int dx, int dy, v2::Picture source, int sx, int sy, int w, int h,
            v2::RasterOp op) override;
  void view_show(v2::Picture source, int sx, int sy) override;
  void view_line(int x1, int y1, int x2, int y2, uint32_t colour) override;
  void view_circle(int cx, int cy, int radius, uint32_t colour) override;
  void view_clear() override;
  void label_text(int label, const char* text) override;
  void label_colour(int label, uint32_t colour) override;
  void label_repaint(int label) override;
  void play_sound(const char* file_name) override;
  int key_down(int virtual_key) override;
  int64_t now_ns() override;
  void sleep_until_ns(int64_t deadline_ns) override;
  void timer_enable(int on) override;
  void game_menu_enable(int on) override;
  const char* stage_folder() override;
  void report(const char* line) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void take_keys_back();  // after a box of ours closes: this window is the active one again
  bool game_has_keys() const;  // a key pressed now is the game's
  QLabel* make_label(QWidget* parent, int x, int y, int w, int h, int pixel_size, bool bold, QColor colour);

  QString folder_;
  QByteArray folder_bytes_;  // folder_ as the core reads it
  int zoom_;
  PictureStore pictures_;
  SoundPlayer sounds_;
  KeyState keys_;
  ViewWidget* view_ = nullptr;
  QLabel* labels_[3] = {};
  QMenu* game_menu_ = nullptr;
  QMenu* help_menu_ = nullptr;
  QTextBrowser* help_ = nullptr;  // made when the help is first opened
  QTimer timer_;
};

}  // namespace v2::window
