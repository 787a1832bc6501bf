#pragma once
// A small blocking HTTP/1.1 client for the phone's own loopback server: what
// the web view's network stack does for the page, and what tests and the
// runner use to speak to the app's server.
//
// Steps of send(request):
//   1. connect to 127.0.0.1:port (TCP);
//   2. write the request line, "Host: 127.0.0.1:<port>" (unless the request
//      names its own Host, or asks for none), the request's headers,
//      "Content-Length" for a body, "Connection: close", then the body;
//   3. read until the server closes, and split status, headers and body.
// A server that answers early (413 before the body) is read all the same.
// Every read and write gives up after IO_TIMEOUT_S seconds, so a hung
// server fails the call instead of hanging its caller.
//
// Multipart bodies: Multipart builds "multipart/form-data" with a fixed
// boundary, text fields and file fields in the order added.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simhost {

struct HttpResponse {
    int status = 0;                             // 0: no answer (connection failed)
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct HttpRequest {
    std::string method = "GET";
    std::string target = "/"; // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool sendHost = true;   // false: no Host header at all
    bool sendLength = true; // false: no Content-Length (the server must refuse)
};

class Multipart {
public:
    static constexpr const char* BOUNDARY = "----meterFormBoundary7MA4YWxkTrZu0gW";
    Multipart& text(const std::string& name, const std::string& value);
    Multipart& file(const std::string& name, const std::string& fileName, const std::string& bytes,
                    const std::string& type = "application/octet-stream");
    std::string body() const; // the fields and the closing boundary
    static std::string contentType();

private:
    std::string parts_;
};

class LoopbackHttp {
public:
    static constexpr int IO_TIMEOUT_S = 60;

    explicit LoopbackHttp(int port) : port_(port) {}

    HttpResponse send(const HttpRequest& request) const;
    HttpResponse get(const std::string& target) const;
    HttpResponse postForm(const std::string& target, const Multipart& form) const;
    // The raw reply bytes of a request, without parsing (for fixed headers).
    std::string sendRaw(const HttpRequest& request) const;

    int port() const { return port_; }

private:
    int port_;
};

} // namespace simhost
