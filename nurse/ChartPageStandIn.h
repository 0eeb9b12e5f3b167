#pragma once
// The chart page of the nurse main window (notebook page 2) until the vital-sign chart is
// part of the build: the stay's weeks in the page list "周数:" as the chart window lists
// its pages, a notice in place of the drawing, and "返回", which sends the main window 4008
// as the chart window does.

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace nurse {

class ChartPageStandIn : public QWidget {
    Q_OBJECT
public:
    ChartPageStandIn(QWidget* owner, QObject* notify, const QString& zyh, const QString& ruyuancount);

    // Shows the chosen week.
    void cb_ZhoushuChange();
    void suiButton3Click();   // "返回"

    QString Stay() const { return zyh_ + QLatin1Char('/') + ruyuancount_; }

    static QString NotProvided() { return QStringLiteral("“体温单”在本版本中尚未提供。"); }

    QComboBox* cb_Zhoushu = nullptr;
    QPushButton* suiButton3 = nullptr;
    QLabel* Label1 = nullptr;

private:
    QObject* notify_;
    QString zyh_, ruyuancount_;
};

}  // namespace nurse
