// The template web service client, the import of a downloaded template file and the web
// template browser with its download window, against the local test server, on both engines.
#include "core/ConfigManage.h"
#include "design/TWebMbManger.h"
#include "design/Tfm_WebDown.h"
#include "design/Tfm_WebMbManger.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/net/HttpDownload.h"
#include "platform/richtext/PageView.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/FakeSite.h"
#include "tests/fixtures/ModalAnswer.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>

namespace {

using namespace doctest;

// The same prefix goes into the ini setting and into the canned answers. A request's action is
// this text with the operation name added, hence the slash at the end.
const QString kNs = QStringLiteral("http://example.invalid/templates/");

// The value is the key with a v in front, so a test can tell the two apart, and Seq stays text so
// that a non-number can be sent. Nothing is escaped, so keys must be free of markup characters.
QByteArray wskv(const QList<QPair<QString, QString>>& entries) {
    QByteArray out;
    for (const auto& [key, seq] : entries)
        out += "<WSKV><Key>" + key.toUtf8() + "</Key><Value>v" + key.toUtf8() + "</Value><Seq>" + seq.toUtf8() + "</Seq></WSKV>";
    return out;
}

QByteArray result(const char* operation, const QByteArray& entries) {
    const QByteArray op(operation);
    return "<" + op + "Response xmlns=\"" + kNs.toUtf8() + "\"><" + op + "Result>" + entries + "</" + op + "Result></" + op +
           "Response>";
}

// A body whose text is `text`, stored as the template tables store it.
QByteArray body(const QString& text) {
    richtext::Document doc;
    QTextCursor c(doc.part(richtext::Part::Body));
    doc.insertText(c, text, 0);
    return zlibBody(doc);
}

// Runs the client, the import and the browser against a local fake server. The client asks for the
// offered templates when it is created, the browser shows them and saves a downloaded file under
// WebTemp, and the import copies the file's row into Emr_WebBlGSNew. A test therefore sets the
// server and its offer before creating a client or browser, and then checks requests, files, rows
// and message boxes.
class WebTemplates : public EngineDocTest {
protected:
    // One entry of the server's list, as text. A path starting with a slash is turned into an
    // address on the fake site; other text is sent unchanged, such as a file: address or nothing.
    struct Offered {
        QString name, kind, field, date, path;
    };

    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        setServer(site.url(), kNs);
        // The odd entries serve a case each: 无名模板 has no double underscore and so no display name,
        // 越界 tries to climb out of the folder, 本机文件 points at a file: address and 不存在 at a file
        // the site does not have.
        offer({{"入院记录__001", "内科", "入院记录", "2024-05-01", "/files/ry.emr"},
               {"病程记录__002", "内科", "病程记录", "2024-05-02", "/files/bc.emr"},
               {"手术记录__003", "外科", "手术", "2024-05-03", "/files/ss.emr"},
               {"无名模板", "外科", "手术", "2024-05-04", "/files/wm.emr"},
               {"../../越界__004", "儿科", "入院记录", "", "/files/yj.emr"},
               {"本机文件__005", "眼科", "入院记录", "", "file:///etc/hostname"},
               {"不存在__006", "眼科", "入院记录", "", "/files/none.emr"}});
        // Out of order and with one Seq that is no number, to test the sorting. 皮肤科 has no
        // template in the offer, which gives an empty department to pick.
        site.answerSoap(QStringLiteral("GetKind"),
                        result("GetKind", wskv({{"外科", "3"}, {"内科", "1"}, {"儿科", "2"}, {"眼科", "x"}, {"皮肤科", "4"}})));
        site.answerSoap(QStringLiteral("GetField"),
                        result("GetField", wskv({{"手术", "3"}, {"病程记录", "2"}, {"入院记录", "1"}})));
        // The name inside a file, 下载ry for instance, differs from the offered name 入院记录__001, so a
        // test can see which of the two was stored.
        for (const char* file : {"ry", "bc", "ss", "wm", "yj"})
            site.setFile(QByteArray("/files/") + file + ".emr",
                         templateFile(QStringLiteral("下载%1").arg(QLatin1String(file)), 1, QStringLiteral("2024-05-01 08:00:00")));
        // Reads replaceAnswer when a box comes up, so a test can change the answer between two
        // imports. Boxes that are not yes-or-no questions get Ok.
        boxes->setAnswerer([this](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? replaceAnswer : int(ui::Ok); });
    }
    void TearDown() override {
        browser.reset();
        // mod can be null when the setup stopped early. The ini values are written outside this
        // object, so they are emptied here; a later test could otherwise be pointed at a server
        // that is gone.
        if (mod) mod->ADO_Acs.close();
        setServer({}, {});
        EngineDocTest::TearDown();
    }

