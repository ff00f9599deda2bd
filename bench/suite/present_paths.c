/* The ways a software frame can reach an X window, measured on the presenting
 * thread: 1280x720 frames, each one pass over every pixel and then sent,
 * paced at about 60 a second; the thread's CPU time and its heap allocations
 * (malloc, calloc, realloc, counted by this program's own wrappers, which the
 * X libraries call too) a frame over 600 frames after 60 unmeasured ones.
 *
 *   shm-sync   XShmPutImage, then XSync: SDL's window update (a round trip;
 *              the server has read the shared image when the reply comes)
 *   shm-event  XShmPutImage asking for its completion event, which is waited
 *              for before the image is written again
 *   put        XPutImage: the pixels go through the socket, no reply needed
 *
 * Built and run by bench/suite/present_paths.py. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
static __thread long allocs;
void* malloc(size_t n) {
  ++allocs;
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  ++allocs;
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  ++allocs;
  return __libc_realloc(p, n);
}

static double cpu(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  const int w = 1280, h = 720, skip = 60, frames = 600;
  const char* mode = argc > 1 ? argv[1] : "shm-sync";
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "present_paths: no X display\n");
    return 1;
  }
  const int s = DefaultScreen(d);
  Window win = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, (unsigned)w, (unsigned)h, 0, 0, 0);
  XMapWindow(d, win);
  XSync(d, False);
  GC gc = XCreateGC(d, win, 0, NULL);
  XShmSegmentInfo info;
  XImage* img;
  const int shm = strncmp(mode, "shm", 3) == 0;
  const int completion = XShmGetEventBase(d) + ShmCompletion;
  if (shm) {
    img = XShmCreateImage(d, DefaultVisual(d, s), (unsigned)DefaultDepth(d, s), ZPixmap, NULL, &info, (unsigned)w,
                          (unsigned)h);
    info.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * (size_t)h, IPC_CREAT | 0600);
    info.shmaddr = img->data = shmat(info.shmid, 0, 0);
    info.readOnly = False;
    XShmAttach(d, &info);
    XSync(d, False);
    shmctl(info.shmid, IPC_RMID, 0);
  } else {
    img = XCreateImage(d, DefaultVisual(d, s), (unsigned)DefaultDepth(d, s), ZPixmap, 0, malloc((size_t)w * h * 4),
                       (unsigned)w, (unsigned)h, 32, 0);
  }
  long a0 = 0;
  double c0 = 0;
  int pending = 0;
  for (int f = 0; f < skip + frames; ++f) {
    if (f == skip) {
      a0 = allocs;
      c0 = cpu();
    }
    if (pending) { /* the server must be done reading the image before it is rewritten */
      XEvent e;
      do XNextEvent(d, &e);
      while (e.type != completion);
      pending = 0;
    }
    unsigned* px = (unsigned*)img->data;
    for (int i = 0; i < w * h; ++i) px[i] = (unsigned)(i + f * 977);
    if (!strcmp(mode, "shm-sync")) {
      XShmPutImage(d, win, gc, img, 0, 0, 0, 0, (unsigned)w, (unsigned)h, False);
      XSync(d, False);
    } else if (!strcmp(mode, "shm-event")) {
      XShmPutImage(d, win, gc, img, 0, 0, 0, 0, (unsigned)w, (unsigned)h, True);
      XFlush(d);
      pending = 1;
    } else {
      XPutImage(d, win, gc, img, 0, 0, 0, 0, (unsigned)w, (unsigned)h);
      XFlush(d);
    }
    usleep(16000);
  }
  printf("%s %.3f %.2f\n", mode, (cpu() - c0) * 1e3 / frames, (double)(allocs - a0) / frames);
  XCloseDisplay(d);
  return 0;
}
