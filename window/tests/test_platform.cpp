// Which platform a program's windows get, decided before Qt starts: each
// case runs in a child process of its own, since Qt starts once per process.
#include "window/window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The platform an Application gets with DISPLAY set to `display` ("" unset).
std::string PlatformWith(const char* display) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        if (*display != '\0')
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        winlib::Application application;
        std::string name = QGuiApplication::platformName().toStdString();
        if (write(fds[1], name.data(), name.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string name;
    char buffer[64];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        name.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? name : "failed: " + std::to_string(status);
}

TEST(Platform, WithoutADisplayOrWithAnUnreachableOneTheWindowsRunOffscreen) {
    EXPECT_EQ(PlatformWith(""), "offscreen");
    EXPECT_EQ(PlatformWith(":4711"), "offscreen");  // no such X server
}

}  // namespace
