// The defence's requests made with Xlib on one display. The program that
// owns the saver window says where the saver and its dialogs belong by
// overriding SaverPlace and PutBack; by default the saver fills the root.
// GrabInput stays one grab after the other here, so that a subclass that
// adds to GrabKeyboard and GrabPointer keeps what it adds; one that grabs
// nothing more answers it with CoreGrabsTogether.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11_hold/x11_defence.h"

namespace x11 {

class XlibDefenceRequests : public DefenceRequests {
public:
    XlibDefenceRequests(Display* display, Window root);

    // The shape extension's first event, -1 without it; the saver's shape
    // is watched with WatchShape.
    int ShapeEventBase() const { return shapeEventBase_; }
    void WatchShape(Window saver);

    std::uint32_t Now() override;
    bool GrabKeyboard(Window saver) override;
    bool GrabPointer(Window saver) override;
    void UngrabKeyboard() override;
    void UngrabPointer() override;
    void PauseBeforeRetry() override;
    WindowBox SaverPlace() override;
    void RestoreSaver(Window saver) override;
    void Raise(Window saver) override;
    void MapRaised(Window window) override;
    void Unmap(Window window) override;
    void PutBack(Window window) override;
    bool DestroyQueued(Window window) override;
    std::vector<Window> StackOf(Window parent) override;
    std::vector<std::optional<ForeignWindow>> Describe(const std::vector<Window>& windows) override;
    Window CreateCover(Window parent, const WindowBox& box) override;
    void MoveCover(Window cover, const WindowBox& box) override;
    void DestroyCover(Window cover) override;
    void Restack(const std::vector<Window>& topDown) override;
    void Lower(Window window) override;

protected:
    // The two requests of GrabKeyboard and GrabPointer in one round trip.
    GrabAnswers CoreGrabsTogether(Window saver);

    Display* display_;
    Window root_;

private:
    int shapeEventBase_ = -1;
};

}  // namespace x11
