#include "platform/ui/Translations.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Qt's file dialog in its detail view, as the programs show it with Qt's Chinese texts: the
// size, kind and date of every file are shown whole ("2026/12/17 14:25", "JET 数据库"), not
// cut to "2026/1…" in the columns Qt measures for English.
TEST(FileDialogFit, DetailColumnsHoldTheirChineseTexts) {
    ASSERT_TRUE(ui::LoadQtTranslations()) << "qt6-translations-l10n missing";
    QStandardPaths::setTestModeEnabled(true);
    // Away from /tmp, where other programs' files would make the dialog read its folders again.
    QTemporaryDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("filedialog-XXXXXX")));
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    for (const char* name : {"emr.mdb", "笔记.txt", "肺部影像.bmp"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2000, 'x'));
    }

    // Opened on the folder itself, or on an empty folder in it from which the user goes up or
    // types the folder's path in the name box (whose completer reads the folder before it is
    // shown).
    const QString empty = QDir(dir.path()).filePath(QStringLiteral("备份"));
    enum Way { Opened, WentUp, Typed };
    const struct {
        const char* name;
        QString start;
        Way way;
    } cases[] = {{"opened on the folder", dir.path(), Opened},
                 {"up from an empty folder", empty, WentUp},
                 {"typed in the name box", empty, Typed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt keeps a dialog's column widths for the next one; each case starts without them.
        QFile::remove(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                          .filePath(QStringLiteral("QtProject.conf")));
        QFileDialog dialog(nullptr, QStringLiteral("还原数据库"), c.start);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(520, 380);
        dialog.show();
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        if (c.way == WentUp) dialog.setDirectory(dir.path());
        if (c.way == Typed) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            name->setFocus();
            QTest::keyClicks(name, dir.path() + QLatin1Char('/'), Qt::NoModifier, 30);
            QTest::qWait(500);
            QTest::keyClick(name, Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 4; }, 5000));

        QHeaderView* header = view->header();
        const QAbstractItemView* items = view;
        ASSERT_GE(header->count(), 4);
        for (int column = 1; column < 4; ++column) {
            SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(column) >= items->sizeHintForColumn(column); }, 500))
                << header->sectionSize(column) << " < " << items->sizeHintForColumn(column);
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }
        // The dialog grew to hold them and still fits its screen.
        EXPECT_GT(dialog.width(), 520);
        EXPECT_LE(dialog.frameGeometry().width(), dialog.screen()->availableGeometry().width());
    }
    QStandardPaths::setTestModeEnabled(false);
}

}  // namespace
