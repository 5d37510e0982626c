/*
 * Measures whether and how fast a host answers, using non-blocking sockets, and separately tells
 * whether a suitable network interface is up. The constructor sends the echo or starts the connect
 * and may already settle the outcome; after that isDone() has to be called repeatedly, since
 * nothing else reads the socket or notices the time limit. Both paths end by setting done_, with
 * timeMs_ at zero or more for an answer, or -1 and a reason in error_ for a failure.
 */
#include "engine/net/echo_probe.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Takes dotted numbers only, so a host name fails here instead of causing a blocking lookup. The
// copy gives inet_pton the terminating zero that a string_view need not have.
bool parseIpv4(std::string_view address, in_addr& out) {
  const std::string text(address);
  return ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

bool readable(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (events | POLLERR | POLLHUP));
}

}  // namespace

EchoProbe::EchoProbe(std::string_view address, int tcpPort, double giveUpSeconds)
    : giveUpSeconds_(giveUpSeconds), sent_(std::chrono::steady_clock::now()) {
  in_addr ip{};
  if (!parseIpv4(address, ip)) {
    fail("not an IPv4 address: " + std::string(address));
    return;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = ip;

  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd_ >= 0) {
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.un.echo.sequence = htons(1);  // the kernel fills in the identifier and the checksum
    if (::sendto(fd_, &echo, sizeof echo, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
        static_cast<ssize_t>(sizeof echo)) {
      method_ = Method::Icmp;
      return;
    }
    // Kept before close(), which may overwrite errno.
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    // Without a route a TCP connect would fail as well; other send errors go on to the TCP
    // attempt.
    if (e == ENETUNREACH || e == EHOSTUNREACH) {
      fail(std::strerror(e));
      return;
    }
  }
  // Datagram ICMP is not allowed to this user: a connect shows the host is there just as well.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    fail(std::string("no socket: ") + std::strerror(errno));
    return;
  }
  method_ = Method::Tcp;
  to.sin_port = htons(static_cast<uint16_t>(tcpPort));
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 || errno == ECONNREFUSED) {
    timeMs_ = 0;
    done_ = true;
  } else if (errno != EINPROGRESS) {
    fail(std::strerror(errno));
  }
}

EchoProbe::~EchoProbe() {
  if (fd_ >= 0) ::close(fd_);
}

void EchoProbe::fail(std::string why) {
  error_ = std::move(why);
  timeMs_ = -1;
  done_ = true;
}

void EchoProbe::checkIcmp() {
  if (!readable(fd_, POLLIN)) return;
  unsigned char buf[256];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) fail(std::strerror(errno));
    return;
  }
  // Another kind of ICMP message is dropped and the probe keeps waiting.
  if (n >= static_cast<ssize_t>(sizeof(icmphdr)) && buf[0] == ICMP_ECHOREPLY) {
    const auto took = std::chrono::steady_clock::now() - sent_;
    timeMs_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    done_ = true;
  }
}

void EchoProbe::checkTcp() {
  if (!readable(fd_, POLLOUT)) return;
  // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR tells
  // which.
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
  if (err == 0 || err == ECONNREFUSED) {
    const auto took = std::chrono::steady_clock::now() - sent_;
    timeMs_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    done_ = true;
  } else {
    fail(std::strerror(err));
  }
}

bool EchoProbe::isDone() {
  if (done_) return true;
  if (method_ == Method::Icmp) checkIcmp();
  if (method_ == Method::Tcp) checkTcp();
  // Checked after the socket, so an answer already waiting there wins over the time limit. Times
  // run to the call that sees the answer, not to its arrival: a reply after 20 ms seen by a call
  // at 33 ms counts as 33.
  if (!done_ &&
      std::chrono::steady_clock::now() - sent_ > std::chrono::duration<double>(giveUpSeconds_))
    fail("no answer");
  return done_;
}

bool networkReachable(std::string_view address) {
  in_addr ip{};
  const bool loopback = parseIpv4(address, ip) && (ntohl(ip.s_addr) >> 24) == 127;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const bool isLoopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    up = loopback ? isLoopback : !isLoopback;
  }
  ::freeifaddrs(list);
  return up;
}

}  // namespace engine
