// Filling data elements from the stay: patient fields with date patterns, the time of
// filling (kept during "病历刷新"), the hospital name and data-group texts, in header,
// body, footer and nested tables, on both engines.
#include "tests/document/DocTestBase.h"

#include "document/DateTimePattern.h"

#include "platform/db/DbQuery.h"

#include <QTextCursor>
#include <QTextTable>

using namespace doctest;

namespace {

// Gives an element with just its GUID and kind; callers add the fields their kind needs before
// handing it to AddKey.
TDocKey element(const QString& guid, const QString& kind) {
    TDocKey k;
    k.GUID = guid;
    k.kind = kind;
    return k;
}

// The text of the first item carrying `tag`.
QString shown(const richtext::Document& doc, const QString& tag) {
    // A marker that differs from an empty text, so a lost tag shows up in a failed comparison as
    // something other than an element filled with nothing.
    QString text = QStringLiteral("<none>");
    bool found = false;
    doc.walkAllItems([&](const richtext::Item& it) {
        // The walk visits the remaining items too; the flag keeps a later item with the same tag
        // from replacing the first one's text.
        if (!found && it.tag == tag) {
            found = true;
            text = doc.itemText(it);
        }
    });
    return text;
}

// A zero-width space, the text these tests expect in an element whose value is empty. The item
// still has a character to carry its tag, so a later fill can find it again.
const QString Blank = QString(QChar(0x200B));

// Most tests here follow the same path: buildTemplate puts tagged items in the editor and their
// keys in doc, SetPatient loads a stay, FillElements writes its values into the items, and shown
// reads them back by tag.
class FillTest : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        // After a skip or a failed set-up mod may be empty, and putRow would dereference it.
        if (!ready()) return;
        // Two stays of the same patient number. The first has blanks around the name, to show
        // trimming, and an admission time down to the second, to show date patterns. The second
        // differs in its bed and has no admission date, so a test can tell which stay was loaded.
        putRow(QStringLiteral("EMR_DOC_EMR_INFO"),
               {{"ZhuYuanNo", "Z100"}, {"RuYuanCount", 1}, {"PeopleName", QStringLiteral("  张三 ")},
                {"RuYuanDate", QDateTime(QDate(2026, 3, 1), QTime(8, 30, 5))}, {"BingQu", QStringLiteral("三病区")},
                {"ChuangHao", QStringLiteral("12床")}, {"RuYuanZhenDuan", QStringLiteral("肺炎")}});
        putRow(QStringLiteral("EMR_DOC_EMR_INFO"),
               {{"ZhuYuanNo", "Z100"}, {"RuYuanCount", 2}, {"PeopleName", QStringLiteral("张三")},
                {"ChuangHao", QStringLiteral("7床")}});
        putRow(QStringLiteral("EMR_HOSPITALSET"), {{"hospital", QStringLiteral("第一人民医院")}});
    }

    // The pattern matters only for values that can be read as a date; without one the value is
    // expected as plain text.
    void addField(const QString& guid, const QString& field, const QString& pattern = {}) {
        TDocKey k = element(guid, QStringLiteral("数据字段"));
        k.DateFiled = field;
        k.DateFiledTimeFormate = pattern;
        doc.AddKey(k);
    }
    // The code is matched with the name of an XML element in the stay's group document, for
    // example "S.01" with <S.01>.
    void addGroup(const QString& guid, const QString& code) {
        TDocKey k = element(guid, QStringLiteral("数据组"));
        k.DateGroupNo = code;
        doc.AddKey(k);
    }

    // An element item in every place a template holds one.
    void buildTemplate() {
        // Items and keys are tied together by name: the tag of an item is the GUID of its key. The
        // first half places the items, the second half adds the keys.
        richtext::Document& d = *editor->document();
        QTextCursor h(d.part(richtext::Part::Header));
        d.insertText(h, QStringLiteral("医院："), 0);
        d.insertText(h, QStringLiteral("[医院]"), 1, QStringLiteral("HOSP"));
        d.insertText(h, QStringLiteral(" 床号："), 0);
        d.insertText(h, QStringLiteral("[床]"), 1, QStringLiteral("BED"));
        // A title page's own header holds elements as the running one does.
        QTextCursor fh(d.part(richtext::Part::FirstHeader));
        d.insertText(fh, QStringLiteral("[首页床]"), 1, QStringLiteral("FIRSTBED"));

        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, QStringLiteral("姓名："), 0);
        d.insertText(c, QStringLiteral("[姓名]"), 1, QStringLiteral("NAME"));
        d.insertText(c, QStringLiteral(" 时间："), 0);
        d.insertText(c, QStringLiteral("[时间]"), 1, QStringLiteral("NOW"));
        d.insertText(c, QStringLiteral(" "), 0);
        d.insertText(c, QStringLiteral("[选]"), 1, QStringLiteral("CHOICE"));
        d.insertText(c, QStringLiteral(" "), 0);
        // The one tagged item without a key below. A fill has nothing to go by and must leave its
        // text alone.
        d.insertText(c, QStringLiteral("[旧]"), 1, QStringLiteral("STALE"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        d.insertPicture(c, image, QStringLiteral(".BMP"), richtext::VAlign::Middle, QStringLiteral("PIC"));
        c.insertBlock();
        QTextTable* t = d.insertTable(c, 2, 2);
        QTextCursor cell = t->cellAt(0, 0).firstCursorPosition();
        d.insertText(cell, QStringLiteral("[入院]"), 1, QStringLiteral("ADMIT"));
        cell = t->cellAt(0, 1).firstCursorPosition();
        d.insertText(cell, QStringLiteral("[主诉]"), 1, QStringLiteral("GRP-S01"));
        QTextCursor outer = t->cellAt(1, 1).firstCursorPosition();
        QTextTable* inner = d.insertTable(outer, 1, 1);
        QTextCursor ic = inner->cellAt(0, 0).firstCursorPosition();
        d.insertText(ic, QStringLiteral("[诊断]"), 1, QStringLiteral("DIAG"));

        QTextCursor f(d.part(richtext::Part::Footer));
        // The footer item lies two tables deep, so it is reached only if nested tables are walked
        // outside the body as well.
        QTextTable* ft = d.insertTable(f, 1, 1);
        QTextCursor fo = ft->cellAt(0, 0).firstCursorPosition();
        QTextTable* fi = d.insertTable(fo, 1, 1);
        QTextCursor fc = fi->cellAt(0, 0).firstCursorPosition();
        d.insertText(fc, QStringLiteral("[日期]"), 1, QStringLiteral("FOOTDATE"));

        doc.AddKey(element(QStringLiteral("HOSP"), QStringLiteral("医院名称")));
        addField(QStringLiteral("BED"), QStringLiteral("床号"));
        addField(QStringLiteral("FIRSTBED"), QStringLiteral("床号"));
        addField(QStringLiteral("NAME"), QStringLiteral("姓名"));
        TDocKey now = element(QStringLiteral("NOW"), QStringLiteral("时间数据"));
        // In these patterns nn is the minute, while mm after the year is the month.
        now.TimeFormate = QStringLiteral("yyyy年mm月dd日hh时nn分");
        doc.AddKey(now);
        TDocKey choice = element(QStringLiteral("CHOICE"), QStringLiteral("有备选项"));
        choice.datevalue = {QStringLiteral("有"), QStringLiteral("无")};
        doc.AddKey(choice);
        // The picture gets a key for a field that does have a value. If it stays a picture after a
        // fill, that is because of its item kind and not because nothing was found for it.
        addField(QStringLiteral("PIC"), QStringLiteral("姓名"));
        addField(QStringLiteral("ADMIT"), QStringLiteral("入院日期"), QStringLiteral("yyyy-mm-dd"));
        addGroup(QStringLiteral("GRP-S01"), QStringLiteral("S.01"));
        // A date pattern on a field that holds a diagnosis: the value cannot be read as a date, so
        // the pattern must not blank or change it.
        addField(QStringLiteral("DIAG"), QStringLiteral("入院诊断"), QStringLiteral("yyyy-mm-dd"));
        addField(QStringLiteral("FOOTDATE"), QStringLiteral("入院日期"), QStringLiteral("yyyy年m月d日 hh:nn"));
    }

    // Stores the groups for stay 1 only; a document on stay 2 does not see them. Calling it twice
    // adds a second row instead of replacing the first.
    void storeGroups(const QString& xml) {
        putRow(QStringLiteral("EMR_DataGroupInfo"), {{"ZhuYuanNo", "Z100"}, {"RuYuanCount", 1}, {"DataGroupXML", xml}});
    }

    // Destroyed with the fixture, which is after TearDown has already released the data module and
    // the editor.
    TDoc doc;
};

