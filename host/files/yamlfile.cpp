#include "host/files/yamlfile.hpp"

#include <yaml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace dread {

namespace {

class TreeCheck {
 public:
  TreeCheck(const std::string& file, Diagnostics& diags) : file_(file), diags_(diags) {}

  // False when the tree cannot be walked (cyclic, too deep, too large); a
  // repeated key is reported and the walk goes on.
  bool run(const YAML::Node& doc) {
    visit(doc, doc.Mark());
    return !stop_;
  }

 private:
  void fail(const YAML::Mark& m, std::string msg) {
    diags_.push_back(diagAt(file_, m, std::move(msg)));
  }

  // `at` is where the value is written: an alias's own place is that of its anchor.
  void visit(const YAML::Node& n, const YAML::Mark& at) {
    if (stop_) return;
    if (!n.IsSequence() && !n.IsMap()) {
      count(at);
      return;
    }
    for (const YAML::Node& open : path_)
      if (open.is(n)) {
        fail(at, "an alias here refers to a value that contains it (cyclic aliases are refused)");
        stop_ = true;
        return;
      }
    if (path_.size() >= static_cast<size_t>(kMaxYamlDepth)) {
      fail(at, "lists and maps are nested deeper than " + std::to_string(kMaxYamlDepth) + " levels");
      stop_ = true;
      return;
    }
    count(at);
    path_.push_back(n);
    if (n.IsSequence()) {
      for (const auto& item : n) {
        visit(item, item.Mark());
        if (stop_) break;
      }
    } else {
      std::set<std::string> keys;
      for (const auto& kv : n) {
        if (kv.first.IsScalar() && !keys.insert(kv.first.Scalar()).second)
          fail(kv.first.Mark(), "key '" + kv.first.Scalar() + "' is given twice in this map");
        visit(kv.first, kv.first.Mark());
        if (!stop_) visit(kv.second, kv.second.IsScalar() || kv.second.IsNull() ? kv.second.Mark() : kv.first.Mark());
        if (stop_) break;
      }
    }
    path_.pop_back();
  }

  void count(const YAML::Mark& at) {
    if (++values_ > kMaxYamlValues) {
      fail(at, "the file expands to more than " + std::to_string(kMaxYamlValues) + " values (aliases count each time they are used)");
      stop_ = true;
    }
  }

  const std::string& file_;
  Diagnostics& diags_;
  std::vector<YAML::Node> path_;
  std::size_t values_ = 0;
  bool stop_ = false;
};

bool inside(const std::filesystem::path& p, const std::filesystem::path& root) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

template <class Tree>
bool loadInto(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what, Tree& doc,
              Diagnostics& diags) {
  std::string bytes, error;
  if (!readContentFile(root, path, bytes, error)) {
    diags.push_back({path.string(), 0, 0, "cannot read " + what + ": " + error});
    return false;
  }
  return parseYamlText(bytes, path.string(), doc, diags);
}

}  // namespace

bool checkYamlTree(const YAML::Node& doc, const std::string& file, Diagnostics& diags) {
  return TreeCheck(file, diags).run(doc);
}

bool readContentFile(const std::filesystem::path& root, const std::filesystem::path& path, std::string& bytes,
                     std::string& error) {
  namespace fs = std::filesystem;
  const std::string shown = path.string();
  if (shown.find('\0') != std::string::npos) {
    error = "the path holds a NUL character";
    return false;
  }
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  if (!root.empty()) {
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec || !inside(real, realRoot)) {
      error = "it lies outside the content folder (its real path is " + real.string() + ")";
      return false;
    }
  }
  if (!fs::is_regular_file(real, ec)) {
    error = "it is not a regular file";
    return false;
  }
  std::ifstream in(real, std::ios::binary);
  if (!in) {
    error = "it cannot be opened";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = "reading it failed";
    return false;
  }
  bytes = std::move(s).str();
  return true;
}

bool parseYamlText(std::string_view text, const std::string& file, YAML::Node& doc, Diagnostics& diags) {
  try {
    doc = YAML::Load(std::string(text));
  } catch (const YAML::DeepRecursion& e) {
    diags.push_back(diagAt(file, e.mark, "lists and maps are nested too deep (" + e.msg + ")"));
    return false;
  } catch (const YAML::ParserException& e) {
    diags.push_back(diagAt(file, e.mark, e.msg));
    return false;
  } catch (const YAML::Exception& e) {
    diags.push_back(diagAt(file, e.mark, e.msg));
    return false;
  }
  return checkYamlTree(doc, file, diags);
}

bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  YAML::Node& doc, Diagnostics& diags) {
  return loadInto(root, path, what, doc, diags);
}

}  // namespace dread

// ---- scene files: libyaml events into a yaml::Document ---------------------------

