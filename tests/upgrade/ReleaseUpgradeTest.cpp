// Databases of earlier releases (the schema/tables of commits of this repository, with the
// demo rows) brought up to the schema by the upgrade window at a normal start, on both
// engines, and then used by the paths that need the newer tables: a quality-control score,
// an element key, a records office order and a print-history row; every old row is still
// there.
#include "core/SchemaCatchUp.h"
#include "core/Tfm_Ver.h"
#include "document/TElementKey.h"
#include "platform/db/DbQuery.h"
#include "records/TEmr_Yz.h"
#include "records/Tfrm_ZKFenShu.h"
#include "tests/editor/WindowTest.h"
#include "tests/fixtures/ReleaseDb.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Takes the window and data module of WindowTest and points their main connection at the release
// databases in turn; what the upgrade window showed is collected in the members below.
class ReleaseUpgrade : public windowtest::WindowTest {
protected:
    // The window as the login shows it; notes its status text and bar at each step.
    bool upgrade() {
        Tfm_Ver::Options o = Tfm_Ver::Options::ForProduct(0);
        // A failed upgrade has to come back as false for the test to report, not end the test
        // program.
        o.endProgramOnFailure = false;
        o.beforeSchemaStep = [this](int) {
            // The hook runs while the upgrade window is up as the modal window, which is how its
            // label and bar can be found by object name. With no such window nothing is noted, and
            // the checks on caption and statuses fail.
            if (QWidget* w = QApplication::activeModalWidget()) {
                caption = w->windowTitle();
                statuses << w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
                bar << w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value();
            }
            return true;
        };
        return Tfm_Ver::UpgradeIfNeeded(nullptr, *dmod, o);
    }
    // One string per record with the cells joined by a bar, so a whole result compares with a list
    // literal; a null cell reads as empty. The records come in the order of the query, so one
    // expecting several rows needs its own order by.
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        db::Query q(&dmod->db->MainConnection);
        q.setSql(sql);
        q.setValues(values);
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        QStringList out;
        for (bool more = q.first(); more; more = q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) cells << q.field(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QString caption;
    QStringList statuses;
    QList<int> bar;
};

TEST_P(ReleaseUpgrade, EachEarlierReleaseComesUpWithItsRowsAndServesTheNewerTables) {
    if (!ready()) return;
    for (const QString& release : fixtures::earlierReleases()) {
        SCOPED_TRACE(release.toStdString());
        const auto params = fixtures::releaseDb(GetParam(), release);
        ASSERT_TRUE(params);
        db::Connection& c = dmod->db->MainConnection;
        // The connection object stays the same and only its database changes, so the window and
        // module, which use this connection, move to the release database too.
        c.close();
        ASSERT_TRUE(c.open(*params)) << qPrintable(c.lastError());
        // Shape and rows have to be taken before the upgrade; the shape later limits the
        // comparison to the old columns.
        const QMap<QString, QStringList> columnsBefore = upgradetest::shape(c);
        const QMap<QString, QStringList> rowsBefore = fixtures::everyRow(c);
        ASSERT_FALSE(rowsBefore.value(QStringLiteral("emr_yhb")).isEmpty()) << "the demo users are there";
        ASSERT_TRUE(SchemaCatchUp::Lacks(c));

        // The members outlive one turn of the loop: statuses left from the release before would
        // satisfy the checks on this one.
        caption.clear();
        statuses.clear();
        bar.clear();
        ASSERT_TRUE(upgrade());
        EXPECT_EQ(caption, QStringLiteral("版本升级"));
        EXPECT_TRUE(statuses.contains(QStringLiteral("正在创建表 Emr_ZhiKongFenShuMx....")))
            << qPrintable(statuses.join(QLatin1Char('\n')));
        EXPECT_TRUE(statuses.contains(QStringLiteral("正在修改表 EMR_PrintHistory....")));
        // ASSERT, because first() and last() must not be called on an empty list.
        ASSERT_GT(bar.size(), 2);
        EXPECT_LT(bar.first(), bar.last()) << "the bar moves with the steps";
        EXPECT_TRUE(shownBoxes().isEmpty()) << qPrintable(shownBoxes().join(QLatin1Char('\n')));
        EXPECT_FALSE(SchemaCatchUp::Lacks(c));
        // Has to stand before the inserts below, which add rows to tables this comparison reads.
        EXPECT_EQ(fixtures::everyRow(c, columnsBefore), rowsBefore);

        // A quality-control score with its marks.
        run({QStringLiteral("insert into Emr_ZhiKong (idNo, zkkindNo, zkkind, zkdocNo, zkdoc, event, eventDay,"
                            " eventHour, eventKind, hiatus, Deduction, DeductionPer, bz) values ('000001', 'EMR0101',"
                            " '入院记录', 'EMR010101', '入院记录', '入院', 1, 0, 2, '缺失', '10', '项', '无入院记录')")});
        // The patient's name that the score row and the print-history row below are expected to
        // carry.
        dmod->PeopleName = QStringLiteral("陈建国");
        {
            records::Tfrm_ZKFenShu sheet;
            sheet.show();
            QCoreApplication::processEvents();
            // ASSERT, because without a row item(0, ...) would be a null pointer.
            ASSERT_EQ(sheet.advstrngrd1->rowCount(), 1);
            // The entry would cost 10, but marked as passed it costs nothing, hence the 100 below,
            // and 1 in HeGe against 0 in BuHeGe in the marks.
            sheet.advstrngrd1->item(0, records::Tfrm_ZKFenShu::PassedColumn)->setCheckState(Qt::Checked);
            QTest::mouseClick(sheet.btn1, Qt::LeftButton);
            EXPECT_EQ(sheet.lbl2->text(), QStringLiteral("100"));
        }
        EXPECT_EQ(rows(QStringLiteral("select ZhuYuanNo, PeopleName, BlLevel, RuYuanCount, PFR from Emr_ZhiKongFenShu")),
                  QStringList{QStringLiteral("2024000101|陈建国|甲级|1|张明")});
        EXPECT_EQ(rows(QStringLiteral("select idNo, HeGe, BuHeGe from Emr_ZhiKongFenShuMx")),
                  QStringList{QStringLiteral("000001|1|0")});

        // An element key with its values.
        TElementKey key;
        key.KNAME = QStringLiteral("过敏史");
        key.KeyKind = TElementKey::SingleChoice;
        key.values = {QStringLiteral("无"), QStringLiteral("有")};
        QString error;
        ASSERT_TRUE(key.Store(QString(), &error)) << qPrintable(error);
        TElementKey loaded;
        // The test sets no KeyNo itself, so this relies on the number key carries once Store has
        // returned.
        ASSERT_TRUE(TElementKey::Load(key.KeyNo, loaded, &error)) << qPrintable(error);
        EXPECT_EQ(loaded.KNAME, QStringLiteral("过敏史"));
        EXPECT_EQ(loaded.values, key.values);

        // A records office order of the stay.
        records::TEmr_Yz orders(QStringLiteral("2024000101"), 1);
        records::TCzDate order;
        order.YZXM = QStringLiteral("B");
        order.KSSJ = QDateTime(QDate(2024, 6, 2), QTime(8, 0));
        order.KSYS = QStringLiteral("张明");
        records::TCzDate::Item item;
        item.Name = QStringLiteral("阿莫西林");
        order.Items << item;
        ASSERT_EQ(orders.Save(order, &error), records::TEmr_Yz::Result::Done) << qPrintable(error);
        // Reads the stay again from the database, so the checks below see what was stored and not
        // the order object handed to Save.
        ASSERT_TRUE(orders.Load(&error)) << qPrintable(error);
        ASSERT_EQ(orders.Orders.size(), 1);
        // value(0) gives an empty item when the list is empty, so a lost item fails the comparison
        // instead of crashing.
        EXPECT_EQ(orders.Orders[0].Items.value(0).Name, QStringLiteral("阿莫西林"));

        // A print-history row that names the stay's patient.
        ASSERT_TRUE(window->WritePrintHistory(QStringLiteral("首次病程记录")));
        EXPECT_EQ(rows(QStringLiteral("select PrintBlName, PrintRy, ZhuYuanNo, RuYuanCount, PeopleName, PrintCount"
                                      " from EMR_PrintHistory")),
                  QStringList{QStringLiteral("首次病程记录|张明|2024000101|1|陈建国|1")});

        // What the upgrade found there is there still.
        EXPECT_EQ(fixtures::everyRow(c, columnsBefore).value(QStringLiteral("emr_yhb")),
                  rowsBefore.value(QStringLiteral("emr_yhb")));
    }
}

EMR_DOCTOR_ENGINES(ReleaseUpgrade);

}  // namespace
