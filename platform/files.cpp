#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/places.h"

namespace platform {

namespace {
std::string folder_override;
bool has_override = false;
}  // namespace

void native_path(const char* name, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  size_t i = 0;
  for (; name && name[i] && i + 1 < capacity; ++i) out[i] = name[i] == '\\' ? '/' : name[i];
  out[i] = 0;
}

static std::string native(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The path opened for `name`: its native form, placed in the player's folders when installed.
static std::string read_path(const char* name) { return placed_path(native(name), false); }
static std::string write_path(const char* name) { return placed_path(native(name), true); }

namespace {
// What a file that is not a plain one is, for the line that refuses it (a folder has the
// system's own words).
const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe, not a plain file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a plain file";
  if (S_ISSOCK(mode)) return "a socket, not a plain file";
  return "not a plain file";
}

// Sets errno for a file of `mode` that is not plain, and `refusal` to what it is (null for a
// folder: EISDIR says it). Returns -1.
int refuse_kind(mode_t mode, const char** refusal) {
  *refusal = S_ISDIR(mode) ? nullptr : kind_of(mode);
  errno = S_ISDIR(mode) ? EISDIR : EINVAL;
  return -1;
}

// A descriptor of the plain file `path`, open for reading; -1 with errno (and `refusal` for
// a file of another kind). Nothing else is ever opened: a device may act on being opened.
int open_plain(const std::string& path, const char** refusal) {
  *refusal = nullptr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return refuse_kind(st.st_mode, refusal);
  // Without waiting: a pipe put there after the look above must not hold the program either.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const mode_t mode = st.st_mode;
    ::close(fd);
    return refuse_kind(mode, refusal);
  }
  // Reads of a plain file never wait; without the flag no read can come back empty-handed.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::string reason_text(int error, const char* refusal) {
  return refusal ? refusal : std::strerror(error ? error : EIO);
}
}  // namespace

std::string message_name(const char* name) {
  namespace fs = std::filesystem;
  // One of the program's own names is named where it is read from: for an installed program,
  // the player's copy of a file the program writes.
  std::string named = native(name);
  if (!named.empty() && named[0] != '/') named = placed_path(named, false);
  const fs::path path(named);
  if (path.empty()) return std::string();
  std::error_code failed;
  const fs::path here = fs::current_path(failed);
  if (failed) return path.lexically_normal().string();
  const fs::path whole = (path.is_absolute() ? path : here / path).lexically_normal();
  const fs::path inside = whole.lexically_relative(here);
  if (!inside.empty() && *inside.begin() != ".." && inside != ".") return inside.string();
  return whole.string();
}

FILE* open_file(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  const char* refusal = nullptr;
  const int fd = open_plain(read_path(name), &refusal);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "rb");  // text and binary are the same here
  if (!file) ::close(fd);
  return file;
}

