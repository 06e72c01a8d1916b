/* The floor for a terminal program's first screen and its screen changes: a bare ncurses
 * program, nothing else. It draws a full screen of shade in the program's menu colours (or,
 * given TEXT, only that text on a cleared screen), then on each key: "q" ends it; "c" erases the
 * screen in the count question's colours and writes the question, leaving the cursor after it; any
 * other key is echoed at the cursor in those colours, as a typed digit is. Usage: minimal_screen
 * [TEXT]   (in a terminal; bench/terminal_bytes.sh and bench/terminal_first_screen.sh run it) */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  start_color();
  use_default_colors();
  /* The menu's shade and the question's colours as the program shows them in 256 colours. */
  init_pair(1, COLORS >= 256 ? 19 : COLOR_BLUE, COLORS >= 256 ? 87 : COLOR_CYAN);
  init_pair(2, COLORS >= 256 ? 87 : COLOR_CYAN, COLORS >= 256 ? 19 : COLOR_BLUE);
  if (argc > 1) {
    mvaddstr(0, 0, argv[1]);
  } else {
    attrset(COLOR_PAIR(1));
    for (int row = 0; row < 23; ++row) {
      move(row, 0);
      for (int column = 0; column < 79; ++column) addwstr(L"\u2593");
    }
  }
  refresh();
  for (int key; (key = getch()) != 'q';) {
    if (key == 'c') {
      bkgdset(' ' | COLOR_PAIR(2));
      attrset(COLOR_PAIR(2));
      erase();
      mvaddstr(1, 0, "HOW MANY PROBLEMS DO YOU WANT TO DO? ");
    } else {
      addch((chtype)key);
    }
    refresh();
  }
  endwin();
  return 0;
}
