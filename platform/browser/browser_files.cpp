// The page's files in the program's memory. The C library of the web build leaves its file calls
// to functions it imports; defined here, they are linked in place of the runtime's own file
// system, which weighs several times as much for the one small file the program keeps.
//
// One user (0) owns everything and may do anything, as the page's one program does. Names are
// resolved from the root or the working directory; "." is understood, ".." and links are not
// (nothing here makes them). A file unlinked while open lives on until it is closed, and its
// link count says so, as on a disk.
#include "platform/browser/browser_files.h"

#include <dirent.h>
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wasi/api.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <vector>

// Named, so the link can tell the wait-free code here from the rest.
namespace memory_files {

// A file or directory. A node no name leads to and no descriptor holds is free for reuse.
struct Node {
  bool used = false;
  bool directory = false;
  int parent = -1;  // the directory whose entry this is; -1 for the root and for a node unlinked
  std::string name;
  // Permission bits only, since StatOf adds the file type. They are stored and reported, but no
  // call here checks them.
  mode_t mode = 0;
  // New for each node, so a file that reuses a slot still reads as a different file.
  ino_t inode = 0;
  int open_count = 0;
  std::string bytes;
};

// Descriptor fd lives in slot fd - 3 of open_files, so fd 5 is slot 2. Slots are reused once
// closed.
struct OpenFile {
  bool used = false;
  // An index and not a pointer, because the nodes move when their vector grows.
  int node = 0;
  std::size_t offset = 0;  // in a directory: the entries already listed
  // As given to open; reads and writes check the access mode in it, and writes look for O_APPEND.
  int flags = 0;
  std::vector<int> listing;  // a directory's entries as they stood when it was opened
};

constexpr int kRoot = 0;
constexpr int kFirstFd = 3;  // 0, 1 and 2 are the standard streams

// The root takes slot 0 for good: it is marked used, and Linked holds for it without a parent, so
// it is never released.
std::vector<Node> nodes(1, Node{true, true, -1, "", 0755, 1, 0, ""});
std::vector<OpenFile> open_files;
int working_directory = kRoot;
ino_t next_inode = 2;

bool Linked(int node) {
  return node == kRoot || nodes[std::size_t(node)].parent >= 0;
}

// Called after either hold on a node is dropped, its name (Unlink) or a descriptor (close).
// Whichever goes last empties the slot and its bytes.
void ReleaseIfUnused(int node) {
  Node& it = nodes[std::size_t(node)];
  if (!Linked(node) && it.open_count == 0) it = Node{};
}

// The node comes back without a name, so the caller must Link it. Adding a slot may move all
// nodes: a Node reference taken before this call must not be used after it.
int NewNode(bool directory, mode_t mode) {
  std::size_t slot = 0;
  while (slot < nodes.size() && nodes[slot].used) ++slot;
  if (slot == nodes.size()) nodes.emplace_back();
  nodes[slot] = Node{true, directory, -1, "", mode_t(mode & 07777), next_inode++, 0, ""};
  return int(slot);
}

// The entry of this name in the directory; -1 for none.
int EntryOf(int directory, std::string_view name) {
  // A directory keeps no list of its children; they are found by their parent index, comparing
  // names byte for byte.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].used && nodes[i].parent == directory && nodes[i].name == name) return int(i);
  }
  return -1;
}

void Unlink(int node) {
  // The parent must be cleared first, or ReleaseIfUnused would still see a linked node and keep
  // it.
  nodes[std::size_t(node)].parent = -1;
  ReleaseIfUnused(node);
}

// Gives the node its one name. An entry already there loses the name first, so no directory holds
// a name twice. A node that had another name leaves it by the same assignment, which is how rename
// moves it.
void Link(int directory, std::string_view name, int node) {
  const int replaced = EntryOf(directory, name);
  if (replaced >= 0) Unlink(replaced);
  nodes[std::size_t(node)].parent = directory;
  nodes[std::size_t(node)].name.assign(name);
}

