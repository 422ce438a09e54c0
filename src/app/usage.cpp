/*
 * Writes the short usage text to whichever stream is current, in light grey with the parts to type
 * or notice in bright white. The caller picks the stream and sets light grey first; UsageWriter
 * then follows the colour from piece to piece.
 */
#include <string_view>

#include "app/command_line.h"
#include "console/console.h"

namespace {

constexpr std::string_view indent = "         ";  // nine spaces

// Writes the pieces of the usage text, setting each piece's colour where it changes.
class UsageWriter {
 public:
  // A colour is sent only when it differs from the last one, so neighbouring pieces in one colour
  // cost a single change. This holds only while nothing else sets the colour in between.
  void piece(int colour, std::string_view text) {
    if (colour != colour_) {
      setTextColour(colour);
      colour_ = colour;
    }
    writeText(text);
  }
  void lineEnd() { writeLineEnd(); }

 private:
  int colour_ = COLOUR_LIGHT_GREY;  // in force when the usage text starts
};

}  // namespace

void writeUsage(const HostStyle& host) {
  constexpr int plain = COLOUR_LIGHT_GREY;
  constexpr int bright = COLOUR_BRIGHT_WHITE;
  UsageWriter out;
  out.piece(plain, "Usage:");
  out.lineEnd();
  out.piece(bright, indent);
  out.piece(bright, host.usageCommand);
  out.lineEnd();
  out.piece(plain, "Options:");
  out.lineEnd();
  out.piece(plain, indent);
  out.piece(bright, "-a");
  out.piece(plain, " sums-up ");
  out.piece(bright, "a");
  out.piece(plain, "ll sequences even complete ones (no missing elements)");
  out.lineEnd();
  out.piece(plain, "");
  out.lineEnd();
  out.piece(plain, indent);
  out.piece(bright, "-h");
  out.piece(plain, " forces ");
  out.piece(bright, "h");
  out.piece(plain, "tml output of the colors. In this mode, use the");
  out.lineEnd();
  out.piece(plain, indent);
  out.piece(plain, "command as is: \"");
  out.piece(plain, host.usageExample);
  out.piece(bright, " > listing.htm");
  // Back to plain here, so the text ends in the light grey it began with, whether or not the hint
  // below follows.
  out.piece(plain, "\"");
  out.lineEnd();
  if (host.messagesOnStandardError) {
    out.piece(plain, "Try \"");
    out.piece(plain, host.programName);
    out.piece(plain, " --help\" for every option.");
    out.lineEnd();
  }
}
