/*
 * Fills category trees from the database, stores pages as templates or as header and footer marks,
 * and switches style backgrounds off and on for preview. The tree fillers share fillTree, which
 * adds one node per category and hands it to addItems, which reads the category code back from the
 * node's DataRole. The database is looked up through DMod at each use, so without one the trees
 * stay unfilled and the saves answer false. Preview is a pair of steps: what HideBackColors puts
 * in SavedColors stays there until RestoreBackColors writes it back and empties the list.
 */
#include "editor/CEmr.h"

#include "core/TDMod.h"
#include "core/TDateXML.h"
#include "editor/TemplateImport.h"
#include "document/DateTimePattern.h"
#include "elements/Tfm_MdSx.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"

#include <QApplication>
#include <QDateTime>
#include <QTreeWidget>

namespace {

// fillTree compares the root caption with this text exactly; any other spelling gets the ordinary
// category list.
const QString kSpecialtyRoot = QStringLiteral("专科模板");

// Null while the data module or its database is missing, so callers test the result before use.
// addDepartments does not, because fillTree has already done so.
TDataBase* database() { return DMod && DMod->db ? DMod->db.get() : nullptr; }

// The parent wins when both are given; `tree` counts only for a top-level node, which is why
// addItems can pass nullptr for it. At least one of the two must be there, and it owns the new
// node.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption, const QString& data,
                         int image) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, caption);
    node->setData(0, CEmr::DataRole, data);
    node->setData(0, CEmr::StateImageRole, image);
    return node;
}

// Style changes must show at once without marking the page as changed.
void restyle(richtext::PageView& editor) {
    richtext::Document& doc = *editor.document();
    // The earlier flag is put back, not simply false, so a page with unsaved edits still counts as
    // changed.
    const bool modified = doc.isModified();
    doc.refreshStyles();
    doc.setModified(modified);
    editor.viewport()->update();
}

}  // namespace

CEmr::Options CEmr::Options::Doctor() { return {}; }

// Also the base of RecordsOffice and Administration: a switch set here reaches both unless they
// set it again.
CEmr::Options CEmr::Options::Nurse() {
    Options o;
    o.departmentsUnderSpecialtyRoot = true;
    o.templateProperties = Tfm_MdSx::Options::Nurse();
    o.olderSymbolDialog = true;
    return o;
}

CEmr::Options CEmr::Options::RecordsOffice() {
    Options o = Nurse();
    o.templateProperties = Tfm_MdSx::Options::RecordsOffice();
    return o;
}

CEmr::Options CEmr::Options::Administration() {
    Options o = Nurse();
    o.templateProperties = Tfm_MdSx::Options::Administration();
    // The department listing is kept from Nurse; the older symbol dialog is not.
    o.olderSymbolDialog = false;
    return o;
}

CEmr::CEmr(const Options& options) : options_(options) {}

// Defined here, where TemplateImport is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
CEmr::~CEmr() = default;

// ---- category trees ------------------------------------------------------------------

void CEmr::FillCategoryTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption) {
    if (tree) tree->clear();
    fillTree(tree, onlyEnabled, rootCaption, CategoryList::All, ItemData::Id);
}

void CEmr::FillTemplateCategoryTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption) {
    fillTree(tree, onlyEnabled, rootCaption, CategoryList::Enabled, ItemData::Id);
}

// Item nodes hold `bh` here but `id` in the other fillers, so the data of one kind of tree cannot
// be used to look up items of the other.
void CEmr::FillCategoryCodeTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption) {
    if (tree) tree->clear();
    fillTree(tree, onlyEnabled, rootCaption, CategoryList::All, ItemData::Code);
}

// Appends without removing existing children: a second call on the same node lists its items
// twice.
void CEmr::AddCategoryItems(QTreeWidget*, QTreeWidgetItem* node, bool onlyEnabled) {
    addItems(node, onlyEnabled, ItemData::Id);
}

