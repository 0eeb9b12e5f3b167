// The sub-template library on both engines: the tree by kind, department, business item
// and section, the department choice, deleting ticked sub-templates, 新建 with its
// presets, the unsaved-changes question, and saving.
#include "design/TFm_SubMbXj.h"

#include "design/Tfm_MbSubSx.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "tests/document/DocTestBase.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using namespace doctest;

// Drives the sub-template library form against rows written straight into EMR_SUBMB. A test puts
// its rows, calls open() to build the form, then acts through the form's methods or widgets and
// checks the tree, the table and the recorded message boxes. Rows must be in place before open(),
// since the tests read the tree as the form first fills it.
class SubMbXj : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        // The person's department matches the first EMR_KB row, so the form opens on 内科, and 外科
        // serves as the other department that the tree has to leave out.
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        mod->person.ksmc = QStringLiteral("内科");
        putRow("EMR_KB", {{"BH", "01"}, {"KSMC", QStringLiteral("内科")}});
        putRow("EMR_KB", {{"BH", "02"}, {"KSMC", QStringLiteral("外科")}});
    }
    void TearDown() override {
        // The form goes first, while the database and module of the base fixture still stand. The
        // runner must be cleared too: tests install lambdas that capture their own locals by
        // reference, and those locals are gone by now.
        form.reset();
        richtext::CommandDialogs::setDialogRunner(nullptr);
        EngineDocTest::TearDown();
    }

    // Kind picks the branch: 2 goes under 标准全院模板, 0 under 标准专科模板, 1 under 个人模板. The section in Doc
    // gets a tree level of its own when DocEnable is 1; with 0 the sub-template hangs directly
    // under its business item.
    void putSub(const QString& no, const QString& name, int kind, const QString& department,
                const QString& item = QStringLiteral("病程"), const QString& doc = {}, int docEnable = 0) {
        putRow("EMR_SUBMB", {{"SUBMBBH", no}, {"SUBMBMC", name}, {"Kind", kind}, {"ksName", department},
                             {"ywyNo", "D1"}, {"ywy", item}, {"Doc", doc}, {"DocEnable", docEnable}});
    }
    // A sub-template with a body saved through its designer's document.
    void putSubWithBody(const QString& no, const QString& name, const QString& text) {
        putSub(no, name, 1, QStringLiteral("内科"));
        richtext::Document& d = *editor->document();
        // Both bodies of a test are made in the same editor, so without this the second would also
        // hold the first one's text.
        d.clear();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, text, 0);
        TDoc doc;
        ASSERT_TRUE(doc.SaveSubTemplate(*editor, no));
        // Drops whatever the save reported, so a test's later check for an empty message list
        // speaks about the form alone.
        boxes->clear();
    }

    TFm_SubMbXj* open() {
        form = std::make_unique<TFm_SubMbXj>(nullptr);
        form->resize(1000, 700);
        form->show();
        QCoreApplication::processEvents();
        return form.get();
    }

    // The tree as indented captions; sub-templates carry their number.
    QStringList tree() const {
        QStringList out;
        // The iterator goes depth first, so children follow their parent, and the indent is two
        // blanks per level: 内科查体 at level 3 becomes six blanks, its name and #000005. Group nodes
        // have no number and get no suffix.
        for (QTreeWidgetItemIterator it(form->TreeView2); *it; ++it) {
            const QString no = (*it)->data(0, Qt::UserRole).toString();
            out << QString(TFm_SubMbXj::Level(*it) * 2, QLatin1Char(' ')) + (*it)->text(0) +
                       (no.isEmpty() ? QString() : QLatin1Char('#') + no);
        }
        return out;
    }
    // Finds a sub-template's item by number, or gives null, which the deletion tests rely on. An
    // empty number would match the first group node. Look items up again after a change, since
    // refilling a tree widget destroys its old items.
    QTreeWidgetItem* node(const QString& number) const {
        for (QTreeWidgetItemIterator it(form->TreeView2); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == number) return *it;
        return nullptr;
    }
    QString bodyText() const { return form->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(); }

    std::unique_ptr<TFm_SubMbXj> form;
};

