// Whose login the client is in now. A request started for a member carries
// that member; its answer is wanted only while the same member is logged in
// (a logout, or another member's login, ends it).
#pragma once

class CurrentLogin {
 public:
  // The member logged in now; kNobody while logged out.
  static int Member();
  static constexpr int kNobody = -1;
};
