/* Times what a pupil at an X display meets when typing: from a key pressed on the server's
 * keyboard (XTEST) to the window's redrawing for it (the DAMAGE extension reports each drawing;
 * a redraw of the whole window is the echo, a cursor's blink only touches its cell). Starts the
 * program, waits out the title, then types "x" and Backspace in turn into the instructions
 * question, KEYS times, at random moments, and prints one latency in milliseconds a line.
 * Usage: key_latency KEYS PROGRAM [ARGS...]   (DISPLAY names the display; the program is killed)
 * XTEST comes from its library at run time (libxtst6), so no development package is needed. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static Window ProgramWindow(Display* display) {
  Window root, parent, *children = NULL, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XClassHint hint;
    XWindowAttributes attributes;
    if (!XGetClassHint(display, children[i], &hint)) continue;
    if (hint.res_class && strcmp(hint.res_class, "ptrevok") == 0 &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  if (children) XFree(children);
  return found;
}

typedef int (*FakeKey)(Display*, unsigned, Bool, unsigned long);

/* Presses `key` and returns the milliseconds until the window's whole redraw; -1 after 5 s. */
static double Latency(Display* display, FakeKey fake, int damage_event, KeySym key) {
  XSync(display, False);
  while (XPending(display)) {
    XEvent skipped;
    XNextEvent(display, &skipped);
  }
  const double pressed = NowMs();
  fake(display, XKeysymToKeycode(display, key), True, CurrentTime);
  XFlush(display);
  double drawn = -1;
  while (drawn < 0 && NowMs() < pressed + 5000) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event + XDamageNotify) continue;
    const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
    if (damage->area.width >= 320 && damage->area.height >= 240) drawn = NowMs() - pressed;
  }
  fake(display, XKeysymToKeycode(display, key), False, CurrentTime);
  XFlush(display);
  return drawn;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: key_latency KEYS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int keys = atoi(argv[1]);
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  FakeKey fake = xtst ? (FakeKey)dlsym(xtst, "XTestFakeKeyEvent") : NULL;
  Display* display = NULL;
  for (int attempt = 0; attempt < 50 && !display; ++attempt) {
    display = XOpenDisplay(NULL);
    if (!display) usleep(100 * 1000);
  }
  int damage_event, damage_error;
  if (!fake || !display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "key_latency: needs a display with DAMAGE, and libXtst.so.6\n");
    return 1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  Window window = 0;
  for (int i = 0; i < 100 && !window; ++i, usleep(100 * 1000)) window = ProgramWindow(display);
  if (!window) {
    fprintf(stderr, "key_latency: the window did not appear\n");
    kill(pid, SIGTERM);
    return 1;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XDamageCreate(display, window, XDamageReportRawRectangles);
  sleep(5); /* the title's 61 ticks, then the instructions question waits for a line */
  srand(39);
  for (int i = 0; i < keys; ++i) {
    printf("%.2f\n", Latency(display, fake, damage_event, i % 2 ? XK_BackSpace : XK_x));
    fflush(stdout);
    usleep(30000 + rand() % 270000); /* any moment of the cursor's 266 ms blink */
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  return 0;
}