// Null for the standard streams, closed descriptors and numbers out of range. The pointer holds
// only until open_files grows.
OpenFile* FileOf(long fd) {
  if (fd < kFirstFd || std::size_t(fd - kFirstFd) >= open_files.size()) return nullptr;
  OpenFile& file = open_files[std::size_t(fd - kFirstFd)];
  return file.used ? &file : nullptr;
}

// Where a path leads: the directory that holds its last name, and that name ("" for the
// directory itself).
struct Place {
  int directory = -1;
  // A view into the caller's path, so the path's text must outlive the Place.
  std::string_view name;
  int error = 0;

  // The node at the place, or -1 both for a failed walk and for a last name that does not exist
  // yet. A caller about to create something checks error to tell the two apart.
  int Found() const {
    if (error != 0) return -1;
    return name.empty() ? directory : EntryOf(directory, name);
  }
  // The negative errno to return once Found has given -1.
  long Missing() const { return -(error != 0 ? error : ENOENT); }
};

// Each name is looked up only when another follows it, so the last may be missing. For "/a/b", "a"
// is held, then resolved in the root when "b" comes, giving directory a and name "b". Empty parts
// are skipped: "a/" means "a", and "/" gives the root with an empty name.
Place PlaceOf(std::string_view path, int from) {
  Place place;
  if (path.empty()) {
    place.error = ENOENT;
    return place;
  }
  int directory = path.front() == '/' ? kRoot : from;
  std::string_view last;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return Place{-1, {}, ENOENT};
    if (!last.empty()) {
      directory = EntryOf(directory, last);
      if (directory < 0) return Place{-1, {}, ENOENT};
      if (!nodes[std::size_t(directory)].directory) return Place{-1, {}, ENOTDIR};
    }
    last = name;
  }
  place.directory = directory;
  place.name = last;
  return place;
}

// The C library passes a path as the integer value of its address.
Place PlaceOf(long path) {
  return PlaceOf(reinterpret_cast<const char*>(path), working_directory);
}

// Relative to a directory's descriptor, or to the working directory.
Place PlaceAt(long dirfd, long path) {
  if (dirfd == AT_FDCWD) return PlaceOf(path);
  const OpenFile* file = FileOf(dirfd);
  if (file == nullptr) return Place{-1, {}, EBADF};
  if (!nodes[std::size_t(file->node)].directory) return Place{-1, {}, ENOTDIR};
  return PlaceOf(reinterpret_cast<const char*>(path), file->node);
}

long StatOf(int node, long buffer) {
  const Node& it = nodes[std::size_t(node)];
  struct stat info {};
  info.st_dev = 1;
  info.st_ino = it.inode;
  info.st_mode = (it.directory ? S_IFDIR : S_IFREG) | it.mode;
  info.st_nlink = Linked(node) ? 1 : 0;
  info.st_blksize = 4096;
  info.st_size = off_t(it.directory ? 4096 : it.bytes.size());
  // Blocks of 512 bytes, rounded up: 513 bytes make 2 blocks, and a directory's 4096 make 8.
  info.st_blocks = blkcnt_t((info.st_size + 511) / 512);
  std::memcpy(reinterpret_cast<void*>(buffer), &info, sizeof info);
  return 0;
}

// The mask can only be read by setting another, so it is put back at once. With a mask of 022, a
// requested 0666 becomes 0644.
mode_t CreationMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// clang-format off
// What the program writes to its standard streams goes to the browser's console.
EM_JS(void, ptrevok_console_write, (int fd, const char* bytes, int length), {
  (fd === 2 ? console.error : console.log)(UTF8ToString(bytes, length));
});
// clang-format on

}  // namespace memory_files

using namespace memory_files;

std::optional<std::string> ReadMemoryFile(std::string_view path) {
  const int node = PlaceOf(path, working_directory).Found();
  if (node < 0 || nodes[std::size_t(node)].directory) return std::nullopt;
  return nodes[std::size_t(node)].bytes;
}

