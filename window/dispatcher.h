// Inside the framework: the object on the GUI thread that receives posted
// messages and quits, and runs calls made from other threads. Posting goes
// through Qt's event queue, which keeps the order of posts to one receiver.
#pragma once

#include "window/types.h"

#include <QObject>

#include <functional>
#include <type_traits>

namespace winlib {

struct MessageStruct;
class MessageQueue;

class Dispatcher : public QObject {
public:
    // The application's dispatcher; null before the application exists.
    static Dispatcher* Instance();

    void PostWindowMessage(const MessageStruct& message);
    void PostQuit(MessageQueue* queue, int code);
    // Runs `call` on the GUI thread and waits for it.
    void RunBlocking(const std::function<void()>& call);

    bool event(QEvent* event) override;

private:
    friend class Application;
    Dispatcher();
    ~Dispatcher() override;
};

// Runs `call` on the GUI thread (directly when already there) and returns
// its result: the way every window call made from another thread reaches
// the windows.
bool OnGuiThread();
template <class Call>
auto OnGui(Call&& call) -> std::invoke_result_t<Call> {
    Dispatcher* dispatcher = Dispatcher::Instance();
    if (OnGuiThread() || dispatcher == nullptr) return call();
    if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
        dispatcher->RunBlocking(call);
    } else {
        std::invoke_result_t<Call> result{};
        dispatcher->RunBlocking([&] { result = call(); });
        return result;
    }
}

}  // namespace winlib
