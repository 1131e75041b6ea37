// Review-state codes of archives: their display texts and the groups the
// list pages, the editor and the state monitor test against. Built once at
// start-up and never changed.
#pragma once

#include <map>
#include <set>
#include <string>

// State of an archive that exists only locally and was never submitted; it
// has no text and is in no group.
inline constexpr int kLocalArchiveState = 9999999;

// State text of a part not yet known to the server.
inline constexpr const char kVideoLocalState[] = "video_local";
// State text of a new part once the site has added it to its archive.
inline constexpr const char kVideoAddedState[] = "video_added";
// State text of a part the site lists without a state text of its own.
inline constexpr const char kVideoSiteState[] = "video_server";

// Display text of each code the server reports; absent codes have no entry.
extern const std::map<int, std::wstring> ArchiveStateText;
// The code's display text; empty for a code without one.
std::wstring ArchiveStateTextOf(int state);

// Being transcoded or waiting for review.
extern const std::set<int> ReviewingStates;
// Returned, locked, upload or transcoding failed.
extern const std::set<int> FailedStates;
// The archive details show no reject reason.
extern const std::set<int> HideRejectReasonStates;
// The editor opens on the detail page; the base information is fixed.
extern const std::set<int> SkipBaseInfoStates;
// Editing is not offered.
extern const std::set<int> LockedStates;
