#include "params/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <random>

#include "params/io_error.h"

namespace params {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;
// Longest name a folder takes (NAME_MAX on POSIX systems).
constexpr std::size_t kLongestName = 255;

// Follows symbolic links to the path that finally holds the content; a
// dangling link gives the path it points to, where the file will be made.
std::string FollowLinks(Env& env, std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    try {
      if (env.lstat(path).kind != FileKind::Link) return path;
    } catch (const IoError&) {
      return path;
    }
    const std::optional<std::string> target = env.readLink(path);
    if (!target) return path;
    path = (!target->empty() && (*target)[0] == '/') ? *target : FolderOf(path) + "/" + *target;
  }
  return path;  // a loop of links: looking at it reports the error
}

constexpr std::string_view kTempMark = ".tmp";

std::string TempName(Env& env, const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static std::mt19937 random{std::random_device{}()};
  const std::string tail = std::string(kTempMark) + std::to_string(env.processTag()) + "-" + std::to_string(counter++) +
                           "-" + std::to_string(random() % 1000000);
  // The temporary must be creatable wherever the target's name fits: a long name is shortened.
  std::string name = NameOf(target);
  name.resize(std::min(name.size(), kLongestName - 1 - tail.size()));
  return FolderOf(target) + "/." + name + tail;
}

// Reads a run of digits at pos; false when there is none.
bool TakeNumber(std::string_view s, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 12) ++pos;
  return pos > start && (pos == s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])));
}

// Whether a name is one TempName makes (".NAME.tmpP-N-R").
bool IsTempName(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return false;
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark < 2) return false;
  std::size_t pos = mark + kTempMark.size();
  if (!TakeNumber(name, pos) || pos == name.size() || name[pos++] != '-') return false;
  if (!TakeNumber(name, pos) || pos == name.size() || name[pos++] != '-') return false;
  return TakeNumber(name, pos) && pos == name.size();
}

// A save killed between creating its temporary file and renaming it leaves that file behind;
// the next save into the folder removes such files. A save holds its temporary locked while it
// writes it, from whatever process, container or host: a locked file is never taken. A process
// id would not do: ids repeat across containers and hosts that share a folder.
void RemoveLeftovers(Env& env, const std::string& folder) {
  std::vector<FolderEntry> entries;
  try {
    entries = env.listFolder(folder);
  } catch (const IoError&) {
    return;
  }
  for (const FolderEntry& entry : entries)
    if (IsTempName(entry.name)) env.removeIfUnlocked(folder + "/" + entry.name);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path, Env& env) : env_(env) {
  if (path.empty()) throw IoError(3);
  target_ = FollowLinks(env_, path);
  // A loop of links throws here, as reading it does, before anything is written.
  const FileInfo info = env_.stat(target_);
  const bool exists = info.kind != FileKind::Missing;
  if (exists) {
    if (info.kind == FileKind::Folder) throw IoError(5);
    // A FIFO would block the save until a reader comes, a device takes the bytes somewhere
    // else: only a regular file is a parameter file.
    if (info.kind != FileKind::Regular || !env_.mayWrite(target_, info)) throw IoError(5);
  }
  RemoveLeftovers(env_, FolderOf(target_));
  for (int attempt = 0; !file_; ++attempt) {
    if (attempt > 100) throw IoError(5);
    temp_ = TempName(env_, target_);
    file_ = env_.createNewFile(temp_, true);
  }
  if (exists) guarded([&] { file_->keepLike(info); });
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!done_) discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushSize) guarded([this] { flush(); });
}

void AtomicFileWriter::flush() {
  file_->append(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::commit() {
  if (done_) return;
  guarded([this] {
    flush();
    file_->sync();
    // The temporary stays open, and so locked, until it has replaced the target: no other
    // save takes it for a stale one in between.
    env_.replace(temp_, target_);
  });
  temp_.clear();
  file_.reset();
  // Make the rename itself durable; the content is already in place.
  env_.syncFolder(FolderOf(target_));
  done_ = true;
}

template <class Step>
void AtomicFileWriter::guarded(Step step) {
  try {
    step();
  } catch (...) {
    discard();
    done_ = true;
    throw;
  }
}

void AtomicFileWriter::discard() noexcept {
  file_.reset();
  if (!temp_.empty()) {
    try {
      env_.remove(temp_);
    } catch (...) {
    }
    temp_.clear();
  }
  buffer_.clear();
}

namespace {

std::string SecondsText(std::chrono::milliseconds wait) {
  const long long ms = wait.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + (ms == 1000 ? " second" : " seconds");
}

}  // namespace

ChangeLock::ChangeLock(const std::string& path, std::chrono::milliseconds wait, Env& env) {
  if (path.empty()) return;  // names no file: the save refuses it
  const std::string target = FollowLinks(env, path);
  const std::string lockPath = FolderOf(target) + "/." + NameOf(target) + ".lock";
  lock_ = env.lockFile(lockPath, wait);
  if (!lock_)
    throw Error(path + " is being changed by another program (its lock " + lockPath + " was held for " +
                SecondsText(wait) + "); nothing was written");
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  AtomicFileWriter writer(path);
  writer.write(bytes);
  writer.commit();
}

}  // namespace params
