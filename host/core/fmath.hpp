#pragma once
// The program's own elementary functions: sin, cos, tan, asin, acos, atan, atan2, exp, exp2, log,
// log2, log10 and pow, in float and double, and sincos.
//
// A C library's versions differ between libraries and processors in the last bit (glibc picks a
// fused-multiply-add variant at run time on processors that have it, and aarch64's is compiled to
// fuse), and a last bit is enough for two timelines to part. These are computed with additions,
// multiplications, divisions and square roots of doubles alone, which IEEE 754 rounds the same
// everywhere (the build forbids contraction), so every machine gets the same bits.
//
// Every binary is linked with --wrap for each of these names (CMakeLists.txt) and compiled with
// the matching -fno-builtin-NAME, so that std::sin, glm::slerp, Bullet and Detour all call the
// functions below; nothing needs to call them by these names. The C library's own remain
// reachable as __real_NAME (the tests compare with them).
//
// Accuracy: within 1 ulp of the true value for float results over the ranges a game uses
// (|x| < 1e6 for the trigonometric functions, the results checked in tests/core/fmath_test.cpp),
// a few ulp for double results; outside, still the same bits everywhere. Special values (NaN,
// infinities, signed zeros, domain errors) follow C; errno is not set.

namespace dread::fmath {

double sin(double x);
double cos(double x);
void sincos(double x, double* s, double* c);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double asin(double x);
double acos(double x);
double exp(double x);
double exp2(double x);
double log(double x);
double log2(double x);
double log10(double x);
double pow(double x, double y);

}  // namespace dread::fmath
