// The patient exchange file "患者导出导入": export with its optional delete, import with the
// replace question, the files' two tables and what a failure leaves; on both engines.

#include "patients/StayList.h"
#include "patients/Tfm_BrDCR.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/FileChooser.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/patients/ActionsTest.h"
#include "tests/patients/OutsideFixture.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextCursor>
#include <QTest>
#include <algorithm>
#include <deque>

namespace pattest {
namespace {

// A record body as the editor stores it (the stored form in one zlib stream), of about
// `size` bytes uncompressed.
QByteArray body(int seed, int size) {
    // The seed is part of the repeated sentence, so each record gets a body of its own and
    // records() can tell them apart by digest. A size of 3000 gives 150 repetitions of the
    // sentence; a size under 20 gives an empty text.
    richtext::Document doc;
    QTextCursor c(doc.part(richtext::Part::Body));
    doc.insertText(c, QStringLiteral("第%1份病历。").arg(seed).repeated(size / 20), 0);
    return richtext::Compression::compress(richtext::StoredForm::save(doc));
}

// A repeatable byte pattern. The step of 31 shares no factor with 256, so all 256 byte values
// occur, zero among them, before the pattern repeats. Seed 3 starts 21, 52, 83; seeds that differ
// by less than 256 start with different bytes.
QByteArray bytesOf(int seed, int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char((i * 31 + seed * 7) % 256);
    return b;
}

// Runs statements on an exchange file of our own making.
void onFile(const QString& path, const QStringList& statements, const QVariantList& values = {}) {
    // createIfMissing lets one helper both make a new exchange file and alter an exported one. The
    // ASSERTs return from this function only: the calling test goes on after a failed statement,
    // though it is marked as failed.
    db::Connection c;
    db::ConnectionParams p;
    p.file = path;
    p.createIfMissing = true;
    ASSERT_TRUE(c.open(p)) << qPrintable(c.lastError());
    for (const QString& sql : statements) {
        db::Query q(&c);
        q.setSql(sql);
        // The values go only to statements holding a question mark, and each of those gets the
        // whole list. So a call may mix plain statements with one that has placeholders, but two
        // statements with different placeholders need two calls.
        q.setValues(sql.count(QLatin1Char('?')) ? values : QVariantList());
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    }
}

// A stay table of a file with the columns the list shows and `more`.
const QString kListedColumns = QStringLiteral(
    "create table EMR_DOC_EMR_INFO (ZhuYuanNo varchar(50), PeopleName varchar(40), BingAnHao varchar(40), RuYuanCount int,"
    " Sex varchar(10), PeopleEmrState varchar(50), ChuangHao varchar(30), ZhuZhiYiShengUid varchar(40)%1)");

// Bytes the process has read through read calls, from the disk or its cache.
qint64 bytesRead() {
    // rchar counts what read calls returned even when the page cache served them, so the figure
    // does not depend on whether the file was read before. The entry exists only on Linux;
    // elsewhere the result is -1, which the caller has to check before taking a difference.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Drives the exchange dialog through its own widgets. The file chooser and the message boxes are
// answered by the hooks set in SetUp, from members a test fills beforehand: saveAs and openFiles
// for the chooser, replies for the replace questions, answerNo for the plain yes/no ones. Because
// the hooks run inside the click, these members must be set before ok() or the open button is
// pressed.
class BrDCRTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // A skip or a fatal failure in the base returns only from the base's SetUp, so it has to
        // be asked for here; otherwise the inserts below would run without a database.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libVaultmint.so"),
                                folder + QStringLiteral("/libVaultmint.so")));
        // Stay number, admission count, record name. The tests count on these totals: two records
        // for Z001/1, three for Z001/2, one for Z003/1. Names are unique within a stay, which
        // keeps the order by name in records() definite.
        const char* records[][3] = {{"Z001", "1", "首次病程"}, {"Z001", "1", "病程记录"}, {"Z001", "2", "入院记录"},
                                    {"Z001", "2", "首次病程"}, {"Z001", "2", "出院小结"}, {"Z003", "1", "入院记录"}};
        int seed = 0;
        // The values stand in a braced list, which C++ evaluates from left to right, so the ++seed
        // of the body is done before the side-car and the time read seed. The first record gets
        // body 1, side-car 101 and 08:01, the sixth 6, 106 and 08:06. As plain function arguments
        // the order would not be fixed.
        for (const auto& r : records)
            run({QStringLiteral("insert into EMR_BGBLB (ZYH, RuYuanCount, BLMC, YwyNo, BLNR, ZSK, CJRQ, GKBZ) "
                                "values (?, ?, ?, '62', ?, ?, ?, 1)")},
                {QLatin1String(r[0]), QString::fromLatin1(r[1]).toInt(), QString::fromUtf8(r[2]), body(++seed, 3000),
                 bytesOf(seed + 100, 50), QDateTime(QDate(2024, 3, 1), QTime(8, seed))});
        // Stands in for the file dialog and notes every request, so that a test can check whether
        // the dialog was asked at all and with which starting name. An empty list is the answer of
        // a cancelled dialog, which is what an empty saveAs produces.
        ui::FileChooser::setHook([this](const ui::FileChooser::Request& r) {
            requests << r;
            if (r.kind == ui::FileChooser::Request::SaveFile) return saveAs.isEmpty() ? QStringList{} : QStringList{saveAs};
            return openFiles;
        });
        // Three kinds of box, three answers: the replace question takes the next entry of replies,
        // a yes/no question is answered Yes unless answerNo lists the beginning of its text, and
        // everything else gets Ok.
        boxes->setAnswerer([this](ui::BoxRequest& r) {
            if (r.kind == ui::BoxKind::YesNoAll) {
                questions << r.text;
                // With the queue used up the answer is No, so a question a test did not expect
                // replaces nothing; its text is still in questions.
                if (replies.empty()) return int(ui::No);
                const int a = replies.front();
                replies.pop_front();
                return a;
            }
            if (r.kind != ui::BoxKind::YesNo) return int(ui::Ok);
            for (const QString& no : answerNo)
                if (r.text.startsWith(no)) return int(ui::No);
            return int(ui::Yes);
        });
    }
    void TearDown() override {
        // The dialog goes first, while what the base set up is still there. The chooser hook holds
        // this fixture's address, so it has to be removed before the fixture dies.
        form.reset();
        ui::FileChooser::setHook(nullptr);
        ActionsTest::TearDown();
    }

    // Mode 0 exports and mode 1 imports. Each call replaces the dialog before it, so a pointer
    // kept from an earlier call is no longer valid.
    Tfm_BrDCR* openForm(int mode) {
        form = std::make_unique<Tfm_BrDCR>(nullptr, mode);
        form->show();
        return form.get();
    }
    QStringList listed() const { return listedStays(form->ListView1); }
    // Sets every row, so stays not named end up unchecked. A stay listed twice is checked in both
    // rows, and a name that is not in the list is passed over without a failure.
    void check(const QStringList& stays) {
        for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = form->ListView1->topLevelItem(i);
            const QString k = key(it->text(StayList::ZhuYuanNo), it->text(StayList::Count));
            it->setCheckState(0, stays.contains(k) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The same button runs the export or the import, depending on the mode the form was opened
    // with. The tests look at the result right after the click.
    void ok() { QTest::mouseClick(form->suiButton3, Qt::LeftButton); }
    // Exports the stays (state 全部, every doctor) into `name` beside the test.
    QString exportStays(const QStringList& stays, const QString& name, bool andDelete = false) {
        openForm(0);
        EXPECT_TRUE(choose(form->findChild<QComboBox*>(QStringLiteral("ComboBox1")), QStringLiteral("全部")));
        EXPECT_TRUE(choose(form->findChild<QComboBox*>(QStringLiteral("cbbgzkh")), QStringLiteral("全部")));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnquery")), Qt::LeftButton);
        // The boxes are set after the query, because the query fills the list anew.
        check(stays);
        form->chkdel->setChecked(andDelete);
        // Set before ok(), since the chooser hook reads it during the click. An empty name makes
        // the hook answer as a cancelled dialog.
        saveAs = name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
        ok();
        // The path where the file is expected: the dialog has to add the suffix itself when the
        // name lacks it, so 病人 comes back as 病人.br. After a cancelled save the result is only the
        // suffix and names no file.
        return saveAs.endsWith(QStringLiteral(".br")) ? saveAs : saveAs + QStringLiteral(".br");
    }
    Tfm_BrDCR* openFilesForImport(const QStringList& files) {
        openForm(1);
        // Must precede the click, whose hook hands these paths to the dialog. Afterwards the stays
        // are only listed; nothing reaches the database until ok().
        openFiles = files;
        QTest::mouseClick(form->suiButton5, Qt::LeftButton);
        return form.get();
    }
    // Length and the first 16 hex digits of the SHA-1, so a failed comparison prints a short line
    // instead of kilobytes of bytes. An empty and a null array give the same digest.
    static QString digest(const QByteArray& b) {
        return QString::number(b.size()) + QLatin1Char('.') +
               QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex().left(16));
    }
    // Only the notices: the questions answered are counted apart.
    QStringList notices() const {
        QStringList texts;
        for (const ui::BoxRequest& b : boxes->shown())
            if (b.kind != ui::BoxKind::YesNo && b.kind != ui::BoxKind::YesNoAll) texts << b.text;
        return texts;
    }
    // "BLMC:body:side-car:page style" of the stay's records, by name.
    QStringList records(const QString& zyh, int count) {
        // Leaves out the record number on purpose: an import numbers records anew, and a stay that
        // came back with the same contents must still compare equal. numbers() is there for tests
        // that care about the keys.
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("select BLMC, BLNR, ZSK, GKBZ from EMR_BGBLB where ZYH = ? and RuYuanCount = ? order by BLMC"));
        q.setValues({zyh, count});
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        QStringList r;
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            r << q.field(QStringLiteral("BLMC")).toString() + QLatin1Char(':') +
                     digest(q.field(QStringLiteral("BLNR")).toBytes()) + QLatin1Char(':') +
                     digest(q.field(QStringLiteral("ZSK")).toBytes()) + QLatin1Char(':') +
                     q.field(QStringLiteral("GKBZ")).toString();
        return r;
    }
    QList<int> numbers(const QString& zyh, int count) {
        // In ascending order, so first() is the stay's smallest record number and last() its
        // largest.
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("select BH from EMR_BGBLB where ZYH = ? and RuYuanCount = ? order by BH"));
        q.setValues({zyh, count});
        EXPECT_TRUE(q.open());
        QList<int> r;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) r << q.field(0).toInt();
        return r;
    }
    int fileRows(const QString& path, const QString& sql) {
        // Reads the file over a connection of its own, apart from the dialog and the test's
        // database, and returns the first column of the first row. It is meant for count queries,
        // which have a row even when nothing matches.
        db::Connection c;
        db::ConnectionParams p;
        p.file = path;
        EXPECT_TRUE(c.open(p)) << qPrintable(path);
        db::Query q(&c);
        q.setSql(sql);
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        return q.field(0).toInt();
    }
    int stayRows(const QString& zyh, int count) {
        // The parameter count hides the inherited method of that name, hence the explicit this.
        return this->count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?", {zyh, count});
    }

    std::unique_ptr<Tfm_BrDCR> form;
    // Collects over the whole test; a test that looks at single steps has to clear it in between.
    QList<ui::FileChooser::Request> requests;
    QString saveAs;
    // questions holds the texts of the replace questions only, in the order asked. The plain
    // yes/no questions are not noted here.
    QStringList openFiles, questions;
    // Answers to the replace questions, taken from the front, one for each question.
    std::deque<int> replies;
};

