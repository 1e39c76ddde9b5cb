#include "host/core/fmath.hpp"

#include <cmath>
#include <limits>

// Only exact operations below (+ - * / sqrt, frexp, ldexp, nearbyint, fmod, trunc): IEEE 754 gives
// each one result, so the functions built from them give the same bits on every processor.

namespace dread::fmath {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2 in three parts of 33 bits, so that k * part is exact for |k| < 2^20.
constexpr double kPio2_1 = 1.5707963267341256;
constexpr double kPio2_2 = 6.077100506303966e-11;
constexpr double kPio2_3 = 2.0222662487959506e-21;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kPio2 = 1.5707963267948966;
constexpr double kPio2Lo = 6.123233995736766e-17;
constexpr double kPi = 3.141592653589793;
constexpr double kPiLo = 1.2246467991473532e-16;
// ln 2 in two parts; the first of 32 bits, so that k * it is exact for every exponent.
constexpr double kLn2Hi = 0.6931471803691238;
constexpr double kLn2Lo = 1.9082149292705877e-10;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kInvLn2 = 1.4426950408889634;
constexpr double kLn10 = 2.302585092994046;

// Above this, the argument is first brought below 2 pi by fmod with the double nearest 2 pi:
// exact, so still the same everywhere, though no longer the true sine of so large an angle.
constexpr double kReduceLimit = 1.0e6;

// x = k pi/2 + y, |y| <= pi/4 (about); returns k mod 4.
int reduce(double x, double& y) {
  if (std::fabs(x) > kReduceLimit) x = std::fmod(x, 2.0 * kPi);
  const double k = std::nearbyint(x * kTwoOverPi);
  y = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3;
  return static_cast<int>(static_cast<long long>(k) & 3);
}

// Taylor series on |y| <= pi/4: the first omitted terms are below 2^-55.
double sinPoly(double y) {
  const double z = y * y;
  constexpr double s1 = -1.0 / 6.0, s2 = 1.0 / 120.0, s3 = -1.0 / 5040.0, s4 = 1.0 / 362880.0,
                   s5 = -1.0 / 39916800.0, s6 = 1.0 / 6227020800.0, s7 = -1.0 / 1307674368000.0,
                   s8 = 1.0 / 355687428096000.0;
  return y + y * z * (s1 + z * (s2 + z * (s3 + z * (s4 + z * (s5 + z * (s6 + z * (s7 + z * s8)))))));
}
double cosPoly(double y) {
  const double z = y * y;
  constexpr double c1 = -1.0 / 2.0, c2 = 1.0 / 24.0, c3 = -1.0 / 720.0, c4 = 1.0 / 40320.0,
                   c5 = -1.0 / 3628800.0, c6 = 1.0 / 479001600.0, c7 = -1.0 / 87178291200.0,
                   c8 = 1.0 / 20922789888000.0;
  return 1.0 + z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * (c6 + z * (c7 + z * c8)))))));
}

// atan on [0, tan(pi/16)]: odd Taylor terms to x^25.
double atanPoly(double x) {
  const double z = x * x;
  double sum = 0.0;
  for (int n = 12; n >= 1; --n) sum = (n % 2 ? -1.0 : 1.0) / (2 * n + 1) + z * sum;
  return x + x * z * sum;
}

// e^r on |r| <= ln2 / 2: Taylor terms to r^14.
double expPoly(double r) {
  double sum = 1.0;
  for (int n = 14; n >= 1; --n) sum = 1.0 + r * sum / n;
  return sum;
}

// log(m) for m in [sqrt(1/2), sqrt(2)): 2 atanh(f / (2 + f)), odd terms to s^25.
double logMantissa(double m) {
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  const double z = s * s;
  double sum = 0.0;
  for (int n = 12; n >= 1; --n) sum = 1.0 / (2 * n + 1) + z * sum;
  return 2.0 * s + 2.0 * s * z * sum;
}

// x = m 2^e with m in [sqrt(1/2), sqrt(2)), for finite x > 0.
double split(double x, int& e) {
  double m = std::frexp(x, &e);
  if (m < 0.70710678118654752) {
    m *= 2.0;
    --e;
  }
  return m;
}

bool isInteger(double y) { return std::isfinite(y) && std::trunc(y) == y; }
bool isOdd(double y) { return isInteger(y) && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0.0; }

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0.0) return x;
  double y;
  switch (reduce(x, y)) {
    case 0: return sinPoly(y);
    case 1: return cosPoly(y);
    case 2: return -sinPoly(y);
    default: return -cosPoly(y);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  double y;
  switch (reduce(x, y)) {
    case 0: return cosPoly(y);
    case 1: return -sinPoly(y);
    case 2: return -cosPoly(y);
    default: return sinPoly(y);
  }
}

void sincos(double x, double* s, double* c) {
  *s = fmath::sin(x);
  *c = fmath::cos(x);
}

double tan(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0.0) return x;
  double y;
  const int q = reduce(x, y);
  const double s = sinPoly(y), c = cosPoly(y);
  return (q & 1) ? -c / s : s / c;
}

