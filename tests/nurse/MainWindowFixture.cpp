/*
 * Shared steps for the nurse main window tests: some write rows straight into the demo database,
 * others drive the open window as a user would. choose() makes a stay current in the data module
 * and then tells the window to take it over. click() and typeOnPage() need an open window, and
 * click() also needs a node that the tree already shows.
 */
#include "tests/nurse/MainWindowFixture.h"

#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"

#include "editor/Tfm_EditSub.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/PageView.h"

#include <QDate>
#include <QTextCursor>
#include <QTreeWidget>

namespace nursetest {

void NurseMainFixture::choose(const QString& zyh) {
    // The message names no stay, so these fields must be complete before it is sent.
    dmod->ZhuYuanNo = zyh;
    dmod->PeopleName = value(QStringLiteral("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), {zyh});
    dmod->RuYuanCount = QStringLiteral("1");
    dmod->GuiDang = count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), {zyh}) != 0;
    ui::WindowMessage::send(window.get(), WM_EMR_PATIENTCHANGED);
}

QString NurseMainFixture::addRecord(const QString& table, const QString& item, const QString& name) {
    run({QStringLiteral("insert into %1 (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values (?, ?, '2024000101', 1, 0)")
             .arg(table)},
        {item, name});
    // The key is read back as the highest BH of the table, so no other insert may come in between.
    return value(QStringLiteral("select max(BH) from %1").arg(table));
}

QString NurseMainFixture::addWrittenRecord(const QString& name) {
    richtext::Document body;
    QTextCursor c(body.part(richtext::Part::Body));
    body.insertText(c, QStringLiteral("神志清，精神可。"), 0);
    run({QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount, GSBH, BLNR)"
                        " values ('50', ?, '2024000101', 1, 0, ?)")},
        {name, richtext::StoredForm::save(body)});
    return value(QStringLiteral("select max(BH) from EMR_NURSEHULI"));
}

void NurseMainFixture::typeOnPage(const QString& text) {
    richtext::PageView& body = *window->Page()->Page->SRichViewEdit1;
    QTextCursor c(body.document()->part(richtext::Part::Body));
    // A new cursor stands at the start of the body; without this move the text would go in front.
    c.movePosition(QTextCursor::End);
    body.setTextCursor(c);
    body.insertText(text);
}

void NurseMainFixture::answerLeaving(int leave) {
    leaveAnswer = leave;
    // leaveAnswer is read when a box comes up, not when this is set.
    boxes->setAnswerer([this](ui::BoxRequest& r) {
        if (r.kind == ui::BoxKind::YesNoCancel) return leaveAnswer;
        return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok);
    });
}

// idNo joins operator, stay and day index, so two operators can have days of one stay. Days run
// from 2024-03-01: n = 9 ends on 2024-03-09.
void NurseMainFixture::addChartDays(int n, const QString& op, const QString& zyh) {
    for (int i = 0; i < n; ++i)
        run({QStringLiteral("insert into Emr_TwdDate (idNo, zyh, ruyuancount, date, operator) values (?, ?, 1, ?, ?)")},
            {op + zyh + QString::number(i), zyh, QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate), op});
}

void NurseMainFixture::click(const QString& text) {
    QTreeWidgetItem* n = node(text);
    // Ends only this helper; the calling test runs on.
    ASSERT_NE(n, nullptr) << qPrintable(text);
    window->TreeView1->setCurrentItem(n);
    window->TreeView1Click();
}

}  // namespace nursetest
