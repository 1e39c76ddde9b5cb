/*
 * Holds the lookup, iteration and scalar conversion behind a Node, and the way a Document stores
 * the values those nodes point at. Building runs bottom-up: add() hands out a Data slot, the
 * factories fill it, and container() ties finished nodes together by copying their pointers.
 * Reading goes the other way, from a node down through kids. The read() overloads return false and
 * leave the output as it was when the text does not fit the type.
 */
#include "host/core/yaml.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>

namespace dread::yaml {

// A map keeps key and value side by side in kids, so the scan steps by two and the answer sits at
// i + 1: in {a: 1, b: 2}, key b is kids[2] and its value kids[3].
Node Node::operator[](std::string_view key) const {
  if (!d_ || d_->type != Type::Map) return Node();
  for (uint32_t i = 0; i < d_->count; i += 2) {
    const Data* k = d_->kids[i];
    if (k->type == Type::Scalar && k->scalar == key) return Node(d_->kids[i + 1]);
  }
  return Node();
}

Node::iterator Node::begin() const { return iterator(d_, 0); }
// A scalar, null or undefined node gets an end equal to begin, so a range-for over it runs zero
// times. A map counts entries: six kids make three steps.
Node::iterator Node::end() const {
  if (!d_ || (d_->type != Type::Sequence && d_->type != Type::Map)) return iterator(d_, 0);
  return iterator(d_, d_->type == Type::Map ? d_->count / 2 : d_->count);
}

// ---- scalars as values ---------------------------------------------------------

namespace {

// A trailing blank is allowed, a leading one is not (as a stream read without skipping).
std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && std::strchr(" \t\n\r\f\v", s.back())) s.remove_suffix(1);
  return s;
}

bool infinity(std::string_view s, bool& negative) {
  for (std::string_view w : {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})
    if (s == w) return negative = false, true;
  for (std::string_view w : {"-.inf", "-.Inf", "-.INF"})
    if (s == w) return negative = true, true;
  return false;
}
bool nan(std::string_view s) { return s == ".nan" || s == ".NaN" || s == ".NAN"; }

template <class F>
bool readFloat(const Node& n, F& out) {
  if (!n.IsScalar()) return false;
  const std::string& text = n.Scalar();
  const std::string_view s = trimEnd(text);
  // The characters a stream takes for a number: no hex, no words.
  bool plainNumber = !s.empty() && !std::strchr(" \t\n\r\f\v", s.front());
  for (char c : s)
    plainNumber = plainNumber && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
  if (plainNumber) {
    const std::string t(s);
    char* end = nullptr;
    errno = 0;
    const F v = std::is_same_v<F, float> ? static_cast<F>(std::strtof(t.c_str(), &end)) : static_cast<F>(std::strtod(t.c_str(), &end));
    // The whole text has to be used up, so 1.5.2 or 3e is refused. A value too large for F, such
    // as 1e999, comes back as infinity and is refused too: infinity has to be spelled .inf.
    if (end == t.c_str() + t.size() && end != t.c_str() && !std::isinf(v)) {
      out = v;
      return true;
    }
  }
  bool negative = false;
  if (infinity(text, negative)) {
    out = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    return true;
  }
  if (nan(text)) {
    out = std::numeric_limits<F>::quiet_NaN();
    return true;
  }
  return false;
}

}  // namespace

