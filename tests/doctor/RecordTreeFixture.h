#pragma once
// The record tree on a demo database: user 1001 (张明), responsible doctor of the stay
// 2024000101 / 1 (陈建国), which starts without records, templates or chart rows; a real
// record window behind the tree; dialogs answered through the dialog runner.

#include "tests/doctor/DoctorTest.h"

#include <QDialog>
#include <functional>
#include <memory>

class PatientRecordTree;
class QTreeWidgetItem;
class Tfm_Edit;

namespace doctortest {

class RecordTreeFixture : public DoctorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static inline const QString kStay = QStringLiteral("2024000101");

    // A record of the stay (or of another admission); answers its BH.
    QString addRecord(const QString& item, const QString& name, int ruyuancount = 1, int daysAgo = 0);
    QString addNursingRecord(const QString& item, const QString& name);
    // A template row; answers its GSBH.
    QString addTemplate(const QString& item, const QString& name, const QString& bz = QString());

    // The tree as text: "text[image]" per node, children in braces (sorted), siblings split
    // by ";".
    QString treeText() const;
    // The first node of that text, depth first; fails the test when there is none.
    QTreeWidgetItem* node(const QString& text) const;
    // Makes the node the selected one.
    void select(const QString& text) const;
    // Clicks the node with the mouse, as the user does.
    void click(const QString& text, Qt::MouseButton button = Qt::LeftButton) const;

    // Answers the next dialogs run through the dialog runner; each gets the dialog and
    // answers its modal result. Without an answerer a dialog is cancelled and noted.
    void answerDialogs(std::function<int(QDialog&)> answerer);
    QStringList dialogsRun;   // class names, in order

    std::unique_ptr<Tfm_Edit> editor;
    std::unique_ptr<PatientRecordTree> tree;

private:
    QString lastKey(const QString& table);
    std::function<int(QDialog&)> answerer_;
};

}  // namespace doctortest
