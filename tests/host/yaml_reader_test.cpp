// The scene reader (libyaml events into a yaml::Document) against yaml-cpp,
// which reads every other content file: the same values at the same places, so
// that a message points at the same line and column whichever reader found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/files/scenefile.hpp"
#include "host/files/yamlfile.hpp"

namespace dread {
namespace {

namespace fs = std::filesystem;

// Opened in binary mode so that line endings reach both readers unchanged. A file that cannot be
// opened gives an empty text.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Marks count lines and columns from 0, messages from 1.
std::string where(const yaml::Mark& m) { return std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1); }

// Walks both trees side by side; the first difference is reported with its place.
void same(const YAML::Node& want, const yaml::Node& got, const std::string& path) {
  // The ASSERT macros below leave only the current call, so after a mismatch in one branch the
  // callers still go on to compare its siblings.
  const YAML::Mark wm = want.Mark();
  const yaml::Mark gm = got.mark();
  const std::string at = path + " @" + where(gm);
  if (want.IsNull()) {
    EXPECT_TRUE(got.IsNull()) << at << " should be null";
    return;  // an empty value's place differs between the readers (see NullValuesArePlacedAtTheirKey)
  }
  EXPECT_EQ(where({wm.pos, wm.line, wm.column}), where(gm)) << path;
  if (want.IsScalar()) {
    ASSERT_TRUE(got.IsScalar()) << at;
    EXPECT_EQ(want.Scalar(), got.Scalar()) << at;
  } else if (want.IsSequence()) {
    ASSERT_TRUE(got.IsSequence()) << at;
    // The sizes have to agree before the loop, which indexes both lists by the same i; in the map
    // branch the same check keeps g from running past its end.
    ASSERT_EQ(want.size(), got.size()) << at;
    for (size_t i = 0; i < want.size(); ++i) same(want[i], got[i], path + "[" + std::to_string(i) + "]");
  } else if (want.IsMap()) {
    ASSERT_TRUE(got.IsMap()) << at;
    ASSERT_EQ(want.size(), got.size()) << at;
    // Entries are paired by order and not looked up by key, so a difference in the order of keys
    // shows up too. Keys are compared like values, which also checks their places.
    auto g = got.begin();
    for (const auto& kv : want) {
      const yaml::Item e = *g++;
      same(kv.first, e.first, path + "/" + kv.first.Scalar() + "(key)");
      same(kv.second, e.second, path + "/" + kv.first.Scalar());
    }
  }
}

// Collects the YAML and JSON files below the listed folders; the JSON ones go through the YAML
// readers as well. A folder that does not exist makes the iterator throw, which fails the test.
std::vector<fs::path> yamlFiles() {
  std::vector<fs::path> out;
  const fs::path src(DREAD_SOURCE_DIR);
  for (const char* dir : {"content", "tests/content", "tests/fixtures/loaders", "fuzz/corpus"})
    for (const auto& e : fs::recursive_directory_iterator(src / dir))
      if (e.is_regular_file() && (e.path().extension() == ".yaml" || e.path().extension() == ".json"))
        out.push_back(e.path());
  return out;
}

TEST(YamlReader, ReadsEveryContentFileAsYamlCppDoes) {
  size_t compared = 0;
  for (const fs::path& p : yamlFiles()) {
    SCOPED_TRACE(p.string());
    const std::string text = readAll(p);
    YAML::Node want;
    try {
      want = YAML::Load(text);
    } catch (const YAML::Exception&) {
      continue;  // broken on purpose: the refusals below cover those
    }
    yaml::Document doc;
    Diagnostics diags;
    const bool read = parseYamlText(text, p.string(), doc, diags);
    Diagnostics cppDiags;
    // Where yaml-cpp can load a text, its tree check must reach the same verdict as the scene
    // reader. The trees are compared only if both accept the file.
    const bool cppRead = checkYamlTree(want, p.string(), cppDiags);
    EXPECT_EQ(read, cppRead);
    if (!read || !cppRead) continue;
    same(want, doc.root(), "");
    ++compared;
  }
  // Without this the test would pass even if no file had been compared.
  EXPECT_GT(compared, 20u) << "the content folders should hold many files";
}

// Text, the place and message expected ("" when it reads).
struct Case {
  const char* text;
  const char* error;
};

TEST(YamlReader, RefusesWhatTheLoadersRefuseAtTheSamePlace) {
  // The map, the list and its item take three levels, so the 62nd bracket opens level 65, the
  // first beyond the limit. The first bracket stands in column 8, which puts the 62nd in column
  // 69.
  std::string deep = "objects:\n  - name: deep\n    x: ";
  for (int i = 0; i < 70; ++i) deep += "[";
  for (int i = 0; i < 70; ++i) deep += "]";
  // The table holds the pointer from deep.c_str(), so deep must not change while the cases are in
  // use.
  const Case cases[] = {
      {"objects: &o [{name: a, children: *o}]", "t:1:24: error: an alias here refers to a value that contains it (cyclic aliases are refused)"},
      {"a: &x [1, *x]", "t:1:4: error: an alias here refers to a value that contains it (cyclic aliases are refused)"},
      {deep.c_str(), "t:3:69: error: lists and maps are nested deeper than 64 levels"},
      {"a: 1\nb: {c: 1, c: 2}\na: 3\n", "t:2:11: error: key 'c' is given twice in this map"},
      {"a: *nowhere\n", "t:1:4: error: the referenced anchor is not defined"},
      {"objects:\n  - name: [unclosed\n", "t:3:1: error: did not find expected ',' or ']' (while parsing a flow sequence)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    yaml::Document doc;
    Diagnostics diags;
    // The result is not checked, because a repeated key is reported as an error while the call
    // still returns true.
    parseYamlText(c.text, "t", doc, diags);
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().format(), c.error);
    // yaml-cpp and its tree check agree on the place, where yaml-cpp reads the text at all.
    try {
      YAML::Node n = YAML::Load(c.text);
      Diagnostics cpp;
      checkYamlTree(n, "t", cpp);
      ASSERT_FALSE(cpp.empty());
      EXPECT_EQ(cpp.front().line, diags.front().line);
      EXPECT_EQ(cpp.front().column, diags.front().column);
    } catch (const YAML::Exception&) {
    }
  }
}

TEST(YamlReader, ARepeatedKeyIsReportedAndTheTreeStillReads) {
  yaml::Document doc;
  Diagnostics diags;
  EXPECT_TRUE(parseYamlText("a: 1\nb: 2\na: 3\nb: 4\n", "t", doc, diags));
  ASSERT_EQ(diags.size(), 2u);
  EXPECT_EQ(diags[0].format(), "t:3:1: error: key 'a' is given twice in this map");
  EXPECT_EQ(diags[1].format(), "t:4:1: error: key 'b' is given twice in this map");
  EXPECT_EQ(doc.root()["a"].Scalar(), "1") << "the first entry of a key is the one read";
}

// Aliases are bounded by what they add; a large level written out in full is not.
TEST(YamlReader, AliasesThatMultiplyAreRefusedWhileLargeFilesRead) {
  // Each level lists the one before it ten times: a holds 10 values, b 100, and g would stand for
  // ten million, all from a few lines of text.
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  char prev = 'a';
  for (char c = 'b'; c <= 'g'; ++c, ++prev) {
    bomb += std::string(1, c) + ": &" + c + " [";
    for (int i = 0; i < 10; ++i) bomb += std::string(i ? ", " : "") + "*" + prev;
    bomb += "]\n";
  }
  yaml::Document doc;
  Diagnostics diags;
  EXPECT_FALSE(parseYamlText(bomb, "t", doc, diags));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_NE(diags[0].message.find("aliases expand to more than 200000 values"), std::string::npos);

  std::string big = "objects:\n";
  // Each object is a map holding a list and five scalars, seven values without the keys. That
  // makes 210000 in all, more than the limit for aliases, but written out in full.
  for (int i = 0; i < 30000; ++i) big += "  - {name: o" + std::to_string(i) + ", position: [1, 2, 3], tag: t}\n";
  yaml::Document bigDoc;
  Diagnostics none;
  EXPECT_TRUE(parseYamlText(big, "t", bigDoc, none));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(bigDoc.root()["objects"].size(), 30000u);
}

// yaml-cpp placed an empty value at whatever follows it (the next key, often on
// the next line); the scene reader places it just after its key's colon.
TEST(YamlReader, NullValuesArePlacedAtTheirKey) {
  Content content;
  Diagnostics diags;
  // The tag key takes columns 5 to 7 and its colon column 8, so the empty value is placed at 3:9
  // and not at layer on the next line. The scene is refused and the result is null.
  EXPECT_EQ(loadSceneText("objects:\n  - name: A\n    tag:\n    layer: 3\n", "s.yaml", "s", 0, content, diags), nullptr);
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].format(), "s.yaml:3:9: error: tag expects a text");
}

