// A record page whose stay another desk archived while it was open: 保存 stores nothing and
// offers to copy the page to the clipboard or write it into an RTF file, so the typed text
// is kept; the page keeps it too.
#include "tests/editor/WindowTest.h"

#include "core/TDMod.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {

using namespace windowtest;

class ArchivedSave : public WindowTest {
protected:
    void TearDown() override {
        richtext::CommandDialogs::setFileChooser({});
        WindowTest::TearDown();
    }
    // The records office archives the stay on a connection of its own.
    void archiveElsewhere() {
        db::Connection other;
        ASSERT_TRUE(openAgain(other));
        db::Query q(&other);
        q.setSql(QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = ? and RuYuanCount = 1"));
        q.setValues({dmod->ZhuYuanNo});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }
    // The offer: caption and text, when a box with its three buttons was shown.
    QString offer() const {
        for (const ui::BoxRequest& r : boxes->shown())
            if (r.buttons.size() == 3 && r.buttons[0].text == QStringLiteral("复制到剪贴板") &&
                r.buttons[1].text == QStringLiteral("另存为文件") && r.buttons[2].text == QStringLiteral("取消"))
                return r.caption + QStringLiteral("|") + r.text;
        return {};
    }
    Tfm_EditSub& page() { return *window->ActivePage(); }
};

TEST_P(ArchivedSave, TheRefusedPageIsCopiedOrWrittenToAFileAndNothingIsStored) {
    if (!ready()) return;
    const QString file = folder + QStringLiteral("/kept.rtf");
    struct Case {
        const char* name;
        int answer;
        QString told;   // the last box's text
    } cases[] = {
        {"copied", ui::Yes, QStringLiteral("本页内容已复制到剪贴板。")},
        {"written to a file", ui::No, QStringLiteral("本页内容已另存为：") + file},
        {"cancelled", ui::Cancel, {}},
    };
    const QString record = storeRecord(QStringLiteral("病程记录"), QStringLiteral("原文"));
    window->OpenRecord(record, false);
    ASSERT_TRUE(window->ActiveEditable());
    // At the end of the body, Chinese through the input method.
    typeInto(page(), QString());
    type(page().SRichViewEdit1, QStringLiteral("今日查房"));
    archiveElsewhere();
    QStringList chosen;
    richtext::CommandDialogs::setFileChooser([&](QWidget*, const QString& title, const QString& filter, bool save) {
        chosen << title + QStringLiteral("|") + filter + QStringLiteral("|") + QString::number(save);
        return folder + QStringLiteral("/kept");
    });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::clipboard()->clear();
        QFile::remove(file);
        boxes->clear();
        answers = {c.answer};
        QTest::mouseClick(window->btn_Save, Qt::LeftButton);
        EXPECT_EQ(offer(), QStringLiteral("提示：|当前患者已经归档，本页的修改不能保存。\n"
                                          "已录入的内容仍在本页：点击“复制到剪贴板”，可以粘贴到别处；点击“另存为文件”，"
                                          "存为RTF文件；点击“取消”，回到本页。"));
        EXPECT_FALSE(shownBoxes().join('|').contains(QStringLiteral("当前患者已经归档！")));
        EXPECT_FALSE(shownBoxes().join('|').contains(QStringLiteral("保存成功")));
        EXPECT_EQ(storedText(record), QStringLiteral("原文"));
        EXPECT_TRUE(page().IsModified());
        EXPECT_EQ(bodyText(page()), QStringLiteral("原文今日查房"));
        EXPECT_EQ(boxes->shown().last().text, c.told.isEmpty() ? offer().section('|', 1) : c.told);

        const QMimeData* copied = QApplication::clipboard()->mimeData();
        if (c.answer == ui::Yes) {
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(copied->text(), QStringLiteral("原文今日查房"));
            richtext::Document back;
            ASSERT_TRUE(richtext::Rtf::load(back, copied->data(QStringLiteral("text/rtf"))));
            EXPECT_EQ(back.part(richtext::Part::Body)->toPlainText(), QStringLiteral("原文今日查房"));
        } else {
            EXPECT_TRUE(!copied || copied->text().isEmpty());
        }
        EXPECT_EQ(QFile::exists(file), c.answer == ui::No);
        if (c.answer == ui::No) {
            EXPECT_EQ(chosen.takeLast(), QStringLiteral("另存为文件|*.rtf|1"));
            richtext::Document back;
            ASSERT_TRUE(richtext::Rtf::loadFile(back, file));
            EXPECT_EQ(back.part(richtext::Part::Body)->toPlainText(), QStringLiteral("原文今日查房"));
        }
    }
}

EMR_DOCTOR_ENGINES(ArchivedSave);

}  // namespace