int file_exists(const char* name) {
  struct stat st;
  return name && ::stat(read_path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

// The program's folder as a path, without a trailing separator; empty when unknown.
static std::string own_folder() {
  if (!working_data_folder().empty()) return working_data_folder();
  if (has_override) return folder_override;
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = 0;
  const std::string path = exe;
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : cut == 0 ? std::string("/") : path.substr(0, cut);
}

char* program_folder(char* out, size_t capacity) {
  if (!out || capacity == 0) return out;
  std::string folder = own_folder();
  if (folder.empty()) folder = ".";
  // The engine joins names with backslashes; native_path turns them back into slashes.
  for (char& c : folder)
    if (c == '/') c = '\\';
  if (folder.back() != '\\') folder += '\\';
  std::strncpy(out, folder.c_str(), capacity - 1);
  out[capacity - 1] = 0;
  return out;
}

void set_program_folder(const char* folder) {
  has_override = folder != nullptr;
  folder_override = folder ? folder : "";
}

static bool holds_data(const std::string& folder, const char* marker_file, const char* marker_folder) {
  struct stat st;
  const std::string base = folder.empty() ? std::string() : folder + "/";
  if (marker_file && ::stat((base + native(marker_file)).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  return marker_folder && ::stat((base + native(marker_folder)).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int work_in_program_folder_if_data_is_there(const char* marker_file, const char* marker_folder) {
  if (holds_data(std::string(), marker_file, marker_folder)) return 0;
  const std::string folder = own_folder();
  if (folder.empty() || !holds_data(folder, marker_file, marker_folder) || ::chdir(folder.c_str()) != 0) return 0;
  std::fprintf(stderr, "no %s or %s in the working folder: working in the program's folder %s\n",
               marker_file ? marker_file : "", marker_folder ? marker_folder : "", folder.c_str());
  return 1;
}

void report_unreadable(const char* name, const char* what) {
  const std::string path = read_path(name);
  const char* refusal = nullptr;
  errno = 0;
  const int fd = open_plain(path, &refusal);
  const int reason = errno;
  if (fd >= 0) ::close(fd);
  std::fprintf(stderr, "cannot read %s: %s\n", message_name(path.c_str()).c_str(),
               fd < 0 ? reason_text(reason ? reason : ENOENT, refusal).c_str()
               : what ? what
                      : "its contents are not usable");
}

namespace {
// Exclusively and never through a link: a file or a link planted under the name fails here.
FILE* create_new(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}
size_t write_bytes(const void* data, size_t size, FILE* file) { return std::fwrite(data, 1, size, file); }
int flush_file(FILE* file) { return std::fflush(file); }
int sync_file(FILE* file) { return ::fsync(::fileno(file)); }
int rename_file(const char* from, const char* to) { return std::rename(from, to); }
}  // namespace

const ReplaceSteps system_replace_steps = {create_new, write_bytes, flush_file, sync_file, rename_file};

namespace {
const ReplaceSteps* replace_steps = &system_replace_steps;

// A rename lasts through a power cut only once the folder's entry is on disk too.
void sync_folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// `path` with the symbolic links of its last part followed, so that the file a link names is
// replaced and the link stays. False for a loop of links (errno ELOOP).
bool follow_links(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char to[4096];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
    if (n <= 0) return true;
    to[n] = 0;
    const size_t slash = path.rfind('/');
    path = to[0] == '/' || slash == std::string::npos ? std::string(to) : path.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return false;
}

// True when `path` (links of its last part followed) lies in the data folder an installed
// program works in: that is never written, also not through a link of the player's into it.
bool in_installed_data(const std::string& path) {
  const std::string& data = working_data_folder();
  if (data.empty()) return false;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char resolved[PATH_MAX];
  if (!::realpath(folder.c_str(), resolved)) return false;
  const std::string where = resolved;
  return where == data || where.compare(0, data.size() + 1, data + "/") == 0;
}
const char* const INSTALLED_DATA_REFUSAL = "it lies in the installed data, which is never written";

mode_t current_umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// One replacement of a file, from the check of its target to the rename.
struct Replacement {
  std::string shown;      // the file as messages name it
  std::string target;     // the file replaced: the name with its links followed
  std::string temporary;  // the new file beside the target while it is written
  FILE* file = nullptr;   // the temporary, open for writing
  int reason = 0;         // errno of the first step that failed
  std::string refusal;    // or why the target is not replaced at all
};

bool failed(Replacement& r) {
  if (!r.reason && r.refusal.empty()) r.reason = errno ? errno : EIO;
  return false;
}

// The line of a replacement of `name` (placed at `placed`) that failed. When the player's folder
// for it could not be made, that is why, whatever the system said of the file inside it.
void say_failure(const Replacement& r, const char* name, const std::string& placed) {
  const std::string& unmade = unmade_player_folder();
  const std::string why = !unmade.empty()      ? unmade
                          : !r.refusal.empty() ? r.refusal
                                               : std::strerror(r.reason ? r.reason : EIO);
  const std::string shown = placed.empty() ? message_name(name) : r.shown;
  if (placed.empty() || r.target == native(placed.c_str()))
    std::fprintf(stderr, "cannot write %s: %s\n", shown.c_str(), why.c_str());
  else
    std::fprintf(stderr, "cannot write %s (a link to %s): %s\n", shown.c_str(), message_name(r.target.c_str()).c_str(),
                 why.c_str());
}

// A fresh name beside the target for each attempt; one that exists (a file, a folder, a link
// left or planted there) is passed over.
FILE* create_temporary(Replacement& r) {
  static uint64_t counter = 0;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t bits = (static_cast<uint64_t>(::getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
                    (static_cast<uint64_t>(now.tv_sec) << 20) ^ (++counter * 0x9E3779B97F4A7C15ull);
    char suffix[7];
    for (char& c : suffix) {
      c = letters[bits % 36];
      bits /= 36;
    }
    suffix[6] = 0;
    r.temporary = r.target + ".new-" + suffix;
    errno = 0;
    if (FILE* file = replace_steps->create(r.temporary.c_str())) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Checks the target and opens its temporary with the mode (and, for us as root, the owner) the
// file has now. False when it is refused or the temporary cannot be made.
bool begin_replacement(const char* name, Replacement& r) {
  r.shown = message_name(name);
  r.target = native(name);
  if (r.target.empty()) {
    errno = ENOENT;
    return failed(r);
  }
  errno = 0;
  if (!follow_links(r.target)) return failed(r);
  if (in_installed_data(r.target)) {
    r.refusal = INSTALLED_DATA_REFUSAL;
    return false;
  }
  struct stat st;
  const bool exists = ::stat(r.target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failed(r);
  if (exists) {
    const char* refusal = nullptr;
    if (!S_ISREG(st.st_mode)) {
      refuse_kind(st.st_mode, &refusal);
      if (refusal) r.refusal = refusal;
      return failed(r);
    }
    // Root may write anything: the file's own bits say whether it is to be written.
    if ((st.st_mode & 0222) == 0) {
      char text[64];
      std::snprintf(text, sizeof text, "it is write-protected (mode %03o)", static_cast<unsigned>(st.st_mode & 0777));
      r.refusal = text;
      return false;
    }
    if (::access(r.target.c_str(), W_OK) != 0) return failed(r);
  }
  r.file = create_temporary(r);
  if (!r.file) return failed(r);
  const int fd = ::fileno(r.file);
  if (exists && ::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0)) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Kept as ours: the mode below still keeps it as private as it was.
    }
  }
  if (::fchmod(fd, exists ? (st.st_mode & 0777) : (0666 & ~current_umask())) != 0) {
    failed(r);
    std::fclose(r.file);
    r.file = nullptr;
    std::remove(r.temporary.c_str());
    return false;
  }
  return true;
}
}  // namespace

int keep_aside(const char* name, std::string* kept) {
  // A link stays and keeps pointing where it did: the file it names is the one kept aside (and
  // then written anew, as replace_file writes through a link).
  const std::string placed = write_path(name);
  std::string path = placed;
  errno = 0;
  struct stat st;
  if (!path.empty() && !follow_links(path)) {
    std::fprintf(stderr, "cannot keep %s aside before writing over it: %s\n", message_name(name).c_str(),
                 std::strerror(errno));
    return -1;
  }
  if (path.empty() || (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)) return 0;
  if (in_installed_data(path)) {
    std::fprintf(stderr, "cannot keep %s aside before writing over it: %s\n", message_name(path.c_str()).c_str(),
                 INSTALLED_DATA_REFUSAL);
    return -1;
  }
  const bool plain = S_ISREG(st.st_mode);
  if (!plain && path != placed) {
    // What a link names outside the file's own place is not the user's to move: a device, a pipe
    // or a folder there stays where it is, and nothing is written through the link.
    const char* kind = nullptr;
    refuse_kind(st.st_mode, &kind);
    std::fprintf(stderr, "cannot keep %s aside before writing over it: it is a link to %s\n",
                 message_name(name).c_str(), kind ? kind : "a folder, not a plain file");
    return -1;
  }
  if (plain && (st.st_mode & 0222) == 0) {
    // Refused as replace_file refuses it: the file's own bits say it is not to be written.
    std::fprintf(stderr, "cannot keep %s aside before writing over it: it is write-protected (mode %03o)\n",
                 message_name(path.c_str()).c_str(), static_cast<unsigned>(st.st_mode & 0777));
    return -1;
  }
  int reason = errno;
  for (int n = 1; n < 100000; ++n) {
    const std::string to = path + ".kept" + std::to_string(n);
    errno = 0;
    int done = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system that cannot refuse to replace: the name is looked at first.
      struct stat other;
      if (::lstat(to.c_str(), &other) == 0) continue;
      done = ::rename(path.c_str(), to.c_str());
    }
    if (done == 0) {
      // An empty file with the old one's mode and owner takes its place, so that the file
      // written next keeps them, as replace_file keeps a file's own.
      if (plain) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
          if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Kept as ours: the mode below still keeps it as private as it was.
          }
          if (::fchmod(fd, st.st_mode & 0777) != 0) {
            // The write still goes ahead; only the mode is the system's default.
          }
          ::close(fd);
        }
      }
      sync_folder_of(to);
      if (kept) *kept = message_name(to.c_str());
      return 1;
    }
    reason = errno;
    if (reason == ENOENT) return 0;  // gone since it was looked at
    if (reason != EEXIST) break;
  }
  std::fprintf(stderr, "cannot keep %s aside before writing over it: %s\n", message_name(path.c_str()).c_str(),
               std::strerror(reason ? reason : EEXIST));
  return -1;
}

void set_replace_steps(const ReplaceSteps* steps) { replace_steps = steps ? steps : &system_replace_steps; }

int replace_file(const char* name, const void* data, size_t size) {
  if (!name) return 0;
  const std::string placed = write_path(name);
  const ReplaceSteps& step = *replace_steps;
  Replacement r;
  if (begin_replacement(placed.c_str(), r)) {
    bool done = size == 0 || step.write(data, size, r.file) == size || failed(r);
    done = done && (step.flush(r.file) == 0 || failed(r));
    done = done && (step.sync(r.file) == 0 || failed(r));
    done = (std::fclose(r.file) == 0 || failed(r)) && done;
    done = done && (step.rename(r.temporary.c_str(), r.target.c_str()) == 0 || failed(r));
    if (done) {
      sync_folder_of(r.target);
      return 1;
    }
    std::remove(r.temporary.c_str());
  }
  say_failure(r, name, placed);
  return 0;
}

FILE* start_log_file(const char* name) {
  if (!name) return nullptr;
  const std::string placed = write_path(name);
  Replacement r;
  if (begin_replacement(placed.c_str(), r)) {
    if (replace_steps->rename(r.temporary.c_str(), r.target.c_str()) == 0) {
      sync_folder_of(r.target);
      return r.file;
    }
    failed(r);
    std::fclose(r.file);
    std::remove(r.temporary.c_str());
  }
  say_failure(r, name, placed);
  return nullptr;
}

int write_log_line(FILE* file, const char* name, const char* text) {
  if (!file || !text) return 0;
  const size_t length = std::strlen(text);
  errno = 0;
  if (replace_steps->write(text, length, file) == length && replace_steps->flush(file) == 0) return 1;
  const int reason = errno ? errno : EIO;
  std::fprintf(stderr, "cannot write %s: %s\n", message_name(write_path(name).c_str()).c_str(), std::strerror(reason));
  return 0;
}

}  // namespace platform
