#pragma once
// The client of the template web service ws_manager: the list of offered templates
// (fetched once, when the client is made), the department and business-domain lists that
// classify them, the filter of the list for display, the download of a template file and
// its import into the web template table Emr_WebBlGSNew. One client per browser window.

#include "platform/net/SoapClient.h"

#include <QList>
#include <QString>
#include <memory>

// One entry of a classification list: a department or business-domain name, its code and
// its display position.
struct WSKV {
    QString Key;
    QString Value;
    QString Seq;
};

// One offered template. TName is also the file name it is stored under once downloaded.
struct WSTemplate {
    QString TName;
    QString TKind;          // department name
    QString TField;         // business-domain name
    QString TAddDate;
    QString TClicks;
    QString LittlePicPath;
    QString BigPicPath;
    QString DownloadPath;

    // The part of TName before the first "__"; empty when it holds none.
    QString DisplayName() const;
};

class TWebMbManger {
public:
    // Reads the server and namespace of "[Web]" and fetches the template list; a failure
    // is shown under "提示" and leaves the list empty.
    TWebMbManger();
    ~TWebMbManger();

    // False with Error() when the call failed; the entries ordered by Seq read as a number
    // (no number counts as 0), equal ones in the service's order.
    bool GetKind(QList<WSKV>& entries);
    bool GetField(QList<WSKV>& entries);
    QString Error() const { return error_; }
    // Whether the service was reached when the client was made; without it the calls
    // fail at once with the failure already shown.
    bool HasService() const { return service_ != nullptr; }

    // The templates of the list that match, in the list's order (see the .cpp).
    QList<const WSTemplate*> Filter(const QString& department, const QString& field, const QString& name) const;
    const QList<WSTemplate>& Templates() const { return templates_; }

    // Imports a downloaded template file into Emr_WebBlGSNew, asking before it replaces a
    // template of the same name; true when a row was written.
    bool ImportTemplateFile(const QString& path);
    // Fetches the address into the local file in the download window; true when the
    // transfer succeeded.
    static bool DownloadFile(const QString& address, const QString& localPath);

    static QString Endpoint(const QString& server);

private:
    void connectTo(const QString& server, const QString& ns, int timeoutMs);
    bool classification(const QString& operation, QList<WSKV>& entries);
    bool Download();

    std::unique_ptr<net::SoapClient> service_;
    QList<WSTemplate> templates_;
    QString error_;
};
