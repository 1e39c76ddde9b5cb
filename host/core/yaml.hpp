#pragma once
// The tree of a content file as the loaders and codecs read it: values with the
// place they are written at. A Document owns every value; a Node is a cheap
// view into it that stays valid while the document lives. An absent key gives
// an undefined node, so lookups chain without checks.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace dread::yaml {

// Where a value is written, counted from 0 (diagnostics add 1); -1 when unknown.
// `pos` is the byte offset of its first character (of its anchor or tag, when it
// has one) and `end` the offset just past its last, so that a tool can replace
// the value's text alone; a block list or map ends with its last item's text.
struct Mark {
  int pos = -1;
  int line = -1;
  int column = -1;
  int end = -1;
};

enum class Type : uint8_t { Undefined, Null, Scalar, Sequence, Map };

struct Data;
class Item;

class Node {
 public:
  Node() = default;
  explicit Node(const Data* d) : d_(d) {}

  inline Type type() const;
  bool IsDefined() const { return d_ != nullptr; }
  bool IsNull() const { return type() == Type::Null; }
  bool IsScalar() const { return type() == Type::Scalar; }
  bool IsSequence() const { return type() == Type::Sequence; }
  bool IsMap() const { return type() == Type::Map; }
  explicit operator bool() const { return IsDefined(); }
  // The text of a scalar; empty for anything else.
  inline const std::string& Scalar() const;
  inline yaml::Mark mark() const;
  yaml::Mark Mark() const { return mark(); }
  // True for a plain scalar, false for a quoted one or one with a tag.
  inline bool plain() const;
  // True for a list or map written in brackets or braces, false for a block one.
  inline bool flow() const;
  // Items of a list, entries of a map; 0 for anything else.
  inline size_t size() const;
  // An item of a list (undefined when out of range or not a list).
  inline Node operator[](size_t i) const;
  Node operator[](int i) const { return i < 0 ? Node() : (*this)[static_cast<size_t>(i)]; }
  // The value of the first entry whose key is the scalar `key` (undefined when absent).
  Node operator[](std::string_view key) const;
  Node operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  Node operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  // The same value (an alias shares the value of its anchor).
  bool is(const Node& other) const { return d_ == other.d_; }

  // Reads a scalar as a value, as a hand-written file means it; false when it is
  // not one (a bool takes true/false, yes/no, on/off, y/n in lower, upper or
  // capitalised case; an integer takes 0x hex and 0 octal as well).
  bool read(int32_t& out) const;
  bool read(float& out) const;
  bool read(double& out) const;
  bool read(bool& out) const;
  bool read(std::string& out) const;

  class iterator;
  iterator begin() const;
  iterator end() const;

  const Data* data() const { return d_; }

 private:
  const Data* d_ = nullptr;
};

// What iterating gives: the item itself for a list, `first` and `second` for a map.
class Item : public Node {
 public:
  Item() = default;
  Item(Node item, Node key, Node value) : Node(item), first(key), second(value) {}
  Node first;
  Node second;
};

struct Data {
  Type type = Type::Null;
  bool plain = true;
  bool flow = false;
  yaml::Mark mark;
  std::string scalar;
  // Items of a list; keys and values in turn for a map.
  const Data* const* kids = nullptr;
  uint32_t count = 0;
};

inline const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

inline Type Node::type() const { return d_ ? d_->type : Type::Undefined; }
inline const std::string& Node::Scalar() const { return d_ && d_->type == Type::Scalar ? d_->scalar : emptyText(); }
inline Mark Node::mark() const { return d_ ? d_->mark : yaml::Mark{}; }
inline bool Node::plain() const { return d_ && d_->plain; }
inline bool Node::flow() const { return d_ && d_->flow; }
inline size_t Node::size() const {
  if (!d_) return 0;
  if (d_->type == Type::Sequence) return d_->count;
  if (d_->type == Type::Map) return d_->count / 2;
  return 0;
}
inline Node Node::operator[](size_t i) const {
  if (!d_ || d_->type != Type::Sequence || i >= d_->count) return Node();
  return Node(d_->kids[i]);
}

class Node::iterator {
 public:
  using value_type = Item;
  using difference_type = std::ptrdiff_t;
  iterator() = default;
  iterator(const Data* d, uint32_t i) : d_(d), i_(i) {}
  Item operator*() const {
    if (d_->type == Type::Map) return Item(Node(), Node(d_->kids[2 * i_]), Node(d_->kids[2 * i_ + 1]));
    return Item(Node(d_->kids[i_]), Node(), Node());
  }
  iterator& operator++() {
    ++i_;
    return *this;
  }
  iterator operator++(int) {
    iterator t = *this;
    ++i_;
    return t;
  }
  bool operator==(const iterator& o) const { return i_ == o.i_ && d_ == o.d_; }
  bool operator!=(const iterator& o) const { return !(*this == o); }

 private:
  const Data* d_ = nullptr;
  uint32_t i_ = 0;
};

// Owns the values of one file (or of values made in code). Values are added
// bottom-up: the items of a list or map exist before it does.
class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Node root() const { return root_; }
  void setRoot(Node n) { root_ = n; }

  Node null(yaml::Mark m = {});
  Node scalar(std::string text, yaml::Mark m = {}, bool plain = true);
  Node sequence(const std::vector<Node>& items, yaml::Mark m = {}) { return sequence(items.data(), items.size(), m); }
  // `flow`: written in brackets or braces.
  Node sequence(const Node* items, size_t n, yaml::Mark m = {}, bool flow = false);
  // Keys and values in turn.
  Node map(const Node* keysAndValues, size_t n, yaml::Mark m = {}, bool flow = false);

  // A value of another document, with its places, made in this one (an alias's
  // value is copied where it is used).
  Node copy(Node n);

 private:
  Node container(Type t, const Node* kids, size_t n, yaml::Mark m, bool flow);
  Data& add();

  // Values in blocks that never move; a block per few thousand values.
  std::vector<std::unique_ptr<Data[]>> blocks_;
  size_t used_ = 0;  // of the last block
  size_t capacity_ = 0;
  std::pmr::monotonic_buffer_resource kids_;
  Node root_;
};

std::string_view typeName(Type t);  // "a list", "a map", "a text", "nothing"

}  // namespace dread::yaml
