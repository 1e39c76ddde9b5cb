// The one YAML reader that every file goes through (host/files/yamlfile.hpp):
// the inputs of the public YAML test suite and of attacks that it once got wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files/yamlfile.hpp"

using namespace dread;

namespace {

std::vector<std::string> errorsOf(const std::string& text, YamlLimits limits = kSceneLimits) {
  yaml::Document doc;
  Diagnostics diags;
  parseYamlText(text, "f.yaml", doc, diags, limits);
  std::vector<std::string> out;
  for (const auto& d : diags) out.push_back(d.format());
  return out;
}

}  // namespace

TEST(YamlReader, ReadsToTheEndOfTheStream) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"---\nkey: value\n... invalid\n", {"f.yaml:3:5: error: did not find expected <document start>"}},
      {"[ a, b, c ] ]\n", {"f.yaml:1:13: error: did not find expected <document start>"}},
      {"word1  # comment\nword2\n", {"f.yaml:2:1: error: did not find expected <document start>"}},
      {"{\"objects\": []}}\n", {"f.yaml:1:16: error: did not find expected <document start>"}},
      {"objects: []\n---\nobjects: [{name: a}]\n",
       {"f.yaml:2:1: error: a second YAML document starts here; a file holds one document"}},
      {"objects: []\n...\n---\nobjects: []\n", {"f.yaml:3:1: error: a second YAML document starts here; a file holds one document"}},
      // One document, with its own markers, is one document.
      {"%YAML 1.1\n---\nobjects: []\n...\n", {}},
      {"---\nobjects: []\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorsOf(c.text), c.errors);
  }
}

TEST(YamlReader, AnAnchorRedefinedInsideItsOwnListNamesTheLaterValue) {
  yaml::Document doc;
  Diagnostics diags;
  ASSERT_TRUE(parseYamlText("- &a [ &a x ]\n- *a\n", "f.yaml", doc, diags));
  ASSERT_TRUE(diags.empty());
  const yaml::Node root = doc.root();
  ASSERT_EQ(root.size(), 2u);
  EXPECT_TRUE(root[0].IsSequence());
  ASSERT_TRUE(root[1].IsScalar());
  EXPECT_EQ(root[1].Scalar(), "x");
}

TEST(YamlReader, KeysThatMeanTheSameValueAreTheSameKey) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"~: 1\nnull: 2\n", {"f.yaml:2:1: error: key null is given twice in this map (~, null and an empty key all mean null)"}},
      {"? [a, b]\n: 1\n? [a, b]\n: 2\n",
       {"f.yaml:3:3: error: this key, a list, equals the key on line 1; a key is given once in a map"}},
      {"{p: 1, q: 2}: 1\n{q: 2, p: 1}: 2\n",
       {"f.yaml:2:1: error: this key, a map, equals the key on line 1; a key is given once in a map"}},
      // A quoted null is a text, and lists differing in one item are different keys.
      {"~: 1\n\"null\": 2\n", {}},
      {"? [a, b]\n: 1\n? [a, c]\n: 2\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorsOf(c.text), c.errors);
  }
}

TEST(YamlReader, ASmallFileIsHeldToTheValueLimitForAllItHolds) {
  std::string many = "steps:\n";
  for (int i = 0; i < 25000; ++i) many += "  - [a, b, c, d, e, f, g, h, i]\n";
  const std::string refused =
      "error: the file holds more than 200000 values (aliases count each time they are used); a file of this kind never "
      "needs that many";
  EXPECT_EQ(errorsOf(many, kSmallFileLimits), std::vector<std::string>{"f.yaml:20001:24: " + refused});
  // A scene grows with its level: what it writes is bounded by its size alone.
  EXPECT_TRUE(errorsOf(many).empty());
  // Read before its kind is known, a file is held to the limit unless it starts as a scene does.
  EXPECT_EQ(errorsOf(many, kUnknownFileLimits), std::vector<std::string>{"f.yaml:20001:24: " + refused});
  std::string level = "objects:\n";
  for (int i = 0; i < 25000; ++i) level += "  - [a, b, c, d, e, f, g, h, i]\n";
  EXPECT_TRUE(errorsOf(level, kUnknownFileLimits).empty());
}
