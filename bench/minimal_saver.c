/* minimal_saver: the least that an X client can do to draw what the saver
 * draws, as the floor to measure the saver against. One override-redirect
 * window over the whole screen; two 48 x 48 one-bit pixmaps sent to the
 * server once; on every 80 ms tick, for each zik, one black rectangle over
 * its old square and one plane copy of a sprite at the new one; one flush a
 * tick, and ppoll on the connection until the next tick. The ziks only
 * bounce off the edges: the motion differs from the saver's, the number and
 * size of the copies do not.
 *
 * usage: minimal_saver [ZIKS]   (30 by default; ends on SIGTERM or SIGINT)
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { SIDE = 48, ROW_BYTES = SIDE / 8, MOST_ZIKS = 30, TICK_NS = 80 * 1000 * 1000 };

struct zik {
    int x, y, dx, dy;
};

/* Two poses of a simple round body with legs, one bit a pixel, XBM order. */
static void draw_pose(unsigned char* bits, int pose) {
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const int cx = x - SIDE / 2, cy = y - SIDE / 2;
            const int body = cx * cx * 4 + cy * cy < 14 * 14 * 4 / 2;
            const int leg = (y % 12 == (pose ? 3 : 8)) && cx * cx < 19 * 19;
            if (body || leg) bits[y * ROW_BYTES + x / 8] |= (unsigned char)(1u << (x % 8));
        }
    }
}

static void add_ns(struct timespec* t, long ns) {
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        ++t->tv_sec;
    }
}

/* What is left until deadline, never negative. */
static struct timespec until(const struct timespec* deadline) {
    struct timespec now, left = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ns = (deadline->tv_sec - now.tv_sec) * 1000000000L + (deadline->tv_nsec - now.tv_nsec);
    if (ns > 0) {
        left.tv_sec = ns / 1000000000L;
        left.tv_nsec = ns % 1000000000L;
    }
    return left;
}

struct scene {
    Display* display;
    Window window;
    GC erase, sprite;
    Pixmap pose;
    int width, height;
};

/* One tick's drawing; a function of its own so that a profile can count the
 * ticks (bench/callgrind_span.sh). */
__attribute__((noinline)) void draw_tick(const struct scene* s, struct zik* ziks, int count) {
    for (int i = 0; i < count; ++i) {
        struct zik* z = &ziks[i];
        XFillRectangle(s->display, s->window, s->erase, z->x, z->y, SIDE, SIDE);
        if (z->x + z->dx < 0 || z->x + z->dx > s->width - SIDE) z->dx = -z->dx;
        if (z->y + z->dy < 0 || z->y + z->dy > s->height - SIDE) z->dy = -z->dy;
        z->x += z->dx;
        z->y += z->dy;
        XCopyPlane(s->display, s->pose, s->window, s->sprite, 0, 0, SIDE, SIDE, z->x, z->y, 1);
    }
    XFlush(s->display);
}

int main(int argc, char** argv) {
    const int count = argc > 1 ? atoi(argv[1]) : MOST_ZIKS;
    if (count < 1 || count > MOST_ZIKS) {
        fprintf(stderr, "usage: minimal_saver [ZIKS, 1 to %d]\n", MOST_ZIKS);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "minimal_saver: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);

    XSetWindowAttributes attributes = {0};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, root, 0, 0, (unsigned)width, (unsigned)height, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWOverrideRedirect, &attributes);

    static unsigned char bits[2][SIDE * ROW_BYTES];
    Pixmap poses[2];
    for (int pose = 0; pose < 2; ++pose) {
        draw_pose(bits[pose], pose);
        poses[pose] = XCreateBitmapFromData(display, root, (const char*)bits[pose], SIDE, SIDE);
    }

    XGCValues values = {0};
    values.graphics_exposures = False;
    values.foreground = BlackPixel(display, screen);
    const GC erase = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
    values.foreground = WhitePixel(display, screen);
    values.background = BlackPixel(display, screen);
    const GC sprite =
        XCreateGC(display, window, GCForeground | GCBackground | GCGraphicsExposures, &values);

    XMapRaised(display, window);
    XFlush(display);

    struct zik ziks[MOST_ZIKS];
    for (int i = 0; i < count; ++i) {
        ziks[i].x = (i * 61) % (width - SIDE);
        ziks[i].y = (i * 37) % (height - SIDE);
        ziks[i].dx = i % 2 ? 9 : -9;
        ziks[i].dy = i % 3 ? 7 : -7;
    }

    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (unsigned tick = 0;; ++tick) {
        add_ns(&next, TICK_NS);
        for (;;) {
            const struct timespec left = until(&next);
            if (left.tv_sec == 0 && left.tv_nsec == 0) break;
            if (ppoll(&connection, 1, &left, NULL) > 0) {
                /* nothing is asked for; whatever comes is read and dropped */
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                }
            }
        }
        const struct scene scene = {display, window, erase, sprite, poses[tick & 1], width, height};
        draw_tick(&scene, ziks, count);
    }
}
