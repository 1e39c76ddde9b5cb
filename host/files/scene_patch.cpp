#include "host/files/scene_patch.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "host/core/yaml.hpp"
#include "host/files/content.hpp"
#include "host/files/output_file.hpp"
#include "host/files/yamlfile.hpp"

namespace dread {

namespace {

// A piece of the file replaced by new text; pieces never overlap.
struct Splice {
  size_t from, to;
  std::string text;
};

bool nullWord(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// A text that reads back as the same text when written bare, inside brackets or not.
bool plainSafe(std::string_view s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ' || s.back() == ':' || nullWord(s)) return false;
  if (std::strchr("?:,[]{}#&*!|>'\"%@`", s.front())) return false;
  if (s.front() == '-' && (s.size() == 1 || s[1] == ' ')) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr(",[]{}", c)) return false;
  return s.find(": ") == std::string_view::npos && s.find(" #") == std::string_view::npos;
}

std::string doubleQuoted(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') q += '\\', q += c;
    else if (c == '\n') q += "\\n";
    else if (c == '\t') q += "\\t";
    else if (u < 0x20) {
      const char hex[] = "0123456789abcdef";
      q += "\\x", q += hex[u >> 4], q += hex[u & 15];
    } else q += c;
  }
  return q + "\"";
}

std::string singleQuoted(std::string_view s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// How the old value was quoted, from its first character in the file.
char quoteOf(std::string_view text, const yaml::Node& old) {
  if (!old.IsDefined() || old.mark().pos < 0 || static_cast<size_t>(old.mark().pos) >= text.size()) return 0;
  const char c = text[static_cast<size_t>(old.mark().pos)];
  return c == '"' || c == '\'' ? c : 0;
}

// A scalar of the new value, written in the old one's quotes where it had them.
std::string scalarText(const yaml::Node& v, char quote) {
  if (v.IsNull()) return "null";
  const std::string& s = v.Scalar();
  if (!v.plain() && nullWord(s)) return quote == '\'' ? singleQuoted(s) : doubleQuoted(s);
  if (quote == '\'') return singleQuoted(s);
  if (quote == '"') return doubleQuoted(s);
  if (plainSafe(s)) return s;
  return doubleQuoted(s);
}

// A value in brackets and braces, on one line.
std::string flowText(const yaml::Node& v) {
  if (v.IsSequence()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + flowText(v[i]);
    return s + "]";
  }
  if (v.IsMap()) {
    std::string s = "{";
    bool first = true;
    for (auto kv : v) {
      s += (first ? "" : ", ") + flowText(kv.first) + ": " + flowText(kv.second);
      first = false;
    }
    return s + "}";
  }
  return scalarText(v, 0);
}

// A value in place of a block list or map that starts in `column`: items and keys
// on lines of their own at that column, each item's own value in brackets.
std::string blockText(const yaml::Node& v, int column, const std::string& eol) {
  const std::string lead = eol + std::string(static_cast<size_t>(std::max(column, 0)), ' ');
  std::string s;
  if (v.IsSequence() && v.size() > 0) {
    for (size_t i = 0; i < v.size(); ++i) s += (i ? lead : "") + "- " + flowText(v[i]);
    return s;
  }
  if (v.IsMap() && v.size() > 0) {
    bool first = true;
    for (auto kv : v) {
      s += (first ? "" : lead) + flowText(kv.first) + ": " + flowText(kv.second);
      first = false;
    }
    return s;
  }
  return flowText(v);
}

// The same value however written: 1 and 1.0, yes and true, null and ~.
bool sameScalar(const yaml::Node& a, const yaml::Node& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.Scalar() == b.Scalar()) return true;
  if (!a.plain() || !b.plain()) return false;
  // Integers as integers; other numbers as the floats the fields hold, so that
  // 0.8999999761581421 (a float shown in full) is the 0.9 the file writes.
  int32_t i = 0, j = 0;
  if (a.read(i) && b.read(j)) return i == j;
  float x = 0, y = 0;
  if (a.read(x) && b.read(y)) return x == y;
  bool p = false, q = false;
  return a.read(p) && b.read(q) && p == q;
}

class Patcher {
 public:
  Patcher(std::string_view text, const std::string& file, Diagnostics& diags)
      : text_(text), file_(file), diags_(diags), eol_(text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n") {}

  void error(const yaml::Node& at, std::string msg) { diags_.push_back(diagAt(file_, at.mark(), std::move(msg))); }
  void error(std::string msg) { diags_.push_back({file_, 0, 0, std::move(msg)}); }

  // Written through an anchor, an alias or a tag, where the value's text is not the value
  // alone: changing it would change every place that shares it. A value met through an alias
  // stands before its own key; an anchor or tag is the word before the value.
  bool indirect(const yaml::Node& n, const yaml::Node& key = {}) const {
    const int p = n.mark().pos;
    if (p < 0 || static_cast<size_t>(p) >= text_.size()) return true;
    if (key.IsDefined() && p < key.mark().end) return true;
    const char c = text_[static_cast<size_t>(p)];
    if (c == '&' || c == '*' || c == '!') return true;
    size_t i = static_cast<size_t>(p);
    while (i > 0 && (text_[i - 1] == ' ' || text_[i - 1] == '\n')) --i;
    size_t word = i;
    while (word > 0 && !std::strchr(" \n[{,", text_[word - 1])) --word;
    return word < i && (text_[word] == '&' || text_[word] == '!');
  }

  // The old value's text span, without the line breaks a block scalar ends with.
  std::pair<size_t, size_t> span(const yaml::Node& n) const {
    size_t from = static_cast<size_t>(n.mark().pos), to = static_cast<size_t>(std::max(n.mark().end, n.mark().pos));
    to = std::min(to, text_.size());
    while (to > from && (text_[to - 1] == '\n' || text_[to - 1] == '\r' || text_[to - 1] == ' ')) --to;
    return {from, to};
  }

  // Replaces `old` (the value of `key`) by `v`, touching only what differs.
  bool replace(const yaml::Node& key, const yaml::Node& old, const yaml::Node& v, std::vector<Splice>& out) {
    if (indirect(old, key)) {
      error(old, "this value is written with an anchor, an alias or a tag; change it by hand");
      return false;
    }
    const bool oldScalar = old.IsScalar() || old.IsNull(), newScalar = v.IsScalar() || v.IsNull();
    if (oldScalar && newScalar) {
      if (sameScalar(old, v)) return true;
      auto [from, to] = span(old);
      if (old.IsNull() && from == to) return insertAfterColon(key, " " + scalarText(v, 0), out);
      out.push_back({from, to, scalarText(v, quoteOf(text_, old))});
      return true;
    }
    if (old.IsSequence() && v.IsSequence() && old.size() == v.size()) {
      for (size_t i = 0; i < v.size(); ++i)
        if (!replace(key, old[i], v[i], out)) return false;
      return true;
    }
    if (old.IsMap() && v.IsMap() && old.size() == v.size()) {
      bool sameKeys = true;
      for (auto kv : v) sameKeys = sameKeys && kv.first.IsScalar() && old[kv.first.Scalar()].IsDefined();
      if (sameKeys) {
        for (auto kv : old)
          if (!replace(kv.first, kv.second, v[kv.first.Scalar()], out)) return false;
        return true;
      }
    }
    auto [from, to] = span(old);
    if (old.IsNull() && from == to) return insertAfterColon(key, " " + flowText(v), out);
    const bool block = (old.IsSequence() || old.IsMap()) && !old.flow();
    out.push_back({from, to, block ? blockText(v, old.mark().column, eol_) : flowText(v)});
    return true;
  }

  // Text right after the ':' that follows `key` (for a key whose value is written empty).
  bool insertAfterColon(const yaml::Node& key, std::string text, std::vector<Splice>& out) {
    size_t at = key.IsDefined() ? static_cast<size_t>(std::max(key.mark().end, 0)) : text_.size();
    while (at < text_.size() && text_[at] == ' ') ++at;
    if (at >= text_.size() || text_[at] != ':') {
      error(key, "cannot find where this key's value is written");
      return false;
    }
    out.push_back({at + 1, at + 1, std::move(text)});
    return true;
  }

  // Adds `field: value` at the end of the map `m`, in its style.
  bool add(const yaml::Node& m, const yaml::Node& key, const std::string& field, const yaml::Node& v,
           std::vector<Splice>& out) {
    if (indirect(m, key)) {
      error(m, "this map is written with an anchor, an alias or a tag; add '" + field + "' by hand");
      return false;
    }
    const std::string entry = keyText(field) + ": " + flowText(v);
    if (m.flow()) {
      if (m.size() == 0) {
        auto [from, to] = span(m);
        out.push_back({from, to, "{" + entry + "}"});
        return true;
      }
      const size_t last = static_cast<size_t>(lastValue(m).mark().end);
      out.push_back({last, last, ", " + entry});
      return true;
    }
    // A block map: a line of its own after the last entry's, at its keys' column.
    const size_t end = static_cast<size_t>(std::max(m.mark().end, 0));
    size_t at = end;
    if (at == 0 || text_[at - 1] != '\n') {
      const size_t nl = text_.find('\n', at);
      at = nl == std::string_view::npos ? text_.size() : nl + 1;
    }
    const std::string line = std::string(static_cast<size_t>(std::max(m.mark().column, 0)), ' ') + entry + eol_;
    out.push_back({at, at, (at == text_.size() && !text_.empty() && text_.back() != '\n' ? eol_ : "") + line});
    return true;
  }

  // A key as the file writes it (quoted where it must be).
  std::string keyText(const std::string& field) { return scalarText(keys_.scalar(field), 0); }

  static yaml::Node lastValue(const yaml::Node& m) {
    yaml::Node last;
    for (auto kv : m) last = kv.second;
    return last;
  }

 private:
  std::string_view text_;
  const std::string& file_;
  Diagnostics& diags_;
  std::string eol_;  // the file's own line ends, for the lines it gains
  yaml::Document keys_;
};

// The object at `path` in the list `objects` (the first of each name, as paths resolve).
yaml::Node findObject(const yaml::Node& objects, std::string_view path) {
  yaml::Node list = objects, found;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    found = yaml::Node();
    for (auto item : list)
      if (item.IsMap() && item["name"].IsScalar() && item["name"].Scalar() == name) {
        found = item;
        break;
      }
    if (!found) return found;
    list = found["children"];
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return found;
}

// The key node of `name` in the map `m`.
yaml::Node keyOf(const yaml::Node& m, std::string_view name) {
  for (auto kv : m)
    if (kv.first.IsScalar() && kv.first.Scalar() == name) return kv.first;
  return yaml::Node();
}

bool patchOne(std::string_view text, const std::string& file, const SceneEdit& e, std::string& out, Diagnostics& diags) {
  yaml::Document doc, value;
  Diagnostics syntax;
  if (!parseYamlText(text, file, doc, syntax) || !syntax.empty()) {
    diags.insert(diags.end(), syntax.begin(), syntax.end());
    return false;
  }
  Diagnostics bad;
  if (!parseYamlText(e.value, "the new value of " + e.field, value, bad) || !bad.empty()) {
    diags.push_back({file, 0, 0, "the new value of " + e.object + " " + e.component + "." + e.field + " is not YAML: " +
                                     (bad.empty() ? std::string("?") : bad.front().message)});
    return false;
  }
  Patcher p(text, file, diags);
  const yaml::Node object = findObject(doc.root()["objects"], e.object);
  if (!object) {
    p.error("the object '" + e.object + "' is not written in this file (made at run time, or from a template?)");
    return false;
  }
  std::vector<Splice> splices;
  yaml::Node target = object, targetKey;
  if (!e.component.empty()) {
    // The component's entry: `- Type`, `- Type: {fields}`, or `- Type:` with a block of fields.
    yaml::Node entry, fields, typeKey;
    int seen = 0;
    for (auto c : object["components"]) {
      yaml::Node type = c.IsScalar() ? yaml::Node(c) : c.IsMap() && c.size() == 1 ? (*c.begin()).first : yaml::Node();
      if (!type.IsScalar() || type.Scalar() != e.component || seen++ != e.occurrence) continue;
      entry = c;
      typeKey = type;
      fields = c.IsMap() ? (*c.begin()).second : yaml::Node();
      break;
    }
    if (!entry) {
      p.error(object, "the object '" + e.object + "' has no " + e.component + " written in this file" +
                          (e.occurrence ? " (number " + std::to_string(e.occurrence + 1) + " of its type)" : ""));
      return false;
    }
    const std::string pair = " {" + p.keyText(e.field) + ": " + flowText(value.root()) + "}";
    if (entry.IsScalar()) {
      // A bare type gets its first field in braces.
      if (p.indirect(entry)) {
        p.error(entry, "this component is written with an anchor or an alias; change it by hand");
        return false;
      }
      const size_t end = static_cast<size_t>(entry.mark().end);
      splices.push_back({end, end, ":" + pair});
    } else if (fields.IsNull()) {
      const auto [from, to] = p.span(fields);
      if (from == to) {
        if (!p.insertAfterColon(typeKey, pair, splices)) return false;
      } else {
        splices.push_back({from, to, pair.substr(1)});
      }
    } else if (!fields.IsMap()) {
      p.error(fields, e.component + " is written with something other than a map of fields");
      return false;
    } else if (p.indirect(fields, typeKey)) {
      p.error(fields, "these fields are written with an anchor, an alias or a tag; change them by hand");
      return false;
    } else {
      target = fields;
      targetKey = typeKey;
    }
  }
  if (splices.empty()) {
    const yaml::Node old = target[e.field];
    if (old.IsDefined()) {
      if (!p.replace(keyOf(target, e.field), old, value.root(), splices)) return false;
    } else if (!p.add(target, targetKey, e.field, value.root(), splices)) {
      return false;
    }
  }
  std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.from < b.from; });
  std::string result;
  size_t at = 0;
  for (const Splice& s : splices) {
    result.append(text.substr(at, s.from - at));
    result += s.text;
    at = s.to;
  }
  result.append(text.substr(at));
  // A patch that does not read back is a fault of this file's writer, never saved.
  yaml::Document check;
  Diagnostics again;
  if (!parseYamlText(result, file, check, again) || !again.empty()) {
    p.error("writing " + e.component + "." + e.field + " would break the file (" +
            (again.empty() ? std::string("?") : again.front().message) + "); it is left as it was");
    return false;
  }
  out = std::move(result);
  return true;
}

}  // namespace

std::string sceneString(std::string_view text) { return plainSafe(text) ? std::string(text) : doubleQuoted(text); }

bool patchSceneText(std::string_view text, const std::string& file, const std::vector<SceneEdit>& edits, std::string& out,
                    Diagnostics& diags) {
  std::string current(text);
  for (const SceneEdit& e : edits) {
    std::string next;
    if (!patchOne(current, file, e, next, diags)) return false;
    current = std::move(next);
  }
  out = std::move(current);
  return true;
}

bool saveSceneEdits(const std::filesystem::path& path, const std::vector<SceneEdit>& edits, Diagnostics& diags) {
  std::string bytes, error;
  if (!readContentFile({}, path, bytes, error)) {
    diags.push_back({path.string(), 0, 0, "cannot read the scene file: " + error});
    return false;
  }
  std::string patched;
  if (!patchSceneText(bytes, path.string(), edits, patched, diags)) return false;
  if (patched == bytes) return true;
  if (!writeOutputFile(path, patched, "the scene file", error)) {
    diags.push_back({path.string(), 0, 0, error});
    return false;
  }
  return true;
}

}  // namespace dread
