#pragma once
// "患者导出导入": stays with their records and vital-sign charts written into and read from
// patient exchange files (".br": tables EMR_DOC_EMR_INFO, EMR_BGBLB, and the chart's
// Emr_TwdDate and Erm_TwdSub; files without the chart still read). Export lists the department's
// stays and writes the checked ones into one new file, optionally deleting them after;
// import lists the stays of the chosen files and copies the checked ones in, each
// replaced existing stay after a question. A stay is replaced, and an export deleted, in
// one transaction.

#include "patients/StayPickDialog.h"

#include <QList>
#include <QPair>
#include <QStringList>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTreeWidgetItem;
namespace db {
class Query;
}

class Tfm_BrDCR : public StayPickDialog {
    Q_OBJECT
public:
    using Stay = QPair<QString, int>;   // inpatient number, admission count

    // mode 0 export, any other value import.
    Tfm_BrDCR(QWidget* owner, int mode);
    ~Tfm_BrDCR() override;

    void suiButton1Click();   // 全  选
    void suiButton2Click();   // 清  空
    void suiButton3Click();   // 确  定
    void suiButton4Click();   // 取  消
    void suiButton5Click();   // 打开文件
    void btnqueryClick();

    void FindStays();
    bool ExportToFile(db::Query& stays, QProgressBar* progress);
    bool CreateFileTables();
    bool CopyStaysToFile(db::Query& stays, QProgressBar* progress);
    void ListFileStays();
    // Whether the stay goes in: asked while the question is on and the stay exists.
    bool PrepareReplace(const QString& zhuYuanNo, int ruYuanCount);
    // The stay of `rows` (the file's rows of one stay) with its records, in one transaction.
    // A stay holding a record whose body would not open is refused, named in Refused().
    bool ImportStay(db::Query& rows, QProgressBar* progress);
    // The stays of the last import that were not brought in, each with its reason.
    const QStringList& Refused() const { return refused_; }

    QCheckBox* chkdel;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton5;

private:
    void exportChecked(const QList<Stay>& stays);
    void importChecked();
    bool deleteStays(const QList<Stay>& stays);
    // The stay's chart days and their time slots into the open file.
    bool copyChartToFile(const QString& zyh, int count);
    // Inside the stay's transaction: the file's chart of the stay replaces the one here,
    // its days numbered anew; a file without a chart leaves it.
    bool importChart(const QString& zyh, int count);
    // An item of the list from a row of stays (`path`: the file it came from).
    void addStay(const db::Query& q, const QString& path = QString());
    bool openToRead(const QString& path, QString* problem);
    // The names of the records whose body does not read whole.
    static QStringList damagedRecords(db::Query& records);
    static QString stayName(const QString& name, const QString& zyh);

    int mode_;
    bool askReplace_ = true;
    QStringList refused_;
};
