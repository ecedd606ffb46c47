/*
 * Compresses a byte stream into LZ77 matches and Huffman-coded blocks, handing the bytes to a
 * sink. write appends data to a window and calls step while a full match length lies ahead; step
 * finds matches through hash chains (insert, longestMatch) and records literals or length and
 * distance symbols with their frequencies. A full block, or finish, calls sendBlock, which derives
 * code lengths with huffmanLengths, writes the tables and symbols through putBits and passes the
 * bytes on with flushOutput. finish must come after the last write; once the sink fails, no more
 * work is done.
 */
#include "platform/lzh_encoder.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace vel {

namespace {

constexpr int kDicBits = 13;
constexpr int64_t kDicSize = int64_t{1} << kDicBits;
constexpr int kMaxMatch = 256;
constexpr int kThreshold = 3;
// 510 symbols: bytes 0 to 255, then match lengths 3 to 256 as symbols 256 to 509.
constexpr int kNC = 255 + kMaxMatch + 2 - kThreshold;  // literals and lengths
constexpr int kCBit = 9;
constexpr int kNT = 19;  // the code-length alphabet of the literal table
constexpr int kTBit = 5;
// A distance class is the bit length of distance minus 1; a distance below 8192 gives 0 to 13, so
// 14 classes.
constexpr int kNP = kDicBits + 1;  // distance classes
constexpr int kPBit = 4;
constexpr int kMaxBits = 16;
constexpr size_t kBlockSymbols = 32768;  // the block size field has 16 bits
constexpr size_t kChunk = 256 * 1024;
// The window holds a dictionary behind the coding position, a chunk of new input and one match of
// lookahead.
constexpr size_t kCapacity = static_cast<size_t>(kDicSize) + kChunk + kMaxMatch;
constexpr int kHashBits = 15;
constexpr int kChainLimit = 64;
constexpr int kLazyBelow = 32;  // a longer match is taken without looking further

int bitLength(unsigned v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

int usedSymbols(const std::vector<unsigned>& freq, int* only) {
    int used = 0;
    *only = 0;
    for (size_t i = 0; i < freq.size(); ++i)
        if (freq[i]) {
            ++used;
            *only = static_cast<int>(i);
        }
    return used;
}

// Depths of the leaves of a Huffman tree built from the frequencies.
std::vector<uint8_t> treeDepths(const std::vector<unsigned>& freq) {
    const size_t n = freq.size();
    // Internal nodes are numbered from n up, at most n - 1 of them, so 2n slots hold every node.
    std::vector<int> parent(2 * n, -1);
    using Node = std::pair<uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
    for (size_t i = 0; i < n; ++i)
        if (freq[i]) heap.push({freq[i], static_cast<int>(i)});
    int next = static_cast<int>(n);
    while (heap.size() > 1) {
        const Node a = heap.top();
        heap.pop();
        const Node b = heap.top();
        heap.pop();
        parent[a.second] = parent[b.second] = next;
        heap.push({a.first + b.first, next++});
    }
    std::vector<uint8_t> depth(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!freq[i]) continue;
        int d = 0;
        for (int p = parent[i]; p >= 0; p = parent[p]) ++d;
        depth[i] = static_cast<uint8_t>(std::min(d, 255));
    }
    return depth;
}

}  // namespace

std::vector<uint8_t> huffmanLengths(const std::vector<unsigned>& freq, int limit) {
    int only;
    // With fewer than two used symbols every length is 0; callers write the single symbol instead.
    if (usedSymbols(freq, &only) < 2) return std::vector<uint8_t>(freq.size(), 0);
    std::vector<unsigned> f = freq;
    // Halving rounds up, so 5 goes 3, 2, 1; at worst all used symbols reach 1 and the tree is
    // balanced, 9 deep for 510 symbols.
    for (;;) {
        std::vector<uint8_t> depth = treeDepths(f);
        if (*std::max_element(depth.begin(), depth.end()) <= limit) return depth;
        // Flattening the frequencies shortens the deepest codes; a used symbol stays used.
        for (unsigned& v : f)
            if (v) v = (v + 1) / 2;
    }
}

