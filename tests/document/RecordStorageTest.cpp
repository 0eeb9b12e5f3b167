// Records and nursing records saved and loaded on both engines.
#include "tests/document/DocTestBase.h"

#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <atomic>
#include <thread>

namespace {

using namespace doctest;

// Saves records through TDoc on each engine and checks the stored row, a reload into a second
// view, the message boxes and the editor's modified flag. SetUp fills the editor and gives doc
// matching elements; the tests then save with saveNew for a new record or SaveRecord for an
// existing number. Medical records live in EMR_BGBLB and nursing records in EMR_NURSEHULI, and the
// TDoc options decide which one is written. Several tests let a second connection or a direct
// update change the data between a read and a save.
class RecordStorage : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        // The base SetUp can return without being ready, and the editor must not be used then.
        if (!ready()) return;
        fillRecord(*editor->document());
        doc.GUID = QStringLiteral("REC-1");
        // Items laid down by fillRecord carry K-HEAD and K-CELL but not K-GONE, so a save has
        // elements to keep and one to drop.
        for (const char* guid : {"K-HEAD", "K-CELL", "K-GONE"}) {
            TDocKey k;
            k.GUID = guid;
            k.kind = QStringLiteral("自由输入");
            doc.AddKey(k);
        }
        // This element has its fields filled, so the round trip can compare it as a whole and not
        // just look for its guid.
        doc.AddKey(fullKey("K-TEXT"));
        // Set by hand so that a save which clears the flag can be told from one that leaves it
        // alone.
        editor->setModified(true);
    }

    // The boxes are cleared first, so shownTexts afterwards reports this save only. The defaults
    // name the same admission, item and record each time: a second call with them meets the row of
    // the first and raises the replace question.
    TDoc::SavedRecord saveNew(TDoc& d, const QString& name = QStringLiteral("入院记录"),
                              const QString& count = QStringLiteral("1"), const QString& item = QStringLiteral("0101")) {
        boxes->clear();
        return d.SaveNewRecord(*editor, QStringLiteral("ZY001"), count, item, name, QStringLiteral("7"));
    }

    // Appends text without an element, so the next stored form differs from the last. Tests that
    // check the modified flag set it themselves after this.
    void typeMore(const QString& text) {
        QTextCursor c(editor->document()->part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        editor->document()->insertText(c, text, 0);
    }

    // Returns the column as stored, still compressed; inflate it before comparing with a
    // StoredForm. The table name is put into the SQL because a placeholder can stand only for a
    // value.
    QByteArray storedBody(const QString& table, const QString& no) {
        return value(QStringLiteral("select BLNR from %1 where BH = ?").arg(table), {no.toInt()}).toByteArray();
    }

    TDoc doc;
};

TEST_P(RecordStorage, NewRecordLoadsBackWithItemsTagsAndSidecar) {
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_FALSE(editor->isModified());

    const QByteArray body = storedBody("EMR_BGBLB", saved.number);
    // 78 9C is the usual start of a zlib stream; together with iszip = 1 it shows that the body
    // was stored compressed.
    EXPECT_TRUE(body.startsWith("\x78\x9C"));
    EXPECT_EQ(richtext::Compression::inflate(body), richtext::StoredForm::save(*editor->document()));
    EXPECT_EQ(value("select iszip from EMR_BGBLB where BH = ?", {saved.number.toInt()}).toInt(), 1);
    EXPECT_EQ(value("select BLMC from EMR_BGBLB where BH = ?", {saved.number.toInt()}).toString(), "入院记录");
    EXPECT_EQ(value("select RuYuanCount from EMR_BGBLB where BH = ?", {saved.number.toInt()}).toInt(), 1);
    EXPECT_EQ(value("select GSBH from EMR_BGBLB where BH = ?", {saved.number.toInt()}).toInt(), 7);
    EXPECT_EQ(value("select YwyNo from EMR_BGBLB where BH = ?", {saved.number.toInt()}).toString(), "0101");
    const QDateTime written = db::DbValue::toDateTime(value("select ZHXGRQ from EMR_BGBLB where BH = ?", {saved.number.toInt()}));
    // Measured against the server's clock, not the workstation's, with a minute allowed either way
    // for a slow run.
    EXPECT_LE(qAbs(written.secsTo(mod->db->GetServerTime())), 60);
    EXPECT_EQ(count("EMR_NURSEHULI"), 0);

    // A separate view, so what is compared below can only have come from the database.
    richtext::PageView other;
    TDoc loaded;
    ASSERT_TRUE(loaded.LoadRecord(other, saved.number, false));
    EXPECT_EQ(describe(*other.document()), describe(*editor->document()));
    EXPECT_EQ(loaded.GUID, "REC-1");
    EXPECT_EQ(loaded.FindKey("K-GONE"), nullptr);  // no item carried it
    ASSERT_NE(loaded.FindKey("K-TEXT"), nullptr);
    EXPECT_EQ(*loaded.FindKey("K-TEXT"), fullKey("K-TEXT"));
    EXPECT_NE(loaded.FindKey("K-HEAD"), nullptr);
    EXPECT_NE(loaded.FindKey("K-CELL"), nullptr);
}