    static void setServer(const QString& server, const QString& ns) {
        ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("TemplateServer"), server);
        ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("TemplateNamespace"), ns);
    }
    // Replaces the whole list for requests to come. A client or browser that already exists keeps
    // the list it fetched at creation.
    void offer(const QList<Offered>& templates) {
        QByteArray entries;
        for (const Offered& t : templates) {
            const QString path = t.path.startsWith('/') ? site.url(t.path) : t.path;
            entries += "<WSTemplate><TName>" + t.name.toUtf8() + "</TName><TKind>" + t.kind.toUtf8() + "</TKind><TField>" +
                       t.field.toUtf8() + "</TField><TAddDate>" + t.date.toUtf8() + "</TAddDate><TClicks>3</TClicks>"
                       "<DownloadPath>" + path.toUtf8() + "</DownloadPath></WSTemplate>";
        }
        site.answerSoap(QStringLiteral("Download"), result("Download", entries));
    }

    // The bytes of a scratch SQLite file made by the statements (each with its values).
    QByteArray databaseFile(const QList<QPair<QString, QVariantList>>& statements) {
        // The same scratch path serves every call within a test, so what the last one left is
        // removed first; its tables would otherwise still be there and create table could fail.
        const QString path = folder + QStringLiteral("/made.db");
        QFile::remove(path);
        {
            // The inner scope ends query and connection before the file is read back. EXPECT is
            // used because gtest's ASSERT cannot return from a function that yields a value.
            db::Connection c;
            db::ConnectionParams p;
            p.file = path;
            p.createIfMissing = true;
            EXPECT_TRUE(c.open(p));
            db::Query q(&c);
            for (const auto& [sql, values] : statements) {
                q.setSql(sql);
                q.setValues(values);
                EXPECT_TRUE(q.exec()) << qPrintable(q.lastError());
            }
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // A downloaded template file: the exchange table (its column names in other cases) with
    // one template row whose own key is 77.
    QByteArray templateFile(const QString& name, const QVariant& kind, const QString& date,
                            const QString& specialist = QStringLiteral("心内")) {
        // The six placeholders take kind, name, date, body, an empty xml and the specialist, in
        // that order. 李医生 and 网上 are fixed, so they show up in webRows() when the row has been
        // copied.
        return databaseFile(
            {{QStringLiteral("create table Emr_BlGSNew (GSBH integer primary key autoincrement, KIND int null,"
                             " GSMC varchar(50), ywhdno varchar(50), IsSingle int null, SEXFITER int null,"
                             " ZHXGRQ datetime null, Zhxgr varchar(50), bz varchar(200), GSRL blob, xml blob,"
                             " specialistname varchar(50))"),
              {}},
             {QStringLiteral("insert into Emr_BlGSNew (GSBH, KIND, GSMC, ywhdno, IsSingle, SEXFITER, ZHXGRQ, Zhxgr, bz,"
                             " GSRL, xml, specialistname) values (77, ?, ?, '101', 0, 0, ?, '李医生', '网上', ?, ?, ?)"),
              {kind, name, date, body(name + QStringLiteral("正文")), QByteArray(), specialist}}});
    }
    QString writeFile(const QString& fileName, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + fileName;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QStringList webRows() {
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("select GSBH, GsMc, kind, SpecialistName, Zhxgr, BZ, zhxgrq from Emr_WebBlGSNew order by GSBH"));
        QStringList out;
        if (!q.open()) ADD_FAILURE() << qPrintable(q.lastError());
        // A new key depends on the engine, so it is reported as the word key; 77! would mean that
        // the file's own key had been carried over.
        for (bool more = q.first(); more; more = q.next())
            out << QStringList{q.field("GSBH").toString() == QStringLiteral("77") ? QStringLiteral("77!") : QStringLiteral("key"),
                               q.field("GsMc").toString(), q.field("kind").toString(), q.field("SpecialistName").toString(),
                               q.field("Zhxgr").toString(), q.field("BZ").toString(),
                               q.field("zhxgrq").toDateTime().toString(QStringLiteral("yyyy-MM-dd"))}
                       .join(QLatin1Char('|'));
        return out;
    }
    QStringList shown() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + QLatin1Char('|') + r.text;
        return out;
    }
    QString webTemp(const QString& name = {}) const { return folder + QStringLiteral("/WebTemp/") + name; }

    // ---- the browser ----
    Tfm_WebMbManger* open() {
        browser = std::make_unique<Tfm_WebMbManger>(nullptr);
        browser->show();
        return browser.get();
    }
    static QStringList texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    QStringList gridRows() const {
        QStringList out;
        // Columns 0 to 3 hold items, 4 and 5 hold the buttons as cell widgets. An empty grid keeps
        // one blank row, and its six empty cells joined give five bars.
        QTableWidget* g = browser->advstrngrd1;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c) cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            for (int c = 4; c < 6; ++c) {
                QPushButton* b = button(c, r);
                cells << (b ? b->text() : QString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QPushButton* button(int column, int row) const {
        // The button is looked for inside the cell's widget, so null means either no widget, as in
        // the blank row, or one that holds no button.
        QWidget* cell = browser->advstrngrd1->cellWidget(row, column);
        return cell ? cell->findChild<QPushButton*>() : nullptr;
    }
    void pickDepartment(const QString& name) {
        const QList<QListWidgetItem*> found = browser->lst_kb->findItems(name, Qt::MatchExactly);
        // Clicks as a user would, at the centre of the entry, so the form's own handling runs. A
        // failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(found.size(), 1) << qPrintable(name);
        QTest::mouseClick(browser->lst_kb->viewport(), Qt::LeftButton, {},
                          browser->lst_kb->visualItemRect(found.first()).center());
    }
    // Clicks a row's button; the row is found by its template name.
    void press(const QString& displayName, int column) {
        // Takes the first row with this name; column 4 downloads, 5 previews. Modal windows opened
        // by the click run inside it, so a test's ModalAnswer has to exist before press() is
        // called, and the results are there when it returns.
        for (int r = 0; r < browser->advstrngrd1->rowCount(); ++r)
            if (browser->advstrngrd1->item(r, 2) && browser->advstrngrd1->item(r, 2)->text() == displayName) {
                QPushButton* b = button(column, r);
                ASSERT_NE(b, nullptr);
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no row " << qPrintable(displayName);
    }
    // Service calls go out as POST, so keeping GET leaves the file downloads in request order,
    // repeats included.
    QStringList fetched() const {
        QStringList out;
        for (const fixtures::FakeSite::Request& r : site.requests())
            if (r.method == "GET") out << QString::fromUtf8(r.path);
        return out;
    }

    fixtures::FakeSite site;
    std::unique_ptr<Tfm_WebMbManger> browser;
    int replaceAnswer = ui::Yes;
};

// ---- the client ----

TEST_P(WebTemplates, CreationFetchesTheListOnceWithItsEnvelopeAndAction) {
    // SetUp() returning early does not by itself stop the body from running, hence this check at
    // the start of each test here.
    if (!ready()) return;
    TWebMbManger client;
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shown().join('\n'));
    ASSERT_EQ(site.requests().size(), 1);
    const fixtures::FakeSite::Request& r = site.requests().first();
    EXPECT_EQ(r.path, QByteArray("/ws_manager.asmx"));
    EXPECT_EQ(r.action(), (kNs + QStringLiteral("Download")).toUtf8());
    EXPECT_TRUE(r.body.contains("<soap12:Body><Download xmlns=\"" + kNs.toUtf8() + "\"/></soap12:Body>")) << r.body.constData();
    ASSERT_EQ(client.Templates().size(), 7);
    EXPECT_EQ(client.Templates()[0].TName, QStringLiteral("入院记录__001"));
    EXPECT_EQ(client.Templates()[0].TClicks, QStringLiteral("3"));
    EXPECT_EQ(client.Templates()[0].DownloadPath, site.url(QStringLiteral("/files/ry.emr")));
    EXPECT_EQ(client.Templates()[3].DisplayName(), QString());

    // Entries by Seq as a number; one that is no number counts as 0.
    QList<WSKV> kinds, fields;
    ASSERT_TRUE(client.GetKind(kinds)) << qPrintable(client.Error());
    ASSERT_TRUE(client.GetField(fields)) << qPrintable(client.Error());
    QStringList keys;
    for (const WSKV& k : kinds) keys << k.Key + k.Seq;
    // The x counts as 0, so 眼科 comes before 内科 with 1, though its Seq text is kept.
    EXPECT_EQ(keys, (QStringList{"眼科x", "内科1", "儿科2", "外科3", "皮肤科4"}));
    keys.clear();
    for (const WSKV& k : fields) keys << k.Key;
    EXPECT_EQ(keys, (QStringList{"入院记录", "病程记录", "手术"}));
    EXPECT_EQ(kinds[1].Value, QStringLiteral("v内科"));
    EXPECT_EQ(site.requests().size(), 3);
    EXPECT_EQ(site.requests()[1].operation(), QStringLiteral("GetKind"));
    EXPECT_EQ(site.requests()[2].operation(), QStringLiteral("GetField"));
}

TEST_P(WebTemplates, AFailedCreationIsToldAndLeavesAnEmptyList) {
    if (!ready()) return;
    fixtures::FakeSite faulty;
    faulty.answerFault(QStringLiteral("Download"), QStringLiteral("模板库维护中"));
    QTcpServer closed;
    // Listening and closing again yields a port on which nothing answers. The number has to be
    // read before close(), as it is lost afterwards.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // An empty text means that some message is expected but its wording is left open, as for the
    // unreachable server. The service field is what HasService() has to say: true for the server
    // that answers with a fault, false with no address or no connection.
    struct Case {
        QString server, text;
        bool service;
    } cases[] = {
        {QString(), QStringLiteral("没有设置网上模板服务器（ConfigEMR.ini 的 [Web] TemplateServer）"), false},
        {nobody, QString(), false},
        {faulty.url(), QStringLiteral("模板库维护中"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        setServer(c.server, kNs);
        boxes->clear();
        TWebMbManger client;
        ASSERT_EQ(boxes->shown().size(), 1);
        const ui::BoxRequest& box = boxes->shown().first();
        EXPECT_EQ(box.caption, QStringLiteral("提示"));
        EXPECT_EQ(box.icon, ui::BoxIcon::Information);
        if (c.text.isEmpty()) EXPECT_FALSE(box.text.isEmpty());
        else EXPECT_EQ(box.text, c.text);
        EXPECT_TRUE(client.Templates().isEmpty());
        EXPECT_TRUE(client.Filter({}, {}, {}).isEmpty());
        EXPECT_EQ(client.HasService(), c.service);
        QList<WSKV> kinds;
        EXPECT_FALSE(client.GetKind(kinds));   // the faulty site has no GetKind either
    }
}

TEST_P(WebTemplates, TheFilterByDepartmentDomainAndName) {
    if (!ready()) return;
    // 入院记录 without the separator has no display name, and in a__入院记录 the words stand after it;
    // neither may be found by a search for 入院.
    offer({{"入院记录__001", "内科", "入院记录", "", ""},
           {"病程记录__002", "内科", "病程记录", "", ""},
           {"入院记录__003", "外科", "入院记录", "", ""},
           {"入院记录", "内科", "入院记录", "", ""},
           {"Neuro__004", "神经内科", "入院记录", "", ""},
           {"a__入院记录", "内科", "入院记录", "", ""}});
    TWebMbManger client;
    // Filters are trimmed and combined, and an empty one lets everything through. The department
    // compares whole, the name as a part of the display name. In the last case 记录 is found in the
    // display name of 入院记录__001; 入院记录 without the separator and a__入院记录 pass department and domain
    // but fail on the name.
    struct Case {
        QString department, field, name;
        QStringList names;
    } cases[] = {
        {"", "", "", {"入院记录__001", "病程记录__002", "入院记录__003", "入院记录", "Neuro__004", "a__入院记录"}},
        {" 内科 ", "", "", {"入院记录__001", "病程记录__002", "入院记录", "a__入院记录"}},
        {"内", "", "", {}},                                  // exact, never partial
        {"神经内科", "", "", {"Neuro__004"}},
        {"", "", "neuro", {}},                              // case counts
        {"", "", "Neuro", {"Neuro__004"}},
        {"", "病程记录", "", {"病程记录__002"}},
        {"外科", "入院记录", "", {"入院记录__003"}},
        {"外科", "病程记录", "", {}},
        {"", "", "入院", {"入院记录__001", "入院记录__003"}},   // only before the first "__"; none without it
        {"内科", "入院记录", " 记录 ", {"入院记录__001"}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const WSTemplate* t : client.Filter(c.department, c.field, c.name)) names << t->TName;
        EXPECT_EQ(names, c.names) << qPrintable(c.department + '/' + c.field + '/' + c.name);
    }
}

// ---- the import ----

TEST_P(WebTemplates, AnImportInsertsThenAsksBeforeReplacing) {
    if (!ready()) return;
    TWebMbManger client;
    const QString first = writeFile(QStringLiteral("a.emr"), templateFile(QStringLiteral("胸痛入院"), 1, QStringLiteral("2023-02-03 10:00:00")));
    ASSERT_TRUE(client.ImportTemplateFile(first));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shown().join('\n'));
    EXPECT_EQ(webRows(), QStringList{"key|胸痛入院|1|心内|李医生|网上|2023-02-03"});

    // A standard template arrives as one; it is asked about first.
    const QString second = writeFile(QStringLiteral("b.emr"), templateFile(QStringLiteral("胸痛入院"), 0, QStringLiteral("2024-11-30 09:00:00")));
    // No and Cancel alike leave the stored row as it was. The question sets the stored template
    // against the new one, with dates in two-digit years: 2023-02-03 appears as 23-02-03.
    for (int answer : {int(ui::No), int(ui::Cancel)}) {
        replaceAnswer = answer;
        boxes->clear();
        EXPECT_FALSE(client.ImportTemplateFile(second));
        ASSERT_EQ(boxes->shown().size(), 1);
        const ui::BoxRequest& ask = boxes->shown().first();
        EXPECT_EQ(ask.caption, QStringLiteral("询问"));
        EXPECT_EQ(ask.icon, ui::BoxIcon::Question);
        EXPECT_EQ(ask.text, QStringLiteral("已存在胸痛入院(23-02-03)\n是否用胸痛入院(24-11-30) 替换?"));
        EXPECT_EQ(webRows(), QStringList{"key|胸痛入院|1|心内|李医生|网上|2023-02-03"});
    }
    replaceAnswer = ui::Yes;
    boxes->clear();
    ASSERT_TRUE(client.ImportTemplateFile(second));
    EXPECT_EQ(shown().size(), 1);
    // The equal name makes it the same template, so one row remains. Its kind 0 marks it as
    // standard, and 标准 takes the place of the file's 心内 as specialist.
    EXPECT_EQ(webRows(), QStringList{"key|胸痛入院|0|标准|李医生|网上|2024-11-30"});
    EXPECT_FALSE(mod->ADO_Acs.isOpen());
}

// Replacing must be all or nothing: the insert is made to fail, and the row it was to replace has
// to survive with its old date.
TEST_P(WebTemplates, AFailingInsertKeepsTheOldRows) {
    if (!ready()) return;
    TWebMbManger client;
    ASSERT_TRUE(client.ImportTemplateFile(
        writeFile(QStringLiteral("a.emr"), templateFile(QStringLiteral("胸痛入院"), 1, QStringLiteral("2023-02-03 10:00:00")))));
    db::Query q(&mod->db->MainConnection);
    // Postgres needs a function for the trigger to call, while the other engine takes the error
    // inside the trigger itself. Both raise the text full, which the message box has to pass on.
    if (GetParam() == db::Engine::Postgres) {
        q.setSql(QStringLiteral("create function refuse_web() returns trigger as $$ begin raise exception 'full'; end $$"
                                " language plpgsql"));
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
        q.setSql(QStringLiteral("create trigger refuse before insert on Emr_WebBlGSNew for each row execute function refuse_web()"));
    } else {
        q.setSql(QStringLiteral("create trigger refuse before insert on Emr_WebBlGSNew begin select raise(abort, 'full'); end"));
    }
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    boxes->clear();
    EXPECT_FALSE(client.ImportTemplateFile(
        writeFile(QStringLiteral("b.emr"), templateFile(QStringLiteral("胸痛入院"), 0, QStringLiteral("2024-11-30 09:00:00")))));
    ASSERT_EQ(boxes->shown().size(), 2);
    EXPECT_EQ(boxes->shown()[1].caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes->shown()[1].icon, ui::BoxIcon::Critical);
    EXPECT_TRUE(boxes->shown()[1].text.contains(QStringLiteral("full"))) << qPrintable(boxes->shown()[1].text);
    EXPECT_EQ(webRows(), QStringList{"key|胸痛入院|1|心内|李医生|网上|2023-02-03"});
}

TEST_P(WebTemplates, AFileThatIsNoTemplateFileIsRefused) {
    if (!ready()) return;
    TWebMbManger client;
    const QByteArray otherTable =
        databaseFile({{QStringLiteral("create table EMR_SUBMB (SUBMBBH integer primary key, SUBMBMC varchar(50))"), {}},
                      {QStringLiteral("insert into EMR_SUBMB values (1, '子模板')"), {}}});
    QByteArray damaged = templateFile(QStringLiteral("胸痛入院"), 1, QStringLiteral("2023-02-03 10:00:00"));
    // An SQLite file starts with a 100-byte header. It is left intact, so the file still passes
    // for a database at first sight and the damage shows when its contents are read.
    for (int i = 100; i < damaged.size(); ++i) damaged[i] = char(0x5a);
    const QStringList files{writeFile(QStringLiteral("damaged.emr"), damaged),
                            writeFile(QStringLiteral("notes.emr"), "plain text, no database at all"),
                            writeFile(QStringLiteral("other.emr"), otherTable),
                            folder + QStringLiteral("/missing.emr")};
    for (const QString& file : files) {
        boxes->clear();
        EXPECT_FALSE(client.ImportTemplateFile(file)) << qPrintable(file);
        ASSERT_EQ(boxes->shown().size(), 1) << qPrintable(shown().join('\n'));
        EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("错误"));
        EXPECT_FALSE(boxes->shown().first().text.isEmpty());
        EXPECT_FALSE(mod->ADO_Acs.isOpen());
    }
    // SQLite by default creates a missing file when asked to open it, so this makes sure that the
    // refused import left no empty database behind.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing.emr")));
    EXPECT_TRUE(webRows().isEmpty());
}

// ---- the browser ----

TEST_P(WebTemplates, TheBrowserShowsItsListsAndTheTemplatesOfADepartment) {
    if (!ready()) return;
    open();
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("网上模板下载"));
    EXPECT_EQ(texts(browser->lst_kb), (QStringList{"眼科", "内科", "儿科", "外科", "皮肤科"}));
    QStringList fields;
    for (int i = 0; i < browser->cb_ywy->count(); ++i) fields << browser->cb_ywy->itemText(i);
    EXPECT_EQ(fields, (QStringList{"入院记录", "病程记录", "手术"}));
    EXPECT_EQ(browser->cb_ywy->currentText(), QString());
    QStringList headers;
    for (int c = 0; c < 6; ++c) headers << browser->advstrngrd1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"科  室", "业务域", "模板", "更新时间", "下载", "预览"}));
    EXPECT_EQ(browser->advstrngrd1->horizontalHeader()->defaultAlignment(), Qt::AlignHCenter | Qt::AlignBottom);
    EXPECT_EQ(gridRows(), QStringList{"|||||"});

    pickDepartment(QStringLiteral("皮肤科"));
    EXPECT_EQ(gridRows(), QStringList{"|||||"});
    pickDepartment(QStringLiteral("内科"));
    EXPECT_EQ(gridRows(), (QStringList{"内科|入院记录|入院记录|2024-05-01|下 载|预 览", "内科|病程记录|病程记录|2024-05-02|下 载|预 览"}));
    pickDepartment(QStringLiteral("外科"));
    EXPECT_EQ(gridRows(), (QStringList{"外科|手术|手术记录|2024-05-03|下 载|预 览", "外科|手术||2024-05-04|下 载|预 览"}));

    // "查询" with the department picked, then with none.
    QTest::keyClicks(browser->AdvEdit1, QStringLiteral("Neuro"));
    QTest::mouseClick(browser->suiButton1, Qt::LeftButton);
    EXPECT_EQ(gridRows(), QStringList{"|||||"});
    browser->AdvEdit1->clear();
    browser->cb_ywy->setCurrentIndex(0);   // 入院记录
    browser->lst_kb->clearSelection();
    QTest::mouseClick(browser->suiButton1, Qt::LeftButton);
    // Without a department, four offers in the domain 入院记录 remain: 入院记录, 越界, 本机文件 and 不存在. The
    // first row is again the first of the server's list.
    EXPECT_EQ(gridRows().size(), 4);
    EXPECT_EQ(gridRows().first(), QStringLiteral("内科|入院记录|入院记录|2024-05-01|下 载|预 览"));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shown().join('\n'));
}