std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    unsigned count[kMaxBits + 2] = {};
    for (uint8_t l : lengths) ++count[l];
    unsigned start[kMaxBits + 2] = {};
    // Codes of each length follow those of the previous length, doubled: lengths 1, 2, 2 give
    // codes 0, 10 and 11.
    for (int l = 1; l <= kMaxBits; ++l) start[l + 1] = (start[l] + count[l]) << 1;
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i]) codes[i] = static_cast<uint16_t>(start[lengths[i]]++);
    return codes;
}

// head_ maps a three-byte hash to the newest position, -1 for none; prev_ links each position, by
// its value modulo the dictionary size, to the older one of the same hash.
Lh5Encoder::Lh5Encoder(Sink sink)
    : sink_(std::move(sink)),
      head_(size_t{1} << kHashBits, -1),
      prev_(static_cast<size_t>(kDicSize), -1),
      cFreq_(kNC, 0),
      pFreq_(kNP, 0) {
    window_.reserve(kCapacity);
    symbols_.reserve(kBlockSymbols);
}

bool Lh5Encoder::write(const char* data, size_t size) {
    while (size > 0 && !failed_) {
        if (window_.size() == kCapacity) slideWindow();
        const size_t n = std::min(size, kCapacity - window_.size());
        window_.insert(window_.end(), data, data + n);
        data += n;
        size -= n;
        // end_ and pos_ are absolute stream positions; step runs only while a full 256-byte match
        // fits ahead, and the rest waits for more data or finish.
        end_ += static_cast<int64_t>(n);
        while (end_ - pos_ >= kMaxMatch && !failed_) step();
    }
    return !failed_;
}

bool Lh5Encoder::finish() {
    while (pos_ < end_ && !failed_) step();
    sendBlock();
    if (bitCount_ > 0) putBits(8 - bitCount_, 0);
    flushOutput();
    return !failed_;
}

// Drops what lies further back than the window, keeping absolute positions.
void Lh5Encoder::slideWindow() {
    // write leaves fewer than 256 uncoded bytes, so keeping the dictionary behind pos_ frees at
    // least a chunk; window_ indexes are positions minus windowStart_.
    const int64_t keep = std::max(windowStart_, pos_ - kDicSize);
    window_.erase(window_.begin(), window_.begin() + (keep - windowStart_));
    windowStart_ = keep;
}

void Lh5Encoder::insert(int64_t at) {
    // A hash needs three bytes, so positions within two bytes of the end are skipped.
    if (at + kThreshold > end_) return;
    const unsigned h =
        ((byteAt(at) << 10) ^ (byteAt(at + 1) << 5) ^ byteAt(at + 2)) & ((1u << kHashBits) - 1);
    // A slot is reused every 8192 positions, so an entry can point at a newer position;
    // longestMatch stops on that.
    prev_[static_cast<size_t>(at & (kDicSize - 1))] = head_[h];
    head_[h] = at;
}

// The longest earlier match for the bytes at `at` within the window; its
// length (0 when under 3) and, through `from`, where it starts.
int Lh5Encoder::longestMatch(int64_t at, int64_t* from) const {
    const int limit = static_cast<int>(std::min<int64_t>(kMaxMatch, end_ - at));
    if (limit < kThreshold) return 0;
    const unsigned h =
        ((byteAt(at) << 10) ^ (byteAt(at + 1) << 5) ^ byteAt(at + 2)) & ((1u << kHashBits) - 1);
    const uint8_t* here = &window_[static_cast<size_t>(at - windowStart_)];
    // Starting from 2 means only matches of 3 or more count, and comparing the byte at best first
    // rejects candidates that cannot beat it.
    int best = kThreshold - 1;
    int64_t c = head_[h];
    for (int chain = kChainLimit; c >= 0 && chain > 0; --chain) {
        // Distances must lie between 1 and 8191.
        if (at - c <= 0 || at - c >= kDicSize) break;
        const uint8_t* there = &window_[static_cast<size_t>(c - windowStart_)];
        if (there[best] == here[best]) {
            int len = 0;
            while (len < limit && there[len] == here[len]) ++len;
            if (len > best) {
                best = len;
                *from = c;
                if (len == limit) break;
            }
        }
        const int64_t older = prev_[static_cast<size_t>(c & (kDicSize - 1))];
        if (older >= c) break;  // overwritten by a newer position: the chain ends
        c = older;
    }
    return best >= kThreshold ? best : 0;
}

