#!/usr/bin/env bash
# The command calls none of the C library's inexact elementary functions: those differ between
# libraries and processors in the last bit, and a timeline recorded on one machine would part from
# another's. Each one the program needs has its own in host/core/fmath.hpp, wired in by the link's
# --wrap (CMakeLists.txt); a function used without one shows up here by name.
set -uo pipefail
bin="$1/dread"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$bin" ] || fail "no $bin"
names="sin cos tan asin acos atan atan2 sinh cosh tanh asinh acosh atanh exp exp2 exp10 expm1 log log2 log10 log1p
       pow cbrt hypot erf erfc tgamma lgamma sincos"
pattern=$(for n in $names; do printf '%s|%sf|%sl|' "$n" "$n" "$n"; done)
pattern="^(${pattern%|})(@.*)?$"
# Read once: a `grep -q` that stops early would break the pipe and, under pipefail, fail the check.
symbols=$(nm -D --undefined-only "$bin" | awk '{print $NF}') || fail "nm cannot read $bin"
imported=$(grep -E "$pattern" <<<"$symbols" || true)
[ -z "$imported" ] || fail "dread calls the C library's $(echo $imported | tr '\n' ' '); give each its own in host/core/fmath and the --wrap list"
# The check itself: the C library's own are there to be found where nothing wraps them.
grep -E '^(__real_)?memcpy|^memcpy@' <<<"$symbols" >/dev/null || fail "nm read no imports of $bin"
echo "own math: dread imports none of the C library's inexact elementary functions"
