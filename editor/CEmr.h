#pragma once
// The editor support object every editing form owns: the business-category trees under
// which templates are filed, saving an open page as a new template, page header and
// footer marks, hiding background colours for preview and printing, and the clipboard
// and paragraph commands on a given page editor. It holds no window and no connection;
// the database is the data module's.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TDateXML;

namespace richtext {
class PageView;
class StyleSheet;
}  // namespace richtext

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

    // --- templates ---
    // Stores the whole page (uncompressed stored form) and the side-car as a new template;
    // `newNumber` gets its GSBH. False when cancelled or when a write failed (shown).
    bool SaveAsTemplate(richtext::PageView& editor, const QString& categoryNo, const TDateXML& xml,
                        QString& newNumber);
    // Replaces the properties step (the template properties dialog); null restores the
    // built-in one, which asks for the name and files the page as a personal template.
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

    // --- element filling of the earlier forms ---
    // The part of a date-time text named by `part` ("年", "月", "日", "时", "分", "秒",
    // "时:分", "上/下午"; any other name gives the date). Empty input comes back unchanged.
    static QString FormatDatePart(const QString& part, const QString& dateTime);

    QList<TMyFiledDate> FieldRecords;
    int ReplaceState = -1;
    QList<TFontInfoS> SavedColors;
    int ExchangeKind = 0;
    QStringList TemplateNumbers;

private:
    enum class CategoryList { All, Enabled };
    enum class ItemData { Id, Code };
    void fillTree(QTreeWidget* tree, bool onlyEnabled, const QString& rootCaption, CategoryList list, ItemData data);
    void addItems(QTreeWidgetItem* node, bool onlyEnabled, ItemData data);
    bool addDepartments(QTreeWidgetItem* root);
    bool newTemplateRow(const QString& categoryNo, QString& gsbh);

    Options options_;
    TemplateProperties properties_;
};
