#pragma once
// Test hook of the boxes: while one is alive, no box is shown; each request goes to the
// answerer (which may fill the values of input boxes) and is recorded.

#include "platform/ui/MessageBox.h"

#include <functional>

namespace ui {

class MessageBoxHook {
public:
    using Answerer = std::function<int(BoxRequest&)>;

    // Without an answerer every box answers its first button.
    explicit MessageBoxHook(Answerer answerer = nullptr);
    ~MessageBoxHook();
    MessageBoxHook(const MessageBoxHook&) = delete;
    MessageBoxHook& operator=(const MessageBoxHook&) = delete;

    void setAnswerer(Answerer answerer);
    const QList<BoxRequest>& shown() const;
    void clear();

    // The hook in force, or null. Used by MessageBox.
    static MessageBoxHook* active();
    int answer(BoxRequest& request);

private:
    Answerer answerer_;
    QList<BoxRequest> shown_;
    MessageBoxHook* previous_ = nullptr;
};

}  // namespace ui
