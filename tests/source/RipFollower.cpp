/*
 * Follows a rip through the player's MediaChange reports. Each report that belongs to one of the
 * disc's tracks becomes a progress value of (track - 1) * 100 plus the percent read from its
 * Status text. That value is handed to the CD source's RipProgress. Poll asks RipProgress(0) the
 * way the window's own poll does. Both paths go through Note, which keeps every answer in results
 * and each change of the progress message in texts, while values keeps only what the reports fed
 * in.
 */
#include "tests/source/RipFollower.h"

#include "source/MediaInfo.h"
#include "tests/support/views/FakeProgress.h"

#include <QRegularExpression>

int CRipFollower::PercentOf(const QString& status) {
    if (status.isEmpty()) {
        // Empty status gives -2. A status without a second piece gives -1, so both are skipped by
        // OnEvent.
        return -2;
    }
    // Splitting on '(', ' ', '%' and ')' with empty parts dropped turns text such as "word (45%)"
    // into "word" and "45", so the percent is the second piece.
    const QStringList pieces = status.split(QRegularExpression(QStringLiteral("[( %)]")), Qt::SkipEmptyParts);
    return pieces.size() > 1 ? pieces[1].toInt() : -1;
}

void CRipFollower::OnEvent(const RecordedEvent& event) {
    if (event.name != QLatin1String("MediaChange") || !event.object) {
        return;
    }
    ComPtr<IWMPMedia> reported;
    if (FAILED(event.object.As(&reported))) {
        return;
    }
    const long track = media_info::TrackNumberOf(reported.Get());
    ComPtr<IWMPMedia> cdItem;
    VARIANT_BOOL same = VARIANT_FALSE;
    // Track numbers are 1-based while GetCdItem is 0-based. A report only counts when that CD item
    // is identical to the reported media.
    if (track <= 0 || FAILED(m_cd->GetCdItem(int(track) - 1, &cdItem)) ||
        FAILED(cdItem->get_isIdentical(reported.Get(), &same)) || same != VARIANT_TRUE) {
        return;
    }
    QString status;
    media_info::Read(reported.Get(), QStringLiteral("Status"), &status);
    const int percent = PercentOf(status);
    if (percent < 0) {
        return;
    }
    // Track 3 at 40% gives 240; track 3 finished gives 300, the whole-disc value the tests expect
    // for three tracks.
    const int value = int(track - 1) * 100 + percent;
    values.push_back(value);
    Note(m_cd->RipProgress(value));
}

int CRipFollower::Poll() {
    const int result = m_cd->RipProgress(0);
    Note(result);
    return result;
}

void CRipFollower::Note(int result) {
    results.push_back(result);
    if (auto* progress = dynamic_cast<CFakeProgress*>(m_cd->Progress())) {
        // The message is recorded only when it differs from the last one kept, and only while the
        // source's progress window is a CFakeProgress.
        if (texts.isEmpty() || texts.last() != progress->Message()) {
            texts << progress->Message();
        }
    }
}
