#include "support/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "support/external_open.h"

namespace hyx {

namespace {

struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool overLimit = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->limit) {
        t->overLimit = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.append(data, n);
    return n;
}

// "8" for 8000 ms, "0.3" for 300 ms.
std::string seconds(long ms) {
    std::string s = std::to_string(ms / 1000);
    if (ms % 1000) {
        std::string frac = std::to_string(1000 + ms % 1000).substr(1);
        while (frac.back() == '0') frac.pop_back();
        s += "." + frac;
    }
    return s;
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlClient : public HttpClient {
public:
    explicit CurlClient(const HttpOptions& options) : options_(options) { initialiseCurlOnce(); }

    std::string get(const std::string& url) override {
        if (classifyLink(url) != LinkKind::Web)
            throw HttpError("\"" + url + "\" is not an http:// or https:// address.");
        std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) throw HttpError("The network library could not be started.");
        CURL* h = curl.get();
        Transfer t;
        t.limit = options_.maxBodyBytes;
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, options_.maxRedirects);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.connectMs);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.totalMs);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM, thread-safe
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(options_.maxBodyBytes));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Hygrana Suite update check");
        const CURLcode rc = curl_easy_perform(h);
        if (t.overLimit || rc == CURLE_FILESIZE_EXCEEDED) {
            throw HttpError("The answer from " + url + " is larger than " +
                            std::to_string(options_.maxBodyBytes / 1024) + " KiB.");
        }
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            throw HttpError("No answer from " + url + " within " + seconds(options_.totalMs) +
                            " seconds.");
        }
        if (rc == CURLE_TOO_MANY_REDIRECTS) {
            throw HttpError(url + " redirects more than " + std::to_string(options_.maxRedirects) +
                            " times.");
        }
        if (rc != CURLE_OK) {
            std::string why = error[0] ? error : curl_easy_strerror(rc);
            while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
            throw HttpError("Could not fetch " + url + ": " + why + ".");
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400) {
            throw HttpError("The server answered HTTP " + std::to_string(status) + " for " + url +
                            ".");
        }
        return t.body;
    }

private:
    HttpOptions options_;
};

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient(const HttpOptions& options) {
    return std::make_unique<CurlClient>(options);
}

}  // namespace hyx
