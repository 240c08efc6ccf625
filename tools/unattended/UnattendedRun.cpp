/*
 * Runs one job at the window with no one present, polling every kLookMs. Attach sends the log's
 * "transfer" mark to JobStarted and the log's end to Report, then starts the timer that calls
 * Look. Look gives up at the timeout, uses TellWait to say what the window lacks, and posts a
 * Transfer click once the window has stayed ready long enough. The timeout and Report share
 * m_reported, so whichever comes first silences the other. Report then posts Close.
 */
#include "tools/unattended/UnattendedRun.h"

#include "controller/QuendaDlg.h"
#include "platform/files/FileSearch.h"
#include "platform/messages/MessageLoop.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "text/CardNames.h"
#include "ui/ReportCtrl.h"

#include <QDateTime>
#include <QTimer>

namespace {
constexpr int kLookMs = 200;
// With auto-sync on, the window must have been ready for longer than this before Transfer is
// pressed.
constexpr qint64 kAutoStartGraceMs = 15000;
// What the run waits for is told once the window had a moment to find its drives, and again every
// few seconds while it still waits.
constexpr qint64 kFirstWaitToldMs = 1000;
constexpr qint64 kWaitRepeatMs = 5000;
// The window is ready after this many readiness polls in a row found both sides ready.
constexpr int kReadyPolls = 4;

// A negative value, which span gives for a missing mark, shows as "-". 1234 shows as "1.2 s".
QString Seconds(qint64 ms) {
    return ms < 0 ? QStringLiteral("-") : QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}
} // namespace

CUnattendedRun::CUnattendedRun(IModalService* inner, FILE* out) : m_inner(inner), m_out(out) {}

// The timer has no parent, so it is deleted here.
CUnattendedRun::~CUnattendedRun() {
    delete m_timer;
}

// Each line is flushed at once, so the output keeps up with the run.
void CUnattendedRun::Print(const QString& line) {
    std::fprintf(m_out, "%s\n", line.toUtf8().constData());
    std::fflush(m_out);
}

// The box is never shown. A Yes/No button set, in the low four bits of type, gets Yes and every
// other type gets OK. Newlines become spaces so each message prints as one line.
int CUnattendedRun::MessageBox(HWND, const QString& text, const QString& caption, UINT type) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int answer = (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    Print(QStringLiteral("message: [%1] %2 -> %3")
              .arg(caption, shown, answer == IDYES ? QStringLiteral("Yes") : QStringLiteral("OK")));
    return answer;
}

// Without an inner service, run is called directly on this call.
int CUnattendedRun::RunModal(const QString& name, const std::function<int()>& run) {
    return m_inner ? m_inner->RunModal(name, run) : run();
}

