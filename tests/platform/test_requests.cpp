// Requests from other programs: where the socket may live, and who may talk to it; a process of
// another user is sent away before anything it sent is read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_message.h"
#include "platform/os_requests.h"
#include "platform/os_window.h"
#include "tests/support/qx_test.h"

namespace {

int requests_seen = 0;

int errno_of_last() { return os_last_error(); }

os_lresult counting_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    if (message == WM_DDE_EXECUTE) {
        ++requests_seen;
        os_request_acknowledge(reinterpret_cast<os_request*>(wparam), "OK");
        return 0;
    }
    return os_def_window_proc(window, message, wparam, lparam);
}

class RequestsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os_app_start(0, nullptr));
        saved_runtime_ = std::getenv("XDG_RUNTIME_DIR");
        // A short folder of its own: socket paths have little room.
        char folder[] = "/tmp/qxrunXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime_ = folder;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        service_ = "qxtest" + std::to_string(getpid());
        os_window_class cls{"RequestsTest", 0, counting_proc, 0, nullptr, 0, 0};
        os_window_class existing;
        if (!os_get_class_info(cls.name, &existing)) {
            ASSERT_TRUE(os_register_class(&cls));
        }
        window_ = os_create_window(0, "RequestsTest", "requests", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
        ASSERT_NE(window_, nullptr);
        requests_seen = 0;
    }
    void TearDown() override
    {
        os_request_stop();
        os_destroy_window(window_);
        os_queue_reset();
        setenv("XDG_RUNTIME_DIR", saved_runtime_.c_str(), 1);
        const std::string fallback = "/tmp/" + service_ + "-" + std::to_string(getuid());
        unlink((fallback + "/socket").c_str());
        rmdir(fallback.c_str());
        std::filesystem::remove_all(runtime_);
    }
    // Delivers whatever has come in until DONE says so (at most about ten seconds).
    template <class Done>
    static void pump_until(Done done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            os_msg message;
            while (os_peek_message(&message, true)) os_dispatch_message(&message);
            usleep(5000);
        }
    }

    std::string saved_runtime_;
    std::string runtime_;
    std::string service_;
    os_hwnd window_ = nullptr;
};

TEST_F(RequestsTest, TheSocketLivesOnlyInAFolderOfThisUserAlone)
{
    char path[108];
    ASSERT_TRUE(os_request_socket_path(service_.c_str(), false, path, sizeof path));
    EXPECT_EQ(std::string(path), runtime_ + "/" + service_ + "-" + std::to_string(getuid()));

    // A runtime folder others may enter is not used: the private folder in /tmp is, once made.
    chmod(runtime_.c_str(), 0755);
    const std::string fallback = "/tmp/" + service_ + "-" + std::to_string(getuid());
    EXPECT_FALSE(os_request_socket_path(service_.c_str(), false, path, sizeof path));
    ASSERT_TRUE(os_request_socket_path(service_.c_str(), true, path, sizeof path));
    EXPECT_EQ(std::string(path), fallback + "/socket");
    struct stat info {};
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder of that name that others may enter, or a link in its place, is refused.
    chmod(fallback.c_str(), 0755);
    EXPECT_FALSE(os_request_socket_path(service_.c_str(), true, path, sizeof path));
    rmdir(fallback.c_str());
    ASSERT_EQ(symlink(runtime_.c_str(), fallback.c_str()), 0);
    EXPECT_FALSE(os_request_socket_path(service_.c_str(), true, path, sizeof path));
    unlink(fallback.c_str());
}

TEST_F(RequestsTest, OnlyTheSameUserMayTalk)
{
    EXPECT_TRUE(os_peer_allowed(1000, 1000));
    EXPECT_FALSE(os_peer_allowed(0, 1000));
    EXPECT_FALSE(os_peer_allowed(1000, 0));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    uint32_t uid = 12345;
    ASSERT_TRUE(os_socket_peer_uid(pair[0], &uid));
    EXPECT_EQ(uid, static_cast<uint32_t>(getuid()));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(os_socket_peer_uid(-1, &uid));
}

// Sends one request frame to PATH and reads the answer's length: 0 when an answer came, 1 when
// the connection was closed unanswered, 2 when it could not connect.
int try_request(const char* path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
    const char request[] = "\x10\0\0\0[open(\"/a.spr\")]";
    if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0) return 1;
    char header[4];
    ssize_t got = recv(fd, header, sizeof header, MSG_WAITALL);
    close(fd);
    return got == 4 ? 0 : 1;
}

TEST_F(RequestsTest, AnotherUsersProcessIsSentAwayUnread)
{
    ASSERT_TRUE(os_request_listen(service_.c_str(), window_));
    char path[108];
    ASSERT_TRUE(os_request_socket_path(service_.c_str(), false, path, sizeof path));
    // This user is answered.
    int own = -1;
    pid_t child = fork();
    if (child == 0) _exit(try_request(path));
    pump_until([&] { return waitpid(child, &own, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(own));
    EXPECT_EQ(WEXITSTATUS(own), 0);
    EXPECT_EQ(requests_seen, 1);

    if (getuid() != 0) GTEST_SKIP() << "a second user needs root to become it";
    // Let another user reach the socket at all, so that only the credentials decide.
    chmod(runtime_.c_str(), 0711);
    chmod(path, 0666);
    int other = -1;
    child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(try_request(path));
    }
    pump_until([&] { return waitpid(child, &other, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(other));
    EXPECT_EQ(WEXITSTATUS(other), 1) << "2: could not connect, 3: could not become another user";
    EXPECT_EQ(requests_seen, 1) << "nothing of the other user's request reached the program";
}

TEST_F(RequestsTest, ASocketNobodyAnswersOnIsTakenOverAndALiveOneIsLeftAlone)
{
    char path[108];
    ASSERT_TRUE(os_request_socket_path(service_.c_str(), false, path, sizeof path));
    // Another program listening there keeps its socket.
    {
        int live = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
        ASSERT_EQ(bind(live, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(live, 4), 0);
        struct stat before {};
        ASSERT_EQ(stat(path, &before), 0);
        EXPECT_FALSE(os_request_listen(service_.c_str(), window_));
        EXPECT_EQ(errno_of_last(), EADDRINUSE);
        struct stat after {};
        ASSERT_EQ(stat(path, &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the live socket was replaced";
        close(live);
        unlink(path);
    }
    // A socket file nobody answers on (a program that died) is replaced.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(os_request_listen(service_.c_str(), window_));
    const char* text = "[open(\"/a.spr\")]";
    EXPECT_EQ(os_request_send(service_.c_str(), &text, 0, 1000, nullptr, nullptr), OS_REQUEST_SENT);
}

}  // namespace