TEST_P(FillTest, FillsEveryPartAndNestedTables) {
    // Traced through a fill, ",发热, 咳嗽三天," has its commas turned into blanks and the outer ones
    // dropped. The inner comma and the space after it both remain as blanks, hence the two blanks
    // expected below.
    storeGroups(QStringLiteral("<emrdoc Root=\"X\"><datagroupinfo><keshiname/></datagroupinfo>"
                               "<S.01 datagroup=\"主诉\" UID=\"1\">,发热, 咳嗽三天,</S.01></emrdoc>"));
    buildTemplate();
    doc.SetPatient(QStringLiteral("Z100"), QStringLiteral("1"));
    const QDateTime before = QDateTime::currentDateTime();
    doc.FillElements(*editor);
    const richtext::Document& d = *editor->document();
    EXPECT_EQ(shown(d, "HOSP"), QStringLiteral("第一人民医院"));
    EXPECT_EQ(shown(d, "BED"), QStringLiteral("12床"));
    EXPECT_EQ(shown(d, "FIRSTBED"), QStringLiteral("12床"));
    EXPECT_EQ(shown(d, "NAME"), QStringLiteral("张三"));  // trimmed
    EXPECT_EQ(shown(d, "ADMIT"), QStringLiteral("2026-03-01"));
    // Commas are blanks; one that led or ended the text leaves no blank at the ends.
    EXPECT_EQ(shown(d, "GRP-S01"), QStringLiteral("发热  咳嗽三天"));
    EXPECT_EQ(shown(d, "DIAG"), QStringLiteral("肺炎"));  // no date: shown as it is
    EXPECT_EQ(shown(d, "FOOTDATE"), QStringLiteral("2026年3月1日 08:30"));
    // Has a key with choices, but which one applies is not known from the stay, so the placeholder
    // stays.
    EXPECT_EQ(shown(d, "CHOICE"), QStringLiteral("[选]"));
    EXPECT_EQ(shown(d, "STALE"), QStringLiteral("[旧]"));
    const QString now = shown(d, "NOW");
    // The pattern ends at the minute. If the minute changes during the fill, the stamp may match
    // the time taken before it or the time taken now, so either is accepted.
    EXPECT_TRUE(now == *DateTimePattern::format(before, QStringLiteral("yyyy年mm月dd日hh时nn分")) ||
                now == *DateTimePattern::format(QDateTime::currentDateTime(), QStringLiteral("yyyy年mm月dd日hh时nn分")))
        << now.toStdString();
    // A top-level picture is never filled, whatever its tag.
    int pictures = 0;
    // Counted by kind and tag together: a picture replaced by text, or one that lost its tag,
    // would bring the count to 0.
    d.walkAllItems([&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Picture && it.tag == QStringLiteral("PIC")) ++pictures;
    });
    EXPECT_EQ(pictures, 1);
    // Filled items keep their element style and tag.
    d.walkAllItems([&](const richtext::Item& it) {
        if (it.tag == QStringLiteral("ADMIT") || it.tag == QStringLiteral("FOOTDATE")) {
            EXPECT_EQ(it.styleNo, 1);
        }
    });
}

