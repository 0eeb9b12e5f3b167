// Inserting, editing and removing elements on a real page editor through the real
// element forms, answered while they are shown modally.
#include "tests/document/DocTestBase.h"

#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_KeyEdt.h"
#include "elements/Tfm_TsBds.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextCursor>
#include <QTimer>
#include <functional>

using namespace doctest;

namespace {

// Acts on the form `Form` once it is shown modally; a form the action left open is
// cancelled so that a refused OK cannot hang the test.
template <class Form>
void whenShown(std::function<void(Form&)> act, int* shownCount = nullptr) {
    // The zero timer is queued before the code under test opens its form and fires inside that
    // form's modal event loop. The call therefore has to come just before the action that shows
    // the form, and it answers one form; a second form needs a second call.
    QTimer::singleShot(0, [act, shownCount] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "the form was not shown";
            // Closing whichever other dialog is modal lets its exec return, so the test ends with
            // a failure instead of hanging.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        if (shownCount) ++*shownCount;
        act(*form);
        if (form->isVisible()) {
            ADD_FAILURE() << "the form stayed open";
            form->reject();
        }
    });
}

void freeInput(const QString& text) {
    // The text is captured by value because the answer runs later, during the InsertKey or EditKey
    // call that follows.
    whenShown<Tfm_KeyEdt>([text](Tfm_KeyEdt& f) {
        f.Kind->SetItemIndex(Tfm_KeyEdt::FreeInput);
        f.DefineBox->setCurrentText(text);
        f.OkClick();
    });
}

void cancelKeyEdt() {
    whenShown<Tfm_KeyEdt>([](Tfm_KeyEdt& f) { f.CancelClick(); });
}

// A copy of what the tests check about an item, so that it can still be compared after the
// document has changed.
struct Shown {
    QString text, tag;
    int styleNo = -1;
    richtext::ItemKind kind = richtext::ItemKind::Text;
};

// Tagged items of a part, in order.
QList<Shown> tagged(const richtext::Document& doc, richtext::Part part) {
    QList<Shown> out;
    doc.walkItems(part, [&](const richtext::Item& it) {
        if (!it.tag.isEmpty()) out.append({doc.itemText(it), it.tag, it.styleNo, it.kind});
    });
    return out;
}

// Counts over the groups and not over the text, so keys that no item refers to any more are
// included. That is how the original left behind by an edit shows up.
int keyCount(const TDoc& doc) {
    int n = 0;
    for (const TDocGroup& g : doc.Groups) n += int(g.Keys.size());
    return n;
}

class ElementEditTest : public SqliteDocTest {
protected:
    void SetUp() override {
        SqliteDocTest::SetUp();
        editor->resize(800, 600);
        editor->show();
        richtext::Document& d = *editor->document();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, QStringLiteral("主诉："), 0);
        editor->setTextCursor(c);
    }

    // Puts the caret inside the first item carrying `tag`.
    void caretOn(const QString& tag) {
        const richtext::Document& d = *editor->document();
        bool done = false;
        for (richtext::Part part : {richtext::Part::Header, richtext::Part::Body, richtext::Part::Footer})
            d.walkItems(part, [&](const richtext::Item& it) {
                // The walk goes on after a match, so done keeps a later item with the same tag, in
                // this part or the next, from moving the caret away from the first one.
                if (done || it.tag != tag) return;
                done = true;
                QTextCursor c(d.part(part));
                c.setPosition(it.end());
                // The part becomes active before the cursor is set, because the cursor was built
                // on this part and not on the one that was active until now.
                editor->setActivePart(part);
                editor->setTextCursor(c);
            });
        ASSERT_TRUE(done) << tag.toStdString();
    }

    // Adds an element and shows its default text at the caret.
    void place(const QString& guid, const QString& kind, const QString& text, const QString& group = {}) {
        // Registers the key and inserts its text without any form. The GUID is used twice, in the
        // key and as the item's tag, and this pair is what lets GetKey find the element from the
        // text.
        TDocKey k;
        k.GUID = guid;
        k.kind = kind;
        k.DefineStr = text;
        k.DateGroupNo = group;
        doc.AddKey(k);
        QTextCursor c = editor->textCursor();
        editor->document()->insertText(c, text, 1, guid);
        editor->setTextCursor(c);
    }

    // GoogleTest builds a new fixture object for each test, so the groups start empty every time.
    TDoc doc;
};