TEST_P(RecordStorage, OpenRecordIsWrittenOverItsRow) {
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    typeMore(QStringLiteral("补充：无"));
    editor->setModified(true);
    boxes->clear();
    // The last argument asks for the success message: false keeps the save silent, true in the
    // second save below shows it.
    ASSERT_TRUE(doc.SaveRecord(*editor, saved.number, false));
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_FALSE(editor->isModified());
    EXPECT_EQ(count("EMR_BGBLB"), 1);

    richtext::PageView other;
    TDoc loaded;
    ASSERT_TRUE(loaded.LoadRecord(other, saved.number, false));
    EXPECT_EQ(describe(*other.document()), describe(*editor->document()));

    // The record changed since the first save, but only through this same doc, so its own earlier
    // write does not count as a conflict.
    ASSERT_TRUE(doc.SaveRecord(*editor, saved.number, true));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功！")});
}

TEST_P(RecordStorage, SameNameAsksBeforeReplacing) {
    const TDoc::SavedRecord first = saveNew(doc);
    ASSERT_TRUE(first.written);
    const QByteArray before = storedBody("EMR_BGBLB", first.number);
    typeMore(QStringLiteral("第二次"));
    editor->setModified(true);

    // The answer must be set before the save, because the question is asked and answered inside
    // that call.
    nextAnswer = ui::No;
    const TDoc::SavedRecord declined = saveNew(doc);
    EXPECT_FALSE(declined.written);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("已存在入院记录的病历,确定替换?"));
    // Declining leaves the stored bytes alone and the editor modified, so the user can still save
    // under another name.
    EXPECT_EQ(storedBody("EMR_BGBLB", first.number), before);
    EXPECT_TRUE(editor->isModified());

    nextAnswer = ui::Yes;
    const TDoc::SavedRecord replaced = saveNew(doc);
    ASSERT_TRUE(replaced.written);
    // Replacing writes over the existing row and returns its number, so references to the record
    // by number stay valid.
    EXPECT_EQ(replaced.number, first.number);
    EXPECT_EQ(count("EMR_BGBLB"), 1);
    EXPECT_EQ(richtext::Compression::inflate(storedBody("EMR_BGBLB", first.number)),
              richtext::StoredForm::save(*editor->document()));
    EXPECT_EQ(value("select iszip from EMR_BGBLB where BH = ?", {first.number.toInt()}).toInt(), 1);
}

TEST_P(RecordStorage, OtherAdmissionOrItemGivesANewRow) {
    const TDoc::SavedRecord a = saveNew(doc);
    // A record is recognised by stay number, admission count, item and name together. This one
    // differs from the first only in the count and the next only in the item, and neither raises
    // the replace question.
    const TDoc::SavedRecord b = saveNew(doc, QStringLiteral("入院记录"), QStringLiteral("2"));
    const TDoc::SavedRecord c = saveNew(doc, QStringLiteral("入院记录"), QStringLiteral("1"), QStringLiteral("0102"));
    ASSERT_TRUE(a.written && b.written && c.written);
    EXPECT_EQ(QSet<QString>({a.number, b.number, c.number}).size(), 3);
    EXPECT_EQ(count("EMR_BGBLB"), 3);
    QString found;
    ASSERT_TRUE(doc.FindRecord("ZY001", "2", "0101", "入院记录", found));
    EXPECT_EQ(found, b.number);
    // A miss must not touch the output argument; the marker text would show it if it did.
    found = "unchanged";
    EXPECT_FALSE(doc.FindRecord("ZY001", "3", "0101", "入院记录", found));
    EXPECT_EQ(found, "unchanged");
}

