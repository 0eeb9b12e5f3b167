/*
 * Builds the log viewer and turns its filter fields into one parameterised query on EMR_RZ. The
 * constructor fills the four lists from the values found in the table and sets the dates from the
 * server's clock, but loads no entries: the grid stays empty until the query button calls
 * RunQuery. RunQuery reads the fields afresh each time, and a blank field adds no condition.
 * Printing works on the grid, not on a new query.
 */
#include "doctor/TFRM_RZ.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/querygrid/QueryGrid.h"
#include "references/ReferenceGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The blank first item stands for no filter. The box is editable, so a value missing from the list
// can be typed, and NoInsert keeps such text out of the list.
QComboBox* listOf(QWidget* parent, const char* name, const QString& column) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItem(QString());
    // With the values A, A, B the steps give A, then B as the smallest above A, then null, which
    // ends the recursion and is filtered out. An empty table gives null at once and leaves only
    // the blank item.
    db::Query q;
    // The distinct values in order, one index step each: a million entries hold a few dozen
    // values, which a plain "select distinct" would find by reading every entry. The column
    // name is one of ours, never typed.
    const QString sql = QStringLiteral(
        "with recursive v(x) as (select min(%1) from EMR_RZ"
        " union all select (select min(%1) from EMR_RZ where %1 > v.x) from v where v.x is not null)"
        " select x from v where x is not null").arg(column);
    if (DMod->db->Query(q, sql, true) > 0)
        for (q.first(); !q.eof(); q.next()) box->addItem(q.field(0).toString());
    box->setCurrentIndex(0);
    return box;
}

QDateEdit* dateOnly(QWidget* parent, const char* name, const QDate& date) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

}  // namespace

void ShowRzForm() {
    TFRM_RZ form(nullptr);
    form.exec();
}

TFRM_RZ::TFRM_RZ(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFRM_RZ"));
    setWindowTitle(QStringLiteral("日志"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QGridLayout(this);
    cb_mainFL = listOf(this, "cb_mainFL", QStringLiteral("YJFL"));
    cb_EJFL = listOf(this, "cb_EJFL", QStringLiteral("EJFL"));
    cb_kind = listOf(this, "cb_kind", QStringLiteral("CZLX"));
    cb_CZR = listOf(this, "cb_CZR", QStringLiteral("CZR"));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // The server's date keeps a wrong workstation clock out of the default range. The end is
    // tomorrow because RunQuery compares with midnight: opened on the 5th, the range runs from the
    // 5th 00:00 to the 6th 00:00 and so covers all of today.
    const QDate today = DMod->db->GetServerTime().date();
    AdvDateTimePicker1 = dateOnly(this, "AdvDateTimePicker1", today);
    AdvDateTimePicker2 = dateOnly(this, "AdvDateTimePicker2", today.addDays(1));
    suiButton1 = new QPushButton(QStringLiteral("查询"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QStringLiteral("打印"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    DBGridEh1 = new ui::QueryGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The titles follow the column order of the select in RunQuery; change both together.
    DBGridEh1->setTitles({QStringLiteral("工作站"), QStringLiteral("模块"), QStringLiteral("类型"),
                          QStringLiteral("日志内容"), QStringLiteral("操作人"), QStringLiteral("操作时间")});

    const std::pair<const char*, QWidget*> fields[] = {
        {"工作站", cb_mainFL}, {"模块", cb_EJFL}, {"类型", cb_kind}, {"操作人", cb_CZR},
        {"日志内容", AdvEdit1}, {"开始日期", AdvDateTimePicker1}, {"截止日期", AdvDateTimePicker2}};
    // Seven label and field pairs take columns 0 to 13 and the buttons 14 and 15, so column ends
    // at 16, the span the grid needs to lie under them all.
    int column = 0;
    for (const auto& [label, widget] : fields) {
        layout->addWidget(new QLabel(QString::fromUtf8(label), this), 0, column++);
        layout->addWidget(widget, 0, column++);
    }
    layout->addWidget(suiButton1, 0, column++);
    layout->addWidget(suiButton2, 0, column++);
    layout->addWidget(DBGridEh1, 1, 0, 1, column);
    connect(suiButton1, &QPushButton::clicked, this, &TFRM_RZ::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &TFRM_RZ::suiButton2Click);
}

void TFRM_RZ::suiButton1Click() { RunQuery(); }

void TFRM_RZ::suiButton2Click() {
    QString message;
    if (!DBGridEh1->printPreview(windowTitle(), &message))
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), message);
}

// Each condition is appended in the same step as its value, because the marks are bound by
// position. A kind and a content text give four marks and the values start, end, kind, pattern.
// Only fixed column names enter the SQL text; whatever the user types is bound.
void TFRM_RZ::RunQuery() {
    QString sql = QStringLiteral("select YJFL as 工作站, EJFL as 模块, CZLX as 类型, RZRL as 日志内容,"
                                 " CZR as 操作人, CZSJ as 操作时间 from EMR_RZ where CZSJ >= ? and CZSJ <= ?");
    // Both bounds are midnight: the end date's own entries fall outside, but for its 00:00.
    QVariantList values{AdvDateTimePicker1->date().startOfDay(), AdvDateTimePicker2->date().startOfDay()};
    const std::pair<QComboBox*, const char*> lists[] = {
        {cb_mainFL, "YJFL"}, {cb_EJFL, "EJFL"}, {cb_kind, "CZLX"}, {cb_CZR, "CZR"}};
    for (const auto& [box, field] : lists) {
        const QString text = box->currentText().trimmed();
        if (text.isEmpty()) continue;
        sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(field));
        values << text;
    }
    const QString content = AdvEdit1->text().trimmed();
    if (!content.isEmpty()) {
        // C++ halves the doubled backslash, so the database sees a single one as escape character;
        // the pattern from ReferenceGrid::contains has to use the same.
        sql += QStringLiteral(" and RZRL like ? escape '\\'");
        values << ReferenceGrid::contains(content);
    }
    db::Query q;
    // ok tells a failed query from one without rows. A failure clears the grid, so that old rows
    // do not pass for the new result; no rows is a normal result with a count of 0.
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    if (!ok) {
        DBGridEh1->clearRows();
        DBGridEh1->setFooter({});
        return;
    }
    DBGridEh1->setRows(q);
    DBGridEh1->setFooter({QStringLiteral("小计:"), QString::number(DBGridEh1->rowCount())});
}
