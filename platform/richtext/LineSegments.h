#pragma once
// The laid-out pieces of a paragraph's lines: where each part of an item is drawn on each
// line. A piece is the run of one item on one line; x is in page pixels at 100 % zoom.

#include "platform/richtext/Item.h"

#include <vector>

namespace richtext {

class Document;

struct LineSegment {
    double left = 0;    // page pixels
    double width = 0;
    int length = 0;     // characters
    int offset = 0;     // characters into its item
    int itemNo = -1;    // index among Document::items(part)
    bool startsLine = false;
    int position = -1;  // of the piece's first character in the part
    // Of the piece's whole line, in page pixels: where its drawn text ends (a glyph that
    // reaches past its advance counted), and how far the line may reach before the
    // layout breaks it (the paragraph's right edge).
    double lineEnd = 0;
    double lineLimit = 0;
};

class LineSegments {
public:
    // Pieces of the paragraph holding `position`, line by line, left to right.
    static std::vector<LineSegment> ofParagraph(const Document& doc, Part part, int position);
    // Pieces of every paragraph from the one holding `from` to the one holding `to`.
    static std::vector<LineSegment> ofRange(const Document& doc, Part part, int from, int to);
};

}  // namespace richtext
