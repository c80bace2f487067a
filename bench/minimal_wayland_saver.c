/* minimal_wayland_saver: the least that a Wayland client can do to draw what
 * the saver draws, as the floor to measure the saver against on a
 * compositor. One layer-shell overlay surface over the first output; two
 * XRGB shared-memory buffers drawn in by the CPU in turn (a compositor keeps
 * the buffer it shows until the next one comes); on every 80 ms tick, in the
 * buffer the compositor has let go of, for each zik the square where that
 * buffer last showed it filled black and a 48 x 48 one-bit sprite drawn at
 * the new place, only those squares sent as damage, and a commit only once
 * the compositor has asked for the next frame. The
 * ziks only bounce off the edges: the motion differs from the saver's, the
 * number and size of the drawings do not.
 *
 * usage: minimal_wayland_saver [ZIKS]   (30 by default; ends on SIGTERM or SIGINT)
 */
#define _GNU_SOURCE
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

enum { SIDE = 48, MOST_ZIKS = 30, TICK_MS = 80 };

struct zik {
    int x, y, dx, dy;
};

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_output* output;
static struct zwlr_layer_shell_v1* layer_shell;
static int width, height, configured, frame_due;

struct buffer {
    struct wl_buffer* buffer;
    uint32_t* pixels;
    int busy;
    int drawn;             /* it shows the ziks at x, y */
    int x[MOST_ZIKS], y[MOST_ZIKS];
};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, wl_output_interface.name) == 0 && output == NULL) {
        output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        layer_shell = wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1);
    }
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void layer_configure(void* data, struct zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t w,
                            uint32_t h) {
    (void)data;
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    width = (int)w;
    height = (int)h;
    configured = 1;
}
static void layer_closed(void* data, struct zwlr_layer_surface_v1* layer) {
    (void)data;
    (void)layer;
    exit(0);
}
static const struct zwlr_layer_surface_v1_listener layer_listener = {layer_configure, layer_closed};

static void released(void* data, struct wl_buffer* buffer) {
    (void)buffer;
    ((struct buffer*)data)->busy = 0;
}
static const struct wl_buffer_listener buffer_listener = {released};

static void frame_done(void* data, struct wl_callback* callback, uint32_t time) {
    (void)data;
    (void)time;
    wl_callback_destroy(callback);
    frame_due = 0;
}
static const struct wl_callback_listener frame_listener = {frame_done};

/* Two poses of a simple round body with legs, one bit a pixel. */
static int pose_bit(int pose, int x, int y) {
    const int cx = x - SIDE / 2, cy = y - SIDE / 2;
    const int body = cx * cx * 4 + cy * cy < 14 * 14 * 4 / 2;
    const int leg = (y % 12 == (pose ? 3 : 8)) && cx * cx < 19 * 19;
    return body || leg;
}

static void fill(uint32_t* pixels, int x0, int y0, int pose, int sprite) {
    (void)0;
    for (int y = y0 < 0 ? 0 : y0; y < y0 + SIDE && y < height; ++y)
        for (int x = x0 < 0 ? 0 : x0; x < x0 + SIDE && x < width; ++x)
            pixels[y * width + x] = sprite && pose_bit(pose, x - x0, y - y0) ? 0xFFFFFFu : 0;
}

static uint32_t now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int main(int argc, char** argv) {
    const int count = argc > 1 ? atoi(argv[1]) : MOST_ZIKS;
    if (count < 1 || count > MOST_ZIKS) {
        fprintf(stderr, "usage: minimal_wayland_saver [ZIKS, 1 to %d]\n", MOST_ZIKS);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "minimal_wayland_saver: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (compositor == NULL || shm == NULL || layer_shell == NULL) {
        fprintf(stderr, "minimal_wayland_saver: the compositor lacks the layer shell\n");
        return 1;
    }
    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    struct zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        layer_shell, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "minimal");
    zwlr_layer_surface_v1_add_listener(layer, &layer_listener, NULL);
    zwlr_layer_surface_v1_set_anchor(layer, 15);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }

    const size_t bytes = (size_t)width * (size_t)height * 4;
    struct buffer buffers[2];
    memset(buffers, 0, sizeof buffers);
    const int fd = memfd_create("minimal", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)(2 * bytes)) != 0) return 1;
    uint32_t* memory = mmap(NULL, 2 * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return 1;
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)(2 * bytes));
    for (int i = 0; i < 2; ++i) {
        buffers[i].pixels = memory + (size_t)i * bytes / 4;
        buffers[i].buffer = wl_shm_pool_create_buffer(pool, (int32_t)((size_t)i * bytes), width, height, width * 4,
                                                      WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffers[i].buffer, &buffer_listener, &buffers[i]);
    }
    wl_shm_pool_destroy(pool);
    close(fd);
    memset(memory, 0, 2 * bytes);
    wl_surface_attach(surface, buffers[0].buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, width, height);
    wl_surface_commit(surface);
    buffers[0].busy = 1;

    struct zik ziks[MOST_ZIKS];
    srand(1);
    for (int i = 0; i < count; ++i) {
        ziks[i].x = rand() % (width - SIDE);
        ziks[i].y = rand() % (height - SIDE);
        ziks[i].dx = rand() % 2 ? 4 : -4;
        ziks[i].dy = rand() % 2 ? 4 : -4;
    }
    uint32_t next = now_ms() + TICK_MS;
    int pose = 0, moved = 0;
    for (;;) {
        if ((int32_t)(now_ms() - next) >= 0) {
            next += TICK_MS;
            moved = 1;
        }
        struct buffer* free = !buffers[0].busy ? &buffers[0] : !buffers[1].busy ? &buffers[1] : NULL;
        if (moved && free != NULL && !frame_due) {
            moved = 0;
            pose = !pose;
            for (int i = 0; i < count; ++i) {
                struct zik* z = &ziks[i];
                if (z->x + z->dx < 0 || z->x + z->dx > width - SIDE) z->dx = -z->dx;
                if (z->y + z->dy < 0 || z->y + z->dy > height - SIDE) z->dy = -z->dy;
                z->x += z->dx;
                z->y += z->dy;
            }
            /* erase all first: the squares of one zik may cover another's */
            for (int i = 0; free->drawn && i < count; ++i) {
                fill(free->pixels, free->x[i], free->y[i], pose, 0);
                wl_surface_damage_buffer(surface, free->x[i], free->y[i], SIDE, SIDE);
            }
            for (int i = 0; i < count; ++i) {
                fill(free->pixels, ziks[i].x, ziks[i].y, pose, 1);
                wl_surface_damage_buffer(surface, ziks[i].x, ziks[i].y, SIDE, SIDE);
                free->x[i] = ziks[i].x;
                free->y[i] = ziks[i].y;
            }
            free->drawn = 1;
            wl_surface_attach(surface, free->buffer, 0, 0);
            struct wl_callback* frame = wl_surface_frame(surface);
            wl_callback_add_listener(frame, &frame_listener, NULL);
            frame_due = 1;
            free->busy = 1;
            wl_surface_commit(surface);
        }
        wl_display_flush(display);
        int left = (int)(int32_t)(next - now_ms());
        struct pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        if (poll(&connection, 1, left < 0 ? 0 : left) > 0) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return 1;
    }
}
