#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

FILE* open_file(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  // Text and binary modes are the same here; "rt" and "wt" are not understood by every libc.
  char plain[8] = {};
  size_t n = 0;
  for (const char* m = mode; *m && n + 1 < sizeof plain; ++m)
    if (*m != 't') plain[n++] = *m;
  return std::fopen(native(name).c_str(), plain);
}

int file_exists(const char* name) {
  struct stat st;
  return name && ::stat(native(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

// The program's folder as a path, without a trailing separator; empty when unknown.
static std::string own_folder() {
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
  const std::string path = native(name);
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  int reason = errno;
  // A folder of that name opens but cannot be read: its reason is the one to give.
  bool unreadable = !f;
  if (f) {
    errno = 0;
    unreadable = std::fgetc(f) == EOF && std::ferror(f);
    reason = errno ? errno : EIO;
    std::fclose(f);
  }
  std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(),
               unreadable ? std::strerror(reason ? reason : ENOENT) : what ? what : "its contents are not usable");
}

void report_unwritable(const char* name) {
  std::fprintf(stderr, "cannot write %s: %s\n", native(name).c_str(), std::strerror(errno ? errno : EIO));
}

namespace {
FILE* create_new(const char* path) { return std::fopen(path, "wb"); }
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
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

void set_replace_steps(const ReplaceSteps* steps) { replace_steps = steps ? steps : &system_replace_steps; }

int replace_file(const char* name, const void* data, size_t size) {
  if (!name) return 0;
  const ReplaceSteps& step = *replace_steps;
  const std::string target = native(name);
  const std::string temporary = target + ".new";
  int reason = 0;  // errno of the first step that failed
  auto failed = [&reason] {
    if (!reason) reason = errno ? errno : EIO;
    return false;
  };
  errno = 0;
  FILE* file = step.create(temporary.c_str());
  if (!file) {
    failed();
  } else {
    bool done = size == 0 || step.write(data, size, file) == size || failed();
    done = done && (step.flush(file) == 0 || failed());
    done = done && (step.sync(file) == 0 || failed());
    done = (std::fclose(file) == 0 || failed()) && done;
    done = done && (step.rename(temporary.c_str(), target.c_str()) == 0 || failed());
    if (done) {
      sync_folder_of(target);
      return 1;
    }
    std::remove(temporary.c_str());
  }
  std::fprintf(stderr, "cannot write %s: %s\n", target.c_str(), std::strerror(reason));
  return 0;
}

}  // namespace platform
