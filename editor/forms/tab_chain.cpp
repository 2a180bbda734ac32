/*
 * Flattens a control tree into one Tab sequence, depth first: each call of Collect orders the
 * children of one parent, then appends them or descends into them, with all levels adding to the
 * same vector.
 */
#include "forms/tab_chain.h"

#include <algorithm>

namespace forms {
namespace {

void Collect(const Control& control, std::vector<const Control*>& chain) {
  std::vector<const Control*> stops, rest;
  for (auto& child : control.children()) (child->tabOrder() >= 0 ? stops : rest).push_back(child.get());
  // Stable, so that equal orders keep their place among the children: orders 2, 0, 2 give the
  // second child, then the first, then the third.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Control* a, const Control* b) { return a->tabOrder() < b->tabOrder(); });
  // Containers without a place of their own still hold tab stops: they come last.
  for (const Control* c : rest)
    if (!TakesFocus(c->kind())) stops.push_back(c);
  for (const Control* c : stops) {
    switch (c->kind()) {
      case Kind::GroupBox:
      case Kind::TabSheet: Collect(*c, chain); break;
      case Kind::RadioGroup: chain.push_back(c); break;
      case Kind::PageControl:
        chain.push_back(c);
        for (auto& page : c->children()) Collect(*page, chain);
        break;
      default:
        // Other kinds without focus drop out here, and their children are not visited.
        if (TakesFocus(c->kind())) chain.push_back(c);
        break;
    }
  }
}

}  // namespace

bool TakesFocus(Kind kind) {
  switch (kind) {
    case Kind::Button:
    case Kind::Edit:
    case Kind::CheckBox:
    case Kind::ComboBox:
    case Kind::Memo:
    case Kind::DirectoryList:
    case Kind::PageControl: return true;
    default: return false;
  }
}

std::vector<const Control*> TabChain(const Control& root) {
  std::vector<const Control*> chain;
  Collect(root, chain);
  return chain;
}

}  // namespace forms
