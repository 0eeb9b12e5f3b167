#pragma once
// "简单元素编辑器": the basic element library, a shared tree of directories and simple
// reusable elements (selection lists, input boxes with a default, patient-information
// fields). In management mode elements are added, renamed, deleted and their details
// saved; in insert mode the user picks one element, which the caller reads through
// ChosenElement. Both modes add, delete, rename and find alike.

#include "elements/TBaseElement.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class RadioGroup;
class Tfm_Find;

class Tfm_Edt_PavrelElenment : public QDialog {
    Q_OBJECT
public:
    // The detail pages, by the shown element's kind.
    enum Page { NoPage, SelectPage, InputPage, DirPage, PatientPage };

    Tfm_Edt_PavrelElenment(QWidget* owner, bool insertMode);
    ~Tfm_Edt_PavrelElenment() override;

    void LoadElementTree();
    // The next free id: the largest id beginning with the digit, plus one (1 when there is
    // none); when that id is already taken, the largest id of all plus one. Runs inside the
    // caller's insert transaction. 0 when the table could not be read.
    static int NextElementId(const QString& digit = QStringLiteral("1"));
    // A selection element's option texts in their order; an input element's default value.
    static QStringList SelectItems(const QString& id);
    static QString InputDefault(const QString& id);

    void AddClick();          // "增 加": pops up the menu below
    void AddRootDir();        // "增加目录"
    void AddSubDir();         // "增加子目录"
    void AddSelectElement();  // "增加选择类元素"
    void AddInputElement();   // "增加输入框类元素"
    void AddPatientElement(); // "增加病人信息类元素"
    void DeleteClick();       // "删  除"
    void RenameClick();       // "修  改"
    void FindClick();         // "查  找"
    void SaveClick();         // "保  存"
    void InsertClick();       // "插   入"

    TBaseElement* ElementOf(QTreeWidgetItem* node) const;
    QTreeWidgetItem* NodeOf(const TBaseElement* element) const;

    bool InsertMode = false;
    TBaseElement* ChosenElement = nullptr;   // insert mode, after OK; owned by the editor

    QTreeWidget* Tree;
    QPushButton* AddButton;
    QMenu* AddMenu;
    QAction* AddDirAction;
    QAction* AddSubDirAction;
    QAction* AddSelectAction;
    QAction* AddInputAction;
    QAction* AddPatientAction;
    QPushButton* DeleteButton;
    QPushButton* RenameButton;
    QPushButton* FindButton;
    QStackedWidget* Pages;
    QPlainTextEdit* OptionMemo;     // page 1
    RadioGroup* ChoiceGroup;        // page 1: "单选类型", "多选类型"
    QLineEdit* DefaultEdit;         // page 2: "默认值:"
    QLabel* DirLabel;               // page 3: "目录:" and the name
    QComboBox* PatientFieldList;    // page 4: "对应病人信息"
    QPushButton* SaveButton;        // "保  存"
    QPushButton* CancelButton;      // "取  消"
    QPushButton* InsertButton;      // "插   入"
    QPushButton* CloseButton;       // "关  闭"
    Tfm_Find* Find;

    // Closes the find dialog with the editor.
    void done(int result) override;

private:
    void buildForm();
    void fillPatientFields();
    void addChildren(QTreeWidgetItem* node);
    void showNode(QTreeWidgetItem* node);
    QTreeWidgetItem* makeNode(TBaseElement* element);
    // Adds a row and its node; parent null makes a root directory.
    void addElement(QTreeWidgetItem* parent, int isDir, int typeId, const QString& caption);
    bool askName(const QString& caption, QString& name);
    void forget(TBaseElement* element);

    std::vector<std::unique_ptr<TBaseElement>> elements_;
};
