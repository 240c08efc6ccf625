#pragma once
// What a disc lookup came to: names from a service, a disc no service knows, or no answer (no
// network, a server error, a timeout, an answer that could not be read).

#include "mediaengine/core/lookup/DiscCandidate.h"
#include "mediaengine/core/lookup/DiscNames.h"

#include <QList>
#include <QString>

struct LookupResult {
    enum class Outcome { Found, NotFound, Failed };
    Outcome outcome = Outcome::Failed;
    DiscNames names;                 // the candidate taken (the first of `candidates`)
    QList<DiscCandidate> candidates; // every answer found, the one taken first
    // One line: what each service said, and which release was taken and why.
    QString log;
};