TEST_P(FillTest, RefreshKeepsTimeStampsAndRefillsTheRest) {
    buildTemplate();
    doc.SetPatient(QStringLiteral("Z100"), QStringLiteral("1"));
    doc.FillElements(*editor);
    richtext::Document& d = *editor->document();
    // The user's later record: the stamp is written text, the bed changed.
    d.walkAllItems([&](const richtext::Item& it) {
        // A fixed stamp from the past cannot equal the current time, so the checks below can tell
        // a kept stamp from a newly written one.
        if (it.tag == QStringLiteral("NOW")) d.setItemText(it, QStringLiteral("2020年01月02日03时04分"));
    });
    // The switch belongs to the data module and not to the document, yet it governs this
    // document's fill. It has to be set before FillElements is called.
    mod->RecordRefresh = true;
    doc.SetPatient(QStringLiteral("Z100"), QStringLiteral("2"));
    doc.FillElements(*editor);
    EXPECT_EQ(shown(d, "NOW"), QStringLiteral("2020年01月02日03时04分"));
    EXPECT_EQ(shown(d, "BED"), QStringLiteral("7床"));
    mod->RecordRefresh = false;
    // The same document and stay, with only the switch changed: the stamp is now overwritten,
    // which shows that the switch alone had kept it.
    doc.FillElements(*editor);
    EXPECT_NE(shown(d, "NOW"), QStringLiteral("2020年01月02日03时04分"));
}

