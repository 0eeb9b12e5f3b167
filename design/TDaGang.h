#pragma once
// The outlines of one template: headings marked as one of the normal outline names
// (Emr_DaGangNormal) by the tag "dagang|" + the name's id, in a text style protected
// against change and deletion, and the template's outline list in Emr_DaGang. The
// template designer of the administration workstation owns one and runs the commands of
// its menu 大纲 through it; the style conversion 11 it is given protects the text while
// the designer's outline flag is set and unprotects it otherwise.

#include "platform/richtext/Editing.h"

#include <QList>
#include <QString>

namespace richtext {
class Document;
class PageView;
}  // namespace richtext

class TDaGang {
public:
    struct NormalDaGangDate {
        QString id;
        QString normaldagangname;
    };
    struct DaGangDate {
        QString mbno;
        QString dagangno;
        QString dagangname;
    };
    static constexpr const char* MarkPrefix = "dagang|";

    TDaGang();  // loads the normal outline names

    void LoadOutlines();
    // Rewrites the template's rows in one transaction; false (shown) leaves them as they were.
    bool SaveOutlines();
    // The list as the body's marks give it: one entry per mark, in document order.
    void OutlinesFromMarks(const richtext::Document& doc);

    void CreateOutline(richtext::PageView& editor, bool& outlineFlag, const richtext::Editing::ConversionHandler& conversion);
    void ChangeOutline(richtext::PageView& editor, bool& outlineFlag, const richtext::Editing::ConversionHandler& conversion);
    void DeleteOutline(richtext::PageView& editor, bool& outlineFlag, const richtext::Editing::ConversionHandler& conversion);

    // The normal name of an outline number; empty when there is none.
    QString NormalName(const QString& id) const;
    // The outline number a tag marks ("dagang|3" → "3"); empty for another tag.
    static QString MarkNumber(const QString& tag);

    QString TemplateNo;
    QList<NormalDaGangDate> NormalDaGang;
    QList<DaGangDate> DaGang;

private:
    // The number of the outline at the caret; empty (after "当前元素不是大纲") when none.
    QString caretOutline(richtext::PageView& editor) const;
    // Applies the conversion to the whole item at the caret and leaves the caret after it.
    static void convertCaretItem(richtext::PageView& editor, const richtext::Editing::ConversionHandler& conversion);
};
