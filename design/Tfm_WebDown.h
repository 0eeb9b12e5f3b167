#pragma once
// "下载": the modal window of one web template download, with its label, progress bar and
// "取消". The transfer reports through the window messages 1125 (progress) and 1126 (end);
// the window ends with OK when the file arrived whole, with Cancel when the transfer
// failed or "取消" stopped it (the partial file is deleted then). Its frame has no close
// button.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace net {
class HttpDownload;
}

class Tfm_WebDown : public QDialog {
    Q_OBJECT
public:
    Tfm_WebDown(QWidget* owner, const QString& address, const QString& localPath);
    ~Tfm_WebDown() override;

    void btn1Click();   // 取消
    // Escape and "取消" both stop the transfer first.
    void reject() override;

    QLabel* lbl1;
    QProgressBar* pb1;
    QPushButton* btn1;

protected:
    bool event(QEvent* e) override;

private:
    QString address_;
    QString path_;
    net::HttpDownload* download_;
};