TEST_P(SubMbXj, TheTreeListsByKindDepartmentItemAndSection) {
    putSub("000001", QStringLiteral("全院查体"), 2, QStringLiteral("外科"));
    putSub("000002", QStringLiteral("主诉一"), 1, QStringLiteral("内科"), QStringLiteral("病程"), QStringLiteral("主诉"), 1);
    putSub("000003", QStringLiteral("散页"), 1, QStringLiteral("内科"), QStringLiteral("病程"), QStringLiteral("主诉"), 0);
    putSub("000004", QStringLiteral("外科查体"), 0, QStringLiteral("外科"));
    putSub("000005", QStringLiteral("内科查体"), 0, QStringLiteral("内科"), QStringLiteral("入院"));
    open();
    // Kind 2 ignores the department, so 全院查体 of 外科 is listed, while 外科查体 of kind 0 is missing
    // until all departments are chosen. 主诉一 and 散页 have the same Doc, yet just the one with
    // DocEnable 1 sits under 主诉.
    const QStringList own = {
        QStringLiteral("标准全院模板"), QStringLiteral("  全院查体#000001"),
        QStringLiteral("标准专科模板"), QStringLiteral("  内科"), QStringLiteral("    入院"),
        QStringLiteral("      内科查体#000005"),
        QStringLiteral("个人模板"), QStringLiteral("  内科"), QStringLiteral("    病程"), QStringLiteral("      主诉"),
        QStringLiteral("        主诉一#000002"), QStringLiteral("      散页#000003")};
    EXPECT_EQ(tree(), own);
    EXPECT_EQ(form->DepartmentBox->itemText(0), QStringLiteral("内科"));
    EXPECT_EQ(form->DepartmentBox->itemText(1), QStringLiteral("全部科室"));

    form->DepartmentBox->setCurrentIndex(1);
    form->DepartmentChange();
    const QStringList all = tree();
    EXPECT_TRUE(all.contains(QStringLiteral("      外科查体#000004")));
    EXPECT_EQ(all.count(QStringLiteral("  外科")), 2);  // under both kinds, empty or not
    EXPECT_FALSE(mod->OwnDepartmentSelected);

    // Closing puts the module-wide flag back to the own department, so the next form starts from
    // the same tree as the first.
    form->reject();
    EXPECT_TRUE(mod->OwnDepartmentSelected);
    open();
    EXPECT_EQ(tree(), own);
}

// Three sub-templates share the name 查体 and differ in number, so a deletion that matched by name
// would take 000004 as well.
TEST_P(SubMbXj, DeletingTakesExactlyTheTickedSubTemplates) {
    putSub("000001", QStringLiteral("全院查体"), 2, QStringLiteral("外科"));
    putSub("000002", QStringLiteral("查体"), 0, QStringLiteral("内科"));
    putSub("000003", QStringLiteral("查体"), 0, QStringLiteral("外科"));
    putSub("000004", QStringLiteral("查体"), 1, QStringLiteral("外科"));
    open();
    form->DepartmentBox->setCurrentIndex(1);
    form->DepartmentChange();

    // Hospital-wide ticks are not taken by the button.
    node("000001")->setCheckState(0, Qt::Checked);
    form->btnDelete->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请选择您要删除的模板")});
    EXPECT_EQ(count("EMR_SUBMB"), 4);

    boxes->clear();
    node("000002")->setCheckState(0, Qt::Checked);
    node("000003")->setCheckState(0, Qt::Checked);
    form->btnDelete->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("您是否真的要删除!")});
    // Of four rows, 000002 and 000003 go. 000001 was ticked earlier and the test does not untick
    // it, yet it stays, as does the unticked 000004.
    EXPECT_EQ(count("EMR_SUBMB"), 2);
    EXPECT_EQ(node("000002"), nullptr);
    EXPECT_EQ(node("000003"), nullptr);
    ASSERT_NE(node("000004"), nullptr);

    // The menu's delete takes the selected one, hospital-wide too.
    form->TreeView2->setCurrentItem(node("000001"));
    form->DeleteSelected();
    EXPECT_EQ(value("select count(*) from EMR_SUBMB where SUBMBBH = '000001'").toInt(), 0);
    EXPECT_EQ(count("EMR_SUBMB"), 1);
}

