/*
 * Checks the list of a stay's documents, including the side effect that opening it at a doctor
 * workstation can add the department's default documents to the stay. The helper tree() opens the
 * list through the dialect, while recordsOf() reads the record table directly, so a test can
 * compare the stay before and after an opening. Further tests cover the lists of the other
 * workstations, lookups by barcode and item, and two connections opening one stay at the same
 * time.
 */
#include "tests/dialect/DialectFixture.h"

#include "core/TSqlDateBase.h"
#include "platform/db/DbQuery.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace dialecttest;

class DocumentsTest : public DialectTest {
protected:
    // Plain SQL on the table, so that looking at the records cannot itself add defaults as tree()
    // can.
    QStringList recordsOf(const QString& zyh, int count) {
        db::Query q;
        dbo->Query(q, QStringLiteral("select blmc from emr_bgblb where zyh = ? and ruyuancount = ? order by blmc"), true,
                   {zyh, count});
        return column(q, QStringLiteral("blmc"));
    }
    // Not a pure read: with mode 0 at the doctor workstation it may first insert records. At the
    // nurse and records office workstations the same number selects the kind of document instead.
    QStringList tree(const QString& zyh, const QString& count, int mode, const QString& col = QStringLiteral("blmc")) {
        db::Query q;
        dbo->OpenPatientDocuments(q, zyh, count, mode);
        return column(q, col);
    }
};

