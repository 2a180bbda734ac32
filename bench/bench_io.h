// What the benchmark's helper programs share: failing with a message, a buffered writer for files
// of hundreds of MB (stdio per field would dominate), and reading a count argument.
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace bench {

// Prints errno's text, so call it right after the failed call, before errno can change; exits with
// status 2.
[[noreturn]] inline void die(const char* what, const char* name)
{
    std::fprintf(stderr, "benchtool: %s %s: %s\n", what, name, std::strerror(errno));
    std::exit(2);
}

// Callers reserve room first, then put and num append without checking; name_ keeps the caller's
// pointer, so the name must outlive the object.
class Out {
public:
    explicit Out(const char* name) : name_(name)
    {
        fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd_ < 0) die("cannot create", name);
        buf_.resize(1 << 22);
    }
    ~Out()
    {
        flush();
        if (::close(fd_) != 0) die("cannot close", name_);
    }
    // One reservation can cover at most the buffer's 4 MiB (1 << 22), because flushing empties the
    // buffer but doesn't enlarge it.
    void reserve(std::size_t n)
    {
        if (buf_.size() - len_ < n) flush();
    }
    void put(char c) { buf_[len_++] = c; }
    void put(std::string_view s)
    {
        std::memcpy(buf_.data() + len_, s.data(), s.size());
        len_ += s.size();
    }
    void num(std::uint64_t v)
    {
        auto r = std::to_chars(buf_.data() + len_, buf_.data() + buf_.size(), v);
        len_ = static_cast<std::size_t>(r.ptr - buf_.data());
    }
    void flush()
    {
        std::size_t off = 0;
        while (off < len_) {
            ssize_t w = ::write(fd_, buf_.data() + off, len_ - off);
            if (w < 0) die("cannot write", name_);
            // write may take only part, so the loop resumes at off.
            off += static_cast<std::size_t>(w);
        }
        len_ = 0;
    }

private:
    const char* name_;
    int fd_;
    std::vector<char> buf_;
    std::size_t len_ = 0;
};

inline std::uint64_t arg_u64(const char* s)
{
    std::uint64_t v = 0;
    auto r = std::from_chars(s, s + std::strlen(s), v);
    // An empty string, a minus sign or an overflow sets ec; in "12k" parsing stops at k, which
    // isn't the terminator, so it is refused too.
    if (r.ec != std::errc() || *r.ptr) {
        std::fprintf(stderr, "benchtool: not a count: %s\n", s);
        std::exit(2);
    }
    return v;
}

}  // namespace bench
