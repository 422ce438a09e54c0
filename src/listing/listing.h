// The folder test and the folder listing: the only places that ask the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"
#include "listing/listing_watch.h"

// What the folder test found.
struct FolderCheck {
  enum class Kind {
    exists,
    missing,
    notAFolder,  // an entry that is not a folder (POSIX only: Windows asks for any entry)
    unreadable,  // the system refused to tell (`reason` says why)
  };
  Kind kind = Kind::missing;
  std::string reason;
};

// Tests the folder part (ending with a separator, or empty). A folder part holding "*" or "?"
// is missing without asking the file system.
FolderCheck checkFolder(std::string_view folderPart);

// Whether the folder part names an existing folder.
inline bool folderExists(std::string_view folderPart) {
  return checkFolder(folderPart).kind == FolderCheck::Kind::exists;
}

// How a listing ended: every entry read, or a failure with the system's reason. A listing
// that its watch stopped is not complete either, and has no reason.
struct ListingStatus {
  bool complete = true;
  std::string reason;
};

// What a listing gathers besides the names, for the answers a script reads, and who watches it.
struct ListingDetail {
  bool exactNames = false;  // names as the file system has them, control bytes not masked
  bool sizes = false;       // note the files of zero bytes (on POSIX a stat per listed name)
  std::vector<std::size_t> emptyNames;  // their indices in the list, rising
  ListingWatch* watch = nullptr;        // where given, told of the entries read, and obeyed
};

// Adds the names of the files that match the search path to the list, in the file system's
// order. Directories, hidden entries and entries that are not ordinary files are left out. A
// search that finds no folder or no match adds nothing and is complete; a folder that can't be
// read, or a read that fails part way, is not. Without `detail`, control bytes in names are
// masked where the platform masks them.
ListingStatus listFolder(std::string_view searchPath, NameList& names,
                         ListingDetail* detail = nullptr);

// What a folder's own entry says of when it last changed, for a run that reads a folder again
// only when it did: a file added, removed or renamed in it changes its stamp. `read` is false
// when the folder can't be asked. A stamp that isn't `settled` is too recent to rely on: a file
// system whose times are coarse could show the same stamp after a later change.
struct FolderStamp {
  bool read = false;
  bool settled = false;
  std::uint64_t parts[4] = {};

  bool sameAs(const FolderStamp& other) const {
    return read && other.read && parts[0] == other.parts[0] && parts[1] == other.parts[1] &&
           parts[2] == other.parts[2] && parts[3] == other.parts[3];
  }
};

// The stamp of the folder part (ending with a separator, or empty for the current folder).
FolderStamp folderStamp(std::string_view folderPart);

// Whether the path names an ordinary file of zero bytes: one that is gone is not empty, but a
// query that fails otherwise can't tell, and says why in `failure`.
struct EmptyFileAnswer {
  bool empty = false;
  std::string failure;
};
EmptyFileAnswer askEmptyFile(std::string_view path);

// A folder of a tree kept open while its subfolders are listed, so that each of them is
// opened by its name in it, as it was listed, and not by a path that a folder swapped for a
// link on the way could lead out of the tree. Defined by the platform; a platform that keeps
// none leaves it empty.
struct OpenFolder;
using FolderHandle = std::shared_ptr<const OpenFolder>;

// What listing one folder of a tree found.
struct ListedFolder {
  NameList names;                       // its files (those that match the pattern)
  std::vector<std::string> subfolders;  // the names of the folders in it, in any order
  // Which folder this is, whatever path led to it (device and inode on POSIX); 0 and 0 when
  // the platform can't tell. Compared to the folders above it, it tells a loop of links.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  ListingStatus status;  // a folder that can't be read has neither names nor subfolders
  std::vector<std::size_t> emptyNames;  // where asked for: the files of zero bytes, rising
  FolderHandle opened;  // where it has subfolders: the folder, open, to list them in it
};

// How the folders of a tree are listed.
struct TreeListing {
  std::string pattern;       // the files listed in every folder: the last part of a search path
  bool followLinks = false;  // links to folders are folders too
  bool exactNames = false;   // as ListingDetail's
  bool sizes = false;        // as ListingDetail's, into `emptyNames`
  ListingWatch* watch = nullptr;  // as ListingDetail's: one for every folder of the tree
};

// Lists the files of `folder` (a path that ends with a separator) as listFolder lists them,
// and its subfolders: hidden ones left out, links to folders only where `how` follows links.
// The folder's identity is set where the platform can tell it cheaply. Given the `parent`
// that the folder was listed in (its `opened`), the folder is opened by its last name in it,
// and where `how` doesn't follow links, a link found there in its place is not followed: the
// folder can't be read.
void listTreeFolder(const std::string& folder, const FolderHandle& parent, const TreeListing& how,
                    ListedFolder& listed);

// What a path names, for reading the paths of a command line. `unreadable` is a path whose
// test failed for another reason than its absence (access denied, an I/O error); the system's
// words for it go to `failure` where one is given.
enum class PathKind { missing, folder, file, other, unreadable };
PathKind pathKind(std::string_view path, std::string* failure = nullptr);

// Whether the text holds a control byte: 0 to 31, 127, and on their own or in UTF-8 the C1
// controls 128 to 159. Quick for the common name: only names with such bytes or with bytes
// from 128 up are looked at closely.
bool hasControlBytes(std::string_view text);

// The text with its control characters shown as "?", so that a name can neither break a
// report line nor send control sequences to a terminal: bytes 0 to 31 and 127, and the C1
// controls (U+0080 to U+009F in UTF-8 text, bytes 128 to 159 in text that is not UTF-8).
std::string maskControlBytes(std::string_view text);
