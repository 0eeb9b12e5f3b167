/*
 * Shows a table's rows in a list beside a panel of fields and adds, changes and deletes rows, with
 * the table, columns, messages and checks taken from the Spec given by the derived dialog. The
 * dialog is either browsing or editing, switched by SetEditing(). Add and modify fill the panel,
 * set adding_ (and modifiedKey_ for a modification) and call MarkStored(); save() then picks
 * saveNew() or saveModification() by adding_, reloads the list and returns to browsing. The row
 * number BH sits in a hidden last column, from which currentKey() reads it for updates and
 * deletes.
 */
#include "admin/Tfm_OrgSet.h"

#include "admin/WriteAll.h"
#include "core/TDMod.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

// stampText() writes this format into the list and saveModification() reads it back from Edit4, so
// the two must agree. It has no milliseconds, so a modification stores the creation time in whole
// seconds.
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString userName() { return DMod ? DMod->person.XM : QString(); }

QString stampText(const QVariant& v) {
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(kStamp) : v.toString();
}

QLabel* required(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

}  // namespace

Tfm_OrgSet::Tfm_OrgSet(QWidget* owner, Spec spec) : EditingDialog(owner), spec_(std::move(spec)) {
    setObjectName(spec_.objectName);
    setWindowTitle(spec_.caption);
    resize(900, 520);
    auto* row = new QHBoxLayout(this);
    dbgrdh1 = new QTableWidget(this);
    dbgrdh1->setObjectName(QStringLiteral("dbgrdh1"));
    dbgrdh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdh1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrdh1->verticalHeader()->hide();
    // A date and time stays on one line; the list scrolls sideways instead.
    dbgrdh1->setWordWrap(false);
    row->addWidget(dbgrdh1, 1);

    auto* panel = new QVBoxLayout;
    row->addLayout(panel);
    auto* form = new QFormLayout;
    panel->addLayout(form);
    Edit7 = new QLineEdit(this);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    form->addRow(required(spec_.nameLabel, this), Edit7);
    // The box exists even without a ward field, because clearPanel() and suiButton1Click() write
    // to it unconditionally; it is then hidden, since no layout places it.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    if (spec_.wardField) form->addRow(required(QStringLiteral("病区"), this), ComboBox1);
    else ComboBox1->hide();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("地址"), Edit1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(70);
    form->addRow(QStringLiteral("备注"), Memo1);
    Edit2 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    form->addRow(QStringLiteral("最初创建人："), Edit2);
    form->addRow(QStringLiteral("最初创建日期："), Edit4);
    form->addRow(QStringLiteral("最后修改人："), Edit3);
    form->addRow(QStringLiteral("最后修改日期："), Edit5);
    auto* buttons = new QHBoxLayout;
    panel->addLayout(buttons);
    panel->addStretch();
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter in a line edit would otherwise click
        // one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    suiButton1 = button("suiButton1", QStringLiteral("增加"));
    suiButton2 = button("suiButton2", QStringLiteral("修改"));
    suiButton3 = button("suiButton3", QStringLiteral("保存"));
    suiButton4 = button("suiButton4", QStringLiteral("取消"));
    suiButton5 = button("suiButton5", QStringLiteral("删除"));
    suiButton6 = button("suiButton6", QStringLiteral("退出"));
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_OrgSet::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_OrgSet::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_OrgSet::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tfm_OrgSet::suiButton4Click);
    connect(suiButton5, &QPushButton::clicked, this, &Tfm_OrgSet::suiButton5Click);
    connect(suiButton6, &QPushButton::clicked, this, &Tfm_OrgSet::suiButton6Click);
    connect(dbgrdh1, &QTableWidget::currentCellChanged, this, [this] { ShowCurrentRow(); });

    if (spec_.wardField && DMod && DMod->db) {
        db::Query wards;
        if (DMod->db->Query(wards, QStringLiteral("select BQMC from EMR_BQ"), true) > 0)
            for (bool more = wards.first(); more && !wards.eof(); more = wards.next())
                ComboBox1->addItem(wards.field(QStringLiteral("BQMC")).toString());
    }
    RefreshList();
    SetEditing(false);
    WatchFields({Edit7, ComboBox1, Edit1, Memo1, Edit2, Edit4, Edit3, Edit5});
}