// A full round trip: two stays are exported and deleted, then imported by another doctor. The
// contents must be as before, while the record numbers and the attending doctor are new.
TEST_P(BrDCRTest, AnExportedStayComesBackWithItsRecordsUnderTheImporter) {
    // Taken before the export, because its delete option removes count 2's records.
    const QStringList stay2 = records(QStringLiteral("Z001"), 2), stay1 = records(QStringLiteral("Z001"), 1);
    const QList<int> oldNumbers = numbers(QStringLiteral("Z001"), 2);
    ASSERT_EQ(stay2.size(), 3);
    const QString file = exportStays({QStringLiteral("Z001/2"), QStringLiteral("Z002/1")}, QStringLiteral("病人"), true);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("导出成功！")});
    // The bar agrees with the message.
    EXPECT_EQ(form->ProgressBar1->value(), form->ProgressBar1->maximum());
    EXPECT_GT(form->ProgressBar1->value(), 0);
    // The starting name offered to the dialog, which is independent of the name the hook answers
    // with.
    EXPECT_EQ(requests.value(0).start, folder + QStringLiteral("/患者"));
    // Count 2 alone: its three records; Z002/1 has none.
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from EMR_DOC_EMR_INFO")), 2);
    // Three in all here and three of Z001/2 in the next check: together they show that none of
    // count 1's records went along, although both admissions share the number Z001.
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from EMR_BGBLB")), 3);
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from EMR_BGBLB where RuYuanCount = 2 and ZYH = 'Z001'")), 3);
    // Deleted: the two stays and count 2's records, no more.
    EXPECT_EQ(stayRows(QStringLiteral("Z001"), 2) + stayRows(QStringLiteral("Z002"), 1), 0);
    EXPECT_TRUE(records(QStringLiteral("Z001"), 2).isEmpty());
    EXPECT_EQ(records(QStringLiteral("Z001"), 1), stay1);
    EXPECT_EQ(stayRows(QStringLiteral("Z001"), 1), 1);
    EXPECT_FALSE(listed().contains(QStringLiteral("Z001/2")));
    EXPECT_TRUE(listed().contains(QStringLiteral("Z001/1")));

    boxes->clear();
    // Another doctor than the one who exported, so that the change of the attending doctor made by
    // the import can be seen.
    actAs(QStringLiteral("D02"), QStringLiteral("李医生"));
    openFilesForImport({file});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Z001/2"), QStringLiteral("Z002/1")}));
    // Rows are checked as soon as they are listed, which is why tests that import everything call
    // ok() without check().
    EXPECT_EQ(form->ListView1->Checked().size(), 2);
    ok();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Both stays were deleted above, so there is nothing to replace and nothing to ask.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(records(QStringLiteral("Z001"), 2), stay2);
    const QList<int> newNumbers = numbers(QStringLiteral("Z001"), 2);
    ASSERT_EQ(newNumbers.size(), 3);
    // The smallest new number lies above the largest old one, so all three records were given new
    // keys instead of the ones they had before.
    EXPECT_GT(newNumbers.first(), oldNumbers.last());
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo in ('Z001', 'Z002') "
                    "and ZhuZhiYiShengUid = 'D02' and ZhuZhiYiShengName = '李医生' and TagReciveUnitID = '01'"),
              2);
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001' and RuYuanCount = 2"),
              QStringLiteral("张伟"));
    // The admission keeps its time of day as well as its date on the way through the file.
    EXPECT_EQ(dateTime("select RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002' and RuYuanCount = 1"),
              QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
}

