/*
 * Shows a template's name and its stored outline names as a read-only bulleted list. The
 * constructor does all the work: it builds the widgets, then reads the name by GSBH and the
 * outlines by mbno.
 */
#include "design/Tfm_DaGang.h"

#include "core/TDMod.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

Tfm_DaGang::Tfm_DaGang(QWidget* owner, const QString& templateNo) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_DaGang"));
    setWindowTitle(QStringLiteral("大纲显示"));
    resize(360, 420);
    auto* column = new QVBoxLayout(this);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignCenter);
    column->addWidget(lbl1);
    RichViewEdit1 = new QTextEdit(this);
    RichViewEdit1->setObjectName(QStringLiteral("RichViewEdit1"));
    RichViewEdit1->setReadOnly(true);
    column->addWidget(RichViewEdit1, 1);
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    const qlonglong number = templateNo.toLongLong(&ok);
    // A numeric template number is bound as a number, anything else as the text given: "125"
    // becomes 125, "A12" stays "A12".
    if (DMod->db->Query(q, QStringLiteral("select GsMc from Emr_BlGSNew where GSBH = ?"), true,
                        {ok ? QVariant(number) : QVariant(templateNo)}) > 0)
        lbl1->setText(q.field(0).toString());
    QStringList names;
    if (DMod->db->Query(q, QStringLiteral("select dagangname from Emr_DaGang where mbno = ?"), true, {templateNo}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) names << q.field(0).toString();
    if (names.isEmpty()) {
        RichViewEdit1->setPlainText(QStringLiteral("没有定义"));
        return;
    }
    QTextCursor c(RichViewEdit1->document());
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    c.createList(list);
    // Each paragraph separator starts a new block that takes over the list format, so every name
    // gets its own bullet.
    c.insertText(names.join(QChar::ParagraphSeparator));
}
