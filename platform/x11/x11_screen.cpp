// The screen as the core sees it: the monitors from RandR 1.5, else from
// Xinerama, else the whole X screen as one; the scale for dense screens; and
// following the server when the monitors or the screen's size change.
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_scale.h"

namespace x11 {
namespace {

bool SameRect(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameScreen(const LogicalScreen& a, const LogicalScreen& b) {
    return a.map.Scale() == b.map.Scale() && SameRect(a.desktop, b.desktop) &&
           std::equal(a.monitors.begin(), a.monitors.end(), b.monitors.begin(), b.monitors.end(),
                      SameRect) &&
           SameRect(a.map.RootOf(platform::Rect{}), b.map.RootOf(platform::Rect{}));
}

}  // namespace

// SCURRIMPS_SCALE, else the Xft.dpi resource (read from the resource manager
// as Xft reads it), else the screen's size in millimetres.
int X11Backend::ChooseScaleOnce() {
    ScaleSources sources;
    sources.override = std::getenv("SCURRIMPS_SCALE");
    if (sources.override != nullptr && sources.override[0] != '\0' &&
        !ParseScaleOverride(sources.override)) {
        std::fprintf(stderr, "scurrimps: SCURRIMPS_SCALE=%s is not a whole number from 1 to %d; ignored\n",
                     sources.override, kLargestScale);
    }
    std::string dpi;
    if (const char* resources = XResourceManagerString(display_)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
                dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
            XrmDestroyDatabase(database);
        }
    }
    sources.resourceDpi = dpi.empty() ? nullptr : dpi.c_str();
    sources.widthPixels = DisplayWidth(display_, screen_);
    sources.widthMillimetres = DisplayWidthMM(display_, screen_);
    return ChooseScale(sources);
}

// In root coordinates, the primary first; empty when the server tells of none.
std::vector<platform::Rect> X11Backend::QueryMonitors() {
    std::vector<platform::Rect> monitors;
    int major = 0, minor = 0;
    if (randrEventBase_ >= 0 && XRRQueryVersion(display_, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        if (XRRMonitorInfo* info = XRRGetMonitors(display_, root_, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const platform::Rect r{info[i].x, info[i].y, info[i].x + info[i].width,
                                       info[i].y + info[i].height};
                if (r.Width() <= 0 || r.Height() <= 0) continue;
                if (info[i].primary) {
                    monitors.insert(monitors.begin(), r);
                } else {
                    monitors.push_back(r);
                }
            }
            XRRFreeMonitors(info);
        }
        if (!monitors.empty()) return monitors;
    }
    int eventBase = 0, errorBase = 0;
    if (XineramaQueryExtension(display_, &eventBase, &errorBase) && XineramaIsActive(display_)) {
        int count = 0;
        if (XineramaScreenInfo* heads = XineramaQueryScreens(display_, &count)) {
            for (int i = 0; i < count; ++i) {
                monitors.push_back({heads[i].x_org, heads[i].y_org, heads[i].x_org + heads[i].width,
                                    heads[i].y_org + heads[i].height});
            }
            XFree(heads);
        }
    }
    return monitors;
}

void X11Backend::ReadScreen() {
    logical_ = LogicalScreenOf(QueryMonitors(), rootSize_, scale_);
}

platform::ScreenLayout X11Backend::Screen() {
    return {logical_.primary, logical_.desktop, logical_.monitors};
}

bool X11Backend::IsScreenChange(const XEvent& event) const {
    return randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify;
}

// The server tells of new monitors with the root's ConfigureNotify, of a new
// mode with RandR's own event as well; either way the monitors are read
// again, and the core hears of it only when something changed.
void X11Backend::FollowScreen(platform::EventSink& sink) {
    rootSize_ = {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    XWindowAttributes root{};
    if (XGetWindowAttributes(display_, root_, &root)) rootSize_ = {root.width, root.height};
    const LogicalScreen before = logical_;
    ReadScreen();
    if (SameScreen(before, logical_)) return;
    // The saver keeps covering all of the screen, whatever the core does next.
    if (WindowState* saver = Find(saver_)) {
        saver->bounds = logical_.desktop;
        const platform::Rect r = NativeRectOf(*saver);
        XMoveResizeWindow(display_, saver_, r.left, r.top, static_cast<unsigned>(r.Width()),
                          static_cast<unsigned>(r.Height()));
    }
    sink.OnScreenChange();
}

platform::Rect X11Backend::NativeRectOf(const WindowState& state) {
    platform::Rect r = logical_.map.RootOf(state.bounds);
    if (const WindowState* parent = Find(state.parent)) {
        const platform::Rect parentRect = logical_.map.RootOf(parent->bounds);
        r = {r.left - parentRect.left, r.top - parentRect.top, r.right - parentRect.left,
             r.bottom - parentRect.top};
    }
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

}  // namespace x11
