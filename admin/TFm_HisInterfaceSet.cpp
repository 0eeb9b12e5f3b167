/*
 * Runs the settings window for the data interfaces: the first four tabs share one mapping grid,
 * the last two hold a connection form each. Changing tabs loads another mapping into the grid
 * through THisInterface, after asking about unsaved cells. Edits are found by comparing snapshots,
 * storedMapping_ for the grid and Link::stored for each connection, which are renewed on loading
 * and after a successful save. Leaving goes through the inherited reject, which here relies on
 * this class's HasChanges and SaveChanges instead of watched fields.
 */
#include "admin/TFm_HisInterfaceSet.h"

#include "admin/THisInterface.h"
#include "core/OutsideConnection.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RowButton.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace admin {

namespace {

// For refusals and failures; sayDone differs only in its icon.
void say(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Warning); }
void sayDone(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Information); }

// These are indexes into Pages, so the pages must be added in this order.
enum Page { HisPage, LisPage, PacsPage };

}  // namespace

TFm_HisInterfaceSet::TFm_HisInterfaceSet(QWidget* owner) : EditingDialog(owner) {
    setObjectName(QStringLiteral("Fm_HisInterfaceSet"));
    setWindowTitle(QStringLiteral("数据接口配置"));
    resize(940, 580);
    auto* column = new QVBoxLayout(this);
    AdvOfficeTabSet1 = new QTabBar(this);
    AdvOfficeTabSet1->setObjectName(QStringLiteral("AdvOfficeTabSet1"));
    // The position of a tab matters: it selects the page, the visible import controls, the system
    // table to load and the table to import.
    for (const char* caption : {"病区配置", "科室配置", "用户配置", "患者信息配置", "LIS配置", "pacs配置"})
        AdvOfficeTabSet1->addTab(QString::fromUtf8(caption));
    column->addWidget(AdvOfficeTabSet1);
    Pages = new QStackedWidget(this);
    column->addWidget(Pages, 1);

    auto* his = new QWidget(Pages);
    his->setObjectName(QStringLiteral("his"));
    auto* hisColumn = new QVBoxLayout(his);
    hisColumn->setContentsMargins(0, 0, 0, 0);
    AdvStringGrid1 = new ui::StringGrid(his);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setColumnCount(6);
    AdvStringGrid1->setRowCount(2);
    AdvStringGrid1->setFixedRows(1);
    AdvStringGrid1->setAdvanceOnEnter(false);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditorKindHook([](int col, int) {
        return col >= 4 ? ui::StringGrid::EditorKind::ComboEdit : ui::StringGrid::EditorKind::Text;
    });
    // Row 0 holds the headings, and columns 0 to 3 cannot be edited; the user fills in just the
    // table (4) and the field (5).
    AdvStringGrid1->setCanEditHook([](int col, int row) { return row >= 1 && col >= 4; });
    for (int c = 0; c < 6; ++c) AdvStringGrid1->setColumnWidth(c, c == 3 ? 200 : 130);
    hisColumn->addWidget(AdvStringGrid1, 1);
    auto* hisButtons = new QHBoxLayout;
    hisColumn->addLayout(hisButtons);
    btn1 = ui::rowButton(hisButtons, this, "btn1", QStringLiteral("按配置导入"), &TFm_HisInterfaceSet::btn1Click);
    chk1 = new QCheckBox(QStringLiteral("清空"), his);
    chk1->setObjectName(QStringLiteral("chk1"));
    hisButtons->addWidget(chk1);
    // Off: the users this system holds keep their passwords.
    chk2 = new QCheckBox(QStringLiteral("用HIS口令替换已有用户的口令"), his);
    chk2->setObjectName(QStringLiteral("chk2"));
    hisButtons->addWidget(chk2);
    hisButtons->addStretch();
    Button1 = ui::rowButton(hisButtons, this, "Button1", QStringLiteral("保存"), &TFm_HisInterfaceSet::Button1Click);
    Pages->addWidget(his);

    Pages->addWidget(linkPage(lis_,
                              {QStringLiteral("AdvEdit5"), QStringLiteral("AdvEdit6"), QStringLiteral("AdvEdit7"),
                               QStringLiteral("AdvEdit8"), QStringLiteral("chklis"), QStringLiteral("suiButton3"),
                               QStringLiteral("suiButton6"), QStringLiteral("lis")},
                              suiButton3, suiButton6, &TFm_HisInterfaceSet::suiButton3Click,
                              &TFm_HisInterfaceSet::suiButton6Click));
    // The key of this link's row in EMR_InterfaceConfig; it must be set before loadLink runs at
    // the end of the constructor.
    lis_.bh = QStringLiteral("02");
    // Second names for the same widgets, not copies.
    AdvEdit5 = lis_.server, AdvEdit6 = lis_.database, AdvEdit7 = lis_.user, AdvEdit8 = lis_.password;
    chklis = lis_.enabled;
    Pages->addWidget(linkPage(pacs_,
                              {QStringLiteral("AdvEdit1"), QStringLiteral("AdvEdit2"), QStringLiteral("AdvEdit3"),
                               QStringLiteral("AdvEdit4"), QStringLiteral("chkpacs"), QStringLiteral("suiButton1"),
                               QStringLiteral("suiButton5"), QStringLiteral("pacs")},
                              suiButton1, suiButton5, &TFm_HisInterfaceSet::suiButton1Click,
                              &TFm_HisInterfaceSet::suiButton5Click));
    pacs_.bh = QStringLiteral("01");
    AdvEdit1 = pacs_.server, AdvEdit2 = pacs_.database, AdvEdit3 = pacs_.user, AdvEdit4 = pacs_.password;
    chkpacs = pacs_.enabled;

    auto* bottom = new QHBoxLayout;
    column->addLayout(bottom);
    bottom->addStretch();
    Button2 = ui::rowButton(bottom, this, "Button2", QStringLiteral("退出"), &TFm_HisInterfaceSet::Button2Click);

    // Must exist before the first tab is shown below, since that loads the mapping through it.
    his_ = std::make_unique<THisInterface>();
    his_->SetGridHeaders(AdvStringGrid1);
    connect(AdvStringGrid1, &ui::StringGrid::cellEntered, this, &TFm_HisInterfaceSet::AdvStringGrid1SelectCell);
    connect(AdvOfficeTabSet1, &QTabBar::currentChanged, this, &TFm_HisInterfaceSet::AdvOfficeTabSet1Change);
    // The tab bar made tab 0 current while the tabs were added, before the signal was connected,
    // so the first load is called directly.
    AdvOfficeTabSet1Change(0);
    loadLink(pacs_);
    loadLink(lis_);
}

