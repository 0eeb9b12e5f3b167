#pragma once
// The toolbar of patient actions on the doctor workstation's patient list: add, edit and
// delete a stay, discharge or take the discharge back, transfer, archive or un-archive,
// import and export. Each action checks the current patient and the right it needs, writes
// the stay, logs under "患者管理" only what was written, refreshes the list and tells the
// main window when the current patient went or changed.

#include "patients/TRoomDate.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QPushButton;
class Tfm_BrList;

class PatientActions : public QObject {
    Q_OBJECT
public:
    explicit PatientActions(Tfm_BrList* list);

    void suiImageButton1Click();   // 添加病人
    void suiImageButton7Click();   // 编辑病人
    void suiImageButton4Click();   // 删除病人
    void suiImageButton3Click();   // 病人出院 / 病人反出院
    void suiImageButton2Click();   // 病人转科
    void btn_GuiDanClick();        // 病历归档 / 病历反归档
    void suiImageButton10Click();  // 导入患者
    void suiImageButton11Click();  // 患者导出

    QPushButton* suiImageButton1;
    QPushButton* suiImageButton7;
    QPushButton* suiImageButton4;
    QPushButton* suiImageButton3;
    QPushButton* suiImageButton2;
    QPushButton* btn_GuiDan;
    QPushButton* suiImageButton10;
    QPushButton* suiImageButton11;

private:
    void selected(const TRoomDate& card);
    bool patientChosen() const;
    bool allowed(const QString& right) const;
    QString attendingDoctor() const;
    QString stayName() const;
    // The picked discharge time; false when the dialog was cancelled.
    bool askDischargeTime(QDateTime* time) const;
    void discharge();
    void writeDischarge(const QDateTime& time);
    void undoDischarge();
    void changed(int message);

    Tfm_BrList* list_;
};