bool WriteMemoryFile(std::string_view path, std::string_view bytes) {
  const Place place = PlaceOf(path, working_directory);
  // An empty name is the starting directory or the root itself, which cannot be written as a file.
  if (place.error != 0 || place.name.empty()) return false;
  int node = place.Found();
  if (node < 0) {
    node = NewNode(false, 0666 & ~CreationMask());
    Link(place.directory, place.name, node);
  }
  if (nodes[std::size_t(node)].directory) return false;
  // Replaced in the same node, so the inode, mode and open descriptors stay.
  nodes[std::size_t(node)].bytes.assign(bytes);
  return true;
}

void RemoveMemoryFile(std::string_view path) {
  const int node = PlaceOf(path, working_directory).Found();
  // Leaves out both -1 for a missing file and the root. A file still open keeps its bytes until
  // closed.
  if (node > kRoot && !nodes[std::size_t(node)].directory) Unlink(node);
}

extern "C" {

// Returns the new descriptor or a negative errno, as the other __syscall_ functions do for their
// results.
long __syscall_open(long path, long flags, ...) {
  mode_t mode = 0;
  // The mode argument is passed only when a file may be created; reading it otherwise would be
  // undefined.
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = mode_t(va_arg(arguments, int));
    va_end(arguments);
  }
  const Place place = PlaceOf(path);
  if (place.error != 0) return -place.error;
  int node = place.Found();
  const int access = int(flags & O_ACCMODE);
  if (node >= 0) {
    Node& it = nodes[std::size_t(node)];
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return -EEXIST;
    if ((flags & O_DIRECTORY) != 0 && !it.directory) return -ENOTDIR;
    if (it.directory && access != O_RDONLY) return -EISDIR;
    // Truncation needs write access; a read-only open leaves the bytes alone.
    if ((flags & O_TRUNC) != 0 && access != O_RDONLY) it.bytes.clear();
  } else {
    if ((flags & O_CREAT) == 0 || place.name.empty()) return -ENOENT;
    node = NewNode(false, mode & ~CreationMask());
    Link(place.directory, place.name, node);
  }
  // The lowest free descriptor is taken, as POSIX asks.
  std::size_t slot = 0;
  while (slot < open_files.size() && open_files[slot].used) ++slot;
  if (slot == open_files.size()) open_files.emplace_back();
  OpenFile& file = open_files[slot];
  file = OpenFile{true, node, 0, int(flags), {}};
  if (nodes[std::size_t(node)].directory) {
    // The listing is fixed here so that the offset keeps its meaning while files come and go
    // during a readdir loop.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].used && nodes[i].parent == node) file.listing.push_back(int(i));
    }
  }
  // Counted only once nothing can fail any more; close takes it back.
  ++nodes[std::size_t(node)].open_count;
  return long(slot) + kFirstFd;
}

// The __wasi_ functions return a positive error code, unlike the negative ones above. Closing a
// standard stream succeeds and does nothing.
__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  if (fd < kFirstFd) return 0;
  OpenFile* file = FileOf(long(fd));
  if (file == nullptr) return __WASI_ERRNO_BADF;
  // Kept aside because the next step clears the slot that holds it.
  const int node = file->node;
  *file = OpenFile{};
  --nodes[std::size_t(node)].open_count;
  ReleaseIfUnused(node);
  return 0;
}

__wasi_errno_t __wasi_fd_fdstat_get(__wasi_fd_t fd, __wasi_fdstat_t* stat) {
  std::memset(stat, 0, sizeof *stat);
  stat->fs_rights_base = ~__wasi_rights_t(0);
  stat->fs_rights_inheriting = ~__wasi_rights_t(0);
  if (fd < kFirstFd) {
    stat->fs_filetype = __WASI_FILETYPE_CHARACTER_DEVICE;
    return 0;
  }
  const OpenFile* file = FileOf(long(fd));
  if (file == nullptr) return __WASI_ERRNO_BADF;
  stat->fs_filetype = nodes[std::size_t(file->node)].directory ? __WASI_FILETYPE_DIRECTORY
                                                               : __WASI_FILETYPE_REGULAR_FILE;
  return 0;
}

