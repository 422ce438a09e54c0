#include "app/folder_jobs.h"

#include "listing/listing.h"

namespace {

FolderJob searchJob(const Invocation& invocation) {
  FolderJob job;
  job.searchPath = invocation.searchPath;
  job.folderPart = invocation.folderPart;
  return job;
}

}  // namespace

std::vector<FolderJob> planFolders(const std::vector<std::string>& paths, const HostStyle& host) {
  std::vector<FolderJob> jobs;
  for (const std::string& typed : paths) {
    if (typed.empty()) {
      jobs.emplace_back();  // no search path, no folder part: the folder test fails
      continue;
    }
    // A file or a pattern without a folder is one of the current folder. (The Windows rules
    // take a pattern without a folder for a folder's name.)
    std::string path = typed;
    if (host.takesFileArguments && path.find(host.separator) == std::string::npos &&
        (path.find_first_of("*?") != std::string::npos || pathKind(path) == PathKind::file)) {
      path = std::string(".") + host.separator + path;
    }
    const std::size_t lastSeparator = path.rfind(host.separator);
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    const bool hasWildcards = path.find_first_of("*?", nameStart) != std::string::npos;
    const bool endsWithSeparator = nameStart == path.size();
    if (hasWildcards || endsWithSeparator) {
      jobs.push_back(searchJob(searchPathFor(path, host)));
      continue;
    }
    std::string failure;
    const PathKind kind = pathKind(path, &failure);
    if (kind == PathKind::folder) {
      jobs.push_back(searchJob(searchPathFor(path, host, true)));
    } else if (kind == PathKind::file && host.takesFileArguments) {
      const std::string folderPart = path.substr(0, nameStart);
      FolderJob* job = nullptr;
      for (FolderJob& earlier : jobs) {
        if (earlier.namedFiles && earlier.folderPart == folderPart) job = &earlier;
      }
      if (job == nullptr) {
        job = &jobs.emplace_back();
        job->namedFiles = true;
        job->folderPart = folderPart;
      }
      job->names.push_back(path.substr(nameStart));
    } else {
      // A name the pattern test takes for a pattern (it has a dot) that names nothing in a
      // folder that exists is a file named as it is typed: a missing one, not an empty match.
      const Invocation invocation = searchPathFor(path, host);
      const std::string folderPart = path.substr(0, nameStart);
      const bool fileName = folderPart.empty() ? path.find('.') != std::string::npos
                                               : invocation.folderPart == folderPart;
      const bool asked = kind == PathKind::missing || kind == PathKind::unreadable;
      if (asked && host.takesFileArguments && fileName &&
          pathKind(folderPart.empty() ? std::string(".") : folderPart) == PathKind::folder) {
        FolderJob& job = jobs.emplace_back();
        job.folderPart = folderPart;
        job.missingFile = typed;
        job.fileFailure = failure;
      } else {
        jobs.push_back(searchJob(invocation));
      }
    }
  }
  return jobs;
}
