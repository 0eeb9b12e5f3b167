// RTF out and back in, and RTF written by another word processor.

#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/richtext/OfficeRtf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

int styleWith(Document& doc, const QString& text) {
    int no = -1;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Text && doc.itemText(it).contains(text) && no < 0) no = it.styleNo;
    });
    return no;
}

QTextTable* firstTable(Document& doc) {
    QTextTable* t = nullptr;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Table && !t) t = doc.table(it);
    });
    return t;
}

QString cellText(QTextTable* t, int r, int c) {
    QTextCursor cc = t->cellAt(r, c).firstCursorPosition();
    cc.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cc.selectedText();
}

TEST(RtfTest, OurRtfReadBackKeepsTextFontsColoursParagraphsAndTables) {
    Document doc;
    TextStyle bold;
    bold.fontFamily = "黑体";
    bold.pointSize = 14;
    bold.bold = true;
    bold.color = QColor(255, 0, 0);
    const int b = doc.styles().appendTextStyle(bold);
    TextStyle italic;
    italic.fontFamily = "Arial";
    italic.italic = true;
    italic.background = QColor(255, 255, 0);
    const int i = doc.styles().appendTextStyle(italic);
    ParaStyle centred;
    centred.alignment = Qt::AlignHCenter;
    centred.leftIndent = 30;
    const int pc = doc.styles().appendParaStyle(centred);

    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "入院记录", b);
    doc.setParagraphStyle(c, pc);
    c.insertBlock();
    doc.setParagraphStyle(c, 0);
    doc.insertText(c, "主诉：", 0);
    doc.insertText(c, "头痛{3}天\\", i);
    c.insertBlock();
    QTextTable* t = doc.insertTable(c, 2, 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
            doc.insertText(cc, QString("格%1%2").arg(r).arg(col), 0);
        }
    t->mergeCells(1, 0, 1, 2);
    QTextCursor h(doc.part(Part::Header));
    doc.insertText(h, "某某医院", 0);
    PageSetup s = doc.pageSetup();
    s.orientation = PageSetup::Landscape;
    s.leftMm = 25;
    doc.setPageSetup(s);

    const QByteArray rtf = Rtf::save(doc);
    ASSERT_TRUE(Rtf::looksRtf(rtf));
    if (qEnvironmentVariableIsSet("RTF_DUMP")) fprintf(stderr, "%s\n", rtf.constData());
    Document back;
    ASSERT_TRUE(Rtf::load(back, rtf).ok);
    const QString text = back.part(Part::Body)->toPlainText();
    EXPECT_TRUE(text.startsWith("入院记录\n主诉：头痛{3}天\\\n")) << text.toStdString();
    EXPECT_EQ(back.part(Part::Header)->toPlainText(), "某某医院");
    EXPECT_EQ(back.pageSetup().orientation, PageSetup::Landscape);
    EXPECT_NEAR(back.pageSetup().leftMm, 25, 0.1);

    const TextStyle& rb = back.styles().textStyle(styleWith(back, "入院"));
    EXPECT_EQ(rb.fontFamily, "黑体");
    EXPECT_EQ(rb.pointSize, 14);
    EXPECT_TRUE(rb.bold);
    EXPECT_EQ(rb.color, QColor(255, 0, 0));
    const TextStyle& ri = back.styles().textStyle(styleWith(back, "头痛"));
    EXPECT_TRUE(ri.italic);
    EXPECT_FALSE(ri.bold);
    EXPECT_EQ(ri.fontFamily, "Arial");
    EXPECT_EQ(ri.background, QColor(255, 255, 0));
    const ParaStyle& rp = back.styles().paraStyle(back.part(Part::Body)->begin().blockFormat().intProperty(QTextFormat::UserProperty + 7));
    EXPECT_EQ(rp.alignment, Qt::AlignHCenter);
    EXPECT_NEAR(rp.leftIndent, 30, 0.1);

    QTextTable* bt = firstTable(back);
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->rows(), 2);
    EXPECT_EQ(bt->columns(), 3);
    EXPECT_EQ(cellText(bt, 0, 2), "格02");
    EXPECT_EQ(bt->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(cellText(bt, 1, 2), "格12");
}

TEST(RtfTest, LoadingSomethingElseSaysSoAndReadingAddsOnlyNeededStyles) {
    Document doc;
    EXPECT_FALSE(Rtf::load(doc, "not rtf").ok);
    const int before = doc.styles().textStyleCount();
    ASSERT_TRUE(Rtf::load(doc, "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 \\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs22 "
                               "\\'d6\\'d0\\'ce\\'c4\\par \\b \\u27979?\\par}")
                    .ok);
    EXPECT_EQ(doc.part(Part::Body)->toPlainText(), "中文\n测");
    // 宋体 11 pt plain is style 0 itself; only the bold one is new.
    EXPECT_EQ(doc.styles().textStyleCount(), before + 1);
}

TEST(RtfTest, AFileWrittenByLibreOfficeLoadsWithItsTextAndTables) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        if (qEnvironmentVariableIsSet("EMR_REQUIRE_PG")) FAIL() << "soffice is not installed";
        GTEST_SKIP() << "soffice is not installed";
    }
    const QString dir = fixtures::scratchDir();
    QString error;
    const QString rtf = officeRtfOf(soffice, dir, "note",
                                    "<html><head><meta charset=\"utf-8\"></head><body>"
                                    "<p><b>病程记录</b></p><p>患者<i>一般情况</i>良好。</p>"
                                    "<table border=\"1\"><tr><td>体温</td><td>36.5</td></tr><tr><td>脉搏</td><td>80</td></tr></table>"
                                    "<p>结束</p></body></html>", &error);
    ASSERT_FALSE(rtf.isEmpty()) << error.toStdString();

    Document doc;
    ASSERT_TRUE(Rtf::loadFile(doc, rtf).ok);
    const QString text = doc.part(Part::Body)->toPlainText();
    EXPECT_TRUE(text.contains("病程记录")) << text.toStdString();
    EXPECT_TRUE(text.contains("患者一般情况良好。")) << text.toStdString();
    EXPECT_TRUE(text.contains("结束"));
    EXPECT_TRUE(doc.styles().textStyle(styleWith(doc, "病程")).bold);
    EXPECT_TRUE(doc.styles().textStyle(styleWith(doc, "一般")).italic);
    QTextTable* t = firstTable(doc);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_EQ(cellText(t, 0, 0), "体温");
    EXPECT_EQ(cellText(t, 1, 1), "80");
}

}  // namespace
