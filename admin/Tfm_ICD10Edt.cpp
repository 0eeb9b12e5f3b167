/*
 * Edits one row of the ICD-10 dictionary: a big kind, a kind or a code, each on its own page of
 * one dialog. The constructor chosen and the level select the page, and an empty Key means a new
 * row. build() creates the fields, FormCreate fills them from the database, and SaveChanges sends
 * them to the save method of the same row type. Each save method checks the input, refuses
 * duplicates, then inserts or updates and leaves the row's key in SavedKey, which the caller reads
 * after OK.
 */
#include "admin/Tfm_ICD10Edt.h"

#include "admin/Duplicate.h"
#include "admin/WriteAll.h"
#include "core/DictionaryInitials.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示");

// The form's parent widget is its page, so the box is created as a child of that page.
QLineEdit* field(QFormLayout* form, const QString& label, const char* name, int length) {
    auto* e = new QLineEdit(form->parentWidget());
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    form->addRow(label, e);
    return e;
}

// Pages are numbered in the order they are created: 0 for the big kind, 1 for the kind, 2 for the
// code. FormCreate chooses by these numbers, so the order of the calls matters.
QFormLayout* page(QStackedWidget* book) {
    auto* w = new QWidget(book);
    book->addWidget(w);
    return new QFormLayout(w);
}

// Data that is not in the list gives index -1, which leaves the box without a choice; saveCode
// then treats it as not filled in.
void select(QComboBox* box, const QString& data) { box->setCurrentIndex(box->findData(data)); }

// Text made only of spaces counts as empty.
bool blank(const QLineEdit* e) { return e->text().trimmed().isEmpty(); }

}  // namespace

// Level 0 means a big kind with its code as key; a higher level means a kind with its ID as key,
// placed under parentId within bigKindCode.
Tfm_ICD10Edt::Tfm_ICD10Edt(QWidget* owner, const QString& bigKindCode, const QString& key, int level,
                           const QString& parentId)
    : EditingDialog(owner), mode(TreeItem), Key(key), Level(level), ParentID(parentId), BigKindCode(bigKindCode) {
    build();
}

// Level and the tree members play no part for a code: mode is tested before Level wherever the row
// type matters.
Tfm_ICD10Edt::Tfm_ICD10Edt(QWidget* owner, const QString& codeId)
    : EditingDialog(owner), mode(Code), Key(codeId), Level(0) {
    build();
}

void Tfm_ICD10Edt::build() {
    setObjectName(QStringLiteral("fm_ICD10Edt"));
    setWindowTitle(QStringLiteral("ICD10编辑"));
    auto* column = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    column->addWidget(Notebook1);
    // The boxes take what their columns hold.
    QFormLayout* big = page(Notebook1);
    DBAdvEdit1 = field(big, QStringLiteral("类型编码:"), "DBAdvEdit1", 20);
    DBAdvEdit2 = field(big, QStringLiteral("类型名称:"), "DBAdvEdit2", 20);
    QFormLayout* kind = page(Notebook1);
    DBAdvEdit4 = field(kind, QStringLiteral("类型名称:"), "DBAdvEdit4", 60);
    DBAdvEdit5 = field(kind, QStringLiteral("拼    音:"), "DBAdvEdit5", 20);
    DBAdvEdit3 = field(kind, QStringLiteral("ICD范围:"), "DBAdvEdit3", 50);
    QFormLayout* code = page(Notebook1);
    DBAdvEdit6 = field(code, QStringLiteral("ICD10编码:"), "DBAdvEdit6", 20);
    DBAdvEdit7 = field(code, QStringLiteral("ICD10名称:"), "DBAdvEdit7", 200);
    DBAdvEdit8 = field(code, QStringLiteral("首拼音:"), "DBAdvEdit8", 50);
    AdvDBLookupComboBox1 = new QComboBox(this);
    AdvDBLookupComboBox1->setObjectName(QStringLiteral("AdvDBLookupComboBox1"));
    code->addRow(QStringLiteral("一级类型:"), AdvDBLookupComboBox1);
    AdvDBLookupComboBox2 = new QComboBox(this);
    AdvDBLookupComboBox2->setObjectName(QStringLiteral("AdvDBLookupComboBox2"));
    code->addRow(QStringLiteral("二级类型:"), AdvDBLookupComboBox2);
    // A kind's name ("损伤、中毒和外因的某些其他后果") is shown whole; the dialog widens to it.
    for (QComboBox* box : {AdvDBLookupComboBox1, AdvDBLookupComboBox2})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    Button1 = ui::rowButton(buttons, this, "Button1", QStringLiteral("保  存"), &Tfm_ICD10Edt::Button1Click);
    Button2 = ui::rowButton(buttons, this, "Button2", QStringLiteral("退  出"), &Tfm_ICD10Edt::Button2Click);
    // From here on the initials box follows the name box. FormCreate has to hold back the name
    // boxes' signals while it loads a stored row.
    DictionaryInitials::Follow(DBAdvEdit4, DBAdvEdit5);
    DictionaryInitials::Follow(DBAdvEdit7, DBAdvEdit8);
    // Connected before FormCreate, so filling the first box there already runs listKinds.
    connect(AdvDBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this] { listKinds(); });
    // Runs once the fields exist, and before WatchFields, so the stored values are in place when
    // the watching starts.
    FormCreate();
    WatchFields({Notebook1});
}