// The stay's vital-sign chart travels with it: the export holds its days and time slots,
// the import replaces the chart here with the file's, each day numbered anew by this
// database; a file without a chart leaves the chart alone.
TEST_P(BrDCRTest, TheStaysChartTravelsWithIt) {
    // Day key, stay number, admission count, date. Z001/2 is the stay that travels; the other
    // admission of the same patient and the stay of Z003 are there to show that their charts are
    // left alone.
    const char* days[][4] = {{"2024030100001", "Z001", "2", "2024-03-01"}, {"2024030100002", "Z001", "2", "2024-03-02"},
                             {"2024030100003", "Z001", "1", "2024-02-01"}, {"2024030100004", "Z003", "1", "2024-03-01"}};
    // The day's mb is an 8 followed by the last digit of its key, so day 2024030100001 has 81 and
    // the next one 82. The two slots are the same on every day: 36.2 with 72 at time 2, 36.6 with
    // 76 at time 6. Four days with two slots make eight slot rows.
    for (const auto& d : days) {
        run({QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, ruyuancount, date, mb, operator) values (?, ?, ?, ?, ?, ?)")},
            {QLatin1String(d[0]), QLatin1String(d[1]), QString::fromLatin1(d[2]).toInt(), QLatin1String(d[3]),
             QStringLiteral("8%1").arg(QLatin1String(d[0]).right(1)), QStringLiteral("赵丽")});
        for (const char* time : {"2", "6"})
            run({QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, mb) values (?, ?, ?, ?)")},
                {QLatin1String(d[0]), QLatin1String(time), QStringLiteral("36.%1").arg(QLatin1String(time)),
                 QStringLiteral("7%1").arg(QLatin1String(time))});
    }
    // "date:pulse:times" of a stay's days, in date order.
    auto chart = [this](const QString& zyh, int count) {
        // The day's key is used to find its slots but is not part of the result, so a chart
        // numbered anew still compares equal. A day that lost its slots would show with nothing
        // after the last colon.
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("select idNo, date, mb, operator from Emr_TwdDate where Zyh = ? and ruyuancount = ? order by date"));
        q.setValues({zyh, count});
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        QStringList out;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            db::Query s(&mod->db->MainConnection);
            s.setSql(QStringLiteral("select htime, kb, mb from Erm_TwdSub where twdno = ? order by htime"));
            s.setValues({q.field(QStringLiteral("idNo")).toString()});
            EXPECT_TRUE(s.open());
            QStringList times;
            for (bool t = s.first(); t && !s.eof(); t = s.next())
                times << s.field(0).toString() + QLatin1Char('=') + s.field(1).toString() + QLatin1Char('/') +
                             s.field(2).toString();
            out << q.field(QStringLiteral("date")).toString() + QLatin1Char(':') + q.field(QStringLiteral("mb")).toString() +
                       QLatin1Char(':') + q.field(QStringLiteral("operator")).toString() + QLatin1Char(':') +
                       times.join(QLatin1Char(','));
        }
        return out;
    };
    const QStringList stay2 = chart(QStringLiteral("Z001"), 2), stay1 = chart(QStringLiteral("Z001"), 1),
                      other = chart(QStringLiteral("Z003"), 1);
    // Checked against literal text, so the later comparisons with stay2 cannot pass merely because
    // both sides are empty.
    ASSERT_EQ(stay2, (QStringList{QStringLiteral("2024-03-01:81:赵丽:2=36.2/72,6=36.6/76"),
                                  QStringLiteral("2024-03-02:82:赵丽:2=36.2/72,6=36.6/76")}));

    const QString file = exportStays({QStringLiteral("Z001/2")}, QStringLiteral("带体温单"));
    // Imports the file, answering "是" to the replace question.
    const auto importFile = [&] {
        boxes->clear();
        // Assigned, not appended: an answer left over from an earlier import cannot be taken for
        // this one. The stay itself is still in the database, so the question does come.
        replies = {ui::Yes};
        openFilesForImport({file});
        ok();
    };
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("导出成功！")});
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from Emr_TwdDate")), 2);
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from Emr_TwdDate where Zyh = 'Z001' and ruyuancount = 2")), 2);
    // Two days with two slots each. The slot rows carry no stay number, only the key of their day,
    // so the export has to select them through the days.
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from Erm_TwdSub")), 4);
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from Erm_TwdSub where twdno = '2024030100002' and kb = '36.6'")), 1);

    // Here the stay's chart is gone and its first day's key is another patient's, as in
    // another database.
    run({QStringLiteral("delete from Erm_TwdSub where twdno in ('2024030100001', '2024030100002')"),
         QStringLiteral("delete from Emr_TwdDate where Zyh = 'Z001' and ruyuancount = 2"),
         QStringLiteral("update Emr_TwdDate set idNo = '2024030100001' where idNo = '2024030100004'"),
         QStringLiteral("update Erm_TwdSub set twdno = '2024030100001' where twdno = '2024030100004'")});
    // The file's key 2024030100001 now belongs to the day of Z003. An import that kept the file's
    // keys would run into that day or hang its slots on it; the comparison of Z003's chart below
    // would show this.
    importFile();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(chart(QStringLiteral("Z001"), 2), stay2);
    EXPECT_EQ(chart(QStringLiteral("Z001"), 1), stay1);
    EXPECT_EQ(chart(QStringLiteral("Z003"), 1), other);
    // Two days of Z001/2 and one each of Z001/1 and Z003/1.
    EXPECT_EQ(count("select count(*) from Emr_TwdDate"), 4);
    // Imported again, the file's copy replaces the one here: no day twice.
    importFile();
    EXPECT_EQ(chart(QStringLiteral("Z001"), 2), stay2);
    // Four days with two slots each. More than eight would mean that slots of the replaced days
    // were left behind without their day.
    EXPECT_EQ(count("select count(*) from Erm_TwdSub"), 8);

    // A file of the older form, without the chart: the chart here stays.
    onFile(file, {QStringLiteral("drop table Erm_TwdSub"), QStringLiteral("drop table Emr_TwdDate")});
    importFile();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(chart(QStringLiteral("Z001"), 2), stay2);
}

