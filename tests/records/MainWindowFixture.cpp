/*
 * Puts patients, records and chart days into the database and works the records office window as a
 * user would. The data helpers write rows only; the tree shows them after a reload, which choose()
 * brings about by setting the current stay and sending the window its message. click() then works
 * on the nodes that this left in the tree.
 */
#include "tests/records/MainWindowFixture.h"

#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"

#include <QDate>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTest>

namespace recordstest {

// Noted before the sheet is made, so the list holds the number that was current when the window
// asked for it.
QWidget* NotingMain::CreateOrdersSheet(QWidget* parent) {
    ordersMade << DMod->ZhuYuanNo;
    return Tfm_main::CreateOrdersSheet(parent);
}

void RecordsMainFixture::choose(const QString& zyh) {
    // Number and name are both set before the message goes out, because the window reads the
    // current stay while handling it.
    dmod->ZhuYuanNo = zyh;
    dmod->PeopleName = value(QStringLiteral("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), {zyh});
    ui::WindowMessage::send(window.get(), WM_EMR_PATIENTCHANGED);
}

QString RecordsMainFixture::addRecord(const QString& item, const QString& name, const QString& zyh) {
    run({QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values (?, ?, ?, 1, 0)")},
        {item, name, zyh});
    // The highest BH is taken for the row just inserted, which holds as long as nothing else
    // writes records in between.
    return value(QStringLiteral("select max(BH) from EMR_BGBLB"));
}

// Days run on from 1 March 2024, so n = 9 gives 1 to 9 March, and 0 adds none. The ids are the
// number plus 0 to n - 1; a second call for the same number would repeat them unless the old days
// are deleted first.
void RecordsMainFixture::addChartDays(int n, const QString& zyh) {
    for (int i = 0; i < n; ++i)
        run({QStringLiteral("insert into Emr_TwdDate (idNo, zyh, ruyuancount, date, operator) values (?, ?, 1, ?, ?)")},
            {zyh + QString::number(i), zyh, QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate),
             i % 2 ? QStringLiteral("赵丽") : QStringLiteral("钱芳")});
}

void RecordsMainFixture::click(const QString& text) {
    QTreeWidgetItem* n = node(text);
    ASSERT_NE(n, nullptr) << qPrintable(text);
    // Making the node current lets the view scroll to it, so that the rectangle read next lies
    // inside the viewport, whose coordinates it uses.
    window->TreeView1->setCurrentItem(n);
    const QRect r = window->TreeView1->visualItemRect(n);
    QTest::mouseClick(window->TreeView1->viewport(), Qt::LeftButton, {}, r.center());
}

int RecordsMainFixture::page() const { return window->nb_main->currentIndex(); }

QString RecordsMainFixture::lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }

}  // namespace recordstest
