#pragma once
// "元素编辑": makes or changes one element of a document: its kind, whether it must be
// filled, its default content, its options and separator, its patient data field with
// time formats, its time format or the data group it stands for. It only reads lookup
// tables; the element goes back to the creator through EditedKey.

#include "document/TDocKey.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class RadioGroup;
class SingleCheckList;

class Tfm_KeyEdt : public QDialog {
    Q_OBJECT
public:
    // The kinds in the order of "元素类型"; the index is the kind's number.
    enum KindIndex { FreeInput, Options, FixedOptions, DataField, TimeData, HospitalName, DataGroup };
    static const QStringList& KindCaptions();

    // key: the element to edit (changed in place on OK, never owned), or null for a new one.
    Tfm_KeyEdt(QWidget* owner, TDocKey* key);
    ~Tfm_KeyEdt() override;

    void OkClick();       // "确定"
    void CancelClick();   // "取消"
    void LibraryClick();  // "从基本元素库选择": picks an element of the basic element library
    // Sets kind, options or default and the choice from a basic element's rows.
    void TakeBasicElement(const QString& id);

    // After OK: the caller's record, or the one made here (which TakeNewKey hands over).
    TDocKey* EditedKey = nullptr;
    std::unique_ptr<TDocKey> TakeNewKey();

    RadioGroup* Kind;             // "元素类型"; a creator may preset it before showing
    RadioGroup* MustGroup;        // "必填", "忽略"
    QComboBox* DefineBox;         // "缺省内容:"
    QStackedWidget* Pages;        // the detail page of the kind
    // Options page.
    QPlainTextEdit* OptionMemo;
    QLineEdit* name;              // "拆分数据:"; a creator may preset it before showing
    QLineEdit* SplitChar;         // "拆分字符:"
    QComboBox* SplitStrBox;       // "间隔符号:"
    RadioGroup* ChoiceGroup;      // "单选", "多选"
    // Data-field page.
    SingleCheckList* FieldList;
    SingleCheckList* FieldTimeList;
    // Time page.
    QListWidget* TimeList;
    // Data-group page.
    QLineEdit* GroupFilter;       // "模糊筛选"
    SingleCheckList* GroupList;
    QPushButton* LibraryButton;   // "从基本元素库选择"
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    struct GroupRow {
        QString id, name;
    };

    void buildForm();
    void loadLists();
    void showKey(const TDocKey& key);
    void kindChanged(int index);
    void fillGroups();
    void fillDefaults();
    void splitOptions();
    QStringList optionLines() const;
    QString groupUid(const QString& id) const;

    std::unique_ptr<TDocKey> own_;
    QList<GroupRow> groups_;
    QStringList defaults_;
};
