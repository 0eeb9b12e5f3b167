/*
 * Drives the element form through its widgets and checks both what it shows and what it writes
 * into a TDocKey. Built without a key, the form makes a new one when OK succeeds, and TakeNewKey
 * hands it over; built with a key, it changes that object in place and has nothing to hand over.
 * The chosen kind decides which page is shown, what OK demands and which fields it fills. Refusals
 * arrive as recorded message boxes, so the record is cleared between cases that share it.
 */
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SingleCheckList.h"
#include "elements/Tfm_KeyEdt.h"
#include "tests/elements/DesignTest.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using designtest::DesignTest;

class KeyEdtTest : public DesignTest {
protected:
    // Sets just the id and the kind; the other fields keep the defaults of TDocKey, so a test
    // fills in what it wants to see shown or preserved.
    static TDocKey element(const QString& guid, const QString& kind) {
        TDocKey key;
        key.GUID = guid;
        key.kind = kind;
        return key;
    }
    static QStringList comboItems(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // The texts the default box offers before any data text is split; options won by splitting are
    // appended after these.
    static const QStringList& defaults() {
        static const QStringList d{QStringLiteral("无"), QStringLiteral("有"), QStringLiteral("未见异常")};
        return d;
    }
};

// Pins down the state a new element starts from. Later tests leave widgets untouched and count on
// it: not required, single choice, 、 as separator and / as default text.
TEST_P(KeyEdtTest, OpensWithTheListsAndTheDesignedState) {
    Tfm_KeyEdt form(nullptr, nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("元素编辑"));
    QStringList kinds;
    for (int i = 0; i < form.Kind->Count(); ++i) kinds << form.Kind->ItemText(i);
    // The order counts as well as the texts, because a kind's number is used both to find its
    // button and to look up its caption.
    EXPECT_EQ(kinds, Tfm_KeyEdt::KindCaptions());
    EXPECT_EQ(form.Kind->ItemIndex(), 0);
    EXPECT_TRUE(form.MustGroup->Button(1)->isChecked());   // 忽略
    EXPECT_TRUE(form.ChoiceGroup->Button(0)->isChecked());   // 单选
    EXPECT_EQ(form.SplitStrBox->currentText(), QStringLiteral("、"));
    EXPECT_FALSE(form.SplitStrBox->isEnabled());
    EXPECT_EQ(form.DefineBox->currentText(), QStringLiteral("/"));
    EXPECT_EQ(comboItems(form.DefineBox), defaults());
    EXPECT_TRUE(form.LibraryButton->isEnabled());

    const QStringList times{QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-mm-dd hh:nn"),
                            QStringLiteral("yyyy年mm月dd日"), QStringLiteral("yyyy年mm月dd日hh时nn分"),
                            QStringLiteral("hh:nn")};
    EXPECT_EQ(texts(form.TimeList), times);
    EXPECT_EQ(texts(form.FieldTimeList), times);
    const QStringList fields = texts(form.FieldList);
    EXPECT_EQ(fields.value(0), QStringLiteral("住院号"));
    EXPECT_TRUE(fields.contains(QStringLiteral("姓名")));
    EXPECT_TRUE(fields.contains(QStringLiteral("入院日期")));
    const QStringList groups = texts(form.GroupList);
    EXPECT_EQ(groups.value(0), QStringLiteral("S.01主诉"));
    // Groups that are not in use are left out of the list. The expected number comes from the
    // database, so the test does not depend on how many groups the base schema brings along.
    EXPECT_EQ(groups.size(), fixtures::scalar(mod->db->MainConnection,
                                              QStringLiteral("select count(*) from Emr_DataGroup where IsUse = 1"))
                                 .toInt());

    keep(form.grab().toImage(), "keyedt-form");
    // Each kind shows its page; only 固定选项 lets the separator be chosen.
    const int pages[] = {0, 1, 1, 2, 3, 0, 4};
    // A kind's number is not its page: kinds 1 and 2 share page 1 with the option memo, and kinds
    // 0 and 5 share page 0. From kind 3 on the page index therefore lags behind the kind.
    for (int k = 0; k < 7; ++k) {
        click(form.Kind->Button(k));
        EXPECT_EQ(form.Pages->currentIndex(), pages[k]) << k;
        EXPECT_EQ(form.SplitStrBox->isEnabled(), k == Tfm_KeyEdt::FixedOptions) << k;
        if (k == Tfm_KeyEdt::Options) keep(form.grab().toImage(), "keyedt-options");
    }
}

// The form is as large as the chosen kind's details: free input shows no empty page the
// size of the data field's lists, and the lists come back at full size.
TEST_P(KeyEdtTest, TheFormFitsTheChosenKind) {
    Tfm_KeyEdt form(nullptr, nullptr);
    form.show();
    // Layout changes take effect through posted events, so the size is not final until these have
    // been processed. The same is needed after each change of kind below.
    QCoreApplication::processEvents();
    const QSize free = form.size();
    form.Kind->SetItemIndex(Tfm_KeyEdt::DataField);
    QCoreApplication::processEvents();
    // The margin keeps a difference of a few pixels from passing as the wider page.
    EXPECT_GT(form.width(), free.width() + 150);
    form.Kind->SetItemIndex(Tfm_KeyEdt::HospitalName);
    QCoreApplication::processEvents();
    // Hospital name uses the same page as free input, so the form has to shrink back to exactly
    // the first size and not stay as wide as the page shown in between.
    EXPECT_EQ(form.size(), free);
}

// Each case gets a fresh form: fill works the widgets before OK is clicked, and check inspects the
// key afterwards. What holds across kinds is tested in the loop at the end, such as the caption
// stored as kind and the empty references of kinds that do not use them.
TEST_P(KeyEdtTest, ANewElementOfEachKind) {
    // X.01 is not in use and must not be offered. X.02 is in use but has no UID, so the form
    // cannot take the element's GUID from it.
    ASSERT_TRUE(fixtures::runSql(mod->db->MainConnection,
                                 {QStringLiteral("insert into Emr_DataGroup (EMR_DataGroupID, EMR_DataGroup, IsUse, UID)"
                                                 " values ('X.01', '停用组', 0, '000099')"),
                                  QStringLiteral("insert into Emr_DataGroup (EMR_DataGroupID, EMR_DataGroup, IsUse, UID)"
                                                 " values ('X.02', '无编号组', 1, null)")}));
    struct Case {
        const char* name;
        int kind;
        std::function<void(Tfm_KeyEdt&)> fill;
        std::function<void(const TDocKey&)> check;
    };
    const Case cases[] = {
        {"free input, required", Tfm_KeyEdt::FreeInput,
         [](Tfm_KeyEdt& f) {
             type(f.DefineBox, QStringLiteral("无特殊"));
             click(f.MustGroup->Button(0));
         },
         [](const TDocKey& k) {
             EXPECT_TRUE(k.Must);
             EXPECT_EQ(k.DefineStr, QStringLiteral("无特殊"));
             EXPECT_EQ(k.resulttext, QStringLiteral("无特殊"));
             EXPECT_TRUE(k.datevalue.isEmpty());
             EXPECT_TRUE(k.TimeFormate.isEmpty());
         }},
        {"options, multiple", Tfm_KeyEdt::Options,
         [](Tfm_KeyEdt& f) {
             // The final line break leaves an empty last line, which must not become a third
             // option.
             type(f.OptionMemo, QStringLiteral("发热\n咳嗽\n"));
             click(f.ChoiceGroup->Button(1));
             // Entries count from 0, so this picks 有, the one after 无.
             f.DefineBox->setCurrentIndex(1);
         },
         [](const TDocKey& k) {
             EXPECT_EQ(k.datevalue, (QStringList{QStringLiteral("发热"), QStringLiteral("咳嗽")}));
             EXPECT_TRUE(k.IsMutile);
             EXPECT_FALSE(k.Must);
             EXPECT_EQ(k.SplitStr, QStringLiteral("、"));
             EXPECT_EQ(k.DefineStr, QStringLiteral("有"));
         }},
        {"fixed options with a separator", Tfm_KeyEdt::FixedOptions,
         [](Tfm_KeyEdt& f) {
             type(f.OptionMemo, QStringLiteral("左\n右"));
             // Entry 1 of the separator list is the comma; it has to replace the preset 、 in the
             // key.
             f.SplitStrBox->setCurrentIndex(1);
         },
         [](const TDocKey& k) {
             EXPECT_EQ(k.datevalue, (QStringList{QStringLiteral("左"), QStringLiteral("右")}));
             EXPECT_FALSE(k.IsMutile);
             EXPECT_EQ(k.SplitStr, QStringLiteral(","));
         }},
        {"data field with a time format", Tfm_KeyEdt::DataField,
         [](Tfm_KeyEdt& f) {
             clickItem(f.FieldList, QStringLiteral("姓名"));
             // The second click takes the tick away from 姓名, so one field name is stored and not
             // two.
             clickItem(f.FieldList, QStringLiteral("入院日期"));
             clickItem(f.FieldTimeList, QStringLiteral("yyyy年mm月dd日"));
         },
         [](const TDocKey& k) {
             EXPECT_EQ(k.DateFiled, QStringLiteral("入院日期"));
             EXPECT_EQ(k.DateFiledTimeFormate, QStringLiteral("yyyy年mm月dd日"));
             EXPECT_TRUE(k.datevalue.isEmpty());
         }},
        {"data field without a time format", Tfm_KeyEdt::DataField,
         [](Tfm_KeyEdt& f) { clickItem(f.FieldList, QStringLiteral("性别")); },
         [](const TDocKey& k) {
             EXPECT_EQ(k.DateFiled, QStringLiteral("性别"));
             // Without a tick the format stays empty, whereas the time kind below falls back to
             // yyyy-mm-dd.
             EXPECT_EQ(k.DateFiledTimeFormate, QString());
         }},
        {"time without a choice", Tfm_KeyEdt::TimeData, [](Tfm_KeyEdt&) {},
         [](const TDocKey& k) { EXPECT_EQ(k.TimeFormate, QStringLiteral("yyyy-mm-dd")); }},
        {"time with a choice", Tfm_KeyEdt::TimeData,
         [](Tfm_KeyEdt& f) { clickItem(f.TimeList, QStringLiteral("hh:nn")); },
         [](const TDocKey& k) { EXPECT_EQ(k.TimeFormate, QStringLiteral("hh:nn")); }},
        {"hospital name", Tfm_KeyEdt::HospitalName, [](Tfm_KeyEdt&) {},
         [](const TDocKey& k) { EXPECT_EQ(k.DefineStr, QStringLiteral("/")); }},
        {"data group", Tfm_KeyEdt::DataGroup,
         [](Tfm_KeyEdt& f) {
             type(f.GroupFilter, QStringLiteral("诊断"));
             // The filter matches anywhere in the text, so 诊断 also finds 鉴别诊断.
             EXPECT_EQ(texts(f.GroupList), (QStringList{QStringLiteral("S.07诊断"), QStringLiteral("S.13鉴别诊断")}));
             clickItem(f.GroupList, QStringLiteral("S.07诊断"));
         },
         [](const TDocKey& k) {
             // A new element of this kind takes over the UID of its data group, where other kinds
             // get a GUID of 32 characters.
             EXPECT_EQ(k.GUID, QStringLiteral("000007"));
             EXPECT_EQ(k.DateGroupNo, QStringLiteral("S.07"));
         }},
        {"data group without a UID", Tfm_KeyEdt::DataGroup,
         [](Tfm_KeyEdt& f) {
             type(f.GroupFilter, QStringLiteral("x."));
             EXPECT_EQ(texts(f.GroupList), QStringList{QStringLiteral("X.02无编号组")});   // X.01 is not in use
             clickItem(f.GroupList, QStringLiteral("X.02无编号组"));
         },
         [](const TDocKey& k) {
             EXPECT_EQ(k.GUID.size(), 32);   // an identifier of its own, never an empty tag
             EXPECT_EQ(k.DateGroupNo, QStringLiteral("X.02"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        Tfm_KeyEdt form(nullptr, nullptr);
        form.show();
        click(form.Kind->Button(c.kind));
        c.fill(form);
        click(form.OkButton);
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join(' '));
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // After a refused OK there would be no key; stopping here keeps the next line from
        // dereferencing null.
        ASSERT_NE(form.EditedKey, nullptr);
        const TDocKey& k = *form.EditedKey;
        EXPECT_EQ(k.kind, Tfm_KeyEdt::KindCaptions().at(c.kind));
        // The data group kind is left out because it does set DateGroupNo, and its GUID may be a
        // short UID such as 000007. Its own cases check both values.
        if (c.kind != Tfm_KeyEdt::DataGroup) {
            EXPECT_EQ(k.GUID.size(), 32);
            EXPECT_TRUE(k.DateGroupNo.isEmpty());
        }
        if (c.kind != Tfm_KeyEdt::DataField) {
            EXPECT_TRUE(k.DateFiled.isEmpty());
        }
        EXPECT_TRUE(k.BdsKind.isEmpty());
        c.check(k);
        // Ownership passes to the caller, but EditedKey goes on pointing at the same object, so it
        // stays valid as long as owned lives.
        const std::unique_ptr<TDocKey> owned = form.TakeNewKey();
        EXPECT_EQ(owned.get(), form.EditedKey);
    }
}

// Runs each refusal once for a new element and once for a stored one. A refused OK may write
// nothing: the stored key must still equal its original, and for a new element EditedKey must
// still be null.
TEST_P(KeyEdtTest, IncompleteInputIsRefusedAndTheFormStaysOpen) {
    TDocKey existing = element(QStringLiteral("K-OLD"), QStringLiteral("自由输入"));
    existing.DefineStr = QStringLiteral("旧");
    existing.DateGroupNo = QStringLiteral("S.99");   // no such group: nothing is ticked
    struct Case {
        const char* name;
        int kind;
        std::function<void(Tfm_KeyEdt&)> fill;
        QString message;
    };
    const Case cases[] = {
        {"options, empty memo", Tfm_KeyEdt::Options, [](Tfm_KeyEdt&) {}, QStringLiteral("选择项数据为空！")},
        {"fixed options, blank lines", Tfm_KeyEdt::FixedOptions,
         [](Tfm_KeyEdt& f) { type(f.OptionMemo, QStringLiteral("  \n ")); }, QStringLiteral("选择项数据为空！")},
        {"data field, none ticked", Tfm_KeyEdt::DataField,
         [](Tfm_KeyEdt& f) { clickItem(f.FieldTimeList, QStringLiteral("hh:nn")); },
         QStringLiteral("请选择关联数据字段！")},
        {"data group, none ticked", Tfm_KeyEdt::DataGroup, [](Tfm_KeyEdt&) {}, QStringLiteral("请选择元素组！")},
        {"data group, tick filtered away", Tfm_KeyEdt::DataGroup,
         [](Tfm_KeyEdt& f) {
             // The tick is made first and then filtered away. "s.0" still matches S.02体格检查, so
             // item and tick remain; 史 does not occur in that text, so the ticked item disappears
             // and OK must treat the group as not chosen.
             clickItem(f.GroupList, QStringLiteral("S.02体格检查"));
             type(f.GroupFilter, QStringLiteral("s.0"));   // case does not matter
             EXPECT_EQ(ticked(f.GroupList), QStringList{QStringLiteral("S.02体格检查")});
             type(f.GroupFilter, QStringLiteral("史"));
             EXPECT_TRUE(ticked(f.GroupList).isEmpty());
         },
         QStringLiteral("请选择元素组！")},
    };
    for (const bool withRecord : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withRecord ? " (existing)" : " (new)"));
            boxes->clear();
            // The form works on the key it is given, so each case gets its own copy and the
            // original stays available for comparison.
            TDocKey copy = existing;
            Tfm_KeyEdt form(nullptr, withRecord ? &copy : nullptr);
            form.show();
            click(form.Kind->Button(c.kind));
            c.fill(form);
            click(form.OkButton);
            EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|") + c.message});
            EXPECT_TRUE(form.isVisible());
            EXPECT_NE(form.result(), QDialog::Accepted);
            if (withRecord) {
                EXPECT_EQ(copy, existing);
            } else {
                EXPECT_EQ(form.EditedKey, nullptr);
            }
        }
    }
}

// The form first has to show the stored values and then, on OK, write to the same object. After
// the switch to free input the kind, the required flag and the default text change, while the
// GUID, the options with their separator, the time format and the expression values must survive.
// A form that rebuilt the key from the visible page would lose them.
TEST_P(KeyEdtTest, AnExistingElementIsShownAndChangedInPlace) {
    TDocKey key = element(QStringLiteral("K-1"), QStringLiteral("有备选项"));
    key.Must = true;
    key.IsMutile = true;
    key.datevalue = {QStringLiteral("阴性"), QStringLiteral("阳性")};
    key.DefineStr = QStringLiteral("阴性");
    key.SplitStr = QStringLiteral("/");
    key.DateFiledTimeFormate = QStringLiteral("hh:nn");
    key.BdsKind = QStringLiteral("分数表达式");
    key.bdsvalues = {QStringLiteral("1"), QStringLiteral("2")};
    key.fontname = QStringLiteral("宋体");
    key.fontsize = 11;

    Tfm_KeyEdt form(nullptr, &key);
    form.show();
    EXPECT_EQ(form.Kind->ItemIndex(), Tfm_KeyEdt::Options);
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    EXPECT_TRUE(form.MustGroup->Button(0)->isChecked());
    EXPECT_TRUE(form.ChoiceGroup->Button(1)->isChecked());
    EXPECT_EQ(form.OptionMemo->toPlainText(), QStringLiteral("阴性\n阳性"));
    EXPECT_EQ(form.DefineBox->currentText(), QStringLiteral("阴性"));
    EXPECT_EQ(form.SplitStrBox->currentText(), QStringLiteral("/"));

    // Another option, then switched to free input: the options stay as they were.
    type(form.DefineBox, QStringLiteral("弱阳性"));
    click(form.MustGroup->Button(1));
    click(form.Kind->Button(Tfm_KeyEdt::FreeInput));
    click(form.OkButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The form hands back the caller's own object and not a copy, so the checks below can read key
    // directly.
    EXPECT_EQ(form.EditedKey, &key);
    EXPECT_EQ(key.GUID, QStringLiteral("K-1"));
    EXPECT_EQ(key.kind, QStringLiteral("自由输入"));
    EXPECT_FALSE(key.Must);
    EXPECT_EQ(key.DefineStr, QStringLiteral("弱阳性"));
    // OK writes the default text into resulttext as well, so the two agree after an edit.
    EXPECT_EQ(key.resulttext, QStringLiteral("弱阳性"));
    EXPECT_EQ(key.datevalue, (QStringList{QStringLiteral("阴性"), QStringLiteral("阳性")}));
    EXPECT_TRUE(key.IsMutile);
    EXPECT_EQ(key.SplitStr, QStringLiteral("/"));
    EXPECT_EQ(key.DateFiledTimeFormate, QStringLiteral("hh:nn"));
    EXPECT_EQ(key.BdsKind, QStringLiteral("分数表达式"));
    EXPECT_EQ(key.bdsvalues, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(form.TakeNewKey(), nullptr);
}

// Confirming an element without touching it must give back the same values, so the ticks and the
// selection have to be restored from the key. Its GUID also stays when another group is picked,
// unlike that of a new element, which takes the group's UID.
TEST_P(KeyEdtTest, ExistingDataKindsShowTheirTicksAndKeepTheirGuid) {
    TDocKey field = element(QStringLiteral("K-F"), QStringLiteral("数据字段"));
    field.DateFiled = QStringLiteral("床号");
    field.DateFiledTimeFormate = QStringLiteral("yyyy-mm-dd hh:nn");
    {
        Tfm_KeyEdt form(nullptr, &field);
        form.show();
        EXPECT_EQ(form.Pages->currentIndex(), 2);
        EXPECT_EQ(ticked(form.FieldList), QStringList{QStringLiteral("床号")});
        EXPECT_EQ(ticked(form.FieldTimeList), QStringList{QStringLiteral("yyyy-mm-dd hh:nn")});
        click(form.OkButton);
        EXPECT_EQ(field.DateFiled, QStringLiteral("床号"));
        EXPECT_EQ(field.DateFiledTimeFormate, QStringLiteral("yyyy-mm-dd hh:nn"));
    }

    TDocKey time = element(QStringLiteral("K-T"), QStringLiteral("时间数据"));
    time.TimeFormate = QStringLiteral("yyyy年mm月dd日");
    {
        Tfm_KeyEdt form(nullptr, &time);
        form.show();
        // This list marks its choice by selection, while the field and group lists use check
        // marks, so ticked would not find it.
        ASSERT_EQ(form.TimeList->selectedItems().size(), 1);
        EXPECT_EQ(form.TimeList->selectedItems().first()->text(), QStringLiteral("yyyy年mm月dd日"));
        click(form.OkButton);
        EXPECT_EQ(time.TimeFormate, QStringLiteral("yyyy年mm月dd日"));
    }

    TDocKey group = element(QStringLiteral("K-G"), QStringLiteral("数据组"));
    group.DateGroupNo = QStringLiteral("S.03");
    {
        Tfm_KeyEdt form(nullptr, &group);
        form.show();
        EXPECT_EQ(ticked(form.GroupList), QStringList{QStringLiteral("S.03现病史")});
        clickItem(form.GroupList, QStringLiteral("S.05个人史"));
        EXPECT_EQ(ticked(form.GroupList), QStringList{QStringLiteral("S.05个人史")});
        click(form.OkButton);
        EXPECT_EQ(group.GUID, QStringLiteral("K-G"));   // not the group's UID
        EXPECT_EQ(group.DateGroupNo, QStringLiteral("S.05"));
    }
    {
        // Changed to free input, the element no longer names a group or a field.
        Tfm_KeyEdt form(nullptr, &group);
        // The key still holds the S.05 that the block before stored, so there is a group reference
        // to clear.
        form.show();
        click(form.Kind->Button(Tfm_KeyEdt::FreeInput));
        click(form.OkButton);
        EXPECT_EQ(group.kind, QStringLiteral("自由输入"));
        EXPECT_TRUE(group.DateGroupNo.isEmpty());
    }
}

// Typing a separator splits the data text at once. "红,肿," gives two options because the empty end
// is dropped, while "甲,,乙" gives three with an empty one in the middle. The default box then
// offers its fixed texts, the options and last the whole text, and the whole text is the one
// chosen.
TEST_P(KeyEdtTest, SplittingTheDataTextFillsOptionsAndDefaults) {
    struct Case {
        const char* text;
        const char* separator;
        QStringList options;
    } cases[] = {
        {"发热、咳嗽、头痛", "、", {QStringLiteral("发热"), QStringLiteral("咳嗽"), QStringLiteral("头痛")}},
        {"红,肿,", ",", {QStringLiteral("红"), QStringLiteral("肿")}},
        {"甲,,乙", ",", {QStringLiteral("甲"), QString(), QStringLiteral("乙")}},
        {"左侧 或 右侧", " 或 ", {QStringLiteral("左侧"), QStringLiteral("右侧")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // As the document does for a selected text: preset kind and data text, then show.
        Tfm_KeyEdt form(nullptr, nullptr);
        // Kind and data text are set before the form is shown, so the option page has to appear
        // without a click on the kind.
        form.Kind->SetItemIndex(Tfm_KeyEdt::Options);
        form.name->setText(QString::fromUtf8(c.text));
        form.show();
        EXPECT_EQ(form.Pages->currentIndex(), 1);
        // The separator " 或 " arrives as three separate inputs. A split at the first blank alone
        // would give 左侧, 或 and 右侧, so the lists checked below must keep nothing from such a step.
        type(form.SplitChar, QString::fromUtf8(c.separator));
        EXPECT_EQ(form.OptionMemo->toPlainText(), c.options.join('\n'));
        EXPECT_EQ(comboItems(form.DefineBox), defaults() + c.options + QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(form.DefineBox->currentText(), QString::fromUtf8(c.text));
        click(form.OkButton);
        ASSERT_NE(form.EditedKey, nullptr);
        EXPECT_EQ(form.EditedKey->datevalue, c.options);
        EXPECT_EQ(form.EditedKey->DefineStr, QString::fromUtf8(c.text));
    }

    // Clearing the separator makes the whole text the one option.
    Tfm_KeyEdt form(nullptr, nullptr);
    form.Kind->SetItemIndex(Tfm_KeyEdt::Options);
    form.name->setText(QStringLiteral("发热、咳嗽"));
    form.show();
    type(form.SplitChar, QStringLiteral("、"));
    // An empty text is typed as a Delete on the selected content, so the form sees the separator
    // vanish as it would under a user's hands.
    type(form.SplitChar, QString());
    EXPECT_EQ(form.OptionMemo->toPlainText(), QStringLiteral("发热、咳嗽"));
}

// Label, check box and keyboard must each leave exactly one tick. In an ordinary check list a
// click on a ticked box would clear it, and OK would then find nothing chosen.
TEST_P(KeyEdtTest, AtMostOneItemIsTicked) {
    Tfm_KeyEdt form(nullptr, nullptr);
    form.show();
    click(form.Kind->Button(Tfm_KeyEdt::DataField));
    SingleCheckList* list = form.FieldList;
    clickItem(list, QStringLiteral("姓名"));
    EXPECT_EQ(ticked(list), QStringList{QStringLiteral("姓名")});
    clickItem(list, QStringLiteral("性别"));
    EXPECT_EQ(ticked(list), QStringList{QStringLiteral("性别")});
    // A click on the ticked item's own check box leaves it ticked.
    QListWidgetItem* sex = list->findItems(QStringLiteral("性别"), Qt::MatchExactly).first();
    const QRect r = list->visualItemRect(sex);
    // Eight pixels from the left edge lies on the check box, whereas clickItem hits the middle of
    // the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
    EXPECT_EQ(ticked(list), QStringList{QStringLiteral("性别")});
    // The keyboard moves the tick with the cursor.
    list->setFocus();
    // 性别 is the current item after the clicks, so Down moves to the next one, and the tick has to
    // go with it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(ticked(list).size(), 1);
    EXPECT_EQ(ticked(list).value(0), list->currentItem()->text());
    EXPECT_NE(ticked(list).value(0), QStringLiteral("性别"));
}

// Nothing may reach the key before OK. Changing the kind and ticking a group would show up in the
// comparison with the copy if the form wrote its changes as they are made.
TEST_P(KeyEdtTest, CancelLeavesTheElementAlone) {
    TDocKey key = element(QStringLiteral("K-C"), QStringLiteral("有备选项"));
    key.datevalue = {QStringLiteral("一")};
    const TDocKey before = key;
    Tfm_KeyEdt form(nullptr, &key);
    form.show();
    click(form.Kind->Button(Tfm_KeyEdt::DataGroup));
    clickItem(form.GroupList, QStringLiteral("S.01主诉"));
    click(form.CancelButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(key, before);
}

// exec blocks, so the clicks are queued first and run inside its event loop. The first OK is
// refused and must leave the loop running; the second one ends it, and exec returns 1.
TEST_P(KeyEdtTest, ShownModallyItAnswersOk) {
    Tfm_KeyEdt form(nullptr, nullptr);
    // With the form as context object, the queued call is dropped if the form is destroyed before
    // the timer fires.
    QTimer::singleShot(0, &form, [&form] {
        click(form.Kind->Button(Tfm_KeyEdt::Options));
        click(form.OkButton);   // refused: no options yet
        type(form.OptionMemo, QStringLiteral("有"));
        click(form.OkButton);
    });
    EXPECT_EQ(form.exec(), 1);
    // OK is clicked twice but one message is expected, which shows that the second attempt was not
    // refused.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|选择项数据为空！")});
    ASSERT_NE(form.EditedKey, nullptr);
    EXPECT_EQ(form.EditedKey->datevalue, QStringList{QStringLiteral("有")});
}

EMR_BOTH_ENGINES(KeyEdtTest);

}  // namespace
