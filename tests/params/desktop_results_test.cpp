/*
 * Recomputes each table row with Shown and expects the stored text, printing the row's inputs on
 * failure.
 */
#include "desktop_results.h"

#include <gtest/gtest.h>

namespace params {
namespace {

TEST(DesktopResults, EveryBuildShowsWhatTheDesktopShows) {
  for (const DesktopResult& r : kDesktopResults) EXPECT_EQ(Shown(r), r.shown) << r.kind << " " << r.a << " " << r.b << " " << r.c;
}

}  // namespace
}  // namespace params
