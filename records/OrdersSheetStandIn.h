#pragma once
// The long-term orders page of the records office main window (notebook page 4). The orders
// sheet reads the orders from the hospital information system, which this workstation does
// not connect to; until its records office form is part of the build this stand-in names
// the stay, tells the user, and its "退出" sends the main window 4010 as the sheet's does.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace records {

class OrdersSheetStandIn : public QWidget {
    Q_OBJECT
public:
    OrdersSheetStandIn(QWidget* owner, int admissionCount, const QString& inpatientNo, QObject* notify);

    void btn_ExitClick();   // "退出"

    QString Stay() const { return inpatientNo_ + QLatin1Char('/') + QString::number(admissionCount_); }
    static QString NotProvided() { return QStringLiteral("“长期医嘱”在本版本中尚未提供。"); }

    QLabel* Caption = nullptr;
    QPushButton* btn_Exit = nullptr;

private:
    int admissionCount_;
    QString inpatientNo_;
    QObject* notify_;
};

}  // namespace records
