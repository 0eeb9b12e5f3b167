#pragma once
// The editor support object every editing form owns: the business-category trees under
// which templates are filed, saving an open page as a new template, page header and
// footer marks, hiding background colours for preview and printing, and the clipboard
// and paragraph commands on a given page editor. It holds no window and no connection;
// the database is the data module's.

#include "elements/Tfm_MdSx.h"
#include "editor/TYwhd.h"
#include "platform/print/PrintRequest.h"
#include "platform/richtext/Editing.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <functional>
#include <memory>

class QPainter;
class QProgressBar;
class QRectF;
class QTreeWidget;
class QTreeWidgetItem;
class TDateXML;
class TemplateImport;

namespace richtext {
class Document;
class PageView;
class StyleSheet;
}  // namespace richtext
namespace printing {
class DocumentPrinter;
}
namespace db {
class Query;
}

class CEmr {
public:
    // A field of a document's data; the list is kept for the exchange code, nothing fills it.
    struct TMyFiledDate {
        QString FieldName;
        QString FieldValue;
    };

    // One text style whose background colours were cleared, and what they were.
    struct TFontInfoS {
        richtext::StyleSheet* Sheet = nullptr;  // not owned
        int FontInfo = -1;                       // the style's number in Sheet
        QColor BackColor;                        // invalid: none
        QColor HoverBackColor;
    };

    // What differs between the workstations' forms of the object.
    struct Options {
        // A tree whose root caption is "专科模板" lists the departments (nurse, records
        // office and administration workstations).
        bool departmentsUnderSpecialtyRoot = false;
        // The workstation's form of the template properties dialog that SaveAsTemplate opens.
        Tfm_MdSx::Options templateProperties = Tfm_MdSx::Options::Doctor();
        // InsertSymbol offers the built-in symbols only (nurse and records office).
        bool olderSymbolDialog = false;

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
        static Options Administration();
    };

    // The template properties step of SaveAsTemplate: writes the new template's property
    // row and answers its GSBH; false when the user cancels.
    using TemplateProperties = std::function<bool(const QString& categoryNo, QString& gsbh)>;

    explicit CEmr(const Options& options = Options::Doctor());
    ~CEmr();
    CEmr(const CEmr&) = delete;
    CEmr& operator=(const CEmr&) = delete;

    const Options& options() const { return options_; }

    // Tree nodes carry their data text and state image in these roles.
    static constexpr int DataRole = Qt::UserRole;
    static constexpr int StateImageRole = Qt::UserRole + 1;
    static constexpr int CategoryImage = 8;
    static constexpr int ItemImage = 6;

