// WriteOwnerOnlyFile of signing_system.h: a new file of mode 0600, whatever the umask.
#include "signing_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& problem)
{
    // O_EXCL: an existing file (or a link planted in its place) is never written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        problem = errno == EEXIST ? "exists already; a key file is never overwritten" : std::strerror(errno);
        return false;
    }
    // The mode asked for at creation is narrowed by the umask, never widened; this sets
    // exactly 0600.
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    written = written && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        problem = std::strerror(error != 0 ? error : EIO);
        ::unlink(path.c_str());
    }
    return written;
}
