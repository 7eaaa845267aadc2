/*
 * Wraps std::basic_string behind int lengths and indexes, with -1 for a search that finds nothing.
 * Slicing goes through Sub, which clamps its range, and Format goes through FormatV, which grows a
 * buffer until the text fits. Construction, assignment and comparison take a null pointer as an
 * empty string. Lengths and positions count units of Ch, not displayed characters.
 */
#pragma once
// A string class under the class library's name: one template over char and
// wchar_t. The repacker uses the narrow form (bytes in the ANSI code page), the
// installer the wide form (UTF-16). Only the operations the programs use exist.
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

template <typename Ch>
class CStringT {
public:
    CStringT() {}
    CStringT(const Ch* s) : m_s(s ? s : EmptyLiteral()) {}
    // Copies exactly length units, embedded zeros included, so s needs no terminator; a negative
    // length counts as 0.
    CStringT(const Ch* s, int length) : m_s(s, s + (length > 0 ? length : 0)) {}
    CStringT(Ch c, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, c) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const Ch* GetString() const { return m_s.c_str(); }
    // The pointer belongs to this string and is valid only until the string changes or is
    // destroyed.
    operator const Ch*() const { return m_s.c_str(); }
    // at() checks the range: an index equal to the length throws std::out_of_range, and so does a
    // negative one, which turns into a huge size_t.
    Ch GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    Ch operator[](int i) const { return GetAt(i); }

    CStringT& operator=(const Ch* s) { m_s = s ? s : EmptyLiteral(); return *this; }
    CStringT& operator+=(const CStringT& s) { m_s += s.m_s; return *this; }
    CStringT& operator+=(const Ch* s) { if (s) m_s += s; return *this; }
    CStringT& operator+=(Ch c) { m_s += c; return *this; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, const Ch* b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const Ch* a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.m_s == (b ? b : EmptyLiteral()); }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_s < b.m_s; }

    CStringT Left(int n) const { return Sub(0, n); }
    // A zero or negative n starts at the end and gives an empty string. Right(2) of "abcde" is
    // Sub(3, 2), "de".
    CStringT Right(int n) const { return n >= GetLength() ? *this : Sub(GetLength() - (n > 0 ? n : 0), n); }
    CStringT Mid(int first) const { return Sub(first, GetLength() - first); }
    CStringT Mid(int first, int n) const { return Sub(first, n); }

    // A start past the end finds nothing and gives -1; a negative one searches from 0.
    int Find(Ch c, int start = 0) const { return ToIndex(m_s.find(c, Clamp(start))); }
    int Find(const Ch* s, int start = 0) const { return ToIndex(m_s.find(s, Clamp(start))); }
    int ReverseFind(Ch c) const { return ToIndex(m_s.rfind(c)); }

    // Returns the number of characters replaced, as the class library does.
    int Replace(Ch from, Ch to) {
        int count = 0;
        for (Ch& c : m_s)
            if (c == from) { c = to; ++count; }
        return count;
    }

    // Only shortens: a negative length, or one not below the current length, changes nothing.
    void Truncate(int length) { if (length >= 0 && length < GetLength()) m_s.resize(static_cast<size_t>(length)); }

    void Format(const Ch* format, ...) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }

    // Formats into a separate buffer and swaps it in last, so the arguments may point into this
    // string's own text.
    void FormatV(const Ch* format, va_list args) {
        std::basic_string<Ch> out(64, Ch());
        for (;;) {
            va_list copy;
            // Each attempt uses up its va_list, so every pass needs a fresh copy.
            va_copy(copy, args);
            int n = PrintInto(&out[0], out.size(), format, copy);
            va_end(copy);
            // The result must be below the size, to leave room for the terminator. A narrow text
            // of 100 characters returns 100 against 64, the buffer grows to 101, and the second
            // pass fits.
            if (n >= 0 && static_cast<size_t>(n) < out.size()) { out.resize(static_cast<size_t>(n)); break; }
            if (out.size() > (1u << 24)) { out.clear(); break; }  // a format that never fits
            // The wide formatters return a negative number instead of the size needed, so the
            // buffer doubles: 64, 128, 256 and on, until the limit above ends it with an empty
            // string.
            out.resize(n >= 0 ? static_cast<size_t>(n) + 1 : out.size() * 2);
        }
        m_s.swap(out);
    }

    const std::basic_string<Ch>& Str() const { return m_s; }

private:
    // A template cannot write one literal for both "" and L"", so a single zero of type Ch serves
    // as either.
    static const Ch* EmptyLiteral() { static const Ch empty[1] = {Ch()}; return empty; }
    size_t Clamp(int i) const { return i < 0 ? 0 : static_cast<size_t>(i); }
    static int ToIndex(size_t pos) { return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos); }
    CStringT Sub(int first, int n) const {
        if (first < 0) first = 0;
        if (first >= GetLength() || n <= 0) return CStringT();
        // The length passed is the smaller of n and what remains after first, so the constructor
        // never reads beyond the substring.
        return CStringT(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(n)).c_str(),
                        n < GetLength() - first ? n : GetLength() - first);
    }
    static int PrintInto(char* buf, size_t size, const char* format, va_list args) {
        return std::vsnprintf(buf, size, format, args);
    }
    static int PrintInto(wchar_t* buf, size_t size, const wchar_t* format, va_list args) {
#ifdef _WIN32
        // The run-time library's own formatter, where "%s" takes a wide string as
        // the class library's wide Format expects. Returns -1 when it does not fit.
        return _vsnwprintf(buf, size, format, args);
#else
        return std::vswprintf(buf, size, format, args);
#endif
    }

    std::basic_string<Ch> m_s;
};

typedef CStringT<char> CStringA;
typedef CStringT<wchar_t> CStringW;

#ifdef UNICODE
// Code using plain CString changes character type with UNICODE, so files that exchange one must
// agree on that setting.
typedef CStringW CString;
#else
typedef CStringA CString;
#endif