TEST(YamlReader, ScalarsReadAsYamlCppReadsThem) {
  // Includes the numbers just outside the 32-bit range on both sides, a number too large for a
  // float, and mixed spellings of the booleans.
  const char* texts[] = {"0", "-7", "+3", "0x1F", "010", "08", "2.5", "1e3", "-.5", "5.", ".inf", "-.Inf", ".nan", "1e99",
                         "2147483648", "-2147483649", "true", "False", "YES", "no", "On", "oFF", "y", "N", "tRUE", "abc",
                         "1.5.2", "0x", " 1", "1 "};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    // Both nodes are made straight from the text without parsing it, so the spaces in " 1" and "1
    // " reach the conversions.
    const YAML::Node want(t);
    yaml::Document doc;
    const yaml::Node got = doc.scalar(t);
    int32_t i = 0;
    float f = 0;
    bool b = false;
    int wi = 0;
    float wf = 0;
    bool wb = false;
    // First both readers must agree on whether the text converts at all; the values are compared
    // only where it does.
    EXPECT_EQ(YAML::convert<int>::decode(want, wi), got.read(i));
    if (got.read(i)) {
      EXPECT_EQ(wi, i);
    }
    const bool wantFloat = YAML::convert<float>::decode(want, wf);
    EXPECT_EQ(wantFloat, got.read(f));
    // NaN is not equal to itself, so for .nan only the success of the conversion is compared.
    if (wantFloat && !std::isnan(wf)) {
      EXPECT_EQ(wf, f);
    }
    EXPECT_EQ(YAML::convert<bool>::decode(want, wb), got.read(b));
    if (got.read(b)) {
      EXPECT_EQ(wb, b);
    }
  }
}

