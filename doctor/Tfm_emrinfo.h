#pragma once
// The news window "Pavrel资讯": the maker's news page, and the box "下次不再自动弹出" that
// decides whether the main window opens it at the next start (local file only).

#include <QDialog>

class QCheckBox;
class QWebEngineView;

class Tfm_emrinfo : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_emrinfo(QWidget* owner = nullptr);

    void CheckBoxClick();
    // Whether a news page address is set (section [Web]); without one the window is not opened.
    static bool HasNewsPage();
    // Before the application object: the browser shares its drawing contexts, and under root
    // (as on the build machines) it runs without its sandbox, which refuses root.
    static void PrepareApplication();

    QWebEngineView* CppWebBrowser;
    QCheckBox* CheckBox;   // hidden until the caller shows it

private:
    void navigate(const QString& address);
    void showFailure(const QString& reason);
    // A failed load in Chinese, by the browser's error domain and code.
    static QString failureReason(int domain, int code);
};
