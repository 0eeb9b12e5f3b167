/*
 * Reads layers.txt into an ordered list of folders, then goes through the code files and compares
 * the folder of each quoted include with the folder of the file that has it. An include of a peer
 * or of a later line becomes a Problem at once. Every include between two listed folders, allowed
 * or not, is also kept as an edge of a folder graph, which is searched for circles at the end. All
 * findings come back in one list, and an empty list means that nothing was found.
 */
#include "tests/layout/LayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <functional>
#include <map>

namespace layout {

QString Problem::toString() const {
    return file.isEmpty() ? text : QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text);
}

// Only lines that name folders are counted, so blank lines and comments do not move the numbers:
// "# x", "base", "", "core ui" gives base 0 and both core and ui 1.
Layers Layers::Parse(const QString& text) {
    Layers layers;
    int number = 0;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        for (const QString& folder : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            layers.folders_.append(folder);
            layers.line_.insert(folder, number);
        }
        ++number;
    }
    return layers;
}

QString Layers::folderOf(const QString& path) const {
    QString best;
    for (const QString& folder : folders_) {
        // The added slash keeps a listed "core" from claiming "core2/x". With "core" and "core/io"
        // both listed, "core/io/x" belongs to the longer one.
        if ((path == folder || path.startsWith(folder + '/')) && folder.size() > best.size()) best = folder;
    }
    return best;
}

namespace {

// Only the first part of the path counts, so a tests folder deeper in the tree is still checked.
bool outsideTheLayers(const QString& relative) {
    const QString top = relative.section('/', 0, 0);
    return top == QLatin1String("tests") || top == QLatin1String("cmake") || top.startsWith(QLatin1String("build")) ||
           top.startsWith('.');
}

// The place of the include that stands for a whole folder-to-folder step in the report.
struct Edge {
    QString file;
    int line = 0;
};

// Every circle of the folder graph, each once, as the folders along it.
QList<QStringList> circles(const std::map<QString, std::map<QString, Edge>>& graph) {
    QList<QStringList> found;
    QSet<QString> done;
    QStringList path;
    QSet<QString> onPath;
    QSet<QString> reported;
    // Goes depth first. The path holds the folders from the start to the current one, so meeting
    // one of them again closes a circle; folders in done have been followed to their end and are
    // not entered again.
    std::function<void(const QString&)> visit = [&](const QString& node) {
        path.append(node);
        onPath.insert(node);
        const auto it = graph.find(node);
        if (it != graph.end()) {
            for (const auto& [next, edge] : it->second) {
                if (onPath.contains(next)) {
                    // With the path a, b, c and an edge from c back to b, the circle is b, c; a
                    // merely led to it.
                    QStringList circle = path.mid(path.indexOf(next));
                    QStringList key = circle;
                    // Sorted, b, c and c, b give the same key, so a circle is not reported again
                    // from another starting point. Folder names come from text split at white
                    // space, so joining with a space is unambiguous.
                    key.sort();
                    if (!reported.contains(key.join(' '))) {
                        reported.insert(key.join(' '));
                        found.append(circle);
                    }
                } else if (!done.contains(next)) {
                    visit(next);
                }
            }
        }
        onPath.remove(node);
        path.removeLast();
        done.insert(node);
    };
    for (const auto& [node, edges] : graph) {
        if (!done.contains(node)) visit(node);
    }
    return found;
}

}  // namespace

QList<Problem> Check(const QString& root) {
    QList<Problem> problems;
    QFile file(QDir(root).filePath(QStringLiteral("layers.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {{{}, 0, QStringLiteral("layers.txt cannot be read in ") + root}};
    const Layers layers = Layers::Parse(QString::fromUtf8(file.readAll()));
    const QDir dir(root);
    for (const QString& folder : layers.folders()) {
        if (!dir.exists(folder)) problems.append({{}, 0, QStringLiteral("layers.txt lists %1, which is not there").arg(folder)});
    }
    // The folders directly below root, used further down to tell a path from the root from one
    // beside the including file.
    QSet<QString> tops;
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) tops.insert(entry);

    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    std::map<QString, std::map<QString, Edge>> graph;
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.c")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = dir.relativeFilePath(it.next());
        if (!outsideTheLayers(relative)) files.append(relative);
    }
    // The iterator promises no order. Sorting keeps the report stable and settles which include is
    // the first for an edge.
    files.sort();
    for (const QString& relative : files) {
        // Drops the file name. A file directly in root leaves an empty path, which lies in no
        // folder and is reported.
        const QString own = layers.folderOf(relative.section('/', 0, -2));
        if (own.isEmpty()) {
            problems.append({relative, 0, QStringLiteral("its folder is in no layer of layers.txt")});
            continue;
        }
        QFile source(dir.filePath(relative));
        if (!source.open(QIODevice::ReadOnly)) continue;
        QTextStream in(&source);
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            const auto match = include.match(line);
            if (!match.hasMatch()) continue;
            const QString target = match.captured(1);
            // Only paths from the root name a folder; others are beside the file.
            if (!target.contains('/') || !tops.contains(target.section('/', 0, 0))) continue;
            const QString folder = layers.folderOf(target.section('/', 0, -2));
            if (folder == own) continue;
            if (folder.isEmpty()) {
                problems.append({relative, number, QStringLiteral("includes %1, which is in no layer").arg(target)});
                continue;
            }
            // emplace keeps the first entry, so an edge names the earliest file and line even if
            // many includes join the same two folders.
            graph[own].emplace(folder, Edge{relative, number});
            // Allowed includes go strictly to a smaller number, so a circle always holds at least
            // one include reported here.
            if (layers.lineOf(folder) >= layers.lineOf(own)) {
                problems.append({relative, number,
                                 QStringLiteral("%1 may not include %2 (%3 is %4 in layers.txt)")
                                     .arg(own, target, folder,
                                          layers.lineOf(folder) == layers.lineOf(own) ? QStringLiteral("its peer")
                                                                                      : QStringLiteral("above it"))});
            }
        }
    }
    for (const QStringList& circle : circles(graph)) {
        QStringList steps;
        for (int i = 0; i < circle.size(); ++i) {
            const QString& from = circle[i];
            // The remainder leads from the last folder back to the first: a, b gives a -> b and b
            // -> a. Each step was followed as an edge of the graph, so the lookups with at()
            // succeed.
            const QString& to = circle[(i + 1) % circle.size()];
            const Edge& edge = graph.at(from).at(to);
            steps.append(QStringLiteral("%1 -> %2 (%3:%4)").arg(from, to, edge.file).arg(edge.line));
        }
        problems.append({{}, 0, QStringLiteral("circle: ") + steps.join(QStringLiteral(", "))});
    }
    return problems;
}

}  // namespace layout
