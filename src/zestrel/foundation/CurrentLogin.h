// Whose login the client is in now. A request started for a member carries
// that member; its answer is wanted only while the same member is logged in
// (a logout, or another member's login, ends it).
#pragma once

class CurrentLogin {
 public:
  // The member logged in now; kNobody while logged out.
  static int Member();
  static constexpr int kNobody = -1;
  // How many logins (by hand or by renewal) there have been: a request
  // started while nobody was logged in belongs to that logged-out time,
  // which a login ends even when a logout follows it.
  static int Logins();
  static void CountLogin();
};