QStringList TFm_HisInterfaceSet::Link::values() const {
    // The text is taken untrimmed, so even an added space counts as a change.
    return {server->text(), database->text(), user->text(), password->text(), QString::number(enabled->isChecked())};
}

// Defined here, where THisInterface is a complete type, so that his_ can delete its object.
TFm_HisInterfaceSet::~TFm_HisInterfaceSet() = default;

// Builds one connection page and hands its widgets back through link, test and save. The names go
// by position: 0 to 3 the edits, 4 the check box, 5 the test button, 6 the save button, 7 the
// page.
QWidget* TFm_HisInterfaceSet::linkPage(Link& link, const QStringList& names, QPushButton*& test, QPushButton*& save,
                                       void (TFm_HisInterfaceSet::*onTest)(), void (TFm_HisInterfaceSet::*onSave)()) {
    auto* page = new QWidget(Pages);
    page->setObjectName(names[7]);
    auto* column = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    column->addLayout(form);
    // Addresses of the link's members, so the loop can create each edit and store it in the link.
    QLineEdit** edits[] = {&link.server, &link.database, &link.user, &link.password};
    const char* labels[] = {"Server:", "Database:", "User:", "Password:"};
    for (int i = 0; i < 4; ++i) {
        *edits[i] = new QLineEdit(page);
        (*edits[i])->setObjectName(names[i]);
        (*edits[i])->setMaximumWidth(320);
        form->addRow(QLatin1String(labels[i]), *edits[i]);
    }
    link.password->setEchoMode(QLineEdit::Password);
    link.enabled = new QCheckBox(QStringLiteral("是否启用"), page);
    link.enabled->setObjectName(names[4]);
    form->addRow(QString(), link.enabled);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    test = ui::rowButton(buttons, this, qPrintable(names[5]), QStringLiteral("测试连接"), onTest);
    save = ui::rowButton(buttons, this, qPrintable(names[6]), QStringLiteral("确定"), onSave);
    buttons->addStretch();
    column->addStretch();
    QPushButton* testButton = test;
    // toggled also fires when code sets the box, so loadLink enables the button for a link stored
    // as enabled.
    connect(link.enabled, &QCheckBox::toggled, testButton, &QPushButton::setEnabled);
    // The new box is unticked and has emitted nothing yet, so the matching state is set by hand.
    testButton->setEnabled(false);
    return page;
}

