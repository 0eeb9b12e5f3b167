// "图片编辑" in the record window: a picture of a stored record goes through the image
// processor, and the edited picture is what the record stores after "保存".
#include "tests/editor/WindowTest.h"

#include "editor/CEmr.h"
#include "editor/TF_PictureProcc.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "platform/image/VectorView.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace {

using namespace windowtest;

class WindowPicture : public WindowTest {
protected:
    // Both hooks are set through static functions and outlast the test body. The runner also holds
    // references to the test's locals, so it is cleared here, before the base teardown, or a later
    // call would reach into a stack frame that is gone.
    void TearDown() override {
        TF_PictureProcc::SetRunner(nullptr);
        CEmr::SetPictureProcessor(nullptr);
        WindowTest::TearDown();
    }
    // Each picture found overwrites the last one, so a body with several gives the final one and a
    // body with none gives a null QImage.
    static QImage pictureOf(const richtext::Document& doc) {
        QImage out;
        doc.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
            if (it.kind == richtext::ItemKind::Picture) out = doc.picture(it);
        });
        return out;
    }
};

TEST_P(WindowPicture, TheEditedPictureReplacesTheOldOneAndIsStored) {
    if (!ready()) return;
    richtext::Document body;
    QTextCursor c(body.part(richtext::Part::Body));
    body.insertText(c, QStringLiteral("胸片："), 0);
    QImage xray(160, 120, QImage::Format_RGB32);
    xray.fill(QColor(40, 40, 40));
    body.insertPicture(c, xray, QStringLiteral(".PNG"));
    const QString bh = storeRecordBody(QStringLiteral("影像记录"), richtext::StoredForm::save(body), {});
    window->OpenRecord(bh, false);
    Tfm_EditSub* page = window->ActivePage();
    ASSERT_NE(page, nullptr);
    richtext::PageView& view = *page->SRichViewEdit1;
    QTextCursor sel(view.document()->part(richtext::Part::Body));
    // The three characters of "胸片：" fill positions 0 to 2, so the picture is the single character
    // between 3 and 4. The selection has to cover exactly that one.
    sel.setPosition(3);
    sel.setPosition(4, QTextCursor::KeepAnchor);
    view.setTextCursor(sel);

    CEmr::SetPictureProcessor(&TF_PictureProcc::Process);
    QString title;
    int objects = -1;
    // The runner gets the dialog itself and does the user's part from inside the call: it shows
    // the dialog, drags the eraser, closes it and returns the result that closing left.
    TF_PictureProcc::SetRunner([&](TF_PictureProcc& d) {
        d.show();
        title = d.windowTitle();
        image::VectorView& v = *d.ImageEn1;
        v.setZoom(100);
        QTest::mouseClick(d.ToolButton10, Qt::LeftButton);  // the eraser
        // The points are scene coordinates, mapped to the viewport for each event. The drag from
        // (10, 10) to (90, 70) has its middle at (50, 40), the pixel tested below.
        QTest::mousePress(v.viewport(), Qt::LeftButton, {}, v.mapFromScene(QPointF(10, 10)));
        QTest::mouseMove(v.viewport(), v.mapFromScene(QPointF(50, 40)));
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, v.mapFromScene(QPointF(90, 70)));
        objects = v.objectCount();
        d.close();
        return d.result();
    });
    QAction* edit = nullptr;
    for (QAction* a : window->Commands()->editMenu()->actions())
        if (a->text() == QStringLiteral("图片编辑")) edit = a;
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    EXPECT_EQ(title, QStringLiteral("图像处理器"));
    EXPECT_EQ(objects, 1);
    // White inside the dragged area and the old grey at (120, 100) outside it together show that
    // the picture was edited, not blanked.
    EXPECT_EQ(pictureOf(*view.document()).pixelColor(50, 40), QColor(Qt::white));
    EXPECT_EQ(pictureOf(*view.document()).pixelColor(120, 100), QColor(40, 40, 40));
    EXPECT_TRUE(page->IsModified());

    ASSERT_TRUE(page->SaveRecord(bh));
    const QByteArray stored =
        first(QStringLiteral("select BLNR from EMR_BGBLB where BH = ?"), {bh.toInt()}).toByteArray();
    richtext::Document again;
    // The column may hold the stored form as it is or deflated, so the bytes are inflated only
    // when they don't look stored. Loading into a fresh document makes the last check read the
    // database and not the open view.
    richtext::StoredForm::load(again, richtext::StoredForm::looksStored(stored) ? stored
                                                                               : richtext::Compression::inflate(stored));
    EXPECT_EQ(pictureOf(again).pixelColor(50, 40), QColor(Qt::white));
}

EMR_DOCTOR_ENGINES(WindowPicture);

}  // namespace
