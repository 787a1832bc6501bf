#include "host/LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>

namespace simhost {

namespace {

std::string lower(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for negative char values, which
    // bytes above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Text that doesn't start with "HTTP/" or has no blank line after the head returns the default
// response, status 0.
HttpResponse parse(const std::string& raw) {
    HttpResponse response;
    const std::size_t end = raw.find("\r\n\r\n");
    if (raw.compare(0, 5, "HTTP/") != 0 || end == std::string::npos) return response;
    const std::size_t space = raw.find(' ');
    // atoi stops at the first non-digit, so "HTTP/1.1 200 OK" gives 200.
    response.status = std::atoi(raw.c_str() + space + 1);
    std::size_t line = raw.find("\r\n") + 2;
    // With no header fields, the first line break is the blank line's start, so line is already
    // end + 2 and the loop is skipped.
    while (line < end) {
        const std::size_t next = raw.find("\r\n", line);
        const std::string field = raw.substr(line, next - line);
        const std::size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string value = field.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            // A repeated header name keeps its last value.
            response.headers[lower(field.substr(0, colon))] = value;
        }
        line = next + 2;
    }
    response.body = raw.substr(end + 4);
    return response;
}

} // namespace

Multipart& Multipart::text(const std::string& name, const std::string& value) {
    parts_ += std::string("--") + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
              value + "\r\n";
    return *this;
}

Multipart& Multipart::file(const std::string& name, const std::string& fileName, const std::string& bytes,
                           const std::string& type) {
    parts_ += std::string("--") + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
              fileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n";
    return *this;
}

// Leaves parts_ unchanged, so more fields can be added and the body built again.
std::string Multipart::body() const { return parts_ + "--" + BOUNDARY + "--\r\n"; }

std::string Multipart::contentType() { return std::string("multipart/form-data; boundary=") + BOUNDARY; }

std::string LoopbackHttp::sendRaw(const HttpRequest& request) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    // The limit applies to each socket call, not to the whole exchange.
    timeval timeout{IO_TIMEOUT_S, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "";
    }
    std::string head = request.method + " " + request.target + " HTTP/1.1\r\n";
    bool ownHost = false;
    for (const auto& [name, value] : request.headers) {
        if (lower(name) == "host") ownHost = true;
        head += name + ": " + value + "\r\n";
    }
    if (request.sendHost && !ownHost) head += "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    // An empty POST still announces "Content-Length: 0", while an empty GET sends no length.
    if (request.sendLength && (!request.body.empty() || request.method == "POST"))
        head += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    // The read loop below relies on the server closing the connection to mark the end of the
    // reply.
    head += "Connection: close\r\n\r\n";
    const std::string out = head + request.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
        // send may take only part of the data, hence the offset. Without MSG_NOSIGNAL, writing to
        // a closed connection would raise SIGPIPE, which ends the process by default.
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break; // the server may answer and close before the body
        sent += static_cast<std::size_t>(n);
    }
    std::string raw;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        raw.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return raw;
}

HttpResponse LoopbackHttp::send(const HttpRequest& request) const { return parse(sendRaw(request)); }

HttpResponse LoopbackHttp::get(const std::string& target) const {
    HttpRequest request;
    request.target = target;
    return send(request);
}

HttpResponse LoopbackHttp::postForm(const std::string& target, const Multipart& form) const {
    HttpRequest request;
    request.method = "POST";
    request.target = target;
    request.headers.push_back({"Content-Type", Multipart::contentType()});
    request.body = form.body();
    return send(request);
}

} // namespace simhost