namespace dread {

namespace {

yaml::Mark markOf(const yaml_mark_t& m) {
  return {static_cast<int>(m.index), static_cast<int>(m.line), static_cast<int>(m.column)};
}

bool nullText(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Builds the tree from the parser's events and applies the refusals as it goes:
// nothing walks the finished tree again.
class EventReader {
 public:
  EventReader(yaml::Document& doc, const std::string& file, Diagnostics& diags) : doc_(doc), file_(file), diags_(diags) {}

  bool run(std::string_view text) {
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
        fail(markOf(parser.problem ? parser.problem_mark : parser.context_mark), std::move(msg));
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
  };
  struct Anchor {
    yaml::Node node;
    yaml::Mark mark;
    uint64_t weight = 0;
    bool open = false;
  };

  void fail(const yaml::Mark& m, std::string msg) { diags_.push_back(diagAt(file_, m, std::move(msg))); }

  // Where a value is written for a message: a list or map that is the value of a
  // map entry is shown at its key.
  yaml::Mark placeOf(const yaml::Mark& own, bool container) const {
    if (container && !open_.empty() && open_.back().type == yaml::Type::Map && (kids_.size() - open_.back().first) % 2 == 1)
      return kids_.back().mark();
    return own;
  }

  void add(yaml::Node n, uint64_t weight) {
    if (open_.empty()) {
      doc_.setRoot(n);
      rootSet_ = true;
      return;
    }
    kids_.push_back(n);
    open_.back().weight += weight;
  }

  bool event(const yaml_event_t& e, bool& done) {
    const yaml::Mark at = markOf(e.start_mark);
    switch (e.type) {
      case YAML_DOCUMENT_END_EVENT:  // only the first document counts
      case YAML_STREAM_END_EVENT:
        done = true;
        return true;
      case YAML_SCALAR_EVENT: {
        const auto& s = e.data.scalar;
        const std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
        const bool plain = s.style == YAML_PLAIN_SCALAR_STYLE && !s.tag;
        yaml::Node n = plain && nullText(text) ? doc_.null(at) : doc_.scalar(std::string(text), at, plain);
        if (s.anchor) anchors_[reinterpret_cast<const char*>(s.anchor)] = {n, at, 1, false};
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
        const yaml_char_t* anchor = e.type == YAML_SEQUENCE_START_EVENT ? e.data.sequence_start.anchor : e.data.mapping_start.anchor;
        Open o{e.type == YAML_SEQUENCE_START_EVENT ? yaml::Type::Sequence : yaml::Type::Map, at, kids_.size(), 1, {}};
        if (anchor) {
          o.anchor = reinterpret_cast<const char*>(anchor);
          anchors_[o.anchor] = {yaml::Node(), at, 0, true};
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
        yaml::Node node = o.type == yaml::Type::Map ? doc_.map(kids, n, o.mark) : doc_.sequence(kids, n, o.mark);
        kids_.resize(o.first);
        if (!o.anchor.empty()) anchors_[o.anchor] = {node, o.mark, o.weight, false};
        add(node, o.weight);
        return true;
      }
      default:
        return true;
    }
  }

  void findRepeated(const yaml::Node* kids, size_t n) {
    for (size_t i = 2; i < n; i += 2) {
      if (!kids[i].IsScalar()) continue;
      for (size_t j = 0; j < i; j += 2)
        if (kids[j].IsScalar() && kids[j].Scalar() == kids[i].Scalar()) {
          repeated_.push_back(diagAt(file_, kids[i].mark(), "key '" + kids[i].Scalar() + "' is given twice in this map"));
          break;
        }
    }
  }

  yaml::Document& doc_;
  const std::string& file_;
  Diagnostics& diags_;
  std::vector<Open> open_;
  std::vector<yaml::Node> kids_;  // items of every open list and map, innermost last
  std::unordered_map<std::string, Anchor> anchors_;
  std::vector<Diagnostic> repeated_;
  uint64_t aliased_ = 0;
  bool rootSet_ = false;
};

}  // namespace

bool parseYamlText(std::string_view text, const std::string& file, yaml::Document& doc, Diagnostics& diags) {
  return EventReader(doc, file, diags).run(text);
}

bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  yaml::Document& doc, Diagnostics& diags) {
  return loadInto(root, path, what, doc, diags);
}

yaml::Node copyYaml(const YAML::Node& n, yaml::Document& doc) {
  const YAML::Mark ym = n.Mark();
  const yaml::Mark m{ym.pos, ym.line, ym.column};
  if (!n.IsDefined()) return yaml::Node();
  if (n.IsScalar()) return doc.scalar(n.Scalar(), m, n.Tag() == "?");
  if (n.IsSequence()) {
    std::vector<yaml::Node> items;
    for (const auto& item : n) items.push_back(copyYaml(item, doc));
    return doc.sequence(items, m);
  }
  if (n.IsMap()) {
    std::vector<yaml::Node> kv;
    for (const auto& e : n) {
      kv.push_back(copyYaml(e.first, doc));
      kv.push_back(copyYaml(e.second, doc));
    }
    return doc.map(kv.data(), kv.size(), m);
  }
  return doc.null(m);
}

}  // namespace dread
