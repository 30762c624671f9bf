/* bench-pixel-watch R G B: watches the X display from outside every program on it and prints
 * "seen <ms since the epoch>" once a pixel within 2 of that colour is on screen, then exits. It prints
 * "ready" once connected, so the benchmark starts the program under test only after that. Polls the
 * whole screen through shared memory every millisecond; a frame is on screen once the X server has it. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int near(unsigned a, unsigned b) { return a > b ? a - b <= 2 : b - a <= 2; }

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bench-pixel-watch R G B\n");
    return 2;
  }
  const unsigned want[3] = {(unsigned)atoi(argv[1]), (unsigned)atoi(argv[2]), (unsigned)atoi(argv[3])};
  Display *display = XOpenDisplay(NULL);
  if (!display || !XShmQueryExtension(display)) {
    fprintf(stderr, "bench-pixel-watch: no display with shared memory images\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  XShmSegmentInfo shm;
  XImage *image = XShmCreateImage(display, DefaultVisual(display, screen), (unsigned)DefaultDepth(display, screen), ZPixmap,
                                  NULL, &shm, (unsigned)width, (unsigned)height);
  shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * (size_t)image->height, IPC_CREAT | 0600);
  shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
  const unsigned long red = image->red_mask, green = image->green_mask, blue = image->blue_mask;
  int shift[3] = {0, 0, 0};
  for (unsigned long m = red; m && !(m & 1); m >>= 1) shift[0]++;
  for (unsigned long m = green; m && !(m & 1); m >>= 1) shift[1]++;
  for (unsigned long m = blue; m && !(m & 1); m >>= 1) shift[2]++;
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XShmGetImage(display, root, image, 0, 0, AllPlanes);
    const double at = now_ms();
    /* A whole run of 8 pixels of the colour, so an anti-aliased edge of another shade does not count. */
    for (int y = 0; y < height; y += 2) {
      int run = 0;
      for (int x = 0; x < width; x++) {
        const unsigned long p = image->bits_per_pixel == 32
                                    ? ((const unsigned *)(const void *)(image->data + (long)y * image->bytes_per_line))[x]
                                    : XGetPixel(image, x, y);
        if (near((unsigned)((p & red) >> shift[0]), want[0]) && near((unsigned)((p & green) >> shift[1]), want[1]) &&
            near((unsigned)((p & blue) >> shift[2]), want[2])) {
          if (++run == 8) {
            printf("seen %.3f\n", at);
            fflush(stdout);
            return 0;
          }
        } else {
          run = 0;
        }
      }
    }
    usleep(1000);
  }
}
