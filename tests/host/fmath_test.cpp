// The program's own elementary functions (host/core/fmath.hpp): as accurate as the C library's
// over a game's ranges, C's special values, and reached by the standard names.
#include "host/core/fmath.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

// The C library's own, which the link's --wrap leaves under these names.
extern "C" {
// With the linker's --wrap, a plain call to sinf goes to the program's replacement and only the
// __real_ name still reaches the library. Comparing against std::sin here would measure the
// program's function against itself.
float __real_sinf(float);
float __real_cosf(float);
float __real_tanf(float);
float __real_asinf(float);
float __real_acosf(float);
float __real_atanf(float);
float __real_atan2f(float, float);
float __real_expf(float);
float __real_exp2f(float);
float __real_logf(float);
float __real_log2f(float);
float __real_log10f(float);
float __real_powf(float, float);
double __real_sin(double);
double __real_cos(double);
double __real_atan2(double, double);
double __real_exp(double);
double __real_log(double);
double __real_pow(double, double);
}

namespace {

using namespace dread;

// Distance in representable floats (both finite, or both the same special value).
int64_t ulps(float a, float b) {
  // Two NaNs count as equal whatever their bits. A NaN against a number gives the largest
  // distance, so it exceeds any bound a test sets.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto key = [](float f) {
    const auto i = static_cast<int64_t>(std::bit_cast<int32_t>(f));
    // Float bits are sign and magnitude, so negative values would count backwards as integers.
    // This turns them into minus their magnitude: -0.0 has the bits -2147483648 and becomes 0, the
    // smallest negative denormal becomes -1. Neighbouring floats are then 1 apart across zero too,
    // and +0 and -0 are 0 apart.
    return i < 0 ? INT64_C(-2147483648) - i : i;
  };
  const int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}
int64_t ulps(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto key = [](double f) {
    const auto i = std::bit_cast<int64_t>(f);
    // The same mapping at 64 bits. Subtracting a negative i from the minimum cannot overflow: i =
    // -1 gives the minimum plus 1.
    return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
  };
  const int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

// Evenly spread values of [lo, hi], with a fixed pseudo-random scatter between them.
std::vector<float> sweep(float lo, float hi, int n) {
  std::vector<float> v;
  uint32_t s = 12345u;
  for (int i = 0; i <= n; ++i) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same sequence on each
    // run and a reported argument can be tried again.
    s = s * 1664525u + 1013904223u;
    // The upper 24 bits over 2^24 lie in [0, 1), and dividing by n keeps the scatter under one
    // step, so the values never go down. For sweep(-50, 50, 200) the step is 0.5 and there are 201
    // values, as i runs to n inclusive.
    const double jitter = (s >> 8) / 16777216.0 / n;
    v.push_back(static_cast<float>(lo + (hi - lo) * (static_cast<double>(i) / n + jitter)));
  }
  return v;
}

// One row of the float comparison: a function of double from fmath, its float counterpart in the C
// library, and the range to try them over.
struct Unary {
  const char* name;
  double (*mine)(double);
  float (*libc)(float);
  float lo, hi;
};

TEST(Fmath, FloatResultsWithinAnUlpOfTheCLibraryOverAGamesRanges) {
  const Unary cases[] = {
      {"sin", fmath::sin, __real_sinf, -1000.0f, 1000.0f},
      {"sin small", fmath::sin, __real_sinf, -1e-3f, 1e-3f},
      {"cos", fmath::cos, __real_cosf, -1000.0f, 1000.0f},
      {"tan", fmath::tan, __real_tanf, -10.0f, 10.0f},
      {"asin", fmath::asin, __real_asinf, -1.0f, 1.0f},
      {"acos", fmath::acos, __real_acosf, -1.0f, 1.0f},
      {"atan", fmath::atan, __real_atanf, -100.0f, 100.0f},
      {"exp", fmath::exp, __real_expf, -87.0f, 88.0f},
      {"exp2", fmath::exp2, __real_exp2f, -126.0f, 127.0f},
      {"log", fmath::log, __real_logf, 1e-30f, 1e30f},
      {"log near 1", fmath::log, __real_logf, 0.9f, 1.1f},
      {"log2", fmath::log2, __real_log2f, 1e-6f, 1e6f},
      {"log10", fmath::log10, __real_log10f, 1e-6f, 1e6f},
  };
  for (const auto& c : cases) {
    // Only the largest difference and its argument are kept, so a bad function gives one message,
    // not thousands.
    int64_t worst = 0;
    float at = 0.0f;
    for (float x : sweep(c.lo, c.hi, 20000)) {
      // The float argument widens exactly, fmath works in double, and its result is rounded to
      // float once, here. The bound of 1 lets the two libraries pick different neighbours when the
      // true value lies almost midway between them.
      const int64_t d = ulps(static_cast<float>(c.mine(x)), c.libc(x));
      if (d > worst) worst = d, at = x;
    }
    EXPECT_LE(worst, 1) << c.name << " at " << at;
  }
  int64_t worst = 0;
  // 201 by 201 pairs, with both signs of each argument, so atan2 is tried in all four quadrants.
  for (float y : sweep(-50.0f, 50.0f, 200))
    for (float x : sweep(-50.0f, 50.0f, 200)) {
      worst = std::max(worst, ulps(static_cast<float>(fmath::atan2(y, x)), __real_atan2f(y, x)));
    }
  EXPECT_LE(worst, 1) << "atan2";
  worst = 0;
  // The bases stay above zero, since a negative base with a fractional exponent is NaN. Results
  // run from about 1e-16 to 1e16 (0.01 to the power 8 and -8), well inside float's normal range.
  for (float b : sweep(0.01f, 20.0f, 200))
    for (float e : sweep(-8.0f, 8.0f, 200)) {
      worst = std::max(worst, ulps(static_cast<float>(fmath::pow(b, e)), __real_powf(b, e)));
    }
  EXPECT_LE(worst, 1) << "pow";
}

