// spawn_usage COMMAND [ARGS...]: runs the command with this program's
// standard streams and, once it ended, writes one last line to standard error:
//   spawn_usage: <processor ms> <peak resident KB> <minor page faults>
// and exits with the command's exit code.
//
// The benchmark runner is a Python process of several megabytes; a child it
// forks starts as a copy of it, and the kernel keeps that copy's resident
// size as the peak of the program the child then becomes. Started from this
// small program by vfork, the program's peak is its own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: spawn_usage COMMAND [ARGS...]\n");
        return 2;
    }
    const pid_t pid = vfork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    if (pid < 0) {
        std::perror("spawn_usage: vfork");
        return 2;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("spawn_usage: wait4");
        return 2;
    }
    const double ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::fprintf(stderr, "spawn_usage: %.3f %ld %ld\n", ms, usage.ru_maxrss, usage.ru_minflt);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
