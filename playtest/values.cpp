// Reading playtest values: one conversion for `dread check` and for the run.
#include <charconv>
#include "host/core/codec.hpp"
#include <cstdio>
#include <cmath>
#include <string>

#include "playtest/steps.hpp"
#include "host/core/registry.hpp"
#include "host/core/timeline.hpp"

namespace dread::values {

namespace {

// Quoted (or tagged) text is text, whatever it spells.
bool isQuoted(const yaml::Node& n) { return n.IsScalar() && !n.plain(); }

// Whole-text number parse; no locale, no leading '+' or spaces accepted by accident.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes no leading plus, so one is stepped over here: "+2.5" reads as 2.5.
  if (*b == '+') ++b;
  // "inf" and "nan" are words here, not numbers.
  if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-' || *b == '.')) return false;
  auto r = std::from_chars(b, e, out);
  // Both tests are needed: from_chars stops without an error at the first character it cannot use,
  // so "12px" gives 12 and only the end pointer shows that something was left over.
  return r.ec == std::errc() && r.ptr == e;
}

// The same whole-text rule as parseDouble. "3.0" stops at the dot and fails, which is how value
// tells a whole number from a fraction.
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

// Words the bounds for an error message; a side at kMaxNumber or its negative counts as open. Both
// sides open is tested first, or the next line would print the lower limit. 1 and 10 give " from 1
// to 10".
std::string range(double lo, double hi) {
  if (lo == -kMaxNumber && hi == kMaxNumber) return "";
  if (hi == kMaxNumber) return " at or above " + plain(lo);
  if (lo == -kMaxNumber) return " at most " + plain(hi);
  return " from " + plain(lo) + " to " + plain(hi);
}

}  // namespace

// Reports a bad node through error and still returns a number within the bounds, for callers whose
// error returns: with 1 to 10, the text abc is reported and 1 comes back. lo must not exceed hi,
// as std::clamp needs ordered bounds.
double number(const yaml::Node& n, std::string_view what, const StepError& error, double lo, double hi) {
  double v = 0;
  const bool isNumber = n.IsScalar() && !isQuoted(n) && parseDouble(n.Scalar(), v);
  if (!isNumber) {
    error(n, std::string(what) + " expects a number" + range(lo, hi) + ", got " + describeNode(n));
    return std::clamp(0.0, lo, hi);
  }
  // Out of range is an error, never an infinity or a silently clamped value.
  if (!std::isfinite(v) || v < lo || v > hi) {
    error(n, std::string(what) + " expects a number" +
                 (range(lo, hi).empty() ? " within the range of a 32-bit float" : range(lo, hi)) + ", got " +
                 n.Scalar());
    return std::clamp(0.0, lo, hi);
  }
  return v;
}

// Narrows the bounds before the read, so the cast gets nothing beyond kMaxNumber. A wider limit,
// such as infinity, becomes kMaxNumber and drops out of the message.
float floatValue(const yaml::Node& n, std::string_view what, const StepError& error, double lo, double hi) {
  return static_cast<float>(number(n, what, error, std::max(lo, -kMaxNumber), std::min(hi, kMaxNumber)));
}

bool boolean(const yaml::Node& n, std::string_view what, const StepError& error) {
  bool b = false;
  if (n.IsScalar() && !isQuoted(n) && n.read(b)) return b;
  error(n, std::string(what) + " expects true or false, got " + describeNode(n));
  return false;
}

std::string text(const yaml::Node& n, std::string_view what, const StepError& error) {
  if (!n.IsScalar()) {
    error(n, std::string(what) + " expects a text, got " + describeNode(n));
    return {};
  }
  return n.Scalar();
}

namespace {
template <int N>
glm::vec<N, float> vec(const yaml::Node& n, std::string_view what, const StepError& error) {
  glm::vec<N, float> v(0.0f);
  if (!n.IsSequence() || n.size() != N) {
    error(n, std::string(what) + " expects " + (N == 2 ? "[x, y]" : "[x, y, z]") + ", got " + describeNode(n));
    return v;
  }
  // Each component is checked on its own: in [1, x, 3] only x is reported, and the other two are
  // kept.
  for (int i = 0; i < N; ++i) v[i] = floatValue(n[i], what, error);
  return v;
}
}  // namespace

glm::vec2 vec2(const yaml::Node& n, std::string_view what, const StepError& error) { return vec<2>(n, what, error); }
glm::vec3 vec3(const yaml::Node& n, std::string_view what, const StepError& error) { return vec<3>(n, what, error); }