TEST_P(WebTemplates, DownloadImportsAndTheSecondPressUsesTheFileThere) {
    if (!ready()) return;
    // In pieces, so the window is still up when the watcher looks, however busy the machine.
    site.setSlow(4096, 15);
    open();
    pickDepartment(QStringLiteral("内科"));
    int maximum = 0, last = -1;
    QString caption, label;
    bool closable = true, watching = false;
    fixtures::ModalAnswer watch("Tfm_WebDown", [&](QWidget* w) {
        auto* down = static_cast<Tfm_WebDown*>(w);
        // The watcher can be called repeatedly for the same window; the exchange lets it connect
        // to the bar once. It does not close the window, so the download runs to its own end.
        if (std::exchange(watching, true)) return;
        caption = down->windowTitle();
        label = down->lbl1->text();
        closable = down->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        // Passing down as the context ends the connection with the window. The lambda writes to
        // locals of the test, which are still alive because press() returns after the window has
        // gone.
        QObject::connect(down->pb1, &QProgressBar::valueChanged, down, [&, down](int v) {
            last = v;
            maximum = down->pb1->maximum();
        });
    });
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(caption, QStringLiteral("下载"));
    EXPECT_EQ(label, QStringLiteral("正在下载:"));
    EXPECT_FALSE(closable);
    EXPECT_GT(maximum, 1);
    EXPECT_EQ(last, maximum);
    EXPECT_EQ(shown(), QStringList{"提示|导入成功"});
    EXPECT_EQ(fetched(), QStringList{"/files/ry.emr"});
    // The finished file has the offered name and no .part file is left beside it. The stored row
    // carries 下载ry, the name inside the file.
    EXPECT_TRUE(QFile::exists(webTemp(QStringLiteral("入院记录__001"))));
    EXPECT_FALSE(QFile::exists(webTemp(QStringLiteral("入院记录__001.part"))));
    EXPECT_EQ(webRows(), QStringList{"key|下载ry|1|心内|李医生|网上|2024-05-01"});

    boxes->clear();
    replaceAnswer = ui::No;
    // The question shows that the import ran again, and the single GET that it read the kept file.
    // Refusing gives no success message; the third press agrees and replaces the row, so there is
    // still one.
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(fetched(), QStringList{"/files/ry.emr"});
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("询问"));
    replaceAnswer = ui::Yes;
    boxes->clear();
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(shown().last(), QStringLiteral("提示|导入成功"));
    EXPECT_EQ(webRows().size(), 1);
    EXPECT_EQ(fetched(), QStringList{"/files/ry.emr"});
}

