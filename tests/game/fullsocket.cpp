// Runs a program with its standard output and error on a stream socket that
// is full and whose reader never reads, as a desktop session's journal that
// stalled:   fullsocket PROGRAM ARGS...
// The reading end goes with the program (it is not closed on exec), so the
// socket keeps its reader for as long as the program runs.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fullsocket PROGRAM ARGS...\n");
        return 2;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        std::perror("fullsocket: socketpair");
        return 2;
    }
    shutdown(ends[0], SHUT_WR);
    const std::string page(4096, '#');
    while (send(ends[1], page.data(), page.size(), MSG_DONTWAIT) > 0) {
    }
    while (send(ends[1], "#", 1, MSG_DONTWAIT) > 0) {
    }
    if (dup2(ends[1], STDOUT_FILENO) < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
        std::perror("fullsocket: dup2");
        return 2;
    }
    close(ends[1]);
    execvp(argv[1], argv + 1);
    return 127;
}
