#pragma once
// A label that shows a file's whole name, however long: it wraps over as many lines as it
// takes, also inside a name without blanks (after each folder separator, underscore, hyphen
// or dot), where a one-line box would show only its end.

#include <QLabel>

namespace ui {

class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    // The text before the name ("已选择：") and the name, as the user reads it.
    void setPath(const QString& path, const QString& lead = {});
    QString path() const { return path_; }

    // The text with a place to break after each separator; it reads the same.
    static QString Breakable(const QString& text);

private:
    QString path_;
};

}  // namespace ui