    // --- category trees ---
    // Empties the tree, then adds the categories of the user's department (under one root
    // when the caption is not empty) with their items.
    void FillCategoryTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption);
    // The same from the enabled-category list, added to what the tree holds: the template
    // dialogs build several roots ("标准模板", "专科模板", ...) into one tree.
    void FillTemplateCategoryTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption);
    // Item nodes of a category node (data: the item's id).
    void AddCategoryItems(QTreeWidget* tree, QTreeWidgetItem* node, bool onlyEnabled);
    // The administration workstation's form: empties the tree; item nodes carry the item code.
    void FillCategoryCodeTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption);
    void AddCategoryItemCodes(QTreeWidget* tree, QTreeWidgetItem* node, bool onlyEnabled);
    // A category or item row by its code; the saves answer whether the row was written.
    TYwhdMain LoadCategory(const QString& code);
    TYwhdSub LoadCategoryItem(const QString& code);
    bool SaveCategory(const TYwhdMain& category);
    bool SaveCategoryItem(const TYwhdSub& item);

    // --- templates ---
    // Stores the whole page (uncompressed stored form) and the side-car as a new template;
    // `newNumber` gets its GSBH. False when cancelled or when a write failed (shown).
    bool SaveAsTemplate(richtext::PageView& editor, const QString& categoryNo, const TDateXML& xml,
                        QString& newNumber);
    // Replaces the properties step; null restores the template properties dialog.
    void SetTemplateProperties(TemplateProperties step) { properties_ = std::move(step); }

    // --- header and footer marks ---
    // Loads the mark into the page; an empty or unreadable mark leaves the page as it is.
    void LoadHeaderFooterMark(richtext::PageView& editor, const QString& docCode);
    // Writes the page into the mark's row (made when missing); false on any error, silently.
    bool SaveHeaderFooterMark(richtext::PageView& editor, const QString& docCode);

    // --- preview and printing ---
    void TogglePreviewMode(richtext::PageView& editor);
    bool IsPreviewMode(const richtext::PageView& editor) const;
    // Clears the background and hover background of every style of `sheet` that has one,
    // remembering them in SavedColors.
    void HideBackColors(richtext::PageView& editor, richtext::StyleSheet& sheet);
    void RestoreBackColors(richtext::PageView& editor);

    // --- clipboard and paragraph commands ---
    void Cut(richtext::PageView& editor);
    void Copy(richtext::PageView& editor);
    void Paste(richtext::PageView& editor);
    // On the focused page editor; nothing when no page editor has the focus.
    void PasteAsText();
    void AlignLeft(richtext::PageView& editor);
    void AlignCenter(richtext::PageView& editor);
    void AlignRight(richtext::PageView& editor);
    void AlignJustify(richtext::PageView& editor);
    void IndentIncrease(richtext::PageView& editor);
    void IndentDecrease(richtext::PageView& editor);
    // The platform's character table; the chosen character goes in at the caret.
    void InsertCharMapSymbol(richtext::PageView& editor);

    // ==== page services: page set-up, printing, pictures, symbols, justification ====
    // Margins left 15, top 20, right 15, bottom 20 mm (the designers' new pages).
    void SetDefaultMargins(richtext::PageView& editor);
    // The page set-up dialog filled from the page (a template's custom paper preselected
    // by its number); OK applies margins, orientation and paper to the page.
    void PageSetup(richtext::PageView& editor, const QString& templateNo);
    // Prints through `printer` (built on the page's document or a prepared copy of it):
    // without the dialog every page once; with it the user's range and copies, "current
    // page" being the page of the editor's caret. `where` names the printer or a PDF file.
    // A failed run shows "请安装打印机！"; the result tells the caller what happened.
    printing::PrintResult Print(richtext::PageView& editor, const printing::DocumentPrinter& printer, bool withDialog,
                                const printing::PrintRequest& where = {});
    // The page-number line of a page: style 2 "共 N 页   第 n 页", style 1 "第 n 页", any
    // other nothing. Painted centred at the foot of the page rectangle (page pixels), 15
    // pixels below the bottom margin, in text style 0 of the document's sheet.
    static QString PageNumberText(int style, int number, int total);
    static void PaintPageNumber(QPainter& canvas, const richtext::Document& doc, int style, int number, int total,
                                const QRectF& pageRect);
    // "选择医学图片": the picture kind goes by the file's extension; others insert nothing.
    void InsertPictureFile(richtext::PageView& editor);
    enum PictureKind { JpegPicture = 1, BitmapPicture = 2, IconPicture = 3, MetafilePicture = 4, PngPicture = 5 };
    static int PictureKindOf(const QString& path);  // 0: not a picture file of ours
    // Inserts the file at the caret, named by its upper-cased extension; false (after a
    // message) when it cannot be read.
    bool InsertPicture(richtext::PageView& editor, const QString& path, int kind);
    // Hands the selected picture to the picture processor and puts its result in place.
    void EditSelectedPicture(richtext::PageView& editor);
    // The picture processor: edits the picture file at `tempPath` and writes the result to
    // `resultPath`; false when cancelled. Set by the program (tests set their own).
    using PictureProcessor =
        std::function<bool(QWidget* owner, const QString& pictureName, const QString& tempPath, const QString& resultPath)>;
    static void SetPictureProcessor(PictureProcessor processor);
    // The program's symbol picker; the chosen symbol goes in at the caret.
    void InsertSymbol(richtext::PageView& editor);
    // "两端对齐": stretches the short lines of the caret's paragraph through the page's style
    // conversion code 14 (without one: a character spacing of 1 pixel).
    void JustifyParagraph(richtext::PageView& editor, const richtext::Editing::ConversionHandler& conversion = {});
    // ==== end of page services ====

    // ==== element keys ====
    // "插入关键字" and "编辑关键字": the key properties dialog for a new key at the caret or
    // for the key element under it; "快速编辑关键字" makes a key from the selected `text`.
    // True when the page was changed.
    bool InsertElementKey(richtext::PageView& editor);
    bool EditElementKey(richtext::PageView& editor);
    bool QuickSetKeyword(richtext::PageView& editor, const QString& text);
    // ==== end of element keys ====

    // ==== template exchange files ====
    // ".emr" files (kind 0, table Emr_BlGSNew) and ".subemr" files (kind 1, EMR_SUBMB):
    // databases made empty by the outside library Vaultmint and filled on the data
    // module's file connection, rows copied column by column by name; the file numbers its
    // own rows and no key crosses between file and database. Each operation first sets
    // ExchangeKind; files go to the folder "模板" or "子模板" beside the program by default.
    // 0 when at least one file was written and every file cleared for writing was written
    // in full, else 1; a file that failed is removed, a declined one left as it was.
    int ExportTemplatesToFolder(QProgressBar* progress, const QStringList& numbers, int kind);
    // All rows of `source` into one file; `numbers` (empty: none) proposes its name. 0 when
    // the file was written in full.
    int ExportTemplatesToFile(db::Query& source, QProgressBar* progress, const QString& numbers, int kind);
    // The file's table on the file connection; false on an error.
    bool CreateExchangeTable();
    // Appends the source's rows, from its current one, to the file's table; false on an error.
    bool CopyTemplateRows(db::Query& source, QProgressBar* progress);
    // The templates of the chosen files, one item each: the name, then 是否多份, 适应性别,
    // 是否必须, 备注, the file's key and the file's path. 0 listed, 1 a file could not be
    // read, 2 cancelled (the list is left as it was).
    int ListExchangeFiles(QTreeWidget* list, int kind);
    // Before importing a template of that name and category item: 0 replace the namesake,
    // 1 append as new, 2 stop. "全部" answers 0 for the rest of this object's life.
    int ConfirmTemplateReplace(const QString& name, const QString& itemNo);
    // The file rows into the database; 0 when at least one row was written. A row whose
    // body would not open is left out and named in DamagedTemplates; one without a name,
    // a body or a known category (a sub-template may have none), or one whose element key
    // the file lacks, is left out and named with its fault in RefusedTemplates. A file key
    // comes in once for the import, shared by its templates. Between
    // BeginTemplateImport and EndTemplateImport every call is one transaction; a call
    // outside them is a transaction of its own. A failed write undoes the import.
    int ImportTemplates(db::Query& rows, QProgressBar* progress, int kind);
    // Takes the table's key lock and reads the names stored once; false after the box.
    bool BeginTemplateImport(int kind);
    // Commits what the calls wrote (or, with `keep` false, undoes it); false when nothing
    // was kept (a failed commit is shown).
    bool EndTemplateImport(bool keep);
    // ==== end of template exchange files ====

    // --- element filling of the earlier forms ---
    // The part of a date-time text named by `part` ("年", "月", "日", "时", "分", "秒",
    // "时:分", "上/下午"; any other name gives the date). Empty input comes back unchanged.
    static QString FormatDatePart(const QString& part, const QString& dateTime);

    QList<TMyFiledDate> FieldRecords;
    int ReplaceState = -1;
    // The last import ended at a "否" to the replace question: the caller stops as well.
    bool ImportStopped = false;
    // A write of the import failed (shown already): it is undone at its end.
    bool ImportFailed = false;
    QStringList DamagedTemplates;   // names, since BeginTemplateImport
    QStringList RefusedTemplates;   // names with what they lack, since BeginTemplateImport
    QList<TFontInfoS> SavedColors;
    int ExchangeKind = 0;
    QStringList TemplateNumbers;

private:
    enum class CategoryList { All, Enabled };
    enum class ItemData { Id, Code };
    void fillTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption, CategoryList list, ItemData data);
    void addItems(QTreeWidgetItem* node, bool onlyEnabled, ItemData data);
    bool addDepartments(QTreeWidgetItem* root);
    bool propertiesDialog(QString& gsbh);
    // The business items templates may be filed under (Emr_ywhdMx ids).
    static QSet<QString> categoryItems();
    // Why a file row may not come in ("“名称”（没有内容）"), empty when it may.
    static QString refusalOf(const db::Query& row, const QString& bodyColumn, const QString& name, const QString& item,
                             int kind, const QSet<QString>& items);

    Options options_;
    std::unique_ptr<TemplateImport> import_;
    // The numbers the import gave the file keys it brought in (by number and content).
    QHash<QString, QString> settledKeys_;
    TemplateProperties properties_;
};
