/*
 * Loads the look library once, on the first Instance(), and passes widgets on to its two entry
 * points. The style number is copied in the constructor, so SetStyleNumber() has to come first; a
 * later call changes only an instance made after a reset.
 */
#include "core/TUISet.h"

#include "platform/ui/MessageBox.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<TUISet>& instance() {
    static std::unique_ptr<TUISet> set;
    return set;
}

int& styleNumber() {
    static int style = TUISet::Doctor;
    return style;
}

}  // namespace

TUISet* TUISet::Instance() {
    if (!instance()) instance().reset(new TUISet);
    return instance().get();
}

void TUISet::SetStyleNumber(int style) { styleNumber() = style; }

void TUISet::ResetForTesting() { instance().reset(); }

TUISet::TUISet() : style_(styleNumber()), library_(std::make_unique<os::OutsideLibrary>(QStringLiteral("Skinbay"))) {
    if (!library_->load()) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(),
                                 QStringLiteral("未能找到Skinbay.dll，程序即将退出"));
        // QCoreApplication::exit() has no effect before the event loop runs; the flag shows the
        // request even then.
        quitRequested_ = true;
        QCoreApplication::exit(1);
        return;
    }
    // The cast is not checked against the library's real signature.
    loginEntry_ = reinterpret_cast<LoginEntry>(library_->resolve("_SetLoginUI"));
    mainEntry_ = reinterpret_cast<MainEntry>(library_->resolve("_SetMainUI"));
}

TUISet::~TUISet() = default;

bool TUISet::IsLoaded() const { return library_->isLoaded(); }

void TUISet::SetLoginUI(QWidget* background, QWidget* panel, QWidget* loginForm) const {
    if (loginEntry_) loginEntry_(style_, background, panel, loginForm);
}

void TUISet::SetMainUI(QWidget* mainWindow, QWidget* statusPane) const {
    if (mainEntry_) mainEntry_(style_, mainWindow, statusPane);
}