// Fills the buffers in turn from the given offset without moving the descriptor's own. With 10
// bytes, offset 8 and buffers of 1 and 4, it copies 1 and 1 and reports 2. At or past the end it
// reports 0, which means end of file.
__wasi_errno_t __wasi_fd_pread(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t iovs_len,
                               __wasi_filesize_t offset, __wasi_size_t* nread) {
  *nread = 0;
  if (fd < kFirstFd) return 0;  // standard input never has anything
  const OpenFile* file = FileOf(long(fd));
  if (file == nullptr || (file->flags & O_ACCMODE) == O_WRONLY) return __WASI_ERRNO_BADF;
  const Node& it = nodes[std::size_t(file->node)];
  if (it.directory) return __WASI_ERRNO_ISDIR;
  for (size_t i = 0; i < iovs_len && offset < it.bytes.size(); ++i) {
    const std::size_t count = std::min<std::size_t>(iovs[i].buf_len, it.bytes.size() - offset);
    std::memcpy(iovs[i].buf, it.bytes.data() + offset, count);
    offset += count;
    *nread += __wasi_size_t(count);
  }
  return 0;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t iovs_len,
                              __wasi_size_t* nread) {
  OpenFile* file = FileOf(long(fd));
  // Bad descriptors, directories and standard input are all left to pread to answer; the offset
  // moves only after success.
  const __wasi_errno_t error =
      __wasi_fd_pread(fd, iovs, iovs_len, file != nullptr ? file->offset : 0, nread);
  if (error == 0 && file != nullptr) file->offset += *nread;
  return error;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t iovs_len,
                               __wasi_size_t* nwritten) {
  *nwritten = 0;
  if (fd == STDOUT_FILENO || fd == STDERR_FILENO) {
    for (size_t i = 0; i < iovs_len; ++i) {
      if (iovs[i].buf_len > 0) {
        ptrevok_console_write(int(fd), reinterpret_cast<const char*>(iovs[i].buf),
                              int(iovs[i].buf_len));
      }
      *nwritten += iovs[i].buf_len;
    }
    return 0;
  }
  OpenFile* file = FileOf(long(fd));
  // This turns directories away too, since they can be opened only for reading.
  if (file == nullptr || (file->flags & O_ACCMODE) == O_RDONLY) return __WASI_ERRNO_BADF;
  std::string& bytes = nodes[std::size_t(file->node)].bytes;
  // Done at every write, so appended bytes land at the end even if another descriptor has made the
  // file longer.
  if ((file->flags & O_APPEND) != 0) file->offset = bytes.size();
  for (size_t i = 0; i < iovs_len; ++i) {
    const std::size_t count = iovs[i].buf_len;
    // A gap before the offset is filled with zeros: 3 bytes written at offset 12 of a 10-byte file
    // make it 15 long, with bytes 10 and 11 zero.
    if (bytes.size() < file->offset + count) bytes.resize(file->offset + count);
    std::memcpy(bytes.data() + file->offset, iovs[i].buf, count);
    file->offset += count;
    *nwritten += __wasi_size_t(count);
  }
  return 0;
}

// Writes whole dirent records of one fixed size and goes on from the offset at the next call; 0
// means the listing is done.
long __syscall_getdents64(long fd, long dirp, long count) {
  OpenFile* file = FileOf(fd);
  if (file == nullptr) return -EBADF;
  if (!nodes[std::size_t(file->node)].directory) return -ENOTDIR;
  long written = 0;
  while (file->offset < file->listing.size() && written + long(sizeof(dirent)) <= count) {
    const int entry = file->listing[file->offset++];
    const Node& it = nodes[std::size_t(entry)];
    if (!it.used || it.parent != file->node) continue;  // gone since the directory was opened
    dirent record{};
    record.d_ino = it.inode;
    record.d_off = off_t(file->offset);
    record.d_reclen = sizeof record;
    record.d_type = it.directory ? DT_DIR : DT_REG;
    // The record starts zeroed and its last byte is never written, so a name cut short still ends
    // in a null.
    std::strncpy(record.d_name, it.name.c_str(), sizeof record.d_name - 1);
    std::memcpy(reinterpret_cast<char*>(dirp) + written, &record, sizeof record);
    written += long(sizeof record);
  }
  // No room for even one record. Returning 0 here would read as the end of the directory.
  if (written == 0 && file->offset < file->listing.size()) return -EINVAL;
  return written;
}