TEST_P(FillTest, EmptyValuesKeepTheElementForTheNextFill) {
    buildTemplate();
    // No row exists for this stay number. The empty stay count is taken as "1", as the next check
    // shows.
    doc.SetPatient(QStringLiteral("NOBODY"), QString());
    EXPECT_EQ(doc.RuYuanCount, QStringLiteral("1"));
    // The list of fields is there even without a stay, only with empty values. Without this check
    // the loop below would also pass on an empty list.
    ASSERT_FALSE(doc.PatientFields.isEmpty());
    for (const auto& f : doc.PatientFields) EXPECT_TRUE(f.FieldValue.isEmpty()) << f.FieldName.toStdString();
    doc.FillElements(*editor);
    richtext::Document& d = *editor->document();
    EXPECT_EQ(shown(d, "BED"), Blank);
    EXPECT_EQ(shown(d, "ADMIT"), Blank);
    // The stay arrives later: the same items fill, and a save keeps their elements.
    doc.SetPatient(QStringLiteral("Z100"), QString());
    doc.FillElements(*editor);
    EXPECT_EQ(shown(d, "BED"), QStringLiteral("12床"));
    EXPECT_EQ(shown(d, "ADMIT"), QStringLiteral("2026-03-01"));
    // Drops the keys that no item refers to. ADMIT keeps its key because the blank left by the
    // first fill held the item and its tag in place until the second.
    doc.PurgeUnusedKeys(*editor);
    TDocKey k;
    EXPECT_TRUE(doc.GetKey(QStringLiteral("ADMIT"), k));
    EXPECT_TRUE(doc.GetKey(QStringLiteral("FIRSTBED"), k));  // used in the title page's header
}