TEST(Fmath, DoubleResultsWithinAFewUlpOfTheCLibrary) {
  // The slots are sin, cos, exp, atan2 and log in that order; a failure prints the slot's index.
  int64_t worst[5] = {};
  for (float f : sweep(-100.0f, 100.0f, 20000)) {
    // A float widened to double has its 29 lowest bits zero. The factor fills them, so the
    // functions also meet arguments that no float can hold.
    const double x = f * 1.000000123;
    worst[0] = std::max(worst[0], ulps(fmath::sin(x), __real_sin(x)));
    worst[1] = std::max(worst[1], ulps(fmath::cos(x), __real_cos(x)));
    worst[2] = std::max(worst[2], ulps(fmath::exp(x), __real_exp(x)));
    worst[3] = std::max(worst[3], ulps(fmath::atan2(x, 3.0), __real_atan2(x, 3.0)));
    // Keeps the logarithm's argument at 1e-3 or more, for negative x and for zero.
    const double p = std::fabs(x) + 1e-3;
    worst[4] = std::max(worst[4], ulps(fmath::log(p), __real_log(p)));
  }
  // Near the zeros of sin and cos the absolute error is what counts; elsewhere a few ulp.
  for (int i = 0; i < 5; ++i) EXPECT_LE(worst[i], i < 2 ? 64 : 4) << "function " << i;
  // No tolerance here: squaring has to give exactly the rounded product.
  EXPECT_EQ(fmath::pow(1.1, 2.0), 1.1 * 1.1);
  EXPECT_LE(ulps(fmath::pow(2.5, 0.3), __real_pow(2.5, 0.3)), 4);
}

