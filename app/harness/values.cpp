// Reading playtest values: one conversion for `dread check` and for the run.
#include <charconv>
#include "host/core/codec.hpp"
#include <cstdio>
#include <cmath>
#include <string>

#include "app/harness/steps.hpp"
#include "host/core/registry.hpp"
#include "host/core/timeline.hpp"

namespace dread::values {

namespace {

// yaml-cpp gives a quoted scalar without a tag of its own the tag "!". So 5 can be a number and
// "5" in quotes cannot: number and boolean refuse it, and value hands it back as text before
// trying anything else.
bool isQuoted(const YAML::Node& n) { return n.Tag() == "!"; }

// Whole-text number parse; no locale, no leading '+' or spaces accepted by accident.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes a minus sign but no plus, so the plus is stepped over here: "+5" gives 5. A
  // lone "+" leaves nothing to read and is refused by the next test.
  if (*b == '+') ++b;
  // "inf" and "nan" are words here, not numbers.
  if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-' || *b == '.')) return false;
  auto r = std::from_chars(b, e, out);
  // Both halves are needed. from_chars stops at the first character it cannot use and still
  // reports success, so "12abc" would pass as 12 without the pointer test.
  return r.ec == std::errc() && r.ptr == e;
}

// Refuses whatever has a fraction or an exponent: "1.5" stops at the dot and "1e3" at the e. value
// relies on that refusal to go on to parseDouble.
bool parseInteger(const std::string& s, long long& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

std::string plain(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A limit of exactly -kMaxNumber or kMaxNumber counts as no limit on that side. The result is
// empty or starts with a space, so it can follow "a number" directly: 0 and 1 give " from 0 to 1".
std::string range(double lo, double hi) {
  if (lo == -kMaxNumber && hi == kMaxNumber) return "";
  if (hi == kMaxNumber) return " at or above " + plain(lo);
  if (lo == -kMaxNumber) return " at most " + plain(hi);
  return " from " + plain(lo) + " to " + plain(hi);
}

}  // namespace

double number(const YAML::Node& n, std::string_view what, const StepError& error, double lo, double hi) {
  double v = 0;
  const bool isNumber = n.IsScalar() && !isQuoted(n) && parseDouble(n.Scalar(), v);
  if (!isNumber) {
    error(n, std::string(what) + " expects a number" + range(lo, hi) + ", got " + describeNode(n));
    // After an error the caller still gets a usable number, the one in the range nearest to zero:
    // 1 for a range of 1 to 5, 0 for -2 to 3. std::clamp needs lo to be no greater than hi.
    return std::clamp(0.0, lo, hi);
  }
  // Out of range is an error, never an infinity or a silently clamped value.
  if (!std::isfinite(v) || v < lo || v > hi) {
    // "-inf" and "-nan" reach this point, because parseDouble lets a leading minus through to
    // from_chars. A NaN compares false with both limits, so only the isfinite test stops it.
    error(n, std::string(what) + " expects a number" +
                 (range(lo, hi).empty() ? " within the range of a 32-bit float" : range(lo, hi)) + ", got " +
                 n.Scalar());
    return std::clamp(0.0, lo, hi);
  }
  return v;
}

float floatValue(const YAML::Node& n, std::string_view what, const StepError& error, double lo, double hi) {
  // The limits are narrowed before the cast, so number refuses a double that is too large.
  // Converting a double beyond the range of float is undefined behaviour.
  return static_cast<float>(number(n, what, error, std::max(lo, -kMaxNumber), std::min(hi, kMaxNumber)));
}

bool boolean(const YAML::Node& n, std::string_view what, const StepError& error) {
  bool b = false;
  // yaml-cpp's conversion also takes words such as yes, no, on and off. value knows only true and
  // false, so a plain yes is true here but the text "yes" there.
  if (n.IsScalar() && !isQuoted(n) && YAML::convert<bool>::decode(n, b)) return b;
  error(n, std::string(what) + " expects true or false, got " + describeNode(n));
  return false;
}

std::string text(const YAML::Node& n, std::string_view what, const StepError& error) {
  if (!n.IsScalar()) {
    error(n, std::string(what) + " expects a text, got " + describeNode(n));
    return {};
  }
  return n.Scalar();
}

namespace {
template <int N>
glm::vec<N, float> vec(const YAML::Node& n, std::string_view what, const StepError& error) {
  glm::vec<N, float> v(0.0f);
  if (!n.IsSequence() || n.size() != N) {
    error(n, std::string(what) + " expects " + (N == 2 ? "[x, y]" : "[x, y, z]") + ", got " + describeNode(n));
    return v;
  }
  // A bad component is reported at its own node, and the remaining ones are still read.
  for (int i = 0; i < N; ++i) v[i] = floatValue(n[i], what, error);
  return v;
}
}  // namespace

glm::vec2 vec2(const YAML::Node& n, std::string_view what, const StepError& error) { return vec<2>(n, what, error); }
glm::vec3 vec3(const YAML::Node& n, std::string_view what, const StepError& error) { return vec<3>(n, what, error); }

// The order of the attempts decides the type: null, list, map, quoted text, boolean, integer,
// float, and plain text last. Lists and maps recurse with the same `what`, so an error deep inside
// carries the outer name and the inner node.
nlohmann::json value(const YAML::Node& n, std::string_view what, const StepError& error) {
  if (!n.IsDefined() || n.IsNull()) return nullptr;
  if (n.IsSequence()) {
    nlohmann::json a = nlohmann::json::array();
    for (auto x : n) a.push_back(value(x, what, error));
    return a;
  }
  if (n.IsMap()) {
    nlohmann::json o = nlohmann::json::object();
    for (auto kv : n) {
      if (!kv.first.IsScalar()) {
        error(kv.first, std::string(what) + ": a key is a text, got " + describeNode(kv.first));
        continue;
      }
      // Keys become JSON strings whatever they look like, so the key 1 is stored as "1".
      o[kv.first.Scalar()] = value(kv.second, what, error);
    }
    return o;
  }
  const std::string& s = n.Scalar();
  if (isQuoted(n)) return s;
  if (s == "true") return true;
  if (s == "false") return false;
  long long i = 0;
  if (parseInteger(s, i)) {
    // An integer too large for 32 bits is an error and does not turn into a float: 3000000000 is
    // refused, while 3000000000.0 goes on to parseDouble.
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
      error(n, std::string(what) + ": " + s + " is beyond a 32-bit integer");
      return 0;
    }
    return static_cast<int32_t>(i);
  }
  double d = 0;
  if (parseDouble(s, d)) {
    if (!std::isfinite(d) || std::fabs(d) > kMaxNumber) {
      error(n, std::string(what) + ": " + s + " is beyond the range of a 32-bit float");
      return 0.0;
    }
    return d;
  }
  // A number that does not parse whole (".inf", "1e99999") is text; an overflowing one
  // that from_chars refused is an error rather than a text that looks like a number.
  if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.') &&
      s.find_first_not_of("0123456789+-.eE") == std::string::npos) {
    error(n, std::string(what) + ": " + s + " is beyond the range of a 32-bit float");
    return 0.0;
  }
  return s;
}

