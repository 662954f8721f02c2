// Small helpers over raw file descriptors: an owner that closes, and a write of everything.
#pragma once

#include <string_view>
#include <utility>

namespace hyx {

// Owns a descriptor and closes it when it goes (-1: none).
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Writes all bytes, going on after interruptions; 0, or the errno of the failure.
int writeFully(int fd, std::string_view bytes);

}  // namespace hyx