// The delete option is on in every case, so each refusal also shows that the delete depends on a
// file having been written.
TEST_P(BrDCRTest, AnExportThatCannotBeWrittenDeletesNothing) {
    struct Case {
        const char* name;
        // Empty stands for a cancelled save dialog.
        QString saveAs;
        QStringList stays;
        QStringList expected;
        // Whether the save dialog should have come up. The refusals for a missing right and for an
        // empty choice come before it, the other two after it.
        bool chooserAsked;
    };
    QFile old(folder + QStringLiteral("/old.br"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep");
    old.close();
    // Refuses the overwrite question. That is a plain yes/no box, so its text does not turn up in
    // notices().
    answerNo = {QStringLiteral("文件已存在")};
    // In the third case one of the two stays is the doctor's own: a single foreign stay among
    // those checked refuses the whole export, not just that stay.
    const std::vector<Case> cases = {
        {"an existing file refused", QStringLiteral("old.br"), {QStringLiteral("Z001/2")}, {QStringLiteral("导出失败！")}, true},
        {"the save dialog cancelled", QString(), {QStringLiteral("Z001/2")}, {QStringLiteral("导出失败！")}, true},
        {"another doctor's stay", QStringLiteral("x.br"), {QStringLiteral("Z001/2"), QStringLiteral("Z009/1")},
         {QStringLiteral("对不起你没有修改权限！")}, false},
        {"nothing checked", QStringLiteral("x.br"), {}, {QStringLiteral("请先选择患者！")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        // Cleared for each case, or the dialog of an earlier case would count as asked in the
        // next.
        requests.clear();
        const int before = count("select count(*) from EMR_DOC_EMR_INFO");
        exportStays(c.stays, c.saveAs.isEmpty() ? QString() : c.saveAs, true);
        EXPECT_EQ(notices(), c.expected);
        EXPECT_EQ(!requests.isEmpty(), c.chooserAsked);
        EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO"), before);
        EXPECT_EQ(records(QStringLiteral("Z001"), 2).size(), 3);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.br")));
    }
    // Read once after all cases: the file whose overwriting was refused still has its first
    // contents.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("keep"));
}

// Goes through the answers to the replace question: No and Yes mixed, All, and No as the only
// answer.
TEST_P(BrDCRTest, ExistingStaysAreReplacedAfterTheQuestion) {
    const QString file = exportStays({QStringLiteral("Z001/1"), QStringLiteral("Z001/2")}, QStringLiteral("two.br"));
    // Makes the stored stays differ from the file in the name and by one record each. Z001/1 now
    // has three records and Z001/2 four, against two and three in the file, so kept and replaced
    // stays can be told apart.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set PeopleName = '改过' where ZhuYuanNo = 'Z001'"),
         QStringLiteral("insert into EMR_BGBLB (ZYH, RuYuanCount, BLMC) values ('Z001', 1, '新加'), ('Z001', 2, '新加')")});
    // 否 keeps the first stay of the file, 是 replaces the second.
    boxes->clear();
    replies = {ui::No, ui::Yes};
    openFilesForImport({file});
    const QStringList order = listed();
    ASSERT_EQ(order.size(), 2);
    // The test does not assume in which order the file lists its stays. The counts are 1 and 2, so
    // the other one is 3 minus the first: when count 1 comes first and is kept, count 2 is
    // replaced.
    const int kept = order[0].endsWith(QStringLiteral("/1")) ? 1 : 2, replaced = 3 - kept;
    const QStringList keptRecords = records(QStringLiteral("Z001"), kept);
    ok();
    // The question names the patient's number without the admission count, so both texts are the
    // same and only their number shows that each stay was asked about.
    EXPECT_EQ(questions, (QStringList{QStringLiteral("已存在患者Z001,是否替换?"), QStringLiteral("已存在患者Z001,是否替换?")}));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(records(QStringLiteral("Z001"), kept), keptRecords);
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001' and RuYuanCount = ?", {kept}),
              QStringLiteral("改过"));
    // The file's number of records; one more would mean that the record added above survived the
    // replacement.
    EXPECT_EQ(records(QStringLiteral("Z001"), replaced).size(), replaced == 1 ? 2 : 3);
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001' and RuYuanCount = ?", {replaced}),
              QStringLiteral("张伟"));
    // 全部 on the first question replaces the rest without asking.
    questions.clear();
    // A single answer is queued on purpose: were a second question asked, it would be noted in
    // questions and the size check would fail.
    replies = {ui::All};
    openFilesForImport({file});
    ok();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(records(QStringLiteral("Z001"), 1).size(), 2);
    EXPECT_EQ(records(QStringLiteral("Z001"), 2).size(), 3);
    // One row for each of the two stays: replacing takes the old row away instead of adding a
    // second.
    EXPECT_EQ(stayRows(QStringLiteral("Z001"), 1) + stayRows(QStringLiteral("Z001"), 2), 2);
    // 否 on the only stay chosen: 导入失败！ and the dialog stays.
    boxes->clear();
    replies = {ui::No};
    openFilesForImport({file});
    // With one stay checked and its replacement declined, nothing is imported, which the dialog
    // treats as a failure and not as a success with nothing done.
    check({QStringLiteral("Z001/2")});
    ok();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入失败！")});
    EXPECT_NE(form->result(), QDialog::Accepted);
}