void CEmr::AddCategoryItemCodes(QTreeWidget*, QTreeWidgetItem* node, bool onlyEnabled) {
    addItems(node, onlyEnabled, ItemData::Code);
}

void CEmr::fillTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption, CategoryList list,
                    ItemData data) {
    TDataBase* dbo = database();
    if (!tree || !dbo) return;
    QTreeWidgetItem* root = nullptr;
    if (!rootCaption.isEmpty()) {
        // Made before any query, so the root stays visible even when the list cannot be read.
        // Without a caption `root` stays null and the categories become top-level nodes.
        root = new QTreeWidgetItem(tree);
        root->setText(0, rootCaption);
    }
    // addDepartments answers true even when its query fails, so this root never falls back to the
    // categories.
    if (root && options_.departmentsUnderSpecialtyRoot && rootCaption == kSpecialtyRoot && addDepartments(root))
        return;

    db::Query q;
    const QString kbbh = DMod->person.KBBH;
    if (list == CategoryList::Enabled)
        dbo->OpenEnabledCategories(q, kbbh, onlyEnabled);
    else
        dbo->OpenCategories(q, kbbh, onlyEnabled);
    if (!q.isOpen()) return;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        QTreeWidgetItem* node = addNode(tree, root, q.field(QStringLiteral("ywhdfl")).toString(),
                                        q.field(QStringLiteral("ywhdflbh")).toString(), CategoryImage);
        // Must follow addNode, which stored the category code that addItems queries by. Each
        // category costs one more query, run on a Query object of its own so that this loop's
        // position is untouched.
        addItems(node, onlyEnabled, data);
    }
}

// The node has to be a category node: whatever its DataRole holds is taken as the category code,
// so an item node's id would be looked up as a category.
void CEmr::addItems(QTreeWidgetItem* node, bool onlyEnabled, ItemData data) {
    TDataBase* dbo = database();
    if (!node || !dbo) return;
    const QString code = node->data(0, DataRole).toString();
    db::Query q;
    if (data == ItemData::Code)
        dbo->OpenCategoryItemCodes(q, code, onlyEnabled);
    else
        dbo->OpenCategoryItems(q, code, onlyEnabled);
    if (!q.isOpen()) return;
    const QString dataField = data == ItemData::Code ? QStringLiteral("bh") : QStringLiteral("id");
    for (bool row = q.first(); row && !q.eof(); row = q.next())
        addNode(nullptr, node, q.field(QStringLiteral("mc")).toString(), q.field(dataField).toString(), ItemImage);
}

// The earlier forms file specialty templates by department instead of by category.
bool CEmr::addDepartments(QTreeWidgetItem* root) {
    db::Query q;
    bool ok = false;
    database()->Query(q, QStringLiteral(" select * from emr_kb "), true, {}, &ok);
    if (!ok) return true;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        const QString name = q.field(QStringLiteral("ksmc")).toString();
        // The department name is both caption and data. These nodes carry no category code and get
        // no item children.
        addNode(nullptr, root, name, name, CategoryImage);
    }
    return true;
}

// ---- templates ---------------------------------------------------------------------

