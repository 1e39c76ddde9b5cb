#include "host/files/yamlfile.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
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

// The parser's complaints that mean a line does not line up with the lines above it.
bool aboutIndentation(const std::string& msg) {
  return msg == YAML::ErrorMsg::MAP_VALUE || msg == YAML::ErrorMsg::END_OF_MAP || msg == YAML::ErrorMsg::END_OF_SEQ ||
         msg == YAML::ErrorMsg::BLOCK_ENTRY || msg == YAML::ErrorMsg::TAB_IN_INDENTATION;
}

struct Line {
  int number = 0;   // 1-based
  int indent = 0;   // spaces before the first character
  int key = 0;      // column of the key, after any "- "
  bool item = false;
  std::string word;  // the key, or the first word
};

Line lineAt(const std::vector<std::string>& lines, size_t i) {
  Line l;
  l.number = static_cast<int>(i) + 1;
  const std::string& t = lines[i];
  size_t c = t.find_first_not_of(' ');
  if (c == std::string::npos) c = t.size();
  l.indent = static_cast<int>(c);
  l.item = c < t.size() && t[c] == '-' && (c + 1 == t.size() || t[c + 1] == ' ');
  while (c < t.size() && t[c] == '-' && (c + 1 == t.size() || t[c + 1] == ' ')) c = t.find_first_not_of(' ', c + 1);
  if (c == std::string::npos) c = t.size();
  l.key = static_cast<int>(c);
  const size_t end = t.find_first_of(":{[ ", c);
  l.word = t.substr(c, end == std::string::npos ? std::string::npos : end - c);
  return l;
}

bool blank(const std::string& t) {
  const size_t c = t.find_first_not_of(" \t\r");
  return c == std::string::npos || t[c] == '#';
}

}  // namespace

std::string indentationHint(std::string_view text, int line, int column, const std::string& parserMessage) {
  if (!aboutIndentation(parserMessage) || line < 1) return {};
  std::vector<std::string> lines;
  for (size_t i = 0, j; i <= text.size(); i = j + 1) {
    j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string l(text.substr(i, j - i));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
  }
  if (static_cast<size_t>(line) > lines.size()) return {};
  const size_t at = static_cast<size_t>(line) - 1;
  const std::string& t = lines[at];
  const size_t lead = t.find_first_not_of(" \t");
  if (t.substr(0, lead == std::string::npos ? t.size() : lead).find('\t') != std::string::npos ||
      parserMessage == YAML::ErrorMsg::TAB_IN_INDENTATION)
    return "bad indentation: line " + std::to_string(line) + " is indented with a tab; YAML indents with spaces only";
  if (blank(t)) return {};
  const Line here = lineAt(lines, at);
  // A value that holds ": " after the key's own is a new key to the parser.
  const size_t colon = t.find(": ", static_cast<size_t>(here.key));
  if (parserMessage == YAML::ErrorMsg::MAP_VALUE && colon != std::string::npos && column - 1 > static_cast<int>(colon))
    return "line " + std::to_string(line) + " ('" + here.word +
           "') holds a second ': ' after its key; a text that contains ': ' needs quotes";
  // The lines above that open the levels this one could belong to: the nearest
  // one, then each that stands further out than all below it.
  std::vector<Line> above;
  int outermost = 1 << 30, outermostKey = 1 << 30;
  for (size_t i = at; i-- > 0;) {
    if (blank(lines[i])) continue;
    Line l = lineAt(lines, i);
    if (!above.empty() && l.indent >= outermost && l.key >= outermostKey) continue;
    above.push_back(l);
    outermost = std::min(outermost, l.indent);
    outermostKey = std::min(outermostKey, l.key);
    if (l.indent == 0) break;
  }
  if (above.empty()) return {};
  const auto col = [](int c) { return "column " + std::to_string(c + 1); };
  const std::string where = "line " + std::to_string(line) + " ('" + here.word + "')";
  const Line& prev = above.front();
  if (here.item && prev.item && here.indent != prev.indent && here.indent < prev.key)
    return "bad indentation: the '- ' of " + where + " stands in " + col(here.indent) + ", but the item above it (line " +
           std::to_string(prev.number) + ") in " + col(prev.indent) + "; the items of one list stand in the same column";
  std::string keys;
  for (const Line& l : above)
    keys += (keys.empty() ? "" : ", ") + ("'" + l.word + "' (line " + std::to_string(l.number) + ") in " + col(l.key));
  return "bad indentation: " + where + " starts in " + col(here.key) + ", which lines up with no key above it: " + keys +
         "; the keys of one map stand in the same column, and what belongs to a key stands further in than the key";
}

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
    const std::string hint = indentationHint(text, e.mark.line + 1, e.mark.column + 1, e.msg);
    diags.push_back(diagAt(file, e.mark, hint.empty() ? e.msg : hint));
    return false;
  } catch (const YAML::Exception& e) {
    diags.push_back(diagAt(file, e.mark, e.msg));
    return false;
  }
  return checkYamlTree(doc, file, diags);
}

bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  YAML::Node& doc, Diagnostics& diags) {
  std::string bytes, error;
  if (!readContentFile(root, path, bytes, error)) {
    diags.push_back({path.string(), 0, 0, "cannot read " + what + ": " + error});
    return false;
  }
  return parseYamlText(bytes, path.string(), doc, diags);
}

}  // namespace dread