TEST_P(DocumentsTest, DefaultDocumentsArriveOncePerItemAndTemplate) {
    struct Case {
        const char* name;
        QString zyh;
        int mode;
        QStringList afterFirst;
    };
    const std::vector<Case> cases = {
        {"template-set mode off adds nothing", QStringLiteral("Z002"), 1, {}},
        // 首程 stands twice in the department's set and still arrives once.
        {"a stay without records", QStringLiteral("Z002"), 0,
         {QStringLiteral("入院A"), QStringLiteral("入院B"), QStringLiteral("首程")}},
        {"a stay with a record of the item", QStringLiteral("Z001"), 0,
         {QStringLiteral("入院A"), QStringLiteral("入院B"), QStringLiteral("日常病程1"), QStringLiteral("无项目")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty afterFirst stands for "unchanged", so the records from before the call become
        // the expectation. The sort is needed because recordsOf orders by name while the cases are
        // written in reading order: 无项目 comes before 日常病程1 by character code.
        const QStringList before = recordsOf(c.zyh, 1);
        tree(c.zyh, QStringLiteral("1"), c.mode);
        QStringList expected = c.afterFirst.isEmpty() ? before : c.afterFirst;
        expected.sort();
        EXPECT_EQ(recordsOf(c.zyh, 1), expected);
        tree(c.zyh, QStringLiteral("1"), c.mode);
        EXPECT_EQ(recordsOf(c.zyh, 1), expected) << "the second call adds nothing";
    }
    // The body and side-car are the template's; the other admission got nothing.
    db::Query q;
    // Template 3 is the source of 首程: its bytes, its XML and its number must arrive in the new
    // record unchanged.
    dbo->Query(q, QStringLiteral("select blnr, zsk, gsbh from emr_bgblb where zyh = 'Z002' and blmc = '首程'"), true);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("blnr")).toBytes(), QByteArray("\x01\x02body", 6));
    EXPECT_EQ(q.field(QStringLiteral("zsk")).toBytes(), QByteArray("<doc/>"));
    EXPECT_EQ(q.field(QStringLiteral("gsbh")).toInt(), 3);
    EXPECT_EQ(recordsOf(QStringLiteral("Z001"), 2), QStringList{QStringLiteral("二次入院")});
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// Whether defaults are added is decided per item, not per template. 入院A and 入院B both belong to
// item 1: with A deleted, B still fills the item and nothing returns; with B deleted too, the item
// is empty and both come back. 首程 on item 10 is untouched throughout and must not double.
TEST_P(DocumentsTest, ADeletedDefaultReturnsOnlyWhenItsItemIsEmpty) {
    tree(QStringLiteral("Z002"), QStringLiteral("1"), 0);
    db::Query q;
    dbo->Query(q, QStringLiteral("delete from emr_bgblb where zyh = 'Z002' and blmc = '入院A'"), false);
    tree(QStringLiteral("Z002"), QStringLiteral("1"), 0);
    EXPECT_EQ(recordsOf(QStringLiteral("Z002"), 1), (QStringList{QStringLiteral("入院B"), QStringLiteral("首程")}));
    dbo->Query(q, QStringLiteral("delete from emr_bgblb where zyh = 'Z002' and blmc = '入院B'"), false);
    tree(QStringLiteral("Z002"), QStringLiteral("1"), 0);
    EXPECT_EQ(recordsOf(QStringLiteral("Z002"), 1),
              (QStringList{QStringLiteral("入院A"), QStringLiteral("入院B"), QStringLiteral("首程")}));
}

TEST_P(DocumentsTest, TreeRowsListRecordsBeforeNursingRecords) {
    db::Query q;
    // Mode 1 keeps the defaults out, so the rows come from the fixture alone: one record of item
    // 10 and one nursing record of item 50, told apart by ISHLJL 0 and 1.
    dbo->OpenPatientDocuments(q, QStringLiteral("Z001"), QStringLiteral("1"), 1);
    // The record of a missing item and those of the other admission are not listed.
    EXPECT_EQ(column(q, QStringLiteral("blmc")), (QStringList{QStringLiteral("日常病程1"), QStringLiteral("护理1")}));
    EXPECT_EQ(column(q, QStringLiteral("ISHLJL")), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(column(q, QStringLiteral("ywhdflbh")), (QStringList{QStringLiteral("EMR0201"), QStringLiteral("EMR0601")}));
    EXPECT_EQ(column(q, QStringLiteral("ywhdfl")), (QStringList{QStringLiteral("病程记录"), QStringLiteral("护理记录")}));
    EXPECT_EQ(column(q, QStringLiteral("subbh")), (QStringList{QStringLiteral("EMR020101"), QStringLiteral("EMR060101")}));
    EXPECT_EQ(column(q, QStringLiteral("submc")), (QStringList{QStringLiteral("首次病程"), QStringLiteral("一般护理")}));
    EXPECT_EQ(column(q, QStringLiteral("ywyno")), (QStringList{QStringLiteral("10"), QStringLiteral("50")}));
    EXPECT_EQ(column(q, QStringLiteral("ywhno")), (QStringList{QStringLiteral("10"), QStringLiteral("50")}));
    EXPECT_FALSE(column(q, QStringLiteral("blbh")).contains(QString()));
    EXPECT_TRUE(tree(QStringLiteral("Z404"), QStringLiteral("1"), 1).isEmpty());
}

// The lists over every admission follow the category's sort: 评估2 (EMR0602, sort 6) stands before
// 护理1 (EMR0601, sort 7), although its item id 55 is the higher one. Z001 keeps its two records in
// admission 1 after each call, even for kind 0, which at the doctor workstation would add
// defaults.
TEST_P(DocumentsTest, EarlierFormsReadOneTableWithoutDefaults) {
    struct Case {
        const char* name;
        WS ws;
        int kind;
        QStringList rows;
    };
    const QString admission = QStringLiteral("二次入院"), course = QStringLiteral("日常病程1");
    const std::vector<Case> cases = {
        {"administration: records of every admission", WS::Administration, 0, {admission, course}},
        {"nurse: records of the stay", WS::Nurse, TDialectDataBase::MedicalRecords, {course}},
        {"nurse: nursing records of the stay", WS::Nurse, TDialectDataBase::NursingRecords, {QStringLiteral("护理1")}},
        {"nurse: any other list", WS::Nurse, TDialectDataBase::DocumentKind(QStringLiteral("医嘱")), {}},
        {"records office: every admission", WS::RecordsOffice, TDialectDataBase::MedicalRecords, {admission, course}},
        {"records office: nursing records of every admission", WS::RecordsOffice,
         TDialectDataBase::DocumentKind(QStringLiteral("护理记录")), {QStringLiteral("评估2"), QStringLiteral("护理1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        as(c.ws);
        EXPECT_EQ(tree(QStringLiteral("Z001"), QStringLiteral("1"), c.kind), c.rows);
        EXPECT_EQ(recordsOf(QStringLiteral("Z001"), 1).size(), 2) << "no defaults in the earlier forms";
    }
}

TEST_P(DocumentsTest, BarcodeCountAndCategoryOfAnItem) {
    db::Query q;
    dbo->OpenPatientByBarcode(q, QStringLiteral("BC1"));
    // Z001 and Z006 share this barcode; the names are sorted because the order of the two rows is
    // not part of the check.
    EXPECT_EQ(sorted(column(q, QStringLiteral("ZhuYuanNo"))), (QStringList{QStringLiteral("Z001"), QStringLiteral("Z006")}));
    EXPECT_TRUE(q.hasField(QStringLiteral("PeopleName")) && q.hasField(QStringLiteral("Photo")));
    // The whole text must be compared as one value, which equals no barcode. Pasted into the
    // statement, its quote would end the literal and the condition would hold for each stay.
    dbo->OpenPatientByBarcode(q, QStringLiteral("BC1' or '1'='1"));
    EXPECT_EQ(q.recordCount(), 0);

    struct CountCase {
        WS ws;
        QString item, zyh;
        int records;
    };
    // CountDocuments is given no admission count, so the nurse's count takes it from the stay set
    // here. The only record of item 1 belongs to admission 2: the doctor counts 1, the nurse 0.
    dialect().SetCurrentStay(QStringLiteral("Z001"), QStringLiteral("1"));
    const std::vector<CountCase> counts = {
        {WS::Doctor, QStringLiteral("10"), QStringLiteral("Z001"), 1},
        {WS::Doctor, QStringLiteral("1"), QStringLiteral("Z001"), 1},   // the other admission counts too
        {WS::Nurse, QStringLiteral("1"), QStringLiteral("Z001"), 0},    // the nurse counts the stay only
        {WS::Doctor, QStringLiteral("10"), QStringLiteral("Z404"), 0},
    };
    for (const CountCase& c : counts) {
        as(c.ws);
        dbo->CountDocuments(q, c.item, c.zyh);
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field(QStringLiteral("bh")).toInt(), c.records) << c.item.toStdString();
    }

    dbo->OpenItemCategory(q, QStringLiteral("10"));
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("ywhdflbh")).toString(), QStringLiteral("EMR0201"));
    EXPECT_EQ(q.field(QStringLiteral("ywhdfl")).toString(), QStringLiteral("病程记录"));
    EXPECT_EQ(q.field(QStringLiteral("subbh")).toString(), QStringLiteral("EMR020101"));
    EXPECT_EQ(q.field(QStringLiteral("submc")).toString(), QStringLiteral("首次病程"));
    // An unknown id and a text that is no number must both give an empty result rather than an
    // error.
    for (const QString& missing : {QStringLiteral("99"), QStringLiteral("abc")}) {
        dbo->OpenItemCategory(q, missing);
        EXPECT_EQ(q.recordCount(), 0) << missing.toStdString();
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// A second workstation rebuilding the tree while the first has added the defaults but not
// yet committed them must wait and then find them, not add its own.
TEST_P(DocumentsTest, TwoWorkstationsRebuildingOneStayAddEachDefaultOnce) {
    if (!pg()) GTEST_SKIP() << "the local file serialises its writers itself";
    // The open transaction keeps the first workstation's three defaults uncommitted until the
    // commit further down.
    ASSERT_TRUE(dbo->MainConnection.begin());
    tree(QStringLiteral("Z002"), QStringLiteral("1"), 0);
    std::atomic<bool> secondDone{false};
    QString secondError;
    // The second workstation needs its own database object and connection, since a transaction
    // belongs to a connection. The thread makes no test assertions; it leaves its result in
    // secondError, which is read only after the join, and just the atomic flag is read while it
    // runs.
    std::thread second([&] {
        TSqlDateBase other;
        other.SetPerson(&person);
        other.SetWorkstation(WS::Doctor);
        if (!other.MainConnection.open(params_)) {
            secondError = other.MainConnection.lastError();
            secondDone = true;
            return;
        }
        db::Query q;
        other.OpenPatientDocuments(q, QStringLiteral("Z002"), QStringLiteral("1"), 0);
        if (q.recordCount() != 3) secondError = QStringLiteral("the second tree has %1 rows").arg(q.recordCount());
        secondDone = true;
    });
    // Gives the second rebuild time to reach the point where it must wait. On a slow machine it
    // may not have got that far, which can hide a missing wait but cannot fail a correct one.
    QThread::msleep(700);
    EXPECT_FALSE(secondDone.load()) << "the second rebuild did not wait for the first";
    ASSERT_TRUE(dbo->MainConnection.commit());
    // The join has to follow the commit: the second rebuild waits for that commit, so joining
    // earlier would block both for good.
    second.join();
    EXPECT_TRUE(secondError.isEmpty()) << secondError.toStdString();
    EXPECT_EQ(recordsOf(QStringLiteral("Z002"), 1),
              (QStringList{QStringLiteral("入院A"), QStringLiteral("入院B"), QStringLiteral("首程")}));
}

EMR_BOTH_ENGINES(DocumentsTest);

}  // namespace
