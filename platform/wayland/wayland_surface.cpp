// One surface's pictures. Drawing goes into the back buffer; a commit sends
// it with only the damage drawn since the last one, when the compositor has
// asked for a frame. A buffer that the compositor still reads is never drawn
// in: the next one takes over, first copying in what it missed.
#include <sys/mman.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>
#include <cstring>

#include "platform/wayland/wayland_backend.h"
#include "viewporter-client-protocol.h"

namespace wayland {
namespace {

// Beyond this many rectangles, damage is kept as their bounding box.
constexpr std::size_t kDamageRects = 128;
// Buffers one surface may have: one shown, one drawn, one waiting.
constexpr std::size_t kMaxBuffers = 3;

void AddRect(std::vector<platform::Rect>& rects, platform::Rect r) { pixels::AddRect(rects, r, kDamageRects); }

void Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener{Released};

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* surface = static_cast<Surface*>(data);
    wl_callback_destroy(callback);
    surface->frame = nullptr;
    surface->frameDue = false;
}
const wl_callback_listener kFrameListener{FrameDone};

std::unique_ptr<ShmBuffer> NewBuffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("scurrimps-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto buffer = std::make_unique<ShmBuffer>();
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer->data = static_cast<std::uint32_t*>(data);
    buffer->bytes = bytes;
    buffer->width = width;
    buffer->height = height;
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
    return buffer;
}

void FreeBuffer(ShmBuffer& buffer) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.data != nullptr) munmap(buffer.data, buffer.bytes);
    buffer.buffer = nullptr;
    buffer.data = nullptr;
}

void CopyRect(const ShmBuffer& from, ShmBuffer& to, platform::Rect r) {
    r = pixels::Intersect(r, platform::Rect{0, 0, to.width, to.height});
    for (int y = r.top; y < r.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(to.width) +
                               static_cast<std::size_t>(r.left);
        std::memcpy(to.data + at, from.data + at, static_cast<std::size_t>(r.Width()) * 4);
    }
}

}  // namespace

Surface::~Surface() {
    if (frame != nullptr) wl_callback_destroy(frame);
    for (auto& buffer : buffers) FreeBuffer(*buffer);
}

// The back buffer, ready to draw in: one the compositor has let go of, with
// everything it missed brought up to date from the last one shown.
pixels::Canvas Surface::Canvas() {
    if (!Drawable()) return {};
    if (back == nullptr || back->busy) {
        ShmBuffer* free = nullptr;
        for (auto& buffer : buffers)
            if (!buffer->busy) free = buffer.get();
        if (free == nullptr && buffers.size() < kMaxBuffers) {
            const platform::Size pixels = pixels::DeviceSizeOf(size, scale, grid);
            auto made = NewBuffer(backend->Shm(), pixels.width, pixels.height);
            if (made == nullptr) return {};
            // a new buffer has all of the picture to catch up with
            made->missing.assign(1, platform::Rect{0, 0, made->width, made->height});
            if (front == nullptr) {
                std::fill(made->data, made->data + made->bytes / 4, 0u);
                made->missing.clear();
            }
            buffers.push_back(std::move(made));
            free = buffers.back().get();
        }
        if (free == nullptr) return {};  // every buffer on the screen: this frame's drawing waits
        if (front != nullptr && free != front) {
            for (const platform::Rect& r : free->missing) CopyRect(*front, *free, r);
        }
        free->missing.clear();
        back = free;
    }
    return pixels::Canvas{back->data, back->width, back->height, back->width, scale, grid};
}

void Surface::Damage(platform::Rect device) {
    if (pixels::IsEmpty(device)) return;
    AddRect(damage, device);
    for (auto& buffer : buffers)
        if (buffer.get() != back) AddRect(buffer->missing, device);
}

// A new size drops the old pictures: the window is painted afresh.
void Surface::Resize(platform::Size logical, int newScale) {
    if (logical.width == size.width && logical.height == size.height && newScale == scale && !buffers.empty()) return;
    DropPictures();
    size = logical;
    scale = newScale;
}

void Surface::DropPictures() {
    for (auto& buffer : buffers) {
        if (buffer->busy) {
            // the compositor may still read it: let it go when released
            wl_buffer_destroy(buffer->buffer);
            buffer->buffer = nullptr;
        }
        FreeBuffer(*buffer);
    }
    buffers.clear();
    back = front = nullptr;
    damage.clear();
}

// At a whole-number scale every place on the grid is as good as another.
bool Surface::MoveOnGrid(platform::Point at) {
    if (at.x == grid.x && at.y == grid.y) return false;
    grid = at;
    if (pixels::IsWholeScale(scale) || buffers.empty()) return false;
    DropPictures();
    return true;
}

void Surface::Commit() {
    if (!Drawable() || frameDue || damage.empty() || back == nullptr || back->busy) return;
    // the scale goes with the first buffer drawn at it: the one shown
    // before may not divide by it
    if (ackDue) AckConfigure();  // this buffer is of the configure's size
    if (viewport != nullptr) {
        // buffer scale 1: the buffer is in the output's pixels, the surface
        // the logical size, which the compositor checks against its configure
        if (committedScale == 0 || size.width != committedSize.width || size.height != committedSize.height)
            wp_viewport_set_destination(viewport, size.width, size.height);
    } else if (committedScale != scale) {
        wl_surface_set_buffer_scale(surface, scale / pixels::kScaleUnit);
    }
    committedScale = scale;
    committedSize = size;
    wl_surface_attach(surface, back->buffer, 0, 0);
    for (const platform::Rect& r : damage) wl_surface_damage_buffer(surface, r.left, r.top, r.Width(), r.Height());
    damage.clear();
    frame = wl_surface_frame(surface);
    wl_callback_add_listener(frame, &kFrameListener, this);
    frameDue = true;
    wl_surface_commit(surface);
    back->busy = true;
    front = back;
}

void WaylandBackend::CommitDue() {
    for (auto& [native, state] : windows_)
        for (auto& surface : state.surfaces) surface->Commit();
}

}  // namespace wayland