double atan(double x) {
  if (std::isnan(x)) return x;
  if (x == 0.0) return x;
  double a = std::fabs(x);
  double r;
  if (std::isinf(a)) {
    r = kPio2;
  } else {
    const bool inverted = a > 1.0;
    if (inverted) a = 1.0 / a;
    // Two halvings, atan(a) = 2 atan(a / (1 + sqrt(1 + a^2))), bring a below tan(pi/16).
    for (int i = 0; i < 2; ++i) a = a / (1.0 + std::sqrt(1.0 + a * a));
    r = 4.0 * atanPoly(a);
    if (inverted) r = (kPio2 - r) + kPio2Lo;
  }
  return x < 0.0 ? -r : r;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0.0) {
    if (x > 0.0 || (x == 0.0 && !std::signbit(x))) return y;
    return std::copysign(kPi, y);
  }
  if (x == 0.0) return std::copysign(kPio2, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0.0 ? kPio2 / 2.0 : 3.0 * kPio2 / 2.0, y);
    return x > 0.0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kPio2, y);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double t = ay <= ax ? atan(ay / ax) : (kPio2 - atan(ax / ay)) + kPio2Lo;
  if (x < 0.0) t = (kPi - t) + kPiLo;
  return std::copysign(t, y);
}

double asin(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) > 1.0) return kNaN;
  if (x == 0.0) return x;
  return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) > 1.0) return kNaN;
  return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.8) return kInf;
  if (x < -745.2) return 0.0;
  const double k = std::nearbyint(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  return std::ldexp(expPoly(r), static_cast<int>(k));
}

double exp2(double x) {
  if (std::isnan(x)) return x;
  if (x > 1024.0) return kInf;
  if (x < -1075.0) return 0.0;
  const double k = std::nearbyint(x);
  return std::ldexp(expPoly((x - k) * kLn2), static_cast<int>(k));
}

// The logarithms of NaN, negative numbers, zero and infinity, as C gives them; false for the rest.
static bool logSpecial(double x, double& r) {
  if (std::isnan(x) || std::isinf(x)) r = x < 0.0 ? kNaN : x;
  else if (x < 0.0) r = kNaN;
  else if (x == 0.0) r = -kInf;
  else return false;
  return true;
}

double log(double x) {
  double r;
  if (logSpecial(x, r)) return r;
  int e;
  const double m = split(x, e);
  return e * kLn2Hi + (e * kLn2Lo + logMantissa(m));
}

double log2(double x) {
  double r;
  if (logSpecial(x, r)) return r;
  int e;
  const double m = split(x, e);
  return e + logMantissa(m) * kInvLn2;  // powers of two come out exact
}

double log10(double x) { return log(x) / kLn10; }

double pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool odd = isOdd(y);
  if (x == 0.0) {
    if (y < 0.0) return odd ? std::copysign(kInf, x) : kInf;
    return odd ? x : 0.0;
  }
  if (std::isinf(y)) {
    const double ax = std::fabs(x);
    if (ax == 1.0) return 1.0;
    return (ax < 1.0) == (y < 0.0) ? kInf : 0.0;
  }
  if (std::isinf(x)) {
    if (x < 0.0) {
      if (y < 0.0) return odd ? -0.0 : 0.0;
      return odd ? -kInf : kInf;
    }
    return y < 0.0 ? 0.0 : kInf;
  }
  if (x < 0.0 && !isInteger(y)) return kNaN;
  const double ax = std::fabs(x);
  double r;
  if (isInteger(y) && std::fabs(y) <= 64.0) {
    // Small whole powers by squaring: x^2 is x * x, as a reader expects.
    auto n = static_cast<unsigned>(std::fabs(y));
    double base = ax;
    r = 1.0;
    while (n) {
      if (n & 1u) r *= base;
      n >>= 1u;
      if (n) base *= base;
    }
    if (y < 0.0) r = 1.0 / r;
  } else {
    r = exp(y * log(ax));
  }
  return (x < 0.0 && odd) ? -r : r;
}

}  // namespace dread::fmath

// The program's calls of the C library's names arrive here (--wrap, CMakeLists.txt).
extern "C" {
#define DREAD_FMATH_WRAP1(name)                                                              \
  double __wrap_##name(double x) { return dread::fmath::name(x); }                           \
  float __wrap_##name##f(float x) { return static_cast<float>(dread::fmath::name(x)); }
DREAD_FMATH_WRAP1(sin)
DREAD_FMATH_WRAP1(cos)
DREAD_FMATH_WRAP1(tan)
DREAD_FMATH_WRAP1(asin)
DREAD_FMATH_WRAP1(acos)
DREAD_FMATH_WRAP1(atan)
DREAD_FMATH_WRAP1(exp)
DREAD_FMATH_WRAP1(exp2)
DREAD_FMATH_WRAP1(log)
DREAD_FMATH_WRAP1(log2)
DREAD_FMATH_WRAP1(log10)
#undef DREAD_FMATH_WRAP1
double __wrap_atan2(double y, double x) { return dread::fmath::atan2(y, x); }
float __wrap_atan2f(float y, float x) { return static_cast<float>(dread::fmath::atan2(y, x)); }
double __wrap_pow(double x, double y) { return dread::fmath::pow(x, y); }
float __wrap_powf(float x, float y) { return static_cast<float>(dread::fmath::pow(x, y)); }
void __wrap_sincos(double x, double* s, double* c) { dread::fmath::sincos(x, s, c); }
void __wrap_sincosf(float x, float* s, float* c) {
  double ds, dc;
  dread::fmath::sincos(x, &ds, &dc);
  *s = static_cast<float>(ds);
  *c = static_cast<float>(dc);
}
}
