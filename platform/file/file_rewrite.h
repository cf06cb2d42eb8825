#pragma once

#include <cstddef>
#include <functional>

// Takes the new content of a file in pieces; false stops the rewrite.
using ByteSink = std::function<bool(const char *data, std::size_t size)>;
// Hands all of the new content to the sink; false (or an exception) is a failure.
using ContentWriter = std::function<bool(const ByteSink &sink)>;

// Gives the file `name` (bytes, relative to the working directory or absolute) the content
// that `write` produces, keeping its identity and never leaving it half written.
//
// A file with one link, whose owner and group a new file can take over, is replaced: the new
// content goes to a file beside it, is made durable and renamed over it, so the file is always
// either the old or the new table. Any other file is rewritten in place, so its owner, group,
// mode and every link to it stay: a symbolic link, a file with several links, another user's
// file (in a shared sticky folder) and a file in a folder we may not write into. In place, the
// old bytes are kept in memory and the new ones are written over them before the file is cut
// to size, so a write that fails part-way can put the old bytes back into the blocks they held.
// Until then the old bytes are also kept in a file beside it (name.XXXXXXXX), where a crash
// part-way leaves them; a folder that takes no new file has only the copy in memory.
//
// A missing file is created; a file without any write permission, or one that is not a
// regular file, is left alone and gives false.
//
// Both give false on failure with errno saying why, as the system calls do: EACCES for a file
// without any write permission (which root could write), EISDIR for a folder and ENOTSUP for
// another file that is not a regular one, ENOMEM when the content could not be made.
bool rewriteFile(const char *name, const ContentWriter &write);

// Renames the regular file `name` to `name~`, replacing an older backup; false if that fails.
bool keepAsBackup(const char *name);
