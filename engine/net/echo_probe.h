#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace engine {

// One echo to an IPv4 address, without privileges and without blocking: an ICMP echo over a
// datagram socket where the system allows it (net.ipv4.ping_group_range), else a TCP connect to
// `tcpPort` (a refused connection is an answer too: the host is there). isDone() looks at the
// socket without waiting; the probe gives up by itself after `giveUpSeconds`.
class EchoProbe {
 public:
  enum class Method { Icmp, Tcp, None };

  EchoProbe(std::string_view address, int tcpPort, double giveUpSeconds = 5.0);
  EchoProbe(const EchoProbe&) = delete;
  EchoProbe& operator=(const EchoProbe&) = delete;
  ~EchoProbe();

  bool isDone();
  // The reply's round trip in milliseconds; -1 until there is one, and for ever when the probe
  // failed (no route, no answer, not an address).
  int time() const { return timeMs_; }
  bool answered() const { return timeMs_ >= 0; }
  Method method() const { return method_; }
  const std::string& error() const { return error_; }

 private:
  void fail(std::string why);
  void checkIcmp();
  void checkTcp();

  int fd_ = -1;
  Method method_ = Method::None;
  int timeMs_ = -1;
  bool done_ = false;
  std::string error_;
  double giveUpSeconds_;
  std::chrono::steady_clock::time_point sent_;
};

// True when a network that could reach `address` is up: a non-loopback interface with an
// address, or, for a loopback address, the loopback interface.
bool networkReachable(std::string_view address);

}  // namespace engine
