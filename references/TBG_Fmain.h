#pragma once
// "查看电子报告单": a patient's lab reports from the LIS and exam reports from the PACS, read
// through the hospital's interface map (query templates JK_LX, column roles JK_DZ, tables
// JK_TABLE) and printed: the exam report as its document, the ticked lab reports each on a
// lab sheet. It only reads. The three outside databases are the EMR_InterfaceConfig rows
// '01' PACS, '02' LIS and 'JK' the map, opened with the driver [Option] OutsideDriver names.

#include "platform/db/DbConnection.h"
#include "platform/print/PrintRequest.h"

#include <QDialog>
#include <array>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

class QCheckBox;
class QHBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace richtext {
class PageView;
class Ruler;
}  // namespace richtext

class TBG_Fmain : public QDialog {
    Q_OBJECT
public:
    TBG_Fmain(QWidget* owner, const QString& caseNo);
    ~TBG_Fmain() override;

    void JYDCXExecute();     // lab "查询"
    void JCDCXExecute();     // exam "查询"
    void RzButton3Click();   // lab "重置"
    void RzButton6Click();   // exam "重置"
    void tv_jylsClick();
    void tv_jclsClick();
    void PrintSetExecute();  // "打印设置"
    void PrintExecute();     // exam "打印"
    void PrintJYDExecute();  // lab "打印": every ticked report
    void suiButton4Click();  // "返回[F6]"
    void DBGridEh1DblClick();
    void LoadLabList();
    void LoadExamList();

    // One report row set as read: column names to values, in query order.
    using Row = QVariantMap;
    // The result rows of a lab report, ordered by the display order column.
    QList<Row> LabReport(const QString& reportNo, bool* ok);

    QTabWidget* PageControl1;
    // lab tab
    QLineEdit* ed_jyblh;
    QLineEdit* ed_jyxm;
    QDateEdit* dt_jyks;
    QDateEdit* dt_jyjs;
    QCheckBox* cb_jybxrq;   // "不限日期"
    QPushButton* btn_jycx;  // 查询
    QPushButton* RzButton3; // 重置 (btn_jycz)
    QTreeWidget* tv_jyls;
    QPushButton* btn_jydysz;
    QPushButton* btn_jydy;
    QPushButton* btn_jyfh;
    QList<QLineEdit*> labHeader;  // the twelve boxes, in the order of LabHeaderFields()
    QTableWidget* DBGridEh1;
    // exam tab
    QLineEdit* ed_jcblh;
    QLineEdit* ed_jcxm;
    QDateEdit* dt_jcks;
    QDateEdit* dt_jcjs;
    QCheckBox* cb_jcbxrq;
    QPushButton* btn_jccx;
    QPushButton* RzButton6; // 重置 (btn_jccz)
    QTreeWidget* tv_jcls;
    QPushButton* btn_jcdysz;
    QPushButton* btn_jcdy;
    QPushButton* btn_jcfh;
    QLabel* lb_hint;
    richtext::Ruler* RVRuler1;
    richtext::PageView* RichViewEdit1;

    // Where prints go (tests give a PDF file); the printer "打印设置" chose.
    printing::PrintRequest PrintDefaults;

    // The fields of the twelve header boxes with their captions.
    static QList<std::pair<QString, QString>> LabHeaderFields();
    // The marks of an exam entry (Qt::UserRole + 2): "正常" or "异常".
    static constexpr int FindingRole = 0x0102;
    static constexpr int ReportNoRole = 0x0100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link {
        QString server, database, user, password;
        bool enabled = false;
    };
    struct Kind {
        QString bh, where, sql;
        QString caseColumn, nameColumn, dateColumn, orderColumn;
    };
    struct Search {
        QString conditions;
        QVariantList values;
    };
    struct SearchWidgets {
        QLineEdit** caseNo;
        QLineEdit** name;
        QDateEdit** from;
        QDateEdit** to;
        QCheckBox** anyDate;
        QPushButton** search;
        QPushButton** reset;
    };
    // A tab's search panel and its row of print buttons, named after the tab ("jy", "jc").
    static QHBoxLayout* searchPanel(QWidget* page, const char* tab, const SearchWidgets& widgets);
    static QHBoxLayout* printButtons(QWidget* page, const char* tab, const std::array<QPushButton**, 3>& buttons);
    void buildLabTab(QWidget* page);
    void buildExamTab(QWidget* page);
    Link readLink(const QString& column, const QString& value);
    // Opens `connection` on the link; false after showing why.
    bool openLink(db::Connection& connection, const Link& link, const QString& disabledText);
    bool readKind(const QString& lx, const QString& dateRole, Kind& kind);
    bool buildSearch(const Kind& kind, const QString& caseNo, const QString& name, bool anyDate, const QDate& from,
                     const QDate& to, Search& search);
    void showLabReport(const QList<Row>& rows);
    bool runOn(db::Connection& connection, const QString& sql, const QVariantList& values, QList<Row>& rows,
               bool showError = true);

    Link pacs_, lis_, map_;
    db::Connection pacsDb_, lisDb_, mapDb_;
    Kind labKind_, examKind_;
    Search labSearch_, examSearch_;
};
