#pragma once
// A plain HTTP/1.1 client on 127.0.0.1 for the tests of the phone view: one
// connection, raw bytes out, the answer read back until the server closes or
// its Content-Length is in. Also the slow clients of the load test: a socket
// that sends part of a request and then nothing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace viewtest {

struct Answer {
    int status = 0; // 0: no answer in time
    std::string head;
    std::string body;

    // The value of a header, "" when it is missing.
    std::string header(const std::string& name) const {
        const std::string key = "\r\n" + name + ":";
        for (std::size_t at = 0; (at = findNoCase(key, at)) != std::string::npos; ++at) {
            std::size_t start = at + key.size();
            while (start < head.size() && head[start] == ' ') ++start;
            return head.substr(start, head.find("\r\n", start) - start);
        }
        return {};
    }

private:
    std::size_t findNoCase(const std::string& key, std::size_t from) const {
        for (std::size_t i = from; i + key.size() <= head.size(); ++i)
            if (::strncasecmp(head.data() + i, key.data(), key.size()) == 0) return i;
        return std::string::npos;
    }
};

class Connection {
public:
    // receiveBuffer > 0 shrinks the socket's receive buffer (a client that
    // reads slowly fills it soon).
    explicit Connection(int port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (ok() && sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += std::size_t(n);
        }
        return ok();
    }
    // One answer, waiting at most `timeout` for all of it.
    Answer receive(std::chrono::milliseconds timeout) {
        Answer answer;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string got;
        while (ok()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return answer;
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) got.append(buffer, std::size_t(n));
            const std::size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos) {
                answer.head = got.substr(0, end + 2);
                const std::string length = answer.header("Content-Length");
                const std::size_t want = length.empty() ? std::string::npos : std::strtoul(length.c_str(), nullptr, 10);
                if (n <= 0 || (want != std::string::npos && got.size() - end - 4 >= want)) {
                    answer.body = got.substr(end + 4, want);
                    answer.status = std::atoi(got.c_str() + 9);
                    return answer;
                }
            }
            if (n <= 0) return answer;
        }
        return answer;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// "GET path" (or another method) with this server's Host, extra header lines
// and a body.
inline std::string request(int port, const std::string& method, const std::string& path,
                           const std::string& headers = {}, const std::string& body = {}) {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers;
    if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// One request on a connection of its own.
inline Answer fetch(int port, const std::string& raw, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    Connection connection(port);
    if (!connection.send(raw)) return {};
    return connection.receive(timeout);
}

} // namespace viewtest
