#pragma once
// Stand-in for the main window until it is written: the login shows it modally after a
// successful login, with the user and department, and comes back when it closes.
// Replaced by Tfm_main in Tfm_login::ShowMainWindow.

#include <QDialog>

class QLabel;

class MainWindowStandIn : public QDialog {
    Q_OBJECT
public:
    explicit MainWindowStandIn(QWidget* owner = nullptr);

    QLabel* RzStatusPane1;   // "工作人员:… 工作科室:…"
};