// Save and cancel are enabled only while editing, the other buttons only while browsing, so
// adding_ and modifiedKey_ cannot change in the middle of an edit.
void Tfm_OrgSet::SetEditing(bool editing) {
    editing_ = editing;
    suiButton1->setEnabled(!editing);
    suiButton2->setEnabled(!editing);
    suiButton5->setEnabled(!editing);
    suiButton6->setEnabled(!editing);
    suiButton3->setEnabled(editing);
    suiButton4->setEnabled(editing);
    // What was typed stays: the list does not move while a row is edited.
    dbgrdh1->setEnabled(!editing);
}

void Tfm_OrgSet::RefreshList() {
    // Without the blocker setCurrentCell() would run ShowCurrentRow() through currentCellChanged;
    // the panel is filled once, by the call at the end.
    const QSignalBlocker quiet(dbgrdh1);
    dbgrdh1->clear();
    dbgrdh1->setRowCount(0);
    QStringList titles;
    for (const QString& c : spec_.listColumns) titles << c.section(QStringLiteral(" AS "), 1);
    dbgrdh1->setColumnCount(int(titles.size()) + 1);
    // The << appends BH to titles itself, so from here on its size counts the key column too:
    // eight list columns give nine titles, column 8 is hidden, and the loop below also fills it.
    dbgrdh1->setHorizontalHeaderLabels(titles << QStringLiteral("BH"));
    dbgrdh1->setColumnHidden(int(titles.size()) - 1, true);
    if (DMod && DMod->db) {
        db::Query q;
        const QString sql =
            QStringLiteral("SELECT %1,BH FROM %2").arg(spec_.listColumns.join(QLatin1Char(',')), spec_.table);
        if (DMod->db->Query(q, sql, true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                const int r = dbgrdh1->rowCount();
                dbgrdh1->insertRow(r);
                for (int c = 0; c < titles.size(); ++c) {
                    const QVariant v = q.field(c).value();
                    const bool stamp = titles[c].endsWith(QStringLiteral("日期"));
                    dbgrdh1->setItem(r, c, new QTableWidgetItem(v.isNull() ? QString() : stamp ? stampText(v) : v.toString()));
                }
            }
    }
    // Each column as wide as its longest text or title, so nothing is cut.
    dbgrdh1->resizeColumnsToContents();
    if (dbgrdh1->rowCount() > 0) dbgrdh1->setCurrentCell(0, 0);
    ShowCurrentRow();
}

QString Tfm_OrgSet::currentCell(int column) const {
    const int r = dbgrdh1->currentRow();
    if (r < 0) return {};
    const QTableWidgetItem* item = dbgrdh1->item(r, column);
    return item ? item->text() : QString();
}

QString Tfm_OrgSet::currentKey() const { return currentCell(dbgrdh1->columnCount() - 1); }

void Tfm_OrgSet::ShowCurrentRow() {
    // With an empty table there is no current row and the panel is left as it is.
    if (dbgrdh1->currentRow() < 0) return;
    // The list's columns: name, [ward,] address, creator, created, modifier, modified, remarks.
    const int w = spec_.wardField ? 1 : 0;
    Edit7->setText(currentCell(0));
    // The stored ward shows even when the ward list lacks it.
    if (spec_.wardField) ComboBox1->setEditText(currentCell(1));
    // With a ward w is 1, so the address is column 2, creator 3, created 4, modifier 5, modified 6
    // and remarks 7; without one each index is one lower.
    Edit1->setText(currentCell(1 + w));
    Edit4->setText(currentCell(3 + w));
    Edit5->setText(currentCell(5 + w));
    Memo1->setPlainText(currentCell(6 + w));
    // Who created and last changed the row, as stored: a row that names nobody shows nobody.
    Edit2->setText(currentCell(2 + w));
    Edit3->setText(currentCell(4 + w));
}

void Tfm_OrgSet::clearPanel() {
    for (QLineEdit* e : {Edit7, Edit1, Edit2, Edit3, Edit4, Edit5}) e->clear();
    ComboBox1->setEditText(QString());
    Memo1->clear();
}

// A message left empty in the Spec is skipped silently. The return type is void, so callers write
// "return show(...), false" to report and fail in one statement.
void Tfm_OrgSet::show(const Message& m) {
    if (DMod && !m.text.isEmpty()) DMod->ErrorBox.ShowError(m.caption, m.text);
}

void Tfm_OrgSet::suiButton1Click() {
    SetEditing(true);
    Edit7->clear();
    Edit1->clear();
    ComboBox1->setEditText(QString());
    Memo1->clear();
    Edit2->setText(userName());
    Edit3->setText(userName());
    // The dates put into the panel are for display; what saveNew() stores is the moment of saving.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Edit4->setText(today);
    Edit5->setText(today);
    Edit7->setFocus();
    adding_ = true;
    // Marked after the defaults are filled in, so the user name and dates do not count as changes.
    MarkStored();
}

void Tfm_OrgSet::suiButton2Click() {
    if (dbgrdh1->currentRow() < 0) return show(spec_.modifyNone);
    const int w = spec_.wardField ? 1 : 0;
    // Needed because save() leaves the panel blank while the first row is current.
    ShowCurrentRow();
    Edit2->setText(currentCell(2 + w));
    Edit3->setText(currentCell(4 + w));
    // Held for the whole edit: nameTaken() leaves this row out and the update addresses it.
    modifiedKey_ = currentKey();
    SetEditing(true);
    Edit7->setFocus();
    adding_ = false;
    MarkStored();
}

void Tfm_OrgSet::suiButton3Click() { save(); }

bool Tfm_OrgSet::save() {
    if (!DMod || !DMod->db) return false;
    // On failure the panel, the edit state and the list are left alone, so the user can correct
    // the input and save again.
    if (!(adding_ ? saveNew() : saveModification())) return false;
    RefreshList();
    // RefreshList() has just shown the first row, so the fields are emptied after it, not before.
    clearPanel();
    SetEditing(false);
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功"));
    return true;
}

// Only the edit state holds changes: in the browse state the panel shows the list's row.
bool Tfm_OrgSet::HasChanges() const { return editing_ && FieldsChanged(); }

QString Tfm_OrgSet::ChangesName() const {
    const QString typed = Edit7->text().trimmed();
    return !typed.isEmpty() ? typed : windowTitle();
}

bool Tfm_OrgSet::SaveChanges() { return save(); }

// Table and column names cannot be bound as parameters, so they are put into the text from the
// Spec; the name and key are bound. An empty exceptKey means a new row, for which a match on any
// row counts.
bool Tfm_OrgSet::nameTaken(const QString& name, const QString& exceptKey) {
    db::Query q;
    if (exceptKey.isEmpty())
        return DMod->db->Query(q, QStringLiteral("select BH from %1 where %2 = ?").arg(spec_.table, spec_.nameColumn), true,
                               {name}) > 0;
    // The row's own name is no rename.
    return DMod->db->Query(q, QStringLiteral("select BH from %1 where %2 = ? and BH <> ?").arg(spec_.table, spec_.nameColumn),
                           true, {name, exceptKey}) > 0;
}

QString Tfm_OrgSet::wardNumber(const QString& ward) {
    db::Query q;
    // An unlisted ward does not stop a save: BQMC keeps the typed text and BQBH gets this
    // fallback.
    if (DMod->db->Query(q, QStringLiteral("select BH from EMR_BQ where BQMC = ?"), true, {ward}) <= 0) return QStringLiteral("");
    return q.field(QStringLiteral("BH")).toString();
}

bool Tfm_OrgSet::saveNew() {
    const QString name = Edit7->text(), ward = ComboBox1->currentText();
    if (name.isEmpty()) return show(spec_.emptyName), false;
    if (spec_.wardField && ward.isEmpty()) return show(spec_.emptyWard), false;
    if (nameTaken(name, QString())) return show(spec_.duplicate), false;
    db::Query q;
    // append is expected to leave q with a new row opened; if it did not, ok starts false, set()
    // writes nothing and the error branch below is taken.
    spec_.append(q);
    const QDateTime now = QDateTime::currentDateTime();
    bool ok = q.isEditing();
    // After the first setValue() that fails, ok stays false and the rest are skipped, so post() is
    // not tried on a half-filled row.
    const auto set = [&](const char* column, const QVariant& v) {
        ok = ok && q.setValue(QLatin1String(column), v);
    };
    set(spec_.nameColumn.toLatin1().constData(), name);
    if (spec_.wardField) {
        set("BQBH", wardNumber(ward));
        set("BQMC", ward);
    }
    set("CJR", Edit2->text().trimmed());
    set("CJRQ", now);
    set("DZ", Edit1->text().trimmed());
    set("BZ", Memo1->toPlainText().trimmed());
    if (spec_.modifierOnAdd) {
        set("ZHXGR", Edit3->text().trimmed());
        set("ZHXGRQ", now);
    }
    if (!ok || !q.post()) {
        const QString error = CEmrError::DbErrorText(q);
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
        return false;
    }
    return true;
}

bool Tfm_OrgSet::saveModification() {
    const QString name = Edit7->text().trimmed(), ward = ComboBox1->currentText().trimmed();
    if (spec_.emptyNameOnModify && Edit7->text().isEmpty()) return show(spec_.emptyName), false;
    if (nameTaken(name, modifiedKey_)) return show(spec_.duplicate), false;
    // Edit4 holds a full stamp from the list or a text typed by hand: a day without a time fails
    // the first format and becomes 00:00:00 of that day through the second. Other text, empty
    // included, stops the save at the check below.
    const QDateTime created = QDateTime::fromString(Edit4->text().trimmed(), kStamp).isValid()
                                  ? QDateTime::fromString(Edit4->text().trimmed(), kStamp)
                                  : QDateTime(QDate::fromString(Edit4->text().trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!created.isValid()) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("最初创建日期不是有效的日期时间！"));
        return false;
    }
    // sets and values grow in step, one value for each question mark, and modifiedKey_ goes last
    // for the where clause. With a ward that is nine columns and ten values.
    QStringList sets{spec_.nameColumn + QStringLiteral(" = ?")};
    QVariantList values{name};
    if (spec_.wardField) {
        sets << QStringLiteral("BQBH = ?") << QStringLiteral("BQMC = ?");
        values << wardNumber(ward) << ward;
    }
    sets << QStringLiteral("DZ = ?") << QStringLiteral("BZ = ?") << QStringLiteral("CJR = ?") << QStringLiteral("CJRQ = ?")
         << QStringLiteral("ZHXGR = ?") << QStringLiteral("ZHXGRQ = ?");
    // The modifier written is userName(), not the text in Edit3, which was filled with the
    // previous one.
    values << Edit1->text().trimmed() << Memo1->toPlainText().trimmed() << Edit2->text().trimmed() << created << userName()
           << QDateTime::currentDateTime() << modifiedKey_;
    db::Query q;
    bool ok = false;
    // In place: the number stays, and a failed update leaves the stored row as it was.
    DMod->db->Query(q, QStringLiteral("update %1 set %2 where BH = ?").arg(spec_.table, sets.join(QStringLiteral(", "))), false,
                    values, &ok);
    if (!ok) ShowStatementError(q);
    return ok;
}

