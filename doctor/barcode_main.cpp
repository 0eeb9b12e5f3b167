// emr-barcode CODE: makes the patient of that barcode current in this user's running
// doctor workstation. Exit code 0 when the workstation handled it, 1 when none answered,
// 2 for a wrong call.

#include "shell/BarcodeRequest.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: emr-barcode CODE\n");
        return 2;
    }
    if (!BarcodeRequest::Send(arguments.at(1))) {
        std::fprintf(stderr, "emr-barcode: no doctor workstation of this user answered\n");
        return 1;
    }
    return 0;
}