TEST_P(FillTest, DataGroupTextsOfTheStay) {
    struct Case {
        const char* name;
        QString xml;
        QString shown;
    };
    const QString head = QStringLiteral("<emrdoc Root=\"X\"><datagroupinfo><keshiname/></datagroupinfo>");
    // The cases separate a group that is present but empty, which blanks the element, from a group
    // that is absent, which leaves "[主诉]" as it was. With sub-groups "a," and "b," the parent text
    // "总," wins when it has content; when it is empty the sub-group texts are put together and
    // give "a b".
    const Case cases[] = {
        {"comma then space gives two blanks", head + "<S.01>发热, 咳嗽,</S.01></emrdoc>", QStringLiteral("发热  咳嗽")},
        {"empty group empties the element", head + "<S.01/></emrdoc>", Blank},
        {"parent text of a group with sub-groups",
         head + "<S.01><A>a,</A><B>b,</B><parenttext>总,</parenttext></S.01></emrdoc>", QStringLiteral("总")},
        {"sub-group texts when the parent text is empty",
         head + "<S.01><A>a,</A><B>b,</B><parenttext/></S.01></emrdoc>", QStringLiteral("a b")},
        {"no such group leaves the item", head + "<S.02>x,</S.02></emrdoc>", QStringLiteral("[主诉]")},
        {"the header is no group", head + "</emrdoc>", QStringLiteral("[主诉]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Query del;
        // Takes away the row of the previous case, since storeGroups always adds one and the stay
        // would otherwise have several.
        mod->db->Query(del, QStringLiteral("delete from EMR_DataGroupInfo"), false);
        storeGroups(c.xml);
        // A new document and view for each case, so that neither loaded groups nor already filled
        // text carry over from the one before.
        TDoc fresh;
        richtext::PageView view;
        richtext::Document& d = *view.document();
        QTextCursor cur(d.part(richtext::Part::Body));
        d.insertText(cur, QStringLiteral("[主诉]"), 1, QStringLiteral("G"));
        TDocKey k = element(QStringLiteral("G"), QStringLiteral("数据组"));
        k.DateGroupNo = QStringLiteral("S.01");
        fresh.AddKey(k);
        fresh.SetPatient(QStringLiteral("Z100"), QStringLiteral("1"));
        fresh.FillElements(view);
        EXPECT_EQ(shown(d, "G"), c.shown);
    }
}

TEST_P(FillTest, LaterEntryOfTheSameGroupWins) {
    buildTemplate();
    doc.SetPatient(QStringLiteral("Z100"), QStringLiteral("1"));
    // Assigned after SetPatient, because that call loads the stay's own groups into the same list.
    // Both entries have the code "S.01", so only their order can decide the result.
    doc.DataGroups = {{QStringLiteral("S.01"), {}, {}, {}, QStringLiteral("先,")},
                      {QStringLiteral("S.01"), {}, {}, {}, QStringLiteral("后,")}};
    doc.FillElements(*editor);
    EXPECT_EQ(shown(*editor->document(), "GRP-S01"), QStringLiteral("后"));
}

TEST_P(FillTest, EachDocumentKeepsItsOwnStaysGroups) {
    storeGroups(QStringLiteral("<emrdoc><S.01>一号,</S.01></emrdoc>"));
    putRow(QStringLiteral("EMR_DataGroupInfo"),
           {{"ZhuYuanNo", "Z100"}, {"RuYuanCount", 2}, {"DataGroupXML", QStringLiteral("<emrdoc><S.01>二号,</S.01></emrdoc>")}});
    TDoc first, second;
    first.SetPatient(QStringLiteral("Z100"), QStringLiteral("1"));
    second.SetPatient(QStringLiteral("Z100"), QStringLiteral("2"));
    ASSERT_EQ(first.DataGroups.size(), 1);
    // Checked after the second document has loaded its stay: if the two shared their groups, this
    // would read "二号,". The comma is still there, so it is the fill and not the loading that turns
    // commas into blanks.
    EXPECT_EQ(first.DataGroups[0].DataGroupText, QStringLiteral("一号,"));
    EXPECT_EQ(second.DataGroups[0].DataGroupText, QStringLiteral("二号,"));
    EXPECT_EQ(first.DateXML->XMLDocumentDataGroup.documentElement().text(), QStringLiteral("一号,"));
}

// Element key items ("pavrelelement|number|field code|separator|kind|time format") of a
// stored template, filled as the template becomes a record of the stay: the time in the
// key's format, the hospital name, patient fields found by their Wubi codes; keys without
// a field code and codes no field has keep their text.
TEST_P(FillTest, ElementKeyItemsOfATemplateBecomeTheStaysValues) {
    // Joins six parts into the tag. Kind 3 with field code F gives "pavrelelement|K3|F||3|", and
    // kind 6 without a field gives "pavrelelement|K6|||6|". The separator part is always left
    // empty here.
    const auto tag = [](const QString& field, int kind, const QString& format = {}) {
        return QStringList{QStringLiteral("pavrelelement"), QStringLiteral("K%1").arg(kind), field, QString(),
                           QString::number(kind), format}
            .join(QLatin1Char('|'));
    };
    const QString name = tag(mod->GetWubiCode(QStringLiteral("姓名")), 3);
    const QString bed = tag(mod->GetWubiCode(QStringLiteral("床号")), 3);
    // shown finds items by their whole tag. With equal codes both tags would be the same, and the
    // check on the bed would read the name item.
    ASSERT_NE(name, bed);
    const QString day = tag({}, 4, QStringLiteral("年-月-日"));
    const QString clock = tag({}, 4, QStringLiteral("时:分"));
    const QString month = tag({}, 4, QStringLiteral("月"));
    const QString hospital = tag({}, 6);
    const QString free = tag({}, 0);
    const QString unknown = tag(QStringLiteral("zzzz"), 3);
    {
        richtext::Document& d = *editor->document();
        QTextCursor c(d.part(richtext::Part::Body));
        // Every element starts with the same text, so whatever differs after the fill comes from
        // its tag. The plain brackets keep neighbouring elements apart.
        for (const QString& t : {name, bed, day, clock, month, hospital, free, unknown}) {
            d.insertText(c, QStringLiteral("["), 0);
            d.insertText(c, QStringLiteral("原文"), 1, t);
            d.insertText(c, QStringLiteral("]"), 0);
        }
    }
    // The template row has to exist first; its key tells SaveTemplate and LoadTemplate which row
    // to use.
    const QString no = putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", QStringLiteral("入院记录")}});
    TDoc designer;
    designer.GUID = QStringLiteral("T-1");
    ASSERT_TRUE(designer.SaveTemplate(*editor, no)) << shownTexts().join('\n').toStdString();

    richtext::PageView record;
    // A second document and view load what the first one stored, so the tags must survive saving
    // and loading before the fill can use them.
    TDoc made;
    ASSERT_TRUE(made.LoadTemplate(record, no));
    made.SetPatient(QStringLiteral("Z100"), QStringLiteral("1"));
    const QDateTime before = QDateTime::currentDateTime();
    made.FillElements(record);
    // The fill takes its time somewhere between the two readings, so a stamp that falls on a
    // change of minute, day or month still matches one of them.
    const QDateTime after = QDateTime::currentDateTime();
    const richtext::Document& d = *record.document();
    EXPECT_EQ(shown(d, name), QStringLiteral("张三"));
    EXPECT_EQ(shown(d, bed), QStringLiteral("12床"));
    EXPECT_TRUE(shown(d, day) == before.toString("yyyy-MM-dd") || shown(d, day) == after.toString("yyyy-MM-dd"));
    // The key dialog's formats name parts of the time, written as plain numbers.
    const auto hourMinute = [](const QDateTime& t) {
        // Hour and minute without leading zeros: 09:05 reads "9:5" here, unlike the hh:nn patterns
        // of the data elements.
        return QStringLiteral("%1:%2").arg(t.time().hour()).arg(t.time().minute());
    };
    EXPECT_TRUE(shown(d, clock) == hourMinute(before) || shown(d, clock) == hourMinute(after))
        << shown(d, clock).toStdString();
    EXPECT_TRUE(shown(d, month) == QString::number(before.date().month()) ||
                shown(d, month) == QString::number(after.date().month()))
        << shown(d, month).toStdString();
    EXPECT_EQ(shown(d, hospital), QStringLiteral("第一人民医院"));
    // This tag has no field code and the next has a code that no field answers to; neither may be
    // blanked, as a known field with an empty value would be.
    EXPECT_EQ(shown(d, free), QStringLiteral("原文"));
    EXPECT_EQ(shown(d, unknown), QStringLiteral("原文"));

    // The next stay's fields replace the first's; the time stays during a refresh.
    mod->RecordRefresh = true;
    // The bed item already reads "12床" at this point. That it changes to "7床" shows that a fill
    // goes by the tag and not by the original placeholder text.
    made.SetPatient(QStringLiteral("Z100"), QStringLiteral("2"));
    made.FillElements(record);
    mod->RecordRefresh = false;
    EXPECT_EQ(shown(d, bed), QStringLiteral("7床"));
    EXPECT_TRUE(shown(d, day) == before.toString("yyyy-MM-dd") || shown(d, day) == after.toString("yyyy-MM-dd"));
}

TEST_P(FillTest, QuotesInTheStayNumberAreOnlyAValue) {
    // Pasted into the SQL text, this number would turn the condition into one that is true for
    // stored rows, and fields would come back filled. Compared as one value it matches no stay, so
    // all fields stay empty.
    doc.SetPatient(QStringLiteral("Z100' or '1'='1"), QStringLiteral("1"));
    ASSERT_FALSE(doc.PatientFields.isEmpty());
    for (const auto& f : doc.PatientFields) EXPECT_TRUE(f.FieldValue.isEmpty());
}

EMR_DOC_BOTH_ENGINES(FillTest);

TEST(DateTimePatternTest, Patterns) {
    // Single-digit parts throughout, so that padded and unpadded forms give different results: mm
    // gives "03" and m gives "3", while zzz turns 7 milliseconds into "007".
    const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 4, 7));
    // The same letters mean different things by position: mm after the year is the month, 03, but
    // in "hh:mm" it is the minute, 05. Text in single quotes is copied without the quotes, and an
    // empty pattern gives the full date and time.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-mm-dd", "2026-03-07"},
        {"yyyy-mm-dd hh:nn:ss", "2026-03-07 09:05:04"},
        {"yyyy年mm月dd日hh时nn分", "2026年03月07日09时05分"},
        {"yy/m/d h:n:s", "26/3/7 9:5:4"},
        {"hh:mm", "09:05"},  // m after an hour is the minute
        {"'mm' mm", "mm 03"},
        {"hh:nn zzz", "09:05 007"},
        {"", "2026-03-07 09:05:04"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(*DateTimePattern::format(t, QString::fromUtf8(pattern)), QString::fromUtf8(expected)) << pattern;
}

TEST(DateTimePatternTest, Parsing) {
    // Blanks around the text are ignored, slashes and single digits are accepted, missing seconds
    // count as 0 and a missing time as midnight.
    EXPECT_EQ(DateTimePattern::parse(QStringLiteral(" 2026-03-01 08:30:05 ")), QDateTime(QDate(2026, 3, 1), QTime(8, 30, 5)));
    EXPECT_EQ(DateTimePattern::parse(QStringLiteral("2026/3/1 8:30")), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    EXPECT_EQ(DateTimePattern::parse(QStringLiteral("2026-03-01")), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // Each must be refused outright and not adjusted to a nearby date: the 30th of February does
    // not become a day in March, and a time alone is no date. Refusing "肺炎" is what allows a
    // diagnosis with a date pattern to be shown unchanged.
    for (const char* bad : {"肺炎", "2026-13-01", "2026-02-30", "12:30", "", "2026-03-01 25:00"})
        EXPECT_FALSE(DateTimePattern::parse(QString::fromUtf8(bad))) << bad;
}

}  // namespace

namespace {

TEST(DataGroupElementTest, OnlyADataGroupElementOfThatGroupCounts) {
    TDoc doc;
    TDocKey group;
    group.GUID = QStringLiteral("G");
    group.kind = QStringLiteral("数据组");
    group.DateGroupNo = QStringLiteral("S.01");
    doc.AddKey(group);
    // Copied from the group element, so it has the same group code "S.01". Only the GUID and the
    // kind differ, and the kind must be enough to rule it out.
    TDocKey field = group;
    field.GUID = QStringLiteral("F");
    field.kind = QStringLiteral("数据字段");
    doc.AddKey(field);
    const struct {
        const char* tag;
        const char* id;
        bool found;
    } cases[] = {{"G", "S.01", true}, {"G", "S.02", false}, {"F", "S.01", false}, {"", "S.01", false}, {"X", "S.01", false}};
    // After the one match, each case misses for one reason: another group's code, the wrong kind
    // of element, an item without a tag, and a tag that no key has.
    for (const auto& c : cases) {
        // TestDataGroupElement only ever raises this flag, so a caller has to clear it before each
        // new search.
        doc.HasDataGroupElement = false;
        richtext::Item item;
        item.start = 0;
        item.tag = QString::fromUtf8(c.tag);
        doc.TestDataGroupElement(item, QString::fromUtf8(c.id));
        EXPECT_EQ(doc.HasDataGroupElement, c.found) << c.tag << " " << c.id;
    }
    // It never clears an earlier finding.
    doc.HasDataGroupElement = true;
    // An item without a tag matches nothing, so if the flag were written on every call, it would
    // be false afterwards.
    doc.TestDataGroupElement(richtext::Item{}, QStringLiteral("S.01"));
    EXPECT_TRUE(doc.HasDataGroupElement);
}

}  // namespace
