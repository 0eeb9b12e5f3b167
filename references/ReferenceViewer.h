#pragma once
// The shape the read-only text libraries share: a tree on the left, a row of filter edits
// with "查 询", a grid of names, the chosen row's text below it, "复  制" (the selected
// text to the clipboard) and "退  出".

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class ReferenceGrid;

class ReferenceViewer : public QDialog {
    Q_OBJECT
public:
    void suiButton3Click();  // "复  制"
    void suiButton1Click();  // "退  出"

    QTreeWidget* TreeView1;
    ReferenceGrid* DBGrid1;
    QPlainTextEdit* DBMemo1;
    QPushButton* suiButton2;  // "查 询"
    QPushButton* suiButton3;
    QPushButton* suiButton1;

protected:
    // fields: the grid's fields (shown first, the text field last).
    ReferenceViewer(QWidget* owner, const QString& caption, const QStringList& fields, const QStringList& titles,
                    const QString& textField);
    QLineEdit* addFilter(const QString& label, const QString& name);
    QVBoxLayout* leftLayout() const { return left_; }

private:
    void showText();
    QVBoxLayout* left_;  // above the tree: what a viewer chooses the tree by
    QHBoxLayout* filters_;
    QString textField_;
};
