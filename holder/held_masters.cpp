#include "holder/held_masters.h"

#include <X11/extensions/XInput2.h>

#include <cstring>

namespace {

// The pair that the core grabs of this client take: its client pointer and
// the keyboard beside it.
bool CorePair(Display* display, const XIDeviceInfo& device) {
    int pointer = 0;
    if (!XIGetClientPointer(display, None, &pointer)) return false;
    return device.deviceid == pointer || device.attachment == pointer;
}

}  // namespace

HeldMasters::HeldMasters(Display* display) : display_(display) {
    int event = 0, error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error)) {
        opcode_ = -1;
        return;
    }
    int major = 2, minor = 0;
    if (XIQueryVersion(display_, &major, &minor) != Success) {
        opcode_ = -1;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
}

std::vector<int> HeldMasters::Masters(int use) const {
    std::vector<int> masters;
    if (opcode_ < 0) return masters;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllMasterDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == use && !CorePair(display_, devices[i])) masters.push_back(devices[i].deviceid);
    }
    if (devices != nullptr) XIFreeDeviceInfo(devices);
    return masters;
}

bool HeldMasters::Grab(int use, Window window) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (use == XIMasterKeyboard) {
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
    } else {
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
    }
    XIEventMask mask{0, static_cast<int>(sizeof bits), bits};
    bool all = true;
    for (int master : Masters(use)) {
        mask.deviceid = master;
        // What comes through these grabs is dropped: typing there reaches
        // no client at all.
        all = XIGrabDevice(display_, master, window, CurrentTime, None, XIGrabModeAsync, XIGrabModeAsync, False,
                           &mask) == GrabSuccess &&
              all;
    }
    return all;
}

void HeldMasters::Ungrab(int use) {
    for (int master : Masters(use)) XIUngrabDevice(display_, master, CurrentTime);
}

bool HeldMasters::GrabKeyboards(Window window) { return Grab(XIMasterKeyboard, window); }
bool HeldMasters::GrabPointers(Window window) { return Grab(XIMasterPointer, window); }
void HeldMasters::UngrabKeyboards() { Ungrab(XIMasterKeyboard); }
void HeldMasters::UngrabPointers() { Ungrab(XIMasterPointer); }

bool HeldMasters::IsOurs(const XEvent& event) const {
    return opcode_ >= 0 && event.type == GenericEvent && event.xcookie.extension == opcode_;
}

bool HeldMasters::MastersAdded(XEvent& event) {
    if (!IsOurs(event) || event.xcookie.evtype != XI_HierarchyChanged) return false;
    if (!XGetEventData(display_, &event.xcookie)) return false;
    const auto* change = static_cast<const XIHierarchyEvent*>(event.xcookie.data);
    const bool added = (change->flags & XIMasterAdded) != 0;
    XFreeEventData(display_, &event.xcookie);
    return added;
}
