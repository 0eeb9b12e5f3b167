#pragma once
// "患者导入": searches the patients of the hospital's interface source (the 'JK'
// configuration: EMR_InterfaceConfig, JK_LX and JK_CON here, the column map JK_DZ in the
// interface database) and copies the checked ones into EMR_DOC_EMR_INFO as new stays.
// The hospital's select, where clause and mapped expressions run as configured; every
// value the user types is bound.

#include "patients/StayPickDialog.h"
#include "platform/db/DbConnection.h"

#include <QVariantList>

class QPushButton;

class Tfm_BrDR : public StayPickDialog {
    Q_OBJECT
public:
    // `number` is kept without further use (the patient list passes 0).
    Tfm_BrDR(QWidget* owner, int number);
    ~Tfm_BrDR() override;

    void btnqueryClick();
    void suiButton1Click();   // 全  选
    void suiButton2Click();   // 全不选
    void suiButton3Click();   // 确  定
    void suiButton4Click();   // 取  消

    // Fills the list from the source; false after the message when the search failed.
    bool FindPatients();
    // The filtered query without its order clause, and its bound values; false after the
    // message when the configuration is incomplete.
    bool BuildPatientQuery(QString* sql, QVariantList* values);

    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;

    db::Connection InterfaceConnection;
    db::Connection SourceConnection;
    QString KindNo;
    QString BaseQuery;
    QVariantList BaseValues;
    QString InpatientNoColumn, AdmissionCountColumn;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool openConnections();
    // The DZZD of a mapping key, empty when there is none.
    bool mapped(const QString& key, QString* column);
    bool importChecked(const QStringList& columns);
    void FormClose();

    int number_;
};
