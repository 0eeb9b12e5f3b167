#pragma once
// LibreOffice as the outside writer of RTF files the reader must accept.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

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
    QProcess p;
    p.setWorkingDirectory(dir);
    // A private profile: soffice keeps its settings under HOME.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir);
    p.setProcessEnvironment(env);
    p.start(soffice, {"--headless", "--convert-to", "rtf:Rich Text Format", "--outdir", dir, file.fileName()});
    if (!p.waitForFinished(120000)) {
        *error = "soffice did not finish";
        return {};
    }
    const QString rtf = dir + "/" + name + ".rtf";
    if (!QFile::exists(rtf)) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return rtf;
}
