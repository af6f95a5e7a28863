/* Starts a program on an X display and reports when its first window maps
 * and when that window first shows a picture (its pixels stop being one
 * flat colour), measured from just before exec.
 *
 *   watch SECONDS PROGRAM [ARGS...]
 *
 * Prints, one a line, on standard output:
 *   pid N             the program's process id (at once)
 *   mapped T          seconds from exec to the first top-level window mapped
 *   drawn T           seconds from exec to the first frame seen in it
 *   windows N         how many top-level windows were mapped in SECONDS
 * then leaves the program running and exits after SECONDS. A figure that
 * was never reached is printed as -1. The window's pixels are read with
 * MIT-SHM every millisecond until the first frame shows.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* True when the window's pixels are not all one colour. */
static int ShowsAPicture(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 2 || a.height < 2) return 0;
  XShmSegmentInfo shm;
  XImage* img = XShmCreateImage(d, a.visual, (unsigned)a.depth, ZPixmap, NULL, &shm, (unsigned)a.width,
                                (unsigned)a.height);
  if (!img) return 0;
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * (size_t)img->height, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  int varied = 0;
  if (shm.shmaddr != (void*)-1 && XShmAttach(d, &shm)) {
    if (XShmGetImage(d, w, img, 0, 0, AllPlanes)) {
      unsigned long first = XGetPixel(img, 0, 0);
      for (int y = 0; y < img->height && !varied; y += 3)
        for (int x = 0; x < img->width; x += 3)
          if (XGetPixel(img, x, y) != first) {
            varied = 1;
            break;
          }
    }
    XShmDetach(d, &shm);
  }
  XDestroyImage(img);
  if (shm.shmaddr != (void*)-1) shmdt(shm.shmaddr);
  shmctl(shm.shmid, IPC_RMID, NULL);
  return varied;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: watch SECONDS PROGRAM [ARGS...]\n");
    return 2;
  }
  const double seconds = atof(argv[1]);
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  const double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    perror("watch: exec");
    _exit(127);
  }
  printf("pid %d\n", (int)pid);
  fflush(stdout);

  double mapped = -1, drawn = -1;
  int windows = 0;
  Window first = 0;  /* the window watched for its first frame */
  while (Now() - start < seconds) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
        ++windows;
        if (drawn < 0) first = e.xmap.window;  /* a window replacing the first is watched */
        if (mapped < 0) {
          mapped = Now() - start;
          printf("mapped %.4f\n", mapped);
          fflush(stdout);
        }
      }
    }
    if (first && drawn < 0 && ShowsAPicture(d, first)) {
      drawn = Now() - start;
      printf("drawn %.4f\n", drawn);
      fflush(stdout);
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    usleep(drawn < 0 ? 1000 : 20000);
  }
  if (mapped < 0) printf("mapped -1\n");
  if (drawn < 0) printf("drawn -1\n");
  printf("windows %d\n", windows);
  fflush(stdout);
  XCloseDisplay(d);
  return 0;
}
