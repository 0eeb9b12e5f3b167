#include "admin/Tfm_YaoPinListEdt.h"

#include "admin/Duplicate.h"
#include "core/Pyjm.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

Tfm_YaoPinListEdt::Tfm_YaoPinListEdt(QWidget* owner, const QString& entryId, const QString& directoryId)
    : EditingDialog(owner), EntryID(entryId), DirectoryID(directoryId) {
    setObjectName(QStringLiteral("fm_YaoPinListEdt"));
    setWindowTitle(QStringLiteral("药品信息编辑"));
    resize(520, 420);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    DBAdvEdit1 = new QLineEdit(this);
    DBAdvEdit1->setObjectName(QStringLiteral("DBAdvEdit1"));
    DBAdvEdit1->setMaxLength(60);
    form->addRow(QStringLiteral("名  称："), DBAdvEdit1);
    DBAdvEdit2 = new QLineEdit(this);
    DBAdvEdit2->setObjectName(QStringLiteral("DBAdvEdit2"));
    DBAdvEdit2->setMaxLength(60);
    form->addRow(QStringLiteral("拼  音："), DBAdvEdit2);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(DBMemo1, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    Button1 = ui::rowButton(buttons, this, "Button1", QStringLiteral("保  存"), &Tfm_YaoPinListEdt::Button1Click);
    Button3 = ui::rowButton(buttons, this, "Button3", QStringLiteral("保存后新增"), &Tfm_YaoPinListEdt::Button3Click);
    Button2 = ui::rowButton(buttons, this, "Button2", QStringLiteral("退  出"), &Tfm_YaoPinListEdt::Button2Click);
    connect(DBAdvEdit1, &QLineEdit::textChanged, this,
            [this](const QString& t) { DBAdvEdit2->setText(Pyjm().PyjmOfText(t.trimmed())); });
    db::Query q;
    if (!EntryID.isEmpty() && DMod && DMod->db &&
        DMod->db->Query(q, QStringLiteral("select * from EMR_YAOPINLIST where id = ?"), true, {EntryID.toInt()}) > 0) {
        const QSignalBlocker block(DBAdvEdit1);  // the stored initials are shown as stored
        DBAdvEdit1->setText(q.field(QStringLiteral("Name_CN")).toString());
        DBAdvEdit2->setText(q.field(QStringLiteral("Name_CNPY")).toString());
        DBMemo1->setPlainText(q.field(QStringLiteral("Content")).toString());
    }
    WatchFields({DBAdvEdit1, DBAdvEdit2, DBMemo1});
}

QString Tfm_YaoPinListEdt::ChangesName() const {
    const QString name = DBAdvEdit1->text().trimmed();
    return name.isEmpty() ? windowTitle() : name;
}

bool Tfm_YaoPinListEdt::SaveChanges() {
    if (!save()) return false;
    accept();
    return true;
}

bool Tfm_YaoPinListEdt::save() {
    if (DBAdvEdit1->text().trimmed().isEmpty()) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("名称不能为空"));
        return false;
    }
    // One entry per drug: the viewers would list a second of the same name as another drug.
    if (Duplicate::Refuse(QStringLiteral("提示"),
                          EntryID.isEmpty() ? QStringLiteral("select id from EMR_YAOPINLIST where name_cn = ?")
                                            : QStringLiteral("select id from EMR_YAOPINLIST where name_cn = ? and id <> ?"),
                          EntryID.isEmpty() ? QVariantList{DBAdvEdit1->text()} : QVariantList{DBAdvEdit1->text(), EntryID.toInt()},
                          QStringLiteral("该药品名称已存在,请返回更改！")))
        return false;
    return WriteAll(QStringLiteral("EMR_YAOPINLIST"), [&] {
        // A new entry is filed under the window's directory.
        if (EntryID.isEmpty())
            return Statements{{QStringLiteral("insert into EMR_YAOPINLIST (allpara, name_cn, name_cnpy, content)"
                                              " values (?, ?, ?, ?)"),
                               {DirectoryID + QLatin1Char(';'), DBAdvEdit1->text(), DBAdvEdit2->text(), DBMemo1->toPlainText()}}};
        return Statements{{QStringLiteral("update EMR_YAOPINLIST set name_cn = ?, name_cnpy = ?, content = ? where id = ?"),
                           {DBAdvEdit1->text(), DBAdvEdit2->text(), DBMemo1->toPlainText(), EntryID.toInt()}}};
    });
}

void Tfm_YaoPinListEdt::Button1Click() { SaveChanges(); }

void Tfm_YaoPinListEdt::Button3Click() {
    if (!save()) return;
    EntryID.clear();
    DBAdvEdit1->clear();
    DBAdvEdit2->clear();
    DBMemo1->clear();
    DBAdvEdit1->setFocus();
    MarkStored();
}

void Tfm_YaoPinListEdt::Button2Click() { reject(); }

}  // namespace admin