void Tfm_OrgSet::suiButton4Click() { SetEditing(false); }

void Tfm_OrgSet::suiButton5Click() {
    if (!DMod || !DMod->db) return;
    // A row with an empty name is treated like no row; askBeforeEmptyDelete then decides between
    // showing deleteNone and returning silently.
    const bool none = dbgrdh1->currentRow() < 0 || currentCell(0).isEmpty();
    if (none && !spec_.askBeforeEmptyDelete) return;
    // Refused before the question: nothing is asked that cannot be done.
    if (!none && spec_.uses &&
        DataUse::Refuse(QStringLiteral("提示"), spec_.usedSubject, spec_.uses(currentKey(), currentCell(0))))
        return;
    if (none) {
        // Nothing to ask about.
        show(spec_.deleteNone);
    } else {
        if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), DeleteQuestion(spec_.kind, currentCell(0)))) return;
        db::Query q;
        bool ok = false;
        DMod->db->Query(q, QStringLiteral("delete from %1 where BH = ?").arg(spec_.table), false, {currentKey()}, &ok);
        if (!ok) ShowStatementError(q);
        // Reloaded after a failed delete as well, so the list shows what the table holds.
        RefreshList();
    }
    SetEditing(false);
}

void Tfm_OrgSet::suiButton6Click() { close(); }

QString Tfm_OrgSet::DeleteQuestion(const QString& kind, const QString& name) {
    return QStringLiteral("您是否真的要删除%1“%2”?").arg(kind, name);
}

}  // namespace admin
