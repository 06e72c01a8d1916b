/* Times a program's first screen in a terminal: starts it on a fresh 80 x 25 pseudo-terminal and
 * prints the milliseconds from the start until the last byte of its first burst of output (the
 * burst ends when the program has been quiet for QUIET_MS), then the bytes in that burst.
 * Usage: first_output QUIET_MS PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/* Reads until QUIET_MS pass without output; returns the time of the last byte read. */
static double ReadBurst(int master, int quiet_ms, double since, long* bytes) {
  double last = since;
  char buffer[65536];
  for (;;) {
    struct pollfd input = {master, POLLIN, 0};
    if (poll(&input, 1, quiet_ms) <= 0) break;
    ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) break;
    *bytes += count;
    last = NowMs();
  }
  return last;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: first_output QUIET_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int quiet_ms = atoi(argv[1]);
  struct winsize size = {.ws_row = 25, .ws_col = 80};
  int master = -1;
  const double start = NowMs();
  pid_t pid = forkpty(&master, NULL, NULL, &size);
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (pid < 0) {
    perror("forkpty");
    return 1;
  }
  long bytes = 0;
  const double drawn = ReadBurst(master, quiet_ms, start, &bytes);
  printf("%.3f %ld\n", drawn - start, bytes);
  fflush(stdout);

  /* Hang up, then drain what the program writes on its way out so that it can finish. */
  kill(pid, SIGHUP);
  long ignored = 0;
  ReadBurst(master, quiet_ms, start, &ignored);
  close(master);
  int status;
  waitpid(pid, &status, 0);
  return bytes > 0 ? 0 : 1;
}
