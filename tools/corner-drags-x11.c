/* The pointer's part of tools/corner-drags: drags a top-level X window's bottom corners through the
 * XTEST extension and reads the window's size from the X server, all in one process so that the
 * times between the steps are the ones asked for (a program started per step, as xdotool is, takes
 * a second and more to start on a busy machine: the gap between two drags would be whatever that
 * happens to be).
 *
 * corner-drags-x11 WINDOW DRAGS GAP_MS OUT [SHOT_COMMAND]
 * Drag i presses at the bottom right corner (even i) or the bottom left one (odd i), (i / 2) % 4 px
 * in from the window's edges as it stands then, glides out by OUT px across (outwards) and 3/4 OUT
 * down in six steps 40 ms apart, holds 300 ms, reads the size (held), glides back the same way,
 * waits 100 ms and lets go; after GAP_MS the size is read again (released) and the next drag
 * presses. SHOT_COMMAND runs (through the shell) while the first drag is held.
 * The size is also read every 20 ms of every wait, from the press to the next drag's press.
 * Prints a line per drag: "drag N CORNER in I: pressed WxH held WxH (+DW,+DH) most +MW,+MH released
 * WxH: VERDICT" and last "summary SIZED LOST LATE UNSETTLED". Verdicts: sized (the held size is the
 * pressed one grown by the way out, within 3 px), lost (the size never left the pressed one by more
 * than 3 px until the next press: the drag did nothing), late (the window followed, but not by the
 * time the size was read held); " unsettled" is added when the released size is not the pressed
 * one (within 3 px). */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* libXtst's calls (its development headers are not needed for these two). */
extern int XTestFakeMotionEvent(Display*, int, int, int, unsigned long);
extern int XTestFakeButtonEvent(Display*, unsigned int, Bool, unsigned long);

typedef struct {
  int x, y, w, h;
} Geometry;

static void Pause(int ms) {
  struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

static Geometry Read(Display* d, Window w);

/* The pressed size and how far the window's size left it so far (the largest change either way). */
typedef struct {
  Display* d;
  Window w;
  Geometry pressed;
  int most_w, most_h;
} Watch;

static void Note(Watch* watch, Geometry g) {
  if (abs(g.w - watch->pressed.w) > abs(watch->most_w)) watch->most_w = g.w - watch->pressed.w;
  if (abs(g.h - watch->pressed.h) > abs(watch->most_h)) watch->most_h = g.h - watch->pressed.h;
}

/* Waits ms, reading the size every 20 ms. */
static void Wait(Watch* watch, int ms) {
  for (; ms > 0; ms -= 20) {
    Pause(ms < 20 ? ms : 20);
    Note(watch, Read(watch->d, watch->w));
  }
}

static Geometry Read(Display* d, Window w) {
  Geometry g = {0, 0, 0, 0};
  Window root, child;
  int x, y;
  unsigned int width, height, border, depth;
  XSync(d, False);
  if (XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth)) {
    XTranslateCoordinates(d, w, root, 0, 0, &g.x, &g.y, &child);
    g.w = (int)width;
    g.h = (int)height;
  }
  return g;
}

static void Move(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, 0);
  XFlush(d);
}

static void Glide(Watch* watch, int x1, int y1, int x2, int y2) {
  for (int i = 1; i <= 6; ++i) {
    Move(watch->d, x1 + (x2 - x1) * i / 6, y1 + (y2 - y1) * i / 6);
    Wait(watch, 40);
  }
}

static void Button(Display* d, Bool down) {
  XTestFakeButtonEvent(d, 1, down, 0);
  XFlush(d);
}

static int Near(int a, int b) { return abs(a - b) <= 3; }

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: corner-drags-x11 WINDOW DRAGS GAP_MS OUT [SHOT_COMMAND]\n");
    return 2;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  const int drags = atoi(argv[2]), gap = atoi(argv[3]), out = atoi(argv[4]);
  const char* shot = argc > 5 ? argv[5] : NULL;
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "corner-drags-x11: no display\n");
    return 2;
  }
  int sized = 0, lost = 0, late = 0, unsettled = 0;
  for (int i = 0; i < drags; ++i) {
    const Geometry g = Read(d, window);
    const int inset = (i / 2) % 4, right = i % 2 == 0;
    const int px = right ? g.x + g.w - 1 - inset : g.x + inset, py = g.y + g.h - 1 - inset;
    const int dx = right ? out : -out, dy = out * 3 / 4;
    Watch watch = {d, window, g, 0, 0};
    Move(d, px, py);
    Pause(100);
    Button(d, True);
    Glide(&watch, px, py, px + dx, py + dy);
    Wait(&watch, 300);
    const Geometry held = Read(d, window);
    Note(&watch, held);
    if (i == 0 && shot != NULL && system(shot) != 0) fprintf(stderr, "corner-drags-x11: the screenshot failed\n");
    Glide(&watch, px + dx, py + dy, px, py);
    Wait(&watch, 100);
    Button(d, False);
    Wait(&watch, gap);
    const Geometry released = Read(d, window);
    const int gw = held.w - g.w, gh = held.h - g.h;
    const char* verdict;
    if (Near(gw, out) && Near(gh, dy)) {
      verdict = "sized";
      ++sized;
    } else if (Near(watch.most_w, 0) && Near(watch.most_h, 0)) {
      verdict = "lost";
      ++lost;
    } else {
      verdict = "late";
      ++late;
    }
    const int settled = Near(released.w, g.w) && Near(released.h, g.h);
    if (!settled) ++unsettled;
    printf("drag %d %s in %d: pressed %dx%d held %dx%d (%+d,%+d) most %+d,%+d released %dx%d: %s%s\n", i + 1,
           right ? "right" : "left", inset, g.w, g.h, held.w, held.h, gw, gh, watch.most_w, watch.most_h, released.w,
           released.h, verdict, settled ? "" : " unsettled");
    fflush(stdout);
  }
  printf("summary %d %d %d %d\n", sized, lost, late, unsettled);
  XCloseDisplay(d);
  return 0;
}