// The stay is listed once for each file, and the files are imported in the order they were chosen,
// so the copy in the second one has the last word.
TEST_P(BrDCRTest, OneStayInTwoFilesEndsAsTheLaterCopy) {
    const QString a = exportStays({QStringLiteral("Z003/1")}, QStringLiteral("a.br"));
    // Changes the record name between the two exports, so that the surviving copy can be
    // recognised by it.
    run({QStringLiteral("update EMR_BGBLB set BLMC = '第二份' where ZYH = 'Z003'")});
    const QString b = exportStays({QStringLiteral("Z003/1")}, QStringLiteral("b.br"));
    // Two answers are needed: the stay is in the database already when the first file comes, and
    // again when the second does.
    replies = {ui::Yes, ui::Yes};
    openFilesForImport({a, b});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Z003/1"), QStringLiteral("Z003/1")}));
    ok();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(stayRows(QStringLiteral("Z003"), 1), 1);
    const QStringList r = records(QStringLiteral("Z003"), 1);
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("第二份:")));
}

// The record table of an older file has no RuYuanCount. Its records take the count of the stay
// with the same number, while a newer file in the same import still goes by its own column.
TEST_P(BrDCRTest, AFileWithoutTheCountColumnGivesItsRecordsTheStaysCount) {
    const QString withCount = exportStays({QStringLiteral("Z001/1"), QStringLiteral("Z001/2")}, QStringLiteral("c.br"));
    const QString without = folder + QStringLiteral("/old-form.br");
    {
        // The block ends the connection before the dialog opens the file.
        db::Connection c;
        db::ConnectionParams p;
        p.file = without;
        p.createIfMissing = true;
        ASSERT_TRUE(c.open(p));
        for (const char* sql :
             {"create table EMR_DOC_EMR_INFO (ZhuYuanNo varchar(50), PeopleName varchar(40), BingAnHao varchar(40), "
              "RuYuanCount int, Sex varchar(10), PeopleEmrState varchar(50), ChuangHao varchar(30), Photo blob, "
              "GuiDang int, ZhuZhiYiShengUid varchar(40))",
              "create table EMR_BGBLB (BH integer primary key autoincrement, ZYH varchar(20), BLMC varchar(255), BLNR blob)",
              "insert into EMR_DOC_EMR_INFO values ('F001', '旧文件', 'BA9', 2, '男', '在院', '5', null, 0, 'D05')",
              "insert into EMR_BGBLB (ZYH, BLMC) values ('F001', '甲'), ('F001', '乙'), ('F002', '别人')"}) {
            db::Query q(&c);
            q.setSql(QLatin1String(sql));
            ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
        }
    }
    // With Z001 gone no replace question comes up; replies is empty here, so one would be answered
    // No and the stay left out.
    run({QStringLiteral("delete from EMR_BGBLB where ZYH = 'Z001'"),
         QStringLiteral("delete from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001'")});
    boxes->clear();
    openFilesForImport({without, withCount});
    QStringList shown = listed();
    // Sorted, because the order of the stays within a file is not the matter of this test.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("F001/2"), QStringLiteral("Z001/1"), QStringLiteral("Z001/2")}));
    // Z001/2 is left unchecked although it is in the same file as Z001/1, so that the counts below
    // show whether its records come along.
    check({QStringLiteral("F001/2"), QStringLiteral("Z001/1")});
    ok();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入成功！")});
    // F001 has the count 2 in the stay table, and its two records must have taken it over.
    EXPECT_EQ(count("select count(*) from EMR_BGBLB where ZYH = 'F001' and RuYuanCount = 2"), 2);
    // F002 has a record in the file but no stay, so nothing of it may arrive.
    EXPECT_EQ(count("select count(*) from EMR_BGBLB where ZYH = 'F002'"), 0);
    EXPECT_EQ(records(QStringLiteral("Z001"), 1).size(), 2);
    // Two for the whole number Z001: the records of count 1 only, none of the admission left
    // unchecked.
    EXPECT_EQ(count("select count(*) from EMR_BGBLB where ZYH = 'Z001'"), 2);
    // The file says D05; an imported stay goes to the doctor who imports it.
    EXPECT_EQ(value("select ZhuZhiYiShengUid from EMR_DOC_EMR_INFO where ZhuYuanNo = 'F001'"), QStringLiteral("D01"));
}