void TFm_HisInterfaceSet::loadLink(Link& link) {
    db::Query q;
    bool ok = false;
    if (DMod->db->Query(q, QStringLiteral("select * from EMR_InterfaceConfig where BH = ?"), true, {link.bh}, &ok) > 0) {
        q.first();
        link.server->setText(q.field(QStringLiteral("Server")).toString());
        link.database->setText(q.field(QStringLiteral("DataBase")).toString());
        link.user->setText(q.field(QStringLiteral("User")).toString());
        link.password->setText(q.field(QStringLiteral("PassWord")).toString());
        link.enabled->setChecked(q.field(QStringLiteral("ZT")).toBool());
    }
    // Taken even when no row was found, so an untouched empty form does not count as changed.
    link.stored = link.values();
}

// One entry per data row from the two editable columns: table T with field F gives "T|F". The
// heading row is left out.
QStringList TFm_HisInterfaceSet::mapping() const {
    QStringList cells;
    for (int row = 1; row < AdvStringGrid1->rowCount(); ++row)
        cells << AdvStringGrid1->cell(4, row) + QLatin1Char('|') + AdvStringGrid1->cell(5, row);
    return cells;
}

// Checking one grid is enough: the mapping of a tab left earlier was saved or dropped in
// AdvOfficeTabSet1Change.
bool TFm_HisInterfaceSet::HasChanges() const {
    return mapping() != storedMapping_ || lis_.values() != lis_.stored || pacs_.values() != pacs_.stored;
}

// Saves only the parts that differ and stops at the first failure. Parts saved by then have
// renewed their snapshots, so another try takes up just the rest.
bool TFm_HisInterfaceSet::SaveChanges() {
    if (mapping() != storedMapping_ && !saveMapping()) return false;
    for (Link* link : {&lis_, &pacs_})
        if (link->values() != link->stored && !saveLink(*link)) return false;
    return true;
}

// The tab bar has already moved when its signal arrives, so a switch the user cancels, or whose
// save fails, has to be undone here.
void TFm_HisInterfaceSet::AdvOfficeTabSet1Change(int tab) {
    // The grid is about to show another table's mapping.
    if (shownTab_ >= 0 && tab != shownTab_ && mapping() != storedMapping_ &&
        !AskToSave(AdvOfficeTabSet1->tabText(shownTab_), [this] { return saveMapping(); })) {
        // Without the blocker, moving back would emit currentChanged and enter this method again.
        const QSignalBlocker quiet(AdvOfficeTabSet1);
        AdvOfficeTabSet1->setCurrentIndex(shownTab_);
        return;
    }
    shownTab_ = tab;
    // Tabs 0 to 3 show the grid, 4 the LIS form and 5 the PACS form.
    Pages->setCurrentIndex(tab <= 3 ? HisPage : tab == 4 ? LisPage : PacsPage);
    // Importing is offered on tabs 0 to 2; tab 3 only has a mapping to save. The password choice
    // belongs to the users tab.
    btn1->setVisible(tab < 3);
    chk1->setVisible(tab < 3);
    chk2->setVisible(tab == 2);
    // Loading moves the current cell; that is no choice of the user's.
    loading_ = true;
    his_->LoadMapping(THisInterface::SystemTable(tab), AdvStringGrid1);
    loading_ = false;
    // Taken after the load, so later edits are measured against what the table's mapping shows
    // now.
    storedMapping_ = mapping();
}

void TFm_HisInterfaceSet::AdvStringGrid1SelectCell(int col, int row) {
    // Emptied first, so an early return cannot leave the previous cell's list behind.
    AdvStringGrid1->setComboItems({});
    if (loading_ || row < 1) return;
    if (col == 4) {
        AdvStringGrid1->setComboItems(his_->TableNames);
    } else if (col == 5) {
        // The field list depends on the table named in column 4 of the same row, so that cell must
        // be filled first.
        const QString table = AdvStringGrid1->cell(4, row).trimmed();
        if (table.isEmpty()) return say(QStringLiteral("请先选择表"));
        his_->LoadFieldNames(table);
        AdvStringGrid1->setComboItems(his_->FieldNames);
    }
}

