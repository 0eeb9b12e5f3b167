// "打印", "续打" and "补打": the active sheet's rows of its print view painted on the layout
// of "data/cz.fr3" or "data/lz.fr3", and after a confirmed print the rows marked printed,
// which is what continuing counts on.

#include "orders/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "platform/os/ProgramInfo.h"
#include "platform/print/PagePrinter.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>

namespace {

QString viewOf(int sheet) { return sheet == 0 ? QStringLiteral("VIEW_EMRCQYZ") : QStringLiteral("VIEW_EMRLSYZ"); }

void showError(const QString& text) { ui::MessageBox::platform(QStringLiteral("错误"), text, ui::BoxIcon::Critical); }

}  // namespace

// With no match the plain path is returned, so a missing layout shows up as the load error in
// LoadLayout.
QString Tfm_YiZhu::LayoutFile(const QString& name) {
    // File names are compared without regard to case, so "Lz.fr3" opens "lz.fr3".
    const QDir data(os::programFile(QStringLiteral("data")));
    for (const QString& entry : data.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return data.filePath(entry);
    return data.filePath(name);
}

// The page size in rows is set from RowsPerPage, the constant N1Click divides by, so the renderer
// and the continuation agree on where a page starts.
bool Tfm_YiZhu::LoadLayout(const QString& name, report::ReportLayout* layout) {
    QString error;
    if (layout->load(LayoutFile(name), &error)) {
        layout->rowsPerPage = RowsPerPage;
        return true;
    }
    showError(error);
    return false;
}

// An empty list can mean no orders or a failed query; ok tells them apart and has to be tested
// first.
QList<report::Values> Tfm_YiZhu::PrintRows(bool byStay, bool* ok) {
    db::Query q;
    *ok = false;
    // Stay and admission are fixed by the condition, so both orderings come down to HH. That order
    // is what makes the printed rows a leading run for N1Click.
    DMod->QueryHis(q,
                   QStringLiteral("select * from %1 where ZYH = ? and LOGNO = ? and (YPLX = '0' or YPLX is null)"
                                  " and (YFBH = ? or YFBH is null) order by %2")
                       .arg(viewOf(PageIndex), byStay ? QStringLiteral("ZYH, LOGNO, HH") : QStringLiteral("HH")),
                   true, {InpatientNo, AdmissionCount, DispensingPharmacy}, ok);
    QList<report::Values> rows;
    if (!*ok) return rows;
    const QStringList names = q.fieldNames();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        report::Values row;
        for (int i = 0; i < names.size(); ++i) row.insert(names[i], q.field(i).value());
        rows << row;
    }
    return rows;
}

report::Values Tfm_YiZhu::PrintFields() {
    report::Values fields;
    fields.insert(QStringLiteral("memo_hospital"), DMod->GetHospitalName().trimmed());
    // Without a patient record the sheet still gets the hospital's name and BS.
    if (PatientData.isOpen() && PatientData.first()) {
        const QStringList names = PatientData.fieldNames();
        for (int i = 0; i < names.size(); ++i) fields.insert(names[i], PatientData.field(i).value());
    }
    fields.insert(QStringLiteral("BS"), edt_History->text());
    return fields;
}

printing::PrintResult Tfm_YiZhu::PrintSheet(const report::ReportLayout& layout, const QList<report::Values>& rows,
                                           const report::Continuation& continuation, bool preview) {
    const report::ReportRenderer renderer(layout, {PrintFields(), rows}, continuation);
    // The paint callback holds the renderer by reference, so the renderer is declared first and
    // has to outlive the printer.
    const printing::PagePrinter printer(renderer.pageSize(), renderer.pageCount(),
                                        [&renderer](QPainter& painter, int page, const QRectF&) {
                                            renderer.paintPage(painter, page);
                                        });
    printing::PrintRequest request = PrintDefaults;
    if (request.title.isEmpty()) request.title = layout.title;
    const printing::PrintResult result = preview ? printer.preview(this, request) : printer.printWithDialog(this, request);
    // Cancelling is the user's choice and shows no error, but the result is still not ok, so the
    // print handlers stop before marking.
    if (!result.ok && !result.cancelled) showError(result.message);
    return result;
}

