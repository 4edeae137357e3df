#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

char* program_folder(char* out, size_t capacity) {
  if (!out || capacity == 0) return out;
  std::string folder;
  if (has_override) {
    folder = folder_override;
  } else {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      exe[n] = 0;
      folder = exe;
      size_t cut = folder.find_last_of('/');
      folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
    }
  }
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

int replace_file(const char* name, const void* data, size_t size) {
  if (!name) return 0;
  const std::string target = native(name);
  const std::string temporary = target + ".new";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return 0;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return 0;
  }
  return 1;
}

}  // namespace platform