bool Node::read(int32_t& out) const {
  if (!IsScalar()) return false;
  const std::string_view s = trimEnd(d_->scalar);
  // strtoll skips leading blanks by itself, so they are turned away here.
  if (s.empty() || std::strchr(" \t\n\r\f\v", s.front())) return false;
  const std::string t(s);
  char* end = nullptr;
  errno = 0;
  // Base from the prefix: 0x hex, 0 octal, else decimal.
  const long long v = std::strtoll(t.c_str(), &end, 0);
  // Parsing in long long shows when 32 bits overflow: 3000000000 parses but is above 2147483647. A
  // number too long even for long long sets ERANGE, which is why errno was cleared first.
  if (end != t.c_str() + t.size() || errno == ERANGE || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool Node::read(float& out) const { return readFloat(*this, out); }
bool Node::read(double& out) const { return readFloat(*this, out); }

bool Node::read(bool& out) const {
  if (!IsScalar()) return false;
  const std::string& s = d_->scalar;
  // All lower, all upper, or a capital then lower case.
  bool lower = true, upper = true, capital = !s.empty() && std::isupper(static_cast<unsigned char>(s[0]));
  // The flags fall at the first letter that breaks them. Yes keeps capital, NO keeps upper, and
  // yEs loses all three and is refused.
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    lower = lower && !std::isupper(c);
    upper = upper && !std::islower(c);
    if (i > 0) capital = capital && !std::isupper(c);
  }
  if (!lower && !upper && !capital) return false;
  std::string l;
  for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> kNames[] = {{"y", "n"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}};
  for (const auto& [t, f] : kNames) {
    if (l == t) return out = true, true;
    if (l == f) return out = false, true;
  }
  return false;
}

bool Node::read(std::string& out) const {
  if (!IsScalar()) return false;
  out = d_->scalar;
  return true;
}

// ---- building ---------------------------------------------------------------------

Data& Document::add() {
  // Both counters start at 0, so the first call makes a block. Capacity runs 16, 32, 64 and on to
  // 4096. Growing blocks_ moves just the owning pointers, so a Data* held by a Node stays good.
  if (used_ == capacity_) {
    // Small for a value made in code, a few thousand at a time for a level.
    capacity_ = std::min<size_t>(4096, std::max<size_t>(16, 2 * capacity_));
    blocks_.push_back(std::make_unique<Data[]>(capacity_));
    used_ = 0;
  }
  return blocks_.back()[used_++];
}

Node Document::null(yaml::Mark m) {
  Data& d = add();
  d.type = Type::Null;
  d.mark = m;
  return Node(&d);
}

Node Document::scalar(std::string text, yaml::Mark m, bool plain) {
  Data& d = add();
  d.type = Type::Scalar;
  d.mark = m;
  d.plain = plain;
  d.scalar = std::move(text);
  return Node(&d);
}

// n counts kids, so a map of two entries passes 4. Map keys have to be defined nodes, since lookup
// reads a key's type with no null test.
Node Document::container(Type t, const Node* kids, size_t n, yaml::Mark m, bool flow) {
  Data& d = add();
  d.type = t;
  d.mark = m;
  d.flow = flow;
  d.count = static_cast<uint32_t>(n);
  if (n) {
    // The array is released with the Document. It is a copy, so the caller's items may go away
    // after the call, but the Data they point at must not.
    auto* arr = static_cast<const Data**>(kids_.allocate(n * sizeof(const Data*), alignof(const Data*)));
    for (size_t i = 0; i < n; ++i) arr[i] = kids[i].data();
    d.kids = arr;
  }
  return Node(&d);
}

Node Document::sequence(const Node* items, size_t n, yaml::Mark m, bool flow) {
  return container(Type::Sequence, items, n, m, flow);
}
Node Document::map(const Node* keysAndValues, size_t n, yaml::Mark m, bool flow) {
  return container(Type::Map, keysAndValues, n, m, flow);
}

Node Document::copy(Node n) {
  switch (n.type()) {
    case Type::Undefined: return Node();
    case Type::Null: return null(n.mark());
    case Type::Scalar: return scalar(n.Scalar(), n.mark(), n.plain());
    default: break;
  }
  std::vector<Node> kids;
  kids.reserve(n.data()->count);
  // Children are copied first because container() needs their finished nodes. A value reached
  // twice through an alias becomes two copies, so is() no longer holds between them.
  for (uint32_t i = 0; i < n.data()->count; ++i) kids.push_back(copy(Node(n.data()->kids[i])));
  return container(n.type(), kids.data(), kids.size(), n.mark(), n.flow());
}

std::string_view typeName(Type t) {
  switch (t) {
    case Type::Sequence: return "a list";
    case Type::Map: return "a map";
    case Type::Scalar: return "a text";
    default: return "nothing";
  }
}

}  // namespace dread::yaml