// Codes the byte or match at the current position, deferring a match by one
// byte when the next position holds a longer one.
void Lh5Encoder::step() {
    int64_t from = 0;
    const int len = longestMatch(pos_, &from);
    // Inserted after the search so the position cannot match itself.
    insert(pos_);
    // Lazy matching: a match of 3 to 31 bytes waits one byte when the next position has a longer
    // one; 4 here and 6 next gives a literal now and the 6-byte match on the next step.
    if (len >= kThreshold && len < kLazyBelow) {
        int64_t later = 0;
        if (longestMatch(pos_ + 1, &later) > len) {
            emitLiteral(byteAt(pos_++));
            return;
        }
    }
    if (len < kThreshold) {
        emitLiteral(byteAt(pos_++));
        return;
    }
    emitMatch(len, static_cast<int>(pos_ - from));
    for (int i = 1; i < len; ++i) insert(pos_ + i);
    pos_ += len;
}

void Lh5Encoder::emitLiteral(int byte) {
    symbols_.push_back(static_cast<uint16_t>(byte));
    ++cFreq_[static_cast<size_t>(byte)];
    if (symbols_.size() == kBlockSymbols) sendBlock();
}

void Lh5Encoder::emitMatch(int length, int distance) {
    // Length 3 becomes symbol 256 and length 256 symbol 509.
    const int c = length - kThreshold + 256;
    symbols_.push_back(static_cast<uint16_t>(c));
    ++cFreq_[static_cast<size_t>(c)];
    distances_.push_back(static_cast<uint16_t>(distance - 1));
    // The distance is stored less 1 and counted by class: distance 6 gives 5, class 3.
    ++pFreq_[static_cast<size_t>(bitLength(static_cast<unsigned>(distance - 1)))];
    if (symbols_.size() == kBlockSymbols) sendBlock();
}

namespace {

// Runs of zero lengths and the lengths themselves as symbols of the
// code-length alphabet: 0 one or two zeros, 1 three to 18 (4 more bits),
// 2 twenty or more (9 more bits), k + 2 the length k.
template <typename Visit>
void walkLengths(const std::vector<uint8_t>& cLen, Visit visit) {
    // Trailing zeros are dropped; writeTables sends the count separately. A run of 19 is one
    // single zero plus a run of 18, and a run of 25 is symbol 2 with 5 in 9 bits.
    size_t n = cLen.size();
    while (n > 0 && cLen[n - 1] == 0) --n;
    for (size_t i = 0; i < n;) {
        const int k = cLen[i++];
        if (k != 0) {
            visit(k + 2, 0, 0);
            continue;
        }
        int count = 1;
        while (i < n && cLen[i] == 0) ++i, ++count;
        if (count <= 2) {
            for (int j = 0; j < count; ++j) visit(0, 0, 0);
        } else if (count <= 18) {
            visit(1, 4, count - 3);
        } else if (count == 19) {
            visit(0, 0, 0);
            visit(1, 4, 15);
        } else {
            visit(2, kCBit, count - 20);
        }
    }
}

}  // namespace

