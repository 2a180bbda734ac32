#pragma once
// The codes the parameter file keeps for the window's lists and boxes (the items of the four
// combo boxes, the run mode of its three boxes, the save codes of the output boxes) and the
// defaults written for empty boxes, in one place for the reader, the writer and every front end.
#include <array>
#include <string>
#include <string_view>

namespace params {

// Item texts of the four combo boxes; the item index is the code.
// clang-format off
inline constexpr std::array<std::string_view, 8> kHeuristicItems{
    "Richness",     "Greedy ",         "Max Rarity",
    "Best Rarity",  "Ave Rarity",      "Sum Rarity",
    "Product Irreplaceability", "Sum Irreplaceability"};
inline constexpr std::array<std::string_view, 4> kIterativeImprovementItems{
    "Normal Iterative Improvement", "Two Step Iterative Improvement",
    "'Swap' Iterative Improvement", "Normal followed by Two Step"};
inline constexpr std::array<std::string_view, 3> kClumpingRuleItems{
    "Partial clumps do not count", "Partial clumps count half",
    "Graduated penalty"};
inline constexpr std::array<std::string_view, 4> kVerbosityItems{
    "Silent Running", "Results Only", "General Progress", "Detailed Progress"};
// clang-format on

// Run mode: which of annealing, heuristic and iterative improvement run.
struct RunModeBoxes {
  bool anneal = false;
  bool heuristic = false;
  bool itimp = false;
  friend bool operator==(const RunModeBoxes&, const RunModeBoxes&) = default;
};

// 0..6 by the table; no box checked gives -1.
int RunModeFromBoxes(bool anneal, bool heuristic, bool itimp);
// Any code outside 0..6 (-1 included) gives all boxes unchecked.
RunModeBoxes BoxesFromRunMode(int code);

// Save codes: 0 not saved, 1 saved, 2 saved as CSV with a header line.
constexpr int SaveCode(bool checked, bool arcView) { return checked ? (arcView ? 2 : 1) : 0; }
// A read checks a save box for any code above 0.
constexpr bool SaveBoxChecked(int code) { return code > 0; }

// What the collection step writes for an empty file name box.
inline constexpr std::string_view kDefaultSpecName = "spec.dat";
inline constexpr std::string_view kDefaultPuName = "PU.dat";
inline constexpr std::string_view kDefaultPuvsprName = "puvspr2.dat";
inline constexpr std::string_view kDefaultBoundaryName = "boundary.dat";
inline constexpr std::string_view kDefaultBlockDefName = "gspec.dat";
// ... and for an empty directory box.
inline constexpr std::string_view kEmptyDirectory = "0";

inline std::string OrDefault(std::string_view text, std::string_view fallback) {
  return std::string(text.empty() ? fallback : text);
}

}  // namespace params
