/*
 * Wraps the engine fixture's database in a data module and drives widgets with synthetic mouse and
 * keyboard events, so that forms react as they would to a user. SetUp hands the database object
 * over to the module, and TearDown destroys the module before the base fixture winds down. The
 * click helpers aim at a spot the widget answers to; type empties or selects the old content and
 * then sends the text line by line through typeLine. The list helpers read the visible outcome
 * back for comparison.
 */
#include "tests/elements/DesignTest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace designtest {

void DesignTest::SetUp() {
    EngineTest::SetUp();
    // A skip or fatal failure in the base SetUp still returns here normally, so without this check
    // the module would be built on a database that was not prepared.
    if (IsSkipped() || HasFatalFailure()) return;
    mod = std::make_unique<TDMod>();
    mod->ConKind = pg() ? 1 : 2;
    mod->db = std::move(dbo);
    ASSERT_EQ(DMod, mod.get());
}

void DesignTest::TearDown() {
    mod.reset();
    EngineTest::TearDown();
}

QStringList DesignTest::boxTexts() const {
    QStringList out;
    for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + QLatin1Char('|') + r.text;
    return out;
}

void DesignTest::click(QAbstractButton* button) {
    // Check boxes and radio buttons answer only on their mark and label, at the left.
    const bool mark = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, mark ? QPoint(8, button->height() / 2) : button->rect().center());
}

void DesignTest::clickItem(QListWidget* list, QListWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    // visualItemRect answers in viewport coordinates, so an item scrolled out of sight would be
    // clicked outside the visible area.
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void DesignTest::clickItem(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << qPrintable(text);
    clickItem(list, found.first());
}

QStringList DesignTest::ticked(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
}

QStringList DesignTest::texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Latin letters, digits and signs come as keys; Chinese as an input method commits it.
void DesignTest::typeLine(QWidget* edit, const QString& text) {
    QString chinese;
    // Sends the gathered run as one commit event. It has to run before each ASCII key and once at
    // the end, or the text would arrive out of order or lose its tail: "S.01主诉" becomes four keys
    // and then one commit.
    const auto commit = [&] {
        if (chinese.isEmpty()) return;
        QInputMethodEvent event;
        event.setCommitString(chinese);
        QCoreApplication::sendEvent(edit, &event);
        chinese.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            commit();
            QTest::keyClick(edit, char(c.unicode()));
        } else {
            chinese += c;
        }
    }
    commit();
}

void DesignTest::type(QWidget* edit, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(edit)) edit = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
        // Typed text replaces the selection by itself, but an empty text sends no key, so the old
        // content must be deleted explicitly.
        if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit)) {
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
    }
    // Line breaks are keys of their own in a memo.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(edit, Qt::Key_Return);
        typeLine(edit, lines[i]);
    }
}

void DesignTest::keep(const QImage& image, const char* name) {
    const QString dir = qEnvironmentVariable("EMR_TEST_PICTURES");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace designtest
