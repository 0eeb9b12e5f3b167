#pragma once
// The look library of the login form and the main window. The workstations load it at
// run time from the program folder and call these two entry points by name.

class QWidget;

extern "C" {
// style: the workstation code (1 doctor, 2 nurse, 3 administration, 4 records office).
__attribute__((visibility("default"))) void _SetLoginUI(int style, QWidget* background, QWidget* panel,
                                                        QWidget* loginForm);
__attribute__((visibility("default"))) void _SetMainUI(int style, QWidget* mainWindow, QWidget* statusPane);
}
