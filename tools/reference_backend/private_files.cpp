#include "private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ekyc::backend {

namespace {

std::runtime_error fileError(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void restrictToOwner(const std::filesystem::path& path, mode_t mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & S_ISVTX) != 0) return;
  if ((info.st_mode & 0777) != mode) ::chmod(path.c_str(), mode);
}

void createDirectory(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return;
  if (errno != ENOENT || !dir.has_parent_path() || dir.parent_path() == dir) throw fileError("cannot create", dir);
  createDirectory(dir.parent_path());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw fileError("cannot create", dir);
}

}  // namespace

void makePrivateDirectory(const std::filesystem::path& dir) {
  createDirectory(dir);
  restrictToOwner(dir, 0700);
}

void makePrivateFile(const std::filesystem::path& file) {
  if (file.has_parent_path()) createDirectory(file.parent_path());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw fileError("cannot create", file);
  ::close(fd);
  restrictToOwner(file, 0600);
}

}  // namespace ekyc::backend
