#pragma once
// Where the program starts, from its command line: `pakmor` works in the current folder,
// `pakmor FOLDER` as if started in that folder, `pakmor FILE` in the file's folder, reading
// that file at start instead of input.dat.
#include <optional>
#include <string>
#include <vector>

struct StartPlace {
  std::string folder;  // absolute; empty: the current folder
  std::string file;    // absolute; empty: the folder's input.dat
};

// The arguments after the program's name. nullopt when there are more than one or the one
// names nothing that exists: the program then prints kStartUsage on standard error and ends
// with status 2.
std::optional<StartPlace> StartPlaceOf(const std::vector<std::string>& arguments);

// Why StartPlaceOf found no place, as the line printed before the usage text.
std::string StartProblemOf(const std::vector<std::string>& arguments);

inline constexpr char kStartUsage[] = "usage: pakmor [FOLDER | FILE]";
