#pragma once
// "快速设置关键字": turns a piece of selected text into a new element key in one step. The
// text is split into the offered values at the characters the user types, the key is
// stored with its values, and its default text goes into the page as one element item.

#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace richtext {
class PageView;
}

class Tfm_QuickSetKey : public QDialog {
    Q_OBJECT
public:
    // keyNo: the element number the opener passes (always empty: a new key is made).
    Tfm_QuickSetKey(QWidget* owner, const QString& keyNo, richtext::PageView* editor);
    ~Tfm_QuickSetKey() override;

    // The values of `text` split at `chars`, and the default text's list: the values, then
    // the whole text.
    void SplitValues(const QString& text, const QString& chars);
    void suiEdit1Change();
    void selectClick();
    void bu_okClick();
    void bu_cancaleClick();

    // The kind number of the chosen kind and choice.
    int KindNo() const;
    // The lines of the values box, empty lines included.
    QStringList ValueLines() const;

    QString keyno;
    richtext::PageView* edit = nullptr;   // not owned

    QTabWidget* Pages;
    QLineEdit* name;           // "折分数据:"
    QLineEdit* suiEdit1;       // "折分字符:"
    QComboBox* type;           // "关键字类型:"
    QPlainTextEdit* SelLines;  // "关键字:"
    QComboBox* defaultname;    // "缺省内容:"
    QComboBox* split;          // "间隔符号:"
    QButtonGroup* select;      // "复选标志": 0 "单选", 1 "多选"
    QRadioButton* SingleButton;
    QRadioButton* MultiButton;
    QPushButton* bu_ok;
    QPushButton* bu_cancale;
};