// Inserts once in each part while text style 0 is current. The new item must come out in style 1,
// yet the current style has to be 0 again afterwards, so that text typed next does not look like
// part of the element.
TEST_F(ElementEditTest, InsertsInTheActivePartInTheKeywordStyle) {
    for (richtext::Part part : {richtext::Part::Header, richtext::Part::Body, richtext::Part::Footer}) {
        SCOPED_TRACE(int(part));
        editor->setActivePart(part);
        editor->setCurrentTextStyle(0);
        freeInput(QStringLiteral("无"));
        doc.InsertKey(*editor);
        const QList<Shown> items = tagged(*editor->document(), part);
        // One item in each part, although the same doc gathers the keys of all three rounds.
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].text, QStringLiteral("无"));
        EXPECT_EQ(items[0].styleNo, 1);
        TDocKey k;
        ASSERT_TRUE(doc.GetKey(items[0].tag, k));
        EXPECT_EQ(k.kind, QStringLiteral("自由输入"));
        EXPECT_EQ(editor->currentTextStyle(), 0);
    }
}

TEST_F(ElementEditTest, CancelledInsertChangesNothing) {
    const QStringList before = describe(*editor->document());
    cancelKeyEdt();
    doc.InsertKey(*editor);
    EXPECT_EQ(describe(*editor->document()), before);
    // A cancelled form may not even leave an empty group behind.
    EXPECT_TRUE(doc.Groups.isEmpty());
}

