#pragma once
// LibreOffice as the outside writer of RTF files the reader must accept.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// Has soffice convert `file` (in `dir`) to `target` ("rtf:Rich Text Format", "fodt", ...)
// into `dir`/office; answers the converted file's path, or an empty path with the reason.
inline QString officeConvert(const QString& soffice, const QString& dir, const QString& file, const QString& target,
                             QString* error) {
    const QString out = dir + "/office";
    QProcess p;
    p.setWorkingDirectory(dir);
    // A private profile: soffice keeps its settings under HOME.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir);
    p.setProcessEnvironment(env);
    p.start(soffice, {"--headless", "--convert-to", target, "--outdir", out, file});
    if (!p.waitForFinished(120000)) {
        *error = "soffice did not finish";
        return {};
    }
    const QString converted = out + "/" + QFileInfo(file).completeBaseName() + "." + target.section(':', 0, 0);
    if (!QFile::exists(converted)) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return converted;
}

// Writes `html` to `dir`/`name`.html and has soffice convert it; answers the RTF file's
// path, or an empty path with the reason in `error`.
inline QString officeRtfOf(const QString& soffice, const QString& dir, const QString& name, const QByteArray& html,
                           QString* error) {
    QFile file(dir + "/" + name + ".html");
    if (!file.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + file.fileName();
        return {};
    }
    file.write(html);
    file.close();
    return officeConvert(soffice, dir, file.fileName(), "rtf:Rich Text Format", error);
}