TEST(Fmath, SpecialValuesAsC) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double got, want;
  };
  // Signs and exact values matter in this table. A negative zero or infinity to an odd whole power
  // keeps its sign, to an even one loses it: pow(-0,-3) is -inf but pow(-0,-2) is +inf. 2^-1074 is
  // the smallest positive double, tried both through exp2 and back through log2.
  const Case cases[] = {
      {"sin(-0)", fmath::sin(-0.0), -0.0},
      {"sin(inf)", fmath::sin(inf), nan},
      {"cos(nan)", fmath::cos(nan), nan},
      {"cos(0)", fmath::cos(0.0), 1.0},
      {"tan(-0)", fmath::tan(-0.0), -0.0},
      {"asin(2)", fmath::asin(2.0), nan},
      {"asin(-0)", fmath::asin(-0.0), -0.0},
      {"acos(1)", fmath::acos(1.0), 0.0},
      {"acos(-1.5)", fmath::acos(-1.5), nan},
      {"atan(-inf)", fmath::atan(-inf), -std::numbers::pi / 2},
      {"atan2(+0,-0)", fmath::atan2(0.0, -0.0), std::numbers::pi},
      {"atan2(-0,+0)", fmath::atan2(-0.0, 0.0), -0.0},
      {"atan2(1,0)", fmath::atan2(1.0, 0.0), std::numbers::pi / 2},
      {"atan2(-inf,-inf)", fmath::atan2(-inf, -inf), -2.356194490192345},  // -3 pi / 4,
      {"atan2(nan,1)", fmath::atan2(nan, 1.0), nan},
      {"exp(-inf)", fmath::exp(-inf), 0.0},
      {"exp(1000)", fmath::exp(1000.0), inf},
      {"exp(0)", fmath::exp(0.0), 1.0},
      {"exp2(10)", fmath::exp2(10.0), 1024.0},
      {"exp2(-1074)", fmath::exp2(-1074.0), std::numeric_limits<double>::denorm_min()},
      {"log(0)", fmath::log(0.0), -inf},
      {"log(-1)", fmath::log(-1.0), nan},
      {"log(1)", fmath::log(1.0), 0.0},
      {"log(inf)", fmath::log(inf), inf},
      {"log2(1/8)", fmath::log2(0.125), -3.0},
      {"log2(2^1000)", fmath::log2(std::ldexp(1.0, 1000)), 1000.0},
      {"log2(denormal)", fmath::log2(std::numeric_limits<double>::denorm_min()), -1074.0},
      {"pow(nan,0)", fmath::pow(nan, 0.0), 1.0},
      {"pow(1,nan)", fmath::pow(1.0, nan), 1.0},
      {"pow(-0,-3)", fmath::pow(-0.0, -3.0), -inf},
      {"pow(-0,-2)", fmath::pow(-0.0, -2.0), inf},
      {"pow(-0,3)", fmath::pow(-0.0, 3.0), -0.0},
      {"pow(-1,inf)", fmath::pow(-1.0, inf), 1.0},
      {"pow(0.5,-inf)", fmath::pow(0.5, -inf), inf},
      {"pow(2,-inf)", fmath::pow(2.0, -inf), 0.0},
      {"pow(-inf,-3)", fmath::pow(-inf, -3.0), -0.0},
      {"pow(-inf,3)", fmath::pow(-inf, 3.0), -inf},
      {"pow(-2,0.5)", fmath::pow(-2.0, 0.5), nan},
      {"pow(-2,3)", fmath::pow(-2.0, 3.0), -8.0},
      {"pow(-2,-2)", fmath::pow(-2.0, -2.0), 0.25},
      {"pow(10,400)", fmath::pow(10.0, 400.0), inf},
      {"pow(10,-400)", fmath::pow(10.0, -400.0), 0.0},
  };
  for (const auto& c : cases) {
    // The distance is compared rather than the values, because NaN == NaN is false while ulps
    // gives 0 for two NaNs.
    EXPECT_EQ(ulps(c.got, c.want), 0) << c.what << " = " << c.got << ", not " << c.want;
    if (!std::isnan(c.want)) {
      // ulps puts +0 and -0 at distance 0, so a lost minus sign shows only here. NaN is left out
      // because its sign means nothing.
      EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what << "'s sign";
    }
  }
}

TEST(Fmath, TheStandardNamesReachTheProgramsOwn) {
  // Through volatile, so that no compiler folds the calls.
  volatile float xf = 0.7f, yf = -1.3f;
  volatile double xd = 0.7;
  double s, c;
  fmath::sincos(xf, &s, &c);
  float sf, cf;
  ::sincosf(xf, &sf, &cf);
  // Float results are stored as doubles, which is exact, so one table serves both widths.
  const struct {
    const char* what;
    double got, want;
  } cases[] = {
      {"std::sin(float)", std::sin(xf), static_cast<float>(fmath::sin(xf))},
      {"std::cos(float)", std::cos(xf), static_cast<float>(fmath::cos(xf))},
      {"std::tan(float)", std::tan(xf), static_cast<float>(fmath::tan(xf))},
      {"std::asin(float)", std::asin(xf), static_cast<float>(fmath::asin(xf))},
      {"std::acos(float)", std::acos(xf), static_cast<float>(fmath::acos(xf))},
      {"std::atan2(float)", std::atan2(yf, xf), static_cast<float>(fmath::atan2(yf, xf))},
      {"std::exp(float)", std::exp(yf), static_cast<float>(fmath::exp(yf))},
      {"std::log(float)", std::log(xf), static_cast<float>(fmath::log(xf))},
      {"std::pow(float)", std::pow(xf, yf), static_cast<float>(fmath::pow(xf, yf))},
      {"sincosf sin", sf, static_cast<float>(s)},
      {"sincosf cos", cf, static_cast<float>(c)},
      {"std::sin(double)", std::sin(xd), fmath::sin(xd)},
      {"std::log(double)", std::log(xd), fmath::log(xd)},
      {"std::pow(double)", std::pow(xd, 0.3), fmath::pow(xd, 0.3)},
  };
  // The double overload of ulps is used even for the float rows, and 0 demands the very same
  // float: neighbouring normal floats are 2^29 doubles apart.
  for (const auto& k : cases) EXPECT_EQ(ulps(k.got, k.want), 0) << k.what;
}

}  // namespace