// Writes the literal/length table: its code-length table first, then the
// lengths coded with it (or the single symbol when only one is used).
void Lh5Encoder::writeTables(const std::vector<uint8_t>& cLen) {
    int only;
    // With one used symbol the block sends empty code-length tables and that symbol in 9 bits.
    if (usedSymbols(cFreq_, &only) < 2) {
        putBits(kTBit, 0);
        putBits(kTBit, 0);
        putBits(kCBit, 0);
        putBits(kCBit, static_cast<unsigned>(only));
        return;
    }
    std::vector<unsigned> tFreq(kNT, 0);
    walkLengths(cLen, [&](int t, int, int) { ++tFreq[static_cast<size_t>(t)]; });
    const std::vector<uint8_t> tLen = huffmanLengths(tFreq, kMaxBits);
    const std::vector<uint16_t> tCode = canonicalCodes(tLen);
    int onlyT;
    if (usedSymbols(tFreq, &onlyT) < 2) {
        putBits(kTBit, 0);
        putBits(kTBit, static_cast<unsigned>(onlyT));
    } else {
        int n = kNT;
        while (n > 0 && tLen[static_cast<size_t>(n - 1)] == 0) --n;
        putBits(kTBit, static_cast<unsigned>(n));
        for (int i = 0; i < n;) {
            const int k = tLen[static_cast<size_t>(i++)];
            // Lengths up to 6 take 3 bits; longer ones are k - 4 ones and a zero: 7 is 1110, 8 is
            // 11110.
            if (k <= 6)
                putBits(3, static_cast<unsigned>(k));
            else
                putBits(k - 3, (1u << (k - 3)) - 2);
            if (i == 3) {  // lengths 3 to 5 may be skipped as a run of zeros
                while (i < 6 && tLen[static_cast<size_t>(i)] == 0) ++i;
                // Two bits give how many of the next three lengths, 0 to 3, are skipped.
                putBits(2, static_cast<unsigned>(i - 3));
            }
        }
    }
    size_t n = cLen.size();
    while (n > 0 && cLen[n - 1] == 0) --n;
    putBits(kCBit, static_cast<unsigned>(n));
    walkLengths(cLen, [&](int t, int extraBits, int extra) {
        putBits(tLen[static_cast<size_t>(t)], tCode[static_cast<size_t>(t)]);
        putBits(extraBits, static_cast<unsigned>(extra));
    });
}

void Lh5Encoder::sendBlock() {
    if (symbols_.empty()) return;
    // Order in the block: symbol count, literal tables, distance-class table, then each symbol, a
    // match followed by its class code and extra bits.
    const std::vector<uint8_t> cLen = huffmanLengths(cFreq_, kMaxBits);
    const std::vector<uint16_t> cCode = canonicalCodes(cLen);
    putBits(16, static_cast<unsigned>(symbols_.size()));
    writeTables(cLen);
    const std::vector<uint8_t> pLen = huffmanLengths(pFreq_, kMaxBits);
    const std::vector<uint16_t> pCode = canonicalCodes(pLen);
    int onlyP;
    if (usedSymbols(pFreq_, &onlyP) < 2) {
        putBits(kPBit, 0);
        putBits(kPBit, static_cast<unsigned>(onlyP));
    } else {
        int n = kNP;
        while (n > 0 && pLen[static_cast<size_t>(n - 1)] == 0) --n;
        putBits(kPBit, static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
            const int k = pLen[static_cast<size_t>(i)];
            if (k <= 6)
                putBits(3, static_cast<unsigned>(k));
            else
                putBits(k - 3, (1u << (k - 3)) - 2);
        }
    }
    size_t match = 0;
    for (uint16_t s : symbols_) {
        putBits(cLen[s], cCode[s]);
        if (s < 256) continue;
        const unsigned p = distances_[match++];
        const int c = bitLength(p);
        putBits(pLen[static_cast<size_t>(c)], pCode[static_cast<size_t>(c)]);
        // The class fixes the top bit, so only c - 1 lower bits follow: p = 5 (101) sends 01.
        if (c > 1) putBits(c - 1, p & ((1u << (c - 1)) - 1));
    }
    symbols_.clear();
    distances_.clear();
    std::fill(cFreq_.begin(), cFreq_.end(), 0);
    std::fill(pFreq_.begin(), pFreq_.end(), 0);
    flushOutput();
}

void Lh5Encoder::putBits(int count, unsigned value) {
    if (count <= 0) return;
    // Bits enter most significant first; whole bytes leave for out_ and fewer than 8 stay behind.
    bitBuffer_ = (bitBuffer_ << count) | (value & ((1u << count) - 1));
    bitCount_ += count;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        out_.push_back(static_cast<char>((bitBuffer_ >> bitCount_) & 0xFF));
    }
}

bool Lh5Encoder::flushOutput() {
    // After a failed sink call, later output is dropped and every call reports failure.
    if (!out_.empty() && !failed_) {
        failed_ = !sink_(out_.data(), out_.size());
        written_ += out_.size();
    }
    out_.clear();
    return !failed_;
}

}  // namespace vel
