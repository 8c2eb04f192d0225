// Asking which server answers for SDL's PulseAudio driver happens while the show
// starts, so a server that is gone or never answers must cost at most the time
// allowed, and tell the two apart: no server lets SDL try its other drivers, a
// silent one means no sound at all.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/sound_server.h"

namespace {

// A scratch home and a PULSE_SERVER for the one question, both put back afterwards.
class ServerUnderTest {
public:
    ServerUnderTest() {
        char pattern[] = "/tmp/sound-server-test.XXXXXX";
        dir_ = mkdtemp(pattern);
        for (const char* name : {"PULSE_SERVER", "HOME"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            else unset_.push_back(name);
        setenv("HOME", dir_.c_str(), 1);
    }
    ~ServerUnderTest() {
        if (listener_ >= 0) close(listener_);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        for (const auto& name : unset_) unsetenv(name.c_str());
        std::filesystem::remove_all(dir_);
    }
    std::string SocketPath() const { return dir_ + "/native"; }
    void PointAt(const std::string& path) { setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1); }
    // A socket that takes connections into its backlog and never reads or writes.
    void ListenSilently() {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketPath().c_str());
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener_, 4), 0);
    }

private:
    std::string dir_;
    int listener_ = -1;
    std::vector<std::pair<std::string, std::string>> saved_;
    std::vector<std::string> unset_;
};

struct ServerCase {
    const char* name;
    bool listening;  // a socket is there, and it never answers
    SoundServerAnswer answer;
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class SoundServer : public testing::TestWithParam<ServerCase> {};

TEST_P(SoundServer, NoAnswerIsToldWithinTheTimeAllowed) {
    ServerUnderTest server;
    if (GetParam().listening) server.ListenSilently();
    server.PointAt(server.SocketPath());
    auto answer = std::async(std::launch::async, AskSoundServer, 100u);
    // Far beyond the 100 ms allowed: only a question that ignores its deadline hangs here.
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the question did not give up";
        std::_Exit(1);
    }
    EXPECT_EQ(answer.get(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServer,
                         testing::Values(ServerCase{"NothingListens", false, SoundServerAnswer::None},
                                         ServerCase{"NeverAnswers", true, SoundServerAnswer::Silent}),
                         [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

}  // namespace