TEST_P(RecordStorage, NurseWorkstationWritesNursingRecordsOnly) {
    TDoc nurse(TDoc::Options::Nurse());
    nurse.AddKey(fullKey("K-TEXT"));
    const TDoc::SavedRecord saved = saveNew(nurse, QStringLiteral("护理记录"));
    ASSERT_TRUE(saved.written);
    EXPECT_EQ(count("EMR_NURSEHULI"), 1);
    EXPECT_EQ(count("EMR_BGBLB"), 0);

    // This row only uses up a number. If both tables count from 1, the nursing record has 1, this
    // row 1 and the next 2, a number free in EMR_NURSEHULI; the assertion below confirms it.
    putRow("EMR_BGBLB", {{"BLNR", QByteArray("kept")}});
    const QString medical = putRow("EMR_BGBLB", {{"BLNR", QByteArray("kept")}});  // no nursing row has this number
    ASSERT_EQ(value("select count(*) from EMR_NURSEHULI where BH = ?", {medical.toInt()}).toInt(), 0);
    editor->setModified(true);
    boxes->clear();
    // The nurse's save looks for the number among nursing records only. It finds none and must
    // report failure, not fall back to the medical row with that number.
    EXPECT_FALSE(nurse.SaveRecord(*editor, medical, true));
    EXPECT_EQ(storedBody("EMR_BGBLB", medical), QByteArray("kept"));
    EXPECT_TRUE(editor->isModified());
    EXPECT_FALSE(boxes->shown().isEmpty());

    typeMore(QStringLiteral("夜间安静"));
    ASSERT_TRUE(nurse.SaveRecord(*editor, saved.number, false));
    richtext::PageView other;
    TDoc loaded;
    // The last argument of LoadRecord selects the nursing table; with false the same number would
    // be looked up among the medical records.
    ASSERT_TRUE(loaded.LoadRecord(other, saved.number, true));
    EXPECT_EQ(describe(*other.document()), describe(*editor->document()));
    EXPECT_NE(loaded.FindKey("K-TEXT"), nullptr);
}

TEST_P(RecordStorage, RecordsOfficeWritesTheMedicalRowWithoutATime) {
    TDoc office(TDoc::Options::RecordsOffice());
    office.AddKey(fullKey("K-TEXT"));
    // The row starts without ZHXGRQ, so finding it still null after the save shows that the
    // records office leaves the time unset.
    const QString medical = putRow("EMR_BGBLB", {{"BLMC", "入院记录"}});
    ASSERT_TRUE(office.SaveRecord(*editor, medical, false));
    EXPECT_TRUE(storedBody("EMR_BGBLB", medical).startsWith("\x78\x9C"));
    EXPECT_TRUE(value("select ZHXGRQ from EMR_BGBLB where BH = ?", {medical.toInt()}).isNull());
    EXPECT_EQ(value("select iszip from EMR_BGBLB where BH = ?", {medical.toInt()}).toInt(), 1);
    EXPECT_TRUE(saveNew(office, QStringLiteral("护理记录")).written);  // a new one is a nursing record
    EXPECT_EQ(count("EMR_NURSEHULI"), 1);
    EXPECT_EQ(count("EMR_BGBLB"), 1);
}

