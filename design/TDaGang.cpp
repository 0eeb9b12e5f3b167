/*
 * Keeps a template's outline headings in two forms: as tagged text runs in the page and as rows in
 * the database. The constructor reads the permitted names once, and later calls look ids up in
 * that list, so a tag with an id outside it does not count as an outline. The three editing
 * commands change only the page; DaGang follows when OutlinesFromMarks rebuilds it, and the table
 * when SaveOutlines writes it. TemplateNo must be set before loading, rebuilding or saving, since
 * all three use it.
 */
#include "design/TDaGang.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "design/Tfm_DaDanglist.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"

#include <QTextCursor>

namespace {

const QString kNotice = QStringLiteral("提示");

}  // namespace

TDaGang::TDaGang() {
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_DaGangNormal order by id"), true) <= 0) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        NormalDaGang << NormalDaGangDate{q.field(QStringLiteral("id")).toString(),
                                         q.field(QStringLiteral("normaldagangname")).toString()};
}

// The list is emptied before anything can fail, so without a database or without rows it ends
// empty and never keeps another template's outlines.
void TDaGang::LoadOutlines() {
    DaGang.clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select mbno, dagangno, dagangname from Emr_DaGang where mbno = ?"), true,
                        {TemplateNo}) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        DaGang << DaGangDate{q.field(0).toString(), q.field(1).toString(), q.field(2).toString()};
}

bool TDaGang::SaveOutlines() {
    if (!DMod || !DMod->db) return false;
    // The old list goes only together with the new one going in.
    KeyTransaction t(DMod->db->MainConnection, QStringLiteral("Emr_DaGang"));
    QString error;
    // From here ok carries the outcome: each step runs only if the one before succeeded, and error
    // keeps the message of the step that failed.
    bool ok = t.Begin();
    if (!ok) error = t.Error();
    db::Query q;
    if (ok) {
        DMod->db->Query(q, QStringLiteral("delete from Emr_DaGang where mbno = ?"), false, {TemplateNo}, &ok);
        if (!ok) error = q.lastError();
    }
    for (int i = 0; ok && i < DaGang.size(); ++i) {
        // The rows are written under the current TemplateNo, not under the mbno held in each
        // entry.
        DMod->db->Query(q, QStringLiteral("insert into Emr_DaGang (mbno, dagangno, dagangname) values (?, ?, ?)"), false,
                        {TemplateNo, DaGang[i].dagangno, DaGang[i].dagangname}, &ok);
        if (!ok) error = q.lastError();
    }
    // The commit's own result goes back into ok, so a failed commit is shown and answered as false
    // like a failed insert.
    if (ok && !(ok = t.Commit())) error = t.Error();
    if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    return ok;
}

QString TDaGang::NormalName(const QString& id) const {
    for (const NormalDaGangDate& n : NormalDaGang)
        if (n.id == id) return n.normaldagangname;
    return {};
}

QString TDaGang::MarkNumber(const QString& tag) {
    if (!tag.startsWith(QLatin1String(MarkPrefix))) return {};
    // In "dagang|3" the bar is at index 6, so the text from index 7 on, "3", is the number; a bare
    // "dagang|" gives an empty one.
    return tag.mid(tag.indexOf(QLatin1Char('|')) + 1);
}

void TDaGang::OutlinesFromMarks(const richtext::Document& doc) {
    DaGang.clear();
    richtext::Item last;
    doc.walkItems(richtext::Part::Body, [&](const richtext::Item& item) {
        const QString number = MarkNumber(item.tag);
        const QString name = NormalName(number);
        if (item.kind != richtext::ItemKind::Text || name.isEmpty()) return;
        // A heading split into runs of several styles is still one mark.
        const bool sameMark = last.isValid() && last.tag == item.tag && last.end() == item.start;
        // Updated after the comparison and for every accepted run. Runs 10–14 and 14–20 with the
        // same tag give one entry, while a run starting at 21 would open a new one.
        last = item;
        if (!sameMark) DaGang << DaGangDate{TemplateNo, number, name};
    });
}

