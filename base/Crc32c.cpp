#include "Crc32c.h"

#include <climits>
#include <cstring>

#ifdef OSTRAK_HAVE_ISAL
#include <isa-l/crc.h>
#endif

// With the library, the instruction's own lanes are not needed.
#if (defined(__i386__) || defined(__x86_64__)) && !defined(OSTRAK_HAVE_ISAL)
#include <cpuid.h>
#include <nmmintrin.h>
#define OSTRAK_CRC32C_X86 1
#endif

namespace {
const uint32_t kPolynomial = 0x82F63B78u;  // reflected

// Slicing by 8: eight tables, one step per 8 bytes.
struct Tables {
    // t[k][n] is the effect of byte n followed by k zero bytes.
    uint32_t t[8][256];
    Tables() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

uint32_t RawByTable(uint32_t c, const unsigned char* p, size_t n) {
    const Tables& tb = TheTables();
    while (n >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= c;  // little-endian hosts only, as every build of these programs is
        // The first of the 8 bytes has seven more behind it and so uses t[7]; the last uses t[0].
        c = tb.t[7][lo & 0xFF] ^ tb.t[6][(lo >> 8) & 0xFF] ^ tb.t[5][(lo >> 16) & 0xFF] ^ tb.t[4][lo >> 24] ^
            tb.t[3][hi & 0xFF] ^ tb.t[2][(hi >> 8) & 0xFF] ^ tb.t[1][(hi >> 16) & 0xFF] ^ tb.t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--) c = (c >> 8) ^ tb.t[0][(c ^ *p++) & 0xFF];
    return c;
}

#ifdef OSTRAK_CRC32C_X86
bool HasInstruction() {
    unsigned a, b, c, d;
    // The second test runs only if the call succeeded, as c is not set otherwise.
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSE4_2);
}

// One instruction waits for the one before it; three lanes over neighbouring
// parts keep the processor busy, and their sums are joined by shifting.
const size_t kLane = 8192;

uint32_t Times(const uint32_t* matrix, uint32_t vector);
void Square(uint32_t* square, const uint32_t* matrix);

// The operator that moves a sum past kLane zero bytes (2^16 zero bits).
struct LaneShift {
    uint32_t m[32];
    LaneShift() {
        uint32_t a[32], b[32];
        // The operator for one zero bit: bit 0 falls out and brings in the polynomial, and bit n
        // moves to n - 1.
        a[0] = kPolynomial;
        for (int n = 1; n < 32; ++n) a[n] = 1u << (n - 1);
        uint32_t *from = a, *to = b;
        // Each squaring doubles the distance: 16 of them give 65536 bits, or 8192 bytes. The count
        // must change with kLane.
        for (int i = 0; i < 16; ++i) {
            Square(to, from);
            uint32_t* t = from;
            from = to;
            to = t;
        }
        for (int n = 0; n < 32; ++n) m[n] = from[n];
    }
};

const LaneShift& TheLaneShift() {
    static const LaneShift shift;
    return shift;
}

#ifdef __x86_64__
typedef uint64_t Word;
// The attribute allows the instruction in this function alone, so the rest still runs on
// processors without it.
__attribute__((target("sse4.2"))) inline uint32_t Step(uint32_t c, Word v) {
    return static_cast<uint32_t>(_mm_crc32_u64(c, v));
}
#else
typedef uint32_t Word;
__attribute__((target("sse4.2"))) inline uint32_t Step(uint32_t c, Word v) { return _mm_crc32_u32(c, v); }
#endif

__attribute__((target("sse4.2"))) uint32_t RawInHardware(uint32_t c, const unsigned char* p, size_t n) {
    if (n >= 3 * kLane) {
        const uint32_t* shift = TheLaneShift().m;
        while (n >= 3 * kLane) {
            uint32_t a = c, b = 0, d = 0;
            for (size_t i = 0; i < kLane; i += sizeof(Word)) {
                Word va, vb, vd;
                std::memcpy(&va, p + i, sizeof(Word));
                std::memcpy(&vb, p + kLane + i, sizeof(Word));
                std::memcpy(&vd, p + 2 * kLane + i, sizeof(Word));
                a = Step(a, va);
                b = Step(b, vb);
                d = Step(d, vd);
            }
            c = Times(shift, Times(shift, a) ^ b) ^ d;
            p += 3 * kLane;
            n -= 3 * kLane;
        }
    }
    while (n >= sizeof(Word)) {
        Word v;
        std::memcpy(&v, p, sizeof(Word));
        c = Step(c, v);
        p += sizeof(Word);
        n -= sizeof(Word);
    }
    while (n--) c = _mm_crc32_u8(c, *p++);
    return c;
}
#endif

#ifdef OSTRAK_HAVE_ISAL
// The library folds 64 bytes a step by carry-less multiplication, and picks
// its own way for the processor: two to three times the three lanes' speed.
// Its sum is the same running register, before and after the inversions.
uint32_t RawByLibrary(uint32_t c, const unsigned char* p, size_t n) {
    while (n > 0) {
        const int part = n > size_t(INT_MAX) ? (1 << 30) : static_cast<int>(n);
        c = crc32_iscsi(const_cast<unsigned char*>(p), part, c);
        p += part;
        n -= static_cast<size_t>(part);
    }
    return c;
}
#endif

typedef uint32_t (*RawFunction)(uint32_t, const unsigned char*, size_t);

RawFunction Chosen() {
#if defined(OSTRAK_HAVE_ISAL)
    static const RawFunction chosen = RawByLibrary;
#elif defined(OSTRAK_CRC32C_X86)
    static const RawFunction chosen = HasInstruction() ? RawInHardware : RawByTable;
#else
    static const RawFunction chosen = RawByTable;
#endif
    return chosen;
}

// The combination shifts A's checksum past B's length in zero bits, by
// squaring the operator of one zero bit (over GF(2)) for each bit of it.
uint32_t Times(const uint32_t* matrix, uint32_t vector) {
    // Each set bit of vector selects a column: 5 gives matrix[0] ^ matrix[2].
    uint32_t sum = 0;
    for (; vector; vector >>= 1, ++matrix)
        if (vector & 1) sum ^= *matrix;
    return sum;
}

// The two arrays must differ, since every result reads the whole of matrix.
void Square(uint32_t* square, const uint32_t* matrix) {
    for (int n = 0; n < 32; ++n) square[n] = Times(matrix, matrix[n]);
}
}  // namespace

