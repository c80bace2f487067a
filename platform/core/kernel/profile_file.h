// Reading a profile file within a size limit, and replacing it atomically
// under a lock, so that a crash or a second writer never leaves it half
// written.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// Reads past this many bytes are not made: the rest of a larger file counts
// as absent, and such a file is never rewritten (that would cut it short).
constexpr std::size_t kMaxProfileBytes = 1024 * 1024;

enum class ProfileRead {
    Missing,   // no such file
    Complete,  // the whole file is in the content
    Partial,   // too large, unreadable or not a regular file: content is what could be read
};

// problem, when given, says why a Partial read is partial ("it is a
// directory"), for a message the user can act on.
ProfileRead ReadProfileFile(const std::string& path, std::string* content, std::string* problem = nullptr);

// Under an exclusive lock on the folder where the file lives, reads the file,
// lets edit make the new content from the old and puts the result in place by
// rename. A file that is a link is written through it: its target is replaced
// in the target's folder and the link kept; a link that leads nowhere is
// refused. True only when the file holds the new content (or needed no
// change).
bool ReplaceProfileFile(const std::string& directory, const std::string& file,
                        const std::function<std::string(const std::string&)>& edit);

}  // namespace platform
