#pragma once
// "关键字属性": defines one element key of an element-group design (free input, options of
// single or multiple choice, a patient data field, a time, fixed options or the hospital
// name), stores it with its values and puts its default text into the page as one element
// item. Opened for a key number it shows that key, and its OK replaces the key and the
// edited item in place.

#include "platform/richtext/Item.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class RadioGroup;

namespace richtext {
class PageView;
}

class TF_BAMBKEY : public QDialog {
    Q_OBJECT
public:
    // The items of the kind list, in order.
    static const QStringList& KindItems();
    static const QStringList& TimeFormats();

    // keyNo: the key to edit, or empty for a new one; editor: the page that gets the item.
    TF_BAMBKEY(QWidget* owner, const QString& keyNo, richtext::PageView* editor);
    ~TF_BAMBKEY() override;

    void bu_okClick();       // "确定": store the key and put its item into the page
    void bu_cancaleClick();  // "取消"
    void suiButton1Click();  // "从基本元素库选择"
    void selectClick();      // "多选" chosen: the first separator
    void bu_addClick();      // "添加", "修改", "删除" of the options page
    void bu_modifyClick();
    void bu_deleteClick();
    // Takes name, kind, default or options and the choice from a basic element.
    void FillFromBasicElement(const QString& id);
    // The kind number of the chosen kind and choice (nothing chosen: 0).
    int KindNo() const;
    // The page item the OK replaces (invalid: the item goes in at the caret).
    const richtext::Item& EditedItem() const { return edited_; }

    QString keyno;
    richtext::PageView* edit = nullptr;   // not owned

    QTabWidget* Pages;
    QLabel* NameLabel;
    QLineEdit* name;           // hidden: the name comes from a key or a basic element
    QComboBox* type;           // "关键字类型:"
    RadioGroup* select;        // "复选标志": "单选", "多选"
    RadioGroup* must;          // "必填标志": "忽略", "必填"
    QComboBox* field;          // "关联字段:"
    QComboBox* defaultname;    // "缺省内容:"
    QComboBox* split;          // "间隔符号:"
    QComboBox* dateformat;     // "时间格式:"
    QTreeWidget* View;         // "备选项": the options
    QPushButton* bu_add;
    QPushButton* bu_modify;
    QPushButton* bu_delete;
    QPushButton* suiButton1;
    QPushButton* bu_ok;
    QPushButton* bu_cancale;

private:
    void buildForm();
    void fillFields();
    void loadKey();
    void FillInputDefault(const QString& id);
    void FillSelectItems(const QString& id);
    void setOptions(const QStringList& options);
    QStringList options() const;

    richtext::Item edited_;
};
