// The -lh5- method of LZH archives: LZSS over an 8 KB window (matches of 3 to
// 256 bytes) followed by static Huffman coding in blocks, each block carrying
// its own code tables. No Debian library writes this method, so it lives
// here; reading it is libarchive's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vel {

class Lh5Encoder {
  public:
    // Receives the compressed bytes in order; returns false to stop.
    using Sink = std::function<bool(const char*, size_t)>;

    explicit Lh5Encoder(Sink sink);

    // Feeds the next piece of the original data; false when the sink failed.
    bool write(const char* data, size_t size);
    // Codes what is left and flushes the last bits; false when the sink failed.
    bool finish();
    // The number of compressed bytes given to the sink so far.
    uint64_t outputSize() const { return written_; }

  private:
    void step();
    int longestMatch(int64_t at, int64_t* from) const;
    void insert(int64_t at);
    void slideWindow();
    uint8_t byteAt(int64_t at) const { return window_[static_cast<size_t>(at - windowStart_)]; }
    void emitLiteral(int byte);
    void emitMatch(int length, int distance);
    void sendBlock();
    void writeTables(const std::vector<uint8_t>& cLen);
    void putBits(int count, unsigned value);
    bool flushOutput();

    Sink sink_;
    std::vector<uint8_t> window_;  // the data from windowStart_ on
    int64_t windowStart_ = 0;      // absolute offset of window_[0]
    int64_t pos_ = 0;              // absolute offset of the next byte to code
    int64_t end_ = 0;              // absolute offset after the last byte fed
    std::vector<int64_t> head_;    // newest position of each hash
    std::vector<int64_t> prev_;    // older position with the same hash, by position

    std::vector<uint16_t> symbols_;    // literals and match lengths of this block
    std::vector<uint16_t> distances_;  // one (distance − 1) per match
    std::vector<unsigned> cFreq_, pFreq_;

    std::vector<char> out_;
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    uint64_t written_ = 0;
    bool failed_ = false;
};

// Code lengths (at most `limit` bits) of a Huffman code for the frequencies;
// symbols of frequency 0 get length 0. Exposed for the unit tests.
std::vector<uint8_t> huffmanLengths(const std::vector<unsigned>& freq, int limit);
// Canonical codes for the lengths, shorter codes first, by symbol within a length.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths);

}  // namespace vel
