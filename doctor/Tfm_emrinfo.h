#pragma once
// The news window "Pavrel资讯": the maker's news page, and the box "下次不再自动弹出" that
// decides whether the main window opens it at the next start (local file only). The page's
// browser is the news module's (NewsBrowserModule.h), loaded when the window first opens;
// where it cannot run, the window says why in its place. Escape closes it.

#include <QDialog>

class QCheckBox;
class QLabel;
class QUrl;

class Tfm_emrinfo : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_emrinfo(QWidget* owner = nullptr);

    void CheckBoxClick();
    // Whether a news page address is set (section [Web]); without one the window is not opened.
    static bool HasNewsPage();
    // The web engine's sandbox refuses the super-user, and the program never switches it
    // off: as root the page is not shown, unless the engine's own flags in the environment
    // switch the sandbox off (as tests that need the page as root do).
    static bool NeedsOrdinaryUser();

    QWidget* CppWebBrowser = nullptr;   // the module's browser; null when the window says why not
    QLabel* Notice = nullptr;           // what the window says in the browser's place
    QCheckBox* CheckBox;                // hidden until the caller shows it

private:
    QWidget* makeBrowser(const QUrl& address, QString* why);
    static void linkOffSite(QWidget* browser, const QUrl& url);
};
