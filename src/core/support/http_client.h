// Fetching a small text over HTTP or HTTPS (the online services' version file). The client is
// an interface so the services can be tested against a local server or a scripted answer.
#pragma once

#include <memory>
#include <string>

#include "support/support_error.h"

namespace hyx {

// A fetch that failed: the message says why ("The server answered HTTP 404.", "Could not
// connect to ...", "No answer within 5 seconds.").
class HttpError : public SupportError {
public:
    using SupportError::SupportError;
};

struct HttpOptions {
    long connectMs = 5000;  // limit for the connection alone
    long totalMs = 8000;    // limit for the whole transfer, redirects included
    long maxRedirects = 3;
    std::size_t maxBodyBytes = 64 * 1024;  // a longer answer is refused
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // The body of a GET of url. Only http:// and https:// addresses are fetched (redirects
    // too); a status of 400 or above, a body over the size limit, a time-out or any
    // transport failure throws HttpError. Blocks for at most the options' total time;
    // safe to call from a worker thread.
    virtual std::string get(const std::string& url) = 0;
};

// The libcurl client.
std::unique_ptr<HttpClient> makeHttpClient(const HttpOptions& options = {});

}  // namespace hyx
