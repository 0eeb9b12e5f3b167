// emr-barcode [--program caredesk|archivedesk] CODE: makes the patient of that barcode current in this
// user's running workstation (the doctor workstation emr unless another is named). Exit
// code 0 when the workstation took it, 1 when none answered, 2 for a wrong call, 3 when it
// refused it (too many barcodes waiting while its user answers a box), 4 when no patient
// has the code.

#include "shell/BarcodeRequest.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString program = QStringLiteral("emr");
    if (arguments.size() == 3 && arguments.at(0) == QStringLiteral("--program")) {
        program = arguments.at(1);
        arguments = arguments.mid(2);
    }
    const bool knownProgram = program == QStringLiteral("emr") || program == QStringLiteral("caredesk") ||
                              program == QStringLiteral("archivedesk");
    if (arguments.size() != 1 || !knownProgram) {
        std::fprintf(stderr, "usage: emr-barcode [--program emr|caredesk|archivedesk] CODE\n");
        return 2;
    }
    bool refused = false;
    BarcodeRequest::Refusal why = BarcodeRequest::NoRefusal;
    if (!BarcodeRequest::Send(arguments.at(0), program, 5000, &refused, &why)) {
        if (why == BarcodeRequest::UnknownCode) {
            std::fprintf(stderr, "emr-barcode: no patient of the %s workstation has the barcode \"%s\"\n",
                         qPrintable(program), arguments.at(0).toLocal8Bit().constData());
            return 4;
        }
        if (refused) {
            std::fprintf(stderr, "emr-barcode: the %s workstation is busy and did not take the barcode\n",
                         qPrintable(program));
            return 3;
        }
        std::fprintf(stderr, "emr-barcode: no %s workstation of this user answered\n", qPrintable(program));
        return 1;
    }
    return 0;
}