TEST_P(WebTemplates, PreviewShowsTheFileReadOnly) {
    if (!ready()) return;
    open();
    pickDepartment(QStringLiteral("内科"));
    QString title, tab, text;
    bool readOnly = false, toolBar = true;
    fixtures::ModalAnswer answer("QDialog", [&](QWidget* w) {
        auto* edit = w->findChild<Tfm_Edit*>();
        // A dialog whose editor has no page is left alone, so nothing below runs on a null page.
        // The values are copied out before close(), since the widgets may not outlive it.
        if (!edit || !edit->ActivePage()) return;
        title = w->windowTitle();
        tab = edit->AdvOfficePager1->tabText(0);
        text = edit->ActivePage()->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText();
        readOnly = edit->ActivePage()->SRichViewEdit1->isReadOnly();
        toolBar = edit->AdvToolBar4->isVisible();
        w->close();
    });
    press(QStringLiteral("病程记录"), 5);
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_EQ(title, QStringLiteral("预览网上模版"));
    EXPECT_EQ(tab, QStringLiteral("下载bc"));
    EXPECT_EQ(text, QStringLiteral("下载bc正文"));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(toolBar);
    EXPECT_TRUE(webRows().isEmpty());
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shown().join('\n'));
    // The file stays for the other button.
    press(QStringLiteral("病程记录"), 4);
    EXPECT_EQ(fetched(), QStringList{"/files/bc.emr"});
    EXPECT_EQ(webRows().size(), 1);
}

