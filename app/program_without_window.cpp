#include "app/program_without_window.h"

#include "platform/file/quoted_file_name.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

std::string startProgramWithoutWindow(char *argv[])
{
    // Where this program is, not where it was started from: the path of argv[0] may be neither.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "cannot find the program without a window: /proc/self/exe: " + error.message();
    const std::filesystem::path program =
        (self.parent_path() / PORTLAMPEN_NO_WINDOW_DIR / "portlampen").lexically_normal();
    ::execv(program.c_str(), argv);
    return "cannot start the program without a window, " + quotedFileName(program.string()) + ": " +
           std::strerror(errno);
}
