/* startup_probe: how long a screen saver or locker takes from exec to its
 * full-screen window on the screen, and to holding both the keyboard and the
 * pointer grab. The window is seen as the root's MapNotify of a window that
 * covers the screen; the grabs through the RECORD extension, as the server's
 * successful replies to the program's GrabKeyboard and GrabPointer requests.
 * Nothing of the probe's own touches the program's input: it never grabs.
 *
 * usage: startup_probe PROGRAM [ARGS...]
 * prints "MAP_MS GRAB_MS" (milliseconds since just before exec; "-" for one
 * that did not happen within 10 s), then ends the program with SIGTERM.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { LIMIT_MS = 10000, QUEUE = 64 };

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* The program's grab requests in order, and which grabs it holds. */
struct grabs {
    unsigned char asked[QUEUE];
    int head, tail;
    int keyboard, pointer;
    double held_at;
    double start;
};

/* A window gone before the probe asked about it is simply not counted. */
static int ignore_error(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static void on_record(XPointer closure, XRecordInterceptData* data) {
    struct grabs* g = (struct grabs*)closure;
    if (data->category == XRecordFromClient && data->data_len > 0) {
        const unsigned char opcode = data->data[0];
        if (opcode == X_GrabKeyboard || opcode == X_GrabPointer) {
            g->asked[g->tail++ % QUEUE] = opcode;
        }
    } else if (data->category == XRecordFromServer && data->data_len > 0 &&
               data->data[0] == X_Reply && g->head < g->tail) {
        const unsigned char opcode = g->asked[g->head++ % QUEUE];
        if (data->data[1] == GrabSuccess) {
            if (opcode == X_GrabKeyboard) g->keyboard = 1;
            if (opcode == X_GrabPointer) g->pointer = 1;
            if (g->keyboard && g->pointer && g->held_at < 0) g->held_at = now_ms() - g->start;
        }
    }
    XRecordFreeData(data);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: startup_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    Display* recording = XOpenDisplay(NULL);
    int major = 0, minor = 0;
    if (display == NULL || recording == NULL || !XRecordQueryVersion(display, &major, &minor)) {
        fprintf(stderr, "startup_probe: no display, or no RECORD extension on it\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    XSetErrorHandler(ignore_error);
    XSelectInput(display, root, SubstructureNotifyMask);

    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = X_GrabPointer;
    range->core_requests.last = X_GrabKeyboard;
    range->core_replies = range->core_requests;
    XRecordClientSpec clients = XRecordFutureClients;
    const XRecordContext context = XRecordCreateContext(display, 0, &clients, 1, &range, 1);
    XSync(display, False);
    struct grabs g = {.held_at = -1};
    if (context == 0 || !XRecordEnableContextAsync(recording, context, on_record, (XPointer)&g)) {
        fprintf(stderr, "startup_probe: cannot record the program's requests\n");
        return 2;
    }

    g.start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        perror("startup_probe: exec");
        _exit(127);
    }
    double mapped_at = -1;
    struct pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0},
                            {ConnectionNumber(recording), POLLIN, 0}};
    while ((mapped_at < 0 || g.held_at < 0) && now_ms() - g.start < LIMIT_MS) {
        poll(fds, 2, 10);
        XRecordProcessReplies(recording);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || mapped_at >= 0) continue;
            const double at = now_ms() - g.start;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                attributes.width >= width && attributes.height >= height) {
                mapped_at = at;
            }
        }
        if (waitpid(child, NULL, WNOHANG) == child) break;
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    if (mapped_at >= 0) printf("%.1f ", mapped_at); else printf("- ");
    if (g.held_at >= 0) printf("%.1f\n", g.held_at); else printf("-\n");
    /* the connections close with the process: a recording one in use would
     * wait for the server in XCloseDisplay */
    return 0;
}
