#pragma once
// The maintenance form of the organisation tables (departments, wards, beds): a read-only
// list of every row beside an edit panel, the buttons 增加, 修改, 保存, 取消, 删除 and 退出,
// a browse and an edit state, unique names and the four audit fields. A new row is
// numbered by the database object; a modification updates the row in place, keeping its
// number. In the edit state the list cannot move, so a modification applies to the row
// chosen with 修改; leaving it with typed changes asks first. A save says so. A row that
// users, stays or other rows still refer to is not deleted; the delete question names the
// row. The panel shows the audit fields as the row stores them.

#include "admin/DataUse.h"
#include "admin/EditingDialog.h"

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Query;
}

namespace admin {

class Tfm_OrgSet : public EditingDialog {
    Q_OBJECT
public:
    struct Message {
        QString caption, text;   // an empty text: nothing is shown
    };
    // What differs between the tables.
    struct Spec {
        QString objectName, caption;
        QString kind;            // 科室, 病区, 床位: what the delete question names
        QString table;           // EMR_KB, EMR_BQ, EMR_CWSET
        QString nameColumn;      // KSMC, BQMC, CWH
        QString nameLabel;       // 名称, 床位号
        QStringList listColumns; // "column AS title" of the list, the name first
        bool wardField = false;
        std::function<void(db::Query&)> append;   // a new row in append state, numbered
        Message emptyName, emptyWard, duplicate, modifyNone, deleteNone;
        bool emptyNameOnModify = false;   // wards refuse an emptied name also when modifying
        bool askBeforeEmptyDelete = true; // false: beds say nothing on an empty list
        bool modifierOnAdd = false;       // beds: a new row has its last modifier and time
        // What still refers to the row of that number and name, and the refusal's subject.
        std::function<QList<DataUse>(const QString& key, const QString& name)> uses;
        QString usedSubject;              // "该科室下"
    };

    void SetEditing(bool editing);
    void RefreshList();

    void suiButton1Click();   // 增加
    void suiButton2Click();   // 修改
    void suiButton3Click();   // 保存
    void suiButton4Click();   // 取消
    void suiButton5Click();   // 删除
    void suiButton6Click();   // 退出
    void ShowCurrentRow();

    bool Editing() const { return editing_; }

    QTableWidget* dbgrdh1;
    QLineEdit* Edit7;          // name (or bed number)
    QComboBox* ComboBox1;      // ward, where the table has one
    QLineEdit* Edit1;          // address
    QPlainTextEdit* Memo1;     // remarks
    QLineEdit* Edit2;          // "最初创建人："
    QLineEdit* Edit4;          // "最初创建日期："
    QLineEdit* Edit3;          // "最后修改人："
    QLineEdit* Edit5;          // "最后修改日期："
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton5;
    QPushButton* suiButton6;

protected:
    Tfm_OrgSet(QWidget* owner, Spec spec);

    bool HasChanges() const override;
    QString ChangesName() const override;
    bool SaveChanges() override;

private:
    bool save();
    bool saveNew();
    bool saveModification();
    bool nameTaken(const QString& name, const QString& exceptKey);
    QString wardNumber(const QString& ward);
    void show(const Message& m);
    void clearPanel();
    QString currentKey() const;
    QString currentCell(int column) const;
    static QString DeleteQuestion(const QString& kind, const QString& name);

    Spec spec_;
    bool editing_ = false;
    bool adding_ = false;
    QString modifiedKey_;   // BH of the row chosen with 修改
};

}  // namespace admin
