/*
 * Points both metadata service URLs at a local port unless the environment already sets them.
 */
#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

void PrepareTestEnvironment() {
    for (const char* name : {"OLLIVANE_MUSICBRAINZ_URL", "OLLIVANE_CDDB_URL"}) {
        if (qEnvironmentVariableIsEmpty(name)) {
            qputenv(name, QByteArray("http://127.0.0.1:9"));
        }
    }
}
