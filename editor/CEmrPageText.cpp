// CEmr: the program's symbol picker and the justification of short lines.
#include "editor/CEmr.h"

#include "elements/TF_INSERTSYMBOL.h"
#include "shell/LoginSettings.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"

void CEmr::InsertSymbol(richtext::PageView& editor) {
    TF_INSERTSYMBOL picker(editor.window(), LoginSettings::SuperAccount(),
                           options_.olderSymbolDialog ? TF_INSERTSYMBOL::Older : TF_INSERTSYMBOL::Current);
    if (richtext::CommandDialogs::run(picker) != QDialog::Accepted) return;
    richtext::Editing::insertSymbol(editor, picker.SelectedSymbol);
}

void CEmr::JustifyParagraph(richtext::PageView& editor, const richtext::Editing::ConversionHandler& conversion) {
    // Without the page's own conversions, code 14 is a spacing of one pixel.
    static const richtext::Editing::ConversionHandler spacing = [](const richtext::TextStyle& s, int code) {
        richtext::TextStyle t = s;
        if (code == 14) t.charSpacing = 1;
        return t;
    };
    richtext::Editing::justifyLines(editor, 14, conversion ? conversion : spacing);
    editor.setFocus();
}