// A crc of 0 starts the raw sum at all ones, and inverting an earlier result restores the raw sum
// it ended with.
uint32_t Crc32cUpdate(uint32_t crc, const void* bytes, size_t n) {
    return ~Chosen()(~crc, static_cast<const unsigned char*>(bytes), n);
}

uint32_t Crc32cUpdateByTable(uint32_t crc, const void* bytes, size_t n) {
    return ~RawByTable(~crc, static_cast<const unsigned char*>(bytes), n);
}

bool Crc32cInHardware() { return Chosen() != RawByTable; }

uint32_t Crc32cCombine(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
    if (lengthB == 0) return crcA;
    uint32_t even[32], odd[32];
    odd[0] = kPolynomial;
    for (int n = 1; n < 32; ++n) odd[n] = 1u << (n - 1);
    Square(even, odd);  // two zero bits
    Square(odd, even);  // four
    // Each pass squares once more: 8 zero bits (one zero byte), 16, ...
    do {
        // For a length of 5 (binary 101), crcA is moved past 1 and then 4 zero bytes; the operator
        // for 2 is built but not applied.
        Square(even, odd);
        if (lengthB & 1) crcA = Times(even, crcA);
        lengthB >>= 1;
        if (!lengthB) break;
        Square(odd, even);
        if (lengthB & 1) crcA = Times(odd, crcA);
        lengthB >>= 1;
    } while (lengthB);
    // The inversions in both checksums cancel out, so finished values can be joined directly.
    return crcA ^ crcB;
}

void Crc32c::Add(const void* bytes, size_t n) {
    m_value = Crc32cUpdate(m_value, bytes, n);
    m_length += n;
}

// The length of other must be exact, as it sets how far this sum is shifted.
void Crc32c::Append(const Crc32c& other) {
    m_value = Crc32cCombine(m_value, other.m_value, other.m_length);
    m_length += other.m_length;
}
