// The master keyboards and pointers beyond the core pair. XInput 2 lets any
// client make another pair (xinput create-master) and move a keyboard onto
// it; the core grabs hold the first pair alone, so the lock grabs every
// other master as well, and a master made later as soon as it is made.
#pragma once

#include <X11/Xlib.h>

#include <vector>

class HeldMasters {
public:
    // Watches the display's devices; without XInput 2 there is no other pair.
    explicit HeldMasters(Display* display);

    // Every other master keyboard (pointer) grabbed for the window; true when
    // each one is held.
    bool GrabKeyboards(Window window);
    bool GrabPointers(Window window);
    void UngrabKeyboards();
    void UngrabPointers();

    // Whether the event is XInput's; true when masters were added, whose
    // grabs are to be asked for at once.
    bool IsOurs(const XEvent& event) const;
    bool MastersAdded(XEvent& event);

private:
    std::vector<int> Masters(int use) const;
    bool Grab(int use, Window window);
    void Ungrab(int use);

    Display* display_;
    int opcode_ = -1;  // the extension's major opcode, -1 without it
};
