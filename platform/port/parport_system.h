#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Owner group and permissions of a device file.
struct DeviceFileFacts
{
    std::string group; // name of the owning group, or its number when it has no name
    unsigned mode = 0; // st_mode
};

// Another process that has a file open, as /proc shows it.
struct FileUser
{
    int pid = 0;
    std::string name;         // its /proc/N/comm
    bool sameProgram = false; // a copy of this program: its comm is ours
    // Whether one of its threads is in ioctl(PPCLAIM) on that file; unknown where its
    // /proc/N/task/T/syscall may not be read (another user's, or Yama's ptrace_scope).
    std::optional<bool> waitsInClaim;
};

// The first line of one file, read anew at each call without opening the file again: a /proc
// file, which the kernel writes at each read, asked at every read of the port.
using LineRereader = std::function<std::optional<std::string>()>;

// What the port layer asks the system about parallel ports (/proc, /dev), as a table so tests
// can stand in for a machine.
struct ParportSystem
{
    // Entries of a folder, without "." and "..", in no particular order; empty when unreadable.
    std::vector<std::string> (*listFolder)(const std::string &path);
    // The first line of a file, without its line end.
    std::optional<std::string> (*readLine)(const std::string &path);
    // The same, for a file read again and again.
    LineRereader (*rereadLine)(const std::string &path);
    // The errno of opening a file for reading and writing, 0 when it opens.
    int (*openError)(const std::string &path);
    std::optional<DeviceFileFacts> (*deviceFileFacts)(const std::string &path);
    bool (*isRoot)();
    // The path with its symbolic links, "." and ".." resolved; empty when it does not exist.
    std::optional<std::string> (*resolvePath)(const std::string &path);
    // Other processes that have a file open, by pid: those whose /proc/N/fd may be read, so all
    // of them as root and only one's own otherwise. A device counts by its device number, under
    // whatever path a process opened it. Whether one waits in a claim shows only
    // where /proc/N/task/T/syscall may be read too.
    std::vector<FileUser> (*programsUsing)(const std::string &path);
};

ParportSystem realParportSystem();