TEST_F(ElementEditTest, QuickInsertSplitsTheSelectionAndReplacesIt) {
    richtext::Document& d = *editor->document();
    QTextCursor c = editor->textCursor();
    d.insertText(c, QStringLiteral("发热/咳嗽"), 0);
    // 发热/咳嗽 is five characters long, so the selection covers exactly the inserted text and leaves
    // out the 主诉： before it.
    c.setPosition(c.position() - 5, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    whenShown<Tfm_KeyEdt>([](Tfm_KeyEdt& f) {
        // QuickInsertKey opens the form with the options kind chosen and the selection as data
        // text. The separator is all that is added here, and it turns the text into the options 发热
        // and 咳嗽.
        EXPECT_EQ(f.Kind->ItemIndex(), Tfm_KeyEdt::Options);
        EXPECT_EQ(f.name->text(), QStringLiteral("发热/咳嗽"));
        f.SplitChar->setText(QStringLiteral("/"));
        f.OkClick();
    });
    doc.QuickInsertKey(*editor, editor->selectedText());
    const QList<Shown> items = tagged(d, richtext::Part::Body);
    ASSERT_EQ(items.size(), 1);
    TDocKey k;
    ASSERT_TRUE(doc.GetKey(items[0].tag, k));
    EXPECT_EQ(k.kind, QStringLiteral("有备选项"));
    EXPECT_EQ(k.datevalue, (QStringList{QStringLiteral("发热"), QStringLiteral("咳嗽")}));
    EXPECT_EQ(items[0].text, k.DefineStr);
    // The selection was replaced, not kept beside the element.
    QString body;
    d.walkItems(richtext::Part::Body, [&](const richtext::Item& it) { body += d.itemText(it); });
    EXPECT_EQ(body, QStringLiteral("主诉：") + k.DefineStr);
}

// An accepted edit does not alter the key the item had. It adds a second key under a new GUID and
// retags the item, so two keys exist until PurgeUnusedKeys drops the one that no item refers to. A
// cancelled edit must leave the groups and the tag as they were.
TEST_F(ElementEditTest, EditingMakesACopyWithANewGuid) {
    freeInput(QStringLiteral("无"));
    doc.InsertKey(*editor);
    const QString old = tagged(*editor->document(), richtext::Part::Body)[0].tag;
    caretOn(old);

    // Cancelled: item, tag and groups stay.
    const QList<TDocGroup> groups = doc.Groups;
    cancelKeyEdt();
    doc.EditKey(*editor);
    EXPECT_EQ(doc.Groups, groups);
    EXPECT_EQ(tagged(*editor->document(), richtext::Part::Body)[0].tag, old);

    whenShown<Tfm_KeyEdt>([](Tfm_KeyEdt& f) {
        f.DefineBox->setCurrentText(QStringLiteral("未见异常"));
        f.OkClick();
    });
    doc.EditKey(*editor);
    const QList<Shown> items = tagged(*editor->document(), richtext::Part::Body);
    ASSERT_EQ(items.size(), 1);
    EXPECT_NE(items[0].tag, old);
    EXPECT_EQ(items[0].text, QStringLiteral("未见异常"));
    EXPECT_EQ(items[0].styleNo, 1);
    EXPECT_EQ(keyCount(doc), 2);
    doc.PurgeUnusedKeys(*editor);
    TDocKey k;
    EXPECT_FALSE(doc.GetKey(old, k));
    ASSERT_TRUE(doc.GetKey(items[0].tag, k));
    EXPECT_EQ(k.DefineStr, QStringLiteral("未见异常"));
}

// The element starts with the fixed GUID UID01 in group S.01. The edit must give it a new GUID but
// carry DateGroupNo over, or the element would lose its link to the data group.
TEST_F(ElementEditTest, EditingADataGroupElementGivesItsOwnGuid) {
    place(QStringLiteral("UID01"), QStringLiteral("数据组"), QStringLiteral("主诉"), QStringLiteral("S.01"));
    const richtext::Document& d = *editor->document();
    caretOn(QStringLiteral("UID01"));
    whenShown<Tfm_KeyEdt>([](Tfm_KeyEdt& f) {
        f.DefineBox->setCurrentText(QStringLiteral("主诉内容"));
        f.OkClick();
    });
    doc.EditKey(*editor);
    const QString now = tagged(d, richtext::Part::Body)[0].tag;
    EXPECT_NE(now, QStringLiteral("UID01"));
    TDocKey edited;
    ASSERT_TRUE(doc.GetKey(now, edited));
    EXPECT_EQ(edited.DateGroupNo, QStringLiteral("S.01"));
}

// Two keys share the GUID SAME but belong to different groups, with the default texts 甲 and 乙. The
// lookup has to stop at the first match: the form opens once and shows 甲.
TEST_F(ElementEditTest, TheEarlierGroupsElementIsEditedOnce) {
    place(QStringLiteral("SAME"), QStringLiteral("自由输入"), QStringLiteral("甲"));
    // The key added by place is the first one in this test's doc, so it is found at index 0 of
    // group 0. The copy changes text and group but keeps the GUID.
    TDocKey second = doc.Groups[0].Keys[0];
    second.DefineStr = QStringLiteral("乙");
    second.DateGroupNo = QStringLiteral("G2");
    doc.AddKey(second);
    caretOn(QStringLiteral("SAME"));
    int shown = 0;
    whenShown<Tfm_KeyEdt>(
        [](Tfm_KeyEdt& f) {
            EXPECT_EQ(f.DefineBox->currentText(), QStringLiteral("甲"));
            f.CancelClick();
        },
        &shown);
    doc.EditKey(*editor);
    EXPECT_EQ(shown, 1);
}

// A tag may be one that no key answers to. Editing or deleting at such an item, or deleting in
// untagged text, must change nothing and open no form.
TEST_F(ElementEditTest, CaretItemsThatShowNoElement) {
    richtext::Document& d = *editor->document();
    QTextCursor c = editor->textCursor();
    d.insertText(c, QStringLiteral("别的用途"), 0, QStringLiteral("NOT-A-KEY"));
    editor->setTextCursor(c);
    const QStringList before = describe(d);
    // No form may open; one that does is closed and counted as a failure.
    QTimer guard;
    // A zero interval fires whenever an event loop runs, and so inside a form's modal loop too.
    // Unlike whenShown it repeats, so one guard watches all the calls below; if no form opens, it
    // has nothing to report.
    guard.setInterval(0);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a form was shown";
            w->close();
        }
    });
    guard.start();
    doc.EditKey(*editor);
    doc.DeleteKey(*editor);
    doc.EditSpecialExpression(*editor);
    EXPECT_EQ(describe(d), before);
    QTextCursor plain(d.part(richtext::Part::Body));
    // Position 2 lies within the three untagged characters of 主诉： that SetUp inserted.
    plain.setPosition(2);
    editor->setTextCursor(plain);
    doc.DeleteKey(*editor);
    EXPECT_EQ(describe(d), before);
}

