// The stored-form reader. Whatever the input, reading never crashes, and the document it
// gives saves to bytes that load whole and save again to the same bytes.

#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QLoggingCategory>
#include <QTextCursor>

using namespace richtext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));  // damaged pictures
        return true;
    }();
    (void)quiet;
    const QByteArray in = fuzz::bytes(data, size);

    Document doc;
    StoredForm::load(doc, in);
    const QByteArray once = StoredForm::save(doc);
    Document again;
    fuzz::check(StoredForm::load(again, once).ok, "what a load gives saves to a form that loads whole");
    fuzz::check(StoredForm::save(again) == once, "save, load and save changes the bytes");

    // Inserted at a cursor, as a sub-template or a paste is.
    Document into;
    QTextCursor c(into.part(Part::Body));
    into.insertText(c, QStringLiteral("前后"), 0);
    c.setPosition(1);
    StoredForm::insert(into, c, in);
    const QByteArray inserted = StoredForm::save(into);
    Document back;
    fuzz::check(StoredForm::load(back, inserted).ok, "a document with an insertion loads whole");
    return 0;
}