long __syscall_fstat64(long fd, long buffer) {
  const OpenFile* file = FileOf(fd);
  if (file == nullptr) return -EBADF;
  return StatOf(file->node, buffer);
}

long __syscall_fstatat64(long dirfd, long path, long buffer, long flags) {
  // An empty path with this flag asks about the descriptor itself.
  if ((flags & AT_EMPTY_PATH) != 0 && *reinterpret_cast<const char*>(path) == '\0') {
    return __syscall_fstat64(dirfd, buffer);
  }
  const Place place = PlaceAt(dirfd, path);
  const int node = place.Found();
  return node < 0 ? place.Missing() : StatOf(node, buffer);
}

long __syscall_stat64(long path, long buffer) {
  return __syscall_fstatat64(AT_FDCWD, path, buffer, 0);
}

long __syscall_lstat64(long path, long buffer) {
  // The flag changes nothing, as there are no links to follow.
  return __syscall_fstatat64(AT_FDCWD, path, buffer, AT_SYMLINK_NOFOLLOW);
}

// Only existence is tested; the requested access is ignored.
long __syscall_faccessat(long dirfd, long path, long, long) {
  const Place place = PlaceAt(dirfd, path);
  return place.Found() < 0 ? place.Missing() : 0;
}

long __syscall_chmod(long path, long mode) {
  const Place place = PlaceOf(path);
  const int node = place.Found();
  if (node < 0) return place.Missing();
  nodes[std::size_t(node)].mode = mode_t(mode) & 07777;
  return 0;
}

long __syscall_fchmod(long fd, long mode) {
  const OpenFile* file = FileOf(fd);
  if (file == nullptr) return -EBADF;
  nodes[std::size_t(file->node)].mode = mode_t(mode) & 07777;
  return 0;
}

long __syscall_mkdir(long path, long mode) {
  const Place place = PlaceOf(path);
  if (place.error != 0) return -place.error;
  // This also covers "/" and ".", whose place is a directory that exists.
  if (place.Found() >= 0) return -EEXIST;
  Link(place.directory, place.name, NewNode(true, mode_t(mode) & ~CreationMask()));
  return 0;
}

long __syscall_chdir(long path) {
  const Place place = PlaceOf(path);
  const int node = place.Found();
  if (node < 0) return place.Missing();
  if (!nodes[std::size_t(node)].directory) return -ENOTDIR;
  // Held as a node index, so it stays right when the directory is renamed.
  working_directory = node;
  return 0;
}

long __syscall_rename(long old_path, long new_path) {
  const Place from = PlaceOf(old_path);
  const int node = from.Found();
  if (node < 0) return from.Missing();
  const Place to = PlaceOf(new_path);
  if (to.error != 0) return -to.error;
  // The root and the working directory, reached as "/" or ".", have no last name here to change.
  if (from.name.empty() || to.name.empty()) return -EBUSY;
  const int replaced = to.Found();
  // Without this, Link would unlink the node as the entry being replaced, and a file not open
  // would lose its bytes.
  if (replaced == node) return 0;
  const bool directory = nodes[std::size_t(node)].directory;
  if (replaced >= 0 && nodes[std::size_t(replaced)].directory != directory) {
    return directory ? -ENOTDIR : -EISDIR;
  }
  // A directory may replace only an empty one, or the children would be left under a freed node.
  if (replaced >= 0 && directory) {
    for (const Node& it : nodes) {
      if (it.used && it.parent == replaced) return -ENOTEMPTY;
    }
  }
  Link(to.directory, to.name, node);
  return 0;
}

long __syscall_unlink(long path) {
  const Place place = PlaceOf(path);
  const int node = place.Found();
  if (node < 0) return place.Missing();
  if (nodes[std::size_t(node)].directory) return -EISDIR;
  Unlink(node);
  return 0;
}

// Agrees with StatOf, whose zeroed owner and group fields name user 0 and group 0.
long __syscall_geteuid32() {
  return 0;
}

long __syscall_getegid32() {
  return 0;
}

}  // extern "C"
