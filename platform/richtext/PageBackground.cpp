/*
 * Keeps the page background in two dynamic properties of the document; set compares before it
 * writes, so an equal background leaves the modified flag alone, while restore writes without
 * comparing.
 */
#include "platform/richtext/PageBackground.h"

#include "platform/richtext/Document.h"

#include <QVariant>

namespace richtext {

namespace {
// Kept on the document object, so the document's own interface stays as it is.
constexpr char ColorProperty[] = "richtext.pageBackgroundColor";
constexpr char PictureProperty[] = "richtext.pageBackgroundPicture";
}  // namespace

PageBackground PageBackground::of(const Document& doc) {
    PageBackground b;
    b.color = doc.property(ColorProperty).value<QColor>();
    b.picture = doc.property(PictureProperty).toByteArray();
    return b;
}

void PageBackground::restore(Document& doc, const PageBackground& background) {
    // An invalid QVariant removes a dynamic property, and of() then reads the colour back as
    // invalid.
    doc.setProperty(ColorProperty, background.color.isValid() ? QVariant(background.color) : QVariant());
    doc.setProperty(PictureProperty, background.picture.isEmpty() ? QVariant() : QVariant(background.picture));
}

void PageBackground::set(Document& doc, const PageBackground& background) {
    if (of(doc) == background) return;
    restore(doc, background);
    doc.setModified(true);
}

}  // namespace richtext
