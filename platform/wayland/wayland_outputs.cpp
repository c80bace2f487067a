// The outputs: where each lies in the compositor's layout, its size and its
// scale. The first output is the platform's screen, its corner at (0, 0).
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>

#include "platform/wayland/wayland_backend.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wayland {
namespace {

// The listeners carry the Output's own address. outputs_ holds it through a unique_ptr, so the
// address stays good when the vector grows.
Output& Of(void* data) { return *static_cast<Output*>(data); }

void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
              int32_t) {
    Output& output = Of(data);
    // Once xdg-output has given a place, a later geometry event must not overwrite it.
    if (!output.logicalKnown) {
        output.logical.left = x;
        output.logical.top = y;
    }
}
void Mode(void* data, wl_output*, std::uint32_t flags, int32_t width, int32_t height, int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) Of(data).mode = platform::Size{width, height};
}
// Never below 1, since mode sizes are divided by it.
void Scale(void* data, wl_output*, int32_t factor) { Of(data).scale = std::max(1, factor); }
void Name(void*, wl_output*, const char*) {}
void Description(void*, wl_output*, const char*) {}

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    Output& output = Of(data);
    output.logicalKnown = true;
    // The size is read before the rectangle is replaced, so position and size may come in either
    // order: 1920x1080 at (0, 0), moved to (1920, 0), spans 1920 to 3840 across.
    const platform::Size size{output.logical.Width(), output.logical.Height()};
    output.logical = platform::Rect{x, y, x + size.width, y + size.height};
}
void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    Output& output = Of(data);
    output.logicalKnown = true;
    output.logical.right = output.logical.left + width;
    output.logical.bottom = output.logical.top + height;
}
// the logical place may come after the output's own done
void XdgDone(void* data, zxdg_output_v1*) {
    Output& output = Of(data);
    output.backend->OnOutputDone(output);
}
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener{LogicalPosition, LogicalSize, XdgDone, XdgName, XdgDescription};

}  // namespace

namespace {
void Done(void* data, wl_output*) {
    Output& output = Of(data);
    output.backend->OnOutputDone(output);
}
const wl_output_listener kOutputListener{Geometry, Mode, Done, Scale, Name, Description};
}  // namespace

void WaylandBackend::AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    auto added = std::make_unique<Output>();
    added->backend = this;
    added->name = name;
    // At most version 3, or the compositor's own if lower; the name and description events belong
    // to version 4, so their handlers above only fill the table.
    added->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 3)));
    wl_output_add_listener(added->output, &kOutputListener, added.get());
    WatchLogicalOutput(*added);
    outputs_.push_back(std::move(added));
}

// Does nothing without the manager or when the output is already watched, so a repeated call makes
// no second object.
void WaylandBackend::WatchLogicalOutput(Output& output) {
    if (outputManager_ == nullptr || output.xdgOutput != nullptr) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

// Reached from the done events of both wl_output and xdg-output, so one change may bring it here
// more than once.
void WaylandBackend::OnOutputDone(Output& output) {
    // Without xdg-output the logical size is the mode over the scale.
    if (!output.logicalKnown) {
        // A 3840x2160 mode at scale 2 gives 1920x1080, laid from the corner that geometry gave.
        output.logical.right = output.logical.left + output.mode.width / std::max(1, output.scale);
        output.logical.bottom = output.logical.top + output.mode.height / std::max(1, output.scale);
    }
    CoverOutputs();
    FollowScale();
    OnOutputsChanged();
}

// An output's scale changed while windows show: each surface is drawn again
// at the new one, in new buffers, its logical size kept; the text and the
// arrow come at the new size too.
void WaylandBackend::FollowScale() {
    const int scale = Scale();
    bool changed = false;
    for (auto& [native, state] : windows_) {
        for (auto& surface : state.surfaces) {
            // Surfaces already at this scale keep their buffers, so a repeated done event redraws
            // nothing.
            if (surface->scale == scale) continue;
            changed = true;
            // Resize drops the old pictures, so the repaint has to come after it.
            surface->Resize(surface->size, scale);
            if (surface->Drawable()) Repaint(*surface);
        }
    }
    if (changed && lockWanted_) LoadDialogGlyphs();
    RescaleArrow();
}

void WaylandBackend::OnGlobalRemoved(std::uint32_t name) {
    auto gone = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->name == name; });
    // The name may be that of a global that is no output.
    if (gone == outputs_.end()) return;
    // the saver's surface on it goes with it; the dialogs over the saver
    // move to the new primary output's
    bool dialogsMoved = false;
    // Looked up before the erase, while the surface on the outgoing output can still be found.
    const Surface* primary = PrimarySaverSurface();
    if (WindowState* saver = Find(saver_)) {
        std::erase_if(saver->surfaces, [&](const auto& s) {
            if (s->outputName != name) return false;
            if (s.get() == primary) dialogsMoved = true;
            ForgetSurface(*s);
            return true;
        });
    }
    // The xdg object goes before the output it was made from, and both before the erase frees the
    // Output their listeners point to.
    if ((*gone)->xdgOutput != nullptr) zxdg_output_v1_destroy((*gone)->xdgOutput);
    wl_output_destroy((*gone)->output);
    outputs_.erase(gone);
    // After the erase, so that the removed output no longer counts when the primary one is sought.
    if (dialogsMoved) RemapDialogsOverSaver();
    OnOutputsChanged();
}

