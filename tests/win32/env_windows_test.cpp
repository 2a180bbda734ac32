// The editor's Windows file layer against the real system (under Wine here): what a path names,
// the errors a reader and a writer meet, long and non-ASCII names, a save's temporary.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "params/atomic_file.h"
#include "params/env.h"
#include "params/env_windows.h"
#include "params/io_error.h"
#include "params/line_reader.h"

namespace {

namespace fs = std::filesystem;
using params::IoError;

// std::filesystem does not reach below MAX_PATH here; the layer's own calls do.
void RemoveTree(params::Env& env, const std::string& path) {
  // Children go first because RemoveDirectoryW removes only an empty folder. An IoError ends the
  // walk of this folder quietly, which lets SetUp call this for a root that may not exist.
  try {
    for (const params::FolderEntry& e : env.listFolder(path)) {
      if (e.folder)
        RemoveTree(env, path + "/" + e.name);
      else
        env.remove(path + "/" + e.name);
    }
  } catch (const IoError&) {
  }
  ::RemoveDirectoryW(params::SystemPath(path).c_str());
}

// Gives each test an empty folder of its own, named by process id and a counter, and reaches it
// through OsEnv so that paths beyond MAX_PATH can be set up and removed.
class WindowsEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    root = (fs::temp_directory_path() /
            ("pakmor_env_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(n++)))
               .generic_string();
    // A process id can come round again, so a folder left under this name is cleared first; the
    // tests that count entries rely on an empty start.
    RemoveTree(env, root);
    env.makeFolder(root);
  }
  void TearDown() override { RemoveTree(env, root); }
  std::string read(const std::string& path) {
    auto file = env.openForReading(path);
    std::string bytes(file->size(), '\0');
    // The size only sets the buffer; the count that read returns cuts the string, so a shorter
    // read leaves no zero bytes at its end.
    bytes.resize(file->read(bytes.data(), bytes.size()));
    return bytes;
  }
  // The editor's code for what a call throws, 0 when it throws nothing.
  template <class Call>
  static int CodeOf(Call call) {
    // Only IoError is turned into a code; another exception passes through and fails the test.
    try {
      call();
    } catch (const IoError& e) {
      return e.code();
    }
    return 0;
  }

  params::OsEnv env;
  std::string root;
};

TEST_F(WindowsEnv, PathsInTheEditorsFormAndTheSystems) {
  EXPECT_EQ(params::FullPath("C:\\a\\sub\\..\\b.dat"), "C:/a/b.dat");
  // The root keeps its slash, since "C:" alone means the current folder of that drive.
  EXPECT_EQ(params::FullPath("C:/"), "C:/");
  EXPECT_EQ(params::FolderOf("C:/b.dat"), "C:/");
  // FolderOf cuts the path and keeps its separators as given, while FullPath above turns them into
  // '/'.
  EXPECT_EQ(params::FolderOf("C:\\a\\b.dat"), "C:\\a");
  EXPECT_EQ(params::NameOf("C:\\a\\b.dat"), "b.dat");
  EXPECT_EQ(params::EditorPath(L"\\\\?\\C:\\a\\b"), "C:/a/b");
  EXPECT_EQ(params::SystemPath("C:/a/b"), L"C:\\a\\b");
  // A full path too long for the classic form takes the long one.
  const std::string longPath = "C:/" + std::string(300, 'x');
  // With 303 characters the path is over the 260 of MAX_PATH; rfind from position 0 tests only the
  // prefix.
  EXPECT_EQ(params::SystemPath(longPath).rfind(L"\\\\?\\C:\\", 0), 0u);
  EXPECT_EQ(params::SystemPath("\\\\.\\pipe\\x"), L"\\\\.\\pipe\\x");
}

TEST_F(WindowsEnv, ReadFailuresCarryTheEditorsCodes) {
  params::WriteWholeFile(root + "/here.dat", "x");
  struct Case {
    const char* what;
    std::string path;
    // A file missing from an existing folder gives 2. A missing folder, a forbidden name and an
    // empty name share 3, and a folder or device, which is there but is no regular file, gives 5.
    int code;
  };
  const Case cases[] = {
      {"a missing file in a folder that exists", root + "/missing.dat", 2},
      {"a file in a missing folder", root + "/nowhere/missing.dat", 3},
      {"a folder", root, 5},
      {"the null device", "NUL", 5},
      {"a name Windows forbids", root + "/a<b.dat", 3},
      {"an empty name", "", 3},
      {"a file that is there", root + "/here.dat", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf([&] { env.openForReading(c.path); }), c.code) << c.what;
  EXPECT_EQ(env.stat("NUL").kind, params::FileKind::Other);
  EXPECT_EQ(env.stat(root).kind, params::FileKind::Folder);
  EXPECT_EQ(env.stat(root + "/missing.dat").kind, params::FileKind::Missing);
}

TEST_F(WindowsEnv, ASaveGoesInPlaceWholeAndRefusesWhatIsNoFile) {
  const std::string target = root + "/input.dat";
  params::WriteWholeFile(target, "old\r\n");
  params::WriteWholeFile(target, "new\r\n");
  EXPECT_EQ(read(target), "new\r\n");
  EXPECT_EQ(env.listFolder(root).size(), 1u) << "no temporary left";

  // The mark is taken off again below, because Windows refuses to delete a read-only file and
  // TearDown has to empty the folder.
  ASSERT_TRUE(::SetFileAttributesW(params::SystemPath(target).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CodeOf([&] { params::WriteWholeFile(target, "x"); }), 5) << "a read-only file";
  ::SetFileAttributesW(params::SystemPath(target).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read(target), "new\r\n");
  EXPECT_EQ(CodeOf([&] { params::WriteWholeFile("NUL", "x"); }), 5) << "a device";
  EXPECT_EQ(CodeOf([&] { params::WriteWholeFile(root, "x"); }), 5) << "a folder";
  EXPECT_EQ(CodeOf([&] { params::WriteWholeFile(root + "/nowhere/input.dat", "x"); }), 3) << "a missing folder";
}

TEST_F(WindowsEnv, LongAndNonAsciiNamesWork) {
  std::string folder = root;
  // Six names of 60 letters with their slashes add 366 characters, past MAX_PATH, while each
  // single name stays within the usual limit of 255. Each folder is made before the next, which
  // needs it as its parent.
  for (int i = 0; i < 6; ++i) {
    folder += "/" + std::string(60, static_cast<char>('a' + i));
    env.makeFolder(folder);
  }
  ASSERT_GT(folder.size(), 360u);
  // The name is spelled as UTF-8 bytes, and listFolder must return the same bytes after the trip
  // through the system's wide characters.
  const std::string name = "\xc3\xa9t\xc3\xa9 \xe2\x82\xac.dat";  // "été €.dat"
  params::WriteWholeFile(folder + "/" + name, "bytes");
  EXPECT_EQ(read(folder + "/" + name), "bytes");
  const auto entries = env.listFolder(folder);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name);
  EXPECT_FALSE(entries[0].folder);
  params::LineReader reader(folder + "/" + name);
  std::string line;
  // The file has no line end, yet its last line still counts as a line.
  ASSERT_TRUE(reader.readLine(line));
  EXPECT_EQ(line, "bytes");
}

TEST_F(WindowsEnv, ADeadSavesTemporaryGoesAndALiveOnesStays) {
  // Both names have the form a save to input.dat looks for as leftovers. The block below closes
  // the dead one at once, while held keeps the live one open and locked.
  const std::string dead = root + "/.input.dat.tmp99999-0-1", live = root + "/.input.dat.tmp99998-0-2";
  { auto file = env.createNewFile(dead, false); }
  auto held = env.createNewFile(live, true);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(env.createNewFile(live, true), nullptr) << "the name is taken";
  // The save does the clearing itself: writing input.dat removes the unlocked leftover beside it
  // and passes over the locked one.
  params::WriteWholeFile(root + "/input.dat", "x");
  EXPECT_EQ(env.stat(dead).kind, params::FileKind::Missing);
  EXPECT_EQ(env.stat(live).kind, params::FileKind::Regular) << "held locked by a save still writing";
  held.reset();
  EXPECT_TRUE(env.removeIfUnlocked(live));
}

TEST_F(WindowsEnv, ALockIsHeldByOneAndLeavesNoFileBehind) {
  const std::string path = root + "/.input.dat.lock";
  auto first = env.lockFile(path, std::chrono::milliseconds(0));
  ASSERT_NE(first, nullptr);
  // The second try comes from the same process and is still refused, so the lock belongs to the
  // object that holds it. When the wait runs out the result is null, not an exception.
  EXPECT_EQ(env.lockFile(path, std::chrono::milliseconds(50)), nullptr) << "held by the first";
  first.reset();
  EXPECT_EQ(env.stat(path).kind, params::FileKind::Missing);
  // Releasing removed the file, so this lock has to create it anew.
  auto again = env.lockFile(path, std::chrono::milliseconds(0));
  EXPECT_NE(again, nullptr);
}

}  // namespace
