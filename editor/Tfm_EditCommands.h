#pragma once
// The editing commands of the record window: its two action tool bars and the bar of the
// font, size and zoom lists, and the drop-down menus " 插入", "段落", "书写助手",
// "表格编辑", "编辑" and "字体" that the window hangs on its command buttons. Formatting
// commands come from the page editor's shared command set; the program's own commands
// (current time, symbols, special expressions, pictures, page numbers, the continuation
// mark, the first page number and the writing aids) act on the active record page.
//
// The window creates one, hangs the menus and bars, and calls setActivePage at every tab
// change; enabling the guarded command buttons stays the window's business.

#include "references/Tfm_ICD10.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QToolBar;
class QWidget;
class Tfm_EditSub;

namespace richtext {
class Commands;
}

class Tfm_EditCommands : public QObject {
    Q_OBJECT
public:
    // What differs on the record pages of the nurse and records office workstations.
    struct Options {
        // "是否显示续页", "编辑页码", "PACS/LIS报告" and the diagnosis code of a picked ICD-10 entry.
        bool doctorItems = true;
        enum class PageNoItem {
            FollowsNumbers,  // "是否显示页数" is ticked while page numbers are shown
            OwnTick,         // a tick of its own (N44Check); "<共 页 第 页>" and "<第 页>" set the numbers
            Alone,           // a tick of its own that shows "第 n 页" alone; no style items
        };
        PageNoItem pageNoItem = PageNoItem::FollowsNumbers;
        // The workstation's own form of the ICD-10 pick ("ICD-10国际编码").
        Tfm_ICD10::Form icd10 = Tfm_ICD10::Doctor;

        static Options Doctor() { return {}; }
        static Options Nurse() { return {false, PageNoItem::OwnTick, Tfm_ICD10::Nurse}; }
        static Options RecordsOffice() { return {false, PageNoItem::Alone, Tfm_ICD10::RecordsOffice}; }
    };

    // window: owner of the menus, bars and the dialogs the commands open.
    explicit Tfm_EditCommands(QWidget* window, const Options& options = Options::Doctor());
    ~Tfm_EditCommands() override;

    // The page the commands act on (null: none); binds the lists to its handlers and ticks
    // the page-number and continuation items by its state.
    void setActivePage(Tfm_EditSub* page);
    Tfm_EditSub* activePage() const { return page_; }

    // Ticks "<共 页 第 页>" (2), "<第 页>" (1) or neither (0) and sets the active page's
    // page-number flag and style to match.
    void setPageNumberStyle(int style);

    // --- what the window hangs on its buttons and lays out ---
    QList<QToolBar*> toolBars() const { return bars_; }
    QComboBox* cmbFont() const { return cmbFont_; }
    QComboBox* cmbFontSize() const { return cmbFontSize_; }
    QComboBox* cmbZoom() const { return cmbZoom_; }
    QMenu* insertMenu() const { return Pp_Insert; }
    QMenu* paragraphMenu() const { return Pp_paragraph; }
    QMenu* aidsMenu() const { return Pp_Asisint; }
    QMenu* tableMenu() const { return Pp_Table; }
    QMenu* editMenu() const { return Pp_Edt; }
    QMenu* fontMenu() const { return Pp_Font; }
    // The shared command set, bound to the active page's editor.
    richtext::Commands& actions() const { return *actions_; }

    // --- the program's own commands ---
    void Symbol1Click();
    void btn_bdsClick();
    void N39Click();
    void N47Click();
    void N48Click();
    void N40Click();
    void mniN1Click();
    void N110Click();
    void N210Click();
    void N310Click();
    void N4YYYYMMDD1Click();
    void N5YYYYMMDDHHNN1Click();
    void N6YYYYMMDDHHNNSS1Click();
    void MenuItem25Click();
    void ICD101Click();
    void MenuItem26Click();
    void PacsLisClick();  // "PACS/LIS报告": the current patient's lab and exam reports
    void N52Click();

    // The six time formats of "当前时间", in menu order.
    enum TimeFormat { ChineseDate, ChineseMinutes, ChineseSeconds, IsoDate, IsoMinutes, IsoSeconds };
    static QString TimeText(TimeFormat format, const QDateTime& at);
    // The workstation's clock; tests set a fixed one (empty: the real clock).
    static void SetClock(std::function<QDateTime()> clock);

    // --- items of the program's own ---
    QMenu* Pp_Insert = nullptr;
    QMenu* Pp_paragraph = nullptr;
    QMenu* Pp_Asisint = nullptr;
    QMenu* Pp_Table = nullptr;
    QMenu* Pp_Edt = nullptr;
    QMenu* Pp_Font = nullptr;
    QAction* Symbol1 = nullptr;
    QAction* btn_bds = nullptr;
    QAction* N39 = nullptr;
    QMenu* N44 = nullptr;   // "是否显示页数"
    QAction* N44Check = nullptr;  // its own tick (nurse and records office), else null
    QAction* N47 = nullptr;
    QAction* N48 = nullptr;
    QAction* N40 = nullptr;
    QAction* mniN1 = nullptr;
    QMenu* N46 = nullptr;   // "当前时间"
    QAction* N110 = nullptr;
    QAction* N210 = nullptr;
    QAction* N310 = nullptr;
    QAction* N4YYYYMMDD1 = nullptr;
    QAction* N5YYYYMMDDHHNN1 = nullptr;
    QAction* N6YYYYMMDDHHNNSS1 = nullptr;
    QAction* MenuItem25 = nullptr;
    QAction* ICD101 = nullptr;
    QAction* MenuItem26 = nullptr;
    QAction* PacsLis = nullptr;
    QAction* N52 = nullptr;

private:
    void buildBars();
    void buildMenus();
    QMenu* menuOf(const QString& title, const QList<const char*>& layout);
    QAction* own(QMenu* menu, const QString& caption, void (Tfm_EditCommands::*handler)());
    void insertPlain(const QString& text);
    void insertTime(TimeFormat format);
    void pageNumbersFromTicks();
    void repaint();
    void syncTicks();

    void N44CheckClick(bool checked);

    Options options_;
    QPointer<QWidget> window_;
    std::unique_ptr<richtext::Commands> actions_;
    QPointer<Tfm_EditSub> page_;
    QList<QToolBar*> bars_;
    QComboBox* cmbFont_ = nullptr;
    QComboBox* cmbFontSize_ = nullptr;
    QComboBox* cmbZoom_ = nullptr;
    QActionGroup* pageNumberGroup_ = nullptr;
    QList<QMetaObject::Connection> pageConnections_;
};
