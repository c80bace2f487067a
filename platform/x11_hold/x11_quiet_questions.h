// Questions about other clients' windows, which may be gone by the time the
// server answers: their errors are not reported, while the errors of earlier
// requests still reach the program's own handler.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

class QuietQuestions {
public:
    explicit QuietQuestions(Display* display) : display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(Ignore);
    }
    ~QuietQuestions() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    QuietQuestions(const QuietQuestions&) = delete;
    QuietQuestions& operator=(const QuietQuestions&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    Display* display_;
    XErrorHandler previous_ = nullptr;
};

}  // namespace x11
