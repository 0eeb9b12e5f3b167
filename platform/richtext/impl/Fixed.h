#pragma once
// Layout arithmetic in 1/64 pixel with the rounding of Qt's own text layout, so the body
// breaks its lines and pages exactly where Qt's layout breaks those of header and footer
// and where it broke the body before.

#include <QtGlobal>
#include <climits>

namespace richtext {

struct Fixed {
    int v = 0;

    constexpr Fixed() = default;
    constexpr Fixed(int pixels) : v(pixels * 64) {}
    static constexpr Fixed raw(int value) {
        Fixed f;
        f.v = value;
        return f;
    }
    static constexpr Fixed from(qreal r) { return raw(int(r * 64)); }  // truncates, as Qt does
    constexpr qreal real() const { return v / 64.0; }
    constexpr int truncate() const { return v >> 6; }
    constexpr Fixed round() const { return raw((v + 32) & -64); }
    constexpr Fixed ceil() const { return raw((v + 63) & -64); }

    constexpr Fixed operator+(Fixed o) const { return raw(v + o.v); }
    constexpr Fixed operator-(Fixed o) const { return raw(v - o.v); }
    constexpr Fixed operator-() const { return raw(-v); }
    constexpr Fixed operator*(int i) const { return raw(v * i); }
    constexpr Fixed operator/(int i) const { return raw(v / i); }
    // Rounded, as Qt divides two fixed values.
    constexpr Fixed operator/(Fixed o) const {
        if (o.v == 0) return raw(0x7fffffff);
        qint64 a = v, b = o.v;
        bool neg = false;
        if (a < 0) a = -a, neg = true;
        if (b < 0) b = -b, neg = !neg;
        const int res = int(((a << 6) + (b >> 1)) / b);
        return raw(neg ? -res : res);
    }
    Fixed& operator+=(Fixed o) { v += o.v; return *this; }
    Fixed& operator-=(Fixed o) { v -= o.v; return *this; }

    friend constexpr bool operator==(Fixed a, Fixed b) { return a.v == b.v; }
    friend constexpr bool operator!=(Fixed a, Fixed b) { return a.v != b.v; }
    friend constexpr bool operator<(Fixed a, Fixed b) { return a.v < b.v; }
    friend constexpr bool operator>(Fixed a, Fixed b) { return a.v > b.v; }
    friend constexpr bool operator<=(Fixed a, Fixed b) { return a.v <= b.v; }
    friend constexpr bool operator>=(Fixed a, Fixed b) { return a.v >= b.v; }
};

constexpr Fixed operator*(int i, Fixed f) { return f * i; }

// "No limit": wider or taller than anything laid out.
constexpr Fixed FixedMax = Fixed(INT_MAX / 256);

}  // namespace richtext
