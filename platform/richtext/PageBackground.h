#pragma once
// The background of every page of a document: a colour under a picture, the picture
// scaled to fit the page in its own proportions and centred. It travels with the document in its stored form and is drawn
// on screen, in the preview and on paper alike.

#include <QByteArray>
#include <QColor>

namespace richtext {

class Document;

struct PageBackground {
    QColor color;        // invalid: white paper
    QByteArray picture;  // encoded picture (PNG, JPEG, ...); empty: none

    bool isEmpty() const { return !color.isValid() && picture.isEmpty(); }
    bool operator==(const PageBackground& other) const {
        return color == other.color && picture == other.picture;
    }

    static PageBackground of(const Document& doc);
    // Sets it and marks the body modified; the caller repaints.
    static void set(Document& doc, const PageBackground& background);
    // Without touching the modified flag, for loading and clearing.
    static void restore(Document& doc, const PageBackground& background);
};

}  // namespace richtext
