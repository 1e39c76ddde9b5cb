#include "host/files/yamlfile.hpp"

#include <yaml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace dread {

namespace {

// Compares whole path parts, so /a/bc is not inside /a/b although the text begins alike. The root
// itself counts as inside. Both paths must already be canonical, since '..' and links are not
// resolved here.
bool inside(const std::filesystem::path& p, const std::filesystem::path& root) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

// libyaml's complaints that mean a line does not line up with the lines above
// it, or holds a ': ' where none may stand.
bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
bool colonMisplaced(const std::string& msg) { return startsWith(msg, "mapping values are not allowed"); }
bool tabbed(const std::string& msg) { return startsWith(msg, "found a tab character"); }
bool aboutIndentation(const std::string& msg) {
  return colonMisplaced(msg) || tabbed(msg) || startsWith(msg, "did not find expected key") ||
         startsWith(msg, "did not find expected '-' indicator");
}

// Columns are kept 0-based here; messages add one when they print them.
struct Line {
  int number = 0;   // 1-based
  int indent = 0;   // spaces before the first character
  int key = 0;      // column of the key, after any "- "
  bool item = false;
  std::string word;  // the key, or the first word
};

// For '  - name: x' the indent is 2, the dash makes it an item, the key column is 4 and the word
// is 'name'.
Line lineAt(const std::vector<std::string>& lines, size_t i) {
  Line l;
  l.number = static_cast<int>(i) + 1;
  const std::string& t = lines[i];
  size_t c = t.find_first_not_of(' ');
  if (c == std::string::npos) c = t.size();
  l.indent = static_cast<int>(c);
  // A dash counts as an item mark only before a space or at the end of the line, so '-5' and '---'
  // are not items.
  l.item = c < t.size() && t[c] == '-' && (c + 1 == t.size() || t[c + 1] == ' ');
  while (c < t.size() && t[c] == '-' && (c + 1 == t.size() || t[c + 1] == ' ')) c = t.find_first_not_of(' ', c + 1);
  // A line with nothing after its dash puts the key column at the end of the text.
  if (c == std::string::npos) c = t.size();
  l.key = static_cast<int>(c);
  const size_t end = t.find_first_of(":{[ ", c);
  l.word = t.substr(c, end == std::string::npos ? std::string::npos : end - c);
  if (l.word.empty()) l.word = t.substr(c, 16) + (t.size() > c + 16 ? "..." : "");  // a flow map or list
  return l;
}

// Comment lines count as blank too, since their column says nothing about the nesting.
bool blank(const std::string& t) {
  const size_t c = t.find_first_not_of(" \t\r");
  return c == std::string::npos || t[c] == '#';
}

}  // namespace

