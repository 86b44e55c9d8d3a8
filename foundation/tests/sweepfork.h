// The cases of a fault sweep run in child processes, so that a case that crashes, trips a sanitizer
// or hangs fails its own cell and the others go on.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Runs the cases 0 .. count-1 in child processes, one child for as many cases as it gets through,
// and gives each case's cell. A child that crashes, fails a sanitizer check or runs past the time
// fails the case it was in ("crash (Segmentation fault)", "exit 1", "hang") and the next child
// goes on after it. Cells are one line. RYX_SWEEP_NO_FORK=1 runs them in this process, to debug a
// crashing case.
inline std::vector<std::string> SweepRunForked(size_t count, const std::function<std::string(size_t)>& run,
                                               unsigned secondsPerCase = 120)
{
    std::vector<std::string> cells(count);
    if (const char* inProcess = std::getenv("RYX_SWEEP_NO_FORK"); inProcess && std::string(inProcess) == "1")
    {
        for (size_t i = 0; i < count; ++i)
            cells[i] = run(i);
        return cells;
    }
    size_t next = 0;
    while (next < count)
    {
        int fds[2];
        if (pipe(fds) != 0)
        {
            cells[next++] = "no pipe";
            continue;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            close(fds[0]);
            for (size_t i = next; i < count; ++i)
            {
                alarm(secondsPerCase);
                std::string cell = run(i);
                for (char& c : cell)
                    if (c == '\n' || c == '\r') c = ' ';
                const std::string line = std::to_string(i) + "\t" + cell + "\n";
                if (write(fds[1], line.data(), line.size()) != ssize_t(line.size())) _exit(98);
            }
            std::fflush(nullptr);
            _exit(0);
        }
        close(fds[1]);
        if (child < 0)
        {
            close(fds[0]);
            cells[next++] = "no fork";
            continue;
        }
        std::string received;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;)
            if (n > 0)
                received.append(buffer, size_t(n));
            else if (errno != EINTR)
                break;
        close(fds[0]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        size_t done = next;
        for (size_t start = 0, end; (end = received.find('\n', start)) != std::string::npos; start = end + 1)
        {
            const std::string line = received.substr(start, end - start);
            const size_t tab = line.find('\t');
            const size_t index = std::stoul(line.substr(0, tab));
            cells[index] = line.substr(tab + 1);
            done = index + 1;
        }
        if (done < count)
        {
            if (WIFSIGNALED(status))
                cells[done] = WTERMSIG(status) == SIGALRM
                                  ? "hang"
                                  : std::string("crash (") + strsignal(WTERMSIG(status)) + ")";
            else
                cells[done] = "exit " + std::to_string(WEXITSTATUS(status));
            ++done;
        }
        next = done;
    }
    return cells;
}