TEST_P(BrDCRTest, AFailureWhileReplacingLeavesTheOldStayWhole) {
    // Renamed before the export, so that the file carries the record the trigger refuses. The
    // trigger is made only afterwards and acts on inserts, so the row already stored is not
    // affected.
    run({QStringLiteral("update EMR_BGBLB set BLMC = 'boom' where ZYH = 'Z001' and RuYuanCount = 2 and BLMC = '出院小结'")});
    const QString file = exportStays({QStringLiteral("Z001/2")}, QStringLiteral("boom.br"));
    // PostgreSQL needs a function for the trigger to call, while SQLite raises the error in the
    // trigger itself. Both put the word boom into the message that is looked for below.
    if (pg())
        run({QStringLiteral("create function emr_boom() returns trigger as $$ begin if new.blmc = 'boom' then "
                            "raise exception 'boom'; end if; return new; end $$ language plpgsql"),
             QStringLiteral("create trigger emr_boom before insert on EMR_BGBLB for each row execute function emr_boom()")});
    else
        run({QStringLiteral("create trigger emr_boom before insert on EMR_BGBLB when new.BLMC = 'boom' "
                            "begin select raise(abort, 'boom'); end")});
    // Changed after the export, so the stored name differs from the file's; if the stay's row were
    // replaced and the change kept, the file's name would be back.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set PeopleName = '旧的' where ZhuYuanNo = 'Z001' and RuYuanCount = 2")});
    const QStringList before = records(QStringLiteral("Z001"), 2);
    // Unchanged record numbers show that the old rows themselves are still there, not copies
    // inserted again with the same contents.
    const QList<int> numbersBefore = numbers(QStringLiteral("Z001"), 2);
    boxes->clear();
    replies = {ui::Yes};
    openFilesForImport({file});
    ok();
    // The database's refusal, then the closing notice.
    ASSERT_EQ(notices().size(), 2);
    EXPECT_TRUE(notices()[0].contains(QStringLiteral("boom")));
    EXPECT_EQ(notices()[1], QStringLiteral("导入失败！"));
    EXPECT_EQ(records(QStringLiteral("Z001"), 2), before);
    EXPECT_EQ(numbers(QStringLiteral("Z001"), 2), numbersBefore);
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001' and RuYuanCount = 2"),
              QStringLiteral("旧的"));
    EXPECT_EQ(stayRows(QStringLiteral("Z001"), 2), 1);
    // The failed import must have ended its transaction, or later work on this connection would
    // run inside it.
    EXPECT_FALSE(mod->db->MainConnection.inTransaction());
}