// Line and column are 1-based. An empty result means there is nothing better to say than the
// parser did. The more specific causes are tried first: a tab, a stray bracket, a second colon;
// comparing columns with the lines above comes last.
std::string indentationHint(std::string_view text, int line, int column, const std::string& parserMessage) {
  if (!aboutIndentation(parserMessage) || line < 1) return {};
  std::vector<std::string> lines;
  // The <= lets the end of the text produce a last line, even an empty one, because a parser may
  // report its error there.
  for (size_t i = 0, j; i <= text.size(); i = j + 1) {
    j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string l(text.substr(i, j - i));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
  }
  // A line number beyond the text gives no hint instead of an index out of range.
  if (static_cast<size_t>(line) > lines.size()) return {};
  const size_t at = static_cast<size_t>(line) - 1;
  const std::string& t = lines[at];
  const size_t lead = t.find_first_not_of(" \t");
  // Looks at the leading white space alone, so a tab later in the line is not blamed unless the
  // parser itself complained of one.
  if (t.substr(0, lead == std::string::npos ? t.size() : lead).find('\t') != std::string::npos ||
      tabbed(parserMessage))
    return "bad indentation: line " + std::to_string(line) + " is indented with a tab; YAML indents with spaces only";
  // Comes after the tab test, because a line holding nothing but a tab is blank as well.
  if (blank(t)) return {};
  // A stray closing bracket in a one-line map or list ends it early; the parser
  // then sees the rest as a badly placed key, which is not what went wrong.
  {
    int opened = 0, closed = 0;
    // Holds the quote character that opened the text, so brackets inside quotes are not counted
    // and a quote of the other kind does not end it.
    char quote = 0;
    for (char c : t) {
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{' || c == '[') {
        ++opened;
      } else if (c == '}' || c == ']') {
        ++closed;
      }
    }
    // 'size: [1, 2]]' opens 1 and closes 2. At least one opening is required, so a line that just
    // ends a list begun further up is not blamed.
    if (opened > 0 && closed > opened)
      return "line " + std::to_string(line) + " closes " + std::to_string(closed) + " brackets ('}' or ']') but opens only " +
             std::to_string(opened) + "; remove the stray closing bracket";
  }
  const Line here = lineAt(lines, at);
  // A value that holds ": " after the key's own is a new key to the parser.
  const size_t colon = t.find(": ", static_cast<size_t>(here.key));
  // In 'text: Note: run' the first colon is at index 4; an error at column 11 is index 10, which
  // lies beyond it. An error at or before the first colon is left to the column comparison.
  if (colonMisplaced(parserMessage) && colon != std::string::npos && column - 1 > static_cast<int>(colon))
    return "line " + std::to_string(line) + " ('" + here.word +
           "') holds a second ': ' after its key; a text that contains ': ' needs quotes";
  // The lines above that open the levels this one could belong to: the nearest
  // one, then each that stands further out than all below it.
  std::vector<Line> above;
  int outermost = 1 << 30, outermostKey = 1 << 30;
  for (size_t i = at; i-- > 0;) {
    if (blank(lines[i])) continue;
    Line l = lineAt(lines, i);
    // A line is kept if its indent or its key stands further out than those kept so far. Going up
    // through indents 4, 4, 2, 0, the second 4 is a sibling and is dropped when its key is no
    // further out.
    if (!above.empty() && l.indent >= outermost && l.key >= outermostKey) continue;
    above.push_back(l);
    outermost = std::min(outermost, l.indent);
    outermostKey = std::min(outermostKey, l.key);
    // Nothing can stand further out than column 0, so the search ends here.
    if (l.indent == 0) break;
  }
  if (above.empty()) return {};
  const auto col = [](int c) { return "column " + std::to_string(c + 1); };
  const std::string where = "line " + std::to_string(line) + " ('" + here.word + "')";
  const Line& prev = above.front();
  // With '  - a: 1' above, the dash is at 2 and the key at 4, so a dash at 1 or 3 gets this
  // message. A dash at 4 or further in could begin a nested list and gets the general one.
  if (here.item && prev.item && here.indent != prev.indent && here.indent < prev.key)
    return "bad indentation: the '- ' of " + where + " stands in " + col(here.indent) + ", but the item above it (line " +
           std::to_string(prev.number) + ") in " + col(prev.indent) + "; the items of one list stand in the same column";
  // Lists the candidate levels from the nearest line outwards, each with its line number and key
  // column.
  std::string keys;
  for (const Line& l : above)
    keys += (keys.empty() ? "" : ", ") + ("'" + l.word + "' (line " + std::to_string(l.number) + ") in " + col(l.key));
  return "bad indentation: " + where + " starts in " + col(here.key) + ", which lines up with no key above it: " + keys +
         "; the keys of one map stand in the same column, and what belongs to a key stands further in than the key";
}

// `bytes` is set only on success and `error` only on failure. The tests use the resolved path, and
// that same path is opened, so a link is judged by its target. An empty root skips the containment
// test.
bool readContentFile(const std::filesystem::path& root, const std::filesystem::path& path, std::string& bytes,
                     std::string& error) {
  namespace fs = std::filesystem;
  const std::string shown = path.string();
  // System calls end a path at the first NUL, so the file opened could differ from the one named.
  if (shown.find('\0') != std::string::npos) {
    error = "the path holds a NUL character";
    return false;
  }
  std::error_code ec;
  // Resolves links and '..', and fails for a path that does not exist.
  const fs::path real = fs::canonical(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  if (!root.empty()) {
    // The root is resolved too; otherwise a content folder reached through a link would not match
    // the real paths of its own files.
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec || !inside(real, realRoot)) {
      error = "it lies outside the content folder (its real path is " + real.string() + ")";
      return false;
    }
  }
  // Keeps out directories, and pipes or devices whose reading might not end.
  if (!fs::is_regular_file(real, ec)) {
    error = "it is not a regular file";
    return false;
  }
  // Binary mode keeps line endings as they are; indentationHint drops the '\r' itself.
  std::ifstream in(real, std::ios::binary);
  if (!in) {
    error = "it cannot be opened";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  // The input stream is tested, not `s`: an empty file sets the fail bit of `s`, yet is read
  // correctly as no bytes.
  if (in.bad()) {
    error = "reading it failed";
    return false;
  }
  bytes = std::move(s).str();
  return true;
}

}  // namespace dread

// ---- libyaml events into a yaml::Document ------------------------------------

namespace dread {

namespace {

// Stays 0-based like libyaml's mark; code that needs 1-based places adds one.
yaml::Mark markOf(const yaml_mark_t& m) {
  return {static_cast<int>(m.index), static_cast<int>(m.line), static_cast<int>(m.column)};
}

// The place of the first byte that is not UTF-8, or nothing.
std::optional<yaml::Mark> invalidUtf8(std::string_view text) {
  yaml::Mark m{0, 0, 0};
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    if (ok && len > 1) {
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
      uint32_t cp = c & (0xFF >> (len + 1));
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
      const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) return m;
    if (c == '\n') {
      ++m.line;
      m.column = 0;
    } else {
      ++m.column;
    }
    i += len;
  }
  return std::nullopt;
}

// The place of a byte offset, as libyaml counts it: lines from 0, columns in characters.
yaml::Mark markAt(std::string_view text, size_t offset) {
  yaml::Mark m{static_cast<int>(offset), 0, 0};
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++m.line, m.column = 0;
    else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++m.column;
  }
  return m;
}

// The event reader asks this only for plain scalars without a tag, so a quoted "null" stays text.
bool nullText(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Two keys are the same key when they mean the same value however written: every
// spelling of null is one null, and lists and maps are equal by their contents
// (maps whatever the order of their entries).
bool sameKey(const yaml::Node& a, const yaml::Node& b) {
  if (a.is(b)) return true;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case yaml::Type::Null: return true;
    case yaml::Type::Scalar: return a.Scalar() == b.Scalar();
    case yaml::Type::Sequence:
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!sameKey(a[i], b[i])) return false;
      return true;
    case yaml::Type::Map:
      if (a.size() != b.size()) return false;
      for (auto x : a) {
        bool found = false;
        for (auto y : b)
          if ((found = sameKey(x.first, y.first) && sameKey(x.second, y.second))) break;
        if (!found) return false;
      }
      return true;
    default: return false;
  }
}