// Goes down into lists and maps and reads on after a reported entry. A bare scalar is tried as
// true or false, then whole number, then number, then text: 3 becomes an integer, 3.0 a double.
nlohmann::json value(const yaml::Node& n, std::string_view what, const StepError& error) {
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
      // A key met twice keeps the later value.
      o[kv.first.Scalar()] = value(kv.second, what, error);
    }
    return o;
  }
  const std::string& s = n.Scalar();
  // Has to come before the word and number tests, or "true" in quotes would turn into a boolean.
  if (isQuoted(n)) return s;
  if (s == "true") return true;
  if (s == "false") return false;
  long long i = 0;
  if (parseInteger(s, i)) {
    // 2147483647 passes; 2147483648 fits a long long and is caught here, before the cast could
    // change its value.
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

bool map(const yaml::Node& n, std::string_view what, const StepError& error) {
  if (!n.IsMap()) {
    error(n, std::string(what) + " expects a map, got " + describeNode(n));
    return false;
  }
  return true;
}

// The two sides are not interchangeable: lists need the same length and order, but a wanted map
// only has to be contained, at any depth, so {a: 1, b: 2} matches a want of {a: 1}.
bool matches(const nlohmann::json& got, const nlohmann::json& want) {
  if (got.is_number() && want.is_number()) {
    double a = got.get<double>(), b = want.get<double>();
    // The tolerance grows with the wanted number but stays at least 0.0001: a want of 2000 allows
    // 0.2 either way. Integers and doubles meet here too, so 1 matches 1.0.
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
  }
  if (got.is_array() && want.is_array()) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (!matches(got[i], want[i])) return false;
    return true;
  }
  if (got.is_object() && want.is_object()) {
    for (auto& [k, v] : want.items())
      if (!got.contains(k) || !matches(got[k], v)) return false;
    return true;
  }
  return got == want;
}

// One compact line; bytes that are not valid UTF-8 are replaced, where the default handler would
// throw.
std::string show(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void quiet(const yaml::Node&, std::string) {}

namespace {
bool nullWord(const std::string& s) { return s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Whether a text can stand unquoted inside a flow list or map and read back as itself.
bool plainInFlow(const std::string& s) {
  if (s.empty() || nullWord(s) || s.back() == ' ') return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (std::string_view("?,[]{}#&*!|>'\"%@`").find(s[0]) != std::string_view::npos || blank(s[0])) return false;
  // A dash or colon in front is syntax only with a blank or nothing after it, so -5 stays plain
  // and "- a" does not.
  if ((s[0] == '-' || s[0] == ':') && (s.size() == 1 || blank(s[1]))) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::string_view(",?[]{}").find(s[i]) != std::string_view::npos) return false;
    // A colon inside a word may stay, as in 10:30; before a blank, a comma, a closing bracket or
    // the end it would split a key from its value.
    if (s[i] == ':' && (i + 1 == s.size() || blank(s[i + 1]) || std::string_view(",]}").find(s[i + 1]) != std::string_view::npos))
      return false;
    if (s[i] == '#' && i > 0 && blank(s[i - 1])) return false;
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string singleQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

std::string doubleQuoted(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that the bytes of UTF-8 text from 0x80 up do not turn negative and pass for
  // control characters.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}
}  // namespace

// Only syntax decides here: the text 12 stays bare, while quoted always adds the quotes that make
// value read it as text.
std::string flowText(const std::string& s) { return plainInFlow(s) ? s : doubleQuoted(s); }
std::string quoted(const std::string& s) { return doubleQuoted(s); }

// Writes a node as one line of flow YAML, calling itself for list items, keys and values; what is
// neither list, map nor scalar becomes ~.
std::string flow(const yaml::Node& n) {
  if (n.IsSequence()) {
    std::string out = "[";
    for (size_t i = 0; i < n.size(); ++i) out += (i ? ", " : "") + flow(n[i]);
    return out + "]";
  }
  if (n.IsMap()) {
    std::string out = "{";
    bool first = true;
    for (auto kv : n) {
      out += (first ? "" : ", ") + flow(kv.first) + ": " + flow(kv.second);
      first = false;
    }
    return out + "}";
  }
  if (!n.IsScalar()) return "~";
  const std::string& s = n.Scalar();
  if (plainInFlow(s)) return s;
  // Single quotes have no escape for a line break or a tab, so a text with either is double
  // quoted.
  return s.find('\n') == std::string::npos && s.find('\t') == std::string::npos ? singleQuoted(s) : doubleQuoted(s);
}

}  // namespace dread::values