// Each file that cannot be read is named with what is wrong with it, in one notice; the
// stays of the good file are listed, nothing of the others.
TEST_P(BrDCRTest, EachBadFileIsNamedWithItsFaultAndListsNothing) {
    const QString good = exportStays({QStringLiteral("Z003/1")}, QStringLiteral("good.br"));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // The local QFile is flushed and closed when the lambda returns, so the contents are on disk
    // before the dialog reads them.
    const auto put = [&](const QString& name, const QByteArray& content) {
        QFile f(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString garbage = put(QStringLiteral("garbage.br"), QByteArray(3000, 'G'));
    const QString empty = put(QStringLiteral("empty.br"), QByteArray());
    // The front half of a real export, so it begins like a genuine file and is told from garbage
    // by its length. SQLite files consist of whole pages of at least 512 bytes; half of such a
    // size plus 100 never ends on a page boundary.
    const QString cut = put(QStringLiteral("cut.br"), bytes.left(bytes.size() / 2 + 100));
    const QString other = folder + QStringLiteral("/other.br");
    // A sound database with a stay in it but without the record table, which makes it a different
    // fault from a file that is no database at all.
    onFile(other, {QStringLiteral("create table EMR_DOC_EMR_INFO (ZhuYuanNo varchar(50), PeopleName varchar(40))"),
                   QStringLiteral("insert into EMR_DOC_EMR_INFO values ('X001', '别的')")});
    const QString missing = folder + QStringLiteral("/gone.br");
    boxes->clear();
    // The good file stands between bad ones, so a bad file must neither end the reading nor drop
    // what was listed before it. The notice below names the faults in this same order.
    openFilesForImport({garbage, good, empty, cut, other, missing});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Z003/1")});
    EXPECT_EQ(notices(), QStringList{(QStringList{
                                          QStringLiteral("文件“%1”不是患者导出文件，不能读取。").arg(garbage),
                                          QStringLiteral("文件“%1”不是患者导出文件，不能读取。").arg(empty),
                                          QStringLiteral("文件“%1”不完整（复制或下载时可能中断了），不能读取。").arg(cut),
                                          QStringLiteral("文件“%1”不是患者导出文件（其中没有数据表EMR_BGBLB），不能读取。").arg(other),
                                          QStringLiteral("无法打开文件“%1”。").arg(missing),
                                      })
                                         .join(QLatin1Char('\n'))});
    // Looking changed none of them.
    QFile again(cut);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes.left(bytes.size() / 2 + 100));
}

// A record whose body would not open refuses its stay, named with the record, before the
// stay stored here is replaced: the stored stay stays as it was, and the refused one is not
// counted as imported.
TEST_P(BrDCRTest, ADamagedRecordBodyRefusesItsStayByNameAndReplacesNothing) {
    const QString file = exportStays({QStringLiteral("Z001/2"), QStringLiteral("Z003/1")}, QStringLiteral("both.br"));
    // A genuine body from the database; two of the damaged ones are cut from it, so they are right
    // up to the cut.
    const QByteArray whole =
        first("select BLNR from EMR_BGBLB where ZYH = 'Z001' and RuYuanCount = 2 and BLMC = '首次病程'").toByteArray();
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray stored = richtext::Compression::inflate(whole);
    // The damage sits at two levels. The cut stream and the last case, whose bytes do not begin
    // like a zlib stream, fail at inflating. The two in between inflate without error and are
    // wrong only as a stored form, so a check that merely inflates would let them through.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"a zlib stream cut in half", whole.left(whole.size() / 2)},
        {"zlib of bytes that are no stored form", richtext::Compression::compress(bytesOf(3, 4000))},
        {"a stored form cut short", richtext::Compression::compress(stored.left(stored.size() - 7))},
        {"random bytes", bytesOf(9, 2000)},
    };
    // Z003 is removed so that it can come in without a question, and the name of Z001/2 is changed
    // so that a replacement would show.
    run({QStringLiteral("delete from EMR_BGBLB where ZYH = 'Z003'"), QStringLiteral("delete from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z003'"),
         QStringLiteral("update EMR_DOC_EMR_INFO set PeopleName = '旧的' where ZhuYuanNo = 'Z001' and RuYuanCount = 2")});
    const QStringList before = records(QStringLiteral("Z001"), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = folder + QStringLiteral("/damaged.br");
        // QFile::copy does not overwrite, so the copy of the case before has to go first.
        QFile::remove(damaged);
        ASSERT_TRUE(QFile::copy(file, damaged));
        // Two of the three records of Z001/2 are damaged, and the notice has to name both. The
        // record of Z003/1 has another name and stays whole.
        onFile(damaged, {QStringLiteral("update EMR_BGBLB set BLNR = ? where BLMC in ('首次病程', '出院小结')")}, {c.body});
        boxes->clear();
        questions.clear();
        // Ready to agree to everything: if the question were asked, the stay would be replaced and
        // the comparisons below would fail.
        replies = {ui::All};
        openFilesForImport({damaged});
        ok();
        EXPECT_EQ(notices(), QStringList{QStringLiteral("导入成功！\n以下患者未导入：\n张伟（Z001）：病历“首次病程”、“出院小结”的内容已损坏")});
        EXPECT_TRUE(questions.isEmpty()) << "refused before the replace question";
        EXPECT_EQ(records(QStringLiteral("Z001"), 2), before);
        EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001' and RuYuanCount = 2"),
                  QStringLiteral("旧的"));
        // The sound stay of the same file is imported although its neighbour was refused, which is
        // why the notice still reports success.
        EXPECT_EQ(records(QStringLiteral("Z003"), 1).size(), 1);
        // Clears Z003 again, so that the next case also meets no stored copy and asks nothing.
        run({QStringLiteral("delete from EMR_BGBLB where ZYH = 'Z003'"), QStringLiteral("delete from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z003'")});
    }
    // With the only stay chosen refused, nothing was imported.
    boxes->clear();
    // The file left by the last case of the loop. With the sound stay unchecked the same refusal
    // now turns the outcome into a failure.
    openFilesForImport({folder + QStringLiteral("/damaged.br")});
    check({QStringLiteral("Z001/2")});
    ok();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入失败！\n以下患者未导入：\n张伟（Z001）：病历“首次病程”、“出院小结”的内容已损坏")});
    EXPECT_NE(form->result(), QDialog::Accepted);
}

