/*
 * Edits one drug entry of EMR_YAOPINLIST. The constructor builds the fields and, given an entry
 * ID, fills them from that row. SaveChanges and Button3Click both go through save(), which refuses
 * a blank or already used name before it writes. An empty EntryID is what makes save() insert
 * instead of update, so that member decides the outcome of every save.
 */
#include "admin/Tfm_YaoPinListEdt.h"

#include "admin/Duplicate.h"
#include "admin/WriteAll.h"
#include "core/DictionaryInitials.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace admin {

Tfm_YaoPinListEdt::Tfm_YaoPinListEdt(QWidget* owner, const QString& entryId, const QString& directoryId)
    : DictionaryEntryEditor(owner, QStringLiteral("fm_YaoPinListEdt"), QStringLiteral("药品信息编辑"), {520, 420}),
      EntryID(entryId),
      DirectoryID(directoryId) {
    DBAdvEdit1 = addLineField(QStringLiteral("名  称："), QStringLiteral("DBAdvEdit1"), 60);
    DBAdvEdit2 = addLineField(QStringLiteral("拼  音："), QStringLiteral("DBAdvEdit2"), 60);
    addTextAndButtons([this](QHBoxLayout* row) {
        Button3 = ui::rowButton(row, this, "Button3", QStringLiteral("保存后新增"), &Tfm_YaoPinListEdt::Button3Click);
    });
    // Connected before the row is loaded, which is why the load below has to silence the name
    // field while it sets the text.
    DictionaryInitials::Follow(DBAdvEdit1, DBAdvEdit2);
    db::Query q;
    if (!EntryID.isEmpty() && DMod && DMod->db &&
        DMod->db->Query(q, QStringLiteral("select * from EMR_YAOPINLIST where id = ?"), true, {EntryID.toInt()}) > 0) {
        const QSignalBlocker block(DBAdvEdit1);  // the stored initials are shown as stored
        DBAdvEdit1->setText(q.field(QStringLiteral("Name_CN")).toString());
        DBAdvEdit2->setText(q.field(QStringLiteral("Name_CNPY")).toString());
        DBMemo1->setPlainText(q.field(QStringLiteral("Content")).toString());
    }
    // Comes after the fields are filled, so that loading a stored entry does not count as typing.
    WatchFields({DBAdvEdit1, DBAdvEdit2, DBMemo1});
}

bool Tfm_YaoPinListEdt::SaveChanges() {
    if (!save()) return false;
    accept();
    return true;
}

bool Tfm_YaoPinListEdt::save() {
    // The trimmed text is tested, so a name made of spaces is refused like an empty one.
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
    // A new entry gets the directory ID plus a semicolon in allpara, so directory 12 gives "12;".
    // The update branch leaves allpara alone: editing an entry does not move it to another
    // directory.
    const bool saved = WriteAll(QStringLiteral("EMR_YAOPINLIST"), [&] {
        // A new entry is filed under the window's directory.
        if (EntryID.isEmpty())
            return Statements{{QStringLiteral("insert into EMR_YAOPINLIST (allpara, name_cn, name_cnpy, content)"
                                              " values (?, ?, ?, ?)"),
                               {DirectoryID + QLatin1Char(';'), DBAdvEdit1->text(), DictionaryInitials::Stored(DBAdvEdit2->text()), DBMemo1->toPlainText()}}};
        return Statements{{QStringLiteral("update EMR_YAOPINLIST set name_cn = ?, name_cnpy = ?, content = ? where id = ?"),
                           {DBAdvEdit1->text(), DictionaryInitials::Stored(DBAdvEdit2->text()), DBMemo1->toPlainText(), EntryID.toInt()}}};
    });
    if (saved) DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功"));
    return saved;
}

// Stores the entry, then turns the window into one for a new entry. If save() refuses, nothing is
// cleared and the typed text stays. Clearing EntryID makes the next save an insert under the same
// DirectoryID, even when the window was opened on an existing entry.
void Tfm_YaoPinListEdt::Button3Click() {
    if (!save()) return;
    EntryID.clear();
    DBAdvEdit1->clear();
    DBAdvEdit2->clear();
    DBMemo1->clear();
    DBAdvEdit1->setFocus();
    // Last on purpose: the emptied fields become the stored state, so clearing them is not taken
    // for a change.
    MarkStored();
}

}  // namespace admin