bool CEmr::SaveAsTemplate(richtext::PageView& editor, const QString& categoryNo, const TDateXML& xml,
                          QString& newNumber) {
    TDataBase* dbo = database();
    if (!dbo) return false;
    QString gsbh;
    // The properties step comes first because it creates the row; the code below only finds that
    // row by its number and fills in body and side-car.
    const bool accepted = properties_ ? properties_(categoryNo, gsbh) : propertiesDialog(gsbh);
    // A blank number after an accepted step is treated like a cancel, as there would be no row to
    // fill.
    if (!accepted || gsbh.trimmed().isEmpty()) return false;
    // Set before the body is written, so the caller has the number even when a later step fails
    // and the result is false.
    newNumber = gsbh;

    db::Query q;
    bool ok = false;
    dbo->Query(q, QStringLiteral(" select * from Emr_BlGSNew where GSBH = ?"), true, {gsbh.toLongLong()}, &ok);
    if (!ok) return false;
    // Plain stored form on purpose: the template loader takes "-8 " bodies as they are.
    if (q.isEmpty() || !q.edit() || !q.setValue(QStringLiteral("GsRL"), richtext::StoredForm::save(*editor.document())) ||
        !q.setValue(QStringLiteral("XML"), xml.XMLDocument1.toByteArray()) || !q.post()) {
        // The error text is taken before cancel(), so that it is that of the failed step whatever
        // cancel() does to the query.
        const QString error = q.isEmpty() ? QStringLiteral("模板不存在！") : q.lastError();
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
        return false;
    }
    // Reached only after post() succeeded; on the failure paths the page keeps its changed mark.
    editor.setModified(false);
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    return true;
}

// The template properties dialog, for a new template: it writes the property row.
bool CEmr::propertiesDialog(QString& gsbh) {
    Tfm_MdSx form(nullptr, QString(), options_.templateProperties);
    if (form.exec() != QDialog::Accepted) return false;
    gsbh = form.TemplateNo;
    return true;
}

// ---- header and footer marks ---------------------------------------------------------

void CEmr::LoadHeaderFooterMark(richtext::PageView& editor, const QString& docCode) {
    TDataBase* dbo = database();
    if (!dbo) return;
    db::Query q;
    bool ok = false;
    dbo->Query(q, QStringLiteral(" select DocContent from EMR_PAGEHEADERFOOTERMARK where DocCode = ?"), true, {docCode},
               &ok);
    if (!ok || q.isEmpty()) return;
    const QByteArray content = q.field(QStringLiteral("DocContent")).toBytes();
    if (content.isEmpty()) return;
    // A damaged mark must not cost the page its content: try it on a scratch document first.
    richtext::Document scratch;
    if (!richtext::StoredForm::load(scratch, content)) return;
    // The same bytes have just loaded into the scratch document, so the result is not checked
    // again.
    richtext::StoredForm::load(*editor.document(), content);
    editor.viewport()->update();
}

bool CEmr::SaveHeaderFooterMark(richtext::PageView& editor, const QString& docCode) {
    TDataBase* dbo = database();
    if (!dbo || docCode.trimmed().isEmpty()) return false;
    db::Query q;
    bool ok = false;
    dbo->Query(q, QStringLiteral(" select * from EMR_PAGEHEADERFOOTERMARK where DocCode = ?"), true, {docCode}, &ok);
    // A failed read must not pass for a missing mark, or the branch below would append a second
    // row for the same code.
    if (!ok) return false;
    // A new row needs its code, or the mark could never be found again.
    const bool fresh = q.isEmpty();
    bool good = fresh ? q.append() && q.setValue(QStringLiteral("DocCode"), docCode) : q.edit();
    // The chain stops at the first step that fails, so post() runs only when the row was opened
    // and both values were accepted; otherwise cancel() drops the begun edit.
    good = good && q.setValue(QStringLiteral("DocContent"), richtext::StoredForm::save(*editor.document())) && q.post();
    if (!good) q.cancel();
    return good;
}

// ---- preview and printing ------------------------------------------------------------

bool CEmr::IsPreviewMode(const richtext::PageView& editor) const {
    return richtext::Editing::isPreviewMode(*editor.document());
}

void CEmr::TogglePreviewMode(richtext::PageView& editor) {
    richtext::Document& doc = *editor.document();
    // Body, header and footer share one sheet, so one pass clears all three. Our own
    // list is filled first, so the view's preview remembers only cleared colours.
    if (!IsPreviewMode(editor)) {
        HideBackColors(editor, doc.styles());
        richtext::Editing::setPreviewMode(doc, true);
    } else {
        // The reverse of switching on: the view first puts back the cleared colours it remembered,
        // then ours write the real ones. The other way round, the real colours would be
        // overwritten.
        richtext::Editing::setPreviewMode(doc, false);
        RestoreBackColors(editor);
    }
}

