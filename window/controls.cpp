#include "window/controls.h"

#include "window/control_support.h"
#include "window/frame.h"

namespace winlib {

void RegisterStandardControls() {
    for (WindowClass windowClass : {ButtonClass(), StaticClass(), EntryFieldClass(), ListBoxClass()})
        AddClass(std::move(windowClass));
    RegisterFrameClass();
}

}  // namespace winlib
