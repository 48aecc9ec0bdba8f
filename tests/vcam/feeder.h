#pragma once
// A feeder of camera 1 ("Kavren Video 1", 64 x 32 at 30 fps) in a process of
// its own (helpers/vcam_feeder.cpp, fork and exec), once it feeds. A stopped
// feeder (SIGSTOP) is a sender that died but still holds its buffer.
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace softcam::test {

class Feeder {
public:
    Feeder()
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            execl(KVN_VCAM_FEEDER, KVN_VCAM_FEEDER, KVN_VCAM_LIB1, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char said[16] = {};
        feeding_ = read(out[0], said, sizeof said - 1) > 0 && std::string(said).rfind("feeding", 0) == 0;
        close(out[0]);
    }
    ~Feeder() { kill(SIGKILL); }
    bool feeding() const { return feeding_; }
    void kill(int signal)
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, signal);
        if (signal == SIGKILL) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool feeding_ = false;
};

}  // namespace softcam::test