TEST_P(WebTemplates, CancellingASlowDownloadLeavesNothing) {
    if (!ready()) return;
    QByteArray big = templateFile(QStringLiteral("慢"), 1, QStringLiteral("2024-05-01 08:00:00"));
    // The padding lengthens the transfer so that it can be interrupted. The template in front is a
    // real one, so an import that went ahead despite the cancel would show up as a row.
    big += QByteArray(40000, '\0');
    site.setFile("/files/ry.emr", big);
    site.setSlow(500, 20);
    open();
    pickDepartment(QStringLiteral("内科"));
    fixtures::ModalAnswer cancel("Tfm_WebDown", [](QWidget* w) {
        auto* down = static_cast<Tfm_WebDown*>(w);
        // Waits for the first progress, so that part of the file has arrived when cancel is
        // pressed and there is something to clean up.
        if (down->pb1->value() > 0) QTest::mouseClick(down->btn1, Qt::LeftButton);
    });
    fixtures::ModalAnswer preview("QDialog", [](QWidget* w) { w->close(); });
    for (int column : {4, 5}) {
        press(QStringLiteral("入院记录"), column);
        EXPECT_GE(cancel.handled(), 1);
        EXPECT_TRUE(QDir(webTemp()).entryList(QDir::Files).isEmpty()) << qPrintable(QDir(webTemp()).entryList().join(','));
    }
    // Gives late network events time to arrive; one that wrote the file after the cancel would be
    // caught by the second check.
    QTest::qWait(100);
    EXPECT_TRUE(QDir(webTemp()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(preview.handled(), 0);
    EXPECT_TRUE(webRows().isEmpty());
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shown().join('\n'));
}

TEST_P(WebTemplates, WhatIsFetchedStaysInWebTempAndFailuresImportNothing) {
    if (!ready()) return;
    open();
    // A name with a way out of the folder lands inside it.
    pickDepartment(QStringLiteral("儿科"));
    press(QStringLiteral("../../越界"), 4);
    EXPECT_EQ(shown(), QStringList{"提示|导入成功"});
    // Taken literally from WebTemp, ../../ would lead to the parent of the fixture folder, which
    // is the second place checked below. The directory part is dropped and the file keeps 越界__004
    // as its name, with a .ver file beside it.
    EXPECT_TRUE(QFile::exists(webTemp(QStringLiteral("越界__004"))));
    EXPECT_EQ(QDir(webTemp()).entryList(QDir::Files), (QStringList{"越界__004", "越界__004.ver"}));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/越界__004")));
    EXPECT_FALSE(QFile::exists(QDir(folder).absoluteFilePath(QStringLiteral("../越界__004"))));

    // A "file:" address and a missing file: nothing fetched, imported or said.
    boxes->clear();
    pickDepartment(QStringLiteral("眼科"));
    press(QStringLiteral("本机文件"), 4);
    press(QStringLiteral("本机文件"), 5);
    press(QStringLiteral("不存在"), 4);
    press(QStringLiteral("不存在"), 5);
    // The file: address causes no request. The missing file is asked for by both buttons, since a
    // failed download leaves nothing to reuse, and yj.emr is from the first part of the test.
    EXPECT_EQ(fetched(), (QStringList{"/files/yj.emr", "/files/none.emr", "/files/none.emr"}));
    EXPECT_EQ(QDir(webTemp()).entryList(QDir::Files), (QStringList{"越界__004", "越界__004.ver"}));
    EXPECT_EQ(webRows().size(), 1);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(shown().join('\n'));
}

TEST_P(WebTemplates, AHostileFileIsRefusedInTimeAndAnOversizedDownloadIsStopped) {
    if (!ready()) return;
    TWebMbManger client;
    // The table a reader asks for is a view that never ends.
    const QString hostile = writeFile(
        QStringLiteral("hostile.emr"),
        databaseFile({{QStringLiteral("create view Emr_BlGSNew as with recursive r(n) as (select 1 union all select n + 1"
                                      " from r) select n as GSMC, n as kind, n as zhxgrq from r"),
                       {}}}));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.ImportTemplateFile(hostile));
    // Reading the view to its end would take forever, so the import has to give up by itself;
    // elapsed() counts milliseconds, which makes the limit three seconds.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(boxes->shown().size(), 1) << qPrintable(shown().join('\n'));
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("错误"));
    EXPECT_TRUE(webRows().isEmpty());

    // A download past [Web] MaxTemplateMB stops, says so and leaves nothing behind.
    ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("MaxTemplateMB"), QStringLiteral("1"));
    // 3 << 20 is 3145728 bytes, three times the 1 MB allowed, so the transfer is cut off before an
    // import is tried.
    site.setFile("/files/ry.emr", QByteArray(3 << 20, 'x'));
    boxes->clear();
    open();
    pickDepartment(QStringLiteral("内科"));
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(shown(), QStringList{"提示|文件超过1MB，已停止下载"});
    EXPECT_TRUE(QDir(webTemp()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(webRows().isEmpty());
    // TearDown() empties just the server settings, so this limit has to be removed here or it
    // could hold for later tests.
    ConfigManage::IniFile()->DeleteKey(QStringLiteral("Web"), QStringLiteral("MaxTemplateMB"));
}

// An 8 KB file whose body is a generated column (900 MB of zeros when read) and a file whose
// stored body is over the cap: each refused within its limit, by the file's name, with
// nothing stored, whether downloaded, imported or previewed.
TEST_P(WebTemplates, AFileThatComputesOrHoldsTooMuchIsRefusedByNameAndNothingIsStored) {
    if (!ready()) return;
    // A generated column like this one is computed when read, so its 900000000 zero bytes take no
    // room in the file. The size check below makes sure that the refusal is due to the column and
    // not to a large download.
    const QByteArray generated = databaseFile(
        {{QStringLiteral("create table Emr_BlGSNew (GSBH integer primary key, KIND int, GSMC varchar(50),"
                         " ZHXGRQ datetime, GSRL blob as (zeroblob(900000000)), xml blob)"),
          {}},
         {QStringLiteral("insert into Emr_BlGSNew (GSBH, KIND, GSMC, ZHXGRQ) values (77, 1, '生成列', '2024-05-01')"), {}}});
    ASSERT_LT(generated.size(), 16 * 1024);
    site.setFile("/files/ry.emr", generated);
    open();
    pickDepartment(QStringLiteral("内科"));
    QElapsedTimer clock;
    clock.start();
    press(QStringLiteral("入院记录"), 4);
    EXPECT_LT(clock.elapsed(), 3000);
    // The message names the file as kept in WebTemp, not the offered address, and with native
    // separators, so the expected text is built the same way.
    const QString kept = QDir::toNativeSeparators(webTemp(QStringLiteral("入院记录__001")));
    ASSERT_EQ(boxes->shown().size(), 1) << qPrintable(shown().join('\n'));
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("文件“%1”含有计算列或虚拟表，不是模板文件，已拒绝。").arg(kept));
    EXPECT_TRUE(webRows().isEmpty());
    // Its preview says the same once and shows an empty page.
    boxes->clear();
    // A starting value that the page would not give: if the preview did not open, the text would
    // stay unset and not pass for an empty page.
    QString previewText = QStringLiteral("unset");
    fixtures::ModalAnswer preview("QDialog", [&](QWidget* w) {
        if (auto* edit = w->findChild<Tfm_Edit*>(); edit && edit->ActivePage())
            previewText = edit->ActivePage()->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText();
        w->close();
    });
    press(QStringLiteral("入院记录"), 5);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("错误|文件“%1”含有计算列或虚拟表，不是模板文件，已拒绝。").arg(kept)});
    EXPECT_EQ(previewText, QString());

    // A stored body over [Web] MaxTemplateMB is never read into memory, nor stored.
    ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("MaxTemplateMB"), QStringLiteral("1"));
    // Passed straight to the import, so the limit on downloads plays no part. The zeroblob in an
    // insert is stored in full, and its 2000000 bytes are over 1 MB.
    const QString big = writeFile(
        QStringLiteral("big.emr"),
        databaseFile({{QStringLiteral("create table Emr_BlGSNew (GSBH integer primary key, KIND int, GSMC varchar(50),"
                                      " ZHXGRQ datetime, GSRL blob, xml blob)"),
                       {}},
                      {QStringLiteral("insert into Emr_BlGSNew values (77, 1, '大模板', '2024-05-01', zeroblob(2000000), null)"),
                       {}}}));
    boxes->clear();
    TWebMbManger client;
    boxes->clear();
    clock.restart();
    EXPECT_FALSE(client.ImportTemplateFile(big));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("错误|文件“%1”中有超过1MB的内容，已拒绝。").arg(QDir::toNativeSeparators(big))});
    EXPECT_FALSE(mod->ADO_Acs.isOpen());
    EXPECT_TRUE(webRows().isEmpty());
    ConfigManage::IniFile()->DeleteKey(QStringLiteral("Web"), QStringLiteral("MaxTemplateMB"));
}