void Tfm_ICD10Edt::FormCreate() {
    // Without a database the dialog opens with empty fields, and SaveChanges refuses to save.
    if (!DMod || !DMod->db) return;
    db::Query q;
    // A stored row is shown as it is stored: its initials are not made again.
    const QSignalBlocker b4(DBAdvEdit4), b7(DBAdvEdit7);
    // Only the two name boxes are blocked above; the first type box still signals, which refills
    // the second.
    if (mode == Code) {
        Notebook1->setCurrentIndex(2);
        if (DMod->db->Query(q, QStringLiteral("select BigKindCode, BigKindName from EMR_ICD10BIGKIND order by BigKindCode"), true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                AdvDBLookupComboBox1->addItem(q.field(1).toString(), q.field(0).toString());
        // The first item added to an empty combo box becomes current by itself. Going back to -1
        // makes a new code start without a type, so the user has to choose one.
        AdvDBLookupComboBox1->setCurrentIndex(-1);
        if (!Key.isEmpty() && DMod->db->Query(q, QStringLiteral("select * from EMR_ICD10 where ID = ?"), true, {Key.toInt()}) > 0) {
            DBAdvEdit6->setText(q.field(QStringLiteral("ICD10")).toString());
            DBAdvEdit7->setText(q.field(QStringLiteral("ICD10Name")).toString());
            DBAdvEdit8->setText(q.field(QStringLiteral("ICD10HeadPY")).toString());
            select(AdvDBLookupComboBox1, q.field(QStringLiteral("BigKindCode")).toString());
            // Choosing the big kind normally fills the second box through the signal, but a code
            // missing from the list leaves the index at -1 and sends none. The explicit call
            // covers both cases, and it must come before the kind is selected, since select()
            // finds only listed items.
            listKinds();
            select(AdvDBLookupComboBox2, q.field(QStringLiteral("KindID")).toString());
        }
    } else if (Level == 0) {
        Notebook1->setCurrentIndex(0);
        // With an empty Key nothing is read and the code box stays writable, so a new big kind can
        // be given its code.
        if (!Key.isEmpty() &&
            DMod->db->Query(q, QStringLiteral("select * from EMR_ICD10BIGKIND where BIGKINDCODE = ?"), true, {Key}) > 0) {
            DBAdvEdit1->setText(q.field(QStringLiteral("BigKindCode")).toString());
            DBAdvEdit2->setText(q.field(QStringLiteral("BigKindName")).toString());
        }
        // Kinds and codes name their big kind by its code: a stored one keeps it.
        DBAdvEdit1->setReadOnly(!Key.isEmpty());
    } else {
        Notebook1->setCurrentIndex(1);
        if (!Key.isEmpty() && DMod->db->Query(q, QStringLiteral("select * from EMR_ICD10kind where ID = ?"), true, {Key.toInt()}) > 0) {
            DBAdvEdit4->setText(q.field(QStringLiteral("KindName")).toString());
            DBAdvEdit5->setText(q.field(QStringLiteral("KindHeadPy")).toString());
            DBAdvEdit3->setText(q.field(QStringLiteral("ICDRange")).toString());
        }
    }
}

// Refills the second box with the kinds of the chosen big kind, sub-kinds included, since the
// query does not look at the level. The earlier choice survives if it is in the new list: kind 12
// stays when the same big kind is listed again, and is dropped for one that does not have it.
void Tfm_ICD10Edt::listKinds() {
    const QString kept = AdvDBLookupComboBox2->currentData().toString();
    AdvDBLookupComboBox2->clear();
    // A query object of its own, because FormCreate calls this while it is still reading fields
    // from its open row.
    db::Query q;
    // With no big kind chosen the query is skipped and the second box stays empty.
    if (DMod && DMod->db && AdvDBLookupComboBox1->currentIndex() >= 0 &&
        DMod->db->Query(q, QStringLiteral("select id, KindName from EMR_ICD10kind where Bigkindcode = ? order by id"), true,
                        {AdvDBLookupComboBox1->currentData().toString()}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            AdvDBLookupComboBox2->addItem(q.field(1).toString(), q.field(0).toString());
    select(AdvDBLookupComboBox2, kept);
}

// Checks the fields, then the code's uniqueness, then writes. Each refusal returns false before
// SavedKey is touched.
bool Tfm_ICD10Edt::saveCode() {
    // The first field left empty is named, so the administrator knows what is missing.
    const std::pair<bool, const char*> missing[] = {{blank(DBAdvEdit6), "ICD10编码"},
                                                    {blank(DBAdvEdit7), "ICD10名称"},
                                                    {AdvDBLookupComboBox1->currentText().isEmpty(), "一级类型"},
                                                    {AdvDBLookupComboBox2->currentText().isEmpty(), "二级类型"}};
    // Only the first gap is reported, in the order of the fields on the page.
    for (const auto& [empty, label] : missing)
        if (empty) {
            DMod->ErrorBox.ShowError(kNotice, QStringLiteral("信息填写不完整：请填写") + QString::fromUtf8(label));
            return false;
        }
    // One row per code: A09.0 twice would be found twice by every look-up.
    if (Duplicate::Refuse(kNotice, Key.isEmpty() ? QStringLiteral("select ID from EMR_ICD10 where ICD10 = ?")
                            : QStringLiteral("select ID from EMR_ICD10 where ICD10 = ? and ID <> ?"),
              Key.isEmpty() ? QVariantList{DBAdvEdit6->text().trimmed()} : QVariantList{DBAdvEdit6->text().trimmed(), Key.toInt()},
              QStringLiteral("该ICD10编码已存在,请返回更改！")))
        return false;
    // The order is that of the columns after ID in both statements: code, name, initials, kind,
    // big kind. The insert has six placeholders for these five values; the sixth is the ID in
    // front, which InsertNextKey supplies. The update appends the ID at the end, for its where
    // clause. The code is trimmed just as in the duplicate check, so what was compared is what is
    // stored.
    const QVariantList values{DBAdvEdit6->text().trimmed(), DBAdvEdit7->text(), DictionaryInitials::Stored(DBAdvEdit8->text()),
                              AdvDBLookupComboBox2->currentData().toInt(), AdvDBLookupComboBox1->currentData().toString()};
    if (Key.isEmpty()) {
        int id = 0;
        if (!InsertNextKey(QStringLiteral("EMR_ICD10"), QStringLiteral("ID"),
                           QStringLiteral("insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode)"
                                          " values (?, ?, ?, ?, ?, ?)"),
                           values, &id))
            return false;
        SavedKey = QString::number(id);
        return true;
    }
    // Set before the write is known to succeed; callers read it only after the dialog was
    // accepted, which needs a true result.
    SavedKey = Key;
    return WriteAll(QStringLiteral("EMR_ICD10"), [&] {
        return Statements{{QStringLiteral("update EMR_ICD10 set ICD10 = ?, ICD10Name = ?, ICD10HeadPY = ?, KindID = ?,"
                                          " BigKindCode = ? where ID = ?"),
                           values + QVariantList{Key.toInt()}}};
    });
}

bool Tfm_ICD10Edt::saveBigKind() {
    if (blank(DBAdvEdit1) || blank(DBAdvEdit2)) {
        DMod->ErrorBox.ShowError(kNotice, QStringLiteral("类型编码或类型名称不能为空"));
        return false;
    }
    // Only a new row needs this check, as the code of a stored one is read-only.
    if (Key.isEmpty() && Duplicate::Refuse(kNotice, QStringLiteral("select BigKindCode from EMR_ICD10BIGKIND where BigKindCode = ?"),
                               {DBAdvEdit1->text()}, QStringLiteral("该类型编码已存在,请返回更改！")))
        return false;
    // The row itself is left out of the comparison, so saving an unchanged name is allowed. For a
    // new row the typed code takes that place; the check above has just shown it to be unused, so
    // no stored row is skipped.
    if (Duplicate::Refuse(kNotice, QStringLiteral("select BigKindCode from EMR_ICD10BIGKIND where BigKindName = ? and BigKindCode <> ?"),
              {DBAdvEdit2->text(), Key.isEmpty() ? DBAdvEdit1->text() : Key}, QStringLiteral("该类型名称已存在,请返回更改！")))
        return false;
    SavedKey = Key.isEmpty() ? DBAdvEdit1->text() : Key;
    // The update writes the name alone and finds the row by its code, so kinds and codes that
    // refer to the big kind keep their link.
    return WriteAll(QStringLiteral("EMR_ICD10BIGKIND"), [&] {
        if (Key.isEmpty())
            return Statements{{QStringLiteral("insert into EMR_ICD10BIGKIND (BigKindCode, BigKindName) values (?, ?)"),
                               {DBAdvEdit1->text(), DBAdvEdit2->text()}}};
        return Statements{{QStringLiteral("update EMR_ICD10BIGKIND set BigKindName = ? where BigKindCode = ?"),
                           {DBAdvEdit2->text(), Key}}};
    });
}

bool Tfm_ICD10Edt::saveKind() {
    // The initials may stay empty; name and range may not.
    if (blank(DBAdvEdit4) || blank(DBAdvEdit3)) {
        DMod->ErrorBox.ShowError(kNotice, QStringLiteral("类型名称或ICD范围不能为空"));
        return false;
    }
    // Beside its siblings: the kinds of the same parent in the same big kind.
    if (Duplicate::Refuse(kNotice, QStringLiteral("select id from EMR_ICD10kind where KindName = ? and parentid = ? and Bigkindcode = ? and id <> ?"),
              {DBAdvEdit4->text(), ParentID, BigKindCode, Key.isEmpty() ? -1 : Key.toInt()},
              QStringLiteral("该类型名称已存在,请返回更改！")))
        return false;
    // Level and parent are written on insert only. A child added below kind 7 of level 1 is stored
    // with parentid 7 and thelevel 2, while the update touches name, initials and range and so
    // leaves the kind where it is in the tree.
    if (Key.isEmpty()) {
        int id = 0;
        if (!InsertNextKey(QStringLiteral("EMR_ICD10kind"), QStringLiteral("id"),
                           QStringLiteral("insert into EMR_ICD10kind (id, KindName, kindheadpy, ICDRANGE, parentid,"
                                          " Bigkindcode, thelevel) values (?, ?, ?, ?, ?, ?, ?)"),
                           {DBAdvEdit4->text(), DictionaryInitials::Stored(DBAdvEdit5->text()), DBAdvEdit3->text(), ParentID, BigKindCode, Level}, &id))
            return false;
        SavedKey = QString::number(id);
        return true;
    }
    SavedKey = Key;
    return WriteAll(QStringLiteral("EMR_ICD10kind"), [&] {
        return Statements{{QStringLiteral("update EMR_ICD10kind set KindName = ?, kindheadpy = ?, ICDRANGE = ? where id = ?"),
                           {DBAdvEdit4->text(), DictionaryInitials::Stored(DBAdvEdit5->text()), DBAdvEdit3->text(), Key.toInt()}}};
    });
}

QString Tfm_ICD10Edt::ChangesName() const {
    // The code, or the kind's name, as typed.
    const QLineEdit* named = mode == Code ? DBAdvEdit6 : Level == 0 ? DBAdvEdit2 : DBAdvEdit4;
    // Falls back on the window title, so the result is not blank while the field is still empty.
    return named->text().trimmed().isEmpty() ? windowTitle() : named->text().trimmed();
}

// Chooses the save method by the same test that chose the page in FormCreate; the two must stay in
// step, or fields of a hidden page would be written.
bool Tfm_ICD10Edt::SaveChanges() {
    if (!DMod || !DMod->db) return false;
    const bool saved = mode == Code ? saveCode() : Level == 0 ? saveBigKind() : saveKind();
    if (saved) {
        // Reached only after a successful write, so an accepted dialog means that the row is
        // stored and SavedKey names it.
        MarkStored();
        DMod->ErrorBox.ShowInfo(kNotice, QStringLiteral("保存成功"));
        accept();
    }
    return saved;
}

// A refused or failed save keeps the dialog open with what was typed.
void Tfm_ICD10Edt::Button1Click() { SaveChanges(); }

void Tfm_ICD10Edt::Button2Click() { reject(); }

}  // namespace admin