void TFm_HisInterfaceSet::btn1Click() {
    // The passwords of a users import take a while to hash: show how far it is.
    QProgressDialog progress(QStringLiteral("正在加密用户口令…"), QString(), 0, 1, this);
    progress.setWindowTitle(QStringLiteral("导入用户"));
    progress.setWindowModality(Qt::WindowModal);
    // An import expected to end within half a second shows no progress window.
    progress.setMinimumDuration(500);
    his_->HashProgress = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    };
    const int tab = AdvOfficeTabSet1->currentIndex();
    // chk2 keeps its tick while hidden on other tabs, so it counts only on the users tab.
    const bool ok = his_->ImportTable(tab, chk1->isChecked(), tab == 2 && chk2->isChecked());
    // The callback refers to the local progress dialog and must be gone before this method
    // returns.
    his_->HashProgress = nullptr;
    progress.close();
    if (ok) sayDone(QStringLiteral("导入成功"));
}

void TFm_HisInterfaceSet::Button1Click() {
    if (saveMapping()) sayDone(QStringLiteral("保存成功"));
}

// Shared by the save button, the tab change and the question on leaving. The snapshot is renewed
// only after a successful save, so a failed one still counts as unsaved.
bool TFm_HisInterfaceSet::saveMapping() {
    // say returns nothing; the comma makes false the result.
    if (!his_->HasKeyField(AdvStringGrid1)) return say(QStringLiteral("请选择第一个主键字段！")), false;
    // Uses shownTab_ and not the tab bar's index, because during a tab change the bar already
    // points at the next tab while the grid still shows the old one.
    if (!his_->SaveMapping(shownTab_, AdvStringGrid1)) return false;
    storedMapping_ = mapping();
    return true;
}

void TFm_HisInterfaceSet::Button2Click() { reject(); }

// Tries what is typed in the form now, saved or not.
void TFm_HisInterfaceSet::testLink(const Link& link) {
    QString error;   // never shown: it may name the server's reply about the login
    // The password goes in as typed, since spaces may belong to it; the other three are trimmed.
    const bool ok = OutsideConnection::Open(con, link.server->text().trimmed(), link.database->text().trimmed(),
                                            link.user->text().trimmed(), link.password->text(), &error);
    // Closed after success and failure alike, as the connection serves the test alone.
    con.close();
    if (ok) sayDone(QStringLiteral("连接成功"));
    else say(QStringLiteral("连接失败"));
}

// Updates the link's row, and inserts it when the update matched none, so the first save creates
// the row.
bool TFm_HisInterfaceSet::saveLink(Link& link) {
    db::Connection& main = DMod->db->MainConnection;
    // The order must match the placeholders of both statements: server, database, user, password,
    // enabled as 1 or 0. The key bh is appended last, for the where clause or the last column.
    const QVariantList values{link.server->text().trimmed(), link.database->text().trimmed(),
                              link.user->text().trimmed(), link.password->text(), link.enabled->isChecked() ? 1 : 0};
    db::Query q(&main);
    // USER is a reserved word in SQL, hence the quotes around that column.
    q.setSql(QStringLiteral("update EMR_InterfaceConfig set Server = ?, DataBase = ?, \"user\" = ?, PassWord = ?, ZT = ? "
                            "where BH = ?"));
    q.setValues(values + QVariantList{link.bh});
    bool ok = q.exec();
    // Zero rows with a successful update means the row does not exist yet; after a failed update
    // no insert is tried.
    if (ok && q.rowsAffected() == 0) {
        q.setSql(QStringLiteral("insert into EMR_InterfaceConfig (Server, DataBase, \"user\", PassWord, ZT, BH) "
                                "values (?, ?, ?, ?, ?, ?)"));
        q.setValues(values + QVariantList{link.bh});
        ok = q.exec();
    }
    if (!ok) return say(CEmrError::DbErrorText(q)), false;
    // Reached only after a successful write; HasChanges then stops reporting this link.
    link.stored = link.values();
    return true;
}

// Buttons 3 and 6 serve the LIS link, buttons 1 and 5 the PACS link.
void TFm_HisInterfaceSet::suiButton3Click() { testLink(lis_); }
// The result can be dropped, because saveLink shows the database error itself.
void TFm_HisInterfaceSet::suiButton6Click() { saveLink(lis_); }
void TFm_HisInterfaceSet::suiButton1Click() { testLink(pacs_); }
void TFm_HisInterfaceSet::suiButton5Click() { saveLink(pacs_); }

}  // namespace admin
