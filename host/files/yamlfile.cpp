#include "host/files/yamlfile.hpp"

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
    // The reader stops long before our own walk would; say the limit that holds.
    diags.push_back(diagAt(file, e.mark, "lists and maps are nested deeper than " + std::to_string(kMaxYamlDepth) + " levels"));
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
  std::string bytes, error;
  if (!readContentFile(root, path, bytes, error)) {
    diags.push_back({path.string(), 0, 0, "cannot read " + what + ": " + error});
    return false;
  }
  return parseYamlText(bytes, path.string(), doc, diags);
}

}  // namespace dread
