/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, for bytes in memory or for a file read
 * in pieces of 64 KiB. DigestContext owns the OpenSSL context: construct it, feed it with update
 * any number of times, then call hex once, since finalising ends the computation.
 */
#include "catalog/sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "catalog/catalog_error.h"

namespace hyx {

namespace {

struct DigestContext {
    DigestContext() : ctx(EVP_MD_CTX_new()) {
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
            throw CatalogError("the SHA-256 digest is not available");
    }
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
    void update(const void* data, std::size_t n) { EVP_DigestUpdate(ctx, data, n); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, digest, &len);
        static const char* digits = "0123456789abcdef";
        std::string out;
        out.reserve(2 * len);
        for (unsigned i = 0; i < len; ++i) {
            // High half of the byte first: 0xAF gives "af".
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }
    EVP_MD_CTX* ctx;
};

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    DigestContext d;
    d.update(bytes.data(), bytes.size());
    return d.hex();
}

std::string sha256OfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CatalogError(std::strerror(errno));
    DigestContext d;
    char buf[1 << 16];
    // The last read usually comes up short and sets the fail bit, yet its bytes still count, so
    // gcount decides and not the stream state.
    while (in) {
        in.read(buf, sizeof buf);
        if (in.gcount() > 0) d.update(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw CatalogError("the file cannot be read");
    return d.hex();
}

}  // namespace hyx