// Deletion takes the item out of the text but leaves the key in its group. The key goes with
// PurgeUnusedKeys, once no item carries its GUID.
TEST_F(ElementEditTest, DeletingEmptiesTheItemAndTheSaveDropsTheElement) {
    freeInput(QStringLiteral("无"));
    doc.InsertKey(*editor);
    const QString tag = tagged(*editor->document(), richtext::Part::Body)[0].tag;
    caretOn(tag);
    doc.DeleteKey(*editor);
    EXPECT_TRUE(tagged(*editor->document(), richtext::Part::Body).isEmpty());
    TDocKey k;
    EXPECT_TRUE(doc.GetKey(tag, k));
    doc.PurgeUnusedKeys(*editor);
    EXPECT_FALSE(doc.GetKey(tag, k));
}

TEST_F(ElementEditTest, AnElementWithoutDefaultTextStillShowsAndFills) {
    // The name that FillElements later puts into the item comes from this row.
    putRow(QStringLiteral("EMR_HOSPITALSET"), {{"hospital", QStringLiteral("中心医院")}});
    whenShown<Tfm_KeyEdt>([](Tfm_KeyEdt& f) {
        f.Kind->SetItemIndex(Tfm_KeyEdt::HospitalName);
        // Even with an empty default text the insert has to leave one tagged item in the body, or
        // FillElements would have nothing to fill.
        f.DefineBox->setCurrentText(QString());
        f.OkClick();
    });
    doc.InsertKey(*editor);
    ASSERT_EQ(tagged(*editor->document(), richtext::Part::Body).size(), 1);
    doc.FillElements(*editor);
    EXPECT_EQ(tagged(*editor->document(), richtext::Part::Body)[0].text, QStringLiteral("中心医院"));
}

// The two texts entered are stored in bdsvalues in the order FenZi, FenMu. Editing 1 to 3 gives a
// new picture under a new tag with the values 3 and 2, so the value left untouched is carried over
// into the new key.
TEST_F(ElementEditTest, SpecialExpressionsArePicturesTaggedByTheirGuid) {
    whenShown<Tfm_TsBds>([](Tfm_TsBds& f) {
        f.FenZi->setText(QStringLiteral("1"));
        f.FenMu->setText(QStringLiteral("2"));
        f.OkClick();
    });
    doc.InsertSpecialExpression(*editor);
    QList<Shown> items = tagged(*editor->document(), richtext::Part::Body);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, richtext::ItemKind::Picture);
    TDocKey k;
    ASSERT_TRUE(doc.GetKey(items[0].tag, k));
    EXPECT_EQ(k.kind, QStringLiteral("特殊表达示"));
    EXPECT_EQ(k.bdsvalues, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    const QString old = items[0].tag;
    // The walk lends its items by reference, so the match is copied to serve the picture queries
    // after it.
    richtext::Item pic;
    editor->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        if (it.tag == old) pic = it;
    });
    EXPECT_EQ(editor->document()->pictureAlign(pic), richtext::VAlign::Middle);
    EXPECT_TRUE(editor->document()->pictureName(pic).isEmpty());

    caretOn(old);
    whenShown<Tfm_TsBds>([](Tfm_TsBds& f) {
        EXPECT_EQ(f.FenZi->text(), QStringLiteral("1"));
        f.FenZi->setText(QStringLiteral("3"));
        f.OkClick();
    });
    doc.EditSpecialExpression(*editor);
    items = tagged(*editor->document(), richtext::Part::Body);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, richtext::ItemKind::Picture);
    EXPECT_NE(items[0].tag, old);
    ASSERT_TRUE(doc.GetKey(items[0].tag, k));
    EXPECT_EQ(k.bdsvalues, (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
}

// The tag leads to a stored key, but that key's kind is 自由输入. Being a picture with a known GUID is
// not enough: the kind decides whether the expression form opens. No answer is queued here, since
// no form is expected.
TEST_F(ElementEditTest, APictureOfAnotherKindIsNotEditedAsAnExpression) {
    TDocKey k;
    k.GUID = QStringLiteral("PIC");
    k.kind = QStringLiteral("自由输入");
    doc.AddKey(k);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QTextCursor c = editor->textCursor();
    editor->document()->insertPicture(c, image, QStringLiteral(".BMP"), richtext::VAlign::Middle, QStringLiteral("PIC"));
    caretOn(QStringLiteral("PIC"));
    const QStringList before = describe(*editor->document());
    doc.EditSpecialExpression(*editor);
    EXPECT_EQ(describe(*editor->document()), before);
    EXPECT_EQ(keyCount(doc), 1);
}

}  // namespace