// The first output with a known width. One just added has an empty rectangle until its size
// arrives and is passed over; with none ready the result is null.
const Output* WaylandBackend::PrimaryOutput() const {
    for (const auto& output : outputs_)
        if (output->logical.Width() > 0) return output.get();
    return nullptr;
}

platform::Point WaylandBackend::LayoutOrigin() const {
    const Output* primary = PrimaryOutput();
    return primary != nullptr ? platform::Point{primary->logical.left, primary->logical.top} : platform::Point{};
}

// One scale for every window, in 120ths: the largest that a surface was
// told to use (its fractional one where that protocol is offered: the whole
// one is then only that rounded up), else the largest output's. Only with a viewport may it be fractional: an output's own
// pixels over its logical size, where xdg-output tells that size, else its
// whole-number scale.
int WaylandBackend::Scale() const {
    const bool fractional = FractionalScaleOffered();
    int preferred = 0;
    for (const auto& [native, state] : windows_) {
        for (const auto& surface : state.surfaces) {
            const int told = fractional ? surface->fractionalScale : surface->preferredScale * pixels::kScaleUnit;
            preferred = std::max(preferred, told);
        }
    }
    if (preferred > 0) return std::max(pixels::kScaleUnit, preferred);
    int scale = pixels::kScaleUnit;
    for (const auto& output : outputs_) {
        int of = output->scale * pixels::kScaleUnit;
        const int logical = std::max(output->logical.Width(), output->logical.Height());
        if (fractional && output->logicalKnown && logical > 0)
            of = (std::max(output->mode.width, output->mode.height) * pixels::kScaleUnit + logical / 2) / logical;
        scale = std::max(scale, of);
    }
    return scale;
}

void WaylandBackend::OnPreferredScale(Surface& surface, int scale) {
    if (scale < 1 || scale == surface.preferredScale) return;
    surface.preferredScale = scale;
    FollowScale();
}

void WaylandBackend::OnFractionalScale(Surface& surface, int scale120) {
    if (scale120 < 1 || scale120 == surface.fractionalScale) return;
    surface.fractionalScale = scale120;
    FollowScale();
}

platform::ScreenLayout WaylandBackend::Screen() {
    platform::ScreenLayout layout;
    const platform::Point origin = LayoutOrigin();
    for (const auto& output : outputs_) {
        if (output->logical.Width() <= 0 || output->logical.Height() <= 0) continue;
        const platform::Rect r = output->logical;
        // Measured from the primary's corner, so coordinates can be negative: with the primary at
        // (1920, 0), a 1920 wide output at (0, 0) spans -1920 to 0.
        layout.monitors.push_back(
            platform::Rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y});
    }
    // Keeps the list from being empty, which the front() calls below rely on.
    if (layout.monitors.empty()) layout.monitors.push_back(platform::Rect{0, 0, 640, 480});
    layout.primary = platform::Size{layout.monitors.front().Width(), layout.monitors.front().Height()};
    layout.desktop = layout.monitors.front();
    // The desktop grows from the first monitor to the box around them all, gaps included.
    for (const platform::Rect& m : layout.monitors) layout.desktop = pixels::Union(layout.desktop, m);
    return layout;
}

void WaylandBackend::OnOutputsChanged() {
    outputsChanged_ = true;
    Queue([](platform::EventSink& sink) { sink.OnScreenChange(); });
}

}  // namespace wayland
