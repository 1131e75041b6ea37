// Holds the site's answers to chosen paths until a test lets them go, so a
// test can deliver replies late and in any order.
//
//   FakeReplyGate& gate = FakeReplyGate::Of(site);
//   gate.Hold("/api/archive/view");
//   ... the client asks twice ...
//   WaitUntil([&] { return gate.Waiting("/api/archive/view") == 2; });
//   gate.Release("/api/archive/view", 1);   // the newer request answers first
//   gate.Release("/api/archive/view", 0);
//   gate.ReleaseWhere("/api/archive/all", "pn", "3");   // or by a parameter
//   gate.Release("/api/archive/add", 0, FakeReplyGate::Outcome::kLoseAnswer);
//
// A held request is answered from the site's state as it is when released,
// or let go another way (Outcome): refused with an error code, its
// connection broken before the site acts on it, or acted on with the
// answer lost on the way (what a client that gave up waiting meets).
// The site lets every held request go before it stops.
#pragma once

#include <condition_variable>
#include <utility>
#include <vector>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

class FakeSite;
struct FakeRequest;

class FakeReplyGate {
 public:
  // How a released request is answered.
  enum class Outcome {
    kAnswer,      // the route answers
    kRefuse,      // an error reply ({"code":-500,...}); the route does not run
    kDrop,        // the connection breaks in the answer; the route does not run
    kLoseAnswer,  // the route runs, then the connection breaks in the answer
  };
  // Parameters of a request in wire order.
  using Params = std::vector<std::pair<std::string, std::string>>;

  static FakeReplyGate& Of(FakeSite& site);

  // From now on requests to the path wait until released.
  void Hold(const std::string& path);
  // Stops holding the path; the requests waiting stay until released.
  void Unhold(const std::string& path);
  bool IsHeld(const std::string& path) const;
  // Requests to the path that wait now.
  std::size_t Waiting(const std::string& path) const;
  // Requests that wait now, on every path.
  std::size_t WaitingTotal() const;
  // The paths with requests waiting now.
  std::vector<std::string> WaitingPaths() const;
  // The parameters of the requests to the path that wait now, oldest first.
  std::vector<Params> WaitingParams(const std::string& path) const;
  // Lets the n-th waiting request to the path (0: the oldest) go on; false
  // when there is none.
  bool Release(const std::string& path, std::size_t n = 0, Outcome outcome = Outcome::kAnswer);
  // Lets the oldest waiting request to the path whose parameter key has the
  // value go on; false when there is none.
  bool ReleaseWhere(const std::string& path, const std::string& key, const std::string& value);
  // Lets every waiting request to the path go on and stops holding it.
  void Open(const std::string& path);
  // Stops holding anything and lets everything go (the site stops).
  void OpenAll();

  // Called by the site for each request before it is answered; says how.
  Outcome Pass(const FakeRequest& request);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> held_;
  // Per path, the waiting tickets with their requests' parameters.
  std::map<std::string, std::deque<std::pair<std::uint64_t, Params>>> waiting_;
  // Released tickets with the way each is answered.
  std::map<std::uint64_t, Outcome> released_;
  std::uint64_t next_ticket_ = 1;
  bool open_all_ = false;
};
