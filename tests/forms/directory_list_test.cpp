// The chooser's list of folders over a file system held in memory.
#include <gtest/gtest.h>

#include <ostream>

#include "forms/directory_list.h"
#include "params/memory_env.h"

namespace {

struct Row {
  std::string label;
  int depth;
  bool open;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.label << '@' << r.depth << (r.open ? " open" : "");
  }
};

std::vector<Row> Rows(const forms::DirectoryList& list) {
  std::vector<Row> rows;
  for (const auto& e : list.entries()) rows.push_back({e.label, e.depth, e.open});
  return rows;
}

// A system with drives: their roots other than the current one's.
class DrivesEnv : public params::MemoryEnv {
 public:
  using MemoryEnv::MemoryEnv;
  std::vector<std::string> roots;
  std::vector<std::string> driveRoots() override { return roots; }
};

TEST(DirectoryList, ListsTheWayDownThenTheSubfoldersThenTheOtherDrives) {
  DrivesEnv env;
  env.putFolder("/data");
  env.putFolder("/data/runs");
  env.putFolder("/data/input");
  env.put("/data/input.dat", "x");
  const params::UsingEnv using_(env);
  forms::DirectoryList list(nullptr, "DirectoryListBox1");
  list.setDirectory("/data");
  const std::vector<Row> alone{{"/", 0, true}, {"data", 1, true}, {"input", 2, false}, {"runs", 2, false}};
  EXPECT_EQ(Rows(list), alone);
  EXPECT_EQ(list.highlighted(), 1);

  // Drive roots sort by their letter around the current root, which is listed once.
  env.roots = {"+:/", "/", "Z:/"};
  list.setDirectory("/data/runs");
  const std::vector<Row> drives{
      {"+:/", 0, false}, {"/", 0, true}, {"data", 1, true}, {"runs", 2, true}, {"Z:/", 0, false}};
  EXPECT_EQ(Rows(list), drives);
  EXPECT_EQ(list.entries()[list.highlighted()].path, "/data/runs");
  EXPECT_EQ(list.entries().back().path, "Z:/");
}

}  // namespace
