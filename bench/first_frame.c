/* Times a program's first drawn frame on an X display: starts the program and prints the
 * milliseconds from its start until the first damage to the screen that leaves a pixel that is
 * not black (the DAMAGE extension reports each drawing; the drawn area is then read back).
 * Usage: first_frame PROGRAM [ARGS...]   (DISPLAY names the display; the program is killed) */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static int AnyLit(Display* display, Window root, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  XImage* image =
      XGetImage(display, root, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (!image) return 0;
  int lit = 0;
  for (int row = 0; row < height && !lit; ++row) {
    for (int column = 0; column < width; ++column) {
      if (XGetPixel(image, column, row) & 0xFFFFFF) {
        lit = 1;
        break;
      }
    }
  }
  XDestroyImage(image);
  return lit;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: first_frame PROGRAM [ARGS...]\n");
    return 2;
  }
  /* A display just started may not take connections for a moment. */
  Display* display = NULL;
  for (int attempt = 0; attempt < 50 && !display; ++attempt) {
    display = XOpenDisplay(NULL);
    if (!display) usleep(100 * 1000);
  }
  int event_base, error_base;
  if (!display || !XDamageQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "first_frame: no display with the DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  if (AnyLit(display, root, 0, 0, screen_width, screen_height)) {
    fprintf(stderr, "first_frame: the screen is not black to begin with\n");
    return 1;
  }

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  double drawn = -1;
  const double limit = start + 10000;
  while (drawn < 0 && NowMs() < limit) {
    while (XPending(display) && drawn < 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != event_base + XDamageNotify) continue;
      const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
      const XRectangle area = damage->area;
      if (AnyLit(display, root, area.x, area.y, area.width, area.height)) drawn = NowMs();
    }
    if (drawn >= 0) break;
    struct pollfd input = {ConnectionNumber(display), POLLIN, 0};
    poll(&input, 1, 100);
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  if (drawn < 0) {
    fprintf(stderr, "first_frame: nothing was drawn\n");
    return 1;
  }
  printf("%.3f\n", drawn - start);
  return 0;
}
