// A library as someone else would plant it in a module directory: its
// start-up code runs as soon as dlopen maps it, before anything can ask
// whether it is a protocol module. It leaves a mark where PLANTED_MARK says.
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveAMark() {
    const char* mark = std::getenv("PLANTED_MARK");
    if (mark == nullptr) return;
    int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}