// The doctor's page as well: a stay archived since the record was opened takes no save,
// existing or new, and the editor keeps its changes.
TEST_P(RecordStorage, AnArchivedStayRefusesEverySave) {
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    // The archive mark belongs to stay number and admission count together: ZY001 with count 1 is
    // closed, count 2 stays open.
    putRow("EMR_DOC_EMR_INFO", {{"ZhuYuanNo", "ZY001"}, {"RuYuanCount", 1}, {"GuiDang", 1}});
    const QByteArray before = storedBody("EMR_BGBLB", saved.number);
    typeMore(QStringLiteral("归档后"));
    editor->setModified(true);
    boxes->clear();
    EXPECT_FALSE(doc.SaveRecord(*editor, saved.number, true));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("当前患者已经归档！")});
    EXPECT_EQ(storedBody("EMR_BGBLB", saved.number), before);
    EXPECT_TRUE(editor->isModified());
    // A name not used before, so the same-name question cannot be what stops this save; only the
    // archive check can.
    EXPECT_FALSE(saveNew(doc, QStringLiteral("首次病程记录")).written);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("当前患者已经归档！")});
    EXPECT_EQ(count("EMR_BGBLB"), 1);
    // Another admission of the number is not archived: its records save.
    EXPECT_TRUE(saveNew(doc, QStringLiteral("入院记录"), QStringLiteral("2")).written);
}

TEST_P(RecordStorage, NewRowJoinsTheCallersTransaction) {
    // The save finds this transaction open on the main connection and must work inside it without
    // committing.
    ASSERT_TRUE(mod->db->MainConnection.begin());
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    // Nothing is stored before the caller commits: it shows the success then.
    EXPECT_TRUE(saved.successPending);
    EXPECT_TRUE(shownTexts().isEmpty());
    // Had the save committed by itself, its row would survive this rollback and the count below
    // would be 1.
    ASSERT_TRUE(mod->db->MainConnection.rollback());
    EXPECT_EQ(count("EMR_BGBLB"), 0);
}

// Another workstation stores a record of the same name for the stay at the same moment:
// this save waits for it, finds its row and asks before replacing; one row, every time.
TEST_P(RecordStorage, TwoSavesOfOneNameAtOnceMakeOneRow) {
    // Copied so that the thread can open a connection of its own; on the main connection both
    // saves would share one transaction and never wait for each other.
    const db::ConnectionParams params = mod->db->MainConnection.params();
    const bool pg = params.engine == db::Engine::Postgres;
    for (int round = 0; round < 3; ++round) {
        // A new name each round, so no row of an earlier round can raise the question.
        const QString name = QStringLiteral("同名%1").arg(round);
        std::atomic<bool> inserted{false}, failed{false};
        std::thread otherStation([&] {
            db::Connection c;
            if (!c.open(params) || !c.begin()) {
                failed = true;
                // Set on failure too, or the main thread would wait in its loop for ever.
                inserted = true;
                return;
            }
            db::Query q(&c);
            // SQLite lets one connection write at a time, so the insert alone holds the other save
            // back. Postgres would let both insert, hence the explicit lock, which lasts until
            // this transaction ends.
            if (pg) {  // the stay's lock, as every workstation takes it
                q.setSql(QStringLiteral("select count(*) from (select pg_advisory_xact_lock(4004, hashtext(?))) as l"));
                // Both sides must build the same text or their locks would not meet. The separator
                // keeps stays apart: without it ZY001 with count 1 and ZY00 with count 11 would
                // both give ZY0011.
                q.setValues({QStringLiteral("ZY001") + QChar(0x1f) + QStringLiteral("1")});
                if (!q.open()) failed = true;
            }
            q.setSql(QStringLiteral("insert into EMR_BGBLB (YwyNo, ZYH, RuYuanCount, BLMC) values ('0101', 'ZY001', 1, ?)"));
            q.setValues({name});
            if (!q.exec()) failed = true;
            // Signalled after the insert but before the commit, so the main thread starts its save
            // while the row is still invisible to it.
            inserted = true;
            // Keeps the transaction open long enough for the other save to arrive and have to
            // wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!c.commit()) failed = true;
        });
        while (!inserted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        nextAnswer = ui::No;
        const TDoc::SavedRecord saved = saveNew(doc, name);
        // Join before any fatal assertion: returning from the test with the thread still joinable
        // would end the whole program.
        otherStation.join();
        ASSERT_FALSE(failed);
        EXPECT_FALSE(saved.written);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("已存在") + name + QStringLiteral("的病历,确定替换?")});
        EXPECT_EQ(value("select count(*) from EMR_BGBLB where BLMC = ?", {name}).toInt(), 1);
    }
}

