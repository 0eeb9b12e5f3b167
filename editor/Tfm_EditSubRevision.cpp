// Tfm_EditSub: revision of the selected text ("病历修改") and the hint that names who made it.
#include "editor/Tfm_EditSub.h"

#include "core/TDMod.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QPainter>
#include <QTextCursor>

namespace {

// The workstation's clock as the trace shows it: the date alone at exactly midnight.
QString operatorTime() {
    // The clock is read once, so the midnight test and the text come from the same moment.
    // QTime(0, 0) covers milliseconds too: half a second past midnight already gets the long form.
    const QDateTime now = QDateTime::currentDateTime();
    return now.time() == QTime(0, 0) ? now.toString(QStringLiteral("yyyy-MM-dd"))
                                     : now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

void Tfm_EditSub::ReviseRecord() {
    richtext::PageView& view = *SRichViewEdit1;
    const QString selected = view.selectedText();
    if (selected.isEmpty() || view.isReadOnly()) return;
    QString revised = selected;
    if (!ui::MessageBox::input(QStringLiteral("修改病历"), QStringLiteral("修改内容:"), revised)) return;
    // The GUID joins text and trace: it becomes the hint of the inserted item and the gdui of the
    // EMR_Trace row, by which SRichViewEdit1ItemHint finds the name and time again.
    const QString guid = TDMod::NewGuid();

    // The old text stays, red and marked; the new text follows it in the style it had.
    const int style = view.currentTextStyle();
    richtext::Editing::convertStyle(view, 119, StyleConversion());
    QTextCursor c = view.textCursor();
    // setPosition moves the anchor as well, so the selection collapses and the new text goes in
    // behind the old instead of over it.
    c.setPosition(c.selectionEnd());
    view.setTextCursor(c);
    view.setCurrentTextStyle(style);
    // An empty answer acts as a deletion: the old text is marked, nothing is inserted, and the
    // trace row is still written.
    if (!revised.isEmpty()) {
        view.insertText(revised);
        view.document()->setItemHint(view.caretItem(), guid);
    }

    QString patientName, caseNumber;
    {
        db::Query q;
        if (DMod->db->Query(q,
                            QStringLiteral(" select * from EMR_DOC_EMR_INFO where 1 = 1 and ZhuYuanNo = ? and RuYuanCount = ?"),
                            true, {DMod->ZhuYuanNo, DMod->RuYuanCount.toInt()}) > 0) {
            patientName = q.field(QStringLiteral("PeopleName")).toString();
            caseNumber = q.field(QStringLiteral("BingAnHao")).toString();
        }
    }
    db::Query trace;
    bool ok = false;
    // The condition 1 = 2 matches no row and yields an empty set with the table's columns, ready
    // for append and post. Zero rows are expected, so success is read from ok, not from the count.
    DMod->db->Query(trace, QStringLiteral(" select * from EMR_Trace where 1 = 2"), true, {}, &ok);
    if (!ok || !trace.append()) return;
    trace.setValue(QStringLiteral("gdui"), guid);
    trace.setValue(QStringLiteral("docname"), DMod->person.XM);
    trace.setValue(QStringLiteral("docno"), DMod->person.GZKH);
    trace.setValue(QStringLiteral("brzyh"), DMod->ZhuYuanNo);
    trace.setValue(QStringLiteral("brname"), patientName);
    trace.setValue(QStringLiteral("brbianno"), caseNumber);
    trace.setValue(QStringLiteral("operatertime"), operatorTime());
    if (!trace.post()) ui::MessageBox::error(QStringLiteral("数据库错误"), trace.lastError());
}

void Tfm_EditSub::SRichViewEdit1ItemHint(const QString& hint, QString* shown) const {
    // An empty hint leaves *shown as it was; a hint without a trace row clears it.
    if (hint.isEmpty()) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from EMR_Trace where gdui = ?"), true, {hint}) > 0)
        *shown = q.field(QStringLiteral("docname")).toString() + QLatin1Char(' ') +
                 q.field(QStringLiteral("operatertime")).toString();
    else
        shown->clear();
}

void Tfm_EditSub::RVStyle1DrawStyleText(QPainter* canvas, const richtext::TextStyle& style, const QRectF& run) {
    // The nurse page marks revised text by its style name, the doctor's by its font name.
    if (style.name != QLatin1String("OLDTRACE") && style.fontFamily != QLatin1String("OLDTRACE")) return;
    const int left = int(run.left()), right = int(run.left() + run.width());
    // A run with top 10 and height 20 has its middle at 20, so the two strokes lie at y 18 and 22.
    const int middle = int(run.top()) + int(run.height()) / 2;
    canvas->drawLine(left, middle - 2, right, middle - 2);
    canvas->drawLine(left, middle + 2, right, middle + 2);
}

void Tfm_EditSub::DrawRevisionsOn(richtext::PageView& view) {
    richtext::Document* doc = view.document();
    // The style sheet is fetched at each call, so styles added after this set-up are found too;
    // the range check drops numbers outside it.
    doc->setTextRunPainter([doc](QPainter* canvas, int styleNo, const QRectF& run) {
        const richtext::StyleSheet& sheet = doc->styles();
        if (styleNo >= 0 && styleNo < sheet.textStyleCount())
            RVStyle1DrawStyleText(canvas, sheet.textStyle(styleNo), run);
    });
}