TEST(YamlReader, NullsAndQuotedTextsAreTold) {
  yaml::Document doc;
  Diagnostics diags;
  // Covers the three ways to write a null, which are nothing, a tilde and the plain word, and
  // three texts that resemble one: the word in quotes, an empty quoted text and an empty value
  // tagged as a string.
  ASSERT_TRUE(parseYamlText("a:\nb: ~\nc: null\nd: \"null\"\ne: ''\nf: !!str\n", "t", doc, diags));
  const yaml::Node r = doc.root();
  EXPECT_TRUE(r["a"].IsNull());
  EXPECT_TRUE(r["b"].IsNull());
  EXPECT_TRUE(r["c"].IsNull());
  EXPECT_TRUE(r["d"].IsScalar());
  EXPECT_EQ(r["d"].Scalar(), "null");
  EXPECT_TRUE(r["e"].IsScalar());
  EXPECT_TRUE(r["f"].IsScalar());
  EXPECT_FALSE(r["g"].IsDefined());
  EXPECT_FALSE(r["g"]["h"][3].IsDefined()) << "lookups chain through absent values";
  yaml::Document empty;
  EXPECT_TRUE(parseYamlText("", "t", empty, diags));
  EXPECT_TRUE(empty.root().IsNull());
  yaml::Document none;
  EXPECT_TRUE(parseYamlText(std::string_view(), "t", none, diags)) << "a view without a pointer is an empty file";
  EXPECT_TRUE(none.root().IsNull());
}

}  // namespace
}  // namespace dread
