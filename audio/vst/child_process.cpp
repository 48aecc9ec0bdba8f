/*
 * Runs a program to its end while collecting its standard output under limits on time and size,
 * with optional cancelling. One loop alternates between reading the pipe and checking the child,
 * so neither a silent child nor a talkative one can hold it up. Exceeding a limit while the child
 * runs leads through killed(), which ends and reaps it; a child that ended by itself is judged by
 * its wait status.
 */
#include "audio/vst/child_process.h"

#include "platform/tcp_peer_user.h"


#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvn::vst {

namespace {
// The process environment with `changes` applied, as "NAME=value" texts.
std::vector<std::string> childEnvironment(const std::vector<std::pair<QString, QString>>& changes)
{
    // Keyed by name, so a change replaces an inherited variable instead of adding a second entry.
    // Inherited entries without "=" are dropped.
    std::map<std::string, std::string> variables;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : changes)
        variables[name.toStdString()] = value.toStdString();
    std::vector<std::string> out;
    for (const auto& [name, value] : variables)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn. The closing
// null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Waits up to `ms` for the child to end; true with its status when it did.
bool reap(pid_t pid, int ms, int& status)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        // Polled without blocking, since waitpid has no timeout of its own. An error other than an
        // interruption also counts as ended, because waiting longer would bring nothing.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return true;
        if (deadline.hasExpired())
            return false;
        usleep(2000);
    }
}

ChildRun killed(pid_t pid, ChildEnd end, const ChildLimits& limits, QByteArray output)
{
    // The child has not been reaped at this point, so its pid cannot have passed to another
    // process. Waiting afterwards collects it, for at most killWaitMs.
    kill(pid, SIGKILL);
    int status = 0;
    reap(pid, limits.killWaitMs, status);
    return {end, 0, std::move(output)};
}

// Ties the two spawn structures to a scope, so that every return from runChild frees them.
class Spawn {
public:
    Spawn()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~Spawn()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};
}  // namespace

ChildRun runChild(const QString& program, const QStringList& arguments,
                  const std::vector<std::pair<QString, QString>>& environment, const ChildLimits& limits)
{
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends from being inherited under their own numbers. The copy
    // that dup2 makes at descriptor 1 does not carry the flag, so the child's standard output
    // stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> argTexts{QFile::encodeName(program).toStdString()};
    for (const QString& a : arguments)
        argTexts.push_back(a.toStdString());
    std::vector<std::string> envTexts = childEnvironment(environment);
    std::vector<char*> argv = pointers(argTexts);
    std::vector<char*> envp = pointers(envTexts);

    Spawn spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);
    // The child starts with no blocked signals and default actions for those
    // this program ignores or handles.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&spawn.attributes, &none);
    posix_spawnattr_setsigdefault(&spawn.attributes, &defaults);
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so `program` has to be a path.
    const int failed = posix_spawn(&pid, argv[0], &spawn.actions, &spawn.attributes, argv.data(), envp.data());
    // The parent's copy of the write end must go, or the pipe would never report its end.
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        return {};
    }
    // The plug-ins it loads are no program of this user's on the program's ports.
    countAsThisProcess(pid, ::geteuid());
    // Runs on every return below, after any kill and wait.
    const auto forget = qScopeGuard([pid] { stopCountingAsThisProcess(pid); });

    // Lets drain() take what is there and come back instead of blocking in read().
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    QByteArray output;
    QDeadlineTimer deadline(limits.timeoutMs);
    bool open = true;
    int status = 0;
    // Reads what the pipe holds now; false once it is closed.
    auto drain = [&] {
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, qsizetype(n));
                // Leaves early past the cap, so a child that writes without pause cannot keep this
                // loop going. The excess stays below one buffer.
                if (output.size() > limits.mostOutput)
                    return true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // An empty but open pipe gives EAGAIN and true; end of file or another error gives
            // false.
            return n < 0 && errno == EAGAIN;
        }
    };
    for (;;) {
        if (open) {
            pollfd p{pipeFds[0], POLLIN, 0};
            // Waits at most 50 ms, so an exit or a cancel is noticed soon even without output.
            // With 20 ms left before the deadline it waits only 20.
            poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 50)));
            open = drain();
        } else {
            // The child can close its output and run on; a short sleep then replaces poll.
            usleep(2000);
        }
        if (output.size() > limits.mostOutput) {
            close(pipeFds[0]);
            output.truncate(limits.mostOutput);
            return killed(pid, ChildEnd::TooMuchOutput, limits, std::move(output));
        }
        // Checked before deadline and cancel, so a child already finished counts as ended even if
        // its time has just run out.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // What is left in the pipe is read without waiting for a
            // process of the child's that may still hold it.
            if (open)
                drain();
            break;
        }
        if (deadline.hasExpired()) {
            close(pipeFds[0]);
            return killed(pid, ChildEnd::TimedOut, limits, std::move(output));
        }
        if (limits.cancel && limits.cancel->load()) {
            close(pipeFds[0]);
            return killed(pid, ChildEnd::Cancelled, limits, std::move(output));
        }
    }
    close(pipeFds[0]);
    // The last drain can still pass the cap. The child is already reaped, so this returns
    // directly: its pid may belong to another process and must not be killed. Output of exactly
    // mostOutput bytes is accepted.
    if (output.size() > limits.mostOutput) {
        output.truncate(limits.mostOutput);
        return {ChildEnd::TooMuchOutput, 0, std::move(output)};
    }
    // WEXITSTATUS means something only after a normal exit, so death by a signal is sorted out
    // first and reported with code 0.
    if (WIFSIGNALED(status))
        return {ChildEnd::Crashed, 0, std::move(output)};
    return {ChildEnd::Exited, WEXITSTATUS(status), std::move(output)};
}

}  // namespace kvn::vst
