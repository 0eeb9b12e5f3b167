#pragma once
// The loader of the look library Skinbay, which dresses the login form and the main
// window. Made on first use and kept for the whole run, since the main window calls it
// long after the login form.

#include "platform/os/OutsideLibrary.h"

#include <memory>

class QWidget;

class TUISet {
public:
    // The workstation codes passed as the style number.
    enum Style { Doctor = 1, Nurse = 2, Administration = 3, RecordsOffice = 4 };

    static TUISet* Instance();
    // The style of the running workstation; set before the first Instance().
    static void SetStyleNumber(int style);
    static void ResetForTesting();

    ~TUISet();

    bool IsLoaded() const;
    // The application was asked to end because the library is missing.
    bool QuitRequested() const { return quitRequested_; }
    int StyleNumber() const { return style_; }

    // Call the library's entry points; nothing when the entry point is missing.
    void SetLoginUI(QWidget* background, QWidget* panel, QWidget* loginForm) const;
    void SetMainUI(QWidget* mainWindow, QWidget* statusPane) const;

    using LoginEntry = void (*)(int, QWidget*, QWidget*, QWidget*);
    using MainEntry = void (*)(int, QWidget*, QWidget*);

private:
    TUISet();

    int style_ = Doctor;
    std::unique_ptr<os::OutsideLibrary> library_;
    LoginEntry loginEntry_ = nullptr;
    MainEntry mainEntry_ = nullptr;
    bool quitRequested_ = false;
};
