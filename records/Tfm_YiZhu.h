#pragma once
// The records office's long-term orders sheet, page 4 of its main window: the orders of one
// stay as a list with tick boxes, kept in the system's own database by the older orders
// engine, and the commands on the ticked rows (delete, stop, copy, paste) and on the sheet
// (re-organise); 停止 takes the chosen row when none is ticked. New orders and changes of
// unprocessed ones are entered below the list: a kind, a start time and the order's items,
// picked by short code or typed. While the sheet is shown and nothing is being entered it
// reads the stay's orders every few seconds, so that another workstation's orders show,
// ticks and the chosen row kept. "退出" sends the main window 4010.

#include "platform/ui/StringGrid.h"
#include "records/TEmr_Yz.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace records {

class Tfm_YiZhu : public QWidget {
    Q_OBJECT
public:
    // The columns of the list and of the item grid.
    enum ListColumn { colNo, colStart, colKind, colText, colDoctor, colState, colStopTime, colStopDoctor };
    enum ItemColumn { colName, colUsage, colDose, colDrip, colFrequency, colRemark, colOwn };

    Tfm_YiZhu(QWidget* owner, int admissionCount, const QString& inpatientNo, QObject* notify);
    ~Tfm_YiZhu() override;

    // Reads the stay's orders again into the list; the ticks go.
    void LoadOrders();
    // Reads the stay's orders and, when another workstation changed them, shows them with
    // the ticks and the chosen row kept; true when the list changed. A failed read says
    // nothing and leaves the list.
    bool RefreshOrders();
    static constexpr int RefreshMs = 2000;

    void btn_AddClick();          // 新增
    void btn_EditClick();         // 修改: the current row
    void btn_DelClick();          // 删除: the ticked rows
    void btn_StopClick();         // 停止
    void btn_CopyClick();         // 复制
    void btn_PasteClick();        // 粘贴
    void btn_ReorganiseClick();   // 重整
    void btn_ExitClick();         // 退出
    void btn_SaveClick();         // 保存 of the entry
    void btn_CancelClick();       // 取消 of the entry

    // The matches of the typed short code for the chosen kind, and taking one into the items.
    void edt_CodeChange();
    void TakeMatch(int index);

    // The numbers of the ticked rows, in list order.
    QStringList Ticked() const;
    bool Entering() const { return entering_; }
    TEmr_Yz* Engine() const { return engine_.get(); }
    static QString FormatTime(const QDateTime& time);   // "yyyy-MM-dd HH:mm"

    QString InpatientNo;
    int AdmissionCount = 0;

    QLabel* lbl_Patient;
    QPushButton* btn_Add;
    QPushButton* btn_Edit;
    QPushButton* btn_Del;
    QPushButton* btn_Stop;
    QPushButton* btn_Copy;
    QPushButton* btn_Paste;
    QPushButton* btn_Reorganise;
    QPushButton* btn_Exit;
    QTreeWidget* ListView1;
    QGroupBox* gb_Entry;
    QComboBox* cb_Kind;
    QDateTimeEdit* dt_Start;
    ui::StringGrid* sg_Items;
    QLineEdit* edt_Code;
    QListWidget* lb_Matches;
    QPushButton* btn_Save;
    QPushButton* btn_Cancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shown again (the page chosen once more), the list is read anew: another workstation
    // may have written orders meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void buildEntry();
    void fillRow(QTreeWidgetItem* row, const TCzDate& order, int number);
    // Opens the entry for a new order (null) or a copy of a stored one.
    void startEntry(const TCzDate* order);
    void endEntry();
    QList<TCzDate::Item> enteredItems() const;
    // The entered texts against their columns; false after the message, the cell at fault
    // current.
    bool fitsColumns(const TCzDate& order);
    // Every item's dose an amount (with its unit); false after the message, the cell current.
    bool dosesValid();
    void keepBlankLine();
    ui::StringGrid::EditorKind itemEditor(int col, int row);
    // Shows what a command that writes answered; true when it was done.
    bool report(TEmr_Yz::Result result, const QString& error);
    // A command that writes, after "是" to its question; the list shows what it did.
    void askAndRun(const QString& question, const std::function<TEmr_Yz::Result(QString*)>& command);
    // The ticked rows, or a message and nothing when none is ticked.
    QStringList tickedOrSay();
    // What the list shows of the orders, to tell a change.
    static QStringList TextsOf(const QList<TCzDate>& orders);
    void fillList();

    std::unique_ptr<TEmr_Yz> engine_;
    QObject* notify_;
    bool entering_ = false;
    bool shown_ = false;
    TCzDate entry_;   // the order being entered (empty number: a new one)
    QList<TEmr_Yz::Match> matches_;
    QTimer* refresh_;
};

}  // namespace records