TEST_P(WebTemplates, AKeptFileServesOnlyWhileTheServerOffersTheSameVersion) {
    if (!ready()) return;
    open();
    pickDepartment(QStringLiteral("内科"));
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(fetched(), QStringList{"/files/ry.emr"});
    // Kept for its owner alone.
    for (const QString& name : {QStringLiteral("入院记录__001"), QStringLiteral("入院记录__001.ver")})
        EXPECT_EQ(QFile(webTemp(name)).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFileDevice::Permissions())
            << qPrintable(name);
    // The server now offers a newer version of the same template.
    browser.reset();
    // Name and path are as before and the date alone has moved, from 2024-05-01 to 2024-06-01,
    // which is enough for the kept file to be fetched anew. The old browser had to go because it
    // would still show the earlier date.
    offer({{"入院记录__001", "内科", "入院记录", "2024-06-01", "/files/ry.emr"}});
    site.setFile("/files/ry.emr", templateFile(QStringLiteral("下载ry新"), 1, QStringLiteral("2024-06-01 08:00:00")));
    open();
    pickDepartment(QStringLiteral("内科"));
    boxes->clear();
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(fetched(), (QStringList{"/files/ry.emr", "/files/ry.emr"}));
    // And the one fetched anew serves while the offer stays the same.
    press(QStringLiteral("入院记录"), 4);
    EXPECT_EQ(fetched(), (QStringList{"/files/ry.emr", "/files/ry.emr"}));
    // The newer file names its template 下载ry新, so it counts as another template and stands beside
    // 下载ry; the third press replaces its own row.
    EXPECT_EQ(webRows().size(), 2);
}

TEST_P(WebTemplates, ABrowserWithoutServiceOpensEmpty) {
    if (!ready()) return;
    setServer({}, {});
    open();
    // One message for the whole opening: after the missing address is told, the two lists stay
    // empty without complaints of their own.
    EXPECT_EQ(boxes->shown().size(), 1);
    EXPECT_TRUE(texts(browser->lst_kb).isEmpty());
    EXPECT_EQ(browser->cb_ywy->count(), 0);
    QTest::mouseClick(browser->suiButton1, Qt::LeftButton);
    EXPECT_EQ(gridRows(), QStringList{"|||||"});
    EXPECT_TRUE(site.requests().isEmpty());
}

EMR_DOC_BOTH_ENGINES(WebTemplates);

}  // namespace
