#pragma once
// Holds the includes of the code to the layer order of layers.txt: a folder includes only
// folders on the lines above its own, and no folders include each other in a circle.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace layout {

struct Problem {
    QString file;   // relative to the root; empty for a problem of the whole tree
    int line = 0;
    QString text;
    QString toString() const;
};

class Layers {
public:
    // One layer a line, the ground first; several folders on a line are peers.
    static Layers Parse(const QString& text);
    // The listed folder a relative path lies in (the longest listed prefix), or empty.
    QString folderOf(const QString& path) const;
    int lineOf(const QString& folder) const { return line_.value(folder, -1); }
    const QStringList& folders() const { return folders_; }

private:
    QStringList folders_;
    QHash<QString, int> line_;
};

// Checks every code file below root but tests/, cmake/ and build folders.
QList<Problem> Check(const QString& root);

}  // namespace layout
