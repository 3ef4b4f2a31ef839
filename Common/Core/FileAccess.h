#pragma once
// Which local files a document may read. Documents come from anywhere; a
// reference in one must not reach files of the user that merely lie on the
// same machine. A document reads only what lies in its own folder or below.

#include <string>

namespace vekt {

// The canonical path (symbolic links and ".." resolved) of the file at
// aPath when it exists and lies in the folder of the document named
// aDocumentPath (which need not exist), or below it; empty otherwise. Relative paths are taken
// from the working folder. Opening the returned path, not aPath, keeps a
// link swapped in between the check and the open from leading elsewhere.
std::string FileBesideDocument(const std::string& aPath, const std::string& aDocumentPath);
// The same for a folder given directly (which must exist).
std::string FileInFolder(const std::string& aPath, const std::string& aFolder);

}  // namespace vekt
