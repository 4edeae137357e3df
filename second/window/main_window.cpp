#include "second/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <thread>

#include "second/core/game.h"
#include "second/window/help_check.h"
#include "second/window/help_place.h"
#include "second/window/stage_answer.h"

namespace v2::window {

const char* const CAPTION = "Vextor Sports 2 -Tobrik's Stick- L2";
const char* const HELP_FILE = "vextor2.html";
const char* const ABOUT_CREDIT = "Pictures, sounds and stages made for this game, 2026.";

namespace {

constexpr int CLIENT_WIDTH = 319, CLIENT_HEIGHT = 209;
constexpr qint64 HELP_MAX_BYTES = 1 << 20;  // the shipped document is a few kilobytes
constexpr int LABEL_SMALL_PIXELS = 21;  // 15.75 points at 96 dots per inch
constexpr int LABEL_LARGE_PIXELS = 32;  // 24 points
const char* const LABEL_FACE = "IPAPGothic";

QColor colour_of(uint32_t rgb) { return QColor(int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)); }

void set_text_colour(QLabel* label, QColor colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

// The help document shows only the pictures the window hands it and reads nothing else it
// names: a name of a pipe or a device would hold the game's one thread or fill the memory.
class HelpBrowser : public QTextBrowser {
 public:
  // `closed`: the game takes the keys back.
  HelpBrowser(QWidget* parent, std::function<void()> closed) : QTextBrowser(parent), closed_(std::move(closed)) {}
  // Never null nor an unreadable picture: either would make the document open the name itself.
  QVariant loadResource(int type, const QUrl&) override {
    if (type != QTextDocument::ImageResource) return QString("");
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    return nothing;
  }

 protected:
  // Escape closes it: without a window manager there is no frame to close it by.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) close();
    else QTextBrowser::keyPressEvent(event);
  }
  void hideEvent(QHideEvent* event) override {
    QTextBrowser::hideEvent(event);
    if (!event->spontaneous()) closed_();
  }

 private:
  std::function<void()> closed_;
};

}  // namespace

MainWindow::MainWindow(const QString& folder, int zoom)
    : folder_(folder), folder_bytes_(folder.toUtf8()), zoom_(zoom < 1 ? 1 : zoom), sounds_(folder.toStdString()) {
  setWindowTitle(QString::fromUtf8(CAPTION));
  setWindowIcon(QIcon(QPixmap::fromImage(pictures_.icon())));

  auto* client = new QWidget(this);
  client->setFixedSize(CLIENT_WIDTH * zoom_, CLIENT_HEIGHT * zoom_);
  client->setAutoFillBackground(true);
  QPalette green = client->palette();
  green.setColor(QPalette::Window, QColor(0, 64, 0));
  client->setPalette(green);
  setCentralWidget(client);
  // The client area holds the keyboard focus, so that the menu bar gives it back after Alt.
  client->setFocusPolicy(Qt::StrongFocus);
  client->setFocus();

  view_ = new ViewWidget(client, zoom_);
  view_->move(8 * zoom_, 8 * zoom_);
  view_->show_picture(pictures_.title(), 0, 0);
  labels_[0] = make_label(client, 208, 8, 105, 25, LABEL_SMALL_PIXELS, false, Qt::yellow);
  labels_[1] = make_label(client, 208, 40, 105, 25, LABEL_SMALL_PIXELS, false, Qt::yellow);
  labels_[2] = make_label(client, 208, 168, 105, 33, LABEL_LARGE_PIXELS, true, Qt::magenta);

  game_menu_ = menuBar()->addMenu(QString::fromUtf8("ゲーム"));
  game_menu_->addAction(QString::fromUtf8("ゲーム開始"), this, [this] { start_game(); });
  game_menu_->addAction(QString::fromUtf8("ゲーム終了"), this, [] { QApplication::quit(); });
  help_menu_ = menuBar()->addMenu(QString::fromUtf8("ヘルプ"));
  help_menu_->addAction(QString::fromUtf8("ヘルプファイルを開く"), this, [this] { open_help(); });
  help_menu_->addAction(QString::fromUtf8("ABOUT"), this, [this] { show_about(); });
  // A key held while a menu opens would go on acting under it.
  for (QMenu* menu : {game_menu_, help_menu_})
    connect(menu, &QMenu::aboutToShow, this, [this] { keys_.release_all(); });

  // The client area keeps its size; the window is as large as it and the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  ask_text = [this](const QString& prompt, const QString& title) {
    QInputDialog box(this);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setOkButtonText("OK");
    box.setCancelButtonText(QString::fromUtf8("キャンセル"));
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();  // Cancel gives an empty text
  };

  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, [] { v2::Timer1_Timer(); });

  // Keys reach the game from whatever widget has the focus, but only while this window is
  // the active one (never from the stage-selection box); Label1's clicks come through here too.
  qApp->installEventFilter(this);

  v2::reset_game();
  v2::set_machine(this);
}