// The error for a key that repeats `earlier`, in words that fit how it is written.
std::string repeatedKey(const yaml::Node& key, const yaml::Node& earlier) {
  if (key.IsScalar()) return "key '" + key.Scalar() + "' is given twice in this map";
  if (key.IsNull()) return "key null is given twice in this map (~, null and an empty key all mean null)";
  return std::string("this key, ") + (key.IsMap() ? "a map" : "a list") + ", equals the key on line " +
         std::to_string(earlier.mark().line + 1) + "; a key is given once in a map";
}

// Builds the tree from the parser's events and applies the refusals as it goes:
// nothing walks the finished tree again.
class EventReader {
 public:
  EventReader(yaml::Document& doc, const std::string& file, YamlLimits limits, Diagnostics& diags)
      : doc_(doc), file_(file), limits_(limits), diags_(diags) {}

  bool run(std::string_view text) {
    if (auto bad = invalidUtf8(text)) {
      fail(*bad, "the file is not UTF-8 text (an invalid byte here)");
      return false;
    }
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) {
      fail({}, "the YAML reader could not start");
      return false;
    }
    // An empty view may hold no pointer at all, which libyaml refuses.
    static const unsigned char kNothing[1] = {0};
    const auto* bytes = text.empty() ? kNothing : reinterpret_cast<const unsigned char*>(text.data());
    yaml_parser_set_input_string(&parser, bytes, text.size());
    bool ok = true, done = false;
    while (ok && !done) {
      yaml_event_t e;
      if (!yaml_parser_parse(&parser, &e)) {
        std::string msg = parser.problem ? parser.problem : "the text is not valid YAML";
        if (parser.context) msg += std::string(" (") + parser.context + ")";
        // The reader (characters the file may not hold) gives an offset, the others a place.
        const yaml::Mark at = parser.error == YAML_READER_ERROR ? markAt(text, parser.problem_offset)
                              : markOf(parser.problem ? parser.problem_mark : parser.context_mark);
        std::string hint = indentationHint(text, at.line + 1, at.column + 1, msg);
        fail(at, hint.empty() ? std::move(msg) : std::move(hint));
        ok = false;
        break;
      }
      ok = event(e, done);
      yaml_event_delete(&e);
    }
    yaml_parser_delete(&parser);
    // Repeated keys are found as each map closes; they are reported in file order.
    std::stable_sort(repeated_.begin(), repeated_.end(), [](const Diagnostic& a, const Diagnostic& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    diags_.insert(diags_.end() - static_cast<std::ptrdiff_t>(ok ? 0 : 1), repeated_.begin(), repeated_.end());
    if (ok && !rootSet_) doc_.setRoot(doc_.null());
    return ok;
  }

 private:
  struct Open {
    yaml::Type type;
    yaml::Mark mark;
    size_t first;  // its items' start in kids_
    uint64_t weight = 1;
    std::string anchor;
    uint64_t definition = 0;  // which definition of the anchor this is
    bool flow = false;
  };
  struct Anchor {
    yaml::Node node;
    yaml::Mark mark;
    uint64_t weight = 0;
    bool open = false;
    uint64_t definition = 0;
  };

  void fail(const yaml::Mark& m, std::string msg) { diags_.push_back(diagAt(file_, m, std::move(msg))); }

  // Where a value is written for a message: a list or map that is the value of a
  // map entry is shown at its key.
  yaml::Mark placeOf(const yaml::Mark& own, bool container) const {
    // In a map, keys and values alternate in kids_. An odd count means a key was just added and
    // its value is due, so the last entry is that key.
    if (container && !open_.empty() && open_.back().type == yaml::Type::Map && (kids_.size() - open_.back().first) % 2 == 1)
      return kids_.back().mark();
    return own;
  }

  // With nothing open the value is the document's root. Otherwise it joins the innermost list or
  // map and passes its weight up.
  void add(yaml::Node n, uint64_t weight) {
    if (open_.empty()) {
      doc_.setRoot(n);
      rootSet_ = true;
      return;
    }
    kids_.push_back(n);
    open_.back().weight += weight;
  }

  // A value the file writes (not one an alias repeats), for files held to a total.
  bool written(const yaml::Mark& at) {
    ++written_;
    return withinTotal(at);
  }
  bool withinTotal(const yaml::Mark& at) {
    if (written_ + aliased_ <= kMaxYamlValues || !limits_.capWritten) return true;
    if (limits_.unlessScene && (firstKey_ == "objects" || firstKey_ == "templates")) return true;
    fail(at, "the file holds more than " + std::to_string(kMaxYamlValues) +
                 " values (aliases count each time they are used); a file of this kind never needs that many");
    return false;
  }

  bool event(const yaml_event_t& e, bool& done) {
    const yaml::Mark at = markOf(e.start_mark);
    switch (e.type) {
      case YAML_DOCUMENT_START_EVENT:
        // A file is one document: what follows the first is an error, never silently dropped.
        if (documents_++ > 0) {
          fail(at, "a second YAML document starts here; a file holds one document");
          return false;
        }
        return true;
      case YAML_STREAM_END_EVENT:
        done = true;
        return true;
      case YAML_SCALAR_EVENT: {
        const auto& s = e.data.scalar;
        const std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
        if (open_.size() == 1 && open_[0].type == yaml::Type::Map && kids_.empty()) firstKey_ = text;
        if (!written(at)) return false;
        const bool plain = s.style == YAML_PLAIN_SCALAR_STYLE && !s.tag;
        yaml::Mark span = at;
        span.end = static_cast<int>(e.end_mark.index);
        yaml::Node n = plain && nullText(text) ? doc_.null(span) : doc_.scalar(std::string(text), span, plain);
        if (s.anchor) anchors_[reinterpret_cast<const char*>(s.anchor)] = {n, at, 1, false, ++definitions_};
        add(n, 1);
        return true;
      }
      case YAML_ALIAS_EVENT: {
        const auto it = anchors_.find(reinterpret_cast<const char*>(e.data.alias.anchor));
        if (it == anchors_.end()) {
          fail(at, "the referenced anchor is not defined");
          return false;
        }
        const Anchor& a = it->second;
        if (a.open) {
          fail(placeOf(a.mark, true), "an alias here refers to a value that contains it (cyclic aliases are refused)");
          return false;
        }
        aliased_ += a.weight;
        if (!withinTotal(at)) return false;
        if (aliased_ > kMaxYamlValues) {
          fail(at, "the file's aliases expand to more than " + std::to_string(kMaxYamlValues) +
                       " values (an alias counts each time it is used)");
          return false;
        }
        add(a.node, a.weight);
        return true;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (open_.size() >= static_cast<size_t>(kMaxYamlDepth)) {
          fail(placeOf(at, true), "lists and maps are nested deeper than " + std::to_string(kMaxYamlDepth) + " levels");
          return false;
        }
        if (!written(at)) return false;
        const yaml_char_t* anchor = e.type == YAML_SEQUENCE_START_EVENT ? e.data.sequence_start.anchor : e.data.mapping_start.anchor;
        Open o{e.type == YAML_SEQUENCE_START_EVENT ? yaml::Type::Sequence : yaml::Type::Map, at, kids_.size(), 1, {}, 0};
        o.flow = e.type == YAML_SEQUENCE_START_EVENT ? e.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE
                                                     : e.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE;
        if (anchor) {
          o.anchor = reinterpret_cast<const char*>(anchor);
          o.definition = ++definitions_;
          anchors_[o.anchor] = {yaml::Node(), at, 0, true, o.definition};
        }
        open_.push_back(std::move(o));
        return true;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        Open o = std::move(open_.back());
        open_.pop_back();
        const yaml::Node* kids = kids_.data() + o.first;
        const size_t n = kids_.size() - o.first;
        if (o.type == yaml::Type::Map) findRepeated(kids, n);
        // A flow list or map ends at its bracket; a block one with the text of its last item
        // (the parser's own end lies past the blank lines and comments that follow).
        o.mark.end = static_cast<int>(e.end_mark.index);
        if (!o.flow)
          for (size_t i = 0; i < n; ++i) o.mark.end = i == 0 ? kids[i].mark().end : std::max(o.mark.end, kids[i].mark().end);
        yaml::Node node = o.type == yaml::Type::Map ? doc_.map(kids, n, o.mark, o.flow) : doc_.sequence(kids, n, o.mark, o.flow);
        kids_.resize(o.first);
        // An anchor defined again inside its own list or map names the later value from then on.
        if (!o.anchor.empty())
          if (Anchor& a = anchors_[o.anchor]; a.definition == o.definition) a = {node, o.mark, o.weight, false, o.definition};
        add(node, o.weight);
        return true;
      }
      default:
        return true;
    }
  }

  void findRepeated(const yaml::Node* kids, size_t n) {
    for (size_t i = 2; i < n; i += 2) {
      for (size_t j = 0; j < i; j += 2)
        if (sameKey(kids[j], kids[i])) {
          repeated_.push_back(diagAt(file_, kids[i].mark(), repeatedKey(kids[i], kids[j])));
          break;
        }
    }
  }

  yaml::Document& doc_;
  const std::string& file_;
  YamlLimits limits_;
  Diagnostics& diags_;
  std::vector<Open> open_;
  std::vector<yaml::Node> kids_;  // items of every open list and map, innermost last
  std::unordered_map<std::string, Anchor> anchors_;
  std::vector<Diagnostic> repeated_;
  uint64_t aliased_ = 0;
  uint64_t written_ = 0;
  uint64_t definitions_ = 0;
  int documents_ = 0;
  std::string firstKey_;  // of the root map
  bool rootSet_ = false;
};

}  // namespace

bool parseYamlText(std::string_view text, const std::string& file, yaml::Document& doc, Diagnostics& diags,
                   YamlLimits limits) {
  return EventReader(doc, file, limits, diags).run(text);
}

bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  yaml::Document& doc, Diagnostics& diags, YamlLimits limits) {
  std::string bytes, error;
  if (!readContentFile(root, path, bytes, error)) {
    diags.push_back({path.string(), 0, 0, "cannot read " + what + ": " + error});
    return false;
  }
  return parseYamlText(bytes, path.string(), doc, diags, limits);
}

}  // namespace dread
