#include <gtest/gtest.h>

#include "host/core/timeline.hpp"

using namespace dread;

// A text that is not UTF-8 (from a scene or a playtest) must not end the run in the JSON writer.
TEST(Timeline, JsonOfTextThatIsNotUtf8HasReplacementCharacters) {
  TimelineEvent e;
  e.kind = "text";
  e.subject = "Label\xff";
  e.detail = "caf\xe9";
  e.data = std::string("\xc3\x28");
  std::string line;
  ASSERT_NO_THROW(line = Timeline::formatJson(e));
  EXPECT_EQ(line, "{\"detail\":\"caf\xef\xbf\xbd\",\"frame\":0,\"kind\":\"text\",\"subject\":\"Label\xef\xbf\xbd\",\"t\":0.0,"
                  "\"value\":\"\xef\xbf\xbd(\"}");
}