MainWindow::~MainWindow() {
  timer_.stop();
  delete help_;  // while this window is still whole: closing the help hands it the keys
  qApp->removeEventFilter(this);
}

QLabel* MainWindow::make_label(QWidget* parent, int x, int y, int w, int h, int pixel_size, bool bold,
                               QColor colour) {
  auto* label = new QLabel(parent);
  label->setGeometry(x * zoom_, y * zoom_, w * zoom_, h * zoom_);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  QFont font(LABEL_FACE);
  font.setPixelSize(pixel_size * zoom_);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferDefault);
  label->setFont(font);
  return label;
}

void MainWindow::start_game() { v2::GameStart(); }

void MainWindow::select_stage() {
  const QString answer = ask_text(QString::fromUtf8("ステージ選択"), QString::fromUtf8("裏技"));
  take_keys_back();
  bool has_number = false;
  const int32_t stage = stage_from_answer(answer.toStdString(), &has_number);
  // Cancel or a word asked for no stage: nothing is told when there is no stage 0.
  v2::StageSelect(stage, has_number);
}

void MainWindow::take_keys_back() {
  // A window manager gives the activation back to the owner of a closed box; without one
  // it stays nowhere and the keys would reach no game until the player clicked the window.
  if (isVisible()) activateWindow();
}

void MainWindow::open_help() {
  // Nothing shows and the game goes on when the help cannot be read; the reason goes to the log.
  const QString name = folder_ + "/" + HELP_FILE;
  auto refuse = [&](const char* why) {
    std::fprintf(stderr, "Vextor2: cannot open the help file %s: %s\n", name.toUtf8().constData(), why);
  };
  // Only a plain file of a help's size: a device or a pipe in its place would hold the game's
  // one thread for ever, and an endless one would fill the memory.
  const QFileInfo info(name);
  if (!info.exists()) return refuse("no such file");
  if (!info.isFile()) return refuse("not a plain file");
  if (info.size() > HELP_MAX_BYTES) return refuse("larger than any help document");
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString().toUtf8().constData());
  const QByteArray bytes = file.read(HELP_MAX_BYTES + 1);  // the file may have grown since
  if (bytes.size() > HELP_MAX_BYTES) return refuse("larger than any help document");
  const QString html = QString::fromUtf8(bytes);
  if (const char* why = help_too_complex(html)) return refuse(why);
  if (!help_) {
    help_ = new HelpBrowser(this, [this] { take_keys_back(); });
    help_->setWindowFlags(Qt::Window);
    help_->setWindowTitle(QString::fromUtf8("Vextor Sports 2 ヘルプ"));
    help_->setOpenLinks(false);  // a link would open a document that could show nothing
    // Links within the document (its two languages) scroll it.
    connect(help_, &QTextBrowser::anchorClicked, help_, [browser = help_](const QUrl& link) {
      if (link.path().isEmpty() && link.hasFragment()) browser->scrollToAnchor(link.fragment());
    });
    // Beside the game and wholly on its screen; the help's frame is taken to be as wide as the
    // game's own, which is all that is known of it before it is first shown.
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect view(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    const QRect place = help_place(outer, view, QSize(520, 600).grownBy(frame), screen()->availableGeometry());
    help_->resize(place.size().shrunkBy(frame));
    help_->move(place.topLeft());
    // The document shows the game's own pictures by these names.
    for (int k = 0; k < 7; ++k)
      help_->document()->addResource(QTextDocument::ImageResource, QUrl(QString("tile%1.png").arg(k)),
                                     pictures_.tile(k).scaled(64, 64));
    for (int k = 0; k < 4; ++k)
      help_->document()->addResource(QTextDocument::ImageResource, QUrl(QString("pose%1.png").arg(k)),
                                     pictures_.character(k).scaled(64, 64));
  }
  help_->setHtml(html);
  help_->show();
  help_->raise();
  help_->activateWindow();  // so that Escape reaches it, with or without a window manager
}