TEST_P(SubMbXj, NewPresetsTheSectionAndItsItem) {
    putSub("000002", QStringLiteral("主诉一"), 1, QStringLiteral("内科"), QStringLiteral("病程"), QStringLiteral("主诉"), 1);
    open();
    QStringList presets;
    // The runner stands in for the user: it notes what the properties dialog was filled with and
    // then ends it as cancelled.
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        if (auto* p = qobject_cast<Tfm_MbSubSx*>(&d))
            presets << p->KindBox->currentText() + QLatin1Char('|') + p->ItemBox->currentText() + QLatin1Char('|') +
                           p->SectionBox->currentText();
        return int(QDialog::Rejected);
    });
    form->NewSubTemplate();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请先鼠标左键选择相应类别！")});
    // A sub-template itself is no category either, so no dialog opens. Its parent is the section
    // node 主诉, there because DocEnable is 1, and from it the dialog starts with kind 个人模板 and
    // section 主诉.
    form->TreeView2->setCurrentItem(node("000002"));
    form->NewSubTemplate();
    EXPECT_TRUE(presets.isEmpty());
    form->TreeView2->setCurrentItem(node("000002")->parent());
    form->NewSubTemplate();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_TRUE(presets[0].startsWith(QStringLiteral("个人模板|")));
    EXPECT_TRUE(presets[0].endsWith(QStringLiteral("|主诉")));
}

