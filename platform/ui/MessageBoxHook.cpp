/*
 * Keeps the hooks as a stack: each new one remembers the hook it replaces and puts it back when
 * destroyed. Hooks must therefore be destroyed in the reverse order of their creation, as nested
 * scopes do.
 */
#include "platform/ui/MessageBoxHook.h"

namespace ui {

namespace {
MessageBoxHook*& current() {
    static MessageBoxHook* hook = nullptr;
    return hook;
}
}  // namespace

MessageBoxHook::MessageBoxHook(Answerer answerer) : answerer_(std::move(answerer)), previous_(current()) {
    current() = this;
}

MessageBoxHook::~MessageBoxHook() { current() = previous_; }

void MessageBoxHook::setAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }

const QList<BoxRequest>& MessageBoxHook::shown() const { return shown_; }

void MessageBoxHook::clear() { shown_.clear(); }

MessageBoxHook* MessageBoxHook::active() { return current(); }

// The request is recorded after the answerer ran, so shown() holds the values it filled in.
int MessageBoxHook::answer(BoxRequest& request) {
    int result = request.buttons.isEmpty() ? Ok : request.buttons.first().result;
    if (answerer_) result = answerer_(request);
    shown_.append(request);
    return result;
}

}  // namespace ui