void MainWindow::show_about() {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8("ABOUT"),
                  QString::fromUtf8(CAPTION) + "\n" + QString::fromUtf8(ABOUT_CREDIT), QMessageBox::Ok, this);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  take_keys_back();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == labels_[0] && type == QEvent::MouseButtonPress) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) select_stage();
    return true;  // left and other buttons do nothing
  }
  if (watched == labels_[0] && type == QEvent::MouseButtonDblClick) return true;
  // A release always counts (the key is up, whoever had it); a press only while the keys are
  // the game's. Each is seen again as it climbs to parents: harmless.
  if (type == QEvent::KeyRelease || (type == QEvent::KeyPress && game_has_keys())) {
    const auto* key = static_cast<QKeyEvent*>(event);
    keys_.key_event(*key);
    // Escape, which the game has no use for, also closes the help from the game's window.
    if (key->key() == Qt::Key_Escape && type == QEvent::KeyPress && help_ && help_->isVisible()) help_->close();
    return false;
  }
  if (watched == this && type == QEvent::WindowDeactivate) keys_.release_all();
  return false;
}

bool MainWindow::game_has_keys() const {
  // Not while a menu is open or the menu bar is walked with the keys after Alt or Escape (it
  // has the focus and a title highlighted then), nor while a box or the help is the active
  // window. A title only highlighted under the mouse has not taken the focus; a menu bar left
  // with the focus and no title highlighted (a choice made with the mouse after Escape, when
  // there was no focus to give back) walks nothing.
  const bool bar_walked = menuBar()->hasFocus() && menuBar()->activeAction();
  return QApplication::activeWindow() == this && !QApplication::activePopupWidget() &&
         !QApplication::activeModalWidget() && !bar_walked;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QApplication::quit();
}

void MainWindow::copy(v2::Picture dest, int dx, int dy, v2::Picture source, int sx, int sy, int w, int h,
                      v2::RasterOp op) {
  pictures_.copy(dest, dx, dy, source, sx, sy, w, h, op);
}

void MainWindow::view_show(v2::Picture source, int sx, int sy) {
  if (const QImage* picture = pictures_.find(source)) view_->show_picture(*picture, sx, sy);
}

void MainWindow::view_line(int x1, int y1, int x2, int y2, uint32_t colour) {
  view_->line(x1, y1, x2, y2, colour);
}

void MainWindow::view_circle(int cx, int cy, int radius, uint32_t colour) {
  view_->circle(cx, cy, radius, colour);
}

void MainWindow::view_clear() { view_->clear_transient(); }

void MainWindow::label_text(int label, const char* text) {
  if (label >= 1 && label <= 3) labels_[label - 1]->setText(QString::fromUtf8(text));
}

void MainWindow::label_colour(int label, uint32_t colour) {
  if (label >= 1 && label <= 3) set_text_colour(labels_[label - 1], colour_of(colour));
}

void MainWindow::label_repaint(int label) {
  if (label >= 1 && label <= 3) labels_[label - 1]->repaint();
}

void MainWindow::play_sound(const char* file_name) { sounds_.play(file_name); }

int MainWindow::key_down(int virtual_key) { return keys_.read(virtual_key); }

int64_t MainWindow::now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void MainWindow::sleep_until_ns(int64_t deadline_ns) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline_ns)));
}

void MainWindow::timer_enable(int on) {
  if (on)
    timer_.start();
  else
    timer_.stop();
}

void MainWindow::game_menu_enable(int on) { game_menu_->menuAction()->setEnabled(on != 0); }

const char* MainWindow::stage_folder() { return folder_bytes_.constData(); }

void MainWindow::report(const char* line) { std::fprintf(stderr, "Vextor2: %s\n", line); }

}  // namespace v2::window
