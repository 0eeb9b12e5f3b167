/*
 * Builds the dialog and, on each click of the query button, one select on EMR_PrintHistory from
 * the conditions that are filled in. The SQL text and the list of bound values grow side by side,
 * as each question mark is filled by position. The department limit is added from the signed-in
 * person's data in DMod, not from anything on the form. The rows go straight into the grid, whose
 * titles stand in the order of the selected columns.
 */
#include "doctor/Tfm_PrintHistory.h"

#include "core/TDMod.h"
#include "patients/DateBox.h"
#include "platform/db/DbQuery.h"
#include "platform/querygrid/QueryGrid.h"
#include "references/ReferenceGrid.h"
#include "shell/Mypower.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tfm_PrintHistory::Tfm_PrintHistory(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Tfm_PrintHistory"));
    setWindowTitle(QStringLiteral("打印记录查询"));
    resize(780, 460);
    auto* layout = new QGridLayout(this);
    edtname = new QLineEdit(this);
    edtname->setObjectName(QStringLiteral("edtname"));
    RzDateTimeEdit1 = new DateBox(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit2 = new DateBox(this);
    RzDateTimeEdit2->setObjectName(QStringLiteral("RzDateTimeEdit2"));
    btnquery = new QPushButton(QStringLiteral("查询"), this);
    btnquery->setObjectName(QStringLiteral("btnquery"));
    dbgrdh = new ui::QueryGrid(this);
    dbgrdh->setObjectName(QStringLiteral("dbgrdh"));
    dbgrdh->setTitles({QStringLiteral("序号"), QStringLiteral("医生姓名"), QStringLiteral("患者姓名"),
                       QStringLiteral("住院号"), QStringLiteral("病历名称"), QStringLiteral("打印时间"),
                       QStringLiteral("打印次数")});
    layout->addWidget(new QLabel(QStringLiteral("医生姓名："), this), 0, 0);
    layout->addWidget(edtname, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("打印日期："), this), 0, 2);
    layout->addWidget(RzDateTimeEdit1, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("至："), this), 0, 4);
    layout->addWidget(RzDateTimeEdit2, 0, 5);
    layout->addWidget(btnquery, 0, 6);
    layout->addWidget(dbgrdh, 1, 0, 1, 7);
    layout->setColumnStretch(1, 1);
    connect(btnquery, &QPushButton::clicked, this, &Tfm_PrintHistory::btnqueryClick);
}

void Tfm_PrintHistory::btnqueryClick() {
    const QString name = edtname->text().trimmed();
    QString from, to;
    // A date that cannot be read stops here, before any query, so the grid keeps the rows of the
    // last search. A blank date passes and simply adds no condition below.
    if (!RzDateTimeEdit1->dateText(from) || !RzDateTimeEdit2->dateText(to)) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("请输入正确的日期，如 2024-01-31"));
        return;
    }
    // Whose record was printed, as it was named then: the stay may be gone since.
    QString sql = QStringLiteral("select PrintID as 序号, PrintRy as 医生姓名, PeopleName as 患者姓名, ZhuYuanNo as 住院号,"
                                 " PrintBlName as 病历名称, PrintTime as 打印时间, PrintCount as 打印次数"
                                 " from EMR_PrintHistory where 1 = 1");
    // Values must be appended in the order their question marks enter the SQL: name, departments,
    // from-date, to-date. The "1 = 1" above lets each condition begin with "and", whichever of
    // them comes first.
    QVariantList values;
    if (!name.isEmpty()) {
        // The escape clause makes the backslash the mark for a literal % or _ in the pattern.
        sql += QStringLiteral(" and PrintRy like ? escape '\\'");
        values << ReferenceGrid::contains(name);
    }
    // Whose prints a doctor sees keeps to the departments the patient lists keep, unless the
    // user may search the whole hospital's records. A row of an older build names no
    // admission: any stay of its inpatient number in those departments.
    if (!HasPower(DMod->person.GZKH, QStringLiteral("全院病历检索权限"))) {
        // The user's own department goes in unconditionally, so the list is never empty and "in
        // (...)" has at least one question mark. Own department 12 with viewkb 12 and 15 gives
        // {12, 15} and "in (?, ?)".
        QStringList departments{DMod->person.KBBH.trimmed()};
        for (const QString& d : DMod->person.viewkb)
            if (!d.trimmed().isEmpty() && !departments.contains(d.trimmed())) departments << d.trimmed();
        // An exists test instead of a join: a print that matches several stays is still listed
        // once.
        sql += QStringLiteral(" and exists (select 1 from EMR_DOC_EMR_INFO i where i.ZhuYuanNo = EMR_PrintHistory.ZhuYuanNo"
                              " and (EMR_PrintHistory.RuYuanCount is null or i.RuYuanCount = EMR_PrintHistory.RuYuanCount)"
                              " and i.TagReciveUnitID in (%1))")
                   .arg(QStringList(departments.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        for (const QString& d : departments) values << d;
    }
    // The dates are compared as times: a to-date takes in its whole day.
    if (!from.isEmpty()) {
        sql += QStringLiteral(" and PrintTime >= ?");
        // 2024-01-31 becomes "from 2024-01-31 00:00 on".
        values << QDate::fromString(from, Qt::ISODate).startOfDay();
    }
    if (!to.isEmpty()) {
        sql += QStringLiteral(" and PrintTime < ?");
        // 2024-01-31 becomes "before 2024-02-01 00:00", so a print at 23:59:59 on the 31st is
        // found.
        values << QDate::fromString(to, Qt::ISODate).addDays(1).startOfDay();
    }
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    // A failed query empties the grid, so old rows are not taken for the answer. A query that
    // merely finds nothing has ok set and goes on to setRows.
    if (!ok) {
        dbgrdh->clearRows();
        return;
    }
    dbgrdh->setRows(q);
    // One width for each of the seven titles, in their order; a new column needs a title, a width
    // and a higher loop bound.
    const int widths[] = {60, 70, 70, 100, 150, 150, 60};
    for (int c = 0; c < 7; ++c) dbgrdh->setColumnWidth(c, widths[c]);
}