// With three styles of which only number 1 has a yellow background, SavedColors gains one entry,
// {sheet, 1, yellow, invalid}, and RestoreBackColors later touches style 1 alone.
void CEmr::HideBackColors(richtext::PageView& editor, richtext::StyleSheet& sheet) {
    bool changed = false;
    for (int i = 0; i < sheet.textStyleCount(); ++i) {
        richtext::TextStyle style = sheet.textStyle(i);
        // Styles already cleared are skipped, so a second call adds no blank entries that would
        // overwrite the real colours on restoring.
        if (!style.background.isValid() && !style.hoverBackground.isValid()) continue;
        // Saved before clearing. The entry keeps a bare pointer, so the sheet must live until
        // RestoreBackColors has run.
        SavedColors.append({&sheet, i, style.background, style.hoverBackground});
        style.background = style.hoverBackground = QColor();
        sheet.setTextStyle(i, style);
        changed = true;
    }
    if (changed) restyle(editor);
}

// Colours go back to the sheet each entry names, not to the editor's; `editor` is only the page
// that is redrawn.
void CEmr::RestoreBackColors(richtext::PageView& editor) {
    for (const TFontInfoS& saved : std::as_const(SavedColors)) {
        // The sheet may have fewer styles by now: an entry for style 4 is skipped when only 4
        // styles, 0 to 3, are left.
        if (!saved.Sheet || saved.FontInfo < 0 || saved.FontInfo >= saved.Sheet->textStyleCount()) continue;
        richtext::TextStyle style = saved.Sheet->textStyle(saved.FontInfo);
        style.background = saved.BackColor;
        style.hoverBackground = saved.HoverBackColor;
        saved.Sheet->setTextStyle(saved.FontInfo, style);
    }
    const bool changed = !SavedColors.isEmpty();
    // Emptied so that a second call changes nothing and the next preview starts with a fresh list;
    // `changed` is read first for that reason.
    SavedColors.clear();
    if (changed) restyle(editor);
}

// ---- clipboard and paragraph commands ------------------------------------------------

void CEmr::Cut(richtext::PageView& editor) { editor.cut(); }
void CEmr::Copy(richtext::PageView& editor) { editor.copy(); }
void CEmr::Paste(richtext::PageView& editor) { editor.paste(); }

void CEmr::PasteAsText() {
    // The focus may sit on a child of the page editor, so the search climbs the parents to the
    // nearest PageView. With no focused widget the loop does not start.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<richtext::PageView*>(w)) {
            view->pasteAsText();
            return;
        }
    }
}

void CEmr::AlignLeft(richtext::PageView& editor) { richtext::Editing::setAlignment(editor, Qt::AlignLeft); }
void CEmr::AlignCenter(richtext::PageView& editor) { richtext::Editing::setAlignment(editor, Qt::AlignHCenter); }
void CEmr::AlignRight(richtext::PageView& editor) { richtext::Editing::setAlignment(editor, Qt::AlignRight); }
void CEmr::AlignJustify(richtext::PageView& editor) { richtext::Editing::setAlignment(editor, Qt::AlignJustify); }
void CEmr::IndentIncrease(richtext::PageView& editor) { richtext::Editing::increaseIndent(editor); }
void CEmr::IndentDecrease(richtext::PageView& editor) { richtext::Editing::decreaseIndent(editor); }

void CEmr::InsertCharMapSymbol(richtext::PageView& editor) {
    // A dialog closed without a choice gives no symbol, and the page is left alone.
    if (const auto symbol = richtext::CommandDialogs::askSymbol(&editor)) richtext::Editing::insertSymbol(editor, *symbol);
}

// ---- element filling of the earlier forms --------------------------------------------

QString CEmr::FormatDatePart(const QString& part, const QString& dateTime) {
    return DateTimePattern::datePart(part, dateTime);
}