// A stay without its number or admission count is listed but cannot be stored: it is
// named, not skipped in silence.
TEST_P(BrDCRTest, AStayWithoutItsNumberIsNamedNotSkipped) {
    // One stay with a blank number, one with a null count and one that is in order. The notice
    // gives the number in brackets only where there is one.
    const QString file = folder + QStringLiteral("/numbers.br");
    onFile(file, {kListedColumns.arg(QStringLiteral(", GuiDang int")),
                  QStringLiteral("create table EMR_BGBLB (BH integer primary key autoincrement, ZYH varchar(20), BLMC varchar(255),"
                                 " BLNR blob, RuYuanCount int)"),
                  QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, GuiDang) values"
                                 " (' ', '无号', 1, 0), ('F003', '无次数', null, 0), ('F004', '好的', 1, 0)"),
                  QStringLiteral("insert into EMR_BGBLB (ZYH, BLMC, RuYuanCount) values ('F004', '入院记录', 1)")});
    boxes->clear();
    openFilesForImport({file});
    EXPECT_EQ(listed().size(), 3);
    ok();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("导入成功！\n以下患者未导入：\n无号：没有住院号或入院次数\n"
                                                    "无次数（F003）：没有住院号或入院次数")});
    EXPECT_EQ(stayRows(QStringLiteral("F004"), 1), 1);
    EXPECT_EQ(count("select count(*) from EMR_BGBLB where ZYH = 'F004'"), 1);
    // The single space is looked for as well as the empty text, since a blank number could have
    // been stored either way.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo in ('', ' ', 'F003')"), 0);
}

// The list shows no photos, so a file of large photos is listed without reading them;
// the stay chosen still comes in with its photo.
TEST_P(BrDCRTest, ListingAFileOfPhotosDoesNotReadThem) {
    const QString file = folder + QStringLiteral("/photos.br");
    // One megabyte for each of thirty stays, so reading even a few of them stands out against the
    // rest of the listing.
    const QByteArray photo = bytesOf(5, 1024 * 1024);
    onFile(file, {kListedColumns.arg(QStringLiteral(", Photo blob, Barcode varchar(50), GuiDang int")),
                  QStringLiteral("create table EMR_BGBLB (BH integer primary key autoincrement, ZYH varchar(20), BLMC varchar(255),"
                                 " BLNR blob, RuYuanCount int)")});
    for (int i = 0; i < 30; ++i)
        onFile(file, {QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, Photo, Barcode, GuiDang)"
                                     " values (?, ?, 1, ?, 'B', 0)")},
               {QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("照片%1").arg(i), photo});
    // Makes sure that the photos really are in the file; otherwise the limit on the bytes read
    // would prove nothing.
    ASSERT_GT(QFileInfo(file).size(), 30 * 1024 * 1024);
    const qint64 start = bytesRead();
    ASSERT_GE(start, 0);
    openFilesForImport({file});
    // Covers opening the dialog as well as reading the file. The limit of 3 MB leaves room for
    // that and is still only a tenth of the 30 MB of photos.
    const qint64 read = bytesRead() - start;
    EXPECT_EQ(listed().size(), 30);
    EXPECT_LT(read, 3 * 1024 * 1024) << "the listing read the photos";
    // A single stay, taken from the middle, so the photo compared below has to be fetched for just
    // that row.
    check({QStringLiteral("P007/1")});
    ok();
    EXPECT_EQ(first("select Photo from EMR_DOC_EMR_INFO where ZhuYuanNo = 'P007'").toByteArray(), photo);
}

// TEST_P only defines the tests; this line instantiates them for the engines, and without it none
// of them would run.
EMR_BOTH_ENGINES(BrDCRTest);

}  // namespace
}  // namespace pattest
