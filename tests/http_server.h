/*
 * Serves canned HTTP replies over a real loopback socket and records what clients sent, so tests
 * can check both sides of an exchange. The constructor binds, listens and starts an acceptor
 * thread, which hands each accepted connection to a worker thread. The worker reads one request,
 * logs it, looks up the reply for its path, sends it and closes the connection. Test code and
 * workers share the maps under one mutex, while an atomic flag tells the loops to end.
 */
#pragma once

// A tiny HTTP/1.0 server on 127.0.0.1 for tests: each path answers with a fixed reply, after an
// optional delay. It runs on its own threads and stops when it goes out of scope.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class HttpServer {
 public:
  struct Reply {
    Reply(int s = 200, std::string b = {}, std::string type = "text/plain", std::string to = {},
          int delay = 0)
        : status(s),
          body(std::move(b)),
          contentType(std::move(type)),
          location(std::move(to)),
          delayMs(delay) {}
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::string location;  // a redirect's target
    int delayMs = 0;       // before anything is sent
    std::size_t cutAt = std::string::npos;  // sends only this much of the body: a cut transfer
  };

  HttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers running side by side do not clash;
    // getsockname then reads back the number that url() needs.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  // The order matters: once the acceptor is joined nothing can add to workers_, so the loop over
  // it is complete.
  ~HttpServer() {
    stop_ = true;
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(fd_);
  }
  // The threads hold this, so the object must stay where it is; deleting the copy rules out moving
  // too.
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }
  // Counts requests to unrouted paths too. The count goes up before the reply is sent, so a client
  // that has its answer is already included.
  int hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  // What reached a path, oldest first: the method, the request's headers and its body.
  struct Request {
    std::string method;
    // Starts with the request line and keeps the letter case as sent.
    std::string headers;
    std::string body;
  };
  std::vector<Request> requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? std::vector<Request>{} : it->second;
  }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms timeout brings the loop back to stop_; a blocking accept could hold up the
      // destructor's join.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      workers_.emplace_back([this, c] { serve(c); });
    }
  }

  void serve(int c) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      pollfd p{c, POLLIN, 0};
      if (stop_ || ::poll(&p, 1, 20) < 0) break;
      if (!(p.revents & POLLIN)) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    const auto sp1 = request.find(' ');
    const auto sp2 = request.find(' ', sp1 + 1);
    // For "GET /a HTTP/1.0" the spaces are at 3 and 6, so this takes 2 characters from 4: "/a". A
    // query string stays part of the path.
    const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    // A body as long as its Content-Length says (POST), up to 1 MB.
    const auto headEnd = request.find("\r\n\r\n");
    std::string head = request.substr(0, headEnd);
    std::string body = headEnd == std::string::npos ? "" : request.substr(headEnd + 4);
    std::size_t length = 0;
    // Only this copy is lowercased, to match the header name in any case. The leading line break
    // ties the match to the start of a line, and 17 is the length of the text searched for.
    std::string lower = head;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
      length = std::min<std::size_t>(std::stoul(lower.substr(at + 17)), 1u << 20);
    while (body.size() < length && !stop_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) < 0) break;
      if (!(p.revents & POLLIN)) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      body.append(buf, static_cast<std::size_t>(n));
    }
    Reply reply{404, "not here"};
    {
      // The reply is copied out under the lock, so the delay and the sending below do not block
      // other requests.
      std::lock_guard lock(mutex_);
      ++hits_[path];
      requests_[path].push_back({sp1 == std::string::npos ? "" : request.substr(0, sp1),
                                 std::move(head), std::move(body)});
      if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
    }
    // Sleeps in 10 ms steps to notice stop_, so a delay of 25 takes three steps, about 30 ms.
    for (int waited = 0; waited < reply.delayMs && !stop_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string out = "HTTP/1.0 " + std::to_string(reply.status) +
                      " X\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (!reply.location.empty()) out += "Location: " + reply.location + "\r\n";
    // Content-Length above still gives the full size: a 10-byte body with cutAt 4 announces 10 and
    // sends 4.
    out += "Connection: close\r\n\r\n" + reply.body.substr(0, reply.cutAt);
    std::size_t sent = 0;
    while (sent < out.size() && !stop_) {
      // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE that
      // would end the test process.
      const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(c);
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;  // touched by the acceptor only, joined after it
  // Guards the three maps below; mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, Reply> routes_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::vector<Request>> requests_;
};

}  // namespace test
