#pragma once
// The addresses of the maker's web site, news page, message service and template server,
// and of the quality-control message server, kept in section "Web" of "ConfigEMR.ini". Empty by default: nothing is fetched until
// they are set.

#include <QString>

class WebSettings {
public:
    static QString WebSite();            // key "WebSite": the connection check
    static QString NewsPage();           // key "NewsPage": the news window
    static QString MessageService();     // key "MessageService": the SOAP endpoint
    static QString MessageNamespace();   // key "MessageNamespace": the services' namespace URI
    static QString MessageServer();      // key "MessageServer": the address quality-control datagrams come from
    static QString TemplateServer();     // key "TemplateServer": the template web service's site
    static QString TemplateNamespace();  // key "TemplateNamespace": its namespace URI
    // Key "MaxTemplateMB" (64): the cap of one template download, in bytes.
    static qint64 MaxTemplateBytes();
};
