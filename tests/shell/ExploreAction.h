// One kind of step the user or the site can take in the state-machine
// test, and the weighted pick of one of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

class ExploreWorld;

struct ExploreAction {
  std::string name;
  int weight = 1;
  std::function<bool()> take;  // false: not possible now
};

// Takes one of the actions, picked by weight (among those EXPLORE_ONLY
// names, when it is set: a list of names separated by ","); false when none
// of a few picks was possible.
// `taken` gets the name of the action taken.
bool TakeOneOf(ExploreWorld& world, const std::vector<ExploreAction>& actions,
               std::string* taken = nullptr);
