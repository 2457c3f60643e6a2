// FuzzCheck: what the fuzz targets share. A target checks the contracts its
// parser's header states; a broken one stops the run with the contract named
// (libFuzzer keeps the input that did it), exactly as a crash does.
//
// FuzzBytes reads typed values from the front of an input and hands out the
// rest; it never reads past the end (missing bytes read as zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition, what)                                                                        \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            std::fprintf(stderr, "fuzz: contract broken at %s:%d: %s\n  (%s)\n", __FILE__, __LINE__, what, \
                         #condition);                                                                      \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (0)

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() {
        uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }
    bool Flag() { return (Byte() & 1) != 0; }
    // Up to `most` bytes (fewer at the end).
    std::vector<uint8_t> Take(size_t most) {
        size_t n = most < Left() ? most : Left();
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    std::vector<uint8_t> Rest() { return Take(Left()); }
    std::string RestText() {
        std::vector<uint8_t> bytes = Rest();
        return std::string(bytes.begin(), bytes.end());
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A private file for the targets that read files, in a folder of their own
// (under TMPDIR, or /tmp), named after the target and the process.
std::string FuzzScratchFile(std::string_view target);
