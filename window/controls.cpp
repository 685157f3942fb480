/*
 * Registers the control classes one by one through AddClass, then lets the frame and menu code
 * register classes of their own.
 */
#include "window/controls.h"

#include "window/control_support.h"
#include "window/frame.h"
#include "window/menu_builder.h"

namespace winlib {

void RegisterStandardControls() {
    for (WindowClass windowClass : {ButtonClass(), StaticClass(), EntryFieldClass(), ListBoxClass(),
                                    SliderClass(), ContainerClass(), NotebookClass()})
        AddClass(std::move(windowClass));
    RegisterFrameClass();
    RegisterMenuClass();
}

}  // namespace winlib