TEST_P(SubMbXj, SwitchingAsksWhileTheBodyIsModified) {
    putSubWithBody("000002", QStringLiteral("一"), QStringLiteral("第一段"));
    putSubWithBody("000003", QStringLiteral("二"), QStringLiteral("第二段"));
    open();
    EXPECT_TRUE(form->SRichViewEdit1->isReadOnly());
    // Saving before anything is open does nothing.
    EXPECT_FALSE(form->SaveDesign());
    EXPECT_TRUE(shownTexts().isEmpty());

    form->OpenNode(node("000002"));
    EXPECT_EQ(form->CurrentNo, QStringLiteral("000002"));
    EXPECT_FALSE(form->SRichViewEdit1->isReadOnly());
    EXPECT_EQ(bodyText(), QStringLiteral("第一段"));
    EXPECT_EQ(node("000002")->checkState(0), Qt::Checked);
    EXPECT_TRUE(shownTexts().isEmpty());

    QTest::keyClicks(form->SRichViewEdit1, "x");
    // No to the question means stay: the current number and the unsaved typing are kept, and
    // 000003 is not loaded.
    nextAnswer = ui::No;
    form->OpenNode(node("000003"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板没有保存，确定退出?")});
    EXPECT_EQ(form->CurrentNo, QStringLiteral("000002"));
    EXPECT_TRUE(form->SRichViewEdit1->isModified());

    boxes->clear();
    ASSERT_TRUE(form->SaveDesign());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功")});
    EXPECT_FALSE(form->SRichViewEdit1->isModified());
    // With the change saved, the switch goes through. Coming back to 000002 loads it again after
    // another body was shown, so the leading x, typed at the start of the text, proves that the
    // save was stored.
    form->OpenNode(node("000003"));
    EXPECT_EQ(bodyText(), QStringLiteral("第二段"));
    form->OpenNode(node("000002"));
    EXPECT_EQ(bodyText(), QStringLiteral("x第一段"));
}

TEST_P(SubMbXj, TheEditorSideHasNoZoomAbove100AndNoPageEntries) {
    open();
    EXPECT_EQ(form->cmbZoom, nullptr);
    form->SRichViewEdit1->setZoomPercent(150);
    EXPECT_EQ(form->SRichViewEdit1->zoomPercent(), 100);
    form->SRichViewEdit1->setZoomPercent(75);
    EXPECT_EQ(form->SRichViewEdit1->zoomPercent(), 75);
    EXPECT_FALSE(form->N44->menuAction()->isVisible());
    QStringList hidden;
    // Gathers the hidden entries of the form's menus at whatever depth. The captions below must
    // match exactly, including the &T shortcut mark; further hidden entries do no harm.
    for (QMenu* m : form->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (!a->isVisible()) hidden << a->text();
    for (const char* entry : {"页眉", "页脚", "页面设置", "选择框", "存为数据组", "文本属性(&T)"})
        EXPECT_TRUE(hidden.contains(QString::fromUtf8(entry))) << entry;
}

TEST_P(SubMbXj, TheAdministrationLibraryIsAPlainTreeWithItsCommandsInThePopUpMenu) {
    putSub("000002", QStringLiteral("主诉一"), 1, QStringLiteral("内科"));
    putSub("000003", QStringLiteral("全院一"), 2, QStringLiteral("内科"));
    TFm_SubMbXj::Library library;
    library.administration = true;
    QStringList picked;
    library.pickDiagnosis = [&](QWidget*, QString& name, QString& code) {
        picked << QStringLiteral("asked");
        name = QStringLiteral("霍乱");
        code = QStringLiteral("A00");
        return true;
    };
    form = std::make_unique<TFm_SubMbXj>(nullptr, library);
    form->show();
    for (QPushButton* b : {form->btnNew, form->btnDelete, form->btnEdit, form->btnRefresh, form->btnImport, form->btnExport})
        EXPECT_FALSE(b->isVisibleTo(form.get()));
    // An item without a check state value shows no box at all, unlike one that is merely unticked.
    for (QTreeWidgetItemIterator it(form->TreeView2); *it; ++it)
        EXPECT_FALSE((*it)->data(0, Qt::CheckStateRole).isValid()) << (*it)->text(0).toStdString();
    ASSERT_TRUE(form->TreePopup);
    EXPECT_TRUE(form->GroupPopup);  // 编辑 on its element-group tree
    QStringList entries;
    for (QAction* a : form->TreePopup->actions()) entries << a->text();
    // Order matters, not just the captions, because the test triggers entries by index: 1 is 修改子模板
    // and 2 is 删除子模板.
    EXPECT_EQ(entries, (QStringList{"新建子模板", "修改子模板", "删除子模板"}));

    // Opening one shows no tick; its properties take the workstation's diagnosis pick.
    form->OpenNode(node("000002"));
    EXPECT_EQ(form->CurrentNo, "000002");
    EXPECT_FALSE(node("000002")->data(0, Qt::CheckStateRole).isValid());
    QString name;
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        if (auto* p = qobject_cast<Tfm_MbSubSx*>(&d)) {
            // QueryClick runs the callback above, so 霍乱 lands in the name field and A00 in
            // Icd10Code before the dialog is cancelled.
            p->QueryClick();
            name = p->NameEdit->text() + "|" + p->Icd10Code;
        }
        return int(QDialog::Rejected);
    });
    form->TreeView2->setCurrentItem(node("000002"));
    form->TreePopup->actions().at(1)->trigger();
    EXPECT_EQ(picked, QStringList{"asked"});
    EXPECT_EQ(name, "霍乱|A00");

    // 删除子模板 asks, then deletes the selected one, a hospital-wide one too.
    form->TreeView2->setCurrentItem(node("000003"));
    boxes->clear();
    form->TreePopup->actions().at(2)->trigger();
    EXPECT_EQ(shownTexts(), QStringList{"您是否真的要删除!"});
    EXPECT_EQ(value("select count(*) from EMR_SUBMB where SUBMBBH = '000003'").toInt(), 0);
    EXPECT_FALSE(node("000003"));
}

EMR_DOC_BOTH_ENGINES(SubMbXj);

}  // namespace
