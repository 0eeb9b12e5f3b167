#pragma once
// "检测更新" (after the product's name and version): about a second after it appears the window checks once for newer versions of
// the programs installed beside the updater, lists them checked, and on "确定" installs
// the checked ones, one memo line before and one after each (a failure with its reason; a
// success shows the installed version in the list). Newer rows that are refused are named
// with their reasons; when nothing else is found it says so with 确定 greyed. It closes
// without a word when nothing newer is found, and on Escape.

#include <QWidget>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class TUpdateInterface;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The updater object is made by the first timer event; tests may hand in their own.
    using UpdaterFactory = std::function<std::unique_ptr<TUpdateInterface>()>;

    explicit TForm1(QWidget* parent = nullptr, UpdaterFactory factory = nullptr);
    ~TForm1() override;

    void tmr1Timer();
    void Button1Click();   // "确定"
    void Button2Click();   // "取消"

    QTreeWidget* AdvListView1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
    QTimer* tmr1;

private:
    UpdaterFactory factory_;
    std::unique_ptr<TUpdateInterface> updater_;
};
