// The set-aside with its files' work off the window thread: the window thread only plans and tells
// the library; the outcome is that of the set-aside in one go; a disk that fills up puts everything
// back; and a window that goes between the steps leaves a journal that puts everything back.

#include "platform/files/Volumes.h"
#include "tests/source/EarlierRipsFixture.h"

#include <QFile>

namespace {

class SetAsideSteps : public CEarlierRipsTest {
protected:
    // Starts the set-aside in steps; *outcome stays -1 until it is told, then 1 or 0.
    void Begin(int* outcome) {
        *outcome = -1;
        m_cd->SetAsideEarlierRipsThen(kMusic, [outcome](bool setAside) { *outcome = setAside ? 1 : 0; });
    }
    bool PumpUntilTold(const int& outcome) {
        return PumpUntil([&outcome] { return outcome != -1; }, 20000);
    }
    // Every earlier rip still at its place with its bytes, and listed.
    void ExpectNothingMoved(const QStringList& listed) {
        EXPECT_EQ(LibraryPaths(), listed);
        for (auto it = m_earlier.cbegin(); it != m_earlier.cend(); ++it) {
            EXPECT_EQ(Bytes(it.key()), it.value()) << it.key().toStdString();
        }
    }
};

TEST_F(SetAsideSteps, TheWindowThreadOnlyPlansAndTheOutcomeIsThatOfTheSetAsideInOneGo) {
    ASSERT_NO_FATAL_FAILURE(OpenDisc());
    ASSERT_NO_FATAL_FAILURE(MakeEarlierRips());
    const QStringList listed = LibraryPaths();
    ASSERT_TRUE(m_cd->PruneMissingFiles());
    int outcome = -1;
    Begin(&outcome);
    // Back on the window thread at once, before anything left the library or its place.
    EXPECT_EQ(outcome, -1);
    EXPECT_TRUE(m_cd->IsSettingAside());
    ExpectNothingMoved(listed);

    ASSERT_TRUE(PumpUntilTold(outcome));
    EXPECT_EQ(outcome, 1);
    EXPECT_FALSE(m_cd->IsSettingAside());
    EXPECT_TRUE(LibraryPaths().isEmpty());
    EXPECT_EQ(m_cd->SetAsideEntries().size(), 6);
    EXPECT_EQ(FilesUnder(kWork).size(), 4 + 1); // four rips and the journal
    for (const SetAsideEntry& entry : m_cd->SetAsideEntries()) {
        if (!entry.workName.isEmpty()) {
            EXPECT_FALSE(QFile::exists(Host(entry.path))) << entry.path.toStdString();
            EXPECT_EQ(Bytes(kWork + QLatin1Char('\\') + entry.workName), m_earlier.value(entry.path));
        }
    }
    m_cd->RemoveRippedTracks();
    ExpectEarlierRipsBack();
}

TEST_F(SetAsideSteps, ADiskThatFillsUpPutsEverythingBackBeforeItIsTold) {
    ASSERT_NO_FATAL_FAILURE(OpenDisc());
    ASSERT_NO_FATAL_FAILURE(MakeEarlierRips());
    // Room for the journal and the first copy, not for the second (well below the host's own free
    // space, which also bounds a limited drive's).
    CVolumes& volumes = m_sandbox->Volumes();
    ASSERT_TRUE(volumes.SetCapacity(QLatin1Char('C'), quint64(1) << 30));
    quint64 free = 0;
    quint64 total = 0;
    ASSERT_EQ(volumes.DiskSpace(QLatin1Char('C'), &free, &total), ERROR_SUCCESS);
    qint64 largest = 0;
    for (const QByteArray& bytes : m_earlier) {
        largest = std::max(largest, qint64(bytes.size()));
    }
    ASSERT_TRUE(volumes.SetCapacity(QLatin1Char('C'), total - free + CVolumes::kClusterBytes +
                                                          CVolumes::ClusterRounded(quint64(largest)) + 1));
    const QStringList listed = LibraryPaths();
    ASSERT_TRUE(m_cd->PruneMissingFiles());
    int outcome = -1;
    Begin(&outcome);
    ASSERT_TRUE(PumpUntilTold(outcome));
    EXPECT_EQ(outcome, 0);
    ExpectEarlierRipsBack();
    EXPECT_TRUE(m_cd->SetAsideEntries().isEmpty());
    ExpectNothingMoved(listed);
}

TEST_F(SetAsideSteps, AWindowThatGoesBetweenTheStepsLeavesAJournalThatPutsEverythingBack) {
    ASSERT_NO_FATAL_FAILURE(OpenDisc());
    ASSERT_NO_FATAL_FAILURE(MakeEarlierRips());
    ASSERT_TRUE(m_cd->PruneMissingFiles());
    int outcome = -1;
    Begin(&outcome);
    // The window goes: the copies under way are waited for, nothing more of the set-aside runs.
    m_cd->Detach();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(outcome, -1) << "told after the window went";
    EXPECT_TRUE(QFile::exists(Host(kWork + QStringLiteral("\\Orlen.journal"))));

    const CCDROMAcc::JournalReplay replay = CCDROMAcc::ReplayJournal();
    EXPECT_EQ(replay.outcome, CCDROMAcc::JournalReplay::Outcome::Replayed);
    ExpectEarlierRipsBack();
}

} // namespace
