#include "app/run_tool.h"

#include <string>

#include "analysis/analysis.h"
#include "console/console.h"
#include "listing/listing.h"
#include "report/html_text.h"

namespace {

void writeFolderMessage(std::string_view before, std::string_view shownFolder,
                        std::string_view after, const Options& options) {
  writeText(before);
  writeText("\"");
  writeOutsideText(shownFolder, options.htmlOutput);
  writeText("\"");
  writeText(after);
  writeLineEnd();
}

}  // namespace

int runTool(std::string_view argumentText, const HostStyle& host) {
  setTextColour(COLOUR_LIGHT_GREY);
  if (argumentText.empty()) {
    writeUsage(host);
    return EXIT_USAGE;
  }

  const Invocation invocation = readArguments(argumentText, host);
  const Options& options = invocation.options;
  const std::string shownFolder =
      host.masksControlBytes ? maskControlBytes(invocation.folderPart) : invocation.folderPart;

  if (!folderExists(invocation.folderPart)) {
    writeFolderMessage("Error: folder ", shownFolder, " doesn't exist", options);
    return EXIT_NOTHING_TO_REPORT;
  }

  NameList names;
  listFolder(invocation.searchPath, names);
  if (names.empty()) {
    writeFolderMessage("No files found in ", shownFolder, "", options);
    return EXIT_NOTHING_TO_REPORT;
  }

  const int maxDepth = prepareNames(names, options, host.folding);
  if (maxDepth == 0) return EXIT_NOTHING_TO_REPORT;

  const DepthContext context{maxDepth, shownFolder, options, host.folding};
  for (int depth = 1; depth <= maxDepth; ++depth) {
    if (reportDepth(names, depth, context) == DepthOutcome::stopped) return EXIT_DONE;
  }

  if (options.htmlOutput) {
    writeText("</span>");
  } else {
    setTextColour(COLOUR_LIGHT_GREY);
  }
  return EXIT_DONE;
}
