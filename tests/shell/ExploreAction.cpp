/*
 * Runs one action chosen by weight. The weights of the actions EXPLORE_ONLY allows are summed,
 * world.Pick(total) gives a number, and the list is walked subtracting weights until that number
 * goes negative. If the chosen action's take() declines, that draw ends and a new one is made, up
 * to kPicks draws. The world's states from before the action are what CountAction records.
 */
#include "ExploreAction.h"

#include <cstdlib>

#include "ExploreWorld.h"

namespace {

constexpr int kPicks = 20;

// Whether EXPLORE_ONLY lets the action be taken.
bool Allowed(const std::string& name) {
  const char* only = std::getenv("EXPLORE_ONLY");
  if (!only || !*only) return true;
  // Commas on both ends make only whole names match, so EXPLORE_ONLY="pause,resume" allows "pause"
  // but not "paus".
  const std::string list = std::string(",") + only + ",";
  return list.find("," + name + ",") != std::string::npos;
}

}  // namespace

bool TakeOneOf(ExploreWorld& world, const std::vector<ExploreAction>& actions,
               std::string* taken) {
  int total = 0;
  for (const ExploreAction& action : actions) total += Allowed(action.name) ? action.weight : 0;
  if (total == 0) return false;
  const std::vector<std::string> states = world.States();
  for (int attempt = 0; attempt < kPicks; ++attempt) {
    int pick = world.Pick(total);
    for (const ExploreAction& action : actions) {
      if (!Allowed(action.name)) continue;
      pick -= action.weight;
      if (pick >= 0) continue;
      if (action.take()) {
        ExploreWorld::CountAction(action.name, states);
        if (taken) *taken = action.name;
        return true;
      }
      break;
    }
  }
  return false;
}
