#pragma once
// A design-form test on either engine: a data module whose database object is connected
// to a fresh base-schema database, the box hook, and helpers that click like a user.

#include "core/TDMod.h"
#include "tests/core/EngineTest.h"

#include <QStringList>
#include <memory>

class QAbstractButton;
class QImage;
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace designtest {

class DesignTest : public coretest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QStringList boxTexts() const;
    static void click(QAbstractButton* button);
    // A click on the item's text (not on its check box), as a user picks an entry.
    static void clickItem(QListWidget* list, QListWidgetItem* item);
    static void clickItem(QListWidget* list, const QString& text);
    static QStringList ticked(QListWidget* list);
    static QStringList texts(QListWidget* list);
    // Replaces the text of a box by typing.
    static void type(QWidget* edit, const QString& text);
    static void typeLine(QWidget* edit, const QString& text);
    // Saves a picture into $EMR_TEST_PICTURES, when set, to be looked at by eye.
    static void keep(const QImage& image, const char* name);

    std::unique_ptr<TDMod> mod;
};

}  // namespace designtest