bool map(const YAML::Node& n, std::string_view what, const StepError& error) {
  if (!n.IsMap()) {
    error(n, std::string(what) + " expects a map, got " + describeNode(n));
    return false;
  }
  return true;
}

// The two sides are not interchangeable: `want` sets the tolerance and names the keys that count.
bool matches(const nlohmann::json& got, const nlohmann::json& want) {
  if (got.is_number() && want.is_number()) {
    double a = got.get<double>(), b = want.get<double>();
    // The tolerance is absolute up to a wanted size of 1 and relative above it: wanting 0.5 allows
    // a difference of 0.0001, wanting 2000 allows 0.2.
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
  }
  if (got.is_array() && want.is_array()) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (!matches(got[i], want[i])) return false;
    return true;
  }
  if (got.is_object() && want.is_object()) {
    // Extra keys in `got` are ignored, at every depth, so {a: 1, b: 2} matches a wanted {a: 1}.
    // Lists must agree in length and order.
    for (auto& [k, v] : want.items())
      if (!got.contains(k) || !matches(got[k], v)) return false;
    return true;
  }
  return got == want;
}

// With the replace handler, bytes that are not valid UTF-8 become a replacement character; the
// default handler would throw.
std::string show(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The returned function holds `ctx` by reference and must not outlive it. It ignores the node,
// since ctx.where() names the step.
StepError inRun(StepContext& ctx) {
  return [&ctx](const YAML::Node&, std::string message) { ctx.verdict(false, "step " + ctx.where(), message); };
}

}  // namespace dread::values