// The clock starts here, so the timeout and the first-wait delay count from Attach.
void CUnattendedRun::Attach(CQuendaDlg& dialog, int timeoutMs, int pressAfterMs) {
    m_dialog = &dialog;
    m_timeoutMs = timeoutMs;
    m_pressAfterMs = pressAfterMs;
    m_clock.start();
    dialog.JobLog().SetMarkHandler([this](const CJobLog::Mark& mark) {
        if (mark.what == QLatin1String("transfer")) {
            JobStarted();
        } else if (mark.what == QLatin1String("copy")) {
            m_copyStarted = true; // the copy's count is this job's from here on
        }
        // Each mark is printed as its offset from the log's first mark.
        const qint64 since = qint64(mark.tick) - qint64(m_dialog->JobLog().Marks().first().tick);
        Print(QStringLiteral("job: %1 +%2 ms").arg(mark.what).arg(since));
    });
    dialog.JobLog().SetEndHandler([this](const CJobLog&) { Report(); });
    // The timer is parentless and owned by this object.
    m_timer = new QTimer();
    m_timer->setInterval(kLookMs);
    QObject::connect(m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer->start();
}

void CUnattendedRun::Look() {
    // Polling stops for good once the window has ended.
    if (!m_dialog || m_dialog->IsEnded()) {
        m_timer->stop();
        return;
    }
    if (m_reported) {
        return;
    }
    // Watch fails until the window's handle is in the window table, so it is retried on each poll
    // until it takes.
    if (!m_meter.IsWatching()) {
        m_meter.Watch(m_dialog->Handle()); // so each long turn is named by its handler
    }
    if (m_clock.elapsed() > m_timeoutMs) {
        // Before pressing, the reason is what the window lacks. If it lacks nothing, for example
        // while the auto-sync grace ran, the fallback says 転送 was never pressed.
        QString why = m_pressed ? QString() : WaitReason(*m_dialog);
        if (why.isEmpty()) {
            why =
                m_pressed ? QStringLiteral("the job did not end") : QStringLiteral("転送 was never pressed");
        }
        Print(QStringLiteral("unattended: no job ended within %1 s; giving up: %2")
                  .arg(m_timeoutMs / 1000)
                  .arg(why));
        // Once this is set, a job that ends later gets no report, and Result stays 1.
        m_reported = true;
        m_dialog->RequestEnd();
        return;
    }
    if (m_dialog->JobLog().Jobs() > 0) {
        m_pressed = true; // the automatic start (auto-sync) has begun the job
    }
    // Ready here means the sync state is SYNC_WAIT with no job running.
    const bool ready = m_dialog->GetSyncState() == SYNC_WAIT && !m_dialog->IsJobRunning();
    if (!m_pressed) {
        TellWait();
    }
    // m_readySince starts on the first ready poll and is never restarted, even if the window later
    // stops being ready.
    if (ready && !m_readySince.isValid()) {
        m_readySince.start();
    }
    // With auto-sync on, the window's own countdown starts the job; Transfer is pressed only when
    // it has not within a while.
    const bool autoSync = m_dialog->Settings().AutoSync(true) != 0;
    // Example: with pressAfterMs 0 and auto-sync off, the press happens on the first ready poll.
    // With auto-sync on, it waits until the window has been ready for more than 15000 ms.
    if (!m_pressed && ready && m_readySince.elapsed() >= m_pressAfterMs &&
        (!autoSync || m_readySince.elapsed() > kAutoStartGraceMs)) {
        m_pressed = true;
        Print(QStringLiteral("unattended: the window is ready after %1; pressing 転送")
                  .arg(Seconds(m_clock.elapsed())));
        ::PostMessage(m_dialog->Handle(), WM_COMMAND, MAKEWPARAM(IDC_TRANSFER, BN_CLICKED), 0);
    }
}

// The checks run in order and the first that fails gives the reason. A source state of 0 means no
// drive, and any state other than 2 means no audio CD. The result is empty once every check passes
// and the sync state is not SYNC_INIT.
QString CUnattendedRun::WaitReason(CQuendaDlg& dialog) {
    CCDROMAcc& disc = dialog.Source();
    if (disc.GetState() == 0) {
        return QStringLiteral("no CD drive");
    }
    if (disc.GetState() != 2) {
        return QStringLiteral("no audio CD in %1").arg(disc.GetDriveRoot());
    }
    CDAPAcc& card = dialog.Destination();
    if (card.GetState() == CDAPAcc::kNoDestination) {
        return QStringLiteral("no card");
    }
    if (card.GetState() != CDAPAcc::kReady) {
        return QStringLiteral("the card in %1 is not ready").arg(card.GetDriveRoot());
    }
    if (!disc.IsTrackListCurrent()) {
        return QStringLiteral("the list is not complete");
    }
    if (dialog.GetSyncState() == SYNC_INIT) {
        return QStringLiteral("the disc and the card must be found ready %1 times in a row (%2 so far)")
            .arg(kReadyPolls)
            .arg(dialog.ReadyCount());
    }
    return QString();
}

// Example: "no card" first seen at 1.2 s is printed. The same reason at 3 s is not, and at 6.2 s
// it is printed again. A different reason is printed at once.
void CUnattendedRun::TellWait() {
    if (m_clock.elapsed() < kFirstWaitToldMs) {
        return;
    }
    const QString why = WaitReason(*m_dialog);
    if (why.isEmpty() || (why == m_told && m_toldAt.isValid() && m_toldAt.elapsed() < kWaitRepeatMs)) {
        return;
    }
    Print(QStringLiteral("unattended: waiting after %1: %2").arg(Seconds(m_clock.elapsed()), why));
    m_told = why;
    m_toldAt.start();
}

void CUnattendedRun::JobStarted() {
    // Restarted at every transfer mark, so the figures cover the latest job.
    m_meter.Start();
    // The ticks as the job took them, whoever pressed Transfer.
    const CReportCtrl* list = m_dialog->TrackList();
    m_chosen = 0;
    // Reset so that a copy from an earlier job does not count for this one.
    m_copyStarted = false;
    // Rows are counted from 1 to GetItemCount, which is how Selection().IsChosen numbers them.
    for (int n = 1; n <= list->GetItemCount(); ++n) {
        m_chosen += m_dialog->Source().Selection().IsChosen(n) ? 1 : 0;
    }
    m_cardRoot = m_dialog->Destination().GetDriveRoot();
    Print(QStringLiteral("job: %1 of %2 tracks of \"%3\" to the card in %4, started at %5")
              .arg(m_chosen)
              .arg(list->GetItemCount())
              .arg(m_dialog->Source().GetAlbumTitle(), m_cardRoot)
              .arg(QDateTime::currentMSecsSinceEpoch()));
}

// Returns an empty list when the folder cannot be searched. Entries "." and "..", and those with
// attribute bit 0x10, are skipped.
QStringList CUnattendedRun::CardListing(const QString& folder) {
    QStringList lines;
    WIN32_FIND_DATA data;
    const HANDLE search = FindFirstFile(folder + QStringLiteral("\\*.*"), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return lines;
    }
    do {
        if (data.cFileName == QLatin1String(".") || data.cFileName == QLatin1String("..") ||
            (data.dwFileAttributes & 0x10) != 0) {
            continue;
        }
        // The two 32-bit halves are joined: high 1 and low 0 give 4294967296.
        const quint64 size = (quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        lines.append(QStringLiteral("%1\t%2").arg(data.cFileName).arg(size));
    } while (FindNextFile(search, &data));
    FindClose(search);
    // Lines start with the file name, so sorting orders the listing by name.
    lines.sort();
    return lines;
}

// Runs once, from the log's end handler, unless the timeout has already reported.
void CUnattendedRun::Report() {
    if (m_reported || !m_dialog) {
        return;
    }
    m_reported = true;
    // The meter stops first, so window work after the job's end is not counted.
    m_meter.Stop();
    auto spans = [](const QList<CTurnMeter::Span>& list) {
        QStringList shown;
        for (const CTurnMeter::Span& span : list) {
            shown.append(span.messages.isEmpty()
                             ? QStringLiteral("%1 ms at +%2 ms").arg(span.ms).arg(span.beganMs)
                             : QStringLiteral("%1 ms at +%2 ms (%3)")
                                   .arg(span.ms)
                                   .arg(span.beganMs)
                                   .arg(span.messages.join(QStringLiteral(", "))));
        }
        return shown.join(QStringLiteral(", "));
    };
    Print(
        QStringLiteral("window thread: longest turns during the job: %1").arg(spans(m_meter.LongestTurns())));
    // Gaps longer than every turn are time the machine did not run the program at all.
    Print(QStringLiteral("window thread: longest gaps between its %1 ms beats: %2; 転送 at monotonic %3 ms")
              .arg(CTurnMeter::kBeatMs)
              .arg(spans(m_meter.LongestBeatGaps()))
              .arg(m_meter.StartedAtMonotonicMs()));
    const CJobLog& log = m_dialog->JobLog();
    const QString outcome = log.Outcome() ? LoadString(log.Outcome()) : QStringLiteral("(no message)");
    Print(QStringLiteral("outcome: %1 (%2)").arg(outcome).arg(log.Outcome()));
    // Returns -1 when either mark is missing. Example: "rip" at 2000 ms and "rip complete" at
    // 62000 ms give 60000, printed as 60.0 s.
    auto span = [&log](const char* from, const char* to) {
        const qint64 a = log.Since(QString::fromLatin1(from));
        const qint64 b = log.Since(QString::fromLatin1(to));
        return a < 0 || b < 0 ? qint64(-1) : b - a;
    };
    Print(QStringLiteral("phases: preparation %1, rip %2, copy %3, clean-up %4; 転送 to the end notice %5")
              .arg(Seconds(span("preparation", "rip")), Seconds(span("rip", "rip complete")),
                   Seconds(span("copy", "copy complete")), Seconds(span("clean-up", "notice")),
                   Seconds(span("transfer", "notice"))));
    // Every mark, for tools that take the run apart (bench/job-bench), in ms since 転送.
    QStringList marks;
    for (const CJobLog::Mark& mark : log.Marks()) {
        marks.append(
            QStringLiteral("%1=%2").arg(mark.what).arg(qint64(mark.tick) - qint64(log.Marks().first().tick)));
    }
    Print(QStringLiteral("job marks: %1").arg(marks.join(QStringLiteral("; "))));
    const int ripped = m_dialog->Source().TrackCount(false);
    const int toCopy = int(m_dialog->Destination().FileList().size());
    Print(QStringLiteral("tracks ripped: %1; files copied: %2 of %3")
              .arg(ripped)
              .arg(m_dialog->Destination().CopiedCount())
              .arg(toCopy));

    // What the album folder holds now. Earlier jobs' copies and the user's own files may lie there
    // too: what counts is what this job's copy put there, as the copy counted it.
    const QString album = m_dialog->Destination().AlbumName();
    // m_cardRoot is set only by JobStarted, so a run that never saw a transfer mark lists nothing.
    if (!album.isEmpty() && !m_cardRoot.isEmpty()) {
        // The folder the copy wrote into, by the copy's own rule.
        const QString folder = CardAlbumFolder(m_cardRoot, album);
        Print(QStringLiteral("card: %1").arg(folder));
        for (const QString& line : CardListing(folder)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            Print(QStringLiteral("  %1  %2 bytes").arg(parts[0], parts[1]));
        }
    }
    // The copied count is used only once this job's "copy" mark has come.
    const int onCard = m_copyStarted ? m_dialog->Destination().CopiedCount() : 0;
    // Example: 10 ticked and 10 copied, ending in IDS_COPY_DONE, gives 0. With 9 copied, or 0
    // ticked, the result is 1.
    m_result = log.Outcome() == IDS_COPY_DONE && m_chosen > 0 && onCard >= m_chosen ? 0 : 1;
    Print(QStringLiteral("unattended: %1 of %2 ticked tracks on the card: %3")
              .arg(onCard)
              .arg(m_chosen)
              .arg(m_result == 0 ? QStringLiteral("done") : QStringLiteral("FAILED")));
    // The job's clean-up is still returning the window to idle; Close is live once it has.
    QPointer<CQuendaDlg> dialog = m_dialog;
    // The zero-delay shot runs after the current event. The QPointer drops the click if the dialog
    // is gone by then.
    QTimer::singleShot(0, [dialog] {
        if (dialog) {
            ::PostMessage(dialog->Handle(), WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED), 0);
        }
    });
}