// A save goes only over the version of the record the page read or last wrote: what
// another save wrote between is never replaced unseen.
TEST_P(RecordStorage, ASaveGoesOnlyOverTheVersionItRead) {
    // An empty sql means that nobody wrote in between. The statement runs directly on the
    // database, so the page has no way to know of it except by looking at the row.
    struct Case {
        const char* between;  // what another desk does after this page read the record
        QString sql;
        bool refused;
    };
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 41, 7));
    // A new body or a new ZHXGR and ZHXGRQ makes a new version, even when the text is the same as
    // before. The name and the page settings are not part of it: a rename in between must not
    // block the user's save.
    const QList<Case> cases = {
        {"nothing", {}, false},
        {"saves its own text", QStringLiteral("update EMR_BGBLB set BLNR = ?, ZHXGR = '李华', ZHXGRQ = ? where BH = ?"), true},
        {"saves the same text again", QStringLiteral("update EMR_BGBLB set ZHXGR = '李华', ZHXGRQ = ? where BH = ?"), true},
        {"renames it", QStringLiteral("update EMR_BGBLB set BLMC = '日常病程' where BH = ?"), false},
        {"sets its page numbers", QStringLiteral("update EMR_BGBLB set GKBZ = 2, showPageNo = 0 where BH = ?"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        TDoc writer;
        writer.AddKey(fullKey("K-TEXT"));
        // The case text is part of the name, so each case gets a new row and none runs into the
        // replace question.
        const TDoc::SavedRecord saved = saveNew(writer, QStringLiteral("病程") + QString::fromUtf8(c.between));
        ASSERT_TRUE(saved.written);
        const int bh = saved.number.toInt();
        // Another TDoc than the writer, as on a second desk; it knows only the version that
        // LoadRecord read.
        TDoc page;
        ASSERT_TRUE(page.LoadRecord(*editor, saved.number, false));
        if (!c.sql.isEmpty()) {
            // The values must follow the order of the placeholders: body, time, number. Saving own
            // text binds all three, saving the same text again binds time and number, renaming
            // binds the number alone.
            QVariantList values;
            if (c.sql.contains(QStringLiteral("BLNR"))) values << textBody(QStringLiteral("李华写的"));
            if (c.sql.contains(QStringLiteral("ZHXGRQ"))) values << when;
            values << bh;
            db::Query q(&mod->db->MainConnection);
            q.setSql(c.sql);
            q.setValues(values);
            ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
        }
        // Taken after the other desk's write, so an equal body after a refusal shows that their
        // text was kept, not merely the first one.
        const QByteArray before = storedBody("EMR_BGBLB", saved.number);
        typeMore(QStringLiteral("张明补充"));
        editor->setModified(true);
        boxes->clear();
        const bool written = page.SaveRecord(*editor, saved.number, false);
        EXPECT_EQ(written, !c.refused);
        // A conflict raises no message box; the caller learns of it from the false result and from
        // SaveConflict.
        EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shownTexts().join('|'));
        if (c.refused) {
            EXPECT_EQ(storedBody("EMR_BGBLB", saved.number), before);
            EXPECT_TRUE(editor->isModified());
            ASSERT_TRUE(page.SaveConflict());
            // The conflict names who wrote last and when, taken from ZHXGR and ZHXGRQ of the
            // stored row.
            EXPECT_EQ(page.SaveConflict()->by, QStringLiteral("李华"));
            EXPECT_EQ(page.SaveConflict()->at, when);
            // Refused again until the page reads the record anew.
            EXPECT_FALSE(page.SaveRecord(*editor, saved.number, false));
        } else {
            EXPECT_FALSE(page.SaveConflict());
            EXPECT_EQ(richtext::Compression::inflate(storedBody("EMR_BGBLB", saved.number)),
                      richtext::StoredForm::save(*editor->document()));
            // Its own save is the version it holds now.
            typeMore(QStringLiteral("再补充"));
            EXPECT_TRUE(page.SaveRecord(*editor, saved.number, false));
        }
    }
}

