/*
 * Checks that a header can be put in front of a finished body with the same resulting bytes,
 * whatever room was kept for it beforehand.
 */
#include "report/markers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DepthReport, PrependsIntoTheRoomKeptOrBeyondIt) {
  const auto header = [](const std::string& text) {
    DepthReport report;
    report.addText(text);
    report.addLineBreak();
    return report;
  };
  struct Case {
    const char* what;
    std::size_t room;
    std::string header;
  };
  // The header takes 16 bytes: 14 characters and the line break's \r\n.
  const Case cases[] = {
      {"no room", 0, "- 2 sequences:"},
      {"more room than the header takes", 64, "- 2 sequences:"},
      {"exactly the header's room", 16, "- 2 sequences:"},
      {"less room than the header takes", 4, "- 2 sequences:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DepthReport body;
    body.keepRoomInFront(c.room);
    body.addText("a\xff");
    body.addMarker(MARK_NUMBER);
    body.addOwnText("..");
    body.addNumber(Number(-7), 3);
    body.prepend(header(c.header));
    // The text's own ff is doubled, which keeps it apart from the marker ff 01 after it. The width
    // of 3 counts digits without the sign, so -7 becomes -007.
    EXPECT_EQ(body.encoded(), c.header + "\r\na\xff\xff\xff\x01..-007");
  }
}

}  // namespace