// Returns true when the user confirmed and the marks were committed, or there was nothing to mark.
// Answering no leaves the database untouched.
bool Tfm_YiZhu::ConfirmAndMark(const QList<report::Values>& rows) {
    if (!ui::MessageBox::yesNo(QStringLiteral("提示"), QStringLiteral("请确认打印成功?"))) return false;
    if (rows.isEmpty()) return true;
    // All marks or none: a row left unmarked would make the next continuation start too early.
    db::Connection& his = DMod->ADoCon_Interface;
    // The marks go to the order table, while the rows were read from its view; HH ties the two
    // together within the stay.
    const QString table = PageIndex == 0 ? QStringLiteral("CQYZD") : QStringLiteral("LSYZD");
    QString error;
    if (his.begin()) {
        db::Query q(&his);
        q.setSql(QStringLiteral("update %1 set Printed = 1 where ZYH = ? and LOGNO = ? and HH = ?").arg(table));
        bool ok = true;
        for (const report::Values& row : rows) {
            q.setValues({InpatientNo, AdmissionCount, report::ReportRenderer::value(row, QStringLiteral("HH")).toInt()});
            if (!q.exec()) {
                error = q.lastError();
                ok = false;
                break;
            }
        }
        if (ok && his.commit()) return true;
        // The error text is fetched before the rollback, which could replace it. A failed commit
        // arrives here with no text yet, a failed update with its own.
        if (error.isEmpty()) error = his.lastError();
        his.rollback();
    } else {
        error = his.lastError();
    }
    showError(error);
    return false;
}

void Tfm_YiZhu::RzToolButton1Click() {
    report::ReportLayout layout;
    if (!LoadLayout(PageIndex == 0 ? QStringLiteral("cz.fr3") : QStringLiteral("lz.fr3"), &layout)) return;
    bool ok = false;
    const QList<report::Values> rows = PrintRows(false, &ok);
    if (!ok) return;
    if (!rows.isEmpty()) {
        const printing::PrintResult result = PrintSheet(layout, rows, {}, false);
        if (!result.ok) return;   // nothing came out: nothing to confirm
    }
    ConfirmAndMark(rows);
}

void Tfm_YiZhu::N1Click() {
    report::ReportLayout layout;
    if (!LoadLayout(PageIndex == 0 ? QStringLiteral("cz.fr3") : QStringLiteral("Lz.fr3"), &layout)) return;
    bool ok = false;
    const QList<report::Values> rows = PrintRows(true, &ok);
    if (!ok) return;
    // The rows on paper: the leading run of printed rows; printing goes on from the start
    // of the page the first unprinted row falls on.
    int printed = 0;
    // Counting stops at the first unprinted row, so a printed row after a gap is not counted and
    // will be printed again.
    while (printed < rows.size() && report::ReportRenderer::value(rows[printed], QStringLiteral("Printed")).toInt() != 0)
        ++printed;
    // Integer division rounds down to whole pages. With 20 rows a page and 45 printed, 40 are
    // skipped and the third page is taken up again, with printed telling the renderer that 45 are
    // already on paper.
    const int skipped = printed / RowsPerPage * RowsPerPage;
    LastSelection = rows.mid(skipped);
    LastEndRowNo = printed;
    const printing::PrintResult result = PrintSheet(layout, LastSelection, {true, printed}, false);
    if (!result.ok) return;
    // The selection can begin with rows printed before; marking them again sets the same value.
    ConfirmAndMark(LastSelection);
}

// Shows the whole sheet in the preview and marks nothing, so it does not change where a
// continuation starts.
void Tfm_YiZhu::N2Click() {
    report::ReportLayout layout;
    if (!LoadLayout(PageIndex == 0 ? QStringLiteral("cz.fr3") : QStringLiteral("lz.fr3"), &layout)) return;
    bool ok = false;
    const QList<report::Values> rows = PrintRows(false, &ok);
    if (ok && !rows.isEmpty()) PrintSheet(layout, rows, {}, true);
}