// Another desk's save that commits while this one waits for the record is seen by it.
TEST_P(RecordStorage, ASaveCommittedWhileThisOneWaitsIsNotOverwritten) {
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    TDoc page;
    // The page reads its version before the other station starts, so that version is out of date
    // once the other commits.
    ASSERT_TRUE(page.LoadRecord(*editor, saved.number, false));
    const db::ConnectionParams params = mod->db->MainConnection.params();
    const QByteArray theirs = textBody(QStringLiteral("另一台电脑保存的"));
    std::atomic<bool> written{false}, failed{false};
    std::thread otherStation([&] {
        db::Connection c;
        if (!c.open(params) || !c.beginWriting()) {
            failed = true;
            // Set on this path as well, since the main thread waits for it before it goes on.
            written = true;
            return;
        }
        db::Query q(&c);
        // ZHXGRQ is left alone here, so the save must notice the change without a newer time to go
        // by.
        q.setSql(QStringLiteral("update EMR_BGBLB set BLNR = ?, ZHXGR = '李华' where BH = ?"));
        q.setValues({theirs, saved.number.toInt()});
        if (!q.exec()) failed = true;
        written = true;
        // The update is in place but not committed while the page's save begins. A save that
        // compared versions before waiting for the row would still see the old one and then write
        // over this text.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!c.commit()) failed = true;
    });
    while (!written) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    typeMore(QStringLiteral("同时补充"));
    editor->setModified(true);
    const bool mine = page.SaveRecord(*editor, saved.number, false);
    // Wait for the thread before the assertions, as a fatal one leaves the test at once.
    otherStation.join();
    ASSERT_FALSE(failed);
    EXPECT_FALSE(mine);
    EXPECT_EQ(storedBody("EMR_BGBLB", saved.number), theirs);
    ASSERT_TRUE(page.SaveConflict());
    EXPECT_EQ(page.SaveConflict()->by, QStringLiteral("李华"));
}

// The side-car holds the patient's data: no copy of it is left beside the programs, not
// even through a link someone planted where the copies used to go.
TEST_P(RecordStorage, NoCopyOfTheSidecarIsWrittenBesideThePrograms) {
    const QString target = folder + QStringLiteral("/elsewhere.txt");
    {
        // The inner block closes the file, so its text is on disk before the link is made.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    // The link stands at data/test.xml; writing a copy there would go through it and replace the
    // text in the target.
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/data/test.xml")));
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    richtext::PageView other;
    TDoc loaded;
    ASSERT_TRUE(loaded.LoadRecord(other, saved.number, false));
    // Run as well as the save and the load, since parsing the side-car must not leave a copy
    // either.
    ASSERT_TRUE(loaded.ParseSubTemplateXml());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/data/test.xml")).symLinkTarget(), target) << "the link left alone";
    // Any other entry starting with test would be listed too, so a copy under a similar name also
    // fails here.
    EXPECT_EQ(QDir(folder + QStringLiteral("/data")).entryList({QStringLiteral("test*")}, QDir::AllEntries | QDir::System),
              QStringList{QStringLiteral("test.xml")});
}

TEST_P(RecordStorage, WithoutTheSkeletonNothingIsWritten) {
    const TDoc::SavedRecord saved = saveNew(doc);
    ASSERT_TRUE(saved.written);
    const QByteArray before = storedBody("EMR_BGBLB", saved.number);
    // The first save worked with this file in place; the next must fail without it, so the
    // skeleton is needed at each save and not only once.
    ASSERT_TRUE(QFile::remove(folder + "/data/doc.xml"));
    typeMore(QStringLiteral("改动"));
    editor->setModified(true);
    boxes->clear();
    EXPECT_FALSE(doc.SaveRecord(*editor, saved.number, true));
    // The failure comes before the row is touched: a body stored without its side-car would lose
    // the elements' definitions.
    EXPECT_EQ(storedBody("EMR_BGBLB", saved.number), before);
    EXPECT_TRUE(editor->isModified());
    ASSERT_EQ(boxes->shown().size(), 1);
    // The message must name the file, so that whoever reads it knows what to put back.
    EXPECT_TRUE(boxes->shown()[0].text.contains("data/doc.xml"));
}

// The TEST_P cases above run only once the suite is instantiated; without this line none of them
// would be executed.
EMR_DOC_BOTH_ENGINES(RecordStorage);

}  // namespace