QString TDaGang::caretOutline(richtext::PageView& editor) const {
    const QString number = MarkNumber(editor.caretItem().tag);
    // An untagged item, a foreign tag and an id missing from the normal names all end here, as
    // each gives an empty name.
    if (NormalName(number).isEmpty()) {
        DMod->ErrorBox.ShowError(kNotice, QStringLiteral("当前元素不是大纲"));
        return {};
    }
    return number;
}

namespace {

// Converts the text from `from` to `to` and leaves the caret at `to`.
void convertRange(richtext::PageView& editor, int from, int to, const richtext::Editing::ConversionHandler& conversion) {
    QTextCursor c = editor.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    richtext::Editing::convertStyle(editor, 11, conversion);
    c = editor.textCursor();
    c.setPosition(to);
    editor.setTextCursor(c);
}

}  // namespace

void TDaGang::convertCaretItem(richtext::PageView& editor, const richtext::Editing::ConversionHandler& conversion) {
    const richtext::Item item = editor.caretItem();
    convertRange(editor, item.start, item.end(), conversion);
}

void TDaGang::CreateOutline(richtext::PageView& editor, bool& outlineFlag,
                            const richtext::Editing::ConversionHandler& conversion) {
    // The words selected become the heading; with nothing selected there is none.
    if (editor.isReadOnly() || !editor.hasSelection()) return;
    Tfm_DaDanglist picker(editor.window());
    if (richtext::CommandDialogs::run(picker) != QDialog::Accepted) return;
    // Read before the text is replaced and set again at the end, so that typing after the heading
    // goes on in the earlier style.
    const int remembered = editor.currentTextStyle();
    richtext::Document& doc = *editor.document();
    QTextCursor c = editor.textCursor();
    const int from = c.selectionStart();
    // Taken while the old text is still there; the whole heading gets this one style, even if the
    // selection mixed several.
    const int style = doc.itemAt(editor.activePart(), from + 1).styleNo;
    const QString text = c.selectedText();
    // Removal and insertion form one edit block, so a single undo brings the old text back.
    c.beginEditBlock();
    c.removeSelectedText();
    doc.insertText(c, text, style, QLatin1String(MarkPrefix) + picker.ChosenId);
    c.endEditBlock();
    const int to = c.position();
    // The flag must be set before the conversion, which reads it to choose between protecting and
    // unprotecting.
    outlineFlag = true;
    convertRange(editor, from, to, conversion);
    editor.setCurrentTextStyle(remembered);
}

void TDaGang::ChangeOutline(richtext::PageView& editor, bool& outlineFlag,
                            const richtext::Editing::ConversionHandler& conversion) {
    if (editor.isReadOnly()) return;
    const QString number = caretOutline(editor);
    if (number.isEmpty()) {
        outlineFlag = false;
        richtext::Editing::convertStyle(editor, 11, conversion);
        return;
    }
    Tfm_DaDanglist picker(editor.window(), NormalName(number));
    if (richtext::CommandDialogs::run(picker) != QDialog::Accepted) return;
    outlineFlag = true;
    // Only the tag changes: the heading keeps its words even if the newly chosen name differs.
    editor.document()->setItemTag(editor.caretItem(), QLatin1String(MarkPrefix) + picker.ChosenId);
    convertCaretItem(editor, conversion);
}

void TDaGang::DeleteOutline(richtext::PageView& editor, bool& outlineFlag,
                            const richtext::Editing::ConversionHandler& conversion) {
    if (editor.isReadOnly() || caretOutline(editor).isEmpty()) return;
    if (!ui::MessageBox::okCancel(kNotice, QStringLiteral("确定删除大纲"))) return;
    // The words stay as ordinary text: the mark and the protection go.
    const richtext::Item item = editor.caretItem();
    editor.document()->setItemTag(item, QString());
    outlineFlag = false;
    convertRange(editor, item.start, item.end(), conversion);
    editor.setCurrentTextStyle(0);
}
