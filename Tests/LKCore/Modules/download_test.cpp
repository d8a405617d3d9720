// Downloads from a server of the test's own, and the addresses that no book reaches.

#include "LKCore/Modules/Download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>

namespace lk {
namespace {

using std::chrono::seconds;

// Answers at 127.0.0.1 with whole responses, by the path; silent for any other path.
class WebServer {
 public:
  WebServer() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    auto& general = reinterpret_cast<sockaddr&>(address);
    if (bind(socket_, &general, size) != 0 || listen(socket_, 16) != 0 ||
        getsockname(socket_, &general, &size) != 0) {
      throw std::runtime_error("no port to listen on");
    }
    port_ = std::to_string(ntohs(address.sin_port));
  }
  ~WebServer() {
    shutdown(socket_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    for (const int silent : silent_) close(silent);
    close(socket_);
  }
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  const std::string& port() const { return port_; }
  int connections() const { return connections_; }

  void serve(std::map<std::string, std::string> responses) {
    responses_ = std::move(responses);
    thread_ = std::thread([this] { run(); });
  }

 private:
  void run() {
    for (int peer = accept(socket_, nullptr, nullptr); peer >= 0;
         peer = accept(socket_, nullptr, nullptr)) {
      ++connections_;
      answer(peer);
    }
  }

  void answer(int peer) {
    std::array<char, 4096> buffer = {};
    const ssize_t count = recv(peer, buffer.data(), buffer.size(), 0);
    const std::string request(buffer.data(), count > 0 ? static_cast<size_t>(count) : 0);
    const size_t start = request.find(' ') + 1;
    const auto response = responses_.find(request.substr(start, request.find(' ', start) - start));
    if (response == responses_.end()) {
      silent_.push_back(peer);
      return;
    }
    send(peer, response->second.data(), response->second.size(), MSG_NOSIGNAL);
    close(peer);
  }

  int socket_;
  std::string port_;
  std::map<std::string, std::string> responses_;
  std::vector<int> silent_;
  std::atomic<int> connections_ = 0;
  std::thread thread_;
};

std::string downloadRefusal(const std::string& url, const std::string& ownServer = "",
                            size_t limit = 1000) {
  try {
    return "got " + download(url, seconds(1), limit, ownServer).bytes;
  } catch (const DownloadError& error) {
    return error.description();
  }
}

TEST(Download, NeverReachesThisMachine) {
  WebServer server;
  server.serve({{"/", "HTTP/1.1 200 OK\r\n\r\nsecret"}});
  for (const std::string host :
       {"127.0.0.1", "127.1", "2130706433", "0x7f000001", "0177.0.0.1", "localhost", "0.0.0.0", "0",
        "[::1]", "[::]", "[::ffff:127.0.0.1]", "[::ffff:7f00:1]", "[64:ff9b::127.0.0.1]"}) {
    const std::string refusal = downloadRefusal("http://" + host + ":" + server.port() + "/");
    EXPECT_EQ(refusal.find("Downloading http://"), 0U) << host << ": " << refusal;
    if (host != "localhost") {
      EXPECT_NE(refusal.find("is not a public address"), std::string::npos) << refusal;
    }
  }
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(downloadRefusal("http://127.0.0.1:" + server.port() + "/", "127.0.0.1"), "got secret");
}

TEST(Download, HoldsItsLimits) {
  WebServer server;
  const std::string here = "http://127.0.0.1:" + server.port();
  const auto redirect = [](const std::string& target) {
    // The server hangs up after each answer; who is not told would ask again on the old connection.
    return "HTTP/1.1 302 Found\r\nConnection: close\r\nContent-Length: 0\r\nLocation: " + target +
           "\r\n\r\n";
  };
  server.serve({{"/ok", "HTTP/1.1 200 OK\r\nContent-Type: Image/PNG; q=1\r\n\r\n0123456789"},
                {"/big", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n0123456789"},
                {"/none", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
                {"/empty", "HTTP/1.1 204 No Content\r\n\r\n"},
                {"/there", redirect("/ok")},
                {"/round", redirect("/round")},
                {"/inside", redirect("http://127.0.0.2:" + server.port() + "/ok")},
                {"/name", redirect("http://localhost.:" + server.port() + "/ok")},
                {"/file", redirect("file:///etc/passwd")}});
  // A proxy would go where this side cannot look.
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  const Download file = download(here + "/there", seconds(5), 10, "127.0.0.1");
  unsetenv("http_proxy");
  EXPECT_EQ(file.bytes, "0123456789");
  EXPECT_EQ(file.contentType, "image/png");

  struct Row {
    std::string url;
    size_t limit;
    std::string reason;
  };
  const std::vector<Row> rows = {
      {here + "/ok", 9, "larger than 9 bytes"},
      {here + "/none", 10, "the server answered 404"},
      {here + "/empty", 10, "the server answered 204"},
      {here + "/inside", 10, "127.0.0.2 is not a public address"},
      {here + "/round", 10, "redirect"},
      {here + "/file", 10, "Protocol \"file\""},
      {here + "/silent", 10, "timed out"},
      {"file:///etc/passwd", 10000, "Protocol \"file\""},
      {"ftp://127.0.0.1/", 10, "Protocol \"ftp\""},
      {"http://user:word@127.0.0.1:" + server.port() + "/ok", 10, "Downloading"},
      {"", 10, "Downloading"},
  };
  for (const Row& row : rows) {
    const std::string refusal = downloadRefusal(row.url, "127.0.0.1", row.limit);
    EXPECT_EQ(refusal.find("Downloading"), 0U) << row.url << ": " << refusal;
    EXPECT_NE(refusal.find(row.reason), std::string::npos) << row.url << ": " << refusal;
  }
}

TEST(PublicAddress, IsNoneOfTheSpecialOnes) {
  for (const char* const address :
       {"1.1.1.1", "9.255.255.255", "11.0.0.0", "100.63.255.255", "100.128.0.0", "172.15.255.255",
        "172.32.0.0", "192.167.255.255", "223.255.255.255", "2606:4700::1", "2001:4860::8888",
        "::ffff:8.8.8.8", "64:ff9b::8.8.8.8"}) {
    EXPECT_TRUE(isPublicAddress(address)) << address;
  }
  for (const char* const address : {"0.0.0.0",
                                    "0.1.2.3",
                                    "10.0.0.1",
                                    "100.64.0.1",
                                    "100.127.255.255",
                                    "127.0.0.1",
                                    "127.255.255.254",
                                    "169.254.169.254",
                                    "172.16.0.1",
                                    "172.31.255.255",
                                    "192.0.0.170",
                                    "192.168.1.1",
                                    "198.18.0.1",
                                    "198.19.255.255",
                                    "224.0.0.251",
                                    "240.0.0.1",
                                    "255.255.255.255",
                                    "::",
                                    "::1",
                                    "fe80::1",
                                    "fc00::1",
                                    "fd12::1",
                                    "ff02::1",
                                    "fec0::1",
                                    "::127.0.0.1",
                                    "::ffff:10.0.0.1",
                                    "64:ff9b::10.0.0.1",
                                    "64:ff9b:1::1",
                                    "2001::1",
                                    "2001:db8::1",
                                    "2002:7f00:1::",
                                    "3fff::1",
                                    "localhost",
                                    "",
                                    "1.2.3"}) {
    EXPECT_FALSE(isPublicAddress(address)) << address;
  }
}

}  // namespace
}  // namespace lk
